#include "interpreter/modulefromblock.h"

#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/interptables.h"
#include "interpreter/runcontrol.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

// Operators of the rows that frame a module. Finding any of them beforehand means the algorithm
// already has module rows, and the conversion is refused.
enum : int { OP_PARAMETERS = 1029, OP_RETURN = 1030, OP_DESCRIPTOR = 1104 };
enum : unsigned {
    IDS_MODULE_ROWS_PRESENT = 16779,
    IDS_NO_BLOCK = 16775,
    IDS_DELETE_UNUSED_FORMULAS = 16776,
    IDS_NEW_MODULE = 16931,
    // To the algorithm windows before and after a row is inserted.
    MSG_BEFORE_INSERT = 1042,
    MSG_AFTER_INSERT = 1043,
};

// The interpreter as the draft sees it while a block's usage is collected:
// every answer is the interpreter's, except that capture is on and the
// names of posted objects are kept.
class CaptureLink : public CICDraftInterpreterLink
{
public:
    explicit CaptureLink(CICDraftInterpreterLink& inner) : m_inner(inner) {}

    int GetDocumentVersion() const override { return m_inner.GetDocumentVersion(); }
    int GetCurrentLine() const override { return m_inner.GetCurrentLine(); }
    int GetCurrentOperatorId() const override { return m_inner.GetCurrentOperatorId(); }
    int IsCaptureMode() const override { return 1; }
    // A set, so an object posted repeatedly counts once.
    void AddCapturedName(const QString& name) override { m_posted.insert(name); }
    [[noreturn]] void RaiseInterpreterError(unsigned id, const QString& name) override
    {
        m_inner.RaiseInterpreterError(id, name);
        std::terminate();   // the inner link throws
    }
    [[noreturn]] void ThrowParseErrorId(unsigned id, const QString& operand) override
    {
        m_inner.ThrowParseErrorId(id, operand);
        std::terminate();   // the inner link throws
    }
    void SendToDraftViews(unsigned message, int lParam) override { m_inner.SendToDraftViews(message, lParam); }
    void SendToTabViews(unsigned message, int lParam) override { m_inner.SendToTabViews(message, lParam); }
    CICDraftCalculator* GetCalculator() override { return m_inner.GetCalculator(); }
    int IsFormulaName(const QString& name) const override { return m_inner.IsFormulaName(name); }
    void ReportToOutput(const QString& text) override { m_inner.ReportToOutput(text); }
    int GetOperandText(int row, QString& text) const override { return m_inner.GetOperandText(row, text); }
    int SetOperandText(int row, const QString& text) override { return m_inner.SetOperandText(row, text); }
    void* GetOwnerDocument() const override { return m_inner.GetOwnerDocument(); }

    QSet<QString> m_posted;

private:
    CICDraftInterpreterLink& m_inner;
};

// The interpreter as the calculator sees it while usage is collected: the
// records of the names it resolves are selected.
class CaptureCalculatorHost : public CICCalculatorHost
{
public:
    explicit CaptureCalculatorHost(const CICCalculatorHost& inner) : m_inner(inner) {}
    bool GetStrictInequalities() const override { return m_inner.GetStrictInequalities(); }
    // This answer makes the calculator select each record it finds, and those selections are later
    // read as the block's inputs. The other answers pass through unchanged.
    bool GetSelectFoundRecords() const override { return true; }
    bool GetMarkFoundRecordsUsed() const override { return m_inner.GetMarkFoundRecordsUsed(); }
    double GetSizeSignValue(const QString& designation) const override
    {
        return m_inner.GetSizeSignValue(designation);
    }

private:
    const CICCalculatorHost& m_inner;
};

