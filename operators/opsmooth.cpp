// Smooth lines through points and pieces of lines, the envelope of a
// polyline with rounded corners, a point at a node of a smooth line, and
// the continuation of a smooth line from one of its ends.

#include "operators/opgeometry.h"

#include "platform/strings.h"
#include "geometry/planarmath.h"

namespace kv::ops {

namespace {

// Nodes nearer than this are one place.
constexpr double kJoinDistance = 0.0001;

[[noreturn]] void GeomError(unsigned id) { throw CICGeomException(kv::LoadStr(id), id); }

// The tangent of a point operand's first qualifier part, in radians.
bool TangentOf(CICInterpretator& in, int k, double* angle)
{
    // A missing or blank first part means no tangent: the result is false and *angle keeps
    // whatever the caller put in it.
    const CICOperand& operand = Op(in, k);
    if (operand.m_nParts < 1 || operand.m_arParts[0].trimmed().isEmpty())
        return false;
    *angle = in.Calculator().Calculate(operand.m_arParts[0]) * kDegree;
    return true;
}

// The piece of a line operand: its own range, or the projections of the
// two objects its qualifier names.
void PieceRange(CICInterpretator& in, int k, const CICGeomLine& line, double* ta, double* tb)
{
    // The whole line is the default. The two bounds are replaced only when the qualifier has at
    // least two parts, so a single part leaves the full range in place.
    const CICOperand& operand = Op(in, k);
    *ta = line.GetStartParam();
    *tb = line.GetEndParam();
    if (operand.m_nParts < 2)
        return;
    CICDraft* draft = in.GetDraft();
    const QString nameA = operand.m_arParts[0].trimmed();
    const QString nameB = operand.m_arParts[1].trimmed();
    CICDraftObject* a = draft->FindObject(nameA);
    if (a == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, nameA, k);
    CICDraftObject* b = draft->FindObject(nameB);
    if (b == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, nameB, k);
    // The bounds follow the order of the two names, not the direction of the line, so ta may come
    // out larger than tb. Callers must accept both orders.
    GeomDistance(&line, a->GetGeom(), 0, ta, nullptr);
    GeomDistance(&line, b->GetGeom(), 0, tb, nullptr);
    // Only a smooth line is refused here for bounds that are too close; the absolute difference is
    // used because the bounds may be in either order.
    if (dynamic_cast<const CICGeomSplain*>(&line) != nullptr && std::fabs(*ta - *tb) < Near(in))
        in.RaiseInterpreterError(k, IDS_TOO_CLOSE, nameA, nameB);
}

CICGeomPoint PointAt(const CICGeomLine& line, double t)
{
    CICGeomPoint p;
    line.GetPoint(t, &p);
    return p;
}

CICGeomPoint NodeAt(const CICGeomSplain& s, int i)
{
    CICGeomPoint p;
    s.GetNode(i, &p, nullptr, nullptr);
    return p;
}

// Appends a node; one on the last node (a piece that starts where the
// line so far ends, a point given twice) joins it instead, since a span
// of length 0 leaves the spline without a curve. False when it joined.
bool AddNode(CICGeomSplain& s, const CICGeomPoint& p, eICGeomSplainPointType type)
{
    // Only the last node is compared, so a line may still come back to an earlier place. With the
    // last node at (0, 0), a node at (0.00005, 0) is dropped together with its type. The builders
    // add their own tangent guides with s.AddNode directly, past this test.
    const int count = s.GetNodeCount();
    if (count > 0 && NodeAt(s, count - 1).DistanceTo(p) < kJoinDistance)
        return false;
    s.AddNode(p, type);
    return true;
}

// Appends the source's nodes with their types, last to first when reversed.
void AppendNodes(CICGeomSplain& target, const CICGeomSplain& source, bool reversed)
{
    const int count = source.GetNodeCount();
    for (int k = 0; k < count; ++k) {
        // With three nodes the reversed order is 2, 1, 0. The types travel with the points, so
        // guides stay guides.
        const int i = reversed ? count - 1 - k : k;
        CICGeomPoint p;
        eICGeomSplainPointType type = SplainPointNode;
        source.GetNode(i, &p, &type, nullptr);
        AddNode(target, p, type);
    }
}

// Rebuilds the node list and densifies it into r; a list of at most one
// node is refused in execution and draws nothing in a preview.
bool Densify(CICInterpretator& in, CICGeomSplain& s, CICGeomSplain& r, CICPreviewList* preview)
{
    if (s.GetNodeCount() <= 1) {
        // While the operator is still being typed, a list this short is normal, so the preview
        // gives up quietly and leaves r untouched.
        if (preview != nullptr)
            return false;
        GeomError(IDS_ONE_POINT_SMOOTH);
    }
    // The rebuild has to follow the last node change and come before densifying. The result goes
    // into r while s keeps its own nodes, which lets BuildSmoothLine move the end node and densify
    // again.
    s.Rebuild(0);
    in.DensifySplainNodes(s, r);
    return true;
}

double SplainLength(const CICGeomSplain& s) { return s.GetLength(s.GetStartParam(), s.GetEndParam()); }

// Operand 0 holds the name and, as its only qualifier part, an optional target length; the
// operands after it are points or pieces of lines, joined into one node list in s. A target length
// is reached either by sliding the end along the last line operand or by setting the length of the
// finished curve. A null preview means execution.
int BuildSmoothLine(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 2)
        return 0;
    RequireSheet(in);
    CICDraft* draft = in.GetDraft();
    const double h = draft->GetSplainAngleDist();
    const bool lengthMode = Op(in, 0).m_nParts == 1;
    const double target = lengthMode ? in.Calculator().CalculateScaled(Op(in, 0).m_arParts[0]) : 0.0;

