/*
 * Walks, measures, cuts and samples a contour held as a chain of lines, where a line may be used
 * in part and against its own direction. The algorithms reach the chain through accessors such as
 * GetLine, GetLineStartParam and GetLineEndParam, whose bodies here describe an empty chain.
 * ProjectPoint finds the nearest line for the measuring, cutting and notch methods, and
 * RunsBackwards settles their signs. Dash pieces and notch segments are derived from the chain and
 * kept in members. RefreshDerivedGeometry compares the chain with a stored stamp and rebuilds them
 * after a change, so it has to run between an edit and their next use.
 */
#include "draft/detalcontour.h"

#include "geometry/approxcurve.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "settings/paramscommon.h"
#include "views/linestyle.h"
#include "geometry/planarmath.h"
#include "platform/castcache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

KV_IMPLEMENT_SERIAL(CICDetalContour, CICDetalObject, 1)

namespace {

// A function-local static is built on first use, so SetStepLimitSource works even when called
// during static initialisation of another unit. Nothing locks it, so the source has to be set
// before other threads read it.
std::function<double()>& StepLimitSource()
{
    static std::function<double()> source;
    return source;
}

// Bound of every walk along a line or the contour: a damaged chain (steps
// that do not advance, lines of no length) must not hang the program.
constexpr int kMaxWalkSteps = 1000000;

} // namespace

// The caller owns the result. A null copy is passed on as null, while a copy that is not a line
// raises CInvalidArgException.
std::unique_ptr<CICGeomLine> CopyGeomLine(const CICGeomLine* line)
{
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(line);
    if (!copy)
        return nullptr;
    auto* asLine = dynamic_cast<CICGeomLine*>(copy.get());
    if (!asLine)
        throw CInvalidArgException();
    // Released after the cast has succeeded: on the throw above, the first pointer still owns the
    // object and frees it.
    copy.release();
    return std::unique_ptr<CICGeomLine>(asLine);
}

// Turns s into a bounded segment with its start at parameter 0. The length is recalculated last
// because it depends on both end points.
void SetSegmentPoints(CICGeomSegment& s, double x1, double y1, double x2, double y2)
{
    s.SetBounded(1);
    s.SetStartPoint(CICGeomPoint(x1, y1));
    s.SetEndPoint(CICGeomPoint(x2, y2));
    s.SetStartParam(0);
    s.RecalcLength();
}

CICDetalContour::CICDetalContour() = default;
CICDetalContour::~CICDetalContour() = default;

void CICDetalContour::Serialize(CArchive& ar)
{
    SerializeFamily(ar);
}

// ---- accessors answered by the draft and model forms ----

double CICDetalContour::GetObliqueNotchLength(int) const { return -1.0; }
int CICDetalContour::FindNearestPoint(const CICGeomPoint*) const { return -1; }
void CICDetalContour::CollectLineRecords(CICDraftRecordArray&) const {}
int CICDetalContour::GetObliqueNotchEndCount() const { return 0; }
int CICDetalContour::GetObliqueNotchCount() const { return 0; }
void CICDetalContour::UpdateLineParams(int) {}
int CICDetalContour::UpdateLineParamsFor(const CICGeomLine*) { return 0; }
void CICDetalContour::Clear() {}
CICGeomPoint* CICDetalContour::GetObliqueNotchEnd(int) const { return nullptr; }
CICGeomPoint* CICDetalContour::GetObliqueNotchPoint(int) const { return nullptr; }
double CICDetalContour::GetLineEndParam(int) const { return 0.0; }
double CICDetalContour::GetLineStartParam(int) const { return 0.0; }
// With no lines and null geometry, the shared algorithms in this class return early or loop zero
// times, so a form that holds a chain has to answer these accessors consistently with one another.
int CICDetalContour::GetLineCount() const { return 0; }
int CICDetalContour::GetNotchPointCount() const { return 0; }
CICGeomPoint* CICDetalContour::GetNotchPoint(int) const { return nullptr; }
CICGeomLine* CICDetalContour::GetLine(int) const { return nullptr; }
CICGeomPoint* CICDetalContour::GetPointGeom(int) const { return nullptr; }
void CICDetalContour::InsertCutPoints(const CICGeomLine*, const QString&, const QString&, const QString&, int&,
                                      int&, int&, int)
{
}
void CICDetalContour::DetachLine(BYTE*, const QString&, int&) {}
void CICDetalContour::GetCutSides(const CICGeomLine*, const CICDraftRecordArray&, std::vector<char>&,
                                  std::vector<int>&, int)
{
}
int CICDetalContour::FindPointRecordIndex(const BYTE*) const { return -1; }
double CICDetalContour::GetNearDistance() const { return GetEnvironmentNearDistance(); }
void CICDetalContour::AppendLine(std::unique_ptr<CICGeomLine>) {}

// The absolute value makes a part run from a higher to a lower parameter count as positive. A
// length that is not finite becomes 0, so one damaged line cannot spoil the sums in
// GetLengthBetween and PointAtContourDistance.
double CICDetalContour::GetLineLength(int index) const
{
    const CICGeomLine* line = GetLine(index);
    if (!line)
        return 0.0;
    const double length = std::fabs(line->GetLength(GetLineStartParam(index), GetLineEndParam(index)));
    return std::isfinite(length) ? length : 0.0;
}

