/*
 * Takes a module's name as the first input, reads the module's parameters and formulas from its
 * file, collects the parameter values and writes the call row. The values come prompt by prompt or
 * through the parameter table, depending on m_bTableEntry; both ways end in WriteOperator. The
 * input count carries the state: input 0 is the module and input k is parameter k, found at index
 * k - 1 of the name and descriptor lists. LoadModuleInfo has to run before the table is filled,
 * because it supplies those lists. In edit mode no formulas are inserted.
 */
#include "masters/mastermodule.h"

#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterhost.h"
#include "masters/masterlists.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Null when the application's parameters are of another type, so the callers test the result.
CICParamsVuredaruzaz* ModuleParams()
{
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

// The formula table stored after a module's algorithm. A module without
// one (or with a damaged one) simply brings no formulas.
class ModuleFormulaReader : public CICAlgorithmAttached
{
public:
    explicit ModuleFormulaReader(CICFormulas& formulas) : m_formulas(formulas) {}
    // Fills the master's own table through the reference, so what is read outlives the algorithm
    // object it was loaded with. A CException stays in here: the module then still counts as read.
    void SerializeAfterAlgorithm(CArchive& ar, int version) override
    {
        // As the document wrote it: all fields after layout 17, wide texts
        // from layout 19.
        m_formulas.m_bAllFields = version > 17 ? 1 : 0;
        m_formulas.m_bLoadUnicode = version >= 19 ? 1 : 0;
        // Both flags have to be set before this call, since they describe the layout to expect.
        // Version 18 gives 1 and 0, version 17 gives 0 and 0.
        try {
            m_formulas.Serialize(ar);
        } catch (const CException&) {
            // Drops rows read before the failure, so that InsertModuleFormulas cannot copy half a
            // table.
            m_formulas.RecreateData(0);
        }
    }

private:
    CICFormulas& m_formulas;
};

// Three texts decide; content in other fields does not keep a row from counting as blank, and
// InsertModuleFormulas may then place its block there.
bool IsBlankFormulaRow(CICFormulas& formulas, int row)
{
    return formulas.GetText(row, CICFormulas::fldName).trimmed().isEmpty()
        && formulas.GetText(row, CICFormulas::fldDef).trimmed().isEmpty()
        && formulas.GetText(row, CICFormulas::fldFormula).trimmed().isEmpty();
}

} // namespace

CICMasterOperatorModule::CICMasterOperatorModule(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                 CICMasterHost* host)
    : CICMasterOperator(interpreter, document, host)
{
    m_formulas.RecreateData(0);
    // Without parameters of the expected type the default 0 stays, which means one prompt at a
    // time.
    if (CICParamsVuredaruzaz* params = ModuleParams())
        m_bTableEntry = params->m_bTableModuleParams ? 1 : 0;
}

// The old lists and formulas are cleared first, so a second or failed load leaves no parameters of
// the previous module behind. Description and folder are set last, after the file has been read.
void CICMasterOperatorModule::LoadModuleInfo(const QString& module)
{
    m_arDescriptors.clear();
    m_arNames.clear();
    m_formulas.RecreateData(0);
    try {
        CICAlgorithm algorithm;
        algorithm.m_pDocument = m_interp.GetDocument();
        algorithm.CreateFields(m_interp.GetCatalogue());
        ModuleFormulaReader reader(m_formulas);
        // The reader has to be attached before LoadModuleFile, and it lives in the same scope as
        // the algorithm. The pointer is cleared once loading is over.
        algorithm.m_pAttached = &reader;
        const QString path = m_interp.ResolveModulePath(module, 1);
        CICInterpreterDocument* document = m_interp.GetDocument();
        if (!algorithm.LoadModuleFile(path, document != nullptr ? document->GetModuleCache() : nullptr))
            m_interp.ThrowParseErrorId(CICInterpretator::IDS_NO_MODULE, nullptr, module, 0);
        algorithm.m_pAttached = nullptr;
        algorithm.GetParamOperands(m_arDescriptors, 0);
        algorithm.GetParamOperands(m_arNames, 1);
        m_strDescription = algorithm.m_strDesignation;
        m_strFolder = QFileInfo(path).absolutePath();
    } catch (...) {
        // The master goes with the module it cannot read.
        m_interp.CancelMaster();
        // The caller gets the original error, whatever its type; no member is touched after the
        // cancel.
        throw;
    }
}

