/*
 * Holds a piece as a list of owned elements and carries out work on it by walking that list,
 * telling elements apart by their C++ class (contour, vector, point) or by the kind attached to
 * them. The list never holds null, so the loops use elements unchecked. Elements come in through
 * loading, adding, copying or spreading, and take the piece's environment on the way. Grain lines
 * hold their own copy of the deviation from the cutting information, so it has to be handed out
 * again after a load or a copy. Drawing goes over the list in several passes, and spreading
 * changes the elements cut by cut.
 */
#include "draft/detal.h"

#include "draft/detalcontour.h"
#include "draft/detaldevicejob.h"
#include "draft/detalpoint.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "platform/archive.h"
#include "platform/objectcopy.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>
#include <optional>
#include "geometry/planarmath.h"

KV_IMPLEMENT_SERIAL(CICDetalInfo, CObject, 1)
KV_IMPLEMENT_SERIAL(CICDetal, CObject, 1)

namespace {


// Makes an empty element of the same runtime class as the given one, so that a copy keeps its
// concrete type; the caller fills it through CopyFrom.
std::unique_ptr<CICDetalObject> NewElementLike(const CICDetalObject* element)
{
    std::unique_ptr<CObject> made(element->GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<CICDetalObject*>(made.get());
    // The cast is also null when no object was created. Until the release below, made still owns
    // the object and frees it if this throws.
    if (!copy)
        throw CInvalidArgException();
    // Given up only after the cast has succeeded, so that the object has one owner at a time.
    made.release();
    return std::unique_ptr<CICDetalObject>(copy);
}

} // namespace

// ---- info ----

void CICDetalInfo::Serialize(CArchive& ar)
{
    // The order of the six values here must match the indexes of the values array in the loading
    // half: alignment is 0, mirrored warp 1, mirrored weft 2, deviation 3, warp 4 and weft 5.
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        ar << m_dAlignment << m_dMirroredWarp << m_dMirroredWeft << m_dDeviation << m_dWarp << m_dWeft;
        ar << m_nMainCount << m_nMirroredCount;
        if (m_bUnicode)
            ar.WriteStringW(m_strClass);
        else
            ar.WriteStringA(m_strClass);
        return;
    }
    uint16_t version = 0;
    double values[6] = {};
    int32_t main = 0, mirrored = 0;
    ar >> version;
    for (double& v : values)
        ar >> v;
    ar >> main >> mirrored;
    QString text = ar.ReadString();
    // The fields are set only after the last read, so a read that throws leaves the old
    // information whole.
    m_dAlignment = values[0];
    m_dMirroredWarp = values[1];
    m_dMirroredWeft = values[2];
    m_dDeviation = values[3];
    m_dWarp = values[4];
    m_dWeft = values[5];
    m_nMainCount = main;
    m_nMirroredCount = mirrored;
    m_strClass = text;
}

void CICDetalInfo::Reset()
{
    m_strClass.clear();
    m_nMirroredCount = 0;
    m_nMainCount = 1;
    m_dAlignment = m_dMirroredWeft = m_dMirroredWarp = m_dWeft = m_dWarp = m_dDeviation = 0.0;
}

// Copies all fields first and then overwrites the two mirrored repeats crosswise: a weft of 3 and
// a warp of 5 arrive as 5 and 3. The other object must not be this one, since the first assignment
// would change what the second reads.
void CICDetalInfo::CopyFrom(const CICDetalInfo& other)
{
    CopyKept(other);
    m_dMirroredWeft = other.m_dMirroredWarp;
    m_dMirroredWarp = other.m_dMirroredWeft;
}

// The Unicode flag is left as it is, because the owning piece sets it before each save.
void CICDetalInfo::CopyKept(const CICDetalInfo& other)
{
    m_strClass = other.m_strClass;
    m_nMirroredCount = other.m_nMirroredCount;
    m_nMainCount = other.m_nMainCount;
    m_dAlignment = other.m_dAlignment;
    m_dMirroredWeft = other.m_dMirroredWeft;
    m_dMirroredWarp = other.m_dMirroredWarp;
    m_dWeft = other.m_dWeft;
    m_dWarp = other.m_dWarp;
    m_dDeviation = other.m_dDeviation;
}

