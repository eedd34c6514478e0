#pragma once
// The rules of the algorithm file dialog: where it starts, which filters
// it offers and which file version a Save As filter writes.

#include <QString>
#include <QStringList>

namespace kv {

enum : unsigned {
    IDS_ALGORITHM_FILTER = 17100,           // "Алгоритм (*.cnstr)"
    IDS_ALGORITHM_VERSION_FILTER = 17101,   // "Алгоритм, версия файла %d (*.cnstr)"
    IDS_SAVE_AS_TITLE = 61441,
    IDS_ALL_FILES_FILTER = 61442,
    IDS_SAVE_COPY_AS_TITLE = 61444,
};

// The folder of the given file; without one the folder used last, and
// without that the algorithm folder. A folder whose text does not hold the
// algorithm folder gives way to it unless the settings keep folders from
// elsewhere.
QString AlgorithmDialogFolder(const QString& fileName, const QString& lastFolder, const QString& algorithmPath,
                              bool keepOtherFolders);

// The file version the n-th filter (from 1) of the save dialog writes:
// 1 the current one (23), 2 → 22, 3 to 12 → 23 − n; others the current.
int FileVersionOfFilter(int filter);

// A name typed without an extension takes the algorithm's ".cnstr"; the
// Open dialog's filter would hide the file otherwise.
QString WithAlgorithmExtension(const QString& path);

// The dialog's filters: the current layout, for a save the older ones
// (22 down to 11) too, then all files.
QStringList AlgorithmFileFilters(bool save);

} // namespace kv
