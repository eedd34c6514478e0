#pragma once
// Plane geometry shared by the kernel, the operators and the drawing.
// Lengths are in the internal unit (0.1 mm), angles in radians unless the
// name says degrees.

constexpr double kGeomPi = 3.141592653589793;

// Tolerances of the kernel.
constexpr double kGeomEqualEps = 0.0001;     // equal coordinates, degenerate lengths, parameter ranges
constexpr double kGeomSolverEps = 1e-8;      // solvers and projections
constexpr double kGeomNearDistance = 12.0;   // 1.2 mm
constexpr double kGeomClipEps = 1e-9;        // clipping unbounded lines to the view

// Guarded elementary functions.
double SafeSqrt(double x);                   // 0 below 1e-8
double SafePow(double base, double power);   // 0 when |base| < 0.0001
double SinDeg(double a);
double CosDeg(double a);
double AsinDeg(double x);
double AcosDeg(double x);
double AtanDeg(double x);
double SafeAcos(double x);                   // clamped to [-1, 1]
// Half away from zero. Values beyond the 32-bit range saturate, NaN gives 0.
int RoundToInt(double x);
// Toward zero, saturating and NaN as RoundToInt.
int TruncToInt(double x);
// One correction each way: adds 2*pi below 0, then subtracts 2*pi above 2*pi.
double NormalizeAngle(double a);

// Distances.
double Distance2d(double x1, double y1, double x2, double y2);       // below 0.0001 gives 0
double Distance2dPlain(double x1, double y1, double x2, double y2);
double Distance3d(double x1, double y1, double z1, double x2, double y2, double z2);
double ManhattanDistance2d(double x1, double y1, double x2, double y2);
double ManhattanDistance3d(double x1, double y1, double z1, double x2, double y2, double z2);

// Point transforms, in place.
void RotatePoint(double angle, double cx, double cy, double& x, double& y);
void MovePolarPoint(double angle, double distance, double& x, double& y);
void ReflectPoint(double x1, double y1, double x2, double y2, double& x, double& y);
// Moves (x2, y2) along the ray from (x1, y1) to the given distance from it;
// two equal points leave (x2, y2) where it is.
void PlaceAtDistance(double x1, double y1, double length, double& x2, double& y2);
void PerpendicularPoint(double x1, double y1, double x2, double y2, double px, double py,
                        double& qx, double& qy);

// Crossing of the pieces (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4): -1 parallel
// (nothing written), 0 the crossing of the infinite lines lies outside a
// piece (t1, t2 written), 1 inside both (t1, t2, x, y written). Any output
// may be null.
int IntersectSegments(double eps, double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double* t1, double* t2, double* x, double* y);
// Real roots of a*s^2 + b*s + c = 0 into roots[0..1]; -1 when a and b vanish.
int SolveQuadratic(double eps, double a, double b, double c, double* roots);
// Fractions along (x1,y1)->(x2,y2) of the points on the circle (no range check).
int IntersectSegmentCircle(double eps, double x1, double y1, double x2, double y2, double cx,
                           double cy, double r, double* roots);
// 0 or 2 points of two circles into xs[0..1], ys[0..1]; the angles of the
// points seen from each centre when angles1 / angles2 are given.
int IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2,
                     double* angles1, double* angles2, double* xs, double* ys);

// The similarity map that takes P1 to P1 + D1 and P2 to P2 + D2, applied to Q.
void TwoPointDisplacement(double x1, double y1, double dx1, double dy1, double x2, double y2,
                          double dx2, double dy2, double qx, double qy, double* outX, double* outY);
void TwoPointMap(double x1, double y1, double dx1, double dy1, double x2, double y2, double dx2,
                 double dy2, double qx, double qy, double* outX, double* outY);
