// Lines limited, oriented and split in place; objects replaced by others
// under their names; objects, sheets and pieces deleted.

#include "operators/opediting.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/sheet.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <vector>

namespace kv::ops {

namespace {

// Null records and repeats are dropped and the order of first adding is kept. The deletions below
// reach one record by several routes and rely on both.
void AddOnce(std::vector<BYTE*>& list, BYTE* record)
{
    if (record != nullptr && std::find(list.begin(), list.end(), record) == list.end())
        list.push_back(record);
}

// 5021 for a piece, 16824 for an inscription that refers to operand k's
// object.
void RefuseReferenced(CICInterpretator& in, int k)
{
    // The callers pass over operands without an object first, so the object is not null when its
    // name is read for the message.
    CICDraftObject* object = Op(in, k).m_pObject;
    CICDraftObject* ref = in.GetDraft()->FindSignOrDetalFor(object);
    if (ref == nullptr)
        return;
    in.RaiseInterpreterError(k, ref->IsDetal() ? IDS_BELONGS_TO_PIECE : IDS_LINKED_TO_SIGN, object->GetName(),
                             ref->GetName());
}

// Where a replaced object and its successor are shown: a point's
// coordinates, a line's middle.
CICGeomPoint PositionOf(const CICDraftObject* object)
{
    // A missing object, or geometry that is neither point nor line, gives the origin.
    const CICGeomObject* geom = object != nullptr ? object->GetGeom() : nullptr;
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom))
        return CICGeomPoint(p->x, p->y);
    if (const auto* line = dynamic_cast<const CICGeomLine*>(geom)) {
        double x = 0.0, y = 0.0, a = 0.0;
        line->GetMiddle(&x, &y, &a, 0.0);
        return CICGeomPoint(x, y);
    }
    return CICGeomPoint(0.0, 0.0);
}

// Null is allowed in this test and the next: a missing object, or one without geometry, is neither
// a point nor a line.
bool IsPointObject(const CICDraftObject* o) { return o != nullptr && dynamic_cast<const CICGeomPoint*>(o->GetGeom()); }
bool IsLineObject(const CICDraftObject* o) { return o != nullptr && dynamic_cast<const CICGeomLine*>(o->GetGeom()); }

// The two distinct points after the line, each marked as it is given;
// false while either is still missing.
bool ReadTwoPoints(CICInterpretator& in, CICPreviewList* preview, CICGeomPoint& a, CICGeomPoint& b)
{
    if (Count(in) < 2)
        return false;
    a = PointOf(in, 1);
    PointMark(in, a, preview, Rec(in, 1));
    if (Count(in) < 3)
        return false;
    // This can run only now, when both points are present; a repeated point is refused before it
    // is marked.
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    b = PointOf(in, 2);
    PointMark(in, b, preview, Rec(in, 2));
    return true;
}

// Operands are the line and the two points that limit it. A preview cuts a clone, and the real run
// cuts the stored line in place.
int BuildLimitLine(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1 || LineOf(in, 0) == nullptr)
        return 0;
    // The full line is shown only until both points are given; after that the cut copy takes its
    // place.
    if (Count(in) < 3)
        CopyToPreview(in, 0, preview);
    CICGeomPoint a, b;
    if (!ReadTwoPoints(in, preview, a, b))
        return 0;
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine> copy = CloneLine(*LineOf(in, 0));
        copy->CutByPoints(&a, &b);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        return 1;
    }
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) { dynamic_cast<CICGeomLine&>(geom).CutByPoints(&a, &b); });
    return 1;
}

