// The model's measurement documents from the program: the list
// "Документы", the sheet "Табель мер" of one document, and the three
// commands that open them.

#include "masters/masterfactory.h"
#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "output/measuretablereport.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/ui/commandtable.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/shellmasterhost.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QDialog>
#include <QFileInfo>
#include <QTimer>

namespace {

enum : int {
    kMeasuresBuildModel = 32813,
    kMeasuresList = 32851,
    kMeasuresSheet = 32957,
    kMeasuresSheetDoc = 33029,
};
enum : unsigned { kMeasuresNewNameId = 3037, kMeasuresCaptionId = 3038 };
constexpr int kListHelpContext = 98385;

QWidget* MeasuresParent()
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr ? app->MainFrame() : nullptr;
}

// The model is built first when it is out of date or has no trios; its
// state is checked now, not as the last check left it.
void EnsureMeasuredModelBuilt(CVuredaruzazDoc& doc)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    doc.CheckModelUpToDate();
    if (app != nullptr && (doc.m_model.m_bOutdated || doc.m_model.GetTrioCount() == 0))
        app->OnCommand(kMeasuresBuildModel);
}

// The sheet of one document; the add-new flag through addNew.
bool RunMeasureSheet(CVuredaruzazDoc& doc, int index, bool offerAddNew, bool* addNew)
{
    CICModel& model = doc.m_model;
    CICMeasureReportWithRealValues* table = model.GetDocument(index);
    // The sheet's owner is the algorithm it is opened from.
    table->m_pDocument = &doc;
    table->m_pModel = &model;
    doc.m_nCurrentMeasureReport = index;
    CDlgMeasureReport dialog(MeasuresParent());
    dialog.m_pTable = table;
    dialog.m_nDocument = index;
    // Adding a new measurement is a master's work: offered when it exists.
    auto* factory = dynamic_cast<CICMastersFactory*>(kv::MasterFactory());
    dialog.m_bOfferAddNew = offerAddNew && factory != nullptr && factory->Has(QStringLiteral("CICMasterOperatorVariable"));
    dialog.m_pLadderon = &model.GetMainLadderon();
    dialog.m_chooseVariable = [&doc, &dialog](QString& name, QString& def, QString& formula, bool& ctrl) {
        CDlgAllVars vars(&dialog);
        vars.SetDocument(&doc);
        if (vars.exec() != QDialog::Accepted)
            return false;
        name = vars.m_strResultName;
        def = vars.m_strResultDesignation;
        formula = vars.m_strResultFormula;
        ctrl = vars.m_bCtrlAtOk;
        return true;
    };
    dialog.m_recalculate = [&doc, table] { doc.m_interpreter.RecalculateFormulas(table, 1); };
    dialog.m_show = [&doc, table, index] {
        EnsureMeasuredModelBuilt(doc);
        if (WriteMeasureTableReport(doc.m_model, index, CICMeasureTableReportSettings::FromAppParams(), true))
            table->ClearModified();
    };
    const bool ok = dialog.exec() == QDialog::Accepted;
    *addNew = dialog.m_bAddNew != 0;
    return ok;
}

} // namespace

void CICDocViews::OpenMeasureReports()
{
    CVuredaruzazDoc& doc = *m_pDoc;
    CDlgMeasureReports dialog(MeasuresParent());
    dialog.m_pModel = &doc.m_model;
    dialog.m_pDocument = static_cast<CICAlgorithmDocument*>(&doc);
    dialog.m_chooseName = [&dialog](QString& name) {
        CICDlgStrListValue choice(kMeasuresNewNameId, kMeasuresCaptionId, CICModel::DocumentNames(), &dialog);
        choice.m_nHelpContext = kListHelpContext;
        if (choice.exec() != QDialog::Accepted || choice.m_strResult.trimmed().isEmpty())
            return false;
        name = choice.m_strResult.trimmed();
        return true;
    };
    dialog.m_openSheet = [&doc](int index) {
        bool addNew = false;
        RunMeasureSheet(doc, index, false, &addNew);
    };
    dialog.m_editSheet = [&doc](int index) {
        CICDocViews::Report([&] { doc.m_interpreter.EditMeasureReport(index, 1); });
    };
    dialog.m_print = [&doc](int index) {
        EnsureMeasuredModelBuilt(doc);
        const CICMeasureTableReportSettings settings = CICMeasureTableReportSettings::FromAppParams();
        const QString path = doc.m_model.GetDocument(index)->GetTextExportPath(
            settings.documentFolder, settings.table.oneDimensional, settings.addType);
        // Nothing written yet: the report is written and shown.
        if (!QFileInfo::exists(path)) {
            WriteMeasureTableReport(doc.m_model, index, settings, true);
            return;
        }
        DocExports::StartEditor(settings.report.textEditor, path);
    };
    dialog.m_setModified = [&doc] { doc.SetModifiedFlag(1); };
    dialog.exec();
}

int CICDocViews::EditMeasureReport(int index, int offerAddNew)
{
    bool addNew = false;
    const bool ok = RunMeasureSheet(*m_pDoc, index, offerAddNew != 0, &addNew);
    if (!addNew && m_pDoc->m_bMeasureListReturn)
        return 2;
    return ok ? 1 : 0;
}

void CICDocViews::PostMainCommand(unsigned id)
{
    // After the dialog that asked for it has gone; not after the program.
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr)
        QTimer::singleShot(0, app, [app, id] { app->OnCommand(int(id)); });
}

namespace Commands {

bool MeasureDocuments(CVuredaruzazApp& app, int id)
{
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    if (doc == nullptr)
        return false;
    CICDocViews::Report([&] {
        CICInterpretator& interpreter = doc->m_interpreter;
        if (id == kMeasuresList) {
            doc->m_bMeasureListReturn = true;
            interpreter.OpenMeasureReports();
            return;
        }
        // A report-variable master that has ended brings its sheet back,
        // once, and only to its own document while that is in front; the
        // sheet offers another new measurement, as it did before.
        CICShellMasterHost* host = app.MasterHost();
        if (id == kMeasuresSheetDoc && host != nullptr) {
            const CICShellMasterHost::ReportToReopen reopen = host->TakeReportToReopen();
            if (reopen.document != nullptr) {
                if (reopen.document == static_cast<CICInterpreterDocument*>(doc) && reopen.index >= 0
                    && reopen.index < doc->m_model.GetDocumentCount())
                    interpreter.EditMeasureReport(reopen.index, 1);
                app.AfterMasterStep();
                return;
            }
        }
        if (id == kMeasuresSheet)
            doc->m_bMeasureListReturn = false;
        // A model without documents gets its first one, "Табель мер".
        doc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(doc));
        int index = id == kMeasuresSheetDoc ? doc->m_nCurrentMeasureReport : 0;
        if (index < 0 || index >= doc->m_model.GetDocumentCount())
            index = 0;
        interpreter.EditMeasureReport(index, 1);
    });
    return true;
}

} // namespace Commands
