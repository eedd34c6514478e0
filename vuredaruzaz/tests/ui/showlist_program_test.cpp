// The list "Показ" of the draft's objects beside a running master: it frames
// the object the draft holds current, and frames nothing while that object
// is one it does not list.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"

#include <QTest>

namespace {

using namespace kvtest;

class DraftShowListTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        m_view = FittedDraftView(m_doc);
    }
    static CDlgDraftShow* List()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<CDlgDraftShow*>(window); list != nullptr && list->isVisible())
                return list;
        return nullptr;
    }
    // "Вид" → the list's entry, chosen with the mouse.
    CDlgDraftShow* OpenList(const QString& entry)
    {
        ChooseInMenu(QStringLiteral("Вид"), entry);
        return List();
    }
    // Alt+1, the operator typed in the palette's search box, Enter.
    void StartFromPalette(const QString& name)
    {
        m_params->m_bAutoStartMaster = 1;
        ChooseInPalette(*m_steps, name);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        QTest::keyClick(InputLine(*m_app), Qt::Key_1, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
    // The grid row the list frames, -1 for none.
    static int Framed(CDlgDraftShow* list)
    {
        const int row = list->Grid()->GetFocusCell().row;
        return row >= list->Grid()->GetFixedRowCount() ? row : -1;
    }
    // The grid row of the draft's current record, -1 when the list hides it.
    int CurrentRow() const
    {
        CICDraft& draft = m_doc->m_draft;
        const int shown = draft.GetCurRecord() >= 0 ? draft.GetRecordShowNumber(draft.GetCurRecord()) : -1;
        return shown >= 0 ? shown + 1 : -1;
    }
    QString CurrentLineOperand() const
    {
        const CICAlgorithm& alg = m_doc->m_algorithm;
        return alg.GetOperandAt(alg.GetCurrentLine());
    }

    CICDraftView* m_view = nullptr;
};

// A master given the name of an object the list leaves out (a standard
// variable in "Показать все", a line in "Показать точки") makes that object
// current: the list then frames nothing and the draft highlights nothing,
// Ctrl+Space writes no name; the next object it lists that a master is given
// is framed again, and the row keys go on from there.
TEST_F(DraftShowListTest, ListFramesTheCurrentObjectOrNothingWhenItLeavesItOut)
{
    CICDraft& draft = m_doc->m_draft;
    QString line, point;
    for (int row = int(CICDraft::GetInitVars().size()); row < draft.GetNumRecords(); ++row) {
        const CICDraftObject* object = draft.GetObjectAt(row);
        if (line.isEmpty() && object != nullptr && object->IsLine())
            line = draft.GetNameAt(row);
        if (point.isEmpty() && object != nullptr && object->IsPoint())
            point = draft.GetNameAt(row);
    }
    ASSERT_FALSE(line.isEmpty());
    ASSERT_FALSE(point.isEmpty());

    const struct
    {
        const char* entry;
        QString hidden;
    } cases[] = {{"Показать все", draft.GetNameAt(0)}, {"Показать точки", line}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            CDlgDraftShow* list = OpenList(QString::fromUtf8(c.entry));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(list));
            EXPECT_EQ(Framed(list), 1);
            EXPECT_EQ(CurrentRow(), 1);
            QTest::keyClick(list->Grid(), Qt::Key_Down);
            ASSERT_EQ(Framed(list), 2);
            const int second = draft.GetRecordRealNumber(1);
            EXPECT_EQ(draft.GetCurRecord(), second);
            EXPECT_TRUE(m_view->IsRowHighlighted(second));

            StartFromPalette(QStringLiteral("Точка"));
            AnswerOnInputLine(*m_app, c.hidden);
            ASSERT_EQ(draft.GetNameAt(draft.GetCurRecord()), c.hidden);
            EXPECT_EQ(CurrentRow(), -1);
            EXPECT_EQ(Framed(list), -1) << "the list frames an object that is not the draft's current one";
            EXPECT_FALSE(m_view->IsRowHighlighted(second));

            // Ctrl+Space in the list writes no name of an object it hides.
            const QString operand = CurrentLineOperand();
            list->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(list));
            QTest::keyClick(list->Grid(), Qt::Key_Space, Qt::ControlModifier);
            EXPECT_EQ(CurrentLineOperand(), operand);

            // An object the list shows, given to the master, is framed.
            QApplication::setActiveWindow(m_app->MainFrame());
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
            QTest::keyClick(InputLine(*m_app), Qt::Key_Escape);
            StartFromPalette(QStringLiteral("Точка"));
            AnswerOnInputLine(*m_app, point);
            ASSERT_EQ(draft.GetNameAt(draft.GetCurRecord()), point);
            EXPECT_GE(CurrentRow(), 1);
            EXPECT_EQ(Framed(list), CurrentRow());
            QTest::keyClick(InputLine(*m_app), Qt::Key_Escape);

            // The row keys take the next row and make its object current.
            list->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(list));
            const int framed = Framed(list);
            QTest::keyClick(list->Grid(), framed + 1 < list->Grid()->GetRowCount() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_NE(Framed(list), framed);
            EXPECT_EQ(Framed(list), CurrentRow());
            QTest::keyClick(list, Qt::Key_Escape);
            ASSERT_EQ(List(), nullptr);
            QApplication::setActiveWindow(m_app->MainFrame());
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        }
    }
}

} // namespace

namespace {

// Run back to the start and one row on, the draft holds the sheet alone
// beside the standard variables: the list opened then frames the sheet.
TEST_F(DraftShowListTest, ListOpenedOverTheFirstRowFramesItsOneObject)
{
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F4, Qt::ControlModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        QApplication::setActiveWindow(m_app->MainFrame());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : m_app->MainFrame(), key, modifiers);
    }
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 1);
    CDlgDraftShow* list = OpenList(QStringLiteral("Показать все"));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(CurrentRow(), -1);
    EXPECT_EQ(Framed(list), CurrentRow());
    list->close();
}

} // namespace
