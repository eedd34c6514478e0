/*
 * Lets the user reshape a smooth line on a temporary copy and writes the change as an algorithm
 * row. The two correction masters share a base that checks the line, shows the copy and writes the
 * row. AcceptInput picks its step from the number of inputs collected, so the order and count of
 * AddInput calls matter. One master edits nodes of the copy, the other drags the arms of a model
 * that refits it. A small child master asks for a guide line with two points and answers its
 * parent with one text. Choosing the line or an end registers what a step back must undo.
 */
#include "masters/mastercorrection.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/drawparams.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/textfunctions.h"
#include "interpreter/algorithm.h"
#include "interpreter/calculator.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>

namespace {

// Draw-object kind of the nodes of smooth lines.
constexpr int kNodeKind = 2;

// Returns the node by value, so the result stays usable after the spline is changed or rebuilt.
CICGeomPoint NodeOf(const CICGeomSplain& spline, int i)
{
    CICGeomPoint p;
    spline.GetNode(i, &p, nullptr, nullptr);
    return p;
}

// Gives null for a null object as well as for geometry that is not a point, so callers need only
// one test. The geometry still belongs to the object.
const CICGeomPoint* PointGeomOf(const CICDraftObject* object)
{
    return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
}

} // namespace

// ============================================================== shared

CICMasterLineCorrectionBase::CICMasterLineCorrectionBase(CICInterpretator& interpreter,
                                                         CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterBase(interpreter, document, host)
{
    SetRefreshOnFinish(1);
    // The parameters are a private set, so hiding the nodes here leaves other drawing alone. Kind
    // 2 exists only when the set has at least three kinds, hence the count check here and in the
    // two node methods below.
    auto params = std::make_unique<CICDrawParams>(CICDrawParams::MakeDefaultSet(0));
    if (params->GetKindCount() > kNodeKind)
        params->SetKindDrawn(kNodeKind, false);
    SetOwnDrawParams(std::move(params));
}

int CICMasterLineCorrectionBase::Reset()
{
    CICMasterBase::Reset();
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_TITLE));
    SetPrompt(kv::LoadStr(IDS_LINE));
    SetPickMode(9);
    return 1;
}

CICGeomSplain* CICMasterLineCorrectionBase::GetWorkingCopy() const
{
    return m_pCopy != nullptr ? dynamic_cast<CICGeomSplain*>(m_pCopy->GetGeom()) : nullptr;
}

void CICMasterLineCorrectionBase::ShowNodes(bool shown)
{
    if (CICDrawParams* params = GetOwnDrawParams(); params != nullptr && params->GetKindCount() > kNodeKind)
        params->SetKindDrawn(kNodeKind, shown);
}

// Answers false when there is no own set or no node kind. ShowNodes does nothing in the same
// cases, so switching the nodes over then has no effect.
bool CICMasterLineCorrectionBase::AreNodesShown() const
{
    const CICDrawParams* params = GetOwnDrawParams();
    return params != nullptr && params->GetKindCount() > kNodeKind && params->IsKindDrawn(kNodeKind);
}

// Finds the object and checks it from the general to the special, so the message names the first
// thing that is wrong. The last check is what the later static casts of the picked line's geometry
// rely on. Callers run this before AddInput, so a refused name does not advance the step.
CICDraftObject* CICMasterLineCorrectionBase::TakeLine(const QString& text, bool mustBeLine)
{
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
    if (object == nullptr)
        throw CICCalcException(IDS_NOT_ON_DRAFT, kv::FormatStr(IDS_NOT_ON_DRAFT, text), text);
    if (mustBeLine && !object->IsLine())
        throw CICCalcException(IDS_NOT_A_LINE, kv::FormatStr(IDS_NOT_A_LINE, text), text);
    if (dynamic_cast<const CICGeomSplain*>(object->GetGeom()) == nullptr)
        throw CICCalcException(IDS_NOT_SMOOTH, kv::FormatStr(IDS_NOT_SMOOTH, text), text);
    return object;
}

// The index -1 addresses the first temporary object, which is the working copy: RedrawTempObjects
// numbers object i as -(i + 1).
void CICMasterLineCorrectionBase::Redraw(unsigned message)
{
    if (m_pHost != nullptr)
        m_pHost->SendMessageToDraftViews(message, 0, -1);
}

QChar CICMasterLineCorrectionBase::Separator() const
{
    return m_interp.Calculator().GetSeparator();
}

// Reads a mouse pick written as one letter and two numbers in parentheses. With ';' as the
// separator, "L(12.5;40)" has it at index 6, so x is the 4 characters from index 2 and y the 2
// characters from index 7. The letter itself is left to the caller. The outputs may already be
// overwritten when the result is false, so they count only on true.
bool CICMasterLineCorrectionBase::ReadMouse(const QString& text, double* x, double* y) const
{
    if (text.size() < 5 || text.at(1) != QLatin1Char('(') || !text.endsWith(QLatin1Char(')')))
        return false;
    const qsizetype s = text.indexOf(Separator(), 2);
    if (s < 0)
        return false;
    bool okX = false, okY = false;
    *x = kv::ParseDouble(text.mid(2, s - 2), &okX);
    *y = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2), &okY);
    return okX && okY;
}

// Writes the operand to a new row at the current line, or into editedRow when that is not
// negative. A reused row keeps its operator, so the caller must have made sure it is the right
// one. Without an algorithm nothing is written, but the master still finishes.
void CICMasterLineCorrectionBase::WriteAndRun(int operatorId, const QString& operand, int editedRow)
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (algorithm != nullptr) {
        if (editedRow >= 0) {
            algorithm->GotoRecord(editedRow);
            algorithm->Edit();
        } else {
            algorithm->GotoRecord(algorithm->GetCurrentLine());
            algorithm->Insert();
            algorithm->GetField(CICAlgorithm::colOperator)->SetAsInteger(operatorId);
        }
        algorithm->SetOperand(operand);
        algorithm->Post();
    }
    // The host is kept in a local because the step command goes out after this object has been
    // deleted. The row must be posted by then, since that command runs it.
    CICMasterHost* host = m_pHost;
    if (host != nullptr)
        host->SendMessageToOperatorViews(WM_ROW_WRITTEN);
    SetPrompt(QString());
    // The master is gone after Finish.
    Finish();
    if (host != nullptr)
        host->SendCommand(ID_ALGORITHM_STEP);
}

