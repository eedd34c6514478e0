#pragma once
// One step of a data set's undo history.

#include "tabulon/tabulondefs.h"

#include <functional>
#include <vector>

class CObject;

class CICRollbackInfo
{
public:
    CICRollbackInfo() = default;
    CICRollbackInfo(BYTE* data, eRBType type, int row);
    CICRollbackInfo(const CICRollbackInfo&) = delete;
    CICRollbackInfo& operator=(const CICRollbackInfo&) = delete;
    // Frees the data block (not the values a record block owns: the data
    // set frees those first).
    ~CICRollbackInfo();

    // A record block owned by the step: the deleted record (rbDelete), the
    // record taken out by undo (rbInsert), or the other version (rbEdit).
    BYTE* m_pData = nullptr;
    eRBType m_eType = rbNone;
    int m_nRow = -1;
    BYTE m_nState = 0;     // rbRecInfo: the other version of the state byte

    // rbFunction: the object, the function and the caller's data copy.
    CObject* m_pObject = nullptr;
    std::function<void(CObject*, int, BYTE*)> m_function;
    std::vector<BYTE> m_functionData;
};
