#pragma once
// The program backup (what the program folder and the data root of this
// installation hold, copied into "Program" and "Data" of a chosen folder
// named after the computer) and
// the copy of data and settings from another installed version of the
// suite into this one, after a safety copy of the current data.

#include "settings/databackup.h"

#include <QString>
#include <QStringList>

class CICParams;

class CICProgramBackupHost : public CICFolderChooser
{
public:
    // The one-value dialog with its caption and prompt; false unless OK.
    virtual bool AskName(const QString& caption, QString* name) = 0;
    // The list choice; false unless OK with a choice.
    virtual bool ChooseFromList(const QString& caption, const QStringList& items, int* index) = 0;
};

enum : unsigned {
    IDS_CHOOSE_INSTALLATION = 2052,
    IDS_COPY_CONFIRM = 4404,
    IDS_COPY_CANCELLED_BY_USER = 4405,
    IDS_COPY_DONE = 4407,
    IDS_PROGRAM_BACKUP_FOLDER = 4409,
    IDS_PROGRAM_BACKUP_CANCELLED = 4410,
    IDS_PROGRAM_BACKUP_DONE = 4411,
    IDS_COMPUTER_NAME = 4412,
    IDS_COMPUTER_NAME_NOT_FOLDER = 4413,
};

namespace kv {

// The data root: CfgPath up to its first "Service", trailing separators
// removed; where it holds none, the folder that holds CfgPath when that is
// the suite's data folder (the folders of a first start lie side by side
// in it), else empty: nothing is copied as data.
QString DataRoot(const QString& cfgPath);
// The version text of a number: "01"-"09", "010"-"099", then "100"-"999".
QString InstallationVersionText(int number);
// The key of an installation's common settings: "\Global" up to version
// 18, "\Common" from 19 on.
QString InstallationCommonKey(const QString& version);
// The versions whose common settings name a program folder, in order.
QStringList InstalledVersions();

// Both throw CICException when cancelled (4410, 4405) or when a copy
// fails; what was copied stays. The target folder of the backup.
QString BackupProgram(const CICParams& params, CICProgramBackupHost& host);
void CopyFromOtherInstallation(const CICParams& params, CICProgramBackupHost& host);

} // namespace kv
