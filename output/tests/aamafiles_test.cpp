// AAMA DXF files written by an outside program (make_aama_files.py, with
// ezdxf) turned into the pattern pieces of every size: outlines, notches,
// grain lines and drill holes against the generator's own coordinates, and
// the awkward files that must import all the same.

#include "output/dxfpieces.h"
#include "output/dxfreader.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFile>
#include <QMap>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// KV_TEST_DATA_DIR has to be a string literal, since it is joined to the slash at compile time.
// The file name is read as Latin-1.
QString AamaData(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Carries no unit of its own. Expected() fills it in file units, while coordinates taken from
// imported pieces are ten times larger, so whoever compares the two must scale one side.
struct XY
{
    double x = 0, y = 0;
};

// "piece size kind" -> points, in file units.
QMap<QString, std::vector<XY>> Expected()
{
    QMap<QString, std::vector<XY>> out;
    QFile file(AamaData("aama_jacket.expected"));
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. If the
    // file does not open the map stays empty and the size checks of the outlines fail later.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList w = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only lines of exactly five words count: piece, size, kind, x, y. For example "FRONT 46
        // notch 12.5 30" adds (12.5, 30) under the key "FRONT 46 notch". A line with a word too
        // many is dropped silently and shows up only as a wrong point count.
        if (w.size() != 5 || w[0].startsWith(QLatin1Char('#')))
            continue;
        out[w[0] + QLatin1Char(' ') + w[1] + QLatin1Char(' ') + w[2]].push_back({w[3].toDouble(), w[4].toDouble()});
    }
    return out;
}

// The nodes of the outline's lines, each line's last left out.
std::vector<XY> OutlineNodes(const CICDetalContour& border)
{
    // The end of one line is the start of the next, so leaving it out gives each joint once. A
    // spline of four nodes adds nodes 0, 1 and 2, a plain line adds its start. This relies on a
    // closed outline: an open one would lose its final point.
    std::vector<XY> nodes;
    for (int i = 0; i < border.GetLineCount(); ++i) {
        const CICGeomLine* line = border.GetLine(i);
        if (const auto* spline = dynamic_cast<const CICGeomSplain*>(line)) {
            for (int k = 0; k + 1 < spline->GetNodeCount(); ++k) {
                XY p;
                spline->GetNodeXY(k, &p.x, &p.y);
                nodes.push_back(p);
            }
        } else {
            CICGeomPoint p;
            line->GetStartPoint(&p);
            nodes.push_back({p.x, p.y});
        }
    }
    return nodes;
}

// Filters twice: HasKind looks at what the object stands for in the piece, dynamic_cast at its C++
// class. An object of the right kind but another class is skipped without a word. The pointers
// still belong to the piece and must not outlive it.
template <class Element>
std::vector<const Element*> ElementsOf(const CICDetal& piece, const CRuntimeClass* kind)
{
    std::vector<const Element*> out;
    for (int i = 0; i < piece.GetObjectCount(); ++i)
        if (piece.GetObjectAt(i)->HasKind(kind))
            if (const auto* e = dynamic_cast<const Element*>(piece.GetObjectAt(i)))
                out.push_back(e);
    return out;
}

// Each expected point (times the coefficient 10) has one within 1e-6.
void ExpectSamePoints(std::vector<XY> got, const std::vector<XY>& want, const QString& what)
{
    // The early return of ASSERT leaves only this helper, so the calling test goes on with its
    // next check.
    ASSERT_EQ(got.size(), want.size()) << what.toStdString();
    for (const XY& w : want) {
        auto it = std::find_if(got.begin(), got.end(), [&](const XY& g) {
            return std::fabs(g.x - 10 * w.x) < 1e-6 && std::fabs(g.y - 10 * w.y) < 1e-6;
        });
        EXPECT_NE(it, got.end()) << what.toStdString() << ": no point at " << 10 * w.x << ", " << 10 * w.y;
        // Each match is used up, which is why got is taken by value. With equal counts this makes
        // the pairing one to one: two expected points on one spot need two points there, not one
        // found twice.
        if (it != got.end())
            got.erase(it);
    }
}

