/*
 * Builds pattern pieces from the blocks of a DXF file and gathers them by size. ReadDxfTrios
 * drives the path: it reads and grades the file, evens out the piece attributes, has MakeDxfTrios
 * send each block through MakeDxfPiece, and shows the collected messages in one box. MakeDxfPiece
 * finishes the border before it places notch lines, because those are projected on it, and hands
 * the border over before it adds grain lines, marks and crosses. Closeness to marks and the
 * closing of a chain are tested in file units; from Vertices on, coordinates carry the
 * coefficient.
 */
#include "output/dxfpieces.h"

#include "output/dxfentity.h"
#include "output/dxfreader.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/exception.h"
#include "geometry/geomline.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The arguments of each text differ: the stray vertex text takes the piece name, the notch text
// the name and a count, the outline text the block name, and the heading of the message box the
// file path.
enum : unsigned {
    IDS_DXF_STRAY_VERTEX = 45300,
    IDS_DXF_NO_OUTLINE = 45301,
    IDS_DXF_PIECES_OF = 45302,
    IDS_DXF_NOTCHES_OFF_OUTLINE = 45304,
};

// A notch line starts on the cut line within this many file units.
constexpr double kNotchOnOutline = 1.0;
// A notch line within this angle (degrees) of the notch direction the
// outline gives there is an ordinary notch; otherwise it is slanted.
constexpr double kNotchSlantDegrees = 1.0;

// A vertex far outside the rest of the outline, by this many times the
// size of the rest, is a stray.
constexpr double kStrayFactor = 5.0;

// A point in model units. The corner flag belongs to the vertex itself, so it survives reversing
// and rotating the ring.
struct DxfVertex
{
    double x = 0;
    double y = 0;
    bool corner = true;
};

// The place of a point entity, left in file units so that IsCorner can compare it with unscaled
// polyline vertices.
struct DxfMark
{
    double x = 0;
    double y = 0;
    int layer = 0;
};

// Adds the two coordinate differences instead of taking the straight distance: with d = 1, offsets
// of 0.6 and 0.6 give 1.2 and fail, although the points are about 0.85 apart.
bool Near(double ax, double ay, double bx, double by, double d)
{
    return std::fabs(ax - bx) + std::fabs(ay - by) < d;
}

// Whether vertex i ends a line. A notch may stand at a turn or a curve
// point; without a point that says which, it keeps a curve smooth.
bool IsCorner(const std::vector<CICPolylinePoint>& v, size_t i, bool closed, const std::vector<DxfMark>& marks)
{
    const int kind = v[i].m_nKind;
    if (kind == DXF_KIND_CURVE)
        return false;
    if (kind != DXF_KIND_NOTCH)
        return true;
    // The first mark near the vertex that lies on the turn or the curve layer decides, in the
    // order of the block's entities; marks on other layers are passed over.
    for (const DxfMark& m : marks) {
        if (!Near(m.x, m.y, v[i].x, v[i].y, 1))
            continue;
        if (m.layer == DxfPieceOptions::TURN_LAYER)
            return true;
        if (m.layer == DxfPieceOptions::CURVE_LAYER)
            return false;
    }
    const size_t n = v.size();
    const bool hasPrev = i > 0 || closed, hasNext = i + 1 < n || closed;
    if (!hasPrev || !hasNext)
        return true;
    // In a closed chain the last vertex repeats the first, so the neighbour across the seam is one
    // further in: with n = 5, vertex 0 has vertex 3 before it and vertex 4 has vertex 1 after it.
    // This needs at least two vertices, which the callers make sure of.
    const int prev = v[i > 0 ? i - 1 : n - 2].m_nKind;
    const int next = v[i + 1 < n ? i + 1 : 1].m_nKind;
    // Smooth only between two curve points; beside a turn or another notch the vertex ends a line.
    return !(prev == DXF_KIND_CURVE && next == DXF_KIND_CURVE);
}

