/*
 * Implements point and two-point vector elements in several storage forms. Draft elements hold
 * references to draft records and look their points up in the draft on each call, whereas model
 * elements own copies of the points and move, turn, mirror and scale them directly. The shared
 * base classes reach the geometry only through GetPoint, GetStart and GetEnd, which may give null,
 * so extent, drawing and model copies are written once for all forms. A spread changes draft
 * points through TransformDraftObjects, where a list of flags shared by the elements keeps a
 * common record from moving twice.
 */
#include "draft/detalpoint.h"

#include "draft/draft.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomsegment.h"
#include "geometry/helpers.h"
#include "platform/archive.h"
#include "platform/objectcopy.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include "geometry/planarmath.h"

KV_IMPLEMENT_SERIAL(CICDetalPoint, CICDetalObject, 1)
KV_IMPLEMENT_SERIAL(CICDetalPointDraft, CICDetalPoint, 1)
KV_IMPLEMENT_SERIAL(CICDetalPointModel, CICDetalPoint, 1)
KV_IMPLEMENT_SERIAL(CICDetalVector, CICDetalObject, 1)
KV_IMPLEMENT_SERIAL(CICDetalVectorDraft, CICDetalVector, 1)
KV_IMPLEMENT_SERIAL(CICDetalVectorInternalDraft, CICDetalVector, 1)
KV_IMPLEMENT_SERIAL(CICDetalVectorModel, CICDetalVector, 1)

namespace {


void DrawWorld(QPainter* dc, CICDrawVector* dv, double x1, double y1, double x2, double y2)
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    dv->WorldToDeviceExact(x1, y1, X1, Y1);
    dv->WorldToDeviceExact(x2, y2, X2, Y2);
    dv->DrawSegment(X1, Y1, X2, Y2, dc);
}

// With extend 0 the box shrinks to this one point, whatever the values were before; otherwise they
// must already hold a box to widen.
void PutExtent(double x, double y, double* minX, double* maxX, double* maxY, double* minY, int extend)
{
    if (!extend) {
        *minX = *maxX = x;
        *minY = *maxY = y;
        return;
    }
    *minX = std::min(*minX, x);
    *maxX = std::max(*maxX, x);
    *minY = std::min(*minY, y);
    *maxY = std::max(*maxY, y);
}

// Null without a draft, record or object, and also when the object's geometry is not a point. The
// result is the draft's own point, so a change through it changes the draft.
CICGeomPoint* PointOfRecord(CICDraft* draft, const CICDraftRecordRef& ref)
{
    BYTE* record = ref.Get();
    if (!draft || !record)
        return nullptr;
    CICDraftObject* object = draft->GetObjectOf(record);
    return object ? dynamic_cast<CICGeomPoint*>(object->GetGeom()) : nullptr;
}

// Appends the record unless it is there; its position.
int AddRecordOnce(CICDraftRecordArray& records, BYTE* record)
{
    // The order of first appearance matters: RemapRecord turns a position in such a list into a
    // row.
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == record)
            return int(i);
    }
    records.push_back(record);
    return int(records.size()) - 1;
}

// Position i in old stands for row firstNewRow + i: a reference to old[3] with first row 12 moves
// to row 15. References not in the list stay as they are.
void RemapRecord(CICDraft* draft, CICDraftRecordRef& ref, const CICDraftRecordArray& old, int firstNewRow)
{
    if (!draft)
        return;
    for (size_t i = 0; i < old.size(); ++i) {
        if (ref.Refers(old[i])) {
            BYTE* record = draft->GetRecordPtr(firstNewRow + int(i));
            ref = CICDraftRecordRef(draft, record);
            // Stops at the first match, so that the new record is not compared with later entries
            // and mapped a second time.
            return;
        }
    }
}

