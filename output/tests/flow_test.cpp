/*
 * Checks a cutting job, which is an ordered list of segments, notches, crosses and markers, and
 * the parcel that owns several jobs. Stored bytes are compared with golden files in both
 * directions, and damaged input must leave the target as it was. The remaining tests build small
 * jobs through the Add calls, run one operation that rewrites, merges, sorts or splits the items,
 * and check the result by index. Pen and width are state of the job that is copied into items as
 * they are added, so SetPen and SetWidth must come first.
 */
#include "output/flow.h"
#include "output/flowparcel.h"
#include "output/tests/storedbytes.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "platform/exceptions.h"

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Lets the archive create the object from its class tag and passes ownership to the caller. The
// static_cast relies on cls being the runtime class of T, so the two arguments must agree.
template <class T>
std::unique_ptr<T> Load(const QByteArray& bytes, const CRuntimeClass* cls)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return std::unique_ptr<T>(static_cast<T*>(ar.ReadObject(cls)));
}

// Loads a stored object (class tag first) into an existing one, with the
// object indexes the stored form refers back to.
void LoadInto(CObject& object, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Follows the order of a normal object read. The tag takes its index first, then the object,
    // and only then come the contents; if MapObject were left out or came later, references inside
    // the contents would point to the wrong entries.
    ar.ReadClass(object.GetRuntimeClass());
    ar.MapObject(&object);
    object.Serialize(ar);
}

// Gives null for a marker or for geometry that is not a segment. Notches pass the cast too, so a
// caller that cares about the difference has to check the class itself.
CICGeomSegment* FlowSegmentAt(const CICFlow& job, int index)
{
    auto* item = dynamic_cast<CICFlowGeom*>(job.GetAt(index));
    return item != nullptr ? dynamic_cast<CICGeomSegment*>(item->GetGeometry()) : nullptr;
}

// Also compares GetLength with the distance between the ends, so an operation that moves an end
// without keeping the length right is caught. A failed ASSERT leaves just this helper, not the
// calling test.
void ExpectSegment(const CICFlow& job, int index, double x1, double y1, double x2, double y2)
{
    const CICGeomSegment* s = FlowSegmentAt(job, index);
    ASSERT_NE(s, nullptr) << index;
    EXPECT_NEAR(s->x1, x1, 1e-9) << index;
    EXPECT_NEAR(s->y1, y1, 1e-9) << index;
    EXPECT_NEAR(s->x2, x2, 1e-9) << index;
    EXPECT_NEAR(s->y2, y2, 1e-9) << index;
    EXPECT_NEAR(s->GetLength(), std::hypot(x2 - x1, y2 - y1), 1e-9) << index;
}

// The job of the golden file.
void FillGoldenJob(CICFlow& job)
{
    // The order of these calls is part of the golden bytes. Each SetPen and SetWidth applies to
    // the items added after it: the cross gets pen 3 and width 0.5, while the segment and notch
    // before it were added under 2 and 0.25.
    job.SetName(QStringLiteral("Лист"));
    job.SetPen(2);
    job.SetWidth(0.25);
    job.AddGeom(CICGeomSegment(0, 0, 30, 40));
    job.AddCleave(CICGeomSegment(30, 40, 33, 44));
    job.SetPen(3);
    job.SetWidth(0.5);
    job.AddCross(CICGeomPoint(10, 20), 5, 6);
    job.AddDetal(7);
    job.AddContourBegin();
    job.SetPen(1);
    job.SetWidth(0.0);
    job.AddGeom(CICGeomSegment(33, 44, 33, 50));
    job.m_transform.Set(100, 200, 0.5, 1);
}

