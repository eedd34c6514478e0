/*
 * Drives CICTextReport through whole reports and compares the text that lands on disk. A temporary
 * folder receives the template parts, SetFiles names the folder, type and report, OpenFile starts
 * the output, the Write calls fill it, and CloseFile or Show finishes it before it is read back.
 * Later tests check the command or desktop call that shows the result, the messages for failures,
 * and tables split into pages and sub-rows. The recording message service and the document opener
 * are shared by the whole process, so tests clear the first before counting messages and put the
 * second back when done.
 */
#include "output/textreport.h"

#include "geometry/exception.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/tests/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A template folder in a temporary place, filled with the fixture parts,
// with one output subfolder per type given.
class ReportFolder
{
public:
    // The parts are copied rather than used in place, so reports are written beside a private copy
    // and the test data stays untouched. A type left out of the list has its parts but no output
    // subfolder, a state the OpenFile failure test needs.
    explicit ReportFolder(const QStringList& types)
    {
        // KV_TEST_DATA_DIR is a macro joined to the literal at compile time, so it must expand to
        // a string literal.
        const QDir source(QStringLiteral(KV_TEST_DATA_DIR "/reports"));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), m_dir.filePath(name));
        for (const QString& type : types)
            QDir(m_dir.path()).mkdir(type);
    }
    // The stored form the callers pass: ends with a backslash.
    QString Folder() const { return m_dir.path() + u'\\'; }
    // Takes a path relative to the folder, with forward slashes, and gives the form that QFile
    // opens here; Folder() with its backslash is for the report's own calls.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    // The directory is deleted with this object, so output has to be read while the ReportFolder
    // is still in scope.
    QTemporaryDir m_dir;
};

// The defaults leave both the viewer and the script host empty. A host without a viewer is asked
// for as Settings(75, QString(), host).
CICTextReportSettings Settings(int width = 75, const QString& viewer = QString(),
                               const QString& host = QString())
{
    CICTextReportSettings settings;
    settings.documentWidth = width;
    settings.textEditor = viewer;
    settings.scriptHost = host;
    return settings;
}

// The output after its byte-order mark, which must be FF FE.
QString ReadOutput(const QString& path)
{
    QFile file(path);
    // Failures come back as marker texts instead of assertions, so the caller's comparison fails
    // and prints what went wrong. An empty result therefore means a file that holds its byte-order
    // mark and nothing else.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
        return QStringLiteral("<no BOM>");
    QString text;
    // Starts after the two mark bytes and joins pairs low byte first: 1C 04 becomes 0x041C, the
    // letter М. The bound i + 1 keeps an odd last byte from being read as half of a pair.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return text;
}

// Runs one part of type `type` with the given placeholders and returns
// what was written.
QString RunPart(const QString& type, void (CICTextReport::*part)(bool), bool fit,
                const QList<QPair<QString, QString>>& values, int width = 75,
                bool trailingEmptyLine = false)
{
    // A new folder and report for every call, so neither placeholders nor output carry over from
    // one case to the next.
    ReportFolder folder({type});
    CICTextReport report(Settings(width));
    for (const auto& [name, value] : values)
        report.AddPlaceholder(name, value);
    report.SetFiles(folder.Folder(), type, QStringLiteral("out"));
    report.OpenFile();
    (report.*part)(fit);
    // An empty line adds just a line end, which finishes a last line that the part itself left
    // open.
    if (trailingEmptyLine)
        report.WriteLine(QString());
    // The file must be closed before it is read; the folder is deleted on return, after the text
    // has been copied out.
    report.CloseFile();
    return ReadOutput(folder.Path(type + QStringLiteral("/out.txt")));
}

} // namespace

// The field is eight characters wide. "abcd" gets four spaces, eight letters fill it exactly, and
// of the thirteen letters "abcdefghijklm" the last five move to the next line, indented by one
// space because the field starts after the bracket.
TEST(TextReportTest, WidthPlaceholderPadsOrContinuesValue)
{
    struct Case { const char* value; const char* expected; };
    const Case cases[] = {
        {"abcd", "[abcd    ]\n"},
        {"abcdefgh", "[abcdefgh]\n"},
        // the rest goes on a continuation line indented to the column,
        // after an empty line because the part line ends itself
        {"abcdefghijklm", "[abcdefgh]\n\n ijklm"},
        {"", "[        ]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunPart(QStringLiteral("width"), &CICTextReport::WriteBand, false,
                          {{QStringLiteral("$v$"), QString::fromUtf8(c.value)}}),
                  QString::fromUtf8(c.expected))
            << c.value;
    }
}

