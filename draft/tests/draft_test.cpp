/*
 * Exercises the draft, a table of named objects that opens with nine rows of standard variables,
 * so the first object a test adds lands in row 9 and many checks name rows by number. Objects go
 * in through the draft's add calls and are read back by name, by row, through handles or as stored
 * bytes compared with golden files. A test interpreter stands behind the draft: it supplies the
 * current line stamped on records and collects the messages meant for views. Finding an object
 * also makes its record current, and the tests of derived names and of copying depend on that
 * order.
 */
#include "draft/draft.h"
#include "drafttestsupport.h"

#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsegment.h"
#include "platform/exceptions.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/dataobject.h"
#include "tabulon/variant.h"

#include <gtest/gtest.h>

// Gives the test piece its runtime class, with the geometry object as its base. The piece order
// test counts pieces through this class.
KV_IMPLEMENT_SERIAL(CTestDetal, CICDraftGeomObject, 1)

namespace {

// Adds short helpers to the shared fixture, which supplies the draft with its standard rows in
// place and the interpreter. Each test gets a new fixture from the framework, so row numbers start
// from the same state every time.
class DraftTest : public CDraftFixture
{
protected:
    void AddPoint(const QString& name, double x, double y)
    {
        // The point is a local that ends with this call, yet tests read coordinates back later.
        // They rely on the draft holding its own geometry and not this address.
        CICGeomPoint p(x, y);
        draft.AddGeomObject(&p, name);
    }

    void AddSegment(const QString& name, double x1, double y1, double x2, double y2)
    {
        // As with the point, the segment is gone on return, so later reads must come from what the
        // draft holds.
        CICGeomSegment s(x1, y1, x2, y2);
        draft.AddGeomObject(&s, name);
    }
};

// Turns a refusal into a number that can be compared: the resource id of the exception thrown, or
// 0 when the call returns normally. An exception of a type not derived from CICException is not
// caught here and fails the test by itself.
unsigned ErrorId(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CICException& e) {
        return e.GetResourceId();
    }
    return 0;
}

TEST(Draft, FreshDraftHasTheNineStandardVariables)
{
    CICDraft draft;
    MakeDraft(draft);
    // The values and the names below are paired by index, and the index is also the row. Other
    // tests use these positions directly: row 5 is the near distance with 12, row 7 the
    // denomination with 1.
    const double values[] = {1e-9, 1, 1, 1, 1, 12, 300, 1, 15};
    const char* names[] = {"$CalculatorStep", "$SplainParamStep", "$ArchStep", "$SegmentStep", "$DistanceStep",
                           "$NearDistance", "$SplainAddStep", "$Denomination", "$SplainAngleDist"};
    ASSERT_EQ(draft.GetNumRecords(), 9);
    EXPECT_EQ(draft.GetNumSerializableRecords(), 9);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(draft.GetNameAt(row), QString::fromLatin1(names[row]));
        EXPECT_DOUBLE_EQ(draft.GetStandardValue(row), values[row]);
    }
    // The named getters must agree with the rows just read by number, which ties each getter to
    // its row.
    EXPECT_DOUBLE_EQ(draft.GetCalculatorStep(), 1e-9);
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 12.0);
    EXPECT_DOUBLE_EQ(draft.GetSplainAddStep(), 300.0);
    EXPECT_DOUBLE_EQ(draft.GetSplainAngleDist(), 15.0);
    // Setters write straight into the row, without undo.
    draft.SetNearDistance(7.5);
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 7.5);
    // A setter that went through Edit and Post could leave an undo step behind, so zero here pins
    // down the direct write.
    EXPECT_EQ(draft.CanUndo(), 0);
}

TEST(Draft, StoresTheStandardRowsAsDocumented)
{
    CICDraft draft;
    MakeDraft(draft);

    EXPECT_EQ(StoreBytes(draft), ReadGolden("draft_fresh.bin"));

    // Objects after the standard rows are not stored.
    CICGeomPoint p(1, 2);
    // The draft now has ten rows, but the bytes must equal those of the nine-row draft. A change
    // that stored this point would break the comparison.
    draft.AddGeomObject(&p, QStringLiteral("A"));
    EXPECT_EQ(StoreBytes(draft), ReadGolden("draft_fresh.bin"));
}

TEST(Draft, LoadingPutsBackStartValuesButKeepsDenominationAndComments)
{
    CICDraft draft;
    MakeDraft(draft);
    // The file differs from a fresh draft. Its denomination of 2 and its name prefixes come
    // through, while the near distance and calculator step are back at 12 and 1e-9 after the load.
    LoadBytes(draft, ReadGolden("draft_changed.bin"));
    ASSERT_EQ(draft.GetNumRecords(), 9);
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 12.0);
    EXPECT_DOUBLE_EQ(draft.GetDenomination(), 2.0);
    EXPECT_DOUBLE_EQ(draft.GetCalculatorStep(), 1e-9);
    EXPECT_EQ(draft.GetPointNamePrefix(), QStringLiteral("р"));
    EXPECT_EQ(draft.GetNameTemplet().GetPrefixes(), QStringList{QStringLiteral("т")});
    // Loaded objects are bound to their records and found by name.
    CICDraftObject* object = draft.FindObject(QStringLiteral("$Denomination"));
    // Name lookup alone would pass with a stale link, so the object's record is also compared with
    // the actual row 7.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), QStringLiteral("$Denomination"));
    EXPECT_EQ(object->GetRecord(), draft.GetRecordPtr(7));
}

TEST(Draft, OlderArchiveWithSevenRowsGainsTheMissingOnes)
{
    CICDraft draft;
    MakeDraft(draft);
    // The archive holds rows 0 to 6 only. Loading has to append rows 7 and 8, since other code
    // addresses the standard variables by fixed row number.
    LoadBytes(draft, ReadGolden("draft_seven.bin"));
    ASSERT_EQ(draft.GetNumRecords(), 9);
    EXPECT_EQ(draft.GetNumSerializableRecords(), 9);
    EXPECT_EQ(draft.GetNameAt(7), QStringLiteral("$Denomination"));
    EXPECT_EQ(draft.GetNameAt(8), QStringLiteral("$SplainAngleDist"));
    EXPECT_DOUBLE_EQ(draft.GetSplainAngleDist(), 15.0);
}

