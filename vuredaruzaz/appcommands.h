#pragma once
// The application commands that follow a rule of their own: a new or
// opened algorithm closes the open documents one by one first (Shift keeps
// them), and the settings sheet restarts the autosave timer whatever button
// closed it. The windows come through a host the shell installs.

class CICAppCommandHost
{
public:
    virtual ~CICAppCommandHost() = default;
    virtual int CountOpenDocuments() = 0;
    // Closes the active document (it may ask to save); false when it stays.
    virtual bool CloseActiveDocument() = 0;
    // Sends a command to the main window at once (it runs before this
    // returns).
    virtual void SendCommand(unsigned id) = 0;
    // The new-algorithm wizard; true after Finish.
    virtual bool RunNewAlgorithmWizard() = 0;
    // A new document; with the wizard it takes the wizard's choices.
    virtual void CreateNewDocument(bool fromWizard) = 0;

    // The settings sheet (its answer does not matter).
    virtual void ShowSettingsSheet() = 0;
    virtual void ApplyVoiceSettings() = 0;
    virtual bool IsAutosaveTimerRunning() = 0;
    virtual void StopAutosaveTimer() = 0;
    virtual void StartAutosaveTimer(int milliseconds) = 0;
    // "Автосохранение, сек.": 0 when off.
    virtual int AutosaveSeconds() = 0;
    virtual void UpdateAllViews() = 0;
};

#include <QString>

class CICParamsVuredaruzaz;

namespace AppCommands {
enum : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_OPEN_OTHER = 32843,
    ID_SETTINGS = 32777,
    ID_HIDE_UNUSED = 33039,
    ID_DATA_BACKUP = 33028,
    ID_SIZE_SIGN_EDITOR = 32847,
};
// 57600: without Shift the active document is closed and the command sent
// again until none is open (a document that stays open stops it all);
// then the wizard (when asked) and the new document.
void NewAlgorithm(CICAppCommandHost& host, bool shift, bool wizard);
// 32777.
void Settings(CICAppCommandHost& host);
// 33039: the switch that hides unused formulas flips and the configuration
// is saved; the new state (the command is checked while it is on).
bool ToggleHideUnusedFormulas(CICParamsVuredaruzaz& params);
// 32847: the size-sign set editor in the running program's folder, started
// on its own; a failure is silent. True when it started.
bool StartSizeSignEditor(const QString& programFolder);
// 33028: enabled only when "DataBackupEnable" is exactly 1.
bool IsDataBackupEnabled(const CICParamsVuredaruzaz& params);
}
