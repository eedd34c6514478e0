// Algorithm files of the DOS version (make_dos_algorithms.py) read and put
// into a new document: formula rows, value sections, tables, operator lines
// rewritten for the construction language, measurement documents,
// designation and size-sign set; damaged files refused before anything is
// added; an imported algorithm runs.

#include "output/dosalgorithm.h"

#include "operators/tests/rowtestkit.h"

#include "model/formulas.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray DosAlgorithm(const char* name)
{
    // The directory macro must expand to a plain string literal, since it is joined with the
    // folder name at compile time.
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/dosalg/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Joins an algorithm, a formula table and a model in m_target, which Import fills from a data
// file. Row, Formula and Shown then turn the outcome into text, so that the tests can compare
// whole lines.
class DosAlgorithmTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_target.algorithm = &m_alg;
        m_target.formulas = &m_formulas;
        m_target.model = &m_model;
        m_target.documentNames = {QStringLiteral("Д1"), QStringLiteral("Д2")};
        // Numbers evaluate, names do not.
        m_target.canEvaluate = [](const QString& word) {
            bool ok = false;
            word.toDouble(&ok);
            return ok;
        };
        // Starts from the blank rows of a new document; imported lines are expected ahead of them.
        m_alg.RecreateData(CICAlgorithm::INITIAL_ROWS);
    }
    bool Import(const char* name)
    {
        kv::DosAlgorithmFile file;
        // Parsing comes first and on its own, so a refused file returns false before the target is
        // touched.
        if (!file.Parse(DosAlgorithm(name), QString::fromLatin1(name)))
            return false;
        kv::ApplyDosAlgorithm(file, m_target);
        return true;
    }
    QString Row(int row) const
    {
        // A row without an operator is shown as "-" and a comment row gets " # " before its
        // operand, so a blank row reads "- " and an imported remark "- # Эллипс а б".
        const QString id = m_alg.GetField(CICAlgorithm::colOperator)->GetIsNull(m_alg.GetRecordPtr(row))
                               ? QStringLiteral("-")
                               : QString::number(m_alg.GetOperatorIdAt(row));
        return id + (m_alg.GetIsComment(row) ? QStringLiteral(" # ") : QStringLiteral(" ")) + m_alg.GetOperandAt(row);
    }
    QString Formula(int row, int field) const
    {
        return m_formulas.GetField(field)->GetAsString(m_formulas.GetRecordPtr(row));
    }
    QStringList Shown() const
    {
        // Collects the texts of the messages recorded so far, in order; an empty list means that
        // nothing was reported.
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    CICFormulas m_formulas;
    CICModel m_model;
    kv::DosAlgorithmTarget m_target;
};

TEST_F(DosAlgorithmTest, OperatorLinesRewrittenForTheConstructionLanguage)
{
    ASSERT_TRUE(Import("full.alg"));
    const QStringList want = {
        "1004 Л5 т1 т2 т3",                // Сплайн: the bracket of the first word goes
        "1004 Л6(2) т1 т2 т3",             // КРИВАЯ keeps it
        "1063 Д1 т 1 т1 1:2 т2 3:4",       // Шов
        "- # Типы Д1 т1 4 т2 10 т3 т4 8",  // Типы: a comment, then its lines
        "1038 Д1  т1",
        "1039 Д1  т2 т3",
        "1073 Д1 т4",
        "- # Эллипс а б",                  // no counterpart
        "1045 Л1 K(1 2) K(3 4) конец",     // Коррекция with "+" and "*"
        "1069 Д1 а в",                     // КонтурМ 4: an annotation
        "1064 Д1 5 а б в",                 // КонтурМ 5 stays
        "1006 Д1 +т1",                     // Отражение2 with "+"
        "1048 Д1 т1",
        "- # МОДЕЛЬ 48 44-56 170 164-176 х ТИП 2",
    };
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(Row(i), want[i]) << i;
    // The 40 empty rows of the new document follow.
    EXPECT_EQ(m_alg.GetNumRecords(), int(want.size()) + CICAlgorithm::INITIAL_ROWS);
    EXPECT_EQ(Row(int(want.size())), QStringLiteral("- "));
}

