/*
 * Builds the qualifier in parentheses that follows an object's name in an operand, as two dialogs
 * driven one input at a time. One asks for two operands and gives text such as L(A;B); the other
 * lets the host offer corner treatments, then asks for the values the chosen one needs. In both,
 * Reset sets the prompt and the pick mode, AcceptInput tells the stages apart by m_nInputCount,
 * and m_strResult gathers the qualifier. The object or point name must be set before Reset. Both
 * end in FinishWithAnswer, after which the master is gone and no member may be touched.
 */
#include "masters/masterqualifiers.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <cmath>

using kv::masters::FinishWithAnswer;

// ---------------------------------------------------------------- section of a line

CICMasterTwoPointsOnLine::CICMasterTwoPointsOnLine(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                   CICMasterHost* host, int alignment, int variant)
    : CICMasterBase(interpreter, document, host), m_bAlignment(alignment != 0 ? 1 : 0)
{
    // The variant counts only in the point mode: a section ignores it, and in the point mode any
    // value but 1 gives the plain alignment prompts.
    if (!m_bAlignment) {
        m_nFirstPrompt = IDS_SECTION_FIRST;
        m_nSecondPrompt = IDS_SECTION_SECOND;
    } else if (variant == 1) {
        m_nFirstPrompt = IDS_ALIGN_TO_FIRST;
        m_nSecondPrompt = IDS_ALIGN_TO_SECOND;
    } else {
        m_nFirstPrompt = IDS_ALIGN_FIRST;
        m_nSecondPrompt = IDS_ALIGN_SECOND;
    }
}

// Keeps the name, by which AcceptInput finds the object again at each input, and checks that the
// kind suits the mode. A refusal is only recorded here and acted on in Reset. A null object is
// refused too, with an empty name in the message.
void CICMasterTwoPointsOnLine::SetLineObject(CICDraftObject* object)
{
    m_pObject = object;
    m_strObjectName = object != nullptr ? object->GetName() : QString();
    const bool right = object != nullptr
        && (m_bAlignment ? object->IsPoint() != 0 : (object->IsLine() != 0 || object->IsLine3d() != 0));
    if (right)
        return;
    m_bRefused = true;
    kv::MessageBox(kv::FormatStr(m_bAlignment ? CICInterpretator::IDS_NOT_A_POINT : CICInterpretator::IDS_NOT_A_LINE,
                                 m_strObjectName));
}

int CICMasterTwoPointsOnLine::Reset()
{
    if (m_bRefused) {
        // Back to the operand the parent asks for, or gone.
        if (GetParent() != nullptr)
            StepBack();
        else
            Finish();
        return 0;
    }
    // Tested before the base reset: when AcceptInput restarts a cyclic master, the inputs of the
    // finished pair are still counted, so the name is not echoed a second time.
    if (m_nInputCount == 0 && m_pHost != nullptr)
        m_pHost->AddOutputLine(m_strObjectName);
    CICMasterBase::Reset();
    m_pSearchDraft = m_interp.GetDraft();
    SetPrompt(kv::LoadStr(m_nFirstPrompt));
    m_nPickMode = 2;
    return 1;
}

// A plane line needs a plane point and both measures within the limit; other lines are judged by
// distance alone, and missing geometry counts as not on the line. The limit itself is included:
// with no draft open it is 12, so a distance of 12 passes and 12.5 does not.
bool CICMasterTwoPointsOnLine::LiesOn(const CICDraftObject* point, const CICDraftObject* line) const
{
    CICDraft* draft = m_interp.GetDraft();
    const double near = draft != nullptr ? draft->GetNearDistance() : 12.0;
    const CICGeomObject* p = point->GetGeom();
    if (const CICGeomLine* plane = kv::masters::LineOf(line)) {
        const CICGeomPoint* q = dynamic_cast<const CICGeomPoint*>(p);
        // The side value may be 0 for a chain of lines: the distance too.
        return q != nullptr && std::fabs(plane->SideOfPoint(q)) <= near
            && GeomDistance(q, plane, 0, nullptr, nullptr) <= near;
    }
    return p != nullptr && line->GetGeom() != nullptr && GeomDistance(p, line->GetGeom(), 0, nullptr, nullptr) <= near;
}

// The answer is taken by value because callers pass m_strObjectName, a member that dies with the
// master while the parent still needs the text. Callers must return right after this call.
void CICMasterTwoPointsOnLine::Answer(QString answer)
{
    FinishWithAnswer(*this, answer);
}

