/*
 * Joins the program's own dialogs to the algorithm, settings, model and document code that asks
 * for them, and sends commands to the active document. DialogHooks::Install is the entry point: it
 * registers the algorithm dialogs, fills in the pickers and adds the command handler. A command is
 * offered to AppDialogs first, then, with a document open, to the macro and master commands, and
 * last to OnDocumentCommand, which uses the host object for dialogs and model builds. Choosing a
 * name for a grid cell depends on call order: GetOperatorListColumn or GetFormulaViewColumn
 * remembers the grid, a chooser runs, and FinishCellEdit uses that grid and forgets it.
 */
#include "vuredaruzaz/ui/dialoghooks.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interptables.h"
#include "interpreter/oprtrtypefilter.h"
#include "interpreter/runcontrol.h"
#include "masters/masteroperator.h"
#include "platform/strings.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/formulaview.h"
#include "model/ui/modeluicommon.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/paramscommon.h"
#include "settings/standardlinestyles.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/ui/dlggear.h"
#include "settings/ui/dlgoperators.h"
#include "settings/ui/proppage.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "vuredaruzaz/palettetable.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/algpropsheet.h"
#include "vuredaruzaz/ui/appdialogs.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/findreplacedlg.h"
#include "views/ui/gridview.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputcommands.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>

namespace {
// String table id of the caption that ShowOperatorPalette gives its dialog.
enum : unsigned { IDS_HOOKS_OPERATORS = 3081 };
} // namespace

// ------------------------------------------------------------ algorithm table

CICShellAlgorithmUi::CICShellAlgorithmUi(std::function<CVuredaruzazDoc*()> activeDocument,
                                         std::function<QWidget*()> parent)
    : m_activeDocument(std::move(activeDocument)), m_parent(std::move(parent))
{
}

// Hands back the text just as it was typed; comparing it with the algorithm's password is left to
// the caller. After Cancel *typed keeps its old value.
bool CICShellAlgorithmUi::AskAlgorithmPassword(QString* typed)
{
    // An empty m_parent function is allowed here and gives a dialog without an owner.
    CDlgAlgPassword dialog(m_parent ? m_parent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *typed = dialog.m_strPassword;
    return true;
}

// The dialog works on the caller's table through a pointer, so the table must outlive the call.
// designation may be null: the explanation then starts empty and is not handed back.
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
    // The folder set on this object wins; the common settings' picture path is only the fallback,
    // and without settings the folder stays empty.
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

// Shows one operator's parameters in a grid over the caller's table. The result tells whether the
// user pressed OK; execute, when given, tells separately whether the operator should also be run.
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
    // Written after Cancel too, and then false, so a caller need not set it beforehand. A run
    // request counts only together with OK.
    if (execute != nullptr)
        *execute = ok && dialog.m_bRunRequested;
    return ok;
}

// NormalizeOperandText changes the string it is given, so it works on a copy and the caller's item
// stays as it was.
QString CICShellAlgorithmUi::NormaliseOperandItem(const QString& item, int operandType, int operatorId, int index)
{
    QString text = item;
    CICMasterOperator::NormalizeOperandText(operandType, text, operatorId, index);
    return text;
}

// A document that is not a CVuredaruzazDoc becomes null in the cast, and ChooseFrom then falls
// back to the active document. The -1 means that no formula row limits the list.
bool CICShellAlgorithmUi::ChooseVariable(CICAlgorithmDocument* document, const QString& initialName, QString* name)
{
    return ChooseFrom(dynamic_cast<CVuredaruzazDoc*>(document), initialName, -1, name);
}

// Common part of ChooseVariable and ChooseFormulaVariable. doc may be null, which selects the
// active document; *name is written only after OK.
bool CICShellAlgorithmUi::ChooseFrom(CVuredaruzazDoc* doc, const QString& initialName, int formulaLimit, QString* name)
{
    CDlgAllVars dialog(m_parent ? m_parent() : nullptr);
    dialog.SetDocument(doc != nullptr ? doc : (m_activeDocument ? m_activeDocument() : nullptr));
    dialog.SetInitialName(initialName);
    dialog.m_nFormulaLimit = formulaLimit;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *name = dialog.GetSelectedName();
    return true;
}

