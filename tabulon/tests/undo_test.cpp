// Undo and redo: steps, groups, fix points, callback steps.

#include "tabulon/tests/fixtures.h"

#include <gtest/gtest.h>

namespace {

// Three records with ids 10, 20 and 30, names a, b and c, and objects of value 1 to 3, in a set
// that records undo steps and logs its events and control messages into one list.
class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddRow(10, QStringLiteral("a"), 1);
        ds.AddRow(20, QStringLiteral("b"), 2);
        ds.AddRow(30, QStringLiteral("c"), 3);
        // Recording starts after the rows are added, so every test begins with an empty history
        // and an undo can't remove these rows. The log is attached later still and begins empty
        // too.
        ds.EnableRollback(100);
        ds.m_log = &log;
        ds.AddControl(&recorder);
    }

    // One call makes exactly one undo step and leaves the cursor on the given row.
    void EditName(int row, const QString& name)
    {
        ds.GotoRecord(row);
        ds.Edit();
        ds.m_pName->SetAsString(name);
        ds.Post();
    }

    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (int row = 0; row < ds.GetNumRecords(); ++row)
            names.push_back(ds.Name(row));
        return names;
    }

    // Keeps the control messages in their order and drops the set's own events and message 3025.
    // Searching backwards from position 0 can match only at the start, so each rfind is a prefix
    // test. The last number of a message is the row.
    Log Messages() const
    {
        Log messages;
        for (const std::string& line : log)
            if (line.rfind("msg", 0) == 0 && line.rfind("msg 3025", 0) != 0)
                messages.push_back(line);
        return messages;
    }

    // Declared before the set and the recorder, which hold its address, so that it is destroyed
    // after both.
    Log log;
    CTestDataSet ds;
    CRecorder recorder{&log};
};

TEST_F(UndoTest, InsertUndoRedo)
{
    ds.GotoRecord(1);
    // The new record takes row 1, the cursor's row, and moves "b" down to row 2.
    ds.Insert();
    ds.m_pName->SetAsString(QStringLiteral("new"));
    ds.Post();
    log.clear();
    // Undoing an insert runs as a deletion: BeforeDelete comes first, AfterDelete last, with one
    // message for row 1 between them.
    ds.Undo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(log.front(), "BeforeDelete");
    EXPECT_EQ(Messages(), (Log{"msg 3024 0 1"}));
    EXPECT_EQ(log.back(), "AfterDelete");
    EXPECT_TRUE(ds.CanRedo());

    log.clear();
    // The redo runs as an insert that is posted, and puts the cursor back on the new record.
    ds.Redo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "new", "b", "c"}));
    EXPECT_EQ(log.front(), "BeforeInsert 1");
    EXPECT_EQ(Messages(), (Log{"msg 3026 0 1"}));
    EXPECT_EQ(log.back(), "AfterPost 0");
    EXPECT_EQ(ds.GetCurRecord(), 1);
}

TEST_F(UndoTest, CancelledInsertLeavesNothingToUndo)
{
    // A draft rolled back to its fix point must not regain a record that
    // was inserted and cancelled.
    ds.SetRollbackFixPoint();
    ds.GotoRecord(1);
    ds.Insert();
    ds.m_pName->SetAsString(QStringLiteral("never posted"));
    log.clear();
    // Cancelling a new record sends the same delete message and event as undoing a posted one, but
    // must leave no step behind.
    ds.Cancel();
    EXPECT_EQ(Messages(), (Log{"msg 3024 0 1"}));
    EXPECT_EQ(log.front(), "BeforeDelete");
    // The one step left is the fix point itself, which counts as a step; recording stays on.
    EXPECT_EQ(ds.GetRollbackCount(), 1);
    EXPECT_EQ(ds.GetUndoType(), rbFixPoint);
    EXPECT_EQ(ds.IsRollbackEnabled(), 1);
    // The fix point is taken back as well, so nothing is left to undo.
    ds.UndoToFixPoint();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_FALSE(ds.CanUndo());
}

