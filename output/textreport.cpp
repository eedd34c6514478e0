/*
 * Builds a UTF-16 text report from template files with $...$ placeholders and from bordered
 * tables, then hands the finished file to a script, a viewer or the desktop. SetFiles comes first,
 * as template and output paths are built from it; OpenFile starts the output, the part and row
 * methods append to it through WriteRaw, and Show closes the file before it starts anything.
 * Tables need SetColumnWidths, then titles and SetFixedColumns, then SetPage to choose a page.
 * m_nLineWidth, taken from the first page's columns, is shared by table lines, rules and fitted
 * template parts.
 */
#include "output/textreport.h"

#include "geometry/processfunctions.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "settings/registry.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxLineUnits = 1999;   // code units per read of a part line
constexpr int kContinuationLines = 7;
constexpr int kMaxSubRows = 1000;
// "Не удалось записать файл "%s"."
constexpr unsigned IDS_CANNOT_WRITE_REPORT = 2293;
// "Не удалось показать файл\n%s\n..."
constexpr unsigned IDS_CANNOT_SHOW_FILE = 64430;

// Splits each unit by shifts, so the low byte comes first whatever the host's byte order: U+0416
// gives 16 04. A surrogate pair passes as its two units.
QByteArray ToUtf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

QString Blanks(qsizetype count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

// A width after "#": leading blanks skipped, then decimal digits up to the
// first other character.
int ReadWidth(const QString& text)
{
    int pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    int width = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos)
        width = width * 10 + (text[pos].unicode() - u'0');
    return width;
}

QString TrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

// Stretches or cuts a line to width characters, keeping its line end.
QString FitLine(QString line, int width)
{
    QString ending;
    if (line.endsWith(u'\n')) {
        line.chop(1);
        ending = QStringLiteral("\n");
        // A template written with CR LF keeps them; the CR is not part of
        // the frame being stretched.
        if (line.endsWith(u'\r')) {
            line.chop(1);
            ending = QStringLiteral("\r\n");
        }
    } else {
        // A line without an end gains one here, so fitting can add a line feed the template does
        // not have.
        ending = QStringLiteral("\n");
    }
    const qsizetype length = line.size();
    if (length >= 2 && width >= 1) {
        if (length > width) {
            // The last character moves to the cut so that the frame stays closed: "+----+" at
            // width 4 becomes "+--+".
            line[width - 1] = line[length - 1];
            line.truncate(width);
        } else if (length < width) {
            const QChar fill = line[length - 2];
            const QChar last = line[length - 1];
            line += QString(width - length - 1, fill);
            line += last;
        }
    }
    return line + ending;
}

} // namespace

// Without application parameters the settings keep their defaults.
CICTextReportSettings CICTextReportSettings::FromAppParams()
{
    CICTextReportSettings settings;
    const CICParamsCommon* params = GetAppParams();
    if (!params)
        return settings;
    settings.documentWidth = params->m_nDocumentWidth;
    settings.textEditor = params->m_strTextEditor;
    const CRegistry reg(kv::RegHive::LocalMachine);
    reg.ReadString(params->GetCommonKey(), QStringLiteral("ScriptHost"), settings.scriptHost);
    return settings;
}

CICTextReport::CICTextReport()
    : CICTextReport(CICTextReportSettings::FromAppParams())
{
}

CICTextReport::CICTextReport(const CICTextReportSettings& settings)
    : m_nPageWidth(settings.documentWidth),
      m_nLineWidth(settings.documentWidth),
      m_strViewerCommand(settings.textEditor),
      m_strScriptHost(settings.scriptHost)
{
}

// A report still open is committed here, so a failed write can raise its message box during
// destruction.
CICTextReport::~CICTextReport()
{
    CloseFile();
}

// ---- files ----

QString CICTextReport::LocalTemplateFile(const QString& name) const
{
    // An empty result means "no such file" to the callers. The type is tested as well as the name,
    // because it is itself part of the paths built here and in OpenFile.
    QString full;
    if (!kv::IsPlainName(m_strType)
        || !kv::IsPlainNameInside(kv::LocalPath(m_strFolder), name, &full))
        return QString();
    return full;
}