TEST(Draft, DocumentsBeforeVersion7HaveNoVersionWordOrNames)
{
    CTestInterpreter old;
    // The version comes from the interpreter and not from the archive, so the same interpreter
    // must be set on the draft before storing and again before loading.
    old.m_nVersion = 6;
    CICDraft source;
    MakeDraft(source);
    source.SetInterpreter(&old);
    const QByteArray bytes = StoreBytes(source);
    QByteArray fresh = ReadGolden("draft_fresh.bin");
    // Version 6: the data set alone (the version word and template cut).
    EXPECT_EQ(bytes, fresh.left(bytes.size()));
    EXPECT_EQ(fresh.size() - bytes.size(), 2 + 4 + 4);   // the version word is written, the template is not
    CICDraft loaded;
    MakeDraft(loaded);
    loaded.SetInterpreter(&old);
    // Twelve bytes are cut here: the ten by which the stored form was shorter, plus two for the
    // version word, which a load at version 6 does not read.
    LoadBytes(loaded, fresh.left(fresh.size() - 2 - 4 - 4 - 2));   // no version word read either
    EXPECT_EQ(loaded.GetNumRecords(), 9);
}

TEST(Draft, DamagedArchiveIsRefusedAndTheDraftStaysAsItWas)
{
    // Three kinds of damage run through the same steps: a file cut short, a wrong count and a
    // class that is not known. Each gets its own draft, so one failure cannot colour the next.
    for (const char* name : {"draft_truncated.bin", "draft_badcount.bin", "draft_unknownclass.bin"}) {
        SCOPED_TRACE(name);
        CICDraft draft;
        MakeDraft(draft);
        // A changed value and a tenth row make this draft differ from a fresh one. Without them, a
        // load that reset the draft before failing would look the same as one that left it alone.
        draft.SetNearDistance(3.0);
        CICGeomPoint p(1, 2);
        draft.AddGeomObject(&p, QStringLiteral("A"));
        const QByteArray bytes = ReadGolden(name);
        // An empty array would be refused for the wrong reason, so the run stops here if the
        // golden file gave no bytes.
        ASSERT_FALSE(bytes.isEmpty());
        bool refused = false;
        try {
            LoadBytes(draft, bytes);
        } catch (const CArchiveException& e) {
            refused = true;
            EXPECT_FALSE(e.GetErrorMessage().isEmpty());
        }
        EXPECT_TRUE(refused);
        // Nine standard rows plus A. The object must still be found by name and still be a point,
        // so the lookup and the geometry both have to survive the refused load.
        EXPECT_EQ(draft.GetNumRecords(), 10);
        EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 3.0);
        ASSERT_NE(draft.FindObject(QStringLiteral("A")), nullptr);
        EXPECT_TRUE(draft.FindObject(QStringLiteral("A"))->IsPoint());
    }
}

TEST_F(DraftTest, PrefixesAreTheCommentsOfRowsZeroAndOne)
{
    // The blanks around the prefix are trimmed before it is kept. The return value 1 means it was
    // stored.
    EXPECT_EQ(draft.SetPointNamePrefix(QStringLiteral("  р  ")), 1);
    EXPECT_EQ(draft.GetPointNamePrefix(), QStringLiteral("р"));
    // A dash is accepted as input but reads back as an empty prefix.
    EXPECT_EQ(draft.SetLineNamePrefix(QStringLiteral("  -  ")), 1);
    EXPECT_EQ(draft.GetLineNamePrefix(), QString());
    CICDraft empty;
    // This draft has columns but no rows, so there is no comment to hold the prefix. The setter
    // answers 0 and the getter gives an empty string.
    empty.CreateFields();
    EXPECT_EQ(empty.SetPointNamePrefix(QStringLiteral("р")), 0);
    EXPECT_EQ(empty.GetPointNamePrefix(), QString());
}

TEST_F(DraftTest, NameRules)
{
    // The first row of names contains characters that may not occur in a name, which gives 16815.
    // The second holds names that read as numbers, the empty one and %3, which give 17009. Zero
    // marks an accepted name: 1.5a passes because a letter follows the number.
    const struct { const char* name; unsigned id; } cases[] = {
        {"A-1", 16815}, {"a*b", 16815}, {"x(1)", 16815}, {"a\\b", 16815},
        {"12", 17009},  {"%3", 17009},  {"1,5", 17009},  {"", 17009},
        {"A1", 0},      {"т12", 0},     {"1.5a", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ErrorId([&] { draft.CheckObjectName(name); }), c.id);
    }
    // This check is narrower than the one above and has its own id. 123 and the empty name are
    // refused, but 1.5 passes because the dot is not a digit.
    EXPECT_EQ(ErrorId([&] { draft.CheckNameNotDigitsOnly(QStringLiteral("123")); }), 16988u);
    EXPECT_EQ(ErrorId([&] { draft.CheckNameNotDigitsOnly(QString()); }), 16988u);
    EXPECT_EQ(ErrorId([&] { draft.CheckNameNotDigitsOnly(QStringLiteral("1.5")); }), 0u);
    // The message names the object.
    try {
        // The table above already requires this very name to throw, so the checks in the handler
        // are reached.
        draft.CheckObjectName(QStringLiteral("A-1"));
    } catch (const CICException& e) {
        EXPECT_TRUE(e.GetErrorMessage().contains(QStringLiteral("\"A-1\"")));
        EXPECT_TRUE(e.GetErrorMessage().endsWith(QStringLiteral("\\ \" ")));
    }
}

TEST_F(DraftTest, BlockedNamesStopTheAddBeforeAnyRecordIsMade)
{
    // The draft is not handed this object, so the setting has to reach it through state that it
    // looks up for itself.
    CICParamsVuredaruzaz params;
    params.SetBlockInvalidObjectNames(1);
    CICGeomPoint p(0, 0);
    EXPECT_EQ(ErrorId([&] { draft.AddGeomObject(&p, QStringLiteral("A-1")); }), 16815u);
    EXPECT_EQ(draft.GetNumRecords(), 9);
    // Had the name been checked after the append, the draft would be left in insert state with a
    // half-made row. The browse state shows that the refusal came first.
    EXPECT_EQ(draft.GetState(), dsBrowse);
    params.SetBlockInvalidObjectNames(0);
    // The same name goes in once the setting is off, which proves that the setting and nothing
    // else stopped it before.
    draft.AddGeomObject(&p, QStringLiteral("A-1"));
    EXPECT_EQ(draft.GetNumRecords(), 10);
}

