// Recorded reshapings of smooth lines, repeated whenever the algorithm
// runs: a stretch between two anchor nodes as nodes relative to its chord,
// or as Bezier handles ("arms") of the stretch with point counts, node
// moves, a target length and ends sliding along other lines.

#include "operators/opcorrections.h"
#include "operators/opediting.h"

#include "platform/messages.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

namespace {

// Message numbers for this file, kept outside the kv::ops namespace because the correction classes
// above it use them too.
enum : unsigned {
    IDS_OBJECT_NOT_ON_DRAFT = 5015,
    IDS_NOT_SMOOTH_LINE = 5016,
    IDS_POINTS_TOO_CLOSE = 5211,
    IDS_BASE_POINTS_CHANGED = 5225,
    IDS_CANNOT_DRAW_LINE = 16774,
};

// Only the position is wanted; the other two outputs are declined with null.
CICGeomPoint NodeAt(const CICGeomSplain& spline, int i)
{
    CICGeomPoint p;
    spline.GetNode(i, &p, nullptr, nullptr);
    return p;
}

// The arm moved so that it starts at p.
void MoveArmTo(CICCorrectionArm& arm, const CICGeomPoint& p)
{
    // Both ends move by the same amount, so the arm keeps its length and direction.
    arm.Move(p.x - arm.x1, p.y - arm.y1);
}

} // namespace

double CICCorrectionArm::Length() const
{
    return std::hypot(x2 - x1, y2 - y1);
}

// Scales the arm from its foot (x1, y1), which stays in place: (0, 0) to (3, 4) set to 10 ends at
// (6, 8). An arm of zero length has no direction to follow and is left unchanged.
void CICCorrectionArm::SetLength(double length)
{
    const double now = Length();
    if (now <= 0.0)
        return;
    x2 = x1 + (x2 - x1) * length / now;
    y2 = y1 + (y2 - y1) * length / now;
}

// Turns both ends by an angle in radians. The centre is taken by value, so a caller may pass the
// arm's own foot: the foot stays put, and writing x1 and y1 cannot disturb the centre while the
// second end is turned.
void CICCorrectionArm::Rotate(double angle, double cx, double cy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](double& x, double& y) {
        const double dx = x - cx, dy = y - cy;
        x = cx + c * dx - s * dy;
        y = cy + s * dx + c * dy;
    };
    turn(x1, y1);
    turn(x2, y2);
}

void CICCorrectionArm::Move(double dx, double dy)
{
    x1 += dx;
    y1 += dy;
    x2 += dx;
    y2 += dy;
}

// Must run before CreateHandles and RebuildLine. The source is copied, but the line to be
// rewritten is kept as a plain pointer, so the caller's spline has to outlive the use of this
// object.
void CICLineCorrection2::Prepare(const CICGeomSplain& line, int first, int last, CICGeomSplain* copy)
{
    m_source.CopyFrom(&line);
    m_nFirstNode = first;
    m_nLastNode = last;
    m_pLine = copy;
    m_nLastInCopy = copy->RebuildFromNodes(&line, first, last);
    // When no usable position comes back for the end of the stretch, the last node of the copy
    // stands in for it.
    if (m_nLastInCopy <= 0)
        m_nLastInCopy = copy->GetNodeCount() - 1;
}

