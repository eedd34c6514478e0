/*
 * Checks the text helpers: printf-style formatting into QString, parsing of numbers from the start
 * of a text, and the table of texts looked up by id. Most tests compare results with fixed
 * expectations, while fixed decimals are compared with the C library itself. The locale, the
 * table's root folder and its program are shared by the whole process, so the tests that change
 * them use fixtures that put them back. Tests with threads check that formatting keeps its decimal
 * point and that texts a thread has already read give way after a change.
 */
#include "platform/strings.h"

#include "platform/app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <functional>
#include <future>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Format

struct FormatCase
{
    // Only names the case in a failure message; the conversion itself has already run when the
    // array of cases was built.
    const char* name;
    QString result;
    QString expected;
};

TEST(Format, Conversions)
{
    // Two results follow from C's rounding and %g rules. 0.25 with one decimal is an exact tie and
    // goes to the even digit, 0.2. %g keeps 0.0001 and 100000 in plain form, because their
    // exponents -4 and 5 lie within -4 to 5 for the default precision of 6, and turns 1e-10 into
    // exponent form.
    const FormatCase cases[] = {
        {"s", kv::Sprintf("%s", "abc"), "abc"},
        {"S", kv::Sprintf("%S", QStringLiteral("Текст")), QStringLiteral("Текст")},
        {"d", kv::Sprintf("%d|%i", 42, -7), "42|-7"},
        {"ld", kv::Sprintf("%ld", 123456L), "123456"},
        {"lld I64d", kv::Sprintf("%lld %I64d", 1234567890123LL, -1234567890123LL), "1234567890123 -1234567890123"},
        {"u", kv::Sprintf("%u", 3000000000u), "3000000000"},
        {"lf", kv::Sprintf("%lf", 2.5), "2.500000"},
        {"f", kv::Sprintf("%f", 1.0 / 3), "0.333333"},
        {"F", kv::Sprintf("%.1F", 0.25), "0.2"},
        {"le", kv::Sprintf("%le", 12345.678), "1.234568e+04"},
        {"E", kv::Sprintf("%.2E", 0.000123), "1.23E-04"},
        {"g G", kv::Sprintf("%g %G %g", 0.0001, 1e-10, 100000.0), "0.0001 1E-10 100000"},
        {".*f", kv::Sprintf("%.*f", 2, 3.14159), "3.14"},
        {"5.2lf", kv::Sprintf("%5.2lf|", 3.14159), " 3.14|"},
        {"08x", kv::Sprintf("%08x", 255), "000000ff"},
        {"X #x o", kv::Sprintf("%X %#x %o %#o", 0xABC, 255, 8, 8), "ABC 0xff 10 010"},
        {"c", kv::Sprintf("%c%c%c", 'A', 0x0416, QChar(u'я')), QStringLiteral("AЖя")},
        {"percent", kv::Sprintf("100%% of %d%%", 5), "100% of 5%"},
        {"L Lf", kv::Sprintf("%Lf", 1.5), "1.500000"},
        {"h", kv::Sprintf("%hd", 12), "12"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

// Fixed decimals come out as the C library prints them, whichever way they
// are made: whole numbers, halves, thirds, signs, zeros, the edges of exact
// products and values that are not numbers.
TEST(Format, FixedDecimalsAreTheCLibrarysToTheLastDigit)
{
    // 4503599627370496 is 2^52, from where doubles have no fraction; 4503599627.370495 and its
    // neighbour reach that edge once multiplied by 10^6 for six decimals. 2.675 is stored slightly
    // below its written value, so two decimals give 2.67 and not 2.68.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 0.5, 1.0 / 3, 2.675, 0.125, 1e-7, -1e-7,
                                  -1e-300, 59999.0, 4503599627.370495, 4503599627.370496, 4503599627370495.0,
                                  4503599627370496.0, 9007199254740993.0, 1e300, 0.1, 0.0000005, 0.0000015,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(47);
    for (int i = 0; i < 3000; ++i) {
        // The exponent runs from -8 to 15. The cast to int has to come before the subtraction,
        // since the generator's result is unsigned and would wrap below zero.
        const double magnitude = std::pow(10.0, int(random() % 24) - 8);
        const double value = double(random() % 2000001) / 1000.0 * magnitude;
        values.push_back(random() % 2 ? value : -value);
        // Dividing a whole number by a power of two up to 2048 gives an exact binary fraction, so
        // true ties turn up: 1/8 at two decimals is exactly halfway between 0.12 and 0.13.
        values.push_back(double(int64_t(random() % 2000001) - 1000000) / double(1 << (random() % 12)));
    }
    for (const double value : values) {
        for (int precision = -1; precision <= 12; ++precision) {
            // The longest text comes from 1e300 at 12 decimals: 301 digits, the point and 12 more,
            // 314 characters, or 315 with a sign. snprintf follows the process locale, so the
            // comparison needs one with a decimal point.
            char expected[512];
            if (precision < 0)
                std::snprintf(expected, sizeof expected, "%f", value);
            else
                std::snprintf(expected, sizeof expected, "%.*f", precision, value);
            const QString result = precision < 0 ? kv::Sprintf("%lf", value) : kv::Sprintf("%.*f", precision, value);
            // An assertion, not an expectation: the first mismatch ends the test instead of
            // flooding the log with thousands of others.
            ASSERT_EQ(result.toStdString(), expected) << value << " at " << precision;
        }
    }
}

TEST(Format, FlagsAndWidths)
{
    // The star cases follow C: a negative width means its absolute value with left alignment, and
    // a negative precision counts as none given, hence six decimals for 2.5. Zero padding goes
    // between sign and digits, and the sign counts towards the width: -003.142 fills exactly 8.
    const FormatCase cases[] = {
        {"width", kv::Sprintf("[%5d]", 42), "[   42]"},
        {"minus", kv::Sprintf("[%-5d]", 42), "[42   ]"},
        {"zero", kv::Sprintf("[%05d]", -42), "[-0042]"},
        {"plus blank", kv::Sprintf("[%+d][% d][%+.1f]", 42, 42, 2.0), "[+42][ 42][+2.0]"},
        {"zero float", kv::Sprintf("[%08.3f]", -3.14159), "[-003.142]"},
        {"star width", kv::Sprintf("[%*d]", 4, 7), "[   7]"},
        {"negative star width", kv::Sprintf("[%*d]", -4, 7), "[7   ]"},
        {"negative star precision", kv::Sprintf("[%.*f]", -1, 2.5), "[2.500000]"},
        {"dot alone", kv::Sprintf("[%.f]", 2.7), "[3]"},
        {"int precision", kv::Sprintf("[%.3d]", 7), "[007]"},
        {"text width", kv::Sprintf("[%6s][%-6s]", "ab", "ab"), "[    ab][ab    ]"},
        {"text precision", kv::Sprintf("[%.2s]", "abc"), "[ab]"},
        {"char width", kv::Sprintf("[%3c][%-3c]", 'x', 'y'), "[  x][y  ]"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(Format, CyrillicTextsCountCharactersNotBytes)
{
    // Three letters padded to six need three blanks; counted as UTF-8 they would already be six
    // bytes and get none.
    EXPECT_EQ(kv::Sprintf("[%-6s]", QStringLiteral("Шов")), QStringLiteral("[Шов   ]"));
    EXPECT_EQ(kv::Sprintf("[%6S]", QStringLiteral("Шов")), QStringLiteral("[   Шов]"));
    EXPECT_EQ(kv::Sprintf("[%.2s]", QStringLiteral("Привет")), QStringLiteral("[Пр]"));
    EXPECT_EQ(kv::Sprintf(QStringLiteral("Точка \"%s\" не лежит на линии \"%s\"."), QStringLiteral("т1"), QStringLiteral("л2")),
              QStringLiteral("Точка \"т1\" не лежит на линии \"л2\"."));
    // A cut never splits a character outside the basic plane.
    EXPECT_EQ(kv::Sprintf("[%.2s]", QStringLiteral("a😀")), QStringLiteral("[a]"));
}

TEST(Format, NegativeValuesInUnsignedConversionsFollowTheLength)
{
    EXPECT_EQ(kv::Sprintf("%x", -1), "ffffffff");
    // The l length means 32 bits here, even where long has 64, so -2 gives eight hex digits.
    EXPECT_EQ(kv::Sprintf("%lX", -2L), "FFFFFFFE");
    EXPECT_EQ(kv::Sprintf("%u", -1), "4294967295");
    EXPECT_EQ(kv::Sprintf("%hx", -1), "ffff");
    EXPECT_EQ(kv::Sprintf("%hhx", -1), "ff");
    EXPECT_EQ(kv::Sprintf("%llx", -1LL), "ffffffffffffffff");
    // The int argument is widened with its sign before it is printed, so -1 fills all 64 bits.
    EXPECT_EQ(kv::Sprintf("%I64x", -1), "ffffffffffffffff");
    // A big positive value is not cut.
    EXPECT_EQ(kv::Sprintf("%x", 0x123456789LL), "123456789");
}

TEST(Format, MissingExtraAndMismatchedArguments)
{
    // A missing argument prints as 0 for numbers and as nothing for %s and %c.
    EXPECT_EQ(kv::Sprintf("%d|%s|%f|%c|%x"), "0||0.000000||0");
    EXPECT_EQ(kv::Sprintf("%s and %s", "a"), "a and ");
    EXPECT_EQ(kv::Sprintf("[%*d]"), "[0]");
    EXPECT_EQ(kv::Sprintf("%d", 1, 2, 3), "1");
    EXPECT_EQ(kv::Sprintf("%s|%s", 5, 2.5), "5|2.5");
    // Arguments of the wrong kind are converted: texts are read as numbers here, and fractions are
    // cut towards zero on the next line, 2.9 to 2.
    EXPECT_EQ(kv::Sprintf("%d|%.2f", "12", "2.5"), "12|2.50");
    EXPECT_EQ(kv::Sprintf("%d|%u", 2.9, -1.0), "2|4294967295");
    // 1e300 fits no integer type, and a plain C++ cast of it would be undefined, so the result is
    // pinned to 0.
    EXPECT_EQ(kv::Sprintf("%d", 1e300), "0");
}

TEST(Format, UnknownAndUnfinishedConversionsStayAsTheyAre)
{
    EXPECT_EQ(kv::Sprintf("%y|%n|%p", 1, 2, 3), "%y|%n|%p");
    EXPECT_EQ(kv::Sprintf("50%"), "50%");
    EXPECT_EQ(kv::Sprintf("abc%5"), "abc%5");
    EXPECT_EQ(kv::Sprintf("%5.2l"), "%5.2l");
    EXPECT_EQ(kv::Sprintf(QString()), QString());
}

TEST(Format, HugeWidthsAndPrecisionsAreLimited)
{
    // Width is capped at 65536 characters, whether it stands in the format or comes through a
    // star, so a bad format cannot ask for gigabytes.
    EXPECT_EQ(kv::Sprintf("%99999999999999d", 1).size(), 65536);
    EXPECT_EQ(kv::Sprintf("%*s", 2000000000, "x").size(), 65536);
    // A precision of 400 is under the cap and is kept whole: 301 digits of 1e300, the point and
    // 400 decimals.
    EXPECT_EQ(kv::Sprintf("%.400f", 1e300).size(), 301 + 1 + 400);
}

// The process may run under a Russian locale (Qt adopts the desktop's);
// numbers must keep their decimal point, on every thread.
class RussianLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string because a later setlocale call may overwrite the text behind the
        // returned pointer.
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
            GTEST_SKIP() << "locale ru_RU.UTF-8 is not installed (scripts/setup generates it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST_F(RussianLocale, FormatAndParseKeepTheDecimalPoint)
{
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    // Guards the checks below: without a comma from plain C formatting they would pass and prove
    // nothing.
    ASSERT_STREQ(plain, "2,5") << "the locale did not take effect";

    EXPECT_EQ(kv::Sprintf("%lf", 2.5), "2.500000");
    EXPECT_EQ(kv::Sprintf("%.2e|%g", 1234.5, 0.5), "1.23e+03|0.5");
    bool ok = false;
    EXPECT_EQ(kv::ParseDouble("2.5", &ok), 2.5);
    EXPECT_TRUE(ok);
    // Parsing stops at the comma, so 2 is returned and the flag tells that text was left over.
    EXPECT_EQ(kv::ParseDouble("2,5", &ok), 2.0);
    EXPECT_FALSE(ok);

    std::vector<std::thread> threads;
    // One counter for each thread, so they need no lock; the vector is not resized while the
    // threads run, and it is read only after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            // Halves and quarters are exact in binary, so comparing with == is sound: i = 7 must
            // print 7.500, and 7.25 must parse to exactly 7.25.
            for (int i = 0; i < 500; ++i)
                if (kv::Sprintf("%.3f", i + 0.5) != QString::number(i) + QStringLiteral(".500")
                    || kv::ParseDouble(QStringLiteral("%1.25").arg(i)) != i + 0.25)
                    ++wrong[t];
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    // The thread's own locale is back: plain C formatting is Russian again.
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    EXPECT_STREQ(plain, "2,5");
}

// A program's start puts numbers back into the C locale after the Qt
// application object took the desktop's, and leaves the rest Russian.
TEST_F(RussianLocale, ProgramStartSetsNumbersToTheCLocale)
{
    // SetUp has put every category into the Russian locale, so the C value of LC_NUMERIC below
    // must come from this call. TearDown undoes it.
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    EXPECT_STREQ(plain, "2.5");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "ru_RU.UTF-8");
}

// ---------------------------------------------------------------------------
// Parsing

TEST(Parse, DoubleTakesTheLongestDecimalPrefix)
{
    struct Case { const char* text; double value; bool ok; };
    // The flag is true only if nothing but blanks surrounds the number; the value of the prefix is
    // returned either way. An exponent without digits is not taken, so 1e gives 1. Underflow to
    // zero counts as success, unlike the overflow checked after the loop.
    const Case cases[] = {
        {"2.5", 2.5, true},
        {"  -1.25e2", -125.0, true},
        {"\t7  ", 7.0, true},
        {".5", 0.5, true},
        {"5.", 5.0, true},
        {"+3E+2", 300.0, true},
        {"3.5abc", 3.5, false},
        {"1e", 1.0, false},
        {"1e+", 1.0, false},
        {"2,5", 2.0, false},
        {"", 0.0, false},
        {"   ", 0.0, false},
        {".", 0.0, false},
        {"-", 0.0, false},
        {"abc", 0.0, false},
        {"inf", 0.0, false},
        {"nan", 0.0, false},
        {"0x10", 0.0, false},
        {"1e-400", 0.0, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails the
        // check.
        bool ok = !c.ok;
        EXPECT_EQ(kv::ParseDouble(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = true;
    EXPECT_TRUE(std::isinf(kv::ParseDouble("1e400", &ok)));
    EXPECT_FALSE(ok);
    // A zero character in the middle ends the number but not the text: 12 is returned, and the 3
    // behind it makes the flag false.
    EXPECT_EQ(kv::ParseDouble(QStringLiteral("12") + QChar(0) + QStringLiteral("3"), &ok), 12.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(kv::ParseDouble(QStringLiteral("4,5 мм")), 4.0);
}

TEST(Parse, LongFollowsStrtol)
{
    struct Case { const char* text; int base; long long value; bool ok; };
    // Base 0 goes by the prefix: 0x1F is 31 and 010 is octal 8. Overflow gives the largest value
    // with a false flag, and bases outside 2 to 36, such as 1 and 37, give 0. Trailing blanks do
    // not spoil the flag.
    const Case cases[] = {
        {"42", 10, 42, true},
        {"  -17 ", 10, -17, true},
        {"+8", 10, 8, true},
        {"12abc", 10, 12, false},
        {"12.5", 10, 12, false},
        {"", 10, 0, false},
        {"-", 10, 0, false},
        {"x", 10, 0, false},
        {"ff", 16, 255, true},
        {"0x1F", 0, 31, true},
        {"0x1F", 16, 31, true},
        {"010", 0, 8, true},
        {"101", 2, 5, true},
        {"9223372036854775807", 10, 9223372036854775807LL, true},
        {"99999999999999999999", 10, 9223372036854775807LL, false},
        {"5", 1, 0, false},
        {"5", 37, 0, false},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(kv::ParseLong(QString::fromUtf8(c.text), &ok, c.base), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text << " base " << c.base;
    }
}

// ---------------------------------------------------------------------------
// The string table

class StringTable : public ::testing::Test
{
protected:
    void SetUp() override { kv::SetStringTableRoot(QStringLiteral(KV_TEST_DATA_DIR "/strings")); }
    // Tests without this fixture read the table too, so the root goes back to the Qt resource path
    // and the program to its usual name.
    void TearDown() override
    {
        kv::SetStringTableRoot(QStringLiteral(":/strings"));
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    }
};

TEST_F(StringTable, CommonTextsAndFileFormat)
{
    kv::SetStringTableProgram(QString());
    EXPECT_EQ(kv::LoadStr(1), "common one");
    EXPECT_EQ(kv::LoadStr(2), "common two");             // CR LF line end
    EXPECT_EQ(kv::LoadStr(3), "  blanks kept  ");
    EXPECT_EQ(kv::LoadStr(4), "esc \n \t \\ \\x end");
    EXPECT_EQ(kv::LoadStr(6), "from b.tsv");             // every file of the scope
    // LoadStr returns an empty text both for id 5 and for the missing 999; only HasStr tells them
    // apart.
    EXPECT_TRUE(kv::HasStr(5));                          // an empty text is a text
    EXPECT_EQ(kv::LoadStr(5), QString());
    EXPECT_FALSE(kv::HasStr(7));                         // program scope not loaded
    EXPECT_FALSE(kv::HasStr(999));
    EXPECT_EQ(kv::LoadStr(999), QString());
}

TEST_F(StringTable, ProgramTextsOverrideCommonOnes)
{
    kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    EXPECT_EQ(kv::StringTableProgram(), "devirevorav");
    EXPECT_EQ(kv::LoadStr(1), "common one");
    EXPECT_EQ(kv::LoadStr(2), "program two");
    EXPECT_EQ(kv::LoadStr(7), "program only");

    // Changing the program drops the texts of the one before: id 2 falls back to the common text
    // and id 7 is gone.
    kv::SetStringTableProgram(QStringLiteral("ladderon"));   // no folder of its own here
    EXPECT_EQ(kv::LoadStr(2), "common two");
    EXPECT_FALSE(kv::HasStr(7));
}

// Texts kept from the table (the calculator's keywords) are taken again
// exactly when the table was read again.
TEST_F(StringTable, GenerationMovesOnlyWhenTheTextsAreReadAgain)
{
    kv::SetStringTableProgram(QString());
    const unsigned first = kv::StringTableGeneration();
    EXPECT_EQ(kv::LoadStr(1), "common one");
    EXPECT_EQ(kv::StringTableGeneration(), first);
    kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    const unsigned second = kv::StringTableGeneration();
    EXPECT_NE(second, first);
    // The same folder as in SetUp, yet the generation moves: setting the root counts as a new
    // reading even if the path is unchanged.
    kv::SetStringTableRoot(QStringLiteral(KV_TEST_DATA_DIR "/strings"));
    EXPECT_NE(kv::StringTableGeneration(), second);
}

// A thread keeps the texts it has read: they must give way when the table
// is read again, and threads reading side by side get the table's texts.
TEST_F(StringTable, ThreadsSeeTheTablesTextsAfterItIsReadAgain)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        unsigned id;
        QString before, after;
    };
    // Each change makes the kept text wrong in its own way: the program overrides id 2, while
    // under the other root id 1 has no text at all.
    const Case cases[] = {
        {"program", [] { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }, 2, "common two", "program two"},
        {"root", [] { kv::SetStringTableRoot(QStringLiteral(KV_TEST_DATA_DIR "/strings/broken")); }, 1, "common one",
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change of the case before, so each case starts from the common texts.
        kv::SetStringTableRoot(QStringLiteral(KV_TEST_DATA_DIR "/strings"));
        kv::SetStringTableProgram(QString());
        // The two promises fix the order: the reader loads the text twice, the main thread makes
        // the change, and only then does the reader load it again. Without them the last load
        // could come before the change.
        std::promise<void> read, changed;
        std::shared_future<void> changedFuture = changed.get_future().share();
        QString before, again, after;
        std::thread reader([&] {
            before = kv::LoadStr(c.id);
            again = kv::LoadStr(c.id);    // from the thread's own copies
            read.set_value();
            changedFuture.wait();
            after = kv::LoadStr(c.id);
        });
        read.get_future().wait();
        c.change();
        changed.set_value();
        // The reader writes the three texts compared below, so they may be read only after the
        // join.
        reader.join();
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(again, c.before);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(kv::LoadStr(c.id), c.after);
    }

    // The last case left the root on the broken folder.
    kv::SetStringTableRoot(QStringLiteral(KV_TEST_DATA_DIR "/strings"));
    kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    const QString expected[] = {"common one", "program two", "  blanks kept  ", "esc \n \t \\ \\x end", QString(),
                                "from b.tsv", "program only"};
    std::vector<std::thread> threads;
    // All six threads add to this one counter, so it has to be atomic.
    std::atomic<int> wrong {0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (unsigned id = 1; id <= 7; ++id)
                    if (kv::LoadStr(id) != expected[id - 1])
                        ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(StringTable, CheckReportsMalformedLinesAndDuplicateIds)
{
    // The test picks no program, yet the faults in the broken folder are found, so the check looks
    // beyond the texts in use. Id 2, which a program overrides, is not reported: only repeats
    // within one scope count as duplicates.
    const QStringList problems = kv::CheckStringTables();
    // The lines below index the list up to 5, so a shorter one has to end the test here.
    ASSERT_EQ(problems.size(), 6) << problems.join(u'\n').toStdString();
    const QString a = QStringLiteral(KV_TEST_DATA_DIR "/strings/broken/a.tsv:");
    EXPECT_TRUE(problems[0].startsWith(a + "2:")) << problems[0].toStdString();   // no tab
    EXPECT_TRUE(problems[1].startsWith(a + "3:"));                                  // bad id
    EXPECT_TRUE(problems[2].startsWith(a + "4:"));                                  // empty id
    EXPECT_TRUE(problems[3].startsWith(a + "5: id 10 already given at " + a + "1")) << problems[3].toStdString();
    EXPECT_TRUE(problems[4].startsWith(a + "6:"));                                  // id too big
    EXPECT_TRUE(problems[5].contains("broken/b.tsv:1: id 10 already given")) << problems[5].toStdString();
}

TEST(CompiledStringTable, HoldsTheTextsAndHasNoFaults)
{
    // Here the texts come from the table's normal root, and the escapes must arrive as a real line
    // feed, a tab and a single backslash.
    EXPECT_EQ(kv::LoadStr(61801), QStringLiteral("Строка 1\nСтрока 2\tтаб \\ конец"));
    EXPECT_EQ(kv::FormatStr(61800, QStringLiteral("шов"), 3, 2.5), QStringLiteral("Текст шов: 3 из 2.5"));
    const QStringList problems = kv::CheckStringTables();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
