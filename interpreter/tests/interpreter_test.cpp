// The interpreter: rows run against a draft with test "point" and "segment"
// operators, operand resolution by type, macros, services, master starters
// through a recording factory, construction marks and row editing.

#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "interpreter/algorithm.h"
#include "interpreter/tests/algorithmrows.h"
#include "interpreter/tests/quietdocument.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"
#include "views/drawtargetview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays the document for the interpreter. The public fields below are both the answers a test
// prepares (shift, ctrl, typed, view) and the traces it reads afterwards. Nothing empties the
// message lists, so the tests look at the last entry instead of counting entries.
class TestDocument : public kv::test::QuietDocument
{
public:
    void SendMessageToOperatorViews(unsigned message, int lParam, unsigned) override
    {
        messages.push_back({message, lParam});
    }
    // With view off it returns false and leaves dx and dy unwritten, so a caller must test the
    // result before using them. Both axes go through the same conversion, without an offset or a
    // flipped y.
    bool PixelsToDraft(double px, double py, double* dx, double* dy) override
    {
        if (!view)
            return false;
        *dx = CICDrawTargetView::PixelsToDraft(px, dpi, scale);
        *dy = CICDrawTargetView::PixelsToDraft(py, dpi, scale);
        return true;
    }
    void InvalidateDraftViews() override { ++invalidations; }
    void SendMessageToTabViews(unsigned message, int lParam) override { tabMessages.push_back({message, lParam}); }
    void SetLastStartedOperator(int id) override { lastOperator = id; }
    // Fills text and separate even when dialogOk is false; whether the answer counts is told by
    // the return value alone.
    bool InsertStringDialog(int, QString* text, bool* separate) override
    {
        *text = typed;
        *separate = separateWithBlank;
        return dialogOk;
    }
    int IsShiftDown() const override { return shift; }
    int IsCtrlDown() const override { return ctrl; }

    std::vector<std::pair<unsigned, int>> messages;
    std::vector<std::pair<unsigned, int>> tabMessages;
    // The draft view: a 96-dpi screen, drawing scale 1.
    bool view = true;
    double dpi = 96.0;
    double scale = 1.0;
    int invalidations = 0;
    int lastOperator = 0;
    int shift = 0;
    int ctrl = 0;
    QString typed;
    bool separateWithBlank = false;
    bool dialogOk = true;
};

// Records what the interpreter asks of the masters it starts.
struct MasterLog
{
    QStringList events;
};

// Appends its life events to the log of the factory that made it. The log is reached through a
// plain pointer, and the destructor writes to it too, so the factory has to outlive the masters it
// creates.
class RecordingMaster : public CICMaster
{
public:
    RecordingMaster(QString cls, MasterLog* log, const CICMasterArgs& args) : m_cls(std::move(cls)), m_log(log), m_args(args)
    {
    }
    ~RecordingMaster() override { m_log->events.append(QStringLiteral("delete ") + m_cls); }
    QString GetClassName() const override { return m_cls; }
    // Decided by the class name: "CICMasterOperator" and "CICMasterOperatorMultiExecAddCleaves"
    // count as operator masters, while "CICMasterOperatorMultiplePaint"-like names, such as
    // "CICMasterOperatorMultipleMousePaint", do not, because they contain "Multiple".
    bool IsOperatorMaster() const override { return m_cls.startsWith(QStringLiteral("CICMasterOperator")) && !m_cls.contains(QStringLiteral("Multiple")); }
    int Reset() override
    {
        m_log->events.append(QStringLiteral("reset ") + m_cls);
        return 7;
    }
    int AllowsOtherMaster() const override { return allowOthers; }
    void Stop() override { m_log->events.append(QStringLiteral("stop ") + m_cls); }
    void SetText(const QString& text) override { m_log->events.append(QStringLiteral("text ") + text); }
    void SetOperator(int id) override { m_operator = id; }
    int GetOperatorId() const override { return m_operator; }
    int GetWaitingOperandPosition() const override { return waiting; }
    void SetContinuation(int on) override { m_log->events.append(QStringLiteral("continuation %1").arg(on)); }
    int IsComplete() const override { return 0; }

    QString m_cls;
    MasterLog* m_log;
    CICMasterArgs m_args;
    int m_operator = 0;
    // The default of 1 lets the gated starters go ahead over this master. MasterStarterProtocol
    // sets it to 0 to see them held back.
    int allowOthers = 1;
    int waiting = 0;
};

class RecordingFactory : public CICMasterFactory
{
public:
    // The event is logged before the object is made, so an empty log proves that the interpreter
    // did not even ask for a master. The address of the log member is handed out, which ties the
    // factory to one place while its masters live.
    std::unique_ptr<CICMaster> CreateMaster(const QString& cls, CICInterpretator&, CICInterpreterDocument*,
                                            const CICMasterArgs& args) override
    {
        log.events.append(QStringLiteral("create ") + cls);
        return std::make_unique<RecordingMaster>(cls, &log, args);
    }
    MasterLog log;
};

// A draft object that answers as a pattern piece.
class RunTestPiece : public CICDraftObject
{
public:
    // This answer is what lets StartOperatorMaster accept an operator that carries flag 8;
    // OperatorMasterStarts adds such an object to the draft for that purpose.
    int IsDetal() const override { return 1; }
};

// Wires one interpreter to a catalogue, an algorithm, a draft and a document, and replaces some
// catalogue definitions with small ones whose build functions are lambdas. Tests either fill rows
// and step through them, or call the resolving and expanding methods directly through the helpers.
class InterpreterTest : public ::testing::Test
{
protected:
    // Test operators: 1001 point NAME X Y, 1002 segment NAME P1 P2, 1003
    // adds a point then fails, 1021 deletes a looping list of names.
    enum { OP_POINT = 1001, OP_SEGMENT = 1002, OP_FAIL = 1003, OP_LOOP = 1021, OP_PIECE_OP = 1037 };

    void SetUp() override
    {
        // The recording service is reached through a free function and is not part of the fixture,
        // so messages of an earlier test could still be in it. Several tests expect an exact
        // number of shown messages and need to start from none.
        kv::CurrentRecordingService()->Clear();
        m_catalogue.Build();
        // The catalogue has to be built first, since the algorithm's fields are created with a
        // pointer to it.
        m_alg.CreateFields(&m_catalogue);
        m_alg.m_strName = QStringLiteral("main.cnstr");
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        m_interp.SetDocument(&m_doc);
        m_interp.SetCatalogue(&m_catalogue);
        m_interp.PushAlgorithm(&m_alg);
        m_interp.SetDraft(&m_draft);
        m_interp.SetFormulas(nullptr);
        // With a factor of 1 the numbers typed in a row reach the draft unchanged: "B 30 40" gives
        // a point at 30, 40. OperandMacros raises the factor to 100 to see the scaling.
        m_interp.Calculator().SetUnitFactor(1.0);
        // The factory is registered outside the fixture by address. TearDown takes the
        // registration off again, otherwise it would point to a destroyed member after the test.
        kv::SetMasterFactory(&m_factory);

        auto* point = Define(OP_POINT, 0);
        // Node type 15 is the name of a new object, refused when the name is taken on a forward
        // run; 21 is a number, delivered in m_dNumber1; 6 is an existing point, delivered in
        // m_pObject. The operand's position in this chain is the index the build function uses.
        point->FirstOperandLiteral(15, QStringLiteral("Имя"))->NextOperandLiteral(21, QStringLiteral("X"))
            ->NextOperandLiteral(21, QStringLiteral("Y"));
        point->m_build = [](CICInterpretator& in, CICPreviewList* preview) {
            // A preview call builds nothing and answers 0. The count check keeps GetOperand from
            // being asked for a position past the list, which throws.
            if (preview != nullptr || in.GetOperandCount() < 3)
                return 0;
            CICGeomPoint p(in.GetOperand(1).m_dNumber1, in.GetOperand(2).m_dNumber1);
            in.GetDraft()->AddGeomObject(&p, in.GetOperand(0).m_strText);
            return 1;
        };
        auto* segment = Define(OP_SEGMENT, 0);
        segment->FirstOperandLiteral(15, QStringLiteral("Имя"))->NextOperandLiteral(6, QStringLiteral("P1"))
            ->NextOperandLiteral(6, QStringLiteral("P2"));
        segment->m_build = [](CICInterpretator& in, CICPreviewList*) {
            // The unchecked casts rest on node type 6: resolution refuses an object that is not a
            // point before the build function runs. If the node type is changed, the casts have to
            // change with it.
            const auto* a = static_cast<const CICGeomPoint*>(in.GetOperand(1).m_pObject->GetGeom());
            const auto* b = static_cast<const CICGeomPoint*>(in.GetOperand(2).m_pObject->GetGeom());
            CICGeomSegment s(a->x, a->y, b->x, b->y);
            in.GetDraft()->AddGeomObject(&s, in.GetOperand(0).m_strText);
            return 1;
        };
        auto* fail = Define(OP_FAIL, 0);
        fail->FirstOperandLiteral(15, QStringLiteral("Имя"));
        // The return type is spelled out because the body has no return statement: the last call
        // throws. Adding the point and moving the line before that gives the interpreter two
        // changes to undo.
        fail->m_build = [](CICInterpretator& in, CICPreviewList*) -> int {
            CICGeomPoint p(1, 1);
            in.GetDraft()->AddGeomObject(&p, in.GetOperand(0).m_strText);
            in.GetAlgorithm()->SetCurrentLine(0);
            // The operand index passed here counts from 0, while the exception's GetNumber counts
            // from 1, so this 0 is read as 1 in ThrowingRowLeavesDraftAndLineAsTheyWere.
            in.RaiseInterpreterError(0, CICInterpretator::IDS_NOT_A_POINT, QStringLiteral("X"));
        };
        auto* loop = Define(OP_LOOP, 0);
        // Looping back to node 0 lets the one node take a list of any length, and also makes an
        // empty operand text acceptable, which ParseErrorsOfTheOperandList checks.
        loop->FirstOperandLiteral(49, QStringLiteral("Объект"))->LoopBack(0);
        loop->m_build = [](CICInterpretator&, CICPreviewList*) { return 1; };
        // Flag 8 marks an operator that needs a piece in the draft. No build function is set, as
        // the tests use this operator for starting masters and for reading its row, not for
        // running it.
        auto* pieceOp = Define(OP_PIECE_OP, 8);
        pieceOp->FirstOperandLiteral(10, QStringLiteral("Деталь"));
    }
    void TearDown() override { kv::SetMasterFactory(nullptr); }

