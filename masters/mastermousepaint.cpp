/*
 * Turns clicked or typed positions into a block of algorithm rows: free-hand points and lines tied
 * to up to two anchors, or whole pieces with borders, notches, pins, grain and basting lines.
 * Positions are kept as text in m_arInputs, with their kinds in a parallel list. AcceptInput adds
 * to both, chooses the kind that follows and redraws the preview; StepBack takes the last entry
 * off both. WriteOperator walks the lists from the start, names points and lines and passes the
 * rows to WriteBlock. The lists have to stay in step, or kinds would be applied to the wrong
 * positions.
 */
#include "masters/mastermousepaint.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Prompts of the drawing kinds of the free-hand master.
unsigned KindPrompt(int kind)
{
    switch (kind) {
    case 1: return 16391;
    case 2: return 16392;
    case 3: return 16600;
    case 4: return 16870;
    case 5: return 16872;
    default: return 16873;
    }
}

// Prompts of the modes of the piece drawing master.
unsigned ModePrompt(int mode)
{
    // Indexed by the mode's number, so the order here must follow the mode values. A mode outside
    // 0 to 9 gets the prompt of mode 0.
    static const unsigned prompts[] = {16888, 16889, 16889, 16889, 16890, 16891, 16894, 16892, 16893, 16893};
    return mode >= 0 && mode < 10 ? prompts[mode] : 16888;
}

} // namespace

// Named, not anonymous: a piece's drawing state keeps points of this type.
namespace mousepaint {
struct XY
{
    double x = 0.0;
    double y = 0.0;
};
} // namespace mousepaint

