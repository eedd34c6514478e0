#pragma once
// The contour element of a pattern piece: a chain of lines, each used
// between a start and an end parameter, with straight and oblique notches.
// This class holds no chain itself: the draft form refers to draft records
// and the model form owns its lines, and both answer the accessors. Built
// on those accessors: positions and lengths along the contour, the nearest
// point, notch directions, the area, the outline polygon, the dashes of a
// styled marking line, drawing with notches and the device-output walk.
//
// Contour positions are distances from the start of line 0, summing
// |end - start| of the lines (parameters are taken as lengths).

#include "draft/detaldevicejob.h"
#include "draft/detalobject.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CICLineStyleNamed;

// A notch shape cut into the outline; rebuilt by every drawing, never stored.
struct ICCleaveInfo
{
    enum : int32_t { TYPE_STROKE = 2, TYPE_TRIANGLE = 3, TYPE_TRAPEZOID = 4 };

    int32_t lineA = 0;     // line where the shape leaves the contour
    int32_t lineB = 0;     // line where it returns
    CICDPoint p1, p2, p3, p4;
    double paramA = 0.0;   // parameter of p1 on line A
    double paramB = 0.0;   // where the contour continues on line B
    int32_t type = TYPE_STROKE;
    int32_t oblique = 0;
};

class CICDetalContour : public CICDetalObject
{
    KV_DECLARE_SERIAL(CICDetalContour)
public:
    enum : unsigned { IDS_CLOSE_NOTCHES_REMOVED = 7516 };
    // Most points of the outline polygon.
    static constexpr int MAX_OUTLINE_POINTS = 500;

    CICDetalContour();
    ~CICDetalContour() override;

    // Element archive and the family's version word.
    void Serialize(CArchive& ar) override;
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    void GetLineRange(const CICGeomLine* line, double& from, double& to) const override;
    // DrawContour.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter) override;
    // n + 1 points when open, n when closed (Border).
    int GetPointCount() const override;
    void GetPoints(std::vector<CICDPoint>& points, int& index) const override;
    // Base copy, dash style and copies of its dash pieces, start and end
    // line; notch records and notch segments are not copied.
    void CopyFrom(const CICDetalObject* other) override;
    int IsSameKind(const CICDetalObject* other) const override;

    // Accessors that the draft and model forms answer.
    virtual double GetObliqueNotchLength(int index) const;
    // The outline polygon of at most GetApproximationMaxPoints points.
    virtual void Approximate(int& count, QVector<QPoint>& points) const;
    virtual int FindNearestPoint(const CICGeomPoint* point) const;
    virtual void CollectLineRecords(CICDraftRecordArray& records) const;
    virtual int GetObliqueNotchEndCount() const;
    virtual int GetObliqueNotchCount() const;
    virtual void UpdateLineParams(int flag);
    virtual int UpdateLineParamsFor(const CICGeomLine* line);
    virtual double GetLineLength(int index) const;
    virtual void Clear();
    virtual CICGeomPoint* GetObliqueNotchEnd(int index) const;
    virtual CICGeomPoint* GetObliqueNotchPoint(int index) const;
    virtual double GetLineEndParam(int index) const;
    virtual double GetLineStartParam(int index) const;
    virtual int GetLineCount() const;
    virtual int GetNotchPointCount() const;
    virtual CICGeomPoint* GetNotchPoint(int index) const;
    virtual CICGeomLine* GetLine(int index) const;
    virtual CICGeomPoint* GetPointGeom(int index) const;
    virtual void GetPointAt(CICDPoint& out, int index) const;
    virtual void InsertCutPoints(const CICGeomLine* cut, const QString& name1, const QString& name2,
                                 const QString& pattern, int& counter, int& startPos, int& endPos, int bounded);
    virtual void DetachLine(BYTE* lineRecord, const QString& pattern, int& counter);
    virtual void GetCutSides(const CICGeomLine* cut, const CICDraftRecordArray& records,
                             std::vector<char>& crossed, std::vector<int>& sides, int mode);
    virtual int FindPointRecordIndex(const BYTE* record) const;
    // The near distance of notch tests: the draft's for draft contours,
    // the environment's of the piece's model for the others.
    virtual double GetNearDistance() const;
    // Appends a line that the contour then owns (CopySection's target);
    // the base, which owns no lines, drops it.
    virtual void AppendLine(std::unique_ptr<CICGeomLine> line);