// The first input is a point on the line, or in the point mode the alignment line; the second is a
// point or, in the point mode only, a shift. The checks rely on RaiseInterpreterError not
// returning, since the lines after them use the object without another test.
void CICMasterTwoPointsOnLine::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(m_strObjectName) : nullptr;
    if (draft == nullptr || object == nullptr)
        m_interp.RaiseInterpreterError(m_nInputCount, IDS_NO_OBJECT, m_strObjectName);
    // A point goes with a plane line, a 3D point with a 3D line.
    auto pointFits = [](const CICDraftObject* point, const CICDraftObject* line) {
        return line->IsLine3d() ? point->IsPoint3d() != 0 : point->IsPoint() != 0;
    };

    if (m_nInputCount == 0) {
        if (text.isEmpty()) {
            Answer(m_strObjectName);
            return;
        }
        CICDraftObject* first = nullptr;
        // Starts at the present count, so that stepping back when no arrow was drawn leaves the
        // earlier temporary objects in place.
        size_t arrowsFrom = GetTempObjects().size();
        // In the point mode "-" means no alignment line and first stays null. In a section it is
        // looked up like any other name.
        if (!(m_bAlignment && text == QStringLiteral("-"))) {
            first = draft->FindObject(text);
            if (first == nullptr)
                m_interp.RaiseInterpreterError(m_nInputCount, IDS_NO_OBJECT, text);
            if (m_bAlignment) {
                if (!first->IsLine() && !first->IsLine3d())
                    m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_LINE, text);
                if (!pointFits(object, first) || !LiesOn(object, first))
                    m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_LINE_NOT_THROUGH, text,
                                                   m_strObjectName);
                // Arrows are drawn for plane lines only. The projection gives the parameter t at
                // which the tangent angle is read. The static_cast below holds because LiesOn has
                // already required a CICGeomPoint for a plane line.
                if (const CICGeomLine* line = kv::masters::LineOf(first)) {
                    const auto* start = static_cast<const CICGeomPoint*>(object->GetGeom());
                    double t = 0.0;
                    line->Project(start, nullptr, &t);
                    CICPreviewList arrows;
                    m_interp.AddAuxDirectionArrow(start->x, start->y, line->GetTangentAngle(t), &arrows,
                                                  first->GetRecord(), 0);
                    arrowsFrom = GetTempObjects().size();
                    for (auto& arrow : arrows)
                        AddTempObject(std::move(arrow));
                    if (m_pHost != nullptr)
                        m_pHost->InvalidateDraftViews();
                }
            } else {
                if (!pointFits(first, object))
                    m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
                if (!LiesOn(first, object))
                    m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_ON_LINE, text,
                                                   m_strObjectName);
            }
        }
        // The dash is stored as well as tested: point P with "-" and a shift of 5 ends as P(-;5).
        m_strFirstName = first != nullptr ? text : QStringLiteral("-");
        AddInput(text);
        // Back over the alignment line, its arrows go with it.
        UndoOnStepBack([this, arrowsFrom] {
            RemoveTempObjectsFrom(arrowsFrom);
            if (m_pHost != nullptr)
                m_pHost->InvalidateDraftViews();
        });
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(m_nFirstPrompt) + text);
        SetPrompt(kv::LoadStr(m_nSecondPrompt));
        return;
    }

    if (text.isEmpty()) {
        Answer(m_strObjectName);
        return;
    }
    CICDraftObject* second = draft->FindObject(text);
    // Null after a dash, and then the second point is checked for its kind but not against a line.
    CICDraftObject* alignment = m_bAlignment && m_strFirstName != QStringLiteral("-")
        ? draft->FindObject(m_strFirstName)
        : nullptr;
    // An object's name wins over a number: text that names something in the draft is not read as a
    // shift.
    if (second != nullptr) {
        const CICDraftObject* line = m_bAlignment ? alignment : object;
        if (!second->IsPoint() && !second->IsPoint3d())
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
        if (line != nullptr && !pointFits(second, line))
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
        if (line != nullptr && !LiesOn(second, line))
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_ON_LINE, text, line->GetName());
    } else if (!m_bAlignment) {
        m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, text);
    } else {
        // A shift along the alignment line.
        const double shift = m_interp.Calculator().CalculateScaled(text);
        // The limit applies to the scaled value in either direction: -0.00005 is refused, -3 is
        // accepted.
        if (std::fabs(shift) < 0.0001)
            m_interp.RaiseInterpreterError(m_nInputCount, IDS_TOO_SMALL, text);
    }
    AddInput(text);
    const QString parts = m_strFirstName + QLatin1Char(';') + text;
    if (m_pHost != nullptr) {
        m_pHost->AddOutputLine(kv::LoadStr(m_nSecondPrompt) + text);
        m_pHost->AddOutputLine(parts);
    }
    // Only the qualifier is kept as the result. For line L and points A and B it is (A;B), and the
    // answer is L(A;B). FinishWithAnswer puts the whole answer in its place when the parent takes
    // the result by itself.
    m_strResult = QLatin1Char('(') + parts + QLatin1Char(')');
    const QString answer = m_strObjectName + m_strResult;
    // Only a cyclic master without a parent goes on to Reset, to ask for another pair on the same
    // object.
    if (!m_bCyclic || GetParent() != nullptr) {
        InsertIntoCurrentRow(answer);
        Answer(answer);
        return;
    }
    Reset();
}

// ---------------------------------------------------------------- seam corner

