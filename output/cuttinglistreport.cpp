/*
 * Writes the cutting list of one trio by feeding placeholders to a template text report.
 * WriteCuttingListReport first registers the placeholders, with document and model values filled
 * in and piece values mostly blank, then opens the output and writes the head. For each class of
 * pieces it updates the piece placeholders before every band and the totals before the closing
 * band. The accessories follow between the tail and the tail end. The helpers in kv format numbers
 * and dates, split piece names and look up size values, giving empty text where a value does not
 * exist.
 */
#include "output/cuttinglistreport.h"

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "geometry/pathfunctions.h"
#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"
#include "geometry/units.h"
#include "model/model.h"
#include "platform/strings.h"
#include "settings/gear.h"
#include "settings/paramscommon.h"

#include <QFileInfo>

#include <cmath>

namespace {

// "ФУРНИТУРА"
constexpr unsigned IDS_ACCESSORIES = 2256;

// Checks both indices against the set, so callers can pass on the result of a lookup without
// testing it first.
QString Param4(const CICLadderon& set, int sizeIndex, int fullnessIndex)
{
    if (sizeIndex < 0 || sizeIndex >= set.GetSizeCount() || fullnessIndex < 0 || fullnessIndex >= set.GetFullnessCount())
        return QString();
    return set.GetParam4Value(sizeIndex, fullnessIndex);
}

// Area and perimeter of a piece's outline in 0.1 mm; 0 without one.
void PieceMeasures(const CObject* piece, double* area, double* length)
{
    *area = 0.0;
    *length = 0.0;
    // The cast gives null for a null piece as well as for an object of another type, and both end
    // with zero measures.
    const auto* detal = dynamic_cast<const CICDetal*>(piece);
    const CICDetalContour* border = detal != nullptr ? detal->GetBorder() : nullptr;
    if (border == nullptr)
        return;
    *area = border->GetArea();
    *length = border->GetTotalLength();
}

// Returns a pointer to the piece's own information, not a copy, or null when the object is not a
// CICDetal. Callers treat null as a piece to leave out.
const CICDetalInfo* InfoOf(const CObject* piece)
{
    const auto* detal = dynamic_cast<const CICDetal*>(piece);
    return detal != nullptr ? &detal->GetInfo() : nullptr;
}

// The order must match the indices SpecNameParts fills, since the report pairs both lists by
// position.
const QString kNameParts[10] = {
    QStringLiteral("$curdetalnameLeft1_$"),  QStringLiteral("$curdetalnameLeft1_D$"),
    QStringLiteral("$curdetalnameLeft2_$"),  QStringLiteral("$curdetalnameLeft2_D$"),
    QStringLiteral("$curdetalnameLeft3_$"),  QStringLiteral("$curdetalnameRight1_$"),
    QStringLiteral("$curdetalnameRight1_D$"), QStringLiteral("$curdetalnameRight2_$"),
    QStringLiteral("$curdetalnameRight2_D$"), QStringLiteral("$curdetalnameRight3_$"),
};

} // namespace

QString CICReportAlgorithm::Name() const
{
    // Just the last extension is dropped: "12_coat.v2.ext" gives "12_coat.v2".
    return QFileInfo(GetPathFileName(path)).completeBaseName();
}

CICCuttingListSettings CICCuttingListSettings::FromAppParams()
{
    CICCuttingListSettings settings;
    settings.report = CICTextReportSettings::FromAppParams();
    // Without application parameters the units and model types keep the defaults of the struct.
    if (const CICParamsCommon* params = GetAppParams()) {
        settings.units = params->m_nDocumentSpecUnits;
        settings.modelTypes = params->m_arModelTypes;
    }
    return settings;
}

