// The pieces of a DOS model graded to a size and height and turned into
// the pattern pieces of a model, and the model import built on them.

#include "output/dosmodel.h"
#include "output/gradeshift.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/exception.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "model/model.h"
#include "platform/exceptions.h"

#include <cmath>
#include <utility>

namespace {

// Types that carry increments of their own. The odd types 21 and 23 belong here as well, so this
// is not the same test as IsOdd.
bool IsGradedType(int type)
{
    switch (type) {
    case 2: case 4: case 6: case 8: case 10: case 12: case 14: case 16:
    case 20: case 21: case 22: case 23: case 24:
        return true;
    default:
        return false;
    }
}

// Types the anchor search in GradeContour steps over. These points are placed relative to their
// neighbours and so cannot serve as a reference for others.
bool IsAnchorSkipped(int type)
{
    return type == 1 || type == 3 || type == 9 || type == 11;
}

// BuildContourModel treats odd types as points inside a line and the rest as key points where a
// line ends.
bool IsOdd(int type)
{
    return type % 2 == 1;
}

bool IsAllowance(int type)
{
    return type == 9 || type == 10;
}

bool IsFold(int type)
{
    return type == 6 || type == 8 || type == 20 || type == 22;
}

// Types that also leave a notch on the contour, in addition to being a node of its line.
bool IsExtra(int type)
{
    return type == 3 || type == 4 || type == 6 || type == 23 || type == 24;
}

// A missing entry counts as no movement, so an empty or short increment list leaves the points
// where they are.
int Increment(const std::vector<int>& list, size_t i)
{
    return i < list.size() ? list[i] : 0;
}

// Truncated toward zero into a signed 16-bit value, as the DOS forms keep
// their coordinates.
int Short(double v)
{
    // The clamp comes first because converting a double outside the int32 range is undefined. The
    // narrowing then wraps modulo 65536, so 40000 becomes -25536.
    return int(int16_t(uint16_t(int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0))))));
}

// Turns a contour with too few points into a CInvalidArgException instead of a read past its end.
const CMPoint& PointAt(const std::vector<CMPoint>& contour, int i)
{
    if (i < 0 || size_t(i) >= contour.size())
        throw CInvalidArgException();
    return contour[size_t(i)];
}

// Works for kinds that need no data beyond their default state. The matching kind carries a number
// and is therefore set by hand in ConvertToDetal.
template <class Kind>
void SetElementKind(CICDetalObject& element)
{
    Kind kind;
    element.SetKind(&kind);
}

// Uses the first two points and ignores further ones; fewer than two throw through PointAt.
std::unique_ptr<CICDetalVectorModel> Vector(const std::vector<CMPoint>& contour)
{
    const CMPoint& a = PointAt(contour, 0);
    const CMPoint& b = PointAt(contour, 1);
    auto vector = std::make_unique<CICDetalVectorModel>();
    vector->SetStart(a.x, a.y);
    vector->SetEnd(b.x, b.y);
    return vector;
}

std::unique_ptr<CICGeomPoint> GeomPoint(const CMPoint& p)
{
    return std::make_unique<CICGeomPoint>(double(p.x), double(p.y));
}

} // namespace