// Leaves out untouched when the point has no geometry, so the caller has to initialise it.
void CICDetalContour::GetPointAt(CICDPoint& out, int index) const
{
    if (const CICGeomPoint* p = GetPointGeom(index))
        out = CICDPoint(p->x, p->y);
}

// ---- element operations ----

bool CICDetalContour::IsClosed() const
{
    // Decided by the kind alone, not by whether the first and last points meet. GetPointCount and
    // ProjectPoint depend on this answer.
    return HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder));
}

int16_t CICDetalContour::GetMarkStyle() const
{
    auto* mark = dynamic_cast<const CICDetalKindMark*>(GetKind());
    return mark ? mark->GetStyle() : int16_t(0);
}

bool CICDetalContour::IsBorderLike() const
{
    return IsClosed()
           || (HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)) && GetMarkStyle() == CICDetalKindMark::STYLE_OUTLINE);
}

// In a closed contour the last line ends at point 0, so four lines have four points; an open one
// has an extra end point, so four lines have five.
int CICDetalContour::GetPointCount() const
{
    const int n = GetLineCount();
    if (n <= 0)
        return 0;
    return IsClosed() ? n : n + 1;
}

void CICDetalContour::GetPoints(std::vector<CICDPoint>& points, int& index) const
{
    const int count = GetPointCount();
    for (int i = 0; i < count; ++i) {
        CICDPoint p;
        GetPointAt(p, i);
        PutPoint(points, index, p.x, p.y);
    }
}

void CICDetalContour::DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter)
{
    double cx = 0, cy = 0;
    GetExtentCentre(cx, cy);
    const int count = GetPointCount();
    for (int i = 0; i < count; ++i) {
        CICDPoint p;
        GetPointAt(p, i);
        DrawPointNumber(dc, dv, p.x, p.y, cx, cy, counter);
    }
}

// The caller's extend applies to the first line, and the later ones pass 1 to widen the box
// already begun. GetArea passes 0 to start a fresh box.
void CICDetalContour::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    const int n = GetLineCount();
    for (int i = 0; i < n; ++i) {
        if (const CICGeomLine* line = GetLine(i))
            line->GetExtent(minX, maxX, maxY, minY, i == 0 ? extend : 1);
    }
}

// Widens from and to without resetting them, so the caller has to seed both. Lines are matched by
// pointer, and one that occurs in several places contributes all its parts: a seed of 4..4 with
// parts 2..3 and 6..5 gives 2..6.
void CICDetalContour::GetLineRange(const CICGeomLine* line, double& from, double& to) const
{
    const int n = GetLineCount();
    for (int i = 0; i < n; ++i) {
        if (GetLine(i) != line)
            continue;
        const double s = GetLineStartParam(i), e = GetLineEndParam(i);
        from = std::min({from, s, e});
        to = std::max({to, s, e});
    }
}

void CICDetalContour::CopyFrom(const CICDetalObject* other)
{
    if (!other || other == this)
        return;
    CICDetalObject::CopyFrom(other);
    auto* contour = dynamic_cast<const CICDetalContour*>(other);
    // An object that is not a contour hands over its base part and nothing more.
    if (!contour)
        return;
    TakeDashStyleOf(*contour);
    ClearDashPieces();
    // The pieces are cloned together with the pattern they were built from, so that
    // RefreshDerivedGeometry can tell which pattern they belong to.
    if (m_pDashStyle) {
        for (const auto& piece : contour->m_dashPieces) {
            auto copy = std::make_unique<CICGeomSplain>();
            copy->CopyFrom(piece.get());
            m_dashPieces.push_back(std::move(copy));
        }
        m_dashPatternBuilt = contour->m_dashPatternBuilt;
    }
    // The copy's chain may lie elsewhere (a model piece, a moved copy): its
    // first drawing compares it afresh.
    m_chain = ChainStamp();
    m_nStartLine = contour->m_nStartLine;
    m_nEndLine = contour->m_nEndLine;
}

int CICDetalContour::IsSameKind(const CICDetalObject* other) const
{
    return CICDetalObject::IsSameKind(other);
}

void CICDetalContour::ClearSegments()
{
    m_notchSegments.clear();
}

void CICDetalContour::ClearDashPieces()
{
    m_dashPieces.clear();
}

const CICGeomSplain* CICDetalContour::GetDashPiece(int i) const
{
    if (i < 0 || size_t(i) >= m_dashPieces.size())
        throw CInvalidArgException();
    return m_dashPieces[size_t(i)].get();
}

// ---- positions along the contour ----

bool CICDetalContour::ArcPartRunsBackwards(const CICGeomLine& arc, double s, double e)
{
    // The end angle of an arc that crosses angle 0 lies below its start:
    // the part is measured along the arc from its start, not by the angles.
    const double start = arc.GetStartParam();
    // fmod keeps the sign of its first argument, so an arc from 350 to 20 degrees first gives -330
    // and becomes 30 after the full turn is added. A full circle gives 0 and becomes 360.
    double span = std::fmod(arc.GetEndParam() - start, 2 * kGeomPi);
    if (span <= kGeomEqualEps)
        span += 2 * kGeomPi;
    // Measures t as an angle from the arc's start, in 0 to 2 pi. On the 350 to 20 degree arc, 350
    // maps to 0 and 10 maps to 20, so a part from 350 to 10 runs forward although its parameters
    // fall. Without the snap to 0, rounding just below the start would read as almost a full turn.
    const auto along = [start, span](double t) {
        double a = std::fmod(t - start, 2 * kGeomPi);
        if (a < 0)
            a += 2 * kGeomPi;
        // Just before the start counts as the start.
        return a > span + kGeomEqualEps && a > 2 * kGeomPi - 1e-4 ? 0.0 : a;
    };
    return along(e) < along(s);
}

