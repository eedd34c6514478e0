#pragma once
// The algorithm document's commands that do more than call one operation:
// stepping with and without a master, the operator palettes, the question
// before a model is built again. The windows they need come through a host
// that the shell installs (tests give their own).

#include "model/formulas.h"

#include <cstdint>
#include <functional>

#include <QString>
#include <vector>

class CICOperatorDefinitions;
class CVuredaruzazDoc;

// What the commands ask of the windows.
class CICDocCommandHost
{
public:
    virtual ~CICDocCommandHost() = default;
    // The palette over the (filtered) catalogue; true after OK, with the
    // chosen operator as the catalogue's current record, and emptyChoice set
    // when an empty cell of the main operators table was chosen.
    virtual bool ShowOperatorPalette(CICOperatorDefinitions& catalogue, int kind, bool* emptyChoice) = 0;
    // The grading parameters dialog on the formula table's set; true after
    // OK (the size-sign rows are then replaced by the caller).
    virtual bool ChooseGradingParameters(CVuredaruzazDoc& doc) = 0;
    // Builds the model for all trios (mode 1: shown afterwards).
    virtual void BuildModel(CVuredaruzazDoc& doc, int mode) = 0;
    virtual void CloseModelViews(CVuredaruzazDoc& doc) = 0;
    // The grading parameters dialog on the formula table's own set, read
    // again from its file first; true when OK reported a change.
    virtual bool EditGradingParameters(CVuredaruzazDoc& doc) = 0;
    // The client measurement dialog; true after OK with its measurements.
    virtual bool ChooseClientMeasurements(std::vector<CICClientMeasurement>& measurements) = 0;
    // Whether the model was built from the algorithm as it stands.
    virtual bool IsModelUpToDate(CVuredaruzazDoc& doc);
};

namespace DocCommands {
enum : unsigned {
    ID_STEP_FORWARD = 32771,        // F10
    ID_STEP_BACK = 32772,           // F9
    ID_RUN_MASTER = 32881,          // F10 in the masters menu
    ID_CANCEL_MASTER = 32882,
    ID_RECREATE_MODEL = 32920,
    ID_DELETE_MODEL = 32927,
    IDS_MODEL_UNCHANGED = 3116,
    ID_REFRESH_UNUSED = 33037,
    ID_REPEAT_OPERATOR = 32969,
    ID_INDIVIDUAL_MODEL = 32865,
    ID_GRADING_PARAMETERS = 32812,
    ID_INDIVIDUAL_MEASUREMENTS = 32864,
    ID_CREATE_MODULE = 32981,
    IDS_COMMAND_FAILED = 61705,     // "Не удалось выполнить команду."
};
// The word for a command that is offered but cannot act now.
void ReportCommandFailed();
// 32771: the active master is finished; else with Shift one plain step
// (a module or block call is entered); else the run control's step over,
// which runs a module or block call row through to the next row.
void StepForward(CVuredaruzazDoc& doc, bool shift);
// 32772: the active master is cancelled; else with Shift one plain step
// back; else the run control's step back over a call.
void StepBack(CVuredaruzazDoc& doc, bool shift);
// Whether the command is one of those RunCommand runs.
bool IsRunCommand(unsigned id);

// The palette commands (33014, 32828-32837); false when they did nothing.
bool PaletteCommand(CVuredaruzazDoc& doc, unsigned command, CICDocCommandHost& host);
// Nothing unless "Автозапуск мастера" is on. After OK the chosen
// operator's master starts, or a row of it is inserted before the current
// row.
bool OpenOperatorPalette(CVuredaruzazDoc& doc, int kind, CICDocCommandHost& host);

// The running commands of the "В&ыполнение" menu: 32771 (F10), 32772 (F9), 32819
// (Shift+F5), 32987, 32805 (F5; Alt: to the pause), 32816 (Ctrl+F5),
// 32908 (Ctrl+F4; Alt: back to the pause), 32817 (into a module), 32818
// (back into a module), 32793 (F4: the formulas, then the draft to the
// current row) and 32897 (Ctrl+F9: back one row and delete it, its names
// free again). An active master is finished or cancelled first as
// each command says. False for another command.
bool RunCommand(CVuredaruzazDoc& doc, unsigned id, bool shift, bool alt);
// 32945: the macro operation of the chooser's result 0-10 starts its
// master; false for another result or one the interpreter cannot start.
bool StartMacro(CVuredaruzazDoc& doc, int choice);

// The commands that start a master: the calculator (32792, only without an
// active master), the measuring masters (32821, 32822, 32840, 32898, 32878,
// without a master or beside one that allows another), the line
// corrections (32978-32980, 32839 by Ctrl and Shift), the dart transfer
// (32944), the piece names (32990), the seam corners (33051), the way back
// to an object (33053) and a designation added to a text (32899). False for
// another command.
bool MasterCommand(CVuredaruzazDoc& doc, unsigned id, bool ctrl, bool shift);

// 32920: an up-to-date model is built again only after "Да" to 3116.
bool RecreateModel(CVuredaruzazDoc& doc, CICDocCommandHost& host);
// 32927: enabled with at least one trio.
bool CanDeleteModel(const CVuredaruzazDoc& doc);
void DeleteModel(CVuredaruzazDoc& doc, CICDocCommandHost& host);

// 33037: every formula is marked unused, then the model is built for all
// trios with the calculator marking each formula it resolves as used; the
// marking ends also when the build throws.
void RefreshUnusedFormulas(CVuredaruzazDoc& doc, const std::function<void()>& buildModel);
// 32969: the master of the operator started last starts again; enabled
// once a master has started an operator.
bool CanRepeatOperator(const CVuredaruzazDoc& doc);
bool RepeatOperator(CVuredaruzazDoc& doc);
// 32865: an individual model that is up to date is built again only after
// "Да" to 3116; false when nothing was built.
bool IndividualModel(CVuredaruzazDoc& doc, const std::function<void()>& buildIndividual);
// 32812: the model windows close; a change of the grading parameters
// replaces the size-sign rows, marks the document and empties the model;
// the draft is run to the current row in any case.
void GradingParameters(CVuredaruzazDoc& doc, CICDocCommandHost& host);
// 32864: the chosen client's measurements replace the size-sign rows at the
// top of the formula table (the value in the draft's units), the formulas
// are recalculated and the document marked; the draft runs to the current
// row in any case.
void IndividualMeasurements(CVuredaruzazDoc& doc, CICDocCommandHost& host);
// 32981: the block of selected algorithm rows (none: the whole algorithm,
// after asking) becomes a module, saved under a name the save callback
// asks for with the given title. Disabled only while a master is active
// inside a called module; refused with 61705 while a master is active or
// a called module runs.
bool CanCreateModule(const CVuredaruzazDoc& doc);
bool CreateModule(CVuredaruzazDoc& doc, const std::function<void(const QString& title)>& saveAs);
// The update rules of the commands above; handled false for other ids.
bool IsCommandEnabled(const CVuredaruzazDoc* doc, unsigned id, bool* handled);
}
