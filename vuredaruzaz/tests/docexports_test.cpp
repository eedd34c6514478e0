// The document's exports: the algorithm for the older versions in layout 22
// (read back, the document's own password kept), a called module written
// below a folder, the standard size-sign set as a new ".grd" file the set
// reader opens, the marker notes and the technical task.

#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/tests/quietoutputhost.h"

#include "vuredaruzaz/tests/docfixture.h"

#include "model/tests/samplesetfolder.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/tests/waituntil.h"
#include "platform/regstore.h"
#include "settings/operatorcatalogue.h"
#include "settings/passwordhash.h"
#include "vuredaruzaz/vuredaruzazdoc.h"
#include "interpreter/tests/quietalgorithmui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file dialog that answers with the next path of its list (empty:
// cancelled) and remembers what it was given.
class ExportsFileDialog : public CICFileDialog
{
public:
    ExportsFileDialog(QString extension, QString answer) : m_extension(std::move(extension)), m_answer(std::move(answer)) {}
    QString GetDefaultExtension() const override { return m_extension; }
    void SetTitle(const QString&) override {}
    void SetFilter(const QString&) override {}
    void SetInitialFolder(const QString&) override {}
    int DoModal() override { return m_answer.isEmpty() ? kv::AnsCancel : kv::AnsOk; }
    QString GetPathName() const override { return m_answer; }

private:
    QString m_extension;
    QString m_answer;
};

class ExportsHost : public QuietOutputHost
{
public:
    int ChooseExportKind() override { return kind; }
    bool AskPassword(QString* text) override
    {
        ++passwordAsked;
        if (password.isNull())
            return false;
        *text = password;
        return true;
    }
    bool ChooseSizeSigns(CVuredaruzazDoc&) override { return sizeSignsOk; }
    std::unique_ptr<CICFileDialog> MakeFileDialog(bool, const QString& extension, const QString& fileName) override
    {
        offeredNames << fileName;
        const QString answer = paths.isEmpty() ? QString() : paths.takeFirst();
        return std::make_unique<ExportsFileDialog>(extension, answer);
    }
    bool EditText(const QString& caption, QString* text) override
    {
        captions << caption;
        shownText = *text;
        if (editedText.isNull())
            return false;
        *text = editedText;
        return true;
    }
    void ShowFolder(const QString& path) override { shownFolders << path; }

    int kind = 0;
    QString password;
    int passwordAsked = 0;
    bool sizeSignsOk = true;
    QStringList paths;
    QStringList offeredNames;
    QStringList captions;
    QString shownText;
    QString editedText;
    QStringList shownFolders;
};

// Answers the algorithm password dialog with its text.
class ExportsPasswordUi : public kv::test::QuietAlgorithmUi
{
public:
    bool AskAlgorithmPassword(QString* typed) override
    {
        *typed = answer;
        return true;
    }
    QString answer;
};

class DocExportsTest : public DocSettingsTest
{
protected:
    void SetUp() override
    {
        DocSettingsTest::SetUp();
        kv::ResetModulePasswordSession();
    }
    static void AddRow(CICAlgorithm& alg, int op, const QString& operand)
    {
        alg.Append();
        alg.Post();
        alg.GotoRecord(alg.GetNumRecords() - 1);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(op);
        alg.SetOperand(operand);
        alg.Post();
    }
    // The operands of the rows that hold one (reading adds empty rows).
    static QStringList Operands(const CICAlgorithm& alg)
    {
        QStringList operands;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            if (!alg.GetOperandAt(row).isEmpty())
                operands << alg.GetOperandAt(row);
        return operands;
    }
};

