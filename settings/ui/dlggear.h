#pragma once
// The accessory dialogs: the catalogue (edited and saved, or, with a
// target entry, a chooser that fills the target from the chosen row) and
// a model's accessories, whose new rows are chosen from the catalogue.

#include "settings/geartables.h"
#include "settings/ui/dlggrid.h"


class CICDatabaseIB;
class CICGear;
class CICGearKit;

class CICDlgGearDictionary : public CDlgGrid
{
    Q_OBJECT
public:
    explicit CICDlgGearDictionary(CICGear* target = nullptr, QWidget* parent = nullptr);

    CICDataSetGearDictionary& Table() { return m_table; }
    // The folder of the catalogue file (the settings' SizeSignPath unless
    // set).
    QString m_strSizeSignPath;
    int m_bEditable = 1;
    // The dispatcher's connection while the settings take the catalogue
    // from it (read-only then), else null.
    CICDatabaseIB* m_pDatabase = nullptr;

    void OnInitDialog() override;
    bool EndCellEdit() override;
    // A row being filled in is checked and saved once it has its code (OK
    // checks it at once): its kind typed first must not be tidied away.
    void OnCellEditEnded() override;
    void OnRowsChanged() override;

private:
    CICGear* m_pTarget;
    CICDataSetGearDictionary m_table;
    bool m_bDatabaseRead = false;
    // The catalogue file broke off: the grid holds what was read, and the
    // file is written only at OK, not at each edit.
    bool m_bFileDamaged = false;
};

class CICDlgGearInfo : public CDlgGrid
{
    Q_OBJECT
public:
    explicit CICDlgGearInfo(CICGearKit* kit, QWidget* parent = nullptr);

    CICDataSetGearInfo& Table() { return m_table; }
    // Handed on to the chooser; as the catalogue dialog's.
    CICDatabaseIB* m_pDatabase = nullptr;

    void OnInitDialog() override;
    bool EndCellEdit() override;
    // Runs the catalogue as a chooser over result; 1 after OK.
    int ChooseGear(CICGear& result);
    // A chosen catalogue entry as a new row at the end or at the current row.
    void AppendRecord() override;
    void InsertRecord() override;
    void OnRowsChanged() override;

private:
    void AddChosenRecord(bool append);

    CICGearKit* m_pKit;
    CICDataSetGearInfo m_table;
};