    // Puts a new definition into the catalogue row of an existing operator and returns it, so the
    // caller can add nodes and a build function. The id must be one the built catalogue knows,
    // because the found row is used unchecked. Calling it again for the same id replaces the
    // earlier definition.
    CICOperatorDefinitionEx* Define(int id, uint32_t flags)
    {
        auto* def = new CICOperatorDefinitionEx(flags);
        // The definition column is written while the catalogue is in the flat state, and the
        // browse state is restored before the definition is handed out.
        m_catalogue.SetStateFlat();
        m_catalogue.GotoRecord(m_catalogue.FindRow(uint32_t(id)));
        m_catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(def);
        m_catalogue.SetStateBrowse();
        return def;
    }
    // The rows and the table's empty last row, where a run ends.
    void SetRows(kv::test::Rows rows)
    {
        // A run stops at the last row without executing it. Without this extra row the last row
        // given by a test would be skipped, as the end of AlgorithmBuildsTheDraftToTheLastRow
        // shows. The list was taken by value, so the caller's copy is not changed.
        rows.push_back({0, ""});
        kv::test::FillAlgorithm(m_alg, rows);
    }
    void Point(const QString& name, double x, double y)
    {
        // Goes straight into the draft without running a row, so a test can set up objects while
        // the algorithm's line stays where it is.
        CICGeomPoint p(x, y);
        m_draft.AddGeomObject(&p, name);
    }
    void Segment(const QString& name, double x1, double y1, double x2, double y2)
    {
        CICGeomSegment s(x1, y1, x2, y2);
        m_draft.AddGeomObject(&s, name);
    }
    // Resolves one item against a lone node of the type.
    CICOperand Resolve(int type, const QString& item, int forward = 1)
    {
        // Follows the path of a row's operand: the item is first split into name and qualifier by
        // type, then resolved at position 0. The interpreter keeps its own record at that position
        // as well, which PlanePointBecomesTemporary3dPointOwnedByEveryCopy reads through
        // GetOperand(0).
        CICOperandDefinition node(type, QStringLiteral("?"));
        QString name;
        QString qualifier;
        CICInterpretator::SplitOperandName(type, item, &name, &qualifier);
        CICOperand record;
        m_interp.ResolveOperand(record, name, &node, 0, qualifier, forward);
        return record;
    }
    // The message of the parse error of a resolution; empty when none.
    QString ResolveError(int type, const QString& item)
    {
        // Only parse errors are turned into text. Another kind of exception passes through and
        // fails the test, so an empty result does mean that the item was resolved.
        try {
            Resolve(type, item);
        } catch (const CICParseException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }
    QString Expand(const QString& text)
    {
        // Expansion rewrites the string in place, so it works on a copy and the literal of the
        // caller stays as it was.
        QString t = text;
        m_interp.ExpandOperandMacros(t);
        return t;
    }

    CICOperatorDefinitions m_catalogue;
    CICAlgorithm m_alg;
    CICDraft m_draft;
    TestDocument m_doc;
    // Declared before the interpreter on purpose: members are destroyed in reverse order, so the
    // interpreter goes first and a master it still holds can write its "delete" event to a log
    // that still exists.
    RecordingFactory m_factory;
    CICInterpretator m_interp;
};

// ---------------------------------------------------------------- dispatch

TEST_F(InterpreterTest, SplitOperandNameByType)
{
    // The type decides whether brackets are a qualifier. For 6, 52 and -1 they are split off; for
    // 21 and 14 they belong to the expression or text and stay, so "f(x)" remains whole. A bracket
    // that is not closed, as in "A1(B", still ends the name, but yields an empty qualifier.
    struct Case
    {
        int type;
        const char16_t* item;
        const char16_t* name;
        const char16_t* qualifier;
    } cases[] = {
        {6, u"A1(B)", u"A1", u"B"},  {21, u"A1(B)", u"A1(B)", u""}, {52, u"AB(Д)", u"AB", u"Д"},
        {-1, u"X(1;2)", u"X", u"1;2"}, {6, u"A1(B", u"A1", u""},   {14, u"f(x)", u"f(x)", u""},
    };
    for (const Case& c : cases) {
        QString name;
        QString qualifier;
        CICInterpretator::SplitOperandName(c.type, QString::fromUtf16(c.item), &name, &qualifier);
        EXPECT_EQ(name, QString::fromUtf16(c.name)) << c.type;
        EXPECT_EQ(qualifier, QString::fromUtf16(c.qualifier)) << c.type;
    }
}

TEST_F(InterpreterTest, ClosingBracketAndDenomination)
{
    // 1033 opens a block and 1034 closes it. Counting depth from row 0 gives 1, 2, 1, 0, so the
    // match is row 3; taking the first 1034 would wrongly give row 2.
    SetRows({{1033, ""}, {1033, ""}, {1034, ""}, {1034, ""}});
    EXPECT_EQ(m_interp.FindClosingBracket(0), 3);
    // Here the depth ends at 1 and never returns to 0. A missing partner is reported by an
    // exception, not by a special row number.
    SetRows({{1033, ""}, {1033, ""}, {1034, ""}});
    EXPECT_THROW(m_interp.FindClosingBracket(0), CICParseException);

    // Setting the denomination only stores a code in the draft. The calculator takes its factor
    // over when UpdateCalculatorUnits is called, which is why the two calls come in pairs.
    m_draft.SetDenomination(2);
    m_interp.UpdateCalculatorUnits();
    EXPECT_EQ(m_interp.Calculator().GetUnitFactor(), 10.0);
    // 0 and 7 or more are no unit code: the default unit.
    for (double code : {0.0, 7.0, 100.0}) {
        m_draft.SetDenomination(code);
        m_interp.UpdateCalculatorUnits();
        EXPECT_EQ(m_interp.Calculator().GetUnitFactor(), 1.0) << code;
    }
}

TEST_F(InterpreterTest, ModuleStackCaptionAndCheckPoints)
{
    // With no module on the stack there is nothing to return to: the call answers 0 and the main
    // algorithm stays current.
    EXPECT_EQ(m_interp.ReturnFromModule(), 0);
    EXPECT_EQ(m_interp.GetAlgorithm(), &m_alg);
    EXPECT_EQ(m_interp.GetRunCaption(), QStringLiteral("main.cnstr"));

    auto module = std::make_unique<CICAlgorithm>();
    module->m_strName = QStringLiteral("mod.cnstr");
    // Ownership moves to the interpreter, so the local pointer is empty from here on and the
    // module is reached through GetAlgorithm. The depth counts modules only: with the main
    // algorithm below it, it is 1.
    m_interp.PushModule(std::move(module));
    EXPECT_EQ(m_interp.GetModuleDepth(), 1);
    EXPECT_EQ(m_interp.GetRunCaption(), QStringLiteral("main.cnstr: mod.cnstr"));

    CICIntrprCheckPoint cp;
    m_interp.SaveCheckPoint(cp);
    EXPECT_TRUE(m_interp.MatchesCheckPoint(cp, 0));
    // The line moved here is the module's, as the module is now the current algorithm. One changed
    // line is enough for the check point to stop matching.
    m_interp.GetAlgorithm()->SetCurrentLine(5);
    EXPECT_FALSE(m_interp.MatchesCheckPoint(cp, 0));

    // This is the caller's line while the module is on top. Leaving the module backwards puts the
    // caller one row further, from 2 to 3, and the views are told that the algorithm changed.
    m_alg.SetCurrentLine(2);
    m_interp.StepBackOutOfModule();
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_EQ(m_alg.GetCurrentLine(), 3);
    ASSERT_FALSE(m_doc.messages.empty());
    EXPECT_EQ(m_doc.messages.back().first, CICInterpretator::MSG_ALGORITHM_CHANGED);
}

TEST_F(InterpreterTest, ResolveModulePathPrefixesAndFolderEscape)
{
    QTemporaryDir root;
    const QString algFolder = root.filePath(QStringLiteral("alg"));
    const QString docFolder = root.filePath(QStringLiteral("doc"));
    QDir().mkpath(algFolder + QStringLiteral("/sub"));
    QDir().mkpath(docFolder);
    // The unnamed QFile closes at the end of the statement and leaves an empty file behind.
    // Existence is what the lookups below depend on, not content. The temporary folder removes the
    // files when the test ends.
    QFile(algFolder + QStringLiteral("/sub/m1.cnstr")).open(QIODevice::WriteOnly);
    QFile(docFolder + QStringLiteral("/m2.cnstr")).open(QIODevice::WriteOnly);
    QFile(root.filePath(QStringLiteral("secret.cnstr"))).open(QIODevice::WriteOnly);

    CICParamsCommon params;
    // The application's settings now point to a local object, so the previous pointer must be put
    // back before the test returns. The checks in between are of the kind that let the test go on
    // after a failure, so the last line is still reached.
    CICParamsCommon* previous = SetAppParams(&params);
    params.m_strAlgorithmPath = algFolder + QStringLiteral("/");
    m_alg.m_strFolder = docFolder + QStringLiteral("/");

    // "\" names the algorithm folder; ".cnstr" is added to a bare name.
    EXPECT_EQ(m_interp.ResolveModulePath(QStringLiteral("\\sub\\m1"), 1), algFolder + QStringLiteral("/sub/m1.cnstr"));
    // A plain name is taken in the current algorithm's folder.
    EXPECT_EQ(m_interp.ResolveModulePath(QStringLiteral("M2.CNSTR"), 1), docFolder + QStringLiteral("/m2.cnstr"));
    // A drive name goes through the platform's drive roots.
    kv::SetDriveRoot(QLatin1Char('x'), docFolder);
    // The root was registered for a lower-case letter and the name uses an upper-case one, so the
    // drive letter is matched without regard to case.
    EXPECT_EQ(m_interp.ResolveModulePath(QStringLiteral("X:\\m2.cnstr"), 1), docFolder + QStringLiteral("/m2.cnstr"));
    // Drive roots are kept outside the fixture, so the mapping is taken off again as soon as it
    // has been used.
    kv::SetDriveRoot(QLatin1Char('x'), QString());
    // A missing module: ".cnstr" once, then 5010 with the bare name.
    EXPECT_EQ(m_interp.ResolveModulePath(QStringLiteral("none"), 0), docFolder + QStringLiteral("/none.cnstr"));
    // The last argument tells whether the file must exist: with 0 the call above returned the path
    // it would have, with 1 the same name throws.
    try {
        m_interp.ResolveModulePath(QStringLiteral("none"), 1);
        ADD_FAILURE();
    } catch (const CICParseException& e) {
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Модуль с таким именем не найден"));
        EXPECT_EQ(e.GetOperandText(), QStringLiteral("none"));
        EXPECT_EQ(e.GetNumber(), 2);
    }
    // Leaving the folder is refused, whether or not the file exists.
    EXPECT_THROW(m_interp.ResolveModulePath(QStringLiteral("..\\secret"), 0), CICParseException);
    // Both names lead to the root folder, where secret.cnstr was created, and 0 does not ask for
    // existence. The exception can therefore come only from the check that a path stays in its
    // folder.
    EXPECT_THROW(m_interp.ResolveModulePath(QStringLiteral("\\..\\secret.cnstr"), 0), CICParseException);
    // A drive's root has no parent: ".." there stays at the root.
    kv::SetDriveRoot(QLatin1Char('x'), docFolder);
    EXPECT_EQ(m_interp.ResolveModulePath(QStringLiteral("X:\\..\\secret.cnstr"), 0),
              docFolder + QStringLiteral("/secret.cnstr"));
    // Since ".." was dropped, the name means secret.cnstr inside docFolder. That file was never
    // created, the one of that name lies a level higher, so asking for existence fails.
    EXPECT_THROW(m_interp.ResolveModulePath(QStringLiteral("X:\\..\\secret.cnstr"), 1), CICParseException);
    kv::SetDriveRoot(QLatin1Char('x'), QString());
    // A local absolute path, what a file dialog answers, names a plain file
    // where it lies; any other name that starts with "/" lies in the folder
    // of the current algorithm.
    const QString absolute = root.filePath(QStringLiteral("secret"));
    EXPECT_EQ(m_interp.ResolveModulePath(absolute, 1), absolute + QStringLiteral(".cnstr"));
    // Neither name is an existing plain file: the first was not created, and /dev/zero is a device
    // on Unix systems. Both are then looked for under docFolder, where they are missing too.
    for (const QString& name : {root.filePath(QStringLiteral("missing.cnstr")), QStringLiteral("/dev/zero")}) {
        EXPECT_TRUE(m_interp.ResolveModulePath(name, 0).startsWith(docFolder + QLatin1Char('/'))) << name.toStdString();
        EXPECT_THROW(m_interp.ResolveModulePath(name, 1), CICParseException) << name.toStdString();
    }
    SetAppParams(previous);
}

// ---------------------------------------------------------------- rows

TEST_F(InterpreterTest, AlgorithmBuildsTheDraftToTheLastRow)
{
    SetRows({{OP_POINT, "A 0 0"}, {OP_POINT, "B 30 40"}, {0, ""}, {OP_SEGMENT, "AB A B"}});
    m_alg.CommentRecord(2);
    int steps = 0;
    while (m_interp.StepForward())
        ++steps;
    // The table's empty last row is where the run ends.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(m_alg.GetCurrentLine(), 4);
    CICDraftObject* ab = m_draft.FindObject(QStringLiteral("AB"));
    ASSERT_NE(ab, nullptr);
    const auto* seg = dynamic_cast<const CICGeomSegment*>(ab->GetGeom());
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->x2, 30.0);
    EXPECT_EQ(seg->y2, 40.0);
    EXPECT_EQ(m_interp.StepForward(), 0);

