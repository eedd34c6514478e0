#pragma once
// Small input services shared by the model's dialogs: a text, a number or
// a choice from a list. The number has its own dialog here; the text and
// the choice are the program's name and list dialogs, which it installs at
// start (a hook returns false for Cancel).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class QDialogButtonBox;
class QGridLayout;
class QPushButton;
class QListWidget;
class QWidget;

namespace kvmodelui {

using TextHook = std::function<bool(QWidget* parent, const QString& caption, const QString& prompt, QString& value)>;
using ItemHook = std::function<bool(QWidget* parent, const QString& caption, const QStringList& items, QString& chosen)>;

TextHook& TextInput();
ItemHook& ItemInput();

bool AskText(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
bool AskNumber(QWidget* parent, const QString& caption, const QString& prompt, double& value);
bool AskItem(QWidget* parent, const QString& caption, const QStringList& items, QString& chosen);

// The file titles of the files of a folder matching a mask, sorted.
QStringList FileTitles(const QString& folder, const QString& mask);
// The standard-set chooser: a ".grd" name of the size-sign folder. The
// program installs its set list dialog.
using SetChooser = std::function<bool(QWidget* parent, const QString& folder, QString& name)>;
SetChooser& StandardSetChooser();
bool ChooseStandardSet(QWidget* parent, QString& name);

// Push buttons placed in a grid layout, perRow to a row from (row, column),
// each running its action when clicked.
struct ButtonSpec
{
    const char* text;
    std::function<void()> action;
};
std::vector<QPushButton*> AddButtons(QWidget* parent, QGridLayout* layout, const std::vector<ButtonSpec>& buttons, int row, int column,
                int perRow);
// The commands of a dialog over the named files of a folder, "Новая" to
// "Удалить", followed by its own buttons.
template <class Dialog>
std::vector<ButtonSpec> NamedFileButtons(Dialog* dialog, std::initializer_list<ButtonSpec> more)
{
    std::vector<ButtonSpec> buttons = {
        {"Новая", [dialog] { dialog->OnNew(); }},
        {"Открыть", [dialog] { dialog->OnOpen(); }},
        {"Переименовать", [dialog] { dialog->OnRename(); }},
        {"Сохранить", [dialog] { dialog->OnSave(); }},
        {"Удалить", [dialog] { dialog->OnDelete(); }},
    };
    buttons.insert(buttons.end(), more.begin(), more.end());
    return buttons;
}

// "OK" and "Отмена" wired to the dialog's accept and reject.
QDialogButtonBox* OkCancel(QDialog* dialog, Qt::Orientation orientation = Qt::Horizontal);

} // namespace kvmodelui

// The choice of one file of a folder by its title, with a first entry for
// a new one: OK or a double click gives the chosen file's path, or an empty
// path for the new entry or no selection.
class CICDlgChoiseFile : public QDialog
{
    Q_OBJECT
public:
    // newEntry: the text of the first entry (none when empty); extension
    // without the dot.
    CICDlgChoiseFile(const QString& title, const QString& newEntry, const QString& extension,
                     QWidget* parent = nullptr);
    QString m_strPath;

    // The folder's files are listed from the folder source.
    void OnInitDialog();
    void accept() override;
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    virtual QString Folder() const = 0;
    QString m_strNewEntry;

private:
    QString m_strFolder;
    QString m_strExtension;
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};

namespace kvmodelui {
// Runs a file choice over the first shown window; false on Cancel.
bool RunFileChoice(CICDlgChoiseFile& dialog, QString& path);
} // namespace kvmodelui
