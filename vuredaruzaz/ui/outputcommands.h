#pragma once
// The construction program's output commands: the print parameters
// (32838), the output devices (32918) and the output of the active draft
// or model window to a device (32919); and the shell's dialogs that the
// output dialogs and the settings' tablet button use.

class CICParamsCommon;
class CVuredaruzazApp;

namespace OutputCommands {

enum : int { ID_PRINT_PARAMS = 32838, ID_OUTPUT_DEVICES = 32918, ID_PLOTTER_OUTPUT = 32919 };
enum : unsigned { IDS_PLOTTED = 19606 };

// The shell's dialogs behind the output dialogs' pickers and the settings'
// tablet button (the program's dialog hooks install them).
void Install(CVuredaruzazApp& app);
// The command table's handler of the three commands.
bool Run(CVuredaruzazApp& app, int id);
// The print parameters of the settings for the views' printing.
void ApplyPrintSettings(const CICParamsCommon& params);

// The three commands; each reports its errors and returns whether it ran.
bool PrintParameters(CVuredaruzazApp& app);
bool OutputDevices(CVuredaruzazApp& app);
bool PlotterOutput(CVuredaruzazApp& app);

} // namespace OutputCommands
