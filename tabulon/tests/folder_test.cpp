// Record marks, folders, moves and copying between data sets.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Builds small trees of rows whose Folder field refers to another row's record, and checks that
// edits, undo and copies keep marks and references in step as row numbers shift. CFolderSet adds
// that field behind the inherited ones, and its Row method appends a record before marking or
// filing it. A folder must come before its members, so BuildTree works from the top down. Folders
// reads a tree back as one parent row per record, with -1 for top level. Tests of undo enable
// rollback after the setup, so only the step under test is recorded.
class CFolderSet : public CTestDataSet
{
public:
    CFolderSet()
    {
        m_pFolder = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Folder"))));
        // This must precede any rows: without a folder field MakeFolderRecord does nothing, and
        // AddRecToFolder then refuses the row as a folder.
        SetFolderField(m_pFolder);
    }

    // A row with an id, in a folder (-1: top level), optionally a folder.
    void Row(int id, int folder = -1, bool isFolder = false)
    {
        AddRow(id);
        // AddRow appends, so the new record is the last one. The folder argument is a row number
        // too, not an id.
        const int row = GetNumRecords() - 1;
        if (isFolder)
            MakeFolderRecord(row);
        if (folder >= 0)
            AddRecToFolder(row, folder);
    }

    CICFieldRecordRef* m_pFolder;
};

// 0 F(1) | 1 in 0 | 2 F(3) | 3 in 2 | 4 in 2 | 5 F(6) | 6 in 5 | 7 F(8) in 5 | 8 in 7 | 9 top
void BuildTree(CFolderSet& ds)
{
    // Ids run one ahead of rows here: Row(4, 2) makes row 3 and puts it in the folder at row 2,
    // whose id is 3.
    ds.Row(1, -1, true);
    ds.Row(2, 0);
    ds.Row(3, -1, true);
    ds.Row(4, 2);
    ds.Row(5, 2);
    ds.Row(6, -1, true);
    ds.Row(7, 5);
    ds.Row(8, 5, true);
    ds.Row(9, 7);
    ds.Row(10);
}

std::vector<int> Folders(const CICDataSet& ds)
{
    std::vector<int> folders;
    for (int row = 0; row < ds.GetNumRecords(); ++row)
        folders.push_back(ds.GetFolderRec(row));
    return folders;
}

TEST(FolderTest, MarksChangeOnceAndNotify)
{
    CTestDataSet ds;
    ds.AddRow(1, QStringLiteral("a"));
    ds.AddRow(2, QStringLiteral("b"));
    ds.CreateStringIndex(ds.m_pName);
    ds.EnableRollback(10);
    Log log;
    CRecorder control(&log);
    ds.AddControl(&control);
    ds.GotoRecord(1);
    ds.CommentRecord(1);
    const QString b = QStringLiteral("b");
    CICVariant key;
    key.SetTextRef(b);
    // Commenting takes the record out of the text index, so the indexed search finds nothing. It
    // also sends no message, which the log check below relies on.
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &key, 1), 0);
    EXPECT_EQ(log, (Log{"msg 3028 0 1"}));
    EXPECT_EQ(ds.GetRollbackCount(), 1);
    // The record is already commented, so this call by pointer must add neither a message nor a
    // rollback step.
    ds.CommentRecord(ds.GetRecordPtr(1));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ds.GetRollbackCount(), 1);

    ds.SelectRecord(0);
    ds.SetRecordUsed(0, 0);
    // Marks are separate bits that combine. Use is stored inverted: a record carries a bit only
    // while it is not used, so a plain record reads 0.
    EXPECT_EQ(ds.GetRecordInfo(0), RECORD_SELECTED | RECORD_NOT_USED);
    EXPECT_EQ(ds.GetIsUsed(0), 0);
    ds.SetRecordUsed(0, 1);
    ds.UnSelectRecord(ds.GetRecordPtr(0));
    EXPECT_EQ(ds.GetRecordInfo(0), 0);
    ds.MakeFolderRecord(0);   // no folder field: nothing
    EXPECT_EQ(ds.GetIsFolder(0), 0);
    EXPECT_THROW(ds.CommentRecord(5), CInvalidArgException);
    EXPECT_THROW(ds.GetIsSelected(-1), CInvalidArgException);

    CFolderSet tree;
    tree.Row(1, -1, true);
    tree.CloseFolderRecord(0);
    EXPECT_EQ(tree.GetRecordInfo(0), RECORD_FOLDER | RECORD_FOLDER_CLOSED);
    tree.OpenFolderRecord(0);
    EXPECT_EQ(tree.GetRecordInfo(0), RECORD_FOLDER);
}

