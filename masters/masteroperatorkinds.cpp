/*
 * Each master here changes what goes into the base operand walk or what follows its row. Two of
 * them rewrite the user's text in AcceptInput, a clicked position into a node number or a bare
 * name into a name with an offset, and then hand it to the base AcceptInput. The third wraps
 * WriteOperator: it counts the draft's variables before and after the row is run, and a variable
 * that was added goes into a measurement report. Its destructor then asks the host to open that
 * report again.
 */
#include "masters/masteroperatorkinds.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "model/measurereport.h"
#include "tabulon/field.h"

using namespace kv::masters;

// ---------------------------------------------------------------- point of a smooth line

void CICMasterOperatorPointSplain::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    double x = 0.0, y = 0.0;
    // Applies to the third input only, outside a sub-question. A typed node number has no "(" and
    // goes on unchanged.
    if (m_nInputCount == 2 && m_nInputState == 0 && draft != nullptr && text.contains(QLatin1Char('('))
        && ParsePosition(text, m_interp.Calculator().GetSeparator(), &x, &y)) {
        CICDraftObject* object = draft->FindObject(InputName(1));
        if (const auto* line = object != nullptr ? dynamic_cast<const CICGeomSplain*>(object->GetGeom()) : nullptr) {
            // The nearest of all nodes by |dx| + |dy|, the first of equal ones.
            int best = -1;
            double bestDistance = 0.0;
            for (int i = 0; i < line->GetNodeCount(); ++i) {
                CICGeomPoint node;
                line->GetNode(i, &node, nullptr, nullptr);
                const double d = ManhattanDistance2d(node.x, node.y, x, y);
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            // A line without nodes leaves best at -1, and the text goes on as it came.
            if (best >= 0) {
                // Nodes count from 0: a click at 10, 10 with nodes at 0, 0; 12, 9; 9, 12 gives
                // distances 20, 3, 3, so the text is "1".
                text = QString::asprintf("%d", best);
                if (m_pHost != nullptr)
                    m_pHost->ReleaseDraftViewButtons();
            }
        }
    }
    CICMasterOperator::AcceptInput(text);
}

// ---------------------------------------------------------------- signs

void CICMasterOperatorSigns::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    // A name given with its offset already keeps it.
    if (!text.isEmpty() && !text.contains(QLatin1Char('(')) && m_nInputState == 0) {
        // Without a valid mouse point, as when the name was typed, the offset stays 0:0.
        double dx = 0.0, dy = 0.0;
        if (m_bMousePointValid) {
            dx = m_dMouseX;
            dy = m_dMouseY;
            CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
            double cx = 0.0, cy = 0.0;
            // The offset is measured from the point itself, or from the middle of the extent of a
            // line or piece; CentreOf serves a piece whose extent gives no middle.
            if (const CICGeomPoint* point = PointOf(object)) {
                dx -= point->x;
                dy -= point->y;
            } else if (object != nullptr && (object->IsLine() || object->IsDetal()) && object->GetExtentMiddle(&cx, &cy)) {
                dx -= cx;
                dy -= cy;
            } else if (object != nullptr && object->IsDetal() && CentreOf(object, &cx, &cy)) {
                dx -= cx;
                dy -= cy;
            }
        }
        const OutputUnits units = GetDocumentUnits(draft);
        auto format = [&](double value) { return QString::asprintf("%.*f", units.decimals, value / units.factor).trimmed(); };
        // With factor 10 and one decimal, A with dx 25 and dy -10 becomes "A(2.5:-1.0)".
        text += QLatin1Char('(') + format(dx) + QLatin1Char(':') + format(dy) + QLatin1Char(')');
    }
    CICMasterOperator::AcceptInput(text);
}

// ---------------------------------------------------------------- variable of a report

CICMasterOperatorVariable::CICMasterOperatorVariable(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                     CICMasterHost* host, int reportIndex)
    : CICMasterOperator(interpreter, document, host), m_nReportIndex(reportIndex)
{
    if (host != nullptr)
        m_pReport = host->GetMeasureReport(reportIndex);
    SetOperator(OP_ASSIGN);
}

CICMasterOperatorVariable::~CICMasterOperatorVariable()
{
    if (m_pHost != nullptr) {
        // The host must know the report before the command that opens it is posted.
        m_pHost->SetReportToReopen(m_pDocument, m_nReportIndex);
        m_pHost->PostCommand(ID_REOPEN_REPORT);
    }
}

void CICMasterOperatorVariable::WriteOperator()
{
    // Whatever is needed after the row is taken into locals first, because no member can be read
    // once the master is gone.
    CICInterpretator& interpreter = m_interp;
    auto* report = dynamic_cast<CICMeasureReport*>(m_pReport);
    const CRuntimeClass* variables = KV_RUNTIME_CLASS(CICDraftVariable);
    auto count = [&]() {
        CICDraft* draft = interpreter.GetDraft();
        return draft != nullptr ? draft->CountObjectsOfClass(variables) : 0;
    };
    const int before = count();
    // The row is written and run; this master is gone after it.
    CICMasterOperator::WriteOperator();
    const int after = count();
    CICDraft* draft = interpreter.GetDraft();
    // A count that has not grown means that the row made no new variable, so the report stays as
    // it is.
    if (report == nullptr || after <= before || draft == nullptr)
        return;
    // The last variable is taken as the new one: when the count goes from 4 to 5, it is index 4.
    const auto* variable = dynamic_cast<const CICDraftVariable*>(draft->GetNthObjectOfClass(after - 1, variables));
    if (variable == nullptr)
        return;
    // The field values belong between Append, which opens the record, and Post, which stores it.
    report->Append();
    report->GetField(CICMeasureReport::fldName)->SetAsString(variable->GetComment());
    report->GetField(CICMeasureReport::fldDef)->SetAsString(variable->GetName());
    report->GetField(CICMeasureReport::fldFormula)->SetAsString(variable->GetName());
    report->GetField(CICMeasureReport::fldValue)->SetAsDouble(variable->GetValue());
    report->Post();
}
