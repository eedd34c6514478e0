/*
 * Draws a sheet for two kinds of view and keeps the values both draw from. SetRect limits the
 * sides, and Draw and GetInfoText read the stored rectangle; DrawGl ignores it and works from the
 * round flag and the diameter. GetInfoText picks by the same flag which of the two sizes it
 * reports.
 */
#include "draft/sheet.h"

#include "geometry/drawgl.h"
#include "geometry/drawvector.h"
#include "geometry/geomsegment.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

#include <algorithm>

KV_IMPLEMENT_SERIAL(CICSheet, CICDraftObject, 1)

void CICSheet::CopyData(CICDataObject* source)
{
    CICDraftObject::CopyData(source);
    // A source that is no sheet, or is this sheet itself, leaves the fields below as they are.
    if (auto* other = dynamic_cast<CICSheet*>(source); other != nullptr && other != this) {
        m_rect = other->m_rect;
        m_bRound = other->m_bRound;
        m_dDiameter = other->m_dDiameter;
        m_strComment = other->m_strComment;
    }
}

void CICSheet::OnUpdateData(CICDataObject*, int) {}

void CICSheet::SetRect(const CICSheetRect& rect)
{
    // The limit is 1073741823, so the widest difference is 2147483646, one less than the largest
    // int32_t.
    const auto side = [](int32_t v) { return std::clamp(v, -CICSheetRect::kLimit, CICSheetRect::kLimit); };
    m_rect = {side(rect.left), side(rect.top), side(rect.right), side(rect.bottom)};
}

void CICSheet::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (dv == nullptr)
        return;
    // Kind 1 is asked for below, so the table needs at least two entries.
    if (dv->GetKindCount() < 2)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(1))
        return;
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    CICGeomSegment sides[4] = {
        CICGeomSegment(l, t, l, b),
        CICGeomSegment(r, t, r, b),
        CICGeomSegment(l, t, r, t),
        CICGeomSegment(l, b, r, b),
    };
    for (CICGeomSegment& side : sides)
        side.DrawWhole(dc, dv);
}

void CICSheet::DrawGl(CICDrawVector* dv)
{
    CICDrawGl* gl = GetDrawGl(dv);
    if (gl == nullptr || !m_bRound)
        return;
    gl->SetGlPen(3, nullptr);
    // A diameter of 200 gives axes 300 long from the origin.
    const double length = 1.5 * m_dDiameter;
    const double ends[3][3] = {{length, 0, 0}, {0, length, 0}, {0, 0, length}};
    gl->GlBegin(CICDrawGl::GlLines);
    for (const auto& end : ends) {
        gl->GlVertex(0, 0, 0);
        gl->GlVertex(end[0], end[1], end[2]);
    }
    gl->GlEnd();

    // Letters as strokes in window pixels beside each axis end.
    struct Stroke { double u1, v1, u2, v2; };
    static const Stroke x[] = {{7, 7, 17, 22}, {17, 7, 7, 22}};
    static const Stroke y[] = {{7, 7, 17, 22}, {12, 14.5, 7, 22}};
    static const Stroke z[] = {{7, 7, 17, 7}, {7, 7, 17, 22}, {7, 22, 17, 22}};
    const struct { const Stroke* strokes; int count; } letters[3] = {{x, 2}, {y, 2}, {z, 3}};
    for (int axis = 0; axis < 3; ++axis) {
        double wx = 0, wy = 0, wz = 0;
        if (!gl->GlProject(ends[axis][0], ends[axis][1], ends[axis][2], &wx, &wy, &wz))
            continue;
        gl->GlBegin(CICDrawGl::GlLines);
        for (int i = 0; i < letters[axis].count; ++i) {
            const Stroke& s = letters[axis].strokes[i];
            double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
            // The stroke is shifted in window pixels from the projected axis end at the same
            // depth, then taken back to scene coordinates, so letters keep their size at any zoom.
            // Both ends must succeed before a vertex is sent, since GlLines pairs them.
            if (gl->GlUnProject(wx + s.u1, wy + s.v1, wz, &ax, &ay, &az)
                && gl->GlUnProject(wx + s.u2, wy + s.v2, wz, &bx, &by, &bz)) {
                gl->GlVertex(ax, ay, az);
                gl->GlVertex(bx, by, bz);
            }
        }
        gl->GlEnd();
    }
}

QString CICSheet::GetInfoText()
{
    if (m_bRound)
        return kv::Sprintf(QStringLiteral("diameter=%lf"), m_dDiameter);
    return kv::Sprintf(QStringLiteral("dx=%ld dy=%ld"), m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
}
