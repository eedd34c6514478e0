/*
 * Supplies do-nothing defaults for data objects and a Duplicate that copies an object through its
 * run-time class.
 */
#include "tabulon/dataobject.h"

KV_IMPLEMENT_SERIAL(CICDataObject, CObject, 1)

void CICDataObject::CopyData(CICDataObject*)
{
}

int CICDataObject::CompareTo(CICDataObject*)
{
    return 0;
}

void CICDataObject::OnUpdateData(CICDataObject*, int)
{
}

void CICDataObject::Serialize(CArchive&)
{
}

CICDataObject* CICDataObject::Duplicate()
{
    CObject* created = GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CICDataObject*>(created);
    // An object of an unrelated class is deleted again and null returned; deleting a null pointer
    // does nothing.
    if (copy == nullptr) {
        delete created;
        return nullptr;
    }
    copy->CopyData(this);
    copy->CopyKept(this);
    return copy;
}

void CICDataObject::CopyKept(CICDataObject*)
{
}
