/*
 * Implements the job items that are more than a plain line, and sorts items and geometries into
 * kinds for callers that branch on them. A notch reuses the band cutting of the geometry item and
 * changes just how a piece is added. A cross stores its centre point and half sizes and turns into
 * line segments when it is cut. The two markers carry no geometry and are repeated in each target
 * job they are split into.
 */
#include "output/flowitems.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "output/flow.h"

KV_IMPLEMENT_SERIAL(CICFlowCleave, CICFlowGeom, 1)
KV_IMPLEMENT_SERIAL(CICFlowCross, CICFlowGeom, 1)
KV_IMPLEMENT_SERIAL(CICFlowDetal, CICFlowObject, 1)
KV_IMPLEMENT_SERIAL(CICFlowContourBegin, CICFlowObject, 1)

// ---------------------------------------------------------------- CICFlowCleave

void CICFlowCleave::Serialize(CArchive& ar)
{
    // The base part goes first in both directions; a different order would make older archives
    // unreadable.
    CICFlowGeom::Serialize(ar);
    SerializeGeomVersion(ar);
}

int CICFlowCleave::IsCoincident(const CICFlowObject*, double) const
{
    // Even a notch compared with itself gives 0, so a search for coinciding items does not match
    // notches. The exact class test in CICFlowGeom gives 0 for a line against a notch as well.
    return 0;
}

void CICFlowCleave::AddPiece(CICFlow* target, const CICGeomObject& piece) const
{
    // Keeps a cut notch a notch; the inherited version would add it as a plain line.
    target->AddCleave(piece);
}

// ---------------------------------------------------------------- CICFlowCross

CICFlowCross::CICFlowCross(const CICGeomPoint& centre, double width, int pen, double halfWidth,
                           double halfHeight)
    : CICFlowGeom(&centre, width, pen), m_dHalfWidth(halfWidth), m_dHalfHeight(halfHeight)
{
}

void CICFlowCross::Serialize(CArchive& ar)
{
    CICFlowGeom::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(1) << m_dHalfWidth << m_dHalfHeight;
        return;
    }
    uint16_t version = 0;
    double halfWidth = 0.0, halfHeight = 0.0;
    ar >> version >> halfWidth >> halfHeight;
    m_dHalfWidth = halfWidth;
    m_dHalfHeight = halfHeight;
}

void CICFlowCross::SplitInto(int axis, double from, double to, CICFlow* target) const
{
    const auto* centre = dynamic_cast<const CICGeomPoint*>(m_pGeometry.get());
    if (target == nullptr || centre == nullptr)
        return;
    // The bars are clipped, not the centre, because an arm can reach into a band that the centre
    // is outside of. With centre (100, 50), half width 20 and an x band of 110..200, the
    // horizontal bar 80..120 leaves the piece 110..120. The target receives plain segments even
    // when the whole cross fits the band.
    const CICGeomSegment bars[2] = {
        CICGeomSegment(centre->x - m_dHalfWidth, centre->y, centre->x + m_dHalfWidth, centre->y),
        CICGeomSegment(centre->x, centre->y - m_dHalfHeight, centre->x, centre->y + m_dHalfHeight),
    };
    for (const CICGeomSegment& bar : bars) {
        CICGeomObjectArray pieces;
        bar.ClipToBand(axis == 0 ? 0 : 1, from, to, &pieces);
        for (const auto& piece : pieces) {
            target->SetPen(m_nPen);
            target->SetWidth(m_dWidth);
            target->AddGeom(*piece);
        }
    }
}

void CICFlowCross::CopyFrom(const CICFlowObject* other)
{
    const auto* cross = dynamic_cast<const CICFlowCross*>(other);
    if (cross == nullptr || cross == this)
        return;
    // Runs only after the class check, so a plain line passed in cannot replace the centre while
    // the half sizes stay old. If the geometry copy throws, the half sizes are still unchanged.
    CICFlowGeom::CopyFrom(other);
    m_dHalfWidth = cross->m_dHalfWidth;
    m_dHalfHeight = cross->m_dHalfHeight;
}

// ---------------------------------------------------------------- CICFlowDetal

void CICFlowDetal::Serialize(CArchive& ar)
{
    CICFlowObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_nNumber);
        return;
    }
    uint16_t version = 0;
    int32_t number = 0;
    ar >> version >> number;
    m_nNumber = number;
}

void CICFlowDetal::SplitInto(int, double, double, CICFlow* target) const
{
    // The band is ignored: each target gets the marker, so its items stay divided into pieces for
    // CountPieces, JoinNotches and RemoveShortSegments.
    if (target != nullptr)
        target->AddDetal(m_nNumber);
}

void CICFlowDetal::CopyFrom(const CICFlowObject* other)
{
    if (const auto* detal = dynamic_cast<const CICFlowDetal*>(other))
        m_nNumber = detal->m_nNumber;
}

// ---------------------------------------------------------------- CICFlowContourBegin

void CICFlowContourBegin::Serialize(CArchive& ar)
{
    CICFlowObject::Serialize(ar);
    SerializeGeomVersion(ar);
}

void CICFlowContourBegin::SplitInto(int, double, double, CICFlow* target) const
{
    if (target != nullptr)
        target->AddContourBegin();
}

// ---------------------------------------------------------------- kinds

FlowItemKind KindOfItem(const CICFlowObject& item)
{
    // Exact classes are matched first by pointer; the derivation tests further down serve classes
    // derived from these.
    const CRuntimeClass* c = item.GetRuntimeClass();
    if (c == KV_RUNTIME_CLASS(CICFlowGeom))
        return FlowItemKind::Line;
    if (c == KV_RUNTIME_CLASS(CICFlowCleave))
        return FlowItemKind::Notch;
    if (c == KV_RUNTIME_CLASS(CICFlowCross))
        return FlowItemKind::Cross;
    if (c == KV_RUNTIME_CLASS(CICFlowDetal))
        return FlowItemKind::Piece;
    if (c == KV_RUNTIME_CLASS(CICFlowContourBegin))
        return FlowItemKind::Contour;
    // Notch and cross must be tested before CICFlowGeom, their common base. With that test first,
    // a class derived from CICFlowCleave would be reported as a Line.
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICFlowCleave)))
        return FlowItemKind::Notch;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICFlowCross)))
        return FlowItemKind::Cross;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICFlowGeom)))
        return FlowItemKind::Line;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICFlowDetal)))
        return FlowItemKind::Piece;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICFlowContourBegin)))
        return FlowItemKind::Contour;
    return FlowItemKind::Other;
}

GeomKind KindOfGeometry(const CICGeomObject* geometry)
{
    // Lets a caller pass GetGeometry() straight in, since an item may have no geometry.
    if (geometry == nullptr)
        return GeomKind::Other;
    const CRuntimeClass* c = geometry->GetRuntimeClass();
    if (c == KV_RUNTIME_CLASS(CICGeomSegment))
        return GeomKind::Segment;
    if (c == KV_RUNTIME_CLASS(CICGeomSplain))
        return GeomKind::Spline;
    if (c == KV_RUNTIME_CLASS(CICGeomPoint))
        return GeomKind::Point;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICGeomSegment)))
        return GeomKind::Segment;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICGeomSplain)))
        return GeomKind::Spline;
    if (c->IsDerivedFrom(KV_RUNTIME_CLASS(CICGeomPoint)))
        return GeomKind::Point;
    return GeomKind::Other;
}
