/*
 * Checks how settings objects travel between the registry, the profile and memory, and the
 * behaviour built on them: key names, option bits, colour order, algorithm paths, the program-wide
 * settings pointer, file dialogs and database names. The registry tests seed values through two
 * small helpers, load an object and compare its members with the stored values or the defaults.
 * Loading has two steps, LoadFromRegistry for the general values and LoadModuleSettings for those
 * of the program, and database connections are set up after both.
 */
#include "settings/filedialog.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"

#include "platform/messages.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>

namespace {

using kv::RegHive;

// These keys spell out the version text of a fresh settings object. KeysFollowTheVersionText
// checks them against the getters, so a new default version has to change both.
const QString kCommon = QStringLiteral("Software\\Kroveta\\325\\Common");
const QString kModule = QStringLiteral("Software\\Kroveta\\325\\Devirevorav");
const QString kLauncher = QStringLiteral("Software\\Kroveta\\325\\KrovetaMain");

class ParamsRegistryTest : public HiveTest
{
protected:
    // The name goes through fromLatin1, so it must stay within Latin-1. A failed write ends only
    // this helper, not the test.
    void Dword(RegHive hive, const QString& key, const char* name, uint32_t value)
    {
        ASSERT_TRUE(CRegistry(hive).WriteDword(key, QString::fromLatin1(name), value));
    }
    void String(RegHive hive, const QString& key, const char* name, const QString& value)
    {
        ASSERT_TRUE(CRegistry(hive).WriteString(key, QString::fromLatin1(name), value));
    }
};

TEST_F(ParamsRegistryTest, FlagsAreOnOnlyForOneAndMissingValuesTakeTheirStatedDefaults)
{
    // Only a stored 1 switches these flags on, so 2 must load as off, even over the 1 set in the
    // object below.
    Dword(RegHive::LocalMachine, kCommon, "OpenGL", 2);
    Dword(RegHive::LocalMachine, kCommon, "ModelDescriptionShow", 1);
    Dword(RegHive::LocalMachine, kCommon, "DataBackupEnable", 2);
    Dword(RegHive::LocalMachine, kCommon, "RecalcCommentDocument", 2);
    Dword(RegHive::LocalMachine, kLauncher, "SaveInfoToPelmaro", 1);
    // A string where a DWORD belongs counts as missing.
    String(RegHive::LocalMachine, kCommon, "DocumentWidth", QStringLiteral("80"));
    Dword(RegHive::LocalMachine, kCommon, "DocumentNormWidth", 90);
    // A stored 0 is not kept for this value and the next: they load as their defaults, 4 and 1.
    Dword(RegHive::LocalMachine, kCommon, "DosBoxShiftScale", 0);
    Dword(RegHive::LocalMachine, kCommon, "NSI", 0);
    // An empty text counts as no number, and the factor falls back on 1.0.
    String(RegHive::LocalMachine, kCommon, "ScaleCorrection", QString());
    String(RegHive::LocalMachine, kCommon, "YScaleFactor", QStringLiteral("1.25"));
    // Kept inside the test's own folder because loading creates the folder named here.
    String(RegHive::LocalMachine, kCommon, "TmpPath", m_dir.filePath(QStringLiteral("tmp")));
    String(RegHive::LocalMachine, kCommon, "CfgPath", QStringLiteral("C:\\Kroveta\\Cfg"));

    CICParams params;
    // These four members are set beforehand to show which ones a load overwrites and which it
    // leaves alone.
    params.m_strProgramPath = QStringLiteral("unchanged");
    params.m_bOpenGL = 1;
    params.m_dMaxStepStraightLength = 7.0;
    params.m_bIdleOrderLengthShow = 1;
    params.LoadFromRegistry();

    EXPECT_EQ(params.m_bOpenGL, 0);
    EXPECT_EQ(params.m_bModelDescriptionShow, 1);
    EXPECT_EQ(params.m_bDataBackupEnable, 0);
    EXPECT_EQ(params.m_bRecalcCommentDocument, 0);
    EXPECT_EQ(params.m_bSaveInfoToPelmaro, 1);
    EXPECT_EQ(params.m_bReportInfoToPelmaro, 0);
    // The stored text "80" has the wrong type, so the default 75 applies, while the proper DWORD
    // 90 below is taken.
    EXPECT_EQ(params.m_nDocumentWidth, 75);
    EXPECT_EQ(params.m_nDocumentNormWidth, 90);
    EXPECT_EQ(params.m_nDocumentUnits, 2);
    EXPECT_EQ(params.m_nDosBoxShiftScale, 4);
    EXPECT_EQ(params.m_bNSI, 1);
    EXPECT_EQ(params.m_bUseDosBox, 1);
    EXPECT_EQ(params.m_dScaleCorrection, 1.0);
    EXPECT_EQ(params.m_dYScaleFactor, 1.25);
    // Nothing is stored for this value, and the load still replaces the earlier 7.0 by the
    // default.
    EXPECT_EQ(params.m_dMaxStepStraightLength, 0.0);
    EXPECT_EQ(params.m_bReadWriteAlgFromAnotherPath, 1);
    // Also not stored, but here the value already in the object survives; the neighbouring flag,
    // not set beforehand, stays 0.
    EXPECT_EQ(params.m_bIdleOrderLengthShow, 1);
    EXPECT_EQ(params.m_bIdleFlowLengthShow, 0);
    EXPECT_EQ(params.m_strProgramPath, QStringLiteral("unchanged"));
    EXPECT_EQ(params.m_strCfgPath, QStringLiteral("C:\\Kroveta\\Cfg"));
    // DocOutPath falls back on the folder read just before it; the folder of
    // temporary files is made.
    EXPECT_EQ(params.m_strDocOutPath, m_dir.filePath(QStringLiteral("tmp")));
    EXPECT_TRUE(QDir(m_dir.filePath(QStringLiteral("tmp"))).exists());
    EXPECT_EQ(params.m_strStringAfterSix, QStringLiteral("."));
}

TEST_F(ParamsRegistryTest, SaveThenLoadGivesTheSameValues)
{
    // Most values differ from what a load gives for a missing entry, for example width 132 against
    // 75, so a value that was not written shows up.
    CICParams saved;
    saved.m_strCfgPath = QStringLiteral("/cfg");
    saved.m_strSizeSignPath = QStringLiteral("\\\\server\\signs");
    saved.m_strManualPath = QStringLiteral("/manual");
    saved.m_strUserDBName = QStringLiteral("host:/db/users.fdb");
    saved.m_bOpenGL = 0;
    saved.m_bDosModelFaceDown = 5;   // written as 1
    // 1.125 and 3.5 are exact in binary and fit into six decimals, so they can be compared with ==
    // after the trip through text.
    saved.m_dScaleCorrection = 1.125;
    saved.m_dMaxStepStraightLength = 3.5;
    saved.m_bRecalcCommentDocument = 0;
    saved.m_nDocumentWidth = 132;
    saved.m_nDocumentNormUnits = 4;
    saved.SaveToRegistry();

    QString text;
    ASSERT_TRUE(CRegistry(RegHive::LocalMachine).ReadString(kCommon, QStringLiteral("ScaleCorrection"), text));
    // Numbers are stored as text with six decimals, so finer digits would not come back.
    EXPECT_EQ(text, QStringLiteral("1.125000"));

    CICParams loaded;
    loaded.LoadFromRegistry();
    EXPECT_EQ(loaded.m_strCfgPath, saved.m_strCfgPath);
    EXPECT_EQ(loaded.m_strSizeSignPath, saved.m_strSizeSignPath);
    EXPECT_EQ(loaded.m_strManualPath, saved.m_strManualPath);
    EXPECT_EQ(loaded.m_strUserDBName, saved.m_strUserDBName);
    EXPECT_EQ(loaded.m_bOpenGL, 0);
    // The save has to reduce 5 to 1, because the load takes only 1 as on and would read a stored 5
    // as off.
    EXPECT_EQ(loaded.m_bDosModelFaceDown, 1);
    EXPECT_EQ(loaded.m_dScaleCorrection, 1.125);
    EXPECT_EQ(loaded.m_dMaxStepStraightLength, 3.5);
    EXPECT_EQ(loaded.m_bRecalcCommentDocument, 0);
    EXPECT_EQ(loaded.m_nDocumentWidth, 132);
    EXPECT_EQ(loaded.m_nDocumentNormUnits, 4);
}

TEST_F(ParamsRegistryTest, KeysFollowTheVersionText)
{
    CICParams params;
    EXPECT_EQ(params.GetCommonKey(), kCommon);
    // The general class answers with the launcher's key; the construction settings below override
    // it with their own.
    EXPECT_EQ(params.GetModuleKey(), kLauncher);
    EXPECT_EQ(params.GetAdminKey(), QStringLiteral("Software\\Kroveta\\325\\Admin"));
    EXPECT_EQ(params.GetConnectKey(), QStringLiteral("Software\\Kroveta\\325\\Connect"));
    EXPECT_EQ(params.GetRaroreKey(), QStringLiteral("Software\\Kroveta\\325\\Rarore"));
    params.SetVersionText(QStringLiteral("19"));
    // The version text changes more than the middle of the path: under 19 the last part is Global
    // instead of Common.
    EXPECT_EQ(params.GetCommonKey(), QStringLiteral("Software\\Kroveta\\19\\Global"));
    EXPECT_EQ(params.GetVuredaruzazKey(), QStringLiteral("Software\\Kroveta\\19\\Devirevorav"));

    CICParamsVuredaruzaz vuredaruzaz;
    EXPECT_EQ(vuredaruzaz.GetModuleKey(), kModule);
    // The derived object reports the runtime class of CICParamsCommon, so a runtime class check
    // cannot tell the two apart.
    EXPECT_EQ(vuredaruzaz.GetRuntimeClass(), KV_RUNTIME_CLASS(CICParamsCommon));
    EXPECT_EQ(vuredaruzaz.GetFontsFolder(), QString(QStringLiteral("\\fonts")));
}

TEST_F(ParamsRegistryTest, ModuleSettingsReadTheDatabasePrinterAndConstructionValues)
{
    Dword(RegHive::LocalMachine, kCommon, "UseBadNegativePleat", 2);
    Dword(RegHive::LocalMachine, kCommon, "NoAddGabaritsToHPGLFile", 1);
    Dword(RegHive::LocalMachine, kCommon, "AskBeforePlotterOutput", 7);
    String(RegHive::LocalMachine, kCommon, "DBUser", QStringLiteral("KROVETA"));
    String(RegHive::LocalMachine, kCommon, "PelmaroDBName", QStringLiteral("pelmaro.fdb"));
    String(RegHive::LocalMachine, kCommon, "InLang", QStringLiteral("Russian"));
    // The printer, colour and paint values come from the profile, not from the registry keys used
    // above.
    ASSERT_TRUE(kv::WriteProfileString(QStringLiteral("PrinterParams"), QStringLiteral("PrinterCalibrateX1"),
                                       QStringLiteral("1.015000")));
    ASSERT_TRUE(kv::WriteProfileInt(QStringLiteral("PrinterParams"), QStringLiteral("PrinterCalibrate"), 1));
    ASSERT_TRUE(kv::WriteProfileInt(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), 0x123456));
    // Written with a decimal comma, while the printer value above has a point; both forms have to
    // be read.
    ASSERT_TRUE(kv::WriteProfileString(QStringLiteral("Paint"), QStringLiteral("CleavesNearLineInContourFactor"),
                                       QStringLiteral("0,75")));
    // The same module key is used in both hives: these two flags are read from the machine's, the
    // DXF flags and the bracket symbol from the user's.
    Dword(RegHive::LocalMachine, kModule, "CheckChangeModuleList", 0);
    Dword(RegHive::LocalMachine, kModule, "NetMarker", 3);
    Dword(RegHive::CurrentUser, kModule, "DxfSmoothLines", 1);
    Dword(RegHive::CurrentUser, kModule, "DxfQuantityInDetalName", 2);
    // The setting holds a single character, so only the first of the two is kept.
    String(RegHive::CurrentUser, kModule, "BracketLevelSymbol", QStringLiteral("#!"));

