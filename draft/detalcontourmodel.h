#pragma once
// The contour of a model piece: it owns its chain of lines (line i runs from
// contour point i to point i + 1, each used whole) and its notch points, so
// it stands without the draft that made it, and it is stored with the model.

#include "draft/detalcontour.h"

class CICDetalContourModel : public CICDetalContour
{
    KV_DECLARE_SERIAL(CICDetalContourModel)
public:
    enum : unsigned {
        IDS_STUCK_POINTS = 7503,   // "В контуре детали %s есть слипшиеся точки"
        IDS_LOOP_OR_RETURN = 7504,
        IDS_COUNTER_CLOCKWISE = 7509,
        IDS_RETURN = 7510,
    };

    CICDetalContourModel();
    ~CICDetalContourModel() override;

    // Base part, version word 1, then oblique notch points, oblique notch
    // ends, notch points and lines, each list as an int32 count and objects.
    void Serialize(CArchive& ar) override;

    void Clear() override;
    void AddLine(std::unique_ptr<CICGeomLine> line);
    void AddNotchPoint(std::unique_ptr<CICGeomPoint> point);
    void AddObliqueNotchPoint(std::unique_ptr<CICGeomPoint> point);
    void AddObliqueNotchEnd(std::unique_ptr<CICGeomPoint> point);
    void AppendLine(std::unique_ptr<CICGeomLine> line) override { AddLine(std::move(line)); }

    int GetLineCount() const override { return int(m_lines.size()); }
    int GetNotchPointCount() const override { return int(m_notches.size()); }
    int GetObliqueNotchCount() const override { return int(m_obliquePoints.size()); }
    int GetObliqueNotchEndCount() const override { return int(m_obliquePoints.size()); }
    CICGeomLine* GetLine(int index) const override;
    CICGeomPoint* GetNotchPoint(int index) const override;
    CICGeomPoint* GetObliqueNotchPoint(int index) const override;
    CICGeomPoint* GetObliqueNotchEnd(int index) const override;
    double GetLineStartParam(int index) const override;
    double GetLineEndParam(int index) const override;
    CICGeomPoint* GetPointGeom(int) const override { return nullptr; }
    void GetPointAt(CICDPoint& out, int index) const override;
    int GetNodeCount() const;

    void CopyFrom(const CICDetalObject* other) override;
    void CopyFromContour(const CICDetalContour& source);
    void Move(double dx, double dy) override;
    void Rotate(double angle, double cx, double cy) override;
    void Scale(double kx, double ky, double cx, double cy) override;
    void Mirror(const CICGeomSegment* segment) override;
    int IsInRegion(int value, const QVector<QPoint>& polygon) const override;
    int IsSameKind(const CICDetalObject* other) const override;
    void ReverseLineOrder();
    void MakeCopies(const CICGeomLine* cutLine, CICDetalObjectArray& pieces) const override;
    // Unfolds about the fold from the start of the line at (x, y) to the start
    // of the line at (*x2, *y2), or, with *secondIndex negative, the line
    // before; 1 on success, 0 (nothing changed) otherwise.
    int Unfold(double x, double y, double* x2, double* y2, int* secondIndex);
    // The first fault of the outline, with the piece's name, in a message
    // box; 0 on a fault.
    int CheckOutline(const QString& pieceName) const;
    void Draw(QPainter* dc, CICDrawVector* dv) override;

private:
    void CheckIndex(int i, size_t size) const;
    void ForEachPoint(const std::function<void(CICGeomPoint&)>& f);

    std::vector<std::unique_ptr<CICGeomLine>> m_lines;
    std::vector<std::unique_ptr<CICGeomPoint>> m_notches;
    std::vector<std::unique_ptr<CICGeomPoint>> m_obliquePoints;
    std::vector<std::unique_ptr<CICGeomPoint>> m_obliqueEnds;
};
