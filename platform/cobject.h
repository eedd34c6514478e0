#pragma once
// Run-time classes and the persistent object base of the suite.
// Every class stored in files is registered by name so that an archive can
// recreate it; the names stored are the system's class names.

#include <QString>
#include <cstdint>

class CArchive;
class CObject;

// Schema flag: the class reads older schemas itself through GetObjectSchema.
constexpr unsigned KV_VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned m_wSchema;                       // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();          // null: not creatable by name
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;            // null when not creatable
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    QString ClassName() const { return QString::fromLatin1(m_lpszClassName); }

    // Registry of creatable classes, shared by every module of a process.
    static const CRuntimeClass* FromName(const QString& name);
    static CObject* CreateObject(const QString& name);
    static void Register(const CRuntimeClass* cls);
};

// Adds a class to the registry when its module is loaded.
struct CRuntimeClassRegistrar
{
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

class CObject
{
public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    bool IsKindOf(const CRuntimeClass* cls) const;
    virtual void Serialize(CArchive& ar);

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define KV_RUNTIME_CLASS(cls) (&cls::class##cls)

#define KV_DECLARE_DYNAMIC(cls)                                   \
public:                                                           \
    static const CRuntimeClass class##cls;                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define KV_DECLARE_DYNCREATE(cls)                                 \
    KV_DECLARE_DYNAMIC(cls)                                       \
    static CObject* CreateObject();

#define KV_DECLARE_SERIAL(cls) KV_DECLARE_DYNCREATE(cls)

#define KV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, create)    \
    const CRuntimeClass cls::class##cls = {                       \
        #cls, int(sizeof(cls)), schema, create, KV_RUNTIME_CLASS(base)}; \
    const CRuntimeClass* cls::GetRuntimeClass() const { return KV_RUNTIME_CLASS(cls); } \
    static const CRuntimeClassRegistrar kv_registrar_##cls(KV_RUNTIME_CLASS(cls));

#define KV_IMPLEMENT_DYNAMIC(cls, base)                           \
    KV_IMPLEMENT_RUNTIMECLASS_(cls, base, 0xFFFF, nullptr)

#define KV_IMPLEMENT_DYNCREATE(cls, base)                         \
    CObject* cls::CreateObject() { return new cls; }              \
    KV_IMPLEMENT_RUNTIMECLASS_(cls, base, 0xFFFF, cls::CreateObject)

#define KV_IMPLEMENT_SERIAL(cls, base, schema)                    \
    CObject* cls::CreateObject() { return new cls; }              \
    KV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, cls::CreateObject)
