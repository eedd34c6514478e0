/*
 * Turns picked or typed objects into a distance, shows the measured stretch in the draft views and
 * builds the text that stands for it in a formula. AcceptInput takes one name at a time, and
 * m_nInputCount decides what that name means, so AddInput has to come before ShowPrompt. The last
 * input triggers the calculation, the temporary objects are replaced by the measured geometry, and
 * FinishMeasurement either starts over or hands the text on. Both masters take m_pSearchDraft from
 * the interpreter in Reset and look their names up through it.
 */
#include "masters/mastermeasure.h"

#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "interpreter/interpreter.h"
#include "interpreter/spatialgeom.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/strings.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>
#include <memory>

using namespace kv::masters;

namespace {

enum : unsigned { WM_DRAW_OBJECT = 1037, WM_HIGHLIGHT_OBJECT = 1041 };

CICParamsVuredaruzaz* MeasureParams()
{
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

bool KeepMeasureLines()
{
    // Without the parameters the answer is no, so measuring lines are not kept.
    CICParamsVuredaruzaz* p = MeasureParams();
    return p != nullptr && kv::opt::TestBit(p->m_dwOptions1, kv::opt::KEEP_MEASURE_LINES);
}

using Spatial = CICSpatialGeom;

// The point of a measured object where the distance is reached.
CICGeomPoint3d PositionOn(const CICGeomObject* geom, double t)
{
    // A point is its own position and ignores t; a line is evaluated at t. Flat geometry gets z =
    // 0, and a null or other kind of object gives a default point.
    if (const auto* p3 = dynamic_cast<const CICGeomPoint3d*>(geom))
        return *p3;
    if (const auto* l3 = dynamic_cast<const CICGeomLine3d*>(geom)) {
        CICGeomPoint3d p;
        l3->GetPointAt(t, &p.x, &p.y, &p.z);
        return p;
    }
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom))
        return CICGeomPoint3d(p->x, p->y, 0.0);
    if (const auto* l = dynamic_cast<const CICGeomLine*>(geom)) {
        double x = 0.0, y = 0.0;
        l->GetPointAt(t, &x, &y);
        return CICGeomPoint3d(x, y, 0.0);
    }
    return CICGeomPoint3d();
}

} // namespace

// ---------------------------------------------------------------- common

CICMasterMeasure::CICMasterMeasure(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                   CICMasterHost* host, CICDraftObject* start)
    : CICMasterBase(interpreter, document, host), m_pStart(start)
{
}

int CICMasterMeasure::IsCtrlDown() const
{
    // Reads the key at the moment of the call, so the masters ask once in Reset and keep the
    // answer in m_b3d for the whole measurement.
    return m_pDocument != nullptr ? m_pDocument->IsCtrlDown() : 0;
}

CICDraftObject* CICMasterMeasure::Find(const QString& name, bool first)
{
    return FindWithGradation(*this, m_pSearchDraft, name, first);
}

void CICMasterMeasure::Mark(const std::vector<const CICDraftObject*>& objects)
{
    // The new marks are collected in a local list first, so an exception while building them
    // leaves the old temporary objects in place. Null objects and objects without geometry are
    // skipped, which lets callers pass picks not made yet; an empty list just clears the marks.
    CICPreviewList marks;
    for (const CICDraftObject* object : objects)
        if (object != nullptr && object->GetGeom() != nullptr)
            m_interp.AddAuxGeometry(object->GetGeom(), &marks, MarkRecordOf(m_interp, object));
    ClearTempObjects();
    for (auto& mark : marks)
        AddTempObject(std::move(mark));
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
}

bool CICMasterMeasure::IsSpatialMeasurement(const std::vector<const CICDraftObject*>& objects, bool asked) const
{
    // One object off a round sheet settles it as flat, even with Ctrl held or a spatial object
    // among the others. For example, asked = true with the second object on another kind of sheet
    // returns false. Null entries have no say.
    bool spatial = asked;
    for (const CICDraftObject* object : objects) {
        if (object == nullptr)
            continue;
        if (object->IsSpatial())
            spatial = true;
        int row = -1;
        // An object whose record the search draft does not hold has no sheet here and so makes the
        // measurement flat.
        const CICSheet* sheet = m_pSearchDraft != nullptr && m_pSearchDraft->HoldsRecord(object->GetRecord(), row)
            ? m_pSearchDraft->GetSheetOfRow(row)
            : nullptr;
        if (sheet == nullptr || !sheet->IsRound())
            return false;
    }
    return spatial;
}

