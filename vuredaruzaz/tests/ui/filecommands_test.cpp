// The file commands as a person uses them from the tool bar: open through
// the algorithm file dialog (its folder remembered), Save As with an older
// layout's filter, Save, "Открыть другой" closing the active algorithm and
// New closing the open ones in turn.

#include "shelltestkit.h"

#include "draft/draftobject.h"
#include "interpreter/algorithm.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "settings/registry.h"
#include "vuredaruzaz/ui/docpropdlgs.h"

#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using namespace kvtest;

class FileCommandsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        ASSERT_EQ(m_app->InitInstance({}), 0);
        m_app->SetFileAsk([this](bool open, const QString& title, const QString& folder, const QStringList& filters,
                                 CVuredaruzazApp::FileChoice* choice) {
            m_asks.append({open, title, folder, filters});
            if (m_answers.isEmpty())
                return false;
            *choice = m_answers.takeFirst();
            return true;
        });
        m_params->m_bNewAlgorithmWizard = 0;
        m_params->m_bRunAfterOpen = 0;
        // The open dialog starts where the last one ended: a folder an
        // earlier run of the tests remembered is forgotten first.
        CRegistry(kv::RegHive::CurrentUser).Delete(m_params->GetModuleKey(), QStringLiteral("LastAlgoritmFolder"));
    }
    CVuredaruzazDoc* Saved(const QString& name, const QString& operand)
    {
        CVuredaruzazDoc* doc = m_app->NewDocument();
        SetRows(doc->m_algorithm, {{1000, operand}});
        EXPECT_TRUE(doc->SaveAs(AlgPath(name)));
        return doc;
    }
    struct Ask
    {
        bool open;
        QString title;
        QString folder;
        QStringList filters;
    };
    QList<Ask> m_asks;
    QList<CVuredaruzazApp::FileChoice> m_answers;
};