    CICGeomSplain s;
    bool firstWasLine = false;
    // The sliding end.
    const CICGeomLine* slide = nullptr;
    double tLow = 0.0, tHigh = 0.0;
    QString endName;
    bool endGuide = false;
    double gx = 0.0, gy = 0.0;

    for (int i = 1; i < n; ++i) {
        // Remembers the index that the operand's first node will get, taken before anything is
        // added for it.
        in.GetOperand(i).m_nValue = s.GetNodeCount();
        if (const CICGeomLine* line = LineOf(in, i)) {
            double ta = 0.0, tb = 0.0;
            PieceRange(in, i, *line, &ta, &tb);
            const CICOperand& operand = Op(in, i);
            // The sliding end needs a target length, and a line as last operand with at least
            // three parts: two objects that bound the slide, the name of the end point and,
            // optionally, a tangent angle.
            if (lengthMode && i == n - 1 && operand.m_nParts >= 3) {
                slide = line;
                tLow = ta;
                tHigh = tb;
                endName = operand.m_arParts[2].trimmed();
                // The name is tested before any fitting, so a name in use stops the operator
                // before the line or its end point is added.
                if (draft->FindObject(endName) != nullptr)
                    in.ThrowParseErrorId(CICInterpretator::IDS_OBJECT_EXISTS, nullptr, endName, i);
                if (operand.m_nParts >= 4 && !operand.m_arParts[3].trimmed().isEmpty()) {
                    const double a = in.Calculator().Calculate(operand.m_arParts[3]) * kDegree;
                    endGuide = true;
                    // The guide lies h behind the end against the tangent, so the curve arrives in
                    // direction a. With a = 0 and h = 10 the offset is (-10, 0).
                    gx = -h * std::cos(a);
                    gy = -h * std::sin(a);
                }
                // The end is first placed at tLow, so the length measured after the first
                // densifying belongs to that bound.
                const CICGeomPoint end = PointAt(*line, ta);
                // The guide goes in just before the end node; placeEnd counts on finding them as
                // the last two nodes.
                if (endGuide)
                    s.AddNode(CICGeomPoint(end.x + gx, end.y + gy), SplainPointGuide);
                AddNode(s, end, SplainPointNode);
                continue;
            }
            CICGeomSplain piece;
            piece.MakeFromLine(line, ta, tb, 0);
            // The first piece has nothing to join, so it goes in along its own direction. The
            // count test also covers earlier operands that gave no nodes.
            if (i == 1 || s.GetNodeCount() == 0) {
                AppendNodes(s, piece, false);
                firstWasLine = i == 1;
            } else {
                const CICGeomPoint e = NodeAt(s, s.GetNodeCount() - 1);
                const CICGeomPoint ps = NodeAt(piece, 0), pe = NodeAt(piece, piece.GetNodeCount() - 1);
                double ds = ps.DistanceTo(e), de = pe.DistanceTo(e);
                // The direction of a first line is only provisional until the second operand shows
                // which of its ends is to be continued. Later operands join at the tail without
                // turning the line so far.
                if (i == 2 && firstWasLine) {
                    const CICGeomPoint f = NodeAt(s, 0);
                    const double dfs = ps.DistanceTo(f), dfe = pe.DistanceTo(f);
                    // Take a first line from (0, 0) to (100, 0) and a piece from (0, 10) to (0,
                    // 50). The piece is about 100.5 from the tail but 10 from the head, so the
                    // first line is turned round and the piece is joined at (0, 0).
                    if (std::min(ds, de) > dfs || std::min(ds, de) > dfe) {
                        s.Reverse(0);
                        // After the reversal the old first node is the tail, so the distances to
                        // it replace those to the old tail.
                        ds = dfs;
                        de = dfe;
                    }
                }
                // The piece is attached by its nearer end; at equal distances it is taken
                // reversed.
                AppendNodes(s, piece, de <= ds);
            }
        } else if (IsPointOperand(in, i)) {
            const CICGeomPoint p = PointOf(in, i);
            // A point as second operand makes the same choice of end for a first line: the line is
            // turned when its head is nearer to the point than its tail.
            if (i == 2 && firstWasLine && s.GetNodeCount() > 0
                && p.DistanceTo(NodeAt(s, s.GetNodeCount() - 1)) > p.DistanceTo(NodeAt(s, 0)))
                s.Reverse(0);
            double a = 0.0;
            const bool tangent = TangentOf(in, i, &a);
            // A tangent is held by guides on both sides of the point. For p = (10, 0), h = 2 and a
            // = 0 they are at x = 8 and x = 12. The first point gets none before it, and the last
            // gets none after it but an arrow instead.
            if (tangent && i >= 2) {
                s.AddNode(CICGeomPoint(p.x - h * std::cos(a), p.y - h * std::sin(a)), SplainPointGuide);
                if (i == n - 1)
                    in.AddAuxDirectionArrow(p.x + h * std::cos(a), p.y + h * std::sin(a), a, preview, Rec(in, i), 0);
            }
            if (!AddNode(s, p, SplainPointNode))
                in.GetOperand(i).m_nValue = s.GetNodeCount() - 1;   // the point owns the joined node's span
            // One point alone gives no curve to show, so the preview marks the point itself before
            // Densify gives up.
            if (i == 1 && n == 2)
                PointMark(in, p, preview, Rec(in, 1));
            if (tangent && i < n - 1)
                s.AddNode(CICGeomPoint(p.x + h * std::cos(a), p.y + h * std::sin(a)), SplainPointGuide);
            else if (tangent && i == 1 && n == 2)
                in.AddAuxDirectionArrow(p.x + h * std::cos(a), p.y + h * std::sin(a), a, preview, Rec(in, i), 0);
            CopyToPreview(in, i, preview);
        }
    }
    CICGeomSplain r;
    if (!Densify(in, s, r, preview))
        return 0;

