/*
 * Builds the step-by-step dialogs that collect what a new algorithm needs, either from scratch or
 * from an existing algorithm file. A wizard keeps an ordered page list beside a stacked widget:
 * going forward asks the current page to check its input, then moves to the page after it or
 * accepts the dialog on the last one. Pages keep their values in their own widgets, and the wizard
 * reads them there when the summary or an operand is asked for. The size-sign page holds the
 * loaded set, which the trio page shares through a pointer, and it rebuilds the page list after
 * itself each time it is left. Checks and text formatting are left to the WizardRules functions,
 * while the pages show refusals and place the focus.
 */
#include "vuredaruzaz/ui/wizarddlgs.h"

#include "geometry/messagefunctions.h"
#include "interpreter/algorithm.h"
#include "model/ladderon.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/nametemplet.h"
#include "settings/paramscommon.h"
#include "settings/registry.h"
#include "tabulon/field.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The control number becomes the object name, so a field can be found by it. Numbers are not
// unique across pages: 1277 is the sheet height and also the first position button, so look a
// field up from its page and not from the wizard.
QLineEdit* WizardEdit(QWidget* parent, int id, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(readOnly);
    return edit;
}

// The name and size fields select their whole text when they get the focus.
class WizardSelectAll : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The selection waits for the event loop's next turn, because the mouse press that gave
        // the focus would otherwise set the cursor afterwards and drop it. With the edit as the
        // timer's context, nothing runs if the edit is deleted first.
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        // False lets the edit handle the focus event itself as well.
        return false;
    }
};

void WizardSelectOnFocus(QLineEdit* edit)
{
    // The filter is a child of the edit it watches, so it is deleted along with it.
    edit->installEventFilter(new WizardSelectAll(edit));
}

// Reads a number typed with either decimal separator: "12,5" becomes "12.5" and gives 12.5. Empty
// or unreadable text gives 0, also a grouped number such as "1,234.5", which turns into "1.234.5".
// The caller sees no separate error, so a bad entry reaches the range check as 0.
double WizardNumber(const QLineEdit* edit)
{
    QString text = edit->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}
} // namespace

// ------------------------------------------------------------ page

CICWizardPage::CICWizardPage(CICWizard* wizard, const QString& title, unsigned help)
    : QWidget(nullptr), m_pWizard(wizard), m_strTitle(title), m_nHelp(help)
{
    // F1 on the page opens the page's own topic.
    kv::SetHelpContext(this, help);
}

// Common end of a failed page check: the caller shows the reason through it and then returns false
// itself. The focus moves after the box is closed, and a null focus leaves it where it was.
void CICWizardPage::Refuse(const QString& message, QWidget* focus)
{
    QApplication::beep();
    kv::MessageBox(message, kv::MsgOk | kv::MsgIconInformation);
    if (focus != nullptr)
        focus->setFocus();
}

// ------------------------------------------------------------ wizard