// Reads the caret from the widget that has the focus, so it has to be called before a dialog opens
// and takes the focus away. Without a cell editor in focus it gives -1, which FinishCellEdit turns
// into position 0.
int CICShellAlgorithmUi::GetCellEditorCaret()
{
    const auto* editor = qobject_cast<const CInPlaceEdit*>(QApplication::focusWidget());
    return editor != nullptr ? editor->textCursor().position() : -1;
}

// Finds the operator list to work on, brings its window to the front, remembers its grid for
// FinishCellEdit and returns the column of the focus cell. -1 means there is no usable list, and
// then no grid is remembered.
int CICShellAlgorithmUi::GetOperatorListColumn(CICAlgorithmDocument* document)
{
    m_selectListGrid = nullptr;
    auto* doc = dynamic_cast<CVuredaruzazDoc*>(document);
    auto* views = doc != nullptr ? dynamic_cast<CICDocViews*>(doc->GetWindows()) : nullptr;
    if (views == nullptr)
        return -1;
    CChildFrame* found = nullptr;
    for (CChildFrame* frame : views->Frames()) {
        CVuredaruzazView* list = frame->OperatorView();
        if (list == nullptr || frame->IsClosing())
            continue;
        // The first usable frame is the fallback, and a frame with an open cell editor replaces
        // it. With frames A, B and C and an editor open only in B, A is taken first, B replaces it
        // and C does not. If several have an editor open, the last of them wins.
        if (found == nullptr || list->GetGrid()->GetInPlaceControl() != nullptr)
            found = frame;
    }
    if (found == nullptr)
        return -1;
    // Done only when another window is active, and before the focus cell is read below.
    if (QMdiArea* area = found->mdiArea(); area != nullptr && area->activeSubWindow() != found)
        area->setActiveSubWindow(found);
    m_selectListGrid = found->OperatorView()->GetGrid();
    return m_selectListGrid->GetFocusCell().col;
}

// Counterpart of GetOperatorListColumn for formula tables: it looks in the active document for the
// window that shows exactly this table, compared by address. The first match is used.
int CICShellAlgorithmUi::GetFormulaViewColumn(const CICFormulas& table)
{
    m_selectListGrid = nullptr;
    // Set before the early returns, so ChooseFormulaVariable knows the table even when no window
    // shows it and the result is -1.
    m_pSelectListFormulas = &table;
    CVuredaruzazDoc* doc = m_activeDocument ? m_activeDocument() : nullptr;
    auto* views = doc != nullptr ? dynamic_cast<CICDocViews*>(doc->GetWindows()) : nullptr;
    if (views == nullptr)
        return -1;
    for (CChildFrame* frame : views->Frames()) {
        CICFormulaView* formulas = frame->FormulaView();
        if (formulas == nullptr || formulas->GetGrid() == nullptr || formulas->GetFormulas() != &table
            || frame->IsClosing())
            continue;
        if (QMdiArea* area = frame->mdiArea(); area != nullptr && area->activeSubWindow() != frame)
            area->setActiveSubWindow(frame);
        m_selectListGrid = formulas->GetGrid();
        return m_selectListGrid->GetFocusCell().col;
    }
    return -1;
}

bool CICShellAlgorithmUi::ChooseFormulaVariable(const QString& initialName, QString* name)
{
    // A formula may use only the rows above its own.
    const CICFormulas* table = std::exchange(m_pSelectListFormulas, nullptr);
    // The exchange above makes the remembered table serve one call only, so a later call cannot
    // use an old one. A current record of 4 gives the limit 4; a negative one gives 0, which
    // differs from -1, the value for no table and so no limit.
    return ChooseFrom(nullptr, initialName, table != nullptr ? std::max(0, table->GetCurRecord()) : -1, name);
}

// Asks for three values in one dialog. The prompts and starting values are copied in, and the
// values are copied back only after OK, so Cancel leaves rules unchanged.
bool CICShellAlgorithmUi::AskTableCellRules(QWidget* owner, CICTableCellRules& rules)
{
    CICDlgStr3Value dialog(owner != nullptr ? owner : m_parent());
    dialog.m_strCaption = rules.caption;
    for (int i = 0; i < 3; ++i) {
        dialog.m_strPrompt[i] = rules.prompt[i];
        dialog.m_strValue[i] = rules.value[i];
    }
    dialog.m_dStep = rules.spinStep;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < 3; ++i)
        rules.value[i] = dialog.m_strValue[i];
    return true;
}