// Operands are the line and two points that set its direction. Until both are there an arrow shows
// the present direction; then a preview shows the direction of a clone oriented by them.
int BuildOrientLine(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    CICGeomLine* line = LineOf(in, 0);
    if (line == nullptr)
        return 0;
    // Arcs are refused before anything is shown or changed.
    if (dynamic_cast<CICGeomArch*>(line) != nullptr)
        in.RaiseInterpreterError(0, IDS_ORIENT_CIRCLE, Text(in, 0));
    double mx = 0.0, my = 0.0, angle = 0.0;
    line->GetMiddle(&mx, &my, &angle, 0.0);
    CopyToPreview(in, 0, preview);
    if (Count(in) < 3)
        in.AddAuxDirectionArrow(mx, my, angle, preview, nullptr, 0);
    CICGeomPoint a, b;
    if (!ReadTwoPoints(in, preview, a, b))
        return 0;
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine> copy = CloneLine(*line);
        copy->OrientByPoints(&a, &b);
        const double t = (copy->GetEndParam() - copy->GetStartParam()) / 2.0;
        in.AddAuxDirectionArrow(mx, my, copy->GetTangentAngle(t), preview, nullptr, 0);
        return 1;
    }
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) { dynamic_cast<CICGeomLine&>(geom).OrientByPoints(&a, &b); });
    return 1;
}

// Operands are the line, the names for its two parts and the point of division. A preview shows
// just the line and returns 0, so the names and the point take effect only in the real run.
int BuildSplitLine(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    CopyToPreview(in, 0, preview);
    if (Count(in) < 4)
        return 0;
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    const CICGeomPoint p = PointOf(in, 3);
    CICGeomLine* line = LineOf(in, 0);
    if (preview != nullptr || line == nullptr)
        return 0;
    CICDraftObject* object = Op(in, 0).m_pObject;
    try {
        in.GetDraft()->SplitLineAtPoint(object, &p, Text(in, 1), Text(in, 2));
    } catch (const CICParseException&) {
        // Passes on unchanged, so that the handler below does not put it on operand 0.
        throw;
    } catch (const CICException& e) {
        // A piece holds the line: told on the line's operand.
        in.ThrowParseError(e.GetErrorMessage(), nullptr, QString(), 0);
    }
    return 1;
}

// Operands come in pairs, the old object and then its successor. All pairs are checked first; then
// the old objects are deleted and the successors take their names.
int BuildReplace(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    // The old objects and the successors are checked for repeats separately; an object standing in
    // both roles is caught after the loop.
    CheckRepeatedOperands(in, 0, 2, IDS_REPEATED_OBJECT);
    CheckRepeatedOperands(in, 1, 2, IDS_REPEATED_OBJECT);
    const int count = Count(in);
    std::vector<BYTE*> olds;
    std::vector<BYTE*> news;
    QStringList oldNames;
    for (int i = 0; i < count; ++i) {
        CICDraftObject* x = Op(in, i).m_pObject;
        if (x == nullptr)
            continue;
        if (i % 2 == 0) {
            // An old object is about to be deleted, so one that a piece or sign refers to is
            // refused. Successors are only renamed and need no such check.
            RefuseReferenced(in, i);
            olds.push_back(x->GetRecord());
            oldNames.push_back(x->GetName());
            // Only the last pair gets its mark here and its arrow below, so a long row shows the
            // replacement being entered.
            if (IsPointObject(x) && i >= count - 2)
                PointMark(in, PositionOf(x), preview, nullptr);
        } else {
            CICDraftObject* o = Op(in, i - 1).m_pObject;
            if (IsPointObject(o) && IsLineObject(x))
                in.RaiseInterpreterError(i, IDS_POINT_BY_LINE, o->GetName(), x->GetName());
            if (IsLineObject(o) && IsPointObject(x))
                in.RaiseInterpreterError(i, IDS_LINE_BY_POINT, o->GetName(), x->GetName());
            // `x` is not null here, so equality means that both names can be read. The message
            // depends on whether the object is a point, a line or something else.
            if (o == x)
                in.RaiseInterpreterError(i, IsPointObject(o) ? IDS_POINT_BY_ITSELF
                                                : IsLineObject(o) ? IDS_LINE_BY_ITSELF : IDS_OBJECT_BY_ITSELF,
                                         o->GetName(), x->GetName());
            news.push_back(x->GetRecord());
            if (i == count - 1) {
                const CICGeomPoint from = PositionOf(o);
                const CICGeomPoint to = PositionOf(x);
                in.AddAuxDistanceArrow(from.x, from.y, to.x, to.y, preview, nullptr);
            }
        }
        CopyToPreview(in, i, preview);
    }
    // An object that is old in one pair and new in another would be
    // deleted before it takes its new name.
    for (size_t j = 0; j < news.size(); ++j)
        if (std::find(olds.begin(), olds.end(), news[j]) != olds.end())
            in.RaiseInterpreterError(int(2 * j + 1), IDS_REPEATED_OBJECT, Text(in, int(2 * j + 1)));
    if (preview != nullptr)
        return 1;
    CICDraft& draft = *in.GetDraft();
    // Deleting comes first so that the old names are free when the successors take them. Both
    // loops hold records instead of row numbers and look up the row for each step.
    for (BYTE* record : olds)
        RemoveDraftObject(draft, record);
    for (size_t j = 0; j < news.size() && j < size_t(oldNames.size()); ++j)
        RenameRecord(draft, news[j], oldNames[int(j)]);
    return 1;
}