namespace {

using mousepaint::XY;

// The side of c against the line through a and b.
double Side(const XY& a, const XY& b, const XY& c)
{
    // The cross product of ab and ac: positive on one side, negative on the other, 0 on the line.
    // For a (0,0), b (2,0) and c (1,3) it is 2 * 3 - 0 * 1 = 6; with c at (1,-3) it is -6.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Edges that cross each other properly (touching ends do not count).
bool EdgesCross(const XY& a, const XY& b, const XY& c, const XY& d)
{
    const double d1 = Side(a, b, c), d2 = Side(a, b, d), d3 = Side(c, d, a), d4 = Side(c, d, b);
    // The tolerance grows with the size of both edges, as the cross products do, so large and
    // small drawings are judged alike.
    const double eps = 1e-9 * (1.0 + std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) * (1.0 + std::fabs(d.x - c.x) + std::fabs(d.y - c.y));
    // The ends of either edge must lie on opposite sides of the other, beyond the tolerance. For
    // (0,0)-(2,2) and (0,2)-(2,0) the four values are 4, -4, -4 and 4, a crossing. A value near 0,
    // from an end that touches, fails the test.
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// A closed outline whose edges cross.
bool OutlineCrosses(const std::vector<XY>& points)
{
    const size_t n = points.size();
    // A triangle has no two edges without a common corner, so there is nothing to compare.
    if (n < 4)
        return false;
    // Compares pairs of edges that are not neighbours; edge i runs from point i to the next, and
    // the last one back to point 0. In the outline (0,0), (2,2), (2,0), (0,2) edges 0 and 2 cross.
    // The work grows with the square of the number of points.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;   // neighbours over the closing edge
            if (EdgesCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return true;
        }
    return false;
}

// The next kind in a run of corners and smooth points (a contour, a
// basting line): the click makes a corner (left) or a smooth point, and
// the position just taken gets that kind; Shift starts a new run there.
int NextInRun(int& last, int start, int corner, int smooth, bool left, bool shift)
{
    // With Shift the mouse button does not matter: the position becomes a start and the next one
    // is expected to be a corner.
    if (shift) {
        last = start;
        return corner;
    }
    last = left ? corner : smooth;
    return last;
}

QString JoinItems(const QStringList& items)
{
    return items.join(QLatin1Char(' ')).trimmed();
}

} // namespace

// ============================================================== free-hand drawing

CICMasterOperatorMultipleMousePaint::CICMasterOperatorMultipleMousePaint(CICInterpretator& interpreter,
                                                                         CICInterpreterDocument* document,
                                                                         CICMasterHost* host)
    : CICMasterOperatorMultipleMousePaint(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleMousePaint::InitOperands();
}

// Leaves the operands unset, so that a derived master can install its own chain; the public
// constructor adds the one with two anchors.
CICMasterOperatorMultipleMousePaint::CICMasterOperatorMultipleMousePaint(CICInterpretator& interpreter,
                                                                         CICInterpreterDocument* document,
                                                                         CICMasterHost* host, const QString& title)
    : CICMasterOperatorMultiple(interpreter, document, host, title)
{
}

// Two anchors come first and then positions that repeat. The rest of the class relies on this:
// inputs 0 and 1 are names and positions start at index 2.
void CICMasterOperatorMultipleMousePaint::InitOperands()
{
    First(7, IDS_FIRST_ANCHOR)->NextOperand(7, IDS_SECOND_ANCHOR)->NextOperand(24, IDS_POSITION)->LoopBack(0);
}

// Reads the form a click is sent in, such as L(12.5;7): one letter, then x and y in brackets. The
// letter is not checked here; TakePosition looks at it. False means the text was typed or is
// damaged.
bool CICMasterOperatorMultipleMousePaint::ReadMousePosition(const QString& text, double* x, double* y)
{
    if (text.size() < 5 || text.at(1) != QLatin1Char('(') || !text.endsWith(QLatin1Char(')')))
        return false;
    // In L(12.5;7) the separator is at index 6, so x is the 4 characters from index 2 and y the 1
    // character between it and the closing bracket.
    const qsizetype separator = text.indexOf(QLatin1Char(';'), 2);
    if (separator < 0)
        return false;
    bool okX = false, okY = false;
    *x = text.mid(2, separator - 2).trimmed().toDouble(&okX);
    *y = text.mid(separator + 1, text.size() - separator - 2).trimmed().toDouble(&okY);
    return okX && okY;
}

// The form in which positions are stored among the inputs: 12.5 and 7 become 12.500000:7.000000.
// Six decimals are kept, and the preview and the rows both start from these rounded values.
QString CICMasterOperatorMultipleMousePaint::PositionText(double x, double y)
{
    return kv::Sprintf(QStringLiteral("%lf:%lf"), x, y);
}

// Reverse of PositionText. A text without a colon, such as an anchor's name, gives false and
// leaves x and y as they were.
bool CICMasterOperatorMultipleMousePaint::ReadPositionText(const QString& text, double* x, double* y)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    bool okX = false, okY = false;
    *x = text.left(colon).toDouble(&okX);
    *y = text.mid(colon + 1).toDouble(&okY);
    return okX && okY;
}

// Brings both ways of giving a position to the same stored text. A click is taken as it is; a
// typed one is evaluated by the calculator, so formulas may stand on either side of the colon.
QString CICMasterOperatorMultipleMousePaint::TakePosition(const QString& text, bool* left) const
{
    double x = 0.0, y = 0.0;
    if (ReadMousePosition(text, &x, &y)) {
        *left = text.startsWith(QLatin1Char('L'));
        return PositionText(x, y);
    }
    // Typed: x and y in the document's unit, as every typed length; a
    // typed position counts as a left click.
    *left = true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    CICCalculator& calculator = m_interp.Calculator();
    x = calculator.CalculateScaled(colon < 0 ? text : text.left(colon));
    // A typed text without a colon is x alone, and y is 0.
    y = colon < 0 ? 0.0 : calculator.CalculateScaled(text.mid(colon + 1));
    return PositionText(x, y);
}

// Divides by the unit factor, which undoes the scaling of typed input: with a factor of 10 a held
// 50:20 is shown as 5:2. A text that is no position, or a factor of 0, gives the text back
// unchanged.
QString CICMasterOperatorMultipleMousePaint::TypedPosition(const QString& held) const
{
    double x = 0.0, y = 0.0;
    const double f = m_interp.Calculator().GetUnitFactor();
    if (!ReadPositionText(held, &x, &y) || f == 0.0)
        return held;
    return PositionText(x / f, y / f);
}

// Checks the index against the count, so callers may pass one that is out of range. On false for
// the index x and y are untouched.
bool CICMasterOperatorMultipleMousePaint::PositionOf(int index, double* x, double* y) const
{
    return index >= 0 && index < m_nInputCount && ReadPositionText(m_arInputs[index], x, y);
}

int CICMasterOperatorMultipleMousePaint::Reset()
{
    CICMasterOperatorMultiple::Reset();
    ShowKindPrompt();
    return 1;
}

// Two anchors, given or answered with a dash, and at least one position.
int CICMasterOperatorMultipleMousePaint::IsComplete() const
{
    return m_nInputCount > 2 ? 1 : 0;
}

// The kind's prompt replaces the ordinary one once both anchors are answered; plain points keep
// the prompt of the operand.
QString CICMasterOperatorMultipleMousePaint::GetOperandPrompt() const
{
    if (m_nInputCount > 1 && m_nKind != eMousePaintPoint)
        return kv::LoadStr(KindPrompt(m_nKind));
    return CICMasterOperatorMultiple::GetOperandPrompt();
}

QString CICMasterOperatorMultipleMousePaint::SaidInput(int, const QString& text) const
{
    // An anchor's name has no colon and is said as it is.
    return TypedPosition(text);
}

void CICMasterOperatorMultipleMousePaint::ShowKindPrompt(const QString& text)
{
    SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
    if (!text.isEmpty())
        AppendInputText(text);
}

// The first two answers are anchors, the rest positions. A position is stored with the kind in
// force, and the switch then picks the next kind and, within a run, may still correct the one just
// stored.
void CICMasterOperatorMultipleMousePaint::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    const int n = m_nInputCount;
    if (n < 2) {
        // No anchor: "-", also for an empty answer.
        if (text.isEmpty())
            text = QStringLiteral("-");
        CICMasterOperatorMultiple::AcceptInput(text);
        // An unchanged count means the base class did not take the input, so neither anchor nor
        // kind may change.
        if (m_nInputCount == n)
            return;
        (n == 0 ? m_strFirstAnchor : m_strSecondAnchor) = text == QStringLiteral("-") ? QString() : text;
        // A kind kept by StepBack for this anchor comes back into force; otherwise drawing starts
        // with plain points. The kept kind is used up here, with -1 for none.
        m_nKind = m_arAnchorKinds[n] >= 0 ? m_arAnchorKinds[n] : eMousePaintPoint;
        m_arAnchorKinds[n] = -1;
        // The prompt of the kind now in force.
        ShowKindPrompt();
        RebuildTempObjects();
        return;
    }
    if (text.isEmpty()) {
        // Enter on an empty line ends the drawing.
        Complete();
        return;
    }
    bool left = false;
    // Both the position and the state of Shift are taken before the base call, because the kind
    // switch below needs them after it.
    const QString position = TakePosition(text, &left);
    const bool shift = m_pDocument != nullptr && m_pDocument->IsShiftDown();
    CICMasterOperatorMultiple::AcceptInput(position);
    if (m_nInputCount == n)
        return;
    // Pushed after the position has been accepted, so m_arKinds[i] belongs to input i + 2.
    m_arKinds.push_back(m_nKind);
    // A reference into the list, so that a run can change the kind of the position just taken.
    int& last = m_arKinds.back();
    switch (m_nKind) {
    case eMousePaintSegmentStart: m_nKind = eMousePaintSegmentEnd; break;
    case eMousePaintSegmentEnd: m_nKind = eMousePaintSegmentStart; break;
    case eMousePaintSmoothStart: m_nKind = eMousePaintSmoothNext; break;
    case eMousePaintSmoothNext:
        // The position starts a new smooth line instead of continuing the old one; the kind in
        // force stays as it is.
        if (shift)
            last = eMousePaintSmoothStart;
        break;
    case eMousePaintContourStart: m_nKind = left ? eMousePaintContourCorner : eMousePaintContourSmooth; break;
    case eMousePaintContourCorner:
    case eMousePaintContourSmooth:
        // A left, a right and a left click give start, smooth and corner. The second was stored as
        // a corner, as the first click foretold, and is corrected to smooth by its own button.
        m_nKind = NextInRun(last, eMousePaintContourStart, eMousePaintContourCorner, eMousePaintContourSmooth, left,
                            shift);
        break;
    default: break;
    }
    ShowKindPrompt();
    RebuildTempObjects();
}

