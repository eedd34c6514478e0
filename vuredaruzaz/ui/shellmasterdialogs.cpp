// The dialogs and services that the input, measuring and module masters ask
// of the program: lists, the designation list, the seam corner pictures,
// the values behind a sign, the module parameter table of a call, runs.

#include "vuredaruzaz/ui/shellmasterhost.h"

#include "interpreter/runcontrol.h"
#include "model/measurereport.h"
#include "settings/auxtables.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/dlggridbase.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/signvaluesdlg.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QApplication>

namespace {

// Gives null when the active document has no views, so each caller tests the result before using
// it.
CICDocViews* ActiveViews(CVuredaruzazApp& app)
{
    return app.ViewsOf(app.GetActiveDoc());
}

// The step of the sign value dialogs' up-downs: the document's length unit
// shows its values with 0, 1 or 2 decimals, a scale of 1, 10 or 100.
int SignValueScale(const CVuredaruzazDoc* doc)
{
    // Starts at 0 so that the scale stays 1 if the unit lookup leaves it alone.
    int decimals = 0;
    // Without a document the unit with index 0 decides the number of decimals.
    CICParamsCommon::GetUnitsInfo(doc != nullptr ? doc->m_nUnitIndex : 0, nullptr, nullptr, &decimals);
    int scale = 1;
    // One factor of ten per decimal: with 2 decimals the scale goes 1, 10, 100; with 0 the loop
    // does not run.
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

} // namespace

CICDraft* CICShellMasterHost::GetGradationDraft()
{
    CICDocViews* views = ActiveViews(m_app);
    return views != nullptr ? views->GetGradingDraft() : nullptr;
}

void CICShellMasterHost::AlignGradationTrios(CICDraftObject* point)
{
    if (CVuredaruzazDoc* doc = m_app.GetActiveDoc())
        doc->AlignGradationTrios(point);
}

int CICShellMasterHost::IsAltDown() const
{
    return (QApplication::keyboardModifiers() & Qt::AltModifier) ? 1 : 0;
}

bool CICShellMasterHost::ChooseFromGrid(const QString& caption, const QStringList& rows, QString* chosen)
{
    // Declared before the dialog, which works on it by pointer, so the table is destroyed after
    // the dialog.
    CICDataSetStringArray table;
    // The single column is named by the caption, and field 0 below is that column.
    table.CreateFields(1, {caption});
    for (const QString& row : rows) {
        // Each row is a record of its own: append, fill field 0, then post. An empty list leaves
        // an empty table and the dialog still opens.
        table.Append();
        table.GetField(0)->SetAsString(row);
        table.Post();
    }
    CICDlgGridOneString dialog(m_app.MainFrame());
    dialog.SetCaption(caption);
    dialog.SetDataSet(&table);
    dialog.SetLocateField(table.GetField(0));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.m_strResult;
    return true;
}

bool CICShellMasterHost::ChooseDesignation(const QString& initial, QString* designation, bool* macro)
{
    CDlgAllVars dialog(m_app.MainFrame());
    dialog.SetDocument(m_app.GetActiveDoc());
    dialog.SetInitialName(initial);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *designation = dialog.GetSelectedName();
    // The keys are read after the dialog has closed, so what counts is whether Shift and Alt are
    // both held at the moment of confirming. One of them alone does not ask for a macro.
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    *macro = (keys & Qt::ShiftModifier) && (keys & Qt::AltModifier);
    return true;
}

int CICShellMasterHost::ChooseSeamCorner(const QString& pictureFolder)
{
    CDlgSeamAngles dialog(m_app.MainFrame());
    dialog.SetPictureFolder(pictureFolder);
    // A cancelled dialog gives 0, which is also the value the dialog's type starts with.
    return dialog.exec() == QDialog::Accepted ? dialog.GetType() : 0;
}

// Edits one or two values behind a sign and tells by the return code how the dialog was closed:
// cancel, OK or one of the two mouse choices. The dialog can pass its texts to apply while it is
// still open, so cancelling leaves the caller's values list untouched but does not take back what
// apply has already done.
int CICShellMasterHost::EditSignValues(const QString& caption, const QStringList& labels, QStringList& values,
                                       const std::function<void(const QStringList&)>& apply, bool applyOnOpening)
{
    CICDlgStr2ValueDraftObjSign dialog(m_app.MainFrame());
    dialog.m_strCaption = caption;
    // QStringList::value gives an empty string for an index past the end, so lists with fewer than
    // two entries are accepted here.
    for (int i = 0; i < 2; ++i) {
        dialog.m_strPrompt[i] = labels.value(i);
        dialog.m_strValue[i] = values.value(i);
    }
    // The labels, not the values, decide on the second row: one label gives one row even if two
    // values are passed.
    dialog.m_bSecondRow = labels.size() >= 2;
    dialog.m_nScale = SignValueScale(m_app.GetActiveDoc());
    dialog.m_bApplyOnOpening = applyOnOpening;
    // The callback is copied into the dialog and may be empty, in which case the texts are simply
    // not passed on. A call to it goes through Report.
    dialog.m_apply = [apply](const QStringList& texts) {
        if (apply)
            CICDocViews::Report([&] { apply(texts); });
    };
    if (dialog.exec() != QDialog::Accepted)
        return kValuesCancel;
    // From here on the values are replaced for both mouse choices too, not just for OK.
    values = dialog.GetValues();
    switch (dialog.GetResult()) {
    case 1: return kValuesMouse1;
    case 2: return kValuesMouse2;
    default: return kValuesOk;
    }
}

bool CICShellMasterHost::EditSignValue(const QString& caption, const QString& prompt, QString* value,
                                       const std::function<void(const QString&)>& apply)
{
    CICDlgStrValueDraftObjSign dialog(m_app.MainFrame());
    dialog.SetCaption(caption);
    dialog.SetPrompt(prompt);
    // The value is both input and output: it fills the dialog at first and is overwritten after OK
    // alone.
    dialog.SetInitialValue(*value);
    dialog.m_nScale = SignValueScale(m_app.GetActiveDoc());
    dialog.m_apply = [apply](const QString& text) { CICDocViews::Report([&] { apply(text); }); };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *value = dialog.GetValue();
    return true;
}

bool CICShellMasterHost::EditModuleCall(CICDSModuleParamTable& table, const QString& caption,
                                        const QString& description, const QString& moduleText, const QString& folder,
                                        int* pickedRow)
{
    CICDlgGridModuleParamTable dialog(m_app.MainFrame());
    // The dialog edits the caller's table through this pointer; there is no copy here to restore
    // on cancel. The picked row is written back after OK alone.
    dialog.SetDataSet(&table);
    dialog.SetCaption(caption);
    dialog.SetFolder(folder);
    dialog.SetModuleName(moduleText);
    dialog.SetExplanation(description);
    dialog.m_bCallMode = true;
    dialog.m_pDocument = m_app.GetActiveDoc();
    // Without application parameters the dialog keeps its own picture folder setting.
    if (const CICParamsCommon* params = GetAppParams())
        dialog.m_strPictureFolder = params->m_strPicturePath;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *pickedRow = dialog.m_nPickRow;
    return true;
}

bool CICShellMasterHost::HasOperatorList() const
{
    CICDocViews* views = ActiveViews(m_app);
    // A document with views but no operator view counts as having no list.
    return views != nullptr && !views->OperatorViews().isEmpty();
}

void CICShellMasterHost::RunOperatorListToCursor()
{
    CICDocViews* views = ActiveViews(m_app);
    // The emptiness test must come before front(), which needs at least one view. With several
    // lists open the first one gets the command.
    if (views == nullptr || views->OperatorViews().isEmpty())
        return;
    CVuredaruzazView* list = views->OperatorViews().front();
    CICDocViews::Report([&] { list->OnCommand(ID_RUN_TO_CURSOR); });
}

bool CICShellMasterHost::RunToLine(int line)
{
    // False means that there were no views and nothing was run; true means that the run was
    // started and has returned, not that the line was reached.
    CICDocViews* views = ActiveViews(m_app);
    if (views == nullptr)
        return false;
    CICRunControl run(views->Document()->m_interpreter);
    run.RunToLine(line);
    // The refresh comes after the run, so the views show the state it ended in.
    views->RefreshAll();
    return true;
}

CICDataSet* CICShellMasterHost::GetMeasureReport(int index)
{
    CVuredaruzazDoc* doc = m_app.GetActiveDoc();
    // Valid indexes go from 0 to the count less one: with 3 documents index 2 is found, while 3
    // and -1 give null.
    if (doc == nullptr || index < 0 || index >= doc->m_model.GetDocumentCount())
        return nullptr;
    return doc->m_model.GetDocument(index);
}
