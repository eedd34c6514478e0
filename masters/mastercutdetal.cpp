/*
 * Builds the operator rows of two block masters from a piece's outline and hands them to
 * WriteBlock. In both, AcceptInput checks answers against the draft and keeps the indexes of the
 * picked outline objects, from which WriteOperator later starts. Cutting walks the border once
 * from each inner object and uses scratch contours to share out the notches. The facing first runs
 * its parallel row on the draft and takes it back, because the later rows need the names that row
 * produces.
 */
#include "masters/mastercutdetal.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterpoints.h"
#include "platform/strings.h"

#include <cmath>

namespace {

using kv::masters::PointGeom;

// The piece's outline holding the object, and the object's index in it;
// null when the object is on no outline of the piece.
CICDetalContourDraft* OutlineWith(CICDetalDraft* piece, const CICDraftObject* object, int* index)
{
    if (piece == nullptr || object == nullptr)
        return nullptr;
    CICDetalContourDraft* contour = piece->FindContourWithRecord(object, index);
    return contour != nullptr && contour->HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)) ? contour : nullptr;
}

QString NameOf(CICDraft* draft, BYTE* record)
{
    CICDraftObject* object = record != nullptr ? draft->GetObjectOf(record) : nullptr;
    return object != nullptr ? object->GetName() : QString();
}

// Distance from a point to a contour; very far without lines.
double DistanceTo(const CICDetalContour& contour, const CICGeomPoint& p, int* line = nullptr)
{
    double px = 0, py = 0, d = 0, t = 0;
    const int index = contour.ProjectPoint(p.x, p.y, px, py, d, t);
    if (line != nullptr)
        *line = index;
    // The huge value fails both kinds of nearness test: it is above near where a point must lie on
    // the border, and not below it where notches are shared out.
    return index < 0 ? 1e300 : d;
}

QString Items(const QString& head, const QStringList& items)
{
    return (QStringList {head} + items).join(QLatin1Char(' '));
}

} // namespace

// ============================================================== cutting a piece

CICMasterOperatorMultipleCutDetal::CICMasterOperatorMultipleCutDetal(CICInterpretator& interpreter,
                                                                     CICInterpreterDocument* document,
                                                                     CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleCutDetal::InitOperands();
}

void CICMasterOperatorMultipleCutDetal::InitOperands()
{
    // The order fixes the input numbers used in AcceptInput: 0 the piece, 1 and 2 the new names, 3
    // and 4 the inner objects, then the first cut point. An operand added before the cut would
    // shift the numbers after it, FIRST_CUT among them.
    CICOperandDefinition* line = First(10, IDS_PIECE)
                                     ->NextOperand(15, IDS_FIRST_NAME)
                                     ->NextOperand(15, IDS_SECOND_NAME)
                                     ->NextOperand(6, IDS_FIRST_INNER)
                                     ->NextOperand(6, IDS_SECOND_INNER)
                                     ->NextOperand(6, IDS_FIRST_CUT)
                                     ->AltOperand(1, IDS_NEXT_LINE);
    line->NextOperand(6, IDS_NEXT_POINT)->LoopBack(1);
}

int CICMasterOperatorMultipleCutDetal::IsComplete() const
{
    // Past the five leading inputs the cut reads point, line, point, so its length is odd and at
    // least three: 8 inputs make 3 and pass, 9 make 4 and end on a line, 10 make 5 and pass.
    return m_nInputCount > FIRST_CUT + 2 && (m_nInputCount - FIRST_CUT) % 2 == 1 ? 1 : 0;
}

CICDetalContourDraft* CICMasterOperatorMultipleCutDetal::Border() const
{
    CICDetalDraft* piece = FindDetal(m_strPiece);
    return piece != nullptr ? dynamic_cast<CICDetalContourDraft*>(piece->GetDetal().GetBorder()) : nullptr;
}