// The erase message goes out while the copy still exists. Clearing the temporary objects then
// destroys it, so the plain pointer to it must be reset at once.
void CICMasterLineCorrectionBase::DropWorkingCopy()
{
    Redraw(WM_ERASE_OBJECT);
    ClearTempObjects();
    m_pCopy = nullptr;
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

// Adds the input and moves the prompt on; true means that both ends are now given. Callers
// register their undo action after this call, because UndoOnStepBack attaches to the input added
// last.
bool CICMasterLineCorrectionBase::TakeEndInput(int end, const QString& text)
{
    AddInput(text);
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(end == 0 ? IDS_FIRST_POINT : IDS_SECOND_POINT) + text);
    if (end == 0) {
        SetPrompt(kv::LoadStr(IDS_SECOND_POINT));
        return false;
    }
    SetPrompt(kv::LoadStr(IDS_CORRECTION));
    SetPickMode(17);
    return true;
}

// ==================================================== correction by points

CICMasterLineCorrection::CICMasterLineCorrection(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                 CICMasterHost* host)
    : CICMasterLineCorrectionBase(interpreter, document, host)
{
}

// Input 0 is the line, inputs 1 and 2 are the ends of the stretch, and each later one is a
// correction until an empty text completes the work.
void CICMasterLineCorrection::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    SaveStep();
    const int step = m_nInputCount;
    if (step == 0) {
        m_pLine = TakeLine(text, true);
        AddInput(text);
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(IDS_LINE) + text);
        SetPrompt(kv::LoadStr(IDS_FIRST_POINT));
        CICDraft* draft = m_interp.GetDraft();
        // Corrections are made on this copy, so the draft's own line stays as it is until the
        // written row runs.
        auto copy = std::make_unique<CICDraftGeomObject>(CopyGeomObject(m_pLine->GetGeom()));
        copy->SetRecord(draft, nullptr);
        // The plain pointer is taken before ownership moves to the temporary objects; it is valid
        // only until they are cleared.
        m_pCopy = copy.get();
        AddTempObject(std::move(copy));
        Redraw(WM_DRAW_OBJECT);
        SetPickMode(19);
        // Back over the line, its working copy goes.
        UndoOnStepBack([this] {
            DropWorkingCopy();
            m_pLine = nullptr;
        });
        return;
    }
    if (step == 1 || step == 2) {
        TakePoint(step - 1, text);
        return;
    }
    // The empty text must be caught here, because Correct reads the first character without a
    // check.
    if (text.isEmpty()) {
        Complete();
        return;
    }
    // Correct throws when it refuses a change, so such a change is neither added as an input nor
    // reported.
    Correct(text);
    AddInput(text);
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_CORRECTION) + text);
    SetPrompt(kv::LoadStr(IDS_CORRECTION));
    SetPickMode(17);
}

// An end is either a point of the draft or a position on the picked line. "P(L1;3.5)" has its
// separator at index 4, which gives the name "L1" and the parameter 3.5. A text that starts with P
// but has no separator is looked up as an object name. For a position the object stays null, and
// OperandText later uses that to tell the two kinds apart.
void CICMasterLineCorrection::TakePoint(int end, const QString& text)
{
    const QChar separator = Separator();
    const qsizetype s = text.indexOf(separator);
    CICDraftObject* object = nullptr;
    CICGeomPoint point;
    double param = 0.0;
    if (text.startsWith(QLatin1Char('P')) && s > 0) {
        const QString name = text.mid(2, s - 2);
        if (name != m_pLine->GetName())
            throw CICMasterException(IDS_POINT_ON_OTHER_LINE, m_pLine->GetName(), name);
        param = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2));
        static_cast<const CICGeomLine*>(m_pLine->GetGeom())->GetPoint(param, &point);
    } else {
        CICDraft* draft = m_interp.GetDraft();
        object = draft != nullptr ? draft->FindObject(text) : nullptr;
        if (object == nullptr)
            throw CICMasterException(IDS_NOT_ON_DRAFT, text);
        const CICGeomPoint* p = PointGeomOf(object);
        if (!object->IsPoint() || p == nullptr)
            throw CICMasterException(IDS_NOT_A_POINT, text);
        point = CICGeomPoint(p->x, p->y);
    }
    // Back over a point, the ends are as they were before it, not
    // exchanged.
    const Ends before = {{m_pPointObject[0], m_pPointObject[1]}, {m_point[0], m_point[1]},
                         {m_dParam[0], m_dParam[1]}, m_nFirstNode, m_nLastNode, m_bExchanged};
    // The members change only after the checks above have passed, so a refused end leaves the
    // earlier state in place.
    m_pPointObject[end] = object;
    m_point[end] = point;
    m_dParam[end] = param;
    const bool second = TakeEndInput(end, text);
    // Both ends are restored, not just the one given, because the second end may have caused the
    // exchange below. The snapshot was taken before that, so it holds the order in which the ends
    // were entered.
    UndoOnStepBack([this, before] {
        for (int i = 0; i < 2; ++i) {
            m_pPointObject[i] = before.object[i];
            m_point[i] = before.point[i];
            m_dParam[i] = before.param[i];
        }
        m_nFirstNode = before.firstNode;
        m_nLastNode = before.lastNode;
        m_bExchanged = before.exchanged;
    });
    if (!second)
        return;
    const CICGeomSplain* copy = GetWorkingCopy();
    m_nFirstNode = copy->FindNearestNodeToPoint(m_point[0]);
    m_nLastNode = copy->FindNearestNodeToPoint(m_point[1]);
    // Later code walks the nodes upwards from the first to the last. Ends nearest to nodes 9 and 4
    // therefore become 4 and 9, with all data of each end moved along. The flag lets OperandText
    // still write them in the order given.
    if (m_nLastNode < m_nFirstNode) {
        std::swap(m_nFirstNode, m_nLastNode);
        std::swap(m_pPointObject[0], m_pPointObject[1]);
        std::swap(m_point[0], m_point[1]);
        std::swap(m_dParam[0], m_dParam[1]);
        m_bExchanged = true;
    }
}