void GradeContour(int a, int b, const std::vector<CMPoint>& base, const std::array<std::vector<int>, 4>& inc,
                  std::vector<CMPoint>& out)
{
    // Copying the base first keeps the types and the point count, and gives each point that is not
    // moved below its base position.
    out = base;
    if (a == 0 && b == 0)
        return;
    const int n = int(base.size());
    // First pass: key points move by their own increments. With a = 2, b = -1, a size increment of
    // 3 and a height increment of 1, x changes by 2 * 3 - 1 = 5. It must finish before the second
    // pass, which measures how far these points have moved.
    for (int i = 0; i < n; ++i)
        if (IsGradedType(base[size_t(i)].type)) {
            out[size_t(i)].x += a * Increment(inc[0], size_t(i)) + b * Increment(inc[2], size_t(i));
            out[size_t(i)].y += a * Increment(inc[1], size_t(i)) + b * Increment(inc[3], size_t(i));
        }
    // Treats the contour as a ring. The remainder of a negative number is negative in C++, hence
    // the added n: for n = 5, wrap(-1) is -1 + 5 = 4.
    auto wrap = [n](int i) { return (i % n + n) % n; };
    for (int i = 0; i < n; ++i) {
        if (IsGradedType(base[size_t(i)].type))
            continue;
        const int prev = wrap(i - 1), next = wrap(i + 1);
        // A type 9 point between two allowance points shifts by the same amount as its
        // predecessor, which keeps its offset from that point. Ascending order matters, because
        // the predecessor may itself be a type 9 point moved just before.
        if (base[size_t(i)].type == 9 && IsAllowance(base[size_t(prev)].type) && IsAllowance(base[size_t(next)].type)) {
            out[size_t(i)].x += out[size_t(prev)].x - base[size_t(prev)].x;
            out[size_t(i)].y += out[size_t(prev)].y - base[size_t(prev)].y;
            continue;
        }
        // Looks for the nearest anchor on each side, u backwards and v forwards. Coming back to i
        // means that the ring holds no anchor.
        int u = prev;
        while (u != i && IsAnchorSkipped(base[size_t(u)].type))
            u = wrap(u - 1);
        int v = next;
        while (v != i && IsAnchorSkipped(base[size_t(v)].type))
            v = wrap(v + 1);
        // No anchor to follow: the rest stays and the fold is not made.
        if (u == i || u == v)
            return;
        const CMPoint& bu = base[size_t(u)];
        const CMPoint& bv = base[size_t(v)];
        const CMPoint& ou = out[size_t(u)];
        const CMPoint& ov = out[size_t(v)];
        double k = 0, c = 0, t = 0;
        // k, c and t describe how the vector between the anchors was stretched and turned by
        // grading. When they cannot be found, the point keeps its base position.
        if (!GradeSimilarity({double(bv.x - bu.x), double(bv.y - bu.y)}, {double(ov.x - ou.x), double(ov.y - ou.y)},
                             &k, &c, &t))
            continue;
        // The offset from anchor u is turned and stretched like the anchor vector, then added to
        // the moved anchor. With k = 2, c = 1, t = 0, the anchor at (0, 0) and an offset of (5,
        // 1), the sums are 10.5 and 2.5, stored as (10, 2).
        const double rx = base[size_t(i)].x - bu.x, ry = base[size_t(i)].y - bu.y;
        out[size_t(i)].x = Short(ou.x + 0.5 + k * (rx * c - ry * t));
        out[size_t(i)].y = Short(ou.y + 0.5 + k * (rx * t + ry * c));
    }
    // A folded outline: the second half mirrors the first about the fold.
    if (n % 2 == 1 && IsFold(base[0].type) && IsFold(base[size_t(n / 2)].type)) {
        // With an odd count the fold runs from point 0 to the middle point m, and m + j pairs with
        // m - j. For n = 7, m is 3: point 4 comes from 2 and point 5 from 1. The last point, 6, is
        // not rewritten.
        const int m = n / 2;
        for (int j = 1; j < m; ++j) {
            // The mirrored copy brings the type of its source, so the point's own type is saved
            // and put back.
            const int type = out[size_t(m + j)].type;
            out[size_t(m + j)] = MirrorPoint(out[0], out[size_t(m)], out[size_t(m - j)]);
            out[size_t(m + j)].type = type;
        }
        // Shifts the whole outline so that its first point returns to its base y; x is left as
        // graded. The difference is taken before the loop because the loop changes out[0] too.
        const int dy = base[0].y - out[0].y;
        for (CMPoint& p : out)
            p.y += dy;
    }
}

// Mirrors by rotation: the vector from A to P is turned onto the direction of the line, then
// turned by the same angle again, which lands it on the other side. For A (0, 0), B (0, 10) and P
// (3, 4), c is 0.8 and t is -0.6, so g is 0, h is 5 and the result is (-3, 4).
CMPoint MirrorPoint(const CMPoint& a, const CMPoint& b, const CMPoint& p)
{
    // P on A has no direction, and its zero length would be a divisor below.
    if (std::fabs(double(p.x - a.x)) < 0.001 && std::fabs(double(p.y - a.y)) < 0.001)
        return p;
    const double dx = p.x - a.x, dy = p.y - a.y;
    const double wx = b.x - a.x, wy = b.y - a.y;
    const double ld = std::hypot(dx, dy), lw = std::hypot(wx, wy);
    if (lw < 1e-12)
        return p;   // no line to mirror in
    const double c = (dx * wx + dy * wy) / (ld * lw);
    // Rounding can push c slightly beyond 1, so fabs keeps the root real. The root has no sign;
    // the cross product below tells on which side of the line P lies.
    double t = std::sqrt(std::fabs(1.0 - c * c));
    if (dy * wx - dx * wy < 0)
        t = -t;
    const double g = dy * t + dx * c;
    const double h = dy * c - dx * t;
    // Short cuts the fraction off, so a tiny push away from zero keeps 2.99999 from becoming 2.
    // Real fractions are still cut: 2.7 gives 2.
    auto away = [](double v) { return Short(v < 0 ? v - 0.0001 : v + 0.0001); };
    // Starting from P carries its type over to the result.
    CMPoint result = p;
    result.x = away(a.x + t * h + c * g);
    result.y = away(a.y + c * h - t * g);
    return result;
}

