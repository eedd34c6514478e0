// Composite edits of the draft (copying a piece, splitting a line, scaling
// a sheet, merging the trios of a grading) and the searches that resolve a
// mouse position to an object.

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geomdistance.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint3dsurface.h"
#include "geometry/geomsurface.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/variant.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

// The first message takes two inserts, which SplitLineAtPoint passes as the line's name and then
// the piece's name.
enum : unsigned {
    IDS_OBJECT_OF_DETAL = 5021,   // "Объект "%s" принадлежит детали "%s"."
    IDS_BUILD_IMPOSSIBLE = 5203,  // "Построение невозможно"
};

// The bits are combined by or: 0x31 asks for points, lines and pieces. Wanted tests the planar
// bits, while the 3D and surface bits are read by FindNearestSpatialObject alone.
enum : int {
    FIND_POINTS = 0x1,
    FIND_POINTS_3D = 0x40,
    FIND_LINES_3D = 0x80,
    FIND_SURFACES = 0x100,
    FIND_LINES = 0x10,
    FIND_DETALS = 0x20,
    FIND_SIGNS = 0x200,
    FIND_PICTURES = 0x400,
};

// False as well when the application parameters are absent or of another class, since the cast
// then gives null.
bool PointsAndLinesOption()
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr && kv::opt::TestBit(params->m_dwOptions2, kv::opt::LEFT_BUTTON_POINTS_AND_LINES);
}

bool IsArc(const CICGeomObject* geom)
{
    return geom != nullptr && geom->IsKindOf(KV_RUNTIME_CLASS(CICGeomArch));
}

// Builds a new spline over the arc's own parameter range and leaves the arc as it is. The caller
// owns the result, and both callers hand it to SetGeom in place of the arc.
std::unique_ptr<CICGeomSplain> SplainOfArc(const CICGeomLine* arc)
{
    auto spline = std::make_unique<CICGeomSplain>();
    spline->MakeFromLine(arc, arc->GetStartParam(), arc->GetEndParam(), 0);
    return spline;
}

// None marks an object that the planar searches do not pick, because Wanted refuses it.
enum class Kind { None, Point, Line, Detal, Sign, Picture };

// A point or line counts as such only if its geometry has the planar class as well. Measure relies
// on this: it casts the geometry statically, so a kind given to it must come from here for the
// same object. The object must not be null.
Kind KindOf(const CICDraftObject* object)
{
    if (object->IsDetal())
        return Kind::Detal;
    if (object->IsPoint() && dynamic_cast<const CICGeomPoint*>(object->GetGeom()))
        return Kind::Point;
    if (object->IsLine() && dynamic_cast<const CICGeomLine*>(object->GetGeom()))
        return Kind::Line;
    if (dynamic_cast<const CICDraftObjectSign*>(object))
        return Kind::Sign;
    if (dynamic_cast<const CICDraftObjectBMP*>(object))
        return Kind::Picture;
    return Kind::None;
}

// Distance of the object from p, and its point nearest to p.
double Measure(CICDraftObject* object, Kind kind, const CICGeomPoint& p, CICGeomPoint* at)
{
    // Starting at p itself means that a kind without a position, such as None, measures 0.
    CICGeomPoint q(p.x, p.y);
    double d = 0.0;
    switch (kind) {
    case Kind::Point:
        q = *static_cast<const CICGeomPoint*>(object->GetGeom());
        break;
    case Kind::Line:
        // The line itself: a click beside a segment's extension is no hit.
        GeomNearestOnLine(static_cast<const CICGeomLine*>(object->GetGeom()), &p, &q, nullptr);
        break;
    case Kind::Sign:
        static_cast<CICDraftObjectSign*>(object)->GetAnchorPoint(&q);
        break;
    case Kind::Picture:
        q = static_cast<CICDraftObjectBMP*>(object)->GetOrigin();
        break;
    // A piece measures itself against another draft object, so the position is wrapped in a
    // temporary one. The distance comes from DistanceTo and the reported point from the border,
    // and the two are obtained separately; a and b are only receivers.
    case Kind::Detal: {
        CICDraftGeomObject probe(std::make_unique<CICGeomPoint>(p.x, p.y));
        double a = 0, b = 0;
        d = object->DistanceTo(&probe, &a, &b, 0);
        object->GetNearestBorderPoint(p, &q);
        break;
    }
    case Kind::None:
        break;
    }
    // For the other kinds the distance is that between p and the chosen point: p at (0, 0) and q
    // at (3, 4) give 5. A piece has its distance already.
    if (kind != Kind::Detal)
        d = std::hypot(q.x - p.x, q.y - p.y);
    if (at)
        at->AssignXY(q);
    return d;
}

// Whether the search flags ask for the kind (the points-and-lines option
// aside).
bool Wanted(Kind kind, int flags)
{
    switch (kind) {
    case Kind::Point: return (flags & FIND_POINTS) != 0;
    case Kind::Line: return (flags & FIND_LINES) != 0;
    case Kind::Detal: return (flags & FIND_DETALS) != 0;
    case Kind::Sign: return (flags & FIND_SIGNS) != 0;
    case Kind::Picture: return (flags & FIND_PICTURES) != 0;
    case Kind::None: break;
    }
    return false;
}

