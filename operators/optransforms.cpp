// One engine that moves, turns and mirrors points, lines and pieces, in
// place or as copies named from a template or pairwise.

#include "operators/opediting.h"
#include "operators/oppieces.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/sheet.h"
#include "geometry/geomobject.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "settings/paramscommon.h"

#include <cmath>
#include <optional>
#include <vector>

namespace kv::ops {

namespace {

// All the operators here run through one function that first turns the leading operands into a
// placement, made of a shift, a turn and a mirror axis, and then applies it to each object named
// after them. The mode number decides which operands are read, where the objects start and whether
// copies are made. With a preview list the placement is applied to temporary copies and the draft
// stays as it is. Otherwise each record is edited or copied and posted in turn, a piece standing
// for the records it is built from. What a piece keeps besides those records is adjusted last,
// when its points and lines are in place.
enum : unsigned {
    IDS_NOT_ON_LINE = 5031,
    IDS_VALUE_TOO_SMALL = 5084,
    IDS_LINE_TOO_SHORT = 5086,
    IDS_POINTS_TOO_CLOSE = 5211,
    IDS_NO_OBJECT = 5215,
    IDS_PIECE_NO_COPY = 16955,
};

// The movement read from the operands, plus how copies are named. Parts that a mode does not set
// keep their defaults and have no effect in Apply.
struct Placement
{
    double dx = 0.0;
    double dy = 0.0;
    // Makes Apply move by angle and distance. dx and dy are filled as well, but then serve only
    // the preview arrow.
    bool polar = false;
    double polarAngle = 0.0;
    double polarDistance = 0.0;
    bool centre = false;
    CICGeomPoint c;
    double angle = 0.0;
    std::unique_ptr<CICGeomSegment> mirror;
    // Template for the names of copies. Outside the pair modes 9 and 12, an empty pattern means
    // the objects themselves are changed.
    QString pattern;
    bool byKind = false;

