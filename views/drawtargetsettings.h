#pragma once
// The program settings that window drawing targets read: the y factor
// ("YScaleFactor") and the colour of the running master's objects. The
// settings object installs its own source; until then the defaults hold.

#include <cstdint>

class CICDrawTargetSettings
{
public:
    virtual ~CICDrawTargetSettings() = default;

    virtual double GetYScaleFactor() const { return 1.0; }
    virtual uint32_t GetMasterColour() const { return 0x00FF00; }

    // The installed source, or the defaults.
    static const CICDrawTargetSettings& Current();
    // Not owned; null restores the defaults.
    static void SetCurrent(const CICDrawTargetSettings* source);
};
