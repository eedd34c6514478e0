/*
 * Runs the dialogs around a model's measurement documents, from the document list and the grid
 * sheet to real values, client measures, show parameters and the draft comparison. The caller sets
 * the public pointers and callbacks first, and the dialogs that depend on them do their filling in
 * OnInitDialog, not in the constructor. In the document and real-value lists a row number is also
 * the index in the model or table, so both sides are changed together. Work that lies above the
 * model goes through std::function members; an empty one is skipped, or for the document name
 * replaced by a plain item prompt.
 */
#include "model/ui/dlgmeasure.h"

#include "model/measuredialogrules.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/modeldialogrules.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/modeluicommon.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/listselection.h"
#include "settings/paramscommon.h"
#include "settings/ui/locateedit.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

enum : unsigned { IDS_SHEET_TITLE = 3038 };
// The help of the real values and of their grid.
constexpr unsigned kRealValuesHelp = 131287;

QString ModuleKey()
{
    // Without application parameters the key is built from the version text, so RealValuesEnabled
    // still gets a key to look under.
    if (CICParamsCommon* params = GetAppParams())
        return params->GetModuleKey();
    return QStringLiteral("Software\\Kroveta\\") + kv::VersionText() + QStringLiteral("\\Devirevorav");
}

} // namespace

// ---------------------------------------------------------------- documents

CDlgMeasureReports::CDlgMeasureReports(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Документы"));
    kv::SetHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    m_list = new QListWidget(this);
    layout->addWidget(m_list, 0, 0, 8, 1);
    kvmodelui::AddButtons(this, layout,
                          {{"Добавить", [this] { OnAdd(); }},
                           {"Изменить", [this] { OnChange(); }},
                           {"Переименовать", [this] { OnRename(); }},
                           {"Удалить", [this] { OnDelete(); }},
                           {"Вставить", [this] { OnInsert(); }},
                           {"Распечатать", [this] { OnPrint(); }},
                           {"Закрыть", [this] { accept(); }}},
                          0, 1, 1);
}

