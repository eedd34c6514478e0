// Fields, records and values: layout, conversions, comparison, ownership.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"
#include "platform/strings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks how fields keep values inside the records of a data set, and how those values are
// converted, compared, copied and freed. A field holds no value itself: it knows an offset, and
// its getters read the record passed to them, or the current one for nullptr. Setters take no
// record and write to the current one of the owning set, so tests place the cursor before they
// write. Tests with objects compare a count of live objects before and after, which shows both
// leaks and double deletes.
TEST(FieldTest, RecordLayoutIsInfoBytesThenEveryFieldWithItsInfoByte)
{
    EXPECT_EQ(CICDataSet::m_nRecordInfoSize, 5);
    EXPECT_EQ(CICField::m_nInfoSize, 1);

    CICDataSet ds;
    EXPECT_EQ(ds.GetRecordSize(), 5);
    auto* raw = new CICFieldRawData(&ds, QStringLiteral("Raw"));
    // The size is set before AddField, so that the fields added behind this one start after its 3
    // bytes and its info byte.
    raw->SetSize(3);
    CICField* fields[] = {new CICFieldInt(&ds, QStringLiteral("I")), new CICFieldDouble(&ds, QStringLiteral("D")),
                          new CICFieldVarChar(&ds, QStringLiteral("V")), raw,
                          new CICFieldRecordRef(&ds, QStringLiteral("R")), new CICFieldShowStr(&ds, QStringLiteral("S"))};
    // With 8-byte pointers the fields start at 5, 10, 19, 28, 32 and 45, and the record ends at
    // 46. The last field stores no data and takes just its info byte.
    int expected = 5;
    for (CICField* field : fields) {
        ds.AddField(field);
        EXPECT_EQ(field->GetDataOffset(), expected) << field->GetFieldName().toStdString();
        expected += field->GetDataSize() + 1;
    }
    EXPECT_EQ(ds.GetRecordSize(), expected);
    // The same sum written out as sizes: 5 for the record info, then each field's data plus one.
    // The record reference holds a pointer and 4 more bytes; only the pointer sizes depend on the
    // platform.
    EXPECT_EQ(ds.GetRecordSize(), 5 + 5 + 9 + int(sizeof(void*)) + 1 + 4 + int(sizeof(void*)) + 5 + 1);
    // Pointer-holding kinds keep their 32-bit archive numbers.
    EXPECT_EQ(ds.GetField(2)->GetArchiveSize(1), 4);
    EXPECT_EQ(ds.GetField(4)->GetArchiveSize(1), 4);
}

// Setters act on the current record of the set the field belongs to now,
// and throw when that set has no current record.
TEST(FieldTest, SettersFollowTheOwnersCurrentRecord)
{
    CICDataSet first;
    CICDataSet second;
    auto* id = new CICFieldInt(QStringLiteral("Id"));
    // Throws here because the field has no set yet, and below because its set has no data and so
    // no current record.
    EXPECT_THROW(id->SetAsInteger(1), CInvalidArgException);
    first.AddField(id);
    EXPECT_THROW(id->SetAsInteger(1), CInvalidArgException);
    // Both sets get the same single field, so the offset that id received in first is also right
    // for the records of second.
    second.AddField(new CICFieldInt(QStringLiteral("Id")));
    first.CreateData(3);
    second.CreateData(3);
    first.GotoRecord(1);
    id->SetAsInteger(11);
    first.GotoRecord(2);
    id->SetAsInteger(12);
    EXPECT_EQ(id->GetAsInteger(first.GetRecordPtr(1)), 11);
    EXPECT_EQ(id->GetAsInteger(nullptr), 12);

    // Handed to a set of the same layout, it writes that set's current row.
    id->SetDataSet(&second);
    second.GotoRecord(0);
    id->SetAsInteger(20);
    EXPECT_EQ(second.GetField(0)->GetAsInteger(second.GetRecordPtr(0)), 20);
    EXPECT_EQ(id->GetAsInteger(first.GetRecordPtr(2)), 12);
    second.GotoRecord(-1);
    EXPECT_THROW(id->SetAsInteger(1), CInvalidArgException);
    // The cursor of first stayed on row 2 while id was away, so 13 replaces the 12 stored there.
    id->SetDataSet(&first);
    id->SetAsInteger(13);
    EXPECT_EQ(id->GetAsInteger(first.GetRecordPtr(2)), 13);
}

