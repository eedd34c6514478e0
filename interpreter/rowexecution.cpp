// One algorithm row: parsing its operand text into typed operands, running
// the operator with the draft's fix point, and taking a row back.

#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint3dsurface.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"
#include "interpreter/algorithm.h"
#include "platform/castcache.h"
#include "platform/messages.h"

#include <algorithm>
#include <iterator>

namespace {

// "Объект \"%s\" повторяется."
constexpr unsigned kRepeatedObject = 5207;

// Types whose text may stand in quotes and so contain blanks. ExecuteOperatorLine looks for the
// closing quote for them, and ResolveOperand strips the quotes.
bool IsQuotedType(int type)
{
    return type == 14 || type == 33 || type == 34;
}

// Types resolved by the switch in ResolveOperand. This set and that of IsObjectType do not
// overlap; a type in neither, such as 44, is stored with its text and qualifier alone. A new type
// has to be added to one of them to get any checking.
bool IsOwnRuleType(int type)
{
    return (type >= 10 && type <= 43 && type != 11 && !(type >= 36 && type <= 40)) || type == 49;
}

bool IsObjectType(int type)
{
    return (type >= 1 && type <= 9) || type == 11 || (type >= 36 && type <= 40) || (type >= 45 && type <= 48)
        || (type >= 50 && type <= 53);
}

// The leading decimal digits of a text as an integer (0 without any).
int LeadingInt(const QString& text)
{
    // "-12abc" gives -12. Reading stops once the value has reached 100000000, so the largest
    // result is 999999999, which still fits an int.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < t.size() && t[i].isDigit() && value < 100000000; ++i)
        value = value * 10 + (t[i].unicode() - u'0');
    return int(negative ? -value : value);
}

// Passes the exception being handled on; an error of parsing or of an
// operator is told as the failure of the step at the row.
[[noreturn]] void RethrowAtRow(int row)
{
    // Throws the current exception again to sort it by type, so this may be called only inside a
    // catch block. Exceptions other than parse errors pass through unchanged, without the row.
    try {
        throw;
    } catch (const CICParseException& e) {
        throw e.AtRow(row);
    }
}

} // namespace

const CICOperand& CICInterpretator::GetOperand(int index) const
{
    // Checked against the stored array, not against m_nOperands, the number of operands of the
    // current row.
    if (index < 0 || index >= int(m_arOperands.size()))
        throw CInvalidArgException();
    return m_arOperands[size_t(index)];
}

CICOperand& CICInterpretator::GetOperand(int index)
{
    if (index < 0 || index >= int(m_arOperands.size()))
        throw CInvalidArgException();
    return m_arOperands[size_t(index)];
}

// ---------------------------------------------------------------- stepping

CICOperatorDefinition* CICInterpretator::RowOperator(CICAlgorithm* algorithm, int row)
{
    // A row without an operator gives null silently, an unknown id after a message. Either way the
    // stepping methods return 0 and the current line stays. The current operator is set only once
    // a definition was found.
    const int id = algorithm->GetOperatorIdAt(row);
    if (id == 0)
        return nullptr;
    CICOperatorDefinition* def = FindOperatorDefinition(id);
    if (def == nullptr) {
        kv::MessageBoxId(IDS_UNKNOWN_OPERATOR, kv::MsgOk);
        return nullptr;
    }
    SetCurrentOperator(id);
    return def;
}