// The vertices scaled, repeated neighbours dropped; a closed polyline
// loses the copy of its first vertex at the end.
std::vector<DxfVertex> Vertices(const CICDxfEntityPolyline& polyline, bool closed, double k,
                                const std::vector<DxfMark>& marks)
{
    const std::vector<CICPolylinePoint>& v = polyline.m_arVertices;
    std::vector<DxfVertex> out;
    out.reserve(v.size() + 1);   // room for a closed chain's return
    for (size_t i = 0; i < v.size(); ++i) {
        const DxfVertex p{v[i].x * k, v[i].y * k, IsCorner(v, i, closed, marks)};
        if (!out.empty() && std::fabs(out.back().x - p.x) < 1e-6 && std::fabs(out.back().y - p.y) < 1e-6) {
            // The dropped copy may be the one marked as a corner. Without passing the flag on, the
            // two lines meeting here would run together into one spline.
            out.back().corner = out.back().corner || p.corner;
            continue;
        }
        out.push_back(p);
    }
    if (closed && out.size() > 1 && std::fabs(out.back().x - out.front().x) < 1e-6
        && std::fabs(out.back().y - out.front().y) < 1e-6) {
        out.front().corner = out.front().corner || out.back().corner;
        out.pop_back();
    }
    return out;
}

// Starts inside out, so the first point added sets all four sides and adding an empty box changes
// nothing. DropStrayVertices relies on this for the first and the last vertex, which have nothing
// on one side.
struct Box
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    void Add(const DxfVertex& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    void Add(const Box& b)
    {
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
};

// Leaves out vertices that lie far outside the box of all the others;
// the number left out.
int DropStrayVertices(std::vector<DxfVertex>& ring)
{
    int dropped = 0;
    // One vertex goes per pass, because a stray widens the box of the rest and can hide a second
    // one until it is gone. Stopping below four leaves at least three vertices.
    while (ring.size() >= 4) {
        const size_t n = ring.size();
        // Two rows of n + 1 boxes: before[i] covers the vertices ahead of i and after[i] those
        // from i on, so before[i] and after[i + 1] together cover all but i without a second loop.
        // For n = 4 and i = 1 that is vertex 0 with vertices 2 and 3.
        std::vector<Box> boxes(2 * (n + 1));
        Box* before = boxes.data();
        Box* after = before + n + 1;
        for (size_t i = 0; i < n; ++i) {
            before[i + 1] = before[i];
            before[i + 1].Add(ring[i]);
        }
        for (size_t i = n; i-- > 0;) {
            after[i] = after[i + 1];
            after[i].Add(ring[i]);
        }
        size_t worst = n;
        double worstRatio = kStrayFactor;
        for (size_t i = 0; i < n; ++i) {
            Box rest = before[i];
            rest.Add(after[i + 1]);
            // The lower limit keeps the division below defined when the remaining vertices
            // coincide.
            const double size = std::max({rest.maxX - rest.minX, rest.maxY - rest.minY, 1e-6});
            // How far the vertex sticks out past the nearest side it crosses, 0 inside the box. If
            // the rest measures 100 by 50, a vertex 600 to the right gives 600 / 100 = 6 and is a
            // stray, while one 400 to the right gives 4 and stays.
            const double out = std::max({rest.minX - ring[i].x, ring[i].x - rest.maxX, rest.minY - ring[i].y,
                                         ring[i].y - rest.maxY, 0.0});
            if (out / size > worstRatio) {
                worstRatio = out / size;
                worst = i;
            }
        }
        if (worst == n)
            break;
        ring.erase(ring.begin() + qsizetype(worst));
        ++dropped;
    }
    return dropped;
}

// The modulo closes the ring, so its first vertex need not be repeated. The points (0,0), (0,1),
// (1,1) add 0, 1 and 0, giving 0.5. An empty ring gives 0.
double SignedArea(const std::vector<DxfVertex>& ring)
{
    double s = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const DxfVertex& a = ring[i];
        const DxfVertex& b = ring[(i + 1) % ring.size()];
        s += (b.x - a.x) * a.y - (b.y - a.y) * a.x;
    }
    return s / 2;   // positive: clockwise with y up
}