TEST_F(UndoTest, EditUndoSendsTwoUpdatesRedoOne)
{
    EditName(0, QStringLiteral("changed"));
    log.clear();
    // An undone edit sends the update message twice for its row and a redone one sends it once;
    // both end with AfterPost 1.
    ds.Undo();
    EXPECT_EQ(ds.Name(0), QStringLiteral("a"));
    EXPECT_EQ(Messages(), (Log{"msg 3027 0 0", "msg 3027 0 0"}));
    EXPECT_EQ(log.back(), "AfterPost 1");
    log.clear();
    ds.Redo();
    EXPECT_EQ(ds.Name(0), QStringLiteral("changed"));
    EXPECT_EQ(Messages(), (Log{"msg 3027 0 0"}));
    EXPECT_EQ(log.back(), "AfterPost 1");
}

TEST_F(UndoTest, DeleteUndoBringsBackTheSameRecord)
{
    const int live = CTestObject::s_live;
    // The addresses of the record and its object are kept to show that the undo puts back the very
    // same ones, not copies.
    BYTE* record = ds.GetRecordPtr(1);
    void* object = ds.m_pObject->GetAsPointer(record);
    ds.GotoRecord(1);
    ds.Delete();
    EXPECT_EQ(CTestObject::s_live, live);   // kept by the undo step
    ds.Undo();
    EXPECT_EQ(ds.GetRecordPtr(1), record);
    EXPECT_EQ(ds.m_pObject->GetAsPointer(record), object);
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    ds.Redo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "c"}));
    // After the redo the deleted record belongs to the undo step again, so dropping the history
    // frees it together with its object: one live object fewer.
    ds.DisableRollback();
    EXPECT_EQ(CTestObject::s_live, live - 1);
}

TEST_F(UndoTest, FixPointThreeEditsAndUndoToFixPoint)
{
    ds.SetRollbackFixPoint();
    EditName(0, QStringLiteral("x"));
    EditName(1, QStringLiteral("y"));
    ds.GotoRecord(2);
    ds.Edit();
    ds.m_pId->SetAsInteger(99);
    // The step has to keep the old object, of value 3, for as long as the edit can be undone; the
    // check below finds it back in the record.
    ds.m_pObject->SetAsPointer(new CTestObject(77));
    ds.Post();
    ds.UndoToFixPoint();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(ds.Ids(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(static_cast<CTestObject*>(ds.m_pObject->GetAsPointer(ds.GetRecordPtr(2)))->m_value, 3);
    EXPECT_FALSE(ds.CanUndo());
    // Position -1 means that no step is in effect: the three edits and the fix point before them
    // are all undone.
    EXPECT_EQ(ds.GetRollbackPosition(), -1);
    // Redo stops on the fix point it repeats first; the edits follow it.
    ds.RedoToFixPoint();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    // No other fix point follows, so this call runs through all three edits to the end of the
    // history.
    ds.RedoToFixPoint();
    EXPECT_EQ(Names(), (std::vector<QString>{"x", "y", "c"}));
    EXPECT_EQ(ds.Id(2), 99);
}

TEST_F(UndoTest, OneUndoTakesBackAGroup)
{
    ds.SaveRollbackBegin();
    EditName(0, QStringLiteral("1"));
    EditName(1, QStringLiteral("2"));
    ds.CommentRecord(2);
    ds.GotoRecord(0);
    ds.Delete();
    ds.AddRow(40);
    ds.SaveRollbackEnd();
    // Begin and end marks count as steps: two marks, two edits, one comment, one delete and one
    // added row make 7.
    EXPECT_EQ(ds.GetRollbackCount(), 7);
    // From the end mark a single undo goes back to the begin mark, and a single redo below repeats
    // the whole group.
    ds.Undo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(ds.GetIsComment(2), 0);
    EXPECT_FALSE(ds.CanUndo());
    ds.Redo();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{20, 30, 40}));
    // The commented record, id 30, was on row 2 and is on row 1 now that the delete of row 0 is
    // repeated.
    EXPECT_EQ(ds.GetIsComment(1), 1);
}

