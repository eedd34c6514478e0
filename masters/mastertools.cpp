/*
 * Helpers shared by the masters: they take typed text apart, narrow draft objects to plane
 * geometry, choose units, calculate on a given draft and pass a finished master's answer to its
 * parent. The calculator's draft is shared state; it is switched for one evaluation and set to the
 * interpreter's draft afterwards, also when the evaluation throws. When a master ends, the order
 * matters: parent and interpreter are fetched first, then the master is destroyed, and only then
 * may the parent receive the answer.
 */
#include "masters/mastertools.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "masters/masterhost.h"
#include "settings/operatordefinition.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"

#include <cmath>

namespace kv::masters {

// L1(A;B) gives L1. Text without a parenthesis comes back whole but trimmed, and text that starts
// with one gives an empty name.
QString NameBeforeQualifier(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    return (open < 0 ? text : text.left(open)).trimmed();
}

// Null for a missing object, another kind or geometry of another class, so callers need to test
// only the result.
const CICGeomLine* LineOf(const CICDraftObject* object)
{
    return object != nullptr && object->IsLine() ? dynamic_cast<const CICGeomLine*>(object->GetGeom()) : nullptr;
}

const CICGeomPoint* PointOf(const CICDraftObject* object)
{
    return object != nullptr && object->IsPoint() ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
}

// Wider than PointOf: 3D points count too, but the geometry must be present.
bool IsPointLike(const CICDraftObject* object)
{
    return object != nullptr && object->GetGeom() != nullptr && (object->IsPoint() || object->IsPoint3d());
}

bool IsLineLike(const CICDraftObject* object)
{
    return object != nullptr && object->GetGeom() != nullptr && (object->IsLine() || object->IsLine3d());
}

// The draft is asked first, so that a record held elsewhere is not given out as one of the current
// draft; the result is then null.
unsigned char* MarkRecordOf(CICInterpretator& interpreter, const CICDraftObject* object)
{
    CICDraft* draft = interpreter.GetDraft();
    int row = -1;
    return draft != nullptr && object != nullptr && draft->HoldsRecord(object->GetRecord(), row) ? object->GetRecord()
                                                                                                  : nullptr;
}

// A test of the outer shape only. M(12) passes with its five characters, and ParsePosition then
// refuses it for want of a separator.
bool IsPositionText(const QString& text)
{
    return text.size() >= 5 && text[0].isLetter() && text[1] == QLatin1Char('(') && text.endsWith(QLatin1Char(')'));
}

bool ParsePosition(const QString& text, QChar separator, double* x, double* y)
{
    if (!IsPositionText(text))
        return false;
    // Cuts off the letter and both parentheses: M(10;20) has 8 characters, so the 5 from index 2
    // are taken, 10;20.
    const QString body = text.mid(2, text.size() - 3);
    const qsizetype at = body.indexOf(separator);
    if (at < 0)
        return false;
    bool okX = false;
    bool okY = false;
    const double px = body.left(at).trimmed().toDouble(&okX);
    const double py = body.mid(at + 1).trimmed().toDouble(&okY);
    if (!okX || !okY || !std::isfinite(px) || !std::isfinite(py))
        return false;
    *x = px;
    *y = py;
    return true;
}

OutputUnits GetOutputUnits()
{
    OutputUnits units;
    if (const CICParamsCommon* params = GetAppParams())
        params->GetOutputUnitsInfo(&units.factor, &units.name, &units.decimals);
    else
        CICParamsCommon::GetUnitsInfo(0, &units.factor, &units.name, &units.decimals);
    // Written as a negation so that NaN falls back to 1 as well as zero and negative factors;
    // FormatLength divides by this.
    if (!(units.factor > 0.0))
        units.factor = 1.0;
    return units;
}

OutputUnits GetDocumentUnits(const CICDraft* draft)
{
    OutputUnits units;
    // The denomination counts from 1 and the unit index from 0, so a draft with denomination 1
    // gets the same units as no draft.
    const int index = draft != nullptr ? RoundToInt(draft->GetDenomination()) - 1 : 0;
    CICParamsCommon::GetUnitsInfo(index, &units.factor, &units.name, &units.decimals);
    if (!(units.factor > 0.0))
        units.factor = 1.0;
    return units;
}

QString FormatLength(double length, const OutputUnits& units)
{
    // A length of 25 with factor 10 and name cm gives "2.500000 cm".
    return QString::asprintf("%lf ", length / units.factor) + units.name;
}

namespace {

template <class Evaluate>
double OnDraft(CICInterpretator& interpreter, CICDraft* draft, Evaluate evaluate)
{
    CICCalculator& calculator = interpreter.Calculator();
    // A null draft stands for the interpreter's own.
    calculator.SetDraft(draft != nullptr ? draft : interpreter.GetDraft());
    double value = 0.0;
    try {
        value = evaluate(calculator);
    } catch (...) {
        // Without this, a failed expression would leave later calculations working on the other
        // draft.
        calculator.SetDraft(interpreter.GetDraft());
        throw;
    }
    calculator.SetDraft(interpreter.GetDraft());
    return value;
}

} // namespace

double CalculateOn(CICInterpretator& interpreter, CICDraft* draft, const QString& text)
{
    return OnDraft(interpreter, draft, [&](CICCalculator& c) { return c.Calculate(text); });
}

double MeasureAngleOn(CICInterpretator& interpreter, CICDraft* draft, const QString& text)
{
    return OnDraft(interpreter, draft, [&](CICCalculator& c) { return c.MeasureAngle(text); });
}

bool CentreOf(const CICDraftObject* object, double* x, double* y)
{
    if (const CICGeomPoint* point = PointOf(object)) {
        *x = point->x;
        *y = point->y;
        return true;
    }
    if (const CICGeomLine* line = LineOf(object)) {
        line->GetMiddle(x, y, nullptr, 0.0);
        return true;
    }
    if (const auto* piece = dynamic_cast<const CICDetalDraft*>(object)) {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        // A piece has no centre of its own, so the middle of its extent serves: from 10 to 30
        // gives 20.
        piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
        *x = (minX + maxX) / 2.0;
        *y = (minY + maxY) / 2.0;
        return true;
    }
    return false;
}

int DirectionSector(double cx, double cy, double x, double y, double baseDegrees, int n)
{
    if (n <= 0)
        return 0;
    // A point on the centre has no direction and counts as angle 0. The arc cosine covers only the
    // upper half, so the sign is turned for points below.
    const double d = std::hypot(x - cx, y - cy);
    double a = d > 0.0 ? SafeAcos((x - cx) / d) : 0.0;
    if (cy > y)
        a = -a;
    a = NormalizeAngle(a - baseDegrees * kGeomPi / 180.0);
    const int width = 360 / n;
    // Half a width is added so that sectors are centred on their directions. With n = 4 and base
    // 0, 90 degrees becomes 135 and falls in sector 1, while 330 becomes 375, wraps to 15 and
    // falls in sector 0.
    int j = RoundToInt(a * 180.0 / kGeomPi + width / 2.0);
    if (j >= 360)
        j -= 360;
    // The width is rounded down, so a few degrees can be left over: for n = 7 it is 51, and 358 /
    // 51 gives 7, which is held to 6.
    return std::min(std::max(j / width, 0), n - 1);
}

int CreatingRow(CICDraft* draft, const CICDraftObject* object)
{
    int row = -1;
    // The standard variables head the draft: no row made them.
    if (draft == nullptr || object == nullptr || !draft->HoldsRecord(object->GetRecord(), row)
        || row < CICDraft::STANDARD_VARIABLE_COUNT)
        return -1;
    // The number is read only when its field is set; otherwise the object counts as having no
    // creating row.
    const CICField* nop = draft->GetField(CICDraft::COL_NOP);
    if (nop == nullptr || nop->GetIsNull(draft->GetRecordPtr(row)))
        return -1;
    return draft->GetNopAt(row);
}

void FinishWithAnswer(CICMasterBase& master, QString answer)
{
    CICMaster* parent = master.GetParent();
    CICInterpretator& interpreter = master.GetInterpreter();
    // The base finish hands the result on itself to these parents, and to
    // an operator master whose operand takes a chosen value at once: then
    // the result must be the whole answer.
    bool handedOn = false;
    // With an empty result nothing is handed on by the base finish, so the answer is delivered at
    // the end of this function.
    if (parent != nullptr && !master.GetResultText().isEmpty()) {
        if (parent->IsKindOf(QStringLiteral("CICMasterOperatorModule"))
            || parent->IsKindOf(QStringLiteral("CICMasterStraightDirection"))
            || parent->IsKindOf(QStringLiteral("CICMasterAngleDirection"))) {
            handedOn = true;
        } else if (parent->IsOperatorMaster()) {
            const auto* p = dynamic_cast<const CICMasterBase*>(parent);
            const CICOperandDefinition* node = p != nullptr ? p->GetCurrentOperand() : nullptr;
            handedOn = node != nullptr && node->m_nAutoStepList;
        }
    }
    if (handedOn)
        master.SetResultText(answer);
    // This master is gone after Finish.
    master.Finish();
    // Skipped when the answer was already handed on, or the parent would get it twice, and when
    // another master has become active.
    if (parent != nullptr && !handedOn && interpreter.GetActiveMaster() == parent)
        parent->AcceptInput(answer);
}

// Only a cyclic master without a parent starts over, and then the result is not inserted here. The
// result text is set before finishing because FinishWithAnswer decides by it who delivers the
// answer.
void RepeatOrAnswer(CICMasterBase& master, const QString& result)
{
    if (master.GetCyclic() && master.GetParent() == nullptr) {
        master.Reset();
        return;
    }
    master.InsertIntoCurrentRow(result);
    master.SetResultText(result);
    FinishWithAnswer(master, result);
}

// The search draft is passed by reference: after a find in the gradation draft, the caller's later
// searches start there.
CICDraftObject* FindWithGradation(CICMasterBase& master, CICDraft*& searchDraft, const QString& name, bool fallback)
{
    CICDraftObject* object = searchDraft != nullptr ? searchDraft->FindObject(name) : nullptr;
    if (object != nullptr || !fallback || master.GetHost() == nullptr)
        return object;
    CICDraft* gradation = master.GetHost()->GetGradationDraft();
    if (gradation == nullptr || gradation == searchDraft)
        return nullptr;
    // Only a name found there moves the search: a mistyped name must not
    // keep the next one from being found in the draft.
    CICDraftObject* copy = gradation->FindObject(name);
    if (copy != nullptr)
        searchDraft = gradation;
    return copy;
}

} // namespace kv::masters
