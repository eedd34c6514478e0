// The grid check finds a bound grid by itself and says what differs when
// the grid and its data set part: the framed row, the rows, a cell's text,
// and a row key that acted on another row than the framed one.

#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "tests/walk/gridcheck.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class WalkTestSet : public CICDataSet
{
public:
    WalkTestSet()
    {
        m_id = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Id"))));
        m_name = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Name"))));
    }
    void AddRow(int id, const QString& name)
    {
        Append();
        m_id->SetAsInteger(id);
        m_name->SetAsString(name);
        Post();
    }
    CICFieldInt* m_id;
    CICFieldVarChar* m_name;
};

// A shown window holding a grid bound to a set of four records, the
// second one current.
class GridCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i)
            m_set.AddRow(i, QStringLiteral("n%1").arg(i));
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Окно"));
        m_grid = new CICDbGrid(m_window.get());
        m_grid->resize(400, 300);
        m_window->resize(400, 300);
        m_window->show();
        m_grid->SetDataSet(&m_set);
        m_set.GotoRecord(1);
        QApplication::processEvents();
    }
    void TearDown() override { m_window.reset(); }
    // The data set changes without telling its grid.
    template <class Change>
    void Behind(Change change)
    {
        m_set.RemoveControl(m_grid);
        change();
        m_set.AddControl(m_grid);
    }

    WalkTestSet m_set;
    std::unique_ptr<QWidget> m_window;
    CICDbGrid* m_grid = nullptr;
};

TEST_F(GridCheckTest, FindsTheBoundGridAndHoldsWhileTheGridFollows)
{
    ASSERT_EQ(walk::BoundGrids(), QList<CICDbGrid*>{m_grid});
    EXPECT_EQ(m_grid->GetFocusCell().row, 2);
    EXPECT_EQ(walk::CheckBoundGrids(), QString());
    m_set.GotoRecord(3);
    m_set.Delete();
    EXPECT_EQ(walk::CheckBoundGrids(), QString());
    // A hidden window's grid is not the user's.
    m_window->hide();
    EXPECT_TRUE(walk::BoundGrids().isEmpty());
}

TEST_F(GridCheckTest, AFramedRowThatIsNotTheCurrentRecordFails)
{
    Behind([this] { m_set.GotoRecord(3); });
    EXPECT_EQ(walk::CheckBoundGrids(), QStringLiteral("the grid CICDbGrid of «Окно» (CICDataSet) frames row 2, "
                                                      "its data set holds the record of row 4 current"));
}

TEST_F(GridCheckTest, RowsTheDataSetDoesNotShowFail)
{
    Behind([this] { m_set.AddRow(5, QStringLiteral("n5")); });
    EXPECT_EQ(walk::CheckBoundGrids(), QStringLiteral("the grid CICDbGrid of «Окно» (CICDataSet) has 4 rows below "
                                                      "its caption, its data set shows 5 records"));
}

TEST_F(GridCheckTest, ACellShowingAnotherValueFails)
{
    m_grid->SetItemText(3, 2, QStringLiteral("старое"));
    EXPECT_EQ(walk::CheckBoundGrids(), QStringLiteral("the grid CICDbGrid of «Окно» (CICDataSet) shows \"старое\" in "
                                                      "row 3, column «Name»; its record holds \"n3\""));
}

// The record a delete takes is the framed one; a wrong one fails, and so
// does an insert away from the framed row.
TEST_F(GridCheckTest, RowKeysActingOnAnotherRowFail)
{
    std::vector<walk::GridRows> before = walk::TakeGridRows();
    m_set.Delete();
    EXPECT_EQ(walk::CheckRowKey(before, walk::RowKey::Delete), QString());

    before = walk::TakeGridRows();
    Behind([this] { m_set.GotoRecord(0); });
    m_set.Delete();
    EXPECT_EQ(walk::CheckRowKey(before, walk::RowKey::Delete),
              QStringLiteral("the grid CICDbGrid of «Окно» (CICDataSet): the delete took row 1, the grid framed row 2"));

    before = walk::TakeGridRows();
    m_set.GotoRecord(m_set.GetNumRecords() - 1);
    m_set.Insert();
    m_set.Post();
    EXPECT_EQ(walk::CheckRowKey(before, walk::RowKey::Insert),
              QStringLiteral("the grid CICDbGrid of «Окно» (CICDataSet): the insert put the new row at row 2, "
                             "the grid framed row 1"));
}

}   // namespace