CICWizard::CICWizard(int unitsCode, QWidget* parent) : QDialog(parent), m_units(CICWizardUnits::ForCode(unitsCode))
{
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_back = new QPushButton(QStringLiteral("< Назад"), this);
    m_next = new QPushButton(QStringLiteral("Далее >"), this);
    m_finish = new QPushButton(QStringLiteral("Готово"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {m_back, m_next, m_finish, cancel})
        row->addWidget(b);
    layout->addLayout(row);
    m_next->setDefault(true);
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    // Finish takes the same path as Next, so the last page's check runs too; Next accepts the
    // dialog when no page follows.
    connect(m_finish, &QPushButton::clicked, this, [this] { Next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Hook for the name the new-file page proposes on its first showing. This default proposes none,
// and the user starts with an empty field.
QString CICWizard::GetDefaultFileName(const QString& folder)
{
    (void)folder;
    return QString();
}

// Hook for the final page's text, asked for each time that page is shown, so an override should
// read the pages' present values and keep no copy.
QString CICWizard::GetSummary()
{
    return QString();
}

// Composed from the file page's fields at the time of the call, so it follows later edits. A
// wizard that has not set m_pFilePage gets an empty path.
QString CICWizard::GetNewFilePath() const
{
    return m_pFilePage != nullptr ? WizardRules::NewFilePath(m_pFilePage->Folder(), m_pFilePage->Name()) : QString();
}

// Appends to the order of steps. The stack takes a page only once, since a page that was removed
// from the order stays in the stack; the list has no such check, so remove a page before adding it
// again or it would appear twice.
void CICWizard::AddPage(CICWizardPage* page)
{
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_pages.append(page);
}

// Takes the page out of the order only. The stack still owns the widget and it keeps its contents,
// so it can come back through AddPage with what the user entered.
void CICWizard::RemovePage(CICWizardPage* page)
{
    m_pages.removeAll(page);
}

void CICWizard::Start()
{
    m_nCurrent = 0;
    ShowCurrent();
}

// Start runs before the window is shown, and it activates the first page. When that page opens a
// dialog of its own on activation, as the old-file page does with an empty path, that dialog comes
// up ahead of the wizard.
int CICWizard::exec()
{
    Start();
    return QDialog::exec();
}

void CICWizard::ShowCurrent()
{
    CICWizardPage* page = CurrentPage();
    if (page == nullptr)
        return;
    m_stack->setCurrentWidget(page);
    m_title->setText(page->Title());
    // Worked out on each showing, because the size-sign page may have made the list longer or
    // shorter since the last one.
    const bool last = m_nCurrent == m_pages.size() - 1;
    // A first page allows only Next; the final page Back and Finish.
    m_back->setEnabled(m_nCurrent > 0 && !page->m_bFirstPage);
    // The button that goes on is the default one. It is shown before the
    // other hides, so that the focus leaving the hidden one reaches it and
    // not "Отмена" (a focused button takes Enter).
    QPushButton* onward = last ? m_finish : m_next;
    QPushButton* hidden = last ? m_next : m_finish;
    onward->setVisible(true);
    onward->setDefault(true);
    if (hidden->hasFocus())
        onward->setFocus();
    hidden->setVisible(false);
    // Comes last, when the page is already the visible one and the buttons are settled: a page may
    // set the focus here or open a modal dialog.
    page->OnSetActive();
}

// False means the page refused, or there is none, and the wizard stays where it is. True means it
// moved on or was accepted.
bool CICWizard::Next()
{
    CICWizardPage* page = CurrentPage();
    if (page == nullptr || !page->OnWizardNext())
        return false;
    // The page may have changed the order after itself.
    const int index = int(m_pages.indexOf(page));
    // The index is looked up after OnWizardNext for the reason above. For example, the size-sign
    // page at index 1 of six drops the trio page: five remain, and index 2 is now the sheet page.
    if (index >= int(m_pages.size()) - 1) {
        accept();
        return true;
    }
    m_nCurrent = index + 1;
    ShowCurrent();
    return true;
}

// Goes back without checking the page being left; its input is checked when the user comes forward
// through it again. The earlier page gets OnSetActive once more, so that method must cope with
// repeated calls.
void CICWizard::Back()
{
    if (m_nCurrent <= 0)
        return;
    --m_nCurrent;
    ShowCurrent();
}

// ------------------------------------------------------------ file page

CICWizardPageFileNew::CICWizardPageFileNew(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Имя нового файла"), 10031)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(kv::LoadStr(IDS_LABEL), this);
    label->setObjectName(QStringLiteral("4666"));
    layout->addWidget(label);
    m_name = WizardEdit(this, 1287);
    WizardSelectOnFocus(m_name);
    layout->addWidget(m_name);
    m_folder = WizardEdit(this, 4730, true);
    layout->addWidget(m_folder);
    auto* button = new QPushButton(QStringLiteral("Чтобы выбрать другую папку, щелкните здесь"), this);
    button->setObjectName(QStringLiteral("4731"));
    button->setFlat(true);
    layout->addWidget(button);
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, [this] { ChooseFolder(); });
}

// Fills the fields on the first showing only, so a name or folder the user changed survives Back
// and Next.
void CICWizardPageFileNew::OnSetActive()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // The folder remembered by the algorithm dialogs, else AlgorithmPath.
    QString folder = m_pWizard->m_strInitialFolder;
    if (folder.isEmpty())
        if (const CICParamsCommon* params = GetAppParams())
            CRegistry(kv::RegHive::CurrentUser).ReadString(params->GetModuleKey(), QStringLiteral("LastAlgoritmFolder"), folder);
    if (folder.isEmpty())
        folder = CVuredaruzazDoc::Settings().algorithmPath;
    m_folder->setText(folder);
    // The folder field must be filled before this line, because Folder() reads it from there.
    m_name->setText(m_pWizard->GetDefaultFileName(Folder()));
    m_name->setFocus();
}

QString CICWizardPageFileNew::Name() const
{
    return m_name->text().trimmed();
}

QString CICWizardPageFileNew::Folder() const
{
    return m_folder->text();
}

// The folder field is read-only, so this is the way the user changes it. Cancelling the browser
// keeps the folder shown before. The name is not proposed again for the new folder.
void CICWizardPageFileNew::ChooseFolder()
{
    CDirDialog browser;
    browser.m_strWindowTitle = kv::LoadStr(IDS_CHOOSE_FOLDER);
    browser.m_strTitle = browser.m_strWindowTitle;
    browser.m_strSelDir = Folder();
    if (browser.DoBrowse(this))
        m_folder->setText(browser.m_strPath);
}

bool CICWizardPageFileNew::OnWizardNext()
{
    WizardRules::Field focus = WizardRules::FieldNone;
    const QString refusal = WizardRules::CheckNewFile(Folder(), Name(), &focus);
    if (!refusal.isEmpty()) {
        // The name is the page's one editable field, so the focus goes there whichever field the
        // rule reports.
        Refuse(refusal, m_name);
        return false;
    }
    // Stored only once the check has passed; a refused attempt leaves the earlier value.
    m_strFullPath = WizardRules::NewFilePath(Folder(), Name());
    return true;
}

// ------------------------------------------------------------ old-file page

CICWizardPageFileAlgOld::CICWizardPageFileAlgOld(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Выбор файла"), 10041)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(kv::LoadStr(IDS_LABEL), this);
    label->setObjectName(QStringLiteral("4666"));
    layout->addWidget(label);
    m_path = WizardEdit(this, 1242, true);
    layout->addWidget(m_path);
    auto* link = new QPushButton(kv::LoadStr(IDS_LINK), this);
    link->setObjectName(QStringLiteral("1292"));
    link->setFlat(true);
    layout->addWidget(link);
    layout->addStretch(1);
    connect(link, &QPushButton::clicked, this, [this] { ChooseFile(); });
}

QString CICWizardPageFileAlgOld::Path() const
{
    return m_path->text();
}

// Opens the file dialog by itself while no file is chosen. After a cancel the page stays with an
// empty path, and the link button opens the dialog again.
void CICWizardPageFileAlgOld::OnSetActive()
{
    if (Path().isEmpty())
        ChooseFile();
}

void CICWizardPageFileAlgOld::ChooseFile()
{
    // The old choice is dropped before the dialog opens, so cancelling leaves no file chosen and
    // Next refuses until one is picked. The same holds when there are no application parameters.
    m_path->clear();
    CICParamsCommon* params = GetAppParams();
    if (params == nullptr)
        return;
    // The algorithm open dialog with its picture, in the folder last used.
    CPreviewFileDlg dialog(true, QStringLiteral("cnstr"), QString(), QString(), this);
    if (params->DoFileDialog(&dialog, CVuredaruzazDoc::Settings().algorithmPath, QStringLiteral("LastAlgoritmFolder"),
                             IDS_TITLE, IDS_FILTER)
        == kv::AnsOk)
        m_path->setText(dialog.GetPathName());
}

bool CICWizardPageFileAlgOld::OnWizardNext()
{
    if (Path().isEmpty()) {
        Refuse(kv::LoadStr(IDS_EMPTY), nullptr);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ size-sign page

CICWizardPageSizesign::CICWizardPageSizesign(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Выбор типового набора размерных признаков"), 10032)
{
    auto* layout = new QVBoxLayout(this);
    m_name = WizardEdit(this, 1261, true);
    layout->addWidget(m_name);
    auto* button = new QPushButton(QStringLiteral("Чтобы выбрать другой набор размерных признаков, щелкните здесь"), this);
    button->setObjectName(QStringLiteral("1263"));
    button->setFlat(true);
    layout->addWidget(button);
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, [this] { ChooseSet(); });
}

// Asks for a set at once while none is chosen, also when the user returns here with Back after
// going on without one.
void CICWizardPageSizesign::OnSetActive()
{
    if (SetName().isEmpty())
        ChooseSet();
}

void CICWizardPageSizesign::ChooseSet()
{
    // Cancelling, or accepting with no name, keeps the set loaded before; only a chosen name
    // reaches LoadSet.
    CDlgChoiseStandart dialog(this);
    dialog.m_strFolder = m_strSetFolder.isEmpty() ? CICModelLadderon::GetFolder() : m_strSetFolder;
    if (dialog.exec() == QDialog::Accepted && !dialog.m_strSetName.isEmpty())
        LoadSet(dialog.m_strSetName);
}

// Replaces the page's set by the named one. The old set is cleared first, so a failure does not
// bring it back: an exception, a zero result and a set without tables all end with no set chosen
// and an empty name field, each after its own message.
void CICWizardPageSizesign::LoadSet(const QString& name)
{
    const auto fail = [this] {
        m_ladderon.Clear();
        m_ladderon.m_strName.clear();
        m_name->clear();
    };
    m_ladderon.Clear();
    // The load call below is given no name, so the model must carry it beforehand.
    m_ladderon.m_strName = name;
    int loaded = 0;
    try {
        loaded = m_ladderon.LoadFromFile(1);
    } catch (const CException& e) {
        // Also after the reader's own word on a damaged file: the wizard
        // names the set it could not take.
        ReportException(e, IDS_LOAD_FAILED, name);
        fail();
        return;
    }
    if (!loaded) {
        kv::MessageBox(kv::FormatStr(IDS_LOAD_FAILED, name), kv::MsgOk);
        fail();
        return;
    }
    int s = 0, h = 0, f = 0;
    const CICLadderon& set = m_ladderon.GetLadderon();
    if (set.GetTableCount() == 0) {
        Refuse(kv::FormatStr(IDS_NO_TABLE, name), nullptr);
        fail();
        return;
    }
    // Starts from a trio that has a table, so that the trio page opens on a valid combination.
    set.FindFirstCoveredTrio(&s, &h, &f);
    const int values[3] = {s, h, f};
    // The model holds nine indexes in three groups of three: size at 0 to 2, height at 3 to 5,
    // fullness at 6 to 8. A trio of 2, 1, 0 is stored as 2, 2, 2, 1, 1, 1, 0, 0, 0.
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            m_ladderon.SetIndex(p * 3 + k, values[p]);
    m_name->setText(name);
}

// Rebuilds the order after this page: the later pages are all taken out and then added again,
// which keeps their order and avoids duplicates when the user passes here repeatedly. It relies on
// the trio page being the first of m_later. Having no set is allowed, so this page never refuses.
bool CICWizardPageSizesign::OnWizardNext()
{
    // The trio page is shown only when a set was chosen.
    for (CICWizardPage* page : m_later)
        m_pWizard->RemovePage(page);
    if (SetName().isEmpty())
        m_ladderon.Clear();
    else
        m_pWizard->AddPage(m_later[0]);
    for (qsizetype i = 1; i < m_later.size(); ++i)
        m_pWizard->AddPage(m_later[i]);
    return true;
}

// ------------------------------------------------------------ trio page

CICWizardPageTrio::CICWizardPageTrio(CICWizard* wizard, CICModelLadderon* ladderon)
    : CICWizardPage(wizard, QStringLiteral("Выбор базового размера, роста и полноты"), 10033), m_pLadderon(ladderon)
{
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString::number(1265 + i));
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(QString::number(1293 + i));
        layout->addWidget(m_labels[i], 0, i);
        layout->addWidget(m_lists[i], 1, i);
    }
}

// Refills the lists on each showing, since another set may have been loaded meanwhile. The
// selected rows come from indexes 0, 3 and 6, the first of each group of three in the model, so a
// trio accepted earlier is selected again.
void CICWizardPageTrio::OnSetActive()
{
    const CICLadderon& set = m_pLadderon->GetLadderon();
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    const QStringList* values[3] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    for (int i = 0; i < 3; ++i) {
        m_labels[i]->setText(names[i]);
        m_lists[i]->clear();
        m_lists[i]->addItems(*values[i]);
        m_lists[i]->setCurrentRow(m_pLadderon->GetIndex(i * 3));
    }
}

// Accepts the three rows only if a table of the set covers the combination; a list without a
// selection gives -1 and is refused too. The model's indexes change only on acceptance, so a
// refused choice does not reach the summary.
bool CICWizardPageTrio::OnWizardNext()
{
    const CICLadderon& set = m_pLadderon->GetLadderon();
    const int s = m_lists[0]->currentRow(), h = m_lists[1]->currentRow(), f = m_lists[2]->currentRow();
    if (s >= 0 && h >= 0 && f >= 0 && set.FindTableForTrio(s, h, f, nullptr, 0)) {
        const int chosen[3] = {s, h, f};
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k)
                m_pLadderon->SetIndex(p * 3 + k, chosen[p]);
        return true;
    }
    // A list without a current row contributes an empty text to the message.
    const auto value = [this](int i) {
        QListWidgetItem* item = m_lists[i]->currentItem();
        return item != nullptr ? item->text() : QString();
    };
    Refuse(kv::FormatStr(IDS_NO_COMBINATION, m_pLadderon->m_strName, set.GetParam1Name(), value(0),
                         set.GetParam2Name(), value(1), set.GetParam3Name(), value(2), set.GetParam1Name(),
                         set.GetParam2Name(), set.GetParam3Name()),
           nullptr);
    return false;
}

// ------------------------------------------------------------ sheet page

CICWizardPageSheet::CICWizardPageSheet(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Свойства первого листа чертежа"), 10034)
{
    auto* layout = new QGridLayout(this);
    m_name = WizardEdit(this, 1274);
    m_width = WizardEdit(this, 1275);
    m_height = WizardEdit(this, 1277);
    const CICWizardUnits& units = wizard->Units();
    CICNameTemplet names;
    // The proposals are filled in here and not on activation, so Back and Next keep the user's
    // edits. The wizard's units are ready by then, as the base class sets them before a derived
    // wizard creates its pages.
    m_name->setText(names.NextSheetName());
    // The precision comes from the units: with 1 decimal, a size of 100 would read "100.0".
    const QString size = kv::Sprintf(QStringLiteral("%.*f"), units.decimals, WizardRules::InitialSheetSize(units));
    m_width->setText(size);
    m_height->setText(size);
    layout->addWidget(new QLabel(QStringLiteral("Имя листа"), this), 0, 0);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("По горизонтали"), this), 1, 0);
    layout->addWidget(m_width, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("По вертикали"), this), 2, 0);
    layout->addWidget(m_height, 2, 1);
    const int unitIds[2] = {1118, 1120};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(units.caption, this);
        label->setObjectName(QString::number(unitIds[i]));
        layout->addWidget(label, 1 + i, 2);
    }
    layout->setRowStretch(3, 1);
    for (QLineEdit* edit : {m_name, m_width, m_height})
        WizardSelectOnFocus(edit);
}

