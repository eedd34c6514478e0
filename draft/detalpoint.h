#pragma once
// Point and two-point (vector) elements of a pattern piece. A point is a
// cross, marking cross, fixed point, start point of cutting or bend point;
// a vector a grain line, inscription, annotation, matching line or coupon.
// Draft variants refer to point records of the draft and follow it when the
// algorithm changes it; model variants own their points; the internal draft
// vector owns its points too but lives in a draft piece.

#include "draft/detalobject.h"
#include "draft/draftrecordref.h"
#include "geometry/geompoint.h"

class CICDraft;

class CICDetalPoint : public CICDetalObject
{
    KV_DECLARE_SERIAL(CICDetalPoint)
public:
    // Element archive and the family's version word.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const override;
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    std::unique_ptr<CICDetalObject> CreateModelObject() const override;
    // Crosses and marking crosses only.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter) override;
    int GetPointCount() const override { return 1; }
    void GetPoints(std::vector<CICDPoint>& points, int& index) const override;

    // The point's geometry (null: none).
    virtual CICGeomPoint* GetPoint() const { return nullptr; }
};

class CICDetalPointDraft : public CICDetalPoint
{
    KV_DECLARE_SERIAL(CICDetalPointDraft)
public:
    void SetRecord(BYTE* record);
    void SetDataSet(CICDraft* draft);
    BYTE* GetRecord() const { return m_record.Get(); }
    CICDraft* GetDraft() const { return m_pDraft; }

    CICGeomPoint* GetPoint() const override;
    void CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                            CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment) override;
    void RemapRecords(const CICDraftRecordArray& old, int firstNewRow) override;
    void CollectRecords(CICDraftRecordArray& records) const override;
    void CopyFrom(const CICDetalObject* other) override;
    void TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b, const CICGeomPoint& centre,
                               const CICGeomLine* divider, const CICDraftRecordArray& records,
                               std::vector<char>& done, const CICDetalCutInfo& cut) override;

private:
    CICDraftRecordRef m_record;
    CICDraft* m_pDraft = nullptr;
    // A record set before the draft, bound when the draft comes.
    BYTE* m_pUnbound = nullptr;
};

class CICDetalPointModel : public CICDetalPoint
{
    KV_DECLARE_SERIAL(CICDetalPointModel)
public:
    // Element archive, version word, version word 1, the point as an object.
    void Serialize(CArchive& ar) override;
    void Scale(double kx, double ky, double cx, double cy) override;
    int IsInRegion(int value, const QVector<QPoint>& polygon) const override;
    void MakeCopies(const CICGeomLine* line, CICDetalObjectArray& out) const override;
    void Mirror(const CICGeomSegment* segment) override;
    void Move(double dx, double dy) override;
    void Rotate(double angle, double cx, double cy) override;
    void CopyFrom(const CICDetalObject* other) override;
    int IsSameKind(const CICDetalObject* other) const override;

    CICGeomPoint* GetPoint() const override { return m_pPoint.get(); }
    // Owns a copy of the point (null: none).
    void SetPoint(const CICGeomPoint* point);

private:
    std::unique_ptr<CICGeomPoint> m_pPoint;
};

class CICDetalVector : public CICDetalObject
{
    KV_DECLARE_SERIAL(CICDetalVector)
public:
    void Serialize(CArchive& ar) override;
    // The segment from start to end, mapped.
    std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const override;
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    std::unique_ptr<CICDetalObject> CreateModelObject() const override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter) override;
    int GetPointCount() const override { return 2; }
    void GetPoints(std::vector<CICDPoint>& points, int& index) const override;

    virtual CICGeomPoint* GetEnd() const { return nullptr; }
    virtual CICGeomPoint* GetStart() const { return nullptr; }
};

class CICDetalVectorDraft : public CICDetalVector
{
    KV_DECLARE_SERIAL(CICDetalVectorDraft)
public:
    void SetRecords(BYTE* start, BYTE* end);
    void SetDraft(CICDraft* draft);
    CICDraft* GetDraft() const { return m_pDraft; }
    BYTE* GetStartRecord() const { return m_start.Get(); }
    BYTE* GetEndRecord() const { return m_end.Get(); }
    // 0 for the start record, 1 for the end record, else -1.
    int FindRecordEnd(const BYTE* record) const;
    CICDraftObject* GetStartObject() const;

    CICGeomPoint* GetEnd() const override;
    CICGeomPoint* GetStart() const override;
    void CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                            CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment) override;
    void RemapRecords(const CICDraftRecordArray& old, int firstNewRow) override;
    void CollectRecords(CICDraftRecordArray& records) const override;
    void CopyFrom(const CICDetalObject* other) override;
    void TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b, const CICGeomPoint& centre,
                               const CICGeomLine* divider, const CICDraftRecordArray& records,
                               std::vector<char>& done, const CICDetalCutInfo& cut) override;

private:
    CICDraftRecordRef m_start;
    CICDraftRecordRef m_end;
    CICDraft* m_pDraft = nullptr;
    // Records set before the draft, bound when the draft comes.
    BYTE* m_pUnboundStart = nullptr;
    BYTE* m_pUnboundEnd = nullptr;
};

class CICDetalVectorInternalDraft : public CICDetalVector
{
    KV_DECLARE_SERIAL(CICDetalVectorInternalDraft)
public:
    void SetPoints(const CICGeomPoint& start, const CICGeomPoint& end);
    CICGeomPoint* GetEnd() const override { return &m_end; }
    CICGeomPoint* GetStart() const override { return &m_start; }

    void CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                            CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment) override;
    void Mirror(const CICGeomSegment* segment) override;
    void Move(double dx, double dy) override;
    void Rotate(double angle, double cx, double cy) override;
    void CopyFrom(const CICDetalObject* other) override;

    // Carried along by copies; no use inside the element.
    int32_t m_nValue = 0;

private:
    mutable CICGeomPoint m_start;
    mutable CICGeomPoint m_end;
};

class CICDetalVectorModel : public CICDetalVector
{
    KV_DECLARE_SERIAL(CICDetalVectorModel)
public:
    // Element archive, version word, version word 1, start and end as objects.
    void Serialize(CArchive& ar) override;
    void Scale(double kx, double ky, double cx, double cy) override;
    // The midpoint, rounded, strictly inside the polygon.
    int IsInRegion(int value, const QVector<QPoint>& polygon) const override;
    // Split where the line crosses it; a grain line gives no copies.
    void MakeCopies(const CICGeomLine* line, CICDetalObjectArray& out) const override;
    void Mirror(const CICGeomSegment* segment) override;
    void Move(double dx, double dy) override;
    void Rotate(double angle, double cx, double cy) override;
    void CopyFrom(const CICDetalObject* other) override;
    int IsSameKind(const CICDetalObject* other) const override;

    CICGeomPoint* GetEnd() const override { return m_pEnd.get(); }
    CICGeomPoint* GetStart() const override { return m_pStart.get(); }
    void SetStart(double x, double y) { m_pStart = std::make_unique<CICGeomPoint>(x, y); }
    void SetEnd(double x, double y) { m_pEnd = std::make_unique<CICGeomPoint>(x, y); }
    // Draws as Draw does unless it is a grain line whose shown flag is off.
    virtual void DrawIfShown(QPainter* dc, CICDrawVector* dv);
    bool IsShown() const;

private:
    std::unique_ptr<CICGeomPoint> m_pStart;
    std::unique_ptr<CICGeomPoint> m_pEnd;
};
