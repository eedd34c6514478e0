// First start on a machine: the folder settings point into the user's data
// folder and get the default files shipped with the suite.

#include "settings/params.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

struct FirstStartFolder
{
    const char* valueName;
    const char* folder;
};

const FirstStartFolder kFolders[] = {
    {"CfgPath", "config"},       {"PasswordPath", "config"},  {"SizeSignPath", "sizesigns"},
    {"AlgorithmPath", "algorithms"}, {"ProgramPath", "modules"}, {"PicturePath", "pictures"},
    {"DocumentPath", "documents"}, {"TmpPath", "temp"},       {"ProblemPath", "backups"},
    // Files of other systems are imported from here only; the older
    // program's algorithms too.
    {"ImportPath", "import"},     {"DosAlgoritmPath", "import"},
    // Models in the older program's form: written by its export, read by
    // "Импорт модели"; their file dialogs start here.
    {"DosModelPath", "models"},
    // "Техническое задание" keeps a model's task here; without a folder the
    // tool bar's button could only report the file missing.
    {"ModelTaskPath", "tasks"},
};

} // namespace

// Copies of compiled-in files are made writable for their owner.
bool CICParams::CopyMissingFiles(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isDir())
        return true;
    bool ok = true;
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = kv::JoinPath(target, QDir(source).relativeFilePath(from));
        if (it.fileInfo().isDir()) {
            ok = kv::MakeFolder(to) && ok;
            continue;
        }
        if (it.fileName() == QLatin1String(".keep")) {
            ok = kv::MakeFolder(QFileInfo(to).path()) && ok;
            continue;
        }
        if (QFileInfo::exists(to))
            continue;
        if (!kv::MakeFolder(QFileInfo(to).path()) || !QFile::copy(from, to)) {
            ok = false;
            continue;
        }
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return ok;
}

QString CICParams::FirstStartFolderName(const QString& valueName)
{
    for (const FirstStartFolder& entry : kFolders)
        if (valueName.compare(QLatin1String(entry.valueName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.folder);
    return QString();
}

bool CICParams::EnsureFirstStartFolders(const QString& defaultsRoot)
{
    const QString root = defaultsRoot.isEmpty() ? QStringLiteral(":/defaults") : defaultsRoot;
    const QString base = kv::UserFolderPath(kv::UserFolder::Data);
    const QString key = CommonKeyFor(kv::VersionText());
    const CRegistry reg(kv::RegHive::LocalMachine);
    bool ok = true;
    for (const FirstStartFolder& entry : kFolders) {
        const QString valueName = QString::fromLatin1(entry.valueName);
        // Only a setting the machine has never had is filled: an emptied
        // one is the administrator's, and the programs then say the suite
        // is not installed.
        CRegistryValue current;
        if (reg.ReadValue(key, valueName, current))
            continue;
        const QString folder = QString::fromLatin1(entry.folder);
        const QString path = kv::JoinPath(base, folder);
        if (!kv::MakeFolder(path)) {
            ok = false;
            continue;
        }
        ok = CopyMissingFiles(kv::JoinPath(root, folder), path) && ok;
        ok = reg.WriteString(key, valueName, path) && ok;
    }
    return ok;
}
