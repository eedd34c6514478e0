// "Огибающая линия" over three points: straight legs with the corner
// rounded between its setback points, at every size of the figure.

#include "operators/tests/rowtestkit.h"

#include "geometry/geomsplain.h"

#include <algorithm>
#include <cmath>

namespace envelopelinetest {

using namespace kv::test::opid;

using kv::test::Rows;

constexpr int ENVELOPE = 1148;

using EnvelopeLineTest = kv::test::RowTest;

TEST_F(EnvelopeLineTest, LegsStayStraightAndTheCornerRoundsInside)
{
    // The example (0, 0), (1000, 0), (1000, 1000) with the setback 100, and
    // copies of it scaled.
    for (const double scale : {0.2, 1.0, 10.0}) {
        SCOPED_TRACE(scale);
        const double a = 1000 * scale, r = 100 * scale;
        const Rows rows = {
            {SHEET, "Л 20000 20000"},
            {POINT, QStringLiteral("A - 0 0")},
            {POINT, QStringLiteral("B - %1 0").arg(a)},
            {POINT, QStringLiteral("C - %1 %1").arg(a)},
            {ENVELOPE, QStringLiteral("env A B %1 C").arg(r)},
        };
        ASSERT_EQ(RunRows(rows), QString());
        const auto* env = Geom<CICGeomSplain>("env");
        ASSERT_NE(env, nullptr);
        // Through the ends, the two setback points and the far ends.
        EXPECT_TRUE(HasNode(env, 0, 0));
        EXPECT_TRUE(HasNode(env, a - r, 0));
        EXPECT_TRUE(HasNode(env, a, r));
        EXPECT_TRUE(HasNode(env, a, a));
        // Nowhere beyond the two legs by more than 1% of a leg; along the
        // legs, up to the setback points, within 2% of them.
        double outside = 0, offLeg = 0;
        const double t0 = env->GetStartParam(), t1 = env->GetEndParam();
        for (int k = 0; k <= 2000; ++k) {
            double x = 0, y = 0;
            env->GetPointAt(t0 + (t1 - t0) * k / 2000, &x, &y);
            outside = std::max({outside, -y, x - a});
            if (x <= a - r)
                offLeg = std::max(offLeg, std::fabs(y));
            if (y >= r)
                offLeg = std::max(offLeg, std::fabs(x - a));
        }
        EXPECT_LT(outside, 0.01 * a);
        EXPECT_LT(offLeg, 0.02 * a);
    }
}

} // namespace envelopelinetest
