#include "vuredaruzaz/ui/operatorpalette.h"

#include "interpreter/oprtrtypefilter.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/palettetable.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/commandtable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace PaletteRules;

class PaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        ASSERT_GE(m_catalogue.GetNumRecords(), 3);
        SetFlags(0, FlagMain | FlagCreates | FlagChanges | 1);
        SetFlags(1, FlagMain | FlagPieces | FlagMakesPieces | 8);
        // A main operator hidden in the settings: in no palette, the main table included.
        SetFlags(2, FlagMain | FlagExcluded | FlagCreates | 1);
        m_filter = new CICOprtrTypeFilter;
        m_catalogue.AddFilter(m_filter);
        m_filter->SetSortField(m_catalogue.GetField(CICOperatorDefinitions::colName));
    }
    void SetFlags(int row, uint32_t flags)
    {
        m_catalogue.GotoRecord(row);
        m_catalogue.Edit();
        m_catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(new CICOperatorDefinition(flags));
        m_catalogue.Post();
    }
    // The dialog over the test's catalogue, showing the given kind.
    void Bind(vuredaruzaz::CDlgOperators& dialog, int kind)
    {
        dialog.SetDataSet(&m_catalogue);
        dialog.m_pKindFilter = m_filter;
        dialog.m_nKind = kind;
    }
    // The palette of all operators, shown as the program shows it.
    bool ShowAll(vuredaruzaz::CDlgOperators& dialog)
    {
        Bind(dialog, 0);
        dialog.m_nGridWidth = 580;
        dialog.Initialise();
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog);
    }
    QString Name(int row) const
    {
        return m_catalogue.GetField(CICOperatorDefinitions::colName)->GetAsString(m_catalogue.GetRecordPtr(row));
    }
    QStringList Column(vuredaruzaz::CDlgOperators& dialog, int column)
    {
        QStringList texts;
        CICDataSet& table = dialog.MainTable();
        for (int row = 0; row < table.GetNumRecords(); ++row) {
            const QString text = table.GetField(column)->GetAsString(table.GetRecordPtr(row));
            if (!text.isEmpty())
                texts << text;
        }
        return texts;
    }

    CICOperatorDefinitions m_catalogue;
    CICOprtrTypeFilter* m_filter = nullptr;
};

TEST_F(PaletteTest, MainOperatorsInTheirColumnsAndEmptyChoice)
{
    vuredaruzaz::CDlgOperators dialog;
    Bind(dialog, KindMain);
    dialog.m_nMainColumns = 3;
    dialog.Initialise();
    ASSERT_TRUE(dialog.IsMainTableShown());
    EXPECT_EQ(dialog.MainTable().GetNumFields(), 3);
    EXPECT_EQ(Column(dialog, 0), QStringList {Name(0)});
    EXPECT_EQ(Column(dialog, 1), QStringList {Name(0)});   // 0x4000 with 0x8000 in both
    EXPECT_EQ(Column(dialog, 2), QStringList {Name(1)});
    EXPECT_TRUE(dialog.CategoryAction(33014)->isChecked());
    EXPECT_FALSE(dialog.CategoryAction(32829)->isChecked());
    // The category buttons show the main window's pictures and tool tips.
    for (unsigned command : {33014u, 32829u, 32830u, 32831u, 32832u, 32833u}) {
        const QAction* action = dialog.CategoryAction(command);
        ASSERT_NE(action, nullptr) << command;
        EXPECT_FALSE(action->icon().isNull()) << command;
        EXPECT_EQ(action->toolTip(), Commands::ToolTip(*Commands::Find(int(command)))) << command;
    }

    // An empty cell of the main table.
    dialog.Grid()->SetFocusCell(1, 2);
    dialog.accept();
    EXPECT_FALSE(dialog.m_bEmptyChoice);
    dialog.Grid()->SetFocusCell(2, 2);
    dialog.accept();
    EXPECT_TRUE(dialog.m_bEmptyChoice);
}

