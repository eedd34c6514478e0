/*
 * Exercises the naming rules of CICNameTemplet, which hands out numbered names such as т13 and
 * letter names such as аб. A numbered name depends on two counters: one per object kind, raised
 * when a name is handed out, and one per prefix, raised when an existing name is registered.
 * Letter names go on a used list, and a commit moves them to a reserved list; both lists block a
 * letter. Later tests store and load the lists and replay a change log on a copy of the starting
 * state.
 */
#include "settings/nametemplet.h"

#include "settings/tests/archivebytes.h"

#include <functional>
#include <vector>

namespace {

// The templet is new for each test, but the prefix source is static in CICNameTemplet and outlives
// it.
class NameTempletTest : public ::testing::Test
{
protected:
    // Without this, prefixes set by one test would still be in force in the next one.
    void TearDown() override { CICNameTemplet::SetPrefixSource(nullptr); }

    static void UsePrefixes(const CICNamePrefixes& prefixes)
    {
        // The lambda holds its own copy of the prefixes, because callers pass a temporary that is
        // gone before the first name is asked for.
        CICNameTemplet::SetPrefixSource([prefixes] { return prefixes; });
    }

    CICNameTemplet m_templet;
};

TEST_F(NameTempletTest, DefaultsComeFromTheStringTable)
{
    const CICNamePrefixes defaults = CICNameTemplet::DefaultPrefixes();
    EXPECT_EQ(defaults.point, QStringLiteral("т"));
    EXPECT_EQ(defaults.line, QStringLiteral("л"));
    // Sheets and surfaces take the texts the settings object sets them to.
    EXPECT_EQ(defaults.sheet, QStringLiteral("п"));
    EXPECT_EQ(defaults.surface, QStringLiteral("р"));
    EXPECT_EQ(m_templet.GetAlphabet(), QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя"));
    // The letter ё is not part of the alphabet, hence 32 and not 33.
    EXPECT_EQ(m_templet.GetAlphabet().size(), 32);
}

TEST_F(NameTempletTest, EmptyPointPrefixFallsBackOnlyWhenAsked)
{
    // The order is point, line, sheet, surface. The point prefix is made of blanks only, so it
    // must count as empty once trimmed.
    UsePrefixes({QStringLiteral("  "), QString(), QString(), QString()});
    // With 0 as argument an empty prefix gives no name and leaves the counter alone, which is why
    // the first fallback name below is т1 and not т2.
    EXPECT_EQ(m_templet.NextPointName(0), QString());
    EXPECT_EQ(m_templet.GetPointCounter(), 0);
    EXPECT_EQ(m_templet.NextPointName(1), QStringLiteral("т1"));
    EXPECT_EQ(m_templet.NextPointName(1), QStringLiteral("т2"));
    EXPECT_EQ(m_templet.NextLineName(0), QString());
    EXPECT_EQ(m_templet.NextLineName(1), QStringLiteral("л1"));
    // Sheets and surfaces have no fallback.
    EXPECT_EQ(m_templet.NextSheetName(), QString());
    EXPECT_EQ(m_templet.NextSurfaceName(), QString());
    EXPECT_EQ(m_templet.GetSheetCounter(), 0);
    EXPECT_EQ(m_templet.GetSurfaceCounter(), 0);
}

TEST_F(NameTempletTest, SettingsPrefixesAreTrimmedAndCountedPerKind)
{
    UsePrefixes({QStringLiteral(" к "), QStringLiteral("\tотр"), QStringLiteral("лист"), QStringLiteral("пов ")});
    // The line counter is still 0 here, so the 5 in отр5 can only come from this registered
    // number.
    m_templet.RegisterNumberedName(QStringLiteral("отр4"));
    // The point counter belongs to the kind and not to the prefix: к1 takes it to 1, so the name
    // asked for below with the prefix н gets the number 2.
    EXPECT_EQ(m_templet.NextPointName(1), QStringLiteral("к1"));
    EXPECT_EQ(m_templet.NextLineName(1), QStringLiteral("отр5"));
    EXPECT_EQ(m_templet.NextSheetName(), QStringLiteral("лист1"));
    EXPECT_EQ(m_templet.NextSurfaceName(), QStringLiteral("пов1"));
    EXPECT_EQ(m_templet.NextSurfaceName(), QStringLiteral("пов2"));
    // A given prefix replaces the settings' one.
    EXPECT_EQ(m_templet.NextPointName(QStringLiteral(" н"), 0), QStringLiteral("н2"));
    // Asking does not register the prefix.
    EXPECT_EQ(m_templet.GetPrefixes(), QStringList{QStringLiteral("отр")});
}

TEST_F(NameTempletTest, RegisteredNumbersRaiseTheNextName)
{
    m_templet.RegisterNumberedName(QStringLiteral("т12"));
    EXPECT_EQ(m_templet.NextPointName(QStringLiteral("т"), 0), QStringLiteral("т13"));
    // The kind counter stays ahead of a lower registered number.
    m_templet.RegisterNumberedName(QStringLiteral("т3"));
    // A lower number does not pull the prefix counter back, and handing out т13 did not register
    // it either, so 12 stays.
    EXPECT_EQ(m_templet.GetPrefixCounters(), QList<int32_t>{12});
    // The number is one more than the larger of the two counters: the point counter is 13 and the
    // prefix counter 12, which gives 14. After т20 is registered the prefix counter leads and the
    // result is 21.
    EXPECT_EQ(m_templet.NextPointName(QStringLiteral("т"), 0), QStringLiteral("т14"));
    m_templet.RegisterNumberedName(QStringLiteral("т20"));
    EXPECT_EQ(m_templet.NextPointName(QStringLiteral("т"), 0), QStringLiteral("т21"));
}

TEST_F(NameTempletTest, RegisteringSplitsPrefixAndNumber)
{
    // The prefix is the text before the first digit, the number is the digit run after it, and the
    // rest is dropped. So т-5 keeps the minus sign in its prefix and counts 5, 5т has no prefix
    // and is ignored, and a name without digits is listed with 0. For 99999999999 the low 32 bits
    // are 1215752191; a run too long for 64 bits is held at LLONG_MAX, whose low 32 bits read as
    // -1.
    const struct {
        const char16_t* name;
        const char16_t* prefix;   // null: ignored
        int32_t counter;
    } cases[] = {
        {u"", nullptr, 0},
        {u"$т5", nullptr, 0},
        {u"5т", nullptr, 0},
        {u"узел", u"узел", 0},
        {u"т7а", u"т", 7},
        {u"т-5", u"т-", 5},
        {u"ab007", u"ab", 7},
        {u"x99999999999", u"x", int32_t(99999999999LL)},   // low 32 bits, as atoi gives
        {u"x123456789012345678я", u"x", int32_t(123456789012345678LL)},
        {u"x1234567890123456789", u"x", int32_t(1234567890123456789LL)},
        {u"x99999999999999999999", u"x", int32_t(LLONG_MAX)},   // the run overflows: the limit
    };
    for (const auto& c : cases) {
        // A templet per case, so that the lists hold nothing but what this one name put there.
        CICNameTemplet templet;
        templet.RegisterNumberedName(QString::fromUtf16(c.name));
        if (c.prefix == nullptr) {
            EXPECT_TRUE(templet.GetPrefixes().isEmpty()) << QString::fromUtf16(c.name).toStdString();
            continue;
        }
        EXPECT_EQ(templet.GetPrefixes(), QStringList{QString::fromUtf16(c.prefix)});
        EXPECT_EQ(templet.GetPrefixCounters(), QList<int32_t>{c.counter}) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST_F(NameTempletTest, ReleasingTheLastNumberGivesItOutAgain)
{
    m_templet.RegisterNumberedName(QStringLiteral("т12"));
    // A release counts only if the number equals the prefix counter. Releasing 11 while the
    // counter is 12 is not remembered for later.
    m_templet.ReleaseNumberedName(QStringLiteral("т11"));   // not the last one
    m_templet.ReleaseNumberedName(QStringLiteral("т"));     // no digits
    m_templet.ReleaseNumberedName(QStringLiteral("$т12"));
    m_templet.ReleaseNumberedName(QStringLiteral("л12"));   // unknown prefix
    EXPECT_EQ(m_templet.GetPrefixCounters(), QList<int32_t>{12});
    m_templet.ReleaseNumberedName(QStringLiteral("т12"));
    // The counter goes back by a single step, although т11 was also released before. No name has
    // been handed out yet, so the point counter does not hold the next number up.
    EXPECT_EQ(m_templet.GetPrefixCounters(), QList<int32_t>{11});
    EXPECT_EQ(m_templet.NextPointName(QStringLiteral("т"), 0), QStringLiteral("т12"));
}

TEST_F(NameTempletTest, LetterNamesCountUpThroughTheAlphabet)
{
    // The count works like a number system without a zero: the last letter moves on, and я turns
    // to а and carries to the left. In бяя both я become а and б becomes в; in яя the carry runs
    // out of letters and adds one, giving ааа. Only the leading run of alphabet letters is read,
    // so аб7в counts as аб, while 12 and Аб, with its capital, count as empty and start at а.
    const struct {
        const char16_t* from;
        const char16_t* to;
    } cases[] = {
        {u"", u"а"}, {u"12", u"а"}, {u"а", u"б"}, {u"я", u"аа"}, {u"ая", u"ба"},
        {u"яя", u"ааа"}, {u"аб7в", u"ав"}, {u"яб", u"яв"}, {u"бяя", u"ваа"}, {u"Аб", u"а"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_templet.IncrementLetterName(QString::fromUtf16(c.from)), QString::fromUtf16(c.to))
            << QString::fromUtf16(c.from).toStdString();
}

TEST_F(NameTempletTest, NextLetterNameSkipsUsedAndReservedNames)
{
    m_templet.RegisterLetterName(QStringLiteral("а"));
    m_templet.RegisterLetterName(QStringLiteral("б"));
    // From here а and б are reserved, while в, registered afterwards, is only used. The search has
    // to look at both lists.
    m_templet.CommitUsedLetterNames();
    m_templet.RegisterLetterName(QStringLiteral("в"));
    // A name handed out goes on the used list at once, otherwise the second call would give г
    // again.
    EXPECT_EQ(m_templet.NextLetterName(), QStringLiteral("г"));
    EXPECT_EQ(m_templet.NextLetterName(), QStringLiteral("д"));
    EXPECT_EQ(m_templet.GetUsedLetterNames(),
              (QStringList{QStringLiteral("в"), QStringLiteral("г"), QStringLiteral("д")}));
}

TEST_F(NameTempletTest, RegisteredLetterNamesAreTheirLetterRun)
{
    // A leading * or ^ makes the whole name ignored, while a leading + is only stripped. гд7 is
    // cut to гд, and names without a leading letter add nothing.
    for (const char16_t* name : {u"*а", u"^б", u"+в", u"гд7", u"7", u"", u"в"})
        m_templet.RegisterLetterName(QString::fromUtf16(name));
    // The used list keeps duplicates: в is there once for +в and once for the plain в.
    EXPECT_EQ(m_templet.GetUsedLetterNames(),
              (QStringList{QStringLiteral("в"), QStringLiteral("гд"), QStringLiteral("в")}));

    m_templet.RegisterLetterName(QStringLiteral("е"));
    // The commit drops duplicates, both inside the used list (в) and against names reserved by an
    // earlier commit (е, which is registered again below).
    m_templet.CommitUsedLetterNames();
    m_templet.RegisterLetterName(QStringLiteral("е"));
    m_templet.RegisterLetterName(QStringLiteral("ж"));
    m_templet.CommitUsedLetterNames();
    EXPECT_TRUE(m_templet.GetUsedLetterNames().isEmpty());
    EXPECT_EQ(m_templet.GetReservedLetterNames(), (QStringList{QStringLiteral("в"), QStringLiteral("гд"),
                                                               QStringLiteral("е"), QStringLiteral("ж")}));
}

TEST_F(NameTempletTest, FirstLetterNotPrefixSkipsLivePrefixes)
{
    EXPECT_EQ(m_templet.FirstLetterNotPrefix(), QStringLiteral("а"));
    m_templet.RegisterNumberedName(QStringLiteral("б1"));
    m_templet.RegisterNumberedName(QStringLiteral("а"));    // counter 0: not in use
    EXPECT_EQ(m_templet.FirstLetterNotPrefix(), QStringLiteral("а"));
    m_templet.RegisterNumberedName(QStringLiteral("а2"));
    // Order of the list does not matter: а is passed, then б on a new pass.
    EXPECT_EQ(m_templet.FirstLetterNotPrefix(), QStringLiteral("в"));
    // The method only answers a question. It must not take the letter the way NextLetterName does.
    EXPECT_TRUE(m_templet.GetUsedLetterNames().isEmpty());
}

TEST_F(NameTempletTest, ResetsClearWhatTheyOwn)
{
    m_templet.RegisterNumberedName(QStringLiteral("т3"));
    m_templet.RegisterLetterName(QStringLiteral("а"));
    m_templet.CommitUsedLetterNames();
    m_templet.RegisterLetterName(QStringLiteral("б"));
    // This makes the point counter 4 and the next call makes the line counter 1, so the zeros
    // checked below are the work of the reset.
    m_templet.NextPointName(QStringLiteral("т"), 0);
    m_templet.NextLineName(QStringLiteral("л"), 0);

    // This reset covers the used letters and the kind counters. The prefix т and the reserved
    // letter а have to stay until the full Reset.
    m_templet.ResetUsedNames();
    EXPECT_TRUE(m_templet.GetUsedLetterNames().isEmpty());
    EXPECT_EQ(m_templet.GetPointCounter(), 0);
    EXPECT_EQ(m_templet.GetLineCounter(), 0);
    EXPECT_EQ(m_templet.GetPrefixes().size(), 1);
    EXPECT_EQ(m_templet.GetReservedLetterNames().size(), 1);

    m_templet.Reset();
    EXPECT_TRUE(m_templet.GetPrefixes().isEmpty());
    EXPECT_TRUE(m_templet.GetPrefixCounters().isEmpty());
    EXPECT_TRUE(m_templet.GetReservedLetterNames().isEmpty());
}

TEST_F(NameTempletTest, StoresVersion3AsLaidOut)
{
    // узел has no number but still takes an entry, stored with the counter 0.
    for (const char* name : {"т12", "узел", "л7"})
        m_templet.RegisterNumberedName(QString::fromUtf8(name));
    m_templet.RegisterLetterName(QStringLiteral("а"));
    m_templet.RegisterLetterName(QStringLiteral("б"));
    m_templet.CommitUsedLetterNames();
    m_templet.RegisterLetterName(QStringLiteral("в"));   // used names are not stored
    // The bytes are compared as a whole, so a change in the order or width of a stored field fails
    // here even if loading was changed to match.
    EXPECT_EQ(StoreBytes(m_templet), ReadGolden("nametemplet_v3.bin"));
}

TEST_F(NameTempletTest, LoadsEveryVersionAndKeepsKindCounters)
{
    // State from before the load: the prefix must be replaced, while the point counter and the
    // used letter must come through untouched.
    m_templet.RegisterNumberedName(QStringLiteral("старый9"));
    m_templet.NextPointName(QStringLiteral("х"), 0);
    m_templet.RegisterLetterName(QStringLiteral("в"));

    LoadBytes(m_templet, ReadGolden("nametemplet_v3.bin"));
    EXPECT_EQ(m_templet.GetPrefixes(), (QStringList{QStringLiteral("т"), QStringLiteral("узел"), QStringLiteral("л")}));
    EXPECT_EQ(m_templet.GetPrefixCounters(), (QList<int32_t>{12, 0, 7}));
    EXPECT_EQ(m_templet.GetReservedLetterNames(), (QStringList{QStringLiteral("а"), QStringLiteral("б")}));
    EXPECT_EQ(m_templet.GetPointCounter(), 1);
    EXPECT_EQ(m_templet.GetUsedLetterNames(), QStringList{QStringLiteral("в")});
    // Storing what was loaded gives the same bytes, even with a used letter present.
    EXPECT_EQ(StoreBytes(m_templet), ReadGolden("nametemplet_v3.bin"));

    // This version brings no reserved letters, and the list has to end up empty instead of keeping
    // а and б from the load before.
    LoadBytes(m_templet, ReadGolden("nametemplet_v2.bin"));
    EXPECT_EQ(m_templet.GetPrefixes(), (QStringList{QStringLiteral("т"), QStringLiteral("р")}));
    EXPECT_EQ(m_templet.GetPrefixCounters(), (QList<int32_t>{5, 3}));
    EXPECT_TRUE(m_templet.GetReservedLetterNames().isEmpty());

    // Nothing for either list comes from this one, so both are emptied. The point counter is still
    // the 1 from the start of the test.
    LoadBytes(m_templet, ReadGolden("nametemplet_v1.bin"));
    EXPECT_TRUE(m_templet.GetPrefixes().isEmpty());
    EXPECT_TRUE(m_templet.GetReservedLetterNames().isEmpty());
    EXPECT_EQ(m_templet.GetPointCounter(), 1);
}

TEST_F(NameTempletTest, BrokenArchiveLeavesTheListsAsTheyWere)
{
    m_templet.RegisterNumberedName(QStringLiteral("т4"));
    // The shortened copy lacks only its last byte, so the failure comes late in the load. The
    // lists may therefore be replaced only after everything has been read.
    const QByteArray golden = ReadGolden("nametemplet_v3.bin");
    QByteArray negative = golden.left(2);
    // Read as a little-endian 32-bit number this is -1, and the bytes used for the huge case are
    // 268435456. The explicit length matters for the latter, which begins with a zero byte.
    negative.append("\xff\xff\xff\xff", 4);
    QByteArray huge = golden.left(2);
    huge.append("\x00\x00\x00\x10", 4);
    for (const QByteArray& bytes : {golden.left(golden.size() - 1), negative, huge}) {
        EXPECT_THROW(LoadBytes(m_templet, bytes), CArchiveException);
        EXPECT_EQ(m_templet.GetPrefixes(), QStringList{QStringLiteral("т")});
        EXPECT_EQ(m_templet.GetPrefixCounters(), QList<int32_t>{4});
    }
}

TEST_F(NameTempletTest, ALoggedRunMadeAgainLeavesTheSameNames)
{
    using Step = std::function<void(CICNameTemplet&)>;
    // Turns a method and a name into a step. The lambda keeps only the pointer to the name, which
    // is enough because the names are string literals.
    const auto call = [](void (CICNameTemplet::*method)(const QString&), const char16_t* name) {
        return Step([=](CICNameTemplet& t) { (t.*method)(QString::fromUtf16(name)); });
    };
    const auto reg = [](const char16_t* n) {
        return Step([=](CICNameTemplet& t) { t.RegisterNumberedName(QString::fromUtf16(n)); });
    };
    const auto rel = [&](const char16_t* n) { return call(&CICNameTemplet::ReleaseNumberedName, n); };
    const auto letter = [&](const char16_t* n) { return call(&CICNameTemplet::RegisterLetterName, n); };
    const Step commit = [](CICNameTemplet& t) { t.CommitUsedLetterNames(); };
    const Step reset = [](CICNameTemplet& t) { t.ResetUsedNames(); };
    // Handing out a point name is not logged, so a replay cannot repeat the counter it raises. The
    // one run that uses it ends in a reset, which brings the counter to 0 on both sides.
    const Step pointName = [](CICNameTemplet& t) { t.NextPointName(QStringLiteral("т"), 0); };

    // The templet the runs start on: names used and not yet committed, a
    // point counter, a prefix.
    CICNameTemplet start;
    start.RegisterNumberedName(QStringLiteral("т5"));
    start.RegisterLetterName(QStringLiteral("а"));
    start.NextPointName(QStringLiteral("т"), 0);

    const std::vector<std::vector<Step>> runs = {
        // rows without names, then one with names: only the first commit
        // finds the start's used name
        {commit, reset, commit, reset, commit, reset, reg(u"т9"), letter(u"+бв2"), commit},
        // a reset first drops the start's used name
        {reset, commit, reset, commit, letter(u"г"), commit, commit, reset, reset},
        // releases and names no prefix counts; an unlogged point name between
        {reset, reg(u"т12"), rel(u"т12"), reg(u"л"), reg(u"7т"), reg(u"$т40"), pointName, commit,
         reg(u"п123456789012345678901"), letter(u"*д"), letter(u"ежз"), commit, reset},
        {letter(u"гд"), reset, letter(u"е"), reset, commit},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r);
        // Both copies begin from the same start, because the log holds changes only and makes
        // sense only on top of that state.
        CICNameTemplet made(start);
        CICNameTemplet::Changes log;
        made.SetChangeLog(&log);
        for (const Step& step : runs[r])
            step(made);
        // The log is complete at this point; detaching it ends the link to a local that lives for
        // one pass of the loop.
        made.SetChangeLog(nullptr);

        CICNameTemplet again(start);
        again.Replay(log);
        EXPECT_EQ(again.GetUsedLetterNames(), made.GetUsedLetterNames());
        EXPECT_EQ(again.GetReservedLetterNames(), made.GetReservedLetterNames());
        EXPECT_EQ(again.GetPrefixes(), made.GetPrefixes());
        EXPECT_EQ(again.GetPrefixCounters(), made.GetPrefixCounters());
        EXPECT_EQ(again.GetPointCounter(), made.GetPointCounter());
        EXPECT_EQ(again.GetLineCounter(), made.GetLineCounter());
    }

    // A long run of rows without names keeps the log as short as one row.
    CICNameTemplet made(start);
    CICNameTemplet::Changes log;
    made.SetChangeLog(&log);
    for (int row = 0; row < 100; ++row) {
        reset(made);
        commit(made);
    }
    // The 200 calls have to fold into at most two entries. The first reset drops the used а of the
    // start, so no commit finds a name to log.
    EXPECT_LE(log.entries.size(), 2u);
    EXPECT_TRUE(log.names.isEmpty());
}

} // namespace
