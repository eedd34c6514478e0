/*
 * Tests algorithm documents from their bytes up to their life in the program: stream layouts old
 * and new, refusals with their message numbers, saving, autosave copies with recovery, and the
 * computing done on opening. The fixture gives a test its own algorithm and autosave folders and
 * resets the shared settings, the password session and the recorded messages. A typical test fills
 * a document with SetRows, turns it into bytes with WriteStream or into a file with SaveAs, reads
 * that into a second document and compares through Rows. Shown returns the messages since the last
 * Clear, so tests clear the recorder before the step they check.
 */
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "draft/draft.h"
#include "draft/detalcontourmodel.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/calculator.h"
#include "vuredaruzaz/dialogrules.h"

#include "model/tests/samplesetfolder.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/tests/filesizelimit.h"
#include "settings/passwordhash.h"
#include "platform/messages.h"
#include "platform/regdefer.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "interpreter/tests/quietalgorithmui.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The folder macro is joined to "/" by the compiler, so it has to expand to a quoted string
// literal.
QString DocData(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Reads four bytes with the lowest first: 1F 00 00 00 gives 31. The caller has to make sure that
// offset + 4 lies within the array, as nothing is checked here.
int32_t Int32At(const QByteArray& bytes, int offset)
{
    uint32_t v = 0;
    // The cast to uint8_t comes first because char may be signed: a byte 0xFF would otherwise
    // widen to 0xFFFFFFFF and overwrite the higher bytes.
    for (int b = 0; b < 4; ++b)
        v |= uint32_t(uint8_t(bytes[offset + b])) << (8 * b);
    return int32_t(v);
}

// Answers the password question from a field and counts how often it is asked. Tests use the count
// to tell a remembered password from one typed again.
class CapturingUi : public kv::test::QuietAlgorithmUi
{
public:
    bool AskAlgorithmPassword(QString* typed) override
    {
        ++asked;
        *typed = answer;
        // A null answer stands for a cancelled question, while an empty but non-null string counts
        // as typed. With no answer set by the test, the question is therefore declined.
        return !answer.isNull();
    }
    QString answer;
    int asked = 0;
};

// Shared ground for the tests below. The members live as long as one test, and both the settings
// and the algorithm UI hold pointers to them, so documents must not be used beyond the test body.
class DocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        // The settings are one object shared by the documents, so it is taken by reference and set
        // back to defaults first. A user name or path rule changed by one test then cannot reach
        // the next.
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = m_tmp.filePath(QStringLiteral("tmp"));
        s.algorithmPath = m_tmp.filePath(QStringLiteral("alg"));
        QDir().mkpath(s.tmpPath);
        QDir().mkpath(s.algorithmPath);
        // Autosave numbers depend on the list of open files, so a list left by an earlier test
        // would break expectations such as the number 1 for a first document.
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, s.openFileListKey);
        kv::CurrentRecordingService()->Clear();
        // A password accepted once is remembered for the session. Without this reset the number of
        // questions would depend on the order of the tests.
        kv::ResetModulePasswordSession();
        kv::SetAlgorithmUi(&m_ui);
    }
    // The UI object is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { kv::SetAlgorithmUi(nullptr); }

    // Replaces the rows of an algorithm or a module by pairs of operator number and operand. It
    // changes the data directly and sets no modified flag, so tests that need the flag call
    // SetModifiedFlag afterwards.
    static void SetRows(CICAlgorithm& alg, const std::vector<std::pair<int, QString>>& rows)
    {
        alg.RecreateData(0);
        for (size_t i = 0; i < rows.size(); ++i) {
            // A row is first appended and posted empty, then found again by its index and opened
            // with Edit to take its two values. The index i fits only because the table was
            // emptied above.
            alg.Append();
            alg.Post();
            alg.GotoRecord(int(i));
            alg.Edit();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(rows[i].first);
            alg.SetOperand(rows[i].second);
            alg.Post();
        }
    }
    // Gives rows as one text for comparison, for example "1150:a,b|1117:t". A difference in
    // number, order, operator or operand shows up in a single expectation.
    static QString Rows(const CICAlgorithm& alg)
    {
        QStringList parts;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            parts.append(QString::number(alg.GetOperatorIdAt(row)) + QLatin1Char(':') + alg.GetOperandAt(row));
        return parts.join(QLatin1Char('|'));
    }
    // Paths made here lie inside the folder given to the settings as algorithmPath, so they stay
    // usable when a test sets readWriteAnyPath to 0.
    QString Alg(const char* name) const { return m_tmp.filePath(QStringLiteral("alg/") + QLatin1String(name)); }
    // The texts come in the order shown. Comparing the whole list with one expected text also
    // proves that no second message appeared.
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts.append(e.text);
        return texts;
    }
    static bool Read(CVuredaruzazDoc& doc, const QByteArray& bytes) { return doc.ReadStream(bytes); }
    // The version stays set on the document after the call, so a later write uses it too. Writing
    // also empties the model's trios, so a test that needs them fills the model again.
    static QByteArray WithVersion(CVuredaruzazDoc& doc, int version)
    {
        doc.m_nCurrentVersion = int16_t(version);
        return doc.WriteStream();
    }
    // The same stream with another signature and version field (7 bytes).
    static QByteArray Resigned(const QByteArray& stream, const QByteArray& head)
    {
        // Five signature letters and a two-byte version make up the 7 bytes taken off. A head of
        // 10 bytes pushes the rest back by three, while the offsets stored in the stream stay as
        // they were written.
        return head + stream.mid(7);
    }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
    CapturingUi m_ui;
};

