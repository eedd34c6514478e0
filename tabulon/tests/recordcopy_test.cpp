// Records copied block by block (CopyRecordsOf, MakeCopyOfCopy): the same
// set as the archive, or the row-by-row copy, would make, owning its own
// texts and objects.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"
#include "tabulon/dataindex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The test set with a calculated value, a text kept in the record, a
// folder reference and a link into the set itself.
class CCopySet : public CTestDataSet
{
public:
    CCopySet()
    {
        m_pCalc = static_cast<CICFieldDouble*>(AddField(new CICFieldDouble(this, QStringLiteral("Calc"))));
        m_pCalc->SetFieldKind(fkCalculated);
        auto* inl = new CICFieldVarChar(this, QStringLiteral("Short"));
        inl->SetInlineUnits(6);
        m_pShort = static_cast<CICFieldVarChar*>(AddField(inl));
        m_pFolder = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Folder"))));
        SetFolderField(m_pFolder);
        m_pLink = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Link"))));
    }

    CICFieldDouble* m_pCalc;
    CICFieldVarChar* m_pShort;
    CICFieldRecordRef* m_pFolder;
    CICFieldRecordRef* m_pLink;
};

// Rows 0..4: texts short and long, objects, a comment, a selection, a
// folder (row 3) holding row 4, a calculated value, a link from row 0 to
// the later row 4.
void Fill(CCopySet& set)
{
    set.RecreateData(0);
    for (int i = 0; i < 5; ++i) {
        set.AddRow(i, i == 2 ? QString() : QStringLiteral("name %1 %2").arg(i).arg(QString(40 * i, QLatin1Char('x'))),
                   i % 2 == 0 ? 100 + i : -1);
        set.Edit();
        set.m_pValue->SetAsDouble(i * 1.25);
        set.m_pCode->SetAsString(QStringLiteral("c%1").arg(i));
        set.m_pShort->SetAsString(i == 4 ? QStringLiteral("too long here") : QStringLiteral("s%1").arg(i));
        set.m_pCalc->SetAsDouble(7.0);
        set.Post();
    }
    set.CommentRecord(2);
    set.SelectRecord(4);
    set.MakeFolderRecord(3);
    set.AddRecToFolder(4, 3);
    set.GotoRecord(0);
    set.Edit();
    set.m_pLink->SetAsPointer(set.GetRecordPtr(4));
    set.Post();
}

int ObjectValue(CICField* field, BYTE* record)
{
    auto* object = static_cast<CTestObject*>(static_cast<CICFieldPClass*>(field)->GetObject(record));
    return object != nullptr ? object->m_value : -1;
}

// Cursor, states and every field of every record alike; references point
// at the same rows, each into its own set. (A row-by-row copy makes its
// fields anew: they are found by position.)
void ExpectSameSets(CICDataSet& a, CICDataSet& b)
{
    ASSERT_EQ(a.GetNumRecords(), b.GetNumRecords());
    EXPECT_EQ(a.GetCurRecord(), b.GetCurRecord());
    EXPECT_EQ(a.GetState(), b.GetState());
    for (int row = 0; row < a.GetNumRecords(); ++row) {
        SCOPED_TRACE(row);
        BYTE* ra = a.GetRecordPtr(row);
        BYTE* rb = b.GetRecordPtr(row);
        EXPECT_EQ(a.GetRecordInfo(row), b.GetRecordInfo(row));
        for (int j = 0; j < a.GetNumFields(); ++j) {
            SCOPED_TRACE(a.GetField(j)->GetFieldName().toStdString());
            CICField* fa = a.GetField(j);
            CICField* fb = b.GetField(j);
            if (fa->GetFieldKind() == fkShow)
                continue;
            ASSERT_EQ(fa->GetIsNull(ra), fb->GetIsNull(rb));
            if (fa->GetIsNull(ra))
                continue;
            if (fa->GetFieldType() == ftPClass)
                EXPECT_EQ(ObjectValue(fa, ra), ObjectValue(fb, rb));
            else if (fa->GetFieldType() == ftRecordRef)
                EXPECT_EQ(tabulon::RecordRow(static_cast<BYTE*>(fa->GetAsPointer(ra))),
                          tabulon::RecordRow(static_cast<BYTE*>(fb->GetAsPointer(rb))));
            else
                EXPECT_EQ(fa->GetAsString(ra), fb->GetAsString(rb));
        }
    }
}

