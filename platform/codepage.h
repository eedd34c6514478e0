#pragma once
// The suite's fixed 8-bit code pages: Windows-1251 for texts stored in 8-bit
// form and for the clipboard, CP866 for files of the older DOS version.
// Independent of the process locale. A character without an 8-bit form
// becomes '?' (one '?' for a character outside the basic plane). Every byte
// has a character, so bytes survive a round trip unchanged. The pointer
// forms read length bytes, or up to the first zero byte when length < 0.

#include <QByteArray>
#include <QString>

namespace kv {

QByteArray ToCp1251(const QString& text);
// Into a buffer of at least length bytes; returns the bytes written (fewer
// than length where a pair of surrogates became one '?').
qsizetype ToCp1251(const char16_t* text, qsizetype length, char* out);
QString FromCp1251(const QByteArray& bytes);
QString FromCp1251(const char* bytes, qsizetype length);
// Into a buffer of at least length units, no terminator added.
void FromCp1251(const char* bytes, qsizetype length, char16_t* out);

QByteArray ToCp866(const QString& text);
QString FromCp866(const QByteArray& bytes);
QString FromCp866(const char* bytes, qsizetype length);

// The UTF-16LE units of size bytes as they stand (a byte-order mark is a
// unit like any other); an odd last byte is no unit.
QString FromUtf16Le(const char* bytes, qsizetype size);
// Into a buffer of at least size / 2 units, no terminator added.
void FromUtf16Le(const char* bytes, qsizetype size, char16_t* out);

} // namespace kv