// Applies one correction to the copy. A leading '*' or '8' switches the nodes on or off, R or L
// with coordinates moves nodes, and '+', '=' or '-' changes their number. Other texts leave the
// copy unchanged.
void CICMasterLineCorrection::Correct(const QString& text)
{
    CICGeomSplain* copy = GetWorkingCopy();
    if (copy == nullptr)
        return;
    const QChar first = text.at(0);
    if (first == QLatin1Char('*') || first == QLatin1Char('8')) {
        // The copy is erased under the draw settings it was drawn with, and drawn again only after
        // the switch.
        Redraw(WM_ERASE_OBJECT);
        ShowNodes(!AreNodesShown());
        Redraw(WM_DRAW_OBJECT);
        return;
    }
    double x = 0.0, y = 0.0;
    const bool mouse = (first == QLatin1Char('R') || first == QLatin1Char('L')) && ReadMouse(text, &x, &y);
    const bool plus = first == QLatin1Char('+') || first == QLatin1Char('=');
    const bool minus = first == QLatin1Char('-');
    if (!mouse && !plus && !minus)
        return;
    // A change that would leave the stretch without length is taken back.
    CICGeomSplain before;
    // The whole spline is saved because an edit may rebuild it and change the number of nodes, so
    // undoing a single move would not be enough.
    before.CopyFrom(copy);
    const int lastBefore = m_nLastNode;
    Redraw(WM_ERASE_OBJECT);
    const int count = copy->GetNodeCount();
    if (mouse && first == QLatin1Char('R')) {
        // R takes the node of the whole copy closest to the mouse, even outside the stretch, while
        // L displaces the nodes of the stretch and needs at least one interval in it.
        copy->MoveNode(copy->FindClosestNode(x, y), x, y, 1);
    } else if (mouse) {
        if (m_nLastNode > m_nFirstNode)
            copy->DisplaceNodes(m_nFirstNode, m_nLastNode, x, y);
    } else {
        // The first character fixes the direction and the repeats give the amount: "+=+" asks for
        // 3 more nodes and "--" for 2 fewer. In a mixed text such as "-+" only the minus signs
        // count, which gives -1.
        const int d = int(plus ? text.count(QLatin1Char('+')) + text.count(QLatin1Char('=')) : -text.count(QLatin1Char('-')));
        int i0 = m_nFirstNode;
        copy->InsertNodesBetween(i0, m_nLastNode, d, 1);
    }
    // Nodes merged by the rebuild leave the stretch shorter.
    if (!plus && !minus)
        m_nLastNode += copy->GetNodeCount() - count;
    // The index is limited to the existing nodes before it is used to read one below.
    m_nLastNode = std::min(m_nLastNode, copy->GetNodeCount() - 1);
    // A stretch is refused when the copy has fewer than two nodes, when its ends fall on the same
    // node or in reverse order, or when it spans several intervals but its ends lie within 0.0001
    // of each other. The node count is tested first, so nodes are read only when they exist.
    const bool degenerate = copy->GetNodeCount() < 2 || m_nLastNode <= m_nFirstNode
        || (m_nLastNode > m_nFirstNode + 1 && [&] {
               const CICGeomPoint a = NodeOf(*copy, m_nFirstNode), b = NodeOf(*copy, m_nLastNode);
               return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) <= 0.0001;
           }());
    // The change is taken back only if the stretch had length before it; one that already started
    // on a single node is not refused for that.
    if (degenerate && lastBefore > m_nFirstNode) {
        copy->CopyFrom(&before);
        m_nLastNode = lastBefore;
        // The copy was erased before the edit, so it must be shown again before the exception
        // leaves the method.
        Redraw(WM_DRAW_OBJECT);
        throw CICMasterException(IDS_DEGENERATE, m_pLine->GetName());
    }
    Redraw(WM_DRAW_OBJECT);
}

// Composes the row's operand: the line, its two ends, then one K group for each node strictly
// between them. The end nodes need no group, because the ends themselves are named.
QString CICMasterLineCorrection::OperandText() const
{
    const CICGeomSplain* copy = GetWorkingCopy();
    QString text = m_pLine->GetName() + QLatin1Char(' ');
    double length = 1.0;
    if (m_pPointObject[0] == nullptr || m_pPointObject[1] == nullptr) {
        const auto* line = static_cast<const CICGeomLine*>(m_pLine->GetGeom());
        // The length is needed only when an end is a position on the line. The lower limit keeps
        // the division below from dividing by zero.
        length = std::max(0.0001, line->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr));
    }
    // Each end as given: its name or its share of the line's length.
    const auto endText = [&](int given) {
        // After an exchange the end entered first is stored at index 1, so the index is turned
        // round here. A position with parameter 30 on a line of length 120 is written as 0.250000.
        const int end = m_bExchanged ? 1 - given : given;
        return m_pPointObject[end] != nullptr ? m_pPointObject[end]->GetName()
                                              : kv::Sprintf(QStringLiteral("%lf"), m_dParam[end] / length);
    };
    text += endText(0) + QLatin1Char(' ') + endText(1);
    if (copy == nullptr)
        return text;
    const CICGeomPoint a = NodeOf(*copy, m_nFirstNode);
    const CICGeomPoint b = NodeOf(*copy, m_nLastNode);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord2 = dx * dx + dy * dy;
    for (int i = m_nFirstNode + 1; i < m_nLastNode; ++i) {
        const CICGeomPoint p = NodeOf(*copy, i);
        // Each node is written relative to the chord between the ends: t is the share along it, h
        // the signed offset across it divided by its length. For a chord from (0, 0) to (10, 0)
        // and a node at (4, 2), t is 0.4 and h is 2 / 10 = 0.2. Since both are ratios, they do not
        // depend on the size of the stretch.
        const double t = chord2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / chord2 : 0.0;
        const double fx = a.x + t * dx, fy = a.y + t * dy;
        // The offset is read from the x part of the chord if that is large enough, else from the y
        // part, so a vertical chord works too. With no chord at all both values are 0.
        const double h = std::fabs(dx) > 0.0001 ? (p.y - fy) / dx : (std::fabs(dy) > 0.0 ? -(p.x - fx) / dy : 0.0);
        text += kv::Sprintf(QStringLiteral(" K(%7.5lf;%7.5lf)"), t, h);
    }
    return text;
}

// With two inputs or fewer the second end is still missing, so there is no stretch to write and
// the base decides how to stop. Three inputs are enough, even without a correction.
void CICMasterLineCorrection::Complete()
{
    if (m_nInputCount <= 2) {
        CICMasterBase::Complete();
        return;
    }
    WriteAndRun(OP_CORRECTION, OperandText());
}

// ======================================================== Bezier correction

namespace {

// Adds the horizontal and vertical distances, so "nearest" can differ from the straight distance:
// seen from (0, 0), a handle at (0, 5) counts 5 and beats one at (3, 3), which counts 6.
double Manhattan(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) + std::fabs(y1 - y2);
}

} // namespace

CICMasterLineCorrection2::CICMasterLineCorrection2(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                   CICMasterHost* host)
    : CICMasterLineCorrectionBase(interpreter, document, host)
{
}

CICMasterLineCorrection2::~CICMasterLineCorrection2()
{
    // The working copy belongs to the temporary objects.
    m_model.m_pLine = nullptr;
}

