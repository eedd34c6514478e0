// The picture in a draft: a bitmap placed at an origin with a scale and
// framed by four segments.

#include "draft/draftobject.h"

#include "geometry/drawvector.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "views/bitmappicture.h"

#include <QPainter>
#include <QRectF>

// Holds a bitmap with its origin and scale, and draws it inside four border segments. The segments
// are derived data: moving and rotating end by rebuilding them from origin, scale and bitmap size,
// while LoadPicture replaces the bitmap only, so UpdateFrame has to follow it. Drawing maps the
// origin through the view, paints the bitmap and then strokes the stored segments over it.
KV_IMPLEMENT_SERIAL(CICDraftObjectBMP, CICDraftObject, 1)

CICDraftObjectBMP::CICDraftObjectBMP() = default;

void CICDraftObjectBMP::CopyData(CICDataObject* source)
{
    CICDraftObject::CopyData(source);
    auto* other = dynamic_cast<CICDraftObjectBMP*>(source);
    // A source of another type has still given its base part by now; only the picture fields are
    // skipped.
    if (other == nullptr || other == this)
        return;
    m_dib.CopyFrom(other->m_dib);
    m_dScale = other->m_dScale;
    m_origin.AssignXY(other->m_origin);
    for (int i = 0; i < 4; ++i)
        m_frame[i].CopyFrom(&other->m_frame[i]);
}

const CICGeomSegment& CICDraftObjectBMP::GetFrameSegment(int i) const
{
    if (i < 0 || i >= 4)
        throw CInvalidArgException();
    return m_frame[i];
}

int CICDraftObjectBMP::LoadPicture(const QString& path)
{
    // A file exception becomes the same 0 as a failed load; other exceptions pass through. When
    // loading fails, m_dib has not been touched.
    try {
        CBitmapPicture picture;
        if (!picture.Load(path))
            return 0;
        return m_dib.CreateFromBitmap(picture.GetBitmap()) ? 1 : 0;
    } catch (const CFileException&) {
        return 0;
    }
}

void CICDraftObjectBMP::UpdateFrame()
{
    const double x0 = m_origin.x, y0 = m_origin.y;
    // With origin (10, 20), scale 0.5 and a bitmap of 200 by 100, the far corner is (110, 70).
    // Each side starts where the one before ends, and the last returns to the origin.
    const double x1 = x0 + m_dScale * m_dib.GetWidth();
    const double y1 = y0 + m_dScale * m_dib.GetHeight();
    const CICGeomSegment sides[4] = {
        CICGeomSegment(x0, y0, x1, y0),
        CICGeomSegment(x1, y0, x1, y1),
        CICGeomSegment(x1, y1, x0, y1),
        CICGeomSegment(x0, y1, x0, y0),
    };
    for (int i = 0; i < 4; ++i)
        m_frame[i].CopyFrom(&sides[i]);
}

void CICDraftObjectBMP::MovePicture(double dx, double dy)
{
    m_origin.x += dx;
    m_origin.y += dy;
    UpdateFrame();
}

void CICDraftObjectBMP::RotatePicture(double angle, int mode)
{
    // The mode is the colour of the uncovered corners (R + G·256 + B·65536).
    const CDib source(m_dib);
    // The result is written into m_dib, so the pixels must come from the copy.
    m_dib.CreateRotated(source, angle, uint32_t(mode));
    UpdateFrame();
}

void CICDraftObjectBMP::Draw(QPainter* dc, CICDrawVector* dv)
{
    // Pictures go to windows only, and are not painted over when erased.
    if (dc == nullptr || dv == nullptr || !dv->IsWindow() || dv->m_nColourMode == 1)
        return;
    int X = 0, Y = 0;
    dv->WorldToDevice(m_origin.x, m_origin.y, X, Y);
    const int w = m_dib.GetWidth(), h = m_dib.GetHeight();
    // Bitmap size times picture scale times view scale: 200 * 0.5 * 2 gives 200 device units. The
    // height also takes the view's vertical factor, and may come out negative.
    const int width = RoundToInt(m_dScale * dv->m_dScale * w);
    const int height = RoundToInt(h * dv->m_dScale * dv->m_dYFactor * m_dScale);
    // Both corners where the view puts the frame's segments.
    const QPointF a = dv->DeviceToClient(X, Y), b = dv->DeviceToClient(X + width, Y + height);
    // The second corner can lie left of or above the first, so the rectangle is normalized before
    // painting.
    const QRect dest = QRectF(a, b).normalized().toRect();
    m_dib.Draw(dc, dest, QRect(0, 0, w, std::abs(h)));
    CICSelectedPen pen(dv, 5, nullptr, dc);
    for (CICGeomSegment& side : m_frame)
        side.DrawRange(dc, dv, side.GetStartParam(), side.GetEndParam());
}
