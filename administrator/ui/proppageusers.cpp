/*
 * Edits the suite's users in a grid that never leaves password hashes on show, and runs the three
 * backup commands. The page works on m_rows, its own copy: the constructor fills it from the
 * caller's table and Apply copies it back, so a page dropped without Apply changes nothing there.
 * The grid is bound to m_rows and masks the password column again after each table message. A
 * password typed in a cell or given to SetPassword is hashed before it is stored. Renaming and
 * deleting both refuse to remove the last named user.
 */
#include "administrator/ui/proppageusers.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/params.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 150;

// The grid column of a table column: the marks column comes first.
int GridColumn(int column)
{
    return column + 1;
}

// Copies one user row of a table to the end of another.
void AppendUser(CICUserData& to, CICUserData& from, int row)
{
    BYTE* record = from.GetRecordPtr(row);
    to.Append();
    for (int column = 0; column < CICUserData::numColumns; ++column) {
        const CICField* source = from.GetField(column);
        // A null field is skipped, so it is not turned into 0 or an empty string in the copy.
        if (source->GetIsNull(record))
            continue;
        // Columns from colFirstRight on are copied as integers, those before it as text. The
        // password is among the texts, so its hash is copied as it is and not hashed again.
        if (column >= CICUserData::colFirstRight)
            to.GetField(column)->SetAsInteger(source->GetAsInteger(record));
        else
            to.GetField(column)->SetAsString(source->GetAsString(record));
    }
    to.Post();
}

void CopyUsers(CICUserData& to, CICUserData& from)
{
    // The target is rebuilt from nothing before the rows are appended. The two tables must
    // therefore be different objects, or the source would be emptied before it is read.
    to.RecreateData(0);
    for (int row = 0; row < from.GetNumRecords(); ++row)
        AppendUser(to, from, row);
}

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one give the same result, which is enough for comparing a file
    // before and after a copy.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialogs of the backup buttons: the suite's own one-value, list and
// folder dialogs.
class CICAdminBackupHost : public CICProgramBackupHost
{
public:
    explicit CICAdminBackupHost(QWidget* parent) : m_parent(parent) {}
    QString ChooseFolder(const QString& title, const QString& start) override
    {
        CDirDialog dialog;
        dialog.m_strWindowTitle = title;
        dialog.m_strTitle = title;
        dialog.m_strSelDir = start;
        return dialog.DoBrowse(m_parent) == 1 ? dialog.m_strPath : QString();
    }
    bool AskName(const QString& caption, QString* name) override
    {
        // The caption serves as both title and prompt, and the incoming name is the starting
        // value. On Cancel the caller's name stays as it was.
        CICDlgStrValue dialog(caption, caption, *name, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.GetValue();
        return true;
    }
    bool ChooseFromList(const QString& caption, const QStringList& items, int* index) override
    {
        CICDlgStrListValue dialog(m_parent);
        dialog.SetCaption(caption);
        dialog.SetPrompt(caption);
        dialog.AppendChoices(items);
        *index = dialog.exec() == QDialog::Accepted ? dialog.m_nResult : -1;
        // Cancel leaves -1 in index, which fails this range check, as would a result past the end
        // of the list.
        return *index >= 0 && *index < items.size();
    }

private:
    // The page, which owns this host and so outlives it.
    QWidget* m_parent;
};

} // namespace

// ---------------------------------------------------------------- grid

void CICUsersGrid::MaskPasswords()
{
    CICDataSet* users = GetDataSet();
    if (users == nullptr)
        return;
    const int col = GridColumn(CICUserData::colPassword);
    // The fixed rows are headers and are passed over; rows that stand for no record are skipped
    // below.
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        const int record = RecordOfGridRow(row);
        if (record < 0)
            continue;
        // Whether a password is set is read from the table, not from the cell, whose text may be
        // the hash or the mask already.
        const bool set = !users->GetField(CICUserData::colPassword)->GetAsString(users->GetRecordPtr(record)).isEmpty();
        const QString shown = set ? CICPropPageUsers::Mask() : QString();
        // Cells that are already right are left alone, so repeated calls do not resize rows for
        // nothing.
        if (GetItemText(row, col) == shown)
            continue;
        SetItemText(row, col, shown);
        // A row changed on the shown grid was fitted to the stored hash,
        // which wraps to lines.
        if (isVisible())
            AutoSizeRow(row);
    }
    viewport()->update();
}

