/*
 * Builds a spline from a plain list of coordinates and point types, and reads nodes, types and
 * curve points back as standard containers and pairs. A test fills the spline, works on it, and
 * then compares a whole node list in one statement, within a tolerance it chooses.
 */
#pragma once
// Building and reading spline nodes in tests.

#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

struct SplainTestNode
{
    double x, y;
    eICGeomSplainPointType type = SplainPointNode;
};

// The spline holds exactly these nodes (not rebuilt).
inline void Fill(CICGeomSplain& s, const std::vector<SplainTestNode>& nodes)
{
    s.Clear();
    for (const SplainTestNode& n : nodes)
        s.AddNode(CICGeomPoint(n.x, n.y), n.type);
}

inline std::vector<std::pair<double, double>> Nodes(const CICGeomSplain& s)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < s.GetNodeCount(); ++i) {
        double x = 0, y = 0;
        s.GetNodeXY(i, &x, &y);
        out.emplace_back(x, y);
    }
    return out;
}

inline std::vector<eICGeomSplainPointType> Types(const CICGeomSplain& s)
{
    std::vector<eICGeomSplainPointType> out;
    for (int i = 0; i < s.GetNodeCount(); ++i)
        out.push_back(s.GetNodeType(i));
    return out;
}

inline std::pair<double, double> At(const CICGeomSplain& s, double t)
{
    double x = 0, y = 0;
    s.GetPointAt(t, &x, &y);
    return {x, y};
}

inline void ExpectNodesNear(const CICGeomSplain& s, const std::vector<std::pair<double, double>>& expected,
                            double tolerance)
{
    const std::vector<std::pair<double, double>> nodes = Nodes(s);
    // A differing count leaves this function here, so the loop can't index past the shorter list;
    // the calling test itself goes on.
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t k = 0; k < nodes.size(); ++k) {
        // The node index k goes into the failure text, since the values alone don't tell which
        // node is off.
        EXPECT_NEAR(nodes[k].first, expected[k].first, tolerance) << k;
        EXPECT_NEAR(nodes[k].second, expected[k].second, tolerance) << k;
    }
}