// The folder must end with its separator, since the type is appended to it directly.
void CICTextReport::SetFiles(const QString& folder, const QString& type, const QString& outputName)
{
    // Stored before the script lookup, because LocalTemplateFile reads the folder and the type.
    m_strFolder = folder;
    m_strType = type;
    m_strGivenName = outputName;
    const QString script = m_strScriptHost.isEmpty()
        ? QString() : LocalTemplateFile(type + QStringLiteral(".vbs"));
    if (!script.isEmpty() && QFileInfo(script).isFile()) {
        m_strScriptPath = folder + type + QStringLiteral(".vbs");
        // With a script the report is an intermediate file; GetFollowUpCommand passes it on
        // together with the path of the given name.
        m_strOutputName = outputName + QStringLiteral(".~tmp");
    } else {
        m_strScriptPath.clear();
        m_strOutputName = outputName.isEmpty() ? QString() : outputName + QStringLiteral(".txt");
    }
}

// Templates lie in the folder itself as type plus extension, while the report goes into a
// subfolder named after the type. That subfolder must already exist; it is not created here.
QString CICTextReport::LocalOutputPath() const
{
    const QString typeFolder = LocalTemplateFile(m_strType);
    if (typeFolder.isEmpty() || !QFileInfo(typeFolder).isDir())
        return QString();
    QString full;
    if (!kv::IsPlainNameInside(typeFolder, m_strOutputName, &full))
        return QString();
    return full;
}

void CICTextReport::OpenFile()
{
    CloseFile();
    m_strOutputPath = m_strFolder + m_strType + u'\\' + m_strOutputName;
    int cause = CFileException::none;
    const QString local = LocalOutputPath();
    // Tested before the local path, so that an empty name reports accessDenied whatever
    // LocalOutputPath returned.
    if (m_strOutputName.isEmpty()) {
        cause = CFileException::accessDenied;   // the folder itself
    } else if (local.isEmpty()) {
        cause = CFileException::badPath;
    } else {
        m_file = std::make_unique<kv::CheckedSaveFile>(local);
        if (!m_file->open(QIODevice::WriteOnly))
            cause = m_file->error() == QFileDevice::PermissionsError ? CFileException::accessDenied
                                                                      : CFileException::genericException;
    }
    if (cause != CFileException::none) {
        // m_bFileOpen is still false at this point, so after the throw WriteRaw and CloseFile do
        // nothing.
        m_file.reset();
        kv::MessageBox(QStringLiteral("File could not be opened ") + QString::number(cause));
        throw CUserException();
    }
    m_bFileOpen = true;
    // The byte-order mark goes out as raw bytes and matches the low-byte-first order of ToUtf16Le.
    m_file->write("\xFF\xFE", 2);
}

bool CICTextReport::CloseFile()
{
    if (!m_bFileOpen)
        return true;
    // Cleared before the commit, so that a later call, such as the one in the destructor, returns
    // at once and does not use the released m_file.
    m_bFileOpen = false;
    const bool written = m_file->CommitChecked();
    // The message needs the name, which must be read before the file object is released.
    const QString path = m_file->fileName();
    m_file.reset();
    if (!written)
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_WRITE_REPORT, path), kv::MsgOk | kv::MsgIconError);
    return written;
}

void CICTextReport::WriteRaw(const QString& text)
{
    // Text written while no file is open is dropped silently.
    if (m_bFileOpen)
        m_file->write(ToUtf16Le(text));
}

void CICTextReport::WriteLine(const QString& text)
{
    WriteRaw(text + u'\n');
}

bool CICTextReport::GetFollowUpCommand(QString& program, QStringList& arguments) const
{
    program.clear();
    arguments.clear();
    // A non-empty output path also proves that the type folder resolves, so the join below can use
    // LocalTemplateFile without testing it again.
    const QString output = LocalOutputPath();
    if (output.isEmpty())
        return false;
    // The settings name a program with options of their own; the files are
    // arguments of their own, never part of a command text.
    if (!m_strScriptPath.isEmpty())
        return SplitCommandWithFiles(m_strScriptHost,
                                     {kv::LocalPath(m_strScriptPath), output,
                                      kv::JoinPath(LocalTemplateFile(m_strType), m_strGivenName)},
                                     program, arguments);
    return !m_strViewerCommand.isEmpty() && SplitCommandWithFiles(m_strViewerCommand, {output}, program, arguments);
}