// Moves one draft point of a spread once: by a on the negative side of the
// divider, by b on the other; records without a place throw "Bad geom".
void TransformRecord(CICDraft* draft, const CICDraftRecordRef& ref, const CICDetalTransform& a,
                     const CICDetalTransform& b, const CICGeomPoint& centre, const CICGeomLine* divider,
                     const CICDraftRecordArray& records, std::vector<char>& done)
{
    BYTE* record = ref.Get();
    int j = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == record) {
            j = int(i);
            break;
        }
    }
    // The flags run parallel to the records, so a position beyond done is refused just like a
    // record that is not listed.
    if (!record || j < 0 || size_t(j) >= done.size())
        throw CICGeomException(QStringLiteral("Bad geom"));
    // Already moved for another element that shares this record, for instance two vectors meeting
    // in one point.
    if (done[size_t(j)])
        return;
    CICGeomPoint* point = PointOfRecord(draft, ref);
    if (!point)
        throw CICGeomException(QStringLiteral("Bad geom"));
    // The side is taken before the point moves. A point on the divider, or a call without one,
    // gets b.
    const CICDetalTransform& t = divider && divider->SideOfPoint(point) < 0 ? a : b;
    draft->GotoRecord(ref.GetRow());
    draft->Edit();
    // Fetched again, so that the change goes to the object the draft holds once the row is current
    // and in edit mode.
    point = PointOfRecord(draft, ref);
    if (point) {
        // Move before turn, since the two do not commute: (10, 0) moved by 5 and then turned about
        // (0, 0) stays 15 from the centre, and turned first it would end elsewhere.
        point->Move(t.dx, t.dy);
        point->Rotate(t.angle, centre.x, centre.y);
    }
    draft->Post();
    // Set only after the post, so a throw on the way leaves the record marked as not moved.
    done[size_t(j)] = 1;
}

// Applies f to each of a vector's own points that is there.
template <class F>
void ForOwnPoints(CICGeomPoint* start, CICGeomPoint* end, F f)
{
    // A missing point is skipped, so a vector with a single point still has that one changed.
    for (CICGeomPoint* p : {start, end}) {
        if (p)
            f(*p);
    }
}

// An empty reference stays empty. The counter and the list of copies are handed in by reference,
// so they can carry on from one point to the next.
CICDraftRecordRef CopyRecordRef(CICDraft* draft, const CICDraftRecordRef& ref, const QString& pattern, int& counter,
                                CICDraftRecordArray& copied, int firstNewRow, const CICGeomSegment* segment)
{
    BYTE* record = ref.Get();
    if (!draft || !record)
        return CICDraftRecordRef();
    BYTE* copy = draft->GetOrMirrorCopyRecord(record, pattern, counter, copied, segment, firstNewRow);
    return CICDraftRecordRef(draft, copy);
}

} // namespace

// ---- points ----

void CICDetalPoint::Serialize(CArchive& ar)
{
    SerializeFamily(ar);
}

std::unique_ptr<CICGeomObject> CICDetalPoint::CreateMapped(CICDrawVector* dv) const
{
    const CICGeomPoint* p = GetPoint();
    return p ? p->CreateMapped(dv) : nullptr;
}

// Without a point the four values stay as they were, even with extend 0.
void CICDetalPoint::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    if (const CICGeomPoint* p = GetPoint())
        PutExtent(p->x, p->y, minX, maxX, maxY, minY, extend);
}

std::unique_ptr<CICDetalObject> CICDetalPoint::CreateModelObject() const
{
    auto model = std::make_unique<CICDetalPointModel>();
    // Named explicitly to copy just the kind and the shared pointers. The model's own CopyFrom
    // takes the point only from another model element, so SetPoint brings it here.
    model->CICDetalObject::CopyFrom(this);
    model->SetPoint(GetPoint());
    return model;
}

void CICDetalPoint::Draw(QPainter* dc, CICDrawVector* dv)
{
    // Only crosses (6) and mark crosses (5) are drawn; a point of another kind keeps -1 and shows
    // nothing. The number of kinds is checked before the index is used.
    int kind = -1;
    if (HasKind(KV_RUNTIME_CLASS(CICDetalKindCross))) {
        if (dv->GetKindCount() < 7)
            throw CInvalidArgException();
        kind = 6;
    } else if (HasKind(KV_RUNTIME_CLASS(CICDetalKindMarkCross))) {
        if (dv->GetKindCount() < 6)
            throw CInvalidArgException();
        kind = 5;
    }
    const CICGeomPoint* p = GetPoint();
    if (kind < 0 || !p || !dv->IsKindDrawn(kind))
        return;
    CICSelectedPen selected(dv, kind, GetColour(), dc);
    // The cross is drawn in device units, so its half size is scaled as well: size 3 at scale 20
    // gives 30.
    const double half = dv->GetObjectSize(kind) / 2 * dv->m_dScale;
    double X = 0, Y = 0;
    dv->WorldToDeviceExact(p->x, p->y, X, Y);
    dv->DrawCross(X, Y, half, half, dc);
}

void CICDetalPoint::DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter)
{
    const CICGeomPoint* p = GetPoint();
    if (!p)
        return;
    // The point serves as its own centre, which makes DrawPointNumber put the number on it without
    // an offset.
    DrawPointNumber(dc, dv, p->x, p->y, p->x, p->y, counter);
}

