// The registered catalogue: the operator table in catalogue order, lookups,
// the kind filter, grammar nodes and walks of real grammars, and the
// "not built" body.

#include "interpreter/operatorregistry.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/oprtrtypefilter.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/variant.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds a complete interpreter around its own catalogue: the definitions are registered first,
// then the algorithm and the draft are prepared and connected. A fatal failure in SetUp keeps the
// test body from running, so the tests can rely on registration having succeeded.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
        m_alg.CreateFields(&m_catalogue);
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        m_interp.SetCatalogue(&m_catalogue);
        m_interp.PushAlgorithm(&m_alg);
        m_interp.SetDraft(&m_draft);
        m_interp.SetFormulas(nullptr);
        m_interp.Calculator().SetUnitFactor(1.0);
    }

    // The lookup yields null for an unknown id, and the cast does so for a definition that is not
    // of the extended class. The tests dereference the result directly, so pass only registered
    // ids. A successful lookup also moves the current record of the catalogue.
    CICOperatorDefinitionEx* Def(int id)
    {
        return dynamic_cast<CICOperatorDefinitionEx*>(m_interp.FindOperatorDefinition(id));
    }
    // Parses an operand text for an operator: the message id of the
    // failure (0 on success) and the operand count.
    QString Parse(int id, const QString& text, int* count = nullptr)
    {
        // The operator has to be made current before its operand line is handled.
        m_interp.SetCurrentOperator(id);
        try {
            m_interp.ExecuteOperatorLine(Def(id), text, 1);
        } catch (const CICException& e) {
            // Returns before the count is stored, so after a failure the caller's variable keeps
            // its old value.
            return e.GetErrorMessage();
        }
        if (count)
            *count = m_interp.GetOperandCount();
        return QString();
    }

    // Members are destroyed in reverse order, so the interpreter goes first and the catalogue,
    // algorithm and draft it was given outlive it.
    CICOperatorDefinitions m_catalogue;
    CICAlgorithm m_alg;
    CICDraft m_draft;
    CICInterpretator m_interp;
};

TEST_F(RegistryTest, TableHoldsTheOperatorsInCatalogueOrder)
{
    ASSERT_EQ(m_catalogue.GetNumRecords(), kv::kOperatorCount);
    // Duplicate ids collapse in the set, so a final size equal to the row count proves that every
    // id occurs once.
    std::set<int> ids;
    for (int row = 0; row < kv::kOperatorCount; ++row) {
        // Three sources have to agree row by row: the operator table, the static rows of the
        // catalogue class and the ids of the built catalogue. An operator added to or moved in
        // just one of them fails here.
        const CICOperatorTableRow& entry = kv::OperatorTable()[row];
        EXPECT_EQ(int(m_catalogue.GetId(row)), entry.id) << row;
        EXPECT_EQ(int(CICOperatorDefinitions::kRows[row].id), entry.id) << row;
        ids.insert(entry.id);
        auto* def = dynamic_cast<CICOperatorDefinitionEx*>(m_catalogue.GetDefinition(row));
        ASSERT_NE(def, nullptr) << row;
        EXPECT_EQ(def->GetFlags(), entry.flags) << entry.id;
        // A generic row runs through its build member; own and empty rows
        // have none.
        EXPECT_EQ(bool(def->m_build), entry.build) << entry.id;
        // Together with the checks around it this means that each definition has exactly one of
        // m_build and m_execute set, never both and never neither.
        EXPECT_EQ(entry.execute == CICOperatorTableRow::ExecGeneric, entry.build) << entry.id;
        EXPECT_EQ(bool(def->m_execute), entry.execute != CICOperatorTableRow::ExecGeneric) << entry.id;
        EXPECT_EQ(bool(def->m_stepBack), entry.stepBack) << entry.id;
        EXPECT_EQ(bool(def->m_startMaster), entry.master != CICOperatorTableRow::MasterNone) << entry.id;
    }
    EXPECT_EQ(ids.size(), size_t(kv::kOperatorCount));
    EXPECT_EQ(ids.count(1152), 0u);
    // Rows standing out of id order.
    const std::pair<int, int> rows[] = {{4, 1058}, {5, 1059}, {37, 1033}, {38, 1034}, {66, 1071},
                                        {78, 1079}, {95, 1096}, {106, 1107}, {180, 1182}, {182, 1183}};
    // A row number cannot be computed from an id: row 4 holds 1058, not 1004. Code that needs a
    // row has to look it up by id.
    for (auto [row, id] : rows)
        EXPECT_EQ(kv::OperatorTable()[row].id, id);
    // The step-back members.
    for (int id : {1028, 1029, 1170, 1171})
        EXPECT_TRUE(kv::FindOperatorTableRow(id)->stepBack) << id;
}

