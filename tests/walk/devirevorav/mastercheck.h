#pragma once
// The active master of the construction program as a person sees it, read
// without changing it: which masters ask (the active one and its parents),
// the prompt, the text on the input line, the pick mode, the inputs taken,
// the marks drawn and the objects shown picked; and what two readings
// differ in. A master after a step back must read as a fresh master fed the
// inputs that are left.

#include <QString>
#include <QStringList>

class CVuredaruzazApp;

namespace kvwalk {

struct MasterState
{
    // Class names from the active master up to the first; empty: none runs.
    QStringList masters;
    QString prompt;
    QString typed;
    int pickMode = 0;
    // Per master of the chain, its inputs joined by "|".
    QStringList inputs;
    // The first master's inputs as they are (one empty input is one).
    QStringList topInputs;
    // The temporary objects of the chain: class and rounded extent.
    QStringList marks;
    // The draft rows the views show picked, by name.
    QStringList picks;
    // The first master itself, and the operator it builds a row of.
    const void* first = nullptr;
    int firstOperator = 0;
};

MasterState ReadMasterState(CVuredaruzazApp& app);
// Empty when they agree; otherwise what differs, expected first.
QString DiffMasterStates(const MasterState& expected, const MasterState& actual);
// The top master's inputs, first first (empty when none runs).
QStringList TopInputs(const MasterState& state);

} // namespace kvwalk
