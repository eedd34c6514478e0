/*
 * Lets the user choose translation languages, edit the dictionary behind them and arrange a table
 * of pieces. The language dialog opens the editor on the shared table; the editor works on a grid
 * copy with rows and columns swapped, a table row being a language and a grid row a phrase. OnOK
 * writes the copy back, after which the language dialog saves the table and rebuilds its lists.
 * The piece dialog reorders its data set directly, moving one record at a time.
 */
#include "settings/ui/dlgdictionary.h"

#include "geometry/exception.h"
#include "geometry/textfunctions.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/dictionary.h"
#include "settings/paramscommon.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/texttable.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// ---------------------------------------------------------------- translation settings

bool CICDlgTranslationParams::EditSettings(CICParamsVuredaruzaz& params, QWidget* parent)
{
    CICDictionary& dictionary = params.m_dictionary;
    // Runs from a button's handler, so a CICException from saving is reported here and does not
    // travel through the dialog. The table in memory keeps the edits. The captured reference stays
    // valid because exec returns before this function does.
    auto save = [&dictionary] {
        try {
            dictionary.Save();
        } catch (const CICException& e) {
            e.ReportError();
        }
    };
    CICDlgTranslationParams dialog(params, dictionary.Table(), save, [&dictionary] { dictionary.Load(); }, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Keeps references to the settings and the table, so both must outlive the dialog. Either callback
// may be empty, since OnDictionary tests each before calling it.
CICDlgTranslationParams::CICDlgTranslationParams(CICParamsCommon& params, CICTextTable& dictionary,
                                                 std::function<void()> save, std::function<void()> load,
                                                 QWidget* parent)
    : QDialog(parent), m_params(params), m_table(dictionary), m_save(std::move(save)), m_load(std::move(load)),
      m_out(new QListWidget(this)), m_in(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Перевод надписей"));
    m_out->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Исходный язык"), m_in);
    layout->addRow(QStringLiteral("Язык вывода"), m_out);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* dictionaryButton = buttons->addButton(QStringLiteral("Словарь"), QDialogButtonBox::ActionRole);
    connect(dictionaryButton, &QPushButton::clicked, this, &CICDlgTranslationParams::OnDictionary);
    connect(buttons, &QDialogButtonBox::accepted, this, &CICDlgTranslationParams::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    FillLists();
}

// Row j of the table becomes entry j of both lists, which lets the second loop select by table
// index. The selections are taken from the stored settings each time, also when the lists are
// rebuilt after a dictionary edit.
void CICDlgTranslationParams::FillLists()
{
    m_out->clear();
    m_in->clear();
    for (int j = 0; j < m_table.GetRowCount(); ++j) {
        m_in->addItem(m_table.GetRowHeader(j));
        m_out->addItem(m_table.GetRowHeader(j));
    }
    // A combo box selects its first entry by itself when it is filled. Clearing that leaves
    // nothing chosen if the stored language is not in the table, and accept then stores an empty
    // text.
    m_in->setCurrentIndex(-1);
    QStringList outNames;
    SplitText(m_params.m_strOutLang, outNames, QStringLiteral("\n"), QString());
    for (int j = 0; j < m_table.GetRowCount(); ++j) {
        const QString& name = m_table.GetRowHeader(j);
        if (name == m_params.m_strInLang)
            m_in->setCurrentIndex(j);
        if (outNames.contains(name))
            m_out->item(j)->setSelected(true);
    }
}

void CICDlgTranslationParams::OnDictionary()
{
    CICDlgDictionary dialog(this);
    dialog.SetTable(&m_table);
    // Only OnOK changes the table, so only an accepted editor needs a save and new lists. The save
    // goes first, then FillLists picks up added, removed or renamed languages.
    if (dialog.exec() == QDialog::Accepted) {
        if (m_save)
            m_save();
        FillLists();
    } else if (m_load) {
        m_load();
    }
}

void CICDlgTranslationParams::accept()
{
    QStringList out;
    for (int j = 0; j < m_out->count(); ++j)
        if (m_out->item(j)->isSelected())
            out << m_out->item(j)->text();
    // One name per line, the form FillLists splits again. The names come in list order, not in the
    // order of the clicks.
    m_params.m_strOutLang = out.join(QLatin1Char('\n'));
    m_params.m_strInLang = m_in->currentIndex() >= 0 ? m_in->currentText() : QString();
    QDialog::accept();
}

// ---------------------------------------------------------------- dictionary editor

CICDlgDictionary::CICDlgDictionary(QWidget* parent) : QDialog(parent), m_grid(new CGridCtrl(0, 0, 0, 0, this))
{
    setWindowTitle(QStringLiteral("Редактирование словаря для перевода надписей"));
    m_grid->setObjectName(QString::number(IDC_GRID));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral("Операции с таблицей"));
    const struct { int id; const char* text; } commands[] = {
        {ID_INSERT_ROW, "Вставить строку"}, {ID_INSERT_COLUMN, "Вставить столбец"},
        {ID_DELETE_ROW, "Удалить строку"}, {ID_DELETE_COLUMN, "Удалить столбец"},
        {ID_APPEND_ROW, "Вставить строку в конец"}, {ID_APPEND_COLUMN, "Вставить столбец в конец"},
        {ID_NORMALIZE, "Нормализовать столбец"}, {ID_ADD_TO_NAMES, "Добавить в список названий"},
    };
    for (const auto& c : commands) {
        QAction* action = menu->addAction(QString::fromUtf8(c.text));
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // The state is worked out each time the menu opens, because it depends on the focus cell
        // and on the grid's size at that moment.
        connect(menu, &QMenu::aboutToShow, action, [this, action, id] { action->setEnabled(Enabled(id)); });
    }
    layout->setMenuBar(menuBar);
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDC_OK));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QPushButton* print = buttons->addButton(QStringLiteral("Печать"), QDialogButtonBox::ActionRole);
    print->setObjectName(QString::number(IDC_PRINT));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press one
    // while the user is editing cells.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CICDlgDictionary::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] {
        // Prints the grid, so edits not yet written to the table are on the paper too.
        m_grid->SetHeaderString(QStringLiteral("Dictionary"));
        m_grid->Print();
    });
    layout->addWidget(buttons);
}

