#pragma once
// "Редактирование формулы табличного типа": the parameters, headers and
// cells of a table variable in a grid (the table transposed), its common
// formula, header rebuilding from rules, filling cells by steps, and OK
// writing the table and the formula text.

#include "model/tablevarrules.h"

#include <QDialog>
#include <functional>

class CGridCtrl;
class CICCalculator;
class CICFormulas;
class CICTableVar;
class CDlgTableGenerate;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QPushButton;

class CDlgTableVarEdit : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpContext = 10007 };
    explicit CDlgTableVarEdit(QWidget* parent = nullptr);

    int m_nUnits = 2;
    int m_bNewTable = 0;
    int m_bDelete = 0;
    CICFormulas* m_pFormulas = nullptr;
    CICTableVar* m_pTableVar = nullptr;

    // Window tests answer the rules dialog here (false: Cancel).
    std::function<bool(CDlgTableGenerate&)> m_runRules;

    void OnInitDialog();
    void UpdateInfo();
    bool OnRebuildHeaders(bool fromSet = false);
    void OnFillCells();
    void OnUpdate();
    void OnClearCells();
    // Insert before a line (1: at the start), or append with -1.
    void OnInsertColumn(int at) { InsertLine(0, at); }
    void OnInsertRow(int at) { InsertLine(1, at); }
    void OnDeleteColumn();
    void OnDeleteRow();
    // "Вставить столбец" / "Вставить строку": before the focused line.
    void OnInsertColumnAtFocus();
    void OnInsertRowAtFocus();
    // "Печать": the grid under the formula's designation and parameters.
    void OnPrint();
    void OnDelete();
    void accept() override;
    void reject() override;

    QComboBox* First() const { return m_first; }
    QComboBox* Second() const { return m_second; }
    QLineEdit* Common() const { return m_common; }
    CGridCtrl* Grid() const { return m_grid; }
    CICTableVarGrid& Cells() { return m_cells; }
    void ShowCells();
    void ReadCells();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CheckParams();
    QString Def() const;
    QString Calc(const QString& text, bool* ok);
    // The same, with the calculator's message when it fails (else empty).
    QString CalcOrMessage(const QString& text, QString* message);
    int FindCurrent(int param) const;
    QString CurrentValue(int param);
    void RecogniseTableSteps();
    void ProposeLine(int param, int at, bool appended);
    void InsertLine(int param, int at);
    // Before the focused column (param 0) or row (1), or that line deleted.
    void InsertAtFocus(int param);
    void DeleteLine(int param);
    void ProposeHeader(int param, int at, bool appended);
    // Menu 135 "Операции с таблицей" and its enabling by the focused cell.
    void MakeMenu();
    void UpdateMenu();
    // The focus on a cell of the grid, within its data cells.
    void FocusCell(int row, int column);

    CGridCtrl* m_grid = nullptr;
    QAction* m_menuActions[7] = {};
    QComboBox* m_first = nullptr;
    QComboBox* m_second = nullptr;
    QLineEdit* m_common = nullptr;
    QLabel* m_value[2] = {};
    QLabel* m_tableStepLabel[2] = {};
    QLabel* m_headerStepLabel[2] = {};
    // "Вставить столбец в начало", "Добавить столбец в конец", then the
    // same two for rows.
    QPushButton* m_lineButtons[4] = {};
    CICCalculator* m_pCalc = nullptr;
    CICTableVarGrid m_cells;
    QString m_strCurrent[2];
    QString m_strHeaderStep[2];
    QString m_strHeaderWidth[2];
    QString m_strTableStep[2];
    int m_nDecimals = 1;
    bool m_bInit = false;
};
