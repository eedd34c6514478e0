/*
 * Holds a piece as an object of the draft: the elements sit in m_detal and refer to draft records,
 * and up to MAX_GRAIN_ANGLES grain directions are kept beside them. After a post, AfterPostInDraft
 * brings the piece back in line with the draft, in a fixed order from records to lines to notches
 * to the name. The finders and removers walk the elements, filter them by kind and compare record
 * pointers by address, so a null record finds nothing. Two functions shared by all pieces supply
 * the default grain direction and the final wording of device reports. CreateModel hands all this
 * on to a model.
 */
#include "draft/detaldraft.h"

#include "draft/detalcontourdraft.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "geometry/drawvector.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICDetalDraft, CICDraftGeomObject, 1)

namespace {

// One function for all pieces, kept in a local static so that it exists at first use, whatever the
// order in which static objects are set up. It stays empty until SetDefaultGrainSource is called.
std::function<int(const CICDraft*)>& GrainSource()
{
    static std::function<int(const CICDraft*)> source;
    return source;
}

std::function<QString(const CICDetalDraft&, const QString&)>& ReportSource()
{
    static std::function<QString(const CICDetalDraft&, const QString&)> source;
    return source;
}

bool IsBorder(const CICDetalObject* e) { return e->HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)); }
bool IsMark(const CICDetalObject* e) { return e->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)); }

// A vector matches by either of its ends; PointAt below compares the single record of a point
// element. The record is a pointer and serves as identity, so equal contents at another address
// don't match.
bool VectorAt(const CICDetalObject* e, const BYTE* record)
{
    auto* v = dynamic_cast<const CICDetalVectorDraft*>(e);
    return v && record && v->FindRecordEnd(record) >= 0;
}

bool PointAt(const CICDetalObject* e, const BYTE* record)
{
    auto* p = dynamic_cast<const CICDetalPointDraft*>(e);
    return p && record && p->GetRecord() == record;
}

bool ContourHasLine(const CICDetalContourDraft* c, const BYTE* record)
{
    for (int i = 0; i < c->GetLineCount(); ++i) {
        if (record && c->GetLineRecord(i) == record)
            return true;
    }
    return false;
}

// Both ends go through the exact conversion, so the device coordinates stay doubles up to
// DrawSegment.
void DrawWorld(QPainter* dc, CICDrawVector* dv, double x1, double y1, double x2, double y2)
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    dv->WorldToDeviceExact(x1, y1, X1, Y1);
    dv->WorldToDeviceExact(x2, y2, X2, Y2);
    dv->DrawSegment(X1, Y1, X2, Y2, dc);
}

} // namespace

CICDetalDraft::CICDetalDraft() = default;
CICDetalDraft::~CICDetalDraft() = default;

void CICDetalDraft::CopyData(CICDataObject* source)
{
    CICDraftGeomObject::CopyData(source);
    auto* other = dynamic_cast<CICDetalDraft*>(source);
    // The base class copies first. A source of another type, or the piece itself, then leaves the
    // elements and grain data as they are.
    if (!other || other == this)
        return;
    m_detal.CopyFrom(&other->m_detal);
    // Elements drawn in the source's colour draw in this piece's own copy:
    // the source may go first (an undone edit puts this copy back).
    for (int i = 0; i < m_detal.GetObjectCount(); ++i)
        if (CICDetalObject* element = m_detal.GetObjectAt(i); element != nullptr && element->GetColour() == &other->m_nColour)
            element->SetColour(&m_nColour);
    m_nOrder = other->m_nOrder;
    m_nGrainCount = other->m_nGrainCount;
    // Copies the whole array; m_nGrainCount tells how many of its entries count.
    for (int i = 0; i < MAX_GRAIN_ANGLES; ++i)
        m_grainAngles[i] = other->m_grainAngles[i];
}

void CICDetalDraft::CopyKept(CICDataObject* source)
{
    // Takes over just the kept part of the piece information; elements and grain angles stay.
    if (auto* other = dynamic_cast<CICDetalDraft*>(source); other != nullptr && other != this)
        m_detal.GetInfo().CopyKept(other->m_detal.GetInfo());
}

