/*
 * Turns what a view draws into a job and sends it to one device of the user's list. The order
 * matters: the program settings reach the shared device settings first, then the device is chosen,
 * the view recorded and its report shown, and only then is the job sent. A viewer, when the device
 * has one and writes to a folder, opens the result last.
 */
#include "output/ui/plotteroutput.h"

#include "geometry/drawparams.h"
#include "geometry/processfunctions.h"
#include "output/devicekit.h"
#include "output/deviceoutput.h"
#include "output/flow.h"
#include "output/ui/outputpickers.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/paramscommon.h"
#include "views/ui/scrollview.h"

namespace kv::output {

namespace {

// The lines the drawing left in the job (notches removed as too close,
// notches the device distorted) in one message, when there are any.
void ShowJobReport(const CICFlow& job)
{
    QString text;
    for (const QString& line : job.GetReport()) {
        text += line;
        if (!line.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    // Each line ends in a newline by now, so the last one is cut off.
    if (!text.isEmpty())
        kv::MessageBox(text.chopped(1), kv::MsgOk | kv::MsgIconWarning);
}

} // namespace

void ApplyDeviceSettings(const CICParamsCommon& settings)
{
    CICDeviceSettings& d = CICDeviceSettings::Current();
    d.programPath = settings.m_strProgramPath;
    d.noAddGabaritsToHPGLFile = settings.m_bNoAddGabaritsToHPGLFile;
    d.isoMoveKnifeToKrest = settings.m_bIsoMoveKnifeToKrest;
}

QString PlotView(QWidget* parent, CICScrollView& view, const CICParamsCommon& settings)
{
    ApplyDeviceSettings(settings);
    CICDeviceKit kit;
    kit.Load(settings.m_strCfgPath);
    int index = 0;
    if (kit.GetCount() > 1) {
        const auto& choose = kv::CurrentOutputPickers().choose;
        // An empty std::function throws when called, so a missing picker ends the same way as a
        // cancel.
        if (!choose)
            return QString();
        index = choose(parent, QStringLiteral("Выберите устройство вывода"), QStringLiteral("Вывод на плоттер"),
                       kit.GetOtherNames(nullptr));
        if (index < 0 || index >= kit.GetCount())
            return QString();
    }
    CICDevice& device = *kit.GetAt(index);
    CICFlow job;
    QString name;
    CICDrawParams fallback;
    CICDrawParams* params = view.GetPlotterDrawParams();
    view.ExportToFlow(&job, params != nullptr ? params : &fallback, name);
    // Comes before SendJob: if sending throws, the user has already seen the report.
    ShowJobReport(job);
    const QString target = SendJob(device, job);
    // The viewer setting may carry options of its own before the file.
    if (device.m_nOutputTarget == CICDevice::TargetFolder && !device.m_strViewer.trimmed().isEmpty())
        RunCommandWithFiles(device.m_strViewer.trimmed(), {target});
    return target;
}

} // namespace kv::output
