#include "platform/ui/desktop.h"

#include "platform/process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kv {

bool OpenWithDefaultProgram(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

namespace {

// Every program with windows opens documents through the desktop.
[[maybe_unused]] const bool kDesktopOpenerInstalled = [] {
    InstallDocumentOpener(OpenWithDefaultProgram);
    return true;
}();

} // namespace

} // namespace kv
