// The operators dialog edits the catalogue's list columns only on OK.

#include "settings/operatorcatalogue.h"
#include "settings/ui/dlgoperators.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the operators dialog through the catalogue's own EditLists call and checks what reaches the
// lists and colours after accept and after reject. Each test passes EditWith a function that works
// the open dialog and must close it, since EditLists returns its verdict only afterwards. The
// fixture's lists and colours are both the dialog's input and the place where results are looked
// for. SetUp has to install the dialog and the document query before any editing starts.
class DlgOperatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        m_lists.basic = {1008};
        m_lists.cycled2 = {1003};
        // One colour per catalogue row, indexed by FindRow and not by the row in the sorted table.
        m_colours.assign(size_t(CICOperatorDefinitions::ROW_COUNT), ICCOLOR_NONE);
        CICOperatorDefinitions::SetDocumentQuery([] { return true; });
        CDlgOperators::Install();
    }
    void TearDown() override
    {
        // Both hooks are static, so left in place they would outlast this fixture and reach later
        // tests in the same process.
        CICOperatorDefinitions::SetEditDialog(nullptr);
        CICOperatorDefinitions::SetDocumentQuery(nullptr);
    }

    // Runs the list editing with the dialog open; `edit` works the dialog
    // and closes it.
    bool EditWith(const std::function<void(CDlgOperators&)>& edit)
    {
        // Queued before EditLists is called, because that call holds control while the dialog is
        // open; the zero timer fires from the dialog's event loop.
        QTimer::singleShot(0, [edit] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<CDlgOperators*>(widget); dialog != nullptr && dialog->isVisible()) {
                    edit(*dialog);
                    return;
                }
            ADD_FAILURE() << "no dialog";
        });
        return m_catalogue.EditLists(true, m_lists, m_colours);
    }

    CICOperatorDefinitions m_catalogue;
    CICOperatorLists m_lists;
    std::vector<uint32_t> m_colours;
};

TEST_F(DlgOperatorsTest, OkTakesTheTicksColoursAndCycling)
{
    const bool changed = EditWith([](CDlgOperators& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Операторы"));
        QTableWidget* table = dialog.Table();
        EXPECT_EQ(table->rowCount(), CICOperatorDefinitions::ROW_COUNT);
        // Sorted by name: "(" and ")" come first.
        EXPECT_EQ(table->item(0, CDlgOperators::ColName)->text(), QStringLiteral("("));
        const int cross = dialog.FindTableRow(1008);
        const int point = dialog.FindTableRow(1111);
        const int circle = dialog.FindTableRow(1003);
        EXPECT_EQ(table->item(cross, CDlgOperators::ColBasic)->checkState(), Qt::Checked);
        // Index 2 because SetUp put 1003 in cycled2; choosing index 1 below moves it to cycled1
        // and leaves cycled2 empty.
        EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(circle, CDlgOperators::ColCycled))->currentIndex(), 2);
        table->item(cross, CDlgOperators::ColBasic)->setCheckState(Qt::Unchecked);
        table->item(point, CDlgOperators::ColBasic)->setCheckState(Qt::Checked);
        table->item(point, CDlgOperators::ColHidden)->setCheckState(Qt::Checked);
        qobject_cast<QComboBox*>(table->cellWidget(circle, CDlgOperators::ColCycled))->setCurrentIndex(1);
        dialog.SetRowColour(point, 0x00FF00);
        dialog.accept();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(m_lists.basic, std::vector<uint32_t>{1111});
    EXPECT_EQ(m_lists.hidden, std::vector<uint32_t>{1111});
    EXPECT_EQ(m_lists.cycled1, std::vector<uint32_t>{1003});
    EXPECT_TRUE(m_lists.cycled2.empty());
    EXPECT_EQ(m_colours[size_t(m_catalogue.FindRow(1111))], 0x00FF00u);
    // The colour has to arrive twice: in the caller's vector and in what the catalogue itself
    // reports for the row.
    EXPECT_EQ(m_catalogue.GetRecColor(m_catalogue.FindRow(1111), CICOperatorDefinitions::colName), 0x00FF00u);
}

TEST_F(DlgOperatorsTest, CancelLeavesListsAndColours)
{
    const bool changed = EditWith([](CDlgOperators& dialog) {
        // Real changes come before the reject, otherwise the unchanged lists and colours would
        // prove nothing.
        dialog.Table()->item(dialog.FindTableRow(1008), CDlgOperators::ColBasic)->setCheckState(Qt::Unchecked);
        dialog.SetRowColour(dialog.FindTableRow(1008), 0x0000FF);
        dialog.reject();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(m_lists.basic, std::vector<uint32_t>{1008});
    EXPECT_EQ(m_colours[size_t(m_catalogue.FindRow(1008))], ICCOLOR_NONE);
    EXPECT_EQ(m_catalogue.GetRecColor(m_catalogue.FindRow(1008), CICOperatorDefinitions::colName), ICCOLOR_NONE);
}

} // namespace