// Returns null when the trio has no piece of that name. The trio keeps ownership, so the pointer
// lasts only as long as the trio's pieces do.
const CICDetalModel* PieceOf(const kv::ops::ImportedTrio& trio, const char* name)
{
    for (const auto& piece : trio.pieces)
        if (piece->GetName() == QLatin1String(name))
            return piece.get();
    return nullptr;
}

class AamaFilesTest : public ::testing::Test
{
protected:
    // The recording service is reached through a global function and outlives a single test.
    // Without the clearing, messages of an earlier test would be counted by Shown().
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }
    void Read(const char* name)
    {
        kv::ReadDxfTrios(AamaData(name), kv::DxfPieceOptions(), m_trios);
    }
    // One "size/height/fullness" text per trio in the order read, so comparing the list checks the
    // order of the sizes as well as their values.
    QStringList Sizes() const
    {
        QStringList sizes;
        for (const auto& trio : m_trios)
            sizes << trio.size + QLatin1Char('/') + trio.height + QLatin1Char('/') + trio.fullness;
        return sizes;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    // Owns every piece the tests look at. Pointers from PieceOf and ElementsOf lead into it, so a
    // second Read would make earlier ones unreliable.
    std::vector<kv::ops::ImportedTrio> m_trios;
};

TEST_F(AamaFilesTest, GradedPiecesMatchTheGeneratorsCoordinates)
{
    Read("aama_jacket.dxf");
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Sizes(), (QStringList{"44/0/0", "46/0/0", "48/0/0", "50/0/0", "52/0/0"}));
    // Kept const so that operator[] inserts nothing and returns a copy, empty for an unknown key.
    // A piece with no "drill" lines in the expected file is therefore expected to have no drill
    // holes.
    const QMap<QString, std::vector<XY>> expected = Expected();
    for (const auto& trio : m_trios) {
        ASSERT_EQ(trio.pieces.size(), 2u);
        for (const char* name : {"FRONT", "BACK"}) {
            // Ends in a blank so that the kind can be appended directly, giving the same
            // three-word key that Expected() builds.
            const QString key = QString::fromLatin1(name) + QLatin1Char(' ') + trio.size + QLatin1Char(' ');
            const CICDetalModel* piece = PieceOf(trio, name);
            ASSERT_NE(piece, nullptr) << key.toStdString();
            const CICDetalContour* border = piece->GetBorder();
            ASSERT_NE(border, nullptr);
            // The outline runs clockwise from the first corner, as written.
            const std::vector<XY> nodes = OutlineNodes(*border);
            const std::vector<XY>& outline = expected[key + QStringLiteral("outline")];
            // Must stop the test on a mismatch, because the loop below uses one index for both
            // vectors.
            ASSERT_EQ(nodes.size(), outline.size()) << key.toStdString();
            // Compared index by index, unlike the notches, grain and drill holes: the starting
            // corner and the direction have to agree too.
            for (size_t i = 0; i < nodes.size(); ++i) {
                EXPECT_NEAR(nodes[i].x, 10 * outline[i].x, 1e-6) << key.toStdString() << " node " << i;
                EXPECT_NEAR(nodes[i].y, 10 * outline[i].y, 1e-6) << key.toStdString() << " node " << i;
            }
            // The area is signed, and its sign tells the direction of the outline.
            EXPECT_GT(border->GetArea(), 0) << "clockwise";
            std::vector<XY> notches;
            for (int i = 0; i < border->GetNotchPointCount(); ++i)
                notches.push_back({border->GetNotchPoint(i)->x, border->GetNotchPoint(i)->y});
            ExpectSamePoints(notches, expected[key + QStringLiteral("notch")], key + QStringLiteral("notches"));
            std::vector<XY> grain;
            // Both ends go in as loose points, and ExpectSamePoints ignores order, so a grain line
            // running the other way would pass as well.
            for (const auto* v : ElementsOf<CICDetalVector>(*piece, KV_RUNTIME_CLASS(CICDetalKindBaseLine)))
                grain.insert(grain.end(), {{v->GetStart()->x, v->GetStart()->y}, {v->GetEnd()->x, v->GetEnd()->y}});
            ExpectSamePoints(grain, expected[key + QStringLiteral("grain")], key + QStringLiteral("grain"));
            std::vector<XY> drill;
            for (const auto* p : ElementsOf<CICDetalPoint>(*piece, KV_RUNTIME_CLASS(CICDetalKindCross)))
                drill.push_back({p->GetPoint()->x, p->GetPoint()->y});
            ExpectSamePoints(drill, expected[key + QStringLiteral("drill")], key + QStringLiteral("drill holes"));
        }
        // The front's dart is a marking line, its sewing line a seam line.
        const CICDetalModel* front = PieceOf(trio, "FRONT");
        // Collects one bit per style met: 1 for style 1, 2 for the seam style, 4 for anything
        // else. The expected 3 is 1 | 2, so both styles occur and no other does; a third style
        // would give 5, 6 or 7. How many marks have each style is not checked.
        int16_t styles = 0;
        for (const auto* mark : ElementsOf<CICDetalContour>(*front, KV_RUNTIME_CLASS(CICDetalKindMark)))
            styles = int16_t(styles | (mark->GetMarkStyle() == 1 ? 1 : mark->GetMarkStyle() == CICDetalKindMark::STYLE_SEAM ? 2 : 4));
        EXPECT_EQ(styles, 3);
        EXPECT_EQ(front->GetInfo().m_nMainCount, 2);
        EXPECT_EQ(front->GetInfo().m_nMirroredCount, 0);
        EXPECT_EQ(front->GetInfo().m_strClass, QStringLiteral("SHELL"));
        EXPECT_EQ(PieceOf(trio, "BACK")->GetInfo().m_nMirroredCount, 1);
    }
}

