/*
 * Keeps recent texts in an array of fixed size and carries them between memory and one profile
 * section. ReadList fills the positions and Add reorders them in memory alone, so WriteList has to
 * follow for the new order to last.
 */
#include "settings/recentstringlist.h"

#include "platform/profile.h"
#include "platform/strings.h"

#include <algorithm>

CICRecentStringList::CICRecentStringList(const QString& section, const QString& entryFormat, int size)
    : m_strSectionName(section), m_strEntryFormat(entryFormat), m_arrNames(size_t(std::max(size, 1)))
{
}

CICRecentStringList::~CICRecentStringList() = default;

QString CICRecentStringList::EntryName(int position) const
{
    return kv::Sprintf(m_strEntryFormat, position);
}

void CICRecentStringList::ReadList()
{
    for (int n = 1; n <= GetSize(); ++n)
        m_arrNames[size_t(n - 1)] = kv::GetProfileString(m_strSectionName, EntryName(n));
}

bool CICRecentStringList::WriteList() const
{
    // The section is replaced whole (entries of an earlier, longer list go)
    // in one write, and not written when it did not change.
    QList<QPair<QString, QString>> entries;
    for (int n = 1; n <= GetSize(); ++n) {
        const QString& text = m_arrNames[size_t(n - 1)];
        if (!text.isEmpty())
            entries.append({EntryName(n), text});
    }
    return kv::ReplaceProfileSection(m_strSectionName, entries);
}

void CICRecentStringList::Add(const QString& text)
{
    if (text.isEmpty())
        return;
    const int size = GetSize();
    // Starting from the last position makes a new text push the oldest out, and the loop can leave
    // that position out because a match there ends the same way. With A, B, C, adding B gives B,
    // A, C and adding D gives D, A, B.
    int found = size - 1;
    for (int i = 0; i < size - 1; ++i) {
        if (m_arrNames[size_t(i)] == text) {
            found = i;
            break;
        }
    }
    for (int k = found; k > 0; --k)
        m_arrNames[size_t(k)] = m_arrNames[size_t(k - 1)];
    m_arrNames[0] = text;
}