void CICDetalPoint::GetPoints(std::vector<CICDPoint>& points, int& index) const
{
    const CICGeomPoint* p = GetPoint();
    // A missing point still takes its place, as (0, 0), so that the points of later elements do
    // not shift.
    PutPoint(points, index, p ? p->x : 0.0, p ? p->y : 0.0);
}

// Without a draft the raw record is remembered in m_pUnbound until SetDataSet supplies one; with a
// draft the reference alone holds it.
void CICDetalPointDraft::SetRecord(BYTE* record)
{
    m_pUnbound = m_pDraft ? nullptr : record;
    m_record = CICDraftRecordRef(m_pDraft, record);
}

void CICDetalPointDraft::SetDataSet(CICDraft* draft)
{
    // The record has to be read before m_pDraft changes, because the old draft decides which of
    // the two fields is valid. Passing null turns a bound record back into a remembered one.
    BYTE* record = m_pDraft ? m_record.Get() : m_pUnbound;
    m_pDraft = draft;
    SetRecord(record);
}

CICGeomPoint* CICDetalPointDraft::GetPoint() const
{
    return PointOfRecord(m_pDraft, m_record);
}

void CICDetalPointDraft::CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                                            CICDraftRecordArray& copied, int firstNewRow,
                                            const CICGeomSegment* segment)
{
    auto* other = dynamic_cast<const CICDetalPointDraft*>(source);
    if (!other)
        return;
    // Copies only the common part. The record must not be shared with the source, so it is
    // replaced by a copy below, after m_pDraft is set.
    CICDetalObject::CopyFrom(source);
    m_pDraft = other->m_pDraft;
    m_record = CopyRecordRef(m_pDraft, other->m_record, pattern, counter, copied, firstNewRow, segment);
}

void CICDetalPointDraft::RemapRecords(const CICDraftRecordArray& old, int firstNewRow)
{
    RemapRecord(m_pDraft, m_record, old, firstNewRow);
}

void CICDetalPointDraft::CollectRecords(CICDraftRecordArray& records) const
{
    // A record that another element has already listed is not added again.
    if (BYTE* record = m_record.Get())
        AddRecordOnce(records, record);
}

void CICDetalPointDraft::CopyFrom(const CICDetalObject* other)
{
    CICDetalObject::CopyFrom(other);
    if (auto* point = dynamic_cast<const CICDetalPointDraft*>(other); point && point != this) {
        m_pDraft = point->m_pDraft;
        m_record = point->m_record;
    }
}

void CICDetalPointDraft::TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b,
                                               const CICGeomPoint& centre, const CICGeomLine* divider,
                                               const CICDraftRecordArray& records, std::vector<char>& done,
                                               const CICDetalCutInfo&)
{
    TransformRecord(m_pDraft, m_record, a, b, centre, divider, records, done);
}

void CICDetalPointModel::Serialize(CArchive& ar)
{
    SerializeFamily(ar);
    // A second version word, for this class, after the one SerializeFamily handles. Saving and
    // loading must keep this order.
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pPoint.get());
        return;
    }
    // Dropped first, so a read that throws leaves the element without a point instead of with the
    // old one.
    m_pPoint.reset();
    m_pPoint = kv::ReadOwnedObject<CICGeomPoint>(ar, KV_RUNTIME_CLASS(CICGeomPoint));
}

// Copies the coordinates only. The old point is freed before the new one is read, so point must
// not be the element's own; CopyFrom guards against that.
void CICDetalPointModel::SetPoint(const CICGeomPoint* point)
{
    m_pPoint.reset();
    if (point)
        m_pPoint = std::make_unique<CICGeomPoint>(point->x, point->y);
}

void CICDetalPointModel::Scale(double kx, double ky, double cx, double cy)
{
    if (m_pPoint)
        m_pPoint->Scale(kx, ky, cx, cy);
}

int CICDetalPointModel::IsInRegion(int, const QVector<QPoint>& polygon) const
{
    if (!m_pPoint || polygon.isEmpty())
        return 0;
    // The polygon has integer corners, so the point is rounded first: (10.4, 20.6) is tested as
    // (10, 21). Only the result 1 counts as inside.
    return PointInPolygon(int(std::lround(m_pPoint->x)), int(std::lround(m_pPoint->y)), polygon) == 1 ? 1 : 0;
}