TEST(FlowTest, JobStoredFormMatchesTheGoldenFileBothWays)
{
    CICFlow job;
    FillGoldenJob(job);
    const QByteArray golden = Golden("flow_job.bin");
    EXPECT_EQ(StoreObjects({&job}), golden);

    auto read = Load<CICFlow>(golden, KV_RUNTIME_CLASS(CICFlow));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), QStringLiteral("Лист"));
    EXPECT_EQ(read->m_transform.m_bMirror, 1);
    EXPECT_EQ(read->m_transform.m_dAngle, 0.5);
    EXPECT_EQ(read->m_transform.m_origin.x, 100);
    EXPECT_EQ(read->m_transform.m_origin.y, 200);
    ASSERT_EQ(read->GetCount(), 6);
    const char* classes[] = {"CICFlowGeom", "CICFlowCleave", "CICFlowCross", "CICFlowDetal", "CICFlowContourBegin",
                             "CICFlowGeom"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QString::fromLatin1(read->GetAt(i)->GetRuntimeClass()->m_lpszClassName),
                  QString::fromLatin1(classes[i]));
    ExpectSegment(*read, 1, 30, 40, 33, 44);
    const auto* cross = static_cast<CICFlowCross*>(read->GetAt(2));
    EXPECT_EQ(cross->m_nPen, 3);
    EXPECT_EQ(cross->m_dWidth, 0.5);
    EXPECT_EQ(cross->m_dHalfWidth, 5);
    EXPECT_EQ(cross->m_dHalfHeight, 6);
    EXPECT_EQ(static_cast<CICFlowDetal*>(read->GetAt(3))->m_nNumber, 7);
    // Storing the loaded job again must give the same bytes, which also covers stored fields that
    // have no check of their own above.
    EXPECT_EQ(StoreObjects({read.get()}), golden);
}

TEST(FlowTest, ReadingReplacesTheJobAndResetsPenAndWidth)
{
    CICFlow job;
    job.AddDetal(1);
    job.SetPen(5);
    job.SetWidth(0.7);
    // The header text and the contour switch are not part of the stored form, so a read must leave
    // them alone, while items, pen and width are replaced.
    job.m_strHeaderText = QStringLiteral("head");
    job.m_nContourSwitch = 3;
    LoadInto(job, Golden("flow_job.bin"));
    EXPECT_EQ(job.GetCount(), 6);
    EXPECT_EQ(job.GetPen(), 1);
    EXPECT_EQ(job.GetWidth(), 0.0);
    EXPECT_EQ(job.m_strHeaderText, QStringLiteral("head"));
    EXPECT_EQ(job.m_nContourSwitch, 3);
}

TEST(FlowTest, DamagedJobThrowsAndLeavesTheJobAsItWas)
{
    const QByteArray body = Golden("flow_job.bin");
    // Tries every shorter prefix, from no bytes up to one byte short. Each must throw, and the old
    // name and item must survive, so the job may take over new data only once the whole read has
    // succeeded.
    for (int size = 0; size < body.size(); ++size) {
        CICFlow job;
        job.SetName(QStringLiteral("old"));
        job.AddDetal(9);
        EXPECT_THROW(LoadInto(job, body.left(size)), CArchiveException) << size;
        EXPECT_EQ(job.GetName(), QStringLiteral("old"));
        ASSERT_EQ(job.GetCount(), 1);
        EXPECT_EQ(static_cast<CICFlowDetal*>(job.GetAt(0))->m_nNumber, 9);
    }
    // Item counts that cannot fit in the rest of the file.
    for (int32_t count : {-1, 1000000, INT32_MAX}) {
        // Swaps just the item count: 27 bytes before it, 4 for the count, and the rest again from
        // byte 31. Everything else stays valid, so the count alone must cause the failure.
        QByteArray bad = body.left(27);   // class tag, version, name "Лист"
        bad.append(reinterpret_cast<const char*>(&count), 4);
        bad.append(body.mid(31));
        CICFlow job;
        EXPECT_THROW(LoadInto(job, bad), CArchiveException) << count;
        EXPECT_EQ(job.GetCount(), 0);
    }
}

TEST(FlowTest, ItemStoredTwiceIsOwnedByEachSlot)
{
    auto job = Load<CICFlow>(Golden("flow_shared_item.bin"), KV_RUNTIME_CLASS(CICFlow));
    ASSERT_TRUE(job);
    ASSERT_EQ(job->GetCount(), 2);
    // The file refers to one item from two slots. A job deletes what its slots hold, so sharing
    // the object would delete it twice; the second slot needs a copy with the same number.
    EXPECT_NE(job->GetAt(0), job->GetAt(1));
    EXPECT_EQ(static_cast<CICFlowDetal*>(job->GetAt(1))->m_nNumber, 3);
}