    // Stepping back takes the rows off again.
    EXPECT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("AB")), nullptr);
    EXPECT_EQ(m_alg.GetCurrentLine(), 3);
    EXPECT_EQ(m_interp.StepBack(), 1);   // over the comment row
    // B comes from row 1. The two steps back removed row 3 and passed the comment in row 2, so row
    // 1 still stands.
    EXPECT_NE(m_draft.FindObject(QStringLiteral("B")), nullptr);

    // A last row that holds an operator is not run either.
    kv::test::FillAlgorithm(m_alg, {{OP_POINT, "C 0 0"}, {OP_POINT, "E 1 1"}});
    EXPECT_EQ(m_interp.StepForward(), 1);
    EXPECT_EQ(m_interp.StepForward(), 0);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("C")), nullptr);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("E")), nullptr);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
}

// The failing build function adds F and sets the line to 0 before it raises its error. Both must
// be undone: the record count returns to its value after row 0, and the line returns to 1, so the
// same row can be tried again.
TEST_F(InterpreterTest, ThrowingRowLeavesDraftAndLineAsTheyWere)
{
    SetRows({{OP_POINT, "A 0 0"}, {OP_FAIL, "F"}, {OP_POINT, "B 1 1"}});
    ASSERT_EQ(m_interp.StepForward(), 1);
    const int records = m_draft.GetNumRecords();
    try {
        m_interp.StepForward();
        ADD_FAILURE();
    } catch (const CICParseException& e) {
        // The exception carries the operator's catalogue name, read here from field 1 of that
        // operator's row, so the test does not depend on the wording.
        EXPECT_EQ(e.GetOperatorName(), m_catalogue.GetField(1)->GetAsString(m_catalogue.GetRecordPtr(m_catalogue.FindRow(OP_FAIL))));
        EXPECT_EQ(e.GetAlgorithmName(), QStringLiteral("main.cnstr"));
        EXPECT_EQ(e.GetNumber(), 1);
    }
    EXPECT_EQ(m_draft.GetNumRecords(), records);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("F")), nullptr);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
}

