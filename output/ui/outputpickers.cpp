/*
 * Holds the one set of pickers that the output dialogs call, starting from the system's own
 * folder, program and printer choices. Installing another set overwrites it and hands back the
 * previous one, so a caller can put that back later. The units, calibrate and choose entries start
 * empty and must be tested before a call.
 */
#include "output/ui/outputpickers.h"

#include "geometry/ui/windowfunctions.h"
#include "views/ui/previewfiledlg.h"

#include <QFileDialog>

namespace kv {

namespace {

OutputPickers SystemPickers()
{
    OutputPickers p;
    p.folder = [](QWidget* parent, const QString& title, QString& folder) {
        CDirDialog dialog;
        dialog.m_strWindowTitle = title;
        dialog.m_strTitle = title;
        dialog.m_strSelDir = folder;
        // On any other result the caller's folder keeps its value.
        if (dialog.DoBrowse(parent) != 1)
            return false;
        folder = dialog.m_strPath;
        return true;
    };
    p.program = [](QWidget* parent, QString& path) {
        QFileDialog dialog(parent, QString(), path);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Programs here carry no extension: every file is offered.
        dialog.setNameFilter(QStringLiteral("Exe files (*)"));
        dialog.setOption(QFileDialog::ReadOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().first();
        return true;
    };
    p.printers = [] {
        QStringList names;
        GetLocalPrinters(names);
        return names;
    };
    return p;
}

} // namespace

OutputPickers& CurrentOutputPickers()
{
    // Built at the first request. References taken earlier see a newly installed set, because the
    // object itself is assigned.
    static OutputPickers pickers = SystemPickers();
    return pickers;
}

OutputPickers InstallOutputPickers(const OutputPickers& pickers)
{
    OutputPickers old = CurrentOutputPickers();
    CurrentOutputPickers() = pickers;
    return old;
}

} // namespace kv
