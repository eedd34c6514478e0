#include "vuredaruzaz/algorithmdescription.h"

#include "platform/archive.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstring>

namespace kv {

namespace {

// The decimal number formed by up to four characters: leading blanks and a
// sign allowed, reading stops at the first non-digit.
int VersionFromText(const char* text, int length)
{
    int i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool SignatureIs(const char* bytes, const char* signature)
{
    return QByteArray(bytes, 5).compare(QByteArray(signature), Qt::CaseInsensitive) == 0;
}

void Skip32(CArchive& ar, int count)
{
    for (int i = 0; i < count; ++i) {
        int32_t value = 0;
        ar >> value;
    }
}

QString ReadHead(CArchive& ar)
{
    char signature[5] = {};
    if (ar.Read(signature, 5) < 5)
        return QString();
    int version = 0;
    if (SignatureIs(signature, "cnstr")) {
        char text[5] = {};
        ar.ReadExact(text, 5);
        version = VersionFromText(text, 4);
    } else if (SignatureIs(signature, "kvstu") || SignatureIs(signature, "kvdem")) {
        // The document writer signs with "kvdem"; its head has the same form.
        int16_t v = 0;
        ar >> v;
        version = v;
    } else if (SignatureIs(signature, "kvalg")) {
        int16_t v = 0;
        ar >> v;
        version = v >= 6 ? 5 : v;
    }
    if (version < 1)
        return QString();
    if (version >= 11)
        Skip32(ar, 6);   // reserved block
    if (version >= 6) {
        Skip32(ar, 1);   // header value 1
        ar.ReadString(); // header text
        ar.ReadString(); // algorithm password
        Skip32(ar, 1);   // marker-ready flag
    }
    if (version >= 14)
        Skip32(ar, 1);   // header value 2
    return ar.ReadString();
}

// Removes the copy however the reading ends.
struct CopyGuard
{
    QString path;
    ~CopyGuard()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

QString ReadAlgorithmDescription(const QString& path, const QString& tmpFolder)
{
    const QFileInfo status(path);
    if (!status.exists() || status.isDir() || status.size() == 0)
        return QString();

    QString folder = tmpFolder.isEmpty() ? QDir::tempPath() : tmpFolder;
    QDir().mkpath(folder);

    // A name of our own in the temporary folder, so that two previews (or a
    // file of the same name there) never meet.
    CopyGuard guard;
    {
        QTemporaryFile copy(QDir(folder).filePath(QStringLiteral("algdesc_XXXXXX.tmp")));
        copy.setAutoRemove(false);
        if (!copy.open())
            return QString();
        guard.path = copy.fileName();
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            return QString();
        // Only the head is needed; the description may be long, so the whole
        // file is copied rather than guessing a size.
        while (!source.atEnd()) {
            const QByteArray block = source.read(64 * 1024);
            if (block.isEmpty() || copy.write(block) != block.size())
                return QString();
        }
    }

    QFile file(guard.path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    CArchive ar(&file, CArchive::load, guard.path);
    return ReadHead(ar);
}

QString ReadAlgorithmDescription(const QString& path)
{
    const CICParamsCommon* params = GetAppParams();
    const QString tmp = params ? kv::LocalPath(params->m_strTmpPath) : QString();
    return ReadAlgorithmDescription(path, tmp);
}

} // namespace kv
