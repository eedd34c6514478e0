#pragma once
// An element of a pattern piece: a contour, a point or a two-point vector,
// with one owned kind that gives its role in the piece. The element class
// says what geometry the element has; the base answers every operation with
// nothing so that a piece can apply each one to all of its elements.

#include "draft/detalkind.h"
#include "draft/draftobject.h"
#include "geometry/dpoint.h"

#include <QPoint>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class CICDrawVector;
class CICEnvironment;
class CICGeomLine;
class CICGeomObject;
class CICGeomSegment;
class CICDetalObject;

using CICDetalObjectArray = std::vector<std::unique_ptr<CICDetalObject>>;

// One side of a spread cut: a move followed by a turn about the common centre.
struct CICDetalTransform
{
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
};

// What a spread cut hands to the elements that move their draft objects:
// the types at its two points, the name pattern and the two point names.
struct CICDetalCutInfo
{
    int type1 = 0;
    int type2 = 0;
    QString pattern;
    QString name1;
    QString name2;
    // Counter of the names of new objects (null: a local one from 1) and
    // the mode of draft contours (positive: a contour wholly on one side of
    // the cut moves whole).
    int* counter = nullptr;
    int mode = 1;
    // The records of the cut's two points, and where the contour that holds
    // the second one puts the marking lines of modes 2 to 4 (2: the cut
    // where it stood, 3: the two edges of the opening, 4: all three).
    BYTE* record1 = nullptr;
    BYTE* record2 = nullptr;
    CICDetalObjectArray* marks = nullptr;
};

class CICDetalObject : public CObject
{
    KV_DECLARE_SERIAL(CICDetalObject)
public:
    CICDetalObject();
    ~CICDetalObject() override;
    CICDetalObject(const CICDetalObject&) = delete;
    CICDetalObject& operator=(const CICDetalObject&) = delete;

    // Version word 1, then the kind as an object (null when none). A load
    // that fails leaves the element without a kind.
    void Serialize(CArchive& ar) override;

    // A new geometry object mapped through the draw vector (null: none).
    virtual std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const;
    virtual void Scale(double kx, double ky, double cx, double cy);
    virtual int IsInRegion(int value, const QVector<QPoint>& polygon) const;
    // Fills out with copies of the element, split where the class says.
    virtual void MakeCopies(const CICGeomLine* line, CICDetalObjectArray& out) const;
    // Copies source and gives the copy new draft objects named by the
    // pattern and mirrored about the segment.
    virtual void CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                                    CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment);
    virtual void Mirror(const CICGeomSegment* segment);
    virtual void Move(double dx, double dy);
    virtual void Rotate(double angle, double cx, double cy);
    // extend 0 sets the four values, 1 widens them.
    virtual void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const;
    // A new element owning its geometry, copied from this one (null: none).
    virtual std::unique_ptr<CICDetalObject> CreateModelObject() const;
    // Each referenced record equal to old[i] becomes the draft's row first + i.
    virtual void RemapRecords(const CICDraftRecordArray& old, int firstNewRow);
    virtual void CollectRecords(CICDraftRecordArray& records) const;
    virtual void GetLineRange(const CICGeomLine* line, double& from, double& to) const;
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    virtual void DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter);
    virtual int GetPointCount() const;
    // Writes the points at the running index; CInvalidArgException outside
    // the array.
    virtual void GetPoints(std::vector<CICDPoint>& points, int& index) const;
    // The outline, colour and environment references and a copy of the
    // other's kind.
    virtual void CopyFrom(const CICDetalObject* other);
    virtual int IsSameKind(const CICDetalObject* other) const;
    // Moves the draft objects of a spread: records[j] is moved once, by a on
    // the negative side of the divider and by b on the other, done[j] set.
    virtual void TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b,
                                       const CICGeomPoint& centre, const CICGeomLine* divider,
                                       const CICDraftRecordArray& records, std::vector<char>& done,
                                       const CICDetalCutInfo& cut);

    CICDetalKindObject* GetKind() const { return m_pKind.get(); }
    // Owns a copy of kind (of kind's class); null leaves no kind.
    void SetKind(const CICDetalKindObject* kind);
    // Whether the kind is of the class (or derived from it).
    bool HasKind(const CRuntimeClass* kindClass) const;
    // The outline polygon a model piece lends while it draws.
    void SetOutline(const QVector<QPoint>* outline) { m_pOutline = outline; }
    const QVector<QPoint>* GetOutline() const { return m_pOutline; }
    void SetColour(const uint32_t* colour) { m_pColour = colour; }
    const uint32_t* GetColour() const { return m_pColour; }
    // The construction environment of the model the piece belongs to (not
    // owned; null for pieces of no model). Its near distance is the
    // document's "$NearDistance"; without one the base environment's.
    void SetEnvironment(const CICEnvironment* environment) { m_pEnvironment = environment; }
    const CICEnvironment* GetEnvironment() const { return m_pEnvironment; }
    double GetEnvironmentNearDistance() const;

    // Not stored: copied into the kind's transient value just before the
    // kind is archived.
    int32_t m_nTransient = 0;

protected:
    // Element archive plus the family's own version word (contours, points
    // and vectors share it).
    void SerializeFamily(CArchive& ar);
    // Writes one point at the running index, checking the array bound.
    static void PutPoint(std::vector<CICDPoint>& points, int& index, double x, double y);
    // The text "%d" of the counter beside (x, y), on the side away from the
    // centre (cx, cy), with the point-number block; the counter advances.
    static void DrawPointNumber(QPainter* dc, CICDrawVector* dv, double x, double y, double cx, double cy,
                                int& counter);
    // The centre of the element's extent.
    void GetExtentCentre(double& cx, double& cy) const;

private:
    const QVector<QPoint>* m_pOutline = nullptr;
    std::unique_ptr<CICDetalKindObject> m_pKind;
    const uint32_t* m_pColour = nullptr;
    const CICEnvironment* m_pEnvironment = nullptr;
};
