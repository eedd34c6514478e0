#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(char(b));
    return out;
}

TEST(CodePage, PrivetRoundTripsInBothPages)
{
    const QString privet = QStringLiteral("Привет");
    const QByteArray in1251 = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2});
    const QByteArray in866 = Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2});
    EXPECT_EQ(kv::ToCp1251(privet), in1251);
    EXPECT_EQ(kv::FromCp1251(in1251), privet);
    EXPECT_EQ(kv::ToCp866(privet), in866);
    EXPECT_EQ(kv::FromCp866(in866), privet);
}

TEST(CodePage, Cp1251SpecialLettersAndSigns)
{
    // Ё ё № sit outside the А..я block; the ASCII half is unchanged.
    EXPECT_EQ(kv::ToCp1251(QStringLiteral("Ёё№ A1")), Bytes({0xA8, 0xB8, 0xB9, ' ', 'A', '1'}));
    EXPECT_EQ(kv::FromCp1251(Bytes({0xA8, 0xB8, 0xB9, 0x88, 0x96})), QStringLiteral("Ёё№€–"));
    EXPECT_EQ(kv::ToCp1251(QStringLiteral("Яя")), Bytes({0xDF, 0xFF}));
}

TEST(CodePage, Cp866BoxDrawingAndLetters)
{
    EXPECT_EQ(kv::ToCp866(QStringLiteral("┌─┐│└┘╔═╗░█")),
              Bytes({0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC9, 0xCD, 0xBB, 0xB0, 0xDB}));
    EXPECT_EQ(kv::FromCp866(Bytes({0xF0, 0xF1, 0xFC, 0x9F, 0xEF})), QStringLiteral("Ёё№Яя"));
}

TEST(CodePage, UnmappedCharactersBecomeOneQuestionMark)
{
    // Latin letters with marks, CJK, and one character outside the basic
    // plane (a surrogate pair) each give exactly one '?'.
    EXPECT_EQ(kv::ToCp1251(QStringLiteral("aé中😀b")), QByteArray("a???b"));
    EXPECT_EQ(kv::ToCp866(QStringLiteral("€x")), QByteArray("?x"));
    // Box drawing has no form in 1251, the euro none in 866.
    EXPECT_EQ(kv::ToCp1251(QStringLiteral("║")), QByteArray("?"));
    // The zero character is kept, not taken for "unmapped".
    EXPECT_EQ(kv::ToCp1251(QString(QChar(0))), QByteArray(1, '\0'));
}

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(kv::ToCp1251(kv::FromCp1251(all)), all);
    EXPECT_EQ(kv::ToCp866(kv::FromCp866(all)), all);

    // Decoded into a buffer: the same characters.
    char16_t units[256];
    kv::FromCp1251(all.constData(), all.size(), units);
    EXPECT_EQ(QString::fromUtf16(units, 256), kv::FromCp1251(all));
}

TEST(CodePage, PointerFormsReadLengthOrUpToZero)
{
    const char text[] = "\xCF\xF0\0\xE8";
    EXPECT_EQ(kv::FromCp1251(text, -1), QStringLiteral("Пр"));
    EXPECT_EQ(kv::FromCp1251(text, 4), QStringLiteral("Пр") + QChar(0) + QStringLiteral("и"));
    EXPECT_EQ(kv::FromCp866(nullptr, 3), QString());
}

} // namespace