TEST_F(DraftTest, DerivedNames)
{
    AddPoint(QStringLiteral("A"), 0, 0);
    QString name;
    // A leading star replaces the source name by a letter for the class, and the counter plus one
    // is added at the end: т for a point, then к, then 4 + 1 gives тк5.
    draft.MakeDerivedName(name, QStringLiteral("*к"), QStringLiteral("A"), 4, KV_RUNTIME_CLASS(CICGeomPoint));
    EXPECT_EQ(name, QStringLiteral("тк5"));
    // The caret does the same for lines, with the letter л. Counter 0 gives number 1.
    draft.MakeDerivedName(name, QStringLiteral("^к"), QStringLiteral("A"), 0, KV_RUNTIME_CLASS(CICGeomLine));
    EXPECT_EQ(name, QStringLiteral("лк1"));
    // With the star a segment gets no letter of its own, so just the suffix and the number remain.
    draft.MakeDerivedName(name, QStringLiteral("*к"), QStringLiteral("A"), 0, KV_RUNTIME_CLASS(CICGeomSegment));
    EXPECT_EQ(name, QStringLiteral("к1"));
    // A plus sign is dropped and the rest goes behind the source name, without a number. The plain
    // suffix below gives the same result.
    draft.MakeDerivedName(name, QStringLiteral("+к"), QStringLiteral("A"), 4, KV_RUNTIME_CLASS(CICGeomPoint));
    EXPECT_EQ(name, QStringLiteral("Aк"));
    draft.MakeDerivedName(name, QStringLiteral("к"), QStringLiteral("A"), 4, KV_RUNTIME_CLASS(CICGeomPoint));
    EXPECT_EQ(name, QStringLiteral("Aк"));
    // The numbered variant keeps the source name and still adds the counter plus one, so Aк
    // becomes Aк5.
    draft.MakeNumberedDerivedName(name, QStringLiteral("к"), QStringLiteral("A"), 4, KV_RUNTIME_CLASS(CICGeomPoint));
    EXPECT_EQ(name, QStringLiteral("Aк5"));
    // The name is filled beforehand so that the check can tell clearing the result from leaving it
    // untouched.
    name = QStringLiteral("x");
    draft.MakeDerivedName(name, QString(), QStringLiteral("A"), 4, KV_RUNTIME_CLASS(CICGeomPoint));
    EXPECT_EQ(name, QString());
    // From the current record: its name, and "т" for any point.
    ASSERT_NE(draft.FindObject(QStringLiteral("A")), nullptr);
    draft.MakeDerivedNameFromCurrent(name, QStringLiteral("*к"), 1);
    EXPECT_EQ(name, QStringLiteral("тк2"));
    draft.MakeDerivedNameFromCurrent(name, QStringLiteral("'"), 1);
    EXPECT_EQ(name, QStringLiteral("A'"));
}

TEST_F(DraftTest, MakeNameUniqueRefusesTakenNamesUnlessDosStylePads)
{
    // Both names are needed for the padding case below: т1 padded once is т11, which is taken too,
    // so a second round has to give т111.
    AddPoint(QStringLiteral("т1"), 0, 0);
    AddPoint(QStringLiteral("т11"), 0, 0);
    QString name = QStringLiteral("т2");
    draft.MakeNameUnique(name);
    EXPECT_EQ(name, QStringLiteral("т2"));
    name = QStringLiteral("т1");
    EXPECT_EQ(ErrorId([&] { draft.MakeNameUnique(name); }), 5008u);

    CICParamsVuredaruzaz params;
    params.m_dwOptions1 |= kv::opt::DOS_STYLE_NEW_NAMES;
    name = QStringLiteral("т1");
    draft.MakeNameUnique(name);
    EXPECT_EQ(name, QStringLiteral("т111"));
    // Padding has its limits. This nine-character name is refused with 5008 although the option is
    // still on.
    AddPoint(QStringLiteral("abcdefghi"), 0, 0);
    name = QStringLiteral("abcdefghi");
    EXPECT_EQ(ErrorId([&] { draft.MakeNameUnique(name); }), 5008u);
    // A name of the base draft counts as taken.
    CICDraft base;
    MakeDraft(base);
    draft.SetBaseDraft(&base);
    CICGeomPoint p(0, 0);
    draft.AppendToBaseDraft(&p, QStringLiteral("B"));
    name = QStringLiteral("B");
    // The own draft has no B, so only the look into the base draft can make this name taken. The
    // padding option is still on, hence B1 and not an error.
    draft.MakeNameUnique(name);
    EXPECT_EQ(name, QStringLiteral("B1"));
}