// The eight letters come out as five and three, so the field is five wide when the file ends
// early. It starts in column 0, which is why "fgh" has no indent.
TEST(TextReportTest, WidthReadsOnlyWhatIsLeftOfTheFile)
{
    EXPECT_EQ(RunPart(QStringLiteral("short"), &CICTextReport::WriteBand, false,
                      {{QStringLiteral("$v$"), QStringLiteral("abcdefgh")}}),
              QStringLiteral("abcde\nfgh"));
}

// The field here is ten wide and starts after "> ", so 25 letters give lines of 10, 10 and 5, the
// later ones indented by two spaces. The part has no final line end; the trailing empty line asked
// for by the last argument supplies it.
TEST(TextReportTest, LongValueInLastLineWithoutEndGivesThreeLines)
{
    const QString out = RunPart(QStringLiteral("wide"), &CICTextReport::WriteBand, false,
                                {{QStringLiteral("$val$"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")}},
                                75, true);
    EXPECT_EQ(out, QStringLiteral("> ABCDEFGHIJ<\n  KLMNOPQRST\n  UVWXY\n"));

    // more than eight widths of text: the rest is dropped
    const QString longer = RunPart(QStringLiteral("wide"), &CICTextReport::WriteBand, false,
                                   {{QStringLiteral("$val$"), QString(95, u'x')}}, 75, true);
    // Eight lines of ten hold 80 of the 95 characters, and 15 are dropped. The count of line feeds
    // includes the one from the trailing empty line.
    EXPECT_EQ(longer.count(u'x'), 80);
    EXPECT_EQ(longer.count(u'\n'), 8);
}

TEST(TextReportTest, PlaceholderNamesAndDollarSigns)
{
    // Each run starts with an empty placeholder list, so $b$ is unknown in the runs that do not
    // pass it and leaves nothing between the value and the bars.
    const auto run = [](const QList<QPair<QString, QString>>& values) {
        return RunPart(QStringLiteral("mixed"), &CICTextReport::WriteBand, false, values);
    };
    // back to back values, "$$" and an unknown name vanish, a lone "$" stays
    EXPECT_EQ(run({{"$a$", "A"}, {"$b$", "B"}}), QStringLiteral("AB|||one $ sign\n"));
    // the first of two equal names wins; names are case-sensitive
    EXPECT_EQ(run({{"$A$", "no"}, {"$a$", "first"}, {"$a$", "second"}}),
              QStringLiteral("first|||one $ sign\n"));
    // a value with a line feed is copied as it is
    EXPECT_EQ(run({{"$a$", "x\ny"}}), QStringLiteral("x\ny|||one $ sign\n"));
}

TEST(TextReportTest, SetPlaceholderChangesValueBetweenParts)
{
    ReportFolder folder({QStringLiteral("plain")});
    CICTextReport report(Settings());
    // Adding a name twice does not replace its value: the first head below still prints "Жакет".
    // Changing a value takes SetPlaceholder.
    report.AddPlaceholder(QStringLiteral("$model$"), QStringLiteral("Жакет"));
    report.AddPlaceholder(QStringLiteral("$model$"), QStringLiteral("второй"));
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("r"));
    report.OpenFile();
    report.WriteHead(false);
    // Text already written keeps the old value; the next WriteHead picks up the new one. Setting a
    // name that was never added must leave the output as it is.
    report.SetPlaceholder(QStringLiteral("$model$"), QStringLiteral("Брюки"));
    report.SetPlaceholder(QStringLiteral("$none$"), QStringLiteral("x"));
    report.WriteHead(false);
    report.WriteTail(false);   // no such part: skipped silently
    report.WriteLine(QStringLiteral("итог"));
    report.Show();             // no viewer set: only closes
    EXPECT_FALSE(report.IsFileOpen());
    // Each head gives two lines, the model and "конец", so the two calls differ in the model name
    // and the missing tail leaves no gap before the last line.
    EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("plain/r.txt"))),
              QStringLiteral("Модель: Жакет\nконец\nМодель: Брюки\nконец\nитог\n"));
    // Called directly with the path of a part that does not exist, the template reader returns 0,
    // which is what lets WriteTail pass over it.
    EXPECT_EQ(report.ProcessTemplate(folder.Path(QStringLiteral("plain.tail")), false), 0);
}