bool CICTextReport::Show()
{
    // The report must be committed before another program reads it; after a failed commit nothing
    // is started.
    if (!CloseFile())
        return false;
    QString program;
    QStringList arguments;
    const QString output = LocalOutputPath();
    bool shown = false;
    // The desktop is tried only when neither a script nor a viewer is set. A configured command
    // that fails to start leads to the message below, not to another program.
    if (GetFollowUpCommand(program, arguments))
        shown = kv::StartProgramDetached(program, arguments);
    else if (m_strScriptPath.isEmpty() && m_strViewerCommand.isEmpty())
        shown = kv::OpenWithDesktop(output);   // no viewer set (the default)
    // A written report that nothing could show is not left unmentioned:
    // the user learns where it lies.
    if (!shown && !output.isEmpty() && QFileInfo(output).isFile())
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_SHOW_FILE, output), kv::MsgOk | kv::MsgIconWarning);
    return shown;
}

// ---- placeholders ----

void CICTextReport::AddPlaceholder(const QString& name, const QString& value)
{
    // The two lists run in parallel by index. Names include both dollar signs, as ProcessTemplate
    // looks them up that way. If a name is added twice, lookups find the first entry and the
    // second is not used.
    m_arPlaceholderNames.append(name);
    m_arPlaceholderValues.append(value);
}

void CICTextReport::SetPlaceholder(const QString& name, const QString& value)
{
    const qsizetype index = m_arPlaceholderNames.indexOf(name);
    // An unknown name is ignored, not added.
    if (index >= 0)
        m_arPlaceholderValues[index] = value;
}

// ---- template parts ----

void CICTextReport::WritePart(const QString& extension, bool fit)
{
    // A part whose template is absent is left out without a message, so a report type needs only
    // the parts it uses.
    const QString path = LocalTemplateFile(m_strType + extension);
    if (!path.isEmpty())
        ProcessTemplate(path, fit);
}

void CICTextReport::WriteHead(bool fit) { WritePart(QStringLiteral(".head"), fit); }
void CICTextReport::WriteHeadBand(bool fit) { WritePart(QStringLiteral(".headband"), fit); }
void CICTextReport::WriteBand(bool fit) { WritePart(QStringLiteral(".band"), fit); }
void CICTextReport::WriteTailBand(bool fit) { WritePart(QStringLiteral(".tailband"), fit); }
void CICTextReport::WriteTail(bool fit) { WritePart(QStringLiteral(".tail"), fit); }
void CICTextReport::WriteTailEnd(bool fit) { WritePart(QStringLiteral(".tailend"), fit); }

// Copies a template to the report line by line, replacing placeholders. A value longer than its
// "#" width flows into up to seven continuation rows, which are built alongside the main row and
// kept in step with it: each literal or value adds the same number of characters to all of them,
// so wrapped text stays under its column. Returns 0 only when the file cannot be opened.
int CICTextReport::ProcessTemplate(const QString& path, bool fit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    file.close();

    // The byte-order mark is skipped unchecked; an odd last byte is no unit.
    const QString units = bytes.size() > 2 ? kv::FromUtf16Le(bytes.constData() + 2, bytes.size() - 2) : QString();

    qsizetype pos = 0;
    while (pos < units.size()) {
        qsizetype end = pos;
        while (end < units.size() && end - pos < kMaxLineUnits && units[end] != u'\n')
            ++end;
        // The limit includes the line feed: 1998 units and their line feed make one piece, while
        // after 1999 units the line feed starts the next.
        if (end < units.size() && end - pos < kMaxLineUnits)
            ++end;   // the line feed belongs to the line
        const QString line = units.mid(pos, end - pos);
        pos = end;

        QString result;
        std::array<QString, kContinuationLines> continuation;
        qsizetype literalStart = 0;
        qsizetype open = -1;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != u'$')
                continue;
            // The first dollar sign opens a name and the next one closes it, so they pair up from
            // left to right.
            if (open < 0) {
                open = i;
                continue;
            }
            const QString name = line.mid(open, i - open + 1);
            const QString literal = line.mid(literalStart, open - literalStart);
            result += literal;
            for (QString& next : continuation)
                next += Blanks(literal.size());
            qsizetype after = i + 1;
            // An unknown name vanishes from the output, but a "#" width after it stays as plain
            // text.
            const qsizetype index = m_arPlaceholderNames.indexOf(name);
            if (index >= 0) {
                const QString& value = m_arPlaceholderValues[index];
                if (after < line.size() && line[after] == u'#') {
                    // Both characters after "#" are consumed even if only the first is a digit:
                    // "#5 " gives width 5 and swallows the blank. The width is thus at most 99,
                    // and 0 drops the value.
                    const QString digits = line.mid(after + 1, 2);
                    const int width = ReadWidth(digits);
                    after += 1 + digits.size();
                    if (value.size() < width) {
                        result += value + Blanks(width - value.size());
                        for (QString& next : continuation)
                            next += Blanks(width);
                    } else if (width > 0) {
                        result += value.left(width);
                        // With width 10, a value of 25 characters puts 10 in the main row, 10 in
                        // the first continuation row and 5 plus 5 blanks in the second. Text past
                        // eight widths is lost.
                        for (int k = 0; k < kContinuationLines; ++k) {
                            const QString piece = value.mid(qsizetype(k + 1) * width, width);
                            continuation[k] += piece + Blanks(width - piece.size());
                        }
                    }
                } else {
                    result += value;
                    for (QString& next : continuation)
                        next += Blanks(value.size());
                }
            }
            literalStart = after;
            // The loop's own increment then lands on the first character after the placeholder.
            i = after - 1;
            open = -1;
        }
        // Also copies an unclosed dollar sign and what follows it unchanged.
        result += line.mid(literalStart);

        // An empty result is left alone, because FitLine would turn it into a line feed.
        if (fit && !result.isEmpty())
            result = FitLine(result, m_nLineWidth);
        WriteRaw(result);
        for (const QString& next : continuation) {
            // Rows were padded to keep columns aligned, so an unused one is all blanks; the first
            // such row ends the output.
            const QString text = TrimRight(next);
            if (text.isEmpty())
                break;
            WriteRaw(u'\n' + text);
        }
    }
    return 1;
}

