/*
 * Runs the application commands against a shell that has no windows and records what is asked of
 * it. New works in rounds: the handler closes one document and sends itself the command again, and
 * creates the new document when none is left open. The later tests leave the shell aside and check
 * the saved configuration and the start of an outside program through files in a temporary folder.
 */
#include "vuredaruzaz/appcommands.h"

#include "platform/tests/waituntil.h"
#include "settings/paramsvuredaruzaz.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Open documents are counted; New is sent back to the same handler, with
// Shift as the original command had it (a re-sent command carries no
// keyboard state of its own: the user still holds the keys).
class FakeShell : public CICAppCommandHost
{
public:
    int CountOpenDocuments() override { return documents; }
    bool CloseActiveDocument() override
    {
        ++closeAsked;
        // The count is raised before the comparison, so refuseAt is the number of the refused
        // request, from 1; its default of 0 refuses none.
        if (refuseAt == closeAsked)
            return false;
        --documents;
        return true;
    }
    void SendCommand(unsigned id) override
    {
        sent.push_back(id);
        // The handler is entered again before the outer call returns, so the rounds are nested and
        // end because each successful close takes one document away.
        if (id == AppCommands::ID_FILE_NEW)
            AppCommands::NewAlgorithm(*this, false, wizard);
    }
    bool RunNewAlgorithmWizard() override { return wizardFinishes; }
    void CreateNewDocument(bool fromWizard) override
    {
        ++documents;
        ++created;
        createdFromWizard = fromWizard;
    }
    void ShowSettingsSheet() override { ++sheets; }
    bool IsAutosaveTimerRunning() override { return timerRunning; }
    void StopAutosaveTimer() override { timerRunning = false; ++stops; }
    void StartAutosaveTimer(int ms) override
    {
        timerRunning = true;
        startedWith = ms;
    }
    int AutosaveSeconds() override { return seconds; }
    void ApplyVoiceSettings() override { ++voices; }
    void UpdateAllViews() override { ++updates; }

    int documents = 0, closeAsked = 0, refuseAt = 0, created = 0, sheets = 0, stops = 0, startedWith = 0, seconds = 0;
    int voices = 0, updates = 0;
    bool wizard = false, wizardFinishes = true, createdFromWizard = false, timerRunning = false;
    std::vector<unsigned> sent;
};

TEST(AppCommandsTest, NewClosesThreeDocumentsInTurnShiftKeepsThem)
{
    FakeShell shell;
    shell.documents = 3;
    AppCommands::NewAlgorithm(shell, false, false);
    // Three documents take three rounds, each with one close and one command sent: 3, 2, 1, 0. The
    // fourth entry finds none open and creates the new one.
    EXPECT_EQ(shell.closeAsked, 3);
    EXPECT_EQ(shell.sent.size(), 3u);
    EXPECT_EQ(shell.created, 1);
    EXPECT_EQ(shell.documents, 1);

    FakeShell kept;
    kept.documents = 3;
    AppCommands::NewAlgorithm(kept, true, false);
    EXPECT_EQ(kept.closeAsked, 0);
    EXPECT_EQ(kept.created, 1);
    EXPECT_EQ(kept.documents, 4);
}

TEST(AppCommandsTest, ADocumentThatStaysStopsNewAndTheWizardMayCancel)
{
    FakeShell shell;
    shell.documents = 3;
    // The first close leaves two documents. The second is refused, so no further command is sent
    // and nothing is created.
    shell.refuseAt = 2;
    AppCommands::NewAlgorithm(shell, false, false);
    EXPECT_EQ(shell.closeAsked, 2);
    EXPECT_EQ(shell.created, 0);
    EXPECT_EQ(shell.documents, 2);

    FakeShell wizard;
    wizard.wizard = true;
    wizard.wizardFinishes = false;
    AppCommands::NewAlgorithm(wizard, false, true);
    EXPECT_EQ(wizard.created, 0);
    wizard.wizardFinishes = true;
    AppCommands::NewAlgorithm(wizard, false, true);
    EXPECT_EQ(wizard.created, 1);
    EXPECT_TRUE(wizard.createdFromWizard);
}

TEST(AppCommandsTest, SettingsRestartTheAutosaveTimerWhateverTheButton)
{
    FakeShell shell;
    shell.timerRunning = true;
    shell.seconds = 90;
    AppCommands::Settings(shell);
    EXPECT_EQ(shell.sheets, 1);
    EXPECT_EQ(shell.stops, 1);
    EXPECT_TRUE(shell.timerRunning);
    // The interval is kept in seconds and the timer takes milliseconds: 90 becomes 90000.
    EXPECT_EQ(shell.startedWith, 90000);
    // The voice and the views take the settings afresh too.
    EXPECT_EQ(shell.voices, 1);
    EXPECT_EQ(shell.updates, 1);

    // With 0 seconds the running timer is stopped and not started again; a start would have set
    // timerRunning back to true.
    shell.seconds = 0;
    AppCommands::Settings(shell);
    EXPECT_FALSE(shell.timerRunning);
}

// "Прятать неиспользуемые формулы" flips the switch and saves it with the
// configuration; "Резервное копирование" counts as on only at exactly 1.
TEST(AppCommandsTest, HideUnusedFormulasIsSavedAndBackupNeedsExactlyOne)
{
    QTemporaryDir dir;
    CICParamsVuredaruzaz params;
    params.m_strCfgPath = dir.path();
    ASSERT_FALSE(params.GetConfigFilePath().isEmpty());
    EXPECT_TRUE(AppCommands::ToggleHideUnusedFormulas(params));
    {
        // A separate object loads the folder's configuration, so the value must come from the file
        // and not from memory.
        CICParamsVuredaruzaz reread;
        reread.m_strCfgPath = dir.path();
        reread.LoadConfig();
        EXPECT_EQ(reread.m_bHideUnusedFormulas, 1);
    }
    EXPECT_FALSE(AppCommands::ToggleHideUnusedFormulas(params));
    CICParamsVuredaruzaz reread;
    reread.m_strCfgPath = dir.path();
    reread.LoadConfig();
    EXPECT_EQ(reread.m_bHideUnusedFormulas, 0);

    // The values 2 and -1 are there because a plain nonzero test would take them as on.
    for (const auto& [value, enabled] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        params.m_bDataBackupEnable = value;
        EXPECT_EQ(AppCommands::IsDataBackupEnabled(params), enabled) << value;
    }
}

// "Типовые наборы размерных признаков" starts the editor beside the program;
// without one nothing is shown and nothing happens.
TEST(AppCommandsTest, SizeSignEditorStartsFromTheProgramsFolder)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AppCommands::StartSizeSignEditor(dir.path()));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QFile editor(dir.filePath(QStringLiteral("ladderon")));
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    // The script leaves a marker file when it runs, which proves a real start. It is closed before
    // the start so that its buffered text is written, and it needs the execute permission set
    // below.
    editor.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    editor.close();
    editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(AppCommands::StartSizeSignEditor(dir.path()));
    // The editor is a process of its own and may create the marker after the call has returned, so
    // the test waits for it.
    EXPECT_TRUE(kv::test::WaitUntil([&marker] { return QFile::exists(marker); }));
}

} // namespace
