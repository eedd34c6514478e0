/*
 * Checks how CICAlgorithm::LoadModuleFile reads module files of several versions, refuses damaged
 * ones, reuses cached tables and asks for passwords. Most tests copy a stored file into a
 * temporary folder, load it into a fresh table and compare rows, header values, cache size and
 * call counts. The fixture registers a stub model reader and a scripted password dialog globally,
 * so SetUp and TearDown must stay paired. The accepted password is also global state and is reset
 * wherever a test must start without one. The last two tests write their own data and read it
 * back.
 */
#include "interpreter/algorithmmodule.h"

#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/passwordhash.h"
#include "tabulon/field.h"
#include "interpreter/tests/quietalgorithmui.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shared by the reader and the writer below. The stored files hold the same values, so changing
// one here makes their loads throw.
constexpr int32_t kModl = 0x4C444F4D;
constexpr int32_t kGrad = 0x44415247;
constexpr int32_t kAddl = 0x4C444441;

// The stand-in model section of the fixtures (see make_modules.py).
class StubModelReader : public CICModuleModelReader
{
public:
    // The version decides which markers are present: below 10 only kGrad, at 10 kModl and kGrad,
    // from 11 to 15 all three, from 16 kModl and kAddl. The order matters, since whatever follows
    // the section is read from where this stops.
    void SkipModelSection(CArchive& ar, int version) override
    {
        Expect(ar, version >= 10, kModl);
        Expect(ar, version <= 15, kGrad);
        Expect(ar, version >= 11, kAddl);
    }
    // Must keep the same conditions and order as SkipModelSection. For version 12 it writes three
    // markers, for 17 and 23 only kModl and kAddl.
    void WriteEmptyModelSection(CArchive& ar, int version) override
    {
        if (version >= 10)
            ar << kModl;
        if (version <= 15)
            ar << kGrad;
        if (version >= 11)
            ar << kAddl;
    }

private:
    static void Expect(CArchive& ar, bool present, int32_t marker)
    {
        // An absent marker consumes no bytes, so the archive stays in place for the next one.
        if (!present)
            return;
        int32_t value = 0;
        ar >> value;
        // A mismatch means that the archive was not positioned at the model section, or that the
        // section has another shape for this version.
        if (value != marker)
            throw CArchiveException(CArchiveException::badClass);
    }
};

// Stands in for the owning document: it supplies the quiet flag and counts modifications, and the
// other calls do nothing.
class FakeModuleDocument : public CICAlgorithmDocument
{
public:
    int IsQuiet() const override { return quiet; }
    // Counts only calls that set the flag; clearing it leaves the count unchanged.
    void SetModifiedFlag(int modified) override { modifiedCalls += modified ? 1 : 0; }
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
    // The tests work with full paths, so there is nothing to resolve.
    QString ResolveModulePath(const QString& name, int) override { return name; }
    void StepForward() override {}
    void ClearDraftObjects() override {}

    int quiet = 0;
    int modifiedCalls = 0;
};

// Answers the password question from its fields, so a test chooses the typed text and whether the
// dialog is confirmed.
class PasswordUi : public kv::test::QuietAlgorithmUi
{
public:
    bool AskAlgorithmPassword(QString* typed) override
    {
        // Counted for cancelled dialogs too. An unchanged count is how the tests prove that a load
        // asked nothing.
        ++asks;
        *typed = answer;
        return ok;
    }

    QString answer;
    bool ok = true;
    int asks = 0;
};

