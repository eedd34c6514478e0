#pragma once
// A key as the window system hands it to the widget with the keyboard: the
// key and text of the layout and the key's X key code. The shortcut map sees
// it first, as it does a key typed.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kvtest {

inline void SystemKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text = QString())
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(target, &release);
}

} // namespace kvtest