void CICUsersGrid::OnDataSetMessage(unsigned message, unsigned wParam, int lParam)
{
    // The base class goes first because it may write the stored hash into the cell; masking before
    // it would be undone.
    CICDbGrid::OnDataSetMessage(message, wParam, lParam);
    MaskPasswords();
}

bool CICUsersGrid::IsCellEditable(int row, int col) const
{
    // Neither typing nor pasting reaches a password: only the dialog.
    if (col == GridColumn(CICUserData::colPassword))
        return false;
    return CICDbGrid::IsCellEditable(row, col);
}

int CICUsersGrid::RecordOfGridRow(int row) const
{
    // The shown row is translated to a record number. With one fixed row, grid row 1 asks for
    // shown row 0. A header row or a grid without a table gives -1, which callers must test before
    // using the record.
    return GetDataSet() != nullptr && row >= GetFixedRowCount() ? GetDataSet()->GetRecordRealNumber(row - GetFixedRowCount())
                                                                 : -1;
}

bool CICUsersGrid::AnyNamedUser() const
{
    CICDataSet* users = GetDataSet();
    // A name of blanks alone counts as no name.
    for (int record = 0; users != nullptr && record < users->GetNumRecords(); ++record)
        if (!users->GetField(CICUserData::colName)->GetAsString(users->GetRecordPtr(record)).trimmed().isEmpty())
            return true;
    return false;
}

void CICUsersGrid::OnEndEdit(int row, int col)
{
    // The only named user keeps his name, typed or pasted over alike: OK
    // would otherwise write a users file nobody can log in with.
    const int record = col == GridColumn(CICUserData::colName) ? RecordOfGridRow(row) : -1;
    CICDataSet* users = GetDataSet();
    // The old name must be read before the base class ends the edit, since afterwards the table
    // holds the new one.
    const QString before = record >= 0 ? users->GetField(CICUserData::colName)->GetAsString(users->GetRecordPtr(record))
                                       : QString();
    // A table that had no named user before the edit is let through; only an edit that removes the
    // last name is undone.
    const bool wasNamed = record >= 0 && AnyNamedUser();
    CICDbGrid::OnEndEdit(row, col);
    // With "admin" as the only name, changing it to blanks makes AnyNamedUser false, so "admin"
    // goes back into both the record and the cell. Edit works on the current record, hence
    // GotoRecord first.
    if (wasNamed && !AnyNamedUser()) {
        users->GotoRecord(record);
        users->Edit();
        users->GetField(CICUserData::colName)->SetAsString(before);
        users->Post();
        SetItemText(row, col, before);
        viewport()->update();
        kv::MessageBoxId(CICPropPageUsers::IDS_COMMAND_FAILED, kv::MsgOk | kv::MsgIconWarning);
        return;
    }
    if (col == GridColumn(CICUserData::colPassword))
        MaskPasswords();
}

void CICUsersGrid::OnEditCell(int row, int col, unsigned firstChar)
{
    // The password cell never gets the ordinary editor, which would work on the stored text.
    // Without an m_askPassword callback the masked line opens in the cell and receives the key
    // that opened it; with one, the callback's answer goes straight to OnMaskedText.
    if (col != GridColumn(CICUserData::colPassword)) {
        CICDbGrid::OnEditCell(row, col, firstChar);
        return;
    }
    if (!m_askPassword) {
        EditMasked(row, col, firstChar);
        return;
    }
    const int record = RecordOfGridRow(row);
    if (record >= 0)
        OnMaskedText(row, col, m_askPassword(record));
}

void CICUsersGrid::OnMaskedText(int row, int, const QString& typed)
{
    const int record = RecordOfGridRow(row);
    // Empty text means no change, so a cancelled or blank entry keeps the old password; a password
    // cannot be cleared this way.
    if (record < 0 || typed.isEmpty())
        return;
    CICDataSet* users = GetDataSet();
    users->GotoRecord(record);
    users->Edit();
    // The typed text is hashed here, before it reaches the table, so neither the record nor a
    // later copy of it holds the plain password.
    users->GetField(CICUserData::colPassword)->SetAsString(kv::HashPassword(typed));
    users->Post();
}

// ---------------------------------------------------------------- page

const QString& CICPropPageUsers::Mask()
{
    // The mask has eight stars for every password, so its length tells nothing about the real one.
    static const QString mask = QStringLiteral("********");
    return mask;
}

