// Data set: cursor, states, editing hooks and the messages to bound windows.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"
#include "tabulon/dataindex.h"
#include "tabulon/datasetfilter.h"

#include <gtest/gtest.h>

namespace {

// Drives a data set through inserting, editing, cancelling, deleting, filtering and moving the
// cursor, and checks both the rows that result and what was reported on the way. The set's hooks
// and the bound recorder write to one shared log, so an expected list also fixes the order in
// which hooks and window messages alternate. Tests that compare a log clear it once their rows are
// ready, otherwise the lines from setup would come first. Row numbers start at 0, and -1 stands
// for no current row.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both writers get the same log: ds adds the hook lines, recorder the "msg" and "redraw"
        // lines.
        ds.m_log = &log;
        ds.AddControl(&recorder);
    }

    // Three posted rows with ids 10, 20, 30, then a clean log.
    void ThreeRows()
    {
        ds.AddRow(10, QStringLiteral("a"));
        ds.AddRow(20, QStringLiteral("b"));
        ds.AddRow(30, QStringLiteral("c"));
        log.clear();
    }

    // Declared first because recorder takes its address; being destroyed last, it also outlives
    // the set and the recorder that write to it.
    Log log;
    CTestDataSet ds;
    CRecorder recorder{&log};
};

// A set on which CreateData was never called has no rows and no fields, so its record is just the
// 5 info bytes, and access by index throws instead of returning null.
TEST_F(DataSetTest, StartsEmptyWithoutData)
{
    CICDataSet empty;
    EXPECT_EQ(empty.GetState(), dsNoData);
    EXPECT_EQ(empty.GetCurRecord(), -1);
    EXPECT_EQ(empty.GetNumRecords(), 0);
    EXPECT_EQ(empty.GetRecordSize(), 5);
    EXPECT_EQ(empty.GetCurRecordPtr(), nullptr);
    EXPECT_EQ(empty.GetNumSerializableRecords(), 0);
    EXPECT_EQ(empty.GetCopyRowStart(), -1);
    EXPECT_EQ(empty.GetCopyRowEnd(), -1);
    EXPECT_THROW(empty.GetRecordPtr(0), CInvalidArgException);
    EXPECT_THROW(empty.GetField(0), CInvalidArgException);
}

TEST_F(DataSetTest, InsertAndPostOnEmptySet)
{
    ds.Insert();
    EXPECT_EQ(ds.GetState(), dsInsert);
    ds.m_pId->SetAsInteger(1);
    ds.Post();
    // BeforeInsert reports the cursor before the insert, here -1. The number after BeforePost, and
    // the first one after 3027, is 0 for an inserted record and 1 for an edited one; the last
    // number of a message is the row.
    const Log expected = {"BeforeInsert -1", "msg 3026 0 0", "BeforePost 0", "msg 3027 0 0", "AfterPost 0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ds.GetState(), dsBrowse);
    EXPECT_EQ(ds.GetModified(), 1);
    EXPECT_EQ(ds.GetNumRecords(), 1);
    EXPECT_EQ(tabulon::RecordRow(ds.GetRecordPtr(0)), 0);
}

// With the cursor on row 1 (id 20), the new record takes row 1 and ids 20 and 30 move to rows 2
// and 3. Each record stores its own row number, so the rows behind the insert must be renumbered
// too.
TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRowAndRenumbers)
{
    ThreeRows();
    ds.GotoRecord(1);
    log.clear();
    ds.Insert();
    ds.m_pId->SetAsInteger(15);
    ds.Post();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{10, 15, 20, 30}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(tabulon::RecordRow(ds.GetRecordPtr(row)), row);
    EXPECT_EQ(log.front(), "BeforeInsert 1");
    EXPECT_EQ(log[1], "msg 3026 0 1");
}

