/*
 * Lets the user pick, edit, save and delete a named set of four correspondence tables. The tables
 * live in m_accordance, and the grids are views bound to them in OnInitDialog, which must run
 * before the grids show anything and which goes straight on to the choice of a table. Commands
 * change the tables in place and then call RefreshTables so that the grids follow. The name in
 * m_accordance and the one in the read-only field are kept equal, mostly through SetName.
 */
#include "model/ui/dlgaccordance.h"

#include "geometry/exception.h"
#include "model/model.h"
#include "model/modeldialogrules.h"
#include "model/ui/modeluicommon.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/ui/dlggrid.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

enum : unsigned { IDS_NEW_TABLE = 3178, IDS_TABLE_NAME = 3179, IDS_NAME_PROMPT = 4771 };

} // namespace

CICDlgChoiseAccordance::CICDlgChoiseAccordance(QWidget* parent)
    : CICDlgChoiseFile(QStringLiteral("Таблицы соответствий"), kv::LoadStr(IDS_NEW_TABLE), QStringLiteral("accord"),
                       parent)
{
}

// ---------------------------------------------------------------- tables

CICDlgAccordance::CICDlgAccordance(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Таблицы соответствия параметров"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Название таблицы"), this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    layout->addWidget(m_name, 0, 1, 1, 3);
    for (int t = 0; t < 4; ++t) {
        m_grids[t] = new CICDbGrid(this);
        new CGridDialogKeys(this, m_grids[t]);   // Escape from a table closes the dialog
        layout->addWidget(m_grids[t], 1, t);
    }
    kvmodelui::AddButtons(this, layout, kvmodelui::NamedFileButtons(this, {
        {"Загрузить", [this] {
             // Read before the choice opens: by the time that dialog closes, the user may have let
             // go of Alt.
             const bool alt = QApplication::keyboardModifiers() & Qt::AltModifier;
             QString name;
             if (kvmodelui::ChooseStandardSet(this, name))
                 OnLoadFromSet(name, alt);
         }},
        {"Выход", [this] { reject(); }},
    }), 2, 0, 4);
    const std::pair<QKeySequence, void (CICDlgAccordance::*)()> rowKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_I), &CICDlgAccordance::OnInsertRow},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), &CICDlgAccordance::OnDeleteRow},
    };
    for (const auto& [key, command] : rowKeys) {
        auto* shortcut = new QShortcut(key, this);
        // The focus is usually in a grid or its cell editor, not on the dialog itself, so the
        // shortcut has to cover the child widgets.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    }
}

// Matches the grid itself or a widget inside it, such as an open cell editor. Null means the focus
// is elsewhere, for example on a button, and the row commands then do nothing.
CICDataSet* CICDlgAccordance::FocusedTable()
{
    QWidget* focus = QApplication::focusWidget();
    for (CICDbGrid* grid : m_grids)
        if (focus != nullptr && (focus == grid || grid->isAncestorOf(focus))) {
            // A cell being typed into ends first.
            grid->setFocus(Qt::OtherFocusReason);
            return grid->GetDataSet();
        }
    return nullptr;
}

void CICDlgAccordance::OnInsertRow()
{
    CICDataSet* table = FocusedTable();
    if (table == nullptr)
        return;
    // Read after FocusedTable, which has already ended the typing in the cell. A negative record
    // means there is no current row to insert at.
    const int current = table->GetCurRecord();
    if (current < 0 || !table->CanInsertRecord(current))
        return;
    table->Insert();
    table->Post();
}

void CICDlgAccordance::OnDeleteRow()
{
    CICDataSet* table = FocusedTable();
    if (table == nullptr)
        return;
    const int current = table->GetCurRecord();
    // The last row is not deleted, so this command leaves a table with at least one row.
    if (current < 0 || table->GetNumRecords() <= 1 || !table->CanDeleteRecord(current))
        return;
    table->Delete();
}

CICDlgAccordance::~CICDlgAccordance()
{
    // m_accordance is a member and is destroyed before the QDialog base deletes its child grids.
    // Without this the grids would outlive the tables they point to.
    for (CICDbGrid* grid : m_grids)
        grid->SetDataSet(nullptr);
}

bool CICDlgAccordance::OnInitDialog()
{
    for (int t = 0; t < 4; ++t) {
        m_grids[t]->InitTipsAndDrop();
        m_grids[t]->SetMultiLine(false);
        m_grids[t]->SetDataSet(m_accordance.GetTable(t));
    }
    return OnOpen();
}

void CICDlgAccordance::RefreshTables()
{
    for (int t = 0; t < 4; ++t)
        m_accordance.GetTable(t)->FullUpdateControls();
}

void CICDlgAccordance::SetName(const QString& name)
{
    m_accordance.SetName(name);
    m_name->setText(name);
}

bool CICDlgAccordance::OnOpen()
{
    QString path;
    CICDlgChoiseAccordance choice(this);
    // False means the choice was cancelled: the name and the tables stay as they were, and
    // OnInitDialog passes the result on to its caller.
    if (!kvmodelui::RunFileChoice(choice, path))
        return false;
    // The new-table entry is accepted with an empty path.
    if (path.isEmpty()) {
        OnNew();
        return true;
    }
    // Load takes no path, so the name has to be set before it.
    SetName(QFileInfo(path).completeBaseName());
    m_accordance.Load();
    // The name stored in the file wins; the shown name is the one saved and deleted.
    m_name->setText(m_accordance.GetName());
    RefreshTables();
    return true;
}

void CICDlgAccordance::OnNew()
{
    QString name;
    // Cancelling the prompt does not cancel the new table: the tables are still cleared, but stay
    // unnamed, and OnSave ignores them until OnRename gives a name.
    if (!kvmodelui::AskText(this, kv::LoadStr(IDS_TABLE_NAME), kv::LoadStr(IDS_NAME_PROMPT), name))
        name.clear();
    m_accordance.ClearTables();
    SetName(name);
    RefreshTables();
}

void CICDlgAccordance::OnRename()
{
    QString name = m_accordance.GetName();
    if (kvmodelui::AskText(this, kv::LoadStr(IDS_TABLE_NAME), kv::LoadStr(IDS_NAME_PROMPT), name))
        SetName(name);
}

void CICDlgAccordance::OnSave()
{
    if (m_accordance.GetName().isEmpty())
        return;
    try {
        m_accordance.Save();
    } catch (const CICException& e) {
        e.ReportError();
    }
}

void CICDlgAccordance::OnDelete()
{
    try {
        // When this throws, the message is shown and the name and tables remain, so nothing on
        // screen is lost.
        m_accordance.Delete();
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage());
        return;
    }
    m_accordance.ClearTables();
    SetName(QString());
    // Offers another table at once. If that choice is cancelled, the dialog stays open with
    // cleared tables and no name.
    OnOpen();
}

void CICDlgAccordance::OnLoadFromSet(const QString& setName, bool alt)
{
    CICModelLadderon set;
    set.m_strName = setName;
    try {
        // The set is read into a local object first, so a failed load, by false or by exception,
        // leaves m_accordance untouched.
        if (!set.LoadFromFile(1))
            return;
    } catch (const CException& e) {
        // A damaged set file: said (unless the reader has said it), and the
        // tables stay.
        if (!e.GetErrorMessage().isEmpty())
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return;
    }
    FillAccordanceFromSet(m_accordance, set.GetLadderon(), alt);
    RefreshTables();
}