    // The order is fixed: shift, turn, mirror. Laying A onto B relies on it, since the shift
    // brings A to B, and the turn about B and the mirroring in an axis through B then leave it
    // there. Turning first would swing A away from the place for which the shift was computed.
    void Apply(CICGeomObject& geom) const
    {
        if (dx != 0.0 || dy != 0.0)
            if (!polar)
                geom.Move(dx, dy);
        if (polar)
            geom.MovePolar(polarAngle, polarDistance);
        if (centre && angle != 0.0)
            geom.Rotate(angle, c.x, c.y);
        if (mirror)
            geom.Mirror(mirror.get());
    }
};

// The operand where the objects start.
int FirstObjectOperand(int mode)
{
    // Indexed by mode; entry 0 is a filler. Mode 4 reads a line, a point and a distance from
    // operands 0 to 2, so its entry is 3. The table has to agree with what ReadPlacement reads.
    static const int first[20] = {0, 2, 3, 2, 3, 3, 3, 2, 3, 2, 1, 2, 1, 4, 2, 3, 5, 4, 3, 3};
    return first[mode];
}

// In these modes the operand just before the first object is the name template: mode 2 has the
// shifts at 0 and 1, the template at 2 and the objects from 3.
bool TemplateMode(int mode)
{
    return mode == 2 || mode == 5 || mode == 6 || mode == 8 || mode == 11 || mode == 18 || mode == 19;
}

// The copy choice operand of modes 13 to 17.
int ChoiceOperand(int mode)
{
    // In modes 13 to 16 the choice stands right before the first object. In mode 17 the mirror
    // choice, operand 3, comes between them.
    switch (mode) {
    case 13: return 3;
    case 14: return 1;
    case 15: return 2;
    case 16: return 4;
    case 17: return 2;
    default: return -1;
    }
}

// Reduces the operand to a sign; zero counts as forward.
int Direction(CICInterpretator& in, int k) { return Op(in, k).m_nValue < 0 ? -1 : 1; }

// The rotation angle of operand k; "*" and a length turns the first object
// by that arc length about the centre.
double RotationAngle(CICInterpretator& in, int k, const CICGeomPoint& c, int firstObject, int needed)
{
    const QString& text = Text(in, k);
    if (!text.startsWith(QLatin1Char('*')) || Count(in) <= 2)
        return Num(in, k) * kDegree;
    const double length = in.Calculator().CalculateScaled(text.mid(1));
    double r = 0.0;
    if (Count(in) >= needed && firstObject < Count(in) && Op(in, firstObject).m_pObject != nullptr &&
        Op(in, firstObject).m_pObject->GetGeom() != nullptr)
        r = GeomDistance(&c, Op(in, firstObject).m_pObject->GetGeom(), 0, nullptr, nullptr);
    // An arc length divided by the radius is already in radians, so kDegree is not applied here:
    // 100 at radius 50 turns by 2. Until the object is entered r stays 0, and the angle is 0
    // instead of a division by zero.
    return r <= 1e-8 ? 0.0 : length / r;
}

// The shift that moves the point of operand 1 along the line of operand 0
// by the signed distance.
void AlongLine(CICInterpretator& in, double distance, Placement& p)
{
    CICGeomLine* line = LineOf(in, 0);
    const CICGeomPoint point = PointOf(in, 1);
    if (line == nullptr)
        return;
    // The distance is measured along the line from the point's place on it, so a point farther off
    // than the tolerance is refused.
    if (GeomDistance(&point, line, 0, nullptr, nullptr) > Near(in))
        in.RaiseInterpreterError(1, IDS_NOT_ON_LINE, Text(in, 1), Text(in, 0));
    CICGeomPoint moved;
    line->PointAtDistanceFrom(&point, distance, &moved);
    // Just the difference is kept, so objects lying elsewhere move parallel by the same amount.
    // With the point at (10,0) moved to (40,0), everything shifts by (30,0).
    p.dx = moved.x - point.x;
    p.dy = moved.y - point.y;
}

// The direction at a matching point P(L;Q): along its reference line (L,
// or the straight line from P to Q) towards Q; the tangent there.
struct Reference
{
    double angle = 0.0;
    std::unique_ptr<CICGeomSegment> tangent;
};

// The reference line of a matching point P(L;Q) as the preview shows it:
// L cut between P and Q, or the link from P to Q without a line. q is
// Q's point, qObject Q's object (null for a length).
void ShowReference(CICInterpretator& in, CICDraftObject* pObject, const QString& lineName, const CICGeomPoint& p,
                   const CICGeomPoint& q, CICDraftObject* qObject, CICPreviewList* marks)
{
    CICDraftObject* lineObject = lineName != u"-" ? in.GetDraft()->FindObject(lineName) : nullptr;
    if (lineObject != nullptr && lineObject->IsLine()) {
        // With Q as an object the shown line can be tied to both points. A Q given as a length has
        // no object, so a copy is cut at the coordinates instead.
        if (qObject != nullptr) {
            lineObject->AddLineCopyWithEnds(pObject, qObject, marks);
            return;
        }
        const int at = lineObject->AddCopyTo(marks);
        // The cut is made on the copy in the preview list, found by the index AddCopyTo returned;
        // the draft's own line keeps its length.
        if (auto* cut = dynamic_cast<CICGeomLine*>((*marks)[size_t(at)]->GetGeom()))
            cut->CutByPoints(&p, &q);
        return;
    }
    if (qObject != nullptr)
        AddAuxLink(in, pObject, qObject, marks);
    else if (pObject != nullptr)
        in.AddAuxGeometry(MakeSegment(p, q).get(), marks, pObject->GetRecord());
}

// marks: where the reference lines are shown (null: not shown).
Reference ReferenceAt(CICInterpretator& in, int mode, int k, bool previewing, CICPreviewList* marks)
{
    // Part 0 of the operand names the line, or is "-" for none, and part 1 names Q. The result is
    // the tangent at P, turned so that it points towards Q, with its angle. Both points' angles
    // are compared in ReadPlacement to get the turn.
    CICDraft& draft = *in.GetDraft();
    const CICOperand& operand = Op(in, k);
    const CICGeomPoint p = PointOf(in, k);
    const QString& lineName = operand.m_arParts[0];
    const QString& qName = operand.m_arParts[1];
    const CICGeomLine* line = nullptr;
    if (lineName != u"-")
        if (CICDraftObject* object = draft.FindObject(lineName))
            line = dynamic_cast<const CICGeomLine*>(object->GetGeom());
    CICDraftObject* qObject = draft.FindObject(qName);
    const auto* qPoint = qObject != nullptr ? dynamic_cast<const CICGeomPoint*>(qObject->GetGeom()) : nullptr;
    if (mode == 17 && line != nullptr && line->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr) < 0.0001)
        throw CICException(IDS_LINE_TOO_SHORT, lineName);
    CICGeomPoint q;
    bool numeric = false;
    if (qPoint != nullptr) {
        q = CICGeomPoint(qPoint->x, qPoint->y);
    } else if (mode == 17) {
        // In mode 17 a name that is no point may be a length. Q is then found that far from P
        // along the line, or without a line straight towards smaller y: P (100,200) and 50 give
        // (100,150).
        double v = 0.0;
        try {
            v = in.Calculator().CalculateScaled(qName);
        } catch (const CICCalcException& e) {
            in.ThrowParseError(e.GetErrorMessage().left(1023), nullptr, qName, k);
        }
        // A length of about zero would put Q onto P and leave no direction.
        if (std::fabs(v) < 0.0001)
            throw CICException(IDS_VALUE_TOO_SMALL, qName);
        if (line != nullptr)
            line->PointAtDistanceFrom(&p, v, &q);
        else
            q = CICGeomPoint(p.x, p.y - v);
        numeric = true;
    } else {
        in.RaiseInterpreterError(-1, IDS_NO_OBJECT, qName);
    }
    if (mode == 17 && previewing && qPoint != nullptr && p.DistanceTo(q) < 0.0001)
        throw CICException(IDS_POINTS_TOO_CLOSE, operand.m_pObject != nullptr ? operand.m_pObject->GetName() : Text(in, k),
                           qObject->GetName());

