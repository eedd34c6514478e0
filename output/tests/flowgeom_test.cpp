/*
 * Checks flow items, which carry a geometry with a pen number and a width, and a small parameter
 * block stored beside them. The storing tests run in both directions: objects are written and
 * compared byte for byte with golden files, and those files are loaded back and their fields
 * compared. The other tests build items in memory and look at matching, moving, bounds, copying,
 * band clipping and drawing. Ownership runs through much of it, since an item must hold a geometry
 * of its own, whether it was constructed, loaded or copied.
 */
#include "output/flowgeom.h"
#include "settings/flowparcelparams.h"
#include "output/tests/storedbytes.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/transformrotor.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Reads count objects through one archive, so a later item can refer back to an object stored with
// an earlier one. The raw pointers from ReadObject go straight into unique_ptr, which makes the
// caller their owner. A short buffer leaves by exception.
std::vector<std::unique_ptr<CICFlowGeom>> LoadItems(const QByteArray& bytes, int count)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::vector<std::unique_ptr<CICFlowGeom>> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back(static_cast<CICFlowGeom*>(ar.ReadObject(KV_RUNTIME_CLASS(CICFlowGeom))));
    return items;
}

// The result is null when the item has no geometry or one of another class, so tests assert it
// before reading x or y. The item keeps ownership.
const CICGeomPoint* PointOf(const CICFlowGeom& item)
{
    return dynamic_cast<const CICGeomPoint*>(item.GetGeometry());
}

TEST(FlowGeomTest, StoredFormMatchesTheGoldenFileBothWays)
{
    const CICGeomPoint point(120.5, -40.25);
    CICFlowGeom item(&point, 0.35, 3);
    EXPECT_NE(item.GetGeometry(), &point);
    EXPECT_EQ(StoreObjects({&item}), Golden("flowgeom_point.bin"));

    auto items = LoadItems(Golden("flowgeom_point.bin"), 1);
    ASSERT_TRUE(items[0]);
    EXPECT_EQ(items[0]->m_dWidth, 0.35);
    EXPECT_EQ(items[0]->m_nPen, 3);
    ASSERT_TRUE(PointOf(*items[0]));
    EXPECT_EQ(PointOf(*items[0])->x, 120.5);
    EXPECT_EQ(PointOf(*items[0])->y, -40.25);
}

TEST(FlowGeomTest, GeometryReferredToTwiceIsOwnedByEachItemOnce)
{
    auto items = LoadItems(Golden("flowgeom_shared.bin"), 2);
    ASSERT_TRUE(items[0] && items[1]);
    EXPECT_EQ(items[1]->m_nPen, 5);
    ASSERT_TRUE(PointOf(*items[1]));
    EXPECT_NE(items[0]->GetGeometry(), items[1]->GetGeometry());
    EXPECT_EQ(PointOf(*items[1])->x, 120.5);
    // Each item frees its own point (the sanitizers see a double free).
}

TEST(FlowGeomTest, ShortArchiveThrows)
{
    const QByteArray bytes = Golden("flowgeom_point.bin");
    // Losing just the last byte must throw too, rather than give an item with a partly read end.
    // The int cast gives the braced list a single element type.
    for (int length : {2, 20, int(bytes.size()) - 1})
        EXPECT_THROW(LoadItems(bytes.left(length), 1), CArchiveException) << length;
}