// A text taken from a variable-text variant: from another row (longer,
// shorter, empty) and from the field's own value, whose units the write
// may overlap.
TEST(FieldTest, TextTakenFromATextVariantAsItStands)
{
    // The text the field holds before the write, and the one it takes, both in UTF-8. The pairs
    // cover growing, shrinking, equal length, becoming empty and staying empty.
    struct Case
    {
        const char* before;
        const char* taken;
    } cases[] = {{"", "длинный текст"}, {"длинный текст", "ко"}, {"ко", "ко"}, {"текст", ""}, {"", ""}};
    // Room in the record for none of the texts, for "ко" only, for all.
    for (int room : {0, 4, 20})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " <- " + c.taken + ", room " + std::to_string(room));
        CICDataSet ds;
        auto* text = new CICFieldVarChar(&ds, QStringLiteral("T"));
        // Set before AddField because the room is part of the record size. The terminator counts:
        // "ко" needs 3 units and fits in 4, "текст" needs 6 and does not, and the longest text
        // needs 14 of the 20.
        text->SetInlineUnits(room);
        ds.AddField(text);
        ds.CreateData(2);
        ds.GotoRecord(1);
        text->SetAsString(QString::fromUtf8(c.taken));
        ds.GotoRecord(0);
        text->SetAsString(QString::fromUtf8(c.before));
        CICVariant value;
        // The variant refers to the units stored for row 1 and does not copy them, so that row
        // must stay unchanged until the value has been taken over.
        text->GetAsVariant(&value, ds.GetRecordPtr(1));
        text->SetAsVariant(&value);
        EXPECT_EQ(text->GetAsString(nullptr), QString::fromUtf8(c.taken));
        EXPECT_EQ(text->GetIsNull(ds.GetRecordPtr(0)), *c.taken == 0);
        // Taking the text over must leave the source row as it was.
        EXPECT_EQ(text->GetAsString(ds.GetRecordPtr(1)), QString::fromUtf8(c.taken));
        // Its own value again, and its own tail.
        text->GetAsVariant(&value, ds.GetRecordPtr(0));
        // Source and target are the same units now. A write that cleared or freed the old text
        // before reading the new one would lose it.
        text->SetAsVariant(&value);
        EXPECT_EQ(text->GetAsString(nullptr), QString::fromUtf8(c.taken));
        // An empty text is stored as null, so there are no units to step over.
        if (*c.taken != 0) {
            text->GetAsVariant(&value, ds.GetRecordPtr(0));
            // Moved on by one unit, the source starts inside the target: "ко" must become "о",
            // which works only if the units are moved with the overlap in mind.
            value.m_value.p = static_cast<const char16_t*>(value.m_value.p) + 1;
            text->SetAsVariant(&value);
            EXPECT_EQ(text->GetAsString(nullptr), QString::fromUtf8(c.taken).mid(1));
        }
    }
}