void CICMasterOperatorMultipleCutDetal::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    // Empty text ends the cut. With eight or more inputs it goes to WriteOperator, which still
    // refuses a cut that ends on a line.
    if (text.isEmpty() && n > FIRST_CUT + 2) {
        WriteOperator();
        return;
    }
    if (text.isEmpty() && n > FIRST_CUT)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    const double near = draft != nullptr ? draft->GetNearDistance() : 0.0;
    int inner = -1;
    if (n == 0) {
        if (FindDetal(text) == nullptr)
            throw CICMasterException(IDS_NOT_A_PIECE, text);
    } else if (n == 1 || n == 2) {
        if (FindObject(text) != nullptr)
            m_interp.RaiseInterpreterError(n, IDS_PIECE_EXISTS, text);
        if (n == 2 && text == m_arInputs[1])
            m_interp.RaiseInterpreterError(n, IDS_EQUAL_NAMES);
    } else if (n == 3 || n == 4) {
        if (OutlineWith(FindDetal(m_strPiece), FindObject(text), &inner) == nullptr)
            m_interp.RaiseInterpreterError(n, IDS_NOT_ON_CONTOUR, text, m_strPiece);
    } else if (n == FIRST_CUT) {
        const CICGeomPoint* p = PointGeom(FindObject(text));
        CICDetalContourDraft* border = Border();
        // Only the first cut point can be tested here. Which point is the last is known when the
        // cut is finished, so WriteOperator tests that one.
        if (p != nullptr && border != nullptr && DistanceTo(*border, *p) > near)
            m_interp.RaiseInterpreterError(n, IDS_NOT_ON_BORDER, text, m_strPiece);
    } else if (n > FIRST_CUT) {
        // A line goes through the point before it; a point lies on the
        // line before it.
        const CICDraftObject* current = FindObject(text);
        const CICDraftObject* previous = FindObject(m_arInputs[n - 1]);
        if (current != nullptr && previous != nullptr && current->GetGeom() != nullptr
            && previous->GetGeom() != nullptr
            && GeomDistance(current->GetGeom(), previous->GetGeom(), 0, nullptr, nullptr) > near) {
            const bool line = (n - FIRST_CUT) % 2 == 1;
            m_interp.RaiseInterpreterError(n, IDS_LINE_NOT_THROUGH, line ? text : m_arInputs[n - 1],
                                           line ? m_arInputs[n - 1] : text);
        }
    }
    CICMasterOperatorMultiple::AcceptInput(text);
    // An unchanged count means the base did not take the answer, so the piece name and the inner
    // indexes keep their old values.
    if (m_nInputCount == n)
        return;
    if (n == 0)
        m_strPiece = text;
    else if (n == 3)
        m_nFirstInner = inner;
    else if (n == 4)
        m_nSecondInner = inner;
    // The next new piece's name after the piece's own.
    if (m_nInputCount == 1 || m_nInputCount == 2)
        AppendInputText(kv::Sprintf(QStringLiteral("%s%02d"), m_strPiece, m_nInputCount));
}

QStringList CICMasterOperatorMultipleCutDetal::WalkPiece(int start, int iF, int iL, int a0, int a1,
                                                         CICDetalContourDraft& scratch) const
{
    CICDetalContourDraft* border = Border();
    CICDraft* draft = Draft();
    const int m = border->GetPointRecordCount();
    QStringList names;
    const auto addPoint = [&](int i) {
        scratch.AddPointRecord(border->GetPointRecord(i));
        names << NameOf(draft, border->GetPointRecord(i));
    };
    const auto addLine = [&](int i) {
        scratch.AddLineRecord(border->GetLineRecord(i));
        names << NameOf(draft, border->GetLineRecord(i));
    };
    // The cut contour, forward or backward, into the new contour.
    const auto splice = [&](bool forward) {
        // Both ends of the cut are included, so after a splice the walk adds no point for the end
        // it jumps to, only a line.
        const int last = m_nInputCount - 1;
        for (int k = 0; k <= last - FIRST_CUT; ++k) {
            const int i = forward ? FIRST_CUT + k : last - k;
            CICDraftObject* object = FindObject(m_arInputs[i]);
            if (object != nullptr && object->IsLine())
                scratch.AddLineRecord(object->GetRecord());
            else if (object != nullptr)
                scratch.AddPointRecord(object->GetRecord());
            names << m_arInputs[i];
        }
    };
    int s = start;
    addPoint(s);
    addLine(s);
    bool spliced = false;
    int previous = s;
    // At most twice round the border: a cut that jumps past the start
    // ends the walk there.
    for (int guard = 0; guard < 2 * m + 2; ++guard) {
        s = (s + 1) % m;
        if (s == start)
            break;
        // The cut starts either at a border point, met when s reaches iF, or within line a0, met
        // once that line has been added. A border point takes precedence over the line index.
        if (!spliced && (s == iF || (iF < 0 && previous == a0))) {
            splice(true);
            // The walk resumes on the line leaving border point iL, or on line a1, whose stretch
            // beyond the cut is still to come.
            s = iL >= 0 ? iL : a1;
            addLine(s);
            // Without this flag a cut ending within line a1 would be spliced again at the next
            // step, since previous is then a1.
            spliced = true;
        } else if (!spliced && (s == iL || (iL < 0 && previous == a1))) {
            // Meeting the last cut point first means that this side of the border runs against the
            // cut, so the cut is taken backward.
            splice(false);
            s = iF >= 0 ? iF : a0;
            addLine(s);
            spliced = true;
        } else {
            addPoint(s);
            addLine(s);
        }
        if (s == start)
            break;
        previous = s;
    }
    return names;
}

