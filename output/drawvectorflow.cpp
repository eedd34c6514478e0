/*
 * Turns drawing calls into items of a CICFlow job instead of painting them. A caller selects a
 * kind with SelectPen, which sets pen and width on the job, and then draws; the primitives pass on
 * only coordinates, so the selection has to come first. The job belongs to someone else, and
 * without one the drawing calls record nothing and CountPieces gives 0.
 */
#include "output/drawvectorflow.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/transformrotor.h"
#include "output/flow.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"

#include <cmath>

KV_IMPLEMENT_DYNCREATE(CICDrawVectorFlow, CICDrawVector)

namespace {

bool IsDegenerate(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) + std::fabs(y1 - y2) < 0.0001;
}

} // namespace

CICDrawVectorFlow::CICDrawVectorFlow(CICFlow* job, CICDrawParams* params, double scale)
    : m_pFlow(job), m_ownTransform(std::make_unique<CICTransformRotor>())
{
    m_pParams = params;
    SetScale(scale);
    m_ownTransform->Set(0.0, 0.0, 0.0, 0);
    m_pTransform2 = m_ownTransform.get();
}

CICDrawVectorFlow::~CICDrawVectorFlow()
{
    // Members are destroyed before the base destructor runs, so the base must not be left pointing
    // at the rotor. A transform set from elsewhere is left in place.
    if (m_pTransform2 == m_ownTransform.get())
        m_pTransform2 = nullptr;
}

int CICDrawVectorFlow::DrawLine(double x1, double y1, double x2, double y2, QPainter*)
{
    if (m_pFlow == nullptr || IsDegenerate(x1, y1, x2, y2))
        return 0;
    m_pFlow->AddCleave(CICGeomSegment(x1, y1, x2, y2));
    return 1;
}

int CICDrawVectorFlow::DrawCross(double x, double y, double halfWidth, double halfHeight, QPainter*)
{
    // There is no minimum size here: a cross with zero half sizes is still recorded.
    if (m_pFlow == nullptr)
        return 0;
    m_pFlow->AddCross(CICGeomPoint(x, y), halfWidth, halfHeight);
    return 1;
}

void CICDrawVectorFlow::MarkFlow(int number)
{
    if (m_pFlow != nullptr)
        m_pFlow->AddDetal(number);
}

void CICDrawVectorFlow::DrawBezier(QPainter* dc, CICGeomSplain* line)
{
    if (line == nullptr)
        return;
    // Has to come before the nodes are read below, because it maps them in place; a second call on
    // the same line would map them again. It runs even without a job.
    CICDrawVector::DrawBezier(dc, line);
    if (m_pFlow == nullptr)
        return;
    if (line->GetNodeCount() == 2) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        line->GetNodeXY(0, &x1, &y1);
        line->GetNodeXY(1, &x2, &y2);
        m_pFlow->AddGeom(CICGeomSegment(x1, y1, x2, y2));
        return;
    }
    m_pFlow->AddGeom(*line);
}

std::optional<QPen> CICDrawVectorFlow::SelectPen(int kind, const uint32_t*, QPainter*, QPen*)
{
    if (m_pFlow == nullptr || m_pParams == nullptr)
        return std::nullopt;
    const int kindPen = m_pParams->GetKindPen(kind);   // checks the kind
    m_pFlow->SetPen(m_pParams->m_bMonochrome != 0 ? m_pParams->m_nCommonPen : kindPen);
    // Width is chosen apart from the pen, so a monochrome job can still keep the width of each
    // kind.
    const double width =
        m_pParams->m_bLineWidths != 0 ? m_pParams->GetKindLineWidth(kind) : m_pParams->m_dCommonLineWidth;
    m_pFlow->SetWidth(width * 0.1);
    return std::nullopt;
}

int CICDrawVectorFlow::DrawSegment(double x1, double y1, double x2, double y2, QPainter*)
{
    if (m_pFlow == nullptr || IsDegenerate(x1, y1, x2, y2))
        return 0;
    m_pFlow->AddGeom(CICGeomSegment(x1, y1, x2, y2));
    return 1;
}

// Ignores the monochrome setting, unlike SelectPen.
int CICDrawVectorFlow::GetPenNumber(int kind) const
{
    if (m_pParams == nullptr)
        throw CInvalidArgException();
    return m_pParams->GetKindPen(kind);
}

void CICDrawVectorFlow::AddContourBegin()
{
    if (m_pFlow != nullptr)
        m_pFlow->AddContourBegin();
}

bool CICDrawVectorFlow::IsNoDash() const
{
    return m_pFlow != nullptr && m_pFlow->m_nContourSwitch != 0;
}

void CICDrawVectorFlow::AddReport(const QString& text)
{
    if (m_pFlow != nullptr)
        m_pFlow->AddReport(text);
}

int CICDrawVectorFlow::CountPieces() const
{
    return m_pFlow != nullptr ? m_pFlow->CountPieces() : 0;
}

void CICDrawVectorFlow::MergeShortPieces(double maxLength, std::vector<CICDeviceSegment>& changed)
{
    if (m_pFlow == nullptr)
        return;
    m_pFlow->JoinNotches();
    // Owns the segments taken out of the job until their ends are copied to changed, which is
    // added to and not cleared.
    std::vector<std::unique_ptr<CICGeomSegment>> removed;
    m_pFlow->RemoveShortSegments(maxLength, removed);
    for (const auto& segment : removed)
        changed.push_back({segment->x1, segment->y1, segment->x2, segment->y2});
}
