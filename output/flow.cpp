/*
 * Keeps an ordered list of owned drawing items and edits, measures, sorts, stores and loads it as
 * one job. The adders wrap a copy of the caller's geometry in an item stamped with the current pen
 * and width, so SetPen and SetWidth come before the add. Piece markers share the list with the
 * geometry; JoinNotches and RemoveShortSegments walk back from the end and stop at the last
 * marker. Loading builds a complete new list first and only then replaces the old one.
 */
#include "output/flow.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "platform/exceptions.h"
#include "platform/objectcopy.h"

#include <algorithm>
#include <cmath>
#include <utility>

KV_IMPLEMENT_SERIAL(CICFlow, CObject, 1)

namespace {

// A plain geometry item holding a segment (not a notch); null otherwise.
CICGeomSegment* PlainSegment(CICFlowObject* item)
{
    // CICFlowCleave derives from CICFlowGeom, so the cast below would accept a notch too. Without
    // this test JoinNotches and RemoveShortSegments would stretch or merge notches like ordinary
    // lines.
    if (item == nullptr || dynamic_cast<CICFlowCleave*>(item) != nullptr)
        return nullptr;
    auto* geom = dynamic_cast<CICFlowGeom*>(item);
    return geom != nullptr ? dynamic_cast<CICGeomSegment*>(geom->GetGeometry()) : nullptr;
}

// The sort key: the start x of an item's segment, when it has one.
bool StartX(const CICFlowObject* item, double& x)
{
    // Unlike PlainSegment this accepts notches, so a notch holding a segment is sorted by its own
    // start.
    const auto* geom = dynamic_cast<const CICFlowGeom*>(item);
    const auto* segment = geom != nullptr ? dynamic_cast<const CICGeomSegment*>(geom->GetGeometry()) : nullptr;
    if (segment == nullptr)
        return false;
    x = segment->x1;
    return true;
}

// > 0 when a goes after b; items without a key compare equal.
int CompareStartX(const CICFlowObject* a, const CICFlowObject* b)
{
    double ka = 0, kb = 0;
    if (!StartX(a, ka) || !StartX(b, kb))
        return 0;
    return kb < ka ? 1 : -1;
}

// Quicksort that stays inside its range whatever the comparison says (the
// key order is not a strict ordering when some items have no key).
void QuickSort(std::vector<std::unique_ptr<CICFlowObject>>& v, size_t lo, size_t hi)
{
    while (hi - lo > 1) {
        // The middle item becomes the pivot and waits at hi - 1, which the loop does not touch, so
        // the raw pointer stays valid while other slots are swapped. Start x values 5, 1, 3 become
        // 5, 3, 1 with pivot 1; nothing is smaller, so the final swap gives 1, 3, 5.
        std::swap(v[lo + (hi - lo) / 2], v[hi - 1]);
        const CICFlowObject* pivot = v[hi - 1].get();
        size_t store = lo;
        for (size_t i = lo; i + 1 < hi; ++i) {
            // Slots lo to store - 1 hold the items that go before the pivot. An item without a key
            // compares as 0 and stays on the right; a pivot without a key gathers nothing and ends
            // at lo.
            if (CompareStartX(v[i].get(), pivot) < 0)
                std::swap(v[i], v[store++]);
        }
        std::swap(v[store], v[hi - 1]);
        // Recurse into the smaller side so that the depth stays logarithmic.
        if (store - lo < hi - store - 1) {
            QuickSort(v, lo, store);
            lo = store + 1;
        } else {
            QuickSort(v, store + 1, hi);
            hi = store;
        }
    }
}

void SetSegmentStart(CICGeomSegment& segment, double x, double y)
{
    segment.SetStartPoint(CICGeomPoint(x, y));
    segment.RecalcLength();
}

void SetSegmentEnd(CICGeomSegment& segment, double x, double y)
{
    segment.SetEndPoint(CICGeomPoint(x, y));
    segment.RecalcLength();
}

// A new item of the same class filled from it: for an item that the
// archive hands out a second time, so that no two slots own one object.
std::unique_ptr<CICFlowObject> CloneItem(const CICFlowObject* item)
{
    std::unique_ptr<CICFlowObject> copy = kv::NewCopyOfClass(*item);
    if (copy == nullptr)
        throw CArchiveException(CArchiveException::badClass);
    return copy;
}

} // namespace

int ReadFlowObjectCount(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
    // Each object takes at least its two-byte tag.
    ar.CheckBytesLeft(uint64_t(count) * 2);
    return count;
}

CICFlow::~CICFlow()
{
    Clear();
}

