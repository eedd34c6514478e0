#pragma once
// A dynamic cast that remembers, for each thread, the last few kinds of
// object it was asked about. A cast that walks the classes compares their
// names, and the build asks the same few kinds of object by the thousand:
// the step from an object to its cast (the same for every object of one
// kind), or that there is none, is kept per kind.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace kv {

template <class To, class From>
To* CachedCast(From* object)
{
    static_assert(std::is_polymorphic_v<From>, "only objects with a dynamic type");
    if (object == nullptr)
        return nullptr;
    using Plain = std::remove_cv_t<From>;
    using Target = std::remove_cv_t<To>;
    auto* source = const_cast<Plain*>(object);
    struct Kind
    {
        const std::type_info* type;
        ptrdiff_t step;   // kNone: no such cast
    };
    constexpr ptrdiff_t kNone = PTRDIFF_MIN;
    constexpr size_t kKinds = 8;
    thread_local Kind kinds[kKinds] = {};
    thread_local size_t next = 0;
    const std::type_info* type = &typeid(*source);
    for (const Kind& kind : kinds)
        if (kind.type == type)
            return kind.step == kNone ? nullptr : reinterpret_cast<Target*>(reinterpret_cast<char*>(source) + kind.step);
    auto* cast = dynamic_cast<Target*>(source);
    kinds[next] = {type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(source) : kNone};
    next = (next + 1) % kKinds;
    return cast;
}

} // namespace kv
