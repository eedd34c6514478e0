/*
 * Supplies the default behaviour of geometry objects: many operations do nothing, so a kind
 * overrides what it supports. ExtentsApart, ClipToBand and IsInsideRect rest on GetExtent, whose
 * default writes nothing and leaves their zeros standing. ClipToBand drops the object, copies it
 * whole through AppendCopy or hands it to SplitByBand.
 */
#include "geometry/geomobject.h"

#include "geometry/drawvector.h"

#include <algorithm>
#include <utility>

KV_IMPLEMENT_SERIAL(CICGeomObject, CObject, 1)

void SerializeGeomVersion(CArchive& ar, uint16_t version)
{
    if (ar.IsStoring()) {
        ar << version;
    } else {
        // The stored version is read only to move the archive on to the next field; its value
        // selects nothing.
        uint16_t stored = 0;
        ar >> stored;
    }
}

void CICGeomObject::Serialize(CArchive& ar)
{
    SerializeGeomVersion(ar);
}

int CICGeomObject::Compare(const CICGeomObject* other, double) const
{
    // The classes must match exactly, so a derived object does not equal its base; the tolerance
    // is ignored.
    return other && other->GetRuntimeClass() == GetRuntimeClass() ? 1 : 0;
}

bool CICGeomObject::ExtentsApart(const CICGeomObject* other, double margin) const
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    double oMinX = 0, oMaxX = 0, oMaxY = 0, oMinY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    other->GetExtent(&oMinX, &oMaxX, &oMaxY, &oMinY, 0);
    // With margin 1, extents ending at 10 and starting at 10.5 are not apart, since 9.5 > 10
    // fails.
    return oMinX - margin > maxX || minX - margin > oMaxX || oMinY - margin > maxY || minY - margin > oMaxY;
}

void CICGeomObject::TransformByRotor(const CICTransformRotor*) {}
void CICGeomObject::SplitByBand(int, double, double, CICGeomObjectArray*) const {}
void CICGeomObject::DrawRaw(QPainter*, CICDrawVector*) {}

std::unique_ptr<CICGeomObject> CICGeomObject::CreateMapped(CICDrawVector*) const
{
    return nullptr;
}

void CICGeomObject::MapInPlace(CICDrawVector*) {}
void CICGeomObject::GetExtent(double*, double*, double*, double*, int) const {}

QString CICGeomObject::GetDescription() const
{
    return QString();
}

void CICGeomObject::CopyFrom(const CICGeomObject* other)
{
    m_pColour = other->m_pColour;
}

void CICGeomObject::Draw(QPainter*, CICDrawVector*) {}
void CICGeomObject::DrawGl(CICDrawVector*) {}
void CICGeomObject::Rotate(double, double, double) {}
void CICGeomObject::Mirror(const CICGeomSegment*) {}
void CICGeomObject::Move(double, double) {}
void CICGeomObject::MovePolar(double, double) {}

bool CICGeomObject::IsKindToDraw(const CICDrawVector* dv, int kind)
{
    // Kinds count from zero, so the count itself is already out of range.
    if (dv->GetKindCount() <= kind)
        throw CInvalidArgException();
    return dv->IsKindDrawn(kind);
}

void CICGeomObject::ClipToBand(int horizontal, double from, double to, CICGeomObjectArray* out) const
{
    if (from > to)
        std::swap(from, to);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    const double lo = horizontal == 1 ? minY : minX;
    const double hi = horizontal == 1 ? maxY : maxX;
    // An extent that just touches the band is kept.
    if (to < lo || from > hi)
        return;
    if (from <= lo && to >= hi) {
        AppendCopy(out);
        return;
    }
    SplitByBand(horizontal, from, to, out);
}

CICGeomObject* CICGeomObject::AppendCopy(CICGeomObjectArray* out) const
{
    std::unique_ptr<CObject> created(GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<CICGeomObject*>(created.get());
    if (!copy)
        return nullptr;
    // Ownership moves to the array only after the cast succeeds; until then the smart pointer
    // deletes a wrong object.
    created.release();
    out->emplace_back(copy);
    copy->CopyFrom(this);
    return copy;
}

int CICGeomObject::IsInsideRect(double left, double right, double top, double bottom) const
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    GetExtent(&minX, &maxX, &maxY, &minY, 0);
    // Edges count as inside, and top is the larger y.
    return minX >= left && maxX <= right && maxY <= top && minY >= bottom ? 1 : 0;
}

void OrderByKind(const CICGeomObject* a, const CICGeomObject* b, const CICGeomObject** first,
                 const CICGeomObject** second)
{
    // Equal ranks keep the order given.
    if (b->GetKindRank() >= a->GetKindRank()) {
        *first = a;
        *second = b;
    } else {
        *first = b;
        *second = a;
    }
}