TEST_F(UndoTest, CallbackStepRunsOnUndoOnly)
{
    // Notes every call with its hint and the first three bytes of its block, so that the test can
    // tell how often the step ran and with what data.
    struct Holder : CObject
    {
        void Restore(int hint, BYTE* data)
        {
            calls.push_back(hint);
            blocks.push_back(QByteArray(reinterpret_cast<const char*>(data), 3));
        }
        std::vector<int> calls;
        std::vector<QByteArray> blocks;
    } holder;
    const BYTE data[3] = {'k', 'v', '!'};
    ds.SaveRollbackFunction(&holder, data, 3, &Holder::Restore);
    // This edit lies on top of the callback step, so the first undo takes back only the edit and
    // the second one reaches the callback, with hint -1.
    EditName(0, QStringLiteral("z"));
    ds.Undo();
    EXPECT_TRUE(holder.calls.empty());
    ds.Undo();
    ASSERT_EQ(holder.calls, std::vector<int>{-1});
    EXPECT_EQ(holder.blocks.front(), QByteArray("kv!"));
    EXPECT_EQ(ds.GetRollbackPosition(), -1);
    // The first redo passes over the callback step without calling it, the second repeats the
    // edit; the number of calls stays at one.
    ds.Redo();
    ds.Redo();
    EXPECT_EQ(holder.calls.size(), 1u);
    EXPECT_EQ(ds.Name(0), QStringLiteral("z"));
}

TEST_F(UndoTest, MarksFoldersAndMovesAreUndone)
{
    ds.CommentRecord(1);
    log.clear();
    ds.Undo();
    EXPECT_EQ(ds.GetIsComment(1), 0);
    EXPECT_EQ(Messages(), (Log{"msg 3028 0 1"}));

    // A set of its own with a folder field, which has to be named by SetFolderField before records
    // are made folders.
    CTestDataSet tree;
    auto* folder = new CICFieldRecordRef(&tree, QStringLiteral("Folder"));
    tree.AddField(folder);
    tree.SetFolderField(folder);
    tree.AddRow(1);
    tree.AddRow(2);
    tree.EnableRollback(10);
    tree.MakeFolderRecord(0);
    tree.AddRecToFolder(1, 0);
    tree.CloseFolderRecord(0);
    Log treeLog;
    CRecorder control(&treeLog);
    // Added only after the folder is closed, so the log holds nothing but the messages of the
    // undo: 3031 and then 3028, both for row 0.
    tree.AddControl(&control);
    tree.Undo();
    EXPECT_EQ(tree.GetIsFolderClosed(0), 0);
    EXPECT_EQ(treeLog, (Log{"msg 3031 0 0", "msg 3028 0 0"}));

    ds.GotoRecord(2);
    // Swaps rows 2 and 1, and the cursor goes along with the moved record.
    ds.MoveRecordUp();
    EXPECT_EQ(ds.GetCurRecord(), 1);
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "c", "b"}));
    ds.Undo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    ds.Redo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "c", "b"}));
}

TEST_F(UndoTest, MoveStepsAndTheirMessages)
{
    // Both message lists start at the row the record was moved from and go on to the row it went
    // to. An undo sends 3027 and 3028 for each of the two rows, a redo only 3027.
    struct Case { int row; bool down; eRBType type; Log undo; Log redo; std::vector<QString> moved; };
    const Case cases[] = {
        {0, true, rbMoveDown, {"msg 3027 0 0", "msg 3028 0 0", "msg 3027 0 1", "msg 3028 0 1"},
         {"msg 3027 0 0", "msg 3027 0 1"}, {"b", "a", "c"}},
        {2, false, rbMoveUp, {"msg 3027 0 2", "msg 3028 0 2", "msg 3027 0 1", "msg 3028 0 1"},
         {"msg 3027 0 2", "msg 3027 0 1"}, {"a", "c", "b"}},
    };
    for (const Case& c : cases) {
        ds.GotoRecord(c.row);
        c.down ? ds.MoveRecordDown() : ds.MoveRecordUp();
        EXPECT_EQ(ds.GetUndoType(), c.type);
        EXPECT_EQ(Names(), c.moved);
        log.clear();
        ds.Undo();
        EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
        EXPECT_EQ(Messages(), c.undo) << c.row;
        log.clear();
        ds.Redo();
        EXPECT_EQ(Names(), c.moved);
        EXPECT_EQ(Messages(), c.redo) << c.row;
        // Puts the rows back to a, b, c, the order the next case starts from.
        ds.Undo();
    }
}

