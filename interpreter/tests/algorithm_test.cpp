/*
 * Checks the operator table of an algorithm: its columns, row locks, bracket levels, number
 * conversions, operand rewriting, archives, path lookup, document messages and dialogs. The
 * fixture builds an operator catalogue, gives its address to the table and installs a dialog
 * double, so no window opens. Tests fill rows through the table's own Edit and Post, call one
 * operation, then read back the rows or what the doubles recorded. Settings are changed in the
 * fixture's parameter object, which the table obeys although it is never handed over. A test that
 * needs a document attaches a local one and detaches it before returning.
 */
#include "interpreter/algorithm.h"

#include "interpreter/interptables.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/fieldrecordref.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The document as the tests see it: records what the table tells it.
class FakeDocument : public CICAlgorithmDocument
{
public:
    int IsQuiet() const override { return quiet; }
    // Counts only calls that raise the flag; clearing it leaves the counter alone.
    void SetModifiedFlag(int modified) override { modifiedCalls += modified ? 1 : 0; }
    // Messages are kept in order of arrival, so a test can look at the last one and also prove, by
    // the size, that nothing more was sent.
    void SendMessageToOperatorViews(unsigned message, int lParam, unsigned wParam) override
    {
        messages.push_back({message, lParam, wParam});
    }
    QString GetDesignation() const override { return designation; }
    void SetDesignation(const QString& text) override { designation = text; }
    // The prefix shows in the result that a name went through the document: "lib" comes back as
    // "/resolved/lib".
    QString ResolveModulePath(const QString& name, int) override { return QStringLiteral("/resolved/") + name; }
    void ClearDraftObjects() override { ++clears; }
    void InvalidateDraftViews() override { ++invalidates; }
    // Nothing is executed here. The counter is how a test sees that the operator dialog's request
    // to execute the row reached the document.
    void StepForward() override { ++steps; }

    struct Message { unsigned message; int lParam; unsigned wParam; };
    std::vector<Message> messages;
    int quiet = 0;
    int modifiedCalls = 0;
    int clears = 0;
    int invalidates = 0;
    int steps = 0;
    QString designation = QStringLiteral("Обозначение");
};

// Dialog doubles answering from the test.
class FakeUi : public CICAlgorithmUi
{
public:
    bool AskAlgorithmPassword(QString* typed) override
    {
        ++passwordAsks;
        *typed = password;
        return passwordOk;
    }
    // The callback edits the table before the answer is given, whatever that answer is, and the
    // designation is filled in even when ok is false. A caller must therefore go by the returned
    // value before it uses either.
    bool EditModuleParameters(CICDSModuleParamTable& table, const QString& caption, const QString&,
                              QString* designation, const QString&) override
    {
        lastCaption = caption;
        if (editTable)
            editTable(table);
        *designation = newDesignation;
        return ok;
    }
    bool EditOperator(CICDSModuleParamTable& table, const QString& caption, const CICOperatorDefinition*,
                      bool editable, bool* execute) override
    {
        lastCaption = caption;
        lastEditable = editable;
        // Taken before the callback runs, so it is the number of rows the dialog was opened with.
        rows = table.GetNumRecords();
        if (editTable)
            editTable(table);
        *execute = executeAfter;
        return ok;
    }
    // Quotes only an item of type 7 that contains a space: "новая точка" gets quotes, while "10"
    // or a name without spaces passes unchanged.
    QString NormaliseOperandItem(const QString& item, int type, int, int) override
    {
        return type == 7 && item.contains(QLatin1Char(' ')) ? QStringLiteral("\"") + item + QStringLiteral("\"") : item;
    }
    int GetCellEditorCaret() override { return caret; }
    int GetOperatorListColumn(CICAlgorithmDocument*) override { return column; }
    bool ChooseVariable(CICAlgorithmDocument*, const QString& initial, QString* name) override
    {
        initialName = initial;
        *name = chosen;
        return ok;
    }
    void FinishCellEdit(int at) override { finishedAt = at; }

    QString password;
    bool passwordOk = true;
    int passwordAsks = 0;
    // One switch answers for both edit dialogs and for the variable list.
    bool ok = true;
    bool executeAfter = false;
    bool lastEditable = false;
    int rows = 0;
    QString lastCaption;
    QString newDesignation = QStringLiteral("Новое");
    std::function<void(CICDSModuleParamTable&)> editTable;
    int caret = -1;
    int column = -1;
    QString chosen;
    QString initialName;
    int finishedAt = -1;
};

