#include "tabulon/rollbackinfo.h"

#include "tabulon/blockpool.h"

CICRollbackInfo::CICRollbackInfo(BYTE* data, eRBType type, int row)
    : m_pData(data), m_eType(type), m_nRow(row)
{
}

CICRollbackInfo::~CICRollbackInfo()
{
    CICBlockPool::Free(m_pData);
}
