/*
 * Checks the drawing parameter set and the binding of its text blocks to line fonts. A set is
 * built plain or from one of ten presets, then stored to bytes and loaded again, with golden files
 * fixing the current byte layout and samples of two older formats. Other tests cover copying, kind
 * indexes and the bits of the flag word. The font tests make their own list the current one before
 * they build a set, because a new block takes its first font from that list.
 */
#include "geometry/drawparams.h"

#include "platform/strings.h"
#include "geometry/linefont.h"
#include "geometry/linefontlist.h"
#include "views/tests/viewstestutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expected colours by kind index, 0 to 12. The monochrome check further down uses the same table,
// since recolouring must leave such a set unchanged.
const uint32_t kKindColours[13] = {0x000000, 0x000000, 0xFF8080, 0x0000FF, 0xFF0000, 0x4080FF, 0x0000FF,
                                   0x0000FF, 0x0000FF, 0x4080FF, 0x4080FF, 0x4080FF, 0x000000};

TEST(DrawParams, RecordDefaults)
{
    const CICDrawParams set;
    EXPECT_EQ(set.GetKindCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(set.GetKindColour(i), kKindColours[i]) << i;
        EXPECT_EQ(set.IsKindDrawn(i), i != DRAWKIND_INTERMEDIATE_POINT) << i;
        EXPECT_EQ(set.GetKindSize(i), 10.0);
        EXPECT_EQ(set.GetKindPen(i), 1);
        EXPECT_EQ(set.GetKindLineWidth(i), 0.0);
    }
    EXPECT_EQ(set.m_dwFlags, 0u);
    EXPECT_EQ(set.m_bSpare, 1);
    EXPECT_EQ(set.m_bDrawGeneratrices, 1);
    EXPECT_EQ(set.m_crBackground, 0xFFFFFFu);
    EXPECT_EQ(set.m_crDisplay, 0xFFFFFFu);
    EXPECT_EQ(set.m_dCurveStep, 1.0);
    EXPECT_EQ(set.m_dMaxStep, 1.0);
    EXPECT_EQ(set.m_dCloseNotchDistance, 10.0);
    EXPECT_EQ(set.m_dSmoothnessAngle, 1.0);
    EXPECT_EQ(set.m_scale.m_nMode, 1);
    EXPECT_EQ(set.m_scale.m_dLength, 1690.0);
    EXPECT_EQ(set.m_scale.m_dWidth, 2570.0);
    EXPECT_EQ(set.m_baseLine.m_dDeviationLength, 100.0);
    EXPECT_EQ(set.m_generalAnnotation.m_strTemplate,
              QStringLiteral("%FILENAME% Ширина:%WIDTH%%UNIT% Длина:%LENGTH%%UNIT%"));
    EXPECT_EQ(set.m_pieceAnnotation.m_strTemplate,
              QStringLiteral("%DETAL% %AMOUNT%дет %MODEL% @%PARM1%-%PARM2%@ %CLASS%"));
    EXPECT_EQ(set.m_pieceAnnotation.m_fontParams.m_nAlignment, 3);
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_nAlignment, 0);
    EXPECT_EQ(set.m_inscriptions.m_strFontName, QStringLiteral("ZEV2AVA"));
    EXPECT_EQ(set.m_inscriptions.m_bFontInPieceScale, 1);
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_nMaxHeight, 50);
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_nMinHeight, 20);
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_nRise, 10);
    // A new block already points at the first font of the current list, before any LoadFont call,
    // and shares that object with the list.
    EXPECT_EQ(set.m_inscriptions.GetFont(), CICLineFontList::Current().GetAt(0));
    // The constructor argument is a number of extra kinds on top of the 13 built in, so 2 gives 15
    // and the valid indexes run from 0 to 14.
    EXPECT_EQ(CICDrawParams(2).GetKindCount(), 15);
}

struct PurposeRow
{
    const char* name;
    int penNumbers, monochrome, bezier, sizeFollowsScale;
    double curveStep, notch, drill;
    int backgroundShown, scaleGroup, scaleMode;
    double length, width;
};

