/*
 * Lets the user pick an operator from one grid that shows either of two data sets: the catalogue
 * handed in, filtered by kind, or a main table laid out in columns from that catalogue.
 * m_pCatalogue keeps the catalogue, while m_pDataSet is whichever set the grid shows. The tool bar
 * buttons go through ChooseCategory, which changes the kind, swaps the set if needed and refreshes
 * the description line. In the main table a cell holds just a name, so UpdateDescription finds its
 * catalogue record and makes it current; accept relies on that.
 */
#include "vuredaruzaz/ui/operatorpalette.h"

#include "interpreter/oprtrtypefilter.h"
#include "platform/strings.h"
#include "platform/ui/application.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/palettetable.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/commandtable.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>

namespace vuredaruzaz {

namespace {
const QString kSection = QStringLiteral("DlgOperators");
// The buttons appear in this order. ChooseCategory treats 33014 apart, as the one that brings up
// the main table; the others filter the catalogue.
const unsigned kToolButtons[] = {33014, 32829, 32830, 32831, 32832, 32833};
} // namespace

CDlgOperators::CDlgOperators(QWidget* parent) : CDlgGrid(parent)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("210"));
    // Separators are actions of the bar as well, and with no data set their command reads as 0.
    // Loops over the bar's actions meet them too.
    for (int i = 0; i < 4; ++i)
        m_toolBar->addSeparator();
    // The buttons look and read as the main window's buttons of the same
    // commands.
    for (unsigned command : kToolButtons) {
        // A command missing from the table still gets a button, blank but working, since its id
        // comes from kToolButtons.
        const Commands::Entry* entry = Commands::Find(int(command));
        QAction* action = m_toolBar->addAction(entry != nullptr ? Commands::PlainText(*entry) : QString());
        if (entry != nullptr) {
            action->setToolTip(Commands::ToolTip(*entry));
            if (entry->icon != nullptr)
                action->setIcon(kv::CommandIcon(QString::fromLatin1(entry->icon)));
        }
        action->setCheckable(true);
        action->setData(command);
        // triggered is not raised by setChecked, so the loops that set the check marks do not
        // choose a category again.
        connect(action, &QAction::triggered, this, [this, command] { ChooseCategory(command); });
    }
    // A menu bar widget takes no index in the layout, so position 2 below counts the base dialog's
    // own items only.
    layout()->setMenuBar(m_toolBar);
    m_descriptionEdit = new QLineEdit(this);
    m_descriptionEdit->setObjectName(QStringLiteral("1226"));
    m_descriptionEdit->setReadOnly(true);
    static_cast<QBoxLayout*>(layout())->insertWidget(2, m_descriptionEdit);
}

CDlgOperators::~CDlgOperators()
{
    // Cut before the data set is taken away, so that the grid cannot call back into a dialog being
    // destroyed.
    disconnect(m_grid, nullptr, this, nullptr);
    m_grid->SetDataSet(nullptr);
}

QAction* CDlgOperators::CategoryAction(unsigned command) const
{
    for (QAction* action : m_toolBar->actions())
        if (action->data().toUInt() == command)
            return action;
    return nullptr;
}

void CDlgOperators::BuildMainTable()
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    int columns = m_nMainColumns;
    // A negative count means the settings decide: -1 with a setting of 3 builds 3 columns, while 2
    // is used as it is. With no settings at hand there is one column.
    if (columns < 0)
        columns = params != nullptr ? params->m_nMainOperatorColumns : 1;
    QStringList titles;
    for (unsigned id : PaletteRules::MainColumnTitleIds(columns))
        titles << kv::LoadStr(id);
    std::vector<CICPaletteOperator> operators;
    if (const auto* catalogue = dynamic_cast<const CICOperatorDefinitions*>(m_pCatalogue))
        operators = PaletteRules::FromCatalogue(*catalogue);
    PaletteRules::FillMainTable(m_mainTable, PaletteRules::BuildMainColumns(operators, columns), titles);
    if (params != nullptr)
        for (int c = 0; c < m_mainTable.GetNumFields(); ++c)
            m_mainTable.GetField(c)->SetDisplayWidth(params->m_nMainOperatorColumnWidth, 0);
}

void CDlgOperators::OnInitDialog()
{
    m_bFitScreenHeight = true;
    RestorePosition(kSection);
    // At this point m_pDataSet is still the set the caller gave. It has to be kept before
    // ShowMainTable puts another in its place, and before BuildMainTable, which reads the
    // operators from it.
    m_pCatalogue = m_pDataSet;
    BuildMainTable();
    if (m_pKindFilter != nullptr)
        RestoreKeptSort(*m_pKindFilter, m_pKindFilter->GetSortField());
    ApplyKind();
    if (m_nKind == PaletteRules::KindMain)
        ShowMainTable(true);
    else
        m_locateEdit->setFocus();   // the first control: a typed name searches at once
    for (QAction* action : m_toolBar->actions())
        action->setChecked(PaletteRules::CommandKind(action->data().toUInt()) == m_nKind);
    if (m_pDataSet != nullptr)
        m_pDataSet->First();
    FitNameColumn();
    UpdateDescription();
}