// Made to match CopyFrom: mirrored repeats of 3 and 5 equal those of 5 and 3. Information whose
// two mirrored repeats differ is therefore unequal to a copy made with CopyKept.
int CICDetalInfo::IsEqual(const CICDetalInfo& other) const
{
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.0001; };
    return m_strClass == other.m_strClass && m_nMirroredCount == other.m_nMirroredCount
                   && m_nMainCount == other.m_nMainCount && near(m_dAlignment, other.m_dAlignment)
                   && near(m_dWeft, other.m_dWeft) && near(m_dWarp, other.m_dWarp)
                   && near(m_dDeviation, other.m_dDeviation) && near(m_dMirroredWeft, other.m_dMirroredWarp)
                   && near(m_dMirroredWarp, other.m_dMirroredWeft)
               ? 1
               : 0;
}

// ---- piece ----

CICDetal::CICDetal() = default;

CICDetal::~CICDetal()
{
    DeleteObjects();
}

// Only the elements and the cutting information go; the text, base segment, flags and environment
// stay. Loading relies on this, as the elements read afterwards take the environment kept here.
void CICDetal::Clear()
{
    DeleteObjects();
    m_info.Reset();
}

void CICDetal::DeleteObjects()
{
    m_elements.clear();
}

void CICDetal::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        ar << int32_t(m_elements.size());
        for (const auto& element : m_elements) {
            element->m_nTransient = 0;
            ar.WriteObject(element.get());
        }
        // The information chooses wide or 8-bit text by its own flag, so the piece's flag is
        // handed down before each save. Loading needs no such step, since the string is read in
        // either form.
        m_info.m_bUnicode = m_bUnicode;
        m_info.Serialize(ar);
        return;
    }
    Clear();
    uint16_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    // Each element takes at least a class tag and its version words.
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
    // The count comes from the archive, so it is held against the bytes left before memory is
    // reserved for it: 1000 elements need at least 2000 bytes. The 64-bit product cannot overflow,
    // and negative counts, which the cast would turn into huge ones, are already refused.
    ar.CheckBytesLeft(uint64_t(count) * 2);
    m_elements.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CICDetalObject> element =
            kv::ReadOwnedObject<CICDetalObject>(ar, KV_RUNTIME_CLASS(CICDetalObject));
        // A null object is refused here because the rest of the class uses its elements without a
        // check.
        if (!element)
            throw CArchiveException(CArchiveException::badClass, ar.GetFileName());
        Adopt(*element);
        m_elements.push_back(std::move(element));
    }
    // The information follows the elements in the archive, so the deviation is known only from
    // here on.
    m_info.Serialize(ar);
    // The grain lines keep no deviation of their own.
    UpdateNotchesAndBaseLines();
}

// The sign is tested before the cast, which would turn a negative index into a large positive
// number.
void CICDetal::CheckIndex(int i) const
{
    if (i < 0 || size_t(i) >= m_elements.size())
        throw CInvalidArgException();
}

// Without an environment the element keeps the one it has. SetEnvironment differs: it passes null
// on to the elements too.
void CICDetal::Adopt(CICDetalObject& element) const
{
    if (m_pEnvironment)
        element.SetEnvironment(m_pEnvironment);
}

void CICDetal::SetEnvironment(const CICEnvironment* environment)
{
    m_pEnvironment = environment;
    for (const auto& element : m_elements)
        element->SetEnvironment(environment);
}

// Takes ownership and ignores null, whereas AddCopy throws on it.
void CICDetal::AddObject(std::unique_ptr<CICDetalObject> element)
{
    if (!element)
        return;
    Adopt(*element);
    m_elements.push_back(std::move(element));
}

// The copy is finished before it is appended, so if copying throws, the list is unchanged and the
// half-made element is freed.
int CICDetal::AddCopy(const CICDetalObject* element)
{
    if (!element)
        throw CInvalidArgException();
    std::unique_ptr<CICDetalObject> copy = NewElementLike(element);
    copy->CopyFrom(element);
    Adopt(*copy);
    m_elements.push_back(std::move(copy));
    return int(m_elements.size()) - 1;
}

// The piece keeps ownership; the pointer is good until the element is removed or the list is
// cleared.
CICDetalObject* CICDetal::GetObjectAt(int i) const
{
    CheckIndex(i);
    return m_elements[size_t(i)].get();
}

// Elements behind the removed one move down by one, so indexes held by a caller must be adjusted.
void CICDetal::RemoveObjectAt(int i)
{
    CheckIndex(i);
    m_elements.erase(m_elements.begin() + i);
}

