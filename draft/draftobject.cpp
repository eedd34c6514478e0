/*
 * Implements the common base of the draft's objects, the geometry wrapper, the variable and the
 * block that holds two texts. An object owns its geometry but only refers to its record, so name
 * and surface are looked up through the draft at each call. Copies start as a blank object of the
 * same runtime class that CopyData then fills; a subclass with fields of its own has to extend
 * CopyData or they are lost in copies. The line helpers cut, move and turn such copies, and the
 * source stays as it was.
 */
#include "draft/draftobject.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"
#include "geometry/planarmath.h"
#include "platform/archive.h"
#include "platform/castcache.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "tabulon/fieldrecordref.h"

#include <limits>
#include <new>

KV_IMPLEMENT_SERIAL(CICDraftObject, CICDataObject, 1)
KV_IMPLEMENT_SERIAL(CICDraftGeomObject, CICDraftObject, 1)
KV_IMPLEMENT_SERIAL(CICDraftVariable, CICDraftObject, 1)

namespace {

// Missing geometry is of no kind, so the tests below need no null check of their own.
bool GeomIs(const CICGeomObject* geom, const CRuntimeClass* cls)
{
    return geom != nullptr && geom->IsKindOf(cls);
}

} // namespace

std::unique_ptr<CICGeomObject> CopyGeomObject(const CICGeomObject* source)
{
    if (source == nullptr)
        return nullptr;
    // The new object stays owned as a CObject until the cast has proved its class; if the cast
    // fails, the throw still frees it.
    std::unique_ptr<CObject> made(source->GetRuntimeClass()->CreateObject());
    auto* geom = kv::CachedCast<CICGeomObject>(made.get());
    if (geom == nullptr)
        throw CInvalidArgException();
    // Ownership passes from made to copy here. Without the release both would delete the same
    // object.
    made.release();
    std::unique_ptr<CICGeomObject> copy(geom);
    copy->CopyFrom(source);
    return copy;
}

// ---- base ----

CICDraftObject::CICDraftObject() = default;
CICDraftObject::~CICDraftObject() = default;

void CICDraftObject::SetRecord(CICDraft* draft, BYTE* record)
{
    // A null record still leaves the object tied to the draft, so GetDraft works before the object
    // is posted.
    if (record != nullptr)
        m_record.Set(draft, record);
    else
        m_record = CICDraftRecordRef::DraftOnly(draft);
}

BYTE* CICDraftObject::GetRecord() const
{
    return m_record.Get();
}

namespace {

// The name field holding a name for the object, with its record; null
// without one.
CICField* ObjectNameField(const CICDraftObject& object, BYTE*& record)
{
    record = object.GetRecord();
    CICDraft* draft = object.GetDraft();
    if (record == nullptr || draft == nullptr)
        return nullptr;
    // A null name value counts as no name, so the callers return an empty text for it.
    CICField* field = draft->GetField(CICDraft::COL_NAME);
    return field == nullptr || field->GetIsNull(record) ? nullptr : field;
}

} // namespace

QString CICDraftObject::GetName() const
{
    BYTE* record = nullptr;
    const CICField* field = ObjectNameField(*this, record);
    return field != nullptr ? field->GetAsString(record) : QString();
}

// The view may point into the record or into spare, so spare has to outlive it, and it must not be
// used after the record's name changes.
QStringView CICDraftObject::GetNameView(QString& spare) const
{
    BYTE* record = nullptr;
    const CICField* field = ObjectNameField(*this, record);
    return field != nullptr ? field->GetTextView(record, spare) : QStringView();
}

void CICDraftObject::SetGeom(CICGeomObject* geom)
{
    // Takes ownership, so the pointer must come from new and must not be the geometry already
    // held, which reset would delete.
    m_pGeom.reset(geom);
}

void CICDraftObject::SetGeom(std::unique_ptr<CICGeomObject> geom)
{
    m_pGeom = std::move(geom);
}

void CICDraftObject::CopyData(CICDataObject* source)
{
    // A source of another class, or the object itself, leaves everything as it is.
    auto* other = dynamic_cast<CICDraftObject*>(source);
    if (other == nullptr || other == this)
        return;
    m_record = other->m_record;
    m_pGeom = CopyGeomObject(other->m_pGeom.get());
    // Colour and state are copied before the test below because GetColour reads both. If the
    // geometry kept pointing at the source's colour, that pointer would dangle once the source is
    // freed.
    m_nColour = other->m_nColour;
    m_nColourState = other->m_nColourState;
    // The copy draws in its own copy of the record's colour, never in the
    // source's; a colour the settings hold (laid objects) stays.
    if (m_pGeom && (GetColour() != nullptr || m_pGeom->m_pColour == &other->m_nColour))
        m_pGeom->m_pColour = GetColour();
}

