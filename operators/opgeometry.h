#pragma once
// Helpers shared by the bodies that build points and lines: operand
// geometry, preview copies, results added to the draft, lines changed in
// place through their record, and the families' installers.

#include "operators/bodyprotocol.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace kv::ops {

enum : unsigned {
    IDS_BAD_RADIUS = 5019,
    IDS_SMALL_NUMBER = 5041,
    IDS_NO_EXTEND_UNBOUNDED = 5048,
    IDS_EXTEND_ONLY_SEGMENTS = 5049,
    IDS_ONE_POINT_SMOOTH = 5078,
    IDS_NO_CROSSING = 5200,
    IDS_POINT_NOT_ON_LINE = 5201,
    IDS_TOO_CLOSE = 5202,
    IDS_NO_CONSTRUCTION = 5203,
    IDS_CANNOT_BEND = 5204,
    IDS_BAD_NODE_NUMBER = 5228,
    IDS_TO_ITSELF = 5232,
    IDS_SHORTER_THAN_CUT = 63300,
};

constexpr double kDegree = kGeomPi / 180.0;

inline int Count(CICInterpretator& in) { return in.GetOperandCount(); }
inline const CICOperand& Op(CICInterpretator& in, int k) { return in.GetOperand(k); }
inline const QString& Text(CICInterpretator& in, int k) { return in.GetOperand(k).m_strText; }
inline double Num(CICInterpretator& in, int k) { return in.GetOperand(k).m_dNumber1; }
// Operand k's number truncated to a whole number; beyond the int range it
// stops at the range's ends, and no number at all gives 0.
inline int NumInt(CICInterpretator& in, int k) { return TruncToInt(Num(in, k)); }
inline BYTE* Rec(CICInterpretator& in, int k)
{
    CICDraftObject* object = in.GetOperand(k).m_pObject;
    return object != nullptr ? object->GetRecord() : nullptr;
}
// The point of operand k; the origin for "-" or a non-point.
CICGeomPoint PointOf(CICInterpretator& in, int k);
// The line of operand k, null when it names no line.
CICGeomLine* LineOf(CICInterpretator& in, int k);
bool IsPointOperand(CICInterpretator& in, int k);
bool IsLineOperand(CICInterpretator& in, int k);
double Near(CICInterpretator& in);
// A smooth line (flat or spatial) lengthened by less than the draft's near
// distance keeps its nodes; the kernel alone would add one past its fixed 12.
bool SmoothBelowNear(CICInterpretator& in, const CICGeomObject& line, double length);

// A copy of operand k's object into the preview list.
void CopyToPreview(CICInterpretator& in, int k, CICPreviewList* preview);
void PointMark(CICInterpretator& in, const CICGeomPoint& p, CICPreviewList* preview, BYTE* record,
               double factor = 1.0);
// An offset (dx, dy) shown from the corner of the current sheet it is
// measured from (the right or bottom edge for a negative part): a point
// mark there and a distance arrow, on the sheet's record.
void SheetOffsetArrow(CICInterpretator& in, CICPreviewList* preview, double dx, double dy);

// Adds the geometry under the name (execution) or shows it (preview).
void AddResult(CICInterpretator& in, const CICGeomObject& geom, const QString& name, CICPreviewList* preview,
               BYTE* record);
void AddPoint(CICInterpretator& in, const CICGeomPoint& p, const QString& name);

// 5202 with the texts of operands a and b, on operand `on`, when the points
// are nearer than the near distance.
void CheckNotNear(CICInterpretator& in, const CICGeomPoint& p, const CICGeomPoint& q, int a, int b, int on);

// Edits the draft record of operand k's object, lets change work on its
// geometry and posts; an exception cancels the edit and passes on.
void ChangeGeomInPlace(CICInterpretator& in, int k, const std::function<void(CICGeomObject&)>& change);
// Moves operand k's point through its record.
void MovePoint(CICInterpretator& in, int k, const CICGeomPoint& to);
// Replaces operand k's geometry through its record.
void ReplaceGeom(CICInterpretator& in, int k, const CICGeomObject& geom);

