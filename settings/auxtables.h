#pragma once
// Small tables of the construction program shown in grid dialogs, property
// pages and masters: all variables of a draft, the line-style dictionary,
// the measurement values of one trio, pattern-piece properties, a list of
// texts and a table of text columns. Most keep no undo.

#include "settings/tablecolumns.h"
#include "tabulon/dataset.h"
#include "views/linestyle.h"

#include <QString>
#include <QStringList>
#include <vector>

// Every variable of a draft: explanation, name, formula and value.
class CICDataSetAllVars : public CICDataSet
{
    KV_DECLARE_DYNAMIC(CICDataSetAllVars)
public:
    enum Column { colN = 0, colFormulaName, colFormulaDef, colFormulaFormula, colFormulaValue };

    // The five columns, no records.
    void CreateFields();
    // As the setting "sort the records of windows by a mouse click" says.
    int CanSortByClickFixRowInDbGrid() override;
};

// Base of the dictionary tables. The grid dialogs call CheckRecords when
// cell editing ends; it may throw a CICException to keep the dialog open.
class CICDataSetCommon : public CICDataSet
{
    KV_DECLARE_SERIAL(CICDataSetCommon)
public:
    virtual void CheckRecords() {}
};

// The dash patterns of the line styles by their numbers. Files its sort
// settings under its base's class name.
class CICDataSetLineStyleDictionary : public CICDataSetCommon
{
public:
    enum Column { colN = 0, colKind, colCode };
    static constexpr unsigned IDS_NO_LINE_STYLE_NUMBER = 4781;

    // Drops the rows without a number, then throws 4781 with the 1-based
    // position of the first row without a pattern.
    void CheckRecords() override;
    // The three columns, no records.
    virtual void CreateFields();

    // One record per style, in order.
    void FillFromStyles(const std::vector<CICLineStyleNamed>& styles);
    // The styles become one per record, in row order.
    void StoreToStyles(std::vector<CICLineStyleNamed>& styles);
    // The style of the current record.
    void GetCurrentStyle(CICLineStyleNamed& style);
};

// The values of one trio of a measurement report, for editing: only the
// values change, no record is added or deleted.
class CICDataSetForMeasureRealValues : public CICDataSet
{
public:
    enum Column { colMeasureName = 0, colMeasureDef, colMeasureValue };
    // Columns of a measurement report with real values.
    enum ReportColumn { repMeasureName = 1, repMeasureDef = 2, repRealValues = 6 };

    // The three columns, no records, undo off.
    void CreateFields();
    int CanEditRecord(int row) override;
    int CanDeleteRecord(int row) override;
    int CanInsertRecord(int row) override;
    int CanAppendRecord() override;

    // One record per report record with value index of its array; the
    // number of records. An index outside an array is an invalid argument
    // (checked before the table changes). With withoutArrays, a record that
    // has no array at all shows no value instead.
    int FillFromReport(CICDataSet& report, int index, bool withoutArrays = false);
    // Writes the values back into element index of the report's arrays; the
    // number of report records. Both tables must have as many records, and
    // every array the element (checked before anything is written). With
    // withoutArrays, a report record without an array whose value is empty
    // is left without one.
    int StoreToReport(CICDataSet& report, int index, bool withoutArrays = false);
};

// Properties of the pattern pieces that the masters set.
class CICDataSetMasterSetDetalInfo : public CICDataSet
{
public:
    enum Column { colN = 0, colNumber, colName, colClass, colCount, colCountZ, colRapX, colRapY, colRapZX, colRapZY,
                  colRapAlignment };

    // The eleven columns, no records, undo off.
    void CreateFields();
    int CanDeleteRecord(int row) override;
    int CanInsertRecord(int row) override;
    int CanAppendRecord() override;
};

// One editable text column named and captioned by the column text.
class CICDataSetOneString : public CICDataSet
{
public:
    // The column (with an empty column text), no records, undo off.
    CICDataSetOneString();
    // Makes the column again under the current column text; records,
    // filters and bound windows go.
    virtual void CreateFields();

    void SetColumnText(const QString& text) { m_strColumnText = text; }
    const QString& GetColumnText() const { return m_strColumnText; }

    // One record per non-empty line of an 8-bit text file (blanks at both
    // ends removed; a line of more than 998 bytes goes on in the next
    // record). A file that cannot be read leaves the table empty.
    void LoadFromTextFile(const QString& path);

private:
    QString m_strColumnText;
};

// n editable text columns named "1" to "n".
class CICDataSetStringArray : public CICDataSet
{
public:
    // n columns captioned by the texts (missing ones: no caption), no
    // records, undo off; earlier columns, records, filters and bound
    // windows go.
    virtual void CreateFields(int n, const QStringList& captions);
};
