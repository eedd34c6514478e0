/*
 * Lets the user pick one set out of a DOS file and a scale factor for it. LoadFile reads the file
 * into the record list that DosSizeSignRecords returns, and the dialog shows just the names from
 * it. The dialog itself imports nothing: after OK the caller takes m_strName and m_dFactor from
 * the dialog and the records from that shared list. The list's m_strPath carries the file's path
 * from one opening of the dialog to the next.
 */
#include "ladderon/ui/dlgdosimport.h"

#include "ladderon/dossizesign.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/ladderonhelp.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgDosImport::CDlgDosImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("133"));
    setWindowTitle(QStringLiteral("Импорт DOS-набора"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Путь к DOS-файлу"), this), 0, 0, 1, 2);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QString::number(IDC_PATH));
    grid->addWidget(m_path, 1, 0);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    choose->setObjectName(QString::number(IDC_BROWSE));
    // Push buttons in a QDialog are auto-default, so without this Enter in an edit could open the
    // file dialog.
    choose->setAutoDefault(false);
    grid->addWidget(choose, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Типовые наборы размерных признаков"), this), 2, 0, 1, 2);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    grid->addWidget(m_list, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Масштабный множитель"), this), 4, 0, 1, 2);
    m_factor = new QLineEdit(QStringLiteral("0.01"), this);
    m_factor->setObjectName(QString::number(IDC_FACTOR));
    grid->addWidget(m_factor, 5, 0);
    layout->addLayout(grid);
    const ladderon::OkCancel buttons = ladderon::MakeOkCancel(this, IDC_OK, 2, QStringLiteral("Cancel"), false);
    layout->addLayout(buttons.row);
    connect(choose, &QPushButton::clicked, this, &CDlgDosImport::OnBrowse);
    connect(buttons.ok, &QPushButton::clicked, this, &CDlgDosImport::OnButtonOk);
    ladderon::AddHelpKey(this, kHelpContext);

    resize(480, 400);
}

void CDlgDosImport::showEvent(QShowEvent* event)
{
    // A dialog can get more than one show event; the flag keeps a later one from resetting the
    // path and the list.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgDosImport::OnInitDialog()
{
    m_bInit = true;
    m_path->setText(DosSizeSignRecords().m_strPath);
    LoadFile();
}

void CDlgDosImport::LoadFile()
{
    m_list->clear();
    const QString path = m_path->text();
    // Remembered apart from the edit, whose text may change afterwards without a load; OnButtonOk
    // stores this path, not the typed one.
    m_strLoaded = path;
    if (path.isEmpty())
        return;
    DosSizeSignRecords().LoadFile(path);
    m_list->addItems(DosSizeSignRecords().Names());
}

void CDlgDosImport::OnBrowse()
{
    // "*.*" is every file, also one without an extension.
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("*.* (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    if (path.isEmpty())
        return;
    m_path->setText(path);
    LoadFile();
}

void CDlgDosImport::OnButtonOk()
{
    if (!m_bInit)
        OnInitDialog();
    QListWidgetItem* item = m_list->currentItem();
    // A list widget can have a current item that is not selected, so both are asked before the
    // name is taken.
    if (item == nullptr || !item->isSelected()) {
        kv::MessageBoxId(IDS_NOTHING_CHOSEN, kv::MsgOk);
        return;
    }
    m_strName = item->text();
    DosSizeSignRecords().m_strPath = m_strLoaded;
    bool ok = false;
    const double factor = kv::ParseDouble(m_factor->text().trimmed(), &ok);
    // m_dFactor is written after this check, so text that is no number keeps the dialog open and
    // the old factor in place.
    if (!ok) {
        kv::MessageBoxId(IDP_PARSE_REAL, kv::MsgOk | kv::MsgIconWarning);
        m_factor->setFocus();
        return;
    }
    m_dFactor = factor;
    accept();
}