// Owns everything the tables point to. Tables made by NewTable are locals of the tests, so they
// are gone before the catalogue and the document are.
class ModuleFileTest : public ::testing::Test
{
protected:
    // The table's archive.
    static QByteArray StoredBytes(CICAlgorithm& table)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        table.Serialize(ar);
        // The bytes are returned while the archive still exists, so anything it still buffers has
        // to be pushed out first.
        ar.Flush();
        return bytes;
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_catalogue.Build();
        // Raw pointers to fixture members are registered here, which is why TearDown must clear
        // them before the fixture is destroyed.
        kv::SetModuleModelReader(&m_reader);
        kv::SetAlgorithmUi(&m_ui);
        // The session outlives a single test: without the reset, a password accepted earlier could
        // open a module here with no dialog.
        kv::ResetModulePasswordSession();
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        kv::SetModuleModelReader(nullptr);
        kv::SetAlgorithmUi(nullptr);
        kv::ResetModulePasswordSession();
    }

    // A fixture copied into the temporary folder (the cache tests change it).
    QString Copy(const QString& name, const QString& as = QString())
    {
        // With no second name the copy keeps the fixture's own, which the file name checks rely
        // on.
        const QString target = m_dir.filePath(as.isEmpty() ? name : as);
        // QFile::copy does not overwrite, and the cache test puts a second fixture under a name
        // already in use.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/") + name, target)) << qPrintable(name);
        // The copy takes over the permissions of its source. A read-only fixture would otherwise
        // give a file that cannot be changed later.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // The columns must exist before a load can fill them, and the document pointer is how quiet
    // and modifiedCalls take part in it.
    std::unique_ptr<CICAlgorithm> NewTable()
    {
        auto alg = std::make_unique<CICAlgorithm>();
        alg->CreateFields(&m_catalogue);
        alg->m_pDocument = &m_document;
        return alg;
    }
    // Joins the operands of all rows with a bar. An empty last operand shows as a trailing bar, so
    // "a 1 2|b 3 4|" is three rows.
    static QString Operands(CICAlgorithm& alg)
    {
        QStringList parts;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            parts.append(alg.GetOperandAt(row));
        return parts.join(QLatin1Char('|'));
    }
    // Shifts the time relative to the file's present one, not to the clock, so successive shifts
    // add up.
    static void Touch(const QString& path, int seconds)
    {
        const QDateTime time = QFileInfo(path).lastModified();
        ASSERT_TRUE(kv::SetFileModificationTime(path, time.addSecs(seconds)));
    }

    CICParamsVuredaruzaz m_params;
    CICOperatorDefinitions m_catalogue;
    StubModelReader m_reader;
    PasswordUi m_ui;
    FakeModuleDocument m_document;
    QTemporaryDir m_dir;
};

