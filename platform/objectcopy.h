#pragma once
// Copies of objects whose class is known only at run time: a new object of
// the source's run-time class, filled from the source by its CopyFrom. Used
// wherever an object handed out twice (an archive back reference, a shared
// line) needs an owner of its own, and by readers that own what they read.

#include "platform/archive.h"
#include "platform/cobject.h"

#include <memory>

namespace kv {

// Null when the source's class cannot be created by name or does not make
// a T.
template <class T>
std::unique_ptr<T> NewCopyOfClass(const T& source)
{
    std::unique_ptr<CObject> created(source.GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<T*>(created.get());
    if (copy == nullptr)
        return nullptr;
    created.release();
    std::unique_ptr<T> result(copy);
    result->CopyFrom(&source);
    return result;
}

// Reads an object that the reader is to own. A back reference hands out an
// object that its first reader owns already: the reader gets a copy of its
// own, so that no object is owned (and deleted) twice. Null for a null
// tag; an object of another class than T throws badClass.
template <class T>
std::unique_ptr<T> ReadOwnedObject(CArchive& ar, const CRuntimeClass* expected)
{
    bool backReference = false;
    CObject* read = ar.ReadObject(expected, &backReference);
    if (read == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<T*>(read);
    if (typed == nullptr) {
        if (!backReference)
            delete read;
        throw CArchiveException(CArchiveException::badClass, ar.GetFileName());
    }
    if (!backReference)
        return std::unique_ptr<T>(typed);
    std::unique_ptr<T> copy = NewCopyOfClass(*typed);
    if (copy == nullptr)
        throw CArchiveException(CArchiveException::badClass, ar.GetFileName());
    return copy;
}

} // namespace kv
