/*
 * Checks CICLineFont through its three file forms, binary, text and shape source, and through its
 * glyph lookup and text measuring. BuildSmallFont makes a font through the interface that is
 * compared byte for byte with a golden file and also serves as the old content that a failed load
 * must leave in place. Refused files are told apart by outcome: a return of 0 with one message, a
 * return of 0 in silence, or a CArchiveException. The messages gather in the list of
 * kvtest::Messages(), which the tests share, so it is emptied before each test and again before a
 * second count within a test.
 */
#include "geometry/linefont.h"

#include "geometry/dpoint.h"
#include "views/tests/viewstestutil.h"

#include <QTemporaryDir>

#include <climits>

#include <gtest/gtest.h>

namespace {

// A marker stands in the x of a point, in the same list as real coordinates. The y of the octant
// and bulge markers carries a parameter, and the point after such a marker belongs to it.
constexpr int kPenUp = -10000, kOctant = -11000, kBulge = -12000;

// Ten points, with the markers at indices 3, 6 and 8. The golden file test checks these positions
// and uses 10 as the first index out of range, so a change here must be carried over there and
// into the golden file.
const std::vector<QPoint> kGlyphA = {{0, 0}, {30, 100}, {60, 0}, {kPenUp, 0}, {10, 40}, {50, 40},
                                     {kOctant, 20}, {2, -3}, {kBulge, -64}, {40, 10}};

// The font of the golden file "font_v2.kvfont", built through the interface.
void BuildSmallFont(CICLineFont& font)
{
    // Indices 0 to 69, enough for "A" (65) and "B" (66). The other glyphs stay empty.
    font.AllocateGlyphs(70);
    font.SetName(QStringLiteral("Проба"));
    font.SetUnitsPerHeight(100);
    font.SetDescent(20);
    for (const QPoint& p : kGlyphA) {
        // Only the pen-up goes through its own method, which must store {kPenUp, 0} for the
        // comparison with kGlyphA to hold. The octant and bulge markers are added as ordinary
        // points.
        if (p.x() == kPenUp)
            font.AddPenUp(65);
        else
            font.AddGlyphPoint(65, p.x(), p.y());
    }
    font.SetGlyphRecord(65, 60, 100);
    // Rounds to the nearest integer: 0.4 and -0.4 both become 0, and 99.5 below becomes 100.
    font.AddGlyphPointRounded(66, 0.4, -0.4);
    font.AddGlyphPointRounded(66, -0.4, 99.5);
    font.SetGlyphRecord(66, 50, 100);
}

class LineFontTest : public ::testing::Test
{
protected:
    void SetUp() override { kvtest::Messages().shown.clear(); }
};

TEST_F(LineFontTest, WrittenFontMatchesTheGoldenFileAndReadsBack)
{
    CICLineFont font;
    BuildSmallFont(font);
    const QByteArray golden = kvtest::ReadData("font_v2.kvfont");
    EXPECT_EQ(kvtest::Store(font), golden);

    CICLineFont back;
    // Load returns 1 on success and also records the path.
    ASSERT_EQ(back.Load(kvtest::DataPath("font_v2.kvfont")), 1);
    EXPECT_EQ(back.GetPath(), kvtest::DataPath("font_v2.kvfont"));
    EXPECT_EQ(back.GetName(), QStringLiteral("Проба"));
    EXPECT_EQ(back.GetUnitsPerHeight(), 100);
    EXPECT_EQ(back.GetDescent(), 20);
    EXPECT_EQ(back.GetVersion(), 2);
    EXPECT_FALSE(back.IsByUnicode());
    ASSERT_EQ(back.GetGlyphCount(), 70);
    for (int g = 0; g < 70; ++g) {
        EXPECT_EQ(back.GetGlyphPoints(g), font.GetGlyphPoints(g)) << g;
        EXPECT_EQ(back.GetGlyphRecord(g), font.GetGlyphRecord(g)) << g;
    }
    EXPECT_EQ(back.GetGlyphPoints(65), kGlyphA);
    EXPECT_EQ(back.GetGlyphPoints(66), (std::vector<QPoint>{{0, 0}, {0, 100}}));

    // The markers by position.
    EXPECT_TRUE(back.IsPenUpMarker('A', 3));
    EXPECT_TRUE(back.IsOctantMarker('A', 6));
    EXPECT_TRUE(back.IsBulgeMarker('A', 8));
    EXPECT_FALSE(back.IsPenUpMarker('A', 0));
    EXPECT_FALSE(back.IsOctantMarker('A', 8));
    CICDPoint p;
    // Index 1 of kGlyphA is (30, 100).
    back.GetGlyphPointAsGeom('A', 1, p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 100);
    // Inside an existing glyph a bad index throws, and 10 is the first index past its ten points.
    // A glyph that the table lacks, such as "Z" (90) here, gives (0, 0) for an index instead.
    EXPECT_THROW(back.GetGlyphPoint('A', 10), CInvalidArgException);
    EXPECT_THROW(back.GetGlyphPoint('A', -1), CInvalidArgException);
    EXPECT_EQ(back.GetGlyphPoint('Z', 5), QPoint(0, 0));   // missing glyph
    EXPECT_EQ(back.GetGlyphPointCount('Z'), 0);
}

TEST_F(LineFontTest, SignatureIsComparedWithoutCase)
{
    CICLineFont font;
    EXPECT_EQ(font.Load(kvtest::DataPath("font_upper_signature.kvfont")), 1);
    EXPECT_EQ(font.GetGlyphCount(), 67);
    EXPECT_TRUE(kvtest::Messages().shown.isEmpty());
}

TEST_F(LineFontTest, VersionOneHas257GlyphsAndMapsCyrillic)
{
    CICLineFont font;
    ASSERT_EQ(font.Load(kvtest::DataPath("font_v1.kvfont")), 1);
    EXPECT_EQ(font.GetVersion(), 1);
    EXPECT_EQ(font.GetGlyphCount(), 257);
    EXPECT_FALSE(font.IsByUnicode());
    // "Я" (1071) is glyph 223, its 8-bit position.
    EXPECT_EQ(font.GlyphIndex(u'Я'), 223);
    // Callers pass the character and not the glyph index. The advance and the point count go
    // through the same mapping as GlyphIndex.
    EXPECT_EQ(font.GetAdvance(u'Я'), 70);
    EXPECT_EQ(font.GetGlyphPointCount(u'Я'), 2);
    // "ё" (1105) maps to 257: past the table.
    EXPECT_EQ(font.GlyphIndex(u'ё'), -1);
    // A character without a glyph measures 0 and has no points, so text that contains it can still
    // be laid out.
    EXPECT_EQ(font.GetAdvance(u'ё'), 0);
    EXPECT_EQ(font.GetGlyphPointCount(u'ё'), 0);
    // The last index of 257 glyphs is 256.
    EXPECT_EQ(font.GlyphIndex(256), 256);
    // Code 0 gets no glyph, although the table has an entry 0.
    EXPECT_EQ(font.GlyphIndex(0), -1);
}

TEST_F(LineFontTest, FontWithMoreThan326GlyphsIsLookedUpByUnicode)
{
    CICLineFont font;
    ASSERT_EQ(font.Load(kvtest::DataPath("font_400.kvfont")), 1);
    EXPECT_TRUE(font.IsByUnicode());
    EXPECT_EQ(font.GetGlyphCount(), 400);
    EXPECT_EQ(font.GetAdvance(300), 30);
    // A font looked up by Unicode uses the code as the index directly, so 223 is reached by code
    // 223.
    EXPECT_EQ(font.GetAdvance(223), 70);
    EXPECT_EQ(font.GlyphIndex(u'Я'), -1);   // not moved down: 1071 is past 400
}

TEST_F(LineFontTest, BadSignatureGivesMessage2025AndKeepsTheFont)
{
    CICLineFont font;
    // A good font is loaded first, so that the checks after the refused load can tell whether
    // anything of it was replaced.
    ASSERT_EQ(font.Load(kvtest::DataPath("font_v2.kvfont")), 1);
    QByteArray bytes = kvtest::ReadData("font_v1.kvfont");
    // Only the first byte of the signature is changed; the rest remains a valid version 1 font.
    bytes[0] = 'x';
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.kvfont"));
    {
        // The block closes the file, so its bytes are on disk before Load opens it by name.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_EQ(font.Load(bad), 0);
    ASSERT_EQ(kvtest::Messages().shown.size(), 1);
    EXPECT_EQ(kvtest::Messages().shown[0].text, QStringLiteral("Неправильный файл шрифта"));
    EXPECT_EQ(font.GetGlyphCount(), 70);
    EXPECT_EQ(font.GetName(), QStringLiteral("Проба"));
    EXPECT_EQ(font.GetPath(), kvtest::DataPath("font_v2.kvfont"));
    EXPECT_EQ(font.GetGlyphPoints(65), kGlyphA);

    // A file that is too short for the signature is refused the same way.
    kvtest::Messages().shown.clear();
    CICLineFont other;
    kvtest::Load(other, QByteArray("kv"));
    EXPECT_EQ(kvtest::Messages().shown.size(), 1);
    EXPECT_EQ(other.GetGlyphCount(), 0);
}

TEST_F(LineFontTest, DamagedFileThrowsAndKeepsTheFont)
{
    const QByteArray good = kvtest::ReadData("font_v2.kvfont");
    // Offset of the glyph count: signature, version, three values, name.
    const int countAt = 5 + 2 + 12 + 4 + 2 * 5;
    QByteArray hugeCount = good;
    // The count is stored low byte first, so offset 3 is its highest byte: 70 becomes 0x7F000046,
    // about 2.1 billion glyphs. With 0x80 in the same place the count becomes negative.
    hugeCount[countAt + 3] = char(0x7F);
    QByteArray negativeCount = good;
    negativeCount[countAt + 3] = char(0x80);
    QByteArray hugePoints = good;
    // Point count of glyph 0, right after the 70 records.
    hugePoints[countAt + 4 + 70 * 8 + 3] = char(0x40);
    // The first cut loses the end of the last glyph, the second stops in the middle of the glyph
    // count.
    const QByteArray cases[] = {good.left(good.size() - 3), good.left(countAt + 2), hugeCount, negativeCount,
                                hugePoints};
    for (const QByteArray& bytes : cases) {
        CICLineFont font;
        BuildSmallFont(font);
        // A name that the file does not contain shows whether a failed load has already replaced
        // part of the font.
        font.SetName(QStringLiteral("keep"));
        try {
            kvtest::Load(font, bytes);
            ADD_FAILURE() << "no exception for " << bytes.size() << " bytes";
        } catch (const CArchiveException& e) {
            // An absurd count must be reported as the end of the file. An attempt to allocate for
            // it would fail with another exception, which this handler does not catch.
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        EXPECT_EQ(font.GetName(), QStringLiteral("keep"));
        EXPECT_EQ(font.GetGlyphCount(), 70);
        EXPECT_EQ(font.GetGlyphPoints(65), kGlyphA);
    }
}

TEST_F(LineFontTest, MissingFileGivesZeroSilently)
{
    CICLineFont font;
    // Unlike a file with a bad signature, a file that cannot be found shows no message.
    EXPECT_EQ(font.Load(kvtest::DataPath("no-such.kvfont")), 0);
    EXPECT_TRUE(font.GetPath().isEmpty());
    EXPECT_TRUE(kvtest::Messages().shown.isEmpty());
}

TEST_F(LineFontTest, AdvanceWidthAndFit)
{
    CICLineFont font;
    BuildSmallFont(font);   // "A" 60, "B" 50, 100 units per height
    EXPECT_EQ(font.GetTextAdvance(QStringLiteral("AB")), 110);
    // "Z" has no glyph in this font and adds nothing to 60 + 50.
    EXPECT_EQ(font.GetTextAdvance(QStringLiteral("AZB")), 110);
    // The line break is written as two characters, a backslash and an "n", so this text has five
    // characters and the last "A" is at index 4.
    const QString twoLines = QStringLiteral("AB\\nA");
    // The advances of both lines are added up: (60 + 50 + 60) * 10 / 100 = 17.
    EXPECT_DOUBLE_EQ(font.GetTextWidth(twoLines, 10), 17.0);
    // From index 1 only "B" counts: 50 * 10 / 100 = 5.
    EXPECT_DOUBLE_EQ(font.GetTextWidth(twoLines, 10, 1, 2), 5.0);
    // From index 2 the break adds nothing and "A" gives 6.
    EXPECT_DOUBLE_EQ(font.GetTextWidth(twoLines, 10, 2), 6.0);
    // The width may reach the length; the character that passes it ends the line.
    EXPECT_EQ(font.FitChars(QStringLiteral("ABAB"), 10, 11), 2);
    // "A" takes 6 and "AB" takes 11, which is more than 10.9, so one character fits.
    EXPECT_EQ(font.FitChars(QStringLiteral("ABAB"), 10, 10.9), 1);
    EXPECT_EQ(font.FitChars(QStringLiteral("ABAB"), 10, 100), 4);
    // The scan stops after the line break and counts its two characters: 1 + 2 = 3.
    EXPECT_EQ(font.FitChars(QStringLiteral("A\\nB"), 10, 100), 3);
    // With a start index the result is a position in the whole text, not a number of characters:
    // "B" at index 3 gives 4.
    EXPECT_EQ(font.FitChars(QStringLiteral("A\\nB"), 10, 100, 3), 4);
}

TEST_F(LineFontTest, TextFormMatchesTheGoldenFileBothWays)
{
    CICLineFont font;
    // Both values are set beforehand to show what the import does with them: the lookup flag is
    // reset, while the name is kept.
    font.SetByUnicode(true);
    font.SetName(QStringLiteral("kept"));
    ASSERT_EQ(font.ImportText(kvtest::DataPath("font.kvfonttxt")), 1);
    EXPECT_FALSE(font.IsByUnicode());
    EXPECT_EQ(font.GetName(), QStringLiteral("kept"));
    EXPECT_EQ(font.GetUnitsPerHeight(), 100);
    EXPECT_EQ(font.GetDescent(), 20);
    EXPECT_EQ(font.GetPenUpMarkerValue(), -10000);
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_TRUE(font.GetGlyphPoints(0).empty());
    EXPECT_EQ(font.GetGlyphPoints(1), (std::vector<QPoint>{{0, 0}, {40, 100}, {kPenUp, 0}}));
    EXPECT_EQ(font.GetGlyphRecord(1), (CICLineFont::GlyphRecord{40, 100}));
    EXPECT_EQ(font.GetGlyphPoints(2), (std::vector<QPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(font.GetGlyphRecord(2), (CICLineFont::GlyphRecord{25, 50}));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.kvfonttxt"));
    ASSERT_EQ(font.ExportText(out), 1);
    // Opened without text mode, so the line ends take part in the comparison with the golden file.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kvtest::ReadData("font.kvfonttxt"));
}

TEST_F(LineFontTest, TextFormRoundTripOfAWholeFont)
{
    CICLineFont font;
    ASSERT_EQ(font.Load(kvtest::DataPath("font_400.kvfont")), 1);
    // The semicolon also separates the fields of the text form, so its own glyph line must still
    // be split correctly.
    font.AddGlyphPoint(';', 5, 6);     // the separator's own glyph
    font.AddGlyphPoint(399, -7, 8);    // a glyph past the 8-bit range
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("f.kvfonttxt"));
    ASSERT_EQ(font.ExportText(out), 1);
    CICLineFont back;
    ASSERT_EQ(back.ImportText(out), 1);
    ASSERT_EQ(back.GetGlyphCount(), 400);
    for (int g = 0; g < 400; ++g) {
        EXPECT_EQ(back.GetGlyphPoints(g), font.GetGlyphPoints(g)) << g;
        EXPECT_EQ(back.GetGlyphRecord(g), font.GetGlyphRecord(g)) << g;
    }
}

TEST_F(LineFontTest, DamagedTextFormGivesMessage2025AndKeepsTheFont)
{
    // The header holds the units per height, the descent, the pen-up value and the glyph count. A
    // glyph line holds the character, two record values, the point count and then the coordinates.
    const char* cases[] = {
        "",
        "100;20;-10000;\r\n",                       // three header values
        "100;20;-10000;2;\r\n ;0;0;0;\r\n",          // a glyph line missing
        "100;20;-10000;1;\r\n ;0;0;2;1;2;\r\n",     // fewer points than counted
        "100;20;-10000;1;\r\n ;0;0;-1;\r\n",        // negative point count
        "100;20;-10000;1;\r\n ;0;x;0;\r\n",         // not a number
        "100;20;-10000;1;\r\n no separator\r\n",
    };
    QTemporaryDir dir;
    for (const char* text : cases) {
        // The same path is written for each case, and Truncate removes what a longer case left
        // behind.
        const QString path = dir.filePath(QStringLiteral("bad.kvfonttxt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        kvtest::Messages().shown.clear();
        CICLineFont font;
        BuildSmallFont(font);
        EXPECT_EQ(font.ImportText(path), 0) << text;
        // Exactly one message per refused file, which is why the list is cleared in each round.
        EXPECT_EQ(kvtest::Messages().shown.size(), 1) << text;
        EXPECT_EQ(font.GetGlyphCount(), 70) << text;
        EXPECT_EQ(font.GetUnitsPerHeight(), 100) << text;
    }
    CICLineFont font;
    EXPECT_EQ(font.ImportText(dir.filePath(QStringLiteral("missing.kvfonttxt"))), 0);
}

TEST_F(LineFontTest, ShapeFontImport)
{
    CICLineFont font;
    ASSERT_EQ(font.ImportShapeFont(kvtest::DataPath("font.shp")), 1);
    EXPECT_EQ(font.GetUnitsPerHeight(), 100);   // above 10 x 10
    EXPECT_EQ(font.GetDescent(), 20);
    EXPECT_EQ(font.GetModes(), 0);
    // The highest code is 0x43 = 67, and the table needs one entry more than that.
    ASSERT_EQ(font.GetGlyphCount(), 68);        // up to "C" (hexadecimal 43)

    // "A": pen up to x = 3, then a stroke: the glyph is moved to start at 0
    // and its advance shrinks by the same 30 units. The point (0, 0) of the
    // first displacement moves too.
    EXPECT_EQ(font.GetGlyphPoints('A'), (std::vector<QPoint>{{-30, 0}, {kPenUp, 0}, {0, 0}, {40, 50}}));
    // The advance before the move is 70, so 70 - 30 = 40 remains.
    EXPECT_EQ(font.GetGlyphRecord('A'), (CICLineFont::GlyphRecord{40, 50}));

    // "B": an octant arc of radius 2 from octant 4, three octants clockwise,
    // then a bulge arc.
    EXPECT_EQ(font.GetGlyphPoints('B'), (std::vector<QPoint>{{0, 0}, {0, 0}, {kOctant, 20}, {4, -3},
                                                             {kBulge, 127}, {74, 14}}));
    // The bulge arc starts where the octant arc ends, at (34, 14), and goes 40 to the right: 34 +
    // 40 = 74.
    EXPECT_EQ(font.GetGlyphRecord('B'), (CICLineFont::GlyphRecord{74, 14}));
    // Octant 4 is the leftmost point of the circle, so the centre is (20, 0). Three octants
    // clockwise lead from 180 to 45 degrees: 20 + 20 * 0.707 = 34 and 20 * 0.707 = 14.
    EXPECT_EQ(CICLineFont::GetOctantArcEnd({0, 0}, 20, 4, -3), QPoint(34, 14));

    // "C": vector bytes, the last one with the pen up.
    EXPECT_EQ(font.GetGlyphPoints('C'), (std::vector<QPoint>{{0, 0}, {40, 0}, {40, -40}}));
    // The last move, made with the pen up, adds no point but still takes the advance from 40 to
    // 60.
    EXPECT_EQ(font.GetGlyphRecord('C'), (CICLineFont::GlyphRecord{60, 0}));

    // A missing file leaves the font of the previous import in place.
    EXPECT_EQ(font.ImportShapeFont(kvtest::DataPath("missing.shp")), 0);
    EXPECT_EQ(font.GetGlyphCount(), 68);
}

TEST_F(LineFontTest, ShapeImportOptionsAndBadNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opts.shp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The codes -1, -2 and -3 are directives that change how the shapes after them are read,
        // so the order of the entries matters. The vector byte 040 is a move of 4 to the right,
        // which is 40 units after the factor 10.
        file.write("*0,4,OPTS\n"
                   "5,1,2\n"
                   "*0FFFFFFFF,1,refheight\n"   // -1: a new reference height
                   "10,0,0\n"
                   "*49,3,one\n"                // scale 50 / 100
                   "1,040,0\n"
                   "*0FFFFFFFE,1,offset\n"      // -2: offset 100
                   "100\n"
                   "*1,3,moved\n"               // becomes glyph 101
                   "1,040,0\n"
                   "*0FFFFFFFD,1,keep\n"        // -3: keep glyphs that have points
                   "1\n"
                   "*1,3,again\n"
                   "1,020,0\n"
                   "*99999,3,toolarge\n"        // past the UTF-16 range: read over
                   "1,040,0\n"
                   "*2,7,scaled\n"
                   "4,2,3,3,1,040,0\n");        // x2 then /3 of the working scale
    }
    const QString huge = dir.filePath(QStringLiteral("huge.shp"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("*0,4,HUGE\n"
                   "999999999999999999,-999999999999999999,300000000\n"
                   "*65,3,a\n"
                   "1,040,0\n");
    }
    {
        // Header values past the integer range saturate; the scale stays 1.
        CICLineFont font;
        // 300000000 * 10 also passes the integer range, so the third value saturates like the
        // others.
        ASSERT_EQ(font.ImportShapeFont(huge), 1);
        EXPECT_EQ(font.GetUnitsPerHeight(), INT_MAX);
        EXPECT_EQ(font.GetDescent(), INT_MIN);
        EXPECT_EQ(font.GetModes(), INT_MAX);
        EXPECT_EQ(font.GetGlyphPoints('A'), (std::vector<QPoint>{{0, 0}, {40, 0}}));
    }
    CICLineFont font;
    ASSERT_EQ(font.ImportShapeFont(path), 1);
    // The header values 5, 1 and 2 are each multiplied by 10.
    EXPECT_EQ(font.GetUnitsPerHeight(), 50);
    EXPECT_EQ(font.GetDescent(), 10);
    EXPECT_EQ(font.GetModes(), 20);
    // 40 units at the scale 50 / 100 give 20.
    EXPECT_EQ(font.GetGlyphPoints(49), (std::vector<QPoint>{{0, 0}, {20, 0}}));
    // Still 20 and not the 10 that the second shape for this code would give, because the keep
    // directive protects a glyph that has points.
    EXPECT_EQ(font.GetGlyphPoints(101), (std::vector<QPoint>{{0, 0}, {20, 0}}));
    EXPECT_EQ(font.GetGlyphCount(), 103);
    // 40 * 0.5 * 2 / 3 = 13.3, rounded to 13.
    EXPECT_EQ(font.GetGlyphPoints(102), (std::vector<QPoint>{{0, 0}, {13, 0}}));
}

} // namespace

namespace {

// An ASSERT needs a function that returns void and leaves only this function, so after a failure
// the caller goes on. Truncate matters because the tests write files of different lengths to one
// path.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Damaged bytes may by chance still form a valid font, so the results of the loads are not
// checked. The binary form may throw CArchiveException; the two imports have no handler, and an
// exception from them fails the test.
TEST_F(LineFontTest, DamagedFilesNeverCrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m"));
    for (const char* name : {"font_v2.kvfont", "font_v1.kvfont"}) {
        for (const QByteArray& bytes : kvtest::Mutations(kvtest::ReadData(name), 200)) {
            CICLineFont font;
            try {
                kvtest::Load(font, bytes);
            } catch (const CArchiveException&) {
            }
        }
    }
    for (const QByteArray& bytes : kvtest::Mutations(kvtest::ReadData("font.kvfonttxt"), 200)) {
        WriteFile(path, bytes);
        CICLineFont font;
        font.ImportText(path);
    }
    QByteArray shapes = kvtest::ReadData("font.shp");
    // Five factors of 255 make a scale of about 10 to the 12th, so the coordinates pass the
    // integer range. Shape 71 asks for a division by 0.
    shapes += "*70,20,huge\n4,255,4,255,4,255,4,255,4,255,8,(127,127),9,(-127,-127),(0,0),0\n"
              "*71,4,tiny\n3,0,8,(1,1)\n";
    for (const QByteArray& bytes : kvtest::Mutations(shapes, 300)) {
        WriteFile(path, bytes);
        CICLineFont font;
        font.ImportShapeFont(path);
    }
    WriteFile(path, shapes);
    CICLineFont font;
    // The undamaged text must import completely, which shows that the two extreme shapes are
    // accepted and not refused. The highest code, 71, gives 72 glyphs.
    EXPECT_EQ(font.ImportShapeFont(path), 1);
    EXPECT_EQ(font.GetGlyphCount(), 72);
}

} // namespace
