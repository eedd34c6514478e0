/*
 * Measures angles from objects given one at a time: two lines at a point, three points, or the
 * direction of a line, of a pair of points or of a piece. Reset starts a run, and AcceptInput then
 * uses m_nInputCount to tell which object it is being given, checks it, records it with AddInput
 * and moves the prompt on. SaveStep comes first in AcceptInput, while the prompt and pick mode are
 * still those a step back has to restore. The names are joined into a text between backslashes,
 * which is both what gets calculated and the answer passed on.
 */
#include "masters/masterangles.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>

using namespace kv::masters;

namespace {

CICParamsVuredaruzaz* AngleParams()
{
    // Null when the application's parameters are missing or of another type. The callers then go
    // on without them: no list for the sense, four directions, and a clicked direction taken at
    // once.
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

} // namespace

// ---------------------------------------------------------------- shared

QString CICMasterAngleBase::AngleText(const QStringList& names, const QString& sense)
{
    QString text = QLatin1Char('\\') + names.join(QLatin1Char(';'));
    if (!sense.isEmpty())
        text += QLatin1Char(';') + sense;
    return text + QLatin1Char('\\');
}

void CICMasterAngleBase::AskSense()
{
    // Without the parameters, the option bit or a host nothing is asked here, and the sense is
    // left to be typed at the prompt already shown.
    CICParamsVuredaruzaz* params = AngleParams();
    if (params == nullptr || !kv::opt::TestBit(params->m_dwOptions1, kv::opt::TABLE_ANGLE_TYPE) || m_pHost == nullptr)
        return;
    const int chosen =
        m_pHost->ChooseFromList(kv::LoadStr(IDS_ANGLE_TITLE), {kv::LoadStr(IDS_ACUTE), kv::LoadStr(IDS_OBTUSE)}, 0);
    // The choice is fed back as the letter a user would type, so both ways run through the same
    // branch of AcceptInput. Any other index, such as a dismissed list, leaves the master waiting
    // at the sense prompt.
    if (chosen == 0 || chosen == 1)
        AcceptInput(kv::LoadStr(chosen == 0 ? IDS_ACUTE_LETTER : IDS_OBTUSE_LETTER));
}

void CICMasterAngleBase::MeasureAngle(const QString& text)
{
    const double value = MeasureAngleOn(m_interp, m_pSearchDraft, text);
    Report(text + QString::asprintf(" = %lf", value));
    FinishMeasurement(text);
}

// ---------------------------------------------------------------- two lines

int CICMasterAngle::Reset()
{
    // Read before the base Reset sets the count to zero. A count above zero means a further
    // measurement of the same master, for which the title is not reported again.
    const bool repeat = m_nInputCount > 0;
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    if (!repeat)
        Report(kv::LoadStr(IDS_TITLE));
    SetPrompt(kv::LoadStr(IDS_TITLE) + kv::LoadStr(IDS_FIRST_LINE));
    m_nPickMode = 2;
    return 1;
}

// Inputs 0 and 1 are the lines, input 2 is the point, and whatever follows is the sense. A
// rejected object throws before the count or a pointer changes, so the same step can be tried
// again.
void CICMasterAngle::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    const QString title = kv::LoadStr(IDS_TITLE);
    switch (m_nInputCount) {
    case 0:
    case 1: {
        CICDraftObject* line = Find(text, m_nInputCount == 0);
        if (!IsLineLike(line))
            throw CICMasterException(CICInterpretator::IDS_NOT_A_LINE, text);
        (m_nInputCount == 0 ? m_pFirst : m_pSecond) = line;
        // The step's text is chosen before AddInput raises the count, the next prompt after it.
        // For the first line the count goes from 0 to 1, so the report uses IDS_FIRST_LINE and the
        // prompt IDS_SECOND_LINE.
        const unsigned step = m_nInputCount == 0 ? IDS_FIRST_LINE : IDS_SECOND_LINE;
        AddInput(text);
        Report(kv::LoadStr(step) + text);
        SetPrompt(title + kv::LoadStr(m_nInputCount == 1 ? IDS_SECOND_LINE : IDS_POINT));
        return;
    }
    case 2: {
        CICDraftObject* point = Find(text, false);
        if (!IsPointLike(point))
            throw CICMasterException(CICInterpretator::IDS_NOT_A_POINT, text);
        m_pPoint = point;
        AddInput(text);
        Report(kv::LoadStr(IDS_POINT) + text);
        SetPrompt(title + kv::LoadStr(IDS_SENSE));
        m_nPickMode = 3;
        // Kept last in this branch: a choice from the list calls AcceptInput again from inside and
        // carries the measurement to its end, so the point, the count and the prompt must already
        // be in place.
        AskSense();
        return;
    }
    default:
        // The sense is not checked here; an empty one is accepted and leaves the fourth part out
        // of the measurement text.
        Report(kv::LoadStr(IDS_SENSE) + text);
        AddInput(text);
        MeasureAngle(AngleText({m_pFirst->GetName(), m_pSecond->GetName(), m_pPoint->GetName()}, text));
        return;
    }
}

