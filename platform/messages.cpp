/*
 * Routes each message box to a service and returns its answer. A service set for the calling
 * thread comes first, then the installed one, then a fallback that writes to standard error.
 * MessageBox also fills in the caption and, on the application's thread, runs the follow-up once
 * the box is answered. The installed service, caption and follow-up share one unlocked state
 * object, so only the per-thread service is meant for helper threads.
 */
#include "platform/messages.h"
#include "platform/messagefollowup.h"

#include "platform/strings.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace kv {
namespace {

// Without a window: the message goes to standard error and the default
// button answers, so batch work and early start-up never block.
class StderrMessageService : public MessageService
{
public:
    int Show(const QString& text, const QString& caption, unsigned style) override
    {
        const QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        return DefaultAnswer(style);
    }
    void Beep() override {}
};

struct MessageState
{
    std::unique_ptr<MessageService> installed;
    StderrMessageService fallback;
    QString caption;
    MessageFollowUp* followUp = nullptr;
    // A count rather than a flag, so nested NoMessageFollowUp objects resume the follow-up only
    // when the last one is gone.
    int followUpPaused = 0;
};

MessageState& State()
{
    static MessageState state;
    return state;
}

} // namespace

QList<int> MessageButtons(unsigned style)
{
    switch (style & MsgButtonsMask) {
    case MsgOkCancel: return {AnsOk, AnsCancel};
    case MsgYesNoCancel: return {AnsYes, AnsNo, AnsCancel};
    case MsgYesNo: return {AnsYes, AnsNo};
    default: return {AnsOk};
    }
}

namespace {
// Not owned: whoever sets it must keep it alive until it is replaced or set to null on the same
// thread.
thread_local MessageService* t_threadService = nullptr;
}

void SetThreadMessageService(MessageService* service)
{
    t_threadService = service;
}

MessageService* ThreadMessageService()
{
    return t_threadService;
}

bool DialogRefusedHere()
{
    return t_threadService != nullptr && t_threadService->RefuseDialog();
}

MessageService* CurrentMessageService()
{
    if (t_threadService != nullptr)
        return t_threadService;
    MessageState& s = State();
    return s.installed ? s.installed.get() : &s.fallback;
}

std::unique_ptr<MessageService> InstallMessageService(std::unique_ptr<MessageService> service)
{
    std::unique_ptr<MessageService> previous = std::move(State().installed);
    State().installed = std::move(service);
    return previous;
}

RecordingMessageService* CurrentRecordingService()
{
    // Looks past any thread service; the cast yields null for another class and when nothing is
    // installed.
    return dynamic_cast<RecordingMessageService*>(State().installed.get());
}

void SetMessageCaption(const QString& caption)
{
    State().caption = caption;
}

QString MessageCaption()
{
    const QString& caption = State().caption;
    if (!caption.isEmpty())
        return caption;
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

void SetMessageFollowUp(MessageFollowUp* followUp)
{
    State().followUp = followUp;
}

MessageFollowUp* CurrentMessageFollowUp()
{
    return State().followUp;
}

NoMessageFollowUp::NoMessageFollowUp()
{
    ++State().followUpPaused;
}

NoMessageFollowUp::~NoMessageFollowUp()
{
    --State().followUpPaused;
}

int MessageBox(const QString& text, unsigned style, const QString& caption)
{
    // Returns before State() is touched, so a helper thread uses neither the shared caption nor
    // the follow-up.
    if (t_threadService != nullptr)
        return t_threadService->Show(text, caption, style);
    const int answer = CurrentMessageService()->Show(text, caption.isEmpty() ? MessageCaption() : caption, style);
    MessageState& s = State();
    const QCoreApplication* app = QCoreApplication::instance();
    // The follow-up runs after the answer is fixed and cannot change it. It needs an application
    // object, whose thread is compared with the calling one.
    if (s.followUp != nullptr && s.followUpPaused == 0 && app != nullptr && QThread::currentThread() == app->thread()) {
        // Raises the pause count for this block; without it a box shown by AfterMessageBox would
        // call AfterMessageBox again, without end.
        const NoMessageFollowUp inside;
        s.followUp->AfterMessageBox();
    }
    return answer;
}

int MessageBoxId(unsigned stringId, unsigned style)
{
    return MessageBox(LoadStr(stringId), style);
}

void MessageBeep()
{
    CurrentMessageService()->Beep();
}

int DefaultAnswer(unsigned style)
{
    const QList<int> answers = MessageButtons(style);
    // The default-button bits hold a zero-based index. MsgYesNo | MsgDefButton2 is 0x104, index 1,
    // hence AnsNo; MsgOk with MsgDefButton2 has a single answer and falls back to AnsOk.
    const qsizetype index = (style & MsgDefMask) >> 8;
    return index < answers.size() ? answers[index] : answers.front();
}

int RecordingMessageService::Show(const QString& text, const QString& caption, unsigned style)
{
    int answer = answers.isEmpty() ? DefaultAnswer(style) : answers.takeFirst();
    // The window answers only with its own buttons; a scripted answer it
    // has none for is used up, and the box gives what Enter gives there.
    if (!MessageButtons(style).contains(answer))
        answer = DefaultAnswer(style);
    // Recorded after the correction above, so the entry holds the answer the caller really got.
    shown.append({text, caption, style, answer});
    return answer;
}

} // namespace kv
