/*
 * Registers a callback that offers one text to the Qt clipboard in two formats and returns false
 * when there is no clipboard.
 */
#include "tabulon/ui/clipboard.h"

#include "platform/codepage.h"
#include "tabulon/tabulon.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

namespace tabulon {

void InstallTabulonClipboard()
{
    SetClipboardWriter([](const QByteArray& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr)
            return false;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain;charset=windows-1251"), text);
        data->setText(kv::FromCp1251(text));
        // The clipboard takes ownership of data here, so it must not be deleted afterwards.
        clipboard->setMimeData(data);
        QGuiApplication::restoreOverrideCursor();
        return true;
    });
}

} // namespace tabulon