void CICDlgDictionary::SetTable(CICTextTable* table)
{
    m_table = table;
    // Clears the flag so that Fill loads the new table even if the grid already shows another one.
    m_bFilled = false;
    Fill();
}

void CICDlgDictionary::Fill()
{
    // The grid is filled once per table. showEvent calls this again, and a second fill would
    // overwrite edits made in the grid.
    if (m_bFilled || m_table == nullptr)
        return;
    m_bFilled = true;
    m_grid->InitTipsAndDrop();
    m_grid->EnableTitleTips(false);
    m_grid->SetEditable(true);
    m_grid->SetMultiLine(true);
    m_grid->SetSingleRowSelection(false);
    m_grid->EnableSelection(false);
    const int languages = m_table->GetRowCount();
    const int phrases = m_table->GetColumnCount();
    // The extra row and column are the fixed headers: 3 languages and 200 phrases make 201 rows
    // and 4 columns. Cell (l, p) of the table stands at grid row p + 1, column l + 1, and OnOK
    // uses the same shift.
    m_grid->SetRowCount(phrases + 1);
    m_grid->SetColumnCount(languages + 1);
    m_grid->SetFixedRowCount(1, false);
    m_grid->SetFixedColumnCount(1, false);
    m_grid->SetColumnWidth(0, 15);
    for (int c = 1; c <= languages; ++c)
        m_grid->SetColumnWidth(c, 250);
    for (int l = 0; l < languages; ++l) {
        m_grid->SetItemText(0, l + 1, m_table->GetRowHeader(l));
        for (int p = 0; p < phrases; ++p)
            m_grid->SetItemText(p + 1, l + 1, m_table->GetCell(l, p));
    }
}

void CICDlgDictionary::showEvent(QShowEvent* event)
{
    Fill();
    QDialog::showEvent(event);
}

void CICDlgDictionary::OnOK()
{
    if (m_table == nullptr) {
        accept();
        return;
    }
    // The counts come from the grid, as the menu commands may have added or removed phrases and
    // languages; the fixed row and column are taken off.
    const int languages = m_grid->GetColumnCount() - 1;
    const int phrases = m_grid->GetRowCount() - 1;
    // Must come first, because the setters refuse indexes outside the current size. A new phrase
    // count shifts the old cells, which does no harm as the loops below set each cell anew.
    m_table->SetDimensions(languages, phrases);
    for (int p = 0; p < phrases; ++p)
        m_table->SetColumnHeader(p, m_grid->GetItemText(p + 1, 0));
    for (int l = 0; l < languages; ++l) {
        m_table->SetRowHeader(l, m_grid->GetItemText(0, l + 1));
        for (int p = 0; p < phrases; ++p)
            m_table->SetCell(l, p, m_grid->GetItemText(p + 1, l + 1));
    }
    accept();
}

