/*
 * Drives the progress window, the problem dialog and the combo box directly, without the
 * application around them. Messages go to a shared recording service: answers queued there decide
 * a confirmation, and the list of shown messages is checked afterwards, so the tests that count
 * messages clear it first. Dialogs run with exec() block the test, so a zero timer queued
 * beforehand does the user's part from inside their event loop.
 */
#include "vuredaruzaz/ui/iccombobox.h"
#include "vuredaruzaz/ui/problemdialog.h"
#include "vuredaruzaz/ui/progresswnd.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// The window opens over the middle of its owner, one own height below the
// centre, never in the screen's corner over the menus.
TEST(ProgressWnd, OpensBelowTheCentreOfItsOwner)
{
    QWidget owner;
    owner.setGeometry(200, 150, 1000, 700);
    owner.show();
    CICProgressWnd wnd(&owner, QStringLiteral("Модель"), QString(), QString(), 0, 0, true);
    // There is no Show() here: setting the range and a position is enough to make the window
    // visible.
    wnd.SetRange(0, 10);
    wnd.SetPos(1);
    ASSERT_TRUE(wnd.isVisible());
    const QRect frame = wnd.frameGeometry();
    EXPECT_NEAR(frame.center().x(), owner.frameGeometry().center().x(), 1);
    // The top edge lies half a window height below the owner's centre, which puts the window's
    // middle one full height below it. With the centre at y = 499 and a window 100 high, the top
    // is 499 - 50 + 100 = 549. One pixel is allowed for integer halving.
    EXPECT_NEAR(frame.top(), owner.frameGeometry().center().y() - frame.height() / 2 + frame.height(), 1);
}

TEST(ProgressWnd, PercentInCaptionAndConfirmedCancel)
{
    kv::CurrentRecordingService()->Clear();
    CICProgressWnd wnd(nullptr, QStringLiteral("Построение"), QString(), QStringLiteral("Прервать?"),
                       kv::MsgYesNo, kv::AnsNo);
    wnd.SetRange(0, 200, 10);
    // 50 of 0..200 is 25%; one step of 10 then gives 60, which is 30%.
    wnd.SetPos(50);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Построение [25%]"));
    wnd.StepIt();
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Построение [30%]"));

    // No to the confirmation: the operation goes on.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    // The answer must be queued before this call, since OnCancel asks at once. IsCancelled then
    // hands back the last answer through its pointer, also when the operation goes on.
    wnd.OnCancel();
    int answer = 0;
    EXPECT_FALSE(wnd.IsCancelled(&answer));
    EXPECT_EQ(answer, kv::AnsNo);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    // Yes: cancelled and hidden.
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    wnd.OnCancel();
    EXPECT_TRUE(wnd.IsCancelled(&answer));
    EXPECT_EQ(answer, kv::AnsYes);
    EXPECT_FALSE(wnd.isVisible());

    // Without a confirmation style Cancel stops at once.
    CICProgressWnd plain(nullptr, QString());
    // An empty range has no width to take a percentage of, so the caption stays at 0%; the empty
    // title is replaced by "Progress".
    plain.SetRange(5, 5);
    plain.SetPos(3);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Progress [0%]"));
    plain.OnCancel();
    EXPECT_TRUE(plain.IsCancelled());

    // Escape cancels only when asked to; a modal window blocks the rest.
    QWidget owner;
    CICProgressWnd modal(&owner, QStringLiteral("Модель"), QString(), QString(), 0, 0, true);
    EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
    modal.Show();
    EXPECT_TRUE(modal.isVisible());
    // The argument decides whether Escape counts as cancel. The same key event is sent after each
    // call, so only this flag makes the difference.
    modal.PeekAndPump(false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&modal, &escape);
    EXPECT_FALSE(modal.IsCancelled());
    modal.PeekAndPump(true);
    QApplication::sendEvent(&modal, &escape);
    EXPECT_TRUE(modal.IsCancelled());
    EXPECT_FALSE(modal.isVisible());
    modal.Hide();
}

TEST(ProblemDialog, CaptionTextAndReturnInTheText)
{
    CICProblemDialog plain;
    QTimer::singleShot(0, &plain, [&plain] { plain.reject(); });
    EXPECT_EQ(plain.exec(), QDialog::Rejected);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Описание проблемы"));

    CICProblemDialog dialog;
    // The caption is a plain member set before exec(); the dialog above left it unset and got the
    // default title.
    dialog.m_strCaption = QStringLiteral("Описание алгоритма");
    dialog.SetText(QStringLiteral("Юбка"));
    QTimer::singleShot(0, &dialog, [&dialog] {
        QPlainTextEdit* edit = dialog.Edit();
        edit->setFocus();
        // The new line and the word must land after the given text, so the cursor goes to the end
        // first.
        edit->moveCursor(QTextCursor::End);
        // Return makes a new line and leaves the dialog open.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(edit, &press);
        edit->insertPlainText(QStringLiteral("прямая"));
        EXPECT_TRUE(dialog.isVisible());
        // Ends exec() with Accepted; the edited text is read back after the dialog has closed.
        dialog.SaveButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Описание алгоритма"));
    EXPECT_EQ(dialog.GetText(), QStringLiteral("Юбка\nпрямая"));

    // Cancel keeps the text it was given.
    CICProblemDialog cancelled;
    cancelled.SetText(QStringLiteral("было"));
    QTimer::singleShot(0, &cancelled, [&cancelled] {
        // The edit holds the new text when the dialog is rejected, yet GetText still returns the
        // old one: only accepting takes the edit over.
        cancelled.Edit()->setPlainText(QStringLiteral("стало"));
        cancelled.reject();
    });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_EQ(cancelled.GetText(), QStringLiteral("было"));
}

TEST(ICComboBox, StringsByIdAndAMissingOneStopsTheCaller)
{
    kv::CurrentRecordingService()->Clear();
    CICComboBox box;
    box.AddStringById(3002);
    box.AddString(QStringLiteral("свой"));
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), kv::LoadStr(3002));
    // The message is recorded before the exception leaves, and nothing is added: the count stays
    // at the two strings from above.
    EXPECT_THROW(box.AddStringById(4000000), CUserException);
    EXPECT_EQ(box.count(), 2);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text,
              QStringLiteral("Can'n load string by id = 4000000 from resource"));
}
