/*
 * Checks that a document passes a change of units on to its draft and calculator, and that a
 * translation file renames its formulas. The document settings are one shared object, so the
 * fixture resets them before each test, points them at a catalogue and a temporary folder of its
 * own, and resets them again afterwards. Main-window commands go to a recording callback instead
 * of a window, which lets the tests compare both the commands and their order. Settings have to be
 * in place before a document is created.
 */
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "vuredaruzaz/dialogrules.h"

#include "interpreter/calculator.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "settings/operatorcatalogue.h"
#include "settings/translatordata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace {

class DocUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        auto& s = CVuredaruzazDoc::Settings();
        // Starts from the defaults, so nothing set by an earlier test remains; the lines below,
        // including the use of openFileListKey, rely on this.
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = m_tmp.filePath(QStringLiteral("tmp"));
        QDir().mkpath(s.tmpPath);
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, s.openFileListKey);
        kv::CurrentRecordingService()->Clear();
        // The callback captures the fixture, and catalogue points into it as well. TearDown must
        // drop both before the fixture is destroyed.
        s.sendMainWindowCommand = [this](CVuredaruzazDoc* doc, unsigned id) { m_sent.emplace_back(doc, id); };
    }
    void TearDown() override { CVuredaruzazDoc::Settings() = CICDocSettings(); }

    // Appends and posts blank rows until the wanted one exists, then edits it. With 3 rows, row 3
    // adds one; an existing row is just overwritten in that field.
    static void SetText(CICDataSet& table, int row, int field, const QString& text)
    {
        while (table.GetNumRecords() <= row) {
            table.Append();
            table.Post();
        }
        table.GotoRecord(row);
        table.Edit();
        table.GetField(field)->SetAsString(text);
        table.Post();
    }
    // A null field gives a null QString, so it never reaches GetAsString.
    static QString Text(CICDataSet& table, int row, int field)
    {
        BYTE* record = table.GetRecordPtr(row);
        return table.GetField(field)->GetIsNull(record) ? QString() : table.GetField(field)->GetAsString(record);
    }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
    std::vector<std::pair<CVuredaruzazDoc*, unsigned>> m_sent;
};

TEST_F(DocUnitsTest, ApplyUnitsSetsTheDraftAndCalculatorAndRunsAgain)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const double before = doc.m_interpreter.Calculator().GetUnitFactor();
    // Drops whatever creating the document sent, so the list below holds the commands of
    // ApplyUnits alone.
    m_sent.clear();
    doc.m_nUnitIndex = 2;
    doc.ApplyUnits();
    EXPECT_EQ(doc.m_draft.GetDenomination(), 3.0);
    EXPECT_NE(doc.m_interpreter.Calculator().GetUnitFactor(), before);
    using Sent = std::vector<std::pair<CVuredaruzazDoc*, unsigned>>;
    // The comparison covers the order too: 32793 has to come before 32815, both for this document.
    EXPECT_EQ(m_sent, (Sent{{&doc, 32793u}, {&doc, 32815u}}));

    // Without a program nothing is sent and nothing fails.
    CVuredaruzazDoc::Settings().sendMainWindowCommand = nullptr;
    doc.m_nUnitIndex = 0;
    doc.ApplyUnits();
    EXPECT_EQ(doc.m_draft.GetDenomination(), 1.0);
    // Exact equality holds because index 0 sets the factor afresh; scaling the previous factor
    // further would not lead back to it.
    EXPECT_EQ(doc.m_interpreter.Calculator().GetUnitFactor(), before);
}

// New units chosen in the additional properties apply at once: the
// calculator scales by them and the formulas and the draft are made again.
TEST_F(DocUnitsTest, UnitsOfTheAdditionalPropertiesApplyAtOnce)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    m_sent.clear();
    const CICDocAddProperties before = DocPropertyRules::Read(doc);
    // Starting from 0 makes 2 a real change between before and after.
    ASSERT_EQ(before.units, 0);
    CICDocAddProperties after = before;
    after.units = 2;
    DocPropertyRules::Apply(doc, before, after, [] {});
    EXPECT_EQ(doc.m_draft.GetDenomination(), 3.0);
    // With units 2 the calculator scales by 100: 1.5 gives 150.
    EXPECT_DOUBLE_EQ(doc.m_interpreter.Calculator().CalculateScaled(QStringLiteral("1.5")), 150.0);
    using Sent = std::vector<std::pair<CVuredaruzazDoc*, unsigned>>;
    EXPECT_EQ(m_sent, (Sent{{&doc, 32793u}, {&doc, 32815u}}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocUnitsTest, LoadTranslationRenamesFormulas)
{
    CICTranslatorData words;
    SetText(words, 0, CICTranslatorData::colRusString, QStringLiteral("Дтс"));
    SetText(words, 0, CICTranslatorData::colTransString, QStringLiteral("BackLength"));
    const QString path = m_tmp.filePath(QStringLiteral("words.dat"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CArchive ar(&file, CArchive::store);
        words.Serialize(ar);
        // The archive buffers its output, so it is flushed before the block closes the file.
        ar.Flush();
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QFile cut(m_tmp.filePath(QStringLiteral("cut.dat")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Half of a valid file stands for a damaged one: it opens, but the data ends too early.
        cut.write(bytes.left(bytes.size() / 2));
    }

    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Equals the count of rows already there, so the two names are added behind them.
    const int row = doc.m_formulas.GetNumRecords();
    SetText(doc.m_formulas, row, CICFormulas::fldName, QStringLiteral("Дтс"));
    SetText(doc.m_formulas, row + 1, CICFormulas::fldName, QStringLiteral("Ог"));
    QString chosen;
    // Captures chosen by reference: each later assignment changes the file the next
    // LoadTranslation gets.
    CVuredaruzazDoc::Settings().askTranslationFile = [&chosen]() { return chosen; };

    // Cancelled, missing and damaged files change nothing; the last two say so.
    for (const QString& file : {QString(), m_tmp.filePath(QStringLiteral("none.dat")),
                                m_tmp.filePath(QStringLiteral("cut.dat"))}) {
        kv::CurrentRecordingService()->Clear();
        chosen = file;
        doc.LoadTranslation();
        EXPECT_EQ(Text(doc.m_formulas, row, CICFormulas::fldName), QStringLiteral("Дтс")) << file.toStdString();
        // A cancelled choice is silent; a file that cannot be read gives exactly one message.
        EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), file.isEmpty() ? 0u : 1u) << file.toStdString();
        if (!file.isEmpty()) {
            EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text,
                      QStringLiteral("Loading translation data failed"));
        }
    }

    chosen = path;
    doc.LoadTranslation();
    EXPECT_EQ(Text(doc.m_formulas, row, CICFormulas::fldName), QStringLiteral("BackLength"));
    // Ог has no entry in the translation data and keeps its name.
    EXPECT_EQ(Text(doc.m_formulas, row + 1, CICFormulas::fldName), QStringLiteral("Ог"));
}

} // namespace