// Compares the start of a written document byte by byte with a stored sample, then reads the
// algorithm section by itself from the offset that the header gives for it.
TEST_F(DocTest, HeaderBytesFollowTheLayout)
{
    CVuredaruzazDoc doc;
    doc.m_nHeaderValue1 = 5;
    doc.m_strHeaderText = QStringLiteral("Заголовок");
    doc.m_bReady = 1;
    doc.m_nHeaderValue2 = 9;
    doc.m_strDescription = QStringLiteral("Юбка прямая");
    doc.m_strAuthor = QStringLiteral("Иванова");
    doc.m_bLocked = 1;
    doc.m_nKeptValue = 77;
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    const QByteArray bytes = doc.WriteStream();

    QFile file(DocData("cnstr_head_v23.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray golden = file.readAll();
    // The expected place of the history comes from the sample itself, so the number is not
    // repeated in the test.
    const int history = Int32At(golden, 11);
    // The header is 7 bytes followed by six offsets of four bytes: 7 + 6 * 4 = 31. The first
    // offset therefore points directly behind the table.
    EXPECT_EQ(Int32At(bytes, 7), 31);
    // The loop below covers the last two of the six offsets, at bytes 23 and 27, which are zero
    // here.
    EXPECT_EQ(Int32At(bytes, 11), history);
    for (int i = 4; i < 6; ++i)
        EXPECT_EQ(Int32At(bytes, 7 + 4 * i), 0);
    // D: the algorithm section, readable on its own from there.
    const int d = Int32At(bytes, 15);
    // Checked with ASSERT because the section is cut out at d further down, and a wrong offset
    // would make the later failures meaningless.
    ASSERT_GT(d, history);
    ASSERT_LT(d, bytes.size());
    // The document is longer than the sample, so only the common length is compared. The four
    // bytes at 15 hold the algorithm's offset and are zeroed to match the sample. Hex text makes a
    // difference readable in the test output.
    QByteArray masked = bytes.left(golden.size());
    masked.replace(15, 4, QByteArray(4, '\0'));
    EXPECT_EQ(masked.toHex(), golden.toHex());

    QByteArray tail = bytes.mid(d);
    QBuffer buffer(&tail);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CICAlgorithm alg;
    alg.CreateFields(&m_catalogue);
    // The document normally tells the algorithm which text form to load. Here the section is read
    // without its header, so the flag is set by hand, and the fields are created before the rows
    // arrive.
    alg.m_bLoadUnicode = 1;
    alg.Serialize(ar);
    EXPECT_EQ(Rows(alg), QStringLiteral("1000:А1"));
}

// Gives the header fields recognisable values, so that a field lost or read in another's place is
// noticed, and sends them through one write and one read. The second half checks when a password
// is asked for.
TEST_F(DocTest, Layout23KeepsEveryField)
{
    CVuredaruzazDoc doc;
    doc.m_nHeaderValue1 = 5;
    doc.m_strHeaderText = QStringLiteral("Заголовок");
    doc.m_strPassword = QStringLiteral("тайна");
    doc.m_bReady = 1;
    doc.m_nHeaderValue2 = 9;
    doc.m_strDescription = QStringLiteral("Описание\r\nвторая строка");
    doc.m_strAuthor = QStringLiteral("Петров");
    doc.m_bLocked = 1;
    doc.m_nKeptValue = 77;
    // The two times lie 500 seconds apart to tell them from each other. They come back as set
    // here, so WriteStream itself does not stamp the current time.
    doc.m_tCreated = 1700000000;
    doc.m_tChanged = 1700000500;
    doc.m_nKeptValue2 = 42;
    doc.m_nFlags = 0x1B;
    doc.m_bag.m_arrString = QStringList{QStringLiteral("мешок")};
    auto module = std::make_unique<CICAlgorithmModule>();
    module->CreateFields(&m_catalogue);
    SetRows(*module, {{1028, QStringLiteral("Модуль1")}});
    doc.m_arModules.push_back(std::move(module));
    // Quotes, a semicolon and a space inside the operand have to survive unchanged in the current
    // layout.
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1 \"x;y\"")}, {1117, QStringLiteral("Ш")}});
    doc.AppendHistory(QStringLiteral("NewFile"), QStringLiteral("23"), QString());
    doc.AppendHistory(QStringLiteral("Save"), QString(), QString());
    const QByteArray bytes = doc.WriteStream();
    // The password is stored as a salted hash, never as typed.
    EXPECT_FALSE(bytes.contains(QStringLiteral("тайна").toUtf8()));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                  .contains(QStringLiteral("тайна")),
              false);

    // The typed answer is the plain password while the stream holds its hash, so a successful read
    // also shows that the two are matched.
    m_ui.answer = QStringLiteral("тайна");
    CVuredaruzazDoc read;
    ASSERT_TRUE(Read(read, bytes)) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_ui.asked, 1);
    EXPECT_EQ(read.m_nVersionRead, 23);
    EXPECT_EQ(read.m_nHeaderValue1, 5);
    EXPECT_EQ(read.m_strHeaderText, doc.m_strHeaderText);
    EXPECT_EQ(read.m_bReady, 1);
    EXPECT_EQ(read.m_bReadyAtLoad, 1);
    EXPECT_EQ(read.m_nHeaderValue2, 9);
    EXPECT_EQ(read.m_strDescription, doc.m_strDescription);
    EXPECT_EQ(read.m_strAuthor, QStringLiteral("Петров"));
    EXPECT_EQ(read.m_bLocked, 1);
    EXPECT_EQ(read.m_nKeptValue, 77);
    EXPECT_EQ(read.m_tCreated, 1700000000);
    EXPECT_EQ(read.m_tChanged, 1700000500);
    EXPECT_EQ(read.m_nKeptValue2, 42);
    EXPECT_EQ(read.m_nFlags, 0x1B);
    // Only the presence of a password is checked, since the text read back is not expected to be
    // the one typed.
    EXPECT_FALSE(read.m_strPassword.isEmpty());
    // ASSERT guards the index 1 used in the next line. The entries keep the order in which they
    // were appended.
    ASSERT_EQ(read.m_arHistory.size(), 2u);
    EXPECT_EQ(read.m_arHistory[1]->m_strText[1], QStringLiteral("Save"));
    EXPECT_EQ(Rows(read.m_algorithm), Rows(doc.m_algorithm));
    EXPECT_EQ(read.m_bag.m_arrString, doc.m_bag.m_arrString);
    ASSERT_EQ(read.m_arModules.size(), 1u);
    EXPECT_EQ(Rows(*read.m_arModules[0]), QStringLiteral("1028:Модуль1"));

    // A second read in the same session does not ask again.
    CVuredaruzazDoc again;
    // The count stays at 1 because the first read left its accepted password in the session.
    ASSERT_TRUE(Read(again, bytes));
    EXPECT_EQ(m_ui.asked, 1);

    // A wrong password: 10014, the read fails.
    kv::ResetModulePasswordSession();
    // The session was reset just before. Otherwise the remembered password would open the stream
    // and this wrong answer would never be used.
    m_ui.answer = QStringLiteral("не то");
    CVuredaruzazDoc wrong;
    EXPECT_FALSE(Read(wrong, bytes));
    // value(0) gives an empty string when nothing was shown, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(Shown().value(0), kv::LoadStr(10014));
}

// Puts different heads on the same two streams to show which signatures and versions the reader
// takes. Refused heads share one message text.
TEST_F(DocTest, SignaturesAndVersionTexts)
{
    CVuredaruzazDoc doc;
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    const QByteArray v15 = WithVersion(doc, 15);
    const QByteArray v23 = WithVersion(doc, 23);
    struct Case
    {
        // The arrays below are built with an explicit length. The heads with a binary version
        // contain zero bytes, at which a plain C string would end.
        QByteArray stream;
        int version;   // 0: refused
    } cases[] = {
        {Resigned(v15, QByteArray("cnstr0015 ", 10)), 15},
        {Resigned(v15, QByteArray("CNSTR  15x", 10)), 15},
        {Resigned(v23, QByteArray("cnstr00230", 10)), 23},
        {Resigned(v23, QByteArray("cnstr23000", 10)), 0},
        {Resigned(v23, QByteArray("KvDeM\x17\x00", 7)), 23},
        {Resigned(v15, QByteArray("kvstu\x0f\x00", 7)), 15},
        {Resigned(v23, QByteArray("kvdem\x18\x00", 7)), 0},
        {Resigned(v23, QByteArray("kvdem\x00\x00", 7)), 0},
        {Resigned(v23, QByteArray("kvwrk\x17\x00", 7)), 0},
    };
    // The accepted text heads fit a version of four characters after the letters: "0015" and "
    // 15" give 15, and "0023" gives 23. In "23000" the first four make 2300, which is refused. The
    // character after them differs from case to case without effect. Binary heads hold the version
    // low byte first, so 17 00 is 23, while 24 and 0 are refused. Letter case does not matter.
    for (const Case& c : cases) {
        kv::CurrentRecordingService()->Clear();
        CVuredaruzazDoc read;
        EXPECT_EQ(Read(read, c.stream), c.version != 0) << c.stream.left(10).toStdString() << Shown().join(QLatin1Char('/')).toStdString();
        if (c.version != 0) {
            EXPECT_EQ(read.m_nVersionRead, c.version);
            EXPECT_EQ(Rows(read.m_algorithm), QStringLiteral("1000:А1"));
        } else {
            // The whole list is compared, so a refusal shows this text once and nothing else.
            EXPECT_EQ(Shown(), QStringList{QStringLiteral("Invalid constructor file version!")});
        }
    }
}

// Layout-5 and layout-4 streams from their documented fields: "kvalg"
// with 9 reads as 5; only layout 4 renumbers the operators 1054-1056.
TEST_F(DocTest, KvalgAboveFiveReadsAsFive)
{
    // The stored number goes into the stream as it is, while the version decides which fields are
    // written and what the reader should report. For 9 the two differ.
    struct Case
    {
        int stored;
        int version;
        // Both layouts turn "a,b" into "a;b". In layout 4 the operators also change: 1054 becomes
        // 1006, 1055 becomes 1025 and 1056 becomes 1048.
        const char* rows;
    } cases[] = {{9, 5, "1054:a;b|1055:c|1056:d"}, {4, 4, "1006:a;b|1025:c|1048:d"}};
    for (const Case& c : cases) {
        QByteArray bytes;
        {
            // The buffer and the archive live in an inner block, so both are finished with the
            // byte array before it is read.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            CArchive ar(&buffer, CArchive::store);
            // The letters go out without a length or a closing zero and are followed directly by
            // the two-byte version. The order of the writes from here on is the order of the old
            // layout, so none of them may move.
            ar.Write("kvalg", 5);
            ar << int16_t(c.stored);
            ar.WriteStringA(QStringLiteral("Старое"));          // description
            if (c.version >= 5) {
                ar.WriteStringA(QStringLiteral("Автор"));       // author
                ar << int32_t(1) << int32_t(3);                   // lock, kept value
                ar.WriteStringA(QString());                       // reserved text
            }
            CICModel model;
            model.GetMainLadderon().Serialize(ar);            // main size-sign set
            CICAlgorithm alg;
            alg.CreateFields(&m_catalogue);
            SetRows(alg, {{1054, QStringLiteral("a,b")}, {1055, QStringLiteral("c")}, {1056, QStringLiteral("d")}});
            // This has to be set before Serialize, which then writes the rows in their old form.
            // The same holds for the formulas' field switch below.
            alg.m_bNewLayout = 0;
            alg.Serialize(ar);
            CICFormulas formulas;
            formulas.m_bAllFields = 0;                        // the seven old fields
            formulas.Serialize(ar);
            // The draft as these layouts hold it: its rows alone, no
            // version word and no name template.
            CICDraft draft;
            draft.CreateFields();
            draft.AppendStandardVariables();
            // Naming the base class calls its Serialize directly, past the draft's own version.
            draft.CICDataSet::Serialize(ar);
            ar << int32_t(0);                                 // measurement documents
            // A layout 4 stream ends after the count of measurement documents, while layout 5
            // still has the model behind it.
            if (c.version >= 5)
                model.Serialize(ar);                          // model, old position
            // Pushes buffered bytes into the array. Without it the end of the stream could be
            // missing when the array is read.
            ar.Flush();
        }
        kv::CurrentRecordingService()->Clear();
        CVuredaruzazDoc read;
        ASSERT_TRUE(Read(read, bytes)) << c.version << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(read.m_nVersionRead, c.version);
        EXPECT_EQ(read.m_strDescription, QStringLiteral("Старое"));
        // Layout 4 has no author field, so the document takes the current user, which SetUp made
        // Иванова. Its lock is likewise 0 because none is stored.
        EXPECT_EQ(read.m_strAuthor, c.version >= 5 ? QStringLiteral("Автор") : QStringLiteral("Иванова"));
        EXPECT_EQ(read.m_bLocked, c.version >= 5 ? 1 : 0);
        // The comma rule of V <= 20 applies to both.
        EXPECT_EQ(Rows(read.m_algorithm), QString::fromUtf8(c.rows)) << c.version;
        // These streams carry no history, so the reader starts one with a single entry. Its
        // version text is the layout read as, so the stored 9 is noted as "5".
        ASSERT_EQ(read.m_arHistory.size(), 1u);
        EXPECT_EQ(read.m_arHistory[0]->m_strText[1], QStringLiteral("OpenOldVer"));
        EXPECT_EQ(read.m_arHistory[0]->m_strText[2], QString::number(c.version));
    }
}