// Reads two arms from each span of the prepared copy, where a span is a base node, two guide nodes
// and the next base node. Arms 2k and 2k + 1 belong to span k, an order that the other methods
// rely on.
void CICLineCorrection2::CreateHandles(double addStep)
{
    m_arms.clear();
    m_fitted.clear();
    m_mayTurn.clear();
    m_points.clear();
    m_mainNodes.clear();
    if (m_pLine == nullptr)
        return;
    const CICGeomSplain& c = *m_pLine;
    // Without a positive step, 300 is used for the point counts below.
    const double step = addStep > 0.0 ? addStep : 300.0;
    // The stretch's first node in the copy: guide nodes may come before it.
    const int start = std::max(1, c.FindNearestNodeToPoint(NodeAt(m_source, m_nFirstNode)) + 1);
    for (int i = start; i < c.GetNodeCount() - 1 && i < m_nLastInCopy; ++i) {
        // Nodes i and i + 1 must be the two guides, with a base node still to follow at i + 2.
        if (c.GetNodeType(i) != SplainPointGuide || c.GetNodeType(i + 1) != SplainPointGuide || i + 2 >= c.GetNodeCount())
            continue;
        double ax = 0, ay = 0, bx = 0, by = 0, px = 0, py = 0, qx = 0, qy = 0;
        // Bezier point 3j is node j, and 3j + 1 and 3j + 2 are the controls after it. For i = 1
        // the first arm runs from point 0 to 4 and the second from 9 to 5: each starts at a base
        // node and ends at a control between the guides.
        c.GetBezierPoint(3 * (i - 1), &ax, &ay);
        c.GetBezierPoint(3 * i + 1, &px, &py);
        c.GetBezierPoint(3 * (i + 2), &bx, &by);
        c.GetBezierPoint(3 * i + 2, &qx, &qy);
        m_arms.push_back({ax, ay, px, py});
        m_arms.push_back({bx, by, qx, qy});
        // The number of points grows with the parameter distance between the guides: 900 at a step
        // of 300 gives 4. Where fewer than two whole steps fit, as with 500, it is 3.
        const int n = int((c.GetNodeParam(i + 1) - c.GetNodeParam(i)) / step);
        m_points.push_back(n >= 2 ? n + 1 : 3);
        m_mainNodes.push_back(i - 1);
    }
    // The first shape of the arms is kept as a reference; lengths and angles are later taken
    // relative to it, not to the current arms.
    m_initial = m_arms;
    m_fitted.assign(m_arms.size(), m_bFixedLength != 0);
    m_mayTurn.assign(m_arms.size(), true);
    if (!m_arms.empty()) {
        // Where the line goes on beyond the stretch, the outer arm is flagged against turning, as
        // a new direction there would break the smooth join with the part that is kept.
        if (m_nFirstNode != 0)
            m_mayTurn.front() = false;
        if (m_nLastNode != m_source.GetNodeCount() - 1)
            m_mayTurn.back() = false;
    }
}

// Two arms are partners when they meet at the same inner base node from neighbouring spans: 1 with
// 2, 3 with 4. The first and last arms have none and give -1.
int CICLineCorrection2::GetPartner(int i) const
{
    const int p = i % 2 != 0 ? i + 1 : i - 1;
    return p < 0 || p >= GetArmCount() ? -1 : p;
}

// Turns the partner along with arm i and keeps the partner's own length. Both arms must start at
// the same base node, since the partner's end is placed from the foot of arm i.
void CICLineCorrection2::AlignPartner(int i)
{
    const int p = GetPartner(i);
    if (p < 0)
        return;
    const CICCorrectionArm& h = m_arms[size_t(i)];
    CICCorrectionArm& arm = m_arms[size_t(p)];
    const double length = arm.Length();
    const double along = h.Length();
    if (along > 0.0) {
        arm.x2 = h.x1 + (h.x2 - h.x1) * length / along;
        arm.y2 = h.y1 + (h.y2 - h.y1) * length / along;
    }
    // Restores the angle the two arms first had between them, so a corner stays a corner: with
    // first angles of 30 and 210 degrees, turning arm i to 50 puts the partner at 230.
    arm.Rotate(m_initial[size_t(p)].Angle() - m_initial[size_t(i)].Angle(), arm.x1, arm.y1);
}

CICGeomPoint CICLineCorrection2::GuidePoint(const CICCorrectionArm& arm) const
{
    // An arm of zero length gives no direction, so the guide falls on the foot instead of dividing
    // by zero.
    const double length = arm.Length();
    if (length <= 0.0)
        return CICGeomPoint(arm.x1, arm.y1);
    return CICGeomPoint(arm.x1 + (arm.x2 - arm.x1) * kGuideDistance / length,
                        arm.y1 + (arm.y2 - arm.y1) * kGuideDistance / length);
}

