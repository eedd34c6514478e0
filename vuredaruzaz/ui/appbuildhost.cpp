#include "vuredaruzaz/ui/appbuildhost.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "vuredaruzaz/ui/progresswnd.h"

CAppModelBuildHost::CAppModelBuildHost(CVuredaruzazDoc& doc, bool& show, QWidget* parent)
    : CICDocModelBuildHost(doc), m_show(show), m_pParent(parent)
{
}

CAppModelBuildHost::~CAppModelBuildHost() = default;

void CAppModelBuildHost::BeginProgress(int count)
{
    // Modal: the rest of the program takes no input while the trios are built.
    m_progress = std::make_unique<CICProgressWnd>(m_pParent, kv::LoadStr(IDS_PROGRESS_TITLE),
                                                  kv::LoadStr(IDS_PROGRESS_CANCEL), kv::LoadStr(IDS_PROGRESS_CONFIRM),
                                                  kv::MsgYesNo, kv::AnsNo, true);
    // The trio's text: a heading, a blank line and one line per grading
    // parameter.
    m_progress->SetWindowSize(7, 390);
    m_progress->SetRange(0, count);
    m_progress->Show();
}

bool CAppModelBuildHost::ShowProgress(const QString& text)
{
    if (!m_progress)
        return false;
    m_progress->SetText(text);
    m_progress->PeekAndPump();
    return m_progress->IsCancelled();
}

bool CAppModelBuildHost::StepProgress()
{
    if (!m_progress)
        return false;
    m_progress->StepIt();
    m_progress->PeekAndPump();
    return m_progress->IsCancelled();
}

bool CAppModelBuildHost::PumpProgress()
{
    if (!m_progress)
        return false;
    m_progress->PeekAndPump();
    return m_progress->IsCancelled();
}

void CAppModelBuildHost::EndProgress()
{
    m_progress.reset();
}
