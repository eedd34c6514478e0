/*
 * Holds what the elements of a piece have in common, and answers the geometry operations with
 * nothing so that a piece can call them without asking for the class. The kind is owned and copied
 * through its runtime class, while outline, colour and environment are pointers that copies share.
 * Derived classes archive through SerializeFamily and report their points through PutPoint and
 * DrawPointNumber, which advance a running index or counter handed from element to element.
 */
#include "draft/detalobject.h"

#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/environment.h"
#include "geometry/geomobject.h"
#include "platform/archive.h"
#include "platform/castcache.h"
#include "platform/objectcopy.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

KV_IMPLEMENT_SERIAL(CICDetalObject, CObject, 1)

CICDetalObject::CICDetalObject() = default;
CICDetalObject::~CICDetalObject() = default;

void CICDetalObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        if (m_pKind)
            m_pKind->m_nTransient = m_nTransient;
        ar.WriteObject(m_pKind.get());
        return;
    }
    uint16_t version = 0;
    ar >> version;
    m_pKind.reset();
    m_pKind = kv::ReadOwnedObject<CICDetalKindObject>(ar, KV_RUNTIME_CLASS(CICDetalKindObject));
}

void CICDetalObject::SerializeFamily(CArchive& ar)
{
    // The call names the base class on purpose: a virtual call would enter the derived Serialize,
    // which calls this method, and never end.
    CICDetalObject::Serialize(ar);
    SerializeGeomVersion(ar);
}

std::unique_ptr<CICGeomObject> CICDetalObject::CreateMapped(CICDrawVector*) const
{
    return nullptr;
}

void CICDetalObject::Scale(double, double, double, double) {}

int CICDetalObject::IsInRegion(int, const QVector<QPoint>&) const
{
    return 0;
}

void CICDetalObject::MakeCopies(const CICGeomLine*, CICDetalObjectArray&) const {}

void CICDetalObject::CopyWithNewObjects(const CICDetalObject*, const QString&, int&, CICDraftRecordArray&, int,
                                        const CICGeomSegment*)
{
}

void CICDetalObject::Mirror(const CICGeomSegment*) {}
void CICDetalObject::Move(double, double) {}
void CICDetalObject::Rotate(double, double, double) {}
// Leaves the four values untouched, so callers set them beforehand, as GetExtentCentre does with
// zeros.
void CICDetalObject::GetExtent(double*, double*, double*, double*, int) const {}

std::unique_ptr<CICDetalObject> CICDetalObject::CreateModelObject() const
{
    return nullptr;
}

void CICDetalObject::RemapRecords(const CICDraftRecordArray&, int) {}
void CICDetalObject::CollectRecords(CICDraftRecordArray&) const {}
void CICDetalObject::GetLineRange(const CICGeomLine*, double&, double&) const {}
void CICDetalObject::Draw(QPainter*, CICDrawVector*) {}
void CICDetalObject::DrawPointNumbers(QPainter*, CICDrawVector*, int&) {}

int CICDetalObject::GetPointCount() const
{
    return 0;
}

void CICDetalObject::GetPoints(std::vector<CICDPoint>&, int&) const {}

void CICDetalObject::CopyFrom(const CICDetalObject* other)
{
    if (!other || other == this)
        return;
    m_pOutline = other->m_pOutline;
    SetKind(other->m_pKind.get());
    m_pColour = other->m_pColour;
    m_pEnvironment = other->m_pEnvironment;
}

double CICDetalObject::GetEnvironmentNearDistance() const
{
    // Built once, on the first call, and used by elements that have no environment.
    static const CICEnvironment base;
    return (m_pEnvironment ? m_pEnvironment : &base)->GetNearDistance();
}

int CICDetalObject::IsSameKind(const CICDetalObject* other) const
{
    // An element without a kind matches nothing, not even another one without a kind.
    if (!other || !m_pKind || !other->m_pKind)
        return 0;
    return m_pKind->IsSameKind(other->m_pKind.get());
}

void CICDetalObject::TransformDraftObjects(const CICDetalTransform&, const CICDetalTransform&,
                                           const CICGeomPoint&, const CICGeomLine*, const CICDraftRecordArray&,
                                           std::vector<char>&, const CICDetalCutInfo&)
{
}

void CICDetalObject::SetKind(const CICDetalKindObject* kind)
{
    // The old kind is destroyed before the new one is read, so kind must not be the element's own.
    m_pKind.reset();
    if (!kind)
        return;
    // Creating through the runtime class gives the copy the derived class of the original, which
    // CopyFrom then fills.
    std::unique_ptr<CObject> made(kind->GetRuntimeClass()->CreateObject());
    auto* copy = kv::CachedCast<CICDetalKindObject>(made.get());
    if (!copy)
        throw CInvalidArgException();
    // Released only after the cast has succeeded. Until then made frees the object on a throw;
    // afterwards owned does, should CopyFrom fail.
    made.release();
    std::unique_ptr<CICDetalKindObject> owned(copy);
    owned->CopyFrom(kind);
    m_pKind = std::move(owned);
}

// A null class asks whether there is a kind at all.
bool CICDetalObject::HasKind(const CRuntimeClass* kindClass) const
{
    return m_pKind && (!kindClass || m_pKind->IsKindOf(kindClass));
}

void CICDetalObject::PutPoint(std::vector<CICDPoint>& points, int& index, double x, double y)
{
    if (index < 0 || size_t(index) >= points.size())
        throw CInvalidArgException();
    points[size_t(index)] = CICDPoint(x, y);
    ++index;
}

void CICDetalObject::GetExtentCentre(double& cx, double& cy) const
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
}

void CICDetalObject::DrawPointNumber(QPainter* dc, CICDrawVector* dv, double x, double y, double cx, double cy,
                                     int& counter)
{
    const CICDrawInscriptionParams* block = dv->m_pParams ? &dv->m_pParams->m_generalAnnotation : nullptr;
    const double e = block ? dv->GetInscriptionHeight(block) : 0.0;
    // With e = 4 and c = 50, 10 becomes 14 and 60 becomes 52; 48 first becomes 52, passes c and
    // ends at 44. A value equal to c stays.
    auto place = [e](double q, double c) {
        double v = q;
        if (q < c)
            v = q + e;
        if (v > c)
            v -= 2 * e;
        return v;
    };
    const double lx = place(x, cx);
    const double ly = place(y, cy);
    dv->DrawTextOnSegment(kv::Sprintf(QStringLiteral("%d"), counter), lx, ly, lx + 100.0, ly, dc, block, 0);
    ++counter;
}