// The nearest candidate of one draft; the sheet test only with a sheet.
struct CNearest
{
    // Holds the best candidate so far; a null object means that nothing has been offered, and then
    // value and at have no meaning.
    CICDraftObject* object = nullptr;
    double value = std::numeric_limits<double>::max();
    CICGeomPoint at;

    void Offer(CICDraftObject* candidate, double v, const CICGeomPoint& p)
    {
        // The null test admits the first candidate whatever its value. The strict comparison lets
        // the earlier one stand on a tie, so among equals the lowest row wins.
        if (object == nullptr || v < value) {
            object = candidate;
            value = v;
            at = p;
        }
    }
};

// With the points-and-lines option the point bit takes lines too, unless
// the master waits for points only (pick mode 8) or lines only (9 to 11).
void SearchNearest(CICDraft& draft, const CICGeomPoint& point, int flags, const CICSheet* sheet, int pickMode,
                   CNearest& best)
{
    // With the option on, the point bit alone governs points and lines: 0x1 admits both kinds,
    // while 0x10 without it admits neither. Other kinds still follow their own bits through
    // Wanted.
    const bool option = PointsAndLinesOption();
    const bool both = option && (flags & FIND_POINTS);
    const bool noLines = both && pickMode == 8;
    const bool noPoints = both && pickMode >= 9 && pickMode <= 11;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        CICDraftObject* object = draft.GetObjectAt(row);
        // A comment row is not shown (the grading draft hides a step so):
        // nothing picks it.
        if (object == nullptr || draft.GetIsComment(row))
            continue;
        // A row that has no sheet of its own stays a candidate; only rows known to lie on another
        // sheet are passed over.
        if (sheet != nullptr) {
            const CICSheet* on = draft.GetSheetOfRow(row);
            if (on != nullptr && on != sheet)
                continue;
        }
        const Kind kind = KindOf(object);
        const bool pointOrLine = kind == Kind::Point || kind == Kind::Line;
        if (pointOrLine && option) {
            if (!both || (noLines && kind == Kind::Line) || (noPoints && kind == Kind::Point))
                continue;
        } else if (!Wanted(kind, flags)) {
            continue;
        }
        CICGeomPoint at;
        // The value offered for a line is doubled when points and lines are searched together: a
        // line at 3 counts as 6 and loses to a point at 5, but beats one at 7.
        const double d = Measure(object, kind, point, &at);
        // Points win over lines at equal distance.
        best.Offer(object, both && kind == Kind::Line ? 2 * d : d, at);
    }
}


// The nearest object on the sheet (a valid index) by measure(object, value,
// at), which declines an object by returning false.
template <class Measure>
CICDraftObject* NearestOnSheet(CICDraft& draft, int sheetIndex, CICGeomPoint* out, Measure measure,
                               double* outValue = nullptr)
{
    // An index outside the draft's sheets is an error here, unlike in FindNearestObject, where it
    // widens the search to the whole draft.
    if (sheetIndex < 0 || sheetIndex >= draft.GetSheetCount())
        throw CInvalidArgException();
    const CICSheet* sheet = draft.GetSheetAt(sheetIndex);
    CNearest best;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        CICDraftObject* object = draft.GetObjectAt(row);
        // The row must lie on this very sheet; a row without a sheet is left out, which is
        // stricter than SearchNearest.
        if (object == nullptr || draft.GetIsComment(row) || draft.GetSheetOfRow(row) != sheet)
            continue;
        double value = 0.0;
        CICGeomPoint at;
        if (measure(object, value, at))
            best.Offer(object, value, at);
    }
    // The outputs are written only on a hit, so a caller that gets null back finds its own
    // variables unchanged.
    if (best.object != nullptr && out)
        out->AssignXY(best.at);
    if (best.object != nullptr && outValue)
        *outValue = best.value;
    return best.object;
}

// The parameter range of the line that the piece's contours use; empty
// (from above to) when none uses it. The contours only widen the range,
// so it starts empty rather than at any parameter.
void UsedRange(const CICDetal& piece, const CICGeomLine* line, double& from, double& to)
{
    from = std::numeric_limits<double>::max();
    to = std::numeric_limits<double>::lowest();
    // Uses over 0.2 to 0.5 and 0.4 to 0.9 give 0.2 to 0.9. An unused line keeps from above to, so
    // callers must test from < to before they cut by the range.
    piece.GetLineRange(line, from, to);
}

} // namespace

// An empty prefix matches any text. The comparison is case-sensitive.
int CICDraft::HasPrefix(const QString& text, const QString& prefix)
{
    return prefix.isEmpty() || text.startsWith(prefix) ? 1 : 0;
}

// Cuts off as many characters as the old prefix has, without comparing them, so the caller has to
// know that the name begins with it. With "AB" replaced by "C", "ABx1" becomes "Cx1"; a name
// shorter than the old prefix becomes the new prefix alone.
QString CICDraft::ReplaceNamePrefix(const QString& oldPrefix, const QString& newPrefix, const QString& name)
{
    return newPrefix + name.mid(oldPrefix.size());
}

