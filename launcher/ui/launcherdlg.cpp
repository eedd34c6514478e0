/*
 * Builds the launcher window from a table of buttons and turns clicks into module starts or help
 * pages. Build fills the module table from the application parameters, creates one row per table
 * entry and sets bold captions for modules that can be started. A click carries its control id to
 * OnModuleButton, which turns it into a row and leaves the check of rights and the start to
 * CModuleTable; the window minimises only after a successful start. ComeForward brings it back
 * when another launcher calls.
 */
#include "launcher/ui/launcherdlg.h"

#include "platform/help.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/placement.h"
#include "settings/paramscommon.h"
#include "views/ui/dibstatic.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The string with this number is the file name of the introduction page, looked up in the manual
// folder.
constexpr unsigned IDS_DESIGN_INTRODUCTION = 10072;

struct ButtonInfo
{
    // Less kFirstModuleButton this gives the row in CModuleTable, which is not the position on
    // screen: 1157 is shown first but is row 9, and 1148 is row 0. Reordering the entries is
    // harmless, renumbering them is not.
    int moduleId;
    const char16_t* text;
    int helpId;          // 0: none
    // Relative to the program folder; null where there is no help button.
    const char* page;
    const char* icon;    // the suite's drawing or a theme icon
};

// Top to bottom.
const ButtonInfo kButtons[] = {
    {1157, u"Планирование коллекций", 1025, "collections.html", "kv-module-collections"},
    {1148, u"Дизайн", 1026, "design.html", "kv-module-design"},
    {1149, u"Конструирование и моделирование", 1027, "modelling.html", "kv-module-construction"},
    {1150, u"Индивидуальные и корпоративные заказы", 1028, "orders.html", "kv-module-orders"},
    {1151, u"Технология изготовления", 1029, "technology.html", "kv-module-technology"},
    {1152, u"Раскладка лекал", 1030, "marking.html", "kv-module-marker"},
    {1153, u"Планирование производства", 1031, "scheduling.html", "kv-module-planning"},
    {1154, u"Учет готовой продукции", 1032, "calculations.html", "kv-module-sales"},
    {1155, u"Управление предприятием", 1033, "management.html", "kv-module-management"},
    {1156, u"Настройки", 0, nullptr, "preferences-system"},
};

} // namespace

CLauncherDlg::CLauncherDlg(QWidget* parent)
    : QDialog(parent)
{
    Build();
}

CLauncherDlg::CLauncherDlg(const QString& userName, const CModuleTable::Rights& rights, QWidget* parent)
    : QDialog(parent)
    , m_strUser(userName)
    , m_rights(rights)
{
    Build();
}

QString CLauncherDlg::Caption()
{
    return kv::LoadStr(2264) + QLatin1Char(' ') + kv::VersionText();
}

void CLauncherDlg::Build()
{
    setWindowTitle(Caption());
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setStyleSheet(QStringLiteral("CLauncherDlg { background: white; }"));
    kv::SetHelpContext(this, kHelpContext);
    kv::AddHelpKey(this, QStringLiteral("kroveta"), kHelpContext);

    const CICParamsCommon* params = GetAppParams();
    // Must come before the fonts are set at the end, which read the executables from the table.
    if (params)
        m_table.Fill(params->m_strProgramPath, params->m_strGraphEditor, m_strUser);

    m_pPicture = new CDIBStatic(this);
    m_pPicture->setMinimumWidth(200);
    // The null check comes first because the path is taken from params. Without settings, or if
    // the bitmap does not load, the launcher's icon is used as the picture.
    if (params == nullptr
        || !m_pPicture->LoadDib(kv::JoinPath(kv::LocalPath(params->m_strProgramPath), QStringLiteral("krovetabmp.BMP"))))
        m_pPicture->SetPicture(kv::CommandIcon(QStringLiteral("kv-launcher")).pixmap(QSize(200, 400)).toImage());

    auto* column = new QVBoxLayout;
    for (const ButtonInfo& info : kButtons) {
        auto* row = new QHBoxLayout;
        auto* button = new QPushButton(kv::CommandIcon(QString::fromLatin1(info.icon)), QString::fromUtf16(info.text), this);
        button->setIconSize(QSize(24, 24));
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px"));
        button->setFlat(m_bFlat != 0);
        // Push buttons in a QDialog are auto-default, so without this Enter could click one and
        // start a module.
        button->setAutoDefault(false);
        const int id = info.moduleId;
        m_moduleButtons[id - kFirstModuleButton] = button;
        connect(button, &QPushButton::clicked, this, [this, id] { OnModuleButton(id); });
        row->addWidget(button, 1);
        if (info.helpId) {
            auto* help = new QPushButton(QStringLiteral("   ?"), this);
            help->setFlat(m_bFlat != 0);
            help->setAutoDefault(false);
            help->setFixedWidth(40);
            const int helpId = info.helpId;
            m_helpButtons[helpId - kFirstHelpButton] = help;
            connect(help, &QPushButton::clicked, this, [this, helpId] { OnHelp(helpId); });
            row->addWidget(help);
        } else {
            // As wide as a help button, so the module button in a row without help ends in line
            // with the others.
            row->addSpacing(40);
        }
        column->addLayout(row);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pPicture);
    layout->addLayout(column, 1);

    m_boldFont = m_moduleButtons[1]->font();
    m_boldFont.setPixelSize(18);
    m_boldFont.setWeight(QFont::Bold);
    for (int row = 0; row < CModuleTable::kRows; ++row) {
        const QString& executable = m_table.Row(row).executable;
        // Bold needs a program name, a file that resolves and a right other than 0. This is
        // evaluated once, so a module installed later stays plain until the window is built again.
        if (!executable.isEmpty() && !CModuleTable::ResolveProgram(executable).isEmpty() && m_rights[row] != 0)
            m_moduleButtons[row]->setFont(m_boldFont);
    }
}

