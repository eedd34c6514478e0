// Text searches, DOS fields, scrambling, number formatting and splitting.

#include "geometry/textfunctions.h"
#include "platform/codepage.h"
#include "tabulon/translatetrio.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextFunctions, VersionText)
{
    EXPECT_EQ(GetVersionText(), QStringLiteral("325"));
}

TEST(TextFunctions, FindOneOfFromEitherEnd)
{
    // Without a hit the forward search gives the length of the text, so 3 here and 0 for the empty
    // text; the backward search gives -1 instead.
    EXPECT_EQ(FindOneOf(u"abc", u"xyz"), 3);
    EXPECT_EQ(FindOneOf(u"abc", u"cb"), 1);
    EXPECT_EQ(FindOneOf(u"", u"a"), 0);
    EXPECT_EQ(ReverseFindOneOf(u"abcabc", u"ab"), 4);
    EXPECT_EQ(ReverseFindOneOf(u"abc", u"xyz"), -1);
    EXPECT_EQ(ReverseFindOneOf(u"", u"a"), -1);
}

TEST(TextFunctions, FindUnquotedCharSkipsBarAndBackslashRegions)
{
    // In "a|,|,b" the bar at 1 opens a region, the comma at 2 is skipped, the bar at 3 closes it
    // and the comma at 4 is the hit. Starting at 2 misses the opening bar, so the comma at 2
    // counts.
    const struct { const char16_t* text; int start; int result; } cases[] = {
        {u"a|,|,b", 0, 4},
        {u"\\,\\,", 0, 3},
        {u"a,b", 0, 1},
        {u"a,b", 2, -1},
        {u"a,b", 3, -1},       // at the end
        {u"a,b", -1, -1},      // negative start
        {u"|a,b", 0, -1},      // bar never closed
        {u"a|,|,b", 2, 2},     // quoting counts from the start position
        {u"a|,|,b", 1, 4},
        {u"|\\|\\,", 0, 4},   // a backslash pair inside an open bar pair
        {u"", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUnquotedChar(c.text, c.start, QLatin1Char(',')), c.result)
            << QString::fromUtf16(c.text).toStdString() << " from " << c.start;
}

TEST(TextFunctions, FindTextNoCase)
{
    EXPECT_EQ(FindTextNoCase(u"Hello World", u"WORLD", true), 6);
    EXPECT_EQ(FindTextNoCase(u"Hello World", u"WORLD", false), -1);
    EXPECT_EQ(FindTextNoCase(u"Hello World", u"World", false), 6);
    // The position counts UTF-16 characters, not bytes: seven letters and a blank come before the
    // match. Ignoring case has to work for Cyrillic as well as for Latin letters.
    EXPECT_EQ(FindTextNoCase(u"боковой ШОВ", u"шов", true), 8);
    EXPECT_EQ(FindTextNoCase(u"ab", u"abc", true), -1);
    EXPECT_EQ(FindTextNoCase(u"abab", u"ba", false), 1);
}

TEST(TextFunctions, SplitParenthesized)
{
    // The arguments end at the first closing parenthesis, so "f(a)(b)" gives "a". If it is
    // missing, the name is still cut at the opening one, but the arguments come back empty.
    const struct { const char* text; const char* name; const char* args; } cases[] = {
        {"Dart(1,2)", "Dart", "1,2"},
        {"Dart(1,2", "Dart", ""},
        {"Dart", "Dart", ""},
        {"f(a)(b)", "f", "a"},
        {"(x)", "", "x"},
    };
    for (const auto& c : cases) {
        // Both outputs start with old text, so a case that expects an empty string also proves
        // that the call overwrites them.
        QString name = QStringLiteral("old"), args = QStringLiteral("old");
        SplitParenthesized(QString::fromUtf8(c.text), &name, &args);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(args, QString::fromUtf8(c.args)) << c.text;
    }
}

TEST(TextFunctions, DosAndWindowsCyrillicRoundTrip)
{
    // Every letter А..я in Windows-1251 goes to code page 866 and back.
    QByteArray letters;
    for (int b = 0xC0; b <= 0xFF; ++b)
        letters.append(char(b));
    QByteArray text = letters + "Az9";
    // The conversion works in place, and its result counts the bytes it passed, not those it
    // changed: 64 letters plus the three of "Az9" make 67.
    EXPECT_EQ(ConvertWinToDosCyrillic(text.data()), 67);
    EXPECT_EQ(kv::FromCp866(text.left(64)), kv::FromCp1251(letters));
    EXPECT_EQ(text.right(3), QByteArray("Az9"));
    EXPECT_EQ(ConvertDosToWinCyrillic(text.data()), 67);
    EXPECT_EQ(text, letters + "Az9");

    // Ё and ё are no letters of the ranges: they stay as they are.
    QByteArray yo = kv::ToCp1251(QStringLiteral("Ёё"));
    ConvertWinToDosCyrillic(yo.data());
    // In Windows-1251 these two letters are 0xA8 and 0xB8, outside the range 0xC0 to 0xFF tested
    // above.
    EXPECT_EQ(yo, kv::ToCp1251(QStringLiteral("Ёё")));
}

TEST(TextFunctions, PaddingAndDosFields)
{
    char buf[8] = "ab";
    PadWithBlanks(buf, 4);
    // Five bytes are compared for a width of 4, so the terminating zero behind the blanks is
    // checked too. The buffer must hold one byte more than the width.
    EXPECT_EQ(QByteArray(buf, 5), QByteArray("ab  \0", 5));

    char longer[8] = "abcde";
    PadWithBlanks(longer, 4);
    // A text already longer than the width is neither cut nor changed.
    EXPECT_STREQ(longer, "abcde");

    char zeros[8] = "abcdefg";
    // The zero ends the text after "ab" but leaves "defg" behind it. The padding must clear these
    // leftovers up to and including index 5, where the "f" stood, so it too needs one byte more
    // than the width.
    zeros[2] = 0;
    PadWithZeros(zeros, 5);
    EXPECT_EQ(QByteArray(zeros, 6), QByteArray("ab\0\0\0\0", 6));

    // At most size - 1 bytes, converted to code page 866, padded.
    const QByteArray shov = kv::ToCp1251(QStringLiteral("Шов"));
    char field[6];
    // The field starts without any zero, so the terminator found below must have been written by
    // the call.
    std::memset(field, 'x', sizeof field);
    CopyToDosField(field, shov.constData(), 6);
    // Here the size includes the terminator: 6 bytes hold three letters, two blanks and the zero.
    // With size 4 the longer text below keeps just "abc".
    EXPECT_EQ(QByteArray(field, 6), kv::ToCp866(QStringLiteral("Шов  ")) + '\0');
    CopyToDosField(field, "abcdefgh", 4);
    EXPECT_EQ(QByteArray(field, 4), QByteArray("abc\0", 4));
    CopyToDosFieldZeros(field, "a", 4);
    EXPECT_EQ(QByteArray(field, 4), QByteArray("a\0\0\0", 4));
}

TEST(TextFunctions, AppendUnderscoreAfterUpperCase)
{
    // A full stop gets an underscore as an upper-case letter does; the digits and lower-case
    // letters here get none.
    const struct { const char* in; const char* out; } cases[] = {
        {"Ab1z", "A_b1z"}, {"a.b", "a._b"}, {"Шов", "Ш_ов"}, {"09", "09"}, {"", ""},
    };
    for (const auto& c : cases) {
        QString t = QString::fromUtf8(c.in);
        AppendUnderscoreAfterUpperCase(t);
        EXPECT_EQ(t, QString::fromUtf8(c.out));
    }
}

TEST(TextFunctions, ComplementRoutines)
{
    // The length is given because the first byte is zero and would otherwise end the text. Each
    // byte b becomes 255 - b, so the second call restores the start values.
    QByteArray bytes("\x00\x01\x7F\xFF", 4);
    ComplementChars(255, bytes);
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE\x80\x00", 4));
    ComplementChars(255, bytes);
    EXPECT_EQ(bytes, QByteArray("\x00\x01\x7F\xFF", 4));
    // Results below zero wrap: 10 - 0x7F is -117, which is 0x8B modulo 256, and 10 - 0xFF is -245,
    // which is 0x0B.
    ComplementChars(10, bytes);   // modulo 256
    EXPECT_EQ(bytes, QByteArray("\x0A\x09\x8B\x0B", 4));

    QString wide = QStringLiteral("Aя") + QChar(0) + QChar(0xFFFF);
    // The result is the full length, 4, so the zero character inside the string doesn't end the
    // work.
    EXPECT_EQ(ComplementWideChars(0xFFFF, wide), 4);
    EXPECT_EQ(wide, QString() + QChar(0xFFBE) + QChar(0xFFFF - 0x44F) + QChar(0xFFFF) + QChar(0));
    ComplementWideChars(0xFFFF, wide);
    EXPECT_EQ(wide, QStringLiteral("Aя") + QChar(0) + QChar(0xFFFF));

    // Beyond 16 bits: (d - 0x10000) mod 0xFFFF + 1; below 0: kept to 16 bits.
    QString big(QChar(1));
    // The difference d is 0x10005 - 1 = 0x10004; less 0x10000 that leaves 4, and adding 1 gives 5.
    ComplementWideChars(0x10005, big);
    EXPECT_EQ(big.at(0).unicode(), 5);
    QString negative(QChar(1));
    ComplementWideChars(0, negative);
    EXPECT_EQ(negative.at(0).unicode(), 0xFFFF);
}

TEST(TextFunctions, FormatMinDecimals)
{
    // The flag tells whether the value was met within the allowed decimals, with some tolerance:
    // 0.100004 passes as "0.1", while 1.2345 is rounded to "1.23" and reported as not met. A
    // maximum of 0 gives false even for the whole number 7.
    const struct { int max; double value; const char* text; bool found; } cases[] = {
        {3, 2.5, "2.5", true},
        {2, 1.2345, "1.23", false},
        {0, 7, "7", false},
        {3, 7, "7", true},
        {3, -0.25, "-0.25", true},
        {4, 1.23456, "1.2346", false},
        {2, 1e12, "1000000000000", true},
        {3, 0.100004, "0.1", true},
    };
    for (const auto& c : cases) {
        QString out;
        EXPECT_EQ(FormatMinDecimals(c.max, c.value, &out), c.found) << c.value;
        EXPECT_EQ(out, QString::fromUtf8(c.text)) << c.value;
    }
    // The output may be null when a caller wants just the answer.
    EXPECT_TRUE(FormatMinDecimals(2, 0.5, nullptr));
}

TEST(TextFunctions, SplitText)
{
    // An empty part between two separators is dropped, but one before the first separator is kept.
    // Blanks are stripped at the start of the text, not after a separator, and an unclosed quote
    // takes the rest of the text as one part.
    const struct { const char* text; const char* sep; const char* quote; QStringList parts; } cases[] = {
        {"a,,b", ",", "\"", {"a", "b"}},
        {"\"x,y\",z", ",", "\"", {"x,y", "z"}},
        {"  a, b", ",", "\"", {"a", " b"}},
        {",a", ",", "\"", {"", "a"}},
        {"\"open,end", ",", "\"", {"open,end"}},
        {"", ",", "\"", {}},
        {"a;b", ",", "", {"a;b"}},
        {"1-2", "-", "\"", {"1", "2"}},
    };
    for (const auto& c : cases) {
        // The old entry must be gone afterwards, even when the text is empty and yields no parts.
        QStringList parts{QStringLiteral("stale")};
        SplitText(QString::fromUtf8(c.text), parts, QString::fromUtf8(c.sep), QString::fromUtf8(c.quote));
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

TEST(TextFunctions, ParseRange)
{
    // A missing bound counts as 0, so "-5" is 0 to 5 and "44" is 44 to 0. A negative first bound
    // has to be quoted, and a third part is ignored.
    const struct { const char* text; bool ok; double first, second; } cases[] = {
        {"44-52", true, 44, 52},
        {"-5", true, 0, 5},
        {"4a-5", false, 0, 0},
        {"", true, 0, 0},
        {"44", true, 44, 0},
        {"1.5-2.5", true, 1.5, 2.5},
        {"44-52-60", true, 44, 52},
        {"\"-4\"-5", true, -4, 5},
        {"-5-7", false, 0, 0},   // no meaning as a range: refused
        {"4-x", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that a refused text sets both bounds to 0 instead of leaving them
        // alone.
        double a = 99, b = 99;
        EXPECT_EQ(ParseRange(QString::fromUtf8(c.text), &a, &b), c.ok) << c.text;
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
    }
}

TEST(TextFunctions, TranslateCharactersWithCyrillicTable)
{
    // Builds an entry from Windows-1251 bytes. Both texts must be non-empty, the first byte of the
    // source is used, and the length is the byte count of the replacement, one or two here.
    auto entry = [](const QString& from, const QString& to) {
        const QByteArray f = kv::ToCp1251(from), t = kv::ToCp1251(to);
        TranslateEntry e;
        e.from = f[0];
        e.to[0] = t[0];
        e.to[1] = t.size() > 1 ? t[1] : 0;
        e.length = short(t.size());
        return e;
    };
    const QList<TranslateEntry> table = {
        entry(QStringLiteral("ш"), QStringLiteral("sh")),
        entry(QStringLiteral("о"), QStringLiteral("o")),
        entry(QStringLiteral("в"), QStringLiteral("v")),
        entry(QStringLiteral("h"), QStringLiteral("H")),   // sees the inserted second character
        entry(QStringLiteral("a"), QStringLiteral("b")),
        entry(QStringLiteral("b"), QStringLiteral("c")),   // and the result of an earlier entry
    };
    QString text = QStringLiteral("шов ab Ж");
    // Entries run in table order, each over the result so far: the first three give "shov ab Ж",
    // then h becomes H, "ab" becomes "bb" and finally "cc". Reordering the table would change the
    // outcome.
    TranslateCharacters(table, text);
    EXPECT_EQ(text, QStringLiteral("sHov cc Ж"));

    // The library's trios (from, to, length) go through the same rules.
    const QList<TranslateTrio> trios = {TranslateTrio("x", "yz", 2)};
    QString t2 = QStringLiteral("axb");
    TranslateCharacters(trios, t2);
    EXPECT_EQ(t2, QStringLiteral("ayzb"));
}

TEST(TextFunctions, SortingCallbacks)
{
    const QString a = QStringLiteral("B"), b = QStringLiteral("a");
    // For strings just the sign of the result is checked, while the double callbacks below must
    // return exactly -1, 0 or 1.
    EXPECT_LT(CompareStringsAscending(&a, &b), 0);   // ordinal: upper case first
    EXPECT_GT(CompareStringsDescending(&a, &b), 0);
    EXPECT_EQ(CompareStringsAscending(&a, &a), 0);
    const double x = 1, y = 2;
    EXPECT_EQ(CompareDoublesAscending(&x, &y), -1);
    EXPECT_EQ(CompareDoublesAscending(&y, &x), 1);
    EXPECT_EQ(CompareDoublesAscending(&x, &x), 0);
    EXPECT_EQ(CompareDoublesDescending(&x, &y), 1);

    QStringList list = {"b", "A", "a", "C"};
    // The flag selects descending order, so false sorts upwards.
    SortStrings(list, false);
    EXPECT_EQ(list, QStringList({"A", "C", "a", "b"}));
    SortStrings(list, true);
    EXPECT_EQ(list, QStringList({"b", "a", "C", "A"}));
    QStringList empty;
    SortStrings(empty, false);
    EXPECT_TRUE(empty.isEmpty());
}
