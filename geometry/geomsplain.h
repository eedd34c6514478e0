#pragma once
// The smooth line: a planar interpolating natural cubic spline through an
// ordered list of nodes. Its parameter is the cumulative chord length
// between the nodes. The coefficients, Bezier control points and span boxes
// are derived from the nodes by Rebuild and never stored.

#include "geometry/geomline.h"

#include <cstdint>
#include <vector>

class CICGeomPoint;

enum eICGeomSplainPointType : int32_t {
    SplainPointNode = 0,    // given by an operator, a pick, an end or a cut point
    SplainPointGuide = 1,   // placed the guide distance in from an end or cut point
    SplainPointAdded = 2,   // added automatically; removable as a group
};

// Fixed numbers of the spline code; a document's own settings never apply.
constexpr double kSplainGuideDistance = 15.0;   // guide node from its end
constexpr double kSplainParamStep = 1.0;        // sampling, lengths, projection
constexpr double kSplainNodeSpacing = 100.0;    // nodes of a spline built from a line
// Nodes closer than kGeomNearDistance (12.0) are merged.

class CICGeomSplain : public CICGeomLine
{
    KV_DECLARE_SERIAL(CICGeomSplain)
public:
    CICGeomSplain() = default;

    // Line level, version 1, then the node types, x and y as counted
    // arrays. Loading rebuilds with close-node removal; arrays of different
    // lengths throw CInvalidArgException and change nothing.
    void Serialize(CArchive& ar) override;

    // Colour, parameters and all arrays, derived data included.
    void CopyFrom(const CICGeomObject* other) override;
    int GetKindRank() const override { return 5; }

    void Reverse(int rebuild) override;
    void GetStartPoint(CICGeomPoint* out) const override;
    void GetEndPoint(CICGeomPoint* out) const override;
    double GetParamStep() const override { return kSplainParamStep; }
    // Before the first and past the last node the line goes on straight
    // along the end tangents. A single node gives that node.
    void GetPointAt(double t, double* x, double* y) const override;

    // All seven arrays emptied.
    void Clear();
    // Nodes and coefficients emptied; Bezier points and boxes stay until
    // the next rebuild.
    void ClearNodes();
    // This spline becomes the source's nodes from..to (both included),
    // rebuilt with removal.
    void CopyNodeRange(const CICGeomSplain* source, int from, int to);
    // reversed: appends the source's nodes last to first; otherwise takes
    // over its nodes.
    void AddNodesFrom(const CICGeomSplain* source, int reversed, int rebuild);

    // Node access. An index outside the nodes throws CInvalidArgException.
    // The primitives without a rebuild flag leave the derived data stale:
    // rebuild before evaluating, measuring or drawing again.
    int GetNodeCount() const { return int(m_x.size()); }
    void AddNode(const CICGeomPoint& p, eICGeomSplainPointType type);
    // Before node i; i = node count appends.
    void InsertNode(int i, const CICGeomPoint& p, eICGeomSplainPointType type);
    void InsertNodeXY(int i, double x, double y, eICGeomSplainPointType type);
    void RemoveNodes(int i, int count, int rebuild);
    // Any output may be null; returns i.
    int GetNode(int i, CICGeomPoint* p, eICGeomSplainPointType* type, double* param) const;
    void GetNodeXY(int i, double* x, double* y) const;
    void SetNodeXY(int i, double x, double y);
    void MoveNode(int i, double x, double y, int rebuild);
    eICGeomSplainPointType GetNodeType(int i) const;
    // The node's parameter of the last rebuild.
    double GetNodeParam(int i) const;
    int GetBezierCount() const { return int(m_bezX.size()); }
    void GetBezierPoint(int i, double* x, double* y) const;
    // minimum x, maximum x, minimum y, maximum y per span.
    const std::vector<double>& GetSpanBoxes() const { return m_boxes; }
    // Node parameters and cubic coefficients in nine blocks of node count
    // + 1 entries.
    const std::vector<double>& GetCoefficients() const { return m_coef; }

    // Nearest nodes; the first wins ties; -1 without nodes.
    int FindNearestNode(double x, double y) const;      // node 0 and ordinary nodes
    int FindNearestNodeAll(double x, double y) const;
    int FindClosestNode(double x, double y) const;      // by |dx| + |dy|
    int FindNearestNodeToPoint(const CICGeomPoint& p) const;
    int FindClosestNodeToPoint(const CICGeomPoint& p) const;

    // Inserts the point at t as an ordinary node unless a node lies within
    // |dx| + |dy| < 12 of it.
    void InsertNodeAtParam(double t);
    // Replaces the nodes between i0 and i1 by (i1 - i0 - 1) + extra evenly
    // spaced points of the current curve; i1 follows.
    void InsertNodesBetween(int& i0, int& i1, int extra, int rebuild);
    // count added nodes on the cubic Bezier curve of the four points.
    void AddBezierNodes(int count, const CICGeomPoint* control);

    // This spline follows the line from a to b: a segment gives its ends
    // with guide nodes (and ordinary nodes 100 apart with inner), a spline
    // its piece between the points at a and b.
    void MakeFromLine(const CICGeomLine* line, double a, double b, int inner);

    // Recomputes the derived data, after close-node removal when asked.
    void Rebuild(int removeClose);
    // Merges nodes closer than 12 to a neighbour; the first node stays.
    void RemoveCloseNodes();
    // Rows p[k]*x[k-1] - q[k]*x[k] + r[k]*x[k+1] = f[k], k = 1..N, arrays
    // indexed from 1; no pivoting.
    static void SolveTridiagonal(const double* p, const double* q, const double* r, const double* f, int N,
                                 double* x);

protected:
    void CheckIndex(int i) const;
    // Blocks first, first + 2, first + 4, first + 6 (a, b, c, d) from the
    // values of one coordinate.
    void ComputeNaturalCoefficients(const std::vector<double>& v, int firstBlock);
    void ComputeBezierPoints();
    void ComputeSpanBoxes();
    // Node count the coefficient table was built for.
    int GetTableNodeCount() const;

    std::vector<eICGeomSplainPointType> m_types;
    std::vector<double> m_coef;
    std::vector<double> m_y;
    std::vector<double> m_x;
    std::vector<double> m_boxes;
    std::vector<double> m_bezY;
    std::vector<double> m_bezX;
};
