// Operators that steer the run: stop, conditions and brackets, labels and
// jumps, module calls with their parameters, and blocks of rows called
// with parameters.

#include "operators/controlflow.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

namespace kv::ops {

namespace {

enum : int {
    OP_PAUSE = 1027,
    OP_MODULE = 1028,
    OP_PARAMETERS = 1029,
    OP_RETURN = 1030,
    OP_LABEL = 1031,
    OP_GOTO = 1032,
    OP_BRACKET_OPEN = 1033,
    OP_BRACKET_CLOSE = 1034,
    OP_IF = 1035,
    OP_ELSE = 1036,
    OP_STOP = 1081,
    OP_DESCRIBE_PARAMETERS = 1104,
    OP_BLOCK = 1170,
    OP_CALL_BLOCK = 1171,
    OP_RETURN_FROM_BLOCK = 1172,
};

enum : unsigned {
    IDS_BAD_PARAMETER_COUNT = 5011,
    IDS_LABEL_NOT_FOUND = 5012,
    IDS_NO_RETURN = 5034,
    IDS_BLOCK_NOT_FOUND = 17002,
    IDS_BLOCK_RETURN_NOT_FOUND = 17003,
    IDS_MODULES_TOO_DEEP = 61840,
};

std::function<std::unique_ptr<CICAlgorithm>(CICInterpretator&, const QString&)>& LoaderSlot()
{
    static std::function<std::unique_ptr<CICAlgorithm>(CICInterpretator&, const QString&)> loader;
    return loader;
}

CICAlgorithm& Current(CICInterpretator& in)
{
    CICAlgorithm* algorithm = in.GetAlgorithm();
    if (algorithm == nullptr)
        throw CInvalidArgException();
    return *algorithm;
}

// Comment rows and rows outside the table give 0, which matches no operator here, so callers may
// look one or two rows ahead without checking for the end.
int IdAt(const CICAlgorithm& algorithm, int row)
{
    return row >= 0 && row < algorithm.GetNumRecords() && !algorithm.GetIsComment(row) ? algorithm.GetOperatorIdAt(row)
                                                                                       : 0;
}

// Jumps so that the step goes on after `target`, with the old line kept
// for the backward step.
void JumpTo(CICInterpretator& in, int target)
{
    CICAlgorithm& algorithm = Current(in);
    // Recorded first, while the current line is still the old one; after the next statement the
    // row to return to would be lost.
    in.RecordCurrentLineStep();
    algorithm.SetCurrentLine(target);
}

QString FirstWord(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

QStringList Words(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString MissingParameterText()
{
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr ? params->m_strMissingModuleParamText : QString();
}

std::unique_ptr<CICAlgorithm> LoadModule(CICInterpretator& in, const QString& name)
{
    if (LoaderSlot())
        return LoaderSlot()(in, name);
    const QString path = in.ResolveModulePath(name, 1);
    auto module = std::make_unique<CICAlgorithm>();
    module->m_pDocument = in.GetDocument();
    module->CreateFields(in.GetCatalogue());
    CICModuleCache* cache = in.GetDocument() != nullptr ? in.GetDocument()->GetModuleCache() : nullptr;
    if (!module->LoadModuleFile(path, cache))
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_MODULE, nullptr, name, 0);
    return module;
}

int FindRow(const CICAlgorithm& algorithm, int id)
{
    for (int row = 0; row < algorithm.GetNumRecords(); ++row)
        if (IdAt(algorithm, row) == id)
            return row;
    return -1;
}

// Rewrites the operand texts after the "Параметры" row: at each position
// the first formal the text continues with gives way to its value.
void SubstituteParameters(CICAlgorithm& module, int parametersRow, const QStringList& formals,
                          const QStringList& values)
{
    // Inserted values are not searched again: with formals A, B and values B, C the text "A+B"
    // becomes "B+C", not "C+C". Among formals that match at one position the earlier in the list
    // wins, so with A before AB the text "AB" is read as A followed by B.
    for (int row = parametersRow + 1; row < module.GetNumRecords(); ++row) {
        const QString text = module.GetOperandAt(row);
        QString result;
        bool changed = false;
        qsizetype i = 0;
        while (i < text.size()) {
            int match = -1;
            for (int k = 0; k < formals.size(); ++k)
                if (!formals[k].isEmpty() && QStringView(text).mid(i).startsWith(formals[k])) {
                    match = k;
                    break;
                }
            if (match < 0) {
                result += text[i++];
                continue;
            }
            result += values[match];
            i += formals[match].size();
            changed = true;
        }
        if (!changed)
            continue;
        module.GotoRecord(row);
        module.Edit();
        module.SetOperand(result);
        module.Post();
    }
    // The module's table is thrown away after the call: no undo for it.
    module.ClearRollbackInfo();
}

} // namespace

void SetModuleLoader(std::function<std::unique_ptr<CICAlgorithm>(CICInterpretator&, const QString&)> loader)
{
    LoaderSlot() = std::move(loader);
}

void BindModuleParameters(CICInterpretator& in, CICAlgorithm& module, int parametersRow)
{
    QStringList formals;
    // Names end at the first empty piece, so if two blanks follow "A B" the rest of the row is not
    // read as formals.
    for (const QString& piece : module.GetOperandAt(parametersRow).trimmed().split(QLatin1Char(' '))) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            break;
        formals.append(name);
    }

