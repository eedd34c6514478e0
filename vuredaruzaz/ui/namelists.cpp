/*
 * Fills and runs two name pickers that treat their data differently. CDlgAllVars builds rows of
 * its own from the document's formulas and current draft: ToggleBox changes a switch, Rebuild
 * fills the rows again, and accept copies the current row into the result strings. CDlgDraftShow
 * copies nothing: Open hangs a filter, the grid and a watcher on the draft itself, and Release
 * takes them off, which must happen while the draft still exists. While m_bActive is set, focus
 * changes in its grid are passed on to the draft views.
 */
#include "vuredaruzaz/ui/namelists.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "draft/sheet.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"
#include "geometry/geomtypefilter.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/ui/dlggrid.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

// ------------------------------------------------------------ all names

CDlgAllVars::CDlgAllVars(QWidget* parent) : vuredaruzaz::CDlgGrid(parent)
{
    m_list.CreateFields();
    const unsigned texts[3] = {IDS_FORMULAS, IDS_SIZE_SIGNS, IDS_VARIABLES};
    const char* ids[3] = {"207", "212", "209"};
    // Relies on the base dialog's first layout item being a QHBoxLayout. The boxes go in at
    // positions 1, 2 and 3, behind the item at 0.
    auto* top = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QCheckBox(kv::LoadStr(texts[i]), this);
        m_boxes[i]->setObjectName(QLatin1String(ids[i]));
        top->insertWidget(1 + i, m_boxes[i]);
        // clicked comes from the user only, while setChecked does not raise it, so ToggleBox and
        // OnInitDialog can set the boxes without starting another toggle.
        connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { ToggleBox(i); });
    }
}

CDlgAllVars::~CDlgAllVars()
{
    // m_list is a member and dies before the base class and its grid, so the grid must let go of
    // it here. The connections are cut first, so that nothing the grid reports meanwhile reaches a
    // half-destroyed dialog.
    disconnect(m_grid, nullptr, this, nullptr);
    m_grid->SetDataSet(nullptr);
}

void CDlgAllVars::Rebuild()
{
    // The formula limit goes into a copy, so m_options, which accept stores, holds nothing but the
    // user's switches.
    CICAllVarsOptions options = m_options;
    options.formulaLimit = m_nFormulaLimit;
    AllVarsRules::BuildRows(m_list, m_pDocument != nullptr ? &m_pDocument->m_formulas : nullptr,
                            m_pDocument != nullptr ? m_pDocument->GetCurrentDraft() : nullptr, options);
    // The filter exists from OnInitDialog on; a Rebuild before that lists the rows without sort or
    // prefix.
    if (m_pFilter != nullptr) {
        if (m_nFormulaLimit >= 0)
            m_pFilter->SetSortField(m_list.GetField(CICDataSetAllVars::colFormulaDef));
        m_pFilter->m_strPrefix = m_locateEdit->text().toUpper();
        m_list.SetFilter(m_pFilter);
        m_list.First();
    }
    m_list.FullUpdateControls();
}

void CDlgAllVars::ToggleBox(int index)
{
    // Qt has already flipped the box when the click arrives, so with the boxes inactive it is
    // flipped back. Otherwise the option decides: formulas on, a click clears the box, the option
    // turns to off and setChecked(false) finds nothing left to change.
    if (!m_bBoxesActive) {
        m_boxes[index]->setChecked(!m_boxes[index]->isChecked());
        return;
    }
    bool* switches[3] = {&m_options.formulas, &m_options.sizeSigns, &m_options.variables};
    *switches[index] = !*switches[index];
    m_boxes[index]->setChecked(*switches[index]);
    Rebuild();
}