    std::unique_ptr<CICGeomLine> reference;
    // A Q computed from a length also uses the straight link from P, even when a line was given;
    // the line then only served to find Q.
    if (line == nullptr || numeric)
        reference = MakeSegment(p, q);
    else
        reference = CloneLine(*line);
    if (marks != nullptr)
        ShowReference(in, operand.m_pObject, lineName, p, q, numeric ? nullptr : qObject, marks);
    if (mode == 17)
        PointMark(in, q, marks, CurrentSheetRecord(in), 0.5);
    double tp = 0.0, tq = 0.0;
    reference->Project(&p, nullptr, &tp);
    reference->Project(&q, nullptr, &tq);
    // If P and Q project to the same parameter, Q is treated as lying ahead, so that the tests
    // below have a definite order.
    if (std::fabs(tp - tq) < draft.GetDistanceStep())
        tq = tp + 1.0;
    Reference result;
    result.tangent = std::make_unique<CICGeomSegment>();
    reference->MakeTangentAt(&p, result.tangent.get());
    if (dynamic_cast<const CICGeomSegment*>(reference.get()) != nullptr) {
        // On a straight reference the tangent simply ends at Q and so points to it. When P and Q
        // nearly coincide that would be meaningless, and the tangent keeps the direction of the
        // line.
        if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) > Near(in)) {
            result.tangent->SetEndPoint(q);
            result.tangent->RecalcLength();
        }
    } else {
        CICGeomPoint s, e, f;
        reference->GetStartPoint(&s);
        reference->GetEndPoint(&e);
        double ts = 0.0, te = 0.0;
        // The ends are projected like P and Q, so all four parameters come from the same call and
        // can be compared.
        reference->Project(&s, &f, &ts);
        reference->Project(&e, &f, &te);
        auto between = [&](double t, double a, double b) {
            // The range test gets its lower bound first, so the bounds are swapped when a curve's
            // parameters fall.
            return a <= b ? reference->IsParamInRange(t, a, b) != 0 : reference->IsParamInRange(t, b, a) != 0;
        };
        bool reverse = false;
        // Here the tangent stays if Q lies between P and the line's end, and is reversed
        // otherwise.
        if (mode == 5 || mode == 6)
            reverse = !between(tq, tp, te);
        else if (std::fabs(tp - te) > std::fabs(tp - ts))
            reverse = between(tp, tq, te);
        else
            reverse = !between(tp, tq, ts);
        if (reverse)
            result.tangent->Reverse(0);
    }
    // Read after the reversal, so that the angle and the returned tangent agree.
    result.angle = result.tangent->GetAngle();
    return result;
}

