/*
 * Two dialogues that end in a block of operator rows passed to WriteBlock. The rotation master
 * collects an angle and then pieces or whole sheets; m_arPieces holds the piece names and
 * m_arPicks how many each pick added, so the two lists must change together. The property master
 * has no operand walk: its Reset copies the draft's pieces into both a table and m_arStored, lets
 * the host edit the table, and ComposeRows then writes rows for the differences between the two.
 * In both, the rows are complete before WriteBlock is called.
 */
#include "masters/masterpieceprops.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/sheet.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <cmath>

namespace {

using T = CICDataSetMasterSetDetalInfo;

// A null record, or one the draft has no object for, gives an empty name instead of an error.
QString RecordName(CICDraft* draft, BYTE* record)
{
    CICDraftObject* object = record != nullptr ? draft->GetObjectOf(record) : nullptr;
    return object != nullptr ? object->GetName() : QString();
}

// The point a piece turns about: the start of its first grain line, else
// the first point of its border.
QString TurningCentre(CICDraft* draft, CICDetalDraft* piece)
{
    const CICDetal& detal = piece->GetDetal();
    // The count is checked first, so index 0 is asked for only when a grain line exists.
    if (detal.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)) > 0)
        if (const auto* grain =
                dynamic_cast<const CICDetalVectorDraft*>(detal.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0)))
            return RecordName(draft, grain->GetStartRecord());
    // Also reached when the first grain line is not a CICDetalVectorDraft. A border without point
    // records gives an empty name.
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(detal.GetBorder());
    return border != nullptr && border->GetPointRecordCount() > 0 ? RecordName(draft, border->GetPointRecord(0))
                                                                    : QString();
}

} // namespace

// ============================================================== grain-line rotation

CICMasterOperatorMultipleRDD::CICMasterOperatorMultipleRDD(CICInterpretator& interpreter,
                                                           CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    // A virtual call made while the base constructor runs cannot reach this override, so the
    // operand chain is built here.
    CICMasterOperatorMultipleRDD::InitOperands();
}

void CICMasterOperatorMultipleRDD::InitOperands()
{
    // The order matters to AcceptInput, which takes input 0 as the angle and each later input as a
    // piece or a sheet.
    First(20, IDS_ANGLE)->NextOperand(10, IDS_PIECE)->LoopBack(0);
}

int CICMasterOperatorMultipleRDD::Reset()
{
    CICMasterOperatorMultiple::Reset();
    const int direction = m_pDocument != nullptr ? m_pDocument->GetDefaultGrainDirection() : 0;
    // Offers a default angle a quarter turn past the document's grain direction, wrapped at a full
    // turn: direction 0 gives 90, 1 gives 180 and 3 gives 0. Without a document the direction
    // counts as 0.
    AppendInputText(QString::number(((direction + 1) * 90) % 360));
    return 1;
}

int CICMasterOperatorMultipleRDD::IsComplete() const
{
    // Input 0 is the angle, so at least one pick must follow it.
    return m_nInputCount > 1 ? 1 : 0;
}

// Resolves and checks the pick first, lets the base take the text, and records the pieces last. A
// refused pick therefore leaves m_arPieces and m_arPicks as they were.
void CICMasterOperatorMultipleRDD::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    // Empty input ends the walk once a pick has been made. With only the angle held it goes on to
    // the object lookup like other text.
    if (n > 1 && text.isEmpty()) {
        WriteOperator();
        return;
    }
    std::vector<QString> taken;
    if (n >= 1) {
        CICDraftObject* object = FindObject(text);
        CICDraft* draft = Draft();
        if (object == nullptr)
            throw CICMasterException(IDS_NOT_A_PIECE, text);
        const auto done = [this](const QString& name) {
            return std::find(m_arPieces.begin(), m_arPieces.end(), name) != m_arPieces.end();
        };
        // A sheet stands for those of its pieces not yet picked. If it holds A, B and C and B is
        // already in the list, the pick takes A and C and m_arPicks gets 2.
        if (auto* sheet = dynamic_cast<CICSheet*>(object)) {
            std::vector<CICDraftObject*> pieces;
            draft->CollectDetalsOnSheet(pieces, sheet);
            if (pieces.empty())
                throw CICMasterException(IDS_NOT_A_PIECE, text);
            for (CICDraftObject* piece : pieces)
                if (!done(piece->GetName()))
                    taken.push_back(piece->GetName());
            // Refusing a sheet that adds nothing keeps zero-sized picks out of m_arPicks.
            if (taken.empty())
                throw CICMasterException(IDS_SHEET_DONE, text);
        } else if (object->IsDetal()) {
            if (done(text))
                throw CICMasterException(IDS_PIECE_DONE, text);
            taken.push_back(text);
        } else {
            throw CICMasterException(IDS_NOT_A_PIECE, text);
        }
    }
    CICMasterOperatorMultiple::AcceptInput(text);
    // An unchanged count means the base did not take the input; an empty list means the input was
    // the angle.
    if (m_nInputCount == n || taken.empty())
        return;
    // Pick order is kept here and becomes the order of the rotation rows.
    m_arPieces.insert(m_arPieces.end(), taken.begin(), taken.end());
    m_arPicks.push_back(int(taken.size()));
}