class AlgorithmTest : public ::testing::Test
{
protected:
    // The catalogue is built before the table's fields receive its address. The recording service
    // is shared between tests, so it is emptied here; otherwise a count of shown messages would
    // include those of an earlier test.
    void SetUp() override
    {
        m_catalogue.Build();
        m_alg.CreateFields(&m_catalogue);
        kv::CurrentRecordingService()->Clear();
        kv::SetAlgorithmUi(&m_ui);
    }
    // The installed pointer refers to a member of this fixture and must not outlive it.
    void TearDown() override { kv::SetAlgorithmUi(nullptr); }

    // Writes one row and leaves it current. Rows missing below it are appended empty first: row 8
    // in a table of eight rows adds one, while row 5 in a new table of forty adds none. The change
    // is posted, so an attached document hears of it as of a user's edit.
    void SetRow(CICAlgorithm& alg, int row, int id, const QString& operand, bool comment = false)
    {
        while (alg.GetNumRecords() <= row) {
            alg.Append();
            alg.Post();
        }
        alg.GotoRecord(row);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        alg.SetOperand(operand);
        alg.Post();
        if (comment)
            alg.CommentRecord(row);
    }
    // The table holds exactly these rows.
    void SetRows(CICAlgorithm& alg, const std::vector<std::pair<int, QString>>& rows)
    {
        // Drops the rows a new table starts with, so that indexes in the list are row numbers and
        // the row count equals the list's length.
        alg.RecreateData(0);
        for (size_t i = 0; i < rows.size(); ++i)
            SetRow(alg, int(i), rows[i].first, rows[i].second);
    }
    static QByteArray Store(CICAlgorithm& alg)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        alg.Serialize(ar);
        // The archive buffers what it writes. Without the flush the tail could still be in it when
        // the bytes are returned.
        ar.Flush();
        return bytes;
    }
    // Joins the operands of the whole table with "|", so one comparison covers each row and their
    // order.
    QString Operands(CICAlgorithm& alg)
    {
        QStringList parts;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            parts.append(alg.GetOperandAt(row));
        return parts.join(QLatin1Char('|'));
    }

    // Declared first, so the settings exist before the catalogue and the table are constructed and
    // are destroyed after them.
    CICParamsVuredaruzaz m_params;
    CICOperatorDefinitions m_catalogue;
    CICAlgorithm m_alg;
    FakeUi m_ui;
};

TEST_F(AlgorithmTest, NewTableHasItsColumnsAndFortyRows)
{
    EXPECT_EQ(m_alg.GetNumRecords(), 40);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
    EXPECT_EQ(m_alg.GetVersion(), 1115);
    ASSERT_EQ(m_alg.GetNumFields(), 5);
    const char* names[] = {"N", "Operator", "Operand", "FolderRef", "OperatorBracketLevel"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_alg.GetField(i)->GetFieldName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(m_alg.GetField(0)->GetFieldKind(), fkShow);
    EXPECT_EQ(m_alg.GetField(4)->GetFieldKind(), fkShow);
    EXPECT_FALSE(m_alg.GetField(3)->GetVisible());
    EXPECT_FALSE(m_alg.GetField(4)->GetVisible());
    EXPECT_EQ(m_alg.GetField(1)->GetDisplayLabel(), QStringLiteral("Оператор"));
    EXPECT_EQ(m_alg.GetField(2)->GetDisplayLabel(), QStringLiteral("Операнд"));
    EXPECT_TRUE(m_alg.IsRollbackEnabled());
    EXPECT_EQ(static_cast<CICField*>(m_alg.GetFolderField()), m_alg.GetField(3));
    // Rows count from 0 but the "N" column from 1, so row 9 reads "10".
    EXPECT_EQ(m_alg.GetField(0)->GetAsString(m_alg.GetRecordPtr(9)), QStringLiteral("10"));

    // The class is created from its name alone, so the cast also proves that it is registered for
    // creation at run time.
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject(QStringLiteral("CICAlgorithm")));
    EXPECT_NE(dynamic_cast<CICAlgorithm*>(created.get()), nullptr);
}

