/*
 * Keeps an owned chain of curve lines and three lists of notch points, and copies, transforms,
 * cuts, unfolds, checks and draws them. A contour is filled by the Add methods, by reading an
 * archive or by CopyFromContour, which turns the used part of each source line into a curve of its
 * own. Cutting and unfolding both build new chains from line copies, then hand out the notches by
 * their projected distance to the lines. Oblique notch points and their ends are paired by index.
 * A null entry holds its place in a list, so most loops test for it. The order of the lines gives
 * the contour its direction, which the outline check depends on.
 */
#include "draft/detalcontourmodel.h"

#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "platform/archive.h"
#include "platform/objectcopy.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICDetalContourModel, CICDetalContour, 1)

namespace {

// The one nearness measure here: the least distance between neighbouring cuts, the length a line
// part must exceed to be kept, the reach within which a notch belongs to a line, and, halved, the
// spacing asked of neighbouring outline points.
constexpr double kBaseNear = 12.0;

std::unique_ptr<CICGeomPoint> CopyPoint(const CICGeomPoint* p)
{
    // Null in, null out: a copied list keeps its length, so paired lists still match by index.
    return p ? std::make_unique<CICGeomPoint>(p->x, p->y) : nullptr;
}

// Edges (a, b) and (c, d) cross with parameters in (0, 1] on both.
bool SegmentsCross(const CICDPoint& a, const CICDPoint& b, const CICDPoint& c, const CICDPoint& d)
{
    // Solves a + t*r = c + u*s by cross products. Leaving out parameter 0 keeps two edges that
    // merely share a node from counting as crossing. For (0,0)-(10,0) and (10,0)-(10,10), den is
    // 100, t is 1 and u is 0, so the answer is false.
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    // Parallel edges, overlapping ones too, and edges of no length give a zero determinant and
    // would divide by zero; they count as not crossing.
    if (std::fabs(den) < 1e-8)
        return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    return t > 1e-8 && t <= 1.0 + 1e-8 && u > 1e-8 && u <= 1.0 + 1e-8;
}

} // namespace

CICDetalContourModel::CICDetalContourModel() = default;

CICDetalContourModel::~CICDetalContourModel()
{
    // Names this class's own Clear, since a destructor doesn't dispatch to a derived override
    // anyway.
    CICDetalContourModel::Clear();
}

void CICDetalContourModel::CheckIndex(int i, size_t size) const
{
    // The sign is tested first because a negative int turned into size_t would become a huge
    // number.
    if (i < 0 || size_t(i) >= size)
        throw CInvalidArgException();
}

void CICDetalContourModel::Clear()
{
    m_lines.clear();
    m_notches.clear();
    m_obliquePoints.clear();
    m_obliqueEnds.clear();
}

// Takes ownership. Nothing checks that the line starts where the last one ended, yet GetPointAt
// and GetNodeCount count on it.
void CICDetalContourModel::AddLine(std::unique_ptr<CICGeomLine> line) { m_lines.push_back(std::move(line)); }
void CICDetalContourModel::AddNotchPoint(std::unique_ptr<CICGeomPoint> p) { m_notches.push_back(std::move(p)); }
void CICDetalContourModel::AddObliqueNotchPoint(std::unique_ptr<CICGeomPoint> p)
{
    m_obliquePoints.push_back(std::move(p));
}
// Entry k belongs to oblique notch point k, so add one end for each point, in the same order, with
// null where a point has no end.
void CICDetalContourModel::AddObliqueNotchEnd(std::unique_ptr<CICGeomPoint> p)
{
    m_obliqueEnds.push_back(std::move(p));
}

// The pointer still belongs to the contour and dies with Clear, Unfold or a new copy. It may be
// null for an empty slot; an index out of range throws.
CICGeomLine* CICDetalContourModel::GetLine(int i) const
{
    CheckIndex(i, m_lines.size());
    return m_lines[size_t(i)].get();
}

CICGeomPoint* CICDetalContourModel::GetNotchPoint(int i) const
{
    CheckIndex(i, m_notches.size());
    return m_notches[size_t(i)].get();
}

CICGeomPoint* CICDetalContourModel::GetObliqueNotchPoint(int i) const
{
    CheckIndex(i, m_obliquePoints.size());
    return m_obliquePoints[size_t(i)].get();
}

