// Objects held by records: every record owns its own object, also when the
// archive gives one object back to several readers.

#include "tabulon/tests/fixtures.h"

#include "platform/archive.h"
#include "tabulon/fieldpclass.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class CClassObjectSet : public CICDataSet
{
public:
    CClassObjectSet() { m_pObject = static_cast<CICFieldPClass*>(AddField(new CICFieldPClass(this, QStringLiteral("Object")))); }
    CTestObject* Object(int row) const
    {
        return dynamic_cast<CTestObject*>(static_cast<CICDataObject*>(m_pObject->GetAsPointer(GetRecordPtr(row))));
    }
    CICFieldPClass* m_pObject;
};

// The second data set of the archive refers back to the object the first
// one read: it gets a copy, and deleting both sets frees each object once.
TEST(PClassFieldTest, BackReferenceAcrossDataSetsGivesACopy)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/dataset_object_crossref.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const int live = CTestObject::s_live;
    {
        auto first = std::make_unique<CClassObjectSet>();
        auto second = std::make_unique<CClassObjectSet>();
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            CArchive ar(&buffer, CArchive::load);
            first->Serialize(ar);
            second->Serialize(ar);
        }
        ASSERT_EQ(first->GetNumRecords(), 1);
        ASSERT_EQ(second->GetNumRecords(), 1);
        ASSERT_NE(first->Object(0), nullptr);
        ASSERT_NE(second->Object(0), nullptr);
        EXPECT_NE(first->Object(0), second->Object(0));
        EXPECT_EQ(first->Object(0)->m_value, 5);
        EXPECT_EQ(second->Object(0)->m_value, 5);
        EXPECT_EQ(CTestObject::s_live, live + 2);
        first.reset();
        EXPECT_EQ(second->Object(0)->m_value, 5);   // still its own
    }
    EXPECT_EQ(CTestObject::s_live, live);
}

} // namespace
