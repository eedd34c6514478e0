/*
 * Checks how settings move between a parameters object and disk: the main archive, the separate
 * behaviour and default-value files, the daily copy, and the registry and profile entries written
 * on saving. A typical test puts bytes or edited members in place, calls a load or save, then
 * checks the result code, the recorded messages and the members. Whole objects are compared
 * through their serialised bytes, so a changed member shows even when no assertion names it. The
 * fixture gives each test a prepared object and an empty message list, and further objects made in
 * a test are prepared too before they load or save.
 */
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/paramsfixture.h"

#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "tabulon/field.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

using kv::RegHive;
using Behaviour = CICDataSetDefaultOperandBehavior;

// Read through the local machine hive in the storing test, while the module key below is read
// through the current user hive.
const QString kConfigCommon = QStringLiteral("Software\\Kroveta\\325\\Common");
const QString kConfigModule = QStringLiteral("Software\\Kroveta\\325\\Devirevorav");

class ParamsConfigTest : public ParamsFolderTest
{
protected:
    // The base set-up runs first, because the folder and message recorder used here belong to it.
    // Messages are cleared last, so the counts in the tests start at zero whatever the preparation
    // reported.
    void SetUp() override
    {
        ParamsFolderTest::SetUp();
        Prepare(m_params);
        Messages().Clear();
    }

    QString CfgFile() const { return m_dir.filePath(QStringLiteral("cfg/Devirevorav.cfg")); }