void CICMasterOperatorMultipleRDD::StepBack()
{
    // A sheet's pick leaves as a whole.
    if (m_nInputCount > 1 && !m_arPicks.empty()) {
        // With five names held and a last pick of three, two remain. The std::min keeps the
        // unsigned subtraction from wrapping below zero.
        m_arPieces.resize(m_arPieces.size() - size_t(std::min<int>(m_arPicks.back(), int(m_arPieces.size()))));
        m_arPicks.pop_back();
    }
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    // The base comes last because the test above needs the input count from before the step to
    // tell a pick from the angle.
    CICMasterOperatorMultiple::StepBack();
}

// Looks each name up again, since a piece may have left the draft after it was picked. A missing
// one throws before WriteBlock, so no partial block is written.
void CICMasterOperatorMultipleRDD::WriteOperator()
{
    if (m_nInputCount <= 1 || m_arPieces.empty())
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    const QString separator = QStringLiteral("  ");
    const QString& angle = m_arInputs[0];
    std::vector<Row> rows;
    // The value -1 takes the place of an operator id in the rows that open and close the block.
    rows.push_back({-1, BeginText(separator)});
    for (const QString& name : m_arPieces) {
        CICDetalDraft* piece = FindDetal(name);
        if (piece == nullptr)
            throw CICMasterException(IDS_NOT_A_PIECE, name);
        rows.push_back({OP_ROTATE, TurningCentre(draft, piece) + separator
                                       + kv::Sprintf(QStringLiteral("%s-\\%s\\"), angle, name) + separator + name});
    }
    rows.push_back({-1, EndText(separator)});
    WriteBlock(rows);
}

// ============================================================== piece properties

CICMasterOperatorMultipleSetDetalInfo::CICMasterOperatorMultipleSetDetalInfo(CICInterpretator& interpreter,
                                                                             CICInterpreterDocument* document,
                                                                             CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    // The columns must exist before Reset looks them up with GetField.
    m_table.CreateFields();
}

int CICMasterOperatorMultipleSetDetalInfo::Reset()
{
    // Read before the pieces are loaded, because the alignment below is divided by it.
    m_dUnitFactor = m_interp.Calculator().GetUnitFactor();
    // Goes straight to CICMasterBase, passing over the Reset of CICMasterOperatorMultiple: this
    // class sets up no operands to walk through.
    CICMasterBase::Reset();
    CICDraft* draft = Draft();
    m_arStored.clear();
    std::vector<int> order;
    if (draft != nullptr)
        draft->GetDetalRowsInOrder(order);
    for (int row : order) {
        auto* piece = dynamic_cast<CICDetalDraft*>(draft->GetObjectAt(row));
        if (piece == nullptr)
            continue;
        const CICDetalInfo& info = piece->GetDetal().GetInfo();
        Stored s;
        s.row = row;
        s.name = piece->GetName();
        s.cls = info.m_strClass;
        s.main = info.m_nMainCount;
        s.mirrored = info.m_nMirroredCount;
        // Baseline values are kept in the units the grid shows, so ComposeRows can compare them
        // directly: a stored share of 0.05 becomes 5, and an alignment of 25 with a unit factor of
        // 10 becomes 2.5.
        s.rap[0] = info.m_dWarp * 100;
        s.rap[1] = info.m_dWeft * 100;
        s.rap[2] = info.m_dMirroredWarp * 100;
        s.rap[3] = info.m_dMirroredWeft * 100;
        s.rap[4] = info.m_dAlignment / m_dUnitFactor;
        m_arStored.push_back(s);
        m_table.Append();
        // The draft row number ties a table record to its Stored entry, even after the records
        // have been moved in the grid.
        m_table.GetField(T::colNumber)->SetAsInteger(row);
        m_table.GetField(T::colName)->SetAsString(s.name);
        m_table.GetField(T::colClass)->SetAsString(s.cls);
        m_table.GetField(T::colCount)->SetAsInteger(s.main);
        m_table.GetField(T::colCountZ)->SetAsInteger(s.mirrored);
        for (int i = 0; i < 5; ++i)
            m_table.GetField(T::colRapX + i)->SetAsDouble(s.rap[i]);
        m_table.Post();
    }
    const QStringList classes = PieceClasses();
    m_table.GetField(T::colClass)->SetLookupList(classes);
    // Loading must not count as an edit, or the test after the dialogue could not tell an
    // untouched grid from a changed one.
    m_table.ClearModified();
    const bool ok = m_pHost != nullptr && m_pHost->EditPieceTable(m_table, classes);
    // No host, a cancelled grid or an unmodified table ends the master with nothing written.
    if (!ok || !m_table.GetModified()) {
        Finish();
        return 1;
    }
    WriteOperator();
    return 1;
}