TEST(RecordCopyTest, CopiedRecordsAreTheLoadedOnesAndTheirOwn)
{
    const int live = CTestObject::s_live;
    {
        auto source = std::make_unique<CCopySet>();
        Fill(*source);
        CCopySet loaded;
        Load(loaded, Store(*source));
        CCopySet copy;
        copy.CopyRecordsOf(*source);
        ExpectSameSets(copy, loaded);
        // The calculated value is not stored: gone in both.
        EXPECT_EQ(copy.m_pCalc->GetIsNull(copy.GetRecordPtr(0)), 1);
        EXPECT_EQ(copy.GetFolderRec(4), 3);
        EXPECT_EQ(copy.m_pFolder->GetAsPointer(copy.GetRecordPtr(4)), copy.GetRecordPtr(3));
        EXPECT_EQ(copy.m_pLink->GetAsPointer(copy.GetRecordPtr(0)), copy.GetRecordPtr(4));
        EXPECT_NE(copy.m_pObject->GetObject(copy.GetRecordPtr(0)), source->m_pObject->GetObject(source->GetRecordPtr(0)));
        EXPECT_EQ(CTestObject::s_live, live + 9);

        // Nothing of the source's is left in the copy (the sanitizers see a
        // shared text or object), and the copy edits as any set.
        source.reset();
        ExpectSameSets(copy, loaded);
        copy.GotoRecord(4);
        copy.Edit();
        copy.m_pName->SetAsString(QStringLiteral("edited"));
        copy.m_pShort->SetAsString(QStringLiteral("e"));
        copy.Post();
        EXPECT_EQ(copy.Name(4), QStringLiteral("edited"));
    }
    EXPECT_EQ(CTestObject::s_live, live);
}

TEST(RecordCopyTest, EmptySourceAndOtherFields)
{
    // An empty source gives the one empty record a load gives.
    CCopySet empty;
    empty.RecreateData(0);
    CCopySet copy;
    Fill(copy);
    copy.CopyRecordsOf(empty);
    CCopySet loaded;
    Load(loaded, Store(empty));
    ExpectSameSets(copy, loaded);
    EXPECT_EQ(copy.GetNumRecords(), 1);

    // Fields that differ are refused; the set keeps its records.
    CCopySet target;
    Fill(target);
    CTestDataSet fewer;
    fewer.AddRow(1);
    EXPECT_THROW(target.CopyRecordsOf(fewer), CInvalidArgException);
    CCopySet expected;
    Fill(expected);
    ExpectSameSets(target, expected);
}

TEST(RecordCopyTest, IndexEntriesOfACopyAreCopied)
{
    for (bool text : {true, false}) {
        SCOPED_TRACE(text);
        CCopySet live;
        Fill(live);
        live.GotoRecord(0);
        live.Edit();
        live.m_pName->SetAsString(QStringLiteral("dup"));
        live.Post();
        live.GotoRecord(3);
        live.Edit();
        live.m_pName->SetAsString(QStringLiteral("dup"));
        live.m_pId->SetAsInteger(1);
        live.Post();
        // Row 2 is a comment: never in the index.
        live.GotoRecord(2);
        live.Edit();
        live.m_pName->SetAsString(QStringLiteral("hidden"));
        live.Post();
        const QString longName = live.Name(4);
        CCopySet first;
        CCopySet second;
        for (CCopySet* set : {&first, &second}) {
            if (text)
                set->CreateStringIndex(set->m_pName);
            else
                set->CreateIntIndex(set->m_pId);
        }
        first.CopyRecordsOf(live);
        second.CopyRecordsOf(first, true);
        ExpectSameSets(second, first);
        // Found as a refresh finds them, among the copy's own records.
        second.GetIndex()->RefreshData();
        const QString keys[] = {QStringLiteral("dup"), QStringLiteral("hidden"), longName, QStringLiteral("none")};
        const int ids[] = {1, 2, 4, 9};
        for (int k = 0; k < 4; ++k) {
            const QString& key = keys[k];
            CICVariant value;
            if (text)
                value.SetTextRef(key);
            else
                value = ids[k];
            CCopySet fresh;
            if (text)
                fresh.CreateStringIndex(fresh.m_pName);
            else
                fresh.CreateIntIndex(fresh.m_pId);
            fresh.CopyRecordsOf(first, true);
            BYTE* found = fresh.GetIndex()->FindRecord(&value);
            BYTE* refreshed = second.GetIndex()->FindRecord(&value);
            EXPECT_EQ(found != nullptr ? tabulon::RecordRow(found) : -1,
                      refreshed != nullptr ? tabulon::RecordRow(refreshed) : -1)
                << key.toStdString();
            if (found != nullptr) {
                EXPECT_EQ(found, fresh.GetRecordPtr(tabulon::RecordRow(found)));
            }
        }
    }
}

