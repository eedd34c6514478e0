/*
 * Holds the value types and flag sets the grid control works with. Addresses and ranges use
 * zero-based indices with -1 for none, and both ends of a range belong to it. The control owns the
 * CGridCell objects and fills or reads them through an item record: row and col in the record pick
 * the cell, and mask says which of the other fields take part. The flag sets are plain integers,
 * so the compiler does not stop a state bit from being passed as a format bit.
 */
#pragma once
// Cell addresses, cell ranges, one grid cell and the item record that moves
// a cell's fields in and out of the grid.

#include "platform/cobject.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <cstdint>

using COLORREF = uint32_t;                       // 0x00BBGGRR
// The top byte lies outside 0x00BBGGRR, so this equals no real colour. Test for it before drawing:
// ToQColor drops that byte and would give black.
constexpr COLORREF CLR_NONE_SET = 0xFF000000u;   // no colour of its own

// Text drawing flags kept in a cell's format.
enum : uint32_t {
    // DT_LEFT is zero and cannot be tested with &: left means that neither DT_CENTER nor DT_RIGHT
    // is set.
    DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_NOPREFIX = 0x800,
    DT_EDITCONTROL = 0x2000,
};

// Cell state bits.
enum : uint32_t {
    GVIS_FOCUSED = 0x01, GVIS_SELECTED = 0x02, GVIS_DROPHILITED = 0x04, GVIS_READONLY = 0x08,
    GVIS_MODIFIED = 0x20, GVIS_DROPDOWNLIST = 0x40,
};

// Item mask bits.
enum : uint32_t {
    GVIF_TEXT = 0x01, GVIF_IMAGE = 0x02, GVIF_PARAM = 0x04, GVIF_STATE = 0x08,
    GVIF_BKCLR = 0x10, GVIF_FGCLR = 0x20, GVIF_FORMAT = 0x40, GVIF_FONT = 0x80,
};

// GetNextItem direction bits.
enum : int { GVNI_ABOVE = 0x100, GVNI_BELOW = 0x200, GVNI_TOLEFT = 0x400, GVNI_TORIGHT = 0x800 };

struct CCellID
{
    int row = -1;
    int col = -1;

    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID&) const = default;
};

class CCellRange
{
public:
    CCellRange() = default;
    CCellRange(int minRow, int minCol, int maxRow, int maxCol) { Set(minRow, minCol, maxRow, maxCol); }

    void Set(int minRow, int minCol, int maxRow, int maxCol)
    {
        // Stored as given: swapped bounds are not put in order, only reported by IsValid.
        m_nMinRow = minRow; m_nMinCol = minCol; m_nMaxRow = maxRow; m_nMaxCol = maxCol;
    }
    int GetMinRow() const { return m_nMinRow; }
    void SetMinRow(int v) { m_nMinRow = v; }
    int GetMinCol() const { return m_nMinCol; }
    void SetMinCol(int v) { m_nMinCol = v; }
    int GetMaxRow() const { return m_nMaxRow; }
    void SetMaxRow(int v) { m_nMaxRow = v; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMaxCol(int v) { m_nMaxCol = v; }
    int GetRowSpan() const { return m_nMaxRow - m_nMinRow + 1; }
    int GetColSpan() const { return m_nMaxCol - m_nMinCol + 1; }
    // Rows 2..4 and columns 1..3 give 3 * 3 = 9. Check IsValid first, since the default bounds of
    // -1 also count as one cell.
    int Count() const { return GetRowSpan() * GetColSpan(); }
    bool IsValid() const
    {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0
            && m_nMinRow <= m_nMaxRow && m_nMinCol <= m_nMaxCol;
    }
    bool InRange(int row, int col) const
    {
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
    // Ranges that do not meet give a minimum above a maximum: rows 0..2 and 5..6 become 5..2,
    // which IsValid rejects.
    CCellRange Intersect(const CCellRange& o) const
    {
        return CCellRange(std::max(m_nMinRow, o.m_nMinRow), std::max(m_nMinCol, o.m_nMinCol),
                          std::min(m_nMaxRow, o.m_nMaxRow), std::min(m_nMaxCol, o.m_nMaxCol));
    }
    bool operator==(const CCellRange&) const = default;

private:
    int m_nMinRow = -1;
    int m_nMinCol = -1;
    int m_nMaxRow = -1;
    int m_nMaxCol = -1;
};

class CGridCell : public CObject
{
public:
    ~CGridCell() override = default;

    uint32_t state = 0;
    uint32_t nFormat = DT_NOPREFIX;
    QString szText;
    int iImage = -1;
    COLORREF crBkClr = CLR_NONE_SET;
    COLORREF crFgClr = CLR_NONE_SET;
    QFont lfFont;
    intptr_t lParam = 0;
};

struct _GV_ITEM
{
    int row = 0;
    int col = 0;
    uint32_t mask = 0;
    uint32_t state = 0;
    uint32_t nFormat = 0;
    QString szText;
    int iImage = -1;
    COLORREF crBkClr = CLR_NONE_SET;
    COLORREF crFgClr = CLR_NONE_SET;
    intptr_t lParam = 0;
    QFont lfFont;
};
using GV_ITEM = _GV_ITEM;
