/*
 * Takes a snapshot of the running chain of masters and compares two such snapshots as text. The
 * reader starts at the document's active master and climbs through the parents, gathering inputs
 * and temporary marks, then asks the document's views which draft rows are highlighted. Both
 * readings pass through the same joining and rounding, so the comparison needs only string
 * equality.
 */
#include "tests/walk/devirevorav/mastercheck.h"

#include "tests/walk/devirevorav/doccheck.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomobject.h"
#include "masters/masterbase.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <algorithm>

namespace kvwalk {

namespace {

// An object without geometry still yields "-", so it counts as a mark and a missing one shows up
// in the comparison.
QString MarkText(const CICDraftObject& object)
{
    const CICGeomObject* geom = object.GetGeom();
    return geom != nullptr ? GeomText(*geom) : QStringLiteral("-");
}

} // namespace

// With no document or no active master the default state is returned, and highlighted rows are not
// read either.
MasterState ReadMasterState(CVuredaruzazApp& app)
{
    MasterState state;
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    const CICMaster* active = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
    if (active == nullptr)
        return state;
    state.prompt = app.GetInputPrompt();
    state.typed = app.GetInputText();
    state.pickMode = active->GetPickMode();
    for (const CICMaster* m = active; m != nullptr; m = m->GetParent()) {
        state.masters << m->GetClassName();
        const auto* base = dynamic_cast<const CICMasterBase*>(m);
        // Overwritten at each step up, so the outermost master's inputs remain after the loop.
        // With x in the active master and p, q in its parent, inputs becomes "x", "p|q" and
        // topInputs ends as p, q.
        state.topInputs = base != nullptr ? base->GetInputs().mid(0, base->GetInputCount()) : QStringList();
        state.inputs << state.topInputs.join(QLatin1Char('|'));
        if (base != nullptr)
            for (const auto& object : base->GetTempObjects())
                state.marks << MarkText(*object);
        state.first = m;
        state.firstOperator = m->GetOperatorId();
    }
    // Several marks of one step come in no fixed order.
    std::sort(state.marks.begin(), state.marks.end());
    // The mark of an object list follows the draft's current object, which
    // the list frames; it is not the master's.
    CICDraft* draft = doc->GetCurrentDraft();
    // A row highlighted in several views is listed once, by name.
    if (CICDocViews* views = app.ViewsOf(doc); views != nullptr && draft != nullptr)
        for (CICTabView* tabs : views->TabViews())
            for (int row = 0; row < draft->GetNumRecords(); ++row)
                if (tabs->GetChild()->IsRowHighlighted(row, false) && !state.picks.contains(draft->GetNameAt(row)))
                    state.picks << draft->GetNameAt(row);
    return state;
}

QStringList TopInputs(const MasterState& state)
{
    return state.topInputs;
}

// The address in first is left out, since two separate masters differ there even when they read
// alike.
QString DiffMasterStates(const MasterState& expected, const MasterState& actual)
{
    QStringList out;
    auto field = [&out](const char* name, const QString& e, const QString& a) {
        // The three-argument arg() substitutes in one pass, so a "%2" inside a prompt or typed
        // text stays as it is.
        if (e != a)
            out << QStringLiteral("%1: expected [%2], got [%3]").arg(QString::fromLatin1(name), e, a);
    };
    field("masters", expected.masters.join(QStringLiteral(" < ")), actual.masters.join(QStringLiteral(" < ")));
    field("operator", QString::number(expected.firstOperator), QString::number(actual.firstOperator));
    field("prompt", expected.prompt, actual.prompt);
    field("input line", expected.typed, actual.typed);
    field("pick mode", QString::number(expected.pickMode), QString::number(actual.pickMode));
    field("inputs", expected.inputs.join(QStringLiteral(" < ")), actual.inputs.join(QStringLiteral(" < ")));
    field("marks", expected.marks.join(QLatin1Char(' ')), actual.marks.join(QLatin1Char(' ')));
    field("picks", expected.picks.join(QLatin1Char(' ')), actual.picks.join(QLatin1Char(' ')));
    return out.join(QLatin1Char('\n'));
}

} // namespace kvwalk
