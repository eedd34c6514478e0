#pragma once
// Size-sign sets of the older DOS version: a file of six decimal digits
// with the record count, then records of 5230 bytes. A set is every record
// with the same name, one record per fullness; each record holds a size
// and a height range, their base values and steps, up to 100 size signs
// with their base values and two arrays of increments. Texts are in code
// page 866, numbers little-endian 16-bit.

#include "platform/cobject.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class QIODevice;

class CICDosSizeSign : public CObject
{
public:
    enum : int {
        kCountSize = 6,
        kRecordSize = 5230,
        kEntries = 100,
        kNameSize = 4,
        kRangeSize = 8,
        kSignNameSize = 39,
        kDefSize = 7,
        kEntrySize = 48,
        // Record indexes are 16-bit.
        kMaxRecords = 32768,
    };

    struct Entry
    {
        std::array<char, kSignNameSize> name{};
        std::array<char, kDefSize> def{};
        int16_t value = 0;
    };

    // Every text empty, every number 0.
    CICDosSizeSign() = default;

    // Record index (taken as a signed 16-bit number; a negative one reads
    // nothing) of the open file. The fields are read in file order; a short
    // read leaves the fields not reached as they were. The set name and
    // every entry's name and designation are then turned to code page 1251.
    void Read(QIODevice& file, int index);

    // Texts (up to the first zero byte, at most the field's width).
    QString GetName() const;
    QString GetSizeRange() const;
    QString GetHeightRange() const;
    QString GetEntryName(int k) const;
    QString GetEntryDef(int k) const;
    // A first designation byte 0 marks an empty entry.
    bool IsEntryUsed(int k) const { return m_arEntries[size_t(k)].def[0] != 0; }

    std::array<char, kNameSize> m_szName{};
    int16_t m_nFullness = 0;
    std::array<char, kRangeSize> m_szSizeRange{};
    std::array<char, kRangeSize> m_szHeightRange{};
    int16_t m_nBaseSize = 0;
    int16_t m_nBaseHeight = 0;
    int16_t m_nSizeStep = 0;
    int16_t m_nHeightStep = 0;
    std::array<Entry, kEntries> m_arEntries{};
    std::array<int16_t, kEntries> m_arSizeInc{};
    std::array<int16_t, kEntries> m_arHeightInc{};
};

// The DOS code page's 64 basic Cyrillic letters to Windows-1251, in place,
// within the field's width and up to its first zero byte.
void ConvertDosCyrillic(char* text, int width);

// The record count of the first six bytes: leading blanks and a sign
// allowed, parsing stops at the first other character; negative gives 0.
int ParseDosRecordCount(const char* bytes, int length);

// The records of the import, kept for the program's run: the last file
// read and the path they came from.
class CICDosSizeSignFile
{
public:
    // Reads every record of the file. False (the records as they were) when
    // the file cannot be opened. Records beyond the end of the file are
    // empty; they are kept as one empty record, since they can only list
    // one empty name.
    bool LoadFile(const QString& path);
    // The set names in file order, each once.
    QStringList Names() const;

    std::vector<CICDosSizeSign> m_arRecords;
    QString m_strPath;
};

// The one record list of the program.
CICDosSizeSignFile& DosSizeSignRecords();