TEST_F(ModuleFileTest, EverySignatureAndLayoutLoads)
{
    // The expected newLayout is 0 for the files up to version 17 and 1 for those from version 20.
    struct Case { const char* file; int rows; const char* operands; int newLayout; };
    const Case cases[] = {
        {"kvdem_v23.cnstr", 4, "a b|\"Ширина[10][20]\" Глубина|т1 10 20|", 1},
        // Stored version 7 read as 5; commas of old versions converted.
        {"kvalg_v7.cnstr", 1, "a;b", 0},
        {"kvalg_v4.cnstr", 4, "x|y|z|w", 0},
        // "0017x": version 17.
        {"cnstr_0017x.cnstr", 1, "p;q", 0},
        {"kvdem_v20.cnstr", 1, "V(10;0;90) 1,5 \"x,y\" a;b", 1},
        // The document's version-21 reordering is not for modules.
        {"kvdem_v21.cnstr", 2, "a b c|a b c d e", 1},
    };
    for (const Case& c : cases) {
        const QString path = Copy(QString::fromLatin1(c.file));
        auto alg = NewTable();
        // No cache is passed, so each case really reads its file.
        ASSERT_TRUE(alg->LoadModuleFile(path, nullptr)) << c.file;
        EXPECT_EQ(alg->GetNumRecords(), c.rows) << c.file;
        EXPECT_EQ(Operands(*alg), QString::fromUtf8(c.operands)) << c.file;
        EXPECT_EQ(alg->m_bNewLayout, c.newLayout) << c.file;
        // Without a cache the table gets the bare file name, and the folder goes separately with a
        // closing slash. A cache entry holds the full path instead.
        EXPECT_EQ(alg->GetFileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(alg->GetFolder(), m_dir.path() + QLatin1Char('/'));
        EXPECT_EQ(alg->m_strDesignation, QStringLiteral("Модуль"));
        EXPECT_TRUE(alg->GetPassword().isEmpty());
    }

    // The loop does not look at operator ids, the comment flag or the header times. They are
    // checked here on the lowest and the highest version of the list, 4 and 23.
    auto alg = NewTable();
    ASSERT_TRUE(alg->LoadModuleFile(Copy(QStringLiteral("kvalg_v4.cnstr")), nullptr));
    EXPECT_EQ(alg->GetOperatorIdAt(0), 1006);
    EXPECT_EQ(alg->GetOperatorIdAt(1), 1025);
    EXPECT_EQ(alg->GetOperatorIdAt(2), 1048);
    EXPECT_EQ(alg->GetOperatorIdAt(3), 1001);

    alg = NewTable();
    ASSERT_TRUE(alg->LoadModuleFile(Copy(QStringLiteral("kvdem_v23.cnstr")), nullptr));
    // Row 3 is the one whose operand came out empty in the list above.
    EXPECT_TRUE(alg->GetIsComment(3));
    EXPECT_EQ(alg->GetOperatorIdAt(1), 1104);
    EXPECT_EQ(alg->m_tHeaderTime1, 1600000000);
    EXPECT_EQ(alg->m_tHeaderTime2, 1600000100);
    EXPECT_EQ(alg->m_nHeaderValue, 77);
    EXPECT_EQ(alg->GetField(CICAlgorithm::colFolderRef)->GetFieldName(), QStringLiteral("FolderRef"));
}

TEST_F(ModuleFileTest, TableWrittenAsTheFixtureStoresIt)
{
    // The table part of a fixture is what the table itself writes back, in
    // both layouts.
    for (const char* name : {"kvdem_v23.cnstr", "cnstr_0017x.cnstr"}) {
        QFile fixture(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        auto alg = NewTable();
        ASSERT_TRUE(alg->LoadModuleFile(Copy(QString::fromLatin1(name)), nullptr));
        // The comparison is byte for byte and the fixtures hold 16-bit text, so the table has to
        // be stored in the same form.
        alg->m_bStoreUnicode = 1;
        QByteArray written = StoredBytes(*alg);
        if (QByteArray(name).startsWith("cnstr")) {
            // Its "p,q" was converted on reading.
            written.replace(QByteArray("p\0;\0q", 5), QByteArray("p\0,\0q", 5));
        }
        // Only the end is compared, since the header and the model section come before the table.
        EXPECT_TRUE(bytes.endsWith(written)) << name;
    }
}

// A refused load must leave the table, the cache and the list of shown messages in a known state.
// Only the two files with an unsupported signature or version are expected to show the version
// message.
TEST_F(ModuleFileTest, BadFilesAreRefusedAndChangeNothing)
{
    struct Case { const char* file; bool versionMessage; };
    const Case cases[] = {
        {"kvdem_v24.cnstr", true},
        {"kvstu_v14.cnstr", true},
        {"truncated.cnstr", false},
        {"huge_count.cnstr", false},
        {"huge_history.cnstr", false},
    };
    for (const Case& c : cases) {
        // Each case looks at the first recorded message, so one left by the previous case would
        // spoil the result.
        kv::CurrentRecordingService()->Clear();
        const QString path = Copy(QString::fromLatin1(c.file));
        CICModuleCache cache;
        auto alg = NewTable();
        // The table gets one recognisable row first. A load that cleared or partly filled it
        // before failing would lose "kept" or change the row count.
        alg->RecreateData(0);
        alg->Append();
        alg->GetField(CICAlgorithm::colOperand)->SetAsString(QStringLiteral("kept"));
        alg->Post();
        EXPECT_THROW(alg->LoadModuleFile(path, &cache), CException) << c.file;
        EXPECT_TRUE(cache.empty()) << c.file;
        ASSERT_EQ(alg->GetNumRecords(), 1) << c.file;
        EXPECT_EQ(alg->GetOperandAt(0), QStringLiteral("kept")) << c.file;
        const auto& shown = kv::CurrentRecordingService()->shown;
        // Compares two truth values, so it also fails when a merely damaged file shows the version
        // message. The empty check comes first to keep shown[0] valid.
        EXPECT_EQ(!shown.isEmpty() && shown[0].text == QStringLiteral("Invalid module file version!"), c.versionMessage)
            << c.file;
    }

    // Without a model reader no module file can be read.
    kv::SetModuleModelReader(nullptr);
    auto alg = NewTable();
    EXPECT_THROW(alg->LoadModuleFile(Copy(QStringLiteral("kvdem_v23.cnstr")), nullptr), CArchiveException);
}

// The table read from a file is copied out of a table that dies with the
// load: folder references are copied by row, never as pointers into it, and
// one to a row that is no folder is dropped.
TEST_F(ModuleFileTest, FolderReferencesAreCopiedByRow)
{
    for (const char* name : {"folder_ref_plain_row.cnstr", "folder_ref_forward.cnstr"}) {
        CICModuleCache cache;
        auto module = NewTable();
        ASSERT_TRUE(module->LoadModuleFile(Copy(QString::fromLatin1(name)), &cache)) << name;
        ASSERT_EQ(cache.size(), 1u) << name;
        // The loaded table and the cache entry are separate copies, and either could hold a bad
        // reference, so both are checked.
        for (CICAlgorithm* table : {module.get(), cache.front().get()}) {
            EXPECT_EQ(Operands(*table), QStringLiteral("a 1 2|b 3 4|")) << name;
            for (int row = 0; row < table->GetNumRecords(); ++row)
                EXPECT_EQ(table->GetFolderRec(row), -1) << name << ' ' << row;
            // Storing the table (a document that keeps the module) reads
            // every reference it holds.
            EXPECT_FALSE(StoredBytes(*table).isEmpty()) << name;
        }
    }
}

// A file that is not there is an ordinary result, not an exception, and the table keeps its
// initial rows.
TEST_F(ModuleFileTest, MissingFileGivesFalse)
{
    auto alg = NewTable();
    EXPECT_FALSE(alg->LoadModuleFile(m_dir.filePath(QStringLiteral("none.cnstr")), nullptr));
    EXPECT_EQ(alg->GetNumRecords(), CICAlgorithm::INITIAL_ROWS);
}

// Follows one path through a miss, a hit, a replacement and a deletion. The two fixtures differ in
// row count, 4 against 2, which shows where each table came from.
TEST_F(ModuleFileTest, CacheKeyedByPathAndModificationTime)
{
    const QString path = Copy(QStringLiteral("kvdem_v23.cnstr"), QStringLiteral("m.cnstr"));
    CICModuleCache cache;
    auto first = NewTable();
    ASSERT_TRUE(first->LoadModuleFile(path, &cache));
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.front()->GetFileName(), path);
    // Adding an entry marks the document modified once.
    EXPECT_EQ(m_document.modifiedCalls, 1);

    // Same time (content changed behind the cache's back): the cached copy.
    const QDateTime time = QFileInfo(path).lastModified();
    Copy(QStringLiteral("kvdem_v21.cnstr"), QStringLiteral("m.cnstr"));
    // The file now holds 2 rows and is 5 seconds newer than the entry, a difference that still
    // counts as the same time. The 4 rows below therefore come from the cache.
    ASSERT_TRUE(kv::SetFileModificationTime(path, time.addSecs(5)));
    auto second = NewTable();
    ASSERT_TRUE(second->LoadModuleFile(path, &cache));
    EXPECT_EQ(second->GetNumRecords(), 4);
    EXPECT_EQ(second->GetFileName(), path);   // the entry's name
    EXPECT_EQ(cache.size(), 1u);

    // Touched 10 seconds later: read again, the entry replaced.
    Touch(path, 5);
    auto third = NewTable();
    ASSERT_TRUE(third->LoadModuleFile(path, &cache));
    EXPECT_EQ(Operands(*third), QStringLiteral("a b c|a b c d e"));
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.front()->GetNumRecords(), 2);
    EXPECT_EQ(m_document.modifiedCalls, 3);   // dropped, then added

    // Deleted: still served from the cache.
    ASSERT_TRUE(QFile::remove(path));
    auto fourth = NewTable();
    ASSERT_TRUE(fourth->LoadModuleFile(path, &cache));
    EXPECT_EQ(fourth->GetNumRecords(), 2);
    // Without the cache the same path gives false, so the fourth load cannot have found a file.
    EXPECT_FALSE(NewTable()->LoadModuleFile(path, nullptr));
}

