#pragma once
// The Tabulon library module: what the programs install into it at start.
// Its classes register themselves in the process's run-time class registry
// when the library is loaded.

#include <QByteArray>
#include <functional>

namespace tabulon {

// Puts 8-bit Windows-1251 text on the system clipboard; true when the
// clipboard took it. The window layer installs the real one
// (InstallTabulonClipboard); without one nothing reaches a clipboard.
using ClipboardWriter = std::function<bool(const QByteArray& text)>;

void SetClipboardWriter(ClipboardWriter writer);
const ClipboardWriter& GetClipboardWriter();

} // namespace tabulon