// A null class counts all elements.
int CICDetal::CountObjectsOfKind(const CRuntimeClass* kindClass) const
{
    if (!kindClass)
        return int(m_elements.size());
    int count = 0;
    for (const auto& element : m_elements)
        count += element->HasKind(kindClass) ? 1 : 0;
    return count;
}

// The number n counts from 0 among the matching elements, and a null class matches all of them. In
// a list of border, mark, border, asking for border number 1 gives the third element.
CICDetalObject* CICDetal::FindObjectOfKind(const CRuntimeClass* kindClass, int n) const
{
    for (const auto& element : m_elements) {
        // The decrement stands behind the kind test, so elements of other kinds do not use up n. A
        // negative n never meets 0 and finds nothing.
        if ((!kindClass || element->HasKind(kindClass)) && n-- == 0)
            return element.get();
    }
    return nullptr;
}

// Looks at the first border element only; the result is null when there is none or when that
// element is not a contour.
CICDetalContour* CICDetal::GetBorder() const
{
    return dynamic_cast<CICDetalContour*>(FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBorder), 0));
}

// Counts n as FindObjectOfKind does, so the same arguments remove the element found there. Nothing
// happens when there is no such element.
void CICDetal::RemoveObjectOfKind(const CRuntimeClass* kindClass, int n)
{
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if ((!kindClass || m_elements[i]->HasKind(kindClass)) && n-- == 0) {
            m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void CICDetal::RemoveObjectsOfKind(const CRuntimeClass* kindClass)
{
    // Goes from the back, so that each erase shifts only elements already looked at.
    for (size_t i = m_elements.size(); i-- > 0;) {
        if (!kindClass || m_elements[i]->HasKind(kindClass))
            m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
    }
}

// An element without a kind gives a null cast and is passed over. Text and number must both match,
// and the first match wins.
CICDetalObject* CICDetal::FindCoupon(const QString& text, int number) const
{
    for (const auto& element : m_elements) {
        auto* coupon = dynamic_cast<const CICDetalKindCoupon*>(element->GetKind());
        if (coupon && coupon->m_strText == text && coupon->m_nNumber == number)
            return element.get();
    }
    return nullptr;
}

void CICDetal::SetBaseLineFlag(int value)
{
    for (const auto& element : m_elements) {
        if (auto* kind = dynamic_cast<CICDetalKindBaseLine*>(element->GetKind()))
            kind->m_bShown = value;
    }
}

// The flag onlyColoured outranks bordersOnly: elements that have a colour take the new one, and
// the rest stay without.
void CICDetal::SetColour(const uint32_t* colour, int bordersOnly, int onlyColoured)
{
    for (const auto& element : m_elements) {
        if (onlyColoured) {
            if (element->GetColour())
                element->SetColour(colour);
        } else if (bordersOnly) {
            // Elements other than borders are not skipped here; they are given a null colour.
            element->SetColour(element->HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)) ? colour : nullptr);
        } else {
            element->SetColour(colour);
        }
    }
}

// With no style given, each contour applies its own mark style. A given style goes to contours of
// the mark kind only, and their dash pieces are built after it is set.
void CICDetal::ApplyMarkStyles(const CICLineStyleNamed* style)
{
    for (const auto& element : m_elements) {
        auto* contour = dynamic_cast<CICDetalContour*>(element.get());
        if (!contour)
            continue;
        if (!style) {
            contour->ApplyMarkStyle();
        } else if (contour->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark))) {
            contour->SetDashStyle(style);
            contour->BuildDashPieces();
        }
    }
}

// Must be called again after the deviation in the cutting information changes, as the grain lines
// hold a copy of it.
void CICDetal::UpdateNotchesAndBaseLines()
{
    for (const auto& element : m_elements) {
        if (auto* contour = dynamic_cast<CICDetalContour*>(element.get()))
            contour->RebuildNotchSegments();
        if (auto* kind = dynamic_cast<CICDetalKindBaseLine*>(element->GetKind()))
            kind->m_dDeviation = m_info.m_dDeviation;
    }
}

