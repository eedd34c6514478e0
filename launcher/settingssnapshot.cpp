#include "launcher/settingssnapshot.h"

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/regexport.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QFile>

namespace kv {

namespace {

constexpr unsigned IDS_ERROR_CREATING_FILE = 2069;

QString SuiteKey()
{
    return QStringLiteral("Software\\Kroveta\\") + VersionText();
}

void BackupAndRemove(const CICParamsCommon& params, const QString& file, const QDate& today)
{
    if (!QFile::exists(file))
        return;
    params.BackupFileDaily(file, today);
    QFile::remove(file);
}

void ReportNotWritten(const QString& file)
{
    kv::MessageBox(FormatStr(IDS_ERROR_CREATING_FILE, file), MsgOk | MsgIconError);
}

} // namespace

QStringList SnapshotBranchFiles(const CICParamsCommon& params)
{
    const QString folder = LocalPath(params.m_strCfgPath);
    const QString version = VersionText();
    return {
        JoinPath(folder, QStringLiteral("LM_%1_64_.reg").arg(version)),
        JoinPath(folder, QStringLiteral("LM_%1_32_.reg").arg(version)),
        JoinPath(folder, QStringLiteral("CU_%1_.reg").arg(version)),
    };
}

QString SnapshotFile(const CICParamsCommon& params)
{
    return JoinPath(LocalPath(params.m_strCfgPath), QStringLiteral("kroveta%1.reg").arg(VersionText()));
}

void SaveSettingsSnapshot(const CICParamsCommon& params, const QDate& today)
{
    if (params.m_strCfgPath.isEmpty())
        return;
    const QStringList branchFiles = SnapshotBranchFiles(params);
    for (const QString& file : branchFiles)
        BackupAndRemove(params, file, today);

    // The branch exports, written by ourselves (there is no registry editor
    // to run). The 64-bit view's branch exists only where the machine keeps
    // one; a missing branch gives no file.
    struct Branch
    {
        RegHive hive;
        QString path;
    };
    const Branch branches[] = {
        {RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Wow6432Node\\Kroveta\\") + VersionText()},
        {RegHive::LocalMachine, SuiteKey()},
        {RegHive::CurrentUser, SuiteKey()},
    };
    for (int i = 0; i < 3; ++i)
        if (ExportRegEdit4(branches[i].hive, branches[i].path, branchFiles[i]) == RegStatus::IoError)
            ReportNotWritten(branchFiles[i]);

    const QString file = SnapshotFile(params);
    BackupAndRemove(params, file, today);
    RegEdit4Writer writer;
    writer.AddBranch(RegHive::LocalMachine, SuiteKey());
    writer.AddBranch(RegHive::CurrentUser, SuiteKey());
    if (!writer.Save(file))
        ReportNotWritten(file);
}

} // namespace kv
