/*
 * Checks the operand grammar of an operator definition: which node answers for an operand index
 * once the chain loops, what a duplicate carries over, and what a reset clears. Two builders
 * assemble grammars from next, alternative and loop-back links and fill a vector with raw node
 * pointers beside the owning definition. The tests compare nodes by address, so a position in the
 * vector has to match the order in which the nodes were made.
 */
#include "settings/operatordefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// "Плавная линия": name, first point, then any number of points or lines.
std::unique_ptr<CICOperatorDefinition> SmoothLine(std::vector<CICOperandDefinition*>& nodes)
{
    auto def = std::make_unique<CICOperatorDefinition>(0x4002);
    nodes.push_back(def->FirstOperandLiteral(15, QStringLiteral("name")));
    nodes.push_back(nodes[0]->NextOperandLiteral(48, QStringLiteral("first")));
    nodes.push_back(nodes[1]->AltOperandLiteral(48, QStringLiteral("more")));
    // The argument counts nodes back from this one: 0 makes the node its own successor, so index
    // 2, 3 and 50 all give node 2.
    nodes[2]->LoopBack(0);
    return def;
}

// "Деталь": name, then point-line pairs, the pairs after the second repeat.
std::unique_ptr<CICOperatorDefinition> Piece(std::vector<CICOperandDefinition*>& nodes)
{
    auto def = std::make_unique<CICOperatorDefinition>(0x10008);
    nodes.push_back(def->FirstOperandLiteral(15, QStringLiteral("n0")));
    nodes.push_back(nodes[0]->NextOperandLiteral(6, QStringLiteral("n1")));
    nodes.push_back(nodes[1]->NextOperandLiteral(1, QStringLiteral("n2")));
    nodes.push_back(nodes[2]->NextOperandLiteral(6, QStringLiteral("n3")));
    nodes.push_back(nodes[3]->NextOperandLiteral(1, QStringLiteral("n4")));
    // Node 4 gets no next operand, only an alternative, and the index walk still goes on from it
    // to node 5.
    nodes.push_back(nodes[4]->AltOperandLiteral(6, QStringLiteral("n5")));
    nodes.push_back(nodes[5]->NextOperandLiteral(1, QStringLiteral("n6")));
    // One node back from 6 is 5, so the walk runs 0 to 6 and then alternates: index 7 is node 5,
    // index 8 node 6.
    nodes[6]->LoopBack(1);
    return def;
}

TEST(OperatorDefinitionTest, OperandIndexRunsRoundLoops)
{
    std::vector<CICOperandDefinition*> smooth;
    const auto line = SmoothLine(smooth);
    EXPECT_EQ(line->GetOperandDefinition(-1), nullptr);
    EXPECT_EQ(line->GetOperandDefinition(0), smooth[0]);
    EXPECT_EQ(line->GetOperandDefinition(1), smooth[1]);
    for (int i : {2, 3, 50})
        EXPECT_EQ(line->GetOperandDefinition(i), smooth[2]) << i;

    std::vector<CICOperandDefinition*> piece;
    const auto detal = Piece(piece);
    EXPECT_EQ(detal->GetOperandDefinition(4), piece[4]);
    EXPECT_EQ(detal->GetOperandDefinition(5), piece[5]);
    EXPECT_EQ(detal->GetOperandDefinition(6), piece[6]);
    EXPECT_EQ(detal->GetOperandDefinition(7), piece[5]);
    EXPECT_EQ(detal->GetOperandDefinition(8), piece[6]);
    // The loop-back from node 6 must not replace this link, which keeps pointing to the node that
    // 5 was attached to.
    EXPECT_EQ(piece[5]->GetPrevious(), piece[4]);

    // Without a loop the grammar ends.
    CICOperatorDefinition plain;
    EXPECT_EQ(plain.GetOperandDefinition(0), nullptr);
    plain.FirstOperandLiteral(13, QStringLiteral("label"));
    EXPECT_EQ(plain.GetOperandDefinition(1), nullptr);
}

TEST(OperatorDefinitionTest, CopyIsDeepAndKeepsTheLoopInsideTheCopy)
{
    std::vector<CICOperandDefinition*> piece;
    auto original = Piece(piece);
    original->m_strName = QStringLiteral("x");
    piece[3]->m_strDefValue = QStringLiteral("т1");
    piece[3]->m_nAutoCallList = 1;

    // The caller owns what Duplicate returns, so the pointer goes into a unique_ptr before the
    // cast; copy only borrows it.
    std::unique_ptr<CICDataObject> duplicate(original->Duplicate());
    auto* copy = dynamic_cast<CICOperatorDefinition*>(duplicate.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFlags(), 0x10008u);
    EXPECT_EQ(copy->m_strName, QStringLiteral("x"));
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(copy->GetOperandDefinition(i), nullptr) << i;
        // A different address with an equal prompt shows a new node at the same place in the
        // chain.
        EXPECT_NE(copy->GetOperandDefinition(i), piece[size_t(i)]) << i;
        EXPECT_EQ(copy->GetOperandDefinition(i)->GetPrompt(), piece[size_t(i)]->GetPrompt()) << i;
    }
    // Index 7 is the first to pass the loop-back. Getting the copy's own node 5 shows that the
    // link was redirected and does not lead into the original.
    EXPECT_EQ(copy->GetOperandDefinition(7), copy->GetOperandDefinition(5));
    EXPECT_EQ(copy->GetOperandDefinition(3)->m_strDefValue, QStringLiteral("т1"));
    EXPECT_EQ(copy->GetOperandDefinition(3)->m_nAutoCallList, 1);
    EXPECT_EQ(copy->GetOperandDefinition(5)->GetPrevious(), copy->GetOperandDefinition(4));

    // The copy outlives the original.
    original.reset();
    EXPECT_EQ(copy->GetOperandDefinition(8)->GetPrompt(), QStringLiteral("n6"));
}

TEST(OperatorDefinitionTest, ResetClearsTheInputStateAlongTheWalk)
{
    std::vector<CICOperandDefinition*> piece;
    auto def = Piece(piece);
    for (CICOperandDefinition* node : piece) {
        node->m_strDefValue = QStringLiteral("v");
        node->m_bHasValues = node->m_nAutoStepForward = node->m_nAutoCallList = 1;
        node->m_nReplaceListValue = node->m_nAutoStepList = 1;
    }
    // The chain has no end, so the reset must stop by itself after visiting all seven nodes.
    def->ResetOperandInputs();
    for (CICOperandDefinition* node : piece) {
        EXPECT_TRUE(node->m_strDefValue.isEmpty());
        // Each flag was 1 before the reset, so one left untouched adds 1 to the sum.
        EXPECT_EQ(node->m_bHasValues + node->m_nAutoStepForward + node->m_nAutoCallList + node->m_nReplaceListValue
                      + node->m_nAutoStepList,
                  0);
    }
}

} // namespace
