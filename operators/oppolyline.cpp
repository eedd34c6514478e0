// A chain of segments drawn in one row: each step a vector, the name of
// its line and the name of the point where it ends. Vertices can be
// rounded, steps drawn as curves with given end directions, lines created
// reversed. What the row has named so far goes into the base draft, so
// that later vectors of the same row can use those names.

#include "operators/opediting.h"

#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"
#include "interpreter/calculator.h"

#include <vector>

namespace kv::ops {

namespace {

// Turns one row into a chain of named lines and points. Operand 0 is the start, and from there
// operands go in threes: vector, line name, end point name. BuildPolyline first walks the vectors,
// collecting steps and vertices and putting provisional copies into the base draft for later
// vectors to refer to. It then walks the steps again to make the real lines, because rounding a
// corner needs the end of the next step. The length and name left by a fillet are carried into the
// following step.
enum : unsigned {
    IDS_NOT_A_POINT = 5005,
    IDS_OBJECT_EXISTS = 5008,
};

// A qualifier cut at each unquoted ";".
QStringList SplitParts(const QString& text)
{
    QStringList parts;
    // An empty text gives no parts, while "5;" gives two, "5" and an empty one, since the tail
    // after the last separator is kept even when empty.
    if (text.isEmpty())
        return parts;
    int start = 0;
    for (;;) {
        const int sep = FindUnquotedChar(text, start, QLatin1Char(';'));
        if (sep < 0) {
            parts.append(text.mid(start));
            return parts;
        }
        parts.append(text.mid(start, sep - start));
        start = sep + 1;
    }
}

// The calculator's errors stop the row on the operand whose text it was.
template <class F>
auto Evaluate(CICInterpretator& in, int k, const QString& text, F f)
{
    // Only CICCalcException becomes an error of the row; other exceptions pass through unchanged.
    try {
        return f(in.Calculator());
    } catch (const CICCalcException& e) {
        in.ThrowParseError(e.GetErrorMessage().left(1023), nullptr, text, k);
    }
}

// Finds a name in the draft itself, not in its base draft.
CICDraftObject* FindOwn(CICDraft& draft, const QString& name)
{
    // The base draft is detached for the search and put back afterwards. It already holds this
    // row's lines under their names, so a plain search would find the very line about to be added.
    CICDraft* base = draft.GetBaseDraft();
    draft.SetBaseDraft(nullptr);
    CICDraftObject* object = draft.FindObject(name);
    draft.SetBaseDraft(base);
    return object;
}

// The line operand's qualifier: "-" alone, or a third part "-", reverses.
bool Reversed(const CICOperand& line)
{
    // A qualifier of exactly two parts holds the end directions and never reverses; "30;60;-"
    // gives both directions and reverses.
    const QStringList& parts = line.m_arParts;
    return (parts.size() == 1 && parts[0] == u"-") || (parts.size() == 3 && parts[2] == u"-");
}

// The ends of one step before any fillet shortens it. The flag changes just the direction in which
// the line is stored, not the course of the chain.
struct Step
{
    CICGeomPoint a;
    CICGeomPoint b;
    bool reversed = false;
};

struct Vertex
{
    QString name;
    CICGeomPoint at;
};

// Gives the first match. The pointer goes into the vector, so it must be used before the next
// push_back.
const Vertex* FindVertex(const std::vector<Vertex>& vertices, const QString& name)
{
    for (const Vertex& v : vertices)
        if (v.name == name)
            return &v;
    return nullptr;
}

void Show(CICInterpretator& in, const CICGeomObject& geom, const QString& name, CICPreviewList* preview)
{
    if (preview != nullptr)
        in.AddAuxGeometry(&geom, preview, nullptr);
    else
        in.GetDraft()->AddGeomObject(&geom, name);
}

int BuildPolyline(CICInterpretator& in, CICPreviewList* preview)
{
    CICDraft& draft = *in.GetDraft();
    // Must come before the first vector is evaluated, as the loop below fills the base draft with
    // this row's names.
    draft.RecreateBaseDraft();
    RequireSheet(in);
    const int n = Count(in);
    if (n < 1)
        return 0;
    const CICGeomPoint start = Text(in, 0) == u"-" ? CICGeomPoint(0.0, 0.0) : PointOf(in, 0);
    PointMark(in, start, preview, CurrentSheetRecord(in));
    if (n < 2)
        return 0;

    // First pass: where the chain goes; vertex points and provisional
    // copies for later vectors of the row.
    std::vector<Step> steps;
    std::vector<Vertex> vertices;
    CICGeomPoint current = start;
    CICGeomPoint previousStart(0.0, 0.0);
    // With seven operands k takes 1 and 4: operands 1 to 3 are the first step, 4 to 6 the second.
    for (int k = 1; k < n; k += 3) {
        // The calculator's base point is where the previous step began, not where the chain now
        // stands. It is (0, 0) for the first step and the chain's start for the second.
        in.Calculator().SetBasePoint(previousStart.x, previousStart.y);
        const QString& vectorText = Text(in, k);
        double x = 0.0, y = 0.0;
        int kind = -1;
        Evaluate(in, k, vectorText, [&](CICCalculator& c) { c.CalculateVector(vectorText, &x, &y, &kind); return 0; });
        CICOperand& vector = in.GetOperand(k);
        vector.m_dNumber1 = x;
        vector.m_dNumber2 = y;
        vector.m_nValue = kind;
        const CICGeomPoint a = current;
        // Kind 4 means x and y are the end itself, other kinds an offset. From (10, 10), a vector
        // 5, 0 ends at (5, 0) for kind 4 and at (15, 10) otherwise.
        CICGeomPoint b = kind == 4 ? CICGeomPoint(x, y) : CICGeomPoint(a.x + x, a.y + y);

        const bool hasVertex = k + 2 < n;
        QString name;
        bool found = false;
        bool reversed = false;
        if (hasVertex) {
            QString qualifier;
            SplitParenthesized(Text(in, k + 2), &name, &qualifier);
            reversed = Reversed(Op(in, k + 1));
            const Vertex* earlier = FindVertex(vertices, name);
            if (vectorText != u"-") {
                if (name != u"-" && (draft.FindObject(name) != nullptr || earlier != nullptr))
                    in.RaiseInterpreterError(k + 2, IDS_OBJECT_EXISTS);
            } else {
                // A vector "-" runs to a point already known by name, in the draft or earlier in
                // this row. With the name also "-" nothing gives the end, and the error below is
                // raised.
                CICDraftObject* object = name != u"-" ? draft.FindObject(name) : nullptr;
                const auto* point = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
                if (point != nullptr) {
                    b = CICGeomPoint(point->x, point->y);
                    // Keeps the known point from being added a second time below.
                    found = true;
                } else if (object == nullptr && earlier != nullptr) {
                    b = earlier->at;
                } else {
                    in.RaiseInterpreterError(k + 2, IDS_NOT_A_POINT, name);
                }
            }
        }
        PointMark(in, b, preview, nullptr);
        // A vector without its line operand shows where it would end but makes no step.
        if (k + 1 >= n)
            break;
        steps.push_back({a, b, reversed});
        if (Text(in, k + 1) != u"-")
            draft.AppendToBaseDraft(MakeSegment(a, b).get(), Text(in, k + 1));
        if (!hasVertex)
            break;
        if (name != u"-" && !found) {
            const CICGeomPoint point(b.x, b.y);
            if (preview == nullptr && FindVertex(vertices, name) == nullptr)
                draft.AddGeomObject(&point, name);
            // Pushed after the FindVertex test above; the other way round the name would find
            // itself and the point would not be added.
            vertices.push_back({name, b});
            draft.AppendToBaseDraft(&point, name);
        }
        previousStart = a;
        current = b;
    }

    // Second pass: the lines, their fillets and fillet end points.
    double carried = 0.0;
    QString carriedName;
    for (int i = 0; i < int(steps.size()); ++i) {
        // k is the end point operand of step i, so k - 1 is its line and k - 3 the end point of
        // the step before. For i = 1 these are 6, 5 and 3.
        const int k = 3 * i + 3;
        const Step& step = steps[size_t(i)];
        std::unique_ptr<CICGeomSegment> seg = MakeSegment(step.a, step.b);
        // The fillet of the previous step took up the first part of this segment. A step from (0,
        // 0) to (100, 0) with 20 carried begins at (20, 0), and that place gets the fillet's point
        // name if one was given.
        if (carried > 0.0) {
            CICGeomPoint moved;
            seg->PointAtDistanceFrom(&step.a, carried, &moved);
            seg->SetStartPoint(moved);
            seg->RecalcLength();
            if (!carriedName.isEmpty()) {
                if (draft.FindObject(carriedName) != nullptr)
                    in.ThrowParseErrorId(IDS_OBJECT_EXISTS, nullptr, Text(in, k - 3), k);
                if (preview == nullptr)
                    AddPoint(in, moved, carriedName);
            }
        }
        double r = 0.0;
        QString filletName;
        // The last step has no following one to round into, so its radius stays 0.
        if (k < n && i + 1 < int(steps.size())) {
            QString vertexName, qualifier;
            SplitParenthesized(Text(in, k), &vertexName, &qualifier);
            const QStringList parts = SplitParts(qualifier);
            if (!parts.isEmpty()) {
                r = Evaluate(in, k, parts[0], [&](CICCalculator& c) { return c.CalculateScaled(parts[0]); });
                if (parts.size() >= 2)
                    filletName = parts[1];
            }
        }
        const CICOperand& lineOperand = Op(in, k - 1);
        const QString& lineName = lineOperand.m_strText;
        const bool curved = k < n && lineOperand.m_arParts.size() >= 2;
        double a1 = 0.0, a2 = 0.0;
        if (curved) {
            const QStringList& parts = lineOperand.m_arParts;
            a1 = Evaluate(in, k - 1, parts[0], [&](CICCalculator& c) { return c.Calculate(parts[0]); }) * kGeomPi / 180.0;
            a2 = Evaluate(in, k - 1, parts[1], [&](CICCalculator& c) { return c.Calculate(parts[1]); }) * kGeomPi / 180.0;
        }
        if (lineName != u"-" && FindOwn(draft, lineName) != nullptr)
            in.RaiseInterpreterError(k - 1, IDS_OBJECT_EXISTS);
        // A radius wins over end directions. Their texts have been evaluated all the same, so a
        // bad one still stops the row.
        if (r > 0.0) {
            // Made even without a line: a corner it cannot round stops the
            // row all the same.
            CICGeomSplain spline;
            spline.MakeRoundedCorner(seg.get(), &steps[size_t(i) + 1].b, r);
            if (lineName != u"-") {
                if (step.reversed)
                    spline.Reverse(1);
                Show(in, spline, lineName, preview);
            }
        } else if (lineName != u"-" && curved) {
            // One guide lies ahead of the start and the other behind the end, so both angles are
            // directions of travel. With d = 10, angles 90 and -90 on a step from (0, 0) to (100,
            // 0) put the guides at (0, 10) and (100, 10).
            const double d = draft.GetSplainAngleDist();
            CICGeomPoint p1, p2;
            seg->GetStartPoint(&p1);
            seg->GetEndPoint(&p2);
            CICGeomSplain spline;
            spline.AddNode(p1, SplainPointNode);
            spline.AddNode(CICGeomPoint(p1.x + d * std::cos(a1), p1.y + d * std::sin(a1)), SplainPointGuide);
            spline.AddNode(CICGeomPoint(p2.x - d * std::cos(a2), p2.y - d * std::sin(a2)), SplainPointGuide);
            spline.AddNode(p2, SplainPointNode);
            if (step.reversed)
                spline.Reverse(0);
            spline.Rebuild(1);
            Show(in, spline, lineName, preview);
        } else if (lineName != u"-") {
            if (step.reversed) {
                CICGeomPoint p1, p2;
                seg->GetStartPoint(&p1);
                seg->GetEndPoint(&p2);
                seg->SetStartPoint(p2);
                seg->SetEndPoint(p1);
            }
            seg->RecalcLength();
            Show(in, *seg, lineName, preview);
        }
        // A step without a fillet stores 0 and an empty name here, which clears what an earlier
        // one had carried.
        carried = r;
        carriedName = filletName;
    }
    return 1;
}

} // namespace

void InstallPolylineBodies()
{
    InstallOperatorBody(1182, {.build = BuildPolyline});
}

} // namespace kv::ops