void CDlgMeasureReports::showEvent(QShowEvent* event)
{
    // OnInitDialog sets m_bInit itself, so a second show, or a caller that already ran it, does
    // not refill the list and lose the selection.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

// Needs a valid m_pModel; the callers test it first. The name depends on the one-dimensional table
// setting, which counts as off when there are no application parameters.
QString CDlgMeasureReports::DisplayName(int document) const
{
    const CICParamsCommon* params = GetAppParams();
    return m_pModel->GetDocument(document)->GetDisplayName(params != nullptr && params->GetOneDimensionalTable());
}

void CDlgMeasureReports::OnInitDialog()
{
    m_bInit = true;
    m_list->clear();
    if (m_pModel == nullptr)
        return;
    for (int i = 0; i < m_pModel->GetDocumentCount(); ++i)
        m_list->addItem(DisplayName(i));
    // Row -1 means no current row, which the handlers below must expect for an empty list.
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
}

bool CDlgMeasureReports::ChooseName(QString& name)
{
    if (m_chooseName)
        return m_chooseName(name);
    return kvmodelui::AskItem(this, kv::LoadStr(3038), CICModel::DocumentNames(), name);
}

void CDlgMeasureReports::Modified()
{
    if (m_setModified)
        m_setModified();
}

// Shared by adding and inserting. The name is asked for before the model is touched, so Cancel
// leaves no unnamed document behind. For an addition the index passed in is ignored.
void CDlgMeasureReports::AddAt(int index, bool insert)
{
    QString name;
    if (m_pModel == nullptr || !ChooseName(name))
        return;
    CICMeasureReportWithRealValues* document =
        insert ? m_pModel->InsertDocument(index, m_pDocument) : m_pModel->AddDocument(m_pDocument);
    document->SetName(name);
    // An added document goes to the end: with three documents before, the count is now 4 and the
    // index becomes 3.
    if (!insert)
        index = m_pModel->GetDocumentCount() - 1;
    // The list line is made after this call returns, so DisplayName reads the document as the
    // sheet left it.
    if (m_openSheet)
        m_openSheet(index);
    m_list->insertItem(index, DisplayName(index));
    if (insert)
        m_list->setCurrentRow(index);
    Modified();
}

void CDlgMeasureReports::OnAdd()
{
    AddAt(-1, false);
}

void CDlgMeasureReports::OnInsert()
{
    // With no current row (-1) the document goes in at index 0, which also holds for an empty
    // list.
    AddAt(std::max(m_list->currentRow(), 0), true);
}

void CDlgMeasureReports::OnRename()
{
    QString name;
    // The count is tested before the name prompt, so an empty model asks nothing and index 0 below
    // is sure to exist.
    if (m_pModel == nullptr || m_pModel->GetDocumentCount() == 0 || !ChooseName(name))
        return;
    const int index = std::max(m_list->currentRow(), 0);
    m_pModel->GetDocument(index)->SetName(name);
    m_list->item(index)->setText(DisplayName(index));
    m_list->setCurrentRow(index);
    Modified();
}

void CDlgMeasureReports::OnDelete()
{
    const int index = m_list->currentRow();
    if (m_pModel == nullptr || index < 0)
        return;
    // Any answer but Yes keeps the document.
    if (kv::MessageBox(kv::LoadStr(3039), kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes)
        return;
    // takeItem gives up ownership of the item, so it must be deleted here. The same index is then
    // removed from the model, which keeps rows and documents in step.
    delete m_list->takeItem(index);
    m_pModel->RemoveDocument(index);
    Modified();
}

void CDlgMeasureReports::OnChange()
{
    const int index = m_list->currentRow();
    if (index < 0)
        return;
    // The row is read before closing. accept hides the dialog, but exec returns only after this
    // handler ends, so the editing sheet is opened from inside it.
    accept();
    if (m_editSheet)
        m_editSheet(index);
}

void CDlgMeasureReports::OnPrint()
{
    const int index = m_list->currentRow();
    if (index >= 0 && m_print)
        m_print(index);
}

// ---------------------------------------------------------------- sheet

CDlgMeasureReport::CDlgMeasureReport(QWidget* parent) : CDlgGrid(parent)
{
    kv::SetHelpContext(this, kHelpContext);
    SetOkEnds(false);
    SetMultiLine(true);
    SetGridWidth(650);
    SetFitScreenHeight(true);
    // "Пересчитать формулы" of the main window, which a modal sheet keeps
    // from the user.
    auto* recalculate = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // Lets F4 work while the focus is in the grid or another child of the sheet, not only on the
    // sheet itself.
    recalculate->setContext(Qt::WidgetWithChildrenShortcut);
    connect(recalculate, &QShortcut::activated, this, &CDlgMeasureReport::OnRecalculate);
    // The buttons stand in one row at the bottom, where the hidden OK and
    // Отмена would be.
    m_buttonRow = new QWidget(this);
    m_buttonRow->setMinimumHeight(28);
    // Relies on the base dialog having a QVBoxLayout; another layout class would make this cast
    // invalid.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_buttonRow);
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>())
        box->hide();
}

CDlgMeasureReport::~CDlgMeasureReport()
{
    // The grid lets go of the table before its empty rows are deleted, so it does not follow rows
    // that vanish. The table is still used here and must outlive the sheet.
    Grid()->SetDataSet(nullptr);
    if (m_pTable != nullptr)
        m_pTable->DeleteEmptyRows();
}

QPushButton* CDlgMeasureReport::Button(int id) const
{
    for (const auto& [bid, button] : m_buttons)
        if (bid == id)
            return button;
    return nullptr;
}

// m_pTable, m_bOfferAddNew and the callbacks must be set by now: the buttons are made once, from
// their state at this moment. The first recalculation comes last, when the sheet is complete.
void CDlgMeasureReport::OnInitDialog()
{
    SetDataSet(m_pTable);
    if (m_pTable != nullptr)
        SetLocateField(m_pTable->GetFieldByName(QStringLiteral("MeasureDef")));
    const bool real = RealValuesEnabled(ModuleKey());
    struct { int id; unsigned text; } all[] = {
        {IDC_SHEET_REAL_VALUES, 16791}, {IDC_SHEET_FROM_LIST, 16757}, {IDC_SHEET_ADD_NEW, 16756},
        {IDC_SHEET_RECALC, 3091},       {IDC_SHEET_SHOW, 2214},       {IDC_SHEET_PARAMS, 2273},
    };
    for (const auto& b : all) {
        // A button left out here is missing from m_buttons, so Button returns null for it and
        // LayOutButtons picks the slots accordingly.
        if ((b.id == IDC_SHEET_REAL_VALUES && !real) || (b.id == IDC_SHEET_ADD_NEW && !m_bOfferAddNew))
            continue;
        // "Параметры" stands at the top, beside the search box.
        QWidget* row = b.id == IDC_SHEET_PARAMS ? static_cast<QWidget*>(this) : m_buttonRow;
        auto* button = new QPushButton(kv::LoadStr(b.text), row);
        button->setObjectName(QString::number(b.id));
        m_buttons.emplace_back(b.id, button);
        // Copied so that the handler captures a value; the table of buttons is local and gone by
        // the time of a click.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
            case IDC_SHEET_REAL_VALUES: OnRealValues(); break;
            case IDC_SHEET_FROM_LIST: OnAddFromList(); break;
            case IDC_SHEET_ADD_NEW: OnAddNew(); break;
            case IDC_SHEET_RECALC: OnRecalculate(); break;
            case IDC_SHEET_SHOW:
                // Recalculating first also posts a row still being edited, so the report is shown
                // with the typed values.
                OnRecalculate();
                if (m_show)
                    m_show();
                break;
            default: OnParams(); break;
            }
        });
    }
    // Wide enough that every slot holds its button's text; the height is
    // the screen's (the base grows the dialog to it).
    int widest = 0;
    for (const auto& entry : m_buttons)
        widest = std::max(widest, entry.second->sizeHint().width());
    // Integer arithmetic: a widest button of 130 gives 130 * 60 / 11 + 12 = 721, while 110 gives
    // 612 and the minimum of 650 wins.
    m_buttonRow->setMinimumWidth(std::max(650, widest * 60 / 11 + 12));
    LayOutButtons();
    setWindowTitle(kv::LoadStr(IDS_SHEET_TITLE));
    // A CException from the formulas is reported and the sheet still opens, so that the user can
    // correct them.
    try {
        if (m_recalculate)
            m_recalculate();
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOkCancel);
    }
}

