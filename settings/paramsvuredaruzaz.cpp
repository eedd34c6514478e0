/*
 * Keeps the construction program's settings object: its start-up values, registry switches,
 * default operand tables and four operator lists. A new object fills itself with defaults and
 * makes itself the application's current settings, which name templates and correspondence tables
 * then ask through callbacks. LoadModuleSettings later builds the operator catalogue and brings in
 * the colours, tables, prefixes and registry values around it. The operator lists can also be
 * saved and loaded in a file of their own, together with the default behaviour table.
 * ApplyOperatorSettings and ApplyDefaultOperandTables do nothing until the catalogue is built, as
 * they work on its rows.
 */
#include "settings/paramsvuredaruzaz.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/nametemplet.h"
#include "settings/paramaccordance.h"
#include "settings/paramsconfig.h"
#include "settings/registry.h"
#include "tabulon/field.h"


namespace {

// The ids of the basic operators of a fresh settings object.
const uint32_t kDefaultMainOperators[] = {
    1008, 1111, 1007, 1015, 1016, 1017, 1053, 1010, 1003, 1002, 1014, 1013,
    1004, 1047, 1012, 1020, 1044, 1074, 1075, 1084, 1006, 1054, 1021, 1140,
    1000, 1011, 1026, 1037, 1051, 1038, 1085, 1144, 1063, 1149, 1174, 1175,
};

// The position is the flag number, so the order decides which entry of m_arDxfFlags a value lands
// in. The strings are also the registry value names: a renamed one would no longer find the stored
// switch.
const char* const kDxfFlagNames[CICParamsVuredaruzaz::DXF_FLAG_COUNT] = {
    "DxfDivideByLek",       "DxfDivideBySize",      "DxfCleavesInContour", "DxfNoAddPoints",
    "DxfNamesByNumber",     "DxfSmoothLines",       "DxfSimpleTranslate",  "DxfComplexDetalName",
    "DxfModelInDetalName",  "DxfClassInDetalName",  "DxfNumberInDetalName", "DxfNameInDetalName",
    "DxfAddNormFile",       "DxfSizeInDetalName",   "DxfQuantityInDetalName",
};

// Any stored number but 0 counts as 1, so 5 gives 1. The missing argument is returned only when no
// value can be read, so a stored 0 wins over a default of 1.
int ReadSwitch(const CRegistry& reg, const QString& key, const QString& name, int missing)
{
    uint32_t value = 0;
    return reg.ReadDword(key, name, value) ? (value != 0 ? 1 : 0) : missing;
}

} // namespace

QString CICParamsVuredaruzaz::DxfFlagName(int flag)
{
    return flag >= 0 && flag < DXF_FLAG_COUNT ? QString::fromLatin1(kDxfFlagNames[flag]) : QString();
}

CICParamsVuredaruzaz::CICParamsVuredaruzaz()
{
    m_nDrawSetCount = CICDrawParams::SET_COUNT;
    m_dMaxZoom = 10.0;
    m_bHasDictionary = true;
    for (int i = 0; i < CICDrawParams::SET_COUNT; ++i)
        m_arDrawParams.push_back(std::make_unique<CICDrawParams>(CICDrawParams::MakeDefaultSet(i)));

    // The fields must exist before LinkDefaultTableLookups runs, which otherwise returns without
    // linking anything.
    m_yesNo.CreateFields();
    m_defaultValues.CreateFields();
    m_defaultBehaviour.CreateFields();
    LinkDefaultTableLookups();
    FillDefaultMainOperators();
    SeedFolderColours();
    SetPrefixesFromStrings();

    SetAppParams(this);
    ConnectSettingsSources();
}

CICParamsVuredaruzaz::~CICParamsVuredaruzaz()
{
    // An older object destroyed after a newer one was installed must not clear the newer one's
    // registration. With no settings registered, the callbacks fall back to the default prefixes
    // and an empty folder.
    if (GetAppParams() == this)
        SetAppParams(nullptr);
}

const CRuntimeClass* CICParamsVuredaruzaz::GetRuntimeClass() const
{
    return KV_RUNTIME_CLASS(CICParamsCommon);
}

QString CICParamsVuredaruzaz::GetModuleKey() const
{
    return m_strVuredaruzazKey;
}

