/*
 * Checks how DXF text becomes blocks of entities and what later steps do with them. Read parses a
 * sample file, or text written to a temporary directory, and fills the blocks, annotations and
 * rule table of a CICDxf. PreparePieces is a separate step after it that joins polylines, drops
 * repeated labels and turns loose entities into blocks; other tests copy, move and draw the
 * entities. Failures are counted through a shared message recorder, so it has to be emptied before
 * the read whose messages matter.
 */
#include "output/dxfreader.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString DxfData(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Returns the current recorder already emptied, so a count taken afterwards covers just what was
// shown since this call. The null check is an EXPECT because ASSERT needs a function that returns
// void.
kv::RecordingMessageService& Messages()
{
    kv::RecordingMessageService* rec = kv::CurrentRecordingService();
    EXPECT_NE(rec, nullptr);
    rec->Clear();
    return *rec;
}

// Selects by dynamic_cast, so classes derived from T match too, and keeps the order of the block,
// which the tests index into. The pointers are borrowed from the block; fetch the list again after
// PreparePieces or JoinPolylines, since these change which entities exist.
template <class T>
std::vector<T*> Entities(const CICDxfBlock& block)
{
    std::vector<T*> result;
    for (const auto& e : block.m_arEntities)
        if (auto* t = dynamic_cast<T*>(e.get()))
            result.push_back(t);
    return result;
}

// A flat copy of a polyline point, so that whole outlines can be compared and printed as vectors.
struct Vertex { double x, y; int kind; };

std::vector<Vertex> Vertices(const CICDxfEntityPolyline* p)
{
    std::vector<Vertex> result;
    for (const CICPolylinePoint& v : p->m_arVertices)
        result.push_back({v.x, v.y, v.m_nKind});
    return result;
}

// Coordinates may differ by less than 1e-9, but the kind must match exactly. This operator and
// PrintTo must stay in the namespace of Vertex: std::vector's comparison and GoogleTest find them
// by argument-dependent lookup.
bool operator==(const Vertex& a, const Vertex& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && a.kind == b.kind;
}

void PrintTo(const Vertex& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << " kind " << v.kind << ")";
}

