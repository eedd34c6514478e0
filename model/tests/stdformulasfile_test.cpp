// Standard formula sets: a saved set reopens with its rows, table, units
// and size-sign reference; the stored bytes follow the documented layout;
// version 1 gets ";" for ","; a bad file changes nothing, one that breaks
// off keeps what was read before the break.

#include "model/stdformulasfile.h"

#include "model/formulas.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "model/tests/modeltestsupport.h"
#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "tabulon/field.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Each test writes a set through SaveStandardFormulas or as raw bytes to a temporary folder, reads
// it back with LoadStandardFormulas into separate objects, and compares the two. The fixture
// supplies the source: two formula rows, a table on the second, units index 1 and a named
// size-sign reference. Messages go to a recording service shared between loads, so it is cleared
// before messages are counted. GoogleTest builds a new fixture per test, so edits to the source
// members do not leak into the next test.
class StdFormulasFileTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        // The override replaces the base fixture's SetUp, so it has to be called explicitly.
        ModelPiecesFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_formulas.RecreateData(0);
        m_formulas.AppendFormula(QStringLiteral("Ширина спинки"), QStringLiteral("Шс"), QStringLiteral("Ог/4+1,5"));
        m_formulas.AppendFormula(QStringLiteral("Таблица"), QStringLiteral("T1"), QStringLiteral("T(Ог;)"));
        auto table = std::make_unique<CICTableVar>();
        table->SetParam1Name(QStringLiteral("Ог"));
        table->SetDimensions(2, 1);
        table->SetRowHeader(0, QStringLiteral("88"));
        table->SetCell(1, 0, QStringLiteral("3"));
        // Index 1 is the row appended second, the one whose formula is T(Ог;), so the table must
        // be attached after both rows exist. The move hands over ownership, and table is empty
        // afterwards.
        SetFormulaTable(m_formulas, 1, std::move(table));
        m_formulas.SetUnitsIndex(1);
        m_set.m_strName = QStringLiteral("Женский");
        m_set.SetIndex(CICModelLadderon::baseSize, 2);
    }
    // Names go through the same path function as the product code, which adds the .stdfrm
    // extension.
    QString Path(const char* name) const { return StandardFormulasPath(m_dir.path(), QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    CICFormulas m_formulas;
    CICModelLadderon m_set;
};

TEST_F(StdFormulasFileTest, SavedSetReopensWithRowsTableUnitsAndSet)
{
    const QString path = Path("Платья");
    SaveStandardFormulas(m_formulas, m_set, path);
    EXPECT_TRUE(QFileInfo(path).isFile());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.left(11), QByteArray("kvstdformul"));
    // The head is 11 signature bytes, a 2-byte version at offset 11 and 4 bytes of units at offset
    // 13, low byte first. The explicit lengths matter: without them QByteArray would stop at the
    // first zero byte.
    EXPECT_EQ(bytes.mid(11, 2), QByteArray("\x02\x00", 2));
    EXPECT_EQ(bytes.mid(13, 4), QByteArray("\x01\x00\x00\x00", 4));

    CICFormulas read;
    CICModelLadderon set;
    ASSERT_EQ(LoadStandardFormulas(read, set, path), 1);
    ASSERT_EQ(read.GetNumRecords(), 2);
    EXPECT_EQ(read.GetText(0, CICFormulas::fldName), QStringLiteral("Ширина спинки"));
    // The decimal comma must survive here, since only version 1 files have their commas turned
    // into semicolons.
    EXPECT_EQ(read.GetText(0, CICFormulas::fldFormula), QStringLiteral("Ог/4+1,5"));
    ASSERT_NE(read.GetTable(1), nullptr);
    EXPECT_EQ(read.GetTable(1)->GetCell(1, 0), QStringLiteral("3"));
    EXPECT_EQ(read.GetUnitsIndex(), 1);
    EXPECT_EQ(set.m_strName, QStringLiteral("Женский"));
    EXPECT_EQ(set.GetIndex(CICModelLadderon::baseSize), 2);
}

