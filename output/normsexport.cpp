/*
 * Writes, for the chosen pieces, how far their points move from the base size to each exported
 * combination, as numbered rules in a text report. The grading range is first turned into a list
 * of visits, which fixes the order of both the size list and the value pairs in a rule. For each
 * piece, PieceNamed finds it in the base trio and in the visited ones, and FixedPoint supplies the
 * point that lines the two up. The differences are gathered size by size, then written point by
 * point through NormsValueLine.
 */
#include "output/normsexport.h"

#include "draft/detal.h"
#include "draft/detalkind.h"
#include "geometry/units.h"
#include "model/model.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

namespace {

constexpr int kPairsPerLine = 4;
constexpr int kSizesPerListLine = 8;

const CICDetal* PieceNamed(const CICModelTrio& trio, const QString& name)
{
    const CICModelPieces* pieces = GetModelPieces();
    // The first entry with the name ends the search. If it is not a CICDetal the cast gives null,
    // which callers treat like a name not found; without a piece list nothing matches.
    for (int i = 0; i < trio.GetDetalCount(); ++i)
        if (pieces != nullptr && pieces->GetName(trio.GetDetal(i)) == name)
            return dynamic_cast<const CICDetal*>(trio.GetDetal(i));
    return nullptr;
}

// The first fixed point of a piece.
bool FixedPoint(const CICDetal& piece, CICDPoint* point)
{
    // The output point is written only on success, so a false result leaves the caller's value
    // alone.
    const CICDetalObject* element = piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint), 0);
    if (element == nullptr || element->GetPointCount() < 1)
        return false;
    std::vector<CICDPoint> points(size_t(element->GetPointCount()));
    int index = 0;
    element->GetPoints(points, index);
    if (points.empty())
        return false;
    *point = points.front();
    return true;
}

} // namespace

CICNormsSettings CICNormsSettings::FromAppParams()
{
    CICNormsSettings settings;
    settings.report = CICTextReportSettings::FromAppParams();
    if (const CICParamsCommon* params = GetAppParams())
        settings.units = params->m_nDocumentNormUnits;
    return settings;
}

QString kv::NormsValueLine(const std::vector<double>& xs, const std::vector<double>& ys)
{
    QString line(9, u' ');
    // The shorter list decides; surplus values of the other are dropped.
    const size_t count = std::min(xs.size(), ys.size());
    for (size_t i = 0; i < count; ++i) {
        line += Sprintf(QStringLiteral("%7.3lf, %7.3lf  "), xs[i], ys[i]);
        // Breaks after every fourth pair unless it is the last: four pairs stay on one line, and a
        // fifth starts a second line behind nine blanks.
        if ((i + 1) % kPairsPerLine == 0 && i + 1 < count)
            line += QStringLiteral("\n") + QString(9, u' ');
    }
    return line;
}

