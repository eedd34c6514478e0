#pragma once
// The construction program's settings object, third level: output window,
// masters, name prefixes, new-algorithm defaults, tablet, option words,
// operator lists and colours, formula folder colours, the default operand
// tables and the construction program's registry values. The program holds
// one for its whole run; constructing it installs it as GetAppParams().
// Make it after the string table is loaded (the set names come from it).

#include "settings/auxtables.h"
#include "settings/defaultoperands.h"
#include "settings/dictionary.h"
#include "settings/flowparcelparams.h"
#include "settings/operatorcatalogue.h"
#include "settings/optionflags.h"
#include "settings/paramscommon.h"

#include <QChar>
#include <cstdint>
#include <memory>
#include <vector>

struct CICNamePrefixes;

class CICParamsVuredaruzaz : public CICParamsCommon
{
public:
    static constexpr uint16_t VUREDARUZAZ_VERSION = 28;
    static constexpr int FOLDER_COLOUR_COUNT = 32;

    // Pixel sizes of the masters' markers, in stored order.
    enum MarkerSize {
        MarkerArrowWidth = 0,
        MarkerArrowLength,
        MarkerAngleRadius,
        MarkerAngleWidth,
        MarkerStarRadius,
        MarkerStarRays,
        MarkerStarRadius2,
        MARKER_SIZE_COUNT
    };

    // DXF flags of the current user, in stored order; the first
    // DXF_FLAGS_WRITTEN are written back whenever the archive is stored.
    enum DxfFlag {
        DxfDivideByLek = 0,
        DxfDivideBySize,
        DxfCleavesInContour,
        DxfNoAddPoints,
        DxfNamesByNumber,
        DxfSmoothLines,
        DxfSimpleTranslate,
        DxfComplexDetalName,
        DxfModelInDetalName,
        DxfClassInDetalName,
        DxfNumberInDetalName,
        DxfNameInDetalName,
        DxfAddNormFile,
        DxfSizeInDetalName,
        DxfQuantityInDetalName,
        DXF_FLAG_COUNT,
        DXF_FLAGS_WRITTEN = DxfAddNormFile + 1
    };
    static QString DxfFlagName(int flag);

    CICParamsVuredaruzaz();
    ~CICParamsVuredaruzaz() override;

    // Answers with the class of the level below.
    const CRuntimeClass* GetRuntimeClass() const override;
    QString GetModuleKey() const override;
    QString GetConfigFileName() const override { return QStringLiteral("Devirevorav.cfg"); }

    int GetOneDimensionalTable() const override { return OptionBit(kv::opt::ONE_DIMENSIONAL_TABLE); }
    void SetOneDimensionalTable(int on) override { SetOptionBit(kv::opt::ONE_DIMENSIONAL_TABLE, on); }
    int GetAddDocumentTypeToName() const override { return OptionBit(kv::opt::ADD_DOCUMENT_TYPE_TO_NAME); }
    void SetAddDocumentTypeToName(int on) override { SetOptionBit(kv::opt::ADD_DOCUMENT_TYPE_TO_NAME, on); }
    int GetInsertEmptyRowIntoFolder() const override { return OptionBit(kv::opt::INSERT_EMPTY_ROW_INTO_FOLDER); }
    int GetBlockLineStyles() const override { return OptionBit(kv::opt::BLOCK_LINE_STYLES); }

    void SaveExtraFiles() override { SaveDefaultBehaviour(); }
    void LoadExtraFiles() override { LoadDefaultBehaviour(); }
    // The common part, then the tables, prefixes and registry values of the
    // construction program.
    void LoadModuleSettings() override;

    // Both levels, this one after the common one.
    void Serialize(CArchive& ar) override;

    // <SizeSignPath>/DefaultValues.dff: the possible-values table alone.
    // <SizeSignPath>/DefaultBehaviour.dff: version word, the behaviour table,
    // the four operator lists. True when the file was opened and processed;
    // a file that cannot be read leaves the tables as they were.
    bool LoadDefaultValues();
    bool SaveDefaultValues();
    bool LoadDefaultBehaviour();
    bool SaveDefaultBehaviour();
    QString GetDefaultValuesPath() const;
    QString GetDefaultBehaviourPath() const;