// Restores the state from before the last input. Before a position that is the kind stored with
// it; before an anchor the kind in force is put aside, so that answering the anchor again brings
// it back.
void CICMasterOperatorMultipleMousePaint::StepBack()
{
    const int n = m_nInputCount;
    if (n == 1)
        m_strFirstAnchor.clear();
    else if (n == 2)
        m_strSecondAnchor.clear();
    if (n == 1 || n == 2)
        m_arAnchorKinds[n - 1] = m_nKind;
    if (!m_arKinds.empty()) {
        m_nKind = m_arKinds.back();
        m_arKinds.pop_back();
    }
    // A position goes back to the input line as it would be typed.
    const QString last = n > 2 ? TypedPosition(m_arInputs.value(n - 1)) : m_arInputs.value(n - 1);
    CICMasterOperatorMultiple::StepBack();
    if (n > 0)
        ShowKindPrompt(last);
    RebuildTempObjects();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

// Switches kind between two positions. A segment or line in progress is continued if its own kind
// is chosen again; a different choice starts a new one. An answer outside the list changes
// nothing.
void CICMasterOperatorMultipleMousePaint::ChooseDrawKind()
{
    if (m_pHost == nullptr)
        return;
    const QStringList kinds = {kv::LoadStr(IDS_KIND_POINT), kv::LoadStr(IDS_KIND_SEGMENT), kv::LoadStr(IDS_KIND_SMOOTH),
                               kv::LoadStr(IDS_KIND_CONTOUR)};
    const int chosen = m_pHost->ChooseFromList(m_strTitle, kinds, 0);
    switch (chosen) {
    case 0: m_nKind = eMousePaintPoint; break;
    case 1:
        if (m_nKind != eMousePaintSegmentEnd)
            m_nKind = eMousePaintSegmentStart;
        break;
    case 2:
        if (m_nKind != eMousePaintSmoothNext)
            m_nKind = eMousePaintSmoothStart;
        break;
    case 3:
        if (m_nKind != eMousePaintContourCorner && m_nKind != eMousePaintContourSmooth)
            m_nKind = eMousePaintContourStart;
        break;
    default: return;
    }
    // A kind chosen now stands over one a step back kept.
    m_arAnchorKinds[0] = m_arAnchorKinds[1] = -1;
    ShowKindPrompt();
}

// One geometry may give several preview objects; they are moved from the local list to the
// master's temporary ones. Without a draft the record passed is null.
void CICMasterOperatorMultipleMousePaint::AddTempGeometry(const CICGeomObject& geom)
{
    CICPreviewList list;
    CICDraft* draft = Draft();
    m_interp.AddAuxGeometry(&geom, &list, draft != nullptr ? draft->GetCurRecordPtr() : nullptr);
    for (auto& object : list)
        AddTempObject(std::move(object));
}

void CICMasterOperatorMultipleMousePaint::AddTempSplain(const std::vector<CICGeomPoint>& nodes)
{
    CICGeomSplain splain;
    for (const CICGeomPoint& p : nodes)
        splain.AddNode(p, SplainPointNode);
    // The curve is computed from its nodes here, so this has to follow the last AddNode and
    // precede the preview.
    splain.Rebuild(0);
    AddTempGeometry(splain);
}

void CICMasterOperatorMultipleMousePaint::ShowTempObjects()
{
    if (m_pHost == nullptr)
        return;
    const int count = int(GetTempObjects().size());
    // Temporary objects are addressed by negative numbers: the first is sent as -1, the third as
    // -3. Zero stays out of use.
    for (int i = 0; i < count; ++i)
        m_pHost->SendMessageToDraftViews(WM_HIGHLIGHT_OBJECT, 0, -(i + 1));
}

// Discards the preview and builds it anew from the inputs, so that StepBack and AcceptInput need
// no changes of their own to it. The three passes for segments, smooth lines and contours follow
// the same grouping as WriteOperator and must be changed together with it.
void CICMasterOperatorMultipleMousePaint::RebuildTempObjects()
{
    ClearTempObjects();
    // Anchors are shown as copies, so the draft's own objects are not handed over to the list of
    // temporary ones.
    for (const QString& name : {m_strFirstAnchor, m_strSecondAnchor})
        if (CICDraftObject* anchor = FindObject(name))
            AddTempObject(anchor->MakeCopy());
    std::vector<CICGeomPoint> points;
    for (int i = 2; i < m_nInputCount; ++i) {
        double x = 0.0, y = 0.0;
        PositionOf(i, &x, &y);
        points.emplace_back(x, y);
        AddTempGeometry(points.back());
    }
    const std::vector<int>& k = m_arKinds;
    const size_t n = std::min(points.size(), k.size());
    // A segment needs a start directly followed by an end; a start still waiting for its end shows
    // as a point.
    for (size_t i = 1; i < n; ++i)
        if (k[i - 1] == eMousePaintSegmentStart && k[i] == eMousePaintSegmentEnd)
            AddTempGeometry(CICGeomSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
    for (size_t i = 0; i + 1 < n; ++i) {
        if (k[i] != eMousePaintSmoothStart || k[i + 1] != eMousePaintSmoothNext)
            continue;
        std::vector<CICGeomPoint> nodes {points[i]};
        // Collects the run that follows the start. Afterwards i is set to j - 1, so that the
        // loop's own step resumes at the first position outside the run.
        size_t j = i + 1;
        for (; j < n && k[j] == eMousePaintSmoothNext; ++j)
            nodes.push_back(points[j]);
        AddTempSplain(nodes);
        i = j - 1;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (k[i] != eMousePaintContourStart
            || (k[i + 1] != eMousePaintContourCorner && k[i + 1] != eMousePaintContourSmooth))
            continue;
        std::vector<CICGeomPoint> piece {points[i]};
        size_t j = i + 1;
        for (; j < n && (k[j] == eMousePaintContourCorner || k[j] == eMousePaintContourSmooth); ++j) {
            piece.push_back(points[j]);
            // A corner ends one curve and begins the next at the same point. For start, smooth,
            // corner, smooth the curve through positions 0, 1 and 2 is drawn, and the one begun at
            // 2 waits for its corner.
            if (k[j] == eMousePaintContourCorner) {
                AddTempSplain(piece);
                piece = {points[j]};
            }
        }
        i = j - 1;
    }
    ShowTempObjects();
}

// Writes a begin text, a point row for each position, then segments, smooth lines and contours,
// and an end text. Points come before lines because the line rows name them.
void CICMasterOperatorMultipleMousePaint::WriteOperator()
{
    CICDraft* draft = Draft();
    if (draft == nullptr || m_nInputCount <= 2)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    const double f = m_interp.Calculator().GetUnitFactor();
    std::vector<Row> rows;
    // Rows with the id -1 hold the texts that open and close the block.
    rows.push_back({-1, BeginText()});

    // A lone second anchor serves as the first.
    QString nameA = m_strFirstAnchor.isEmpty() ? m_strSecondAnchor : m_strFirstAnchor;
    QString nameB = m_strFirstAnchor.isEmpty() ? QString() : m_strSecondAnchor;
    // Finds the coordinates of an anchor. False for a name not in the draft or an object whose
    // geometry is no point; such an anchor is dropped below.
    const auto pointOf = [this](const QString& name, XY* p) {
        const auto* g = dynamic_cast<const CICGeomPoint*>(FindObject(name) != nullptr ? FindObject(name)->GetGeom() : nullptr);
        if (g == nullptr)
            return false;
        p->x = g->x;
        p->y = g->y;
        return true;
    };
    XY a, b;
    if (!nameA.isEmpty() && !pointOf(nameA, &a))
        nameA.clear();
    if (!nameB.isEmpty() && !pointOf(nameB, &b))
        nameB.clear();
    // Two anchors in practically one place give no direction to measure along, and the division
    // further down would fail; the first one alone is used then.
    if (!nameA.isEmpty() && !nameB.isEmpty() && std::fabs(b.x - a.x) + std::fabs(b.y - a.y) < 0.0001)
        nameB.clear();

    QStringList names;
    for (int i = 2; i < m_nInputCount; ++i) {
        XY p;
        PositionOf(i, &p.x, &p.y);
        // Named in the order of the positions, so names[i] goes with m_arKinds[i] in the line
        // passes below.
        const QString name = draft->NewPointName(1);
        names << name;
        QString base = QStringLiteral("-"), x, y;
        // Without an anchor the point is absolute, with the dash as its base; lengths are divided
        // by the unit factor to stand in the document's unit.
        if (nameA.isEmpty()) {
            x = Number(p.x / f);
            y = Number(p.y / f);
        } else if (nameB.isEmpty()) {
            base = nameA;
            // With one anchor the point is written as an offset from it.
            x = Number((p.x - a.x) / f);
            y = Number((p.y - a.y) / f);
        } else {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double d2 = dx * dx + dy * dy;
            // With two anchors t is the share of the way from a to b at which the foot of the
            // perpendicular from p lies, and s the distance from there as a share of the length
            // ab. For a (0,0), b (10,0) and p (5,2), t is 0.5 and s is 0.2.
            const double t = d2 < draft->GetCalculatorStep() ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / d2;
            const double fx = a.x + t * dx, fy = a.y + t * dy;
            // Divides by dx, or by dy when the anchors stand above one another; after the distance
            // test above one of the two is large enough.
            const double s = std::fabs(dx) > 0.0001 ? (p.y - fy) / dx : -(p.x - fx) / dy;
            // The row gets a formula on the anchors' coordinates, so the point moves, turns and
            // scales with them. In the example above x is 0 + 0.5 * 10 + 0.2 * 0 = 5 and y is 0 +
            // 0.5 * 0 + 0.2 * 10 = 2. As t and s are ratios, no unit factor is applied.
            x = kv::Sprintf(QStringLiteral("x(%s)+%lf*(x(%s)-x(%s))+%lf*(y(%s)-y(%s))"), nameA, t, nameB, nameA, s,
                            nameA, nameB);
            y = kv::Sprintf(QStringLiteral("y(%s)+%lf*(y(%s)-y(%s))+%lf*(x(%s)-x(%s))"), nameA, t, nameB, nameA, s,
                            nameB, nameA);
        }
        rows.push_back({OP_POINT, name + QLatin1Char(' ') + base + QLatin1Char(' ') + x + QLatin1Char(' ') + y});
    }

    const std::vector<int>& k = m_arKinds;
    const size_t n = std::min(k.size(), size_t(names.size()));
    // The row lists the line's new name and its two points.
    for (size_t i = 1; i < n; ++i)
        if (k[i - 1] == eMousePaintSegmentStart && k[i] == eMousePaintSegmentEnd)
            rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + names[i - 1] + QLatin1Char(' ') + names[i]});
    for (size_t i = 0; i + 1 < n; ++i) {
        if (k[i] != eMousePaintSmoothStart || k[i + 1] != eMousePaintSmoothNext)
            continue;
        QStringList items {draft->NewLineName(1), names[i]};
        size_t j = i + 1;
        for (; j < n && k[j] == eMousePaintSmoothNext; ++j)
            items << names[j];
        rows.push_back({OP_SMOOTH_LINE, JoinItems(items)});
        i = j - 1;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (k[i] != eMousePaintContourStart
            || (k[i + 1] != eMousePaintContourCorner && k[i + 1] != eMousePaintContourSmooth))
            continue;
        QStringList piece {draft->NewLineName(1), names[i]};
        size_t j = i + 1;
        for (; j < n && (k[j] == eMousePaintContourCorner || k[j] == eMousePaintContourSmooth); ++j) {
            piece << names[j];
            if (k[j] == eMousePaintContourCorner) {
                // A piece holds the line's name and its points: 3 items are two points and make a
                // straight segment, more make a smooth line.
                rows.push_back({piece.size() > 3 ? int(OP_SMOOTH_LINE) : int(OP_SEGMENT), JoinItems(piece)});
                piece = QStringList {draft->NewLineName(1), names[j]};
            }
        }
        // What follows the last corner of the run writes no line, just as the preview leaves it
        // out; its points have their rows already.
        i = j - 1;
    }
    rows.push_back({-1, EndText()});
    WriteBlock(rows);
}

