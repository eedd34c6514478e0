// A "Модуль" row edited from the operator list: the module call master
// replaces the row, its parameters asked in their table.

#include "vuredaruzaz/ui/docviews.h"

#include "masters/mastermodule.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "vuredaruzaz/ui/shellmasterhost.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

namespace {
enum : unsigned { IDS_CHOOSE_MODULE = 16751 };
enum : int { OP_MODULE = 1028 };
} // namespace

void CICDocViews::StartModuleMaster(int row)
{
    CICInterpretator& interp = m_pDoc->m_interpreter;
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (interp.GetActiveMaster() != nullptr || app == nullptr)
        return;
    auto master = std::make_unique<CICMasterOperatorModule>(interp, m_pDoc, app->MasterHost());
    CICMasterOperatorModule* module = master.get();
    interp.InstallMaster(std::move(master), false);
    module->SetEditMode(1);
    module->SetTableEntry(1);
    module->SetEditRow(row);
    module->SetOperator(OP_MODULE);
    Report([&] { module->Reset(); });
    AfterMasterStart();
}

void CICDocViews::CancelMaster()
{
    Report([&] { m_pDoc->m_interpreter.CancelMaster(); });
    AfterMasterStart();
}

bool CICDocViews::ChooseModuleFile(QString& path)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    path = CICMasterOperator::ChooseModuleFile(app != nullptr ? app->MasterHost() : nullptr,
                                               kv::LoadStr(IDS_CHOOSE_MODULE));
    return !path.isEmpty();
}

QString CICDocViews::GetAlgorithmPath() const
{
    const CICParamsCommon* params = GetAppParams();
    return params != nullptr ? params->m_strAlgorithmPath : QString();
}

void CICDocViews::SetModuleParamValues(const QString& module, const QStringList& values)
{
    // A module that cannot be read cancels the master and the error passes on.
    if (auto* master = dynamic_cast<CICMasterOperatorModule*>(m_pDoc->m_interpreter.GetActiveMaster()))
        master->FillParamTable(module, values);
}