// Runs the row at the current line and moves on; gives 1 when it moved and 0 when there was
// nothing to run. A failing row leaves by an exception that carries its number. A comment row
// skips parsing and running and only moves the line.
int CICInterpretator::StepForward()
{
    CloseDraftShowDialog();
    if (m_pMaster)
        CancelMaster();
    if (m_pAlgorithm == nullptr || m_pDraft == nullptr)
        return 0;
    // Kept because the operator may make another algorithm current; the rollback below must
    // restore the one this row belongs to.
    CICAlgorithm* algorithm = m_pAlgorithm;
    const int line = algorithm->GetCurrentLine();
    // The table's last row is where the cursor rests at the end: it is
    // never run, so every way of running the whole algorithm (step by step,
    // F5, again from the start, a model build) makes the same draft.
    if (line < 0 || line >= algorithm->GetNumRecords() - 1)
        return 0;
    algorithm->GotoRecord(line);
    // A long algorithm no longer fits the cache: the rows to come are
    // fetched while this one runs.
    algorithm->PrefetchAhead(line);
    m_pDraft->RecreateBaseDraft();

    if (!algorithm->GetIsComment(line)) {
        CICOperatorDefinition* def = RowOperator(algorithm, line);
        if (def == nullptr)
            return 0;
        // Cleared before parsing, because resolving the operands already registers letter names.
        // They are committed only after the row has run, so a failed row commits none.
        m_pDraft->GetNameTemplet().ResetUsedNames();
        try {
            // Parsed before the fix point is set. A parse error therefore must not call
            // UndoToFixPoint: the newest fix point would still be that of an earlier row. The 1
            // turns on the checks that new names are free.
            ExecuteOperatorLine(def, algorithm->GetOperandAt(line), 1);
        } catch (...) {
            RethrowAtRow(line);
        }

        // From here a failure takes the draft, the module stack and the
        // current line back to where the row began.
        const size_t depth = m_arModules.size();
        m_pDraft->SetRollbackFixPoint();
        try {
            // An operator with a body of its own runs that; the others are carried out from their
            // definition.
            auto* ex = kv::CachedCast<CICOperatorDefinitionEx>(def);
            if (ex != nullptr && ex->m_execute)
                ex->m_execute(*this);
            else
                ExecuteByDefinition();
        } catch (...) {
            // The draft goes back first, then the modules entered by this row are popped down to
            // the depth noted before it, and last the row's own algorithm gets its line back.
            m_pDraft->UndoToFixPoint();
            while (m_arModules.size() > depth)
                PopModule();
            algorithm->SetCurrentLine(line);
            algorithm->GotoRecord(line);
            m_pDraft->RecreateBaseDraft();
            RethrowAtRow(line);
        }
    }
    m_pDraft->GetNameTemplet().CommitUsedLetterNames();

    // Read again, since the operator may have entered or left a module. The next line counts from
    // the current line of whichever algorithm is current now, not from `line`, so an operator that
    // moves the line decides where the run goes on.
    CICAlgorithm* now = m_pAlgorithm;
    SetExecutionLine(now->GetCurrentLine() + 1);
    if (now->GetCurrentLine() < now->GetNumRecords())
        now->GotoRecord(now->GetCurrentLine());
    m_pDraft->ClearTemporaryObjects();
    m_pDraft->RecreateBaseDraft();
    return 1;
}

// Takes back the row above the current line and makes it current, so a following StepForward runs
// it again. Gives 0 at the first line or when the row has no known operator.
int CICInterpretator::StepBack()
{
    CloseDraftShowDialog();
    if (m_pMaster)
        CancelMaster();
    if (m_pAlgorithm == nullptr || m_pDraft == nullptr)
        return 0;
    const int line = m_pAlgorithm->GetCurrentLine();
    if (line <= 0)
        return 0;
    const int row = line - 1;
    if (row >= m_pAlgorithm->GetNumRecords())
        return 0;
    // A comment row set no fix point when it was passed, so undoing here would take back an
    // earlier row; only the line moves.
    if (!m_pAlgorithm->GetIsComment(row)) {
        CICOperatorDefinition* def = RowOperator(m_pAlgorithm, row);
        if (def == nullptr)
            return 0;
        auto* ex = kv::CachedCast<CICOperatorDefinitionEx>(def);
        // The fix point serves operators without a step-back body, and all of them while the undo
        // type is rbFunction. Otherwise the operands are parsed again and the body reverses its
        // own work.
        if (ex == nullptr || !ex->m_stepBack || m_pDraft->GetUndoType() == rbFunction) {
            m_pDraft->UndoToFixPoint();
        } else {
            try {
                // The 0 turns off the checks for taken names: the objects this row created are
                // still in the draft and would be refused.
                ExecuteOperatorLine(def, m_pAlgorithm->GetOperandAt(row), 0);
                ex->m_stepBack(*this);
            } catch (...) {
                RethrowAtRow(row);
            }
        }
    }
    CICAlgorithm* now = m_pAlgorithm;
    SetExecutionLine(now->GetCurrentLine() - 1);
    if (now->GetCurrentLine() >= 0 && now->GetCurrentLine() < now->GetNumRecords())
        now->GotoRecord(now->GetCurrentLine());
    // Back at the start of the algorithm no block call is under way.
    if (now->GetCurrentLine() <= 0 && GetModuleDepth() == 0)
        ClearCallBlocks();
    return 1;
}

