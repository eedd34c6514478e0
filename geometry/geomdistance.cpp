#include "geometry/geomdistance.h"

#include "geometry/geombounds.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

enum KindRank { RankPoint = 1, RankSegment = 2, RankStraight = 3, RankArch = 4, RankSplain = 5 };

// Samples of each line when two curves are sampled against each other:
// the pairs grow with the square.
constexpr int kMaxPairedSamples = 5000;

// The sample parameters of a line: from its start with its own step while
// the parameter stays in its range. An arc takes at most one turn of
// samples: one whose start equals its end has every angle in its range and
// is sampled as the full circle. Other lines with more than `limit` steps
// are sampled with a longer step.
template <class F>
void ForEachSample(const CICGeomLine* line, F f, int limit = kMaxLineSamples)
{
    const double from = line->GetStartParam(), to = line->GetEndParam();
    double step = line->GetParamStep();
    int most = 0;
    if (line->GetKindRank() == RankArch) {
        most = BoundedStepCount(0, 2 * kGeomPi, step) + 1;
    } else {
        step = BoundedStep(from, to, step, limit);
        most = BoundedStepCount(from, to, step) + 1;
    }
    double t = from;
    for (int k = 0; k < most && line->IsParamInRange(t, from, to); ++k) {
        f(t);
        const double next = line->StepParam(t, step);
        if (!(next != t))
            break;   // a step that does not advance would never end
        t = next;
    }
}

// The foot of the projection, moved to the nearer end of a bounded segment
// or an arc when it lies outside; with endParam the parameter follows it.
double NearestOnLine(const CICGeomPoint* p, const CICGeomLine* line, CICGeomPoint& foot, double& t, bool endParam)
{
    line->Project(p, &foot, &t);
    bool outside = false;
    if (line->GetKindRank() == RankSegment) {
        const double length = static_cast<const CICGeomSegment*>(line)->GetLength();
        outside = t < 0 || t > length;
    } else if (line->GetKindRank() == RankArch) {
        outside = !line->IsParamInRange(t, line->GetStartParam(), line->GetEndParam());
    }
    if (outside) {
        CICGeomPoint start, end;
        line->GetStartPoint(&start);
        line->GetEndPoint(&end);
        const bool atStart = p->DistanceTo(start) < p->DistanceTo(end);
        foot = atStart ? start : end;
        if (endParam)
            t = atStart ? line->GetStartParam() : line->GetEndParam();
    }
    return p->DistanceTo(foot);
}

// Point to line: the foot of the projection, or with withinEnds the nearer
// end of a bounded segment or an arc when the foot lies outside it.
double PointToLine(const CICGeomPoint* p, const CICGeomLine* line, int withinEnds, double& t)
{
    CICGeomPoint foot;
    t = 0;
    if (withinEnds)
        return NearestOnLine(p, line, foot, t, false);
    line->Project(p, &foot, &t);
    return p->DistanceTo(foot);
}

// Space: point to point, or a point and a line by the projection. Other
// pairs with a 3D object give 0. False when a is no 3D object.
bool GeomDistance3d(const CICGeomObject* a, const CICGeomObject* b, double* paramOnA, double* paramOnB,
                    double* result)
{
    const auto* pointA = dynamic_cast<const CICGeomPoint3d*>(a);
    const auto* lineA = dynamic_cast<const CICGeomLine3d*>(a);
    if (!pointA && !lineA)
        return false;
    const auto* pointB = dynamic_cast<const CICGeomPoint3d*>(b);
    const auto* lineB = dynamic_cast<const CICGeomLine3d*>(b);
    const CICGeomPoint3d* p = pointA ? pointA : pointB;
    const CICGeomLine3d* line = pointA ? lineB : lineA;
    double t = 0;
    *result = 0;
    if (pointA && pointB) {
        *result = pointA->DistanceTo(*pointB);
    } else if (p && line) {
        CICGeomPoint3d foot = *p;
        line->Project(p, &foot, &t);
        *result = p->DistanceTo(foot);
    }
    if (paramOnA)
        *paramOnA = lineA && pointB ? t : 0;
    if (paramOnB)
        *paramOnB = pointA && lineB ? t : 0;
    return true;
}

} // namespace

double GeomDistance(const CICGeomObject* a, const CICGeomObject* b, int withinEnds, double* paramOnA,
                    double* paramOnB)
{
    double distance3d = 0;
    if (GeomDistance3d(a, b, paramOnA, paramOnB, &distance3d))
        return distance3d;
    const CICGeomObject* first = nullptr;
    const CICGeomObject* second = nullptr;
    OrderByKind(a, b, &first, &second);
    const int r1 = first->GetKindRank(), r2 = second->GetKindRank();
    double p1 = 0, p2 = 0, result = 0;
    if (r1 == RankPoint && r2 == RankPoint) {
        result = static_cast<const CICGeomPoint*>(first)->DistanceTo(*static_cast<const CICGeomPoint*>(second));
    } else if (r1 == RankPoint && r2 >= RankSegment) {
        result = PointToLine(static_cast<const CICGeomPoint*>(first), static_cast<const CICGeomLine*>(second),
                             withinEnds, p2);
    } else if (r1 == RankSegment || r1 == RankStraight) {
        const auto* straight = static_cast<const CICGeomLine*>(first);
        const auto* other = static_cast<const CICGeomLine*>(second);
        bool any = false;
        ForEachSample(other, [&](double t) {
            CICGeomPoint sample, foot;
            other->GetPoint(t, &sample);
            double onStraight = 0;
            straight->Project(&sample, &foot, &onStraight);
            const double d = sample.DistanceTo(foot);
            if (!any || d < result) {
                any = true;
                result = d;
                p1 = onStraight;
                p2 = t;
            }
        });
    } else if (r1 == RankArch || r1 == RankSplain) {
        const auto* line1 = static_cast<const CICGeomLine*>(first);
        const auto* line2 = static_cast<const CICGeomLine*>(second);
        // The second line's samples once, not again for every sample of
        // the first.
        std::vector<std::pair<double, CICGeomPoint>> samples2;
        ForEachSample(line2, [&](double t2) {
            samples2.emplace_back(t2, CICGeomPoint());
            line2->GetPoint(t2, &samples2.back().second);
        }, kMaxPairedSamples);
        bool any = false;
        ForEachSample(line1, [&](double t1) {
            CICGeomPoint s1;
            line1->GetPoint(t1, &s1);
            for (const auto& [t2, s2] : samples2) {
                const double d = s1.DistanceTo(s2);
                if (!any || d < result) {
                    any = true;
                    result = d;
                    p1 = t1;
                    p2 = t2;
                }
            }
        }, kMaxPairedSamples);
    }
    if (paramOnA)
        *paramOnA = a == first ? p1 : p2;
    if (paramOnB)
        *paramOnB = b == first ? p1 : p2;
    return result;
}

double GeomNearestOnLine(const CICGeomLine* line, const CICGeomPoint* p, CICGeomPoint* at, double* param)
{
    CICGeomPoint foot;
    double t = 0;
    const double distance = NearestOnLine(p, line, foot, t, true);
    if (at)
        at->AssignXY(foot);
    if (param)
        *param = t;
    return distance;
}
