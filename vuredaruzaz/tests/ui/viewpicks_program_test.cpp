// Mouse input on the shown draft view of the construction program: the
// zoom drag with Alt and the right button, the middle button and the
// right button on a line, clicks that wait on the input line for Enter.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "views/ui/viewsettings.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QListWidget>
#include <QTest>

namespace {

using namespace kvtest;

class ViewPicksProgramTest : public NewDocumentWindowTest
{
protected:
    // The rows run, the draft fitted into its view in the active window.
    void Draw(std::vector<std::pair<int, QString>> rows)
    {
        SetRows(m_doc->m_algorithm, rows);
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent event(type, at, m_view->mapToGlobal(at), button, held, keys);
        QApplication::sendEvent(m_view, &event);
    }
    void Click(double x, double y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        ClickInView(m_view, x, y, button, keys);
    }
    // A click on the point of that name.
    void ClickOn(const QString& name, Qt::MouseButton button)
    {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(name)->GetGeom());
        ASSERT_NE(p, nullptr);
        Click(p->x, p->y, button);
    }
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    CICMasterBase* Master() const
    {
        return dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    }
    QString Messages() const { return Shown().join(QLatin1Char('\n')); }

    CICDraftView* m_view = nullptr;
};

// Alt with the right button held: a move of 100 pixels up zooms in by
// 1.4, 100 down zooms out to 0.6; 250 down or more in one move gives a
// factor of nothing, taken as one zoom step in. The release picks nothing.
// Twice.
TEST_F(ViewPicksProgramTest, AltRightDragZoomsByTheMovesHeightAndAFarMoveByTheStep)
{
    Draw(SmoothLineRows());
    const double step = CICViewSettings::Current().zoomStep;
    ASSERT_GT(step, 1.0);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const QPointF from(400, 300);
        double scale = m_view->GetScale();
        Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton, Qt::AltModifier);
        Mouse(QEvent::MouseMove, from - QPointF(0, 100), Qt::NoButton, Qt::RightButton, Qt::AltModifier);
        EXPECT_NEAR(m_view->GetScale(), scale * 1.4, scale * 1e-9);
        scale = m_view->GetScale();
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::RightButton, Qt::AltModifier);
        EXPECT_NEAR(m_view->GetScale(), scale * 0.6, scale * 1e-9);
        for (const int down : {250, 300}) {
            Mouse(QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton, Qt::AltModifier);
            Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton, Qt::AltModifier);
            scale = m_view->GetScale();
            Mouse(QEvent::MouseMove, from + QPointF(0, down), Qt::NoButton, Qt::RightButton, Qt::AltModifier);
            EXPECT_NEAR(m_view->GetScale(), scale * step, scale * 1e-9) << down;
        }
        // Without Alt the held button does not zoom.
        scale = m_view->GetScale();
        Mouse(QEvent::MouseMove, from + QPointF(0, 100), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        EXPECT_DOUBLE_EQ(m_view->GetScale(), scale);
        Mouse(QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton, Qt::AltModifier);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        m_view->Fit();
    }
}

// Two points at one place: the middle button with no master offers both
// in "Совпадающие объекты" and, chosen or cancelled, does nothing; with a
// master waiting for a point, Cancel picks nothing and a choice is taken.
TEST_F(ViewPicksProgramTest, CoincidentPointsAreOfferedAndCancelPicksNothing)
{
    auto rows = SmoothLineRows();
    rows.insert(rows.end() - 1, {1111, QStringLiteral("A2 - 100 100")});
    Draw(rows);
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        ModalSteps steps;
        QStringList offered;
        QString caption;
        const auto choose = [&](int row) {
            return [&, row](CICDlgStrListValue* dialog) {
                caption = dialog->windowTitle();
                offered.clear();
                for (int i = 0; i < dialog->List()->count(); ++i)
                    offered << dialog->List()->item(i)->text();
                if (row < 0)
                    return;   // closed with Cancel
                dialog->List()->setCurrentRow(row);
                QTest::keyClick(dialog->List(), Qt::Key_Return);
            };
        };
        steps.Answer<CICDlgStrListValue>(choose(0));
        ClickOn(QStringLiteral("A"), Qt::MiddleButton);
        EXPECT_EQ(caption, kv::LoadStr(3092));
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("A"), QStringLiteral("A2")}));
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_TRUE(m_app->GetInputText().isEmpty());
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);

        // "Линия" waits for its first point.
        m_app->StartOperatorMaster(1002);
        CICMasterBase* master = Master();
        ASSERT_NE(master, nullptr);
        const int before = master->GetInputCount();
        steps.Answer<CICDlgStrListValue>(choose(-1));
        ClickOn(QStringLiteral("A"), Qt::LeftButton);
        EXPECT_EQ(offered.size(), 2);
        EXPECT_EQ(master->GetInputCount(), before);
        steps.Answer<CICDlgStrListValue>(choose(offered.indexOf(QStringLiteral("A2"))));
        ClickOn(QStringLiteral("A"), Qt::LeftButton);
        ASSERT_EQ(master->GetInputCount(), before + 1);
        EXPECT_EQ(master->GetInputs().at(before), QStringLiteral("A2"));
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    }
}