TEST_F(RegistryTest, LookupsByIdAndByIndentedName)
{
    EXPECT_EQ(m_interp.FindOperatorDefinition(1152), nullptr);
    EXPECT_EQ(m_interp.FindOperatorDefinition(1184), nullptr);
    EXPECT_EQ(m_interp.FindOperatorDefinition(999), nullptr);
    ASSERT_NE(m_interp.FindOperatorDefinition(1171), nullptr);
    // A successful lookup leaves the catalogue positioned on the row it found.
    EXPECT_EQ(m_catalogue.GetId(m_catalogue.GetCurRecord()), 1171u);

    CICField* name = m_catalogue.GetField(CICOperatorDefinitions::colName);
    // Leading dots, which indent a name, do not count in the search: both spellings find 1002.
    for (const char16_t* text : {u"Отрезок", u"..Отрезок"}) {
        // Kept in a named local declared before the variant, so the text outlives the variant that
        // is given it.
        const QString searched = QString::fromUtf16(text);
        CICVariant value;
        value.SetTextRef(searched);
        ASSERT_TRUE(m_catalogue.LocateByFieldValue(name, &value, 0)) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(m_catalogue.GetId(m_catalogue.GetCurRecord()), 1002u);
    }
}

TEST_F(RegistryTest, OnlySettingColumnsAreEditable)
{
    // The first six columns, 0 to 5, are fixed and the rest can be changed: column 5 must answer 0
    // and column 6 must answer 1.
    for (int column = 0; column < CICOperatorDefinitions::COLUMN_COUNT; ++column)
        EXPECT_EQ(m_catalogue.IsCellEditable(0, column), column >= 6 ? 1 : 0) << column;
}

TEST_F(RegistryTest, KindMaskShowsBasicOperatorsThatAreNotHidden)
{
    // 1026 stands in both the first list, which marks operators as basic, and the second, which
    // marks them as hidden. Hidden wins, so the basic mask shows three of the four listed
    // operators.
    m_catalogue.MarkLists({{1000, 1002, 1011, 1026}, {1026}, {}, {}});
    auto* filter = new CICOprtrTypeFilter;
    filter->SetDataSet(&m_catalogue);
    filter->SetSortField(m_catalogue.GetField(CICOperatorDefinitions::colName));
    m_catalogue.AddFilter(filter);
    m_catalogue.SetFilter(filter);

    struct Case { uint32_t mask; std::set<uint32_t> ids; int count; };
    // The full mask leaves its id set empty, so only the count is compared. That count is the
    // whole catalogue, so this mask shows the hidden 1026 too.
    const Case cases[] = {
        {CICOprtrTypeFilter::MASK_BASIC, {1000, 1002, 1011}, 3},
        {0x200, {1098, 1099, 1100, 1101, 1102, 1103, 1127, 1128, 1129}, 9},
        {CICOprtrTypeFilter::MASK_ALL, {}, kv::kOperatorCount},
    };
    for (const Case& c : cases) {
        filter->SetMask(c.mask);
        // The new mask is applied to the rows here, before they are counted.
        filter->UpdateData();
        std::set<uint32_t> shown;
        // Positions among the shown rows differ from real row numbers once a filter is active, and
        // GetId expects the real one.
        for (int position = 0; position < m_catalogue.GetNumShowRecords(); ++position)
            shown.insert(m_catalogue.GetId(m_catalogue.GetRecordRealNumber(position)));
        EXPECT_EQ(int(shown.size()), c.count) << c.mask;
        if (!c.ids.empty()) {
            EXPECT_EQ(shown, c.ids);
        }
    }
    // Takes the filter off again before the fixture is torn down.
    m_catalogue.SetFilter(static_cast<CICDataSetFilter*>(nullptr));
}