CICGeomPoint* CICDetalContourModel::GetObliqueNotchEnd(int i) const
{
    CheckIndex(i, m_obliqueEnds.size());
    return m_obliqueEnds[size_t(i)].get();
}

double CICDetalContourModel::GetLineStartParam(int i) const
{
    const CICGeomLine* line = GetLine(i);
    return line ? line->GetStartParam() : 0.0;
}

double CICDetalContourModel::GetLineEndParam(int i) const
{
    const CICGeomLine* line = GetLine(i);
    return line ? line->GetEndParam() : 0.0;
}

void CICDetalContourModel::GetPointAt(CICDPoint& out, int index) const
{
    const int n = GetLineCount();
    // The caller's point keeps its old value here.
    if (n == 0 || index < 0)
        return;
    CICGeomPoint p;
    if (index < n) {
        if (const CICGeomLine* line = GetLine(index))
            line->GetStartPoint(&p);
    } else if (const CICGeomLine* line = GetLine(n - 1)) {
        line->GetEndPoint(&p);
    }
    out.x = p.x;
    out.y = p.y;
}

int CICDetalContourModel::GetNodeCount() const
{
    int count = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        auto* spline = dynamic_cast<const CICGeomSplain*>(m_lines[i].get());
        // Neighbouring lines share a node, so each line after the first counts one less. A curve
        // of 5 nodes followed by a plain line gives 5 + (2 - 1) = 6. Whatever isn't a spline, an
        // empty slot included, counts as 2 nodes.
        count += (spline ? spline->GetNodeCount() : 2) - (i > 0 ? 1 : 0);
    }
    return count;
}

// ---- archive ----

void CICDetalContourModel::Serialize(CArchive& ar)
{
    CICDetalContour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        // The reading loop below must go through the lists in this same order, since the stream
        // carries nothing but counts and objects to tell them apart.
        for (const auto* list : {&m_obliquePoints, &m_obliqueEnds, &m_notches}) {
            ar << int32_t(list->size());
            for (const auto& p : *list)
                ar.WriteObject(p.get());
        }
        ar << int32_t(m_lines.size());
        for (const auto& line : m_lines)
            ar.WriteObject(line.get());
        return;
    }
    // Reading appends to the lists, so what the contour held before must go first.
    Clear();
    uint16_t version = 0;
    ar >> version;
    for (auto* list : {&m_obliquePoints, &m_obliqueEnds, &m_notches}) {
        const int32_t count = kv::ReadStoredCount(ar, 2);
        for (int32_t i = 0; i < count; ++i)
            list->push_back(kv::ReadOwnedObject<CICGeomPoint>(ar, KV_RUNTIME_CLASS(CICGeomPoint)));
    }
    const int32_t count = kv::ReadStoredCount(ar, 2);
    for (int32_t i = 0; i < count; ++i)
        m_lines.push_back(kv::ReadOwnedObject<CICGeomLine>(ar, KV_RUNTIME_CLASS(CICGeomLine)));
}

// ---- copies and transforms ----

void CICDetalContourModel::CopyFrom(const CICDetalObject* other)
{
    // Copying onto itself is turned away because CopyFromContour clears this contour before it
    // reads the source.
    if (auto* contour = dynamic_cast<const CICDetalContour*>(other); contour && contour != this)
        CopyFromContour(*contour);
}

void CICDetalContourModel::CopyFromContour(const CICDetalContour& source)
{
    CICDetalContour::CopyFrom(&source);
    Clear();
    try {
        const int n = source.GetLineCount();
        for (int i = 0; i < n; ++i) {
            const CICGeomLine* line = source.GetLine(i);
            if (!line) {
                // The empty slot keeps line i here matched with line i of the source.
                m_lines.emplace_back();
                continue;
            }
            auto spline = std::make_unique<CICGeomSplain>();
            // The source may use only part of a line, between its two parameters; the new curve
            // covers just that part, so from here on the line is used whole.
            spline->MakeFromLine(line, source.GetLineStartParam(i), source.GetLineEndParam(i), 0);
            m_lines.push_back(std::move(spline));
        }
        for (int i = 0; i < source.GetNotchPointCount(); ++i)
            m_notches.push_back(CopyPoint(source.GetNotchPoint(i)));
        for (int i = 0; i < source.GetObliqueNotchCount(); ++i)
            m_obliquePoints.push_back(CopyPoint(source.GetObliqueNotchPoint(i)));
        for (int i = 0; i < source.GetObliqueNotchEndCount(); ++i)
            m_obliqueEnds.push_back(CopyPoint(source.GetObliqueNotchEnd(i)));
    } catch (...) {
        // A failure halfway leaves an empty contour, not one with part of its lines or notches.
        Clear();
        throw;
    }
}