// ---------------------------------------------------------------- parsing

namespace {

// The grammar whose operands are being resolved: "Коррекция" takes an end
// of its stretch as a share of the line's length where no point names it.
thread_local const CICOperatorDefinition* tResolving = nullptr;
constexpr int kLineCorrection = 1045;
// Their bodies read the choice from the text's leading digits, so a word
// there ("да" to "Продлевать линию до точки пересечения? (1-Да, 0-Нет)")
// answers 0 instead of ending the row.
constexpr int kChoiceReadFromText[] = {1008, 1009, 1141};

// Sets the grammar for one parse and puts the former one back on every way out, exceptions
// included, so a nested parse does not disturb the outer one.
struct ResolvingGuard
{
    const CICOperatorDefinition* before;
    explicit ResolvingGuard(const CICOperatorDefinition* now) : before(tResolving) { tResolving = now; }
    ~ResolvingGuard() { tResolving = before; }
};

} // namespace

// Walks the grammar and the text side by side, one item for each node, and leaves the results in
// m_arOperands with their count in m_nOperands. It does not run the operator; the stepping methods
// do that afterwards.
void CICInterpretator::ExecuteOperatorLine(const CICOperatorDefinition* definition, QString text, int forward)
{
    const ResolvingGuard resolving(definition);
    // Reset before the test for a definition, so that a call without one leaves no operands of an
    // earlier row in the count.
    m_nOperands = 0;
    text = text.trimmed();
    // Expanded before the cut, so blanks that come out of an expansion separate items too.
    ExpandOperandMacros(text);
    if (definition == nullptr)
        return;

    const CICOperandDefinition* node = definition->GetFirstOperand();
    CICOperand working;
    QString name;
    int i = 0;
    // The items are cut from the text where they stand; the rest starts at
    // `at`. A grammar loop ends when the text does; each round takes one
    // item, so the loop is bounded by the number of items.
    qsizetype at = 0;
    while (node != nullptr) {
        qsizetype end = -1;
        // A quoted item ends at the first blank after its closing quote, which keeps an attached
        // qualifier with it: from "a b"(x) c the first item is "a b"(x). Without a closing quote
        // the item takes all the rest.
        if (IsQuotedType(node->GetType()) && at < text.size() && text.at(at) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), at + 1);
            end = close < 0 ? -1 : text.indexOf(QLatin1Char(' '), close);
        } else {
            end = text.indexOf(QLatin1Char(' '), at);
        }
        QString item;
        if (end >= 0) {
            item = text.mid(at, end - at);
            at = end;
            // Several blanks in a row count as one separator, so they do not produce empty items.
            while (at < text.size() && text.at(at) == QLatin1Char(' '))
                ++at;
        } else {
            item = text.mid(at);
            at = text.size();
        }
        QString qualifier;
        SplitOperandName(node->GetType(), item, &name, &qualifier);
        // Once the text is used up the items are empty. The explanatory message may be left out
        // like this; for other operands the empty item goes on to ResolveOperand, which reports it
        // as missing.
        if (item.isEmpty() && node->GetPrompt() == kv::LoadStr(IDS_EXPLANATORY_MESSAGE))
            break;
        ResolveOperand(working, name, node, i, qualifier, forward);
        const bool rest = at < text.size();
        // A loop node may end with the text; any other node goes on to its successor, which then
        // has to cope with an empty item.
        if (!rest && node->IsLoop())
            break;
        const CICOperandDefinition* next = node->GetNext();
        if (next == nullptr) {
            if (!rest)
                break;
            // At the end of the chain, text that is left goes on with the alternative. If there is
            // none the walk ends and the surplus is reported below.
            next = node->GetAlternative();
        }
        node = next;
        // The index runs on through the rounds of a loop, so repeated items are stored one after
        // another.
        ++i;
    }
    // The error names the last item that was accepted; the surplus begins right after it.
    if (at < text.size())
        ThrowParseErrorId(IDS_SURPLUS_OPERANDS, nullptr, name, 0);
}

