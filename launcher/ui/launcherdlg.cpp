#include "launcher/ui/launcherdlg.h"

#include "platform/profile.h"
#include "platform/strings.h"

CLauncherDlg::CLauncherDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Caption());
}

QString CLauncherDlg::Caption()
{
    return kv::LoadStr(2264) + QLatin1Char(' ') + kv::VersionText();
}
