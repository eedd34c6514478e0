/*
 * Turns a click or typed text into a direction operand, and builds the two-part operands of a
 * vector. A chooser draws arrows or arcs as temporary objects, reads the input through ReadInput,
 * works out a word or sense and passes it to Chosen, which offers it for confirmation, restarts a
 * cyclic chooser or finishes with the answer. The vector master reads its two steps itself, and
 * what the first one stored decides how the second is read. The line master takes a tangent of the
 * picked line and starts a straight chooser on it.
 */
#include "masters/masterdirection.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>

using namespace kv::masters;

namespace {

enum : unsigned { IDS_UP = 16939, IDS_DOWN = 16940, IDS_LEFT = 16941, IDS_RIGHT = 16942 };

// "Пропускать углы касательных": a click is taken at once.
bool TakeClicksAtOnce()
{
    // Settings that are absent or of another type count as a yes, so a click then needs no Enter.
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    return params == nullptr || params->m_bSkipTangentAngles != 0;
}

QString CompassWord(int sector)
{
    // The order follows the arrows DrawArrows sets for base 0 and n = 4: right at 0 degrees, up at
    // 90, left at 180, down at 270. The clamp keeps other sectors from reading past the table.
    static const unsigned words[4] = {IDS_RIGHT, IDS_UP, IDS_LEFT, IDS_DOWN};
    return kv::LoadStr(words[std::clamp(sector, 0, 3)]);
}

// Serves twice: as the distance the arrows are placed at and as the least distance of a click that
// counts. With two different values a click on an arrow could be refused.
double ArrowDistance(CICInterpretator& interpreter)
{
    const CICDraft* draft = interpreter.GetDraft();
    return draft != nullptr ? draft->GetSplainAngleDist() : 15.0;
}

// N arrows around the centre, the first one marked, in place of the
// master's temporary objects.
void DrawArrows(CICMasterBase& master, double cx, double cy, double baseDegrees, int n, BYTE* record)
{
    CICInterpretator& interpreter = master.GetInterpreter();
    const double distance = ArrowDistance(interpreter);
    CICPreviewList arrows;
    for (int i = 0; i < n; ++i) {
        const double a = (baseDegrees + i * 360.0 / n) * kGeomPi / 180.0;
        interpreter.AddAuxDirectionArrow(cx + distance * std::cos(a), cy + distance * std::sin(a), a, &arrows, record,
                                         i == 0 ? 1 : 0);
    }
    master.ClearTempObjects();
    for (auto& arrow : arrows)
        master.AddTempObject(std::move(arrow));
    if (master.GetHost() != nullptr)
        master.GetHost()->InvalidateDraftViews();
}

} // namespace

// ---------------------------------------------------------------- choosers

CICMasterChooser::CICMasterChooser(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                   CICMasterHost* host, CICDraftObject* object)
    : CICMasterBase(interpreter, document, host)
{
    // Only the name is kept, not the pointer: OwnerRecord looks the object up anew, so one that
    // has left the draft gives a null record instead of a dangling one. Without an object the
    // centre stays at 0, 0.
    if (object != nullptr) {
        m_strObjectName = object->GetName();
        CentreOf(object, &m_dCentreX, &m_dCentreY);
    }
}

int CICMasterChooser::Reset()
{
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    ShowPrompt();
    return 1;
}

