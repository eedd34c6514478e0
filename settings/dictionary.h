#pragma once
// The inscription dictionary: one row per language (the row header is the
// language's name), one column per entry, cell (language, entry) the text of
// that entry in that language. Labels of pattern pieces are passed through
// Translate. Kept in <SizeSignPath>/KvDictionary.dat: the signature "kvlg"
// with its zero byte, version word 1, then the table.

#include "platform/cobject.h"
#include "settings/texttable.h"

#include <QString>

class CICDictionary : public CObject
{
    KV_DECLARE_SERIAL(CICDictionary)
public:
    static constexpr char SIGNATURE[5] = {'k', 'v', 'l', 'g', '\0'};
    static constexpr uint16_t VERSION = 1;
    static const QString FILE_NAME;   // "KvDictionary.dat"

    CICDictionary() = default;
    ~CICDictionary() override = default;

    // The file of a size-sign folder; empty for an empty folder.
    static QString FilePath(const QString& sizeSignPath);

    // Reads the file of the settings' size-sign folder (or the one given).
    // A file that cannot be opened gives the default dictionary, silently; a
    // file of another kind is ignored, and a damaged one is reported and
    // leaves the dictionary as it was, or the default one when it had no
    // language yet (false).
    bool Load();
    bool Load(const QString& path);
    // Writes the file through a temporary one: CICException 2143 when its
    // folder cannot be made, 2004 when it cannot be written (also for an
    // empty size-sign folder).
    void Save();
    void Save(const QString& path);

    // Two languages, "Russian" and "English", and 10 empty entries.
    void SetDefault();

    // The text translated from the source language into each target named
    // in targets (names separated by line feeds), the translations joined
    // by line feeds in row order. False, result untouched, when the source
    // language or every target is unknown.
    bool Translate(const QString& source, const QString& targets, const QString& text, QString& result) const;

    // Reading replaces the table only for a file with this signature.
    void Serialize(CArchive& ar) override;

    CICTextTable& Table() { return m_table; }
    const CICTextTable& Table() const { return m_table; }

private:
    QString TranslateRow(int sourceRow, int targetRow, const QString& text) const;

    CICTextTable m_table;
};