TEST_F(RegistryTest, GrammarNodesAndLoops)
{
    const CICOperatorDefinition* smooth = Def(1004);
    const CICOperandDefinition* repeat = smooth->GetOperandDefinition(2);
    ASSERT_NE(repeat, nullptr);
    // The index is a position in the operand text, not a node number. A repeating node follows
    // itself, so positions 2 to 6 all give the same pointer.
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(smooth->GetOperandDefinition(i), repeat) << i;
    EXPECT_EQ(smooth->GetOperandDefinition(-1), nullptr);
    EXPECT_EQ(smooth->GetOperandDefinition(0)->GetType(), 15);
    EXPECT_EQ(smooth->GetOperandDefinition(1)->GetType(), 48);

    // Sheet: name, width, height, then optional comment and a base pair.
    const CICOperatorDefinition* sheet = Def(1000);
    const int types[] = {15, 21, 21, 13, 21, 21};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sheet->GetOperandDefinition(i)->GetType(), types[i]) << i;
    EXPECT_EQ(sheet->GetOperandDefinition(4)->GetPrompt(), QStringLiteral("Base X"));
    // A grammar without repetition ends: the sheet has positions 0 to 5, and the next one gives
    // null.
    EXPECT_EQ(sheet->GetOperandDefinition(6), nullptr);

    // Every operator has its grammar; those without operands an empty one.
    for (int row = 0; row < kv::kOperatorCount; ++row) {
        // A new definition for each row, so the nodes of one grammar cannot mix with those of the
        // next. The builder answers true for an operator without operands as well.
        CICOperatorDefinition scratch;
        EXPECT_TRUE(kv::BuildOperatorGrammar(kv::OperatorTable()[row].id, scratch)) << kv::OperatorTable()[row].id;
    }
    // A group repeating after a mandatory one: the stitch of a seam
    // allowance, the seven operands of an opening.
    EXPECT_EQ(Def(1082)->GetOperandDefinition(8), Def(1082)->GetOperandDefinition(1));
    // Position 6 meets the node of position 4 again, so the walk returns to the middle of the
    // grammar and not to its beginning. For 1082 the way back is seven positions long, from 8 to
    // 1.
    EXPECT_EQ(Def(1063)->GetOperandDefinition(6), Def(1063)->GetOperandDefinition(4));
    // Depths and the starts of repeated groups.
    const CICOperatorDefinition* piece = Def(1026);
    EXPECT_EQ(piece->GetOperandDefinition(4)->GetDepth(), 4);
    EXPECT_EQ(piece->GetOperandDefinition(5)->GetDepth(), 5);   // hangs from node 4
    // IsLoopStart returns a pointer, not a flag: the node itself when a repeated group begins
    // there, otherwise null.
    EXPECT_EQ(piece->GetOperandDefinition(5)->IsLoopStart(), piece->GetOperandDefinition(5));
    EXPECT_EQ(piece->GetOperandDefinition(3)->IsLoopStart(), nullptr);
    EXPECT_EQ(piece->GetOperandDefinition(0)->IsLoopStart(), nullptr);
    EXPECT_EQ(repeat->IsLoopStart(), repeat);
    EXPECT_EQ(Def(1002)->GetOperandDefinition(0)->IsLoopStart(), nullptr);

    // Operators without operands have no grammar.
    for (int id : {1027, 1030, 1033, 1034, 1036})
        EXPECT_EQ(Def(id)->GetFirstOperand(), nullptr) << id;
}