    // The basic operators, as a fresh object has them.
    void FillDefaultMainOperators();
    // Grows the colour list to the catalogue's rows (new ones without a
    // colour) and gives the colours to the catalogue.
    void GrowOperatorColours();
    void ApplyOperatorColours();
    // Columns 3 to 6 of the behaviour table show "Да" and "Нет".
    void LinkDefaultTableLookups();

    // The four name prefixes as the name templates use them.
    CICNamePrefixes GetNamePrefixes() const;

    // Looked up by the switches of the behaviour table: declared first so
    // that it outlives it.
    CICDataSetYesNo m_yesNo;

    // Construction level of the archive.
    QString m_strOutputFontName = QStringLiteral("Arial");
    int m_nOutputFontSize = 16;
    uint32_t m_crMasterColour = 0x00FF00;
    int m_bCrossCursor = 1;
    int m_nReserved5 = 1;
    int m_bAutoStartMaster = 1;
    int m_bSkipNameInMaster = 1;
    int m_bModelAutosave = 1;
    int m_arMarkerSizes[MARKER_SIZE_COUNT] = {4, 40, 60, 20, 20, 8, 5};
    int m_bInsertMode1 = 0;
    int m_bIdentifyMode1 = 0;
    int m_bInsertMode2 = 0;
    int m_bIdentifyMode2 = 0;
    int m_bVerticalSheetLabels = 0;
    double m_dWindowSizeRatio = 1.5;   // 0.1 to 10
    int m_bLineCorrectionFlag = 1;
    int m_bShowCurrentOperator = 1;
    QString m_strLinePrefix;
    QString m_strPointPrefix;
    QString m_strSheetPrefix;
    QString m_strSurfacePrefix;
    CICFlowParcelParams m_parcelParams;
    int m_bRunAfterOpen = 0;
    int m_bAllowOldModelExport = 0;
    uint32_t m_crModelImportColour = 0x00FF00;
    int m_nNewAlgorithmGrainDirection = 0;   // 0 up, 1 right, 2 down, 3 left
    int m_bNewAlgorithmPiecesFaceDown = 0;
    int m_bTemplatesOnPanel = 1;
    QString m_strMissingModuleParamText;
    int m_bTableModuleParams = 0;
    uint32_t m_crFixedHandleColour = 0x0000FF;
    uint32_t m_crFreeHandleColour = 0x00FF00;
    uint32_t m_crMasterLineColour = 0x00FFFF;
    int m_bNewAlgorithmStrictInequalities = 1;
    int m_nLineAngleDirections = 4;
    int m_bSkipExtraTemplates = 1;
    int m_bSkipTangentAngles = 1;
    uint32_t m_dwOptions1 = 0x80;
    CICDataSetDefaultOperandBehavior m_defaultBehaviour;
    std::vector<uint32_t> m_arOperatorList1;   // basic operators
    int m_nRowHeightLimit = 100;               // pixels
    uint32_t m_crLimitColour = 0x000000;
    std::vector<uint32_t> m_arOperatorColours; // per catalogue row
    int m_bNewAlgorithmFirstPointBase = 1;
    uint32_t m_arFolderColours[FOLDER_COLOUR_COUNT] = {};
    std::vector<uint32_t> m_arOperatorList2;   // hidden operators
    int m_nTabletWidth = 100;                  // mm
    int m_nTabletHeight = 100;                 // mm
    double m_dTabletInputScale = 1.0;
    std::vector<uint32_t> m_arOperatorList3;   // cycled, first way
    std::vector<uint32_t> m_arOperatorList4;   // cycled, second way
    uint32_t m_dwOptions2 = 0;
    int m_nReserved67 = 0;
    int m_bHideUnusedFormulas = 0;
    double m_dTabletYCorrection = 1.0;
    CICBag m_bagVuredaruzaz;
    int m_nMainOperatorColumns = 2;
    int m_nMainOperatorColumnWidth = 250;
    int m_nBracketLevelsOnDraft = 20;