void CICMasterChooser::OnChildAttached()
{
    ClearTempObjects();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

BYTE* CICMasterChooser::OwnerRecord() const
{
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr && !m_strObjectName.isEmpty() ? draft->FindObject(m_strObjectName) : nullptr;
    return object != nullptr ? object->GetRecord() : nullptr;
}

bool CICMasterChooser::ReadInput(const QString& text, Input* input)
{
    SaveStep();
    input->text = text.trimmed();
    input->clicked = ParsePosition(input->text, m_interp.Calculator().GetSeparator(), &input->x, &input->y);
    // The test is strict: with a distance of 15, a click 15 away counts and one 14.9 away is
    // refused. Typed text skips it.
    if (input->clicked && std::hypot(input->x - m_dCentreX, input->y - m_dCentreY) < ArrowDistance(m_interp)) {
        kv::MessageBoxId(IDS_CLICK_TOO_CLOSE);
        return false;
    }
    return true;
}

void CICMasterChooser::AskDirection()
{
    SetPrompt(kv::LoadStr(IDS_DIRECTION_PROMPT));
    m_nPickMode = 15;
}

void CICMasterChooser::Chosen(const QString& result, const QString& line, bool confirmed)
{
    CICMasterHost* host = m_pHost;
    // An unconfirmed result is only put forward: nothing is logged or stored here, and Enter
    // brings it back through AcceptInput as typed text, which counts as confirmed.
    if (!confirmed) {
        OfferForConfirmation(result);
        return;
    }
    if (host != nullptr)
        host->AddOutputLine(line);
    // A cyclic chooser restarts only when it has no parent; one started by another master has to
    // finish, so that its answer is handed over.
    if (m_bCyclic && GetParent() == nullptr) {
        Reset();
        if (host != nullptr)
            host->InvalidateDraftViews();
        return;
    }
    m_strResult = result;
    if (host != nullptr)
        host->InvalidateDraftViews();
    FinishWithAnswer(*this, result);
}

CICMasterStraightDirection::CICMasterStraightDirection(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                       CICMasterHost* host, CICDraftObject* object, double base,
                                                       bool hasBase)
    : CICMasterChooser(interpreter, document, host, object)
{
    // With a base there are two senses, along it and opposite: pi/6 is kept as 30 degrees and
    // gives arrows at 30 and 210. Without one, base is ignored.
    if (hasBase) {
        m_nDirections = 2;
        m_dBase = base * 180.0 / kGeomPi;
    }
}

void CICMasterStraightDirection::ShowPrompt()
{
    if (m_nInputCount != 0)
        return;
    DrawArrows(*this, m_dCentreX, m_dCentreY, m_dBase, m_nDirections, OwnerRecord());
    AskDirection();
}

void CICMasterStraightDirection::AcceptInput(const QString& text)
{
    Input input;
    if (!ReadInput(text, &input))
        return;
    QString result;
    if (input.clicked) {
        const int sector = DirectionSector(m_dCentreX, m_dCentreY, input.x, input.y, m_dBase, m_nDirections);
        result = m_nDirections == 2 ? QString::fromLatin1(sector == 0 ? "[+]" : "[-]") : CompassWord(sector);
    } else {
        if (m_nDirections == 2 && input.text != QStringLiteral("[+]") && input.text != QStringLiteral("[-]"))
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_BAD_DIRECTION);
        result = input.text;
    }
    // A direction the calculator cannot read is refused before it counts.
    double angle = m_dBase + (result == QStringLiteral("[-]") ? 180.0 : 0.0);
    // For two senses the angle follows from the base: base 30 with [-] is logged as "[-] =
    // 210.000000". For four, the calculator works it out from the word or the typed expression.
    if (m_nDirections != 2)
        angle = CalculateOn(m_interp, m_pSearchDraft, result);
    // A click that still waits for Enter is not added to the inputs, or it would count twice when
    // Enter sends the result in again.
    const bool confirmed = !input.clicked || TakeClicksAtOnce();
    if (confirmed)
        AddInput(input.text);
    Chosen(result, result + QString::asprintf(" = %lf", angle), confirmed);
}

void CICMasterAngleDirection::ShowPrompt()
{
    if (m_nInputCount != 0)
        return;
    CICPreviewList arcs;
    BYTE* record = OwnerRecord();
    m_interp.AddAuxAngleArc(m_dCentreX, m_dCentreY, kGeomPi / 4.0, &arcs, record, 1);
    m_interp.AddAuxAngleArc(m_dCentreX, m_dCentreY, -kGeomPi / 4.0, &arcs, record, 0);
    ClearTempObjects();
    for (auto& arc : arcs)
        AddTempObject(std::move(arc));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    AskDirection();
}

void CICMasterAngleDirection::AcceptInput(const QString& text)
{
    Input input;
    if (!ReadInput(text, &input))
        return;
    // Only the height of the click decides: with the centre at y = 10, a click at y = 10 gives [+]
    // and one at 9.9 gives [-].
    const QString result = input.clicked ? QString::fromLatin1(input.y >= m_dCentreY ? "[+]" : "[-]") : input.text;
    const bool confirmed = !input.clicked || TakeClicksAtOnce();
    if (confirmed)
        AddInput(input.text);
    Chosen(result, result, confirmed);
}