// A field with room for short texts in the record: a text goes in or out
// of the record as its length changes, and every copy of a record (the
// edit's old values, undo, redo) keeps the text it had.
TEST(FieldTest, ShortTextsKeptInTheRecordThroughEditsAndUndo)
{
    // Room for 5 units: 4 characters and the terminator.
    const QString texts[] = {QStringLiteral("a"), QStringLiteral("абвг"), QStringLiteral("абвгд"),
                             QStringLiteral("длинный текст, не в записи"), QStringLiteral("ж"), QString()};
    // Of the texts above, "абвг" just fits with its terminator, while "абвгд" needs 6 units and is
    // the shortest that has to be kept outside the record.
    CICDataSet ds;
    auto* id = new CICFieldInt(&ds, QStringLiteral("Id"));
    ds.AddField(id);
    auto* text = new CICFieldVarChar(&ds, QStringLiteral("T"));
    text->SetInlineUnits(5);
    EXPECT_EQ(text->GetInlineUnits(), 5);
    ds.AddField(text);
    // Lies directly behind the text's room and is set to -1 in each row, so a text written past
    // its room would show up as a changed number here.
    ds.AddField(new CICFieldInt(&ds, QStringLiteral("After")));
    // Record info 5, Id 5, then the text with its info byte, 2 further bytes and 5 units of 2
    // bytes, then After with 5: 28 in all.
    EXPECT_EQ(ds.GetRecordSize(), 5 + 5 + 1 + 2 + 2 * 5 + 5);
    ds.CreateData(0);
    // Switched on before the rows are added; the Undo and Redo calls below depend on it.
    ds.EnableRollback(100);
    // Reads by record pointer, so checking a row does not move the cursor that the setters depend
    // on.
    auto read = [&](int row) { return text->GetAsString(ds.GetRecordPtr(row)); };
    for (const QString& t : texts) {
        ds.Append();
        id->SetAsInteger(ds.GetCurRecord());
        text->SetAsString(t);
        ds.GetField(2)->SetAsInteger(-1);
        ds.Post();
    }
    for (int row = 0; row < ds.GetNumRecords(); ++row) {
        SCOPED_TRACE(row);
        const QString& t = texts[row];
        EXPECT_EQ(read(row), t);
        EXPECT_EQ(text->GetIsNull(ds.GetRecordPtr(row)), t.isEmpty());
        EXPECT_EQ(ds.GetField(2)->GetAsInteger(ds.GetRecordPtr(row)), -1);
        // The pointer must lead to a terminated text whether it lies in the record or outside,
        // because fromUtf16 without a length reads up to the zero. An empty text gives null.
        const auto* units = static_cast<const char16_t*>(text->GetAsPointer(ds.GetRecordPtr(row)));
        EXPECT_EQ(units == nullptr, t.isEmpty());
        if (units != nullptr) {
            EXPECT_EQ(QString::fromUtf16(units), t);
        }
        CICVariant value;
        text->GetAsVariant(&value, ds.GetRecordPtr(row));
        EXPECT_EQ(value.GetText(), t);
    }

    // Each row rewritten with every other text: in, out, and back in.
    for (int row = 0; row < ds.GetNumRecords(); ++row) {
        for (const QString& t : texts) {
            SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(texts[row], t).toStdString());
            // Taken anew in each round, since the row keeps the text of the round before. Row 0
            // goes from "a" to "a", then to "абвг", then from "абвг" to "абвгд", where it leaves
            // the record.
            const QString before = read(row);
            ds.GotoRecord(row);
            ds.Edit();
            text->SetAsString(t);
            // Cancelled first, so the old text has to come back from the copy made by Edit; the
            // same change is then posted and goes through Undo and Redo instead.
            ds.Cancel();
            EXPECT_EQ(read(row), before);
            ds.Edit();
            text->SetAsString(t);
            ds.Post();
            EXPECT_EQ(read(row), t);
            ds.Undo();
            EXPECT_EQ(read(row), before);
            ds.Redo();
            EXPECT_EQ(read(row), t);
            EXPECT_EQ(text->GetIsNull(ds.GetRecordPtr(row)), t.isEmpty());
            EXPECT_EQ(ds.GetField(2)->GetAsInteger(ds.GetRecordPtr(row)), -1);
        }
    }
    // A copy of the set takes the room and the texts.
    CICDataSet copy;
    // The copy starts without fields, so MakeCopyOf has to bring the layout along with the rows.
    copy.MakeCopyOf(&ds, 0, ds.GetNumRecords() - 1);
    EXPECT_EQ(copy.GetRecordSize(), ds.GetRecordSize());
    for (int row = 0; row < ds.GetNumRecords(); ++row)
        EXPECT_EQ(copy.GetField(1)->GetAsString(copy.GetRecordPtr(row)), read(row));
}