// Usage collection switched on for its lifetime.
class Capture
{
public:
    Capture(CICInterpretator& in, CICDraft& draft)
        : m_in(in), m_draft(draft), m_previous(draft.GetInterpreter()), m_link(in), m_host(in)
    {
        m_draft.SetInterpreter(&m_link);
        m_in.Calculator().SetHost(&m_host);
    }
    ~Capture() { Stop(); }
    void Stop()
    {
        if (m_on) {
            m_draft.SetInterpreter(m_previous);
            m_in.Calculator().SetHost(&m_in);
            m_on = false;
        }
    }
    // Refers to the live set, so clearing it during the capture discards what was collected so
    // far.
    QSet<QString>& Posted() { return m_link.m_posted; }

private:
    CICInterpretator& m_in;
    CICDraft& m_draft;
    CICDraftInterpreterLink* m_previous;
    CaptureLink m_link;
    CaptureCalculatorHost m_host;
    bool m_on = true;
};

void UnselectAll(CICDraft& draft)
{
    for (int row = 0; row < draft.GetNumRecords(); ++row)
        if (draft.GetIsSelected(row))
            draft.UnSelectRecord(row);
}

void InsertRow(CICInterpretator& in, CICAlgorithm& algorithm, int row, int id, const QString& operand)
{
    CICInterpreterDocument* document = in.GetDocument();
    if (document != nullptr)
        document->SendMessageToOperatorViews(MSG_BEFORE_INSERT, row, 0);
    // A row at or past the end can't be inserted before an existing record, so it is appended. The
    // window messages carry the requested row in both cases.
    if (row < algorithm.GetNumRecords()) {
        algorithm.GotoRecord(row);
        algorithm.Insert();
    } else {
        algorithm.Append();
    }
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
    algorithm.SetOperand(operand);
    algorithm.Post();
    if (document != nullptr)
        document->SendMessageToOperatorViews(MSG_AFTER_INSERT, row, 0);
}

void WriteOperand(CICAlgorithm& algorithm, int row, const QString& operand)
{
    algorithm.GotoRecord(row);
    algorithm.Edit();
    algorithm.SetOperand(operand);
    algorithm.Post();
}

QString JoinWithBlanks(const QStringList& items)
{
    QString text;
    // The blank goes before each item, so "a" and "b" give " a b" and an empty list gives an empty
    // text.
    for (const QString& item : items)
        text += QLatin1Char(' ') + item;
    return text;
}

} // namespace