void CDlgOperators::FitNameColumn()
{
    // The catalogue's name width is too narrow for the longer names in the
    // grid's font: the column grows to the longest shown name and the
    // description column gives up the room.
    if (IsMainTableShown() || m_grid->GetColumnCount() < 3)
        return;
    // The column only ever grows: from 120, a longest name needing 90 leaves it at 120, one
    // needing 160 makes it 160. The expansion comes last, as it shares out what the name column
    // leaves.
    const int own = m_grid->GetColumnWidth(1);
    m_grid->AutoSizeColumn(1);
    if (m_grid->GetColumnWidth(1) < own)
        m_grid->SetColumnWidth(1, own);
    m_grid->ExpandFloatColumnsToFit();
}

void CDlgOperators::ApplyKind()
{
    if (m_pKindFilter == nullptr || m_pCatalogue == nullptr)
        return;
    // Other kinds serve directly as the filter's bit mask; the main kind is no such mask and is
    // passed as 0.
    m_pKindFilter->SetMask(m_nKind == PaletteRules::KindMain ? 0 : uint32_t(m_nKind));
    m_pCatalogue->SetFilter(m_pKindFilter);
}

void CDlgOperators::ShowMainTable(bool main)
{
    CICDataSet* shown = main ? static_cast<CICDataSet*>(&m_mainTable) : m_pCatalogue;
    // Both are compared, because on opening m_pDataSet may already be the wanted set while the
    // grid is not yet bound to it.
    if (shown == m_pDataSet && m_grid->GetDataSet() == shown)
        return;
    // The commands, the grid and the search box must all move to the same set, or a search or
    // command would act on rows that are not shown.
    m_pDataSet = shown;
    m_commands.SetDataSet(shown);
    m_grid->SetDataSet(shown);
    CICField* field = nullptr;
    if (shown != nullptr && shown->GetNumFields() > 0)
        field = main ? shown->GetField(0) : shown->GetField(CICOperatorDefinitions::colName);
    m_locateEdit->Bind(m_grid, shown, field);
    m_locateEdit->ClearLastText();
    if (main) {
        m_grid->setFocus();
        // Operators start at row 1 and column 1; UpdateDescription and accept treat anything
        // before that as no operator.
        m_grid->SetFocusCell(1, 1);
    }
}

void CDlgOperators::ChooseCategory(unsigned command)
{
    const int commandKind = PaletteRules::CommandKind(command);
    if (commandKind < 0)
        return;
    if (command == 33014) {
        if (IsMainTableShown())
            return;
        m_nKind = PaletteRules::KindMain;
        ShowMainTable(true);
        m_mainTable.First();
    } else {
        ShowMainTable(false);
        // The old kind goes in along with the chosen one, so the result can depend on both. The
        // catalogue is already back in the grid when its filter changes.
        m_nKind = PaletteRules::NextKind(m_nKind, commandKind, m_bCategoriesFollow);
        ApplyKind();
    }
    // A click has flipped its own button by now, so the marks are set afresh from m_nKind.
    for (QAction* action : m_toolBar->actions())
        action->setChecked(PaletteRules::CommandKind(action->data().toUInt()) == m_nKind);
    m_locateEdit->ClearLastText();
    // The grid shows the category's rows before the record is chosen: its
    // focus row, from the rows before, would become the current record.
    if (m_pDataSet == nullptr)
        return;
    m_pDataSet->FullUpdateControls();
    // A search that finds nothing (an empty box finds nothing) goes to the
    // first shown record.
    if (!m_locateEdit->Search()) {
        m_pDataSet->First();
        m_pDataSet->ShowActiveRecord();
    }
    FitNameColumn();
    UpdateDescription();
}

QString CDlgOperators::DescriptionText() const
{
    return m_descriptionEdit->text();
}