// Gathers pieces and other objects in two lists while checking and showing them, and deletes only
// after the whole row has passed. A sheet stands for what lies on it, and a piece may bring the
// records it uses.
int BuildDelete(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CheckRepeatedOperands(in, 0, 1, IDS_REPEATED_OBJECT);
    CICDraft& draft = *in.GetDraft();
    std::vector<BYTE*> pieces;
    std::vector<BYTE*> objects;
    auto show = [&](const CICDraftObject* object) {
        if (preview != nullptr && object != nullptr)
            object->AddCopyTo(preview);
    };
    const int count = Count(in);
    for (int i = 0; i < count; ++i) {
        CICDraftObject* x = Op(in, i).m_pObject;
        if (x == nullptr)
            continue;
        const int row = RowOfRecord(draft, x->GetRecord());
        // Rows of the standard variables are passed over silently, so naming one neither deletes
        // it nor raises an error.
        if (row >= 0 && row < CICDraft::STANDARD_VARIABLE_COUNT)
            continue;
        auto* sheet = dynamic_cast<CICSheet*>(x);
        if (sheet != nullptr) {
            for (int r = 0; r < draft.GetNumRecords(); ++r) {
                BYTE* record = draft.GetRecordPtr(r);
                CICDraftObject* y = draft.GetObjectAt(r);
                // Rows of the whole draft are searched, and those belonging to another sheet are
                // left out.
                if (y == nullptr || draft.GetSheetObject(record) != sheet)
                    continue;
                if (y->IsDetal()) {
                    AddOnce(pieces, record);
                    show(y);
                    continue;
                }
                if (CICDraftObject* ref = draft.FindSignOrDetalFor(y)) {
                    // A sign or piece that refers to an object of the sheet goes too. It is listed
                    // ahead of the object, because RemoveDraftObject leaves an object alone while
                    // something refers to it.
                    AddOnce(ref->IsDetal() ? pieces : objects, ref->GetRecord());
                    show(ref);
                }
                AddOnce(objects, record);
                show(y);
            }
        }
        RefuseReferenced(in, i);
        if (x->IsDetal()) {
            AddOnce(pieces, x->GetRecord());
            // With exactly one part in the operand, the records the piece uses are deleted with
            // it. Those that another piece or sign still refers to are kept by RemoveDraftObject.
            if (Op(in, i).m_nParts == 1)
                if (const auto* detal = dynamic_cast<const CICDetalDraft*>(x)) {
                    CICDraftRecordArray records;
                    detal->CollectRecords(records);
                    for (BYTE* record : records)
                        AddOnce(objects, record);
                }
        } else if (sheet == nullptr) {
            AddOnce(objects, x->GetRecord());
        }
        if (IsPointObject(x) && i == count - 1)
            PointMark(in, PositionOf(x), preview, x->GetRecord());
        show(x);
    }
    if (preview != nullptr)
        return 1;
    // Pieces go before the other objects, since RemoveDraftObject would refuse their points and
    // lines while the pieces still exist. The row is looked up each time because earlier deletions
    // shift the rows.
    for (BYTE* record : pieces) {
        const int row = RowOfRecord(draft, record);
        if (row >= 0) {
            draft.GotoRecord(row);
            draft.Delete();
        }
    }
    for (BYTE* record : objects)
        RemoveDraftObject(draft, record);
    return 1;
}

