/*
 * Asks for the operands of one operator in turn, checks and previews each answer, and at the end
 * writes the operator as a row of the algorithm. SetOperator must come before Reset, because Reset
 * takes the first waiting operand from the definition found there. AcceptInput is the centre: it
 * resolves an answer against the draft, stores it, moves m_pCurrent along the operand chain and
 * may answer the next operand itself by calling back in through SuggestOperand or OfferLiteral.
 * The inputs, their count and m_pCurrent must agree, so StepBack finds the waiting operand again
 * from the count. WriteOperator ends the master and, in cyclic mode, starts a new one for the same
 * operator.
 */
#include "masters/masteroperator.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "settings/nametemplet.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <algorithm>
#include <iterator>

namespace {

// Null when the application's parameters are missing or of another class, so each reader below
// brings its own fallback: 1 for the skip and show settings, 0 for the option bits.
CICParamsVuredaruzaz* OperatorParams()
{
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

int SkipNameInMaster()
{
    CICParamsVuredaruzaz* p = OperatorParams();
    return p != nullptr ? p->m_bSkipNameInMaster : 1;
}

int ShowCurrentOperator()
{
    CICParamsVuredaruzaz* p = OperatorParams();
    return p != nullptr ? p->m_bShowCurrentOperator : 1;
}

int Option1(uint32_t mask)
{
    CICParamsVuredaruzaz* p = OperatorParams();
    return p != nullptr ? kv::opt::TestBit(p->m_dwOptions1, mask) : 0;
}

int SkipExtraTemplates()
{
    CICParamsVuredaruzaz* p = OperatorParams();
    return p != nullptr ? p->m_bSkipExtraTemplates : 1;
}

int Option2(uint32_t mask)
{
    CICParamsVuredaruzaz* p = OperatorParams();
    return p != nullptr ? kv::opt::TestBit(p->m_dwOptions2, mask) : 0;
}

// The operands that name a new object. Their blanks become underscores instead of being dropped,
// and their text goes through CheckNewName.
bool IsNewNameType(int type)
{
    return type >= 15 && type <= 19;
}

// Double quotes at both ends, each added only where missing.
void Quote(QString& text)
{
    if (!text.startsWith(QLatin1Char('"')))
        text.prepend(QLatin1Char('"'));
    // The size test covers a lone quote, which is both start and end of the text: it still gets a
    // second one. An empty text also becomes a pair of quotes.
    if (text.size() < 2 || !text.endsWith(QLatin1Char('"')))
        text.append(QLatin1Char('"'));
}

} // namespace

// Operands and the operator message live in the interpreter, shared between masters, so what an
// earlier master left there is cleared before this one starts.
CICMasterOperator::CICMasterOperator(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                     CICMasterHost* host)
    : CICMasterBase(interpreter, document, host)
{
    m_interp.ClearOperands();
    m_interp.ClearOperatorMessage();
}

// Looks up the definition and copies the name and the new-name kind from the catalogue. Without a
// catalogue, a row or a kind value, the name stays empty or the kind 0, and Reset then suggests no
// name by kind.
void CICMasterOperator::SetOperator(int operatorId)
{
    m_nOperatorId = operatorId;
    m_pDefinition = m_interp.FindOperatorDefinition(operatorId);
    m_strOperatorName.clear();
    m_nNewNameKind = 0;
    if (CICOperatorDefinitions* catalogue = m_interp.GetCatalogue()) {
        const int row = catalogue->FindRow(uint32_t(operatorId));
        if (row >= 0) {
            BYTE* record = catalogue->GetRecordPtr(row);
            m_strOperatorName = catalogue->GetField(CICOperatorDefinitions::colName)->GetAsString(record);
            CICField* kind = catalogue->GetField(CICOperatorDefinitions::colNewName);
            m_nNewNameKind = kind->GetIsNull(record) ? 0 : kind->GetAsInteger(record);
        }
    }
}

const CICOperandDefinition* CICMasterOperator::GetFirstOperand() const
{
    return m_pDefinition != nullptr ? m_pDefinition->GetFirstOperand() : nullptr;
}

// The operand that waits once count inputs are given, following the next link and, where there is
// none, the alternative. A chain that ends early gives its last node, not null. In a group A B
// that leads back to A, a count of 3 gives B.
const CICOperandDefinition* CICMasterOperator::OperandAfter(int count) const
{
    const CICOperandDefinition* node = GetFirstOperand();
    for (int i = 0; i < count && node != nullptr; ++i) {
        const CICOperandDefinition* next = node->GetNext() != nullptr ? node->GetNext() : node->GetAlternative();
        if (next == nullptr)
            break;
        node = next;
    }
    return node;
}

int CICMasterOperator::GetWaitingOperandPosition() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetDepth() : 0;
}

