/*
 * Keeps a map from class names to makers of masters, first filled by the constructor, and looks a
 * name up there whenever a master is asked for.
 */
#include "masters/masterfactory.h"

#include "masters/masteroperator.h"

CICMastersFactory::CICMastersFactory(CICMasterHost* host) : m_pHost(host)
{
    Register(QStringLiteral("CICMasterOperator"),
             [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const CICMasterArgs&) {
                 return std::make_unique<CICMasterOperator>(in, doc, host);
             });
    kv::masters::RegisterInputMasters(*this);
    kv::RegisterBlockMasters(*this);
}

std::unique_ptr<CICMaster> CICMastersFactory::CreateMaster(const QString& className, CICInterpretator& interpreter,
                                                           CICInterpreterDocument* document, const CICMasterArgs& args)
{
    // An unknown class gives null, not an exception, so a caller has to check the result before
    // using it.
    const auto it = m_makers.find(className);
    if (it == m_makers.end())
        return nullptr;
    return it->second(interpreter, document, m_pHost, args);
}

void kv::InstallMasters(CICMastersFactory& factory)
{
    kv::SetMasterFactory(&factory);
}