TEST(FolderTest, FolderQueries)
{
    CFolderSet ds;
    BuildTree(ds);
    EXPECT_EQ(Folders(ds), (std::vector<int>{-1, 0, -1, 2, 2, -1, 5, 5, 7, -1}));
    // Row 8 is in folder 7, which is in folder 5 at top level, so two steps lead up.
    EXPECT_EQ(ds.GetFolderDepth(8), 2);
    EXPECT_EQ(ds.GetFolderDepth(9), 0);
    EXPECT_EQ(ds.IsFolderEmpty(2), 0);
    // Row 1 is no folder at all; the answer is still 1 because no record refers to it.
    EXPECT_EQ(ds.IsFolderEmpty(1), 1);
    EXPECT_EQ(ds.GetRecordFolderNumberFromStart(0), 0);
    // Folders 0, 2 and 5 are numbered 0, 1 and 2. A member takes the number of its folder, so row
    // 6 in folder 5 gives 2, and a row outside folders gives -1.
    EXPECT_EQ(ds.GetRecordFolderNumberFromStart(6), 2);
    EXPECT_EQ(ds.GetRecordFolderNumberFromStart(9), -1);
    ds.CloseFolderRecord(5);
    // Folder 7, which holds row 8, is open; the closed one is its parent 5, so the search has to
    // climb through all levels.
    EXPECT_EQ(ds.IsRecordInClosedFolder(8), 1);
    EXPECT_EQ(ds.IsRecordInClosedFolder(4), 0);
    // Switching folders off changes only the answers. The references stay, as the calls after
    // switching them on again depend on them.
    ds.SetShowFolders(0);
    EXPECT_EQ(ds.IsRecordInClosedFolder(8), 0);
    EXPECT_EQ(ds.GetRecordFolderNumberFromStart(0), -1);
    ds.SetShowFolders(1);

    EXPECT_EQ(ds.AddRecToFolder(9, 1), 0);   // not a folder
    EXPECT_EQ(ds.AddRecToFolder(1, 2), 0);   // folder after the record
    EXPECT_EQ(ds.AddRecToFolder(9, 2), 1);
    EXPECT_EQ(ds.GetFolderRec(9), 2);
    EXPECT_EQ(ds.AddRecToFolder(9, -1), 1);
    EXPECT_EQ(ds.GetFolderRec(9), -1);
    EXPECT_EQ(ds.m_pFolder->GetIsNull(ds.GetRecordPtr(9)), 1);

    EXPECT_EQ(ds.GetCopyRowStart(), -1);
    ds.SetCopyRowStart(5);
    ds.SetCopyRowEnd(2);
    // The ends were set in reverse, 5 then 2; the getters return them in ascending order.
    EXPECT_EQ(ds.GetCopyRowStart(), 2);
    EXPECT_EQ(ds.GetCopyRowEnd(), 5);
}

