#pragma once
// The commands that start the imports into a new document: "&Импорт
// алгоритма DOS..." (32844) and "И&мпорт файла ААМА DXF..." (33048).

class CVuredaruzazApp;

// Adds their handler to the application, and gives the settings page its
// DXF export parameters dialog.
void InstallImportCommands(CVuredaruzazApp& app);
