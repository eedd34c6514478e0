#pragma once
// Paths: stored paths from documents and settings of the older system made
// local, folder joins and creation, file times, the "stays inside this
// folder" check for names that come from outside, and the user's folders.
//
// Stored paths may carry backslashes, drive letters and "\\server\share"
// names. LocalPath turns one into a local path by these rules (the stored
// text itself is never changed; callers keep it as it was):
//   1. Every "\" becomes "/"; runs of separators become one, except the
//      two that begin a server name.
//   2. A leading "\\?\" (long-path form) is dropped; "\\?\UNC\server\..."
//      is the server form "\\server\...".
//   3. "X:\rest", "X:rest" and "X:" (drive letter X, any case) become
//      DriveRoot('x') + "/rest". DriveRoot is, in this order: the root set
//      by SetDriveRoot, the environment variable KROVETA_DRIVE_X (upper
//      case letter), or $XDG_DATA_HOME/kroveta/drives/x (lower case).
//   4. "\\server\share\rest" becomes UncRoot() + "/server/share/rest".
//      UncRoot is the root set by SetUncRoot, the environment variable
//      KROVETA_UNC_ROOT, or $XDG_DATA_HOME/kroveta/unc.
//   5. "\rest" (the root of the current drive) is taken as on drive C:.
//      Under the roots of rules 3 to 5, "." is dropped and ".." takes the
//      name before it away; a ".." at the root stays there, as a drive
//      root has no parent.
//   6. A path that begins with "/" is already local and keeps its form;
//      a relative path stays relative.
//   7. Then, component by component, a name that does not exist exactly is
//      replaced by an entry of its folder that equals it ignoring case (the
//      first such entry in name order); from the first component that
//      matches nothing on, the rest is kept as it stands.

#include <QDateTime>
#include <QString>

namespace kv {

// Rules 1 to 7.
QString LocalPath(const QString& storedPath);
// Rules 1 to 6 only: no look at the file system.
QString MapStoredPath(const QString& storedPath);
// Rule 7 alone, for a local path.
QString MatchPathCase(const QString& localPath);

// Overrides of the roots of rules 3 and 4; an empty root goes back to the
// default.
void SetDriveRoot(QChar drive, const QString& root);
QString DriveRoot(QChar drive);
void SetUncRoot(const QString& root);
QString UncRoot();

// folder + "/" + name with exactly one separator between them; an empty
// part gives the other one unchanged.
QString JoinPath(const QString& folder, const QString& name);

// Makes a folder and its missing parents; true when it exists afterwards.
bool MakeFolder(const QString& path);

// Modification time of a file or folder (local time); invalid when missing.
QDateTime FileModificationTime(const QString& path);
bool SetFileModificationTime(const QString& path, const QDateTime& time);

// A plain file name: not empty, not "." or "..", no "/" or "\", no zero
// character.
bool IsPlainName(const QString& name);

// The check for every name that comes from a document, an import or a user
// and must name a file inside a known folder: the name is plain and the
// canonical path (symbolic links followed) lies inside the folder's
// canonical path. When the exact name is missing, an entry of the folder
// that equals it ignoring case is taken (rule 7). fullPath receives
// JoinPath(folder, name found) when the check passes. The folder must exist.
bool IsPlainNameInside(const QString& folder, const QString& name, QString* fullPath = nullptr);

// The user's folders. Data and Config are the suite's own subfolders
// ($XDG_DATA_HOME/kroveta, $XDG_CONFIG_HOME/kroveta); none is created here.
enum class UserFolder { Documents, Pictures, Data, Config, Temp };
QString UserFolderPath(UserFolder folder);

} // namespace kv
