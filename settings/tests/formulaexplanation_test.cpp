// The "Пояснение" command of the formula view: opening a formula's
// explanation document, or picking one and writing its name in.

#include "settings/filedialog.h"
#include "settings/formulaexplanation.h"

#include "platform/messages.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldvarchar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FormulaExplanationTest, ReferenceIsBetweenTheFirstOpeningAndTheFirstClosingBracket)
{
    // The first "[" and the first "]" are searched for separately, not as a pair. In "a [b [c] d]"
    // they stand at positions 2 and 7, which gives "b [c"; in "x ] y [b.txt]" the "]" at 2 comes
    // before the "[" at 6, and the later "]" is not tried.
    const struct {
        const char* text;
        const char* reference;
    } cases[] = {
        {"Талия [талия.pdf]", "талия.pdf"},
        {"[a.doc] и [b.doc]", "a.doc"},
        {"x ] y [b.txt]", ""},      // "]" before "[": no reference
        {"без ссылки", ""},
        {"[незакрыто", ""},
        {"[]", ""},
        {"a [b [c] d]", "b [c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetExplanationReference(QString::fromUtf8(c.text)), QString::fromUtf8(c.reference)) << c.text;
    EXPECT_EQ(AppendExplanationReference(QStringLiteral("Т"), QStringLiteral("t.pdf")), QStringLiteral("Т [t.pdf]"));
}

// Column 0 a name, column 1 the formula text.
class CFormulaSet : public CICDataSet
{
public:
    CFormulaSet()
    {
        AddField(new CICFieldVarChar(this, QStringLiteral("Name")));
        // The cast keeps the field's concrete type, so Add and Text can use its string setter and
        // getter directly.
        m_pText = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Text"))));
    }
    // Leaves the new record current, so a following Run works on the text just added, whatever
    // records came before it.
    void Add(const QString& text)
    {
        Append();
        m_pText->SetAsString(text);
        Post();
    }
    QString Text() { return m_pText->GetAsString(GetCurRecordPtr()); }
    CICFieldVarChar* m_pText;
};

class ScriptedDialog : public CICFileDialog
{
public:
    QString GetDefaultExtension() const override { return QString(); }
    void SetTitle(const QString&) override {}
    void SetFilter(const QString& text) override { filter = text; }
    void SetInitialFolder(const QString& folder) override { initialFolder = folder; }
    // Counts the call before answering, so cancelled dialogs are counted as well.
    int DoModal() override
    {
        ++shown;
        return answer;
    }
    QString GetPathName() const override { return chosen; }

    // The filter starts as "unset" so that an empty filter after a run proves that SetFilter was
    // called with an empty text.
    QString filter = QStringLiteral("unset"), initialFolder, chosen;
    int answer = kv::AnsOk;
    int shown = 0;
};

class FormulaExplanationCommandTest : public ::testing::Test
{
protected:
    // The explanation folder is a subfolder of the temporary one, which leaves room beside it for
    // files that lie outside the folder but still vanish with the test.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("info"));
        m_folder = m_dir.filePath(QStringLiteral("info"));
        Touch(Info(QStringLiteral("талия.pdf")));
    }
    QString Info(const QString& name) const { return QDir(m_folder).filePath(name); }
    static void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The callback takes the place of the real opener: it only notes the path and reports
    // m_openWorks. It reads that member through this at call time, so a test can change the
    // outcome between two runs.
    eICExplanationResult Run()
    {
        return ShowFormulaExplanation(m_table, m_folder, m_dialog, [this](const QString& path) {
            m_opened << path;
            return m_openWorks;
        });
    }

    QTemporaryDir m_dir;
    QString m_folder;
    CFormulaSet m_table;
    ScriptedDialog m_dialog;
    QStringList m_opened;
    bool m_openWorks = true;
};

TEST_F(FormulaExplanationCommandTest, AnExistingReferencedFileIsOpenedAndTheFormulaStays)
{
    m_table.Add(QStringLiteral("Обхват талии [талия.pdf]"));
    EXPECT_EQ(Run(), eICExplanationResult::Opened);
    EXPECT_EQ(m_opened, QStringList {Info(QStringLiteral("талия.pdf"))});
    EXPECT_EQ(m_dialog.shown, 0);
    EXPECT_EQ(m_table.Text(), QStringLiteral("Обхват талии [талия.pdf]"));
    EXPECT_EQ(m_table.GetState(), dsBrowse);

    // The same record is run again with an opener that fails. The list of opened paths is checked
    // before this, because the opener appends to it on every call.
    m_openWorks = false;
    EXPECT_EQ(Run(), eICExplanationResult::OpenFailed);
}

TEST_F(FormulaExplanationCommandTest, WithoutReferenceTheChosenFileNameIsAppended)
{
    m_table.Add(QStringLiteral("x ] y [talia.pdf"));
    // The chosen file lies outside m_folder, yet only its name, without the path, goes into the
    // formula.
    m_dialog.chosen = QStringLiteral("/elsewhere/docs/новое.doc");
    EXPECT_EQ(Run(), eICExplanationResult::Referenced);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_dialog.shown, 1);
    EXPECT_EQ(m_dialog.initialFolder, m_folder);
    EXPECT_TRUE(m_dialog.filter.isEmpty());
    EXPECT_EQ(m_table.Text(), QStringLiteral("x ] y [talia.pdf [новое.doc]"));
    EXPECT_EQ(m_table.GetState(), dsBrowse);
}