TEST(DxfReaderTest, ReadsBlocksWithTheirAttributes)
{
    kv::RecordingMessageService& rec = Messages();
    CICDxf dxf;
    // The path goes in wrapped in double quotes here and bare in the other tests; Read has to
    // accept both forms.
    ASSERT_EQ(dxf.Read(QStringLiteral("\"") + DxfData("aama_blocks.dxf") + QStringLiteral("\"")), 1);
    EXPECT_TRUE(rec.shown.isEmpty());
    ASSERT_EQ(dxf.m_arBlocks.size(), 3u);

    const CICDxfBlock& front = *dxf.m_arBlocks[0];
    EXPECT_EQ(front.m_strName, QStringLiteral("FRONT"));
    EXPECT_EQ(front.m_strPieceName, QStringLiteral("FRONT_PANEL"));
    EXPECT_EQ(front.m_strSize, QStringLiteral("48"));
    EXPECT_EQ(front.m_strCategory, QStringLiteral("SHELL"));
    EXPECT_EQ(front.m_nQuantity1, 2);
    EXPECT_EQ(front.m_nQuantity2, 1);
    // Back pointers run from entity to block to file. They must name the objects that really hold
    // the items, or code climbing from an entity would reach the wrong block.
    EXPECT_EQ(front.m_pOwner, &dxf);
    for (const auto& e : front.m_arEntities)
        EXPECT_EQ(e->m_pOwner, &front);

    EXPECT_EQ(dxf.m_arBlocks[1]->m_strPieceName, QStringLiteral("BACK"));
    EXPECT_EQ(dxf.m_arBlocks[1]->m_nQuantity1, 2);
    // A block without a given quantity reports 0, not 1: BACK has 2 and 0, the third block 0 and
    // 0.
    EXPECT_EQ(dxf.m_arBlocks[1]->m_nQuantity2, 0);
    EXPECT_EQ(dxf.m_arBlocks[2]->m_nQuantity1, 0);
    EXPECT_EQ(dxf.m_arBlocks[2]->m_nQuantity2, 0);

    // Skipped kinds (LWPOLYLINE, CIRCLE, INSERT) and the empty polyline are gone.
    EXPECT_EQ(Entities<CICDxfEntityText>(front).size(), 6u);
    EXPECT_EQ(Entities<CICDxfEntityPoint>(front).size(), 2u);
    EXPECT_EQ(Entities<CICDxfEntitySegment>(front).size(), 1u);
    ASSERT_EQ(Entities<CICDxfEntityPolyline>(front).size(), 5u);

    const CICDxfEntitySegment* line = Entities<CICDxfEntitySegment>(front)[0];
    EXPECT_EQ(line->m_nLayer, 8);
    EXPECT_DOUBLE_EQ(line->m_segment.x1, 1);
    EXPECT_DOUBLE_EQ(line->m_segment.y2, 4);

    const CICDxfEntityPoint* notch = Entities<CICDxfEntityPoint>(front)[1];
    EXPECT_EQ(notch->m_nKind, DXF_KIND_NOTCH);
    EXPECT_DOUBLE_EQ(notch->m_dValue, 45.0);

    // Annotations keep their text as read, with the double space and the trailing blank, while the
    // sample size taken from the same line comes out trimmed as "48".
    EXPECT_EQ(dxf.m_arAnnotations, QStringList({"SAMPLE SIZE:  48 ", "STYLE NAME: JACKET"}));
    EXPECT_EQ(dxf.m_strSampleSize, QStringLiteral("48"));
    // The rule table beside the file.
    EXPECT_EQ(dxf.m_ruleTable.m_arSizes, QStringList({"46", "48"}));
    EXPECT_EQ(dxf.m_ruleTable.m_strSampleSize, QStringLiteral("48"));
    ASSERT_NE(dxf.m_ruleTable.FindRule(3), nullptr);
}

TEST(DxfReaderTest, ClosedRingsRunClockwiseAndVerticesTakeTheirKinds)
{
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_blocks.dxf")), 1);
    const auto polylines = Entities<CICDxfEntityPolyline>(*dxf.m_arBlocks[0]);
    // Counter-clockwise in the file: reversed, first vertex repeated. Bulge
    // 0.5 gave curve points; the turn point, the grade label and the notch
    // changed them.
    EXPECT_EQ(polylines[0]->m_bClosed, 1);
    // The file order (0,0), (100,0), (100,100), (0,100) is turned round but still starts at (0,0),
    // so four corners give five vertices. The kinds must travel with their vertices when the order
    // flips; the 4 belongs to (0,100).
    EXPECT_EQ(Vertices(polylines[0]), (std::vector<Vertex>{
        {0, 0, 2}, {0, 100, 4}, {100, 100, 2}, {100, 0, 2}, {0, 0, 2}}));
    EXPECT_EQ(polylines[0]->GetOrientation(), 1);
    // Flags 9 is not closed: kept as it stands.
    EXPECT_EQ(polylines[4]->m_bClosed, 0);
    EXPECT_EQ(Vertices(polylines[4]), (std::vector<Vertex>{{0, 0, 2}, {10, 0, 2}, {10, 10, 2}}));
    // The sign tells the direction: 1 for the clockwise ring above, -1 here. The path (0,0),
    // (10,0), (10,10) has a shoelace sum of +100, which is counter-clockwise with y pointing up.
    EXPECT_EQ(polylines[4]->GetOrientation(), -1);
}