TEST(FlowTest, ParcelStoredFormMatchesTheGoldenFileAndReplacesOldJobs)
{
    CICFlowParcel parcel;
    for (int i = 0; i < 2; ++i) {
        auto* job = new CICFlow;
        job->SetName(QStringLiteral("A"));
        // The parcel takes ownership of the raw pointer and may rename the job: the second "A"
        // becomes "A~01", and the golden file holds the changed name.
        parcel.AddFlow(job);
    }
    const QByteArray golden = Golden("flow_parcel.bin");
    EXPECT_EQ(StoreObjects({&parcel}), golden);

    CICFlowParcel other;
    auto* old = new CICFlow;
    old->SetName(QStringLiteral("old"));
    old->AddDetal(1);
    other.AddFlow(old);
    LoadInto(other, golden);
    ASSERT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.GetAt(0)->GetName(), QStringLiteral("A"));
    EXPECT_EQ(other.GetAt(1)->GetName(), QStringLiteral("A~01"));

    // The same parcel serves all the prefixes, which works because a failed read leaves its two
    // jobs in place.
    for (int size = 0; size < golden.size(); ++size) {
        EXPECT_THROW(LoadInto(other, golden.left(size)), CArchiveException) << size;
        EXPECT_EQ(other.GetCount(), 2);
    }
}

TEST(FlowTest, ParcelNamesJobsApartAndStopsCountingAtOneHundred)
{
    CICFlowParcel parcel;
    for (int i = 0; i < 101; ++i) {
        auto* job = new CICFlow;
        job->SetName(QStringLiteral("A"));
        parcel.AddFlow(job);
    }
    EXPECT_EQ(parcel.GetAt(0)->GetName(), QStringLiteral("A"));
    EXPECT_EQ(parcel.GetAt(1)->GetName(), QStringLiteral("A~01"));
    EXPECT_EQ(parcel.GetAt(2)->GetName(), QStringLiteral("A~02"));
    EXPECT_EQ(parcel.GetAt(99)->GetName(), QStringLiteral("A~99"));
    // The suffix has at least two digits and grows to three here. This is the last number tried,
    // so the next "A" gets the same name again.
    EXPECT_EQ(parcel.GetAt(100)->GetName(), QStringLiteral("A~100"));
    // Past the counter the name is taken as it comes, even twice.
    auto* extra = new CICFlow;
    extra->SetName(QStringLiteral("A"));
    parcel.AddFlow(extra);
    EXPECT_EQ(parcel.GetAt(101)->GetName(), QStringLiteral("A~100"));
    // Adding a job the parcel holds already would own it twice.
    parcel.AddFlow(extra);
    // The same pointer is ignored on the second call, so the count stays at 102: the 101 jobs of
    // the loop and the extra one.
    EXPECT_EQ(parcel.GetCount(), 102);
}

TEST(FlowTest, ParcelRemovesWithOrWithoutDestroying)
{
    CICFlowParcel parcel;
    // Must do nothing on a parcel without jobs. Below, the first call removes the empty last job
    // and the second leaves the job that has an item.
    parcel.RemoveLastIfEmpty();
    auto* full = new CICFlow;
    full->AddDetal(1);
    parcel.AddFlow(full);
    parcel.AddFlow(new CICFlow);
    parcel.RemoveLastIfEmpty();
    ASSERT_EQ(parcel.GetCount(), 1);
    parcel.RemoveLastIfEmpty();
    ASSERT_EQ(parcel.GetCount(), 1);
    EXPECT_THROW(parcel.GetAt(1), CInvalidArgException);
    EXPECT_THROW(parcel.RemoveAt(-1), CInvalidArgException);
    // RemoveAt hands the job back without deleting it, so the caller owns it from here and
    // unique_ptr frees it.
    std::unique_ptr<CICFlow> taken(parcel.RemoveAt(0));
    EXPECT_EQ(taken.get(), full);
    EXPECT_EQ(parcel.GetCount(), 0);
}

