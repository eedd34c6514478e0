/*
 * Brings the suite's folder and program settings from the machine's registry into memory for the
 * editor's start. Both registry readers look under the common key CICParams supplies.
 * LocalSizeSignFolder works on the path Read stored, so Read has to succeed before it is called.
 */
#include "ladderon/ladderonsettings.h"

#include "platform/help.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/regstore.h"
#include "settings/params.h"
#include "settings/registry.h"
#include "settings/usersfile.h"

#include <QFileInfo>

#include <algorithm>

bool CLadderonSettings::Read(const CICParams& params)
{
    const CRegistry machine(kv::RegHive::LocalMachine);
    const QString key = params.GetCommonKey();
    QString path;
    if (!machine.ReadString(key, QStringLiteral("SizeSignPath"), path)) {
        kv::MessageBox(QStringLiteral("SizeSignPath not found in Registry"), kv::MsgOk);
        return false;
    }
    // Emptied because the results of the four reads below are ignored; a reused object would
    // otherwise risk keeping old values. A failed Read returns earlier and leaves the fields as
    // they were.
    programPath.clear();
    passwordPath.clear();
    picturePath.clear();
    graphEditor.clear();
    machine.ReadString(key, QStringLiteral("ProgramPath"), programPath);
    machine.ReadString(key, QStringLiteral("PasswordPath"), passwordPath);
    machine.ReadString(key, QStringLiteral("PicturePath"), picturePath);
    machine.ReadString(key, QStringLiteral("GraphEditor"), graphEditor);
    // The added separator follows the path's own style: "C:\Sets" gains a backslash, "/srv/sets" a
    // slash.
    if (!path.endsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('/')))
        path += path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    sizeSignPath = path;
    return true;
}

bool FillsFirstStartFolders(const CICParams& params)
{
    const QString key = params.GetCommonKey();
    CRegistryValue value;
    if (CRegistry(kv::RegHive::LocalMachine).ReadValue(key, QStringLiteral("SizeSignPath"), value))
        return true;
    // Any other folder setting tells a machine the suite has started on.
    QStringList names;
    kv::RegStore::ValueNames(kv::RegHive::LocalMachine, key, names);
    // A key without values also gives true, since none_of holds for an empty list.
    return std::none_of(names.cbegin(), names.cend(),
                        [](const QString& name) { return !CICParams::FirstStartFolderName(name).isEmpty(); });
}

QString CLadderonSettings::LocalSizeSignFolder() const
{
    QString folder = kv::LocalPath(sizeSignPath);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString CLadderonSettings::HelpFolder() const
{
    return kv::HelpFolder(QStringLiteral("ladderon"));
}

void LoadLadderonUsers(CICParams& params)
{
    if (!QFileInfo::exists(kv::UsersFilePath(kv::UsersFileFolder(params))))
        return;
    params.LoadUsersFile();
}
