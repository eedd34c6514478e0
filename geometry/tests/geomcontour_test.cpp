// Contours: the pattern-piece contour wrapper and the line chain.

#include "geometry/geomcontour.h"
#include "geometry/geomlinecontour.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/tests/goldenio.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/transformrotor.h"

#include <gtest/gtest.h>

namespace {

// A contour kind of its own, as the model's contour installs one.
class CICCountingContour : public CICContourGeometry
{
public:
    // Counts the call, then hands over to the base drawing, so a test can see both that the
    // installed object was reached through the virtual call and that its shapes were still drawn.
    void Draw(QPainter* dc, CICDrawVector* dv) override
    {
        ++draws;
        CICContourGeometry::Draw(dc, dv);
    }
    int draws = 0;
};

// A line that counts its destructions.
class CICCountedLine : public CICGeomLine
{
public:
    // The counter is borrowed and written in the destructor, so it must outlive the line.
    explicit CICCountedLine(int* counter) : m_counter(counter) {}
    ~CICCountedLine() override { ++*m_counter; }

private:
    int* m_counter;
};

// Gives the contour one line and one point in each of the lists 0 and 2; nothing is added to list
// 1.
void FillContour(CICContourGeometry& c)
{
    c.m_lines.push_back(std::make_unique<CICGeomSegment>(0, 0, 10, 0));
    c.m_points[0].push_back(std::make_unique<CICGeomPoint>(1, 1));
    c.m_points[2].push_back(std::make_unique<CICGeomPoint>(2, 2));
}

} // namespace

TEST(GeomContour, MapsAndDrawsItsContour)
{
    CICGeomContour wrapper;
    auto own = std::make_unique<CICCountingContour>();
    // Kept because the move empties own; it may be used only until the wrapper's contour is
    // replaced at the end of the test.
    CICCountingContour* contour = own.get();
    wrapper.SetContour(std::move(own));
    FillContour(wrapper.GetContour());

    CICRecordingDrawVector dv;
    CICTransformRotor move;
    // A shift of 100 in x: the line's ends 0 and 10 become 100 and 110, the points' 1 and 2 become
    // 101 and 102.
    move.Set(100, 0, 0, 0);
    dv.SetTransform(&move);
    wrapper.MapInPlace(&dv);
    const auto* line = static_cast<CICGeomSegment*>(contour->m_lines[0].get());
    EXPECT_EQ(line->x1, 100);
    EXPECT_EQ(line->x2, 110);
    EXPECT_EQ(static_cast<CICGeomPoint*>(contour->m_points[0][0].get())->x, 101);
    EXPECT_EQ(static_cast<CICGeomPoint*>(contour->m_points[2][0].get())->x, 102);

    // The mapping has already changed the stored coordinates, so drawing goes without the
    // transform.
    dv.SetTransform(nullptr);
    wrapper.Draw(nullptr, &dv);
    EXPECT_EQ(contour->draws, 1);
    EXPECT_FALSE(dv.segments.empty());   // the plain drawing drew the line and markers

    wrapper.SetContour(nullptr);   // back to an empty plain contour
    EXPECT_TRUE(wrapper.GetContour().m_lines.empty());
}

TEST(GeomContour, CopyTakesTheColourOnlyAndStoringLeavesTheContourOut)
{
    const uint32_t colour = 0x0000FF;
    CICGeomContour a;
    FillContour(a.GetContour());
    a.m_pColour = &colour;
    CICGeomContour b;
    b.CopyFrom(&a);
    // The address is compared, not the value: both objects share the one colour variable.
    EXPECT_EQ(b.m_pColour, &colour);
    EXPECT_TRUE(b.GetContour().m_lines.empty());
    // The result is 1 although a holds a line and two points and b holds nothing.
    EXPECT_EQ(a.Compare(&b, 0.1), 1);
    EXPECT_EQ(a.CreateMapped(nullptr), nullptr);
    EXPECT_EQ(a.GetDescription(), QString());

    // The contour is still filled here, so its absence after reading comes from the stored form.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&a); }), ReadGolden("contour_object.bin"));
    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("contour_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomObject))); });
    auto* r = dynamic_cast<CICGeomContour*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->GetContour().m_lines.empty());
    EXPECT_TRUE(r->GetContour().m_points[0].empty());

    // The contour's own copy takes every object.
    CICContourGeometry copy;
    copy.CopyFrom(a.GetContour());
    ASSERT_EQ(copy.m_lines.size(), 1u);
    // A different address with the same end x of 10 shows a deep copy.
    EXPECT_NE(copy.m_lines[0].get(), a.GetContour().m_lines[0].get());
    EXPECT_EQ(static_cast<CICGeomSegment*>(copy.m_lines[0].get())->x2, 10);
    EXPECT_EQ(copy.m_points[2].size(), 1u);
}

TEST(GeomLineContour, OwnsItsLinesAndStoresTheLineLevel)
{
    // Declared outside the inner block, because the lines still write to it while the chain is
    // destroyed.
    int deleted = 0;
    {
        CICGeomLineContour chain;
        for (int k = 0; k < 3; ++k)
            chain.m_lines.push_back(std::make_unique<CICCountedLine>(&deleted));
        EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&chain); }), ReadGolden("linecontour_object.bin"));
    }
    EXPECT_EQ(deleted, 3);

    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("linecontour_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine))); });
    // The object was asked for as a CICGeomLine, so the cast checks that the stored class itself
    // came back.
    auto* r = dynamic_cast<CICGeomLineContour*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->m_lines.empty());
}
