// Grading the sample-size blocks of an AAMA DXF file into every size of its
// rule table, and the size-sign set and trios that go with them.

#include "output/dxfreader.h"
#include "output/gradeshift.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A DXF text built group code by group code.
class DxfText
{
public:
    DxfText& Pair(int code, const QByteArray& value)
    {
        m_text += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    DxfText& Pair(int code, double value) { return Pair(code, QByteArray::number(value, 'f', 4)); }
    DxfText& Entity(const char* name) { return Pair(0, name); }
    DxfText& Text(const QByteArray& text, double x, double y, int layer = 1)
    {
        return Entity("TEXT").Pair(8, QByteArray::number(layer)).Pair(10, x).Pair(20, y).Pair(30, 0.0).Pair(1, text);
    }
    DxfText& Point(double x, double y, int layer)
    {
        return Entity("POINT").Pair(8, QByteArray::number(layer)).Pair(10, x).Pair(20, y).Pair(30, 0.0);
    }
    DxfText& Polyline(std::initializer_list<std::pair<double, double>> vertices, bool closed, int layer = 1)
    {
        Entity("POLYLINE").Pair(8, QByteArray::number(layer)).Pair(66, "1").Pair(70, closed ? "1" : "0");
        for (const auto& [x, y] : vertices)
            Entity("VERTEX").Pair(8, QByteArray::number(layer)).Pair(10, x).Pair(20, y);
        return Entity("SEQEND");
    }
    DxfText& Block(const char* name) { return Entity("BLOCK").Pair(8, "0").Pair(2, name).Pair(70, "0"); }
    DxfText& EndBlock() { return Entity("ENDBLK"); }
    DxfText& BeginBlocks() { return Entity("SECTION").Pair(2, "HEADER").Entity("ENDSEC").Entity("SECTION").Pair(2, "BLOCKS"); }
    DxfText& BeginEntities() { return Entity("ENDSEC").Entity("SECTION").Pair(2, "ENTITIES"); }
    DxfText& End() { return Entity("ENDSEC").Entity("EOF"); }
    const QByteArray& Bytes() const { return m_text; }

private:
    QByteArray m_text;
};

// Pieces A and B in size 48: A a 100 × 100 square graded at its corners by
// rules 1 (fixed) and 3, with a notch on the corner of rule 3 and a vertex
// halfway along its top edge; B a plain square of rule 1.
QByteArray TwoPieceFile(const char* sample = "48")
{
    DxfText t;
    t.BeginBlocks();
    t.Block("A")
        .Text("PIECE NAME: A", 10, 10)
        .Text("SIZE: 48", 10, 20)
        .Text("QUANTITY: 2,1", 10, 30)
        .Polyline({{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}}, true)
        .Text("#1", 0, 0)
        .Text("#1", 0, 100)
        .Text("#3", 100, 100)
        .Text("#1", 100, 0)
        .Point(100, 100, 4)
        .EndBlock();
    t.Block("B").Text("SIZE: 48", 10, 20).Polyline({{0, 0}, {0, 50}, {50, 50}}, true).Text("#1", 0, 0).EndBlock();
    t.BeginEntities().Text(QByteArray("SAMPLE SIZE: ") + sample, 0, -10).End();
    return t.Bytes();
}

const char* const kRules = "NUMBER OF SIZES: 3\nSIZE LIST: 46 48 50\nSAMPLE SIZE: 48\n"
                           "RULE: DELTA 1\n0,0\n0,0\n0,0\n"
                           "RULE: DELTA 3\n-5,2\n0,0\n5,-2\n";

class AamaGradingTest : public ::testing::Test
{
protected:
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }

    // Writes the file and its rule table and reads it prepared.
    void Load(const QByteArray& dxf, const QByteArray& rules)
    {
        Write(QStringLiteral("model.dxf"), dxf);
        if (!rules.isEmpty())
            Write(QStringLiteral("model.rul"), rules);
        ASSERT_EQ(m_dxf.Read(m_dir.filePath(QStringLiteral("model.dxf"))), 1);
        m_dxf.PrepareModelSizes();
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList Blocks() const
    {
        QStringList out;
        for (const auto& b : m_dxf.m_arBlocks)
            out << b->m_strPieceName + QLatin1Char(' ') + b->m_strSize;
        return out;
    }
    const CICDxfBlock& BlockOf(const char* piece, const char* size) const
    {
        for (const auto& b : m_dxf.m_arBlocks)
            if (b->m_strPieceName == QLatin1String(piece) && b->m_strSize == QLatin1String(size))
                return *b;
        throw CInvalidArgException();
    }
    template <class T>
    static std::vector<const T*> Of(const CICDxfBlock& block)
    {
        std::vector<const T*> out;
        for (const auto& e : block.m_arEntities)
            if (const auto* t = dynamic_cast<const T*>(e.get()))
                out.push_back(t);
        return out;
    }
    static const CICDxfEntityText* TextOf(const CICDxfBlock& block, const char* text)
    {
        for (const auto* t : Of<CICDxfEntityText>(block))
            if (t->m_strText == QLatin1String(text))
                return t;
        return nullptr;
    }

    QTemporaryDir m_dir;
    CICDxf m_dxf;
};

TEST_F(AamaGradingTest, BlocksOfEverySizeWithTheSizeSignSet)
{
    Load(TwoPieceFile(), kRules);
    EXPECT_EQ(Blocks(), (QStringList{"A 46", "A 48", "A 50", "B 46", "B 48", "B 50"}));
    const CICLadderon& set = m_dxf.m_sizeSigns.GetLadderon();
    ASSERT_EQ(set.GetSizeCount(), 3);
    EXPECT_EQ(set.GetParam1Name(), QStringLiteral("Size"));
    EXPECT_EQ(set.GetParam1Value(0), QStringLiteral("46"));
    EXPECT_EQ(set.GetParam1Value(2), QStringLiteral("50"));
    EXPECT_EQ(set.GetHeightCount(), 1);
    EXPECT_EQ(set.GetParam2Value(0), QStringLiteral("0"));
    EXPECT_EQ(m_dxf.m_sizeSigns.GetIndex(CICModelLadderon::baseSize), 1);
    EXPECT_EQ(m_dxf.m_sizeSigns.GetIndex(CICModelLadderon::maxSize), 2);
    ASSERT_EQ(m_dxf.m_arTrios.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CICTrio& trio = *m_dxf.m_arTrios[size_t(i)];
        EXPECT_EQ(trio.m_bEnabled, i == 1 ? 1 : 0);
        EXPECT_EQ(trio.m_nColor, i == 1 ? 0x0000FFu : 0xFFFFFFu);
        EXPECT_EQ(trio.m_TrioDef.GetValue(1), QStringLiteral("0"));
    }
    // The size text of a copy names its size; quantities are copied.
    EXPECT_NE(TextOf(BlockOf("A", "50"), "SIZE: 50"), nullptr);
    EXPECT_EQ(BlockOf("A", "50").m_nQuantity1, 2);
    QStringList sizes;
    m_dxf.GetSizeList(sizes);
    EXPECT_EQ(sizes, (QStringList{"46", "48", "50"}));
}

TEST_F(AamaGradingTest, LabelMovesItsPointsOnlyInItsSize)
{
    Load(TwoPieceFile(), kRules);
    auto corner = [](const CICDxfBlock& b) { return Of<CICDxfEntityPolyline>(b).front()->m_arVertices[3]; };
    const CICPolylinePoint at50 = corner(BlockOf("A", "50"));
    EXPECT_DOUBLE_EQ(at50.x, 105);
    EXPECT_DOUBLE_EQ(at50.y, 98);
    EXPECT_EQ(at50.m_bMoved, 1);
    const CICDxfEntityPoint* notch = Of<CICDxfEntityPoint>(BlockOf("A", "50")).front();
    EXPECT_DOUBLE_EQ(notch->m_point.x, 105);
    EXPECT_DOUBLE_EQ(notch->m_point.y, 98);
    const CICDxfEntityText* label = TextOf(BlockOf("A", "50"), "#3");
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->m_point.x, 105);
    // The sample block is a source, never moved.
    EXPECT_DOUBLE_EQ(corner(BlockOf("A", "48")).x, 100);
    EXPECT_DOUBLE_EQ(Of<CICDxfEntityPoint>(BlockOf("A", "48")).front()->m_point.y, 100);
    // The vertex halfway along the top edge follows its two grade points:
    // (0, 100) fixed and (100, 100) moved to (105, 98).
    const CICPolylinePoint half = Of<CICDxfEntityPolyline>(BlockOf("A", "50")).front()->m_arVertices[2];
    EXPECT_NEAR(half.x, 52.5, 1e-9);
    EXPECT_NEAR(half.y, 99, 1e-9);
    EXPECT_EQ(half.m_bMoved, 0);
}

