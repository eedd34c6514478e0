#pragma once
// Fitting a closed contour, given as the point lists of its lines, into one
// integer polygon of a limited number of points for an output device. Each
// line is simplified on its own: runs that turn anticlockwise (or go
// straight) become the chord between their ends, runs that turn clockwise
// the corner where their first and last segments' lines meet, as long as
// the points stay within the tolerance. The tolerance grows from pass to
// pass until the contour fits.

#include <QPoint>
#include <QVector>

class CICApproximate
{
public:
    // Results of approxCurve.
    enum : int {
        ApproxDone = 0,
        ApproxNoMemory = 2,
        ApproxTooManyPoints = 4,
        ApproxDuplicatePoints = 5,
    };

    CICApproximate() = default;
    virtual ~CICApproximate() = default;

    // Line i has counts[i] points xs[i][k], ys[i][k]; each line starts where
    // the one before ends and the last ends where the first begins.
    // *tolerance is the starting tolerance on entry and the one last used on
    // return. The result runs through the lines in reverse order. Too many
    // points even at maxTolerance: *resultCount > maxPoints and the result
    // holds that many zero points. Throws CICException when the result
    // array cannot be had.
    int approxCurve(int lineCount, const int counts[], double* const xs[], double* const ys[], int maxPoints,
                    double maxTolerance, QVector<QPoint>& result, int* resultCount, double* tolerance);

    // One polyline of n >= 3 points into the output arrays (room for n
    // points); returns the number of output points, -1 without memory.
    int ApproximatePolyline(const double* xs, const double* ys, int n, double tolerance, double* outXs,
                            double* outYs);
};
