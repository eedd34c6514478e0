/*
 * These dialogs are built in code, with controls named by number so they can be found by object
 * name. The module list works on the document directly, and its buttons take effect at once. The
 * others hold their values in public fields: the caller sets them, exec() of the operator and text
 * dialogs copies them to the controls, and accept() copies them back. The macro dialog has no such
 * step, as a click on a picture both chooses and closes.
 */
#include "vuredaruzaz/ui/algdialogs.h"

#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/ui/dialogparts.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Red is in the low byte and blue in the third, so 0xFF8000 gives red 0, green 128, blue 255.
// PickColour packs in the same order.
QColor AlgDialogColour(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

// ------------------------------------------------------------ called modules

CICDlgStrListValueModules::CICDlgStrListValueModules(CVuredaruzazDoc* document, QWidget* parent)
    : CICDlgStrListValue(parent), m_pDocument(document)
{
    m_strPrompt = kv::LoadStr(IDS_PROMPT);
    m_strCaption = kv::LoadStr(IDS_CAPTION);
    m_nHelpContext = HELP_CONTEXT;
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* row = new QHBoxLayout;
    // The order matters: the connections below take the buttons by index, 0 to 3.
    const std::pair<int, const char*> buttons[] = {
        {1085, "Удалить"}, {4644, "Выделить все"}, {1364, "Отменить"}, {1363, "Экспорт"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::number(id));
        row->addWidget(button);
        m_buttons << button;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(row);
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { ClearSelection(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { ExportSelected(); });
    // The list's own Cancel is "Выход" here, and hidden: what the buttons
    // did is done, so nothing may look as if it could be taken back.
    if (auto* exit = findChild<QPushButton*>(QStringLiteral("2"))) {
        exit->setText(QStringLiteral("Выход"));
        // Appended fifth, so it has index 4, which OnInitDialog hides. It keeps its object name,
        // so Button(2) finds it too.
        m_buttons << exit;
    }
}

QPushButton* CICDlgStrListValueModules::Button(int id) const
{
    for (QPushButton* b : m_buttons)
        if (b->objectName() == QString::number(id))
            return b;
    return nullptr;
}

QString CICDlgStrListValueModules::ShownPath(const QString& path, const QString& algorithmPath)
{
    // The folder is cut off by length alone, so it needs its closing separator: "c:\alg\" turns
    // "C:\Alg\sub\a" into "sub\a", while "c:\alg" would leave "\sub\a".
    if (!algorithmPath.isEmpty() && path.startsWith(algorithmPath, Qt::CaseInsensitive))
        return path.mid(algorithmPath.size());
    return path;
}

QStringList CICDlgStrListValueModules::ModuleTexts(const CVuredaruzazDoc& document, const QString& algorithmPath)
{
    QStringList texts;
    for (const auto& called : document.m_arCalled)
        texts << ShownPath(called->GetFileName(), algorithmPath);
    return texts;
}

void CICDlgStrListValueModules::OnInitDialog()
{
    // The fifth entry exists only if the constructor found the base dialog's button "2".
    if (m_buttons.size() > 4)
        m_buttons[4]->hide();
}

void CICDlgStrListValueModules::RemoveSelected()
{
    if (m_pDocument == nullptr)
        return;
    // From the last selected upward, so the earlier indexes stay valid.
    for (int i = m_list->count() - 1; i >= 0; --i) {
        if (!m_list->item(i)->isSelected())
            continue;
        // Row i serves as the index in the document and in m_arChoices alike, so both must keep
        // the order of the list. With rows 1 and 3 selected, 3 goes first and row 1 still means
        // the same module.
        m_pDocument->DeleteCalledAlgorithm(i);
        m_arChoices.removeAt(i);
        m_pDocument->SetModifiedFlag();
    }
    // Refilled only after the loop, because the selection is read from the list's items and
    // clear() destroys them.
    m_list->clear();
    m_list->addItems(m_arChoices);
}

void CICDlgStrListValueModules::SelectAll()
{
    if (m_pDocument != nullptr)
        m_list->selectAll();
}

void CICDlgStrListValueModules::ClearSelection()
{
    if (m_pDocument != nullptr)
        m_list->clearSelection();
}

void CICDlgStrListValueModules::ExportSelected()
{
    if (m_pDocument == nullptr)
        return;
    CDirDialog browser;
    browser.m_strWindowTitle = kv::LoadStr(IDS_EXPORT_FOLDER);
    browser.m_strTitle = browser.m_strWindowTitle;
    if (!browser.DoBrowse(this))
        return;
    QString folder = browser.m_strPath;
    // Drops closing separators, so "D:\out\\" becomes "D:\out". The size test keeps a lone "/",
    // the root folder, from becoming empty.
    while (folder.endsWith(QLatin1Char('\\')) || (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    for (int i = 0; i < m_list->count(); ++i) {
        if (!m_list->item(i)->isSelected())
            continue;
        m_pDocument->ExportCalledAlgorithm(i, folder);
        m_pDocument->SetModifiedFlag();
    }
}

// ------------------------------------------------------------ operator properties

CICDlgOperatorProperties::CICDlgOperatorProperties(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Свойства оператора"));
    auto* layout = new QVBoxLayout(this);
    m_main = new QCheckBox(QStringLiteral("Основной оператор"), this);
    m_main->setObjectName(QStringLiteral("1392"));
    m_highlight = new QCheckBox(QStringLiteral("Выделить цветом"), this);
    m_highlight->setObjectName(QStringLiteral("1393"));
    m_sample = new QLineEdit(this);
    m_sample->setObjectName(QStringLiteral("1386"));
    m_sample->setReadOnly(true);
    m_colourButton = new QPushButton(QStringLiteral("Задать цвет"), this);
    m_colourButton->setObjectName(QStringLiteral("1394"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_sample);
    row->addWidget(m_colourButton);
    layout->addWidget(m_main);
    layout->addWidget(m_highlight);
    layout->addLayout(row);
    layout->addLayout(kv::DialogOkCancel(this));
    connect(m_highlight, &QCheckBox::toggled, this, [this](bool on) {
        m_sample->setVisible(on);
        m_colourButton->setVisible(on);
    });
    // The lambda drops the button's checked argument, so PickColour gets its default null and
    // opens the colour dialog.
    connect(m_colourButton, &QPushButton::clicked, this, [this] { PickColour(); });
}

void CICDlgOperatorProperties::ShowColour()
{
    // Base is the role a line edit paints its background with. Changing a copy of the current
    // palette keeps the other roles.
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::Base, AlgDialogColour(m_nColour));
    m_sample->setPalette(palette);
    m_sample->update();
}

void CICDlgOperatorProperties::Initialise()
{
    m_main->setChecked(m_bMain != 0);
    m_highlight->setChecked(m_bHighlight != 0);
    // Set here as well as in the toggled handler: setChecked emits toggled only on a change, so a
    // box that starts and stays unchecked would leave the sample and button visible.
    m_sample->setVisible(m_bHighlight != 0);
    m_colourButton->setVisible(m_bHighlight != 0);
    ShowColour();
}

int CICDlgOperatorProperties::exec()
{
    Initialise();
    return QDialog::exec();
}

void CICDlgOperatorProperties::PickColour(const uint32_t* chosen)
{
    if (chosen != nullptr) {
        m_nColour = *chosen;
    } else {
        const QColor c = QColorDialog::getColor(AlgDialogColour(m_nColour), this);
        // A cancelled colour dialog returns an invalid colour, and the old one stays.
        if (!c.isValid())
            return;
        // The reverse of AlgDialogColour: red 255, green 128, blue 0 gives 0x0080FF. Alpha is
        // dropped.
        m_nColour = uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
    }
    ShowColour();
}

void CICDlgOperatorProperties::accept()
{
    // Only the two flags are taken here. PickColour has already stored m_nColour, which therefore
    // keeps a new colour even after Cancel.
    m_bMain = m_main->isChecked() ? 1 : 0;
    m_bHighlight = m_highlight->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ------------------------------------------------------------ macro operations

const unsigned CICDlgMacros::kCaptionIds[CICDlgMacros::MACRO_COUNT] = {3159, 19001, 3171, 3162, 3172, 16901,
                                                                      3187,  3188, 3163, 16865, 16881};

CICDlgMacros::CICDlgMacros(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Макрооперации"));
    kv::SetHelpContext(this, HELP_CONTEXT);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < MACRO_COUNT; ++i) {
        m_buttons[i] = new QPushButton(this);
        m_buttons[i]->setObjectName(QString::number(1148 + i));
        m_buttons[i]->setMinimumSize(64, 64);
        m_buttons[i]->setIconSize(QSize(56, 56));
        auto* caption = new QLabel(kv::LoadStr(kCaptionIds[i]), this);
        caption->setObjectName(QString::number(1439 + i));
        caption->setWordWrap(true);
        // Six macros to a row, each taking two grid rows, picture above caption: i = 7 puts its
        // button at row 2, column 1 and its caption at row 3.
        grid->addWidget(m_buttons[i], (i / 6) * 2, i % 6);
        grid->addWidget(caption, (i / 6) * 2 + 1, i % 6);
        // i is captured by value, so each button keeps its own index. Closing without a click
        // leaves m_nChoice as it was, -1 in a new dialog.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] {
            m_nChoice = i;
            QDialog::accept();
        });
    }
}

void CICDlgMacros::SetPictureFolder(const QString& folder)
{
    for (int i = 0; i < MACRO_COUNT; ++i) {
        // The name is joined straight to the folder, which must end with a separator.
        const QPixmap picture(kv::Sprintf(QStringLiteral("%sMACRO%d.bmp"), folder, i));
        m_buttons[i]->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    }
}

// ------------------------------------------------------------ text insertion

CDlgInsertString::CDlgInsertString(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Вставка текста в алгоритм"));
    kv::SetHelpContext(this, HELP_CONTEXT);
    auto* layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1095"));
    m_blank = new QCheckBox(QStringLiteral("Поставить впереди пробел"), this);
    m_blank->setObjectName(QStringLiteral("1096"));
    layout->addWidget(m_edit);
    layout->addWidget(m_blank);
    layout->addLayout(kv::DialogOkCancel(this, QStringLiteral("Вставить")));
}

void CDlgInsertString::Initialise()
{
    m_edit->setText(m_strText);
    // The box starts from m_bLeadingBlankInitial, but accept() writes m_bLeadingBlank, so the
    // answer doesn't change the starting state of the next exec().
    m_blank->setChecked(m_bLeadingBlankInitial != 0);
}

int CDlgInsertString::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgInsertString::accept()
{
    // The blank is not added to the text; the caller gets it as a separate flag.
    m_strText = m_edit->text();
    m_bLeadingBlank = m_blank->isChecked() ? 1 : 0;
    QDialog::accept();
}
