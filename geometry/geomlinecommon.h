#pragma once
// Line operations that read the same for 2D and 3D lines. Line is
// CICGeomLine or CICGeomLine3d, Point its point class.

#include <cmath>

// The length along the line between the projections of a and b (the line's
// ends where null), their parameters into ta and tb when asked for; 0 when
// both are given and coincide(a, b) holds.
template <class Line, class Point, class Coincide>
double LineLengthBetweenPoints(const Line& line, const Point* a, const Point* b, double* ta, double* tb,
                               Coincide coincide)
{
    double t1 = line.GetStartParam(), t2 = line.GetEndParam();
    if (a)
        line.Project(a, nullptr, &t1);
    if (b)
        line.Project(b, nullptr, &t2);
    if (ta)
        *ta = t1;
    if (tb)
        *tb = t2;
    if (a && b && coincide(*a, *b))
        return 0;
    return line.GetLength(t1, t2);
}

// Extends the line by length at the end nearer to the projection of p.
template <class Line, class Point>
void ExtendLineTowardPoint(Line& line, const Point* p, double length, Point* newEnd)
{
    double t = 0;
    line.Project(p, nullptr, &t);
    if (std::fabs(t - line.GetStartParam()) < std::fabs(t - line.GetEndParam()))
        line.Extend(0, -length, newEnd);
    else
        line.Extend(0, length, newEnd);
}

// Runs load; when it throws, start and end get back the values they had.
template <class F>
void KeepingParamsOnThrow(double& start, double& end, F load)
{
    const double oldStart = start, oldEnd = end;
    try {
        load();
    } catch (...) {
        start = oldStart;
        end = oldEnd;
        throw;
    }
}

// A segment's parameter runs over its length; a degenerate one keeps the
// unit range.
void SetSegmentParamRange(double length, double& invLength, double& end);
