/*
 * Works out where the backup goes, makes the folder and copies the data into it. The target is
 * settled first, from the remembered folder or the folder chooser, in a loop that runs until a
 * writable folder is there or the user cancels, which throws. Then the paths held by the CICParams
 * object are copied in two groups, the second below "Service". The registry value that remembers
 * the folder is written last.
 */
#include "settings/databackup.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/filecopy.h"
#include "settings/params.h"
#include "settings/registry.h"

#include <QFileInfo>

namespace {

const QString kLastFolderValue = QStringLiteral("DataBackupFolder");

QString WithOneSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder + u'/';
}

// The folder of a database file: the name cut before its last separator;
// empty without one (nothing to copy).
QString DatabaseFolder(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    // "C:\Bases\clients.gdb" gives "C:\Bases". A name whose only separator is its first character
    // gives an empty text too.
    return cut > 0 ? name.left(cut) : QString();
}

} // namespace

namespace kv {

QString LastDataBackupFolder(const CICParams& params)
{
    QString folder;
    CRegistry(RegHive::LocalMachine).ReadString(params.GetCommonKey(), kLastFolderValue, folder);
    return folder;
}

bool IsWritableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString BackupAllData(const CICParams& params, CICFolderChooser& chooser)
{
    const QString version = params.GetVersionText();
    const QString name = FormatStr(IDS_BACKUP_FOLDER_NAME, version);
    const QString last = LastDataBackupFolder(params);
    QString chosen;
    // Throwing on an empty answer means that the callers below always get a folder, and that
    // cancelling also leaves the loop.
    const auto browse = [&](const QString& start) {
        const QString folder = chooser.ChooseFolder(LoadStr(IDS_BACKUP_CHOOSE_FOLDER), start);
        if (folder.isEmpty())
            throw CICException(IDS_BACKUP_CANCELLED);
        return folder;
    };
    if (last.isEmpty()) {
        if (MessageBoxId(IDS_BACKUP_DEVICE, MsgOkCancel | MsgIconInformation) != AnsOk)
            throw CICException(IDS_BACKUP_CANCELLED);
        chosen = browse(QString());
    } else {
        const int answer = MessageBox(FormatStr(IDS_BACKUP_LAST_FOLDER, last), MsgYesNoCancel | MsgIconQuestion);
        if (answer == AnsCancel)
            throw CICException(IDS_BACKUP_CANCELLED);
        chosen = answer == AnsYes ? last : browse(last);
    }
    QString backup;
    // With the backup name N, a choice of "E:/Copy/N/Service" is cut to "E:/Copy/", so no backup
    // is nested in an earlier one.
    for (;;) {
        // An earlier backup folder chosen itself stands for its parent.
        if (const qsizetype at = chosen.indexOf(name); at >= 0)
            chosen = chosen.left(at);
        chosen = WithOneSeparator(chosen);
        backup = LocalPath(chosen + name);
        if (IsWritableFolder(backup))
            break;
        // A folder that exists but cannot be written is not made again; the user is told and asked
        // for another.
        if (!QFileInfo::exists(backup) && MakeFolder(backup) && IsWritableFolder(backup))
            break;
        MessageBox(FormatStr(IDS_BACKUP_NOT_MADE, backup), MsgOk | MsgIconWarning);
        chosen = browse(chosen);
    }
    QStringList data = {params.m_strAlgorithmPath, params.m_strDosModelPath, params.m_strSizeSignPath,
                        params.m_strPicturePath,   params.m_strSeamsPath,    params.m_strMarkerPath,
                        params.m_strPasswordPath + QStringLiteral("\\viradari.cfg")};
    for (const QString& database : {params.m_strUserDBName, params.m_strTechDBName, params.m_strPelmaroDBName,
                                    params.m_strSaleDBName})
        if (const QString folder = DatabaseFolder(database); !folder.isEmpty())
            data << folder;
    // Settings that are not set name nothing to copy.
    data.removeAll(QStringLiteral("\\viradari.cfg"));
    data.removeAll(QString());
    CopyFilesToFolder(false, data, backup, 0x210);
    const QString service = JoinPath(backup, QStringLiteral("Service"));
    for (const QString& folder : {params.m_strCfgPath, params.m_strDocumentPath, params.m_strProblemPath})
        if (!folder.isEmpty())
            CopyFilesToFolder(false, {folder}, service, 0x210);
    MessageBox(FormatStr(IDS_BACKUP_DONE, version, backup), MsgOk | MsgIconInformation);
    // Reached only when no copy has thrown, so a failed backup leaves the earlier folder
    // remembered. The parent is stored, not the versioned folder, so the next version can be put
    // beside this one.
    CRegistry(RegHive::LocalMachine).WriteString(params.GetCommonKey(), kLastFolderValue, chosen);
    return backup;
}

} // namespace kv
