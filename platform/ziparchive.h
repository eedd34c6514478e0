#pragma once
// Zip archives through libzip: a new archive of files, each under the name
// it is to have inside. The archive is written beside its place and put
// there only when it is whole, so a failed write leaves the old file (or
// none) and no part of the new one.

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct ZipEntry
{
    QString file;   // the local file to pack
    QString name;   // its name in the archive ("/" between folders)
};

// Writes the archive with the entries in order (deflated, names in UTF-8).
// False with the reason in error (when given) when a file cannot be read
// or the archive cannot be written.
bool WriteZipArchive(const QString& path, const QList<ZipEntry>& entries, QString* error = nullptr);

// The names of an archive's entries in their order; false when it cannot
// be opened as a zip archive.
bool ListZipArchive(const QString& path, QStringList* names, QString* error = nullptr);

} // namespace kv