TEST(FlowGeomTest, CoincidenceNeedsTheSameClassPenAndGeometry)
{
    const CICGeomSegment segment(0, 0, 100, 0);
    const CICGeomSegment other(0, 0, 100, 5);
    CICFlowGeom a(&segment, 0.2, 1);
    CICFlowGeom sameButWider(&segment, 0.9, 1);
    CICFlowGeom otherPen(&segment, 0.2, 2);
    CICFlowGeom otherLine(&other, 0.2, 1);
    CICFlowGeom empty;
    CICFlowObject marker, marker2;
    // The result grades the match: 2 for equal geometry, 1 for two plain markers, 0 for no match.
    // Width takes no part, so 0.2 against 0.9 still gives 2, while an end point 5 units off is far
    // beyond the 0.0001 tolerance.
    EXPECT_EQ(a.IsCoincident(&sameButWider, 0.0001), 2);
    EXPECT_EQ(a.IsCoincident(&otherPen, 0.0001), 0);
    EXPECT_EQ(a.IsCoincident(&otherLine, 0.0001), 0);
    EXPECT_EQ(a.IsCoincident(&empty, 0.0001), 0);
    EXPECT_EQ(a.IsCoincident(&marker, 0.0001), 0);
    EXPECT_EQ(a.IsCoincident(nullptr, 0.0001), 0);
    EXPECT_EQ(marker.IsCoincident(&marker2, 0.0001), 1);
    EXPECT_EQ(marker.IsCoincident(&a, 0.0001), 0);
}

TEST(FlowGeomTest, MovesTransformsBoundsAndCopies)
{
    const CICGeomSegment segment(10, 20, 110, 70);
    CICFlowGeom item(&segment, 0.5, 4);
    item.Offset(5, -5);
    CICDRect rect(-1000, 1000, -999, 999);
    // With false the old rectangle is replaced. The segment moved by (5, -5) runs from (15, 15) to
    // (115, 65), and bottom is the smaller y.
    item.GetBounds(rect, false);
    EXPECT_EQ(rect.left, 15.0);
    EXPECT_EQ(rect.right, 115.0);
    EXPECT_EQ(rect.bottom, 15.0);
    EXPECT_EQ(rect.top, 65.0);

    const CICGeomPoint far(500, -300);
    CICFlowGeom point(&far, 0, 1);
    // With true the rectangle grows to take in the point (500, -300): right goes from 115 to 500
    // and bottom from 15 to -300, while left and top stay.
    point.GetBounds(rect, true);
    EXPECT_EQ(rect.left, 15.0);
    EXPECT_EQ(rect.right, 500.0);
    EXPECT_EQ(rect.bottom, -300.0);
    EXPECT_EQ(rect.top, 65.0);

    // Items without geometry and markers leave the rectangle alone.
    CICFlowGeom empty;
    CICFlowObject marker;
    empty.GetBounds(rect, false);
    marker.GetBounds(rect, false);
    EXPECT_EQ(rect.right, 500.0);

    CICTransformRotor rotor;
    // A quarter turn takes (500, -300) to (300, 500), and the shift by 100 in x then gives (400,
    // 500).
    rotor.Set(100, 0, M_PI / 2, 0);
    point.Transform(rotor);
    EXPECT_NEAR(PointOf(point)->x, 400.0, 1e-9);
    EXPECT_NEAR(PointOf(point)->y, 500.0, 1e-9);

    CICFlowGeom copy;
    copy.CopyFrom(&item);
    EXPECT_EQ(copy.m_dWidth, 0.5);
    EXPECT_EQ(copy.m_nPen, 4);
    ASSERT_TRUE(copy.GetGeometry());
    EXPECT_NE(copy.GetGeometry(), item.GetGeometry());
    EXPECT_EQ(copy.IsCoincident(&item, 0.0001), 2);
}

TEST(FlowGeomTest, BandCopiesWhatLiesInsideOnTheAxisAsked)
{
    const CICGeomSegment segment(0, 0, 100, 10);
    CICFlowGeom item(&segment, 0, 1);
    // The segment covers x 0 to 100 and y 0 to 10. The band 30 to 40 would cut it in x, so no
    // pieces for axis 1 shows that y is tested.
    const struct { int axis; double from, to; size_t pieces; } cases[] = {
        {0, 200, -10, 1},   // x band, given in either order
        {0, 200, 300, 0},
        {1, 30, 40, 0},     // y band
        {2, 20, -5, 1},     // any axis but 0 is a y band
        {2, 101, 102, 0},
    };
    for (const auto& c : cases) {
        CICGeomObjectArray pieces;
        item.ClipToBand(c.axis, c.from, c.to, pieces);
        ASSERT_EQ(pieces.size(), c.pieces) << c.axis << " " << c.from;
        if (c.pieces == 1) {
            EXPECT_NE(pieces[0].get(), item.GetGeometry());
            EXPECT_EQ(pieces[0]->Compare(item.GetGeometry(), 0.0001), 2);
        }
    }
}