void CICFlow::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << m_strName << int32_t(m_items.size());
        for (const auto& item : m_items)
            ar.WriteObject(item.get());
        m_transform.Serialize(ar);
        return;
    }
    uint16_t version = 0;
    QString name;
    ar >> version >> name;
    const int count = ReadFlowObjectCount(ar);
    std::vector<std::unique_ptr<CICFlowObject>> items;
    // Room for the full count is taken up front, so emplace_back below does not reallocate and
    // cannot throw while it holds a raw pointer that nothing owns yet. An exception in a later
    // read frees this local list.
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        bool shared = false;
        CObject* read = ar.ReadObject(KV_RUNTIME_CLASS(CICFlowObject), &shared);
        // Not kept as a null entry, because OffsetAll and GetBounds dereference items without a
        // test. The loaded job can hold fewer items than the stored count.
        if (read == nullptr)
            continue;   // an empty slot
        auto* item = static_cast<CICFlowObject*>(read);
        if (shared)
            items.push_back(CloneItem(item));
        else
            items.emplace_back(item);
    }
    CICTransformRotor transform;
    transform.Serialize(ar);

    // Has to come before the assignments, which it would otherwise wipe. It also resets width to
    // 0.0 and pen to 1, as the archive does not hold them.
    Clear();
    m_strName = name;
    m_items = std::move(items);
    m_transform = transform;
}

void CICFlow::Append(std::unique_ptr<CICFlowObject> item)
{
    m_items.push_back(std::move(item));
}

void CICFlow::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw CInvalidArgException();
}

void CICFlow::AddGeom(const CICGeomObject& line)
{
    Append(std::make_unique<CICFlowGeom>(&line, m_dWidth, m_nPen));
}

void CICFlow::InsertGeomAt(int index, const CICGeomObject& line)
{
    if (index < 0 || index > GetCount())
        throw CInvalidArgException();
    m_items.insert(m_items.begin() + index, std::make_unique<CICFlowGeom>(&line, m_dWidth, m_nPen));
}

void CICFlow::AddCleave(const CICGeomObject& line)
{
    Append(std::make_unique<CICFlowCleave>(&line, m_dWidth, m_nPen));
}

void CICFlow::AddCross(const CICGeomPoint& centre, double halfWidth, double halfHeight)
{
    Append(std::make_unique<CICFlowCross>(centre, m_dWidth, m_nPen, halfWidth, halfHeight));
}

void CICFlow::AddDetal(int number)
{
    Append(std::make_unique<CICFlowDetal>(number));
}

void CICFlow::AddContourBegin()
{
    Append(std::make_unique<CICFlowContourBegin>());
}

CICFlowObject* CICFlow::GetAt(int index) const
{
    CheckIndex(index);
    // The job keeps ownership, so the pointer is good only until that item is removed, the job is
    // cleared or another one is loaded into it.
    return m_items[size_t(index)].get();
}

void CICFlow::DeleteAt(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

void CICFlow::OffsetAll(double dx, double dy)
{
    for (const auto& item : m_items)
        item->Offset(dx, dy);
}

void CICFlow::MoveTo(double x, double y)
{
    CICDRect bounds;
    GetBounds(bounds);
    OffsetAll(x - bounds.left, y - bounds.bottom);
}

void CICFlow::GetBounds(CICDRect& rect) const
{
    bool extend = false;
    for (const auto& item : m_items) {
        const FlowItemKind kind = KindOfItem(*item);
        // KindOfItem gives these three kinds only to CICFlowGeom and classes derived from it,
        // which makes the static_cast below valid.
        if (kind != FlowItemKind::Line && kind != FlowItemKind::Notch && kind != FlowItemKind::Cross)
            continue;
        const auto* geom = static_cast<const CICFlowGeom*>(item.get());
        // An item without geometry has no extent: it must not turn the next
        // item's call into a widening of the caller's rectangle.
        if (geom->GetGeometry() == nullptr)
            continue;
        geom->GetBounds(rect, extend);
        extend = true;
    }
}

void CICFlow::GetTransformedBounds(CICDRect& rect, bool extend) const
{
    CICDRect bounds;
    GetBounds(bounds);
    const double corners[4][2] = {
        {bounds.left, bounds.bottom},
        {bounds.left, bounds.top},
        {bounds.right, bounds.bottom},
        {bounds.right, bounds.top},
    };
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // A turned box can have its extremes at any corner, so all four are mapped. With a transform
    // taking (x, y) to (-y, x), a box of 0..10 by 0..20 becomes -20..0 by 0..10. The first corner
    // seeds the limits; starting from 0 would pull the origin into a box that lies away from it.
    for (int i = 0; i < 4; ++i) {
        double x = corners[i][0], y = corners[i][1];
        m_transform.Transform(x, y);
        if (i == 0 || x < minX)
            minX = x;
        if (i == 0 || x > maxX)
            maxX = x;
        if (i == 0 || y < minY)
            minY = y;
        if (i == 0 || y > maxY)
            maxY = y;
    }
    if (!extend) {
        rect.left = minX;
        rect.right = maxX;
        rect.bottom = minY;
        rect.top = maxY;
        return;
    }
    rect.left = std::min(rect.left, minX);
    rect.bottom = std::min(rect.bottom, minY);
    rect.right = std::max(rect.right, maxX);
    rect.top = std::max(rect.top, maxY);
}

void CICFlow::SortByStartX()
{
    QuickSort(m_items, 0, m_items.size());
}

int CICFlow::CountPieces() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) {
        return dynamic_cast<const CICFlowDetal*>(item.get()) != nullptr;
    }));
}