// Writes the whole line anew from the source and the arms: source nodes up to the first anchor,
// the spans, then source nodes from the second anchor on. Nothing is read back from the old line,
// so it can be called as often as the length fit needs.
void CICLineCorrection2::RebuildLine()
{
    if (m_pLine == nullptr)
        return;
    // Without arms there is nothing to reshape, and the line becomes the source again.
    if (m_arms.empty()) {
        m_pLine->CopyFrom(&m_source);
        return;
    }
    CICGeomSplain& c = *m_pLine;
    c.ClearNodes();
    for (int i = 0; i <= m_nFirstNode && i < m_source.GetNodeCount(); ++i) {
        // An anchor that slides takes its position from the foot of the outer arm; the other nodes
        // outside the stretch come from the source unchanged.
        const bool moved = i == m_nFirstNode && m_pSlide[0] != nullptr;
        c.AddNode(moved ? CICGeomPoint(m_arms.front().x1, m_arms.front().y1) : NodeAt(m_source, i),
                  m_source.GetNodeType(i));
    }
    CICGeomPoint guide = GuidePoint(m_arms.front());
    c.AddNode(guide, SplainPointGuide);
    const size_t spans = m_arms.size() / 2;
    for (size_t k = 0; k < spans; ++k) {
        const CICCorrectionArm& a = m_arms[2 * k];
        const CICCorrectionArm& b = m_arms[2 * k + 1];
        // The curve runs from guide to guide, not from base node to base node, with the arm ends
        // as its inner control points.
        const CICGeomPoint control[4] = {guide, {a.x2, a.y2}, {b.x2, b.y2}, GuidePoint(b)};
        c.AddBezierNodes(m_points[k], control);
        c.AddNode(control[3], SplainPointGuide);
        // Only base nodes between spans are added here. The one closing the last span is the
        // second anchor, which the loop below adds; adding it here too would double it.
        if (k + 1 < spans) {
            c.AddNode(CICGeomPoint(b.x1, b.y1), SplainPointNode);
            // This guide is also the first control point of the next span, so it is carried into
            // the next round.
            guide = GuidePoint(m_arms[2 * k + 2]);
            c.AddNode(guide, SplainPointGuide);
        }
    }
    for (int i = m_nLastNode; i < m_source.GetNodeCount(); ++i) {
        const bool moved = i == m_nLastNode && m_pSlide[1] != nullptr;
        c.AddNode(moved ? CICGeomPoint(m_arms.back().x1, m_arms.back().y1) : NodeAt(m_source, i),
                  m_source.GetNodeType(i));
    }
    c.Rebuild(0);
}

// Measures the line from end to end, including the parts outside the stretch, so the target is a
// length for the whole line.
double CICLineCorrection2::Length() const
{
    return m_pLine->GetLength(m_pLine->GetStartParam(), m_pLine->GetEndParam());
}

// The factor has two meanings. With a sliding end it is the share of the slide covered, 0 at its
// start and 1 at its end; otherwise it multiplies the first length of the fitted arms. A slide
// takes precedence, and the arms then keep their lengths.
void CICLineCorrection2::ApplyLengthFactor(double x)
{
    if (m_arms.empty())
        return;
    if (m_pSlide[0] != nullptr || m_pSlide[1] != nullptr) {
        for (int side = 0; side < 2; ++side) {
            if (m_pSlide[side] == nullptr)
                continue;
            CICGeomPoint p;
            // The slide length carries the direction: with -40, a factor of 0.5 places the end 20
            // back from the starting point. An end without a slide stays where it is.
            m_pSlide[side]->PointAtDistanceFrom(&m_slideFrom[side], x * m_slideLength[side], &p);
            MoveArmTo(side == 0 ? m_arms.front() : m_arms.back(), p);
        }
        return;
    }
    for (size_t i = 0; i < m_arms.size(); ++i) {
        if (!m_fitted[i])
            continue;
        // Along the handle as first built, x times its first length.
        const CICCorrectionArm& initial = m_initial[i];
        const double length = initial.Length();
        CICCorrectionArm& arm = m_arms[i];
        if (length > 0.0) {
            // The end is worked out from the first arm, not the current one, so repeated calls
            // with different factors do not build up.
            arm.x2 = arm.x1 + (initial.x2 - initial.x1) * x;
            arm.y2 = arm.y1 + (initial.y2 - initial.y1) * x;
        }
        // The neighbouring arm has to follow each time, or the angle at the shared base node would
        // change.
        AlignPartner(int(i));
    }
}