// Runs once from OnInitDialog and again on each show, because the geometry is set by hand and
// depends on the width. Slots whose id has no button stay empty.
void CDlgMeasureReport::LayOutButtons()
{
    const std::array<int, 5> ids = MeasureSheetSlots(Button(IDC_SHEET_REAL_VALUES) != nullptr,
                                                     Button(IDC_SHEET_ADD_NEW) != nullptr);
    // Before the first show the width may still be below what the buttons need, so the row's
    // minimum is the lower bound.
    const int dialogWidth = std::max(width(), m_buttonRow->minimumWidth());
    for (int slot = 0; slot < 5; ++slot)
        if (QPushButton* button = Button(ids[size_t(slot)]))
            button->setGeometry(MeasureSheetSlotRect(slot, dialogWidth, 2, 24));
    if (QPushButton* params = Button(IDC_SHEET_PARAMS)) {
        // Above the show button: its top is the search box's.
        layout()->activate();
        // Only the left edge and width of the last slot are used; the vertical place comes from
        // the search box.
        const QRect r = MeasureSheetSlotRect(4, dialogWidth, 0, 24);
        params->setGeometry(r.left(), m_locateEdit->y(), r.width(), 24);
    }
}

void CDlgMeasureReport::OnAddFromList()
{
    QString name, def, formula;
    bool ctrl = false;
    // Cancel returns false and nothing is written to the table.
    if (!m_chooseVariable || !m_chooseVariable(name, def, formula, ctrl) || m_pTable == nullptr)
        return;
    WriteChosenMeasure(*m_pTable, name, def, formula, ctrl);
    m_pTable->FullUpdateControls();
}

void CDlgMeasureReport::OnAddNew()
{
    // Tells the caller, once exec returns, that the sheet was closed to add a new measurement and
    // not simply accepted. The qualified call goes past any accept override of the grid dialog.
    m_bAddNew = 1;
    QDialog::accept();
}

void CDlgMeasureReport::showEvent(QShowEvent* event)
{
    CDlgGrid::showEvent(event);
    // Laid out again now that the dialog has its width and the search box
    // its place.
    LayOutButtons();
    // From here on only the first show with a table counts; later shows leave the active record
    // where the user put it.
    if (m_bShown || m_pTable == nullptr)
        return;
    // The sheet opens on its last row, where a measurement is added.
    m_bShown = true;
    Grid()->setFocus(Qt::OtherFocusReason);
    if (m_pTable->GetNumRecords() > 0) {
        m_pTable->Last();
        m_pTable->ShowActiveRecord();
    }
}

void CDlgMeasureReport::OnRecalculate()
{
    // A cell being typed into counts: its editor ends as it loses the focus.
    Grid()->setFocus(Qt::OtherFocusReason);
    // A row in edit or insert state is posted first, because the formulas would otherwise be
    // calculated without it.
    if (m_pTable != nullptr && (m_pTable->GetState() == dsEdit || m_pTable->GetState() == dsInsert))
        m_pTable->Post();
    if (m_recalculate)
        m_recalculate();
}