// Tells whether the chain uses line i against the line's own direction. Arcs need the angular test
// because their parameters wrap; other lines compare the sign of the used range with that of the
// full one. A part of no extent counts as forward.
bool CICDetalContour::RunsBackwards(int i) const
{
    const double s = GetLineStartParam(i), e = GetLineEndParam(i);
    const CICGeomLine* line = GetLine(i);
    if (s == e)
        return false;
    if (line != nullptr && kv::CachedCast<const CICGeomArch>(line))
        return ArcPartRunsBackwards(*line, s, e);
    const double own = line ? line->GetEndParam() - line->GetStartParam() : 1.0;
    return (e - s > 0) != (own >= 0);
}

// Adds up parameter ranges, not lengths. Contour positions are measured in this unit, while
// PointAtContourDistance and GetLengthBetween work in real length; the two must not be mixed.
double CICDetalContour::SpanBefore(int i) const
{
    double sum = 0;
    for (int k = 0; k < i && k < GetLineCount(); ++k)
        sum += std::fabs(GetLineEndParam(k) - GetLineStartParam(k));
    return sum;
}

double CICDetalContour::SpanUpTo(int i) const
{
    return SpanBefore(i + 1);
}

// The inverse of this is FromContourPosition. If the lines before cover 10 and this line runs from
// parameter 8 down to 3, parameter 6 lies 2 past its start and gives position 12; going back, 12
// yields 8 - 2 = 6.
void CICDetalContour::ToContourPosition(int line, double param, double& position) const
{
    const double s = GetLineStartParam(line);
    const double d = GetLineEndParam(line) >= s ? param - s : s - param;
    position = SpanBefore(line) + d;
}

bool CICDetalContour::FromContourPosition(double position, int& line, double& param) const
{
    const int n = GetLineCount();
    if (n <= 0 || !std::isfinite(position))
        return false;
    const double total = GetTotalLength();
    // Positions outside the contour wrap round: with a total of 100, -10 becomes 90 and 230
    // becomes 30. Exactly 100 is left alone, so that the end of the last line can still be
    // reached.
    if (total > 0 && (position < 0 || position > total)) {
        position = std::fmod(position, total);
        if (position < 0)
            position += total;
    }
    double before = 0;
    for (int i = 0; i < n; ++i) {
        const double s = GetLineStartParam(i), e = GetLineEndParam(i);
        const double upTo = before + std::fabs(e - s);
        // Both bounds are inclusive, so a position on a joint belongs to the earlier line, at its
        // end parameter. A position that is not finite has been refused above, because it would
        // fail these comparisons on every line.
        if (before <= position && position <= upTo) {
            line = i;
            param = e >= s ? s + (position - before) : s - (position - before);
            return true;
        }
        before = upTo;
    }
    return false;
}

bool CICDetalContour::PointAtContourPosition(double position, CICGeomPoint& out) const
{
    int line = 0;
    double param = 0;
    if (!FromContourPosition(position, line, param) || !GetLine(line))
        return false;
    GetLine(line)->GetPointAt(param, &out.x, &out.y);
    return true;
}