TEST_F(AamaGradingTest, LabelMovesWhatLiesUnderOneInXAndYAcrossTheAxes)
{
    // A label just off the origin: points across both axes less than 1 away
    // in x and y move with it, those 1 or more away in either do not; a
    // label far out still finds the point on it.
    struct Case
    {
        double x, y;
        bool moves;
    };
    const Case cases[] = {
        {-0.7, 0.6, true}, {0.2, -1.25, true}, {1.1, 0.65, true}, {-0.75, -1.2, true},
        {1.3, -0.3, false}, {0.2, 0.75, false}, {-0.85, -0.3, false}, {0.2, -1.35, false},
    };
    DxfText t;
    t.BeginBlocks();
    t.Block("A").Text("SIZE: 48", 10, 20).Polyline({{0, 10}, {0, 100}, {100, 100}}, true);
    for (const Case& c : cases)
        t.Point(c.x, c.y, 13);
    t.Text("#3", 0.2, -0.3).Point(2e9, 2e9, 13).Text("#3", 2e9 + 0.5, 2e9).EndBlock();
    t.BeginEntities().Text("SAMPLE SIZE: 48", 0, -10).End();
    Load(t.Bytes(), kRules);
    const std::vector<const CICDxfEntityPoint*> points = Of<CICDxfEntityPoint>(BlockOf("A", "50"));
    ASSERT_EQ(points.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const double dx = cases[i].moves ? 5 : 0, dy = cases[i].moves ? -2 : 0;
        EXPECT_DOUBLE_EQ(points[i]->m_point.x, cases[i].x + dx);
        EXPECT_DOUBLE_EQ(points[i]->m_point.y, cases[i].y + dy);
    }
    EXPECT_DOUBLE_EQ(points.back()->m_point.x, 2e9 + 5);
}

TEST_F(AamaGradingTest, DifferentSampleSizesAddNoBlock)
{
    Load(TwoPieceFile("M"), kRules);
    const auto& shown = kv::CurrentRecordingService()->shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().text,
              QStringLiteral("В файле норм базовый размер \"48\" отличается от базового размера \"M\" в dxf файле"));
    EXPECT_EQ(Blocks(), (QStringList{"A 48", "B 48"}));
    // The set still lists the sizes of the blocks; the DXF's sample size is
    // not among them, so the first is the base.
    EXPECT_EQ(m_dxf.m_sizeSigns.GetLadderon().GetSizeCount(), 1);
    EXPECT_EQ(m_dxf.m_sizeSigns.GetIndex(CICModelLadderon::baseSize), 0);
}

TEST_F(AamaGradingTest, WithoutRuleTableOnlyTheSampleSize)
{
    Load(TwoPieceFile(), QByteArray());
    EXPECT_EQ(Blocks(), (QStringList{"A 48", "B 48"}));
    ASSERT_EQ(m_dxf.m_arTrios.size(), 1u);
    EXPECT_EQ(m_dxf.m_arTrios.front()->m_bEnabled, 1);
}

TEST_F(AamaGradingTest, ShortRuleStopsWithTheBlocksMadeSoFar)
{
    Write(QStringLiteral("model.rul"), "NUMBER OF SIZES: 3\nSIZE LIST: 46 48 50\nSAMPLE SIZE: 48\n"
                                       "RULE: DELTA 1\n0,0\n0,0\n0,0\nRULE: DELTA 3\n1,1\n");
    Write(QStringLiteral("model.dxf"), TwoPieceFile());
    ASSERT_EQ(m_dxf.Read(m_dir.filePath(QStringLiteral("model.dxf"))), 1);
    m_dxf.PreparePieces();
    EXPECT_THROW(m_dxf.GradeBlocks(), CInvalidArgException);
    // Size 46 has its values; 50 has none.
    EXPECT_EQ(Blocks(), (QStringList{"A 46", "A 48", "B 48"}));
}

