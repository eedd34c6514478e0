#pragma once

#include <QMainWindow>

class QMdiArea;

// Main window of the construction program: an MDI area for the algorithm
// documents' frames.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    QMdiArea* MdiArea() const { return m_mdi; }

private:
    QMdiArea* m_mdi;
};