void CICMasterMeasure::Report(const QString& line)
{
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(line);
}

void CICMasterMeasure::FinishMeasurement(const QString& text)
{
    // Has to be set before Reset below, because the ShowPrompt of the straight distance reads it
    // to decide whether the line just measured stays on the screen.
    m_bKeepPicksShown = KeepMeasureLines() ? 1 : 0;
    if (!m_bKeepPicksShown && m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    // A cyclic master without a parent only reports its values: it returns before the text reaches
    // the row or m_strResult.
    if (m_bCyclic && GetParent() == nullptr) {
        // The next measurement starts with nothing picked.
        if (!m_bKeepPicksShown && m_pHost != nullptr)
            m_pHost->DropPickHighlights();
        Reset();
        return;
    }
    InsertIntoCurrentRow(text);
    m_strResult = text;
    Finish();
}

// ---------------------------------------------------------------- straight distance

int CICMasterDistance::Reset()
{
    // The count left by the previous measurement is read before the base Reset runs, so the answer
    // does not depend on what that call does to it.
    const bool repeat = m_nInputCount > 0;
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    if (m_pHost != nullptr && m_pHost->IsAltDown())
        m_bTemporarySegment = 1;
    m_b3d = IsCtrlDown();
    if (repeat) {
        // The start object serves the first measurement only; keeping it would make each repeat
        // begin from the same pick.
        m_pFirst = m_pSecond = m_pStart = nullptr;
        m_strSecondExpression.clear();
    } else if (m_pHost != nullptr) {
        m_pHost->AddOutputLine(kv::LoadStr(IDS_TITLE));
    }
    if (m_pStart != nullptr) {
        // The start object counts as the first input, so ShowPrompt goes straight on to ask for
        // the second.
        m_pFirst = m_pStart;
        AddInput(m_pStart->GetName());
    }
    ShowPrompt();
    return 1;
}

void CICMasterDistance::ShowPrompt()
{
    m_nPickMode = 2;
    if (m_nInputCount == 0) {
        // Nothing picked, nothing marked: only a measuring line the
        // settings keep on the screen stays, until the next pick.
        if (!m_bKeepPicksShown)
            Mark({});
        SetPrompt(kv::LoadStr(IDS_TITLE) + kv::LoadStr(IDS_FIRST));
        return;
    }
    Mark({m_pFirst});
    Report(kv::LoadStr(IDS_FIRST) + m_arInputs.value(0));
    SetPrompt(kv::LoadStr(IDS_TITLE) + kv::LoadStr(IDS_SECOND));
}

void CICMasterDistance::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    // Does not return: it throws, which is why the code after its calls may use the object and its
    // geometry without another check.
    auto notOnDraft = [&]() {
        throw CICCalcException(CICInterpretator::IDS_NOT_ON_DRAFT,
                               kv::FormatStr(CICInterpretator::IDS_NOT_ON_DRAFT, text), text);
    };
    if (m_nInputCount == 0) {
        CICDraftObject* object = Find(text, true);
        if (object == nullptr || object->GetGeom() == nullptr)
            notOnDraft();
        m_pFirst = object;
        // A new first pick ends the life of a kept measuring line; the Mark call in ShowPrompt
        // then replaces it.
        m_bKeepPicksShown = 0;
        AddInput(text);
        ShowPrompt();
        return;
    }

    const OutputUnits units = GetOutputUnits();
    CICDraftObject* second = m_pSearchDraft != nullptr ? m_pSearchDraft->FindObject(text) : nullptr;
    QString expression;
    // For a temporary segment a text that names no object is taken as an expression. It is
    // calculated only to have a bad one refused here, as the value is not used; the first object
    // takes the place of the second in the measurement, and the text itself goes into the result.
    if (second == nullptr && m_bTemporarySegment) {
        CalculateOn(m_interp, m_pSearchDraft, text);
        second = m_pFirst;
        expression = text;
    } else if (second == nullptr || second->GetGeom() == nullptr) {
        notOnDraft();
    }
    m_pSecond = second;
    const bool spatial = IsSpatialMeasurement({m_pFirst, m_pSecond}, m_b3d != 0);
    double ta = 0.0, tb = 0.0;
    double distance = 0.0;
    CICGeomPoint3d a, b;
    bool segment3d = false;
    if (spatial) {
        const Spatial sa = ToSpatialGeom(m_pFirst);
        const Spatial sb = ToSpatialGeom(m_pSecond);
        if (sa.geom != nullptr && sb.geom != nullptr) {
            // The kernel measures 3D pairs with the point first.
            const bool swap = sa.AsLine() != nullptr && sb.AsPoint() != nullptr;
            // The parameters swap together with the geometries, so ta still belongs to the first
            // pick and tb to the second. With a line first and a point second, the call gets the
            // point, the line, then &tb and &ta.
            distance = swap ? GeomDistance(sb.geom, sa.geom, 1, &tb, &ta) : GeomDistance(sa.geom, sb.geom, 1, &ta, &tb);
            a = PositionOn(sa.geom, ta);
            b = PositionOn(sb.geom, tb);
            segment3d = true;
        }
    } else {
        distance = GeomDistance(m_pFirst->GetGeom(), m_pSecond->GetGeom(), 1, &ta, &tb);
        a = PositionOn(m_pFirst->GetGeom(), ta);
        b = PositionOn(m_pSecond->GetGeom(), tb);
        // A flat measurement still reports dz and draws a 3D segment when the first object has 3D
        // geometry or is a surface.
        segment3d = dynamic_cast<const CICGeomPoint3d*>(m_pFirst->GetGeom()) != nullptr
            || dynamic_cast<const CICGeomLine3d*>(m_pFirst->GetGeom()) != nullptr || m_pFirst->IsSurface();
    }

    AddInput(text);
    Report(kv::LoadStr(IDS_SECOND) + text);
    const QString opening = spatial ? QStringLiteral("|3d:") : QStringLiteral("|");
    const QString first = m_pFirst->GetName();
    const QString line =
        opening + first + QLatin1Char(';') + m_pSecond->GetName() + QStringLiteral("| = ") + FormatLength(distance, units);
    Report(line);
    // The differences are taken between the two positions found above and have no sign: from (10,
    // 5) to (4, 13) gives dx = 6 and dy = 8, beside a distance of 10 for two points.
    QString extended = line + QStringLiteral(" dx = ") + FormatLength(std::fabs(b.x - a.x), units)
        + QStringLiteral(" dy = ") + FormatLength(std::fabs(b.y - a.y), units);
    if (segment3d)
        extended += QStringLiteral(" dz = ") + FormatLength(std::fabs(b.z - a.z), units);
    Report(extended);

    // The measuring segment, shown at once in the first object's record.
    CICPreviewList measured;
    if (segment3d) {
        const CICGeomSegment3d s(a, b);
        m_interp.AddAuxGeometry(&s, &measured, MarkRecordOf(m_interp, m_pFirst));
    } else {
        const CICGeomSegment s(a.x, a.y, b.x, b.y);
        m_interp.AddAuxGeometry(&s, &measured, MarkRecordOf(m_interp, m_pFirst));
    }
    // The marks of the picks are cleared only now, when the measurement has succeeded; an
    // exception further up leaves them shown.
    ClearTempObjects();
    for (auto& object : measured)
        AddTempObject(std::move(object));
    // Negative numbers address temporary objects, counted from -1, so this names the last one. The
    // size is made an int before the minus, since negating an unsigned size would wrap around.
    if (m_pHost != nullptr && !GetTempObjects().empty())
        m_pHost->SendMessageToDraftViews(WM_HIGHLIGHT_OBJECT, 0, -int(GetTempObjects().size()));

    // Objects A and B give |A;B|, or |3d:A;B| in space. With a temporary segment and the
    // expression 25*2 the flat text is ?|A;25*2|, keeping the expression instead of its value.
    QString result = opening + first + QLatin1Char(';') + (expression.isEmpty() ? m_pSecond->GetName() : expression)
        + QLatin1Char('|');
    if (m_bTemporarySegment)
        result.prepend(QLatin1Char('?'));
    FinishMeasurement(result);
}