// One row of the table: set writes to the current record of a fresh set, get reads the result back
// as text, and expected is that text in UTF-8. The name appears when the check fails.
struct Conversion
{
    const char* name;
    std::function<void(CTestDataSet&)> set;
    std::function<QString(CTestDataSet&)> get;
    const char* expected;
};

TEST(FieldTest, ConversionTable)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Some results join two
    // answers: "0.0" is the text "0." followed by a null flag of 0, "1.1" is "1." followed by the
    // boolean 1, and "F0" is "F" followed by the boolean 0. The fixed text has 10 bytes, which are
    // 5 units, and one of them is the terminator, so 4 characters remain.
    const Conversion cases[] = {
        {"int from 2.5", [](auto& d) { d.m_pId->SetAsDouble(2.5); }, [](auto& d) { return d.m_pId->GetAsString(nullptr); }, "3"},
        {"int from -2.5", [](auto& d) { d.m_pId->SetAsDouble(-2.5); }, [](auto& d) { return d.m_pId->GetAsString(nullptr); }, "-3"},
        {"int leading digits", [](auto& d) { d.m_pId->SetAsString(QStringLiteral("42abc")); }, [](auto& d) { return d.m_pId->GetAsString(nullptr); }, "42"},
        {"int from text without number", [](auto& d) { d.m_pId->SetAsString(QStringLiteral("x")); }, [](auto& d) { return d.m_pId->GetAsString(nullptr); }, "0"},
        {"double -2.5 as integer", [](auto& d) { d.m_pValue->SetAsDouble(-2.5); }, [](auto& d) { return QString::number(d.m_pValue->GetAsInteger(nullptr)); }, "-3"},
        {"double 3.0 shows point", [](auto& d) { d.m_pValue->SetAsDouble(3.0); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr); }, "3."},
        {"double 0.125", [](auto& d) { d.m_pValue->SetAsDouble(0.125); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr); }, "0.125"},
        {"double small in exponent form", [](auto& d) { d.m_pValue->m_bShowSmallValues = 1; d.m_pValue->SetAsDouble(0.000001); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr); }, "1.000000e-06"},
        {"double small without the flag", [](auto& d) { d.m_pValue->SetAsDouble(0.000001); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr); }, "0.000001"},
        {"double from empty text is 0", [](auto& d) { d.m_pValue->SetAsString(QString()); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr) + QString::number(d.m_pValue->GetIsNull(nullptr)); }, "0.0"},
        {"double boolean 1", [](auto& d) { d.m_pValue->SetAsBoolean(1); }, [](auto& d) { return d.m_pValue->GetAsString(nullptr) + QString::number(d.m_pValue->GetAsBoolean(nullptr)); }, "1.1"},
        {"double below 0.00001 is false", [](auto& d) { d.m_pValue->SetAsDouble(0.000009); }, [](auto& d) { return QString::number(d.m_pValue->GetAsBoolean(nullptr)); }, "0"},
        {"fixed text of 10 bytes keeps 4", [](auto& d) { d.m_pCode->SetAsString(QStringLiteral("abcdefghij")); }, [](auto& d) { return d.m_pCode->GetAsString(nullptr); }, "abcd"},
        {"text from integer", [](auto& d) { d.m_pName->SetAsInteger(-7); }, [](auto& d) { return d.m_pName->GetAsString(nullptr); }, "-7"},
        {"text from double", [](auto& d) { d.m_pName->SetAsDouble(1.5); }, [](auto& d) { return d.m_pName->GetAsString(nullptr); }, "1.500000"},
        {"text boolean", [](auto& d) { d.m_pName->SetAsBoolean(0); }, [](auto& d) { return d.m_pName->GetAsString(nullptr) + QString::number(d.m_pName->GetAsBoolean(nullptr)); }, "F0"},
        {"text as number", [](auto& d) { d.m_pName->SetAsString(QStringLiteral(" 12.5kg")); }, [](auto& d) { return QString::number(d.m_pName->GetAsDouble(nullptr)) + "/" + QString::number(d.m_pName->GetAsInteger(nullptr)); }, "12.5/12"},
        {"shorter text reuses the buffer", [](auto& d) { d.m_pName->SetAsString(QStringLiteral("long text")); d.m_pName->SetAsString(QStringLiteral("ab")); }, [](auto& d) { return d.m_pName->GetAsString(nullptr); }, "ab"},
    };
    for (const Conversion& c : cases) {
        // A new set for each case, because settings stay on the field: m_bShowSmallValues, set by
        // one case, would change the result of the next.
        CTestDataSet ds;
        // Gives the setters a current record to write to; without one they throw.
        ds.AddRow(1);
        c.set(ds);
        EXPECT_EQ(c.get(ds).toStdString(), c.expected) << c.name;
    }
}

