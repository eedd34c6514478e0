/*
 * Turns operands gathered one by one into a block of algorithm rows that transfers pieces or
 * reverses an attach. AcceptInput checks an operand, passes it to the base class and keeps the
 * side data in step with the input count. WriteOperator collects its rows in a local list and
 * calls WriteBlock last, so an error while they are built writes nothing. The manual transfer and
 * the one with an allowance share one path and differ in their leading operands; the automatic
 * transfer packs chosen pieces onto a new sheet. The reverse attach starts from the row that made
 * its first object.
 */
#include "masters/mastertransfer.h"

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geomobject.h"
#include "geometry/units.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "output/batchmarker.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/nametemplet.h"
#include "settings/paramscommon.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds in internal units; they are divided by the unit factor only where a number becomes text.
struct Extent
{
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
};

// GetExtent takes the upper Y before the lower one, unlike the X pair. Swapping the two would turn
// heights such as maxY - minY negative.
Extent PieceExtent(const CICDetalDraft* piece)
{
    Extent e;
    piece->GetDetal().GetExtent(&e.minX, &e.maxX, &e.maxY, &e.minY, 0);
    return e;
}

// The bounds of the contour alone, which may differ from those of the whole piece. A piece without
// a border falls back to its full extent.
Extent BorderExtent(const CICDetalDraft* piece)
{
    Extent e;
    if (const CICDetalContour* border = piece->GetDetal().GetBorder())
        border->GetExtent(&e.minX, &e.maxX, &e.maxY, &e.minY, 0);
    else
        e = PieceExtent(piece);
    return e;
}

// The factor, name and decimals of the draft's unit.
void DraftUnit(CICDraft* draft, double* factor, QString* name, int* decimals)
{
    // The denomination counts from one and the unit code from zero: a denomination of 3 gives code
    // 2. Without a draft code 0 is used.
    const int code = draft != nullptr ? int(std::lround(draft->GetDenomination())) - 1 : 0;
    GetUnitInfo(code, factor, name, decimals);
}