void CICDetalDraft::Draw(QPainter* dc, CICDrawVector* dv)
{
    // The piece's lines in a device job's report are about this piece.
    struct Lent
    {
        CICDetal& detal;
        // The destructor takes the filler away even if drawing throws, as DrawGrainAngles can. The
        // filler holds this object's address, so it must not stay in m_detal after the call.
        ~Lent() { detal.SetReportFiller(nullptr); }
    } lent{m_detal};
    m_detal.SetReportFiller([this](const QString& text) { return ExpandReport(text); });
    // The name is written along the grain line or annotation as it lies
    // now: later rows may have moved their points since the last post.
    m_detal.UpdateBaseSegment();
    m_detal.Draw(dc, dv);
    DrawGrainAngles(dc, dv);
}

QString CICDetalDraft::ExpandReport(const QString& text) const
{
    QString out = text;
    // The name goes in before the shared source sees the text: for a piece called Sleeve,
    // "%DETAL%: 2" reaches it as "Sleeve: 2". With no source set, this is the final text.
    out.replace(QStringLiteral("%DETAL%"), GetName());
    const auto& source = ReportSource();
    return source ? source(*this, out) : out;
}

void CICDetalDraft::SetReportSource(std::function<QString(const CICDetalDraft&, const QString&)> source)
{
    ReportSource() = std::move(source);
}

QString CICDetalDraft::GetInfoText()
{
    const CICDetalInfo& info = m_detal.GetInfo();
    // Class, main count, mirrored count and deviation, the last at least five characters wide: "A
    // 2 1  0.50" for class A, 2, 1 and 0.5.
    return kv::Sprintf(QStringLiteral("%s %ld %ld %5.2lf"), info.m_strClass, info.m_nMainCount,
                       info.m_nMirroredCount, info.m_dDeviation);
}

// ---- hooks of the draft ----

int CICDetalDraft::UsesRecord(const BYTE* record) const
{
    if (!record)
        return 0;
    // Gathers the records of all elements anew at each call, so the answer follows the current
    // elements.
    CICDraftRecordArray records;
    CollectRecords(records);
    return std::find(records.begin(), records.end(), record) != records.end() ? 1 : 0;
}

int CICDetalDraft::UpdateContourLineParamsFor(const CICGeomLine* line)
{
    return m_detal.UpdateContourLineParamsFor(line);
}

// Flattens the parameters into one list: for each draft contour its line count, then a start and
// end pair for each line. Contours of 2 and 1 lines give 1 + 4 + 1 + 2 = 8 numbers. If the line
// occurs in any contour, all contours are listed; otherwise the list is empty.
// SetContourLineParams reads the same layout.
std::vector<double> CICDetalDraft::GetContourLineParams(const CICGeomLine* line) const
{
    std::vector<double> params;
    bool uses = false;
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        const auto* contour = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (contour == nullptr)
            continue;
        const int n = contour->GetLineCount();
        params.push_back(n);
        for (int k = 0; k < n; ++k) {
            uses = uses || contour->GetLine(k) == line;
            params.push_back(contour->GetLineStartParam(k));
            params.push_back(contour->GetLineEndParam(k));
        }
    }
    return uses ? params : std::vector<double>();
}

void CICDetalDraft::SetContourLineParams(const std::vector<double>& params)
{
    std::vector<CICDetalContourDraft*> contours;
    size_t at = 0;
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        auto* contour = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (contour == nullptr)
            continue;
        const size_t n = size_t(contour->GetLineCount());
        // The first pass only checks that the counts in the list fit the contours, so a list taken
        // from another set of lines changes nothing. The test of at comes first, which keeps the
        // subtraction after it from going below zero.
        if (at >= params.size() || params[at] != double(n) || params.size() - at - 1 < 2 * n)
            return;
        contours.push_back(contour);
        at += 1 + 2 * n;
    }
    // Numbers left over also mean that the list belongs to other contours.
    if (at != params.size())
        return;
    at = 0;
    for (CICDetalContourDraft* contour : contours) {
        const int n = contour->GetLineCount();
        // Steps over the line count, which the first pass has already checked.
        ++at;
        for (int k = 0; k < n; ++k, at += 2)
            contour->SetLineParams(k, params[at], params[at + 1]);
    }
}