// Needs at least two nodes. Two give a straight segment; more give a spline with a node at each
// point, rebuilt once after the last node is in.
std::unique_ptr<CICGeomLine> LineThrough(const std::vector<DxfVertex>& nodes)
{
    if (nodes.size() == 2)
        return std::make_unique<CICGeomSegment>(nodes[0].x, nodes[0].y, nodes[1].x, nodes[1].y);
    auto spline = std::make_unique<CICGeomSplain>();
    spline->ReserveNodes(int(nodes.size()));
    for (const DxfVertex& p : nodes)
        spline->AddNode(CICGeomPoint(p.x, p.y), SplainPointNode);
    spline->Rebuild(0);
    return spline;
}

// The lines of a chain: a corner ends a line; a closed chain starts at a
// corner and returns to it.
void AddLines(CICDetalContourModel& contour, std::vector<DxfVertex> v, bool closed)
{
    if (v.size() < 2)
        return;
    if (closed) {
        // Starting at a corner keeps the seam of the ring from cutting a smooth curve in two. A
        // ring without corners has to be cut somewhere and is cut at its first vertex.
        auto first = std::find_if(v.begin(), v.end(), [](const DxfVertex& p) { return p.corner; });
        if (first == v.end())
            v.front().corner = true;
        else
            std::rotate(v.begin(), first, v.end());
        v.push_back(v.front());
    }
    // Both ends must count as corners: a run is handed over only at a corner, so an open chain
    // that ends on a curve point would otherwise lose its last line.
    v.front().corner = v.back().corner = true;
    std::vector<DxfVertex> run{v.front()};
    run.reserve(v.size());
    for (size_t i = 1; i < v.size(); ++i) {
        run.push_back(v[i]);
        if (v[i].corner) {
            contour.AddLine(LineThrough(run));
            // The corner that ended this line also begins the next, so neighbouring lines share
            // their end point. Vertices 0 to 3 with corners at 0, 2 and 3 give a spline through 0,
            // 1, 2 and a segment from 2 to 3.
            run.assign(1, v[i]);
        }
    }
}

template <class Kind>
void SetElementKind(CICDetalObject& element)
{
    Kind kind;
    element.SetKind(&kind);
}

// The callers test the result of markStyle first, so style is not 0 here.
std::unique_ptr<CICDetalContourModel> Mark(std::vector<DxfVertex> v, bool closed, int16_t style)
{
    auto mark = std::make_unique<CICDetalContourModel>();
    CICDetalKindMark kind;
    kind.SetStyle(style);
    mark->SetKind(&kind);
    AddLines(*mark, std::move(v), closed);
    return mark;
}

std::unique_ptr<CICDetalVectorModel> GrainLine(double x1, double y1, double x2, double y2)
{
    auto grain = std::make_unique<CICDetalVectorModel>();
    SetElementKind<CICDetalKindBaseLine>(*grain);
    grain->SetStart(x1, y1);
    grain->SetEnd(x2, y2);
    return grain;
}

// Measured in file units. Two vertices are not enough to close a chain by position, since they
// enclose nothing.
bool IsClosedChain(const CICDxfEntityPolyline& p)
{
    if (p.m_bClosed)
        return true;
    const auto& v = p.m_arVertices;
    return v.size() > 2 && Near(v.front().x, v.front().y, v.back().x, v.back().y, 0.01);
}

// The area of the bounding box, used to rank outlines. A polyline without an extent gets -1 and so
// loses even to one whose box is flat.
double BoxArea(const CICDxfEntityPolyline& p)
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    if (!p.GetExtent(&minX, &maxX, &maxY, &minY, 0))
        return -1;
    return (maxX - minX) * (maxY - minY);
}

