#pragma once
// The remaining items of a recorded vector job: notch lines, crosses and the
// markers for the start of a pattern piece and of a contour.

#include "output/flowgeom.h"

class CICGeomPoint;

// A notch line; its geometry is a segment. Never coincident with anything,
// so that two notches on one spot are both cut.
class CICFlowCleave : public CICFlowGeom
{
    KV_DECLARE_SERIAL(CICFlowCleave)
public:
    CICFlowCleave() = default;
    CICFlowCleave(const CICGeomObject* geometry, double width, int pen) : CICFlowGeom(geometry, width, pen) {}

    // The geometry item's fields, then version word 1.
    void Serialize(CArchive& ar) override;
    int IsCoincident(const CICFlowObject* other, double tolerance) const override;

protected:
    // Pieces cut from a notch stay notches.
    void AddPiece(CICFlow* target, const CICGeomObject& piece) const override;
};

// A cross mark; its geometry is the centre point.
class CICFlowCross : public CICFlowGeom
{
    KV_DECLARE_SERIAL(CICFlowCross)
public:
    CICFlowCross() = default;
    CICFlowCross(const CICGeomPoint& centre, double width, int pen, double halfWidth, double halfHeight);

    // The geometry item's fields, version word 1, half width, half height.
    void Serialize(CArchive& ar) override;
    // The two bars, horizontal first, clipped to the band and added as plain
    // geometry items.
    void SplitInto(int axis, double from, double to, CICFlow* target) const override;
    void CopyFrom(const CICFlowObject* other) override;

    double m_dHalfWidth = 0.0;    // along x
    double m_dHalfHeight = 0.0;   // along y
};

// The start of a pattern piece.
class CICFlowDetal : public CICFlowObject
{
    KV_DECLARE_SERIAL(CICFlowDetal)
public:
    CICFlowDetal() = default;
    explicit CICFlowDetal(int number) : m_nNumber(number) {}

    // The item base, version word 1, piece number.
    void Serialize(CArchive& ar) override;
    // Copied to the target whatever the band.
    void SplitInto(int axis, double from, double to, CICFlow* target) const override;
    void CopyFrom(const CICFlowObject* other) override;

    int m_nNumber = 0;
};

// The start of a contour.
class CICFlowContourBegin : public CICFlowObject
{
    KV_DECLARE_SERIAL(CICFlowContourBegin)
public:
    CICFlowContourBegin() = default;

    // The item base, version word 1.
    void Serialize(CArchive& ar) override;
    void SplitInto(int axis, double from, double to, CICFlow* target) const override;
};

// What a job item or its geometry is, for loops over whole jobs: the
// descriptors of the known classes are compared first (a pointer each),
// then the class tree for classes derived from them.
enum class FlowItemKind { Line, Notch, Cross, Piece, Contour, Other };
FlowItemKind KindOfItem(const CICFlowObject& item);
enum class GeomKind { Segment, Spline, Point, Other };
GeomKind KindOfGeometry(const CICGeomObject* geometry);