// A value in the draft's unit with its decimals, no leading blanks.
QString UnitText(double value, int decimals)
{
    const QString text = kv::Sprintf(QStringLiteral("%.*f"), decimals, value).trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

// ============================================================ piece transfer

CICMasterOperatorMultipleCopyDetals::CICMasterOperatorMultipleCopyDetals(CICInterpretator& interpreter,
                                                                         CICInterpreterDocument* document,
                                                                         CICMasterHost* host)
    : CICMasterOperatorMultipleCopyDetals(interpreter, document, host, kv::LoadStr(IDS_TITLE), 0)
{
    CICMasterOperatorMultipleCopyDetals::InitOperands();
}

// For a master with operands ahead of the pairs. It sets up no operands, so the derived
// constructor has to call its own InitOperands.
CICMasterOperatorMultipleCopyDetals::CICMasterOperatorMultipleCopyDetals(CICInterpretator& interpreter,
                                                                         CICInterpreterDocument* document,
                                                                         CICMasterHost* host, const QString& title,
                                                                         int leading)
    : CICMasterOperatorMultiple(interpreter, document, host, title), m_nLeading(leading)
{
}

// A position loops back to the next piece, so the two alternate until an empty input ends the
// list. AcceptTransfer tells them apart by parity alone, so the loop must keep exactly these two
// operands.
void CICMasterOperatorMultipleCopyDetals::InitOperands()
{
    First(10, IDS_PICK_PIECE)->NextOperand(22, IDS_NEW_POSITION)->LoopBack(1);
    m_nLeading = 0;
}

// Complete means at least one whole pair after the leading operands. With three of those, 5 inputs
// give k = 2 and pass, 4 give k = 1 and fail. A single input gives k = -2, which is even too,
// hence the test for k > 0.
int CICMasterOperatorMultipleCopyDetals::IsComplete() const
{
    const int k = m_nInputCount - m_nLeading;
    return k > 0 && k % 2 == 0 ? 1 : 0;
}

void CICMasterOperatorMultipleCopyDetals::AcceptInput(const QString& input)
{
    AcceptTransfer(input.trimmed());
}

// Handles one input of the repeating pair for both transfer masters. An even k expects a piece or
// a sheet, an odd k its new position, and an empty text after a whole pair ends the input.
// Positions are rewritten as "x:y" before the base class stores them, because StepBack recognises
// them by the colon.
void CICMasterOperatorMultipleCopyDetals::AcceptTransfer(const QString& input)
{
    QString text = input;
    const int k = m_nInputCount - m_nLeading;
    if (k > 0 && k % 2 == 0 && text.isEmpty()) {
        WriteOperator();
        return;
    }
    if (k % 2 == 0) {
        TakePick(text);
    } else {
        CICCalculator& calculator = m_interp.Calculator();
        const QChar separator = calculator.GetSeparator();
        // With ";" as the separator, "V(12;34)" has it at index 4, so mid(2, 2) gives 12 and
        // mid(5, 2) gives 34. A text of another shape is taken as typed offsets.
        const bool mouse = text.size() > 3 && text.at(1) == QLatin1Char('(') && text.endsWith(QLatin1Char(')'))
            && text.indexOf(separator, 2) > 2;
        double x = 0.0, y = 0.0;
        if (mouse) {
            const qsizetype s = text.indexOf(separator, 2);
            x = kv::ParseDouble(text.mid(2, s - 2));
            y = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2));
        }
        // V only drags the outline: it returns before the base class is reached, so no input is
        // counted and the position is still awaited.
        if (mouse && text.startsWith(QLatin1Char('V'))) {
            double dx = 0.0, dy = 0.0;
            OffsetAt(x, y, &dx, &dy);
            MoveOutline(dx, dy);
            return;
        }
        // L fixes the position. The moved outline gets the current sheet's record, and the offsets
        // are written in the draft's unit: with a factor of 10 and one decimal, dx = 253 becomes
        // "25.3".
        if (mouse && text.startsWith(QLatin1Char('L'))) {
            double dx = 0.0, dy = 0.0;
            OffsetAt(x, y, &dx, &dy);
            MoveOutline(dx, dy);
            CICDraft* draft = Draft();
            CICSheet* sheet = draft != nullptr ? draft->GetCurrentSheet() : nullptr;
            if (sheet != nullptr && !m_arMovingStarts.empty()) {
                const auto& temp = GetTempObjects();
                for (size_t i = size_t(m_arMovingStarts.back()); i < temp.size(); ++i)
                    temp[i]->SetRecord(draft, sheet->GetRecord());
            }
            if (m_pHost != nullptr)
                m_pHost->InvalidateDraftViews();
            double factor = 1.0;
            int decimals = 0;
            DraftUnit(draft, &factor, nullptr, &decimals);
            const QString tx = UnitText(dx / factor, decimals);
            const QString ty = UnitText(dy / factor, decimals);
            text = tx + QLatin1Char(':') + ty;
            SetPickOffsets(tx, ty);
        } else {
            // Typed offsets are kept as typed once they calculate.
            const qsizetype colon = text.indexOf(QLatin1Char(':'));
            QString tx = (colon < 0 ? text : text.left(colon)).trimmed();
            QString ty = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
            if (tx.isEmpty())
                tx = QStringLiteral("0");
            if (ty.isEmpty())
                ty = QStringLiteral("0");
            // The results are dropped; the calls only let a bad expression fail before the offsets
            // are stored. A missing half is "0" by now, so "5" becomes "5:0" and ":7" becomes
            // "0:7".
            calculator.CalculateScaled(tx);
            calculator.CalculateScaled(ty);
            text = tx + QLatin1Char(':') + ty;
            SetPickOffsets(tx, ty);
        }
    }
    const int before = m_nInputCount;
    try {
        CICMasterOperatorMultiple::AcceptInput(text);
    } catch (...) {
        // A refused piece takes its pick back with it.
        if (k % 2 == 0 && m_nInputCount == before)
            DropLastPick();
        throw;
    }
    if ((m_nInputCount - m_nLeading) % 2 == 1) {
        SetPickMode(16);
        if (CICDraft* draft = Draft())
            draft->ShowSheetTab(draft->GetCurrentSheet());
    }
}