// A line cannot split a point, so the element gives exactly one copy.
void CICDetalPointModel::MakeCopies(const CICGeomLine*, CICDetalObjectArray& out) const
{
    auto copy = std::make_unique<CICDetalPointModel>();
    copy->CopyFrom(this);
    out.push_back(std::move(copy));
}

void CICDetalPointModel::Mirror(const CICGeomSegment* segment)
{
    if (m_pPoint && segment)
        m_pPoint->Mirror(segment);
}

void CICDetalPointModel::Move(double dx, double dy)
{
    if (m_pPoint)
        m_pPoint->Move(dx, dy);
}

void CICDetalPointModel::Rotate(double angle, double cx, double cy)
{
    if (m_pPoint)
        m_pPoint->Rotate(angle, cx, cy);
}

void CICDetalPointModel::CopyFrom(const CICDetalObject* other)
{
    CICDetalObject::CopyFrom(other);
    // From an element of another class only the common part is taken, and this element keeps its
    // own point.
    if (auto* point = dynamic_cast<const CICDetalPointModel*>(other); point && point != this)
        SetPoint(point->m_pPoint.get());
}

int CICDetalPointModel::IsSameKind(const CICDetalObject* other) const
{
    if (!CICDetalObject::IsSameKind(other))
        return 0;
    // Cast to the common base, so a model point can match a draft point at the same place. Two
    // elements that both lack a point match as well.
    auto* point = dynamic_cast<const CICDetalPoint*>(other);
    if (!point)
        return 0;
    const CICGeomPoint* q = point->GetPoint();
    if (!m_pPoint || !q)
        return !m_pPoint && !q ? 1 : 0;
    return m_pPoint->IsEqual(q) ? 1 : 0;
}

// ---- vectors ----

void CICDetalVector::Serialize(CArchive& ar)
{
    SerializeFamily(ar);
}

std::unique_ptr<CICGeomObject> CICDetalVector::CreateMapped(CICDrawVector* dv) const
{
    const CICGeomPoint* s = GetStart();
    const CICGeomPoint* e = GetEnd();
    if (!s || !e)
        return nullptr;
    CICGeomSegment segment(s->x, s->y, e->x, e->y);
    return segment.CreateMapped(dv);
}

void CICDetalVector::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    if (const CICGeomPoint* s = GetStart()) {
        PutExtent(s->x, s->y, minX, maxX, maxY, minY, extend);
        // The start may set the box, but the end must widen it: (2, 3) and (8, 1) give x from 2 to
        // 8 and y from 1 to 3. Without this line only the end would remain. If the start is
        // missing, the end sets the box.
        extend = 1;
    }
    if (const CICGeomPoint* e = GetEnd())
        PutExtent(e->x, e->y, minX, maxX, maxY, minY, extend);
}

std::unique_ptr<CICDetalObject> CICDetalVector::CreateModelObject() const
{
    auto model = std::make_unique<CICDetalVectorModel>();
    model->CICDetalObject::CopyFrom(this);
    // The ends are copied one by one, so a vector with a single known end keeps that one.
    if (const CICGeomPoint* s = GetStart())
        model->SetStart(s->x, s->y);
    if (const CICGeomPoint* e = GetEnd())
        model->SetEnd(e->x, e->y);
    return model;
}

void CICDetalVector::DrawPointNumbers(QPainter* dc, CICDrawVector* dv, int& counter)
{
    double cx = 0, cy = 0;
    // Both numbers are placed relative to the middle of the vector, and the start takes the lower
    // one.
    GetExtentCentre(cx, cy);
    for (const CICGeomPoint* p : {GetStart(), GetEnd()}) {
        if (p)
            DrawPointNumber(dc, dv, p->x, p->y, cx, cy, counter);
    }
}

void CICDetalVector::GetPoints(std::vector<CICDPoint>& points, int& index) const
{
    for (const CICGeomPoint* p : {GetStart(), GetEnd()})
        PutPoint(points, index, p ? p->x : 0.0, p ? p->y : 0.0);
}