// ============================================================== piece drawing

struct CICMasterOperatorMultipleMousePaintDetal::PieceState
{
    QStringList openBorder;   // line name, then its points
    // Points and lines in turn, as the piece row lists them: first point, line, point, line,
    // point.
    QStringList border;
    QStringList notches, pins, grain, basting;
    std::vector<QStringList> bastingSets;
    QStringList openBasting;
    QString firstName, lastCorner, grainStart;
    XY first, corner;
    bool hasFirst = false, hasCorner = false;
    std::vector<XY> outline;   // border positions from the first point on
    // How many outline positions there were at the last corner; smooth points clicked after it
    // belong to no finished line.
    size_t outlineAtCorner = 0;
};

// Goes through the base constructor that sets no operands. The table needs its fields before the
// first row can be added, and piece 0 has that row from the start.
CICMasterOperatorMultipleMousePaintDetal::CICMasterOperatorMultipleMousePaintDetal(CICInterpretator& interpreter,
                                                                                   CICInterpreterDocument* document,
                                                                                   CICMasterHost* host)
    : CICMasterOperatorMultipleMousePaint(interpreter, document, host, kv::LoadStr(IDS_TITLE_DETAL))
{
    m_pieces.CreateFields();
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colName)->SetReadOnly(0);
    AddPieceRow();
    CICMasterOperatorMultipleMousePaintDetal::InitOperands();
}