// The checks throw before any member changes, so a refused text leaves nothing behind. A sheet
// stands for those of its pieces not taken yet, which keeps m_arPieces free of duplicates. The
// pick count and both start indexes are pushed once per pick and must be popped together in
// DropLastPick.
void CICMasterOperatorMultipleCopyDetals::TakePick(const QString& text)
{
    CICDraft* draft = Draft();
    CICDraftObject* object = FindObject(text);
    if (draft == nullptr || object == nullptr)
        throw CICMasterException(IDS_NOT_A_PIECE, text);
    std::vector<CICDetalDraft*> taken;
    if (auto* sheet = dynamic_cast<CICSheet*>(object)) {
        std::vector<CICDraftObject*> pieces;
        draft->CollectDetalsOnSheet(pieces, sheet);
        for (CICDraftObject* piece : pieces)
            if (!m_arPieces.contains(piece->GetName()))
                taken.push_back(static_cast<CICDetalDraft*>(piece));
        if (taken.empty())
            throw CICMasterException(IDS_SHEET_DONE, text);
    } else if (auto* piece = dynamic_cast<CICDetalDraft*>(object)) {
        if (m_arPieces.contains(text))
            throw CICMasterException(IDS_PIECE_DONE, text);
        taken.push_back(piece);
    } else {
        throw CICMasterException(IDS_NOT_A_PIECE, text);
    }
    // The outline is dragged by its centre: the pointer starts there.
    if (m_pHost != nullptr)
        m_pHost->CentrePointerOnDraftView();
    m_nPiecesInPick = int(taken.size());
    m_arPickCounts.push_back(m_nPiecesInPick);
    bool first = true;
    for (CICDetalDraft* piece : taken) {
        m_arPieces << piece->GetName();
        const Extent e = PieceExtent(piece);
        // The bounds grow over all pieces of the pick, since a sheet is dragged as one outline.
        // The first piece sets them outright, or the previous pick's bounds would be mixed in.
        if (first) {
            m_dMinX = e.minX;
            m_dMaxX = e.maxX;
            m_dMinY = e.minY;
            m_dMaxY = e.maxY;
            first = false;
        } else {
            m_dMinX = std::min(m_dMinX, e.minX);
            m_dMaxX = std::max(m_dMaxX, e.maxX);
            m_dMinY = std::min(m_dMinY, e.minY);
            m_dMaxY = std::max(m_dMaxY, e.maxY);
        }
    }
    // The outline stays at the old place and a second one follows the
    // mouse; the moving one belongs to no record until the click.
    m_arPickStarts.push_back(int(GetTempObjects().size()));
    // Pass 0 stores the outline that stays, pass 1 the one that moves. Two pieces of four lines
    // each, on an empty list, give pick start 0 and moving start 8: objects 8 to 15 follow the
    // mouse, while dropping the pick removes everything from 0 on.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            m_arMovingStarts.push_back(int(GetTempObjects().size()));
        for (CICDetalDraft* piece : taken) {
            CICDraftObjectArray copies;
            piece->CopyBorderLines(&copies);
            for (auto& copy : copies) {
                if (dynamic_cast<CICDraftGeomObject*>(copy.get()) == nullptr)
                    continue;
                if (pass == 1)
                    copy->SetRecord(draft, nullptr);
                AddTempObject(std::move(copy));
            }
        }
    }
    // The moving copies still lie on the originals, so the shown offset starts at zero.
    m_dShownX = m_dShownY = 0.0;
    SetPickMode(16);
}

// The offset that brings the centre of the picked bounds to the pointer. The size is rounded and
// then halved as an integer: bounds from 10 to 111 give 101 / 2 = 50, so x = 100 gives dx = 100 -
// 10 - 50 = 40.
void CICMasterOperatorMultipleCopyDetals::OffsetAt(double x, double y, double* dx, double* dy) const
{
    const long w = std::lround(m_dMaxX - m_dMinX) / 2;
    const long h = std::lround(m_dMaxY - m_dMinY) / 2;
    *dx = x - m_dMinX - double(w);
    *dy = y - m_dMinY - double(h);
}

// Takes the total offset from the old place, not a step: if 30 is shown and 40 is asked for, the
// geometry moves by 10. Only the last pick moves, because its moving copies are at the end of the
// list.
void CICMasterOperatorMultipleCopyDetals::MoveOutline(double dx, double dy)
{
    if (m_arMovingStarts.empty())
        return;
    const auto& temp = GetTempObjects();
    for (size_t i = size_t(m_arMovingStarts.back()); i < temp.size(); ++i) {
        // Temporary objects are addressed by negative numbers: entry 0 is -1, entry 4 is -5. The
        // erase message goes out while the geometry is still at its old place, the draw message
        // once it has moved.
        const int index = -int(i) - 1;
        if (m_pHost != nullptr)
            m_pHost->SendMessageToDraftViews(WM_ERASE_OBJECT, 0, index);
        if (CICGeomObject* geom = temp[i]->GetGeom())
            geom->Move(dx - m_dShownX, dy - m_dShownY);
        if (m_pHost != nullptr)
            m_pHost->SendMessageToDraftViews(WM_DRAW_OBJECT, 0, index);
    }
    m_dShownX = dx;
    m_dShownY = dy;
}

// Gives the pieces of the last pick one common offset. m_arX and m_arY run parallel to m_arPieces
// and are padded to its length first; with five pieces, three of them in the pick, entries 2 to 4
// are set and earlier picks keep theirs.
void CICMasterOperatorMultipleCopyDetals::SetPickOffsets(const QString& x, const QString& y)
{
    while (m_arX.size() < m_arPieces.size()) {
        m_arX << QStringLiteral("0");
        m_arY << QStringLiteral("0");
    }
    for (qsizetype i = std::max<qsizetype>(0, m_arPieces.size() - m_nPiecesInPick); i < m_arPieces.size(); ++i) {
        m_arX[i] = x;
        m_arY[i] = y;
    }
}