TEST_F(InterpreterTest, JumpIsTakenBackThroughItsCallBack)
{
    auto* jump = Define(1004, 0);
    jump->FirstOperandLiteral(23, QStringLiteral("Строка"));
    jump->m_build = [](CICInterpretator& in, CICPreviewList*) {
        // The line has to be recorded before it is changed, because the record is what StepBack
        // returns to. In the other order, stepping back would end on the target of the jump.
        in.RecordCurrentLineStep();
        in.GetAlgorithm()->SetCurrentLine(in.GetOperand(0).m_nValue - 1);
        return 1;
    };
    SetRows({{1004, "2"}, {OP_POINT, "A 0 0"}, {OP_POINT, "B 1 1"}});
    ASSERT_EQ(m_interp.StepForward(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    ASSERT_EQ(m_interp.StepForward(), 1);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("A")), nullptr);
    EXPECT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("B")), nullptr);
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
    EXPECT_EQ(m_doc.messages.back(), std::make_pair(unsigned(CICInterpretator::MSG_CURRENT_LINE), 0));
}

TEST_F(InterpreterTest, SheetsAddedByAFailingRowGoAway)
{
    auto* sheets = Define(1000, 0);
    sheets->FirstOperandLiteral(15, QStringLiteral("Имя"));
    sheets->m_build = [](CICInterpretator& in, CICPreviewList*) -> int {
        CICSheet sheet;
        in.GetDraft()->AddSheet(&sheet, in.GetOperand(0).m_strText);
        // Tells the interpreter how many sheets the row has added, so that a failure can take them
        // away. It has to come after AddSheet and before anything that throws, otherwise the sheet
        // would remain in the draft.
        in.RecordAddedSheets(1);
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SHEET, nullptr, QString(), 0);
    };
    SetRows({{1000, "S1"}});
    EXPECT_THROW(m_interp.StepForward(), CICParseException);
    EXPECT_EQ(m_draft.GetSheetCount(), 0);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("S1")), nullptr);
    ASSERT_FALSE(m_doc.tabMessages.empty());
    // The tab views are told after the removal, so the last message carries 0, the number of
    // sheets left.
    EXPECT_EQ(m_doc.tabMessages.back(), std::make_pair(unsigned(CICInterpretator::MSG_SHEET_COUNT), 0));
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
}

TEST_F(InterpreterTest, ParseErrorsOfTheOperandList)
{
    // The count is the number of operands accepted before the error. "P 1" stops at the missing
    // third node with 2, "S A Q" stops at the unknown Q with 2, and a name already taken stops at
    // once with 0.
    struct Case
    {
        int op;
        const char* text;
        const char* message;
        int count;
    } cases[] = {
        {OP_LOOP, "", nullptr, 0},                          // a repeating first node may be empty
        {OP_POINT, "", "Не задан операнд", 0},
        {OP_POINT, "P 1", "Не задан операнд", 2},
        {OP_POINT, "P 1 2 3", "Заданы лишние операнды", 3},
        {OP_POINT, "A 1 2", "Геометрический объект уже существует.", 0},
        {OP_SEGMENT, "S A Q", "Объекта с именем \"Q\" не существует.", 2},
        {OP_POINT, "P 1 (", nullptr, 0},
    };
    // Needed by two cases: the name that already exists, and the first end of "S A Q", which must
    // resolve so that the error falls on Q.
    Point(QStringLiteral("A"), 0, 0);
    for (const Case& c : cases) {
        QString message;
        try {
            m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(c.op), QString::fromUtf8(c.text), 1);
        } catch (const CICException& e) {
            // The base class is caught because "P 1 (" fails in the calculator and not in the
            // operand parser. For that case the text only has to be non-empty.
            message = e.GetErrorMessage();
        }
        if (c.message == nullptr && c.op == OP_LOOP) {
            EXPECT_TRUE(message.isEmpty()) << c.text;
            EXPECT_EQ(m_interp.GetOperandCount(), 0);
        } else if (c.message != nullptr) {
            EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.text;
            EXPECT_EQ(m_interp.GetOperandCount(), c.count) << c.text;
        } else {
            EXPECT_FALSE(message.isEmpty()) << c.text;   // the calculator's own text
        }
    }
    // A quoted text keeps its blanks and leaves the next item to the next
    // node; without a closing quote the rest is one item, quote and all.
    CICOperatorDefinition message(0);
    // The definition is used without a catalogue row or a build function, since only the splitting
    // and resolving of operands matter here.
    message.FirstOperandLiteral(14, QStringLiteral("Текст"))->NextOperandLiteral(6, QStringLiteral("Точка"));
    m_interp.ExecuteOperatorLine(&message, QStringLiteral("\"a b\" A"), 1);
    ASSERT_EQ(m_interp.GetOperandCount(), 2);
    EXPECT_EQ(m_interp.GetOperand(0).m_strText, QStringLiteral("a b"));
    EXPECT_EQ(m_interp.GetOperand(1).m_strText, QStringLiteral("A"));
    // The unclosed quote swallows the rest of the line, so the text node gets one item and nothing
    // is left for the point node. The operands gathered before the exception stay readable, which
    // the next line uses.
    EXPECT_THROW(m_interp.ExecuteOperatorLine(&message, QStringLiteral("\"a b A"), 1), CICParseException);
    EXPECT_EQ(m_interp.GetOperand(0).m_strText, QStringLiteral("\"a b A"));

    // Stepping back accepts an existing name of a new object.
    m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(OP_POINT), QStringLiteral("A 1 2"), 0);
    EXPECT_EQ(m_interp.GetOperandCount(), 3);
    // A position past the list throws instead of returning an empty record.
    EXPECT_THROW(m_interp.GetOperand(99), CInvalidArgException);
}