// Writes one document in eleven layouts and checks what comes back from each: the rows, the bag of
// strings and the history.
TEST_F(DocTest, OldLayoutsAndConversions)
{
    CVuredaruzazDoc doc;
    doc.AppendHistory(QStringLiteral("NewFile"), QStringLiteral("23"), QString());
    doc.m_bag.m_arrString = QStringList{QStringLiteral("x")};
    // The operands are chosen for the conversions: a comma for the change of separator, four words
    // for the change of word order, and operators 1150 and 1117 for the renumbering.
    SetRows(doc.m_algorithm, {{1150, QStringLiteral("a,b")},
                              {1156, QStringLiteral("w0 w1 w2 w3")},
                              {1117, QStringLiteral("t")}});
    // The comma becomes a semicolon up to version 20. Version 21 alone moves the first word of
    // operator 1156 to the end. Operator 1150 comes back as 1164 in versions 18 and 19, and 1117
    // as 1065 below version 15. The list holds the versions on both sides of such a limit.
    struct Case
    {
        int version;
        const char* rows;
    } cases[] = {
        {23, "1150:a,b|1156:w0 w1 w2 w3|1117:t"},
        {22, "1150:a,b|1156:w0 w1 w2 w3|1117:t"},
        {21, "1150:a,b|1156:w1 w2 w3 w0|1117:t"},
        {20, "1150:a;b|1156:w0 w1 w2 w3|1117:t"},
        {19, "1164:a;b|1156:w0 w1 w2 w3|1117:t"},
        {18, "1164:a;b|1156:w0 w1 w2 w3|1117:t"},
        {17, "1150:a;b|1156:w0 w1 w2 w3|1117:t"},
        {15, "1150:a;b|1156:w0 w1 w2 w3|1117:t"},
        {14, "1150:a;b|1156:w0 w1 w2 w3|1065:t"},
        {12, "1150:a;b|1156:w0 w1 w2 w3|1065:t"},
        {11, "1150:a;b|1156:w0 w1 w2 w3|1065:t"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = WithVersion(doc, c.version);
        CVuredaruzazDoc read;
        ASSERT_TRUE(Read(read, bytes)) << c.version << Shown().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(read.m_nVersionRead, c.version);
        EXPECT_EQ(Rows(read.m_algorithm), QString::fromUtf8(c.rows)) << c.version;
        // The bag exists from version 23 on, so the string put into it is lost in the older
        // layouts.
        EXPECT_EQ(read.m_bag.m_arrString.size(), c.version >= 23 ? 1 : 0) << c.version;
        // Below version 13 the stored history is not carried over and one entry noting the old
        // version takes its place. From 13 on the original entry comes back and none is added, so
        // the size is 1 either way and only the text tells them apart.
        if (c.version < 13) {
            ASSERT_EQ(read.m_arHistory.size(), 1u);
            EXPECT_EQ(read.m_arHistory[0]->m_strText[1], QStringLiteral("OpenOldVer"));
            EXPECT_EQ(read.m_arHistory[0]->m_strText[2], QString::number(c.version));
        } else {
            ASSERT_EQ(read.m_arHistory.size(), 1u);
            EXPECT_EQ(read.m_arHistory[0]->m_strText[1], QStringLiteral("NewFile"));
        }
    }
    // Writing older layouts left the document as it was.
    EXPECT_EQ(doc.m_arHistory.size(), 1u);
    // The third row came back as 1065 from versions 11 to 14, so this shows that the renumbering
    // did not touch the document being written.
    EXPECT_EQ(doc.m_algorithm.GetOperatorIdAt(2), 1117);
}

// Feeds the reader streams that are cut, random or contradictory. A bad stream has to end in a
// failed read with exactly one message.
TEST_F(DocTest, BadStreamsAreRefusedWithAMessage)
{
    CVuredaruzazDoc doc;
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    const QByteArray good = doc.WriteStream();
    QByteArray random(4096, '\0');
    // A fixed seed gives the same random bytes in each run, so a failure can be repeated.
    QRandomGenerator gen(35);
    for (char& c : random)
        c = char(gen.bounded(256));
    QByteArray hugeCount = good;
    // The history count at offset C claims far more entries than the file holds.
    const int c = Int32At(good, 11);
    // The four bytes, lowest first, make 0x7FFFFFFF, or 2147483647. The top byte 0x7F keeps the
    // count positive, so a test for negative counts would not catch it and the read has to stop
    // for lack of data.
    hugeCount[c] = char(0xFF);
    hugeCount[c + 1] = char(0xFF);
    hugeCount[c + 2] = char(0xFF);
    hugeCount[c + 3] = char(0x7F);
    // The cuts fall near the start, in the middle and one byte before the end. The signature put
    // before random bytes gets the reader past its first check.
    std::vector<QByteArray> bad = {good.left(40), good.left(good.size() / 2), good.left(good.size() - 1),
                                   QByteArray("kvdem") + random, random, hugeCount};
    for (size_t i = 0; i < bad.size(); ++i) {
        kv::CurrentRecordingService()->Clear();
        CVuredaruzazDoc read;
        EXPECT_FALSE(Read(read, bad[i])) << i;
        EXPECT_EQ(Shown().size(), 1) << i;
    }
    // Fewer than five bytes: a new algorithm.
    CVuredaruzazDoc empty;
    // Three bytes cannot hold a signature. This counts as success, unlike the cut streams above,
    // and the history begins as for a new document.
    EXPECT_TRUE(Read(empty, QByteArray("kvd")));
    ASSERT_EQ(empty.m_arHistory.size(), 1u);
    EXPECT_EQ(empty.m_arHistory[0]->m_strText[1], QStringLiteral("NewFile"));
}

// Opens copies of one valid file from different places, so only the path and the permissions
// decide whether it opens.
TEST_F(DocTest, OpenRefusals)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    ASSERT_TRUE(doc.DoSave(Alg("a.cnstr")));
    auto& s = CVuredaruzazDoc::Settings();
    // Switched off after the save, so from here on the place of a file matters. The autosave
    // folder stays allowed, as the recovery of a copy depends on it.
    s.readWriteAnyPath = 0;

    QFile::copy(Alg("a.cnstr"), m_tmp.filePath(QStringLiteral("outside.cnstr")));
    QFile::copy(Alg("a.cnstr"), m_tmp.filePath(QStringLiteral("tmp/3.asalg")));
    QFile::copy(Alg("a.cnstr"), Alg("ro.cnstr"));
    // Removes the write permission. The file could still be read, yet the document refuses it with
    // its own message, different from that of a missing file.
    QFile::setPermissions(Alg("ro.cnstr"), QFileDevice::ReadOwner);
    struct Case
    {
        QString path;
        int message;   // 0: opens
    } cases[] = {
        {m_tmp.filePath(QStringLiteral("outside.cnstr")), 16790},
        {m_tmp.filePath(QStringLiteral("tmp/3.asalg")), 0},
        {Alg("ro.cnstr"), 2021},
        {Alg("missing.cnstr"), 2022},
        {Alg("a.cnstr"), 0},
    };
    // A fresh document and a cleared recorder for each case keep an earlier message or earlier
    // rows out of the comparison.
    for (const Case& c : cases) {
        kv::CurrentRecordingService()->Clear();
        CVuredaruzazDoc read;
        EXPECT_EQ(read.OnOpenDocument(c.path), c.message == 0) << c.path.toStdString() << Shown().join(QLatin1Char('/')).toStdString();
        if (c.message != 0)
            EXPECT_EQ(Shown(), QStringList{kv::LoadStr(c.message)}) << c.path.toStdString();
        else
            EXPECT_EQ(Rows(read.m_algorithm), QStringLiteral("1000:А1"));
    }
}