void CICDetalContourModel::ForEachPoint(const std::function<void(CICGeomPoint&)>& f)
{
    for (auto* list : {&m_notches, &m_obliquePoints, &m_obliqueEnds}) {
        for (auto& p : *list) {
            if (p)
                f(*p);
        }
    }
}

// A moved, turned, scaled or mirrored contour drops its cached notch
// directions; drawing makes them anew for the new geometry.
void CICDetalContourModel::Move(double dx, double dy)
{
    ClearSegments();
    for (auto& line : m_lines) {
        if (line)
            line->Move(dx, dy);
    }
    ForEachPoint([=](CICGeomPoint& p) { p.Move(dx, dy); });
}

void CICDetalContourModel::Rotate(double angle, double cx, double cy)
{
    ClearSegments();
    for (auto& line : m_lines) {
        if (line)
            line->Rotate(angle, cx, cy);
    }
    ForEachPoint([=](CICGeomPoint& p) { p.Rotate(angle, cx, cy); });
}

void CICDetalContourModel::Scale(double kx, double ky, double cx, double cy)
{
    ClearSegments();
    for (auto& line : m_lines) {
        if (line)
            line->Scale(kx, ky, cx, cy);
    }
    ForEachPoint([=](CICGeomPoint& p) { p.Scale(kx, ky, cx, cy); });
}

void CICDetalContourModel::Mirror(const CICGeomSegment* segment)
{
    if (!segment)
        return;
    // A mirror image turns the other way round, so each line is reversed and the chain is put in
    // reverse order too; the direction then stays as it was, which CheckOutline needs. Lines P0-P1
    // and P1-P2 become P2'-P1' and P1'-P0', still joined end to start.
    ClearSegments();
    for (auto& line : m_lines) {
        if (line) {
            line->Reverse(0);
            line->Mirror(segment);
        }
    }
    ReverseLineOrder();
    ForEachPoint([=](CICGeomPoint& p) { p.Mirror(segment); });
}

void CICDetalContourModel::ReverseLineOrder()
{
    std::reverse(m_lines.begin(), m_lines.end());
}

int CICDetalContourModel::IsInRegion(int, const QVector<QPoint>& polygon) const
{
    if (m_lines.empty() || !m_lines[0])
        return 0;
    const CICGeomLine* line = m_lines[0].get();
    double x = 0, y = 0;
    // One point decides for the whole contour: the middle, by parameter, of the first line,
    // rounded to whole coordinates because the polygon is in integers.
    line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2, &x, &y);
    return PointInPolygon(RoundToInt(x), RoundToInt(y), polygon) > 0 ? 1 : 0;
}

int CICDetalContourModel::IsSameKind(const CICDetalObject* other) const
{
    auto* model = dynamic_cast<const CICDetalContourModel*>(other);
    if (!model || !CICDetalObject::IsSameKind(other) || model->m_lines.size() != m_lines.size())
        return 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Lines are compared slot by slot, so the same outline started from another line counts as
        // different, and so does an empty slot on either side.
        if (!m_lines[i] || !model->m_lines[i] || !m_lines[i]->IsEqual(model->m_lines[i].get()))
            return 0;
    }
    auto same = [](const auto& a, const auto& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i] || !b[i] || std::fabs(a[i]->x - b[i]->x) > 0.0001 || std::fabs(a[i]->y - b[i]->y) > 0.0001)
                return false;
        }
        return true;
    };
    return same(m_notches, model->m_notches) && same(m_obliquePoints, model->m_obliquePoints)
                   && same(m_obliqueEnds, model->m_obliqueEnds)
               ? 1
               : 0;
}

// ---- cutting and unfolding ----