double CICWizardPageSheet::Width() const
{
    return WizardNumber(m_width);
}

double CICWizardPageSheet::Height() const
{
    return WizardNumber(m_height);
}

bool CICWizardPageSheet::OnWizardNext()
{
    // The rule reports which field it refused, and the focus goes to that one; anything other than
    // width or height falls back to the name.
    WizardRules::Field focus = WizardRules::FieldNone;
    const QString refusal =
        WizardRules::CheckSheet(m_name->text().trimmed(), Width(), Height(), m_pWizard->Units(), &focus);
    if (refusal.isEmpty())
        return true;
    Refuse(refusal, focus == WizardRules::FieldWidth ? m_width : focus == WizardRules::FieldHeight ? m_height : m_name);
    return false;
}

// ------------------------------------------------------------ first-point page

CICWizardPageFirstPoint::CICWizardPageFirstPoint(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Первая точка чертежа"), 10035)
{
    auto* layout = new QGridLayout(this);
    m_group = new QButtonGroup(this);
    static const char* const texts[9] = {"Сверху слева", "Сверху в центре", "Сверху справа",
                                         "По центру слева", "В центре", "По центру справа",
                                         "Снизу слева", "Снизу в центре", "Снизу справа"};
    // The button's id is its place in a grid of three rows by three columns, counted row by row.
    // Id 5 lands in row 1, column 2, "По центру справа". The order of the texts must therefore
    // match the positions that WizardRules::FirstPointPosition expects.
    for (int i = 0; i < 9; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), this);
        radio->setObjectName(QString::number(1277 + i));
        m_group->addButton(radio, i);
        layout->addWidget(radio, i / 3, i % 3);
    }
    m_group->button(0)->setChecked(true);
    m_name = WizardEdit(this, 1286);
    CICNameTemplet names;
    const QString first = names.NextPointName(1);
    m_name->setText(first.isEmpty() ? QStringLiteral("т1") : first);
    WizardSelectOnFocus(m_name);
    layout->addWidget(new QLabel(QStringLiteral("Имя точки"), this), 3, 0);
    layout->addWidget(m_name, 3, 1, 1, 2);
    layout->setRowStretch(4, 1);
}

