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
    // class cannot be created by name). It is a record's own copy of its
    // value (the old value an edit keeps for undo, a value read twice from
    // a file, a record copied to another table), so CopyKept follows.
    CICDataObject* Duplicate();

protected:
    // After CopyData in Duplicate: what a copy changes on purpose is put
    // back as the source holds it. Nothing by default.
    virtual void CopyKept(CICDataObject* source);
};
