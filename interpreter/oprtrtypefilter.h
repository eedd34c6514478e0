#pragma once
// The kind filter of the operator palettes: the catalogue sorted like a
// field sort filter and narrowed to the operators whose kind flags share a
// bit with a mask (0 shows every row; operators marked hidden never show
// under a mask).

#include "tabulon/datasetfilter.h"

#include <cstdint>

class CICOprtrTypeFilter : public CICDataSetFieldSortFilter
{
    KV_DECLARE_DYNAMIC(CICOprtrTypeFilter)
public:
    // The masks the palette commands pass.
    enum : uint32_t {
        MASK_ALL = 0,             // 32828 "Все операторы"
        MASK_BASIC = 0x400,       // 33014 "Основные операторы"
    };

    int FilterFunction(BYTE* record) override;

    void SetMask(uint32_t mask) { m_dwMask = mask; }
    uint32_t GetMask() const { return m_dwMask; }

private:
    uint32_t m_dwMask = 0;
};