// A null value reads as true when asked for a boolean, although the same value reads as 0 when
// asked for a number. Code that treats null as false has to ask GetIsNull first.
TEST(FieldTest, NullValuesReadAsTrueZeroAndEmpty)
{
    CTestDataSet ds;
    ds.Append();
    // The casts give the list one element type; the fields are of different classes.
    for (CICField* field : {static_cast<CICField*>(ds.m_pId), static_cast<CICField*>(ds.m_pValue),
                            static_cast<CICField*>(ds.m_pName), static_cast<CICField*>(ds.m_pCode)}) {
        EXPECT_EQ(field->GetIsNull(nullptr), 1);
        EXPECT_EQ(field->GetAsBoolean(nullptr), 1);
        EXPECT_EQ(field->GetAsInteger(nullptr), 0);
        EXPECT_EQ(field->GetAsDouble(nullptr), 0.0);
        EXPECT_TRUE(field->GetAsString(nullptr).isEmpty());
    }
    // Empty text: the integer becomes null; a null text stays null and owns
    // no buffer.
    ds.m_pId->SetAsInteger(5);
    // Differs from the double field, where an empty text stores 0 and not null, as the conversion
    // table shows.
    ds.m_pId->SetAsString(QString());
    EXPECT_EQ(ds.m_pId->GetIsNull(nullptr), 1);
    ds.m_pName->SetAsString(QString());
    EXPECT_EQ(ds.m_pName->GetIsNull(nullptr), 1);
    EXPECT_EQ(ds.m_pName->GetAsPointer(nullptr), nullptr);
    // Gives the field a text first, so the empty one that follows has to turn a stored value back
    // into null with no pointer left.
    ds.m_pName->SetAsString(QStringLiteral("x"));
    ds.m_pName->SetAsString(QString());
    EXPECT_EQ(ds.m_pName->GetIsNull(nullptr), 1);
    EXPECT_EQ(ds.m_pName->GetAsPointer(nullptr), nullptr);
    ds.Post();
}