TEST_F(DraftTest, FindObjectSearchesOwnDraftThenBaseDraft)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    CICDraft base;
    MakeDraft(base);
    CICGeomPoint p(5, 6);
    // The append answers 1 for failure and 0 for success, the reverse of the prefix setters.
    EXPECT_EQ(draft.AppendToBaseDraft(&p, QStringLiteral("B")), 1);   // no base draft yet
    draft.SetBaseDraft(&base);
    EXPECT_EQ(draft.AppendToBaseDraft(&p, QStringLiteral("B")), 0);
    // The nine standard rows of the base draft plus B.
    EXPECT_EQ(base.GetNumRecords(), 10);

    CICDraftObject* a = draft.FindObject(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    // The lookup moves the draft's cursor to the row found, here row 9, and other methods build on
    // this side effect.
    EXPECT_EQ(draft.GetCurRecord(), 9);
    CICDraftObject* b = draft.FindObject(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    // An object from the base draft still names the base as its owner, so a caller can tell where
    // it was found.
    EXPECT_EQ(b->GetDraft(), &base);
    EXPECT_DOUBLE_EQ(static_cast<CICGeomPoint*>(b->GetGeom())->x, 5.0);
    EXPECT_EQ(draft.FindObject(QStringLiteral("C")), nullptr);
    // Commented records are not found.
    draft.CommentRecord(9);
    EXPECT_EQ(draft.FindObject(QStringLiteral("A")), nullptr);
    draft.UncommentAllRecords();
    EXPECT_NE(draft.FindObject(QStringLiteral("A")), nullptr);
    // Recreating drops the standard rows of the base draft as well, hence zero records and not
    // nine.
    draft.RecreateBaseDraft();
    EXPECT_EQ(base.GetNumRecords(), 0);
    EXPECT_EQ(draft.FindObject(QStringLiteral("B")), nullptr);
}

// A document's base draft has no fields until an operator puts the first
// object there; looked at before, it is simply empty.
TEST_F(DraftTest, ABaseDraftGetsItsFieldsWithItsFirstObject)
{
    // MakeDraft is left out on purpose here: the base has neither columns nor rows, and lookup,
    // name check and recreation all have to cope with that.
    CICDraft base;
    draft.SetBaseDraft(&base);
    EXPECT_EQ(draft.FindObject(QStringLiteral("B")), nullptr);
    QString name = QStringLiteral("B");
    draft.MakeNameUnique(name);
    EXPECT_EQ(name, QStringLiteral("B"));
    draft.RecreateBaseDraft();
    EXPECT_EQ(base.GetNumFields(), 0);

    CICGeomPoint p(5, 6);
    ASSERT_EQ(draft.AppendToBaseDraft(&p, QStringLiteral("B")), 0);
    // The first append gives the base the same columns as the draft. The second one below must
    // find them in place, or the count would grow again.
    EXPECT_EQ(base.GetNumFields(), draft.GetNumFields());
    CICDraftObject* b = draft.FindObject(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetDraft(), &base);
    ASSERT_EQ(draft.AppendToBaseDraft(&p, QStringLiteral("C")), 0);
    // Two records and not eleven: a base filled this way does not get the standard variables.
    EXPECT_EQ(base.GetNumRecords(), 2);
    EXPECT_EQ(base.GetNumFields(), draft.GetNumFields());
}

TEST_F(DraftTest, TemporarySegments)
{
    AddPoint(QStringLiteral("A"), 0, 0);
    AddPoint(QStringLiteral("B"), 10, 0);
    AddSegment(QStringLiteral("L"), 0, 0, 1, 1);
    // The variable holds 90, a usable angle. It is there to show that a name which finds an object
    // is not evaluated as an expression.
    draft.AddVariable(QStringLiteral("v"), 90.0, QString());

    // The text between the bars is a start point and, after the semicolon, an end point or an
    // angle in degrees. The segment is 100 long, so 30 degrees from the origin ends at 100 cos 30
    // = 86.60254 and 100 sin 30 = 50.
    CICDraftObject* s = draft.FindObject(QStringLiteral("?|A;30|"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsLine());
    // The temporary object answers with the name of its start point, not with the text that was
    // looked up.
    EXPECT_EQ(s->GetName(), QStringLiteral("A"));
    const auto* seg = static_cast<const CICGeomSegment*>(s->GetGeom());
    EXPECT_NEAR(seg->x1, 0.0, 1e-9);
    EXPECT_NEAR(seg->y1, 0.0, 1e-9);
    // The tolerance is wider here because the expected value is itself rounded to five decimals.
    EXPECT_NEAR(seg->x2, 86.60254, 1e-5);
    EXPECT_NEAR(seg->y2, 50.0, 1e-9);
    EXPECT_EQ(draft.GetTemporaryObjectCount(), 1);

    // To a point; an expression naming a variable.
    CICDraftObject* ab = draft.FindObject(QStringLiteral("?|A;B|"));
    ASSERT_NE(ab, nullptr);
    EXPECT_NEAR(static_cast<const CICGeomSegment*>(ab->GetGeom())->x2, 10.0, 1e-9);
    CICDraftObject* a90 = draft.FindObject(QStringLiteral("?|A;90|"));
    ASSERT_NE(a90, nullptr);
    EXPECT_NEAR(static_cast<const CICGeomSegment*>(a90->GetGeom())->y2, 100.0, 1e-9);
    EXPECT_EQ(draft.FindObject(QStringLiteral("?|A;v|")), nullptr);    // B found, but no point

    EXPECT_EQ(draft.FindObject(QStringLiteral("?|A;L|")), nullptr);    // B is no point
    EXPECT_EQ(draft.FindObject(QStringLiteral("?|;30|")), nullptr);    // no A
    EXPECT_EQ(draft.FindObject(QStringLiteral("?|L;30|")), nullptr);   // A is no point
    EXPECT_EQ(draft.FindObject(QStringLiteral("?|A;30")), nullptr);    // no closing bar: an ordinary name
    // A calculation error passes to the caller.
    EXPECT_THROW(draft.FindObject(QStringLiteral("?|A;nosuch|")), CICException);

    draft.ClearTemporaryObjects();
    EXPECT_EQ(draft.GetTemporaryObjectCount(), 0);
}

TEST_F(DraftTest, PointOutsideTheCurrentSheetGrowsIt)
{
    CICSheet sheet;
    draft.AddSheet(&sheet, QStringLiteral("Лист1"));
    ASSERT_NE(draft.GetCurrentSheet(), nullptr);
    EXPECT_EQ(draft.GetCurrentSheet()->GetRect(), (CICSheetRect{0, 0, 1, 1}));
    AddPoint(QStringLiteral("A"), -5.4, 20.6);
    // The sheet starts as 0, 0, 1, 1 and grows only on the sides the point lies beyond.
    // Coordinates are rounded to the nearest whole: -5.4 moves the left edge to -5 and 20.6 the
    // far edge to 21.
    EXPECT_EQ(draft.GetCurrentSheet()->GetRect(), (CICSheetRect{-5, 0, 1, 21}));
    // The point lies on the sheet; the sheet's record refers to itself.
    EXPECT_EQ(draft.GetSheetOfRow(10), draft.GetCurrentSheet());
    EXPECT_EQ(draft.GetSheetOfRow(9), draft.GetCurrentSheet());
    // The standard rows belong to no sheet.
    EXPECT_EQ(draft.GetSheetOfRow(0), nullptr);
    // A round sheet does not grow.
    CICSheet round;
    round.SetRound(1);
    // The sheet added last becomes the current one, so the next point is measured against the
    // round sheet.
    draft.AddSheet(&round, QStringLiteral("Сцена"));
    AddPoint(QStringLiteral("B"), 100, 100);
    EXPECT_EQ(draft.GetCurrentSheet()->GetRect(), (CICSheetRect{0, 0, 1, 1}));
}

TEST_F(DraftTest, SheetList)
{
    EXPECT_EQ(draft.GetCurrentSheet(), nullptr);
    CICSheet sheet;
    sheet.SetComment(QStringLiteral("первый"));
    // One local sheet is added twice and must give two separate entries, each found under its own
    // name.
    draft.AddSheet(&sheet, QStringLiteral("S1"));
    draft.AddSheet(&sheet, QStringLiteral("S2"));
    EXPECT_EQ(draft.GetSheetCount(), 2);
    EXPECT_EQ(draft.GetCurrentSheetIndex(), 1);
    // An index past the end gives null, while a negative one is an error and throws.
    EXPECT_EQ(draft.GetSheetAt(2), nullptr);
    EXPECT_THROW(draft.GetSheetAt(-1), CInvalidArgException);
    CICSheet* s1 = draft.FindSheetByName(QStringLiteral("S1"));
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->GetComment(), QStringLiteral("первый"));
    EXPECT_EQ(draft.FindSheetByName(QStringLiteral("s1")), nullptr);

    // The messages caused by adding the sheets are cleared so that exactly one, from the switch
    // below, remains to be counted.
    interpreter.m_tabMessages.clear();
    draft.SetCurrentSheet(s1);
    EXPECT_EQ(draft.GetCurrentSheetIndex(), 0);
    ASSERT_EQ(interpreter.m_tabMessages.size(), 1u);
    EXPECT_EQ(interpreter.m_tabMessages[0], std::make_pair(1044u, 0));
    // Showing a tab is not the same as switching to it: the call succeeds, yet the current index
    // stays 0.
    EXPECT_EQ(draft.ShowSheetTab(draft.GetSheetAt(1)), 1);
    EXPECT_EQ(draft.GetCurrentSheetIndex(), 0);

    draft.SetCurrentSheet(draft.GetSheetAt(1));
    // The current sheet is the one removed here, so the index has to fall back to a sheet that
    // still exists.
    draft.RemoveLastSheet();
    EXPECT_EQ(draft.GetCurrentSheetIndex(), 0);
    draft.ClearSheetList();
    EXPECT_EQ(draft.GetSheetCount(), 0);
    EXPECT_EQ(draft.GetCurrentSheet(), nullptr);
    EXPECT_EQ(draft.GetNumRecords(), 11);   // the records stay
}

TEST_F(DraftTest, ViewsAreToldOfEveryChange)
{
    // The line being run is stamped on each record made from now on, and GetNopAt reads it back.
    interpreter.m_nCurrentLine = 4;
    AddPoint(QStringLiteral("A"), 1, 1);
    ASSERT_FALSE(interpreter.m_draftMessages.empty());
    EXPECT_EQ(interpreter.m_draftMessages.back(), std::make_pair(1037u, 9));
    EXPECT_EQ(draft.GetNopAt(9), 4);

    interpreter.m_draftMessages.clear();
    draft.GotoRecord(9);
    draft.Edit();
    // Message 1038 goes out when a row is opened for editing or deleted, 1037 when it is posted.
    // The second value is the row, so a view can redraw just that one.
    EXPECT_EQ(interpreter.m_draftMessages.back(), std::make_pair(1038u, 9));
    draft.Post();
    EXPECT_EQ(interpreter.m_draftMessages.back(), std::make_pair(1037u, 9));
    draft.GotoRecord(9);
    draft.Delete();
    EXPECT_EQ(interpreter.m_draftMessages.back(), std::make_pair(1038u, 9));

    interpreter.m_tabMessages.clear();
    CICSheet sheet;
    draft.AddSheet(&sheet, QStringLiteral("S"));
    ASSERT_FALSE(interpreter.m_tabMessages.empty());
    EXPECT_EQ(interpreter.m_tabMessages.back(), std::make_pair(1045u, 0));

    // An edited variable names the row that changed it last.
    interpreter.m_nCurrentLine = 7;
    draft.GotoRecord(5);
    draft.Edit();
    draft.Post();
    EXPECT_EQ(draft.GetNopAt(5), 7);
}

TEST_F(DraftTest, PieceOrderKeepsEveryPiece)
{
    // The set covers a tie at 0, a negative number, a piece without a number and one near the
    // upper end of int. None of them may be lost or merged.
    const int numbers[] = {2, 0, DETAL_NOT_NUMBERED, 0, -3, 2000000000};
    int i = 0;
    for (int number : numbers) {
        CTestDetal detal;
        detal.m_nOrder = number;
        draft.AddDetal(&detal, QStringLiteral("P%1").arg(i++));
        AddPoint(QStringLiteral("x%1").arg(i), 0, 0);   // rows between the pieces
    }
    std::vector<int> rows;
    draft.GetDetalRowsInOrder(rows);
    // Rows: 9 (2), 11 (0), 13 (none), 15 (0), 17 (-3), 19 (2e9).
    EXPECT_EQ(rows, (std::vector<int>{17, 11, 15, 9, 19, 13}));
    EXPECT_EQ(draft.CountObjectsOfClass(KV_RUNTIME_CLASS(CTestDetal)), 6);
    EXPECT_EQ(draft.GetTypeText(draft.GetRecordPtr(9)), QStringLiteral("Деталь"));
}

TEST_F(DraftTest, QueriesByClassAndColumnTexts)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    AddSegment(QStringLiteral("L"), 0, 0, 3, 4);
    EXPECT_EQ(draft.CountObjectsOfClass(KV_RUNTIME_CLASS(CICDraftVariable)), 9);
    EXPECT_EQ(draft.CountObjectsOfClass(KV_RUNTIME_CLASS(CICDraftGeomObject)), 2);
    EXPECT_EQ(draft.HasObjectOfClass(KV_RUNTIME_CLASS(CICSheet)), 0);
    // The index counts from zero within the class: 0 is A, 1 is L, and 2 is past the end and gives
    // null.
    EXPECT_EQ(draft.GetNthObjectOfClass(1, KV_RUNTIME_CLASS(CICDraftGeomObject))->GetName(), QStringLiteral("L"));
    EXPECT_EQ(draft.GetNthObjectOfClass(2, KV_RUNTIME_CLASS(CICDraftGeomObject)), nullptr);
    EXPECT_EQ(draft.GetTypeText(draft.GetRecordPtr(0)), QStringLiteral("Переменная"));
    EXPECT_EQ(draft.GetTypeText(draft.GetRecordPtr(9)), QStringLiteral("Точка"));
    EXPECT_EQ(draft.GetTypeText(draft.GetRecordPtr(10)), QStringLiteral("Отрезок"));
    // The type column computes the same text as the direct call, so a grid and the code agree.
    EXPECT_EQ(draft.GetField(CICDraft::COL_TYPE)->GetAsString(draft.GetRecordPtr(10)), QStringLiteral("Отрезок"));
    EXPECT_EQ(draft.GetField(CICDraft::COL_N)->GetAsString(draft.GetRecordPtr(10)), draft.GetRowNum(draft.GetRecordPtr(10)));
    EXPECT_EQ(draft.GetInfoShowText(draft.GetRecordPtr(7)), QStringLiteral("1.00     =  (Denomination)"));
}