    CICParamsVuredaruzaz params;
    params.LoadModuleSettings();
    // No password was stored, so the built-in default applies, while the user name beside it comes
    // from the registry.
    EXPECT_EQ(params.m_strDBPassword, CICParamsCommon::DefaultDBPassword());
    EXPECT_EQ(params.m_strDBUser, QStringLiteral("KROVETA"));
    // The registry value PelmaroDBName lands in the member ending in 2, the one
    // SetUpDatabaseConnections reads.
    EXPECT_EQ(params.m_strPelmaroDBName2, QStringLiteral("pelmaro.fdb"));
    EXPECT_EQ(params.m_strInLang, QStringLiteral("Russian"));
    EXPECT_EQ(params.m_nPrinterCalibrate, 1);
    EXPECT_EQ(params.m_dPrinterCalibrateX1, 1.015);
    EXPECT_EQ(params.m_dPrinterCalibrateY2, 1.0);
    EXPECT_EQ(params.m_dPrinterCalibrateXBase, 1000.0);
    EXPECT_EQ(params.m_crColorForAttached, 0x123456u);
    EXPECT_EQ(params.m_dCleavesNearLineInContourFactor, 0.75);
    // Stored as 7 and read as 1: these flags are reduced to 0 or 1, so they can be compared with
    // 1.
    EXPECT_EQ(params.m_bAskBeforePlotterOutput, 1);
    // Any non-zero value switches these on, 2 included.
    EXPECT_EQ(params.m_bUseBadNegativePleat, 1);
    EXPECT_EQ(params.m_bNoAddGabaritsToHPGLFile, 1);
    EXPECT_EQ(params.m_bCanSetPasswordForFile, 1);
    EXPECT_EQ(params.m_bCheckChangeModuleList, 0);
    EXPECT_EQ(params.m_bNetMarker, 1);
    EXPECT_EQ(params.m_arDxfFlags[CICParamsVuredaruzaz::DxfSmoothLines], 1);
    EXPECT_EQ(params.m_arDxfFlags[CICParamsVuredaruzaz::DxfQuantityInDetalName], 1);
    EXPECT_EQ(params.m_arDxfFlags[CICParamsVuredaruzaz::DxfDivideByLek], 0);
    EXPECT_EQ(params.m_chBracketLevelSymbol, QLatin1Char('#'));
    EXPECT_EQ(params.m_strPointPrefix, QStringLiteral("т"));
    EXPECT_EQ(params.m_strSurfacePrefix, QStringLiteral("р"));

