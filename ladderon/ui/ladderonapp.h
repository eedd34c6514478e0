#pragma once
// The size-sign set editor's program object: start-up (folder settings,
// users file, the choice of a set, the login), the one document with its
// view in the main window, the application commands and the routing of
// every command to its handler under its update rule.

#include "ladderon/ladderondoc.h"
#include "ladderon/ladderonsettings.h"
#include "settings/params.h"
#include "settings/ui/loginflow.h"
#include "settings/recentstringlist.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class CLadderonView;
class QDialog;
class QPrinter;

namespace ladderon {
class CMainFrame;
}

class CLadderonApp : public QObject, public CLadderonDocHost
{
    Q_OBJECT
public:
    enum : unsigned {
        IDS_APP_TITLE = 57344,
        IDS_OPEN = 61440,
        IDS_ASK_SAVE = 61458,
        IDS_FILTER = 3001,
        IDS_VERSION = 10000,
        kAboutHelp = 10003,
        kMainFrameHelp = 0x20000 + 128,
    };
    // A start-up that ends the program.
    static constexpr int END_QUIETLY = -1;
    static constexpr int kRecentFiles = 4;

    CLadderonApp();
    ~CLadderonApp() override;
    static CLadderonApp* Instance();

    // The start-up sequence: 0 when the program runs on, END_QUIETLY when
    // it ends (a missing setting, Cancel in the set chooser or the login, a
    // set that cannot be read).
    int InitInstance(const QStringList& args);
    // Logs the user in, then opens the chosen set (or the command line's
    // file when none was chosen, else a new set); true when both worked.
    bool LoginAndOpen(const CICCommandLineInfo& info, const QString& chosenPath);

    // The document host.
    QString UserName() const override { return m_strUser; }
    bool PromptSaveFileName(QString& name, unsigned titleId) override;
    void AddToRecentFileList(const QString& path) override;

    // The set file dialog in the size-sign folder ("*.grd"); false on
    // Cancel, else name holds the chosen path.
    bool PromptSetFileName(QString& name, unsigned titleId, bool open);

    // Commands: the handler, and whether the update rule enables it.
    void OnCommand(int id);
    bool IsCommandEnabled(int id);
    // Every id the program handles (the command table and the recent files).
    QList<int> CommandIds() const;

    // 57601: the set file dialog, then the chosen set opened.
    void OnFileOpen();
    // 57664: the about box.
    void OnAppAbout();
    // The users file of the settings' folder into the users table.
    void LoadUsersFile();
    // Every help request: the help id mapped to its topic and shown.
    void WinHelpInternal(unsigned helpId);

    // The save question of a changed set: false on Cancel or a failed save.
    bool SaveModified();
    bool OnFileNew();
    bool OpenDocumentFile(const QString& path);

    CLadderonDoc& Document() { return m_doc; }
    ladderon::CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CLadderonView* View() const { return m_pView; }
    const CLadderonSettings& Settings() const { return m_settings; }
    CICParams& Params() { return m_params; }
    QStringList RecentFiles() const;
    bool InHelpMode() const { return m_bHelpMode; }

    // What the program asks of the user; tests answer in their place.
    kv::LoginAsk loginAsk;

private:
    void CreateFrame();
    // The editor's first start on a machine: the suite's standard set in
    // the size-sign folder (once, without an author), so that the chooser
    // offers a set whichever program of the suite started first.
    void InstallStandardSet();
    void UpdateTitle();
    // Every modal dialog of the commands runs through here.
    int RunDialog(QDialog& dialog);
    void ShowTopic(unsigned topic);
    void EnterHelpMode();
    void LeaveHelpMode();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Command handlers that open dialogs.
    void OnSetProperties();
    void OnAllowedCombinations();
    void OnImportDos();
    void OnAllTables();
    void OnMakeFrom();
    void OnAverage();
    void OnShowGrading();
    void ShowGrading();
    void OnPicture();
    void OnTransliterate();
    void OnPrint(int id);
    // The table list dialog: the chosen index, -1 for none or Cancel.
    int ChooseTable();

    CICParams m_params;
    CLadderonSettings m_settings;
    QString m_strUser;
    CLadderonDoc m_doc;
    std::unique_ptr<ladderon::CMainFrame> m_pFrame;
    CLadderonView* m_pView = nullptr;
    CICRecentStringList m_recent;
    std::unique_ptr<QPrinter> m_printer;
    bool m_bHelpMode = false;
};