int CICWizardPageFirstPoint::Position() const
{
    // The group gives -1 when no button is checked; that counts as the top left, position 0.
    return std::max(0, m_group->checkedId());
}

// An index outside 0 to 8 has no button and changes nothing.
void CICWizardPageFirstPoint::SetPosition(int index)
{
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

bool CICWizardPageFirstPoint::OnWizardNext()
{
    WizardRules::Field focus = WizardRules::FieldNone;
    const QString refusal = WizardRules::CheckPointName(m_name->text().trimmed(), &focus);
    if (refusal.isEmpty())
        return true;
    Refuse(refusal, m_name);
    return false;
}

// ------------------------------------------------------------ final page

CICWizardPageFinal::CICWizardPageFinal(CICWizard* wizard)
    : CICWizardPage(wizard, QStringLiteral("Завершение мастера"), 10037)
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("4844"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addStretch(1);
}

// The text is fetched on each showing, so it includes changes made after going back.
void CICWizardPageFinal::OnSetActive()
{
    m_text->setText(m_pWizard->GetSummary());
}

QString CICWizardPageFinal::Text() const
{
    return m_text->text();
}

// ------------------------------------------------------------ new algorithm

CICWizardAlgNew::CICWizardAlgNew(int unitsCode, QWidget* parent) : CICWizard(unitsCode, parent)
{
    setWindowTitle(QStringLiteral("Новый алгоритм"));
    m_pFile = new CICWizardPageFileNew(this);
    m_pFile->m_bFirstPage = true;
    m_pFilePage = m_pFile;
    m_pSheet = new CICWizardPageSheet(this);
    m_pPoint = new CICWizardPageFirstPoint(this);
    m_pFinal = new CICWizardPageFinal(this);
    m_pSizesign = new CICWizardPageSizesign(this);
    // The size-sign page must exist before this line, as the trio page keeps a pointer to the set
    // inside it. Both pages belong to the same wizard.
    m_pTrio = new CICWizardPageTrio(this, &m_pSizesign->Ladderon());
    // These must be the pages after the size-sign page, in their order and with the trio page
    // first, because that page takes the first one out when no set is chosen.
    m_pSizesign->SetLaterPages({m_pTrio, m_pSheet, m_pPoint, m_pFinal});
    // The trio page is added here as well, although it may be dropped later: the pages are created
    // without a parent, and being added to the stack gives them their owner.
    for (CICWizardPage* page :
         std::initializer_list<CICWizardPage*> {m_pFile, m_pSizesign, m_pTrio, m_pSheet, m_pPoint, m_pFinal})
        AddPage(page);
}

QString CICWizardAlgNew::GetSummary()
{
    WizardRules::NewSummary s;
    s.name = m_pFile->Name();
    s.folder = m_pFile->Folder();
    s.setName = m_pSizesign->SetName();
    // Without a set the parameter names and values stay empty, and an index is not looked up in a
    // cleared set.
    if (!s.setName.isEmpty()) {
        const CICModelLadderon& set = m_pSizesign->Ladderon();
        const CICLadderon& grading = set.GetLadderon();
        s.paramNames[0] = grading.GetParam1Name();
        s.paramNames[1] = grading.GetParam2Name();
        s.paramNames[2] = grading.GetParam3Name();
        s.paramValues[0] = grading.GetParam1Value(set.GetIndex(CICModelLadderon::baseSize));
        s.paramValues[1] = grading.GetParam2Value(set.GetIndex(CICModelLadderon::baseHeight));
        s.paramValues[2] = grading.GetParam3Value(set.GetIndex(CICModelLadderon::baseFullness));
    }
    s.sheetName = m_pSheet->NameEdit()->text().trimmed();
    s.width = m_pSheet->Width();
    s.height = m_pSheet->Height();
    s.pointName = m_pPoint->NameEdit()->text().trimmed();
    s.position = m_pPoint->Position();
    return WizardRules::SummaryNew(s, m_units);
}

// Uses the same units precision as the sheet page's proposed size, so the operand carries the
// number of decimals the user was shown.
QString CICWizardAlgNew::GetSheetOperand() const
{
    return WizardRules::SheetOperand(m_pSheet->NameEdit()->text().trimmed(), m_pSheet->Width(), m_pSheet->Height(),
                                     m_units.decimals);
}

// Computed from the sheet's present size on each call, so a sheet changed after the point was
// placed still gives a matching position.
void CICWizardAlgNew::GetFirstPointPosition(double* x, double* y) const
{
    WizardRules::FirstPointPosition(m_pPoint->Position(), m_pSheet->Width(), m_pSheet->Height(), x, y);
}

QString CICWizardAlgNew::GetFirstPointOperand() const
{
    double x = 0, y = 0;
    GetFirstPointPosition(&x, &y);
    return WizardRules::FirstPointOperand(m_pPoint->NameEdit()->text().trimmed(), x, y, m_units.decimals);
}

// ------------------------------------------------------------ from an old algorithm

CICWizardAlgFrom::CICWizardAlgFrom(int unitsCode, QWidget* parent) : CICWizard(unitsCode, parent)
{
    setWindowTitle(QStringLiteral("Новый алгоритм на базе старого"));
    m_pOld = new CICWizardPageFileAlgOld(this);
    // Marks the page that opens the wizard; Back stays disabled on it.
    m_pOld->m_bFirstPage = true;
    m_pFile = new CICWizardPageFileNew(this);
    m_pFilePage = m_pFile;
    m_pFinal = new CICWizardPageFinal(this);
    for (CICWizardPage* page : std::initializer_list<CICWizardPage*> {m_pOld, m_pFile, m_pFinal})
        AddPage(page);
}

QString CICWizardAlgFrom::GetSummary()
{
    return WizardRules::SummaryFrom(m_pFile->Name(), m_pFile->Folder(), GetOldFilePath());
}

// ------------------------------------------------------------ users

namespace WizardRules {

// False covers an empty path, a target that already exists and a failed copy alike, so the caller
// cannot tell them apart. An existing file is left untouched; QFile::copy does not overwrite
// either, should one appear between the check and the copy.
bool CopyOldAlgorithm(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty() || QFileInfo::exists(newPath))
        return false;
    return QFile::copy(oldPath, newPath);
}

} // namespace WizardRules