TEST_F(AlgorithmTest, OperatorColumnShowsNamesWithBracketIndent)
{
    // 1033 opens a bracket and 1034 closes one. An opening row has the level outside it, and a
    // closing row has already dropped back, which gives 0, 1, 1, 2, 1, 0 for the first six rows.
    // 99999 is in no catalogue row and shows the name for unknown operators.
    SetRows(m_alg, {{1033, ""}, {1028, "A"}, {1033, ""}, {1029, "B"}, {1034, ""}, {1034, ""}, {99999, ""}});
    auto* op = m_alg.GetField(CICAlgorithm::colOperator);
    EXPECT_EQ(op->GetMasterString(m_alg.GetRecordPtr(1)), QStringLiteral("Модуль"));
    EXPECT_EQ(op->GetMasterString(m_alg.GetRecordPtr(6)), QStringLiteral("Неизвестный"));

    // Levels are computed only while the setting is on.
    m_alg.UpdateBracketLevels();
    EXPECT_EQ(m_alg.GetField(4)->GetAsInteger(m_alg.GetRecordPtr(3)), 0);

    kv::opt::SetBit(m_params.m_dwOptions2, kv::opt::SHOW_BRACKET_LEVELS, 1);
    m_params.m_chBracketLevelSymbol = QLatin1Char('>');
    m_alg.UpdateBracketLevels();
    std::vector<int> levels;
    for (int row = 0; row < 6; ++row)
        levels.push_back(m_alg.GetField(4)->GetAsInteger(m_alg.GetRecordPtr(row)));
    EXPECT_EQ(levels, (std::vector<int> {0, 1, 1, 2, 1, 0}));
    // Row 3 is at level 2, so the symbol is put before the name twice.
    EXPECT_EQ(op->GetMasterString(m_alg.GetRecordPtr(3)), QStringLiteral(">>Параметры"));
    // No undo step and no modification from the levels.
    m_alg.ClearModified();
    m_alg.UpdateBracketLevels();
    EXPECT_EQ(m_alg.GetModified(), 0);

    // A leading ")" never makes a level negative.
    SetRows(m_alg, {{1034, ""}, {1034, ""}, {1028, ""}});
    // Without a floor at 0 the three rows would get -1, -2 and -2, and an operator after stray
    // closing brackets would carry their debt.
    m_alg.UpdateBracketLevels();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_alg.GetField(4)->GetAsInteger(m_alg.GetRecordPtr(row)), 0);
}

TEST_F(AlgorithmTest, RowsBeforeTheCurrentLineAreLocked)
{
    // The comment row is prepared before the line moves; it is the exception in the table editing
    // checks below.
    SetRow(m_alg, 5, 1028, QStringLiteral("x"), true);
    m_alg.SetCurrentLine(3);
    for (int row : {0, 2}) {
        EXPECT_EQ(m_alg.CanEditRecord(row), 0);
        EXPECT_EQ(m_alg.CanDeleteRecord(row), 0);
        EXPECT_EQ(m_alg.CanInsertRecord(row), 0);
        EXPECT_EQ(m_alg.IsCellEditable(row, 1), 0);
    }
    EXPECT_EQ(m_alg.CanEditRecord(3), 1);
    EXPECT_EQ(m_alg.CanInsertRecord(3), 1);
    EXPECT_EQ(m_alg.IsCellEditable(4, 2), 1);

    // Table editing takes the cells out of the grid, except in comment rows.
    kv::opt::SetBit(m_params.m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, 1);
    // The two switches are in different option words: the operator's in the first, the operand's
    // in the second.
    kv::opt::SetBit(m_params.m_dwOptions2, kv::opt::TABLE_OPERAND_EDITING, 1);
    EXPECT_EQ(m_alg.IsCellEditable(4, 1), 0);
    EXPECT_EQ(m_alg.IsCellEditable(4, 2), 0);
    EXPECT_EQ(m_alg.IsCellEditable(5, 1), 1);
    EXPECT_EQ(m_alg.IsCellEditable(5, 2), 1);

    // Without "N" the cells are asked by the same fields.
    kv::opt::SetBit(m_params.m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, 0);
    m_params.m_bShowLineNumbers = 0;
    // The option bits above took effect without a reload; the visibility of "N" is checked after
    // one.
    m_alg.ReloadParams();
    EXPECT_FALSE(m_alg.GetField(0)->GetVisible());
    EXPECT_EQ(m_alg.IsCellEditable(4, CICAlgorithm::colOperator), 1);
    EXPECT_EQ(m_alg.IsCellEditable(4, CICAlgorithm::colOperand), 0);   // table editing on
    EXPECT_EQ(m_alg.IsCellEditable(5, CICAlgorithm::colOperand), 1);   // a comment row
}

