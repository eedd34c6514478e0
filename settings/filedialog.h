#pragma once
// What the settings need of a file dialog to run it with a remembered
// folder: the window side (Qt) implements it, tests use a double.

#include <QString>

class CICFileDialog
{
public:
    virtual ~CICFileDialog() = default;

    // Without the dot: "cnstr".
    virtual QString GetDefaultExtension() const = 0;
    virtual void SetTitle(const QString& title) = 0;
    // The filter in its stored form: text "(" mask ")", a zero character,
    // the mask, two zero characters.
    virtual void SetFilter(const QString& filter) = 0;
    virtual void SetInitialFolder(const QString& folder) = 0;
    // kv::AnsOk (1) when the user confirmed.
    virtual int DoModal() = 0;
    virtual QString GetPathName() const = 0;
    // A save dialog whose caller refuses existing files and says so itself
    // does not ask first whether to replace one.
    virtual void LeaveExistingFilesToTheCaller() {}
};