TEST_F(AamaFilesTest, AwkwardFileImportsAllTheSame)
{
    Read("aama_odd.dxf");
    // The empty model and paper space blocks give neither size nor piece.
    EXPECT_EQ(Sizes(), (QStringList{"46/0/0", "48/0/0", "50/0/0"}));
    for (const auto& trio : m_trios) {
        QStringList names;
        for (const auto& piece : trio.pieces)
            names << piece->GetName();
        EXPECT_EQ(names, (QStringList{"PANEL", "PANEL_2", "YOKE", "POCKET", "FACING"})) << trio.size.toStdString();
        // The second PANEL block is the lining of its own.
        EXPECT_EQ(PieceOf(trio, "PANEL_2")->GetInfo().m_strClass, QStringLiteral("LINING"));
        EXPECT_EQ(PieceOf(trio, "POCKET")->GetInfo().m_nMainCount, 0);
        EXPECT_EQ(PieceOf(trio, "YOKE")->GetInfo().m_nMainCount, 2);
        // The stray vertex is left out: the facing is no larger than the rest.
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        // GetExtent takes maxY before minY. All four are doubles, so swapping them would compile
        // and turn the height negative, which the upper limits below would let through.
        PieceOf(trio, "FACING")->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        // The limits are in piece units: 2200 by 3200 is 220 by 320 in the file. A far-off vertex
        // would stretch the box beyond them.
        EXPECT_LE(maxX - minX, 2200) << trio.size.toStdString();
        EXPECT_LE(maxY - minY, 3200) << trio.size.toStdString();
        EXPECT_EQ(OutlineNodes(*PieceOf(trio, "FACING")->GetBorder()).size(), 4u);
    }
    // Size 50 grows by rule 2 at the corner (200, 300).
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // Index 2 is size 50 in the list checked at the top. The corner moves by 10 in x and y: (200 +
    // 10) * 10 = 2100 and (300 + 10) * 10 = 3100.
    PieceOf(m_trios[2], "PANEL")->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(maxX, 2100, 1e-6);
    EXPECT_NEAR(maxY, 3100, 1e-6);
    // One report, naming the facing once.
    const QStringList shown = Shown();
    // Has to be an ASSERT, since front() of an empty list is undefined.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().count(kv::FormatStr(45300, QStringLiteral("FACING"))), 1);
}