bool CICDlgDictionary::Enabled(int id) const
{
    // Row 0 and column 0 are headers, so the commands that work at the focus need it at 1 or
    // above. The append commands do not depend on the focus and stay enabled.
    const CCellID focus = m_grid->GetFocusCell();
    switch (id) {
    case ID_INSERT_ROW: return focus.row > 0;
    case ID_DELETE_ROW: return focus.row > 0 && m_grid->GetRowCount() > 1;
    case ID_INSERT_COLUMN: return focus.col > 0;
    case ID_DELETE_COLUMN: return focus.col > 0 && m_grid->GetColumnCount() > 1;
    case ID_NORMALIZE:
    case ID_ADD_TO_NAMES: return focus.col > 0;
    default: return true;
    }
}

// Joins the words of the first line, with a capital after each removed space: "left  front panel"
// becomes "leftFrontPanel". Other letters keep their case.
QString CICDlgDictionary::Normalize(const QString& text)
{
    QString s = text.trimmed();
    // A cell's editor keeps a line break as a bare line feed: the text ends
    // at the first break of either kind.
    const qsizetype cr = s.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (cr >= 0)
        s.truncate(cr);
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == QLatin1Char(' ')) {
            // The index stays put after a removal, since the next character has moved into its
            // place and may be another space. The size test is needed because the cut at a line
            // break can leave a space at the end: "a " loses it and nothing follows.
            s.remove(i, 1);
            if (i < s.size())
                s[i] = s[i].toUpper();
        } else {
            ++i;
        }
    }
    return s;
}

void CICDlgDictionary::OnCommand(int id)
{
    const CCellID focus = m_grid->GetFocusCell();
    // Both counts are from before the command; the cases below rely on that after they insert or
    // delete.
    const int rows = m_grid->GetRowCount();
    const int cols = m_grid->GetColumnCount();
    switch (id) {
    case ID_INSERT_ROW:
        if (focus.row > 0) {
            m_grid->InsertRow(QString(), focus.row);
            m_grid->SetFocusCell(focus.row, focus.col);
        }
        break;
    case ID_DELETE_ROW:
        // The last phrase row stays.
        if (focus.row > 0 && rows > 2) {
            m_grid->DeleteRow(focus.row);
            // Keeps the focus on the row that moved up, or goes one up if the last was deleted.
            // With 5 rows, deleting row 2 leaves the focus at 2, and deleting row 4 puts it at 3.
            m_grid->SetFocusCell(focus.row < rows - 1 ? focus.row : focus.row - 1, focus.col);
        }
        break;
    case ID_INSERT_COLUMN:
        if (focus.col > 0) {
            // Read before the insertion, which pushes the focused column one to the right. The new
            // column takes over both widths.
            const int width = m_grid->GetColumnWidth(focus.col);
            const int def = m_grid->GetDefaultColumnWidth(focus.col);
            m_grid->InsertColumn(QString(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, focus.col);
            m_grid->SetColumnWidth(focus.col, width);
            m_grid->SetDefaultColumnWidth(focus.col, def);
            m_grid->viewport()->update();
            m_grid->SetFocusCell(focus.row, focus.col);
        }
        break;
    case ID_DELETE_COLUMN:
        if (focus.col > 0 && cols >= 2) {
            m_grid->DeleteColumn(focus.col);
            m_grid->viewport()->update();
            m_grid->SetFocusCell(focus.row, focus.col < cols - 1 ? focus.col : focus.col - 1);
        }
        break;
    case ID_APPEND_ROW:
        m_grid->InsertRow(QString());
        // The count is asked for again, since the old one does not include the new row.
        m_grid->SetFocusCell(m_grid->GetRowCount() - 1, 1);
        break;
    case ID_APPEND_COLUMN: {
        // The last column lends its widths to the new one, whose index is the old count.
        const int width = m_grid->GetColumnWidth(cols - 1);
        const int def = m_grid->GetDefaultColumnWidth(cols - 1);
        m_grid->InsertColumn(QString());
        m_grid->SetColumnWidth(cols, width);
        m_grid->SetDefaultColumnWidth(cols, def);
        m_grid->viewport()->update();
        break;
    }
    case ID_NORMALIZE:
        if (focus.col > 0) {
            // Starts below the header row, so the language name is not normalized. Unchanged cells
            // are not written.
            for (int r = 1; r < rows; ++r) {
                const QString text = m_grid->GetItemText(r, focus.col);
                const QString normal = Normalize(text);
                if (normal != text) {
                    m_grid->SetItemText(r, focus.col, normal);
                    m_grid->viewport()->update();
                }
            }
            m_grid->SetFocusCell(focus.row, focus.col);
        }
        break;
    case ID_ADD_TO_NAMES:
        // The possible names of pieces take the column's new names.
        if (auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams()); params != nullptr && focus.col > 0) {
            QStringList names;
            for (int r = 1; r < rows; ++r)
                names << m_grid->GetItemText(r, focus.col);
            // The piece name operand may get its first values: the
            // masters offer them at once.
            if (params->m_defaultValues.AddPieceNames(names) > 0)
                params->ApplyDefaultOperandTables();
        }
        break;
    default: break;
    }
}