    // Registry values.
    int m_bCanSetPasswordForFile = 1;
    int m_bCheckChangeModuleList = 1;
    int m_bNetMarker = 0;
    int m_bReservedFlag1 = 0;
    int m_bReservedFlag2 = 0;
    int m_arDxfFlags[DXF_FLAG_COUNT] = {};
    int m_bMacroWindowListMod = 0;
    QChar m_chBracketLevelSymbol = QLatin1Char('.');
    // The colour of "Выделять цветом табличные формулы" (a light yellow);
    // kept in the profile beside the other colours the archive lacks.
    uint32_t m_crTableFormulaColour = DEFAULT_TABLE_FORMULA_COLOUR;
    static constexpr uint32_t DEFAULT_TABLE_FORMULA_COLOUR = 0xC0FFFF;

    // The possible operand values.
    CICDataSetDefaultOperandValues m_defaultValues;
    QString m_strDefaultValuesFile = QStringLiteral("DefaultValues.dff");
    QString m_strDefaultBehaviourFile = QStringLiteral("DefaultBehaviour.dff");

    // Rows of the operator catalogue (none until it is built).
    int m_nOperatorRows = 0;

protected:
    int OptionBit(uint32_t mask) const { return kv::opt::TestBit(m_dwOptions1, mask); }
    void SetOptionBit(uint32_t mask, int on) { kv::opt::SetBit(m_dwOptions1, mask, on); }
    void SerializeVuredaruzaz(CArchive& ar);
    void ReadVuredaruzazRegistryValues();
    void ReadSideValues() override;
    void WriteVuredaruzazRegistryValues() const;
    void SeedFolderColours();
    void SetPrefixesFromStrings();

    // ---- operator catalogue, operator lists and further settings files ----
public:
    enum : unsigned { IDS_INTERPRETER_TEXT_FIRST = 16992 };
    static constexpr int INTERPRETER_TEXT_COUNT = 4;

    // Makes the catalogue's columns and rows (once) and links the operator
    // columns of the default tables to it.
    void BuildOperatorCatalogue();
    // Sets the list bits of the operator definitions from the four lists.
    void MarkOperatorLists();
    // The "Операторы" button of the mode page: true when the lists or the
    // colours changed (in memory; the settings sheet's OK saves them).
    bool EditBaseOperators();
    // Gives the operand definitions their possible-value marks, default
    // values and behaviour switches from the two default tables.
    void ApplyDefaultOperandTables();
    // Both of the above: the operators in use take the lists and the
    // default tables as the settings hold them now.
    void ApplyOperatorSettings();
    // The four operator lists in one.
    CICOperatorLists GetOperatorLists() const;
    void SetOperatorLists(const CICOperatorLists& lists);
    // <SizeSignPath>/DetalNames.txt into the piece-name table.
    void LoadDetalNames();
    // The short texts the interpreter reads ("С", "с", "п", "в").
    const QString& GetInterpreterText(int i) const { return m_arInterpreterTexts[i]; }

    CICOperatorDefinitions m_operators;
    int m_bAnyOperatorColour = 0;
    QString m_arInterpreterTexts[INTERPRETER_TEXT_COUNT];
    CICDataSetOneString m_detalNames;

protected:
    void SetInterpreterTexts();
    // Seams of other settings parts that need this object.
    static void ConnectSettingsSources();
    // ---- end of operator catalogue, operator lists and further settings files ----