// Last step after a variable was chosen: puts the cell's new text in an editor and sets the caret.
// It does nothing unless one of the column queries has remembered a grid, and it forgets that grid
// at once, so a second call has no effect.
void CICShellAlgorithmUi::FinishCellEdit(int caret)
{
    CICDbGrid* grid = m_selectListGrid;
    m_selectListGrid = nullptr;
    if (grid == nullptr)
        return;
    // An editor the variable list left open still holds the old text.
    if (auto* open = qobject_cast<CInPlaceEdit*>(grid->GetInPlaceControl())) {
        const CCellID cell = grid->GetFocusCell();
        open->setPlainText(grid->GetItemText(cell.row, cell.col));
    } else {
        // With no editor open, the Enter key is passed to the grid to open one on the focus cell.
        // That is why the editor is looked up again below instead of reusing the first result.
        grid->OnChar(VK_RETURN);
    }
    if (auto* editor = qobject_cast<CInPlaceEdit*>(grid->GetInPlaceControl())) {
        QTextCursor cursor = editor->textCursor();
        // The new text can be shorter than the old one, so the caret is kept inside it: caret 12
        // in a text of 7 characters becomes 7, and -1 becomes 0. textCursor() returns a copy, so
        // the position takes effect only through setTextCursor.
        cursor.setPosition(std::clamp(caret, 0, int(editor->GetWindowText().size())));
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
    }
}

// ------------------------------------------------------------ document commands

bool CICShellDocCommandHost::ShowOperatorPalette(CICOperatorDefinitions& catalogue, int kind, bool* emptyChoice)
{
    vuredaruzaz::CDlgOperators dialog(m_parent ? m_parent() : nullptr);
    dialog.SetDataSet(&catalogue);
    dialog.SetLocateField(catalogue.GetField(CICOperatorDefinitions::colName));
    dialog.SetCaption(kv::LoadStr(IDS_HOOKS_OPERATORS));
    // Null when the catalogue's active filter is of another type.
    dialog.m_pKindFilter = dynamic_cast<CICOprtrTypeFilter*>(catalogue.GetActiveFilter());
    dialog.m_nKind = kind;
    dialog.m_bCloseOnEnter = true;
    // The main operators' palette is as wide as its columns.
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // Without this program's settings the width is worked out from a column width of 0 and one
    // column.
    dialog.m_nGridWidth = PaletteRules::GridWidth(kind, params != nullptr ? params->m_nMainOperatorColumnWidth : 0,
                                                  params != nullptr ? params->m_nMainOperatorColumns : 1);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Reported whether or not the dialog was accepted, so the caller can read the empty choice
    // apart from the result.
    if (emptyChoice != nullptr)
        *emptyChoice = dialog.m_bEmptyChoice;
    return ok;
}

// The grading dialog on the formula table's own set, read again from its
// file first; true after OK, changed set when the dialog reported a change.
static bool HooksRunGradingDialog(CVuredaruzazDoc& doc, QWidget* parent, bool* changed)
{
    // With no set of its own the function returns before *changed is written, which is why both
    // callers start it at false.
    CICModelLadderon* set = doc.m_formulas.GetOwnLadderon();
    if (set == nullptr)
        return false;
    set->LoadFromFile(1);
    CDlgStandart dialog(parent);
    dialog.m_pLadderon = set;
    dialog.m_pModel = &doc.m_model;
    const bool ok = dialog.exec() == QDialog::Accepted;
    *changed = ok && dialog.m_bChanged;
    return ok;
}

// True after OK even if nothing was edited; the change flag is dropped here. EditGradingParameters
// runs the same dialog but answers the other question.
bool CICShellDocCommandHost::ChooseGradingParameters(CVuredaruzazDoc& doc)
{
    bool changed = false;
    return HooksRunGradingDialog(doc, m_parent ? m_parent() : nullptr, &changed);
}

