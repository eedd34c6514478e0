// Vector and point operands: V(dx;dy[;angle]), V(A;B), W(angle;length),
// W(angle;point;target), P(x;y), P(-|A;line[;distance]).

#include "interpreter/calculator.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"

namespace {

constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;
// Both the size of the crossings array and the limit handed to Intersect, so the two cannot drift
// apart.
constexpr int kMaxCrossings = 10;

// Null for a missing object as well as for one that is not a point, which lets callers pass a
// lookup result straight in.
const CICGeomPoint* PointOf(const CICDraftObject* o)
{
    return o != nullptr && o->IsPoint() ? dynamic_cast<const CICGeomPoint*>(o->GetGeom()) : nullptr;
}

const CICGeomLine* LineOf(const CICDraftObject* o)
{
    return o != nullptr && o->IsLine() ? dynamic_cast<const CICGeomLine*>(o->GetGeom()) : nullptr;
}

} // namespace

// The outputs are set before any return, so a text that is no vector leaves a zero vector and kind
// -1. Otherwise kind tells how the result arose: 1 for V, 2 for W with a length, 3 for W with a
// target, 4 for P. For P the pair is a position, for the others an offset.
void CICCalculator::CalculateVector(const QString& text, double* dx, double* dy, int* kind)
{
    *dx = 0.0;
    *dy = 0.0;
    *kind = -1;
    if (text.isEmpty() || text == u"-")
        return;
    const QChar form = text[0].toUpper();
    if (form != u'V' && form != u'W' && form != u'P')
        return;
    // Either bracket will do: stored algorithms hold "V(10;20" and read it
    // as if its last character were the closing bracket.
    if (!text.endsWith(u')') && (text.size() < 2 || text[1] != u'('))
        ThrowCalcErrorText(text, kv::FormatStr(IDS_NOT_CALCULATED, text), IDS_NOT_CALCULATED);

    // With ";" as separator, "V(10;20;90)" has last = 10, sep1 = 4 and sep2 = 7, which gives the
    // parts "10", "20" and "90". The part before the end stops one short of last, whatever
    // character stands there.
    const int last = int(text.size()) - 1;
    const int sep1 = FindUnquotedChar(text, 2, m_chSeparator);
    const int sep2 = sep1 >= 0 ? FindUnquotedChar(text, sep1 + 1, m_chSeparator) : -1;
    const QString first = sep1 >= 0 ? text.mid(2, sep1 - 2) : QString();
    const QString second = text.mid(sep1 + 1, (sep2 >= 0 ? sep2 : last) - sep1 - 1);
    const bool three = sep2 >= 0;
    const QString third = three ? text.mid(sep2 + 1, last - sep2 - 1) : QString();

    // Null without a draft or for an empty name; the callers then try to read the part as an
    // expression instead.
    auto find = [&](const QString& name) -> CICDraftObject* {
        return m_pDraft != nullptr && !name.isEmpty() ? m_pDraft->FindObject(name) : nullptr;
    };

    if (form == u'P') {
        CICGeomPoint reference;
        bool hasReference = false;
        // A "-" stands for the calculator's current base point, so no object is looked up for it.
        if (first == u"-") {
            reference = m_basePoint;
            hasReference = true;
        } else if (const CICGeomPoint* p = PointOf(find(first))) {
            reference = *p;
            hasReference = true;
        }
        if (hasReference) {
            // A missing target or one that is not a line gives the origin.
            if (const CICGeomLine* line = LineOf(find(second))) {
                CICGeomPoint out;
                if (three)
                    line->PointAtDistanceFrom(&reference, CalculateScaled(third), &out);
                else
                    line->Project(&reference, &out, nullptr);
                *dx = out.x;
                *dy = out.y;
            }
        } else {
            // Reached when the first part names no point. Both parts are evaluated even if a third
            // follows, but the result then stays at the origin.
            const double x = CalculateScaled(first);
            const double y = CalculateScaled(second);
            if (!three) {
                *dx = x;
                *dy = y;
            }
        }
        *kind = 4;
        return;
    }

    if (form == u'V') {
        // A first part that names a draft object (a variable too) wants two
        // points; any other pair, a missing second object included, gives
        // a zero vector.
        if (CICDraftObject* a = find(first)) {
            const CICGeomPoint* pa = PointOf(a);
            const CICGeomPoint* pb = PointOf(find(second));
            if (pa != nullptr && pb != nullptr) {
                *dx = pb->x - pa->x;
                *dy = pb->y - pa->y;
                *kind = 1;
                // Leaves before the rotation below, so an angle written after two points has no
                // effect.
                return;
            }
        } else {
            *dx = CalculateScaled(first);
            *dy = CalculateScaled(second);
        }
        if (three) {
            CICGeomPoint v(*dx, *dy);
            // Turning about the origin changes the direction and keeps the length. The angle goes
            // through Calculate, not CalculateScaled, because it is not a length.
            v.Rotate(Calculate(third) * kRadiansPerDegree, 0.0, 0.0);
            *dx = v.x;
            *dy = v.y;
        }
        *kind = 1;
        return;
    }

    // W: polar.
    const double angle = Calculate(first);
    // The target form needs both names to be found. If either is missing, control drops to the
    // polar form at the end, which reads the second part as a length and ignores the third.
    if (three) {
        CICDraftObject* from = find(second);
        CICDraftObject* target = find(third);
        if (from != nullptr && target != nullptr) {
            const CICGeomPoint* p = PointOf(from);
            if (p == nullptr) {
                *kind = -1;
                return;
            }
            // Starts level and is then turned about p, so an angle of 0 points along positive x.
            CICGeomSegment direction(p->x, p->y, p->x + 100.0, p->y);
            direction.Rotate(angle * kRadiansPerDegree, p->x, p->y);
            direction.Extend(1, 0.0, nullptr);
            if (const CICGeomLine* line = LineOf(target)) {
                CICGeomPoint crossings[kMaxCrossings];
                const int count = direction.Intersect(line, kMaxCrossings, crossings, nullptr);
                // A line that is not met is reported as an error, unlike an unsuitable object,
                // which only gives kind -1.
                if (count <= 0)
                    ThrowCalcError(IDS_GEOM_NO_INTERSECTION);
                // Picks the crossing with the smallest parameter along the direction: for values
                // 40, 15 and 70 it is the second. The first crossing seeds the comparison, and on
                // a tie the earlier one stays.
                int best = 0;
                double bestT = 0.0;
                for (int i = 0; i < count; ++i) {
                    double t = 0.0;
                    direction.Project(&crossings[i], nullptr, &t);
                    if (i == 0 || t < bestT) {
                        best = i;
                        bestT = t;
                    }
                }
                *dx = crossings[best].x - p->x;
                *dy = crossings[best].y - p->y;
                *kind = 3;
                return;
            }
            if (const CICGeomPoint* t = PointOf(target)) {
                CICGeomPoint foot;
                // Drops the target onto the direction. From (0, 0) at angle 0 a target at (30, 40)
                // has its foot at (30, 0), so the offset is 30 and 0.
                direction.Project(t, &foot, nullptr);
                *dx = foot.x - p->x;
                *dy = foot.y - p->y;
                *kind = 3;
                return;
            }
            *kind = -1;
            // The target exists but is neither a line nor a point.
            return;
        }
    }
    // Only this part is scaled. W(90;50) gives, at a scale of 1, an offset of 0 and 50.
    const double length = CalculateScaled(second);
    *dx = CosDeg(angle) * length;
    *dy = SinDeg(angle) * length;
    *kind = 2;
}
