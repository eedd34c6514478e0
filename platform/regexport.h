#pragma once
// Registry exports in the registry editor's REGEDIT4 form, for support
// packages and for inspecting or re-importing a user's settings. It is the
// store's own text form (RegExportText) in 8 bits:
//
//   REGEDIT4                       first line
//                                  an empty line before each key line
//   [HKEY_CURRENT_USER\Software\Kroveta\325]
//   "Name"="text"                  REG_SZ, with \ and " escaped
//   @="text"                       the default value
//   "Count"=dword:000000ff         REG_DWORD
//   "Data"=hex:01,02,03            REG_BINARY
//   "Path"=hex(2):25,00            other types as hex(n); the texts of
//                                  REG_EXPAND_SZ and REG_MULTI_SZ as 8-bit
//                                  bytes, as the form has them; a REG_SZ
//                                  that quotes cannot carry keeps its
//                                  UTF-16 bytes in hex(1)
//   "Temp"="%TEMP%\\kv"            REG_EXPAND_SZ and REG_LINK in the suite's
//                                  own support export (PlainTexts)
//
// Lines end with CR LF, texts are Windows-1251 (a character without a form
// there becomes '?'), long hex lists continue after ",\" on lines indented by
// two blanks, and a key's values come before its subkeys, depth first.
// Values whose names end in "Password" are never written.

#include "platform/regstore.h"

#include <QByteArray>
#include <QString>

namespace kv {

// Reads a key of a hive with its values and everything under it; NotFound
// when the key is missing. tree.name is the last part of the path.
RegStatus ReadRegTree(RegHive hive, const QString& path, RegKey& tree);

// Gathers key blocks into one export text.
class RegEdit4Writer
{
public:
    // The registry editor's form keeps an expandable string's type in
    // hex(2); the suite's own support export writes expandable strings and
    // links as plain texts, as they are read there.
    enum Texts { EditorForm, PlainTexts };
    explicit RegEdit4Writer(Texts texts = EditorForm) : m_texts(texts) {}

    // The key line "[keyPath]", its values and its subkeys, depth first.
    void AddKey(const RegKey& key, const QString& keyPath);
    // A key of a hive under its full name ("HKEY_LOCAL_MACHINE\path").
    // NotFound (nothing added) when the key is missing.
    RegStatus AddBranch(RegHive hive, const QString& path);

    // The file's bytes: "REGEDIT4" and every block added, Windows-1251, CR LF.
    QByteArray Bytes() const;
    // Writes the bytes to a temporary file beside the target and renames it
    // over the target; false (with the reason) when that failed.
    bool Save(const QString& file, QString* error = nullptr) const;

private:
    Texts m_texts;
    QString m_text;
};

// One key of a hive with everything under it to a file. NotFound (no file
// written) when the key is missing, IoError when the file cannot be written.
RegStatus ExportRegEdit4(RegHive hive, const QString& path, const QString& file);

} // namespace kv