// ---- tables ----

void CICTextReport::SetColumnWidths(const QList<int>& widths)
{
    // Resets separators and titles to the new column count, so titles must be set afterwards. Page
    // count and line width stay as they were until SetFixedColumns runs.
    m_arColumnWidths = widths;
    const qsizetype n = widths.size();
    m_arBodySeparators = QList<QChar>(n, m_chBodySeparator);
    m_arTitleSeparators = QList<QChar>(n, m_chTitleSeparator);
    m_arColumnTitles = QStringList(n, QString());
}

void CICTextReport::SetColumnTitles(const QStringList& titles)
{
    // Missing titles become empty and surplus ones are ignored.
    for (qsizetype c = 0; c < m_arColumnTitles.size(); ++c)
        m_arColumnTitles[c] = titles.value(c);
}

void CICTextReport::SetFixedColumns(int leading, int trailing)
{
    m_nLeadingFixed = leading;
    m_nTrailingFixed = trailing;
    CountPages();
    FitFirstPage();
}

// One character for the left border, then each fixed column with the separator or border after it.
// Widths 10, 20, 20, 20, 15 with one fixed column at each end give 1 + 11 + 16 = 28. A column
// counted as both leading and trailing is added once.
int CICTextReport::FixedWidth() const
{
    const int n = int(m_arColumnWidths.size());
    int width = 1;
    for (int c = 0; c < n; ++c)
        if (c < m_nLeadingFixed || c >= n - m_nTrailingFixed)
            width += std::max(0, m_arColumnWidths[c]) + 1;
    return width;
}

// Shares out the columns between the fixed ones. In the example above with page width 80, 52
// characters remain; steps of 21 reach 63 at the third column, which opens a second page.
void CICTextReport::CountPages()
{
    const int n = int(m_arColumnWidths.size());
    const int limit = m_nPageWidth - FixedWidth();
    m_nPageCount = 1;
    int sum = 0;
    for (int c = std::max(0, m_nLeadingFixed); c < n - m_nTrailingFixed; ++c) {
        const int step = std::max(0, m_arColumnWidths[c]) + 1;
        sum += step;
        if (sum > limit) {
            ++m_nPageCount;
            sum = step;
        }
    }
}

// Same example: 28 + 21 + 21 = 70 fits and 91 does not, so the page shows four columns and
// m_nLineWidth becomes 70.
void CICTextReport::FitFirstPage()
{
    const int n = int(m_arColumnWidths.size());
    int width = FixedWidth();
    int taken = 0;
    for (int c = std::max(0, m_nLeadingFixed); c < n - m_nTrailingFixed; ++c) {
        const int step = std::max(0, m_arColumnWidths[c]) + 1;
        if (width + step > m_nPageWidth)
            break;
        width += step;
        ++taken;
    }
    m_nColumnsOnPage = std::max(0, m_nLeadingFixed) + taken + std::max(0, m_nTrailingFixed);
    m_nLineWidth = width;
}