    // ---- option words (masks in settings/optionflags.h) ----
public:
    int GetAccessoriesFromDispatcher() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::ACCESSORIES_FROM_DISPATCHER); }
    void SetAccessoriesFromDispatcher(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::ACCESSORIES_FROM_DISPATCHER, on); }
    // Where the accessories catalogue comes from: the dispatcher's
    // connection while the option is on, else null (the catalogue file).
    CICDatabaseIB* GetAccessoriesDatabase() { return GetAccessoriesFromDispatcher() ? &m_dbPelmaro : nullptr; }
    int GetBlockInvalidDetalNames() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::BLOCK_INVALID_DETAL_NAMES); }
    void SetBlockInvalidDetalNames(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::BLOCK_INVALID_DETAL_NAMES, on); }
    int GetBlockInvalidObjectNames() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::BLOCK_INVALID_OBJECT_NAMES); }
    void SetBlockInvalidObjectNames(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::BLOCK_INVALID_OBJECT_NAMES, on); }
    int GetAutoStartMeasureMaster() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::AUTO_START_MEASURE_MASTER); }
    void SetAutoStartMeasureMaster(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::AUTO_START_MEASURE_MASTER, on); }
    int GetCopyIdentificationToClipboard() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::COPY_IDENTIFICATION_TO_CLIPBOARD); }
    void SetCopyIdentificationToClipboard(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::COPY_IDENTIFICATION_TO_CLIPBOARD, on); }
    int GetShowFormulaFolders() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::SHOW_FORMULA_FOLDERS); }
    void SetShowFormulaFolders(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::SHOW_FORMULA_FOLDERS, on); }
    void SetInsertEmptyRowIntoFolder(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::INSERT_EMPTY_ROW_INTO_FOLDER, on); }
    int GetColourFolders() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::COLOUR_FOLDERS); }
    void SetColourFolders(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::COLOUR_FOLDERS, on); }
    void SetBlockLineStyles(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::BLOCK_LINE_STYLES, on); }
    int GetExitCycleByEnter() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::EXIT_CYCLE_BY_ENTER); }
    int GetDetailedModuleQueries() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::DETAILED_MODULE_QUERIES); }
    int GetSortByClick() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::SORT_BY_CLICK); }
    void SetSortByClick(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::SORT_BY_CLICK, on); }
    int GetKeepSortAfterClose() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::KEEP_SORT_AFTER_CLOSE); }
    void SetKeepSortAfterClose(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::KEEP_SORT_AFTER_CLOSE, on); }
    int GetSingleWindow() const { return kv::opt::TestBit(m_dwOptions1, kv::opt::SINGLE_WINDOW); }
    void SetSingleWindow(int on) { kv::opt::SetBit(m_dwOptions1, kv::opt::SINGLE_WINDOW, on); }
    // "Единое окно" and "Показывать папки в окне формул" take effect at the
    // next start: the program fixes the options it starts with, and its
    // windows follow those until it ends, whatever the settings say since.
    // Unfixed (no program started), the options as they stand.
    void FixStartOptions()
    {
        m_dwStartOptions1 = m_dwOptions1;
        m_bStartOptionsFixed = true;
    }
    int GetSingleWindowInEffect() const { return kv::opt::TestBit(StartOptions1(), kv::opt::SINGLE_WINDOW); }
    int GetShowFormulaFoldersInEffect() const
    {
        return kv::opt::TestBit(StartOptions1(), kv::opt::SHOW_FORMULA_FOLDERS);
    }

private:
    uint32_t StartOptions1() const { return m_bStartOptionsFixed ? m_dwStartOptions1 : m_dwOptions1; }
    uint32_t m_dwStartOptions1 = 0;
    bool m_bStartOptionsFixed = false;

public:
    // The interpreter's initial-variables table, built into the object at
    // start-up; every draft begins with one record per record of it.
    std::unique_ptr<CICDataSet> m_pInitVars;
    int GetInitVarsCount() const { return m_pInitVars ? m_pInitVars->GetNumRecords() : 0; }
    // ---- end of option words ----

    // ---- translation dictionary ----
public:
    // Loaded with the module settings (the default one when its file is
    // missing) and written with the configuration.
    CICDictionary m_dictionary;

protected:
    void LoadDictionary() override;
    void SaveDictionary() override;
    // ---- end of translation dictionary ----
};
