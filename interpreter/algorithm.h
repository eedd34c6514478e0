#pragma once
// The algorithm table: one row per operator line of the construction
// language, with the operator id and the operand text. The document owns
// one; every called module is loaded into another (algorithmmodule.h).
// Also the operator column, which shows an id as the operator's name.

#include "interpreter/algorithmhost.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <list>
#include <memory>

class CICAlgorithm;
class CICOperatorDefinitions;
class CICOperatorDefinition;

// The document's module cache: one copy per module file read while the
// document is open, keyed by the file's full path.
using CICModuleCache = std::list<std::unique_ptr<CICAlgorithm>>;

// An object read from a module file right after the table (the table does
// not own it). version: the file's layout, which decides the object's own.
class CICAlgorithmAttached
{
public:
    virtual ~CICAlgorithmAttached() = default;
    virtual void SerializeAfterAlgorithm(CArchive& ar, int version) = 0;
};

// An operator id shown as the catalogue's name of the operator, indented by
// its bracket level when the table has a level column.
class CICFieldOperatorId : public CICFieldInt
{
    KV_DECLARE_DYNCREATE(CICFieldOperatorId)
public:
    CICFieldOperatorId();
    explicit CICFieldOperatorId(const QString& name);

    QString GetMasterString(BYTE* record) override;

    CICField* m_pLevelField = nullptr;   // not owned; null when not set
};

class CICAlgorithm : public CICDataSet
{
    KV_DECLARE_SERIAL(CICAlgorithm)
public:
    enum Column { colN = 0, colOperator = 1, colOperand = 2, colFolderRef = 3, colBracketLevel = 4 };

    // Operator ids the table itself knows.
    enum : int {
        OP_MODULE = 1028,          // Модуль
        OP_PARAMETERS = 1029,      // Параметры
        OP_BRACKET_OPEN = 1033,    // (
        OP_BRACKET_CLOSE = 1034,   // )
        OP_PARAM_DESCRIPTOR = 1104,
        OP_MODULE_FILE = 1116,
        OP_IMPORT_1 = 1120,
        OP_IMPORT_2 = 1176,
    };
    enum : unsigned {
        IDS_OPERATOR = 3046,
        IDS_OPERAND = 3047,
        IDS_UNKNOWN = 19035,
        IDS_MANY_PARAMETER_ROWS = 16780,
        IDS_MODULE_PARAMETERS = 3185,
        IDS_EDIT_OPERATOR = 16984,
        IDS_VIEW_OPERATOR = 16987,
        IDS_DESCRIPTION = 3050,
        IDS_NOTE = 16986,
        // Message to the operator lists: the current line.
        MSG_CURRENT_LINE = 1034,
    };
    static constexpr uint16_t VERSION_NEW_LAYOUT = 1115;
    static constexpr uint16_t VERSION_OLD_LAYOUT = 1114;
    static constexpr int INITIAL_ROWS = 40;
    // Operand texts up to this many units, terminator included, are kept in
    // the row's record (a row then takes 80 bytes).
    static constexpr int kOperandInlineUnits = 20;

    CICAlgorithm();
    ~CICAlgorithm() override;

    // The five columns over the catalogue, 40 empty rows, undo on, current
    // line 0.
    void CreateFields(CICOperatorDefinitions* catalogue);
    CICOperatorDefinitions* GetCatalogue() const { return m_pCatalogue; }
    // The level column of the operator column again (after a structure copy).
    void RelinkColumns();

    // Row access.
    int GetOperatorIdAt(int row) const;
    QString GetOperandAt(int row) const;
    QString GetOperand(BYTE* record = nullptr) const;
    void SetOperand(const QString& text);
    void SetCurrentLine(int row) { m_nCurrentLine = row; }
    int GetCurrentLine() const { return m_nCurrentLine; }
    QString GetFileName() const { return m_strName; }
    QString GetFolder() const { return m_strFolder; }
    QString GetPassword() const { return m_strPassword; }

    int CountModuleCalls() const;
    int CountOperatorRows(int id, int withComments) const;
    int FindOperatorRow(int id);
    // kind 0: ОписательП, 1: Параметры, others ОписательП.
    void GetParamOperands(QStringList& list, int kind);
    void SplitOperandAt(QStringList& list, int row, int quotes) const;
    void GetOperatorFileOperand(int id, int n, QString& result);
    QString GetModulePath(int n);
    bool IsSameAlgorithm(CICAlgorithm* other);

