#pragma once
// The system clipboard for the data sets' text export.

namespace tabulon {

// Installs the writer that CICDataSet::PutTextToClipboard uses: the 8-bit
// Windows-1251 text goes on the clipboard as such, with its Unicode form
// beside it for other programs. Call once the GUI application exists.
void InstallTabulonClipboard();

} // namespace tabulon
