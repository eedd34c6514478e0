/*
 * Connects the two import commands and the DXF export parameters dialog to the application. The
 * command handler replaces the active document with a new one, lets DocImports fill it through a
 * host that asks the user for files and units, and then refreshes the document's views.
 */
#include "vuredaruzaz/ui/importcommands.h"

#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/docimports.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "output/ui/dlgdxfexportparams.h"
#include "platform/exceptions.h"
#include "settings/ui/proppageenv.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

namespace {

class CImportHost : public CICDocImportHost
{
public:
    explicit CImportHost(CVuredaruzazApp& app) : m_app(app) {}

    QString AskOpenFile(const QString& title, const QString& folder, const QStringList& filters) override
    {
        return Ask(true, title, folder, filters);
    }
    QString AskSaveFile(const QString& title, const QString& proposed) override
    {
        return Ask(false, title, proposed, {kv::LoadStr(kv::IDS_ALGORITHM_FILTER)});
    }
    bool AskUnits(int* units) override
    {
        CICDlgUnits dialog(units, m_app.MainFrame());
        return dialog.exec() == QDialog::Accepted;
    }

private:
    QString Ask(bool open, const QString& title, const QString& where, const QStringList& filters)
    {
        CVuredaruzazApp::FileChoice choice;
        // A cancelled dialog gives an empty path, whatever the choice holds by then.
        return m_app.AskFile(open, title, where, filters, &choice) ? choice.path : QString();
    }

    CVuredaruzazApp& m_app;
};

} // namespace

void InstallImportCommands(CVuredaruzazApp& app)
{
    CICPropPageMode::SetDxfExportDialog([](std::array<int, 13>& values, QWidget* parent) {
        CICDlgDxfExportParams dialog(parent);
        // The dialog edits its own copy, so a cancel leaves the caller's values as they were.
        std::copy(values.begin(), values.end(), dialog.m_values.begin());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        std::copy(dialog.m_values.begin(), dialog.m_values.end(), values.begin());
        return true;
    });
    app.AddCommandHandler([&app](int id) {
        // Other ids return false; these two return true on each path below, even when closing the
        // active document is refused or the import fails.
        if (id != DocImports::ID_IMPORT_AAMA_DXF && id != DocImports::ID_IMPORT_DOS_ALGORITHM)
            return false;
        // The import fills a new document in place of the active one.
        if (app.CountOpenDocuments() > 0 && !app.CloseActiveDocument())
            return true;
        CVuredaruzazDoc* doc = app.NewDocument();
        if (doc == nullptr)
            return true;
        CImportHost host(app);
        // A CException ends here in a message box. The new document stays open with whatever was
        // read so far, and its views are still refreshed below.
        try {
            if (id == DocImports::ID_IMPORT_AAMA_DXF)
                DocImports::ImportAamaDxf(*doc, host, app.Params());
            else
                DocImports::ImportDosAlgorithm(*doc, host, app.Params());
        } catch (const CException& e) {
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        if (CICDocViews* views = app.ViewsOf(doc))
            views->RefreshAll();
        return true;
    });
}