TEST_F(DraftTest, PicturesGoRightAfterTheStandardRows)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    // The picture takes row 9 and pushes A to row 10, while the standard variables keep the fixed
    // rows that other code counts on.
    draft.InsertDraftObjectAfterStandard(new CICDraftObjectBMP, QStringLiteral("pic"), 1);
    EXPECT_EQ(draft.GetNameAt(9), QStringLiteral("pic"));
    EXPECT_EQ(draft.GetNameAt(10), QStringLiteral("A"));
    EXPECT_EQ(ErrorId([&] { draft.AddDraftObject(new CICDraftObjectBMP, QStringLiteral("pic"), 1); }), 5008u);
    // Nine standard rows, the picture and A: the refused duplicate left no empty row behind.
    EXPECT_EQ(draft.GetNumRecords(), 11);
}

TEST_F(DraftTest, HandlesFollowRowsAndNeverDangle)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    auto* sign = new CICDraftObjectSign;
    // The anchor is set before the sign has a record of its own. It points at A in row 9, and the
    // sign itself then goes into row 10.
    sign->SetAnchor(&draft, draft.GetRecordPtr(9));
    draft.AddDraftObject(sign, QStringLiteral("s"), 0);
    CICDraftObjectSign* stored = static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s")));
    ASSERT_NE(stored, nullptr);
    BYTE* anchor = draft.GetRecordPtr(9);

    // Rows move: the handle follows.
    draft.InsertDraftObjectAfterStandard(new CICDraftObjectBMP, QStringLiteral("pic"), 0);
    EXPECT_EQ(stored->GetAnchor(), anchor);
    // This is the sign's own row, moved from 10 to 11. A moved from 9 to 10, but its record block
    // stays at the same address, so the anchor pointer compares equal.
    EXPECT_EQ(stored->GetRecordRef().GetRow(), 11);
    CICGeomPoint p;
    EXPECT_EQ(stored->GetAnchorPoint(&p), 1);
    EXPECT_DOUBLE_EQ(p.x, 1.0);

    // The anchor is deleted: the handle answers null; undo brings it back.
    draft.SetRollbackFixPoint();
    draft.GotoRecord(10);
    draft.Delete();
    EXPECT_EQ(stored->GetAnchor(), nullptr);
    EXPECT_EQ(stored->GetAnchorPoint(&p), 0);
    draft.UndoToFixPoint();
    EXPECT_EQ(stored->GetAnchor(), anchor);

    // Deleted for good, its block reused by new records: still null.
    draft.DisableRollback();
    draft.GotoRecord(10);
    draft.Delete();
    for (int i = 0; i < 50; ++i)
        AddPoint(QStringLiteral("n%1").arg(i), i, i);
    EXPECT_EQ(stored->GetAnchor(), nullptr);
    // If the sign matched by address alone, a new record in the old block of A could wrongly
    // appear to belong to it.
    EXPECT_EQ(draft.FindSignOrDetalFor(draft.FindObject(QStringLiteral("n0"))), nullptr);
}

