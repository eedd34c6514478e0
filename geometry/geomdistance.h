#pragma once
// Distances of the plane kernel that the pickers need beside GeomDistance.

class CICGeomLine;
class CICGeomPoint;

// The point of a plane line itself nearest to p (a foot outside a bounded
// segment or an arc moves to the nearer end) and its parameter there
// (either output may be null); the distance.
double GeomNearestOnLine(const CICGeomLine* line, const CICGeomPoint* p, CICGeomPoint* at, double* param);
