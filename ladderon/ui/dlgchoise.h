#pragma once
// The two list dialogs of the editor: the choice of a set file of the
// size-sign folder (or a new set) at start, and the choice of a grading
// table of a set.

#include "settings/fileinfoarray.h"

#include <QDialog>
#include <QString>

class CICLadderon;
class QListWidget;

class CDlgChoiseFile : public QDialog
{
    Q_OBJECT
public:
    enum : int { IDC_LIST = 1034, IDS_NEW_SET = 3000, kHelpContext = 10008 };
    explicit CDlgChoiseFile(QWidget* parent = nullptr);

    // The folder of the sets, set before the dialog runs.
    QString m_strFolder;
    // After OK: the chosen file, empty for a new set.
    QString m_strPath;

    // Lists the folder's ".grd" files after the line for a new set.
    void OnInitDialog();
    void accept() override;

    QListWidget* List() const { return m_list; }
    const CFileInfoArray& Files() const { return m_files; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_list = nullptr;
    CFileInfoArray m_files;
    bool m_bInit = false;
};

class CDlgChoiseTable : public QDialog
{
    Q_OBJECT
public:
    enum : int { IDC_LIST = 1033, kHelpContext = 10010 };
    explicit CDlgChoiseTable(QWidget* parent = nullptr);

    // Set before the dialog runs.
    const CICLadderon* m_pLadderon = nullptr;
    // In: the line to preselect; out: the chosen table, -1 for none.
    int m_nTable = -1;

    void OnInitDialog();
    void accept() override;

    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};