QString CICMasterOperator::GetOperandPrompt() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetPrompt() : QString();
}

// Only the first m_nInputCount entries count as given; the array may be longer.
QString CICMasterOperator::JoinOperands(const QString& separator) const
{
    return QStringList(m_arInputs.mid(0, m_nInputCount)).join(separator);
}

// Maps an operand type to the pick mode set while that operand waits. Types not listed, among them
// the new names 15 to 19, get mode 3.
int CICMasterOperator::PickModeForType(int type)
{
    switch (type) {
    case 1: case 2: case 3: case 37: case 38: case 51: case 52: return 9;
    case 4: case 39: return 10;
    case 5: return 11;
    case 6: case 7: case 8: case 36: case 45: case 50: return 8;
    case 9: case 46: case 47: case 48: case 53: return 14;
    case 10: return 12;
    case 11: case 12: case 49: return 2;
    case 20: case 25: return 4;
    case 21: case 22: return 5;
    case 24: return 20;
    case 26: return 17;
    case 40: return 13;
    case 41: return 21;
    case 42: case 43: return 22;
    default: return 3;
    }
}

void CICMasterOperator::SetPickModeForType(int type)
{
    m_nPickMode = PickModeForType(type);
}

// Brings typed text into the form a row can hold and tells whether it changed. Operands in a row
// are separated by blanks, so a blank inside one must be quoted, replaced or removed: for type 16
// "A B" becomes "A_B", for type 14 it gets quotes, for type 20 "1 5" becomes "15".
bool CICMasterOperator::NormalizeOperandText(int type, QString& text, int operatorId, int index)
{
    const QString before = text;
    QString characters = QStringLiteral(" ");
    int effective = type;
    // The first operand of 1167 is treated as a new name, and arithmetic signs are replaced in it
    // too: "A-1" becomes "A_1".
    if (operatorId == 1167 && index == 0) {
        effective = 15;
        characters = QStringLiteral(" +-*/");
    } else if ((operatorId == 1144 && (index == 0 || index == 1)) || (operatorId == 1051 && index == 0)) {
        effective = 15;
    }
    bool found = false;
    for (QChar c : characters)
        if (text.contains(c))
            found = true;
    if (found) {
        if (effective == 14 || effective == 33 || effective == 34) {
            Quote(text);
        } else {
            for (QChar c : characters)
                text.replace(c, IsNewNameType(effective) ? QStringLiteral("_") : QString());
        }
    }
    // Counts the brackets still open at the end and closes them: "1(2;3" becomes "1(2;3)". A
    // closing bracket without an opening one is not counted, so it cannot cancel a later opening
    // one.
    int open = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('('))
            ++open;
        else if (c == QLatin1Char(')') && open > 0)
            --open;
    }
    text += QString(open, QLatin1Char(')'));
    return text != before;
}

// True for an operand reached only by the alternative link of an operand that has no next one. The
// row may end before such an operand.
bool CICMasterOperator::IsOptionalTail(const CICOperandDefinition* node) const
{
    if (node == nullptr)
        return false;
    const CICOperandDefinition* owner = node->GetPrevious();
    return owner != nullptr && owner->GetNext() == nullptr && owner->GetAlternative() == node;
}

bool CICMasterOperator::IsRoundGiven() const
{
    if (m_pCurrent == nullptr || m_pCurrent->IsLoopStart() == nullptr)
        return false;
    // The node was reached before the last input: the inputs since then
    // went round the group once at least.
    const CICOperandDefinition* node = GetFirstOperand();
    for (int i = 0; i < m_nInputCount && node != nullptr; ++i) {
        if (node == m_pCurrent)
            return true;
        node = node->GetNext() != nullptr ? node->GetNext() : node->GetAlternative();
    }
    return false;
}

// Tells whether the row may end now. That holds when no operand waits, when the waiting one is an
// optional tail, after a full round of a group, or when the first operand itself starts a loop.
// Operators 1004 and 1079 have their own rule.
int CICMasterOperator::IsComplete() const
{
    if (m_nOperatorId == 1004 || m_nOperatorId == 1079) {
        // With exactly two inputs these operators may end if a pending object is held, which
        // WriteRow then adds as the third operand. Otherwise only 1004 may end, and only if the
        // second input, cut at its opening bracket, names a line in the draft. More than two
        // inputs are enough, fewer are not.
        if (m_nInputCount != 2)
            return m_nInputCount > 2 ? 1 : 0;
        if (m_nInputState == 2 && !m_strPending.isEmpty())
            return 1;
        CICDraft* draft = m_interp.GetDraft();
        const int open = m_arInputs[1].indexOf(QLatin1Char('('));
        CICDraftObject* last = m_nOperatorId == 1004 && draft != nullptr
            ? draft->FindObject(open < 0 ? m_arInputs[1] : m_arInputs[1].left(open))
            : nullptr;
        return last != nullptr && last->IsLine() ? 1 : 0;
    }
    if (m_pCurrent == nullptr)
        return 1;
    if (IsOptionalTail(m_pCurrent) || IsRoundGiven())
        return 1;
    return m_pCurrent == GetFirstOperand() && m_pCurrent->IsLoopStart() != nullptr ? 1 : 0;
}