namespace kv {

QString ModuleParameterNames(CICDSModuleParamTable& table)
{
    QStringList names;
    table.GetNames(names);
    return JoinWithBlanks(names);
}

QString ModuleParameterDescriptors(CICDSModuleParamTable& table)
{
    QStringList descriptors;
    table.GetDescriptors(descriptors);
    return JoinWithBlanks(descriptors);
}

// Returns false, with the algorithm unchanged, when a precondition fails or the user declines the
// missing block. After that point the rows are modified in place, and true is returned once the
// host has been asked to save.
bool CreateModuleFromBlock(CICInterpretator& in, CICRunControl& run, int first, int last,
                           CICModuleFromBlockHost& host)
{
    CICAlgorithm* algorithm = in.GetAlgorithm();
    CICDraft* draft = in.GetDraft();
    if (in.GetActiveMaster() != nullptr || in.GetModuleDepth() >= 1 || algorithm == nullptr || draft == nullptr)
        return false;
    if (algorithm->FindOperatorRow(OP_DESCRIPTOR) >= 0 || algorithm->FindOperatorRow(OP_PARAMETERS) >= 0 ||
        algorithm->FindOperatorRow(OP_RETURN) >= 0) {
        MessageBoxId(IDS_MODULE_ROWS_PRESENT, MsgOk | MsgIconWarning);
        return false;
    }
    // A negative bound means no block was marked. The second button is the default here, so going
    // on with the whole algorithm takes a deliberate yes.
    if ((first < 0 || last < 0) && MessageBoxId(IDS_NO_BLOCK, MsgYesNo | MsgIconQuestion | MsgDefButton2) != AnsYes)
        return false;
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // The question appears only if the parameters ask for detailed queries; otherwise no formulas
    // are deleted.
    const bool cleanUp = params != nullptr && params->GetDetailedModuleQueries() &&
                         MessageBoxId(IDS_DELETE_UNUSED_FORMULAS, MsgYesNo | MsgIconQuestion) == AnsYes;
    // Each bound is filled in separately: a missing start becomes row 0, a missing end the last
    // row that has an operator.
    if (first < 0)
        first = 0;
    if (last < 0)
        last = algorithm->GetLastNotNullRecord(algorithm->GetField(CICAlgorithm::colOperator));
    // A run never reaches the table's last row: a block that ends there
    // gets an empty row after it, so that it runs to its end and its
    // "Возврат" is followed by a row.
    if (last + 1 >= algorithm->GetNumRecords()) {
        algorithm->Append();
        algorithm->Post();
    }
    if (cleanUp)
        host.DeleteFormulasNotInUse();

    // Switched on before the run up to the block, because the formulas used there are needed too
    // and go into usedBefore.
    Capture capture(in, *draft);
    run.RunToLine(first);
    host.SelectFormulaDependencies();
    const std::vector<int> usedBefore = host.GetSelectedFormulaRows();
    host.UnselectFormulas();
    // Only the block's own activity may count from here on. Names posted earlier would otherwise
    // hide real parameters, and records selected earlier would become false ones.
    capture.Posted().clear();
    UnselectAll(*draft);

    // Two rows go in ahead of the block and push it down by two. With first 4 and last 9 they take
    // rows 4 and 5, the block moves to 6 to 11, and last + 3 is 12, the row right after it.
    InsertRow(in, *algorithm, first, OP_PARAMETERS, QString());
    InsertRow(in, *algorithm, first + 1, OP_DESCRIPTOR, QString());
    try {
        run.GoToLine(last + 3, 0, 1);
    } catch (const CICException& e) {
        // What was collected up to the failing row still makes the module.
        MessageBox(e.GetErrorMessage(), MsgOk | MsgIconError);
    }
    host.SelectFormulaDependencies();
    const QSet<QString> posted = capture.Posted();
    // Capture ends before the cleanup and the table building, so that their lookups add no
    // selections. The selections made by the run stay until the parameters are gathered.
    capture.Stop();
    if (cleanUp) {
        // Formulas used before the block and inside it are both kept. Rows {2, 5} and {5, 7} merge
        // to {2, 5, 7}; sorting comes first because unique removes only neighbouring duplicates.
        std::vector<int> keep = usedBefore;
        const std::vector<int> usedNow = host.GetSelectedFormulaRows();
        keep.insert(keep.end(), usedNow.begin(), usedNow.end());
        std::sort(keep.begin(), keep.end());
        keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
        host.DeleteFormulasExcept(keep);
    }
    InsertRow(in, *algorithm, last + 3, OP_RETURN, QString());

    CICDSModuleParamTable table;
    table.CreateFields();
    QStringList names, explanations;
    // If the block uses A, creates B and then uses B, both are selected but B was posted, so only
    // A becomes a parameter.
    for (int row = 0; row < draft->GetNumRecords(); ++row) {
        if (!draft->GetIsSelected(row))
            continue;
        const QString name = draft->GetNameAt(row);
        if (posted.contains(name))
            continue;
        QString explanation = draft->GetTypeText(draft->GetRecordPtr(row));
        // A variable's own comment, when not empty, replaces the type text as the explanation.
        // Fill splits it at the first "[", so a comment "Width[10]" also supplies a default value.
        if (const auto* variable = dynamic_cast<const CICDraftVariable*>(draft->GetObjectAt(row)))
            if (!variable->GetComment().isEmpty())
                explanation = variable->GetComment();
        names.append(name);
        explanations.append(explanation);
    }
    table.Fill(explanations, names, nullptr);
    UnselectAll(*draft);

    // The operands are written only now, since the names are known only after the run. Rows first
    // and first + 1 are still the right ones, because the return row was inserted below them.
    WriteOperand(*algorithm, first, ModuleParameterNames(table));
    WriteOperand(*algorithm, first + 1, ModuleParameterDescriptors(table));
    host.SaveAsWithTitle(LoadStr(IDS_NEW_MODULE));
    return true;
}

} // namespace kv