// Takes the first contour that is a stretch mark with at least one line, and joins its first and
// last points directly, whatever lies between them. When there is none it returns 0 and leaves the
// segment untouched.
int CICDetal::GetMarkSegment(CICGeomSegment& segment) const
{
    for (const auto& element : m_elements) {
        auto* contour = dynamic_cast<const CICDetalContour*>(element.get());
        if (!contour || !contour->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark))
            || contour->GetMarkStyle() != CICDetalKindMark::STYLE_STRETCH || contour->GetLineCount() < 1)
            continue;
        CICDPoint a, b;
        contour->GetPointAt(a, 0);
        // A contour of n lines has its last point at index n: with 3 lines, the points run from 0
        // to 3.
        contour->GetPointAt(b, contour->GetLineCount());
        SetSegmentPoints(segment, a.x, a.y, b.x, b.y);
        return 1;
    }
    return 0;
}

void CICDetal::UpdateContourLineParams(int value)
{
    for (const auto& element : m_elements) {
        if (auto* contour = dynamic_cast<CICDetalContour*>(element.get()))
            contour->UpdateLineParams(value);
    }
}

int CICDetal::UpdateContourLineParamsFor(const CICGeomLine* line)
{
    int any = 0;
    for (const auto& element : m_elements) {
        // The compound assignment does not short-circuit, so the remaining contours are still
        // updated after one has answered yes.
        if (auto* contour = dynamic_cast<CICDetalContour*>(element.get()))
            any |= contour->UpdateLineParamsFor(line) ? 1 : 0;
    }
    return any;
}

void CICDetal::CollectRecords(CICDraftRecordArray& records) const
{
    for (const auto& element : m_elements)
        element->CollectRecords(records);
}

int CICDetal::GetPointCount() const
{
    int count = 0;
    for (const auto& element : m_elements)
        count += element->GetPointCount();
    return count;
}

void CICDetal::GetPoints(std::vector<CICDPoint>& points) const
{
    int index = 0;
    for (const auto& element : m_elements)
        element->GetPoints(points, index);
}

void CICDetal::Move(double dx, double dy)
{
    for (const auto& element : m_elements)
        element->Move(dx, dy);
}

void CICDetal::Mirror(const CICGeomSegment* segment)
{
    for (const auto& element : m_elements)
        element->Mirror(segment);
}

void CICDetal::Rotate(double angle, double cx, double cy)
{
    for (const auto& element : m_elements)
        element->Rotate(angle, cx, cy);
}

// The caller's extend value goes to the first element only; the later ones widen the box it
// leaves. A piece without elements leaves the four values untouched. Mind the argument order, in
// which maxY comes before minY.
void CICDetal::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    for (size_t i = 0; i < m_elements.size(); ++i)
        m_elements[i]->GetExtent(minX, maxX, maxY, minY, i == 0 ? extend : 1);
}

// A piece whose lowest corner is at (30, -10) moves by (-30, 10). The zeros set here make the move
// nothing when there are no elements.
void CICDetal::MoveToOrigin()
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    Move(-minX, -minY);
}

void CICDetal::GetLineRange(const CICGeomLine* line, double& from, double& to) const
{
    for (const auto& element : m_elements)
        element->GetLineRange(line, from, to);
}

// Chooses the line the name is written along: the first annotation vector, else the first grain
// line, else a line through the border's box. A vector that is found but lacks an end point leads
// straight to the border.
int CICDetal::UpdateBaseSegment()
{
    const CICDetalVector* vector = dynamic_cast<const CICDetalVector*>(
        FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation), 0));
    if (!vector)
        vector = dynamic_cast<const CICDetalVector*>(FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0));
    if (vector && vector->GetStart() && vector->GetEnd()) {
        const CICGeomPoint* s = vector->GetStart();
        const CICGeomPoint* e = vector->GetEnd();
        SetSegmentPoints(m_baseSegment, s->x, s->y, e->x, e->y);
        return 1;
    }
    if (const CICDetalContour* border = GetBorder()) {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        border->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        // The upright line at mid-width covers the middle half of the height: a box 100 wide and
        // 200 high from the origin gives x = 50, with y from 50 to 150.
        const double h = maxY - minY, x = (minX + maxX) / 2;
        SetSegmentPoints(m_baseSegment, x, minY + 0.25 * h, x, minY + 0.75 * h);
        return 1;
    }
    SetSegmentPoints(m_baseSegment, 0, 0, 0, 0);
    return 0;
}

