#pragma once
// The smooth line of space: an interpolating natural cubic spline through
// 3D nodes, parameterised by the cumulative 3D chord length. It shares the
// planar spline's node types, constants and tridiagonal sweep; it keeps no
// Bezier points and no span boxes. The coefficient table is derived from
// the nodes by Rebuild and never stored.

#include "geometry/geomline3d.h"
#include "geometry/geomsplain.h"

#include <vector>

class CICGeomLine3dSurface;

class CICGeomSplain3d : public CICGeomLine3d
{
    KV_DECLARE_SERIAL(CICGeomSplain3d)
public:
    CICGeomSplain3d() = default;

    // Line level, version 1, then the node types, x, y and z as counted
    // arrays. Loading rebuilds with close-node removal; arrays of different
    // lengths throw CInvalidArgException and change nothing.
    void Serialize(CArchive& ar) override;
    // Colour, parameters, nodes and coefficient table.
    void CopyFrom(const CICGeomObject* other) override;

    // Every node through the transform, then a rebuild with removal.
    void Transform3d(const CICTransform3d* m) override;
    // Walks from the projection of p in unit parameter steps.
    void PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const override;
    // The point |length| past the end (length > 0) or the start; it
    // becomes an ordinary node when farther than the near distance.
    void Extend(int makeUnbounded, double length, CICGeomPoint3d* newEnd) override;
    // Straight continuation before the first and past the last node; a
    // single node gives that node. CInvalidArgException without a table.
    void GetPointAt(double t, double* x, double* y, double* z) const override;
    // Window distance to the projected node polyline; CInvalidArgException
    // without nodes.
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* dv) const override;
    // A line strip by the drawing scale and curve step, then the node marks.
    void EmitGlVertices(CICDrawVector* dv) override;
    // A node within |dx| + |dy| + |dz| < 0.15 itself, else the nearest
    // unit-step sample. Without nodes the foot is p and t is not written.
    void Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const override;
    void GetStartPoint(CICGeomPoint3d* out) const override;
    void GetEndPoint(CICGeomPoint3d* out) const override;
    double DistanceToPoint(const CICGeomPoint3d* p) const override;
    // Same class, node count, types and nodes within 0.0001.
    int IsEqual(const CObject* other) const override;
    // A copy cut between the points at t1 and t2.
    std::unique_ptr<CICGeomLine3d> CreateChord(double t1, double t2) const override;
    // The piece between the projections of a and b, with guide nodes
    // beside the cut points; when a projects after b the piece runs from
    // a to b on the reversed spline.
    void CutByPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b) override;

    virtual double GetParamStep() const { return kSplainParamStep; }
    virtual void CutByParams(double t1, double t2);
    virtual void Move(double dx, double dy, double dz);
    virtual void Scale(double kx, double ky, double kz, double cx, double cy, double cz);
    using CICGeomObject::Move;

    void Clear();
    void ClearNodes();
    // Node access; an index outside the nodes throws CInvalidArgException.
    // AddNode does not rebuild.
    int GetNodeCount() const { return int(m_x.size()); }
    void AddNode(const CICGeomPoint3d& p, eICGeomSplainPointType type);
    // Any output may be null; returns i.
    int GetNode(int i, CICGeomPoint3d* p, eICGeomSplainPointType* type, double* param) const;
    double GetNodeParam(int i) const;
    void Reverse(int rebuild);
    // Recomputes the coefficient table, after close-node removal when asked.
    void Rebuild(int removeClose);
    // Merges nodes closer than 12 to a neighbour; the first node stays.
    void RemoveCloseNodes();
    // This spline follows the line from a to b: a 3D spline its piece, a
    // segment its ends with guide nodes (and nodes 100 apart with inner),
    // a line laid on a surface the points at a and b with ordinary nodes
    // about 100 apart over the laid line's whole range (at least 3 pieces).
    // Other kinds change nothing.
    void MakeFromLine(const CICGeomLine3d* line, double a, double b, int inner);
    // Node parameters and coefficients in 13 blocks of node count + 1.
    const std::vector<double>& GetCoefficients() const { return m_coef; }

protected:
    // Coefficient blocks: 0 node parameters, then a, b, c, d of x, y, z.
    enum CoefBlock { kParams = 0, kA = 1, kB = 4, kC = 7, kD = 10, kBlocks = 13 };

    void CheckIndex(int i) const;
    void MakeFromLaidLine(const CICGeomLine3dSurface* line, double a, double b);
    int GetTableNodeCount() const;
    void ComputeCoefficients(const std::vector<double>& v, int axis);
    // The piece lo..hi (lo <= hi) whose end points are pLo and pHi.
    void CutBetween(double lo, double hi, const CICGeomPoint3d& pLo, const CICGeomPoint3d& pHi);
    void InsertNode(int i, double x, double y, double z, eICGeomSplainPointType type);
    void RemoveNode(int i);

    std::vector<eICGeomSplainPointType> m_types;
    std::vector<double> m_coef;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_z;
};