// The placement of the leading operands; false while they are incomplete.
bool ReadPlacement(CICInterpretator& in, int mode, Placement& p, CICPreviewList* preview)
{
    const int count = Count(in);
    const int first = FirstObjectOperand(mode);
    switch (mode) {
    case 1: case 2: case 15:
        if (count < 2)
            return false;
        p.dx = Num(in, 0);
        p.dy = Num(in, 1);
        break;
    case 3:
        if (count < 2)
            return false;
        p.polar = true;
        p.polarAngle = Num(in, 0) * kDegree;
        p.polarDistance = Num(in, 1);
        // Apply does not use these in polar form; PlacementMarks needs them for its arrow.
        p.dx = p.polarDistance * std::cos(p.polarAngle);
        p.dy = p.polarDistance * std::sin(p.polarAngle);
        break;
    case 4:
        if (count < 3)
            return false;
        AlongLine(in, Num(in, 2), p);
        break;
    case 16:
        if (count < 4)
            return false;
        // The sign comes from a separate operand here, whereas mode 4 takes it from the distance
        // itself.
        AlongLine(in, Direction(in, 2) * Num(in, 3), p);
        break;
    case 7: case 8: case 9: {
        if (count < 2)
            return false;
        p.centre = true;
        p.c = PointOf(in, 0);
        // The number of operands from which the arc length form measures its radius; for mode 7 it
        // is 3, as its first object is operand 2.
        const int needed = mode == 7 ? 3 : mode == 9 ? 4 : 5;
        p.angle = RotationAngle(in, 1, p.c, first, needed);
        break;
    }
    case 13:
        if (count < 3)
            return false;
        p.centre = true;
        p.c = PointOf(in, 0);
        p.angle = Direction(in, 1) * RotationAngle(in, 2, p.c, first, 5);
        break;
    case 10: case 11: case 12: case 14:
        if (count < 1)
            return false;
        if (const auto* axis = dynamic_cast<const CICGeomSegment*>(LineOf(in, 0))) {
            CICGeomPoint a, b;
            axis->GetStartPoint(&a);
            axis->GetEndPoint(&b);
            // The axis is rebuilt from its end points as a separate segment. If the axis line is
            // itself among the objects, editing it does not change the mirror for those that
            // follow.
            p.mirror = MakeSegment(a, b);
        }
        break;
    default: {
        // Alignment: A laid onto B, turned from A's direction to B's,
        // mirrored about B's tangent (the vertical through B without
        // directions). Each point is marked, and its reference line shown,
        // as soon as it is read.
        if (count < 1)
            return false;
        // In mode 17 the first object is operand 4. Once it is entered, the reference points and
        // lines are no longer shown.
        CICPreviewList* marks = mode != 17 || count < 5 ? preview : nullptr;
        const CICGeomPoint a = PointOf(in, 0);
        PointMark(in, a, marks, CurrentSheetRecord(in));
        std::optional<Reference> ra;
        if (Op(in, 0).m_nParts == 2)
            ra = ReferenceAt(in, mode, 0, preview != nullptr, marks);
        if (count < 2)
            return false;
        const CICGeomPoint b = PointOf(in, 1);
        PointMark(in, b, marks, CurrentSheetRecord(in));
        p.dx = b.x - a.x;
        p.dy = b.y - a.y;
        p.centre = true;
        p.c = b;
        // The fallback axis for mirroring when no directions are given; it is replaced below by
        // B's tangent.
        std::unique_ptr<CICGeomSegment> axis = MakeSegment(b, CICGeomPoint(b.x, b.y + 100.0));
        // B's direction has an effect only together with A's. Without A's it is still read when
        // marks are shown, so that the preview can display it.
        if (Op(in, 1).m_nParts == 2 && (ra || marks != nullptr)) {
            Reference rb = ReferenceAt(in, mode, 1, preview != nullptr, marks);
            if (ra) {
                // The turn is the difference of the two directions: from 30 degrees at A to 90
                // degrees at B it is 60 degrees about B.
                p.angle = rb.angle - ra->angle;
                axis = std::move(rb.tangent);
            }
        }
        bool mirrored = mode == 6 || mode == 19;
        if (mode == 17 && count > 3)
            mirrored = Op(in, 3).m_nValue == 1;
        if (mirrored)
            p.mirror = std::move(axis);
        break;
    }
    }
    if (TemplateMode(mode) && count > first - 1 && first >= 1) {
        p.pattern = Text(in, first - 1);
        // A leading "^" makes points and lines count separately when TransformObjects numbers the
        // copies.
        p.byKind = p.pattern.startsWith(QLatin1Char('^'));
    }
    const int choice = ChoiceOperand(mode);
    // Value 1 chooses copying, and the qualifier holds the name template. With another value the
    // pattern stays empty and the objects change in place.
    if (choice >= 0 && choice < count && Op(in, choice).m_nValue == 1)
        p.pattern = Op(in, choice).m_strQualifier;
    return true;
}

