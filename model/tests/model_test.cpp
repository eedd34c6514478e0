/*
 * Checks how a model is stored, read, copied, compared and cleared, how its size-sign sets are
 * loaded from a folder, and how the inscription of a shared piece is composed. Most tests build a
 * model by hand, send it through StoreBytes and LoadBytes or a copy method, and look at the result
 * and at the messages the recording service collected. The folder source and the rule-table reader
 * are static hooks shared by the whole program, so a test that sets one puts it back to null
 * before its locals go.
 */
#include "model/model.h"
#include "model/modelpieces.h"
#include "model/tests/modeltestsupport.h"

#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/archivebytes.h"

#include <QDir>
#include <array>
#include <QTemporaryDir>

// Stands outside the unnamed namespace. The round-trip test depends on it to get its pieces back
// from the archive as CTestPiece objects.
KV_IMPLEMENT_SERIAL(CTestPiece, CObject, 1)

namespace {

class ModelTest : public ModelPiecesFixture
{
};

// The texts are UTF-8 and the pieces are added in the order given, each with the class "Основа".
// No value array is made, so a caller that needs values calls AddValuesArray before SetValue. The
// result is meant to be moved into AddTrio.
std::unique_ptr<CICModelTrio> MakeTrio(const char* s, const char* h, const char* f, std::initializer_list<const char*> pieces)
{
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QString::fromUtf8(s), QString::fromUtf8(h), QString::fromUtf8(f)));
    for (const char* name : pieces)
        trio->AddDetal(std::make_unique<CTestPiece>(QString::fromUtf8(name), QStringLiteral("Основа")));
    return trio;
}

TEST_F(ModelTest, VersionFourRoundTripsEveryArchivedField)
{
    CICModel model;
    UseSampleSet(model);
    model.GetMainLadderon().m_strName = QString();   // nothing to reload
    model.m_strFileName = QStringLiteral("Юбка");
    model.m_strRemark = QStringLiteral("замечание");
    model.SetGradeByGivenSizes(1);
    model.m_bOutdated = 0;
    model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    auto trio = MakeTrio("92", "170", "2", {"Перед", "Спинка"});
    // The array has room for two rows, and the value goes to row 1 of document 0; row 0 remains
    // unset.
    trio->AddValuesArray(2);
    trio->SetValue(1, 0, 250.0);
    model.AddTrio(std::move(trio));
    model.AddTrio(MakeTrio("96", "170", "2", {"Перед"}));
    CICMeasureReportWithRealValues* doc = model.AddDocument(nullptr);
    doc->SetName(QStringLiteral("Табель мер"));
    doc->AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("10"));
    // The real-value column uses the definition of the first trio, 92-170-2, and the lookup after
    // reading goes by that same definition.
    doc->AddTrioColumn(model.GetTrio(0)->m_TrioDef);
    doc->SetRealValue(0, 0, 61.5);
    model.GetAdditionalSets().push_back(std::make_unique<CICModelLadderonAdd>());
    model.GetAdditionalSets()[0]->SetIndex(CICModelLadderon::maxSize, 7);
    model.m_nCurrentLadderon = 0;

    // The Cyrillic texts must survive both with and without the Unicode mark, so the whole trip is
    // made twice from the same model.
    for (int unicode : {0, 1}) {
        SCOPED_TRACE(unicode);
        model.m_bUnicode = unicode;
        // Set so that the check after storing shows that the store itself clears the mark.
        model.m_bChanged = 1;
        const QByteArray bytes = StoreBytes(model);
        EXPECT_EQ(model.m_bChanged, 0);
        // The version is a word with its low byte first, so version 4 begins with the byte 4.
        EXPECT_EQ(quint8(bytes[0]), 4);

        CICModel read;
        LoadBytes(read, bytes);
        EXPECT_EQ(read.m_nVersion, 4);
        EXPECT_EQ(read.m_strFileName, QStringLiteral("Юбка"));
        EXPECT_EQ(read.m_strRemark, QStringLiteral("замечание"));
        // SetGradeByGivenSizes(1) is the only flag set on the model and comes back as 8.
        EXPECT_EQ(read.GetFlags(), 8u);
        EXPECT_EQ(read.m_bOutdated, 0);
        EXPECT_EQ(read.m_nCurrentLadderon, 0);
        ASSERT_EQ(read.GetTrioCount(), 2);
        EXPECT_TRUE(read.GetTrio(0)->IsEqual(*model.GetTrio(0)));
        EXPECT_EQ(read.GetTrio(0)->GetValue(1, 0), 250.0);
        // Pointers are not stored as such: reading has to tie the trio to the new model, and a
        // piece to the new trio, instead of leaving them at the objects that were stored.
        EXPECT_EQ(read.GetTrio(0)->GetOwner(), &read);
        EXPECT_EQ(static_cast<CTestPiece*>(read.GetTrio(1)->GetDetal(0))->m_pTrio, read.GetTrio(1));
        EXPECT_TRUE(read.GetBaseTrio().IsEqual(model.GetBaseTrio()));
        ASSERT_EQ(read.GetAdditionalSets().size(), 1u);
        EXPECT_EQ(read.GetAdditionalSets()[0]->GetIndex(CICModelLadderon::maxSize), 7);
        ASSERT_EQ(read.GetDocumentCount(), 1);
        double real = 0;
        EXPECT_EQ(read.GetDocument(0)->GetRealValue(model.GetTrio(0)->m_TrioDef, &real, 0), 1);
        EXPECT_EQ(real, 61.5);
        EXPECT_EQ(read.GetDocument(0)->GetName(), QStringLiteral("Табель мер"));
        EXPECT_TRUE(read.IsEqual(model));
    }
}