// Deletes objects that no piece or sign refers to, and cuts lines in use down to the stretch the
// pieces need. Operand 0 is a sheet, cleared as a whole, or a piece, cleared within its extent
// widened by the optional margin in operand 1.
int BuildClearSheet(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    CICDraft& draft = *in.GetDraft();
    CICDraftObject* x = Op(in, 0).m_pObject;
    auto* sheetTarget = dynamic_cast<CICSheet*>(x);
    auto* piece = dynamic_cast<CICDetalDraft*>(x);
    if (sheetTarget == nullptr && piece == nullptr)
        in.ThrowParseErrorId(IDS_NOT_SHEET_NOR_PIECE, nullptr, Text(in, 0), 0);
    const bool sheetMode = sheetTarget != nullptr;
    // For a piece, the sheet it lies on is the one searched.
    CICSheet* target = sheetMode ? sheetTarget : draft.GetSheetObject(piece->GetRecord());
    double minX = 0.0, maxX = 0.0, maxY = 0.0, minY = 0.0;
    if (!sheetMode) {
        piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
        // The margin widens the rectangle on all four sides: an extent of 0 to 100 with margin 5
        // becomes -5 to 105.
        const double e = Count(in) > 1 ? Num(in, 1) : 0.0;
        minX -= e;
        maxX += e;
        maxY += e;
        minY -= e;
    }
    CheckRepeatedOperands(in, 0, 1, IDS_REPEATED_OBJECT);

    // One entry for each line in use, holding the smallest and largest parameter at which a piece
    // uses it.
    struct Trim { BYTE* record; double lo; double hi; };
    std::vector<Trim> trims;
    std::vector<BYTE*> objects;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        BYTE* record = draft.GetRecordPtr(row);
        CICDraftObject* y = draft.GetObjectAt(row);
        if (y == nullptr || y->IsDetal() || y->GetGeom() == nullptr || draft.GetSheetObject(record) != target)
            continue;
        const bool inside = !sheetMode && y->GetGeom()->IsInsideRect(minX, maxX, maxY, minY);
        // `piece` is null when a sheet is cleared, so sheetMode must be tested before UsesRecord.
        // For a piece, the lines it uses count even when they reach outside the rectangle.
        if (dynamic_cast<const CICGeomLine*>(y->GetGeom()) != nullptr &&
            (sheetMode || inside || piece->UsesRecord(record))) {
            // Pieces of the whole draft are asked, so a cut leaves what the others need. If one
            // uses 10 to 40 and another 30 to 70, the entry becomes 10 to 70.
            for (int r = 0; r < draft.GetNumRecords(); ++r) {
                const auto* q = dynamic_cast<const CICDetalDraft*>(draft.GetObjectAt(r));
                double lo = 0.0, hi = 0.0;
                if (q == nullptr || !q->GetLineParamRange(record, &lo, &hi))
                    continue;
                auto it = std::find_if(trims.begin(), trims.end(), [&](const Trim& t) { return t.record == record; });
                if (it == trims.end()) {
                    trims.push_back({record, lo, hi});
                } else {
                    it->lo = std::min(it->lo, lo);
                    it->hi = std::max(it->hi, hi);
                }
            }
        }
        // Objects in use stay even inside the rectangle; only those without a piece or sign are
        // listed for deletion.
        if (draft.FindSignOrDetalFor(y) == nullptr && (sheetMode || inside)) {
            AddOnce(objects, record);
            if (preview != nullptr)
                y->AddCopyTo(preview);
        }
    }
    if (preview != nullptr)
        return 1;
    for (const Trim& trim : trims) {
        const int row = RowOfRecord(draft, trim.record);
        auto* line = row >= 0 ? dynamic_cast<CICGeomLine*>(draft.GetObjectAt(row)->GetGeom()) : nullptr;
        // A line already within the range is left alone, which avoids an edit that would change
        // nothing.
        if (line == nullptr || (line->GetStartParam() >= trim.lo && line->GetEndParam() <= trim.hi))
            continue;
        EditRecord(draft, trim.record, [&](CICDraftObject& object) {
            dynamic_cast<CICGeomLine&>(*object.GetGeom()).CutByParams(trim.lo, trim.hi);
        });
    }
    for (BYTE* record : objects)
        RemoveDraftObject(draft, record);
    return 1;
}

} // namespace

