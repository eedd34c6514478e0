/*
 * Writes the suite's registry settings to files: first one file for each branch, then a single
 * file with both hives. A file left from an earlier run goes to the daily backup and is removed
 * before the new one is written. The path functions serve both the backup and the writing, so the
 * two steps work on the same names.
 */
#include "launcher/settingssnapshot.h"

#include "geometry/processfunctions.h"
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
    // The version is part of the key, so settings of other versions stay out of the snapshot.
    return QStringLiteral("Software\\Kroveta\\") + VersionText();
}

void BackupAndRemove(const CICParamsCommon& params, const QString& file, const QDate& today)
{
    if (!QFile::exists(file))
        return;
    // The copy has to come before the removal, which leaves nothing to copy.
    params.BackupFileDaily(file, today);
    QFile::remove(file);
}

} // namespace

QStringList SnapshotBranchFiles(const CICParamsCommon& params)
{
    QStringList files;
    ListRegistryExportFiles(LocalPath(params.m_strCfgPath), QString(), files);
    return files;
}

QString SnapshotFile(const CICParamsCommon& params)
{
    return JoinPath(LocalPath(params.m_strCfgPath), QStringLiteral("kroveta%1.reg").arg(VersionText()));
}

void SaveSettingsSnapshot(const CICParamsCommon& params, const QDate& today)
{
    // Without a settings folder there is no place to write, and no message is shown.
    if (params.m_strCfgPath.isEmpty())
        return;
    const QStringList branchFiles = SnapshotBranchFiles(params);
    for (const QString& file : branchFiles)
        BackupAndRemove(params, file, today);
    // The registry editor's exports, made by ourselves: one file for each
    // branch, the 64-bit view's too, and no message when one fails.
    ExportRegistryFiles(branchFiles);

    const QString file = SnapshotFile(params);
    BackupAndRemove(params, file, today);
    RegEdit4Writer writer(RegEdit4Writer::PlainTexts);
    writer.AddBranch(RegHive::LocalMachine, SuiteKey());
    writer.AddBranch(RegHive::CurrentUser, SuiteKey());
    if (!writer.Save(file))
        kv::MessageBox(FormatStr(IDS_ERROR_CREATING_FILE, file), MsgOk | MsgIconError);
}

} // namespace kv