// The inputs have fixed places: 0 the line, 1 the answer about the length, 2 the length, 3 and 4
// the ends, then corrections. OperandText and StepBack rely on these numbers, so a step that is
// not asked for still has to fill its place.
void CICMasterLineCorrection2::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    SaveStep();
    const int step = m_nInputCount;
    CICMasterHost* host = m_pHost;
    switch (step) {
    case 0:
        m_pLine = TakeLine(text, false);
        AddInput(text);
        UndoOnStepBack([this] { m_pLine = nullptr; });
        if (host != nullptr)
            host->AddOutputLine(kv::LoadStr(IDS_LINE) + text);
        SetPrompt(kv::LoadStr(IDS_KEEP_LENGTH));
        // The nested call adds the answer as input 1 straight away, so it needs the line and its
        // undo action to be in place already.
        SetPickMode(3);
        // The question is answered by the way the master was started.
        AcceptInput(m_bKeepLength ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case 1: {
        const int keep = int(kv::ParseLong(text));
        AddInput(text);
        if (host != nullptr)
            host->AddOutputLine(kv::LoadStr(IDS_KEEP_LENGTH) + text);
        m_model.m_bFixedLength = keep == 1 ? 1 : 0;
        if (keep == 1) {
            SetPrompt(kv::LoadStr(IDS_NEW_LENGTH));
            AppendInputText(QLatin1Char('|') + m_pLine->GetName() + QLatin1Char('|'));
        } else {
            // No length is asked for, so a blank takes place 2 and the ends still land at 3 and 4.
            AddInput(QStringLiteral(" "));
            SetPrompt(kv::LoadStr(IDS_FIRST_POINT));
            SetPickMode(19);
        }
        return;
    }
    case 2: {
        // One operand of the row, and a length to keep: nothing, or no
        // size, leaves no line to fit.
        QString length = text;
        // The row's operands are separated by blanks, so "12 + 3" must become "12+3" to stay a
        // single one.
        length.remove(QLatin1Char(' '));
        const double target = m_interp.Calculator().CalculateScaled(length);
        // Written as a negated comparison so that a result that is not a number is refused along
        // with the small ones.
        if (!(target >= 0.0001))
            throw CICMasterException(IDS_TOO_SMALL, length);
        m_model.m_dTarget = target;
        // The text is kept beside the calculated value, because the row gets the expression as
        // entered and not its result.
        m_strLengthText = length;
        AddInput(length);
        if (host != nullptr)
            host->AddOutputLine(kv::LoadStr(IDS_NEW_LENGTH) + length);
        SetPrompt(kv::LoadStr(IDS_FIRST_POINT));
        SetPickMode(19);
        return;
    }
    case 3:
    case 4:
        TakeEnd(step - 3, text);
        return;
    default:
        break;
    }
    if (text.isEmpty()) {
        Complete();
        return;
    }
    double x = 0.0, y = 0.0;
    if (text.startsWith(QLatin1Char('L')) && ReadMouse(text, &x, &y)) {
        // During a drag the Shift state from its start counts, so letting go of the key halfway
        // does not turn a node move into a handle move.
        const bool shift = m_bDragging ? m_bDragShift : m_pDocument != nullptr && m_pDocument->IsShiftDown();
        // With Shift a main node, by the handles' starts; the stretch's
        // ends stay.
        const int k = HandleFor(x, y, shift);
        // The first and last arms start at the ends of the stretch. With 6 arms, 0 and 5 are
        // refused here. These early returns add no input, so the master goes on waiting at the
        // same step.
        if (shift && (k <= 0 || k == m_model.GetArmCount() - 1))
            return;
        if (k < 0 || m_model.IsArmFitted(k))
            return;
        Drag(k, x, y, shift);
    }
    AddInput(text);
    if (host != nullptr)
        host->AddOutputLine(kv::LoadStr(IDS_CORRECTION) + text);
    SetPrompt(kv::LoadStr(IDS_CORRECTION));
    SetPickMode(17);
}

void CICMasterLineCorrection2::StepBack()
{
    // The length question is answered by the way the master was started,
    // never by the user: stepping back onto it would take the next answer
    // for a later step. Back over it, the line is asked for again.
    const int afterQuestion = m_bKeepLength ? 2 : 3;
    // The limit is the number of inputs present right after the question: the line and "1" make 2
    // when the length is kept, and the line, "0" and the filler blank make 3 otherwise. With a
    // parent the base handles the step back.
    if (GetParent() != nullptr || m_nInputCount != afterQuestion) {
        CICMasterLineCorrectionBase::StepBack();
        return;
    }
    Step step;
    // Each call overwrites step, so after the loop it holds the state before the very first input,
    // which is the question for the line. The undo actions run on the way and clear the picked
    // line.
    while (m_nInputCount > 0)
        TakeLastInput(&step);
    m_bMousePointValid = 0;
    ShowStep(step);
}

// The child left without an answer, so the point that was waiting for its guide is forgotten and
// the end is asked for anew.
void CICMasterLineCorrection2::OperandChildLeft()
{
    CICMasterLineCorrectionBase::OperandChildLeft();
    m_strFreeEnd.clear();
}