void CDlgAllVars::OnInitDialog()
{
    m_bFitScreenHeight = true;
    m_bCloseOnEnter = true;
    // A name cut down to nothing counts as no name: the stored switches then stay in force and the
    // search box is left as it is.
    QString initial = m_strInitialName.isEmpty() ? QString() : AllVarsRules::CutInitialName(m_strInitialName);
    AllVarsRules::ReadSwitches(m_options);
    if (!initial.isEmpty())
        m_options = CICAllVarsOptions();
    // Made once and handed to the list, so running the initialisation again does not add a second
    // filter.
    if (m_pFilter == nullptr) {
        m_pFilter = new CICDataSetFieldSortFilterAllVars;
        m_pFilter->m_pPrefixField = m_list.GetField(CICDataSetAllVars::colFormulaDef);
        m_list.AddFilter(m_pFilter);
        // Row order, or the sort a caption click left; a formula limit
        // orders by designation all the same (Rebuild).
        m_pFilter->SetSortField(m_list.GetField(CICDataSetAllVars::colN));
        RestoreKeptSort(*m_pFilter, m_list.GetField(CICDataSetAllVars::colN));
    }
    Rebuild();
    m_list.CreateStringIndex(m_list.GetField(CICDataSetAllVars::colFormulaDef));
    m_locateEdit->m_bFilterMode = true;
    m_list.SetReadOnly(1);
    m_pDataSet = &m_list;
    m_commands.SetDataSet(&m_list);
    m_grid->SetDataSet(&m_list);
    m_pLocateField = m_list.GetField(CICDataSetAllVars::colFormulaDef);
    m_nGridWidth = 800;
    const bool* switches[3] = {&m_options.formulas, &m_options.sizeSigns, &m_options.variables};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i]->setChecked(*switches[i]);
        m_boxes[i]->setEnabled(m_nFormulaLimit < 0);
    }
    m_strCaption = kv::LoadStr(IDS_CAPTION);
    if (!initial.isEmpty()) {
        // The name becomes the search text, which Rebuild passes to the filter as its prefix, and
        // only then is the row looked for. Without the deselect at the end, the next typed
        // character would replace the name instead of extending it.
        m_locateEdit->setText(initial);
        Rebuild();
        if (m_nFormulaLimit < 0 && RestoreKeptSort(*m_pFilter, m_list.GetField(CICDataSetAllVars::colN)))
            m_list.First();
        QString last;
        LocateInDataSet(&m_list, m_pLocateField, initial, true, last);
        m_locateEdit->deselect();
    }
}

void CDlgAllVars::accept()
{
    // Cleared first, so that OK with no row shown leaves three empty strings. The dialog is still
    // accepted then; the variable chooser in RunMeasureSheet takes this as nothing chosen.
    m_strResultName.clear();
    m_strResultDesignation.clear();
    m_strResultFormula.clear();
    m_bCtrlAtOk = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (BYTE* record = m_list.GetNumShowRecords() > 0 ? m_list.GetCurRecordPtr() : nullptr) {
        m_strResultName = m_list.GetField(CICDataSetAllVars::colFormulaName)->GetAsString(record);
        m_strResultDesignation = m_list.GetField(CICDataSetAllVars::colFormulaDef)->GetAsString(record);
        m_strResultFormula = m_list.GetField(CICDataSetAllVars::colFormulaFormula)->GetAsString(record);
    }
    AllVarsRules::WriteSwitches(m_options);
    QDialog::accept();
}

// ------------------------------------------------------------ draft objects

namespace {
const QString kDraftShowSection = QStringLiteral("DlgDraftShow");

// The kinds look like bits but are compared whole: 2 gives lines, while 3 matches no case and
// gives null, just as 0 does. Open answers null with the filter for all objects.
const CRuntimeClass* KindClass(int kind)
{
    switch (kind) {
    case 1: return KV_RUNTIME_CLASS(CICGeomPoint);
    case 2: return KV_RUNTIME_CLASS(CICGeomLine);
    case 4: return KV_RUNTIME_CLASS(CICDetalDraft);
    case 8: return KV_RUNTIME_CLASS(CICDraftVariable);
    case 16: return KV_RUNTIME_CLASS(CICGeomPoint3d);
    case 32: return KV_RUNTIME_CLASS(CICGeomLine3d);
    case 64: return KV_RUNTIME_CLASS(CICGeomSurface);
    case 128: return KV_RUNTIME_CLASS(CICDraftObjectSign);
    default: return nullptr;
    }
}
} // namespace

void ShowDraftRowInViews(CICDoc& doc, CICDraft& draft, int row, bool highlight)
{
    enum : unsigned { WM_DRAW_OBJECT = 1037, WM_HIGHLIGHT_OBJECT = 1041 };
    // DraftRowAt returns -1 for headings and for no focus, so callers pass its result on unchecked
    // and rely on this test.
    if (row < 0 || row >= draft.GetNumRecords())
        return;
    const CICSheet* sheet = draft.GetSheetOfRow(row);
    if (sheet == nullptr || sheet->IsRound())
        return;
    const QString views = QStringLiteral("CICDraftView");
    doc.SendMessageToViews(WM_DRAW_OBJECT, row, views, 1);
    if (highlight)
        doc.SendMessageToViews(WM_HIGHLIGHT_OBJECT, row, views, 1);
}