// Follows one document through a chain of saves, in which later steps rely on the path, author and
// history left by earlier ones.
TEST_F(DocTest, SaveRefusalsAndHistory)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("1")));
    doc.m_model.AddTrio(std::move(trio));
    // Set to 0 so that the 1 expected after the save is known to come from the save, which empties
    // the model and marks it as outdated.
    doc.m_model.m_bOutdated = 0;
    ASSERT_EQ(doc.m_model.GetTrioCount(), 1);
    ASSERT_TRUE(doc.SaveAs(Alg("a.cnstr")));
    EXPECT_EQ(doc.m_model.GetTrioCount(), 0);
    EXPECT_EQ(doc.m_model.m_bOutdated, 1);

    // Unchanged: Save asks 3084; No stops, Yes writes.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    // Declining the question makes Save return false, just as a refusal does, so callers cannot
    // tell the two apart by the result.
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3084)});
    for (int i = 0; i < 12; ++i) {
        kv::CurrentRecordingService()->Clear();
        // A different operand in each round makes the document count as changed although no
        // modified flag is set here. Otherwise question 3084 would appear and Shown would not be
        // empty.
        SetRows(doc.m_algorithm, {{1000, QString::number(i)}});
        ASSERT_TRUE(doc.Save()) << i;
        EXPECT_TRUE(Shown().isEmpty());
    }
    // Twelve saves leave ten entries named "Save": the older ones are dropped, while the first
    // entry, which records the creation of the file, is kept.
    int saves = 0;
    for (const auto& e : doc.m_arHistory)
        saves += e->m_strText[1] == QLatin1String("Save");
    EXPECT_EQ(saves, 10);
    EXPECT_EQ(doc.m_arHistory.front()->m_strText[1], QStringLiteral("NewFile"));

    // Another user: 3118 under the same name, Save As makes them the author.
    CVuredaruzazDoc::Settings().userName = QStringLiteral("Сидоров");
    kv::CurrentRecordingService()->Clear();
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("Б")}});
    // The document was changed first, so what stops this save is the author check and not the
    // question about an unchanged file. The message names the stored author.
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(3118, QStringLiteral("Иванова"))});
    ASSERT_TRUE(doc.SaveAs(Alg("b.cnstr")));
    EXPECT_EQ(doc.m_strAuthor, QStringLiteral("Сидоров"));

    // Locking: one more save succeeds, the next is refused with 3119.
    doc.m_bLocked = 1;
    kv::CurrentRecordingService()->Clear();
    // Setting the lock counts as a change and has to reach the file, so this save still goes
    // through and shows nothing. The lock stops saves once it is stored.
    EXPECT_TRUE(doc.Save());
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("В")}});
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3119)});

    // Outside the algorithm folder.
    CVuredaruzazDoc::Settings().readWriteAnyPath = 0;
    // The lock is taken off again, so the only reason left for a refusal is the folder.
    doc.m_bLocked = 0;
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(doc.SaveAs(m_tmp.filePath(QStringLiteral("out.cnstr"))));
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(16790)});
    // A refused Save As must not move the document to the new name, or the next Save would go to a
    // file that was never written.
    EXPECT_EQ(doc.GetPathName(), Alg("b.cnstr"));
    EXPECT_FALSE(QFile::exists(m_tmp.filePath(QStringLiteral("out.cnstr"))));
}

// Follows the autosave copy through its life: when none is written, what it leaves untouched, how
// a document is restored from it, and when it disappears.
TEST_F(DocTest, AutosaveCopiesAndRecovery)
{
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    // Reads the path listed under an autosave number. The status is ignored, so a missing entry
    // gives an empty text, which the check after closing relies on.
    auto entry = [&](int n) {
        QString value;
        kv::RegStore::ReadString(kv::RegHive::CurrentUser, key, QString::number(n), value);
        return value;
    };
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_nAutosave, 1);
    // A document without a path is listed under the word "New" in place of a path.
    EXPECT_EQ(entry(1), QStringLiteral("New"));
    doc.SetModifiedFlag();
    doc.AutoSave();   // never saved: no path, no copy
    EXPECT_FALSE(QFile::exists(doc.AutosavePath()));

    ASSERT_TRUE(doc.SaveAs(Alg("a.cnstr")));
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("правка")}});
    doc.SetModifiedFlag();
    // The blocking states are set one at a time and lifted before the next, so a missing copy can
    // be put down to the one in force.
    doc.m_bBusy = true;
    doc.AutoSave();
    EXPECT_FALSE(QFile::exists(doc.AutosavePath()));
    doc.m_bBusy = false;
    doc.m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("1"));
    doc.m_formulas.GotoRecord(0);
    // An open edit holds back the autosave until Post ends it, as the row is not complete before
    // that.
    doc.m_formulas.Edit();   // a formula row being edited
    doc.AutoSave();
    EXPECT_FALSE(QFile::exists(doc.AutosavePath()));
    doc.m_formulas.Post();
    // Not while a model is built: a save empties the model.
    doc.m_bModelBuilding = 1;
    doc.AutoSave();
    EXPECT_FALSE(QFile::exists(doc.AutosavePath()));
    doc.m_bModelBuilding = 0;
    doc.AutoSave();
    const QString copy = doc.AutosavePath();
    EXPECT_TRUE(QFile::exists(copy));
    // An autosave is not a save for the user: the document keeps its modified state and its own
    // path, and the path also stays in the list to tell where the copy belongs.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), Alg("a.cnstr"));
    EXPECT_EQ(entry(doc.m_nAutosave), Alg("a.cnstr"));

    // Recovery: opened from the copy, not registered again, shown modified.
    CVuredaruzazDoc restored;
    ASSERT_TRUE(restored.OnOpenDocument(copy));
    // Number 0 means that the document has no entry of its own. Opening a copy must not register
    // it as a further open file.
    EXPECT_EQ(restored.m_nAutosave, 0);
    // Gives the opened copy the number and path of the original, so a later Save goes to the
    // algorithm's own file and not to the copy.
    restored.RestoreFromAutosave(doc.m_nAutosave, entry(doc.m_nAutosave));
    EXPECT_TRUE(restored.IsModified());
    EXPECT_EQ(restored.GetPathName(), Alg("a.cnstr"));
    EXPECT_EQ(Rows(restored.m_algorithm), QStringLiteral("1000:правка"));

    // Save deletes the copy and keeps the entry; close removes both.
    ASSERT_TRUE(doc.Save());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(entry(doc.m_nAutosave), Alg("a.cnstr"));
    // A second copy is needed here because the save above deleted the first, and closing has to be
    // seen removing one.
    doc.SetModifiedFlag();
    doc.AutoSave();
    EXPECT_TRUE(QFile::exists(copy));
    doc.OnCloseDocument();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(entry(doc.m_nAutosave).isEmpty());
}

// A locked algorithm recovered from its autosave copy is still locked: the
// copy's lock holds, and Save under its name is refused with 3119, while
// the recovered document still counts as changed.
TEST_F(DocTest, ALockedAlgorithmRecoveredFromItsCopyStaysLocked)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The lock is set before the first save, which still goes through and puts it into the file.
    doc.m_bLocked = 1;
    ASSERT_TRUE(doc.SaveAs(Alg("locked.cnstr")));
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("правка")}});
    doc.SetModifiedFlag();
    doc.AutoSave();
    // The path is opened next, so a copy that was not written has to stop the test here.
    ASSERT_TRUE(QFile::exists(doc.AutosavePath()));

    CVuredaruzazDoc restored;
    ASSERT_TRUE(restored.OnOpenDocument(doc.AutosavePath()));
    restored.RestoreFromAutosave(doc.m_nAutosave, Alg("locked.cnstr"));
    EXPECT_TRUE(restored.HasUnsavedChanges());
    // Read in a lambda called on the spot, so the file is closed again before the refused save is
    // tried.
    const QByteArray before = [&] {
        QFile file(Alg("locked.cnstr"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(restored.Save());
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3119)});
    QFile file(Alg("locked.cnstr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    doc.OnCloseDocument();
}

// An opened algorithm computes its formulas at the base trio of its
// size-sign set, and its interpreter answers from that set.
TEST_F(DocTest, OpenComputesFormulasAndTheInterpreterSeesTheSet)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // A reference into the document's model, so the sizes and heights are set directly in the set
    // that will be saved.
    CICLadderon& set = doc.m_model.GetMainLadderon().GetLadderon();
    set.SetSizeCount(2);
    set.SetHeightCount(1);
    set.SetFullnessCount(1);
    set.SetParam1Value(0, QStringLiteral("44"));
    set.SetParam1Value(1, QStringLiteral("46"));
    set.SetParam2Value(0, QStringLiteral("164"));
    set.SetParam3Value(0, QStringLiteral("1"));
    // Indexes start at 0: with the sizes "44" and "46", index 1 makes "46" the base size. Height
    // and fullness have a single value and keep their index.
    doc.m_model.GetMainLadderon().SetIndex(CICModelLadderon::baseSize, 1);
    doc.m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("10*2"));
    ASSERT_TRUE(doc.SaveAs(Alg("f.cnstr")));

    CVuredaruzazDoc read;
    ASSERT_TRUE(read.OnOpenDocument(Alg("f.cnstr"))) << Shown().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('/')).toStdString();
    // The row is looked up by its short name because its position is not fixed here. The -1 left
    // by a failed search is caught before the row is used.
    int row = -1;
    for (int r = 0; r < read.m_formulas.GetNumRecords(); ++r)
        if (read.m_formulas.GetText(r, CICFormulas::fldDef) == QStringLiteral("Ш"))
            row = r;
    ASSERT_GE(row, 0);
    CICField* value = read.m_formulas.GetField(CICFormulas::fldValue);
    // A value that was never computed is null in the record, which has to be ruled out before it
    // is read as a number.
    ASSERT_EQ(value->GetIsNull(read.m_formulas.GetRecordPtr(row)), 0);
    EXPECT_DOUBLE_EQ(value->GetAsDouble(read.m_formulas.GetRecordPtr(row)), 20.0);
    // Computing the formulas changes their records, but an opened document must not ask to be
    // saved because of that.
    EXPECT_FALSE(read.IsModified());

    CICInterpreterSizeSigns* signs = read.m_interpreter.GetSizeSigns();
    ASSERT_NE(signs, nullptr);
    QString size, height, fullness;
    signs->GetBaseTrio(&size, &height, &fullness);
    EXPECT_EQ(QStringList({size, height, fullness}), QStringList({"46", "164", "1"}));
    // The first argument is the parameter, counted from 1, and the second its index, counted from
    // 0. This is the first size and not the base one.
    EXPECT_EQ(signs->GetParamValue(1, 0), QStringLiteral("44"));
}