// ---- grading ------------------------------------------------------------------

CGradForm* CICDosBaseLek::MakeForm(int size, int height)
{
    // A negative number means a size or height that is not listed. This check also guarantees the
    // model pointer that both GradingOf versions dereference without a test.
    if (m_pModel == nullptr || m_pModel->GetFormNumber(size, height) < 0)
        return nullptr;
    // Held by a smart pointer so that the early return in the loop frees it; ownership passes to
    // the caller only at the end.
    auto form = std::make_unique<CGradForm>();
    form->m_nSize = size;
    form->m_nHeight = height;
    form->m_arDescs = m_arDescs;
    form->m_arContours.resize(m_arContours.size());
    for (size_t c = 0; c < m_arContours.size(); ++c) {
        std::array<std::vector<int>, 4> increments;
        int a = 0, b = 0;
        // One contour that cannot be graded discards the whole form, so a partly filled one is not
        // returned.
        if (!GradingOf(size, height, c, increments, &a, &b))
            return nullptr;
        GradeContour(a, b, m_arContours[c], increments, form->m_arContours[c]);
    }
    return form.release();
}

bool CICDosStdLek::GradingOf(int size, int height, size_t c, std::array<std::vector<int>, 4>& increments, int* a,
                             int* b) const
{
    // Steps are counted from the base by integer division: size 104 with base 96 and step 4 gives
    // a = 2, and size 94 gives 0. A zero step yields 0 instead of a division by zero.
    const CICDosModel& m = *m_pModel;
    *a = m.m_nSizeStep != 0 ? (size - m.m_nBaseSize) / m.m_nSizeStep : 0;
    *b = m.m_nHeightStep != 0 ? (height - m.m_nBaseHeight) / m.m_nHeightStep : 0;
    // A contour without an entry leaves the lists empty, which GradeContour reads as zero
    // increments.
    if (c < m_arIncrements.size())
        increments = m_arIncrements[c];
    return true;
}

bool CICDosVekLek::GradingOf(int size, int height, size_t c, std::array<std::vector<int>, 4>& increments, int* a,
                             int* b) const
{
    // Sums the increments between the base step and the wanted step into one total per point. The
    // totals go out as size increments with a = 1 and b = 0, so GradeContour adds them exactly
    // once.
    const CICDosModel& m = *m_pModel;
    const int s = m.FindSizeIndex(size);
    int h = -1;
    // Heights are compared by the number their text starts with, so "158-164" matches 158. The
    // first match ends the search.
    for (int i = 0; i < m.m_nHeightCount && i < CICDosModel::MAX_HEIGHTS && h < 0; ++i)
        if (DosTextToInt(m.m_arHeights[size_t(i)]) == height)
            h = i;
    if (s < 0 || h < 0)
        return false;
    const int e = m.GetStepIndex(m.m_arFormTable[h][s]);
    const int base = m.GetStepIndex(m.m_nBaseForm);
    const size_t points = m_arContours[c].size();
    increments[0].assign(points, 0);
    increments[1].assign(points, 0);
    increments[2].assign(points, 0);
    increments[3].assign(points, 0);
    if (e >= 0 && e != base && c < m_arIncrements.size()) {
        // The range is half open and its direction sets the sign. With base step 2, step 5 adds
        // entries 2, 3 and 4, while step 0 subtracts entries 0 and 1.
        const int from = std::min(e, base), to = std::max(e, base), sign = e > base ? 1 : -1;
        // Entries lie g per point, so the step must stay below g; otherwise p * g + step would
        // read the increments of the next point.
        const size_t g = size_t(std::max(m_nSteps, 0));
        for (size_t p = 0; p < points; ++p)
            for (int step = from; step < to && size_t(step) < g; ++step) {
                increments[0][p] += sign * Increment(m_arIncrements[c][0], p * g + size_t(step));
                increments[1][p] += sign * Increment(m_arIncrements[c][1], p * g + size_t(step));
            }
    }
    *a = 1;
    *b = 0;
    return true;
}

