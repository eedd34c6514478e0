/*
 * Shows the program's messages as Qt message boxes and returns the user's choice as an answer
 * code. GuiMessageService::Show takes the buttons and the default from the style, builds a
 * MessageBoxWindow and remembers which button stands for which answer. When no button can stand
 * for Escape, it locks the box so that key and close request have no effect. Without a
 * QApplication the message goes to stderr and the default answer is returned at once.
 */
#include "platform/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace kv {
namespace {

// A box without Escape: Yes/No has no way out but its two buttons, as on
// the system the programs come from (Escape and the close button do
// nothing there).
class MessageBoxWindow : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    // Show clears this before the box runs; both overrides below read it.
    bool escapable = true;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!escapable && e->matches(QKeySequence::Cancel)) {
            // Accepted, so the key press does not travel on to a parent widget.
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!escapable) {
            // An ignored close event keeps the box open.
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

QString ButtonText(int answer)
{
    switch (answer) {
    case AnsCancel: return QStringLiteral("Отмена");
    case AnsYes: return QStringLiteral("Да");
    case AnsNo: return QStringLiteral("Нет");
    default: return QStringLiteral("ОК");
    }
}

QMessageBox::ButtonRole ButtonRole(int answer)
{
    switch (answer) {
    case AnsCancel: return QMessageBox::RejectRole;
    case AnsYes: return QMessageBox::YesRole;
    case AnsNo: return QMessageBox::NoRole;
    default: return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon ButtonIcon(unsigned style)
{
    // The style also carries other choices, so the icon bits are masked out before the comparison.
    switch (style & MsgIconMask) {
    case MsgIconError: return QMessageBox::Critical;
    case MsgIconQuestion: return QMessageBox::Question;
    case MsgIconWarning: return QMessageBox::Warning;
    case MsgIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

class GuiMessageService : public MessageService
{
public:
    int Show(const QString& text, const QString& caption, unsigned style) override
    {
        // The cast gives null both when there is no application object and when it is a plain
        // QCoreApplication.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // No windows yet (or a core application): say it on stderr.
            std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
            return DefaultAnswer(style);
        }

        MessageBoxWindow box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setTextFormat(Qt::PlainText);   // a name with "<" is not markup
        box.setText(text);
        box.setIcon(ButtonIcon(style));

        const QList<int> answers = MessageButtons(style);
        const int defaultAnswer = DefaultAnswer(style);
        // The buttons are added by text and role, so the clicked one is traced back to its answer
        // through this table.
        QHash<QAbstractButton*, int> answerOf;
        QPushButton* escape = nullptr;
        for (int answer : answers) {
            QPushButton* button = box.addButton(ButtonText(answer), ButtonRole(answer));
            answerOf.insert(button, answer);
            if (answer == defaultAnswer)
                box.setDefaultButton(button);
            // Cancel takes Escape, and so does a lone OK, which leaves nothing else to choose. Yes
            // with No yields no escape button.
            if (answer == AnsCancel || (answers.size() == 1 && answer == AnsOk))
                escape = button;
        }
        int escapeAnswer = 0;
        if (escape) {
            box.setEscapeButton(escape);
            escapeAnswer = answerOf.value(escape);
        } else {
            box.escapable = false;
            box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        }

        // A busy cursor of long work must not hide that an answer is wanted.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.exec();
        // Override cursors form a stack: this removes only the arrow, and a busy cursor set
        // earlier returns.
        QApplication::restoreOverrideCursor();

        const auto it = answerOf.constFind(box.clickedButton());
        if (it != answerOf.constEnd())
            return *it;
        // For a box that ended without a known button: the escape answer if there is one (0 means
        // none), else the default.
        return escapeAnswer != 0 ? escapeAnswer : defaultAnswer;
    }

    void Beep() override
    {
        QApplication::beep();
    }
};

} // namespace

std::unique_ptr<MessageService> MakeGuiMessageService()
{
    return std::make_unique<GuiMessageService>();
}

} // namespace kv