TEST_F(DocExportsTest, OldVersionExportWritesLayout22AndKeepsTheOwnPassword)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    AddRow(doc.m_algorithm, 1000, QStringLiteral("А1"));
    doc.m_strPassword = QStringLiteral("своё");
    doc.SetModifiedFlag(0);

    // Cancelled at each step: the document keeps its password and, before
    // the password dialog's OK, its modified flag.
    ExportsHost cancelled;
    EXPECT_FALSE(DocExports::ExportForOldVersions(doc, cancelled));   // kind 0
    cancelled.kind = 1;
    EXPECT_FALSE(DocExports::ExportForOldVersions(doc, cancelled));   // password cancelled
    EXPECT_EQ(cancelled.passwordAsked, 1);
    EXPECT_FALSE(doc.IsModified());
    cancelled.kind = 2;
    cancelled.sizeSignsOk = false;
    EXPECT_FALSE(DocExports::ExportForOldVersions(doc, cancelled));
    cancelled.sizeSignsOk = true;
    EXPECT_FALSE(DocExports::ExportForOldVersions(doc, cancelled));   // file dialog cancelled
    EXPECT_EQ(doc.m_strPassword, QStringLiteral("своё"));
    EXPECT_EQ(doc.m_nCurrentVersion, CVuredaruzazDoc::CURRENT_VERSION);

    // Without a password.
    ExportsHost host;
    host.kind = 2;
    const QString plain = Path("out/a_212.cnstr");
    QDir().mkpath(Path("out"));
    host.paths = {plain};
    ASSERT_TRUE(DocExports::ExportForOldVersions(doc, host));
    EXPECT_EQ(host.offeredNames, QStringList{QStringLiteral("_212.cnstr")});   // a new document has no file name
    EXPECT_EQ(host.shownFolders.size(), 1);
    EXPECT_EQ(doc.m_strPassword, QStringLiteral("своё"));
    EXPECT_EQ(doc.m_nCurrentVersion, CVuredaruzazDoc::CURRENT_VERSION);
    EXPECT_EQ(doc.m_bExportMode, 0);
    {
        CVuredaruzazDoc read;
        ASSERT_TRUE(read.OnOpenDocument(plain)) << Shown().join(u'/').toStdString();
        EXPECT_EQ(read.m_nVersionRead, DocExports::OLD_VERSION_LAYOUT);
        EXPECT_EQ(Operands(read.m_algorithm), QStringList{QStringLiteral("А1")});
        EXPECT_TRUE(read.m_strPassword.isEmpty());
    }

    // With a password: the file asks for it, the registry keeps only its
    // stored form, and the document still has its own.
    ExportsHost secret;
    secret.kind = 1;
    secret.password = QStringLiteral("экспорт");
    const QString locked = Path("out/b_212.cnstr");
    secret.paths = {locked};
    ASSERT_TRUE(DocExports::ExportForOldVersions(doc, secret));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_strPassword, QStringLiteral("своё"));
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(secret.password.utf16()),
                                           secret.password.size() * 2)));
    ExportsPasswordUi ui;
    ui.answer = secret.password;
    kv::SetAlgorithmUi(&ui);
    CVuredaruzazDoc read;
    const bool opened = read.ReadStream(bytes);
    kv::SetAlgorithmUi(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(read.m_nVersionRead, 22);
    EXPECT_TRUE(kv::VerifyPassword(read.m_strPassword, secret.password));
}

TEST_F(DocExportsTest, CalledModulesAreWrittenBelowTheFolder)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    AddRow(doc.m_algorithm, 1000, QStringLiteral("своё"));
    for (const char* name : {"C:\\Models\\a.cnstr", "..\\..\\escape.cnstr"}) {
        auto called = std::make_unique<CICAlgorithm>();
        called->CreateFields(&m_catalogue);
        called->m_strName = QString::fromUtf8(name);
        AddRow(*called, 1000, QStringLiteral("модуль"));
        doc.m_arCalled.push_back(std::move(called));
    }
    doc.SetModifiedFlag(0);

    EXPECT_FALSE(doc.ExportCalledAlgorithm(2, Path("out")));
    EXPECT_FALSE(doc.ExportCalledAlgorithm(-1, Path("out")));
    EXPECT_TRUE(doc.ExportCalledAlgorithm(0, QString()));
    EXPECT_FALSE(QFileInfo::exists(Path("out")));

    // Written even from an unchanged document; the folder is made; the
    // document stays as it was.
    ASSERT_TRUE(doc.ExportCalledAlgorithm(0, Path("out")));
    const QString written = Path("out/Models/a.cnstr");
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_bCopyWriting, 0);
    EXPECT_EQ(doc.m_pCopiedAlgorithm, nullptr);
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    CVuredaruzazDoc read;
    ASSERT_TRUE(read.OnOpenDocument(written));
    EXPECT_EQ(Operands(read.m_algorithm), QStringList{QStringLiteral("модуль")});   // not the document's rows

    // A path that would climb out of the folder writes nothing.
    EXPECT_TRUE(doc.ExportCalledAlgorithm(1, Path("out/inner")));
    EXPECT_FALSE(QFileInfo::exists(Path("escape.cnstr")));
    EXPECT_FALSE(QFileInfo::exists(Path("out/escape.cnstr")));

}

