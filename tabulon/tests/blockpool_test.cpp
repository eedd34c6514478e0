// Records and short texts from pools: blocks keep their address, freed ones
// come back zero-filled, every block goes back to its own pool whoever frees
// it, and a pool outlives its owner while blocks of it are out.

#include "tabulon/tests/fixtures.h"

#include "tabulon/blockpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

TEST(BlockPool, FreedBlocksComeBackZeroFilled)
{
    CICBlockPool* pool = CICBlockPool::Create(40);
    std::vector<BYTE*> blocks;
    for (int i = 0; i < 100; ++i) {
        BYTE* block = pool->Allocate();
        std::memset(block, 0xAB, 40);
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<BYTE*>(blocks.begin(), blocks.end()).size(), 100u);
    CICBlockPool::Free(blocks[7]);
    BYTE* again = pool->Allocate();
    EXPECT_EQ(again, blocks[7]);
    EXPECT_EQ(std::count(again, again + 40, BYTE(0)), 40);
    // The owner goes first; the pool stays while its blocks are out.
    pool->ReleaseOwner();
    for (BYTE* block : blocks)
        CICBlockPool::Free(block);
}

TEST(BlockPool, AnEmptiedPoolCutsItsBlocksAgainInOrderButNeverOneStillOut)
{
    // Enough blocks for several chunks of growing size.
    constexpr int kCount = 300;
    CICBlockPool* pool = CICBlockPool::Create(40);
    std::vector<BYTE*> first;
    for (int i = 0; i < kCount; ++i) {
        first.push_back(pool->Allocate());
        std::memset(first.back(), 0xAB, 40);
    }
    // All but one back, in a scattered order: the one out stays out.
    BYTE* kept = first[137];
    for (int i = 0; i < kCount; ++i)
        if (BYTE* block = first[size_t(i * 7 % kCount)]; block != kept)
            CICBlockPool::Free(block);
    std::set<BYTE*> second;
    for (int i = 0; i < kCount; ++i) {
        BYTE* block = pool->Allocate();
        EXPECT_EQ(std::count(block, block + 40, BYTE(0)), 40);
        std::memset(block, 0xCD, 40);
        second.insert(block);
    }
    EXPECT_EQ(second.size(), size_t(kCount));
    EXPECT_EQ(second.count(kept), 0u);
    EXPECT_EQ(kept[0], 0xAB);
    // Every block back, the last one too: the blocks come again from the
    // first chunk on, in the order they were first cut.
    for (BYTE* block : second)
        CICBlockPool::Free(block);
    CICBlockPool::Free(kept);
    for (int i = 0; i < kCount; ++i) {
        BYTE* block = pool->Allocate();
        EXPECT_EQ(std::count(block, block + 40, BYTE(0)), 40);
        EXPECT_EQ(block, first[size_t(i)]) << i;
    }
    pool->ReleaseOwner();
    // The pool goes when its last block does; blocks handed out after the
    // restart are freed like any other.
    for (int i = 0; i < kCount; ++i)
        CICBlockPool::Free(first[size_t(i)]);
}

TEST(BlockPool, ChunksOfADeadPoolServeTheNextPoolsOfTheThread)
{
    // On a thread of its own: what the thread keeps goes when it ends.
    std::thread([] {
        for (size_t size : {40u, 700u, 70000u}) {
            SCOPED_TRACE(size);
            std::set<BYTE*> first;
            CICBlockPool* pool = CICBlockPool::Create(size);
            for (int i = 0; i < 60; ++i) {
                BYTE* block = pool->Allocate();
                std::memset(block, 0xCD, size);
                first.insert(block);
            }
            pool->ReleaseOwner();
            for (BYTE* block : first)
                CICBlockPool::Free(block);
            // Blocks of the next pool are distinct, zero-filled and cut from
            // the dead pool's chunks where they fit the kept sizes.
            CICBlockPool* next = CICBlockPool::Create(size);
            std::set<BYTE*> again;
            for (int i = 0; i < 60; ++i) {
                BYTE* block = next->Allocate();
                EXPECT_EQ(std::count(block, block + size, BYTE(0)), std::ptrdiff_t(size));
                std::memset(block, 0xEF, size);
                again.insert(block);
            }
            EXPECT_EQ(again.size(), 60u);
            if (size < 1000) {
                EXPECT_TRUE(std::any_of(again.begin(), again.end(), [&](BYTE* b) { return first.count(b) != 0; }));
            }
            next->ReleaseOwner();
            for (BYTE* block : again)
                CICBlockPool::Free(block);
        }
    }).join();
}

TEST(BlockPool, TextsOfEveryLengthRoundTrip)
{
    tabulon::TextPools pools;
    std::vector<char16_t*> texts;
    for (int length = 0; length < 100; ++length) {
        const QString text(length, QChar(u'ж'));
        texts.push_back(tabulon::NewText(text, length % 2 ? &pools : nullptr));
        EXPECT_EQ(tabulon::ReadText(texts.back()), text);
    }
    // Freed buffers come back for shorter texts without what they held.
    for (char16_t* text : texts)
        tabulon::FreeText(text);
    texts.clear();
    for (int length = 99; length >= 0; --length) {
        const QString text(length / 3, QChar(u'q'));
        texts.push_back(tabulon::NewText(text, &pools));
        EXPECT_EQ(tabulon::ReadText(texts.back()), text);
    }
    for (char16_t* text : texts)
        tabulon::FreeText(text);
}

