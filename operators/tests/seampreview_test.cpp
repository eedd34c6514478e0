// The seam a preview shows, with "«Шов» - показывать промежуточные
// результаты" on, is the seam the row then makes: allowances that grow
// along a stretch are spread over the same lengths.

#include "operators/tests/rowtestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <algorithm>
#include <cmath>

namespace seampreviewtest {

using namespace kv::test::opid;

using kv::test::Rows;

constexpr int SEAM = 1063;

// A 100 by 50 rectangle piece R over P0 (0,0) P1 (100,0) P2 (100,50)
// P3 (0,50), run P0 P3 P2 P1: its sides are 50, 100, 50, 100 long.
const Rows kRectangle = {
    {SHEET, "Л 2000 2000"}, {POINT, "P0 - 0 0"},  {POINT, "P1 - 100 0"}, {POINT, "P2 - 100 50"},
    {POINT, "P3 - 0 50"},   {SEGMENT, "a P0 P1"}, {SEGMENT, "b P1 P2"},  {SEGMENT, "c P2 P3"},
    {SEGMENT, "d P3 P0"},   {PIECE, "R P0 d P3 c P2 b P1 a"},
};

class SeamPreviewTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        kv::opt::SetBit(m_params.m_dwOptions2, kv::opt::BACK_TO_DETAL_CHANGE, true);
        m_before = SetAppParams(&m_params);
    }
    void TearDown() override { SetAppParams(m_before); }

    // The corners of the seam the preview of the row shows.
    std::vector<CICGeomPoint> PreviewCorners(const QString& row)
    {
        CICPreviewList list;
        m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(SEAM), row, 0);
        kv::FindOperatorBody(SEAM)->build(m_interp, &list);
        std::vector<CICGeomPoint> corners;
        for (const auto& object : list)
            if (const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr)
                corners.push_back(*p);
        return corners;
    }

    CICParamsVuredaruzaz m_params;
    CICParamsCommon* m_before = nullptr;
};

TEST_F(SeamPreviewTest, GradedWidthsShowWhereTheRowPutsThem)
{
    // Walks from the outline's first point and from its second, 10 growing
    // to 20 over two sides of different lengths.
    for (const char* walk : {"R ш 0 P0 10:20 P2 10 P0", "R ш 0 P3 10:20 P1 10 P3"}) {
        SCOPED_TRACE(walk);
        ASSERT_EQ(RunRows(kRectangle), QString());
        const std::vector<CICGeomPoint> shown = PreviewCorners(QString::fromUtf8(walk));
        Rows rows = kRectangle;
        rows.push_back({SEAM, QString::fromUtf8(walk)});
        ASSERT_EQ(RunRows(rows), QString());
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(
            dynamic_cast<CICDetalDraft*>(Find("R"))->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        ASSERT_EQ(border->GetPointCount(), 4);
        for (int i = 0; i < border->GetPointCount(); ++i) {
            const CICGeomPoint* made = border->GetPointGeom(i);
            ASSERT_NE(made, nullptr);
            const bool inPreview = std::any_of(shown.begin(), shown.end(), [&](const CICGeomPoint& p) {
                return std::fabs(p.x - made->x) < 1e-6 && std::fabs(p.y - made->y) < 1e-6;
            });
            EXPECT_TRUE(inPreview) << "corner " << made->x << " " << made->y;
        }
    }
}

} // namespace seampreviewtest