// Starts the questions from the beginning: state of earlier rows is cleared, the first operand is
// asked, and a value is offered or taken for it. Taking a value goes through AcceptInput, which
// sets up the following operand itself, so the branches that do so return at once.
int CICMasterOperator::Reset()
{
    CICMasterBase::Reset();
    CICDraft* draft = m_interp.GetDraft();
    m_pSearchDraft = draft;
    if (draft != nullptr) {
        draft->RecreateBaseDraft();
        draft->GetNameTemplet().ResetUsedNames();
    }
    m_interp.ClearOperatorMessage();
    m_interp.ClearOperands();
    m_pCurrent = GetFirstOperand();
    if (m_pCurrent == nullptr)
        return 1;
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(m_strOperatorName);
    SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
    SetPickModeForType(m_pCurrent->GetType());
    // Repeated over pieces: the piece of the nearest piece row above.
    const uint32_t flags = m_pDefinition->GetFlags();
    // These operators do not get the piece filled in, even when their definition has the flag and
    // the master runs with a repeat override.
    static const int kNotOnPiece[] = {1042, 1043, 1118, 1136, 1137, 1147};
    if ((flags & 8) != 0 && m_nRepeatOverride != 0
        && std::find(std::begin(kNotOnPiece), std::end(kNotOnPiece), m_nOperatorId) == std::end(kNotOnPiece)) {
        const QString piece = m_interp.GetLastPieceOperand();
        if (!piece.isEmpty())
            AcceptInput(piece);
    }

    // The first operand's suggested name.
    QString suggestion;
    if (draft != nullptr) {
        if (m_nNewNameKind == 1)
            suggestion = draft->NewPointName(1);
        else if (m_nNewNameKind == 2)
            suggestion = draft->NewLineName(1);
        else if (m_nNewNameKind == 3)
            suggestion = draft->GetNameTemplet().NextSheetName();
        else if (m_nNewNameKind == 4)
            suggestion = draft->GetNameTemplet().NextSurfaceName();
    }
    // Read again here because an accepted piece has moved m_pCurrent on: the type is that of the
    // operand waiting now.
    const int firstType = m_pCurrent->GetType();
    int skip = SkipNameInMaster();
    if (suggestion.isEmpty() && (firstType == 31 || firstType == 32)) {
        suggestion = TemplateSuggestion(firstType);
        // Type 31 has its own setting for being taken without a question; type 32 follows the one
        // for names.
        if (firstType == 31)
            skip = SkipExtraTemplates();
    }
    if (!suggestion.isEmpty()) {
        if (skip) {
            AcceptInput(suggestion);
            return 1;
        }
        AppendInputText(suggestion);
    }
    // Type 19 counts as a new name but is left out of the window, so its suggestion goes no
    // further than the input line.
    if (IsNewNameType(firstType) && firstType <= 18 && m_pHost != nullptr
        && Option2(kv::opt::NEW_OBJECT_NAME_IN_WINDOW)) {
        // The name in its own window, the suggested one offered there;
        // Cancel leaves the suggestion on the input line.
        QString name = suggestion;
        if (m_pHost->AskValue(m_pCurrent->GetPrompt(), &name)) {
            AcceptInput(name);
            return 1;
        }
    } else if (suggestion.isEmpty() && m_pHost != nullptr) {
        if (firstType == 34) {
            // A file chosen in the dialog; Cancel leaves the path to be typed.
            const QString path = ChooseFileOperand();
            if (!path.isEmpty()) {
                AcceptInput(path);
                return 1;
            }
        } else if (firstType == 33 && !m_bEditMode) {
            const QString module = ChooseModuleOperand();
            if (!module.isEmpty())
                AcceptInput(module);
            // Returns also when no module was chosen, so no default text is offered for this
            // operand then.
            return 1;
        } else if (firstType == 35) {
            const QString colour = m_pHost->ChooseColour();
            if (!colour.isEmpty()) {
                AcceptInput(colour);
                return 1;
            }
        }
    }
    if (m_nOperatorId == 1026 && firstType == 15 && m_nInputCount == 0 && Option2(kv::opt::NEW_DETAL_NAME_IN_WINDOW))
        OfferDetalName();
    OfferLiteral();
    return 1;
}