// A report cut short (a full disk) is not put in place of the old one and
// is not shown; the save error says so.
TEST(TextReportTest, ReportCutShortKeepsTheOldFile)
{
    ReportFolder folder({QStringLiteral("plain")});
    // Both reports use the same type and name, so the second would replace the first at this path
    // if it were finished.
    const QString path = folder.Path(QStringLiteral("plain/r.txt"));
    {
        CICTextReport report(Settings());
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("r"));
        report.OpenFile();
        report.WriteLine(QStringLiteral("прежний"));
        // The first report has to be on disk in full, otherwise the later check for the old text
        // would prove nothing.
        ASSERT_TRUE(report.CloseFile());
    }
    // Cleared after the first report, so that the one message counted below belongs to the report
    // that is cut short.
    kv::CurrentRecordingService()->Clear();
    CICTextReport report(Settings());
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("r"));
    bool shown = true;
    {
        // The lines below take 32 to 38 bytes each in UTF-16, so 2000 of them come to about 72 KB
        // and run well past the 8 KB limit.
        kv::test::FileSizeLimit limit(8 * 1024);
        report.OpenFile();
        for (int i = 0; i < 2000; ++i)
            report.WriteLine(QStringLiteral("строка отчёта %1").arg(i));
        // Show is called while the limit still holds, because buffered text may reach the disk as
        // late as the close, and the failure has to be noticed there too.
        shown = report.Show();
    }
    EXPECT_FALSE(shown);
    EXPECT_FALSE(report.IsFileOpen());
    EXPECT_EQ(ReadOutput(path), QStringLiteral("прежний\n"));
    // Exactly one message: the failed save is reported, and no second message about showing the
    // file follows it.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown[0].text.startsWith(QStringLiteral("Не удалось записать файл")));
}

// With width 10 the six-character line "|----|" keeps its bar and gains three dashes and a closing
// bar, while the longer line is cut to ten characters and still ends in a bar.
TEST(TextReportTest, FitModeStretchesAndCutsLines)
{
    EXPECT_EQ(RunPart(QStringLiteral("frame"), &CICTextReport::WriteHead, true, {}, 10),
              QStringLiteral("|----|---|\n|--------|\n"));
    // without fit the lines are copied as they stand
    EXPECT_EQ(RunPart(QStringLiteral("frame"), &CICTextReport::WriteHead, false, {}, 10),
              QStringLiteral("|----|\n|-----------|\n"));
    // a CR LF template is stretched on its frame and keeps its line end
    EXPECT_EQ(RunPart(QStringLiteral("framecrlf"), &CICTextReport::WriteHead, true, {}, 10),
              QStringLiteral("|----|---|\r\n"));
    // too short to stretch: kept as it is
    EXPECT_EQ(RunPart(QStringLiteral("bar"), &CICTextReport::WriteHead, true, {}, 10),
              QStringLiteral("|\n"));
}