TEST_F(FileCommandsTest, OpenSaveAsAndSave)
{
    Saved(QStringLiteral("a.cnstr"), QStringLiteral("Л 100 100"));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());

    // Open: the dialog starts in the algorithm folder and offers no versions.
    m_answers = {{AlgPath(QStringLiteral("a.cnstr")), 1}};
    EXPECT_TRUE(m_app->OnCommand(57601));
    ASSERT_EQ(m_app->Documents().size(), 1);
    ASSERT_EQ(m_asks.size(), 1);
    EXPECT_TRUE(m_asks[0].open);
    EXPECT_EQ(m_asks[0].folder, QDir::fromNativeSeparators(m_params->m_strAlgorithmPath));
    EXPECT_EQ(m_asks[0].filters.size(), 2);
    QString remembered;
    CRegistry(kv::RegHive::CurrentUser)
        .ReadString(m_params->GetModuleKey(), QStringLiteral("LastAlgoritmFolder"), remembered);
    EXPECT_EQ(remembered, QDir::fromNativeSeparators(m_params->m_strAlgorithmPath));

    // Save As with the third filter writes layout 20; a name without its
    // extension takes ".cnstr".
    m_answers = {{AlgPath(QStringLiteral("old")), 3}};
    EXPECT_TRUE(m_app->OnCommand(57604));
    ASSERT_EQ(m_asks.size(), 2);
    EXPECT_FALSE(m_asks[1].open);
    EXPECT_EQ(m_asks[1].title, kv::LoadStr(61441));
    // It offers the algorithm's own name.
    EXPECT_EQ(m_asks[1].folder, AlgPath(QStringLiteral("a.cnstr")));
    EXPECT_EQ(m_asks[1].filters.size(), 13);
    QFile file(AlgPath(QStringLiteral("old.cnstr")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(7), QByteArray("kvdem\x14\x00", 7));
    file.close();
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    EXPECT_EQ(doc->GetPathName(), AlgPath(QStringLiteral("old.cnstr")));

    // Save writes under the document's name without a dialog.
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 500 500")}});
    EXPECT_TRUE(m_app->OnCommand(57603));
    EXPECT_EQ(m_asks.size(), 2);
    CVuredaruzazDoc check;
    ASSERT_TRUE(check.OnOpenDocument(AlgPath(QStringLiteral("old.cnstr"))));
    EXPECT_EQ(check.m_algorithm.GetOperandAt(0), QStringLiteral("Л 500 500"));

    // A cancelled dialog opens nothing; a refused file shows its message.
    EXPECT_TRUE(m_app->OnCommand(57601));
    EXPECT_EQ(m_app->Documents().size(), 1);
    QFile bad(AlgPath(QStringLiteral("bad.cnstr")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(100, '\x55'));
    bad.close();
    kv::CurrentRecordingService()->Clear();
    m_answers = {{bad.fileName(), 1}};
    EXPECT_TRUE(m_app->OnCommand(57601));
    EXPECT_EQ(m_app->Documents().size(), 1);
    EXPECT_EQ(Shown().size(), 1);
}

TEST_F(FileCommandsTest, OpenAnotherAndNewCloseTheOpenAlgorithms)
{
    Saved(QStringLiteral("a.cnstr"), QStringLiteral("Л 100 100"));
    Saved(QStringLiteral("b.cnstr"), QStringLiteral("Л 200 200"));
    ASSERT_EQ(m_app->Documents().size(), 2);
    CVuredaruzazDoc* active = m_app->GetActiveDoc();
    QFile::remove(AlgPath(QStringLiteral("c.cnstr")));
    ASSERT_TRUE(QFile::copy(AlgPath(QStringLiteral("a.cnstr")), AlgPath(QStringLiteral("c.cnstr"))));
    m_answers = {{AlgPath(QStringLiteral("c.cnstr")), 1}};
    EXPECT_TRUE(m_app->OnCommand(32843));
    ASSERT_EQ(m_app->Documents().size(), 2);
    EXPECT_FALSE(m_app->Documents().contains(active));

    // An algorithm that is open already comes to the front, no second copy.
    CVuredaruzazDoc* first = m_app->FindOpenDocument(AlgPath(QStringLiteral("a.cnstr")));
    ASSERT_NE(first, nullptr);
    m_answers = {{AlgPath(QStringLiteral("a.cnstr")), 1}};
    EXPECT_TRUE(m_app->OnCommand(57601));
    EXPECT_EQ(m_app->Documents().size(), 2);
    EXPECT_EQ(m_app->GetActiveDoc(), first);

    // New: each open algorithm is closed in turn; a changed one that the
    // user keeps stops it all.
    m_app->GetActiveDoc()->SetModifiedFlag();
    SetRows(m_app->GetActiveDoc()->m_algorithm, {{1000, QStringLiteral("Л 1 1")}});
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_TRUE(m_app->OnFileCommand(57600));
    EXPECT_EQ(m_app->Documents().size(), 2);
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    EXPECT_TRUE(m_app->OnFileCommand(57600));
    ASSERT_EQ(m_app->Documents().size(), 1);
    EXPECT_TRUE(m_app->GetActiveDoc()->GetPathName().isEmpty());
    // Shift keeps them and adds one.
    EXPECT_TRUE(m_app->OnFileCommand(57600, true));
    EXPECT_EQ(m_app->Documents().size(), 2);
}

// The New button clicked with Shift held keeps the three open algorithms
// and adds one, twice; Ctrl+N then closes all of them and leaves one new.
TEST_F(FileCommandsTest, ShiftClickOnNewKeepsTheOpenAlgorithms)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m_app->NewDocument(), nullptr);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    QWidget* button = ToolButtonOf(m_app->MainFrame(), 57600);
    ASSERT_NE(button, nullptr);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(m_app->Documents().size(), size_t(3 + click));
    }
    kv::CurrentRecordingService()->Clear();
    PressInFront(m_app->MainFrame(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_app->Documents().size(), size_t(1));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// Opened and saved files join the recent list, newest first; its command
// closes the open algorithms first unless Shift is held.
TEST_F(FileCommandsTest, RecentFiles)
{
    kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, kv::ProfileKeyPath() + QStringLiteral("\\Recent File List"));
    Saved(QStringLiteral("a.cnstr"), QStringLiteral("Л 100 100"));
    m_answers = {{AlgPath(QStringLiteral("b.cnstr")), 1}};
    EXPECT_TRUE(m_app->OnCommand(57604));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    m_answers = {{AlgPath(QStringLiteral("a.cnstr")), 1}};
    EXPECT_TRUE(m_app->OnCommand(57601));
    EXPECT_EQ(m_app->RecentFiles(), QStringList({AlgPath(QStringLiteral("a.cnstr")), AlgPath(QStringLiteral("b.cnstr"))}));

    // The File menu lists them before "Выход".
    QMenu* file = m_app->MainFrame()->Menu(QStringLiteral("&Файл"));
    m_app->MainFrame()->FillRecentFiles(file);
    ASSERT_NE(m_app->MainFrame()->MenuCommand(57617), nullptr);
    EXPECT_TRUE(m_app->MainFrame()->MenuCommand(57617)->text().endsWith(QStringLiteral("b.cnstr")));

    // b replaces a and comes first; with Shift a joins it.
    EXPECT_TRUE(m_app->OnCommand(57617));
    ASSERT_EQ(m_app->Documents().size(), 1);
    EXPECT_EQ(m_app->GetActiveDoc()->GetPathName(), AlgPath(QStringLiteral("b.cnstr")));
    EXPECT_EQ(m_app->RecentFiles().front(), AlgPath(QStringLiteral("b.cnstr")));
    EXPECT_TRUE(m_app->OnFileCommand(57617, true));
    ASSERT_EQ(m_app->Documents().size(), 2);
    EXPECT_EQ(m_app->Documents().back()->GetPathName(), AlgPath(QStringLiteral("a.cnstr")));
}