// Undoes TakePick and, if a position was given, SetPickOffsets. The offset lists are cut only when
// longer than the piece list, because a pick still waiting for its position has no entries there
// yet.
void CICMasterOperatorMultipleCopyDetals::DropLastPick()
{
    if (m_arPickStarts.empty())
        return;
    RemoveTempObjectsFrom(size_t(m_arPickStarts.back()));
    m_arPickStarts.pop_back();
    m_arMovingStarts.pop_back();
    const int count = m_arPickCounts.back();
    m_arPickCounts.pop_back();
    m_arPieces.resize(std::max<qsizetype>(0, m_arPieces.size() - count));
    if (m_arX.size() > m_arPieces.size()) {
        m_arX.resize(m_arPieces.size());
        m_arY.resize(m_arPieces.size());
    }
    m_nPiecesInPick = m_arPickCounts.empty() ? 0 : m_arPickCounts.back();
}

// Only the transfer with an allowance renames: its second input is replaced by its third wherever
// it occurs, so "A_" and "B_" turn "A_back" into "B_back". Otherwise the piece's own name is the
// target.
QString CICMasterOperatorMultipleCopyDetals::CopyName(const QString& piece) const
{
    QString name = piece;
    if (m_nLeading == 3 && !m_arInputs.value(1).isEmpty())
        name.replace(m_arInputs[1], m_arInputs.value(2));
    return name;
}

void CICMasterOperatorMultipleCopyDetals::StepBack()
{
    if (m_nInputCount > m_nLeading) {
        // A position goes back with its piece, so the whole pair leaves;
        // a sheet's pick leaves as a whole.
        const bool position = m_arInputs.value(m_nInputCount - 1).contains(QLatin1Char(':'));
        DropLastPick();
        if (m_pHost != nullptr)
            m_pHost->InvalidateDraftViews();
        StepBackOver(position ? 2 : 1);
        return;
    }
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    CICMasterOperatorMultiple::StepBack();
}

// The inputs leave only names and offsets behind, so each piece is looked up again here, and one
// that is gone stops the whole block. A sheet's pick becomes one row per piece, all with the same
// offsets.
void CICMasterOperatorMultipleCopyDetals::WriteOperator()
{
    if (!IsComplete() || m_arPieces.isEmpty())
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    const bool cda = m_nLeading == 3;
    const QString separator = cda ? QStringLiteral("  ") : QStringLiteral(" ");
    const QString allowance = cda ? m_arInputs[0] : QStringLiteral("0");
    std::vector<Row> rows;
    rows.push_back({-1, BeginText(separator)});
    // The renamed copies' names are taken before any letters are chosen.
    QSet<QString> planned;
    for (const QString& name : m_arPieces)
        planned.insert(CopyName(name));
    for (qsizetype i = 0; i < m_arPieces.size(); ++i) {
        const QString& name = m_arPieces[i];
        CICDetalDraft* piece = FindDetal(name);
        if (piece == nullptr)
            throw CICMasterException(IDS_NOT_A_PIECE, name);
        const QStringList objects = PieceObjectNames(piece);
        const QString copies = FreeLetterName(objects, &planned);
        const QString newName = CopyName(name);
        rows.push_back({OP_COPY_PIECE, QStringList({newName, name, copies, m_arX.value(i, QStringLiteral("0")),
                                                    m_arY.value(i, QStringLiteral("0"))})
                                           .join(separator)});
        if (cda && allowance != QStringLiteral("0")) {
            // The seam names the copies' points and lines on.
            QStringList copied;
            for (const QString& object : objects)
                copied << object + copies;
            const QString seam = FreeLetterName(copied, &planned);
            QString first;
            const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
            if (border != nullptr && border->GetPointRecordCount() > 0)
                if (const CICDraftObject* point = draft->GetObjectOf(border->GetPointRecord(0)))
                    first = point->GetName();
            // The seam row refers to the copy, so the point's name is built as the copy will carry
            // it, with the letters added: "P1" with the letters "k" gives "P1k".
            const QString start = first + copies;
            rows.push_back({CICMasterOperatorMultipleCDA::OP_SEAM,
                            QStringList({newName, seam, QStringLiteral("0"), start, allowance, start}).join(separator)});
        }
    }
    rows.push_back({-1, EndText(separator)});
    WriteBlock(rows);
}

// ================================================== transfer with allowance