TEST_F(FormulaExplanationCommandTest, AMissingReferenceGetsASecondOneWhichIsNeverTheOneOpened)
{
    m_table.Add(QStringLiteral("Рост [нет.pdf]"));
    // The second reference names a file that SetUp created, so if it were ever used for opening,
    // the path would show up in m_opened.
    m_dialog.chosen = Info(QStringLiteral("талия.pdf"));
    EXPECT_EQ(Run(), eICExplanationResult::Referenced);
    EXPECT_EQ(m_table.Text(), QStringLiteral("Рост [нет.pdf] [талия.pdf]"));
    // The first reference still counts: the dialog comes again.
    EXPECT_EQ(Run(), eICExplanationResult::Referenced);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_dialog.shown, 2);
}

TEST_F(FormulaExplanationCommandTest, CancelNoRecordAndEmptyChoiceChangeNothing)
{
    // This has to run before the first Add, while the table has no current record; the dialog must
    // not even be shown then.
    EXPECT_EQ(Run(), eICExplanationResult::NoRecord);
    EXPECT_EQ(m_dialog.shown, 0);

    m_table.Add(QStringLiteral("Рост"));
    // Taken after Add, which may leave rollback steps of its own. An equal count at the end shows
    // that neither cancelled run recorded a change to the table.
    const int steps = m_table.GetRollbackCount();
    m_dialog.answer = kv::AnsCancel;
    EXPECT_EQ(Run(), eICExplanationResult::Cancelled);
    m_dialog.answer = kv::AnsOk;
    // OK with an empty path is treated like Cancel, so no empty pair of brackets is appended.
    m_dialog.chosen.clear();
    EXPECT_EQ(Run(), eICExplanationResult::Cancelled);
    EXPECT_EQ(m_table.Text(), QStringLiteral("Рост"));
    EXPECT_EQ(m_table.GetRollbackCount(), steps);
}

TEST_F(FormulaExplanationCommandTest, AReferenceNeverOpensAFileOutsideTheFolder)
{
    Touch(m_dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")), Info(QStringLiteral("link.txt"))));
    // With this answer, Cancelled means that the reference was not accepted and the dialog came up
    // instead. The five forms are a relative path, an absolute path, a link inside the folder that
    // leads out of it, a backslash path and an empty name, hence five dialogs at the end.
    m_dialog.answer = kv::AnsCancel;
    for (const QString& reference : {QStringLiteral("../secret.txt"), m_dir.filePath(QStringLiteral("secret.txt")),
                                     QStringLiteral("link.txt"), QStringLiteral("..\\secret.txt"), QString()}) {
        m_table.Add(QStringLiteral("F [%1]").arg(reference));
        EXPECT_EQ(Run(), eICExplanationResult::Cancelled) << reference.toStdString();
    }
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_dialog.shown, 5);
}

TEST_F(FormulaExplanationCommandTest, StoredFolderFormsAndNameCaseAreMatched)
{
    m_table.Add(QStringLiteral("[ТАЛИЯ.PDF]"));
    // Run passes m_folder as it is, so the command is called directly here to give it the folder
    // with a trailing slash.
    EXPECT_EQ(ShowFormulaExplanation(m_table, m_folder + QStringLiteral("/"), m_dialog,
                                     [this](const QString& path) {
                                         m_opened << path;
                                         return true;
                                     }),
              eICExplanationResult::Opened);
    ASSERT_EQ(m_opened.size(), 1);
    // The opened path may be spelled differently from Info's, in letter case or separators, so
    // both are reduced to their canonical form before they are compared.
    EXPECT_EQ(QFileInfo(m_opened[0]).canonicalFilePath(), QFileInfo(Info(QStringLiteral("талия.pdf"))).canonicalFilePath());
}

} // namespace
