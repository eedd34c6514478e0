/*
 * Turns a password into a salted PBKDF2-SHA256 string and checks an offered password against a
 * stored one. Hashing joins prefix, iteration count, salt and hash with '$'; checking splits that
 * string, derives again with the stored salt and count, and compares the bytes. A stored value
 * without the prefix is compared through SHA-256 digests instead. No state is kept between calls.
 */
#include "settings/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace kv {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Hash lengths a stored value may have.
constexpr int kMinHashBytes = 16;
constexpr int kMaxHashBytes = 64;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool DecodeBase64(const QString& text, QByteArray& out)
{
    // Strict decoding: a stray character fails the whole value instead of being skipped, and out
    // is then left unchanged.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    out = *result;
    return true;
}

bool ParseHash(const QString& stored, ParsedHash& parsed)
{
    // The prefix ends in the first '$' and base64 has none, so a well-formed value gives exactly
    // four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    parsed.iterations = parts[1].toInt(&ok, 10);
    if (!ok || parsed.iterations < 1 || parsed.iterations > kPasswordHashMaxIterations)
        return false;
    if (!DecodeBase64(parts[2], parsed.salt) || parsed.salt.isEmpty())
        return false;
    // The stored length later sets how many bytes are derived, hence the bounds.
    if (!DecodeBase64(parts[3], parsed.hash) || parsed.hash.size() < kMinHashBytes
        || parsed.hash.size() > kMaxHashBytes)
        return false;
    return true;
}

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

} // namespace

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // No early exit: OR gathers the differences, so one unequal bit anywhere leaves a non-zero
    // result.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QString HashPassword(const QString& password, int iterations)
{
    // Clamped to the range ParseHash accepts, so 0 becomes 1.
    iterations = qBound(1, iterations, kPasswordHashMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, 16 / 4 = 4 here; a salt size not divisible by 4 would leave
    // uninitialised bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = Derive(password, salt, iterations, kHashBytes);
    return kPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHashed(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

bool VerifyPassword(const QString& stored, const QString& password)
{
    if (IsPasswordHashed(stored)) {
        ParsedHash parsed;
        if (!ParseHash(stored, parsed))
            return false;
        return ConstantTimeEquals(Derive(password, parsed.salt, parsed.iterations, int(parsed.hash.size())),
                                  parsed.hash);
    }
    // Digests of equal length, so that the time does not tell the length
    // of the stored password either.
    return ConstantTimeEquals(QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256),
                              QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace kv
