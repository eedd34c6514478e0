#pragma once
// The page "Пароли": the users table with names, passwords and rights in
// the suite's grid, and the backup buttons. The grid edits a copy of the
// table; Apply copies it back. Passwords are never shown: a set password
// shows as a mask (copied as the mask, never as the stored hash), a new one
// is typed into a masked line and kept hashed from then on.

#include "administrator/programbackup.h"
#include "settings/userdata.h"
#include "tabulon/grid/dbgrid.h"

#include <QWidget>

#include <functional>
#include <memory>

class CICParams;
class QPushButton;

// The users grid: the password column shows the mask and takes no typed or
// pasted text; editing a password cell asks for the new password.
class CICUsersGrid : public CICDbGrid
{
    Q_OBJECT
public:
    using CICDbGrid::CICDbGrid;
    // Sets the mask over every password cell.
    void MaskPasswords();
    void OnDataSetMessage(unsigned message, unsigned wParam, int lParam) override;
    bool IsCellEditable(int row, int col) const override;
    // The record shown in a grid row (-1: none).
    int RecordOfGridRow(int row) const;

    // A test's own answer for a new password of the row's user, in place of
    // the masked line the cell opens; empty: unchanged.
    std::function<QString(int record)> m_askPassword;

protected:
    // A password cell opens a masked line: every key typed, the first one
    // too, goes into the new password.
    void OnEditCell(int row, int col, unsigned firstChar) override;
    void OnMaskedText(int row, int col, const QString& typed) override;
    // A password cell that text reached (a paste) shows the mask again.
    void OnEndEdit(int row, int col) override;
    // Whether any row of the table holds a name.
    bool AnyNamedUser() const;
};

class CICPropPageUsers : public QWidget
{
    Q_OBJECT
public:
    // The page's help context: the framework's help id of its dialog.
    enum : unsigned { HELP_CONTEXT = 0x20000 + 107 };
    enum { IDD = 107, IDC_GRID = 1000, IDC_COPY_OTHER = 4695, IDC_BACKUP_DATA = 4696, IDC_BACKUP_PROGRAM = 4697 };
    enum : unsigned { ID_INSERT_ROW = 40794, ID_DELETE_ROW = 40795, ID_EDIT_COPY = 57634, ID_EDIT_PASTE = 57637 };
    enum : unsigned { IDS_COMMAND_FAILED = 61705 };   // "Не удалось выполнить команду."
    static const QString& Mask();

    // params: the settings the backup buttons work with (null: the
    // program's settings object).
    explicit CICPropPageUsers(CICUserData& users, QWidget* parent = nullptr, const CICParams* params = nullptr);
    ~CICPropPageUsers() override;

    // Writes the page's rows into the users table.
    void Apply();

    // The page's commands; they act only while the grid has the focus.
    // Ctrl+I: an empty row before the current one, posted.
    void OnInsertRow();
    // Ctrl+Y: deletes the current row unless it is the last one.
    void OnDeleteRow();
    // Ctrl+C, Ctrl+Insert and Ctrl+V, Shift+Insert: the grid's copy and paste.
    void OnEditCopy();
    void OnEditPaste();
    // Runs a page command by its id; false when the focus is not on the grid.
    bool OnCommand(unsigned id);
    // Sets a row's password as if typed in (empty: unchanged).
    void SetPassword(int row, const QString& password);

    CICUsersGrid* Grid() const { return m_grid; }
    CICUserData& Rows() { return m_rows; }
    QPushButton* Button(int id) const;

    // The buttons' dialogs (the shell's own unless a test gives one).
    void SetBackupHost(CICProgramBackupHost* host) { m_pHost = host; }
    void OnCopyFromOtherInstallation();
    void OnBackupAllData();
    void OnBackupProgram();

private:
    // Runs a backup, telling its refusal or failure; the page stays.
    void RunBackup(const std::function<void(const CICParams&, CICProgramBackupHost&)>& backup);

    CICUserData& m_users;
    // The page's copy of the users, shown in the grid.
    CICUserData m_rows;
    const CICParams* m_pParams;
    CICUsersGrid* m_grid;
    QPushButton* m_buttons[3];
    std::unique_ptr<CICProgramBackupHost> m_ownHost;
    CICProgramBackupHost* m_pHost = nullptr;
};