TEST_F(DataSetTest, EditPostAndCancelRestoreTextsAndObjects)
{
    ds.AddRow(1, QStringLiteral("old"), 7);
    log.clear();
    ds.Edit();
    ds.m_pName->SetAsString(QStringLiteral("new"));
    ds.Post();
    const Log expected = {"BeforeEdit", "BeforePost 1", "msg 3027 1 0", "AfterPost 1"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ds.Name(0), QStringLiteral("new"));

    // Kept for its address alone: the SetAsPointer below deletes this object, so it must not be
    // dereferenced afterwards. Edit makes its copy while the original still lives, so the two
    // addresses differ.
    auto* object = ds.m_pObject->GetAsPointer(nullptr);
    ds.Edit();
    EXPECT_NE(ds.GetOldRecordPtr(), nullptr);
    ds.m_pName->SetAsString(QStringLiteral("changed and longer"));
    ds.m_pObject->SetAsPointer(new CTestObject(99));
    ds.m_pId->Clear();
    ds.Cancel();
    EXPECT_EQ(ds.GetState(), dsBrowse);
    EXPECT_EQ(ds.GetOldRecordPtr(), nullptr);
    EXPECT_EQ(ds.Name(0), QStringLiteral("new"));
    EXPECT_EQ(ds.Id(0), 1);
    auto* restored = static_cast<CTestObject*>(ds.m_pObject->GetAsPointer(nullptr));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_value, 7);
    EXPECT_NE(static_cast<void*>(restored), object);   // the deep copy made by Edit
}

// A Cancel with nothing pending, as a failed step that had not begun its
// edit gives, leaves the posted record it rests on whole.
TEST_F(DataSetTest, CancelWithNothingPendingKeepsTheCurrentRecord)
{
    ds.AddRow(1, QStringLiteral("kept"), 7);
    ds.GotoRecord(0);
    // The second round shows that the first Cancel left nothing behind that would damage the
    // record later.
    for (int again = 0; again < 2; ++again) {
        ds.Cancel();
        EXPECT_EQ(ds.GetState(), dsBrowse);
        EXPECT_EQ(ds.Name(0), QStringLiteral("kept"));
        EXPECT_EQ(ds.Id(0), 1);
        auto* object = static_cast<CTestObject*>(ds.m_pObject->GetAsPointer(ds.GetRecordPtr(0)));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_value, 7);
    }
}

// The insert puts the pending record on row 2 and pushes id 30 to row 3. Cancel takes row 2 out
// through the delete hooks and messages, so id 30 is back on row 2 and the cursor rests on it.
TEST_F(DataSetTest, CancelAfterInsertRemovesTheRecordLikeDelete)
{
    ThreeRows();
    ds.GotoRecord(2);
    ds.Insert();
    ds.m_pName->SetAsString(QStringLiteral("pending"));
    log.clear();
    ds.Cancel();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(ds.GetState(), dsBrowse);
    EXPECT_EQ(ds.GetCurRecord(), 2);
    EXPECT_EQ(log.front(), "BeforeDelete");
    EXPECT_EQ(log[1], "msg 3024 0 2");
}

TEST_F(DataSetTest, DeletePositionsTheCursorAndNotifies)
{
    struct Case { int row; int current; Log log; };
    const Case cases[] = {
        // Last of three: row 1 current, OnChangeRecord twice.
        {2, 1, {"BeforeDelete", "msg 3024 0 2", "OnChangeRecord 1", "msg 3025 0 1", "OnChangeRecord 1", "msg 3025 0 1", "AfterDelete"}},
        // First of three: the former row 1 is row 0 and stays current.
        {0, 0, {"BeforeDelete", "msg 3024 0 0", "OnChangeRecord 0", "msg 3025 0 0", "AfterDelete"}},
    };
    for (const Case& c : cases) {
        CTestDataSet set;
        Log events;
        CRecorder control(&events);
        set.AddRow(10);
        set.AddRow(20);
        set.AddRow(30);
        set.GotoRecord(c.row);
        // Log and control are attached after the rows are in and the cursor is placed, so events
        // holds the delete alone.
        set.m_log = &events;
        set.AddControl(&control);
        set.Delete();
        EXPECT_EQ(set.GetCurRecord(), c.current) << c.row;
        EXPECT_EQ(events, c.log) << c.row;
        EXPECT_EQ(set.GetNumRecords(), 2);
    }
    CTestDataSet empty;
    empty.CreateData(0);
    EXPECT_THROW(empty.Delete(), CInvalidArgException);
}