void CICMasterOperatorMultipleCutDetal::WriteOperator()
{
    if (!IsComplete())
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    CICDetalContourDraft* border = Border();
    if (border == nullptr || border->GetPointRecordCount() < 2)
        throw CICMasterException(IDS_NOT_A_PIECE, m_strPiece);
    const double near = draft->GetNearDistance();
    CICDraftObject* first = FindObject(m_arInputs[FIRST_CUT]);
    CICDraftObject* last = FindObject(m_arInputs[m_nInputCount - 1]);
    const CICGeomPoint* pf = PointGeom(first);
    const CICGeomPoint* pl = PointGeom(last);
    if (pf == nullptr || pl == nullptr)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    int a0 = -1, a1 = -1;
    DistanceTo(*border, *pf, &a0);
    if (DistanceTo(*border, *pl, &a1) > near)
        m_interp.RaiseInterpreterError(m_nInputCount - 1, IDS_NOT_ON_BORDER, last->GetName(), m_strPiece);
    // A negative index means that the cut ends within a border line, and WalkPiece then goes by a0
    // or a1 instead.
    const int iF = border->FindPointRecordIndex(first->GetRecord());
    const int iL = border->FindPointRecordIndex(last->GetRecord());

    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});
    CICDetalContourDraft c1, c2;
    c1.SetDraft(draft);
    c2.SetDraft(draft);
    const QString& name1 = m_arInputs[1];
    const QString& name2 = m_arInputs[2];
    // The call fills c1 as well as giving the row its names, so both walks must run before notches
    // are measured against c1 and c2.
    rows.push_back({OP_PIECE, Items(name1, WalkPiece(m_nFirstInner, iF, iL, a0, a1, c1))});
    rows.push_back({OP_PIECE, Items(name2, WalkPiece(m_nSecondInner, iF, iL, a0, a1, c2))});
    for (CICDetalContourDraft* c : {&c1, &c2}) {
        c->SetKind(std::make_unique<CICDetalKindMark>().get());
        c->UpdateLineParams(0);
    }
    QStringList n1, n2, s1, s2;
    for (int i = 0; i < border->GetNotchPointCount(); ++i) {
        const CICGeomPoint* p = PointGeom(draft->GetObjectOf(border->GetNotchPointRecord(i)));
        if (p == nullptr)
            continue;
        const QString name = NameOf(draft, border->GetNotchPointRecord(i));
        // The two tests are independent: a notch within reach of both contours goes to both
        // pieces, and one near neither goes to none.
        if (DistanceTo(c1, *p) < near)
            n1 << name;
        if (DistanceTo(c2, *p) < near)
            n2 << name;
    }
    // The smaller count is used so that a start is read only together with its end. The start
    // point alone decides which piece gets the pair.
    const int slants = std::min(border->GetObliqueNotchCount(), border->GetObliqueNotchEndCount());
    for (int i = 0; i < slants; ++i) {
        const CICGeomPoint* p = PointGeom(draft->GetObjectOf(border->GetObliqueNotchRecord(i)));
        if (p == nullptr)
            continue;
        const QStringList pair {NameOf(draft, border->GetObliqueNotchRecord(i)),
                                NameOf(draft, border->GetObliqueNotchEndRecord(i))};
        if (DistanceTo(c1, *p) < near)
            s1 << pair;
        if (DistanceTo(c2, *p) < near)
            s2 << pair;
    }
    if (!n1.isEmpty())
        rows.push_back({OP_NOTCHES, Items(name1, n1)});
    if (!n2.isEmpty())
        rows.push_back({OP_NOTCHES, Items(name2, n2)});
    if (!s1.isEmpty())
        rows.push_back({OP_SLANT_NOTCHES, Items(name1, s1)});
    if (!s2.isEmpty())
        rows.push_back({OP_SLANT_NOTCHES, Items(name2, s2)});
    rows.push_back({-1, EndText()});
    // The scratch contours refer to the draft's records only.
    c1.ClearAndDetach();
    c2.ClearAndDetach();
    WriteBlock(rows);
}

