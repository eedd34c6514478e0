#include "vuredaruzaz/ui/dialoghooks.h"

#include "interpreter/oprtrtypefilter.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "settings/standardlinestyles.h"
#include "tabulon/field.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/appdialogs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <algorithm>
#include <iterator>
#include <memory>

namespace {
enum : unsigned { IDS_HOOKS_OPERATORS = 3081 };
constexpr int kHooksPaletteWidth = 580;
// The commands of the "В&ыполнение" menu that DocCommands::RunCommand runs.
constexpr unsigned kHooksRunCommands[] = {32772, 32819, 32987, 32805, 32816, 32908, 32817, 32818};
} // namespace

// ------------------------------------------------------------ algorithm table

CICShellAlgorithmUi::CICShellAlgorithmUi(std::function<CVuredaruzazDoc*()> activeDocument,
                                         std::function<QWidget*()> parent)
    : m_activeDocument(std::move(activeDocument)), m_parent(std::move(parent))
{
}

bool CICShellAlgorithmUi::AskAlgorithmPassword(QString* typed)
{
    CDlgAlgPassword dialog(m_parent ? m_parent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *typed = dialog.m_strPassword;
    return true;
}

bool CICShellAlgorithmUi::EditModuleParameters(CICDSModuleParamTable& table, const QString& caption,
                                               const QString& folder, QString* designation,
                                               const QString& algorithmName)
{
    CICDlgGridModuleParamTable dialog(m_parent ? m_parent() : nullptr);
    dialog.SetDataSet(&table);
    dialog.SetCaption(caption);
    dialog.SetFolder(folder);
    dialog.SetModuleName(algorithmName);
    dialog.SetExplanation(designation != nullptr ? *designation : QString());
    dialog.m_strPictureFolder = m_strPictureFolder;
    if (dialog.m_strPictureFolder.isEmpty())
        if (const CICParamsCommon* params = GetAppParams())
            dialog.m_strPictureFolder = params->m_strPicturePath;
    dialog.m_pDocument = m_activeDocument ? m_activeDocument() : nullptr;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (designation != nullptr)
        *designation = dialog.GetExplanation();
    return true;
}

bool CICShellAlgorithmUi::EditOperator(CICDSModuleParamTable& table, const QString& caption,
                                       const CICOperatorDefinition* definition, bool editable, bool* execute)
{
    CICDlgGridEditOperator dialog(m_parent ? m_parent() : nullptr);
    dialog.SetDataSet(&table);
    dialog.SetCaption(caption);
    dialog.m_pDefinition = definition;
    dialog.m_bEditable = editable;
    dialog.m_pDocument = m_activeDocument ? m_activeDocument() : nullptr;
    dialog.m_nDialogWidth = 580;
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (execute != nullptr)
        *execute = ok && dialog.m_bRunRequested;
    return ok;
}

bool CICShellAlgorithmUi::ChooseVariable(CICAlgorithmDocument* document, const QString& initialName, QString* name)
{
    CDlgAllVars dialog(m_parent ? m_parent() : nullptr);
    auto* doc = dynamic_cast<CVuredaruzazDoc*>(document);
    dialog.SetDocument(doc != nullptr ? doc : (m_activeDocument ? m_activeDocument() : nullptr));
    dialog.SetInitialName(initialName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *name = dialog.GetSelectedName();
    return true;
}

// ------------------------------------------------------------ document commands

bool CICShellDocCommandHost::ShowOperatorPalette(CICOperatorDefinitions& catalogue, int kind, bool* emptyChoice)
{
    vuredaruzaz::CDlgOperators dialog(m_parent ? m_parent() : nullptr);
    dialog.SetDataSet(&catalogue);
    dialog.SetLocateField(catalogue.GetField(CICOperatorDefinitions::colName));
    dialog.SetCaption(kv::LoadStr(IDS_HOOKS_OPERATORS));
    dialog.m_pKindFilter = dynamic_cast<CICOprtrTypeFilter*>(catalogue.GetActiveFilter());
    dialog.m_nKind = kind;
    dialog.m_bCloseOnEnter = true;
    dialog.m_nGridWidth = kHooksPaletteWidth;
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (emptyChoice != nullptr)
        *emptyChoice = dialog.m_bEmptyChoice;
    return ok;
}

bool CICShellDocCommandHost::ChooseGradingParameters(CVuredaruzazDoc& doc)
{
    (void)doc;
    return false;
}

void CICShellDocCommandHost::BuildModel(CVuredaruzazDoc& doc, int mode)
{
    if (m_buildModel)
        m_buildModel(doc, mode);
}

namespace DialogHooks {

bool OnDocumentCommand(CVuredaruzazDoc* doc, unsigned id, CICDocCommandHost& host, QWidget* parent)
{
    if (doc == nullptr)
        return false;
    switch (id) {
    case ID_PROPERTIES: {
        CDlgDocPropertiesCreator dialog(doc, parent);
        dialog.m_closeModelWindows = [doc] {
            if (CICDocumentWindows* windows = doc->GetWindows())
                windows->CloseViewFrames(QStringLiteral("CICModelView"));
        };
        dialog.exec();
        return true;
    }
    case ID_CALLED_MODULES: {
        CICDlgStrListValueModules dialog(doc, parent);
        dialog.AppendChoices(CICDlgStrListValueModules::ModuleTexts(*doc, CVuredaruzazDoc::Settings().algorithmPath));
        dialog.exec();
        return true;
    }
    default:
        break;
    }
    // The palettes and action groups.
    if (id == 33014 || (id >= 32828 && id <= 32837)) {
        DocCommands::PaletteCommand(*doc, id, host);
        return true;
    }
    return false;
}

void Install(CVuredaruzazApp& app)
{
    CVuredaruzazApp* shell = &app;
    const auto parent = [shell]() -> QWidget* { return shell->MainFrame(); };
    static std::unique_ptr<CICShellAlgorithmUi> ui;
    ui = std::make_unique<CICShellAlgorithmUi>([shell] { return shell->GetActiveDoc(); }, parent);
    kv::SetAlgorithmUi(ui.get());
    CICStandardLineStyles::SetEditDialog([parent](std::vector<CICLineStyleNamed>& styles) {
        CICDlgLineStyles dialog(&styles, parent());
        return dialog.exec() == QDialog::Accepted;
    });
    auto host = std::make_shared<CICShellDocCommandHost>(parent);
    host->m_buildModel = [shell](CVuredaruzazDoc&, int) { shell->OnCommand(32813); };
    app.AddCommandHandler([shell, host, parent](int id) {
        if (AppDialogs::OnAppCommand(*shell, unsigned(id)))
            return true;
        CVuredaruzazDoc* doc = shell->GetActiveDoc();
        if (doc == nullptr)
            return false;
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        bool handled = false;
        if (id == ID_MACROS) {
            // Only while no master is active.
            if (doc->m_interpreter.GetActiveMaster() == nullptr) {
                CICDlgMacros macros(parent());
                if (const CICParamsCommon* params = GetAppParams())
                    macros.SetPictureFolder(params->m_strPicturePath + QLatin1Char('/'));
                macros.exec();
                CICDocViews::Report([&] { DocCommands::StartMacro(*doc, macros.m_nChoice); });
            }
            handled = true;
        } else if (std::find(std::begin(kHooksRunCommands), std::end(kHooksRunCommands), unsigned(id))
                   != std::end(kHooksRunCommands)) {
            CICDocViews::Report([&] {
                DocCommands::RunCommand(*doc, unsigned(id), keys & Qt::ShiftModifier, keys & Qt::AltModifier);
            });
            handled = true;
        }
        if (handled) {
            shell->AfterMasterStep();
            return true;
        }
        return OnDocumentCommand(doc, unsigned(id), *host, parent());
    });
}

} // namespace DialogHooks