TEST_F(InterpreterTest, ResolveByType)
{
    Point(QStringLiteral("A"), 0, 0);
    Point(QStringLiteral("P1"), 10, 0);
    // The line AB runs along y = 0 from 0 to 100. A and P1 lie on it and FAR lies 100 above it,
    // which the qualifier checks below rely on.
    Point(QStringLiteral("FAR"), 10, 100);
    Segment(QStringLiteral("AB"), 0, 0, 100, 0);
    m_draft.AddVariable(QStringLiteral("v"), 3, QString());

    // The first part is the low byte: 255 + 128 * 256 + 0 * 65536 = 33023. A lone "-" gives -1,
    // which no combination of three bytes can produce.
    EXPECT_EQ(Resolve(35, QStringLiteral("255:128:0")).m_nValue, 33023);
    EXPECT_EQ(Resolve(35, QStringLiteral("-")).m_nValue, -1);
    EXPECT_EQ(ResolveError(35, QStringLiteral("12:34")), QStringLiteral("Цвет должен состоять из трех чисел, разделенных двоеточием."));
    // Each part is cut to its low byte, so 256 becomes 0. In the next case 257 becomes 1, "x"
    // counts as 0, 2 goes to the third byte and the fourth part is ignored.
    EXPECT_EQ(Resolve(35, QStringLiteral("256:0:0")).m_nValue, 0);
    EXPECT_EQ(Resolve(35, QStringLiteral("257:x:2:9")).m_nValue, 1 + 65536 * 2);
    EXPECT_EQ(Resolve(28, QStringLiteral("[+]")).m_nValue, 1);
    EXPECT_EQ(Resolve(28, QStringLiteral("-")).m_nValue, -1);
    EXPECT_EQ(ResolveError(28, QStringLiteral("1")), QStringLiteral("Направление задается выражениями [+] или [-]"));
    // The second number of a pair may be left out after the colon and is then 0.
    const CICOperand pair = Resolve(22, QStringLiteral("10:"));
    EXPECT_EQ(pair.m_dNumber1, 10.0);
    EXPECT_EQ(pair.m_dNumber2, 0.0);
    // An integer operand is rounded to the nearest value, not cut off: 2.6 gives 3, not 2.
    EXPECT_EQ(Resolve(23, QStringLiteral("2.6")).m_nValue, 3);
    EXPECT_EQ(Resolve(14, QStringLiteral("\"a b\"")).m_strText, QStringLiteral("a b"));
    EXPECT_EQ(Resolve(42, QStringLiteral("v")).m_dNumber1, 3.0);   // a variable is a length
    EXPECT_EQ(Resolve(42, QStringLiteral("A")).m_pObject, m_draft.FindObject(QStringLiteral("A")));
    // For this type "-" stands for no object: it resolves without an error and leaves a null
    // pointer, so a build function with such a node has to expect null.
    EXPECT_EQ(Resolve(7, QStringLiteral("-")).m_pObject, nullptr);
    EXPECT_EQ(ResolveError(6, QStringLiteral("AB")), QStringLiteral("Объект \"AB\" не является точкой."));
    EXPECT_EQ(ResolveError(4, QStringLiteral("A")), QStringLiteral("Объект \"A\" не является отрезком."));
    EXPECT_EQ(ResolveError(10, QStringLiteral("A")), QStringLiteral("Объект \"A\" не является деталью."));

    // Qualifiers.
    EXPECT_TRUE(ResolveError(52, QStringLiteral("AB(д)")).isEmpty());
    EXPECT_EQ(ResolveError(52, QStringLiteral("AB(X)")),
              QStringLiteral("После имени линии \"AB\" в скобках может стоять только буква \"Д\".\n\"X\" - не является буквой \"Д\"."));
    EXPECT_FALSE(ResolveError(52, QStringLiteral("AB(Д;L)")).isEmpty());
    EXPECT_TRUE(ResolveError(51, QStringLiteral("AB(FAR)")).isEmpty());   // one part: nothing checked
    // FAR is off the line, yet nothing is reported: the first two parts are checked, and the third
    // is not. In the next case FAR is the second part and is refused.
    EXPECT_TRUE(ResolveError(51, QStringLiteral("AB(A;P1;FAR)")).isEmpty());
    EXPECT_EQ(ResolveError(51, QStringLiteral("AB(A;FAR)")), QStringLiteral("Точка \"FAR\" не лежит на линии \"AB\"."));
    EXPECT_EQ(ResolveError(51, QStringLiteral("AB(;P1)")), QStringLiteral("Не указано никакого объекта."));
    // A "-" in the first part switches the check off, so the second name is not even looked up.
    // With a line in its place, as in the next case, the second part must be a point on that line.
    EXPECT_TRUE(ResolveError(50, QStringLiteral("A(-;UNKNOWN)")).isEmpty());
    EXPECT_EQ(ResolveError(50, QStringLiteral("A(AB;FAR)")), QStringLiteral("Точка \"FAR\" не лежит на линии \"AB\"."));
    const CICOperand parts = Resolve(13, QStringLiteral("AB(a;;b)"));
    // Empty parts are kept, not skipped, so "a;;b" has three parts and b stays at index 2.
    EXPECT_EQ(parts.m_nParts, 3);
    EXPECT_TRUE(parts.m_arParts[1].isEmpty());
}

TEST_F(InterpreterTest, PlanePointBecomesTemporary3dPointOwnedByEveryCopy)
{
    Point(QStringLiteral("A"), 5, 6);
    // Type 36 wants a 3D point. A plane one is converted into a temporary object that the operand
    // record owns, and m_pObject points to that temporary and not to the draft's object.
    CICOperand record = Resolve(36, QStringLiteral("A"));
    ASSERT_NE(record.GetTemporaryObject(), nullptr);
    EXPECT_EQ(record.m_pObject, record.GetTemporaryObject());
    // Copying has to clone the temporary and turn m_pObject to the clone. If the copy kept the old
    // pointer, it would refer to an object that goes away with the first record.
    CICOperand copy = record;
    EXPECT_NE(copy.GetTemporaryObject(), record.GetTemporaryObject());
    EXPECT_EQ(copy.m_pObject, copy.GetTemporaryObject());
    EXPECT_EQ(m_interp.GetOperand(0).m_pObject, m_interp.GetOperand(0).GetTemporaryObject());
    Segment(QStringLiteral("AB"), 0, 0, 10, 0);
    const CICOperand line = Resolve(37, QStringLiteral("AB"));
    ASSERT_NE(line.GetTemporaryObject(), nullptr);
    EXPECT_TRUE(line.m_pObject->IsLine3d());
}

// ---------------------------------------------------------------- macros

TEST_F(InterpreterTest, OperandMacros)
{
    // A cycle has five parts: text, marker, first, last and step. Equal bounds or a step of 0 give
    // nothing. A macro that is incomplete, such as "?(1;A)" or a cycle without its closing "%",
    // leaves the text unexpanded, even where a complete macro follows it.
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"?(1;A;B)", "A"},
        {"?(0;A;B)", "B"},
        {"?(1;?(0;P;Q);R)", "Q"},
        {"?(2;A;B;C)", "A;B"},
        {"?(1;A) ?(1;B;C)", "?(1;A) ?(1;B;C)"},
        // A term of an expression keeps its precedence, as in a formula; a
        // whole operand or a part of a name gets no brackets.
        {"2*?(1;1+1;3)", "2*(1+1)"},
        {"?(0;1;2-1)^2", "(2-1)^2"},
        {"X ?(1;1+1;3)", "X 1+1"},
        {"A-?(1;B;C)", "A-B"},
        {"т?(0;1;2+3)", "т2+3"},
        {"%CYCLE T#;#;1;3;1%", "T1T2T3"},
        {"%CYCLE T# ;#;1;3;1%", "T1 T2 T3 "},
        {"%CYCLE T#;#;3;1;-1%", "T3T2T1"},
        {"%CYCLE T#;#;1;3;0%", ""},
        {"%CYCLE T#;#;2;2;1%", ""},
        {"x %CYCLE T#;#;1;3", "x %CYCLE T#;#;1;3"},
        {"%VAR2+3%", "5"},
        {"a%VAR5-%b", "ab"},
        // A quoted text keeps its macros; a partial key is no key.
        {"\"t %VAR2%\" %VA %VAR1+1%", "\"t %VAR2%\" %VA 2"},
        {"PRM[a]", "PRM[a]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Cycle bounds are in the draft's units: a centimetre draft scales them.
    m_interp.Calculator().SetUnitFactor(100.0);
    // Step and bounds are scaled alike: 1;3;1 becomes 100;300;100 and gives three items. The
    // condition 0.4 below becomes 40, which is not zero and selects A; rounding it first would
    // give 0 and select B.
    EXPECT_EQ(Expand(QStringLiteral("%CYCLE T#;#;1;3;1%")), QStringLiteral("T100T200T300"));
    // A condition is scaled before rounding.
    EXPECT_EQ(Expand(QStringLiteral("?(0.4;A;B)")), QStringLiteral("A"));
    m_interp.Calculator().SetUnitFactor(1.0);

    // A failing %VAR gives 0 after the message; a failing condition ends
    // the parse with the calculator's error.
    EXPECT_EQ(Expand(QStringLiteral("%VARnosuch%")), QStringLiteral("0"));
    // The recording was emptied in SetUp, so this one message also proves that the table of cases
    // above showed none.
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_THROW(Expand(QStringLiteral("?(nosuch;A;B)")), CICCalcException);
}