// ---------------------------------------------------------------- along a line

CICMasterDistanceCurve::Step CICMasterDistanceCurve::StepAt(int input) const
{
    // Input 0, 1, 2 means line, first point, second point when the line comes first, otherwise
    // first point, second point, line. A number that matches neither the line nor the first point
    // counts as the second point.
    if (input == m_nLineStep)
        return kLine;
    return input == m_nFirstStep ? kFirstPoint : kSecondPoint;
}

int CICMasterDistanceCurve::Reset()
{
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    const bool lineFirst = params != nullptr && kv::opt::TestBit(params->m_dwOptions2, kv::opt::MEASURE_LINE_FIRST);
    // The order is read from the settings at each Reset, so a change of the option takes effect
    // with the next measurement, not in the middle of one.
    m_nLineStep = lineFirst ? 0 : 2;
    m_nFirstStep = lineFirst ? 1 : 0;
    m_nSecondStep = lineFirst ? 2 : 1;
    const bool repeat = m_nInputCount > 0;
    m_pSearchDraft = m_interp.GetDraft();
    CICMasterBase::Reset();
    m_b3d = IsCtrlDown();
    if (repeat) {
        m_pLine = m_pFirst = m_pSecond = m_pStart = nullptr;
    } else if (m_pHost != nullptr) {
        m_pHost->AddOutputLine(kv::LoadStr(IDS_TITLE));
    }
    // Read after the repeat branch has cleared m_pStart, so a repeated measurement asks for its
    // line again.
    m_bStartLine = m_pStart != nullptr;
    if (m_pStart != nullptr) {
        m_pLine = m_pStart;
        // With the line first, the start line fills step 0 at once. Otherwise it is only
        // remembered, and AcceptOperand supplies it after the second point.
        if (lineFirst)
            AddInput(m_pStart->GetName());
    }
    ShowPrompt();
    return 1;
}