TEST_F(DosAlgorithmTest, FormulaTableValueSectionsAndTables)
{
    ASSERT_TRUE(Import("full.alg"));
    using F = CICFormulas;
    // Table formulas first; the nameless table adds no row.
    EXPECT_EQ(Formula(0, F::fldDef), QStringLiteral("Табл1"));
    EXPECT_EQ(Formula(0, F::fldFormula), QStringLiteral("T(Р;Ро)"));
    // Tables are fetched by the number of their formula row, here row 0.
    const CICTableVar* table = m_formulas.GetTable(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(table->GetColumnCount(), 5);   // the last column header at index 4
    EXPECT_EQ(table->GetCell(2, 4), QStringLiteral("9"));
    EXPECT_EQ(table->GetColumnHeader(4), QStringLiteral("176"));
    // A table with column headers alone is turned over.
    EXPECT_EQ(Formula(1, F::fldFormula), QStringLiteral("T(Б;А)"));
    // The column headers have become the row headers, so the table has two rows and one column,
    // and the value that belongs to "y" is found at row 1, column 0.
    const CICTableVar* turned = m_formulas.GetTable(1);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->GetParam1Name(), QStringLiteral("Б"));
    EXPECT_EQ(turned->GetRowCount(), 2);
    EXPECT_EQ(turned->GetColumnCount(), 1);
    EXPECT_EQ(turned->GetRowHeader(1), QStringLiteral("y"));
    EXPECT_EQ(turned->GetCell(1, 0), QStringLiteral("11"));
    // Value sections in the order 3, 1, 4, 2, 0; a blank formula is "0".
    const QStringList values[] = {{"Раздел3", "33"}, {"Раздел1", "0"}, {"Раздел4", "44"}, {"Раздел2", "0"},
                                  {"Раздел0", "1"}};
    // The sections follow the two table rows, so they fill rows 2 to 6 and the formula records
    // start at row 7.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Formula(2 + i, F::fldDef), values[i][0]) << i;
        EXPECT_EQ(Formula(2 + i, F::fldFormula), values[i][1]) << i;
        EXPECT_TRUE(Formula(2 + i, F::fldName).isEmpty());
    }
    // The formula records; "+" joins the second to the first without a blank.
    EXPECT_EQ(Formula(7, F::fldName), QStringLiteral("Длинаизделия"));
    EXPECT_EQ(Formula(7, F::fldFormula), QStringLiteral("Ст + 10+ 5"));
    EXPECT_EQ(Formula(8, F::fldDef), QStringLiteral("Ш"));
    // Nine rows come from the file: two tables, five value sections and two formula records. Ten
    // more follow them.
    EXPECT_EQ(m_formulas.GetNumRecords(), 9 + 10);
}

TEST_F(DosAlgorithmTest, MeasurementsDesignationAndSizeSignSet)
{
    // A set of that name in the size-sign folder.
    QTemporaryDir folder;
    CICLadderon set;
    set.SetSizeCount(4);
    set.SetHeightCount(3);
    set.SetFullnessCount(2);
    // The set holds sizes 44, 48, 52, 56, heights 164, 170, 176 and fullness 1 and 2. The indexes
    // checked at the end of the test are places in these lists.
    for (int i = 0; i < 4; ++i)
        set.SetParam1Value(i, QString::number(44 + 4 * i));
    for (int i = 0; i < 3; ++i)
        set.SetParam2Value(i, QString::number(164 + 6 * i));
    set.SetParam3Value(0, QStringLiteral("1"));
    set.SetParam3Value(1, QStringLiteral("2"));
    set.SaveToFile(folder.filePath(QStringLiteral("Т_И_П_.grd")));
    // The source refers to the local folder, so it is taken away again right after the import,
    // before the folder goes out of scope.
    CICModelLadderon::SetFolderSource([&] { return folder.path(); });
    ASSERT_TRUE(Import("full.alg"));
    CICModelLadderon::SetFolderSource(nullptr);

    // The first two documents take their names from the list in m_target; the file brings one more
    // than the list has.
    ASSERT_EQ(m_model.GetDocumentCount(), 3);
    EXPECT_EQ(m_model.GetDocument(0)->GetName(), QStringLiteral("Д1"));
    EXPECT_EQ(m_model.GetDocument(1)->GetName(), QStringLiteral("Д2"));
    const CICMeasureReport& first = *m_model.GetDocument(0);
    EXPECT_EQ(first.GetText(0, CICMeasureReport::fldName), QStringLiteral("Длина спинки"));
    EXPECT_EQ(first.GetText(0, CICMeasureReport::fldComment), QStringLiteral("прим"));
    EXPECT_EQ(first.GetNumRecords(), 1 + 5);
    EXPECT_EQ(m_target.designation, QStringLiteral("Жакет женский с отрезным бочком"));
    EXPECT_EQ(m_model.m_strDescription, m_target.designation);
    // The model line names the set (the trailer's would too).
    const CICModelLadderon& ladderon = m_model.GetMainLadderon();
    EXPECT_EQ(ladderon.m_strName, QStringLiteral("Т_И_П_"));
    // The model line reads 48 44-56 170 164-176 and ends in 2: base size 48 is at index 1, the
    // largest size 56 at 3, height 170 at 1 and fullness 2 at 1.
    EXPECT_EQ(ladderon.GetIndex(CICModelLadderon::baseSize), 1);
    EXPECT_EQ(ladderon.GetIndex(CICModelLadderon::maxSize), 3);
    EXPECT_EQ(ladderon.GetIndex(CICModelLadderon::baseHeight), 1);
    EXPECT_EQ(ladderon.GetIndex(CICModelLadderon::baseFullness), 1);
}

