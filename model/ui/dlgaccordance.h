#pragma once
// Correspondence tables: the choice of a table ("Таблицы соответствий",
// the ".accord" files of the size-sign folder) and the dialog with the
// four tables side by side ("Таблицы соответствия параметров").

#include "settings/paramaccordance.h"

#include <QDialog>
#include <functional>

class CICDbGrid;
class QLineEdit;
class QListWidget;

class CICDlgChoiseAccordance : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgChoiseAccordance(QWidget* parent = nullptr);
    QString m_strPath;   // empty for the new-table entry

    void OnInitDialog();
    void accept() override;
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_strFolder;
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};

class CICDlgAccordance : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgAccordance(QWidget* parent = nullptr);
    ~CICDlgAccordance() override;

    // The choice of a table (false: Cancel); window tests replace it.
    std::function<bool(QString& path)> m_choose;

    bool OnInitDialog();
    bool OnOpen();
    void OnNew();
    void OnRename();
    void OnSave();
    void OnDelete();
    // "Загрузить" with the chosen standard set; alt keeps the size-sign rows.
    void OnLoadFromSet(const QString& setName, bool alt);

    CICParamAccordance& Accordance() { return m_accordance; }
    QLineEdit* NameEdit() const { return m_name; }

private:
    void SetName(const QString& name);
    CICParamAccordance m_accordance;
    QLineEdit* m_name = nullptr;
    CICDbGrid* m_grids[4] = {};
};
