#pragma once
// A borderless tip that shows a cell's whole text while the pointer is over
// a cell whose text is cut off.

#include <QFont>
#include <QMouseEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CTitleTip : public QWidget
{
    Q_OBJECT

public:
    CTitleTip();

    virtual bool Create(QWidget* parent);
    // title and hover in the parent's client coordinates (hover null: the
    // title); font null: the parent's. mouse: the pointer in the same
    // coordinates; the tip hides once it leaves the hover area.
    void Show(QRect title, const QString& text, int offset, const QRect* hover, const QFont* font, QPoint mouse);
    void Hide();
    QString GetText() const { return m_text; }
    QRect GetHoverRect() const { return m_rectHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tip lies over the cell: the pointer's moves and clicks on it hide
    // it once they leave the cell and go on to the window beneath.
    void mouseMoveEvent(QMouseEvent* event) override;
    // Presses, releases and double clicks.
    bool event(QEvent* event) override;
    // The wheel belongs to the grid, as it does while no tip is shown.
    void wheelEvent(QWheelEvent* event) override;

private:
    void PassOn(QMouseEvent* event);

    QPointer<QWidget> m_pParentWnd;
    QRect m_rectHover;
    QString m_text;
    QFont m_font;
};
