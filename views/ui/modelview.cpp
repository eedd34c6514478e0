#include "views/ui/modelview.h"

#include "draft/draftobject.h"
#include "geometry/drawparams.h"
#include "output/flow.h"
#include "platform/exceptions.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <cmath>

CICModelView::CICModelView(CICModelViewSource* model, QWidget* parent) : CICScrollView(parent), m_pModel(model)
{
    m_nDrawSetKind = 1;
    m_pTarget->m_pParams = GetScreenDrawParams();
}

void CICModelView::OnInitialUpdate()
{
    m_names = m_pModel->GetPieceNames();
    m_nCurrentPiece = 0;
    m_pTarget->m_pParams = GetScreenDrawParams();
    Fit(true);
}

QString CICModelView::GetCurrentName() const
{
    return m_names.value(m_nCurrentPiece);
}

void CICModelView::GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (!m_pModel->GetPieceExtent(GetCurrentName(), x1, x2, y1, y2)) {
        left = top = right = bottom = 0;
        return;
    }
    double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (!flag) {
        const double mx = (r - l) * 0.01 / 2, my = (b - t) * 0.01 / 2;
        l -= mx;
        r += mx;
        t -= my;
        b += my;
    }
    left = int(std::lround(l)) - 1;
    top = int(std::lround(t)) - 1;
    right = int(std::lround(r)) + 1;
    bottom = int(std::lround(b)) + 1;
}

void CICModelView::Fit(bool setFitted)
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (m_pModel->GetPieceExtent(GetCurrentName(), x1, x2, y1, y2)) {
        const QSizeF client = ClientLogicalSize();
        const double w = client.width(), h = client.height();
        const double m = 0.01, k = m_pTarget->m_dYFactor;
        const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
        const double sx = dx > 0 ? w / (dx * (1 + m)) : 1.0;
        const double sy = dy > 0 ? h / (dy * k * (1 + m)) : 1.0;
        double scale = 0, ox = 0, oy = 0;
        // The extent centred with half the margin on each side.
        if (sx > sy) {
            scale = sy;
            ox = (w - dx * (1 + m) * sy) / sy * 0.5 + dx * m / 2 - std::min(x1, x2);
            oy = -(std::max(y1, y2) + dy * m / 2);
        } else {
            scale = sx;
            ox = dx * m / 2 - std::min(x1, x2);
            oy = -(std::max(y1, y2) + dy * m / 2) - (h - dy * (1 + m) * k * sx) / sx * 0.5 / k;
        }
        m_pTarget->SetScale(scale);
        m_pTarget->m_offset = CICDPoint(ox, oy);
        SetScrollSizes(QSize(int(std::lround(w)), -int(std::lround(h))));
        ScrollToDevicePosition(QPoint(0, 0));
    }
    if (setFitted)
        m_bFitted = 1;
    update();
}

void CICModelView::DrawPieces(QPainter* dc, CICDrawVector* target)
{
    const QString name = GetCurrentName();
    for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio) {
        if (!m_pModel->IsTrioEnabled(trio))
            continue;
        for (const CICModelViewSource::Piece& p : m_pModel->GetPieces(trio, name)) {
            if (p.piece == nullptr)
                continue;
            target->SetTransform(p.placement);
            ++m_nDrawn;
            p.piece->Draw(dc, target);
        }
    }
    target->SetTransform(nullptr);
}

void CICModelView::OnDraw(QPainter* dc)
{
    m_nDrawn = 0;
    DrawPieces(dc, m_pTarget.get());
    CICScrollView::OnDraw(dc);
}

void CICModelView::DrawTo(CICDrawVector* target)
{
    m_nDrawn = 0;
    DrawPieces(nullptr, target);
}

void CICModelView::ZoomToRect(QPoint p1, QPoint p2, bool repaint)
{
    m_bFitted = 0;
    CICScrollView::ZoomToRect(p1, p2, repaint);
}

void CICModelView::CentreOnPoint(double x, double y)
{
    m_bFitted = 0;
    CICScrollView::CentreOnPoint(x, y);
}

void CICModelView::ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name)
{
    CICScrollView::ExportToFlow(flow, params, name);
    name = GetCurrentName();
    flow->SetName(name);
}

bool CICModelView::IsCommandEnabled(unsigned id) const
{
    const CICViewSettings& s = CICViewSettings::Current();
    switch (id) {
    case ID_MODEL_NEXT_PIECE:
        return m_nCurrentPiece + 1 < m_names.size();
    case ID_MODEL_PREV_PIECE:
        return m_nCurrentPiece > 0;
    case ID_MODEL_GRID:
        return !m_pModel->IsIndividual();
    case 32785:
    case 32846:
        return GetScale() < s.maxZoom;
    default:
        return true;
    }
}

bool CICModelView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    const double step = CICViewSettings::Current().zoomStep;
    switch (id) {
    case ID_MODEL_NEXT_PIECE:
    case ID_MODEL_PREV_PIECE:
        m_nCurrentPiece += id == ID_MODEL_NEXT_PIECE ? 1 : -1;
        Fit(true);
        return true;
    case 32787:
        Fit(true);
        return true;
    case 32785:
    case 32786: {
        // The scroll position scales with the drawing.
        const double f = id == 32785 ? step : 1.0 / step;
        m_bFitted = 0;
        const QPoint scroll = GetDeviceScrollPosition();
        m_pTarget->SetScale(GetScale() * f);
        SetScrollSizes(QSize(int(std::lround(m_totalLog.width() * f)), int(std::lround(m_totalLog.height() * f))));
        ScrollToDevicePosition(QPoint(int(std::lround(scroll.x() * f)), int(std::lround(scroll.y() * f))));
        update();
        return true;
    }
    case 32846:
        SetViewAction(new CICActionFrameScale(this, nullptr, 0));
        return true;
    case 32788:
        SetViewAction(new CICActionFrameScale1to1(this, nullptr, 0));
        return true;
    case ID_MODEL_BASTING:
        if (CICDrawParams* params = GetScreenDrawParams())
            params->SetKindDrawn(5, !params->IsKindDrawn(5));
        update();
        return true;
    default:
        return false;
    }
}
