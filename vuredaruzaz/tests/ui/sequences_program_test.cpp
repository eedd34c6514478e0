// Short sequences of a user's actions in the construction program on the
// sample, each followed by the rule it must keep: the operator list shows
// the rows its algorithm holds and frames the current one.

#include "inputkit.h"

#include "interpreter/interpreter.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"

#include <QComboBox>
#include <QTest>

namespace {

using namespace kvtest;

class SequencesProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        ASSERT_NE(m_doc, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }

    CICDbGrid* List() const
    {
        CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::OperatorList);
        return frame != nullptr && frame->OperatorView() != nullptr ? frame->OperatorView()->GetGrid() : nullptr;
    }
    QWidget* Focus() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : m_app->MainFrame();
    }
    void Press(int key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::keyClick(Focus(), Qt::Key(key), keys);
        QApplication::processEvents();
    }
    // Keys as the keyboard gives them, each to the widget that has the
    // focus as it comes.
    void TypeKeys(const QString& text)
    {
        for (const QChar c : text) {
            const int code = c.isLetterOrNumber() ? int(c.toUpper().unicode())
                             : c == QLatin1Char(' ') ? int(Qt::Key_Space)
                                                     : int(c.unicode());
            QTest::sendKeyEvent(QTest::Press, Focus(), Qt::Key(code), QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, Focus(), Qt::Key(code), QString(c), Qt::NoModifier);
        }
    }
    void ClickCell(int record, int column)
    {
        CICDbGrid* grid = List();
        const int row = record + grid->GetFixedRowCount();
        grid->EnsureVisible(row, column);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // The list's empty last row typed into in haste: a click on its number
    // and Enter, the name typed if a list opened; a click on its operator
    // cell, the operands typed over it, Enter.
    void TypeLastRow(const QString& op, const QString& operands)
    {
        const int last = m_doc->m_algorithm.GetNumRecords() - 1;
        ClickCell(last, 1);
        Press(Qt::Key_Return);
        if (auto* list = qobject_cast<QComboBox*>(List()->GetInPlaceControl()); list != nullptr && list->lineEdit()) {
            QTest::keyClick(list->lineEdit(), Qt::Key_Home);
            QTest::keyClick(list->lineEdit(), Qt::Key_End, Qt::ShiftModifier);
            TypeKeys(op);
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        }
        ClickCell(last, 2);
        TypeKeys(operands);
        Press(Qt::Key_Return);
    }
    // The operator chosen by its name from the palette of the digit.
    void FromPalette(Qt::Key digit, const QString& name)
    {
        m_params->m_bAutoStartMaster = 1;
        ChooseInPalette(*m_steps, name);
        m_app->MainFrame()->UpdateCommandStates();
        QTest::keyClick(Focus(), digit, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    // Where the list shows other text than its rows hold, or frames
    // another row than the current one; empty when it shows them.
    QString ListDiffers() const
    {
        CICDbGrid* grid = List();
        CICDataSet* ds = grid->GetDataSet();
        const int fixed = grid->GetFixedRowCount();
        if (grid->GetRowCount() != ds->GetNumShowRecords() + fixed)
            return QStringLiteral("%1 rows shown, %2 held").arg(grid->GetRowCount() - fixed).arg(ds->GetNumShowRecords());
        const int current = ds->GetCurRecord();
        if (current >= 0 && grid->GetFocusCell().row != ds->GetRecordShowNumber(current) + fixed)
            return QStringLiteral("row %1 framed, row %2 current")
                .arg(grid->GetFocusCell().row)
                .arg(ds->GetRecordShowNumber(current) + fixed);
        const bool editing = ds->GetState() == dsEdit || ds->GetState() == dsInsert;
        for (int p = 0; p < ds->GetNumShowRecords(); ++p) {
            const int record = ds->GetRecordRealNumber(p);
            if (editing && record == current)
                continue;
            for (int col = 1; col < grid->GetColumnCount(); ++col) {
                CICField* field = ds->GetField(int(grid->GetColumnField(col)));
                BYTE* data = ds->GetRecordPtr(record);
                const QString held = field->HaveMaster() ? field->GetMasterString(data) : field->GetAsString(data);
                if (grid->GetItemText(p + fixed, col) != held)
                    return QStringLiteral("row %1 column %2 shows [%3], holds [%4]")
                        .arg(p + fixed)
                        .arg(col)
                        .arg(grid->GetItemText(p + fixed, col), held);
            }
        }
        return QString();
    }
};

// Enter on the empty last row's operator cell opens its list; Ctrl+End there
// goes to the last written row, whose operator stays its own, and a master
// chosen in the palette next leaves every row showing what it holds.
TEST_F(SequencesProgramTest, CtrlEndFromAnOpenOperatorListThenAMasterFromThePaletteLeavesTheListShowingItsRows)
{
    ASSERT_NE(List(), nullptr);
    const int lastWritten = m_doc->m_algorithm.GetNumRecords() - 2;
    const int op = m_doc->m_algorithm.GetOperatorIdAt(lastWritten);
    ASSERT_NE(op, 0);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        TypeLastRow(QStringLiteral("Точка"), QStringLiteral("т%1 - -40.5 -40.5").arg(time));
        EXPECT_EQ(ListDiffers(), QString());
        Press(Qt::Key_Return);
        EXPECT_EQ(ListDiffers(), QString());
        Press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(ListDiffers(), QString());
        FromPalette(Qt::Key_1, QStringLiteral("Точка"));
        EXPECT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(ListDiffers(), QString());
        QTest::keyClick(InputLine(*m_app), Qt::Key_Escape);
        EXPECT_EQ(ListDiffers(), QString());
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(lastWritten), op);
    }
}

} // namespace