void CICDetalDraft::AfterPostInDraft()
{
    // Comes first, so that the parameter, notch and grain line updates below work on contours
    // without the dropped records.
    RemoveMissingRecords();
    m_detal.UpdateContourLineParams(0);
    // An operator that changed the piece's information (its deviation) or
    // its notches is followed by the grain lines and the notch directions.
    m_detal.UpdateNotchesAndBaseLines();
    // The piece is written under its record's name.
    m_detal.m_strText = GetName();
    m_detal.UpdateBaseSegment();
}

bool CICDetalDraft::GetNearestBorderPoint(const CICGeomPoint& p, CICGeomPoint* out) const
{
    const CICDetalContour* border = m_detal.GetBorder();
    if (!border || border->GetLineCount() == 0 || !out)
        return false;
    // A negative result means that the point could not be projected, and the caller gets false.
    return border->ProjectPointOf(p, *out) >= 0;
}

bool CICDetalDraft::GetExtentMiddle(double* x, double* y) const
{
    // With no elements there is no extent; x and y are then left untouched.
    if (m_detal.GetObjectCount() == 0)
        return false;
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The upper y comes before the lower y in this call.
    m_detal.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    *x = (minX + maxX) / 2;
    *y = (minY + maxY) / 2;
    return true;
}

// ---- records ----

void CICDetalDraft::CollectRecords(CICDraftRecordArray& records) const
{
    m_detal.CollectRecords(records);
}

void CICDetalDraft::RemapRecords(const CICDraftRecordArray& old, int firstNewRow)
{
    // The elements hold the record pointers, so each one has to take part in the remap.
    for (int i = 0; i < m_detal.GetObjectCount(); ++i)
        m_detal.GetObjectAt(i)->RemapRecords(old, firstNewRow);
}

int CICDetalDraft::UsesRecordOf(const CICDraftObject* object) const
{
    return object ? UsesRecord(object->GetRecord()) : 0;
}

int CICDetalDraft::RemoveMissingRecords()
{
    int dropped = 0;
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        // Only draft contours are cleaned here; elements of other types are left as they are.
        if (auto* c = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i)))
            dropped += c->RemoveMissingRecords();
    }
    return dropped;
}

// ---- element queries ----

CICDetalContourDraft* CICDetalDraft::FindContourWithRecord(const CICDraftObject* object, int* position) const
{
    return FindContourWithPoint(object, position, false);
}

CICDetalContourDraft* CICDetalDraft::FindMarkedContourWithRecord(const CICDraftObject* object, int* position) const
{
    return FindContourWithPoint(object, position, true);
}

CICDetalContourDraft* CICDetalDraft::FindContourWithPoint(const CICDraftObject* object, int* position,
                                                          bool seamLine) const
{
    // Set before the search, so the caller reads -1 whenever no contour is returned.
    if (position)
        *position = -1;
    BYTE* record = object ? object->GetRecord() : nullptr;
    for (int i = 0; record && i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        // With seamLine, only contours of mark style -1 are considered; otherwise any draft
        // contour will do. The first match in element order wins.
        if (!c || (seamLine && c->GetMarkStyle() != -1))
            continue;
        const int at = c->FindPointRecordIndex(record);
        if (at >= 0) {
            if (position)
                *position = at;
            return c;
        }
    }
    return nullptr;
}

// Returns the index of the element, and the index of the line within it through position. Unlike
// FindContourWithPoint, it leaves position untouched when nothing is found.
int CICDetalDraft::FindContourWithLineRecord(const BYTE* record, int* position) const
{
    for (int i = 0; record && i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (!c)
            continue;
        for (int j = 0; j < c->GetLineCount(); ++j) {
            if (c->GetLineRecord(j) == record) {
                if (position)
                    *position = j;
                return i;
            }
        }
    }
    return -1;
}

