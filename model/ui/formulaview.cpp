/*
 * Shows a document's formula table in a grid and turns clicks, keys and menu commands into work on
 * the current formula. SetFormulas hands the table to this view and its base; OnInitialUpdate then
 * wires the grid's notifications and returns to the row kept in m_nViewRow, which OnRowFocused and
 * the destructor write. Keys and menu entries meet in OnCommand, while left clicks are sorted by
 * FormulaViewClick. Rows have three numberings that must not be mixed: grid rows counting the
 * fixed ones, shown records under the filter, and real record numbers.
 */
#include "model/ui/formulaview.h"

#include "model/formulas.h"
#include "model/model.h"
#include "model/modeldialogrules.h"
#include "model/tablevar.h"
#include "model/tablevarrules.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/filedialog.h"
#include "settings/formulaexplanation.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/viewaction.h"

#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>


namespace {

enum : unsigned {
    IDS_ROW = 32850,           // "СТРОКА"
    IDS_CANNOT_OPEN = 10043,   // "Невозможно открыть файл "%s"."
};
constexpr int kRowPane = 2;

// The Cyrillic letter of "Ctrl+Т".
constexpr int kKeyTe = 0x0422;

// Only the Cyrillic letter matches, so the same key under a Latin layout, which gives Ctrl+N, is
// left to the main window.
bool IsExplanationKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == kKeyTe && (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::ShiftModifier));
}

// The open-file dialog of the explanation: any file of the folder.
class CExplanationFileDialog : public QFileDialog, public CICFileDialog
{
public:
    explicit CExplanationFileDialog(QWidget* parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
    }
    QString GetDefaultExtension() const override { return QString(); }
    void SetTitle(const QString& title) override { setWindowTitle(title); }
    void SetFilter(const QString&) override {}
    void SetInitialFolder(const QString& folder) override { setDirectory(folder); }
    // 1 stands for an accepted dialog and 2 for any other ending, so closing the window counts as
    // Cancel.
    int DoModal() override { return exec() == QDialog::Accepted ? 1 : 2; }
    QString GetPathName() const override
    {
        // ExistingFile mode allows one file at most; front() on an empty list is not allowed,
        // hence the test.
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }
};

} // namespace


CICFormulaView::CICFormulaView(CICEnvironment& blockCopy, QWidget* parent) : CICGridView(blockCopy, parent)
{
    kv::SetHelpContext(this, kHelpContext);
}

CICFormulaView::~CICFormulaView()
{
    // Going, the view writes no status any more: the table's last
    // notifications find nobody (the main window may be going too).
    m_pStatus = nullptr;
    if (m_pGrid != nullptr) {
        // Cut before the filter is dropped below: a late notification could otherwise reach
        // OnRowFocused and overwrite m_nViewRow.
        disconnect(m_pGrid, nullptr, this, nullptr);
        // The row focused last, for the next formula window of the document.
        const int row = m_pGrid->GetFocusCell().row - m_pGrid->GetFixedRowCount();
        // m_nViewRow holds the real record number, which does not depend on the filter. With one
        // fixed row, grid row 5 is shown record 4; if the filter hides one record above it, the
        // real number is 5.
        if (m_pFormulas != nullptr && m_pFormulas->GetActiveFilter() != nullptr && row >= 0
            && row < m_pFormulas->GetNumShowRecords())
            m_pFormulas->m_nViewRow = m_pFormulas->GetRecordRealNumber(row);
    }
    // Only after the row is translated, since that step asks for an active filter. The table is
    // still used here, so it must outlive the view.
    if (m_pFormulas != nullptr)
        m_pFormulas->SetFilter(nullptr);
}

void CICFormulaView::SetFormulas(CICFormulas* formulas)
{
    // The typed pointer and the base's data set must name the same table. The view does not own it
    // and never deletes it.
    m_pFormulas = formulas;
    SetDataSet(formulas);
}