// ---------------------------------------------------------------- vector

namespace {
CICMasterVector::Mode s_vectorMode = CICMasterVector::kPolar;
}

CICMasterVector::Mode CICMasterVector::GetMode()
{
    return s_vectorMode;
}

void CICMasterVector::SetMode(Mode mode)
{
    s_vectorMode = mode;
}

CICMasterVector::CICMasterVector(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                                 double x, double y, const QString& baseName)
    : CICMasterBase(interpreter, document, host), m_dBaseX(x), m_dBaseY(y), m_strBaseName(baseName)
{
}

int CICMasterVector::Reset()
{
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    ShowPrompt();
    return 1;
}

void CICMasterVector::ShowPrompt()
{
    m_nPickMode = 2;
    if (s_vectorMode == kOffset) {
        ClearTempObjects();
        if (m_pHost != nullptr)
            m_pHost->InvalidateDraftViews();
        SetPrompt(kv::LoadStr(m_nInputCount == 0 ? IDS_OFFSET_FIRST : m_bFirstIsObject ? IDS_SECOND_POINT : IDS_OFFSET_Y));
        return;
    }
    if (m_nInputCount == 0) {
        DrawArrows(*this, m_dBaseX, m_dBaseY, m_dAngle, 4, nullptr);
        SetPrompt(kv::LoadStr(IDS_POLAR_DIRECTION));
        m_nPickMode = 15;
        return;
    }
    // The arrow of the direction chosen; the compass keeps its own base
    // for a step back to it.
    const double chosen = CalculateOn(m_interp, m_pSearchDraft, m_strAngleText);
    const double distance = ArrowDistance(m_interp);
    const double a = chosen * kGeomPi / 180.0;
    CICPreviewList arrow;
    m_interp.AddAuxDirectionArrow(m_dBaseX + distance * std::cos(a), m_dBaseY + distance * std::sin(a), a, &arrow,
                                  nullptr, 1);
    ClearTempObjects();
    for (auto& stroke : arrow)
        AddTempObject(std::move(stroke));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    SetPrompt(kv::LoadStr(IDS_POLAR_DISTANCE));
}

void CICMasterVector::ChooseMode()
{
    if (m_pHost == nullptr)
        return;
    const int chosen =
        m_pHost->ChooseFromList(QString(), {kv::LoadStr(IDS_MODE_OFFSET), kv::LoadStr(IDS_MODE_POLAR)}, MODE_LIST_WIDTH);
    // Cancel (-1) leaves mode and inputs as they were. A choice, even of the current mode, drops
    // the inputs: an angle taken in polar mode means nothing as the first half of an offset.
    if (chosen != 0 && chosen != 1)
        return;
    s_vectorMode = chosen == 0 ? kOffset : kPolar;
    m_arInputs.clear();
    m_nInputCount = 0;
    ShowPrompt();
}

void CICMasterVector::Answer(const QString& result)
{
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(result);
    RepeatOrAnswer(*this, result);
}

