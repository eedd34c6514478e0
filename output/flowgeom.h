#pragma once
// Items of a recorded vector job: the item base and the geometry item, a
// line drawn with a pen (a segment or a smooth line). Coordinates are world
// units (0.1 mm, y upwards); widths are millimetres. A geometry item owns
// its own copy of the geometry.

#include "geometry/dpoint.h"
#include "geometry/geomobject.h"
#include "platform/cobject.h"

#include <cstdint>
#include <memory>

class QPainter;
class CICDrawVector;
class CICFlow;
class CICTransformRotor;

class CICFlowObject : public CObject
{
    KV_DECLARE_SERIAL(CICFlowObject)
public:
    CICFlowObject() = default;
    CICFlowObject(const CICFlowObject&) = delete;
    CICFlowObject& operator=(const CICFlowObject&) = delete;

    // Version word 1; the version read is not checked.
    void Serialize(CArchive& ar) override;

    // 1 when other is of exactly the same class, else 0 (also for null).
    virtual int IsCoincident(const CICFlowObject* other, double tolerance) const;
    virtual void Transform(const CICTransformRotor& rotor);
    virtual void Offset(double dx, double dy);
    // Adds the part of the item inside the band from..to of x (axis 0) or
    // of y (any other axis) to the target job.
    virtual void SplitInto(int axis, double from, double to, CICFlow* target) const;
    // other is of the same class.
    virtual void CopyFrom(const CICFlowObject* other);
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    // extend false sets the rectangle, true widens it; items without
    // geometry leave it alone.
    virtual void GetBounds(CICDRect& rect, bool extend) const;
};

class CICFlowGeom : public CICFlowObject
{
    KV_DECLARE_SERIAL(CICFlowGeom)
public:
    CICFlowGeom() = default;
    // With a copy of the caller's geometry (null: none).
    CICFlowGeom(const CICGeomObject* geometry, double width, int pen);
    ~CICFlowGeom() override;

    // The item base, version word 1, width, pen, the geometry with its class.
    // A geometry that the archive hands out a second time (a back reference)
    // is copied, so that no two items own one object.
    void Serialize(CArchive& ar) override;

    // 2 when other is of exactly this class, both have geometry, the pens
    // are equal and the geometries coincide within the tolerance; else 0.
    // Widths are not compared.
    int IsCoincident(const CICFlowObject* other, double tolerance) const override;
    void Transform(const CICTransformRotor& rotor) override;
    void Offset(double dx, double dy) override;
    // Each piece inside the band is added to the target (AddPiece) with
    // this item's pen and width.
    void SplitInto(int axis, double from, double to, CICFlow* target) const override;
    void CopyFrom(const CICFlowObject* other) override;
    // A solid pen of the pen number's colour, the width in device units.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void GetBounds(CICDRect& rect, bool extend) const override;

    // The pieces of the geometry inside the band from..to of x (axis 0) or
    // of y (any other axis), appended to pieces: a copy when wholly inside,
    // nothing when outside.
    void ClipToBand(int axis, double from, double to, CICGeomObjectArray& pieces) const;

    // Colour (0x00BBGGRR) of a pen number: 0 white, 1 black, 2 red, 3 green,
    // 4 yellow, 5 blue, 6 magenta, 7 cyan; other numbers draw black.
    static uint32_t PenColour(int pen);

    CICGeomObject* GetGeometry() const { return m_pGeometry.get(); }

    double m_dWidth = 0.0;   // mm
    int m_nPen = 0;

protected:
    // Adds one piece cut by SplitInto to the target (current pen and width
    // already set); a plain geometry item here.
    virtual void AddPiece(CICFlow* target, const CICGeomObject& piece) const;

    std::unique_ptr<CICGeomObject> m_pGeometry;
};

// A new object of the geometry's run-time class filled by CopyFrom; null
// for null.
std::unique_ptr<CICGeomObject> CloneGeometry(const CICGeomObject* geometry);
