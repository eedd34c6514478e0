#pragma once
// The circular arc: a circle by centre and radius and the part of it from
// the start angle counter-clockwise to the end angle. The parameter is the
// polar angle about the centre in radians, kept in [0, 2*pi]; an end angle
// below the start angle runs through the angle 0 (the arc wraps), and a
// range of (nearly) 2*pi is the full circle.

#include "geometry/geomline.h"

class CICGeomArch : public CICGeomLine
{
    KV_DECLARE_SERIAL(CICGeomArch)
public:
    CICGeomArch() = default;

    // Line level, then version 2, centre and radius. Version 1 stored the
    // centre only: such an arc reads with radius 0.
    void Serialize(CArchive& ar) override;

    // Rigid and mirroring placements move the centre and turn the angles;
    // a mirror reverses the sense of travel, so the ends change places.
    void TransformByRotor(const CICTransformRotor* rotor) override;
    std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const override;
    void MapInPlace(CICDrawVector* dv) override;
    // The box of the whole circle.
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    QString GetDescription() const override;
    void CopyFrom(const CICGeomObject* other) override;
    void Rotate(double angle, double ox, double oy) override;
    void Mirror(const CICGeomSegment* axis) override;
    void Move(double dx, double dy) override;
    void MovePolar(double angle, double distance) override;
    int GetKindRank() const override { return 4; }

    // Sampled through a spline built from the arc.
    int GetXYByStep(double step, double** xs, double** ys) const override;
    void Reverse(int rebuild) override;
    // Centre and radius within 0.0001; the angles are not compared.
    int IsEqual(const CObject* other) const override;
    // From p through the centre, unbounded.
    void MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const override;
    // Positive distances run counter-clockwise.
    void PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const override;
    // The centre and the radius scale (by the mean factor when kx and ky
    // differ); a negative factor mirrors.
    void Scale(double kx, double ky, double ox, double oy) override;
    // From p to the tangent point index (0 or 1); from a point inside,
    // along the perpendicular to the radius. Throws CICGeomException
    // (5203) from the centre. The output's inverse length is 1 and its
    // lengths are left to the caller (RecalcLength).
    void MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int index) const override;
    // out must be a spline: the piece t1..t2 fitted onto the points d1 and
    // d2 towards the centre.
    void MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const override;
    // out must be an arc (CInvalidArgException otherwise).
    void MakeParallel(double d, CICGeomLine* out) const override;
    void MakeParallelThrough(const CICGeomPoint* p, CICGeomLine* out) const override;
    // Chords of about 5 device units.
    void DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2) override;
    double StepParam(double t, double step) const override;
    void CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b) override;
    void CutByParams(double t1, double t2) override;
    // Positive outside the circle, negative inside.
    double SideOfPoint(const CICGeomPoint* p) const override;
    // from >= to is a range through the angle 0.
    int IsParamInRange(double t, double from, double to) const override;
    // Turns the end angle on (length >= 0) or the start angle back.
    void Extend(int makeUnbounded, double length, CICGeomPoint* newEnd) override;
    double GetLength(double t1, double t2) const override;
    void Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const override;
    double GetParamStep() const override;
    void GetPointAt(double t, double* x, double* y) const override;
    void GetMiddle(double* x, double* y, double* angle, double addAngle) const override;
    void SetEndParam(double t) override;
    void SetStartParam(double t) override;

    void SetCentre(double x, double y);
    void SetRadius(double r) { m_dRadius = r; }
    double GetRadius() const { return m_dRadius; }
    int IsWrapped() const { return m_dEnd < m_dStart ? 1 : 0; }
    int IsFullCircle() const;
    // Centre and radius of the circle through a and b whose tangent at a
    // has the direction angle; the caller sets the angles. Throws
    // CICGeomException (5203) when there is none.
    void SetByTwoPointsAndTangent(const CICGeomPoint& a, const CICGeomPoint& b, double angle);
    // Centre and radius of the circle through three points; throws
    // CICGeomException (5203) when they lie on one straight line.
    void SetByThreePoints(const CICGeomPoint& a, const CICGeomPoint& b, const CICGeomPoint& c);

    double cx = 0;
    double cy = 0;
    double m_dRadius = 0;

private:
    void SetCircle(const CICGeomPoint& centre, const CICGeomPoint& on);
    // Foot of p on the circle and its angle in (-pi, pi].
    double ProjectAngle(double px, double py, double* fx, double* fy) const;
    // Passes the arc through a point map that keeps circles circles
    // (placements, uniform scales, mirrors).
    template <class F>
    void MapBy(F f);
};
