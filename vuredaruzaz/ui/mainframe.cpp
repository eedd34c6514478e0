#include "vuredaruzaz/ui/mainframe.h"

#include "platform/strings.h"

#include <QMdiArea>

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setCentralWidget(m_mdi);
    setWindowTitle(kv::LoadStr(128));
    resize(1024, 768);
}