// "Описание" has no width of its own: it takes what "Оператор" leaves of
// the grid once the palette is shown, whatever width the grid had while
// the dialog was being set up.
TEST_F(PaletteTest, DescriptionColumnFillsTheGrid)
{
    vuredaruzaz::CDlgOperators dialog;
    Bind(dialog, 1);
    dialog.m_nGridWidth = 580;
    dialog.Initialise();
    dialog.resize(dialog.width() + 200, dialog.height());
    dialog.show();
    ASSERT_FALSE(dialog.IsMainTableShown());
    EXPECT_GE(dialog.Grid()->width(), 580);
    EXPECT_EQ(dialog.Grid()->GetVirtualWidth(), dialog.Grid()->viewport()->width());
    dialog.close();
}

// Every operator's name is shown whole, in every category: "Оператор" is as
// wide as its longest name, and "Описание" keeps the rest of the grid.
TEST_F(PaletteTest, OperatorNamesAreShownWhole)
{
    vuredaruzaz::CDlgOperators dialog;
    ASSERT_TRUE(ShowAll(dialog));
    CICDbGrid* grid = dialog.Grid();
    const auto cutNames = [grid] {
        QStringList cut;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            if (grid->GetCellExtent(row, 1).width() > grid->GetColumnWidth(1))
                cut << grid->GetItemText(row, 1);
        return cut;
    };
    ASSERT_GT(grid->GetRowCount(), 100);
    EXPECT_EQ(cutNames(), QStringList {});
    dialog.ChooseCategory(32829);
    EXPECT_EQ(cutNames(), QStringList {});
    EXPECT_EQ(grid->GetVirtualWidth(), grid->viewport()->width());
    dialog.close();
    m_catalogue.SetFilter(nullptr);
}