    // Opening with WriteOnly empties an existing file, so a shorter case leaves no tail of a
    // longer one. The file closes when the helper returns, which puts the bytes on disk before
    // LoadConfig reads them. A failed assertion here leaves only this helper; the calling test
    // carries on. The cfg folder must already exist, since opening a file does not create it.
    void PutCfg(const QByteArray& bytes)
    {
        QFile file(CfgFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Dereferences the current recorder directly, so one has to be installed before the first
    // call.
    static kv::RecordingMessageService& Messages() { return *kv::CurrentRecordingService(); }

    CICParamsVuredaruzaz m_params;
};

TEST_F(ParamsConfigTest, GoldenFileReadsEveryFieldAndIsWrittenBackByteForByte)
{
    const QByteArray golden = ReadGolden("devirevorav_v24_v28.cfg");
    PutCfg(golden);
    ASSERT_EQ(m_params.LoadConfig(), CICConfigResult::Loaded);
    EXPECT_TRUE(Messages().shown.isEmpty());

    CICParamsVuredaruzaz& p = m_params;
    EXPECT_EQ(p.m_strAlgorithmFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(p.m_nAlgorithmFontSize, 12);
    EXPECT_EQ(p.m_crAlgorithmTextColour, 0x101010u);
    EXPECT_EQ(p.m_crAlgorithmBackColour, 0xF0F0F0u);
    EXPECT_EQ(p.m_crOperatorColour, 0x0000AAu);
    EXPECT_EQ(p.m_crBlockColour, 0x00AA00u);
    EXPECT_EQ(p.m_bShowLineNumbers, 0);
    EXPECT_EQ(p.m_crShowTextColour, 0x654321u);
    EXPECT_EQ(p.m_bBlinkLock, 1);
    // Exact comparison of doubles is valid here because they are stored as eight binary bytes, not
    // as text. Even 0.98, which has no exact binary form, comes back as the same bits as the
    // literal.
    EXPECT_EQ(p.m_dPrintYCorrection, 1.25);
    EXPECT_EQ(p.m_nSpeechVoice, 2);
    EXPECT_EQ(p.m_nSpeechPitch, 110);
    EXPECT_EQ(p.m_bAutosaveEnabled, 0);
    EXPECT_EQ(p.m_nAutosavePeriod, 300);
    EXPECT_EQ(p.m_nPrintTopMargin, 5);
    EXPECT_EQ(p.m_nPrintRightMargin, 8);
    EXPECT_EQ(p.m_nDrawSetCount, 2);
    EXPECT_EQ(p.m_nOutputUnits, 1);
    EXPECT_EQ(p.m_dMaxZoom, 20.0);
    EXPECT_EQ(p.m_dZoomStep, 1.5);
    EXPECT_EQ(p.m_nInputUnits, 3);
    EXPECT_EQ(p.GetDrawParams(1)->m_strName, QStringLiteral("Окно модели"));
    EXPECT_EQ(p.m_bNewAlgorithmWizard, 1);
    EXPECT_EQ(p.m_bStartWizard, 1);
    EXPECT_EQ(p.m_crSelectionColour, 0x00FFFFu);
    EXPECT_EQ(p.m_crCommentColour, 0x808080u);

    EXPECT_EQ(p.m_strOutputFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(p.m_nOutputFontSize, 14);
    EXPECT_EQ(p.m_crMasterColour, 0x0080FFu);
    EXPECT_EQ(p.m_bCrossCursor, 0);
    EXPECT_EQ(p.m_bAutoStartMaster, 0);
    EXPECT_EQ(p.m_arMarkerSizes[CICParamsVuredaruzaz::MarkerArrowWidth], 5);
    EXPECT_EQ(p.m_arMarkerSizes[CICParamsVuredaruzaz::MarkerStarRadius2], 6);
    EXPECT_EQ(p.m_bIdentifyMode2, 1);
    EXPECT_EQ(p.m_dWindowSizeRatio, 2.5);
    EXPECT_EQ(p.m_strLinePrefix, QStringLiteral("ln"));
    EXPECT_EQ(p.m_strPointPrefix, QStringLiteral("pt"));
    EXPECT_EQ(p.m_strSheetPrefix, QStringLiteral("sh"));
    EXPECT_EQ(p.m_strSurfacePrefix, QStringLiteral("sf"));
    EXPECT_EQ(p.m_parcelParams.m_nFirst, 9);
    EXPECT_EQ(p.m_parcelParams.m_nSecond, 8);
    EXPECT_EQ(p.m_parcelParams.m_nThird, 7);
    EXPECT_EQ(p.m_parcelParams.m_dReal, 55.5);
    EXPECT_EQ(p.m_bRunAfterOpen, 1);
    EXPECT_EQ(p.m_crModelImportColour, 0x00AAAAu);
    EXPECT_EQ(p.m_nNewAlgorithmGrainDirection, 2);
    EXPECT_EQ(p.m_bNewAlgorithmPiecesFaceDown, 1);
    EXPECT_EQ(p.m_bTemplatesOnPanel, 0);
    EXPECT_EQ(p.m_strMissingModuleParamText, QStringLiteral("?"));
    EXPECT_EQ(p.m_crMasterLineColour, 0x000033u);
    EXPECT_EQ(p.m_nLineAngleDirections, 8);
    EXPECT_EQ(p.m_dwOptions1, 0x00080081u);
    // Fatal on a wrong count, since the next checks fetch rows 0 and 1 by index.
    ASSERT_EQ(p.m_defaultBehaviour.GetNumRecords(), 2);
    EXPECT_EQ(p.m_defaultBehaviour.GetField(Behaviour::colDefValue)->GetAsString(p.m_defaultBehaviour.GetRecordPtr(0)),
              QStringLiteral("Деталь"));
    EXPECT_EQ(p.m_defaultBehaviour.GetRecordInfo(1), RECORD_COMMENT);
    EXPECT_EQ(p.m_arOperatorList1, (std::vector<uint32_t>{1000, 1001, 1002}));
    EXPECT_EQ(p.m_nRowHeightLimit, 60);
    EXPECT_EQ(p.m_crLimitColour, 0x0000FFu);
    // The first entry has its top byte set, so this also shows that all 32 bits are kept and not
    // just the lower 24.
    EXPECT_EQ(p.m_arOperatorColours, (std::vector<uint32_t>{0xFF000000, 0x00FF00}));
    EXPECT_EQ(p.m_bNewAlgorithmFirstPointBase, 0);
    // The last index checked is 31, where the expected grey is 31 * 0x010101 = 0x1F1F1F.
    EXPECT_EQ(p.m_arFolderColours[31], 31u * 0x010101u);
    EXPECT_EQ(p.m_arOperatorList2, std::vector<uint32_t>{1005});
    EXPECT_EQ(p.m_nTabletWidth, 300);
    EXPECT_EQ(p.m_dTabletInputScale, 2.0);
    // An empty list between filled ones: its zero length must still be consumed, or the next list
    // and all later fields would be read from the wrong place.
    EXPECT_TRUE(p.m_arOperatorList3.empty());
    EXPECT_EQ(p.m_arOperatorList4, (std::vector<uint32_t>{1010, 1011}));
    EXPECT_EQ(p.m_dwOptions2, 0x401u);
    EXPECT_EQ(p.m_bHideUnusedFormulas, 1);
    EXPECT_EQ(p.m_dTabletYCorrection, 0.98);
    EXPECT_EQ(p.m_nMainOperatorColumns, 3);
    EXPECT_EQ(p.m_nMainOperatorColumnWidth, 180);
    EXPECT_EQ(p.m_nBracketLevelsOnDraft, 15);
    // The plotter sets offer their scale controls whatever the file says.
    EXPECT_EQ(p.GetDrawParams(4)->m_scale.m_bGroupShown, 1);

    // Saves over the file just loaded. Byte equality covers the stored fields not asserted above,
    // and fails if loading and saving disagree on order, width or text encoding.
    ASSERT_TRUE(m_params.SaveConfig());
    EXPECT_EQ(ReadFileBytes(CfgFile()), golden);
}

TEST_F(ParamsConfigTest, EveryStoredMemberSurvivesSavingAndLoading)
{
    CICParamsVuredaruzaz& p = m_params;
    p.m_strAlgorithmFontName = QStringLiteral("Моноширинный");
    p.m_crOperatorColour = 0x010203;
    p.m_dPrintYCorrection = 0.5;
    p.m_nSpeechSpeed = 77;
    p.m_dZoomStep = 1.25;
    p.GetDrawParams(7)->m_dCurveStep = 12.5;
    p.GetDrawParams(3)->SetKindColour(5, 0x00ABCDEF);
    p.m_crCommentColour = 0x111111;
    p.m_strOutputFontName = QStringLiteral("Liberation Sans");
    p.m_arMarkerSizes[CICParamsVuredaruzaz::MarkerStarRays] = 12;
    p.m_strSurfacePrefix = QStringLiteral("пов");
    p.m_parcelParams.m_nFirst = 0;
    p.m_crFreeHandleColour = 0x0A0B0C;
    p.m_dwOptions1 = 0x2000081;
    p.m_arOperatorList3 = {1100, 1101};
    p.m_arOperatorColours = {1, 2, 3};
    p.m_arFolderColours[5] = 0xABCDEF;
    p.m_dwOptions2 = 0x800;
    p.m_dTabletYCorrection = 1.01;
    p.m_nBracketLevelsOnDraft = 7;
    // Row 9 is the last of the ten rows a new table has. Filling that one, not row 0, shows that
    // saving looks through the whole table and drops the unused rows before it. Edit opens the row
    // for change and Post commits it, so the field has to be set between them.
    p.m_defaultBehaviour.GotoRecord(9);
    p.m_defaultBehaviour.Edit();
    p.m_defaultBehaviour.GetField(Behaviour::colOperatorId)->SetAsInteger(1088);
    p.m_defaultBehaviour.Post();
    ASSERT_TRUE(p.SaveConfig());

    // A second object is used so that the expected values can only have come from disk, not from
    // members left in memory.
    CICParamsVuredaruzaz loaded;
    Prepare(loaded);
    ASSERT_EQ(loaded.LoadConfig(), CICConfigResult::Loaded);
    // The behaviour table keeps only its used row; everything else is equal.
    ASSERT_EQ(loaded.m_defaultBehaviour.GetNumRecords(), 1);
    // Saving left the source with its ten rows while the loaded table has one. The source is
    // rebuilt to a single matching row, otherwise the byte comparison below would differ in the
    // table alone.
    p.m_defaultBehaviour.RecreateData(0);
    p.m_defaultBehaviour.Append();
    p.m_defaultBehaviour.GetField(Behaviour::colOperatorId)->SetAsInteger(1088);
    p.m_defaultBehaviour.Post();
    EXPECT_EQ(StoreBytes(loaded), StoreBytes(p));
    EXPECT_EQ(loaded.GetDrawParams(7)->m_dCurveStep, 12.5);
    EXPECT_EQ(loaded.m_arFolderColours[5], 0xABCDEFu);
    EXPECT_EQ(loaded.m_nBracketLevelsOnDraft, 7);
}

TEST_F(ParamsConfigTest, OldestFilesGiveTheStatedValuesForNewerFields)
{
    PutCfg(ReadGolden("devirevorav_v20_v0.cfg"));
    // These three start away from their defaults to prove that loading assigns fields the file
    // lacks, and does not leave the old values: 1 becomes 0xFF00FF, 5 becomes 100 and 0 becomes
    // 0x80.
    m_params.m_crSelectionColour = 1;
    m_params.m_nTabletWidth = 5;
    m_params.m_dwOptions1 = 0;
    ASSERT_EQ(m_params.LoadConfig(), CICConfigResult::Loaded);
    const CICParamsVuredaruzaz fresh;
    CICParamsVuredaruzaz& p = m_params;
    EXPECT_EQ(p.m_bNewAlgorithmWizard, 0);
    EXPECT_EQ(p.m_bStartWizard, 0);
    EXPECT_EQ(p.m_crSelectionColour, 0xFF00FFu);
    // This fallback is taken from another field, the background colour, and is not a constant.
    EXPECT_EQ(p.m_crCommentColour, p.m_crAlgorithmBackColour);
    EXPECT_EQ(p.m_dPrintYCorrection, 1.0);
    // Fields 2 to 29 of the construction level were read ...
    EXPECT_EQ(p.m_strOutputFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(p.m_strPointPrefix, QStringLiteral("pt"));
    // ... and the later ones hold their construction values.
    EXPECT_EQ(p.m_strSheetPrefix, QStringLiteral("п"));
    EXPECT_EQ(p.m_strSurfacePrefix, QStringLiteral("р"));
    EXPECT_EQ(p.m_nTabletWidth, 100);
    EXPECT_EQ(p.m_dwOptions1, 0x80u);
    EXPECT_EQ(p.m_crLimitColour, 0xFFFFFFu);
    EXPECT_EQ(p.m_defaultBehaviour.GetNumRecords(), 10);
    EXPECT_EQ(p.m_arOperatorList1, fresh.m_arOperatorList1);
    EXPECT_EQ(p.m_arFolderColours[0], 0x00FF00u);
    EXPECT_EQ(p.m_nMainOperatorColumns, 2);
    EXPECT_EQ(p.m_parcelParams, fresh.m_parcelParams);
}

TEST_F(ParamsConfigTest, WrongSignatureOrVersionIsRefusedWithItsMessage)
{
    const QByteArray golden = ReadGolden("devirevorav_v24_v28.cfg");
    QByteArray badSignature = golden;
    // The signature is the five bytes "kvcfg", so index 2 turns it into "kvxfg". Byte 5, changed
    // below, is the low byte of the two-byte version that follows. Each array is a copy, so the
    // edits leave the golden bytes alone.
    badSignature[2] = 'x';
    QByteArray version19 = golden;
    version19[5] = 19;
    const struct { const char* what; QByteArray bytes; unsigned id; } cases[] = {
        {"version 25", ReadGolden("devirevorav_v25.cfg"), 7505},
        {"version 19", version19, 7505},
        {"signature", badSignature, 7505},
        {"construction version 29 (capital signature accepted)", ReadGolden("devirevorav_upper_v24_v29.cfg"), 5236},
    };
    // Taken once before the loop, so each refusal is held against the same starting state. It
    // matters most for the last case: the construction version comes after the first group of
    // fields, so those have already been read when the file is refused and must not have reached
    // the object.
    const QByteArray before = StoreBytes(m_params);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Messages().Clear();
        PutCfg(c.bytes);
        EXPECT_EQ(m_params.LoadConfig(), CICConfigResult::Refused);
        // Fatal, because the next line indexes the first message. The list is cleared for each
        // case, so the count belongs to this load alone.
        ASSERT_EQ(Messages().shown.size(), 1);
        EXPECT_EQ(Messages().shown[0].text, kv::FormatStr(c.id, CfgFile()));
        EXPECT_EQ(StoreBytes(m_params), before);
    }
    EXPECT_NE(CICParamsCommon::EXIT_BAD_CONFIG, 0);
}

TEST_F(ParamsConfigTest, FileCutShortKeepsTheSettingsAndSaysSo)
{
    const QByteArray golden = ReadGolden("devirevorav_v24_v28.cfg");
    // Differs from the golden file's "Tahoma", so a load that applied fields as it read them would
    // be caught by the byte comparison.
    m_params.m_strOutputFontName = QStringLiteral("before");
    const QByteArray before = StoreBytes(m_params);
    // The lengths cover an empty file, a cut inside the five-byte signature (4), a header with
    // nothing after it (7), cuts within the body, and a file lacking only its final byte. Even the
    // last must change nothing, so values can be applied only once the whole archive has been
    // read. An empty file counts as damaged, not missing.
    for (int length : {0, 4, 7, 200, 1500, int(golden.size()) / 2, int(golden.size()) - 100, int(golden.size()) - 1}) {
        SCOPED_TRACE(length);
        Messages().Clear();
        PutCfg(golden.left(length));
        EXPECT_EQ(m_params.LoadConfig(), CICConfigResult::Damaged);
        EXPECT_EQ(Messages().shown.size(), 1);
        EXPECT_EQ(StoreBytes(m_params), before);
    }
}

TEST_F(ParamsConfigTest, MoreSetsThanTheProgramHasAreReadPast)
{
    PutCfg(ReadGolden("devirevorav_12sets.cfg"));
    ASSERT_EQ(m_params.LoadConfig(), CICConfigResult::Loaded);
    EXPECT_EQ(m_params.m_nDrawSetCount, 10);
    EXPECT_EQ(m_params.GetDrawParamsCount(), 10);
    // This field and the two after it are stored behind the sets. Right values here show that the
    // surplus sets were consumed to their exact length, not merely ignored.
    EXPECT_EQ(m_params.m_crSelectionColour, 0x00FFFFu);
    EXPECT_EQ(m_params.m_dwOptions1, 0x00080081u);
    EXPECT_EQ(m_params.m_dTabletYCorrection, 0.98);
    // A stored set count the file cannot hold is a damaged file.
    QByteArray bytes = ReadGolden("devirevorav_v24_v28.cfg");
    // Signature, version, font name, 10 ints and colours, a double, 16 ints,
    // a double, an int, two doubles, an int: then the stored set count.
    const int countAt = 5 + 2 + (4 + 22) + 4 * 10 + 8 + 4 * 16 + 8 + 4 + 8 + 8 + 4;
    // Confirms that the offset really points at the little-endian count 2 before it is
    // overwritten. The explicit length 4 is needed because the literal contains zero bytes.
    ASSERT_EQ(bytes.mid(countAt, 4), QByteArray("\x02\x00\x00\x00", 4));
    // Little-endian for 2147483647, the largest signed 32-bit value: positive, so a check for
    // negative counts alone would let it through.
    bytes.replace(countAt, 4, QByteArray("\xff\xff\xff\x7f", 4));
    PutCfg(bytes);
    EXPECT_EQ(m_params.LoadConfig(), CICConfigResult::Damaged);
}

TEST_F(ParamsConfigTest, MissingFileKeepsTheSettingsButStillReadsTheBehaviourFile)
{
    CICParamsVuredaruzaz writer;
    Prepare(writer);
    writer.m_arOperatorList2 = {1042};
    ASSERT_TRUE(writer.SaveDefaultBehaviour());

    const QByteArray before = StoreBytes(m_params);
    EXPECT_EQ(m_params.LoadConfig(), CICConfigResult::Missing);
    EXPECT_TRUE(Messages().shown.isEmpty());
    EXPECT_EQ(m_params.m_arOperatorList2, std::vector<uint32_t>{1042});
    // The list read from the behaviour file is the one expected difference. Clearing it restores
    // the starting state, since this list is empty in a prepared object.
    m_params.m_arOperatorList2.clear();
    EXPECT_EQ(StoreBytes(m_params), before);
}

TEST_F(ParamsConfigTest, BehaviourFileWinsOverTheArchiveAndItsAbsenceLeavesTheArchivesCopy)
{
    m_params.m_arOperatorList4 = {1111};
    // SaveConfig writes both files, so at this point the archive and the behaviour file both hold
    // 1111. The next save replaces only the behaviour file with 2222, which lets the loaded value
    // tell which source won.
    ASSERT_TRUE(m_params.SaveConfig());
    ASSERT_TRUE(QFile::exists(m_params.GetDefaultBehaviourPath()));

    CICParamsVuredaruzaz other;
    Prepare(other);
    other.m_arOperatorList4 = {2222};
    ASSERT_TRUE(other.SaveDefaultBehaviour());
    CICParamsVuredaruzaz loaded;
    Prepare(loaded);
    loaded.LoadConfig();
    EXPECT_EQ(loaded.m_arOperatorList4, std::vector<uint32_t>{2222});

    ASSERT_TRUE(QFile::remove(m_params.GetDefaultBehaviourPath()));
    CICParamsVuredaruzaz again;
    Prepare(again);
    again.LoadConfig();
    EXPECT_EQ(again.m_arOperatorList4, std::vector<uint32_t>{1111});

    // A behaviour file that breaks off before its first row: the table
    // holds the rows read (none), the lists after it stay, and it is told.
    QFile cut(m_params.GetDefaultBehaviourPath());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray("\x01\x00\x00\x00\x05\x00\x00\x00", 8));
    cut.close();
    Messages().shown.clear();
    // Unlike a damaged archive, a damaged behaviour file is not all or nothing: the table is
    // emptied before its rows are read, while the list keeps the 1111 that came from the archive.
    EXPECT_FALSE(again.LoadDefaultBehaviour());
    EXPECT_EQ(again.m_arOperatorList4, std::vector<uint32_t>{1111});
    EXPECT_EQ(again.m_defaultBehaviour.GetNumRecords(), 0);
    EXPECT_EQ(Messages().shown.size(), 1);
}

TEST_F(ParamsConfigTest, DefaultValuesFileRoundTripsAndADamagedOneChangesNothing)
{
    CICDataSetDefaultOperandValues& values = m_params.m_defaultValues;
    values.GotoRecord(0);
    values.Edit();
    values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetAsInteger(1026);
    values.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->SetAsInteger(1);
    values.GetField(CICDataSetDefaultOperandValues::colValue)->SetAsString(QStringLiteral("Полочка"));
    values.Post();
    ASSERT_TRUE(m_params.SaveDefaultValues());

    CICParamsVuredaruzaz loaded;
    Prepare(loaded);
    ASSERT_TRUE(loaded.LoadDefaultValues());
    ASSERT_EQ(loaded.m_defaultValues.GetNumRecords(), 1);

    QFile file(loaded.GetDefaultValuesPath());
    // ReadWrite keeps the existing contents, where WriteOnly would empty the file. Dropping the
    // last two bytes leaves the start readable, so the failure comes only near the end, and the
    // row loaded earlier must still be there.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() - 2);
    file.close();
    EXPECT_FALSE(loaded.LoadDefaultValues());
    ASSERT_EQ(loaded.m_defaultValues.GetNumRecords(), 1);
    EXPECT_EQ(loaded.m_defaultValues.GetField(2)->GetAsString(loaded.m_defaultValues.GetRecordPtr(0)),
              QStringLiteral("Полочка"));
}

TEST_F(ParamsConfigTest, SavingReplacesTheFileWholeAndReportsAFolderItCannotWrite)
{
    PutCfg(QByteArray("old"));
    ASSERT_TRUE(m_params.SaveConfig());
    EXPECT_EQ(ReadFileBytes(CfgFile()).left(5), QByteArray("kvcfg"));
    // An exact listing, so a temporary file left beside the archive would fail it. The behaviour
    // file, which SaveConfig also writes, is therefore kept in another folder.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("cfg"))).entryList(QDir::Files), QStringList{QStringLiteral("Devirevorav.cfg")});
    EXPECT_TRUE(Messages().shown.isEmpty());

    // Saving does not create missing folders; it returns false and shows one message. The list is
    // not cleared before the empty path is tried below, hence the total of two.
    m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("no/such/folder"));
    EXPECT_FALSE(m_params.SaveConfig());
    ASSERT_EQ(Messages().shown.size(), 1);
    EXPECT_EQ(Messages().shown[0].text, QStringLiteral("Не могу сохранить файл конфигурации"));
    m_params.m_strCfgPath.clear();
    EXPECT_FALSE(m_params.SaveConfig());
    EXPECT_EQ(Messages().shown.size(), 2);
}

TEST_F(ParamsConfigTest, DailyCopyIsMadeOncePerDayFromTheOldFile)
{
    PutCfg(QByteArray("yesterday's file"));
    ASSERT_TRUE(m_params.SaveConfig());
    // The second save finds today's copy and leaves it alone. Had it copied again, the copy would
    // hold the archive written by the first save and yesterday's contents would be lost. The copy
    // must also be made before the new archive replaces the old file.
    ASSERT_TRUE(m_params.SaveConfig());
    const QString copy = m_dir.filePath(QStringLiteral("problem/Selfdiag/Devirevorav")
                                        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".cfg"));
    EXPECT_EQ(ReadFileBytes(copy), QByteArray("yesterday's file"));
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("problem/Selfdiag"))).entryList(QDir::Files).size(), 1);

    // Another day gets its own copy; a missing source gives none.
    EXPECT_TRUE(m_params.BackupFileDaily(CfgFile(), QDate(2031, 2, 3)));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("problem/Selfdiag/Devirevorav20310203.cfg"))));
    EXPECT_FALSE(m_params.BackupFileDaily(CfgFile(), QDate(2031, 2, 3)));
    EXPECT_FALSE(m_params.BackupFileDaily(m_dir.filePath(QStringLiteral("none.cfg")), QDate(2031, 2, 4)));
}