TEST_F(AamaGradingTest, PiecesShareQuantitiesCategoryAndVertexKinds)
{
    DxfText t;
    t.BeginBlocks();
    t.Block("P1").Text("PIECE NAME: P", 0, 0).Text("SIZE: 1", 0, 0).Text("QUANTITY: 3,1", 0, 0)
        .Text("CATEGORY: LINING", 0, 0).Polyline({{0, 0}, {10, 0}, {10, 10}}, false).Point(10, 0, 3).EndBlock();
    t.Block("P2").Text("PIECE NAME: P", 0, 0).Text("SIZE: 2", 0, 0)
        .Polyline({{0, 0}, {12, 0}, {12, 12}}, false).EndBlock();
    t.BeginEntities().End();
    Load(t.Bytes(), QByteArray());
    m_dxf.UnifyPieceAttributes();
    const CICDxfBlock& second = BlockOf("P", "2");
    EXPECT_EQ(second.m_nQuantity1, 3);
    EXPECT_EQ(second.m_nQuantity2, 1);
    EXPECT_EQ(second.m_strCategory, QStringLiteral("LINING"));
    EXPECT_EQ(Of<CICDxfEntityPolyline>(second).front()->m_arVertices[1].m_nKind, int(DXF_KIND_CURVE));
}

// The first block of a piece with a quantity gives its counts and category
// to all the others; each vertex count takes the kinds of the first giver
// with that count, later givers handing on what they got.
TEST_F(AamaGradingTest, FirstBlockWithAQuantityGivesToTheOthers)
{
    DxfText t;
    t.BeginBlocks();
    t.Block("P1").Text("PIECE NAME: P", 0, 0).Text("SIZE: 1", 0, 0)
        .Polyline({{0, 0}, {10, 0}, {10, 10}}, false).EndBlock();
    t.Block("P2").Text("PIECE NAME: P", 0, 0).Text("SIZE: 2", 0, 0).Text("QUANTITY: 1", 0, 0)
        .Text("CATEGORY: X", 0, 0).Polyline({{0, 0}, {10, 0}, {10, 10}}, false).Point(10, 0, 3).EndBlock();
    t.Block("P3").Text("PIECE NAME: P", 0, 0).Text("SIZE: 3", 0, 0).Text("QUANTITY: 5,5", 0, 0)
        .Text("CATEGORY: Y", 0, 0).Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false).Point(10, 10, 3)
        .EndBlock();
    t.Block("P4").Text("PIECE NAME: P", 0, 0).Text("SIZE: 4", 0, 0)
        .Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false).EndBlock();
    t.BeginEntities().End();
    Load(t.Bytes(), QByteArray());
    m_dxf.UnifyPieceAttributes();
    const auto kinds = [this](const char* size) {
        QString out;
        for (const CICPolylinePoint& v : Of<CICDxfEntityPolyline>(BlockOf("P", size)).front()->m_arVertices)
            out += QString::number(v.m_nKind);
        return out;
    };
    for (const char* size : {"1", "2", "3", "4"}) {
        EXPECT_EQ(BlockOf("P", size).m_nQuantity1, 1) << size;
        EXPECT_EQ(BlockOf("P", size).m_nQuantity2, 0) << size;
        EXPECT_EQ(BlockOf("P", size).m_strCategory, QStringLiteral("X")) << size;
    }
    EXPECT_EQ(kinds("1"), QStringLiteral("212"));
    EXPECT_EQ(kinds("2"), QStringLiteral("212"));
    EXPECT_EQ(kinds("3"), QStringLiteral("2212"));
    EXPECT_EQ(kinds("4"), QStringLiteral("2212"));
}

// A rule table of thousands of sizes (a damaged one) grades and unifies in
// time proportional to the blocks: the pieces of one name share their
// attributes once, not every block with every other.
TEST_F(AamaGradingTest, ThousandsOfSizesGradeWithoutHanging)
{
    constexpr int kSizes = 6000;
    QByteArray list, zeros;
    for (int i = 0; i < kSizes; ++i) {
        list += i == kSizes / 2 ? QByteArray("48") : "S" + QByteArray::number(i);
        list += (i + 1) % 500 == 0 ? '\n' : ' ';
        zeros += "0,0\n";
    }
    Load(TwoPieceFile(), "NUMBER OF SIZES: " + QByteArray::number(kSizes) + "\nSIZE LIST: " + list
                             + "SAMPLE SIZE: 48\nRULE: DELTA 1\n" + zeros + "RULE: DELTA 3\n" + zeros);
    QElapsedTimer timer;
    timer.start();
    m_dxf.UnifyPieceAttributes();
    QStringList sizes;
    m_dxf.GetSizeList(sizes);
    EXPECT_LT(timer.elapsed(), 3000);
    ASSERT_EQ(m_dxf.m_arBlocks.size(), size_t(2 * kSizes));
    EXPECT_EQ(sizes.size(), kSizes);
    EXPECT_EQ(sizes.value(kSizes / 2), QStringLiteral("48"));
    const CICDxfBlock& last = BlockOf("B", "S5999");
    EXPECT_EQ(last.m_nQuantity1, 0);
    const CICDxfBlock& graded = BlockOf("A", "S1");
    EXPECT_EQ(graded.m_nQuantity1, 2);
    EXPECT_EQ(graded.m_nQuantity2, 1);
}