// Picks a drawing kind for the pen, then draws either a grain line with its arrow or another
// vector with its marker. The line itself comes last, because a grain line may first be stretched
// to the border.
void CICDetalVector::Draw(QPainter* dc, CICDrawVector* dv)
{
    const bool baseLine = HasKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    const bool annotation = HasKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation));
    // In a model piece this vector only gives the axis of the label, see UpdateBaseSegment and
    // DrawName.
    if (annotation && IsKindOf(KV_RUNTIME_CLASS(CICDetalVectorModel)))
        return;
    // The first match wins. Kinds that stay at -1 skip the visibility check and are drawn with the
    // pen already in the painter.
    int kind = -1;
    if (HasKind(KV_RUNTIME_CLASS(CICDetalKindInscription)))
        kind = 11;
    else if (baseLine)
        kind = 4;
    else if (annotation)
        kind = 10;
    else if (HasKind(KV_RUNTIME_CLASS(CICDetalKindMatching)) || HasKind(KV_RUNTIME_CLASS(CICDetalKindCoupon)))
        kind = 9;
    if (kind >= 0) {
        if (kind >= dv->GetKindCount())
            throw CInvalidArgException();
        if (!dv->IsKindDrawn(kind))
            return;
    }
    const CICGeomPoint* start = GetStart();
    const CICGeomPoint* end = GetEnd();
    if (!start || !end)
        return;
    // Declared at this level so that the chosen pen stays selected to the end of the method.
    std::optional<CICSelectedPen> selected;
    if (kind >= 0)
        selected.emplace(dv, kind, GetColour(), dc);
    // A flag of 0 suppresses the line and its end marker, but not the grain arrow, the coupon star
    // or the inscription. Without a kind the line is drawn.
    const int flag = GetKind() ? GetKind()->GetFlag() : 1;
    double x1 = start->x, y1 = start->y, x2 = end->x, y2 = end->y;
    const CICDrawParams* params = dv->m_pParams;
    if (baseLine) {
        const QVector<QPoint>* outline = GetOutline();
        // The outline is there only while CICDetalModel::Draw lends it, and a polygon needs at
        // least three corners.
        if (outline && outline->size() > 2 && params && params->m_baseLine.m_bExtendToBorder) {
            QVector<double> hits = dv->IntersectContour(*outline, x1, y1, x2, y2, 0, 0.1);
            // Only a line that meets the border exactly twice is stretched; with other counts it
            // keeps its own ends.
            if (hits.size() == 2) {
                // The hits are fractions of the line, 0 at the start and 1 at the end. Sorting
                // them keeps its direction, and so that of the arrow: from 100 to 200, hits -0.5
                // and 1.8 give 50 and 280.
                std::sort(hits.begin(), hits.end());
                // Both new ends are worked out before x1 to y2 change, since the second one still
                // needs the old start.
                const double ax = x1 + (x2 - x1) * hits[0], ay = y1 + (y2 - y1) * hits[0];
                const double bx = x1 + (x2 - x1) * hits[1], by = y1 + (y2 - y1) * hits[1];
                x1 = ax;
                y1 = ay;
                x2 = bx;
                y2 = by;
                const double p = params->m_baseLine.m_dIndent;
                if (p > 1 && p < 100) {
                    const double length = std::hypot(x2 - x1, y2 - y1);
                    if (length > 0) {
                        const double pull = length * p / 200 / length;
                        const double dx = (x2 - x1) * pull, dy = (y2 - y1) * pull;
                        x1 += dx;
                        y1 += dy;
                        x2 -= dx;
                        y2 -= dy;
                    }
                }
            }
        }
        // Measured again, because the ends may have moved to the border.
        const double length = std::hypot(x2 - x1, y2 - y1);
        if (length > 0) {
            const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
            const double nx = uy, ny = -ux;
            const double s = dv->GetObjectSize(4);
            // The arrow head sits at three quarters of the line: a bar of s to each side and two
            // edges to a tip s ahead. For (0, 0) to (100, 0) and s = 4 the bar runs from (75, -4)
            // to (75, 4) and the tip is (79, 0).
            const double qx = x1 + (x2 - x1) * 0.75, qy = y1 + (y2 - y1) * 0.75;
            DrawWorld(dc, dv, qx + s * nx, qy + s * ny, qx - s * nx, qy - s * ny);
            DrawWorld(dc, dv, qx + s * nx, qy + s * ny, qx + s * ux, qy + s * uy);
            DrawWorld(dc, dv, qx - s * nx, qy - s * ny, qx + s * ux, qy + s * uy);
            auto* kindBase = dynamic_cast<const CICDetalKindBaseLine*>(GetKind());
            if (params && params->m_baseLine.m_bDrawDeviation && kindBase) {
                const double I = params->m_baseLine.m_dDeviationLength;
                // The offset at the end grows with the length, so stretching the line does not
                // change the angle of the deviation lines. A deviation of 0.05 on a length of 200
                // aims 10 to each side of the end.
                const double J = kindBase->m_dDeviation * length;
                if (I > 0.0001 && J > 0.0001) {
                    for (double sign : {1.0, -1.0}) {
                        const double ex = x2 + sign * J * nx, ey = y2 + sign * J * ny;
                        DrawWorld(dc, dv, x1, y1, x1 + (ex - x1) * I / 100, y1 + (ey - y1) * I / 100);
                    }
                }
            }
        }
    } else {
        if (flag) {
            CICGeomPoint marker(x2, y2);
            marker.DrawMarker(dc, dv);
        }
        if (HasKind(KV_RUNTIME_CLASS(CICDetalKindCoupon))) {
            if (dv->GetKindCount() <= 9)
                throw CInvalidArgException();
            if (!dv->IsKindDrawn(9))
                return;
            const double h = dv->GetObjectSize(9) / 2;
            // Eight spokes, an eighth of a turn apart, form a star about the start; each is half
            // the object size long.
            for (int k = 0; k < 8; ++k) {
                const double angle = k * kGeomPi / 4;
                DrawWorld(dc, dv, x1, y1, x1 + h * std::cos(angle), y1 + h * std::sin(angle));
            }
        }
    }
    if (flag)
        DrawWorld(dc, dv, x1, y1, x2, y2);
    // Independent of the flag, so a text can stand along a line that is not drawn. Without drawing
    // parameters there is no text.
    if (auto* inscription = dynamic_cast<const CICDetalKindInscription*>(GetKind())) {
        const CICDrawInscriptionParams* block = params ? &params->m_inscriptions : nullptr;
        if (block)
            dv->DrawTextOnSegment(inscription->GetText(), x1, y1, x2, y2, dc, block, 0);
    }
}