CICMasterOperatorMultipleCDA::CICMasterOperatorMultipleCDA(CICInterpretator& interpreter,
                                                           CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterOperatorMultipleCopyDetals(interpreter, document, host, kv::LoadStr(IDS_TITLE), 3)
{
    CICMasterOperatorMultipleCDA::InitOperands();
}

// These operands are read by position: WriteOperator takes the allowance from index 0, CopyName
// the replaced and replacing texts from 1 and 2. Another leading operand would mean changing
// m_nLeading, the tests for 3 and those indexes together.
void CICMasterOperatorMultipleCDA::InitOperands()
{
    First(21, IDS_ALLOWANCE)
        ->NextOperand(13, IDS_REPLACED)
        ->NextOperand(13, IDS_REPLACING)
        ->NextOperand(10, CICMasterOperatorMultipleCopyDetals::IDS_PICK_PIECE)
        ->NextOperand(22, CICMasterOperatorMultipleCopyDetals::IDS_NEW_POSITION)
        ->LoopBack(1);
    m_nLeading = 3;
}

void CICMasterOperatorMultipleCDA::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    if (m_nInputCount >= 3) {
        AcceptTransfer(text);
        return;
    }
    CICMasterOperatorMultiple::AcceptInput(text);
    // A count of 1 or 2 means that the replaced or the replacing text comes next; its input begins
    // with an underscore.
    if (m_nInputCount == 1 || m_nInputCount == 2)
        AppendInputText(QStringLiteral("_"));
}

void CICMasterOperatorMultipleCDA::WriteOperator()
{
    CICMasterOperatorMultipleCopyDetals::WriteOperator();
}

// ==================================================== automatic transfer

CICMasterOperatorMultipleAutoCopyDetal::CICMasterOperatorMultipleAutoCopyDetal(CICInterpretator& interpreter,
                                                                               CICInterpreterDocument* document,
                                                                               CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleAutoCopyDetal::InitOperands();
}

// Six operands without a loop, which AcceptInput and WriteOperator address by index 0 to 5.
void CICMasterOperatorMultipleAutoCopyDetal::InitOperands()
{
    First(18, IDS_SHEET_NAME)
        ->NextOperand(30, IDS_SOURCE_SHEET)
        ->NextOperand(21, IDS_HEIGHT)
        ->NextOperand(21, IDS_GAP)
        ->NextOperand(23, IDS_COPY_OR_MOVE)
        ->NextOperand(14, IDS_TEMPLATE);
    m_dTallest = 0.0;
    m_strTallest.clear();
    m_bCopy = 0;
}

// The name is added after the base class has reset, as a proposal for the first operand. An empty
// name from the templates proposes nothing.
int CICMasterOperatorMultipleAutoCopyDetal::Reset()
{
    CICMasterOperatorMultiple::Reset();
    if (CICNameTemplet* templates = GetNameTemplates()) {
        const QString name = templates->NextSheetName();
        if (!name.isEmpty())
            AppendInputText(name);
    }
    if (m_pHost != nullptr)
        m_pHost->FocusInputLine();
    return 1;
}

// Has to run after every change of m_arSelected, because the height check and its message read the
// result. The first chosen piece counts whatever its height; with nothing chosen the height is 0
// and the name empty.
void CICMasterOperatorMultipleAutoCopyDetal::FindTallest()
{
    m_dTallest = 0.0;
    m_strTallest.clear();
    CICDraft* draft = Draft();
    for (size_t i = 0; draft != nullptr && i < m_arRows.size(); ++i) {
        const auto* piece = dynamic_cast<const CICDetalDraft*>(draft->GetObjectAt(m_arRows[i]));
        if (piece == nullptr || !m_arSelected[i])
            continue;
        const Extent e = BorderExtent(piece);
        if (m_strTallest.isEmpty() || e.maxY - e.minY > m_dTallest) {
            m_dTallest = e.maxY - e.minY;
            m_strTallest = piece->GetName();
        }
    }
}

// Only builds the text; the callers do the comparison.
QString CICMasterOperatorMultipleAutoCopyDetal::HeightTooSmall(double height)
{
    double factor = 1.0;
    QString unit;
    int decimals = 0;
    DraftUnit(Draft(), &factor, &unit, &decimals);
    return kv::FormatStr(IDS_HEIGHT_TOO_SMALL, m_arInputs.value(0), decimals, height / factor, unit, m_strTallest,
                         decimals, m_dTallest / factor, unit);
}

