// The formula window: clicks on the grid (the formula column moves left
// when N is hidden), the table editor of a row, a cancelled new table, and
// the explanation reference of a formula.

#include "geometry/environment.h"
#include "model/formulas.h"
#include "model/tablevar.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/formulaview.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/gridctrl.h"
#include "tabulon/field.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The table editor that opens over the view, answered: the text typed
// over its first data cell (none: left as it is), then its OK or Отмена.
void AnswerTableEditor(int* shown, const QString& typed, const QString& close = QStringLiteral("OK"))
{
    AnswerNextDialog<CDlgTableVarEdit>(
        [typed, close](CDlgTableVarEdit& editor) {
            if (!typed.isEmpty()) {
                CGridCtrl* grid = editor.Grid();
                QRect cell;
                ASSERT_TRUE(grid->GetCellRect(1, 1, &cell));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                // The keys go to the grid, then to its cell editor once it
                // is open (the view under the dialog may keep the focus).
                auto focus = [grid]() -> QWidget* {
                    auto* cellEditor = grid->viewport()->findChild<QPlainTextEdit*>();
                    return cellEditor != nullptr && cellEditor->isVisible() ? static_cast<QWidget*>(cellEditor) : grid;
                };
                // The caret goes where the click was: the old text is erased first.
                for (qsizetype n = grid->GetItemText(1, 1).size(); n > 0; --n)
                    QTest::keyClick(focus(), Qt::Key_Backspace);
                for (const QChar c : typed)
                    QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::keyClick(focus(), Qt::Key_Return);
            }
            for (QPushButton* button : editor.findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == close) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << close.toStdString();
        },
        shown);
}

class FormulaViewTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        m_formulas.RecreateData(0);
        m_formulas.AppendFormula(QStringLiteral("Размер"), QStringLiteral("P1"), QStringLiteral("50"));
        m_formulas.AppendFormula(QStringLiteral("Таблица"), QStringLiteral("T1"), QStringLiteral("T(P1;)"));
        auto table = std::make_unique<CICTableVar>();
        table->SetParam1Name(QStringLiteral("P1"));
        table->SetDimensions(2, 1);
        table->SetRowHeader(0, QStringLiteral("50"));
        table->SetRowHeader(1, QStringLiteral("52"));
        table->SetCell(0, 0, QStringLiteral("1"));
        table->SetCell(1, 0, QStringLiteral("2"));
        SetFormulaTable(m_formulas, 1, std::move(table));
        // The editors check their parameters by their values.
        m_formulas.RecalculateAll();
        m_view.SetFormulas(&m_formulas);
        m_view.OnInitialUpdate();
        m_view.m_recalculate = [this] { ++m_recalculated; };
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    }
    CICFormulas m_formulas;
    CICEnvironment m_blockCopy;   // copies no rows
    CICFormulaView m_view {m_blockCopy};
    int m_recalculated = 0;
    int m_edited = 0;
    int m_rules = 0;
};

TEST_F(FormulaViewTest, ClicksFollowTheShownColumns)
{
    m_formulas.GotoRecord(1);
    AnswerTableEditor(&m_edited, QStringLiteral("44"));
    m_view.OnGridClick(2, 4);
    EXPECT_EQ(m_edited, 1);
    EXPECT_EQ(m_formulas.GetTable(1)->GetCell(0, 0), QStringLiteral("44"));
    m_view.OnGridClick(2, 5);
    EXPECT_EQ(m_recalculated, 1);
    m_formulas.GetField(CICFormulas::fldN)->SetVisible(0);
    AnswerTableEditor(&m_edited, QString());
    m_view.OnGridClick(2, 3);
    EXPECT_EQ(m_edited, 2);
    EXPECT_EQ(m_formulas.GetTable(1)->GetCell(0, 0), QStringLiteral("44"));
    m_view.OnGridClick(2, 4);   // the value column with N hidden
    EXPECT_EQ(m_edited, 2);
    EXPECT_EQ(m_recalculated, 1);
    m_formulas.GotoRecord(0);
    m_view.OnGridClick(1, 3);   // no table
    EXPECT_EQ(m_edited, 2);
}

