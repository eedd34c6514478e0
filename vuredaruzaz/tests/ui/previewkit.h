#pragma once
// Operator previews in the running program: the sample skirt opened and
// run (with a few rows of its own appended), an operator's master started
// by its id, operands typed on the input line or clicked on the draft view,
// and what the master previews (the objects the draft view draws for it)
// held against the marks, copies and shown geometry it must hold.
//
// The expected marks are made by the interpreter's own mark operations in
// the same document and view, so a row states where a mark stands and which
// kind it is; the marks' shapes and sizes are tested on their own.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "draft/sheet.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "interpreter/master.h"
#include "masters/masterbase.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace kvtest {

// One object of a preview, as the view draws it: its class and the
// coordinates that fix it (a point; a line's ends and three points between,
// and for a straight line whether it is bounded).
struct PreviewShape
{
    QString cls;
    std::vector<double> values;
};

inline PreviewShape ShapeOf(const CICDraftObject& object)
{
    PreviewShape shape;
    const CICGeomObject* geom = object.GetGeom();
    if (geom == nullptr) {
        shape.cls = object.GetRuntimeClass()->ClassName() + QLatin1Char(':') + object.GetName();
        return shape;
    }
    shape.cls = geom->GetRuntimeClass()->ClassName();
    auto& v = shape.values;
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom)) {
        v = {p->x, p->y};
    } else if (const auto* p3 = dynamic_cast<const CICGeomPoint3d*>(geom)) {
        v = {p3->x, p3->y, p3->z};
    } else if (const auto* line = dynamic_cast<const CICGeomLine*>(geom)) {
        const double t0 = line->GetStartParam(), t1 = line->GetEndParam();
        CICGeomPoint a, b;
        line->GetStartPoint(&a);
        line->GetEndPoint(&b);
        v = {a.x, a.y, b.x, b.y};
        for (double f : {0.25, 0.5, 0.75}) {
            double x = 0.0, y = 0.0;
            line->GetPointAt(t0 + f * (t1 - t0), &x, &y);
            v.push_back(x);
            v.push_back(y);
        }
        if (const auto* s = dynamic_cast<const CICGeomSegment*>(geom))
            v.push_back(s->IsBounded() ? 1.0 : 0.0);
    } else if (const auto* line3 = dynamic_cast<const CICGeomLine3d*>(geom)) {
        const double t0 = line3->GetStartParam(), t1 = line3->GetEndParam();
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double x = 0.0, y = 0.0, z = 0.0;
            line3->GetPointAt(t0 + f * (t1 - t0), &x, &y, &z);
            v.insert(v.end(), {x, y, z});
        }
    }
    return shape;
}