void CICFlow::JoinNotches()
{
    // Only direct neighbours of a notch are moved, and the notch itself stays put. With
    // (0,0)-(40,0) before it, a notch starting at (50,0) and (60,0)-(100,0) after it, both
    // segments meet at (50,0) afterwards.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CICFlowObject* item = m_items[size_t(i)].get();
        if (dynamic_cast<CICFlowDetal*>(item) != nullptr)
            return;
        auto* notch = dynamic_cast<CICFlowCleave*>(item);
        const auto* notchSegment = notch != nullptr ? dynamic_cast<CICGeomSegment*>(notch->GetGeometry()) : nullptr;
        if (notchSegment == nullptr)
            continue;
        const double bx = notchSegment->x1, by = notchSegment->y1;
        if (i + 1 < GetCount()) {
            if (CICGeomSegment* next = PlainSegment(m_items[size_t(i) + 1].get()))
                SetSegmentStart(*next, bx, by);
        }
        if (i > 0) {
            if (CICGeomSegment* previous = PlainSegment(m_items[size_t(i) - 1].get()))
                SetSegmentEnd(*previous, bx, by);
        }
    }
}

void CICFlow::RemoveShortSegments(double maxLength, std::vector<std::unique_ptr<CICGeomSegment>>& removedSegments)
{
    bool again = true;
    // Each pass removes at most one segment and then starts again from the end, because the erase
    // shifts the indexes and the neighbours have new lengths to test. With maxLength 5,
    // (0,0)-(3,0) followed by (3,0)-(7,0) loses the second; the first grows to length 7 and stays.
    while (again) {
        again = false;
        for (int i = GetCount() - 1; i >= 0; --i) {
            CICFlowObject* item = m_items[size_t(i)].get();
            if (dynamic_cast<CICFlowDetal*>(item) != nullptr)
                return;
            CICGeomSegment* candidate = PlainSegment(item);
            if (candidate == nullptr || candidate->GetLength() > maxLength)
                continue;
            CICGeomSegment* next = i + 1 < GetCount() ? PlainSegment(m_items[size_t(i) + 1].get()) : nullptr;
            CICGeomSegment* previous = i > 0 ? PlainSegment(m_items[size_t(i) - 1].get()) : nullptr;
            // A short segment without a plain neighbour stays, as nothing could take over its
            // span.
            if (next == nullptr && previous == nullptr)
                continue;
            auto copy = std::make_unique<CICGeomSegment>();
            copy->CopyFrom(candidate);
            removedSegments.push_back(std::move(copy));
            // Between two neighbours the gap closes at the midpoint: removing (10,0)-(12,2) makes
            // them meet at (11,1). A single neighbour is stretched to the far end of the removed
            // segment, so the chain keeps its outer endpoint.
            if (next != nullptr && previous != nullptr) {
                const double mx = (candidate->x1 + candidate->x2) / 2;
                const double my = (candidate->y1 + candidate->y2) / 2;
                SetSegmentStart(*next, mx, my);
                SetSegmentEnd(*previous, mx, my);
            } else if (next != nullptr) {
                SetSegmentStart(*next, candidate->x1, candidate->y1);
            } else {
                SetSegmentEnd(*previous, candidate->x2, candidate->y2);
            }
            // Done last, since it destroys the segment that candidate points to.
            m_items.erase(m_items.begin() + i);
            again = true;
            break;
        }
    }
}

void CICFlow::Clear()
{
    m_items.clear();
    m_strName.clear();
    m_report.clear();
    m_transform.Set(0.0, 0.0, 0.0, 0);
    m_dWidth = 0.0;
    m_nPen = 1;
}