// What follows the table (the module's formulas) is not kept in the cache:
// a load that wants it reads the file again, and the one entry is made anew
// without a change to the document. A deleted file still gives the table.
TEST_F(ModuleFileTest, ObjectAfterTheTableIsReadAlsoForACachedModule)
{
    const QString path = Copy(QStringLiteral("kvdem_v23.cnstr"), QStringLiteral("m.cnstr"));
    CICModuleCache cache;
    // The first load has no attached object; it only fills the cache and accounts for the single
    // modification expected to the end.
    ASSERT_TRUE(NewTable()->LoadModuleFile(path, &cache));
    ASSERT_EQ(m_document.modifiedCalls, 1);
    struct Counter : CICAlgorithmAttached
    {
        int reads = 0;
        int version = 0;
        void SerializeAfterAlgorithm(CArchive&, int layout) override
        {
            ++reads;
            version = layout;
        }
    } counter;
    // Loads through the cache with the counter attached and checks the 4 rows each time, also
    // after the file is deleted.
    auto load = [&] {
        auto alg = NewTable();
        alg->m_pAttached = &counter;
        const bool loaded = alg->LoadModuleFile(path, &cache);
        alg->m_pAttached = nullptr;
        EXPECT_EQ(alg->GetNumRecords(), 4);
        return loaded;
    };
    // Were the second load served from the cache alone, reads would stay at 1.
    for (int use = 1; use <= 2; ++use) {
        ASSERT_TRUE(load());
        EXPECT_EQ(counter.reads, use);
        EXPECT_EQ(counter.version, 23);   // the file's layout decides the object's
    }
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(m_document.modifiedCalls, 1);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(load());
    // The load succeeded from the cache, but with no file there was nothing after the table to
    // read, so the count stays at 2.
    EXPECT_EQ(counter.reads, 2);
}

