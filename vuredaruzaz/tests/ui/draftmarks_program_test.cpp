// What identification, the lists of the draft's objects and the masters
// put on the draft, in the running program on the sample: each mark ends
// at the next identification, a run, a step or a reset of the draft, or
// when its window closes.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QTest>

namespace {

using namespace kvtest;

class DraftMarksTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        ASSERT_NE(m_doc, nullptr);
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        m_list = frame->OperatorView();
        ASSERT_NE(m_list, nullptr);
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
        Activate();
    }
    void Activate()
    {
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    // A key of the main window's menus, the commands enabled as the idle
    // time leaves them.
    void Key(int key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        if (QApplication::activeWindow() == nullptr)
            Activate();
        m_app->MainFrame()->UpdateCommandStates();
        QTest::keyClick(m_app->MainFrame()->OutputBar()->Input(), Qt::Key(key), keys);
        ReleaseKeys();
    }
    // The modifier keys let go, as a hand does after a shortcut.
    void ReleaseKeys()
    {
        for (Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt})
            QTest::keyRelease(m_app->MainFrame()->OutputBar()->Input(), key);
    }
    // Shift and a click on a row of the operator list.
    void IdentifyRow(int record)
    {
        CICDbGrid* grid = m_list->GetGrid();
        // Scrolled to the row, as the scroll bar would.
        grid->EnsureVisible(record + grid->GetFixedRowCount(), 1);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(record + grid->GetFixedRowCount(), 1, &cell)) << record;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    }
    // A left click on a point of the draft.
    void ClickPoint(const QString& name)
    {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(name)->GetGeom());
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, m_view->WorldToClient(p->x, p->y).toPoint());
    }
    // A list of the draft's objects opened by its command in "Вид".
    CDlgDraftShow* OpenList(int command)
    {
        m_app->MainFrame()->UpdateCommandStates();
        m_app->MainFrame()->Action(command)->trigger();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<CDlgDraftShow*>(window); shown != nullptr && shown->isVisible())
                return shown;
        return nullptr;
    }
    // The names of the draft's objects shown highlighted.
    QStringList Highlighted() const
    {
        QStringList names;
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (m_view->IsRowHighlighted(row))
                names << m_doc->m_draft.GetNameAt(row);
        return names;
    }
    // Everything the draft shows besides the objects themselves.
    QString Marks() const
    {
        return Highlighted().join(QLatin1Char(' ')) + QStringLiteral(" | ") + m_view->GetRowLabels().join(QLatin1Char(' '))
            + QStringLiteral(" | ") + m_view->GetIdentifiedName();
    }

    CVuredaruzazView* m_list = nullptr;
    CICDraftView* m_view = nullptr;
};