// ============================================================== facing

CICMasterOperatorMultipleObtach::CICMasterOperatorMultipleObtach(CICInterpretator& interpreter,
                                                                 CICInterpreterDocument* document,
                                                                 CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleObtach::InitOperands();
}

void CICMasterOperatorMultipleObtach::InitOperands()
{
    First(10, IDS_PIECE)
        ->NextOperand(15, IDS_NEW_NAME)
        ->NextOperand(6, IDS_START)
        ->NextOperand(6, IDS_END)
        ->NextOperand(22, IDS_WIDTH);
    m_strPiece.clear();
    m_nStartIndex = m_nEndIndex = -1;
    m_dStartWidth = m_dEndWidth = 0.0;
}

void CICMasterOperatorMultipleObtach::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    int index = -1;
    if (n == 1) {
        if (FindObject(text) != nullptr)
            m_interp.RaiseInterpreterError(n, IDS_PIECE_EXISTS, text);
    } else if (n == 2 || n == 3) {
        if (OutlineWith(FindDetal(m_strPiece), FindObject(text), &index) == nullptr)
            m_interp.RaiseInterpreterError(n, IDS_NOT_ON_CONTOUR, text, m_strPiece);
    } else if (n == 4) {
        CICCalculator& calculator = m_interp.Calculator();
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        m_dStartWidth = -calculator.CalculateScaled(colon < 0 ? text : text.left(colon));
        m_dEndWidth = colon < 0 ? m_dStartWidth : -calculator.CalculateScaled(text.mid(colon + 1));
    }
    if (n == 2)
        m_nStartIndex = index;
    else if (n == 3)
        m_nEndIndex = index;
    // Read before the walk: the last answer writes the block.
    if (n == 0)
        m_strPiece = text;
    CICMasterOperatorMultiple::AcceptInput(text);
    if (n == 0 && m_nInputCount == 1)
        AppendInputText(kv::FormatStr(IDS_PROPOSED_NAME, m_strPiece));
}

// Learns the names by running the operator for real between a fix point and an undo. Both on
// success and on a CICException the draft is undone and rebuilt before control goes back to
// WriteOperator.
void CICMasterOperatorMultipleObtach::PreviewParallel(const QString& operand, QStringList* points, QStringList* lines)
{
    CICDraft* draft = Draft();
    auto* definition = dynamic_cast<CICOperatorDefinitionEx*>(m_interp.FindOperatorDefinition(OP_PARALLEL));
    if (draft == nullptr || definition == nullptr)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    const int before = draft->GetNumRecords();
    draft->SetRollbackFixPoint();
    try {
        m_interp.ExecuteOperatorLine(definition, operand, 1);
        if (definition->m_execute)
            definition->m_execute(m_interp);
        else if (definition->m_build)
            definition->m_build(m_interp, nullptr);
        // The operator's new objects are the records past the old count. Their names are collected
        // now, because the undo takes the records away.
        for (int row = before; row < draft->GetNumRecords(); ++row) {
            CICDraftObject* object = draft->GetObjectAt(row);
            if (object != nullptr && object->IsPoint())
                *points << object->GetName();
            else if (object != nullptr && object->IsLine())
                *lines << object->GetName();
        }
    } catch (const CICException& e) {
        draft->UndoToFixPoint();
        draft->RecreateBaseDraft();
        throw CICMasterException(e.GetErrorMessage().left(1024));
    }
    draft->UndoToFixPoint();
    draft->RecreateBaseDraft();
}