// Stores a copy, since the caller fills the same record again for the next item. A place beyond
// the end makes the array grow; it is never shortened here.
void CICInterpretator::StoreOperand(const CICOperand& record, int index)
{
    if (index >= int(m_arOperands.size()))
        m_arOperands.resize(size_t(index) + 1);
    m_arOperands[size_t(index)] = record;
    // The operands end with this one: a master resolves its newest answer
    // again at the same place after a refusal or a sub-question.
    m_nOperands = index + 1;
}

// Turns a calculator error into a parse error that names the operand, with the message cut to 1023
// characters. Callers can rely on getting a number back or not returning.
double CICInterpretator::CalculateOperand(const QString& text, bool scaled, const CICOperandDefinition* node,
                                          int index)
{
    try {
        return scaled ? m_calculator.CalculateScaled(text) : m_calculator.Calculate(text);
    } catch (const CICCalcException& e) {
        ThrowParseError(e.GetErrorMessage().left(1023), node, text, index);
    }
}

// Clears the record, splits the qualifier, checks the text by the node's type and stores the
// record last, so a refused operand never reaches m_arOperands.
void CICInterpretator::ResolveOperand(CICOperand& record, QString text, const CICOperandDefinition* node, int index,
                                      QString qualifier, int forward)
{
    if (node == nullptr)
        return;
    // Only a loop at the very first place may be empty, meaning a list without items; nothing is
    // stored then. An empty text anywhere else is an error.
    if (text.isEmpty()) {
        if (node->IsLoop() && index == 0)
            return;
        ThrowParseErrorId(IDS_NO_OPERAND, node, QString(), index);
    }
    // One working record serves all items of a row, so whatever the previous operand left has to
    // be cleared here.
    record.m_pObject = nullptr;
    record.m_strText = text;
    record.m_strQualifier = qualifier;
    record.m_nParts = 0;
    record.m_nValue = 0;
    record.m_dNumber1 = 0.0;
    record.m_dNumber2 = 0.0;
    record.SetTemporaryObject(nullptr);
    record.m_arParts.clear();

    // "A;B" gives two parts, and "A;" also gives two, the second empty. Without a qualifier the
    // number of parts stays 0.
    if (!qualifier.isEmpty()) {
        int start = 0;
        for (;;) {
            const int sep = FindUnquotedChar(qualifier, start, QLatin1Char(';'));
            if (sep < 0) {
                record.m_arParts.append(qualifier.mid(start));
                break;
            }
            record.m_arParts.append(qualifier.mid(start, sep - start));
            start = sep + 1;
        }
        record.m_nParts = int(record.m_arParts.size());
    }

    const int type = node->GetType();
    if (IsOwnRuleType(type)) {
        switch (type) {
        case 10:
        case 30:
        case 41: {
            CICDraftObject* object = m_pDraft->FindObject(text);
            if (object == nullptr)
                ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, text, index);
            bool ok = false;
            unsigned id = 0;
            if (type == 10) {
                // A sheet passes as a piece only while one of these two masters is under way;
                // without a master the object has to be a piece.
                ok = object->IsDetal() != 0
                    || (object->IsSheet() && m_pMaster
                        && (m_pMaster->IsKindOf(QStringLiteral("CICMasterOperatorMultipleCopyDetals"))
                            || m_pMaster->IsKindOf(QStringLiteral("CICMasterOperatorMultipleRDD"))));
                id = IDS_NOT_A_PIECE;
            } else if (type == 30) {
                ok = object->IsSheet() != 0;
                id = IDS_NOT_A_SHEET;
            } else {
                ok = object->IsPicture() != 0;
                id = IDS_NOT_A_PICTURE;
            }
            if (!ok)
                ThrowParseError(kv::FormatStr(id, text), nullptr, QString(), index);
            record.m_pObject = object;
            break;
        }
        case 12: {
            CICDraftObject* object = m_pDraft->FindObject(text);
            if (object == nullptr)
                ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, text, index);
            if (dynamic_cast<CICDraftGeomObject*>(object) == nullptr)
                ThrowParseError(kv::FormatStr(IDS_NOT_ON_DRAFT, text), node, text, index);
            record.m_pObject = object;
            break;
        }
        case 13:
        case 32:
            break;
        case 14:
        case 33:
        case 34:
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
                record.m_strText = text.mid(1, text.size() - 2);
            break;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            // Types 15 to 19 name objects the row is going to create, so the name must be free,
            // but only when going forward.
            if (forward && m_pDraft->FindObject(text) != nullptr)
                ThrowParseErrorId(IDS_OBJECT_EXISTS, node, text, index);
            // Two objects of one row under one name: the second would hide the
            // first ("-" names nothing).
            if (forward && text != u"-")
                for (int j = 0; j < index && j < int(m_arOperands.size()); ++j) {
                    const CICOperand& earlier = m_arOperands[size_t(j)];
                    if (earlier.m_nType >= 15 && earlier.m_nType <= 19 && earlier.m_strText == text)
                        ThrowParseError(kv::FormatStr(kRepeatedObject, text), node, text, index);
                }
            break;
        case 31:
            m_pDraft->GetNameTemplet().RegisterLetterName(text);
            break;
        case 20:
            record.m_dNumber1 = CalculateOperand(text, false, node, index);
            break;
        case 21:
            record.m_dNumber1 = CalculateOperand(text, true, node, index);
            break;
        case 23:
            record.m_dNumber1 = CalculateOperand(text, false, node, index);
            // The whole number is for bodies that need one; the unrounded value stays in
            // m_dNumber1.
            record.m_nValue = RoundToInt(record.m_dNumber1);
            break;
        case 26:
        case 27:
            if (!qualifier.isEmpty())
                m_pDraft->GetNameTemplet().RegisterLetterName(qualifier);
            // Matched by the grammar set in ExecuteOperatorLine. Outside such a parse tResolving
            // is null, and a text that cannot be calculated is an error for these operators too.
            if (type == 26 && tResolving != nullptr
                && std::any_of(std::begin(kChoiceReadFromText), std::end(kChoiceReadFromText),
                               [this](int id) { return tResolving == FindOperatorDefinition(id); })) {
                // The calculator goes first; the leading digits count only when it refuses the
                // text.
                try {
                    record.m_dNumber1 = m_calculator.Calculate(text);
                } catch (const CICCalcException&) {
                    record.m_dNumber1 = LeadingInt(text);
                }
            } else {
                record.m_dNumber1 = CalculateOperand(text, false, node, index);
            }
            record.m_nValue = RoundToInt(record.m_dNumber1);
            break;
        case 22:
        case 24:
        case 25: {
            const bool scaled = type == 22;
            // "3:5" gives 3 and 5. A single value fills both numbers, so "3" reads as 3 and 3 and
            // a body can use either without asking which form was typed.
            const qsizetype colon = text.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                record.m_dNumber1 = CalculateOperand(text, scaled, node, index);
                record.m_dNumber2 = record.m_dNumber1;
            } else {
                record.m_dNumber1 = CalculateOperand(text.left(colon), scaled, node, index);
                record.m_dNumber2 = CalculateOperand(text.mid(colon + 1), scaled, node, index);
            }
            break;
        }
        case 28:
            if (text == u"[+]" || text == u"+")
                record.m_nValue = 1;
            else if (text == u"[-]" || text == u"-")
                record.m_nValue = -1;
            else
                ThrowParseErrorId(IDS_BAD_DIRECTION, node, text, index);
            break;
        case 29:
            // The value is -1 whatever the text says; the text itself stays in the record.
            record.m_nValue = -1;
            break;
        case 35: {
            // A dash stores -1, which no real colour can give, as packed colours run from 0 to
            // 16777215.
            if (text == u"-") {
                record.m_nValue = -1;
                break;
            }
            const QStringList parts = text.split(QLatin1Char(':'));
            if (parts.size() < 3)
                ThrowParseErrorId(IDS_BAD_COLOUR, node, text, index);
            // Each level keeps its low byte, as stored algorithms expect.
            const QString third = parts.mid(2).join(QLatin1Char(':'));
            // 300 becomes 44 here. A fourth part was joined to the third and is ignored, since
            // LeadingInt stops at the colon.
            const int r = LeadingInt(parts[0]) & 0xFF;
            const int g = LeadingInt(parts[1]) & 0xFF;
            const int b = LeadingInt(third) & 0xFF;
            // Red is the lowest byte: "255:128:0" gives 255 + 256 * 128 = 33023.
            record.m_nValue = r + 256 * g + 65536 * b;
            break;
        }
        case 42:
        case 43: {
            CICDraftObject* object = m_pDraft->FindObject(text);
            // A variable counts as a number here: dropping the object sends its name to the
            // calculator instead of having it refused as neither point nor line.
            if (type == 42 && object != nullptr && object->IsVariable())
                object = nullptr;
            if (object == nullptr) {
                record.m_dNumber1 = CalculateOperand(text, true, node, index);
            } else if (type == 42 && !object->IsPoint() && !object->IsLine()) {
                RaiseInterpreterError(index, IDS_NOT_POINT_OR_LINE, text);
            } else if (type == 43 && !object->IsPoint()) {
                RaiseInterpreterError(index, IDS_NOT_A_POINT, text);
            } else {
                record.m_pObject = object;
            }
            break;
        }
        case 49: {
            // Any existing object will do; its kind is not checked.
            CICDraftObject* object = m_pDraft->FindObject(text);
            if (object == nullptr)
                ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, text, index);
            record.m_pObject = object;
            break;
        }
        default:
            break;
        }
    } else if (IsObjectType(type)) {
        ResolveObjectOperand(record, text, node, index);
    }

    record.m_nType = type;
    record.m_pDefinition = node;
    StoreOperand(record, index);
}