// Looks for the factor that brings the line to the target length, by bracketing and then halving.
// It returns 1 with the line left in the shape found, or 0 on failure.
int CICLineCorrection2::FitLength(int report, int beep)
{
    if (!m_bFixedLength) {
        RebuildLine();
        return 1;
    }
    // Each trial really changes the arms and rebuilds the line, so the line matches the last
    // factor tried. That is why success can return at once.
    const auto lengthAt = [&](double x) {
        ApplyLengthFactor(x);
        RebuildLine();
        return Length();
    };
    // With restore set, the line goes back to factor 1 before the failure is reported.
    const auto fail = [&](bool restore) {
        if (restore)
            lengthAt(1.0);
        if (report)
            kv::MessageBoxId(IDS_CANNOT_DRAW_LINE, kv::MsgOk);
        if (beep)
            kv::MessageBeep();
        return 0;
    };
    const double t = m_dTarget;
    const double c = lengthAt(1.0);
    if (std::fabs(c - t) < kLengthTolerance)
        return 1;
    // Throughout, lo is the factor whose line is too short and hi the one whose line is too long.
    // lo may be the larger number, and the halving works the same either way.
    double lo = 1.0, hi = 0.0;
    // A slide is limited to factors 0 to 1, and the line may grow or shrink along it. The target
    // must therefore lie between the lengths at its two ends.
    if (m_pSlide[0] != nullptr || m_pSlide[1] != nullptr) {
        const double l0 = lengthAt(0.0);
        if (c > t) {
            if (!(l0 < t))
                return fail(true);
            lo = 0.0;
            hi = 1.0;
        } else {
            if (!(l0 > t))
                return fail(true);
            lo = 1.0;
            hi = 0.0;
        }
    } else if (c > t) {
        // Arms are not shortened below a tenth of their first length; if the line is still not
        // shorter than the target there, the fit fails.
        if (!(lengthAt(0.1) < t))
            return fail(true);
        lo = 0.1;
        hi = 1.0;
    } else {
        bool found = false;
        // The upper limit is widened in steps until the line is long enough; past 25 times the
        // first length the fit gives up.
        for (double x : {3.0, 9.0, 25.0})
            if (lengthAt(x) >= t) {
                hi = x;
                found = true;
                break;
            }
        if (!found)
            return fail(true);
        lo = 1.0;
    }
    // For lo = 1 and hi = 3 the first trial is 2; if that is too long, hi becomes 2 and the next
    // is 1.5. The round limit ends the search when the tolerance cannot be met.
    for (int round = 0; round < 100; ++round) {
        const double m = (lo + hi) / 2.0;
        const double length = lengthAt(m);
        if (std::fabs(length - t) < kLengthTolerance)
            return 1;
        if (length > t)
            hi = m;
        else
            lo = m;
    }
    // The bracket was sound but did not close to the tolerance, so the line stays as last tried.
    return fail(false);
}

