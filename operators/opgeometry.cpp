/*
 * Reads a row's operands as points and lines, shows them in the preview and writes results to the
 * draft. Where a helper takes a preview list, that list decides the path: AddResult, for instance,
 * draws auxiliary geometry when it is present and adds a draft object otherwise. Changes to
 * existing objects all pass through one record edit, which is posted as a whole or cancelled on an
 * exception. The other helpers test distances, choose among crossings and check ratios, reporting
 * errors against the operand at fault.
 */
#include "operators/opgeometry.h"

#include "draft/sheet.h"
#include "geometry/geomsplain3d.h"
#include "platform/strings.h"

namespace kv::ops {

// An operand without point geometry yields (0, 0), which looks like a real point at the origin;
// IsPointOperand tells the two apart. The result is a copy, so changing it leaves the draft alone.
CICGeomPoint PointOf(CICInterpretator& in, int k)
{
    const CICDraftObject* object = in.GetOperand(k).m_pObject;
    const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    return p != nullptr ? CICGeomPoint(p->x, p->y) : CICGeomPoint(0.0, 0.0);
}

// The pointer is borrowed from the draft object and must not be deleted. Null means the operand
// has no object or its geometry is not a line, which is how "-" shows up.
CICGeomLine* LineOf(CICInterpretator& in, int k)
{
    CICDraftObject* object = in.GetOperand(k).m_pObject;
    return object != nullptr ? dynamic_cast<CICGeomLine*>(object->GetGeom()) : nullptr;
}

bool IsPointOperand(CICInterpretator& in, int k)
{
    const CICDraftObject* object = in.GetOperand(k).m_pObject;
    return object != nullptr && dynamic_cast<const CICGeomPoint*>(object->GetGeom()) != nullptr;
}

bool IsLineOperand(CICInterpretator& in, int k) { return LineOf(in, k) != nullptr; }

double Near(CICInterpretator& in) { return in.GetDraft()->GetNearDistance(); }

bool SmoothBelowNear(CICInterpretator& in, const CICGeomObject& line, double length)
{
    const bool smooth =
        dynamic_cast<const CICGeomSplain*>(&line) != nullptr || dynamic_cast<const CICGeomSplain3d*>(&line) != nullptr;
    // The sign is ignored and the bound is strict: with a near distance of 1, lengths 0.5, 0 and
    // -0.5 qualify and 1 does not.
    return smooth && std::fabs(length) < Near(in);
}

void CopyToPreview(CICInterpretator& in, int k, CICPreviewList* preview)
{
    // Builders call this without testing for a preview or counting operands first, so both cases
    // must return quietly, before the operand is fetched.
    if (preview == nullptr || k >= in.GetOperandCount())
        return;
    if (const CICDraftObject* object = in.GetOperand(k).m_pObject)
        object->AddCopyTo(preview);
}

void PointMark(CICInterpretator& in, const CICGeomPoint& p, CICPreviewList* preview, BYTE* record, double factor)
{
    in.AddAuxPointMark(p.x, p.y, preview, record, factor);
}

void SheetOffsetArrow(CICInterpretator& in, CICPreviewList* preview, double dx, double dy)
{
    CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    if (preview == nullptr || (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001) || sheet == nullptr ||
        sheet->GetRecord() == nullptr)
        return;
    const CICSheetRect& r = sheet->GetRect();
    // The arrow starts at the edge it moves away from, so that it points into the sheet: dx = -50
    // with a right edge of 1000 runs from 1000 to 950.
    const double x0 = dx >= 0.0 ? 0.0 : r.right;
    const double y0 = dy >= 0.0 ? 0.0 : r.bottom;
    PointMark(in, CICGeomPoint(x0, y0), preview, sheet->GetRecord());
    in.AddAuxDistanceArrow(x0, y0, x0 + dx, y0 + dy, preview, sheet->GetRecord());
}

void AddResult(CICInterpretator& in, const CICGeomObject& geom, const QString& name, CICPreviewList* preview,
               BYTE* record)
{
    if (preview != nullptr)
        in.AddAuxGeometry(&geom, preview, record);
    else
        in.GetDraft()->AddGeomObject(&geom, name);
}

void AddPoint(CICInterpretator& in, const CICGeomPoint& p, const QString& name)
{
    const CICGeomPoint point(p.x, p.y);
    in.GetDraft()->AddGeomObject(&point, name);
}

void CheckNotNear(CICInterpretator& in, const CICGeomPoint& p, const CICGeomPoint& q, int a, int b, int on)
{
    // The comparison is strict, so points exactly the near distance apart are accepted. Operands a
    // and b supply the names in the message, while `on` is the operand the error is reported at.
    if (p.DistanceTo(q) < Near(in))
        in.RaiseInterpreterError(on, IDS_TOO_CLOSE, Text(in, a), Text(in, b));
}

namespace {

// Edits the draft record of operand k's object, lets change work on the
// record's object and posts; an exception cancels the edit and passes on.
void EditOperandRecord(CICInterpretator& in, int k, const std::function<void(CICDraftObject&)>& change)
{
    CICDraft* draft = in.GetDraft();
    CICDraftObject* object = in.GetOperand(k).m_pObject;
    BYTE* record = object != nullptr ? object->GetRecord() : nullptr;
    int row = -1;
    // The record is looked up again because the operand may have no object, or its record may have
    // left the draft; no edit is opened in that case.
    if (record == nullptr || !draft->HoldsRecord(record, row) || row < 0)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, k), k);
    draft->GotoRecord(row);
    draft->Edit();
    try {
        // The change works on the object the draft gives for the record under edit, not on the
        // operand's pointer.
        CICDraftObject* current = draft->GetCurrentObject();
        if (current == nullptr)
            throw CInvalidArgException();
        change(*current);
        // Posting stays inside the try block, so a failed post cancels the edit as well.
        draft->Post();
    } catch (...) {
        draft->Cancel();
        throw;
    }
}

} // namespace

