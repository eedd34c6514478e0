/*
 * Shows the current grading table of the document's set and writes the edits back on request. The
 * constructor builds the form and registers it with the document; OnUpdate then fills it from the
 * set, and CommitToTable carries the name and the nine list positions the other way. Both walk
 * kRoles, which ties each list to a parameter and a role. The size-sign rows take no part in that
 * copying, as the grid works directly on the set's data. Layout changes lead to FitGrid through a
 * zero timer.
 */
#include "ladderon/ui/ladderonview.h"

#include "ladderon/ladderoncommands.h"
#include "platform/strings.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>


// The position in this table is also the position in m_combos, so the two are walked with one
// index. The order of the entries is otherwise free, since the grid cell follows from parameter
// and role.
const CLadderonView::ComboRole CLadderonView::kRoles[9] = {
    {IDC_BASE_SIZE, CICGradTableInfo::paramSize, 2},
    {IDC_MIN_SIZE, CICGradTableInfo::paramSize, 0},
    {IDC_MAX_SIZE, CICGradTableInfo::paramSize, 1},
    {IDC_BASE_HEIGHT, CICGradTableInfo::paramHeight, 2},
    {IDC_MIN_HEIGHT, CICGradTableInfo::paramHeight, 0},
    {IDC_MAX_HEIGHT, CICGradTableInfo::paramHeight, 1},
    {IDC_BASE_FULLNESS, CICGradTableInfo::paramFullness, 2},
    {IDC_MIN_FULLNESS, CICGradTableInfo::paramFullness, 0},
    {IDC_MAX_FULLNESS, CICGradTableInfo::paramFullness, 1},
};

CLadderonView::CLadderonView(CLadderonDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("114"));
    auto* layout = new QVBoxLayout(this);
    // The grid's bottom stays 10 pixels above the view's.
    layout->setContentsMargins(10, 10, 10, 10);

    auto* head = new QHBoxLayout;
    m_number = new QLabel(this);
    m_number->setObjectName(QString::number(IDC_NUMBER));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_NAME));
    head->addWidget(m_number);
    head->addWidget(m_name, 1);
    layout->addLayout(head);

    auto* group = new QGroupBox(this);
    auto* ranges = new QGridLayout(group);
    const char16_t* headings[3] = {u"Базовый", u"Минимальный", u"Максимальный"};
    for (int c = 0; c < 3; ++c)
        ranges->addWidget(new QLabel(QString::fromUtf16(headings[c]), group), 0, c + 1);
    for (int p = 0; p < 3; ++p) {
        // The text is a placeholder until OnUpdate puts in the set's own parameter names. The
        // label ids run on from IDC_PARAM1: 1030, 1031, 1032.
        m_param[p] = new QLabel(QStringLiteral("Параметр%1").arg(p + 1), group);
        m_param[p]->setObjectName(QString::number(IDC_PARAM1 + p));
        ranges->addWidget(m_param[p], p + 1, 0);
    }
    for (int i = 0; i < 9; ++i) {
        auto* combo = new QComboBox(group);
        combo->setObjectName(QString::number(kRoles[i].id));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        m_combos[i] = combo;
        // Columns: base, minimum, maximum.
        const int column = kRoles[i].role == 2 ? 1 : kRoles[i].role == 0 ? 2 : 3;
        // Row 0 holds the headings, hence the + 1. The minimum height, with parameter row 2 and
        // role 0, lands in row 2, column 2.
        ranges->addWidget(combo, kRoles[i].param + 1, column);
    }
    m_unlock = new QPushButton(QStringLiteral("Изменить параметры разможения"), group);
    m_unlock->setObjectName(QString::number(IDC_UNLOCK));
    // The button spans the three parameter rows; the empty column 5 takes up the spare width so
    // that the lists stay compact.
    ranges->addWidget(m_unlock, 1, 4, 3, 1);
    ranges->setColumnStretch(5, 1);
    connect(m_unlock, &QPushButton::clicked, this, &CLadderonView::UnlockRangeCombos);
    layout->addWidget(group);

    m_grid = new CICDbGrid(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->SetEditable(true);
    m_grid->EnableDragAndDrop(false);
    m_grid->EnableTitleTips(false);
    m_grid->SetMultiLine(true);
    m_grid->SetListMode(false);
    m_grid->SetColumnResize(false);
    m_grid->SetStartSelect(true);
    layout->addWidget(m_grid, 1);
    // Resizes of the page inside the scroll bars reach the viewport and not this widget, so
    // eventFilter has to watch it.
    m_grid->viewport()->installEventFilter(this);

    // Registered last, when every child that OnUpdate touches exists.
    m_doc.AddView(this);
}

// The grid is a child widget and is destroyed only after this body, so it lets go of the set's
// rows here and cannot reach them later.
CLadderonView::~CLadderonView()
{
    m_doc.RemoveView(this);
    m_grid->SetDataSet(nullptr);
}

QComboBox* CLadderonView::RangeCombo(int id) const
{
    for (int i = 0; i < 9; ++i)
        if (kRoles[i].id == id)
            return m_combos[i];
    return nullptr;
}