// The draft relearns its record rows as it grows, prunes its tags when it
// is drafted anew and hands freed blocks to new records: a handle follows
// its own record through all of it and never answers for another one.
TEST_F(DraftTest, HandlesOutliveRelearningAndPrunesButNeverFindAnotherRecord)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    AddPoint(QStringLiteral("B"), 3, 4);
    // The raw addresses are kept to compare identity later. They are not read through once the
    // records are deleted.
    BYTE* a = draft.GetRecordPtr(9);
    BYTE* b = draft.GetRecordPtr(10);
    const CICDraftRecordRef toA(&draft, a);
    const CICDraftRecordRef toB(&draft, b);

    // A waits in the undo history while the draft grows and shrinks many
    // times over (the records deleted wait there too).
    draft.SetRollbackFixPoint();
    draft.GotoRecord(9);
    draft.Delete();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i)
            AddPoint(QStringLiteral("n%1_%2").arg(round).arg(i), i, i);
        // With A deleted, B has moved up to row 9 and must stay there however many rows are added
        // behind it.
        EXPECT_EQ(toB.GetRow(), 9);
        // Trims back to the nine standard rows and B, so each round starts from the same ten
        // records.
        while (draft.GetNumRecords() > 10) {
            draft.GotoRecord(10);
            draft.Delete();
        }
    }
    EXPECT_EQ(toA.Get(), nullptr);
    // One call undoes three rounds of 300 additions and deletions as well as the removal of A,
    // which returns to row 9 and sends B back to row 10.
    draft.UndoToFixPoint();
    ASSERT_EQ(draft.GetNumRecords(), 11);
    EXPECT_EQ(toA.GetRow(), 9);
    EXPECT_EQ(toB.GetRow(), 10);

    // Pruned with both still in the draft: their handles hold.
    draft.AppendStandardVariables();
    EXPECT_EQ(toA.Get(), a);
    EXPECT_EQ(toB.Get(), b);

    // A deleted for good; a plain append, not one of the draft's adds,
    // takes its block.
    draft.DisableRollback();
    draft.GotoRecord(9);
    draft.Delete();
    bool reused = false;
    // Which append receives the freed block is up to the allocation, so the loop runs until one
    // does, at most 50 times.
    for (int i = 0; i < 50 && !reused; ++i) {
        draft.Append();
        draft.GetField(CICDraft::COL_NAME)->SetAsString(QStringLiteral("x%1").arg(i));
        draft.Post();
        reused = draft.GetCurRecordPtr() == a;
    }
    // The checks below mean something only if a new record really sits at the old address of A.
    ASSERT_TRUE(reused);
    EXPECT_EQ(toA.Get(), nullptr);
    EXPECT_EQ(toB.Get(), b);
    // Two handles now exist for one address: the old one must answer null and the new one the
    // record. An address alone is therefore not enough to identify a record.
    const CICDraftRecordRef toNew(&draft, a);
    EXPECT_EQ(toNew.Get(), a);

    // Drafted anew: every old record goes, and the new ones take old blocks.
    draft.RecreateData(0);
    draft.AppendStandardVariables();
    for (int i = 0; i < 20; ++i)
        AddPoint(QStringLiteral("m%1").arg(i), i, i);
    bool blockTaken = false;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        BYTE* record = draft.GetRecordPtr(row);
        blockTaken = blockTaken || record == a || record == b;
        // A handle made now must give exactly the row it was made from, even where the block once
        // belonged to another record.
        EXPECT_EQ(CICDraftRecordRef(&draft, record).GetRow(), row);
    }
    // Guards against an empty proof: at least one of the old blocks has to be in use again.
    EXPECT_TRUE(blockTaken);
    EXPECT_EQ(toA.Get(), nullptr);
    EXPECT_EQ(toB.Get(), nullptr);
    EXPECT_EQ(toNew.Get(), nullptr);
}