    if (lengthMode && slide != nullptr) {
        const int last = s.GetNodeCount() - 1;
        // Moves the end node, and its guide if there is one, to parameter t of the sliding line
        // and returns the new length. Each call overwrites both s and r, so r always holds the
        // curve of the latest trial.
        auto placeEnd = [&](double t) {
            const CICGeomPoint end = PointAt(*slide, t);
            s.SetNodeXY(last, end.x, end.y);
            // The guide keeps its fixed offset from the end, which holds the tangent angle
            // wherever the end slides.
            if (endGuide)
                s.SetNodeXY(last - 1, end.x + gx, end.y + gy);
            s.Rebuild(0);
            in.DensifySplainNodes(s, r);
            return SplainLength(r);
        };
        // This length must be read before placeEnd(tHigh) replaces r.
        double lLow = SplainLength(r);
        const double lHigh = placeEnd(tHigh);
        // The halving below needs the target between the lengths at the two bounds; outside them
        // it is refused at once.
        if (target < std::min(lLow, lHigh) || target > std::max(lLow, lHigh))
            GeomError(IDS_CANNOT_BEND);
        const double tolerance = 0.5 * draft->GetDistanceStep();
        bool found = false;
        // Bisection on the parameter. With bounds 0 and 8, lengths 100 and 180 and target 120, the
        // middle 4 might give 140; the target lies between 100 and 140, so the upper bound becomes
        // 4.
        for (int round = 0; round < 100 && !found; ++round) {
            const double tMid = (tLow + tHigh) / 2.0;
            const double lMid = placeEnd(tMid);
            if (std::fabs(lMid - target) < tolerance) {
                found = true;
                // The end point becomes a draft object only in execution. The loop stops here, so
                // r is already the curve that ends at tMid.
                if (preview == nullptr)
                    AddPoint(in, PointAt(*slide, tMid), endName);
            } else if ((lLow <= target && target <= lMid) || (lMid <= target && target <= lLow)) {
                // The length at the upper bound is not kept, since the test compares only with
                // lLow. Both directions are tested because the length may grow or shrink towards
                // tHigh.
                tHigh = tMid;
            } else {
                // lLow must move together with tLow, or the next round would compare with the
                // length of the wrong bound.
                tLow = tMid;
                lLow = lMid;
            }
        }
        if (!found)
            GeomError(IDS_CANNOT_BEND);
    } else if (lengthMode) {
        // Without a sliding line the target is applied to the finished curve as a whole.
        r.SetLength(target);
    }
    AddResult(in, r, Text(in, 0), preview, Rec(in, 1));
    return 1;
}

// Each pair of neighbouring points gives one straight leg, shortened by the setbacks at its
// corners. The gap between one leg's end and the next leg's start is bridged by the spline, and
// that bridge is the rounded corner.
int BuildEnvelopeLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const int n = Count(in);
    if (n < 2)
        return 0;
    if (IsPointOperand(in, 1))
        CopyToPreview(in, 1, preview);
    if (n < 3)
        return 0;
    // Points at operands 1, 2, 4, 6, ...; the setback of the point at k is
    // operand k + 1.
    std::vector<int> points {1};
    for (int k = 2; k < n; k += 2)
        points.push_back(k);
    const double nearDistance = Near(in);
    CICGeomSplain s;
    for (size_t j = 0; j + 1 < points.size(); ++j) {
        const int opA = points[j], opB = points[j + 1];
        const CICGeomPoint a = PointOf(in, opA), b = PointOf(in, opB);
        const double length = a.DistanceTo(b);
        if (length < nearDistance)
            in.RaiseInterpreterError(opB - 2 >= 0 ? opB - 2 : 0, 16921, Text(in, opB), Text(in, opA));
        // The unit direction of the leg; the length test above keeps the divisor away from zero.
        const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
        CICGeomPoint start = a;
        // The first point has no setback, so its leg starts on it. For later points this is the
        // same operand that shortened the previous leg, which puts both ends of the corner equally
        // far from the point.
        if (opA >= 2) {
            const double ra = Num(in, opA + 1);
            // The leg must be longer than the setback at its start.
            if (length < nearDistance + ra)
                in.RaiseInterpreterError(opB, 16922, Text(in, opB), Text(in, opA));
            start = CICGeomPoint(a.x + ra * ux, a.y + ra * uy);
        }
        CICGeomPoint end = b;
        // The last point is reached in full. With operands 1, 2 and 3 only, the setback in 3 has
        // no effect until a point follows in 4. On a leg of 100 with setbacks 10 and 20, the
        // straight part runs from 10 to 80.
        if (j + 2 < points.size()) {
            if (opB + 1 >= n)
                break;
            const double rb = Num(in, opB + 1);
            if (rb < nearDistance)
                in.RaiseInterpreterError(opB + 1, 16916, Text(in, opB));
            if (length - nearDistance < rb)
                in.RaiseInterpreterError(opB + 1, 16920, Text(in, opB));
            end = CICGeomPoint(b.x - rb * ux, b.y - rb * uy);
        }
        // The leg as a straight piece: its guides keep the curve on it up
        // to the setbacks, so that only the corners round.
        if (start.DistanceTo(end) < kJoinDistance) {
            // Setbacks of 40 and 60 use up a leg of 100; start and end then meet, and one node
            // stands in for a segment without length.
            AddNode(s, start, SplainPointNode);
            continue;
        }
        const CICGeomSegment leg(start.x, start.y, end.x, end.y);
        CICGeomSplain piece;
        piece.MakeFromLine(&leg, leg.GetStartParam(), leg.GetEndParam(), 0);
        AppendNodes(s, piece, false);
    }
    CICGeomSplain r;
    if (!Densify(in, s, r, preview))
        return 0;
    AddResult(in, r, Text(in, 0), preview, Rec(in, 2));
    return 1;
}

