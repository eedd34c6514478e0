#pragma once
// The list of every name an expression can use (grading parameters,
// formulas, size signs, draft variables) and the module parameter table's
// rules, apart from their dialogs.

#include <QString>

class CICDataSetAllVars;
class CICDSModuleParamTable;
class CICDraft;
class CICFormulas;

struct CICAllVarsOptions
{
    bool formulas = true;
    bool sizeSigns = true;
    bool variables = true;
    // 0 or more: only the first so many formula rows; -1: no limit.
    int formulaLimit = -1;
};

namespace AllVarsRules {
// The part after the last of "()-+*/^><=&~", trimmed, without blanks.
QString CutInitialName(const QString& text);
// Empties the list and fills it: the grading parameters of the current trio
// and the formula rows (when formulas or size signs are listed or a limit is
// set), then the draft's variables after its standard ones (when listed and
// no limit is set). formulas and draft may be null.
void BuildRows(CICDataSetAllVars& list, const CICFormulas* formulas, CICDraft* draft,
               const CICAllVarsOptions& options);
// The show switches of the profile section "CDlgAllVars" (on only when 1).
void ReadSwitches(CICAllVarsOptions& options);
void WriteSwitches(const CICAllVarsOptions& options);
}

namespace ModuleParamRules {
enum : unsigned { IDS_NO_OPERAND = 5001 };
// The first record whose value is null, -1 when every value is given.
int FirstMissingValue(const CICDSModuleParamTable& table);
// "Не задан операнд: " and the record's explanation.
QString MissingValueText(const CICDSModuleParamTable& table, int row);
// Every record's value becomes its parameter name.
void CopyNamesToValues(CICDSModuleParamTable& table);
// A chosen line of a value list up to its first blank.
QString FirstWord(const QString& text);
// The module's picture: folder, "/", the module file's name without
// folder, extension and enclosing double quotes, ".bmp".
QString PicturePath(const QString& folder, const QString& moduleName);
// Delete in definition mode from the first deletable row on (-1: any row);
// never in call mode.
bool CanDelete(bool callMode, int row, int firstDeletableRow);
}
