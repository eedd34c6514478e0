#pragma once
// The masters' factory: makes a master by its class name for the
// interpreter's starters. The shell installs one at start with its host.

#include "interpreter/master.h"

#include <functional>
#include <map>

class CICMasterHost;

class CICMastersFactory : public CICMasterFactory
{
public:
    using Maker = std::function<std::unique_ptr<CICMaster>(CICInterpretator&, CICInterpreterDocument*,
                                                           CICMasterHost*, const CICMasterArgs&)>;

    explicit CICMastersFactory(CICMasterHost* host);
    std::unique_ptr<CICMaster> CreateMaster(const QString& className, CICInterpretator& interpreter,
                                            CICInterpreterDocument* document, const CICMasterArgs& args) override;
    // Adds or replaces the maker of a class.
    void Register(const QString& className, Maker maker) { m_makers[className] = std::move(maker); }
    // Whether a master of the class can be made.
    bool Has(const QString& className) const { return m_makers.count(className) != 0; }
    CICMasterHost* GetHost() const { return m_pHost; }

private:
    CICMasterHost* m_pHost;
    std::map<QString, Maker> m_makers;
};

namespace kv {
// Makes the factory the interpreter's (the caller keeps it alive).
void InstallMasters(CICMastersFactory& factory);
// The block masters, the multiple-execution masters and the piece-point
// master.
void RegisterBlockMasters(CICMastersFactory& factory);
} // namespace kv

namespace kv::masters {
// The input, measuring, direction and small operator masters.
void RegisterInputMasters(CICMastersFactory& factory);
} // namespace kv::masters