TEST_F(InterpreterTest, RunawayMacrosStopWithAnError)
{
    // The repetitions are limited, so a billion turns end in a parse error instead of an ever
    // longer text.
    EXPECT_THROW(Expand(QStringLiteral("%CYCLE T#;#;1;1000000000;1%")), CICParseException);
    // A block parameter whose value names itself.
    CICCallBlockInfo* block = m_interp.PushCallBlock();
    // Names and values are parallel lists. Replacing PRM[a] yields "xPRM[a]", which again holds
    // PRM[a], so expansion would never finish without a limit.
    block->m_arNames = {QStringLiteral("a")};
    block->m_arValues = {QStringLiteral("xPRM[a]")};
    block->m_nReturnLine = 0;
    m_interp.EnterCallBlock();
    // Parameters are looked up in the block that is current, so the block has to be entered before
    // expanding. Outside a block "PRM[a]" stays as it is, as the table in OperandMacros shows.
    ASSERT_EQ(m_interp.GetCurrentCallBlock(), block);
    EXPECT_THROW(Expand(QStringLiteral("PRM[a]")), CICParseException);
    block->m_arValues = {QStringLiteral("5")};
    // PRM[b] has no entry in the block and disappears without an error, which leaves just the 5.
    EXPECT_EQ(Expand(QStringLiteral("PRM[a]PRM[b]")), QStringLiteral("5"));
}

TEST_F(InterpreterTest, TextMacrosWithDecimals)
{
    m_draft.AddVariable(QStringLiteral("X"), 1.5, QString());
    // In texts the digit after VAR is the number of decimals: 1.5 prints as 1.50 with 2 and as 2
    // with 0. In operands the digit belongs to the expression, so there "%VAR2+3%" is 5.
    QString text = QStringLiteral("a=%VAR2X% b=%VAR0X%");
    m_interp.ExpandTextMacros(text);
    EXPECT_EQ(text, QStringLiteral("a=1.50 b=2"));
}

// ---------------------------------------------------------------- services

TEST_F(InterpreterTest, OnlyTheLastOperatorErrorIsKept)
{
    m_interp.SetCurrentOperator(OP_POINT);
    const QString name = m_interp.GetCurrentOperatorName();
    ASSERT_FALSE(name.isEmpty());
    m_interp.SetOperatorError(CICInterpretator::IDS_NOT_A_POINT, QStringLiteral("A"));
    // The second error replaces the first, so the message speaks of B alone. The operator's name
    // in it comes from SetCurrentOperator.
    m_interp.SetOperatorError(CICInterpretator::IDS_NOT_A_LINE, QStringLiteral("B"));
    const QString expected =
        QStringLiteral("Ошибка при создании оператора \"%1\".\nОбъект \"B\" не является линией.").arg(name);
    EXPECT_EQ(m_interp.GetOperatorMessage(), expected);
    // A lookup elsewhere does not change the operator the errors name.
    m_interp.FindOperatorDefinition(OP_SEGMENT);
    try {
        m_interp.RaiseInterpreterError(1, CICInterpretator::IDS_NOT_A_POINT, QStringLiteral("Z"));
    } catch (const CICParseException& e) {
        EXPECT_EQ(e.GetOperatorName(), name);
        // The index 1 passed in counts from 0, so the reported operand number is 2.
        EXPECT_EQ(e.GetNumber(), 2);
    }
}

TEST_F(InterpreterTest, OperatorMasterStarts)
{
    // The Ctrl key chooses between two masters for 1038: released it starts the master for several
    // pieces of work, held it starts the plain CICMasterOperator.
    m_doc.ctrl = 0;
    m_interp.StartOperatorMaster(1038);
    ASSERT_NE(m_interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_interp.GetActiveMaster()->GetClassName(), QStringLiteral("CICMasterOperatorMultiExecAddCleaves"));
    EXPECT_EQ(m_interp.GetActiveMaster()->GetOperatorId(), 1038);
    m_interp.CancelMaster();

    m_doc.ctrl = 1;
    m_interp.StartOperatorMaster(1038);
    EXPECT_EQ(m_interp.GetActiveMaster()->GetClassName(), QStringLiteral("CICMasterOperator"));
    EXPECT_EQ(m_doc.lastOperator, 1038);

    // A piece operator on a draft without pieces: 16981 before a master.
    m_interp.CancelMaster();
    // The two starts above have filled the log. It is emptied so that the check after the
    // exception shows that the refusal came before the factory was asked.
    m_factory.log.events.clear();
    try {
        m_interp.StartOperatorMaster(OP_PIECE_OP);
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), CICInterpretator::IDS_NEEDS_PIECE);
    }
    EXPECT_TRUE(m_factory.log.events.isEmpty());
    // 1026 carries flag 8 like the refused operator, but starts although the draft still has no
    // piece: it is an exception to the rule.
    Define(1026, 8);
    m_interp.StartOperatorMaster(1026);
    EXPECT_NE(m_interp.GetActiveMaster(), nullptr);
    m_interp.CancelMaster();
    m_draft.AddDraftObject(new RunTestPiece, QStringLiteral("D"), 0);
    m_interp.StartOperatorMaster(OP_PIECE_OP);
    EXPECT_NE(m_interp.GetActiveMaster(), nullptr);
}

TEST_F(InterpreterTest, MasterStarterProtocol)
{
    // Shift held at the start makes the new master cyclic.
    m_doc.shift = 1;
    m_interp.StartMasterDistance(nullptr);
    CICMaster* first = m_interp.GetActiveMaster();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCyclic(), 1);
    // The calculator master starts only with no master active.
    m_interp.StartMasterCalc();
    EXPECT_EQ(m_interp.GetActiveMaster(), first);
    // A master that allows no other gates the gated starters.
    static_cast<RecordingMaster*>(first)->allowOthers = 0;
    m_interp.StartMasterAngle();
    EXPECT_EQ(m_interp.GetActiveMaster(), first);
    // Ungated: attached as a child with the child flag.
    m_interp.StartMasterSeamAngle(QStringLiteral("t"));
    CICMaster* child = m_interp.GetActiveMaster();
    EXPECT_EQ(child->GetParent(), first);
    EXPECT_EQ(child->GetChild(), 1);
    // The child hands control back to its parent.
    m_interp.ReplaceActiveMaster(first);
    // The same pointer is active again, so the parent has to be kept alive while a child works on
    // top of it.
    EXPECT_EQ(m_interp.GetActiveMaster(), first);
    // The bound-variable master replaces the active one, unattached.
    m_interp.StartMasterEditBindVar(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_EQ(m_interp.GetActiveMaster()->GetParent(), nullptr);
    EXPECT_EQ(m_interp.GetActiveMaster()->GetClassName(), QStringLiteral("CICMasterEditBindVar"));
    // Clears the stage, since the operator master below should start without an active one.
    m_interp.DeleteActiveMaster();

    // Defaults of 1051's first operand are those of 1026.
    m_doc.shift = 0;
    m_interp.StartOperatorMaster(1051);
    m_interp.StartMasterDefaultValues(QStringLiteral("v"), 0);
    auto* defaults = static_cast<RecordingMaster*>(m_interp.GetActiveMaster());
    EXPECT_EQ(defaults->GetClassName(), QStringLiteral("CICMasterDefaultValues"));
    // The first value is the operator whose defaults are used, 1026 in place of 1051. The second
    // is the operand's number counted from 1, so index 0 becomes 1.
    EXPECT_EQ(defaults->m_args.values, (std::vector<int>{1026, 1}));
}

TEST_F(InterpreterTest, CallBlocksAndOperandList)
{
    // Entering without any block gives null and is not an error.
    EXPECT_EQ(m_interp.EnterCallBlock(), nullptr);
    EXPECT_EQ(m_interp.GetCurrentCallBlockIndex(), 0);
    m_interp.ClearCallBlocks();
    CICCallBlockInfo* a = m_interp.PushCallBlock();
    a->m_strName = QStringLiteral("B1");
    m_interp.PushCallBlock();
    // Two blocks are waiting, and entering appends a copy of the first one: the count goes from 2
    // to 3 and the copy bears the name B1. With a single block the block itself becomes current,
    // as in RunawayMacrosStopWithAnError.
    CICCallBlockInfo* copy = m_interp.EnterCallBlock();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strName, QStringLiteral("B1"));
    EXPECT_EQ(m_interp.GetCallBlockCount(), 3);
    EXPECT_EQ(m_interp.PopCallBlock(), 1);

    // Dropping from an empty list is allowed and leaves the count at 0.
    m_interp.DropLastOperand();
    EXPECT_EQ(m_interp.GetOperandCount(), 0);
}