TEST(FlowTest, IndexesOutsideTheJobThrowAndChangeNothing)
{
    CICFlow job;
    job.AddDetal(1);
    EXPECT_THROW(job.GetAt(1), CInvalidArgException);
    EXPECT_THROW(job.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(job.DeleteAt(1), CInvalidArgException);
    // Inserting allows an index equal to the count, which appends, so with one item 0 and 1 are
    // valid and 2 is not. Further down 2 works because the job then has two items.
    EXPECT_THROW(job.InsertGeomAt(2, CICGeomSegment(0, 0, 1, 1)), CInvalidArgException);
    EXPECT_EQ(job.GetCount(), 1);
    job.InsertGeomAt(0, CICGeomSegment(0, 0, 1, 1));
    job.InsertGeomAt(2, CICGeomSegment(5, 5, 6, 6));
    ASSERT_EQ(job.GetCount(), 3);
    ExpectSegment(job, 0, 0, 0, 1, 1);
    ExpectSegment(job, 2, 5, 5, 6, 6);
    job.DeleteAt(0);
    EXPECT_NE(dynamic_cast<CICFlowDetal*>(job.GetAt(0)), nullptr);
}

TEST(FlowTest, ClearKeepsTheHeaderTextAndContourSwitch)
{
    CICFlow job;
    FillGoldenJob(job);
    job.m_strHeaderText = QStringLiteral("H");
    job.m_nContourSwitch = 1;
    // Filling the job leaves the pen at 1, the very value Clear resets to, so another pen is set
    // first to make the reset visible.
    job.SetPen(4);
    job.Clear();
    EXPECT_EQ(job.GetCount(), 0);
    EXPECT_TRUE(job.GetName().isEmpty());
    EXPECT_EQ(job.m_transform.m_dAngle, 0.0);
    EXPECT_EQ(job.m_transform.m_bMirror, 0);
    EXPECT_EQ(job.m_transform.m_origin.x, 0.0);
    EXPECT_EQ(job.GetPen(), 1);
    EXPECT_EQ(job.GetHeaderText(), QStringLiteral("H"));
    EXPECT_EQ(job.m_nContourSwitch, 1);
}

TEST(FlowTest, BoundsAndMoving)
{
    CICFlow markers;
    markers.AddDetal(1);
    markers.AddContourBegin();
    CICDRect rect(1, 2, 3, 4);
    // Markers have no extent, so the rectangle keeps the values it came with. A caller has to give
    // it sensible ones beforehand.
    markers.GetBounds(rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    markers.MoveTo(50, 50);   // nothing to move, nothing thrown

    CICFlow job;
    job.AddDetal(1);
    job.AddGeom(CICGeomSegment(10, 20, 30, 5));
    job.AddCross(CICGeomPoint(-4, 40), 100, 100);   // the centre only
    CICDRect bounds;
    job.GetBounds(bounds);
    // y points up, so top is the larger value. The segment spans x 10 to 30 and y 5 to 20, and the
    // cross centre (-4, 40) widens that to -4 to 30 and 5 to 40; its half sizes of 100 do not
    // count.
    EXPECT_EQ(bounds.left, -4);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 5);
    EXPECT_EQ(bounds.top, 40);

    // Places the left bottom corner of the bounds at the given point. From (-4, 5) to (100, 200)
    // is a shift of 104 and 195, so the start (10, 20) becomes (114, 215) and the top 40 becomes
    // 235.
    job.MoveTo(100, 200);
    job.GetBounds(bounds);
    EXPECT_NEAR(bounds.left, 100, 1e-9);
    EXPECT_NEAR(bounds.bottom, 200, 1e-9);
    EXPECT_NEAR(bounds.right, 134, 1e-9);
    EXPECT_NEAR(bounds.top, 235, 1e-9);
    ExpectSegment(job, 1, 114, 215, 134, 200);
}

TEST(FlowTest, TransformedBoundsHoldTheMappedCorners)
{
    CICFlow job;
    job.AddGeom(CICGeomSegment(0, 0, 100, 50));
    job.m_transform.Set(10, 0, M_PI / 4, 0);
    CICDRect rect;
    // With false the rectangle is set afresh, so its earlier content does not matter; with true,
    // used below, it grows from what it already holds.
    job.GetTransformedBounds(rect, false);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 50.0}, {100.0, 0.0}, {100.0, 50.0}}) {
        // Transform overwrites its arguments, which is why the loop takes the corners by value.
        job.m_transform.Transform(x, y);
        EXPECT_GE(x, rect.left - 1e-9);
        EXPECT_LE(x, rect.right + 1e-9);
        EXPECT_GE(y, rect.bottom - 1e-9);
        EXPECT_LE(y, rect.top + 1e-9);
    }
    // At 45 degrees both sides of the 100 by 50 box add to the width: (100 + 50) / sqrt(2), about
    // 106.07.
    EXPECT_NEAR(rect.right - rect.left, 150 / std::sqrt(2.0), 1e-9);

    // Extending only moves the sides outwards.
    CICDRect wide(-1000, 1000, 1000, -1000);
    job.GetTransformedBounds(wide, true);
    EXPECT_EQ(wide.left, -1000);
    EXPECT_EQ(wide.top, 1000);
    // Lies one unit inside the result on each side, so extending has to push it out again.
    CICDRect narrow(rect.left + 1, rect.top - 1, rect.right - 1, rect.bottom + 1);
    job.GetTransformedBounds(narrow, true);
    EXPECT_NEAR(narrow.left, rect.left, 1e-9);
    EXPECT_NEAR(narrow.top, rect.top, 1e-9);
}