inline bool SameShape(const PreviewShape& a, const PreviewShape& b, double tolerance = 0.01)
{
    if (a.cls != b.cls || a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (!(std::fabs(a.values[i] - b.values[i]) <= tolerance))
            return false;
    return true;
}

inline QString Describe(const PreviewShape& shape)
{
    QStringList numbers;
    for (double value : shape.values)
        numbers << QString::number(value, 'f', 2);
    return shape.cls + QLatin1Char('(') + numbers.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// What one mark, copy or shown geometry adds to a preview.
struct PreviewMark
{
    QString label;
    std::vector<PreviewShape> shapes;
};

// A step of a master: an answer typed on the input line and Enter, or,
// written "@NAME", a click on that point (a line: on its middle) in the
// draft view; then what the preview holds, exactly, and a part of the
// message the step shows (none when empty).
struct PreviewStep
{
    QString input;
    std::vector<PreviewMark> preview;
    QString message = {};
};

// An operator's master, step by step, cancelled at the end.
struct PreviewRow
{
    int id = 0;
    std::vector<PreviewStep> steps;
};

// An operator's master driven in a document of the program as a person
// drives it: started by the operator's id, answers typed on the input line,
// objects clicked in the document's draft view.
class OperatorMasterTest : public ShellTest
{
protected:
    void TearDown() override
    {
        CancelMaster();
        ShellTest::TearDown();
    }

    void StartMaster(int id)
    {
        m_app->StartOperatorMaster(id);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr) << id;
    }
    // What stands on the input line after the prompt is erased, the text
    // typed and Enter pressed.
    void Answer(const QString& text)
    {
        CICOutputEdit* input = m_app->MainFrame()->OutputBar()->Input();
        for (int guard = 0; guard < 200 && !input->GetTypedText().isEmpty(); ++guard)
            Key(input, Qt::Key_Backspace);
        Type(input, text);
        Key(input, Qt::Key_Return);
    }
    // A click in the draft view: the left button on a point, the right one
    // on the middle of a line (the view picks lines with the right button).
    void Pick(const QString& name)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        CICGeomPoint at;
        Qt::MouseButton button = Qt::LeftButton;
        if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
            at = CICGeomPoint(p->x, p->y);
        } else if (const auto* line = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
            double x = 0.0, y = 0.0;
            line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &x, &y);
            at = CICGeomPoint(x, y);
            button = Qt::RightButton;
        } else {
            FAIL() << name.toStdString() << " is neither point nor line";
        }
        const QPointF client = m_view->WorldToClient(at.x, at.y);
        QMouseEvent press(QEvent::MouseButtonPress, client, m_view->mapToGlobal(client), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, client, m_view->mapToGlobal(client), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view, &release);
    }
    void Give(const QString& input)
    {
        if (input.startsWith(QLatin1Char('@')))
            Pick(input.mid(1));
        else
            Answer(input);
    }
    // "Отменить мастер", as the menu gives it.
    void CancelMaster()
    {
        if (m_doc != nullptr && m_doc->m_interpreter.GetActiveMaster() != nullptr)
            m_app->OnCommand(kCancelMaster);
    }
    bool MasterRuns() const { return m_doc->m_interpreter.GetActiveMaster() != nullptr; }

    static constexpr int kCancelMaster = 32882;

    CVuredaruzazDoc* m_doc = nullptr;
    CICDraftView* m_view = nullptr;
};

class PreviewProgramTest : public OperatorMasterTest
{
protected:
    void SetUp() override
    {
        OperatorMasterTest::SetUp();
        m_params->SetSingleWindow(0);
        const QString sample = StartWithSample();
        ASSERT_FALSE(sample.isEmpty());
        m_app->MainFrame()->resize(1200, 900);
        m_doc = m_app->FindOpenDocument(sample);
        ASSERT_NE(m_doc, nullptr);
        // Every answer typed, no suggestion taken over.
        m_params->m_bSkipNameInMaster = 0;
        m_params->m_bAutoStartMaster = 0;
        AppendRows(ExtraRows());
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }

    // Rows a test fixture adds after the sample's rows; the whole algorithm
    // then runs.
    virtual std::vector<std::pair<int, QString>> ExtraRows() const { return {}; }

    // The rows appended before the algorithm's empty last row, and the
    // algorithm run from its start.
    void AppendRows(const std::vector<std::pair<int, QString>>& extra)
    {
        CICAlgorithm& alg = m_doc->m_algorithm;
        std::vector<std::pair<int, QString>> rows = GetRows(alg);
        rows.insert(rows.end(), extra.begin(), extra.end());
        rows.emplace_back(0, QString());
        SetRows(alg, rows);
        alg.SetCurrentLine(0);
        m_app->RunActive();
        ASSERT_EQ(alg.GetCurrentLine(), alg.GetNumRecords() - 1) << Shown().join(QLatin1Char('\n')).toStdString();
    }

    // ---- what the view draws for the master