TEST_F(DraftTest, FindSignOrDetalFor)
{
    AddPoint(QStringLiteral("A"), 1, 2);
    AddPoint(QStringLiteral("B"), 3, 4);
    auto* sign = new CICDraftObjectSign;
    sign->SetAnchor(&draft, draft.GetRecordPtr(9));
    // The sign refers to A as its anchor and to B as an extra record. Looking it up from either
    // one must lead back to the same sign.
    sign->AddExtraRecord(&draft, draft.GetRecordPtr(10));
    draft.AddDraftObject(sign, QStringLiteral("s"), 0);
    CICDraftObject* s = draft.FindObject(QStringLiteral("s"));
    EXPECT_EQ(draft.FindSignOrDetalFor(draft.GetObjectAt(9)), s);
    EXPECT_EQ(draft.FindSignOrDetalFor(draft.GetObjectAt(10)), s);
    EXPECT_EQ(draft.FindSignOrDetalFor(draft.GetObjectAt(0)), nullptr);
}

TEST_F(DraftTest, StepsOfTheAlgorithm)
{
    interpreter.m_nCurrentLine = 3;
    AddPoint(QStringLiteral("т1"), 0, 0);
    AddPoint(QStringLiteral("т2"), 0, 0);
    // Adding т1 and т2 has told the name template about them, so the next free number is 3.
    EXPECT_EQ(draft.GetNameTemplet().NextPointName(QStringLiteral("т"), 0), QStringLiteral("т3"));
    draft.ReleaseNamesOfStep(3);
    draft.CommentAllRecords();
    EXPECT_EQ(draft.FindObject(QStringLiteral("т1")), nullptr);
    draft.UncommentRecordsOfStep(3);
    EXPECT_NE(draft.FindObject(QStringLiteral("т1")), nullptr);
    EXPECT_EQ(draft.FindObject(QStringLiteral("$ArchStep")), nullptr);
}

TEST_F(DraftTest, CopyOfTheCurrentObjectAndMirroredCopies)
{
    AddPoint(QStringLiteral("A"), 2, 3);
    AddSegment(QStringLiteral("L"), 0, 0, 5, 0);
    ASSERT_NE(draft.FindObject(QStringLiteral("A")), nullptr);
    // Copies the record that the lookup above made current. The new row is left in insert state,
    // so the caller can still change it and has to post it.
    draft.CopyCurrentObject(QStringLiteral("'"), 0);
    EXPECT_EQ(draft.GetState(), dsInsert);
    draft.Post();
    EXPECT_EQ(draft.GetNameAt(11), QStringLiteral("A'"));
    CICDraftObject* copy = draft.GetObjectAt(11);
    ASSERT_TRUE(copy->IsPoint());
    // The copy must own separate geometry, or moving one point would move the other.
    EXPECT_NE(copy->GetGeom(), draft.GetObjectAt(9)->GetGeom());

    CICGeomSegment axis(0, 0, 10, 0);
    // Remembers which records already have a mirrored copy, and has to be passed unchanged through
    // all calls that belong together.
    CICDraftRecordArray copied;
    int counter = 0;
    const int first = draft.GetNumRecords();
    BYTE* m = draft.GetOrMirrorCopyRecord(draft.GetRecordPtr(9), QStringLiteral("*м"), counter, copied, &axis, first);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(counter, 1);
    const auto* mp = static_cast<const CICGeomPoint*>(draft.GetObjectOf(m)->GetGeom());
    // The axis lies along y = 0, so the point (2, 3) is mirrored to (2, -3).
    EXPECT_DOUBLE_EQ(mp->y, -3.0);
    EXPECT_EQ(draft.GetNameAt(first), QStringLiteral("тм1"));
    // Asked again: the copy made before.
    EXPECT_EQ(draft.GetOrMirrorCopyRecord(draft.GetRecordPtr(9), QStringLiteral("*м"), counter, copied, &axis, first), m);
    // The counter did not move, so the second request used up no name and made no row.
    EXPECT_EQ(counter, 1);
}