void CICTextReport::SetPage(int page)
{
    m_nCurrentPage = page;
    m_nPageColumnOffset = 0;
    if (page <= 0)
        return;
    // This walk must break pages by the same rule as CountPages, or page numbers and page starts
    // would disagree. In the example, page 1 starts at column 3, giving an offset of 2 past the
    // leading column.
    const int n = int(m_arColumnWidths.size());
    const int first = std::max(0, m_nLeadingFixed);
    const int limit = m_nPageWidth - FixedWidth();
    int sum = 0;
    int found = 0;
    for (int c = first; c < n - m_nTrailingFixed; ++c) {
        const int step = std::max(0, m_arColumnWidths[c]) + 1;
        sum += step;
        if (sum > limit) {
            sum = step;
            if (++found == page) {
                m_nPageColumnOffset = c - first;
                return;
            }
        }
    }
    // A page past the last holds the fixed columns only.
    m_nPageColumnOffset = std::max(0, n - m_nTrailingFixed - first);
}

void CICTextReport::WriteCells(const QStringList& cells, const QList<QChar>& separators, int start, int count)
{
    const int n = int(m_arColumnWidths.size());
    // A later page may have fewer columns left: with offset 2 of 5 columns, k is min(4, 3) = 3,
    // showing columns 0, 3 and 4.
    const int k = std::max(0, std::min(m_nColumnsOnPage, count - m_nPageColumnOffset));
    QString line(1, m_chLeftBorder);
    for (int i = 0; i < k; ++i) {
        int column = i < m_nLeadingFixed ? i : i + m_nPageColumnOffset;
        // The last places of the line belong to the trailing columns, counted back from the end of
        // the table whatever the page offset.
        if (m_nTrailingFixed > 0 && k - i <= m_nTrailingFixed)
            column = n - k + i;
        if (column < 0 || column >= n)
            continue;
        const int width = std::max(0, m_arColumnWidths[column]);
        // start selects a sub-row in the flat cell list. Text beyond the width is cut here, which
        // is why WriteRow can leave long cells uncut.
        const QString cell = cells.value(start + column).left(width);
        line += cell + Blanks(width - cell.size());
        if (i < k - 1)
            line += separators.value(column, m_chBodySeparator);
    }
    // Pads a page with fewer columns so its right border lines up with the rule.
    if (line.size() < m_nLineWidth - 1)
        line += Blanks(m_nLineWidth - 1 - line.size());
    line += m_chRightBorder;
    WriteLine(line);
}

void CICTextReport::WriteTitleRow()
{
    WriteCells(m_arColumnTitles, m_arTitleSeparators, 0, int(m_arColumnTitles.size()));
}

// Cells are stored row after row, n to a row, and the caller's list is extended in place. A long
// cell passes its remainder to the cell below, which is examined in turn: 25 characters at width
// 10 leave 15, then 5.
void CICTextReport::WriteRow(QStringList& cells, int rows)
{
    const int n = int(m_arColumnWidths.size());
    while (cells.size() < qsizetype(std::max(0, rows)) * n)
        cells.append(QString());
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < n; ++j) {
            const int width = m_arColumnWidths[j];
            // A column without width cannot pass anything on.
            if (width <= 0 || cells[qsizetype(r) * n + j].size() <= width)
                continue;
            // Only the last sub-row needs a new one below it; once added, further long cells in
            // the same row share it.
            if (r == rows - 1) {
                ++rows;
                for (int c = 0; c < n; ++c)
                    cells.append(QString());
                // Leaving before the text is passed on keeps the new sub-row empty, so the growth
                // ends and the remainder is dropped.
                if (rows > kMaxSubRows)
                    break;
            }
            // Taken after the appends, which may move the list's storage. A cell below that
            // already has text keeps it, and the remainder is lost.
            QString& next = cells[qsizetype(r + 1) * n + j];
            if (next.isEmpty())
                next = cells[qsizetype(r) * n + j].mid(width);
        }
    }
    for (int i = 0; i < rows; ++i)
        WriteCells(cells, m_arBodySeparators, i * n, n);
    WriteRule();
}

void CICTextReport::WriteRule()
{
    WriteLine(m_nLineWidth > 0 ? QString(m_nLineWidth, m_chRule) : QString());
}