TEST(TextReportTest, OutputNameAndFollowUpCommand)
{
    // Both kinds of follow-up are needed: "scripted" has a script among its parts and "plain" has
    // none.
    ReportFolder folder({QStringLiteral("scripted"), QStringLiteral("plain")});
    {
        // The host setting is a command line: its first word becomes the program and the rest go
        // in front of the report's own arguments.
        CICTextReport report(Settings(75, QStringLiteral("viewer"), QStringLiteral("/usr/bin/host //nologo")));
        report.SetFiles(folder.Folder(), QStringLiteral("scripted"), QStringLiteral("spec"));
        // With a script and a host the report is an intermediate file, so its name ends in .~tmp
        // instead of .txt.
        EXPECT_EQ(report.GetOutputName(), QStringLiteral("spec.~tmp"));
        EXPECT_EQ(report.GetScriptPath(), folder.Folder() + QStringLiteral("scripted.vbs"));
        report.OpenFile();
        report.WriteHead(false);
        report.CloseFile();
        // The path getters keep the backslash of the stored folder form, while the command's
        // arguments below have the forward slashes the system opens.
        EXPECT_EQ(report.GetOutputPath(), folder.Folder() + QStringLiteral("scripted\\spec.~tmp"));
        QString program;
        QStringList args;
        ASSERT_TRUE(report.GetFollowUpCommand(program, args));
        EXPECT_EQ(program, QStringLiteral("/usr/bin/host"));
        // The script receives the intermediate file and then the same path without .~tmp, the name
        // for its own result.
        EXPECT_EQ(args, QStringList({QStringLiteral("//nologo"), folder.Path(QStringLiteral("scripted.vbs")),
                                     folder.Path(QStringLiteral("scripted/spec.~tmp")),
                                     folder.Path(QStringLiteral("scripted/spec"))}));
        EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("scripted/spec.~tmp"))), QStringLiteral("head\n"));
        // no given name: the name is the extension alone
        report.SetFiles(folder.Folder(), QStringLiteral("scripted"), QString());
        EXPECT_EQ(report.GetOutputName(), QStringLiteral(".~tmp"));
    }
    {
        // without a script host the script is not used: the report is text
        CICTextReport report(Settings(75, QStringLiteral("viewer -x")));
        report.SetFiles(folder.Folder(), QStringLiteral("scripted"), QStringLiteral("spec"));
        // The script file is still in the folder; it is the empty host setting that turns the name
        // back to .txt and leaves the script path empty.
        EXPECT_EQ(report.GetOutputName(), QStringLiteral("spec.txt"));
        EXPECT_TRUE(report.GetScriptPath().isEmpty());
        // A space and a quote in the name would break a command line that is split again, so this
        // checks that the path stays a single list entry.
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("a b\"c"));
        report.OpenFile();
        report.CloseFile();
        QString program;
        QStringList args;
        ASSERT_TRUE(report.GetFollowUpCommand(program, args));
        EXPECT_EQ(program, QStringLiteral("viewer"));
        // the viewer's own option, then the report as one argument,
        // whatever the name holds
        EXPECT_EQ(args, QStringList({QStringLiteral("-x"), folder.Path(QStringLiteral("plain/a b\"c.txt"))}));
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QString());
        // A text report without a name has no output name at all, unlike the scripted one above,
        // which still gets its extension.
        EXPECT_TRUE(report.GetOutputName().isEmpty());
    }
    {
        CICTextReport report(Settings());
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("x"));
        QString program;
        QStringList args;
        // With neither a viewer nor a host there is no command to build, and Show returns false
        // because no report was opened or written.
        EXPECT_FALSE(report.GetFollowUpCommand(program, args));
        EXPECT_FALSE(report.Show());
    }
    {
        // the viewer is started without waiting
        CICTextReport report(Settings(75, QStringLiteral("true")));
        // "true" is the Unix command that ignores its arguments and exits at once, so Show
        // succeeds as soon as the program starts.
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("shown"));
        report.OpenFile();
        report.WriteLine(QStringLiteral("x"));
        EXPECT_TRUE(report.Show());
        EXPECT_FALSE(report.IsFileOpen());
        EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("plain/shown.txt"))), QStringLiteral("x\n"));
    }
}

