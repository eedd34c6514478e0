#pragma once
// A pattern-piece contour handled as one geometric object, so that a whole
// contour can be mapped and drawn like any other object. The model's contour
// makes such a wrapper as its transformed copy for drawing: it installs a
// contour of its own kind, copies itself into it and maps it in place.

#include "geometry/geomobject.h"

#include <memory>

// The geometry of a pattern-piece contour: its lines and its three point
// lists, all owned. The model's contour class derives from it and supplies
// its own drawing and copying.
class CICContourGeometry
{
public:
    CICContourGeometry() = default;
    CICContourGeometry(const CICContourGeometry&) = delete;
    CICContourGeometry& operator=(const CICContourGeometry&) = delete;
    virtual ~CICContourGeometry() = default;

    // Draws the lines, then the points, each with its own Draw.
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    // Replaces the four lists by copies of the other's objects.
    virtual void CopyFrom(const CICContourGeometry& other);

    CICGeomObjectArray m_lines;
    CICGeomObjectArray m_points[3];
};

class CICGeomContour : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomContour)
public:
    // With an empty plain contour. The stored form is the object level
    // alone: the contour is not stored.
    CICGeomContour();

    // The lines, then the three point lists.
    void MapInPlace(CICDrawVector* dv) override;
    // The contour's own drawing.
    void Draw(QPainter* dc, CICDrawVector* dv) override;

    CICContourGeometry& GetContour() { return *m_pContour; }
    const CICContourGeometry& GetContour() const { return *m_pContour; }
    // Installs a contour of a derived kind (null gives an empty plain one).
    void SetContour(std::unique_ptr<CICContourGeometry> contour);

private:
    std::unique_ptr<CICContourGeometry> m_pContour;
};
