#pragma once
// "Вывод на плоттер": what a view shows, recorded with its plotter set of
// draw parameters, goes to an output device of the user's list.

#include <QString>

class CICParamsCommon;
class CICScrollView;
class QWidget;

namespace kv::output {

// Loads the device list of the settings' configuration folder, lets the
// user choose a device when there are several, records the view and sends
// the job. Returns where the job went (a file, a port, a printer), empty
// when the user cancelled. The device's messages come as CICException.
QString PlotView(QWidget* parent, CICScrollView& view, const CICParamsCommon& settings);

// The program settings the devices read, from the settings object.
void ApplyDeviceSettings(const CICParamsCommon& settings);

} // namespace kv::output