// Takes an end given as NAME or as NAME(LINE;START;END). Everything is looked up and checked
// first, then the old state is saved, and only then are the point, its guide and the model's slide
// data set. The second end also builds the handles.
void CICMasterLineCorrection2::TakeEnd(int end, const QString& text)
{
    CICDraft* draft = m_interp.GetDraft();
    QString name, guide;
    SplitParenthesized(text, &name, &guide);
    name = name.trimmed();
    CICDraftObject* guideObjects[3] = {nullptr, nullptr, nullptr};
    double distance = 0.0;
    const QChar separator = Separator();
    if (!guide.isEmpty()) {
        const QStringList parts = guide.split(separator);
        // Only a guide line with its two points: a position on a line
        // ("P(line;t)") is not an end here.
        if (parts.size() < 3)
            throw CICMasterException(IDS_NOT_A_POINT, text);
        for (int i = 0; i < 3; ++i) {
            const QString part = parts[i].trimmed();
            guideObjects[i] = draft != nullptr ? draft->FindObject(part) : nullptr;
            if (guideObjects[i] == nullptr)
                throw CICMasterException(IDS_NOT_ON_DRAFT, part);
            // The first part must be a line and the other two must be points; the casts below
            // depend on this check.
            if (i == 0 ? dynamic_cast<const CICGeomLine*>(guideObjects[i]->GetGeom()) == nullptr
                       : PointGeomOf(guideObjects[i]) == nullptr)
                throw CICMasterException(i == 0 ? IDS_NOT_A_LINE : IDS_NOT_A_POINT, part);
        }
        const auto* line = static_cast<const CICGeomLine*>(guideObjects[0]->GetGeom());
        const CICGeomPoint* a = PointGeomOf(guideObjects[1]);
        const CICGeomPoint* b = PointGeomOf(guideObjects[2]);
        double ta = 0.0, tb = 0.0;
        distance = line->GetLengthBetweenPoints(a, b, &ta, &tb);
        if (draft->GetNearDistance() > distance)
            m_interp.RaiseInterpreterError(2 + end, IDS_POINTS_TOO_CLOSE, parts[1].trimmed(), parts[2].trimmed());
        // The sign tells whether the guide runs with or against its line. With line parameters
        // from 0 to 100 and guide points at 60 and 20, the product is (-40) * (-100), which is
        // positive, so the distance becomes negative.
        if ((tb - ta) * (line->GetStartParam() - line->GetEndParam()) > 0)
            distance = -distance;
    }
    CICDraftObject* object = draft != nullptr ? draft->FindObject(name) : nullptr;
    if (object == nullptr)
        throw CICMasterException(IDS_NOT_ON_DRAFT, name);
    if (!object->IsPoint() || PointGeomOf(object) == nullptr)
        throw CICMasterException(IDS_NOT_A_POINT, name);
    // Shift asks for the guide this end slides along; its answer comes
    // back here as NAME(LINE;START;END), which starts no second guide.
    if (guide.isEmpty() && m_bKeepLength && m_pDocument != nullptr && m_pDocument->IsShiftDown()) {
        // No input is added before the child starts, so its answer arrives at the same step and
        // for the same end.
        m_pPointObject[end] = object;
        m_strFreeEnd = name;
        m_interp.StartMasterFreeEndOfSplain(object);
        return;
    }
    m_strFreeEnd.clear();
    // Back over an end, the ends are as they were before it, not
    // exchanged, and the working copy and handles of the stretch go.
    Ends before;
    // Both ends are saved, since BuildHandles may exchange them when the second one is given.
    for (int i = 0; i < 2; ++i) {
        before.object[i] = m_pPointObject[i];
        for (int j = 0; j < 3; ++j)
            before.guide[i][j] = m_pGuide[i][j];
        before.slide[i] = m_model.m_pSlide[i];
        before.from[i] = m_model.m_slideFrom[i];
        before.to[i] = m_model.m_slideTo[i];
        before.length[i] = m_model.m_slideLength[i];
    }
    m_pPointObject[end] = object;
    for (int i = 0; i < 3; ++i)
        m_pGuide[end][i] = guideObjects[i];
    // A null slide means that this end has no guide. The model only points at the line's geometry,
    // which stays with the draft object.
    m_model.m_pSlide[end] = guideObjects[0] != nullptr ? static_cast<const CICGeomLine*>(guideObjects[0]->GetGeom()) : nullptr;
    // The three guide objects are either all set or all null, so testing one of them is enough.
    if (guideObjects[1] != nullptr) {
        m_model.m_slideFrom[end] = *PointGeomOf(guideObjects[1]);
        m_model.m_slideTo[end] = *PointGeomOf(guideObjects[2]);
    }
    m_model.m_slideLength[end] = distance;
    const bool second = TakeEndInput(end, text);
    UndoOnStepBack([this, before, second] {
        for (int i = 0; i < 2; ++i) {
            m_pPointObject[i] = before.object[i];
            for (int j = 0; j < 3; ++j)
                m_pGuide[i][j] = before.guide[i][j];
            m_model.m_pSlide[i] = before.slide[i];
            m_model.m_slideFrom[i] = before.from[i];
            m_model.m_slideTo[i] = before.to[i];
            m_model.m_slideLength[i] = before.length[i];
        }
        // The second end created the working copy, so only its undo removes it. The model points
        // into that copy and must let go of it too.
        if (second) {
            DropWorkingCopy();
            m_model.m_pLine = nullptr;
        }
    });
    if (!second)
        return;
    // Called after the undo action is registered; that action covers both the exchange and the
    // objects made in here.
    BuildHandles();
}

// Finds the nodes nearest to the ends, puts the ends in node order and creates the copy and the
// handle objects. It needs both ends and the line to be set.
void CICMasterLineCorrection2::BuildHandles()
{
    const auto& line = *static_cast<const CICGeomSplain*>(m_pLine->GetGeom());
    const CICGeomPoint* p0 = PointGeomOf(m_pPointObject[0]);
    const CICGeomPoint* p1 = PointGeomOf(m_pPointObject[1]);
    int first = line.FindNearestNode(p0->x, p0->y);
    int last = line.FindNearestNode(p1->x, p1->y);
    // Everything held per end changes places together, or a guide would end up at the wrong end.
    // No flag is needed for the exchange here: OperandText writes the ends from the collected
    // inputs, which keep their order.
    if (last < first) {
        std::swap(first, last);
        std::swap(m_pPointObject[0], m_pPointObject[1]);
        for (int i = 0; i < 3; ++i)
            std::swap(m_pGuide[0][i], m_pGuide[1][i]);
        std::swap(m_model.m_pSlide[0], m_model.m_pSlide[1]);
        std::swap(m_model.m_slideFrom[0], m_model.m_slideFrom[1]);
        std::swap(m_model.m_slideTo[0], m_model.m_slideTo[1]);
        std::swap(m_model.m_slideLength[0], m_model.m_slideLength[1]);
    }
    // Cleared first so that the working copy becomes object 0, the one Redraw addresses with index
    // -1.
    ClearTempObjects();
    auto copy = std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomSplain>());
    copy->SetRecord(m_interp.GetDraft(), nullptr);
    m_pCopy = copy.get();
    AddTempObject(std::move(copy));
    auto* spline = static_cast<CICGeomSplain*>(m_pCopy->GetGeom());
    // The copy's spline was created empty; Prepare gets it together with the picked line and the
    // node range of the stretch.
    m_model.Prepare(line, first, last, spline);
    CICDraft* draft = m_interp.GetDraft();
    m_model.CreateHandles(draft != nullptr ? draft->GetSplainAddStep() : 0.0);
    // Normally 1, right behind the copy. Each arm then takes two places: with 4 arms there are 9
    // objects, and arm 2 has places 5 and 6.
    m_nFirstHandleObject = GetTempObjects().size();
    for (int h = 0; h < m_model.GetArmCount(); ++h) {
        for (int part = 0; part < 2; ++part) {
            // The points are only placeholders that reserve the places; SyncHandles gives both
            // objects their real geometry.
            auto object = std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomPoint>());
            object->SetRecord(draft, nullptr);
            AddTempObject(std::move(object));
        }
    }
    m_model.FitLength(1, 0);
    SyncHandles();
    RedrawTempObjects();
}

// Brings the temporary objects in line with the model: each arm gets a fresh segment and a point
// at its outer end. It must run after every change to the arms, or the screen keeps showing the
// old ones.
void CICMasterLineCorrection2::SyncHandles()
{
    const auto& temp = GetTempObjects();
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // Each rebuild copies the picked line's colour into the working copy:
    // the corrected line is drawn in the masters' colour "Линия".
    if (params != nullptr && m_pCopy != nullptr && m_pCopy->GetGeom() != nullptr)
        m_pCopy->GetGeom()->m_pColour = &params->m_crMasterLineColour;
    for (int h = 0; h < m_model.GetArmCount(); ++h) {
        const size_t at = m_nFirstHandleObject + size_t(2 * h);
        // Stops when there are fewer objects than arms, so that neither place of a pair is read
        // past the end.
        if (at + 1 >= temp.size())
            break;
        const CICCorrectionArm& arm = m_model.Arm(h);
        auto segment = std::make_unique<CICGeomSegment>(arm.x1, arm.y1, arm.x2, arm.y2);
        auto point = std::make_unique<CICGeomPoint>(arm.x2, arm.y2);
        if (params != nullptr) {
            const uint32_t* colour = m_model.IsArmFitted(h) ? &params->m_crFixedHandleColour : &params->m_crFreeHandleColour;
            segment->m_pColour = colour;
            point->m_pColour = colour;
        }
        temp[at]->SetGeom(std::move(segment));
        temp[at + 1]->SetGeom(std::move(point));
    }
}