    // The other programs read neither these three values nor a dictionary.
    CICParamsCommon common;
    common.LoadModuleSettings();
    EXPECT_EQ(common.m_bUseBadNegativePleat, 0);
    EXPECT_EQ(common.m_bNoAddGabaritsToHPGLFile, 0);
    // The default, although the profile still holds 0,75 from above.
    EXPECT_EQ(common.m_dCleavesNearLineInContourFactor, 0.5);
    // The user name is read at the common level, so both classes see it.
    EXPECT_EQ(common.m_strDBUser, QStringLiteral("KROVETA"));
}

TEST_F(ParamsRegistryTest, DocumentListsHoldTheNamesWithoutExtension)
{
    // Makes a folder among the documents, since a folder counts as a document name just like a
    // file.
    QDir(m_dir.path()).mkpath(QStringLiteral("docs/Spec/Пиджак"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(m_dir.filePath(QStringLiteral("docs/Spec/Брюки"))).open(QIODevice::WriteOnly);
    // Shares its base name with the file above, so the two must give one list entry, not two.
    QFile(m_dir.filePath(QStringLiteral("docs/Spec/Брюки.head"))).open(QIODevice::WriteOnly);
    CICParamsCommon params;
    // Set before the load, because the name lists are expected to be ready right after it.
    params.m_strDocumentPath = m_dir.filePath(QStringLiteral("docs"));
    params.LoadModuleSettings();
    QStringList spec, table;
    params.GetSpecNames(spec);
    params.GetTableNames(table);
    EXPECT_EQ(spec, (QStringList{QStringLiteral("Брюки"), QStringLiteral("Пиджак")}));
    // No other document folder was made, and a missing one gives an empty list instead of an
    // error.
    EXPECT_TRUE(table.isEmpty());
}

// Adds nothing to HiveTest; it groups the tests that need no seeded registry values.
class ParamsCommonTest : public HiveTest
{
};

TEST_F(ParamsCommonTest, NextColourFollowsTheCycleAndSendsOtherColoursToGreen)
{
    // The first colour is repeated at the end, so the last comparison checks that the cycle of
    // eleven closes.
    const uint32_t cycle[] = {0x0000FF, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080,
                              0x000080, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x0000FF};
    // Stops one short of the end because each step compares with the following element.
    for (size_t i = 0; i + 1 < std::size(cycle); ++i) {
        uint32_t colour = cycle[i];
        CICParamsCommon::NextColour(colour);
        EXPECT_EQ(colour, cycle[i + 1]) << i;
    }
    // These colours are outside the cycle. They go to 0x00FF00, which is part of it, so a second
    // call would go on with 0xFF0000.
    for (uint32_t other : {0xFFFFFFu, 0x000000u, 0x123456u}) {
        uint32_t colour = other;
        CICParamsCommon::NextColour(colour);
        EXPECT_EQ(colour, 0x00FF00u);
    }
}

TEST_F(ParamsCommonTest, AlgorithmFilePathAddsTheExtensionAndTheAlgorithmFolder)
{
    CICParamsCommon params;
    params.m_strAlgorithmPath = QStringLiteral("C:\\Alg");
    // A single leading backslash puts the algorithm folder in front, while two mark a network path
    // that stays as it is. The extension is added unless the name already ends in lower-case
    // .cnstr, which is why a.CNSTR gets a second one. A bare "a" receives no folder.
    const struct { const char16_t* name; const char16_t* path; } cases[] = {
        {u"\\Брюки", u"C:\\Alg\\Брюки.cnstr"},
        {u"\\Брюки.cnstr", u"C:\\Alg\\Брюки.cnstr"},
        {u"\\\\server\\a.cnstr", u"\\\\server\\a.cnstr"},
        {u"\\\\server\\a", u"\\\\server\\a.cnstr"},
        {u"D:\\x\\a.CNSTR", u"D:\\x\\a.CNSTR.cnstr"},
        {u"a", u"a.cnstr"},
        {u"/home/a.cnstr", u"/home/a.cnstr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(params.GetAlgorithmFilePath(QString::fromUtf16(c.name)), QString::fromUtf16(c.path));
}

TEST_F(ParamsCommonTest, OptionBitsOfTheBaseLevelStayOff)
{
    CICParamsCommon common;
    // At the base level the setters have no effect and the getters return 0.
    common.SetOneDimensionalTable(1);
    common.SetAddDocumentTypeToName(1);
    EXPECT_EQ(common.GetOneDimensionalTable(), 0);
    EXPECT_EQ(common.GetAddDocumentTypeToName(), 0);

    CICParamsVuredaruzaz params;
    // Called through a base reference, to show that the accessors are virtual and reach the option
    // word of the derived object.
    CICParamsCommon& base = params;
    base.SetOneDimensionalTable(2);
    // A fresh word is 0x80, and the option adds 0x1000. Any non-zero argument counts as on, and
    // clearing it leaves the 0x80 untouched.
    EXPECT_EQ(params.m_dwOptions1, 0x1080u);
    EXPECT_EQ(base.GetOneDimensionalTable(), 1);
    base.SetOneDimensionalTable(0);
    EXPECT_EQ(params.m_dwOptions1, 0x80u);
    // Sets two bits, 0x4000 and 0x400, directly in the word, so the getters are checked without
    // their setters.
    params.m_dwOptions1 |= 0x4400;
    EXPECT_EQ(base.GetInsertEmptyRowIntoFolder(), 1);
    EXPECT_EQ(base.GetBlockLineStyles(), 1);
}

TEST_F(ParamsCommonTest, TheConstructionSettingsInstallThemselvesAsTheProgramsSettings)
{
    EXPECT_EQ(GetAppParams(), nullptr);
    {
        CICParamsVuredaruzaz params;
        EXPECT_EQ(GetAppParams(), &params);
        // Creating a common object does not install it: the next line still gets &params back as
        // the previous settings.
        CICParamsCommon other;
        EXPECT_EQ(SetAppParams(&other), &params);
        // Restored before the scope ends, because other is destroyed first and the pointer would
        // be left pointing at it.
        EXPECT_EQ(SetAppParams(&params), &other);
    }
    // The destructor of the installed settings takes the pointer back, so nothing refers to the
    // dead object.
    EXPECT_EQ(GetAppParams(), nullptr);
}

TEST_F(ParamsCommonTest, FreshConstructionSettingsHoldTheirDefaults)
{
    CICParamsVuredaruzaz params;
    EXPECT_EQ(params.GetConfigFileName(), QStringLiteral("Devirevorav.cfg"));
    // An ASSERT, since the lines below fetch entries by index up to 9.
    ASSERT_EQ(params.GetDrawParamsCount(), 10);
    EXPECT_EQ(params.m_nDrawSetCount, 10);
    EXPECT_EQ(params.GetDrawParams(4)->m_strName, QStringLiteral("Вывод чертежа на плоттер"));
    EXPECT_EQ(params.GetDrawParams(9)->m_scale.m_dLength, 2800.0);
    EXPECT_EQ(params.m_arOperatorList1.size(), 36u);
    EXPECT_EQ(params.m_arOperatorList1.front(), 1008u);
    EXPECT_EQ(params.m_arOperatorList1.back(), 1175u);
    EXPECT_EQ(params.m_arFolderColours[0], 0x00FF00u);
    EXPECT_EQ(params.m_arFolderColours[1], 0xFF0000u);
    EXPECT_EQ(params.m_defaultValues.GetNumRecords(), 10);
    EXPECT_EQ(params.m_defaultBehaviour.GetNumRecords(), 10);
    EXPECT_EQ(params.m_strDBUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(params.m_parcelParams.m_nFirst, 1);
    EXPECT_EQ(params.m_parcelParams.m_dReal, 100.0);
    EXPECT_EQ(params.m_nMainOperatorColumnWidth, 250);
    EXPECT_EQ(params.m_users.GetNumRecords() > 0, true);
}

// A file dialog that answers from a script.
class ScriptedDialog : public CICFileDialog
{
public:
    // DoFileDialog builds its filter from this extension when the caller passes no pattern.
    QString GetDefaultExtension() const override { return QStringLiteral("cnstr"); }
    void SetTitle(const QString& text) override { title = text; }
    void SetFilter(const QString& text) override { filter = text; }
    void SetInitialFolder(const QString& folder) override { initialFolder = folder; }
    int DoModal() override { return answer; }
    QString GetPathName() const override { return chosen; }

    // The first three record what DoFileDialog sets; chosen and answer are the scripted reply,
    // with OK as the default.
    QString title, filter, initialFolder, chosen;
    int answer = kv::AnsOk;
};

TEST_F(ParamsRegistryTest, FileDialogStartsInTheRememberedFolderAndRemembersTheChosenOne)
{
    CICParamsVuredaruzaz params;
    // Without a dialog the call returns 0 and shows nothing.
    EXPECT_EQ(params.DoFileDialog(nullptr, QStringLiteral("/d"), QStringLiteral("LastAlgoritmFolder"), 3046, 3047), 0);

    // A remembered folder that is gone is still proposed.
    String(RegHive::CurrentUser, kModule, "LastAlgoritmFolder", QStringLiteral("/no/such/folder"));
    ScriptedDialog dialog;
    const QString file = m_dir.filePath(QStringLiteral("a.cnstr"));
    QFile(file).open(QIODevice::WriteOnly);
    dialog.chosen = file;
    EXPECT_EQ(params.DoFileDialog(&dialog, QStringLiteral("/d"), QStringLiteral("LastAlgoritmFolder"), 3046, 3047),
              kv::AnsOk);
    EXPECT_EQ(dialog.initialFolder, QStringLiteral("/no/such/folder"));
    EXPECT_EQ(dialog.title, QStringLiteral("Оператор"));
    // Label, pattern and two closing zero characters, in the form of a Windows filter list. The
    // zeros are joined as QChar because a zero inside the literal would be easy to lose.
    EXPECT_EQ(dialog.filter, QStringLiteral("Операнд(*.cnstr)") + QChar(0) + QStringLiteral("*.cnstr") + QChar(0)
                                 + QChar(0));
    QString remembered;
    ASSERT_TRUE(CRegistry(RegHive::CurrentUser).ReadString(kModule, QStringLiteral("LastAlgoritmFolder"), remembered));
    // The folder of the chosen file is remembered, not its full path.
    EXPECT_EQ(remembered, m_dir.path());

    // Cancel leaves it; without a value name the default folder is used and
    // nothing is remembered.
    ScriptedDialog other;
    other.answer = kv::AnsCancel;
    other.chosen = QStringLiteral("/");
    // Title id 0 leaves the title empty, and the last argument replaces the pattern made from the
    // default extension.
    EXPECT_EQ(params.DoFileDialog(&other, QStringLiteral("/d"), QString(), 0, 3047, QStringLiteral("*.dxf")),
              kv::AnsCancel);
    EXPECT_EQ(other.initialFolder, QStringLiteral("/d"));
    EXPECT_TRUE(other.title.isEmpty());
    EXPECT_TRUE(other.filter.startsWith(QStringLiteral("Операнд(*.dxf)")));
}

} // namespace

namespace {

TEST_F(ParamsRegistryTest, DatabaseConnectionsTakeTheirNamesAtStartUpAndAttachOnlyWhenUsed)
{
    String(RegHive::LocalMachine, kCommon, "UserDBName", QStringLiteral("/data/clients.fdb"));
    CICParamsVuredaruzaz params;
    // Both loads must precede the set-up: this one reads the client database name, the next one
    // the dispatcher's.
    params.LoadFromRegistry();
    params.LoadModuleSettings();
    params.SetUpDatabaseConnections();
    EXPECT_EQ(params.m_dbClients.GetDatabasePath(), QStringLiteral("/data/clients.fdb"));
    // No dispatcher name: that connection stays unconfigured, like the third.
    EXPECT_TRUE(params.m_dbPelmaro.GetDatabasePath().isEmpty());
    EXPECT_TRUE(params.m_dbReserved.GetDatabasePath().isEmpty());
    // Setting a path opens nothing, so all three connections still report 0.
    for (const CICDatabaseIB* connection : {&params.m_dbPelmaro, &params.m_dbClients, &params.m_dbReserved})
        EXPECT_EQ(connection->IsConnected(), 0);

    params.m_strPelmaroDBName2 = QStringLiteral("server:/bases/pelmaro.fdb");
    // A connection keeps the path it was given, so a changed name takes effect only after another
    // set-up.
    params.SetUpDatabaseConnections();
    EXPECT_EQ(params.m_dbPelmaro.GetDatabasePath(), QStringLiteral("server:/bases/pelmaro.fdb"));
    // Nothing attached: nothing to detach.
    params.DisconnectDatabases();
    EXPECT_EQ(params.m_dbClients.IsConnected(), 0);
}

} // namespace