// Rows identified one after the other: only the last one's objects stay
// marked and named; a run, a return to the start and a step take the
// marks away.
TEST_F(DraftMarksTest, IdentifiedRowsLastUntilTheNextIdentificationARunOrAStep)
{
    Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(m_app->MainFrame()->IdentifyMode());
    // Row 1 builds "Тс", row 4 "Бсб".
    IdentifyRow(1);
    EXPECT_EQ(Marks(), QStringLiteral("Тс | Тс | "));
    IdentifyRow(4);
    EXPECT_EQ(Marks(), QStringLiteral("Бсб | Бсб | "));
    // The algorithm run again.
    Key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(Marks(), QStringLiteral(" |  | "));

    IdentifyRow(4);
    ASSERT_EQ(Marks(), QStringLiteral("Бсб | Бсб | "));
    // Back to the start: the sheet holds nothing of it.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(Marks(), QStringLiteral(" |  | "));
    for (int step = 0; step < 3; ++step)
        Key(Qt::Key_F10);
    IdentifyRow(1);
    ASSERT_EQ(Marks(), QStringLiteral("Тс | Тс | "));
    Key(Qt::Key_F10);
    EXPECT_EQ(Marks(), QStringLiteral(" |  | "));

    // Picks in the draft: the next one takes the last one's place.
    Key(Qt::Key_F5);
    ClickPoint(QStringLiteral("Тс"));
    EXPECT_EQ(Marks(), QStringLiteral("Тс |  | Тс"));
    ClickPoint(QStringLiteral("Бсб"));
    EXPECT_EQ(Marks(), QStringLiteral("Бсб |  | Бсб"));
    IdentifyRow(1);
    EXPECT_EQ(Marks(), QStringLiteral("Тс | Тс | "));
    Key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(Marks(), QStringLiteral(" |  | "));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// "Показать линии": the line focused in the list is marked until Esc
// closes the list; a run closes it and takes the mark too.
TEST_F(DraftMarksTest, AListsMarkEndsWithItsWindow)
{
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        CDlgDraftShow* list = OpenList(32825);
        ASSERT_NE(list, nullptr);
        CICDbGrid* grid = list->Grid();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 2, 1, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_EQ(Highlighted().size(), 1);
        if (use == 0) {
            QTest::keyClick(grid, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
        } else {
            Activate();
            Key(Qt::Key_F5, Qt::ControlModifier);
        }
        EXPECT_EQ(Highlighted(), QStringList());
        Key(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Highlighted(), QStringList());
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// A point picked for "Расстояние по прямой" stays marked while the focus
// of "Показать точки" passes over it and on, and after the list closes.
TEST_F(DraftMarksTest, APickStaysMarkedWhenAListsFocusLeavesIt)
{
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->MainFrame()->UpdateCommandStates();
        QWidget* button = ToolButtonOf(m_app->MainFrame(), 32821);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        ClickPoint(QStringLiteral("Тсш"));
        ASSERT_EQ(Highlighted(), QStringList {QStringLiteral("Тсш")});

        CDlgDraftShow* list = OpenList(32824);
        ASSERT_NE(list, nullptr);
        CICDraft& draft = m_doc->m_draft;
        ASSERT_NE(draft.FindObject(QStringLiteral("Тсш")), nullptr);
        const int shown = draft.GetRecordShowNumber(draft.GetCurRecord());
        ASSERT_GE(shown, 0);
        CICDbGrid* grid = list->Grid();
        grid->EnsureVisible(grid->GetFixedRowCount() + shown, 1);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + shown, 1, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(grid, shown + 1 < draft.GetNumShowRecords() ? Qt::Key_Down : Qt::Key_Up);
        const QString next = draft.GetNameAt(draft.GetCurRecord());
        ASSERT_NE(next, QStringLiteral("Тсш"));
        EXPECT_EQ(Highlighted().size(), 2);
        EXPECT_TRUE(Highlighted().contains(QStringLiteral("Тсш")));
        EXPECT_TRUE(Highlighted().contains(next));
        QTest::keyClick(grid, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
        EXPECT_EQ(Highlighted(), QStringList {QStringLiteral("Тсш")});
        Key(Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(Highlighted(), QStringList());
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// "Расстояние по прямой" from its tool button with Shift measures again
// and again: a pick taken back leaves no mark, a measurement leaves its
// segment only while the settings keep measuring lines.
TEST_F(DraftMarksTest, RepeatedDistanceLeavesOnlyWhatTheSettingsKeep)
{
    QWidget* button = ToolButtonOf(m_app->MainFrame(), 32821);
    ASSERT_NE(button, nullptr);
    const auto marks = [this] {
        const auto* master = dynamic_cast<const CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
        return master != nullptr ? int(master->GetTempObjects().size()) : -1;
    };
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::KEEP_MEASURE_LINES, keep ? 1 : 0);
        m_app->MainFrame()->UpdateCommandStates();
        QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
        ReleaseKeys();
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        ASSERT_TRUE(m_doc->m_interpreter.GetActiveMaster()->GetCyclic());
        const QString first = m_app->GetInputPrompt();
        ClickPoint(QStringLiteral("Тсш"));
        EXPECT_EQ(Highlighted(), QStringList {QStringLiteral("Тсш")});
        EXPECT_GT(marks(), 0);
        Key(Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        EXPECT_EQ(Highlighted(), QStringList());
        EXPECT_EQ(marks(), 0);
        for (int measurement = 0; measurement < 2; ++measurement) {
            ClickPoint(QStringLiteral("Тсш"));
            ClickPoint(QStringLiteral("Бсш"));
            ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
            EXPECT_EQ(m_app->GetInputPrompt(), first);
            // The segment measured, and nothing picked but what is kept.
            EXPECT_EQ(marks(), keep ? 1 : 0);
            EXPECT_EQ(Highlighted().isEmpty(), !keep);
        }
        Key(Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// Each measuring master from its tool button: with Shift it starts again
// after each measurement, without it once; the same twice in turn.
TEST_F(DraftMarksTest, MeasuringMastersRepeatOnlyWithShift)
{
    int tried = 0;
    for (const int id : {32792, 32821, 32822, 32840, 32898, 32878}) {
        QWidget* button = ToolButtonOf(m_app->MainFrame(), id);
        if (button == nullptr)
            continue;
        ++tried;
        for (const bool shift : {true, false, true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 shift %2").arg(id).arg(shift).toStdString());
            m_app->MainFrame()->UpdateCommandStates();
            QTest::mouseClick(button, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
            ReleaseKeys();
            CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
            ASSERT_NE(master, nullptr);
            EXPECT_EQ(master->GetCyclic() != 0, shift);
            Key(Qt::Key_Escape);
            EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        }
    }
    EXPECT_GE(tried, 5);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

} // namespace