// ---- conversion ---------------------------------------------------------------

void CICDosLek::BuildContourModel(std::vector<CMPoint>& p, CICDetalContourModel& contour, bool outline)
{
    const int n = int(p.size());
    if (n < 2)
        return;
    // An outline must begin at a key point, or its first line would start in the middle of a
    // curve. If there is no key point at all, the contour stays empty.
    if (outline && IsOdd(p[0].type)) {
        int c = 1;
        while (c < n && IsOdd(p[size_t(c)].type))
            ++c;
        if (c == n)
            return;
        // Point 0 is dropped because a closed outline repeats it at the end, and the new start is
        // repeated as the new end. With five points and c = 2 the order becomes 2, 3, 4, 1, 2, so
        // the count stays n.
        std::vector<CMPoint> turned(p.begin() + c, p.end());
        turned.insert(turned.end(), p.begin() + 1, p.begin() + c + 1);
        p = std::move(turned);
    }
    // Each round makes one line from point r to the next key point, or to the last point if none
    // comes before it.
    for (int r = 0; r < n - 1;) {
        int end = r + 1;
        while (end < n - 1 && IsOdd(p[size_t(end)].type))
            ++end;
        // A line reaching a type 10 point is extended by two points, at most to the last one, so
        // that a slant notch starting there is handled within this line.
        if (p[size_t(end)].type == 10)
            end = std::min(end + 2, n - 1);
        auto spline = std::make_unique<CICGeomSplain>();
        for (int i = r; i <= end; ++i) {
            spline->AddNode(CICGeomPoint(p[size_t(i)].x, p[size_t(i)].y), SplainPointNode);
            // Two allowance points in a row form a slant notch: its point, then its end. The bound
            // keeps i + 2 inside the list, because the index jumps there and is read again below.
            if (IsAllowance(p[size_t(i)].type) && i < n - 2 && IsAllowance(p[size_t(i) + 1].type)) {
                contour.AddObliqueNotchPoint(GeomPoint(p[size_t(i)]));
                contour.AddObliqueNotchEnd(GeomPoint(p[size_t(i) + 1]));
                i += 2;
            }
            if (IsExtra(p[size_t(i)].type))
                contour.AddNotchPoint(GeomPoint(p[size_t(i)]));
        }
        spline->Rebuild(0);
        contour.AddLine(std::move(spline));
        // The end point is also the start of the next line, so it is visited twice. As end is at
        // least r + 1, the loop always advances.
        r = end;
    }
}