void CICDetalDraft::CopyBorderLines(CICDraftObjectArray* objects) const
{
    // The cast gives null both for a piece without a border and for a border that isn't a draft
    // contour; nothing is added then.
    if (auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetBorder()))
        c->CopyLinePieces(objects, -1, -1);
}

void CICDetalDraft::CopyContourLines(CICDraftObjectArray* objects, int element) const
{
    if (auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(element)))
        c->CopyLinePieces(objects, -1, -1);
}

int CICDetalDraft::HasNotchAt(const BYTE* record) const
{
    for (int i = 0; record && i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (!c || !IsBorder(c))
            continue;
        // A record can serve as a plain notch, an oblique notch point or the end of an oblique
        // notch, so all three lists of each border are searched.
        for (int k = 0; k < c->GetNotchPointCount(); ++k)
            if (c->GetNotchPointRecord(k) == record)
                return 1;
        for (int k = 0; k < c->GetObliqueNotchCount(); ++k)
            if (c->GetObliqueNotchRecord(k) == record)
                return 1;
        for (int k = 0; k < c->GetObliqueNotchEndCount(); ++k)
            if (c->GetObliqueNotchEndRecord(k) == record)
                return 1;
    }
    return 0;
}

int CICDetalDraft::RemoveNotchesAt(const BYTE* record)
{
    int removed = 0;
    for (int i = 0; record && i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        // Goes on after a hit, since several borders may use the record. The result says whether
        // anything went, not how much.
        if (c && IsBorder(c) && c->RemoveNotchRecord(record))
            removed = 1;
    }
    return removed;
}

void CICDetalDraft::ClearBorderNotches()
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (c && IsBorder(c)) {
            c->ClearNotches();
            // The cached notch directions were made from the notches just cleared, so they are
            // rebuilt at once.
            c->RebuildNotchSegments();
        }
    }
}

void CICDetalDraft::ClearContourSegments()
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContour*>(m_detal.GetObjectAt(i));
        // Drops the cached directions of borders and marks alike, while RebuildBorderSegments
        // makes them again for borders alone.
        if (c && (IsBorder(c) || IsMark(c)))
            c->ClearSegments();
    }
}

void CICDetalDraft::RebuildBorderSegments()
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<CICDetalContour*>(m_detal.GetObjectAt(i));
        if (c && IsBorder(c))
            c->RebuildNotchSegments();
    }
}

// Widens one range over every use of the line in every draft contour. Uses from 0.2 to 0.6 and
// from 0.9 to 0.5 give 0.2 and 0.9. With no use it returns 0 and writes neither value, so the
// caller must test the result first.
int CICDetalDraft::GetLineParamRange(const BYTE* record, double* low, double* high) const
{
    int found = 0;
    for (int i = 0; record && i < m_detal.GetObjectCount(); ++i) {
        auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (!c)
            continue;
        for (int j = 0; j < c->GetLineCount(); ++j) {
            if (c->GetLineRecord(j) != record)
                continue;
            // A contour that runs along the line backwards starts at the
            // greater parameter.
            const double s = std::min(c->GetLineStartParam(j), c->GetLineEndParam(j));
            const double e = std::max(c->GetLineStartParam(j), c->GetLineEndParam(j));
            // The first use sets both limits whatever they held; only later ones are compared with
            // them.
            if (!found || s < *low)
                *low = s;
            if (!found || e > *high)
                *high = e;
            found = 1;
        }
    }
    return found;
}

bool CICDetalDraft::HasAnyKind(const CICDetalObject* element, std::initializer_list<const CRuntimeClass*> kinds) const
{
    for (const CRuntimeClass* k : kinds) {
        if (element->HasKind(k))
            return true;
    }
    return false;
}

int CICDetalDraft::FindElementAt(const BYTE* record, std::initializer_list<const CRuntimeClass*> kinds) const
{
    // Searches from the end, so of several elements on the same record the one latest in the list
    // is found. A vector end and a point both count as a match.
    for (int i = m_detal.GetObjectCount() - 1; record && i >= 0; --i) {
        const CICDetalObject* e = m_detal.GetObjectAt(i);
        if (HasAnyKind(e, kinds) && (VectorAt(e, record) || PointAt(e, record)))
            return i;
    }
    return -1;
}