    QStringList positional;
    QList<QPair<QString, QString>> named;
    // Operand 0 is the module's name. "12[B]" is a named actual, value 12 for formal B; a bracket
    // that is not closed is cut off, so "12[" is the positional 12.
    for (int k = 1; k < in.GetOperandCount(); ++k) {
        const QString text = in.GetOperand(k).m_strText;
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = open > 0 ? text.indexOf(QLatin1Char(']'), open + 1) : -1;
        if (open > 0 && close > open)
            named.append({text.mid(open + 1, close - open - 1), text.left(open)});
        else
            positional.append(open >= 0 ? text.left(open) : text);
    }

    const QString missing = MissingParameterText();
    QStringList values;
    // One named actual is enough to bind the whole call by name, and positional ones are then left
    // out of it.
    if (named.isEmpty()) {
        values = positional;
        if (!missing.isEmpty())
            while (values.size() < formals.size())
                values.append(missing);
        if (values.size() != formals.size())
            in.ThrowParseErrorId(IDS_BAD_PARAMETER_COUNT, nullptr, QString(), 0);
    } else {
        // Values follow the order of the formals, as SubstituteParameters pairs both lists by
        // index. Of two actuals with the same name the first is taken.
        for (const QString& formal : formals) {
            QString value;
            bool found = false;
            for (const auto& actual : named)
                if (actual.first == formal) {
                    value = actual.second;
                    found = true;
                    break;
                }
            if (!found) {
                if (missing.isEmpty())
                    in.ThrowParseErrorId(IDS_BAD_PARAMETER_COUNT, nullptr, QString(), 0);
                value = missing;
            }
            values.append(value);
        }
    }
    SubstituteParameters(module, parametersRow, formals, values);
}

int ExecuteStop(CICInterpretator& in)
{
    QString text = kv::FormatStr(IDS_STOP_AT_LINE, Current(in).GetCurrentLine() + 1);
    if (in.GetOperandCount() > 0) {
        QString message = in.GetOperand(0).m_strText;
        in.ExpandTextMacros(message);
        text += QLatin1Char('\n') + message;
    }
    // The text goes in as an argument, so a percent sign in the user's message is not taken for a
    // format.
    throw CICException(QStringLiteral("%s"), text);
}

int ExecuteIf(CICInterpretator& in)
{
    if (in.GetOperandCount() > 0 && in.GetOperand(0).m_nValue > 0)
        return 1;
    // The condition failed, so the branch below is skipped. With the condition at row 4 and a
    // plain row 5, b is 6; with a bracket at 5 closed at 9, b is 10. An else row at b becomes the
    // current line, and the step goes on with the row after it; otherwise the current line is b -
    // 1, so that row b runs next.
    CICAlgorithm& algorithm = Current(in);
    const int a = algorithm.GetCurrentLine();
    int b = a + 2;
    if (IdAt(algorithm, a + 1) == OP_BRACKET_OPEN)
        b = in.FindClosingBracket(a + 1) + 1;
    JumpTo(in, IdAt(algorithm, b) == OP_ELSE ? b : b - 1);
    return 1;
}

int ExecuteElse(CICInterpretator& in)
{
    CICAlgorithm& algorithm = Current(in);
    // A failed condition goes on after the else row without running it, so this body serves the
    // case where the branch above was taken. The branch below is skipped: with else at 6 the step
    // goes on at 8, or after the closing bracket if row 7 opens one.
    const int next = algorithm.GetCurrentLine() + 1;
    JumpTo(in, IdAt(algorithm, next) == OP_BRACKET_OPEN ? in.FindClosingBracket(next) : next);
    return 1;
}

int ExecuteGoTo(CICInterpretator& in)
{
    CICAlgorithm& algorithm = Current(in);
    const QString label = in.GetOperandCount() > 0 ? in.GetOperand(0).m_strText : QString();
    for (int row = 0; row < algorithm.GetNumRecords(); ++row)
        if (IdAt(algorithm, row) == OP_LABEL && algorithm.GetOperandAt(row).trimmed() == label) {
            JumpTo(in, row);
            return 1;
        }
    in.ThrowParseErrorId(IDS_LABEL_NOT_FOUND, nullptr, label, 0);
}

int ExecuteModule(CICInterpretator& in)
{
    const QString name = in.GetOperand(0).m_strText;
    // A module that calls itself, directly or through others, would
    // otherwise nest until memory runs out.
    if (in.GetModuleDepth() >= kMaxModuleDepth)
        throw CICException(IDS_MODULES_TOO_DEEP, kMaxModuleDepth, name);
    std::unique_ptr<CICAlgorithm> module = LoadModule(in, name);
    if (FindRow(*module, OP_RETURN) < 0)
        throw CICException(IDS_NO_RETURN, name);
    const int parameters = FindRow(*module, OP_PARAMETERS);
    if (parameters >= 0)
        BindModuleParameters(in, *module, parameters);
    // The -1 for a module without a parameter row fits here: the step then goes on at row 0. With
    // the parameter row at 2 it goes on at 3.
    module->SetCurrentLine(parameters);
    in.PushModule(std::move(module));
    if (in.GetDocument() != nullptr)
        in.GetDocument()->SendMessageToOperatorViews(CICInterpretator::MSG_ALGORITHM_CHANGED, 0, 0);
    return 1;
}

// Enters the module from its end, so that its rows can be undone from the last back to the first.
// The table is loaded and bound anew rather than taken from the earlier call.
int StepBackModule(CICInterpretator& in)
{
    CICAlgorithm& caller = Current(in);
    const QString name = in.GetOperandCount() > 0 ? in.GetOperand(0).m_strText : QString();
    std::unique_ptr<CICAlgorithm> module = LoadModule(in, name);
    // The rows are bound to the call's actuals as on the way in, so that
    // stepping forward again inside the module runs the same rows.
    const int parameters = FindRow(*module, OP_PARAMETERS);
    if (parameters >= 0)
        BindModuleParameters(in, *module, parameters);
    if (in.GetDraft() != nullptr)
        in.GetDraft()->UndoToFixPoint();
    // Set through the reference taken before the push, so that it is the caller's line that moves
    // and not the module's.
    caller.SetCurrentLine(caller.GetCurrentLine() - 1);
    const int back = FindRow(*module, OP_RETURN);
    // One past the return row, so that stepping back undoes that row first; without a return row
    // the last row of the table is used.
    module->SetCurrentLine(back >= 0 ? back + 1 : module->GetNumRecords() - 1);
    in.PushModule(std::move(module));
    if (in.GetDocument() != nullptr)
        in.GetDocument()->SendMessageToOperatorViews(CICInterpretator::MSG_ALGORITHM_CHANGED, 0, 0);
    return 1;
}

int ExecuteReturn(CICInterpretator& in)
{
    return in.ReturnFromModule();
}

int StepBackParameters(CICInterpretator& in)
{
    return in.StepBackOutOfModule();
}

int ExecuteCallBlock(CICInterpretator& in)
{
    CICAlgorithm& algorithm = Current(in);
    const QString name = in.GetOperand(0).m_strText;
    int blockRow = -1;
    for (int row = 0; row < algorithm.GetNumRecords() && blockRow < 0; ++row)
        if (IdAt(algorithm, row) == OP_BLOCK && FirstWord(algorithm.GetOperandAt(row)) == name)
            blockRow = row;
    if (blockRow < 0)
        in.ThrowParseErrorId(IDS_LABEL_NOT_FOUND, nullptr, name, 0);

    const CICCallBlockInfo* caller = in.GetCurrentCallBlock();
    // A record without a return line is no running caller, so the new call then counts as
    // outermost, with -1. The index is read now because the new record becomes current below.
    const int callerIndex = caller != nullptr && caller->m_nReturnLine >= 0 ? in.GetCurrentCallBlockIndex() : -1;
    CICCallBlockInfo* record = in.PushCallBlock();
    QStringList formals = Words(algorithm.GetOperandAt(blockRow));
    formals.removeFirst();
    record->m_arNames = formals;
    for (int k = 1; k < in.GetOperandCount(); ++k)
        record->m_arValues.append(in.GetOperand(k).m_strText);
    record->m_strName = name;
    // The caller's record, to be current again after the return.
    record->m_nNumber = callerIndex;
    // The call row itself: the return makes it current again and the step goes on with the row
    // after it.
    record->m_nReturnLine = algorithm.GetCurrentLine();
    // Undoing the jump takes the record away again.
    in.RecordCallBlockStep();
    algorithm.SetCurrentLine(blockRow);
    in.SetCurrentCallBlockIndex(in.GetCallBlockCount() - 1);
    return 1;
}

int ExecuteReturnFromBlock(CICInterpretator& in)
{
    const CICCallBlockInfo* record = in.GetCurrentCallBlock();
    if (record == nullptr || record->m_nReturnLine < 0)
        return 1;
    Current(in).SetCurrentLine(record->m_nReturnLine);
    const int caller = record->m_nNumber;
    const int index = in.GetCurrentCallBlockIndex();
    if (caller >= 0 && caller < in.GetCallBlockCount()) {
        // Nested: a copy of the caller's record becomes current; the
        // returned one stays for the backward step.
        const CICCallBlockInfo source = *in.GetCallBlock(caller);
        // The source is held by value, so growing the list cannot disturb it. With the outer call
        // as record 0 and the nested one as record 1, the return from the nested call adds record
        // 2, a copy of 0, and makes it current; the outer return later reads its line from there.
        CICCallBlockInfo* copy = in.PushCallBlock();
        copy->m_strName = source.m_strName;
        copy->m_nNumber = source.m_nNumber;
        copy->m_arValues = source.m_arValues;
        copy->m_arNames = source.m_arNames;
        copy->m_nReturnLine = source.m_nReturnLine;
        in.SetCurrentCallBlockIndex(in.GetCallBlockCount() - 1);
    } else {
        // The outermost call has ended: the index moves one past its record, and the record stays
        // in the list for the backward step.
        in.SetCurrentCallBlockIndex(index + 1);
    }
    return 1;
}

// Undoes a finished call by entering the block from its end: the line goes one past the return
// row, so that row is the first to be undone. Both rows are looked up before anything changes, so
// an error leaves the line and the records as they were.
int StepBackCallBlock(CICInterpretator& in)
{
    CICAlgorithm& algorithm = Current(in);
    const QString name = in.GetOperandCount() > 0 ? in.GetOperand(0).m_strText : QString();
    int callRow = -1;
    int returnRow = -1;
    for (int row = 0; row < algorithm.GetNumRecords() && callRow < 0; ++row)
        if (IdAt(algorithm, row) == OP_CALL_BLOCK && FirstWord(algorithm.GetOperandAt(row)) == name)
            callRow = row;
    if (callRow < 0)
        in.RaiseInterpreterError(0, IDS_BLOCK_NOT_FOUND, name);
    for (int row = 0; row < algorithm.GetNumRecords() && returnRow < 0; ++row)
        if (IdAt(algorithm, row) == OP_RETURN_FROM_BLOCK && algorithm.GetOperandAt(row).trimmed() == name)
            returnRow = row;
    if (returnRow < 0)
        in.RaiseInterpreterError(0, IDS_BLOCK_RETURN_NOT_FOUND, name);

    const int old = algorithm.GetCurrentLine();
    algorithm.SetCurrentLine(returnRow + 1);
    // After a nested return the current record is the copy, which is dropped; after an outermost
    // one the index is past the last record and nothing is dropped. Either way one step down
    // reaches the record of the call entered again: from 2 to 1 when nested, from 1 to 0
    // otherwise.
    if (in.GetCurrentCallBlock() != nullptr)
        in.PopCallBlock();
    in.SetCurrentCallBlockIndex(in.GetCurrentCallBlockIndex() - 1);
    // With the line at 8 after a call in row 7, the return line is 7 again, as ExecuteCallBlock
    // had set it.
    if (CICCallBlockInfo* now = in.GetCurrentCallBlock())
        now->m_nReturnLine = old - 1;
    if (in.GetDraft() != nullptr)
        in.GetDraft()->UndoToFixPoint();
    return 1;
}

int StepBackBlock(CICInterpretator& in)
{
    const CICCallBlockInfo* record = in.GetCurrentCallBlock();
    if (record == nullptr || record->m_nReturnLine < 0)
        return 1;
    // Leaves the block by its top: the line goes back to the call row, so the row before the call
    // is next to be undone. It is read before the pop, which takes the record away.
    Current(in).SetCurrentLine(record->m_nReturnLine);
    in.PopCallBlock();
    in.SetCurrentCallBlockIndex(in.GetCurrentCallBlockIndex() - 1);
    return 1;
}

void InstallControlFlowBodies()
{
    InstallOperatorBody(OP_STOP, {.execute = ExecuteStop});
    InstallOperatorBody(OP_IF, {.execute = ExecuteIf});
    InstallOperatorBody(OP_ELSE, {.execute = ExecuteElse});
    InstallOperatorBody(OP_GOTO, {.execute = ExecuteGoTo});
    InstallOperatorBody(OP_MODULE, {.execute = ExecuteModule, .stepBack = StepBackModule});
    // Going forward starts after this row, so it has a body for the backward step alone, which
    // leaves the module.
    InstallOperatorBody(OP_PARAMETERS, {.stepBack = StepBackParameters});
    InstallOperatorBody(OP_RETURN, {.execute = ExecuteReturn});
    InstallOperatorBody(OP_BLOCK, {.stepBack = StepBackBlock});
    InstallOperatorBody(OP_CALL_BLOCK, {.execute = ExecuteCallBlock, .stepBack = StepBackCallBlock});
    InstallOperatorBody(OP_RETURN_FROM_BLOCK, {.execute = ExecuteReturnFromBlock});
}

} // namespace kv::ops