void CICFormulaView::OnInitialUpdate()
{
    CICGridView::OnInitialUpdate();
    if (m_pGrid == nullptr)
        return;
    m_pGrid->SetMouseClickNotify(true);
    // Once, also when called again (a lambda cannot be a unique connection).
    disconnect(m_pGrid, &CGridCtrl::gridNotify, this, nullptr);
    // With the view as the context object, the connection ends with the view and the disconnect
    // above can find it.
    connect(m_pGrid, &CGridCtrl::gridNotify, this, [this](int code, int row, int column) {
        if (code == GVN_LCLICK)
            OnGridClick(row, column);
        else if (code == GVN_SELCHANGED)
            OnRowFocused(row);
    });
    // Last, so that a focus change the grid reports here already reaches OnRowFocused.
    ShowRememberedRow();
}

void CICFormulaView::ShowRememberedRow()
{
    if (m_pGrid == nullptr || m_pFormulas == nullptr || m_pFormulas->GetNumRecords() == 0)
        return;
    // The row focused in the last formula window, unless the filter hides it.
    const int remembered = m_pFormulas->m_nViewRow;
    // A number outside the table, as records may have gone since, is treated like a hidden record:
    // the result is below 0 and the first record is taken.
    const int shown = remembered >= 0 && remembered < m_pFormulas->GetNumRecords()
                          ? m_pFormulas->GetRecordShowNumber(remembered) : -1;
    // From the top: the rows above the one shown stay in sight while they
    // fit, also where the window showed other rows before.
    const int fixed = m_pGrid->GetFixedRowCount();
    if (m_pGrid->GetRowCount() > fixed)
        m_pGrid->EnsureVisible(fixed, 1);
    if (shown < 0) {
        m_pFormulas->First();
        return;
    }
    // The table moves by real number, the grid by shown number plus fixed rows. Real record 7 with
    // two hidden records above it is shown record 5, and with one fixed row it is grid row 6.
    m_pFormulas->GotoRecord(remembered);
    m_pGrid->SetFocusCell(shown + m_pGrid->GetFixedRowCount(), 1);
    m_pGrid->EnsureVisible(shown + m_pGrid->GetFixedRowCount(), 1);
}

void CICFormulaView::OnRowFocused(int row)
{
    // Not the rows the grid walks while it fills itself.
    if (m_pGrid == nullptr || !m_pGrid->IsRedrawAllowed())
        return;
    // The number is the grid row itself; with one fixed row that equals the shown record counted
    // from 1.
    if (m_pStatus != nullptr)
        m_pStatus->SetPaneText(kRowPane, QStringLiteral("%1 %2").arg(kv::LoadStr(IDS_ROW)).arg(row));
    // The row the window is on: the window command shows it again, also
    // while the window is open.
    const int shown = row - m_pGrid->GetFixedRowCount();
    // A fixed row gives a negative number here and leaves m_nViewRow as it was.
    if (m_pFormulas != nullptr && m_pFormulas->GetActiveFilter() != nullptr && shown >= 0
        && shown < m_pFormulas->GetNumShowRecords())
        m_pFormulas->m_nViewRow = m_pFormulas->GetRecordRealNumber(shown);
}

void CICFormulaView::AddFindColumns()
{
    if (CICGridSearchDialog* find = GetFindDialog())
        for (int field : {CICFormulas::fldName, CICFormulas::fldDef, CICFormulas::fldFormula})
            find->AddSearchColumn(field);
}

void CICFormulaView::AddReplaceColumns()
{
    // The same three fields as in AddFindColumns, so both dialogs offer the same columns; keep the
    // two lists alike.
    if (CICGridSearchDialog* replace = GetReplaceDialog())
        for (int field : {CICFormulas::fldName, CICFormulas::fldDef, CICFormulas::fldFormula})
            replace->AddSearchColumn(field);
}