// Compares the table with m_arStored and emits counts, classes, repeat values and order, in that
// sequence. If nothing differs, the result is just the opening and closing rows.
std::vector<CICMasterOperatorMultiple::Row> CICMasterOperatorMultipleSetDetalInfo::ComposeRows()
{
    CICDataSetMasterSetDetalInfo& t = m_table;
    const int count = t.GetNumRecords();
    const auto text = [&t](int row, int column) { return t.GetField(column)->GetAsString(t.GetRecordPtr(row)).trimmed(); };
    // An empty cell counts as zero.
    const auto value = [&t](int row, int column) {
        BYTE* record = t.GetRecordPtr(row);
        return t.GetField(column)->GetIsNull(record) ? 0.0 : t.GetField(column)->GetAsDouble(record);
    };
    const auto shown = [&](int row, int column) { return Value(value(row, column)); };
    // Searches by draft row number, not by position, because the grid may have been reordered. A
    // record without a baseline gives null and is left out of the comparisons.
    const auto stored = [this, &t](int row) -> const Stored* {
        const int number = t.GetField(T::colNumber)->GetAsInteger(t.GetRecordPtr(row));
        for (const Stored& s : m_arStored)
            if (s.row == number)
                return &s;
        return nullptr;
    };

    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});
    QString counts;
    for (int row = 0; row < count; ++row) {
        const Stored* s = stored(row);
        const int main = int(std::lround(value(row, T::colCount)));
        const int mirrored = int(std::lround(value(row, T::colCountZ)));
        // All changed pieces share one row of name and two counts. Both counts are written even if
        // one changed: A going from 1 and 0 to 2 and 0 adds "A 2 0".
        if (s != nullptr && (main != s->main || mirrored != s->mirrored))
            counts += text(row, T::colName) + QLatin1Char(' ') + shown(row, T::colCount) + QLatin1Char(' ')
                + shown(row, T::colCountZ) + QLatin1Char(' ');
    }
    if (!counts.isEmpty())
        rows.push_back({OP_COUNT, counts.trimmed()});
    QStringList classes;
    std::vector<QString> newClass(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        const Stored* s = stored(row);
        const QString cls = text(row, T::colClass);
        // A cleared class cell writes nothing, so the piece keeps its former class.
        if (!cls.isEmpty() && s != nullptr && cls != s->cls) {
            newClass[size_t(row)] = cls;
            if (!classes.contains(cls))
                classes << cls;
        }
    }
    // Pieces given the same new class share one row, the class first and then their names; the
    // rows follow the order in which the classes first appear in the table.
    for (const QString& cls : classes) {
        QString operand = cls + QLatin1Char(' ');
        for (int row = 0; row < count; ++row)
            if (newClass[size_t(row)] == cls)
                operand += text(row, T::colName) + QLatin1Char(' ');
        rows.push_back({OP_CLASS, operand.trimmed()});
    }
    for (int row = 0; row < count; ++row) {
        const Stored* s = stored(row);
        bool changed = false;
        // The tolerance ignores rounding noise. One changed value is enough, and the row then
        // carries all five.
        for (int i = 0; i < 5 && s != nullptr; ++i)
            changed = changed || std::fabs(value(row, T::colRapX + i) - s->rap[i]) > 1e-9;
        if (!changed)
            continue;
        QStringList items {text(row, T::colName)};
        for (int i = 0; i < 5; ++i)
            items << shown(row, T::colRapX + i);
        rows.push_back({OP_RAPPORT, items.join(QLatin1Char(' '))});
    }
    bool reordered = false;
    // Compares positions: stored rows 4, 7, 9 against 7, 4, 9 differ at once, and the order row
    // then lists the name of every record, moved or not.
    for (int row = 0; row < count && row < int(m_arStored.size()); ++row)
        reordered = reordered || t.GetField(T::colNumber)->GetAsInteger(t.GetRecordPtr(row)) != m_arStored[size_t(row)].row;
    if (reordered) {
        QString names;
        for (int row = 0; row < count; ++row)
            names += text(row, T::colName) + QLatin1Char(' ');
        rows.push_back({OP_ORDER, names.trimmed()});
    }
    rows.push_back({-1, EndText()});
    return rows;
}

void CICMasterOperatorMultipleSetDetalInfo::WriteOperator()
{
    WriteBlock(ComposeRows());
}
