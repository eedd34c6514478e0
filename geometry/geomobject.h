#pragma once
// The base of every geometric object: the common virtual interface and the
// archive convention of the kernel. Every class level writes a 16-bit version
// word before its own fields; derived data (coefficients, boxes) is never
// stored and is rebuilt when loaded. Coordinates are in 0.1 mm, angles in
// radians, y points upwards.

#include "platform/archive.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class CICDrawVector;
class CICGeomObject;
class CICGeomSegment;
class CICTransformRotor;

using CICGeomObjectArray = std::vector<std::unique_ptr<CICGeomObject>>;

// Reads or writes the version word of one class level; the value read is
// not checked.
void SerializeGeomVersion(CArchive& ar, uint16_t version = 1);

class CICGeomObject : public CObject
{
    KV_DECLARE_SERIAL(CICGeomObject)
public:
    CICGeomObject() = default;
    CICGeomObject(const CICGeomObject&) = delete;
    CICGeomObject& operator=(const CICGeomObject&) = delete;

    void Serialize(CArchive& ar) override;

    // 0 different, 1 same class, 2 coincident within the tolerance.
    virtual int Compare(const CICGeomObject* other, double tolerance) const;
    virtual void TransformByRotor(const CICTransformRotor* rotor);
    // Appends to out the pieces inside the band from..to of x (horizontal 0)
    // or of y (horizontal 1).
    virtual void SplitByBand(int horizontal, double from, double to, CICGeomObjectArray* out) const;
    // Draws with the pen selected now.
    virtual void DrawRaw(QPainter* dc, CICDrawVector* dv);
    // A new object whose coordinates went through the layer's transforms.
    virtual std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const;
    virtual void MapInPlace(CICDrawVector* dv);
    // extend 0 sets the four values, 1 widens them.
    virtual void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const;
    virtual QString GetDescription() const;
    // Copies every field of an object of the same class.
    virtual void CopyFrom(const CICGeomObject* other);
    // Selects the pen of the object's kind, draws, restores the pen.
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    virtual void DrawGl(CICDrawVector* dv);
    virtual void Rotate(double angle, double cx, double cy);
    virtual void Mirror(const CICGeomSegment* axis);
    virtual void Move(double dx, double dy);
    virtual void MovePolar(double angle, double distance);
    // Rank of the kind for pairwise operations: 2D point 1, bounded segment
    // 2, unbounded straight line 3, arc 4, spline 5, anything else 0.
    virtual int GetKindRank() const { return 0; }

    // Appends a copy (wholly inside), the pieces (partly inside) or nothing.
    void ClipToBand(int horizontal, double from, double to, CICGeomObjectArray* out) const;
    int IsInsideRect(double left, double right, double top, double bottom) const;

protected:
    // A new object of this object's run-time class (created by name) that
    // copies this one, appended to out; null and nothing appended when the
    // class cannot be created.
    CICGeomObject* AppendCopy(CICGeomObjectArray* out) const;
    // Whether the extents of this object and other lie more than margin
    // apart on x or y (Compare's quick rejection).
    bool ExtentsApart(const CICGeomObject* other, double margin) const;
    // Whether an object of a draw-object kind is drawn: throws
    // CInvalidArgException when the parameter set has no such kind.
    static bool IsKindToDraw(const CICDrawVector* dv, int kind);

public:
    // The owner's colour (0x00BBGGRR) that overrides the kind's colour when
    // drawn; not owned, not stored.
    const uint32_t* m_pColour = nullptr;
};

// Orders a pair by kind rank so that each pair of kinds has one case:
// first = a and second = b when rank(b) >= rank(a), else the other way.
void OrderByKind(const CICGeomObject* a, const CICGeomObject* b, const CICGeomObject** first,
                 const CICGeomObject** second);

// Smallest distance between two objects and the parameters where it is
// reached (either output may be null): point to point, point to line (with
// withinEnds, a foot outside a bounded segment or an arc moves to the nearer
// end), straight line to line by sampling the other line, arc or spline to
// line by sampling both. With a 3D object as a: 3D point to 3D point, or a
// 3D point and a 3D line by the projection. Other pairs give 0.
double GeomDistance(const CICGeomObject* a, const CICGeomObject* b, int withinEnds,
                    double* paramOnA, double* paramOnB);