TEST_F(ParamsConfigTest, StoringWritesTheSideValuesButNotTheBuiltInPassword)
{
    const CRegistry machine(RegHive::LocalMachine);
    const CRegistry user(RegHive::CurrentUser);
    m_params.m_strDBUser = QStringLiteral("KROVETA");
    m_params.m_strOutLang = QStringLiteral("English");
    m_params.m_dPrinterCalibrateY1 = 0.995;
    m_params.m_arDxfFlags[CICParamsVuredaruzaz::DxfAddNormFile] = 1;
    // Set to 1 on purpose: the value is absent from the registry below although the flag is on, so
    // this flag is not stored at all. DxfDivideByLek, by contrast, is stored even when it is 0.
    m_params.m_arDxfFlags[CICParamsVuredaruzaz::DxfSizeInDetalName] = 1;
    ASSERT_TRUE(m_params.SaveConfig());

    QString text;
    uint32_t number = 0;
    // The password member still has its built-in value here, and with nothing stored yet, saving
    // writes no entry for it.
    EXPECT_FALSE(machine.ReadString(kConfigCommon, QStringLiteral("DBPassword"), text));
    ASSERT_TRUE(machine.ReadString(kConfigCommon, QStringLiteral("DBUser"), text));
    EXPECT_EQ(text, QStringLiteral("KROVETA"));
    ASSERT_TRUE(machine.ReadString(kConfigCommon, QStringLiteral("OutLang"), text));
    EXPECT_EQ(text, QStringLiteral("English"));
    // Profile values are text, and the number is written with six decimals, so 0.995 becomes
    // "0.995000".
    EXPECT_EQ(kv::GetProfileString(QStringLiteral("PrinterParams"), QStringLiteral("PrinterCalibrateY1")),
              QStringLiteral("0.995000"));
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), 0), 0xFFFF00);
    ASSERT_TRUE(user.ReadDword(kConfigModule, QStringLiteral("DxfAddNormFile"), number));
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(user.ReadDword(kConfigModule, QStringLiteral("DxfDivideByLek"), number));
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(user.ReadDword(kConfigModule, QStringLiteral("DxfSizeInDetalName"), number));

    m_params.m_strDBPassword = QStringLiteral("changed");
    ASSERT_TRUE(m_params.SaveConfig());
    ASSERT_TRUE(machine.ReadString(kConfigCommon, QStringLiteral("DBPassword"), text));
    EXPECT_EQ(text, QStringLiteral("changed"));
    // Set back to the built-in value, the stored one follows.
    m_params.m_strDBPassword = CICParamsCommon::DefaultDBPassword();
    ASSERT_TRUE(m_params.SaveConfig());
    ASSERT_TRUE(machine.ReadString(kConfigCommon, QStringLiteral("DBPassword"), text));
    EXPECT_EQ(text, CICParamsCommon::DefaultDBPassword());
    // The hive export leaves the password out.
    EXPECT_TRUE(kv::IsSecretRegValueName(QStringLiteral("DBPassword")));
}

} // namespace
