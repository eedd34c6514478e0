#include "vuredaruzaz/ui/childframe.h"

#include "views/ui/gridview.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

CChildFrame::CChildFrame(std::unique_ptr<CVuredaruzazDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(std::move(document)), m_pView(new CICGridView(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pView->SetDataSet(&m_pDocument->m_algorithm);
    m_pView->OnInitialUpdate();
    setWidget(m_pView);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    // The view goes before the table it shows.
    delete m_pView;
}

void CChildFrame::UpdateTitle()
{
    const QString path = m_pDocument->GetPathName();
    QString title = path.isEmpty() ? QStringLiteral("Алгоритм") : QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    if (m_pDocument->IsModified())
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void CChildFrame::RefreshView()
{
    m_pView->SetDataSet(&m_pDocument->m_algorithm);
    m_pView->update();
    UpdateTitle();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    m_pDocument->OnCloseDocument();
    QMdiSubWindow::closeEvent(event);
}
