/*
 * Keeps one mutex-guarded map from class names to descriptors, through which a stored name becomes
 * a new object. Kinship is decided without the map, by following base links from descriptor to
 * descriptor. The root class supplies the defaults that derived classes override.
 */
#include "platform/cobject.h"

#include "platform/archive.h"

#include <QtGlobal>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct ClassRegistry
{
    std::mutex mutex;
    std::unordered_map<std::string, const CRuntimeClass*> byName;
};

// Filled by the registrars of every module during static initialisation;
// never destroyed, so that a late lookup at exit still finds it.
ClassRegistry& registry()
{
    // Built on the first call, so registrars in other source files can run in whatever order
    // static initialisation takes.
    static ClassRegistry* instance = new ClassRegistry;
    return *instance;
}

} // namespace

// The null base pointer ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject::~CObject()
{
    // Derived parts are already destroyed here, so a virtual call on this object would reach only
    // CObject's own versions.
    CArchive::ForgetDeletedObject(this);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return false;
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        // A class compiled into two modules has two descriptors; the name
        // still identifies it.
        if (cls == base || std::strcmp(cls->m_lpszClassName, base->m_lpszClassName) == 0)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const QString& name)
{
    const std::string key = name.toStdString();
    ClassRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto it = reg.byName.find(key);
    return it == reg.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(const QString& name)
{
    const CRuntimeClass* cls = FromName(name);
    return cls ? cls->CreateObject() : nullptr;
}

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    if (!cls || !cls->m_lpszClassName)
        return;
    ClassRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    // emplace leaves an existing entry alone; registering the same descriptor again is silent.
    const auto [it, added] = reg.byName.emplace(cls->m_lpszClassName, cls);
    if (!added && it->second != cls)
        qWarning("Run-time class %s is registered twice; the first one is kept", cls->m_lpszClassName);
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

void CObject::Serialize(CArchive&)
{
}
