/*
 * Packs local files into a zip archive and lists the names in one, both through libzip.
 * WriteZipArchive first registers the entries; the data is read and written in zip_close, so an
 * error in a file's content shows up only there. Failures after opening go through one helper that
 * discards the archive.
 */
#include "platform/ziparchive.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace kv {

namespace {

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// zip_open gives a bare code; its text needs an error of its own.
bool OpenFailed(int code, QString* error)
{
    zip_error_t reason;
    zip_error_init_with_code(&reason, code);
    if (error != nullptr)
        *error = ZipErrorText(&reason);
    // The text was copied into a QString before this frees the error.
    zip_error_fini(&reason);
    return false;
}

} // namespace

bool WriteZipArchive(const QString& path, const QList<ZipEntry>& entries, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    int code = 0;
    // libzip writes a temporary file beside the target and renames it over
    // the target in zip_close; a failure there removes the temporary file.
    zip_t* archive = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        return OpenFailed(code, error);
    const auto fail = [&](const QString& text) {
        if (error != nullptr)
            *error = text;
        // Frees the archive without writing; text already holds a copy of the message that
        // belonged to it.
        zip_discard(archive);
        return false;
    };
    for (const ZipEntry& entry : entries) {
        if (!QFileInfo(entry.file).isFile())
            return fail(QStringLiteral("cannot read ") + entry.file);
        // From offset 0, with -1 for the whole length.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.file).constData(), 0, -1);
        if (source == nullptr)
            return fail(ZipErrorText(zip_get_error(archive)));
        if (zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // The archive owns the source only after a successful add; until then it must be freed
            // here. A repeated name replaces the earlier entry.
            zip_source_free(source);
            return fail(ZipErrorText(zip_get_error(archive)));
        }
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0)
        return fail(ZipErrorText(zip_get_error(archive)));
    return true;
}

bool ListZipArchive(const QString& path, QStringList* names, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr)
        return OpenFailed(code, error);
    // Cleared only after a successful open: a failure leaves the caller's list as it was.
    names->clear();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names->append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
    zip_discard(archive);
    return true;
}

} // namespace kv