// The two comparisons of doubles differ widely in tolerance. Compare, used between records, takes
// 1.0 and 1.00009 as equal but not 1.0002; IsEqualTo, used against a variant, accepts a difference
// of 5e-10 and rejects 2e-9.
TEST(FieldTest, CompareAndIsEqualToTolerances)
{
    CTestDataSet ds;
    ds.AddRow(1);
    ds.AddRow(2);
    BYTE* a = ds.GetRecordPtr(0);
    BYTE* b = ds.GetRecordPtr(1);
    // Writes one value to each row and leaves the cursor on row 1. No rows are added, so the
    // pointers a and b stay usable throughout.
    auto setValues = [&](double va, double vb) {
        ds.GotoRecord(0);
        ds.m_pValue->SetAsDouble(va);
        ds.GotoRecord(1);
        ds.m_pValue->SetAsDouble(vb);
    };
    setValues(1.0, 1.00009);
    EXPECT_EQ(ds.m_pValue->Compare(a, b, nullptr), 0);
    setValues(1.0, 1.0002);
    EXPECT_EQ(ds.m_pValue->Compare(a, b, nullptr), -1);
    EXPECT_EQ(ds.m_pValue->Compare(b, a, nullptr), 1);

    // IsEqualTo takes no record and reads the current one, so the cursor has to be on row 0, which
    // holds 1.0.
    ds.GotoRecord(0);
    CICVariant v;
    v = 1.0 + 5e-10;
    EXPECT_EQ(ds.m_pValue->IsEqualTo(&v), 1);
    v = 1.0 + 2e-9;
    EXPECT_EQ(ds.m_pValue->IsEqualTo(&v), 0);

    // For integers just the sign is checked, unlike the exact -1 and 1 expected of doubles and
    // texts.
    EXPECT_LT(ds.m_pId->Compare(a, b, nullptr), 0);
    ds.GotoRecord(0);
    // "B" is code unit 66 and "a" is 97; an order that ignored case would put them the other way
    // round.
    ds.m_pName->SetAsString(QStringLiteral("B"));
    ds.GotoRecord(1);
    ds.m_pName->SetAsString(QStringLiteral("a"));
    EXPECT_EQ(ds.m_pName->Compare(a, b, nullptr), -1);   // by code unit: "B" < "a"
}

TEST(FieldTest, ObjectFieldOwnsCopiesAndSortsNullsLast)
{
    const int live = CTestObject::s_live;
    {
        CTestDataSet ds;
        // Row 0 holds an object with value 5, row 1 has none. The null sorts behind the object
        // whichever side it is passed on, and two nulls are equal.
        ds.AddRow(1, QString(), 5);
        ds.AddRow(2);
        BYTE* a = ds.GetRecordPtr(0);
        BYTE* b = ds.GetRecordPtr(1);
        EXPECT_EQ(ds.m_pObject->Compare(a, b, nullptr), -1);
        EXPECT_EQ(ds.m_pObject->Compare(b, a, nullptr), 1);
        EXPECT_EQ(ds.m_pObject->Compare(b, b, nullptr), 0);
        CICVariant any;
        EXPECT_EQ(ds.m_pObject->IsEqualTo(&any), 1);
        EXPECT_EQ(ds.m_pRow->IsEqualTo(&any), 1);

        // A variant's object is copied, never taken.
        CICVariant value;
        // The variant just points to the object of row 0, which keeps owning it; a second object
        // appears when SetAsVariant clones it into row 1.
        ds.m_pObject->GetAsVariant(&value, a);
        ds.GotoRecord(1);
        ds.m_pObject->SetAsVariant(&value);
        auto* copy = static_cast<CTestObject*>(ds.m_pObject->GetAsPointer(b));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, value.GetObject());
        EXPECT_EQ(copy->m_value, 5);
        EXPECT_EQ(CTestObject::s_live, live + 2);
        // Taking a new object deletes the old one.
        ds.m_pObject->SetAsPointer(new CTestObject(9));
        // Unchanged at two: object 9 came in and the clone it replaced was deleted.
        EXPECT_EQ(CTestObject::s_live, live + 2);
        // Clearing deletes the owned object as well, which leaves the one in row 0 for the set to
        // free at the end of the block.
        ds.m_pObject->Clear();
        EXPECT_EQ(CTestObject::s_live, live + 1);
    }
    EXPECT_EQ(CTestObject::s_live, live);
}

