/*
 * Keeps one settings pointer for the whole program; an installed source must stay alive until it
 * is replaced.
 */
#include "views/drawtargetsettings.h"

namespace {
const CICDrawTargetSettings* g_source = nullptr;
}

const CICDrawTargetSettings& CICDrawTargetSettings::Current()
{
    static const CICDrawTargetSettings defaults;
    return g_source ? *g_source : defaults;
}

void CICDrawTargetSettings::SetCurrent(const CICDrawTargetSettings* source)
{
    g_source = source;
}
