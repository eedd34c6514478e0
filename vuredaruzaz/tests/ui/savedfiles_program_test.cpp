// Saving as a person does it in the construction program: what Файл's
// recent list holds afterwards, whichever way the algorithm was saved.

#include "shelltestkit.h"

#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/wizarddlgs.h"

#include <QFile>
#include <QTest>

namespace {

using namespace kvtest;

class SavedFilesTest : public SampleProgramTest
{
protected:
    // Enter on whatever has the keys in the window, as a person presses it.
    static void Enter(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && window->isAncestorOf(focus) ? focus : window, Qt::Key_Return);
    }
    // The algorithm's operator list changed by one row; the commands follow
    // as the program's idle time leaves them (not waited for: a loaded
    // machine may not reach idle time in a given wait).
    void Change(CVuredaruzazDoc* doc, const QString& operand)
    {
        CICAlgorithm& algorithm = doc->m_algorithm;
        algorithm.GotoRecord(0);
        algorithm.Edit();
        algorithm.SetOperand(operand);
        algorithm.Post();
        QApplication::processEvents();
        m_app->MainFrame()->UpdateCommandStates();
    }
};

// The new algorithm's wizard, Ctrl+S twice, Ctrl+Shift+S and Yes to the save
// question of "Открыть другой" each put the saved algorithm at the top of the list, as
// opening it does; the Файл menu shows it there.
TEST_F(SavedFilesTest, EveryWayOfSavingTopsTheRecentList)
{
    const QString sample = m_doc->GetPathName();
    const QString path = AlgPath(QStringLiteral("Жакет.cnstr"));
    QFile::remove(path);
    m_params->m_bNewAlgorithmWizard = 1;
    m_steps->Answer<CICWizardAlgNew>([](CICWizardAlgNew* wizard) {
        wizard->FilePage()->NameEdit()->selectAll();
        Type(wizard->FilePage()->NameEdit(), QStringLiteral("Жакет"));
        for (int page = 0; page < 10 && wizard->isVisible(); ++page)
            Enter(wizard);
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
    });
    // The first start's set, taken from its list.
    m_steps->Answer<CDlgChoiseStandart>([](CDlgChoiseStandart* sets) { Enter(sets); });
    PressInFront(m_app->MainFrame(), Qt::Key_N, Qt::ControlModifier);
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetPathName(), path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(m_app->RecentFiles().value(0), path);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_app->AddToRecentFileList(sample);
        Change(doc, QStringLiteral("Лист %1 1500 1000").arg(round));
        kv::CurrentRecordingService()->Clear();
        PressInFront(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(m_app->RecentFiles().value(0), path);
    }

    // Ctrl+Shift+S under another name: that name first.
    const QString other = AlgPath(QStringLiteral("Жакет 2.cnstr"));
    QFile::remove(other);
    m_app->SetFileAsk([other](bool, const QString&, const QString&, const QStringList&,
                              CVuredaruzazApp::FileChoice* choice) {
        choice->path = other;
        return true;
    });
    m_app->AddToRecentFileList(sample);
    PressInFront(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(doc->GetPathName(), other);
    EXPECT_EQ(m_app->RecentFiles().mid(0, 2), (QStringList{other, sample}));

    // Closed with Yes to the question: saved under its name, listed first.
    m_app->AddToRecentFileList(sample);
    Change(doc, QStringLiteral("Лист 2 1500 1000"));
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    m_app->SetFileAsk([](bool, const QString&, const QString&, const QStringList&, CVuredaruzazApp::FileChoice*) {
        return false;
    });
    ChooseInMenu(QStringLiteral("Файл"), QStringLiteral("Открыть другой..."));
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(61458, QStringLiteral("Жакет 2.cnstr"))});
    EXPECT_TRUE(m_app->Documents().isEmpty());
    EXPECT_EQ(m_app->RecentFiles().value(0), other);
    bool listed = false;
    m_steps->MenuState(QStringLiteral("1 ") + other, &listed);
    OpenMenu(QStringLiteral("Файл"));
    EXPECT_TRUE(listed);
    QFile::remove(path);
    QFile::remove(other);
}

} // namespace
