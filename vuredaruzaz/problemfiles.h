#pragma once
// The files a support package takes for an algorithm: the algorithm file,
// the modules it calls (and those they call), the files of its import
// operators, the correspondence tables and the size-sign set its formula
// table names.

#include <QString>
#include <QStringList>

class CVuredaruzazDoc;

namespace kv {

// The paths in order; only existing files, except the correspondence-table
// pattern "<sizeSignFolder>/*.accord", which is always listed.
QStringList CollectProblemFiles(CVuredaruzazDoc& doc, const QString& sizeSignFolder);

// Each path in double quotes after a space, appended to the command text.
void AppendQuotedPaths(QString& command, const QStringList& paths);

} // namespace kv