int CICMasterSeamAngle::Reset()
{
    CICMasterBase::Reset();
    m_pSearchDraft = m_interp.GetDraft();
    SetPrompt(kv::LoadStr(IDS_CORNER_TYPE));
    // Buttons count from 1 and types from 0: button 7 gives type 6 and (c;6). Button 1 gives
    // (c;0), while no choice or no host also leaves type 0 but with an empty result, so the answer
    // is the bare point name.
    const int button = m_pHost != nullptr ? m_pHost->ChooseSeamCorner(m_strPictureFolder) : 0;
    m_nType = 0;
    m_strResult.clear();
    if (button > 0) {
        m_nType = button - 1;
        m_strResult = QString::asprintf("(c;%d)", m_nType);
    }
    // Type 20 has a loaded text as its whole qualifier and types above 24 have none; both then
    // finish in the default branch below.
    if (m_nType == 20)
        m_strResult = kv::LoadStr(IDS_BEND_CORNER);
    else if (m_nType > 24)
        m_strResult.clear();
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(m_strResult);

    auto ask = [&](int pickMode, unsigned prompt) {
        m_nPickMode = pickMode;
        SetPrompt(kv::LoadStr(prompt));
        return 1;
    };
    // Types without further values finish inside Reset, so a caller must allow for the master
    // being gone when this returns.
    switch (m_nType) {
    case 6:
    case 7:
        return ask(3, IDS_CUT_VALUE);
    case 16:
    case 17:
    case 18:
    case 19:
        return ask(8, IDS_INNER_POINT);
    case 21:
        return ask(3, IDS_PREVIOUS_OFFSET);
    case 22:
        return ask(3, IDS_FIRST_WIDENING);
    case 23:
    case 24:
        return ask(14, IDS_CUT_DIRECTION);
    default:
        FinishWithAnswer(*this, m_strPointName + m_strResult);
        return 1;
    }
}

// The number is thrown away: the qualifier keeps the text as typed, and only an error from the
// calculator matters.
void CICMasterSeamAngle::CheckValue(const QString& text)
{
    m_interp.Calculator().Calculate(text);
}

void CICMasterSeamAngle::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    CICDraft* draft = m_interp.GetDraft();
    auto echo = [&](unsigned prompt) {
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(prompt) + text);
    };
    // Reopens a closed qualifier by dropping its last character, so (c;6) with 5 becomes (c;6;5).
    // It must not be used while the parenthesis is still open.
    auto withValue = [&](const QString& value) {
        QString result = m_strResult;
        result.chop(1);
        return result + QLatin1Char(';') + value + QLatin1Char(')');
    };
    // Gives a non-null point or throws. A missing draft throws as well, which is why the code
    // after a call uses draft without a test.
    auto point = [&](const QString& name) {
        CICDraftObject* object = draft != nullptr ? draft->FindObject(name) : nullptr;
        if (object == nullptr || !object->IsPoint())
            throw CICMasterException(CICInterpretator::IDS_NOT_A_POINT, name);
        return object;
    };
    const bool first = m_nInputCount == 0;
    switch (m_nType) {
    case 23:
    case 24:
        // Taken as typed: the seam's row says what it cannot find when it runs.
        echo(IDS_CUT_DIRECTION);
        m_strResult = withValue(text);
        break;
    case 6:
    case 7:
        CheckValue(text);
        m_strResult = withValue(text);
        break;
    case 21:
    case 22:
        CheckValue(text);
        if (first) {
            // The parenthesis stays open until the second value. Type 21 drops the type prefix, so
            // 3 and 5 give (3;5); type 22 keeps it and gives (c;22;3;5).
            m_strResult = m_nType == 21 ? QStringLiteral("(") + text : QStringLiteral("(c;22;") + text;
            AddInput(text);
            echo(m_nType == 21 ? IDS_PREVIOUS_OFFSET : IDS_FIRST_WIDENING);
            SetPrompt(kv::LoadStr(m_nType == 21 ? IDS_NEXT_OFFSET : IDS_SECOND_WIDENING));
            return;
        }
        echo(m_nType == 21 ? IDS_NEXT_OFFSET : IDS_SECOND_WIDENING);
        m_strResult += QLatin1Char(';') + text + QLatin1Char(')');
        break;
    case 16:
    case 17:
    case 18:
    case 19:
        if (first) {
            m_pInnerPoint = point(text);
            AddInput(text);
            echo(IDS_INNER_POINT);
            SetPrompt(kv::LoadStr(IDS_CORNER_FIRST_POINT));
            m_nPickMode = 8;
            return;
        } else {
            CICDraftObject* corner = point(text);
            // The piece is found from the second point alone. For type 16, inner point A and
            // corner B in piece D give (c;16;D;A;B).
            const CICDraftObject* owner = draft->FindSignOrDetalFor(corner);
            if (owner == nullptr || !owner->IsDetal())
                throw CICMasterException(IDS_NOT_IN_PIECE, text);
            m_strResult = withValue(owner->GetName() + QLatin1Char(';') + m_arInputs.value(0) + QLatin1Char(';') + text);
        }
        break;
    default:
        break;
    }
    FinishWithAnswer(*this, m_strPointName + m_strResult);
}
