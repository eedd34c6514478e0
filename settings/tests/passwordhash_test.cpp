/*
 * Checks password verification against fixed stored texts, and hashing together with verification
 * of what it made. A stored text is either four fields joined by '$' (scheme, iteration count,
 * base64 salt, base64 hash) or a plain value that is compared as it stands. The fixed hashes do
 * not come from HashPassword, so they also catch a change that alters hashing and verification
 * alike, which a round trip would let pass. The tests share nothing but these constants and can
 * run in any order.
 */
#include "settings/passwordhash.h"

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Published PBKDF2-HMAC-SHA256 results, written out by hand in the stored
// form: "passwd" / "salt" / 1 iteration / 64 bytes, and a Cyrillic password
// (UTF-8) with 1000 iterations.
const QString kPublished = QStringLiteral(
    "pbkdf2-sha256$1$c2FsdA==$"
    "VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLxJypzM8Xm2RZkWZLOdd+8xfHG4RbHjC9UJESBB06GXgw==");
// This hash decodes to 32 bytes and the one above to 64, so verification has to work with both
// lengths.
const QString kCyrillic =
    QStringLiteral("pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$aSJ0SnBDpZ021ZIsMiimtyRvkbEth0BidFJeVTQuqJw=");

TEST(PasswordHashTest, StoredHashesOfKnownValuesVerify)
{
    EXPECT_TRUE(kv::VerifyPassword(kPublished, QStringLiteral("passwd")));
    EXPECT_FALSE(kv::VerifyPassword(kPublished, QStringLiteral("Passwd")));
    EXPECT_TRUE(kv::VerifyPassword(kCyrillic, QStringLiteral("Пароль")));
    EXPECT_FALSE(kv::VerifyPassword(kCyrillic, QStringLiteral("пароль")));
    // The trailing space makes this another password: the input is not trimmed before hashing.
    EXPECT_FALSE(kv::VerifyPassword(kCyrillic, QStringLiteral("Пароль ")));
}

TEST(PasswordHashTest, NewHashHasTheStoredFormAndAFreshSalt)
{
    const QString a = kv::HashPassword(QStringLiteral("Секрет 1"), 1000);
    const QString b = kv::HashPassword(QStringLiteral("Секрет 1"), 1000);
    const QStringList parts = a.split(QLatin1Char('$'));
    // An assertion that ends the test, because the lines below index four parts.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("1000"));
    // Sizes are those of the decoded bytes: 16 bytes of salt are 24 base64 characters, 32 bytes of
    // hash are 44.
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_NE(a, b);   // another salt each time
    EXPECT_TRUE(kv::IsPasswordHashed(a));
    EXPECT_TRUE(kv::VerifyPassword(a, QStringLiteral("Секрет 1")));
    EXPECT_TRUE(kv::VerifyPassword(b, QStringLiteral("Секрет 1")));
    EXPECT_FALSE(kv::VerifyPassword(a, QStringLiteral("Секрет 2")));
    EXPECT_FALSE(kv::VerifyPassword(a, QString()));
    EXPECT_FALSE(kv::VerifyPassword(a, a));   // the stored text is no password
}

TEST(PasswordHashTest, PlainStoredValuesCompareExactly)
{
    struct Case
    {
        const char* stored;
        const char* offered;
        bool match;
    };
    // An empty stored value matches an empty password and no other listed here; "Ё" and "Е" count
    // as different letters.
    const Case cases[] = {
        {"plumet", "plumet", true},   {"plumet", "Plumet", false}, {"plumet", "plumet ", false},
        {"plumet", "plume", false},   {"", "", true},              {"", "x", false},
        {"x", "", false},             {"Ёлка", "Ёлка", true},      {"Ёлка", "Елка", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::VerifyPassword(QString::fromUtf8(c.stored), QString::fromUtf8(c.offered)), c.match)
            << c.stored << " / " << c.offered;
}

TEST(PasswordHashTest, DamagedHashesMatchNothing)
{
    // With a count of 1 these two parts make up kPublished, which does accept "passwd", so a
    // refusal below is due to the damage.
    const QString salt = QStringLiteral("c2FsdA==");
    const QString hash = QStringLiteral("VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLxJypzM8Xm2RZkWZLOdd+8xfHG4RbHjC9UJESBB06GXgw==");
    const QString damaged[] = {
        QStringLiteral("pbkdf2-sha256$"),
        QStringLiteral("pbkdf2-sha256$1$") + salt,
        QStringLiteral("pbkdf2-sha256$1$") + salt + QLatin1Char('$') + hash + QStringLiteral("$x"),
        QStringLiteral("pbkdf2-sha256$0$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$-5$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$x1$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$2000000000$") + salt + QLatin1Char('$') + hash,   // too costly to try
        QStringLiteral("pbkdf2-sha256$1$$") + hash,                                   // no salt
        QStringLiteral("pbkdf2-sha256$1$c2Fs*A==$") + hash,                          // not base64
        QStringLiteral("pbkdf2-sha256$1$") + salt + QStringLiteral("$VawEbg=="),       // hash too short
    };
    for (const QString& stored : damaged) {
        EXPECT_FALSE(kv::VerifyPassword(stored, QStringLiteral("passwd"))) << stored.toStdString();
        // Offering the stored text itself shows that a damaged hash is not taken for a plain
        // value, where equal texts would match.
        EXPECT_FALSE(kv::VerifyPassword(stored, stored)) << stored.toStdString();
    }
}

TEST(PasswordHashTest, NewHashesUseTheFullIterationCount)
{
    QElapsedTimer timer;
    timer.start();
    const QString strong = kv::HashPassword(QStringLiteral("pass"));
    // The closing '$' belongs to the prefix: without it a count of 1000 would also be found at the
    // start of 10000.
    EXPECT_TRUE(strong.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kv::kPasswordHashIterations)));
    EXPECT_TRUE(kv::VerifyPassword(strong, QStringLiteral("pass")));
    // The time goes into the test report without a limit, since it depends on the machine.
    RecordProperty("hash_and_verify_ms", int(timer.elapsed()));
}

TEST(PasswordHashTest, ConstantTimeEqualsComparesLengthAndBytes)
{
    EXPECT_TRUE(kv::ConstantTimeEquals(QByteArray(), QByteArray()));
    EXPECT_TRUE(kv::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(kv::ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(kv::ConstantTimeEquals("abc", "ab"));
    // The length is given because a plain literal would end at the zero byte, leaving "a" on both
    // sides and making them equal.
    EXPECT_FALSE(kv::ConstantTimeEquals(QByteArray("a\0b", 3), QByteArray("a\0c", 3)));
}

} // namespace