TEST_F(DosAlgorithmTest, OldestVersionAndItsModelLine)
{
    ASSERT_TRUE(Import("old.alg"));
    EXPECT_EQ(Row(0), QStringLiteral("- # Модель а б 48 44-52 170 164-176 в НАБ 2"));
    EXPECT_EQ(Row(1), QStringLiteral("1000 Л 100 100"));
    EXPECT_EQ(m_target.designation, QStringLiteral("Старый алгоритм"));
    // The set is named НАБ in the line; an underscore follows each letter in the stored name, as
    // with ТИП in the newer file.
    EXPECT_EQ(m_model.GetMainLadderon().m_strName, QStringLiteral("Н_А_Б_"));
}

TEST_F(DosAlgorithmTest, UnknownVersionAndDamagedFilesAreRefused)
{
    kv::DosAlgorithmFile file;
    EXPECT_FALSE(file.Parse(QByteArray("ALGVERSION20011111") + QByteArray(64, '\0'), QStringLiteral("x.alg")));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Version of this DOS-file ALGVERSION20011111\nImport is impossible.")});
    const QByteArray full = DosAlgorithm("full.alg");
    // The cuts run from the first bytes to one byte short of the whole file. The recorded messages
    // are cleared before each, so exactly one message must come from each cut.
    for (const qsizetype cut : {qsizetype(20), qsizetype(100), full.size() / 2, full.size() - 1}) {
        kv::CurrentRecordingService()->Clear();
        EXPECT_FALSE(file.Parse(full.left(cut), QStringLiteral("full.alg"))) << cut;
        EXPECT_EQ(Shown(), QStringList{kv::FormatStr(45303, QStringLiteral("full.alg"))}) << cut;
    }
    // A negative count.
    QByteArray negative = full;
    negative[34] = char(0xFF);
    negative[35] = char(0xFF);
    EXPECT_FALSE(file.Parse(negative, QStringLiteral("full.alg")));
    // The same object took every refused file above, and no operator of any of them may be left in
    // it.
    EXPECT_TRUE(file.operators.empty());
}

TEST_F(DosAlgorithmTest, OperandRulesThatAskTheCalculator)
{
    // Records are put in from the first row on, and the rewriting is a second pass over the
    // finished rows.
    m_alg.First();
    const std::pair<const char*, const char*> records[] = {
        {"ТочкаК", "т1 1 2"},        {"Продлить", "л1 т1"},       {"Продлить", "л1 5"},
        {"Прогнуть", "л1 т1 5"},     {"Копия", "а б *в"},         {"КопияД", "Д1 Д2 1 т5"},
        {"Параллель", "л2 л1 10"},   {"Параллель", "л2 л1 т1"},   {"МОДУЛЬ", "dir\\mod 1"},
        {"КонтурДМ", "Д1 а б в"},    {"Вращение2", "Д1 т1 30"},   {"КонтурМ", "Д1 7 а б"},
    };
    for (const auto& [keyword, operand] : records)
        kv::ConvertDosOperatorRecord(QString::fromUtf8(keyword), QString::fromUtf8(operand), m_alg);
    // An empty result means that no row was refused. The check for numbers picks the operator:
    // Продлить with 5 becomes 1012 but with т1 1050, and Параллель with 10 becomes 1014 with -(10)
    // but with т1 1057.
    EXPECT_FALSE(kv::RewriteDosOperands(m_alg, m_target.canEvaluate).has_value());
    const QStringList want = {
        "1001 т1 1 2",      "1050 л1 т1",       "1012 л1 5",        "1071 л1 т1 т1 5", "1075 а б в",
        "1052 Д1 Д2 1 т5",  "1014 л2 л1 -(10)", "1057 л2 л1 т1",    "1028 \\dir\\mod 1", "1080 Д1 а в б",
        "1049 Д1 т1 30",    "1068 Д1 1 а",
    };
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(Row(i), want[i]) << i;
}

TEST_F(DosAlgorithmTest, ImportedAlgorithmRuns)
{
    ASSERT_TRUE(Import("runs.alg"));
    EXPECT_EQ(Row(5), QStringLiteral("1004 л2 т1 т3 т2"));
    // The formulas are joined to the interpreter's calculator and recalculated before the run, so
    // that their values are there when operators ask for them.
    m_interp.SetFormulas(&m_formulas);
    m_formulas.SetCalculator(&m_interp.Calculator());
    m_formulas.RecalculateAll();
    ASSERT_NO_THROW(m_run.RunToLine(-1));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    ExpectPoint("т1", 100, 100);
    ExpectPoint("т3", 200, 300);
    EXPECT_NE(Find("л1"), nullptr);
    EXPECT_NE(Find("л2"), nullptr);
    // m_formulas belongs to this fixture and is destroyed before m_interp of the base class, which
    // must not keep a pointer to it.
    m_interp.SetFormulas(nullptr);
}

} // namespace