// Copies the objects the piece is built from, one by one, moves and turns each copy, and then
// stores a copy of the piece that refers to the new rows. Without a centre the turn is about (0,
// 0).
void CICDraft::CopyDetal(CICDetalDraft* source, const QString& name, const QString& pattern, double dx, double dy,
                         double angle, const CICGeomPoint* centre, BYTE* deleteRecord)
{
    if (source == nullptr)
        throw CInvalidArgException();
    CheckNameIfBlocked(name, true);
    CICDraftRecordArray records;
    source->CollectRecords(records);
    // Taken before the first copy is added. RemapRecords gets only the record list and this row,
    // so the copies have to follow in the order of records.
    const int firstNew = GetNumRecords();
    const double cx = centre ? centre->x : 0.0;
    const double cy = centre ? centre->y : 0.0;
    for (size_t i = 0; i < records.size(); ++i) {
        const int row = GetRecordRowNum(records[i]);
        if (row < 0)
            throw CInvalidArgException();
        GotoRecord(row);
        // The source geometry is fetched before copying, because afterwards the current object is
        // the copy. The piece's contours refer to the source line, so only that one can be looked
        // up in UsedRange.
        const CICGeomObject* sourceGeom = GetCurrentObject() ? GetCurrentObject()->GetGeom() : nullptr;
        CopyCurrentObject(pattern, int(i));
        if (auto* copy = dynamic_cast<CICDraftGeomObject*>(GetCurrentObject())) {
            // The shift comes before the turn, so the centre is meant in shifted coordinates. With
            // dx = 10 and a half turn about (0, 0), the point (1, 0) goes to (11, 0) and then to
            // (-11, 0); the other order would give (9, 0). The internal vectors below follow the
            // same order.
            copy->Move(dx, dy);
            copy->Rotate(angle, cx, cy);
            const auto* line = dynamic_cast<const CICGeomLine*>(sourceGeom);
            // A straight or curved line is trimmed to the stretch the piece uses; arcs are copied
            // whole, and so is a line that no contour uses.
            if (line != nullptr && !IsArc(line)) {
                double from = 0, to = 0;
                UsedRange(source->GetDetal(), line, from, to);
                if (from < to)
                    static_cast<CICGeomLine*>(copy->GetGeom())->CutByParams(from, to);
            }
        }
        Post();
    }
    // The one copy of the piece is the one stored.
    auto piece = std::make_unique<CICDetalDraft>();
    piece->CopyData(source);
    piece->RemapRecords(records, firstNew);
    // The copied lines may have been trimmed above, so the contours' parameters on them are worked
    // out again once the records point to the copies.
    piece->GetDetal().UpdateContourLineParams(0);
    // Grain angles are directions: the turn changes them, the shift does not.
    piece->RotateGrainAngles(angle);
    piece->MoveInternalVectors(dx, dy);
    piece->RotateInternalVectors(angle, cx, cy);
    // The old object goes before the name is tested below, so that the new piece may take over its
    // name. The row is looked up only now, from the record, and a record no longer in the draft is
    // passed over.
    if (deleteRecord != nullptr) {
        const int row = GetRecordRowNum(deleteRecord);
        if (row >= 0) {
            GotoRecord(row);
            Delete();
        }
    }
    if (FindObject(name) != nullptr) {
        if (m_pInterpreter)
            m_pInterpreter->RaiseInterpreterError(IDS_DRAFT_OBJECT_EXISTS, name);
        throw CICException(IDS_DRAFT_OBJECT_EXISTS);
    }
    // The draft owns the piece from here on.
    StoreNewRecord(piece.release(), name, nullptr, false, -1);
}

// Replaces the piece by its unfolded form: the border is unfolded first, then the inner elements
// get mirror images, then the new lines are trimmed to what the contours use. All this happens on
// a copy, which takes the place of the stored piece in the last step. The source must therefore
// have a record.
void CICDraft::UnfoldDetal(CICDetalDraft* source, int foldEnd, const QString& pattern, int foldStart)
{
    if (source == nullptr || source->GetRecord() == nullptr)
        throw CInvalidArgException();
    auto piece = std::make_unique<CICDetalDraft>();
    piece->CopyData(source);
    CICDetal& detal = piece->GetDetal();
    detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
    auto* border = dynamic_cast<CICDetalContourDraft*>(detal.GetBorder());
    if (border == nullptr)
        throw CInvalidArgException();
    CICDraftRecordArray copied;
    CICGeomSegment fold;
    int counter = 0;
    const int firstNew = GetNumRecords();
    // The mirroring below goes on with the fold, the list of copied records and the counter as
    // this call leaves them, so the border has to come first.
    border->Unfold(foldEnd, copied, pattern, fold, counter, firstNew, foldStart);
    // Every element but the border and the kinds that belong to one side
    // only gets its mirror image.
    std::vector<CICDetalContourDraft*> added;
    // The count is fixed before the loop because AddObject lengthens the same list. Reading it
    // anew each time would mirror the mirror images too, without end.
    const int count = detal.GetObjectCount();
    for (int i = 0; i < count; ++i) {
        const CICDetalObject* element = detal.GetObjectAt(i);
        const CICDetalKindObject* kind = element->GetKind();
        if (kind != nullptr &&
            (kind->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindBorder)) ||
             kind->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindBaseLine)) ||
             kind->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindMatching)) ||
             kind->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindAnnotation)) ||
             kind->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint))))
            continue;
        // The mirror image is made in the element's own runtime class; an element whose class
        // cannot create such an object is left without one.
        std::unique_ptr<CICDetalObject> mirror(dynamic_cast<CICDetalObject*>(element->GetRuntimeClass()->CreateObject()));
        if (!mirror)
            continue;
        mirror->CopyWithNewObjects(element, pattern, counter, copied, firstNew, &fold);
        // The plain pointer is kept for the parameter update at the end; the piece itself takes
        // over the element in the next step.
        if (auto* c = dynamic_cast<CICDetalContourDraft*>(mirror.get()))
            added.push_back(c);
        detal.AddObject(std::move(mirror));
    }
    bool cut = false;
    const int rows = GetNumRecords();
    // The objects just copied are the last rows of the draft: with 20 rows and 4 copied records
    // these are rows 19 down to 16.
    for (int row = rows - 1; row >= rows - int(copied.size()) && row >= 0; --row) {
        CICDraftObject* object = GetObjectAt(row);
        auto* line = object ? dynamic_cast<CICGeomLine*>(object->GetGeom()) : nullptr;
        if (line == nullptr || IsArc(line))
            continue;
        double from = 0, to = 0;
        UsedRange(detal, line, from, to);
        if (!(from < to))
            continue;
        // The line is altered in place, without Edit and Post, so the views are told beforehand,
        // while it still has its old shape.
        SendToDraftViews(WM_DRAFT_BEFORE_CHANGE, row);
        line->CutByParams(from, to);
        cut = true;
        if (line->IsKindOf(KV_RUNTIME_CLASS(CICGeomSegment)))
            border->UpdateLineParamsFor(line);
    }
    // The mirrored contours hold parameters on lines that may just have been shortened; if nothing
    // was cut they still fit.
    if (cut)
        for (CICDetalContourDraft* c : added)
            c->UpdateLineParams(1);
    ReplacePiece(source, std::move(piece));
}