bool CICDetalContour::PointAtContourDistance(double param, int line, double distance, CICGeomPoint& out,
                                             int& outLine, double& outParam) const
{
    const int n = GetLineCount();
    if (n <= 0 || line < 0 || line >= n || !GetLine(line) || !std::isfinite(distance))
        return false;
    if (std::fabs(distance) < 0.0001) {
        GetLine(line)->GetPointAt(param, &out.x, &out.y);
        outLine = line;
        outParam = param;
        return true;
    }
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += GetLineLength(i);
    const bool forward = distance > 0;
    double left = std::fabs(distance);
    // Whole rounds change nothing; a contour of no length has nowhere to go.
    if (total < 1e-9)
        left = 0;
    else if (left > total)
        left = std::fmod(left, total);
    int k = line;
    double t = param;
    for (int guard = 0; guard <= 2 * n + 1; ++guard) {
        const CICGeomLine* l = GetLine(k);
        if (!l)
            return false;
        const double rest = forward ? l->GetLength(t, GetLineEndParam(k)) : l->GetLength(GetLineStartParam(k), t);
        // Written as a negation so that a rest that is not a number also ends the walk. A rest
        // equal to what is left moves on to the next line with nothing remaining.
        if (!(rest <= left) || left <= 0)
            break;
        left -= rest;
        if (forward) {
            k = (k + 1) % n;
            t = GetLineStartParam(k);
        } else {
            k = (k - 1 + n) % n;
            t = GetLineEndParam(k);
        }
    }
    const CICGeomLine* l = GetLine(k);
    if (!l)
        return false;
    CICGeomPoint from;
    l->GetPointAt(t, &from.x, &from.y);
    double signedLeft = forward ? left : -left;
    // PointAtDistanceFrom measures along the line's own direction, so the sign turns once more
    // where the chain runs the line backwards. Project then supplies the parameter of the point
    // found.
    if (RunsBackwards(k))
        signedLeft = -signedLeft;
    l->PointAtDistanceFrom(&from, signedLeft, &out);
    double projected = t;
    l->Project(&out, nullptr, &projected);
    outLine = k;
    outParam = projected;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Measures from a to b in the direction of the chain; a null a stands for the start of the first
// line and a null b for the end of the last. Points closer than 0.0001 give 0, not a full round.
double CICDetalContour::GetLengthBetween(const CICGeomPoint* a, const CICGeomPoint* b) const
{
    const int n = GetLineCount();
    if (n <= 0)
        return 0.0;
    if (a && b && ManhattanDistance2d(a->x, a->y, b->x, b->y) < 0.0001)
        return 0.0;
    int lineA = 0, lineB = n - 1;
    double tA = GetLineStartParam(0), tB = GetLineEndParam(n - 1);
    double px = 0, py = 0, d = 0;
    if (a)
        lineA = ProjectPoint(a->x, a->y, px, py, d, tA);
    if (b)
        lineB = ProjectPoint(b->x, b->y, px, py, d, tB);
    if (lineA < 0 || lineB < 0)
        return 0.0;
    const CICGeomLine* la = GetLine(lineA);
    const CICGeomLine* lb = GetLine(lineB);
    if (!la || !lb)
        return 0.0;
    const bool up = GetLineEndParam(lineA) >= GetLineStartParam(lineA);
    if (lineA == lineB && (up ? tA <= tB : tA >= tB))
        return std::fabs(la->GetLength(tA, tB));
    double length = std::fabs(la->GetLength(tA, GetLineEndParam(lineA)));
    int steps = 0;
    for (int k = (lineA + 1) % n; k != lineB && steps < n; k = (k + 1) % n, ++steps)
        length += GetLineLength(k);
    length += std::fabs(lb->GetLength(GetLineStartParam(lineB), tB));
    return length;
}

// Follows the same path as GetLengthBetween, but appends cut copies of the lines to target, so
// this contour keeps its own. The target is cleared first and stays cleared when a point is null,
// the points coincide or the projection fails. It must be a different object from this one.
void CICDetalContour::CopySection(const CICGeomPoint* a, const CICGeomPoint* b, CICDetalContour& target) const
{
    target.Clear();
    const int n = GetLineCount();
    if (n <= 0 || !a || !b || ManhattanDistance2d(a->x, a->y, b->x, b->y) < 0.0001)
        return;
    double px = 0, py = 0, d = 0, tA = 0, tB = 0;
    const int lineA = ProjectPoint(a->x, a->y, px, py, d, tA);
    const int lineB = ProjectPoint(b->x, b->y, px, py, d, tB);
    if (lineA < 0 || lineB < 0)
        return;
    auto append = [&](int i, double t1, double t2) {
        std::unique_ptr<CICGeomLine> copy = CopyGeomLine(GetLine(i));
        if (!copy)
            return;
        copy->CutByParams(t1, t2);
        target.AppendLine(std::move(copy));
    };
    const bool up = GetLineEndParam(lineA) >= GetLineStartParam(lineA);
    if (lineA == lineB && (up ? tA <= tB : tA >= tB)) {
        append(lineA, tA, tB);
        return;
    }
    append(lineA, tA, GetLineEndParam(lineA));
    int steps = 0;
    for (int k = (lineA + 1) % n; k != lineB && steps < n; k = (k + 1) % n, ++steps)
        append(k, GetLineStartParam(k), GetLineEndParam(k));
    append(lineB, GetLineStartParam(lineB), tB);
}

// ---- nearest point and notch directions ----

int CICDetalContour::ProjectPoint(double x, double y, double& px, double& py, double& distance, double& param,
                                  double* position) const
{
    // Returns the index of the nearest line, or -1 with the output arguments untouched when there
    // is none to measure.
    const int n = GetLineCount();
    int best = -1;
    double bestX = 0, bestY = 0, bestD = 0, bestT = 0;
    const bool open = !IsClosed();
    for (int i = 0; i < n; ++i) {
        const CICGeomLine* line = GetLine(i);
        if (!line)
            continue;
        const double s = GetLineStartParam(i), e = GetLineEndParam(i);
        CICGeomPoint foot;
        double t = s;
        line->ProjectXY(x, y, &foot, &t);
        // A foot outside the used part is replaced by the part's start. Its end is tried just on
        // the last line of an open contour, since elsewhere the end is also the start of the next
        // line.
        if (!std::isfinite(t) || !line->IsParamInRange(t, s, e)) {
            t = s;
            line->GetPointAt(s, &foot.x, &foot.y);
            if (open && i == n - 1) {
                CICGeomPoint end;
                line->GetPointAt(e, &end.x, &end.y);
                if (std::hypot(end.x - x, end.y - y) < std::hypot(foot.x - x, foot.y - y)) {
                    foot = end;
                    t = e;
                }
            }
        }
        const double d = std::hypot(foot.x - x, foot.y - y);
        // Strictly less, so of two equally near lines the earlier one wins. This settles a point
        // that lies on a joint.
        if (best < 0 || d < bestD) {
            best = i;
            bestX = foot.x;
            bestY = foot.y;
            bestD = d;
            bestT = t;
        }
    }
    if (best < 0)
        return -1;
    px = bestX;
    py = bestY;
    distance = bestD;
    param = bestT;
    if (position)
        ToContourPosition(best, bestT, *position);
    return best;
}

int CICDetalContour::ProjectPointOf(const CICGeomPoint& point, CICGeomPoint& out, double* position) const
{
    double d = 0, t = 0;
    return ProjectPoint(point.x, point.y, out.x, out.y, d, t, position);
}

// Builds a segment of the given length that starts on the contour and leaves it along the normal.
// Contour points within GetNotchTolerance take precedence over the plain projection. On failure
// out, line and param stay as they were.
bool CICDetalContour::MakeNotchSegment(double x, double y, double length, CICGeomSegment& out, int& line,
                                       double& param) const
{
    const int n = GetLineCount();
    if (n <= 0)
        return false;
    auto finish = [&](double sx, double sy, double dx, double dy) {
        const double size = std::hypot(dx, dy);
        if (!(size > 0) || !std::isfinite(size)) {
            dx = 1;
            dy = 0;
        } else {
            dx /= size;
            dy /= size;
        }
        SetSegmentPoints(out, sx, sy, sx + dx * length, sy + dy * length);
    };
    if (n > 1) {
        const double tolerance = GetNotchTolerance();
        const int count = GetPointCount();
        for (int i = 0; i < count; ++i) {
            const CICGeomPoint* p = GetPointGeom(i);
            if (!p || ManhattanDistance2d(p->x, p->y, x, y) > tolerance)
                continue;
            const int ia = i % n, ib = (i - 1 + n) % n;
            const CICGeomLine* la = GetLine(ia);
            const CICGeomLine* lb = GetLine(ib);
            if (!la || !lb)
                continue;
            double ax = 0, ay = 0, bx = 0, by = 0;
            la->GetUnitNormal(GetLineStartParam(ia), &ax, &ay);
            lb->GetUnitNormal(GetLineEndParam(ib), &bx, &by);
            // A normal follows its line's own direction, so it is flipped where the chain runs the
            // line backwards. Both normals then lie on the same side of the contour, and their sum
            // points between them.
            if (RunsBackwards(ia)) {
                ax = -ax;
                ay = -ay;
            }
            if (RunsBackwards(ib)) {
                bx = -bx;
                by = -by;
            }
            double dx = ax + bx, dy = ay + by;
            // Opposite normals cancel where the contour folds back on itself, so the direction is
            // taken at right angles to the first one: (0, 1) and (0, -1) give (-1, 0). The negated
            // comparison also catches values that are not numbers.
            if (!(std::fabs(dx) + std::fabs(dy) >= 0.0001)) {
                dx = -ay;
                dy = ax;
                if (!(std::fabs(dx) + std::fabs(dy) >= 0.0001)) {
                    dx = 1;
                    dy = 0;
                }
            }
            finish(p->x, p->y, dx, dy);
            // A notch at a joint is reported on the line that ends there, at its end parameter,
            // not on the line that starts there.
            line = ib;
            param = GetLineEndParam(ib);
            return true;
        }
    }
    double px = 0, py = 0, d = 0, t = 0;
    const int k = ProjectPoint(x, y, px, py, d, t);
    if (k < 0)
        return false;
    double dx = 0, dy = 0;
    GetLine(k)->GetUnitNormal(t, &dx, &dy);
    if (RunsBackwards(k)) {
        dx = -dx;
        dy = -dy;
    }
    if (!(std::fabs(dx) + std::fabs(dy) >= 0.0001)) {
        dx = 1;
        dy = 0;
    }
    finish(px, py, dx, dy);
    line = k;
    param = t;
    return true;
}

// Segments are built with length 1 so that GetNotchSegment can scale them. The tolerance used is
// remembered, because a change of settings can alter the direction of a notch while the chain
// stays the same.
void CICDetalContour::RebuildNotchSegments()
{
    ClearSegments();
    m_dNotchToleranceBuilt = GetNotchTolerance();
    const int count = GetNotchPointCount();
    for (int i = 0; i < count; ++i) {
        const CICGeomPoint* p = GetNotchPoint(i);
        auto segment = std::make_unique<CICGeomSegment>();
        int line = 0;
        double param = 0;
        // Stops instead of skipping, so that segment i in the list still belongs to notch point i.
        // GetNotchSegment works out the later ones on demand.
        if (!p || !MakeNotchSegment(p->x, p->y, 1.0, *segment, line, param))
            break;
        m_notchSegments.push_back(std::move(segment));
    }
}

// The stored segment has unit length and is stretched from its start: one from (5, 5) to (5, 6)
// with length 3 gives an end at (5, 8). A notch without a stored segment is computed directly, and
// out stays unchanged if that fails.
void CICDetalContour::GetNotchSegment(int i, double length, CICGeomSegment& out) const
{
    if (i >= 0 && size_t(i) < m_notchSegments.size()) {
        const CICGeomSegment& s = *m_notchSegments[size_t(i)];
        SetSegmentPoints(out, s.x1, s.y1, s.x1 + length * (s.x2 - s.x1), s.y1 + length * (s.y2 - s.y1));
        return;
    }
    const CICGeomPoint* p = GetNotchPoint(i);
    int line = 0;
    double param = 0;
    if (p)
        MakeNotchSegment(p->x, p->y, length, out, line, param);
}

int CICDetalContour::SideOfLine(const CICGeomLine* line) const
{
    const int count = GetPointCount();
    if (count < 2 || !line)
        return 0;
    int sign = 0;
    for (int i = 0; i < count; ++i) {
        const CICGeomPoint* p = GetPointGeom(i);
        if (!p)
            continue;
        const double v = line->SideOfPoint(p);
        const int s = v > 0 ? 1 : (v < 0 ? -1 : 0);
        // A point exactly on the line takes no side, so a contour that touches the line still
        // counts as lying on one side. Two points on opposite sides give 0 at once.
        if (s == 0)
            continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return 0;
    }
    return sign > 0 ? 1 : -1;
}

// ---- area and outline ----

double CICDetalContour::GetArea() const
{
    const int n = GetLineCount();
    if (n <= 0 || !GetLine(0))
        return 0.0;
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    double sum = 0, px = 0, py = 0;
    // Adds twice the area of the trapezoid between the edge and the x axis; the sum is halved at
    // the end. The result is signed: with no shift, (0,0), (0,1), (1,1), (1,0) gives 2 / 2 = 1,
    // and the reverse order gives -1.
    auto add = [&](double x, double y) {
        x += minX;
        y += minY;
        if (std::fabs(y + py) > 0.0001)
            sum += (y + py) * (x - px);
        px = x;
        py = y;
    };
    double x0 = 0, y0 = 0;
    GetLine(0)->GetPointAt(GetLineStartParam(0), &x0, &y0);
    px = x0 + minX;
    py = y0 + minY;
    for (int i = 0; i < n; ++i) {
        const CICGeomLine* line = GetLine(i);
        if (!line)
            continue;
        const double s = GetLineStartParam(i), e = GetLineEndParam(i);
        const bool segment = dynamic_cast<const CICGeomSegment*>(line) != nullptr;
        // A straight segment needs no points between its ends, so its step is the whole part.
        // Curves are walked in their own parameter step, negative where the chain runs them
        // backwards.
        double step = segment ? e - s : line->GetParamStep();
        const bool backwards = !segment && RunsBackwards(i);
        if (backwards)
            step = -step;
        if (!(std::fabs(step) >= 0.0001))
            continue;
        // A line run against its direction covers the forward range e..s;
        // read as s..e an arc's range would wrap and the walk stop at once.
        const double from = backwards ? e : s, to = backwards ? s : e;
        double t = s;
        for (int guard = 0; guard < kMaxWalkSteps && std::isfinite(t) && line->IsParamInRange(t, from, to); ++guard) {
            double x = 0, y = 0;
            line->GetPointAt(t, &x, &y);
            add(x, y);
            const double next = line->StepParam(t, step);
            if (next == t)
                break;
            t = next;
        }
        // The steps on a curve need not land on its end, so the end is added separately; otherwise
        // the last stretch would be cut off by a chord to the next line.
        if (!segment) {
            double x = 0, y = 0;
            line->GetPointAt(e, &x, &y);
            add(x, y);
        }
    }
    add(x0, y0);
    const double area = sum / 2;
    return std::isfinite(area) ? area : 0.0;
}

void CICDetalContour::SetStepLimitSource(std::function<double()> source)
{
    StepLimitSource() = std::move(source);
}

namespace {
thread_local double t_stepLimit = 0;
}

void CICDetalContour::SetThreadStepLimit(double step)
{
    t_stepLimit = step;
}

// The thread's own value comes first, then the common source, then 50; a thread value of 0 means
// not set. A negative or infinite thread value still hides the source and leads to 50: -1 gives 50
// even when the source would return 20.
double CICDetalContour::GetStepLimit()
{
    const auto& source = StepLimitSource();
    const double step = t_stepLimit != 0 ? t_stepLimit : source ? source() : 50.0;
    return step > 0 && std::isfinite(step) ? step : 50.0;
}

double CICDetalContour::GetApproximationStep() const
{
    return GetStepLimit();
}

int CICDetalContour::SampleLine(int i, double step, double** xs, double** ys) const
{
    const CICGeomLine* line = GetLine(i);
    return line ? line->GetXYByStep(step, xs, ys) : 0;
}

// Samples the lines and fits one curve through the samples. count and points are emptied first and
// filled once the result has passed its checks, so other ways out leave both empty.
void CICDetalContour::Approximate(int& count, QVector<QPoint>& points) const
{
    count = 0;
    points.clear();
    const int n = GetLineCount();
    if (n <= 0)
        return;
    const double step = GetApproximationStep();
    std::vector<double*> xs, ys;
    std::vector<int> counts;
    // The sample arrays are released with free on every way out, exceptions included. It is
    // declared after the two vectors it refers to, so it is destroyed while they still exist.
    struct Freer
    {
        std::vector<double*>& a;
        std::vector<double*>& b;
        ~Freer()
        {
            for (double* p : a)
                std::free(p);
            for (double* p : b)
                std::free(p);
        }
    } freer{xs, ys};
    // Room for all lines is reserved here so that the push_back calls below cannot throw. A throw
    // there would lose arrays that the vectors do not yet hold.
    try {
        xs.reserve(size_t(n));
        ys.reserve(size_t(n));
        counts.reserve(size_t(n));
    } catch (const std::bad_alloc&) {
        throw CICException(QStringLiteral("Insufficient memory in Approximate."));
    }
    for (int i = 0; i < n; ++i) {
        double* x = nullptr;
        double* y = nullptr;
        const int k = SampleLine(i, step, &x, &y);
        if (k <= 0 || !x || !y) {
            std::free(x);
            std::free(y);
            continue;
        }
        xs.push_back(x);
        ys.push_back(y);
        counts.push_back(k);
    }
    if (counts.empty())
        return;
    CICApproximate approx;
    double tolerance = 4.0;
    int resultCount = 0;
    QVector<QPoint> result;
    const int maxPoints = GetApproximationMaxPoints();
    approx.approxCurve(int(counts.size()), counts.data(), xs.data(), ys.data(), maxPoints, 200.0, result,
                       &resultCount, &tolerance);
    if (resultCount <= 0 || resultCount > maxPoints || resultCount > result.size())
        return;
    points = result.mid(0, resultCount);
    count = resultCount;
}

// ---- marking-line styles and dashes ----

const CICLineStyleNamed* CICDetalContour::FindTableStyle() const
{
    // The result points into the settings' table, or is null when the table does not apply or has
    // no match. SetDashStyle copies it for that reason.
    const CICParamsCommon* params = GetAppParams();
    if (!params || params->GetBlockLineStyles() || !HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)))
        return nullptr;
    const int16_t style = GetMarkStyle();
    const CICLineStyleNamed* found = nullptr;
    // The last matching record holds.
    for (const CICLineStyleNamed& record : params->m_standardLineStyles.m_styles)
        if (int16_t(record.GetId()) == style)
            found = &record;
    return found;
}

