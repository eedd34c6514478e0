/*
 * Provides the modeless find and replace dialogs of a grid and the adapter through which the grid
 * view drives them. The view gets an adapter from MakeGridSearchDialog, gives it the grid, then
 * the columns, and then calls Create, which builds or reuses the dialog and shows it. The dialogs
 * do no searching themselves: before each action ReadFields copies the input fields into the
 * dialog's search object, which does the work. A hit travels back through the m_onFound callback,
 * which scrolls the grid to the found record.
 */
#include "vuredaruzaz/ui/findreplacedlg.h"

#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/gridview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// ReadFields stores the list's index unchanged as the search direction, so the order of the items
// has to agree with the direction values of CICTextGridSearch. Reordering the texts alone would
// make the search run the wrong way.
QComboBox* MakeDirectionList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("4079"));
    list->addItems({QStringLiteral("Вперед"), QStringLiteral("Назад"), QStringLiteral("Везде")});
    // Nothing chosen yet: "Везде".
    list->setCurrentIndex(CICTextGridSearch::Everywhere);
    return list;
}

QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    return button;
}
// The grid view's side of the two dialogs.
template <class Dialog>
class GridSearchAdapter : public CICGridSearchDialog
{
public:
    // The dialog may already have been deleted together with its Qt parent. The QPointer is null
    // then, and deleting null does nothing.
    ~GridSearchAdapter() override { delete m_dialog.data(); }
    // Drops the columns of the previous grid, so AddSearchColumn has to be called after this and
    // before Create.
    void SetGrid(CICDbGrid* grid) override
    {
        m_pGrid = grid;
        m_fields.clear();
    }
    void AddSearchColumn(int field) override { m_fields.push_back(field); }
    // A dialog that was closed but still exists counts as not created; Create shows that same
    // dialog again.
    bool IsWindowCreated() const override { return m_dialog != nullptr && m_dialog->isVisible(); }
    void Create(QWidget* parent) override
    {
        // A dialog that is only hidden is reused, which keeps the texts and options the user
        // entered. A new one is made the first time, or after the old one was deleted with its
        // parent window.
        if (m_dialog == nullptr)
            m_dialog = new Dialog(parent != nullptr ? parent->window() : nullptr);
        m_dialog->SetGrid(m_pGrid != nullptr ? m_pGrid->GetDataSet() : nullptr);
        for (int field : m_fields)
            m_dialog->AddSearchColumn(field);
        // The callbacks capture this pointer by value and not the adapter, so a later SetGrid
        // reaches the dialog only through another Create. The grid has to live as long as the
        // dialog can still search.
        CICDbGrid* grid = m_pGrid;
        // The data set is asked of the grid again at every search, so one exchanged while the
        // dialog is open is picked up.
        m_dialog->FollowGrid([grid] { return grid != nullptr ? grid->GetDataSet() : nullptr; });
        m_dialog->Search().m_onFound = [grid] {
            // Records are counted without the fixed rows but grid rows with them: record 5 under
            // one fixed row is row 6.
            if (grid != nullptr && grid->GetDataSet() != nullptr)
                grid->EnsureVisible(grid->GetDataSet()->GetCurRecord() + grid->GetFixedRowCount(), 1);
        };
        m_dialog->setModal(false);
        m_dialog->show();
        // Also when it is open already behind the program's window: what
        // the user types next is meant for it.
        m_dialog->raise();
        m_dialog->activateWindow();
    }

private:
    QPointer<Dialog> m_dialog;
    CICDbGrid* m_pGrid = nullptr;
    std::vector<int> m_fields;
};
} // namespace

// Returns null for an id other than the two dialogs', so the caller has to test the result. The
// caller owns the adapter, and the adapter deletes its dialog.
std::unique_ptr<CICGridSearchDialog> MakeGridSearchDialog(unsigned dialogId)
{
    if (dialogId == IDD_GRID_FIND)
        return std::make_unique<GridSearchAdapter<CICTextGridFindDlg>>();
    if (dialogId == IDD_GRID_REPLACE)
        return std::make_unique<GridSearchAdapter<CICTextGridReplaceDlg>>();
    return nullptr;
}

// ------------------------------------------------------------ find

