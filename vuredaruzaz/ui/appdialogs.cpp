#include "vuredaruzaz/ui/appdialogs.h"

#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgstdformulas.h"
#include "model/ui/formulaview.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/ui/dlggear.h"
#include "settings/ui/propsheet.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/scrollview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/gridrules.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/ui/wizarddlgs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The settings command through the application's timer and voice.
class AppDialogsSettingsHost : public CICAppCommandHost
{
public:
    explicit AppDialogsSettingsHost(CVuredaruzazApp& app) : m_app(app) {}
    int CountOpenDocuments() override { return m_app.CountOpenDocuments(); }
    bool CloseActiveDocument() override { return false; }
    void SendCommand(unsigned id) override { m_app.OnCommand(int(id)); }
    // The new command has its own host.
    bool RunNewAlgorithmWizard() override { return false; }
    void CreateNewDocument(bool) override {}
    void ShowSettingsSheet() override
    {
        CICPropSheetVuredaruzaz sheet(m_app.Params(), m_app.MainFrame());
        // Apply shows what was stored at once, as the end of the command
        // does after OK.
        QObject::connect(&sheet, &CICPropSheetDrawParams::applied, &sheet, [this] {
            m_app.ApplyVoiceSettings();
            m_app.UpdateAllDocumentViews();
            ShowStoredSettings();
        });
        sheet.exec();
        ShowStoredSettings();
    }
    void ApplyVoiceSettings() override { m_app.ApplyVoiceSettings(); }
    bool IsAutosaveTimerRunning() override { return m_app.AutosaveTimer().isActive(); }
    void StopAutosaveTimer() override { m_app.StartAutosaveTimer(0); }
    void StartAutosaveTimer(int milliseconds) override { m_app.StartAutosaveTimer(milliseconds / 1000); }
    int AutosaveSeconds() override
    {
        const CICParamsVuredaruzaz& p = m_app.Params();
        return p.m_bAutosaveEnabled ? p.m_nAutosavePeriod : 0;
    }
    void UpdateAllViews() override { m_app.UpdateAllDocumentViews(); }

private:
    // The main window's own settings: the tool bar's name templates and
    // the output window's font.
    void ShowStoredSettings()
    {
        const CICParamsVuredaruzaz& p = m_app.Params();
        m_app.MainFrame()->ShowMaskCombos(p.m_bTemplatesOnPanel != 0);
        m_app.MainFrame()->OutputBar()->SetLogFont(p.m_strOutputFontName, p.m_nOutputFontSize);
    }

    CVuredaruzazApp& m_app;
};

// The start choice through the application's commands.
class AppDialogsStartHost : public CICStartChoiceHost
{
public:
    explicit AppDialogsStartHost(CVuredaruzazApp& app) : m_app(app) {}
    void NewWithWizard() override
    {
        // The new command asks for the wizard by the settings; the start
        // dialog's choice always wants it.
        CICParamsVuredaruzaz& p = m_app.Params();
        const int wizard = p.m_bNewAlgorithmWizard;
        p.m_bNewAlgorithmWizard = 1;
        m_app.OnCommand(AppCommands::ID_FILE_NEW);
        p.m_bNewAlgorithmWizard = wizard;
    }
    // The choice says whether it runs, not the open command's option.
    void OpenOther(bool run) override { m_app.OpenAlgorithm(true, run); }
    bool RunWizardFrom(QString* oldPath, QString* newPath) override
    {
        CICWizardAlgFrom wizard(m_app.Params().m_nInputUnits, m_app.MainFrame());
        if (wizard.exec() != QDialog::Accepted)
            return false;
        *oldPath = wizard.GetOldFilePath();
        *newPath = wizard.GetNewFilePath();
        return true;
    }
    void OpenFile(const QString& path) override { m_app.OpenDocument(path); }

private:
    CVuredaruzazApp& m_app;
};
} // namespace

// Help contents: the page of the help commands' topic, which lists every
// page; context help: the next click chooses the window or command whose
// page opens (without the program's help filter, the active window's).
static void AppDialogsHelp(CVuredaruzazApp& app, unsigned id)
{
    if (id == AppDialogs::ID_CONTEXT_HELP) {
        AppHelp::Install(app);
        AppHelp::StartContextHelp();
        return;
    }
    AppHelp::Show(CICApp::HELP_COMMAND_BASE + id);
}