// Opening and closing leave the registry file alone: the list entry is
// there for this process at once and reaches the file with the autosave,
// before the copy it names.
TEST_F(DocTest, OpeningWritesNoRegistryFileAndTheAutosaveWritesTheEntry)
{
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    const QString hive = kv::RegStore::HiveFile(kv::RegHive::CurrentUser);
    // Parses the registry file itself instead of asking RegStore, so it sees what has really been
    // written. A missing file, key or value gives an empty text.
    const auto onDisk = [&](int number) {
        QFile file(hive);
        kv::RegKey root;
        QStringList parts;
        if (!file.open(QIODevice::ReadOnly) || !kv::SplitRegPath(key, parts)
            || !kv::RegImportText(file.readAll(), kv::RegStore::RootName(kv::RegHive::CurrentUser), root))
            return QString();
        const kv::RegKey* list = root.Find(parts);
        const int i = list ? list->FindValue(QString::number(number)) : -1;
        QString text;
        if (i >= 0)
            list->values[size_t(i)].second.ToString(text);
        return text;
    };
    const auto fileBytes = [&] {
        QFile file(hive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.SaveAs(Alg("o.cnstr")));
        doc.OnCloseDocument();
    }
    // Writes out what the preparation above left pending. Without it the file could still change
    // later and the comparison with the bytes before would mean nothing.
    ASSERT_EQ(kv::RegFlush(kv::RegHive::CurrentUser), kv::RegStatus::Ok);
    const QByteArray before = fileBytes();

    // The first pass opens and closes. The second also changes the document and autosaves, which
    // is the step that brings the entry into the file.
    for (int pass = 0; pass < 2; ++pass) {
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Alg("o.cnstr")));
        QString entry;
        ASSERT_EQ(kv::RegStore::ReadString(kv::RegHive::CurrentUser, key, QString::number(doc.m_nAutosave), entry),
                  kv::RegStatus::Ok);
        EXPECT_EQ(entry, Alg("o.cnstr"));
        EXPECT_EQ(fileBytes(), before);
        if (pass == 0) {
            doc.OnCloseDocument();
            ASSERT_EQ(kv::RegFlush(kv::RegHive::CurrentUser), kv::RegStatus::Ok);
            // Even a forced flush leaves the file the same, because the entry was added and taken
            // away again before it.
            EXPECT_EQ(fileBytes(), before);
            continue;
        }
        SetRows(doc.m_algorithm, {{1000, QStringLiteral("правка")}});
        doc.SetModifiedFlag();
        doc.AutoSave();
        ASSERT_TRUE(QFile::exists(doc.AutosavePath()));
        // No flush was called since the autosave, so the entry was written by the autosave itself.
        // A copy on disk without it could not be matched to its algorithm after a crash.
        EXPECT_EQ(onDisk(doc.m_nAutosave), Alg("o.cnstr"));
        doc.OnCloseDocument();
        ASSERT_EQ(kv::RegFlush(kv::RegHive::CurrentUser), kv::RegStatus::Ok);
        EXPECT_TRUE(onDisk(doc.m_nAutosave).isEmpty());
    }
}

// Two open documents never share an autosave number, so never one copy.
// A document the program opens starts with an empty draft: it must end
// with the draft a made document gets from the same file, the prefixes
// cleared and the two rows stamped as the prefix setters leave them; a file
// too short to read still gives a new document's standard variables.
TEST_F(DocTest, OpenedDocumentHoldsTheDraftOfTheOldOpen)
{
    // Serializes a draft into bytes for comparing two drafts. The archive buffers, so it is
    // flushed before the array is returned.
    const auto draftBytes = [](CICDraft& draft) {
        QByteArray bytes;
        CArchive ar(bytes);
        draft.Serialize(ar);
        ar.Flush();
        return bytes;
    };
    const QString path = m_tmp.filePath(QStringLiteral("alg/prefixes.cnstr"));
    {
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_draft.SetPointNamePrefix(QStringLiteral("Т"));
        doc.m_draft.SetLineNamePrefix(QStringLiteral("Л"));
        ASSERT_TRUE(doc.SaveAs(path));
        doc.OnCloseDocument();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // ReadStream alone keeps the stored prefixes, as the next check shows, so the two setters are
    // then called by hand to reach the state expected of an open.
    CVuredaruzazDoc made;
    ASSERT_TRUE(made.ReadStream(file.readAll()));
    ASSERT_EQ(made.m_draft.GetPointNamePrefix(), QStringLiteral("Т"));
    made.m_draft.SetLineNamePrefix(QString());
    made.m_draft.SetPointNamePrefix(QString());

    std::unique_ptr<CVuredaruzazDoc> opened = CVuredaruzazDoc::Open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->m_draft.GetPointNamePrefix(), QString());
    EXPECT_EQ(opened->m_draft.GetLineNamePrefix(), QString());
    // The line stamp is not stored: the open alone puts it on the two rows.
    CICField* nop = opened->m_draft.GetField(CICDraft::COL_NOP);
    for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row) {
        // Rows up to ROW_SPLAIN_PARAM_STEP carry the stamp and later ones are null. The byte
        // comparison below cannot show this, since the stamp is not part of the stored draft.
        EXPECT_EQ(nop->GetIsNull(opened->m_draft.GetRecordPtr(row)), row > CICDraft::ROW_SPLAIN_PARAM_STEP) << row;
        EXPECT_EQ(opened->m_draft.GetNopAt(row), made.m_draft.GetNopAt(row)) << row;
    }
    EXPECT_EQ(draftBytes(opened->m_draft), draftBytes(made.m_draft));
    EXPECT_EQ(opened->m_draft.GetCurRecord(), made.m_draft.GetCurRecord());
    // Clearing the prefixes is part of the open and must not make the document look changed.
    EXPECT_FALSE(opened->HasUnsavedChanges());
    opened->OnCloseDocument();

    const QString shortPath = m_tmp.filePath(QStringLiteral("alg/short.cnstr"));
    QFile shortFile(shortPath);
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // Three bytes are fewer than the five of a signature, so the file is treated as a new
    // document. It is closed before opening, so the bytes are on disk.
    shortFile.write("cns");
    shortFile.close();
    CVuredaruzazDoc fresh;
    ASSERT_TRUE(fresh.OnOpenDocument(shortPath));
    opened = CVuredaruzazDoc::Open(shortPath);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->m_draft.GetNumRecords(), CICDraft::STANDARD_VARIABLE_COUNT);
    EXPECT_EQ(draftBytes(opened->m_draft), draftBytes(fresh.m_draft));
    opened->OnCloseDocument();
    fresh.OnCloseDocument();

    // A failed Open returns an empty pointer and shows a message; there is no half-opened document
    // to close.
    EXPECT_FALSE(CVuredaruzazDoc::Open(m_tmp.filePath(QStringLiteral("alg/missing.cnstr"))));
    EXPECT_FALSE(Shown().isEmpty());
}