bool HasQuantityText(const CICDxfBlock& block)
{
    for (const auto& entity : block.m_arEntities)
        if (const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get()))
            if (text->m_strText.startsWith(QLatin1String("QUANTITY:"), Qt::CaseInsensitive))
                return true;
    return false;
}

// The whole word has to be a number: " 13 " gives 13, while "13a" and an empty word keep the
// fallback.
int LayerNumber(const QString& word, int fallback)
{
    bool ok = false;
    const int value = word.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The direction an ordinary notch at (x, y) takes: the outline's normal,
// at a corner the sum of the normals of the two lines that meet there (as
// the notch is drawn).
bool NotchNormal(const CICDetalContour& border, double x, double y, double& nx, double& ny)
{
    const int n = border.GetLineCount();
    if (n <= 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const CICGeomLine* line = border.GetLine(i);
        // The line before the first one is the last: for i = 0 the index is n - 1.
        const CICGeomLine* before = border.GetLine((i - 1 + n) % n);
        if (line == nullptr || before == nullptr)
            continue;
        double sx = 0, sy = 0;
        line->GetPointAt(border.GetLineStartParam(i), &sx, &sy);
        // A line that starts farther away than this is not the corner sought. If none is near
        // enough, the place lies within a line and MakeNotchSegment supplies the direction below.
        if (std::fabs(sx - x) + std::fabs(sy - y) > border.GetNearDistance() / 2)
            continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        line->GetUnitNormal(border.GetLineStartParam(i), &ax, &ay);
        before->GetUnitNormal(border.GetLineEndParam((i - 1 + n) % n), &bx, &by);
        nx = ax + bx;
        ny = ay + by;
        // Where the outline turns straight back on itself the two normals cancel and no direction
        // is left. The sum is not of unit length, so PlaceNotchLine divides by its length.
        return std::hypot(nx, ny) > 1e-4;
    }
    CICGeomSegment normal;
    int line = 0;
    double param = 0;
    if (!border.MakeNotchSegment(x, y, 1.0, normal, line, param))
        return false;
    nx = normal.x2 - normal.x1;
    ny = normal.y2 - normal.y1;
    return true;
}

// For a notch line x and y are its foot on the outline; for a notch point they are the file's
// place, scaled. The end is used only when slanted is set.
struct DxfNotch
{
    double x = 0, y = 0;
    double endX = 0, endY = 0;
    bool slanted = false;
};

// A notch line of the file: one end on the outline (the start, as written,
// or else the end), pointing from there along the line. False when
// neither end lies on the outline.
bool PlaceNotchLine(const CICDetalContour& border, CICGeomPoint a, CICGeomPoint b, double onOutline, DxfNotch& out)
{
    double pa[2], pb[2], da = 0, db = 0, t = 0;
    if (border.ProjectPoint(a.x, a.y, pa[0], pa[1], da, t) < 0
        || border.ProjectPoint(b.x, b.y, pb[0], pb[1], db, t) < 0)
        return false;
    // The end nearer to the outline becomes the foot; at equal distances the start as written
    // stays.
    if (db < da) {
        std::swap(a, b);
        std::swap(pa, pb);
        std::swap(da, db);
    }
    // Written as a negation so that a distance that is not a number is refused too.
    if (!(da <= onOutline))
        return false;
    out.x = pa[0];
    out.y = pa[1];
    const double ux = b.x - a.x, uy = b.y - a.y, length = std::hypot(ux, uy);
    // The end moves by the same step as the foot, which keeps length and direction. On an outline
    // along y = 0, a line from (10, 0.4) to (10, 5.4) becomes a notch from (10, 0) to (10, 5).
    out.endX = out.x + ux;
    out.endY = out.y + uy;
    double nx = 0, ny = 0;
    if (length < 1e-6 || !NotchNormal(border, out.x, out.y, nx, ny))
        return true;   // no direction of its own
    const double cosine = (ux * nx + uy * ny) / (length * std::hypot(nx, ny));
    // The cosine falls as the angle grows, so a smaller one means more than the permitted angle. A
    // line pointing against the normal has a cosine near -1 and counts as slanted.
    out.slanted = cosine < std::cos(kNotchSlantDegrees * kGeomPi / 180.0);
    return true;
}

} // namespace