void ChangeGeomInPlace(CICInterpretator& in, int k, const std::function<void(CICGeomObject&)>& change)
{
    EditOperandRecord(in, k, [&](CICDraftObject& object) {
        // This check runs within the edit, so missing geometry cancels it and leaves the record as
        // it was.
        if (object.GetGeom() == nullptr)
            throw CInvalidArgException();
        change(*object.GetGeom());
    });
}

void ReplaceGeom(CICInterpretator& in, int k, const CICGeomObject& geom)
{
    // A copy is stored, so the caller keeps ownership of `geom`.
    EditOperandRecord(in, k, [&](CICDraftObject& object) { object.SetGeom(CopyGeomObject(&geom)); });
}

// Uses the object's own sheet, then the current one, then a fixed 10000. A sheet of 3000 by 4000
// gives 5000.
double SheetDiagonal(CICInterpretator& in, CICDraftObject* object)
{
    CICDraft* draft = in.GetDraft();
    CICSheet* sheet = object != nullptr && object->GetRecord() != nullptr ? draft->GetSheetObject(object->GetRecord())
                                                                           : nullptr;
    if (sheet == nullptr)
        sheet = draft->GetCurrentSheet();
    if (sheet == nullptr)
        return 10000.0;
    const CICSheetRect& r = sheet->GetRect();
    return std::hypot(double(r.right - r.left), double(r.bottom - r.top));
}

std::unique_ptr<CICGeomSegment> MakeSegment(const CICGeomPoint& a, const CICGeomPoint& b)
{
    auto segment = std::make_unique<CICGeomSegment>(a.x, a.y, b.x, b.y);
    segment->RecalcLength();
    return segment;
}

std::unique_ptr<CICGeomLine> CloneLine(const CICGeomLine& line)
{
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(&line);
    auto* raw = dynamic_cast<CICGeomLine*>(copy.get());
    if (raw == nullptr)
        throw CInvalidArgException();
    // Ownership is released only after the cast has succeeded; until then `copy` still frees the
    // object if the exception is thrown.
    copy.release();
    return std::unique_ptr<CICGeomLine>(raw);
}

// Needs at least one point, since points[0] is the starting choice. A positive sign takes the
// smallest parameter on `along`, any other the largest: for 7, 2 and 5, sign 1 picks 2 and sign -1
// picks 7. On a tie the earlier point stays.
CICGeomPoint PickCrossing(const CICGeomLine& along, const CICGeomPoint* points, int found, int sign)
{
    int best = 0;
    double bestT = 0.0;
    for (int i = 0; i < found; ++i) {
        double u = 0.0;
        along.Project(&points[i], nullptr, &u);
        if (i == 0 || (sign > 0 ? u < bestT : u > bestT)) {
            best = i;
            bestT = u;
        }
    }
    return CICGeomPoint(points[best].x, points[best].y);
}

CICGeomPoint ChosenCrossing(CICInterpretator& in, const CICGeomLine& along, const CICGeomLine& t, int sign, int on)
{
    CICGeomPoint points[10];
    // The limit of 10 must match the array size.
    const int found = along.Intersect(&t, 10, points, nullptr);
    if (found <= 0)
        in.RaiseInterpreterError(on, IDS_NO_CROSSING);
    return PickCrossing(along, points, found, sign);
}

// False means that the second term is not there yet; `a` is then already set and checked, but `b`
// is untouched. Negative terms are allowed, so 3 and -1 pass, but 2 and -2 are refused because
// their sum is zero and no point divides a section in that ratio.
bool ReadRatio(CICInterpretator& in, int k, double* a, double* b)
{
    *a = Num(in, k);
    if (std::fabs(*a) < 0.0001)
        in.RaiseInterpreterError(k, IDS_SMALL_NUMBER, *a);
    if (Count(in) <= k + 1)
        return false;
    *b = Num(in, k + 1);
    if (std::fabs(*b) < 0.0001)
        in.RaiseInterpreterError(k + 1, IDS_SMALL_NUMBER, *b);
    if (std::fabs(*a + *b) < 0.0001)
        in.RaiseInterpreterError(k + 1, IDS_SMALL_NUMBER, *a + *b);
    return true;
}

void InstallConstructionBodies()
{
    InstallSegmentBodies();
    InstallPointBodies();
    InstallDivisionBodies();
    InstallSmoothBodies();
    InstallParallelBodies();
    InstallIntersectionBodies();
    InstallDirectionBodies();
    InstallExtensionBodies();
    InstallDerivedLineBodies();
    Install3dLineBodies();
}

} // namespace kv::ops
