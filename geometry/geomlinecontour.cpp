/*
 * Registers the contour's runtime class so that it can be serialized.
 */
#include "geometry/geomlinecontour.h"

KV_IMPLEMENT_SERIAL(CICGeomLineContour, CICGeomLine, 1)