// ---------------------------------------------------------------- three points

int CICMasterAngle3P::Reset()
{
    const bool repeat = m_nInputCount > 0;
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    // A repeated run also forgets the start object, so the user is asked for all three points. In
    // the first run a start point fills slot 0 and counts as the first input, and the prompt
    // begins at the vertex.
    if (repeat) {
        m_arPoints[0] = m_arPoints[1] = m_arPoints[2] = nullptr;
        m_pStart = nullptr;
    } else {
        Report(kv::LoadStr(IDS_TITLE));
    }
    if (m_pStart != nullptr) {
        m_arPoints[0] = m_pStart;
        AddInput(m_pStart->GetName());
    }
    ShowPrompt();
    return 1;
}

// Rebuilds the marks and the prompt from the count and the stored points alone, which is why it
// serves both a new input and a step back. With two points given, n is 2: both are marked, one
// segment joins them, the second is reported and the third is asked for.
void CICMasterAngle3P::ShowPrompt()
{
    static const unsigned prompts[4] = {IDS_FIRST, IDS_VERTEX, IDS_THIRD, IDS_SENSE};
    // The sense is recorded as a fourth input, so the count can reach 4; the limit keeps n inside
    // the four prompts and the three points.
    const int n = std::min(m_nInputCount, 3);
    CICPreviewList marks;
    for (int i = 0; i < n; ++i)
        if (m_arPoints[i] != nullptr && m_arPoints[i]->GetGeom() != nullptr)
            m_interp.AddAuxGeometry(m_arPoints[i]->GetGeom(), &marks, MarkRecordOf(m_interp, m_arPoints[i]));
    BYTE* record = MarkRecordOf(m_interp, m_arPoints[0]);
    // Joins each point to the one before it, so three points show the two arms meeting at the
    // vertex.
    for (int i = 1; i < n; ++i) {
        const CICGeomPoint* a = PointOf(m_arPoints[i - 1]);
        const CICGeomPoint* b = PointOf(m_arPoints[i]);
        if (a != nullptr && b != nullptr) {
            const CICGeomSegment s(a->x, a->y, b->x, b->y);
            m_interp.AddAuxGeometry(&s, &marks, record);
        }
    }
    ClearTempObjects();
    for (auto& mark : marks)
        AddTempObject(std::move(mark));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    if (n > 0)
        Report(kv::LoadStr(prompts[n - 1]) + m_arInputs.value(n - 1));
    SetPrompt(kv::LoadStr(prompts[n]));
    m_nPickMode = n == 3 ? 3 : 2;
}

void CICMasterAngle3P::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    if (m_nInputCount < 3) {
        CICDraftObject* point = Find(text, m_nInputCount == 0);
        // The geometry is required as well as the kind, because the marks and arms are drawn from
        // it.
        if (!IsPointLike(point) || point->GetGeom() == nullptr)
            throw CICMasterException(CICInterpretator::IDS_NOT_A_POINT, text);
        m_arPoints[m_nInputCount] = point;
        AddInput(text);
        ShowPrompt();
        if (m_nInputCount == 3)
            AskSense();
        return;
    }
    Report(kv::LoadStr(IDS_SENSE) + text);
    AddInput(text);
    MeasureAngle(AngleText({m_arPoints[0]->GetName(), m_arPoints[1]->GetName(), m_arPoints[2]->GetName()}, text));
}

// ---------------------------------------------------------------- direction of a line

CICMasterDirection::CICMasterDirection(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                       CICMasterHost* host, CICDraftObject* line, CICDraftObject* point)
    : CICMasterMeasure(interpreter, document, host, line), m_pStartPoint(point)
{
    // The number of directions divides the full circle later on, so it is held between 1 and 360.
    // Without parameters the default of 4 stays.
    if (CICParamsVuredaruzaz* params = AngleParams())
        m_nDirections = std::clamp(params->m_nLineAngleDirections, 1, 360);
}