void DxfPieceOptions::SetFromTexts(const QStringList& texts, bool aama)
{
    // A first text of "-" leaves the separator as it is, and for AAMA that word is the import
    // type.
    if (!aama && !texts.isEmpty() && texts.front() != QStringLiteral("-"))
        separator = texts.front();
    // The layer words start at index 1, in the order of the roles, and a short list leaves the
    // remaining roles alone. The texts "-", "1", "x", "9" set BORDER to 1, keep GRAIN at 7 and set
    // INTERNAL to 9.
    for (int role = 0; role < ROLE_COUNT && role + 1 < texts.size(); ++role)
        layers[role] = LayerNumber(texts[role + 1], layers[role]);
}

std::unique_ptr<CICDetalModel> MakeDxfPiece(const CICDxfBlock& block, const DxfPieceOptions& options,
                                            QStringList& report)
{
    if (block.m_arEntities.empty())
        return nullptr;
    const double k = options.coefficient;
    const int* layer = options.layers;
    std::vector<DxfMark> marks;
    marks.reserve(block.m_arEntities.size());
    // Points of all layers are collected; IsCorner picks those of the turn and curve layers.
    for (const auto& entity : block.m_arEntities)
        if (const auto* point = dynamic_cast<const CICDxfEntityPoint*>(entity.get()))
            marks.push_back({point->m_point.x, point->m_point.y, point->m_nLayer});

    // The outline: the widest polyline of the boundary layer.
    const std::vector<CICDxfEntityPolyline*> polylines = block.Polylines();
    const CICDxfEntityPolyline* outline = nullptr;
    for (const CICDxfEntityPolyline* p : polylines)
        if (p->m_nLayer == layer[DxfPieceOptions::BORDER] && p->m_arVertices.size() >= 3
            && (outline == nullptr || BoxArea(*p) > BoxArea(*outline)))
            outline = p;
    if (outline == nullptr) {
        report.append(kv::FormatStr(IDS_DXF_NO_OUTLINE, block.m_strName));
        return nullptr;
    }

    const QString name = block.m_strPieceName;
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(name);
    auto border = std::make_unique<CICDetalContourModel>();
    SetElementKind<CICDetalKindBorder>(*border);
    // The outline is treated as closed whatever its own flag says.
    std::vector<DxfVertex> ring = Vertices(*outline, true, k, marks);
    // Strays go before the area is taken, since a single far vertex can turn its sign.
    if (DropStrayVertices(ring) > 0)
        report.append(kv::FormatStr(IDS_DXF_STRAY_VERTEX, name));
    if (SignedArea(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    AddLines(*border, std::move(ring), true);

    // Notches: points, and lines of the notch layer that start on the cut
    // line; a line gives its notch the direction, so it takes the place of
    // a point notch written at the same spot.
    const double onOutline = kNotchOnOutline * std::fabs(k);
    std::vector<DxfNotch> notches;
    for (const auto& entity : block.m_arEntities)
        if (const auto* point = dynamic_cast<const CICDxfEntityPoint*>(entity.get()))
            if (point->m_nKind == DXF_KIND_NOTCH && point->m_nLayer != layer[DxfPieceOptions::DRILL])
                notches.push_back({point->m_point.x * k, point->m_point.y * k});
    // Notches from points fill the first pointNotches places and those from lines follow, so an
    // index below this number tells a point notch in the loops below. Two lines at the same spot
    // both stay.
    const size_t pointNotches = notches.size();
    std::vector<bool> replaced(pointNotches, false);
    int offOutline = 0;
    for (const auto& entity : block.m_arEntities) {
        const auto* segment = dynamic_cast<const CICDxfEntitySegment*>(entity.get());
        if (segment == nullptr || segment->m_nLayer != layer[DxfPieceOptions::NOTCH])
            continue;
        CICGeomPoint a, b;
        segment->m_segment.GetStartPoint(&a);
        segment->m_segment.GetEndPoint(&b);
        DxfNotch notch;
        if (!PlaceNotchLine(*border, {a.x * k, a.y * k}, {b.x * k, b.y * k}, onOutline, notch)) {
            ++offOutline;
            continue;
        }
        for (size_t i = 0; i < pointNotches; ++i)
            replaced[i] = replaced[i] || Near(notches[i].x, notches[i].y, notch.x, notch.y, onOutline);
        notches.push_back(notch);
    }
    for (size_t i = 0; i < notches.size(); ++i) {
        const DxfNotch& notch = notches[i];
        if (i < pointNotches && replaced[i])
            continue;
        if (notch.slanted) {
            // The point and the end of a slanted notch are added together, so that the two calls
            // stay paired.
            border->AddObliqueNotchPoint(std::make_unique<CICGeomPoint>(notch.x, notch.y));
            border->AddObliqueNotchEnd(std::make_unique<CICGeomPoint>(notch.endX, notch.endY));
        } else {
            border->AddNotchPoint(std::make_unique<CICGeomPoint>(notch.x, notch.y));
        }
    }
    if (offOutline > 0)
        report.append(kv::FormatStr(IDS_DXF_NOTCHES_OFF_OUTLINE, name, offOutline));
    // The border is moved away here, so whatever needs it has to come before this line.
    piece->AddObject(std::move(border));

    // Grain lines, marking lines and drill holes.
    auto markStyle = [&](int n) -> int {
        // The role layers can be set to any number, so the order of the tests decides when two
        // coincide: a layer named both SEAM and INTERNAL is drawn as a seam.
        if (n == layer[DxfPieceOptions::SEAM] || n == DxfPieceOptions::SEW_LAYER)
            return CICDetalKindMark::STYLE_SEAM;
        if (n == layer[DxfPieceOptions::BORDER] || n == DxfPieceOptions::CUTOUT_LAYER)
            return CICDetalKindMark::STYLE_OUTLINE;
        if (n == layer[DxfPieceOptions::INTERNAL] || n == layer[DxfPieceOptions::FOLD])
            return 1;
        return 0;   // not a line of the piece
    };
    for (const auto& entity : block.m_arEntities) {
        const int n = entity->m_nLayer;
        if (const auto* segment = dynamic_cast<const CICDxfEntitySegment*>(entity.get())) {
            CICGeomPoint a, b;
            segment->m_segment.GetStartPoint(&a);
            segment->m_segment.GetEndPoint(&b);
            // With the default layers markStyle gives 0 for notch layer 4, so lines already placed
            // on the border are not drawn a second time.
            if (n == layer[DxfPieceOptions::GRAIN])
                piece->AddObject(GrainLine(a.x * k, a.y * k, b.x * k, b.y * k));
            else if (const int style = markStyle(n))
                piece->AddObject(Mark({{a.x * k, a.y * k}, {b.x * k, b.y * k}}, false, int16_t(style)));
        } else if (const auto* polyline = dynamic_cast<const CICDxfEntityPolyline*>(entity.get())) {
            // Only the chosen outline itself is passed over; other polylines of the boundary layer
            // become marks in the outline style.
            if (polyline == outline || polyline->m_arVertices.size() < 2)
                continue;
            if (n == layer[DxfPieceOptions::GRAIN]) {
                // A grain line has just two ends, so the vertices between the first and the last
                // are ignored.
                const CICPolylinePoint& a = polyline->m_arVertices.front();
                const CICPolylinePoint& b = polyline->m_arVertices.back();
                piece->AddObject(GrainLine(a.x * k, a.y * k, b.x * k, b.y * k));
            } else if (const int style = markStyle(n)) {
                const bool closed = IsClosedChain(*polyline);
                piece->AddObject(Mark(Vertices(*polyline, closed, k, marks), closed, int16_t(style)));
            }
        } else if (const auto* point = dynamic_cast<const CICDxfEntityPoint*>(entity.get())) {
            if (n != layer[DxfPieceOptions::DRILL])
                continue;
            auto cross = std::make_unique<CICDetalPointModel>();
            SetElementKind<CICDetalKindCross>(*cross);
            const CICGeomPoint at(point->m_point.x * k, point->m_point.y * k);
            cross->SetPoint(&at);
            piece->AddObject(std::move(cross));
        }
    }

    CICDetalInfo& info = piece->GetInfo();
    info.m_strClass = block.m_strCategory;
    // Without a quantity text of its own the piece keeps the counts it was created with, instead
    // of taking the block's numbers.
    if (HasQuantityText(block)) {
        info.m_nMainCount = block.m_nQuantity1;
        info.m_nMirroredCount = block.m_nQuantity2;
    }
    return piece;
}

void MakeDxfTrios(const CICDxf& dxf, const DxfPieceOptions& options, std::vector<kv::ops::ImportedTrio>& trios,
                  QStringList& report)
{
    QStringList sizes;
    dxf.GetSizeList(sizes);
    // The caller's list may already hold trios. The new ones are appended in the order of sizes,
    // so size s of this file is at first + s.
    const size_t first = trios.size();
    for (const QString& size : sizes) {
        // With the separator "/", the size "44/170" gives "44", "170" and a filled-in "0"; parts
        // after the third are not used.
        QStringList values = options.separator.isEmpty() ? QStringList{size} : size.split(options.separator);
        while (values.size() < 3)
            values.append(QStringLiteral("0"));
        trios.push_back({values[0], values[1], values[2], {}});
    }
    for (const auto& block : dxf.m_arBlocks) {
        std::unique_ptr<CICDetalModel> piece = MakeDxfPiece(*block, options, report);
        // The size list was gathered from these same blocks, so indexOf finds each block's size.
        if (piece)
            trios[first + size_t(sizes.indexOf(block->m_strSize))].pieces.push_back(std::move(piece));
    }
    // Each size of a piece is built separately and can report the same thing, so one line is kept
    // for each message.
    report.removeDuplicates();
}

void ReadDxfTrios(const QString& path, const DxfPieceOptions& options, std::vector<kv::ops::ImportedTrio>& trios)
{
    CICDxf dxf;
    // The grading carries the notch lines along the outline.
    dxf.m_arLayers[CICDxf::LAYER_BORDER] = options.layers[DxfPieceOptions::BORDER];
    // Both layer numbers must be set before PrepareModelSizes, because GradeFrom fetches them
    // through the block's owner to carry the notch lines.
    dxf.m_arLayers[CICDxf::LAYER_NOTCH] = options.layers[DxfPieceOptions::NOTCH];
    if (dxf.Read(path) == 0)
        throw CICException(QString::fromLatin1(kDxfCorrupted));
    QStringList report;
    try {
        dxf.PrepareModelSizes();
    } catch (const CInvalidArgException& e) {
        // A rule without values for a size: the sizes graded so far stay.
        report.append(e.GetErrorMessage());
    }
    // Has to come before the pieces are made, since the vertex kinds it hands on decide where
    // IsCorner ends a line.
    dxf.UnifyPieceAttributes();
    MakeDxfTrios(dxf, options, trios, report);
    if (!report.isEmpty())
        kv::MessageBox(kv::FormatStr(IDS_DXF_PIECES_OF, path) + QLatin1Char('\n') + report.join(QLatin1Char('\n')),
                       kv::MsgOk | kv::MsgIconWarning);
}

} // namespace kv
