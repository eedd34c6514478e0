#pragma once
// The operator palette: the catalogue narrowed to one category, or the
// designer's main operators arranged in columns, with a description line
// and a tool bar of categories. After OK the caller reads the catalogue's
// current record (and whether an empty main-table cell was chosen).

#include "settings/auxtables.h"
#include "vuredaruzaz/ui/dlggridbase.h"

#include <functional>

class CICDlgOperatorProperties;
class CICOprtrTypeFilter;
class QToolBar;
class QAction;

namespace vuredaruzaz {

class CDlgOperators : public CDlgGrid
{
    Q_OBJECT
public:
    explicit CDlgOperators(QWidget* parent = nullptr);
    ~CDlgOperators() override;

    // A category command (33014, 32828-32837).
    void ChooseCategory(unsigned command);
    bool IsMainTableShown() const { return m_pDataSet == &m_mainTable; }
    int GetKind() const { return m_nKind; }
    QAction* CategoryAction(unsigned command) const;
    QString DescriptionText() const;
    CICDataSetStringArray& MainTable() { return m_mainTable; }

    void accept() override;
    // Ctrl+Enter (only when allowed): the current operator's main flag and
    // colour in the properties dialog (run by run when given); true when the
    // catalogue record was changed.
    bool EditProperties(const std::function<bool(CICDlgOperatorProperties&)>& run = {});
    bool OnCommand(unsigned id) override;

    bool m_bEmptyChoice = false;
    CICOprtrTypeFilter* m_pKindFilter = nullptr;
    int m_nKind = 0;
    bool m_bPropertiesAllowed = false;
    bool m_bCategoriesFollow = true;
    // The setting of main-table columns and their width (the settings'
    // values unless the caller sets them).
    int m_nMainColumns = -1;

protected:
    void OnInitDialog() override;
    void OnGridNotify(int code, int row, int col) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMainTable();
    void ApplyKind();
    void ShowMainTable(bool main);
    void FitNameColumn();
    void UpdateDescription();

    CICDataSetStringArray m_mainTable;
    CICDataSet* m_pCatalogue = nullptr;
    QLineEdit* m_descriptionEdit = nullptr;
    QToolBar* m_toolBar = nullptr;
};

} // namespace vuredaruzaz