TEST(DxfReaderTest, ClosedRingThatRepeatsItsFirstVertexGetsNoZeroLengthEdge)
{
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_closed_repeated.dxf")), 1);
    ASSERT_EQ(dxf.m_arBlocks.size(), 1u);
    const auto polylines = Entities<CICDxfEntityPolyline>(*dxf.m_arBlocks[0]);
    ASSERT_EQ(polylines.size(), 2u);
    // Both polylines must end as this one ring. Closing repeats the first vertex, so a ring that
    // already ends on it must not receive it a second time.
    const std::vector<Vertex> ring{{0, 0, 2}, {0, 50, 2}, {40, 50, 2}, {40, 0, 2}, {0, 0, 2}};
    for (const CICDxfEntityPolyline* polyline : polylines) {
        EXPECT_EQ(Vertices(polyline), ring);
        const auto& v = polyline->m_arVertices;
        // Starts at 1 because each vertex is measured against the one before it. A doubled closing
        // vertex would show up as a length of 0.
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_GT(std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y), 0.0) << i;
    }
}

TEST(DxfReaderTest, PreparingJoinsPolylinesAndDropsDuplicateLabels)
{
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_blocks.dxf")), 1);
    // Read leaves polylines and labels as the file has them, five polylines in this block. Joining
    // happens only in this call, which brings them down to four.
    dxf.PreparePieces();
    ASSERT_EQ(dxf.m_arBlocks.size(), 3u);
    const auto polylines = Entities<CICDxfEntityPolyline>(*dxf.m_arBlocks[0]);
    ASSERT_EQ(polylines.size(), 4u);
    // Layer 8 met end to end within 0.005; layer 9 stays apart.
    EXPECT_EQ(Vertices(polylines[1]), (std::vector<Vertex>{{200, 0, 2}, {210.004, 0, 2}, {220, 0, 2}}));
    EXPECT_EQ(polylines[2]->m_nLayer, 9);

    const auto labels = Entities<CICDxfEntityText>(*dxf.m_arBlocks[1]);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1]->m_strText, QStringLiteral("#5"));
    // Of two equal labels one survives, and the position tells which: the "#5" at x 0.
    EXPECT_DOUBLE_EQ(labels[1]->m_point.x, 0);
    EXPECT_EQ(labels[2]->m_strText, QStringLiteral("#6"));
}