void CICMasterLineCorrection2::RedrawTempObjects()
{
    if (m_pHost == nullptr)
        return;
    const int count = int(GetTempObjects().size());
    // Object i is addressed as -(i + 1): the copy is -1 and the first handle's segment is -2.
    for (int i = 0; i < count; ++i)
        m_pHost->SendMessageToDraftViews(WM_DRAW_OBJECT, 0, -(i + 1));
}

// Moves a main node when shift is set, otherwise the outer end of arm k, and lets the model refit
// the line. A position for which no fit is found is taken back. The draw messages are sent once
// with the old geometry and once with the new.
void CICMasterLineCorrection2::Drag(int k, double x, double y, bool shift)
{
    const bool ctrl = m_pDocument != nullptr && m_pDocument->IsCtrlDown();
    RedrawTempObjects();
    if (shift) {
        // The offset is measured from the arm's start, which is the main node. The partner arm
        // starts there too and moves by the same amount, so the two stay joined.
        const double dx = x - m_model.Arm(k).x1, dy = y - m_model.Arm(k).y1;
        const int p = m_model.GetPartner(k);
        const auto move = [&](double mx, double my) {
            m_model.Arm(k).Move(mx, my);
            if (p >= 0)
                m_model.Arm(p).Move(mx, my);
        };
        move(dx, dy);
        if (!m_model.FitLength(0, 1)) {
            // The opposite move restores the arms, and the second fit brings the line back to
            // them.
            move(-dx, -dy);
            m_model.FitLength(0, 0);
        }
    } else {
        CICCorrectionArm& arm = m_model.Arm(k);
        if (!(ctrl && m_model.MayTurn(k))) {
            // Only the handle's length changes: the point on its line.
            const double ux = arm.x2 - arm.x1, uy = arm.y2 - arm.y1;
            const double l2 = ux * ux + uy * uy;
            if (l2 > 0.0) {
                // Without Ctrl, or where the arm may not turn, the mouse point is projected onto
                // the arm's line. For an arm from (0, 0) to (10, 0) and the mouse at (6, 3), t is
                // 0.6 and the end goes to (6, 0). An arm without length has no direction, so the
                // mouse point is used as it is.
                const double t = ((x - arm.x1) * ux + (y - arm.y1) * uy) / l2;
                x = arm.x1 + t * ux;
                y = arm.y1 + t * uy;
            }
        }
        const double oldX = arm.x2, oldY = arm.y2;
        arm.x2 = x;
        arm.y2 = y;
        // The partner is aligned before the fit, so the fit sees both arms as they will stay. When
        // the fit fails, the same order is repeated with the old end.
        m_model.AlignPartner(k);
        if (!m_model.FitLength(0, 1)) {
            m_model.Arm(k).x2 = oldX;
            m_model.Arm(k).y2 = oldY;
            m_model.AlignPartner(k);
            m_model.FitLength(0, 0);
        }
    }
    SyncHandles();
    RedrawTempObjects();
}

// Compares either the starts or the outer ends of the arms. On equal distances the lower index
// wins, and without arms the result is -1, which callers have to check.
int CICMasterLineCorrection2::NearestHandle(double x, double y, bool byStart) const
{
    int k = -1;
    double best = 0.0;
    for (int h = 0; h < m_model.GetArmCount(); ++h) {
        const CICCorrectionArm& arm = m_model.Arm(h);
        const double d = byStart ? Manhattan(arm.x1, arm.y1, x, y) : Manhattan(arm.x2, arm.y2, x, y);
        if (k < 0 || d < best) {
            best = d;
            k = h;
        }
    }
    return k;
}

// In a drag the handle is chosen once, from the point where the drag began, and then kept.
// Otherwise the drag would jump to another handle as the mouse passes it.
int CICMasterLineCorrection2::HandleFor(double x, double y, bool byStart)
{
    if (!m_bDragging)
        return NearestHandle(x, y, byStart);
    if (m_nDragHandle < 0)
        m_nDragHandle = NearestHandle(m_dragX, m_dragY, byStart);
    return m_nDragHandle;
}

// Only the start point and the Shift state are noted here. The handle is looked up at the first
// move, and -1 marks it as not yet chosen.
void CICMasterLineCorrection2::BeginDrag(double x, double y)
{
    m_bDragging = true;
    m_bDragShift = m_pDocument != nullptr && m_pDocument->IsShiftDown();
    m_dragX = x;
    m_dragY = y;
    m_nDragHandle = -1;
}

void CICMasterLineCorrection2::EndDrag()
{
    m_bDragging = false;
    m_nDragHandle = -1;
}

int CICMasterLineCorrection2::FindNearestHandle(double x, double y) const
{
    return NearestHandle(x, y, false);
}

int CICMasterLineCorrection2::IsHandleFixed(double x, double y) const
{
    const int h = FindNearestHandle(x, y);
    return h >= 0 && m_model.IsArmFitted(h) ? 1 : 0;
}

// Fixes or frees the handle nearest to the point; without handles nothing happens. The index -(2 *
// h + 2) addresses object 2 * h + 1, the segment of handle h: for handle 2 it is -6, which is
// object 5.
void CICMasterLineCorrection2::SetHandleFixedAt(int value, double x, double y)
{
    const int h = FindNearestHandle(x, y);
    if (h < 0)
        return;
    if (m_pHost != nullptr)
        m_pHost->SendMessageToDraftViews(WM_DRAW_OBJECT, 0, -(2 * h + 2));
    m_model.SetArmFitted(h, value);
    SyncHandles();
    if (m_pHost != nullptr)
        m_pHost->SendMessageToDraftViews(WM_DRAW_OBJECT, 0, -(2 * h + 2));
}

int CICMasterLineCorrection2::GetIntervalPointCount(double x, double y) const
{
    const int h = FindNearestHandle(x, y);
    // Arms 2k and 2k + 1 belong to the same span, so halving the index gives the span: arms 4 and
    // 5 both lead to span 2.
    return h >= 0 ? m_model.GetSpanPoints(h / 2) : 0;
}

// A negative count is ignored. The new count changes the span's points, so the line is fitted
// again before the handles are synchronised.
void CICMasterLineCorrection2::SetIntervalPointCount(int count, double x, double y)
{
    const int h = FindNearestHandle(x, y);
    if (h < 0 || count < 0)
        return;
    Redraw(WM_DRAW_OBJECT);
    m_model.SetSpanPoints(h / 2, count);
    m_model.FitLength(1, 0);
    SyncHandles();
    Redraw(WM_DRAW_OBJECT);
}

