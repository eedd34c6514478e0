/*
 * Shows the progress of an operation that runs on the window's own thread. The operation moves the
 * bar with SetPos or StepIt, lets PeekAndPump process the waiting clicks and keys, and then asks
 * IsCancelled. A click or Escape ends in OnCancel, which sets a flag that nothing here clears.
 * Check that flag before the next step, since SetPos shows a hidden window again.
 */
#include "vuredaruzaz/ui/progresswnd.h"

#include "platform/messages.h"
#include "platform/messagefollowup.h"
#include "platform/ui/placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CICProgressWnd::CICProgressWnd(QWidget* parent, const QString& title, const QString& cancelText,
                               const QString& confirmText, unsigned confirmStyle, int keepGoing, bool modal)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_strTitle(title.isEmpty() ? QStringLiteral("Progress") : title), m_strConfirm(confirmText),
      m_nConfirmStyle(confirmStyle), m_nKeepGoing(keepGoing), m_pText(new QLabel(this)),
      m_pBar(new QProgressBar(this)), m_pCancel(new QPushButton(this)),
      m_strCancel(cancelText.isEmpty() ? QStringLiteral(" Cancel ") : cancelText)
{
    setWindowTitle(m_strTitle);
    // Set before SetWindowSize, which measures the text lines and the button with this font.
    setFont(QApplication::font("QMessageBox"));
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setWordWrap(false);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pCancel->setText(m_strCancel);
    m_pBar->setRange(m_nLower, m_nUpper);
    m_pBar->setTextVisible(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CICProgressWnd::OnCancel);
    resize(390, 130);
    SetWindowSize(m_nLines, 390);
    m_bModal = modal;
    if (modal)
        setWindowModality(Qt::ApplicationModal);
}

void CICProgressWnd::SetWindowSize(int lines, int width)
{
    m_nLines = qMax(1, lines);
    const QFontMetrics metrics(font());
    QStringList ms;
    for (int i = 0; i < m_nLines; ++i)
        ms << QStringLiteral("M");
    const int textHeight = metrics.boundingRect(QRect(0, 0, width, 0), Qt::AlignLeft, ms.join(QLatin1Char('\n'))).height();
    const int edgeX = 2, edgeY = 2;   // the system's edge
    const QString buttonText = m_strCancel + QStringLiteral("  ");
    const int buttonWidth = metrics.horizontalAdvance(buttonText) + 4 * edgeX;
    const int buttonHeight = metrics.height() + 3 * edgeY;
    const QRect text(10, 10, width, textHeight);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. At width 390 the text
    // covers x 10 to 399, the button ends at 399 as well, and the window becomes 410 wide.
    const QRect button(text.right() + 1 - buttonWidth, text.bottom() + 1 + 10, buttonWidth, buttonHeight);
    m_pText->setGeometry(text);
    m_pCancel->setGeometry(button);
    m_pBar->setGeometry(QRect(QPoint(text.left(), button.top() + edgeY),
                              QPoint(button.left() - 10 - 1, button.bottom() - edgeY)));
    setFixedSize(width + 20, textHeight + buttonHeight + 30);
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
    // The product is taken in 64 bits because position * 100 leaves the int range above about 21
    // million. With a range of 0 to 250, position 50 gives 20.
    const int percent = m_nUpper > m_nLower ? int(qint64(position) * 100 / (m_nUpper - m_nLower)) : 0;
    // The title is rewritten when the whole percent changes, not at each step: in a range of 0 to
    // 1000, positions 10 to 19 share 1%. The starting value -1 lets 0% be written too.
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
    // Handlers of the whole program run inside this call, so the operation must be in a state that
    // bears it, above all when the window is not modal.
    QApplication::processEvents();
}

void CICProgressWnd::OnCancel()
{
    if (m_nConfirmStyle != 0) {
        // This box is the stop question itself: nothing asks it again.
        const kv::NoMessageFollowUp once;
        m_nLastAnswer = kv::MessageBox(m_strConfirm, m_nConfirmStyle);
        // The answer to go on leaves the window up and the flag unset; IsCancelled still hands
        // that answer out.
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
