/*
 * Stores, compares, copies and prints accessories. The derived class builds on the base class: its
 * archive record is the base record followed by a version word, the quantity and the range texts,
 * and its comparison also requires the base fields to agree. Comparing and printing share one
 * tolerance, so a quantity that is a whole number but for rounding noise still counts as whole.
 */
#include "settings/gear.h"

#include "platform/archive.h"
#include "platform/strings.h"

#include <climits>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGear, CObject, 1)
KV_IMPLEMENT_SERIAL(CICGearInfo, CICGear, 1)

namespace {

constexpr uint16_t kGearVersion = 1;
constexpr double kQuantityTolerance = 0.0001;
// Each stored text takes at least its one-byte length.
constexpr unsigned kMinGearTextBytes = 1;

} // namespace

// ------------------------------------------------------------------ CICGear

void CICGear::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kGearVersion << m_nReserved;
        // The stored order is code, name, kind, which differs from the member order; the loading
        // branch depends on it.
        for (const QString* text : {&m_strCode, &m_strName, &m_strKind}) {
            if (m_bUnicode)
                ar.WriteStringW(*text);
            else
                ar.WriteStringA(*text);
        }
        return;
    }
    uint16_t version = 0;
    ar >> version >> m_nReserved;   // every version reads alike
    // Texts keep what they were stored with: a UTF-16 text is not narrowed
    // to the 8-bit code page, so nothing written in it is lost.
    m_strCode = ar.ReadString();
    m_strName = ar.ReadString();
    m_strKind = ar.ReadString();
}

int CICGear::IsEqual(const CICGear& other) const
{
    return m_nReserved == other.m_nReserved && m_strCode == other.m_strCode && m_strKind == other.m_strKind
               && m_strName == other.m_strName
           ? 1
           : 0;
}

void CICGear::CopyFrom(const CICGear* other)
{
    // The qualified call assigns just the base members, m_bUnicode included, so a derived object
    // keeps its own quantity and ranges. A null source changes nothing.
    if (other != nullptr && other != this)
        CICGear::operator=(*other);
}

// -------------------------------------------------------------- CICGearInfo

CICGearInfo::CICGearInfo()
{
    // Six empty texts from the start let the Range values serve as indexes in a new entry.
    m_arRanges.resize(rangeCount);
}

void CICGearInfo::Serialize(CArchive& ar)
{
    CICGear::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kGearVersion << m_dQuantity;
        ar.WriteCount(uint64_t(m_arRanges.size()));
        for (const QString& range : m_arRanges)
            ar << range;
        return;
    }
    uint16_t version = 0;
    ar >> version >> m_dQuantity;
    // The count comes from the archive and need not be rangeCount, so code that indexes a loaded
    // list has to allow for other lengths.
    const uint64_t count = ar.ReadCount(kMinGearTextBytes);
    // Collected aside, so that m_arRanges is replaced only after every text has been read.
    QStringList ranges;
    ranges.reserve(qsizetype(count));
    for (uint64_t i = 0; i < count; ++i)
        ranges << ar.ReadString();
    m_arRanges = ranges;
}

int CICGearInfo::IsEqual(const CICGear& other) const
{
    const auto* info = dynamic_cast<const CICGearInfo*>(&other);
    if (info == nullptr || !CICGear::IsEqual(other))
        return 0;
    // The negated test also rejects NaN: a comparison with NaN is false, so such a quantity equals
    // nothing, not even itself.
    if (!(std::fabs(m_dQuantity - info->m_dQuantity) <= kQuantityTolerance))
        return 0;
    return m_arRanges == info->m_arRanges ? 1 : 0;
}

void CICGearInfo::CopyFrom(const CICGear* other)
{
    // A null or plain CICGear source fails the cast and goes to the base copy, which leaves
    // quantity and ranges untouched.
    if (const auto* info = dynamic_cast<const CICGearInfo*>(other))
        *this = *info;
    else
        CICGear::CopyFrom(other);
}

QString CICGearInfo::GetText() const
{
    QString quantity;
    const double whole = std::round(m_dQuantity);   // half away from zero
    // 2.00005 rounds to 2 and differs by 0.00005, so "2" is printed; 2.5 rounds to 3, differs by
    // 0.5 and leaves the quantity empty, so the line then ends with the blank.
    if (std::fabs(m_dQuantity - whole) <= kQuantityTolerance) {
        // Beyond the int range "%d" would show garbage.
        if (whole >= double(INT_MIN) && whole <= double(INT_MAX))
            quantity = kv::Sprintf(QStringLiteral("%d"), int(whole));
        else
            quantity = kv::Sprintf(QStringLiteral("%.0f"), whole);
    }
    return kv::Sprintf(QStringLiteral("%s   %s %s"), m_strCode, m_strName, quantity);
}