    // Data-set hooks.
    void ReloadParams() override;
    uint32_t GetRecColor(int row, int column) override;
    int IsCellEditable(int row, int field) override;
    int CanDeleteRecord(int row) override;
    int CanEditRecord(int row) override;
    int CanInsertRecord(int row) override;
    // An edit that puts an operator into the last row leaves an empty row
    // after it, in the same undo step: the last row is never run.
    void BeforePost(eDSState pending) override;
    void AfterPost(eDSState posted) override;
    void AfterDelete() override;
    void SerializeReal(CArchive& ar) override;
    void CallSelectList(const QString& text) override;
    void Serialize(CArchive& ar) override;

    // Loads a module file into this table, built with CreateFields and given
    // its document, through the document's cache (may be null). False when
    // the file is missing or cannot be opened; a damaged file, a refused
    // version or password throw, and leave the table and the cache as they
    // were (algorithmmodule.cpp).
    bool LoadModuleFile(const QString& path, CICModuleCache* cache);
    // The module password check against a stored value (a salted hash or a
    // legacy plain text); throws CICException 10014 when refused.
    void CheckModulePassword(const QString& stored, const QString& path, bool remember);
    // Takes the records and the module members of another table.
    // sourceIsCopy: source is itself such a copy, read only (several
    // threads may copy it at once) and its records taken as they stand.
    void TakeCopyOf(CICAlgorithm& source, bool sourceIsCopy = false);

    // Document-level edits through the installed dialogs.
    void EditModuleParameters(int row);
    void EditOperatorRow(int row, int editable);

    // Conversions of older versions.
    void ConvertOperatorsOfVersion4();
    void ConvertOperatorsOfVersion19();
    void ReplaceOperandCommas();
    void ConvertOperandsOfVersion21();
    void ConvertOperatorsForVersion14();
    // The comma rule of ReplaceOperandCommas on one text.
    static QString ReplaceSeparatorCommas(const QString& text);
    // The reordering of ConvertOperandsOfVersion21 on one operand; false
    // (text unchanged) when it has too few items.
    static bool ReorderOperandOfVersion21(int id, const QString& text, QString* result);

    void UpdateBracketLevels();

    // "%ld" of row + 1 (the current record's row for null).
    QString FormatRowNumber(BYTE* record);

    // Splits at blanks; double quotes group (and go when removeQuotes).
    static QStringList SplitItems(const QString& text, bool removeQuotes);
    // The first item of an operand text by the module-name rule.
    static QString FirstOperandItem(const QString& text);

    // Members, in the order the table keeps them.
    long long m_tModified = 0;      // seconds since 1970, file times
    long long m_tCreated = 0;
    QString m_strName;
    QString m_strFolder;
    QString m_strPassword;
    CICAlgorithmDocument* m_pDocument = nullptr;
    QString m_strDesignation;
    long long m_tHeaderTime1 = 0;   // from a module header of version 17+
    long long m_tHeaderTime2 = 0;
    int32_t m_nHeaderValue = 0;
    int m_bNewLayout = 1;
    CICAlgorithmAttached* m_pAttached = nullptr; // not owned
    int m_nCurrentLine = -1;

protected:
    // The n-th non-comment row of the operator whose operand is not blank.
    int FindNthOperandRow(int id, int n, QString* operand) const;
    void LoadOldLayout(CArchive& ar);
    void StoreOldLayout(CArchive& ar);
    // The temporary three-column set of the old layout.
    static void BuildOldLayoutColumns(CICDataSet& set);

    CICOperatorDefinitions* m_pCatalogue = nullptr;   // not owned
    // The last row being posted with an operator; -1 when none.
    int m_nRowBeforeEmptyRow = -1;
};

// Settings the algorithm reads, with their defaults when no construction
// program settings exist.
namespace kv {
struct AlgorithmSettings
{
    bool showLineNumbers = true;
    bool showBracketLevels = false;
    bool tableOperatorEditing = false;
    bool tableOperandEditing = false;
    bool colourOperators = false;
    QChar indentChar = QLatin1Char('.');
    bool keepModulesWithDocument = true;
    QString missingModuleParamText;
    QString algorithmPath;
    QString importPath;
    QString tmpPath;
};
AlgorithmSettings ReadAlgorithmSettings();
} // namespace kv