// The checks of an open, each with its message and nothing opened: a
// read-only file, a folder, a missing file. An open that goes through
// gives the model the file's times.
TEST_F(DocTest, OpenRefusesWhatItCannotUseAndTakesTheFileTimes)
{
    {
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.SaveAs(Alg("t.cnstr")));
        doc.OnCloseDocument();
    }
    const QByteArray native = QFile::encodeName(Alg("t.cnstr"));
    // The first time is that of the last access and the second that of the last change. The second
    // lies just below the next full second to show that the fraction is cut off: 1600000000 is
    // expected, not 1600000001.
    const timespec times[2] = {{1500000000, 0}, {1600000000, 999000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    {
        kv::CurrentRecordingService()->Clear();
        auto doc = CVuredaruzazDoc::Open(Alg("t.cnstr"));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_EQ(doc->m_model.m_nModifyTime, 1600000000);
        const QDateTime born = QFileInfo(Alg("t.cnstr")).birthTime();
        // Not every file system records when a file was created. Where it is unknown, the model
        // gets 0.
        EXPECT_EQ(doc->m_model.m_nCreateTime, born.isValid() ? born.toSecsSinceEpoch() : 0);
        doc->OnCloseDocument();
    }
    // Done after the successful open, since a file without write permission is refused from here
    // on.
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    const struct
    {
        QString path;
        unsigned message;
    } refused[] = {
        {Alg("t.cnstr"), CVuredaruzazDoc::IDS_READ_ONLY},
        {m_tmp.filePath(QStringLiteral("alg")), CVuredaruzazDoc::IDS_CANNOT_OPEN},
        {Alg("missing.cnstr"), CVuredaruzazDoc::IDS_CANNOT_OPEN},
    };
    for (const auto& c : refused) {
        kv::CurrentRecordingService()->Clear();
        EXPECT_FALSE(CVuredaruzazDoc::Open(c.path)) << c.path.toStdString();
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(c.message)}) << c.path.toStdString();
    }
}

// Keeps two documents open at once and checks that neither their numbers nor their copies mix.
TEST_F(DocTest, EveryOpenDocumentHasItsOwnAutosaveCopy)
{
    CVuredaruzazDoc first;
    CVuredaruzazDoc second;
    ASSERT_TRUE(first.OnNewDocument());
    ASSERT_TRUE(second.OnNewDocument());
    EXPECT_NE(first.m_nAutosave, second.m_nAutosave);
    ASSERT_TRUE(first.SaveAs(Alg("one.cnstr")));
    ASSERT_TRUE(second.SaveAs(Alg("two.cnstr")));
    // Checked again after the saves, because getting a path must not bring the two numbers
    // together.
    EXPECT_NE(first.m_nAutosave, second.m_nAutosave);
    EXPECT_EQ(QFileInfo(first.AutosavePath()).fileName(), QStringLiteral("%1.asalg").arg(first.m_nAutosave));
    SetRows(first.m_algorithm, {{1000, QStringLiteral("один")}});
    SetRows(second.m_algorithm, {{1000, QStringLiteral("два")}});
    first.SetModifiedFlag();
    second.SetModifiedFlag();
    first.AutoSave();
    second.AutoSave();
    CVuredaruzazDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(first.AutosavePath()));
    // With a shared file name the second autosave would have overwritten the first, and "два"
    // would appear here.
    EXPECT_EQ(Rows(copy.m_algorithm), QStringLiteral("1000:один"));
    // Save As never asks whether an unchanged algorithm should be saved.
    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(second.SaveAs(Alg("three.cnstr")));
    // The save just before left nothing unsaved, so this is the case in which Save would ask its
    // question.
    ASSERT_TRUE(second.SaveAs(Alg("four.cnstr")));
    EXPECT_TRUE(Shown().isEmpty());
}

// A new document's number counts the copies in the autosave folder as they
// stand, also those another program wrote or removed since the last open.
TEST_F(DocTest, AutosaveNumbersCountTheCopiesAsTheyStand)
{
    QDir tmp(CVuredaruzazDoc::Settings().tmpPath);
    // Sets the folder's time back by hand. Adding or removing a file also changes that time, so
    // the test can give the folder a new age whether or not its contents changed.
    const auto setFolderAge = [&](int seconds) {
        const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tmp.path()).constData(), times, 0), 0);
    };
    // Closes the document before returning, so its number is free again and two calls in a row
    // give the same result.
    const auto numberOfNew = [] {
        CVuredaruzazDoc doc;
        doc.OnNewDocument();
        const int number = doc.m_nAutosave;
        doc.OnCloseDocument();
        return number;
    };
    setFolderAge(3600);
    EXPECT_EQ(numberOfNew(), 1);
    EXPECT_EQ(numberOfNew(), 1);
    // Two of the three names count as copies, and the ending is matched in either letter case. The
    // next number is the count plus one, 2 + 1 = 3, although 2 is unused.
    for (const char* name : {"1.asalg", "7.ASALG", "notes.txt"}) {
        QFile copy(tmp.filePath(QLatin1String(name)));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(numberOfNew(), 3);
    setFolderAge(1800);
    EXPECT_EQ(numberOfNew(), 3);
    ASSERT_TRUE(tmp.remove(QStringLiteral("1.asalg")));
    setFolderAge(900);
    // One copy is left, so the number goes down to 1 + 1 = 2. The remaining file is called 7,
    // which shows that its name does not matter.
    EXPECT_EQ(numberOfNew(), 2);
}

// An algorithm file read as a module: the reader passes over the model
// section of every layout and finds the algorithm's rows.
TEST_F(DocTest, AlgorithmFilesReadAsModules)
{
    // The reader is a global hook and is taken out again at the end, so other tests do not depend
    // on it.
    kv::SetModuleModelReader(DocumentModuleModelReader());
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CICLadderon& set = doc.m_model.GetMainLadderon().GetLadderon();
    // Puts something into the model, so that there is a section with contents to pass over.
    set.SetSizeCount(1);
    set.SetParam1Value(0, QStringLiteral("44"));
    // Neither operator is renumbered and neither operand holds a comma, so the same rows are
    // expected from all the layouts.
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("Л 100 100")}, {1111, QStringLiteral("A - 0 0")}});
    for (int version : {23, 19, 16, 15, 14, 11}) {
        const QByteArray bytes = WithVersion(doc, version);
        const QString path = Alg("module.cnstr");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        CICAlgorithm module;
        module.CreateFields(&m_catalogue);
        bool loaded = false;
        // An exception is turned into a failure that names the version, and the loop goes on with
        // the next layout.
        try {
            loaded = module.LoadModuleFile(path, nullptr);
        } catch (const CException& e) {
            ADD_FAILURE() << version << " " << e.GetErrorMessage().toStdString();
        }
        EXPECT_TRUE(loaded) << version;
        EXPECT_EQ(Rows(module), QStringLiteral("1000:Л 100 100|1111:A - 0 0")) << version;
    }
    kv::SetModuleModelReader(nullptr);
}

TEST_F(DocTest, SmallDocumentOperations)
{
    // Numbers, an empty text and a plain word have no bar. A single "|" is enough, with or without
    // text around it.
    struct Case
    {
        const char* text;
        int bar;
    } cases[] = {{"12.5", 0}, {"-3", 0}, {"", 0}, {"a|b", 1}, {"|", 1}, {"abc", 0}, {"1|2", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CVuredaruzazDoc::HasBarReference(QString::fromUtf8(c.text)), c.bar) << c.text;

    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The description of a new document is already empty, so setting it to empty is no change and
    // leaves the flag alone.
    doc.SetDescription(QString());
    EXPECT_FALSE(doc.IsModified());
    doc.SetDescription(QStringLiteral("Юбка"));
    EXPECT_TRUE(doc.IsModified());
    // The description is kept in the document and in its model, and the setter has to update both.
    EXPECT_EQ(doc.m_model.m_strDescription, QStringLiteral("Юбка"));

    doc.m_arCalled.push_back(std::make_unique<CICAlgorithm>());
    // With one entry the valid index is 0. Both neighbours have to be refused and leave the list
    // as it is, or the third call would find nothing to delete.
    EXPECT_FALSE(doc.DeleteCalledAlgorithm(1));
    EXPECT_FALSE(doc.DeleteCalledAlgorithm(-1));
    EXPECT_TRUE(doc.DeleteCalledAlgorithm(0));
    EXPECT_TRUE(doc.m_arCalled.empty());

    // A draft's own name prefixes do not outlive an open.
    doc.m_draft.SetPointNamePrefix(QStringLiteral("П"));
    ASSERT_TRUE(doc.SaveAs(Alg("prefix.cnstr")));
    CVuredaruzazDoc read;
    ASSERT_TRUE(read.OnOpenDocument(Alg("prefix.cnstr")));
    EXPECT_TRUE(read.m_draft.GetPointNamePrefix().isEmpty());
}

// ---------------------------------------------------------------- saving and old layouts

// A model that a build filled: trios, flags, up to date.
void FillBuiltModel(CICModel& model)
{
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("1")));
    model.AddTrio(std::move(trio));
    model.SetFaceDown(1);
    model.SetAllowInvalidCombinations(1);
    model.m_bOutdated = 0;
    model.m_bIndividual = 1;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadSavedFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A save that breaks off (a full disk, a file size limit) fails, says so and
