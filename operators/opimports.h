#pragma once
// Import operators: files read from the folders the settings name for
// them, their contents rebuilt in the draft.

#include <QString>

namespace kv::ops {

// The local path of a file an import names inside folder: a plain name or
// a relative path (with "/" or "\" separators, a leading one meaning the
// folder itself) each of whose parts stays inside, checked by the
// platform. Empty when the name would leave the folder, is absolute or the
// folder is not set.
QString ImportFileInFolder(const QString& folder, const QString& name);

void InstallImportBodies();
void InstallStaprimImportBodies();

} // namespace kv::ops