void CICDlgDictionary::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter end a cell edit instead of closing the dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The grid gets the character codes, 27 for Esc and 13 for both Enter keys. The return
        // below applies without grid focus too, so these keys do not reach QDialog, which would
        // close on Esc.
        if (m_grid->hasFocus())
            m_grid->OnChar(event->key() == Qt::Key_Escape ? 27 : 13);
        return;
    }
    if (m_grid->hasFocus()) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (ctrl && (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
            m_grid->OnEditCopy();
            return;
        }
        if ((ctrl && event->key() == Qt::Key_V) || (shift && event->key() == Qt::Key_Insert)) {
            m_grid->OnEditPaste();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- piece properties

CICDlgGridDetalInfo::CICDlgGridDetalInfo(QWidget* parent) : CDlgGrid(parent)
{
    setWindowTitle(kv::LoadStr(3163));
    SetExtraButton(0, kv::LoadStr(16842));
    SetExtraButton(1, kv::LoadStr(16843));
}

void CICDlgGridDetalInfo::OnInitDialog()
{
    // Searches by name unless the caller has already set a field.
    if (m_pLocateField == nullptr && m_pDataSet != nullptr)
        SetLocateField(m_pDataSet->GetFieldByName(QStringLiteral("Name")));
}

void CICDlgGridDetalInfo::OnExtraButton(int index)
{
    if (m_pDataSet == nullptr)
        return;
    // The indexes are those given to SetExtraButton in the constructor. m_arClassOrder outlives
    // the click, so a later grouping keeps the class order of the first and adds new classes at
    // its end.
    if (index == 0)
        SortByName(*m_pDataSet);
    else if (index == 1)
        GroupByClass(*m_pDataSet, m_arClassOrder);
}

namespace {

// Reads by record pointer and so leaves the current record alone; the sorts move it only for a
// real exchange.
QString TextOf(CICDataSet& table, CICField* field, int row)
{
    return field->GetAsString(table.GetRecordPtr(row));
}

} // namespace

// A bubble sort from the bottom: pass i brings the smallest remaining name up to row i. C, A, B
// becomes A, C, B after the first pass and A, B, C after the second. The strict comparison keeps
// records with equal names in their order. Names compare by character code, not by the rules of a
// language.
void CICDlgGridDetalInfo::SortByName(CICDataSet& table)
{
    CICField* name = table.GetFieldByName(QStringLiteral("Name"));
    if (name == nullptr)
        return;
    const int n = table.GetNumRecords();
    for (int i = 0; i < n; ++i)
        for (int j = n - 1; j > i; --j)
            if (TextOf(table, name, j - 1) > TextOf(table, name, j)) {
                // MoveRecordUp works on the current record, so the lower one of the pair is
                // selected first.
                table.GotoRecord(j);
                table.MoveRecordUp();
            }
}

// Brings records of one class together, in the order of classOrder, which is extended here by
// classes it lacks in order of appearance. Since a swap needs two different classes, records
// within a class keep their order, so a sort by name done before survives inside each group.
void CICDlgGridDetalInfo::GroupByClass(CICDataSet& table, QStringList& classOrder)
{
    CICField* cls = table.GetFieldByName(QStringLiteral("Class"));
    if (cls == nullptr)
        return;
    const int n = table.GetNumRecords();
    for (int r = 0; r < n; ++r) {
        const QString text = TextOf(table, cls, r);
        if (!classOrder.contains(text))
            classOrder << text;
    }
    QStringList handled;
    for (const QString& c : classOrder) {
        int p = 0;
        // Groups already handled fill the top rows; p is the first row after them, and the moves
        // below stay at or under it.
        while (p < n && handled.contains(TextOf(table, cls, p)))
            ++p;
        // Each pass lifts records of class c past neighbours of other classes. For classes X, Y,
        // X, Y and c = X, the first pass exchanges rows 1 and 2 and gives X, X, Y, Y. A listed
        // class without records moves nothing.
        for (int q = p; q < n; ++q)
            for (int j = n - 1; j > q; --j)
                if (TextOf(table, cls, j - 1) != c && TextOf(table, cls, j) == c) {
                    table.GotoRecord(j);
                    table.MoveRecordUp();
                }
        handled << c;
    }
}