int CICDraftObject::CompareTo(CICDataObject*)
{
    return 0;
}

void CICDraftObject::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (m_pGeom)
        m_pGeom->Draw(dc, dv);
}

void CICDraftObject::DrawGl(CICDrawVector* dv)
{
    if (m_pGeom)
        m_pGeom->DrawGl(dv);
}

QString CICDraftObject::GetInfoText()
{
    return m_pGeom ? m_pGeom->GetDescription() : QString();
}

void CICDraftObject::ApplyColour(uint32_t colour)
{
    m_nColour = colour;
    m_nColourState = ColourApplied;
    // The geometry holds the address of m_nColour, not its value, so the colour lives exactly as
    // long as this object.
    if (m_pGeom)
        m_pGeom->m_pColour = &m_nColour;
}

void CICDraftObject::ClearColour()
{
    // Only the state and the geometry's pointer change; the number in m_nColour stays but
    // GetColour no longer gives it out.
    m_nColourState = ColourCleared;
    if (m_pGeom)
        m_pGeom->m_pColour = nullptr;
}

bool CICDraftObject::GetNearestBorderPoint(const CICGeomPoint&, CICGeomPoint*) const
{
    return false;
}

bool CICDraftObject::GetExtentMiddle(double* x, double* y) const
{
    if (!m_pGeom)
        return false;
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The extent comes as minX, maxX, maxY, minY, with the upper y before the lower. An extent
    // from 10 to 30 in x gives the middle 20.
    m_pGeom->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    *x = (minX + maxX) / 2.0;
    *y = (minY + maxY) / 2.0;
    return true;
}

double CICDraftObject::DistanceTo(CICDraftObject* other, double* tThis, double* tOther, int withinEnds)
{
    if (other == nullptr)
        return 0.0;
    // The piece, when there is exactly one, goes second.
    CICDraftObject* first = this;
    CICDraftObject* second = other;
    double* tFirst = tThis;
    double* tSecond = tOther;
    // The parameter pointers swap along with the objects, so a caller's tThis still belongs to
    // this object after the exchange.
    if (IsDetal() && !other->IsDetal()) {
        std::swap(first, second);
        std::swap(tFirst, tSecond);
    }
    if (!first->IsDetal() && !second->IsDetal()) {
        if (!first->m_pGeom || !second->m_pGeom)
            return 0.0;
        return GeomDistance(first->m_pGeom.get(), second->m_pGeom.get(), withinEnds, tFirst, tSecond);
    }
    // With a piece involved there is no line parameter to report, so both outputs are set to zero.
    if (tThis != nullptr)
        *tThis = 0.0;
    if (tOther != nullptr)
        *tOther = 0.0;
    if (second->IsDetal() && !first->IsDetal() && first->IsPoint()) {
        // IsPoint has already shown that the geometry exists and is a point, which makes this cast
        // valid.
        const auto* p = static_cast<const CICGeomPoint*>(first->m_pGeom.get());
        CICGeomPoint nearest;
        if (!second->GetNearestBorderPoint(*p, &nearest))
            return 0.0;
        return Distance2d(p->x, p->y, nearest.x, nearest.y);
    }
    return 0.0;
}

CICGeomSurface* CICDraftObject::GetSurfaceGeom() const
{
    BYTE* record = GetRecord();
    CICDraft* draft = GetDraft();
    if (record == nullptr || draft == nullptr)
        return nullptr;
    auto* field = dynamic_cast<CICFieldRecordRef*>(draft->GetField(CICDraft::COL_SURFACE));
    if (field == nullptr || field->GetIsNull(record))
        return nullptr;
    BYTE* surface = field->GetRefRecord(record);
    // The reference may name a record that has left the draft, so it is checked before the object
    // behind it is fetched.
    int hint = -1;
    if (surface == nullptr || !draft->HoldsRecord(surface, hint))
        return nullptr;
    CICDraftObject* object = draft->GetObjectOf(surface);
    if (object == nullptr || !object->IsSurface())
        return nullptr;
    // The geometry still belongs to the surface's object; the caller must not delete it.
    return static_cast<CICGeomSurface*>(object->GetGeom());
}

