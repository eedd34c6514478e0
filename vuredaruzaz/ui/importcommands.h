#pragma once
// The commands that start the imports into a new document: "&Импорт
// алгоритма DOS..." (32844) and "И&мпорт файла ААМА DXF..." (33048).

#include <functional>

class CVuredaruzazApp;

// Adds their handler to the application, and gives the settings page its
// DXF export parameters dialog.
void InstallImportCommands(CVuredaruzazApp& app);
// Tests answer the units dialog of the DOS import (null: the dialog).
void SetImportUnitsAsk(std::function<bool(int* units)> ask);
