/*
 * Works out the scale and turn between two vectors and uses them to carry a point along.
 * GradeShiftBetween gets both from GradeSimilarity and averages the two moves when that returns
 * false.
 */
#include "output/gradeshift.h"

#include <cmath>

bool GradeSimilarity(CICGradeVector s, CICGradeVector o, double* k, double* c, double* t)
{
    const double ls = std::hypot(s.x, s.y);
    const double lo = std::hypot(o.x, o.y);
    if (std::fabs(ls * lo) < 0.0001)
        return false;
    *k = lo / ls;
    *c = (s.x * o.x + s.y * o.y) / (ls * lo);
    *t = std::sqrt(std::fabs(1.0 - *c * *c));
    // The root gives only the size of the sine. For s = (1, 0) and o = (0, -1), t = 1 sends s to
    // (0, 1), which misses o by 2 in y, so t becomes -1.
    if (std::fabs(*k * (*c * s.x - *t * s.y) - o.x) > 0.1 || std::fabs(*k * (*c * s.y + *t * s.x) - o.y) > 0.1)
        *t = -*t;
    return true;
}

CICGradeVector GradeShiftBetween(CICGradeVector q, CICGradeVector p1, CICGradeVector p2, CICGradeVector d1,
                                 CICGradeVector d2)
{
    const CICGradeVector moved1{p1.x + d1.x, p1.y + d1.y};
    const CICGradeVector s{p2.x - p1.x, p2.y - p1.y};
    const CICGradeVector o{p2.x + d2.x - moved1.x, p2.y + d2.y - moved1.y};
    double k = 0, c = 0, t = 0;
    if (!GradeSimilarity(s, o, &k, &c, &t))
        return {q.x + (d1.x + d2.x) / 2, q.y + (d1.y + d2.y) / 2};
    const double rx = q.x - p1.x, ry = q.y - p1.y;
    return {moved1.x + k * (rx * c - ry * t), moved1.y + k * (rx * t + ry * c)};
}