// Puts the finished piece into the source's record. The source must still be in the draft, as its
// row is found through its record. Both callers make this their last step and do not touch the
// source afterwards.
void CICDraft::ReplacePiece(CICDetalDraft* source, std::unique_ptr<CICDetalDraft> piece)
{
    GotoRecord(GetRecordRowNum(source->GetRecord()));
    Edit();
    // The piece is tied to the draft and to the record being edited before the object field
    // receives it; after release the pointer is no longer owned here.
    piece->SetRecord(this, GetCurRecordPtr());
    ObjectField()->SetAsPointer(piece.release());
    Post();
}

// Cut i runs from starts[i] to ends[i], and both must be points. Surplus ends are ignored, while
// fewer ends than starts are an error.
void CICDraft::SpreadDetal(CICDetalDraft* source, const std::vector<CICDraftObject*>& starts,
                           const std::vector<CICDraftObject*>& ends, const std::vector<double>& open1,
                           const std::vector<double>& open2, const std::vector<int>& types1,
                           const std::vector<int>& types2, const QStringList& patterns, int extendCut)
{
    if (source == nullptr || source->GetRecord() == nullptr || ends.size() < starts.size())
        throw CInvalidArgException();
    CICDetal::SpreadCuts cuts;
    for (size_t i = 0; i < starts.size(); ++i) {
        CICDraftObject* start = starts[i];
        CICDraftObject* end = ends[i];
        const auto* p1 = start ? dynamic_cast<const CICGeomPoint*>(start->GetGeom()) : nullptr;
        const auto* p2 = end ? dynamic_cast<const CICGeomPoint*>(end->GetGeom()) : nullptr;
        if (p1 == nullptr || p2 == nullptr)
            throw CInvalidArgException();
        cuts.names1.append(start->GetName());
        cuts.names2.append(end->GetName());
        // The fold is the whole straight line through its two points: it
        // meets a smooth line also beyond them.
        cuts.segments.push_back(std::make_unique<CICGeomSegment>(p1->x, p1->y, p2->x, p2->y));
        cuts.segments.back()->SetBounded(0);
        // Two records are stored for each cut, so those of cut i stand at 2i and 2i + 1.
        cuts.records.push_back(start->GetRecord());
        cuts.records.push_back(end->GetRecord());
    }
    // Spread sets the types of a negative cut, so it works on copies.
    cuts.open1 = open1;
    cuts.open2 = open2;
    cuts.types1 = types1;
    cuts.types2 = types2;
    cuts.patterns = patterns;
    auto piece = std::make_unique<CICDetalDraft>();
    // Whatever fails while spreading is reported as one message, first to the interpreter if there
    // is one and then as an exception. ReplacePiece has not run by then, so the stored piece has
    // not been replaced.
    try {
        piece->CopyData(source);
        // Arcs become splines before the spread. The copy collects the draft's own records, so it
        // is the draft's arcs that change.
        ConvertDetalArcsToSplains(piece.get());
        piece->GetDetal().Spread(cuts, extendCut);
    } catch (...) {
        piece.reset();
        if (m_pInterpreter)
            m_pInterpreter->RaiseInterpreterError(IDS_BUILD_IMPOSSIBLE, QString());
        throw CICException(IDS_BUILD_IMPOSSIBLE);
    }
    ReplacePiece(source, std::move(piece));
}