int CICDetalDraft::RemoveElementsAt(const BYTE* record, std::initializer_list<const CRuntimeClass*> kinds,
                                    bool vectors)
{
    int removed = 0;
    // Runs backwards because a removal shifts the later elements down by one, and those have been
    // visited already. Removing element 3 moves element 4 to place 3 without any being skipped.
    for (int i = m_detal.GetObjectCount() - 1; record && i >= 0; --i) {
        const CICDetalObject* e = m_detal.GetObjectAt(i);
        // The vectors flag picks a single way of matching, so asking for points can't remove a
        // vector that merely ends on the record.
        if (HasAnyKind(e, kinds) && (vectors ? VectorAt(e, record) : PointAt(e, record))) {
            m_detal.RemoveObjectAt(i);
            removed = 1;
        }
    }
    return removed;
}

int CICDetalDraft::HasFixedPointAt(const BYTE* record) const
{
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindFixedPoint)}) >= 0 ? 1 : 0;
}

int CICDetalDraft::HasCrossAt(const BYTE* record) const
{
    // Both kinds of cross count, the same two that RemoveCrossesAt takes away.
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindCross), KV_RUNTIME_CLASS(CICDetalKindMarkCross)})
                   >= 0
               ? 1
               : 0;
}

int CICDetalDraft::RemoveFixedPointsAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindFixedPoint)}, false);
}

int CICDetalDraft::RemoveCrossesAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindCross), KV_RUNTIME_CLASS(CICDetalKindMarkCross)},
                            false);
}

// One line on the record is enough for the whole mark to go, its other lines included. Backwards
// again, because elements are removed on the way.
int CICDetalDraft::RemoveMarksOnLine(const BYTE* record)
{
    int removed = 0;
    for (int i = m_detal.GetObjectCount() - 1; record && i >= 0; --i) {
        auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (c && IsMark(c) && ContourHasLine(c, record)) {
            m_detal.RemoveObjectAt(i);
            removed = 1;
        }
    }
    return removed;
}

int CICDetalDraft::RemoveGrainLinesAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindBaseLine)}, true);
}

// Takes inscriptions, matchings and annotations in one pass; the three removers below each handle
// a single one of these kinds.
int CICDetalDraft::RemoveServiceLinesAt(const BYTE* record)
{
    return RemoveElementsAt(record,
                            {KV_RUNTIME_CLASS(CICDetalKindInscription), KV_RUNTIME_CLASS(CICDetalKindMatching),
                             KV_RUNTIME_CLASS(CICDetalKindAnnotation)},
                            true);
}

int CICDetalDraft::RemoveInscriptionsAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindInscription)}, true);
}

int CICDetalDraft::RemoveMatchingsAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindMatching)}, true);
}

int CICDetalDraft::RemoveAnnotationsAt(const BYTE* record)
{
    return RemoveElementsAt(record, {KV_RUNTIME_CLASS(CICDetalKindAnnotation)}, true);
}

// The mark it returns is the last one on the line; RemoveMarksOnLine uses the same test but
// removes them all.
int CICDetalDraft::FindMarkOnLine(const BYTE* record) const
{
    for (int i = m_detal.GetObjectCount() - 1; record && i >= 0; --i) {
        auto* c = dynamic_cast<const CICDetalContourDraft*>(m_detal.GetObjectAt(i));
        if (c && IsMark(c) && ContourHasLine(c, record))
            return i;
    }
    return -1;
}

int CICDetalDraft::FindGrainLineAt(const BYTE* record) const
{
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindBaseLine)});
}

int CICDetalDraft::FindServiceLineAt(const BYTE* record) const
{
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindInscription), KV_RUNTIME_CLASS(CICDetalKindMatching),
                                  KV_RUNTIME_CLASS(CICDetalKindAnnotation)});
}

int CICDetalDraft::FindInscriptionAt(const BYTE* record) const
{
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindInscription)});
}

int CICDetalDraft::FindAnnotationAt(const BYTE* record) const
{
    return FindElementAt(record, {KV_RUNTIME_CLASS(CICDetalKindAnnotation)});
}

