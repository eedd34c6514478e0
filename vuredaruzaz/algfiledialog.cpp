/*
 * Works out the start folder, the filter list and the version behind a filter for an algorithm
 * file dialog, as plain functions without shared state.
 */
#include "vuredaruzaz/algfiledialog.h"

#include "platform/strings.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString AlgorithmDialogFolder(const QString& fileName, const QString& lastFolder, const QString& algorithmPath,
                              bool keepOtherFolders)
{
    QString folder;
    if (!fileName.isEmpty())
        folder = QFileInfo(QDir::fromNativeSeparators(fileName)).path();
    // QFileInfo gives "." for a bare name such as "coat.cnstr", which tells nothing about a
    // folder, so the last folder steps in.
    if (folder.isEmpty() || folder == QLatin1String("."))
        folder = QDir::fromNativeSeparators(lastFolder);
    const QString algorithms = QDir::fromNativeSeparators(algorithmPath);
    // Nothing remembered yet: the algorithm folder, not the current one.
    if (folder.isEmpty() || (!keepOtherFolders && !folder.contains(algorithms, Qt::CaseInsensitive)))
        folder = algorithms;
    return folder;
}

int FileVersionOfFilter(int filter)
{
    if (filter == 2)
        return 22;
    // Filter 3 gives 20 and filter 12 gives 11; version 21 has no filter.
    if (filter >= 3 && filter <= 12)
        return 23 - filter;
    return 23;
}

QString WithAlgorithmExtension(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".cnstr") : path;
}

QStringList AlgorithmFileFilters(bool save)
{
    QStringList filters{LoadStr(IDS_ALGORITHM_FILTER)};
    // The first filter holds position 1, so these land on 2 to 12, the numbers FileVersionOfFilter
    // expects.
    if (save)
        for (int filter = 2; filter <= 12; ++filter)
            filters.append(FormatStr(IDS_ALGORITHM_VERSION_FILTER, FileVersionOfFilter(filter)));
    filters.append(LoadStr(IDS_ALL_FILES_FILTER));
    return filters;
}

} // namespace kv