TEST(FlowTest, SortByStartXOrdersSegmentItemsAndKeepsEveryItem)
{
    CICFlow job;
    // The fixed seed repeats the same sequence on each run. With 300 items and 50 possible values,
    // many start positions are equal.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
        job.AddGeom(CICGeomSegment(double(random() % 50), 0, 1000, 1));
    job.SortByStartX();
    for (int i = 1; i < job.GetCount(); ++i)
        EXPECT_LE(FlowSegmentAt(job, i - 1)->x1, FlowSegmentAt(job, i)->x1);

    // Items without a key compare equal to everything: the order is open,
    // but nothing may be lost or run out of range.
    CICFlow mixed;
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0)
            mixed.AddDetal(i);
        else
            mixed.AddGeom(CICGeomSegment(double(random() % 10), 0, 5, 5));
    }
    mixed.SortByStartX();
    EXPECT_EQ(mixed.GetCount(), 200);
    // The multiples of 3 from 0 to 198 are 67 numbers, one piece marker each, so a lost or doubled
    // marker changes this count.
    EXPECT_EQ(mixed.CountPieces(), 67);
}

TEST(FlowTest, JoinNotchesPullsPlainNeighboursOntoTheNotch)
{
    CICFlow job;
    job.AddGeom(CICGeomSegment(0, 0, 10, 0));         // before the piece: untouched
    job.AddCleave(CICGeomSegment(10, 0, 10, 5));
    job.AddDetal(1);
    job.AddGeom(CICGeomSegment(0, 0, 9, 1));
    job.AddCleave(CICGeomSegment(10, 0, 10, 5));
    job.AddGeom(CICGeomSegment(11, -1, 20, 0));
    job.AddCleave(CICGeomSegment(20, 0, 20, 5));      // next to a notch and a cross
    job.AddCleave(CICGeomSegment(21, 0, 21, 5));
    job.AddCross(CICGeomPoint(30, 0), 1, 1);
    // Works on the items after the last piece start. A plain segment next to a notch has its
    // touching end set to the first point of the notch: (9, 1) and (11, -1) both become (10, 0).
    // Notches and crosses are never moved themselves.
    job.JoinNotches();
    ExpectSegment(job, 0, 0, 0, 10, 0);
    ExpectSegment(job, 3, 0, 0, 10, 0);
    ExpectSegment(job, 5, 10, 0, 20, 0);
    ExpectSegment(job, 4, 10, 0, 10, 5);              // the notch itself stays
    EXPECT_EQ(job.GetCount(), 9);

    // A job that ends with a piece start changes nothing.
    CICFlow ended;
    ended.AddGeom(CICGeomSegment(0, 0, 9, 1));
    ended.AddCleave(CICGeomSegment(10, 0, 10, 5));
    ended.AddGeom(CICGeomSegment(11, -1, 20, 0));
    ended.AddDetal(2);
    ended.JoinNotches();
    ExpectSegment(ended, 0, 0, 0, 9, 1);
    ExpectSegment(ended, 2, 11, -1, 20, 0);
}