TEST_F(AamaGradingTest, EmptyBlocksGoAndRepeatedNamesBecomeUnique)
{
    DxfText t;
    t.BeginBlocks();
    t.Block("$MODEL_SPACE").EndBlock().Block("$PAPER_SPACE").EndBlock();
    t.Block("P").Text("SIZE: 48", 0, 0).Polyline({{0, 0}, {10, 0}, {10, 10}}, true).EndBlock();
    t.Block("P").Text("SIZE: 48", 0, 0).Polyline({{0, 0}, {20, 0}, {20, 20}}, true).EndBlock();
    t.Block("P").Text("SIZE: 50", 0, 0).Polyline({{0, 0}, {20, 0}, {20, 20}}, true).EndBlock();
    t.BeginEntities().End();
    Load(t.Bytes(), QByteArray());
    EXPECT_EQ(Blocks(), (QStringList{"P 48", "P_2 48", "P 50"}));
}

TEST_F(AamaGradingTest, PointsKeepTheirKindWhateverTheirZ)
{
    // Every point of a drawing carries a z (code 30); only a notch angle
    // (code 50) makes a point a notch.
    DxfText t;
    t.BeginBlocks();
    t.Block("P").Text("SIZE: 48", 0, 0).Polyline({{0, 0}, {10, 0}, {10, 10}}, false).Point(10, 0, 2);
    t.Entity("POINT").Pair(8, "13").Pair(10, 10.0).Pair(20, 10.0).Pair(30, 0.0).Pair(50, 45.0);
    t.EndBlock().BeginEntities().End();
    Load(t.Bytes(), QByteArray());
    const CICDxfBlock& block = BlockOf("P", "48");
    const auto points = Of<CICDxfEntityPoint>(block);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->m_nKind, int(DXF_KIND_TURN));
    EXPECT_EQ(points[1]->m_nKind, int(DXF_KIND_NOTCH));
    EXPECT_DOUBLE_EQ(points[1]->m_dValue, 45.0);
    const auto& vertices = Of<CICDxfEntityPolyline>(block).front()->m_arVertices;
    EXPECT_EQ(vertices[1].m_nKind, int(DXF_KIND_TURN));
    EXPECT_EQ(vertices[2].m_nKind, int(DXF_KIND_NOTCH));
}

TEST(GradeShiftTest, SimilarityOfTwoGradePoints)
{
    // Both moved alike: a plain move.
    CICGradeVector q = GradeShiftBetween({5, 5}, {0, 0}, {10, 0}, {3, 4}, {3, 4});
    EXPECT_NEAR(q.x, 8, 1e-12);
    EXPECT_NEAR(q.y, 9, 1e-12);
    // Apart along their line to twice the distance: the point keeps its
    // relative place.
    q = GradeShiftBetween({5, 0}, {0, 0}, {10, 0}, {-5, 0}, {5, 0});
    EXPECT_NEAR(q.x, 5, 1e-12);
    q = GradeShiftBetween({2, 0}, {0, 0}, {10, 0}, {0, 0}, {10, 0});
    EXPECT_NEAR(q.x, 4, 1e-12);
    // A quarter turn either way.
    q = GradeShiftBetween({10, 1}, {0, 0}, {10, 0}, {0, 0}, {-10, 10});
    EXPECT_NEAR(q.x, -1, 1e-9);
    EXPECT_NEAR(q.y, 10, 1e-9);
    q = GradeShiftBetween({10, 1}, {0, 0}, {10, 0}, {0, 0}, {-10, -10});
    EXPECT_NEAR(q.x, 1, 1e-9);
    EXPECT_NEAR(q.y, -10, 1e-9);
    // Grade points on one spot: the average of the moves.
    q = GradeShiftBetween({1, 1}, {0, 0}, {0, 0}, {2, 0}, {4, 2});
    EXPECT_NEAR(q.x, 4, 1e-12);
    EXPECT_NEAR(q.y, 2, 1e-12);
}

} // namespace