QString CICMasterOperatorMultipleMousePaintDetal::FrameTitle() const
{
    return kv::LoadStr(IDS_TITLE);
}

// No anchors here: positions start at index 0, so inputs, kinds and piece numbers share one index.
void CICMasterOperatorMultipleMousePaintDetal::InitOperands()
{
    First(24, IDS_POSITION)->LoopBack(0);
}

int CICMasterOperatorMultipleMousePaintDetal::IsComplete() const
{
    return m_nInputCount > 0 ? 1 : 0;
}

QString CICMasterOperatorMultipleMousePaintDetal::GetOperandPrompt() const
{
    return kv::LoadStr(ModePrompt(m_nMode));
}

// Calls the common base class and passes over the free-hand version, which would take the first
// two inputs for anchors. The mode in force and the piece number are stored with the position,
// then the next mode is chosen.
void CICMasterOperatorMultipleMousePaintDetal::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        Complete();
        return;
    }
    bool left = false;
    const QString position = TakePosition(text, &left);
    const bool shift = m_pDocument != nullptr && m_pDocument->IsShiftDown();
    const bool ctrl = m_bAlternativePick || (m_pDocument != nullptr && m_pDocument->IsCtrlDown());
    // Serves for one position and is cleared even if the base class then refuses the input.
    m_bAlternativePick = 0;
    const int n = m_nInputCount;
    CICMasterOperatorMultiple::AcceptInput(position);
    if (m_nInputCount == n)
        return;
    m_arDetalKinds.push_back(m_nMode);
    m_arPieceNumbers.push_back(m_nPiece);
    int& last = m_arDetalKinds.back();
    // Left gives a corner; another button gives a notch with Ctrl or the alternative pick, and a
    // smooth point without.
    const int border = left ? eDetalBorderCorner : ctrl ? eDetalBorderNotch : eDetalBorderSmooth;
    switch (m_nMode) {
    case eDetalBorderStart: m_nMode = border; break;
    case eDetalBorderCorner:
    case eDetalBorderSmooth:
    case eDetalBorderNotch:
        m_nMode = border;
        // The stored mode was foretold by the previous click, so the position gets its kind from
        // its own click. Start, right and left thus give start, smooth and corner.
        last = border;
        break;
    case eDetalGrainStart: m_nMode = eDetalGrainEnd; break;
    case eDetalGrainEnd: m_nMode = eDetalGrainStart; break;
    case eDetalBastingStart: m_nMode = left ? eDetalBastingCorner : eDetalBastingSmooth; break;
    case eDetalBastingCorner:
    case eDetalBastingSmooth:
        m_nMode = NextInRun(last, eDetalBastingStart, eDetalBastingCorner, eDetalBastingSmooth, left, shift);
        break;
    default: break;
    }
    ShowKindPrompt();
    RebuildTempObjects();
}

// Takes back the mode and the piece number with the position, so stepping back across the start of
// a new piece returns to the one before. The table row of the later piece stays.
void CICMasterOperatorMultipleMousePaintDetal::StepBack()
{
    const int n = m_nInputCount;
    if (!m_arDetalKinds.empty()) {
        m_nMode = m_arDetalKinds.back();
        m_nPiece = m_arPieceNumbers.back();
        m_arDetalKinds.pop_back();
        m_arPieceNumbers.pop_back();
    }
    // A position goes back to the input line as it would be typed.
    const QString last = n > 0 ? TypedPosition(m_arInputs.value(n - 1)) : QString();
    CICMasterOperatorMultiple::StepBack();
    ShowKindPrompt(last);
    RebuildTempObjects();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

void CICMasterOperatorMultipleMousePaintDetal::SelectActionGroup(int group)
{
    m_nActionGroup = group;
    ApplyGroup(group);
    ShowKindPrompt();
}

// Carries out a group chosen in the list or set from outside. Choosing the group that is being
// drawn keeps a corner, smooth or grain end mode, so the line goes on instead of starting over.
void CICMasterOperatorMultipleMousePaintDetal::ApplyGroup(int group)
{
    switch (group) {
    case 0:
        if (m_nMode != eDetalBorderCorner && m_nMode != eDetalBorderSmooth)
            m_nMode = eDetalBorderStart;
        break;
    case 1:
        if (m_nMode != eDetalGrainEnd)
            m_nMode = eDetalGrainStart;
        break;
    case 2:
        if (m_nMode != eDetalBastingCorner && m_nMode != eDetalBastingSmooth)
            m_nMode = eDetalBastingStart;
        break;
    case 3: m_nMode = eDetalPin; break;
    case 4:
        // The number goes up before the row is added, because AddPieceRow works for the current
        // piece.
        ++m_nPiece;
        m_nMode = eDetalBorderStart;
        AddPieceRow();
        break;
    case 5: EditPieceProperties(); break;
    // Moves on to the next group in a round: border, grain, basting, pins and back. From pins it
    // returns to a border corner and not to a start, so the border begun earlier is continued when
    // the rows are written.
    case 9:
        switch (m_nMode) {
        case eDetalBorderCorner:
        case eDetalBorderSmooth: m_nMode = eDetalGrainStart; break;
        case eDetalGrainStart:
        case eDetalGrainEnd: m_nMode = eDetalBastingStart; break;
        case eDetalPin: m_nMode = eDetalBorderCorner; break;
        case eDetalBastingStart:
        case eDetalBastingCorner:
        case eDetalBastingSmooth: m_nMode = eDetalPin; break;
        default: break;
        }
        break;
    default: break;
    }
}

void CICMasterOperatorMultipleMousePaintDetal::ChooseDrawKind()
{
    if (m_pHost == nullptr)
        return;
    QStringList entries;
    // Entries 0 to 5 are the group numbers that ApplyGroup takes, so the texts must keep that
    // order.
    for (unsigned id = IDS_GROUP_BORDER; id < IDS_GROUP_BORDER + 6; ++id)
        entries << kv::LoadStr(id);
    const int chosen = m_pHost->ChooseFromList(m_strTitle, entries, 0);
    if (chosen < 0 || chosen >= entries.size())
        return;
    ApplyGroup(chosen);
    ShowKindPrompt();
}

void CICMasterOperatorMultipleMousePaintDetal::AddPieceRow()
{
    // A piece has its row already after a step back and a second new piece; adding another would
    // leave two rows with one number.
    if (m_pieces.GetNumRecords() >= m_nPiece + 1)
        return;
    CICDraft* draft = Draft();
    // Counts the pieces in the draft, so suggested names go on from there: with 2 pieces drawn,
    // piece 0 is offered as Detal3.
    const int pieces = draft != nullptr ? draft->CountObjectsOfClass(KV_RUNTIME_CLASS(CICDetalDraft)) : 0;
    m_pieces.Append();
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colNumber)->SetAsInteger(m_nPiece);
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colName)->SetAsString(kv::Sprintf(QStringLiteral("Detal%d"), pieces + m_nPiece + 1));
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colCount)->SetAsInteger(1);
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colCountZ)->SetAsInteger(0);
    // The repeat columns are walked by number, here and in WriteOperator, so they must stay next
    // to one another. Zeros mean that no row is written for them.
    for (int column = CICDataSetMasterSetDetalInfo::colRapX; column <= CICDataSetMasterSetDetalInfo::colRapAlignment; ++column)
        m_pieces.GetField(column)->SetAsDouble(0.0);
    m_pieces.Post();
}