// Appends one entry for each row of the dialog's table and does not clear what the vector already
// holds. OK with an empty table adds nothing and still returns true.
bool CICShellDocCommandHost::ChooseClientMeasurements(std::vector<CICClientMeasurement>& measurements)
{
    CDlgLoadUser dialog(m_parent ? m_parent() : nullptr);
    if (auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams()))
        dialog.m_pDatabase = &params->m_dbClients;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CICDataSetUserSizeSign& signs = dialog.m_SizeSigns;
    for (int row = 0; row < signs.GetNumRecords(); ++row) {
        BYTE* record = signs.GetRecordPtr(row);
        measurements.push_back({signs.GetField(CICDataSetUserSizeSign::colName)->GetAsString(record),
                                signs.GetField(CICDataSetUserSizeSign::colDef)->GetAsString(record),
                                signs.GetField(CICDataSetUserSizeSign::colValue)->GetAsDouble(record)});
    }
    return true;
}

// True only when the user pressed OK and the dialog reported a change, so OK without an edit
// counts as no change.
bool CICShellDocCommandHost::EditGradingParameters(CVuredaruzazDoc& doc)
{
    bool changed = false;
    HooksRunGradingDialog(doc, m_parent ? m_parent() : nullptr, &changed);
    return changed;
}

void CICShellDocCommandHost::BuildModel(CVuredaruzazDoc& doc, int mode)
{
    // The callback is filled in by DialogHooks::Install; without it the request is dropped
    // silently.
    if (m_buildModel)
        m_buildModel(doc, mode);
}

void CICShellDocCommandHost::CloseModelViews(CVuredaruzazDoc& doc)
{
    // Windows are picked by the class name of their view, so this string must match that name. A
    // document without windows needs no closing.
    if (CICDocumentWindows* windows = doc.GetWindows())
        windows->CloseViewFrames(QStringLiteral("CICModelView"));
}

