#pragma once
// The message service: every message box of the suite goes through it.
// The GUI shows a QMessageBox; tests install a recording double that
// answers from a script; batch work may divert messages elsewhere.

#include <QList>
#include <QString>
#include <memory>

namespace kv {

// Style bits of a message, as the programs pass them.
enum MsgStyle : unsigned {
    MsgOk = 0x0, MsgOkCancel = 0x1, MsgYesNoCancel = 0x3, MsgYesNo = 0x4,
    MsgButtonsMask = 0xF,
    MsgIconError = 0x10, MsgIconQuestion = 0x20, MsgIconWarning = 0x30, MsgIconInformation = 0x40,
    MsgIconMask = 0xF0,
    MsgDefButton1 = 0x000, MsgDefButton2 = 0x100, MsgDefButton3 = 0x200,
    MsgDefMask = 0xF00,
};

// Answers.
enum MsgAnswer : int { AnsOk = 1, AnsCancel = 2, AnsYes = 6, AnsNo = 7 };

class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual int Show(const QString& text, const QString& caption, unsigned style) = 0;
    virtual void Beep() = 0;
    // A dialog or a master is about to ask the user something: false lets
    // it. A helper thread's service refuses, and remembers that it did.
    virtual bool RefuseDialog() { return false; }
};

// The service in use: until one is installed, one that writes to standard
// error and answers with the default button. Install takes ownership and
// returns the previous one (null for the built-in one); installing null
// goes back to the built-in one. Use from the GUI thread.
MessageService* CurrentMessageService();
std::unique_ptr<MessageService> InstallMessageService(std::unique_ptr<MessageService> service);

// Work on a helper thread shows nothing: a service set for the calling
// thread alone takes every message there (it may only collect them, for
// the window thread to show later). Null ends it. MessageCaption is not
// asked on such a thread: the caption passes on as given.
void SetThreadMessageService(MessageService* service);
MessageService* ThreadMessageService();
// True when the calling thread's service refuses dialogs (see above).
bool DialogRefusedHere();

// The window one (QMessageBox, Russian button texts); defined in
// kv_platform_ui. A program installs it after making its QApplication.
std::unique_ptr<MessageService> MakeGuiMessageService();

// Caption used when none is given: the program's title (the application
// name until one is set).
void SetMessageCaption(const QString& caption);
QString MessageCaption();

// Show a text, or the string-table text of an id (empty when the id is
// missing), and return the answer.
int MessageBox(const QString& text, unsigned style = MsgOk, const QString& caption = QString());
int MessageBoxId(unsigned stringId, unsigned style = MsgOk);
void MessageBeep();

// Test double: records every message and answers from a queue (the
// default button when the queue is empty, or when the box has no button for
// the answer at the front, which is then used up).
class RecordingMessageService : public MessageService
{
public:
    struct Entry { QString text; QString caption; unsigned style = 0; int answer = 0; };
    int Show(const QString& text, const QString& caption, unsigned style) override;
    void Beep() override { ++beeps; }
    void Clear() { answers.clear(); shown.clear(); beeps = 0; }

    QList<int> answers;      // taken from the front
    QList<Entry> shown;
    int beeps = 0;
};

// The installed service when it is a recording double (tests), else null.
RecordingMessageService* CurrentRecordingService();

// The answers of a style's buttons in their order: OK; OK Cancel; Yes No;
// Yes No Cancel (an unknown button code shows OK).
QList<int> MessageButtons(unsigned style);

// The answer a default button gives for a style (a default button beyond
// the last one means the first).
int DefaultAnswer(unsigned style);

} // namespace kv