// With no viewer set, its default, the finished report opens with the
// desktop's program for it; a viewer or a script host that is set is used
// instead.
TEST(TextReportTest, WithoutAViewerTheDesktopOpensTheReport)
{
    ReportFolder folder({QStringLiteral("plain"), QStringLiteral("scripted")});
    QStringList opened;
    bool accept = true;
    // The opener captures the two locals by reference: setting accept later changes its answer,
    // and the previous opener must be back in place before these locals go away.
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString& path) {
        opened << path;
        return accept;
    });
    {
        CICTextReport report(Settings());
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("shown"));
        report.OpenFile();
        report.WriteLine(QStringLiteral("x"));
        EXPECT_TRUE(report.Show());
        EXPECT_FALSE(report.IsFileOpen());
        // The desktop gets the path with forward slashes, exactly once, and the file behind it is
        // already complete when read on the next line.
        EXPECT_EQ(opened, QStringList({folder.Path(QStringLiteral("plain/shown.txt"))}));
        EXPECT_EQ(ReadOutput(opened.value(0)), QStringLiteral("x\n"));
        accept = false;   // the desktop could not open it
        // A second Show without reopening works on the file already written and passes on the
        // opener's refusal as false.
        EXPECT_FALSE(report.Show());
    }
    // Emptied so that the final check covers the three reports below: one with a viewer, one with
    // a script host, and one without a name.
    opened.clear();
    {
        CICTextReport report(Settings(75, QStringLiteral("true")));
        report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("viewer"));
        report.OpenFile();
        EXPECT_TRUE(report.Show());
        CICTextReport scripted(Settings(75, QString(), QStringLiteral("true")));
        scripted.SetFiles(folder.Folder(), QStringLiteral("scripted"), QStringLiteral("spec"));
        scripted.OpenFile();
        EXPECT_TRUE(scripted.Show());
        CICTextReport unnamed(Settings());
        unnamed.SetFiles(folder.Folder(), QStringLiteral("plain"), QString());
        // An unnamed text report has no file, so Show returns false without asking the desktop.
        EXPECT_FALSE(unnamed.Show());
    }
    EXPECT_TRUE(opened.isEmpty());
    kv::InstallDocumentOpener(before);
}

// A viewer command that, with the report's path, is too long to start is
// refused with its message; the report is written whole all the same.
TEST(TextReportTest, TooLongAViewerCommandIsRefusedWithTheReportWritten)
{
    ReportFolder folder({QStringLiteral("plain")});
    // "true " and 4080 letters make 4085 characters even before the report's path is added.
    CICTextReport report(Settings(75, QStringLiteral("true ") + QString(4080, u'x')));
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("r"));
    report.OpenFile();
    report.WriteLine(QStringLiteral("x"));
    try {
        report.Show();
        // Reached when Show returns normally; without it a missing exception would let the test
        // pass.
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2238u);
        // The message quotes the whole command, and the command quotes the path at its end, hence
        // the two quotes in a row.
        EXPECT_TRUE(e.GetErrorMessage().endsWith(QStringLiteral("r.txt\"\" слишком длинна.")));
    }
    // The file is closed and complete although Show threw, so writing the report is finished
    // before the viewer command can fail.
    EXPECT_FALSE(report.IsFileOpen());
    EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("plain/r.txt"))), QStringLiteral("x\n"));
}

// A written report that nothing could show is named to the user with its
// path: a desktop with no program for it, a viewer or a script host that
// does not start. One that shows says nothing.
TEST(TextReportTest, AReportThatCannotBeShownIsToldWithItsPath)
{
    ReportFolder folder({QStringLiteral("plain"), QStringLiteral("scripted")});
    bool accept = false;
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString&) { return accept; });
    // A path inside the new temporary folder, where no such file is made, so starting it fails on
    // every machine.
    const QString missing = folder.Path(QStringLiteral("no-such-program"));
    // desktop is the answer the opener gives, and written is the report path expected in the
    // message; an empty one marks the case where showing succeeds and no message may appear.
    struct Case { CICTextReportSettings settings; QString type; bool desktop; QString written; };
    const Case cases[] = {
        {Settings(), QStringLiteral("plain"), false, QStringLiteral("plain/r.txt")},
        {Settings(75, missing), QStringLiteral("plain"), false, QStringLiteral("plain/r.txt")},
        {Settings(75, QString(), missing), QStringLiteral("scripted"), false, QStringLiteral("scripted/r.~tmp")},
        {Settings(), QStringLiteral("plain"), true, QString()},
    };
    for (const Case& c : cases) {
        accept = c.desktop;
        kv::CurrentRecordingService()->Clear();
        CICTextReport report(c.settings);
        report.SetFiles(folder.Folder(), c.type, QStringLiteral("r"));
        report.OpenFile();
        report.WriteLine(QStringLiteral("x"));
        EXPECT_EQ(report.Show(), c.written.isEmpty()) << c.written.toStdString();
        const auto& shown = kv::CurrentRecordingService()->shown;
        if (c.written.isEmpty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.written.toStdString();
        // Checked by its beginning, so any reason that follows the path may vary.
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Не удалось показать файл\n") + folder.Path(c.written)))
            << shown[0].text.toStdString();
    }
    kv::InstallDocumentOpener(before);
}