// Puts only the arm's outer end back to its first position; its start is not touched. A partner,
// if there is one, is aligned to the restored direction before the line is fitted again.
void CICMasterLineCorrection2::ResetHandle(double x, double y)
{
    const int h = FindNearestHandle(x, y);
    if (h < 0)
        return;
    RedrawTempObjects();
    m_model.Arm(h).x2 = m_model.InitialArm(h).x2;
    m_model.Arm(h).y2 = m_model.InitialArm(h).y2;
    if (m_model.GetPartner(h) >= 0)
        m_model.AlignPartner(h);
    m_model.FitLength(1, 0);
    SyncHandles();
    RedrawTempObjects();
}

// Composes the operand that ApplyArmGroups reads back: the line, the length or -1, the two ends,
// the number of arms, then the values of each arm. The order and the number of items have to match
// on both sides.
QString CICMasterLineCorrection2::OperandText() const
{
    QString text = m_pLine->GetName() + QLatin1Char(' ');
    text += m_model.m_bFixedLength ? m_strLengthText + QLatin1Char(' ') : QStringLiteral(" -1 ");
    // Inputs 3 and 4 are the ends as entered, so a guide in parentheses goes into the row
    // unchanged.
    text += QLatin1Char(' ') + m_arInputs.value(3) + QLatin1Char(' ') + m_arInputs.value(4);
    const int count = m_model.GetArmCount();
    text += kv::Sprintf(QStringLiteral(" %d"), count);
    // Node moves are measured against the line as first prepared.
    CICGeomSplain shape;
    shape.RebuildFromNodes(static_cast<const CICGeomSplain*>(m_pLine->GetGeom()), m_model.m_nFirstNode,
                           m_model.m_nLastNode);
    for (int h = 0; h < count; ++h) {
        const CICCorrectionArm& arm = m_model.Arm(h);
        const CICCorrectionArm& initial = m_model.InitialArm(h);
        // A fitted arm gets its length from the kept total, so -1 stands in place of a ratio. Any
        // other arm is written relative to its first length: 15 against 10 gives 1.5.
        if (m_model.m_bFixedLength && m_model.IsArmFitted(h))
            text += QStringLiteral(" -1");
        else
            text += kv::Sprintf(QStringLiteral(" %lf"), initial.Length() > 0.0 ? arm.Length() / initial.Length() : 1.0);
        text += kv::Sprintf(QStringLiteral(" %lf"), arm.Angle() - initial.Angle());
        // The span's own item follows its even arm only. A span therefore takes five items: ratio,
        // angle, span item, ratio, angle.
        if (h % 2 != 0)
            continue;
        const int k = h / 2;
        const int p = m_model.GetSpanMainNode(k);
        double r = 0.0, q = 0.0;
        // The node's move is measured in a frame laid through the nodes three before and three
        // after it. Where these do not exist, or coincide, the move is written as 0 and 0.
        if (p - 3 >= 0 && p + 3 < shape.GetNodeCount()) {
            const CICGeomPoint e = NodeOf(shape, p - 3), f = NodeOf(shape, p + 3), c = NodeOf(shape, p);
            const double len = std::hypot(f.x - e.x, f.y - e.y);
            if (len > 0.0) {
                const double ux = (f.x - e.x) / len, uy = (f.y - e.y) / len;
                const auto along = [&](double px, double py) { return (px - e.x) * ux + (py - e.y) * uy; };
                const auto across = [&](double px, double py) { return -(px - e.x) * uy + (py - e.y) * ux; };
                // With the frame from (0, 0) to (10, 0), the node at (5, 1) and the arm's start at
                // (6, 3), r is 6 - 5 = 1 along the frame and q is 3 - 1 = 2 across it.
                r = along(arm.x1, arm.y1) - along(c.x, c.y);
                q = across(arm.x1, arm.y1) - across(c.x, c.y);
            }
        }
        text += kv::Sprintf(QStringLiteral(" %d(%d;%lf;%lf)"), m_model.GetSpanPoints(k), p, r, q);
    }
    return text;
}

void CICMasterLineCorrection2::Complete()
{
    // The ends are inputs 3 and 4, so with fewer than five inputs there are no handles to write
    // and the base takes over.
    if (m_nInputCount < 5) {
        CICMasterBase::Complete();
        return;
    }
    const QString text = OperandText();
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    // A reopened row takes the new values and runs again.
    const bool edited = m_nEditedRow >= 0 && algorithm != nullptr && m_nEditedRow < algorithm->GetNumRecords()
        && algorithm->GetOperatorIdAt(m_nEditedRow) == OP_BEZIER_CORRECTION;
    WriteAndRun(OP_BEZIER_CORRECTION, text, edited ? m_nEditedRow : -1);
}

// Sets the arms from a row's operands, the reverse of OperandText. It works on the handles of the
// current line, so both ends must have been accepted before.
void CICMasterLineCorrection2::ApplyArmGroups(const QStringList& operands)
{
    CICGeomSplain shape;
    shape.RebuildFromNodes(static_cast<const CICGeomSplain*>(m_pLine->GetGeom()), m_model.m_nFirstNode,
                           m_model.m_nLastNode);
    const QChar separator = Separator();
    // Groups of five start at item 5, and only complete ones are read. A row with 15 items has
    // two: items 5 to 9 and 10 to 14.
    for (int j = 0; 5 * j + 9 < operands.size(); ++j) {
        const int k = 5 + 5 * j;
        const int i = 2 * j;
        // The row describes more arms than the line gives now, so its values cannot be matched to
        // them and an error is raised.
        if (i + 1 >= m_model.GetArmCount())
            m_interp.RaiseInterpreterError(0, IDS_BASE_POINTS_CHANGED, operands.value(0));
        for (int side = 0; side < 2; ++side) {
            const int arm = i + side;
            // The first arm's pair is at k and the second's at k + 3, because the span item stands
            // between them at k + 2.
            const int at = side == 0 ? k : k + 3;
            const CICCorrectionArm& initial = m_model.InitialArm(arm);
            CICCorrectionArm& a = m_model.Arm(arm);
            const double f = kv::ParseDouble(operands[at]);
            // The arm starts from its initial state, since the length is a ratio to it and the
            // angle a turn from it. Values of zero or below keep the initial length and mark the
            // arm as fitted, which is how the -1 in the row is read.
            a = initial;
            if (f > 0.0)
                a.SetLength(f * initial.Length());
            m_model.SetArmFitted(arm, f > 0.0 ? 0 : 1);
            a.Rotate(kv::ParseDouble(operands[at + 1]), initial.x1, initial.y1);
        }
        QString count, move;
        SplitParenthesized(operands[k + 2], &count, &move);
        m_model.SetSpanPoints(j, int(kv::ParseLong(count)));
        const QStringList parts = move.split(separator);
        // The first span starts at the end of the stretch, which is not a movable main node, so a
        // move is read only from the second span on.
        if (parts.size() >= 3 && i > 0) {
            const int n = int(kv::ParseLong(parts[0]));
            const double along = kv::ParseDouble(parts[1]), across = kv::ParseDouble(parts[2]);
            if (n - 3 >= 0 && n + 3 < shape.GetNodeCount() && std::fabs(along) > 0.0001 && std::fabs(across) > 0.0001) {
                const CICGeomPoint e = NodeOf(shape, n - 3), f = NodeOf(shape, n + 3), c = NodeOf(shape, n);
                const double len = std::hypot(f.x - e.x, f.y - e.y);
                if (len > 0.0) {
                    const double ux = (f.x - e.x) / len, uy = (f.y - e.y) / len;
                    // Turns the move along and across the frame back into x and y. With the frame
                    // along the x axis, 1 and 2 give dx = 1 and dy = 2.
                    const double dx = along * ux - across * uy, dy = along * uy + across * ux;
                    // Arm i - 1 ends the previous span and arm i begins this one; both start at
                    // the same main node. The previous group has already been applied, so the move
                    // is not overwritten afterwards.
                    m_model.Arm(i - 1).Move(dx, dy);
                    m_model.Arm(i).Move(dx, dy);
                    (void)c;
                }
            }
        }
    }
}

