// Turning and shifting 3D points, lines and surfaces in place or as named
// copies.

#include "operators/op3dscene.h"

#include "geometry/geomline3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsurface.h"
#include "geometry/transform3d.h"
#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"

namespace kv::ops {

namespace {

enum Mode { kTurn, kShift, kTurnCopy, kShiftCopy };

// Operands before the objects are axis and angle for a turn, or three offsets for a shift; the
// copying modes add a name pattern after them. That gives 2 and 3 for changes in place, 3 and 4
// for copies.
int FirstObjectOperand(Mode mode)
{
    return mode == kTurn ? 2 : mode == kShiftCopy ? 4 : 3;
}

// Maps the geometry by its kind; plane objects stay as they are.
void MapGeometry(CICDraftObject& object, const CICTransform3d& m)
{
    // The object's kind picks the branch and the cast then confirms the geometry, so an object
    // whose geometry does not match its kind is left alone.
    CICGeomObject* geom = object.GetGeom();
    if (geom == nullptr)
        return;
    if (object.IsLine3d()) {
        if (auto* line = dynamic_cast<CICGeomLine3d*>(geom))
            line->Transform3d(&m);
    } else if (object.IsPoint3d()) {
        if (auto* point = dynamic_cast<CICGeomPoint3d*>(geom))
            point->Transform3d(&m);
    } else if (object.IsSurface()) {
        if (auto* surface = dynamic_cast<CICGeomSurface*>(geom))
            surface->Transform3d(&m);
    }
}

CICTransform3d MakeTransform(CICInterpretator& in, Mode mode)
{
    CICTransform3d m;
    if (mode == kShift || mode == kShiftCopy) {
        m.SetTranslation(Num(in, 0), Num(in, 1), Num(in, 2));
        return m;
    }
    const double angle = Num(in, 1) * kDegree;
    const CICGeomObject* geom = Op(in, 0).m_pObject != nullptr ? Op(in, 0).m_pObject->GetGeom() : nullptr;
    if (const auto* axis = dynamic_cast<const CICGeomSegment3d*>(geom)) {
        m.RotateAboutAxis(axis, angle);
    } else if (const auto* line = dynamic_cast<const CICGeomLine3d*>(geom)) {
        // A curved axis turns about the chord between its ends.
        CICGeomPoint3d p, q;
        line->GetStartPoint(&p);
        line->GetEndPoint(&q);
        m.RotateAboutAxis(p.x, p.y, p.z, q.x, q.y, q.z, angle);
    } else {
        throw CInvalidArgException();
    }
    return m;
}

// The two qualifier points of an operand, when it has such a pair. Looked
// up before a copy's record is opened: a lookup moves the draft's cursor and
// would leave the new record out of the name index.
struct QualifierPoints
{
    bool present = false;
    CICGeomPoint3d a, b;
};

QualifierPoints FindQualifierPoints(CICInterpretator& in, const CICOperand& operand)
{
    QualifierPoints points;
    if (operand.m_nParts != 2)
        return points;
    const CICDraftObject* a = in.GetDraft()->FindObject(operand.m_arParts.value(0));
    const CICDraftObject* b = in.GetDraft()->FindObject(operand.m_arParts.value(1));
    const auto* pa = a != nullptr ? dynamic_cast<const CICGeomPoint3d*>(a->GetGeom()) : nullptr;
    const auto* pb = b != nullptr ? dynamic_cast<const CICGeomPoint3d*>(b->GetGeom()) : nullptr;
    // Both names must lead to 3D points, otherwise the pair counts as absent and the whole line is
    // copied. The coordinates are copied, so nothing found here is held by pointer once the draft
    // is edited.
    if (pa != nullptr && pb != nullptr) {
        points.present = true;
        points.a.CopyFrom(pa);
        points.b.CopyFrom(pb);
    }
    return points;
}

// A copied 3D line cut to the piece between the qualifier points.
void CutToQualifierPoints(const QualifierPoints& points, CICDraftObject& copy)
{
    if (!points.present || !copy.IsLine3d())
        return;
    if (auto* line = dynamic_cast<CICGeomLine3d*>(copy.GetGeom()))
        line->CutByPoints(&points.a, &points.b);
}

// Works in two passes: the first gathers the records of all objects and shows them, the second
// opens each record as an edit or a copy and maps it. An early exit for preview lies between them,
// so a preview changes no record.
int Transform3d(CICInterpretator& in, CICPreviewList* preview, Mode mode)
{
    RequireSheet(in);
    const int first = FirstObjectOperand(mode);
    const int n = Count(in);
    // These minima equal FirstObjectOperand, so a call with its numbers but no objects passes,
    // finds no records and returns 1 without a change.
    if (n < (mode == kTurn ? 2 : mode == kShiftCopy ? 4 : 3))
        return 0;
    const QString pattern = mode == kTurnCopy ? Text(in, 2) : mode == kShiftCopy ? Text(in, 3) : QString();
    CheckRepeatedOperands(in, first, 1, IDS_REPEATED_OBJECT);
    CICDraftRecordArray records;
    std::vector<int> operandOf;
    for (int k = first; k < n; ++k) {
        CICDraftObject* object = Op(in, k).m_pObject;
        if (object == nullptr)
            continue;
        const size_t before = records.size();
        object->AddRecordTo(&records);
        // An operand whose object adds no record gets no entry here either; otherwise later
        // records would be paired with the wrong operand's qualifier.
        if (records.size() > before)
            operandOf.push_back(k);
        // A turned copy of a line's piece shows only that piece.
        const CICOperand& operand = Op(in, k);
        if (preview != nullptr && mode == kTurnCopy && operand.m_nParts == 2 && object->IsLine3d())
            object->AddLine3dCopyWithEnds(in.GetDraft()->FindObject(operand.m_arParts.value(0)),
                                          in.GetDraft()->FindObject(operand.m_arParts.value(1)), preview);
        else
            CopyToPreview(in, k, preview);
    }
    if (preview != nullptr)
        return 0;

    // One transform serves all the objects. It is made before the first record is opened, so an
    // unusable axis throws while every object is still unchanged.
    const CICTransform3d m = MakeTransform(in, mode);
    CICDraft* draft = in.GetDraft();
    const bool copies = mode == kTurnCopy || mode == kShiftCopy;
    for (size_t j = 0; j < records.size(); ++j) {
        // Only a turned copy can be limited to a piece; in the other modes the pair stays absent
        // and CutToQualifierPoints does nothing.
        const QualifierPoints qualifier = mode == kTurnCopy && j < operandOf.size()
            ? FindQualifierPoints(in, Op(in, operandOf[j]))
            : QualifierPoints();
        const auto open = [&](CICDraft& d) {
            // A copy takes its name from the pattern and the record's index, counted from 0; the
            // other modes open the existing record itself.
            if (copies)
                d.CopyCurrentObject(pattern, int(j));
            else
                d.Edit();
        };
        EditDraftRecord(*draft, records[j], open, [&](CICDraftObject& object) {
            // The cut must precede the mapping, because the qualifier points lie on the line where
            // it was. After a 90 degree turn they would no longer mark the same piece of the copy.
            CutToQualifierPoints(qualifier, object);
            MapGeometry(object, m);
        });
    }
    return 1;
}

} // namespace

void InstallTransform3dBodies()
{
    InstallOperatorBody(1095, {.build = [](CICInterpretator& in, CICPreviewList* p) { return Transform3d(in, p, kTurn); }});
    InstallOperatorBody(1096, {.build = [](CICInterpretator& in, CICPreviewList* p) { return Transform3d(in, p, kShift); }});
    InstallOperatorBody(1097,
                        {.build = [](CICInterpretator& in, CICPreviewList* p) { return Transform3d(in, p, kTurnCopy); }});
    InstallOperatorBody(1126,
                        {.build = [](CICInterpretator& in, CICPreviewList* p) { return Transform3d(in, p, kShiftCopy); }});
}

} // namespace kv::ops
