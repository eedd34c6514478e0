/*
 * Carries out application commands by calling the host's windows and timer in a fixed order, or by
 * changing and reading the settings object.
 */
#include "vuredaruzaz/appcommands.h"

#include "platform/process.h"
#include "settings/paramsvuredaruzaz.h"

namespace AppCommands {

void NewAlgorithm(CICAppCommandHost& host, bool shift, bool wizard)
{
    if (!shift && host.CountOpenDocuments() > 0) {
        if (!host.CloseActiveDocument())
            return;
        // The command comes back here for the next document; the last
        // round makes the new one.
        host.SendCommand(ID_FILE_NEW);
        // The command just sent has already run to its end, with the new document made by the
        // innermost call; going on here would make a second one.
        return;
    }
    if (wizard && !host.RunNewAlgorithmWizard())
        return;
    host.CreateNewDocument(wizard);
}

void Settings(CICAppCommandHost& host)
{
    host.ShowSettingsSheet();
    host.ApplyVoiceSettings();
    if (host.IsAutosaveTimerRunning())
        host.StopAutosaveTimer();
    // Read only after the sheet has closed, so a changed interval takes effect: 30 starts a timer
    // of 30000 ms, 0 leaves it stopped.
    const int seconds = host.AutosaveSeconds();
    if (seconds > 0)
        host.StartAutosaveTimer(seconds * 1000);
    host.UpdateAllViews();
}

bool ToggleHideUnusedFormulas(CICParamsVuredaruzaz& params)
{
    params.m_bHideUnusedFormulas = params.m_bHideUnusedFormulas ? 0 : 1;
    params.SaveConfig();
    return params.m_bHideUnusedFormulas != 0;
}

bool StartSizeSignEditor(const QString& programFolder)
{
    return kv::StartProgramDetached(programFolder + QStringLiteral("/ladderon"), {});
}

bool IsDataBackupEnabled(const CICParamsVuredaruzaz& params)
{
    return params.m_bDataBackupEnable == 1;
}

} // namespace AppCommands