// The start dialog opens an algorithm with or without running it, as its
// choice says, whatever the option of the open command; the open command
// runs the active algorithm by that option, also after Cancel.
TEST_F(FileCommandsTest, StartChoicesRunAsTheyNameAndOpenRunsByTheOption)
{
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm,
            {{1000, QStringLiteral("Л 100 100")}, {1111, QStringLiteral("A - 10 10")}, {0, QString()}});
    ASSERT_TRUE(doc->SaveAs(AlgPath(QStringLiteral("r.cnstr"))));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    const auto built = [this] {
        CVuredaruzazDoc* active = m_app->GetActiveDoc();
        return active != nullptr && active->m_draft.FindObject(QStringLiteral("A")) != nullptr;
    };
    InstalledDialogs dialogs(*m_app);
    ModalSteps steps;
    const auto start = [&](int action) {
        steps.Answer<CICDlgCreatorLaunch>([action](CICDlgCreatorLaunch* d) { d->ActionButton(action)->click(); });
        m_answers = {{AlgPath(QStringLiteral("r.cnstr")), 1}};
        m_app->MainFrame()->MenuCommand(32948)->trigger();
    };
    for (int option : {1, 0}) {
        m_params->m_bRunAfterOpen = option;
        start(3);   // "Внести изменения в готовый алгоритм"
        ASSERT_EQ(m_app->Documents().size(), 1);
        EXPECT_FALSE(built()) << option;
        start(2);   // "Продолжить работу с алгоритмом": closed, opened again, run
        ASSERT_EQ(m_app->Documents().size(), 1);
        EXPECT_TRUE(built()) << option;
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    }
    m_params->m_bRunAfterOpen = 1;
    ASSERT_NE(m_app->OpenDocument(AlgPath(QStringLiteral("r.cnstr"))), nullptr);
    ASSERT_FALSE(built());
    m_answers.clear();
    m_app->MainFrame()->MenuCommand(57601)->trigger();
    EXPECT_TRUE(built());
}