CDlgDraftShow::CDlgDraftShow(QWidget* parent) : QDialog(parent), m_grid(new CICDbGrid(this)), m_locateEdit(new CICLocateEdit(this))
{
    setWindowTitle(QStringLiteral("Показ"));
    m_grid->setObjectName(QStringLiteral("1052"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_locateEdit);
    layout->addWidget(m_grid, 1);
    // Esc closes the list from its grid too (the grid keeps every key),
    // and with it the mark of the object focused.
    new CGridDialogKeys(this, m_grid);
    // Binding the draft in Open can already raise notifications; they are dropped until m_bActive
    // is set. The same check protects the use of m_pDraft after Release has cleared it.
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int row, int col) {
        if (!m_bActive)
            return;
        // Only Ctrl+Space writes (in the grid or its search box); any other
        // character typed here is the grid's own.
        if (code == GVN_CHAR_READONLY && col == int(VK_SPACE)
            && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
            PasteCurrentName();
        // The object left is drawn as it is, the one focused highlighted.
        if ((code == GVN_SELCHANGING || code == GVN_SELCHANGED) && m_pDocument != nullptr)
            ShowDraftRowInViews(*m_pDocument, *m_pDraft, DraftRowAt(row), code == GVN_SELCHANGED);
    });
}

CDlgDraftShow::~CDlgDraftShow()
{
    // The draft can outlive the window, and its watcher holds a pointer to this dialog, so both
    // watcher and filter have to come off here too.
    Release();
}

void CDlgDraftShow::Release()
{
    // Listeners go first, then the grid's data set, and the filter last, so nothing reacts to the
    // list being taken apart. The pointers are cleared at the end, which makes a second call
    // harmless. Open does not restore this connection, so a released dialog gets no more focus
    // changes.
    disconnect(m_grid, nullptr, this, nullptr);
    if (m_pDraft != nullptr)
        m_pDraft->SetCurrentRecordWatcher(nullptr);
    m_grid->SetDataSet(nullptr);
    if (m_pDraft != nullptr && m_pFilter != nullptr) {
        m_pDraft->SetFilter(nullptr);
        for (int i = m_pDraft->GetNumFilters() - 1; i >= 0; --i)
            if (m_pDraft->GetFilter(i) == m_pFilter) {
                // Filters are deleted by index, and the draft may hold others, so ours is found by
                // its pointer. It has been switched off above and must not be the active one when
                // it goes.
                m_pDraft->DelFilter(i);
                break;
            }
    }
    m_pFilter = nullptr;
    m_pDraft = nullptr;
    m_bActive = false;
}