void CICDetalContourModel::MakeCopies(const CICGeomLine* cutLine, CICDetalObjectArray& pieces) const
{
    pieces.clear();
    if (m_lines.empty() || !cutLine)
        return;
    // A place where the chain is divided: the point, its parameter and the index of the line it
    // lies on.
    struct Cut { CICDPoint p; double t; int line; };
    std::vector<Cut> cuts;
    auto add = [&](const Cut& c) {
        if (cuts.size() >= 100)
            throw CInvalidArgException();
        cuts.push_back(c);
    };
    CICGeomPoint p;
    const CICGeomLine* first = m_lines.front().get();
    first->GetStartPoint(&p);
    // The start and the end of the chain are cuts as well, so every piece lies between two
    // neighbouring entries. The first and last lines are read without a null test and must be
    // present.
    add({{p.x, p.y}, first->GetStartParam(), 0});
    for (size_t d = 0; d < m_lines.size(); ++d) {
        const CICGeomLine* line = m_lines[d].get();
        if (!line)
            continue;
        CICGeomPoint found[10];
        double ts[10] = {};
        const int k = line->Intersect(cutLine, 10, found, ts);
        for (int j = 0; j < k; ++j) {
            const Cut& last = cuts.back();
            // A hit closer than kBaseNear to the cut before it would give a sliver, so it is
            // passed over.
            if (Distance2dPlain(last.p.x, last.p.y, found[j].x, found[j].y) < kBaseNear)
                continue;
            add({{found[j].x, found[j].y}, ts[j], int(d)});
        }
    }
    const CICGeomLine* lastLine = m_lines.back().get();
    lastLine->GetEndPoint(&p);
    add({{p.x, p.y}, lastLine->GetEndParam(), int(m_lines.size()) - 1});
    try {
        for (size_t j = 0; j + 1 < cuts.size(); ++j) {
            auto piece = std::make_unique<CICDetalContourModel>();
            piece->SetKind(GetKind());
            const Cut& a = cuts[j];
            const Cut& b = cuts[j + 1];
            for (int d = a.line; d <= b.line; ++d) {
                const CICGeomLine* line = m_lines[size_t(d)].get();
                if (!line)
                    continue;
                std::unique_ptr<CICGeomLine> copy = CopyGeomLine(line);
                const double from = d == a.line ? (j == 0 ? line->GetStartParam() : a.t) : line->GetStartParam();
                const double to = d == b.line ? b.t : line->GetEndParam();
                if (d == a.line || d == b.line)
                    copy->CutByParams(from, to);
                // Drops short remains beside a cut, and also whole lines that are no longer than
                // kBaseNear.
                if (copy->GetLength(copy->GetStartParam(), copy->GetEndParam()) <= kBaseNear)
                    continue;
                piece->AddLine(std::move(copy));
            }
            double px = 0, py = 0, dist = 0, t = 0;
            // Each notch is tested against each piece, so one lying near a cut can go to the
            // pieces on both sides.
            for (const auto& n : m_notches) {
                if (n && piece->ProjectPoint(n->x, n->y, px, py, dist, t) >= 0 && dist < kBaseNear)
                    piece->AddNotchPoint(CopyPoint(n.get()));
            }
            for (size_t i = 0; i < m_obliquePoints.size(); ++i) {
                const auto& n = m_obliquePoints[i];
                if (n && piece->ProjectPoint(n->x, n->y, px, py, dist, t) >= 0 && dist < kBaseNear) {
                    piece->AddObliqueNotchPoint(CopyPoint(n.get()));
                    piece->AddObliqueNotchEnd(CopyPoint(i < m_obliqueEnds.size() ? m_obliqueEnds[i].get() : nullptr));
                }
            }
            pieces.push_back(std::move(piece));
        }
    } catch (...) {
        // The caller gets all the pieces or none.
        pieces.clear();
        throw;
    }
}