TEST(RecordCopyTest, CopyOfACopyIsTheRowByRowCopy)
{
    CCopySet live;
    Fill(live);
    CCopySet once;
    once.MakeCopyOf(&live, 0, live.GetNumRecords() - 1);
    CCopySet rowByRow;
    rowByRow.MakeCopyOf(&once, 0, once.GetNumRecords() - 1);
    CCopySet copied;
    copied.MakeCopyOfCopy(once);
    ExpectSameSets(copied, rowByRow);
    EXPECT_EQ(copied.GetModified(), rowByRow.GetModified());
    EXPECT_NE(copied.GetFolderField(), nullptr);
    EXPECT_EQ(copied.GetFolderRec(4), 3);
    EXPECT_EQ(copied.GetField(9)->GetAsPointer(copied.GetRecordPtr(0)), copied.GetRecordPtr(4));

    // An empty source leaves no record, as the row-by-row copy does.
    CCopySet none;
    none.RecreateData(0);
    CCopySet emptyCopy;
    emptyCopy.MakeCopyOfCopy(none);
    EXPECT_EQ(emptyCopy.GetNumRecords(), 0);
}

// Two fixed texts of five characters side by side, or a variable text and
// a fixed one.
class CTextsSet : public CICDataSet
{
public:
    explicit CTextsSet(bool variableFirst)
    {
        if (variableFirst) {
            AddField(new CICFieldVarChar(this, QStringLiteral("First")));
        } else {
            auto* first = new CICFieldChar(this, QStringLiteral("First"));
            first->SetSize(10);
            AddField(first);
        }
        auto* second = new CICFieldChar(this, QStringLiteral("Second"));
        second->SetSize(10);
        AddField(second);
        CreateData(0);
    }
    QString Text(int field, int row) { return GetField(field)->GetAsString(GetRecordPtr(row)); }
    using CICDataSet::AppendCopiedRows;
};

// A fixed text that fills its field without a terminating zero, as a
// damaged file leaves it, is read within its field by every copy into
// another table: a variable text, a fixed one, and by a variant.
TEST(RecordCopyTest, FixedTextsAreReadWithinTheirField)
{
    CTextsSet source(false);
    source.Append();
    source.GetField(0)->SetAsString(QStringLiteral("a"));
    source.GetField(1)->SetAsString(QStringLiteral("yyyy"));
    source.Post();
    BYTE* record = source.GetRecordPtr(0);
    std::memcpy(source.GetField(0)->GetPData(record), u"xxxxx", 10);
    EXPECT_EQ(source.Text(0, 0), QStringLiteral("xxxxx"));

    CICVariant value;
    source.GetData(0, 0, &value);
    EXPECT_EQ(value.GetText(), QStringLiteral("xxxxx"));
    QString spare;
    EXPECT_EQ(value.GetTextView(spare), QStringLiteral("xxxxx"));

    for (const bool variable : {true, false}) {
        SCOPED_TRACE(variable);
        CTextsSet target(variable);
        target.AppendCopiedRows(&source, 0, 0);
        ASSERT_EQ(target.GetNumRecords(), 1);
        // A fixed field keeps what it has room for.
        EXPECT_EQ(target.Text(0, 0), variable ? QStringLiteral("xxxxx") : QStringLiteral("xxxx"));
        EXPECT_EQ(target.Text(1, 0), QStringLiteral("yyyy"));
        target.Append();
        target.GetField(0)->SetAsVariant(&value);
        target.Post();
        EXPECT_EQ(target.Text(0, 1), target.Text(0, 0));
    }
}

} // namespace