    bool IsClosed() const;
    bool IsBorderLike() const;      // Border, or Mark with style -4
    // The Mark kind's style (0 without a Mark kind).
    int16_t GetMarkStyle() const;

    // Positions along the contour.
    double SpanBefore(int i) const;
    double SpanUpTo(int i) const;
    double GetTotalLength() const { return SpanUpTo(GetLineCount() - 1); }
    void ToContourPosition(int line, double param, double& position) const;
    // false (nothing written) when no line matches.
    bool FromContourPosition(double position, int& line, double& param) const;
    bool PointAtContourPosition(double position, CICGeomPoint& out) const;
    // The point at a signed distance along the contour from (line, param).
    bool PointAtContourDistance(double param, int line, double distance, CICGeomPoint& out, int& outLine,
                                double& outParam) const;
    double GetLengthBetween(const CICGeomPoint* a, const CICGeomPoint* b) const;
    void CopySection(const CICGeomPoint* a, const CICGeomPoint* b, CICDetalContour& target) const;

    // Nearest point: the line index (-1 without lines).
    int ProjectPoint(double x, double y, double& px, double& py, double& distance, double& param,
                     double* position = nullptr) const;
    int ProjectPointOf(const CICGeomPoint& point, CICGeomPoint& out, double* position = nullptr) const;
    // The direction segment of a notch at (x, y); false without lines.
    bool MakeNotchSegment(double x, double y, double length, CICGeomSegment& out, int& line, double& param) const;
    void RebuildNotchSegments();
    void GetNotchSegment(int i, double length, CICGeomSegment& out) const;
    int GetNotchSegmentCount() const { return int(m_notchSegments.size()); }
    int SideOfLine(const CICGeomLine* line) const;
    int MatchSplineEnds(CICDetalContour& other);

    // Positive for a contour running clockwise (y up).
    double GetArea() const;

    // Marking-line styles and dashes. ApplyMarkStyle takes the style of
    // the settings' table by the Mark kind's number and keeps following
    // that table (an edited table or the blocking option show at the next
    // drawing); SetDashStyle keeps a copy of the given style (null: none).
    void ApplyMarkStyle();
    void SetDashStyle(const CICLineStyleNamed* style);
    const CICLineStyleNamed* GetDashStyle() const { return m_pDashStyle.get(); }
    // The style choice of another contour, as a copy takes it.
    void TakeDashStyleOf(const CICDetalContour& other);
    void BuildDashPieces();
    // The dash pieces and notch segments are made from the chain as it was
    // then; drawing and device output call this first, so that both follow
    // whatever moved, turned or rebuilt the chain since (draft rows, model
    // grading, transforms), and a changed style or notch tolerance.
    void RefreshDerivedGeometry();
    int GetDashPieceCount() const { return int(m_dashPieces.size()); }
    const CICGeomSplain* GetDashPiece(int i) const;
    void ClearSegments();
    void ClearDashPieces();

    int GetStartLine() const { return m_nStartLine; }
    int GetEndLine() const { return m_nEndLine; }
    void SetStartLine(int line) { m_nStartLine = line; }
    void SetEndLine(int line) { m_nEndLine = line; }

