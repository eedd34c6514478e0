/*
 * Takes points of the draft, finds which pattern piece they lie on or in, and writes operator rows
 * with that piece named. A text goes through LookUpPoint, then SearchPiece or RequirePiece, and
 * then joins the inputs, from which RebuildMarks redraws the temporary marks. Notch and pin
 * masters gather points for one piece; a point on another piece writes the row and passes the
 * point to a fresh master. Writing a row, or a cancelled list of pieces, can end the master in the
 * middle of a call, so what is needed afterwards is copied to locals first and members are left
 * alone.
 */
#include "masters/mastermultiexec.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterpoints.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/operatordefinition.h"

namespace {

using kv::masters::PointGeom;

// The point's name without the end in parentheses: "A1(A2)" and "A1" both give "A1", so a slant
// notch and a plain one at the same point compare as equal.
QString OperandNamePart(const QString& input)
{
    QString name, qualifier;
    CICInterpretator::SplitOperandName(6, input, &name, &qualifier);
    return name;
}

} // namespace

// ============================================================== common

CICDraftObject* CICMasterOperatorMultiExec::LookUpPoint(const QString& text)
{
    CICDraft* draft = m_interp.GetDraft();
    // A missing draft or an empty text leaves the object null and ends in the same error as an
    // object that is no point. Callers use the result without a null check, so they count on that
    // error leaving the function.
    CICDraftObject* object = draft != nullptr && !text.isEmpty() ? draft->FindObject(text) : nullptr;
    if (object == nullptr || !object->IsPoint())
        m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
    return object;
}

CICDetalDraft* CICMasterOperatorMultiExec::Piece() const
{
    // Looked up by name on each call, so no pointer into the draft is kept between inputs. Null
    // when no piece is chosen yet or the name belongs to something else.
    CICDraft* draft = m_interp.GetDraft();
    return draft != nullptr && !m_strPiece.isEmpty() ? dynamic_cast<CICDetalDraft*>(draft->FindObject(m_strPiece))
                                                     : nullptr;
}

// False means this master has ended and the caller must return without touching a member. True
// with an empty name means that no piece was found, which the caller judges for itself.
bool CICMasterOperatorMultiExec::SearchPiece(CICDraftObject* point, int mode, QString* piece)
{
    // Both are taken before the search, which may end this master; afterwards the pointer is
    // compared but not followed.
    CICInterpretator& interp = m_interp;
    const CICMaster* self = this;
    CICDraftObject* found = FindDetalAtPoint(point, mode);
    // A cancelled list wrote what there was and ended this master.
    if (found == nullptr && interp.GetActiveMaster() != self)
        return false;
    *piece = found != nullptr ? found->GetName() : QString();
    return true;
}

// SearchPiece with an empty result turned into an error, worded by mode: not inside a piece for
// kInside, not on a border for the others. False still means that the master is gone.
bool CICMasterOperatorMultiExec::RequirePiece(CICDraftObject* point, const QString& text, int mode, QString* piece)
{
    const int index = m_nInputCount;
    CICInterpretator& interp = m_interp;
    if (!SearchPiece(point, mode, piece))
        return false;
    if (piece->isEmpty())
        interp.RaiseInterpreterError(index, mode == kInside ? IDS_NOT_IN_ANY_PIECE : IDS_NOT_ON_ANY_BORDER, text);
    return true;
}

