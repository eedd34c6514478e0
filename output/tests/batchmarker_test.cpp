#include "output/batchmarker.h"

#include "platform/exceptions.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace {

CICBatchMarkerDetalInfo Box(double l, double b, double w, double h, const QString& name = QString())
{
    return CICBatchMarkerDetalInfo(0, 0, CICDPoint(), CICDRect(l, b + h, l + w, b), name);
}

struct Fixture : ::testing::Test
{
    void SetUp() override
    {
        rec = kv::CurrentRecordingService();
        ASSERT_NE(rec, nullptr);
        rec->Clear();
        bm.RemoveAll();
    }
    kv::RecordingMessageService* rec = nullptr;
    CICBatchMarker bm;
};

using BatchMarkerTest = Fixture;

TEST_F(BatchMarkerTest, SingleItemGoesToOriginEvenWhenTooTall)
{
    bm.Add(Box(5, 7, 20, 300, "A"));
    bm.m_dWidthLimit = 100;
    bm.Arrange(0, 0);
    const CICBatchMarkerDetalInfo& a = bm.GetAt(0);
    EXPECT_EQ(a.m_nPlaced, 1);
    // The shift carries the rectangle's corner (5, 7) onto (0, 0).
    EXPECT_DOUBLE_EQ(a.m_ptPosition.x, -5);
    EXPECT_DOUBLE_EQ(a.m_ptPosition.y, -7);
    const CICDRect r = bm.GetBoundingRect();
    EXPECT_DOUBLE_EQ(r.left, 0);
    EXPECT_DOUBLE_EQ(r.bottom, 0);
    EXPECT_DOUBLE_EQ(r.right, 15);
    EXPECT_DOUBLE_EQ(r.top, 293);
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(BatchMarkerTest, SecondSquareGoesOnTopOrBesideByWidthLimit)
{
    struct Case { double limit; double x, y; } cases[] = {
        {10, 10, 0},     // on top would reach 20 > 10
        {100, 0, 10},    // smallest x wins
        {20, 0, 10},     // top edge exactly on the limit is allowed
    };
    for (const Case& c : cases) {
        bm.RemoveAll();
        bm.Add(Box(0, 0, 10, 10, "A"));
        bm.Add(Box(0, 0, 10, 10, "B"));
        bm.m_dWidthLimit = c.limit;
        bm.Arrange(0, 0);
        const CICBatchMarkerDetalInfo& b = bm.GetAt(1);
        EXPECT_EQ(b.m_nPlaced, 1) << c.limit;
        EXPECT_DOUBLE_EQ(b.m_ptPosition.x, c.x) << c.limit;
        EXPECT_DOUBLE_EQ(b.m_ptPosition.y, c.y) << c.limit;
    }
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(BatchMarkerTest, GapSeparatesAndExtentCoversLayout)
{
    bm.Add(Box(0, 0, 30, 20, "A"));
    bm.Add(Box(0, 0, 10, 10, "B"));
    bm.Add(Box(0, 0, 40, 15, "C"));
    bm.m_dWidthLimit = 40;
    bm.m_dGap = 5;
    bm.Arrange(0, 0);
    // B on top of A at (0, 25); C does not fit above (25+15 > 40) -> right of A.
    EXPECT_DOUBLE_EQ(bm.GetAt(1).m_ptPosition.x, 0);
    EXPECT_DOUBLE_EQ(bm.GetAt(1).m_ptPosition.y, 25);
    EXPECT_DOUBLE_EQ(bm.GetAt(2).m_ptPosition.x, 15);
    EXPECT_DOUBLE_EQ(bm.GetAt(2).m_ptPosition.y, 25);
    const CICDRect r = bm.GetBoundingRect();
    EXPECT_DOUBLE_EQ(r.right, 55);
    EXPECT_DOUBLE_EQ(r.top, 40);
}

TEST_F(BatchMarkerTest, ZeroWidthLimitLeavesLaterItemsUnplacedWithMessages)
{
    bm.Add(Box(0, 0, 10, 10, "A"));
    bm.Add(Box(3, 4, 10, 10, "B"));
    bm.Add(Box(0, 0, 10, 10, "C"));
    bm.Arrange(0, 0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(bm.GetAt(i).m_nPlaced, 0);
        EXPECT_DOUBLE_EQ(bm.GetAt(i).m_ptPosition.x, 0);   // not shifted by the origin
        EXPECT_DOUBLE_EQ(bm.GetAt(i).m_ptPosition.y, 0);
    }
    ASSERT_EQ(rec->shown.size(), 2);
    EXPECT_EQ(rec->shown[0].text, QString::fromUtf8("Объект \"B\" не помещается по ширине"));
    EXPECT_EQ(rec->shown[1].text, QString::fromUtf8("Объект \"C\" не помещается по ширине"));
    EXPECT_EQ(rec->shown[0].style, unsigned(kv::MsgOk));
    // Unplaced items do not count in the extent.
    EXPECT_DOUBLE_EQ(bm.GetBoundingRect().right, 10);
    EXPECT_DOUBLE_EQ(bm.GetBoundingRect().top, 10);
}

TEST_F(BatchMarkerTest, ConflictAllowsUpToOneUnitOverlap)
{
    // A (20x10) at the origin, B (5x10) on top of it at (0, 10). C's
    // candidate "on top of A, right edges aligned" lies at (20 - wC, 10) and
    // overlaps B by wC - 15: half a unit is allowed, one and a half is not.
    struct Case { double wC; double x; } cases[] = {{15.5, 4.5}, {16.5, 5}};
    for (const Case& c : cases) {
        bm.RemoveAll();
        bm.Add(Box(0, 0, 20, 10, "A"));
        bm.Add(Box(0, 0, 5, 10, "B"));
        bm.Add(Box(0, 0, c.wC, 10, "C"));
        bm.m_dWidthLimit = 20;
        bm.Arrange(0, 0);
        EXPECT_DOUBLE_EQ(bm.GetAt(1).m_ptPosition.x, 0);
        EXPECT_DOUBLE_EQ(bm.GetAt(1).m_ptPosition.y, 10);
        EXPECT_EQ(bm.GetAt(2).m_nPlaced, 1);
        EXPECT_DOUBLE_EQ(bm.GetAt(2).m_ptPosition.x, c.x) << c.wC;
        EXPECT_DOUBLE_EQ(bm.GetAt(2).m_ptPosition.y, 10) << c.wC;
    }
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(BatchMarkerTest, NegativeCoordinatesWithinToleranceAreAccepted)
{
    // A negative gap puts "on top of A" just below zero and "right of A"
    // just left of it; the first one stays best within the tolerance.
    struct Case { double gap; int placed; double y; } cases[] = {
        {-10.00005, 1, -0.00005},
        {-10.0002, 0, 0},
    };
    for (const Case& c : cases) {
        bm.RemoveAll();
        rec->Clear();
        bm.Add(Box(0, 0, 10, 10, "A"));
        bm.Add(Box(0, 0, 10, 10, "B"));
        bm.m_dWidthLimit = 100;
        bm.m_dGap = c.gap;
        bm.Arrange(0, 0);
        EXPECT_EQ(bm.GetAt(1).m_nPlaced, c.placed) << c.gap;
        EXPECT_DOUBLE_EQ(bm.GetAt(1).m_ptPosition.x, 0) << c.gap;
        EXPECT_NEAR(bm.GetAt(1).m_ptPosition.y, c.y, 1e-9) << c.gap;
        EXPECT_EQ(rec->shown.size(), c.placed ? 0 : 1) << c.gap;
    }
}

TEST_F(BatchMarkerTest, SortLeavesTrailingItemsInPlace)
{
    const double widths[] = {10, 30, 20, 50, 40};
    for (int i = 0; i < 5; ++i)
        bm.Add(Box(0, 0, widths[i], 5, QString::number(widths[i])));
    bm.m_dWidthLimit = 1000;
    bm.Arrange(1, 2);
    const char* expected[] = {"30", "20", "10", "50", "40"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bm.GetAt(i).m_strName, QString::fromLatin1(expected[i])) << i;

    // Any other switch keeps the order as added.
    bm.RemoveAll();
    for (int i = 0; i < 5; ++i)
        bm.Add(Box(0, 0, widths[i], 5, QString::number(widths[i])));
    bm.Arrange(2, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(bm.GetAt(i).Width(), widths[i]);
}

TEST_F(BatchMarkerTest, EmptyListKeepsExtentAndBadIndexThrows)
{
    bm.Add(Box(0, 0, 12, 8));
    bm.Arrange(0, 0);
    bm.RemoveAll();
    bm.Arrange(0, 0);
    EXPECT_DOUBLE_EQ(bm.GetBoundingRect().right, 12);
    EXPECT_DOUBLE_EQ(bm.GetBoundingRect().top, 8);
    EXPECT_THROW(bm.GetAt(0), CInvalidArgException);
    EXPECT_THROW(bm.GetAt(-1), CInvalidArgException);
}

} // namespace
