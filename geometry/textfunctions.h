#pragma once
// Small text helpers shared by every subsystem: searches that respect the
// quoting of operand texts, DOS field conversion, the character scrambling of
// history entries, number formatting and splitting in the C locale, and
// sorting callbacks.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct TranslateTrio;

// The version text used in the registry branch, shortcut names and support
// files.
QString GetVersionText();

// Index of the first character of text that occurs in set; the text's length
// when none does.
int FindOneOf(QStringView text, QStringView set);
// Index of the last character of text that occurs in set; -1 when none does.
int ReverseFindOneOf(QStringView text, QStringView set);

// The first ch at or after start that stands outside a pair of backslashes
// and outside a pair of bars ("a|,|,b" finds the comma at 4); -1 when none,
// or when start is negative or at or beyond the end.
int FindUnquotedChar(QStringView text, int start, QChar ch);

// The first index at which what matches the text (case ignored when asked);
// -1 when none, or when what is longer than the text.
int FindTextNoCase(QStringView text, QStringView what, bool ignoreCase);

// "Dart(1,2)" gives the name "Dart" and the arguments "1,2"; without "(" the
// whole text is the name; without ")" the arguments are empty.
void SplitParenthesized(const QString& text, QString* name, QString* args);

// Cyrillic letters between code page 866 and Windows-1251, in place, up to
// the first zero byte; other bytes (Ё and ё among them) stay. Return the
// length.
int ConvertDosToWinCyrillic(char* text);
int ConvertWinToDosCyrillic(char* text);

// A text not longer than n gets blanks (zero bytes) up to n characters and a
// zero at position n; the buffer must hold n + 1 bytes. A longer text stays.
void PadWithBlanks(char* text, int n);
void PadWithZeros(char* text, int n);

// A fixed-width field of a DOS file: at most size - 1 bytes of text,
// converted to code page 866, filled up to size - 1 with blanks (zero bytes)
// and terminated at size - 1.
void CopyToDosField(char* field, const char* text, int size);
void CopyToDosFieldZeros(char* field, const char* text, int size);

// Inserts "_" after every character that is its own upper-case form and not
// a digit: "Ab1z" becomes "A_b1z", "a.b" becomes "a._b".
void AppendUnderscoreAfterUpperCase(QString& text);

// Every byte b becomes k - b (modulo 256); applied twice it undoes itself.
void ComplementChars(int k, QByteArray& text);
// Every character c becomes d = k - c kept to 16 bits when d < 0x10000, else
// (d - 0x10000) mod 0xFFFF + 1. Returns the length.
int ComplementWideChars(int k, QString& text);

// The value with the fewest decimals (up to maxDecimals) that shows it within
// 0.0001, "%.*lf" in the C locale. False when no count below maxDecimals is
// enough (the text then has maxDecimals decimals), always for maxDecimals <= 0.
bool FormatMinDecimals(int maxDecimals, double value, QString* out);

// Splits at separator, skipping runs of separators; a part that begins with
// the quote may hold separators up to the next quote. Leading white space of
// the text goes; each part loses leading and trailing quote characters.
void SplitText(QString text, QStringList& parts, const QString& separator, const QString& quote);

// "44-52" gives 44 and 52, "-5" gives 0 and 5, "" gives 0 and 0. False (both
// 0) when one of the first two parts holds anything but "-.1234567890", and
// for a text that begins with "-" and has three or more parts.
bool ParseRange(const QString& text, double* first, double* second);

// One entry of a replacement table: a Windows-1251 character, its one or two
// replacement characters and their count (1 or 2).
struct TranslateEntry
{
    char from = 0;
    char to[2] = {0, 0};
    short length = 1;
};

// Applies the table to the text in place by the data-set library's one
// walk (ApplyTranslateTable): each position from the first, the entries in
// order at each position; an entry of length 2 inserts its second character
// after the first and the walk goes on after it. The 8-bit characters are
// taken as Windows-1251.
void TranslateCharacters(const QList<TranslateEntry>& table, QString& text);
// The same for a table of the library's own replacement trios.
void TranslateCharacters(const QList<TranslateTrio>& table, QString& text);

// Sorting callbacks: ordinal, case-sensitive texts; numbers by value.
int CompareStringsAscending(const QString* a, const QString* b);
int CompareStringsDescending(const QString* a, const QString* b);
int CompareDoublesAscending(const double* a, const double* b);
int CompareDoublesDescending(const double* a, const double* b);
void SortStrings(QStringList& array, bool descending);
