#pragma once
// The straight line: a bounded segment between two points or, with its
// bounded flags cleared, the unbounded line through them. The parameter is
// the distance from the first point: point(t) = P1 + (P2 - P1) * t / |P1P2|.

#include "geometry/geomline.h"

#include <cstdint>
#include <vector>

class CICGeomSegment : public CICGeomLine
{
    KV_DECLARE_SERIAL(CICGeomSegment)
public:
    // Bounded, both points at the origin, parameters 0..1.
    CICGeomSegment();
    // Bounded from (x1, y1) to (x2, y2), end parameter = its length.
    CICGeomSegment(double x1_, double y1_, double x2_, double y2_);

    // Line level, then version 1, both flags, P1, P2. The end parameter
    // read is replaced by the length.
    void Serialize(CArchive& ar) override;

    int Compare(const CICGeomObject* other, double tolerance) const override;
    // Keeps the lengths, so no recalculation.
    void TransformByRotor(const CICTransformRotor* rotor) override;
    void DrawRaw(QPainter* dc, CICDrawVector* dv) override;
    std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const override;
    void MapInPlace(CICDrawVector* dv) override;
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    QString GetDescription() const override;
    void CopyFrom(const CICGeomObject* other) override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void Rotate(double angle, double cx, double cy) override;
    void Mirror(const CICGeomSegment* axis) override;
    void Move(double dx, double dy) override;
    void MovePolar(double angle, double distance) override;
    int GetKindRank() const override { return IsBounded() ? 2 : 3; }

    int GetXYByStep(double step, double** xs, double** ys) const override;
    void Reverse(int rebuild) override;
    // Its parameter runs 0..1 (the fraction from its first to its second
    // point) until RecalcLength is called.
    std::unique_ptr<CICGeomLine> CreateChord(double t1, double t2) const override;
    int IsEqual(const CObject* other) const override;
    void MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const override;
    // The foot itself on a segment shorter than 1.
    void PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const override;
    void Scale(double kx, double ky, double cx, double cy) override;
    // out must be a segment (CInvalidArgException otherwise); positive
    // distances lie to the left of P1 -> P2.
    void MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const override;
    void MakeParallel(double d, CICGeomLine* out) const override;
    void MakeParallelThrough(const CICGeomPoint* p, CICGeomLine* out) const override;
    void DrawWhole(QPainter* dc, CICDrawVector* dv) override;
    void DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2) override;
    void CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b) override;
    void CutByParams(double t1, double t2) override;
    // Positive on the right of P1 -> P2.
    double SideOfPoint(const CICGeomPoint* p) const override;
    void GetStartPoint(CICGeomPoint* out) const override;
    void GetEndPoint(CICGeomPoint* out) const override;
    void Extend(int makeUnbounded, double length, CICGeomPoint* newEnd) override;
    double GetLength(double t1, double t2) const override;
    // The foot on the infinite line, not clamped to the segment.
    void Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const override;
    double GetParamStep() const override;
    double GetNearParamStep() const override;
    void GetPointAt(double t, double* x, double* y) const override;

    // Direction of P1 -> P2 in (-pi, pi]; 0 when shorter than 0.0001.
    virtual double GetAngle() const;

    // Inverse length and end parameter from the two points.
    void RecalcLength();
    // The caller calls RecalcLength afterwards.
    void SetStartPoint(const CICGeomPoint& p);
    void SetEndPoint(const CICGeomPoint& p);
    void SetBounded(int bounded);
    int IsBounded() const { return m_bBounded1 == 1 && m_bBounded2 == 1 ? 1 : 0; }
    // Moves P2 along the line to length L from P1; 0 (and no change) on a
    // segment shorter than 0.0001.
    int SetLength(double length);
    double GetLength() const;
    int IsParallelTo(const CICGeomSegment* other) const;
    void ScaleCoordinates(double k);
    // Unbounded lines through a point, or through the first point of a
    // segment, moved by d across.
    void MakeVertical(const CICGeomObject* obj, double d);
    void MakeHorizontal(const CICGeomObject* obj, double d);
    void MakeFromPointAngle(const CICGeomPoint* p, double angle);
    // The unbounded bisector of the angle a-vertex-b.
    void MakeBisector(const CICGeomPoint* a, const CICGeomPoint* vertex, const CICGeomPoint* b);
    void DrawNotch(QPainter* dc, CICDrawVector* dv);
    // Alternating dash and gap lengths; null or fewer than two entries draw
    // a solid line. An unbounded line is cut to the visible rectangle.
    void DrawDashed(QPainter* dc, CICDrawVector* dv, const std::vector<int32_t>* pattern);

    int32_t m_bBounded1 = 1;
    int32_t m_bBounded2 = 1;
    double y2 = 0;
    double x2 = 0;
    double y1 = 0;
    double x1 = 0;
    double m_dInvLength = 1;

private:
    // The parameter range that is drawn: the whole segment, or the part of
    // an unbounded line inside the visible rectangle.
    void GetDrawnRange(CICDrawVector* dv, double* from, double* to) const;
};
