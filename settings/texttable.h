#pragma once
// A two-dimensional table of texts: R row headers, C column headers and
// R x C cells stored row by row (cell (r, c) at index r * C + c). The word
// table of the translation dictionary; the model's table variable
// (CICTableVar) adds the lookup of rows and columns by parameter values.

#include "tabulon/dataobject.h"

#include <QString>
#include <QStringList>

class CICTextTable : public CICDataObject
{
    KV_DECLARE_SERIAL(CICTextTable)
public:
    CICTextTable() = default;

    // Sets both counts and resizes the headers and the cells together.
    // Entries keep their array index (a change of the column count shifts
    // the meaning of existing cells); new entries are empty. A negative
    // count is an invalid argument.
    void SetDimensions(int rows, int columns);
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nColumns; }

    const QString& GetParam1Name() const { return m_strParam1; }
    const QString& GetParam2Name() const { return m_strParam2; }
    void SetParam1Name(const QString& name) { m_strParam1 = name; }
    void SetParam2Name(const QString& name) { m_strParam2 = name; }

    // Indexes outside the arrays are invalid arguments.
    const QString& GetRowHeader(int i) const { return m_arRowHeaders[Checked(i, m_arRowHeaders.size())]; }
    const QString& GetColumnHeader(int j) const { return m_arColumnHeaders[Checked(j, m_arColumnHeaders.size())]; }
    void SetRowHeader(int i, const QString& text) { m_arRowHeaders[Checked(i, m_arRowHeaders.size())] = text; }
    void SetColumnHeader(int j, const QString& text) { m_arColumnHeaders[Checked(j, m_arColumnHeaders.size())] = text; }
    // The cell at row * C + column; only that index is checked.
    const QString& GetCell(int row, int column) const { return GetCellAt(CellIndex(row, column)); }
    void SetCell(int row, int column, const QString& text) { SetCellAt(CellIndex(row, column), text); }
    const QString& GetCellAt(int k) const { return m_arCells[Checked(k, m_arCells.size())]; }
    void SetCellAt(int k, const QString& text) { m_arCells[Checked(k, m_arCells.size())] = text; }

    // Counts (through SetDimensions), names, headers and cells of another
    // table; any other object copies nothing.
    void CopyData(CICDataObject* source) override;
    // 0 when equal, -1 when the counts, names, headers or cells differ.
    // Names and headers compare as exact texts; cells that both read fully
    // as numbers are equal within 0.0001, other cells compare as texts.
    int CompareTo(CICDataObject* other) override;
    // int32 R, int32 C, both names, R row headers, C column headers, R x C
    // cells, every text in the wide form. Reading takes either text form and
    // replaces the table only when the whole table was read.
    void Serialize(CArchive& ar) override;

protected:
    static qsizetype Checked(qsizetype i, qsizetype size);
    int CellIndex(int row, int column) const;

    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    QString m_strParam1;
    QString m_strParam2;
    QStringList m_arRowHeaders;
    QStringList m_arColumnHeaders;
    QStringList m_arCells;
};