TEST(TextReportTest, OpenFileFailsOnMissingFolderOrOutsideNames)
{
    ReportFolder folder({QStringLiteral("plain")});
    struct Case { const char* type; const char* name; const char* message; };
    // A missing subfolder and names that lead out of the folder end in message 3, an empty report
    // name in message 5. The user sees the message and the caller also gets the exception.
    const Case cases[] = {
        {"frame", "out", "File could not be opened 3"},      // no subfolder
        {"plain", "../escape", "File could not be opened 3"},
        {"../plain", "out", "File could not be opened 3"},
        {"plain", "", "File could not be opened 5"},
    };
    for (const Case& c : cases) {
        kv::CurrentRecordingService()->Clear();
        CICTextReport report(Settings());
        report.SetFiles(folder.Folder(), QString::fromUtf8(c.type), QString::fromUtf8(c.name));
        EXPECT_THROW(report.OpenFile(), CUserException) << c.type << " " << c.name;
        EXPECT_FALSE(report.IsFileOpen());
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
        EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QString::fromUtf8(c.message));
    }
    // From the subfolder "plain", "../escape" would land in the template folder itself, so this is
    // where a stray file would show up.
    EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("escape.txt"))));
    kv::CurrentRecordingService()->Clear();
}

TEST(TextReportTest, PartsOfTypeOutsideFolderAreNotRead)
{
    ReportFolder folder({QStringLiteral("plain")});
    CICTextReport report(Settings());
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("o"));
    report.OpenFile();
    // The type is changed while the output stays open, so the head is looked up under a path that
    // leaves the folder and must add nothing to the report.
    report.SetFiles(folder.Folder(), QStringLiteral("../x/plain"), QStringLiteral("o"));
    report.WriteHead(false);
    report.CloseFile();
    // An empty string, not one of the marker texts: the report exists with its byte-order mark and
    // has no content.
    EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("plain/o.txt"))), QString());
}

namespace {

// Numbers the cells from 0, so a cell's text tells its column: Cells(3, "c") gives c0, c1, c2.
QStringList Cells(int count, const char* prefix)
{
    QStringList cells;
    for (int c = 0; c < count; ++c)
        cells << QString::fromLatin1(prefix) + QString::number(c);
    return cells;
}

// Writes a title row and a row on every page; returns the lines.
QStringList WritePages(CICTextReport& report, ReportFolder& folder, const QStringList& row)
{
    // Each page comes out as three lines here: titles, the row and a line of dashes. A page's row
    // is therefore at page * 3 + 1. The report is left on its last page, and callers may ask for
    // that page's offset.
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("t"));
    report.OpenFile();
    for (int page = 0; page < report.GetPageCount(); ++page) {
        report.SetPage(page);
        report.WriteTitleRow();
        // Each page starts from its own copy, because WriteRow takes a list it may change and a
        // shifted cell must not reach the next page.
        QStringList cells = row;
        report.WriteRow(cells);
    }
    report.CloseFile();
    QString text = ReadOutput(folder.Path(QStringLiteral("plain/t.txt")));
    EXPECT_TRUE(text.endsWith(u'\n'));
    // The last line end is removed so that the split does not add an empty line at the end.
    text.chop(1);
    return text.split(u'\n');
}

} // namespace

// A column takes its 8 characters and a separator, so eight columns need 8 * 9 + 1 = 73 of the 75
// and a ninth would need 82. Two fixed columns leave six others per page, and the ten remaining
// columns take two pages.
TEST(TextReportTest, TableSplitsIntoPagesAcrossWidth)
{
    ReportFolder folder({QStringLiteral("plain")});
    CICTextReport report(Settings(75));
    report.SetColumnWidths(QList<int>(12, 8));
    report.SetColumnTitles(Cells(12, "T"));
    report.SetFixedColumns(2, 0);
    EXPECT_EQ(report.GetPageCount(), 2);
    EXPECT_EQ(report.GetColumnsOnPage(), 8);
    EXPECT_EQ(report.GetLineWidth(), 73);
    const QStringList lines = WritePages(report, folder, Cells(12, "c"));
    ASSERT_EQ(lines.size(), 6);
    for (const QString& line : lines)
        EXPECT_EQ(line.size(), 73) << line.toStdString();
    EXPECT_EQ(lines[0].left(28), QStringLiteral("|T0      |T1      |T2      |"));
    EXPECT_EQ(lines[1].left(28), QStringLiteral("|c0       c1       c2       "));
    EXPECT_EQ(lines[2], QString(73, u'-'));
    // The second page skips the six columns of the first, so its first moving column is 2 + 6 = 8,
    // after the repeated c0 and c1.
    EXPECT_EQ(report.GetPageColumnOffset(), 6);
    // Four columns are left for the second page; the two missing ones are filled with 2 * 9 = 18
    // spaces to keep the line at 73.
    EXPECT_EQ(lines[4], QStringLiteral("|c0       c1       c8       c9       c10      c11     ")
                            + QString(18, u' ') + u'|');
}

