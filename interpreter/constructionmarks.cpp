// Construction marks beside the objects operators build (direction arrows,
// angle arcs, stars), sized in screen pixels through the draft view, and
// the intermediate nodes of smooth lines.

#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "settings/paramsvuredaruzaz.h"

#include <algorithm>
#include <cmath>

namespace {

using P = CICParamsVuredaruzaz;

// The same index picks the entry in the settings and in the fallback table, so the table must keep
// the order of the marker enumerators. The table serves when the application parameters are absent
// or of another class.
int MarkerSize(int which)
{
    static const int defaults[P::MARKER_SIZE_COUNT] = {4, 40, 60, 20, 20, 8, 5};
    if (auto* params = dynamic_cast<P*>(GetAppParams()))
        return std::max(1, params->m_arMarkerSizes[which]);
    return defaults[which];
}


} // namespace

// A record passed in wins; otherwise the mark goes to the record of the draft's current object.
// Null means there is nothing to attach a mark to, and the mark builders then draw nothing.
BYTE* CICInterpretator::MarkRecord(BYTE* record) const
{
    if (record != nullptr)
        return record;
    if (m_pDraft == nullptr || m_pDraft->GetSheetCount() == 0)
        return nullptr;
    const CICDraftObject* current = m_pDraft->GetCurrentObject();
    return current == nullptr ? nullptr : current->GetRecord();
}

void CICInterpretator::AddAuxDirectionArrow(double x, double y, double angle, CICPreviewList* list, BYTE* record,
                                            int hatch)
{
    if (list == nullptr || (record = MarkRecord(record)) == nullptr)
        return;
    double length = 0.0;
    double width = 0.0;
    if (!PixelsToDraft(MarkerSize(P::MarkerArrowLength), MarkerSize(P::MarkerArrowWidth), &length, &width))
        return;
    // Corners are laid out as if the arrow pointed along +x from (x, y), then turned about that
    // point by the angle.
    auto at = [&](double px, double py) {
        RotatePoint(angle, x, y, px, py);
        return CICGeomPoint(px, py);
    };
    // The tip lies a full length from (x, y) and the base a tenth of it. With length 40 and width
    // 12 the tip is 40 ahead, the base corners 4 ahead and 6 to either side.
    const CICGeomPoint p0 = at(x + length, y);
    const CICGeomPoint p1 = at(x + length / 10, y - width / 2);
    const CICGeomPoint p2 = at(x + length / 10, y + width / 2);
    AddAuxSegment(p0.x, p0.y, p1.x, p1.y, list, record);
    AddAuxSegment(p1.x, p1.y, p2.x, p2.y, list, record);
    AddAuxSegment(p2.x, p2.y, p0.x, p0.y, list, record);
    if (hatch == 1)
        for (int i = 1; i <= 5; ++i) {
            // Five lines from the tip cut the base into six equal parts; for width 12 they meet it
            // at -4, -2, 0, 2 and 4.
            const CICGeomPoint q = at(x + length / 10, y - width / 2 + i * width / 6);
            AddAuxSegment(p0.x, p0.y, q.x, q.y, list, record);
        }
}

void CICInterpretator::AddAuxAngleArc(double x, double y, double angle, CICPreviewList* list, BYTE* record, int hatch)
{
    if (list == nullptr || (record = MarkRecord(record)) == nullptr)
        return;
    double r = 0.0;
    double w = 0.0;
    if (!PixelsToDraft(MarkerSize(P::MarkerAngleRadius), MarkerSize(P::MarkerAngleWidth), &r, &w))
        return;
    // k is the share of the angle where the arrowhead starts. The head takes a fifth of the angle
    // but at most 18 degrees: 60 degrees gives k = 0.8 and a 12 degree head, 180 degrees gives k =
    // 0.9. A zero angle takes the 0.8 branch, so it is never divided by.
    const double k = std::fabs(angle) * 0.2 > kGeomPi / 10 ? 1.0 - (kGeomPi / 10) / std::fabs(angle) : 0.8;
    auto arc = [&](double radius, double a1, double a2) {
        CICGeomArch a;
        a.SetCentre(x, y);
        a.SetRadius(radius);
        // A negative angle puts the end before the start, so the two are sorted.
        a.SetStartParam(std::min(a1, a2));
        a.SetEndParam(std::max(a1, a2));
        AddAuxGeometry(&a, list, record);
    };
    auto polar = [&](double direction, double radius) {
        return CICGeomPoint(x + radius * std::cos(direction), y + radius * std::sin(direction));
    };
    auto segment = [&](const CICGeomPoint& a, const CICGeomPoint& b) { AddAuxSegment(a.x, a.y, b.x, b.y, list, record); };

    arc(r, 0.0, k * angle);
    segment(polar(k * angle, r), polar(angle, r + w / 2));
    arc(r + w, 0.0, k * angle);
    if (hatch == 1) {
        arc(r + w / 2, 0.0, angle);
        // At a quarter and three quarters of the width the head's slanted edges are about halfway
        // to the tip, so these arcs stop there; the middle arc reaches the tip.
        arc(r + w / 4, 0.0, (1 + k) / 2 * angle);
        arc(r + 3 * w / 4, 0.0, (1 + k) / 2 * angle);
    }
    segment(polar(angle, r + w / 2), polar(k * angle, r + w));
    segment(polar(0.0, r), polar(0.0, r + w));
    segment(CICGeomPoint(x, y), polar(0.0, r + w / 2));
    segment(CICGeomPoint(x, y), polar(angle, r + w / 2));
}

