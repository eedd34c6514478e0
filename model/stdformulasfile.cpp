/*
 * Turns a formula table and its size-sign set reference into one file and back. Writing puts a
 * fixed head (signature, version, units code) before the two archives; reading takes the whole
 * file into memory, checks the head byte by byte and hands the remainder to an archive. Both
 * directions change the serialization flags of the caller's objects for the duration and put the
 * old values back afterwards.
 */
#include "model/stdformulasfile.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "model/formulas.h"
#include "model/model.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/textfiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const char kSignature[] = "kvstdformul";
constexpr unsigned kSignatureLength = 11;

} // namespace

QString StandardFormulasPath(const QString& folder, const QString& name)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name + QStringLiteral(".stdfrm");
}

void SaveStandardFormulas(CICFormulas& formulas, CICModelLadderon& set, const QString& path)
{
    const QString folder = GetPathFolderNoSlash(path);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !CreateDirectoryChain(folder))
        throw CICException(2143u, folder);
    kv::CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CICException(2004u, path);
    bool written = false;
    // The flags belong to the caller's objects, so their values are kept here and put back after
    // success and failure alike; that is why the block below catches everything and the error is
    // thrown after the restoring.
    const int allFields = formulas.m_bAllFields;
    const int storeUnicode = formulas.m_bStoreUnicode;
    const int setUnicode = set.m_bUnicode;
    try {
        CArchive ar(&file, CArchive::store, path);
        ar.Write(kSignature, kSignatureLength);
        ar << uint16_t(kStdFormulasVersion);
        ar << int32_t(formulas.GetUnitsIndex());
        formulas.m_bAllFields = 1;
        formulas.m_bStoreUnicode = 1;
        set.m_bUnicode = 1;
        formulas.Serialize(ar);
        set.Serialize(ar);
        // Flushing comes before the mark, so an error while the last buffered bytes go out still
        // counts as a failed write.
        ar.Flush();
        written = true;
    } catch (...) {
    }
    formulas.m_bAllFields = allFields;
    formulas.m_bStoreUnicode = storeUnicode;
    set.m_bUnicode = setUnicode;
    if (!written || !file.CommitChecked()) {
        file.cancelWriting();
        throw CICException(2004u, path);
    }
}

int LoadStandardFormulas(CICFormulas& formulas, CICModelLadderon& set, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        kv::MessageBox(QStringLiteral("file") + path + QStringLiteral("not exist"));
        throw CUserException();
    }
    const QByteArray bytes = file.readAll();
    // 11 + 2 + 4 = 17 bytes: the units code lies at 13 to 16 and the archives start at 17.
    constexpr int head = int(kSignatureLength) + 2 + 4;
    const bool signed_ = bytes.size() >= int(kSignatureLength) + 2
        && bytes.left(kSignatureLength).toLower() == QByteArray(kSignature);
    // Low byte first, so 02 00 reads as 2. Zero stands for a wrong signature or a file too short
    // to hold a version.
    const int version = signed_ ? (uchar(bytes[kSignatureLength]) | (uchar(bytes[kSignatureLength + 1]) << 8)) : 0;
    if (version < 1 || version > 2) {
        kv::MessageBox(QStringLiteral("Invalid stdformul file version!"));
        return 0;
    }
    // A file that breaks off ends the reading quietly; the rows read before
    // the break stay in the table.
    if (bytes.size() < head)
        return 1;
    const int32_t units = int32_t(uint32_t(uchar(bytes[13])) | (uint32_t(uchar(bytes[14])) << 8)
                                  | (uint32_t(uchar(bytes[15])) << 16) | (uint32_t(uchar(bytes[16])) << 24));
    formulas.SetUnitsIndex(units);
    QBuffer buffer;
    buffer.setData(bytes.mid(head));
    buffer.open(QIODevice::ReadOnly);
    const int allFields = formulas.m_bAllFields;
    const int loadUnicode = formulas.m_bLoadUnicode;
    try {
        CArchive ar(&buffer, CArchive::load, path);
        formulas.m_bAllFields = 1;
        formulas.m_bLoadUnicode = version == 2 ? 1 : 0;
        formulas.Serialize(ar);
        // Put back before the reference is read; the second restoring below serves the case where
        // reading the table throws.
        formulas.m_bAllFields = allFields;
        formulas.m_bLoadUnicode = loadUnicode;
        // A reference cut short names no set: the set stays as it was.
        CICModelLadderon reference;
        reference.Serialize(ar);
        set.Assign(reference);
    } catch (const CException&) {
    }
    formulas.m_bAllFields = allFields;
    formulas.m_bLoadUnicode = loadUnicode;
    // Runs for a broken-off file too, so the rows that were read get the new separator.
    if (version == 1)
        formulas.ReplaceCommasBySemicolons();
    return 1;
}