void CICMasterOperatorMultipleMousePaintDetal::EditPieceProperties()
{
    if (m_pHost == nullptr)
        return;
    const QStringList classes = PieceClasses();
    m_pieces.GetField(CICDataSetMasterSetDetalInfo::colClass)->SetLookupList(classes);
    m_pieces.ClearModified();
    m_pHost->EditPieceTable(m_pieces, classes);
}

// Searches by the number column, so the order of rows does not matter. A piece without a row falls
// back to Detal and its number plus one.
QString CICMasterOperatorMultipleMousePaintDetal::PieceName(int number) const
{
    auto& table = const_cast<CICDataSetMasterSetDetalInfo&>(m_pieces);
    for (int row = 0; row < table.GetNumRecords(); ++row) {
        BYTE* record = table.GetRecordPtr(row);
        if (table.GetField(CICDataSetMasterSetDetalInfo::colNumber)->GetAsInteger(record) == number)
            return table.GetField(CICDataSetMasterSetDetalInfo::colName)->GetAsString(record).trimmed();
    }
    return kv::Sprintf(QStringLiteral("Detal%d"), number + 1);
}

void CICMasterOperatorMultipleMousePaintDetal::RebuildTempObjects()
{
    ClearTempObjects();
    std::vector<CICGeomPoint> points;
    for (int i = 0; i < m_nInputCount; ++i) {
        double x = 0.0, y = 0.0;
        PositionOf(i, &x, &y);
        points.emplace_back(x, y);
        // The first position sets the bounds and the later ones widen them. Without positions the
        // old bounds stay.
        if (i == 0) {
            m_dMinX = m_dMaxX = x;
            m_dMinY = m_dMaxY = y;
        } else {
            m_dMinX = std::min(m_dMinX, x);
            m_dMaxX = std::max(m_dMaxX, x);
            m_dMinY = std::min(m_dMinY, y);
            m_dMaxY = std::max(m_dMaxY, y);
        }
        AddTempGeometry(points.back());
    }
    const std::vector<int>& k = m_arDetalKinds;
    const size_t n = std::min(points.size(), k.size());
    for (size_t i = 0; i + 1 < n; ++i)
        if (k[i] == eDetalGrainStart && k[i + 1] == eDetalGrainEnd) {
            AddTempGeometry(CICGeomSegment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y));
            // The mark at the second point tells the end of the grain line from its start.
            AddPointMark(points[i + 1].x, points[i + 1].y, nullptr, 0);
        }
    // Borders and basting lines: pieces of smooth line from corner to
    // corner; what is left open after the last corner is not shown.
    const auto lines = [&](int start, int cornerA, int cornerB, int smooth) {
        for (size_t i = 0; i + 1 < n; ++i) {
            const auto inRun = [&](int kind) { return kind == cornerA || kind == cornerB || kind == smooth; };
            if (k[i] != start || !inRun(k[i + 1]))
                continue;
            std::vector<CICGeomPoint> piece {points[i]};
            size_t j = i + 1;
            // A run ends at the first position of another kind. Two corner kinds are accepted, so
            // that a notch ends a curve in a border just as a corner does.
            for (; j < n && inRun(k[j]); ++j) {
                piece.push_back(points[j]);
                if (k[j] != smooth) {
                    AddTempSplain(piece);
                    piece = {points[j]};
                }
            }
            i = j - 1;
        }
    };
    lines(eDetalBorderStart, eDetalBorderCorner, eDetalBorderNotch, eDetalBorderSmooth);
    // Basting lines know one kind of corner, so it is given twice.
    lines(eDetalBastingStart, eDetalBastingCorner, eDetalBastingCorner, eDetalBastingSmooth);
    for (size_t i = 0; i < n; ++i)
        if (k[i] == eDetalPin || k[i] == eDetalBorderNotch)
            AddPointMark(points[i].x, points[i].y, nullptr, 0);
    ShowTempObjects();
}