// Rows already in the master's table stay, which is why FillParamTable empties it first. Values
// travel as text, up to the smaller column count of the two tables, and a null field is skipped
// instead of becoming an empty text.
void CICMasterOperatorModule::SetParamTable(const CICDSModuleParamTable& source)
{
    if (m_table.GetNumFields() == 0)
        m_table.CreateFields();
    auto& from = const_cast<CICDSModuleParamTable&>(source);
    m_table.SetStructureEdit(1);
    for (int row = 0; row < from.GetNumRecords(); ++row) {
        m_table.Append();
        for (int column = 0; column < from.GetNumFields() && column < m_table.GetNumFields(); ++column) {
            CICField* field = from.GetField(column);
            if (!field->GetIsNull(from.GetRecordPtr(row)))
                m_table.GetField(column)->SetAsString(field->GetAsString(from.GetRecordPtr(row)));
        }
        m_table.Post();
        if (from.GetIsSelected(row))
            m_table.SelectRecord(m_table.GetCurRecord());
    }
    m_table.SetStructureEdit(0);
}

// The lists from LoadModuleInfo go into Fill, so the load comes first. In edit mode AcceptInput
// keeps a table that has rows, and so the values set here survive the module's name being given.
void CICMasterOperatorModule::FillParamTable(const QString& module, const QStringList& values)
{
    LoadModuleInfo(module);
    CICDSModuleParamTable table;
    table.CreateFields();
    table.Fill(m_arDescriptors, m_arNames, &values);
    if (m_table.GetNumFields() > 0)
        m_table.RecreateData(0);
    SetParamTable(table);
}

// The search for a blank starts at index 1, so a blank at the very front does not count. A
// relative name of my part gets quotes around it; a text that already opens with a quote is left
// as it is.
QString CICMasterOperatorModule::ModuleText(const QString& module) const
{
    QString text = RelativeModuleName(module);
    if (text.indexOf(QLatin1Char(' '), 1) > 0 && !text.startsWith(QLatin1Char('"')))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

// With three parameters, counts 1 to 3 mean that a value is still missing. At 4, and before the
// module is named, the base class decides.
int CICMasterOperatorModule::IsComplete() const
{
    if (m_nInputCount >= 1 && m_nInputCount <= m_arNames.size())
        return 0;
    return CICMasterOperator::IsComplete();
}

// After k inputs parameter k is asked. Its descriptor is preferred, with the name in brackets;
// without a descriptor the general prompt takes the name, and outside the parameters the base
// class answers.
QString CICMasterOperatorModule::GetOperandPrompt() const
{
    const int k = m_nInputCount;
    if (k >= 1 && k <= m_arDescriptors.size()) {
        QString prompt = m_arDescriptors[k - 1];
        if (k <= m_arNames.size())
            prompt += QStringLiteral(" (") + m_arNames[k - 1] + QLatin1Char(')');
        return prompt;
    }
    if (k >= 1 && k <= m_arNames.size())
        return kv::FormatStr(IDS_ENTER_PARAMETER, m_arNames[k - 1]);
    return CICMasterOperator::GetOperandPrompt();
}

void CICMasterOperatorModule::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    // The base call below may end this master or put another one in front, so the check after it
    // goes through a local reference and not through a member.
    CICInterpretator& interpreter = m_interp;
    if (m_nInputCount == 0 && m_nInputState == 0 && m_nPickedRow < 0) {
        if (text.startsWith(QLatin1Char('"')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char('"')))
            text.chop(1);
        // The module is read by the name the row will give it, so that
        // the row finds the module this master read.
        m_strModuleText = ModuleText(text);
        // Back to the bare name for loading: the quotes belong to the row's text.
        QString name = m_strModuleText;
        if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        LoadModuleInfo(name);
        // Without parameters the name completes the call. In edit mode there are no values to
        // change, so the master is cancelled.
        if (m_arNames.isEmpty()) {
            AddInput(m_strModuleText);
            if (m_bEditMode)
                interpreter.CancelMaster();
            else
                WriteOperator();
            return;
        }
        // In edit mode a table with rows is kept, since it can already hold the values of the call
        // being edited.
        if (!m_bEditMode || m_table.GetNumRecords() == 0) {
            // Given again after a step back: the table of the module read
            // now, in the columns it has.
            if (m_table.GetNumFields() > 0)
                m_table.RecreateData(0);
            else
                m_table.CreateFields();
            m_table.Fill(m_arDescriptors, m_arNames, nullptr);
        }
        if (m_bTableEntry) {
            AddInput(m_strModuleText);
            OpenTable();
            return;
        }
        CICMasterOperator::AcceptInput(m_strModuleText);
        if (interpreter.GetActiveMaster() == this)
            OfferValues(0);
        return;
    }
    // Tested before the count: in table mode the module is the one input held, so with a single
    // parameter the count test below would take the picked value for the last answer.
    if (m_bTableEntry && m_nPickedRow >= 0) {
        // The value picked in the draft for the row asked.
        m_table.GotoRecord(m_nPickedRow);
        m_table.Edit();
        m_table.GetField(CICDSModuleParamTable::colValue)->SetAsString(text);
        m_table.Post();
        OpenTable();
        return;
    }
    // The count includes the module, so with two parameters a count of 2 means that the second and
    // last one is being answered. It is added directly and the row written at once.
    if (m_nInputCount == m_arNames.size()) {
        NormalizeOperandText(14, text, m_nOperatorId, m_nInputCount);
        AddInput(text);
        WriteOperator();
        return;
    }
    CICMasterOperator::AcceptInput(text);
    // Once the first parameter is accepted the count is 2, and row 1, the second parameter, gets
    // its list.
    if (interpreter.GetActiveMaster() == this && m_nInputState == 0)
        OfferValues(m_nInputCount - 1);
}