TEST_F(ModuleFileTest, WrongPasswordIsRefused)
{
    for (const char* file : {"kvdem_v23_plain_password.cnstr", "kvdem_v23_hashed_password.cnstr"}) {
        // Both files open with the same password, so the one accepted for the first would let the
        // second through unasked.
        kv::ResetModulePasswordSession();
        const QString path = Copy(QString::fromLatin1(file));
        CICModuleCache cache;
        auto alg = NewTable();
        // Differs from the right password only in letter case, so the comparison must be case
        // sensitive.
        m_ui.answer = QStringLiteral("СЕКРЕТ");
        // Written out instead of EXPECT_THROW because the resource id of the exception is checked
        // too.
        try {
            alg->LoadModuleFile(path, &cache);
            ADD_FAILURE() << file;
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetResourceId(), 10014u);
        }
        EXPECT_TRUE(cache.empty());
        EXPECT_EQ(alg->GetNumRecords(), CICAlgorithm::INITIAL_ROWS);
        EXPECT_TRUE(kv::LastAcceptedPassword().isEmpty());

        m_ui.ok = false;   // cancelled
        EXPECT_THROW(alg->LoadModuleFile(path, &cache), CICException);
        m_ui.ok = true;

        // The same table is used after two refusals, which shows that a failed attempt does not
        // block a later good one.
        m_ui.answer = QStringLiteral("секрет");
        ASSERT_TRUE(alg->LoadModuleFile(path, &cache)) << file;
        EXPECT_EQ(alg->GetNumRecords(), 4);
        EXPECT_FALSE(alg->GetPassword().isEmpty());
        // The session keeps the password as typed, for the hashed file as well.
        EXPECT_EQ(kv::LastAcceptedPassword(), QStringLiteral("секрет"));
    }
}

