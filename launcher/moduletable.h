#pragma once
// The launcher's list of the suite's module programs and the start of one
// of them for the logged-in user.

#include "tabulon/tabulondefs.h"

#include <QString>
#include <QStringList>

#include <array>

class CICUserData;

// How a module gets the user's name.
enum class CModuleUserArg {
    None,     // not at all
    Login,    // "/u <name> /t <token id>": the module trusts the name by the token
    Plain,    // the name as the only argument
};

struct CModuleRow
{
    QString name;              // in the refusal messages
    QString executable;        // the program file (row 0: the "GraphEditor" setting)
    CModuleUserArg userArg = CModuleUserArg::None;
    bool mayRunAgain = true;   // false: refused while the program runs
};

class CModuleTable
{
public:
    static constexpr int kCapacity = 15;
    static constexpr int kRows = 10;
    using Rights = std::array<int, kRows>;

    // Program files of rows 1 to 9 inside the programs folder.
    static const QString& ProgramFile(int row);

    // The ten rows from the programs folder (the stored "ProgramPath"
    // value), the "GraphEditor" setting and the logged-in user. A program
    // that the programs folder does not hold is taken from the launcher's
    // own folder when it lies there (a build tree, an installed prefix).
    void Fill(const QString& programPath, const QString& graphEditor, const QString& userName);
    void SetGraphEditor(const QString& graphEditor);

    const CModuleRow& Row(int row) const { return m_rows.at(row); }
    const QString& UserName() const { return m_strUser; }

    // Starts the row's module (0 to 9) without waiting for it: 0 when it
    // started, -1 when refused or failed (the user has been told why).
    int StartModule(int row, const Rights& rights) const;

    // The program that the row's executable names: an existing executable
    // file (a bare name is looked up in PATH), never a shell; empty when
    // there is none.
    static QString ResolveProgram(const QString& executable);

    // The folder of the running launcher; tests give another.
    static QString OwnFolder();
    static void SetOwnFolder(const QString& folder);

    // Each row's right from a user's record of the users table; rows 0 and 9
    // are always 2.
    static Rights RightsFromUser(const CICUserData& users, BYTE* record);

private:
    std::array<CModuleRow, kCapacity> m_rows{};
    QString m_strUser;
};