bool CICFormulaView::IsCommandEnabled(unsigned id) const
{
    if (id == ID_FORMULA_EXPLANATION_CMD)
        return m_pFormulas != nullptr && m_pFormulas->GetCurRecord() >= 0;
    // Enabled even without records: OnEditTableFormula returns by itself when there is nothing to
    // edit.
    if (id == ID_TABLE_FORMULA)
        return true;
    if (id == ID_ROW_COMMENT && m_pFormulas != nullptr) {
        const int row = m_pFormulas->GetCurRecord();
        // A missing current record is tested first, so GetText never gets a negative row. For
        // types other than "s" the base view still decides.
        if (row < 0 || m_pFormulas->GetText(row, CICFormulas::fldType) == QStringLiteral("s"))
            return false;
    }
    return CICGridView::IsCommandEnabled(id);
}

std::vector<unsigned> CICFormulaView::ContextMenuCommands() const
{
    std::vector<unsigned> ids = CICGridView::ContextMenuCommands();
    ids.push_back(ID_TABLE_FORMULA);
    ids.push_back(ID_FORMULA_EXPLANATION_CMD);
    return ids;
}

QString CICFormulaView::CommandText(unsigned id) const
{
    // The keys after the tab are only shown; HandleKey tests the real ones, so change both
    // together.
    if (id == ID_TABLE_FORMULA)
        return QStringLiteral("Табличная формула\tCtrl^Enter");
    if (id == ID_FORMULA_EXPLANATION_CMD)
        return QStringLiteral("Пояснение\tCtrl^Т");
    return CICGridView::CommandText(id);
}

bool CICFormulaView::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift and Alt are not looked at, so Ctrl+Shift+Enter works too. The command runs without
    // asking IsCommandEnabled, which is why the handler tests for a missing table itself.
    if ((modifiers & Qt::ControlModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        OnCommand(ID_TABLE_FORMULA);
        return true;
    }
    if (IsExplanationKey(key, modifiers)) {
        OnCommand(ID_FORMULA_EXPLANATION_CMD);
        return true;
    }
    return CICGridView::HandleKey(key, modifiers);
}

bool CICFormulaView::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Т is this view's own: a Latin layout's Ctrl+N of the main
    // window must not take it.
    // Not when the whole window goes (also as the program ends), nor for
    // the grid's own menu, which leaves the row it was opened on named.
    if (watched == m_pGrid && event->type() == QEvent::FocusOut && m_pStatus != nullptr) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_pStatus->SetPaneText(kRowPane, kv::LoadStr(IDS_ROW));
    }
    // Qt sends ShortcutOverride before it tries the shortcuts. Accepting it makes the key arrive
    // as an ordinary key press, which HandleKey can then take.
    if (watched == m_pGrid && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsExplanationKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return CICGridView::eventFilter(watched, event);
}

bool CICFormulaView::OnCommand(unsigned id)
{
    if (id == ID_TABLE_FORMULA) {
        OnEditTableFormula();
        return true;
    }
    if (id == ID_FORMULA_EXPLANATION_CMD) {
        OnOpenExplanation();
        return true;
    }
    return CICGridView::OnCommand(id);
}

void CICFormulaView::OnGridClick(int row, int column)
{
    if (m_pFormulas == nullptr)
        return;
    // Row 0 gives record -1, so neither folder nor table can be true for it. For other rows the
    // table's current record is used, not the clicked row, so it must already stand on that row.
    const int record = row >= 1 ? m_pFormulas->GetCurRecord() : -1;
    const bool rows = m_pFormulas->GetNumRecords() > 0;
    const bool folder = record >= 0 && m_pFormulas->GetIsFolder(record);
    const bool table = record >= 0 && m_pFormulas->GetTable(record) != nullptr;
    const bool numberShown = m_pFormulas->GetField(CICFormulas::fldN)->GetVisible() != 0;
    switch (FormulaViewClick(column, numberShown, folder, table, rows)) {
    case eFormulaClick::Folder:
        CICGridView::OnCommand(ID_FOLDER_TOGGLE);
        break;
    case eFormulaClick::Recalculate:
        // Calling an empty std::function throws, so without an installed command the click does
        // nothing.
        if (m_recalculate)
            m_recalculate();
        break;
    case eFormulaClick::EditTable:
        OnEditTableFormula();
        break;
    case eFormulaClick::None:
        break;
    }
}

