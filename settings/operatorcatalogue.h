#pragma once
// The catalogue of the construction language's operators: one row per
// operator in a fixed order (the interpreter fills each row's definition by
// position), made from the operator texts of the string table, with the
// columns through which the settings edit their four operator lists and the
// operator colours.

#include "tabulon/dataset.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CICDataSetDefaultOperandBehavior;
class CICDataSetDefaultOperandValues;
class CICOperatorDefinition;

// The four operator lists: basic, hidden, cycled the first way, cycled the
// second way.
struct CICOperatorLists
{
    std::vector<uint32_t> basic;
    std::vector<uint32_t> hidden;
    std::vector<uint32_t> cycled1;
    std::vector<uint32_t> cycled2;
};

class CICOperatorDefinitions : public CICDataSet
{
    KV_DECLARE_DYNCREATE(CICOperatorDefinitions)
public:
    enum Column {
        colId = 0,            // "OprtrId"
        colName = 1,          // "OprtrName"
        colDefinition = 2,    // "OprtrDfn", the CICOperatorDefinition
        colSyntax = 3,        // "OprtrDescr", the syntax line
        colDescription = 4,   // "OprtrDef", "Описание"
        colNewName = 5,       // "NewName", a NameKind
        colIfBasic = 6,
        colColor = 7,         // 4 bytes, a colour
        colIfHidden = 8,
        colIfCycled = 9,
        COLUMN_COUNT
    };
    // What kind of name the new object of an operator gets.
    enum NameKind { NameNone = 0, NamePoint = 1, NameLine = 2, NameSheet = 3, NameSurface = 4 };

    static constexpr int ROW_COUNT = 183;
    static constexpr int NAME_WIDTH = 40;
    static constexpr int SYNTAX_WIDTH = 300;
    static constexpr int DESCRIPTION_WIDTH = 200;

    enum : unsigned {
        IDS_OPERATOR = 3046,
        IDS_OPERATORS = 3081,
        IDS_OPEN_ALGORITHM_FIRST = 16909,
        IDS_BASIC = 16910,
        IDS_COLOUR = 16911,
        IDS_HIDDEN = 16930,
        IDS_CYCLED = 16961,
    };

    struct RowDef
    {
        uint32_t id;
        int nameKind;
    };
    // The rows in catalogue order.
    static const RowDef kRows[ROW_COUNT];

    CICOperatorDefinitions() = default;
    ~CICOperatorDefinitions() override;

    // The columns and the rows, then the index on "OprtrId".
    void Build();
    // Fills row `row` from the operator's text (name, description and syntax
    // on three lines) and moves `row` on.
    void AddOperatorRow(uint32_t id, int& row, int nameKind);
    // Cuts an operator's text at its first two line breaks; without a second
    // one the syntax is empty and the description runs to the end.
    static void SplitOperatorText(const QString& text, QString& name, QString& description, QString& syntax);

    // Row of an operator id (the current row becomes that row), -1 when the
    // catalogue has none.
    int FindRow(uint32_t id);
    // The same row without moving the current one: runs on several threads
    // read the catalogue at once.
    int LookupRow(uint32_t id) const;
    CICOperatorDefinition* GetDefinition(int row) const;
    uint32_t GetId(int row) const;
    uint32_t GetColour(int row) const;

    // Column 7 from the colour list (rows past its end get no colour); true
    // when some row has a colour of its own.
    bool ApplyColours(const std::vector<uint32_t>& colours);
    // Sets the list bits of every definition from the four lists.
    void MarkLists(const CICOperatorLists& lists);
    // Zeroes the input state of every operand node of every row.
    void ResetAllOperandInputs();
    // Marks the operands that have possible values and gives the operands
    // their default value and behaviour switches. Comment rows and rows of
    // operators or operands the catalogue has not got are passed over.
    void ApplyDefaultTables(CICDataSetDefaultOperandValues& values, CICDataSetDefaultOperandBehavior& behaviour);

    // The list columns 6, 8 and 9 from the lists (list 3 wins over list 4).
    void ShowLists(const CICOperatorLists& lists);
    // The lists back from the columns, in the shown order, and the colours
    // from column 7 by row.
    void TakeLists(CICOperatorLists& lists, std::vector<uint32_t>& colours);

    // The dialog that edits the list columns: true on OK. Set by the
    // program; without one nothing is edited.
    using EditDialog = std::function<bool(CICOperatorDefinitions& catalogue, const QString& caption)>;
    static void SetEditDialog(EditDialog dialog);
    // Whether an algorithm document is open; without a query none is.
    static void SetDocumentQuery(std::function<bool()> query);
    // The "Операторы" button: the catalogue sorted by name in the dialog;
    // lists and colours change only when it ends with OK. False at once when
    // masters do not start by themselves; message 16909 without a document.
    bool EditLists(bool autoStartMaster, CICOperatorLists& lists, std::vector<uint32_t>& colours);

    // Names shown with indentation characters in front find their operator.
    void SetIndentChar(QChar ch) { m_chIndent = ch; }

    // Colour of the name cell: column 7 of the row; other cells none.
    uint32_t GetRecColor(int row, int column) override;
    // Only the setting columns (6 and above) are edited in a grid.
    int IsCellEditable(int row, int column) override;
    // The rows are fixed: the interpreter finds each operator by position.
    int CanDeleteRecord(int row) override;
    int CanInsertRecord(int row) override;
    int CanAppendRecord() override;
    int LocateByFieldValue(CICField* field, const CICVariant* value, int flag) override;
    using CICDataSet::LocateByFieldValue;

private:
    QChar m_chIndent = QLatin1Char('.');
};
