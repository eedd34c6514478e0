/*
 * Turns help contexts into topics through a table of command ranges, and reads and writes integers
 * below the program's profile key for the current user. Copying is handed on to the shared file
 * copy function. None of these functions keeps state between calls.
 */
#include "vuredaruzaz/icapp.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "settings/defaultoperands.h"
#include "settings/filecopy.h"
#include "tabulon/field.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Both ends belong to the range; a single command has first equal to last.
struct TopicRange
{
    unsigned topic;
    unsigned first;
    unsigned last;
};

// Commands and the topic that explains them.
const TopicRange kTopics[] = {
    {10016, 32972, 32973}, {10029, 32948, 32948},
    {20000, 32838, 32838}, {20000, 32843, 32843}, {20000, 32855, 32855}, {20000, 32915, 32915},
    {20000, 32919, 32919}, {20000, 32921, 32922}, {20000, 32924, 32924}, {20000, 32928, 32928},
    {20000, 32984, 32984}, {20000, 57600, 57604}, {20000, 57616, 57625}, {20000, 57665, 57665},
    {20001, 32803, 32803}, {20001, 32853, 32853}, {20001, 40925, 40925}, {20001, 57634, 57637},
    {20001, 57641, 57644},
    {20002, 32801, 32802}, {20002, 32820, 32820}, {20002, 32823, 32827}, {20002, 32877, 32877},
    {20002, 32940, 32942}, {20002, 32997, 32997}, {20002, 33007, 33007}, {20002, 59392, 59393},
    {20003, 32785, 32788}, {20003, 32846, 32846}, {20003, 32929, 32929},
    {20004, 40794, 40795}, {20004, 40806, 40806}, {20004, 40811, 40811}, {20004, 40841, 40842},
    {20004, 40854, 40859}, {20004, 40866, 40866}, {20004, 40923, 40924}, {20004, 40965, 40965},
    {20005, 32771, 32772}, {20005, 32793, 32793}, {20005, 32804, 32805}, {20005, 32812, 32812},
    {20005, 32815, 32819}, {20005, 32864, 32864}, {20005, 32897, 32897}, {20005, 32908, 32908},
    {20005, 32962, 32962},
    {20006, 32777, 32777}, {20006, 32792, 32792}, {20006, 32847, 32847}, {20006, 32851, 32851},
    {20006, 32854, 32854}, {20006, 32862, 32863}, {20006, 32905, 32905}, {20006, 32918, 32918},
    {20006, 32939, 32939}, {20006, 32957, 32957}, {20006, 32960, 32961}, {20006, 33002, 33002},
    {20007, 32775, 32776}, {20007, 32791, 32791}, {20007, 32841, 32842}, {20007, 57650, 57650},
    {20007, 57652, 57652}, {20007, 61215, 61215},
    {20008, 32814, 32814}, {20008, 32865, 32865}, {20008, 32917, 32917}, {20008, 32920, 32920},
    {20008, 32927, 32927}, {20008, 32966, 32968},
    {20009, 32828, 32837}, {20009, 32839, 32839}, {20009, 32879, 32882}, {20009, 32945, 32945},
    {20009, 32969, 32969}, {20009, 32981, 32981}, {20009, 33009, 33009},
    {20010, 57664, 57664}, {20010, 57667, 57667}, {20010, 57669, 57669},
};

// Reading and writing both take their key from here, so a value is looked up where it was stored.
QString SectionKey(const QString& section)
{
    return kv::ProfileKeyPath() + QLatin1Char('\\') + section;
}

} // namespace

unsigned CICApp::HelpTopic(unsigned context)
{
    // A context below the base is not a command and is already what the caller needs.
    if (context < HELP_COMMAND_BASE)
        return context;
    unsigned id = context - HELP_COMMAND_BASE;
    // Context 0x10000 + 57620 gives id 57620, which is treated as 57616 and so gets topic 20000.
    // These ids follow 57616 even if its table entry changes.
    if (id >= 57617 && id <= 57625)
        id = 57616;
    // The table is scanned from the top and the first range that holds the id wins, so the entries
    // need no numeric order, but an overlapping range added later in the table would lose to the
    // earlier one.
    for (const TopicRange& range : kTopics)
        if (id >= range.first && id <= range.last)
            return range.topic;
    // A command without a topic keeps its whole context, base included, not the bare id.
    return context;
}

uint32_t CICApp::ReadProfileDword(const QString& section, const QString& entry, uint32_t def)
{
    uint32_t value = def;
    // The default is returned explicitly, so the result does not depend on what a failed read
    // leaves in value.
    if (kv::RegStore::ReadDword(kv::RegHive::CurrentUser, SectionKey(section), entry, value) != kv::RegStatus::Ok)
        return def;
    return value;
}

bool CICApp::WriteProfileDword(const QString& section, const QString& entry, uint32_t value)
{
    return kv::RegStore::WriteDword(kv::RegHive::CurrentUser, SectionKey(section), entry, value) == kv::RegStatus::Ok;
}

void CICApp::CopyFilesToFolder(int operation, const QStringList& sources, const QString& destination, unsigned flags)
{
    // Any operation other than FO_MOVE copies, so an unknown number leaves the sources in place.
    kv::CopyFilesToFolder(operation == FO_MOVE, sources, destination, flags);
}