CICTextGridFindDlg::CICTextGridFindDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Найти"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("4080"));
    m_wholeWord = new QCheckBox(QStringLiteral("Только слово целиком"), this);
    m_wholeWord->setObjectName(QStringLiteral("4081"));
    m_matchCase = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    m_matchCase->setObjectName(QStringLiteral("4082"));
    m_direction = MakeDirectionList(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Найти:"), m_find);
    form->addRow(QStringLiteral("Направление"), m_direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_wholeWord);
    layout->addWidget(m_matchCase);
    auto* buttons = new QHBoxLayout;
    QPushButton* find = Button(QStringLiteral("Найти"), "4025", this);
    // Enter in the text field starts the search.
    find->setDefault(true);
    QPushButton* close = Button(QStringLiteral("Закрыть"), "2", this);
    buttons->addStretch(1);
    buttons->addWidget(find);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, [this] { FindNext(); });
    // Closing only hides the dialog, so its fields are still filled when Create shows it again.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CICTextGridFindDlg::ReadFields()
{
    // The function is empty until FollowGrid has been called; the search then keeps the data set
    // it was given by SetGrid.
    if (m_dataSetNow)
        m_search.FollowDataSet(m_dataSetNow());
    m_search.m_strFind = m_find->text();
    m_search.m_bMatchCase = m_matchCase->isChecked();
    m_search.m_bWholeWord = m_wholeWord->isChecked();
    // A combo box without a selection reports -1, which is taken as Everywhere.
    m_search.m_nDirection = m_direction->currentIndex() < 0 ? CICTextGridSearch::Everywhere : m_direction->currentIndex();
}

// Reads the fields first, so text typed since the last search counts without any signal from the
// input field.
bool CICTextGridFindDlg::FindNext()
{
    ReadFields();
    return m_search.FindNext(true);
}

// ------------------------------------------------------------ replace

CICTextGridReplaceDlg::CICTextGridReplaceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Заменить"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("4080"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("4120"));
    m_wholeWord = new QCheckBox(QStringLiteral("Только слово целиком"), this);
    m_wholeWord->setObjectName(QStringLiteral("4117"));
    m_matchCase = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    m_matchCase->setObjectName(QStringLiteral("4118"));
    // The list sets its starting index before the change signal is connected below, so building
    // the dialog does not reset the search.
    m_direction = MakeDirectionList(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Найти"), m_find);
    form->addRow(QStringLiteral("Заменить"), m_replace);
    form->addRow(QStringLiteral("Направление"), m_direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_wholeWord);
    layout->addWidget(m_matchCase);
    auto* buttons = new QHBoxLayout;
    QPushButton* next = Button(QStringLiteral("Найти далее"), "4115", this);
    QPushButton* replace = Button(QStringLiteral("Заменить"), "4116", this);
    // Enter replaces in this dialog, whereas in the find dialog it searches.
    replace->setDefault(true);
    QPushButton* all = Button(QStringLiteral("Заменить все"), "4114", this);
    QPushButton* close = Button(QStringLiteral("Закрыть"), "2", this);
    for (QPushButton* b : {next, replace, all, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(replace, &QPushButton::clicked, this, [this] { Replace(); });
    connect(all, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A change of the options starts the search again.
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this] { m_search.Reset(); });
    connect(m_wholeWord, &QCheckBox::toggled, this, [this] { m_search.Reset(); });
    // The two text fields have no such connection: an edit there reaches the search only through
    // ReadFields, at the next button press.
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { m_search.Reset(); });
}

// Works as in the find dialog, with the replacement text added. It has to run before each of the
// three actions, or the search would use the values of the previous press.
void CICTextGridReplaceDlg::ReadFields()
{
    if (m_dataSetNow)
        m_search.FollowDataSet(m_dataSetNow());
    m_search.m_strFind = m_find->text();
    m_search.m_strReplace = m_replace->text();
    m_search.m_bMatchCase = m_matchCase->isChecked();
    m_search.m_bWholeWord = m_wholeWord->isChecked();
    m_search.m_nDirection = m_direction->currentIndex() < 0 ? CICTextGridSearch::Everywhere : m_direction->currentIndex();
}

bool CICTextGridReplaceDlg::FindNext()
{
    ReadFields();
    return m_search.FindNext(true);
}

void CICTextGridReplaceDlg::Replace()
{
    ReadFields();
    m_search.Replace();
}

// Passes on the number returned by the search; the button's handler ignores it, so it matters only
// to a direct caller.
int CICTextGridReplaceDlg::ReplaceAll()
{
    ReadFields();
    return m_search.ReplaceAll();
}
