#pragma once
// The 3D segment: the straight piece from P1 to P2, or the whole straight
// line through them when unbounded. Its parameter is the distance from P1.

#include "geometry/geomline3d.h"

#include <cstdint>

class CICGeomSegment3d : public CICGeomLine3d
{
    KV_DECLARE_SERIAL(CICGeomSegment3d)
public:
    CICGeomSegment3d() { m_dEnd = 1; }
    CICGeomSegment3d(const CICGeomPoint3d& p1, const CICGeomPoint3d& p2);

    // Line level, then version 2, both flags, P1, P2 (x, y, z). Version 1
    // (without P2.z, read as 0) is still read.
    void Serialize(CArchive& ar) override;
    QString GetDescription() const override;
    // Colour, parameters, points, flags and inverse length.
    void CopyFrom(const CICGeomObject* other) override;

    // The crossing of the infinite line with the plane; 0 for a parallel
    // line, or with withinRange for a crossing outside the parameter range.
    // t gets the parameter whenever the system has a solution.
    int IntersectPlane(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint, const CICGeomPoint3d& vPoint,
                       CICGeomPoint3d* points, double* t, int withinRange, int maxCount) const override;
    using CICGeomLine3d::IntersectPlane;
    // The same that also gives the plane coordinates u and v of the crossing.
    int IntersectPlaneUV(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint, const CICGeomPoint3d& vPoint,
                         CICGeomPoint3d* point, double* t, double* u, double* v, int withinRange) const;
    void Transform3d(const CICTransform3d* m) override;
    // The foot of p plus d along P1 -> P2; the foot itself when the segment
    // is shorter than 1.
    void PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const override;
    void Extend(int makeUnbounded, double length, CICGeomPoint3d* newEnd) override;
    void GetPointAt(double t, double* x, double* y, double* z) const override;
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* dv) const override;
    void EmitGlVertices(CICDrawVector* dv) override;
    // Unclamped foot on the infinite line; t = distance from P1.
    void Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const override;
    double GetLength(double t1, double t2) const override;
    void GetStartPoint(CICGeomPoint3d* out) const override;
    void GetEndPoint(CICGeomPoint3d* out) const override;
    double DistanceToPoint(const CICGeomPoint3d* p) const override;
    std::unique_ptr<CICGeomLine3d> CreateChord(double t1, double t2) const override;
    void CutByPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b) override;

    // Inverse length 1/|P1P2| (1 below 0.0001) and end parameter = length.
    void RecalcLength3d();
    // P1 = p with inverse length 1; call RecalcLength3d when P2 is set.
    void SetStartPoint3d(const CICGeomPoint3d& p);
    void SetEndPoint3d(const CICGeomPoint3d& p) { m_p2 = p; }
    // Keeps the part from point(t1) to point(t2), bounded.
    void CutByParams3d(double t1, double t2);
    int IsBounded() const { return m_bBounded1 == 1 && m_bBounded2 == 1 ? 1 : 0; }
    void SetBounded(int bounded) { m_bBounded1 = m_bBounded2 = bounded ? 1 : 0; }
    const CICGeomPoint3d& GetP1() const { return m_p1; }
    const CICGeomPoint3d& GetP2() const { return m_p2; }
    double GetInvLength() const { return m_dInvLength; }

protected:
    int32_t m_bBounded1 = 1;
    int32_t m_bBounded2 = 1;
    CICGeomPoint3d m_p2;
    CICGeomPoint3d m_p1;
    double m_dInvLength = 1;
};