// The kind tests down to IsSurface ask the class of the owned geometry, so an object without
// geometry answers 0 to them.
int CICDraftObject::IsPoint() const { return GeomIs(m_pGeom.get(), KV_RUNTIME_CLASS(CICGeomPoint)) ? 1 : 0; }
int CICDraftObject::IsLine() const { return GeomIs(m_pGeom.get(), KV_RUNTIME_CLASS(CICGeomLine)) ? 1 : 0; }
int CICDraftObject::IsPoint3d() const { return GeomIs(m_pGeom.get(), KV_RUNTIME_CLASS(CICGeomPoint3d)) ? 1 : 0; }
int CICDraftObject::IsLine3d() const { return GeomIs(m_pGeom.get(), KV_RUNTIME_CLASS(CICGeomLine3d)) ? 1 : 0; }
int CICDraftObject::IsSurface() const { return GeomIs(m_pGeom.get(), KV_RUNTIME_CLASS(CICGeomSurface)) ? 1 : 0; }
int CICDraftObject::IsSpatial() const { return IsLine3d() || IsPoint3d() || IsSurface() ? 1 : 0; }
// From here on the tests ask the class of the draft object itself and work without geometry.
int CICDraftObject::IsPicture() const { return IsKindOf(KV_RUNTIME_CLASS(CICDraftObjectBMP)) ? 1 : 0; }
int CICDraftObject::IsSheet() const { return IsKindOf(KV_RUNTIME_CLASS(CICSheet)) ? 1 : 0; }
int CICDraftObject::IsSign() const { return IsKindOf(KV_RUNTIME_CLASS(CICDraftObjectSign)) ? 1 : 0; }
int CICDraftObject::IsVariable() const { return IsKindOf(KV_RUNTIME_CLASS(CICDraftVariable)) ? 1 : 0; }

// ---- copy helpers ----

std::unique_ptr<CICDraftObject> CICDraftObject::MakeCopy() const
{
    std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
    auto* object = dynamic_cast<CICDraftObject*>(made.get());
    if (object == nullptr)
        throw CInvalidArgException();
    made.release();
    std::unique_ptr<CICDraftObject> copy(object);
    // CopyData is virtual, so the subclass's version fills the copy. The const_cast is needed
    // because its parameter is not const.
    copy->CopyData(const_cast<CICDraftObject*>(this));
    return copy;
}

// A record already listed is not added again: with A and B in the list, adding B returns 1 and
// adding C returns 2. Without a record or a list the result is 0.
int CICDraftObject::AddRecordTo(CICDraftRecordArray* records) const
{
    BYTE* record = GetRecord();
    if (record == nullptr || records == nullptr)
        return 0;
    for (size_t i = 0; i < records->size(); ++i) {
        if ((*records)[i] == record)
            return int(i);
    }
    records->push_back(record);
    return int(records->size()) - 1;
}

// Unlike AddRecordTo this appends each time, and the list owns the new copy.
int CICDraftObject::AddCopyTo(CICDraftObjectArray* objects) const
{
    if (objects == nullptr)
        return 0;
    objects->push_back(MakeCopy());
    return int(objects->size()) - 1;
}

namespace {

// A copy of a line appended to objects, cut between two end objects of the
// point class when both are given and are such points.
template <class Line, class Point>
int AddCutCopy(const CICDraftObject& line, const CICDraftObject* start, const CICDraftObject* end,
               CICDraftObjectArray* objects, int (CICDraftObject::*isPoint)() const)
{
    // The callers have checked that objects is not null and that the line is of class Line. The
    // isPoint test matches the class Point, which the casts rely on; if an end is missing or of
    // another kind, the whole line is appended uncut.
    std::unique_ptr<CICDraftObject> copy = line.MakeCopy();
    if (start != nullptr && end != nullptr && (start->*isPoint)() && (end->*isPoint)())
        static_cast<Line*>(copy->GetGeom())
            ->CutByPoints(static_cast<const Point*>(start->GetGeom()), static_cast<const Point*>(end->GetGeom()));
    objects->push_back(std::move(copy));
    return int(objects->size()) - 1;
}

} // namespace

int CICDraftObject::AddLineCopyWithEnds(const CICDraftObject* start, const CICDraftObject* end,
                                        CICDraftObjectArray* objects) const
{
    if (objects == nullptr || !IsLine())
        return 0;
    return AddCutCopy<CICGeomLine, CICGeomPoint>(*this, start, end, objects, &CICDraftObject::IsPoint);
}

int CICDraftObject::AddLine3dCopyWithEnds(const CICDraftObject* start, const CICDraftObject* end,
                                          CICDraftObjectArray* objects) const
{
    // Ends are tested with IsPoint3d here, so a spatial line is cut only between two spatial
    // points.
    if (objects == nullptr || !IsLine3d())
        return 0;
    return AddCutCopy<CICGeomLine3d, CICGeomPoint3d>(*this, start, end, objects, &CICDraftObject::IsPoint3d);
}

