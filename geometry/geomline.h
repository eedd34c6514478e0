#pragma once
// The parametric line of the plane: every line kind (segment, unbounded
// straight line, arc, spline, chain of lines) is a point function of one
// parameter t running from the start to the end parameter. This class fixes
// the line interface and the generic algorithms every kind inherits.

#include "geometry/geomlinecommon.h"
#include "geometry/geomobject.h"
#include "platform/exceptions.h"

#include <memory>

class CICGeomPoint;
class CICGeomSegment;

class CICGeomLine : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomLine)
public:
    CICGeomLine() = default;

    // Object level, then version 1, start and end parameter.
    void Serialize(CArchive& ar) override;

    // Colour and both parameters.
    void CopyFrom(const CICGeomObject* other) override;
    // Pen of kind 1 (lines) with the line's colour, then DrawRange over the
    // whole parameter range; nothing when lines are switched off.
    void Draw(QPainter* dc, CICDrawVector* dv) override;

    // Polyline approximation: two arrays from malloc (the caller frees
    // them) and the point count. Base: 0, both pointers null.
    virtual int GetXYByStep(double step, double** xs, double** ys) const;
    virtual void Reverse(int rebuild);
    // The part between the points at t1 and t2 as a new line (null: the
    // kind has none).
    virtual std::unique_ptr<CICGeomLine> CreateChord(double t1, double t2) const;
    // 1 when other is of this object's class or derived from it.
    virtual int IsEqual(const CObject* other) const;
    // out: the unbounded perpendicular through p.
    virtual void MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const;
    // The point at signed distance d along the line from the foot of p.
    virtual void PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const;
    virtual void Scale(double kx, double ky, double cx, double cy);
    // out: the tangent from p; index picks one of several (arcs).
    virtual void MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int index) const;
    // out: the unbounded tangent at the foot F of p, from F through
    // F + 100 (G - F), G half a parameter step further; any kind of line.
    void MakeTangentAt(const CICGeomPoint* p, CICGeomSegment* out) const;
    virtual void MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const;
    virtual void MakeParallel(double d, CICGeomLine* out) const;
    virtual void MakeParallelThrough(const CICGeomPoint* p, CICGeomLine* out) const;
    virtual void DrawWhole(QPainter* dc, CICDrawVector* dv);
    virtual void DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2);
    virtual double StepParam(double t, double step) const;
    // Keeps the part between the projections of a and b.
    virtual void CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b);
    // Reverses the line when b projects before a.
    virtual void OrientByPoints(const CICGeomPoint* a, const CICGeomPoint* b);
    virtual void CutByParams(double t1, double t2);
    // Signed side of p, 0 on the line.
    virtual double SideOfPoint(const CICGeomPoint* p) const;
    // t between from and to (either order) with the tolerance 0.0001.
    virtual int IsParamInRange(double t, double from, double to) const;
    virtual void GetStartPoint(CICGeomPoint* out) const;
    virtual void GetEndPoint(CICGeomPoint* out) const;
    // Lengthens at the start (length < 0) or the end (length > 0), or
    // makes the line unbounded.
    virtual void Extend(int makeUnbounded, double length, CICGeomPoint* newEnd);
    virtual double GetLength(double t1, double t2) const;
    // Nearest point and its parameter; either output may be null.
    virtual void Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const;
    virtual double GetParamStep() const;
    virtual double GetNearParamStep() const;
    virtual void GetPointAt(double t, double* x, double* y) const;
    // Point at the middle parameter (x and y given) and the tangent angle
    // there plus addAngle (angle given).
    virtual void GetMiddle(double* x, double* y, double* angle, double addAngle) const;
    virtual void SetEndParam(double t);
    virtual void SetStartParam(double t);

    double GetStartParam() const { return m_dStart; }
    double GetEndParam() const { return m_dEnd; }

    void GetPoint(double t, CICGeomPoint* out) const;
    void ProjectXY(double x, double y, CICGeomPoint* foot, double* t) const;
    // The points at t and at t + GetParamStep() / 2.
    void GetChordAt(double t, double* x1, double* y1, double* x2, double* y2) const;
    void GetTangentVector(double t, double* dx, double* dy) const;
    // Points to the right of the direction of travel.
    void GetNormalVector(double t, double* nx, double* ny) const;
    // Unit length; a vector shorter than 0.0001 is given as it is.
    void GetUnitTangent(double t, double* dx, double* dy) const;
    void GetUnitNormal(double t, double* nx, double* ny) const;
    // In (-pi, pi]; 0 for a chord shorter than 0.00001.
    double GetTangentAngle(double t) const;
    // Length along the line between the projections of a and b (a missing
    // point stands for the start, b for the end).
    double GetLengthBetweenPoints(const CICGeomPoint* a, const CICGeomPoint* b, double* ta, double* tb) const;
    // Extends at the end nearer (in parameter) to the projection of p.
    void ExtendTowardPoint(const CICGeomPoint* p, double length, CICGeomPoint* newEnd);
    // The point d from p along the perpendicular that MakePerpendicular
    // gives through p.
    void PointAlongNormal(const CICGeomPoint& p, double d, CICGeomPoint* out) const;

    // Crossings with another line of any kind: their points and, when params
    // is given, their parameters on this line; returns their number. Both
    // arrays hold maxCount entries and at least two. Straight lines count as
    // unbounded against straight lines and arcs, arcs as whole circles; the
    // sampled kinds (splines) report at most maxCount - 1 crossings, later
    // ones overwriting the last slot.
    int Intersect(const CICGeomObject* other, int maxCount, CICGeomPoint* points, double* params) const;
    // Of at most five crossings the one nearest to reference (the first of
    // equally near ones) into out; 1 when there was one.
    int IntersectNearest(const CICGeomObject* other, CICGeomPoint* out, int reserved,
                         const CICGeomPoint* reference) const;
    // This line divided at its crossings with lines: the start point, the
    // crossings on both lines in the order of travel, the end point, with
    // their parameters on this line. A crossing within minDistance of one
    // taken before is dropped. Both arrays hold maxPoints entries; returns
    // the number written.
    int CollectIntersections(int lineCount, const CICGeomLine* const* lines, int maxPoints, CICGeomPoint* points,
                             double* params, double minDistance) const;
    // Pieces of this line's own class whose middle lies in the band.
    void SplitByBand(int horizontal, double from, double to, CICGeomObjectArray* out) const override;

protected:
    // The point at t and the tangent angle there plus addAngle, each when
    // asked for.
    void GetPointAndAngle(double t, double* x, double* y, double* angle, double addAngle) const;
    // Runs a load of the own fields; when it throws, the parameters read
    // before are put back.
    template <class F>
    void LoadKeepingParams(F load)
    {
        KeepingParamsOnThrow(m_dStart, m_dEnd, load);
    }
    // Two arrays of count doubles from malloc for GetXYByStep; when either
    // cannot be had, nothing stays allocated, both pointers are null and a
    // CICException is thrown.
    static void AllocateXY(int count, double** xs, double** ys);

    double m_dEnd = 0;
    double m_dStart = 0;
};

// The output line of a construction as the kind it must be;
// CInvalidArgException for any other kind.
template <class T>
T* OutputLineAs(CICGeomLine* out)
{
    auto* line = dynamic_cast<T*>(out);
    if (!line)
        throw CInvalidArgException();
    return line;
}
