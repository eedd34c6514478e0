#pragma once
// The contour of a piece that lives in a draft: a chain of point and line
// records of the draft (point i, line i, point i + 1, ...), each line used
// between the projections of its two neighbouring points, and notch records.
// It owns no geometry; the draft objects do. Records are held by handles, so
// a record that leaves the draft reads as missing instead of dangling, and
// the next UpdateLineParams drops it from the chain.

#include "draft/detalcontour.h"
#include "draft/draftrecordref.h"

class CICDraft;
class CICDetalContourModel;

// The two lines a dart-shaped opening of a spread is built from.
struct CICDetalDart
{
    const CICGeomSegment* side = nullptr;   // the cut on the second transform's side
    const CICGeomSegment* axis = nullptr;   // the middle line of the opening
};

class CICDetalContourDraft : public CICDetalContour
{
    KV_DECLARE_SERIAL(CICDetalContourDraft)
public:
    enum : unsigned {
        IDS_POINT_OFF_LINE = 5031,   // "Точка "%s" не лежит на линии "%s"."
        IDS_LOOP = 5033,             // "В точке "%s" образуется петля"
        IDS_DART_SEAM = 5026,        // "Нельзя оформить шов в вытачке"
    };

    CICDetalContourDraft();
    ~CICDetalContourDraft() override;

    void SetDraft(CICDraft* draft);
    CICDraft* GetDraft() const { return m_pDraft; }
    void ClearAndDetach();
    void Clear() override;

    // Building; parameters are filled by the next UpdateLineParams.
    void AddPointRecord(BYTE* record);
    void AddLineRecord(BYTE* record);
    void AddNotchPointRecord(BYTE* record);
    void AddObliqueNotchRecord(BYTE* record);
    void AddObliqueNotchLength(double length);
    void AddObliqueNotchEndRecord(BYTE* record);
    void InsertPointRecord(BYTE* record, int i);
    void RemovePointRecord(int i);
    void InsertLineRecord(BYTE* record, int i);
    void RemoveLineRecord(int i);
    void SetPointRecord(int i, BYTE* record);
    // Removes straight notches at the record and oblique notches whose notch
    // point or direction point it is; 1 when anything was removed.
    int RemoveNotchRecord(const BYTE* record);
    void ClearNotches();

    int GetPointRecordCount() const { return int(m_points.size()); }
    BYTE* GetPointRecord(int i) const;
    BYTE* GetLineRecord(int i) const;
    BYTE* GetNotchPointRecord(int i) const;
    BYTE* GetObliqueNotchRecord(int i) const;
    BYTE* GetObliqueNotchEndRecord(int i) const;
    // Whether any list refers to the record.
    bool UsesRecord(const BYTE* record) const;

    // Accessors of the contour base.
    int GetLineCount() const override { return int(m_lines.size()); }
    CICGeomLine* GetLine(int index) const override;
    CICGeomPoint* GetPointGeom(int index) const override;
    void GetPointAt(CICDPoint& out, int index) const override;
    double GetLineStartParam(int index) const override;
    double GetLineEndParam(int index) const override;
    int GetNotchPointCount() const override { return int(m_notches.size()); }
    CICGeomPoint* GetNotchPoint(int index) const override;
    int GetObliqueNotchCount() const override { return int(m_obliquePoints.size()); }
    int GetObliqueNotchEndCount() const override { return int(m_obliqueEnds.size()); }
    CICGeomPoint* GetObliqueNotchPoint(int index) const override;
    CICGeomPoint* GetObliqueNotchEnd(int index) const override;
    // -1.0 for an index outside.
    double GetObliqueNotchLength(int index) const override;
    double GetNearDistance() const override;
    // The point after position i (wrapping by the point count).
    CICGeomPoint* GetNextPointGeom(int i) const;

    // Line parameters; check runs CheckLoops, whose result is returned.
    // Records that have left the draft are dropped first.
    void UpdateLineParams(int check) override;
    int UpdateLineParamsChecked(int check);
    int UpdateLineParamsFor(const CICGeomLine* line) override;
    void UpdateLineParamsAt(int i);
    // Sets the parameters of line i as they were kept.
    void SetLineParams(int i, double start, double end);
    // Raises 5033 through the draft's interpreter where the chain turns
    // back on a line; 1 otherwise.
    int CheckLoops();
    // Points off their lines by more than the near distance: strict raises
    // 5031, otherwise each is shown in a message box and the result is 0.
    int CheckGeometry(int strict);
    // Drops positions and notches whose records have left the draft; the
    // number of entries dropped.
    int RemoveMissingRecords();

    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    // The outline samples the used parts of the lines, always with step 50,
    // into at most 200 points.
    double GetApproximationStep() const override { return 50.0; }
    int GetApproximationMaxPoints() const override { return 200; }
    int SampleLine(int i, double step, double** xs, double** ys) const override;
    int FindNearestPoint(const CICGeomPoint* point) const override;
    // The base drawing; on a window the contour's points are marked too.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void CollectLineRecords(CICDraftRecordArray& records) const override;
    int FindPointRecordIndex(const BYTE* record) const override;
    void CollectRecords(CICDraftRecordArray& records) const override;
    void RemapRecords(const CICDraftRecordArray& old, int firstNewRow) override;
    void CopyFrom(const CICDetalObject* other) override;
    std::unique_ptr<CICDetalObject> CreateModelObject() const override;
    void FillModelContour(CICDetalContourModel& model) const;

