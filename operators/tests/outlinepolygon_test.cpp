// The polygon of a draft piece's outline, which "Строчка" tests its
// stitches against, has at most 200 points; the outline of a model piece
// may take 500.

#include "operators/tests/rowtestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"

#include <QPoint>
#include <QVector>

namespace {

using namespace kv::test::opid;

using kv::test::Rows;

using OutlinePolygonTest = kv::test::RowTest;

TEST_F(OutlinePolygonTest, DraftPieceOutlineTakesAtMost200Points)
{
    // A wavy edge of 120 waves, 100 wide and 100 deep, closed by a straight
    // line: sampled every 50, some 400 points turn.
    Rows rows = {{SHEET, "Л 20000 2000"}};
    QString nodes = QStringLiteral("w");
    for (int i = 0; i <= 120; ++i) {
        rows.push_back({POINT, QStringLiteral("A%1 - %2 %3").arg(i).arg(i * 100).arg(i % 2 == 0 ? 0 : 100)});
        nodes += QStringLiteral(" A%1").arg(i);
    }
    rows.push_back({SMOOTH, nodes});
    rows.push_back({SEGMENT, QStringLiteral("z A120 A0")});
    rows.push_back({PIECE, QStringLiteral("Д A0 w A120 z")});
    ASSERT_EQ(RunRows(rows), QString());
    auto* piece = dynamic_cast<CICDetalDraft*>(Find("Д"));
    ASSERT_NE(piece, nullptr);
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
    ASSERT_NE(border, nullptr);
    int count = 0;
    QVector<QPoint> points;
    border->Approximate(count, points);
    EXPECT_GT(count, 100);
    EXPECT_LE(count, 200);
    EXPECT_EQ(points.size(), count);
    // The same outline as a model piece keeps more of its waves.
    std::unique_ptr<CICDetalObject> model = border->CreateModelObject();
    const auto* modelBorder = dynamic_cast<const CICDetalContour*>(model.get());
    ASSERT_NE(modelBorder, nullptr);
    int modelCount = 0;
    QVector<QPoint> modelPoints;
    modelBorder->Approximate(modelCount, modelPoints);
    EXPECT_GT(modelCount, 200);
    EXPECT_LE(modelCount, CICDetalContour::MAX_OUTLINE_POINTS);
}

} // namespace