// Cancel in the file dialog of "Продолжить работу с алгоритмом" or of Open
// runs the rest of the active algorithm from where it stands: a row already
// stepped over and edited since is not run again.
TEST_F(FileCommandsTest, CancelledOpenRunsTheRestOfTheActiveAlgorithm)
{
    m_params->m_bRunAfterOpen = 1;
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    InstalledDialogs dialogs(*m_app);
    ModalSteps steps;
    const auto value = [](CVuredaruzazDoc* doc, const QString& name) {
        const auto* variable = dynamic_cast<const CICDraftVariable*>(doc->m_draft.FindObject(name));
        return variable != nullptr ? variable->GetValue() : -1.0;
    };
    const std::function<void()> commands[] = {
        [&] { m_app->MainFrame()->MenuCommand(57601)->trigger(); },
        [&] {
            // closed by the choice, leaving the stepped one active
            m_app->ShowFrame(m_app->NewDocument(), CChildFrame::OperatorList);
            ASSERT_EQ(m_app->Documents().size(), 2);
            steps.Answer<CICDlgCreatorLaunch>([](CICDlgCreatorLaunch* d) { d->ActionButton(2)->click(); });
            m_app->MainFrame()->MenuCommand(32948)->trigger();
        },
    };
    for (const auto& command : commands) {
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().empty());
        CVuredaruzazDoc* doc = m_app->NewDocument();
        SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}, {1167, QStringLiteral("X 1")},
                                   {1167, QStringLiteral("Y X+1")}, {0, QString()}});
        doc->m_algorithm.SetCurrentLine(0);
        m_app->ShowFrame(doc, CChildFrame::OperatorList);
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(m_app->MainFrame(), Qt::Key_F10);
        QTest::keyClick(m_app->MainFrame(), Qt::Key_F10);
        ASSERT_EQ(doc->m_algorithm.GetCurrentLine(), 2);
        doc->m_algorithm.GotoRecord(1);
        doc->m_algorithm.Edit();
        doc->m_algorithm.SetOperand(QStringLiteral("X 5"));
        doc->m_algorithm.Post();
        doc->m_algorithm.SetCurrentLine(2);
        m_answers.clear();
        command();
        ASSERT_EQ(m_app->Documents().size(), 1);
        ASSERT_EQ(m_app->GetActiveDoc(), doc);
        EXPECT_EQ(value(doc, QStringLiteral("X")), 1.0);
        EXPECT_EQ(value(doc, QStringLiteral("Y")), 2.0);
        kv::CurrentRecordingService()->answers = {kv::AnsNo};   // the save question
    }
}

// A row that fails while "Продолжить работу с алгоритмом" runs the opened
// algorithm is reported with the run's failure text; the document stays open
// and the second time says the same.
TEST_F(FileCommandsTest, FailingRunAfterOpeningIsReportedAndKeepsTheDocument)
{
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm,
            {{1000, QStringLiteral("Л 100 100")}, {1111, QStringLiteral("A - Нет 10")}, {0, QString()}});
    ASSERT_TRUE(doc->SaveAs(AlgPath(QStringLiteral("f.cnstr"))));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    InstalledDialogs dialogs(*m_app);
    ModalSteps steps;
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        steps.Answer<CICDlgCreatorLaunch>([](CICDlgCreatorLaunch* d) { d->ActionButton(2)->click(); });
        m_answers = {{AlgPath(QStringLiteral("f.cnstr")), 1}};
        m_app->MainFrame()->MenuCommand(32948)->trigger();
        ASSERT_EQ(m_app->Documents().size(), 1) << pass;
        EXPECT_EQ(m_app->GetActiveDoc()->GetPathName(), AlgPath(QStringLiteral("f.cnstr")));
        const QStringList shown = Shown();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown[0].startsWith(kv::LoadStr(3124))) << shown[0].toStdString();
        EXPECT_GT(shown[0].size(), kv::LoadStr(3124).size()) << "the failure's own text follows";
    }
}

} // namespace
