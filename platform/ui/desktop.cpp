/*
 * Hands an existing file or folder to the desktop as an absolute file URL; an empty path is
 * refused first.
 */
#include "platform/ui/desktop.h"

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

} // namespace kv