void CICDraftObject::AddLinePieceCopy(double t1, double t2, CICDraftObjectArray* objects, const double* dx,
                                      const double* dy, const double* angle, const CICGeomPoint* centre) const
{
    if (objects == nullptr || !IsLine())
        return;
    std::unique_ptr<CICDraftObject> copy = MakeCopy();
    auto* line = static_cast<CICGeomLine*>(copy->m_pGeom.get());
    // The cut comes first because t1 and t2 refer to the uncut line. The shift comes before the
    // turn: a point (1, 0) moved by 2 and given a half turn about (0, 0) ends at (-3, 0), in the
    // other order at (1, 0).
    line->CutByParams(t1, t2);
    // The shift needs both dx and dy, and the turn both angle and centre; one alone is ignored.
    if (dx != nullptr && dy != nullptr)
        line->Move(*dx, *dy);
    if (angle != nullptr && centre != nullptr)
        line->Rotate(*angle, centre->x, centre->y);
    objects->push_back(std::move(copy));
}

// ---- geometry wrapper ----

CICDraftGeomObject::CICDraftGeomObject(std::unique_ptr<CICGeomObject> geom)
{
    m_pGeom = std::move(geom);
}

// Like the other moves below, this changes the owned geometry in place and does nothing when there
// is none.
void CICDraftGeomObject::Rotate(double angle, double cx, double cy)
{
    if (m_pGeom)
        m_pGeom->Rotate(angle, cx, cy);
}

void CICDraftGeomObject::MovePolar(double distance, double direction)
{
    if (m_pGeom)
        m_pGeom->MovePolar(distance, direction);
}

void CICDraftGeomObject::Move(double dx, double dy)
{
    if (m_pGeom)
        m_pGeom->Move(dx, dy);
}

void CICDraftGeomObject::Mirror(const CICGeomSegment* axis)
{
    if (m_pGeom)
        m_pGeom->Mirror(axis);
}

// ---- variable ----

CICDraftVariable::CICDraftVariable(double value, QStringView comment, QStringView formula)
    : m_dValue(value), m_texts(formula, comment)
{
}

void CICDraftVariable::Serialize(CArchive& ar)
{
    CICDataObject::Serialize(ar);
    // Both branches must keep the same order, value first and then comment, or stored data can't
    // be read back.
    if (ar.IsStoring()) {
        ar << m_dValue;
        ar << m_texts.Second();
    } else {
        QString comment;
        ar >> m_dValue;
        ar >> comment;
        // SetSecond rebuilds the pair around the new comment and keeps the formula text the object
        // already has.
        m_texts.SetSecond(comment);
    }
}

void CICDraftVariable::CopyData(CICDataObject* source)
{
    if (auto* other = dynamic_cast<CICDraftVariable*>(source)) {
        m_dValue = other->m_dValue;
        m_texts = other->m_texts;
    }
    // Runs for any source, so a draft object that is no variable still passes on its record,
    // geometry and colour.
    CICDraftObject::CopyData(source);
}

int CICDraftVariable::CompareTo(CICDataObject* other)
{
    auto* variable = dynamic_cast<CICDraftVariable*>(other);
    if (variable == nullptr)
        return 0;
    // Values closer than 0.0001 count as equal and the comment decides: 1.0 and 1.00005 are
    // ordered by comment, while 1.0 comes before 1.0002.
    if (std::abs(m_dValue - variable->m_dValue) >= 0.0001)
        return m_dValue > variable->m_dValue ? 1 : -1;
    const int c = m_texts.SecondView().compare(variable->m_texts.SecondView(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString CICDraftVariable::GetInfoText()
{
    // The value is padded on the right to eight places, so 12.5 gives "12.50" and three spaces
    // before the equals sign and the formula text.
    QString text = kv::Sprintf(QStringLiteral("%-8.2lf = %s"), m_dValue, m_texts.First());
    if (!m_texts.SecondView().isEmpty())
        text += QStringLiteral(" (") + m_texts.Second() + QStringLiteral(")");
    return text;
}

// ---- text pair ----

void CICDraftTextPair::Assign(QStringView first, QStringView second)
{
    // Called only from constructors, while the pair is still empty, so there is no old block to
    // free. The setters build a new pair and swap.
    const qsizetype total = first.size() + second.size();
    // Two empty texts leave the pointer null and both lengths 0.
    if (total <= 0)
        return;
    // Once the sum fits in 32 bits, each length does too, so the casts at the end lose nothing.
    if (total > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    // One block holds both texts back to back without a terminator: "ab" and "xyz" take 5 units,
    // 10 bytes, and the second starts at unit 2.
    m_pUnits = static_cast<char16_t*>(kv::AllocateSmallBlock(Bytes(size_t(total))));
    if (!first.isEmpty())
        std::memcpy(m_pUnits, first.utf16(), Bytes(size_t(first.size())));
    if (!second.isEmpty())
        std::memcpy(m_pUnits + first.size(), second.utf16(), Bytes(size_t(second.size())));
    // The destructor works out the block's size from these lengths, so their sum must stay equal
    // to what was allocated.
    m_nFirst = int32_t(first.size());
    m_nSecond = int32_t(second.size());
}
