// Every operator of the catalogue has the members its table row asks for,
// so no row ends with the "not built" body.

#include "operators/bodyprotocol.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace {

// Operators whose bodies are being written at the moment: line
// corrections, polyline and colour; piece copies, openings, marking lines,
// inscriptions, piece points, contour editing, rectangle and ellipse
// pieces and height notches; imports of models and DXF files.
const std::set<int> kStillOpen = {
    1045, 1087, 1121, 1182,
    1051, 1052, 1064, 1065, 1068, 1069, 1070, 1072, 1073, 1077, 1078, 1080, 1082, 1085, 1108, 1109,
    1117, 1119, 1131, 1136, 1138, 1142, 1147, 1174, 1175, 1179, 1180,
    1116, 1120, 1176,
};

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
