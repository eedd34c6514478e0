/*
 * Drives real message boxes from the window service and checks their look and their answers. Show
 * blocks until the box is answered, so ShowBox starts timers beforehand; they fire in the box's
 * own event loop, record its state in a Seen and run the test's callback, which presses a key or
 * clicks a button. The tests then compare the record and the returned answer for the button sets,
 * for Escape, for closing the window and for text that looks like markup. The last test covers the
 * beep and opening files that do not exist.
 */
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/ui/desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What the poll timer saw of the box. If found stays false, no box was ever recorded and the other
// fields hold only their defaults.
struct Seen
{
    QStringList buttons;
    QString defaultButton;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    bool found = false;
};

// Matches the whole text exactly and gives null when no button has it.
QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// sendEvent delivers the key at once and without needing keyboard focus, so the caller can check
// the box right afterwards.
void PressEscape(QMessageBox* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

// Shows a box through the window service; once it is up, notes what it
// shows and lets act answer it.
int ShowBox(unsigned style, const std::function<void(QMessageBox*)>& act, Seen* seen,
            const QString& text = QStringLiteral("Текст"))
{
    std::unique_ptr<kv::MessageService> service = kv::MakeGuiMessageService();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The box does not exist until Show has started, so ticks that find no visible message box
        // simply wait for the next one.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before recording, since a second tick would append the button texts again.
        poll.stop();
        seen->found = true;
        for (QAbstractButton* b : box->buttons())
            seen->buttons.append(b->text());
        // Button order depends on the platform style; sorting makes the list comparable with the
        // expected one.
        seen->buttons.sort();
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        act(box);
    });
    poll.start();
    // Never hang the run: a box still open after 10 s is answered.
    QTimer guard;
    guard.setSingleShot(true);
    // Clicks a button instead of closing the window, because a Yes/No box ignores being closed. If
    // the poll never saw the box, found stays false and shows it.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->buttons().constFirst()->click();
    });
    guard.start(10000);
    // Blocks until the box is answered, so the timers and everything the callbacks capture by
    // reference outlive their use.
    return service->Show(text, QStringLiteral("Заголовок"), style);
}

TEST(GuiMessageBox, ButtonsDefaultsAndIconsOfEachStyle)
{
    struct Case
    {
        unsigned style;
        QStringList buttons;      // in sorted order
        QString defaultButton;
        QMessageBox::Icon icon;
        QString click;
        int answer;
    };
    // From the second case on, the clicked button is not the default one, so the answer must come
    // from the click. For example, MsgOkCancel with MsgDefButton2 makes "Отмена" the default, yet
    // clicking "ОК" must return AnsOk.
    const Case cases[] = {
        {kv::MsgOk, {"ОК"}, "ОК", QMessageBox::NoIcon, "ОК", kv::AnsOk},
        {kv::MsgOkCancel | kv::MsgIconWarning, {"ОК", "Отмена"}, "ОК", QMessageBox::Warning, "Отмена", kv::AnsCancel},
        {kv::MsgOkCancel | kv::MsgDefButton2, {"ОК", "Отмена"}, "Отмена", QMessageBox::NoIcon, "ОК", kv::AnsOk},
        {kv::MsgYesNo | kv::MsgIconQuestion, {"Да", "Нет"}, "Да", QMessageBox::Question, "Нет", kv::AnsNo},
        {kv::MsgYesNo | kv::MsgDefButton2 | kv::MsgIconError, {"Да", "Нет"}, "Нет", QMessageBox::Critical, "Да", kv::AnsYes},
        {kv::MsgYesNoCancel | kv::MsgDefButton3 | kv::MsgIconInformation, {"Да", "Нет", "Отмена"}, "Отмена",
         QMessageBox::Information, "Нет", kv::AnsNo},
    };
    for (const Case& c : cases) {
        Seen seen;
        const int answer = ShowBox(c.style, [&](QMessageBox* box) {
            QAbstractButton* b = ButtonWithText(box, c.click);
            // On failure this leaves only the callback; the box stays open until the guard timer
            // answers it.
            ASSERT_NE(b, nullptr);
            b->click();
        }, &seen);
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QStringLiteral("Заголовок"));
        EXPECT_EQ(seen.text, QStringLiteral("Текст"));
    }
}

TEST(GuiMessageBox, EscapeAnswersCancelOrOkAndIsIgnoredByYesNo)
{
    struct Case { unsigned style; int answer; };
    // Escape must not act as the default button: MsgOkCancel defaults to "ОК", as the test above
    // shows, but Escape gives AnsCancel.
    const Case cases[] = {
        {kv::MsgOk, kv::AnsOk},
        {kv::MsgOkCancel, kv::AnsCancel},
        {kv::MsgYesNoCancel | kv::MsgDefButton1, kv::AnsCancel},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(ShowBox(c.style, PressEscape, &seen), c.answer) << c.style;
    }

    // Yes/No: neither Escape nor closing the window ends the question.
    Seen seen;
    // Both start as false, so the checks also fail if the callback never runs.
    bool openAfterEscape = false;
    bool openAfterClose = false;
    const int answer = ShowBox(kv::MsgYesNo | kv::MsgDefButton2, [&](QMessageBox* box) {
        PressEscape(box);
        openAfterEscape = box->isVisible();
        box->close();
        openAfterClose = box->isVisible();
        // Something has to end the question now. "Да" is not the default here, so AnsYes can come
        // only from this click.
        ButtonWithText(box, QStringLiteral("Да"))->click();
    }, &seen);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(answer, kv::AnsYes);
}

TEST(GuiMessageBox, TextIsShownAsPlainText)
{
    Seen seen;
    ShowBox(kv::MsgOk, [](QMessageBox* box) { box->buttons().constFirst()->click(); }, &seen,
            QStringLiteral("<b>Деталь</b> \"x\""));
    // The format is the telling check: text() returns the string as it was set, while under
    // AutoText Qt could take the tags for rich text and show bold type.
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, QStringLiteral("<b>Деталь</b> \"x\""));
}

TEST(GuiMessageBox, BeepAndMissingFiles)
{
    kv::MakeGuiMessageService()->Beep();
    EXPECT_FALSE(kv::OpenWithDefaultProgram(QStringLiteral("/nonexistent/file.pdf")));
    EXPECT_FALSE(kv::OpenWithDefaultProgram(QString()));
    // The programs hand documents to the desktop; a missing file opens nothing.
    const kv::DocumentOpener before = kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    EXPECT_FALSE(kv::OpenWithDesktop(QStringLiteral("/nonexistent/file.pdf")));
    kv::InstallDocumentOpener(before);
}

} // namespace