// Every operator of the catalogue is described: in the palette's
// "Описание" column and, for the operator clicked or walked to in the
// sorted catalogue, whatever its place in the catalogue's own order, in the
// line under the grid.
TEST_F(PaletteTest, EveryOperatorIsDescribedInTheColumnAndTheLine)
{
    m_catalogue.SetFilter(nullptr);
    ASSERT_EQ(m_catalogue.GetNumRecords(), 183);
    QStringList bare;
    for (int row = 0; row < m_catalogue.GetNumRecords(); ++row)
        if (m_catalogue.GetField(CICOperatorDefinitions::colDescription)
                ->GetAsString(m_catalogue.GetRecordPtr(row)).trimmed().isEmpty())
            bare << Name(row);
    EXPECT_EQ(bare, QStringList {});

    vuredaruzaz::CDlgOperators dialog;
    ASSERT_TRUE(ShowAll(dialog));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CICDbGrid* grid = dialog.Grid();
    ASSERT_GT(grid->GetRowCount() - grid->GetFixedRowCount(), 180);
    const int first = grid->GetFixedRowCount() + 1;
    grid->EnsureVisible(first, 1);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(first, 1, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Down through the rest, as a user reads them one by one.
    QStringList shownBare, lineWrong;
    for (int row = first; row < grid->GetRowCount(); ++row) {
        const QString name = grid->GetItemText(row, 1);
        if (grid->GetItemText(row, 2).trimmed().isEmpty())
            shownBare << name;
        if (dialog.DescriptionText() != grid->GetItemText(row, 2))
            lineWrong << name;
        QTest::keyClick(grid, Qt::Key_Down);
    }
    EXPECT_EQ(shownBare, QStringList {});
    EXPECT_EQ(lineWrong, QStringList {});
    dialog.close();
    m_catalogue.SetFilter(nullptr);
}

TEST_F(PaletteTest, CategoriesNarrowTheCatalogueOrStayAllFromTheSettings)
{
    vuredaruzaz::CDlgOperators dialog;
    Bind(dialog, KindMain);
    dialog.Initialise();
    dialog.ChooseCategory(32829);
    EXPECT_FALSE(dialog.IsMainTableShown());
    EXPECT_EQ(dialog.GetKind(), 1);
    EXPECT_TRUE(dialog.CategoryAction(32829)->isChecked());
    EXPECT_FALSE(dialog.CategoryAction(33014)->isChecked());
    // Only operator 0 holds kind 1 without 0x800.
    EXPECT_EQ(m_catalogue.GetNumShowRecords(), 1);

    vuredaruzaz::CDlgOperators settings;
    Bind(settings, 0);
    settings.m_bCategoriesFollow = false;
    settings.Initialise();
    settings.ChooseCategory(32830);
    EXPECT_EQ(settings.GetKind(), 0);
    EXPECT_EQ(m_catalogue.GetNumShowRecords(), m_catalogue.GetNumRecords());
    m_catalogue.SetFilter(nullptr);
}

// The palette only chooses: the row keys of the grid dialogs pressed in it
// neither delete, insert nor append catalogue rows, which the interpreter
// finds by position.
TEST_F(PaletteTest, RowKeysLeaveTheCatalogueWhole)
{
    std::vector<uint32_t> ids;
    for (int row = 0; row < m_catalogue.GetNumRecords(); ++row)
        ids.push_back(m_catalogue.GetId(row));
    vuredaruzaz::CDlgOperators dialog;
    ASSERT_TRUE(ShowAll(dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Grid()->setFocus();
    QWidget* grid = QApplication::focusWidget();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Down);
    const int current = m_catalogue.GetCurRecord();
    ASSERT_GE(current, 0);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    // A block marked and pasted back adds no rows either.
    QTest::keyClick(grid, Qt::Key_F6);
    QTest::keyClick(grid, Qt::Key_F8);
    QTest::keyClick(grid, Qt::Key_F12);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_catalogue.GetNumRecords(), int(ids.size()));
    for (int row = 0; row < m_catalogue.GetNumRecords(); ++row)
        EXPECT_EQ(m_catalogue.GetId(row), ids[size_t(row)]) << row;
    dialog.reject();
    m_catalogue.SetFilter(nullptr);
}

TEST_F(PaletteTest, PropertiesSetTheMainFlagAndTheColourOnlyWhenAllowed)
{
    vuredaruzaz::CDlgOperators dialog;
    dialog.SetDataSet(&m_catalogue);
    dialog.m_pKindFilter = m_filter;
    dialog.Initialise();
    m_catalogue.GotoRecord(0);
    bool asked = false;
    const auto run = [&asked](CICDlgOperatorProperties& properties) {
        asked = true;
        EXPECT_EQ(properties.m_bHighlight, 0);   // no colour yet
        properties.HighlightBox()->setChecked(true);
        const uint32_t blue = 0xFF0000;
        properties.PickColour(&blue);
        properties.accept();
        return true;
    };
    EXPECT_FALSE(dialog.EditProperties(run));   // not from the document's palette
    EXPECT_FALSE(asked);

    dialog.m_bPropertiesAllowed = true;
    ASSERT_TRUE(dialog.EditProperties(run));
    EXPECT_EQ(m_catalogue.GetColour(0), 0xFF0000u);
    EXPECT_EQ(m_catalogue.GetField(CICOperatorDefinitions::colIfBasic)->GetAsInteger(m_catalogue.GetRecordPtr(0)), 0);

    // Unticking "Выделить цветом" takes the colour away.
    m_catalogue.GotoRecord(0);
    ASSERT_TRUE(dialog.EditProperties([](CICDlgOperatorProperties& properties) {
        EXPECT_EQ(properties.m_bHighlight, 1);
        properties.HighlightBox()->setChecked(false);
        properties.accept();
        return true;
    }));
    EXPECT_EQ(m_catalogue.GetColour(0), 0xFF000000u);

    // Ctrl+Enter pressed on the shown palette's grid opens them.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Grid()->setFocus();
    m_catalogue.GotoRecord(0);
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* properties = qobject_cast<CICDlgOperatorProperties*>(QApplication::activeModalWidget());
        ASSERT_NE(properties, nullptr);
        opened = true;
        properties->HighlightBox()->setChecked(true);
        properties->accept();
    });
    QTest::keyClick(dialog.Grid(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_catalogue.GetColour(0), 0xFFFFFFu);
    m_catalogue.SetFilter(nullptr);
}

} // namespace