int CICDetalContourModel::Unfold(double x, double y, double* x2, double* y2, int* secondIndex)
{
    const int n = GetLineCount();
    auto startOf = [&](int i) {
        CICGeomPoint p;
        if (m_lines[size_t(i)])
            m_lines[size_t(i)]->GetPoint(m_lines[size_t(i)]->GetStartParam(), &p);
        return p;
    };
    // Finds a line by its start point, within 0.0001; -1 means that no line starts there.
    auto findStart = [&](double px, double py) {
        for (int i = 0; i < n; ++i) {
            const CICGeomPoint p = startOf(i);
            if (Distance2dPlain(p.x, p.y, px, py) <= 0.0001)
                return i;
        }
        return -1;
    };
    const int i = findStart(x, y);
    if (i < 0)
        return 0;
    int j = -1;
    if (!secondIndex || *secondIndex < 0) {
        j = i == 0 ? n - 1 : i - 1;
    } else {
        j = x2 && y2 ? findStart(*x2, *y2) : -1;
        if (j < 0) {
            *secondIndex = -1;
            return 0;
        }
    }
    if (secondIndex)
        *secondIndex = j;
    // With a single line, the line before it is the line itself, and there is no fold to turn
    // about.
    if (j == i)
        return 0;
    CICDetalContourModel copy;
    // The lines and notches are read from this copy after Clear has emptied the contour.
    copy.CopyFromContour(*this);
    const CICGeomPoint pj = startOf(j), pi = startOf(i);
    if (x2)
        *x2 = pj.x;
    if (y2)
        *y2 = pj.y;
    const CICGeomSegment fold(pj.x, pj.y, pi.x, pi.y);
    const CICDetalObject* saved = this;
    (void)saved;
    std::vector<std::unique_ptr<CICGeomLine>> kept;
    for (int k = i; k != j; k = (k + 1) % n)
        kept.push_back(CopyGeomLine(copy.m_lines[size_t(k)].get()));
    Clear();
    for (auto& line : kept)
        m_lines.push_back(CopyGeomLine(line.get()));
    // The kept lines end at the start of line j. Their mirrored copies, reversed and taken last to
    // first, lead from there back to the start of line i and close the ring; 3 kept lines give 6.
    for (size_t k = kept.size(); k-- > 0;) {
        std::unique_ptr<CICGeomLine> mirrored = CopyGeomLine(kept[k].get());
        mirrored->Mirror(&fold);
        mirrored->Reverse(1);
        m_lines.push_back(std::move(mirrored));
    }
    const CICGeomLine* lineJ = copy.m_lines[size_t(j)].get();
    const CICGeomLine* lineI = copy.m_lines[size_t(i)].get();
    // Tells whether a notch sat on the fold: its nearest line is j, it is nearer to j than to line
    // i, and it is more than kBaseNear from both fold ends. Such a notch would end up inside the
    // unfolded piece and is dropped.
    auto onFold = [&](const CICGeomPoint& p) {
        double px = 0, py = 0, dist = 0, t = 0;
        const int nearest = copy.ProjectPoint(p.x, p.y, px, py, dist, t);
        if (nearest != j)
            return false;
        if (!(dist < GeomDistance(&p, lineI, 1, nullptr, nullptr)))
            return false;
        return Distance2dPlain(p.x, p.y, fold.x1, fold.y1) > kBaseNear
               && Distance2dPlain(p.x, p.y, fold.x2, fold.y2) > kBaseNear;
    };
    (void)lineJ;
    for (const auto& p : copy.m_notches) {
        if (p && !onFold(*p))
            m_notches.push_back(CopyPoint(p.get()));
    }
    for (size_t k = 0; k < copy.m_obliquePoints.size(); ++k) {
        const auto& p = copy.m_obliquePoints[k];
        if (p && !onFold(*p)) {
            m_obliquePoints.push_back(CopyPoint(p.get()));
            m_obliqueEnds.push_back(CopyPoint(k < copy.m_obliqueEnds.size() ? copy.m_obliqueEnds[k].get() : nullptr));
        }
    }
    // Mirrored notches follow in reverse order, like the lines: A, B becomes A, B, B', A'.
    // Counting down from the old size leaves the appended entries out of the loop.
    for (size_t k = m_notches.size(); k-- > 0;) {
        auto p = CopyPoint(m_notches[k].get());
        p->Mirror(&fold);
        m_notches.push_back(std::move(p));
    }
    for (size_t k = m_obliquePoints.size(); k-- > 0;) {
        auto p = CopyPoint(m_obliquePoints[k].get());
        auto e = CopyPoint(k < m_obliqueEnds.size() ? m_obliqueEnds[k].get() : nullptr);
        p->Mirror(&fold);
        if (e)
            e->Mirror(&fold);
        // Point and end are appended together, the end even when null, to keep the two lists
        // paired.
        m_obliquePoints.push_back(std::move(p));
        m_obliqueEnds.push_back(std::move(e));
    }
    return 1;
}

// ---- outline check ----

