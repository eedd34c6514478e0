// The program's side of the line corrections: the nodes of the working
// copy shown or hidden, the draft view's context menu over the Bezier
// master's handles, and a "Коррекция Безье" row reopened from the
// operator list.

#include "vuredaruzaz/ui/docviews.h"

#include "masters/mastercorrection.h"

namespace {

// The cast gives null when no master runs and also when the running one is of another kind, so the
// callers below have a single pointer to test. A null document gives null as well.
CICMasterLineCorrection2* BezierMaster(CVuredaruzazDoc* doc)
{
    return doc != nullptr ? dynamic_cast<CICMasterLineCorrection2*>(doc->m_interpreter.GetActiveMaster()) : nullptr;
}

} // namespace

int CICDocViews::IsBezierCorrection() const
{
    return BezierMaster(m_pDoc) != nullptr ? 1 : 0;
}

// Three answers: 1 for nodes shown, 0 for hidden, and -1 when the active master is no line
// correction, so a caller must not read the result as a plain flag.
int CICDocViews::GetMasterNodesShown() const
{
    const auto* master = dynamic_cast<const CICMasterLineCorrectionBase*>(m_pDoc->m_interpreter.GetActiveMaster());
    return master != nullptr ? (master->AreNodesShown() ? 1 : 0) : -1;
}

int CICDocViews::IsBezierHandleFixed(double x, double y) const
{
    const CICMasterLineCorrection2* master = BezierMaster(m_pDoc);
    return master != nullptr ? master->IsHandleFixed(x, y) : 0;
}

void CICDocViews::SetBezierHandleFixed(int fixed, double x, double y)
{
    if (CICMasterLineCorrection2* master = BezierMaster(m_pDoc))
        Report([&] { master->SetHandleFixedAt(fixed, x, y); });
    // The views are redrawn even when no Bezier master was found and nothing changed.
    InvalidateDraftViews();
}

void CICDocViews::ResetBezierHandle(double x, double y)
{
    if (CICMasterLineCorrection2* master = BezierMaster(m_pDoc))
        Report([&] { master->ResetHandle(x, y); });
    InvalidateDraftViews();
}

int CICDocViews::GetBezierIntervalPointCount(double x, double y) const
{
    const CICMasterLineCorrection2* master = BezierMaster(m_pDoc);
    // Without a Bezier master the count is 0.
    return master != nullptr ? master->GetIntervalPointCount(x, y) : 0;
}

void CICDocViews::SetBezierIntervalPointCount(int count, double x, double y)
{
    if (CICMasterLineCorrection2* master = BezierMaster(m_pDoc))
        Report([&] { master->SetIntervalPointCount(count, x, y); });
    InvalidateDraftViews();
}

void CICDocViews::BeginBezierDrag(double x, double y)
{
    // The drag calls go straight to the master, without Report and without a redraw here.
    if (CICMasterLineCorrection2* master = BezierMaster(m_pDoc))
        master->BeginDrag(x, y);
}

void CICDocViews::EndBezierDrag()
{
    if (CICMasterLineCorrection2* master = BezierMaster(m_pDoc))
        master->EndDrag();
}

void CICDocViews::EditBezierCorrection()
{
    CICInterpretator& interp = m_pDoc->m_interpreter;
    // The master is started first, then AfterMasterStart follows, the same order as in
    // StartTabletInput.
    Report([&] { interp.EditLineCorrection2(); });
    AfterMasterStart();
}