// The model's archive in the order of its layout: version 4, file name,
// flags, outdated and individual, the trios, the base trio (word 1 and
// three texts), the main set (name and nine indexes), the remark, the
// additional sets (none: no current index), the documents and the
// accessories catalogue.
TEST_F(ModelTest, StoredBytesFollowTheLayout)
{
    CICModel model;
    model.m_strFileName = QStringLiteral("m");
    model.m_strRemark = QStringLiteral("r");
    model.SetGradeByGivenSizes(1);
    model.m_bOutdated = 1;
    model.SetBaseTrio(CICModelTrioDef(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    model.GetMainLadderon().m_strName = QStringLiteral("s");
    // Nine different numbers, 1 to 9, make a swapped or dropped index visible in the bytes.
    for (int i = 0; i < 9; ++i)
        model.GetMainLadderon().SetIndex(i, i + 1);
    auto additional = std::make_unique<CICModelLadderonAdd>();
    additional->m_strName = QStringLiteral("t");
    additional->m_strAccordanceName = QStringLiteral("u");
    model.GetAdditionalSets().push_back(std::move(additional));
    model.m_nCurrentLadderon = 0;
    QByteArray expected;
    // Builds the expected bytes by hand, lowest byte first: word(4) gives 04 00.
    const auto word = [&](uint16_t v) { expected.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto int32 = [&](uint32_t v) {
        for (int b = 0; b < 4; ++b)
            expected.append(char((v >> (8 * b)) & 0xFF));
    };
    // One length byte and then the characters, so "m" becomes 01 6d. This form serves for the
    // short one-letter texts used here.
    const auto text = [&](const char* t) { expected.append(char(qstrlen(t))).append(t); };
    word(4);
    text("m");
    // The value 8 is the flag from SetGradeByGivenSizes(1); the next three numbers are outdated 1,
    // individual 0 and a trio count of 0.
    int32(8);
    int32(1);
    int32(0);
    int32(0);
    word(1);
    text("a");
    text("b");
    text("c");
    text("s");
    for (uint32_t i = 1; i <= 9; ++i)
        int32(i);
    text("r");
    // One additional set: its name, nine indexes left at zero, a word of 1 and the accordance
    // name. The index of the current set follows after the sets.
    int32(1);
    text("t");
    for (int i = 0; i < 9; ++i)
        int32(0);
    word(1);
    text("u");
    int32(0);   // the current set
    int32(0);   // no documents
    // The bytes of an empty catalogue come from its own store, so this test fixes where the
    // catalogue stands in the archive but not its inner layout.
    CICGearKit catalogue;
    expected.append(StoreBytes(catalogue));
    // Hex text makes a difference readable in the failure message.
    EXPECT_EQ(StoreBytes(model).toHex(' '), expected.toHex(' '));
}

TEST_F(ModelTest, VersionOneArchiveHasNoNameFlagsSetsOrDocuments)
{
    // version 1, outdated 1, individual 0, no trios, base trio (word 1 and
    // three 8-bit texts).
    QByteArray bytes;
    bytes += QByteArray("\x01\x00", 2);
    bytes += QByteArray("\x01\x00\x00\x00", 4) + QByteArray("\x00\x00\x00\x00", 4) + QByteArray(4, '\0');
    // The literal is split because a hex escape takes in the digits after it: "\x0244" would be a
    // single escape. The nine bytes are three lengths and the texts 44, 170 and 1.
    bytes += QByteArray("\x01\x00", 2) + QByteArray("\x02" "44\x03" "170\x01" "1", 9);
    CICModel model;
    // A name and a flag are set beforehand to show that reading an old archive resets what that
    // archive does not contain.
    model.m_strFileName = QStringLiteral("old");
    model.SetFaceDown(1);
    LoadBytes(model, bytes);
    EXPECT_TRUE(model.m_strFileName.isEmpty());
    EXPECT_EQ(model.GetFlags(), 0u);
    EXPECT_EQ(model.GetTrioCount(), 0);
    EXPECT_EQ(model.GetDocumentCount(), 0);
    EXPECT_TRUE(model.GetAdditionalSets().empty());
    EXPECT_EQ(model.m_GearKit.GetSize(), 0);
    EXPECT_EQ(model.GetBaseTrio().GetValue(1), QStringLiteral("170"));

    // A trio count beyond the bytes left is refused before anything is made.
    QByteArray damaged = bytes;
    // Byte 10 is the low byte of the trio count, after two bytes of version and two numbers of
    // four. The count becomes 127 while 11 bytes are left.
    damaged[10] = '\x7f';
    CICModel other;
    EXPECT_THROW(LoadBytes(other, damaged), CArchiveException);
}

// A document read under a name the settings no longer list takes the
// settings' name at its position (with message 3129); beyond the list it
// keeps its name silently.
TEST_F(ModelTest, DocumentsTakeTheSettingsNamesWhenRead)
{
    CICModel model;
    for (const char* name : {"Табель мер", "Старое", "Третий"})
        model.AddDocument(nullptr)->SetName(QString::fromUtf8(name));
    // Stored before the settings names are given, so the archive carries the three original names.
    const QByteArray bytes = StoreBytes(model);
    CICModel read;
    {
        CICParamsVuredaruzaz settings;
        // Two names for three documents: position 0 matches, "Старое" at position 1 becomes
        // "Новое" with the one message, and position 2 lies beyond the list.
        settings.SetTableNames({QStringLiteral("Табель мер"), QStringLiteral("Новое")});
        LoadBytes(read, bytes);
    }
    ASSERT_EQ(read.GetDocumentCount(), 3);
    EXPECT_EQ(read.GetDocument(0)->GetName(), QStringLiteral("Табель мер"));
    EXPECT_EQ(read.GetDocument(1)->GetName(), QStringLiteral("Новое"));
    EXPECT_EQ(read.GetDocument(2)->GetName(), QStringLiteral("Третий"));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(3129));
    EXPECT_EQ(read.GetDocument(2)->m_pModel, &read);
}

TEST_F(ModelTest, TriosFindCopyAndClear)
{
    CICModel model;
    model.AddTrio(MakeTrio("92", "170", "Ш", {"Перед"}));
    // The lookup distinguishes case: "ш" does not find the trio stored under "Ш".
    EXPECT_EQ(model.FindTrio(CICModelTrioDef("92", "170", "ш")), nullptr);
    ASSERT_NE(model.FindTrio(CICModelTrioDef("92", "170", "Ш")), nullptr);
    // Reading a value that has no array gives 0.0, while writing one throws; a piece index past
    // the end throws as well.
    EXPECT_EQ(model.GetTrio(0)->GetValue(0, 3), 0.0);
    EXPECT_THROW(model.GetTrio(0)->SetValue(0, 0, 1.0), CInvalidArgException);
    EXPECT_THROW(model.GetTrio(0)->GetDetal(1), CInvalidArgException);

    model.SetFaceDown(1);
    model.m_nCurrentLadderon = -1;
    CICModel copy;
    copy.CopyFrom(model);
    // The copy does not take the face-down flag, and its trio comes out with m_bEnabled at 0.
    EXPECT_EQ(copy.GetFlags(), 0u);
    EXPECT_EQ(copy.GetTrio(0)->m_bEnabled, 0);
    EXPECT_EQ(copy.GetDocumentCount(), 0);
    EXPECT_TRUE(copy.GetTrio(0)->IsEqual(*model.GetTrio(0)));
    // Equal content but another object: the pieces are duplicated, not shared between the two
    // models.
    EXPECT_NE(copy.GetTrio(0)->GetDetal(0), model.GetTrio(0)->GetDetal(0));

    model.SetBaseTrio(CICModelTrioDef("1", "2", "3"));
    model.m_bOutdated = 0;
    // Clear() drops the trios and marks the model outdated, but the base trio stays.
    model.Clear();
    EXPECT_EQ(model.m_bOutdated, 1);
    EXPECT_EQ(model.GetTrioCount(), 0);
    EXPECT_EQ(model.GetBaseTrio().GetValue(0), QStringLiteral("1"));
}

// A missing ".grd" is reported with 5220, or 7500 when the document already
// supplied the set's tables, and leaves the tables as they were.
TEST_F(ModelTest, MissingSizeSignFileMessages)
{
    QTemporaryDir folder;
    // The source refers to the local folder, so it has to be set back to null before the test
    // ends.
    CICModelLadderon::SetFolderSource([&] { return folder.path(); });
    struct Case
    {
        bool tables;
        int explicitLoad;
        // Message 7500 needs both tables in memory and a load that is not explicit; an explicit
        // load gives 5220 even with tables there.
        unsigned id;
    } cases[] = {{false, 0, 5220}, {true, 0, 7500}, {true, 1, 5220}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one message concerns this load alone.
        kv::CurrentRecordingService()->Clear();
        CICModelLadderon ref;
        if (c.tables) {
            // A new CICModelLadderon holds no table. Reset() gives it the first one, which the
            // fill relies on, and the fill's append brings the count to 2.
            ref.GetLadderon().Reset();
            FillSampleSet(ref.GetLadderon());
        }
        ref.m_strName = QStringLiteral("Нет");
        EXPECT_EQ(ref.LoadFromFile(c.explicitLoad), 0);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_EQ(Shown()[0].text, kv::FormatStr(c.id, QStringLiteral("Нет")));
        EXPECT_EQ(ref.GetLadderon().GetTableCount(), c.tables ? 2 : 0);
    }
    // A name that leaves the folder is not opened.
    kv::CurrentRecordingService()->Clear();
    CICLadderon sample;
    FillSampleSet(sample);
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    // The file really exists under the folder, so the load fails because of the name and not for
    // want of a file. It still shows one message.
    sample.SaveToFile(folder.path() + QStringLiteral("/sub/x.grd"));
    CICModelLadderon escaping;
    escaping.m_strName = QStringLiteral("sub/x");
    EXPECT_EQ(escaping.LoadFromFile(1), 0);
    EXPECT_EQ(Shown().size(), 1);
    // A file that is there is read; an empty name reads nothing.
    sample.SaveToFile(folder.path() + QStringLiteral("/Женский.grd"));
    CICModelLadderon ok;
    ok.m_strName = QStringLiteral("Женский");
    EXPECT_EQ(ok.LoadFromFile(1), 1);
    EXPECT_EQ(ok.GetLadderon().GetSizes(), QStringList({"88", "92", "96"}));
    CICModelLadderon empty;
    EXPECT_EQ(empty.LoadFromFile(1), 0);

    // The archive keeps the name and the indexes, not the flags or the
    // chosen trios; reading loads the grading information from the file.
    kv::CurrentRecordingService()->Clear();
    // The index must come back as 2, whereas the flag and the trio set next must be gone after
    // reading.
    ok.SetIndex(CICModelLadderon::maxSize, 2);
    ok.SetGradeByGivenSizes(1);
    ok.GetTrios().push_back(std::make_unique<CICTrio>());
    CICModelLadderonAdd add;
    add.m_strName = ok.m_strName;
    add.m_strAccordanceName = QString();
    // The casts give both elements one pointer type, which the braced list needs for its type to
    // be deduced.
    for (CICModelLadderon* set : {static_cast<CICModelLadderon*>(&ok), static_cast<CICModelLadderon*>(&add)}) {
        CICModelLadderon plain;
        CICModelLadderonAdd extra;
        // What is read must have the class of what was stored, since the additional set's archive
        // also carries its accordance name.
        CICModelLadderon& read = set == &ok ? plain : extra;
        LoadBytes(read, StoreBytes(*set));
        EXPECT_EQ(read.m_strName, QStringLiteral("Женский"));
        EXPECT_EQ(read.GetIndex(CICModelLadderon::maxSize), set->GetIndex(CICModelLadderon::maxSize));
        EXPECT_EQ(read.m_nFlags, 0u);
        EXPECT_TRUE(read.GetTrios().empty());
        EXPECT_EQ(read.GetLadderon().GetSizes(), QStringList({"88", "92", "96"}));
    }
    // The file of that name is in the folder, so both reloads pass without a message.
    EXPECT_TRUE(Shown().isEmpty());
    CICModelLadderon::SetFolderSource(nullptr);
}

// The saved-state copy takes the sets from memory: it compares and reports
// a missing file as the copy that reloads them does.
TEST_F(ModelTest, CopyWithLoadedSetsMatchesReloadingCopy)
{
    QTemporaryDir folder;
    CICModelLadderon::SetFolderSource([&] { return folder.path(); });
    CICLadderon sample;
    FillSampleSet(sample);
    sample.SaveToFile(folder.path() + QStringLiteral("/Женский.grd"));
    CICModel model;
    model.GetMainLadderon().m_strName = QStringLiteral("Женский");
    model.GetMainLadderon().SetIndex(CICModelLadderon::baseSize, 1);
    // Reset and fill give the set in memory the same content as the file, so a copy from memory
    // and a reloaded one can be compared.
    model.GetMainLadderon().GetLadderon().Reset();
    FillSampleSet(model.GetMainLadderon().GetLadderon());
    auto add = std::make_unique<CICModelLadderonAdd>();
    // No file of this name is in the folder, so either way of copying has one missing set to
    // report.
    add->m_strName = QStringLiteral("Нет");
    add->m_strAccordanceName = QStringLiteral("Соответствие");
    model.GetAdditionalSets().push_back(std::move(add));
    model.AddTrio(MakeTrio("92", "170", "Ш", {"Перед"}));

    kv::CurrentRecordingService()->Clear();
    CICModel reloaded;
    reloaded.CopyFrom(model);
    // The messages are kept aside before the service is cleared, or the second copy would be
    // compared with its own.
    const auto reloadShown = Shown();
    kv::CurrentRecordingService()->Clear();
    CICModel copied;
    copied.CopyWithLoadedSets(model);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::FormatStr(5220, QStringLiteral("Нет")));
    ASSERT_EQ(reloadShown.size(), Shown().size());
    EXPECT_EQ(reloadShown[0].text, Shown()[0].text);
    EXPECT_TRUE(model.IsEqual(copied));
    EXPECT_EQ(model.IsEqual(copied), model.IsEqual(reloaded));
    EXPECT_EQ(copied.GetMainLadderon().GetLadderon().GetSizes(), QStringList({"88", "92", "96"}));
    // Changed after both copies were made: the copies keep the old text, and the comparison must
    // notice a difference in an additional set.
    model.GetAdditionalSets()[0]->m_strAccordanceName = QStringLiteral("Другое");
    EXPECT_FALSE(model.IsEqual(copied));
    EXPECT_FALSE(model.IsEqual(reloaded));
    CICModelLadderon::SetFolderSource(nullptr);
}

// Only a name with the extension ".rul" is handed to the rule-table reader;
// a set's name goes to its ".grd" in the folder.
TEST_F(ModelTest, OnlyRuleTableNamesReachTheRuleTableReader)
{
    QTemporaryDir folder;
    CICModelLadderon::SetFolderSource([&] { return folder.path(); });
    CICLadderon sample;
    FillSampleSet(sample);
    sample.SaveToFile(folder.path() + QStringLiteral("/Женский.grd"));
    QStringList asked;
    // Stands in for the real reader: it notes the path it was asked for and returns two sizes that
    // differ from those in the sample file, so the source of a result can be told.
    CICLadderon::SetRuleTableReader([&](const QString& path, double, QStringList& sizes, QString& sample) {
        asked.append(path);
        sizes = {"46", "48"};
        sample = QStringLiteral("46");
        return true;
    });
    CICModelLadderon set;
    set.m_strName = QStringLiteral("Женский");
    EXPECT_EQ(set.LoadFromFile(1), 1);
    EXPECT_EQ(set.GetLadderon().GetSizes(), QStringList({"88", "92", "96"}));
    EXPECT_TRUE(asked.isEmpty());
    CICModelLadderon rules;
    // The mixed case shows that the extension is matched without regard to case. The reader gets
    // the name as it is, with no folder put before it.
    rules.m_strName = QStringLiteral("Жакет.Rul");
    EXPECT_EQ(rules.LoadFromFile(1), 1);
    // Both hooks refer to locals of this test and are removed before those go out of scope.
    CICLadderon::SetRuleTableReader(nullptr);
    CICModelLadderon::SetFolderSource(nullptr);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Жакет.Rul")}));
    EXPECT_EQ(rules.GetLadderon().GetSizes(), QStringList({"46", "48"}));
    // The dot in the folder a.b must not count as the start of the extension.
    EXPECT_TRUE(CICModelLadderon::IsRuleTableName(QStringLiteral("\\\\server\\a.b\\A.RUL")));
    // Here ".rul" belongs to the folder and the last part, b, has no extension.
    EXPECT_FALSE(CICModelLadderon::IsRuleTableName(QStringLiteral("a.rul\\b")));
}

TEST_F(ModelTest, SetComparisonIgnoresNameCase)
{
    CICModelLadderon a, b;
    a.m_strName = QStringLiteral("Женский");
    b.m_strName = QStringLiteral("женский");
    EXPECT_EQ(a.Compare(b), 0);
    // With the names equal apart from case the indexes decide, and a, which has the smaller one,
    // comes first with a negative result.
    b.SetIndex(CICModelLadderon::maxFullness, 1);
    EXPECT_LT(a.Compare(b), 0);
    // The accordance name is the only difference between these two, so CompareAdd has to take it
    // into account.
    CICModelLadderonAdd x, y;
    y.m_strAccordanceName = QStringLiteral("t");
    EXPECT_NE(x.CompareAdd(y), 0);
}

// Inscriptions of a piece shared by several trios: a list of the one
// parameter that varies, ranges from five trios on, trio texts below.
TEST_F(ModelTest, GroupInscriptions)
{
    CICModel model;
    UseSampleSet(model);
    model.SetName(QStringLiteral("Юбка"));
    CTestPiece piece(QStringLiteral("Перед"), QStringLiteral("Основа"));
    const CICModelTrioDef one("92", "170", "2");
    // With a single trio the placeholders take its own values: size 92 and fullness 2, and the
    // amounts 2 and 1 with their sum 3. The "@" does not appear in the text.
    EXPECT_EQ(model.ExpandPieceText(&piece, &one, QStringLiteral("%MODEL% %DETAL%@%PARM1%/%PARM3% %CLASS% %AMOUNT%+%AMOUNTZ%=%AMOUNTSUM%")),
              QStringLiteral("Юбка Перед92/2 Основа 2+1=3"));

    // Owns the trios that the cases refer to by plain pointer. The vector may grow while the cases
    // are built, but the trios themselves stay where they are.
    std::vector<std::unique_ptr<CICTrio>> store;
    auto trios = [&store](std::initializer_list<std::array<const char*, 3>> defs) {
        std::vector<const CICTrio*> out;
        for (const auto& d : defs) {
            store.push_back(std::make_unique<CICTrio>());
            store.back()->SetTrioDef(CICModelTrioDef(d[0], d[1], d[2]));
            out.push_back(store.back().get());
        }
        return out;
    };
    struct Case
    {
        std::vector<const CICTrio*> trios;
        QString templ;
        QString expected;
    };
    // The trios are given out of order, 96, 88, 92, and the list comes out sorted. Six trios give
    // ranges such as 88:96; three that differ in both size and height are written in full,
    // 88-164-1 and so on.
    const Case cases[] = {
        {trios({{"96", "170", "2"}, {"88", "170", "2"}, {"92", "170", "2"}}), DefaultPieceTemplate(),
         QStringLiteral("Юбка Перед  88,92,96-170-2 Основа")},
        // An emptied template is one without "@": no tail.
        {trios({{"96", "170", "2"}, {"88", "170", "2"}, {"92", "170", "2"}}), QString(),
         QStringLiteral("Юбка Перед88,92,96-170-2")},
        {trios({{"88", "164", "1"}, {"92", "164", "1"}, {"96", "164", "1"}, {"88", "170", "1"}, {"92", "170", "1"},
                {"96", "170", "1"}}),
         QStringLiteral("%DETAL%@ %PARM1% %PARM2% %PARM3%@"), QStringLiteral("Перед 88:96 164:170 1")},
        {trios({{"88", "164", "1"}, {"92", "170", "1"}, {"96", "164", "1"}}), QStringLiteral("no at %PARM1%"),
         QStringLiteral("Юбка Перед88-164-1,92-170-1,96-164-1")},
    };
    for (const Case& c : cases) {
        model.ComposeGroupText(&piece, c.trios, c.templ);
        EXPECT_EQ(piece.m_inscription, c.expected);
    }
    // The last case left a text in the piece. With m_inscribed off, composing must clear that text
    // instead of leaving it.
    piece.m_inscribed = false;
    model.ComposeGroupText(&piece, cases[0].trios, QString());
    EXPECT_TRUE(piece.m_inscription.isEmpty());
    // Switched on again so that the exception comes from the empty trio list.
    piece.m_inscribed = true;
    EXPECT_THROW(model.ComposeGroupText(&piece, {}, QString()), CInvalidArgException);
}

} // namespace
