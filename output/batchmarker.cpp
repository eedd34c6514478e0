/*
 * Packs rectangles greedily onto a strip bounded in y and open in x. Arrange optionally sorts the
 * owned items by falling width, PlaceItems gives them lower left corners one after another, and
 * ComputeBounds then turns those corners into shifts. The steps share m_items and m_ptPosition,
 * whose meaning changes between them, so their order is fixed. Sorting reorders the list itself,
 * so after sortMode 1 an index no longer tells the order of adding.
 */
#include "output/batchmarker.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTolerance = 0.0001;
constexpr unsigned IDS_BATCH_DOES_NOT_FIT = 2034;

// The unstable quicksort of the original: equal widths in no fixed order,
// callers must not depend on it.
void SortByWidthDesc(std::vector<CICBatchMarkerDetalInfo*>& items, int lo, int hi)
{
    while (lo < hi) {
        // Held by value, because the swaps below may move the pivot's item elsewhere.
        const double pivot = items[(lo + hi) / 2]->Width();
        int i = lo, j = hi;
        while (i <= j) {
            while (items[i]->Width() > pivot) ++i;
            while (items[j]->Width() < pivot) --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller half so the stack stays shallow.
        if (j - lo < hi - i) {
            SortByWidthDesc(items, lo, j);
            lo = i;
        } else {
            SortByWidthDesc(items, i, hi);
            hi = j;
        }
    }
}

} // namespace

CICBatchMarker::~CICBatchMarker()
{
    RemoveAll();
}

void CICBatchMarker::RemoveAll()
{
    for (CICBatchMarkerDetalInfo* item : m_items)
        delete item;
    m_items.clear();
}

void CICBatchMarker::Add(const CICBatchMarkerDetalInfo& item)
{
    // Stores a copy, so Arrange's results must be read back through GetAt and not from the
    // caller's object.
    m_items.push_back(new CICBatchMarkerDetalInfo(item));
}

CICBatchMarkerDetalInfo& CICBatchMarker::GetAt(int index)
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return *m_items[static_cast<size_t>(index)];
}

const CICBatchMarkerDetalInfo& CICBatchMarker::GetAt(int index) const
{
    return const_cast<CICBatchMarker*>(this)->GetAt(index);
}

int CICBatchMarker::Arrange(int sortMode, int keepTail)
{
    // PlaceItems reads m_items[0], so an empty list must stop here; the bounds keep their earlier
    // value.
    if (m_items.empty())
        return 0;
    if (sortMode == 1) {
        // With 10 items and keepTail 3, indices 0 to 6 are sorted. A negative keepTail counts as
        // 0, and one that leaves fewer than two items means no sort.
        const int sorted = GetSize() - std::max(keepTail, 0);
        if (sorted > 1)
            SortByWidthDesc(m_items, 0, sorted - 1);
    }
    PlaceItems();
    ComputeBounds();
    return 1;
}

void CICBatchMarker::PlaceItems()
{
    const int count = GetSize();
    const double g = m_dGap;
    const double W = m_dWidthLimit;

    std::vector<CICDPoint> candidates;
    candidates.reserve(static_cast<size_t>(count) * 5);

    // Clears the marks of an earlier run; the conflict test below relies on items not yet handled
    // having m_nPlaced 0.
    for (CICBatchMarkerDetalInfo* item : m_items) {
        item->m_nPlaced = 0;
        item->m_ptPosition = CICDPoint(0, 0);
    }
    m_items[0]->m_nPlaced = 1;   // the first one goes to the origin untested

    for (int b = 1; b < count; ++b) {
        CICBatchMarkerDetalInfo& cur = *m_items[static_cast<size_t>(b)];
        const double wb = cur.Width();
        const double hb = cur.Height();

        candidates.clear();
        for (int k = 0; k < b; ++k) {
            const CICBatchMarkerDetalInfo& prev = *m_items[static_cast<size_t>(k)];
            const double xk = prev.m_ptPosition.x, yk = prev.m_ptPosition.y;
            const double wk = prev.Width(), hk = prev.Height();
            // Above with left edges aligned, right with bottoms aligned, above with right edges
            // aligned, right with tops aligned, right at the strip's bottom. For a 100 x 50 item
            // at the origin, a 60 x 30 one and gap 10: (0,60), (110,0), (40,60), (110,20),
            // (110,0).
            candidates.emplace_back(xk, yk + hk + g);
            candidates.emplace_back(xk + wk + g, yk);
            candidates.emplace_back(xk + wk - wb, yk + hk + g);
            candidates.emplace_back(xk + wk + g, yk + hk - hb);
            candidates.emplace_back(xk + wk + g, 0.0);
        }

        bool found = false;
        CICDPoint best;
        for (const CICDPoint& c : candidates) {
            if (c.y + hb > W || c.y < -kTolerance || c.x < -kTolerance)
                continue;
            bool conflict = false;
            for (int i = 0; i < count && !conflict; ++i) {
                const CICBatchMarkerDetalInfo& other = *m_items[static_cast<size_t>(i)];
                if (i == b || other.m_nPlaced != 1)
                    continue;
                const double wi = other.Width(), hi = other.Height();
                const double dx = std::fabs((c.x + wb / 2) - (other.m_ptPosition.x + wi / 2));
                const double dy = std::fabs((c.y + hb / 2) - (other.m_ptPosition.y + hi / 2));
                // Rectangles conflict when their centres are too close on both axes. The 1 is
                // slack, so neighbours exactly one gap apart pass despite rounding.
                conflict = dx < wb / 2 + wi / 2 + g - 1 && dy < hb / 2 + hi / 2 + g - 1;
            }
            if (conflict)
                continue;
            // Smallest x wins, then smallest y. In the example above a limit of 200 picks (0,60);
            // a limit of 80 rejects it, as 60 + 30 is 90, and (110,0) wins over (110,20).
            if (!found || c.x < best.x - kTolerance
                || (std::fabs(c.x - best.x) < kTolerance && c.y < best.y - kTolerance)) {
                best = c;
                found = true;
            }
        }

        if (found) {
            cur.m_ptPosition = best;
            cur.m_nPlaced = 1;
        } else {
            cur.m_ptPosition = CICDPoint(0, 0);
            cur.m_nPlaced = 0;
            kv::MessageBox(kv::FormatStr(IDS_BATCH_DOES_NOT_FIT, cur.m_strName), kv::MsgOk);
        }
    }
}

void CICBatchMarker::ComputeBounds()
{
    m_rcBounds = CICDRect(0, 0, 0, 0);
    for (CICBatchMarkerDetalInfo* item : m_items) {
        if (item->m_nPlaced != 1)
            continue;
        // Turns the target corner into a shift: a piece measured from x = 30 and placed at 100
        // moves by 70. It works in place, so it may run just once per PlaceItems.
        item->m_ptPosition.x -= item->m_rect.left;
        item->m_ptPosition.y -= item->m_rect.bottom;
    }
    for (CICBatchMarkerDetalInfo* item : m_items) {
        if (item->m_nPlaced != 1)
            continue;
        m_rcBounds.right = std::max(m_rcBounds.right, item->m_ptPosition.x + item->Width());
        m_rcBounds.top = std::max(m_rcBounds.top, item->m_ptPosition.y + item->Height());
    }
}