    // Chain copies and rotations.
    void CopyRotated(const CICDetalContourDraft& other, int first, int last);
    void RotateStart(int a, int update);
    void CopyLinePieces(CICDraftObjectArray* objects, int from, int to, const double* dx = nullptr,
                        const double* dy = nullptr, const double* angle = nullptr,
                        const CICGeomPoint* centre = nullptr) const;

    // The two contour points on a draft line, ordered so that the part from
    // first to second closed by the line is the larger; 0 with fewer than two.
    int FindPointsOnLine(const CICGeomLine* line, int& first, int& second) const;
    // The line's start, its kept crossings with the contour in line order
    // and its end; the count.
    int CollectCrossings(const CICGeomLine* line, int max, CICGeomPoint* points, double* params) const;

    // Edits of the chain.
    void Reverse(int update);
    void InsertCutPoints(const CICGeomLine* cut, const QString& name1, const QString& name2, const QString& pattern,
                         int& counter, int& startPos, int& endPos, int bounded) override;
    void DetachLine(BYTE* lineRecord, const QString& pattern, int& counter) override;
    void GetCutSides(const CICGeomLine* cut, const CICDraftRecordArray& records, std::vector<char>& crossed,
                     std::vector<int>& sides, int mode) override;
    void CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                            CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment) override;
    void SnapLinesToPoint(int i);
    // Unfolds about the segment from point start (end - 1 when negative) to
    // point end: the part off the fold is kept and its mirror image in new
    // draft objects appended; fold receives the segment.
    void Unfold(int end, CICDraftRecordArray& copied, const QString& pattern, CICGeomSegment& fold, int& counter,
                int firstRow, int start = -1);
    // Moves every referenced draft object once (done flags), by a on the
    // part from the cut's first point to its second and by b on the rest,
    // then opens the contour at the cut's two points by their types.
    void TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b, const CICGeomPoint& centre,
                               const CICGeomLine* divider, const CICDraftRecordArray& records,
                               std::vector<char>& done, const CICDetalCutInfo& cut) override;

private:
    void CheckPos(size_t i, size_t size) const;
    // The entry, bounds-tested.
    template <class T>
    const T& At(const std::vector<T>& list, int i) const;
    CICDraftRecordRef MakeRef(BYTE* record) const;
    // Removes oblique notch i with its end and length.
    void RemoveObliqueNotchAt(size_t i);
    QString NameOf(const CICDraftRecordRef& ref) const;
    // The used part of position i as a spline running the contour's way.
    std::unique_ptr<CICGeomSplain> UsedPartAsSplain(int i, double* s = nullptr, double* e = nullptr) const;
    // Opens the contour at position p (phase 2 of a spread); B shifts with
    // what is inserted before it. copies receives the records of the points
    // at the copy moved by before and at the one moved by after.
    void OpenAt(int p, int type, const QString& pointName, const CICDetalTransform& before,
                const CICDetalTransform& after, const CICGeomPoint& centre, const CICDetalDart& dart,
                const CICDetalCutInfo& cut, int& counter, int& shift, BYTE* copies[2]);
    // The marking contour point, new segment, point over the given points.
    void AddMarkLine(CICDetalObjectArray& marks, BYTE* from, BYTE* to, const CICDetalCutInfo& cut, int& counter);
    [[noreturn]] void RaiseParse(unsigned id, const QString& a, const QString& b = QString()) const;

    CICDraft* m_pDraft = nullptr;
    std::vector<CICDraftRecordRef> m_points;
    std::vector<CICDraftRecordRef> m_lines;
    std::vector<CICDraftRecordRef> m_notches;
    std::vector<CICDraftRecordRef> m_obliquePoints;
    std::vector<CICDraftRecordRef> m_obliqueEnds;
    std::vector<double> m_obliqueLengths;
    std::vector<double> m_start;
    std::vector<double> m_end;
};