void CICDetal::CopyFrom(const CICDetal* other)
{
    // Copying a piece onto itself must stop here, because Clear would empty the source.
    if (!other || other == this)
        return;
    Clear();
    m_bReverseCut = other->m_bReverseCut;
    // Set before the elements are copied, since AddCopy hands this environment to each of them.
    m_pEnvironment = other->m_pEnvironment;
    for (const auto& element : other->m_elements)
        AddCopy(element.get());
    m_info.CopyFrom(other->m_info);
    const CICGeomSegment& b = other->m_baseSegment;
    SetSegmentPoints(m_baseSegment, b.x1, b.y1, b.x2, b.y2);
    m_strText = other->m_strText;
    // Kinds copy nothing of their own, so the grain lines take the
    // deviation from the copied information.
    UpdateNotchesAndBaseLines();
}

// Elements are compared pairwise by position, so the same elements in another order are unequal.
// Only what IsSameKind tests counts for them; the text and the base segment are not compared.
int CICDetal::IsEqual(const CICDetal* other) const
{
    if (!other || !m_info.IsEqual(other->m_info) || m_elements.size() != other->m_elements.size())
        return 0;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (!m_elements[i]->IsSameKind(other->m_elements[i].get()))
            return 0;
    }
    return 1;
}

// ---- drawing ----

void CICDetal::Draw(QPainter* dc, CICDrawVector* dv)
{
    // The passes fix what lies over what: points, then vectors other than grain lines, then
    // contours, grain lines, the name and last the point numbers.
    dv->MarkFlow(0);
    for (const auto& element : m_elements) {
        if (dynamic_cast<CICDetalPoint*>(element.get()))
            element->Draw(dc, dv);
    }
    for (const auto& element : m_elements) {
        if (dynamic_cast<CICDetalVector*>(element.get()) && !element->HasKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)))
            element->Draw(dc, dv);
    }
    // Null when the drawing does not go to a device job; the contours are then drawn but not
    // written to a device, and no notches are reported.
    CICDetalDeviceJob* job = DeviceJobOf(dv);
    // Contours run from last to first, so the first in the list is drawn over the others.
    for (size_t i = m_elements.size(); i-- > 0;) {
        auto* contour = dynamic_cast<CICDetalContour*>(m_elements[i].get());
        if (!contour)
            continue;
        contour->DrawContour(dc, dv);
        if (!job)
            continue;
        std::vector<CICDeviceSegment> changed;
        contour->WriteToDevice(dc, dv, 0, changed, m_bReverseCut);
        if (!changed.empty()) {
            QString text;
            ReportDistortedNotches(*contour, dv, changed, text);
            if (!text.isEmpty())
                job->AddReport(ExpandReport(text));
        }
    }
    // Kind 4 is used below for the free-direction mark, so at least five kinds must exist.
    if (dv->GetKindCount() < 5)
        throw CInvalidArgException();
    for (const auto& element : m_elements) {
        auto* vector = dynamic_cast<CICDetalVector*>(element.get());
        if (!vector || !vector->HasKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)))
            continue;
        // Of the pieces of one name laid over each other in a nest only one
        // shows its grain line (the nest marks it).
        if (auto* model = dynamic_cast<CICDetalVectorModel*>(vector)) {
            model->DrawIfShown(dc, dv);
            if (!model->IsShown())
                continue;   // nor its free-direction mark
        } else {
            vector->Draw(dc, dv);
        }
        const CICGeomPoint* s = vector->GetStart();
        const CICGeomPoint* e = vector->GetEnd();
        // The comparison is strict: a deviation of -1000 gets the mark, -999 does not. Written as
        // a negated test, it also skips a deviation that is not a number.
        if (!dv->IsKindDrawn(4) || !(m_info.m_dDeviation < CICDetalInfo::FREE_DEVIATION) || !s || !e)
            continue;
        // Free grain direction: three strokes across the middle.
        CICSelectedPen selected(dv, 4, vector->GetColour(), dc);
        // A line of no length has no direction to set the strokes by and gets no mark.
        const double length = std::hypot(e->x - s->x, e->y - s->y);
        if (!(length > 0))
            continue;
        // Half a stroke, so each stroke is four object sizes long, centred on the middle of the
        // grain line.
        const double half = 2 * dv->GetObjectSize(4);
        const double mx = (s->x + e->x) / 2, my = (s->y + e->y) / 2;
        double angle = std::atan2(e->y - s->y, e->x - s->x);
        for (int k = 0; k < 3; ++k) {
            // The turn comes before the stroke is drawn, so for a grain line at 0 degrees the
            // strokes stand at 45, 90 and 135 degrees and none covers the line itself.
            angle += kGeomPi / 4;
            const double dx = std::cos(angle) * half, dy = std::sin(angle) * half;
            double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
            dv->WorldToDeviceExact(mx - dx, my - dy, X1, Y1);
            dv->WorldToDeviceExact(mx + dx, my + dy, X2, Y2);
            dv->DrawSegment(X1, Y1, X2, Y2, dc);
        }
    }
    DrawName(dc, dv);
    if (dv->m_pParams && dv->m_pParams->IsPointNumberShown()) {
        CICSelectedPen selected(dv, 11, nullptr, dc);
        int counter = 1;
        for (const auto& element : m_elements)
            element->DrawPointNumbers(dc, dv, counter);
    }
}

