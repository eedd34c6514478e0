// The records of markers made outside the construction program, in each of
// their three stored versions.

#include "output/markeroutside.h"

#include "platform/archive.h"
#include "platform/exceptions.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Little-endian fields appended one after another.
class Bytes
{
public:
    // The value's type sets the field's width, so callers name it where a literal would give
    // another one: Put<uint16_t>(1) adds the two bytes 01 00, while Put(0.5) adds an eight-byte
    // double.
    template <class T>
    Bytes& Put(T value)
    {
        T le = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof(T));
        return *this;
    }
    // An entry starts with a 16-bit 1 of its own, then a double and three 32-bit ints: 2 + 8 + 12
    // = 22 bytes.
    Bytes& Entry(double d, int32_t a, int32_t b, int32_t c) { return Put<uint16_t>(1).Put(d).Put(a).Put(b).Put(c); }
    QByteArray m_bytes;
};

// The bytes come by value because QBuffer works on the array it is pointed to, which has to
// outlive the buffer and the archive. An exception from Serialize passes through to the caller,
// and the refusal test relies on this.
void Load(CICMarkerOutside& record, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    record.Serialize(ar);
}

TEST(MarkerOutsideTest, VersionOneReadsTheIntsAndEntriesOnly)
{
    CICMarkerOutside record;
    // The fields in order are version 1, the two ints 7 and 8, and the count 2, which has to match
    // the number of entries appended after it.
    Load(record, Bytes().Put<uint16_t>(1).Put<int32_t>(7).Put<int32_t>(8).Put<int32_t>(2)
                     .Entry(2.5, 1, 2, 3).Entry(-1, 4, 5, 6).m_bytes);
    EXPECT_EQ(record.m_nValue1, 7);
    EXPECT_EQ(record.m_nValue2, 8);
    EXPECT_EQ(record.m_dScale1, 1.0);
    EXPECT_EQ(record.m_dScale2, 1.0);
    EXPECT_EQ(record.m_nValue3, 0);
    // A name that the version does not store is expected as the text "0", not as an empty string.
    EXPECT_EQ(record.m_strName, QStringLiteral("0"));
    ASSERT_EQ(record.m_arEntries.size(), 2u);
    EXPECT_EQ(record.m_arEntries[0].m_dValue, 2.5);
    EXPECT_EQ(record.m_arEntries[1].m_nValue3, 6);
}

TEST(MarkerOutsideTest, VersionTwoReadsTheDoublesButNoName)
{
    CICMarkerOutside record;
    // Three entries are put in beforehand, so the test can tell a list emptied by the read from
    // one that was never filled.
    record.m_arEntries.resize(3);
    Load(record, Bytes().Put<uint16_t>(2).Put<int32_t>(1).Put<int32_t>(2).Put(0.5).Put(0.25).Put<int32_t>(9)
                     .Put<int32_t>(0).m_bytes);
    EXPECT_EQ(record.m_dScale1, 0.5);
    EXPECT_EQ(record.m_dScale2, 0.25);
    EXPECT_EQ(record.m_nValue3, 9);
    EXPECT_EQ(record.m_strName, QStringLiteral("0"));
    EXPECT_TRUE(record.m_arEntries.empty()) << "a count of 0 empties the entries";
}

TEST(MarkerOutsideTest, WrittenAsVersionThreeAndReadBack)
{
    CICMarkerOutside record;
    record.m_nValue1 = 3;
    record.m_dScale2 = 2.0;
    record.m_strName = QStringLiteral("Раскладка");
    record.m_arEntries.resize(1);
    record.m_arEntries[0].m_nValue2 = 42;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        record.Serialize(ar);
        // The archive is flushed and closed before the buffer's bytes are taken, so nothing is
        // left waiting in it.
        ar.Flush();
    }
    const QByteArray bytes = buffer.data();
    // The length 2 is given because the second byte is zero, and a plain C string would end before
    // it.
    EXPECT_EQ(bytes.left(2), QByteArray("\x03\x00", 2));
    CICMarkerOutside back;
    Load(back, bytes);
    EXPECT_EQ(back.m_nValue1, 3);
    EXPECT_EQ(back.m_dScale2, 2.0);
    EXPECT_EQ(back.m_strName, QStringLiteral("Раскладка"));
    ASSERT_EQ(back.m_arEntries.size(), 1u);
    EXPECT_EQ(back.m_arEntries[0].m_nValue2, 42);
    // Created by its class name, as the archives that carry it need.
    const CRuntimeClass* cls = CRuntimeClass::FromName(QStringLiteral("CICMarkerOutside"));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<CObject> made(cls->CreateObject());
    EXPECT_NE(dynamic_cast<CICMarkerOutside*>(made.get()), nullptr);
}

TEST(MarkerOutsideTest, CountBeyondTheArchiveIsRefused)
{
    CICMarkerOutside record;
    // The count promises a hundred million entries and no bytes follow it. The second case has a
    // negative count, -1, and must end in the same exception.
    EXPECT_THROW(Load(record, Bytes().Put<uint16_t>(1).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(100000000).m_bytes),
                 CArchiveException);
    EXPECT_THROW(Load(record, Bytes().Put<uint16_t>(1).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(-1).m_bytes),
                 CArchiveException);
}

} // namespace
