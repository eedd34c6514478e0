// Every operator of the catalogue has the members its table row asks for,
// so no row ends with the "not built" body.

#include "operators/bodyprotocol.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace {

// Operators whose bodies are still to come: the imports of models and of
// DXF files, which need model loading and DXF reading from the layers
// above the operators.
const std::set<int> kStillOpen = {1116, 1120, 1176};

// What the row needs from the body and the body lacks; empty when none.
QString MissingMembers(const CICOperatorTableRow& row)
{
    const CICOperatorBody* body = kv::FindOperatorBody(row.id);
    QStringList missing;
    if (row.execute == CICOperatorTableRow::ExecOwn && (body == nullptr || !body->execute))
        missing << QStringLiteral("execute");
    if (row.build && (body == nullptr || !body->build))
        missing << QStringLiteral("build");
    if (row.stepBack && (body == nullptr || !body->stepBack))
        missing << QStringLiteral("step back");
    if ((row.master == CICOperatorTableRow::MasterLineCorrection ||
         row.master == CICOperatorTableRow::MasterBezierCorrection) &&
        (body == nullptr || !body->startMaster))
        missing << QStringLiteral("master");
    return missing.join(QLatin1Char(','));
}

TEST(OperatorCatalogue, EveryOperatorHasItsBody)
{
    kv::InstallOperatorBodies();
    QStringList unbuilt;
    std::set<int> stillOpen;
    for (int i = 0; i < kv::kOperatorCount; ++i) {
        const CICOperatorTableRow& row = kv::OperatorTable()[i];
        const QString missing = MissingMembers(row);
        if (missing.isEmpty())
            continue;
        if (kStillOpen.count(row.id) != 0)
            stillOpen.insert(row.id);
        else
            unbuilt << QStringLiteral("%1 (%2)").arg(row.id).arg(missing);
    }
    EXPECT_TRUE(unbuilt.isEmpty()) << unbuilt.join(QStringLiteral(", ")).toStdString();
    // Finished ones should leave the open list; said, not failed, so that
    // finishing an operator never breaks this test.
    for (int id : kStillOpen)
        if (stillOpen.count(id) == 0)
            std::cout << "operator " << id << " is built: take it off the open list\n";
}

} // namespace