namespace AppDialogs {

void StartChoice(int action, CICStartChoiceHost& host)
{
    switch (action) {
    case 1: host.NewWithWizard(); break;
    case 2: host.OpenOther(true); break;
    case 3: host.OpenOther(false); break;
    case 4: {
        QString oldPath, newPath;
        // A failed copy opens nothing and shows nothing.
        if (host.RunWizardFrom(&oldPath, &newPath) && WizardRules::CopyOldAlgorithm(oldPath, newPath))
            host.OpenFile(newPath);
        break;
    }
    default: break;
    }
}

bool OnAppCommand(CVuredaruzazApp& app, unsigned id)
{
    switch (id) {
    case ID_START: {
        CICDlgCreatorLaunch dialog(app.MainFrame());
        dialog.exec();
        AppDialogsStartHost host(app);
        StartChoice(dialog.m_nAction, host);
        return true;
    }
    case ID_ABOUT: {
        CICDlgAbout about(app.MainFrame());
        about.exec();
        return true;
    }
    case ID_SETTINGS: {
        AppDialogsSettingsHost host(app);
        AppCommands::Settings(host);
        return true;
    }
    case ID_ACCORDANCE: {
        CICDlgAccordance dialog(app.MainFrame());
        if (dialog.OnInitDialog())
            dialog.exec();
        return true;
    }
    case ID_STANDARD_FORMULAS: {
        CICDlgStandartFormulas dialog(CICRowClipboard::Service(), app.MainFrame());
        if (dialog.OnInitDialog())
            dialog.exec();
        return true;
    }
    case ID_GEAR_DICTIONARY: {
        CICDlgGearDictionary dialog(nullptr, app.MainFrame());
        dialog.exec();
        return true;
    }
    case AppCommands::ID_SIZE_SIGN_EDITOR:
        AppCommands::StartSizeSignEditor(app.ProgramFolder());
        return true;
    case AppCommands::ID_HIDE_UNUSED: {
        AppCommands::ToggleHideUnusedFormulas(app.Params());
        // An open formula window shows its rows by the new switch at once.
        CVuredaruzazDoc* doc = app.GetActiveDoc();
        if (CChildFrame* formulas = doc != nullptr ? app.FindFrame(doc, CChildFrame::Formulas) : nullptr) {
            app.MainFrame()->MdiArea()->setActiveSubWindow(formulas);
            app.OnCommand(ID_FORMULA_WINDOW);
        }
        return true;
    }
    case ID_LINE_STYLES:
        app.Params().EditStandardLineStyles();
        return true;
    case ID_PUSH_ME:
        // The program ends as by "Выход": changed algorithms are offered
        // for saving, never dropped.
        kv::MessageBox(QStringLiteral("Ну что, нажал?\nМолодец!"), kv::MsgOk);
        if (app.MainFrame() != nullptr)
            app.MainFrame()->close();
        return true;
    case ID_PRINT_SETUP: {
        // On the printer every view prints with.
        QPrintDialog dialog(&CICScrollView::ProgramPrinter(), app.MainFrame());
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        dialog.exec();
        return true;
    }
    case ID_HELP_CONTENTS:
    case ID_CONTEXT_HELP:
        AppDialogsHelp(app, id);
        return true;
    case ID_VIDEO_LESSONS:
        QDesktopServices::openUrl(QUrl(kv::LoadStr(IDS_VIDEO_LESSONS)));
        return true;
    default:
        return false;
    }
}

} // namespace AppDialogs

CICDlgAbout::CICDlgAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("1155"));
    text->setReadOnly(true);
    text->setPlainText(kv::LoadStr(128) + QStringLiteral("\n") + kv::LoadStr(CVuredaruzazApp::IDS_VERSION));
    layout->addWidget(text);
    layout->addWidget(new QLabel(QStringLiteral("Полезные ссылки:"), this));
    static const char* const texts[5] = {"Комплекты САПР Кровета и их стоимость",
                                         "Коммерческое предложение на покупку (аренду) САПР Кровета",
                                         "Оставить отзыв или задать вопрос", "Наш сайт", "Написать нам"};
    const QStringList links = Links();
    for (int i = 0; i < 5; ++i) {
        m_links[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        m_links[i]->setObjectName(QString::number(1433 + i));
        // Return belongs to OK, even while a link has the focus.
        m_links[i]->setAutoDefault(false);
        layout->addWidget(m_links[i]);
        const QString link = links.value(i);
        connect(m_links[i], &QPushButton::clicked, this, [link] { QDesktopServices::openUrl(QUrl(link)); });
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList CICDlgAbout::Links()
{
    QStringList links;
    for (unsigned i = 0; i < 5; ++i)
        links << kv::LoadStr(AppDialogs::IDS_FIRST_LINK + i);
    return links;
}
