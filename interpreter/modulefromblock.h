#pragma once
// "Создать модуль": a block of rows of the current algorithm becomes a
// module. The rows before the block are run, then the block with usage
// collection on; the draft objects the block reads without making or
// changing them become the module's parameters ("Параметры" and
// "ОписательП" in front of the block, "Возврат" behind it).

#include <QString>
#include <QStringList>
#include <vector>

class CICDSModuleParamTable;
class CICInterpretator;
class CICRunControl;

// What the command needs of the document above the interpreter: the
// formula table's clean-up and the save under a new name.
class CICModuleFromBlockHost
{
public:
    virtual ~CICModuleFromBlockHost() = default;
    // Deletes the commented formula rows (size-sign rows kept): the formulas
    // no longer in use.
    virtual void DeleteFormulasNotInUse() = 0;
    // Completes the selection of formula rows with what they depend on.
    virtual void SelectFormulaDependencies() = 0;
    virtual std::vector<int> GetSelectedFormulaRows() const = 0;
    // Unselects every formula row but the size-sign rows.
    virtual void UnselectFormulas() = 0;
    // Deletes every formula row not in keep (size-sign rows included).
    virtual void DeleteFormulasExcept(const std::vector<int>& keep) = 0;
    // The file dialog with this title, always shown.
    virtual void SaveAsWithTitle(const QString& title) = 0;
};

namespace kv {

// The operands of "Параметры" and "ОписательП" for a parameter table: a
// blank before each name, and a blank before each quoted explanation.
QString ModuleParameterNames(CICDSModuleParamTable& table);
QString ModuleParameterDescriptors(CICDSModuleParamTable& table);

// Turns rows first .. last of the interpreter's algorithm into a module
// (a negative first or last: the whole algorithm, after asking). False
// when nothing was done (a master active, inside a module, module rows
// already present, or the question declined).
bool CreateModuleFromBlock(CICInterpretator& interpreter, CICRunControl& run, int first, int last,
                           CICModuleFromBlockHost& host);

} // namespace kv