// users is held by reference until Apply and must outlive the page. params may be null; the backup
// commands then use the application's settings.
CICPropPageUsers::CICPropPageUsers(CICUserData& users, QWidget* parent, const CICParams* params)
    : QWidget(parent), m_users(users), m_pParams(params), m_grid(new CICUsersGrid(this))
{
    setWindowTitle(kv::LoadStr(IDD));
    kv::SetHelpContext(this, HELP_CONTEXT);
    CopyUsers(m_rows, m_users);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->InitTipsAndDrop();
    m_grid->EnableTitleTips(false);
    m_grid->SetEditable(true);
    m_grid->SetMultiLine(true);
    // Whole rows are selected and copied.
    m_grid->EnableSelection(true);
    m_grid->SetListMode(true);
    m_grid->SetDataSet(&m_rows);
    for (int column = 0; column < CICUserData::numColumns; ++column)
        m_grid->SetColumnWidth(GridColumn(column), kColumnWidth);
    m_grid->ExpandFloatColumnsToFit();
    // Masks what the binding above has put into the cells, before the page is first shown.
    m_grid->MaskPasswords();
    // The binding leaves the last user current with no row framed: the
    // first user is framed, the row the row keys then act on.
    if (m_rows.GetNumRecords() > 0) {
        m_rows.First();
        m_rows.ShowActiveRecord();
    }

    // Accelerator table 3111: keys become the page's commands.
    const struct
    {
        QKeySequence keys;
        unsigned id;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_I), ID_INSERT_ROW},    {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_DELETE_ROW},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},     {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},    {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
    };
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(key.keys, this);
        // The shortcut works while the focus is on the page or any child of it; OnCommand then
        // narrows that to the grid.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The lambda outlives both the loop and the local keys array, so it captures a copy of the
        // id rather than the reference.
        const unsigned id = key.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    // This order fixes the places in m_buttons that the connections below and Button rely on.
    const int ids[3] = {IDC_COPY_OTHER, IDC_BACKUP_DATA, IDC_BACKUP_PROGRAM};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(kv::LoadStr(unsigned(ids[i])), this);
        m_buttons[i]->setObjectName(QString::number(ids[i]));
        row->addWidget(m_buttons[i]);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &CICPropPageUsers::OnCopyFromOtherInstallation);
    connect(m_buttons[1], &QPushButton::clicked, this, &CICPropPageUsers::OnBackupAllData);
    connect(m_buttons[2], &QPushButton::clicked, this, &CICPropPageUsers::OnBackupProgram);
    layout->addLayout(row);
}

CICPropPageUsers::~CICPropPageUsers()
{
    // The grid is a child widget, destroyed by the QWidget base only after the page's own members,
    // m_rows among them. Unbinding it here keeps it from reaching a table that is already gone.
    m_grid->SetDataSet(nullptr);
}

QPushButton* CICPropPageUsers::Button(int id) const
{
    switch (id) {
    case IDC_COPY_OTHER: return m_buttons[0];
    case IDC_BACKUP_DATA: return m_buttons[1];
    case IDC_BACKUP_PROGRAM: return m_buttons[2];
    default: return nullptr;
    }
}

bool CICPropPageUsers::OnCommand(unsigned id)
{
    // Only while the focus is on the grid itself (an in-place editor
    // keeps its own keys).
    QWidget* focus = QApplication::focusWidget();
    // With the focus on a button, in an open editor or nowhere, the command is refused and the
    // caller gets false.
    if (focus != m_grid && focus != m_grid->viewport())
        return false;
    switch (id) {
    case ID_INSERT_ROW: OnInsertRow(); return true;
    case ID_DELETE_ROW: OnDeleteRow(); return true;
    case ID_EDIT_COPY: OnEditCopy(); return true;
    case ID_EDIT_PASTE: OnEditPaste(); return true;
    default: return false;
    }
}

void CICPropPageUsers::OnInsertRow()
{
    const int row = m_rows.GetCurRecord();
    if (row >= 0 && !m_rows.CanInsertRecord(row))
        return;
    // An empty table has no row to insert at, so its first row is appended.
    if (m_rows.GetNumRecords() == 0)
        m_rows.Append();
    else
        m_rows.Insert();
    // Posting at once makes the blank row a record of its own, to be filled in cell by cell.
    m_rows.Post();
}