// Finds the object, checks its kind, then its qualifier, and last replaces a plane object by a 3D
// one where needed. Returning early without an object is allowed; ResolveOperand still stores the
// record.
void CICInterpretator::ResolveObjectOperand(CICOperand& record, const QString& text, const CICOperandDefinition* node,
                                            int index)
{
    const int type = node->GetType();
    CICDraftObject* object = m_pDraft->FindObject(text);
    if (object == nullptr) {
        // For these types a dash means that no object is given, and m_pObject stays null. An
        // object really named "-" would win, since the draft is searched first.
        if ((type == 2 || type == 7 || type == 38) && text == u"-")
            return;
        // Places 1 and 2 of this operator also take a plain number, kept in m_dNumber1 with no
        // object. The null m_pObject tells a body that the number applies.
        if (type == 6 && (index == 1 || index == 2) && tResolving != nullptr
            && tResolving == FindOperatorDefinition(kLineCorrection)) {
            bool number = false;
            record.m_dNumber1 = kv::ParseDouble(text, &number);
            if (number)
                return;
        }
        ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, text, index);
    }
    record.m_pObject = object;
    // The exempted types may get objects without geometry, so `geom` can be null below. For the
    // other types this test ensures that it is not.
    if (type != 3 && type != 7 && type != 11 && type != 53 && object->GetGeom() == nullptr)
        RaiseInterpreterError(index, IDS_NOT_POINT_OR_LINE, text);

    const CICGeomObject* geom = object->GetGeom();
    bool ok = true;
    unsigned id = 0;
    // Types without a case are settled already: 11 takes any object and 47 any object with
    // geometry. Types 38 and 39 make the same test and differ only in the message.
    switch (type) {
    case 1:
    case 2:
    case 51:
    case 52:
        ok = object->IsLine() != 0;
        id = IDS_NOT_A_LINE;
        break;
    case 3:
        ok = object->IsLine() || object->IsDetal();
        id = IDS_NOT_LINE_NOR_PIECE;
        break;
    case 4:
        ok = geom != nullptr && geom->IsKindOf(KV_RUNTIME_CLASS(CICGeomSegment));
        id = IDS_NOT_A_SEGMENT;
        break;
    case 5:
        ok = geom != nullptr && geom->IsKindOf(KV_RUNTIME_CLASS(CICGeomSplain));
        id = IDS_NOT_A_SPLAIN;
        break;
    case 6:
    case 7:
    case 8:
    case 45:
    case 50:
        ok = object->IsPoint() != 0;
        id = IDS_NOT_A_POINT;
        break;
    case 9:
    case 46:
    case 48:
        ok = object->IsPoint() || object->IsLine();
        id = IDS_NOT_POINT_OR_LINE;
        break;
    case 36:
        ok = object->IsPoint() || object->IsPoint3d();
        id = IDS_NOT_A_POINT;
        break;
    case 37:
        ok = object->IsLine() || object->IsLine3d();
        id = IDS_NOT_A_LINE;
        break;
    case 38:
        ok = object->IsLine3d() != 0;
        id = IDS_NOT_A_LINE3D;
        break;
    case 39:
        ok = object->IsLine3d() != 0;
        id = IDS_NOT_A_SEGMENT;
        break;
    case 40:
        ok = object->IsSurface() != 0;
        id = IDS_NOT_A_SURFACE;
        break;
    case 53:
        ok = object->IsPoint() || object->IsLine() || object->IsDetal();
        id = IDS_NOT_POINT_LINE_PIECE;
        break;
    default:
        break;
    }
    if (!ok)
        RaiseInterpreterError(index, id, text);

    CheckQualifier(record, node, index);

    // A plane object where a 3D one is asked: a temporary 3D object on the
    // plane object's geometry and surface, owned by the record.
    std::unique_ptr<CICGeomObject> geom3d;
    // Only plane objects are wrapped; one that is 3D already stays as m_pObject itself.
    if (type == 36 && object->IsPoint()) {
        auto p = std::make_unique<CICGeomPoint3dSurface>();
        p->SetSource(static_cast<CICGeomPoint*>(object->GetGeom()), object->GetSurfaceGeom());
        geom3d = std::move(p);
    } else if (type == 37 && object->IsLine()) {
        auto l = std::make_unique<CICGeomLine3dSurface>();
        l->SetSource(static_cast<CICGeomLine*>(object->GetGeom()), object->GetSurfaceGeom());
        geom3d = std::move(l);
    }
    if (geom3d) {
        auto temporary = std::make_unique<CICDraftGeomObject>(std::move(geom3d));
        // The temporary carries the plane object's draft and record, so it still refers to the
        // same draft row.
        temporary->SetRecord(object->GetDraft(), object->GetRecord());
        record.SetTemporaryObject(std::move(temporary));
        record.m_pObject = record.GetTemporaryObject();
    }
}

