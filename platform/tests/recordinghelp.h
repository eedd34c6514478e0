#pragma once
// A help service for tests: records the topics asked for and their folders.

#include "platform/help.h"

#include <QList>
#include <QString>

namespace kv {

class RecordingHelpService : public HelpService
{
public:
    void ShowTopic(const QString& folder, unsigned topic) override
    {
        folders << folder;
        topics << topic;
    }
    QList<QString> folders;
    QList<unsigned> topics;
};

} // namespace kv
