// Model and DXF imports: the pieces of one trio of another model laid out
// side by side on a new sheet and rebuilt there as points, lines and
// pattern pieces.

#include "operators/opimports.h"

#include "operators/oppacking.h"
#include "operators/opgeometry.h"

#include "draft/detalmodel.h"
#include "draft/sheet.h"
#include "geometry/exception.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramaccordance.h"
#include "settings/paramscommon.h"


#include <QDir>

#include <algorithm>
#include <cmath>

namespace kv::ops {

namespace {

enum : unsigned {
    IDS_MODELIMPORT_NOT_BUILT = 2038,
    IDS_MODELIMPORT_MISSING = 2016,
    IDS_MODELIMPORT_NO_TRIO = 16759,
    IDS_MODELIMPORT_NO_DXF_TRIO = 16816,
    IDS_MODELIMPORT_NO_RULES = 3102,
    IDS_MODELIMPORT_CANNOT_OPEN = 10043,
    IDS_MODELIMPORT_CANNOT_READ = 2142,
};
enum : unsigned { MSG_MODELIMPORT_SHEET_ADDED = 1035 };

struct ModelImportReaders
{
    ModelFileReader models;
    DxfFileReader dxf;
    StripPacker packer;
};

ModelImportReaders& ModelImportReaderSlot()
{
    static ModelImportReaders readers;
    return readers;
}

// The trio as the correspondence table translates it.
struct ModelImportTrioKey
{
    enum { numValues = 3 };
    QString values[numValues];
    QString GetValue(int i) const { return values[i]; }
    void SetValue(int i, const QString& value) { values[i] = value; }
};

bool ModelImportIsTrio(const ImportedTrio& trio, const ModelImportTrioKey& key)
{
    return trio.size == key.values[0] && trio.height == key.values[1] && trio.fullness == key.values[2];
}

// A DXF file grades by size alone: its height and fullness "0" stand for
// any value of the set.
bool DxfImportIsTrio(const ImportedTrio& trio, const ModelImportTrioKey& key)
{
    auto same = [](const QString& file, const QString& set) { return file == QStringLiteral("0") || file == set; };
    return trio.size == key.values[0] && same(trio.height, key.values[1]) && same(trio.fullness, key.values[2]);
}

// Names outside the folders the model import reads from: drives and server
// names. A local absolute path (a file chosen in the operand's dialog) is
// the module path rules' to take.
bool ModelImportLeavesFolders(const QString& name)
{
    return name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//")) ||
           (name.size() >= 2 && name[1] == QLatin1Char(':'));
}

// The file a DXF import row names, in the import folder unless the row
// keeps an absolute path.
QString DxfImportFile(const QString& name)
{
    const CICParamsCommon* settings = GetAppParams();
    return ImportFileNamed(settings != nullptr ? kv::LocalPath(settings->m_strImportPath) : QString(), name);
}

// "\\NAME": a plain file name of the DOS model folder.
bool ModelImportIsDosFolderName(const QString& name)
{
    if (!name.startsWith(QStringLiteral("\\\\")))
        return false;
    QString rest = name.mid(2);
    rest.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return kv::IsPlainName(rest);
}

// Without a packer the pieces go in one row along x.
CICDRect ModelImportRow(std::vector<StripItem>& items, double gap)
{
    double x = 0.0, top = 0.0;
    for (StripItem& item : items) {
        item.position = CICDPoint(x, 0.0);
        x += item.rect.right - item.rect.left + gap;
        top = std::max(top, item.rect.top - item.rect.bottom);
    }
    return CICDRect(0.0, top, std::max(0.0, x - gap), 0.0);
}

struct ModelImportExtent
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
};

ModelImportExtent ModelImportExtentOf(const CICDetal& piece)
{
    ModelImportExtent e;
    piece.GetExtent(&e.minX, &e.maxX, &e.maxY, &e.minY, 0);
    return e;
}

// Which of the three operators runs, and where its operands lie.
struct ModelImportKind
{
    bool dxf = false;
    bool aama = false;
};

int ExecuteModelImport(CICInterpretator& in, ModelImportKind kind)
{
    CICDraft* draft = in.GetDraft();
    CICInterpreterSizeSigns* signs = in.GetSizeSigns();
    const int n = Count(in);
    const QString name = Text(in, 0);
    if (kind.dxf && (signs == nullptr || !signs->HasGradingTables()))
        in.RaiseInterpreterError(0, IDS_MODELIMPORT_NO_RULES);

    // The file, only inside the folders an import reads from.
    QString path;
    if (kind.dxf) {
        path = DxfImportFile(name);
        if (path.isEmpty())
            in.RaiseInterpreterError(0, IDS_MODELIMPORT_CANNOT_OPEN, name);
    } else if (ModelImportIsDosFolderName(name.trimmed())) {
        path = name.trimmed();   // a file of the DOS model folder: the reader looks only there
    } else {
        if (ModelImportLeavesFolders(name.trimmed()))
            in.RaiseInterpreterError(0, IDS_MODELIMPORT_MISSING, name);
        path = in.ResolveModulePath(name, 1);
    }

    double distance = Num(in, 1);
    double factor = -1.0;
    if (distance < 0.0) {
        distance = -distance;
        factor = 10.0;
    }

    // The base trio of the set in use, translated by the table when named.
    // A set read from a rule table without sizes has no base trio.
    ModelImportTrioKey key{{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
    bool baseTrio = false;
    if (signs != nullptr && signs->HasGradingTables()) {
        try {
            signs->GetBaseTrio(&key.values[0], &key.values[1], &key.values[2]);
            baseTrio = true;
        } catch (const CInvalidArgException&) {
            key = ModelImportTrioKey{{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
        }
    } else {
        baseTrio = true;   // no set: the trio "0 0 0"
    }
    const int tableOperand = kind.dxf ? (kind.aama ? 6 : 7) : 6;
    const QString tableName = n > tableOperand ? Text(in, tableOperand) : QString();
    CICParamAccordance table;
    const bool useTable = !tableName.isEmpty() && (!kind.dxf || tableName != QStringLiteral("-"));
    if (useTable) {
        // A named table that cannot be read would leave the trio
        // untranslated without a word: the run says so and stops ("-"
        // names none).
        table.SetName(tableName);
        if (!table.Load() && tableName != QStringLiteral("-")) {
            QString file;
            if (!table.GetFilePath(file))
                file = tableName;
            in.RaiseInterpreterError(tableOperand, IDS_MODELIMPORT_CANNOT_READ, QDir::toNativeSeparators(file));
        }
    }

    // Read whole before the draft changes: a refused file leaves it as it was.
    std::vector<ImportedTrio> trios;
    const ModelImportReaders& readers = ModelImportReaderSlot();
    if (kind.dxf) {
        DxfImportRequest request;
        request.path = path;
        request.coefficient = Num(in, kind.aama ? 5 : 6);
        for (int k = 8; k < n; ++k)
            request.texts << Text(in, k);
        request.table = useTable ? &table : nullptr;
        request.aama = kind.aama;
        request.type = kind.aama && n > 8 ? Op(in, 8).m_nValue : 0;
        if (readers.dxf)
            readers.dxf(request, trios);
    } else {
        if (!readers.models)
            in.RaiseInterpreterError(0, IDS_MODELIMPORT_MISSING, path);
        readers.models(path, factor, trios);
        if (trios.empty())
            throw CICException(IDS_MODELIMPORT_NOT_BUILT, path, path);
    }

    if (useTable)
        table.TranslateTrio(key);
    ImportedTrio* chosen = nullptr;
    for (ImportedTrio& trio : trios)
        if (kind.dxf ? DxfImportIsTrio(trio, key) : ModelImportIsTrio(trio, key)) {
            chosen = &trio;
            break;
        }
    // An individual model serves every set.
    if (chosen == nullptr && !kind.dxf && trios.size() == 1 &&
        ModelImportIsTrio(trios.front(), ModelImportTrioKey{{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}}))
        chosen = &trios.front();
    // Without a size in the set, a file of one size gives its pieces.
    if (kind.dxf && !baseTrio) {
        if (trios.size() != 1)
            in.RaiseInterpreterError(0, IDS_MODELIMPORT_NO_RULES);
        chosen = &trios.front();
    }
    if (chosen == nullptr) {
        static const char16_t* const standard[] = {u"Размер", u"Рост", u"Полнота"};
        auto param = [&](int i) { return signs != nullptr ? signs->GetParamName(i) : QString::fromUtf16(standard[i - 1]); };
        in.RaiseInterpreterError(0, kind.dxf ? IDS_MODELIMPORT_NO_DXF_TRIO : IDS_MODELIMPORT_NO_TRIO, name, param(1),
                                 key.values[0], param(2), key.values[1], param(3), key.values[2]);
    }

    const QString sheetName = Text(in, 2);
    const int qualified = Op(in, 2).m_strQualifier.isEmpty() ? 0 : 1;
    QString points = Text(in, 3), lines = Text(in, 4);
    CICInterpreterDocument* document = in.GetDocument();
    if (!kind.dxf) {
        const int faceDown = Op(in, 5).m_nValue != 0 ? 1 : 0;
        if (faceDown != (document != nullptr ? document->GetPiecesFaceDown() : 0))
            for (auto& piece : chosen->pieces)
                piece->MirrorAboutGrain();
    }

    double angle = kGeomPi / 2;
    if (kind.dxf) {
        static const double angles[] = {kGeomPi / 2, 0.0, -kGeomPi / 2, kGeomPi};
        const int grain = document != nullptr ? document->GetDefaultGrainDirection() : 0;
        angle = angles[grain >= 0 && grain <= 3 ? grain : 0];
    }

    // Each piece turned and brought to the origin; its box on the strip.
    std::vector<StripItem> items;
    std::vector<std::pair<double, double>> sizes;
    for (auto& piece : chosen->pieces) {
        piece->Rotate(angle, 0.0, 0.0);
        ModelImportExtent e = ModelImportExtentOf(*piece);
        double dx = -e.minX, dy = -e.minY;
        if (kind.dxf) {
            // The box holds the piece of every size of the file.
            for (ImportedTrio& other : trios) {
                if (&other == chosen)
                    continue;
                for (auto& same : other.pieces)
                    if (same->GetName() == piece->GetName()) {
                        same->Rotate(angle, 0.0, 0.0);
                        const ModelImportExtent o = ModelImportExtentOf(*same);
                        e.minX = std::min(e.minX, o.minX);
                        e.minY = std::min(e.minY, o.minY);
                        e.maxX = std::max(e.maxX, o.maxX);
                        e.maxY = std::max(e.maxY, o.maxY);
                    }
            }
            dx = -e.minX;
            dy = -e.minY;
        }
        piece->Move(dx, dy);
        const double w = e.maxX - e.minX, h = e.maxY - e.minY;
        sizes.emplace_back(w, h);
        items.push_back({CICDRect(-1.0, h + 1.0, w + 1.0, -1.0), CICDPoint(0.0, 0.0), piece->GetName()});
    }
    const PackingStrip strip = ImportPackingStrip(sizes, distance, kind.dxf);
    const CICDRect bounds = readers.packer ? readers.packer(items, strip.width, strip.gap) : ModelImportRow(items, strip.gap);
    for (size_t i = 0; i < items.size(); ++i) {
        CICTransformRotor& placement = chosen->pieces[i]->GetPlacement();
        placement.MoveOriginLocal(items[i].position.x + distance, items[i].position.y + distance);
        placement.SetAngle(0.0);
    }

    // The new sheet, undone with the row like the one "Лист" makes.
    CICSheet sheet;
    sheet.SetRect({0, 0, RoundToInt(bounds.right + 2.0 * distance), RoundToInt(bounds.top + 2.0 * distance)});
    if (draft->GetCurrentSheet() != nullptr)
        in.RecordCurrentSheetStep();
    draft->AddSheet(&sheet, sheetName);
    in.RecordAddedSheets(1);
    if (document != nullptr)
        document->SendMessageToTabViews(MSG_MODELIMPORT_SHEET_ADDED, draft->GetSheetCount());

    int pointCounter = 0, lineCounter = 0;
    const CICNameTemplet& templet = draft->GetNameTemplet();
    for (auto& piece : chosen->pieces) {
        if (kind.dxf)
            pointCounter = lineCounter = 0;
        draft->CreateDetalVariant(*piece, points, lines, pointCounter, lineCounter, kind.dxf ? 0 : qualified, 0);
        points = templet.IncrementLetterName(points);
        lines = templet.IncrementLetterName(lines);
    }
    return 1;
}

} // namespace

void SetImportReaders(ModelFileReader models, DxfFileReader dxf, StripPacker packer)
{
    ModelImportReaderSlot() = {std::move(models), std::move(dxf), std::move(packer)};
}

void InstallModelImportBodies()
{
    InstallOperatorBody(1116, {.execute = [](CICInterpretator& in) { return ExecuteModelImport(in, {}); }});
    InstallOperatorBody(1120, {.execute = [](CICInterpretator& in) { return ExecuteModelImport(in, {true, false}); }});
    InstallOperatorBody(1176, {.execute = [](CICInterpretator& in) { return ExecuteModelImport(in, {true, true}); }});
}

} // namespace kv::ops