TEST(FieldTest, CaptionFollowsNameOnlyWhileEmpty)
{
    // The constructor fills the caption from the name, so the later rename finds it taken and
    // leaves it alone.
    CICFieldInt field(QStringLiteral("A"));
    EXPECT_EQ(field.GetDisplayLabel(), QStringLiteral("A"));
    field.SetFieldName(QStringLiteral("B"));
    EXPECT_EQ(field.GetDisplayLabel(), QStringLiteral("A"));
    CICFieldInt unnamed;
    unnamed.SetFieldName(QStringLiteral("C"));
    EXPECT_EQ(unnamed.GetDisplayLabel(), QStringLiteral("C"));

    // A caption given by its string id is the string, named before or after,
    // also in a copy; a caption text given later replaces it.
    ASSERT_EQ(kv::LoadStr(4771), QStringLiteral("Имя"));
    CICFieldInt byId(QStringLiteral("D"));
    // The unsigned suffix picks the overload that takes a string id.
    byId.SetDisplayLabel(4771u);
    byId.SetFieldName(QStringLiteral("E"));
    CICFieldInt copy;
    copy.CopyData(&byId);
    EXPECT_EQ(byId.GetDisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(copy.GetDisplayLabel(), QStringLiteral("Имя"));
    // Sets the caption by id once more, so that the text given next has to displace an id and not
    // an earlier text.
    byId.SetDisplayLabel(4771u);
    byId.SetDisplayLabel(QStringLiteral("F"));
    EXPECT_EQ(byId.GetDisplayLabel(), QStringLiteral("F"));
    // Here the caption comes before any name; the field must count it as filled, or naming it "G"
    // would overwrite it.
    CICFieldInt idFirst;
    idFirst.SetDisplayLabel(4771u);
    idFirst.SetFieldName(QStringLiteral("G"));
    EXPECT_EQ(idFirst.GetDisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(CICFieldPClass().GetVisible(), 0);
    EXPECT_EQ(CICFieldInt().GetVisible(), 1);
}

TEST(FieldTest, ShowStringAndRawData)
{
    CTestDataSet ds;
    ds.AddRow(1);
    ds.AddRow(2);
    // The text is worked out from the row number in the record and counts from 1; nothing is
    // stored for it.
    EXPECT_EQ(ds.m_pRow->GetAsString(ds.GetRecordPtr(0)), QStringLiteral("1"));
    EXPECT_EQ(ds.GetRowNum(ds.GetRecordPtr(1)), QStringLiteral("2"));
    ds.GotoRecord(0);
    EXPECT_EQ(ds.GetRowNum(nullptr), QStringLiteral("1"));
    CICVariant v;
    // Starts with a value, so that type 0 afterwards proves that GetAsVariant emptied the variant
    // and did not merely leave it alone.
    v = 3;
    ds.m_pRow->GetAsVariant(&v, nullptr);
    EXPECT_EQ(v.GetType(), 0);

    CICDataSet raw;
    auto* field = new CICFieldRawData(&raw, QStringLiteral("Raw"));
    field->SetSize(3);
    raw.AddField(field);
    raw.CreateData(2);
    // The second byte decides, 0x80 against 0x81. The third byte would give the opposite order, so
    // the comparison must stop at the first difference.
    const BYTE low[3] = {1, 0x80, 3};
    const BYTE high[3] = {1, 0x81, 0};
    raw.GotoRecord(0);
    // The bytes are copied into the record; the cast is there because the parameter is not const.
    field->SetAsPointer(const_cast<BYTE*>(low));
    raw.GotoRecord(1);
    field->SetAsPointer(const_cast<BYTE*>(high));
    EXPECT_EQ(field->Compare(raw.GetRecordPtr(0), raw.GetRecordPtr(1), nullptr), -1);
    CICVariant bytes;
    // The cursor is still on row 1, so these bytes are compared with the ones just stored there.
    bytes.SetPointer(ftRawData, high);
    EXPECT_EQ(field->IsEqualTo(&bytes), 1);
    // The offset of a field leads to its info byte, and the data starts one byte later.
    EXPECT_EQ(field->GetAsPointer(raw.GetRecordPtr(0)) == raw.GetRecordPtr(0) + field->GetDataOffset() + 1, true);
}

} // namespace