// The diagonal of the sheet an object lies on (the current sheet when it
// has none).
double SheetDiagonal(CICInterpretator& in, CICDraftObject* object);

// A segment from a to b with its length.
std::unique_ptr<CICGeomSegment> MakeSegment(const CICGeomPoint& a, const CICGeomPoint& b);
std::unique_ptr<CICGeomLine> CloneLine(const CICGeomLine& line);

// The parallel of a line at d1 (start) and d2 (end); to a straight
// segment it is an unbounded straight line. Arcs: the plain style keeps a
// constant parallel an arc, the to-line style makes a spline of the arc
// first, the old style offsets the arc itself with both distances negated
// when its start is not above its end.
enum ParallelStyle { kParallelPlain, kParallelToLine, kParallelOld };
std::unique_ptr<CICGeomLine> MakeParallelLine(CICInterpretator& in, const CICGeomLine& line, double d1, double d2,
                                              ParallelStyle style);

// Of the crossings found, the one with the smallest parameter along the
// line (sign > 0) or the largest (sign < 0); equal parameters keep the
// earlier crossing.
CICGeomPoint PickCrossing(const CICGeomLine& along, const CICGeomPoint* points, int found, int sign);
// The crossings of `along` with t; 5200 on operand `on` when there are
// none.
CICGeomPoint ChosenCrossing(CICInterpretator& in, const CICGeomLine& along, const CICGeomLine& t, int sign, int on);

// The ratio numbers A and B of operands k and k + 1: 5041 for a number
// below 0.0001 in size or for a sum that small (no finite point). False
// while B is missing.
bool ReadRatio(CICInterpretator& in, int k, double* a, double* b);

// Family installers.
void InstallSegmentBodies();
void InstallPointBodies();
void InstallDivisionBodies();
void InstallSmoothBodies();
void InstallParallelBodies();
void InstallIntersectionBodies();
void InstallDirectionBodies();
void InstallExtensionBodies();
void InstallDerivedLineBodies();
void Install3dLineBodies();

// The point dividing a section of a flat or spatial line in the ratio
// a : b, counted from its first point.
template <class Section>
auto DividingPoint(const Section& section, double a, double b)
{
    double t1 = 0.0, t2 = 0.0;
    const double length = section.line->GetLengthBetweenPoints(&section.p1, &section.p2, &t1, &t2);
    double d = length * a / (a + b);
    if (t2 < t1)
        d = -d;
    decltype(Section::p1) n;
    section.line->PointAtDistanceFrom(&section.p1, d, &n);
    return n;
}

// "ПродлитьТ": the end nearer to p (by parameter, the end on a tie, as the
// kernel chooses it) moves out by d, or, for a negative d, back along the
// line by -d. False, the line unchanged, when shortening would take the
// whole line.
template <class Line, class Point>
bool ExtendTowardPointOrShorten(Line& line, const Point& p, double d, Point* reached)
{
    if (d >= 0.0) {
        line.ExtendTowardPoint(&p, d, reached);
        return true;
    }
    if (line.GetLength(line.GetStartParam(), line.GetEndParam()) <= -d)
        return false;
    double t = 0.0;
    line.Project(&p, nullptr, &t);
    Point start, end, cut;
    line.GetStartPoint(&start);
    line.GetEndPoint(&end);
    if (std::fabs(t - line.GetStartParam()) < std::fabs(t - line.GetEndParam())) {
        line.PointAtDistanceFrom(&start, -d, &cut);
        line.CutByPoints(&cut, &end);
    } else {
        line.PointAtDistanceFrom(&end, d, &cut);
        line.CutByPoints(&start, &cut);
    }
    if (reached != nullptr)
        *reached = cut;
    return true;
}

} // namespace kv::ops