int CICMasterDirection::Reset()
{
    const bool repeat = m_nInputCount > 0;
    m_pSearchDraft = m_interp.GetDraft();
    m_pFirstPoint = nullptr;
    CICMasterBase::Reset();
    // Objects handed to the constructor serve the first run only; a repeat asks for everything
    // anew.
    if (repeat) {
        m_pLine = m_pSecondPoint = m_pStart = m_pStartPoint = nullptr;
    } else {
        Report(kv::LoadStr(IDS_TITLE));
    }
    if (m_pStart != nullptr) {
        m_pLine = m_pStart;
        AddInput(m_pStart->GetName());
    }
    ShowPrompt();
    // The start point is cleared before it is fed in, so a later Reset cannot use it twice. It
    // goes through AcceptInput by name like a typed point, and so gets the same check and base
    // angle.
    if (m_pStartPoint != nullptr && m_nInputCount == 1) {
        CICDraftObject* point = m_pStartPoint;
        m_pStartPoint = nullptr;
        AcceptInput(point->GetName());
    }
    return 1;
}

void CICMasterDirection::ShowPrompt()
{
    const QString last = m_arInputs.value(m_nInputCount - 1);
    if (m_nInputCount == 0) {
        ClearTempObjects();
        SetPrompt(kv::LoadStr(IDS_LINE));
        m_nPickMode = 2;
        return;
    }
    CICPreviewList marks;
    // The base is either a line or a first point; AcceptInput sets one and clears the other. A
    // start object is held in m_pLine.
    CICDraftObject* base = m_pLine != nullptr ? m_pLine : m_pFirstPoint;
    if (m_nInputCount == 1) {
        if (base != nullptr && base->GetGeom() != nullptr)
            m_interp.AddAuxGeometry(base->GetGeom(), &marks, MarkRecordOf(m_interp, base));
        Report(kv::LoadStr(IDS_LINE) + last);
        SetPrompt(kv::LoadStr(IDS_POINT));
        m_nPickMode = 2;
    } else {
        BYTE* owner = MarkRecordOf(m_interp, base != nullptr ? base : m_pSecondPoint);
        const double distance = m_interp.GetDraft() != nullptr ? m_interp.GetDraft()->GetSplainAngleDist() : 15.0;
        // One arrow per selectable direction, set around the centre at the given distance and
        // pointing outwards. With a base of 30 degrees and 4 directions they stand at 30, 120, 210
        // and 300; arrow 0, the unturned direction, is flagged apart from the others.
        for (int i = 0; i < m_nDirections; ++i) {
            const double a = (m_dBase + i * 360.0 / m_nDirections) * kGeomPi / 180.0;
            m_interp.AddAuxDirectionArrow(m_dCentreX + distance * std::cos(a), m_dCentreY + distance * std::sin(a), a,
                                          &marks, owner, i == 0 ? 1 : 0);
        }
        if (m_pLine != nullptr && m_pLine->GetGeom() != nullptr)
            m_interp.AddAuxGeometry(m_pLine->GetGeom(), &marks, MarkRecordOf(m_interp, m_pLine));
        if (m_pSecondPoint != nullptr && m_pSecondPoint->GetGeom() != nullptr)
            m_interp.AddAuxGeometry(m_pSecondPoint->GetGeom(), &marks,
                                    MarkRecordOf(m_interp, m_pFirstPoint != nullptr ? m_pFirstPoint : m_pSecondPoint));
        Report(kv::LoadStr(IDS_POINT) + last);
        SetPrompt(kv::LoadStr(IDS_DIRECTION));
        m_nPickMode = 15;
    }
    ClearTempObjects();
    for (auto& mark : marks)
        AddTempObject(std::move(mark));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

void CICMasterDirection::Chosen(const QString& result, bool confirmed)
{
    CICMasterHost* host = m_pHost;
    const double value = CalculateOn(m_interp, m_pSearchDraft, result);
    const QString line = result + QString::asprintf(" = %lf", value);
    // An unconfirmed result is only offered in the input line, and no input is added. When the
    // text is entered it is no longer a position, so AcceptInput takes it as the third input and
    // calls here again with confirmed set.
    if (!confirmed) {
        OfferForConfirmation(result);
        return;
    }
    Report(line);
    if (host != nullptr)
        host->InvalidateDraftViews();
    RepeatOrAnswer(*this, result);
}

void CICMasterDirection::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    if (m_nInputCount == 0) {
        CICDraftObject* object = Find(text, true);
        if (object == nullptr)
            throw CICMasterException(CICInterpretator::IDS_NOT_LINE_NOR_PIECE, text);
        if (object->IsDetal()) {
            // A piece: the direction of its grain line, at once.
            AddInput(text);
            const QString measured = QLatin1Char('\\') + text + QLatin1Char('\\');
            const double value = CalculateOn(m_interp, m_pSearchDraft, measured);
            Report(measured + QString::asprintf(" = %lf", value));
            // Copied because finishing may delete this master, while the redraw below comes after
            // it.
            CICMasterHost* host = m_pHost;
            // A cyclic master without a parent starts over for the next object; otherwise the
            // measurement is the answer and the master ends.
            if (!m_bCyclic || GetParent() != nullptr) {
                m_strResult = measured;
                FinishWithAnswer(*this, measured);
            } else {
                Reset();
            }
            if (host != nullptr)
                host->InvalidateDraftViews();
            return;
        }
        // A line or point taken back by a step back must not stay beside
        // the other kind given in its place.
        m_pLine = m_pFirstPoint = nullptr;
        if (object->IsLine())
            m_pLine = object;
        else if (object->IsPoint())
            m_pFirstPoint = object;
        else
            throw CICMasterException(CICInterpretator::IDS_NOT_LINE_NOR_PIECE, text);
        AddInput(text);
        ShowPrompt();
        return;
    }
    if (m_nInputCount == 1) {
        CICDraftObject* point = m_pSearchDraft != nullptr ? m_pSearchDraft->FindObject(text) : nullptr;
        const CICGeomPoint* at = PointOf(point);
        if (at == nullptr)
            throw CICMasterException(CICInterpretator::IDS_NOT_A_POINT, text);
        const QString from = m_pLine != nullptr ? m_pLine->GetName() : m_pFirstPoint->GetName();
        const QString measured = QLatin1Char('\\') + from + QLatin1Char(';') + text + QLatin1Char('\\');
        // The base angle and the centre are kept for the arrows and for turning a click into a
        // sector. The measurement text is kept too, as the sector's turn is appended to it.
        m_dBase = MeasureAngleOn(m_interp, m_pSearchDraft, measured);
        m_pSecondPoint = point;
        m_dCentreX = at->x;
        m_dCentreY = at->y;
        m_strResult = measured;
        AddInput(text);
        ShowPrompt();
        return;
    }
    double x = 0.0, y = 0.0;
    // Text that is not a position is taken as the finished expression, typed by the user or
    // offered earlier, and is calculated as it stands.
    if (!ParsePosition(text, m_interp.Calculator().GetSeparator(), &x, &y)) {
        AddInput(text);
        Chosen(text, true);
        return;
    }
    const double distance = m_interp.GetDraft() != nullptr ? m_interp.GetDraft()->GetSplainAngleDist() : 15.0;
    // Near the centre a direction would be ill defined. With a distance of 15 and the centre at
    // 100,100 a click at 110,110 is about 14.1 away and refused, one at 110,112 about 15.6 away
    // and taken. A refusal adds no input, so the step stays open.
    if (std::hypot(x - m_dCentreX, y - m_dCentreY) < distance) {
        kv::MessageBoxId(IDS_CLICK_TOO_CLOSE);
        return;
    }
    const int sector = DirectionSector(m_dCentreX, m_dCentreY, x, y, m_dBase, m_nDirections);
    // The turn of sector k is k·360/N degrees, whole or not; the text shows
    // its whole degrees.
    const double turn = sector * 360.0 / m_nDirections;
    QString offset;
    // Turns above half a circle are written as the shorter negative one: with 4 directions sector
    // 1 gives +90, sector 2 +180 and sector 3 -90. Sector 0 adds nothing.
    if (sector != 0)
        offset = turn > 180.0 ? QString::asprintf("-%d", int(360.0 - turn)) : QString::asprintf("+%d", int(turn));
    auto* params = AngleParams();
    const bool atOnce = params == nullptr || params->m_bSkipTangentAngles != 0;
    // When the result is merely offered, the click must not count as an input, or the confirmed
    // text would arrive one step too late.
    if (atOnce)
        AddInput(text);
    Chosen(m_strResult + offset, atOnce);
}
