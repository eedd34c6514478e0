/*
 * Turns draft pieces into model pieces and keeps what a model piece is drawn from. CreateModel
 * collects copies of the elements, unfolds them at the bend points, finds or makes a grain line
 * and turns the piece back by that line's angle, so each step relies on the one before. Angles are
 * in radians and negative for a line that runs towards smaller y. For drawing, a model piece
 * caches an integer outline of its border, which Draw lends to the elements and DrawName fits the
 * label into. Label and report texts come from two functions shared by the whole program.
 */
#include "draft/detalmodel.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalpoint.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICDetalModel, CICDetal, 1)

namespace {

constexpr unsigned IDS_FOLD_OFF_BORDER = 2024;

// Held in a function-local static, so it exists from the first call on, whatever the order of
// static initialisation. The reference lets the setter replace it for all pieces at once.
std::function<QString(const CICDetalModel&, CICDrawVector*)>& LabelSource()
{
    static std::function<QString(const CICDetalModel&, CICDrawVector*)> source;
    return source;
}

std::function<QString(const CICDetalModel&, const QString&)>& ReportSource()
{
    static std::function<QString(const CICDetalModel&, const QString&)> source;
    return source;
}

// Null both when the piece has no object of the kind and when the first one is not a vector; later
// ones are not tried.
const CICDetalVector* FirstVectorOfKind(const CICDetal& piece, const CRuntimeClass* kind)
{
    return dynamic_cast<const CICDetalVector*>(piece.FindObjectOfKind(kind, 0));
}

// A grain line for angle a through the centre of the extent.
std::unique_ptr<CICDetalVectorModel> GrainLineFor(double a, double minX, double maxX, double maxY, double minY)
{
    const double w = maxX - minX, h = maxY - minY, cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    // A quarter of the extent, weighted by the direction, plus 1 so that an empty extent still
    // gives a line with a direction. With w = 400 and h = 800, angle 0 gives r = 101 and a quarter
    // turn gives 201; the line is 2r long.
    const double r = std::sqrt(std::pow(0.25 * w * std::cos(a), 2) + std::pow(0.25 * h * std::sin(a), 2)) + 1;
    auto v = std::make_unique<CICDetalVectorModel>();
    // The start lies opposite the angle and the end along it, so the direction from start to end
    // is a itself.
    v->SetStart(cx + r * std::cos(a + kGeomPi), cy + r * std::sin(a + kGeomPi));
    v->SetEnd(cx + r * std::cos(a), cy + r * std::sin(a));
    CICDetalKindBaseLine kind;
    v->SetKind(&kind);
    return v;
}

} // namespace

// ---- operations on every piece that serve model pieces ----

double CICDetal::GrainAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
    // A line level within 0.0001 gives 0 whichever way it runs, and so does one without length,
    // which would otherwise divide by zero.
    if (std::fabs(dy) <= 0.0001 || d <= 0.0001)
        return 0.0;
    // The arc cosine covers just 0 to pi, so the sign of dy supplies the other half: (0, 0) to (0,
    // -5) gives -pi/2.
    const double a = SafeAcos(dx / d);
    return dy < 0 ? -a : a;
}

// A missing line, or one without both ends, gives 0 too, so a caller cannot tell it from a level
// one.
double CICDetal::GetGrainAngleOf(int i) const
{
    const auto* v = dynamic_cast<const CICDetalVector*>(FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), i));
    if (!v || !v->GetStart() || !v->GetEnd())
        return 0.0;
    return GrainAngle(v->GetStart()->x, v->GetStart()->y, v->GetEnd()->x, v->GetEnd()->y);
}

void CICDetal::GetCentre(double* x, double* y, int borderOnly) const
{
    // The zeros stand when borderOnly is set and there is no border; the centre is then (0, 0).
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    if (borderOnly) {
        if (const CICDetalContour* border = GetBorder())
            border->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    } else {
        GetExtent(&minX, &maxX, &maxY, &minY, 0);
    }
    *x = (minX + maxX) / 2;
    *y = (minY + maxY) / 2;
}

