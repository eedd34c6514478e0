/*
 * Runs the print parameters, output devices and plotter commands, and supplies the dialogs that
 * the output and settings code request through picker callbacks. Install puts those callbacks in
 * place, so it has to run before a picker is wanted. Run maps a command id to its handler. The
 * handlers share the application's parameters, and accepted print settings are saved and then
 * copied into the current view settings. Plotting first resolves the active frame to a scroll
 * view. ChoosePrintGroup stands apart: it turns a dialog's marks into a list of piece names.
 */
#include "vuredaruzaz/ui/outputcommands.h"

#include "geometry/exception.h"
#include "model/model.h"
#include "output/devicekit.h"
#include "output/ui/dlgdevice.h"
#include "output/ui/dlgprint.h"
#include "output/ui/outputpickers.h"
#include "output/ui/plotteroutput.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/ui/proppage.h"
#include "views/ui/modelview.h"
#include "views/ui/tabview.h"
#include "views/ui/viewsettings.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"


namespace OutputCommands {

namespace {

// Looked up at the moment of the call rather than kept, so a dialog gets the main frame that
// exists when it opens.
QWidget* Parent(CVuredaruzazApp& app)
{
    return app.MainFrame();
}

void InstallPickers(CVuredaruzazApp& app)
{
    CVuredaruzazApp* shell = &app;
    // Starts from the set already installed, so pickers that are not assigned here keep their
    // earlier callbacks.
    kv::OutputPickers pickers = kv::CurrentOutputPickers();
    pickers.units = [](QWidget* parent, int& units) {
        // The dialog works on a copy, which leaves the caller's units unchanged on a cancel.
        int chosen = units;
        CICDlgUnits dialog(&chosen, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        units = chosen;
        return true;
    };
    pickers.calibrate = [](QWidget* parent, double& factor) {
        CDlgScale1to1Calibration dialog(parent);
        dialog.m_dFactor = factor;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        factor = dialog.m_dFactor;
        return true;
    };
    // Gives the dialog's result, or -1 on a cancel; callers have to tell the two apart.
    pickers.choose = [](QWidget* parent, const QString& prompt, const QString& caption, const QStringList& items) {
        CICDlgStrListValue dialog(parent);
        dialog.SetPrompt(prompt);
        if (!caption.isEmpty())
            dialog.SetCaption(caption);
        dialog.AppendChoices(items);
        if (dialog.exec() != QDialog::Accepted)
            return -1;
        return dialog.m_nResult;
    };
    kv::InstallOutputPickers(pickers);

    kv::SettingsPickers settings = kv::CurrentSettingsPickers();
    // Holds the application's address, so the application has to live as long as this picker can
    // be called.
    settings.digitizer = [shell](int& width, int& height, double& inputScale, double& yCorrection) {
        CICDlgDigitizerParams dialog(Parent(*shell));
        dialog.m_nWidth = width;
        dialog.m_nHeight = height;
        dialog.m_dInputScale = inputScale;
        dialog.m_dYCorrection = yCorrection;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        width = dialog.m_nWidth;
        height = dialog.m_nHeight;
        inputScale = dialog.m_dInputScale;
        yCorrection = dialog.m_dYCorrection;
        return true;
    };
    kv::InstallSettingsPickers(settings);
}

// The scroll view a plotter output records: the active model window, else
// the document's draft (from the operator list too).
CICScrollView* PlottedView(CVuredaruzazApp& app)
{
    CChildFrame* frame = app.GetActiveFrame();
    if (frame == nullptr)
        return nullptr;
    if (frame->ModelView() != nullptr)
        return frame->ModelView();
    if (frame->TabView() != nullptr)
        return frame->TabView()->GetChild();
    // Among the frames of the same document the first one with a tab view wins, so the order of
    // Frames() decides.
    if (frame->Views() != nullptr)
        for (CChildFrame* other : frame->Views()->Frames())
            if (other->TabView() != nullptr)
                return other->TabView()->GetChild();
    return nullptr;
}

} // namespace

void ApplyPrintSettings(const CICParamsCommon& params)
{
    CICViewSettings::Print& p = CICViewSettings::Current().print;
    p.left = params.m_nPrintLeftMargin;
    p.right = params.m_nPrintRightMargin;
    p.top = params.m_nPrintTopMargin;
    p.bottom = params.m_nPrintBottomMargin;
    p.frame = params.m_bPrintFrame;
    p.pageNumber = params.m_bPrintPageNumber;
    p.fixingMarks = params.m_bPrintRegistrationMarks;
    p.yCorrection = params.m_dPrintYCorrection;
    p.separate = params.m_nPrinterCalibrate;
    p.x1 = params.m_dPrinterCalibrateX1;
    p.x2 = params.m_dPrinterCalibrateX2;
    p.y1 = params.m_dPrinterCalibrateY1;
    p.y2 = params.m_dPrinterCalibrateY2;
}

// The dialog edits the application's parameters through a pointer. True after a cancel too: it
// says that the command was handled, not that something changed.
bool PrintParameters(CVuredaruzazApp& app)
{
    CICDlgPrtProp dialog(Parent(app));
    dialog.m_pParams = &app.Params();
    if (dialog.exec() != QDialog::Accepted)
        return true;
    app.Params().SaveConfig();
    // The view settings hold their own copy of these values, which would stay at the old ones
    // without this call.
    ApplyPrintSettings(app.Params());
    return true;
}

bool OutputDevices(CVuredaruzazApp& app)
{
    CICParamsVuredaruzaz& params = app.Params();
    kv::output::ApplyDeviceSettings(params);
    CICDeviceKit kit;
    kit.Load(params.m_strCfgPath);
    CICDlgDeviceKit dialog(kit, Parent(app));
    if (dialog.exec() != QDialog::Accepted)
        return true;
    try {
        // A failed save is reported here, and the command still counts as run.
        kit.Save(params.m_strCfgPath, &params);
    } catch (const CICException& e) {
        e.ReportError();
    }
    return true;
}

// False means that there was no view to plot and nothing was tried. Once a view is found the
// result is true, even after a reported error.
bool PlotterOutput(CVuredaruzazApp& app)
{
    CICScrollView* view = PlottedView(app);
    if (view == nullptr)
        return false;
    try {
        const QString target = kv::output::PlotView(Parent(app), *view, app.Params());
        // An empty target leaves no line in the log.
        if (!target.isEmpty())
            app.AddLine(kv::FormatStr(IDS_PLOTTED, target));
    } catch (const CICException& e) {
        e.ReportError();
    }
    return true;
}

void Install(CVuredaruzazApp& app)
{
    InstallPickers(app);
}

bool Run(CVuredaruzazApp& app, int id)
{
    switch (id) {
    case ID_PRINT_PARAMS:
        return PrintParameters(app);
    case ID_OUTPUT_DEVICES:
        return OutputDevices(app);
    case ID_PLOTTER_OUTPUT:
        return PlotterOutput(app);
    default:
        return false;
    }
}

} // namespace OutputCommands

// The group print of the model window: the piece names chosen in the
// group print dialog.
bool CICDocViews::ChoosePrintGroup(QStringList& names)
{
    CICModel& model = m_pDoc->m_model;
    std::vector<int> selection;
    CICGroupPrintDlg dialog(CVuredaruzazApp::Instance() != nullptr ? CVuredaruzazApp::Instance()->MainFrame() : nullptr);
    dialog.m_pModel = &model;
    dialog.m_pSelection = &selection;
    const CICModelTrioDef& base = model.GetBaseTrio();
    dialog.SetText1(base.GetValue(0));
    dialog.SetText2(base.GetValue(1));
    dialog.SetText3(base.GetValue(2));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QStringList all;
    model.CollectPieceNames(all);
    // Cleared after the acceptance, so a cancel leaves the caller's list as it was.
    names.clear();
    // Marks and names are matched by position: names A, B, C with marks 1, 0, 1 give A, C.
    // Stopping at the shorter of the two keeps both lookups in range.
    for (int i = 0; i < all.size() && size_t(i) < selection.size(); ++i)
        if (selection[size_t(i)] != 0)
            names.append(all[i]);
    return true;
}
