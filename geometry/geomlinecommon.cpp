/*
 * Sets a segment's parameter end and inverse length without dividing by a vanishing length.
 */
#include "geometry/geomlinecommon.h"

#include "geometry/planarmath.h"

void SetSegmentParamRange(double length, double& invLength, double& end)
{
    if (length < kGeomEqualEps) {
        invLength = 1;
        end = 1;
    } else {
        invLength = 1 / length;
        end = length;
    }
}