void CICDetalContour::ApplyMarkStyle()
{
    SetDashStyle(FindTableStyle());
    // Set after SetDashStyle, which clears the flag. It is set even when no style was found, so
    // that RefreshDerivedGeometry picks one up if the table gains it later.
    m_bStyleFromTable = true;
    BuildDashPieces();
}

void CICDetalContour::SetDashStyle(const CICLineStyleNamed* style)
{
    m_bStyleFromTable = false;
    if (!style) {
        m_pDashStyle.reset();
        return;
    }
    // A copy: the settings' table may be replaced while the piece lives.
    if (!m_pDashStyle)
        m_pDashStyle = std::make_unique<CICLineStyleNamed>();
    m_pDashStyle->CopyFrom(*style);
}

void CICDetalContour::TakeDashStyleOf(const CICDetalContour& other)
{
    if (&other == this)
        return;
    SetDashStyle(other.m_pDashStyle.get());
    m_bStyleFromTable = other.m_bStyleFromTable;
}

// Lays the pattern along the chain from its first point. Even entries are drawn and odd ones are
// gaps. With {10, 5} on lines of 12 and 20, the first line gets 0-10 and 2 of the gap; the second
// completes the gap with 3, then gets 3-13 and 18-20.
void CICDetalContour::BuildDashPieces()
{
    ClearDashPieces();
    // Recorded before the early returns, so that a pattern that yields no pieces is not taken for
    // a changed one at the next refresh.
    m_dashPatternBuilt = m_pDashStyle ? m_pDashStyle->GetLengths() : std::vector<int32_t>();
    const int n = GetLineCount();
    if (n <= 0 || !m_pDashStyle || m_pDashStyle->GetCount() < 2)
        return;
    std::vector<double> pattern;
    double period = 0;
    for (int32_t v : m_pDashStyle->GetLengths()) {
        pattern.push_back(std::max(0, int(v)));
        period += pattern.back();
    }
    // Single entries of 0 are harmless, but a pattern of nothing but zeros would never advance
    // along the line.
    if (period <= 0)
        return;
    size_t entry = 0;
    double laid = 0;
    CICGeomPoint P;
    if (!GetLine(0))
        return;
    GetLine(0)->GetPointAt(GetLineStartParam(0), &P.x, &P.y);
    int steps = 0;
    for (int i = 0; i < n && steps < kMaxWalkSteps; ++i) {
        const CICGeomLine* line = GetLine(i);
        if (!line || GetLineLength(i) < 1e-9)
            continue;
        const double s = GetLineStartParam(i), e = GetLineEndParam(i);
        CICGeomSplain spline;
        spline.MakeFromLine(line, std::min(s, e), std::max(s, e), 0);
        // The spline is built from the lower to the higher parameter whatever way the chain runs.
        // The sign turns the steps, and F is the end of the spline where the chain leaves the
        // line.
        const double sign = s < e ? 1.0 : -1.0;
        CICGeomPoint F;
        if (sign > 0)
            spline.GetEndPoint(&F);
        else
            spline.GetStartPoint(&F);
        while (steps++ < kMaxWalkSteps) {
            const double L = pattern[entry] - laid;
            const double R = spline.GetLengthBetweenPoints(&P, &F, nullptr, nullptr);
            CICGeomPoint Q;
            // When the line ends within an entry, laid keeps the part already covered and the
            // entry continues on the next line. A dash that goes round a corner therefore becomes
            // two pieces, one per line.
            const bool lineEnds = R < L;
            if (lineEnds) {
                Q = F;
                laid += R;
            } else {
                spline.PointAtDistanceFrom(&P, L * sign, &Q);
                laid = 0;
            }
            if (entry % 2 == 0 && ManhattanDistance2d(P.x, P.y, Q.x, Q.y) > 1e-6) {
                auto dash = std::make_unique<CICGeomSplain>();
                dash->CopyFrom(&spline);
                dash->CutByPoints(&P, &Q);
                m_dashPieces.push_back(std::move(dash));
            }
            P = Q;
            if (lineEnds)
                break;
            entry = (entry + 1) % pattern.size();
        }
    }
}