// A distance asked (pick modes 3 to 5): a click on a point puts its name on the
// input line after a blank, and only Enter hands the line to the master. The
// point stays marked as picked only when the text the master took names it.
TEST_F(ViewPicksProgramTest, PickForANumberWaitsOnTheInputLineForEnter)
{
    const auto marked = [this](const QString& name) {
        const CICDraft& draft = m_doc->m_draft;
        for (int row = 0; row < draft.GetNumRecords(); ++row)
            if (draft.GetNameAt(row) == name)
                return m_view->IsRowHighlighted(row);
        return false;
    };
    Draw(SmoothLineRows());
    // Without the measuring masters started by a pick.
    CICViewSettings::Current().autoStartMeasure = 0;
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1111);
        ASSERT_NE(Master(), nullptr);
        // The base point: none; then the distance along x is asked.
        AnswerOnInputLine(*m_app, QStringLiteral("-"));
        CICMasterBase* master = Master();
        ASSERT_NE(master, nullptr);
        ASSERT_GE(master->GetPickMode(), 3);
        ASSERT_LE(master->GetPickMode(), 5);
        const int before = master->GetInputCount();
        Type(Input(), QStringLiteral("|A"));
        ClickOn(QStringLiteral("B"), Qt::LeftButton);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("|A B"));
        EXPECT_EQ(master->GetInputCount(), before);
        EXPECT_TRUE(marked(QStringLiteral("B")));
        // Enter hands over what the line holds then: the pick typed over
        // is no longer marked.
        AnswerOnInputLine(*m_app, QStringLiteral("5"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(master->GetInputCount(), before + 1);
        EXPECT_FALSE(marked(QStringLiteral("B")));
        // Again, the pick taken with the line: it stays marked.
        StepBackOnInputLine(*m_app);
        ASSERT_EQ(master->GetInputCount(), before);
        for (int guard = 0; guard < 100 && !m_app->GetInputText().isEmpty(); ++guard)
            QTest::keyClick(Input(), Qt::Key_Backspace);
        Type(Input(), QStringLiteral("|A;"));
        ClickOn(QStringLiteral("B"), Qt::LeftButton);
        Type(Input(), QStringLiteral("|"));
        QTest::keyClick(Input(), Qt::Key_Return);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(master->GetInputCount(), before + 1);
        EXPECT_TRUE(marked(QStringLiteral("B")));
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
}

// A right click on a line while the point of a correction is asked (pick
// mode 19): "По точкам" takes "P(line;t)" as a point on the line; the
// Bezier correction refuses it as no point and stays at its step; an end
// with its guide points closer than the near distance is refused with
// 5211. Twice.
TEST_F(ViewPicksProgramTest, RightClickOnALineGivesAPositionOnItToTheCorrections)
{
    Draw(SmoothLineRows());
    const int rows = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->OnCommand(32978);
        CICMasterBase* master = Master();
        ASSERT_NE(master, nullptr);
        AnswerOnInputLine(*m_app, QStringLiteral("sm"));
        ASSERT_EQ(master->GetPickMode(), 19);
        PickInView(m_view, m_doc->m_draft, QStringLiteral("sm"));
        ASSERT_EQ(master->GetInputCount(), 2);
        EXPECT_TRUE(master->GetInputs().at(1).startsWith(QStringLiteral("P(sm;"))) << master->GetInputs().at(1).toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);

        m_app->OnCommand(32979);
        master = Master();
        ASSERT_NE(master, nullptr);
        AnswerOnInputLine(*m_app, QStringLiteral("sm"));
        ASSERT_EQ(master->GetPickMode(), 19);
        const int given = master->GetInputCount();
        PickInView(m_view, m_doc->m_draft, QStringLiteral("sm"));
        EXPECT_EQ(master->GetInputCount(), given);
        EXPECT_EQ(Shown().size(), 1) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("A(sm;M1;M1)"));
        EXPECT_EQ(master->GetInputCount(), given);
        EXPECT_TRUE(Messages().contains(kv::FormatStr(5211, QStringLiteral("M1"), QStringLiteral("M1"))))
            << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(Master(), master);
        AnswerOnInputLine(*m_app, QStringLiteral("A"));
        EXPECT_EQ(master->GetInputCount(), given + 1);
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    }
}

}   // namespace