TEST(FlowTest, RemoveShortSegmentsMergesIntoPlainNeighbours)
{
    // Receives ownership of the segments taken out, with their original ends. The cases share it,
    // so it is cleared before each later call.
    std::vector<std::unique_ptr<CICGeomSegment>> removed;
    {
        // One short segment between two long ones: both meet at its middle.
        CICFlow job;
        job.AddGeom(CICGeomSegment(0, 0, 100, 0));
        job.AddGeom(CICGeomSegment(100, 0, 102, 0));
        job.AddGeom(CICGeomSegment(102, 0, 200, 0));
        job.RemoveShortSegments(5, removed);
        ASSERT_EQ(job.GetCount(), 2);
        ExpectSegment(job, 0, 0, 0, 101, 0);
        ExpectSegment(job, 1, 101, 0, 200, 0);
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0]->x1, 100);
        EXPECT_EQ(removed[0]->x2, 102);
    }
    {
        // Exactly maxLength with only a previous neighbour; a short one
        // between two notches stays; before the last piece start nothing.
        CICFlow job;
        job.AddGeom(CICGeomSegment(0, 0, 1, 0));
        job.AddGeom(CICGeomSegment(1, 0, 2, 0));
        job.AddDetal(1);
        job.AddCleave(CICGeomSegment(0, 0, 0, 5));
        job.AddGeom(CICGeomSegment(0, 0, 1, 0));
        job.AddCleave(CICGeomSegment(1, 0, 1, 5));
        job.AddGeom(CICGeomSegment(10, 0, 50, 0));
        job.AddGeom(CICGeomSegment(50, 0, 55, 0));
        removed.clear();
        // The limit is inclusive: the segment from 50 to 55 is exactly 5 long and goes. With no
        // next neighbour there is no middle to meet at, so the previous segment is stretched to
        // its far end, 10 to 55.
        job.RemoveShortSegments(5, removed);
        ASSERT_EQ(job.GetCount(), 7);
        ExpectSegment(job, 0, 0, 0, 1, 0);
        ExpectSegment(job, 1, 1, 0, 2, 0);
        ExpectSegment(job, 4, 0, 0, 1, 0);
        ExpectSegment(job, 6, 10, 0, 55, 0);
        EXPECT_EQ(removed.size(), 1u);
    }
    {
        // A chain of short segments merges one at a time from the end: the
        // last two grow the one before them past the limit, and the first
        // then goes to the middle of its two neighbours.
        CICFlow job;
        job.AddGeom(CICGeomSegment(0, 0, 100, 0));
        for (int i = 0; i < 4; ++i)
            job.AddGeom(CICGeomSegment(100 + i, 0, 101 + i, 0));
        removed.clear();
        // 103-104 merges into 102-104, which at length 2 is still short and merges into 101-104.
        // That is 3 long and stays. Then 100-101 goes, and both neighbours meet at 100.5: three
        // removed, two left.
        job.RemoveShortSegments(2, removed);
        ASSERT_EQ(job.GetCount(), 2);
        EXPECT_EQ(removed.size(), 3u);
        ExpectSegment(job, 0, 0, 0, 100.5, 0);
        ExpectSegment(job, 1, 100.5, 0, 104, 0);
    }
}