void CDlgMeasureReport::OnRealValues()
{
    CICDlgMeasureRealValuesDefinitions dialog(this);
    // The dialog works directly on the sheet's table, not on a copy.
    dialog.m_pLadderon = m_pLadderon;
    dialog.m_pTable = m_pTable;
    dialog.exec();
}

void CDlgMeasureReport::OnParams()
{
    CICDlgParamsShowDocument dialog(this);
    // On OK the dialog has already put its values into the parameters; SaveConfig then stores
    // them.
    if (dialog.exec() == QDialog::Accepted)
        if (CICParamsCommon* params = GetAppParams())
            params->SaveConfig();
}

// ---------------------------------------------------------------- real values

CICDlgGridMeasureReportRealValues::CICDlgGridMeasureReportRealValues(QWidget* parent) : CDlgGrid(parent)
{
    kv::SetHelpContext(this, kRealValuesHelp);
    // The fields must exist before the data set is bound to the grid and before GetField is asked
    // for the search column.
    m_values.CreateFields();
    SetMultiLine(true);
    SetGridWidth(650);
    // As tall as the screen allows: a value typed into the last row keeps
    // its cell in sight.
    SetFitScreenHeight(true);
    SetDataSet(&m_values);
    SetLocateField(m_values.GetField(CICDataSetForMeasureRealValues::colMeasureValue));
}

void CICDlgGridMeasureReportRealValues::LoadColumn(CICMeasureReportWithRealValues& table, int k)
{
    // Rows added after the trio columns have no real values: they show
    // none, and get them only when a value is typed for them.
    m_values.FillFromReport(table, k, true);
}

void CICDlgGridMeasureReportRealValues::StoreColumn(CICMeasureReportWithRealValues& table, int k)
{
    // Rows are matched by number alone, so a differing count would put values on the wrong
    // measurements; it is refused before anything is written.
    if (m_values.GetNumRecords() != table.GetNumRecords())
        throw CInvalidArgException();
    const CICField* value = m_values.GetField(CICDataSetForMeasureRealValues::colMeasureValue);
    // A first pass gives real values to the rows that lack them but had something typed, so that
    // StoreToReport has a place to write. Rows left empty are not extended.
    for (int row = 0; row < table.GetNumRecords(); ++row)
        if (!value->GetIsNull(m_values.GetRecordPtr(row)))
            table.EnsureRealValues(row);
    m_values.StoreToReport(table, k, true);
    table.SetModified();
}

CICDlgMeasureRealValuesDefinitions::CICDlgMeasureRealValuesDefinitions(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Реальные значения"));
    kv::SetHelpContext(this, kRealValuesHelp);
    auto* layout = new QGridLayout(this);
    m_list = new QListWidget(this);
    layout->addWidget(m_list, 0, 0, 5, 1);
    kvmodelui::AddButtons(this, layout,
                          {{"Добавить", [this] { OnAdd(); }},
                           {"Изменить", [this] { OnChange(); }},
                           {"Удалить", [this] { OnRemove(); }},
                           {"Закрыть", [this] { accept(); }}},
                          0, 1, 1);
}

void CICDlgMeasureRealValuesDefinitions::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgMeasureRealValuesDefinitions::OnInitDialog()
{
    m_bInit = true;
    m_list->clear();
    if (m_pTable == nullptr)
        return;
    // Lines follow the order of m_arTrios, so row k of the list is real-value column k of the
    // table.
    for (const CICModelTrioDef& trio : m_pTable->m_arTrios)
        m_list->addItem(RealValueTrioLine(trio));
}