// One round of the table dialog with three outcomes: cancelled, a row whose value is to be picked
// in the draft, or finished values. After a pick has been started the method returns, and
// AcceptInput opens the table again when the value arrives.
void CICMasterOperatorModule::OpenTable()
{
    CICMasterHost* host = m_pHost;
    int picked = -1;
    const bool ok = host != nullptr
        && host->EditModuleCall(m_table, kv::FormatStr(IDS_TABLE_CAPTION, m_strModuleText), m_strDescription,
                                m_strModuleText, m_strFolder, &picked);
    if (!ok) {
        m_nPickedRow = -1;
        if (m_bEditMode) {
            // With a count of 0 WriteEditedRow refuses to replace the row.
            m_arInputs.clear();
            m_nInputCount = 0;
        }
        m_interp.CancelMaster();
        return;
    }
    if (picked >= 0 && picked < m_table.GetNumRecords()) {
        m_nPickedRow = picked;
        m_interp.StartMasterAnyObjectFromDraft(
            m_table.GetField(CICDSModuleParamTable::colExplanation)->GetAsString(m_table.GetRecordPtr(picked)));
        return;
    }
    m_nPickedRow = -1;
    QStringList values;
    m_table.GetCallValues(values);
    // The table decides: parameter inputs from before are taken off down to the module, then the
    // values of the table are added in their place.
    while (m_nInputCount > 1)
        TakeLastInput();
    for (QString value : values) {
        NormalizeOperandText(14, value, m_nOperatorId, m_nInputCount);
        AddInput(value);
    }
    WriteOperator();
}

// Takes a parameter index, not an input index. Table mode, a row out of range and a parameter
// without default values leave the plain prompt standing.
void CICMasterOperatorModule::OfferValues(int row)
{
    if (m_bTableEntry || row < 0 || row >= m_table.GetNumRecords())
        return;
    BYTE* record = m_table.GetRecordPtr(row);
    const QStringList values = CICDSModuleParamTable::SplitDefaultValues(
        m_table.GetField(CICDSModuleParamTable::colDefaultValues)->GetAsString(record));
    if (values.isEmpty())
        return;
    // With row + 2 the first parameter gets number 2, as the module comes before it.
    auto chooser = std::make_unique<CICMasterDefaultValues>(m_interp, m_pDocument, m_pHost, m_nOperatorId, row + 2,
                                                           values, true);
    chooser->SetText(m_table.GetField(CICDSModuleParamTable::colExplanation)->GetAsString(record));
    m_interp.InstallMaster(std::move(chooser), true)->Reset();
}

// For a new call the formulas go in before the row is written; editing a call leaves the formula
// table alone.
void CICMasterOperatorModule::WriteOperator()
{
    if (!m_bEditMode && m_nInputCount > 0) {
        try {
            InsertModuleFormulas();
        } catch (const CException& e) {
            // The row is written all the same.
            kv::MessageBox(e.GetErrorMessage());
        }
    }
    if (WriteEditedRow())
        return;
    CICMasterOperator::WriteOperator();
}

