#pragma once
// Lays bounding rectangles of pieces out on a strip of fixed width (along y,
// unbounded along x), keeping the layout short along x. Callers hand in named
// rectangles, read back for each one the shift to move its piece by, and
// size the sheet from the extent.
#include "geometry/dpoint.h"

#include <QString>
#include <vector>

class CICBatchMarkerDetalInfo
{
public:
    CICBatchMarkerDetalInfo() = default;
    CICBatchMarkerDetalInfo(double reserved, int placed, const CICDPoint& position,
                            const CICDRect& rect, const QString& name)
        : m_dReserved(reserved), m_nPlaced(placed), m_ptPosition(position), m_rect(rect), m_strName(name)
    {
    }
    CICBatchMarkerDetalInfo(const CICBatchMarkerDetalInfo&) = default;
    CICBatchMarkerDetalInfo& operator=(const CICBatchMarkerDetalInfo&) = default;
    ~CICBatchMarkerDetalInfo() = default;

    double Width() const { return m_rect.right - m_rect.left; }
    double Height() const { return m_rect.top - m_rect.bottom; }

    double m_dReserved = 0;      // kept for callers, never read here
    int m_nPlaced = 0;           // 1 once a place was found
    CICDPoint m_ptPosition;      // after Arrange: the shift for the piece
    CICDRect m_rect;             // bounding rectangle as measured by the caller
    QString m_strName;           // for the "does not fit" message only
};

class CICBatchMarker
{
public:
    CICBatchMarker() = default;
    CICBatchMarker(const CICBatchMarker&) = delete;
    CICBatchMarker& operator=(const CICBatchMarker&) = delete;
    virtual ~CICBatchMarker();

    void RemoveAll();
    void Add(const CICBatchMarkerDetalInfo& item);

    // Packs every item. sortMode 1 sorts all but the last `keepTail` items
    // by decreasing width first; any other value keeps the order as added.
    // The result carries no meaning (kept for callers).
    int Arrange(int sortMode, int keepTail);

    CICDRect GetBoundingRect() const { return m_rcBounds; }

    int GetSize() const { return static_cast<int>(m_items.size()); }
    // Bounds-checked: an index outside the list throws CInvalidArgException.
    CICBatchMarkerDetalInfo& GetAt(int index);
    const CICBatchMarkerDetalInfo& GetAt(int index) const;

    double m_dWidthLimit = 0;   // largest y a placed upper edge may reach
    double m_dGap = 0;          // clearance between rectangles

protected:
    void PlaceItems();
    void ComputeBounds();

    std::vector<CICBatchMarkerDetalInfo*> m_items;   // owned
    CICDRect m_rcBounds;
};
