#pragma once
// The backup of all the suite's data: the data folders, the users file and
// the folders of the database files, with the configuration, document and
// problem folders below "Service", copied into a folder named after the
// suite's version inside a folder the user chooses (a flash drive, say).
// The folder chosen last is offered again.

#include <QString>

class CICParams;

// The folder browser: the chosen folder, empty when cancelled.
class CICFolderChooser
{
public:
    virtual ~CICFolderChooser() = default;
    virtual QString ChooseFolder(const QString& title, const QString& start) = 0;
};

enum : unsigned {
    IDS_BACKUP_FOLDER_NAME = 4396,
    IDS_BACKUP_CHOOSE_FOLDER = 4395,
    IDS_BACKUP_NOT_MADE = 4397,
    IDS_BACKUP_DONE = 4400,
    IDS_BACKUP_LAST_FOLDER = 4401,
    IDS_BACKUP_CANCELLED = 4402,
    IDS_BACKUP_DEVICE = 4403,
};

namespace kv {

// The remembered folder: "DataBackupFolder" of the common settings.
QString LastDataBackupFolder(const CICParams& params);
// Runs the backup; every cancellation throws CICException 4402, a failed
// copy the copy's own exception. The backup folder made, on success.
QString BackupAllData(const CICParams& params, CICFolderChooser& chooser);
// A folder a backup can be written into: one that exists and takes new
// files.
bool IsWritableFolder(const QString& path);

} // namespace kv