namespace kv::ops {

namespace {

// The smooth line of operand 0: 5015 without geometry, 5016 when it is
// not smooth.
CICGeomSplain& SmoothLine(CICInterpretator& in)
{
    // The reference returned is to the geometry held by the draft object, not to a copy, so later
    // edits of operand 0 concern the same line.
    CICDraftObject* object = Op(in, 0).m_pObject;
    CICGeomObject* geom = object != nullptr ? object->GetGeom() : nullptr;
    if (geom == nullptr)
        in.RaiseInterpreterError(0, IDS_OBJECT_NOT_ON_DRAFT, Text(in, 0));
    auto* spline = dynamic_cast<CICGeomSplain*>(geom);
    if (spline == nullptr)
        in.RaiseInterpreterError(0, IDS_NOT_SMOOTH_LINE, Text(in, 0));
    return *spline;
}

// NAME(X;Y) read as two decimal numbers around the part separator.
CICGeomPoint RecordedNode(CICInterpretator& in, int k)
{
    const QString& q = Op(in, k).m_strQualifier;
    // The separator is taken from the calculator, so the qualifier is split by the same sign that
    // formulas use.
    const qsizetype sep = q.indexOf(in.Calculator().GetSeparator());
    const QString x = sep < 0 ? q : q.left(sep);
    const QString y = sep < 0 ? QString() : q.mid(sep + 1);
    return CICGeomPoint(kv::ParseDouble(x), kv::ParseDouble(y));
}

// Operands: 0 line, 1 and 2 the anchors, 3 onwards the recorded nodes. The nodes are kept relative
// to the chord between the anchors, so the recorded shape follows when the anchors move.
int ExecuteLineCorrection(CICInterpretator& in)
{
    const CICGeomSplain& line = SmoothLine(in);
    if (Count(in) < 3)
        return 0;
    // An end that names no point is a share of the line's length.
    const bool named = Op(in, 1).m_pObject != nullptr && Op(in, 2).m_pObject != nullptr;
    // The length is needed only if an anchor is given as a share; 0.25 on a line of 400 asks for
    // the point at 100. With both anchors named the value is never used.
    const double length = named ? 1.0 : line.GetLength(line.GetStartParam(), line.GetEndParam());
    const auto anchor = [&](int k) {
        if (Op(in, k).m_pObject != nullptr)
            return PointOf(in, k);
        CICGeomPoint p;
        line.GetPoint(Op(in, k).m_dNumber1 * length, &p);
        return p;
    };
    // The anchors and recorded nodes are all read before the line is touched, since a share refers
    // to the line as it is now.
    const CICGeomPoint a = anchor(1);
    const CICGeomPoint b = anchor(2);
    std::vector<CICGeomPoint> nodes;
    for (int k = 3; k < Count(in); ++k)
        nodes.push_back(RecordedNode(in, k));
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) {
        auto& spline = static_cast<CICGeomSplain&>(geom);
        int i = spline.FindNearestNodeToPoint(a);
        int j = spline.FindNearestNodeToPoint(b);
        // The stretch is put in line order, so the chord always starts at the lower node whichever
        // anchor came first.
        if (i > j)
            std::swap(i, j);
        // Both anchors nearest to one node leave no stretch to replace, and the nodes stay as they
        // are.
        if (i == j)
            return;
        // Only the nodes between the anchors go: for i = 2 and j = 6, nodes 3 to 5 are removed and
        // the old node 6 becomes 3, which is why the chord ends at i + 1.
        spline.RemoveNodes(i + 1, j - i - 1, 0);
        const CICGeomPoint p = NodeAt(spline, i);
        const CICGeomPoint q = NodeAt(spline, i + 1);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        for (size_t k = 0; k < nodes.size(); ++k) {
            const CICGeomPoint& v = nodes[k];
            // v.x is a share of the chord along it and v.y a share to its left. On a chord from
            // (0, 0) to (100, 0) the pair (0.5, 0.1) gives (50, 10). The rising index keeps the
            // nodes in recorded order.
            spline.InsertNode(i + 1 + int(k), CICGeomPoint(p.x + v.x * dx - v.y * dy, p.y + v.x * dy + v.y * dx),
                              SplainPointNode);
        }
        spline.Rebuild(1);
    });
    return 1;
}

// One end's slide along another line. A null line means the end does not slide; the sign of length
// tells which way to go from the starting point.
struct Slide
{
    const CICGeomLine* line = nullptr;
    CICGeomPoint from;
    CICGeomPoint to;
    double length = 0.0;
};

// The sliding qualifier LINE;A;B of anchor operand k.
Slide ReadSlide(CICInterpretator& in, int k)
{
    Slide slide;
    const CICOperand& operand = Op(in, k);
    if (operand.m_nParts < 3)
        return slide;
    CICDraft& draft = *in.GetDraft();
    auto geomOf = [&](const QString& name) {
        CICDraftObject* object = draft.FindObject(name);
        if (object == nullptr || object->GetGeom() == nullptr)
            in.RaiseInterpreterError(k, IDS_OBJECT_NOT_ON_DRAFT, name);
        return object->GetGeom();
    };
    auto pointOf = [&](const QString& name) {
        const auto* p = dynamic_cast<const CICGeomPoint*>(geomOf(name));
        if (p == nullptr)
            in.RaiseInterpreterError(k, CICInterpretator::IDS_NOT_A_POINT, name);
        return CICGeomPoint(p->x, p->y);
    };
    slide.line = dynamic_cast<const CICGeomLine*>(geomOf(operand.m_arParts[0]));
    if (slide.line == nullptr)
        in.RaiseInterpreterError(k, CICInterpretator::IDS_NOT_A_LINE, operand.m_arParts[0]);
    slide.from = pointOf(operand.m_arParts[1]);
    slide.to = pointOf(operand.m_arParts[2]);
    double ta = 0.0, tb = 0.0;
    slide.length = slide.line->GetLengthBetweenPoints(&slide.from, &slide.to, &ta, &tb);
    // Tested while the length is still unsigned; with the sign applied first, every backward slide
    // would look too short.
    if (Near(in) > slide.length)
        in.RaiseInterpreterError(k, IDS_POINTS_TOO_CLOSE, operand.m_arParts[1], operand.m_arParts[2]);
    // The length turns negative when the slide runs against the line. For a line from 0 to 10, ta
    // = 2 and tb = 7 give -10 * 5 and it stays positive; ta = 7 and tb = 2 give 50 and it is
    // reversed.
    if ((slide.line->GetStartParam() - slide.line->GetEndParam()) * (tb - ta) > 0.0)
        slide.length = -slide.length;
    return slide;
}