TEST(TextReportTest, TrailingFixedColumnsAndWideMiddleColumn)
{
    {
        ReportFolder folder({QStringLiteral("plain")});
        // Two columns of 3 need 2 * 4 + 1 = 9 characters and three need 13, so a width of 10 holds
        // the fixed last column and one other, and three pages are needed.
        CICTextReport report(Settings(10));
        report.SetColumnWidths({3, 3, 3, 3});
        report.SetFixedColumns(0, 1);
        EXPECT_EQ(report.GetPageCount(), 3);
        const QStringList lines = WritePages(report, folder, Cells(4, "a"));
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[1], QStringLiteral("|a0  a3 |"));
        EXPECT_EQ(lines[4], QStringLiteral("|a1  a3 |"));
        EXPECT_EQ(lines[7], QStringLiteral("|a2  a3 |"));
    }
    {
        // the first middle column does not fit: every page has only the fixed one
        ReportFolder folder({QStringLiteral("plain")});
        CICTextReport report(Settings(75));
        report.SetColumnWidths({5, 80, 5});
        report.SetFixedColumns(1, 0);
        EXPECT_EQ(report.GetColumnsOnPage(), 1);
        const QStringList lines = WritePages(report, folder, Cells(3, "c"));
        ASSERT_EQ(lines.size(), 3 * report.GetPageCount());
        for (int page = 0; page < report.GetPageCount(); ++page)
            EXPECT_EQ(lines[page * 3 + 1], QStringLiteral("|c0   |"));
    }
}

TEST(TextReportTest, LongCellsContinueInSubRows)
{
    ReportFolder folder({QStringLiteral("plain")});
    CICTextReport report(Settings(75));
    report.SetColumnWidths({10, 4});
    report.SetFixedColumns(0, 0);
    // Puts a bar between the first two columns in body rows, where the earlier tables show a
    // space.
    report.m_arBodySeparators[0] = u'|';
    report.SetFiles(folder.Folder(), QStringLiteral("plain"), QStringLiteral("t"));
    report.OpenFile();
    // The 25 letters fill the ten-wide column as 10, 10 and 5, so one row becomes three lines
    // while the short second cell stays on the first.
    QStringList cells = {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("ab")};
    report.WriteRow(cells);
    // an occupied cell below keeps its text; the overflow is lost
    QStringList two = {QStringLiteral("0123456789xyz"), QString(), QStringLiteral("kept"), QString()};
    // The cells run row by row, two per row, so "kept" lies right below the long first cell. It
    // blocks the three characters that do not fit, and "xyz" is dropped.
    report.WriteRow(two, 2);
    // a column without width passes nothing on
    report.SetColumnWidths({0, 4});
    report.SetFixedColumns(0, 0);
    QStringList zero = {QStringLiteral("lost"), QStringLiteral("w")};
    // New widths bring the space separator back: the line is a bar, nothing for the first column,
    // a space, four characters and a bar, seven in all.
    report.WriteRow(zero);
    report.CloseFile();
    EXPECT_EQ(ReadOutput(folder.Path(QStringLiteral("plain/t.txt"))),
              QStringLiteral("|ABCDEFGHIJ|ab  |\n"
                             "|KLMNOPQRST|    |\n"
                             "|UVWXY     |    |\n"
                             "-----------------\n"
                             "|0123456789|    |\n"
                             "|kept      |    |\n"
                             "-----------------\n"
                             "| w   |\n"
                             "-------\n"));
}
