// Start-up loading of the construction program's further settings files and
// its operator catalogue, and the default-behaviour file.

#include "settings/nametemplet.h"
#include "settings/operatordefinition.h"
#include "settings/paramaccordance.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/paramsfixture.h"

#include "geometry/exception.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "tabulon/field.h"

#include <QFile>

#include <array>

namespace {

using Behaviour = CICDataSetDefaultOperandBehavior;

class ModuleSettingsTest : public ParamsFolderTest
{
protected:
    void SetUp() override
    {
        ParamsFolderTest::SetUp();
        Prepare(m_params);
        // Drops messages recorded during preparation, so that the checks on shown messages count
        // only those of the test itself.
        kv::CurrentRecordingService()->Clear();
    }

    // Writes into the "signs" subfolder of the test's folder. The file is closed when the function
    // returns, so a load that follows sees all the bytes. A failed ASSERT leaves only this helper,
    // not the calling test.
    void PutSignFile(const char* name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(QStringLiteral("signs/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Overwrites an existing row and does not append, so the table must already have that row;
    // callers that need a certain size call RecreateData first. The four switches go into
    // consecutive columns from colFirstSwitch on.
    static void AddBehaviour(Behaviour& table, int row, int id, int operand, const QString& value,
                             std::array<int, 4> switches)
    {
        table.GotoRecord(row);
        table.Edit();
        table.GetField(Behaviour::colOperatorId)->SetAsInteger(id);
        table.GetField(Behaviour::colOperandNumber)->SetAsInteger(operand);
        table.GetField(Behaviour::colDefValue)->SetAsString(value);
        for (int i = 0; i < 4; ++i)
            table.GetField(Behaviour::colFirstSwitch + i)->SetAsInteger(switches[size_t(i)]);
        table.Post();
    }

    // The content of the golden behaviour file.
    static void FillAsGolden(CICParamsVuredaruzaz& params)
    {
        Behaviour& table = params.m_defaultBehaviour;
        table.RecreateData(2);
        AddBehaviour(table, 0, 1026, 1, QStringLiteral("Перед"), {1, 0, 1, 0});
        AddBehaviour(table, 1, 1000, 2, QString(), {0, 1, 0, 1});
        // Marks the second row as a comment, so the file also covers that state of a row.
        table.CommentRecord(1);
        params.m_arOperatorList1 = {1008, 1111, 1007};
        params.m_arOperatorList2 = {1152};
        // Cleared explicitly, so that the empty list in the file does not depend on what the
        // object held before.
        params.m_arOperatorList3.clear();
        params.m_arOperatorList4 = {1002, 1003};
    }

    static void ExpectGoldenContent(CICParamsVuredaruzaz& params)
    {
        Behaviour& table = params.m_defaultBehaviour;
        // An ASSERT, because the checks below take pointers to rows 0 and 1.
        ASSERT_EQ(table.GetNumRecords(), 2);
        EXPECT_EQ(table.GetField(Behaviour::colOperatorId)->GetAsInteger(table.GetRecordPtr(0)), 1026);
        EXPECT_EQ(table.GetField(Behaviour::colDefValue)->GetAsString(table.GetRecordPtr(0)), QStringLiteral("Перед"));
        // Row 0 was filled with the switches 1,0,1,0 and row 1 with 0,1,0,1. Reading a
        // neighbouring switch by mistake would therefore give 0 here and in the check on row 1.
        EXPECT_EQ(table.GetField(Behaviour::colReplaceListValue)->GetAsInteger(table.GetRecordPtr(0)), 1);
        EXPECT_EQ(table.GetIsComment(1), 1);
        EXPECT_EQ(table.GetField(Behaviour::colAutoStepList)->GetAsInteger(table.GetRecordPtr(1)), 1);
        EXPECT_EQ(params.m_arOperatorList1, (std::vector<uint32_t>{1008, 1111, 1007}));
        EXPECT_EQ(params.m_arOperatorList2, std::vector<uint32_t>{1152});
        EXPECT_TRUE(params.m_arOperatorList3.empty());
        EXPECT_EQ(params.m_arOperatorList4, (std::vector<uint32_t>{1002, 1003}));
    }

    CICParamsVuredaruzaz m_params;
};

TEST_F(ModuleSettingsTest, StartUpReadsTheFilesAndBuildsTheCatalogue)
{
    PutSignFile("standart.stdlnst", ReadGolden("linestyles_v1.stdlnst"));
    PutSignFile("ModelTypes.txt", kv::ToCp1251(QStringLiteral("Юбка Юбки\r\nПлатье Платья\r\n")));
    // The empty line and the spaces around the second name are there to be dropped: two records
    // are expected, the second one without spaces. The model type lines, in contrast, are expected
    // to keep a line feed at their end.
    PutSignFile("DetalNames.txt", kv::ToCp1251(QStringLiteral("Перед\r\n\r\n  Спинка  \r\n")));
    // Only two colours are given for a catalogue of ROW_COUNT rows. Loading has to extend the list
    // with ICCOLOR_NONE, as seen at row 150, and keep the colour at index 1, which then colours
    // row 1 of the catalogue and sets m_bAnyOperatorColour.
    m_params.m_arOperatorColours = {ICCOLOR_NONE, 0x0000FF};

    m_params.LoadModuleSettings();

    ASSERT_EQ(m_params.m_standardLineStyles.m_styles.size(), 2u);
    EXPECT_EQ(m_params.m_standardLineStyles.m_styles[1].GetLengths(), (std::vector<int32_t>{30, 10, 5, 10}));
    EXPECT_EQ(m_params.m_arModelTypes, (QStringList{QStringLiteral("Юбка Юбки\n"), QStringLiteral("Платье Платья\n")}));
    EXPECT_EQ(m_params.m_strAllClasses, QStringLiteral("Все классы"));
    ASSERT_EQ(m_params.m_detalNames.GetNumRecords(), 2);
    EXPECT_EQ(m_params.m_detalNames.GetField(0)->GetAsString(m_params.m_detalNames.GetRecordPtr(1)),
              QStringLiteral("Спинка"));

    EXPECT_EQ(m_params.m_nOperatorRows, CICOperatorDefinitions::ROW_COUNT);
    EXPECT_EQ(m_params.m_operators.GetNumRecords(), CICOperatorDefinitions::ROW_COUNT);
    ASSERT_EQ(m_params.m_arOperatorColours.size(), size_t(CICOperatorDefinitions::ROW_COUNT));
    EXPECT_EQ(m_params.m_arOperatorColours[150], ICCOLOR_NONE);
    EXPECT_EQ(m_params.m_bAnyOperatorColour, 1);
    EXPECT_EQ(m_params.m_operators.GetRecColor(1, CICOperatorDefinitions::colName), 0x0000FFu);
    const QStringList texts = {m_params.GetInterpreterText(0), m_params.GetInterpreterText(1),
                               m_params.GetInterpreterText(2), m_params.GetInterpreterText(3)};
    EXPECT_EQ(texts, (QStringList{QStringLiteral("С"), QStringLiteral("с"), QStringLiteral("п"), QStringLiteral("в")}));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    // The operator columns of the default tables show the operator's name.
    Behaviour& table = m_params.m_defaultBehaviour;
    AddBehaviour(table, 0, 1026, 1, QString(), {0, 0, 0, 0});
    // The column stores the number 1026; the master string is the name found for it in the
    // catalogue, so this works only once the catalogue has been built.
    EXPECT_EQ(table.GetField(Behaviour::colOperatorId)->GetMasterString(table.GetRecordPtr(0)), QStringLiteral("Деталь"));

    // Building again keeps the one catalogue.
    m_params.LoadModuleSettings();
    // The second load must not append the rows again, which would double the count.
    EXPECT_EQ(m_params.m_operators.GetNumRecords(), CICOperatorDefinitions::ROW_COUNT);
}

TEST_F(ModuleSettingsTest, DefaultBehaviourFileHasItsLayoutAndIsRecreatedBySaving)
{
    // Three objects take part: m_params writes the file and the archive, restarted has only the
    // archive to read from, and fresh reads only the file that restarted wrote. The content thus
    // passes once through each way of storing it.
    FillAsGolden(m_params);
    ASSERT_TRUE(m_params.SaveDefaultBehaviour());
    // Compared byte for byte, so any change to the layout or to the order of writing shows up
    // here.
    EXPECT_EQ(ReadFileBytes(m_params.GetDefaultBehaviourPath()), ReadGolden("defaultbehaviour.dff"));

    // Without the file the settings archive's copy is used; the next save
    // writes the file again.
    ASSERT_TRUE(m_params.SaveConfig());
    ASSERT_TRUE(QFile::remove(m_params.GetDefaultBehaviourPath()));
    CICParamsVuredaruzaz restarted;
    Prepare(restarted);
    EXPECT_EQ(restarted.LoadConfig(), CICConfigResult::Loaded);
    ExpectGoldenContent(restarted);
    ASSERT_TRUE(restarted.SaveConfig());
    EXPECT_EQ(ReadFileBytes(restarted.GetDefaultBehaviourPath()), ReadGolden("defaultbehaviour.dff"));

    CICParamsVuredaruzaz fresh;
    Prepare(fresh);
    EXPECT_TRUE(fresh.LoadDefaultBehaviour());
    ExpectGoldenContent(fresh);
}

TEST_F(ModuleSettingsTest, BaseOperatorsAndOperandTablesReachTheDefinitions)
{
    m_params.LoadModuleSettings();
    CICOperatorDefinitions& catalogue = m_params.m_operators;
    // The test reads the definition through this pointer to the end, so the catalogue has to work
    // on this very object. Its starting flags 0x10008 let the later checks show that marking adds
    // and removes the kind bits and leaves the others as they were.
    auto* piece = new CICOperatorDefinition(0x10008);
    piece->FirstOperandLiteral(15, QStringLiteral("name"))->NextOperandLiteral(6, QStringLiteral("point"));
    // In the flat state the field is set directly, without Edit and Post; the browse state is put
    // back before the catalogue is used further.
    catalogue.SetStateFlat();
    catalogue.GotoRecord(catalogue.FindRow(1026));
    catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(piece);
    catalogue.SetStateBrowse();

    // The basic operators of a fresh object include "Деталь".
    m_params.MarkOperatorLists();
    EXPECT_EQ(piece->GetFlags(), 0x10008u | CICOperatorDefinition::KIND_BASIC);

    m_params.m_defaultBehaviour.RecreateData(1);
    // Operand numbers in the table count from 1 while GetOperandDefinition counts from 0, so
    // operand 2 is the definition at index 1, the one created with the name "point". Its first two
    // switches are on, and the auto call flag is expected to follow.
    AddBehaviour(m_params.m_defaultBehaviour, 0, 1026, 2, QStringLiteral("т1"), {1, 1, 0, 0});
    m_params.ApplyDefaultOperandTables();
    EXPECT_EQ(piece->GetOperandDefinition(1)->m_strDefValue, QStringLiteral("т1"));
    EXPECT_EQ(piece->GetOperandDefinition(1)->m_nAutoCallList, 1);

    // Masters that do not start by themselves leave the lists alone.
    CICOperatorDefinitions::SetDocumentQuery([] { return true; });
    // Plays the user who edits the operator: no longer basic, now hidden, coloured green, then
    // confirmed with true. Post is needed to complete the edit before the dialog returns.
    CICOperatorDefinitions::SetEditDialog([](CICOperatorDefinitions& table, const QString&) {
        const int row = table.FindRow(1026);
        table.GotoRecord(row);
        table.Edit();
        table.GetField(CICOperatorDefinitions::colIfBasic)->SetAsInteger(0);
        table.GetField(CICOperatorDefinitions::colIfHidden)->SetAsInteger(1);
        uint32_t green = 0x00FF00;
        table.GetField(CICOperatorDefinitions::colColor)->SetAsPointer(&green);
        table.Post();
        return true;
    });
    m_params.m_bAutoStartMaster = 0;
    EXPECT_FALSE(m_params.EditBaseOperators());
    // Dialog and document query stay the same; only this setting differs between the refused call
    // and the accepted one.
    m_params.m_bAutoStartMaster = 1;
    EXPECT_TRUE(m_params.EditBaseOperators());
    // Both hooks are static and would stay in place for the tests that follow. The calls above use
    // EXPECT, so a failure there still reaches this reset.
    CICOperatorDefinitions::SetDocumentQuery(nullptr);
    CICOperatorDefinitions::SetEditDialog(nullptr);

    // The operator has moved from the basic list, which keeps 35 others, to the hidden list, where
    // it is the only one. The flags of piece follow: KIND_BASIC is gone and KIND_HIDDEN is set.
    // The colour list is indexed by catalogue row, not by operator number.
    EXPECT_EQ(m_params.m_arOperatorList1.size(), 35u);
    EXPECT_EQ(m_params.m_arOperatorList2, std::vector<uint32_t>{1026});
    EXPECT_EQ(m_params.m_arOperatorColours[size_t(catalogue.FindRow(1026))], 0x00FF00u);
    EXPECT_EQ(m_params.m_bAnyOperatorColour, 1);
    EXPECT_EQ(piece->GetFlags(), 0x10008u | CICOperatorDefinition::KIND_HIDDEN);
}

TEST_F(ModuleSettingsTest, EditedLineStylesAreSavedOnlyAfterOk)
{
    const QString path = m_dir.filePath(QStringLiteral("signs/standart.stdlnst"));
    bool accept = false;
    // The callback fills the styles in both runs and only its return value differs. After a
    // refusal the changes must not reach m_styles or the disk. It captures accept by reference, so
    // the value set later is the one it returns.
    CICStandardLineStyles::SetEditDialog([&](std::vector<CICLineStyleNamed>& styles) {
        styles.resize(2);
        styles[0].SetId(1);
        styles[0].SetLengths({10, 5});
        styles[1].SetId(2);
        styles[1].SetLengths({30, 10, 5, 10});
        return accept;
    });
    m_params.EditStandardLineStyles();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(m_params.m_standardLineStyles.m_styles.empty());

    accept = true;
    m_params.EditStandardLineStyles();
    // The callback refers to a local variable of this test and must be removed before that goes
    // out of scope.
    CICStandardLineStyles::SetEditDialog(nullptr);
    // The two styles entered in the dialog are those of the reference file, so saving has to
    // reproduce it exactly.
    EXPECT_EQ(ReadFileBytes(path), ReadGolden("linestyles_v1.stdlnst"));
    EXPECT_EQ(m_params.m_standardLineStyles.m_styles.size(), 2u);

    // Without a size-sign folder there is nowhere to write.
    m_params.m_strSizeSignPath.clear();
    EXPECT_THROW(m_params.SaveStandardLineStyles(), CICException);
}

TEST_F(ModuleSettingsTest, FilesCutShortKeepWhatWasReadAndAreReported)
{
    // Each file is cut inside its last entry: the entries before the cut are
    // kept and the user is told, at every start.
    const QByteArray styles = ReadGolden("linestyles_v1.stdlnst");
    PutSignFile("standart.stdlnst", styles.left(styles.size() - 3));

    CICParamsVuredaruzaz source;
    Prepare(source);
    // Empties the table, so the two rows appended below are the only ones in the file and the cut
    // at its end falls into "Спинка".
    source.m_defaultValues.RecreateData(0);
    for (const QString& name : {QStringLiteral("Полочка"), QStringLiteral("Спинка")}) {
        source.m_defaultValues.Append();
        source.m_defaultValues.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetAsInteger(1026);
        source.m_defaultValues.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->SetAsInteger(1);
        source.m_defaultValues.GetField(CICDataSetDefaultOperandValues::colValue)->SetAsString(name);
        source.m_defaultValues.Post();
    }
    ASSERT_TRUE(source.SaveDefaultValues());
    const QByteArray values = ReadFileBytes(source.GetDefaultValuesPath());
    PutSignFile("DefaultValues.dff", values.left(values.size() - 3));
    // The behaviour file cut inside its second row, before the lists.
    const QByteArray behaviour = ReadGolden("defaultbehaviour.dff");
    // Leaves 48 bytes, enough for the first row with "Перед" but not for the second.
    PutSignFile("DefaultBehaviour.dff", behaviour.left(2 + 2 + 4 + 40));
    const QByteArray dictionary = ReadGolden("KvDictionary.dat");
    PutSignFile("KvDictionary.dat", dictionary.left(dictionary.size() - 4));

    // The second pass starts with a new object on the same files. It would find fewer faults if
    // the first had repaired or replaced a damaged file, so equal results show that loading leaves
    // the files as they are.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        // The messages are counted for each start separately, so those of the first must not be
        // carried into the second.
        kv::CurrentRecordingService()->Clear();
        CICParamsVuredaruzaz params;
        Prepare(params);
        params.LoadModuleSettings();
        params.LoadConfig();

        ASSERT_EQ(params.m_standardLineStyles.m_styles.size(), 1u);
        EXPECT_EQ(params.m_standardLineStyles.m_styles[0].GetLengths(), (std::vector<int32_t>{10, 5}));
        const CICDataSetDefaultOperandValues& read = params.m_defaultValues;
        ASSERT_EQ(read.GetNumRecords(), 1);
        EXPECT_EQ(read.GetField(CICDataSetDefaultOperandValues::colValue)->GetAsString(read.GetRecordPtr(0)),
                  QStringLiteral("Полочка"));
        const Behaviour& rules = params.m_defaultBehaviour;
        ASSERT_EQ(rules.GetNumRecords(), 1);
        EXPECT_EQ(rules.GetField(Behaviour::colDefValue)->GetAsString(rules.GetRecordPtr(0)), QStringLiteral("Перед"));
        // A dictionary cut short is no dictionary: the default languages.
        ASSERT_EQ(params.m_dictionary.Table().GetRowCount(), 2);
        // The cut dictionary is dropped as a whole, unlike the other three files, whose complete
        // entries are kept.
        EXPECT_EQ(params.m_dictionary.Table().GetRowHeader(1), QStringLiteral("English"));
        // One message for each damaged file.
        EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 4);
    }
}

TEST_F(ModuleSettingsTest, NameTemplatesAndCorrespondenceTablesAskTheSettingsInUse)
{
    // No folder source was installed by the test itself: constructing the m_params of the fixture
    // has to be enough.
    EXPECT_EQ(CICParamAccordance::GetFolder(), m_params.m_strSizeSignPath);

    // Whatever another part of the program installed before, settings made
    // later connect both again.
    CICNameTemplet::SetPrefixSource(nullptr);
    CICParamAccordance::SetFolderSource(nullptr);
    // Its construction has to install both sources that were just removed. The folder and prefixes
    // are assigned only afterwards, so the sources must read the settings when asked and not keep
    // the values from construction.
    CICParamsVuredaruzaz later;
    later.m_strSizeSignPath = m_dir.filePath(QStringLiteral("later"));
    later.m_strSheetPrefix = QStringLiteral("  лист ");
    later.m_strSurfacePrefix = QStringLiteral("пов");
    EXPECT_EQ(CICParamAccordance::GetFolder(), later.m_strSizeSignPath);
    CICNameTemplet templet;
    // The spaces around the prefix "  лист " are trimmed before the number is added, giving
    // "лист1". No point prefix is set here, so the "т" of the point name below is the default one.
    EXPECT_EQ(templet.NextSheetName(), QStringLiteral("лист1"));
    EXPECT_EQ(templet.NextSurfaceName(), QStringLiteral("пов1"));
    EXPECT_EQ(templet.NextPointName(0), QStringLiteral("т1"));
}

} // namespace
