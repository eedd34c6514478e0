// Buttonhole marks on a pattern piece: slits across a line drawn beside a
// line of the piece, evenly spaced between two limits, with bars at their
// ends, a width and a tilt; stored as draft points and lines and attached
// to the piece as marks and crosses.

#include "operators/opbuttonhole.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "geometry/planarmath.h"
#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"

namespace kv::ops {

namespace {

// Cut-off for the slit, bar and width sizes and, after conversion, for the tilt. A part below it
// is neither previewed nor stored.
constexpr double kTiny = 0.0001;

// The point at distance r from c towards c + v.
CICGeomPoint Toward(const CICGeomPoint& c, double vx, double vy, double r)
{
    // c + v only gives PlaceAtDistance a direction to work from; x and y come back at distance r,
    // so v need not have unit length.
    double x = c.x + vx, y = c.y + vy;
    PlaceAtDistance(c.x, c.y, r, x, y);
    return CICGeomPoint(x, y);
}

// The centre line at distance h on side s of L.
std::unique_ptr<CICGeomLine> CentreLine(const CICGeomLine& line, int side, double h)
{
    if (const auto* arc = dynamic_cast<const CICGeomArch*>(&line)) {
        // The sign of h depends on which way the arc's parameters run, so that one value of side
        // means the same side for arcs drawn in either direction. The result of this branch is a
        // spline, not an arc.
        if (arc->GetStartParam() < arc->GetEndParam())
            h = -h;
        auto out = std::make_unique<CICGeomSplain>();
        line.MakeOffsetCurve(side * h, side * h, out.get(), line.GetStartParam(), line.GetEndParam());
        return out;
    }
    std::unique_ptr<CICGeomLine> out = CloneLine(line);
    line.MakeParallel(side * h, out.get());
    // Only the parallel of a segment is extended, so limits may be projected beyond the ends of
    // the base line. The builder later asks such a straight centre line whether it is bounded
    // before it picks a direction test.
    if (dynamic_cast<const CICGeomSegment*>(&line) != nullptr)
        out->Extend(1, 0.0, nullptr);
    return out;
}

// One end of the row: foot is the operand point projected onto the centre line, shifted is the
// foot moved along that line by the signed distance. The buttonholes are spaced between the two
// shifted points.
struct Limit
{
    CICGeomPoint foot, shifted;
};

// Reads a limit point, its direction and its shift (operands k .. k + 2);
// false while they are incomplete.
bool ReadLimit(CICInterpretator& in, int k, const CICGeomLine& centre, CICPreviewList* preview, Limit* limit,
               bool first)
{
    // The operand count decides how far the limit can be read. For k = 5, six operands give the
    // foot, seven add the direction arrow and eight complete the limit.
    const int n = Count(in);
    if (n <= k)
        return false;
    if (n <= 11)
        CopyToPreview(in, k, preview);
    const CICGeomPoint p = PointOf(in, k);
    double t = 0.0;
    centre.Project(&p, &limit->foot, &t);
    CICDraftObject* piece = Op(in, 0).m_pObject;
    BYTE* pieceRecord = piece != nullptr ? piece->GetRecord() : nullptr;
    // The foot is marked until the shift is entered; from then on the shifted point takes its
    // place.
    if (n < k + 3)
        PointMark(in, limit->foot, preview, pieceRecord);
    if (n <= k + 1)
        return false;
    // Only the sign of the direction operand counts, and zero means forwards.
    const int sign = Op(in, k + 1).m_nValue < 0 ? -1 : 1;
    if (n < k + 3)
        in.AddAuxDirectionArrow(limit->foot.x, limit->foot.y,
                                centre.GetTangentAngle(t) + (sign < 0 ? kGeomPi : 0.0), preview, Rec(in, 2), 0);
    if (n <= k + 2)
        return false;
    // The direction is folded into the distance: sign -1 and a shift of 20 give -20, measured
    // along the centre line from the foot.
    centre.PointAtDistanceFrom(&limit->foot, sign * Num(in, k + 2), &limit->shifted);
    if (first ? n <= 11 : n == 11)
        PointMark(in, limit->shifted, preview, pieceRecord);
    return true;
}

// The geometry of one buttonhole.
struct Buttonhole
{
    CICGeomPoint centre, a, b, aPlus, aMinus, bPlus, bMinus, a2, b2;
    CICGeomSegment slit, barA, barB, slit2;
};

// Stores the geometry as a new draft object and returns its record. The record is read from the
// draft's current position, so Last() has to follow the insertion directly, with nothing in
// between that moves the position.
BYTE* AddNamed(CICInterpretator& in, const CICGeomObject& geom, const QString& prefix, int number)
{
    CICDraft* draft = in.GetDraft();
    QString name = prefix + QString::asprintf("%d", number);
    draft->MakeNameUnique(name);
    draft->AddGeomObject(&geom, name);
    draft->Last();
    return draft->GetCurRecordPtr();
}

// Builds a mark of two points joined by one line and gives the piece a copy of it. The three
// records must already be in the draft, and the line should be the one between those two points.
void AddMark(CICDraft* draft, CICDetal& detal, BYTE* start, BYTE* end, BYTE* line)
{
    CICDetalContourDraft mark;
    mark.SetDraft(draft);
    CICDetalKindMark kind;
    mark.SetKind(&kind);
    mark.AddPointRecord(start);
    mark.AddPointRecord(end);
    mark.AddLineRecord(line);
    mark.UpdateLineParams(1);
    mark.ApplyMarkStyle();
    detal.AddCopy(&mark);
}

// Operands: 0 piece, 1 name part, 2 base line, 3 side, 4 distance, 5 to 7 first limit, 8 to 10
// second limit, 11 count, 12 slit, 13 bar, 14 tilt, 15 width. Up to the count they are required,
// and 0 is returned until they are there; the last four default to zero.
int BuildButtonholeMarks(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const int n = Count(in);
    if (n <= 2)
        CopyToPreview(in, 0, preview);
    if (n < 3)
        return 0;
    const QString& pattern = Text(in, 1);
    const CICGeomLine* base = LineOf(in, 2);
    if (base == nullptr)
        return 0;
    if (n < 5)
        CopyToPreview(in, 2, preview);
    if (n < 4)
        return 0;
    const int side = Op(in, 3).m_nValue < 0 ? -1 : 1;
    if (n < 5) {
        if (preview != nullptr) {
            double x = 0.0, y = 0.0, angle = 0.0;
            // The arrow stands a quarter turn from the line at its middle, with half a turn added
            // for the negative side.
            base->GetMiddle(&x, &y, &angle, kGeomPi / 2.0 + (side < 0 ? kGeomPi : 0.0));
            in.AddAuxDirectionArrow(x, y, angle, preview, Rec(in, 2), 0);
        }
        return 0;
    }
    const std::unique_ptr<CICGeomLine> centre = CentreLine(*base, side, Num(in, 4));
    if (n < 12)
        in.AddAuxGeometry(centre.get(), preview, Rec(in, 2));
    Limit first, second;
    // The second limit is not read until the first is complete. With exactly 11 operands both
    // limits are drawn, but the count is still missing and nothing is built.
    if (!ReadLimit(in, 5, *centre, preview, &first, true) || !ReadLimit(in, 8, *centre, preview, &second, false) ||
        n < 12)
        return 0;

    // A negative count becomes 0; the loop then does nothing and the operator still returns 1.
    const int count = std::max(0, Op(in, 11).m_nValue);
    const double slit = n > 12 ? Num(in, 12) : 0.0;
    const double bar = n > 13 ? Num(in, 13) : 0.0;
    const double angle = n > 14 ? Num(in, 14) * kDegree : 0.0;
    const double width = n > 15 ? Num(in, 15) : 0.0;
    double t1 = 0.0, t2 = 0.0;
    const double length = centre->GetLengthBetweenPoints(&first.shifted, &second.shifted, &t1, &t2);
    const auto* straight = dynamic_cast<const CICGeomSegment*>(centre.get());
    const bool unbounded = straight != nullptr && !straight->IsBounded();
    CICDraft* draft = in.GetDraft();
    CICDraftObject* pieceObject = Op(in, 0).m_pObject;
    // Points are named after the first limit point and lines after the base line, each followed by
    // the name part from operand 1.
    const QString pointPrefix = Text(in, 5) + pattern;
    const QString linePrefix = Text(in, 2) + pattern;

    for (int i = 0; i < count; ++i) {
        // The first and last buttonholes sit on the two limits: a length of 20 and a count of 5
        // give 0, 5, 10, 15 and 20. A single buttonhole stays at the first limit, which also
        // avoids dividing by zero.
        double d = count > 1 ? i * length / (count - 1) : 0.0;
        const double u = count > 1 ? i * std::fabs(t2 - t1) / (count - 1) : 0.0;
        // The distance must run from the first limit towards the second, which may lie at a
        // smaller parameter. On an unbounded straight line the parameters are compared directly:
        // t1 = 8 and t2 = 2 make d negative. Other lines test whether a step of u upwards from t1
        // stays between the limits.
        if (unbounded ? t1 > t2 : !centre->IsParamInRange(t1 + u, t1, t2))
            d = -d;
        Buttonhole h;
        centre->PointAtDistanceFrom(&first.shifted, d, &h.centre);
        double t = 0.0;
        CICGeomPoint foot;
        // The projection is needed for its parameter t, from which the normal and tangent at this
        // place are taken; on a curve they differ from one buttonhole to the next.
        centre->Project(&h.centre, &foot, &t);
        double nx = 0.0, ny = 0.0, tx = 0.0, ty = 0.0;
        centre->GetUnitNormal(t, &nx, &ny);
        centre->GetUnitTangent(t, &tx, &ty);
        // Half the slit lies on each side of the centre line, so a slit of 12 reaches 6 along the
        // normal each way.
        h.a = Toward(h.centre, nx, ny, slit / 2.0);
        h.b = Toward(h.centre, -nx, -ny, slit / 2.0);
        h.slit.CopyFrom(MakeSegment(h.a, h.b).get());
        // The bars are laid out along the tangent before a and b are shifted for the width, so
        // they stay centred on the ends of the unshifted slit.
        h.aPlus = Toward(h.a, tx, ty, bar / 2.0);
        h.aMinus = Toward(h.a, -tx, -ty, bar / 2.0);
        h.bPlus = Toward(h.b, tx, ty, bar / 2.0);
        h.bMinus = Toward(h.b, -tx, -ty, bar / 2.0);
        h.barA.CopyFrom(MakeSegment(h.aPlus, h.aMinus).get());
        h.barB.CopyFrom(MakeSegment(h.bPlus, h.bMinus).get());
        const bool wide = width >= kTiny && slit >= kTiny;
        if (wide) {
            const CICGeomPoint wPlus = Toward(h.a, tx, ty, width / 2.0);
            const CICGeomPoint wMinus = Toward(h.a, -tx, -ty, width / 2.0);
            // The second slit is copied before anything moves. The two shifts are also worked out
            // first, because moving h.a would change the point they are measured from. A width of
            // 4 puts the slits 2 to each side of the centre.
            h.slit2.CopyFrom(&h.slit);
            h.a2 = h.a;
            h.b2 = h.b;
            const double px = wPlus.x - h.a.x, py = wPlus.y - h.a.y;
            const double mx = wMinus.x - h.a.x, my = wMinus.y - h.a.y;
            for (CICGeomObject* g : {static_cast<CICGeomObject*>(&h.slit), static_cast<CICGeomObject*>(&h.a),
                                     static_cast<CICGeomObject*>(&h.b)})
                g->Move(px, py);
            for (CICGeomObject* g : {static_cast<CICGeomObject*>(&h.slit2), static_cast<CICGeomObject*>(&h.a2),
                                     static_cast<CICGeomObject*>(&h.b2)})
                g->Move(mx, my);
        }
        // The tilt comes last and turns every part about the same centre, so the slits and bars
        // keep their places relative to one another.
        if (std::fabs(angle) > kTiny) {
            std::vector<CICGeomObject*> turned = {&h.slit, &h.barA, &h.barB, &h.a,      &h.aPlus,
                                                  &h.aMinus, &h.b,  &h.bPlus, &h.bMinus};
            // Without a width the second slit was never set and must stay out of the list.
            if (wide)
                turned.insert(turned.end(), {&h.slit2, &h.a2, &h.b2});
            for (CICGeomObject* g : turned)
                g->Rotate(angle, h.centre.x, h.centre.y);
        }
        if (preview != nullptr) {
            if (slit >= kTiny)
                in.AddAuxGeometry(&h.slit, preview, Rec(in, 8));
            if (bar >= kTiny) {
                in.AddAuxGeometry(&h.barA, preview, Rec(in, 8));
                in.AddAuxGeometry(&h.barB, preview, Rec(in, 8));
            }
            // With neither slit nor bar a single point stands for the buttonhole, matching the
            // cross that is stored when the operator runs for real.
            if (slit < kTiny && bar < kTiny)
                PointMark(in, h.centre, preview, pieceObject != nullptr ? pieceObject->GetRecord() : nullptr);
            continue;
        }

        const int N = 10 * i;
        BYTE* centreRec = nullptr;
        BYTE *aRec = nullptr, *bRec = nullptr, *slitRec = nullptr;
        BYTE *apRec = nullptr, *amRec = nullptr, *barARec = nullptr;
        BYTE *bpRec = nullptr, *bmRec = nullptr, *barBRec = nullptr;
        BYTE *a2Rec = nullptr, *b2Rec = nullptr, *slit2Rec = nullptr;
        if (slit < kTiny && bar < kTiny)
            centreRec = AddNamed(in, h.centre, pointPrefix, N + 1);
        if (slit >= kTiny) {
            aRec = AddNamed(in, h.a, pointPrefix, N + 2);
            bRec = AddNamed(in, h.b, pointPrefix, N + 3);
            slitRec = AddNamed(in, h.slit, linePrefix, N + 1);
        }
        if (bar >= kTiny) {
            apRec = AddNamed(in, h.aPlus, pointPrefix, N + 4);
            amRec = AddNamed(in, h.aMinus, pointPrefix, N + 5);
            barARec = AddNamed(in, h.barA, linePrefix, N + 2);
            bpRec = AddNamed(in, h.bPlus, pointPrefix, N + 6);
            bmRec = AddNamed(in, h.bMinus, pointPrefix, N + 7);
            barBRec = AddNamed(in, h.barB, linePrefix, N + 3);
        }
        if (wide) {
            a2Rec = AddNamed(in, h.a2, pointPrefix, N + 8);
            b2Rec = AddNamed(in, h.b2, pointPrefix, N + 9);
            slit2Rec = AddNamed(in, h.slit2, linePrefix, N + 4);
        }

        // The piece is edited after the geometry is stored, since marks and crosses refer to draft
        // records. This happens once for each buttonhole.
        EditDraftRecord(*draft, pieceObject != nullptr ? pieceObject->GetRecord() : nullptr,
                        [&](CICDraftObject& object) {
                            auto* piece = dynamic_cast<CICDetalDraft*>(&object);
                            if (piece == nullptr)
                                throw CInvalidArgException();
                            CICDetal& detal = piece->GetDetal();
                            if (centreRec != nullptr) {
                                CICDetalPointDraft cross;
                                cross.SetDataSet(draft);
                                CICDetalKindCross kind;
                                cross.SetKind(&kind);
                                cross.SetRecord(centreRec);
                                detal.AddCopy(&cross);
                            }
                            // Each row holds start point, end point and line. The records of a
                            // part that was left out are still null, and its row is skipped below.
                            BYTE* const marks[4][3] = {{aRec, bRec, slitRec},
                                                       {apRec, amRec, barARec},
                                                       {bpRec, bmRec, barBRec},
                                                       {a2Rec, b2Rec, slit2Rec}};
                            for (const auto& m : marks)
                                if (m[0] != nullptr && m[1] != nullptr && m[2] != nullptr)
                                    AddMark(draft, detal, m[0], m[1], m[2]);
                        });
    }
    return 1;
}

} // namespace

void InstallButtonholeBodies()
{
    InstallOperatorBody(1173, {.build = BuildButtonholeMarks});
    // The stitch operators are installed from here as well, so one call to this function covers
    // both groups.
    InstallStitchBodies();
}

} // namespace kv::ops