TEST(FolderTest, DeletingAFolderTakesItsMembersAndOneUndoBringsThemBack)
{
    CFolderSet ds;
    BuildTree(ds);
    ds.EnableRollback(10);
    // Kept to show that Undo puts back the same record, not a new one at another address.
    BYTE* folder = ds.GetRecordPtr(2);
    ds.GotoRecord(2);
    ds.Delete();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 6, 7, 8, 9, 10}));
    // Rows 2 to 4 are gone, so each later row number drops by three: the folder at row 5 is now 2,
    // and the one at row 7 is now 4.
    EXPECT_EQ(Folders(ds), (std::vector<int>{-1, 0, -1, 2, 2, 4, -1}));
    ds.Undo();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ds.GetRecordPtr(2), folder);
    EXPECT_EQ(ds.GetIsFolder(2), 1);
    EXPECT_EQ(Folders(ds), (std::vector<int>{-1, 0, -1, 2, 2, -1, 5, 5, 7, -1}));
    EXPECT_FALSE(ds.CanUndo());
}

TEST(FolderTest, OpeningFoldersIsOneGroup)
{
    CFolderSet ds;
    BuildTree(ds);
    ds.CloseFolderRecord(5);
    ds.CloseFolderRecord(7);
    ds.CloseFolderRecord(0);
    ds.EnableRollback(10);
    // Only the ancestors of row 8, folders 7 and 5, are opened. Folder 0 is closed too but does
    // not hold the row.
    EXPECT_EQ(ds.OpenAllFoldersOfRecord(8), 2);
    EXPECT_EQ(ds.GetIsFolderClosed(0), 1);
    // Nothing is left to open, and this call must not put a step in front of the group that the
    // next Undo takes back.
    EXPECT_EQ(ds.OpenAllFoldersOfRecord(8), 0);
    ds.Undo();
    EXPECT_EQ(ds.GetIsFolderClosed(5) + ds.GetIsFolderClosed(7), 2);
    EXPECT_EQ(ds.OpenAllFolders(), 3);
    ds.Undo();
    EXPECT_EQ(ds.GetIsFolderClosed(0) + ds.GetIsFolderClosed(5) + ds.GetIsFolderClosed(7), 3);
}

TEST(FolderTest, InsertDataFromCopiesAFolderWithItsMembersAsOneGroup)
{
    CFolderSet source;
    BuildTree(source);
    source.CloseFolderRecord(2);
    source.SelectRecord(3);

    CFolderSet ds;
    for (int i = 0; i < 9; ++i)
        ds.Row(100 + i);
    ds.Row(200, -1, true);
    ds.Row(300, 9);   // row 10, in the folder at row 9
    ds.Row(400);
    ds.GotoRecord(10);
    ds.CommentRecord(10);
    ds.SelectRecord(10);
    ds.EnableRollback(10);
    // A deep copy of the leading bytes, because the record itself may be rewritten in place by the
    // insertion and its undo.
    const QByteArray before = QByteArray(reinterpret_cast<const char*>(ds.GetRecordPtr(10)), 5);

    // Source rows 2 to 4 go in before the current row and become rows 10 to 12. References move by
    // the same distance: source row 3 pointed to row 2, and its copy at row 11 points to row 10.
    EXPECT_EQ(ds.InsertDataFrom(&source, 2, 4), 1);   // a closed folder was copied
    EXPECT_EQ(ds.Ids(), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 3, 4, 5, 300, 400}));
    EXPECT_EQ(ds.GetFolderRec(10), 9);    // the current row's folder
    EXPECT_EQ(ds.GetFolderRec(11), 10);
    EXPECT_EQ(ds.GetFolderRec(12), 10);
    EXPECT_EQ(ds.GetIsFolderClosed(10), 1);
    EXPECT_EQ(ds.GetIsSelected(11), 1);
    // The cursor stays on the record with id 300, which three inserted rows push from row 10 to
    // 13.
    EXPECT_EQ(ds.GetCurRecord(), 13);

    ds.Undo();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 300, 400}));
    // The record after the copied rows keeps its marks.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ds.GetRecordPtr(10)), 5), before);
    EXPECT_EQ(ds.GetFolderRec(10), 9);
    EXPECT_FALSE(ds.CanUndo());
    ds.Redo();
    EXPECT_EQ(ds.GetNumRecords(), 15);
    EXPECT_EQ(ds.GetFolderRec(12), 10);
    EXPECT_EQ(ds.GetRecordInfo(13), BYTE(RECORD_COMMENT | RECORD_SELECTED));

    ds.SetReadOnly(1);
    // Rows 0 and 1 include no closed folder, so the result 0 alone does not prove a refusal; the
    // row count at the end does.
    EXPECT_EQ(ds.InsertDataFrom(&source, 0, 1), 0);
    ds.SetReadOnly(0);
    // The source ends at row 9. The range is rejected before any row is added.
    EXPECT_THROW(ds.InsertDataFrom(&source, 8, 12), CInvalidArgException);
    EXPECT_EQ(ds.GetNumRecords(), 15);
}

