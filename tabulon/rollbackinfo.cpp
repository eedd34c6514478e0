/*
 * Builds undo steps and frees what a step owns, choosing the union member by its type.
 */
#include "tabulon/rollbackinfo.h"

#include "tabulon/blockpool.h"

CICRollbackInfo::CICRollbackInfo(BYTE* data, eRBType type, int row)
    : m_pData(data), m_nRow(row), m_eType(type)
{
}

void CICRollbackList::Release(CICRollbackInfo& step)
{
    if (step.m_eType == rbFunction)
        delete step.m_pFunction;
    else
        CICBlockPool::Free(step.m_pData);
}