TEST_F(InterpreterTest, RecalculateFormulasInOrder)
{
    CICDataSet formulas;
    formulas.AddField(new CICFieldVarChar(QStringLiteral("a")));
    formulas.AddField(new CICFieldVarChar(QStringLiteral("b")));
    formulas.AddField(new CICFieldVarChar(QStringLiteral("FormulaDef")));
    formulas.AddField(new CICFieldVarChar(QStringLiteral("Formula")));
    formulas.AddField(new CICFieldDouble(QStringLiteral("FormulaValue")));
    formulas.CreateData(0);
    // Formulas are evaluated from top to bottom and see the values above them: f1 is 5, so f2 is
    // 10. f3 needs f4, which has no value yet at that point, so f3 stays null.
    const char* rows[][2] = {{"f1", "2+3"}, {"f2", "f1*2"}, {"f3", "f4+1"}, {"f4", "1"}};
    for (auto& r : rows) {
        formulas.Append();
        formulas.GetField(2)->SetAsString(QString::fromUtf8(r[0]));
        formulas.GetField(3)->SetAsString(QString::fromUtf8(r[1]));
        formulas.Post();
    }
    // The recalculation may lend the calculator a source of names for its own use. The count must
    // be the same afterwards, otherwise later expressions would still see these formulas.
    const int sources = m_interp.Calculator().GetNameSourceCount();
    m_interp.RecalculateFormulas(&formulas, 0);
    EXPECT_EQ(formulas.GetField(4)->GetAsDouble(formulas.GetRecordPtr(1)), 10.0);
    EXPECT_TRUE(formulas.GetField(4)->GetIsNull(formulas.GetRecordPtr(2)));   // uses one below it
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
    EXPECT_EQ(m_interp.Calculator().GetNameSourceCount(), sources);
    // With 1 a failing formula is also reported. One message appears, for f3, while the call with
    // 0 left it null in silence.
    m_interp.RecalculateFormulas(&formulas, 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
}

// ---------------------------------------------------------------- marks

TEST_F(InterpreterTest, DirectionArrowAndAngleArc)
{
    CICSheet sheet;
    m_draft.AddSheet(&sheet, QStringLiteral("S"));
    Point(QStringLiteral("A"), 0, 0);
    CICPreviewList list;
    m_interp.AddAuxDirectionArrow(100, 50, 0.0, &list, nullptr, 0);
    // Defaults: length 40, width 4 pixels; a pixel of a 96-dpi screen is
    // 254/96 logical units of 0.1 mm, at scale 1 as many draft units.
    const double unit = 254.0 / 96.0;
    ASSERT_EQ(list.size(), 3u);
    const auto* tipToBase = static_cast<const CICGeomSegment*>(list[0]->GetGeom());
    // The tip lies one arrow length from the start point: 40 pixels * 254 / 96 is about 105.8, so
    // x is about 205.8.
    EXPECT_DOUBLE_EQ(tipToBase->x1, 100.0 + 40 * unit);
    EXPECT_DOUBLE_EQ(tipToBase->y1, 50.0);
    const auto* base = static_cast<const CICGeomSegment*>(list[1]->GetGeom());
    // The base stands a tenth of the length from the start, 4 pixels of 40, and reaches half the
    // width, 2 pixels, to either side. That the default width is 4 as well is a coincidence; the
    // settings case below tells the two apart.
    EXPECT_DOUBLE_EQ(base->x1, 100.0 + 4 * unit);
    EXPECT_DOUBLE_EQ(base->y1, 50.0 - 2 * unit);
    EXPECT_DOUBLE_EQ(base->y2, 50.0 + 2 * unit);
    // At scale 2 the arrow is half as long in the draft.
    m_doc.scale = 2.0;
    // The marks are appended to the list, so it is emptied before each new one to keep the counts
    // and indexes valid.
    list.clear();
    m_interp.AddAuxDirectionArrow(100, 50, 0.0, &list, nullptr, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_DOUBLE_EQ(static_cast<const CICGeomSegment*>(list[0]->GetGeom())->x1, 100.0 + 20 * unit);
    m_doc.scale = 1.0;
    list.clear();
    m_interp.AddAuxDirectionArrow(0, 0, 0.0, &list, nullptr, 1);
    // The last argument of 1 adds five more objects to the three of the arrow.
    EXPECT_EQ(list.size(), 8u);

    // The sizes of the settings: L = 20, W = 6 pixels.
    {
        // The current settings are read before the local object is created and put back before the
        // closing brace destroys it, so no pointer to it is left behind.
        CICParamsCommon* previous = GetAppParams();
        CICParamsVuredaruzaz params;
        params.m_arMarkerSizes[CICParamsVuredaruzaz::MarkerArrowLength] = 20;
        params.m_arMarkerSizes[CICParamsVuredaruzaz::MarkerArrowWidth] = 6;
        list.clear();
        m_interp.AddAuxDirectionArrow(10, 0, 0.0, &list, nullptr, 0);
        ASSERT_EQ(list.size(), 3u);
        const auto* s0 = static_cast<const CICGeomSegment*>(list[0]->GetGeom());
        const auto* s1 = static_cast<const CICGeomSegment*>(list[1]->GetGeom());
        EXPECT_DOUBLE_EQ(s0->x1, 10.0 + 20 * unit);
        // With length 20 and width 6 the base is 2 pixels from the start, a tenth of the length,
        // and extends 3 pixels, half the width, to each side.
        EXPECT_DOUBLE_EQ(s1->x1, 10.0 + 2 * unit);
        EXPECT_DOUBLE_EQ(s1->y1, -3 * unit);
        EXPECT_DOUBLE_EQ(s1->x2, 10.0 + 2 * unit);
        EXPECT_DOUBLE_EQ(s1->y2, 3 * unit);
        SetAppParams(previous);
    }

    list.clear();
    m_interp.AddAuxAngleArc(0, 0, 3.14159265358979323846, &list, nullptr, 0);
    ASSERT_EQ(list.size(), 7u);
    const auto* inner = static_cast<const CICGeomArch*>(list[0]->GetGeom());
    // The first object is the inner arc, which covers nine tenths of the angle asked for: for an
    // angle of pi it spans 0.9 * pi.
    EXPECT_NEAR(inner->GetEndParam() - inner->GetStartParam(), 0.9 * 3.14159265358979323846, 1e-9);

    list.clear();
    // Without a view PixelsToDraft fails and a pixel has no size in the draft, so no mark is added
    // at all.
    m_doc.view = false;
    m_interp.AddAuxPointMark(0, 0, &list, nullptr, 1.0);
    EXPECT_TRUE(list.empty());
    m_doc.view = true;
    m_interp.AddAuxPointMark(0, 0, &list, nullptr, 1.0);
    EXPECT_EQ(list.size(), 8u);
    list.clear();
    // Start and end coincide, so the arrow has no direction, and nothing is added instead of
    // dividing by a zero length.
    m_interp.AddAuxDistanceArrow(0, 0, 0, 0, &list, nullptr);
    EXPECT_TRUE(list.empty());
    m_interp.AddAuxDistanceArrow(0, 0, 100, 0, &list, nullptr);
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(InterpreterTest, DensifySplainNodesByQualifier)
{
    Point(QStringLiteral("A"), 0, 0);
    Point(QStringLiteral("B"), 1000, 0);
    m_draft.SetSplainAngleDist(10);
    // The step is far larger than the interval of 1000, so it does not call for nodes by itself;
    // the ones that appear are owed to the qualifier "x;3".
    m_draft.SetSplainAddStep(1.0e9);
    CICOperandDefinition node(6, QStringLiteral("?"));
    CICOperand record;
    m_interp.ExecuteOperatorLine(nullptr, QString(), 1);
    m_interp.ResolveOperand(record, QStringLiteral("A"), &node, 0, QStringLiteral("x;3"), 1);
    m_interp.ResolveOperand(record, QStringLiteral("B"), &node, 1, QString(), 1);
    // Ties each operand to the source node it gave, A to node 0 and B to node 1, which a build
    // function would otherwise have set.
    m_interp.GetOperand(0).m_nValue = 0;
    m_interp.GetOperand(1).m_nValue = 1;

    CICGeomSplain source;
    source.AddNode(CICGeomPoint(0, 0), SplainPointNode);
    source.AddNode(CICGeomPoint(1000, 0), SplainPointNode);
    source.Rebuild(0);
    CICGeomSplain target;
    m_interp.DensifySplainNodes(source, target);
    // The 3 in A's qualifier puts three nodes between the two given ones, 2 + 3 = 5. Index 2 is
    // the middle one and is marked as added.
    ASSERT_EQ(target.GetNodeCount(), 5);
    EXPECT_EQ(target.GetNodeType(2), SplainPointAdded);

    // An interval shorter than 1.1 x $SplainAngleDist gets nothing.
    m_draft.SetSplainAngleDist(1.0e6);
    // The same target is passed again and ends with 2 nodes, not 7, so it is refilled and not
    // extended. The limit is now 1.1 million against an interval of 1000.
    m_interp.DensifySplainNodes(source, target);
    EXPECT_EQ(target.GetNodeCount(), 2);
}

// ---------------------------------------------------------------- row editing

TEST_F(InterpreterTest, RemoveMissingOperands)
{
    Point(QStringLiteral("P"), 0, 0);
    Point(QStringLiteral("A"), 0, 0);
    // B does not exist in the draft. In the row of 1048 each object is followed by its number, so
    // 20 has to go together with B; in the rows of 1025 the names stand alone.
    SetRows({{1048, "P A 10 B 20"}, {1025, "P A(1) B"}, {1025, "P A(1)"}});
    EXPECT_EQ(m_interp.RemoveMissingOperands(), 1);
    EXPECT_EQ(m_alg.GetOperandAt(0), QStringLiteral("P A 10"));
    // A rewritten row keeps the qualifier of an object that exists.
    m_alg.SetCurrentLine(1);
    EXPECT_EQ(m_interp.RemoveMissingOperands(), 1);
    EXPECT_EQ(m_alg.GetOperandAt(1), QStringLiteral("P A(1)"));
    m_alg.SetCurrentLine(2);
    // The result tells whether the row was rewritten, so it is 0 for a row with nothing missing.
    EXPECT_EQ(m_interp.RemoveMissingOperands(), 0);
    EXPECT_EQ(m_alg.GetOperandAt(2), QStringLiteral("P A(1)"));
}

TEST_F(InterpreterTest, AppendTextAndLastPieceOperand)
{
    Define(1043, 8);
    Define(1037, 8);
    SetRows({{OP_PIECE_OP, "\"Перед полочки\" x"}, {1043, "K"}, {OP_POINT, "A 1 2"}});
    m_alg.SetCurrentLine(2);
    EXPECT_TRUE(m_interp.GetLastPieceOperand().contains(QStringLiteral("Перед полочки")));
    m_doc.typed = QStringLiteral("B");
    m_doc.separateWithBlank = true;
    // The text comes from the dialog of the document, here "B" with a blank before it, and goes to
    // the row of the current line, which is 2.
    m_interp.AppendTextToOperand(0);
    EXPECT_EQ(m_alg.GetOperandAt(2), QStringLiteral("A 1 2 B"));
}

// Offers two sizes, two heights and one fullness. The trio list that the interpreter sets is kept
// in a public field, so a test can both prepare it and read it back.
class TestSizeSigns : public CICInterpreterSizeSigns
{
public:
    bool HasGradingTables() const override { return grading; }
    void GetBaseTrio(QString* s, QString* h, QString* f) const override
    {
        *s = QStringLiteral("96");
        *h = QStringLiteral("170");
        *f = QStringLiteral("1");
    }
    void GetIndexRanges(int* minS, int* maxS, int* minH, int* maxH, int* minF, int* maxF) const override
    {
        *minS = 0;
        *maxS = 1;
        *minH = 0;
        *maxH = 1;
        *minF = 0;
        *maxF = 0;
    }
    QString GetParamValue(int param, int index) const override
    {
        // The parameter counts from 1 and the index from 0: parameter 2 with index 1 is the height
        // 176. Callers have to stay within parameters 1 to 3 and indexes 0 and 1.
        static const char* values[3][2] = {{"96", "100"}, {"170", "176"}, {"1", "2"}};
        return QString::fromLatin1(values[param - 1][index]);
    }
    int GetBaseSizeIndex() const override { return 0; }
    int GetBaseFullnessIndex() const override { return 0; }
    // Tables exist for height indexes 0 and 1 only, which is why IsHeightUnused(5) answers 1 even
    // with an empty trio list.
    bool HasTableForTrio(int, int h, int) const override { return h == 0 || h == 1; }
    QStringList GetTrioHeights() const override
    {
        QStringList list;
        for (const Trio& t : trios)
            list.append(t.height);
        return list;
    }
    void SetTrioList(const std::vector<Trio>& list) override { trios = list; }
    bool PrepareForModelTrios() override { return true; }
    bool InsertSizeSignsForTrio(int, int, int) override { return true; }
    double GetSizeSignValue(const QString&) const override { return 0.0; }
    bool LoadModelTrios(const QString&, const QString& accordance, int, std::vector<Trio>* found) override
    {
        // Kept so the test can see what the interpreter passed on. The file name is not looked at;
        // the answer is the model the test prepared.
        lastAccordance = accordance;
        *found = model;
        return true;
    }
    bool grading = true;
    std::vector<Trio> trios;
    std::vector<Trio> model;
    // Starts with a text the test does not expect, so an accordance that was passed as empty
    // differs from a call that never came.
    QString lastAccordance = QStringLiteral("?");
};

TEST_F(InterpreterTest, HeightsAndModelTrios)
{
    TestSizeSigns signs;
    m_interp.SetSizeSigns(&signs);
    EXPECT_EQ(m_interp.IsHeightUnused(1), 0);   // empty trio list
    EXPECT_EQ(m_interp.IsHeightUnused(5), 1);   // no grading table
    signs.trios = {{QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("1"), 255}};
    EXPECT_EQ(m_interp.IsHeightUnused(0), 0);
    // The list holds the height 170, which is index 0. Index 1 is 176, which no trio uses.
    EXPECT_EQ(m_interp.IsHeightUnused(1), 1);

    // A model with no matching trio leaves the list empty.
    signs.model = {{QStringLiteral("120"), QStringLiteral("170"), QStringLiteral("1"), 0}};
    // The size 120 is not among the known 96 and 100, so nothing matches and the trio set before
    // is cleared as well. The accordance "-" means none and is passed on as an empty text.
    m_interp.SelectModelTrios(QStringLiteral("m.grd"), QStringLiteral("-"), 0);
    EXPECT_TRUE(signs.lastAccordance.isEmpty());
    EXPECT_TRUE(signs.trios.empty());
    signs.model = {{QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("1"), 0},
                   {QStringLiteral("100"), QStringLiteral("176"), QStringLiteral("1"), 0}};
    m_interp.SelectModelTrios(QStringLiteral("m.grd"), QStringLiteral("T"), 0);
    ASSERT_EQ(signs.trios.size(), 2u);
    // Both trios match. The first, which is also the base trio, gets 255, and the second gets
    // 65280, which is 255 * 256.
    EXPECT_EQ(signs.trios[0].colour, 255u);
    EXPECT_EQ(signs.trios[1].colour, 65280u);

    signs.grading = false;
    EXPECT_THROW(m_interp.SelectModelTrios(QStringLiteral("m.grd"), QString(), 0), CICParseException);
    // The sign object is local and is destroyed before the interpreter, so the pointer has to be
    // taken back here.
    m_interp.SetSizeSigns(nullptr);
}

TEST_F(InterpreterTest, PaintMastersNeedASheet)
{
    // Without a sheet the start ends with a shown message, not with an exception, and no master is
    // created.
    m_interp.StartMousePaint();
    EXPECT_EQ(m_interp.GetActiveMaster(), nullptr);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Не задан ни один лист"));
    CICSheet sheet;
    m_draft.AddSheet(&sheet, QStringLiteral("S"));
    m_interp.StartMousePaint();
    ASSERT_NE(m_interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_interp.GetActiveMaster()->GetCyclic(), 0);
    // The tablet master does nothing while any master is active.
    m_interp.StartTabletPaint();
    // The mouse master started above is still active, so the tablet start leaves it in place.
    EXPECT_EQ(m_interp.GetActiveMaster()->GetClassName(), QStringLiteral("CICMasterOperatorMultipleMousePaint"));
}

} // namespace
