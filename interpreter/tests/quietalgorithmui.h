#pragma once
// The window layer for tests of the algorithm table that ask only for its
// password: no operand table or parameter dialog (refused), operand items
// kept as given, no cell editor, no operator list and no variable chosen.

#include "interpreter/algorithmhost.h"

#include <QString>

namespace kv::test {

class QuietAlgorithmUi : public CICAlgorithmUi
{
public:
    QString NormaliseOperandItem(const QString& item, int, int, int) override { return item; }
    bool EditModuleParameters(CICDSModuleParamTable&, const QString&, const QString&, QString*, const QString&) override
    {
        return false;
    }
    bool EditOperator(CICDSModuleParamTable&, const QString&, const CICOperatorDefinition*, bool, bool*) override
    {
        return false;
    }
    int GetCellEditorCaret() override { return -1; }
    int GetOperatorListColumn(CICAlgorithmDocument*) override { return -1; }
    bool ChooseVariable(CICAlgorithmDocument*, const QString&, QString*) override { return false; }
    void FinishCellEdit(int) override {}
};

} // namespace kv::test