// Puts the operand's default text on the input line, opens the list of defaults if the operand
// asks for it, and accepts the text at once for operands that step forward by themselves. True
// means the operand was answered and m_pCurrent may have moved.
bool CICMasterOperator::OfferLiteral()
{
    if (m_pCurrent == nullptr)
        return false;
    const QString literal = m_pCurrent->m_strDefValue;
    if (!literal.isEmpty())
        AppendInputText(literal);
    if (m_pCurrent->m_nAutoCallList)
        m_interp.StartMasterDefaultValues(m_pCurrent->GetPrompt(), 0);
    // AcceptInput ends by calling this method again, so operands marked as a loop are kept out of
    // the automatic step and wait for the user.
    if (m_pCurrent->m_nAutoStepForward && !m_pCurrent->IsLoop()) {
        AcceptInput(literal);
        return true;
    }
    return false;
}

// Throws if a new name may not be used. Two settings, one for the operators listed here and one
// for the others, switch on the character and number checks; the draft's own rule is applied
// whatever they say.
void CICMasterOperator::CheckNewName(const QString& name) const
{
    const bool detal = m_nOperatorId == 1026 || m_nOperatorId == 1051 || m_nOperatorId == 1052
        || m_nOperatorId == 1179 || m_nOperatorId == 1180;
    // A single dash is let through for these two operators, though the dash is among the blocked
    // characters.
    const bool dash = name == QStringLiteral("-") && (m_nOperatorId == 1150 || m_nOperatorId == 1155);
    const bool block = detal ? Option1(kv::opt::BLOCK_INVALID_DETAL_NAMES) != 0
                             : (Option1(kv::opt::BLOCK_INVALID_OBJECT_NAMES) != 0 && !dash);
    if (block) {
        for (QChar c : QStringLiteral("*/-+|\\^()"))
            if (name.contains(c))
                throw CICMasterException(IDS_BAD_NAME_CHARACTER, name);
        // "1.5" and "50%" count as numbers, "A1" does not. An empty name has no character to clear
        // the flag, so it is refused here as well.
        bool numberLike = true;
        for (QChar c : name)
            if (!QStringLiteral("%0123456789.,").contains(c))
                numberLike = false;
        if (numberLike)
            throw CICMasterException(IDS_NAME_NUMBER_LIKE, name);
    }
    // The draft's rule for new names, raised as the master's own error.
    CICDraft* draft = m_interp.GetDraft();
    if (draft == nullptr)
        return;
    try {
        draft->CheckNameNotDigitsOnly(name);
    } catch (const CICException& e) {
        throw CICMasterException(e.GetErrorMessage());
    }
}

// With single set, resolves only the waiting operand, adds it to those already resolved and may
// rewrite text. Without it, text is not used: the resolved operands are thrown away and built
// again from the inputs. Both ways end in the preview, and errors from resolving or building reach
// the caller.
void CICMasterOperator::CheckOperand(QString& text, int single)
{
    CICOperand working;
    if (single) {
        const int type = m_pCurrent->GetType();
        QString name, qualifier;
        // Only the name is normalised. The qualifier is put aside first and set back in brackets
        // if the name changed: name "A B" with qualifier "2" gives "A_B(2)" for type 16.
        CICInterpretator::SplitOperandName(type, text, &name, &qualifier);
        if (NormalizeOperandText(type, name, m_nOperatorId, m_nInputCount))
            text = qualifier.isEmpty() ? name : name + QLatin1Char('(') + qualifier + QLatin1Char(')');
        m_interp.ResolveOperand(working, name, m_pCurrent, m_nInputCount, qualifier, 1);
        ShowPreview();
        return;
    }
    m_interp.ClearOperands();
    const CICOperandDefinition* node = GetFirstOperand();
    // Operands and inputs are walked in step, with next before alternative as in OperandAfter, so
    // that each input is resolved with the definition it was given for.
    for (int i = 0; i < m_nInputCount && node != nullptr; ++i) {
        QString name, qualifier;
        CICInterpretator::SplitOperandName(node->GetType(), m_arInputs[i], &name, &qualifier);
        m_interp.ResolveOperand(working, name, node, i, qualifier, 1);
        node = node->GetNext() != nullptr ? node->GetNext() : node->GetAlternative();
    }
    ShowPreview();
}

