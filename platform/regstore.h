#pragma once
// The registry store: the two hives of the suite, each kept in one text file
// in the "Windows Registry Editor Version 5.00" form that every program of
// the suite shares. Keys keep their subkeys in creation (index) order and
// hold typed values with their exact bytes. Key and value names are found
// case-insensitively and keep the spelling they were created with. Key paths
// are relative to the hive's root, their parts split by "\".
//
// Every write locks the hive's lock file, re-reads the hive when another
// program changed it, applies the change and replaces the file atomically,
// so programs writing the same hive at once lose nothing. A hive file that
// does not read cleanly is never overwritten: writes to it are refused.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

enum class RegHive { CurrentUser, LocalMachine };

// Value types, with the numbers the stored files use.
enum RegType : uint32_t {
    RegNone = 0,
    RegSz = 1,
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4,
    RegDwordBigEndian = 5,
    RegLink = 6,
    RegMultiSz = 7,
};

enum class RegStatus {
    Ok,
    NotFound,     // the key or the value is missing
    WrongType,    // the value exists with another type than the one asked for
    HasSubkeys,   // DeleteKey of a key that still has subkeys
    BadName,      // an empty path part, a control character, a name too long, the root
    Corrupt,      // the hive file did not read cleanly: writes are refused
    IoError,      // the hive file could not be read, locked or written
};

const char* RegStatusText(RegStatus status);

// True for values whose contents must never reach a log, an export or a
// support package (names ending in "Password", in any case).
bool IsSecretRegValueName(const QString& valueName);

// A typed value with its bytes. Texts are UTF-16LE with a terminating zero.
struct RegValue
{
    uint32_t type = RegNone;
    QByteArray data;

    static RegValue FromDword(uint32_t number);
    static RegValue FromDwordBigEndian(uint32_t number);
    // 2 * length + 2 bytes; REG_EXPAND_SZ when expandable, REG_SZ otherwise.
    static RegValue FromString(const QString& text, bool expandable = false);
    static RegValue FromLink(const QString& target);
    // Each string and its terminator, then one more terminator (an empty
    // list gives 4 bytes).
    static RegValue FromMultiString(const QStringList& list);
    static RegValue FromBinary(const QByteArray& bytes);

    // REG_DWORD and REG_DWORD_BIG_ENDIAN of 4 bytes; out is left as it was on false.
    bool ToDword(uint32_t& out) const;
    // REG_SZ, REG_EXPAND_SZ and REG_LINK, up to the first zero character,
    // nothing expanded.
    bool ToString(QString& out) const;
    // REG_MULTI_SZ: the strings up to the first empty one; out is left as it
    // was on false.
    bool ToMultiString(QStringList& out) const;

    bool operator==(const RegValue&) const = default;
};

// One key of an in-memory tree: values and subkeys in index order.
struct RegKey
{
    QString name;
    std::vector<std::pair<QString, RegValue>> values;
    std::vector<std::unique_ptr<RegKey>> subkeys;

    RegKey* FindSubkey(const QString& subkeyName) const;   // case-insensitive
    int FindValue(const QString& valueName) const;          // index, or -1
    // The key at a relative path (the key itself for an empty path), or null.
    RegKey* Find(const QStringList& path) const;
    // Opens or creates each part of the path; created keys go to the end.
    RegKey* Create(const QStringList& path);
    // Sets a value in place, or appends it when new. False when nothing changed.
    bool SetValue(const QString& valueName, const RegValue& value);
};

// Splits "Software\Kroveta\325" into its parts and checks them. Leading and
// trailing "\" are ignored; an empty path is the root itself.
bool SplitRegPath(const QString& path, QStringList& parts);
bool IsValidRegKeyName(const QString& name);
bool IsValidRegValueName(const QString& name);

// The text form of a key and everything under it. keyPath is the full name
// of the key as its header shows it ("HKEY_CURRENT_USER\Software").
// Texts that the quoted form cannot carry exactly are written as hex(n).
QByteArray RegExportText(const RegKey& key, const QString& keyPath);
// Reads a text made by RegExportText (or written by hand in that form) into
// a fresh tree whose root is keyPath; headers outside keyPath count as bad
// lines. On false the tree holds every line that did read, error says where
// the first bad line is (line numbers only, never contents).
bool RegImportText(const QByteArray& text, const QString& keyPath, RegKey& root, QString* error = nullptr);