// Replaces a line by two: the first from its start to the point, the second from the point to its
// end. A line from (0, 0) to (10, 0) split at (4, 0) gives the parts 0 to 4 and 4 to 10.
void CICDraft::SplitLineAtPoint(CICDraftObject* lineObject, const CICGeomPoint* point, const QString& name1,
                                const QString& name2)
{
    const auto* line = lineObject ? dynamic_cast<const CICGeomLine*>(lineObject->GetGeom()) : nullptr;
    if (line == nullptr || point == nullptr)
        throw CInvalidArgException();
    // Any piece that uses the line keeps it, also when an inscription on the
    // line comes first: the piece would be left with a deleted line.
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object != nullptr && object->IsDetal() && object->UsesRecord(lineObject->GetRecord()))
            throw CICException(IDS_OBJECT_OF_DETAL, lineObject->GetName(), object->GetName());
    }
    CICGeomPoint start, end;
    line->GetStartPoint(&start);
    line->GetEndPoint(&end);
    // The new names keep the name rules: a taken one is padded or refused.
    QString first = name1;
    QString second = name2;
    MakeNameUnique(first);
    MakeNameUnique(second);
    // The record is remembered rather than the row, and its row is looked up again after the two
    // parts have been added.
    BYTE* record = lineObject->GetRecord();
    // Each part is cut from a fresh copy of the whole line, so the original must survive until
    // both exist and is deleted last. The copies stay owned here; AddGeomObject only gets to read
    // them.
    std::unique_ptr<CICGeomObject> a = CopyGeomObject(line);
    static_cast<CICGeomLine*>(a.get())->CutByPoints(&start, point);
    AddGeomObject(a.get(), first);
    std::unique_ptr<CICGeomObject> b = CopyGeomObject(line);
    static_cast<CICGeomLine*>(b.get())->CutByPoints(point, &end);
    AddGeomObject(b.get(), second);
    const int row = GetRecordRowNum(record);
    if (row >= 0) {
        GotoRecord(row);
        Delete();
    }
}

// Scales the current object about (0, 0). The result is 1 only for a line; a scaled point gives 0,
// just like an object that is left alone.
int CICDraft::ScaleCurrentObject(double kx, double ky)
{
    CICDraftObject* object = GetCurrentObject();
    if (object == nullptr || object->GetGeom() == nullptr)
        return 0;
    if (object->IsPoint()) {
        Edit();
        if (auto* p = dynamic_cast<CICGeomPoint*>(GetCurrentObject()->GetGeom()))
            p->Scale(kx, ky, 0, 0);
        Post();
        return 0;
    }
    if (!object->IsLine())
        return 0;
    Edit();
    // The object is fetched again after Edit, and the change is made to what is current then.
    CICDraftObject* edited = GetCurrentObject();
    // Unequal factors would turn a circular arc into an elliptical one, so the arc is first made a
    // spline. This is done for equal factors too.
    if (IsArc(edited->GetGeom()))
        edited->SetGeom(SplainOfArc(static_cast<const CICGeomLine*>(edited->GetGeom())));
    static_cast<CICGeomLine*>(edited->GetGeom())->Scale(kx, ky, 0, 0);
    Post();
    return 1;
}

// Works in two passes: first the points and lines on the sheet, then the pieces, whose contour
// parameters must be worked out from lines already scaled.
void CICDraft::ScaleSheet(CICSheet* sheet, double kx, double ky)
{
    if (sheet == nullptr)
        throw CInvalidArgException();
    // All four sides scale about (0, 0), as the objects on the sheet do.
    CICSheetRect rect = sheet->GetRect();
    // Sheet sides are whole numbers: 101 scaled by 1.2 is 121.2 and becomes 121. Objects keep
    // their fractions, so a side may differ from them by the rounding.
    rect.left = RoundToInt(rect.left * kx);
    rect.top = RoundToInt(rect.top * ky);
    rect.right = RoundToInt(rect.right * kx);
    rect.bottom = RoundToInt(rect.bottom * ky);
    SetSheetRect(rect, sheet);
    const int rows = GetNumRecords();
    for (int row = 0; row < rows; ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object == nullptr || object->GetGeom() == nullptr || object->IsDetal() || GetSheetOfRow(row) != sheet)
            continue;
        GotoRecord(row);
        ScaleCurrentObject(kx, ky);
    }
    // Pieces on other sheets are visited as well, since their contours may use lines of this one.
    // Only the label is limited to pieces on the sheet.
    for (int row = 0; row < GetNumRecords(); ++row) {
        auto* piece = dynamic_cast<CICDetalDraft*>(GetObjectAt(row));
        if (piece == nullptr)
            continue;
        const bool onSheet = GetSheetOfRow(row) == sheet;
        GotoRecord(row);
        Edit();
        if (auto* edited = dynamic_cast<CICDetalDraft*>(GetCurrentObject())) {
            // Its own label is stretched with the sheet's objects.
            if (onSheet)
                edited->TransformInternalVectors([kx, ky](CICGeomPoint& p) { p.Scale(kx, ky, 0.0, 0.0); });
            edited->GetDetal().UpdateContourLineParams(1);
        }
        Post();
    }
}

// Returns 1 if an arc was replaced and 0 for anything else, so a second call for the same record
// changes nothing.
int CICDraft::ConvertArcToSplain(BYTE* record)
{
    CICDraftObject* object = GetObjectOf(record);
    if (object == nullptr || !IsArc(object->GetGeom()))
        return 0;
    GotoRecord(GetRecordRowNum(record));
    Edit();
    CICDraftObject* edited = GetCurrentObject();
    // The spline is complete before SetGeom is entered, so the arc can still be read while it is
    // being built.
    edited->SetGeom(SplainOfArc(static_cast<const CICGeomLine*>(edited->GetGeom())));
    Post();
    return 1;
}