namespace DialogHooks {

// Maps a show command to the kind passed to OpenDraftShowDialog: 0 for the first command, a single
// bit for each of the others. 0 is a real kind, so -1 marks other ids and callers must test for >=
// 0.
int ShowCommandKind(unsigned id)
{
    switch (id) {
    case 32823: return 0;
    case 32824: return 1;
    case 32825: return 2;
    case 32826: return 4;
    case 32827: return 8;
    case 32940: return 16;
    case 32941: return 32;
    case 32942: return 64;
    case 32997: return 128;
    default: return -1;
    }
}

// Edits the draft's standard values in a separate variable table. Cancel, or OK without a
// modification, skips the import, the new run and the modified mark.
void AlgorithmSettings(CVuredaruzazDoc& doc, QWidget* parent)
{
    CICInitVars vars;
    vars.CreateFields();
    doc.m_draft.ExportStandardValues(&vars);
    CICAlgoritthmPropSheet sheet(parent);
    sheet.SetInitVars(&vars);
    sheet.SetDocument(&doc);
    if (sheet.exec() != QDialog::Accepted || !sheet.IsModified())
        return;
    doc.m_draft.ImportStandardValues(&vars);
    // "$Denomination" holds the document's units: the calculator, the
    // formulas and the window titles follow at once, as after a change in
    // the document's properties.
    const int units = int(std::lround(doc.m_draft.GetDenomination())) - 1;
    // The stored value counts from 1 and the unit index from 0: 2.0 rounds to 2 and gives index 1.
    // Rounding first keeps a value such as 1.9999 from being cut down to 1. ChangeUnits is called
    // only for a real difference.
    if (units != doc.m_nUnitIndex)
        doc.ChangeUnits(units);
    // Comes after the import and the unit change, so the algorithm is run again up to its current
    // line with the new values.
    CICRunControl(doc.m_interpreter).RunToLine(doc.m_algorithm.GetCurrentLine());
    doc.SetModifiedFlag();
}

// Handles the commands that need a document. True means the id belongs here, not that something
// was changed: a cancelled dialog also returns true. False is left for a null document and for ids
// not known here.
bool OnDocumentCommand(CVuredaruzazDoc* doc, unsigned id, CICDocCommandHost& host, QWidget* parent)
{
    if (doc == nullptr)
        return false;
    if (const int kind = ShowCommandKind(id); kind >= 0) {
        doc->m_interpreter.OpenDraftShowDialog(kind);
        return true;
    }
    switch (id) {
    case DocCommands::ID_DELETE_MODEL:
        // When the model cannot be deleted the command still counts as handled and simply does
        // nothing.
        if (DocCommands::CanDeleteModel(*doc))
            DocCommands::DeleteModel(*doc, host);
        return true;
    case DocCommands::ID_RECREATE_MODEL:
        CICDocViews::Report([&] { DocCommands::RecreateModel(*doc, host); });
        return true;
    case ID_ALGORITHM_SETTINGS:
        CICDocViews::Report([&] { AlgorithmSettings(*doc, parent); });
        return true;
    case ID_PROPERTIES: {
        CDlgDocPropertiesCreator dialog(doc, parent);
        // The dialog has no access to the windows, so it gets a callback that closes the model's
        // views. The callback holds the bare document pointer, which is valid because exec()
        // returns before this block ends.
        dialog.m_closeModelWindows = [doc] {
            if (CICDocumentWindows* windows = doc->GetWindows())
                windows->CloseViewFrames(QStringLiteral("CICModelView"));
        };
        dialog.exec();
        return true;
    }
    case DocCommands::ID_INDIVIDUAL_MEASUREMENTS:
        CICDocViews::Report([&] { DocCommands::IndividualMeasurements(*doc, host); });
        return true;
    case DocCommands::ID_GRADING_PARAMETERS:
        CICDocViews::Report([&] { DocCommands::GradingParameters(*doc, host); });
        return true;
    case ID_GEAR_INFO: {
        // The model's accessories; the dialog takes the catalogue's source
        // from the settings.
        CICDlgGearInfo dialog(&doc->m_model.m_GearKit, parent);
        if (dialog.exec() == QDialog::Accepted)
            doc->SetModifiedFlag();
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

// Connects everything to one application object. The callbacks keep a bare pointer to app, so app
// must outlive them.
void Install(CVuredaruzazApp& app)
{
    CVuredaruzazApp* shell = &app;
    // The main frame is asked for each time a dialog opens, not once during Install, so the owner
    // is the frame that exists at that moment.
    const auto parent = [shell]() -> QWidget* { return shell->MainFrame(); };
    // Static because the two setters below receive only a bare pointer; the object has to live on
    // after Install returns.
    static std::unique_ptr<CICShellAlgorithmUi> ui;
    ui = std::make_unique<CICShellAlgorithmUi>([shell] { return shell->GetActiveDoc(); }, parent);
    kv::SetAlgorithmUi(ui.get());
    kv::SetFormulasUi(ui.get());
    CICGridView::SetSearchDialogFactory(&MakeGridSearchDialog);
    OutputCommands::Install(app);
    // Starts from the pickers already installed and replaces three of them, so the others survive
    // when the set is put back.
    kv::SettingsPickers pickers = kv::CurrentSettingsPickers();
    pickers.drawParams = [parent, shell](CICDrawParams& params, double& maxZoom, double& zoomStep) {
        CDlgAddGraphicParams dialog(parent());
        dialog.m_pDrawParams = &params;
        dialog.m_pMaxZoom = &maxZoom;
        dialog.m_pZoomStep = &zoomStep;
        dialog.m_onTranslation = [shell](QWidget* owner) {
            CICParamsVuredaruzaz& settings = shell->Params();
            // Translation settings are saved as soon as their own dialog is accepted. Cancelling
            // the outer graphics dialog afterwards does not take them back.
            if (CICDlgTranslationParams::EditSettings(settings, owner))
                settings.SaveConfig();
        };
        return dialog.exec() == QDialog::Accepted;
    };
    // Asks for the properties of a new algorithm, so there is no document to pass. The caller's
    // values are the starting choices and stay untouched after Cancel.
    pickers.newAlgorithm = [parent](int& units, int& grain, int& faceDown, int& strict, int& firstBase) {
        CICDlgDocPropertiesCreatorAdd dialog(nullptr, parent());
        dialog.SetValues({units, grain, faceDown, strict, firstBase});
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const CICDocAddProperties chosen = dialog.GetValues();
        // A group left without a choice keeps its value.
        units = chosen.units >= 0 ? chosen.units : units;
        // As with the units above, a choice of -1 keeps the old value while 0 is a real choice and
        // replaces it. The three values below are taken over without this test.
        grain = chosen.grainDirection >= 0 ? chosen.grainDirection : grain;
        std::tie(faceDown, strict, firstBase) = std::tie(chosen.faceDown, chosen.strictInequalities, chosen.firstPointBase);
        return true;
    };
    pickers.folderColours = [parent](std::vector<uint32_t>& colours) {
        CICDlgColors dialog(&colours, parent());
        // OK without a changed colour returns false, so the caller sees no difference from Cancel.
        return dialog.exec() == QDialog::Accepted && dialog.IsChanged();
    };
    kv::InstallSettingsPickers(pickers);
    // "Операторы" of the environment page: its dialog, with an algorithm open.
    CDlgOperators::Install();
    // Answers whether any document is open at the time of the question. The application object may
    // not exist then, so it is looked up and tested for null.
    CICOperatorDefinitions::SetDocumentQuery([] {
        const CVuredaruzazApp* app = CVuredaruzazApp::Instance();
        return app != nullptr && !app->Documents().isEmpty();
    });
    // The model's dialogs ask for a name and choose from a list in the
    // program's name and list dialogs, and standard sets in its set list.
    kvmodelui::TextInput() = [](QWidget* owner, const QString& caption, const QString& prompt, QString& value) {
        CICDlgStrValue dialog(prompt, caption, value, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.GetValue();
        return true;
    };
    kvmodelui::ItemInput() = [](QWidget* owner, const QString& caption, const QStringList& items, QString& chosen) {
        CICDlgStrListValue dialog(owner);
        dialog.SetCaption(caption);
        dialog.AppendChoices(items);
        // OK with no list entry selected leaves a negative result and is treated like Cancel, so
        // chosen keeps its value.
        if (dialog.exec() != QDialog::Accepted || dialog.m_nResult < 0)
            return false;
        chosen = dialog.m_strResult;
        return true;
    };
    kvmodelui::StandardSetChooser() = [](QWidget* owner, const QString& folder, QString& name) {
        CDlgChoiseStandart dialog(owner);
        dialog.m_strFolder = folder;
        // An empty set name after OK also counts as no choice.
        if (dialog.exec() != QDialog::Accepted || dialog.m_strSetName.isEmpty())
            return false;
        name = dialog.m_strSetName;
        return true;
    };
    CICStandardLineStyles::SetEditDialog([parent](std::vector<CICLineStyleNamed>& styles) {
        CICDlgLineStyles dialog(&styles, parent());
        return dialog.exec() == QDialog::Accepted;
    });
    // Shared with the command handler below, whose copy keeps the host alive after Install
    // returns.
    auto host = std::make_shared<CICShellDocCommandHost>(parent);
    // The build takes a yes or no, so modes 1 and 2 mean the same here and only 0 differs.
    host->m_buildModel = [shell](CVuredaruzazDoc& doc, int mode) { shell->BuildModel(doc, mode != 0); };
    // Tries the command's possible receivers in turn and stops at the first that handles it.
    // Application commands come first because they must work with no document open; the rest need
    // an active document.
    app.AddCommandHandler([shell, host, parent](int id) {
        if (AppDialogs::OnAppCommand(*shell, unsigned(id)))
            return true;
        CVuredaruzazDoc* doc = shell->GetActiveDoc();
        if (doc == nullptr)
            return false;
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        bool handled = false;
        // While a master is active no macro dialog opens, yet the command counts as handled, so it
        // does not travel on to OnDocumentCommand.
        if (id == ID_MACROS) {
            // Only while no master is active.
            if (doc->m_interpreter.GetActiveMaster() == nullptr) {
                CICDlgMacros macros(parent());
                macros.SetPictureFolder(doc->GetPictureFolder());
                macros.exec();
                CICDocViews::Report([&] { DocCommands::StartMacro(*doc, macros.m_nChoice); });
            }
            handled = true;
        } else {
            CICDocViews::Report([&] {
                // The result leaves the lambda through the captured variable. It starts as false,
                // so a command that MasterCommand does not take goes on to OnDocumentCommand.
                handled = DocCommands::MasterCommand(*doc, unsigned(id), keys & Qt::ControlModifier,
                                                     keys & Qt::ShiftModifier);
            });
        }
        if (handled) {
            // Runs after every handled macro or master command, but not for commands that
            // OnDocumentCommand handles.
            shell->AfterMasterStep();
            return true;
        }
        return OnDocumentCommand(doc, unsigned(id), *host, parent());
    });
}

} // namespace DialogHooks
