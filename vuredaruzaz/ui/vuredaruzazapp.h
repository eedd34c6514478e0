#pragma once
// The construction program's application object: settings checked and
// loaded, the user logged in (name and password, or the launcher's
// one-time token), the main window, the algorithm documents, recovery of
// autosaved copies after a crash and the autosave timer.

#include <QDialog>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class CICParams;
class CICParamsVuredaruzaz;
class CMainFrame;
class CChildFrame;
class CVuredaruzazDoc;
class QLineEdit;

// "/u name" (or "-u name") gives the user, "/t id" the launcher's token;
// any other word is a file to open.
struct CICCommandLineInfo
{
    void Parse(const QStringList& args);

    QString userName;
    QString tokenId;
    QStringList files;
};

class CVuredaruzazApp : public QObject
{
    Q_OBJECT
public:
    enum : unsigned {
        IDS_NOT_INSTALLED = 2300,
        IDS_WRONG_PASSWORD = 10014,
        IDS_RECOVER = 31117,
        IDS_VERSION = 10000,
        IDS_PROGRAM = 10012,
    };
    static constexpr int EXIT_NOT_INSTALLED = 1;
    // A cancelled login ends the program silently with the normal exit code.
    static constexpr int END_QUIETLY = -1;

    explicit CVuredaruzazApp(CICParamsVuredaruzaz& params);
    ~CVuredaruzazApp() override;
    static CVuredaruzazApp* Instance();

    // The start-up sequence: 0 when the program runs on, END_QUIETLY after a
    // cancelled login, else its exit code.
    int InitInstance(const QStringList& args);
    // Shows 2300 and gives false when a folder setting is missing.
    static bool CheckFolders(const CICParams& params);
    // The login of the command line, else the dialog until a name and
    // password match (10014 and the dialog again) or it is cancelled.
    bool Login(const CICCommandLineInfo& info);
    // The dialog: false when cancelled. Tests replace it.
    using LoginAsk = std::function<bool(QString* name, QString* password)>;
    void SetLoginAsk(LoginAsk ask) { m_ask = std::move(ask); }
    void RecoverAutosaved();
    // Starts (or stops, with seconds 0) the autosave timer.
    void StartAutosaveTimer(int seconds);
    const QTimer& AutosaveTimer() const { return m_autosave; }

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    const QString& UserName() const { return m_strUser; }

    // Documents.
    CVuredaruzazDoc* NewDocument();
    // Null when the open was refused (the message has been shown).
    CVuredaruzazDoc* OpenDocument(const QString& path);
    CVuredaruzazDoc* GetActiveDoc() const;
    CChildFrame* GetActiveFrame() const;
    QList<CChildFrame*> Frames() const;
    // Save As with the file dialog's filter: 2 writes layout 22 (the
    // previous program version), any other the current one.
    bool SaveActiveAs(const QString& path, int filter);
    void OnAutosaveTick();

    // Output services.
    void AddLine(const QString& text);

private:
    void ApplyDocumentSettings();
    CChildFrame* AddFrame(std::unique_ptr<CVuredaruzazDoc> document);

    CICParamsVuredaruzaz& m_params;
    std::unique_ptr<CMainFrame> m_pFrame;
    QString m_strUser;
    LoginAsk m_ask;
    QTimer m_autosave;
};