void CICDosLek::ConvertToDetal(CICDetalModel& piece, int size, int height)
{
    // The form is kept by the piece, and BuildContourModel may reorder its outline in place.
    // Converting again is harmless to that order, since the outline then already starts at a key
    // point.
    CGradForm* form = FindForm(size, height);
    if (form == nullptr)
        return;
    // Remembers the outline after the piece has taken ownership, so that notches stored as
    // separate contours can be added to it. This works only for notches that come after the
    // outline.
    CICDetalContourModel* border = nullptr;
    const std::vector<CMPoint>* grain = nullptr;
    for (size_t c = 0; c < form->m_arContours.size() && c < form->m_arDescs.size(); ++c) {
        std::vector<CMPoint>& points = form->m_arContours[c];
        const CICDosContourDesc& desc = form->m_arDescs[c];
        switch (desc.kind) {
        case DOS_CONTOUR_OUTLINE: {
            auto contour = std::make_unique<CICDetalContourModel>();
            SetElementKind<CICDetalKindBorder>(*contour);
            BuildContourModel(points, *contour, true);
            border = contour.get();
            piece.AddObject(std::move(contour));
            break;
        }
        case DOS_CONTOUR_CROSSES:
            for (const CMPoint& p : points) {
                auto cross = std::make_unique<CICDetalPointModel>();
                SetElementKind<CICDetalKindCross>(*cross);
                const CICGeomPoint at(p.x, p.y);
                cross->SetPoint(&at);
                piece.AddObject(std::move(cross));
            }
            break;
        case DOS_CONTOUR_BASELINE: {
            auto line = Vector(points);
            SetElementKind<CICDetalKindBaseLine>(*line);
            piece.AddObject(std::move(line));
            // Forms stored whole keep the second and third base lines in the
            // same contour, two points each.
            for (size_t k = 2; k + 1 < points.size(); k += 2) {
                auto more = Vector({points[k], points[k + 1]});
                SetElementKind<CICDetalKindBaseLine>(*more);
                piece.AddObject(std::move(more));
            }
            break;
        }
        case DOS_CONTOUR_INNER: {
            const int sub = desc.subKind;
            if (sub == 0 || sub == 1 || sub == 2 || sub == 10) {
                // A one-point line of kind 10 is a notch of the outline (the
                // model export writes notches so).
                if (sub == 10 && points.size() == 1 && border != nullptr) {
                    // Without an earlier outline this case falls through to the marking lines
                    // below.
                    border->AddNotchPoint(GeomPoint(points.front()));
                    break;
                }
                // A two-point one is a slant notch, its point then its end.
                if (sub == 10 && points.size() == 2 && border != nullptr) {
                    border->AddObliqueNotchPoint(GeomPoint(points[0]));
                    border->AddObliqueNotchEnd(GeomPoint(points[1]));
                    break;
                }
                auto mark = std::make_unique<CICDetalContourModel>();
                SetElementKind<CICDetalKindMark>(*mark);
                BuildContourModel(points, *mark, false);
                piece.AddObject(std::move(mark));
            } else if (sub == 4) {
                // Unlike base lines and matchings, an annotation with too few points is left out
                // without an exception.
                if (points.size() >= 2) {
                    auto annotation = Vector(points);
                    SetElementKind<CICDetalKindAnnotation>(*annotation);
                    piece.AddObject(std::move(annotation));
                }
            } else if (sub == 5) {
                auto cross = std::make_unique<CICDetalPointModel>();
                SetElementKind<CICDetalKindMarkCross>(*cross);
                const CMPoint& p = PointAt(points, 0);
                const CICGeomPoint at(p.x, p.y);
                cross->SetPoint(&at);
                piece.AddObject(std::move(cross));
            } else if (sub == 6) {
                // Only remembered here, because the turn must wait until the piece holds its
                // elements. If there are several, the last one counts.
                grain = &points;
            } else if (sub >= 11 && sub <= 999) {
                // For these contours the sub-kind itself is the matching number. Values with no
                // branch here, such as 3 or 7, add nothing to the piece.
                auto matching = Vector(points);
                CICDetalKindMatching kind;
                kind.m_nNumber = sub;
                matching->SetKind(&kind);
                piece.AddObject(std::move(matching));
            }
            break;
        }
        default:
            break;
        }
    }
    // Without a usable grain line the piece is neither turned nor moved to the origin.
    if (grain == nullptr || grain->size() < 2)
        return;
    const double x0 = (*grain)[0].x, y0 = (*grain)[0].y, x1 = (*grain)[1].x, y1 = (*grain)[1].y;
    const double distance = std::hypot(x1 - x0, y1 - y0);
    double angle = 0;
    // The arc cosine cannot tell up from down, so a grain running towards smaller y gets a
    // negative angle. A grain from (0, 0) to (0, 10) gives a quarter turn. One with practically
    // equal y values keeps angle 0, whichever way it points.
    if (std::fabs(y1 - y0) > 0.0001 && distance > 0.0001) {
        angle = SafeAcos((x1 - x0) / distance);
        if (y0 > y1)
            angle = -angle;
    }
    // The first base line takes over the ends of the grain line. This comes before the rotation so
    // that it turns together with the rest of the piece.
    if (auto* line = dynamic_cast<CICDetalVectorModel*>(piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0))) {
        line->SetStart(x0, y0);
        line->SetEnd(x1, y1);
    }
    piece.Rotate(-angle, x0, y0);
    piece.MoveToOrigin();
}

// ---- model import ---------------------------------------------------------------

