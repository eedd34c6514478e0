/*
 * Reads and writes settings of the running program as registry values under the current user.
 * SetProfileProgram has to come first: SectionPath builds the key for the other calls and refuses
 * while the program name is empty. Reads then give the caller's default, and writes and deletions
 * give false.
 */
#include "platform/profile.h"

#include "platform/regstore.h"

namespace kv {

namespace {

// Shared by the whole process; changing it moves later calls to another program's key.
QString g_program;

// The section's key, or false when no program is set or no section given.
bool SectionPath(const QString& section, QString& path)
{
    if (g_program.isEmpty() || section.isEmpty())
        return false;
    // With program "Ladderon" and section "View" this is Software\Kroveta\325\Ladderon\View.
    path = ProfileKeyPath() + QLatin1Char('\\') + section;
    return true;
}

} // namespace

void SetProfileProgram(const QString& program)
{
    g_program = program;
}

QString ProfileProgram()
{
    return g_program;
}

// Does not check the program name; while that is empty the path ends in a backslash.
QString ProfileKeyPath()
{
    return QLatin1String("Software\\Kroveta\\") + VersionText() + QLatin1Char('\\') + g_program;
}

QString GetProfileString(const QString& section, const QString& entry, const QString& def)
{
    QString path, text;
    if (!SectionPath(section, path)
        || RegStore::ReadString(RegHive::CurrentUser, path, entry, text) != RegStatus::Ok)
        return def;
    return text;
}

int GetProfileInt(const QString& section, const QString& entry, int def)
{
    // Numbers are DWORD values only: a text value gives the default.
    QString path;
    uint32_t number = 0;
    if (!SectionPath(section, path)
        || RegStore::ReadDword(RegHive::CurrentUser, path, entry, number) != RegStatus::Ok)
        return def;
    // Undoes the cast in WriteProfileInt: -1 is stored as 4294967295 and comes back as -1.
    return int(number);
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    QString path;
    return SectionPath(section, path)
        && RegStore::WriteString(RegHive::CurrentUser, path, entry, value) == RegStatus::Ok;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    QString path;
    return SectionPath(section, path)
        && RegStore::WriteDword(RegHive::CurrentUser, path, entry, uint32_t(value)) == RegStatus::Ok;
}

bool DeleteProfileEntry(const QString& section, const QString& entry)
{
    QString path;
    if (!SectionPath(section, path))
        return false;
    const RegStatus status = RegStore::DeleteValue(RegHive::CurrentUser, path, entry);
    // A missing value counts as success, so deleting twice is no error.
    return status == RegStatus::Ok || status == RegStatus::NotFound;
}

bool ReplaceProfileSection(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    QString path;
    if (!SectionPath(section, path))
        return false;
    std::vector<std::pair<QString, RegValue>> values;
    // Values are stored as texts, so an entry written here gives GetProfileInt its default, even
    // when the text is "5".
    for (const auto& entry : entries)
        values.emplace_back(entry.first, RegValue::FromString(entry.second));
    return RegStore::ReplaceKey(RegHive::CurrentUser, path, values) == RegStatus::Ok;
}

bool DeleteProfileSection(const QString& section)
{
    QString path;
    if (!SectionPath(section, path))
        return false;
    // Takes the subkeys along with the section's own values.
    const RegStatus status = RegStore::DeleteTree(RegHive::CurrentUser, path);
    return status == RegStatus::Ok || status == RegStatus::NotFound;
}

} // namespace kv
