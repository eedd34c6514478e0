/*
 * Keeps a dash pattern as a list of lengths and converts it to and from text and archives.
 * ParsePattern and FormatPattern scale between the text's unit and the stored whole numbers, while
 * Serialize writes a version, a count and the lengths. The named form stores the base record first
 * and its own version and id after it, so reading has to follow the same order.
 */
#include "views/linestyle.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "platform/storedcounts.h"
#include "geometry/planarmath.h"

#include <QRegularExpression>

KV_IMPLEMENT_SERIAL(CICLineStyle, CObject, 1)
KV_IMPLEMENT_SERIAL(CICLineStyleNamed, CICLineStyle, 1)

int CICLineStyle::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        throw CInvalidArgException();
    return m_lengths[size_t(i)];
}

int CICLineStyle::GetTotalLength() const
{
    long long sum = 0;
    for (int32_t v : m_lengths)
        sum += v;
    return int(sum);
}

void CICLineStyle::FormatPattern(double divisor, int precision, QString& out) const
{
    out.clear();
    for (int32_t v : m_lengths)
        out += kv::Sprintf(QStringLiteral("%.*f "), precision, double(v) / divisor);
}

void CICLineStyle::ParsePattern(const QString& text, double factor)
{
    m_lengths.clear();
    // Values are separated by blanks; a run of blanks counts as one.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // With factor 10 the text "3 0 2 4" gives 30, 20, 40: the zero is skipped and later values
        // move up a place. The odd 40 is then dropped, which leaves 30, 20.
        const int v = RoundToInt(kv::ParseDouble(part) * factor);
        if (v > 0)
            m_lengths.push_back(v);
    }
    if (m_lengths.size() % 2 != 0)
        m_lengths.pop_back();
}

void CICLineStyle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        ar << int32_t(m_lengths.size());
        for (int32_t v : m_lengths)
            ar << v;
    } else {
        uint16_t version = 0;
        ar >> version;
        int32_t count = 0;
        ar >> count;
        // The count comes from the archive, so it is checked before it sizes the vector.
        kv::CheckStoredCount(ar, count, 4);
        // Read into a local vector, so an exception part way leaves the old lengths in place.
        std::vector<int32_t> lengths(static_cast<size_t>(count));
        for (int32_t& v : lengths)
            ar >> v;
        m_lengths = std::move(lengths);
    }
}

void CICLineStyleNamed::CopyFrom(const CICLineStyleNamed& other)
{
    CICLineStyle::CopyFrom(other);
    m_id = other.m_id;
}

void CICLineStyleNamed::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICLineStyle::Serialize(ar);
        ar << uint16_t(1) << m_id;
        return;
    }
    // Read whole before anything changes, so a damaged style stays as it was.
    CICLineStyle base;
    base.Serialize(ar);
    uint16_t version = 0, id = 0;
    ar >> version >> id;
    m_lengths = base.GetLengths();
    m_id = id;
}
