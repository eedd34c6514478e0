#pragma once
// Answers the next modal dialog of a class, for tests that press the
// button behind which it opens: answer fills it and closes it (a click on
// its OK, or accept or reject). A dialog of another class, or one the
// answer left open, fails the test and is cancelled instead of hanging it.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

template <class D>
void AnswerNextDialog(const std::function<void(D&)>& answer, int* shown = nullptr)
{
    QTimer::singleShot(0, [answer, shown] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* dialog = qobject_cast<D*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no " << D::staticMetaObject.className() << " opened";
            if (modal != nullptr)
                modal->reject();
            return;
        }
        if (shown != nullptr)
            ++*shown;
        answer(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << D::staticMetaObject.className() << " left open";
            dialog->reject();
        }
    });
}
