#include "model/ladderon.h"
#include "model/tests/ladderonsample.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "settings/tests/archivebytes.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ExpectSampleContent(const CICLadderon& set)
{
    EXPECT_EQ(set.GetUnits(), 2);
    EXPECT_EQ(set.GetDescription(), QStringLiteral("Описание"));
    EXPECT_EQ(set.GetParam1Base(), QStringLiteral("92"));
    EXPECT_EQ(set.GetParam2Base(), QStringLiteral("170"));
    EXPECT_EQ(set.GetParam3Base(), QStringLiteral("2"));
    EXPECT_EQ(set.GetParam1Name(), QStringLiteral("Размер"));
    EXPECT_EQ(set.GetParam3Name(), QStringLiteral("Полнота"));
    EXPECT_EQ(set.GetSizeSigns().GetField(CICSizeSign::fldDelta2)->GetDisplayLabel(), QStringLiteral("Рост"));
    EXPECT_EQ(set.GetSizes(), QStringList({"88", "92", "96"}));
    EXPECT_EQ(set.GetHeights(), QStringList({"164", "170"}));
    EXPECT_EQ(set.GetFullnesses(), QStringList({"1", "2"}));
    EXPECT_EQ(set.GetPresenceArray(0), std::vector<int>({1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(set.GetPresenceArray(1), std::vector<int>({0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(set.GetAllCombinations(), 0);
    ASSERT_EQ(set.GetTableCount(), 2);
    EXPECT_EQ(set.GetTableName(0), QStringLiteral("Т1"));
    EXPECT_EQ(set.GetTable(0)->GetDescription(), QStringLiteral("Комментарий"));
    EXPECT_EQ(set.GetTable(1)->GetMin(CICGradTableInfo::paramFullness), 1);
    EXPECT_EQ(set.GetTable(0)->GetBase(CICGradTableInfo::paramSize), 1);
    EXPECT_EQ(set.GetTable(1)->GetEntry(0), (CICValAndDelta3{1.0, 0.25, 0.0, 100.0}));
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
    const CICSizeSign& signs = set.GetSizeSigns();
    ASSERT_EQ(signs.GetNumRecords(), 3);
    EXPECT_EQ(signs.GetName(0), QStringLiteral("Обхват груди"));
    EXPECT_EQ(signs.GetDef(1), QStringLiteral("От"));
    EXPECT_FALSE(signs.IsDefined(2));
    // Table 0 is selected: its numbers are in the records.
    EXPECT_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 96.0);
    EXPECT_EQ(signs.GetDouble(0, CICSizeSign::fldDelta1), 1.5);
    EXPECT_EQ(signs.GetDouble(1, CICSizeSign::fldValue), 80.5);
    EXPECT_TRUE(signs.GetField(CICSizeSign::fldCalcValue)->GetIsNull(signs.GetRecordPtr(0)));
}

TEST(LadderonFileTest, WriterGivesTheStoredLayout)
{
    CICLadderon set;
    FillSampleSet(set);
    EXPECT_EQ(StoreSet(set, CICLadderon::kSignatureProgram), ReadGolden("grd_program_v3.grd"));
    EXPECT_EQ(set.GetVersion(), 3);

    // Unicode: every text as UTF-16, version 4; the tables' texts stay 8-bit.
    set.SetUnicode(1);
    EXPECT_EQ(StoreSet(set, CICLadderon::kSignatureEditor), ReadGolden("grd_editor_v4.grd"));
    EXPECT_EQ(set.GetVersion(), 4);
}

TEST(LadderonFileTest, ReaderTakesEveryVersion)
{
    for (const char* golden : {"grd_program_v3.grd", "grd_editor_v4.grd"}) {
        SCOPED_TRACE(golden);
        CICLadderon set;
        LoadGrd(set, ReadGolden(golden));
        ExpectSampleContent(set);
        // Loading changes neither the version nor the Unicode flag.
        EXPECT_EQ(set.GetVersion(), 3);
        EXPECT_EQ(set.GetUnicode(), 0);
        // What was read is written back unchanged.
        EXPECT_EQ(StoreSet(set, CICLadderon::kSignatureProgram), ReadGolden("grd_program_v3.grd"));
    }

    // Versions 1 and 2: the first integer is the units, no description and
    // no base values (they become the first value of each list).
    CICLadderon old;
    old.SetUnits(4);
    LoadGrd(old, ReadGolden("grd_units_v2.grd"));
    EXPECT_EQ(old.GetUnits(), 2);
    EXPECT_TRUE(old.GetDescription().isEmpty());
    EXPECT_EQ(old.GetParam1Base(), QStringLiteral("88"));
    EXPECT_EQ(old.GetParam2Base(), QStringLiteral("164"));
    EXPECT_EQ(old.GetParam3Base(), QStringLiteral("1"));

    CICLadderon open;
    LoadGrd(open, ReadGolden("grd_no_presence.grd"));
    EXPECT_EQ(open.GetAllCombinations(), 1);
}

TEST(LadderonFileTest, SignatureIsChecked)
{
    const QByteArray body = ReadGolden("grd_program_v3.grd").mid(8);
    struct Case { QByteArray head; bool ok; };
    const Case cases[] = {
        {QByteArray("grd0001", 8), true},
        {QByteArray("grd0002", 8), true},
        {QByteArray("grd0003", 8), false},
        {QByteArray("grd0001X"), false},
        {QByteArray("GRD0001", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        kv::CurrentRecordingService()->Clear();
        CICLadderon set;
        if (c.ok) {
            EXPECT_NO_THROW(LoadGrd(set, c.head + body));
            EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
        } else {
            EXPECT_THROW(LoadGrd(set, c.head + body), CUserException);
            ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
            EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Invalid SizeSign file version!"));
            EXPECT_EQ(set.GetSizeCount(), 0);
        }
    }
    CICLadderon set;
    EXPECT_THROW(LoadGrd(set, QByteArray("grd")), CUserException);
}

TEST(LadderonFileTest, FailedLoadKeepsTheSet)
{
    const QByteArray golden = ReadGolden("grd_program_v3.grd");
    CICLadderon set;
    FillSampleSet(set);
    set.GetSizeSigns().SetTexts(2, QStringLiteral("Рост"), QStringLiteral("Р"));
    const QByteArray before = StoreSet(set);

    // Every cut of the file fails without touching the set.
    for (int cut = 8; cut < golden.size(); cut += 7) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(LoadGrd(set, golden.left(cut)), CArchiveException);
    }
    EXPECT_EQ(StoreSet(set), before);

    // A table of another class.
    QByteArray other = golden;
    other.replace("CICGradTableInfo", "CICGradTableInfX");
    EXPECT_THROW(LoadGrd(set, other), CArchiveException);

    // A negative or impossible count.
    const int sizeCount = golden.indexOf(QByteArray("\x03\x00\x00\x00\x02" "88", 7));
    ASSERT_GT(sizeCount, 0);
    for (const char* count : {"\xff\xff\xff\xff", "\xff\xff\xff\x7f"}) {
        QByteArray bad = golden;
        bad.replace(sizeCount, 4, QByteArray(count, 4));
        EXPECT_THROW(LoadGrd(set, bad), CArchiveException);
    }

    // A defined size sign without an entry in table 0.
    EXPECT_THROW(LoadGrd(set, ReadGolden("grd_missing_entry.grd")), CInvalidArgException);
    EXPECT_EQ(StoreSet(set), before);
}

// The counts fit the file, the presence table they give does not: the
// load fails before the table is made (600^3 cells would take 864 MB).
TEST(LadderonFileTest, CountsAreCheckedBeforeThePresenceTableIsMade)
{
    const QByteArray bytes = ReadGolden("grd_huge_counts.grd");
    CICLadderon set;
    FillSampleSet(set);
    const QByteArray before = StoreSet(set);
    const long peak = PeakMemoryKb();
    EXPECT_THROW(LoadGrd(set, bytes), CArchiveException);
    EXPECT_LT(PeakMemoryKb() - peak, 200 * 1024);
    EXPECT_EQ(StoreSet(set), before);
}

TEST(LadderonFileTest, RoundTripsWhatTheWriterCanHold)
{
    // Texts outside Windows-1251 survive in the Unicode form; a set without
    // tables reads back.
    CICLadderon set;
    FillSampleSet(set);
    set.SetUnicode(1);
    set.SetDescription(QString(300, QChar(u'ё')) + QStringLiteral("✓"));
    set.SetParam2Value(0, QStringLiteral("164✓"));
    CICLadderon copy;
    LoadBytes(copy, StoreSet(set));
    EXPECT_EQ(copy.GetDescription(), set.GetDescription());
    EXPECT_EQ(copy.GetParam2Value(0), QStringLiteral("164✓"));

    // Heights are UTF-16 even in an 8-bit set.
    set.SetUnicode(0);
    LoadBytes(copy, StoreSet(set));
    EXPECT_EQ(copy.GetParam2Value(0), QStringLiteral("164✓"));

    set.Clear();
    LoadBytes(copy, StoreSet(set));
    EXPECT_EQ(copy.GetTableCount(), 0);
    EXPECT_EQ(copy.GetSizeSignCount(), 3);
    EXPECT_EQ(copy.GetSizeCount(), 0);
}

TEST(LadderonFileTest, SaveToFileMakesTheFolderAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CICLadderon set;
    FillSampleSet(set);
    const QString path = dir.filePath(QStringLiteral("new/sub/set.grd"));
    set.SaveToFile(path);
    EXPECT_EQ(ReadFileBytes(path), ReadGolden("grd_program_v3.grd"));

    // A folder below a file cannot be made.
    const QString blocked = dir.filePath(QStringLiteral("new/sub/set.grd/x.grd"));
    try {
        set.SaveToFile(blocked);
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
    }
    // A folder in place of the file.
    try {
        set.SaveToFile(dir.filePath(QStringLiteral("new")));
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2004u);
    }
    // Writing fails (the current table lacks entries): the old file stays.
    set.GetTable(0)->SetEntryCount(1);
    try {
        set.SaveToFile(path);
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2293u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Не удалось записать файл \"%1\".").arg(path));
    }
    EXPECT_EQ(ReadFileBytes(path), ReadGolden("grd_program_v3.grd"));
}

} // namespace

// A set makes its size-sign table on first use. Whatever was done to the
// set before, the table must then be the one a set that made it at once
// holds: records, delta labels, changed flag, current row, stored bytes.
TEST(LadderonFileTest, SizeSignTableMadeLateEqualsOneMadeAtOnce)
{
    const QByteArray golden = ReadGolden("grd_program_v3.grd");
    const std::vector<std::pair<const char*, std::function<void(CICLadderon&)>>> cases = {
        {"fresh", [](CICLadderon&) {}},
        {"named",
         [](CICLadderon& set) {
             set.SetSizeName(QStringLiteral("Размер"));
             set.SetFullnessName(QString());
         }},
        {"counted", [](CICLadderon& set) { set.SetSizeSignCount(3); }},
        {"reset",
         [](CICLadderon& set) {
             set.SetHeightName(QStringLiteral("Рост"));
             set.SetSizeSignCount(0);
             set.Reset();
         }},
        {"read", [&](CICLadderon& set) { LoadGrd(set, golden); }},
        {"named and read",
         [&](CICLadderon& set) {
             set.SetSizeName(QStringLiteral("Другое"));
             LoadGrd(set, golden);
         }},
        {"copied",
         [](CICLadderon& set) {
             CICLadderon other;
             FillSampleSet(other);
             set.CopyFrom(other);
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        CICLadderon early;
        CICLadderon late;
        early.GetSizeSigns();
        change(early);
        change(late);
        EXPECT_EQ(late.GetSizeSignCount(), early.GetSizeSignCount());
        ASSERT_EQ(late.GetTableCount(), early.GetTableCount());
        for (int t = 0; t < early.GetTableCount(); ++t)
            EXPECT_EQ(late.GetTable(t)->GetEntryCount(), early.GetTable(t)->GetEntryCount());
        const CICSizeSign& a = early.GetSizeSigns();
        const CICSizeSign& b = late.GetSizeSigns();
        EXPECT_EQ(b.GetNumRecords(), early.GetSizeSignCount());
        for (int f = CICSizeSign::fldN; f <= CICSizeSign::fldCalcValue; ++f)
            EXPECT_EQ(b.GetField(f)->GetDisplayLabel(), a.GetField(f)->GetDisplayLabel()) << f;
        EXPECT_EQ(b.GetModified(), a.GetModified());
        EXPECT_EQ(b.GetCurRecord(), a.GetCurRecord());
        EXPECT_EQ(b.IsRollbackEnabled(), a.IsRollbackEnabled());
        if (early.GetTableCount() > 0) {
            EXPECT_EQ(StoreSet(late), StoreSet(early));
        }
    }
}

// The helpers of a model build copy the set at the same moment: each copy
// makes its table on first use, and a set read by several threads at once
// still gets one table, named as the set says.
TEST(LadderonFileTest, SizeSignTableMadeOnceForThreadsReadingAtOnce)
{
    for (int round = 0; round < 20; ++round) {
        CICLadderon set;
        set.SetSizeName(QStringLiteral("Другое"));
        std::atomic<bool> go {false};
        std::vector<const CICSizeSign*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                seen[i] = &set.GetSizeSigns();
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        for (const CICSizeSign* signs : seen)
            ASSERT_EQ(signs, seen.front());
        EXPECT_EQ(seen.front(), &set.GetSizeSigns());
        EXPECT_EQ(set.GetSizeSigns().GetField(CICSizeSign::fldDelta1)->GetDisplayLabel(), QStringLiteral("Другое"));
    }
}
