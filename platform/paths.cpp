/*
 * Turns paths written with backslashes, drive letters or server names into paths of this system,
 * and offers file helpers beside that. LocalPath works in two stages: MapStoredPath handles the
 * text alone and picks a root, then MatchPathCase walks the result against the disk. The roots
 * come from a shared override table behind a mutex, then from the environment, then from a default
 * below the suite's data folder, and are looked up anew at each mapping. IsPlainNameInside uses
 * the same case-blind folder search for a single name.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <mutex>
#include <sys/stat.h>
#include <fcntl.h>

namespace kv {
namespace {

// The mutex guards both members. Readers copy a root out while they hold it, so no reference into
// the table outlives the lock.
struct RootOverrides
{
    std::mutex mutex;
    QHash<char16_t, QString> drives;   // by lower-case letter
    QString unc;
};

// Built at the first call, so a root can be set even while other static objects are still being
// initialized.
RootOverrides& Overrides()
{
    static RootOverrides overrides;
    return overrides;
}

// QChar::isLetter would also accept letters outside A to Z, which name no drive.
bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString SuiteDataFolder()
{
    return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                    QStringLiteral("kroveta"));
}

// Runs of "/" become one.
QString CollapseSeparators(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        // Compares with the output, not the input, so "a///b" gives "a/b".
        if (c == u'/' && out.endsWith(u'/'))
            continue;
        out += c;
    }
    return out;
}

QString StripLeadingSeparators(const QString& path)
{
    qsizetype i = 0;
    while (i < path.size() && path[i] == u'/')
        ++i;
    return path.mid(i);
}

// The part of a path below a root: "." goes, ".." takes the name before it
// away, and a ".." at the root stays at the root (a root has no parent).
QString BelowRoot(const QString& rest)
{
    // For "/a/./b/../c/" the list goes [a], [a, b], [a], [a, c], and the result is "a/c/".
    QStringList kept;
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    QString out = kept.join(u'/');
    // The split loses a final slash, so it is put back, except on an empty result: "/../" gives
    // "", and JoinPath then returns the root unchanged.
    if (rest.endsWith(u'/') && !out.isEmpty())
        out += u'/';
    return out;
}

// The first entry of folder equal to name ignoring case, in name order.
QString FindNoCase(const QString& folder, const QString& name)
{
    // An empty folder is the start of a relative path and means the current directory.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Hidden and system entries take part too, otherwise dot files and dangling links would go
    // unmatched.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

bool Exists(const QString& path)
{
    // The link's own look first: for what is no link it also tells
    // whether the entry is there, without a second look.
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// Strictly below folder (both canonical).
bool IsBelow(const QString& folder, const QString& path)
{
    // The closing slash keeps "/data/ab" from counting as below "/data/a".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    qsizetype end = folder.size();
    // The root "/" shrinks to an empty text here, so joining it with "usr" gives "/usr" and not
    // "//usr".
    while (end > 0 && folder[end - 1] == u'/')
        --end;
    return folder.left(end) + u'/' + StripLeadingSeparators(name);
}

void SetDriveRoot(QChar drive, const QString& root)
{
    RootOverrides& o = Overrides();
    std::lock_guard lock(o.mutex);
    // Lower case here and in DriveRoot, so 'C' and 'c' reach the same entry.
    const char16_t key = drive.toLower().unicode();
    if (root.isEmpty())
        o.drives.remove(key);
    else
        o.drives.insert(key, root);
}

QString DriveRoot(QChar drive)
{
    const QChar lower = drive.toLower();
    {
        RootOverrides& o = Overrides();
        std::lock_guard lock(o.mutex);
        const auto it = o.drives.constFind(lower.unicode());
        if (it != o.drives.constEnd())
            return *it;
    }
    // Drive 'c' reads KROVETA_DRIVE_C. An unset variable and an empty one both come back as an
    // empty string and lead on to the default.
    const QString env = qEnvironmentVariable(
        (QStringLiteral("KROVETA_DRIVE_") + drive.toUpper()).toLatin1().constData());
    if (!env.isEmpty())
        return env;
    return JoinPath(SuiteDataFolder(), QStringLiteral("drives/") + lower);
}

void SetUncRoot(const QString& root)
{
    RootOverrides& o = Overrides();
    std::lock_guard lock(o.mutex);
    o.unc = root;
}

QString UncRoot()
{
    {
        RootOverrides& o = Overrides();
        std::lock_guard lock(o.mutex);
        if (!o.unc.isEmpty())
            return o.unc;
    }
    const QString env = qEnvironmentVariable("KROVETA_UNC_ROOT");
    if (!env.isEmpty())
        return env;
    return JoinPath(SuiteDataFolder(), QStringLiteral("unc"));
}

QString MapStoredPath(const QString& storedPath)
{
    QString p = storedPath;
    // Must be decided before the backslashes are replaced: afterwards "\temp" and the local path
    // "/temp" look alike, and the local one would move under drive C.
    const bool rootedOnDrive = p.startsWith(u'\\') && !p.startsWith(QStringLiteral("\\\\"));
    p.replace(u'\\', u'/');

    // "\\?\UNC\srv\x" is "//?/UNC/srv/x" by now, shrinks to "UNC/srv/x" and becomes "//srv/x",
    // which the server branch below takes. "\\?\C:\x" becomes "C:/x" for the drive branch.
    if (p.startsWith(QStringLiteral("//?/"))) {
        p.remove(0, 4);
        if (p.startsWith(QStringLiteral("UNC/"), Qt::CaseInsensitive))
            p.replace(0, 4, QStringLiteral("//"));
    }

    // "C:\a\..\b" passes "/a/../b" to BelowRoot and ends as the root of c plus "/b".
    if (p.size() >= 2 && p[1] == u':' && IsAsciiLetter(p[0]))
        return JoinPath(DriveRoot(p[0]), BelowRoot(p.mid(2)));
    // A third slash means there is no server name, so "///x" falls through and collapses to "/x".
    if (p.startsWith(QStringLiteral("//")) && p.size() > 2 && p[2] != u'/')
        return JoinPath(UncRoot(), BelowRoot(p.mid(2)));
    if (rootedOnDrive)
        return JoinPath(DriveRoot(u'c'), BelowRoot(p));
    return CollapseSeparators(p);
}

QString MatchPathCase(const QString& localPath)
{
    if (localPath.isEmpty() || Exists(localPath))
        return localPath;
    const bool absolute = localPath.startsWith(u'/');
    const bool trailing = localPath.endsWith(u'/') && localPath.size() > 1;
    const QStringList parts = localPath.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString exact = JoinPath(current, part);
        // "." and ".." are no entries to search for; they stay in the path for the file system to
        // resolve. An exact name wins over one that differs in case.
        if (part == u"." || part == u".." || Exists(exact)) {
            current = exact;
            continue;
        }
        const QString found = FindNoCase(current, part);
        // With just "/data/docs" on disk, "/data/Docs/New/F.txt" becomes "/data/docs/New/F.txt":
        // "Docs" is matched, "New" is not, and the rest is appended untouched.
        if (found.isEmpty()) {
            // Nothing further can match: keep the rest as given.
            current = JoinPath(current, parts.sliced(i).join(u'/'));
            break;
        }
        current = JoinPath(current, found);
    }
    if (trailing)
        current += u'/';
    return current;
}

QString LocalPath(const QString& storedPath)
{
    return MatchPathCase(MapStoredPath(storedPath));
}

bool MakeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    // The answer comes from the disk and not from mkpath: a folder that was there already counts
    // as success, a plain file of that name does not.
    return QFileInfo(path).isDir();
}

QDateTime FileModificationTime(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QDateTime();
    return info.lastModified();
}

bool SetFileModificationTime(const QString& path, const QDateTime& time)
{
    if (!time.isValid())
        return false;
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;   // access time stays
    // Division rounds toward zero, but tv_nsec must lie between 0 and 999999999. For -1500 ms this
    // gives -1 s and -500000000 ns, which the correction below turns into -2 s and 500000000 ns.
    times[1].tv_sec = ms / 1000;
    times[1].tv_nsec = (ms % 1000) * 1000000;
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    // With flags 0 a symbolic link is followed, so its target gets the time.
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A zero character would end the name early in system calls that take C strings, so the name
// checked and the name used would differ.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool IsPlainNameInside(const QString& folder, const QString& name, QString* fullPath)
{
    if (!IsPlainName(name) || folder.isEmpty())
        return false;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return false;
    QString candidate = JoinPath(folder, name);
    QFileInfo info(candidate);
    // The case-blind search runs when nothing has the exact name. If it finds nothing either, the
    // check still passes with the name as given, so a caller can create a new file.
    if (!info.isSymLink() && !info.exists()) {
        const QString found = FindNoCase(folder, name);
        if (!found.isEmpty()) {
            candidate = JoinPath(folder, found);
            info.setFile(candidate);
        }
    }
    // A plain name that is no link lies in the folder itself; a link may
    // lead anywhere, and a dangling one would create its target.
    if (info.isSymLink()) {
        // canonicalFilePath is empty for a target that does not exist, so a dangling link is
        // refused here along with one that leads outside the folder.
        const QString canonicalFolder = folderInfo.canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonicalFolder.isEmpty() || canonical.isEmpty() || !IsBelow(canonicalFolder, canonical))
            return false;
    }
    // Written on success alone; after a refusal the caller's string is unchanged.
    if (fullPath)
        *fullPath = candidate;
    return true;
}

QString UserFolderPath(UserFolder folder)
{
    switch (folder) {
    case UserFolder::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case UserFolder::Pictures:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case UserFolder::Data:
        return SuiteDataFolder();
    case UserFolder::Config:
        return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                        QStringLiteral("kroveta"));
    case UserFolder::Temp:
        return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    }
    // Reached for a value that is none of the enumerators.
    return QString();
}

} // namespace kv