void CICMasterOperatorMultipleObtach::WriteOperator()
{
    CICDraft* draft = Draft();
    CICDetalDraft* piece = FindDetal(m_strPiece);
    CICDetalContourDraft* outline = piece != nullptr
        ? dynamic_cast<CICDetalContourDraft*>(piece->GetDetal().GetBorder())
        : nullptr;
    if (m_nInputCount < 5 || outline == nullptr || m_nStartIndex < 0 || m_nEndIndex < 0)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    const QString& newName = m_arInputs[1];
    const QString& p1 = m_arInputs[2];
    const QString& p2 = m_arInputs[3];
    const QString& width = m_arInputs[4];
    const QString title = m_strTitle + QLatin1Char(' ') + newName;
    const qsizetype colon = width.indexOf(QLatin1Char(':'));
    QString offset, extension;
    // The parentheses keep an expression whole under the minus and the factor: a+b gives -(a+b)
    // and 3*(a+b). For 2:3 the offset is -(2):-(3) and the extension 2*((2)+(3)), that is 10.
    if (colon < 0) {
        offset = kv::Sprintf(QStringLiteral("-(%s)"), width);
        extension = kv::Sprintf(QStringLiteral("3*(%s)"), width);
    } else {
        const QString w1 = width.left(colon), w2 = width.mid(colon + 1);
        offset = kv::Sprintf(QStringLiteral("-(%s):-(%s)"), w1, w2);
        extension = kv::Sprintf(QStringLiteral("2*((%s)+(%s))"), w1, w2);
    }
    const QString letters = FreeLetterName(PieceObjectNames(piece));
    // The same text serves the preview and the written row, so that the names collected in q and l
    // are the ones the later rows refer to.
    const QString parallel = QStringList({m_strPiece, letters, offset, p1, p2}).join(QLatin1Char(' '));
    QStringList q, l;
    PreviewParallel(parallel, &q, &l);
    // The result must be an open chain with one line between neighbouring points: 3 points need 2
    // lines. The l[j - 1] below relies on it.
    if (q.size() < 2 || l.size() != q.size() - 1)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    const int lines = outline->GetLineCount();
    // Line i leaves point i, so a arrives at the start point and b leaves the end point. For start
    // index 0 the line before it is the last one, lines - 1.
    const QString a = NameOf(draft, outline->GetLineRecord(m_nStartIndex > 0 ? m_nStartIndex - 1 : lines - 1));
    const QString b = NameOf(draft, outline->GetLineRecord(m_nEndIndex));
    const QString q0 = q.front(), qm = q.back(), l0 = l.front(), lk = l.back();
    const QString q1 = q.value(1), qm1 = q.value(q.size() - 2);

    std::vector<Row> rows;
    rows.push_back({-1, title + QLatin1Char(' ') + kv::LoadStr(IDS_BLOCK_BEGIN)});
    rows.push_back({OP_PARALLEL, parallel});
    // Moves one end of the chain onto the neighbouring border line: the chain's line is extended,
    // its end point made anew where it crosses that border line, and the line bounded again. The
    // deletion must come before the crossing row, which reuses the point's name.
    const auto end = [&rows, &extension](const QString& line, const QString& point, const QString& across,
                                         const QString& keep) {
        rows.push_back({OP_EXTEND, Items(line, {point, extension})});
        rows.push_back({OP_DELETE, point});
        rows.push_back({OP_CROSSING, Items(point, {across, line, QStringLiteral("1")})});
        rows.push_back({OP_BOUND, Items(line, {point, keep})});
    };
    end(l0, q0, a, q1);
    end(lk, qm, b, qm1);
    QStringList items;
    const int points = outline->GetPointRecordCount();
    // Runs in outline order, past index 0 if need be: with 4 points, start 3 and end 1 give 3, 0,
    // 1. The line added with the end point is b, which leads over to the new chain. The guard
    // bounds the loop if the end index is not met.
    for (int i = m_nStartIndex, guard = 0; guard <= points; i = (i + 1) % points, ++guard) {
        items << NameOf(draft, outline->GetPointRecord(i)) << NameOf(draft, outline->GetLineRecord(i % lines));
        if (i == m_nEndIndex)
            break;
    }
    // The chain is taken backward to return to the start: 3 points give q2 l1 q1 l0 q0, and a then
    // closes the contour.
    for (qsizetype j = q.size() - 1; j >= 0; --j) {
        items << q[j];
        if (j > 0)
            items << l[j - 1];
    }
    items << a;
    rows.push_back({OP_PIECE, Items(newName, items)});
    rows.push_back({-1, title + QLatin1Char(' ') + kv::LoadStr(IDS_BLOCK_END)});
    WriteBlock(rows);
}