// References into a data set's own rows are copied by row: the copy keeps
// none into the source, which may be gone. A folder reference to a row that
// is no folder, as a damaged file may hold, is dropped.
TEST(FolderTest, CopiesReferToTheirOwnRows)
{
    auto source = std::make_unique<CFolderSet>();
    auto* link = static_cast<CICFieldRecordRef*>(source->AddField(new CICFieldRecordRef(source.get(), QStringLiteral("Link"))));
    source->Row(1);
    source->Row(2);
    source->Row(3);
    // The copies have field objects of their own, so the link is found in them by number, not
    // through the pointer into the source.
    const int linkField = source->GetNumFields() - 1;
    for (const auto& [row, target] : {std::pair {0, 2}, std::pair {2, 1}}) {
        source->GotoRecord(row);
        source->Edit();
        link->SetAsPointer(source->GetRecordPtr(target));
        source->Post();
    }
    source->GotoRecord(1);
    source->Edit();
    // Written straight into the field, since AddRecToFolder would refuse a row that is no folder.
    source->m_pFolder->SetAsPointer(source->GetRecordPtr(0));   // row 0 is no folder
    source->Post();

    CICDataSet copy;
    copy.MakeCopyOf(source.get(), 0, 2);
    CICDataSet part;
    part.MakeCopyOf(source.get(), 1, 2);
    // The source is destroyed before the copies are read, so a reference still leading into it
    // would point to freed memory.
    source.reset();
    auto target = [](CICDataSet& set, int field, int row) {
        auto* ref = static_cast<CICFieldRecordRef*>(set.GetField(field));
        EXPECT_EQ(ref->GetRefDataSet(), &set);
        BYTE* record = set.GetRecordPtr(row);
        return ref->GetIsNull(record) ? -1 : set.GetRecordRowNum(ref->GetRefRecord(record));
    };
    EXPECT_EQ(target(copy, linkField, 0), 2);
    EXPECT_EQ(target(copy, linkField, 1), -1);
    EXPECT_EQ(target(copy, linkField, 2), 1);
    EXPECT_EQ(Folders(copy), (std::vector<int> {-1, -1, -1}));
    // Out of the copied range: no reference.
    EXPECT_EQ(target(part, linkField, 0), -1);
    // Source row 2 linked to row 1. With the copy starting at row 1, these become rows 1 and 0.
    EXPECT_EQ(target(part, linkField, 1), 0);
}