// Tests the parts of a qualifier against the object found for the operand and raises an error for
// a bad one. Types not named here, and forms with too few parts, pass without a check.
void CICInterpretator::CheckQualifier(CICOperand& record, const CICOperandDefinition* node, int index)
{
    const int type = node->GetType();
    CICDraftObject* object = record.m_pObject;
    const QString& text = record.m_strText;
    // The tolerance for lying on a line: a distance equal to it still passes, only a greater one
    // is refused.
    const double near = m_pDraft->GetNearDistance();

    // A named point that must exist and be a point.
    auto pointOf = [&](const QString& part) -> CICDraftObject* {
        // Only existence is settled here. Whether it is a plane or a 3D point is tested by the
        // callers, as the kind of line requires.
        CICDraftObject* p = m_pDraft->FindObject(part);
        if (p == nullptr)
            ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, part, index);
        return p;
    };

    if (type == 52) {
        if (record.m_nParts == 0)
            return;
        const QString part = record.m_arParts[0];
        if (record.m_nParts > 1
            || !(part == u"L" || part == u"Д" || part == u"l" || part == u"д"))
            RaiseInterpreterError(index, IDS_ONLY_LETTER_D, text, record.m_strQualifier);
        return;
    }
    if (type == 46 || type == 47 || type == 48 || type == 51 || type == 53) {
        // Fewer than two parts are left unchecked, and parts after the second are not read. An
        // object that is no line, such as a point or a piece, passes both branches below untested.
        if (record.m_nParts < 2 || object == nullptr)
            return;
        if (object->IsLine()) {
            // The two parts name points that bound a stretch of the line, so each must be a point
            // and lie on it.
            for (int k = 0; k < 2; ++k) {
                const QString part = record.m_arParts[k];
                CICDraftObject* p = pointOf(part);
                if (!p->IsPoint())
                    RaiseInterpreterError(index, IDS_NOT_A_POINT, part);
                if (GeomDistance(p->GetGeom(), object->GetGeom(), 0, nullptr, nullptr) > near)
                    RaiseInterpreterError(index, IDS_NOT_ON_LINE, p->GetName(), object->GetName());
            }
        } else if (object->IsLine3d()) {
            // The casts here and below rest on the IsLine3d and IsPoint3d tests made just before
            // them.
            const auto* line = static_cast<const CICGeomLine3d*>(object->GetGeom());
            for (int k = 0; k < 2; ++k) {
                const QString part = record.m_arParts[k];
                CICDraftObject* p = pointOf(part);
                if (!p->IsPoint3d())
                    RaiseInterpreterError(index, IDS_NOT_A_POINT, part);
                if (line->GetDistanceTo(static_cast<const CICGeomPoint3d*>(p->GetGeom())) > near)
                    RaiseInterpreterError(index, IDS_NOT_ON_LINE, p->GetName(), object->GetName());
            }
        }
        return;
    }
    // A point qualified by a line and a second point, as in P(L1;Q): P and Q must both lie on L1.
    // A dash in place of the line drops both distance tests.
    if (type == 50 && record.m_nParts == 2 && object != nullptr) {
        CICDraftObject* line = nullptr;
        const QString first = record.m_arParts[0];
        if (first != u"-") {
            line = m_pDraft->FindObject(first);
            if (line == nullptr)
                ThrowParseErrorId(IDS_NO_SUCH_OBJECT, node, first, index);
            if (!line->IsLine())
                RaiseInterpreterError(index, IDS_NOT_A_LINE, first);
            if (GeomDistance(object->GetGeom(), line->GetGeom(), 0, nullptr, nullptr) > near)
                RaiseInterpreterError(index, IDS_LINE_NOT_THROUGH, line->GetName(), object->GetName());
        }
        const QString second = record.m_arParts[1];
        CICDraftObject* p = m_pDraft->FindObject(second);
        // A second part that names no object is accepted as it stands and remains in m_arParts for
        // the operator.
        if (p == nullptr)
            return;
        if (!p->IsPoint())
            RaiseInterpreterError(index, IDS_NOT_A_POINT, second);
        if (line != nullptr && GeomDistance(p->GetGeom(), line->GetGeom(), 0, nullptr, nullptr) > near)
            RaiseInterpreterError(index, IDS_NOT_ON_LINE, p->GetName(), line->GetName());
    }
}
