// Every operator of the catalogue has the members its table row asks for,
// so no row ends with the "not built" body.

#include "operators/bodyprotocol.h"

#include <gtest/gtest.h>

namespace {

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
    for (int i = 0; i < kv::kOperatorCount; ++i) {
        const CICOperatorTableRow& row = kv::OperatorTable()[i];
        const QString missing = MissingMembers(row);
        if (!missing.isEmpty())
            unbuilt << QStringLiteral("%1 (%2)").arg(row.id).arg(missing);
    }
    EXPECT_TRUE(unbuilt.isEmpty()) << unbuilt.join(QStringLiteral(", ")).toStdString();
}

} // namespace
