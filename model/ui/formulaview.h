#pragma once
// The formula window ("Формулы" / "Размерные признаки"): a grid view over
// the document's formula table that opens the table editor for table-type
// formulas, recalculates on a click in the value column and opens the
// document named in a formula's explanation.

#include "views/ui/gridview.h"

#include <functional>

class CICFormulas;
class CICStatusPanes;

enum : unsigned {
    ID_TABLE_FORMULA = 40811,
    ID_FORMULA_EXPLANATION_CMD = 33031,
};

class CICFormulaView : public CICGridView
{
    Q_OBJECT
public:
    enum { kHelpContext = 10003 };
    // blockCopy: the application-wide copy of blocks of rows.
    explicit CICFormulaView(CICEnvironment& blockCopy, QWidget* parent = nullptr);
    ~CICFormulaView() override;

    void SetFormulas(CICFormulas* formulas);
    CICFormulas* GetFormulas() const { return m_pFormulas; }
    void OnInitialUpdate() override;
    // The focus on the row focused in the last formula window of the
    // document when the filter shows it, else on the first row.
    void ShowRememberedRow();
    void AddFindColumns() override;
    void AddReplaceColumns() override;
    bool OnCommand(unsigned id) override;
    bool IsCommandEnabled(unsigned id) const override;
    // Ctrl+Enter: the table formula; Ctrl+Т: the explanation.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers) override;

    // The document's command that recalculates the formulas.
    std::function<void()> m_recalculate;
    // The explanations folder where the program has no settings (the
    // settings' AddInfoPath otherwise).
    QString m_strAddInfoPath;

    // The main window's panes: pane 2 names the focused row.
    void SetStatusPanes(CICStatusPanes* panes) { m_pStatus = panes; }

    // A left click on grid row and column.
    void OnGridClick(int row, int column);
    void OnEditTableFormula();
    void OnOpenExplanation();

protected:
    // The units the table-formula editor shows its values in: the
    // document's.
    virtual int TableEditorUnits() const;
    std::vector<unsigned> ContextMenuCommands() const override;
    QString CommandText(unsigned id) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The focused grid row changed: its number in the status bar.
    void OnRowFocused(int row);
    CICFormulas* m_pFormulas = nullptr;
    CICStatusPanes* m_pStatus = nullptr;
};
