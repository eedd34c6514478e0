#pragma once
// The finished model of another algorithm file taken over by a
// construction (the model import operator reads it through this).

#include <QString>

#include <functional>

class CICModel;
class CICEnvironment;

namespace kv {

// Fills model from the model stored in the algorithm file at path (a local
// path), or converts a model file of the older DOS version through the
// installed converter. A path that begins with two backslashes names a file
// of the DOS model folder first. Pieces are scaled by kx and ky when both
// are above 0. 1 when filled. CICException 2016 when there is no such file;
// 2267 with the path and the reader's message when it cannot be read (the
// model then holds what was read before the fault; nothing of a DOS file).
// A DOS file its reader refuses throws the reader's own CICException (not
// wrapped in 2267: the file is no algorithm) and leaves the model empty.
// dosOnly: the factors scale DOS models only (the model import operator's
// legacy factor).
int ImportModelFile(CICModel& model, const QString& path, CICEnvironment* environment, double kx = -1.0, double ky = -1.0,
                    bool dosOnly = false);

// The converter of DOS model files, installed by the library that reads
// them: model, file, kx, ky and the file's name with its extension; 0 when
// filled. Without one a DOS model file gives an empty model.
using DosModelImporter = std::function<int(CICModel&, const QString&, double, double, const QString&)>;
void SetDosModelImporter(DosModelImporter importer);

} // namespace kv