// As with a single point, the raw records are kept aside until SetDraft supplies a draft.
void CICDetalVectorDraft::SetRecords(BYTE* start, BYTE* end)
{
    m_pUnboundStart = m_pDraft ? nullptr : start;
    m_pUnboundEnd = m_pDraft ? nullptr : end;
    m_start = CICDraftRecordRef(m_pDraft, start);
    m_end = CICDraftRecordRef(m_pDraft, end);
}

void CICDetalVectorDraft::SetDraft(CICDraft* draft)
{
    // Both records are read under the old draft, before m_pDraft is replaced.
    BYTE* start = m_pDraft ? m_start.Get() : m_pUnboundStart;
    BYTE* end = m_pDraft ? m_end.Get() : m_pUnboundEnd;
    m_pDraft = draft;
    SetRecords(start, end);
}

// 0 for the start, 1 for the end, -1 for neither. If both ends refer to the record, the start
// wins.
int CICDetalVectorDraft::FindRecordEnd(const BYTE* record) const
{
    if (m_start.Refers(record))
        return 0;
    if (m_end.Refers(record))
        return 1;
    return -1;
}

// Gives the draft object whatever its geometry, where GetStart is null unless that geometry is a
// point.
CICDraftObject* CICDetalVectorDraft::GetStartObject() const
{
    BYTE* record = m_start.Get();
    return m_pDraft && record ? m_pDraft->GetObjectOf(record) : nullptr;
}

CICGeomPoint* CICDetalVectorDraft::GetEnd() const
{
    return PointOfRecord(m_pDraft, m_end);
}

CICGeomPoint* CICDetalVectorDraft::GetStart() const
{
    return PointOfRecord(m_pDraft, m_start);
}

void CICDetalVectorDraft::CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                                             CICDraftRecordArray& copied, int firstNewRow,
                                             const CICGeomSegment* segment)
{
    auto* other = dynamic_cast<const CICDetalVectorDraft*>(source);
    if (!other)
        return;
    CICDetalObject::CopyFrom(source);
    m_pDraft = other->m_pDraft;
    // The start is copied before the end, and m_pDraft must be set by then because both copies are
    // made in it.
    m_start = CopyRecordRef(m_pDraft, other->m_start, pattern, counter, copied, firstNewRow, segment);
    m_end = CopyRecordRef(m_pDraft, other->m_end, pattern, counter, copied, firstNewRow, segment);
}

void CICDetalVectorDraft::RemapRecords(const CICDraftRecordArray& old, int firstNewRow)
{
    RemapRecord(m_pDraft, m_start, old, firstNewRow);
    RemapRecord(m_pDraft, m_end, old, firstNewRow);
}

void CICDetalVectorDraft::CollectRecords(CICDraftRecordArray& records) const
{
    if (BYTE* record = m_start.Get())
        AddRecordOnce(records, record);
    if (BYTE* record = m_end.Get())
        AddRecordOnce(records, record);
}