TEST(BlockPool, RecordsKeepTheirAddressThroughDeleteAndUndo)
{
    auto ds = std::make_unique<CTestDataSet>();
    ds->EnableRollback(100);
    for (int i = 0; i < 200; ++i)
        ds->AddRow(i, QString(i % 70, QChar(u'a' + i % 26)));
    BYTE* record = ds->GetRecordPtr(50);
    const QString name = ds->Name(50);
    ds->GotoRecord(50);
    ds->Delete();
    EXPECT_EQ(ds->Id(50), 51);
    // A new record does not take the deleted one's block: undo keeps it.
    ds->AddRow(1000, QStringLiteral("новая"));
    EXPECT_NE(ds->GetRecordPtr(ds->GetNumRecords() - 1), record);
    ds->Undo();
    ds->Undo();
    ASSERT_EQ(ds->GetRecordPtr(50), record);
    EXPECT_EQ(ds->Name(50), name);
    // Edits move texts between the record and the edit buffer.
    ds->GotoRecord(50);
    ds->Edit();
    ds->m_pName->SetAsString(QString(40, QChar(u'щ')));
    ds->Post();
    ds->Undo();
    EXPECT_EQ(ds->Name(50), name);
    // The set goes with undo steps holding blocks and texts.
    ds->GotoRecord(10);
    ds->Delete();
    ds.reset();
}

TEST(BlockPool, ASetEmptiedAndFilledAgainKeepsEveryTextAndObjectOnce)
{
    // Emptied as a run from scratch empties a table: with its history
    // dropped first, with the history still holding blocks, and in the
    // middle of an edit whose buffer holds copies; or both dropped with the
    // objects handed to the caller.
    enum class Before { DropHistory, KeepHistory, Editing, DropBothAtOnce, HandObjectsOver };
    for (Before before : {Before::DropHistory, Before::KeepHistory, Before::Editing, Before::DropBothAtOnce,
                          Before::HandObjectsOver}) {
        SCOPED_TRACE(int(before));
        const int liveBefore = CTestObject::s_live;
        {
            CTestDataSet ds;
            ds.EnableRollback(1000);
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < 120; ++i)
                    ds.AddRow(i, QString(1 + i % 40, QChar(u'а' + i % 32)), i);
                // Steps that hold a deleted record and an edit's old copy.
                ds.GotoRecord(5);
                ds.Delete();
                ds.GotoRecord(7);
                ds.Edit();
                ds.m_pName->SetAsString(QStringLiteral("правка"));
                ds.Post();
                if (before == Before::Editing) {
                    ds.GotoRecord(9);
                    ds.Edit();
                    ds.m_pName->SetAsString(QString(50, QChar(u'ы')));
                }
                if (before == Before::DropBothAtOnce) {
                    // The objects of the records and of the steps' copies go
                    // first, each once, from the highest address down.
                    const int liveNow = CTestObject::s_live;
                    std::vector<const void*> deleted;
                    CTestObject::s_deleted = &deleted;
                    ds.ClearRollbackInfoAndData();
                    CTestObject::s_deleted = nullptr;
                    EXPECT_EQ(int(deleted.size()), liveNow - liveBefore);
                    EXPECT_TRUE(std::is_sorted(deleted.begin(), deleted.end(), std::greater<>()));
                    EXPECT_FALSE(ds.CanUndo());
                } else if (before == Before::HandObjectsOver) {
                    // The same objects, in the same order, alive till the
                    // caller deletes them; the set is emptied as before.
                    const int liveNow = CTestObject::s_live;
                    std::vector<CICDataObject*> handed;
                    ds.SetDroppedObjects(&handed);
                    ds.ClearRollbackInfoAndData();
                    ds.SetDroppedObjects(nullptr);
                    EXPECT_EQ(CTestObject::s_live, liveNow);
                    EXPECT_EQ(int(handed.size()), liveNow - liveBefore);
                    EXPECT_TRUE(std::is_sorted(handed.begin(), handed.end(), std::greater<>()));
                    EXPECT_FALSE(ds.CanUndo());
                    for (CICDataObject* object : handed)
                        delete object;
                    EXPECT_EQ(CTestObject::s_live, liveBefore);
                } else {
                    if (before == Before::DropHistory)
                        ds.ClearRollbackInfo();
                    ds.RecreateData(0);
                }
                ASSERT_EQ(ds.GetNumRecords(), 0);
            }
            // Filled once more: every value reads back as written, and
            // undo of a delete brings back the record it took.
            for (int i = 0; i < 120; ++i)
                ds.AddRow(i, QString(1 + i % 40, QChar(u'я' - i % 32)), 1000 + i);
            for (int i = 0; i < 120; ++i) {
                ASSERT_EQ(ds.Name(i), QString(1 + i % 40, QChar(u'я' - i % 32))) << i;
                auto* object = static_cast<CTestObject*>(ds.m_pObject->GetAsPointer(ds.GetRecordPtr(i)));
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(object->m_value, 1000 + i);
            }
            BYTE* record = ds.GetRecordPtr(60);
            ds.GotoRecord(60);
            ds.Delete();
            ds.Undo();
            EXPECT_EQ(ds.GetRecordPtr(60), record);
            EXPECT_EQ(ds.Name(60), QString(1 + 60 % 40, QChar(u'я' - 60 % 32)));
        }
        EXPECT_EQ(CTestObject::s_live, liveBefore);
    }
}