void CICMasterDistanceCurve::ShowPrompt()
{
    // A piece can be the measured object too, but only a real line is marked among the picks.
    const bool knownLine = m_pLine != nullptr && (m_pLine->IsLine() || m_pLine->IsLine3d());
    const QString last = m_arInputs.value(m_nInputCount - 1);
    const QString title = kv::LoadStr(IDS_TITLE);
    switch (StepAt(m_nInputCount)) {
    case kFirstPoint:
        Mark({knownLine ? m_pLine : nullptr});
        if (m_pLine != nullptr)
            Report(kv::LoadStr(IDS_LINE) + last);
        SetPrompt(title + kv::LoadStr(IDS_FIRST));
        m_nPickMode = 8;
        break;
    case kSecondPoint:
        Mark({knownLine ? m_pLine : nullptr, m_pFirst});
        Report(kv::LoadStr(IDS_FIRST) + last);
        SetPrompt(title + kv::LoadStr(IDS_SECOND));
        m_nPickMode = 8;
        break;
    case kLine:
        Mark({knownLine ? m_pLine : nullptr, m_pFirst, m_pSecond});
        if (m_nInputCount > 0)
            Report(kv::LoadStr(IDS_SECOND) + last);
        SetPrompt(title + kv::LoadStr(IDS_LINE));
        m_nPickMode = 9;
        break;
    }
}

void CICMasterDistanceCurve::AcceptInput(const QString& input)
{
    SaveStep();
    // A refused input leaves the master as it was: a step back then marks
    // no line or point of it. A second point taken stays when only the
    // start line given after it is refused.
    CICDraftObject* const line = m_pLine;
    CICDraftObject* const second = m_pSecond;
    // A start line is given by a nested AcceptInput. If it is refused there, the nested call began
    // with count 2 and restores its state, while the outer one began with 1, finds 2 and leaves
    // the second point alone.
    const int count = m_nInputCount;
    try {
        AcceptOperand(input.trimmed());
    } catch (...) {
        if (m_nInputCount == count) {
            m_pLine = line;
            m_pSecond = second;
        }
        throw;
    }
}