// leaves the saved file as it was.
TEST_F(DocTest, SaveCutShortKeepsTheOldFile)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    SetRows(doc.m_algorithm, {{1000, QStringLiteral("А1")}});
    ASSERT_TRUE(doc.SaveAs(Alg("big.cnstr")));
    const QByteArray saved = ReadSavedFile(Alg("big.cnstr"));
    std::vector<std::pair<int, QString>> rows;
    // An operand has at least 12 characters, as in "Точка0 - 0 0", so 2000 rows need more than
    // 24000 bytes and cannot fit under the limit of 16384.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({1111, QStringLiteral("Точка%1 - %1 %1").arg(i)});
    SetRows(doc.m_algorithm, rows);
    doc.SetModifiedFlag();
    kv::CurrentRecordingService()->Clear();
    bool ok = true;
    {
        // The limit holds for this block only. The checks and the later successful save run after
        // it has been lifted.
        kv::test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.IsActive());
        ok = doc.Save();
    }
    EXPECT_FALSE(ok);
    // The arrays are compared inside EXPECT_TRUE, so a failure does not print the whole file.
    EXPECT_TRUE(ReadSavedFile(Alg("big.cnstr")) == saved);
    EXPECT_EQ(Shown(), QStringList {kv::FormatStr(2293, Alg("big.cnstr"))});
    // The changes exist only in memory after the failed save, so the document has to go on
    // counting as modified.
    EXPECT_TRUE(doc.IsModified());
    // With room the same save goes through.
    ASSERT_TRUE(doc.Save());
    CVuredaruzazDoc read;
    ASSERT_TRUE(read.OnOpenDocument(Alg("big.cnstr")));
    EXPECT_EQ(read.m_algorithm.GetNumRecords(), 2000);
}

// The file carries the model's names and sets but neither trios nor flags;
// layout 15 writes the model's archive of version 2.
TEST_F(DocTest, FileCarriesNeitherTriosNorFlags)
{
    // The versions lie on both sides of two changes: the 20 bytes of times and kept value begin
    // with 17, and the newer model archive begins with 16.
    for (int version : {23, 17, 16, 15}) {
        CVuredaruzazDoc doc;   // no history: the model follows the header
        FillBuiltModel(doc.m_model);
        doc.m_model.m_strRemark = QStringLiteral("Заметка");
        const QByteArray bytes = WithVersion(doc, version);
        EXPECT_EQ(doc.m_model.GetTrioCount(), 0) << version;
        EXPECT_EQ(doc.m_model.GetFlags(), 0u) << version;
        EXPECT_EQ(doc.m_model.m_bOutdated, 1) << version;
        // The model's version word follows the history count and, from
        // layout 17, the two times and the kept value.
        const int model = Int32At(bytes, 11) + 4 + (version >= 17 ? 20 : 0);
        // The word is stored low byte first. In version 23 it lies at the history offset plus 4
        // bytes of an empty count plus 20: two times of 8 bytes and a kept value of 4.
        EXPECT_EQ(uint8_t(bytes[model]) | uint8_t(bytes[model + 1]) << 8, version == 15 ? 2 : 4) << version;
        CVuredaruzazDoc read;
        // The receiving model is filled first, so the cleared values below are known to come from
        // the read and not from a fresh object.
        FillBuiltModel(read.m_model);
        ASSERT_TRUE(Read(read, bytes)) << version << Shown().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(read.m_model.GetTrioCount(), 0) << version;
        EXPECT_EQ(read.m_model.GetFlags(), 0u) << version;
        EXPECT_EQ(read.m_model.m_bOutdated, 1) << version;
        EXPECT_EQ(read.m_model.m_bIndividual, 0) << version;
        // The remark is part of the newer model archive only, so it is lost in layout 15.
        EXPECT_EQ(read.m_model.m_strRemark, version >= 16 ? QStringLiteral("Заметка") : QString()) << version;
    }
}

// A model section with trios and option flags (another program's file):
// the flags go to the main set and its trio list is rebuilt from the trios.
TEST_F(DocTest, ModelTriosAndOptionsReachTheMainSet)
{
    CVuredaruzazDoc doc;
    doc.AppendHistory(QStringLiteral("NewFile"), QStringLiteral("23"), QString());
    const QByteArray bytes = WithVersion(doc, 23);
    // Writes a model by itself, with the Unicode switch set beforehand, so that its bytes have the
    // same form as inside a document.
    auto stored = [](CICModel& model) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        model.m_bUnicode = 1;
        model.Serialize(ar);
        return out;
    };
    CICModel cleared;
    const QByteArray plain = stored(cleared);
    CICModel other;
    FillBuiltModel(other);
    other.SetGradeByGivenSizes(1);
    const QByteArray filled = stored(other);
    // The history entry (a class and an object) gives way to the trio (a
    // class and an object): what follows keeps its object numbers.
    const int history = Int32At(bytes, 11);
    // An untouched model gives the same bytes as the section in the document, so its place is
    // found by searching. The search starts at the history, so the header cannot match by chance.
    const int model = int(bytes.indexOf(plain, history));
    ASSERT_GT(model, history);
    QByteArray none(4, '\0');
    // Joined from the header, a history count of zero, the 20 bytes before the model, the filled
    // model and all that followed the old one. The offsets in the header are left as they were
    // written.
    const QByteArray spliced = bytes.left(history) + none + bytes.mid(model - 20, 20) + filled
        + bytes.mid(model + plain.size());
    CVuredaruzazDoc read;
    ASSERT_TRUE(Read(read, spliced)) << Shown().join(QLatin1Char('/')).toStdString();
    ASSERT_EQ(read.m_model.GetTrioCount(), 1);
    const CICModelLadderon& set = read.m_model.GetMainLadderon();
    EXPECT_EQ(set.GetAllowInvalidCombinations(), 1);
    // This option was not set in the source model. Its 0 shows that the flags are passed on one by
    // one.
    EXPECT_EQ(set.GetAllowBeyondFigureBounds(), 0);
    EXPECT_EQ(set.GetGradeByGivenSizes(), 1);
    ASSERT_EQ(set.GetTrios().size(), 1u);
    EXPECT_TRUE(set.GetTrios()[0]->m_TrioDef.IsEqual(CICModelTrioDef(QStringLiteral("48"), QStringLiteral("170"),
                                                                     QStringLiteral("1"))));
    // Options set in the grading dialog are not kept in the file.
    CVuredaruzazDoc again;
    // The same document without the splice: its model section carries no flags, so the option is
    // back at 0.
    ASSERT_TRUE(Read(again, bytes));
    EXPECT_EQ(again.m_model.GetMainLadderon().GetAllowInvalidCombinations(), 0);
}

// Layouts below 16 carry the measurement documents themselves, as plain
// measurement documents; reading them makes them the model's documents.
TEST_F(DocTest, OldLayoutsKeepMeasurementDocuments)
{
    CVuredaruzazDoc doc;
    CICMeasureReportWithRealValues* report = doc.m_model.AddDocument(nullptr);
    report->SetName(QStringLiteral("Табель мер"));
    report->AppendRow(QStringLiteral("Длина"), QStringLiteral("Дл"), QStringLiteral("max(a,b)"));
    report->AppendRow(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("10"));
    for (int version : {15, 14, 12, 11}) {
        const QByteArray bytes = WithVersion(doc, version);
        // Archives hold class names as plain text. The shorter name is also the start of the
        // longer one, so it would be found in either case, and only the second check shows which
        // class was written.
        EXPECT_TRUE(bytes.contains("CICMeasureReport")) << version;
        EXPECT_FALSE(bytes.contains("CICMeasureReportWithRealValues")) << version;
        CVuredaruzazDoc read;
        ASSERT_TRUE(Read(read, bytes)) << version << Shown().join(QLatin1Char('/')).toStdString();
        ASSERT_EQ(read.m_model.GetDocumentCount(), 1) << version;
        const CICMeasureReportWithRealValues* doc0 = read.m_model.GetDocument(0);
        EXPECT_EQ(doc0->GetName(), QStringLiteral("Табель мер")) << version;
        // The document has to point to the model it was read into and not to the one it was
        // written from.
        EXPECT_EQ(doc0->m_pModel, &read.m_model);
        ASSERT_EQ(doc0->GetNumRecords(), 2) << version;
        EXPECT_EQ(doc0->GetText(0, CICMeasureReport::fldName), QStringLiteral("Длина"));
        // Older layouts separate arguments with commas.
        EXPECT_EQ(doc0->GetText(0, CICMeasureReport::fldFormula), QStringLiteral("max(a;b)")) << version;
        EXPECT_EQ(doc0->GetText(1, CICMeasureReport::fldDef), QStringLiteral("Ш"));
    }
    // From layout 16 on they live in the model.
    CVuredaruzazDoc read;
    // Layout 23 keeps the comma as typed, as the change of separator applies to the older layouts
    // only.
    ASSERT_TRUE(Read(read, WithVersion(doc, 23)));
    ASSERT_EQ(read.m_model.GetDocumentCount(), 1);
    EXPECT_EQ(read.m_model.GetDocument(0)->GetText(0, CICMeasureReport::fldFormula), QStringLiteral("max(a,b)"));
}

