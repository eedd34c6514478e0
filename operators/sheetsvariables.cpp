// Sheets, draft variables, the message that asks whether to go on, and the
// prefixes of automatic names.

#include "operators/bodyprotocol.h"

#include "draft/draft.h"
#include "draft/sheet.h"
#include "interpreter/algorithm.h"
#include "interpreter/calculator.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/field.h"

#include <cstring>
#include <vector>

namespace kv::ops {

namespace {

// Keys under which InstallSheetAndVariableBodies registers the bodies below; an id changed here
// detaches its body from the operator.
enum : int {
    OP_SHEET = 1000,
    OP_ASSIGN = 1011,
    OP_GO_TO_SHEET = 1046,
    OP_CHANGE = 1139,
    OP_MESSAGE = 1143,
    OP_NAME_TEMPLATE = 1144,
    OP_VARIABLE = 1167,
};

// The IDS_ values name texts, while MSG_SHEET_ADDED is a message number sent to the tab views and
// is not loaded as text.
enum : unsigned {
    IDS_BAD_SHEET_SIZE = 5002,
    IDS_FORMULA_EXISTS = 5039,
    IDS_NOT_A_VARIABLE = 16834,
    IDS_GO_ON = 16855,
    MSG_SHEET_ADDED = 1035,
};

// The size of operand k truncated to whole internal units; 5002 when it
// is not above 0.
// A sheet side or corner from its operand, truncated; a value beyond the
// sheet's limit is the limit (the sheet keeps its sides within it).
int SheetCoordinate(double value)
{
    // The negated comparison also catches NaN, which compares false with everything, so the int
    // conversion below sees only values strictly inside the limits. There 12.9 becomes 12 and
    // -12.9 becomes -12.
    if (!(value > -CICSheetRect::kLimit))
        return -CICSheetRect::kLimit;
    return value < CICSheetRect::kLimit ? int(value) : CICSheetRect::kLimit;
}

int SheetSize(CICInterpretator& in, int k)
{
    const CICOperand& operand = in.GetOperand(k);
    const int size = SheetCoordinate(operand.m_dNumber1);
    // The raw number is tested as well as the truncated one: 0.6 is refused, 1.9 passes and gives
    // 1, and NaN fails the comparison. A size above the limit is no error, because it has already
    // been cut to the limit.
    if (!(operand.m_dNumber1 >= 1) || size <= 0)
        in.RaiseInterpreterError(k, IDS_BAD_SHEET_SIZE, operand.m_strText);
    return size;
}

// A variable may not take the name of a formula of the document nor of a
// size sign of the trio (size, height, fullness).
void CheckNotFormula(CICInterpretator& in, const QString& name)
{
    // A null trio only skips this test; the formulas of the document are still searched. Names are
    // compared exactly, so case matters.
    if (const std::vector<CICTrioVariable>* trio = in.Calculator().GetTrioVariables())
        for (const CICTrioVariable& variable : *trio)
            if (variable.name == name)
                in.ThrowParseError(kv::LoadStr(IDS_FORMULA_EXISTS), nullptr, QString(), 0);
    CICDataSet* formulas = in.GetFormulas();
    if (formulas == nullptr)
        return;
    CICField* field = formulas->GetFieldByName(QStringLiteral("FormulaDef"));
    if (field == nullptr)
        return;
    for (int row = 0; row < formulas->GetNumRecords(); ++row) {
        BYTE* record = formulas->GetRecordPtr(row);
        if (!field->GetIsNull(record) && field->GetAsString(record) == name)
            in.ThrowParseError(kv::LoadStr(IDS_FORMULA_EXISTS), nullptr, QString(), 0);
    }
}

void ReportVariable(const QString& name, double value)
{
    AddOutputLine(kv::Sprintf(QStringLiteral("%s = %lf"), name, value));
}

// Does not look the name up first: ExecuteVariable comes here only when FindObject found nothing,
// while ExecuteAssign leaves a repeated name to AddVariable. Both the number and its source text
// are handed over, and a missing third operand means an empty comment.
void CreateVariable(CICInterpretator& in)
{
    const QString name = in.GetOperand(0).m_strText;
    const CICOperand& value = in.GetOperand(1);
    const QString comment = in.GetOperandCount() > 2 ? in.GetOperand(2).m_strText : QString();
    in.GetDraft()->AddVariable(name, value.m_dNumber1, comment, &value.m_strText);
    ReportVariable(name, value.m_dNumber1);
}

// Changes the variable through its record, so that the change is undone
// with the row.
void ChangeVariable(CICInterpretator& in, CICDraftObject* object)
{
    CICDraft* draft = in.GetDraft();
    BYTE* record = object->GetRecord();
    // Starts at -1 so that a record reported as held, but without a row number, is still refused
    // before GotoRecord.
    int row = -1;
    if (record == nullptr || !draft->HoldsRecord(record, row) || row < 0)
        in.RaiseInterpreterError(0, IDS_NOT_A_VARIABLE, in.GetOperand(0).m_strText);
    draft->GotoRecord(row);
    draft->Edit();
    try {
        // The object is taken again from the row now being edited, not from the argument. If it is
        // no variable, the throw lands in the handler below, which cancels the edit.
        auto* variable = dynamic_cast<CICDraftVariable*>(draft->GetCurrentObject());
        if (variable == nullptr)
            throw CInvalidArgException();
        const CICOperand& value = in.GetOperand(1);
        variable->SetValue(value.m_dNumber1);
        variable->SetFormulaText(value.m_strText);
        // With only two operands the old comment stays, unlike in CreateVariable, where it starts
        // empty.
        if (in.GetOperandCount() > 2)
            variable->SetComment(in.GetOperand(2).m_strText);
        draft->Post();
        ReportVariable(in.GetOperand(0).m_strText, value.m_dNumber1);
    } catch (...) {
        draft->Cancel();
        throw;
    }
}

int BuildSheet(CICInterpretator& in, CICPreviewList* preview)
{
    const int count = in.GetOperandCount();
    // Sizes are checked before the preview test, so a bad width or height is reported while the
    // operands are still being entered. An operand not yet given counts as 0 and is not checked.
    const int width = count >= 2 ? SheetSize(in, 1) : 0;
    const int height = count >= 3 ? SheetSize(in, 2) : 0;
    if (count < 3 || preview != nullptr)
        return 0;
    const QString comment = count > 3 ? in.GetOperand(3).m_strText : QString();
    const int x = count >= 5 ? SheetCoordinate(in.GetOperand(4).m_dNumber1) : 0;
    const int y = count >= 5 ? SheetCoordinate(in.GetOperand(5).m_dNumber1) : 0;

    CICDraft* draft = in.GetDraft();
    CICSheet sheet;
    sheet.SetRect({x, y, width, height});
    sheet.SetComment(comment);
    // Undone, the previous sheet becomes current again.
    if (draft->GetCurrentSheet() != nullptr)
        in.RecordCurrentSheetStep();
    draft->AddSheet(&sheet, in.GetOperand(0).m_strText);   // the draft keeps a copy
    // Recorded only after AddSheet has returned, so a failed addition leaves no step for a sheet
    // that was never added.
    in.RecordAddedSheets(1);
    if (in.GetDocument() != nullptr)
        in.GetDocument()->SendMessageToTabViews(MSG_SHEET_ADDED, draft->GetSheetCount());
    return 1;
}

int ExecuteGoToSheet(CICInterpretator& in)
{
    auto* sheet = dynamic_cast<CICSheet*>(in.GetOperand(0).m_pObject);
    if (sheet == nullptr)
        throw CInvalidArgException();
    // Must come before SetCurrentSheet, while the sheet to return to is still the current one. A
    // wrong operand has already thrown by now, so it records nothing.
    in.RecordCurrentSheetStep();
    in.GetDraft()->SetCurrentSheet(sheet);
    return 1;
}

int ExecuteAssign(CICInterpretator& in)
{
    CheckNotFormula(in, in.GetOperand(0).m_strText);
    CreateVariable(in);
    return 1;
}

// An unknown name creates a variable, a known variable is changed, and a name held by any other
// object is an error. The formula check comes first and applies to both creating and changing.
int ExecuteVariable(CICInterpretator& in)
{
    const QString name = in.GetOperand(0).m_strText;
    CheckNotFormula(in, name);
    CICDraftObject* object = in.GetDraft()->FindObject(name);
    if (object == nullptr)
        CreateVariable(in);
    else if (object->IsVariable())
        ChangeVariable(in, object);
    else
        in.RaiseInterpreterError(0, IDS_NOT_A_VARIABLE, name);
    return 1;
}

// Never creates: an unknown name gets the same error as an object that is not a variable.
int ExecuteChangeVariable(CICInterpretator& in)
{
    const QString name = in.GetOperand(0).m_strText;
    CICDraftObject* object = in.GetDraft()->FindObject(name);
    if (object == nullptr || !object->IsVariable())
        in.RaiseInterpreterError(0, IDS_NOT_A_VARIABLE, name);
    ChangeVariable(in, object);
    return 1;
}

int BuildMessage(CICInterpretator& in, CICPreviewList* preview)
{
    QString text = in.GetOperandCount() > 0 ? in.GetOperand(0).m_strText : QString();
    in.ExpandTextMacros(text);
    text += QLatin1Char('\n') + kv::LoadStr(IDS_GO_ON);
    // Leaves before the box is shown, so a preview never stops to ask the user.
    if (preview != nullptr)
        return 0;
    // Only the answer No ends the run, by an exception that carries the line number plus one: a
    // current line of 4 is given as 5. The text goes through "%s" so that a percent sign in it is
    // not read as a format.
    if (kv::MessageBox(text, kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsNo)
        throw CICException(QStringLiteral("%s"),
                           kv::FormatStr(IDS_STOP_AT_LINE, in.GetAlgorithm()->GetCurrentLine() + 1));
    return 1;
}

int BuildNameTemplate(CICInterpretator& in, CICPreviewList* preview)
{
    // Both prefixes are needed; with fewer operands neither is changed.
    if (preview != nullptr || in.GetOperandCount() < 2)
        return 0;
    CICDraft* draft = in.GetDraft();
    in.RecordRefreshMaskCombosStep();
    draft->SetPointNamePrefix(in.GetOperand(0).m_strText);
    draft->SetLineNamePrefix(in.GetOperand(1).m_strText);
    if (in.GetDocument() != nullptr)
        in.GetDocument()->RefreshMaskCombos();
    return 1;
}

} // namespace

// Operators that take part in previews are given as build and receive the preview list; the others
// are given as execute and have no preview argument to test.
void InstallSheetAndVariableBodies()
{
    InstallOperatorBody(OP_SHEET, {.build = BuildSheet});
    InstallOperatorBody(OP_GO_TO_SHEET, {.execute = ExecuteGoToSheet});
    InstallOperatorBody(OP_ASSIGN, {.execute = ExecuteAssign});
    InstallOperatorBody(OP_VARIABLE, {.execute = ExecuteVariable});
    InstallOperatorBody(OP_CHANGE, {.execute = ExecuteChangeVariable});
    InstallOperatorBody(OP_MESSAGE, {.build = BuildMessage});
    InstallOperatorBody(OP_NAME_TEMPLATE, {.build = BuildNameTemplate});
}

} // namespace kv::ops
