// A point moved along a line to a new length or distance, the line and the
// lines hanging on the point following it.

#include "operators/opediting.h"

#include "geometry/geomobject.h"

#include <cmath>

namespace kv::ops {

namespace {

enum EqualizeMode { kEqualize, kEqualizeOld, kEqualizeDistance };

// Parameter of the point's foot on the line; 5201 when the point is
// farther than the near distance.
double ParamOnLine(CICInterpretator& in, const CICGeomLine& line, int pointOperand, int lineOperand)
{
    const CICGeomPoint p = PointOf(in, pointOperand);
    double t = 0.0;
    const double d = GeomDistance(&p, &line, 0, nullptr, &t);
    if (d > Near(in))
        in.RaiseInterpreterError(pointOperand, IDS_POINT_NOT_ON_LINE, Text(in, pointOperand), Text(in, lineOperand));
    return t;
}

// Moves the end of a segment or an arc at which P lies onto p'.
void MoveLineEnd(CICGeomLine& line, const CICGeomPoint& moved, bool atEnd)
{
    CICGeomPoint foot;
    double g = 0.0;
    line.Project(&moved, &foot, &g);
    if (auto* segment = dynamic_cast<CICGeomSegment*>(&line)) {
        if (atEnd) {
            segment->SetEndPoint(foot);
            segment->RecalcLength();
        } else {
            segment->SetStartPoint(foot);
            segment->RecalcLength();
        }
        if (segment->IsBounded())
            segment->CutByParams(segment->GetStartParam(), segment->GetEndParam());
    } else if (dynamic_cast<CICGeomArch*>(&line) != nullptr) {
        if (atEnd)
            line.SetEndParam(g);
        else
            line.SetStartParam(g);
    }
}

// Makes a following line run from or to p' instead of p0.
void FollowPoint(CICGeomObject*& geom, const CICGeomPoint& p0, const CICGeomPoint& moved,
                 std::unique_ptr<CICGeomObject>& replacement)
{
    auto* line = dynamic_cast<CICGeomLine*>(geom);
    if (line == nullptr)
        return;
    if (dynamic_cast<CICGeomArch*>(line) != nullptr) {
        auto spline = std::make_unique<CICGeomSplain>();
        spline->MakeFromLine(line, line->GetStartParam(), line->GetEndParam(), 1);
        replacement = std::move(spline);
        geom = replacement.get();
        line = dynamic_cast<CICGeomLine*>(geom);
    }
    CICGeomPoint foot;
    double t = 0.0;
    line->Project(&p0, &foot, &t);
    const double toStart = std::fabs(t - line->GetStartParam());
    const double toEnd = std::fabs(t - line->GetEndParam());
    const bool atStart = toStart < toEnd;
    CICGeomPoint s, e;
    line->GetStartPoint(&s);
    line->GetEndPoint(&e);
    if (auto* spline = dynamic_cast<CICGeomSplain*>(line)) {
        if (atStart)
            spline->FitToPoints(moved, e);
        else
            spline->FitToPoints(s, moved);
    } else if (auto* segment = dynamic_cast<CICGeomSegment*>(line)) {
        if (atStart)
            segment->SetStartPoint(moved);
        else
            segment->SetEndPoint(moved);
        segment->RecalcLength();
    }
}

// Lengthens or cuts the smooth line L so that it reaches p'; false when
// it stays as it was.
bool EqualizeSpline(CICInterpretator& in, CICGeomSplain& spline, const CICGeomPoint& moved, double tP, EqualizeMode mode)
{
    const double toStart = std::fabs(tP - spline.GetStartParam());
    const double toEnd = std::fabs(tP - spline.GetEndParam());
    double g = 0.0;
    spline.Project(&moved, nullptr, &g);
    const bool off = spline.SideOfPoint(&moved) > Near(in);
    if (mode == kEqualizeDistance) {
        if (!off)
            return false;
        if (toEnd <= toStart)
            spline.AddNode(moved, SplainPointNode);
        else
            spline.InsertNode(0, moved, SplainPointNode);
        spline.Rebuild(0);
        return true;
    }
    if (!off) {
        if (toStart > toEnd)
            spline.CutByParams(spline.GetStartParam(), g);
        else
            spline.CutByParams(g, spline.GetEndParam());
        return true;
    }
    const bool reverse = toStart < toEnd;
    if (reverse)
        spline.Reverse(1);
    spline.AddNode(moved, SplainPointNode);
    spline.Rebuild(0);
    // Only the older rule keeps the spline reversed.
    if (reverse && mode == kEqualize)
        spline.Reverse(1);
    return true;
}

// L as the row leaves it, changed on the geometry given; false when the
// row leaves L as it was ("Уравнять длину" lengthens it only where p'
// falls outside it).
bool EqualizeLine(CICInterpretator& in, CICGeomObject& geom, const CICGeomPoint& moved, double tP, double tQ,
                  EqualizeMode mode)
{
    auto* line = dynamic_cast<CICGeomLine*>(&geom);
    if (line == nullptr)
        return false;
    const double toStart = std::fabs(tP - line->GetStartParam());
    const double toEnd = std::fabs(tP - line->GetEndParam());
    if (auto* spline = dynamic_cast<CICGeomSplain*>(line))
        return EqualizeSpline(in, *spline, moved, tP, mode);
    if (dynamic_cast<CICGeomSegment*>(line) == nullptr && dynamic_cast<CICGeomArch*>(line) == nullptr)
        return false;
    if (mode == kEqualizeDistance) {
        CICGeomPoint foot;
        double g = 0.0;
        line->Project(&moved, &foot, &g);
        if (line->IsParamInRange(g, std::min(tP, tQ), std::max(tP, tQ)))
            return false;
        MoveLineEnd(*line, moved, toEnd <= toStart);
        return true;
    }
    MoveLineEnd(*line, moved, toStart >= toEnd);
    return true;
}

// A following line as the row leaves it: its end at p0 moved to p'.
std::unique_ptr<CICGeomObject> FollowingLine(const CICGeomObject& geom, const CICGeomPoint& p0, const CICGeomPoint& moved)
{
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(&geom);
    CICGeomObject* followed = copy.get();
    std::unique_ptr<CICGeomObject> replacement;
    FollowPoint(followed, p0, moved, replacement);
    return replacement ? std::move(replacement) : std::move(copy);
}

// "Уравнять длину" shows P, Q with their marks and L while it is read;
// with the distance, p', L and the following lines as the row will leave
// them.
void ShowDistanceOperands(CICInterpretator& in, CICPreviewList* preview)
{
    CopyToPreview(in, 0, preview);
    if (Count(in) == 1)
        PointMark(in, PointOf(in, 0), preview, Rec(in, 0));
    if (Count(in) < 2)
        return;
    CopyToPreview(in, 1, preview);
    PointMark(in, PointOf(in, 1), preview, Rec(in, 1));
    if (Count(in) == 3)
        CopyToPreview(in, 2, preview);
}

int BuildEqualizeMode(CICInterpretator& in, CICPreviewList* preview, EqualizeMode mode)
{
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    if (preview != nullptr && mode != kEqualizeDistance) {
        for (int k = 0; k < Count(in); ++k)
            if (k != 3)
                CopyToPreview(in, k, preview);
        return 0;
    }
    if (preview != nullptr)
        ShowDistanceOperands(in, preview);
    if (Count(in) < 4)
        return 0;
    CICGeomLine* l = LineOf(in, 2);
    if (l == nullptr)
        return 0;
    const CICGeomPoint p0 = PointOf(in, 0);
    const CICGeomPoint q = PointOf(in, 1);
    const double tP = ParamOnLine(in, *l, 0, 2);
    const double tQ = ParamOnLine(in, *l, 1, 2);
    double v = Num(in, 3);
    if ((tP - tQ) * (l->GetEndParam() - l->GetStartParam()) < 0.0)
        v = -v;
    CICGeomPoint moved;
    l->PointAtDistanceFrom(&q, v, &moved);
    const std::unique_ptr<CICGeomObject> equalized = CopyGeomObject(l);
    const bool changesLine = EqualizeLine(in, *equalized, moved, tP, tQ, mode);
    if (preview != nullptr) {
        BYTE* onP = Rec(in, 0);
        in.AddAuxGeometry(&moved, preview, onP);
        in.AddAuxGeometry(equalized.get(), preview, onP);
        for (int k = 4; k < Count(in); ++k) {
            const CICDraftObject* object = Op(in, k).m_pObject;
            if (object == nullptr || object->GetGeom() == nullptr)
                continue;
            in.AddAuxGeometry(FollowingLine(*object->GetGeom(), p0, moved).get(), preview, onP);
            if (k == Count(in) - 1)
                object->AddCopyTo(preview);
        }
        return 1;
    }
    MovePoint(in, 0, moved);
    if (changesLine)
        ChangeGeomInPlace(in, 2, [&](CICGeomObject& geom) { EqualizeLine(in, geom, moved, tP, tQ, mode); });
    for (int k = 4; k < Count(in); ++k) {
        CICDraftObject* object = Op(in, k).m_pObject;
        if (object == nullptr)
            continue;
        EditRecord(*in.GetDraft(), object->GetRecord(), [&](CICDraftObject& current) {
            CICGeomObject* geom = current.GetGeom();
            std::unique_ptr<CICGeomObject> replacement;
            FollowPoint(geom, p0, moved, replacement);
            if (replacement)
                current.SetGeom(std::move(replacement));
        });
    }
    return 1;
}

} // namespace

void InstallEqualizeBodies()
{
    InstallOperatorBody(1168, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildEqualizeMode(in, preview, kEqualize);
                               }});
    InstallOperatorBody(1113, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildEqualizeMode(in, preview, kEqualizeOld);
                               }});
    InstallOperatorBody(1140, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildEqualizeMode(in, preview, kEqualizeDistance);
                               }});
}

} // namespace kv::ops