// Runs the operator's own build body on the operands resolved so far, with a list that collects
// the objects instead of a finished row. Operators without a body, or with no operand yet, leave
// the preview as it is.
void CICMasterOperator::ShowPreview()
{
    auto* definition = dynamic_cast<CICOperatorDefinitionEx*>(m_pDefinition);
    if (definition == nullptr || !definition->m_build || m_interp.GetOperandCount() < 1)
        return;
    m_interp.ClearOperatorMessage();
    CICPreviewList list;
    try {
        definition->m_build(m_interp, &list);
    } catch (const CICException& e) {
        if (m_pHost != nullptr)
            m_pHost->InvalidateDraftViews();
        // An interpreter error here means the operand just given does not fit. It is passed on as
        // the master's error, its text cut to 1024 characters, so AcceptInput does not store the
        // input.
        throw CICMasterException(e.GetErrorMessage().left(1024));
    } catch (const CException&) {
        // A body that needs operands not given yet shows nothing so far.
        return;
    }
    // The old preview goes only after the build succeeded, so a body that cannot run yet leaves
    // the earlier objects on show.
    ClearTempObjects();
    for (auto& object : list)
        AddTempObject(std::move(object));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

// Takes one answer for the waiting operand. Nothing is stored until CheckOperand has passed, so a
// refused answer leaves the inputs and m_pCurrent as they were. After storing, either the row is
// written or the next operand is set up, which may call this method again for a value taken at
// once.
void CICMasterOperator::AcceptInput(const QString& input)
{
    // The flag is good for one input only. It is cleared before anything can throw, so a refused
    // answer does not hand it on to the next.
    const bool alternative = m_bAlternativePick != 0;
    m_bAlternativePick = 0;
    QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    if (draft != nullptr)
        draft->RecreateBaseDraft();
    // The output window repeats the question the user saw (a master may
    // ask an operand in its own words); an answer to a sub-question goes
    // under the question that opened it.
    QString asked = m_pHost != nullptr ? (m_nInputState != 0 ? m_strHeldPrompt : m_pHost->GetPrompt()) : QString();
    if (asked.endsWith(QLatin1Char(':')))
        asked.chop(1);
    SaveStep();
    if (m_pCurrent == nullptr)
        return;
    if (asked.isEmpty())
        asked = m_pCurrent->GetPrompt();
    // The names this step suggests further on are free again when it is
    // taken back: the same inputs get the same new names.
    std::shared_ptr<const CICNameTemplet> names =
        draft != nullptr ? std::make_shared<const CICNameTemplet>(draft->GetNameTemplet()) : nullptr;
    // Called after AddInput on both ways out. The draft is looked up when the undo runs, not held
    // from now.
    const auto keepNames = [this, names] {
        if (names != nullptr)
            UndoOnStepBack([this, names] {
                if (CICDraft* d = m_interp.GetDraft())
                    d->GetNameTemplet() = *names;
            });
    };
    const int type = m_pCurrent->GetType();
    // While a sub-question is open the text answers that question and is not the new name itself,
    // so it is not checked as one.
    if (IsNewNameType(type) && m_nInputState == 0)
        CheckNewName(text);
    // True means the operator's own handling has dealt with the input, and the common path must
    // not run for it.
    if (PrepareOperatorInput(text, alternative))
        return;

    const bool answering = m_nInputState != 0;
    // An empty line where the row may end ends it, with no object to ask
    // about; after a round of a repeated group it adds no operand, as F10.
    const bool roundEnd = text.isEmpty() && !answering && IsRoundGiven();
    // This end does add an operand, an empty one, through AddInput below. If both ends apply, this
    // one wins.
    const bool emptyEnd = text.isEmpty() && !answering
        && (IsOptionalTail(m_pCurrent) || (m_nOperatorId == 1081 && m_nInputCount == 0));
    if (roundEnd && !emptyEnd) {
        WriteOperator();
        return;
    }
    // Operands of type 45 and above may need a further question, for instance when Ctrl is held.
    // The input is then kept back and comes here again with the answer.
    if (type >= 45 && !emptyEnd) {
        const bool ctrl = alternative || (m_pDocument != nullptr && m_pDocument->IsCtrlDown());
        if (AskSubQuestion(text, ctrl))
            return;
    }
    try {
        bool complete = false;
        if (emptyEnd) {
            complete = true;
        } else {
            // An empty angle or number means 0, also to the resolver.
            if (text.isEmpty() && (type == 20 || type == 21))
                text = QStringLiteral("0");
            CheckOperand(text, 1);
            if (type == 14 && text.contains(QLatin1Char(' ')))
                Quote(text);
            // Operands without a prompt are read from a row that has them
            // but never asked: the walk ends before them.
            const CICOperandDefinition* following =
                m_pCurrent->GetNext() != nullptr ? m_pCurrent->GetNext() : m_pCurrent->GetAlternative();
            // The row is complete when no operand follows, when the next one has no prompt, or
            // when the operator says this text ends it. Past this point a following operand
            // therefore exists, and m_pCurrent cannot become null below.
            complete = following == nullptr || following->GetPrompt().isEmpty() || EndsOperator(text);
        }
        if (complete) {
            AddInput(text);
            keepNames();
            WriteOperator();
            return;
        }
    } catch (...) {
        // A wrong answer to a sub-question brings that question back, so the user can answer it
        // again without giving the operand anew.
        if (answering)
            RestoreSubQuestion();
        throw;
    }

    AddInput(text);
    keepNames();
    // An answered sub-question's object is in the input now.
    m_strPending.clear();
    if (m_pHost != nullptr) {
        // AddInput has already raised the count, so the input just given is at m_nInputCount - 1.
        m_pHost->AddOutputLine(asked + QStringLiteral(": ") + SaidInput(m_nInputCount - 1, text));
        ShowCurrentRow();
    }
    const bool byNext = m_pCurrent->GetNext() != nullptr;
    m_pCurrent = byNext ? m_pCurrent->GetNext() : m_pCurrent->GetAlternative();
    SetPickModeForType(m_pCurrent->GetType());
    SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
    // True means the next operand has been answered by a nested AcceptInput. The row may be
    // written and this master ended by then, so nothing more is done here.
    if (SuggestOperand(byNext))
        return;
    StartDirectionHelper();
    // A chooser that started owns the input line now.
    if (m_interp.GetActiveMaster() == this)
        OfferLiteral();
}

// Finds a value for the operand that has just become the waiting one. It is either accepted at
// once, which gives true, or put on the input line for the user to confirm, which gives false.
bool CICMasterOperator::SuggestOperand(bool advancedByNext)
{
    const int type = m_pCurrent->GetType();
    CICDraft* draft = m_interp.GetDraft();
    QString suggestion;
    bool atOnce = false;
    if (type == 35 && m_pHost != nullptr) {
        suggestion = m_pHost->ChooseColour();
        atOnce = true;
    }
    if (draft != nullptr && type >= 16 && type <= 19) {
        if (type == 16)
            suggestion = draft->NewPointName(1);
        else if (type == 17)
            suggestion = draft->NewLineName(1);
        else if (type == 18)
            suggestion = draft->GetNameTemplet().NextSheetName();
        else
            suggestion = draft->GetNameTemplet().NextSurfaceName();
        // A name is taken unasked only when the operand was reached by its next link; one reached
        // as an alternative may be where the user wants to end the row. Line names, type 17, are
        // taken either way.
        atOnce = SkipNameInMaster() && (type == 17 || advancedByNext);
        if (type == 16 && (m_nOperatorId == 1154 || m_nOperatorId == 1159 || m_nOperatorId == 1183))
            atOnce = true;
    }
    if (draft != nullptr && (type == 31 || type == 32)) {
        suggestion = TemplateSuggestion(type);
        atOnce = type == 31 ? SkipExtraTemplates() != 0 : SkipNameInMaster() != 0;
    }
    // A suggestion made by the operator replaces the general one and also its timing: only 1105
    // has it accepted without the user.
    const QString special = OperatorSuggestion(type);
    if (!special.isEmpty()) {
        suggestion = special;
        atOnce = m_nOperatorId == 1105;
    }
    if (suggestion.isEmpty() && m_pHost != nullptr) {
        QString value;
        if (type >= 15 && type <= 18 && Option2(kv::opt::NEW_OBJECT_NAME_IN_WINDOW)) {
            if (m_pHost->AskValue(m_pCurrent->GetPrompt(), &value)) {
                AcceptInput(value);
                return true;
            }
        } else if (m_nOperatorId == 1063 && type == 22 && Option2(kv::opt::SEAM_ALLOWANCES_IN_WINDOW)) {
            if (m_pHost->AskGridValue(QStringLiteral("SeamValues"), kv::LoadStr(IDS_SEAM_ALLOWANCE), &value)) {
                // A blank answer in the window means an allowance of 0. Cancel falls through and
                // leaves the operand to be typed.
                AcceptInput(value.trimmed().isEmpty() ? QStringLiteral("0") : value);
                return true;
            }
        }
    }
    if (suggestion.isEmpty())
        return false;
    if (atOnce) {
        // Taken at once, it is said in the output window as any answer and
        // is a step of its own: a step back puts it on the input line.
        AcceptInput(suggestion);
        return true;
    }
    AppendInputText(suggestion);
    return false;
}

// For type 31 a free letter name is chosen from the object names of the pieces among the operands
// given so far; for other types the first letter that is not yet a prefix. Empty without a draft.
QString CICMasterOperator::TemplateSuggestion(int type) const
{
    CICDraft* draft = m_interp.GetDraft();
    if (draft == nullptr)
        return QString();
    if (type != 31)
        return draft->GetNameTemplet().FirstLetterNotPrefix();
    // Copies of a piece named before the template take its names with it.
    QStringList bases;
    // Bounded by both counts, since an input may not have a resolved operand yet.
    for (int i = 0; i < m_nInputCount && i < m_interp.GetOperandCount(); ++i)
        bases << PieceObjectNames(m_interp.GetOperand(i).m_pObject);
    return FreeLetterName(bases);
}

// Offers the stored names in a list and puts the chosen one on the input line, where the user can
// still change it. False when there is nothing to offer or nothing was chosen.
bool CICMasterOperator::OfferDetalName()
{
    CICParamsVuredaruzaz* p = OperatorParams();
    if (p == nullptr || m_pHost == nullptr || m_pCurrent == nullptr)
        return false;
    QStringList names;
    CICDataSet& list = p->m_detalNames;
    for (int row = 0; row < list.GetNumRecords(); ++row) {
        const QString name = list.GetField(0)->GetAsString(list.GetRecordPtr(row));
        // Blank rows are left out, so the chosen index belongs to names and not to the rows of the
        // data set.
        if (!name.isEmpty())
            names << name;
    }
    if (names.isEmpty())
        return false;
    const int chosen = m_pHost->ChooseFromList(m_pCurrent->GetPrompt(), names, 0);
    if (chosen < 0 || chosen >= names.size())
        return false;
    AppendInputText(names[chosen]);
    return true;
}

// Raises an error at the position of the first equal input from start on. With inputs A and B and
// start 1, a new "A" passes and a new "B" is refused. The texts are compared exactly, and a
// negative start counts as 0.
void CICMasterOperator::CheckNotRepeated(int start, const QString& text)
{
    for (int i = std::max(start, 0); i < m_nInputCount; ++i)
        if (m_arInputs[i] == text)
            m_interp.RaiseInterpreterError(i, IDS_OBJECT_REPEATED, text);
}

QString CICMasterOperator::ChooseColour()
{
    return m_pHost != nullptr ? m_pHost->ChooseColour() : QString();
}

CICNameTemplet* CICMasterOperator::GetNameTemplates() const
{
    CICDraft* draft = m_interp.GetDraft();
    return draft != nullptr ? &draft->GetNameTemplet() : nullptr;
}

QString CICMasterOperator::EchoedOperands() const
{
    // Inputs the master holds in another form than the user gives them are
    // said as given.
    QStringList said;
    bool other = false;
    for (int i = 0; i < m_nInputCount; ++i) {
        said << SaidInput(i, m_arInputs.value(i));
        other = other || said.back() != m_arInputs.value(i);
    }
    return other ? said.join(QLatin1Char(' ')) : JoinOperands(QStringLiteral(" "));
}

void CICMasterOperator::ShowCurrentRow()
{
    if (m_pHost == nullptr || !ShowCurrentOperator() || m_bRowUnsaid)
        return;
    const QString operands = EchoedOperands();
    m_pHost->AddOutputLine(operands.isEmpty() ? m_strOperatorName : m_strOperatorName + QLatin1Char(' ') + operands);
}

// Brings draft and preview back in line with the inputs left after one was taken away. The base
// draft must be restored first, because CheckOperand resolves the inputs against it.
void CICMasterOperator::RebuildPreview()
{
    CICDraft* draft = m_interp.GetDraft();
    if (draft != nullptr)
        draft->RecreateBaseDraft();
    // Nothing of an operand taken back stays, also when the inputs left
    // make no preview.
    ClearTempObjects();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    // CheckOperand wants a text to change, but does not touch it when it checks the whole row.
    QString recheck;
    CheckOperand(recheck, 0);
}

// Goes back from a sub-question to its operand: the pick mode held meanwhile returns and the
// pending object is dropped, so that WriteRow cannot add it to the row.
void CICMasterOperator::OperandChildLeft()
{
    CICMasterBase::OperandChildLeft();
    m_nPickMode = m_nHeldPickMode;
    m_strPending.clear();
    RebuildPreview();
}

// Gives two operands as one action: if the object is refused, the piece is taken back as well. The
// calls name this class, so an override of AcceptInput in a derived master is not entered again.
void CICMasterOperator::AcceptPieceAndObject(const QString& piece, const QString& object)
{
    const CICMaster* self = this;
    CICInterpretator& interp = m_interp;
    const int count = m_nInputCount;
    const CICOperandDefinition* current = m_pCurrent;
    CICMasterOperator::AcceptInput(piece);
    // The walk may have written the row and ended this master.
    if (interp.GetActiveMaster() != self || m_nInputCount != count + 1)
        return;
    try {
        CICMasterOperator::AcceptInput(object);
    } catch (...) {
        if (interp.GetActiveMaster() == self && m_nInputCount == count + 1) {
            Step step;
            TakeLastInput(&step);
            m_pCurrent = current;
            RebuildPreview();
            ShowStep(step);
        }
        throw;
    }
}

// Leaves an open sub-question, or else takes the last input back and puts its text on the input
// line for editing. With 3 inputs, 2 remain and the third operand waits again. Without inputs only
// the base draft is restored.
void CICMasterOperator::StepBack()
{
    if (m_nInputState != 0) {
        // Back out of a sub-question: the operand is asked for again.
        LeaveSubQuestion();
        return;
    }
    if (m_nInputCount > 0) {
        QString last = TakeLastInput();
        // The operand the last input answered is asked again: in a group
        // that repeats, that is not always the one before the waiting one.
        m_pCurrent = OperandAfter(m_nInputCount);
        ShowCurrentRow();
        RebuildPreview();
        if (m_pCurrent != nullptr) {
            SetPickModeForType(m_pCurrent->GetType());
            SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
        }
        AppendInputText(last);
    } else {
        CICDraft* draft = m_interp.GetDraft();
        if (draft != nullptr)
            draft->RecreateBaseDraft();
    }
    m_bMousePointValid = 0;
    // The operand a helper chose is chosen again with it.
    StartDirectionHelper();
}

void CICMasterOperator::StepBackOver(int inputs)
{
    // Clears the flag on leaving, also when a step throws; otherwise ShowCurrentRow would stay
    // silent from then on.
    struct Said
    {
        bool& unsaid;
        ~Said() { unsaid = false; }
    } said {m_bRowUnsaid};
    for (int i = 0; i < inputs; ++i) {
        // Only the last step says the row: for 3 inputs the flag is true, true, false.
        m_bRowUnsaid = i + 1 < inputs;
        CICMasterOperator::StepBack();
    }
}

void CICMasterOperator::Complete()
{
    // A master with no input and no result may be ended at any time; WriteOperator then writes no
    // row. Once something is given, the row must be complete.
    if (!(m_strResult.isEmpty() && m_nInputCount == 0) && IsComplete() == 0)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    WriteOperator();
}

void CICMasterOperator::WriteRow()
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (algorithm == nullptr)
        return;
    QString operands = JoinOperands(QStringLiteral(" "));
    // An object still pending in input state 2 is not among the inputs yet, so it is added here:
    // inputs A and B with C pending give "A B C".
    if (m_nInputState == 2 && !m_strPending.isEmpty())
        operands += QLatin1Char(' ') + m_strPending;
    algorithm->GotoRecord(algorithm->GetCurrentLine());
    if (m_pHost != nullptr)
        m_pHost->SendMessageToOperatorViews(WM_BEFORE_ROW_WRITE);
    // Edit mode overwrites the current row, otherwise a new one is inserted. Either call must come
    // before the fields are set, and Post closes the change. The operator views are told before
    // and after it.
    if (m_bEditMode)
        algorithm->Edit();
    else
        algorithm->Insert();
    algorithm->GetField(CICAlgorithm::colOperator)->SetAsInteger(m_nOperatorId);
    algorithm->SetOperand(operands);
    algorithm->Post();
    if (m_pHost != nullptr)
        m_pHost->SendMessageToOperatorViews(WM_AFTER_ROW_WRITE);
}