// Reopens an existing row by feeding its operands through AcceptInput as if they had been entered,
// then applies the stored arm values to the handles this creates. With fewer than five items it
// stops after noting the row.
void CICMasterLineCorrection2::SetText(const QString& operand)
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    m_nEditedRow = algorithm != nullptr ? algorithm->GetCurrentLine() : -1;
    QStringList items;
    SplitText(operand.trimmed(), items, QStringLiteral(" "), QStringLiteral("\""));
    items.removeAll(QString());
    if (items.size() < 5)
        return;
    const double target = m_interp.Calculator().CalculateScaled(items[1]);
    // Must be set before the line is accepted, because AcceptInput answers the length question
    // from it at once. The -1 of a row without a kept length gives 0 here.
    m_bKeepLength = target > 0.0 ? 1 : 0;
    AcceptInput(items[0]);
    // Without a kept length the filler blank has already taken this place, so the next input must
    // be the first end.
    if (m_bKeepLength)
        AcceptInput(items[1]);
    AcceptInput(items[2]);
    AcceptInput(items[3]);
    RedrawTempObjects();
    // The arms are set directly, past the checks of a drag, so one fit after all groups brings the
    // line into agreement with them.
    ApplyArmGroups(items);
    m_model.FitLength(1, 0);
    SyncHandles();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

// ================================================= guide of a free end

CICMasterFreeEndOfSplain::CICMasterFreeEndOfSplain(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                   CICMasterHost* host)
    : CICMasterBase(interpreter, document, host)
{
}

int CICMasterFreeEndOfSplain::Reset()
{
    CICMasterBase::Reset();
    SetPrompt(kv::LoadStr(IDS_LINE));
    SetPickMode(2);
    return 1;
}

// A search draft that has been set takes precedence; otherwise names are looked up in the
// interpreter's current draft.
CICDraft* CICMasterFreeEndOfSplain::SearchDraft() const
{
    return m_pSearchDraft != nullptr ? m_pSearchDraft : m_interp.GetDraft();
}

// Finds a guide point and makes sure that it lies on the guide line, within the draft's near
// distance. The line must have been accepted before. The input count serves as the operand number
// in the error.
CICDraftObject* CICMasterFreeEndOfSplain::TakeGuidePoint(const QString& text) const
{
    CICDraft* draft = SearchDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
    const CICGeomPoint* point = PointGeomOf(object);
    if (point == nullptr)
        throw CICCalcException(IDS_NOT_A_POINT, kv::FormatStr(IDS_NOT_A_POINT, text), text);
    if (GeomDistance(point, m_pGuideLine->GetGeom(), 0, nullptr, nullptr) > draft->GetNearDistance())
        m_interp.RaiseInterpreterError(m_nInputCount, IDS_NOT_THROUGH, m_pGuideLine->GetName(), text);
    return object;
}

// Asks for the guide line, its start and its end, in that order. The members are set only after
// their checks, so a refused input can simply be given again.
void CICMasterFreeEndOfSplain::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    SaveStep();
    CICDraft* draft = SearchDraft();
    switch (m_nInputCount) {
    case 0: {
        CICDraftObject* line = draft != nullptr ? draft->FindObject(text) : nullptr;
        if (line == nullptr || dynamic_cast<const CICGeomLine*>(line->GetGeom()) == nullptr)
            throw CICCalcException(IDS_NOT_A_LINE, kv::FormatStr(IDS_NOT_A_LINE, text), text);
        const CICGeomPoint* end = PointGeomOf(m_pEndPoint);
        // The end that is to slide must itself lie on the guide line. The draft cannot be null
        // here, because the line was found in it.
        if (end == nullptr || GeomDistance(end, line->GetGeom(), 0, nullptr, nullptr) > draft->GetNearDistance())
            m_interp.RaiseInterpreterError(m_nInputCount, IDS_NOT_THROUGH, text,
                                           m_pEndPoint != nullptr ? m_pEndPoint->GetName() : QString());
        m_pGuideLine = line;
        AddInput(text);
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(IDS_LINE) + text);
        SetPrompt(kv::LoadStr(IDS_START));
        return;
    }
    case 1:
        m_pGuideStart = TakeGuidePoint(text);
        AddInput(text);
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(IDS_START) + text);
        SetPrompt(kv::LoadStr(IDS_END));
        return;
    default:
        break;
    }
    m_pGuideEnd = TakeGuidePoint(text);
    AddInput(text);
    const QChar separator = m_interp.Calculator().GetSeparator();
    // The text has the form that TakeEnd takes apart, for example "A(L1;B;C)" with ';' as the
    // separator: the end point first, then the line and its two points.
    const QString result = m_pEndPoint->GetName() + QLatin1Char('(') + m_pGuideLine->GetName() + separator
        + m_pGuideStart->GetName() + separator + m_pGuideEnd->GetName() + QLatin1Char(')');
    if (m_pHost != nullptr) {
        m_pHost->AddOutputLine(kv::LoadStr(IDS_END) + text);
        m_pHost->AddOutputLine(result);
    }
    // The base finish puts the result on the parent's input line; the
    // parent then takes it as the end of its stretch.
    SetResultText(result);
    // This stays the last statement, since handing control back to the parent deletes this master.
    kv::masters::FinishWithAnswer(*this, result);
}
