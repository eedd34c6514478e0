// Another algorithm opened while a master of the sample runs: each
// document keeps its own master, which goes on when its window is in
// front again.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using namespace kvtest;

class OpenWhileMasterTest : public SampleProgramTest
{
protected:
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    CICMaster* MasterOf(CVuredaruzazDoc* doc) const { return doc->m_interpreter.GetActiveMaster(); }
    void InFront()
    {
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    // Мастера → Все операторы, the operator's name typed into the
    // palette's search box, Enter.
    void StartFromMenu(const QString& name)
    {
        m_params->m_bAutoStartMaster = 1;
        ChooseInPalette(*m_steps, name);
        ChooseInMenu(QStringLiteral("Мастера"), QStringLiteral("Все операторы"));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        InFront();
    }
    // The file named in the program's file dialog: Файл → Открыть, or
    // Ctrl+O ("Открыть другой"), which closes the algorithm in front first.
    void Open(const QString& path, bool closingFirst)
    {
        m_steps->Answer<QFileDialog>([path](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        if (closingFirst)
            PressInFront(m_app->MainFrame(), Qt::Key_O, Qt::ControlModifier);
        else
            ChooseInMenu(QStringLiteral("Файл"), QStringLiteral("Открыть..."));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The document's window chosen from the window list of Окно.
    void BringToFront(CVuredaruzazDoc* doc)
    {
        CICDocViews* views = m_app->ViewsOf(doc);
        ASSERT_NE(views, nullptr);
        const QList<CChildFrame*> frames = views->Frames();
        const QList<QMdiSubWindow*> windows = m_app->MainFrame()->MdiArea()->subWindowList();
        QString entry;
        for (int i = 0; i < windows.size() && entry.isEmpty(); ++i)
            if (frames.contains(qobject_cast<CChildFrame*>(windows[i])))
                entry = QStringLiteral("%1 %2").arg(i + 1).arg(windows[i]->windowTitle());
        ASSERT_FALSE(entry.isEmpty());
        ChooseInMenu(QStringLiteral("Окно"), entry);
        InFront();
        // The menus and the tool bar follow the window in front.
        m_app->MainFrame()->UpdateCommandStates();
    }
};

// The sample's "Отрезок" master, started from the menu, keeps asking for
// its first operand after another algorithm was opened beside it and the
// sample's window brought back: once through Файл → Открыть, once through
// Ctrl+O over the other one, which it replaces. Its answer then takes it
// on to the next operand, and Escape ends it.
TEST_F(OpenWhileMasterTest, MasterOfTheSampleGoesOnAfterAnotherAlgorithmOpened)
{
    const QString sample = m_doc->GetPathName();
    StartFromMenu(QStringLiteral("Отрезок"));
    ASSERT_NE(MasterOf(m_doc), nullptr);
    ASSERT_TRUE(MasterOf(m_doc)->IsOperatorMaster());
    const QString prompt = m_app->GetInputPrompt();
    ASSERT_FALSE(prompt.isEmpty());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString other = AlgPath(QStringLiteral("Другой%1.cnstr").arg(round));
        QFile::remove(other);
        ASSERT_TRUE(QFile::copy(sample, other));
        if (round == 1)
            BringToFront(m_app->FindOpenDocument(AlgPath(QStringLiteral("Другой0.cnstr"))));
        Open(other, round == 1);
        CVuredaruzazDoc* opened = m_app->FindOpenDocument(other);
        ASSERT_NE(opened, nullptr) << Shown().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(m_app->GetActiveDoc(), opened);
        EXPECT_EQ(MasterOf(opened), nullptr);
        EXPECT_EQ(m_app->Documents().size(), 2);

        BringToFront(m_doc);
        ASSERT_EQ(m_app->GetActiveDoc(), m_doc);
        ASSERT_NE(MasterOf(m_doc), nullptr);
        EXPECT_EQ(m_app->GetInputPrompt(), prompt);
        EXPECT_TRUE(m_app->MainFrame()->Action(32882)->isEnabled());
        EXPECT_FALSE(m_app->MainFrame()->Action(32881)->isEnabled());
    }

    // A point of the sample for the segment's start.
    QString point;
    for (int row = 0; row < m_doc->m_draft.GetNumRecords() && point.isEmpty(); ++row) {
        const CICDraftObject* object = m_doc->m_draft.FindObject(m_doc->m_draft.GetNameAt(row));
        if (object != nullptr && dynamic_cast<const CICGeomPoint*>(object->GetGeom()) != nullptr)
            point = m_doc->m_draft.GetNameAt(row);
    }
    ASSERT_FALSE(point.isEmpty());
    Type(Input(), point);
    QTest::keyClick(Input(), Qt::Key_Return);
    ASSERT_NE(MasterOf(m_doc), nullptr);
    EXPECT_NE(m_app->GetInputPrompt(), prompt);
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(MasterOf(m_doc), nullptr);
}

} // namespace