// Ends the master, writing the row if there is at least one input. A message left by the operator
// stops this with an error before anything is written, and the master stays active.
void CICMasterOperator::WriteOperator()
{
    if (!m_interp.GetOperatorMessage().isEmpty())
        RaiseErrorText(m_interp.GetOperatorMessage());
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    const bool written = m_nInputCount > 0;
    if (written) {
        WriteRow();
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(m_strOperatorName + QStringLiteral("   ") + JoinOperands(QStringLiteral(" ")));
    }
    SetPrompt(QString());
    // Finish ends the master; what comes after uses these.
    const int cyclic = m_bCyclic;
    const int override = m_nRepeatOverride;
    const int id = m_nOperatorId;
    const uint32_t flags = m_pDefinition != nullptr ? m_pDefinition->GetFlags() : 0;
    CICMasterHost* host = m_pHost;
    CICInterpretator& interp = m_interp;
    Finish();
    // Sent only after Finish, when this master is no longer in the way, and only if there is a new
    // or changed row to run.
    if (written && host != nullptr)
        host->SendCommand(ID_ALGORITHM_STEP);
    if (cyclic) {
        interp.StartOperatorMaster(id);
        CICMaster* next = interp.GetActiveMaster();
        if (next != nullptr && next->IsOperatorMaster()) {
            // The repeat override is carried over to the next round; 0 becomes 1, so that the new
            // master is cyclic in any case.
            next->SetCyclic(override != 0 ? override : 1);
            if (host != nullptr)
                host->ShowMasterIndicator(1, 1);
        }
    } else if ((flags & KIND_PALETTE) != 0 && host != nullptr) {
        // Reached only outside cyclic mode, where no new master waits for input.
        host->SendCommand(ID_BASIC_OPERATORS);
    }
}