TEST_F(AlgorithmTest, ConversionsOfOlderVersions)
{
    SetRows(m_alg, {{1054, "a"}, {1055, "b"}, {1056, "c"}, {1001, "d"}});
    m_alg.ConvertOperatorsOfVersion4();
    EXPECT_EQ(m_alg.GetOperatorIdAt(0), 1006);
    EXPECT_EQ(m_alg.GetOperatorIdAt(1), 1025);
    EXPECT_EQ(m_alg.GetOperatorIdAt(2), 1048);
    EXPECT_EQ(m_alg.GetOperatorIdAt(3), 1001);
    // Filling the table left row 3 current, and it must be current again after the conversion has
    // gone through the rows.
    EXPECT_EQ(m_alg.GetCurRecord(), 3);

    SetRows(m_alg, {{1150, ""}, {1151, ""}, {1117, ""}});
    m_alg.ConvertOperatorsOfVersion19();
    EXPECT_EQ(m_alg.GetOperatorIdAt(0), 1164);
    EXPECT_EQ(m_alg.GetOperatorIdAt(1), 1165);
    m_alg.ConvertOperatorsForVersion14();
    EXPECT_EQ(m_alg.GetOperatorIdAt(2), 1065);
}

TEST_F(AlgorithmTest, SeparatorCommasBecomeSemicolons)
{
    struct Case { const char* in; const char* out; };
    // A comma between digits is a decimal comma only outside a call's brackets: "1,5" stays, but
    // "V(10,0,90)" has three arguments and becomes "V(10;0;90)". Commas in quoted text stay even
    // when another comma in the same operand changes. Between bars or backslashes they are
    // separators.
    const Case cases[] = {
        {"a,b", "a;b"},
        {"V(10,0,90)", "V(10;0;90)"},
        {"1,5", "1,5"},                          // decimal comma
        {"x+1,5*2", "x+1,5*2"},
        {"\"text, with comma\" a,b", "\"text, with comma\" a;b"},
        {"|A,B|", "|A;B|"},
        {"\\A,B,C\\", "\\A;B;C\\"},
        {"?(a>1,2,3)", "?(a>1;2;3)"},
        {"no commas", "no commas"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CICAlgorithm::ReplaceSeparatorCommas(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    SetRows(m_alg, {{1001, "a,b"}, {1001, "1,5"}, {1001, "c"}});
    // Filling the rows leaves undo steps of its own. They are cleared so that the count below
    // holds only those of the replacement, which is one, for "a,b".
    m_alg.ClearRollbackInfo();
    m_alg.ReplaceOperandCommas();
    EXPECT_EQ(Operands(m_alg), QStringLiteral("a;b|1,5|c"));
    // Only the row that changed was edited.
    EXPECT_EQ(m_alg.GetRollbackCount(), 1);
}

TEST_F(AlgorithmTest, Version21OperandsAreReordered)
{
    SetRows(m_alg, {{1157, "a b c"}, {1162, "a b c d e"}, {1156, "a b"}, {1158, "\"a b\" c d"},
                    {1157, ""}, {1162, "a"}, {1001, "a b c"}});
    m_alg.ConvertOperandsOfVersion21();
    // The first two items change places and the third stays.
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("b a c"));
    // The first two pairs change places, a b with c d, and the fifth item stays last.
    EXPECT_EQ(m_alg.GetOperandAt(1), QStringLiteral("c d a b e"));
    // The two items are padded to four and come out as b, empty, empty, a, hence three spaces in a
    // row.
    EXPECT_EQ(m_alg.GetOperandAt(2), QStringLiteral("b   a"));   // padded with empty items
    EXPECT_EQ(m_alg.GetOperandAt(3), QStringLiteral("c d a b"));
    // Rows with too few items stay; the rows after them are still converted.
    EXPECT_EQ(m_alg.GetOperandAt(4), QString());
    EXPECT_EQ(m_alg.GetOperandAt(5), QStringLiteral("a"));
    // 1001 is not among the converted operators, so enough items alone do not cause a reordering.
    EXPECT_EQ(m_alg.GetOperandAt(6), QStringLiteral("a b c"));
}

TEST_F(AlgorithmTest, ArchiveLayoutsRoundTrip)
{
    SetRows(m_alg, {{1029, "a b"}, {1104, "\"Ширина[1]\""}, {1001, "т1"}});
    m_alg.CommentRecord(2);
    for (int layout : {1, 0}) {
        m_alg.m_bNewLayout = layout;
        QByteArray bytes = Store(m_alg);
        EXPECT_TRUE(bytes.startsWith("20011114")) << layout;
        // Looks for the name "FolderRef" in two-byte characters, which only the new layout stores.
        // The length is given because the literal contains zero bytes: nine letters and the eight
        // zeros between them make 17.
        EXPECT_EQ(bytes.contains(QByteArray("F\0o\0l\0d\0e\0r\0R\0e\0f", 17)), layout == 1);

        CICAlgorithm read;
        read.CreateFields(&m_catalogue);
        // The reader is set to the writer's layout before loading.
        read.m_bNewLayout = layout;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        read.Serialize(ar);
        ASSERT_EQ(read.GetNumRecords(), 3) << layout;
        EXPECT_EQ(read.GetOperatorIdAt(1), 1104);
        EXPECT_EQ(read.GetOperandAt(1), QStringLiteral("\"Ширина[1]\""));
        EXPECT_TRUE(read.GetIsComment(2));
        EXPECT_FALSE(read.GetIsComment(1));
        if (layout == 0) {
            EXPECT_EQ(read.GetModified(), 0);
        }
    }
}

TEST_F(AlgorithmTest, DamagedArchiveLeavesTheTable)
{
    SetRows(m_alg, {{1001, "one"}, {1002, "two"}});
    for (int layout : {1, 0}) {
        m_alg.m_bNewLayout = layout;
        QByteArray bytes = Store(m_alg);
        CICAlgorithm read;
        read.CreateFields(&m_catalogue);
        read.m_bNewLayout = layout;
        // A row that differs from the stored ones, so that rows left over from a partial load
        // could not be mistaken for it.
        SetRows(read, {{1028, "kept"}});
        QByteArray cut = bytes.left(bytes.size() - 3);
        QBuffer buffer(&cut);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        // The cut is at the very end, so most of the data reads well before the failure. The table
        // must still hold its old single row, which means a load may not replace rows until it has
        // succeeded.
        EXPECT_THROW(read.Serialize(ar), CArchiveException) << layout;
        ASSERT_EQ(read.GetNumRecords(), 1);
        EXPECT_EQ(read.GetOperandAt(0), QStringLiteral("kept"));
    }
}

TEST_F(AlgorithmTest, RowQueries)
{
    SetRows(m_alg, {{1028, "\"Мод 1\" x"}, {1029, "a \"b c\" d"}, {1028, "   "}, {1028, "Мод2 y"},
                    {1104, "\"W[1]\" D"}, {1028, "Мод3"}, {1120, "\\imp.txt"}, {1120, "\\\\srv\\imp.txt"}});
    m_alg.CommentRecord(5);
    // Rows 0, 2, 3 and 5 hold 1028. Row 5 is a comment and drops out; row 2 counts although its
    // operand is blank.
    EXPECT_EQ(m_alg.CountModuleCalls(), 3);
    EXPECT_EQ(m_alg.CountOperatorRows(1028, 0), 3);
    // With the last argument 1 the comment row is counted too.
    EXPECT_EQ(m_alg.CountOperatorRows(1028, 1), 4);
    // A successful search also moves the current record to the row found.
    EXPECT_EQ(m_alg.FindOperatorRow(1104), 4);
    EXPECT_EQ(m_alg.GetCurRecord(), 4);
    EXPECT_EQ(m_alg.FindOperatorRow(1500), -1);

    // The old entry must be gone afterwards: the list is replaced, not added to.
    QStringList list {QStringLiteral("old")};
    m_alg.GetParamOperands(list, 1);
    EXPECT_EQ(list, (QStringList {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")}));
    // The second argument is not a row number: 7 gives the items of the 1104 row, which is row 4.
    m_alg.GetParamOperands(list, 7);
    EXPECT_EQ(list, (QStringList {QStringLiteral("W[1]"), QStringLiteral("D")}));
    // Here the argument 1 is a row, and with the last argument 0 the quotes stay on the item,
    // unlike in the lists above.
    m_alg.SplitOperandAt(list, 1, 0);
    EXPECT_EQ(list, (QStringList {QStringLiteral("a"), QStringLiteral("\"b c\""), QStringLiteral("d")}));

    QString result = QStringLiteral("unchanged");
    // The index counts only rows of this operator that are no comment and have an operand, so 0 is
    // row 0 and 1 is row 3. When no such row is left, the result keeps its former text, which the
    // preset "unchanged" makes visible.
    m_alg.GetOperatorFileOperand(1028, 0, result);
    EXPECT_EQ(result, QStringLiteral("Мод 1"));
    m_alg.GetOperatorFileOperand(1028, 1, result);   // the blank operand does not count
    EXPECT_EQ(result, QStringLiteral("Мод2"));
    result = QStringLiteral("unchanged");
    m_alg.GetOperatorFileOperand(1028, 2, result);   // the comment row does not count
    EXPECT_EQ(result, QStringLiteral("unchanged"));
    m_params.m_strImportPath = QStringLiteral("/imports");
    m_alg.GetOperatorFileOperand(1120, 0, result);
    // A single leading backslash means the import folder, which is put in front; a name starting
    // with two is a network path and is left alone.
    EXPECT_EQ(result, QStringLiteral("/imports\\imp.txt"));
    m_alg.GetOperatorFileOperand(1120, 1, result);
    EXPECT_EQ(result, QStringLiteral("\\\\srv\\imp.txt"));

    FakeDocument document;
    m_alg.m_pDocument = &document;
    SetRow(m_alg, 8, 1116, QStringLiteral("lib"));
    m_alg.GetOperatorFileOperand(1116, 0, result);
    EXPECT_EQ(result, QStringLiteral("/resolved/lib"));
    // The document is local to the test while the table belongs to the fixture and lives longer,
    // so the pointer is taken back.
    m_alg.m_pDocument = nullptr;
}

TEST_F(AlgorithmTest, ModulePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("lib"));
    QFile existing(dir.filePath(QStringLiteral("lib/Есть")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    m_params.m_strAlgorithmPath = dir.filePath(QStringLiteral("algorithms"));
    m_alg.m_strFolder = dir.path() + QLatin1Char('/');

    SetRows(m_alg, {{1028, "\\СИСТЕМА\\АЛГ x"}, {1028, "lib\\Есть"}, {1028, "C:\\m\\alg.cnstr"}, {1028, "lib\\Нет"},
                    {1028, "\\\\srv\\share\\m"}});
    FakeDocument document;
    // A leading backslash refers to the algorithm folder. Only the first item of the operand is
    // the name; the "x" after it is not part of the path.
    EXPECT_EQ(m_alg.GetModulePath(0), m_params.m_strAlgorithmPath + QStringLiteral("\\СИСТЕМА\\АЛГ"));
    EXPECT_EQ(m_alg.GetModulePath(1), m_alg.m_strFolder + QStringLiteral("lib\\Есть"));
    EXPECT_EQ(m_alg.GetModulePath(2), QStringLiteral("C:\\m\\alg.cnstr"));
    EXPECT_EQ(m_alg.GetModulePath(4), QStringLiteral("\\\\srv\\share\\m"));
    // There are only five rows, and a row past the end gives an empty path.
    EXPECT_EQ(m_alg.GetModulePath(9), QString());
    // With a document, a name that names no file gets the document extension.
    m_alg.m_pDocument = &document;
    // The file was created with a slash and is named here with a backslash. It must still be
    // found, otherwise the extension would be added as in the next check.
    EXPECT_EQ(m_alg.GetModulePath(1), m_alg.m_strFolder + QStringLiteral("lib\\Есть"));
    EXPECT_EQ(m_alg.GetModulePath(3), m_alg.m_strFolder + QStringLiteral("lib\\Нет.cnstr"));
    m_alg.m_pDocument = nullptr;
}

TEST_F(AlgorithmTest, CurrentLinePostTellsTheOperatorLists)
{
    FakeDocument document;
    m_alg.m_pDocument = &document;
    m_alg.SetCurrentLine(2);
    SetRow(m_alg, 2, 1001, QStringLiteral("x"));
    SetRow(m_alg, 3, 1001, QStringLiteral("y"));
    // Two rows were posted, but only row 2 is the current line, so row 3 sent nothing.
    ASSERT_EQ(document.messages.size(), 1u);
    // This 1034 is a message number and has nothing to do with the closing bracket operator of the
    // same number.
    EXPECT_EQ(document.messages[0].message, 1034u);
    EXPECT_EQ(document.messages[0].lParam, 2);
    EXPECT_EQ(document.messages[0].wParam, 0u);
    m_alg.GotoRecord(2);
    m_alg.Insert();
    m_alg.Post();
    // The last value tells a change in the number of rows from a change within one: 1 after an
    // insertion or a deletion, 0 after an edit.
    EXPECT_EQ(document.messages.back().wParam, 1u);
    m_alg.GotoRecord(2);
    m_alg.Delete();
    EXPECT_EQ(document.messages.back().wParam, 1u);
    const size_t count = document.messages.size();
    m_alg.LockControls();
    SetRow(m_alg, 2, 1001, QStringLiteral("z"));
    m_alg.UnLockControls(0);
    // The edit of the current line made under the lock is not reported later either, when the lock
    // is released with 0.
    EXPECT_EQ(document.messages.size(), count);
    m_alg.m_pDocument = nullptr;
}

TEST_F(AlgorithmTest, OperatorColours)
{
    SetRows(m_alg, {{1028, ""}, {-1, ""}});
    // Colours are indexed by catalogue row, not by operator number, hence the lookup of 1028
    // below.
    std::vector<uint32_t> colours(size_t(m_catalogue.GetNumRecords()), ICCOLOR_NONE);
    colours[size_t(m_catalogue.FindRow(1028))] = 0x123456;
    m_catalogue.ApplyColours(colours);
    EXPECT_EQ(m_alg.GetRecColor(0, 1), ICCOLOR_NONE);   // switch off
    m_params.m_bAnyOperatorColour = 1;
    EXPECT_EQ(m_alg.GetRecColor(0, 1), 0x123456u);
    // Only the operator column is coloured, and only for an operator the catalogue knows; the row
    // with -1 stays without a colour.
    EXPECT_EQ(m_alg.GetRecColor(0, 2), ICCOLOR_NONE);
    EXPECT_EQ(m_alg.GetRecColor(1, 1), ICCOLOR_NONE);
}

TEST_F(AlgorithmTest, ModuleParameterDialog)
{
    FakeDocument document;
    m_alg.m_pDocument = &document;
    m_alg.m_strName = QStringLiteral("Юбка.cnstr");
    SetRows(m_alg, {{1001, "x"}, {1029, "a b"}, {1029, "c"}, {1001, "y"}});

    // Row 2 holds the second parameter list. The user is told, the first one at row 1 becomes
    // current, and the rows stay as they were.
    m_alg.EditModuleParameters(2);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown[0].text.startsWith(QStringLiteral("В алгоритме более одного")));
    EXPECT_EQ(m_alg.GetCurRecord(), 1);
    EXPECT_EQ(m_alg.GetNumRecords(), 4);

    m_ui.editTable = [](CICDSModuleParamTable& table) {
        EXPECT_EQ(table.GetNumRecords(), 2);
        EXPECT_FALSE(table.GetField(0)->GetReadOnly());
        table.GotoRecord(0);
        table.Edit();
        table.GetField(0)->SetAsString(QStringLiteral("Ширина"));
        table.GetField(3)->SetAsString(QStringLiteral("[10][20]"));
        table.Post();
    };
    m_alg.EditModuleParameters(1);
    EXPECT_EQ(m_ui.lastCaption, QStringLiteral("Параметры модуля \"Юбка\""));
    // Only the first parameter was given sizes, so one 1104 row is inserted below the parameter
    // list and the later rows move down by one. Its operand joins the name and the sizes, "Ширина"
    // and "[10][20]", in one quoted item, followed by an empty one.
    ASSERT_EQ(m_alg.GetNumRecords(), 5);
    EXPECT_EQ(m_alg.GetOperandAt(1), QStringLiteral(" a b"));
    EXPECT_EQ(m_alg.GetOperatorIdAt(2), 1104);
    EXPECT_EQ(m_alg.GetOperandAt(2), QStringLiteral(" \"Ширина[10][20]\" \"\""));
    EXPECT_EQ(m_alg.GetCurRecord(), 1);
    EXPECT_EQ(document.designation, QStringLiteral("Новое"));

    // Cancel changes nothing.
    m_ui.ok = false;
    // The callback would run even for a cancelled dialog, and it expects the table as it was on
    // the first call.
    m_ui.editTable = nullptr;
    m_alg.EditModuleParameters(1);
    EXPECT_EQ(m_alg.GetNumRecords(), 5);
    m_alg.m_pDocument = nullptr;
}

TEST_F(AlgorithmTest, OperatorDialogWritesNormalisedItems)
{
    const int entry = m_catalogue.FindRow(1001);
    auto* definition = new CICOperatorDefinition(0);
    // The grammar has two items, a type 7 one and a type 3 one, while the row below has three. The
    // extra item must survive the dialog.
    definition->FirstOperandLiteral(7, QStringLiteral("Имя"))->NextOperandLiteral(3, QStringLiteral("X"));
    m_catalogue.SetStateFlat();
    m_catalogue.GotoRecord(entry);
    m_catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(definition);
    m_catalogue.SetStateBrowse();

    FakeDocument document;
    m_alg.m_pDocument = &document;
    SetRows(m_alg, {{1001, "т1 10 лишний"}});
    m_ui.executeAfter = true;
    m_ui.editTable = [](CICDSModuleParamTable& table) {
        EXPECT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(1)), QStringLiteral("X"));
        EXPECT_EQ(table.GetField(2)->GetDisplayLabel(), QStringLiteral("Примечание"));
        table.GotoRecord(0);
        table.Edit();
        table.GetField(1)->SetAsString(QStringLiteral("новая точка"));
        table.Post();
    };
    m_alg.EditOperatorRow(0, 1);
    EXPECT_TRUE(m_ui.lastCaption.startsWith(QStringLiteral("Редактирование оператора")));
    // Every item is shown, also the one past the grammar's end.
    EXPECT_EQ(m_ui.rows, 3);
    // The dialog returned the new name without quotes. It has a space, so it would read as two
    // items if it were not quoted before being written back.
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("\"новая точка\" 10 лишний"));
    EXPECT_EQ(document.steps, 1);
    EXPECT_EQ(document.clears, 2);
    EXPECT_EQ(document.invalidates, 1);

    // Viewing only: nothing is written back.
    m_alg.EditOperatorRow(0, 0);
    EXPECT_TRUE(m_ui.lastCaption.startsWith(QStringLiteral("Просмотр оператора")));
    EXPECT_FALSE(m_ui.lastEditable);
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("\"новая точка\" 10 лишний"));
    m_alg.m_pDocument = nullptr;
}

TEST_F(AlgorithmTest, SelectListInsertsTheChosenName)
{
    SetRows(m_alg, {{1001, "a+b"}});
    m_alg.GotoRecord(0);
    m_ui.chosen = QStringLiteral("Длина");
    // List columns are one higher than field indexes here: the operator is 2 and the operand 3.
    m_ui.column = 2;   // the operator column: nothing happens
    m_alg.CallSelectList(QStringLiteral("a+b"));
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("a+b"));

    m_ui.column = 3;
    m_ui.caret = 3;
    // The text passed in is used, not the row's stored "a+b". The part before caret 3 is "x*Д";
    // its last name "Д" is replaced by "Длина" and the rest "л*2" follows. The caret ends after
    // the inserted name, at 2 + 5 = 7.
    m_alg.CallSelectList(QStringLiteral("x*Дл*2"));
    EXPECT_EQ(m_ui.initialName, QStringLiteral("x*Д"));
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("x*Длинал*2"));
    EXPECT_EQ(m_ui.finishedAt, 7);

    // With no caret position the whole name "Дл" is replaced and nothing of it is left behind.
    m_ui.caret = -1;
    m_alg.CallSelectList(QStringLiteral("Дл"));
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("Длина"));
}

} // namespace

namespace {

TEST_F(AlgorithmTest, SameAlgorithmComparesMembersAndRows)
{
    CICAlgorithm other;
    other.CreateFields(&m_catalogue);
    // Both tables get the same rows and members, so they start equal. Each difference below is
    // undone before the next is made, which leaves one cause for each failed comparison.
    for (CICAlgorithm* alg : {&m_alg, &other}) {
        SetRows(*alg, {{1028, "a"}, {1001, "b"}});
        alg->m_strName = QStringLiteral("m.cnstr");
        alg->m_strFolder = QStringLiteral("/f/");
        alg->m_tModified = 100;
    }
    EXPECT_TRUE(m_alg.IsSameAlgorithm(&other));
    other.m_strPassword = QStringLiteral("p");
    EXPECT_FALSE(m_alg.IsSameAlgorithm(&other));
    other.m_strPassword.clear();
    other.m_tModified = 101;
    EXPECT_FALSE(m_alg.IsSameAlgorithm(&other));
    other.m_tModified = 100;
    // The number of rows and the operators still agree; a different operand in one row is enough.
    SetRow(other, 1, 1001, QStringLiteral("c"));
    EXPECT_FALSE(m_alg.IsSameAlgorithm(&other));
}

} // namespace
