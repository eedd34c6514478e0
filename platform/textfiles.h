#pragma once
// File helpers shared by every stored format: saves that replace the
// target only when the whole file was written, and text lines of files
// written on either line-break convention.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

namespace kv {

// Writes through a temporary file in the target's folder and renames it
// over the target; false (the old file untouched) when writing failed or
// the writer threw a CException.
bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& writer);

// Lines without their "\r\n" or "\n"; no empty last line for a final break.
QList<QByteArray> SplitTextLines(const QByteArray& bytes);

} // namespace kv