// Arm i set from its factor and angle texts: a factor above 0 sets its
// length, any other leaves it to the length fit.
void SetArm(CICLineCorrection2& correction, int i, const QString& factor, const QString& angle)
{
    const CICCorrectionArm& initial = correction.InitialArm(i);
    CICCorrectionArm& arm = correction.Arm(i);
    const double f = kv::ParseDouble(factor);
    // The arm restarts from its first shape, so factor and angle are both relative to that and not
    // to earlier changes.
    arm = initial;
    if (f > 0.0) {
        arm.SetLength(f * initial.Length());
        correction.SetArmFitted(i, 0);
    } else {
        correction.SetArmFitted(i, 1);
    }
    // The angle is in radians, and turning about the foot leaves the base node in place.
    arm.Rotate(kv::ParseDouble(angle), initial.x1, initial.y1);
}

// Base node n of the prepared line moved by (along, across) against the
// chord from node n - 3 to node n + 3; false when the move is ignored.
bool NodeMove(const CICGeomSplain& prepared, int n, double along, double across, CICGeomPoint* delta)
{
    // Base nodes are three apart because two guides lie between them, so n - 3 and n + 3 are the
    // neighbouring base nodes. Both must exist to form a chord.
    if (n - 3 < 0 || n + 3 >= prepared.GetNodeCount() || std::fabs(along) <= 0.0001 || std::fabs(across) <= 0.0001)
        return false;
    const CICGeomPoint c = NodeAt(prepared, n);
    const CICGeomPoint e = NodeAt(prepared, n - 3);
    const CICGeomPoint h = NodeAt(prepared, n + 3);
    const double length = std::hypot(h.x - e.x, h.y - e.y);
    if (length <= 0.0)
        return false;
    const double ux = (h.x - e.x) / length;
    const double uy = (h.y - e.y) / length;
    // C's place along the chord and its offset to the left of it.
    const double t = (c.x - e.x) * ux + (c.y - e.y) * uy;
    const double offset = -(c.x - e.x) * uy + (c.y - e.y) * ux;
    // The place is shifted in chord terms and turned back into coordinates. With a chord from (0,
    // 0) to (100, 0), a node at (40, 10) and a move of (5, 2), the new place is (45, 12) and the
    // difference handed back is (5, 2).
    const double x = e.x + (t + along) * ux - (offset + across) * uy;
    const double y = e.y + (t + along) * uy + (offset + across) * ux;
    *delta = CICGeomPoint(x - c.x, y - c.y);
    return true;
}