// No row is left to move to, so the delete reports neither OnChangeRecord nor message 3025.
TEST_F(DataSetTest, DeletingTheOnlyRecordLeavesNoCurrentRow)
{
    ds.AddRow(1, QStringLiteral("x"), 3);
    log.clear();
    ds.Delete();
    EXPECT_EQ(ds.GetCurRecord(), -1);
    const Log expected = {"BeforeDelete", "msg 3024 0 0", "AfterDelete"};
    EXPECT_EQ(log, expected);
}

// The check for a current record comes before the BeforeEdit hook and the change of state, hence
// the empty log.
TEST_F(DataSetTest, EditWithoutCurrentRecordThrowsAndKeepsTheState)
{
    ds.CreateData(0);
    EXPECT_THROW(ds.Edit(), CInvalidArgException);
    EXPECT_EQ(ds.GetState(), dsBrowse);
    EXPECT_TRUE(log.empty());
}

TEST_F(DataSetTest, LockSuppressesMessagesAndUnlockSendsOneUpdateAll)
{
    ThreeRows();
    ds.LockControls();
    ds.LockControls();
    ds.GotoRecord(0);
    ds.Edit();
    ds.m_pId->SetAsInteger(11);
    ds.Post();
    ds.AddRow(40);
    ds.Delete();
    // Two locks are open here; this one call with 1 releases both, as the lock count of 0 below
    // shows.
    ds.UnLockControls(1);
    // The hook lines are left out, because the lock is about what the windows receive.
    Log messages;
    for (const std::string& line : log)
        if (line.rfind("msg", 0) == 0 || line.rfind("redraw", 0) == 0)
            messages.push_back(line);
    const Log expected = {"redraw off", "redraw off", "redraw on", "msg 3029 0 -1"};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(ds.IsLockUpdate(), 0);
}

TEST_F(DataSetTest, NavigationAndMessagesFollowTheActiveFilter)
{
    ThreeRows();
    // Shows rows 2 and 0, in that order.
    class Reverse : public CICDataSetSortFilter
    {
    public:
        int FilterFunction(BYTE* record) override { return tabulon::RecordRow(record) != 1; }
        // Positive when b has the higher row, so higher rows come first: for rows 0 and 2 the
        // result is 2, which puts row 2 ahead.
        int SortFunction(BYTE* a, BYTE* b) override { return tabulon::RecordRow(b) - tabulon::RecordRow(a); }
    } filter;
    filter.SetDataSet(&ds);
    ds.SetFilter(&filter);
    EXPECT_EQ(log, (Log{"msg 3029 0 -1"}));
    EXPECT_EQ(ds.GetNumShowRecords(), 2);
    ds.First();
    EXPECT_EQ(ds.GetCurRecord(), 2);
    EXPECT_TRUE(ds.IsFirst());
    ds.Next();
    EXPECT_EQ(ds.GetCurRecord(), 0);
    EXPECT_TRUE(ds.IsLast());
    ds.Next();
    EXPECT_EQ(ds.GetCurRecord(), 0);
    // The two calls are inverse: real row 0 stands at shown position 1, and shown position 0 is
    // real row 2.
    EXPECT_EQ(ds.GetRecordShowNumber(0), 1);
    EXPECT_EQ(ds.GetRecordRealNumber(0), 2);
    EXPECT_EQ(ds.GetNextShowRow(2), 0);
    EXPECT_EQ(ds.GetNextShowRow(1), -1);
    EXPECT_EQ(ds.GetPriorShowRow(0), 2);
    EXPECT_EQ(ds.GetFirstRecord(), 2);
    EXPECT_EQ(ds.GetLastRecord(), 0);
    log.clear();
    ds.GotoRecord(1);   // not shown: no message but the hook runs
    // Row 1 is hidden, so this message is dropped. For a shown row the windows get the shown
    // position, which is why GotoRecord(0) arrives as 1; an update of everything arrives with -1
    // whatever row was passed.
    ds.SendMessageToControls(WM_DATASET_UPDATEROW, 1, 0);
    ds.GotoRecord(0);
    ds.SendMessageToControls(WM_DATASET_UPDATEALL, 1, 0);
    const Log expected = {"OnChangeRecord 1", "OnChangeRecord 0", "msg 3025 0 1", "msg 3029 0 -1"};
    EXPECT_EQ(log, expected);
    // The filter is a local and dies before ds, so it must not stay the active one.
    ds.SetFilter(-1);
}

