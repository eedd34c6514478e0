// The parts of the operator master's walk that depend on the operand's
// object or on the operator: sub-questions for objects with a qualifier,
// the closing and shortcut rules of single operators, the direction
// choosers and the piece search around a point.

#include "masters/masteroperator.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geomsegment.h"
#include "geometry/geompoint.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "output/aamarules.h"
#include "output/dxfreader.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/registry.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using kv::masters::LineOf;
using kv::masters::NameBeforeQualifier;
using kv::masters::PointOf;

namespace {

// Null when the settings are absent or of another type, so callers test the result before they
// read a folder or an option.
CICParamsVuredaruzaz* RulesParams()
{
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

// Without settings each option bit reads as clear.
uint32_t Options1()
{
    auto* p = RulesParams();
    return p != nullptr ? p->m_dwOptions1 : 0;
}

// "Отложить" and its kin end with the new point unless the box "finish with
// a line" is ticked (the bit is set while it is clear).
bool PostponeWithoutLine()
{
    return kv::opt::TestBit(Options1(), kv::opt::POSTPONE_MASTER_WITHOUT_LINE) != 0;
}

// Text without a blank comes back unchanged. That includes the empty text of a cancelled dialog,
// which must stay empty to be known as a Cancel.
QString Quoted(QString text)
{
    if (text.contains(QLatin1Char(' ')))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

// A path inside the folder as its name there; any other path unchanged.
QString InsideFolder(const QString& path, QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString own = QDir::fromNativeSeparators(path);
    // The slash after the folder is part of the test: with the folder "D:/import",
    // "D:/import/a.dxf" gives "a.dxf", while "D:/import2/a.dxf" keeps its whole path.
    if (folder.isEmpty() || !own.startsWith(folder + QLatin1Char('/')))
        return path;
    return own.mid(folder.size() + 1);
}

// The middle of the parameter range, which need not be the middle by length.
double Middle(const CICGeomLine* line)
{
    return (line->GetStartParam() + line->GetEndParam()) / 2.0;
}

double ProjectedTangent(const CICGeomLine* line, const CICGeomPoint* point)
{
    // The middle parameter is the starting value, so the tangent is taken at a defined place even
    // if the projection sets none.
    double t = Middle(line);
    line->Project(point, nullptr, &t);
    return line->GetTangentAngle(t);
}

} // namespace

// Gives the name alone, without its qualifier. An index outside the inputs taken gives an empty
// name, so the operator rules can ask for an input without checking the count first.
QString CICMasterOperator::InputName(int index) const
{
    return index >= 0 && index < m_nInputCount ? NameBeforeQualifier(m_arInputs[index]) : QString();
}

// Works in two calls. The first, with m_nInputState at 0, decides by operand type and object
// whether a question is needed, keeps the text in m_strPending, sets the state and returns true.
// The next call finds the state set, joins the answer to the kept text and returns false, so that
// the whole operand goes on to the usual check.
bool CICMasterOperator::AskSubQuestion(QString& text, bool ctrl)
{
    const int type = m_pCurrent->GetType();
    if (m_nInputState != 0) {
        // The answer completes the operand waiting in the pending text,
        // which stays as it was for a retry after an error.
        QString operand = m_strPending;
        // State 2 puts the answer in parentheses: pending "A1" with the answer "30" gives
        // "A1(30)", and an empty answer leaves "A1".
        if (m_nInputState == 2) {
            if (!text.isEmpty())
                operand += QLatin1Char('(') + text + QLatin1Char(')');
        } else if (!text.isEmpty()) {
            // In states 1 and 4 the answer from the chooser child is a complete operand and
            // replaces the pending text; an empty one keeps it.
            operand = text;
        }
        m_nInputState = 0;
        text = operand;
        return false;
    }
    // The prompt and pick mode are held before any question changes them. RestoreSubQuestion puts
    // them back, and the type 50 branch below reads the held prompt.
    m_strHeldPrompt = m_pHost != nullptr ? m_pHost->GetPrompt() : QString();
    m_nHeldPickMode = m_nPickMode;
    QString name, qualifier;
    CICInterpretator::SplitOperandName(type, text, &name, &qualifier);
    // An operand that came with its qualifier has its answer already.
    if (!qualifier.isEmpty())
        return false;
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(name) : nullptr;
    // The steps below use object without another test, so they rely on this call leaving by an
    // exception.
    if (object == nullptr)
        m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NO_SUCH_OBJECT, name);

    // A question answered on the input line. It returns true so that a branch can end with it
    // directly.
    auto ask = [&](int state, int pickMode, unsigned promptId) {
        m_strPending = text;
        m_nInputState = state;
        m_nPickMode = pickMode;
        SetPrompt(kv::LoadStr(promptId) + QLatin1Char(':'));
        return true;
    };
    // A question answered by a child master on the object. The pending text and state are set
    // before the child starts, so they are in place when its answer arrives.
    auto askChild = [&](int state, int alignment, int whole) {
        m_strPending = text;
        m_nInputState = state;
        m_nPickMode = state == 4 ? 9 : 8;
        // The object alone on the input line, also when it was typed there.
        if (m_pHost != nullptr)
            m_pHost->ShowPrompt(m_pHost->GetPrompt());
        AppendInputText(text);
        m_interp.StartMasterTwoPointsOnLine(object, alignment, whole);
        return true;
    };

    // Only a piece raises this question; for another object type 49 matches none of the branches
    // below and the text is taken as it is.
    if (type == 49 && object->IsDetal())
        return ask(2, 3, IDS_DELETE_PIECE_POINTS);
    if (type == 45) {
        // Type 45 takes points alone, so any other object is refused before the angle is asked
        // for.
        if (!object->IsPoint()) {
            if (m_pHost != nullptr)
                m_pHost->InvalidateDraftViews();
            m_interp.RaiseInterpreterError(m_nInputCount, CICInterpretator::IDS_NOT_A_POINT, name);
        }
        return ask(2, 4, IDS_SMOOTH_ANGLE_OPTIONAL);
    }
    const bool pointTypes = type == 46 || type == 47 || type == 48 || type == 50 || type == 51 || type == 53;
    if (pointTypes && object->IsPoint()) {
        if (type == 50) {
            // Whether the whole piece is aligned is known here only from the prompt that was
            // showing. The comparison includes the colon, so the prompt must be set in just this
            // form.
            const int whole = m_strHeldPrompt == kv::LoadStr(IDS_WHOLE_ALIGNMENT) + QLatin1Char(':') ? 1 : 0;
            return askChild(4, 1, whole);
        }
        if (type == 48) {
            // The point is checked before its angle is asked for, so a refused point costs no
            // second answer. The check may change text, and the changed text is what becomes
            // pending.
            CheckOperand(text, 1);
            return ask(2, 4, IDS_LINE_ANGLE_OR_NEXT);
        }
        return false;
    }
    bool lineCtrl = ctrl;
    // The option swaps the meaning of Ctrl for type 48: with it set, a plain pick of a line asks
    // for its part and a pick with Ctrl takes the line whole.
    if (type == 48 && kv::opt::TestBit(Options1(), kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL))
        lineCtrl = !lineCtrl;
    const bool linePart = (type == 46 || type == 48 || type == 51 || type == 53) && object->IsLine();
    // Type 47 looks at Ctrl as it was pressed, without the swap, and only for 3D lines.
    if ((linePart && lineCtrl) || (type == 47 && object->IsLine3d() && ctrl))
        return askChild(1, 0, 0);
    return false;
}

// Puts back the prompt, text and pick mode held by AskSubQuestion. The input state and the pending
// text are left to the caller.
void CICMasterOperator::RestoreSubQuestion()
{
    SetPrompt(m_strHeldPrompt);
    AppendInputText(m_strPending);
    m_nPickMode = m_nHeldPickMode;
}

void CICMasterOperator::LeaveSubQuestion()
{
    m_nInputState = 0;
    // Must come before the pending text is cleared, since that text is what goes back on the input
    // line.
    RestoreSubQuestion();
    // The object asked about is an input no longer: the line holds its
    // name, the draft no pick of it.
    m_strPending.clear();
    RebuildPreview();
    // A mouse position left from the abandoned question would otherwise count as the place of the
    // next pick.
    m_bMousePointValid = 0;
}

void CICMasterOperator::NameCopies(QString& text) const
{
    const int n = m_nInputCount;
    // Since n counts the inputs already taken, n == 3 means that the fourth input of operator 1156
    // is the number of copies.
    const bool copiesOperand = (m_nOperatorId == 1156 && n == 3) || (m_nOperatorId == 1157 && n == 1)
        || (m_nOperatorId == 1158 && n == 2) || (m_nOperatorId == 1160 && n == 4) || (m_nOperatorId == 1162 && n == 2);
    // A parenthesis means that the name of the copies was given by the user.
    if (!copiesOperand || text.isEmpty() || text.contains(QLatin1Char('(')))
        return;
    double copies = 0.0;
    try {
        copies = m_interp.Calculator().Calculate(text);
    } catch (const CException&) {
        return;   // the operand check reports it
    }
    CICDraft* draft = m_interp.GetDraft();
    // The number is rounded first: 0.4 counts as no copies and gets no name, 0.5 as one.
    if (draft == nullptr || std::lround(copies) < 1)
        return;
    // If the next letter name is "c", "3" becomes "3(c)". The name is drawn only after all the
    // tests, because drawing it moves the template on.
    text += QLatin1Char('(') + draft->GetNameTemplet().NextLetterName() + QLatin1Char(')');
}

// Draws letter names until one is free after all the bases together: for the bases A and B, "c" is
// refused when only "Bc" exists. Without bases the first letter name drawn is taken. Refused names
// are not given back to the template.
QString CICMasterOperator::FreeLetterName(const QStringList& bases, QSet<QString>* planned) const
{
    CICDraft* draft = m_interp.GetDraft();
    if (draft == nullptr)
        return QString();
    CICNameTemplet& templet = draft->GetNameTemplet();
    // Each base meets an existing name for a few letters at most, so the
    // search ends.
    for (;;) {
        const QString letters = templet.NextLetterName();
        const bool taken = std::any_of(bases.begin(), bases.end(), [&](const QString& base) {
            const QString name = base + letters;
            return draft->FindObject(name) != nullptr || (planned != nullptr && planned->contains(name));
        });
        if (taken)
            continue;
        // Names are planned only once the letter is accepted, so a refused letter blocks nothing
        // for later calls that share the set.
        if (planned != nullptr)
            for (const QString& base : bases)
                planned->insert(base + letters);
        return letters;
    }
}

QStringList CICMasterOperator::PieceObjectNames(const CICDraftObject* piece) const
{
    QStringList names;
    const auto* detal = dynamic_cast<const CICDetalDraft*>(piece);
    CICDraft* draft = m_interp.GetDraft();
    // Anything but a piece gives an empty list, which FreeLetterName accepts as having no name to
    // meet.
    if (detal == nullptr || draft == nullptr)
        return names;
    CICDraftRecordArray records;
    detal->CollectRecords(records);
    for (BYTE* record : records) {
        const int row = draft->GetRecordRowNum(record);
        // A record that has no row in this draft has no name here and is passed over.
        if (row >= 0)
            names << draft->GetNameAt(row);
    }
    return names;
}

bool CICMasterOperator::PictureFraction(QString& text) const
{
    const int n = m_nInputCount;
    // Only the fourth and fifth inputs of the import are positions on the picture.
    if (m_nOperatorId != 1145 || (n != 3 && n != 4))
        return false;
    CICDraft* draft = m_interp.GetDraft();
    auto* picture = draft != nullptr ? dynamic_cast<CICDraftObjectBMP*>(draft->FindObject(InputName(0))) : nullptr;
    if (picture == nullptr)
        return false;
    double x = 0.0;
    double y = 0.0;
    // Text that does not read as a position is left for the operand check.
    if (!kv::masters::ParsePosition(text, m_interp.Calculator().GetSeparator(), &x, &y))
        return false;
    // The size in the draft is the scale times the pixels of the bitmap.
    const double width = picture->GetScale() * picture->GetDib().GetWidth();
    const double height = picture->GetScale() * picture->GetDib().GetHeight();
    const CICGeomPoint& origin = picture->GetOrigin();
    // With the origin at x 100 and a width of 200, a click at x 150 gives 0.250000. A picture of
    // almost no size gives 0, which avoids dividing by zero.
    text = QString::asprintf("%lf:%lf", width > 0.0001 ? (x - origin.x) / width : 0.0,
                             height > 0.0001 ? (y - origin.y) / height : 0.0);
    return true;
}

// Runs before the operand check and may change text or refuse it with an error. NameCopies and
// PictureFraction serve different operators, so at most one of them changes a given input.
bool CICMasterOperator::PrepareOperatorInput(QString& text, bool alternative)
{
    const int n = m_nInputCount;
    NameCopies(text);
    PictureFraction(text);
    if (m_nOperatorId == 1063 && m_nPickMode == 8 && alternative) {
        // The corner of the seam is qualified by its own master; a step
        // back out of it asks for the point again as now.
        m_strHeldPrompt = m_pHost != nullptr ? m_pHost->GetPrompt() : QString();
        m_nHeldPickMode = m_nPickMode;
        AppendInputText(text);
        m_interp.StartMasterSeamAngle(text);
        return true;
    }
    // From the fifth input on, the name given as the first input is refused. Qualifiers are
    // stripped, so another qualifier on the same point does not get round the rule.
    if (m_nOperatorId == 1162 && n >= 4 && NameBeforeQualifier(text) == InputName(0) && !text.isEmpty())
        m_interp.RaiseInterpreterError(n, IDS_FIRST_ALIGNMENT_POINT, text);
    if (m_nOperatorId == 1157 && n >= 2) {
        CICDraft* draft = m_interp.GetDraft();
        if (draft != nullptr) {
            const CICGeomPoint* point = PointOf(draft->FindObject(NameBeforeQualifier(text)));
            // The axis is looked up only when the input is a point, so lines and pieces pass
            // without this test.
            const CICGeomLine* axis = point != nullptr ? LineOf(draft->FindObject(InputName(0))) : nullptr;
            if (axis != nullptr) {
                CICGeomPoint foot;
                axis->Project(point, &foot, nullptr);
                // Half the near distance is the limit: with a near distance of 4, a point closer
                // than 2 to the axis counts as lying on it.
                if (std::hypot(foot.x - point->x, foot.y - point->y) < draft->GetNearDistance() / 2.0)
                    m_interp.RaiseInterpreterError(n, IDS_POINT_ON_MIRROR_LINE, text, InputName(0));
            }
        }
    }
    return false;
}

// Here n counts the inputs before text, so text itself would be input n. Each case tells by that
// count, and for some operators by the objects named, whether the row is finished with it.
bool CICMasterOperator::EndsOperator(QString& text)
{
    const int n = m_nInputCount;
    CICDraft* draft = m_interp.GetDraft();
    auto isLine = [&](const QString& name) {
        CICDraftObject* object = draft != nullptr ? draft->FindObject(name) : nullptr;
        return object != nullptr && object->IsLine();
    };
    switch (m_nOperatorId) {
    // The first point of the seam is input 3, and closing is looked for at n = 5, 7 and so on. The
    // text is kept as the last operand.
    case 1063:
        // Back at the first point of the seam: the contour is closed.
        return n >= 5 && n % 2 == 1 && NameBeforeQualifier(text) == InputName(3);
    case 1026:
        // The first point is input 1 here. The repeated name only signals the end, so it is
        // emptied and does not reach the row.
        if (n >= 4 && n % 2 == 1 && NameBeforeQualifier(text) == InputName(1)) {
            text.clear();
            return true;
        }
        return false;
    case 1085:
        // The object that decides is the second input, already taken; in the next case it is the
        // text just given.
        return n == 2 && isLine(InputName(1));
    case 1073:
        return n == 1 && isLine(NameBeforeQualifier(text));
    case 1037:
        return n == 2;
    case 1151:
        return n == 5 && PostponeWithoutLine();
    case 1153:
        return n == 4 && PostponeWithoutLine();
    case 1150:
        // The search through the draft comes last, so it runs only when neither the option nor a
        // "-" has settled the matter.
        return n == 3 && (PostponeWithoutLine() || text == QStringLiteral("-") || PostponedOntoLine());
    default:
        return false;
    }
}

// Works out where the new point will lie from the three inputs taken (base point, angle, and a
// distance or an object), then looks for a line of the draft that passes near both the base and
// that place. Inputs that give no place answer false, and the operator goes on as usual.
bool CICMasterOperator::PostponedOntoLine()
{
    CICDraft* draft = m_interp.GetDraft();
    const CICGeomPoint* base = draft != nullptr ? PointOf(draft->FindObject(InputName(0))) : nullptr;
    if (base == nullptr)
        return false;
    double angle = 0.0;
    double distance = 0.0;
    CICDraftObject* target = draft->FindObject(InputName(2));
    try {
        angle = m_interp.Calculator().Calculate(m_arInputs[1]) * kGeomPi / 180.0;
        // The third input is read as a length only when it names no object. Lengths go through the
        // scaled calculation, while the angle does not.
        if (target == nullptr)
            distance = m_interp.Calculator().CalculateScaled(m_arInputs[2]);
    } catch (const CException&) {
        return false;
    }
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    CICGeomPoint end;
    if (target == nullptr) {
        end = CICGeomPoint(base->x + distance * dx, base->y + distance * dy);
    } else if (const CICGeomPoint* point = PointOf(target)) {
        // The point's projection onto the direction.
        const double along = (point->x - base->x) * dx + (point->y - base->y) * dy;
        end = CICGeomPoint(base->x + along * dx, base->y + along * dy);
    } else if (const CICGeomLine* line = LineOf(target)) {
        // The direction is a very long segment starting at the base, so crossings behind the base
        // do not count; of several, the one nearest the base is taken.
        const CICGeomSegment ray(base->x, base->y, base->x + 1e7 * dx, base->y + 1e7 * dy);
        if (line->IntersectNearest(&ray, &end, 0, base) == 0)
            return false;
    } else {
        return false;
    }
    const double near = draft->GetNearDistance();
    for (int row = 0; row < draft->GetNumRecords(); ++row) {
        const CICGeomLine* line = LineOf(draft->GetObjectAt(row));
        if (line == nullptr)
            continue;
        CICGeomPoint foot;
        line->Project(base, &foot, nullptr);
        // Nearness to the base is tested first, which drops most lines before the second
        // projection.
        if (std::hypot(foot.x - base->x, foot.y - base->y) >= near)
            continue;
        line->Project(&end, &foot, nullptr);
        if (std::hypot(foot.x - end.x, foot.y - end.y) >= near)
            continue;
        if (dynamic_cast<const CICGeomSegment*>(line) != nullptr) {
            // A segment projects onto its whole straight line: the point
            // must lie more than 0.1 inside its ends.
            CICGeomPoint a, b;
            line->GetStartPoint(&a);
            line->GetEndPoint(&b);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (length <= 0.2)
                continue;
            const double along = ((end.x - a.x) * (b.x - a.x) + (end.y - a.y) * (b.y - a.y)) / length;
            // On a segment 50 long the new point must lie between 0.1 and 49.9 from the start. A
            // point beyond the end lies on the same straight line but not on the drawn segment, so
            // it still needs a line of its own.
            if (along <= 0.1 || along >= length - 0.1)
                continue;
        }
        return true;
    }
    return false;
}

QString CICMasterOperator::OperatorSuggestion(int type) const
{
    const int n = m_nInputCount;
    if (m_nOperatorId == 1105 && n == 1) {
        // The picture is named after its file.
        QString path = m_arInputs[0];
        // The stored path may carry the quotes of Quoted. Backslashes are turned by hand because
        // QFileInfo splits at them only on Windows. "D:\pics\front view.bmp" gives "front_view".
        path.remove(QLatin1Char('"'));
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QFileInfo(path).completeBaseName().replace(QLatin1Char(' '), QLatin1Char('_'));
    }
    // After the first point the inputs come in threes, each starting with a vector. At n = 3 the
    // vector of the current three is input 1, at n = 6 input 4, hence n - 2.
    if (m_nOperatorId == 1182 && type == 14 && n >= 3 && n % 3 == 0 && m_arInputs[n - 2] == QStringLiteral("-")) {
        CICDraft* draft = m_interp.GetDraft();
        return draft != nullptr ? draft->NewPointName(1) : QString();
    }
    return QString();
}

// Picks a chooser by operator and by the number of inputs taken, and works out a base angle where
// the earlier inputs define one. When an input is not the kind of object needed, no chooser starts
// and the operand is simply typed.
void CICMasterOperator::StartDirectionHelper()
{
    CICDraft* draft = m_interp.GetDraft();
    if (draft == nullptr)
        return;
    const int n = m_nInputCount;
    auto object = [&](int index) { return draft->FindObject(InputName(index)); };
    // The base angle goes to the chooser in radians with a flag that one is
    // given.
    auto straight = [&](CICDraftObject* at, const double* base) {
        if (at != nullptr)
            m_interp.StartMasterStraightDirection(at, base != nullptr ? *base : 0.0, base != nullptr ? 1.0 : 0.0, 0);
    };
    double base = 0.0;
    switch (m_nOperatorId) {
    case 1156:
        if (n == 1)
            if (CICDraftObject* at = object(0))
                m_interp.StartMasterAngleDirection(at, 0.0, 0.0);
        return;
    case 1150:
    case 1169:
        if (n == 1)
            straight(object(0), nullptr);
        return;
    case 1161:
        if (n == 1)
            if (const CICGeomLine* line = LineOf(object(0))) {
                // A quarter turn back from the tangent at the middle of the line, so a line
                // running along 0 gives -90 degrees.
                base = line->GetTangentAngle(Middle(line)) - kGeomPi / 2.0;
                straight(object(0), &base);
            }
        return;
    case 1160:
        if (n == 2) {
            const CICGeomLine* line = LineOf(object(0));
            const CICGeomPoint* point = PointOf(object(1));
            if (line != nullptr && point != nullptr) {
                // The tangent is taken where the point falls on the line, which matters for
                // curves.
                base = ProjectedTangent(line, point);
                straight(object(1), &base);
            }
        }
        return;
    case 1151:
        if (n == 3) {
            const CICGeomPoint* a = PointOf(object(0));
            const CICGeomPoint* v = PointOf(object(1));
            const CICGeomPoint* c = PointOf(object(2));
            if (a != nullptr && v != nullptr && c != nullptr) {
                const double a1 = std::atan2(a->y - v->y, a->x - v->x);
                const double a2 = std::atan2(c->y - v->y, c->x - v->x);
                // The bisector comes from adding the unit vectors of both sides, not from
                // averaging the angles: sides at 170 and -170 degrees give 180, where the average
                // would give 0.
                base = std::atan2(std::sin(a1) + std::sin(a2), std::cos(a1) + std::cos(a2));
                straight(object(1), &base);
            }
        }
        return;
    case 1153:
        if (n == 2) {
            const CICGeomPoint* point = PointOf(object(0));
            const CICGeomLine* line = LineOf(object(1));
            if (point != nullptr && line != nullptr) {
                CICGeomPoint foot;
                line->Project(point, &foot, nullptr);
                // The direction from the point to its foot on the line, that is, straight towards
                // the line.
                base = std::atan2(foot.y - point->y, foot.x - point->x);
                straight(object(0), &base);
            }
        }
        return;
    case 1155:
        if (n == 2) {
            const CICGeomPoint* point = PointOf(object(0));
            const CICGeomLine* line = LineOf(object(1));
            if (point != nullptr && line != nullptr) {
                base = ProjectedTangent(line, point);
                straight(object(0), &base);
            }
        }
        return;
    case 1154:
    case 1183:
        if (n == 1)
            if (const CICGeomLine* line = LineOf(object(0))) {
                // The quarter turn goes the other way from that of operator 1161.
                base = line->GetTangentAngle(Middle(line)) + kGeomPi / 2.0;
                straight(object(0), &base);
            }
        return;
    case 1173:
        // The first direction starts from the line, at its middle. The later ones, at 6 and 9
        // inputs, start from the point just taken and use the tangent of the same line there.
        if (n == 3) {
            if (const CICGeomLine* line = LineOf(object(2))) {
                base = line->GetTangentAngle(Middle(line)) + kGeomPi / 2.0;
                straight(object(2), &base);
            }
        } else if (n == 6 || n == 9) {
            const CICGeomLine* line = LineOf(object(2));
            const CICGeomPoint* point = PointOf(object(n - 1));
            if (line != nullptr && point != nullptr) {
                base = ProjectedTangent(line, point);
                straight(object(n - 1), &base);
            }
        }
        return;
    case 1182:
        // A vector is due at n = 1, 4, 7 and so on.
        if (n >= 1 && (n - 1) % 3 == 0)
            StartVectorHelper();
        return;
    default:
        return;
    }
}

// Replays the inputs taken to find where the broken line ends now, then starts the chooser there.
// The caller has tested that there is a draft.
void CICMasterOperator::StartVectorHelper()
{
    // The current end of the broken line: its first point moved by every
    // vector so far, or the vertex a later input names.
    CICDraft* draft = m_interp.GetDraft();
    // When the first input is not a point, the line starts from 0, 0 with no base name.
    CICGeomPoint end(0.0, 0.0);
    QString baseName;
    if (const CICGeomPoint* first = PointOf(draft->FindObject(InputName(0)))) {
        end = *first;
        baseName = InputName(0);
    }
    CICCalculator& calculator = m_interp.Calculator();
    for (int k = 1; k < m_nInputCount; ++k) {
        if ((k - 1) % 3 == 0) {
            double dx = 0.0, dy = 0.0;
            int kind = -1;
            try {
                calculator.CalculateVector(m_arInputs[k], &dx, &dy, &kind);
            } catch (const CException&) {
                kind = -1;
            }
            // Kind 4 gives the end itself, while other kinds are added to it: from 10, 10 a step
            // of 5, 0 leads to 15, 10. A vector that fails to calculate leaves the end where it
            // was.
            if (kind == 4)
                end = CICGeomPoint(dx, dy);
            else if (kind >= 0)
                end = CICGeomPoint(end.x + dx, end.y + dy);
        } else if ((k - 1) % 3 == 2) {
            // A vertex found in the draft overrides the sum of the vectors, and later steps are
            // measured from it.
            if (const CICGeomPoint* vertex = PointOf(draft->FindObject(InputName(k)))) {
                end = *vertex;
                baseName = InputName(k);
            }
        }
    }
    m_interp.StartMasterVector(end.x, end.y, baseName);
}

// Collects the pieces on the point's sheet that match the mode, returns a single one at once and
// asks when there are several. Only kInside is treated apart; the other two modes run the same
// border test.
CICDraftObject* CICMasterOperator::FindDetalAtPoint(const CICDraftObject* pointObject, int mode)
{
    CICDraft* draft = m_interp.GetDraft();
    const CICGeomPoint* p = PointOf(pointObject);
    if (draft == nullptr || p == nullptr)
        return nullptr;
    int row = -1;
    // A point with no row of its own in the draft is searched for on the current sheet.
    CICSheet* sheet = draft->HoldsRecord(pointObject->GetRecord(), row) ? draft->GetSheetOfRow(row)
                                                                         : draft->GetCurrentSheet();
    std::vector<CICDraftObject*> detals;
    draft->CollectDetalsOnSheet(detals, sheet);
    const double near = draft->GetNearDistance();
    std::vector<CICDraftObject*> kept;
    for (CICDraftObject* object : detals) {
        auto* piece = dynamic_cast<CICDetalDraft*>(object);
        if (piece == nullptr || piece->GetDetal().GetObjectCount() == 0)
            continue;
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
        // A rough test by extent, widened by 30 on each side, spares distant pieces the costly
        // border work. The vertical limits may come in either order, hence min and max.
        if (p->x < minX - 30 || p->x > maxX + 30 || p->y < std::min(minY, maxY) - 30
            || p->y > std::max(minY, maxY) + 30)
            continue;
        bool hit = false;
        if (mode == kInside) {
            int position = 0;
            // A point that belongs to a contour of the piece counts as a hit without any geometry.
            hit = piece->FindContourWithRecord(pointObject, &position) != nullptr;
            if (!hit && piece->GetDetal().GetBorder() != nullptr) {
                const CICDetalContour* border = piece->GetDetal().GetBorder();
                // A negative count would turn into a huge size, so it is held at 0.
                std::vector<CICDPoint> points(size_t(std::max(0, border->GetPointCount())));
                int index = 0;
                border->GetPoints(points, index);
                QList<CICDPoint> polygon;
                for (const CICDPoint& q : points)
                    polygon.append(CICDPoint(std::round(q.x), std::round(q.y)));
                // The point and the border are rounded alike, so both are compared on the same
                // whole-number grid.
                hit = !polygon.isEmpty() && PointInPolygonD(std::round(p->x), std::round(p->y), polygon) >= 0;
            }
        } else {
            CICGeomPoint foot;
            hit = piece->GetNearestBorderPoint(*p, &foot) && std::hypot(foot.x - p->x, foot.y - p->y) < near;
        }
        if (hit)
            kept.push_back(object);
    }
    if (kept.size() <= 1)
        return kept.empty() ? nullptr : kept.front();
    QStringList names;
    for (CICDraftObject* object : kept)
        names << object->GetName();
    // Without a host nobody can choose, which is treated like Cancel.
    const int chosen = m_pHost != nullptr ? m_pHost->ChooseFromList(kv::LoadStr(IDS_PIECE_LIST), names, 0) : -1;
    if (chosen >= 0 && chosen < int(kept.size()))
        return kept[size_t(chosen)];
    // Cancel ends the repeating with what was collected; this master is
    // gone after it.
    m_bCyclic = 0;
    // Both fields must be set before WriteOperator, since afterwards there is no master left to
    // set them on.
    m_nRepeatOverride = 0;
    WriteOperator();
    return nullptr;
}

// Needs a host, which is used here without a test. The folder where the dialog starts depends on
// the operator, and a file inside it is shortened to its name there.
QString CICMasterOperator::ChooseFileOperand()
{
    CICParamsVuredaruzaz* params = RulesParams();
    if (m_nOperatorId == 1116) {
        // The model folder's own files are written as the row names them
        // there ("\\NAME"); any other file by its path, read where it lies.
        const QString models = params != nullptr ? kv::LocalPath(params->m_strDosModelPath) : QString();
        // Without a model folder the dialog starts among the algorithms, not
        // wherever the last file dialog was.
        const QString start = !models.isEmpty() || params == nullptr ? models : kv::LocalPath(params->m_strAlgorithmPath);
        const QString path = m_pHost->ChooseFile(kv::LoadStr(IDS_MODEL_OR_ALGORITHM), QStringLiteral("*"), start);
        const QString name = InsideFolder(path, models);
        // The name differs from the path only for a file inside the model folder: COAT there
        // becomes "\\COAT". On Cancel both are empty, so the result is empty too.
        return Quoted(name != path && kv::IsPlainName(name) ? QStringLiteral("\\\\") + name : path);
    }
    // Imports read only inside their folder: the dialog starts there, and a
    // file inside it is written by its name in the folder.
    QString folder;
    if (params != nullptr && m_nOperatorId == 1105)
        folder = kv::LocalPath(params->m_strPicturePath);
    else if (params != nullptr && (m_nOperatorId == 1083 || m_nOperatorId == 1120 || m_nOperatorId == 1176))
        folder = kv::LocalPath(params->m_strImportPath);
    // For other operators folder stays empty, and the chosen path is then written whole.
    if (m_nOperatorId != 1120 && m_nOperatorId != 1176)
        return Quoted(InsideFolder(m_pHost->ChooseFile(m_pCurrent->GetPrompt(), QStringLiteral("*"), folder), folder));
    const QString path = m_pHost->ChooseFile(kv::LoadStr(IDS_DXF_FILE), QStringLiteral("dxf"), folder);
    if (path.isEmpty())
        return path;
    CICDxf dxf;
    try {
        // The file is read here only to show its sizes. A failure is reported, but the chosen path
        // is still returned.
        if (dxf.ReadToShow(path) != 0) {
            QStringList sizes;
            dxf.GetSizeList(sizes);
            QString text = kv::LoadStr(IDS_DXF_SIZES);
            for (const QString& size : sizes)
                text += QStringLiteral("\n  ") + size;
            kv::MessageBox(text);
        }
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage());
    }
    return Quoted(InsideFolder(path, folder));
}