namespace kv {

QString LadderonListValue(const CICLadderon& set, int list, int index)
{
    // The index is checked but the list number is not: it must be 0, 1 or 2, as it selects from
    // this array directly.
    const int counts[3] = {set.GetSizeCount(), set.GetHeightCount(), set.GetFullnessCount()};
    if (index < 0 || index >= counts[list])
        return QString();
    return list == 0 ? set.GetParam1Value(index) : list == 1 ? set.GetParam2Value(index) : set.GetParam3Value(index);
}

QString SpecNumber(double value, int decimals)
{
    // The width is a minimum: 12.5 with 2 decimals becomes "12.50" behind five blanks, while a
    // longer number is written in full and widens its column.
    return Sprintf(QStringLiteral("%10.*lf"), decimals, value);
}

// Cuts a name at its underscores and offers one to three parts from either end, together with what
// remains after removing one or two of them. "A_B_C" gives from the left "A", "B_C", "A_B", "C",
// "A_B_C" and from the right "C", "A_B", "B_C", "A", "A_B_C". The result has ten entries even for
// an empty name, so callers may index it without a check.
QStringList SpecNameParts(const QString& name)
{
    QStringList parts;
    SplitText(name, parts, QStringLiteral("_"), QString());
    QStringList values(10);
    const qsizetype m = parts.size();
    const auto cutFront = [&](qsizetype n) { return name.mid(n); };
    // The size test is needed because QString::left returns the whole string for a negative
    // length. For the name "A" the cut is 2 characters, one more than the name has, and the rest
    // must be empty.
    const auto cutBack = [&](qsizetype n) { return n >= name.size() ? QString() : name.left(name.size() - n); };
    if (m >= 1) {
        values[0] = parts[0];
        // The 1 added is the underscore behind the part. With no underscore in the name the
        // position lies past its end and mid gives an empty string.
        values[1] = cutFront(parts[0].size() + 1);
        values[5] = parts[m - 1];
        values[6] = cutBack(parts[m - 1].size() + 1);
    }
    if (m >= 2) {
        values[2] = parts[0] + u'_' + parts[1];
        // Two parts and two underscores go: for "A_B_C" the cut is 1 + 1 + 2 = 4 characters, which
        // leaves "C".
        values[3] = cutFront(parts[0].size() + parts[1].size() + 2);
        values[7] = parts[m - 2] + u'_' + parts[m - 1];
        values[8] = cutBack(parts[m - 2].size() + parts[m - 1].size() + 2);
    }
    if (m >= 3) {
        values[4] = parts[0] + u'_' + parts[1] + u'_' + parts[2];
        values[9] = parts[m - 3] + u'_' + parts[m - 2] + u'_' + parts[m - 1];
    }
    return values;
}

bool SpecModelType(const QString& algorithmName, const QStringList& modelTypes, QString* typeName)
{
    // Covers both a name without an underscore (-1) and one that starts with it (0), where the
    // code would be empty.
    const qsizetype underscore = algorithmName.indexOf(u'_');
    if (underscore <= 0)
        return false;
    const QString code = algorithmName.left(underscore);
    bool found = false;
    // Every matching line registers it; the first registration wins.
    for (const QString& line : modelTypes) {
        // The first word must equal the code exactly, including case. For the algorithm "12_coat"
        // the line "12 Winter coat" matches and yields "Winter coat"; "123 Skirt" does not.
        // typeName stays untouched when no line matches.
        const qsizetype blank = line.indexOf(u' ');
        if (blank <= 0 || line.left(blank) != code)
            continue;
        QString text = line.mid(blank + 1);
        // The lines may still carry their line ends, which must not get into the report.
        while (text.endsWith(u'\r') || text.endsWith(u'\n'))
            text.chop(1);
        if (!found)
            *typeName = text;
        found = true;
    }
    return found;
}

QString ReportDate(const QDateTime& time, QChar separator)
{
    // The separator becomes part of the format string, so it must not be a percent sign. An
    // invalid time gives "00/00/0" with a slash, as the year is not padded.
    const QString format = QStringLiteral("%02d") + separator + QStringLiteral("%02d") + separator + QStringLiteral("%d");
    if (!time.isValid())
        return Sprintf(format, 0, 0, 0);
    const QDate date = time.date();
    return Sprintf(format, date.day(), date.month(), date.year());
}

QString ReportTime(const QDateTime& time)
{
    // Gives "-1:-1:-1", which cannot be mistaken for midnight.
    if (!time.isValid())
        return Sprintf(QStringLiteral("%02d:%02d:%02d"), -1, -1, -1);
    const QTime t = time.time();
    return Sprintf(QStringLiteral("%02d:%02d:%02d"), t.hour(), t.minute(), t.second());
}

void AddAlgorithmPlaceholders(CICTextReport& report, const CICReportAlgorithm& algorithm, QChar dateSeparator,
                              const CICModel& model)
{
    report.AddPlaceholder(QStringLiteral("$name$"), algorithm.Name());
    report.AddPlaceholder(QStringLiteral("$def$"), algorithm.designation);
    report.AddPlaceholder(QStringLiteral("$algdate$"), ReportDate(algorithm.modified, dateSeparator));
    report.AddPlaceholder(QStringLiteral("$algtime$"), ReportTime(algorithm.modified));
    report.AddPlaceholder(QStringLiteral("$author$"), algorithm.author);

    // The current size set is used without a null test, so the model must have one.
    const CICModelLadderon* current = model.GetCurrentLadderon();
    const CICLadderon& set = current->GetLadderon();
    const bool individual = model.m_bIndividual != 0;
    // For an individual model the index is not even looked up. The list number and the index
    // passed must belong together: 0 with size, 1 with height, 2 with fullness.
    const auto indexed = [&](int list, CICModelLadderon::Index index) {
        return individual ? QString() : LadderonListValue(set, list, current->GetIndex(index));
    };
    using L = CICModelLadderon;
    // The names of the three parameters are filled in for an individual model too; just the values
    // stay empty.
    report.AddPlaceholder(QStringLiteral("$parm1$"), set.GetParam1Name());
    report.AddPlaceholder(QStringLiteral("$parm2$"), set.GetParam2Name());
    report.AddPlaceholder(QStringLiteral("$parm3$"), set.GetParam3Name());
    report.AddPlaceholder(QStringLiteral("$basparm1$"), indexed(0, L::baseSize));
    report.AddPlaceholder(QStringLiteral("$basparm2$"), indexed(1, L::baseHeight));
    report.AddPlaceholder(QStringLiteral("$basparm3$"), indexed(2, L::baseFullness));
    report.AddPlaceholder(QStringLiteral("$minparm1$"), indexed(0, L::minSize));
    report.AddPlaceholder(QStringLiteral("$minparm2$"), indexed(1, L::minHeight));
    report.AddPlaceholder(QStringLiteral("$minparm3$"), indexed(2, L::minFullness));
    report.AddPlaceholder(QStringLiteral("$maxparm1$"), indexed(0, L::maxSize));
    report.AddPlaceholder(QStringLiteral("$maxparm2$"), indexed(1, L::maxHeight));
    report.AddPlaceholder(QStringLiteral("$maxparm3$"), indexed(2, L::maxFullness));
}

}   // namespace kv