TEST_F(DataSetTest, CursorQueries)
{
    ds.CreateData(3);
    EXPECT_EQ(ds.GetLastNotNullRecord(), -1);
    ds.GotoRecord(1);
    ds.m_pName->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(ds.GetLastNotNullRecord(), 1);
    // Given a field, the search looks at that field alone: row 1 has a name but no id.
    EXPECT_EQ(ds.GetLastNotNullRecord(ds.m_pId), -1);
    log.clear();
    // Going to the row that is already current runs no hook and sends no message.
    ds.GotoRecord(1);
    EXPECT_TRUE(log.empty());
    ds.GotoRecord(0);
    EXPECT_EQ(ds.GetRowNum(nullptr), QStringLiteral("1"));
    ds.Last();
    EXPECT_EQ(ds.GetCurRecord(), 2);
    ds.Prior();
    EXPECT_EQ(ds.GetCurRecord(), 1);
    ds.ShowActiveRecord();
    EXPECT_EQ(log.back(), "msg 3030 0 1");
    ds.GotoRecord(-5);
    EXPECT_EQ(ds.GetCurRecord(), -1);
    EXPECT_EQ(ds.GetCurRecordPtr(), nullptr);
}

// SetData takes row, field index and value, and writes without moving into edit or marking the set
// modified. The object is stored itself, not as a copy, so it belongs to the set from then on and
// is not deleted here.
TEST_F(DataSetTest, SetDataHandsObjectsOverAndGetDataReads)
{
    ds.CreateData(2);
    CICVariant value;
    value = 42;
    ds.SetData(1, 0, &value);
    auto* object = new CTestObject(3);
    value = object;
    ds.SetData(0, 4, &value);
    EXPECT_EQ(ds.m_pObject->GetAsPointer(ds.GetRecordPtr(0)), object);
    CICVariant read;
    ds.GetData(1, 0, &read);
    EXPECT_EQ(read.GetInt(), 42);
    EXPECT_EQ(ds.GetModified(), 0);
    EXPECT_EQ(ds.GetState(), dsBrowse);
}

TEST_F(DataSetTest, BoundWindowsUnbindWhenEitherSideGoes)
{
    {
        CRecorder temporary(&log);
        ds.AddControl(&temporary);
        // Binding the same window again adds nothing: the count of 2 is recorder and temporary.
        ds.AddControl(&temporary);
        EXPECT_EQ(ds.GetNumControls(), 2);
    }
    EXPECT_EQ(ds.GetNumControls(), 1);
    {
        // The set goes first this time and must remove itself from the recorder, which would
        // otherwise keep a dangling pointer.
        CICDataSet other;
        other.AddControl(&recorder);
        EXPECT_EQ(recorder.GetBoundDataSets().size(), 2u);
    }
    EXPECT_EQ(recorder.GetBoundDataSets().size(), 1u);
}

TEST_F(DataSetTest, RecordsOwnTheirTextsAndObjects)
{
    // Run under the sanitizers: no double free, and every object is gone.
    const int live = CTestObject::s_live;
    {
        CTestDataSet set;
        for (int i = 0; i < 5; ++i)
            set.AddRow(i, QStringLiteral("name %1").arg(i), i);
        set.GotoRecord(1);
        set.Delete();
        set.GotoRecord(0);
        set.Edit();
        set.m_pName->SetAsString(QStringLiteral("edited"));
        set.m_pObject->SetAsPointer(new CTestObject(50));
        set.Cancel();
        set.Insert();
        set.m_pName->SetAsString(QStringLiteral("cancelled"));
        set.m_pObject->SetAsPointer(new CTestObject(60));
        set.Cancel();
        set.Edit();
        set.m_pObject->SetAsPointer(new CTestObject(70));
        set.Post();
        CTestDataSet copy;
        copy.MakeCopyOf(&set, 0, set.GetNumRecords() - 1);
        // Four rows remain after the delete and the two cancels, each with one object once 70 is
        // posted. The copy clones them, giving 8; RecreateData then frees the copy's four.
        EXPECT_EQ(CTestObject::s_live, live + 8);
        copy.RecreateData(2);
        EXPECT_EQ(CTestObject::s_live, live + 4);
    }
    EXPECT_EQ(CTestObject::s_live, live);
}

} // namespace