int CICDetalContourModel::CheckOutline(const QString& pieceName) const
{
    if (m_lines.empty())
        return 1;
    auto fault = [&](unsigned id) {
        kv::MessageBox(kv::FormatStr(id, pieceName));
        return 0;
    };
    std::vector<CICDPoint> pts;
    for (const auto& line : m_lines) {
        if (auto* spline = dynamic_cast<const CICGeomSplain*>(line.get())) {
            // The last node is left out because the next line starts there; taken twice, it would
            // look like stuck points.
            for (int k = 0; k + 1 < spline->GetNodeCount(); ++k) {
                double x = 0, y = 0;
                spline->GetNodeXY(k, &x, &y);
                pts.push_back({x, y});
            }
        } else if (line) {
            CICGeomPoint p;
            line->GetStartPoint(&p);
            pts.push_back({p.x, p.y});
        }
    }
    if (pts.empty())
        return fault(IDS_STUCK_POINTS);
    // Repeats the first point so that the area sum closes the ring.
    pts.push_back(pts.front());
    double v = 0.0;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const double dx = pts[k + 1].x - pts[k].x, dy = pts[k + 1].y - pts[k].y;
        // Adds up the signed area. With y upwards, the square (0,0), (1,0), (1,1), (0,1) runs
        // counter-clockwise and gives -1, so a negative sum is reported.
        if (std::hypot(dx, dy) >= 0.0001)
            v += 0.5 * (-dy * pts[k].x + dx * pts[k].y);
    }
    if (v < -0.0001)
        return fault(IDS_COUNTER_CLOCKWISE);
    const size_t m = pts.size() - 1;   // without the closing point
    const double half = kBaseNear / 2;
    for (size_t k = 0; k < m; ++k) {
        for (size_t l = k + 1; l < m; ++l) {
            const double ax = std::fabs(pts[l].x - pts[k].x), ay = std::fabs(pts[l].y - pts[k].y);
            // Neighbouring points must be at least 6 apart along x or y: (0,0) and (5,5) are
            // stuck, (0,0) and (7,1) are not. Other pairs are tested below with a limit of 0.3,
            // which catches an outline coming back to an earlier point.
            if (l == k + 1 && ax < half && ay < half)
                return fault(IDS_STUCK_POINTS);
            if (l != k + 1 && ax < half * 0.05 && ay < half * 0.05)
                return fault(IDS_RETURN);
        }
    }
    if (pts.size() >= 4) {
        const size_t edges = pts.size() - 2;   // every edge but the closing one
        auto box = [&](size_t e, double& x0, double& x1, double& y0, double& y1) {
            // The slightly widened box keeps edges that just touch from being thrown out before
            // the exact test.
            x0 = std::min(pts[e].x, pts[e + 1].x) - 0.0001;
            x1 = std::max(pts[e].x, pts[e + 1].x) + 0.0001;
            y0 = std::min(pts[e].y, pts[e + 1].y) - 0.0001;
            y1 = std::max(pts[e].y, pts[e + 1].y) + 0.0001;
        };
        for (size_t a = 0; a < edges; ++a) {
            double ax0, ax1, ay0, ay1;
            box(a, ax0, ax1, ay0, ay1);
            for (size_t b = a + 1; b < edges; ++b) {
                double bx0, bx1, by0, by1;
                box(b, bx0, bx1, by0, by1);
                if (bx1 < ax0 || bx0 > ax1 || by1 < ay0 || by0 > ay1)
                    continue;
                if (SegmentsCross(pts[a], pts[a + 1], pts[b], pts[b + 1]))
                    return fault(IDS_LOOP_OR_RETURN);
            }
        }
    }
    return 1;
}

void CICDetalContourModel::Draw(QPainter* dc, CICDrawVector* dv)
{
    CICDetalContour::Draw(dc, dv);
    if (!dv || m_lines.empty() || !dv->IsKindDrawn(0))
        return;
    // Closed contours and those of mark style -4 go by drawing kind 3; other open ones get markers
    // only if they are marks, by kind 5.
    const bool borderLike = IsClosed() || GetMarkStyle() == -4;
    const int kind = borderLike ? 3 : 5;
    if (!borderLike && !HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)))
        return;
    if (dv->GetKindCount() <= kind)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(kind))
        return;
    CICSelectedPen pen(dv, 0, nullptr, dc);
    // An open contour has one point more than it has lines; on a closed one that point would be
    // the first again.
    const int count = GetLineCount() + (IsClosed() ? 0 : 1);
    for (int i = 0; i < count; ++i) {
        CICDPoint p;
        GetPointAt(p, i);
        CICGeomPoint point(p.x, p.y);
        point.DrawMarker(dc, dv);
    }
}
