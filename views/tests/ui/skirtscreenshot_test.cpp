// Screenshot of a real construction: the operators' straight skirt sample run
// through the interpreter from its first row to its last, then shown in the
// draft view offscreen. The picture must not be blank, and what is drawn
// must span exactly the draft's bounds: the sheet's frame outside, the two
// halves with their seam allowances inside it.

#include "draftonlydocument.h"
#include "viewstestdoc.h"

#include "draft/detaldraft.h"
#include "geometry/drawparams.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "operators/tests/rowtestkit.h"
#include "views/ui/viewsettings.h"


#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// World bounds (left, bottom, right, top) grown by other bounds.
struct Bounds
{
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max(), maxY = -std::numeric_limits<double>::max();
    bool IsEmpty() const { return minX > maxX; }
    void Add(double x0, double x1, double y0, double y1)
    {
        minX = std::min({minX, x0, x1});
        maxX = std::max({maxX, x0, x1});
        minY = std::min({minY, y0, y1});
        maxY = std::max({maxY, y0, y1});
    }
};

class SkirtDocument : public CICDraftOnlyDocument
{
public:
    explicit SkirtDocument(CICDraft* draft) : m_pDraft(draft) {}
    CICDraft* GetCurrentDraft() override { return m_pDraft; }

private:
    CICDraft* m_pDraft;
};

class SkirtScreenshot : public kv::test::RowTest
{
protected:
    void TearDown() override { CICViewSettings::Current() = saved; }

    // The points of the draft on the sheet.
    Bounds PointBounds(const CICSheet* sheet)
    {
        Bounds b;
        for (int row = 0; row < m_draft.GetNumRecords(); ++row) {
            CICDraftObject* object = m_draft.GetObjectAt(row);
            if (object == nullptr || !object->IsPoint() || m_draft.GetSheetOfRow(row) != sheet)
                continue;
            const auto* p = static_cast<const CICGeomPoint*>(object->GetGeom());
            b.Add(p->x, p->x, p->y, p->y);
        }
        return b;
    }
    // The lines of the draft on the sheet over the parameter range they are
    // drawn with (unbounded lines run to the window's edge and are left out).
    Bounds LineBounds(const CICSheet* sheet)
    {
        Bounds b;
        for (int row = 0; row < m_draft.GetNumRecords(); ++row) {
            CICDraftObject* object = m_draft.GetObjectAt(row);
            if (object == nullptr || !object->IsLine() || m_draft.GetSheetOfRow(row) != sheet)
                continue;
            const auto* line = static_cast<const CICGeomLine*>(object->GetGeom());
            if (const auto* s = dynamic_cast<const CICGeomSegment*>(line); s != nullptr && !s->IsBounded())
                continue;
            const double t0 = line->GetStartParam(), t1 = line->GetEndParam();
            for (int k = 0; k <= 32; ++k) {
                CICGeomPoint p;
                line->GetPoint(t0 + (t1 - t0) * k / 32, &p);
                b.Add(p.x, p.x, p.y, p.y);
            }
        }
        return b;
    }
    // The bounding box of the pixels of one colour.
    static QRect ColourExtent(const QImage& image, QRgb colour)
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    }
    // The pixel rectangle of world bounds in the view.
    static QRectF ToClient(const CICDraftView& view, const Bounds& b)
    {
        return QRectF(view.WorldToClient(b.minX, b.maxY), view.WorldToClient(b.maxX, b.minY)).normalized();
    }

    CICViewSettings saved = CICViewSettings::Current();
};

