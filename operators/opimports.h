#pragma once
// Import operators: files read from the folders the settings name for
// them, their contents rebuilt in the draft.

#include "geometry/dpoint.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CICDetalModel;
class CICParamAccordance;

namespace kv::ops {

// The local path of a file an import names inside folder: a plain name or
// a relative path (with "/" or "\" separators, a leading one meaning the
// folder itself) each of whose parts stays inside, checked by the
// platform. Empty when the name would leave the folder, is absolute or the
// folder is not set.
QString ImportFileInFolder(const QString& folder, const QString& name);
// The file an import row names: a local absolute path (what the operand's
// file dialog keeps for a file chosen outside the folder) is read where it
// lies when it names a plain file (a device or a pipe would never end the
// read); any other name must stay inside the folder (ImportFileInFolder).
// Empty when neither holds.
QString ImportFileNamed(const QString& folder, const QString& name);

void InstallImportBodies();
void InstallStaprimImportBodies();
void InstallModelImportBodies();

// The model and DXF imports read their files and lay pieces out through
// readers built above the operators; the program installs them at start.

// One trio of a model read from a file, with its pattern pieces.
struct ImportedTrio
{
    QString size, height, fullness;
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
};

// Fills trios from a model or algorithm file; factor scales pieces of the
// legacy model format only (below 0: none). A file it cannot read is
// refused by a CICException with its message; trios are then left empty.
using ModelFileReader = std::function<void(const QString& path, double factor, std::vector<ImportedTrio>& trios)>;

struct DxfImportRequest
{
    QString path;
    double coefficient = 10.0;
    QStringList texts;                       // the row's texts from the separator on
    const CICParamAccordance* table = nullptr;   // null without one
    bool aama = false;
    int type = 0;
};
using DxfFileReader = std::function<void(const DxfImportRequest& request, std::vector<ImportedTrio>& trios)>;

// One rectangle of the strip layout; position is set by the packer.
struct StripItem
{
    CICDRect rect;
    CICDPoint position;
    QString name;
};
// Lays the items out in their order on a strip of the width with the gap
// between them; returns the overall bounds from (0, 0).
using StripPacker = std::function<CICDRect(std::vector<StripItem>& items, double width, double gap)>;

// Any of them may be empty: without a model reader every model file is
// refused as missing, without a DXF reader the DXF imports find no trio,
// and without a packer the pieces are laid in one row along x.
void SetImportReaders(ModelFileReader models, DxfFileReader dxf, StripPacker packer);

} // namespace kv::ops