// Computed numbers wait in locals until the base class has counted the input, so a refused height
// or gap leaves the members as they were.
void CICMasterOperatorMultipleAutoCopyDetal::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    CICDraft* draft = Draft();
    CICCalculator& calculator = m_interp.Calculator();
    double height = m_dHeight, gap = m_dGap;
    switch (n) {
    case 1: {
        const CICSheet* sheet = draft != nullptr ? draft->FindSheetByName(text) : nullptr;
        if (sheet != nullptr) {
            // The rows are not limited to the source sheet; its pieces merely start out chosen,
            // which lets ChooseDrawKind offer the others too. m_arSelected runs parallel to
            // m_arRows.
            draft->GetDetalRowsInOrder(m_arRows);
            m_arSelected.assign(m_arRows.size(), 0);
            for (size_t i = 0; i < m_arRows.size(); ++i)
                m_arSelected[i] = draft->GetSheetObject(draft->GetRecordPtr(m_arRows[i])) == sheet ? 1 : 0;
            FindTallest();
        }
        break;
    }
    case 2:
        height = calculator.CalculateScaled(text);
        // The margin refuses a height merely equal to the tallest piece: with both at 50 the test
        // is 50.0001 > 50, while 50.01 is accepted.
        if (m_dTallest + 0.0001 > height)
            throw CICParseException(GetTitle(), text, HeightTooSmall(height), QString(), 0);
        break;
    case 3: gap = calculator.CalculateScaled(text); break;
    default: break;
    }
    if (n >= 5) {
        // The last operand: the walk writes the block and this master goes.
        CICMasterOperatorMultiple::AcceptInput(text);
        // Returns without touching a member, since the object may no longer exist.
        return;
    }
    CICMasterOperatorMultiple::AcceptInput(text);
    if (m_nInputCount == n)
        return;
    switch (n) {
    case 0: m_strSheetName = text; break;
    case 2: m_dHeight = height; break;
    case 3: m_dGap = gap; break;
    case 4: m_bCopy = text == QStringLiteral("1") ? 1 : 0; break;
    default: break;
    }
    if (m_nInputCount == 1 && draft != nullptr)
        if (const CICSheet* current = draft->GetCurrentSheet())
            AppendInputText(current->GetName());
    // Moving keeps the names and needs no template, so a dash fills the last operand. The nested
    // call takes the branch for n >= 5, which writes the block; nothing may follow it here.
    if (m_nInputCount == 5 && !m_bCopy)
        AcceptInput(QStringLiteral("-"));
}

// Needs the rows gathered with the source sheet and does nothing before that. Cancelling the list
// keeps the choice as it was.
void CICMasterOperatorMultipleAutoCopyDetal::ChooseDrawKind()
{
    CICDraft* draft = Draft();
    if (m_pHost == nullptr || draft == nullptr || m_arRows.empty())
        return;
    QStringList names;
    for (int row : m_arRows)
        names << draft->GetNameAt(row);
    std::vector<int> checked = m_arSelected;
    if (!m_pHost->ChooseSeveral(kv::LoadStr(IDS_CHOOSE_PIECE), names, &checked))
        return;
    checked.resize(m_arRows.size(), 0);
    const std::vector<int> before = m_arSelected;
    m_arSelected = checked;
    FindTallest();
    // Once the height is taken, a taller piece would stick out of the new
    // sheet: the choice is refused as the height would be.
    if (m_nInputCount > 2 && m_dTallest + 0.0001 > m_dHeight) {
        kv::MessageBox(HeightTooSmall(m_dHeight), kv::MsgIconError);
        // The tallest piece is found again for the restored choice, or later height checks would
        // still use the refused one.
        m_arSelected = before;
        FindTallest();
    }
}