TEST_F(UndoTest, NewStepDropsTheRedoTailAndRecordingOffRecordsNothing)
{
    EditName(0, QStringLiteral("x"));
    ds.Undo();
    EXPECT_TRUE(ds.CanRedo());
    // The undone edit of row 0 is dropped when this one is recorded, so the count is 1 and not 2.
    EditName(1, QStringLiteral("y"));
    EXPECT_FALSE(ds.CanRedo());
    EXPECT_EQ(ds.GetRollbackCount(), 1);

    // A read-only set offers no undo, although the step for row 1 is still there.
    ds.SetReadOnly(1);
    EXPECT_FALSE(ds.CanUndo());
    ds.SetReadOnly(0);

    // Drops the step that was left and stops recording: neither the edit nor the fix point below
    // is counted.
    ds.DisableRollback();
    EditName(2, QStringLiteral("z"));
    ds.SetRollbackFixPoint();
    EXPECT_EQ(ds.GetRollbackCount(), 0);
    EXPECT_FALSE(ds.CanUndo());
    EXPECT_FALSE(ds.CanRedo());
}

// Steps are kept in chunks: a history longer than one chunk, cut back
// across a chunk's edge by a new step and made again after a clear, still
// undoes and redoes every step in order.
TEST_F(UndoTest, LongHistoryAcrossChunks)
{
    for (int i = 0; i < 600; ++i)
        EditName(0, QStringLiteral("n%1").arg(i));
    ASSERT_EQ(ds.GetRollbackCount(), 600);
    // The names run from n0 to n599. With 350 steps undone 250 are still in effect, the last being
    // n249; 100 redone make it 350 and n349.
    for (int i = 0; i < 350; ++i)
        ds.Undo();
    EXPECT_EQ(ds.Name(0), QStringLiteral("n249"));
    for (int i = 0; i < 100; ++i)
        ds.Redo();
    EXPECT_EQ(ds.Name(0), QStringLiteral("n349"));
    // Cuts off the 250 steps that are still undone and adds its own: 350 + 1 = 351.
    EditName(1, QStringLiteral("y"));
    EXPECT_EQ(ds.GetRollbackCount(), 351);
    EXPECT_FALSE(ds.CanRedo());
    while (ds.CanUndo())
        ds.Undo();
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));

    // Clears while all 351 steps are undone; recording goes on, and the next edits count from
    // zero.
    ds.ClearRollbackInfo();
    for (int i = 0; i < 300; ++i)
        EditName(2, QStringLiteral("m%1").arg(i));
    EXPECT_EQ(ds.GetRollbackCount(), 300);
    // Of m0 to m299 the last is taken back, which leaves m298; undoing the other 299 brings back
    // the first name.
    ds.Undo();
    EXPECT_EQ(ds.Name(2), QStringLiteral("m298"));
    while (ds.CanUndo())
        ds.Undo();
    EXPECT_EQ(ds.Name(2), QStringLiteral("c"));
}