CICNamePrefixes CICParamsVuredaruzaz::GetNamePrefixes() const
{
    CICNamePrefixes prefixes;
    prefixes.point = m_strPointPrefix;
    prefixes.line = m_strLinePrefix;
    prefixes.sheet = m_strSheetPrefix;
    prefixes.surface = m_strSurfacePrefix;
    return prefixes;
}

void CICParamsVuredaruzaz::SetPrefixesFromStrings()
{
    m_strPointPrefix = kv::LoadStr(CICNameTemplet::IDS_POINT_PREFIX);
    m_strLinePrefix = kv::LoadStr(CICNameTemplet::IDS_LINE_PREFIX);
    m_strSheetPrefix = kv::LoadStr(CICNameTemplet::IDS_SHEET_PREFIX);
    m_strSurfacePrefix = kv::LoadStr(CICNameTemplet::IDS_SURFACE_PREFIX);
}

void CICParamsVuredaruzaz::SeedFolderColours()
{
    // The running value is advanced before each store, so this start value only seeds the series.
    // The archive loader calls this too, for files older than version 22.
    uint32_t colour = 0xFFFFFF;
    for (uint32_t& folder : m_arFolderColours) {
        NextColour(colour);
        folder = colour;
    }
}

void CICParamsVuredaruzaz::FillDefaultMainOperators()
{
    m_arOperatorList1.assign(std::begin(kDefaultMainOperators), std::end(kDefaultMainOperators));
}

void CICParamsVuredaruzaz::GrowOperatorColours()
{
    // The list only grows: 3 colours for 5 rows get two entries of ICCOLOR_NONE, while a longer
    // list keeps its extra entries. With a row count of 0, before the catalogue is built, nothing
    // changes.
    if (int(m_arOperatorColours.size()) < m_nOperatorRows)
        m_arOperatorColours.resize(size_t(m_nOperatorRows), ICCOLOR_NONE);
}

void CICParamsVuredaruzaz::ApplyOperatorColours()
{
    m_bAnyOperatorColour = m_operators.ApplyColours(m_arOperatorColours) ? 1 : 0;
}

void CICParamsVuredaruzaz::LinkDefaultTableLookups()
{
    // The comparison is <= because reaching colLastSwitch takes at least colLastSwitch + 1 fields.
    // Tables without their fields are left unlinked rather than asked for a field they lack.
    if (m_yesNo.GetNumFields() < 2 || m_defaultBehaviour.GetNumFields() <= CICDataSetDefaultOperandBehavior::colLastSwitch)
        return;
    for (int column = CICDataSetDefaultOperandBehavior::colFirstSwitch;
         column <= CICDataSetDefaultOperandBehavior::colLastSwitch; ++column)
        m_defaultBehaviour.GetField(column)->SetMasterData(&m_yesNo, m_yesNo.GetField(CICDataSetYesNo::colValue),
                                                           m_yesNo.GetField(CICDataSetYesNo::colText));
}

// ---------------------------------------------------------------- start-up values

void CICParamsVuredaruzaz::LoadModuleSettings()
{
    // The order matters: the catalogue gives the row count to which the colour list grows, the
    // grown list is then applied to it, and the registry must be read before its bracket symbol is
    // handed to the catalogue.
    CICParamsCommon::LoadModuleSettings();
    BuildOperatorCatalogue();
    GrowOperatorColours();
    SetInterpreterTexts();
    ApplyOperatorColours();
    LoadDefaultValues();
    LinkDefaultTableLookups();
    SetPrefixesFromStrings();
    ReadVuredaruzazRegistryValues();
    m_operators.SetIndentChar(m_chBracketLevelSymbol);
    LoadDetalNames();
}

