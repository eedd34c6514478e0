#include "launcher/ui/krovetaapp.h"

#include "launcher/settingssnapshot.h"
#include "launcher/ui/launcherdlg.h"
#include "settings/ui/loginflow.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/launchtoken.h"
#include "settings/paramscommon.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr unsigned IDS_NOT_INSTALLED = 2300;

QString LauncherFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = kv::UserFolderPath(kv::UserFolder::Config);
    QDir().mkpath(folder);
    return folder;
}

// One launcher per user: a lock file in the user's runtime folder, held
// while the launcher runs and released by the system when it ends.
QString LauncherLockPath()
{
    return kv::JoinPath(LauncherFolder(), QStringLiteral("kroveta-launcher.lock"));
}

// The running launcher watches this file; a second one writes to it.
QString LauncherCallPath()
{
    return kv::JoinPath(LauncherFolder(), QStringLiteral("kroveta-launcher.call"));
}

// Writes the call: the running launcher's window comes forward.
void CallRunningLauncher()
{
    QFile call(LauncherCallPath());
    if (call.open(QIODevice::WriteOnly | QIODevice::Truncate))
        call.write("show\n");
}

} // namespace

CKrovetaApp::CKrovetaApp() = default;
CKrovetaApp::~CKrovetaApp() = default;

int CKrovetaApp::InitInstance()
{
    auto params = std::make_unique<CICParamsCommon>();
    CICParamsCommon* previous = SetAppParams(params.get());
    struct Restore
    {
        CICParamsCommon* previous;
        ~Restore() { SetAppParams(previous); }
    } restore{previous};

    CICParams::EnsureFirstStartFolders();
    params->LoadFromRegistry();
    if (params->m_strCfgPath.isEmpty() || params->m_strPasswordPath.isEmpty() || params->m_strProgramPath.isEmpty()) {
        kv::MessageBoxId(IDS_NOT_INSTALLED, kv::MsgOk);
        return 0;
    }
    params->LoadUsersFile();

    QLockFile lock(LauncherLockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Another launcher runs (perhaps minimised after a module start):
        // its window comes forward and this one ends without a login.
        CallRunningLauncher();
        return 0;
    }
    // Tokens of earlier starts that no module took.
    kv::RemoveExpiredLaunchTokens();

    if (!Login(*params))
        return 0;
    RunLauncher();
    kv::SaveSettingsSnapshot(*params);
    return 0;
}

bool CKrovetaApp::Login(CICParamsCommon& params)
{
    kv::LoginAsk ask;
    ask.login = [this](QString* name, QString* password) { return AskLogin(*name, *password); };
    ask.firstUser = [this](bool firstStart, QString* name, QString* password) {
        return AskFirstUser(firstStart, *name, *password);
    };
    const QString user = kv::LogIn(params, QString(), ask);
    if (user.isEmpty())
        return false;
    m_strUser = user;
    // The rights of the user's own record; a user of the reserved list has
    // no record and may start only the always-open rows.
    BYTE* record = params.m_users.GetCurRecordPtr();
    const CICField* nameField = params.m_users.GetField(CICUserData::colName);
    if (!record || !nameField || nameField->GetAsString(record) != user)
        record = nullptr;
    m_rights = CModuleTable::RightsFromUser(params.m_users, record);
    return true;
}

bool CKrovetaApp::AskLogin(QString& name, QString& password)
{
    return kv::DefaultLoginAsk().login(&name, &password);
}

bool CKrovetaApp::AskFirstUser(bool firstStart, QString& name, QString& password)
{
    return kv::DefaultLoginAsk().firstUser(firstStart, &name, &password);
}

void CKrovetaApp::RunLauncher()
{
    CLauncherDlg dlg(m_strUser, m_rights);
    // A launcher started while this one runs calls its window forward.
    QFile call(LauncherCallPath());
    if (call.open(QIODevice::WriteOnly | QIODevice::Truncate))
        call.close();
    QFileSystemWatcher calls(QStringList{LauncherCallPath()});
    QObject::connect(&calls, &QFileSystemWatcher::fileChanged, &dlg, &CLauncherDlg::ComeForward);
    dlg.exec();
}
