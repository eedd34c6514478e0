#pragma once
// Default names for new draft objects. Numbered names are a prefix and a
// number one above the highest already used with that prefix (т12 gives
// т13); letter names (а, б, ..., я, аа, аб, ...) are the first that neither
// the running operator nor an earlier one has taken. Each draft owns one
// template and stores the prefixes it has met and the reserved letter names.

#include "platform/cobject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

// The prefixes of new points, lines, sheets and surfaces as the settings
// hold them.
struct CICNamePrefixes
{
    QString point;
    QString line;
    QString sheet;
    QString surface;
};

class CICNameTemplet : public CObject
{
    KV_DECLARE_SERIAL(CICNameTemplet)
public:
    enum : unsigned {
        IDS_POINT_PREFIX = 3070,
        IDS_LINE_PREFIX = 3071,
        IDS_SHEET_PREFIX = 3134,
        IDS_SURFACE_PREFIX = 3135,
        IDS_LETTER_ALPHABET = 16629,
    };
    static constexpr uint16_t m_nCurVersion = 3;

    CICNameTemplet();

    // The settings object tells where its prefixes are read; until it does
    // (and in tools without one) the string-table defaults hold.
    using PrefixSource = std::function<CICNamePrefixes()>;
    static void SetPrefixSource(PrefixSource source);
    static CICNamePrefixes DefaultPrefixes();
    static CICNamePrefixes CurrentPrefixes();

    // Numbered names. The prefix is trimmed; an empty one is replaced by the
    // string-table default when useDefault is set, and otherwise gives an
    // empty name and changes nothing.
    QString NextPointName(int useDefault);
    QString NextPointName(const QString& prefix, int useDefault);
    QString NextLineName(int useDefault);
    QString NextLineName(const QString& prefix, int useDefault);
    QString NextSheetName();
    QString NextSurfaceName();

    // A numbered name now exists in the draft / was given back.
    void RegisterNumberedName(QStringView name);
    void ReleaseNumberedName(const QString& name);

    // Letter names.
    QString IncrementLetterName(const QString& name) const;
    QString NextLetterName();
    QString FirstLetterNotPrefix() const;
    void RegisterLetterName(const QString& name);
    void CommitUsedLetterNames();

    // Before each algorithm row: used letter names and kind counters.
    void ResetUsedNames();
    // Everything, as for a freshly loaded draft.
    void Reset();

    // The changes of the calls above, kept while a log is set (a copy of
    // the template does not keep it), to be made again on another template:
    // a model's trios built on helper threads change their own drafts' ones.
    // The names are held in one text, so a run's log is a few blocks
    // however many names it registers; a change that would change nothing
    // where the log is made again is not kept.
    struct Change
    {
        enum Kind { Register, Release, RegisterLetter, Commit, ResetUsed } kind;
        int at;   // the name: at, length in Changes::names
        int length;
    };
    struct Changes
    {
        std::vector<Change> entries;
        QString names;
        QStringView NameOf(const Change& change) const { return QStringView(names).mid(change.at, change.length); }
        bool empty() const { return entries.empty(); }
        void clear()
        {
            entries.clear();
            names.clear();
        }
    };
    void SetChangeLog(Changes* log) { m_log.changes = log; }
    void Replay(const Changes& changes);

    void Serialize(CArchive& ar) override;

    int GetPointCounter() const { return m_nPointCounter; }
    int GetLineCounter() const { return m_nLineCounter; }
    int GetSheetCounter() const { return m_nSheetCounter; }
    int GetSurfaceCounter() const { return m_nSurfaceCounter; }
    const QStringList& GetUsedLetterNames() const { return m_arUsedLetterNames; }
    const QStringList& GetReservedLetterNames() const { return m_arReservedLetterNames; }
    const QStringList& GetPrefixes() const { return m_arPrefixes; }
    const QList<int32_t>& GetPrefixCounters() const { return m_arPrefixCounters; }
    const QString& GetAlphabet() const { return m_strAlphabet; }

private:
    QString NextNumberedName(const QString& prefix, int useDefault, unsigned defaultId, int32_t& counter);
    int FindPrefix(QStringView prefix) const;
    // The length of the leading run of alphabet characters.
    qsizetype LetterRunLength(QStringView name) const;
    // Prefix and number of a name that does not begin with a digit; false
    // for names that count for nothing ("", "$..." or a leading digit).
    static bool SplitNumberedName(QStringView name, QStringView& prefix, int32_t& number);
    void ReleaseNumbered(QStringView name);
    // whole: the name as a text, kept as it stands where it is all the run.
    void RegisterLetter(QStringView name, const QString* whole);

    int32_t m_nLineCounter = 0;
    int32_t m_nPointCounter = 0;
    int32_t m_nSheetCounter = 0;
    int32_t m_nSurfaceCounter = 0;
    QStringList m_arUsedLetterNames;
    QStringList m_arReservedLetterNames;
    QStringList m_arPrefixes;
    QList<int32_t> m_arPrefixCounters;
    QString m_strAlphabet;
    struct LogSlot
    {
        Changes* changes = nullptr;
        LogSlot() = default;
        LogSlot(const LogSlot&) {}
        LogSlot& operator=(const LogSlot&) { return *this; }
    } m_log;
    void Log(Change::Kind kind, QStringView name = {});
};
