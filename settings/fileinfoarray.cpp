/*
 * Collects the files and folders below a directory into an array of file records, kept sorted
 * while it grows. AddDir walks the tree, turns each accepted entry into a record with Create and
 * passes it to AddFileInfo, which finds its place. Every level of the recursion adds to the same
 * array and shares one stop flag and one counter. Stopping early keeps the records gathered so
 * far.
 */
#include "settings/fileinfoarray.h"

#include "platform/filestatus.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace {

int64_t TimeValue(const QDateTime& t)
{
    // 0 stands for "no usable time". Dates from 1900 to 1969 pass and give negative seconds.
    if (!t.isValid() || t.date().year() < 1900)
        return 0;
    return t.toSecsSinceEpoch();
}

bool EndsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

// Folder masks match like the stored lists expect: letter case ignored, and
// "*.*" matches names without a dot too.
QRegularExpression MaskPattern(const QString& mask)
{
    const QString m = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    QString rx;
    // Everything but the two wildcards is escaped: "*.dat" becomes ".*\.dat", and the anchoring
    // then keeps "a.dat.bak" from matching.
    for (const QChar c : m) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

QFileInfoList Entries(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
}

bool Stopped(const std::atomic<bool>* stopFlag)
{
    return stopFlag && stopFlag->load();
}

} // namespace

void CFileInfo::Create(const QFileInfo& entry, const QString& folder, uint32_t userValue)
{
    m_dwUserValue = userValue;
    // Joined without a separator, so folder must already end with one, as AddDir's base does.
    m_strFilePath = folder + entry.fileName();
    uint32_t attr = 0;
    if (entry.isDir())
        attr |= attrDirectory;
    else
        attr |= attrArchive;
    if (!entry.isWritable())
        attr |= attrReadOnly;
    if (entry.isHidden())
        attr |= attrHidden;
    m_dwAttributes = attr;
    m_nSize = entry.isDir() ? 0 : static_cast<uint64_t>(entry.size());
    // The creation time a file keeps across its saves; not every file
    // system keeps one: the status change time stands in for it there.
    const int64_t born = entry.isDir() ? 0 : kv::CreatedSecs(entry.absoluteFilePath());
    // Folders have born 0 and so start with birthTime(); the change time is used only if that is
    // invalid too.
    QDateTime created = born > 0 ? QDateTime::fromSecsSinceEpoch(born) : entry.birthTime();
    if (!created.isValid())
        created = entry.metadataChangeTime();
    m_timeCreation = TimeValue(created);
    m_timeLastAccess = TimeValue(entry.lastRead());
    m_timeLastWrite = TimeValue(entry.lastModified());
}

QString CFileInfo::GetFileTitle() const
{
    // Without a separator both searches give -1, and mid(0) takes the whole string. Only the last
    // extension goes: "a.tar.gz" gives "a.tar", and ".profile" an empty title.
    const qsizetype slash = std::max(m_strFilePath.lastIndexOf(QLatin1Char('/')),
                                     m_strFilePath.lastIndexOf(QLatin1Char('\\')));
    QString name = m_strFilePath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

int CFileInfoArray::AddDir(const QString& folder, const QString& mask, bool recurse, int order,
                           bool includeFolders, const std::atomic<bool>* stopFlag,
                           std::atomic<int32_t>* counter)
{
    // An empty folder stays empty; adding the slash would turn it into the root "/".
    const QString base = folder.isEmpty() || EndsWithSeparator(folder) ? folder : folder + QLatin1Char('/');
    int count = 0;

    if (recurse) {
        // Subfolders are handled before this folder's own matches, and the mask is not applied to
        // them here, so files deep in the tree are found whatever their folders are called.
        for (const QFileInfo& entry : Entries(base)) {
            if (entry.isDir()) {
                if (includeFolders) {
                    CFileInfo info;
                    info.Create(entry, base);
                    AddFileInfo(info, order);
                    ++count;
                }
                // A linked folder may lead back up the tree: it is not entered.
                if (!entry.isSymLink())
                    count += AddDir(base + entry.fileName() + QLatin1Char('/'), mask, recurse, order,
                                    includeFolders, stopFlag, counter);
            }
            // A stop noticed in a nested call ends this loop as well, since the same flag is read
            // at each level.
            if (Stopped(stopFlag))
                break;
        }
    }

    if (!Stopped(stopFlag)) {
        const QRegularExpression pattern = MaskPattern(mask);
        for (const QFileInfo& entry : Entries(base)) {
            if (pattern.match(entry.fileName()).hasMatch() && (!entry.isDir() || includeFolders)) {
                CFileInfo info;
                info.Create(entry, base);
                AddFileInfo(info, order);
                ++count;
                // Raised as files are found, so another thread can follow the progress. It counts
                // files only, whereas the returned count includes folders.
                if (counter && !entry.isDir())
                    counter->fetch_add(1);
            }
            if (Stopped(stopFlag))
                break;
        }
    }
    return count;
}

int CFileInfoArray::AddFileInfo(const CFileInfo& info, int order)
{
    // Tells whether info belongs before cur. Equality stops too, so a new record lands ahead of
    // its equals: adding size 20 ascending to 10, 20, 30 gives index 1. An order not listed never
    // stops and appends.
    auto stops = [&](const CFileInfo& cur) {
        switch (order) {
        case orderSizeAsc: return cur.m_nSize >= info.m_nSize;
        case orderSizeDesc: return cur.m_nSize <= info.m_nSize;
        case orderPathAsc: return cur.m_strFilePath.compare(info.m_strFilePath) >= 0;
        case orderPathDesc: return cur.m_strFilePath.compare(info.m_strFilePath) <= 0;
        case orderCreationAsc: return cur.m_timeCreation >= info.m_timeCreation;
        case orderCreationDesc: return cur.m_timeCreation <= info.m_timeCreation;
        default: return false;
        }
    };
    qsizetype i = 0;
    // The scan relies on the array already being sorted by the same order; mixing orders in one
    // array makes the position meaningless. Each insertion walks from the front, so the cost grows
    // with the square of the number of entries.
    while (i < size() && !stops(at(i)))
        ++i;
    insert(i, info);
    // The index holds only until the next insertion at or before it.
    return static_cast<int>(i);
}