TEST_F(DraftTest, StandardValuesSurviveAResetThroughAVariableTable)
{
    // The interpreter's variable table: comment, name, value.
    CICDataSet table;
    table.AddField(new CICFieldVarChar(&table, QStringLiteral("Comment")));
    table.AddField(new CICFieldVarChar(&table, QStringLiteral("Name")));
    table.AddField(new CICFieldDouble(&table, QStringLiteral("Value")));
    table.CreateData(0);
    table.SetStateBrowse();
    // One blank row for each standard variable, because the export writes by position into rows
    // that must exist.
    for (int i = 0; i < 9; ++i) {
        table.Append();
        table.Post();
    }
    draft.SetNearDistance(4.0);
    draft.SetDenomination(10.0);
    AddPoint(QStringLiteral("A"), 0, 0);
    auto* sign = new CICDraftObjectSign;
    sign->SetAnchor(&draft, draft.GetRecordPtr(9));
    draft.ExportStandardValues(&table);
    // Row 5 is the near distance, and column 2 holds the value.
    EXPECT_DOUBLE_EQ(table.GetField(2)->GetAsDouble(table.GetRecordPtr(5)), 4.0);

    // The order matters: the old rows go, the sheet list that refers to them is emptied, the
    // standard rows are made with their start values, and only then can the import overwrite them.
    draft.RecreateData(0);
    draft.ClearSheetList();
    draft.AppendStandardVariables();
    draft.ImportStandardValues(&table);
    EXPECT_EQ(draft.GetNumRecords(), 9);
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 4.0);
    EXPECT_DOUBLE_EQ(draft.GetDenomination(), 10.0);
    EXPECT_DOUBLE_EQ(draft.GetSplainAddStep(), 300.0);
    // What pointed into the old rows points nowhere now.
    for (int i = 0; i < 20; ++i)
        AddPoint(QStringLiteral("n%1").arg(i), i, i);
    EXPECT_EQ(sign->GetAnchor(), nullptr);
    // This sign was not added to the draft, so the test still owns it.
    delete sign;
}

TEST_F(DraftTest, AutomaticNamesAndRecordColour)
{
    EXPECT_EQ(draft.NewPointName(1), QStringLiteral("т1"));
    AddPoint(QStringLiteral("т1"), 0, 0);
    // The name offered before is now taken by a real point, so the number moves on to 2.
    EXPECT_EQ(draft.NewPointName(1), QStringLiteral("т2"));
    draft.SetLineNamePrefix(QStringLiteral("k"));
    EXPECT_EQ(draft.NewLineName(1), QStringLiteral("k1"));

    // A colour in column 3 reaches the geometry when the record is posted.
    draft.GotoRecord(9);
    draft.Edit();
    // The low byte holds red, the byte order of a Windows colour value.
    const uint32_t red = 0x000000FF;
    CICVariant colour;
    colour.SetPointer(ftRawData, &red);
    draft.GetField(CICDraft::COL_COLOR)->SetAsVariant(&colour);
    draft.Post();
    const uint32_t* applied = draft.GetObjectAt(9)->GetGeom()->m_pColour;
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(*applied, red);
    EXPECT_EQ(IsCtrlKeyDown(), 0);
}

TEST_F(DraftTest, RenameInAlgorithmReplacesTheSecondWord)
{
    interpreter.m_operands << QStringLiteral("т1  A   10 20") << QStringLiteral("один");
    EXPECT_EQ(draft.RenameInAlgorithm(0, QStringLiteral("B")), 1);
    // The line is split at blanks and joined again with single ones, so the uneven spacing goes
    // along with the old name.
    EXPECT_EQ(interpreter.m_operands[0], QStringLiteral("т1 B 10 20"));
    // An operand of one word has no second word to replace, and row 5 does not exist. Both give 0
    // and change nothing.
    EXPECT_EQ(draft.RenameInAlgorithm(1, QStringLiteral("B")), 0);
    EXPECT_EQ(interpreter.m_operands[1], QStringLiteral("один"));
    EXPECT_EQ(draft.RenameInAlgorithm(5, QStringLiteral("B")), 0);
}

// The object of a row, asked again and again over rows of more kinds than
// a thread keeps casts for: each row gives its own object, and a row whose
// object is no draft object (a damaged file's) gives none.
TEST_F(DraftTest, EachRowGivesItsOwnObjectWhateverItsKind)
{
    CICGeomPoint point(10, 20);
    CICGeomSegment segment(0, 0, 30, 40);
    CICGeomArch arch;
    arch.SetCentre(5, 5);
    arch.SetRadius(7);
    CICGeomSplain spline;
    spline.AddNode(CICGeomPoint(0, 0), SplainPointNode);
    spline.AddNode(CICGeomPoint(50, 10), SplainPointNode);
    spline.AddNode(CICGeomPoint(90, -20), SplainPointNode);
    spline.Rebuild(1);
    CICGeomPoint3d point3d(1, 2, 3);
    // Five different geometry types, together with the variables, make the lookup switch between
    // kinds from row to row.
    const CICGeomObject* geoms[] = {&point, &segment, &arch, &spline, &point3d};
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("E")};
    for (size_t i = 0; i < std::size(geoms); ++i)
        draft.AddGeomObject(geoms[i], names[i]);
    const int rows = draft.GetNumRecords();
    ASSERT_GE(rows, CICDraft::STANDARD_VARIABLE_COUNT + 5);
    std::vector<CICDraftObject*> first;
    // The first pass fixes the expected pointers, and the later passes must give the same ones.
    for (int row = 0; row < rows; ++row)
        first.push_back(draft.GetObjectAt(row));
    for (int pass = 0; pass < 3; ++pass)
        for (int row = pass % 2 ? rows - 1 : 0; pass % 2 ? row >= 0 : row < rows; row += pass % 2 ? -1 : 1) {
            CICDraftObject* object = draft.GetObjectAt(row);
            ASSERT_NE(object, nullptr) << row;
            EXPECT_EQ(object, first[size_t(row)]) << row;
        }
    for (size_t i = 0; i < std::size(geoms); ++i) {
        CICDraftObject* object = draft.GetObjectAt(rows - 5 + int(i));
        // This has to stop the test on null, because typeid on a dereferenced null pointer throws.
        ASSERT_NE(object->GetGeom(), nullptr) << i;
        // With a dereferenced polymorphic object, typeid gives the actual type, so a row that
        // answered with the geometry of a neighbour would be noticed.
        EXPECT_EQ(typeid(*object->GetGeom()), typeid(*geoms[i])) << i;
    }

    // A plain data object where a draft object belongs.
    draft.GotoRecord(rows - 1);
    draft.Edit();
    // Replaces the object in the last row by one that is no draft object, as a damaged file might
    // contain.
    draft.GetField(CICDraft::COL_OBJECT)->SetAsPointer(new CICDataObject);
    draft.Post();
    // Asked twice, so that an answer remembered from the first pass is tested as well. The row
    // before it must still give its own object in between.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(draft.GetObjectAt(rows - 1), nullptr);
        EXPECT_EQ(draft.GetObjectAt(rows - 2), first[size_t(rows - 2)]);
    }
}

} // namespace