    // The operator master's own part of what the view draws for the
    // masters: a helper it started (a direction chooser) draws its own
    // arrows beside it.
    std::vector<PreviewShape> PreviewShapes() const
    {
        const CICMasterBase* operatorMaster = nullptr;
        for (CICMaster* m = m_doc->m_interpreter.GetActiveMaster(); m != nullptr; m = m->GetParent())
            if (m->IsOperatorMaster())
                operatorMaster = dynamic_cast<const CICMasterBase*>(m);
        std::vector<PreviewShape> shapes;
        if (operatorMaster == nullptr)
            return shapes;
        const std::vector<CICDraftObject*> drawn = m_app->ViewsOf(m_doc)->GetMasterObjects();
        for (const auto& object : operatorMaster->GetTempObjects()) {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), object.get()), drawn.end()) << "not drawn";
            shapes.push_back(ShapeOf(*object));
        }
        return shapes;
    }

    // The preview holds exactly the marks given (in any order).
    ::testing::AssertionResult PreviewHolds(const std::vector<PreviewMark>& marks) const
    {
        std::vector<PreviewShape> left = PreviewShapes();
        QStringList missing;
        for (const PreviewMark& mark : marks) {
            int absent = 0;
            for (const PreviewShape& shape : mark.shapes) {
                auto found = std::find_if(left.begin(), left.end(),
                                          [&](const PreviewShape& s) { return SameShape(s, shape); });
                if (found == left.end())
                    ++absent;
                else
                    left.erase(found);
            }
            if (absent > 0 || mark.shapes.empty())
                missing << QStringLiteral("%1 (%2 of %3 objects missing)")
                               .arg(mark.label)
                               .arg(absent)
                               .arg(mark.shapes.size());
        }
        if (missing.isEmpty() && left.empty())
            return ::testing::AssertionSuccess();
        QStringList extra;
        for (const PreviewShape& shape : left)
            extra << Describe(shape);
        return ::testing::AssertionFailure() << "missing: " << missing.join(QStringLiteral("; ")).toStdString()
                                             << "\nnot expected: " << extra.join(QStringLiteral(", ")).toStdString();
    }

    // Each row's master started, its steps given one by one, the preview
    // checked after each, and the master cancelled.
    void RunPreviewRows(const std::vector<PreviewRow>& rows)
    {
        for (const PreviewRow& row : rows) {
            kv::CurrentRecordingService()->Clear();
            StartMaster(row.id);
            for (size_t i = 0; i < row.steps.size(); ++i) {
                const PreviewStep& step = row.steps[i];
                Give(step.input);
                EXPECT_TRUE(MasterRuns()) << row.id << " ended at step " << i + 1;
                const QString shown = Shown().join(QLatin1Char('\n'));
                if (step.message.isEmpty())
                    EXPECT_TRUE(shown.isEmpty()) << row.id << " step " << i + 1 << ": " << shown.toStdString();
                else
                    EXPECT_TRUE(shown.contains(step.message)) << row.id << " step " << i + 1 << ": "
                                                                << shown.toStdString();
                kv::CurrentRecordingService()->Clear();
                EXPECT_TRUE(PreviewHolds(step.preview)) << row.id << " after step " << i + 1 << " \""
                                                        << step.input.toStdString() << "\"";
            }
            CancelMaster();
            EXPECT_FALSE(MasterRuns()) << row.id;
        }
    }

    // ---- the expected marks, made in the document as the bodies make them

    CICInterpretator& Interp() const { return m_doc->m_interpreter; }
    // Marks are bound to a record; which one changes nothing they show.
    BYTE* SheetRecord() const
    {
        CICSheet* sheet = m_doc->m_draft.GetCurrentSheet();
        return sheet != nullptr ? sheet->GetRecord() : nullptr;
    }

    static PreviewMark MarkOf(const QString& label, const CICPreviewList& list)
    {
        PreviewMark mark{label, {}};
        for (const auto& object : list)
            if (object)
                mark.shapes.push_back(ShapeOf(*object));
        return mark;
    }
    CICGeomPoint At(const QString& name) const
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        EXPECT_NE(p, nullptr) << name.toStdString();
        return p != nullptr ? CICGeomPoint(p->x, p->y) : CICGeomPoint(0.0, 0.0);
    }
    const CICGeomLine& LineNamed(const QString& name) const
    {
        static const CICGeomSegment none;
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        const auto* line = object != nullptr ? dynamic_cast<const CICGeomLine*>(object->GetGeom()) : nullptr;
        EXPECT_NE(line, nullptr) << name.toStdString();
        return line != nullptr ? *line : none;
    }
    // A star (point mark).
    PreviewMark Star(const CICGeomPoint& p, double factor = 1.0) const
    {
        CICPreviewList list;
        Interp().AddAuxPointMark(p.x, p.y, &list, SheetRecord(), factor);
        return MarkOf(QStringLiteral("star at %1 %2 x%3").arg(p.x).arg(p.y).arg(factor), list);
    }
    PreviewMark Star(const QString& point, double factor = 1.0) const { return Star(At(point), factor); }
    PreviewMark Arrow(const CICGeomPoint& p, double angle, bool hatched = false) const
    {
        CICPreviewList list;
        Interp().AddAuxDirectionArrow(p.x, p.y, angle, &list, SheetRecord(), hatched ? 1 : 0);
        return MarkOf(QStringLiteral("%1 arrow at %2 %3 to %4 deg")
                          .arg(hatched ? QStringLiteral("hatched") : QStringLiteral("plain"))
                          .arg(p.x)
                          .arg(p.y)
                          .arg(angle * 180.0 / kGeomPi),
                      list);
    }
    PreviewMark Distance(const CICGeomPoint& from, const CICGeomPoint& to) const
    {
        CICPreviewList list;
        Interp().AddAuxDistanceArrow(from.x, from.y, to.x, to.y, &list, SheetRecord());
        return MarkOf(QStringLiteral("distance arrow %1 %2 to %3 %4").arg(from.x).arg(from.y).arg(to.x).arg(to.y),
                      list);
    }
    PreviewMark AngleArc(const CICGeomPoint& p, double angle, bool hatched = false) const
    {
        CICPreviewList list;
        Interp().AddAuxAngleArc(p.x, p.y, angle, &list, SheetRecord(), hatched ? 1 : 0);
        return MarkOf(QStringLiteral("angle arc at %1 %2 of %3 deg").arg(p.x).arg(p.y).arg(angle * 180.0 / kGeomPi),
                      list);
    }
    // A copy of a draft object.
    PreviewMark Copy(const QString& name) const
    {
        CICPreviewList list;
        if (CICDraftObject* object = m_doc->m_draft.FindObject(name))
            object->AddCopyTo(&list);
        return MarkOf(QStringLiteral("copy of ") + name, list);
    }
    // A copy of a line cut between two objects.
    PreviewMark CopyWithEnds(const QString& line, const QString& start, const QString& end) const
    {
        CICPreviewList list;
        CICDraft& draft = m_doc->m_draft;
        if (CICDraftObject* object = draft.FindObject(line)) {
            if (dynamic_cast<const CICGeomLine3d*>(object->GetGeom()) != nullptr)
                object->AddLine3dCopyWithEnds(draft.FindObject(start), draft.FindObject(end), &list);
            else
                object->AddLineCopyWithEnds(draft.FindObject(start), draft.FindObject(end), &list);
        }
        return MarkOf(QStringLiteral("copy of %1 from %2 to %3").arg(line, start, end), list);
    }
    // Geometry shown as it is (a result, a changed copy).
    PreviewMark Geometry(const CICGeomObject& geom, const QString& label = QStringLiteral("shown geometry")) const
    {
        CICPreviewList list;
        Interp().AddAuxGeometry(&geom, &list, SheetRecord());
        return MarkOf(label, list);
    }
    // Stars of size 0.33 on the inner nodes of a smooth line's node list.
    PreviewMark NodeStars(const std::vector<CICGeomPoint>& nodes) const
    {
        PreviewMark mark{QStringLiteral("node stars"), {}};
        for (size_t i = 1; i + 1 < nodes.size(); ++i)
            for (PreviewShape& shape : Star(nodes[i], 0.33).shapes)
                mark.shapes.push_back(std::move(shape));
        return mark;
    }

};

} // namespace kvtest