TEST_F(ModuleFileTest, AcceptedPasswordOpensLaterModules)
{
    m_ui.answer = QStringLiteral("секрет");
    auto alg = NewTable();
    ASSERT_TRUE(alg->LoadModuleFile(Copy(QStringLiteral("kvdem_v23_plain_password.cnstr")), nullptr));
    EXPECT_EQ(m_ui.asks, 1);
    // Another module with the same password (stored hashed): no dialog.
    alg = NewTable();
    ASSERT_TRUE(alg->LoadModuleFile(Copy(QStringLiteral("kvdem_v23_hashed_password.cnstr")), nullptr));
    EXPECT_EQ(m_ui.asks, 1);
    // A cache hit checks the password as well, and refuses when it changed.
    kv::ResetModulePasswordSession();
    CICModuleCache cache;
    const QString path = Copy(QStringLiteral("kvdem_v23_hashed_password.cnstr"), QStringLiteral("h.cnstr"));
    ASSERT_TRUE(NewTable()->LoadModuleFile(path, &cache));
    EXPECT_EQ(m_ui.asks, 2);
    // Forgetting the session forces the question again, although the module is already cached. The
    // wrong answer refuses the load but leaves the entry in place.
    kv::ResetModulePasswordSession();
    m_ui.answer = QStringLiteral("другой");
    EXPECT_THROW(NewTable()->LoadModuleFile(path, &cache), CICException);
    EXPECT_EQ(cache.size(), 1u);
}

// Being quiet is not enough to skip the password: the module must have been opened with the right
// one earlier in the session.
TEST_F(ModuleFileTest, QuietDocumentSkipsOnlyModulesVerifiedBefore)
{
    const QString path = Copy(QStringLiteral("kvdem_v23_hashed_password.cnstr"));
    m_document.quiet = 1;
    m_ui.answer = QStringLiteral("неверно");
    // Never opened in this session: quiet or not, the password is asked.
    EXPECT_THROW(NewTable()->LoadModuleFile(path, nullptr), CICException);
    EXPECT_EQ(m_ui.asks, 1);

    m_ui.answer = QStringLiteral("секрет");
    ASSERT_TRUE(NewTable()->LoadModuleFile(path, nullptr));
    EXPECT_EQ(m_ui.asks, 2);
    // Verified now; a quiet reload asks nothing even when the last accepted
    // password is another one.
    kv::SetLastAcceptedPassword(QStringLiteral("другой"));
    m_ui.answer = QStringLiteral("неверно");
    ASSERT_TRUE(NewTable()->LoadModuleFile(path, nullptr));
    EXPECT_EQ(m_ui.asks, 2);
    // Not quiet: checked again.
    m_document.quiet = 0;
    EXPECT_THROW(NewTable()->LoadModuleFile(path, nullptr), CICException);
}

