#pragma once
// Correspondence tables: the choice of a table ("Таблицы соответствий",
// the ".accord" files of the size-sign folder) and the dialog with the
// four tables side by side ("Таблицы соответствия параметров").

#include "model/ui/modeluicommon.h"
#include "settings/paramaccordance.h"

#include <QDialog>

class CICDataSet;
class CICDbGrid;
class QLineEdit;
class QListWidget;

class CICDlgChoiseAccordance : public CICDlgChoiseFile
{
    Q_OBJECT
public:
    explicit CICDlgChoiseAccordance(QWidget* parent = nullptr);

protected:
    QString Folder() const override { return CICParamAccordance::GetFolder(); }
};

class CICDlgAccordance : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgAccordance(QWidget* parent = nullptr);
    ~CICDlgAccordance() override;

    bool OnInitDialog();
    bool OnOpen();
    void OnNew();
    void OnRename();
    void OnSave();
    void OnDelete();
    // "Загрузить" with the chosen standard set; alt keeps the size-sign rows.
    void OnLoadFromSet(const QString& setName, bool alt);

    // 40794 (Ctrl+I) and 40795 (Ctrl+Y) on the table of the focused grid.
    void OnInsertRow();
    void OnDeleteRow();

    CICParamAccordance& Accordance() { return m_accordance; }
    QLineEdit* NameEdit() const { return m_name; }

private:
    void SetName(const QString& name);
    // The table of the grid that has the focus (its editor ended), or null.
    CICDataSet* FocusedTable();
    // The four grids show the tables afresh.
    void RefreshTables();
    CICParamAccordance m_accordance;
    QLineEdit* m_name = nullptr;
    CICDbGrid* m_grids[4] = {};
};