TEST_F(RegistryTest, GrammarWalks)
{
    // The operand texts below refer to these points and segments by name, so they must be in the
    // draft before any line is parsed.
    for (const char* p : {"P1", "P2", "P3", "P4"}) {
        CICGeomPoint point(1, 1);
        m_draft.AddGeomObject(&point, QString::fromLatin1(p));
    }
    for (const char* l : {"L1", "L2", "L3"}) {
        CICGeomSegment segment(0, 0, 1, 1);
        m_draft.AddGeomObject(&segment, QString::fromLatin1(l));
    }
    // Expected messages are loaded by id instead of being spelled out, so rewording them does not
    // break the test. 5001 is expected when a required operand is missing, 5000 when there is one
    // too many.
    const QString none = kv::LoadStr(5001);
    const QString surplus = kv::LoadStr(5000);
    struct Case { int id; const char16_t* text; QString error; int count; };
    // The leading name counts as an operand, so one name and two point and line pairs make 5. A
    // text may stop only where the grammar allows an end: after two full pairs a single closing
    // point is accepted and gives 6, while the same stop after one pair is an error. Likewise a
    // sheet with a comment and base X has 5 operands and fails, and base Y completes it at 6.
    const Case cases[] = {
        {1026, u"Д P1 L1 P2 L2", QString(), 5},
        {1026, u"Д P1 L1 P2 L2 P3 L3", QString(), 7},
        {1026, u"Д P1 L1 P2 L2 P1", QString(), 6},      // a closing point (the body takes only P1)
        {1026, u"Д P1 L1 P2", none, 0},
        {1081, u"", QString(), 0},                        // Стоп: the message may be left out
        {1081, u"\"Конец  расчета\"", QString(), 1},
        {1021, u"", none, 0},                             // Удалить needs an object
        {1021, u"P1 P2 L1", QString(), 3},
        {1029, u"", QString(), 0},                        // Параметры may be empty
        {1104, u"", QString(), 0},
        {1002, u"A P1 P2 P3", surplus, 0},
        {1011, u"X 2+3", QString(), 2},
        {1011, u"X 2+3 пояснение", QString(), 3},
        {1000, u"Л 10 20 комментарий 1", none, 0},          // base X without base Y
        {1000, u"Л 10 20 комментарий 1 2", QString(), 6},
        {1028, u"Модуль 1 2 3", QString(), 4},
        {1171, u"Б", QString(), 1},
        // A bend in a direction: any count from three on.
        {1161, u"L1 [+] 10 P1", QString(), 4},
        {1161, u"L1 [+] 10 P1 P2 P3 P4 0.5 0.5", QString(), 9},
        {1014, u"N1 L1 5 n1", QString(), 4},             // a parallel's start name alone
        {1014, u"N1 L1 5 n1 n2", QString(), 5},
        {1170, u"Б A B", QString(), 3},
    };
    for (const Case& c : cases) {
        // Starts at a value no parse can give, so a count that was never stored cannot pass as a
        // match. Zero would not do, since some operators accept an empty line.
        int count = -1;
        const QString error = Parse(c.id, QString::fromUtf16(c.text), &count);
        EXPECT_EQ(error, c.error) << c.id << " " << QString::fromUtf16(c.text).toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(count, c.count) << c.id << " " << QString::fromUtf16(c.text).toStdString();
        }
    }
    // A quoted message keeps its inner blanks.
    ASSERT_TRUE(Parse(1081, QStringLiteral("\"Конец  расчета\"")).isEmpty());
    // The operands stay readable after the parse. The quotes are gone from the text, but both
    // inner blanks remain.
    EXPECT_EQ(m_interp.GetOperand(0).m_strText, QStringLiteral("Конец  расчета"));
}

TEST_F(RegistryTest, OperatorsWithoutBodyStopTheRowWithAPlainError)
{
    // Installed bodies are kept outside the catalogue, so clearing them is not enough: the
    // operators must be registered again for the definitions to change.
    kv::ClearOperatorBodies();
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    m_alg.RecreateData(0);
    m_alg.Append();
    m_alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1002);
    m_alg.SetOperand(QStringLiteral("A P1 P2"));
    m_alg.Post();
    // A second row gives the algorithm somewhere to advance to, so the check that the line stays
    // at 0 means something.
    m_alg.Append();
    m_alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(0);
    m_alg.Post();
    // Both points named in the operands exist, so the step gets past them and fails on the absent
    // body.
    CICGeomPoint p(0, 0);
    m_draft.AddGeomObject(&p, QStringLiteral("P1"));
    m_draft.AddGeomObject(&p, QStringLiteral("P2"));
    m_alg.SetCurrentLine(0);
    try {
        m_interp.StepForward();
        FAIL() << "no error";
    } catch (const CICParseException& e) {
        EXPECT_TRUE(e.GetErrorMessage().contains(QStringLiteral("\"Отрезок\" is not built"))) << e.GetErrorMessage().toStdString();
    }
    // The failed step must leave no trace: no object A in the draft, and the current line still on
    // the row that failed.
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("A")), nullptr);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
    // A preview of such an operator shows nothing and does not fail.
    CICPreviewList preview;
    // Called directly and with a preview list, the stub returns 0 instead of throwing as it does
    // for a step.
    EXPECT_EQ(Def(1002)->m_build(m_interp, &preview), 0);
}