void CICDetalVectorDraft::CopyFrom(const CICDetalObject* other)
{
    CICDetalObject::CopyFrom(other);
    // The copy refers to the same draft records as the source, unlike CopyWithNewObjects, so
    // editing those records changes both vectors.
    if (auto* vector = dynamic_cast<const CICDetalVectorDraft*>(other); vector && vector != this) {
        m_pDraft = vector->m_pDraft;
        m_start = vector->m_start;
        m_end = vector->m_end;
    }
}

void CICDetalVectorDraft::TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b,
                                                const CICGeomPoint& centre, const CICGeomLine* divider,
                                                const CICDraftRecordArray& records, std::vector<char>& done,
                                                const CICDetalCutInfo&)
{
    // Both ends go through the same flags, so a vector whose ends share one record moves that
    // record once.
    TransformRecord(m_pDraft, m_start, a, b, centre, divider, records, done);
    TransformRecord(m_pDraft, m_end, a, b, centre, divider, records, done);
}

void CICDetalVectorInternalDraft::SetPoints(const CICGeomPoint& start, const CICGeomPoint& end)
{
    m_start.AssignXY(start);
    m_end.AssignXY(end);
}

// The points belong to the vector itself, so a plain copy that is then mirrored is enough, and the
// naming arguments are not needed. Without a segment the copy stays where the source is.
void CICDetalVectorInternalDraft::CopyWithNewObjects(const CICDetalObject* source, const QString&, int&,
                                                     CICDraftRecordArray&, int, const CICGeomSegment* segment)
{
    CopyFrom(source);
    Mirror(segment);
}

void CICDetalVectorInternalDraft::Mirror(const CICGeomSegment* segment)
{
    if (segment)
        ForOwnPoints(GetStart(), GetEnd(), [segment](CICGeomPoint& p) { p.Mirror(segment); });
}

void CICDetalVectorInternalDraft::Move(double dx, double dy)
{
    ForOwnPoints(GetStart(), GetEnd(), [=](CICGeomPoint& p) { p.Move(dx, dy); });
}

void CICDetalVectorInternalDraft::Rotate(double angle, double cx, double cy)
{
    ForOwnPoints(GetStart(), GetEnd(), [=](CICGeomPoint& p) { p.Rotate(angle, cx, cy); });
}

void CICDetalVectorInternalDraft::CopyFrom(const CICDetalObject* other)
{
    CICDetalObject::CopyFrom(other);
    if (auto* vector = dynamic_cast<const CICDetalVectorInternalDraft*>(other); vector && vector != this) {
        m_start.AssignXY(vector->m_start);
        m_end.AssignXY(vector->m_end);
        m_nValue = vector->m_nValue;
    }
}

void CICDetalVectorModel::Serialize(CArchive& ar)
{
    SerializeFamily(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pStart.get());
        ar.WriteObject(m_pEnd.get());
        return;
    }
    // Both are dropped before the first read, so a throw cannot leave an old end beside a new one.
    // The start is read first, as it was written.
    m_pStart.reset();
    m_pEnd.reset();
    m_pStart = kv::ReadOwnedObject<CICGeomPoint>(ar, KV_RUNTIME_CLASS(CICGeomPoint));
    m_pEnd = kv::ReadOwnedObject<CICGeomPoint>(ar, KV_RUNTIME_CLASS(CICGeomPoint));
}

void CICDetalVectorModel::Scale(double kx, double ky, double cx, double cy)
{
    ForOwnPoints(GetStart(), GetEnd(), [=](CICGeomPoint& p) { p.Scale(kx, ky, cx, cy); });
}

int CICDetalVectorModel::IsInRegion(int, const QVector<QPoint>& polygon) const
{
    if (!m_pStart || !m_pEnd || polygon.isEmpty())
        return 0;
    // The middle of the vector decides, not its ends: (0, 0) to (101, 40) is tested at (51, 20)
    // after rounding.
    const double x = (m_pStart->x + m_pEnd->x) / 2, y = (m_pStart->y + m_pEnd->y) / 2;
    return PointInPolygon(int(std::lround(x)), int(std::lround(y)), polygon) == 1 ? 1 : 0;
}