// Writes along the base segment as it stands and does not work it out again, so UpdateBaseSegment
// has to run after changes that should move the name. Without draw parameters nothing is written.
void CICDetal::DrawName(QPainter* dc, CICDrawVector* dv)
{
    if (dv->GetKindCount() < 11)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(10))
        return;
    const QString text = GetShownText(dv);
    CICSelectedPen selected(dv, 10, nullptr, dc);
    const CICDrawInscriptionParams* block = dv->m_pParams ? &dv->m_pParams->m_pieceAnnotation : nullptr;
    if (block)
        dv->DrawTextOnSegment(text, &m_baseSegment, dc, block, 0);
}

// Falls back to the untranslated text when translation is not asked for, when the application
// parameters are of another class, or when the dictionary has no answer.
QString CICDetal::GetShownText(const CICDrawVector* dv) const
{
    if (dv->m_pParams && dv->m_pParams->IsInscriptionTranslated()) {
        if (auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams())) {
            QString translated;
            if (params->m_dictionary.Translate(params->m_strInLang, params->m_strOutLang, m_strText, translated))
                return translated;
        }
    }
    return m_strText;
}

void CICDetal::ReportDistortedNotches(const CICDetalContour& contour, CICDrawVector* dv,
                                      const std::vector<CICDeviceSegment>& segments, QString& report)
{
    // Each notch is tested against each changed segment, so one lying at the ends of two of them
    // is reported twice.
    for (const CICDeviceSegment& segment : segments) {
        for (const ICCleaveInfo& r : contour.GetNotchRecords()) {
            // Relies on the order of the type constants: those from stroke to trapezoid must stay
            // next to each other.
            if (r.type < ICCleaveInfo::TYPE_STROKE || r.type > ICCleaveInfo::TYPE_TRAPEZOID)
                continue;
            double X = 0, Y = 0;
            dv->WorldToDeviceExact(r.p2.x, r.p2.y, X, Y);
            // Near means that the horizontal and vertical distances to a segment end add up to
            // less than 1 device unit: offsets of 0.4 and 0.5 match, 0.6 and 0.5 do not.
            const bool near = std::fabs(X - segment.x1) + std::fabs(Y - segment.y1) < 1
                              || std::fabs(X - segment.x2) + std::fabs(Y - segment.y2) < 1;
            if (near)
                report += kv::LoadStr(r.oblique ? IDS_DISTORTED_SLANT_NOTCH : IDS_DISTORTED_NOTCH);
        }
    }
}

// ---- spreading ----