bool WriteNormsExport(const CICModel& model, const CICModelLadderon& sizes, const std::vector<int>& chosen,
                      const CICReportAlgorithm& algorithm, const QString& folder, const QString& type,
                      const CICNormsSettings& settings, bool show)
{
    const CICLadderon& grid = sizes.GetLadderon();
    using L = CICModelLadderon;
    // The combinations in their visiting order: fullness outermost, size innermost.
    struct Visit
    {
        const CICModelTrio* trio;   // null: not exported
    };
    std::vector<Visit> visits;
    // Both ends of each range are included, so equal minimum and maximum indexes still give one
    // pass.
    for (int f = sizes.GetIndex(L::minFullness); f <= sizes.GetIndex(L::maxFullness); ++f)
        for (int h = sizes.GetIndex(L::minHeight); h <= sizes.GetIndex(L::maxHeight); ++h)
            for (int s = sizes.GetIndex(L::minSize); s <= sizes.GetIndex(L::maxSize); ++s) {
                const CICModelTrioDef def(kv::LadderonListValue(grid, 0, s), kv::LadderonListValue(grid, 1, h), kv::LadderonListValue(grid, 2, f));
                const CICModelTrio* trio = model.FindTrio(def);
                // A missing or disabled trio still gets an entry, with null, and both loops over
                // the visits skip it.
                visits.push_back({trio != nullptr && trio->m_bEnabled ? trio : nullptr});
            }
    QString list;
    int counter = 0, kept = 0;
    for (const Visit& visit : visits) {
        // Only printed entries are counted. After eight of them the counter is 8, so the next
        // visit starts a new line with ten blanks.
        if (counter > kSizesPerListLine - 1) {
            list += QStringLiteral("\n") + QString(10, u' ');
            counter = 0;
        }
        if (visit.trio == nullptr)
            continue;
        ++kept;
        // Fullness is not printed, so combinations that differ only in it appear as the same text.
        list += u' ' + visit.trio->m_TrioDef.GetValue(CICModelTrioDef::valSize) + u'-'
            + visit.trio->m_TrioDef.GetValue(CICModelTrioDef::valHeight);
        ++counter;
    }

    double factor = 1.0;
    GetUnitInfo(settings.units, &factor, nullptr, nullptr);
    // Coordinates are multiplied by the reciprocal: with a unit factor of 10, a difference of 25
    // is written as 2.500.
    const double scale = 1.0 / factor;

    CICTextReport report(settings.report);
    const QString name = algorithm.Name();
    // Placeholders are registered before WriteHead; the number and list of sizes come from the
    // visits, which is why those are gathered before the report is set up.
    kv::AddAlgorithmPlaceholders(report, algorithm, u'-', model);
    report.AddPlaceholder(QStringLiteral("$NUMSIZES$"), kv::Sprintf(QStringLiteral("%d"), kept));
    report.AddPlaceholder(QStringLiteral("$STRSIZES$"), list);
    report.AddPlaceholder(QStringLiteral("$STRBASESIZE$"),
                          kv::LadderonListValue(grid, 0, sizes.GetIndex(L::baseSize)) + u'-'
                              + kv::LadderonListValue(grid, 1, sizes.GetIndex(L::baseHeight)));
    report.SetFiles(folder, type, name);
    report.OpenFile();
    report.WriteHead(false);
    report.WriteLine(QString());

    CICModelTrioDef baseDef;
    sizes.GetBaseTrioValues(baseDef);
    QStringList names;
    model.CollectPieceNames(names);
    for (qsizetype position = 0; position < names.size(); ++position) {
        // The choice goes by position in the collected names, so the caller's list must follow the
        // same order. Only the value 1 selects a piece, and names beyond the end of the list count
        // as not chosen.
        if (position >= qsizetype(chosen.size()) || chosen[size_t(position)] != 1)
            continue;
        // Unchosen pieces use up their numbers too: the piece at position 2 starts at 2001 and its
        // fourth point is rule 2004. The numbers of neighbouring pieces stay apart as long as a
        // piece has no more than 1000 points.
        const int rule = 1 + 1000 * int(position);
        std::vector<std::vector<CICDPoint>> deltas;   // per size, per point
        int pointCount = 0;
        bool baseTaken = false;
        std::vector<CICDPoint> basePoints;
        CICDPoint baseFixed;
        bool baseHasFixed = false;
        for (const Visit& visit : visits) {
            if (visit.trio == nullptr)
                continue;
            const CICDetal* piece = PieceNamed(*visit.trio, names[position]);
            if (piece == nullptr)
                continue;
            // The base piece is looked up once, when the first exported trio holding this piece
            // turns up, so a piece that none of them holds needs no base. A missing base ends the
            // whole export: the file, already open, is closed without its tail and the result is
            // false.
            if (!baseTaken) {
                const CICModelTrio* baseTrio = model.FindTrio(baseDef);
                if (baseTrio == nullptr) {
                    kv::MessageBox(QStringLiteral("base trio not exist!"), kv::MsgOk);
                    report.CloseFile();
                    return false;
                }
                const CICDetal* basePiece = PieceNamed(*baseTrio, names[position]);
                if (basePiece == nullptr) {
                    kv::MessageBox(QStringLiteral("base detal not exist!"), kv::MsgOk);
                    report.CloseFile();
                    return false;
                }
                basePoints.resize(size_t(basePiece->GetPointCount()));
                basePiece->GetPoints(basePoints);
                baseHasFixed = FixedPoint(*basePiece, &baseFixed);
                baseTaken = true;
            }
            std::vector<CICDPoint> points(size_t(piece->GetPointCount()));
            piece->GetPoints(points);
            pointCount = int(points.size());
            CICDPoint fixed, offset(0.0, 0.0);
            // The fixed point's own movement is taken out, so it counts as standing still. If a
            // point goes from (10, 5) to (14, 8) and the fixed point from (0, 0) to (1, 1), the
            // difference is (3, 2). Unless both pieces have a fixed point the offset stays zero.
            if (baseHasFixed && FixedPoint(*piece, &fixed))
                offset = CICDPoint(fixed.x - baseFixed.x, fixed.y - baseFixed.y);
            std::vector<CICDPoint> row;
            for (size_t k = 0; k < points.size(); ++k) {
                // A point without a base point of its index is paired with
                // the base's origin: its rule is its own position.
                const CICDPoint base = k < basePoints.size() ? basePoints[k] : CICDPoint(0.0, 0.0);
                row.emplace_back(points[k].x - base.x - offset.x, points[k].y - base.y - offset.y);
            }
            deltas.push_back(std::move(row));
        }
        // Turns the table round: deltas holds a row for each size, while a rule lists one point
        // across the sizes. A piece found in no exported trio has a point count of 0 and gets no
        // rules.
        for (int q = 0; q < pointCount; ++q) {
            report.WriteLine(kv::Sprintf(QStringLiteral("RULE: DELTA %d"), rule + q));
            // A size whose piece has too few points adds no pair here, so later pairs move up and
            // the line is shorter.
            std::vector<double> xs, ys;
            for (const auto& row : deltas)
                if (size_t(q) < row.size()) {
                    xs.push_back(row[size_t(q)].x * scale);
                    ys.push_back(row[size_t(q)].y * scale);
                }
            report.WriteLine(kv::NormsValueLine(xs, ys));
        }
    }
    report.WriteTail(false);
    report.WriteLine(QString());
    if (show)
        report.Show();
    else
        report.CloseFile();
    return true;
}
