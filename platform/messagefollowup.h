#pragma once
// What a program does after every message box of the window thread (the
// construction program asks whether to stop a model build there). Boxes
// shown while it runs, or under a NoMessageFollowUp, are not followed.

namespace kv {

class MessageFollowUp
{
public:
    virtual ~MessageFollowUp() = default;
    virtual void AfterMessageBox() = 0;
};

// Not owned; null ends it.
void SetMessageFollowUp(MessageFollowUp* followUp);
MessageFollowUp* CurrentMessageFollowUp();

// A box that is itself the question the follow-up would ask (the progress
// window's own "stop?") is shown without it.
class NoMessageFollowUp
{
public:
    NoMessageFollowUp();
    ~NoMessageFollowUp();
    NoMessageFollowUp(const NoMessageFollowUp&) = delete;
    NoMessageFollowUp& operator=(const NoMessageFollowUp&) = delete;
};

} // namespace kv
