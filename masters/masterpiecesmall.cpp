/*
 * Three masters that step in at certain inputs of the CICMasterOperator walk and leave the rest to
 * it. The bend master finds the piece from a picked line or point and tries the final point on a
 * preview before taking it. The mark master turns a picked position into coordinates relative to
 * its piece, and the import master has the host choose a table file as the last operand. They
 * decide what to do from m_nInputCount, so these tests depend on the operand order of the
 * operators they serve.
 */
#include "masters/masterpiecesmall.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/paramaccordance.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// A picked position: one letter, "(", x, the separator, y, ")".
bool ReadPick(const QString& text, QChar separator, double* x, double* y)
{
    if (text.size() < 5 || text.at(1) != QLatin1Char('(') || !text.endsWith(QLatin1Char(')')))
        return false;
    // With a semicolon as separator, "P(12.5;40)" splits at index 6 into "12.5" and "40".
    const qsizetype s = text.indexOf(separator, 2);
    if (s < 0)
        return false;
    bool okX = false, okY = false;
    *x = kv::ParseDouble(text.mid(2, s - 2), &okX);
    *y = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2), &okY);
    // Both outputs may have been overwritten even when this is false, so callers use them only on
    // success.
    return okX && okY;
}

} // namespace

// ================================================================ bend

QString CICMasterOperatorDetalBendPoint::GetOperandPrompt() const
{
    // The piece is never asked: it comes from the bend line or point.
    const CICOperandDefinition* first = GetFirstOperand();
    if (m_nInputCount == 0 && first != nullptr && first->GetNext() != nullptr)
        return first->GetNext()->GetPrompt();
    return CICMasterOperator::GetOperandPrompt();
}

// Finds the piece whose border carries the named line or point and asks the host if several do. An
// empty result means the name is no line or point, or that the choice for a point was cancelled.
QString CICMasterOperatorDetalBendPoint::PieceOf(const QString& text)
{
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
    if (object == nullptr || (!object->IsLine() && !object->IsPoint()))
        return QString();
    const auto* line = object->IsLine() ? dynamic_cast<const CICGeomLine*>(object->GetGeom()) : nullptr;
    const auto* p = object->IsPoint() ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    // The pieces of the object's sheet whose border holds it.
    int row = -1;
    // An object the draft holds is looked for on its own sheet; otherwise the current sheet is
    // used.
    CICSheet* sheet = draft->HoldsRecord(object->GetRecord(), row) ? draft->GetSheetOfRow(row) : draft->GetCurrentSheet();
    std::vector<CICDraftObject*> pieces;
    draft->CollectDetalsOnSheet(pieces, sheet);
    QStringList names;
    for (CICDraftObject* candidate : pieces) {
        const auto* piece = static_cast<CICDetalDraft*>(candidate);
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        int first = -1, second = -1;
        CICGeomPoint foot;
        // A line must be found on the border itself. A point must lie strictly nearer to it than
        // the near distance: an offset of 3 and 4 is a distance of 5, which fails when the limit
        // is 5.
        const bool on = line != nullptr
            ? border != nullptr && border->FindPointsOnLine(line, first, second) != 0
            : p != nullptr && piece->GetNearestBorderPoint(*p, &foot)
                && std::hypot(foot.x - p->x, foot.y - p->y) < draft->GetNearDistance();
        if (on)
            names << piece->GetName();
    }
    // The code below takes names.front(), so it relies on this call not returning.
    if (names.isEmpty())
        m_interp.RaiseInterpreterError(0, line != nullptr ? IDS_LINE_UNFOLDS_NONE : IDS_NOT_ON_BORDER, text);
    if (names.size() == 1 || m_pHost == nullptr)
        return names.front();
    // Cancel keeps the first piece for a line and chooses none for a point.
    const int chosen = m_pHost->ChooseFromList(kv::LoadStr(IDS_PIECE_LIST), names, 0);
    if (chosen >= 0 && chosen < names.size())
        return names[chosen];
    return line != nullptr ? names.front() : QString();
}