// Overwrites the name and all nine lists from the set, so edits not yet committed are lost. It
// ends with the lists locked, even if the user had unlocked them.
void CLadderonView::OnUpdate()
{
    CICLadderon& set = m_doc.GetSet();
    m_param[0]->setText(set.GetParam1Name());
    m_param[1]->setText(set.GetParam2Name());
    m_param[2]->setText(set.GetParam3Name());
    // The parameter number is the index into this array, so its order has to match the constants
    // used in kRoles.
    const QStringList* lists[3] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    for (int i = 0; i < 9; ++i) {
        m_combos[i]->clear();
        m_combos[i]->addItems(*lists[kRoles[i].param]);
    }

    m_grid->SetDataSet(&set.GetSizeSigns());
    m_grid->ExpandFieldColumnsToFit();

    // Without a valid current table the name and the lists are left empty. With 5 tables the valid
    // indexes are 0 to 4.
    const int current = set.GetCurrentTableIndex();
    const CICGradTableInfo* table = current >= 0 && current < set.GetTableCount() ? set.GetTable(current) : nullptr;
    for (int i = 0; i < 9; ++i) {
        int index = -1;
        if (table != nullptr) {
            const ComboRole& r = kRoles[i];
            index = r.role == 0 ? table->GetMin(r.param) : r.role == 1 ? table->GetMax(r.param) : table->GetBase(r.param);
        }
        // An index outside the list shows as no selection: position 7 in a list of 5 entries
        // becomes -1.
        m_combos[i]->setCurrentIndex(index >= 0 && index < m_combos[i]->count() ? index : -1);
    }
    m_name->setText(table != nullptr ? table->GetName() : QString());
    // The index counts from 0 and the label from 1, so table 0 is shown as 1.
    m_number->setText(kv::FormatStr(IDS_TABLE_NUMBER, current + 1));
    LockRangeCombos();
}

// Does nothing without a valid current table. Otherwise all nine positions and the name are
// written, whether or not they changed.
void CLadderonView::CommitToTable()
{
    CICLadderon& set = m_doc.GetSet();
    const int current = set.GetCurrentTableIndex();
    if (current < 0 || current >= set.GetTableCount())
        return;
    CICGradTableInfo& table = *set.GetTable(current);
    for (int i = 0; i < 9; ++i) {
        const ComboRole& r = kRoles[i];
        const int index = m_combos[i]->currentIndex();
        if (r.role == 0)
            table.SetMin(r.param, index);
        else if (r.role == 1)
            table.SetMax(r.param, index);
        else
            table.SetBase(r.param, index);
    }
    table.SetName(m_name->text());
    // Comes last, after the table has received all its new values.
    set.StoreCurrentTable();
}

void CLadderonView::LockRangeCombos()
{
    for (QComboBox* combo : m_combos)
        combo->setEnabled(false);
}

void CLadderonView::UnlockRangeCombos()
{
    for (QComboBox* combo : m_combos)
        combo->setEnabled(true);
}

void CLadderonView::NormalizeRows()
{
    // A viewport no taller than the fixed row has no room for data rows, so there is nothing to
    // fit yet.
    if (m_grid->viewport()->height() <= m_grid->GetFixedRowHeight())
        return;
    m_grid->AutoSizeRows();
    m_grid->viewport()->update();
}

void CLadderonView::EditCommand(int id)
{
    // The target is whatever has the focus in the program, which is why no view object is needed.
    // With the focus in another kind of widget, or in none, the command does nothing.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (id == ladderon::ID_EDIT_COPY)
            line->copy();
        else if (id == ladderon::ID_EDIT_CUT)
            line->cut();
        else if (id == ladderon::ID_EDIT_PASTE)
            line->paste();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        if (id == ladderon::ID_EDIT_COPY)
            text->copy();
        else if (id == ladderon::ID_EDIT_CUT)
            text->cut();
        else if (id == ladderon::ID_EDIT_PASTE)
            text->paste();
    }
}

bool CLadderonView::PrintTo(QPrinter& printer)
{
    // The header is set from the name field, so an edit not yet committed is printed too. It is
    // emptied again after printing, whether that worked or not.
    m_grid->SetHeaderString(m_name->text());
    const bool printed = m_grid->PrintTo(printer);
    m_grid->SetHeaderString(QString());
    return printed;
}

void CLadderonView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Columns and rows are fitted once the layout has given the grid its
    // new size: a grid not laid out yet would squeeze them to nothing.
    QTimer::singleShot(0, this, &CLadderonView::FitGrid);
}

bool CLadderonView::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's scroll bars come and go after its rows change (later than
    // the change itself): a narrower or wider page refits the columns.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width())
        QTimer::singleShot(0, this, &CLadderonView::FitGrid);
    // The filter only watches; the viewport still gets its resize.
    return QWidget::eventFilter(watched, event);
}

// Columns come first, because the height that wrapped text needs depends on the column width.
void CLadderonView::FitGrid()
{
    m_grid->ExpandFieldColumnsToFit();
    NormalizeRows();
}