void CICInterpretator::AddAuxPointMark(double x, double y, CICPreviewList* list, BYTE* record, double factor)
{
    if (list == nullptr || (record = MarkRecord(record)) == nullptr)
        return;
    const int pixels = RoundToInt(MarkerSize(P::MarkerStarRadius) * factor);
    const int n = std::max(3, MarkerSize(P::MarkerStarRays));
    double s = 0.0;
    double unused = 0.0;
    if (!PixelsToDraft(pixels, pixels, &s, &unused))
        return;
    for (int i = 0; i < n; ++i) {
        // Each stroke is a full diameter, so n strokes share half a turn: five of them stand 36
        // degrees apart.
        const double a = i * kGeomPi / n;
        const double dx = s / 2 * std::cos(a);
        const double dy = s / 2 * std::sin(a);
        AddAuxSegment(x - dx, y - dy, x + dx, y + dy, list, record);
    }
}

void CICInterpretator::AddAuxSplainMarks(const std::vector<CICGeomPoint>& points, const CICGeomPoint* cut1,
                                         const CICGeomPoint* cut2, CICPreviewList* list, BYTE* record)
{
    if (list == nullptr || (record = MarkRecord(record)) == nullptr || points.size() < 2)
        return;
    CICGeomSplain splain;
    for (const CICGeomPoint& p : points)
        splain.AddNode(p, SplainPointNode);
    splain.Rebuild(0);
    if (cut1 != nullptr && cut2 != nullptr)
        splain.CutByPoints(cut1, cut2);
    // End nodes get no mark, so a line of two nodes shows none.
    for (int i = 1; i + 1 < splain.GetNodeCount(); ++i) {
        double nx = 0.0;
        double ny = 0.0;
        splain.GetNodeXY(i, &nx, &ny);
        AddAuxPointMark(nx, ny, list, record, 0.33);
    }
}

// Copies the source nodes into target with extra nodes between them and returns the new count. The
// target is cleared first, so it must not be the source itself.
int CICInterpretator::DensifySplainNodes(const CICGeomSplain& source, CICGeomSplain& target)
{
    target.Clear();
    const int count = source.GetNodeCount();
    if (count == 0)
        return 0;
    int operand = 0;
    const double addStep = m_pDraft != nullptr ? m_pDraft->GetSplainAddStep() : 0.0;
    const double angleDist = m_pDraft != nullptr ? m_pDraft->GetSplainAngleDist() : 0.0;
    for (int b = 0; b + 1 < count; ++b) {
        // An operand governs the spans from its m_nValue up to that of the next one, which needs
        // ascending values. With values 0, 2 and 5, spans 0 and 1 use the first operand and spans
        // 2 to 4 the second.
        while (operand + 1 < m_nOperands && b >= GetOperand(operand + 1).m_nValue)
            ++operand;
        CICGeomPoint p;
        eICGeomSplainPointType type = SplainPointNode;
        double t1 = 0.0;
        source.GetNode(b, &p, &type, &t1);
        target.AddNode(p, type);
        const double t2 = source.GetNodeParam(b + 1);

        long long n = 0;
        const CICOperand* op = operand < m_nOperands ? &GetOperand(operand) : nullptr;
        // A point operand with a second part states the number of extra nodes itself and overrides
        // the draft's step; unreadable or negative text gives none.
        if (op != nullptr && op->m_nParts >= 2 && op->m_pObject != nullptr && op->m_pObject->IsPoint()) {
            bool ok = false;
            n = op->m_arParts[1].trimmed().toLongLong(&ok);
            if (!ok || n < 0)
                n = 0;
        } else if (addStep > 0.0) {
            const double q = (t2 - t1) / addStep;
            // The fraction is dropped: a span of 25 with step 10 gets two nodes. The cap comes
            // before the cast because converting an oversized double to an integer is undefined.
            n = q > 0 ? (long long)std::min(q, 1.0e6) : 0;
        }
        // Keep a typing slip from making millions of nodes.
        n = std::min<long long>(n, 10000);
        // Spans shorter than 1.1 times the angle distance stay undivided, even when an operand
        // states a count.
        if (std::fabs(t2 - t1) >= 1.1 * angleDist && n + 1 > 1) {
            // n nodes make n + 1 equal parts, so none falls on an end: a span from 0 to 30 with n
            // = 2 gets nodes at 10 and 20.
            const double step = std::fabs(t2 - t1) / double(n + 1);
            for (long long k = 1; k <= n; ++k) {
                double x = 0.0;
                double y = 0.0;
                source.GetPointAt(t1 + double(k) * step, &x, &y);
                target.AddNode(CICGeomPoint(x, y), SplainPointAdded);
            }
        }
    }
    // The loop adds only the start node of each span, so the final node is added here; for a
    // one-node source it is the only one.
    CICGeomPoint last;
    eICGeomSplainPointType type = SplainPointNode;
    double t = 0.0;
    source.GetNode(count - 1, &last, &type, &t);
    target.AddNode(last, type);
    target.Rebuild(0);
    return target.GetNodeCount();
}