// The two points of a line operand's qualifier (looked up before any edit:
// a lookup moves the draft's current record).
struct Section
{
    bool given = false;
    CICGeomPoint a;
    CICGeomPoint b;
};

Section SectionOf(CICDraft& draft, const CICOperand& operand)
{
    Section section;
    // Without exactly two named parts the whole line is meant, and given stays false. The same
    // happens below if either name is not a point.
    if (operand.m_nParts != 2 || operand.m_arParts.size() < 2)
        return section;
    CICDraftObject* a = draft.FindObject(operand.m_arParts[0]);
    CICDraftObject* b = draft.FindObject(operand.m_arParts[1]);
    const auto* pa = a != nullptr ? dynamic_cast<const CICGeomPoint*>(a->GetGeom()) : nullptr;
    const auto* pb = b != nullptr ? dynamic_cast<const CICGeomPoint*>(b->GetGeom()) : nullptr;
    if (pa != nullptr && pb != nullptr) {
        section.given = true;
        // The coordinates are copied out of the found objects, because the draft goes on to other
        // records before they are used.
        section.a = CICGeomPoint(pa->x, pa->y);
        section.b = CICGeomPoint(pb->x, pb->y);
    }
    return section;
}

// Leaves points and lines without a section as they are. Callers cut before applying the
// placement, since the section's points are given where the source lies, not where it goes.
void CutToSection(const Section& section, CICGeomObject& geom)
{
    if (auto* line = dynamic_cast<CICGeomLine*>(&geom); line != nullptr && section.given)
        line->CutByPoints(&section.a, &section.b);
}

// The line along which modes 4 and 16 move, as soon as it is read; with
// the point, the point and the direction of the line there (for mode 16
// while the distance is not read, hatched and turned for "-").
void LineMarks(CICInterpretator& in, int mode, CICPreviewList* preview)
{
    const int n = Count(in);
    BYTE* sheetRecord = CurrentSheetRecord(in);
    CICGeomLine* line = LineOf(in, 0);
    if (line == nullptr)
        return;
    in.AddAuxGeometry(line, preview, sheetRecord);
    if (n < 2)
        return;
    const CICGeomPoint point = PointOf(in, 1);
    CICGeomPoint foot;
    double t = 0.0;
    line->Project(&point, &foot, &t);
    if (mode == 4)
        CopyToPreview(in, 1, preview);
    PointMark(in, point, preview, sheetRecord);
    if (mode == 4)
        in.AddAuxDirectionArrow(point.x, point.y, line->GetTangentAngle(t), preview, sheetRecord, 0);
    else if (n == 3)
        in.AddAuxDirectionArrow(point.x, point.y, line->GetTangentAngle(t) + (Direction(in, 2) < 0 ? kGeomPi : 0.0),
                                preview, sheetRecord, 1);
}