// Returns false when the trial build fails, and throws when a name is missing or of the wrong
// kind. Those name checks come before the interpreter's operands are touched.
bool CICMasterOperatorDetalBendPoint::TryBend(const QString& text)
{
    CICDraft* draft = m_interp.GetDraft();
    const QString pieceName = m_arInputs.value(0);
    CICDraftObject* piece = draft != nullptr ? draft->FindObject(pieceName) : nullptr;
    if (piece == nullptr)
        throw CICMasterException(IDS_NO_OBJECT, pieceName);
    if (!piece->IsDetal())
        throw CICMasterException(IDS_NOT_A_PIECE, pieceName);
    for (const QString& name : {m_arInputs.value(1), text}) {
        if (name.isEmpty())
            continue;
        CICDraftObject* point = draft->FindObject(name);
        if (point == nullptr)
            throw CICMasterException(IDS_NO_OBJECT, name);
        // The earlier input may be a line, so only the new text has to be a point.
        if (!point->IsPoint() && name == text)
            throw CICMasterException(IDS_NOT_A_POINT, name);
    }
    // The row so far with this point, built as a trial on a preview copy
    // of the piece; the draft is not touched.
    auto* definition = dynamic_cast<CICOperatorDefinitionEx*>(m_interp.FindOperatorDefinition(m_nOperatorId));
    // With nothing to build there is nothing to try, and the input is let through.
    if (definition == nullptr || !definition->m_build)
        return true;
    QStringList inputs = m_arInputs.mid(0, m_nInputCount);
    if (!text.isEmpty())
        inputs << text;
    CICPreviewList trial;
    bool ok = true;
    try {
        // This sets the operands that m_build then reads, so the two calls must stay in this
        // order.
        m_interp.ExecuteOperatorLine(definition, inputs.join(QLatin1Char(' ')), 0);
        definition->m_build(m_interp, &trial);
    } catch (const CException&) {
        ok = false;
    }
    // The walk goes on from the operands of the inputs it holds.
    try {
        m_interp.ExecuteOperatorLine(definition, m_arInputs.mid(0, m_nInputCount).join(QLatin1Char(' ')), 0);
    } catch (const CException&) {
        // If even the held inputs do not execute, the operands are cleared so that none from the
        // trial remain.
        m_interp.ClearOperands();
    }
    return ok;
}

void CICMasterOperatorDetalBendPoint::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const bool unfold = m_nOperatorId == OP_UNFOLD;
    // A line or point as first input fills two operands, the piece found for it and the object
    // itself. Other text, such as a piece name, goes on to the base as usual.
    if (m_nInputCount == 0 && (m_nOperatorId == OP_BEND || unfold)) {
        CICDraft* draft = m_interp.GetDraft();
        CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
        if (object != nullptr && (object->IsLine() || object->IsPoint())) {
            const QString piece = PieceOf(text);
            // No piece was chosen, so nothing is taken and the first input is still awaited.
            if (piece.isEmpty())
                return;
            // Both are copied to locals because members cannot be read once this master is
            // destroyed. The saved pointer is only compared, not followed.
            CICInterpretator& interpreter = m_interp;
            const CICMaster* self = this;
            AcceptPieceAndObject(piece, text);
            // The row may be written and this master gone.
            if (interpreter.GetActiveMaster() == self)
                m_bPieceFromObject = m_nInputCount == 2;
            return;
        }
    }
    // The trial runs on the third input of a bend and the fourth of an unfold. A point that cannot
    // be built is not taken and the prompt stays.
    if (m_nInputCount == (unfold ? 3 : 2) && (m_nOperatorId == OP_BEND || unfold) && !TryBend(text))
        return;
    CICMasterOperator::AcceptInput(text);
}

void CICMasterOperatorDetalBendPoint::StepBack()
{
    // The special step applies only while exactly the found piece and its object are held; in
    // other cases one ordinary step back is right.
    if (m_nInputState != 0 || m_nInputCount != 2 || !m_bPieceFromObject) {
        CICMasterOperator::StepBack();
        return;
    }
    // The piece was never asked: the line or point is asked for again,
    // with nothing taken.
    m_bPieceFromObject = false;
    // Saved first, because StepBackOver drops both inputs.
    const QString object = m_arInputs.value(1);
    StepBackOver(2);
    // Asked for after the step, when the count is zero again and GetOperandPrompt gives the line
    // or point prompt instead of the piece prompt.
    SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
    AppendInputText(object);
}

