#pragma once
// Copies of objects whose class is known only at run time: a new object of
// the source's run-time class, filled from the source by its CopyFrom. Used
// wherever an object handed out twice (an archive back reference, a shared
// line) needs an owner of its own.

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

} // namespace kv
