#include "tabulon/rollbackinfo.h"

CICRollbackInfo::CICRollbackInfo(BYTE* data, eRBType type, int row)
    : m_pData(data), m_eType(type), m_nRow(row)
{
}

CICRollbackInfo::~CICRollbackInfo()
{
    delete[] m_pData;
}
