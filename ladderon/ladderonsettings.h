#pragma once
// What the size-sign set editor reads of the suite's settings at start:
// the five folder and program values of the machine's common key, and the
// users file.

#include <QString>

class CICParams;

struct CLadderonSettings
{
    // Ends with a backslash or a slash once read.
    QString sizeSignPath;
    QString programPath;
    QString passwordPath;
    QString picturePath;
    QString graphEditor;

    // Reads the values of the machine's common key. Without "SizeSignPath"
    // the message "SizeSignPath not found in Registry" and false; a missing
    // other value stays empty.
    bool Read(const CICParams& params);
    // The size-sign folder as a local path ending with "/".
    QString LocalSizeSignFolder() const;
    // The folder of the editor's help pages, shipped beside the programs.
    QString HelpFolder() const;
};

// Whether the start fills the machine's missing folder settings (its first
// start, or folders added since): not where the suite has started before
// and "SizeSignPath" is gone since, whose start ends with the message Read
// gives.
bool FillsFirstStartFolders(const CICParams& params);

// Reads the users file into the settings' table. A missing file is passed
// over in silence (nobody but a user the launcher vouches for can then log
// in); a wrong version word or a damaged table is reported.
void LoadLadderonUsers(CICParams& params);
