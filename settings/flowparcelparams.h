#pragma once
// The strip-packing parameters of a job parcel: a small block that every
// output device and the construction program's settings store inside their
// own archives. Nothing in the suite reads the four values; they are kept
// so that files round-trip unchanged.

#include "platform/cobject.h"

#include <cstdint>

class CICFlowParcelParams : public CObject
{
public:
    CICFlowParcelParams() = default;
    CICFlowParcelParams(const CICFlowParcelParams&) = default;
    CICFlowParcelParams& operator=(const CICFlowParcelParams&) = default;
    bool operator==(const CICFlowParcelParams& o) const
    {
        return m_nFirst == o.m_nFirst && m_nSecond == o.m_nSecond && m_nThird == o.m_nThird && m_dReal == o.m_dReal;
    }

    // Version word 1, third, second, real, first. The version read is not
    // checked; a short archive throws and leaves the block as it was.
    void Serialize(CArchive& ar) override;

    int m_nFirst = 1;      // a device sets it to 0
    int m_nSecond = 2;
    int m_nThird = 0;
    double m_dReal = 100.0;
};
