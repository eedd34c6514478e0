/*
 * Checks how line styles turn a pattern of lengths into text and back, and how they are stored.
 * Parsing multiplies the values by a factor and rounds them, formatting divides by the factor, and
 * the text written with factor 1 is read back to the same lengths. The stored forms are compared
 * with golden files in both directions. Damaged files are loaded into styles that already have
 * lengths, since a failed load must leave the old values untouched.
 */
#include "views/linestyle.h"

#include "views/tests/viewstestutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row of the parser table: the text is multiplied by the factor, and lengths holds the rounded
// result that is expected.
struct PatternCase
{
    const char* text;
    double factor;
    std::vector<int32_t> lengths;
};

TEST(LineStyle, ParsePattern)
{
    const PatternCase cases[] = {
        {"10 5 2 5", 1.0, {10, 5, 2, 5}},
        {"10 5 2", 1.0, {10, 5}},             // the odd last value goes
        {"10 0 5 -3 4", 1.0, {10, 5}},        // non-positive values skipped, then 4 dropped
        {"1.24 0.5", 10.0, {12, 5}},
        {"  10   5  ", 1.0, {10, 5}},         // runs of blanks
        {"0.04 0.06 7 8", 10.0, {1, 70}},     // 0.4 rounds to 0, 0.6 to 1; odd count
        {"", 1.0, {}},
        {"x 5 7", 1.0, {5, 7}},
        {"1e300 5", 1.0, {2147483647, 5}},    // saturates instead of overflowing
    };
    for (const PatternCase& c : cases) {
        CICLineStyle style;
        // Old lengths are set first, so that the empty text proves that parsing replaces them and
        // does not merely skip the work.
        style.SetLengths({99, 99});
        style.ParsePattern(QString::fromUtf8(c.text), c.factor);
        EXPECT_EQ(style.GetLengths(), c.lengths) << c.text;
    }
    CICLineStyle style;
    style.ParsePattern(QStringLiteral("10 5 2 5"), 1.0);
    EXPECT_EQ(style.GetTotalLength(), 22);
}

TEST(LineStyle, FormatPattern)
{
    CICLineStyle style;
    style.SetLengths({12, 5});
    QString text = QStringLiteral("old");
    // 12 / 10 is written with one decimal. The previous text is replaced, and a blank follows each
    // value, the last one included.
    style.FormatPattern(10.0, 1, text);
    EXPECT_EQ(text, QStringLiteral("1.2 0.5 "));
    style.FormatPattern(1.0, 0, text);
    EXPECT_EQ(text, QStringLiteral("12 5 "));
    // What the formatter writes reads back.
    CICLineStyle back;
    back.ParsePattern(text, 1.0);
    EXPECT_EQ(back.GetLengths(), style.GetLengths());
}

TEST(LineStyle, StoredFormsMatchGoldenFiles)
{
    const QByteArray plainBytes = kvtest::ReadData("linestyle.bin");
    CICLineStyle plain;
    kvtest::Load(plain, plainBytes);
    EXPECT_EQ(plain.GetLengths(), (std::vector<int32_t>{10, 5, 2, 5}));
    EXPECT_EQ(kvtest::Store(plain), plainBytes);

    const QByteArray namedBytes = kvtest::ReadData("linestylenamed.bin");
    CICLineStyleNamed named;
    kvtest::Load(named, namedBytes);
    EXPECT_EQ(named.GetLengths(), (std::vector<int32_t>{40, 20}));
    EXPECT_EQ(named.GetId(), 7);
    EXPECT_EQ(kvtest::Store(named), namedBytes);

    CICLineStyleNamed copy;
    // The copy takes over the identifier as well as the lengths.
    copy.CopyFrom(named);
    EXPECT_EQ(copy.GetId(), 7);
    EXPECT_EQ(copy.GetLengths(), named.GetLengths());
}

TEST(LineStyle, CountBeyondTheFileThrowsAndKeepsTheStyle)
{
    QByteArray bytes = kvtest::ReadData("linestyle.bin");
    // The count is in bytes 2 to 5, low byte first, so these four bytes make it 0x7FFFFFFF. It
    // must be checked against the data that is left before memory is reserved for it.
    bytes[2] = char(0xFF);
    bytes[3] = char(0xFF);
    bytes[4] = char(0xFF);
    bytes[5] = char(0x7F);
    CICLineStyle style;
    style.SetLengths({3, 4});
    EXPECT_THROW(kvtest::Load(style, bytes), CArchiveException);
    EXPECT_EQ(style.GetLengths(), (std::vector<int32_t>{3, 4}));

    // With the high byte 0xFF as well, the count is -1.
    bytes[5] = char(0xFF);   // negative
    EXPECT_THROW(kvtest::Load(style, bytes), CArchiveException);

    // A named style cut inside its identifier keeps its lengths too.
    CICLineStyleNamed named;
    named.SetLengths({3, 4});
    named.SetId(9);
    // The lengths come before the identifier and are still complete in this file. They may be
    // taken over only after the identifier has been read too.
    EXPECT_THROW(kvtest::Load(named, kvtest::ReadData("linestylenamed.bin").chopped(1)), CArchiveException);
    EXPECT_EQ(named.GetLengths(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(named.GetId(), 9);
}

TEST(LineStyle, NamedStyleIsCreatedByClassName)
{
    CICLineStyleNamed named;
    named.SetLengths({8, 2});
    named.SetId(3);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Declared after the buffer, the archive is destroyed before the buffer it writes to. Both
        // are gone before the bytes are read.
        CArchive ar(&buffer, CArchive::store);
        ar.WriteObject(&named);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // The caller names only the base class, and the class stored with the object decides what is
    // created. The returned object belongs to the caller.
    std::unique_ptr<CObject> read(ar.ReadObject(KV_RUNTIME_CLASS(CICLineStyle)));
    // Gives null if a plain CICLineStyle was created, which the next check catches.
    auto* back = dynamic_cast<CICLineStyleNamed*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), 3);
    EXPECT_EQ(back->GetLengths(), (std::vector<int32_t>{8, 2}));
}

} // namespace
