#pragma once
// The application profile: section/entry values of the running program under
// HKEY_CURRENT_USER\Software\Kroveta\325\<Program>.

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

void SetProfileProgram(const QString& program);   // "Devirevorav", "Ladderon", ...
QString ProfileProgram();
QString ProfileKeyPath();                          // Software\Kroveta\325\<Program>

QString GetProfileString(const QString& section, const QString& entry, const QString& def = QString());
int GetProfileInt(const QString& section, const QString& entry, int def);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
// Remove one entry, or a whole section with everything under it; true when
// it is gone afterwards (also when it was never there).
bool DeleteProfileEntry(const QString& section, const QString& entry);
bool DeleteProfileSection(const QString& section);
// The section holds exactly these texts, entry by entry, after one write
// (none when it holds them already); no entries deletes it.
bool ReplaceProfileSection(const QString& section, const QList<QPair<QString, QString>>& entries);

// The suite's version text: the key under Software\Kroveta.
inline QString VersionText() { return QStringLiteral("325"); }

} // namespace kv