// Gives -1 for a null record or one the draft no longer holds. Deletions shift rows, so callers
// keep the record and ask for its row just before using it.
int RowOfRecord(CICDraft& draft, const BYTE* record)
{
    int row = -1;
    if (record == nullptr || !draft.HoldsRecord(record, row))
        return -1;
    return row;
}

// Does nothing if the record is gone or a piece or sign still refers to the object, so callers
// must delete the referring ones first. The label kept under the name derived from the object's
// own is deleted with it.
void RemoveDraftObject(CICDraft& draft, BYTE* record)
{
    const int row = RowOfRecord(draft, record);
    if (row < 0)
        return;
    CICDraftObject* object = draft.GetObjectAt(row);
    if (object != nullptr && draft.FindSignOrDetalFor(object) != nullptr)
        return;
    // The name is read before the deletion, as it is needed afterwards to find the label.
    const QString name = draft.GetNameAt(row);
    draft.GotoRecord(row);
    draft.Delete();
    if (name.isEmpty())
        return;
    if (CICDraftObject* label = draft.FindObject(LabelName(name))) {
        // The label's row is looked up only now, after the first deletion may have moved it.
        const int labelRow = RowOfRecord(draft, label->GetRecord());
        if (labelRow >= 0) {
            draft.GotoRecord(labelRow);
            draft.Delete();
        }
    }
}

// Runs `change` on the record's object between Edit and Post. On any exception the edit is
// cancelled and the exception goes on to the caller. A record the draft does not hold throws
// before an edit is opened.
void EditRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraftObject&)>& change)
{
    const int row = RowOfRecord(draft, record);
    if (row < 0)
        throw CInvalidArgException();
    draft.GotoRecord(row);
    draft.Edit();
    try {
        CICDraftObject* current = draft.GetCurrentObject();
        if (current == nullptr)
            throw CInvalidArgException();
        // The draft stands on the edited record during this call, and RenameRecord relies on that.
        // A change must not move the draft to another row, since Post follows directly.
        change(*current);
        draft.Post();
    } catch (...) {
        draft.Cancel();
        throw;
    }
}

// Null when the draft has no current sheet, so callers have to allow for that.
BYTE* CurrentSheetRecord(CICInterpretator& in)
{
    CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    return sheet != nullptr ? sheet->GetRecord() : nullptr;
}

void RenameRecord(CICDraft& draft, BYTE* record, const QString& name)
{
    // The object passed in is not used: the name is set on the draft's current record, which
    // EditRecord has already selected and opened.
    EditRecord(draft, record, [&](CICDraftObject&) { draft.SetCurrentName(name); });
}

// Ties each operator number to its body, the counterpart for this group of the other install
// functions.
void InstallLineEditingBodies()
{
    InstallOperatorBody(1010, {.build = BuildLimitLine});
    InstallOperatorBody(1177, {.build = BuildOrientLine});
    InstallOperatorBody(1020, {.build = BuildSplitLine});
    InstallOperatorBody(1149, {.build = BuildReplace});
    InstallOperatorBody(1021, {.build = BuildDelete});
    InstallOperatorBody(1166, {.build = BuildClearSheet});
}

} // namespace kv::ops

namespace kv {

// Single entry point for the editing operators, calling the install function of each group in
// turn. A new group has to be added here for its numbers to be installed with the rest.
void InstallEditingBodies()
{
    ops::InstallLineEditingBodies();
    ops::InstallRenameBodies();
    ops::InstallEqualizeBodies();
    ops::InstallTransformBodies();
    ops::InstallBendBodies();
    ops::InstallPolylineBodies();
    ops::InstallCorrectionBodies();
}

} // namespace kv
