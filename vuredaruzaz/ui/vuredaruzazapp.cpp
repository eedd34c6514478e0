#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include "settings/ui/passworddlg.h"

#include "platform/messages.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/paramsvuredaruzaz.h"
#include "vuredaruzaz/fileinfoarray.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

namespace {

CVuredaruzazApp* g_app = nullptr;

} // namespace

// ---------------------------------------------------------------- command line

void CICCommandLineInfo::Parse(const QStringList& args)
{
    enum { none, user, token } expect = none;
    for (const QString& word : args) {
        // "/u" is a switch, "/home/a.cnstr" a file.
        const bool flag = word.startsWith(QLatin1Char('-'))
                          || (word.startsWith(QLatin1Char('/')) && word.indexOf(QLatin1Char('/'), 1) < 0);
        if (flag && word.mid(1) == QLatin1String("u")) {
            expect = user;
        } else if (flag && word.mid(1) == QLatin1String("t")) {
            expect = token;
        } else if (!flag && expect == user) {
            userName = word;
            expect = none;
        } else if (!flag && expect == token) {
            tokenId = word;
            expect = none;
        } else if (!flag) {
            files.append(word);
        }
    }
}

// ---------------------------------------------------------------- application

CVuredaruzazApp::CVuredaruzazApp(CICParamsVuredaruzaz& params)
    : m_params(params)
{
    g_app = this;
    m_ask = [this](QString* name, QString* password) {
        CPasswordDlg dialog(*name);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.GetUserName().trimmed();
        *password = dialog.GetPassword();
        return true;
    };
    connect(&m_autosave, &QTimer::timeout, this, &CVuredaruzazApp::OnAutosaveTick);
}

CVuredaruzazApp::~CVuredaruzazApp()
{
    m_autosave.stop();
    m_pFrame.reset();   // closes the documents
    if (g_app == this)
        g_app = nullptr;
}

CVuredaruzazApp* CVuredaruzazApp::Instance()
{
    return g_app;
}

bool CVuredaruzazApp::CheckFolders(const CICParams& params)
{
    if (!params.m_strCfgPath.isEmpty() && !params.m_strPasswordPath.isEmpty() && !params.m_strProgramPath.isEmpty())
        return true;
    kv::MessageBox(kv::LoadStr(IDS_NOT_INSTALLED), kv::MsgOk | kv::MsgIconError);
    return false;
}

int CVuredaruzazApp::InitInstance(const QStringList& args)
{
    CICParams::EnsureFirstStartFolders();
    m_params.LoadFromRegistry();
    if (!CheckFolders(m_params))
        return EXIT_NOT_INSTALLED;
    m_params.LoadModuleSettings();
    if (m_params.LoadConfig() == CICConfigResult::Refused)
        return CICParamsCommon::EXIT_BAD_CONFIG;
    m_params.LoadUsersFile();

    m_pFrame = std::make_unique<CMainFrame>();
    CICOutputBar* output = m_pFrame->OutputBar();
    output->masterRunning = [this] {
        CVuredaruzazDoc* doc = GetActiveDoc();
        return doc != nullptr && doc->m_interpreter.GetActiveMaster() != nullptr;
    };

    CICCommandLineInfo info;
    info.Parse(args);
    if (!Login(info))
        return END_QUIETLY;
    ApplyDocumentSettings();

    m_pFrame->SetIdentifyMode(m_params.m_bIdentifyMode1 != 0);
    m_pFrame->SetInsertMode(m_params.m_bInsertMode1 != 0);
    m_pFrame->setWindowTitle(m_pFrame->windowTitle() + QStringLiteral("  ") + m_strUser);
    m_pFrame->showMaximized();

    RecoverAutosaved();
    for (const QString& file : info.files)
        OpenDocument(file);
    StartAutosaveTimer(m_params.m_bAutosaveEnabled ? m_params.m_nAutosavePeriod : 0);
    return 0;
}

bool CVuredaruzazApp::Login(const CICCommandLineInfo& info)
{
    // The launcher has checked the password; its token works once.
    if (!info.userName.isEmpty() && !info.tokenId.isEmpty() && kv::ConsumeLaunchToken(info.tokenId, info.userName)) {
        m_strUser = info.userName;
        return true;
    }
    QString name = info.userName;
    QString password;
    for (;;) {
        if (!m_ask(&name, &password) || password.isEmpty())
            return false;
        const QString user = m_params.FindUserByNameAndPassword(name, password);
        if (!user.isEmpty()) {
            m_strUser = user;
            return true;
        }
        kv::MessageBox(kv::LoadStr(IDS_WRONG_PASSWORD), kv::MsgOk | kv::MsgIconWarning);
    }
}