// A drawing target that records the pen of every segment.
class PenRecorder : public CICDrawVector
{
public:
    int DrawSegment(double, double, double, double, QPainter* dc) override
    {
        // The pen is copied at the moment of drawing, so it stays as it was after Draw puts the
        // painter's own pen back.
        pens.push_back(dc->pen());
        return 1;
    }
    std::vector<QPen> pens;
};

TEST(FlowGeomTest, PenNumbersChooseTheDrawingColour)
{
    // Red is in the lowest byte and blue in the highest of the three: pen 5 is 0xFF0000 and draws
    // as QColor(0, 0, 255). Numbers outside 0 to 7 fall back to black.
    const uint32_t colours[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
    for (int pen = 0; pen < 8; ++pen)
        EXPECT_EQ(CICFlowGeom::PenColour(pen), colours[pen]) << pen;
    EXPECT_EQ(CICFlowGeom::PenColour(8), 0x000000u);
    EXPECT_EQ(CICFlowGeom::PenColour(-1), 0x000000u);

    QImage image(60, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPen before(Qt::blue);
    painter.setPen(before);
    CICDrawParams params;
    PenRecorder dv;
    dv.m_pParams = &params;
    dv.m_dScale = 2.0;
    const CICGeomSegment segment(0, 30, 50, 30);
    CICFlowGeom item(&segment, 0.35, 3);
    item.Draw(&painter, &dv);
    ASSERT_EQ(dv.pens.size(), 1u);
    EXPECT_EQ(dv.pens[0].color(), QColor(0, 255, 0));
    // Millimetres to world units, times the device units per world unit.
    EXPECT_EQ(dv.pens[0].width(), 7);
    EXPECT_EQ(painter.pen().color(), before.color());

    item.m_nPen = 5;
    item.m_dWidth = 0.0;
    item.Draw(&painter, &dv);
    ASSERT_EQ(dv.pens.size(), 2u);
    EXPECT_EQ(dv.pens[1].color(), QColor(0, 0, 255));
    // Qt draws a pen of width 0 one pixel wide at any scale.
    EXPECT_EQ(dv.pens[1].width(), 0);
}

TEST(FlowParcelParamsTest, StoredFormAndDefaults)
{
    CICFlowParcelParams block;
    EXPECT_EQ(block.m_nFirst, 1);
    EXPECT_EQ(block.m_nSecond, 2);
    EXPECT_EQ(block.m_nThird, 0);
    EXPECT_EQ(block.m_dReal, 100.0);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        CArchive ar(&out, CArchive::store);
        block.Serialize(ar);
        ar.Flush();
    }
    EXPECT_EQ(out.data(), Golden("parcelparams.bin"));

    // Fields in stored order: third, second, real, first.
    QByteArray bytes = Golden("parcelparams.bin");
    // The third field starts at offset 2. Two four-byte integers and an eight-byte real put the
    // first field at 2 + 4 + 4 + 8 = 18.
    bytes[2] = 7;
    bytes[18] = 9;
    CICFlowParcelParams read;
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        CArchive ar(&in, CArchive::load);
        read.Serialize(ar);
    }
    EXPECT_EQ(read.m_nThird, 7);
    EXPECT_EQ(read.m_nFirst, 9);

    CICFlowParcelParams untouched;
    QBuffer shortIn;
    // Ten bytes end just before the real, with the changed third field already readable. The block
    // must still equal a default one after the throw, so no field may be assigned until the whole
    // record is read.
    shortIn.setData(bytes.left(10));
    shortIn.open(QIODevice::ReadOnly);
    CArchive ar(&shortIn, CArchive::load);
    EXPECT_THROW(untouched.Serialize(ar), CArchiveException);
    EXPECT_EQ(untouched, CICFlowParcelParams());
}

} // namespace
