/*
 * The base environment stores no rows, so setting the copy yields null.
 */
#include "geometry/environment.h"

KV_IMPLEMENT_DYNAMIC(CICEnvironment, CObject)

CICDataSet* CICEnvironment::SetClipDataSet(CICDataSet*, int, int)
{
    return nullptr;
}