void CICParamsVuredaruzaz::ReadVuredaruzazRegistryValues()
{
    const QString& key = m_strVuredaruzazKey;
    const CRegistry machine(kv::RegHive::LocalMachine);
    m_bCanSetPasswordForFile = ReadSwitch(machine, key, QStringLiteral("CanSetPasswordForFile"), 1);
    m_bCheckChangeModuleList = ReadSwitch(machine, key, QStringLiteral("CheckChangeModuleList"), 1);
    m_bNetMarker = ReadSwitch(machine, key, QStringLiteral("NetMarker"), 0);

    const CRegistry user(kv::RegHive::CurrentUser);
    // Every flag is read, but WriteVuredaruzazRegistryValues writes only the first
    // DXF_FLAGS_WRITTEN of them; any past that are taken from the registry and not written back.
    for (int flag = 0; flag < DXF_FLAG_COUNT; ++flag)
        m_arDxfFlags[flag] = ReadSwitch(user, key, DxfFlagName(flag), 0);
    m_bMacroWindowListMod = ReadSwitch(user, key, QStringLiteral("MacroWindowListMod"), 0);
    m_crTableFormulaColour = uint32_t(kv::GetProfileInt(QStringLiteral("Colors"), QStringLiteral("TableFormulaColour"),
                                                        int(DEFAULT_TABLE_FORMULA_COLOUR)));
    QString symbol;
    // Only the first character counts, so a stored "->" gives "-"; a missing or empty entry gives
    // a dot.
    if (user.ReadString(key, QStringLiteral("BracketLevelSymbol"), symbol) && !symbol.isEmpty())
        m_chBracketLevelSymbol = symbol[0];
    else
        m_chBracketLevelSymbol = QLatin1Char('.');
}

void CICParamsVuredaruzaz::ReadSideValues()
{
    CICParamsCommon::ReadSideValues();
    // The DXF flags among them.
    ReadVuredaruzazRegistryValues();
}

void CICParamsVuredaruzaz::WriteVuredaruzazRegistryValues() const
{
    const CRegistry user(kv::RegHive::CurrentUser);
    for (int flag = 0; flag < DXF_FLAGS_WRITTEN; ++flag)
        user.WriteDword(m_strVuredaruzazKey, DxfFlagName(flag), uint32_t(m_arDxfFlags[flag]));
    kv::WriteProfileInt(QStringLiteral("Colors"), QStringLiteral("TableFormulaColour"), int(m_crTableFormulaColour));
}

// ---------------------------------------------------------------- default operand files

QString CICParamsVuredaruzaz::GetDefaultValuesPath() const
{
    // Without a size-sign folder the path is empty, and the archive helpers then return false
    // without a message. The behaviour path below works the same way.
    return m_strSizeSignPath.isEmpty() ? QString()
                                       : kv::JoinPath(kv::LocalPath(m_strSizeSignPath), m_strDefaultValuesFile);
}

QString CICParamsVuredaruzaz::GetDefaultBehaviourPath() const
{
    return m_strSizeSignPath.isEmpty() ? QString()
                                       : kv::JoinPath(kv::LocalPath(m_strSizeSignPath), m_strDefaultBehaviourFile);
}

bool CICParamsVuredaruzaz::LoadDefaultValues()
{
    return kv::ReadArchiveFile(GetDefaultValuesPath(), [&](CArchive& ar) { m_defaultValues.Serialize(ar); });
}

bool CICParamsVuredaruzaz::SaveDefaultValues()
{
    return kv::WriteArchiveFile(GetDefaultValuesPath(), [&](CArchive& ar) { m_defaultValues.Serialize(ar); });
}

bool CICParamsVuredaruzaz::LoadDefaultBehaviour()
{
    return kv::ReadArchiveFile(GetDefaultBehaviourPath(), [&](CArchive& ar) {
        uint16_t version = 0;
        ar >> version;
        m_defaultBehaviour.Serialize(ar);
        // The lists are read into temporaries and moved over only when all four are in, so a file
        // cut short among them leaves the current lists as they were. The behaviour table has been
        // read straight into place by then.
        std::vector<uint32_t> lists[4];
        for (auto& list : lists)
            list = kv::LoadDwordList(ar);
        m_arOperatorList1 = std::move(lists[0]);
        m_arOperatorList2 = std::move(lists[1]);
        m_arOperatorList3 = std::move(lists[2]);
        m_arOperatorList4 = std::move(lists[3]);
    });
}

bool CICParamsVuredaruzaz::SaveDefaultBehaviour()
{
    return kv::WriteArchiveFile(GetDefaultBehaviourPath(), [&](CArchive& ar) {
        // LoadDefaultBehaviour reads in this same order: version word, table, lists 1 to 4. A
        // change here needs the same change there.
        ar << uint16_t(1);
        m_defaultBehaviour.Serialize(ar);
        kv::StoreDwordList(ar, m_arOperatorList1);
        kv::StoreDwordList(ar, m_arOperatorList2);
        kv::StoreDwordList(ar, m_arOperatorList3);
        kv::StoreDwordList(ar, m_arOperatorList4);
    });
}