// Edits column k in a grid of its own. Returns false on Cancel or after a reported CException;
// only a completed store marks the document modified.
bool CICDlgMeasureRealValuesDefinitions::EditColumn(int k, const QString& title)
{
    CICDlgGridMeasureReportRealValues grid(this);
    grid.setWindowTitle(title);
    try {
        grid.LoadColumn(*m_pTable, k);
        if (grid.exec() != QDialog::Accepted)
            return false;
        grid.StoreColumn(*m_pTable, k);
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    if (m_setModified)
        m_setModified();
    return true;
}

void CICDlgMeasureRealValuesDefinitions::OnAdd()
{
    if (m_pTable == nullptr)
        return;
    // The proposal is the ladderon's shown base trio, or a default trio when there is no ladderon.
    CICModelTrioDef trio;
    if (m_pLadderon != nullptr)
        trio = m_pLadderon->GetShownBaseTrio();
    CICDlgChangeTrioDef dialog(this);
    dialog.SetLadderon(m_pLadderon);
    dialog.SetTrioDef(trio);
    if (dialog.exec() != QDialog::Accepted)
        return;
    trio = dialog.GetTrioDef();
    m_pTable->AddTrioColumn(trio);
    const QString line = RealValueTrioLine(trio);
    m_list->addItem(line);
    // The new column is the last one: with two columns before, the count is 3 and k is 2, the same
    // as the row of the new line.
    EditColumn(m_pTable->GetTrioColumnCount() - 1, line);
}

int CICDlgMeasureRealValuesDefinitions::SelectedRow() const
{
    return kv::SelectedListRow(m_list);
}

void CICDlgMeasureRealValuesDefinitions::OnChange()
{
    const int k = SelectedRow();
    if (m_pTable == nullptr || k < 0)
        return;
    EditColumn(k, m_list->item(k)->text());
}

void CICDlgMeasureRealValuesDefinitions::OnRemove()
{
    const int k = SelectedRow();
    if (m_pTable == nullptr || k < 0)
        return;
    // Column and line go together, so the later ones move up by one on both sides and keep
    // matching numbers.
    m_pTable->RemoveTrioColumn(k);
    delete m_list->takeItem(k);
    if (m_setModified)
        m_setModified();
}

// ---------------------------------------------------------------- clients

CDlgLoadUser::CDlgLoadUser(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Индивидуальные обмеры"));
    kv::SetHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    layout->addWidget(kvmodelui::OkCancel(this));
}

void CDlgLoadUser::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgLoadUser::OnInitDialog()
{
    m_bInit = true;
    m_list->clear();
    QStringList names;
    // Without a database the list stays empty, and accept then has nothing to take.
    if (m_pDatabase != nullptr)
        LoadClientNames(*m_pDatabase, names);
    m_list->addItems(names);
}

void CDlgLoadUser::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // OK without a chosen client does nothing and the dialog stays open.
    if (item == nullptr || m_pDatabase == nullptr)
        return;
    // The measures are loaded before the name is set, so if loading throws, m_strName keeps its
    // old value and the dialog is not accepted.
    LoadClientMeasures(*m_pDatabase, item->text(), m_SizeSigns);
    m_strName = item->text();
    QDialog::accept();
}

// ---------------------------------------------------------------- show parameters

CICDlgParamsShowDocument::CICDlgParamsShowDocument(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры показа документа"));
    auto* layout = new QVBoxLayout(this);
    const char* texts[5] = {"Аппроксимированные значения", "Расчетные значения", "Реальные значения",
                            "Добавить тип документа в его название", "Одномерная таблица"};
    // The order of the texts is fixed: Box and the loading and saving code address the boxes by
    // these indexes.
    for (int i = 0; i < 5; ++i) {
        m_box[i] = new QCheckBox(QString::fromUtf8(texts[i]), this);
        layout->addWidget(m_box[i]);
    }
    layout->addWidget(kvmodelui::OkCancel(this));
    const QString section = QStringLiteral("DlgParamsShowDocument");
    // The first three boxes live in the profile, the last two in the application parameters. With
    // nothing stored yet only the calculated values are ticked.
    m_box[0]->setChecked(kv::GetProfileInt(section, QStringLiteral("ApproxValues"), 0) != 0);
    m_box[1]->setChecked(kv::GetProfileInt(section, QStringLiteral("CalcValues"), 1) != 0);
    m_box[2]->setChecked(kv::GetProfileInt(section, QStringLiteral("RealValues"), 0) != 0);
    if (CICParamsCommon* params = GetAppParams()) {
        m_box[3]->setChecked(params->GetAddDocumentTypeToName() != 0);
        m_box[4]->setChecked(params->GetOneDimensionalTable() != 0);
    }
}