// Closes the border if needed and writes the piece row, followed by the rows that refer to the
// piece by name. The state is empty afterwards on both ways out.
void CICMasterOperatorMultipleMousePaintDetal::FinishPiece(PieceState& s, std::vector<Row>& rows,
                                                           const QString& name) const
{
    CICDraft* draft = m_interp.GetDraft();
    if (s.hasFirst && s.hasCorner) {
        const double near = draft != nullptr ? draft->GetNearDistance() : 0.0;
        // The border counts as closed when its last corner lies within the near distance of its
        // first point.
        const bool closes = std::hypot(s.corner.x - s.first.x, s.corner.y - s.first.y) <= near;
        // The outline as clicked, up to its last corner, must not cross
        // itself: such a piece could not be cut.
        std::vector<XY> outline(s.outline.begin(), s.outline.begin() + std::ptrdiff_t(s.outlineAtCorner));
        // In a closed border the last corner repeats the first point; left in, it would add an
        // edge of almost no length.
        if (closes && outline.size() > 1)
            outline.pop_back();
        // Thrown while the rows are still in the local list, before WriteBlock, so the block is
        // not written in part.
        if (OutlineCrosses(outline))
            throw CICMasterException(IDS_SELF_CROSSING, name);
        if (!closes) {
            // An open border is closed by a straight segment between its first and last point,
            // added to the end of the piece's list.
            const QString closing = draft->NewLineName(1);
            rows.push_back({OP_SEGMENT, closing + QLatin1Char(' ') + s.firstName + QLatin1Char(' ') + s.lastCorner});
            s.border << closing;
        } else if (!s.border.isEmpty()) {
            // P1 L1 P2 L2 P3 L3 P4 with P4 on P1 becomes P1 L1 P2 L2 P3 L3: the first point stands
            // for the last as well.
            s.border.removeLast();
        }
    }
    // Without a border line there is no piece to put anything on: its
    // positions stay points of the draft.
    if (!s.hasCorner) {
        s = PieceState();
        return;
    }
    rows.push_back({OP_PIECE, JoinItems(QStringList {name} + s.border)});
    if (!s.notches.isEmpty())
        rows.push_back({OP_NOTCHES, JoinItems(QStringList {name} + s.notches)});
    if (!s.pins.isEmpty())
        rows.push_back({OP_PINS, JoinItems(QStringList {name} + s.pins)});
    if (!s.grain.isEmpty())
        rows.push_back({OP_GRAIN, JoinItems(QStringList {name} + s.grain)});
    // The set still being collected joins the finished ones, and then one row is written per set.
    if (!s.basting.isEmpty())
        s.bastingSets.push_back(s.basting);
    for (const QStringList& set : s.bastingSets)
        rows.push_back({OP_BASTING, JoinItems(QStringList {name, QStringLiteral("0")} + set)});
    s = PieceState();
}