namespace kv {

int ImportDosModel(CICModel& model, const QString& file, double kx, double ky, const QString& name)
{
    // A file the reader refuses goes back with the reader's message, which
    // the caller shows once; the model is not touched.
    CICDosModel dos;
    dos.Read(file, name);
    // Scaling comes before any form is requested below, so the forms are made from scaled data.
    // One factor of 0 or less switches off both.
    if (kx > 0 && ky > 0)
        dos.ScalePieces(kx, ky);
    model.DeleteAdditionalSets();
    // DOS texts fill their fields with blanks.
    auto text = [](const QString& field) {
        // Only trailing blanks go; leading ones stay, and a field of blanks becomes empty.
        QString t = field;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    model.m_strAuthor = text(dos.m_strName);

    CICModelLadderon& set = model.GetMainLadderon();
    CICLadderon& grading = set.GetLadderon();
    grading.Clear();
    const int baseSize = dos.FindSizeIndex(dos.m_nBaseSize);
    const int minSize = dos.FindSizeIndex(dos.m_nMinSize);
    const int maxSize = dos.FindSizeIndex(dos.m_nMaxSize);
    const int baseHeight = dos.FindHeightIndex(dos.m_nBaseHeight);
    const int minHeight = dos.FindHeightIndex(dos.m_nMinHeight);
    const int maxHeight = dos.FindHeightIndex(dos.m_nMaxHeight);
    // The order is base, minimum and maximum for size, then for height. The last three belong to
    // the fullness, which has a single value at index 0.
    const int indexes[CICModelLadderon::numIndexes] = {baseSize, minSize, maxSize, baseHeight, minHeight, maxHeight,
                                                       0, 0, 0};
    for (int i = 0; i < CICModelLadderon::numIndexes; ++i)
        set.SetIndex(i, indexes[i]);
    // The counts come from the file, while the texts sit in arrays of fixed size, so they are
    // limited before they serve as loop bounds.
    const int sizes = std::clamp(dos.m_nSizeCount, 0, int(CICDosModel::MAX_SIZES));
    const int heights = std::clamp(dos.m_nHeightCount, 0, int(CICDosModel::MAX_HEIGHTS));
    grading.SetSizeCount(sizes);
    grading.SetHeightCount(heights);
    grading.SetFullnessCount(1);
    grading.SetSizeName(QStringLiteral("Размер"));
    grading.SetHeightName(QStringLiteral("Рост"));
    grading.SetFullnessName(QStringLiteral("Полнота"));
    for (int s = 0; s < sizes; ++s)
        grading.SetParam1Value(s, dos.m_arSizes[size_t(s)]);
    for (int h = 0; h < heights; ++h)
        grading.SetParam2Value(h, dos.m_arHeights[size_t(h)]);
    const QString fullness = QString::number(dos.m_nBaseFullness);
    grading.SetParam3Value(0, fullness);
    // A base value that is not listed has index -1 and gives an empty text in the base trio.
    auto sizeText = [&](int i) { return i >= 0 && i < sizes ? dos.m_arSizes[size_t(i)] : QString(); };
    auto heightText = [&](int i) { return i >= 0 && i < heights ? dos.m_arHeights[size_t(i)] : QString(); };
    model.SetBaseTrio(CICModelTrioDef(sizeText(baseSize), heightText(baseHeight), fullness));

    // An unlisted minimum starts the range at the first entry, whereas an unlisted maximum is -1
    // and leaves the loop without a pass.
    for (int s = std::max(minSize, 0); s <= maxSize && s < sizes; ++s)
        for (int h = std::max(minHeight, 0); h <= maxHeight && h < heights; ++h) {
            const int size = DosTextToInt(dos.m_arSizes[size_t(s)]);
            const int height = DosTextToInt(dos.m_arHeights[size_t(h)]);
            // A table entry of 0 marks a listed pair as invalid, and no trio is made for it.
            if (dos.GetFormNumber(size, height) == 0)
                continue;
            auto trio = std::make_unique<CICModelTrio>();
            trio->SetTrioDef(CICModelTrioDef(dos.m_arSizes[size_t(s)], dos.m_arHeights[size_t(h)], fullness));
            // Each piece gets its place in each trio, even when ConvertToDetal finds no form and
            // adds no elements.
            for (CICDosLek* lek : dos.m_arPieces) {
                auto piece = std::make_unique<CICDetalModel>();
                piece->SetName(text(lek->m_strName));
                piece->m_strText = piece->GetName();
                CICDetalInfo& info = piece->GetInfo();
                info.m_strClass = text(lek->m_strCode);
                info.m_nMainCount = lek->m_nMainCount;
                info.m_nMirroredCount = lek->m_nMirrorCount;
                // Paired as the model export writes them.
                info.m_dAlignment = lek->m_nCut1;
                // The cutting values do not follow the order of the info fields: 3 and 2 go to the
                // mirrored warp and weft, 5 and 4 to the plain ones, and 6 to the deviation.
                info.m_dMirroredWarp = lek->m_dCut3;
                info.m_dMirroredWeft = lek->m_dCut2;
                info.m_dDeviation = lek->m_dCut6;
                info.m_dWarp = lek->m_dCut5;
                info.m_dWeft = lek->m_dCut4;
                lek->ConvertToDetal(*piece, size, height);
                trio->AddDetal(std::move(piece));
            }
            model.AddTrio(std::move(trio));
        }
    return 0;
}

} // namespace kv
