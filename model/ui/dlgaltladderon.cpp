/*
 * Edits a list of alternative sets, each a pair of a standard set's name and a correspondence
 * table's name. The list dialog changes the caller's list through CICAltSetList as each command
 * runs and keeps the rows of m_listBox in the same order, so a row number is also an index into
 * the list. Adding and changing go through AskSet, which runs the smaller dialog for one pair. The
 * caller sets m_pList before the first show, because the rows are filled just once.
 */
#include "model/ui/dlgaltladderon.h"

#include "model/model.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/modeluicommon.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/listselection.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

CICDlgAltModelLadderon::CICDlgAltModelLadderon(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Альтернативные обмеры"));
    kv::SetHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(this);
    m_accordance = new QLineEdit(this);
    m_name->setReadOnly(true);
    m_accordance->setReadOnly(true);
    auto* chooseSet = new QPushButton(QStringLiteral("..."), this);
    auto* chooseTable = new QPushButton(QStringLiteral("..."), this);
    layout->addWidget(new QLabel(QStringLiteral("Название стандарта"), this), 0, 0);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(chooseSet, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Таблица соответствий"), this), 1, 0);
    layout->addWidget(m_accordance, 1, 1);
    layout->addWidget(chooseTable, 1, 2);
    layout->addWidget(kvmodelui::OkCancel(this), 2, 0, 1, 3);
    connect(chooseSet, &QPushButton::clicked, this, &CICDlgAltModelLadderon::OnChooseSet);
    connect(chooseTable, &QPushButton::clicked, this, &CICDlgAltModelLadderon::OnChooseAccordance);
}

void CICDlgAltModelLadderon::showEvent(QShowEvent* event)
{
    // The caller fills m_strName and m_strAccordanceName after construction, so the fields can
    // take them no earlier than here.
    UpdateData();
    QDialog::showEvent(event);
}

void CICDlgAltModelLadderon::UpdateData()
{
    // Copies one way, from the strings to the fields. The fields are read-only, so nothing ever
    // has to be read back from them.
    m_name->setText(m_strName);
    m_accordance->setText(m_strAccordanceName);
}

void CICDlgAltModelLadderon::OnChooseSet()
{
    QString name;
    // An empty name counts as no choice, and the earlier one is kept.
    if (kvmodelui::ChooseStandardSet(this, name) && !name.isEmpty())
        m_strName = name;
    UpdateData();
}

void CICDlgAltModelLadderon::OnChooseAccordance()
{
    // The choice of the tables' own dialog; its new-table entry names none.
    CICDlgChoiseAccordance choice(this);
    QString path;
    if (kvmodelui::RunFileChoice(choice, path)) {
        const QString name = QFileInfo(path).completeBaseName();
        // The new-table entry returns an empty path and so an empty base name; the table chosen
        // before then stays.
        if (!name.isEmpty())
            m_strAccordanceName = name;
    }
    UpdateData();
}

// ---------------------------------------------------------------- list

CICDlgAltModelLadderonList::CICDlgAltModelLadderonList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Альтернативные параметры размножения"));
    auto* layout = new QGridLayout(this);
    m_listBox = new QListWidget(this);
    layout->addWidget(m_listBox, 0, 0, 7, 1);
    kvmodelui::AddButtons(this, layout,
                          {{"Добавить", [this] { OnAdd(); }},
                           {"Удалить", [this] { OnRemove(); }},
                           {"Изменить", [this] { OnChange(); }},
                           {"Вверх", [this] { OnUp(); }},
                           {"Вниз", [this] { OnDown(); }}},
                          0, 1, 1);
    layout->addWidget(kvmodelui::OkCancel(this, Qt::Vertical), 5, 1);
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this] {
        // Guards against accepting with no row selected, since accept would store that as the
        // choice.
        if (SelectedRow() >= 0)
            accept();
    });
}

