#pragma once
// The dialog behind the "Операторы" button: the operator catalogue in the
// order it is shown (sorted by name), with its setting columns editable:
// basic, colour, hidden and the way of cycling. The catalogue changes only
// when the dialog ends with OK.

#include <QDialog>

#include <cstdint>
#include <vector>

class CICOperatorDefinitions;
class QTableWidget;

class CDlgOperators : public QDialog
{
    Q_OBJECT
public:
    enum Column { ColName = 0, ColDescription, ColBasic, ColColour, ColHidden, ColCycled, COLUMN_COUNT };

    CDlgOperators(CICOperatorDefinitions& catalogue, const QString& caption, QWidget* parent = nullptr);

    QTableWidget* Table() const { return m_table; }
    // Row of the table showing an operator (-1 when not shown).
    int FindTableRow(uint32_t id) const;
    // The colour of a table row; 0xFF000000 is none.
    void SetRowColour(int tableRow, uint32_t colour);
    uint32_t RowColour(int tableRow) const;

    void accept() override;

    // Makes this dialog the one the catalogue's list editing runs.
    static void Install();

private:
    void ChooseColour(int tableRow);
    void WriteBack();

    CICOperatorDefinitions& m_catalogue;
    QTableWidget* m_table = nullptr;
    std::vector<int> m_rows;           // catalogue row of each table row
    std::vector<uint32_t> m_colours;   // per table row
};