void CDlgOperators::UpdateDescription()
{
    if (m_pCatalogue == nullptr || m_pDataSet == nullptr)
        return;
    auto* catalogue = dynamic_cast<CICOperatorDefinitions*>(m_pCatalogue);
    BYTE* record = nullptr;
    if (IsMainTableShown()) {
        const CCellID cell = m_grid->GetFocusCell();
        const QString name = cell.row >= 1 && cell.col >= 1 ? m_grid->GetItemText(cell.row, cell.col) : QString();
        if (name.isEmpty() || catalogue == nullptr) {
            m_descriptionEdit->clear();
            return;
        }
        // Goes through all records, not just the shown ones, because the kind filter may hide the
        // operator. If a name occurs twice, the first record wins.
        for (int row = 0; row < catalogue->GetNumRecords(); ++row)
            if (catalogue->GetField(CICOperatorDefinitions::colName)->GetAsString(catalogue->GetRecordPtr(row)) == name) {
                // More than a lookup: this moves the catalogue's current record to the operator in
                // the focused cell, which is how a choice in the main table reaches the catalogue.
                catalogue->GotoRecord(row);
                record = catalogue->GetRecordPtr(row);
                break;
            }
    } else {
        // The grid's focus row, which the data set follows only after the
        // change is told.
        const CCellID cell = m_grid->GetFocusCell();
        m_descriptionEdit->setText(cell.row >= m_grid->GetFixedRowCount() ? m_grid->GetItemText(cell.row, 2)
                                                                         : QString());
        return;
    }
    // A name the catalogue does not hold leaves record null and the line empty.
    m_descriptionEdit->setText(record != nullptr && catalogue != nullptr
                                   ? catalogue->GetField(CICOperatorDefinitions::colDescription)->GetAsString(record)
                                   : QString());
}

void CDlgOperators::OnGridNotify(int code, int row, int col)
{
    if (code == GVN_SELCHANGED)
        UpdateDescription();
    CDlgGrid::OnGridNotify(code, row, col);
}

void CDlgOperators::accept()
{
    StorePosition(kSection);
    // An empty cell of the main table does not stop the dialog from being accepted, so the caller
    // has to look at this flag before using the current record.
    m_bEmptyChoice = false;
    if (IsMainTableShown()) {
        const CCellID cell = m_grid->GetFocusCell();
        m_bEmptyChoice = cell.row < 1 || cell.col < 1 || m_grid->GetItemText(cell.row, cell.col).isEmpty();
        // Called for its side effect, to put the catalogue on the chosen operator even if no focus
        // change was reported.
        if (!m_bEmptyChoice)
            UpdateDescription();
    }
    EndCellEdit();
    QDialog::accept();
}

bool CDlgOperators::EditProperties(const std::function<bool(CICDlgOperatorProperties&)>& run)
{
    auto* catalogue = dynamic_cast<CICOperatorDefinitions*>(m_pCatalogue);
    if (!m_bPropertiesAllowed || catalogue == nullptr)
        return false;
    // Taken from the catalogue even while the main table is shown, where it is the record
    // UpdateDescription last went to.
    const int row = catalogue->GetCurRecord();
    if (row < 0 || row >= catalogue->GetNumRecords())
        return false;
    CICDlgOperatorProperties dialog(this);
    dialog.m_bMain = catalogue->GetField(CICOperatorDefinitions::colIfBasic)->GetAsInteger(catalogue->GetRecordPtr(row)) != 0;
    dialog.m_nColour = catalogue->GetColour(row);
    dialog.m_bHighlight = dialog.m_nColour != ICCOLOR_NONE;
    // The dialog needs a real colour to start from, so the "none" value is replaced. It comes back
    // below unless highlighting is switched on, and an untouched record keeps no colour.
    if (!dialog.m_bHighlight)
        dialog.m_nColour = 0xFFFFFF;
    dialog.Initialise();
    // A caller can pass its own function to work the dialog in place of the modal loop; its result
    // counts as OK or Cancel.
    const bool ok = run ? run(dialog) : dialog.QDialog::exec() == QDialog::Accepted;
    // Asked only after the dialog, so the properties of a locked record can be looked at but are
    // not written.
    if (!ok || !catalogue->CanEditRecord(row))
        return false;
    uint32_t colour = dialog.m_bHighlight ? dialog.m_nColour : ICCOLOR_NONE;
    // Edit and Post work on the current record, so the catalogue is put back on the row read
    // before the dialog ran.
    catalogue->GotoRecord(row);
    catalogue->Edit();
    catalogue->GetField(CICOperatorDefinitions::colIfBasic)->SetAsInteger(dialog.m_bMain);
    catalogue->GetField(CICOperatorDefinitions::colColor)->SetAsPointer(&colour);
    catalogue->Post();
    return true;
}

bool CDlgOperators::OnCommand(unsigned id)
{
    if (id == GridCmd::Properties)
        return EditProperties();
    return CDlgGrid::OnCommand(id);
}

void CDlgOperators::closeEvent(QCloseEvent* event)
{
    // Stored here as well as in accept, so closing the window without a choice also keeps its
    // place for the next opening.
    StorePosition(kSection);
    CDlgGrid::closeEvent(event);
}

} // namespace vuredaruzaz