TEST(DrawParams, TenDefaultSets)
{
    // The row index is both the argument of MakeDefaultSet and the offset of the name in the
    // string table. Rows come in pairs, drawing first and model second; from row 2 on a pair swaps
    // length and width, as in 2040 by 2800 against 2800 by 2040.
    const PurposeRow rows[10] = {
        {"Окно чертежа", 0, 0, 0, 0, 1.0, 30.0, 50.0, 1, 0, 1, 1690, 2570},
        {"Окно модели", 0, 0, 1, 0, 1.0, 30.0, 50.0, 1, 0, 1, 1690, 2570},
        {"Печать чертежа", 0, 0, 0, 1, 1.0, 70.0, 100.0, 0, 1, 0, 2040, 2800},
        {"Печать модели", 0, 0, 0, 1, 1.0, 70.0, 100.0, 0, 1, 0, 2800, 2040},
        {"Вывод чертежа на плоттер", 1, 1, 0, 1, 50.0, 70.0, 100.0, 0, 1, 0, 2040, 2800},
        {"Вывод модели на плоттер", 1, 1, 0, 1, 50.0, 70.0, 100.0, 0, 1, 0, 2800, 2040},
        {"Экспорт чертежа в BMP", 0, 0, 0, 1, 10.0, 70.0, 100.0, 1, 1, 2, 1700, 2560},
        {"Экспорт модели в BMP", 0, 0, 1, 1, 10.0, 70.0, 100.0, 1, 1, 2, 2560, 1700},
        {"Экспорт чертежа в HPGL", 1, 1, 0, 1, 50.0, 70.0, 100.0, 0, 1, 0, 2040, 2800},
        {"Экспорт модели в HPGL", 1, 1, 0, 1, 50.0, 70.0, 100.0, 0, 1, 0, 2800, 2040},
    };
    for (int i = 0; i < 10; ++i) {
        const PurposeRow& r = rows[i];
        const CICDrawParams set = CICDrawParams::MakeDefaultSet(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(set.m_strName, QString::fromUtf8(r.name));
        EXPECT_EQ(kv::LoadStr(4294 + unsigned(i)), QString::fromUtf8(r.name));
        EXPECT_EQ(set.m_nNameId, 4294 + i);
        EXPECT_EQ(set.m_bPenNumbers, r.penNumbers);
        EXPECT_EQ(set.m_bMonochrome, r.monochrome);
        EXPECT_EQ(set.m_bBezier, r.bezier);
        EXPECT_EQ(set.m_bLineWidths, 1);
        EXPECT_EQ(set.m_bSizeFollowsScale, r.sizeFollowsScale);
        EXPECT_EQ(set.m_dCurveStep, r.curveStep);
        EXPECT_EQ(set.GetKindSize(DRAWKIND_NOTCH), r.notch);
        EXPECT_EQ(set.GetKindSize(DRAWKIND_DRILL), r.drill);
        EXPECT_EQ(set.GetKindSize(DRAWKIND_POINT), 10.0);
        EXPECT_EQ(set.m_bBackgroundShown, r.backgroundShown);
        EXPECT_EQ(set.m_scale.m_bGroupShown, r.scaleGroup);
        EXPECT_EQ(set.m_scale.m_nMode, r.scaleMode);
        EXPECT_EQ(set.m_scale.m_dFixedScale, 1.0);
        EXPECT_EQ(set.m_scale.m_dLength, r.length);
        EXPECT_EQ(set.m_scale.m_dWidth, r.width);
        EXPECT_FALSE(set.IsKindDrawn(DRAWKIND_GENERAL_ANNOTATION));
        EXPECT_FALSE(set.IsKindDrawn(DRAWKIND_INTERMEDIATE_POINT));
        EXPECT_TRUE(set.IsKindDrawn(DRAWKIND_NOTCH));
    }
}

// Fixes the byte layout from both sides: a preset must store as exactly the golden bytes, and a
// plain set that loads them must store the same bytes again.
TEST(DrawParams, DefaultSetMatchesItsGoldenFile)
{
    CICDrawParams set = CICDrawParams::MakeDefaultSet(0);
    const QByteArray golden = kvtest::ReadData("drawparams_set0.bin");
    EXPECT_EQ(kvtest::Store(set), golden);

    CICDrawParams loaded;
    kvtest::Load(loaded, golden);
    EXPECT_EQ(loaded.m_strName, QStringLiteral("Окно чертежа"));
    EXPECT_EQ(kvtest::Store(loaded), golden);
}

// Neighbouring fields in the golden file hold different values, so two reads in the wrong order
// show up as wrong numbers and not as a lucky match. The final store then checks that writing uses
// the same order.
TEST(DrawParams, EveryFieldReadsFromItsPlaceAndWritesBackIdentically)
{
    const QByteArray golden = kvtest::ReadData("drawparams_distinct.bin");
    CICDrawParams set;
    kvtest::Load(set, golden);
    EXPECT_EQ(set.m_nNameId, 4296);
    EXPECT_EQ(set.m_strName, QStringLiteral("Печать чертежа"));
    EXPECT_EQ(set.m_bPenNumbers, 1);
    // Values such as 2, 6 and 7 in fields that act as switches must come back unchanged. Reducing
    // them to 0 or 1 on load would break the byte comparison at the end.
    EXPECT_EQ(set.m_bMonochrome, 2);
    EXPECT_EQ(set.m_dCurveStep, 3.5);
    EXPECT_EQ(set.m_nReserved1, 4);
    EXPECT_EQ(set.m_nReserved2, 5);
    EXPECT_EQ(set.m_bSizeFollowsScale, 6);
    EXPECT_EQ(set.m_bLineWidths, 7);
    EXPECT_EQ(set.m_bBezier, 8);
    EXPECT_EQ(set.m_crBackground, 0x0A0B0Cu);
    EXPECT_EQ(set.m_crCommon, 0x0D0E0Fu);
    EXPECT_EQ(set.m_nCommonPen, 9);
    EXPECT_EQ(set.m_dCommonLineWidth, 0.35);
    EXPECT_EQ(set.m_bColourByProduct, 10);
    EXPECT_EQ(set.m_bFillPieces, 11);
    // The file holds 14 kinds and the plain set 13, so loading has to grow the array. Without
    // that, index 13 in the loop would throw.
    ASSERT_EQ(set.GetKindCount(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(set.GetKindSize(i), 100.0 + i);
        // Each value is derived from the index, so a shifted record is caught: for i = 3 the
        // colour is 0x040003, the pen 23 and the size 103.
        EXPECT_EQ(set.GetKindColour(i), 0x010000u * (i + 1) + i);
        EXPECT_EQ(set.IsKindDrawn(i), i % 2 == 1);
        EXPECT_EQ(set.GetKindPen(i), 20 + i);
        EXPECT_EQ(set.GetKindLineWidth(i), 0.25 * i);
    }
    EXPECT_EQ(set.m_scale.m_bGroupShown, 12);
    EXPECT_EQ(set.m_scale.m_nMode, 2);
    EXPECT_EQ(set.m_scale.m_dFixedScale, 13.5);
    EXPECT_EQ(set.m_scale.m_dLength, 1700.0);
    EXPECT_EQ(set.m_scale.m_dWidth, 2560.0);
    EXPECT_EQ(set.m_cleave.m_bFixedSlantLength, 14);
    EXPECT_EQ(set.m_cleave.m_bWideNotch, 15);
    EXPECT_EQ(set.m_cleave.m_dBaseWidth, 16.5);
    EXPECT_EQ(set.m_cleave.m_dEndWidth, 17.5);
    EXPECT_EQ(set.m_cleave.m_dNotchCrossbar, 18.5);
    EXPECT_EQ(set.m_cleave.m_dSlantNotchCrossbar, 19.5);
    EXPECT_EQ(set.m_baseLine.m_bExtendToBorder, 20);
    EXPECT_EQ(set.m_baseLine.m_dIndent, 21.5);
    EXPECT_EQ(set.m_baseLine.m_bDrawDeviation, 22);
    EXPECT_EQ(set.m_baseLine.m_dDeviationLength, 23.5);

    // This block is checked field by field; the two others get only a few values, enough to show
    // that the three blocks are not mixed up and that a negative slant survives.
    const CICDrawInscriptionParams& piece = set.m_pieceAnnotation;
    EXPECT_EQ(piece.m_strTemplate, QStringLiteral("шаблон детали"));
    EXPECT_EQ(piece.m_strFontName, QStringLiteral("FONTA"));
    EXPECT_EQ(piece.m_bFontInPieceScale, 24);
    EXPECT_EQ(piece.m_bPlacementShown, 25);
    EXPECT_EQ(piece.m_nPlacement, 3);
    EXPECT_EQ(piece.m_bUpsideDown, 26);
    EXPECT_EQ(piece.m_bIndependentOfRotation, 27);
    EXPECT_EQ(piece.m_nStripMode, 2);
    EXPECT_EQ(piece.m_fontParams.m_nMaxHeight, 60);
    EXPECT_EQ(piece.m_fontParams.m_nMinHeight, 30);
    EXPECT_EQ(piece.m_fontParams.m_nRise, 12);
    EXPECT_EQ(piece.m_fontParams.m_dSlant, 7.5);
    EXPECT_EQ(piece.m_fontParams.m_nAlignment, 1);
    EXPECT_EQ(set.m_inscriptions.m_strTemplate, QStringLiteral("надписи"));
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_dSlant, -7.5);
    EXPECT_EQ(set.m_generalAnnotation.m_strTemplate, QStringLiteral("аннотация"));
    EXPECT_EQ(set.m_generalAnnotation.m_fontParams.m_nMaxHeight, 62);

    EXPECT_EQ(set.m_dwFlags, 0x0ABCu);
    EXPECT_EQ(set.m_crDisplay, 0x102030u);
    EXPECT_EQ(set.m_bDrawGeneratrices, 36);
    EXPECT_EQ(set.m_dMaxStep, 37.5);
    EXPECT_EQ(set.m_dSmoothnessAngle, 38.5);
    EXPECT_EQ(set.m_dCloseNotchDistance, 39.5);

    EXPECT_EQ(kvtest::Store(set), golden);
}

TEST(DrawParams, VersionFourGetsTheDefaultsOfTheNewerFields)
{
    CICDrawParams set;
    // Start values that differ from the expected results, so a load that left a field alone would
    // be noticed: 0x123456, 99 and 77 must become 0x00FF00, 25 and 10.
    set.m_crDisplay = 0x123456;
    set.m_dMaxStep = 99.0;
    set.m_dCloseNotchDistance = 77.0;
    kvtest::Load(set, kvtest::ReadData("drawparams_v4.bin"));
    EXPECT_EQ(set.m_strName, QStringLiteral("Печать модели"));
    EXPECT_EQ(set.m_bMonochrome, 1);
    EXPECT_EQ(set.m_dCurveStep, 25.0);
    EXPECT_EQ(set.m_dwFlags, 0x30u);
    EXPECT_EQ(set.m_crDisplay, 0x00FF00u);
    EXPECT_EQ(set.m_bDrawGeneratrices, 0);
    // Not in version 4: from the curve step and the defaults.
    EXPECT_EQ(set.m_dMaxStep, 25.0);
    EXPECT_EQ(set.m_dSmoothnessAngle, 1.0);
    EXPECT_EQ(set.m_dCloseNotchDistance, 10.0);
    // Old part versions.
    EXPECT_EQ(set.m_baseLine.m_bExtendToBorder, 1);
    EXPECT_EQ(set.m_baseLine.m_dIndent, 10.0);
    EXPECT_EQ(set.m_baseLine.m_bDrawDeviation, 0);
    EXPECT_EQ(set.m_baseLine.m_dDeviationLength, 100.0);
    EXPECT_EQ(set.m_pieceAnnotation.m_strFontName, QStringLiteral("OLDA"));
    EXPECT_EQ(set.m_pieceAnnotation.m_bUpsideDown, 1);
    EXPECT_EQ(set.m_pieceAnnotation.m_bIndependentOfRotation, 0);
    EXPECT_EQ(set.m_pieceAnnotation.m_nStripMode, 0);
    EXPECT_EQ(set.m_pieceAnnotation.m_fontParams.m_nMaxHeight, 40);
    EXPECT_EQ(set.m_inscriptions.m_bIndependentOfRotation, 1);
    EXPECT_EQ(set.m_inscriptions.m_nStripMode, 0);
    EXPECT_EQ(set.m_inscriptions.m_fontParams.m_nAlignment, 1);
    EXPECT_EQ(set.m_generalAnnotation.m_nStripMode, 2);
    EXPECT_EQ(set.m_generalAnnotation.m_fontParams.m_dSlant, 7.0);

    // Written back in the current version, it reads the same.
    CICDrawParams again;
    kvtest::Load(again, kvtest::Store(set));
    EXPECT_EQ(kvtest::Store(again), kvtest::Store(set));
}

// Two rules for absent fields meet here: the flag word is cleared, 0xFFF becoming 0, while the
// display colour stays what the target had before the load.
TEST(DrawParams, VersionOneStoresTheNameAndHasNoFlags)
{
    CICDrawParams set;
    set.m_dwFlags = 0xFFF;
    set.m_crDisplay = 0x010203;
    kvtest::Load(set, kvtest::ReadData("drawparams_v1.bin"));
    EXPECT_EQ(set.m_strName, QStringLiteral("Старый набор"));
    EXPECT_EQ(set.m_dwFlags, 0u);
    EXPECT_EQ(set.m_crDisplay, 0x010203u);   // not before version 4: kept
    EXPECT_EQ(set.m_bDrawGeneratrices, 1);
    EXPECT_EQ(set.m_nCommonPen, 3);
    EXPECT_EQ(set.GetKindCount(), 15);   // grows to the stored count
    EXPECT_EQ(set.GetKindPen(14), 34);
    EXPECT_EQ(set.m_dMaxStep, 2.0);
}

// Loading overwrites the kinds that the archive holds and leaves the surplus alone. Thirteen
// stored kinds go into a set of fifteen: index 12 becomes 55, index 14 keeps its 77, and the count
// stays 15.
TEST(DrawParams, KindArrayIsNeverShrunk)
{
    CICDrawParams stored;
    stored.SetKindSize(12, 55.0);
    const QByteArray bytes = kvtest::Store(stored);
    CICDrawParams wide(2);
    wide.SetKindSize(14, 77.0);
    kvtest::Load(wide, bytes);
    EXPECT_EQ(wide.GetKindCount(), 15);
    EXPECT_EQ(wide.GetKindSize(12), 55.0);
    EXPECT_EQ(wide.GetKindSize(14), 77.0);
    CICDrawParams same;
    kvtest::Load(same, bytes);
    EXPECT_EQ(same.GetKindCount(), 13);
}

// A load that throws must leave the target exactly as it was. Preset 4 has values unlike those in
// the file, such as a curve step of 50 against 3.5, so fields taken over before the failure would
// show.
TEST(DrawParams, DamagedArchiveThrowsAndLeavesTheSet)
{
    const QByteArray golden = kvtest::ReadData("drawparams_distinct.bin");
    QByteArray hugeKinds = golden;
    // The kind count is at byte 70.
    hugeKinds[70 + 3] = char(0x7F);
    const QByteArray cases[] = {golden.left(golden.size() - 1), golden.left(100), hugeKinds};
    for (const QByteArray& bytes : cases) {
        CICDrawParams set = CICDrawParams::MakeDefaultSet(4);
        const QByteArray before = kvtest::Store(set);
        EXPECT_THROW(kvtest::Load(set, bytes), CArchiveException);
        EXPECT_EQ(kvtest::Store(set), before);
    }
}

TEST(DrawParams, CopyFromKeepsTheTwoShownFlags)
{
    CICDrawParams source(1);
    kvtest::Load(source, kvtest::ReadData("drawparams_distinct.bin"));
    source.m_bSpare = 0;
    source.m_dMaxStraightStep = 12.5;
    source.m_bBackgroundShown = 1;
    source.m_bDisplayColourShown = 1;
    source.m_bPieceOptionsShown = 1;
    // The block keeps a plain pointer, so the copy ends up pointing at this same object and not at
    // a font of its own.
    CICLineFont font;
    source.m_inscriptions.m_fontParams.m_pFont = &font;

    CICDrawParams copy;
    copy.m_bBackgroundShown = 0;
    copy.m_bDisplayColourShown = 0;
    copy.CopyFrom(source);
    // The bytes agree although the two sets differ in the shown flags, so those flags take no part
    // in the stored form.
    EXPECT_EQ(kvtest::Store(copy), kvtest::Store(source));
    EXPECT_EQ(copy.GetKindCount(), 14);
    EXPECT_EQ(copy.m_bSpare, 0);
    EXPECT_EQ(copy.m_dMaxStraightStep, 12.5);
    EXPECT_EQ(copy.m_bPieceOptionsShown, 1);
    EXPECT_EQ(copy.m_strName, source.m_strName);
    EXPECT_EQ(copy.m_inscriptions.GetFont(), &font);
    EXPECT_EQ(copy.m_bBackgroundShown, 0);
    EXPECT_EQ(copy.m_bDisplayColourShown, 0);
}

TEST(DrawParams, AllKindColoursAndKindIndexes)
{
    CICDrawParams set;
    set.SetAllKindColours(0x00AA00);
    for (int i = 0; i < set.GetKindCount(); ++i)
        EXPECT_EQ(set.GetKindColour(i), 0x00AA00u);
    // Preset 4 is monochrome, and there SetAllKindColours leaves the kind colours as they were.
    CICDrawParams mono = CICDrawParams::MakeDefaultSet(4);
    mono.SetAllKindColours(0x00AA00);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(mono.GetKindColour(i), kKindColours[i]);

    // Kind indexes are checked for reading and for writing: 13 is one past the end of a plain set,
    // but valid in a set built with one extra kind.
    EXPECT_THROW(set.GetKind(13), CInvalidArgException);
    EXPECT_THROW(set.GetKind(-1), CInvalidArgException);
    EXPECT_THROW(set.SetKindSize(13, 1.0), CInvalidArgException);
    EXPECT_NO_THROW(CICDrawParams(1).GetKind(13));
}

TEST(DrawParams, FlagBits)
{
    using Get = bool (CICDrawParams::*)() const;
    using Set = void (CICDrawParams::*)(bool);
    // The position in the table is the bit number: entry 0 is mask 0x1 and entry 11 is mask 0x800.
    // The flag word is stored in archives, so moving a bit would change what existing files mean.
    const struct { Get get; Set set; } flags[12] = {
        {&CICDrawParams::IsPointNumberShown, &CICDrawParams::SetPointNumberShown},
        {&CICDrawParams::IsUniformCurveStep, &CICDrawParams::SetUniformCurveStep},
        {&CICDrawParams::IsStepByCurvature, &CICDrawParams::SetStepByCurvature},
        {&CICDrawParams::IsSlantNotchInContour, &CICDrawParams::SetSlantNotchInContour},
        {&CICDrawParams::IsNotchInContour, &CICDrawParams::SetNotchInContour},
        {&CICDrawParams::IsCloseNotchRemoval, &CICDrawParams::SetCloseNotchRemoval},
        {&CICDrawParams::IsNotchDrawnTwice, &CICDrawParams::SetNotchDrawnTwice},
        {&CICDrawParams::IsInscriptionTranslated, &CICDrawParams::SetInscriptionTranslated},
        {&CICDrawParams::IsBmpExportSplit, &CICDrawParams::SetBmpExportSplit},
        {&CICDrawParams::IsNestedPieceSkipped, &CICDrawParams::SetNestedPieceSkipped},
        {&CICDrawParams::IsOverlappingLayoutRefused, &CICDrawParams::SetOverlappingLayoutRefused},
        {&CICDrawParams::IsWideSlantNotch, &CICDrawParams::SetWideSlantNotch},
    };
    for (int bit = 0; bit < 12; ++bit) {
        CICDrawParams set;
        // Starts with every bit set but one, for bit 3 the value 0xFFFFFFF7. The getter must read
        // false despite its neighbours, and the setter must change that bit alone, leaving the
        // twenty bits above the table as they are.
        set.m_dwFlags = 0xFFFFFFFFu & ~(1u << bit);
        EXPECT_FALSE((set.*flags[bit].get)()) << bit;
        (set.*flags[bit].set)(true);
        EXPECT_EQ(set.m_dwFlags, 0xFFFFFFFFu) << bit;
        (set.*flags[bit].set)(false);
        EXPECT_EQ(set.m_dwFlags, 0xFFFFFFFFu & ~(1u << bit)) << bit;
    }
}

// Font binding against a fonts folder of its own.
class FontBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir(QStringLiteral("fonts"));
        m_fonts = m_dir.filePath(QStringLiteral("fonts"));
        const QByteArray good = kvtest::ReadData("font_v2.kvfont");
        Write(QStringLiteral("ZEV2AVA.kvfont"), good);
        Write(QStringLiteral("OTHER.kvfont"), kvtest::ReadData("font_400.kvfont"));
        QByteArray bad = good;
        bad[0] = 'X';
        Write(QStringLiteral("BAD.kvfont"), bad);
        m_list.SetFontsFolder(m_fonts);
        // Has to happen before a test builds a set or a block, since those take their starting
        // font from the current list.
        CICLineFontList::SetCurrent(&m_list);
        kvtest::Messages().shown.clear();
    }
    // Takes the fixture's list out of use before the member is destroyed; otherwise the current
    // list would be a dangling pointer for later tests.
    void TearDown() override { CICLineFontList::SetCurrent(nullptr); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(m_fonts).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_fonts;
    CICLineFontList m_list;
};