void CICDlgParamsShowDocument::accept()
{
    const QString section = QStringLiteral("DlgParamsShowDocument");
    kv::WriteProfileInt(section, QStringLiteral("ApproxValues"), m_box[0]->isChecked() ? 1 : 0);
    kv::WriteProfileInt(section, QStringLiteral("CalcValues"), m_box[1]->isChecked() ? 1 : 0);
    kv::WriteProfileInt(section, QStringLiteral("RealValues"), m_box[2]->isChecked() ? 1 : 0);
    // These two are only set in memory here; OnParams saves the configuration after the dialog is
    // accepted.
    if (CICParamsCommon* params = GetAppParams()) {
        params->SetAddDocumentTypeToName(m_box[3]->isChecked() ? 1 : 0);
        params->SetOneDimensionalTable(m_box[4]->isChecked() ? 1 : 0);
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- size comparison

CICDlgDraftArray::CICDlgDraftArray(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Сравнение размеров"));
}

void CICDlgDraftArray::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgDraftArray::SetModel(const CICModel& model)
{
    // Keeps pointers, not copies, so the model and its trios must outlive the dialog. Positions
    // equal the model's trio indexes, which is what m_drawTrio expects.
    m_arTrios.clear();
    for (int i = 0; i < model.GetTrioCount(); ++i)
        m_arTrios.push_back(model.GetTrio(i));
    m_strFullness = model.GetBaseTrio().GetValue(2);
}

QPushButton* CICDlgDraftArray::CellButton(int index) const
{
    // Gives null for an index out of range, and for any index before OnInitDialog has made the
    // buttons.
    return index >= 0 && index < int(m_cells.size()) ? m_cells[size_t(index)] : nullptr;
}

// Builds a grid with sizes across and heights down. The sizes, heights, trios and m_drawTrio must
// be set before, since cells are made and drawn only once.
void CICDlgDraftArray::OnInitDialog()
{
    m_bInit = true;
    const QRect desktop = QGuiApplication::primaryScreen() != nullptr
        ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(desktop.width(), desktop.height() * 96 / 100);
    const QPoint origin(60, 30);   // the template button's corner
    const int rows = std::max(m_nRows, 1), columns = std::max(m_nColumns, 1);
    // For a 1024 x 768 area the dialog is 1024 x 737; with 4 columns, 3 rows and a gap of 2, a
    // cell is 964 / 4 - 2 = 239 wide and 707 / 3 - 2 = 233 high.
    const int w = (width() - origin.x()) / columns - m_nGap;
    const int h = (height() - origin.y()) / rows - m_nGap;
    int mx = 0, my = 0;
    DraftArrayMargins(w, h, m_dAspect, &mx, &my);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int index = DraftArrayCellIndex(row, column, columns);
            auto* button = new QPushButton(this);
            button->setObjectName(QString::number(DraftArrayButtonId(index)));
            button->setGeometry(origin.x() + column * (w + m_nGap), origin.y() + row * (h + m_nGap), w, h);
            // A cell past the end of either list has no trio. With 3 sizes and 2 heights in a 3 x
            // 4 grid, 6 cells are looked up and the other 6 stay blank.
            const int trio = column < m_arSizes.size() && row < m_arHeights.size()
                ? FindDraftArrayTrio(m_arTrios, m_strFullness, m_arSizes[column], m_arHeights[row]) : -1;
            // A cell without a trio keeps its place but is disabled, so it cannot be chosen.
            if (trio < 0) {
                button->setEnabled(false);
                button->setFlat(true);
            } else if (m_drawTrio) {
                // The margins come off both sides; the lower bound of 1 keeps the picture size
                // valid in a very small cell.
                const QSize picture(std::max(w - 2 * mx, 1), std::max(h - 2 * my, 1));
                button->setIcon(QIcon(m_drawTrio(trio, picture)));
                button->setIconSize(picture);
            }
            const int id = DraftArrayButtonId(index);
            connect(button, &QPushButton::clicked, this, [this, id] { OnCell(id); });
            // Made while the dialog is being shown: shown by hand.
            button->show();
            m_cells.push_back(button);
        }
    // Headings stop at the shorter of grid and list, so surplus sizes get no label.
    for (int column = 0; column < columns && column < m_arSizes.size(); ++column) {
        auto* label = new QLabel(m_arSizes[column], this);
        label->move(origin.x() + column * (w + m_nGap), origin.y() - 20);
        label->show();
    }
    for (int row = 0; row < rows && row < m_arHeights.size(); ++row) {
        auto* label = new QLabel(m_arHeights[row], this);
        // Height labels sit in the strip left of the grid, 60 - 8 = 52 wide, and are as tall as
        // their row.
        label->setGeometry(4, origin.y() + row * (h + m_nGap), origin.x() - 8, h);
        label->show();
    }
}

void CICDlgDraftArray::OnCell(int id)
{
    const int cell = DraftArrayChosenCell(id);
    // An id that belongs to no cell leaves the dialog open and m_nChosen unchanged.
    if (cell < 0)
        return;
    m_nChosen = cell;
    QDialog::accept();
}
