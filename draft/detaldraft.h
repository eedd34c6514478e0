#pragma once
// A pattern piece as it lives in a draft: a draft object holding the piece
// by value, an order number among the pieces and up to four grain
// directions given by angle. Its elements refer to the draft's records; the
// draft asks it through the piece hooks of CICDraftObject.

#include "draft/detal.h"
#include "draft/draftobject.h"

#include <functional>

class CICDetalContourDraft;
class CICDetalModel;
class CICGeomPoint;

class CICDetalDraft : public CICDraftGeomObject
{
    KV_DECLARE_SERIAL(CICDetalDraft)
public:
    static constexpr int MAX_GRAIN_ANGLES = 4;

    CICDetalDraft();
    ~CICDetalDraft() override;

    void CopyData(CICDataObject* source) override;
    // First the piece, then the grain lines given by angle.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    // "%s %ld %ld %5.2lf": class, main count, mirrored count, deviation.
    QString GetInfoText() override;

    // Hooks the draft calls.
    int IsDetal() const override { return 1; }
    int GetDetalOrderNumber() const override { return m_nOrder; }
    int UsesRecord(const BYTE* record) const override;
    int UpdateContourLineParamsFor(const CICGeomLine* line) override;
    // Per draft contour: its line count, then each line's start and end.
    // Put back only while every contour has as many lines.
    std::vector<double> GetContourLineParams(const CICGeomLine* line) const override;
    void SetContourLineParams(const std::vector<double>& params) override;
    // Drops references to records that have left the draft and recomputes
    // the contours' parameters.
    void AfterPostInDraft() override;
    bool GetNearestBorderPoint(const CICGeomPoint& p, CICGeomPoint* out) const override;
    bool GetExtentMiddle(double* x, double* y) const override;

    CICDetal& GetDetal() { return m_detal; }
    const CICDetal& GetDetal() const { return m_detal; }
    void SetOrderNumber(int order) { m_nOrder = order; }

    // Records.
    void CollectRecords(CICDraftRecordArray& records) const;
    void RemapRecords(const CICDraftRecordArray& old, int firstNewRow);
    int UsesRecordOf(const CICDraftObject* object) const;
    // Every element's references to records that are gone are dropped; the
    // number of contour entries dropped.
    int RemoveMissingRecords();

    // Element queries and edits.
    CICDetalContourDraft* FindContourWithRecord(const CICDraftObject* object, int* position) const;
    CICDetalContourDraft* FindMarkedContourWithRecord(const CICDraftObject* object, int* position) const;
    int FindContourWithLineRecord(const BYTE* record, int* position) const;
    void CopyBorderLines(CICDraftObjectArray* objects) const;
    void CopyContourLines(CICDraftObjectArray* objects, int element) const;
    int HasNotchAt(const BYTE* record) const;
    int RemoveNotchesAt(const BYTE* record);
    void ClearBorderNotches();
    void ClearContourSegments();
    void RebuildBorderSegments();
    // The least and the greatest parameter at which the contours' pieces of
    // the line start or end; 0 when no contour uses the line.
    int GetLineParamRange(const BYTE* record, double* low, double* high) const;
    int HasFixedPointAt(const BYTE* record) const;
    int HasCrossAt(const BYTE* record) const;
    int RemoveFixedPointsAt(const BYTE* record);
    int RemoveCrossesAt(const BYTE* record);
    int RemoveMarksOnLine(const BYTE* record);
    int RemoveGrainLinesAt(const BYTE* record);
    int RemoveServiceLinesAt(const BYTE* record);
    int RemoveInscriptionsAt(const BYTE* record);
    int RemoveMatchingsAt(const BYTE* record);
    int RemoveAnnotationsAt(const BYTE* record);
    int FindMarkOnLine(const BYTE* record) const;
    int FindGrainLineAt(const BYTE* record) const;
    int FindServiceLineAt(const BYTE* record) const;
    int FindInscriptionAt(const BYTE* record) const;
    int FindAnnotationAt(const BYTE* record) const;

    // Grain directions.
    double GetGrainAngle() const;
    int GetGrainAngleCount() const { return m_nGrainCount; }
    double GetGrainAngleAt(int i) const;
    // Appends an angle; false when four are in use.
    bool AddGrainAngle(double angle);
    // Replaces the directions with these (the first four).
    void SetGrainAngles(std::initializer_list<double> angles)
    {
        m_nGrainCount = 0;
        for (double a : angles)
            AddGrainAngle(a);
    }
    void RotateGrainAngles(double angle);
    void MirrorGrainAngles(const CICGeomSegment* segment);
    void DrawGrainAngles(QPainter* dc, CICDrawVector* dv);
    void MoveInternalVectors(double dx, double dy);
    void RotateInternalVectors(double angle, double cx, double cy);
    // The points the internal vectors own, mapped as the piece's draft
    // objects are by a row that moves, turns or stretches the piece.
    void TransformInternalVectors(const std::function<void(CICGeomPoint&)>& map);
    int HasInternalVectors() const;

    // What the measurements of the calculator read.
    bool GetBorderArea(double* area) const;
    bool GetBorderLength(const CICGeomPoint* a, const CICGeomPoint* b, double* length) const;

    // The model piece of this piece (see CICDetal::CreateModel), named after
    // the record, with the document's default direction.
    std::unique_ptr<CICDetalModel> CreateModel(int moveToOrigin) const;

    // A line of a device job's report about this piece: its name for
    // "%DETAL%", and the model and size of its draft for "%MODEL%" and
    // "%PARM1%" to "%PARM3%" from the source the program installs.
    QString ExpandReport(const QString& text) const;
    static void SetReportSource(std::function<QString(const CICDetalDraft&, const QString&)> source);

    // The document's default grain direction for a draft (0 up, 1 right,
    // 2 down, 3 left); the program installs the source (0 without one).
    static void SetDefaultGrainSource(std::function<int(const CICDraft*)> source);
    int GetDefaultGrainDirection() const;

protected:
    // A record's own copy keeps the cutting information as it stands.
    void CopyKept(CICDataObject* source) override;

private:
    // The first draft contour whose point list holds the object's record
    // (only seam-allowance lines, mark style -1, with seamLine).
    CICDetalContourDraft* FindContourWithPoint(const CICDraftObject* object, int* position, bool seamLine) const;
    // Deletes, last first, the elements of the kinds that refer to the
    // record; 1 when one was deleted.
    int RemoveElementsAt(const BYTE* record, std::initializer_list<const CRuntimeClass*> kinds, bool vectors);
    int FindElementAt(const BYTE* record, std::initializer_list<const CRuntimeClass*> kinds) const;
    bool HasAnyKind(const CICDetalObject* element, std::initializer_list<const CRuntimeClass*> kinds) const;

    int32_t m_nOrder = DETAL_NOT_NUMBERED;
    CICDetal m_detal;
    int32_t m_nGrainCount = 0;
    double m_grainAngles[MAX_GRAIN_ANGLES] = {};
};