void CICMasterVector::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    CICDraft* draft = m_pSearchDraft;
    auto pointNamed = [&](const QString& name) {
        CICDraftObject* object = draft != nullptr ? draft->FindObject(name) : nullptr;
        return object != nullptr && !object->IsVariable() ? object : nullptr;
    };
    if (m_nInputCount == 0) {
        // Two inputs end the master at the first step only: empty text finishes with an empty
        // result, and "-" goes into the current row and is itself the answer.
        if (text.isEmpty()) {
            m_strResult.clear();
            Finish();
            return;
        }
        if (text == QStringLiteral("-")) {
            InsertIntoCurrentRow(text);
            m_strResult = text;
            FinishWithAnswer(*this, text);
            return;
        }
    }

    if (s_vectorMode == kPolar) {
        if (m_nInputCount == 0) {
            double x = 0.0, y = 0.0;
            QString angleText = text;
            if (ParsePosition(text, m_interp.Calculator().GetSeparator(), &x, &y)) {
                if (std::hypot(x - m_dBaseX, y - m_dBaseY) < ArrowDistance(m_interp)) {
                    kv::MessageBoxId(CICMasterChooser::IDS_CLICK_TOO_CLOSE);
                    return;
                }
                angleText = CompassWord(DirectionSector(m_dBaseX, m_dBaseY, x, y, m_dAngle, 4));
            }
            // The value is not used; calculating here refuses an unreadable angle before AddInput
            // counts it. The text is kept, so the operand holds the expression and not its value.
            CalculateOn(m_interp, m_pSearchDraft, angleText);
            AddInput(angleText);
            m_strAngleText = angleText;
            ShowPrompt();
            return;
        }
        CICDraftObject* object = pointNamed(text);
        // Without a base name there is nothing to measure from, and the text goes to the
        // calculator below. With angle 30 and base A, the object B gives W(30;A;B), while 12.5
        // gives W(30;12.5).
        if (object != nullptr && !m_strBaseName.isEmpty()) {
            // The distance up to the named object from the base point; the
            // calculator says what it cannot measure to.
            Answer(QStringLiteral("W(") + m_strAngleText + QLatin1Char(';') + m_strBaseName + QLatin1Char(';') + text
                   + QLatin1Char(')'));
            return;
        }
        m_interp.Calculator().CalculateScaled(text);
        Answer(QStringLiteral("W(") + m_strAngleText + QLatin1Char(';') + text + QLatin1Char(')'));
        return;
    }

    // Offset: two numbers, or two points.
    CICDraftObject* object = pointNamed(text);
    // The first input fixes the kind of the second: point A must be followed by a point, as in
    // V(A;B), and a number by a number, as in V(10;5).
    const bool wantsObject = m_nInputCount == 0 ? object != nullptr : m_bFirstIsObject;
    if (wantsObject) {
        if (object == nullptr || !object->IsPoint())
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
    } else {
        m_interp.Calculator().CalculateScaled(text);
    }
    if (m_nInputCount == 0) {
        m_bFirstIsObject = wantsObject;
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(wantsObject ? IDS_SECOND_POINT : IDS_OFFSET_Y));
        AddInput(text);
        ShowPrompt();
        return;
    }
    Answer(QStringLiteral("V(") + m_arInputs.value(0) + QLatin1Char(';') + text + QLatin1Char(')'));
}

// ---------------------------------------------------------------- extend a line

void CICMasterExtendLineTotal::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    if (m_nInputCount == 0 && m_nInputState == 0 && draft != nullptr) {
        if (const CICGeomLine* line = LineOf(draft->FindObject(NameBeforeQualifier(text)))) {
            // The middle of the line serves when there is no mouse point: parameters 0 to 2 give
            // 1. This comes before the base class takes the input, while m_nInputCount still marks
            // the first step.
            m_dParam = (line->GetStartParam() + line->GetEndParam()) / 2.0;
            if (m_bMousePointValid) {
                const CICGeomPoint clicked(m_dMouseX, m_dMouseY);
                line->Project(&clicked, nullptr, &m_dParam);
            }
            m_dTangent = line->GetTangentAngle(m_dParam);
        }
    }
    // Held in a local because the base call may end this master; the check below then reads no
    // member until the master is known to be still active.
    CICInterpretator& interpreter = m_interp;
    CICMasterOperator::AcceptInput(text);
    if (interpreter.GetActiveMaster() != this)
        return;
    if (m_nInputCount == 1 && m_nInputState == 0)
        StartChooser();
}

void CICMasterExtendLineTotal::StepBack()
{
    CICMasterOperator::StepBack();
    // Back at the state just after the line was given, the chooser opens again with the tangent
    // kept from that pick.
    if (m_nInputCount == 1 && m_nInputState == 0)
        StartChooser();
}

void CICMasterExtendLineTotal::StartChooser()
{
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* line = draft != nullptr ? draft->FindObject(NameBeforeQualifier(m_arInputs.value(0))) : nullptr;
    if (LineOf(line) != nullptr)
        m_interp.StartMasterStraightDirection(line, m_dTangent, 1.0, 0);
}
