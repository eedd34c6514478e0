/*
 * Reads and writes whole files for the device tests, builds a zigzag spline as test input, and
 * checks that an item of a job is the expected segment, with JobSegment doing the casts for
 * ExpectJobSegment.
 */
#pragma once
// Helpers of the device tests: files, jobs and their items.

#include "output/flow.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace devicetest {

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline const CICGeomSegment* JobSegment(const CICFlow& job, int index)
{
    // Null stands for an item that is no CICFlowGeom as well as for a geometry other than a
    // segment.
    auto* item = dynamic_cast<CICFlowGeom*>(job.GetAt(index));
    return item != nullptr ? dynamic_cast<CICGeomSegment*>(item->GetGeometry()) : nullptr;
}

inline void ExpectJobSegment(const CICFlow& job, int index, double x1, double y1, double x2, double y2)
{
    const CICGeomSegment* s = JobSegment(job, index);
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(s, nullptr) << index;
    EXPECT_NEAR(s->x1, x1, 1e-9) << index;
    EXPECT_NEAR(s->y1, y1, 1e-9) << index;
    EXPECT_NEAR(s->x2, x2, 1e-9) << index;
    EXPECT_NEAR(s->y2, y2, 1e-9) << index;
}

// A spline through nodes at x = i·step, y alternating 0 and step.
inline std::unique_ptr<CICGeomSplain> ZigzagSpline(int nodes, double step)
{
    auto spline = std::make_unique<CICGeomSplain>();
    for (int i = 0; i < nodes; ++i)
        spline->AddNode(CICGeomPoint(i * step, (i % 2) * step), SplainPointNode);
    spline->Rebuild(0);
    return spline;
}

} // namespace devicetest