// Writes complete files in three versions and loads them again, checking that the password appears
// in them neither as UTF-8 nor as 16-bit text.
TEST_F(ModuleFileTest, FilesWeWriteHoldAHashedPassword)
{
    for (int version : {23, 17, 12}) {
        auto source = NewTable();
        source->RecreateData(0);
        source->Append();
        source->GetField(CICAlgorithm::colOperator)->SetAsInteger(1001);
        source->SetOperand(QStringLiteral("т1 1,5"));
        source->Post();
        // The table layout has to agree with the version in the header: new for 23, old for 17 and
        // 12.
        source->m_bNewLayout = version > 17 ? 1 : 0;

        CICModuleFileHeader header;
        header.version = version;
        header.password = QStringLiteral("пароль");
        header.designation = QStringLiteral("Записан");
        header.time1 = 42;
        const QString path = m_dir.filePath(QStringLiteral("written%1.cnstr").arg(version));
        {
            // The inner block closes the archive and then the file, so that everything is on disk
            // before it is read back.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            CArchive ar(&file, CArchive::store, path);
            // The order is fixed: header, model section, from version 11 two 32-bit zeros, then
            // the table.
            header.Write(ar);
            m_reader.WriteEmptyModelSection(ar, version);
            if (version >= 11)
                ar << int32_t(0) << int32_t(0);
            source->Serialize(ar);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("kvdem"));
        EXPECT_FALSE(bytes.contains(QStringLiteral("пароль").toUtf8()));
        // Six characters of two bytes each give the length 12.
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(QStringLiteral("пароль").utf16()), 12)));

        kv::ResetModulePasswordSession();
        m_ui.answer = QStringLiteral("пароль");
        auto read = NewTable();
        ASSERT_TRUE(read->LoadModuleFile(path, nullptr)) << version;
        EXPECT_TRUE(kv::IsPasswordHashed(read->GetPassword()));
        EXPECT_EQ(read->m_strDesignation, QStringLiteral("Записан"));
        // The first header time survives in versions 23 and 17; version 12 reads back as 0.
        EXPECT_EQ(read->m_tHeaderTime1, version >= 17 ? 42 : 0);
        // Old versions have their separator commas converted, decimal ones kept.
        EXPECT_EQ(Operands(*read), QStringLiteral("т1 1,5"));
    }
    // An empty password stays empty, and a hashed one passes through unchanged, so storing it
    // again does not hash it twice.
    EXPECT_EQ(kv::StoredModulePassword(QString()), QString());
    const QString hashed = kv::StoredModulePassword(QStringLiteral("x"));
    EXPECT_EQ(kv::StoredModulePassword(hashed), hashed);
}

// Sends a module through the object form of the archive and checks that both its rows and its bag
// of values come back.
TEST_F(ModuleFileTest, DocumentModuleKeepsTableAndBag)
{
    CICAlgorithmModule module;
    module.CreateFields(&m_catalogue);
    module.RecreateData(0);
    module.Append();
    module.GetField(CICAlgorithm::colOperator)->SetAsInteger(1028);
    module.SetOperand(QStringLiteral("Низ"));
    module.Post();
    module.m_bag.m_arrLong = {1, 2};
    module.m_bag.m_arrString = {QStringLiteral("s")};
    QByteArray bytes;
    {
        // The archive is destroyed at the end of this block, before bytes is opened for reading.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        ar.WriteObject(&module);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A module built by name has no columns yet: the document builds it
    // first, so it is read into a prepared object here.
    CICAlgorithmModule read;
    read.CreateFields(&m_catalogue);
    read.m_bNewLayout = 1;
    // ReadClass takes the class information that WriteObject put before the data. Serialize can
    // then start at the object's own content.
    const CRuntimeClass* cls = ar.ReadClass(KV_RUNTIME_CLASS(CICAlgorithmModule));
    EXPECT_EQ(cls, KV_RUNTIME_CLASS(CICAlgorithmModule));
    read.Serialize(ar);
    ASSERT_EQ(read.GetNumRecords(), 1);
    EXPECT_EQ(read.GetOperandAt(0), QStringLiteral("Низ"));
    EXPECT_EQ(read.m_bag.m_arrLong, (std::vector<int32_t> {1, 2}));
    EXPECT_EQ(read.m_bag.m_arrString, QStringList {QStringLiteral("s")});
}

} // namespace