// ---------------------------------------------------------------- operator catalogue, operator lists, further files

void CICParamsVuredaruzaz::ConnectSettingsSources()
{
    // Set by every settings object made (not once per process), so that the
    // settings installed last are always the ones asked.
    // New names of drafts take the prefixes of the settings in use.
    CICNameTemplet::SetPrefixSource([] {
        // The lambda captures nothing and asks for the current settings at each call, so it holds
        // no pointer to a destroyed object. No settings, or settings of another class, give a null
        // pointer here.
        auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
        return params != nullptr ? params->GetNamePrefixes() : CICNameTemplet::DefaultPrefixes();
    });
    // Correspondence tables live in the size-sign folder.
    CICParamAccordance::SetFolderSource([] {
        CICParamsCommon* params = GetAppParams();
        return params != nullptr ? params->m_strSizeSignPath : QString();
    });
}

void CICParamsVuredaruzaz::BuildOperatorCatalogue()
{
    // The row count doubles as the mark that the catalogue is built, so later calls only renew the
    // links below.
    if (m_nOperatorRows == 0) {
        m_operators.Build();
        m_nOperatorRows = m_operators.GetNumRecords();
    }
    // The operator columns of the default tables show the operator's name.
    CICField* id = m_operators.GetField(CICOperatorDefinitions::colId);
    CICField* name = m_operators.GetField(CICOperatorDefinitions::colName);
    m_defaultValues.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetMasterData(&m_operators, id, name);
    m_defaultBehaviour.GetField(CICDataSetDefaultOperandBehavior::colOperatorId)->SetMasterData(&m_operators, id, name);
}

void CICParamsVuredaruzaz::SetInterpreterTexts()
{
    // The string ids must run without a gap, as text i comes from IDS_INTERPRETER_TEXT_FIRST + i.
    for (int i = 0; i < INTERPRETER_TEXT_COUNT; ++i)
        m_arInterpreterTexts[i] = kv::LoadStr(IDS_INTERPRETER_TEXT_FIRST + unsigned(i));
}

CICOperatorLists CICParamsVuredaruzaz::GetOperatorLists() const
{
    return {m_arOperatorList1, m_arOperatorList2, m_arOperatorList3, m_arOperatorList4};
}

void CICParamsVuredaruzaz::SetOperatorLists(const CICOperatorLists& lists)
{
    m_arOperatorList1 = lists.basic;
    m_arOperatorList2 = lists.hidden;
    m_arOperatorList3 = lists.cycled1;
    m_arOperatorList4 = lists.cycled2;
}

void CICParamsVuredaruzaz::MarkOperatorLists()
{
    m_operators.MarkLists(GetOperatorLists());
}

bool CICParamsVuredaruzaz::EditBaseOperators()
{
    // A copy of the lists is edited, so when EditLists returns false the current ones stay
    // unchanged.
    CICOperatorLists lists = GetOperatorLists();
    if (!m_operators.EditLists(m_bAutoStartMaster != 0, lists, m_arOperatorColours))
        return false;
    SetOperatorLists(lists);
    ApplyOperatorColours();
    return true;
}

void CICParamsVuredaruzaz::ApplyDefaultOperandTables()
{
    // Before the catalogue is built there is nothing to mark: building it
    // applies the tables.
    if (m_operators.GetNumRecords() == 0)
        return;
    m_operators.ApplyDefaultTables(m_defaultValues, m_defaultBehaviour);
}

void CICParamsVuredaruzaz::ApplyOperatorSettings()
{
    // Not built yet: building it takes them.
    if (m_nOperatorRows == 0)
        return;
    MarkOperatorLists();
    ApplyDefaultOperandTables();
}

void CICParamsVuredaruzaz::LoadDetalNames()
{
    // The table is started afresh first, so that names from an earlier folder do not stay when the
    // folder is now unset or its file cannot be read.
    m_detalNames.RecreateData(0);
    if (!m_strSizeSignPath.isEmpty())
        m_detalNames.LoadFromTextFile(kv::JoinPath(kv::LocalPath(m_strSizeSignPath), QStringLiteral("DetalNames.txt")));
}
