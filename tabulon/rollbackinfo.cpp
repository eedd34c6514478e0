#include "tabulon/rollbackinfo.h"

#include "tabulon/blockpool.h"

CICRollbackInfo::CICRollbackInfo(BYTE* data, eRBType type, int row)
    : m_pData(data), m_nRow(row), m_eType(type)
{
}

void CICRollbackList::Release(CICRollbackInfo& step)
{
    CICBlockPool::Free(step.m_pData);
    delete step.m_pFunction;
}