// Marks of a row whose placement operands are not all entered yet.
void EarlyMarks(CICInterpretator& in, int mode, CICPreviewList* preview)
{
    const int n = Count(in);
    BYTE* sheetRecord = CurrentSheetRecord(in);
    if (preview == nullptr || n < 1)
        return;
    if (mode == 7 || mode == 8 || mode == 9 || mode == 13)
        PointMark(in, PointOf(in, 0), preview, sheetRecord);
    if (mode == 13 && n >= 2)
        in.AddAuxAngleArc(PointOf(in, 0).x, PointOf(in, 0).y, Direction(in, 1) * kGeomPi / 4.0, preview,
                          sheetRecord, 1);
    if (mode == 4 || mode == 16)
        LineMarks(in, mode, preview);
    // This is reached with the first shift alone, hence the arrow without a vertical part.
    if (mode == 15)
        SheetOffsetArrow(in, preview, Num(in, 0), 0.0);
}

// Marks of the placement itself.
void PlacementMarks(CICInterpretator& in, int mode, const Placement& p, CICPreviewList* preview)
{
    const int n = Count(in);
    BYTE* sheetRecord = CurrentSheetRecord(in);
    switch (mode) {
    case 3:
        // Objects start at operand 2 here. As soon as one is entered, Preview draws an arrow from
        // the object itself and this one is dropped; modes 15 and 16 do likewise.
        if (n < 3)
            SheetOffsetArrow(in, preview, p.dx, p.dy);
        break;
    case 4:
        LineMarks(in, mode, preview);
        break;
    case 16:
        LineMarks(in, mode, preview);
        if (n < 6) {
            const CICGeomPoint point = PointOf(in, 1);
            in.AddAuxDistanceArrow(point.x, point.y, point.x + p.dx, point.y + p.dy, preview, sheetRecord);
        }
        break;
    case 7: case 8: case 9: case 13:
        PointMark(in, p.c, preview, sheetRecord);
        in.AddAuxAngleArc(p.c.x, p.c.y, p.angle, preview, sheetRecord, 0);
        break;
    case 10: case 11: case 12: case 14:
        if (p.mirror)
            CopyToPreview(in, 0, preview);
        break;
    case 15:
        if (n < 4) {
            // The shift is shown as two arrows, first the horizontal part alone and then the whole
            // of it.
            SheetOffsetArrow(in, preview, p.dx, 0.0);
            SheetOffsetArrow(in, preview, p.dx, p.dy);
        }
        break;
    default:
        // Laying onto a point marks its points while reading them.
        break;
    }
}

// A point's own place, a line's middle.
CICGeomPoint ReferencePoint(const CICGeomObject& geom)
{
    if (const auto* point = dynamic_cast<const CICGeomPoint*>(&geom))
        return CICGeomPoint(point->x, point->y);
    CICGeomPoint middle;
    if (const auto* line = dynamic_cast<const CICGeomLine*>(&geom))
        line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &middle.x, &middle.y);
    return middle;
}

// The geometry that stands for an object operand in the preview: its own,
// or for a piece the first point of its outline; null when it has none.
std::unique_ptr<CICGeomObject> PreviewedGeom(CICDraftObject& object)
{
    if (auto* piece = dynamic_cast<CICDetalDraft*>(&object); piece != nullptr && object.IsDetal()) {
        const CICDetalContourDraft* outline = BorderOf(*piece);
        const CICGeomPoint* first =
            outline != nullptr && outline->GetPointRecordCount() > 0 ? outline->GetPointGeom(0) : nullptr;
        return first != nullptr ? CopyGeomObject(first) : nullptr;
    }
    return object.GetGeom() != nullptr ? CopyGeomObject(object.GetGeom()) : nullptr;
}