void CICMasterDistanceCurve::AcceptOperand(const QString& text)
{
    const Step step = StepAt(m_nInputCount);
    if (step == kFirstPoint) {
        CICDraftObject* point = Find(text, m_nInputCount == 0);
        if (!IsPointLike(point))
            throw CICException(CICInterpretator::IDS_NOT_A_POINT, text);
        // A line known beforehand lets a stray first point be refused at once instead of at the
        // end. With a tolerance of 12, a point at 12 passes and one at 12.5 does not.
        if (m_pLine != nullptr && m_pLine->GetGeom() != nullptr && (m_pLine->IsLine() || m_pLine->IsLine3d())) {
            const CICDraft* draft = m_pSearchDraft;
            const double near = draft != nullptr ? draft->GetNearDistance() : 12.0;
            if (GeomDistance(point->GetGeom(), m_pLine->GetGeom(), 0, nullptr, nullptr) > near)
                throw CICException(IDS_OFF_LINE, text, m_pLine->GetName());
        }
        m_pFirst = point;
        AddInput(text);
        ShowPrompt();
        return;
    }
    if (step == kSecondPoint) {
        CICDraftObject* point = m_pSearchDraft != nullptr ? m_pSearchDraft->FindObject(text) : nullptr;
        if (!IsPointLike(point))
            throw CICException(CICInterpretator::IDS_NOT_A_POINT, text);
        // Set before Measure, which reads the pick from the member; AcceptInput puts the old value
        // back if the measurement fails.
        m_pSecond = point;
        // True when the line is asked for last, so the measurement has to wait for it.
        if (m_nLineStep > m_nSecondStep) {
            AddInput(text);
            ShowPrompt();
            if (m_bStartLine && m_pLine != nullptr)
                AcceptInput(m_pLine->GetName());
            return;
        }
        Measure(text);
        return;
    }
    CICDraftObject* line = Find(text, m_nInputCount == 0);
    if (line == nullptr || !(line->IsLine() || line->IsLine3d() || line->IsDetal()))
        throw CICException(CICInterpretator::IDS_NOT_LINE_NOR_PIECE, text);
    m_pLine = line;
    if (m_nLineStep < m_nSecondStep) {
        AddInput(text);
        ShowPrompt();
        return;
    }
    Measure(text);
}

