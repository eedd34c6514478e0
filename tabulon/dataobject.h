#pragma once
// Base of every object a record owns through an object field. Objects are
// copied by creating a new object of the source's class and calling
// CopyData, so every subclass is creatable by name and copies itself fully.

#include "platform/cobject.h"

class CICDataObject : public CObject
{
    KV_DECLARE_SERIAL(CICDataObject)
public:
    CICDataObject() = default;
    ~CICDataObject() override = default;

    virtual void CopyData(CICDataObject* source);
    virtual int CompareTo(CICDataObject* other);
    virtual void OnUpdateData(CICDataObject* object, int hint);

    void Serialize(CArchive& ar) override;

    // A new object of this object's class filled by CopyData (null when the
    // class cannot be created by name).
    CICDataObject* Duplicate();
};