void CICDetal::MirrorAboutGrain()
{
    // The x axis serves as the mirror line when the piece has no grain line with both ends.
    CICGeomSegment axis(-1000, 0, 1000, 0);
    const CICDetalVector* v = FirstVectorOfKind(*this, KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    if (v && v->GetStart() && v->GetEnd())
        SetSegmentPoints(axis, v->GetStart()->x, v->GetStart()->y, v->GetEnd()->x, v->GetEnd()->y);
    Mirror(&axis);
}

// Returns 0 only after the message that the border could not be unfolded. A piece with nothing to
// unfold, without a bend point or with two that coincide, counts as done and gives 1.
int CICDetal::UnfoldAtBendPoints(const QString& name)
{
    const auto* first = dynamic_cast<const CICDetalPoint*>(FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint), 0));
    if (!first || !first->GetPoint())
        return 1;
    const CICGeomPoint p1 = *first->GetPoint();
    double x2 = 0, y2 = 0;
    // Tells Unfold whether x2 and y2 already hold a second bend point: 0 if so, -1 if not. The
    // fold is built after the call, from what Unfold leaves in them.
    int second = -1;
    const auto* other = dynamic_cast<const CICDetalPoint*>(FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint), 1));
    if (other && other->GetPoint()) {
        x2 = other->GetPoint()->x;
        y2 = other->GetPoint()->y;
        if (std::fabs(x2 - p1.x) + std::fabs(y2 - p1.y) < 0.0001)
            return 1;
        second = 0;
    }
    auto* border = dynamic_cast<CICDetalContourModel*>(GetBorder());
    if (!border || !border->Unfold(p1.x, p1.y, &x2, &y2, &second)) {
        kv::MessageBox(kv::FormatStr(IDS_FOLD_OFF_BORDER, name));
        return 0;
    }
    CICGeomSegment fold(x2, y2, p1.x, p1.y);
    // The count is read once and the index only falls, so copies placed after the originals are
    // not mirrored again.
    for (int i = GetObjectCount() - 1; i >= 0; --i) {
        const CICDetalObject* e = GetObjectAt(i);
        bool skip = false;
        // The border has been unfolded already; elements of the other listed kinds stay single, on
        // their own side of the fold.
        for (const CRuntimeClass* k :
             {KV_RUNTIME_CLASS(CICDetalKindBorder), KV_RUNTIME_CLASS(CICDetalKindBaseLine),
              KV_RUNTIME_CLASS(CICDetalKindBendPoint), KV_RUNTIME_CLASS(CICDetalKindFixedPoint),
              KV_RUNTIME_CLASS(CICDetalKindMatching), KV_RUNTIME_CLASS(CICDetalKindAnnotation)})
            skip = skip || e->HasKind(k);
        if (skip)
            continue;
        const int copy = AddCopy(e);
        GetObjectAt(copy)->Mirror(&fold);
    }
    return 1;
}

// Turns the piece about its border's centre, by minus the angle of the stretch line or, for 0, of
// the first grain line. Without a mark contour of style -5 that has points it returns 0 and turns
// nothing, even when the grain is asked for.
int CICDetal::RotateToLine(int toStretchLine)
{
    const CICDetalContour* stretch = nullptr;
    for (int i = 0; i < GetObjectCount() && !stretch; ++i) {
        auto* c = dynamic_cast<const CICDetalContour*>(GetObjectAt(i));
        if (c && c->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)) && c->GetMarkStyle() == -5)
            stretch = c;
    }
    if (!stretch || stretch->GetPointCount() < 1)
        return 0;
    double b = 0.0;
    if (toStretchLine) {
        // Only the chord from the first to the last point counts; a bend in between does not
        // change the angle.
        CICDPoint a, z;
        stretch->GetPointAt(a, 0);
        stretch->GetPointAt(z, stretch->GetPointCount() - 1);
        const double dx = z.x - a.x, dy = z.y - a.y, d = std::hypot(dx, dy);
        // A nearly level chord gets a fixed angle by its direction, so that a tiny dy of either
        // sign cannot flip it between pi and -pi: (100, 0) to (0, 0) gives -pi.
        if (std::fabs(dy) <= 0.0001 || d <= 0.0001)
            b = a.x > z.x ? -kGeomPi : 0.0;
        else
            b = dy < 0 ? -SafeAcos(dx / d) : SafeAcos(dx / d);
    } else {
        b = GetGrainAngleOf(0);
    }
    double cx = 0, cy = 0;
    GetCentre(&cx, &cy, 1);
    Rotate(-b, cx, cy);
    return 1;
}

// Turns the stretch line level first, so that kx acts along it and ky across it. The centre (cx,
// cy) is applied to the piece as it lies after that turn.
void CICDetal::ScaleAlongStretchLine(double kx, double ky, double cx, double cy)
{
    const int rotated = RotateToLine(1);
    for (int i = 0; i < GetObjectCount(); ++i)
        GetObjectAt(i)->Scale(kx, ky, cx, cy);
    // The second turn uses the grain's angle as scaling has left it, and runs only if the first
    // one took place.
    if (rotated)
        RotateToLine(0);
}

