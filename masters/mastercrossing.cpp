/*
 * Finds the crossings ahead of the ordinary operand walk, so that the question of which one is
 * meant can be settled from the geometry. Both AcceptInput overrides look up the objects named in
 * the answers already stored, intersect the two lines or circles, and let NumberNearClick turn a
 * position into a number. The base AcceptInput then receives that number, or the trimmed text when
 * nothing was changed.
 */
#include "masters/mastercrossing.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"

#include <cmath>

using namespace kv::masters;

namespace {

constexpr int kMaxCrossings = 10;

// The one-based number of the crossing nearest to the clicked position by
// |dx| + |dy|, the earlier one on a tie; the text stays for a typed number
// or without crossings.
bool NumberNearClick(CICInterpretator& interpreter, const CICGeomPoint* points, int count, QString& text)
{
    double x = 0.0, y = 0.0;
    // Only text with a parenthesis is tried as a position, so a typed "2" passes on untouched.
    // Without crossings points[0] must not be read.
    if (count <= 0 || !text.contains(QLatin1Char('('))
        || !ParsePosition(text, interpreter.Calculator().GetSeparator(), &x, &y))
        return false;
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (ManhattanDistance2d(points[i].x, points[i].y, x, y) < ManhattanDistance2d(points[best].x, points[best].y, x, y))
            best = i;
    text = QString::asprintf("%d", best + 1);
    return true;
}

} // namespace

void CICMasterOperatorCrossing::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    if (draft != nullptr && m_nInputState == 0 && (m_nInputCount == 2 || m_nInputCount == 3)) {
        const CICGeomLine* first = LineOf(draft->FindObject(InputName(1)));
        // At count 2 the text is the second line itself, not stored yet; at count 3 that line is
        // stored and the text is the crossing's number or a click.
        const CICGeomLine* second =
            LineOf(draft->FindObject(m_nInputCount == 2 ? NameBeforeQualifier(text) : InputName(2)));
        CICGeomPoint points[kMaxCrossings];
        const int count = first != nullptr && second != nullptr ? first->Intersect(second, kMaxCrossings, points, nullptr)
                                                                : 0;
        if (m_nInputCount == 2 && count == 1) {
            // Only one crossing: nothing to ask. The line is checked as
            // the walk would check it.
            CheckOperand(text, 1);
            // These two inputs and the write replace the base call, so the method returns here;
            // falling through would hand the same line over a second time.
            AddInput(text);
            AddInput(QStringLiteral("1"));
            WriteOperator();
            return;
        }
        if (m_nInputCount == 3 && NumberNearClick(m_interp, points, count, text) && m_pHost != nullptr)
            m_pHost->ReleaseDraftViewButtons();
    }
    CICMasterOperator::AcceptInput(text);
}

void CICMasterOperatorCircleCrossing::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    if (draft != nullptr && m_nInputState == 0 && m_nInputCount == 5) {
        const CICGeomPoint* c1 = PointOf(draft->FindObject(InputName(1)));
        const CICGeomPoint* c2 = PointOf(draft->FindObject(InputName(3)));
        int count = 0;
        CICGeomPoint points[2];
        if (c1 != nullptr && c2 != nullptr) {
            try {
                // Each circle is a full arc from 0 to 2 pi about its centre. Its radius is still
                // an expression, evaluated here, and a failure there ends in the catch with no
                // crossings.
                auto circle = [&](const CICGeomPoint* c, const QString& radius, CICGeomArch& arc) {
                    arc.SetCentre(c->x, c->y);
                    arc.SetRadius(m_interp.Calculator().CalculateScaled(radius));
                    arc.SetStartParam(0.0);
                    arc.SetEndParam(2.0 * kGeomPi);
                };
                CICGeomArch first, second;
                circle(c1, m_arInputs[2], first);
                circle(c2, m_arInputs[4], second);
                count = first.Intersect(&second, 2, points, nullptr);
            } catch (const CException&) {
                count = 0;   // the walk reports what is wrong
            }
        }
        if (NumberNearClick(m_interp, points, count, text) && m_pHost != nullptr)
            m_pHost->ReleaseDraftViewButtons();
    }
    CICMasterOperator::AcceptInput(text);
}