// ---- derived geometry that follows the chain ----

std::vector<double> CICDetalContour::ChainNumbers(const CICDetalContour& contour)
{
    // Flattens the ranges, points and notch points into one list that can be compared as a whole.
    // The counts and the 1 or 0 before each point keep a missing point from being confused with
    // coordinates. Line shapes are not included; ChainMatches compares those itself.
    std::vector<double> numbers;
    const int n = contour.GetLineCount();
    numbers.push_back(n);
    for (int i = 0; i < n; ++i) {
        numbers.push_back(contour.GetLineStartParam(i));
        numbers.push_back(contour.GetLineEndParam(i));
    }
    auto add = [&numbers](const CICGeomPoint* p) {
        numbers.push_back(p ? 1.0 : 0.0);
        if (p) {
            numbers.push_back(p->x);
            numbers.push_back(p->y);
        }
    };
    const int points = contour.GetPointCount();
    for (int i = 0; i < points; ++i)
        add(contour.GetPointGeom(i));
    const int notches = contour.GetNotchPointCount();
    numbers.push_back(notches);
    for (int i = 0; i < notches; ++i)
        add(contour.GetNotchPoint(i));
    return numbers;
}

bool CICDetalContour::ChainMatches() const
{
    if (!m_chain.taken || int(m_chain.lines.size()) != GetLineCount())
        return false;
    for (size_t i = 0; i < m_chain.lines.size(); ++i) {
        const CICGeomLine* now = GetLine(int(i));
        const CICGeomLine* then = m_chain.lines[i].get();
        // The first test settles that both are null or neither is, so then can be used whenever
        // now is set.
        if ((now == nullptr) != (then == nullptr) || (now && !then->IsEqual(now)))
            return false;
    }
    return m_chain.numbers == ChainNumbers(*this);
}

