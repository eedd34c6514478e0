/*
 * Cuts path texts into parts and does the file work built on them. The cutting functions go
 * through SplitPath, and GetMaxNumberedFileTitle and SaveObjectToFile use them before they touch
 * the disk. Loading and saving put a CArchive over the file and leave the content to the object's
 * Serialize. Loading reports a CException as false, while saving throws and replaces the target
 * only at the very end.
 */
#include "geometry/pathfunctions.h"

#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/strings.h"
#include "platform/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace {

enum : unsigned {
    IDS_CANNOT_OPEN_FOR_WRITING = 2004,
    IDS_CANNOT_CREATE_FOLDER = 2143,
};

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The four parts of a path as the C run-time's splitter gives them.
struct PathParts
{
    QString drive, folder, name, extension;
};

// Cuts at the last separator and then at the last dot behind it, so the four parts joined give the
// path back. "C:\a\b.c.txt" gives "C:", "\a\", "b.c" and ".txt"; "/a.b/c" has no extension, and
// ".txt" is an extension with an empty name.
PathParts SplitPath(const QString& path)
{
    PathParts p;
    qsizetype pos = 0;
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) {
        p.drive = path.left(2);
        pos = 2;
    }
    qsizetype lastSep = -1;
    for (qsizetype i = pos; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            lastSep = i;
    if (lastSep >= 0) {
        p.folder = path.mid(pos, lastSep + 1 - pos);
        pos = lastSep + 1;
    }
    const QString rest = path.mid(pos);
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        p.name = rest.left(dot);
        p.extension = rest.mid(dot);
    } else {
        p.name = rest;
    }
    return p;
}

} // namespace

QString GetPathFileName(const QString& path)
{
    return SplitPath(path).name;
}

QString GetPathExtension(const QString& path)
{
    return SplitPath(path).extension;
}

QString GetPathFolder(const QString& path)
{
    const PathParts p = SplitPath(path);
    return p.drive + p.folder;
}

QString GetPathFolderNoSlash(const QString& path)
{
    QString folder = GetPathFolder(path);
    // The root "/" has no shorter name.
    if (folder.size() > 1 && IsSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

QString GetPathWithoutExtension(const QString& path)
{
    const PathParts p = SplitPath(path);
    return p.drive + p.folder + p.name;
}

QString GetFileNameWithExtension(const QString& path)
{
    const PathParts p = SplitPath(path);
    return p.name + p.extension;
}

bool IsPathInFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return true;
    QString f = folder;
    // The added separator keeps "/ab/x" out of "/a". It is a backslash only for a folder written
    // with backslashes alone.
    if (!IsSeparator(f.back()))
        f += (f.contains(QLatin1Char('\\')) && !f.contains(QLatin1Char('/'))) ? QLatin1Char('\\') : QLatin1Char('/');
    return path.size() >= f.size() && QStringView(path).left(f.size()).compare(f, Qt::CaseInsensitive) == 0;
}

// An existing file loses its content here, so this suits only a file about to be written anew.
bool TestCreateFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.close();
    return true;
}

bool CreateDirectoryChain(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    const QFileInfo info(p);
    if (info.exists()) {
        if (info.isDir())
            return true;
        errno = EEXIST;
        return false;
    }
    const qsizetype sep = p.lastIndexOf(QLatin1Char('/'));
    // Parents are made first: "/a/b/c" asks for "/a/b", which asks for "/a". An existing folder,
    // the root or a bare name ends the recursion, and the errno of the level that failed is left
    // for the caller.
    if (sep > 0 && !CreateDirectoryChain(p.left(sep)))
        return false;
    if (::mkdir(QFile::encodeName(p).constData(), 0777) == 0)
        return true;
    // Made by someone else meanwhile.
    return errno == EEXIST && QFileInfo(p).isDir();
}

int GetMaxNumberedFileTitle(const QString& pattern)
{
    const QString folder = GetPathFolder(pattern);
    QString mask = GetFileNameWithExtension(pattern);
    if (mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");   // also names without a dot, as the wildcard means there
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QFileInfoList entries =
        dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    long long best = 0;
    for (const QFileInfo& e : entries) {
        const long long n = kv::ParseLong(GetPathFileName(e.fileName()));
        // Starting from 0 leaves negative numbers out, and greater ones stop at INT_MAX; "7.dat"
        // and "12.dat" give 12.
        best = std::max(best, std::min<long long>(n, INT_MAX));
    }
    return int(best);
}

bool ReadTextLines(const QString& path, QStringList& lines, int maxLines)
{
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    bytes.replace("\r\n", "\n");
    constexpr qsizetype kPiece = 999;
    qsizetype pos = 0;
    while (pos < bytes.size() && (maxLines < 1 || lines.size() < maxLines)) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        // Cutting by bytes splits no character, since Windows-1251 has one byte for each. A line
        // of 1500 bytes and its line feed arrives as 999 and 502 bytes, and each piece counts
        // towards maxLines.
        end = std::min(end, pos + kPiece);
        lines.append(kv::FromCp1251(bytes.mid(pos, end - pos)));
        pos = end;
    }
    return true;
}

bool LoadObjectFromFile(CObject& object, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    try {
        CArchive ar(&f, CArchive::load, path);
        object.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

void SaveObjectToFile(CObject& object, const QString& path)
{
    const QString folder = GetPathFolderNoSlash(path);
    // Makes one level only, so the folder's own parent must exist. A bare file name has an empty
    // folder and skips this.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw CICException(IDS_CANNOT_CREATE_FOLDER, folder);
    kv::CheckedSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, path);
    try {
        CArchive ar(&f, CArchive::store, path);
        object.Serialize(ar);
        // Pushes out the buffered bytes while a failure still lands in the catch below and before
        // the file is committed.
        ar.Flush();
    } catch (...) {
        f.cancelWriting();
        throw;
    }
    if (!f.CommitChecked())
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, path);
}
