#pragma once
// Answers the next modal dialog of a class, for tests that press the
// button behind which it opens: answer fills it and closes it (a click on
// its OK, or accept or reject). A dialog of another class, or one the
// answer left open, fails the test and is cancelled instead of hanging it.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// An answer given while another dialog is still open (the next one opens
// when that closes) waits a while for a modal dialog to be there.
template <class D>
void AnswerNextDialog(const std::function<void(D&)>& answer, int* shown = nullptr, int waits = 100)
{
    QTimer::singleShot(waits == 100 ? 0 : 20, [answer, shown, waits] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr && waits > 0) {
            AnswerNextDialog<D>(answer, shown, waits - 1);
            return;
        }
        auto* dialog = qobject_cast<D*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no " << D::staticMetaObject.className() << " opened but "
                          << (modal != nullptr ? modal->metaObject()->className() : "none");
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

// A click on the dialog's push button with that text, as a user makes it.
inline void ClickDialogButton(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}