// Key information, as a tree walk asks for it. Lengths in UTF-16 units,
// data sizes in bytes.
struct RegKeyInfo
{
    int subkeys = 0;
    int values = 0;
    int maxSubkeyNameLength = 0;
    int maxValueNameLength = 0;
    int maxValueSize = 0;
};

// The hive files of the suite. All calls are safe from several threads; the
// empty value name is the key's default value.
class RegStore
{
public:
    static QString RootName(RegHive hive);       // "HKEY_CURRENT_USER", ...
    // The file of a hive: the one SetHiveFile gave, otherwise the folder
    // from the environment (see the file's head in regstore.cpp).
    static QString HiveFile(RegHive hive);
    // Points a hive at an explicit file (tests); empty goes back to the
    // default. Either way the hive is read again on next use.
    static void SetHiveFile(RegHive hive, const QString& file);
    // Ok, Corrupt or IoError as the hive's file last read; message says why
    // (never with value contents).
    static RegStatus HiveStatus(RegHive hive, QString* message = nullptr);

    static bool KeyExists(RegHive hive, const QString& path);
    static RegStatus CreateKey(RegHive hive, const QString& path);
    static RegStatus QueryKeyInfo(RegHive hive, const QString& path, RegKeyInfo& info);
    // Subkey or value number index, in index order; NotFound past the end.
    static RegStatus EnumKey(RegHive hive, const QString& path, int index, QString& name);
    static RegStatus EnumValue(RegHive hive, const QString& path, int index, QString& name, RegValue& value);
    static RegStatus SubkeyNames(RegHive hive, const QString& path, QStringList& names);
    static RegStatus ValueNames(RegHive hive, const QString& path, QStringList& names);

    static RegStatus QueryValue(RegHive hive, const QString& path, const QString& name, RegValue& value);
    // Creates the key when missing.
    static RegStatus SetValue(RegHive hive, const QString& path, const QString& name, const RegValue& value);
    static RegStatus DeleteValue(RegHive hive, const QString& path, const QString& name);
    // Deletes a key without subkeys (HasSubkeys otherwise).
    static RegStatus DeleteKey(RegHive hive, const QString& path);
    // Deletes a key with everything under it.
    static RegStatus DeleteTree(RegHive hive, const QString& path);
    // In one write: the key holds exactly these values in this order and no
    // subkeys (created when missing; no values deletes it). Nothing is
    // written when it holds them already.
    static RegStatus ReplaceKey(RegHive hive, const QString& path,
                                const std::vector<std::pair<QString, RegValue>>& values);

    // Typed helpers: a read of another type gives WrongType and leaves out
    // as it was.
    static RegStatus ReadDword(RegHive hive, const QString& path, const QString& name, uint32_t& out);
    static RegStatus ReadString(RegHive hive, const QString& path, const QString& name, QString& out);
    static RegStatus ReadMultiString(RegHive hive, const QString& path, const QString& name, QStringList& out);
    static RegStatus WriteDword(RegHive hive, const QString& path, const QString& name, uint32_t number);
    static RegStatus WriteString(RegHive hive, const QString& path, const QString& name, const QString& text);
    static RegStatus WriteMultiString(RegHive hive, const QString& path, const QString& name, const QStringList& list);
    // Picks a value name and writes text under it in one step, so that no
    // other writer comes between: choose gets the names the key holds now
    // (none when it is missing) and returns the name; name receives it, also
    // when the hive cannot be read (choose then gets no names). A change
    // written later keeps the name chosen here.
    static RegStatus WriteStringUnderChosenName(RegHive hive, const QString& path,
                                                const std::function<QString(const QStringList& taken)>& choose,
                                                const QString& text, QString& name);

    // While one lives on a thread, that thread's writes still replace the
    // hive file atomically but leave flushing it to the disk to the system
    // (a crash may lose such a change, never the file): for lists that only
    // matter once something else is written, such as the open-file list.
    class DeferSync
    {
    public:
        DeferSync();
        ~DeferSync();
        DeferSync(const DeferSync&) = delete;
        DeferSync& operator=(const DeferSync&) = delete;
    };
    // Puts a hive's deferred writes on the disk (nothing when there are none).
    static RegStatus Sync(RegHive hive);
};

} // namespace kv