void CICDraft::ConvertDetalArcsToSplains(CICDetalDraft* piece)
{
    if (piece == nullptr)
        return;
    CICDraftRecordArray records;
    piece->CollectRecords(records);
    for (BYTE* record : records) {
        if (!ConvertArcToSplain(record))
            continue;
        // The geometry is fetched anew from the record, as the arc was replaced by a spline a
        // moment ago. The contours' parameters on it have to be brought into line with the new
        // curve.
        if (const auto* line = dynamic_cast<const CICGeomLine*>(GetObjectOf(record)->GetGeom()))
            piece->GetDetal().UpdateContourLineParamsFor(line);
    }
}

// Copies the trio's rows, from the first non-serializable one on, into this draft. Objects get a
// suffix made of the three numbers, and all but variables get the trio's colour.
void CICDraft::MergeFrom(CICDraftTrio& trio, int size, int height, int fullness)
{
    CICDraft& source = trio.m_draft;
    // For size 48, height 170 and fullness 2 the suffix is "_48_170_2", so "A1" is stored as
    // "A1_48_170_2". AlignTrioCopies builds the same text to find the copies again; the two
    // formats must stay alike.
    const QString suffix = QString::asprintf("_%d_%d_%d", size, height, fullness);
    const uint32_t colour = trio.m_nColour;
    const int last = source.GetNumRecords();
    for (int row = source.GetNumSerializableRecords(); row < last; ++row) {
        CICDraftObject* object = source.GetObjectAt(row);
        if (object == nullptr || object->IsSign())
            continue;
        const QString name = source.GetNameAt(row);
        // Sheets keep their plain name, so trios share a sheet of the same name: the first adds it
        // and later ones find it present. A new sheet also becomes the current one.
        if (auto* sheet = dynamic_cast<CICSheet*>(object)) {
            if (FindSheetByName(name) != nullptr)
                continue;
            AddSheet(sheet, name);
            SetCurrentSheet(GetSheetAt(GetSheetCount() - 1));
            Edit();
            // The copy remembers the row it had in the trio's draft; CollectRowObjects later
            // compares this field with a row number.
            GetField(COL_NOP)->SetAsInteger(row);
            Post();
            continue;
        }
        std::unique_ptr<CICDraftObject> copy;
        if (auto* piece = dynamic_cast<CICDetalDraft*>(object)) {
            auto p = std::make_unique<CICDetalDraft>();
            p->CopyData(piece);
            copy = std::move(p);
        } else if (object->IsVariable()) {
            copy = object->MakeCopy();
        } else {
            copy = std::make_unique<CICDraftGeomObject>(CopyGeomObject(object->GetGeom()));
        }
        // The plain pointer outlives the release on the next line and is used only to ask whether
        // the object is a variable.
        CICDraftObject* kept = copy.get();
        StoreNewRecord(copy.release(), name + suffix, nullptr, false, -1);
        Edit();
        GetField(COL_NOP)->SetAsInteger(row);
        const CICSheet* from = source.GetSheetOfRow(row);
        // The source's sheet belongs to another draft, so its counterpart is sought here by name.
        // If there is none, the object goes to the current sheet.
        CICSheet* own = from != nullptr ? FindSheetByName(from->GetName()) : nullptr;
        if (own == nullptr)
            own = GetCurrentSheet();
        if (own != nullptr && own->GetRecord() != nullptr) {
            CICVariant value;
            value.SetPointer(ftRecordRef, own->GetRecord());
            RefField(COL_SHEET)->SetAsVariant(&value);
        }
        if (!kept->IsVariable()) {
            // The field is set through an address, so the constant colour is first copied to a
            // local variable.
            uint32_t value = colour;
            GetField(COL_COLOR)->SetAsPointer(&value);
            if (auto* piece = dynamic_cast<CICDetalDraft*>(GetCurrentObject())) {
                // The outline keeps a pointer to its colour: give it the
                // piece's own copy, which lives as long as the outline.
                piece->ApplyColour(colour);
                piece->GetDetal().SetColour(piece->GetColour(), 1, 0);
            } else if (GetCurrentObject() != nullptr)
                GetCurrentObject()->ApplyColour(colour);
        }
        Post();
    }
}

// Returns the number of rows added, new sheets included. A null definition accepts any trio; one
// with other numbers copies nothing and gives 0.
int CICDraft::CopyTrioObjects(CICDraftTrio& trio, const CICTrioNumbers* definition)
{
    if (definition != nullptr && !(*definition == trio.m_numbers))
        return 0;
    const int before = GetNumRecords();
    MergeFrom(trio, trio.m_numbers.size, trio.m_numbers.height, trio.m_numbers.fullness);
    return GetNumRecords() - before;
}