// Keeps deep copies of the lines, since a line changed in place would keep its pointer and go
// unnoticed. The stamp is completed locally and moved in at the end, so an exception on the way
// leaves the old one intact.
void CICDetalContour::TakeChainStamp()
{
    ChainStamp stamp;
    const int n = GetLineCount();
    for (int i = 0; i < n; ++i)
        stamp.lines.push_back(CopyGeomLine(GetLine(i)));
    stamp.numbers = ChainNumbers(*this);
    stamp.taken = true;
    m_chain = std::move(stamp);
}

// The distance within which MakeNotchSegment places a notch on a contour point. Without settings
// the factor is 0.5, so a near distance of 4 gives 2.
double CICDetalContour::GetNotchTolerance() const
{
    double factor = 0.5;
    if (const CICParamsCommon* params = GetAppParams())
        factor = params->m_dCleavesNearLineInContourFactor;
    return GetNearDistance() * factor;
}

// Brings the dash pieces and notch segments up to date and does no rebuilding when nothing has
// changed. The style is settled first, because the pattern comparison below relies on it.
void CICDetalContour::RefreshDerivedGeometry()
{
    if (m_bStyleFromTable) {
        const CICLineStyleNamed* now = FindTableStyle();
        if (!now)
            m_pDashStyle.reset();
        else if (!m_pDashStyle || m_pDashStyle->GetLengths() != now->GetLengths())
            SetDashStyle(now);
        // SetDashStyle has cleared the flag if it ran; without this line the piece would follow
        // the table for a single change and then stop.
        m_bStyleFromTable = true;
    }
    const int notches = GetNotchPointCount();
    if (!m_pDashStyle && notches == 0) {
        // Nothing derived to keep: no copy of the chain either.
        ClearDashPieces();
        m_dashPatternBuilt.clear();
        ClearSegments();
        m_chain = ChainStamp();
        return;
    }
    const std::vector<int32_t> pattern = m_pDashStyle ? m_pDashStyle->GetLengths() : std::vector<int32_t>();
    const bool moved = !ChainMatches();
    if (moved || pattern != m_dashPatternBuilt)
        BuildDashPieces();
    // The count is checked as well, since RebuildNotchSegments may have stopped early. The
    // tolerance matters just when there are notch points.
    if (moved || GetNotchSegmentCount() != notches
        || (notches > 0 && GetNotchTolerance() != m_dNotchToleranceBuilt))
        RebuildNotchSegments();
    // Taken last: if a rebuild throws, the old stamp stays and the next call tries again.
    if (moved)
        TakeChainStamp();
}
