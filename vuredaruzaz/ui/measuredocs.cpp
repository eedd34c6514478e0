// The model's measurement documents from the program: the list "Документы"
// (Формулы → Документы), the sheet "Табель мер" of the first document
// (Формулы → Табель мер) and of the document shown last (its tool bar
// button), and what the interpreter asks of them.

#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "output/measuretablereport.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "tabulon/tabulondefs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QTimer>

namespace {

enum : unsigned { ID_CREATE_MODEL = 32813 };

QWidget* DialogParent()
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr ? app->MainFrame() : nullptr;
}

// The model built for the report when it is out of date or has no trios.
void EnsureModel(CVuredaruzazDoc& doc)
{
    if (!doc.m_model.m_bOutdated && doc.m_model.GetTrioCount() > 0)
        return;
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->BuildModel(doc, false);
}

// Writes the document's table report and shows it; its table counts as
// saved once written.
void ShowTableReport(CVuredaruzazDoc& doc, int index)
{
    EnsureModel(doc);
    if (index < 0 || index >= doc.m_model.GetDocumentCount())
        return;
    CICMeasureReportWithRealValues* table = doc.m_model.GetDocument(index);
    doc.m_interpreter.RecalculateFormulas(table, 1);
    if (WriteMeasureTableReport(doc.m_model, index, CICMeasureTableReportSettings::FromAppParams(), true))
        table->ClearModified();
}

} // namespace

void CICDocViews::OpenMeasureReports()
{
    CDlgMeasureReports dialog(DialogParent());
    dialog.m_pModel = &m_pDoc->m_model;
    dialog.m_pDocument = static_cast<CICAlgorithmDocument*>(m_pDoc);
    dialog.m_openSheet = [this](int index) { RunMeasureSheet(index, false); };
    dialog.m_editSheet = [this](int index) {
        // After the list has closed: the interpreter's sheet, which comes
        // back to the list unless "Добавить новую" was chosen.
        m_bReportListReturn = true;
        Report([&] { m_pDoc->m_interpreter.EditMeasureReport(index, 1); });
    };
    dialog.m_print = [this](int index) { Report([&] { ShowTableReport(*m_pDoc, index); }); };
    dialog.m_setModified = [this] { m_pDoc->SetModifiedFlag(); };
    dialog.exec();
}

int CICDocViews::EditMeasureReport(int index, int offerAddNew)
{
    m_nMeasureReport = index;
    const int result = RunMeasureSheet(index, offerAddNew != 0);
    if (result == 1)
        return 1;
    return m_bReportListReturn ? 2 : 0;
}

int CICDocViews::RunMeasureSheet(int index, bool offerAddNew)
{
    CVuredaruzazDoc& doc = *m_pDoc;
    if (index < 0 || index >= doc.m_model.GetDocumentCount())
        return 0;
    CICMeasureReportWithRealValues* table = doc.m_model.GetDocument(index);
    table->m_pDocument = &doc;
    CDlgMeasureReport sheet(DialogParent());
    sheet.m_pTable = table;
    sheet.m_nDocument = index;
    // "Добавить новую" hands over to the master that writes the new
    // measurement; offered only where that master is there to take it.
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    sheet.m_bOfferAddNew =
        offerAddNew && app != nullptr && app->CanMakeMaster(QStringLiteral("CICMasterOperatorVariable")) ? 1 : 0;
    sheet.m_pLadderon = &doc.m_model.GetMainLadderon();
    sheet.m_chooseVariable = [&doc, &sheet](QString& name, QString& def, QString& formula) {
        CDlgAllVars list(&sheet);
        list.SetDocument(&doc);
        if (list.exec() != QDialog::Accepted)
            return false;
        name = list.m_strResultName;
        def = list.m_strResultDesignation;
        formula = list.m_strResultFormula;
        return !(name.isEmpty() && def.isEmpty() && formula.isEmpty());
    };
    sheet.m_recalculate = [&doc, table] {
        if (table->GetState() != dsBrowse)
            table->Post();
        doc.m_interpreter.RecalculateFormulas(table, 1);
    };
    sheet.m_show = [&doc, index] { Report([&] { ShowTableReport(doc, index); }); };
    const bool accepted = sheet.exec() == QDialog::Accepted;
    if (!accepted)
        return 0;
    if (sheet.m_bAddNew)
        m_bReportListReturn = false;
    return sheet.m_bAddNew ? 1 : 0;
}

void CICDocViews::PostMainCommand(unsigned id)
{
    // After the dialog that asks for it has gone.
    QTimer::singleShot(0, [id] {
        if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
            app->OnCommand(int(id));
    });
}

bool CICDocViews::OnMeasureCommand(unsigned id)
{
    switch (id) {
    case ID_MEASURE_DOCUMENTS:
        m_bReportListReturn = true;
        Report([&] { m_pDoc->m_interpreter.OpenMeasureReports(); });
        return true;
    case ID_MEASURE_TABLE:
        // The first document, made when the model has none.
        m_bReportListReturn = false;
        m_pDoc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_pDoc));
        Report([&] { m_pDoc->m_interpreter.EditMeasureReport(0, 0); });
        return true;
    case ID_MEASURE_TABLE_DOC:
        m_bReportListReturn = false;
        if (m_pDoc->m_model.GetDocumentCount() == 0)
            m_pDoc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_pDoc));
        if (m_nMeasureReport >= m_pDoc->m_model.GetDocumentCount())
            m_nMeasureReport = 0;
        Report([&] { m_pDoc->m_interpreter.EditMeasureReport(m_nMeasureReport, 0); });
        return true;
    default:
        return false;
    }
}