TEST_F(FontBinding, BlocksNamingOneFontShareIt)
{
    CICDrawParams set;   // its blocks start on the list's first font
    EXPECT_EQ(set.m_inscriptions.GetFont(), m_list.GetAt(0));
    // LoadFonts returns how many of the three blocks got their font. All three name the same one,
    // and it is loaded into the empty entry the list began with, so the count stays 1.
    EXPECT_EQ(set.LoadFonts(), 3);
    EXPECT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(m_list.GetAt(0)->GetPath(), QDir(m_fonts).filePath(QStringLiteral("ZEV2AVA.kvfont")));
    EXPECT_EQ(m_list.GetAt(0)->GetGlyphCount(), 70);

    CICDrawInscriptionParams a, b;
    a.m_strFontName = b.m_strFontName = QStringLiteral("OTHER");
    EXPECT_EQ(a.LoadFont(), 1);
    EXPECT_EQ(b.LoadFont(), 1);
    EXPECT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(a.GetFont(), b.GetFont());
    EXPECT_EQ(a.GetFont()->GetGlyphCount(), 400);
    EXPECT_EQ(a.LoadFont(), 1);   // bound already
    EXPECT_EQ(m_list.GetCount(), 2);
}

TEST_F(FontBinding, MissingFontBindsAnEmptyFont)
{
    CICDrawParams set;
    // Fills the first list entry, on which the new block starts. With its own font absent the
    // block must move to an empty one, or its text would come out in ZEV2AVA.
    set.LoadFonts();
    CICDrawInscriptionParams block;
    block.m_strFontName = QStringLiteral("NOPE");
    EXPECT_EQ(block.LoadFont(), 0);
    ASSERT_NE(block.GetFont(), nullptr);
    EXPECT_NE(block.GetFont(), m_list.GetAt(0));
    EXPECT_EQ(block.GetFont()->GetGlyphCount(), 0);
    EXPECT_TRUE(kvtest::Messages().shown.isEmpty());
}

