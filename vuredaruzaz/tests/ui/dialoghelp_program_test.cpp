// F1 in the program's small dialogs opens the topic each is given: the
// list dialogs, the grid dialogs, the macro chooser, the wizard's pages.

#include "shelltestkit.h"

#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/wizarddlgs.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace kvtest;

class DialogHelpTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        m_help = new kv::RecordingHelpService;
        m_previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(m_help));
        NewDocumentShellTest::SetUp();
        AppHelp::Install(*m_app);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        NewDocumentShellTest::TearDown();
        kv::InstallHelpService(std::move(m_previous));
    }

    kv::RecordingHelpService* m_help = nullptr;
    std::unique_ptr<kv::HelpService> m_previous;
    std::unique_ptr<ModalSteps> m_steps;
};

// The page of a topic is shipped with the program: F1 never says that it
// is missing.
bool HasPage(unsigned topic)
{
    return QFileInfo(kv::HelpPagePath(AppHelp::Folder(), topic)).isFile();
}

// Each dialog, opened from its command, F1 twice on the widget with the
// focus: its own page each time, also where its context is the number of a
// command ("Справочник стилей наметочных линий" for the line styles).
TEST_F(DialogHelpTest, F1InTheSmallDialogsOpensTheirOwnTopic)
{
    const struct
    {
        int command;
        const char* dialogClass;
        unsigned context;
    } cases[] = {
        {32939, "CICDlgStrListValueModules", 10023},
        {33012, "CICDlgLineStyles", 98548},
        {32945, "CICDlgMacros", 10024},
        {32851, "CDlgMeasureReports", 98385},
        {57600, "CICWizardAlgNew", 10031},
    };
    m_params->m_bNewAlgorithmWizard = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_help->topics.clear();
        QString opened;
        m_steps->Answer<QDialog>([&opened](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            for (int i = 0; i < 2; ++i) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_F1);
            }
            dialog->reject();
        });
        // The new document before the wizard is closed unsaved.
        kv::CurrentRecordingService()->answers = {kv::AnsNo};
        QAction* action = m_app->MainFrame()->MenuCommand(c.command);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(opened, QString::fromLatin1(c.dialogClass));
        EXPECT_EQ(m_help->topics, (QList<unsigned>{c.context, c.context}));
        EXPECT_TRUE(HasPage(c.context));
    }
}

// Dialogs opened from another window: the text to insert (C on the draft
// in insertion mode), the wizard's list of size-sign sets (its second
// page) and the export's password open their own topics, not those of the
// window below.
TEST_F(DialogHelpTest, F1InDialogsOverOtherWindowsOpensTheirOwnTopic)
{
    const auto pressF1 = [](QDialog* dialog) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_F1);
        dialog->reject();
    };
    m_steps->Answer<CDlgInsertString>(pressF1);
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    CICDraftView* draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    m_app->MainFrame()->SetInsertMode(true);
    QTest::keyClick(draft, Qt::Key_C);
    m_app->MainFrame()->SetInsertMode(false);
    EXPECT_EQ(m_help->topics, QList<unsigned>{10011u});
    EXPECT_TRUE(HasPage(10011));

    // The password of the export for older versions.
    m_help->topics.clear();
    m_steps->Answer<CICDlgExportAlgoritm212>([](CICDlgExportAlgoritm212* choice) {
        QTest::mouseClick(choice->ChoiceButton(1), Qt::LeftButton);
    });
    m_steps->Answer<CDlgAlgPassword>(pressF1);
    QAction* export212 = m_app->MainFrame()->Action(33060);
    ASSERT_NE(export212, nullptr);
    export212->trigger();
    EXPECT_EQ(m_help->topics, QList<unsigned>{98441u});
    EXPECT_TRUE(HasPage(98441));

    m_help->topics.clear();
    m_params->m_bNewAlgorithmWizard = 1;
    m_steps->Answer<CICWizardAlgNew>([](CICWizardAlgNew* wizard) {
        wizard->FilePage()->NameEdit()->selectAll();
        Type(wizard->FilePage()->NameEdit(), QStringLiteral("Жакет"));
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        wizard->reject();
    });
    m_steps->Answer<CDlgChoiseStandart>(pressF1);
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    m_app->MainFrame()->MenuCommand(57600)->trigger();
    EXPECT_EQ(m_help->topics, QList<unsigned>{10036u});
    EXPECT_TRUE(HasPage(10036));
}

} // namespace