std::unique_ptr<CICDetalModel> CICDetal::CreateModel(const QString& name, int defaultDirection,
                                                     const std::vector<double>& grainAngles, int moveToOrigin) const
{
    auto model = std::make_unique<CICDetalModel>();
    model->SetName(name);
    for (const auto& element : m_elements) {
        // Elements that have no model form answer null and are left out.
        if (std::unique_ptr<CICDetalObject> made = element->CreateModelObject())
            model->AddObject(std::move(made));
    }
    // Comes before the grain line is made, because the extent used there must cover both halves.
    model->UnfoldAtBendPoints(name);

    double g = 0.0;
    CICGeomPoint turn;
    // Looked up in the draft piece, whose coordinates the model still shares, since nothing has
    // been turned or moved yet.
    const CICDetalVector* base = FirstVectorOfKind(*this, KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    if (base && base->GetStart() && base->GetEnd()) {
        const CICGeomPoint& a = *base->GetStart();
        const CICGeomPoint& b = *base->GetEnd();
        const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
        if (std::fabs(dy) <= 0.0001 || d <= 0.0001)
            g = a.x > b.x ? -kGeomPi : 0.0;
        else
            g = dy < 0 ? -SafeAcos(dx / d) : SafeAcos(dx / d);
        turn = a;
    } else {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        model->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        const double w = maxX - minX, h = maxY - minY, cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        std::unique_ptr<CICDetalVectorModel> line;
        // The given angles count only for a piece without a grain line of its own. The first one
        // sets the turn, the others just add further lines.
        if (!grainAngles.empty()) {
            g = grainAngles[0];
            line = GrainLineFor(g, minX, maxX, maxY, minY);
        } else {
            line = std::make_unique<CICDetalVectorModel>();
            CICDetalKindBaseLine kind;
            line->SetKind(&kind);
            // Directions 0 to 2 run towards larger y, larger x and smaller y, other values towards
            // smaller x. The line covers the middle half of the extent: with minY = 0 and h = 80,
            // case 0 runs from 20 to 60.
            switch (defaultDirection) {
            case 0:
                line->SetStart(cx, minY + h / 4);
                line->SetEnd(cx, minY + 3 * h / 4);
                g = kGeomPi / 2;
                break;
            case 1:
                line->SetStart(minX + w / 4, cy);
                line->SetEnd(minX + 3 * w / 4, cy);
                g = 0.0;
                break;
            case 2:
                line->SetStart(cx, minY + 3 * h / 4);
                line->SetEnd(cx, minY + h / 4);
                g = -kGeomPi / 2;
                break;
            default:
                line->SetStart(minX + 3 * w / 4, cy);
                line->SetEnd(minX + w / 4, cy);
                g = kGeomPi;
                break;
            }
        }
        // Copied before the line is given away to the model.
        turn = *line->GetStart();
        model->AddObject(std::move(line));
        for (size_t j = 1; j < grainAngles.size(); ++j)
            model->AddObject(GrainLineFor(grainAngles[j], minX, maxX, maxY, minY));
    }
    model->GetInfo().CopyFrom(m_info);
    // Start-cut points take over the role of the bend points. This must follow the unfolding,
    // which would otherwise take them for ends of the fold.
    if (model->CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)) > 0) {
        model->RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
        CICDetalKindBendPoint bend;
        for (int i = 0; i < model->GetObjectCount(); ++i) {
            CICDetalObject* e = model->GetObjectAt(i);
            if (e->HasKind(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)))
                e->SetKind(&bend);
        }
    }
    model->Rotate(-g, turn.x, turn.y);
    if (moveToOrigin && model->GetObjectCount() > 0) {
        // Measured after the turn, which changes the extent. A piece with its smallest corner at
        // (30, -20) moves by (-30, 20).
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        model->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        model->Move(-minX, -minY);
    }
    // The grain lines take the piece's deviation; the notches their
    // directions in the turned piece.
    model->UpdateNotchesAndBaseLines();
    return model;
}

// ---- the model piece ----

CICDetalModel::CICDetalModel() = default;
CICDetalModel::~CICDetalModel() = default;

void CICDetalModel::Serialize(CArchive& ar)
{
    CICDetal::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        if (m_bUnicode)
            ar.WriteStringW(m_strName);
        else
            ar.WriteStringA(m_strName);
        return;
    }
    // The word has to be read to stay in step with the archive, though its value is not used.
    uint16_t version = 0;
    ar >> version;
    m_strName = ar.ReadString();
}