void CICDetal::Spread(SpreadCuts& cuts, int extendCut)
{
    // Each cut is finished before the next begins: work out the shift and turn of both sides,
    // insert the cut points, detach the crossed lines, transform the draft records, then carry the
    // remaining cuts along. Types and later segments are changed in the caller's structure.
    const size_t n = cuts.segments.size();
    // Checked before anything is changed, because the loop indexes all these lists by cut without
    // further tests.
    if (cuts.names1.size() < qsizetype(n) || cuts.names2.size() < qsizetype(n) || cuts.open1.size() < n
        || cuts.open2.size() < n || cuts.types1.size() < n || cuts.types2.size() < n
        || cuts.patterns.size() < qsizetype(n) || cuts.records.size() < 2 * n)
        throw CInvalidArgException();
    // The last contour's distance is the one used; 12 holds only for a piece without contours.
    double nearDistance = 12.0;
    std::vector<CICDetalContour*> contours;
    for (const auto& element : m_elements) {
        if (auto* contour = dynamic_cast<CICDetalContour*>(element.get())) {
            contours.push_back(contour);
            nearDistance = contour->GetNearDistance();
        }
    }
    const CICParamsCommon* params = GetAppParams();
    const bool badNegative = params && params->m_bUseBadNegativePleat;
    int counter = 1;
    for (size_t i = 0; i < n; ++i) {
        CICGeomSegment& cut = *cuts.segments[i];
        // An earlier cut may have moved the ends of this one, so its length is taken afresh.
        cut.RecalcLength();
        const double len = cut.GetLength();
        double nx = 0, ny = 0;
        cut.GetUnitNormal(cut.GetStartParam(), &nx, &ny);
        const double o1 = cuts.open1[i], o2 = cuts.open2[i];
        const bool negative = o1 < -0.0001 || o2 < -0.0001;
        double a = std::fabs(o2 - o1);
        // The smaller opening becomes a parallel shift and the difference a turn. For openings 4
        // and 10 on a cut 100 long, m is 4 and a is 6: the sides shift 2 each and turn 0.03
        // radians each, which adds about 6 at the far end.
        double m = std::fabs(o2) <= std::fabs(o1) ? std::fabs(o2) : std::fabs(o1);
        if (negative) {
            a = -a;
            // A negative opening reverses the turn, and normally the shift too, and sets both
            // types to -1. With the setting and extendCut both on, shift and types stay as for a
            // positive opening.
            if (!(badNegative && extendCut)) {
                cuts.types1[i] = cuts.types2[i] = -1;
                m = -m;
            }
        }
        const CICDetalTransform shift1{-0.5 * m * nx, -0.5 * m * ny, 0}, shift2{0.5 * m * nx, 0.5 * m * ny, 0};
        CICGeomPoint pivot;
        double theta = 0;
        // The pivot is the end with the smaller opening. With equal openings it is the end point,
        // but the turn is then 0.
        if (std::fabs(o2) <= std::fabs(o1)) {
            cut.GetEndPoint(&pivot);
            theta = len > 0 ? -0.5 * a / len : 0.0;
        } else {
            cut.GetStartPoint(&pivot);
            theta = len > 0 ? 0.5 * a / len : 0.0;
        }
        CICDraftRecordArray lineRecords;
        for (CICDetalContour* contour : contours)
            contour->CollectLineRecords(lineRecords);
        // A copy is lengthened, since the cut's own ends are still needed for the transforms and
        // for placing later cuts.
        CICGeomSegment work(cut.x1, cut.y1, cut.x2, cut.y2);
        work.SetBounded(cut.IsBounded());
        if (extendCut && len > 0) {
            CICGeomPoint end;
            work.Extend(0, -50.0, &end);
            work.Extend(0, 50.0, &end);
        }
        BYTE* rec1 = cuts.records[2 * i];
        BYTE* rec2 = cuts.records[2 * i + 1];
        std::vector<char> crossed(lineRecords.size(), 0);
        std::vector<int> sides(lineRecords.size(), 0);
        for (CICDetalContour* contour : contours) {
            // A contour holding both of the cut's point records is cut by the exact segment; the
            // others are tested against the lengthened copy.
            const bool own = contour->FindPointRecordIndex(rec1) >= 0 && contour->FindPointRecordIndex(rec2) >= 0;
            const CICGeomLine* against = own ? static_cast<const CICGeomLine*>(&cut) : &work;
            contour->GetCutSides(against, lineRecords, crossed, sides, extendCut);
            int p1 = -1, p2 = -1;
            contour->InsertCutPoints(against, cuts.names1[qsizetype(i)], cuts.names2[qsizetype(i)],
                                     cuts.patterns[qsizetype(i)], counter, p1, p2, extendCut);
            // A cut needs two different points on the contour; otherwise no lines of this contour
            // are detached.
            if (p1 < 0 || p2 < 0 || p1 == p2)
                continue;
            const CICGeomPoint* g1 = contour->GetPointGeom(p1);
            const CICGeomPoint* g2 = contour->GetPointGeom(p2);
            if (!g1 || !g2)
                continue;
            // Copied by value, so that detaching lines cannot alter the two positions.
            const CICGeomPoint kept1(*g1), kept2(*g2);
            for (size_t j = 0; j < lineRecords.size(); ++j) {
                if (crossed[j])
                    contour->DetachLine(lineRecords[j], cuts.patterns[qsizetype(i)], counter);
            }
            contour->FindNearestPoint(&kept1);
            contour->FindNearestPoint(&kept2);
        }
        // Collected again, because inserting points and detaching lines may have changed the
        // records since lineRecords was filled. The done flags go to each element in turn, one per
        // record, so later elements can see what earlier ones have dealt with.
        CICDraftRecordArray records;
        CollectRecords(records);
        std::vector<char> done(records.size(), 0);
        const CICDetalTransform t1{shift1.dx, shift1.dy, theta}, t2{shift2.dx, shift2.dy, -theta};
        CICDetalObjectArray marks;
        CICDetalCutInfo info{cuts.types1[i], cuts.types2[i], cuts.patterns[qsizetype(i)],
                             cuts.names1[qsizetype(i)], cuts.names2[qsizetype(i)]};
        info.counter = &counter;
        info.mode = extendCut;
        info.record1 = rec1;
        info.record2 = rec2;
        info.marks = &marks;
        for (const auto& element : m_elements) {
            element->TransformDraftObjects(t1, t2, pivot, &cut, records, done, info);
            // The marking lines are made once per cut.
            if (!marks.empty() && info.mode > 1)
                info.mode = 1;
        }
        // Appended only after the loop over the elements, as growing the list inside it would
        // invalidate the iteration.
        for (auto& mark : marks) {
            Adopt(*mark);
            m_elements.push_back(std::move(mark));
        }
        for (size_t j = i + 1; j < n; ++j) {
            CICGeomSegment& later = *cuts.segments[j];
            CICGeomPoint ends[2] = {CICGeomPoint(later.x1, later.y1), CICGeomPoint(later.x2, later.y2)};
            for (CICGeomPoint& p : ends) {
                const double side = cut.SideOfPoint(&p);
                // Each end is placed by itself. With a near distance of 12, an end at 30 follows
                // the second side, one at -30 the first, and one at 5 stays where it is.
                const CICDetalTransform* t = side > nearDistance ? &t2 : (side < -nearDistance ? &t1 : nullptr);
                if (!t)
                    continue;
                // Shift first, then turn about the unshifted pivot; the other order would give a
                // different place.
                p.Move(t->dx, t->dy);
                p.Rotate(t->angle, pivot.x, pivot.y);
            }
            SetSegmentPoints(later, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
        }
    }
}

// ---- label macro ----

void CICDetal::ExpandSubstr(QString& text, QChar separator)
{
    // With ';' as separator, "A_SUBSTR(x-y-z;-;2;+)B" becomes "AyB"; with any mode other than "+"
    // part 2 is left out and the text becomes "Ax-zB". A macro without its bracket or its three
    // separators stays in the text.
    static const QString kMacro = QStringLiteral("_SUBSTR(");
    const qsizetype p = text.indexOf(kMacro);
    if (p < 0)
        return;
    const qsizetype open = p + kMacro.size();
    const qsizetype close = text.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return;
    const qsizetype s1 = text.indexOf(separator, open);
    const qsizetype s2 = s1 < 0 ? -1 : text.indexOf(separator, s1 + 1);
    const qsizetype s3 = s2 < 0 ? -1 : text.indexOf(separator, s2 + 1);
    // All three separators must come before the first closing bracket, so neither the source nor
    // the delimiter can contain a bracket or the separator.
    if (s3 < 0 || s3 > close)
        return;
    const QString source = text.mid(open, s1 - open);
    const QString delimiter = text.mid(s1 + 1, s2 - s1 - 1);
    bool ok = false;
    const long long n = text.mid(s2 + 1, s3 - s2 - 1).trimmed().toLongLong(&ok);
    const QString mode = text.mid(s3 + 1, close - s3 - 1);
    QString result;
    qsizetype b = 0;
    bool empty = false;
    // A number that cannot be read, or one below 2, means the first part, which starts at b = 0.
    if (ok && n >= 2) {
        qsizetype find = -1;
        qsizetype from = 1;
        for (long long k = 0; k < n - 1; ++k) {
            // Running out of parts ends the search, however large n is, and leaves the result
            // empty. An empty delimiter is treated as not found.
            find = delimiter.isEmpty() ? -1 : source.indexOf(delimiter, from);
            if (find < 0) {
                empty = true;
                break;
            }
            from = find + 1;
        }
        if (!empty)
            b = find + 1;
    }
    if (!empty) {
        qsizetype e = delimiter.isEmpty() ? -1 : source.indexOf(delimiter, b + 1);
        if (e < 0)
            e = source.size();
        if (mode == QStringLiteral("+"))
            result = source.mid(b, e - b);
        else
            result = source.left(b) + source.mid(e + 1);
    }
    // The length takes in the closing bracket, so the whole macro goes, even when the result is
    // empty.
    text.replace(p, close - p + 1, result);
}