void CICDlgAltModelLadderonList::showEvent(QShowEvent* event)
{
    // A later show keeps the rows and the selection as they are instead of filling the list again.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgAltModelLadderonList::OnInitDialog()
{
    // Set before the null check, so a dialog first shown without a list stays empty even if
    // m_pList is assigned later.
    m_bInit = true;
    m_listBox->clear();
    if (m_pList == nullptr)
        return;
    CICAltSetList list(*m_pList);
    for (int i = 0; i < list.GetCount(); ++i)
        m_listBox->addItem(list.GetEntryText(i));
}

bool CICDlgAltModelLadderonList::AskSet(QString& name, QString& accordance)
{
    CICDlgAltModelLadderon dialog(this);
    dialog.m_strName = name;
    dialog.m_strAccordanceName = accordance;
    // The caller's strings are written only after OK. What was picked before a cancel stays in the
    // local dialog and is dropped with it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.m_strName;
    accordance = dialog.m_strAccordanceName;
    return true;
}

void CICDlgAltModelLadderonList::OnAdd()
{
    QString name, accordance;
    if (m_pList == nullptr || !AskSet(name, accordance))
        return;
    // Must read like the text of GetEntryText, which fills the other rows, or the row would change
    // its look on the next move or edit.
    m_listBox->addItem(name + QStringLiteral("    ") + accordance);
    const int index = CICAltSetList(*m_pList).Add(name, accordance);
    m_listBox->setCurrentRow(index);
}

int CICDlgAltModelLadderonList::SelectedRow() const
{
    return kv::SelectedListRow(m_listBox);
}

void CICDlgAltModelLadderonList::OnRemove()
{
    const int index = SelectedRow();
    if (m_pList == nullptr || index < 0 || !CICAltSetList(*m_pList).Remove(index))
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_listBox->takeItem(index);
    // The count is already one less. Removing row 2 of three selects row 1, removing row 0 of
    // three selects the new row 0, and removing the only row gives -1, no selection.
    m_listBox->setCurrentRow(std::min(index, m_listBox->count() - 1));
}

void CICDlgAltModelLadderonList::OnChange()
{
    const int index = SelectedRow();
    // The upper bound is checked here because the next step indexes the list directly.
    if (m_pList == nullptr || index < 0 || index >= int(m_pList->size()))
        return;
    CICModelLadderonAdd& set = *(*m_pList)[size_t(index)];
    // Copies, because AskSet writes into its arguments; the entry itself changes only through
    // Change below.
    QString name = set.m_strName, accordance = set.m_strAccordanceName;
    if (!AskSet(name, accordance))
        return;
    CICAltSetList list(*m_pList);
    list.Change(index, name, accordance);
    m_listBox->item(index)->setText(list.GetEntryText(index));
    m_listBox->setCurrentRow(index);
}

void CICDlgAltModelLadderonList::OnUp()
{
    const int index = SelectedRow();
    // The index is not checked here: MoveUp has to refuse both no selection and row 0, as rows
    // index and index - 1 are used next.
    if (m_pList == nullptr || !CICAltSetList(*m_pList).MoveUp(index))
        return;
    CICAltSetList list(*m_pList);
    // The widget items stay in place and just swap texts. Moving row 2 up rewrites rows 2 and 1,
    // and the selection follows the entry to row 1.
    m_listBox->item(index)->setText(list.GetEntryText(index));
    m_listBox->item(index - 1)->setText(list.GetEntryText(index - 1));
    m_listBox->setCurrentRow(index - 1);
}

void CICDlgAltModelLadderonList::OnDown()
{
    const int index = SelectedRow();
    // As in OnUp, the bounds are left to the list: MoveDown has to refuse the last row, or
    // item(index + 1) would be null.
    if (m_pList == nullptr || !CICAltSetList(*m_pList).MoveDown(index))
        return;
    CICAltSetList list(*m_pList);
    m_listBox->item(index)->setText(list.GetEntryText(index));
    m_listBox->item(index + 1)->setText(list.GetEntryText(index + 1));
    m_listBox->setCurrentRow(index + 1);
}

void CICDlgAltModelLadderonList::accept()
{
    // Stored before the base call, which closes the dialog and emits its signals, so a handler
    // already sees the choice. It is negative when OK is pressed with no row selected.
    m_nChosen = SelectedRow();
    QDialog::accept();
}

void CICDlgAltModelLadderonList::reject()
{
    // Clears the choice only. Additions, removals and moves already made in the caller's list are
    // not rolled back here.
    m_nChosen = -1;
    QDialog::reject();
}
