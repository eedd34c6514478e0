#pragma once
// Reads the description of an algorithm file from its head alone, for the
// file dialog's preview, without opening a document.
#include <QString>

namespace kv {

// The description text, or an empty text when the file is missing, empty,
// a folder, or its head is not an algorithm head. The file is read through
// a copy in tmpFolder, removed again in every case; archive errors are
// passed on (CArchiveException).
QString ReadAlgorithmDescription(const QString& path, const QString& tmpFolder);

// The same with the temporary folder of the settings (TmpPath); the
// system's temporary folder when no settings are installed or TmpPath is
// empty.
QString ReadAlgorithmDescription(const QString& path);

} // namespace kv