QString CICMasterOperator::ChooseModuleFile(CICMasterHost* host, const QString& caption)
{
    if (host == nullptr)
        return QString();
    CICParamsVuredaruzaz* params = RulesParams();
    const QString algorithms = params != nullptr ? QDir::fromNativeSeparators(params->m_strAlgorithmPath) : QString();
    const QString valueName = QStringLiteral("LastModuleFolder");
    const CRegistry registry(kv::RegHive::CurrentUser);
    QString folder;
    // The algorithms folder stands in until a module has been chosen once.
    if (params == nullptr || !registry.ReadString(params->GetModuleKey(), valueName, folder) || folder.isEmpty())
        folder = algorithms;
    const QString path = host->ChooseFile(caption, QStringLiteral("cnstr"), folder);
    // Written only after a choice, so Cancel keeps the folder remembered before.
    if (!path.isEmpty() && params != nullptr)
        registry.WriteString(params->GetModuleKey(), valueName, QFileInfo(path).absolutePath());
    return path;
}

QString CICMasterOperator::ChooseModuleOperand()
{
    // The dialog asks to choose the module, as the operator list's does;
    // the operand's prompt asks to type it.
    enum : unsigned { IDS_CHOOSE_MODULE = 16751 };
    const QString path = ChooseModuleFile(m_pHost, kv::LoadStr(IDS_CHOOSE_MODULE));
    return path.isEmpty() ? path : Quoted(RelativeModuleName(path));
}

