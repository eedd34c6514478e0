// Hiding and restoring the main window's bars for full-screen work.

#include "vuredaruzaz/ui/mainframe.h"

#include "vuredaruzaz/ui/outputbar.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// Hides the five bars and the menu, noting which bars were visible. A second call returns at once,
// because it would overwrite the saved flags with false and nothing would come back.
void CMainFrame::HideControlBars()
{
    if (m_bBarsHidden)
        return;
    QWidget* bars[5] = {ToolBar(IDR_MAINFRAME), ToolBar(IDR_MASTERS), ToolBar(IDR_MASTERS_3D), m_pOutput, statusBar()};
    for (int i = 0; i < 5; ++i) {
        m_savedVisible[i] = bars[i]->isVisible();
        bars[i]->setVisible(false);
    }
    menuBar()->setVisible(false);
    m_bBarsHidden = true;
}

void CMainFrame::RestoreControlBars()
{
    if (!m_bBarsHidden)
        return;
    // The order must match the array in HideControlBars, because m_savedVisible is indexed by
    // position.
    QWidget* bars[5] = {ToolBar(IDR_MAINFRAME), ToolBar(IDR_MASTERS), ToolBar(IDR_MASTERS_3D), m_pOutput, statusBar()};
    for (int i = 0; i < 5; ++i)
        if (m_savedVisible[i])
            bars[i]->setVisible(true);
    menuBar()->setVisible(true);
    m_bBarsHidden = false;
}
