#include "settings/filecopy.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/textfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

constexpr int kMaxSourceList = kv::kMaxCopySourceList;
constexpr unsigned kCopyFailed = kv::IDS_COPY_FAILED;
constexpr unsigned kFolderNotMade = kv::IDS_FOLDER_NOT_MADE;

QString WithoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Copies the file beside the target and renames it into place only when it
// is whole: a copy that fails half-way (a full disk, an unreadable source)
// leaves an earlier copy of the file as it was. The copy gets the source's
// permissions.
bool CopyFileWhole(const QFileInfo& from, const QString& target)
{
    QFile source(from.absoluteFilePath());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const bool written = kv::WriteFileAtomically(target, [&source](QIODevice& out) {
        std::vector<char> buffer(size_t(1) << 16);
        for (;;) {
            const qint64 read = source.read(buffer.data(), qint64(buffer.size()));
            if (read < 0)
                throw CUserException();
            if (read == 0)
                return;
            if (out.write(buffer.data(), read) != read)
                throw CUserException();
        }
    });
    return written && QFile::setPermissions(target, source.permissions());
}

// Copies a file or a whole folder to target; false at the first failure.
// The destination of the whole copy is passed over when it lies inside a
// folder being copied (a backup made inside the data it backs up).
bool CopyEntry(const QFileInfo& from, const QString& target, const QString& destination)
{
    if (from.isDir()) {
        if (from.canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
            return true;
        if (!QDir().mkpath(target))
            return false;
        QDirIterator it(from.absoluteFilePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            if (!CopyEntry(it.fileInfo(), QDir(target).filePath(it.fileName()), destination))
                return false;
        }
        return true;
    }
    // A file copied onto itself (the same folder on both sides) stays.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == from.canonicalFilePath())
        return true;
    return CopyFileWhole(from, target);
}

bool RemoveEntry(const QFileInfo& info)
{
    return info.isDir() ? QDir(info.absoluteFilePath()).removeRecursively() : QFile::remove(info.absoluteFilePath());
}

} // namespace

namespace kv {

void CopyFilesToFolder(bool move, const QStringList& sources, const QString& destination, unsigned flags)
{
    (void)flags;   // nothing is ever asked: the copies overwrite
    // The sources in the shell operation's one zero-separated list.
    struct Source
    {
        QString path;
        QString folder;
        QString pattern;
    };
    std::vector<Source> list;
    unsigned position = 0;
    for (const QString& stored : sources) {
        QString path = kv::LocalPath(stored);
        const qsizetype wild = path.indexOf(QStringLiteral("/*."));
        const QString tested = wild >= 0 ? path.left(wild) : path;
        if (!QFileInfo::exists(tested))
            continue;
        path = WithoutTrailingSeparators(path);
        const int length = int(path.size());
        if (position + unsigned(length) + 2 > unsigned(kMaxSourceList))
            throw CICException(QStringLiteral("ERROR: max_length = %d uPos = %u length = %d"), kMaxSourceList,
                               position, length);
        position += unsigned(length) + 1;
        list.push_back({path, wild >= 0 ? tested : QString(), wild >= 0 ? path.mid(wild + 1) : QString()});
    }
    const QString target = WithoutTrailingSeparators(kv::LocalPath(destination));
    if (!QFileInfo(target).isDir() && !CreateDirectoryChain(target))
        throw CICException(kFolderNotMade, destination);
    if (target.size() > kMaxSourceList - 2)
        throw CICException(QStringLiteral("max = %d uPos = %u length = %d"), kMaxSourceList, 0u, int(target.size()));
    for (const Source& source : list) {
        QFileInfoList entries;
        if (source.pattern.isEmpty())
            entries.append(QFileInfo(source.path));
        else if (source.pattern == QLatin1String("*.*"))   // everything in the folder, as the shell took it
            entries = QDir(source.folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        else
            entries = QDir(source.folder).entryInfoList({source.pattern}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            // An entry whose name differs only in case is the same file to
            // the programs of the older system: it is replaced.
            const QString to = kv::MatchPathCase(QDir(target).filePath(entry.fileName()));
            bool ok = CopyEntry(entry, to, target);
            if (ok && move)
                ok = RemoveEntry(entry);
            if (!ok)
                throw CICException(kCopyFailed, QDir::toNativeSeparators(source.path), destination);
        }
    }
}

} // namespace kv