void CICPropPageUsers::OnDeleteRow()
{
    const int row = m_rows.GetCurRecord();
    // The last user stays, and nothing is said, as on a table of one row.
    // The table keeps empty rows beside its users: the last named user is
    // the last user, or nobody could log in after OK.
    const auto named = [this](int record) {
        return !m_rows.GetField(CICUserData::colName)->GetAsString(m_rows.GetRecordPtr(record)).trimmed().isEmpty();
    };
    bool otherNamed = false;
    for (int record = 0; record < m_rows.GetNumRecords() && !otherNamed; ++record)
        otherNamed = record != row && named(record);
    // With the rows "admin" and a blank one, deleting "admin" is refused because no other row has
    // a name, while the blank row may go: it is not named, and two rows are shown.
    const bool lastNamed = row >= 0 && named(row) && !otherNamed;
    if (m_rows.GetNumShowRecords() > 1 && row >= 0 && !lastNamed && m_rows.CanDeleteRecord(row))
        m_rows.Delete();
}

void CICPropPageUsers::OnEditCopy()
{
    m_grid->OnEditCopy();
}

void CICPropPageUsers::OnEditPaste()
{
    m_grid->OnEditPaste();
    // Pasting may have rewritten cells, so the password column is masked once more.
    m_grid->MaskPasswords();
}

void CICPropPageUsers::SetPassword(int row, const QString& password)
{
    // row is a record number counted from 0, not a grid row. An empty password or a row out of
    // range changes nothing.
    if (password.isEmpty() || row < 0 || row >= m_rows.GetNumRecords())
        return;
    m_rows.GotoRecord(row);
    m_rows.Edit();
    m_rows.GetField(CICUserData::colPassword)->SetAsString(kv::HashPassword(password));
    m_rows.Post();
}

void CICPropPageUsers::Apply()
{
    // An edit or insert still open is posted first, or its values could be missing from the copy
    // made next.
    const eDSState state = m_rows.GetState();
    if (state == dsEdit || state == dsInsert)
        m_rows.Post();
    CopyUsers(m_users, m_rows);
}

void CICPropPageUsers::RunBackup(const std::function<void(const CICParams&, CICProgramBackupHost&)>& backup)
{
    // Settings given to the constructor take precedence over the application's; with neither, no
    // backup runs.
    const CICParams* params = m_pParams != nullptr ? m_pParams : GetAppParams();
    if (params == nullptr)
        return;
    // The standard dialogs are made on first use, and only when no host has been set. m_pHost
    // merely points; m_ownHost owns the one made here.
    if (m_pHost == nullptr) {
        m_ownHost = std::make_unique<CICAdminBackupHost>(this);
        m_pHost = m_ownHost.get();
    }
    // A CException from a backup ends in a warning box and the page stays usable; other exception
    // types pass through.
    try {
        backup(*params, *m_pHost);
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconWarning);
    }
}

void CICPropPageUsers::OnCopyFromOtherInstallation()
{
    const CICParams* params = m_pParams != nullptr ? m_pParams : GetAppParams();
    const QString folder = params != nullptr ? kv::UsersFileFolder(*params) : QString();
    // The bytes are taken before the copy runs, because comparing them afterwards is how the page
    // learns whether the users file was replaced.
    const QByteArray before = FileBytes(kv::UsersFilePath(folder));
    RunBackup([](const CICParams& params, CICProgramBackupHost& host) { kv::CopyFromOtherInstallation(params, host); });
    // OK writes the page's users over the users file: a users file the copy
    // brought is shown here, so that OK keeps it rather than undoing it.
    if (params == nullptr || FileBytes(kv::UsersFilePath(folder)) == before)
        return;
    // The file is loaded into a table of its own, so a failed load leaves the page's rows as they
    // were. A successful one replaces them all, unsaved edits included.
    CICUserData copied;
    if (kv::LoadUsersFile(copied, folder) != CICUsersFileStatus::Loaded)
        return;
    CopyUsers(m_rows, copied);
    m_grid->MaskPasswords();
}

void CICPropPageUsers::OnBackupAllData()
{
    // Going through RunBackup gives this command the same settings lookup, dialogs and error box
    // as the other two.
    RunBackup([](const CICParams& params, CICProgramBackupHost& host) { kv::BackupAllData(params, host); });
}

void CICPropPageUsers::OnBackupProgram()
{
    RunBackup([](const CICParams& params, CICProgramBackupHost& host) { kv::BackupProgram(params, host); });
}