TEST_F(StdFormulasFileTest, VersionOneGetsSemicolons)
{
    const QString path = Path("v1");
    SaveStandardFormulas(m_formulas, m_set, path);
    m_formulas.GotoRecord(0);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("max(Ог,Шс)"));
    m_formulas.Post();
    // Version 1 stores 8-bit texts: write the table that way behind a
    // version-1 head.
    QByteArray bytes("kvstdformul\x01\x00\x02\x00\x00\x00", 17);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store);
            m_formulas.m_bStoreUnicode = 0;
            m_formulas.Serialize(ar);
            m_set.m_bUnicode = 0;
            m_set.Serialize(ar);
            // The archive must pass its data on before buffer.data() is read below; the inner
            // block also ends its life first.
            ar.Flush();
        }
        // The 17-byte head carries units 2 while the fixture has 1, so the units check below shows
        // that the value came from the head.
        out.write(bytes + buffer.data());
    }
    CICFormulas read;
    CICModelLadderon set;
    ASSERT_EQ(LoadStandardFormulas(read, set, path), 1);
    EXPECT_EQ(read.GetText(0, CICFormulas::fldFormula), QStringLiteral("max(Ог;Шс)"));
    EXPECT_EQ(read.GetUnitsIndex(), 2);
}

TEST_F(StdFormulasFileTest, BadFilesLeaveTheTableAsItWasOrKeepWhatWasRead)
{
    const QString good = Path("good");
    SaveStandardFormulas(m_formulas, m_set, good);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // rows: what the table holds after the read (1 = as it was); units the
    // same; the set keeps its name unless its reference was read whole.
    struct Case { const char* name; QByteArray bytes; int shown; int result; int rows; int units; };
    // Writing through the index detaches this copy, so bytes stays intact for the other cases.
    QByteArray badVersion = bytes;
    badVersion[11] = 3;
    // A rejected head gives one message and result 0, while a broken-off file gives no message and
    // result 1. In the last case 14 bytes are the signature, the version and just one of the four
    // units bytes.
    const Case cases[] = {
        {"signature", QByteArray("kvstdformuX") + bytes.mid(11), 1, 0, 1, 3},
        {"version", badVersion, 1, 0, 1, 3},
        // Broken off inside the set reference: the rows and units were read.
        {"cut", bytes.left(bytes.size() - 5), 0, 1, 2, 1},
        // Broken off inside the units: nothing was read.
        {"head", bytes.left(14), 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        const QString path = Path(c.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        CICFormulas kept;
        kept.RecreateData(0);
        // One row and units 3 differ from the file's two rows and units 1, so a kept table can be
        // told from a loaded one.
        kept.AppendFormula(QString(), QStringLiteral("X"), QStringLiteral("1"));
        kept.SetUnitsIndex(3);
        CICModelLadderon set;
        set.m_strName = QStringLiteral("Старый");
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(LoadStandardFormulas(kept, set, path), c.result) << c.name;
        EXPECT_EQ(Shown().size(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(Shown().front().text, QStringLiteral("Invalid stdformul file version!"));
        }
        EXPECT_EQ(kept.GetNumRecords(), c.rows) << c.name;
        EXPECT_EQ(kept.GetUnitsIndex(), c.units) << c.name;
        if (c.rows == 2)
            EXPECT_EQ(kept.GetText(0, CICFormulas::fldDef), QStringLiteral("Шс")) << c.name;
        // This holds for the cut file too: its rows are loaded, but the reference lacks its last 5
        // bytes, so the old name stays.
        EXPECT_EQ(set.m_strName, QStringLiteral("Старый")) << c.name;
    }
    // A missing file: its message, then the silent abort.
    CICFormulas kept;
    CICModelLadderon set;
    kv::CurrentRecordingService()->Clear();
    EXPECT_THROW(LoadStandardFormulas(kept, set, Path("нет")), CUserException);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().front().text, QStringLiteral("file") + Path("нет") + QStringLiteral("not exist"));
}

TEST_F(StdFormulasFileTest, AnEmptyNameWritesOnlyTheExtension)
{
    EXPECT_TRUE(StandardFormulasPath(m_dir.path(), QString()).endsWith(QStringLiteral("/.stdfrm")));
    // A folder that cannot be made: message 2143 as a program error.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    // Opening creates a plain file where the path below needs a folder, so file/sub cannot be
    // made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        SaveStandardFormulas(m_formulas, m_set, m_dir.filePath(QStringLiteral("file/sub/x.stdfrm")));
        FAIL();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
    }
}

} // namespace