TEST_F(AamaFilesTest, NotchLinesBecomeNotchesOfEverySizeAndTheOneOffTheOutlineIsReported)
{
    Read("aama_slits.dxf");
    EXPECT_EQ(Sizes(), (QStringList{"46/0/0", "48/0/0", "50/0/0"}));
    // size -> point on the outline and inner end of each notch line.
    QMap<QString, std::vector<std::pair<XY, XY>>> expected;
    QFile file(AamaData("aama_slits.expected"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList w = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Six words here: size, "notch", the point on the outline, the inner end. The factor 10 is
        // applied while reading, so "46 notch 10 0 10 5" is stored as (100, 0) and (100, 50) and
        // the comparisons below need no scaling.
        if (w.size() == 6 && w[1] == QLatin1String("notch"))
            expected[w[0]].push_back({{10 * w[2].toDouble(), 10 * w[3].toDouble()},
                                      {10 * w[4].toDouble(), 10 * w[5].toDouble()}});
    }
    // Guards the loop below: this map is not const, so looking up a size without lines would add
    // an empty entry and check nothing for that trio.
    ASSERT_EQ(expected.size(), 3);
    for (const auto& trio : m_trios) {
        SCOPED_TRACE(trio.size.toStdString());
        ASSERT_EQ(trio.pieces.size(), 1u);
        const CICDetalContour* border = trio.pieces.front()->GetBorder();
        ASSERT_NE(border, nullptr);
        // Square to the outline: ordinary notches, drawn along the line;
        // at the corner and aslant: slanted notches ending where the line
        // ends. The point notch written beside a line is not doubled.
        EXPECT_EQ(border->GetNotchPointCount(), 2);
        EXPECT_EQ(border->GetObliqueNotchCount(), 2);
        for (const auto& [at, end] : expected[trio.size]) {
            // A null point counts as different, so a notch without a point or end fails the check
            // and does not crash it.
            auto same = [&](const CICGeomPoint* p, const XY& q) {
                return p != nullptr && std::fabs(p->x - q.x) < 1e-6 && std::fabs(p->y - q.y) < 1e-6;
            };
            // The expected file does not say which kind of notch a line becomes, so both lists are
            // searched and a hit in either will do.
            bool found = false;
            for (int i = 0; i < border->GetNotchPointCount(); ++i)
                if (same(border->GetNotchPoint(i), at)) {
                    found = true;
                    CICGeomSegment drawn;
                    int line = 0;
                    double param = 0;
                    // Asks for a notch of length 1, so the drawn segment's differences can be
                    // compared with the unit vector from at to end. For (100, 0) and (100, 50) the
                    // length is 50 and the direction (0, 1). The tolerance 0.01 allows roughly
                    // half a degree. line and param are only there to satisfy the call.
                    ASSERT_TRUE(border->MakeNotchSegment(at.x, at.y, 1.0, drawn, line, param));
                    const double length = std::hypot(end.x - at.x, end.y - at.y);
                    EXPECT_NEAR(drawn.x2 - drawn.x1, (end.x - at.x) / length, 0.01) << at.x << ", " << at.y;
                    EXPECT_NEAR(drawn.y2 - drawn.y1, (end.y - at.y) / length, 0.01) << at.x << ", " << at.y;
                }
            for (int i = 0; i < border->GetObliqueNotchCount(); ++i)
                if (same(border->GetObliqueNotchPoint(i), at)) {
                    found = true;
                    // A slanted notch stores its own end, so the end itself is compared within
                    // 1e-6 and not just the direction.
                    EXPECT_TRUE(same(border->GetObliqueNotchEnd(i), end)) << at.x << ", " << at.y;
                }
            EXPECT_TRUE(found) << "no notch at " << at.x << ", " << at.y;
        }
    }
    // The line off the outline: one report line, whatever the sizes.
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().count(kv::FormatStr(45304, QStringLiteral("PANEL"), 1)), 1) << shown.front().toStdString();
}

} // namespace