TEST(FolderTest, MakeCopyOfAndIsEqualTo)
{
    CFolderSet source;
    BuildTree(source);
    source.GotoRecord(1);
    source.m_pName->SetAsString(QStringLiteral("text"));
    source.m_pObject->SetAsPointer(new CTestObject(4));
    source.CommentRecord(4);
    source.CloseFolderRecord(7);

    CICDataSet copy;
    copy.MakeCopyOf(&source, 0, source.GetNumRecords() - 1);
    // Equality goes by content: the object field holds different pointers in the two sets, as
    // checked below. It is asked both ways round because neither side may be favoured.
    EXPECT_EQ(copy.IsEqualTo(&source), 1);
    EXPECT_EQ(source.IsEqualTo(&copy), 1);
    EXPECT_EQ(Folders(copy), Folders(source));
    ASSERT_NE(copy.GetFolderField(), nullptr);
    EXPECT_EQ(copy.GetFolderField()->GetRefDataSet(), &copy);
    EXPECT_EQ(copy.GetField(5)->GetAsString(copy.GetRecordPtr(0)), QStringLiteral("1"));   // row number
    EXPECT_NE(copy.GetField(4)->GetAsPointer(copy.GetRecordPtr(1)), source.m_pObject->GetAsPointer(source.GetRecordPtr(1)));

    copy.GotoRecord(1);
    copy.GetField(2)->SetAsString(QStringLiteral("other"));
    EXPECT_EQ(copy.IsEqualTo(&source), 0);

    // A range ending at a closed folder brings its hidden members along.
    CICDataSet part;
    // Row 7 is closed and holds row 8, so four rows arrive instead of three. Parents count from
    // the start of the range: row 7 becomes 2, hence the last value.
    part.MakeCopyOf(&source, 5, 7);
    EXPECT_EQ(part.GetNumRecords(), 4);
    EXPECT_EQ(Folders(part), (std::vector<int>{-1, 0, 0, 2}));
    CICDataSet none;
    // An end before the start is a valid empty range: the fields are copied without rows.
    none.MakeCopyOf(&source, 3, 2);
    EXPECT_EQ(none.GetNumRecords(), 0);
    EXPECT_EQ(none.GetNumFields(), source.GetNumFields());
}

TEST(FolderTest, AddFieldDynamicKeepsValuesMarksAndFolders)
{
    CFolderSet ds;
    BuildTree(ds);
    ds.GotoRecord(3);
    ds.m_pName->SetAsString(QStringLiteral("kept"));
    ds.SelectRecord(3);
    auto* extra = new CICFieldInt(QStringLiteral("Extra"));
    ds.AddFieldDynamic(extra);
    ASSERT_EQ(ds.GetNumFields(), 8);
    EXPECT_EQ(ds.GetField(7), extra);
    // Record pointers are fetched anew after the field is added; none from before is used again.
    EXPECT_EQ(ds.GetField(2)->GetAsString(ds.GetRecordPtr(3)), QStringLiteral("kept"));
    EXPECT_EQ(ds.GetIsSelected(3), 1);
    EXPECT_EQ(Folders(ds), (std::vector<int>{-1, 0, -1, 2, 2, -1, 5, 5, 7, -1}));
    for (int row = 0; row < ds.GetNumRecords(); ++row)
        EXPECT_EQ(extra->GetIsNull(ds.GetRecordPtr(row)), 1);
    ds.GotoRecord(0);
    extra->SetAsInteger(5);
    EXPECT_EQ(extra->GetAsInteger(ds.GetRecordPtr(0)), 5);
}

TEST(FolderTest, MovingRecords)
{
    CTestDataSet ds;
    for (int id : {1, 2, 3, 4})
        ds.AddRow(id);
    Log log;
    CRecorder control(&log);
    ds.AddControl(&control);
    ds.GotoRecord(0);
    // GotoRecord sends a message of its own, so the log is emptied to leave only what the move
    // sends.
    log.clear();
    ds.MoveRecordUp();
    EXPECT_TRUE(log.empty());
    ds.GotoRecord(3);
    log.clear();
    ds.MoveRecordUp();
    EXPECT_EQ(ds.GetCurRecord(), 2);
    // The order matters: the row left behind is reported first, then the cursor's change to row 2,
    // then the row moved into.
    EXPECT_EQ(log, (Log{"msg 3027 0 3", "msg 3025 0 2", "msg 3027 0 2"}));
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 4, 3}));
    ds.GotoRecord(3);
    ds.MoveRecordDown();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 4, 3}));
    ds.GotoRecord(0);
    ds.MoveRecordDown();
    EXPECT_EQ(ds.Ids(), (std::vector<int>{2, 1, 4, 3}));
    // A record carries its own row number, so swapping two records must renumber both.
    EXPECT_EQ(tabulon::RecordRow(ds.GetRecordPtr(0)), 0);
    EXPECT_EQ(tabulon::RecordRow(ds.GetRecordPtr(1)), 1);
}

} // namespace
