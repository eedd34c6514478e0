/*
 * Copies the current installation out to a backup folder, or another installation's data into the
 * current one. Both operations first put their questions to the host and the message service, and
 * a refusal throws CICException before copying starts. Paths come from CICParams for the current
 * installation and from the registry for the other one. The copying itself is left to
 * CopyFilesToFolder, so the work here is choosing sources, targets and their order.
 */
#include "administrator/programbackup.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/filecopy.h"
#include "settings/params.h"
#include "settings/registry.h"

#include <QFileInfo>

namespace {

constexpr int kMaxInstallation = 999;
constexpr int kLastGlobalVersion = 18;
constexpr unsigned kNoConfirmation = 0x210;
constexpr unsigned kNoFolderConfirmation = 0x200;

QString WithoutTrailingSeparators(QString path)
{
    // The size test keeps a lone "/" from being trimmed to an empty path.
    while (path.size() > 1 && (path.endsWith(u'\\') || path.endsWith(u'/')))
        path.chop(1);
    return path;
}

// Offered in the name dialog: empty where the variable is not set, and the
// copies then go straight into the chosen folder.
QString ComputerName()
{
    return QString::fromLocal8Bit(qgetenv("COMPUTERNAME"));
}

} // namespace

namespace kv {

QString DataRoot(const QString& cfgPath)
{
    // The search runs on the path as it is stored, before LocalPath, so
    // "D:\Suite\Data\Service\Cfg" is cut to "D:\Suite\Data\" and then loses its last separator.
    const qsizetype service = cfgPath.indexOf(QStringLiteral("Service"));
    if (service >= 0)
        return WithoutTrailingSeparators(cfgPath.left(service));
    // Without "Service" only the suite's own data folder (where a first
    // start puts the configuration) is taken: any other folder that holds
    // the configuration (the home folder, say) is not the suite's to copy.
    const QString folder = WithoutTrailingSeparators(LocalPath(cfgPath));
    const qsizetype cut = folder.lastIndexOf(u'/');
    // A cut of -1 means no separator and 0 means the parent is the file system root; neither can
    // be a data root.
    if (cut <= 0)
        return QString();
    const QString parent = folder.left(cut);
    const QString suite = QFileInfo(UserFolderPath(UserFolder::Data)).canonicalFilePath();
    // Canonical paths make the comparison hold across links. They are empty for folders that do
    // not exist, so without the isEmpty test two missing folders would count as equal.
    return !suite.isEmpty() && QFileInfo(parent).canonicalFilePath() == suite ? parent : QString();
}

QString InstallationVersionText(int number)
{
    const QString text = QString::number(number);
    return text.size() < 3 ? u'0' + text : text;
}

QString InstallationCommonKey(const QString& version)
{
    // toInt reads base 10, so the leading zero does no harm: "018" is 18 and gets "\Global", "019"
    // is 19 and gets "\Common".
    return QStringLiteral("Software\\Kroveta\\") + version
        + (version.toInt() > kLastGlobalVersion ? QStringLiteral("\\Common") : QStringLiteral("\\Global"));
}

QStringList InstalledVersions()
{
    QStringList versions;
    const CRegistry registry(RegHive::LocalMachine);
    // Each possible number is probed by its key, which also gives the ascending order of the
    // result.
    for (int n = 1; n <= kMaxInstallation; ++n) {
        const QString version = InstallationVersionText(n);
        QString program;
        if (registry.ReadString(InstallationCommonKey(version), QStringLiteral("ProgramPath"), program)
            && !program.isEmpty())
            versions << version;
    }
    return versions;
}

QString BackupProgram(const CICParams& params, CICProgramBackupHost& host)
{
    const QString root = DataRoot(params.m_strCfgPath);
    QString name = ComputerName();
    // The name is passed in as the dialog's initial value and comes back as the user left it. An
    // empty name is a valid answer and differs from a cancelled dialog.
    if (!host.AskName(LoadStr(IDS_COMPUTER_NAME), &name))
        throw CICException(IDS_PROGRAM_BACKUP_CANCELLED);
    if (MessageBoxId(IDS_BACKUP_DEVICE, MsgOkCancel | MsgIconInformation) != AnsOk)
        throw CICException(IDS_PROGRAM_BACKUP_CANCELLED);
    QString chosen = host.ChooseFolder(LoadStr(IDS_PROGRAM_BACKUP_FOLDER), QString());
    if (chosen.isEmpty())
        throw CICException(IDS_PROGRAM_BACKUP_CANCELLED);
    QString target = LocalPath(WithoutTrailingSeparators(chosen));
    if (!name.isEmpty()) {
        // The name is one folder inside the chosen one: "..", a path or a
        // link leading elsewhere would copy the data outside it.
        const bool inside =
            QFileInfo(target).isDir() ? IsPlainNameInside(target, name) : IsPlainName(name);
        if (!inside)
            throw CICException(IDS_COMPUTER_NAME_NOT_FOLDER, name);
        target = JoinPath(target, name);
    }
    // A folder that cannot be made (or written, on a read-only device):
    // another choice, taken as it is.
    while (!IsWritableFolder(target)) {
        // A missing target is made here and ends the loop if it can be written. An existing folder
        // that refuses writing goes straight to the message and a new choice.
        if (!QFileInfo::exists(target) && MakeFolder(target) && IsWritableFolder(target))
            break;
        MessageBox(FormatStr(IDS_BACKUP_NOT_MADE, target), MsgOk | MsgIconWarning);
        chosen = host.ChooseFolder(LoadStr(IDS_PROGRAM_BACKUP_FOLDER), QString());
        if (chosen.isEmpty())
            throw CICException(IDS_PROGRAM_BACKUP_CANCELLED);
        // The computer's name is not appended again: after "/a/PC1" fails and "/b" is chosen, the
        // copies go to "/b/Program" and "/b/Data".
        target = LocalPath(WithoutTrailingSeparators(chosen));
    }
    CopyFilesToFolder(false, {WithoutTrailingSeparators(params.m_strProgramPath) + QStringLiteral("\\*.*")},
                      JoinPath(target, QStringLiteral("Program")), kNoConfirmation);
    // An empty root means no folder could be recognised as the suite's data, and then only the
    // program folder is copied.
    if (!root.isEmpty())
        CopyFilesToFolder(false, {root + QStringLiteral("\\*.*")}, JoinPath(target, QStringLiteral("Data")), kNoConfirmation);
    MessageBox(FormatStr(IDS_PROGRAM_BACKUP_DONE, params.GetVersionText(), target), MsgOk | MsgIconInformation);
    return target;
}

void CopyFromOtherInstallation(const CICParams& params, CICProgramBackupHost& host)
{
    const QStringList versions = InstalledVersions();
    int index = -1;
    // The index is checked against the list as well as the dialog's result, since it is used to
    // pick the version below.
    if (!host.ChooseFromList(LoadStr(IDS_CHOOSE_INSTALLATION), versions, &index) || index < 0
        || index >= versions.size())
        throw CICException(IDS_COPY_CANCELLED_BY_USER);
    const QString chosen = versions[index];
    const QString own = params.GetVersionText();
    if (MessageBox(FormatStr(IDS_COPY_CONFIRM, chosen, own), MsgOkCancel | MsgIconQuestion) != AnsOk)
        throw CICException(IDS_COPY_CANCELLED_BY_USER);
    const QString source = InstallationCommonKey(chosen);

    // The safety copy of this installation beside its algorithm folder;
    // the users file from where the programs read it too.
    const QString algorithms = WithoutTrailingSeparators(LocalPath(params.m_strAlgorithmPath));
    // For the algorithm folder "/s/Data/Alg" and version "325" the safety copy goes to
    // "/s/Data/325". The max turns a missing separator (-1) into 0, because left() with a negative
    // count would return the whole path.
    const QString safety = JoinPath(algorithms.left(std::max<qsizetype>(algorithms.lastIndexOf(u'/'), 0)), own);
    QStringList current = {params.m_strSizeSignPath,  params.m_strAlgorithmPath, params.m_strMarkerPath,
                           params.m_strCfgPath,       params.m_strUserDBName,    params.m_strTechDBName,
                           params.m_strSeamsPath,     params.m_strPelmaroDBName, params.m_strSaleDBName,
                           params.m_strProgramPath + QStringLiteral("\\viradari.cfg"),
                           params.m_strPasswordPath + QStringLiteral("\\viradari.cfg")};
    // Paths that are not set would otherwise stand in the source list as empty entries.
    current.removeAll(QString());
    // This must come before the loop below, which writes into the same folders. If the copy is
    // stopped or fails, the exception leaves the current data as it was.
    CopyFilesToFolder(false, current, safety, kNoFolderConfirmation);

    const CRegistry registry(RegHive::LocalMachine);
    const struct
    {
        const char* value;
        const char* pattern;
        const QString& destination;
    } rows[] = {
        {"AlgorithmPath", "\\*.*", params.m_strAlgorithmPath}, {"MarkerPath", "\\*.*", params.m_strMarkerPath},
        {"SizeSignPath", "\\*.grd", params.m_strSizeSignPath}, {"CfgPath", "\\*.*", params.m_strCfgPath},
        {"PasswordPath", "\\viradari.cfg", params.m_strPasswordPath},
    };
    for (const auto& row : rows) {
        QString folder;
        // A value the other installation lacks, or a folder not set here, skips its row only; the
        // remaining rows are still copied.
        if (!registry.ReadString(source, QString::fromLatin1(row.value), folder) || folder.isEmpty()
            || row.destination.isEmpty())
            continue;
        CopyFilesToFolder(false, {WithoutTrailingSeparators(folder) + QLatin1String(row.pattern)}, row.destination,
                          kNoConfirmation);
    }
    MessageBox(FormatStr(IDS_COPY_DONE, chosen, own), MsgOk | MsgIconInformation);
}

} // namespace kv