QString CICMasterOperator::RelativeModuleName(const QString& path) const
{
    const auto plainFolder = [](QString folder) {
        // Both sides of the comparisons below get the same form: forward slashes and no slash at
        // the end, except for a lone "/".
        folder = QDir::fromNativeSeparators(folder);
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    };
    QString text = path;
    // The six characters are those of ".cnstr", in whatever case they are written.
    if (text.endsWith(QStringLiteral(".cnstr"), Qt::CaseInsensitive))
        text.chop(6);
    const QString own = QDir::fromNativeSeparators(text);
    const qsizetype slash = own.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return text;
    const QString folder = plainFolder(own.left(slash));
    // The row is run from the algorithm it is written into: a bare name is
    // looked for beside that one.
    const CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    const QString algorithmFolder = algorithm != nullptr ? plainFolder(algorithm->GetFolder()) : QString();
    const QString root = plainFolder(kv::ReadAlgorithmSettings().algorithmPath);
    // Tested before the root, so a module beside the algorithm gets its bare name even when both
    // lie under the algorithms folder.
    if (!algorithmFolder.isEmpty() && folder.compare(algorithmFolder, Qt::CaseInsensitive) == 0)
        return own.mid(slash + 1);
    // With the root "C:/alg", the module "C:/alg/coats/sleeve.cnstr" becomes "\coats\sleeve". The
    // added slash keeps "C:/alg2" from passing as a folder under the root.
    if (!root.isEmpty() && !folder.startsWith(QLatin1Char('\\'))
        && (folder.compare(root, Qt::CaseInsensitive) == 0
            || folder.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive)))
        return QLatin1Char('\\') + own.mid(root.size() + 1).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A module elsewhere loses only its ending and keeps the separators it came with.
    return text;
}
