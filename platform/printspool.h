#pragma once
// Printer queues of the print system (CUPS), reached for what Qt's print
// support does not do: a file handed to a queue unchanged.

#include <QString>

namespace kv {

// Hands a file to a printer's queue unchanged (the raw option), so that a
// plotter gets its own command stream. False, with the reason in error,
// when there is no print system or the queue refuses the file.
bool SpoolRawFile(const QString& printer, const QString& path, const QString& title, QString* error);

} // namespace kv
