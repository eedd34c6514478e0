#pragma once
// Helpers that need the window system: the printer list and a window's
// picture on the clipboard.

#include <QStringList>

class QWidget;

// The names of the printers the print system offers; true when it could be
// asked (the list may be empty).
bool GetLocalPrinters(QStringList& names);

// Puts a picture of the window on the clipboard: the size of the whole
// window with its frame, the client area drawn from the top left corner and
// the rest black. Nothing for a null window.
void CopyWindowToClipboard(QWidget* wnd);
