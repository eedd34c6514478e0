#include "tabulon/grid/titletip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
}

bool CTitleTip::Create(QWidget* parent)
{
    m_pParentWnd = parent;
    return true;
}

void CTitleTip::Show(QRect title, const QString& text, int offset, const QRect* hover, const QFont* font, QPoint mouse)
{
    if (title.isEmpty() || m_pParentWnd == nullptr)
        return;
    if (isVisible() && !m_rectHover.contains(mouse))
        Hide();
    m_rectHover = hover != nullptr ? *hover : title;
    if (isVisible() || QApplication::focusWidget() == nullptr)
        return;
    m_font = font != nullptr ? *font : m_pParentWnd->font();
    m_text = QStringLiteral(" ") + text + QStringLiteral(" ");
    const QFontMetrics fm(m_font);
    const int width = fm.horizontalAdvance(m_text);
    const int left = title.left() + offset;
    const int right = left + width + offset;
    // Shown only for a text that does not fit.
    if (right <= title.right() - offset)
        return;
    QWidget* area = m_pParentWnd;
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(m_pParentWnd.data()))
        area = scroll->viewport();
    const QPoint topLeft = area->mapToGlobal(QPoint(left, title.top()));
    setGeometry(QRect(topLeft, QSize(right - left, title.height())));
    show();
    raise();
    update();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
