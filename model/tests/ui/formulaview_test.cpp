// The formula window: clicks on the grid (the formula column moves left
// when N is hidden), the table editor of a row, a cancelled new table, and
// the explanation reference of a formula.

#include "model/formulas.h"
#include "model/tablevar.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/formulaview.h"
#include "settings/filedialog.h"
#include "tabulon/field.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class ChosenFile : public CICFileDialog
{
public:
    QString GetDefaultExtension() const override { return QString(); }
    void SetTitle(const QString&) override {}
    void SetFilter(const QString&) override {}
    void SetInitialFolder(const QString& folder) override { initial = folder; }
    int DoModal() override { return 1; }
    QString GetPathName() const override { return path; }
    QString initial;
    QString path;
};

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
        SetFormulaTable(m_formulas, 1, std::move(table));
        m_view.SetFormulas(&m_formulas);
        m_view.OnInitialUpdate();
        m_view.m_recalculate = [this] { ++m_recalculated; };
        m_view.m_editTable = [this](CICTableVar& copy, bool, bool&) {
            ++m_edited;
            copy.SetRowHeader(0, QStringLiteral("44"));
            return true;
        };
    }
    CICFormulas m_formulas;
    CICFormulaView m_view;
    int m_recalculated = 0;
    int m_edited = 0;
};

TEST_F(FormulaViewTest, ClicksFollowTheShownColumns)
{
    m_formulas.GotoRecord(1);
    m_view.OnGridClick(2, 4);
    EXPECT_EQ(m_edited, 1);
    EXPECT_EQ(m_formulas.GetTable(1)->GetRowHeader(0), QStringLiteral("44"));
    m_view.OnGridClick(2, 5);
    EXPECT_EQ(m_recalculated, 1);
    m_formulas.GetField(CICFormulas::fldN)->SetVisible(0);
    m_view.OnGridClick(2, 3);
    EXPECT_EQ(m_edited, 2);
    m_view.OnGridClick(2, 4);   // the value column with N hidden
    EXPECT_EQ(m_edited, 2);
    EXPECT_EQ(m_recalculated, 1);
    m_formulas.GotoRecord(0);
    m_view.OnGridClick(1, 3);   // no table
    EXPECT_EQ(m_edited, 2);
}

TEST_F(FormulaViewTest, CancelledEditorOfANewTableClearsTheRow)
{
    m_formulas.GotoRecord(0);
    m_view.m_newTable = [](CICTableVar& table) {
        table.SetParam1Name(QStringLiteral("P1"));
        table.SetDimensions(2, 1);
        return true;
    };
    m_view.m_editTable = [](CICTableVar&, bool newTable, bool& deleteFlag) {
        EXPECT_TRUE(newTable);
        deleteFlag = true;   // the editor's Cancel of a new table
        return true;
    };
    m_view.OnCommand(ID_TABLE_FORMULA);
    EXPECT_EQ(m_formulas.GetTable(0), nullptr);
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldFormula), QString());
    // Cancelling the new table's parameters changes nothing.
    m_formulas.GotoRecord(0);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("1"));
    m_formulas.Post();
    m_view.m_newTable = [](CICTableVar&) { return false; };
    m_view.OnCommand(ID_TABLE_FORMULA);
    EXPECT_EQ(m_formulas.GetTable(0), nullptr);
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldFormula), QStringLiteral("1"));
}

TEST_F(FormulaViewTest, ExplanationWithoutAFileAppendsTheChosenName)
{
    QTemporaryDir dir;
    ChosenFile dialog;
    dialog.path = dir.filePath(QStringLiteral("talia.pdf"));
    m_view.m_pFileDialog = &dialog;
    m_view.m_strAddInfoPath = dir.path();
    m_formulas.GotoRecord(0);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldName)->SetAsString(QStringLiteral("Талия ]x[ нет.pdf]"));
    m_formulas.Post();
    m_view.OnCommand(ID_FORMULA_EXPLANATION_CMD);
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldName), QStringLiteral("Талия ]x[ нет.pdf] [talia.pdf]"));
}

} // namespace