int CICDetalModel::UpdateBaseSegment()
{
    const CICDetalVector* v = FirstVectorOfKind(*this, KV_RUNTIME_CLASS(CICDetalKindAnnotation));
    if (!v)
        v = FirstVectorOfKind(*this, KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    // An annotation vector that lacks an end is not replaced by the grain line; the segment then
    // stays as it was.
    if (!v || !v->GetStart() || !v->GetEnd())
        return 0;
    SetSegmentPoints(m_baseSegment, v->GetStart()->x, v->GetStart()->y, v->GetEnd()->x, v->GetEnd()->y);
    return 1;
}

void CICDetalModel::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (m_outline.isEmpty()) {
        CICDetal::Draw(dc, dv);
        return;
    }
    for (const auto& element : m_elements)
        element->SetOutline(&m_outline);
    // Takes the outline back on every way out, also when drawing throws. The elements hold a bare
    // pointer into this piece, and CopyFrom would pass it on to their copies.
    struct Unlend
    {
        CICDetalObjectArray& elements;
        ~Unlend()
        {
            for (const auto& element : elements)
                element->SetOutline(nullptr);
        }
    } unlend{m_elements};
    CICDetal::Draw(dc, dv);
}

int CICDetalModel::GetLabelPlacement(const QString& label)
{
    return label.size() <= 3 ? 1 : 8;
}

void CICDetalModel::SetLabelSource(std::function<QString(const CICDetalModel&, CICDrawVector*)> source)
{
    LabelSource() = std::move(source);
}

void CICDetalModel::SetReportSource(std::function<QString(const CICDetalModel&, const QString&)> source)
{
    ReportSource() = std::move(source);
}

QString CICDetalModel::ExpandReport(const QString& text) const
{
    const auto& source = ReportSource();
    return source ? source(*this, text) : text;
}

void CICDetalModel::BuildLabel(CICDrawVector* dv)
{
    // Also sets m_baseSegment, which DrawName uses as the axis of the label.
    if (!UpdateBaseSegment()) {
        m_strText.clear();
        return;
    }
    const auto& source = LabelSource();
    m_strText = source ? source(*this, dv) : m_strName;
}

void CICDetalModel::DrawName(QPainter* dc, CICDrawVector* dv)
{
    if (!dv)
        return;
    // Kind 10 is asked for next, so there must be at least eleven kinds.
    if (dv->GetKindCount() < 11)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(10)) {
        m_strText.clear();
        return;
    }
    const CICDrawInscriptionParams* block = dv->m_pParams ? &dv->m_pParams->m_pieceAnnotation : nullptr;
    if (!block)
        return;
    // The label goes into the outline along the base segment, measured
    // first: one that does not fit is not written, so that no label runs
    // over the piece's border. A piece not laid out yet gets its outline
    // first.
    if (m_outline.isEmpty())
        RebuildOutline();
    const QString text = GetShownText(dv);
    CICSelectedPen selected(dv, 10, nullptr, dc);
    const int lines = GetLabelPlacement(text);
    const CICGeomSegment& axis = m_baseSegment;
    // The calls differ only in the pair 1, 0 for measuring and 0, 1 for writing. Keep the other
    // arguments alike, or the measurement says nothing about the text written.
    if (dv->DrawTextInContour(m_outline, axis.x1, axis.y1, axis.x2, axis.y2, text, dc, block, lines, 1, 0, nullptr,
                              nullptr))
        dv->DrawTextInContour(m_outline, axis.x1, axis.y1, axis.x2, axis.y2, text, dc, block, lines, 0, 1, nullptr,
                              nullptr);
}

void CICDetalModel::CopyFrom(const CICDetal* other)
{
    if (!other || other == this)
        return;
    CICDetal::CopyFrom(other);
    // A source that is not a model piece changes only the base part; name, placement and outline
    // stay. The trio is shared as a pointer, not copied.
    if (auto* model = dynamic_cast<const CICDetalModel*>(other)) {
        m_strName = model->m_strName;
        m_placement = model->m_placement;
        m_pTrio = model->m_pTrio;
        m_outline = model->m_outline;
        m_bounds = model->m_bounds;
    }
}

int CICDetalModel::IsEqual(const CICDetal* other) const
{
    auto* model = dynamic_cast<const CICDetalModel*>(other);
    return model && model->m_strName == m_strName && CICDetal::IsEqual(other) ? 1 : 0;
}

// Call it again after the border changes: Draw and DrawName use the cached polygon, and DrawName
// refills it only when it is empty. Without a border the outline is empty.
const QVector<QPoint>& CICDetalModel::RebuildOutline()
{
    m_outline.clear();
    m_bounds = QRect();
    if (const CICDetalContour* border = GetBorder()) {
        int count = 0;
        border->Approximate(count, m_outline);
    }
    GetPolygonBounds(m_outline, m_bounds);
    return m_outline;
}