TEST_F(RegistryTest, InstalledBodiesReplaceTheStub)
{
    int built = 0;
    // Only the build member is given; the other members of the body keep their defaults. The body
    // takes effect at the next registration, not at once.
    kv::InstallOperatorBody(1002, {.build = [&](CICInterpretator&, CICPreviewList*) { return ++built; }});
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    // The lambda returns the incremented counter, so 1 here and 1 in the counter show that this
    // very body ran, and ran once.
    EXPECT_EQ(Def(1002)->m_build(m_interp, nullptr), 1);
    EXPECT_EQ(built, 1);
    // The installed lambda refers to a local counter, so it must be removed before this test
    // returns; it would also affect later tests.
    kv::ClearOperatorBodies();
}

} // namespace

#include "settings/paramsvuredaruzaz.h"

namespace {

// An interpreter of a document registers into the catalogue of the
// application settings, which then mark their operator lists again.
TEST(RegistryForInterpreterTest, RegistersIntoTheSettingsCatalogue)
{
    CICInterpretator interpreter;
    // The application settings are global, so the previous pointer is kept and put back at the
    // end. With none set, registration reports false instead of failing hard.
    CICParamsCommon* previous = SetAppParams(nullptr);
    EXPECT_FALSE(kv::RegisterOperatorsFor(interpreter));
    {
        CICParamsVuredaruzaz params;
        // The first list marks operators as basic and the second as hidden, which gives 1002 and
        // 1003 the same base flags with different kind bits.
        params.SetOperatorLists({{1002}, {1003}, {}, {}});
        SetAppParams(&params);
        ASSERT_TRUE(kv::RegisterOperatorsFor(interpreter));
        ASSERT_EQ(interpreter.GetCatalogue(), &params.m_operators);
        const CICOperatorDefinition* segment = interpreter.FindOperatorDefinition(1002);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->GetFlags(), 0x4002u | CICOperatorDefinition::KIND_BASIC);
        EXPECT_EQ(interpreter.FindOperatorDefinition(1003)->GetFlags(), 0x4002u | CICOperatorDefinition::KIND_HIDDEN);
        EXPECT_NE(segment->GetFirstOperand(), nullptr);
        // A new interpreter registers by itself, into the definitions the
        // first one's masters and operands hold; the settings mark their
        // lists on them again.
        params.SetOperatorLists({{1003}, {1002}, {}, {}});
        CICInterpretator another;
        EXPECT_EQ(another.GetCatalogue(), &params.m_operators);
        // The same pointer means that the existing definition was reused, so the old segment
        // pointer stays valid. Because the lists were swapped before this interpreter was
        // constructed, 1002 now shows as hidden through that old pointer.
        EXPECT_EQ(another.FindOperatorDefinition(1002), segment);
        EXPECT_EQ(segment->GetFlags(), 0x4002u | CICOperatorDefinition::KIND_HIDDEN);
        // While helper threads read the catalogue its definitions stay.
        const CICOperatorDefinition* inUse = another.FindOperatorDefinition(1002);
        // The readers are counted, so each 1 needs its matching -1. An interpreter constructed in
        // between still gets the catalogue, with its definitions left in place.
        kv::AddCatalogueReaders(1);
        CICInterpretator during;
        EXPECT_EQ(during.GetCatalogue(), &params.m_operators);
        EXPECT_EQ(during.FindOperatorDefinition(1002), inUse);
        kv::AddCatalogueReaders(-1);
        // The settings object dies at the end of this block, so the global pointer must let go of
        // it first.
        SetAppParams(nullptr);
    }
    SetAppParams(previous);
}

} // namespace