// Lays the trio's copies so that its point of the same name falls on the given one. The shift is
// found first, then the copies are rebuilt from the trio's originals.
void CICDraft::AlignTrioCopies(CICDraftTrio& trio, CICDraftObject* point, int size, int height, int fullness)
{
    CICDraft& source = trio.m_draft;
    const QString suffix = QString::asprintf("_%d_%d_%d", size, height, fullness);
    double dx = 0, dy = 0;
    if (point != nullptr) {
        CICDraftObject* same = source.FindObject(point->GetName());
        const auto* here = dynamic_cast<const CICGeomPoint*>(point->GetGeom());
        const auto* there = same ? dynamic_cast<const CICGeomPoint*>(same->GetGeom()) : nullptr;
        if (here && there) {
            // With the point at (120, 50) here and at (100, 45) in the trio, the copies move by
            // (20, 5). Without a matching pair of points the shift stays 0 and the copies return
            // to the originals' places.
            dx = here->x - there->x;
            dy = here->y - there->y;
        }
    }
    // The trio's objects with geometry by name; the copies are found by
    // their suffix, so that every copy of an object moves.
    QHash<QString, CICDraftObject*> originals;
    for (int row = source.GetNumSerializableRecords(); row < source.GetNumRecords(); ++row) {
        CICDraftObject* object = source.GetObjectAt(row);
        if (object != nullptr && !object->IsSheet() && object->GetGeom() != nullptr)
            originals.insert(source.GetNameAt(row), object);
    }
    const uint32_t colour = trio.m_nColour;
    for (int row = 0; row < GetNumRecords(); ++row) {
        const QString name = GetNameAt(row);
        if (!name.endsWith(suffix))
            continue;
        // The name without its suffix leads to the original: "A1_48_170_2" looks up "A1". An
        // unknown name gives null and the row is skipped.
        CICDraftObject* object = originals.value(name.left(name.size() - suffix.size()));
        CICDraftObject* copy = GetObjectAt(row);
        if (object == nullptr || copy == nullptr || copy->IsDetal() || dynamic_cast<CICDraftGeomObject*>(copy) == nullptr)
            continue;
        GotoRecord(row);
        Edit();
        // The new geometry starts from the original, not from the present copy, so repeated calls
        // do not add up their shifts.
        auto moved = std::make_unique<CICDraftGeomObject>(CopyGeomObject(object->GetGeom()));
        moved->GetGeom()->Move(dx, dy);
        moved->SetRecord(this, GetCurRecordPtr());
        moved->ApplyColour(colour);
        ObjectField()->SetAsPointer(moved.release());
        uint32_t value = colour;
        GetField(COL_COLOR)->SetAsPointer(&value);
        Post();
    }
}

// Appends the objects whose names occur in the operand text of the row, and those whose own
// row-number field holds this row. Without an interpreter or a text nothing is added.
void CICDraft::CollectRowObjects(std::vector<CICDraftObject*>& objects, int row)
{
    QString text;
    if (m_pInterpreter == nullptr || !m_pInterpreter->GetOperandText(row, text))
        return;
    static const QString separators = QStringLiteral(" ,;.+-*/()^|\\");
    QStringList words;
    QString word;
    auto flush = [&] {
        // Empty words between adjoining separators and repeated names are dropped: "A1+B2*(A1)"
        // leaves A1 and B2.
        const QString w = word.trimmed();
        if (!w.isEmpty() && !words.contains(w))
            words << w;
        word.clear();
    };
    for (const QChar ch : text) {
        if (separators.contains(ch))
            flush();
        else
            word += ch;
    }
    // The last word has no separator after it, so it must be taken over here.
    flush();
    for (int r = 0; r < GetNumRecords(); ++r) {
        CICDraftObject* object = GetObjectAt(r);
        if (object == nullptr)
            continue;
        if (words.contains(GetNameAt(r)))
            objects.push_back(object);
        // An empty field is ruled out first, so that it is not compared as if it held a number.
        if (!GetField(COL_NOP)->GetIsNull(GetRecordPtr(r)) && GetNopAt(r) == row)
            objects.push_back(object);
    }
}

CICDraftObject* CICDraft::FindNearestObjectToTwoPoints(const CICGeomPoint& p1, const CICGeomPoint& p2, int flags,
                                                       int sheetIndex, CICGeomPoint* out)
{
    return NearestOnSheet(*this, sheetIndex, out, [&](CICDraftObject* object, double& value, CICGeomPoint& at) {
        const Kind kind = KindOf(object);
        if (!Wanted(kind, flags))
            return false;
        CICGeomPoint at1, at2;
        // Objects are ranked by the sum of both distances: 3 from the first point and 4 from the
        // second count as 7.
        value = Measure(object, kind, p1, &at1) + Measure(object, kind, p2, &at2);
        // A line may have a different nearest point for each position, and the one nearest to the
        // second is reported.
        at = kind == Kind::Line ? at2 : at1;
        return true;
    });
}

// The first entry of objects is the reference and must be set by the caller; what is found is
// appended after it. Points and lines are taken only if they are of the reference's kind, while
// pieces depend on their flag alone.
void CICDraft::CollectObjectsNear(const CICGeomPoint& point, double radius, int flags, int sheetIndex,
                                  std::vector<CICDraftObject*>& objects)
{
    if (objects.empty() || objects.front() == nullptr || sheetIndex < 0 || sheetIndex >= GetSheetCount())
        throw CInvalidArgException();
    const CICSheet* sheet = GetSheetAt(sheetIndex);
    const CICDraftObject* reference = objects.front();
    const Kind admitted = KindOf(reference);
    const bool both = PointsAndLinesOption() && (flags & FIND_POINTS);
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object == nullptr || object == reference || GetIsComment(row) || GetSheetOfRow(row) != sheet)
            continue;
        const Kind kind = KindOf(object);
        bool take = false;
        if (kind == Kind::Detal) {
            take = Wanted(kind, flags);
        } else if ((kind == Kind::Point || kind == Kind::Line) && kind == admitted) {
            take = Wanted(kind, flags) || both;
        }
        if (!take)
            continue;
        double d = Measure(object, kind, point, nullptr);
        // A line admitted only through the point bit counts double, as in SearchNearest: at
        // distance 3 it counts as 6 and falls outside a radius of 5.
        if (both && kind == Kind::Line && !Wanted(kind, flags))
            d *= 2;
        if (d < radius)
            objects.push_back(object);
    }
}