// Splits the vector where the line crosses it and appends one copy for each part. Grain lines and
// vectors without both ends add nothing.
void CICDetalVectorModel::MakeCopies(const CICGeomLine* line, CICDetalObjectArray& out) const
{
    if (HasKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)) || !m_pStart || !m_pEnd)
        return;
    struct Cut
    {
        CICGeomPoint point;
        double param;
    };
    // The 0.5 for the two ends is only a filler that lies inside the range tested below; the real
    // fraction of the end, 1, would be thrown out there.
    std::vector<Cut> cuts{{*m_pStart, 0.5}};
    CICGeomSegment L(m_pStart->x, m_pStart->y, m_pEnd->x, m_pEnd->y);
    const double length = L.GetLength();
    if (line && length > 0) {
        CICGeomPoint points[10];
        double params[10] = {};
        const int count = L.Intersect(line, 10, points, params);
        // Intersect gives positions as lengths along the segment, and dividing makes them
        // fractions. The arrays hold ten crossings at most.
        for (int i = 0; i < count && i < 10; ++i)
            cuts.push_back({points[i], params[i] / length});
    }
    cuts.push_back({*m_pEnd, 0.5});
    const double near = GetEnvironmentNearDistance();
    std::vector<CICGeomPoint> kept{cuts[0].point};
    for (size_t i = 1; i < cuts.size(); ++i) {
        const Cut& c = cuts[i];
        // Drops crossings at or beyond the ends and points closer than near to the last one kept.
        // With near = 1, crossings at 40 and 40.2 on a length of 100 give the parts 0 to 40 and 40
        // to 100. A vector shorter than near gives no copy.
        if (c.param > 0 && c.param < 1 && c.point.DistanceTo(kept.back()) >= near)
            kept.push_back(c.point);
    }
    const size_t first = out.size();
    try {
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
            auto copy = std::make_unique<CICDetalVectorModel>();
            // Brings the kind and the shared pointers along; the ends it also copies are
            // overwritten at once.
            copy->CopyFrom(this);
            copy->SetStart(kept[i].x, kept[i].y);
            copy->SetEnd(kept[i + 1].x, kept[i + 1].y);
            out.push_back(std::move(copy));
        }
    } catch (...) {
        // Takes away only what this call has added, so the caller finds the array as it was
        // before.
        out.erase(out.begin() + std::ptrdiff_t(first), out.end());
        throw;
    }
}

void CICDetalVectorModel::Mirror(const CICGeomSegment* segment)
{
    if (segment)
        ForOwnPoints(GetStart(), GetEnd(), [segment](CICGeomPoint& p) { p.Mirror(segment); });
}

void CICDetalVectorModel::Move(double dx, double dy)
{
    ForOwnPoints(GetStart(), GetEnd(), [=](CICGeomPoint& p) { p.Move(dx, dy); });
}

void CICDetalVectorModel::Rotate(double angle, double cx, double cy)
{
    ForOwnPoints(GetStart(), GetEnd(), [=](CICGeomPoint& p) { p.Rotate(angle, cx, cy); });
}

void CICDetalVectorModel::CopyFrom(const CICDetalObject* other)
{
    CICDetalObject::CopyFrom(other);
    auto* vector = dynamic_cast<const CICDetalVectorModel*>(other);
    if (!vector || vector == this)
        return;
    // Cleared first, so that an end missing in the source is missing here too.
    m_pStart.reset();
    m_pEnd.reset();
    if (vector->m_pStart)
        SetStart(vector->m_pStart->x, vector->m_pStart->y);
    if (vector->m_pEnd)
        SetEnd(vector->m_pEnd->x, vector->m_pEnd->y);
}

int CICDetalVectorModel::IsSameKind(const CICDetalObject* other) const
{
    if (!CICDetalObject::IsSameKind(other))
        return 0;
    auto* vector = dynamic_cast<const CICDetalVector*>(other);
    if (!vector)
        return 0;
    // Start is compared with start and end with end, so the same line drawn the other way round
    // does not match. Two missing ends count as equal.
    auto same = [](const CICGeomPoint* a, const CICGeomPoint* b) {
        return (!a && !b) || (a && b && a->IsEqual(b));
    };
    return same(m_pStart.get(), vector->GetStart()) && same(m_pEnd.get(), vector->GetEnd()) ? 1 : 0;
}

// Only a grain line can be hidden; vectors of other kinds, or of none, count as shown.
bool CICDetalVectorModel::IsShown() const
{
    auto* base = dynamic_cast<const CICDetalKindBaseLine*>(GetKind());
    return !base || base->m_bShown;
}

// Draw does not look at m_bShown itself, so a caller that wants hidden grain lines left out has to
// come through here.
void CICDetalVectorModel::DrawIfShown(QPainter* dc, CICDrawVector* dv)
{
    if (IsShown())
        Draw(dc, dv);
}