// ---- grain directions ----

void CICDetalDraft::SetDefaultGrainSource(std::function<int(const CICDraft*)> source)
{
    // An empty function takes the source away again, and the default direction is then 0.
    GrainSource() = std::move(source);
}

int CICDetalDraft::GetDefaultGrainDirection() const
{
    const auto& source = GrainSource();
    return source ? source(GetDraft()) : 0;
}

// Takes the first answer in this order: the grain line element, the first stored angle, the
// default direction. The default codes 0, 1 and 2 mean up, right and down with y upwards, and any
// other value means left.
double CICDetalDraft::GetGrainAngle() const
{
    if (auto* v = dynamic_cast<const CICDetalVector*>(m_detal.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0))) {
        const CICGeomPoint* a = v->GetStart();
        const CICGeomPoint* b = v->GetEnd();
        // A grain line with an end missing gives 0; the stored angles are not asked in that case.
        return a && b ? CICDetal::GrainAngle(a->x, a->y, b->x, b->y) : 0.0;
    }
    if (m_nGrainCount > 0)
        return m_grainAngles[0];
    switch (GetDefaultGrainDirection()) {
    case 0: return kGeomPi / 2;
    case 1: return 0.0;
    case 2: return -kGeomPi / 2;
    default: return kGeomPi;
    }
}

double CICDetalDraft::GetGrainAngleAt(int i) const
{
    // Checked against the number of angles in use, not the size of the array.
    if (i < 0 || i >= m_nGrainCount)
        throw CInvalidArgException();
    return m_grainAngles[i];
}

bool CICDetalDraft::AddGrainAngle(double angle)
{
    // A full list refuses the angle and stays as it was; the caller learns of it only from the
    // result.
    if (m_nGrainCount >= MAX_GRAIN_ANGLES)
        return false;
    m_grainAngles[m_nGrainCount++] = angle;
    return true;
}

// Turns the stored angles but not the grain line elements. The sum isn't brought back into one
// turn; drawing and mirroring here use it through sine and cosine, where whole turns make no
// difference.
void CICDetalDraft::RotateGrainAngles(double angle)
{
    for (int i = 0; i < m_nGrainCount; ++i)
        m_grainAngles[i] += angle;
}

void CICDetalDraft::MirrorGrainAngles(const CICGeomSegment* segment)
{
    if (!segment)
        return;
    for (int i = 0; i < m_nGrainCount; ++i) {
        // Makes a segment in the direction of the angle, mirrors it and reads its angle back. Only
        // the direction matters, so the place of the axis has no effect: angle 0 mirrored in the
        // vertical x = 50 turns (0,0)-(100,0) into (100,0)-(0,0), which is half a turn.
        CICGeomSegment s(0, 0, 100 * std::cos(m_grainAngles[i]), 100 * std::sin(m_grainAngles[i]));
        s.Mirror(segment);
        m_grainAngles[i] = s.GetAngle();
    }
}