void CVuredaruzazApp::ApplyDocumentSettings()
{
    CICDocSettings& s = CVuredaruzazDoc::Settings();
    s.algorithmPath = m_params.m_strAlgorithmPath;
    s.tmpPath = m_params.m_strTmpPath;
    s.readWriteAnyPath = m_params.m_bReadWriteAlgFromAnotherPath;
    s.userName = m_strUser;
}

void CVuredaruzazApp::RecoverAutosaved()
{
    const QString folder = QDir::fromNativeSeparators(m_params.m_strTmpPath);
    if (folder.isEmpty())
        return;
    CFileInfoArray copies;
    copies.AddDir(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), QStringLiteral("*.asalg"),
                  false, CFileInfoArray::orderPathAsc, false);
    if (copies.isEmpty())
        return;
    if (kv::MessageBox(kv::LoadStr(IDS_RECOVER), kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes) {
        for (const CFileInfo& copy : copies)
            QFile::remove(copy.m_strFilePath);
        return;
    }
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    for (const CFileInfo& copy : copies) {
        CVuredaruzazDoc* doc = OpenDocument(copy.m_strFilePath);
        if (doc == nullptr)
            continue;
        const int number = copy.GetFileTitle().toInt();
        QString path;
        kv::RegStore::ReadString(kv::RegHive::CurrentUser, key, QString::number(number), path);
        doc->RestoreFromAutosave(number, path);
        if (CChildFrame* frame = GetActiveFrame())
            frame->UpdateTitle();
    }
}

void CVuredaruzazApp::StartAutosaveTimer(int seconds)
{
    m_autosave.stop();
    if (seconds > 0)
        m_autosave.start(seconds * 1000);
}

void CVuredaruzazApp::OnAutosaveTick()
{
    if (CVuredaruzazDoc* doc = GetActiveDoc()) {
        try {
            doc->AutoSave();
        } catch (const CException& e) {
            AddLine(e.GetErrorMessage());
        }
    }
}

CChildFrame* CVuredaruzazApp::AddFrame(std::unique_ptr<CVuredaruzazDoc> document)
{
    auto* frame = new CChildFrame(std::move(document));
    m_pFrame->MdiArea()->addSubWindow(frame);
    frame->show();
    m_pFrame->MdiArea()->setActiveSubWindow(frame);
    return frame;
}

CVuredaruzazDoc* CVuredaruzazApp::NewDocument()
{
    auto doc = std::make_unique<CVuredaruzazDoc>();
    doc->OnNewDocument();
    return AddFrame(std::move(doc))->Document();
}

CVuredaruzazDoc* CVuredaruzazApp::OpenDocument(const QString& path)
{
    // A fresh document: a refused file leaves every open one as it was.
    auto doc = std::make_unique<CVuredaruzazDoc>();
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return AddFrame(std::move(doc))->Document();
}

CChildFrame* CVuredaruzazApp::GetActiveFrame() const
{
    if (!m_pFrame)
        return nullptr;
    QMdiSubWindow* active = m_pFrame->MdiArea()->activeSubWindow();
    if (active == nullptr) {
        const auto list = m_pFrame->MdiArea()->subWindowList();
        active = list.isEmpty() ? nullptr : list.last();
    }
    return qobject_cast<CChildFrame*>(active);
}

CVuredaruzazDoc* CVuredaruzazApp::GetActiveDoc() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame != nullptr ? frame->Document() : nullptr;
}

QList<CChildFrame*> CVuredaruzazApp::Frames() const
{
    QList<CChildFrame*> frames;
    if (m_pFrame)
        for (QMdiSubWindow* w : m_pFrame->MdiArea()->subWindowList())
            if (auto* frame = qobject_cast<CChildFrame*>(w))
                frames.append(frame);
    return frames;
}

bool CVuredaruzazApp::SaveActiveAs(const QString& path, int filter)
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return false;
    doc->m_nCurrentVersion = int16_t(filter == 2 ? 22 : CVuredaruzazDoc::CURRENT_VERSION);
    const bool saved = doc->SaveAs(path);
    if (CChildFrame* frame = GetActiveFrame())
        frame->UpdateTitle();
    return saved;
}

void CVuredaruzazApp::AddLine(const QString& text)
{
    if (m_pFrame)
        m_pFrame->OutputBar()->AddLine(text);
}