TEST(DxfReaderTest, JoinCases)
{
    // Lines and layers run in parallel by index, and expected lists the polylines left in block
    // order. P is the earlier polyline and Q a later one. In the third case the ends (1, 0) and
    // (1, 0.001) count as meeting, and the shared vertex keeps P's coordinates.
    struct Case {
        std::vector<std::vector<std::pair<double, double>>> lines;
        std::vector<int> layers;
        std::vector<std::vector<std::pair<double, double>>> expected;
    } cases[] = {
        // Q's first meets P's last
        {{{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {1, 1}, {{{0, 0}, {1, 0}, {2, 0}}}},
        // Q's last meets P's last: Q reversed
        {{{{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}}, {1, 1}, {{{0, 0}, {1, 0}, {2, 0}}}},
        // Q's last meets P's first: P appended to Q, which stays
        {{{{1, 0}, {2, 0}}, {{5, 5}, {0, 0}, {1, 0.001}}}, {1, 1}, {{{5, 5}, {0, 0}, {1, 0}, {2, 0}}}},
        // first vertices meeting are not joined
        {{{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}, {1, 1}, {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}},
        // other layer
        {{{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {1, 2}, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}},
        // a chain of three in any order
        {{{{2, 0}, {3, 0}}, {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {1, 1, 1}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CICDxfBlock block;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            auto p = std::make_unique<CICDxfEntityPolyline>();
            p->m_nLayer = c.layers[i];
            for (auto [x, y] : c.lines[i]) {
                CICPolylinePoint v;
                v.x = x;
                v.y = y;
                p->m_arVertices.push_back(v);
            }
            // The block takes ownership, so p is null after this line and must be filled
            // completely before it.
            block.AddEntity(std::move(p));
        }
        block.JoinPolylines();
        const auto polylines = Entities<CICDxfEntityPolyline>(block);
        ASSERT_EQ(polylines.size(), c.expected.size()) << "case " << n;
        for (size_t i = 0; i < polylines.size(); ++i) {
            std::vector<std::pair<double, double>> got;
            for (const CICPolylinePoint& v : polylines[i]->m_arVertices)
                got.emplace_back(v.x, v.y);
            // Compares doubles exactly, which works because joining keeps existing vertices and
            // never averages two ends that meet.
            EXPECT_EQ(got, c.expected[i]) << "case " << n << " polyline " << i;
        }
        ++n;
    }
}

TEST(DxfReaderTest, PiecesGivenAsEntitiesBecomeBlocks)
{
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_entities.dxf")), 1);
    EXPECT_EQ(dxf.m_strSampleSize, QStringLiteral("M"));
    // After Read the pieces still lie loose in the entities section. PreparePieces cuts that
    // section at the piece names, so the blocks are checked both before and after it.
    EXPECT_TRUE(dxf.m_arBlocks.empty());
    EXPECT_TRUE(dxf.m_ruleTable.m_arSizes.isEmpty());   // no rule table beside it
    dxf.PreparePieces();
    ASSERT_EQ(dxf.m_arBlocks.size(), 2u);
    const CICDxfBlock& a = *dxf.m_arBlocks[0];
    const CICDxfBlock& b = *dxf.m_arBlocks[1];
    EXPECT_EQ(a.m_strName, QStringLiteral("A"));
    EXPECT_EQ(a.m_nQuantity1, 1);
    EXPECT_EQ(a.m_nQuantity2, 1);
    EXPECT_EQ(Entities<CICDxfEntityPolyline>(a).size(), 1u);
    EXPECT_EQ(Entities<CICDxfEntityText>(a).size(), 3u);   // name, quantity, one #1
    EXPECT_EQ(b.m_strName, QStringLiteral("B"));
    EXPECT_EQ(b.m_strSize, QStringLiteral("M"));
    EXPECT_EQ(b.m_strCategory, QStringLiteral("LINING"));
    // Entities that move from the section into a block must get the new block as owner.
    for (const auto& e : b.m_arEntities)
        EXPECT_EQ(e->m_pOwner, &b);
    // What came before the first piece name stays in the section.
    ASSERT_EQ(dxf.m_entities.m_arEntities.size(), 1u);
    EXPECT_EQ(dxf.m_arAnnotations.size(), 8);
}

TEST(DxfReaderTest, CopyAndExtent)
{
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_blocks.dxf")), 1);
    CICDxfBlock copy;
    // The copy must be deep: new entity objects of the same runtime classes, owned by the copy.
    // Shared entities would let the moves below change the original.
    copy.CopyFrom(dxf.m_arBlocks[0].get());
    EXPECT_EQ(copy.m_strPieceName, QStringLiteral("FRONT_PANEL"));
    EXPECT_EQ(copy.m_nQuantity2, 1);
    ASSERT_EQ(copy.m_arEntities.size(), dxf.m_arBlocks[0]->m_arEntities.size());
    for (size_t i = 0; i < copy.m_arEntities.size(); ++i) {
        EXPECT_NE(copy.m_arEntities[i].get(), dxf.m_arBlocks[0]->m_arEntities[i].get());
        EXPECT_EQ(copy.m_arEntities[i]->GetRuntimeClass(),
                  dxf.m_arBlocks[0]->m_arEntities[i]->GetRuntimeClass());
        EXPECT_EQ(copy.m_arEntities[i]->m_pOwner, &copy);
    }
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The order of the results is minX, maxX, maxY, minY, with the upper y before the lower one.
    ASSERT_TRUE(copy.GetExtent(&minX, &maxX, &maxY, &minY, 0));
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 230);
    EXPECT_DOUBLE_EQ(maxY, 100.1);
    EXPECT_DOUBLE_EQ(minY, 0);
    // Moving the copy leaves the original. A polyline passes the move to its
    // drawing model only, so its vertices stay.
    for (auto& e : copy.m_arEntities)
        e->Move(10, -5);
    // Each value is the original plus the move of (10, -5): text x 10 gives 20, segment y2 4 gives
    // -1, and the original text still stands at 10.
    EXPECT_DOUBLE_EQ(Entities<CICDxfEntityText>(copy)[0]->m_point.x, 20);
    EXPECT_DOUBLE_EQ(Entities<CICDxfEntitySegment>(copy)[0]->m_segment.y2, -1);
    EXPECT_DOUBLE_EQ(Entities<CICDxfEntityPoint>(copy)[0]->m_point.y, 0.3 - 5);
    EXPECT_DOUBLE_EQ(Entities<CICDxfEntityPolyline>(copy)[0]->m_arVertices[1].y, 100);
    EXPECT_DOUBLE_EQ(Entities<CICDxfEntityText>(*dxf.m_arBlocks[0])[0]->m_point.x, 10);
}

// DXF text alternates a group code line with a value line. kHead and kBlock end with the code 0,
// so the string that follows must begin with an entity name; kTail brings its own 0 and therefore
// follows a complete name such as ENDBLK.
const char* const kHead = "0\nSECTION\n2\nBLOCKS\n0\n";
const char* const kBlock = "BLOCK\n2\nP\n0\n";
const char* const kTail = "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";

TEST(DxfReaderTest, CorruptFilesSayDxfCorruptedAndChangeNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.dxf"));
    struct Case {
        QByteArray text;
        int messages;   // the block, the polyline and the read each say so
    } cases[] = {
        {"0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", 1},                            // no BLOCKS
        {QByteArray(kHead) + kBlock + "ENDBLK\n0\n", 1},                              // no ENDSEC
        {QByteArray(kHead) + "BLOCK\n2\nP\n", 2},                                      // inside the block header
        {QByteArray(kHead) + kBlock + "POINT\n8\n2\n10\n", 2},                         // inside a point
        {QByteArray(kHead) + kBlock + "CIRCLE\n8\n", 2},                               // inside a skipped entity
        {QByteArray(kHead) + kBlock + "POLYLINE\n70\n1\n0\nVERTEX\n10\n1\n20\n2\n0\n", 3}, // no SEQEND
        {QByteArray(kHead) + kBlock + "POLYLINE\n70\n1\n0\nVERTEX\n10\n", 3},          // inside a vertex
        {QByteArray(kHead) + kBlock + "ENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nx\n0\n", 2},
        {"", 1},
    };
    // Filled from a good file first and then reused for the whole table, so a failing read that
    // cleared or replaced anything would show in the block count or the sample size.
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(DxfData("aama_blocks.dxf")), 1);
    int n = 0;
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the text to disk; without it Read could see a short or empty file and
        // the case would test something else.
        f.close();
        // Emptied anew for each case, otherwise the counts would add up from one case to the next.
        kv::RecordingMessageService& rec = Messages();
        EXPECT_EQ(dxf.Read(path), 0) << "case " << n;
        ASSERT_EQ(rec.shown.size(), c.messages) << "case " << n;
        for (const auto& m : rec.shown) {
            EXPECT_EQ(m.text, QStringLiteral("dxf corrupted"));
            EXPECT_EQ(m.style, unsigned(kv::MsgOk));
        }
        // The earlier file's pieces are still there.
        EXPECT_EQ(dxf.m_arBlocks.size(), 3u) << "case " << n;
        EXPECT_EQ(dxf.m_strSampleSize, QStringLiteral("48"));
        ++n;
    }
}

TEST(DxfReaderTest, MinimalFileAndUnopenableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kHead) + kBlock + "ENDBLK\n" + kTail);
    f.close();
    CICDxf dxf;
    ASSERT_EQ(dxf.Read(path), 1);
    ASSERT_EQ(dxf.m_arBlocks.size(), 1u);
    // With no text that names the piece, the piece name falls back to the block name. Where the
    // text exists it wins, as with FRONT and FRONT_PANEL.
    EXPECT_EQ(dxf.m_arBlocks[0]->m_strPieceName, QStringLiteral("P"));

    const QString missing = dir.filePath(QStringLiteral("missing.dxf"));
    // A file that cannot be opened is reported by an exception, unlike a corrupt one, which
    // returns 0 and shows a message. In both cases the blocks read earlier stay.
    try {
        dxf.Read(missing);
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 10043u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Невозможно открыть файл \"%1\".").arg(missing));
    }
    EXPECT_EQ(dxf.m_arBlocks.size(), 1u);
}

