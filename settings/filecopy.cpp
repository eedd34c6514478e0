#include "settings/filecopy.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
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
constexpr unsigned kCopyCancelled = kv::IDS_COPY_CANCELLED;
// The shell flag that answers every question of the operation with yes.
constexpr unsigned kNoConfirmation = 0x10;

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

// Whether copying from onto target would replace a file that stays apart
// from it (a file copied onto itself replaces nothing).
bool Replaces(const QFileInfo& from, const QString& target)
{
    const QFileInfo to(target);
    return to.exists() && !to.isDir() && to.canonicalFilePath() != from.canonicalFilePath();
}

// The files of a copy of from to target that are already there.
void CollectReplaced(const QFileInfo& from, const QString& target, const QString& destination, QStringList& replaced)
{
    if (from.isDir()) {
        if (from.canonicalFilePath() == QFileInfo(destination).canonicalFilePath() || !QFileInfo(target).isDir())
            return;
        QDirIterator it(from.absoluteFilePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            CollectReplaced(it.fileInfo(), kv::MatchPathCase(QDir(target).filePath(it.fileName())), destination,
                            replaced);
        }
        return;
    }
    if (Replaces(from, target))
        replaced << target;
}

// Copies a file or a whole folder to target; false at the first failure.
// The destination of the whole copy is passed over when it lies inside a
// folder being copied (a backup made inside the data it backs up). Without
// replace, a file already there stays as it is.
bool CopyEntry(const QFileInfo& from, const QString& target, const QString& destination, bool replace)
{
    if (from.isDir()) {
        if (from.canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
            return true;
        if (!QDir().mkpath(target))
            return false;
        QDirIterator it(from.absoluteFilePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            if (!CopyEntry(it.fileInfo(), kv::MatchPathCase(QDir(target).filePath(it.fileName())), destination, replace))
                return false;
        }
        return true;
    }
    // A file copied onto itself (the same folder on both sides) stays.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == from.canonicalFilePath())
        return true;
    if (!replace && Replaces(from, target))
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
    const auto entriesOf = [](const Source& source) {
        QFileInfoList entries;
        if (source.pattern.isEmpty())
            entries.append(QFileInfo(source.path));
        else if (source.pattern == QLatin1String("*.*"))   // everything in the folder, as the shell took it
            entries = QDir(source.folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        else
            entries = QDir(source.folder).entryInfoList({source.pattern}, QDir::Files | QDir::Hidden);
        return entries;
    };
    // An entry whose name differs only in case is the same file to the
    // programs of the older system: it is replaced.
    const auto targetOf = [&target](const QFileInfo& entry) {
        return kv::MatchPathCase(QDir(target).filePath(entry.fileName()));
    };
    // Unless the caller says that nothing is asked, files already in the
    // folder are replaced only when the user agrees: No keeps them and
    // copies the rest.
    bool replace = true;
    if ((flags & kNoConfirmation) == 0) {
        QStringList replaced;
        for (const Source& source : list)
            for (const QFileInfo& entry : entriesOf(source))
                CollectReplaced(entry, targetOf(entry), target, replaced);
        if (!replaced.isEmpty()) {
            const int answer = kv::MessageBox(
                kv::FormatStr(IDS_REPLACE_FILES, QDir::toNativeSeparators(target), int(replaced.size()),
                              QDir::toNativeSeparators(replaced.first())),
                kv::MsgYesNoCancel | kv::MsgIconQuestion | kv::MsgDefButton2);
            if (answer == kv::AnsCancel) {
                // The sources as local paths: a stored backslash would name
                // no file here.
                QStringList shown;
                for (const QString& stored : sources)
                    shown << kv::MapStoredPath(stored);
                throw CICException(kCopyCancelled, QDir::toNativeSeparators(shown.join(QStringLiteral(", "))),
                                   destination);
            }
            replace = answer == kv::AnsYes;
        }
    }
    for (const Source& source : list) {
        for (const QFileInfo& entry : entriesOf(source)) {
            const QString to = targetOf(entry);
            // A move leaves what it did not copy where it was.
            QStringList kept;
            if (!replace && move)
                CollectReplaced(entry, to, target, kept);
            bool ok = CopyEntry(entry, to, target, replace);
            if (ok && move && kept.isEmpty())
                ok = RemoveEntry(entry);
            if (!ok)
                throw CICException(kCopyFailed, QDir::toNativeSeparators(source.path), destination);
        }
    }
}

} // namespace kv
