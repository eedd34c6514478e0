/*
 * Hands out one shared settings object, built with its defaults on first call.
 */
#include "views/ui/viewsettings.h"

CICViewSettings& CICViewSettings::Current()
{
    static CICViewSettings settings;
    return settings;
}