// Operand 1 is a smooth line and operand 2 a node number on it. Execution adds a point at that
// node and, when operands 3 and 4 both hold names, also splits the line there under those names.
int BuildSmoothLinePoint(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const auto* s = dynamic_cast<const CICGeomSplain*>(LineOf(in, 1));
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || s == nullptr)
        return 0;
    const int i = Op(in, 2).m_nValue;
    // Only inner nodes are accepted: with 5 nodes the numbers run from 1 to 3. An end node would
    // leave nothing on one side of a split.
    if (i < 1 || i > s->GetNodeCount() - 2)
        in.RaiseInterpreterError(2, IDS_BAD_NODE_NUMBER, Text(in, 2));
    // The position is copied out here, so the line itself is not needed again after the split.
    const CICGeomPoint p = NodeAt(*s, i);
    PointMark(in, p, preview, Rec(in, 1));
    if (preview != nullptr)
        return 0;
    // The split line itself stays.
    if (Count(in) >= 5 && !Text(in, 3).isEmpty() && !Text(in, 4).isEmpty())
        in.GetDraft()->SplitLineAtVertex(Op(in, 1).m_pObject, i, Text(in, 3), Text(in, 4), 0);
    AddPoint(in, p, Text(in, 0));
    return 1;
}

int ContinueSmoothLine(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 3)
        CopyToPreview(in, 0, preview);
    if (n < 2)
        return 0;
    const auto* line = dynamic_cast<const CICGeomSplain*>(LineOf(in, 0));
    if (line == nullptr)
        return 0;
    const int c0 = line->GetNodeCount();
    const CICGeomPoint tp = PointOf(in, 1);
    if (n == 2)
        CopyToPreview(in, 1, preview);
    double t = 0.0;
    line->Project(&tp, nullptr, &t);
    // The end is picked by parameter, not by distance: with a range of 0 to 10, a projection at 3
    // means the start. A tie picks the end.
    const bool atStart = std::fabs(t - line->GetStartParam()) < std::fabs(t - line->GetEndParam());
    if (n == 2) {
        const CICGeomPoint f = PointAt(*line, t);
        // The tangent follows the line's direction, so at the start it is turned by half a circle
        // to point out of the line.
        in.AddAuxDirectionArrow(f.x, f.y, line->GetTangentAngle(t) + (atStart ? kGeomPi : 0.0), preview, Rec(in, 0), 0);
        return 0;
    }
    CICDraft* draft = in.GetDraft();
    const double h = draft->GetSplainAngleDist();
    const double addStep = draft->GetSplainAddStep();
    CICGeomSplain sp2;
    // When the start is continued, the old nodes go in reversed, so the new ones can always be
    // appended at the tail.
    AppendNodes(sp2, *line, atStart);
    in.GetOperand(1).m_nValue = c0 - 1;
    for (int i = 2; i < n; ++i) {
        in.GetOperand(i).m_nValue = sp2.GetNodeCount();
        if (const CICGeomLine* g = LineOf(in, i)) {
            double ta = 0.0, tb = 0.0;
            PieceRange(in, i, *g, &ta, &tb);
            CICGeomSplain sp4;
            sp4.MakeFromLine(g, ta, tb, 0);
            const CICGeomPoint e = NodeAt(sp2, sp2.GetNodeCount() - 1);
            // As in BuildSmoothLine a piece joins by its nearer end, but the old line is not
            // turned here, since operand 1 has already chosen its end.
            const bool reversed = NodeAt(sp4, sp4.GetNodeCount() - 1).DistanceTo(e) <= NodeAt(sp4, 0).DistanceTo(e);
            AppendNodes(sp2, sp4, reversed);
        } else if (IsPointOperand(in, i)) {
            const CICGeomPoint p = PointOf(in, i);
            double a = 0.0;
            const bool tangent = TangentOf(in, i, &a);
            if (tangent)
                sp2.AddNode(CICGeomPoint(p.x - h * std::cos(a), p.y - h * std::sin(a)), SplainPointGuide);
            if (!AddNode(sp2, p, SplainPointNode))
                in.GetOperand(i).m_nValue = sp2.GetNodeCount() - 1;
            if (tangent && i < n - 1)
                sp2.AddNode(CICGeomPoint(p.x + h * std::cos(a), p.y + h * std::sin(a)), SplainPointGuide);
            else if (tangent)
                in.AddAuxDirectionArrow(p.x + h * std::cos(a), p.y + h * std::sin(a), a, preview, Rec(in, i), 0);
        }
    }
    // The parameters read in the loop below exist only after this rebuild.
    sp2.Rebuild(0);
    CICGeomSplain sp3;
    const int count = sp2.GetNodeCount();
    int owner = 1;
    for (int k = 0; k + 1 < count; ++k) {
        CICGeomPoint p;
        eICGeomSplainPointType type = SplainPointNode;
        double t1 = 0.0;
        sp2.GetNode(k, &p, &type, &t1);
        sp3.AddNode(p, type);
        const double delta = sp2.GetNodeParam(k + 1) - t1;
        // Moves on to the last operand whose first node is at or before k, the one that owns the
        // span from k to k + 1. With three old nodes and one new node for each point, span 2
        // belongs to operand 1 and span 3 to operand 2.
        while (owner + 1 < n && Op(in, owner + 1).m_nValue <= k)
            ++owner;
        long long parts = 0;
        const CICOperand& operand = Op(in, owner);
        // The second qualifier part of a point is the number of nodes to add in the span after it:
        // 3 nodes need 4 parts. Text that is no number counts as 0 and adds nothing.
        if (owner >= 2 && IsPointOperand(in, owner) && operand.m_nParts >= 2)
            parts = operand.m_arParts[1].trimmed().toLongLong() + 1;
        else if (addStep > 0.0)
            parts = (long long)std::min(std::fabs(delta) / addStep, 1.0e4);
        parts = std::min<long long>(parts, 10000);
        // A short span stays whole even when the qualifier asks for more nodes.
        if (std::fabs(delta) < 1.1 * h)
            parts = 1;
        // Spans of the old line are copied unchanged; only those from its last node on are
        // divided.
        if (k >= c0 - 1 && parts >= 2) {
            for (long long j = 1; j < parts; ++j) {
                double x = 0.0, y = 0.0;
                // Inner points only, as the ends are nodes already. From t1 = 10 with delta 8 and
                // 4 parts the new nodes fall at 12, 14 and 16.
                sp2.GetPointAt(t1 + double(j) * std::fabs(delta) / double(parts), &x, &y);
                sp3.AddNode(CICGeomPoint(x, y), SplainPointAdded);
            }
        }
    }
    // The loop works by spans and stops before the last node, which is added here with its own
    // type.
    sp3.AddNode(NodeAt(sp2, count - 1), sp2.GetNodeType(count - 1));
    // Undoes the reversal made when sp2 was filled, so the line keeps its original direction.
    if (atStart)
        sp3.Reverse(0);
    sp3.Rebuild(0);
    if (preview != nullptr) {
        in.AddAuxGeometry(&sp3, preview, Rec(in, 0));
        return 0;
    }
    ReplaceGeom(in, 0, sp3);
    return 1;
}

} // namespace

void InstallSmoothBodies()
{
    InstallOperatorBody(1004, {.build = BuildSmoothLine});
    InstallOperatorBody(1148, {.build = BuildEnvelopeLine});
    InstallOperatorBody(1146, {.build = BuildSmoothLinePoint});
    InstallOperatorBody(1079, {.build = ContinueSmoothLine});
}

} // namespace kv::ops
