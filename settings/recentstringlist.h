#pragma once
// A short most-recently-used list of texts kept in one section of the
// program's profile, entries named by a format with the position (from 1).
// Position 0 is the most recent; empty strings are free positions.

#include <QString>
#include <vector>

class CICRecentStringList
{
public:
    // entryFormat has one integer placeholder ("Mask%d"); a size below 1
    // is taken as 1.
    CICRecentStringList(const QString& section, const QString& entryFormat, int size);
    virtual ~CICRecentStringList();

    // Fills every position from the profile; a missing entry reads empty.
    void ReadList();
    // Replaces the section with the non-empty positions; false when the
    // profile could not be written.
    bool WriteList() const;
    // Puts a non-empty text at the front: an earlier copy of it moves up,
    // otherwise the oldest string is dropped.
    void Add(const QString& text);

    int GetSize() const { return int(m_arrNames.size()); }
    const QString& operator[](int index) const { return m_arrNames.at(size_t(index)); }
    const QString& GetSection() const { return m_strSectionName; }

protected:
    QString EntryName(int position) const;   // position from 1

    QString m_strSectionName;
    QString m_strEntryFormat;
    std::vector<QString> m_arrNames;
};
