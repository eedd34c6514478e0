#pragma once
// A recorded vector job: the ordered items that a drawing leaves for an
// output device, in world units (0.1 mm, y upwards). Drawing records into it
// through the recording draw target; devices prepare, play and read jobs.

#include "geometry/dpoint.h"
#include "geometry/transformrotor.h"
#include "output/flowgeom.h"
#include "output/flowitems.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICGeomPoint;
class CICGeomSegment;

// An int count of the objects that follow; CArchiveException when it is
// negative or the objects cannot fit in the rest of the archive.
int ReadFlowObjectCount(CArchive& ar);

class CICFlow : public CObject
{
    KV_DECLARE_SERIAL(CICFlow)
public:
    CICFlow() = default;
    ~CICFlow() override;
    CICFlow(const CICFlow&) = delete;
    CICFlow& operator=(const CICFlow&) = delete;

    // Version word 1, name (UTF-16 form), int item count, the items as
    // objects, the transform. Loading replaces the job only when the whole
    // job was read (as after Clear); a failed load leaves it as it was.
    void Serialize(CArchive& ar) override;

    // Pen and width (mm) given to the items added next.
    void SetPen(int pen) { m_nPen = pen; }
    void SetWidth(double millimetres) { m_dWidth = millimetres; }
    int GetPen() const { return m_nPen; }
    double GetWidth() const { return m_dWidth; }

    // The adders copy the caller's geometry.
    void AddGeom(const CICGeomObject& line);
    // Index 0 to the item count; CInvalidArgException otherwise.
    void InsertGeomAt(int index, const CICGeomObject& line);
    void AddCleave(const CICGeomObject& line);
    void AddCross(const CICGeomPoint& centre, double halfWidth, double halfHeight);
    void AddDetal(int number);
    void AddContourBegin();

    int GetCount() const { return int(m_items.size()); }
    // CInvalidArgException outside 0..count-1.
    CICFlowObject* GetAt(int index) const;
    void DeleteAt(int index);

    void OffsetAll(double dx, double dy);
    // Moves the job so that the lower-left corner of its bounds is (x, y).
    void MoveTo(double x, double y);
    // Extent of the geometry items; a job without them leaves rect alone.
    void GetBounds(CICDRect& rect) const;
    // The box of the bounds' corners mapped through the transform; extend
    // true only widens rect.
    void GetTransformedBounds(CICDRect& rect, bool extend) const;

    // By the x of the start of each segment item; items without such a key
    // compare equal to everything. Not stable.
    void SortByStartX();
    int CountPieces() const;
    // Within the last piece: pulls the plain segments on either side of
    // each notch onto the notch's start point.
    void JoinNotches();
    // Within the last piece: merges plain segments no longer than maxLength
    // into their plain segment neighbours, one at a time; a copy of each
    // removed segment is appended to removedSegments.
    void RemoveShortSegments(double maxLength, std::vector<std::unique_ptr<CICGeomSegment>>& removedSegments);

    // Items, name, transform, pen and width back to their defaults; the
    // header text and the contour switch stay.
    void Clear();
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetHeaderText() const { return m_strHeaderText; }
    // Lines for the user that the drawing left (notches removed or
    // distorted); not stored, emptied by Clear.
    void AddReport(const QString& text) { m_report.append(text); }
    const QStringList& GetReport() const { return m_report; }

    int m_nContourSwitch = 0;      // read by the pattern-piece drawing
    CICTransformRotor m_transform; // placement on the medium
    QString m_strHeaderText;       // the ISO program header, when not empty

private:
    void Append(std::unique_ptr<CICFlowObject> item);
    void CheckIndex(int index) const;

    QString m_strName;
    QStringList m_report;
    double m_dWidth = 0.0;   // mm
    int m_nPen = 1;
    std::vector<std::unique_ptr<CICFlowObject>> m_items;
};
