/*
 * Copies, maps and draws a contour's line list and three point lists, skipping null entries when
 * mapping and drawing. The wrapper forwards drawing to the contour it owns, but mapping walks the
 * lists itself.
 */
#include "geometry/geomcontour.h"

#include "platform/exceptions.h"

KV_IMPLEMENT_SERIAL(CICGeomContour, CICGeomObject, 1)

namespace {

void CopyObjects(const CICGeomObjectArray& from, CICGeomObjectArray& to)
{
    // The copies gather here and replace the target only at the end, so a throw midway leaves that
    // list as it was.
    CICGeomObjectArray copies;
    copies.reserve(from.size());
    for (const auto& obj : from) {
        if (!obj) {
            // A null entry keeps its place, so indexes match the source.
            copies.emplace_back();
            continue;
        }
        std::unique_ptr<CObject> created(obj->GetRuntimeClass()->CreateObject());
        auto* copy = dynamic_cast<CICGeomObject*>(created.get());
        if (!copy)
            throw CInvalidArgException();
        // The capacity reserved above spares emplace_back a reallocation that could throw while
        // nothing owns the copy.
        created.release();
        copies.emplace_back(copy);
        copy->CopyFrom(obj.get());
    }
    to = std::move(copies);
}

} // namespace

void CICContourGeometry::Draw(QPainter* dc, CICDrawVector* dv)
{
    for (auto& line : m_lines)
        if (line)
            line->Draw(dc, dv);
    for (auto& list : m_points)
        for (auto& point : list)
            if (point)
                point->Draw(dc, dv);
}

void CICContourGeometry::CopyFrom(const CICContourGeometry& other)
{
    if (&other == this)
        return;
    CopyObjects(other.m_lines, m_lines);
    for (int k = 0; k < 3; ++k)
        CopyObjects(other.m_points[k], m_points[k]);
}

CICGeomContour::CICGeomContour() : m_pContour(std::make_unique<CICContourGeometry>()) {}

void CICGeomContour::MapInPlace(CICDrawVector* dv)
{
    for (auto& line : m_pContour->m_lines)
        if (line)
            line->MapInPlace(dv);
    for (auto& list : m_pContour->m_points)
        for (auto& point : list)
            if (point)
                point->MapInPlace(dv);
}

void CICGeomContour::Draw(QPainter* dc, CICDrawVector* dv)
{
    m_pContour->Draw(dc, dv);
}

void CICGeomContour::SetContour(std::unique_ptr<CICContourGeometry> contour)
{
    // Keeps m_pContour non-null, as Draw and MapInPlace dereference it unchecked; references from
    // an earlier GetContour end here.
    m_pContour = contour ? std::move(contour) : std::make_unique<CICContourGeometry>();
}