TEST_F(FormulaViewTest, CancelledEditorOfANewTableClearsTheRow)
{
    m_formulas.AppendFormula(QStringLiteral("Новая"), QStringLiteral("T2"), QString());
    m_formulas.RecalculateAll();
    // The new table's parameter typed, then the editor's Отмена of a new
    // table deletes it.
    int asked = 0;
    auto answerParameters = [this, &asked](const QString& close) {
        AnswerNextDialog<CDlgNewTableVar>(
            [this, close](CDlgNewTableVar& parameters) {
                QTest::keyClicks(parameters.First()->lineEdit(), QStringLiteral("P1"));
                // The editor of a new table opens with its header rules:
                // their OK, then the editor's Отмена.
                if (close == QStringLiteral("OK"))
                    AnswerNextDialog<CDlgTableGenerate>(
                        [this](CDlgTableGenerate& rules) {
                            AnswerTableEditor(&m_edited, QString(), QStringLiteral("Отмена"));
                            for (QPushButton* button : rules.findChildren<QPushButton*>())
                                if (button->text() == QStringLiteral("OK")) {
                                    QTest::mouseClick(button, Qt::LeftButton);
                                    return;
                                }
                        },
                        &m_rules);
                for (QPushButton* button : parameters.findChildren<QPushButton*>())
                    if (button->text() == close) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
            },
            &asked);
    };
    answerParameters(QStringLiteral("OK"));
    m_view.OnCommand(ID_TABLE_FORMULA);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_rules, 1);
    EXPECT_EQ(m_edited, 1);
    EXPECT_EQ(m_formulas.GetTable(2), nullptr);
    EXPECT_EQ(m_formulas.GetText(2, CICFormulas::fldFormula), QString());
    // Cancelling the new table's parameters changes nothing.
    m_formulas.GotoRecord(2);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("1"));
    m_formulas.Post();
    answerParameters(QStringLiteral("Отмена"));
    m_view.OnCommand(ID_TABLE_FORMULA);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_edited, 1);
    EXPECT_EQ(m_formulas.GetTable(2), nullptr);
    EXPECT_EQ(m_formulas.GetText(2, CICFormulas::fldFormula), QStringLiteral("1"));
}

TEST_F(FormulaViewTest, ExplanationWithoutAFileAppendsTheChosenName)
{
    QTemporaryDir dir;
    QFile chosen(dir.filePath(QStringLiteral("talia.pdf")));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.close();
    m_view.m_strAddInfoPath = dir.path();
    m_formulas.GotoRecord(0);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldName)->SetAsString(QStringLiteral("Талия ]x[ нет.pdf]"));
    m_formulas.Post();
    // The file dialog opens in the explanations folder; the file's name
    // typed and Enter.
    QString folder;
    int shown = 0;
    AnswerNextDialog<QFileDialog>(
        [&folder](QFileDialog& files) {
            folder = files.directory().absolutePath();
            auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("talia.pdf"));
            QTest::keyClick(name, Qt::Key_Return);
        },
        &shown);
    m_view.OnCommand(ID_FORMULA_EXPLANATION_CMD);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldName), QStringLiteral("Талия ]x[ нет.pdf] [talia.pdf]"));
}

// A formula window over a table without rows: Ctrl+Enter (table editor),
// Ctrl+Т (explanation) and a click on the grid open nothing, twice.
class FormulaViewEmpty : public ModelPiecesFixture
{
};

TEST_F(FormulaViewEmpty, CommandsThatNeedRowsDoNothing)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    CICEnvironment blockCopy;
    CICFormulaView view(blockCopy);
    view.SetFormulas(&formulas);
    view.OnInitialUpdate();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Any dialog that opens is counted and closed.
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            modal->reject();
        }
    });
    watch.start(10);
    CGridCtrl* grid = view.GetGrid();
    ASSERT_NE(grid, nullptr);
    for (int time = 0; time < 2; ++time) {
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(0x0422), QString(QChar(0x0442)), Qt::ControlModifier);
        view.OnGridClick(1, 3);
        QTest::qWait(50);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(formulas.GetNumRecords(), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