// Splits a spline at one of its nodes, which both parts then share: with 7 nodes and node 3 they
// take nodes 0 to 3 and 3 to 6.
void CICDraft::SplitLineAtVertex(CICDraftObject* splineObject, int node, const QString& name1, const QString& name2,
                                 int deleteFlag)
{
    const auto* spline = splineObject ? dynamic_cast<const CICGeomSplain*>(splineObject->GetGeom()) : nullptr;
    if (spline == nullptr || node < 0 || node >= spline->GetNodeCount())
        throw CInvalidArgException();
    BYTE* record = splineObject->GetRecord();
    const int last = spline->GetNodeCount() - 1;
    auto part = [&](int from, int to, const QString& name) {
        std::unique_ptr<CICGeomObject> copy = CopyGeomObject(spline);
        static_cast<CICGeomSplain*>(copy.get())->CopyNodeRange(spline, from, to);
        AddGeomObject(copy.get(), name);
    };
    part(0, node, name1);
    part(node, last, name2);
    // The original is removed only on request, and after both parts have been copied from it.
    if (deleteFlag) {
        const int row = GetRecordRowNum(record);
        if (row >= 0) {
            GotoRecord(row);
            Delete();
        }
    }
}

CICDraftObject* CICDraft::FindNearestObject(const CICGeomPoint& point, int flags, int sheetIndex, CICGeomPoint* out,
                                            double* distance, int pickMode)
{
    CNearest best;
    // An index that names no sheet searches the whole draft instead of failing.
    const CICSheet* sheet = sheetIndex >= 0 && sheetIndex < GetSheetCount() ? GetSheetAt(sheetIndex) : nullptr;
    // A negative pick mode means that the interpreter's present mode applies, or 0 if there is no
    // interpreter.
    if (pickMode < 0)
        pickMode = m_pInterpreter != nullptr ? m_pInterpreter->GetPickMode() : 0;
    SearchNearest(*this, point, flags, sheet, pickMode, best);
    if (m_pBaseDraft != nullptr && m_pBaseDraft->GetNumRecords() > 0) {
        CNearest base;
        // The base draft is searched without a sheet, because the sheet found above belongs to
        // this draft and its rows could not match it.
        SearchNearest(*m_pBaseDraft, point, flags, nullptr, pickMode, base);
        // The comparison is strict, so at equal values the object of this draft is kept.
        if (base.object != nullptr && (best.object == nullptr || base.value < best.value))
            best = base;
    }
    if (best.object == nullptr)
        return nullptr;
    if (out)
        out->AssignXY(best.at);
    // This is the value the candidates were ranked by, in which SearchNearest has already weighted
    // lines against points.
    if (distance)
        *distance = best.value;
    return best.object;
}

// Ranks objects by their distance from the window position on the screen. Planar points and lines
// take part only when they lie on a surface; spatial points, lines and surfaces are measured
// directly.
CICDraftObject* CICDraft::FindNearestSpatialObject(const CICGeomPoint& windowPoint, int flags, int sheetIndex,
                                                   CICGeomPoint* out, CICDrawVector* projection, double* distance)
{
    return NearestOnSheet(*this, sheetIndex, out, [&](CICDraftObject* object, double& d, CICGeomPoint& at) {
        CICGeomObject* geom = object->GetGeom();
        if (auto* p = dynamic_cast<CICGeomPoint*>(geom)) {
            // A missing flag and a missing surface both end in null, and the object is declined.
            CICGeomSurface* surface = (flags & FIND_POINTS_3D) ? object->GetSurfaceGeom() : nullptr;
            if (surface == nullptr)
                return false;
            // The pairing of point and surface is made just for this measurement; the stored
            // object is not changed.
            CICGeomPoint3dSurface onSurface;
            onSurface.SetSource(p, surface);
            d = onSurface.ScreenDistance(&windowPoint, &at, projection);
        } else if (auto* l = dynamic_cast<CICGeomLine*>(geom)) {
            CICGeomSurface* surface = (flags & FIND_LINES_3D) ? object->GetSurfaceGeom() : nullptr;
            if (surface == nullptr)
                return false;
            CICGeomLine3dSurface onSurface;
            onSurface.SetSource(l, surface);
            d = onSurface.ScreenDistance(&windowPoint, &at, projection);
        } else if (auto* p3 = dynamic_cast<const CICGeomPoint3d*>(geom); p3 && (flags & FIND_POINTS_3D)) {
            d = p3->ScreenDistance(&windowPoint, &at, projection);
        } else if (auto* l3 = dynamic_cast<const CICGeomLine3d*>(geom); l3 && (flags & FIND_LINES_3D)) {
            d = l3->ScreenDistance(&windowPoint, &at, projection);
        } else if (auto* s = dynamic_cast<const CICGeomSurface*>(geom); s && (flags & FIND_SURFACES)) {
            d = s->ScreenDistance(&windowPoint, &at, projection);
        } else {
            // Reached by objects without geometry, and by spatial ones whose kind the flags do not
            // ask for.
            return false;
        }
        return true;
    }, distance);
}