void Preview(CICInterpretator& in, int mode, const Placement& p, CICPreviewList* preview)
{
    CICDraft& draft = *in.GetDraft();
    BYTE* sheetRecord = CurrentSheetRecord(in);
    PlacementMarks(in, mode, p, preview);
    // Pairs of old and new names copy too, but show only the last source.
    const bool copies = !p.pattern.isEmpty();
    // The pair modes list an old object and its new name in turn, so every second operand is an
    // object.
    const int stride = mode == 9 || mode == 12 ? 2 : 1;
    for (int k = FirstObjectOperand(mode); k < Count(in); k += stride) {
        CICDraftObject* object = Op(in, k).m_pObject;
        std::unique_ptr<CICGeomObject> source = object != nullptr ? PreviewedGeom(*object) : nullptr;
        if (source == nullptr || sheetRecord == nullptr)
            continue;
        CutToSection(SectionOf(draft, Op(in, k)), *source);
        // The cut source is kept beside the moved copy, because the arrow below runs from one to
        // the other.
        std::unique_ptr<CICGeomObject> geom = CopyGeomObject(source.get());
        p.Apply(*geom);
        in.AddAuxGeometry(geom.get(), preview, sheetRecord);
        const bool last = k + stride >= Count(in);
        // Only the last object gets a mark and an arrow, which keeps a long list of objects
        // readable.
        if (last) {
            const CICGeomPoint from = ReferencePoint(*source);
            const CICGeomPoint to = ReferencePoint(*geom);
            PointMark(in, from, preview, sheetRecord);
            in.AddAuxDistanceArrow(from.x, from.y, to.x, to.y, preview, sheetRecord);
        }
        if (!copies && !last)
            continue;
        const CICOperand& operand = Op(in, k);
        if (SectionOf(draft, operand).given)
            object->AddLineCopyWithEnds(draft.FindObject(operand.m_arParts[0]), draft.FindObject(operand.m_arParts[1]),
                                        preview);
        else
            object->AddCopyTo(preview);
    }
}

// The points and lines of the pieces have already been moved by TransformObjects. What remains is
// held by the piece itself: grain angles, the outline's direction and its internal points. Calling
// this before the records are posted would compute the contour from old positions.
void TransformPieces(CICDraft& draft, int mode, const Placement& p, const std::vector<BYTE*>& pieces)
{
    const bool rotate = mode == 7 || mode == 13;
    const bool mirror = mode == 10 || mode == 14;
    for (BYTE* record : pieces) {
        EditRecord(draft, record, [&](CICDraftObject& object) {
            auto* detal = dynamic_cast<CICDetalDraft*>(&object);
            if (detal == nullptr)
                return;
            if (rotate && p.centre)
                detal->RotateGrainAngles(p.angle);
            if (mirror && p.mirror) {
                detal->MirrorGrainAngles(p.mirror.get());
                // Mirroring flips the sense in which an outline runs round the piece; reversing it
                // restores the former sense.
                if (auto* border = dynamic_cast<CICDetalContourDraft*>(detal->GetDetal().GetBorder()))
                    border->Reverse(0);
            }
            // A label the piece owns (no draft object of its own) goes
            // where the piece's objects went, shifted too.
            detal->TransformInternalVectors([&p](CICGeomPoint& point) { p.Apply(point); });
            detal->GetDetal().UpdateContourLineParams(1);
        });
    }
}

