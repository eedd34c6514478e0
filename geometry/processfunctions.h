#pragma once
// Starting programs, desktop shortcuts and the registry export files of
// support packages.
//
// Programs are always started with a program path and an argument list,
// never through a shell: command texts are split into their arguments first.

#include <QString>
#include <QStringList>

// Splits a command text by the Windows rules for program arguments: the
// program name ends at the first blank unless it is in double quotes;
// arguments end at blanks outside double quotes, 2n backslashes before a
// quote give n backslashes and a quoting quote, 2n + 1 give n and a literal
// quote, "" inside quotes gives a literal quote, other backslashes are
// literal.
QStringList SplitCommandLine(const QString& command);

// Starts application (or, when it is empty, the first word of commandLine)
// with the arguments of commandLine after its first word, the program's own
// name. folder: the working folder, empty for ours. show is accepted for the
// callers' sake; windows of the started program decide for themselves. With
// wait the call returns when the program has ended. True when it started.
bool RunProcess(const QString& application, const QString& commandLine, const QString& folder,
                unsigned short show, bool wait);

// Starts the program that the first word of command names with the rest as
// its arguments. A command over 4095 characters throws CICException 2238.
bool RunCommandLine(const QString& command, bool wait);

// A program setting with files to hand it: the program (the first word of
// command, or the whole of it when that names a file) and its arguments,
// the setting's own first and then each file as one argument of its own.
// The command text this stands for, the setting and each file in double
// quotes after a blank, over 4095 characters throws CICException 2238 with
// that text. False when the setting names no program.
bool SplitCommandWithFiles(const QString& command, const QStringList& files, QString& program,
                           QStringList& arguments);

// Starts what SplitCommandWithFiles gives without waiting for it; true
// when it started.
bool RunCommandWithFiles(const QString& command, const QStringList& files);

// Writes a desktop entry at linkPath that opens target; true when written.
bool CreateShellLink(const QString& linkPath, const QString& target);

// The user folders that shortcuts are made in, by the numbers the programs
// pass.
enum ShellFolder : int {
    ShellFolderDocuments = 0x05,
    ShellFolderDesktop = 0x10,
    ShellFolderPictures = 0x27,
};

// The entry "<folder>/<text of nameId> 325.desktop" that opens target; a
// missing target shows message 2275 and makes nothing, an unknown folder
// makes nothing.
void CreateShortcut(int shellFolder, unsigned nameId, const QString& target);

// The three export files of a support package in folder, each name after the
// suffix (blanks made "_") and "_": LM_325_64_.reg, LM_325_32_.reg,
// CU_325_.reg.
void ListRegistryExportFiles(QString folder, QString suffix, QStringList& files);

// Writes the suite's registry branches to the first three files in the
// REGEDIT4 form: the 32-bit view of the machine branch, the machine branch,
// the user branch. A missing branch writes a file without keys. The result
// is that of the last file (false for an empty list).
bool ExportRegistryFiles(const QStringList& files);
