#pragma once
// Stored passwords of the users file. The administration program stores
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64);
// files written before that carry the password itself, which is still
// accepted and should be hashed when the file is next written. Checks take
// the same time whatever the stored value and the offered password share.

#include <QByteArray>
#include <QString>

namespace kv {

// The iterations a new hash gets, and the most a stored one may ask for
// (a larger count is refused rather than spent).
constexpr int kPasswordHashIterations = 120000;
constexpr int kPasswordHashMaxIterations = 10000000;

// A new stored form of the password with a fresh random salt.
QString HashPassword(const QString& password, int iterations = kPasswordHashIterations);

// True when the stored value has the hashed form's prefix (well formed or
// not: such a value is never compared as a plain password).
bool IsPasswordHashed(const QString& stored);

// True when the password matches the stored value: a hash is derived again
// and compared; a plain stored value is compared as text. A damaged hash
// matches nothing.
bool VerifyPassword(const QString& stored, const QString& password);

// Equal length and bytes, in a time that depends only on the length.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace kv
