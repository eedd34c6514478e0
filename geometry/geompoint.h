#pragma once
// The 2D point.

#include "geometry/geomobject.h"

class CICGeomPoint : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomPoint)
public:
    CICGeomPoint() = default;
    CICGeomPoint(double x_, double y_) : y(y_), x(x_) {}
    // Copies the coordinates only.
    CICGeomPoint(const CICGeomPoint& p) : CICGeomObject(), y(p.y), x(p.x) {}
    CICGeomPoint& operator=(const CICGeomPoint& p) { AssignXY(p); return *this; }

    void Serialize(CArchive& ar) override;

    int Compare(const CICGeomObject* other, double tolerance) const override;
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
    int GetKindRank() const override { return 1; }

    // 1 when other is a point (or derived) within |dx| + |dy| < 0.0001.
    virtual int IsEqual(const CObject* other) const;

    // Reflection about the infinite line through (x1, y1) and (x2, y2).
    void MirrorAbout(double x1, double y1, double x2, double y2);
    void SetMidpoint(const CICGeomPoint& a, const CICGeomPoint& b);
    void Scale(double kx, double ky, double cx, double cy);
    void AssignXY(const CICGeomPoint& p) { x = p.x; y = p.y; }
    double DistanceTo(const CICGeomPoint& p) const;
    // The square marker of the point kind (0), or of the special-point kind (2).
    void DrawMarker(QPainter* dc, CICDrawVector* dv);
    void DrawSpecialMarker(QPainter* dc, CICDrawVector* dv);

    double y = 0;
    double x = 0;

private:
    void DrawMarkerOfKind(QPainter* dc, CICDrawVector* dv, int kind);
};