// The editor works on a copy. An existing table is copied directly; for a record without one,
// CDlgNewTableVar first fills a fresh table, which is posted to the record and then copied. Cancel
// in that first dialog leaves the record unchanged, but Cancel in the editor comes after the post,
// so ApplyTableEdit has to settle that case too.
void CICFormulaView::OnEditTableFormula()
{
    if (m_pFormulas == nullptr || m_pFormulas->GetNumRecords() == 0)
        return;
    // Without a current record, -1 becomes record 0, which exists because an empty table was
    // turned away above.
    const int row = std::max(m_pFormulas->GetCurRecord(), 0);
    m_pFormulas->GotoRecord(row);
    auto* copy = new CICTableVar;
    bool newTable = false;
    if (CICTableVar* table = m_pFormulas->GetTable(row)) {
        copy->CopyData(table);
    } else {
        auto* fresh = new CICTableVar;
        CDlgNewTableVar dialog(this);
        if (const CICModelLadderon* set = m_pFormulas->GetOwnLadderon())
            dialog.m_arStandardNames = {set->GetLadderon().GetParam1Name(), set->GetLadderon().GetParam2Name(),
                                        set->GetLadderon().GetParam3Name()};
        dialog.m_pFormulas = m_pFormulas;
        dialog.m_pTableVar = fresh;
        dialog.m_pCalculator = &m_pFormulas->GetCalculator();
        if (dialog.exec() != QDialog::Accepted) {
            // Nothing has been handed over yet, so both objects are freed here.
            delete fresh;
            delete copy;
            return;
        }
        // Copied before the handover: once SetAsPointer has run, the record's field holds the
        // fresh table and this method no longer touches it.
        copy->CopyData(fresh);
        m_pFormulas->GotoRecord(row);
        m_pFormulas->Edit();
        m_pFormulas->GetField(CICFormulas::fldTable)->SetAsPointer(fresh);
        m_pFormulas->Post();
        newTable = true;
    }
    // The table was within reach of the new-table dialog, so the current record is set again
    // before the editor opens.
    m_pFormulas->GotoRecord(row);
    CDlgTableVarEdit editor(this);
    editor.m_nUnits = TableEditorUnits();
    editor.m_bNewTable = newTable ? 1 : 0;
    editor.m_pFormulas = m_pFormulas;
    editor.m_pTableVar = copy;
    const bool ok = editor.exec() == QDialog::Accepted;
    // The copy goes along on OK and Cancel alike and is not used here afterwards. The record is
    // named by its number, so it does not matter where the current record stands after the editor.
    ApplyTableEdit(*m_pFormulas, row, copy, ok, editor.m_bDelete != 0);
}

int CICFormulaView::TableEditorUnits() const
{
    // No null test here: OnEditTableFormula has already made it before asking for the units.
    return m_pFormulas->GetUnitsIndex();
}

void CICFormulaView::OnOpenExplanation()
{
    if (m_pFormulas == nullptr)
        return;
    // The folder as the settings hold it now.
    const CICParamsCommon* params = GetAppParams();
    // Existing settings win even when their path is empty; the view's own folder counts only when
    // there are no settings at all.
    const QString folder = params != nullptr ? params->m_strAddInfoPath : m_strAddInfoPath;
    CExplanationFileDialog dialog(this);
    QString tried;
    // The result carries no path, so the lambda keeps the one it tried for the message below.
    const eICExplanationResult result =
        ShowFormulaExplanation(*m_pFormulas, folder, dialog, [&tried](const QString& path) {
            tried = path;
            return kv::OpenWithDesktop(path);
        });
    // A file that is there but that the desktop could not open is said so,
    // not left as if nothing had been asked.
    if (result == eICExplanationResult::OpenFailed)
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_OPEN, tried), kv::MsgOk | kv::MsgIconError);
}