bool CDlgDraftShow::Open(CICDraft* draft, int kind)
{
    m_pDraft = draft;
    m_nKind = kind;
    m_grid->EnableTitleTips(false);
    m_grid->SetEditable(false);
    m_grid->SetMultiLine(false);
    m_grid->SetListMode(true);
    if (draft == nullptr)
        return false;
    CICDataSetFieldSortFilter* sort = nullptr;
    if (const CRuntimeClass* cls = KindClass(kind)) {
        auto* filter = new CICGeomTypeFilter;
        filter->m_pGeomClass = cls;
        filter->m_nStandardVariables = int(CICDraft::GetInitVars().size());
        sort = filter;
    } else {
        auto* filter = new CICAllGeomDraftFilter;
        filter->SetStandardVariableCount(int(CICDraft::GetInitVars().size()));
        sort = filter;
    }
    m_pFilter = sort;
    draft->AddFilter(sort);
    RestoreKeptSort(*sort, draft->GetFieldByName(QStringLiteral("Name")));
    draft->SetFilter(sort);
    m_grid->SetDataSet(draft);
    // The filter and grid stay bound in this case, with m_bActive still unset; Release or the
    // destructor undoes them.
    if (draft->GetNumShowRecords() == 0) {
        kv::MessageBoxId(IDS_NOTHING_TO_SHOW);
        return false;
    }
    draft->First();
    m_locateEdit->Bind(m_grid, draft, draft->GetFieldByName(QStringLiteral("Name")));
    const QScreen* scr = screen();
    // Four fifths of the usable screen height: 1000 pixels give 800. Without a screen it is 600.
    const int wanted = scr != nullptr ? scr->availableGeometry().height() * 4 / 5 : 600;
    adjustSize();
    // The window is 305 dialog units wide: a quarter of the font's average
    // letter width each, wide enough for the "Информация" column.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it. An advance of 390 gives 15, then 16 / 2 = 8, and a width of 305 * 8 / 4 =
    // 610.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    resize(std::max(width(), 305 * average / 4), std::max(height(), wanted));
    // -1 stands for nothing stored; if either coordinate is -1 the window stays where it was
    // placed.
    const int x = kv::GetProfileInt(kDraftShowSection, QStringLiteral("XTop"), -1);
    const int y = kv::GetProfileInt(kDraftShowSection, QStringLiteral("YTop"), -1);
    if (x != -1 && y != -1)
        move(x, y);
    m_grid->AutoSizeColumn(0);
    // Set only once the draft, filter, grid and size are in place, as from here on notifications
    // reach the views.
    m_bActive = true;
    // A master or the interpreter that looks an object up by name makes
    // it current, shown here or not.
    draft->SetCurrentRecordWatcher([this] { FollowCurrentRecord(); });
    return true;
}

bool CDlgDraftShow::IsCurrentShown() const
{
    if (m_pDraft == nullptr)
        return false;
    // The current record belongs to the whole draft, so it can be one the filter hides; such a
    // record has a negative show number.
    const int row = m_pDraft->GetCurRecord();
    return row >= 0 && row < m_pDraft->GetNumRecords() && m_pDraft->GetRecordShowNumber(row) >= 0;
}

void CDlgDraftShow::FollowCurrentRecord()
{
    if (!m_bActive || m_pDraft == nullptr || m_pDraft->IsLockUpdate() || IsCurrentShown())
        return;
    // The object left is drawn as it is; nothing is highlighted, and the
    // row keys and Ctrl+Space act on no other object than the current one.
    if (m_grid->GetFocusCell().row >= m_grid->GetFixedRowCount())
        m_grid->SetFocusCell(-1, -1);
}

int CDlgDraftShow::DraftRowAt(int gridRow) const
{
    // Grid rows count the headings and follow the filter and sort. With one fixed row, grid row 3
    // is position 2, and the draft is asked which of its own rows stands there.
    const int position = gridRow - m_grid->GetFixedRowCount();
    if (m_pDraft == nullptr || position < 0 || position >= m_pDraft->GetNumShowRecords())
        return -1;
    return m_pDraft->GetRecordRealNumber(position);
}

void CDlgDraftShow::PasteCurrentName()
{
    // An object the list leaves out is not named from it.
    if (m_pDraft == nullptr || !m_appendToLine || !IsCurrentShown())
        return;
    CICDraftObject* object = m_pDraft->GetCurrentObject();
    if (object != nullptr)
        m_appendToLine(QStringLiteral(" ") + object->GetName());
}

void CDlgDraftShow::done(int result)
{
    kv::WriteProfileInt(kDraftShowSection, QStringLiteral("XTop"), pos().x());
    kv::WriteProfileInt(kDraftShowSection, QStringLiteral("YTop"), pos().y());
    // Remembered because the flag is cleared before the tabs are reset, so that notifications
    // arriving meanwhile cannot highlight an object again. After Release it is false and the views
    // are left alone.
    const bool wasActive = m_bActive;
    if (m_bActive && m_pDocument != nullptr)
        ShowDraftRowInViews(*m_pDocument, *m_pDraft, DraftRowAt(m_grid->GetFocusCell().row), false);
    m_bActive = false;
    // The views showed the sheets of the objects gone through: their tabs
    // go back to the draft's current sheet.
    if (wasActive && m_pDocument != nullptr && m_pDraft != nullptr) {
        const int sheet = m_pDraft->GetCurrentSheetIndex();
        if (sheet >= 0 && sheet < m_pDraft->GetSheetCount())
            m_pDocument->SendMessageToViews(WM_TAB_SHEET_CURRENT, sheet, QStringLiteral("CICTabView"));
    }
    QDialog::done(result);
}