// False leaves the writing to the base class: for a new call, without inputs or an algorithm, for
// the cursor row itself or for an index outside the algorithm. The initial m_nEditRow of -1
// therefore stands for the cursor row.
bool CICMasterOperatorModule::WriteEditedRow()
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (!m_bEditMode || m_nInputCount == 0 || algorithm == nullptr || m_nEditRow < 0
        || m_nEditRow == algorithm->GetCurrentLine() || m_nEditRow >= algorithm->GetNumRecords())
        return false;
    // The two messages bracket the change, so the views hear of it before the row is rewritten and
    // again afterwards.
    if (m_pHost != nullptr)
        m_pHost->SendMessageToOperatorViews(WM_BEFORE_ROW_WRITE);
    algorithm->GotoRecord(m_nEditRow);
    algorithm->Edit();
    algorithm->SetOperand(JoinOperands(QStringLiteral(" ")));
    algorithm->Post();
    if (m_pHost != nullptr) {
        m_pHost->SendMessageToOperatorViews(WM_AFTER_ROW_WRITE);
        m_pHost->AddOutputLine(m_strOperatorName + QStringLiteral("   ") + JoinOperands(QStringLiteral(" ")));
    }
    SetPrompt(QString());
    // A row below the cursor runs when the algorithm reaches it.
    Finish();
    return true;
}

// Copies the selected module rows that have a formula, are no comments and have a type other than
// s. The question is asked when the option bit is set; otherwise the copy goes ahead unasked.
void CICMasterOperatorModule::InsertModuleFormulas()
{
    CICParamsVuredaruzaz* params = ModuleParams();
    if (params != nullptr && kv::opt::TestBit(params->m_dwOptions1, kv::opt::DETAILED_MODULE_QUERIES)
        && kv::MessageBoxId(IDS_INSERT_FORMULAS, kv::MsgYesNo) != kv::AnsYes)
        return;
    auto* formulas = dynamic_cast<CICFormulas*>(m_interp.GetFormulas());
    if (formulas == nullptr)
        return;
    std::vector<int> qualifying;
    for (int row = 0; row < m_formulas.GetNumRecords(); ++row)
        if (!m_formulas.GetText(row, CICFormulas::fldFormula).trimmed().isEmpty()
            && m_formulas.GetText(row, CICFormulas::fldType) != QStringLiteral("s") && !m_formulas.GetIsComment(row)
            && m_formulas.GetIsSelected(row))
            qualifying.push_back(row);
    if (qualifying.empty())
        return;

    // After the last row that holds anything.
    int last = formulas->GetNumRecords() - 1;
    while (last >= 0 && IsBlankFormulaRow(*formulas, last))
        --last;
    // In a table of 5 rows with rows 3 and 4 blank, last is 2 and the block starts at row 3. With
    // no blank row at the end, or an empty table, one is appended to insert at.
    if (last == formulas->GetNumRecords() - 1) {
        formulas->Last();
        formulas->Append();
        formulas->Post();
    } else {
        formulas->GotoRecord(last + 1);
    }
    auto marker = [&](unsigned id) {
        formulas->Insert();
        formulas->GetField(CICFormulas::fldName)->SetAsString(m_strModuleText + QStringLiteral("  ") + kv::LoadStr(id));
        formulas->Post();
    };
    marker(IDS_BEGIN);
    formulas->Next();
    for (int row : qualifying) {
        // Read before the insertion, because the new row takes this index.
        const int copy = formulas->GetCurRecord();
        formulas->InsertDataFrom(&m_formulas, row, row);
        formulas->UnSelectRecord(copy);
        // The copy starts as a comment and is released below if no active row has its designation.
        // Copies released earlier in this loop count too, so of two module formulas with one
        // designation the second stays a comment.
        formulas->CommentRecord(copy);
        // A designation the document has already: both are kept, the
        // document's own is selected for the designer to decide.
        const QString def = formulas->GetText(copy, CICFormulas::fldDef);
        bool matched = false;
        for (int other = 0; other < formulas->GetNumRecords(); ++other)
            if (other != copy && !formulas->GetIsComment(other) && !def.isEmpty()
                && formulas->GetText(other, CICFormulas::fldDef) == def) {
                formulas->SelectRecord(other);
                matched = true;
            }
        // A copy with an empty designation matches nothing and is released here as well.
        if (!matched)
            formulas->UnCommentRecord(copy);
        formulas->GotoRecord(copy + 1);
    }
    marker(IDS_END);
    // The block is in place by now; a failed recalculation is reported and leaves it there.
    try {
        formulas->RecalculateAll();
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage());
    }
}
