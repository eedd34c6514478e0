// The pointer goes to a point of a shown widget, in the widget's own
// coordinates, and stays where it is for a hidden one.

#include "platform/ui/pointer.h"

#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Pointer, MovesToAPointOfAShownWidgetOnly)
{
    QWidget window;
    window.setGeometry(120, 80, 300, 200);
    QWidget inner(&window);
    inner.setGeometry(40, 30, 200, 100);
    EXPECT_FALSE(kv::MovePointerTo(&inner, QPoint(100, 50)));
    EXPECT_FALSE(kv::MovePointerTo(nullptr, QPoint(100, 50)));

    window.show();
    const QPoint before = QCursor::pos();
    ASSERT_TRUE(kv::MovePointerTo(&inner, QPoint(100, 50)));
    const QPoint expected = inner.mapToGlobal(QPoint(100, 50));
    EXPECT_NE(expected, before);
    EXPECT_EQ(QCursor::pos(), expected);

    window.hide();
    EXPECT_FALSE(kv::MovePointerTo(&inner, QPoint(0, 0)));
    EXPECT_EQ(QCursor::pos(), expected);
}