void CICDetalDraft::DrawGrainAngles(QPainter* dc, CICDrawVector* dv)
{
    if (m_nGrainCount == 0 || !dv)
        return;
    // Kind 4 is used below, so the target must know at least 5 kinds.
    if (dv->GetKindCount() < 5)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(4))
        return;
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    m_detal.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, w = maxX - minX, h = maxY - minY;
    CICSelectedPen pen(dv, 4, nullptr, dc);
    const double s = dv->GetObjectSize(4);
    for (int i = 0; i < m_nGrainCount; ++i) {
        const double a = m_grainAngles[i];
        // Half the arrow's length follows a quarter of the extent in the arrow's direction: for a
        // piece 400 wide and 200 high, r is 101 at angle 0 and 51 at a right angle. The added 1
        // keeps the arrow from vanishing on a piece without extent.
        const double r = std::sqrt(std::pow(0.25 * w * std::cos(a), 2) + std::pow(0.25 * h * std::sin(a), 2)) + 1;
        const double x1 = cx + r * std::cos(a + kGeomPi), y1 = cy + r * std::sin(a + kGeomPi);
        const double x2 = cx + r * std::cos(a), y2 = cy + r * std::sin(a);
        DrawWorld(dc, dv, x1, y1, x2, y2);
        const double ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
        // The head's base lies three quarters of the way from tail to tip, half of r past the
        // middle. The three strokes are the base, s to each side, and two edges meeting s further
        // on.
        const double qx = x1 + 0.75 * 2 * r * ux, qy = y1 + 0.75 * 2 * r * uy;
        DrawWorld(dc, dv, qx + s * nx, qy + s * ny, qx - s * nx, qy - s * ny);
        DrawWorld(dc, dv, qx + s * nx, qy + s * ny, qx + s * ux, qy + s * uy);
        DrawWorld(dc, dv, qx - s * nx, qy - s * ny, qx + s * ux, qy + s * uy);
        // A limited deviation is shown on the first arrow only: three strokes through the middle,
        // each 4 * s long, at 45, 90 and 135 degrees to the arrow, which together with it form a
        // star.
        if (i == 0 && m_detal.GetInfo().m_dDeviation < CICDetalInfo::FREE_DEVIATION) {
            const double mx = cx, my = cy;
            for (int k = 1; k <= 3; ++k) {
                const double b = a + k * kGeomPi / 4;
                DrawWorld(dc, dv, mx - 2 * s * std::cos(b), my - 2 * s * std::sin(b), mx + 2 * s * std::cos(b),
                          my + 2 * s * std::sin(b));
            }
        }
    }
}

void CICDetalDraft::MoveInternalVectors(double dx, double dy)
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        // Only internal vectors are moved; all other elements stay where they are.
        if (auto* v = dynamic_cast<CICDetalVectorInternalDraft*>(m_detal.GetObjectAt(i)))
            v->Move(dx, dy);
    }
}

void CICDetalDraft::RotateInternalVectors(double angle, double cx, double cy)
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        if (auto* v = dynamic_cast<CICDetalVectorInternalDraft*>(m_detal.GetObjectAt(i)))
            v->Rotate(angle, cx, cy);
    }
}

// Applies any point mapping to both ends of each internal vector, for changes that a move or a
// turn can't express. The map alters the points in place, and a missing end is passed over.
void CICDetalDraft::TransformInternalVectors(const std::function<void(CICGeomPoint&)>& map)
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        auto* v = dynamic_cast<CICDetalVectorInternalDraft*>(m_detal.GetObjectAt(i));
        if (v == nullptr)
            continue;
        for (CICGeomPoint* p : {v->GetStart(), v->GetEnd()})
            if (p != nullptr)
                map(*p);
    }
}

int CICDetalDraft::HasInternalVectors() const
{
    for (int i = 0; i < m_detal.GetObjectCount(); ++i) {
        // One internal vector settles the answer.
        if (dynamic_cast<const CICDetalVectorInternalDraft*>(m_detal.GetObjectAt(i)))
            return 1;
    }
    return 0;
}

// ---- measurements ----

bool CICDetalDraft::GetBorderArea(double* area) const
{
    const CICDetalContour* border = m_detal.GetBorder();
    // Without a border or a place for the result the call fails and writes nothing. Otherwise the
    // area is given without its sign, whichever way the border runs.
    if (!border || !area)
        return false;
    *area = std::fabs(border->GetArea());
    return true;
}

bool CICDetalDraft::GetBorderLength(const CICGeomPoint* a, const CICGeomPoint* b, double* length) const
{
    const CICDetalContour* border = m_detal.GetBorder();
    // The border and the result pointer are checked here; a and b go on to the border as they are.
    if (!border || !length)
        return false;
    *length = border->GetLengthBetween(a, b);
    return true;
}

std::unique_ptr<CICDetalModel> CICDetalDraft::CreateModel(int moveToOrigin) const
{
    // Passes on just the angles in use, not the whole array. The new model belongs to the caller.
    std::vector<double> angles(m_grainAngles, m_grainAngles + m_nGrainCount);
    return m_detal.CreateModel(GetName(), GetDefaultGrainDirection(), angles, moveToOrigin);
}
