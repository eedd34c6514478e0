#pragma once
// The desktop's own programs for files and folders.

#include <QString>

namespace kv {

// Opens a file with the program the desktop associates with it, or a folder
// in the file manager. False when the path does not exist or the desktop
// could not open it.
bool OpenWithDefaultProgram(const QString& path);

} // namespace kv
