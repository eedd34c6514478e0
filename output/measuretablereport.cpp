/*
 * Turns a measurement document of a model into a text table. WriteMeasureTableReport has
 * BuildMeasureTable split the measurements into bands, then drives the report engine in a fixed
 * order: placeholders, columns, file names, OpenFile, head, bands, tail. The one- and
 * two-dimensional forms share this path and differ in the height column and in how often
 * SetColumns is called. FromAppParams collects the options beforehand.
 */
#include "output/measuretablereport.h"

#include "model/model.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QDateTime>

namespace {

enum : unsigned { IDS_COMMENT = 3045 };

// Column widths: the name, a height or value, a value with its real or
// approximated value beside it, the remark.
constexpr int kNameWidth = 12, kValueWidth = 7, kValuePairWidth = 14, kCommentWidth = 10;

QString FolderWithSlash(const QString& folder)
{
    // An empty folder stays empty, so the report path becomes the relative "Table\" and not
    // "\Table\" at the root of the drive.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

// Sets the columns of one band: the name, the height (two-dimensional
// form), the value columns and the remark.
void SetColumns(CICTextReport& report, const CICMeasureTableBand& band, const QString& heightTitle, bool twoDimensional,
                bool pairs, bool comment)
{
    // Widths and titles grow in step, one entry a column. Three value columns in the
    // two-dimensional form with a remark give 12, 7, 7, 7, 7, 10; with pairs the three value
    // columns are 14 wide each.
    QList<int> widths{kNameWidth};
    QStringList titles{QString()};
    if (twoDimensional) {
        widths << kValueWidth;
        titles << heightTitle;
    }
    for (const QString& title : band.columnTitles) {
        widths << (pairs ? kValuePairWidth : kValueWidth);
        titles << title;
    }
    if (comment) {
        widths << kCommentWidth;
        titles << kv::LoadStr(IDS_COMMENT);
    }
    report.SetColumnWidths(widths);
    // The bar goes into separator 0, and into separator 1 as well when there is a height column,
    // matching the one or two fixed columns set below.
    report.m_arBodySeparators[0] = QLatin1Char('|');
    if (twoDimensional && report.m_arBodySeparators.size() > 1)
        report.m_arBodySeparators[1] = QLatin1Char('|');
    report.SetColumnTitles(titles);
    report.SetFixedColumns(twoDimensional ? 2 : 1, comment ? 1 : 0);
}

} // namespace

CICMeasureTableReportSettings CICMeasureTableReportSettings::FromAppParams()
{
    CICMeasureTableReportSettings settings;
    const QString section = QStringLiteral("DlgParamsShowDocument");
    settings.table.realValues = kv::GetProfileInt(section, QStringLiteral("RealValues"), 0) != 0;
    settings.table.approxValues = kv::GetProfileInt(section, QStringLiteral("ApproxValues"), 0) != 0;
    settings.report = CICTextReportSettings::FromAppParams();
    const CICParamsCommon* params = GetAppParams();
    // The unit number used when there are no settings; GetUnitsInfo is called either way, so the
    // factor and decimals don't depend on settings being present.
    int units = 2;
    if (params) {
        settings.documentFolder = params->m_strDocumentPath;
        settings.table.oneDimensional = params->GetOneDimensionalTable() != 0;
        settings.addType = params->GetAddDocumentTypeToName() != 0;
        units = params->m_nDocumentUnits;
    }
    QString caption;
    CICParamsCommon::GetUnitsInfo(units, &settings.table.unitFactor, &caption, &settings.table.decimals);
    return settings;
}

int WriteMeasureTableReport(const CICModel& model, int documentIndex, const CICMeasureTableReportSettings& settings,
                            bool show)
{
    std::vector<CICMeasureTableBand> bands;
    bool comment = false;
    // Returns before a report object exists, so a failed build opens no output file.
    if (!BuildMeasureTable(model, documentIndex, settings.table, bands, &comment))
        return 0;
    const CICMeasureReportWithRealValues* doc = model.GetDocument(documentIndex);
    const CICLadderon& set = model.GetCurrentLadderon()->GetLadderon();
    const bool twoDimensional = !settings.table.oneDimensional;
    const bool pairs = settings.table.realValues;

    CICTextReport report(settings.report);
    const QDateTime changed = QDateTime::fromSecsSinceEpoch(model.m_nModifyTime);
    report.AddPlaceholder(QStringLiteral("$name$"), doc->GetModelFileTitle());
    report.AddPlaceholder(QStringLiteral("$def$"), model.m_strDescription);
    report.AddPlaceholder(QStringLiteral("$author$"), model.m_strAuthor);
    report.AddPlaceholder(QStringLiteral("$algdate$"), QString::asprintf("%02d/%02d/%d", changed.date().day(),
                                                                       changed.date().month(), changed.date().year()));
    report.AddPlaceholder(QStringLiteral("$algtime$"), QString::asprintf("%02d:%02d:%02d", changed.time().hour(),
                                                                       changed.time().minute(), changed.time().second()));
    report.AddPlaceholder(QStringLiteral("$parm1$"), set.GetParam1Name());
    report.AddPlaceholder(QStringLiteral("$parm2$"), set.GetParam2Name());
    report.AddPlaceholder(QStringLiteral("$parm3$"), set.GetParam3Name());
    // In the two-dimensional form this is the only call, so the first band's columns serve all
    // bands and their rows must have the same number of cells. Without bands no columns are set,
    // and only the head and tail are written.
    if (!bands.empty())
        SetColumns(report, bands.front(), set.GetParam2Name(), twoDimensional, pairs, comment);
    report.SetFiles(FolderWithSlash(settings.documentFolder) + QStringLiteral("Table\\"),
                    doc->GetDisplayName(settings.table.oneDimensional),
                    doc->GetReportFileName(settings.table.oneDimensional, settings.addType));
    report.OpenFile();
    report.WriteHead(false);
    for (const CICMeasureTableBand& band : bands) {
        report.WriteLine(band.title);
        report.WriteLine(QString());
        // The one-dimensional columns are this band's trios; the pages are
        // counted on them.
        if (!twoDimensional)
            SetColumns(report, band, QString(), false, pairs, comment);
        // All rows of the band are written again for each page, under a repeated title row;
        // SetPage selects which page is being written. The band's title above stands once, before
        // its first page.
        for (int page = 0; page < report.GetPageCount(); ++page) {
            report.SetPage(page);
            report.WriteRule();
            report.WriteHeadBand(true);
            report.WriteTitleRow();
            report.WriteRule();
            for (const CICMeasureTableRow& row : band.rows) {
                // One flat list holds all lines of the row, one after another. With two lines,
                // heights and a remark it runs: name, height, values, remark, then blank, height,
                // values, blank. Each line must therefore add exactly as many cells as SetColumns
                // set up columns, which is why blanks are added and not left out.
                QStringList cells;
                const int lines = int(row.cells.size());
                for (int line = 0; line < lines; ++line) {
                    cells << (line == 0 ? row.name : QString());
                    // A row may have fewer heights than lines; the rest get a blank cell to keep
                    // the columns aligned.
                    if (twoDimensional)
                        cells << (line < row.heights.size() ? row.heights[line] : QString());
                    cells << row.cells[size_t(line)];
                    if (comment)
                        cells << (line == 0 ? row.comment : QString());
                }
                report.WriteRow(cells, lines);
            }
        }
    }
    report.WriteTail(false);
    if (show)
        report.Show();
    else
        report.CloseFile();
    return 1;
}
