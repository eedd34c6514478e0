#pragma once
// The lines a surface is built from: the surface owns copies of them, so
// later changes of the draft's lines do not reach it.

#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"

#include <array>
#include <memory>
#include <vector>

class CICGeomLine3d;
class CICGeomSurfacePlane;
class CICGeomSplain3d;

// A new line of the same class filled by CopyFrom (null for null).
std::unique_ptr<CICGeomLine3d> CloneSurfaceLine(const CICGeomLine3d* line);
// A guide's copy (null for null).
std::unique_ptr<CICGeomSplain3d> CloneSurfaceGuide(const CICGeomSplain3d* guide);
// A 2D line laid onto a surface becomes a 3D spline over its whole
// parameter range; any other line is cloned.
std::unique_ptr<CICGeomLine3d> TakeSurfaceLine(const CICGeomLine3d* line);
// A guide line always becomes a 3D spline over its whole range.
std::unique_ptr<CICGeomSplain3d> TakeSurfaceGuide(const CICGeomLine3d* line);
// An owned line through the archive's object form (class and object, or
// null). A stored object that is no 3D line throws
// CArchiveException(badClass); a back reference is copied, not shared.
void SerializeSurfaceLine(CArchive& ar, std::unique_ptr<CICGeomLine3d>& line);
void SerializeSurfaceGuide(CArchive& ar, std::unique_ptr<CICGeomSplain3d>& guide);
// |end parameter - start parameter|, 0 for null.
double SurfaceLineLength(const CICGeomLine3d* line);
// The point at the fraction f of the line's parameter range.
CICXyz SurfaceLineAt(const CICGeomLine3d* line, double f);
// The line's point at the raw parameter t.
CICXyz SurfaceLinePoint(const CICGeomLine3d* line, double t);
// 1/length, or 1 when the length is below 0.0001.
double SurfaceScale(double length);
// The mesh's cell count along one direction: n, at least 1.
int MeshCells(int n);
// A point section (a CICGeomPoint3d) is copied into start and end and the
// line is null; a line section is taken and cut to the part between the
// projections of the cut points when both are given. Returns the line's
// parameter length (0 for a point). Any other object throws
// CInvalidArgException.
double TakeSurfaceSection(const CICGeomObject* section, const CICGeomPoint3d* cutA, const CICGeomPoint3d* cutB,
                          std::unique_ptr<CICGeomLine3d>& line, CICGeomPoint3d& start, CICGeomPoint3d& end);
CICXyz XyzOf(const CICGeomPoint3d& p);
// a * (1 - w) + b * w.
CICXyz MixXyz(const CICXyz& a, const CICXyz& b, double w);

// The point of a guided blend between two sections: a and b are the
// sections at the fraction f, mixed by w; guide 1 (point g1 for this v)
// moves the blend by g1 minus the mix of the sections' starts, guide 2
// (point g2) blends the move towards g2 minus the mix of their ends by f.
struct CICGuidedBlendPoint
{
    CICXyz a, b;            // the sections at the fraction f
    const CICXyz* g1;       // guide 1's point, null without guide 1
    CICXyz start1, start2;  // the sections' start points
    const CICXyz* g2;       // guide 2's point, null without guide 2
    CICXyz end1, end2;      // the sections' end points (read with guide 2)
};
CICXyz GuidedBlend(const CICGuidedBlendPoint& p, double f, double w);

// The two triangles of every mesh cell in order: (c00, c10, c01), then
// (c11, c01, c10), the corners evaluated at the cell's (u, v) corners.
using CICMeshTriangle = std::array<CICGeomPoint3d, 3>;
std::vector<CICMeshTriangle> SurfaceMeshTriangles(const CICGeomSurface& surface);
// Lays the plane through the triangle and gives the triangle in the
// plane's (u, v), closed (four points); false for a triangle whose corners
// lie on one line, which meets nothing.
bool LayTrianglePlane(CICGeomSurfacePlane& plane, const CICMeshTriangle& triangle, std::vector<CICGeomPoint>& polygon);
