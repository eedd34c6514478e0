#pragma once
// Flag bits, a 3 x 3 linear solver and point-in-polygon tests.

#include "geometry/dpoint.h"

#include <QList>
#include <QPoint>
#include <QRect>

// Sets the bits when set is true, clears them otherwise; returns flags.
unsigned* SetFlagBits(unsigned* flags, unsigned bits, bool set);

// Solves a * v = -r for the 3 x 3 matrix a (row by row) by Cramer's rule and
// writes the first count components of v. False, v untouched, when the
// determinant is below eps in magnitude.
bool SolveLinearSystem3(double eps, const double a[9], const double r[3], double v[3], int count);

// 0 on the boundary, 1 inside, -1 outside. A closing point equal to the
// first is ignored. An empty polygon throws CInvalidArgException.
int PointInPolygon(int x, int y, const QList<QPoint>& polygon);

// The same for double points, with 0.0001 as the tolerance of equal
// coordinates; an empty polygon gives -1.
int PointInPolygonD(double x, double y, const QList<CICDPoint>& polygon);

// left/right and top/bottom = the smallest and greatest x and y of the
// points (QRect::setCoords); an empty polygon leaves rect unchanged.
void GetPolygonBounds(const QList<QPoint>& polygon, QRect& rect);
