#pragma once
// The snapshot of the suite's registry settings that the launcher leaves in
// the settings folder when its window closes, with one dated copy a day of
// the previous snapshot in <ProblemPath>/Selfdiag.

#include <QDate>
#include <QStringList>

class CICParamsCommon;

namespace kv {

// The three branch exports in the settings folder (local paths): 64-bit
// machine branch, machine branch, user branch.
QStringList SnapshotBranchFiles(const CICParamsCommon& params);
// <CfgPath>/kroveta<version>.reg: both hives' branches in one file.
QString SnapshotFile(const CICParamsCommon& params);

// Copies yesterday's files once a day, then writes the new ones. A file
// that cannot be written is reported (message 2069).
void SaveSettingsSnapshot(const CICParamsCommon& params, const QDate& today = QDate::currentDate());

} // namespace kv