    // Drawing; into a device job the notches removed as too close are
    // reported to the job (message 7516).
    void DrawContour(QPainter* dc, CICDrawVector* dv);
    void WriteToDevice(QPainter* dc, CICDrawVector* dv, int value, std::vector<CICDeviceSegment>& changed,
                       int reverse);
    int RemoveCloseNotches(double distance);
    void MakeWideNotch(CICDrawVector* dv, const CICGeomSegment& notch, CICGeomSegment out[3],
                       const QVector<QPoint>* outline) const;
    static void MakeCrossbar(const CICGeomSegment& notch, double length, CICGeomSegment& out);
    void WriteLineWithNotches(int line, int backwards, QPainter* dc, CICDrawVector* dv, int first);
    double GetFirstParamEndingOn(int line) const;
    double GetParamLeavingLine(int line) const;
    const std::vector<ICCleaveInfo>& GetNotchRecords() const { return m_notchRecords; }
    void SortNotchRecords();

    // The sampling step of the outline polygon: the active document's step
    // limit; the program installs the source (50 without one).
    static void SetStepLimitSource(std::function<double()> source);
    static double GetStepLimit();
    // The step limit on the calling thread alone, as the source gave it on
    // the window thread (a helper thread may not ask the windows); 0 ends
    // it.
    static void SetThreadStepLimit(double step);
    // What Approximate samples: the step, and line i sampled into arrays
    // the caller frees (the count; 0 for nothing); and the most points of
    // its polygon.
    virtual double GetApproximationStep() const;
    virtual int GetApproximationMaxPoints() const { return MAX_OUTLINE_POINTS; }
    virtual int SampleLine(int i, double step, double** xs, double** ys) const;

protected:
    // Whether the part s..e of an arc runs against the arc's own sense,
    // counter-clockwise from its start, also across angle 0.
    static bool ArcPartRunsBackwards(const CICGeomLine& arc, double s, double e);
    std::vector<ICCleaveInfo> m_notchRecords;
    std::vector<std::unique_ptr<CICGeomSegment>> m_notchSegments;
    std::vector<std::unique_ptr<CICGeomSplain>> m_dashPieces;
    std::unique_ptr<CICLineStyleNamed> m_pDashStyle;
    bool m_bStyleFromTable = false;
    int32_t m_nStartLine = -1;
    int32_t m_nEndLine = -1;

private:
    // The chain the derived geometry was made from: copies of the lines,
    // their used ranges, the points and the straight notch points.
    struct ChainStamp
    {
        bool taken = false;
        std::vector<std::unique_ptr<CICGeomLine>> lines;
        std::vector<double> numbers;
    };
    static std::vector<double> ChainNumbers(const CICDetalContour& contour);
    bool ChainMatches() const;
    void TakeChainStamp();
    // The table's style for the Mark kind's number, null when blocked or
    // when none matches.
    const CICLineStyleNamed* FindTableStyle() const;
    double GetNotchTolerance() const;

    ChainStamp m_chain;
    std::vector<int32_t> m_dashPatternBuilt;   // the pattern of the dash pieces
    double m_dNotchToleranceBuilt = -1.0;      // the tolerance of the notch segments

    // Whether line i runs against its own direction on the contour.
    bool RunsBackwards(int i) const;
    void MakeNotchRecord(CICDrawVector* dv, const CICGeomSegment& s, int line, double param, bool wide,
                         int oblique);
    void DrawNotchStroke(QPainter* dc, CICDrawVector* dv, const CICGeomSegment& s, bool wide, double crossbar);
    void WriteShape(QPainter* dc, CICDrawVector* dv, const ICCleaveInfo& r, bool backwards);
    void WriteLines(QPainter* dc, CICDrawVector* dv, int from, int count, int step, bool backwards, int first);
};

// Puts a bounded segment from (x1, y1) to (x2, y2), parameters 0..length.
void SetSegmentPoints(CICGeomSegment& s, double x1, double y1, double x2, double y2);

// A line of the same class as line, copying it (null for null).
std::unique_ptr<CICGeomLine> CopyGeomLine(const CICGeomLine* line);