TEST_F(SkirtScreenshot, DrawnExtentMatchesTheDraftBounds)
{
    const kv::test::Rows rows = kv::test::ReadRowsFile(QStringLiteral(KV_SKIRT_ALGORITHM));
    ASSERT_GT(rows.size(), 30u);
    ASSERT_EQ(RunRows(rows), QString());
    ASSERT_EQ(m_draft.GetSheetCount(), 1);
    const CICSheet* sheet = m_draft.GetSheetAt(0);
    Bounds pieces;
    for (const char* name : {"Перед", "Спинка"}) {
        auto* piece = dynamic_cast<CICDetalDraft*>(Find(name));
        ASSERT_NE(piece, nullptr) << name;
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = -minX, maxY = -minX;
        piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 1);
        pieces.Add(minX, maxX, minY, maxY);
    }
    // The points and lines of the draft and the pieces with their
    // allowances: what the sheet has grown to hold. The allowance lines run
    // from corner to corner, inside the pieces.
    const Bounds points = PointBounds(sheet);
    ASSERT_FALSE(points.IsEmpty());
    const Bounds lines = LineBounds(sheet);
    ASSERT_FALSE(lines.IsEmpty());
    EXPECT_GE(lines.minX, pieces.minX - 0.01);
    EXPECT_LE(lines.maxX, pieces.maxX + 0.01);
    EXPECT_GE(lines.minY, pieces.minY - 0.01);
    EXPECT_LE(lines.maxY, pieces.maxY + 0.01);

    // The screen set with its default colours.
    CICDrawParams screen;
    CICViewSettings::Current().drawParams[0] = &screen;
    SkirtDocument doc(&m_draft);
    CICDraftView view(&doc);
    view.resize(1200, 900);
    view.show();
    view.SelectSheet(0);
    CICViewSettings::Current().doubleBuffer = 0;
    const QRgb border = CICDrawVectorWindow::ToQColor(screen.GetKindColour(3)).rgb();
    const auto expectNear = [](const QRect& drawn, const QRectF& expected, double tolerance) {
        EXPECT_NEAR(drawn.left(), expected.left(), tolerance);
        EXPECT_NEAR(drawn.top(), expected.top(), tolerance);
        EXPECT_NEAR(drawn.right(), expected.right(), tolerance);
        EXPECT_NEAR(drawn.bottom(), expected.bottom(), tolerance);
    };

    // Fitted to the sheet: the drawing spans the sheet, the points and the
    // pieces; the pieces' borders span the two halves with their
    // allowances.
    {
        SCOPED_TRACE("fitted");
        const QImage image = view.grab().toImage();
        const QRect drawn = kvtest::DrawnExtent(image, 0xFFFFFF);
        ASSERT_FALSE(drawn.isNull()) << "blank screenshot";
        Bounds whole = pieces;
        whole.Add(points.minX, points.maxX, points.minY, points.maxY);
        whole.Add(lines.minX, lines.maxX, lines.minY, lines.maxY);
        const CICSheetRect& r = sheet->GetRect();
        whole.Add(r.left, r.right, r.top, r.bottom);
        expectNear(drawn, ToClient(view, whole), 2.0);
        expectNear(ColourExtent(image, border), ToClient(view, pieces), 2.0);
    }
    EXPECT_EQ(view.GetDrawnPieceCount(), 2);

    // Zoomed in to the pieces in the sheet's lower left corner: the borders
    // still span exactly the halves, now four times as large.
    {
        SCOPED_TRACE("zoomed");
        const double fitted = ToClient(view, pieces).height();
        view.ZoomIn(2.5);
        view.ScrollToDevicePosition(QPoint(0, 1 << 30));
        const QImage image = view.grab().toImage();
        const QRectF zoomed = ToClient(view, pieces);
        ASSERT_NEAR(zoomed.height(), fitted * 2.5, 2.0);
        ASSERT_LT(zoomed.top(), image.height() * 0.5);
        expectNear(ColourExtent(image, border), zoomed, 2.0);
    }

    // The row that made the front half, identified: the piece and the
    // points and lines of its outline.
    {
        SCOPED_TRACE("identified row");
        int row = 0;
        while (row < int(rows.size()) && !(rows[size_t(row)].first == 1026 && rows[size_t(row)].second.startsWith(QStringLiteral("Перед"))))
            ++row;
        ASSERT_LT(row, int(rows.size()));
        QStringList names = view.IdentifyRow(row);
        names.sort();
        QStringList expected = rows[size_t(row)].second.split(QLatin1Char(' '));
        expected.sort();
        EXPECT_EQ(names, expected);
        view.OnCommand(32803);   // the labels go with a redraw
        EXPECT_TRUE(view.IdentifyRow(-5).isEmpty());
    }

    // In the empty upper right corner of the sheet the pieces are skipped
    // before they draw.
    {
        SCOPED_TRACE("empty corner");
        view.ScrollToDevicePosition(QPoint(1 << 30, 0));
        const QImage image = view.grab().toImage();
        EXPECT_TRUE(ColourExtent(image, border).isNull());
        EXPECT_EQ(view.GetDrawnPieceCount(), 0);
    }
}

} // namespace