// Packs the border rectangles and then turns their places into piece positions. Selected entries
// that are no pieces are skipped, so the packer's indexes are not those of m_arRows.
void CICMasterOperatorMultipleAutoCopyDetal::WriteOperator()
{
    CICDraft* draft = Draft();
    if (draft == nullptr || m_nInputCount < 5)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    double factor = 1.0;
    int decimals = 0;
    DraftUnit(draft, &factor, nullptr, &decimals);
    const QString title = GetTitle();
    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});

    CICBatchMarker packer;
    std::vector<CICDPoint> offsets;
    for (size_t i = 0; i < m_arRows.size(); ++i) {
        const auto* piece = dynamic_cast<const CICDetalDraft*>(draft->GetObjectAt(m_arRows[i]));
        if (piece == nullptr || !m_arSelected[i])
            continue;
        const Extent b = BorderExtent(piece);
        const Extent p = PieceExtent(piece);
        packer.Add(CICBatchMarkerDetalInfo(0, 0, CICDPoint(0, 0), CICDRect(0, b.maxY - b.minY, b.maxX - b.minX, 0),
                                           piece->GetName()));
        // The distance from the lower left corner of the border to the centre of the whole piece.
        // A piece from 0 to 100 with a border from 10 to 90 gives 50 - 10 = 40.
        offsets.emplace_back((p.maxX - p.minX) / 2 - (b.minX - p.minX), (p.maxY - p.minY) / 2 - (b.minY - p.minY));
    }
    // The sheet's height is given and its width follows from the packing, so the height goes in as
    // the packer's limit.
    packer.m_dWidthLimit = m_dHeight;
    packer.m_dGap = m_dGap;
    packer.Arrange(0, 0);
    // The gap is a margin on both sides: a gap of 10, a right edge of 480 and a factor of 10 give
    // (20 + 480) / 10 = 50.
    const QString width = kv::Sprintf(QStringLiteral("%.*f"), decimals, (2 * m_dGap + packer.GetBoundingRect().right) / factor);
    const QString height = kv::Sprintf(QStringLiteral("%.*f"), decimals, (2 * m_dGap + m_dHeight) / factor);
    rows.push_back({OP_SHEET, m_strSheetName + QLatin1Char(' ') + width + QLatin1Char(' ') + height});
    // The copies' names are taken before any letters are chosen.
    QSet<QString> planned;
    // When moving, m_bCopy ends the loop at once, as no new piece names arise.
    for (int k = 0; m_bCopy && k < packer.GetSize(); ++k)
        planned.insert(packer.GetAt(k).m_strName + m_arInputs.value(5));
    // Entry k of offsets fits only while the packer keeps the order of Add. The gap shifts the
    // layout off the sheet's edge: position 0, gap 10 and offset 40 give "5.0:0" at a factor of 10
    // and one decimal.
    for (int k = 0; k < packer.GetSize(); ++k) {
        const CICBatchMarkerDetalInfo& item = packer.GetAt(k);
        const QString x = kv::Sprintf(QStringLiteral("%.*f:0"), decimals,
                                      (item.m_ptPosition.x + m_dGap + offsets[size_t(k)].x) / factor);
        const QString y = kv::Sprintf(QStringLiteral("%.*f:0"), decimals,
                                      (item.m_ptPosition.y + m_dGap + offsets[size_t(k)].y) / factor);
        const QString& name = item.m_strName;
        const QString letters = FreeLetterName(PieceObjectNames(FindDetal(name)), &planned);
        const QString target = m_bCopy ? name + m_arInputs.value(5) : name;
        rows.push_back({OP_COPY_PIECE, QStringList({target, name, letters, x, y}).join(QLatin1Char(' '))});
    }
    rows.push_back({-1, EndText()});
    WriteBlock(rows);
}

// ======================================================= reverse attach

CICMasterOperatorMultipleAttachAgo::CICMasterOperatorMultipleAttachAgo(CICInterpretator& interpreter,
                                                                       CICInterpreterDocument* document,
                                                                       CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleAttachAgo::InitOperands();
}

// The first operand names one object of the attach to reverse, the later ones what is carried
// back. An m_nAttachRow of -1 means that no attach is chosen.
void CICMasterOperatorMultipleAttachAgo::InitOperands()
{
    First(9, IDS_FIRST_OBJECT)->NextOperand(46, IDS_FIRST_BACK)->AltOperand(46, IDS_NEXT_BACK)->LoopBack(0);
    m_nAttachRow = -1;
}

// Leaves the row's operands in the interpreter, where WriteOperator reads them; the caller has to
// clear them afterwards.
void CICMasterOperatorMultipleAttachAgo::ParseAttachRow()
{
    const CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (algorithm == nullptr || m_nAttachRow < 0 || m_nAttachRow >= algorithm->GetNumRecords())
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(OP_ATTACH), algorithm->GetOperandAt(m_nAttachRow), 0);
}

void CICMasterOperatorMultipleAttachAgo::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    CheckNotRepeated(1, text);
    if (n >= 1 && text.isEmpty()) {
        WriteOperator();
        return;
    }
    CICDraft* draft = Draft();
    const CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    CICDraftObject* object = FindObject(text);
    if (draft == nullptr || algorithm == nullptr || object == nullptr)
        throw CICException(IDS_MISSING, text);
    // An object with no record in the draft, or with a null row number, cannot be placed before or
    // after the attach and is refused.
    const int row = draft->GetRecordRowNum(object->GetRecord());
    if (row < 0 || draft->GetField(CICDraft::COL_NOP)->GetIsNull(draft->GetRecordPtr(row)))
        throw CICException(IDS_UNKNOWN, text);
    const int r = draft->GetNopAt(row);
    // A row outside the algorithm counts as operator 0 instead of being read past the end.
    const int c = r >= 0 && r < algorithm->GetNumRecords() ? algorithm->GetOperatorIdAt(r) : 0;
    const int a = m_nAttachRow;
    if (n == 0) {
        if (c != OP_ATTACH)
            throw CICException(IDS_NOT_ATTACH, text, r + 1);
        m_nAttachRow = r;
        // The row is parsed at once so that an unusable one is refused now and not when the block
        // is written. The operands themselves are needed only then, so they are cleared again.
        try {
            ParseAttachRow();
        } catch (...) {
            m_nAttachRow = -1;
            m_interp.ClearOperands();
            throw;
        }
        m_interp.ClearOperands();
    } else if (r == a) {
        throw CICException(IDS_SAME_ROW, text, a + 1, a + 1);
    } else if (r < a) {
        // Only objects made after the attach can be carried back. With the attach at index 7, an
        // object from index 5 is refused with the numbers 6 and 8, as messages count rows from 1.
        throw CICException(IDS_BEFORE_ROW, text, r + 1, a + 1, a + 1);
    } else {
        const auto* params = GetAppParams();
        const uint32_t colour = params != nullptr ? params->m_crColorForAttached : 0;
        const CICGeomObject* geom = object->GetGeom();
        // The colour for attached objects marks the result of another attach. A colour of 0, also
        // used when there are no settings, switches the test off.
        if (colour != 0 && geom != nullptr && geom->m_pColour != nullptr && *geom->m_pColour == colour)
            throw CICException(IDS_OTHER_ATTACH, text, r + 1, a + 1, a + 1);
    }
    try {
        CICMasterOperatorMultiple::AcceptInput(text);
    } catch (...) {
        if (n == 0)
            m_nAttachRow = -1;
        throw;
    }
    // The base class may leave the input uncounted without throwing; the row noted above is given
    // up then too.
    if (n == 0 && m_nInputCount == 0)
        m_nAttachRow = -1;
}