TEST(DxfReaderTest, LongLinesArriveInPiecesWithoutHarm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A 3000-character text value: its pieces read as further lines.
    f.write(QByteArray(kHead) + kBlock + "TEXT\n1\n" + QByteArray(3000, 'A') + "\n0\nENDBLK\n" + kTail);
    f.close();
    CICDxf dxf;
    // Called just to empty the recorder; the messages of this read are not counted.
    Messages();
    // The pieces after the first read as group codes 0 and unknown entities,
    // so the block never finds its end.
    EXPECT_EQ(dxf.Read(path), 0);
    EXPECT_TRUE(dxf.m_arBlocks.empty());
}

} // namespace

namespace {

// Takes the place of a real drawing target: it notes pens and strokes and ignores the painter, so
// the tests can pass a null one.
class DrawRecorder : public CICDrawVector
{
public:
    int DrawSegment(double x1, double y1, double x2, double y2, QPainter*) override
    {
        // Sum of both distances, which equals the true length for strokes parallel to an axis.
        lengths.push_back(std::abs(x2 - x1) + std::abs(y2 - y1));
        return 1;
    }
    std::optional<QPen> SelectPen(int kind, const uint32_t*, QPainter*, QPen*) override
    {
        kinds.push_back(kind);
        return std::nullopt;
    }
    std::vector<double> lengths;
    std::vector<int> kinds;
};

TEST(DxfReaderTest, DrillHolesDrawAsCrossesAndLinesAsSegments)
{
    // Three entities give three strokes: two for the cross of the layer 13 point, none for the
    // layer 2 point and one for the line. The layer 2 point does not ask for a pen either, so the
    // kinds are 6 and 1.
    CICDxf dxf;
    CICDxfBlock block;
    block.m_pOwner = &dxf;
    auto hole = std::make_unique<CICDxfEntityPoint>();
    hole->m_nLayer = 13;
    hole->m_point = CICGeomPoint(100, 100);
    auto turn = std::make_unique<CICDxfEntityPoint>();
    turn->m_nLayer = 2;
    auto line = std::make_unique<CICDxfEntitySegment>();
    const CICGeomSegment segment(0, 0, 30, 0);
    line->m_segment.CopyFrom(&segment);
    block.AddEntity(std::move(hole));
    block.AddEntity(std::move(turn));
    block.AddEntity(std::move(line));

    CICDrawParams params;
    params.SetKindSize(6, 8);
    params.m_bSizeFollowsScale = 1;
    DrawRecorder dv;
    // Only a pointer is stored, so params must outlive the drawing, and switching kinds off
    // further down takes effect at the next Draw.
    dv.m_pParams = &params;
    for (auto& e : block.m_arEntities)
        e->Draw(nullptr, &dv);
    EXPECT_EQ(dv.kinds, (std::vector<int>{6, 1}));
    ASSERT_EQ(dv.lengths.size(), 3u);
    // The two strokes of the cross. Kind 6 was given size 8, and one unit of difference is
    // allowed.
    EXPECT_NEAR(dv.lengths[0], 8, 1);
    EXPECT_NEAR(dv.lengths[1], 8, 1);

    // Kinds switched off draw nothing.
    params.SetKindDrawn(6, false);
    params.SetKindDrawn(1, false);
    // Only the lengths are emptied; kinds would still hold the entries of the first round.
    dv.lengths.clear();
    for (auto& e : block.m_arEntities)
        e->Draw(nullptr, &dv);
    EXPECT_TRUE(dv.lengths.empty());
}

} // namespace