void CICMasterDistanceCurve::Measure(const QString& text)
{
    const OutputUnits units = GetOutputUnits();
    // A piece is measured along its flat border, so Ctrl and spatial points make no difference to
    // it.
    const bool spatial = m_pLine->IsDetal() ? false : IsSpatialMeasurement({m_pFirst, m_pSecond, m_pLine}, m_b3d != 0);
    const double near = m_pSearchDraft != nullptr ? m_pSearchDraft->GetNearDistance() : 12.0;
    BYTE* record = MarkRecordOf(m_interp, m_pLine);
    CICPreviewList shown;
    double length = 0.0;
    auto offLine = [&](const CICDraftObject* point) {
        m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_ON_LINE, point->GetName(),
                                       m_pLine->GetName());
    };

    if (auto* piece = dynamic_cast<CICDetalDraft*>(m_pLine)) {
        const auto* pa = dynamic_cast<const CICGeomPoint*>(m_pFirst->GetGeom());
        const auto* pb = dynamic_cast<const CICGeomPoint*>(m_pSecond->GetGeom());
        if (pa == nullptr)
            throw CICException(CICInterpretator::IDS_NOT_A_POINT, m_pFirst->GetName());
        if (pb == nullptr)
            throw CICException(CICInterpretator::IDS_NOT_A_POINT, m_pSecond->GetName());
        piece->GetBorderLength(pa, pb, &length);
        // The length is already known here; the border section is copied only to be shown, and a
        // piece without a border just shows nothing.
        if (const CICDetalContour* border = piece->GetDetal().GetBorder()) {
            CICDetalContourModel section;
            border->CopySection(pa, pb, section);
            for (int i = 0; i < section.GetLineCount(); ++i)
                if (const CICGeomLine* line = section.GetLine(i))
                    m_interp.AddAuxGeometry(line, &shown, record);
        }
    } else if (!spatial) {
        const CICGeomLine* line = LineOf(m_pLine);
        const auto* pa = dynamic_cast<const CICGeomPoint*>(m_pFirst->GetGeom());
        const auto* pb = dynamic_cast<const CICGeomPoint*>(m_pSecond->GetGeom());
        if (line == nullptr)
            throw CICException(CICInterpretator::IDS_NOT_LINE_NOR_PIECE, m_pLine->GetName());
        if (pa == nullptr || pb == nullptr)
            throw CICException(CICInterpretator::IDS_NOT_A_POINT, (pa == nullptr ? m_pFirst : m_pSecond)->GetName());
        // A point has to pass both tests with the same tolerance: the size of its SideOfPoint
        // value and its distance to the line.
        if (std::fabs(line->SideOfPoint(pa)) > near || GeomDistance(pa, line, 0, nullptr, nullptr) > near)
            offLine(m_pFirst);
        if (std::fabs(line->SideOfPoint(pb)) > near || GeomDistance(pb, line, 0, nullptr, nullptr) > near)
            offLine(m_pSecond);
        double ta = 0.0, tb = 0.0;
        length = line->GetLengthBetweenPoints(pa, pb, &ta, &tb);
        // The points may be picked against the direction of the line, so the parameters are put in
        // order: ta = 7 and tb = 3 cut the chord from 3 to 7. The chord is freed at the end of
        // this statement, so nothing in shown may point to it.
        if (std::unique_ptr<CICGeomLine> cut = line->CreateChord(std::min(ta, tb), std::max(ta, tb)))
            m_interp.AddAuxGeometry(cut.get(), &shown, record);
    } else {
        const Spatial sa = ToSpatialGeom(m_pFirst);
        const Spatial sb = ToSpatialGeom(m_pSecond);
        const Spatial sl = ToSpatialGeom(m_pLine);
        const CICGeomLine3d* line = sl.AsLine();
        if (line == nullptr)
            throw CICException(CICInterpretator::IDS_NOT_LINE_NOR_PIECE, m_pLine->GetName());
        // The null test comes first, because a pick that is no point in space cannot be measured
        // against the line; it is reported as off the line.
        if (sa.AsPoint() == nullptr || line->DistanceToPoint(sa.AsPoint()) > near)
            offLine(m_pFirst);
        if (sb.AsPoint() == nullptr || line->DistanceToPoint(sb.AsPoint()) > near)
            offLine(m_pSecond);
        double ta = 0.0, tb = 0.0;
        length = line->GetLengthBetweenPoints(sa.AsPoint(), sb.AsPoint(), &ta, &tb);
        if (std::unique_ptr<CICGeomLine3d> cut = line->CreateChord(std::min(ta, tb), std::max(ta, tb)))
            m_interp.AddAuxGeometry(cut.get(), &shown, record);
    }

    // Refusals come before this point, so a failed measurement keeps the marks of the picks.
    ClearTempObjects();
    for (auto& object : shown)
        AddTempObject(std::move(object));
    if (m_pHost != nullptr) {
        int row = -1;
        CICDraft* draft = m_interp.GetDraft();
        // The row is looked up in the interpreter's own draft, not in m_pSearchDraft; a line that
        // this draft does not hold is not redrawn.
        if (draft != nullptr && draft->HoldsRecord(m_pLine->GetRecord(), row))
            m_pHost->SendMessageToDraftViews(WM_DRAW_OBJECT, 0, row);
        // Unlike the single segment of a straight distance, a border section can consist of
        // several lines, so every temporary object is highlighted: three of them are sent as -1,
        // -2 and -3.
        for (int i = 0; i < int(GetTempObjects().size()); ++i)
            m_pHost->SendMessageToDraftViews(WM_HIGHLIGHT_OBJECT, 0, -i - 1);
    }

    // The last input is counted only after the measurement has succeeded. This is what lets
    // AcceptInput recognise a failure by the unchanged count and restore the picks.
    AddInput(text);
    Report(kv::LoadStr(IDS_LINE) + text);
    const QString names = m_pFirst->GetName() + QLatin1Char(';') + m_pSecond->GetName() + QLatin1Char(';')
        + m_pLine->GetName() + QLatin1Char('|');
    Report((spatial ? QStringLiteral("|3d:") : QStringLiteral("|")) + names + QStringLiteral(" = ")
           + FormatLength(length, units));
    // The text handed on starts with a plain bar in space as well; the 3d mark appears in the
    // report alone.
    FinishMeasurement(QLatin1Char('|') + names);
}