// The reversal is the same operator with its first two operands swapped, followed by the objects
// to carry back. The attach row comes before the delete row because it still names objects that
// the latter removes.
void CICMasterOperatorMultipleAttachAgo::WriteOperator()
{
    CICDraft* draft = Draft();
    if (draft == nullptr || m_nInputCount < 1 || m_nAttachRow < 0)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    ParseAttachRow();
    // Puts an operand back into the form text(qualifier); one beyond the count gives an empty
    // text. It reads the interpreter's operands, so it must be used before they are cleared.
    const auto operand = [this](int k) {
        if (k >= m_interp.GetOperandCount())
            return QString();
        const CICOperand& op = m_interp.GetOperand(k);
        return op.m_strText + QLatin1Char('(') + op.m_strQualifier + QLatin1Char(')');
    };
    const int count = m_interp.GetOperandCount();
    const QString first = operand(0);
    const QString second = operand(1);
    const QString way = operand(2);
    const QString kind = count > 3 ? m_interp.GetOperand(3).m_strText : QString();
    const QString pattern = count > 2 ? m_interp.GetOperand(2).m_strQualifier : QString();
    m_interp.ClearOperands();
    // The first input only identified the attach row and is not carried back. If it is the only
    // one, the block just deletes what the attach made.
    const QStringList back = m_arInputs.mid(1, m_nInputCount - 1);

    std::vector<Row> rows;
    rows.push_back({-1, GetTitle()});
    if (m_nInputCount > 1)
        rows.push_back({OP_ATTACH, QStringList({second, first, way, kind}).join(QLatin1Char(' ')) + QLatin1Char(' ')
                                       + back.join(QLatin1Char(' '))});
    QString deleted;
    // Everything the attach row made is found by its row number, not only the object picked first.
    // Unnamed objects are passed over, since the delete row lists names.
    for (int row = 0; row < draft->GetNumRecords(); ++row) {
        BYTE* record = draft->GetRecordPtr(row);
        if (!draft->GetField(CICDraft::COL_NOP)->GetIsNull(record) && draft->GetNopAt(row) == m_nAttachRow
            && !draft->GetNameAt(row).isEmpty())
            deleted += draft->GetNameAt(row) + QLatin1Char(' ');
    }
    // Of the objects carried back only the lines are deleted; other kinds stay.
    for (const QString& name : back)
        if (const CICDraftObject* object = FindObject(name); object != nullptr && object->IsLine())
            deleted += QLatin1Char(' ') + name;
    if (!deleted.trimmed().isEmpty())
        rows.push_back({OP_DELETE, deleted});
    // Only what was attached back gets its colour back: "Цвет" without an
    // object could not run.
    if (!back.isEmpty()) {
        QString colours = QStringLiteral("-");
        for (qsizetype i = 0; i < back.size(); ++i) {
            CICDraftObject* object = FindObject(back[i]);
            QString name;
            // The colour row is meant for the results of the new attach, so their names are
            // derived with the pattern that the attach row reuses, the qualifier of its third
            // operand, and with each object's index in the same order.
            draft->MakeDerivedName(name, pattern, back[i], int(i),
                                   object != nullptr ? object->GetRuntimeClass() : nullptr);
            colours += QLatin1Char(' ') + name;
        }
        rows.push_back({OP_COLOUR, colours});
    }
    WriteBlock(rows);
}
