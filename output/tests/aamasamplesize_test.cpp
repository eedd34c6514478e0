// AAMA DXF files that name no sample size, as several outside programs
// write them: pieces of one size are of the sample size, so that the minimal
// rule table is written for it and a rule table for it grades them; and what
// a file holds, shown before its import row is written.

#include "output/aamarules.h"
#include "output/dxfpieces.h"
#include "output/dxfreader.h"

#include "draft/detalmodel.h"
#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray DataFile(const char* name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The first occurrence of a text replaced.
QByteArray ReplacedOnce(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    return at < 0 ? bytes : bytes.replace(at, from.size(), to);
}

class AamaSampleSizeTest : public ::testing::Test
{
protected:
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }
    QStringList Blocks() const
    {
        QStringList out;
        for (const auto& b : m_dxf.m_arBlocks)
            out << b->m_strPieceName + QLatin1Char(' ') + b->m_strSize;
        return out;
    }

    QTemporaryDir m_dir;
    CICDxf m_dxf;
};

TEST_F(AamaSampleSizeTest, PiecesOfOneSizeGiveTheSampleSizeTheFileDoesNotName)
{
    const QByteArray unnamed = DataFile("aama_no_sample.dxf");
    const QByteArray entities = DataFile("aama_entities.dxf");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* sample;
    } cases[] = {
        {"blocks of size M", unnamed, "M"},
        {"no size anywhere", QByteArray(unnamed).replace("SIZE: M", "NOTE: M"), ""},
        {"two sizes", ReplacedOnce(unnamed, "SIZE: M", "SIZE: L"), ""},
        {"pieces among the entities", ReplacedOnce(entities, "SAMPLE SIZE: M", "STYLE NAME: X"), "M"},
        {"the annotation wins", ReplacedOnce(unnamed, "STYLE NAME: TROUSERS", "SAMPLE SIZE: L"), "L"},
    };
    for (const Case& c : cases) {
        CICDxf dxf;
        ASSERT_EQ(dxf.Read(Write(QStringLiteral("case.dxf"), c.bytes)), 1) << c.what;
        EXPECT_EQ(dxf.m_strSampleSize, QString::fromLatin1(c.sample)) << c.what;
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(AamaSampleSizeTest, MinimalTableAndTheRowReadThePiecesInTheirSize)
{
    const QString path = Write(QStringLiteral("trousers.dxf"), DataFile("aama_no_sample.dxf"));
    ASSERT_EQ(m_dxf.Read(path), 1);
    EXPECT_EQ(m_dxf.m_arAnnotations.size(), 4);
    ASSERT_EQ(m_dxf.WriteEmptyRuleTable(m_dir.filePath(QStringLiteral("trousers.rul"))), 1);
    CICDxfRuleTable table;
    ASSERT_EQ(table.Read(m_dir.filePath(QStringLiteral("trousers.rul"))), 1);
    EXPECT_EQ(table.m_arSizes, QStringList{QStringLiteral("M")});
    EXPECT_EQ(table.m_strSampleSize, QStringLiteral("M"));

    // What the import row reads: one trio M with both pieces, nothing said.
    std::vector<kv::ops::ImportedTrio> trios;
    kv::ReadDxfTrios(path, kv::DxfPieceOptions(), trios);
    ASSERT_EQ(trios.size(), 1u);
    EXPECT_EQ(trios[0].size, QStringLiteral("M"));
    EXPECT_EQ(trios[0].pieces.size(), 2u);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AamaSampleSizeTest, RuleTableForThePiecesSizeGradesThem)
{
    Write(QStringLiteral("trousers.rul"), "NUMBER OF SIZES: 3\r\nSIZE LIST: S M L\r\nSAMPLE SIZE: M\r\n"
                                          "RULE: DELTA 1\r\n0,0\r\n0,0\r\n0,0\r\nEND\r\n");
    ASSERT_EQ(m_dxf.Read(Write(QStringLiteral("trousers.dxf"), DataFile("aama_no_sample.dxf"))), 1);
    m_dxf.PrepareModelSizes();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Blocks(), (QStringList{"FRONT S", "FRONT M", "FRONT L", "BACK S", "BACK M", "BACK L"}));
    EXPECT_EQ(m_dxf.m_sizeSigns.GetIndex(CICModelLadderon::baseSize), 1);
}

// Read, graded and unified; the annotation texts in one message, each
// followed by a line break; pieces of no known size say what is missing.
TEST_F(AamaSampleSizeTest, ReadToShowPreparesTheSizesAndShowsTheAnnotations)
{
    Write(QStringLiteral("jacket.rul"), DataFile("aama_jacket.rul"));
    ASSERT_EQ(m_dxf.ReadToShow(Write(QStringLiteral("jacket.dxf"), DataFile("aama_jacket.dxf"))), 1);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("ANSI/AAMA VERSION: 1.0.0\nSTYLE NAME: JACKET\nSAMPLE SIZE: 48\n"
                                                  "UNITS: METRIC\nGRADE RULE TABLE: JACKET\nNUMBER OF SIZES: 5\n")});
    QStringList sizes;
    m_dxf.GetSizeList(sizes);
    EXPECT_EQ(sizes, (QStringList{"44", "46", "48", "50", "52"}));
    EXPECT_EQ(m_dxf.m_arTrios.size(), 5u);
    // BACK's quantity reaches its graded copies; a copy of every size has it.
    for (const auto& block : m_dxf.m_arBlocks)
        if (block->m_strPieceName == QStringLiteral("BACK"))
            EXPECT_EQ(block->m_nQuantity2, 1) << block->m_strSize.toStdString();

    kv::CurrentRecordingService()->Clear();
    CICDxf sizeless;
    const QString path = Write(QStringLiteral("sizeless.dxf"), QByteArray(DataFile("aama_no_sample.dxf")).replace("SIZE: M", "NOTE: M"));
    ASSERT_EQ(sizeless.ReadToShow(path), 1);
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown()[0], QStringLiteral("ANSI/AAMA VERSION: 1.0.0\nSTYLE NAME: TROUSERS\nCREATION DATE: 01-02-2024\n"
                                         "UNITS: METRIC\n"));
    EXPECT_EQ(Shown()[1], kv::FormatStr(IDS_DXF_NO_SAMPLE_SIZE, path));

    // A corrupt file: its message and 0; a missing one throws.
    kv::CurrentRecordingService()->Clear();
    CICDxf corrupt;
    EXPECT_EQ(corrupt.ReadToShow(Write(QStringLiteral("corrupt.dxf"), "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n")), 0);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("dxf corrupted")});
    CICDxf missing;
    EXPECT_THROW(missing.ReadToShow(m_dir.filePath(QStringLiteral("none.dxf"))), CICException);
}

} // namespace
