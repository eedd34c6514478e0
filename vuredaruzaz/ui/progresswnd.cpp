#include "vuredaruzaz/ui/progresswnd.h"

#include "platform/messages.h"
#include "platform/ui/placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CICProgressWnd::CICProgressWnd(QWidget* parent, const QString& title, const QString& cancelText,
                               const QString& confirmText, unsigned confirmStyle, int keepGoing, bool modal)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_strTitle(title.isEmpty() ? QStringLiteral("Progress") : title), m_strConfirm(confirmText),
      m_nConfirmStyle(confirmStyle), m_nKeepGoing(keepGoing), m_pText(new QLabel), m_pBar(new QProgressBar),
      m_pCancel(new QPushButton(cancelText.isEmpty() ? QStringLiteral(" Cancel ") : cancelText))
{
    setWindowTitle(m_strTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
    m_pBar->setRange(m_nLower, m_nUpper);
    m_pBar->setTextVisible(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CICProgressWnd::OnCancel);
    resize(390, 130);
    m_bModal = modal;
    if (modal)
        setWindowModality(Qt::ApplicationModal);
}

void CICProgressWnd::Show()
{
    if (isVisible())
        return;
    setAttribute(Qt::WA_ShowWithoutActivating);
    ShowPlaced();
}

void CICProgressWnd::ShowPlaced()
{
    Place();
    show();
    Place();   // again with the frame the window has now
}

void CICProgressWnd::Place()
{
    ensurePolished();
    if (layout() != nullptr)
        layout()->activate();   // the size it shows with
    kv::CentreIn(*this, kv::PlacementArea(parentWidget(), *this), frameGeometry().height());
}

void CICProgressWnd::Hide()
{
    if (isVisible())
        hide();
}

void CICProgressWnd::SetRange(int lower, int upper, int step)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nStep = step;
    m_pBar->setRange(lower, upper);
}

int CICProgressWnd::SetPos(int position)
{
    if (!isVisible()) {
        ShowPlaced();
    }
    const int previous = m_nPos;
    m_nPos = position;
    const int percent = m_nUpper > m_nLower ? int(qint64(position) * 100 / (m_nUpper - m_nLower)) : 0;
    if (percent != m_nPercent) {
        m_nPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_strTitle).arg(percent));
    }
    m_pBar->setValue(qBound(m_nLower, position, m_nUpper));
    return previous;
}

void CICProgressWnd::SetText(const QString& text)
{
    m_pText->setText(text.left(511));
}

bool CICProgressWnd::IsCancelled(int* answer) const
{
    if (answer != nullptr)
        *answer = m_nLastAnswer;
    return m_bCancelled;
}

void CICProgressWnd::PeekAndPump(bool cancelOnEscape)
{
    m_bEscapeCancels = cancelOnEscape;
    if (m_bCancelled)
        return;
    if (m_bModal && !hasFocus())
        setFocus();
    QApplication::processEvents();
}

void CICProgressWnd::OnCancel()
{
    if (m_nConfirmStyle != 0) {
        m_nLastAnswer = kv::MessageBox(m_strConfirm, m_nConfirmStyle);
        if (m_nLastAnswer == m_nKeepGoing)
            return;
    }
    m_bCancelled = true;
    hide();
    if (m_bModal)
        close();
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
}

void CICProgressWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_bEscapeCancels) {
        OnCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}