void WriteCuttingListReport(const CICModel& model, const CICModelTrio& reported, const CICReportAlgorithm& algorithm,
                              const QString& folder, const QString& type, const CICCuttingListSettings& settings,
                              bool show)
{
    double factor = 1.0;
    int decimals = 0;
    GetUnitInfo(settings.units, &factor, nullptr, &decimals);
    const double scale = std::pow(10.0, decimals);
    // Lengths come in 0.1 mm and areas in its square, so the area needs the factor twice. With a
    // factor of 100, an area of 250000 becomes 25 and a length of 2000 becomes 20.
    const double areaFactor = 1.0 / (factor * factor);
    const double lengthFactor = 1.0 / factor;
    const auto number = [&](double value) { return kv::SpecNumber(value, decimals); };

    const CICModelLadderon* current = model.GetCurrentLadderon();
    const CICLadderon& set = current->GetLadderon();
    const bool individual = model.m_bIndividual != 0;
    // The fourth parameter depends on size and fullness together, so it cannot go through
    // LadderonListValue, which takes a single index.
    const auto param4 = [&](CICModelLadderon::Index size, CICModelLadderon::Index fullness) {
        return individual ? QString() : Param4(set, current->GetIndex(size), current->GetIndex(fullness));
    };

    CICTextReport report(settings.report);
    const QString name = algorithm.Name();
    kv::AddAlgorithmPlaceholders(report, algorithm, u'/', model);
    QString typeName;
    // Without a matching type line the placeholder is not registered at all, rather than
    // registered empty.
    if (kv::SpecModelType(name, settings.modelTypes, &typeName))
        report.AddPlaceholder(QStringLiteral("$typename$"), typeName);
    using L = CICModelLadderon;
    report.AddPlaceholder(QStringLiteral("$basparm4$"), param4(L::baseSize, L::baseFullness));
    report.AddPlaceholder(QStringLiteral("$minparm4$"), param4(L::minSize, L::minFullness));
    report.AddPlaceholder(QStringLiteral("$maxparm4$"), param4(L::maxSize, L::maxFullness));
    const CICModelTrioDef& trio = reported.m_TrioDef;
    report.AddPlaceholder(QStringLiteral("$curparm1$"), trio.GetValue(CICModelTrioDef::valSize));
    report.AddPlaceholder(QStringLiteral("$curparm2$"), trio.GetValue(CICModelTrioDef::valHeight));
    report.AddPlaceholder(QStringLiteral("$curparm3$"), trio.GetValue(CICModelTrioDef::valFullness));
    // The trio holds values and not indices, so size and fullness are first searched in the set.
    // For an individual model this placeholder is left unregistered, unlike the three above, which
    // are registered empty.
    if (!individual)
        report.AddPlaceholder(QStringLiteral("$curparm4$"),
                              Param4(set, set.FindSize(trio.GetValue(CICModelTrioDef::valSize)),
                                     set.FindFullness(trio.GetValue(CICModelTrioDef::valFullness))));
    // Registered blank here and given values in the loops below. A new piece or group placeholder
    // needs an entry in both places.
    report.AddPlaceholder(QStringLiteral("$curclass$"), QString());
    report.AddPlaceholder(QStringLiteral("$curdetalname$"), QString());
    report.AddPlaceholder(QStringLiteral("$curdetalnumber$"), QString());
    for (const QString& part : kNameParts)
        report.AddPlaceholder(part, QString());
    report.AddPlaceholder(QStringLiteral("$curdetalamount$"), QString());
    report.AddPlaceholder(QStringLiteral("$curnum$"), QStringLiteral("0"));
    for (const char* placeholder : {"$curdetsquare$", "$curdetperimeter$", "$cursquare$", "$curperimeter$",
                                    "$curamount$", "$curdetamount$", "$allleksquare$", "$alllekperimeter$",
                                    "$alldetsquare$", "$alldetperimeter$"})
        report.AddPlaceholder(QString::fromLatin1(placeholder), QString());

    // The head is written while the piece placeholders are still blank and $curnum$ is "0", so it
    // can show document and model values but no piece data.
    report.SetFiles(folder, type, name);
    report.OpenFile();
    report.WriteHead(false);
    report.WriteLine(QString());

    // The groups in the order of their first piece.
    QStringList classes;
    // Pieces of classes B, A, B give the groups B, A. Objects without cutting information are left
    // out, and an empty class name forms a group of its own.
    for (int i = 0; i < reported.GetDetalCount(); ++i)
        if (const CICDetalInfo* info = InfoOf(reported.GetDetal(i)); info != nullptr && !classes.contains(info->m_strClass))
            classes.append(info->m_strClass);
    const CICModelPieces* pieces = GetModelPieces();
    for (const QString& group : classes) {
        report.SetPlaceholder(QStringLiteral("$curclass$"), group);
        report.WriteHeadBand(false);
        report.WriteLine(QString());
        // Numbers the pieces within the group and starts again for the next one, so after the loop
        // it is one more than the pieces written.
        int running = 1;
        long long countSum = 0;
        long long areaSum = 0, lengthSum = 0, countAreaSum = 0, countLengthSum = 0;
        // Scans the whole trio again for each group, which keeps the pieces of a group in trio
        // order.
        for (int i = 0; i < reported.GetDetalCount(); ++i) {
            const CObject* piece = reported.GetDetal(i);
            const CICDetalInfo* info = InfoOf(piece);
            if (info == nullptr || info->m_strClass != group)
                continue;
            // Without the model's piece list the name stays empty and so do its parts, but the row
            // is still written.
            const QString pieceName = pieces != nullptr ? pieces->GetName(piece) : QString();
            const int count = info->m_nMainCount + info->m_nMirroredCount;
            report.SetPlaceholder(QStringLiteral("$curdetalname$"), pieceName);
            // The position in the whole trio, counting skipped objects too. In B, A, B the third
            // piece has number 3 here but 2 in $curnum$.
            report.SetPlaceholder(QStringLiteral("$curdetalnumber$"), kv::Sprintf(QStringLiteral("%d"), i + 1));
            const QStringList parts = kv::SpecNameParts(pieceName);
            for (int p = 0; p < 10; ++p)
                report.SetPlaceholder(kNameParts[p], parts[p]);
            report.SetPlaceholder(QStringLiteral("$curdetalamount$"), kv::Sprintf(QStringLiteral("%d"), count));
            report.SetPlaceholder(QStringLiteral("$curnum$"), kv::Sprintf(QStringLiteral("%d"), running));
            double a0 = 0, l0 = 0;
            PieceMeasures(piece, &a0, &l0);
            // Shown values are rounded first, so the sums add up to them.
            const long long a = RoundToInt(a0 * areaFactor * scale);
            // Holds the value in units of the last shown decimal. With 2 decimals 12.346 becomes
            // 1235, shown as 12.35, and three such pieces give 3705 or 37.05, where the unrounded
            // product would show 37.04.
            const long long l = RoundToInt(l0 * lengthFactor * scale);
            report.SetPlaceholder(QStringLiteral("$cursquare$"), number(double(a) / scale));
            report.SetPlaceholder(QStringLiteral("$curperimeter$"), number(double(l) / scale));
            report.SetPlaceholder(QStringLiteral("$curdetsquare$"), number(double(count * a) / scale));
            report.SetPlaceholder(QStringLiteral("$curdetperimeter$"), number(double(count * l) / scale));
            // The first two sums take a piece once, the other two as often as it is cut: an area
            // of 12.35 with count 3 adds 12.35 to $allleksquare$ and 37.05 to $alldetsquare$.
            areaSum += a;
            lengthSum += l;
            countAreaSum += count * a;
            countLengthSum += count * l;
            report.WriteBand(false);
            report.WriteLine(QString());
            ++running;
            countSum += count;
        }
        // The totals must be set before WriteTailBand closes the group; $curamount$ is the number
        // of different pieces, $curdetamount$ the number to cut.
        report.SetPlaceholder(QStringLiteral("$curamount$"), kv::Sprintf(QStringLiteral("%d"), running - 1));
        report.SetPlaceholder(QStringLiteral("$curdetamount$"), kv::Sprintf(QStringLiteral("%lld"), countSum));
        report.SetPlaceholder(QStringLiteral("$allleksquare$"), number(double(areaSum) / scale));
        report.SetPlaceholder(QStringLiteral("$alllekperimeter$"), number(double(lengthSum) / scale));
        report.SetPlaceholder(QStringLiteral("$alldetsquare$"), number(double(countAreaSum) / scale));
        report.SetPlaceholder(QStringLiteral("$alldetperimeter$"), number(double(countLengthSum) / scale));
        report.WriteTailBand(false);
    }
    report.WriteTail(false);
    const CICGearKit& gears = model.m_GearKit;
    // The heading depends on the kit not being empty. Entries of another type than CICGearInfo are
    // passed over without a line.
    if (gears.GetSize() > 0) {
        report.WriteLine(QString());
        report.WriteLine(QString());
        report.WriteLine(kv::LoadStr(IDS_ACCESSORIES));
        report.WriteLine(QString());
        for (int i = 0; i < gears.GetSize(); ++i)
            if (const auto* gear = dynamic_cast<const CICGearInfo*>(gears.GetAt(i)))
                report.WriteLine(gear->GetText());
    }
    // Comes after the accessories, so the template's last section ends the report whether or not
    // there are any.
    report.WriteTailEnd(false);
    report.WriteLine(QString());
    if (show)
        report.Show();
    else
        report.CloseFile();
}