void CICMasterOperatorMultiExec::RebuildMarks()
{
    // The marks are built anew from the inputs and the piece, so this has to follow a change to
    // either of them. Inputs that name no point are passed over.
    ClearTempObjects();
    CICDraft* draft = m_interp.GetDraft();
    for (int i = 0; i < m_nInputCount && draft != nullptr; ++i) {
        QString name, end;
        CICInterpretator::SplitOperandName(6, m_arInputs[i], &name, &end);
        const CICGeomPoint* p = PointGeom(draft->FindObject(name));
        if (p == nullptr)
            continue;
        AddPointMark(p->x, p->y, nullptr, 0);
        // An input with an end, such as "A1(A2)", also gets the line from the one point to the
        // other and a mark at the end.
        if (const CICGeomPoint* q = end.isEmpty() ? nullptr : PointGeom(draft->FindObject(end))) {
            CICPreviewList list;
            const CICGeomSegment slant(p->x, p->y, q->x, q->y);
            m_interp.AddAuxGeometry(&slant, &list, nullptr);
            for (auto& object : list)
                AddTempObject(std::move(object));
            AddPointMark(q->x, q->y, nullptr, 0);
        }
    }
    if (CICDetalDraft* piece = Piece()) {
        CICDraftObjectArray lines;
        piece->CopyBorderLines(&lines);
        for (auto& line : lines)
            AddTempObject(std::move(line));
    }
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

// Writes the row and, with handOver, gives text to the master that follows. As text is read after
// this master is gone, it must not refer to one of its members.
void CICMasterOperatorMultiExec::WriteAndRestart(const QString& text, bool handOver)
{
    m_bCyclic = 1;
    m_nRepeatOverride = 0;
    // Copied now because the members go with the master.
    const QString next = m_strNextPiece;
    const QString cls = GetClassName();
    CICInterpretator& interp = m_interp;
    // This master is gone after the row is written.
    WriteOperator();
    if (!handOver)
        return;
    // The active master may be of another kind or none at all, so its class is checked before the
    // point is passed on. The piece is set first: with a piece known and no input yet, the first
    // point needs no second search.
    auto* fresh = dynamic_cast<CICMasterOperatorMultiExec*>(interp.GetActiveMaster());
    if (fresh == nullptr || fresh->GetClassName() != cls)
        return;
    fresh->SetPiece(next);
    fresh->AcceptInput(text);
}

QString CICMasterOperatorMultiExec::JoinWithPiece(const QString& separator) const
{
    // The piece is kept apart from the inputs and put in front here: "D1" with inputs "A1" and
    // "A2" and separator "," gives "D1,A1,A2". Without inputs there is no trailing separator.
    const QString inputs = CICMasterOperator::JoinOperands(separator);
    return inputs.isEmpty() ? m_strPiece : m_strPiece + separator + inputs;
}

void CICMasterOperatorMultiExec::StepBackPoint()
{
    m_bMousePointValid = 0;
    if (m_nInputCount == 0)
        return;
    const QString last = TakeLastInput();
    // The piece came with the first point, so it goes with it and the next point may choose
    // another.
    if (m_nInputCount == 0)
        m_strPiece.clear();
    RebuildMarks();
    ShowCurrentRow();
    ShowOperandPrompt();
    // Put back last, since showing the row empties the input line.
    AppendInputText(last);
}

void CICMasterOperatorMultiExec::ShowOperandPrompt()
{
    if (m_pCurrent == nullptr)
        return;
    SetPickModeForType(m_pCurrent->GetType());
    SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
}

// ============================================================== notches

const CICOperandDefinition* CICMasterOperatorMultiExecAddCleaves::GetFirstOperand() const
{
    // Starts at definition 1, since the piece is found from the point and not asked for.
    return m_pDefinition != nullptr ? m_pDefinition->GetOperandDefinition(1) : nullptr;
}

void CICMasterOperatorMultiExecAddCleaves::AcceptInput(const QString& input)
{
    // Shift held with a plain point starts a slant notch, whose end is the next input.
    const bool shift = m_pDocument != nullptr && m_pDocument->IsShiftDown();
    m_bAlternativePick = 0;
    const QString text = input.trimmed();
    SaveStep();
    if (text.isEmpty()) {
        WriteOperator();
        return;
    }
    // A slant notch given whole, as a step back puts it on the line: the
    // point and its end in parentheses, both points.
    const QString name = OperandNamePart(text);
    // For "A1(A2)" the name has 2 characters and the text 6, so the end is the 2 characters from
    // position 3: "A2". Both must be points.
    const bool whole = name != text && text.endsWith(QLatin1Char(')'));
    CICDraftObject* point = LookUpPoint(whole ? name : text);
    if (whole)
        LookUpPoint(text.mid(name.size() + 1, text.size() - name.size() - 2).trimmed());
    // The end is added to the last input, "A1" becoming "A1(A2)", so the count stays the same. It
    // is not searched for a piece.
    if (m_bSlantPending && m_nInputCount > 0 && !whole) {
        m_arInputs[m_nInputCount - 1] += QLatin1Char('(') + text + QLatin1Char(')');
        m_bSlantPending = 0;
    } else {
        QString piece = m_strPiece;
        // The search is left out just for a first point whose piece was handed over. Later points
        // are searched even though the piece is known, which is how a change of piece is noticed.
        if ((m_nInputCount > 0 || piece.isEmpty()) && !RequirePiece(point, name, kNearBorder, &piece))
            return;
        CICDetalDraft* found = dynamic_cast<CICDetalDraft*>(m_interp.GetDraft()->FindObject(piece));
        // A notch counts as repeated if the piece already has one at the point or if an input of
        // this row starts from the same point, slant or plain.
        bool repeated = found == nullptr || found->HasNotchAt(point->GetRecord());
        for (int i = 0; i < m_nInputCount && !repeated; ++i)
            repeated = OperandNamePart(m_arInputs[i]) == name;
        if (repeated)
            m_interp.RaiseInterpreterError(m_nInputCount, IDS_ALREADY_NOTCH, name, piece);
        if (m_nInputCount == 0) {
            m_strPiece = piece;
        } else if (piece != m_strPiece) {
            // The row so far holds notches of the old piece alone; this point becomes the first of
            // the next row. Nothing of this master may be used after the call.
            m_strNextPiece = piece;
            WriteAndRestart(text, true);
            return;
        }
        AddInput(text);
        m_bSlantPending = !whole && shift && !m_strPiece.isEmpty();
    }
    RebuildMarks();
    // A line written to the output window empties the input line: the
    // prompt comes after it.
    ShowCurrentRow();
    SetPrompt(kv::LoadStr(m_bSlantPending ? IDS_SLANT_END : IDS_NOTCH) + QLatin1Char(':'));
}

void CICMasterOperatorMultiExecAddCleaves::StepBack()
{
    // A notch still waiting for its end is dropped like a finished one. A finished slant notch
    // returns to the input line whole, as "A1(A2)", and AcceptInput reads it in that form.
    m_bSlantPending = 0;
    StepBackPoint();
}

// ============================================================== grain and annotation lines

const CICOperandDefinition* CICMasterOperatorMultiExecAddDetalSegment::GetFirstOperand() const
{
    return m_pDefinition != nullptr ? m_pDefinition->GetOperandDefinition(1) : nullptr;
}

void CICMasterOperatorMultiExecAddDetalSegment::AcceptInput(const QString& input)
{
    m_bAlternativePick = 0;
    const QString text = input.trimmed();
    SaveStep();
    CICDraftObject* point = LookUpPoint(text);
    // The second point completes the row. It needs to be a point but is not tied to the piece, and
    // it is not handed over, so the next line starts with its own first point.
    if (m_nInputCount > 0) {
        AddInput(text);
        WriteAndRestart(text, false);
        return;
    }
    QString piece;
    if (!RequirePiece(point, text, kInside, &piece))
        return;
    m_strPiece = piece;
    if (m_pCurrent != nullptr && m_pCurrent->GetNext() != nullptr)
        m_pCurrent = m_pCurrent->GetNext();
    AddInput(text);
    RebuildMarks();
    ShowCurrentRow();
    ShowOperandPrompt();
}

void CICMasterOperatorMultiExecAddDetalSegment::StepBack()
{
    // Checked before the base step back changes the count: the first point is about to go, and the
    // piece found from it goes too.
    if (m_nInputState == 0 && m_nInputCount == 1)
        m_strPiece.clear();
    CICMasterOperator::StepBack();
    RebuildMarks();
}

// ============================================================== piece points

namespace {

// Exactly the ids of IsPins, of IsFirstPointGroup and those with a HeldCount above 0. An id added
// to one of those belongs here as well, or the piece would be asked for.
bool SkipsPieceOperand(int id)
{
    switch (id) {
    case 1039: case 1063: case 1064: case 1065: case 1068: case 1070: case 1072:
    case 1078: case 1082: case 1117: case 1119: case 1131: case 1142:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CICMasterOperatorMultiExecAddDetalInPoints::IsPins() const
{
    return m_nOperatorId == 1065 || m_nOperatorId == 1117 || m_nOperatorId == 1072;
}

bool CICMasterOperatorMultiExecAddDetalInPoints::IsFirstPointGroup() const
{
    switch (m_nOperatorId) {
    case 1039: case 1078: case 1082: case 1119: case 1131: return true;
    default: return false;
    }
}

// How many values are typed before the point that finds the piece; 0 where no value comes first.
int CICMasterOperatorMultiExecAddDetalInPoints::HeldCount() const
{
    switch (m_nOperatorId) {
    case 1063: return 2;
    case 1064: case 1068: case 1070: case 1142: return 1;
    default: return 0;
    }
}

int CICMasterOperatorMultiExecAddDetalInPoints::Reset()
{
    // Set before the base Reset, because GetFirstOperand depends on it.
    m_nPiecePosition = m_nOperatorId == 1063 ? 2 : m_nOperatorId == 1142 ? 1 : 0;
    m_nFirstPointInput = -1;
    CICMasterOperator::Reset();
    if ((m_nOperatorId == 1080 || m_nOperatorId == 1136) && m_nInputCount == 0 && m_interp.GetActiveMaster() == this)
        SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
    return 1;
}

const CICOperandDefinition* CICMasterOperatorMultiExecAddDetalInPoints::GetFirstOperand() const
{
    if (m_pDefinition == nullptr)
        return nullptr;
    // InsertPieceAndPoint sets the position to -1, which is below any count, so its walk starts at
    // the piece itself; otherwise a position not below the count skips the piece.
    if (SkipsPieceOperand(m_nOperatorId) && m_nPiecePosition >= m_nInputCount)
        return m_pDefinition->GetOperandDefinition(1);
    return m_pDefinition->GetFirstOperand();
}

QString CICMasterOperatorMultiExecAddDetalInPoints::GetOperandPrompt() const
{
    // The moments at which AcceptInput takes a point and finds its piece: before the first input
    // for 1080, after 2, 4, 6 and so on for 1136. The prompt is then that of the operand after the
    // piece.
    const bool following = (m_nOperatorId == 1136 && m_nInputCount > 1 && m_nInputCount % 2 == 0)
        || (m_nOperatorId == 1080 && m_nInputCount == 0);
    if (following && m_pCurrent != nullptr) {
        const CICOperandDefinition* next = m_pCurrent->GetNext() != nullptr ? m_pCurrent->GetNext()
                                                                             : m_pCurrent->GetAlternative();
        if (next != nullptr)
            return next->GetPrompt();
    }
    return CICMasterOperator::GetOperandPrompt();
}

void CICMasterOperatorMultiExecAddDetalInPoints::ShowPreview()
{
    // Until the piece is put in front, the inputs do not match the operator's operands. Pins never
    // set this index and show their marks through RebuildMarks instead.
    if (SkipsPieceOperand(m_nOperatorId) && m_nFirstPointInput < 0)
        return;
    CICMasterOperator::ShowPreview();
}

int CICMasterOperatorMultiExecAddDetalInPoints::IsComplete() const
{
    if (IsPins())
        return m_nInputCount >= 1 ? 1 : 0;
    return CICMasterOperator::IsComplete();
}

QString CICMasterOperatorMultiExecAddDetalInPoints::JoinOperands(const QString& separator) const
{
    // Pins keep the piece in m_strPiece, while the other operators hold it among the inputs.
    return IsPins() ? JoinWithPiece(separator) : CICMasterOperator::JoinOperands(separator);
}

bool CICMasterOperatorMultiExecAddDetalInPoints::PieceOfPoint(const QString& text, int mode, QString* piece)
{
    return RequirePiece(LookUpPoint(text), text, mode, piece);
}

void CICMasterOperatorMultiExecAddDetalInPoints::AcceptPin(const QString& text)
{
    SaveStep();
    if (text.isEmpty()) {
        WriteOperator();
        return;
    }
    CICDraftObject* point = LookUpPoint(text);
    QString piece = m_strPiece;
    if ((m_nInputCount > 0 || piece.isEmpty()) && !RequirePiece(point, text, kInside, &piece))
        return;
    CICDetalDraft* found = dynamic_cast<CICDetalDraft*>(m_interp.GetDraft()->FindObject(piece));
    // 1072 takes one point and writes at once, so it is not checked for repeats.
    if (m_nOperatorId != 1072) {
        bool repeated = found == nullptr || found->HasCrossAt(point->GetRecord());
        for (int i = 0; i < m_nInputCount && !repeated; ++i)
            repeated = m_arInputs[i] == text;
        if (repeated)
            m_interp.RaiseInterpreterError(m_nInputCount, IDS_ALREADY_PIN, text, piece);
    }
    if (m_nInputCount > 0 && piece != m_strPiece) {
        m_strNextPiece = piece;
        ClearTempObjects();
        WriteAndRestart(text, true);
        return;
    }
    if (m_nInputCount == 0)
        m_strPiece = piece;
    AddInput(text);
    RebuildMarks();
    if (m_nOperatorId == 1072) {
        // One fixed point a piece: written at once, and asked again.
        WriteAndRestart(QString(), false);
        return;
    }
    ShowCurrentRow();
    ShowOperandPrompt();
}

// Rebuilds the inputs in the operator's own order. Piece "D1", held "5" and point "A1" give "D1",
// "5", "A1", with m_nFirstPointInput at 2; with nothing held the point is at 1.
void CICMasterOperatorMultiExecAddDetalInPoints::InsertPieceAndPoint(const QString& piece, const QStringList& held,
                                                                      const QString& point)
{
    const QStringList inputs = m_arInputs.mid(0, m_nInputCount);
    const int position = m_nPiecePosition;
    const CICOperandDefinition* current = m_pCurrent;
    try {
        m_arInputs.clear();
        m_nInputCount = 0;
        m_nPiecePosition = -1;
        m_interp.ClearOperands();
        m_pCurrent = GetFirstOperand();
        for (QString item : QStringList {piece} + held) {
            CheckOperand(item, 1);
            AddInput(item);
            m_pCurrent = m_pCurrent->GetNext() != nullptr ? m_pCurrent->GetNext() : m_pCurrent->GetAlternative();
        }
        // Set before the point is accepted: ShowPreview is held back while the index is negative,
        // and after the call this master may no longer exist.
        m_nFirstPointInput = m_nInputCount;
        m_strPiece = piece;
        // The walk may write the row and end this master.
        CICMasterOperator::AcceptInput(point);
    } catch (...) {
        // A refused point leaves the inputs as they were before it, with the typed values kept and
        // no piece, so another point can be given. The error still goes on to the caller.
        m_arInputs = inputs;
        m_nInputCount = int(inputs.size());
        m_nPiecePosition = position;
        m_nFirstPointInput = -1;
        m_strPiece.clear();
        m_pCurrent = current;
        throw;
    }
}

void CICMasterOperatorMultiExecAddDetalInPoints::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    if (IsPins()) {
        m_bAlternativePick = 0;
        AcceptPin(text);
        return;
    }
    // An empty line where the row may end is no point: the walk ends it.
    if (text.isEmpty() && m_nInputState == 0 && IsRoundGiven()) {
        CICMasterOperator::AcceptInput(text);
        return;
    }
    const int id = m_nOperatorId;
    const int n = m_nInputCount;
    QString piece;
    if (IsFirstPointGroup() && n == 0) {
        if (PieceOfPoint(text, kNearBorder, &piece))
            InsertPieceAndPoint(piece, {}, text);
        return;
    }
    // A negative index means the piece is not in yet. The held values are passed as a copy because
    // InsertPieceAndPoint clears the inputs.
    if (m_nFirstPointInput < 0 && HeldCount() > 0 && n == HeldCount()) {
        const int mode = id == 1063 || id == 1142 ? kNearBorder : kInside;
        if (PieceOfPoint(text, mode, &piece))
            InsertPieceAndPoint(piece, m_arInputs.mid(0, n), text);
        return;
    }
    if ((id == 1080 && n == 0) || (id == 1136 && n > 1 && n % 2 == 0)) {
        CICDraftObject* point = LookUpPoint(text);
        CICInterpretator& interp = m_interp;
        // SearchPiece and not RequirePiece, since for 1080 an empty result is no error yet: the
        // contours inside the pieces are tried next, and the first piece with a match is taken.
        if (!SearchPiece(point, id == 1080 ? kBorderOnly : kInside, &piece))
            return;
        // The border alone, or a contour of the piece that holds the point.
        CICDraft* draft = interp.GetDraft();
        for (int row = 0; piece.isEmpty() && draft != nullptr && row < draft->GetNumRecords(); ++row)
            if (auto* p = dynamic_cast<CICDetalDraft*>(draft->GetObjectAt(row)); p != nullptr && id == 1080) {
                int position = 0;
                if (p->FindContourWithRecord(point, &position) != nullptr)
                    piece = p->GetName();
            }
        if (piece.isEmpty())
            interp.RaiseInterpreterError(n, IDS_NOT_IN_ANY_PIECE, text);
        AcceptPieceAndObject(piece, text);
        return;
    }
    // Kept for the check after the walk, which may write the row and end this master.
    const CICMaster* self = this;
    CICInterpretator& interp = m_interp;
    CICMasterOperator::AcceptInput(text);
    if (interp.GetActiveMaster() == self && id == 1136)
        SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
}

void CICMasterOperatorMultiExecAddDetalInPoints::StepBack()
{
    if (IsPins()) {
        StepBackPoint();
        return;
    }
    if (m_nInputState == 0 && m_nFirstPointInput >= 0 && m_nInputCount == m_nFirstPointInput + 1) {
        // Back over the first point: the piece's name goes with it, the
        // values typed before stay.
        const QString point = m_arInputs[m_nFirstPointInput];
        // From "D1", "5", "A1" with the index at 2 this keeps "5". The position becomes 2, not
        // below the count of 1, so the piece is skipped again and the next point takes the same
        // way through AcceptInput.
        const QStringList held = m_arInputs.mid(1, m_nFirstPointInput - 1);
        m_arInputs = held;
        m_nInputCount = int(held.size());
        m_nPiecePosition = m_nInputCount + 1;
        m_nFirstPointInput = -1;
        m_strPiece.clear();
        m_pCurrent = OperandAfter(m_nInputCount);
        // The piece's preview goes with the point.
        RebuildPreview();
        ShowCurrentRow();
        ShowOperandPrompt();
        AppendInputText(point);
        m_bMousePointValid = 0;
        return;
    }
    const int n = m_nInputCount;
    // For 1136 with 4 inputs the last two go and 2 remain, where a point is asked for again. Its
    // first two inputs were given one by one and are stepped back singly by the base class.
    if (m_nInputState == 0 && ((m_nOperatorId == 1080 && n == 2) || (m_nOperatorId == 1136 && n > 3 && n % 2 == 0))) {
        // The piece came with the point and was never asked: the point is
        // asked for again, with neither taken.
        const QString point = m_arInputs.value(n - 1);
        StepBackOver(2);
        SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
        AppendInputText(point);
        return;
    }
    CICMasterOperator::StepBack();
}
