#pragma once
// The finished model of another algorithm file taken over by a
// construction (the model import operator reads it through this).

#include <QString>

class CICModel;

namespace kv {

// Fills model from the model stored in the algorithm file at path (a local
// path). 1 when filled. CICException 2016 when there is no such file; 2267
// with the path and the reader's message when it cannot be read (the model
// then holds what was read before the fault). A model file of the older DOS
// version is not converted: the model stays empty.
int ImportModelFile(CICModel& model, const QString& path, void* environment);

} // namespace kv
