/*
 * Supplies the do-nothing defaults of the item base and the behaviour of an item that owns one
 * geometry object. Moving, drawing and measuring are passed on to that geometry and do nothing
 * when there is none. To cut an item for a band, SplitInto clips the geometry, sets pen and width
 * on the target job and hands each piece to the virtual AddPiece, which lets a derived class
 * choose the kind of item added.
 */
#include "output/flowgeom.h"

#include "output/flow.h"

#include "geometry/drawvector.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "platform/objectcopy.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICFlowObject, CObject, 1)
KV_IMPLEMENT_SERIAL(CICFlowGeom, CICFlowObject, 1)

namespace {

void SerializeVersion(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
    } else {
        uint16_t version = 0;
        ar >> version;
    }
}

} // namespace

std::unique_ptr<CICGeomObject> CloneGeometry(const CICGeomObject* geometry)
{
    if (geometry == nullptr)
        return nullptr;
    // Copying by run-time class keeps a segment a segment although the caller sees just a
    // CICGeomObject. A class that cannot be copied this way throws, so the loss does not pass for
    // an item without geometry.
    std::unique_ptr<CICGeomObject> copy = kv::NewCopyOfClass(*geometry);
    if (copy == nullptr)
        throw CInvalidArgException();
    return copy;
}

// ---------------------------------------------------------------- CICFlowObject

void CICFlowObject::Serialize(CArchive& ar)
{
    SerializeVersion(ar);
}

int CICFlowObject::IsCoincident(const CICFlowObject* other, double) const
{
    return other != nullptr && other->GetRuntimeClass() == GetRuntimeClass() ? 1 : 0;
}

// Items without coordinates can inherit these empty bodies, so a loop such as CICFlow::OffsetAll
// calls them without asking for the kind.
void CICFlowObject::Transform(const CICTransformRotor&) {}
void CICFlowObject::Offset(double, double) {}
void CICFlowObject::SplitInto(int, double, double, CICFlow*) const {}
void CICFlowObject::CopyFrom(const CICFlowObject*) {}
void CICFlowObject::Draw(QPainter*, CICDrawVector*) {}
void CICFlowObject::GetBounds(CICDRect&, bool) const {}

// ---------------------------------------------------------------- CICFlowGeom

CICFlowGeom::CICFlowGeom(const CICGeomObject* geometry, double width, int pen)
    : m_dWidth(width), m_nPen(pen), m_pGeometry(CloneGeometry(geometry))
{
}

CICFlowGeom::~CICFlowGeom() = default;

void CICFlowGeom::Serialize(CArchive& ar)
{
    CICFlowObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(1) << m_dWidth << int32_t(m_nPen);
        ar.WriteObject(m_pGeometry.get());
        return;
    }
    // Reading goes into locals, so a failed read or geometry copy leaves this item's geometry,
    // width and pen as they were.
    uint16_t version = 0;
    double width = 0.0;
    int32_t pen = 0;
    ar >> version >> width >> pen;
    bool shared = false;
    CObject* read = ar.ReadObject(KV_RUNTIME_CLASS(CICGeomObject), &shared);
    auto* geometry = static_cast<CICGeomObject*>(read);
    if (shared)
        m_pGeometry = CloneGeometry(geometry);
    else
        m_pGeometry.reset(geometry);
    m_dWidth = width;
    m_nPen = pen;
}

int CICFlowGeom::IsCoincident(const CICFlowObject* other, double tolerance) const
{
    if (other == nullptr || other->GetRuntimeClass() != GetRuntimeClass())
        return 0;
    const auto* item = static_cast<const CICFlowGeom*>(other);
    if (!m_pGeometry || !item->m_pGeometry || m_nPen != item->m_nPen)
        return 0;
    return m_pGeometry->Compare(item->m_pGeometry.get(), tolerance) == 2 ? 2 : 0;
}

void CICFlowGeom::Transform(const CICTransformRotor& rotor)
{
    if (m_pGeometry)
        m_pGeometry->TransformByRotor(&rotor);
}

void CICFlowGeom::Offset(double dx, double dy)
{
    if (m_pGeometry)
        m_pGeometry->Move(dx, dy);
}

void CICFlowGeom::CopyFrom(const CICFlowObject* other)
{
    const auto* item = dynamic_cast<const CICFlowGeom*>(other);
    if (item == nullptr || item == this)
        return;
    // Comes first: if the copy throws, width and pen still belong to the old geometry.
    m_pGeometry = CloneGeometry(item->m_pGeometry.get());
    m_dWidth = item->m_dWidth;
    m_nPen = item->m_nPen;
}

uint32_t CICFlowGeom::PenColour(int pen)
{
    static const uint32_t colours[8] = {
        0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00,
    };
    return pen >= 0 && pen < 8 ? colours[pen] : 0x000000;
}

void CICFlowGeom::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (!m_pGeometry || dc == nullptr || dv == nullptr)
        return;
    const uint32_t colour = PenColour(m_nPen);
    // Millimetres times 10 are world units, and the scale turns those into device units: 0.35 mm
    // at scale 2 gives 7. A very thin line can round to 0, which Qt draws one pixel wide.
    const int width = int(std::lround(m_dWidth * 10.0 * dv->m_dScale));
    // The low byte is red: pen 5 is 0xFF0000 and becomes QColor(0, 0, 255), blue.
    QPen pen(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    pen.setWidth(width);
    const QPen previous = dc->pen();
    dc->setPen(pen);
    // The painter belongs to the caller, so its pen is put back even when drawing throws.
    try {
        m_pGeometry->DrawRaw(dc, dv);
    } catch (...) {
        dc->setPen(previous);
        throw;
    }
    dc->setPen(previous);
}

void CICFlowGeom::GetBounds(CICDRect& rect, bool extend) const
{
    if (!m_pGeometry)
        return;
    m_pGeometry->GetExtent(&rect.left, &rect.right, &rect.top, &rect.bottom, extend ? 1 : 0);
}

void CICFlowGeom::ClipToBand(int axis, double from, double to, CICGeomObjectArray& pieces) const
{
    if (m_pGeometry)
        m_pGeometry->ClipToBand(axis == 0 ? 0 : 1, from, to, &pieces);
}

void CICFlowGeom::SplitInto(int axis, double from, double to, CICFlow* target) const
{
    if (target == nullptr)
        return;
    CICGeomObjectArray pieces;
    ClipToBand(axis, from, to, pieces);
    for (const auto& piece : pieces) {
        // Set before the add, because the target's adders stamp its current pen and width on the
        // new item. Both stay set on the target afterwards.
        target->SetPen(m_nPen);
        target->SetWidth(m_dWidth);
        AddPiece(target, *piece);
    }
}

void CICFlowGeom::AddPiece(CICFlow* target, const CICGeomObject& piece) const
{
    target->AddGeom(piece);
}
