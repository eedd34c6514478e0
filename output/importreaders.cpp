// Model files through the model import, DXF files through the DXF reader
// and the layout of imported pieces through the strip packer.

#include "output/importreaders.h"

#include "output/aamarules.h"
#include "output/batchmarker.h"
#include "output/dosmodel.h"
#include "output/dxfpieces.h"
#include "output/dxfreader.h"

#include "draft/detalmodel.h"
#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "model/model.h"
#include "model/modelimport.h"
#include "model/modelsizesigns.h"
#include "operators/opimports.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"

#include <algorithm>

namespace kv {

namespace {

enum : unsigned { IDS_CANNOT_OPEN = 10043 };   // "Невозможно открыть файл "%s"."

void ReadImportModel(const QString& path, double factor, std::vector<kv::ops::ImportedTrio>& trios)
{
    CICModel model;
    ImportModelFile(model, path, nullptr, factor, factor, true);
    for (int t = 0; t < model.GetTrioCount(); ++t) {
        const CICModelTrio* trio = model.GetTrio(t);
        kv::ops::ImportedTrio out{trio->m_TrioDef.GetValue(CICModelTrioDef::valSize),
                                  trio->m_TrioDef.GetValue(CICModelTrioDef::valHeight),
                                  trio->m_TrioDef.GetValue(CICModelTrioDef::valFullness),
                                  {}};
        for (int i = 0; i < trio->GetDetalCount(); ++i)
            if (const auto* piece = dynamic_cast<const CICDetalModel*>(trio->GetDetal(i))) {
                auto copy = std::make_unique<CICDetalModel>();
                copy->CopyFrom(piece);
                copy->SetTrio(nullptr);   // the trio read goes with the model
                out.pieces.push_back(std::move(copy));
            }
        trios.push_back(std::move(out));
    }
}

void ReadImportDxf(const kv::ops::DxfImportRequest& request, std::vector<kv::ops::ImportedTrio>& trios)
{
    DxfPieceOptions options;
    options.coefficient = request.coefficient;
    options.SetFromTexts(request.texts, request.aama);
    ReadDxfTrios(request.path, options, trios);
}

CICDRect PackImportStrip(std::vector<kv::ops::StripItem>& items, double width, double gap)
{
    CICBatchMarker packer;
    for (const kv::ops::StripItem& item : items)
        packer.Add(CICBatchMarkerDetalInfo(0, 0, CICDPoint(0, 0), item.rect, item.name));
    packer.m_dWidthLimit = width;
    packer.m_dGap = gap;
    packer.Arrange(0, 0);
    CICDRect bounds = packer.GetBoundingRect();
    for (int i = 0; i < packer.GetSize(); ++i) {
        const CICBatchMarkerDetalInfo& placed = packer.GetAt(i);
        kv::ops::StripItem& item = items[size_t(i)];
        if (placed.m_nPlaced == 1) {
            item.position = placed.m_ptPosition;
            continue;
        }
        // The packer said it did not fit; it goes after the others rather
        // than over the first.
        const double from = bounds.right > 0.0 ? bounds.right + gap : 0.0;
        item.position = CICDPoint(from - item.rect.left, -item.rect.bottom);
        bounds.right = from + placed.Width();
        bounds.top = std::max(bounds.top, placed.Height());
    }
    return bounds;
}

} // namespace

void InstallImportReaders()
{
    kv::ops::SetImportReaders(ReadImportModel, ReadImportDxf, PackImportStrip);
    SetDosModelImporter(ImportDosModel);
    CICLadderon::SetRuleTableReader([](const QString& path, double, QStringList& sizes, QString& sample) {
        CICDxfRuleTable table;
        if (!table.Read(path))
            return false;
        sizes = table.m_arSizes;
        sample = table.m_strSampleSize;
        return true;
    });
    CICModelSizeSigns::SetModelLoader(
        [](const QString& file, double, int, CICParamAccordance&, CICModel& into) {
            try {
                // A DXF file's trios as its import operators read them; any
                // other file is a model or algorithm file.
                if (GetPathExtension(file).compare(QStringLiteral(".dxf"), Qt::CaseInsensitive) == 0) {
                    // The sizes of the file's pieces, graded as its row grades
                    // them; the row showed the file's messages just before.
                    CICDxf dxf;
                    if (dxf.Read(kv::LocalPath(file)) == 0)
                        throw CICException(kv::FormatStr(IDS_CANNOT_OPEN, file));
                    dxf.PreparePieces();
                    if (dxf.m_ruleTable.m_strSampleSize == dxf.m_strSampleSize)
                        dxf.GradeBlocks();
                    QStringList sizes;
                    dxf.GetSizeList(sizes);
                    // The file names sizes only: each is graded at the set's
                    // base height and fullness.
                    CICModelTrioDef base;
                    into.GetMainLadderon().GetBaseTrioValues(base);
                    for (const QString& size : sizes) {
                        auto trio = std::make_unique<CICModelTrio>();
                        trio->SetTrioDef(CICModelTrioDef(size, base.GetValue(CICModelTrioDef::valHeight),
                                                         base.GetValue(CICModelTrioDef::valFullness)));
                        into.AddTrio(std::move(trio));
                    }
                    return true;
                }
                ImportModelFile(into, file, nullptr);
                return true;
            } catch (const CException& e) {
                kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
                return false;
            }
        });
}

} // namespace kv