// ================================================================ mark

void CICMasterOperatorGroupAnnotation::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    const int n = m_nInputCount;
    // From index 2 on, the inputs alternate between a piece and a position. At n = 3 the text is a
    // position and input 2 names its piece.
    if (n > 2 && n % 2 == 1) {
        const QString name = m_arInputs.value(n - 1);
        CICDraft* draft = m_interp.GetDraft();
        auto* piece = dynamic_cast<CICDetalDraft*>(draft != nullptr ? draft->FindObject(name) : nullptr);
        if (piece == nullptr)
            throw CICMasterException(IDS_NOT_A_PIECE, name);
        double x = 0.0, y = 0.0;
        // Text that is not a picked position passes on unchanged.
        if (ReadPick(text, m_interp.Calculator().GetSeparator(), &x, &y)) {
            double minX = 0, maxX = 0, minY = 0, maxY = 0;
            // The upper y bound comes before the lower one in this call, unlike the x pair.
            piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
            // Maps the extent to -1 to 1 with 0 at its middle: 250 between 100 and 300 gives (250
            // - 200) / 100 = 0.5. An extent of 0.0001 or less gives 0, which avoids dividing by
            // almost nothing.
            const auto relative = [](double v, double lo, double hi) {
                const double half = (hi - lo) / 2;
                return hi - lo <= 0.0001 ? 0.0 : (v - (lo + hi) / 2) / half;
            };
            // That x together with a y on the lower edge is written as "0.50:-1.00".
            text = kv::Sprintf(QStringLiteral("%4.2lf:%4.2lf"), relative(x, minX, maxX), relative(y, minY, maxY));
        }
    }
    CICMasterOperator::AcceptInput(text);
}

// ======================================================== model import

void CICMasterOperatorImportAlgModel::AcceptInput(const QString& input)
{
    // Only the sixth input is special: once it is taken, the file dialogue supplies the table in
    // place of a typed seventh.
    if (m_nInputCount != 5) {
        CICMasterOperator::AcceptInput(input);
        return;
    }
    CICMasterOperator::AcceptInput(input);
    // The base may have refused the input, and without a host no dialogue can open; the ordinary
    // walk then continues.
    if (m_nInputCount != 6 || m_pHost == nullptr)
        return;
    SetPrompt(QString());
    QString folder = QDir::fromNativeSeparators(CICParamAccordance::GetFolder());
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString path = m_pHost->ChooseFile(kv::LoadStr(IDS_TABLE_NAME), QStringLiteral("accord"), folder);
    if (path.isEmpty()) {
        // Cancel: the table is asked again.
        SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
        return;
    }
    // Rows name the table by its bare name in the tables' folder: a file
    // from anywhere else would name another table.
    const QFileInfo chosen(QDir::fromNativeSeparators(path));
    // The file must lie directly in the folder, so one in a subfolder is refused too. Cleaning
    // both paths keeps differences in spelling, such as doubled slashes, from mattering.
    if (folder.isEmpty() || QDir::cleanPath(chosen.absolutePath()) != QDir::cleanPath(folder)) {
        // The prompt is restored before the throw, so that the table can be asked for again.
        SetPrompt(GetOperandPrompt() + QLatin1Char(':'));
        throw CICMasterException(IDS_OUTSIDE_FOLDER, chosen.fileName(), QDir::toNativeSeparators(folder));
    }
    // Only the last suffix is dropped: "a.b.accord" gives "a.b".
    QString table = chosen.completeBaseName();
    // The name does not go through AcceptInput, so it is checked, added and followed by the write
    // here. The write stays last, as the master may not outlive it.
    CheckOperand(table, 1);
    AddInput(table);
    WriteOperator();
}