TEST_F(DocExportsTest, SizeSignSetGoesToANewGrdFile)
{
    SampleSetFolder folder;
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CICModelLadderon& set = *doc.m_model.GetCurrentLadderon();
    EXPECT_FALSE(DocExports::CanExportSizeSigns(doc));
    set.m_strName = QStringLiteral("Женский");
    ASSERT_EQ(set.LoadFromFile(1), 1);
    EXPECT_TRUE(DocExports::CanExportSizeSigns(doc));

    // An existing file is never replaced: the dialog comes again.
    const QString existing = folder.FilePath(QStringLiteral("Женский.grd"));
    const QByteArray before = [&] {
        QFile f(existing);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ExportsHost host;
    const QString fresh = folder.FilePath(QStringLiteral("Экспорт.grd"));
    host.paths = {existing, fresh};
    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(DocExports::ExportSizeSigns(doc, host));
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(DocExports::IDS_SET_FILE_EXISTS, QStringLiteral("Женский"))});
    QFile again(existing);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);

    CICModelLadderon read;
    read.m_strName = QStringLiteral("Экспорт");
    ASSERT_EQ(read.LoadFromFile(1), 1);
    EXPECT_EQ(read.GetLadderon().GetParam1Value(1), QStringLiteral("92"));
    EXPECT_EQ(read.GetLadderon().GetDescription(), QStringLiteral("Описание"));
    EXPECT_EQ(read.GetLadderon().GetTableCount(), set.GetLadderon().GetTableCount());

    // A set from an AAMA rule table is refused with its message.
    set.m_strName = QStringLiteral("нормы.RUL");
    ExportsHost rules;
    rules.paths = {folder.FilePath(QStringLiteral("x.grd"))};
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(DocExports::ExportSizeSigns(doc, rules));
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(DocExports::IDS_SET_FROM_RULES, QStringLiteral("нормы.RUL"))});
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("x.grd"))));

    // An empty set is an error.
    CVuredaruzazDoc empty;
    ASSERT_TRUE(empty.OnNewDocument());
    empty.m_model.GetCurrentLadderon()->GetLadderon().Clear();
    EXPECT_THROW(DocExports::ExportSizeSigns(empty, host), CICException);
}

TEST_F(DocExportsTest, MarkerNotesAreTheModelRemark)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_model.m_strRemark = QStringLiteral("старое");
    doc.SetModifiedFlag(0);
    ExportsHost cancel;
    DocExports::MarkerRecommendations(doc, cancel);
    EXPECT_EQ(cancel.shownText, QStringLiteral("старое"));
    EXPECT_FALSE(doc.IsModified());

    ExportsHost host;
    host.editedText = QStringLiteral("Раскладывать по долевой\r\nбез поворота");
    DocExports::MarkerRecommendations(doc, host);
    EXPECT_EQ(host.captions, QStringList{kv::LoadStr(DocExports::IDS_MARKER_NOTES)});
    EXPECT_EQ(doc.m_model.m_strRemark, host.editedText);
    EXPECT_EQ(doc.m_model.m_bChanged, 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocExportsTest, EditorStartsWithAnArgumentList)
{
    // The file is one argument, whatever it holds; the setting's own
    // arguments come before it.
    const QString marker = Path("ran");
    const QString script = Path("editor.sh");
    QFile sh(script);
    ASSERT_TRUE(sh.open(QIODevice::WriteOnly));
    sh.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    sh.close();
    sh.setPermissions(sh.permissions() | QFileDevice::ExeOwner);
    const QString file = Path("a b; rm -rf x.rtf");
    ASSERT_TRUE(DocExports::StartEditor(QStringLiteral("\"") + script + QStringLiteral("\" --new"), file));
    QFile out(marker);
    ASSERT_TRUE(kv::test::WaitUntil([&out] { return out.size() > 0; }));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), QStringLiteral("--new|") + file + u'|');
}

// A file that nothing could show (no program set and the desktop has none
// for it, or a program that does not start) is named to the user; one that
// opens says nothing.
TEST_F(DocExportsTest, AFileThatCannotBeShownIsToldWithItsPath)
{
    const QString file = Path("task.rtf");
    QFile(file).open(QIODevice::WriteOnly);
    bool accept = false;
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString&) { return accept; });
    struct Case { QString editor; bool desktop; bool told; };
    const Case cases[] = {
        {QString(), false, true},
        {Path("no-such-editor") + QStringLiteral(" --new"), true, true},
        {QString(), true, false},
    };
    for (const Case& c : cases) {
        accept = c.desktop;
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(DocExports::StartEditor(c.editor, file), !c.told) << c.editor.toStdString();
        const auto& shown = kv::CurrentRecordingService()->shown;
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u) << c.editor.toStdString();
        if (c.told)
            EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Не удалось показать файл\n") + file));
    }
    kv::InstallDocumentOpener(before);
}

} // namespace