// Operands: 0 line, 1 target length, 2 and 3 anchors with optional slides. From 5 on come groups
// of five, one for each span: factor and angle of the first arm, point count, factor and angle of
// the second arm.
int ExecuteLineCorrection2(CICInterpretator& in)
{
    const CICGeomSplain& line = SmoothLine(in);
    if (Count(in) < 4)
        return 0;
    CICLineCorrection2 correction;
    correction.m_dTarget = Num(in, 1);
    // A target of zero or less means the length is free, and FitLength then just rebuilds the
    // line.
    correction.m_bFixedLength = correction.m_dTarget > 0.0 ? 1 : 0;
    const CICGeomPoint p1 = PointOf(in, 2);
    const CICGeomPoint p2 = PointOf(in, 3);
    int f = line.FindNearestNode(p1.x, p1.y);
    int g = line.FindNearestNode(p2.x, p2.y);
    Slide slides[2] = {ReadSlide(in, 2), ReadSlide(in, 3)};
    int anchors[2] = {2, 3};
    // The node numbers, slides and operand numbers change places together; otherwise an end would
    // slide along the other one's line, or the wrong point would be moved at the end.
    if (f > g) {
        std::swap(f, g);
        std::swap(slides[0], slides[1]);
        std::swap(anchors[0], anchors[1]);
    }
    // The correction writes into this spline through a pointer, so the draft line stays untouched
    // until ReplaceGeom.
    CICGeomSplain prepared;
    for (int side = 0; side < 2; ++side) {
        correction.m_pSlide[side] = slides[side].line;
        correction.m_slideFrom[side] = slides[side].from;
        correction.m_slideTo[side] = slides[side].to;
        correction.m_slideLength[side] = slides[side].length;
    }
    correction.Prepare(line, f, g, &prepared);
    // Keeps the prepared nodes as they were, because recorded node moves refer to their numbering.
    CICGeomSplain shape;
    shape.CopyFrom(&prepared);
    correction.CreateHandles(in.GetDraft() != nullptr ? in.GetDraft()->GetSplainAddStep() : 0.0);
    // Arms the row gives no values for keep their length.
    for (int i = 0; i < correction.GetArmCount(); ++i)
        correction.SetArmFitted(i, 0);

    // Only complete groups are read: the first needs operands 5 to 9, so at least 10 in all, and
    // the second needs 15.
    for (int j = 0; 5 * j + 9 < Count(in); ++j) {
        const int k = 5 + 5 * j;
        const int i = 2 * j;
        // More groups than spans means the line no longer has the base nodes it had when the row
        // was recorded.
        if (i >= correction.GetArmCount())
            in.RaiseInterpreterError(0, IDS_BASE_POINTS_CHANGED, Text(in, 0));
        SetArm(correction, i, Text(in, k), Text(in, k + 1));
        correction.SetSpanPoints(j, int(kv::ParseLong(Text(in, k + 2))));
        if (i + 1 >= correction.GetArmCount())
            in.RaiseInterpreterError(0, IDS_BASE_POINTS_CHANGED, Text(in, 0));
        SetArm(correction, i + 1, Text(in, k + 3), Text(in, k + 4));
        const CICOperand& count = Op(in, k + 2);
        CICGeomPoint delta;
        // The point count may carry three parts: node number, move along the chord and move across
        // it.
        if (count.m_nParts >= 3
            && NodeMove(shape, int(kv::ParseLong(count.m_arParts[0])), kv::ParseDouble(count.m_arParts[1]),
                        kv::ParseDouble(count.m_arParts[2]), &delta)) {
            // The first span's base node has no arm before it.
            if (i == 0)
                in.RaiseInterpreterError(0, IDS_BASE_POINTS_CHANGED, Text(in, 0));
            // The last arm of the previous span and the first of this one share a base node, so
            // both move by the same amount. This comes after SetArm for both, which would
            // otherwise undo the move.
            correction.Arm(i - 1).Move(delta.x, delta.y);
            correction.Arm(i).Move(delta.x, delta.y);
        }
    }
    // The fit runs without message box or beep, and a failure is raised before the draft line is
    // replaced.
    if (!correction.FitLength(0, 0))
        in.RaiseInterpreterError(0, IDS_CANNOT_DRAW_LINE);
    ReplaceGeom(in, 0, prepared);
    CICGeomPoint ends[2];
    prepared.GetStartPoint(&ends[0]);
    prepared.GetEndPoint(&ends[1]);
    // Points whose end slides are moved to the fitted line's ends. The anchors array still holds
    // the original operand numbers, so the right point is moved even after the swap.
    for (int side = 0; side < 2; ++side)
        if (slides[side].line != nullptr)
            MovePoint(in, anchors[side], ends[side]);
    return 1;
}

} // namespace

void InstallCorrectionBodies()
{
    // Besides its execute function, each correction registers a starter for its interactive
    // master; the starter ignores its number argument and reports success.
    InstallOperatorBody(1045, {.execute = ExecuteLineCorrection, .startMaster = [](CICInterpretator& in, int) {
                                   in.StartMasterLineCorrection();
                                   return 1;
                               }});
    InstallOperatorBody(1121, {.execute = ExecuteLineCorrection2, .startMaster = [](CICInterpretator& in, int) {
                                   in.StartMasterLineCorrection2(0);
                                   return 1;
                               }});
}

} // namespace kv::ops