int TransformObjects(CICInterpretator& in, int mode, CICPreviewList* preview)
{
    RequireSheet(in);
    Placement p;
    if (!ReadPlacement(in, mode, p, preview)) {
        EarlyMarks(in, mode, preview);
        return 0;
    }
    const int first = FirstObjectOperand(mode);
    const int stride = mode == 9 || mode == 12 ? 2 : 1;
    // In the pair modes old objects and new names are checked as two separate lists, operands
    // first, first + 2 and so on, and those one further. Otherwise there is a single list.
    for (int i = 0; i < stride; ++i)
        CheckRepeatedOperands(in, first + i, stride, IDS_REPEATED_OBJECT);

    CICDraft& draft = *in.GetDraft();
    // Each record is kept with the operand it came from, because the section and the number of a
    // copy depend on that operand.
    std::vector<std::pair<BYTE*, int>> objects;
    std::vector<BYTE*> pieces;
    for (int k = first; k < Count(in); k += stride) {
        CICDraftObject* x = Op(in, k).m_pObject;
        if (x == nullptr)
            continue;
        if (x->IsDetal()) {
            if (mode >= 13 && mode <= 16 && !p.pattern.isEmpty())
                in.ThrowParseErrorId(IDS_PIECE_NO_COPY, nullptr, Text(in, k), k);
            if (const auto* detal = dynamic_cast<const CICDetalDraft*>(x)) {
                CICDraftRecordArray records;
                detal->CollectRecords(records);
                for (BYTE* record : records) {
                    // Pieces may share points or lines. A record listed twice would be moved
                    // twice, so that a shift of 10 would become 20.
                    const bool listed = std::any_of(objects.begin(), objects.end(),
                                                    [&](const auto& entry) { return entry.first == record; });
                    if (!listed)
                        objects.emplace_back(record, k);
                }
            }
            pieces.push_back(x->GetRecord());
        } else {
            objects.emplace_back(x->GetRecord(), k);
        }
    }
    if (preview != nullptr) {
        Preview(in, mode, p, preview);
        return 1;
    }

    const bool pairs = mode == 9 || mode == 12;
    const bool inPlace = !pairs && p.pattern.isEmpty();
    int points = 0;
    int lines = 0;
    for (const auto& [record, k] : objects) {
        // Records are stored rather than row numbers, so the loop does not depend on rows staying
        // in place while copies are added.
        const int row = RowOfRecord(draft, record);
        // Records without geometry of their own are passed over, as the placement has nothing to
        // act on.
        if (row < 0 || dynamic_cast<CICDraftGeomObject*>(draft.GetObjectAt(row)) == nullptr)
            continue;
        const Section section = SectionOf(draft, Op(in, k));
        draft.GotoRecord(row);
        try {
            if (inPlace) {
                draft.Edit();
            } else if (pairs) {
                draft.CopyCurrentObject(QString(), 0);
                draft.SetCurrentName(Text(in, k + 1));
            } else {
                // When objects start at operand 3, the first copy gets number 0. The records of
                // one piece share an operand and so this number.
                int n = k - 3;
                if (p.byKind) {
                    CICDraftObject* source = draft.GetObjectAt(row);
                    // Separate counters give a point, a line and another point the numbers 0, 0
                    // and 1.
                    if (source->IsPoint())
                        n = points++;
                    else if (source->IsLine())
                        n = lines++;
                }
                draft.CopyCurrentObject(p.pattern, n);
            }
            // Fetched after Edit or the copying, so that it is the object open for change and not
            // the source.
            CICDraftObject* target = draft.GetCurrentObject();
            if (target == nullptr || target->GetGeom() == nullptr)
                throw CInvalidArgException();
            CutToSection(section, *target->GetGeom());
            p.Apply(*target->GetGeom());
            // Laid objects draw in the colour set for them, by which they
            // are known again.
            if (const CICParamsCommon* params = GetAppParams();
                mode == 17 && params != nullptr && params->m_crColorForAttached != 0)
                target->GetGeom()->m_pColour = &params->m_crColorForAttached;
            // Pieces are brought up to date once, after all their records.
            draft.SetDetalRefresh(0);
            draft.Post();
            draft.SetDetalRefresh(1);
        } catch (...) {
            // The open record is given up and the refreshing of pieces is switched on again before
            // the error goes on, or later edits would leave pieces out of date. Records posted
            // earlier in the loop are not undone here.
            draft.Cancel();
            draft.SetDetalRefresh(1);
            throw;
        }
    }
    TransformPieces(draft, mode, p, pieces);
    return 1;
}

} // namespace

void InstallTransformBodies()
{
    // The position in the table is the mode; entry 0 is a filler, so the loop starts at 1.
    static const int ids[20] = {0,    1022, 1074, 1023, 1110, 1075, 1084, 1024, 1044, 1049,
                                1025, 1006, 1048, 1156, 1157, 1158, 1160, 1162, 1164, 1165};
    for (int mode = 1; mode <= 19; ++mode)
        InstallOperatorBody(ids[mode], {.build = [mode](CICInterpretator& in, CICPreviewList* preview) {
                                 return TransformObjects(in, mode, preview);
                             }});
}

} // namespace kv::ops
