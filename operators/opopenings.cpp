// Openings of a piece along folds: per fold two end points, an opening at
// each end (a length, or "*angle" at one end against 0 at the other), the
// shape of each end and a naming template; the draft spreads the piece in
// its own record.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "interpreter/calculator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace kv::ops {

namespace {

// Trims before testing, so blanks ahead of the star don't hide it. SettleOpenings asks this of
// both ends before it decides which numbers to use.
bool IsAngleForm(CICInterpretator& in, int k)
{
    return Text(in, k).trimmed().startsWith(QLatin1Char('*'));
}

// Drops the star and evaluates the rest as an expression in degrees. The caller multiplies the
// tangent by the fold's length: "*45" gives 1, so a fold of length 200 opens by 200.
double AngleFormTangent(CICInterpretator& in, int k)
{
    const QString rest = Text(in, k).trimmed().mid(1);
    double degrees = 0.0;
    try {
        degrees = in.Calculator().Calculate(rest);
    } catch (const CICException& e) {
        // A calculator error is raised again on operand k with its whole text, star included.
        in.ThrowParseError(e.GetErrorMessage(), nullptr, Text(in, k), k);
    }
    return std::tan(degrees * kDegree);
}

} // namespace

// Turns the two end operands of one fold into lengths. Every conflict is reported on k2, also when
// the angle stands at k1.
OpeningPair SettleOpenings(CICInterpretator& in, int k1, int k2, double length)
{
    OpeningPair o{Num(in, k1), Num(in, k2)};
    const bool angle1 = IsAngleForm(in, k1);
    const bool angle2 = IsAngleForm(in, k2);
    if (angle1) {
        // Two angles are refused even if the second is zero, since an angle needs a plain 0 at the
        // other end.
        if (angle2 || std::fabs(Num(in, k2)) > 0.0001)
            in.RaiseInterpreterError(k2, IDS_ANGLE_AGAINST_NONZERO);
        o.first = AngleFormTangent(in, k1) * length;
        o.second = 0.0;
    } else if (angle2) {
        if (std::fabs(Num(in, k1)) > 0.0001)
            in.RaiseInterpreterError(k2, IDS_ANGLE_AGAINST_NONZERO);
        o.first = 0.0;
        o.second = AngleFormTangent(in, k2) * length;
    } else if ((o.first < -0.0001 && o.second > 0.0001) || (o.second < -0.0001 && o.first > 0.0001)) {
        // Openings of 5 and -5 are refused, but 5 and -0.00005 pass, because anything within
        // 0.0001 counts as zero.
        in.RaiseInterpreterError(k2, IDS_OPENINGS_OF_BOTH_SIGNS, o.first, o.second);
    }
    return o;
}

namespace {

// first: index of the first fold's P1; saveType: what the draft is given.
int BuildOpenings(CICInterpretator& in, CICPreviewList* preview, int first, int saveType)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < first + 1)
        return 0;
    CheckRepeatedOperands(in, first + 6, 7, IDS_REPEATED_OBJECT);
    std::vector<CICDraftObject*> starts, ends;
    std::vector<double> open1, open2;
    std::vector<int> types1, types2;
    QStringList templates;
    const int n = Count(in);
    // Seven operands make a fold: P1, its opening and type, P2, its opening and type, then the
    // template. With first = 1 the second fold starts at operand 8.
    for (int g = first; g < n; g += 7) {
        const CICGeomPoint p1 = PointOf(in, g);
        if (preview != nullptr) {
            // True while P2 of this fold is not given yet.
            if (g > n - 4)
                PointMark(in, p1, preview, Rec(in, g), 1.0);
            else
                CopyToPreview(in, g, preview);
        }
        if (g + 3 >= n)
            break;
        const CICGeomPoint p2 = PointOf(in, g + 3);
        const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
        if (length < in.GetDraft()->GetDistanceStep())
            in.RaiseInterpreterError(g + 3, IDS_OPENING_TOO_SHORT);
        if (preview != nullptr) {
            in.AddAuxGeometry(MakeSegment(p1, p2).get(), preview, piece->GetRecord());
            // True for the last fold begun: with n = 15 the fold at 1 is copied and the one at 8
            // is marked.
            if (g + 3 > n - 5)
                PointMark(in, p2, preview, Rec(in, g + 3), 1.0);
            else
                CopyToPreview(in, g + 3, preview);
        }
        if (g + 4 >= n)
            break;
        // Settled before the template is required, so a preview already reports conflicting
        // openings.
        const OpeningPair o = SettleOpenings(in, g + 1, g + 4, length);
        if (g + 6 >= n)
            break;
        // Only a real run with all seven operands gets past here, so the lists below hold complete
        // folds alone.
        if (preview != nullptr)
            continue;
        starts.push_back(in.GetOperand(g).m_pObject);
        ends.push_back(in.GetOperand(g + 3).m_pObject);
        open1.push_back(o.first);
        open2.push_back(o.second);
        types1.push_back(NumInt(in, g + 2));
        types2.push_back(NumInt(in, g + 5));
        QString name = Text(in, g + 6);
        if (!name.startsWith(QLatin1Char('+')))
            name.prepend(QLatin1Char('+'));
        templates.append(name);
    }
    if (preview != nullptr || starts.empty())
        return 1;
    // The lists run in parallel: one index is one fold in all of them.
    in.GetDraft()->SpreadDetal(piece, starts, ends, open1, open2, types1, types2, templates, saveType);
    return 1;
}

int BuildOpening(CICInterpretator& in, CICPreviewList* preview)
{
    return BuildOpenings(in, preview, 1, 0);
}

int BuildOpenDetal(CICInterpretator& in, CICPreviewList* preview)
{
    // Adding 1 keeps a choice of 0 apart from the 0 that BuildOpening passes. The sum is made in
    // long long and capped, so INT_MAX does not overflow.
    const int save = Count(in) > 1 ? int(std::min<long long>(NumInt(in, 1) + 1LL, INT_MAX)) : 1;
    return BuildOpenings(in, preview, 2, save);
}

} // namespace

void InstallOpeningBodies()
{
    InstallOperatorBody(1082, {.build = BuildOpening});
    InstallOperatorBody(1142, {.build = BuildOpenDetal});
}

} // namespace kv::ops
