// Points that divide the section of a line between two of its points in a
// ratio or into equal parts.

#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// The section: operand `lineOp` names a line or is "-" (then the straight
// segment between the points). Each point must lie on a given line.
struct Section
{
    // Owns the segment built when the line operand is "-". It stays empty when the draft supplies
    // the line, so `line` either borrows a draft object's geometry or points into this member and
    // is valid only while the Section lives.
    std::unique_ptr<CICGeomLine> own;
    const CICGeomLine* line = nullptr;
    CICGeomPoint p1, p2;
};

// A null line, as given by "-", accepts any point. Otherwise a point may lie off the line by up to
// the near distance; beyond that the error is reported at the point's operand.
void CheckOnLine(CICInterpretator& in, const CICGeomLine* line, const CICGeomPoint& p, int pointOp, int lineOp)
{
    if (line == nullptr)
        return;
    if (GeomDistance(line, &p, 0, nullptr, nullptr) > Near(in))
        in.RaiseInterpreterError(pointOp, CICInterpretator::IDS_NOT_ON_LINE, Text(in, pointOp), Text(in, lineOp));
}

// Marks the section; false while its operands are incomplete.
bool ReadSection(CICInterpretator& in, int lineOp, Section& section, CICPreviewList* preview, bool pointMarks,
                 bool markDashSegment)
{
    const int count = Count(in);
    if (count <= lineOp)
        return false;
    section.line = LineOf(in, lineOp);
    // The whole line is shown only until both points are read; after that the stretch between them
    // is shown instead.
    if (count < lineOp + 3)
        CopyToPreview(in, lineOp, preview);
    if (count <= lineOp + 1)
        return false;
    section.p1 = PointOf(in, lineOp + 1);
    CheckOnLine(in, section.line, section.p1, lineOp + 1, lineOp);
    if (pointMarks)
        PointMark(in, section.p1, preview, Rec(in, lineOp + 1));
    else
        CopyToPreview(in, lineOp + 1, preview);
    if (count <= lineOp + 2)
        return false;
    section.p2 = PointOf(in, lineOp + 2);
    CheckOnLine(in, section.line, section.p2, lineOp + 2, lineOp);
    if (!pointMarks || section.line != nullptr)
        CopyToPreview(in, lineOp + 2, preview);
    if (pointMarks)
        PointMark(in, section.p2, preview, Rec(in, lineOp + 2));
    if (section.line != nullptr) {
        if (preview != nullptr)
            Op(in, lineOp).m_pObject->AddLineCopyWithEnds(Op(in, lineOp + 1).m_pObject, Op(in, lineOp + 2).m_pObject,
                                                          preview);
    } else {
        auto segment = MakeSegment(section.p1, section.p2);
        if (markDashSegment)
            in.AddAuxGeometry(segment.get(), preview, Rec(in, lineOp + 1));
        section.own = std::move(segment);
        section.line = section.own.get();
    }
    return true;
}

int BuildDivision(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    Section section;
    // Operands 1 to 3 are the section and 4 and 5 the ratio, so at least five must be present
    // before ReadRatio may read operand 4.
    if (!ReadSection(in, 1, section, preview, false, true) || Count(in) < 5)
        return 0;
    double a = 0.0, b = 0.0;
    // The ratio is read before the preview test, so a bad term is reported during preview too; the
    // point itself is added only without a preview.
    if (!ReadRatio(in, 4, &a, &b) || preview != nullptr)
        return 0;
    AddPoint(in, DividingPoint(section, a, b), Text(in, 0));
    return 1;
}

// first: the operand of the line; names: point i is named by name(i).
int DivideIntoParts(CICInterpretator& in, CICPreviewList* preview, int lineOp,
                    const std::function<QString(int)>& name)
{
    RequireSheet(in);
    Section section;
    if (!ReadSection(in, lineOp, section, preview, true, Count(in) < lineOp + 4) || Count(in) < lineOp + 4)
        return 0;
    const int countOp = lineOp + 3;
    const int n = Op(in, countOp).m_nValue;
    // One part is accepted: the loop below then has no turns and the row succeeds without adding a
    // point.
    if (n < 1)
        in.RaiseInterpreterError(countOp, IDS_SMALL_NUMBER, double(n));
    double t1 = 0.0, t2 = 0.0;
    const double length = section.line->GetLengthBetweenPoints(&section.p1, &section.p2, &t1, &t2);
    const auto* straight = dynamic_cast<const CICGeomSegment*>(section.line);
    const bool unbounded = straight != nullptr && !straight->IsBounded();
    for (int i = 1; i < n; ++i) {
        double d = length * i / n;
        // The parameter step serves only to find which way p2 lies from p1; the point itself is
        // placed by distance. With a length of 90 and n = 3, the distances are 30 and 60. On an
        // unbounded line the order of the parameters decides: t1 = 5 and t2 = 2 make them -30 and
        // -60.
        const double u = std::fabs(t2 - t1) * i / n;
        if (unbounded ? t1 > t2 : !section.line->IsParamInRange(t1 + u, t1, t2))
            d = -d;
        CICGeomPoint q;
        section.line->PointAtDistanceFrom(&section.p1, d, &q);
        // Preview marks leave the loop turn before the name check, so a name already in use is
        // reported only when the row is built.
        if (preview != nullptr) {
            PointMark(in, q, preview, Rec(in, lineOp + 1), 0.33);
            continue;
        }
        const QString pointName = name(i);
        if (in.GetDraft()->FindObject(pointName) != nullptr)
            in.ThrowParseErrorId(CICInterpretator::IDS_OBJECT_EXISTS, nullptr, pointName, countOp);
        AddPoint(in, q, pointName);
    }
    return 1;
}

int BuildDivisionN(CICInterpretator& in, CICPreviewList* preview)
{
    // The number is appended to operand 0: "A" with four parts gives A1, A2 and A3.
    return DivideIntoParts(in, preview, 1, [&in](int i) { return Text(in, 0) + QString::number(i); });
}

int BuildDivisionIntoParts(CICInterpretator& in, CICPreviewList* preview)
{
    // Two text operands come before the line, hence operand 2. The first point takes operand 1
    // unchanged and later ones insert operand 0 before the number: "_" and "P" with four parts
    // give P, P_2 and P_3.
    return DivideIntoParts(in, preview, 2, [&in](int i) {
        return i == 1 ? Text(in, 1) : Text(in, 1) + Text(in, 0) + QString::number(i);
    });
}

} // namespace

void InstallDivisionBodies()
{
    InstallOperatorBody(1019, {.build = BuildDivision});
    InstallOperatorBody(1062, {.build = BuildDivisionN});
    InstallOperatorBody(1181, {.build = BuildDivisionIntoParts});
}

} // namespace kv::ops