// A called algorithm's password that came in plain is written hashed, in
// every layout.
TEST_F(DocTest, CalledAlgorithmPasswordsAreStoredHashed)
{
    CVuredaruzazDoc doc;
    auto called = std::make_unique<CICAlgorithm>();
    called->CreateFields(&m_catalogue);
    called->m_strName = QStringLiteral("Модуль.cnstr");
    called->m_strPassword = QStringLiteral("секрет");
    doc.m_arCalled.push_back(std::move(called));
    const QString secret = QStringLiteral("секрет");
    // The password as UTF-16 bytes, two for each of its six letters, so 12 bytes are searched for.
    // The single-byte form is searched for separately, as older layouts may store text that way.
    const QByteArray wide(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    for (int version : {23, 19, 15, 12}) {
        const QByteArray bytes = WithVersion(doc, version);
        EXPECT_FALSE(bytes.contains(wide)) << version;
        EXPECT_FALSE(bytes.contains(kv::ToCp1251(secret))) << version;
        CVuredaruzazDoc read;
        ASSERT_TRUE(Read(read, bytes)) << version;
        ASSERT_EQ(read.m_arCalled.size(), 1u);
        const QString stored = read.m_arCalled[0]->m_strPassword;
        EXPECT_TRUE(kv::IsPasswordHashed(stored)) << version;
        // Hashes are not compared as texts. Verifying the plain password against the stored one
        // shows that the hash was made from it.
        EXPECT_TRUE(kv::VerifyPassword(stored, secret)) << version;
    }
}

// A graded algorithm whose formulas use size signs opens and computes them
// at its base trio: made by the wizard, or saved without its size-sign rows
// (the wizard once assigned the set and wrote the rows before grading it),
// opened with its set's file present or gone (then from the copy it
// carries).
TEST_F(DocTest, GradedFormulasOpenAtTheBaseTrio)
{
    // Gives no value both when the formula is missing and when it has not been computed, so
    // callers that need the difference have to look for the row themselves.
    auto valueOf = [](CVuredaruzazDoc& d, const char* def) -> std::optional<double> {
        for (int r = 0; r < d.m_formulas.GetNumRecords(); ++r)
            if (d.m_formulas.GetText(r, CICFormulas::fldDef) == QString::fromUtf8(def)) {
                CICField* value = d.m_formulas.GetField(CICFormulas::fldValue);
                BYTE* record = d.m_formulas.GetRecordPtr(r);
                if (value->GetIsNull(record))
                    return std::nullopt;
                return value->GetAsDouble(record);
            }
        return std::nullopt;
    };
    // The two ways of making the document differ in whether "Ог" already has a value before
    // saving. After opening, the results must be the same.
    for (const bool wizard : {true, false}) {
        auto folder = std::make_unique<SampleSetFolder>();
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CICModelLadderon set;
        set.m_strName = QStringLiteral("Женский");
        set.SetIndex(CICModelLadderon::baseSize, 1);
        set.SetIndex(CICModelLadderon::baseHeight, 1);
        set.SetIndex(CICModelLadderon::baseFullness, 1);
        if (wizard) {
            doc.InitFromWizard(&set, QStringLiteral("Л 1000 1000"), QStringLiteral("A - 0 0"), Alg("w.cnstr"));
            EXPECT_TRUE(valueOf(doc, "Ог").has_value());
        } else {
            doc.m_model.GetMainLadderon().Assign(set);
            doc.m_formulas.InsertSizeSigns();
            EXPECT_FALSE(valueOf(doc, "Ог").has_value());
        }
        try {
            doc.m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("Ог/4+10"));
        } catch (const CException&) {
            EXPECT_FALSE(wizard);   // without the rows the formula cannot be computed yet
        }
        ASSERT_TRUE(doc.SaveAs(Alg("w.cnstr")));
        for (const bool setFileThere : {true, false}) {
            if (!setFileThere) {
                // The old folder has to be gone before the new one is made. Assigning alone would
                // build the new object first and destroy the old one after it.
                folder.reset();
                folder = std::make_unique<SampleSetFolder>();
                QFile::remove(folder->FilePath(QStringLiteral("Женский.grd")));
            }
            kv::CurrentRecordingService()->Clear();
            kv::CurrentRecordingService()->answers = {kv::AnsNo};   // no restoring of the set's file
            CVuredaruzazDoc read;
            ASSERT_TRUE(read.OnOpenDocument(Alg("w.cnstr")));
            // Without the file: restoring it is offered (declined here), and
            // the model's copy of the set, which reloads the file, says
            // grading is not possible.
            const QStringList expected = setFileThere ? QStringList()
                                                      : QStringList {kv::FormatStr(17013, QStringLiteral("Женский")),
                                                                     kv::FormatStr(5220, QStringLiteral("Женский"))};
            EXPECT_EQ(Shown(), expected) << wizard << setFileThere;
            const std::optional<double> signValue = valueOf(read, "Ог");
            const std::optional<double> width = valueOf(read, "Ш");
            // Both values are required before the pointers are read, as reading an empty optional
            // is undefined.
            ASSERT_TRUE(signValue.has_value() && width.has_value()) << wizard << setFileThere;
            EXPECT_DOUBLE_EQ(*signValue, 10000.0);   // 100 cm of the set at its base trio, in 0.1 mm
            // With 10000 for the size sign the formula "Ог/4+10" gives 10000 / 4 + 10 = 2510.
            EXPECT_DOUBLE_EQ(*width, *signValue / 4 + 10) << wizard << setFileThere;
        }
    }
}

// A module whose model section refers back to a history entry that the
// reader has dropped: refused, nothing handed out twice.
TEST_F(DocTest, ModuleModelSectionReferringToADroppedEntryIsRefused)
{
    kv::SetModuleModelReader(DocumentModuleModelReader());
    CICAlgorithm module;
    module.CreateFields(&m_catalogue);
    // The row count is taken before loading, so the check after the exception shows that the
    // failed load left no rows behind.
    const int rows = module.GetNumRecords();
    EXPECT_THROW(module.LoadModuleFile(DocData("module_model_dead_reference.cnstr"), nullptr), CException);
    EXPECT_EQ(module.GetNumRecords(), rows);
    kv::SetModuleModelReader(nullptr);
}

// The calculator of an opened document: st( gives the size signs of its set
// at the base figure, and ">" and "<" follow its option "Строгие
// неравенства" as the properties dialog sets it.
TEST_F(DocTest, CalculatorReadsTheSizeSignsAndTheStrictOption)
{
    QFile file(Alg("sample.cnstr"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CVuredaruzazDoc::SampleFileBytes(QStringLiteral("Иванова")));
    file.close();
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Alg("sample.cnstr"))) << Shown().join(QLatin1Char('/')).toStdString();
    CICCalculator& calc = doc.m_interpreter.Calculator();
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("st(Об)")), 96.0);
    // A name that the set does not know gives 0 and raises no error.
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("st(Нет)")), 0.0);

    const CICDocAddProperties before = DocPropertyRules::Read(doc);
    ASSERT_EQ(before.strictInequalities, 0);
    // With the option off, ">" and "<" also hold for equal numbers, so both comparisons give 1.
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("2>2")), 1.0);
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("2<2")), 1.0);
    CICDocAddProperties after = before;
    after.strictInequalities = 1;
    // Apply gets the properties before and after, so only the option that differs is changed. The
    // callback is empty, as the test has nothing to refresh.
    DocPropertyRules::Apply(doc, before, after, [] {});
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("2>2")), 0.0);
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("2<2")), 0.0);
    EXPECT_DOUBLE_EQ(calc.Calculate(QStringLiteral("3>2")), 1.0);
}

TEST_F(DocTest, ModelPiecesTestNearnessByTheDocumentsNearDistance)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Builds a piece with the border as object 0 and the matching line as object 1. The order
    // matters, as the split below picks the line by its index.
    auto piece = std::make_unique<CICDetalModel>();
    auto border = std::make_unique<CICDetalContourModel>();
    CICDetalKindBorder borderKind;
    border->SetKind(&borderKind);
    piece->AddObject(std::move(border));
    auto matching = std::make_unique<CICDetalVectorModel>();
    CICDetalKindMatching matchingKind;
    matching->SetKind(&matchingKind);
    matching->SetStart(0, 0);
    matching->SetEnd(100, 0);
    piece->AddObject(std::move(matching));
    auto trio = std::make_unique<CICModelTrio>();
    trio->AddDetal(std::move(piece));
    doc.m_model.AddTrio(std::move(trio));

    // The piece was moved into the trio and the trio into the model, so it is reached through the
    // model from here on.
    const auto* inModel = static_cast<const CICDetalModel*>(doc.m_model.GetTrio(0)->GetDetal(0));
    // A cut 8 from the matching line's start splits it only where that is
    // not near.
    const CICGeomSegment cut(8, -50, 8, 50);
    auto split = [&] {
        CICDetalObjectArray out;
        inModel->GetObjectAt(1)->MakeCopies(&cut, out);
        return out.size();
    };
    // At the distance of a new document 8 still counts as near, so the line stays whole and one
    // copy comes out.
    EXPECT_EQ(split(), 1u);
    // With 5 the crossing is no longer near the start, and the line splits into 0 to 8 and 8 to
    // 100. The piece was added before this change, so it asks the document for the distance each
    // time and keeps no copy of its own.
    doc.m_draft.SetNearDistance(5.0);
    EXPECT_EQ(split(), 2u);
    EXPECT_DOUBLE_EQ(inModel->GetBorder()->GetNearDistance(), 5.0);
}

} // namespace
