#pragma once
// The STD device: a file of fixed 16-byte segment records after a patched
// head file, for a plotter that draws in one sweep along the paper. Before
// output the job is reduced to straight segments running towards growing x
// and sorted by their start.

#include "output/device.h"

class CICDeviceSTD : public CICDevice
{
    KV_DECLARE_SERIAL(CICDeviceSTD)
public:
    static constexpr uint16_t kSegmentRecord = 3599;   // 0x0E0F
    static constexpr int kRecordSize = 16;

    CICDeviceSTD();
    // The base settings and a word 1.
    void Serialize(CArchive& ar) override;

    void PrepareFlow(CICFlow& job) override;
    void DrawSegment(const CICGeomSegment& segment) override;
    void BeginRead() override;
    void ReadCommand() override;
    int ParseCommand(double& pageShift) override;
    void ApplyOffset(CICFlow& job, double dx, double dy) override { ApplyOffsetMark(job, dx, dy); }
    // The head with bytes 87 and 88 set from the right edge of the placed
    // job; a head shorter than 89 bytes is written as it is.
    void CopyHeadFile() override;
    // Nothing follows the records.
    void CopyTailFile() override {}

    // The patch value of a right edge (dmm): ((R / 10 + 1) / 100) * 144 /
    // 151 + 0.5, truncated, as a signed 16-bit number.
    static int16_t HeadPatch(double right);
};
