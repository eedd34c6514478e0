#pragma once
// Registration of the construction language: the fixed table of the 183
// operators (kind flags and which members each one has), their operand
// grammars, and the registry through which the operators library hands its
// bodies to the interpreter at start. An operator whose body is not
// installed gets a body that stops the row with a plain "not built" error.

#include "interpreter/interpreter.h"

#include <QString>
#include <cstdint>
#include <functional>

class CICOperatorDefinitions;

// What the operators library gives for one operator id. Empty members stay
// as the operator table says (generic execute, generic master, no step
// back).
struct CICOperatorBody
{
    CICOperatorDefinitionEx::Member execute{};
    CICOperatorDefinitionEx::Member stepBack{};
    CICOperatorDefinitionEx::MasterMember startMaster{};
    CICOperatorDefinitionEx::BuildMember build{};
    // Builds the operand grammar when the registration has none of its own
    // for the operator.
    std::function<void(CICOperatorDefinition&)> grammar{};
};

// One row of the operator table, in catalogue order.
struct CICOperatorTableRow
{
    enum Execute : uint8_t { ExecGeneric, ExecOwn, ExecNone };
    enum Master : uint8_t { MasterGeneric, MasterLineCorrection, MasterBezierCorrection, MasterNone };

    int id;
    uint32_t flags;
    Execute execute;
    bool stepBack;
    Master master;
    bool build;
};

namespace kv {

constexpr int kOperatorCount = 183;
// The operator table in catalogue order.
const CICOperatorTableRow* OperatorTable();
// The row of an id in the table, null when the table has none.
const CICOperatorTableRow* FindOperatorTableRow(int id);

// The body registry. Installing again replaces the earlier body.
void InstallOperatorBody(int id, CICOperatorBody body);
const CICOperatorBody* FindOperatorBody(int id);
void ClearOperatorBodies();
// Set once by the program (the operators library's installer), called the
// first time operators are registered.
void SetOperatorBodyInstaller(std::function<void()> installer);

// Builds the operand grammar of an operator into its definition; false
// when the registration holds none for the id (operators without operands
// have an empty grammar and give true).
bool BuildOperatorGrammar(int id, CICOperatorDefinition& definition);

// Stores a new definition into every row of the catalogue, by position:
// kind flags, grammar and members. Rows whose id is not the table's are
// left alone (false then).
bool RegisterOperators(CICOperatorDefinitions& catalogue);
// What an interpreter does at construction: registers into the catalogue
// of the application settings when it lacks definitions (those it holds
// stay, in use by the other documents' masters and operands), lets the
// settings fill the kind list bits and the operand input state again, and
// binds the interpreter to it. False without application settings.
bool RegisterOperatorsFor(CICInterpretator& interpreter);
// While helper threads read the application's catalogue (a model build),
// new interpreters bind to it without giving it fresh definitions: the
// old ones are in use.
void AddCatalogueReaders(int count);

// The body of an operator that is not built yet: stops the row.
[[noreturn]] void ThrowOperatorNotBuilt(CICInterpretator& interpreter);

} // namespace kv