// Walks the positions once, writing point rows and finished lines as it goes, and lets FinishPiece
// add a piece's rows when the number changes. The property rows come last, because they name
// pieces that must exist by then.
void CICMasterOperatorMultipleMousePaintDetal::WriteOperator()
{
    CICDraft* draft = Draft();
    if (draft == nullptr || m_nInputCount < 1)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    const int n = m_nInputCount;
    const double f = m_interp.Calculator().GetUnitFactor();
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // The factor corrects the height of tablet input; without parameters it is 1 and changes
    // nothing.
    const double c = params != nullptr ? params->m_dTabletYCorrection : 1.0;
    std::vector<XY> positions(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        PositionOf(i, &positions[size_t(i)].x, &positions[size_t(i)].y);
    double minY = positions[0].y, maxY = positions[0].y;
    for (const XY& p : positions) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double yMid = (minY + maxY) / 2;
    std::vector<int> kinds = m_arDetalKinds;
    std::vector<int> numbers = m_arPieceNumbers;
    // Makes both lists as long as the positions, since the loop below indexes them together.
    kinds.resize(size_t(n), eDetalBorderCorner);
    numbers.resize(size_t(n), m_nPiece);
    // A border that ends on a smooth point ends on a corner.
    if (kinds.back() == eDetalBorderSmooth)
        kinds.back() = eDetalBorderCorner;
    // One entry past the end, so that the look at the following kind is valid for the last
    // position too.
    kinds.push_back(eDetalBorderCorner);
    numbers.push_back(std::numeric_limits<int>::max());

    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});
    PieceState s;
    int piece = numbers[0];
    const auto isBorderRun = [](int kind) {
        return kind == eDetalBorderCorner || kind == eDetalBorderSmooth || kind == eDetalBorderNotch;
    };
    const auto isBastingRun = [](int kind) { return kind == eDetalBastingCorner || kind == eDetalBastingSmooth; };
    const auto writeLine = [&](QStringList& line) {
        rows.push_back({line.size() > 3 ? int(OP_SMOOTH_LINE) : int(OP_SEGMENT), JoinItems(line)});
    };
    // The pieces that get a row: only they can take properties.
    QStringList made;
    // The extra pass at k equal to n finishes the last piece and reads no position.
    for (int k = 0; k <= n; ++k) {
        if (k == n || numbers[size_t(k)] != piece) {
            const size_t before = rows.size();
            FinishPiece(s, rows, PieceName(piece));
            // FinishPiece may leave out the piece row, so its new rows are searched to learn
            // whether there was one.
            for (size_t r = before; r < rows.size(); ++r)
                if (rows[r].id == OP_PIECE)
                    made << PieceName(piece);
            if (k == n)
                break;
            piece = numbers[size_t(k)];
        }
        XY p = positions[size_t(k)];
        // Stretches about the middle height, so the drawing stays where it is. With heights from 0
        // to 100 and a factor of 1.02, 100 becomes 50 + 1.02 * 50 = 101 and 0 becomes -1.
        if (std::fabs(c - 1.0) > 0.0001)
            p.y = yMid + c * (p.y - yMid);
        const QString name = draft->NewPointName(1);
        QString x, y;
        if (std::fabs(1.0 / f - 1.0) > 0.0001) {
            x = Number(p.x / f);
            y = Number(p.y / f);
        } else {
            // With a unit factor of 1 the position is written as it was taken. Resetting p keeps
            // the outline and the closing test on the same coordinates as the row.
            p = positions[size_t(k)];
            x = Number(p.x);
            y = Number(p.y);
        }
        rows.push_back({OP_POINT, name + QStringLiteral(" - ") + x + QLatin1Char(' ') + y});
        const int kind = kinds[size_t(k)];
        const int next = kinds[size_t(k) + 1];
        // Separate from the chain below, so that a notch is listed here and then also ends a
        // border line there.
        if (kind == eDetalPin)
            s.pins << name;
        else if (kind == eDetalBorderNotch)
            s.notches << name;
        if (kind == eDetalBorderStart && isBorderRun(next)) {
            // The open line starts with its own name and first point. A start not followed by a
            // border kind opens nothing and stays a point.
            s.openBorder = QStringList {draft->NewLineName(1), name};
            s.border = QStringList {name};
            s.firstName = name;
            s.first = p;
            s.hasFirst = true;
            s.hasCorner = false;
            s.outline = {p};
            s.outlineAtCorner = 0;
        } else if (kind == eDetalBastingStart && isBastingRun(next)) {
            // A new basting line in the same piece puts the finished one aside, to get a row of
            // its own.
            if (!s.basting.isEmpty())
                s.bastingSets.push_back(s.basting);
            s.openBasting = QStringList {draft->NewLineName(1), name};
            s.basting = QStringList {name};
        } else if (kind == eDetalBorderSmooth && !s.openBorder.isEmpty()) {
            s.openBorder << name;
            s.outline.push_back(p);
        } else if (kind == eDetalBastingSmooth && !s.openBasting.isEmpty()) {
            s.openBasting << name;
        } else if ((kind == eDetalBorderCorner || kind == eDetalBorderNotch) && !s.openBorder.isEmpty()) {
            s.openBorder << name;
            // For start P1, smooth P2 and corner P3 the open line is L1 P1 P2 P3, written as a
            // smooth line, and the border becomes P1 L1 P3. The next line opens at P3, so
            // neighbouring lines share their point.
            writeLine(s.openBorder);
            s.border << s.openBorder.front() << name;
            s.openBorder = QStringList {draft->NewLineName(1), name};
            s.lastCorner = name;
            s.corner = p;
            s.hasCorner = true;
            s.outline.push_back(p);
            // Set after the push, so the count includes the corner itself.
            s.outlineAtCorner = s.outline.size();
        } else if (kind == eDetalBastingCorner && !s.openBasting.isEmpty()) {
            s.openBasting << name;
            writeLine(s.openBasting);
            s.basting << s.openBasting.front() << name;
            s.openBasting = QStringList {draft->NewLineName(1), name};
        } else if (kind == eDetalGrainStart) {
            // Keeps the first start until an end arrives; another start before that remains a
            // plain point.
            if (s.grainStart.isEmpty())
                s.grainStart = name;
        } else if (kind == eDetalGrainEnd && !s.grainStart.isEmpty()) {
            rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + s.grainStart + QLatin1Char(' ') + name});
            s.grain << s.grainStart << name;
            s.grainStart.clear();
        }
    }

    // The pieces' properties from the table; a piece left without a border
    // has no row, and a property row naming it could not run.
    CICDataSetMasterSetDetalInfo& t = m_pieces;
    // The lambdas read by row number through the record pointer, without moving the table's
    // current record.
    const auto text = [&t](int row, int column) { return t.GetField(column)->GetAsString(t.GetRecordPtr(row)).trimmed(); };
    const auto drawn = [&](int row) { return made.contains(text(row, CICDataSetMasterSetDetalInfo::colName)); };
    const auto value = [&t](int row, int column) {
        BYTE* record = t.GetRecordPtr(row);
        CICField* field = t.GetField(column);
        return field->GetIsNull(record) ? 0.0 : field->GetAsDouble(record);
    };
    const auto number = [&](int row, int column) { return Value(value(row, column)); };
    // One row serves the pieces whose counts differ from the usual 1 and 0, as name, count and
    // second count in turn. With usual counts throughout no row is written.
    QString counts;
    for (int row = 0; row < t.GetNumRecords(); ++row)
        if (drawn(row)
            && (RoundToInt(value(row, CICDataSetMasterSetDetalInfo::colCount)) != 1
                || RoundToInt(value(row, CICDataSetMasterSetDetalInfo::colCountZ)) != 0))
            counts += text(row, CICDataSetMasterSetDetalInfo::colName) + QLatin1Char(' ')
                + number(row, CICDataSetMasterSetDetalInfo::colCount) + QLatin1Char(' ')
                + number(row, CICDataSetMasterSetDetalInfo::colCountZ) + QLatin1Char(' ');
    if (!counts.trimmed().isEmpty())
        rows.push_back({OP_COUNT, counts.trimmed()});
    // Classes are gathered in the order they first appear, without repeats, and then get one row
    // each with the names of their pieces.
    QStringList classes;
    for (int row = 0; row < t.GetNumRecords(); ++row) {
        const QString cls = text(row, CICDataSetMasterSetDetalInfo::colClass);
        if (drawn(row) && !cls.isEmpty() && !classes.contains(cls))
            classes << cls;
    }
    for (const QString& cls : classes) {
        QString operand = cls + QLatin1Char(' ');
        for (int row = 0; row < t.GetNumRecords(); ++row)
            if (drawn(row) && text(row, CICDataSetMasterSetDetalInfo::colClass) == cls)
                operand += text(row, CICDataSetMasterSetDetalInfo::colName) + QLatin1Char(' ');
        rows.push_back({OP_CLASS, operand.trimmed()});
    }
    for (int row = 0; row < t.GetNumRecords(); ++row) {
        if (!drawn(row))
            continue;
        // A single value other than 0 is enough for the row, which then lists the whole column
        // range, zeros included, because values are told apart by their place.
        bool any = false;
        for (int column = CICDataSetMasterSetDetalInfo::colRapX; column <= CICDataSetMasterSetDetalInfo::colRapAlignment; ++column)
            any = any || std::fabs(value(row, column)) > 1e-9;
        if (!any)
            continue;
        QStringList items {text(row, CICDataSetMasterSetDetalInfo::colName)};
        for (int column = CICDataSetMasterSetDetalInfo::colRapX; column <= CICDataSetMasterSetDetalInfo::colRapAlignment; ++column)
            items << number(row, column);
        rows.push_back({OP_RAPPORT, JoinItems(items)});
    }
    rows.push_back({-1, EndText()});
    WriteBlock(rows);
}

// Gives tablet input back when the master goes, whichever way it ended; without a host there is
// nothing to end.
CICMasterOperatorMultipleTabletPaint::~CICMasterOperatorMultipleTabletPaint()
{
    if (m_pHost != nullptr)
        m_pHost->EndTabletInput();
}
