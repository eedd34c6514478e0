// Dashes and thick outlines of stitch lines.

#include "operators/ophatch.h"

#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// Dash and gap lengths of one line of length L for a positive count n.
void SplitByCount(double L, int n, double d, double g, double e, double* s1, double* s2)
{
    // n dashes and n - 1 gaps of one length: 100 with n = 3 gives 20 each.
    const double even = L / (2.0 * n - 1.0);
    if (d <= g && e < d) {
        // The gap alone is too short: dashes of the wanted length, gaps of
        // at least one unit more than the minimum take the rest.
        if ((d + 1.0) * (n - 1) + n * g <= L) {
            *s1 = g;
            *s2 = n > 1 ? (L - n * g) / (n - 1) : 0.0;
        } else {
            *s1 = *s2 = even;
        }
    } else if (g < d && d <= e) {
        // The mirror case: the gap is kept and the dashes, at least d + 1 long, share the rest. L
        // = 100, n = 3, e = 5 gives dashes of 30.
        if ((d + 1.0) * n + (n - 1) * e <= L) {
            *s2 = e;
            *s1 = (L - (n - 1) * e) / n;
        } else {
            *s1 = *s2 = even;
        }
    } else if (g >= d && e >= d) {
        // Both lengths are scaled to fill the line in their ratio: L = 100, n = 3, g = 20, e = 10
        // gives gaps of 12.5 and dashes of 25.
        const double ratio = g / e;
        *s2 = L / (n + n * ratio - 1.0);
        *s1 = ratio * *s2;
    } else {
        *s1 = *s2 = even;
    }
}

} // namespace

void MakeHatchLines(const LineArray& lines, const std::vector<double>& lengths, const PointArray& points,
                    const std::vector<double>* parameters, int count, double minimum, double dash, double gap,
                    std::vector<int>* firstIndex, LineArray* outLines, PointArray* outPoints)
{
    const double d = minimum, g = dash, e = gap;
    // A negative count keeps what the previous line chose.
    int k = 0;
    // Dash and gap lengths live outside the loop, like k, so that they carry over to the next
    // line.
    double s1 = 0.0, s2 = 0.0;
    if (firstIndex != nullptr)
        firstIndex->assign(lines.size(), 0);
    try {
        for (size_t i = 0; i < lines.size(); ++i) {
            // Dashes are appended, so the index counts entries already in outLines. A line without
            // dashes gets the index at which the next line starts.
            if (firstIndex != nullptr)
                (*firstIndex)[i] = int(outLines->size());
            const double L = lengths[i];
            // No room for a dash and a minimal remainder: the line becomes one dash of its full
            // length.
            if (L - d < g) {
                k = 1;
                s1 = s2 = L;
            } else {
                int n = count;
                bool fixed = false;
                if (count == 0) {
                    // The count is how many dashes fit with one gap fewer: L = 100, g = 20, e = 10
                    // gives 110 / 30, so 3. If only one length is asked for, it serves as both.
                    double r = 0.0;
                    if (g >= d && e >= d)
                        r = (L + e) / (g + e);
                    else if (g >= d)
                        r = (L + g) / (2.0 * g);
                    else if (e >= d)
                        r = (L + e) / (2.0 * e);
                    n = int(r);
                    // Fewer than two dashes, or no length asked for, gives dash, gap, dash of a
                    // third each; fixed keeps SplitByCount from replacing them.
                    if (n < 2) {
                        k = 2;
                        s1 = s2 = L / 3.0;
                        fixed = true;
                    }
                }
                if (!fixed && n > 0) {
                    k = n;
                    SplitByCount(L, n, d, g, e, &s1, &s2);
                }
            }
            if (k <= 0 || s1 < d)
                continue;
            // A start parameter above the end one means the line is walked against its parameter,
            // so distances are negated.
            const double sign =
                parameters != nullptr && (*parameters)[2 * i] > (*parameters)[2 * i + 1] ? -1.0 : 1.0;
            CICGeomPoint a = points[2 * i];
            for (int j = 0; j < k; ++j) {
                std::unique_ptr<CICGeomLine> piece = CloneLine(*lines[i]);
                CICGeomPoint b;
                lines[i]->PointAtDistanceFrom(&a, sign * s1, &b);
                piece->CutByPoints(&a, &b);
                outLines->push_back(std::move(piece));
                outPoints->push_back(a);
                outPoints->push_back(b);
                // No gap follows the last dash, so no point is sought beyond it.
                if (j < k - 1)
                    lines[i]->PointAtDistanceFrom(&b, sign * s2, &a);
            }
        }
    } catch (...) {
        // On failure both output lists are emptied, including entries from before the call, and
        // the exception passes on.
        outLines->clear();
        outPoints->clear();
        throw;
    }
}

void MakeThickLines(LineArray* lines, PointArray* points, double thickness)
{
    // Half the thickness goes to each side: 4 gives parallels at 2 and -2.
    const double h = thickness / 2.0;
    LineArray out;
    PointArray outPoints;
    out.reserve(lines->size() * 4);
    for (auto& line : *lines) {
        std::unique_ptr<CICGeomLine> side1 = CloneLine(*line);
        std::unique_ptr<CICGeomLine> side2 = CloneLine(*line);
        line->MakeParallel(h, side1.get());
        line->MakeParallel(-h, side2.get());
        // Reversed, the second side starts at the line's end, so the four lines run head to tail.
        side2->Reverse(1);
        CICGeomPoint q[8];
        side1->GetStartPoint(&q[0]);
        side1->GetEndPoint(&q[1]);
        side2->GetStartPoint(&q[4]);
        side2->GetEndPoint(&q[5]);
        // Each cap joins the end of one side to the start of the other; pairs 2-3 and 6-7 are the
        // caps, in the order the lines are pushed.
        q[2] = q[1];
        q[3] = q[4];
        q[6] = q[5];
        q[7] = q[0];
        out.push_back(std::move(side1));
        out.push_back(MakeSegment(q[2], q[3]));
        out.push_back(std::move(side2));
        out.push_back(MakeSegment(q[6], q[7]));
        outPoints.insert(outPoints.end(), q, q + 8);
    }
    *lines = std::move(out);
    *points = std::move(outPoints);
}

} // namespace kv::ops