// A clear reads only the steps that may own something: each kind of step,
// done, undone and redone, on both sides of the undo position, must still
// give back its record, its objects and its callback exactly once, however
// the history goes, and nothing from before the clear may come back.
TEST(UndoClearTest, EveryOwnedRecordGoesOnceAndTheOldHistoryStaysGone)
{
    // The four ways a history can end: cleared, switched off, cleared together with the records,
    // or destroyed with the set.
    enum How { Clear, Disable, ClearWithData, Destroy };
    for (How how : {Clear, Disable, ClearWithData, Destroy}) {
        SCOPED_TRACE(int(how));
        const int liveBefore = CTestObject::s_live;
        // The use count tells whether a step still holds the callback, and the number whether it
        // was ever called. It lives outside the set's block, so both can be read after the set is
        // gone.
        auto callback = std::make_shared<int>(0);
        {
            auto ds = std::make_unique<CTestDataSet>();
            // Six records with an object each; the records inserted later have none, so the count
            // of live objects follows these six alone.
            for (int i = 0; i < 6; ++i)
                ds->AddRow(i, QStringLiteral("r%1").arg(i), i);
            ds->EnableRollback(1000);
            auto edit = [&](int row, const QString& name) {
                ds->GotoRecord(row);
                ds->Edit();
                ds->m_pName->SetAsString(name);
                ds->Post();
            };
            auto insert = [&](int row, const QString& name) {
                ds->GotoRecord(row);
                ds->Insert();
                ds->m_pName->SetAsString(name);
                ds->Post();
            };
            // Many steps that own nothing, beyond a chunk, between the ones
            // that do.
            for (int i = 0; i < 300; ++i)
                ds->SetRollbackFixPoint();
            edit(0, QStringLiteral("e0"));
            ds->GotoRecord(5);
            // Takes out r5: from here on only this step holds the record and its object.
            ds->Delete();
            ds->SaveRollbackFunction(nullptr, reinterpret_cast<const BYTE*>("kv"), 2,
                                     [callback](CObject*, int, BYTE*) { ++*callback; });
            insert(1, QStringLiteral("i1"));
            ds->Undo(); // the insert's step now holds the record it took out
            ds->Redo(); // and gives it back
            for (int i = 0; i < 300; ++i)
                ds->SetRollbackFixPoint();
            insert(2, QStringLiteral("i2"));
            // Row 3 is r1 by now, as i1 and i2 were inserted above it; undoing this edit below
            // gives it back the name r1.
            edit(3, QStringLiteral("e3"));
            ds->GotoRecord(0);
            ds->Delete();
            insert(0, QStringLiteral("i0"));
            ds->Undo(); // undone insert: holds its record
            ds->Undo(); // undone delete: holds nothing
            ds->Undo(); // undone edit: holds the other version
            ASSERT_TRUE(ds->CanRedo());
            // What is left after the three undos: e0 keeps its edit, i1 and i2 stay inserted, r1
            // has its old name again and r5 stays deleted.
            const std::vector<QString> kept = {QStringLiteral("e0"), QStringLiteral("i1"), QStringLiteral("i2"),
                                               QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
                                               QStringLiteral("r4")};
            std::vector<QString> names;
            for (int row = 0; row < ds->GetNumRecords(); ++row)
                names.push_back(ds->Name(row));
            ASSERT_EQ(names, kept);
            // One reference is the local one, the other is in the callback step.
            EXPECT_EQ(callback.use_count(), 2);

            switch (how) {
            case Clear: ds->ClearRollbackInfo(); break;
            case Disable: ds->DisableRollback(); break;
            case ClearWithData: ds->ClearRollbackInfoAndData(); break;
            case Destroy: ds.reset(); break;
            }
            // The step's copy has to be released in all four cases, without the callback being
            // run.
            EXPECT_EQ(callback.use_count(), 1);
            if (ds != nullptr) {
                // The objects of e0 and r1 to r4 live on in the set, while r5's went with its
                // delete step. Clearing the data too leaves none.
                EXPECT_EQ(CTestObject::s_live - liveBefore, how == ClearWithData ? 0 : 5);
                EXPECT_FALSE(ds->CanUndo());
                EXPECT_FALSE(ds->CanRedo());
                EXPECT_EQ(ds->GetRollbackCount(), 0);
                if (how != ClearWithData) {
                    // Needed after DisableRollback, which turned recording off.
                    ds->EnableRollback(1000);
                    edit(0, QStringLiteral("after"));
                    ds->Undo();
                    // Only one step was recorded since the clear, so this second undo finds
                    // nothing to take back. Reaching the old history would change e0 or the number
                    // of records.
                    ds->Undo();
                    EXPECT_EQ(ds->Name(0), QStringLiteral("e0"));
                    EXPECT_EQ(ds->GetNumRecords(), int(kept.size()));
                    ds->Redo();
                    EXPECT_EQ(ds->Name(0), QStringLiteral("after"));
                    EXPECT_FALSE(ds->CanRedo());
                }
            }
        }
        // Equal counts show that no object was left behind and none was freed twice, also where
        // the set was destroyed with its history still full.
        EXPECT_EQ(CTestObject::s_live, liveBefore);
        EXPECT_EQ(*callback, 0);
    }
}

} // namespace
