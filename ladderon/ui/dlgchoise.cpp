/*
 * Runs two list dialogs built from the same MakeList parts: one offers set files, the other the
 * tables of a set. The caller fills the public input members first; the first show runs
 * OnInitDialog, which loads the list, and accept turns the current row into the output member.
 */
#include "ladderon/ui/dlgchoise.h"

#include "ladderon/ladderondoc.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/ladderonhelp.h"
#include "model/ladderon.h"
#include "platform/strings.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Also gives the dialog its layout, so the dialog must not have one yet.
QListWidget* MakeList(QDialog* dialog, int id)
{
    auto* list = new QListWidget(dialog);
    list->setObjectName(QString::number(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addLayout(ladderon::MakeOkCancel(dialog).row);
    // A double click on a line is OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, [dialog] { dialog->accept(); });
    return list;
}

} // namespace

// ---------------------------------------------------------------- set files

CDlgChoiseFile::CDlgChoiseFile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("132"));
    setWindowTitle(QStringLiteral("Выберите типовой набор размерных признаков"));
    m_list = MakeList(this, IDC_LIST);
    ladderon::AddHelpKey(this, kHelpContext);
    resize(420, 360);
}

void CDlgChoiseFile::showEvent(QShowEvent* event)
{
    // Filled once: a caller may run OnInitDialog before showing, and a later show keeps the list
    // and its selection.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgChoiseFile::OnInitDialog()
{
    m_bInit = true;
    m_files.clear();
    m_list->clear();
    if (!m_strFolder.isEmpty())
        m_files.AddDir(m_strFolder, QStringLiteral("*.grd"), false, CFileInfoArray::orderPathAsc, false);
    m_list->addItem(kv::LoadStr(IDS_NEW_SET));
    for (const CFileInfo& file : m_files)
        m_list->addItem(file.GetFileTitle());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void CDlgChoiseFile::accept()
{
    const int p = m_list->currentRow();
    // Row 0 is the new set, so the files are shifted by one: row 3 is m_files[2]. Row 0 and no row
    // at all (-1) both give an empty path.
    m_strPath = p > 0 && p - 1 < m_files.size() ? m_files[p - 1].m_strFilePath : QString();
    QDialog::accept();
}

// ---------------------------------------------------------------- tables

CDlgChoiseTable::CDlgChoiseTable(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("131"));
    setWindowTitle(QStringLiteral("Все таблицы"));
    m_list = MakeList(this, IDC_LIST);
    ladderon::AddHelpKey(this, kHelpContext);
    resize(560, 360);
}

void CDlgChoiseTable::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgChoiseTable::OnInitDialog()
{
    m_bInit = true;
    m_list->clear();
    for (int i = 0; m_pLadderon != nullptr && i < m_pLadderon->GetTableCount(); ++i)
        m_list->addItem(CLadderonDoc::TableListLine(*m_pLadderon, i));
    // With five tables, 7 is cut to 4; with an empty list it becomes -1.
    if (m_nTable >= m_list->count())
        m_nTable = m_list->count() - 1;
    if (m_list->count() > 0)
        m_list->setCurrentRow(m_nTable);
}

void CDlgChoiseTable::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // The current line can be unselected, so both are checked before its row counts as the choice.
    m_nTable = item != nullptr && item->isSelected() ? m_list->row(item) : -1;
    QDialog::accept();
}