bool CLauncherDlg::IsModuleBold(int row) const
{
    return m_moduleButtons.at(row)->font().bold();
}

void CLauncherDlg::OnModuleButton(int id)
{
    const int row = id - kFirstModuleButton;
    if (row < 0 || row >= CModuleTable::kRows)
        return;
    if (row == 0) {
        if (CICParamsCommon* params = GetAppParams()) {
            // Settings are read again on each press, so a drawing program chosen while the
            // launcher is open is used without a restart.
            params->LoadFromRegistry();
            m_table.SetGraphEditor(params->m_strGraphEditor);
            const QString key = params->GetLauncherKey();
            uint32_t started = 0;
            kv::RegStore::ReadDword(kv::RegHive::CurrentUser, key, QStringLiteral("IsStartDesign"), started);
            // Written before the page is looked for, so the introduction is offered on the first
            // press only, even if the page is missing then. The old value is already in started,
            // which stays 0 when nothing was stored.
            kv::RegStore::WriteDword(kv::RegHive::CurrentUser, key, QStringLiteral("IsStartDesign"), 1);
            if (started != 1) {
                const QString page = kv::JoinPath(kv::LocalPath(params->m_strManualPath),
                                                  kv::LoadStr(IDS_DESIGN_INTRODUCTION));
                if (QFileInfo(page).isFile()) {
                    kv::OpenWithDesktop(page);
                    // This press only shows the introduction; the next one finds the flag at 1 and
                    // starts the program.
                    return;
                }
            }
        }
    }
    // A negative result means nothing was started, for instance on a right of 0, and the window
    // then stays as it is.
    if (m_table.StartModule(row, m_rights) >= 0)
        showMinimized();
}

// Connected to the file watcher in CKrovetaApp::RunLauncher. A minimised window is restored before
// it is centred; raise and activateWindow also serve one that is merely covered by others.
void CLauncherDlg::ComeForward()
{
    if (isMinimized())
        showNormal();
    kv::CentreIn(*this, kv::PlacementArea(nullptr, *this));
    raise();
    activateWindow();
}

QString CLauncherDlg::HelpPagePath(int id) const
{
    const CICParamsCommon* params = GetAppParams();
    for (const ButtonInfo& info : kButtons)
        if (info.helpId == id && info.page)
            return kv::JoinPath(kv::LocalPath(params ? params->m_strProgramPath : QString()),
                                QString::fromLatin1(info.page));
    return QString();
}

void CLauncherDlg::OnHelp(int id)
{
    const QString page = HelpPagePath(id);
    // An id without a page gives an empty path and the press does nothing; whether the page exists
    // is not checked.
    if (!page.isEmpty())
        kv::OpenWithDesktop(page);
}

void CLauncherDlg::accept()
{
    // Enter neither starts a module nor closes the window.
    if (m_bFlat)
        return;
    QDialog::accept();
}

void CLauncherDlg::keyPressEvent(QKeyEvent* event)
{
    // Stops Enter before QDialog can act on it, while accept() covers the other ways to the same
    // result. Escape and other keys still reach the base class.
    if (m_bFlat && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