TEST_F(FontBinding, NamesLeavingTheFontsFolderAreRefused)
{
    // A good font really exists one level up, so "../outside" fails because of the name itself and
    // not because there is nothing to load.
    QFile outside(m_dir.filePath(QStringLiteral("outside.kvfont")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(kvtest::ReadData("font_v2.kvfont"));
    outside.close();
    // The names cover a step to the parent with either slash, an absolute path, an empty name and
    // a subfolder. Each must behave like an absent font: result 0, an empty font, and the first
    // list entry still unloaded.
    for (const char* name : {"../outside", "..\\outside", "/etc/passwd", "", "sub/ZEV2AVA"}) {
        CICDrawInscriptionParams block;
        block.m_strFontName = QString::fromUtf8(name);
        EXPECT_EQ(block.LoadFont(), 0) << name;
        ASSERT_NE(block.GetFont(), nullptr) << name;
        EXPECT_NE(block.GetFont(), m_list.GetAt(0)) << name;
        EXPECT_EQ(block.GetFont()->GetGlyphCount(), 0) << name;
        EXPECT_TRUE(m_list.GetAt(0)->GetPath().isEmpty()) << name;
    }
    // The list's first entry plus one empty font for each of the five refused names.
    EXPECT_EQ(m_list.GetCount(), 6);
}

TEST_F(FontBinding, FirstBlockWithAMissingFontStaysEmpty)
{
    // The first block's font is missing: it must not end up drawing with the
    // font the next block loads into the list's first font.
    CICDrawParams set;
    set.m_pieceAnnotation.m_strFontName = QStringLiteral("NOPE");
    EXPECT_EQ(set.LoadFonts(), 2);
    CICLineFont* piece = set.m_pieceAnnotation.GetFont();
    EXPECT_NE(piece, m_list.GetAt(0));
    EXPECT_EQ(piece->GetGlyphCount(), 0);
    EXPECT_EQ(set.m_inscriptions.GetFont(), m_list.GetAt(0));
    EXPECT_EQ(m_list.GetAt(0)->GetGlyphCount(), 70);
    // Loading again reuses the empty font instead of adding one each time.
    const int count = m_list.GetCount();
    EXPECT_EQ(set.LoadFonts(), 2);
    EXPECT_EQ(set.m_pieceAnnotation.GetFont(), piece);
    EXPECT_EQ(m_list.GetCount(), count);
}

TEST_F(FontBinding, DamagedFontIsReportedOnce)
{
    CICDrawParams set;
    set.m_pieceAnnotation.m_strFontName = QStringLiteral("BAD");
    set.m_inscriptions.m_strFontName = QStringLiteral("BAD");
    set.m_generalAnnotation.m_strFontName = QStringLiteral("BAD");
    // A second set naming the same bad file: six blocks try it in all, yet one message is
    // expected, so the failure must be remembered outside the set.
    CICDrawParams other = set;
    EXPECT_EQ(set.LoadFonts(), 0);
    EXPECT_EQ(other.LoadFonts(), 0);
    ASSERT_EQ(kvtest::Messages().shown.size(), 1);
    EXPECT_EQ(kvtest::Messages().shown[0].text, QStringLiteral("Неправильный файл шрифта"));

    // Mended, it loads.
    Write(QStringLiteral("BAD.kvfont"), kvtest::ReadData("font_v2.kvfont"));
    QFile mended(QDir(m_fonts).filePath(QStringLiteral("BAD.kvfont")));
    ASSERT_TRUE(mended.open(QIODevice::ReadWrite));
    // Both writes may fall into one tick of the file clock, so the time is pushed five seconds
    // ahead to make the mended file distinguishable from the one that failed before.
    ASSERT_TRUE(mended.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    mended.close();
    EXPECT_EQ(set.m_inscriptions.LoadFont(), 1);
}

} // namespace