TEST(FlowTest, CoincidenceOfItems)
{
    CICFlowCross a(CICGeomPoint(1, 2), 0.1, 2, 5, 5);
    CICFlowCross b(CICGeomPoint(1, 2), 0.9, 2, 7, 1);
    const CICGeomSegment notch(0, 0, 0, 5);
    CICFlowCleave c(&notch, 0, 1), d(&notch, 0, 1);
    CICFlowDetal e(1), f(2);
    CICFlowContourBegin g;
    // The result is a code, not a plain yes: 2 for crosses with the same centre and pen, 1 for two
    // piece starts whatever their numbers, and 0 otherwise. The crosses match although their half
    // sizes differ, and two identical notches still give 0.
    EXPECT_EQ(a.IsCoincident(&b, 0.001), 2);
    EXPECT_EQ(c.IsCoincident(&d, 0.001), 0);
    EXPECT_EQ(e.IsCoincident(&f, 0.001), 1);
    EXPECT_EQ(e.IsCoincident(&g, 0.001), 0);
    EXPECT_EQ(g.IsCoincident(nullptr, 0.001), 0);
    // A different pen alone is enough to stop the crosses from coinciding.
    b.m_nPen = 3;
    EXPECT_EQ(a.IsCoincident(&b, 0.001), 0);
}

TEST(FlowTest, SplitIntoCutsItemsToTheBand)
{
    CICFlow job;
    job.SetPen(4);
    job.SetWidth(0.3);
    job.AddDetal(5);
    job.AddContourBegin();
    job.AddGeom(CICGeomSegment(0, 0, 100, 0));
    job.AddCleave(CICGeomSegment(20, -10, 20, 10));
    job.AddCross(CICGeomPoint(50, 0), 20, 20);
    job.AddGeom(CICGeomSegment(200, 0, 300, 0));   // outside

    CICFlow strip;
    for (int i = 0; i < job.GetCount(); ++i)
        job.GetAt(i)->SplitInto(0, 60, 10, &strip);   // band of x, given reversed
    // Six items: both markers pass whatever the band, the segment is cut to 10 to 60, the notch at
    // x 20 stays whole, and the cross gives two bars. The segment from 200 to 300 adds nothing.
    ASSERT_EQ(strip.GetCount(), 6);
    EXPECT_EQ(static_cast<CICFlowDetal*>(strip.GetAt(0))->m_nNumber, 5);
    EXPECT_NE(dynamic_cast<CICFlowContourBegin*>(strip.GetAt(1)), nullptr);
    ExpectSegment(strip, 2, 10, 0, 60, 0);
    EXPECT_NE(dynamic_cast<CICFlowCleave*>(strip.GetAt(3)), nullptr);
    ExpectSegment(strip, 3, 20, -10, 20, 10);
    // The cross becomes two plain bars, horizontal first.
    EXPECT_EQ(strip.GetAt(4)->GetRuntimeClass(), KV_RUNTIME_CLASS(CICFlowGeom));
    // The horizontal bar reaches from 30 to 70 around the centre 50 and is cut at 60. The vertical
    // bar at x 50 lies inside the band and keeps its full height.
    ExpectSegment(strip, 4, 30, 0, 60, 0);
    ExpectSegment(strip, 5, 50, -20, 50, 20);
    // The pieces keep the pen and width of the items they come from, although the strip itself was
    // never given any.
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(static_cast<CICFlowGeom*>(strip.GetAt(i))->m_nPen, 4);
        EXPECT_EQ(static_cast<CICFlowGeom*>(strip.GetAt(i))->m_dWidth, 0.3);
    }

    // A band of y.
    CICFlow band;
    // The first argument picks the axis, 0 for x and 1 for y. The horizontal bar at y 0 lies below
    // the band and is dropped, and the vertical one from -20 to 20 is cut to 5 to 20.
    job.GetAt(4)->SplitInto(1, 5, 100, &band);
    ASSERT_EQ(band.GetCount(), 1);
    ExpectSegment(band, 0, 50, 5, 50, 20);
}

} // namespace
