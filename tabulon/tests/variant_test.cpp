// A variant's own archive form: numbers, texts with a byte length, and the
// bytes of a text read back owned by the caller.

#include "platform/archive.h"
#include "tabulon/variant.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QByteArray Written(const CICVariant& value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_EQ(value.LoadFromAr(ar), 0);
        ar.Flush();
    }
    return buffer.data();
}

// Reads into a variant of the given type; the returned bytes hold its text.
QByteArray Read(CICVariant& value, const QByteArray& stored)
{
    QByteArray copy = stored;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return value.SaveToAr(ar);
}

TEST(VariantArchiveTest, StoredFormByType)
{
    const char16_t text[] = u"ab";
    CICVariant number, real, words, none, object;
    number = 7;
    real = 2.5;
    words = text;
    none = static_cast<const char16_t*>(nullptr);
    object = static_cast<const CICDataObject*>(nullptr);
    EXPECT_EQ(Written(number), QByteArray::fromHex("07000000"));
    EXPECT_EQ(Written(real), QByteArray::fromHex("0000000000000440"));
    EXPECT_EQ(Written(words), QByteArray::fromHex("04000000" "61006200"));
    EXPECT_EQ(Written(none), QByteArray::fromHex("00000000"));
    EXPECT_EQ(Written(object), QByteArray());

    CICVariant back;
    back.m_nType = ftInt;
    EXPECT_TRUE(Read(back, Written(number)).isEmpty());
    EXPECT_EQ(back.GetInt(), 7);
    back.m_nType = ftDouble;
    EXPECT_TRUE(Read(back, Written(real)).isEmpty());
    EXPECT_EQ(back.GetDouble(), 2.5);
}

TEST(VariantArchiveTest, TextBytesBelongToTheCaller)
{
    CICVariant value;
    value.m_nType = ftVarChar;
    const QByteArray bytes = Read(value, QByteArray::fromHex("06000000" "1a0430043f04"));   // "Кап"
    EXPECT_EQ(value.m_nLength, 6);
    EXPECT_EQ(value.GetPointer(), bytes.constData());
    EXPECT_EQ(value.GetText(), QStringLiteral("Кап"));
    EXPECT_EQ(bytes.left(6), QByteArray::fromHex("1a0430043f04"));
    EXPECT_EQ(bytes.mid(6), QByteArray(2, '\0'));
    // Written again: exactly the stored bytes.
    EXPECT_EQ(Written(value), QByteArray::fromHex("06000000" "1a0430043f04"));

    // An odd length still ends in a whole terminator.
    CICVariant odd;
    odd.m_nType = ftChar;
    const QByteArray oddBytes = Read(odd, QByteArray::fromHex("03000000" "610062"));
    EXPECT_EQ(odd.GetText(), QStringLiteral("ab"));
    EXPECT_EQ(oddBytes.size(), 3 + 1 + 2);

    // A length below 1: no bytes, no pointer.
    for (const char* stored : {"00000000", "fbffffff"}) {
        CICVariant empty;
        empty = u"x";
        empty.m_nLength = 2;
        EXPECT_TRUE(Read(empty, QByteArray::fromHex(stored)).isEmpty()) << stored;
        EXPECT_EQ(empty.GetPointer(), nullptr) << stored;
        EXPECT_EQ(empty.m_nLength, 0) << stored;
    }
}

TEST(VariantArchiveTest, LengthBeyondTheArchiveChangesNothing)
{
    const char16_t text[] = u"keep";
    for (const char* stored : {"ffffff7f" "6100", "05000000" "61006200", "0200"}) {
        CICVariant value;
        value = text;
        EXPECT_THROW((void)Read(value, QByteArray::fromHex(stored)), CArchiveException) << stored;
        EXPECT_EQ(value.GetPointer(), text) << stored;
        EXPECT_EQ(value.m_nLength, 0) << stored;
        EXPECT_EQ(value.GetText(), QStringLiteral("keep")) << stored;
    }
}

// The view without a copy reads what the copy reads: a text set by
// reference, one at an odd byte address (as read from raw bytes), an empty
// one and a number.
TEST(VariantTextTest, ViewReadsWhatTheCopyReads)
{
    const QString name = QStringLiteral("ДлинаСпинки");
    QByteArray odd(1, '\0');
    odd.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    odd.append(2, '\0');
    const QString none;
    CICVariant byRef, unaligned, empty, number;
    byRef.SetTextRef(name);
    unaligned.m_nType = byRef.m_nType;
    unaligned.m_value.p = odd.constData() + 1;
    empty.SetTextRef(none);
    number = 5;
    for (const CICVariant* value : {&byRef, &unaligned, &empty, &number}) {
        QString spare;
        EXPECT_EQ(value->GetTextView(spare).toString(), value->GetText());
    }
    QString spare;
    EXPECT_EQ(byRef.GetTextView(spare).data(), name.constData()) << "no copy";
}

} // namespace
