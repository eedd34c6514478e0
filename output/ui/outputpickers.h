#pragma once
// The choices the output dialogs ask of dialogs that live in the program
// shell (the units, the 1:1 calibration, a choice from a list) and of the
// system (a folder, a program, the printers). The construction program
// installs its own at start; tests install answers. A choice that nobody
// installed leaves its button disabled.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

struct OutputPickers
{
    // The units dialog over a units code; true on OK.
    std::function<bool(QWidget* parent, int& units)> units;
    // The 1:1 scale calibration over a factor; true on OK.
    std::function<bool(QWidget* parent, double& factor)> calibrate;
    // A choice from a list (prompt, caption): the index, -1 on Cancel.
    std::function<int(QWidget* parent, const QString& prompt, const QString& caption, const QStringList& items)> choose;
    // A folder (title, in/out); true on OK.
    std::function<bool(QWidget* parent, const QString& title, QString& folder)> folder;
    // A program to view output files (in/out path); true on OK.
    std::function<bool(QWidget* parent, QString& path)> program;
    // The names of the local printers.
    std::function<QStringList()> printers;
};

// The pickers the output dialogs use: the folder, program and printer
// choices of the system until others are installed.
OutputPickers& CurrentOutputPickers();
// Returns the pickers it replaces.
OutputPickers InstallOutputPickers(const OutputPickers& pickers);

} // namespace kv
