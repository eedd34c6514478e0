/*
 * Gives the model's dialogs their common questions and parts: asking for a text, number, list item
 * or standard set, listing a folder's files, and making buttons. Texts, items and sets go through
 * hooks kept in function statics, which must be filled before the first question; until then the
 * answer is false, as for Cancel. CICDlgChoiseFile lists the titles from FileTitles and rebuilds a
 * path from the chosen one, and RunFileChoice places and runs it.
 */
#include "model/ui/modeluicommon.h"

#include "model/model.h"
#include "model/ui/dlgdoublevalue.h"
#include "platform/ui/listselection.h"
#include "platform/ui/placement.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvmodelui {

TextHook& TextInput()
{
    // Made on the first call, so it is ready whatever order the source files are initialised in.
    // The caller installs a service by assigning to the returned reference.
    static TextHook hook;
    return hook;
}

ItemHook& ItemInput()
{
    static ItemHook hook;
    return hook;
}

// A service the program did not install is a fault of the program: it
// answers Cancel rather than a dialog of another kind.
template <class Hook>
bool Installed(const Hook& hook, const char* name)
{
    if (hook)
        return true;
    qWarning("kvmodelui: %s is not installed", name);
    // Stops only builds with assertions on; elsewhere the warning is all that shows before false
    // is returned.
    Q_ASSERT_X(false, "kvmodelui", name);
    return false;
}

bool AskText(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    // The test must stand first: calling an empty std::function throws.
    return Installed(TextInput(), "TextInput") && TextInput()(parent, caption, prompt, value);
}

bool AskNumber(QWidget* parent, const QString& caption, const QString& prompt, double& value)
{
    CICDlgDoubleValue dialog({caption, prompt}, value, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only on OK, so Cancel leaves the caller's number as it was.
    value = dialog.m_dValue;
    return true;
}

bool AskItem(QWidget* parent, const QString& caption, const QStringList& items, QString& chosen)
{
    return Installed(ItemInput(), "ItemInput") && ItemInput()(parent, caption, items, chosen);
}

QStringList FileTitles(const QString& folder, const QString& mask)
{
    QStringList titles;
    // QDir takes an empty path as the current directory, whose files would be listed instead.
    if (folder.isEmpty())
        return titles;
    // Hidden too: a set saved without a name is the file ".stdfrm".
    const QFileInfoList files =
        QDir(folder).entryInfoList({mask}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    // Only the last suffix is cut: "a.b.grd" gives "a.b", and ".stdfrm" gives an empty title.
    for (const QFileInfo& file : files)
        titles << file.completeBaseName();
    return titles;
}

SetChooser& StandardSetChooser()
{
    static SetChooser chooser;
    return chooser;
}

bool ChooseStandardSet(QWidget* parent, QString& name)
{
    return Installed(StandardSetChooser(), "StandardSetChooser")
        && StandardSetChooser()(parent, CICModelLadderon::GetFolder(), name);
}

std::vector<QPushButton*> AddButtons(QWidget* parent, QGridLayout* layout, const std::vector<ButtonSpec>& buttons,
                                     int row, int column, int perRow)
{
    std::vector<QPushButton*> made;
    int n = 0;
    for (const ButtonSpec& spec : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(spec.text), parent);
        // In a QDialog push buttons are auto-default, and Enter could press one of these instead
        // of OK.
        button->setAutoDefault(false);
        // With perRow 3 from cell (2, 1), the fifth button has n = 4 and lands in row 3, column 2.
        // perRow must not be 0.
        layout->addWidget(button, row + n / perRow, column + n % perRow);
        QObject::connect(button, &QPushButton::clicked, parent, spec.action);
        made.push_back(button);
        ++n;
    }
    return made;
}

QDialogButtonBox* OkCancel(QDialog* dialog, Qt::Orientation orientation)
{
    // The dialog owns the box; the caller only has to place it in a layout.
    auto* box = new QDialogButtonBox(orientation, dialog);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace kvmodelui

CICDlgChoiseFile::CICDlgChoiseFile(const QString& title, const QString& newEntry, const QString& extension,
                                   QWidget* parent)
    : QDialog(parent), m_strNewEntry(newEntry), m_strExtension(extension)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    layout->addWidget(kvmodelui::OkCancel(this));
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CICDlgChoiseFile::showEvent(QShowEvent* event)
{
    // Filled at the first showing, not in the constructor, because Folder() is pure virtual there.
    // A direct call of OnInitDialog before that counts as the filling.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgChoiseFile::OnInitDialog()
{
    m_bInit = true;
    // Kept so that accept() builds the path in the folder that was listed.
    m_strFolder = Folder();
    m_list->clear();
    if (!m_strNewEntry.isEmpty())
        m_list->addItem(m_strNewEntry);
    m_list->addItems(kvmodelui::FileTitles(m_strFolder, QStringLiteral("*.") + m_strExtension));
}

void CICDlgChoiseFile::accept()
{
    const int row = kv::SelectedListRow(m_list);
    // The first row that is a file. With a new entry, row 0 is below 1 and gives an empty path,
    // while row 1 is the first file.
    const int first = m_strNewEntry.isEmpty() ? 0 : 1;
    m_strPath = row < first ? QString()
                            : QDir(m_strFolder).filePath(m_list->item(row)->text() + QLatin1Char('.') + m_strExtension);
    QDialog::accept();
}

bool kvmodelui::RunFileChoice(CICDlgChoiseFile& dialog, QString& path)
{
    // A dialog that asks for its file before it is shown itself has no
    // place yet: the choice stands over the first shown window above it.
    QWidget* owner = dialog.parentWidget();
    while (owner != nullptr && !owner->isVisible())
        owner = owner->parentWidget();
    if (owner != nullptr && owner != dialog.parentWidget()) {
        // Not shown yet, the dialog needs its real size before it can be centred.
        dialog.adjustSize();
        kv::CentreIn(dialog, kv::PlacementArea(owner, dialog));
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Set on Cancel too, so callers must go by the returned value.
    path = dialog.m_strPath;
    return ok;
}
