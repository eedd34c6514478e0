/*
 * Stores, copies and compares the small role objects that tell one pattern-piece element from
 * another. Serialize runs the base class first, so an archived kind begins with the base word and
 * its own data follows in a fixed order. Since the version read is discarded, reading cannot adapt
 * to another layout, and both branches must change together. CopyFrom and IsSameKind take a base
 * pointer and check the real class themselves, so callers may pass a kind of another class or
 * null.
 */
#include "draft/detalkind.h"

#include "platform/archive.h"

namespace {

// A version word written as 1; the value read is not checked.
void SerializeVersionWord(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
    } else {
        uint16_t version = 0;
        ar >> version;
    }
}

} // namespace

KV_IMPLEMENT_SERIAL(CICDetalKindObject, CObject, 1)

void CICDetalKindObject::Serialize(CArchive& ar)
{
    SerializeVersionWord(ar);
}

// Nothing to copy at this level; kinds without an override inherit this, so copying into one
// leaves its fields as they were.
void CICDetalKindObject::CopyFrom(const CICDetalKindObject*) {}

int CICDetalKindObject::IsSameKind(const CICDetalKindObject* other) const
{
    // GetRuntimeClass is taken from the actual object, so an inherited call tests against the
    // derived class. The test is one-sided: a plain base object accepts a Border, but a Border
    // rejects a plain base object. Marks inherit it too, so styles -1 and 1 count as the same
    // kind.
    return other && other->IsKindOf(GetRuntimeClass()) ? 1 : 0;
}

// Writes two 16-bit words, the base's and the class's own; dropping either would shift everything
// read after it.
#define KV_DETAL_PLAIN_KIND_IMPL(cls)                             \
    KV_IMPLEMENT_SERIAL(cls, CICDetalKindObject, 1)               \
    void cls::Serialize(CArchive& ar)                             \
    {                                                             \
        CICDetalKindObject::Serialize(ar);                        \
        SerializeVersionWord(ar);                                 \
    }

KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindBorder)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindAnnotation)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindFixedPoint)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindStartCutPoint)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindBendPoint)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindCross)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindMarkCross)
KV_DETAL_PLAIN_KIND_IMPL(CICDetalKindBaseLine)

#undef KV_DETAL_PLAIN_KIND_IMPL

KV_IMPLEMENT_SERIAL(CICDetalKindMark, CICDetalKindObject, 1)

void CICDetalKindMark::Serialize(CArchive& ar)
{
    CICDetalKindObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint16_t(m_nStyle);
    } else {
        uint16_t style = 0;
        ar >> style;
        // The cast back to signed restores markers below zero: -1 is written as 65535 and read as
        // -1 again.
        m_nStyle = int16_t(style);
    }
}

void CICDetalKindMark::CopyFrom(const CICDetalKindObject* other)
{
    // A null or a kind of another class fails the cast and leaves the style unchanged.
    if (auto* mark = dynamic_cast<const CICDetalKindMark*>(other))
        m_nStyle = mark->m_nStyle;
}

KV_IMPLEMENT_SERIAL(CICDetalKindMatching, CICDetalKindObject, 1)

void CICDetalKindMatching::Serialize(CArchive& ar)
{
    CICDetalKindObject::Serialize(ar);
    SerializeVersionWord(ar);
    if (ar.IsStoring())
        ar << m_nNumber;
    else
        ar >> m_nNumber;
}

void CICDetalKindMatching::CopyFrom(const CICDetalKindObject* other)
{
    if (auto* matching = dynamic_cast<const CICDetalKindMatching*>(other))
        m_nNumber = matching->m_nNumber;
}

int CICDetalKindMatching::IsSameKind(const CICDetalKindObject* other) const
{
    auto* matching = dynamic_cast<const CICDetalKindMatching*>(other);
    // Matchings are alike only with equal numbers, so 3 and 4 differ although their class is the
    // same.
    return CICDetalKindObject::IsSameKind(other) && matching && matching->m_nNumber == m_nNumber ? 1 : 0;
}

KV_IMPLEMENT_SERIAL(CICDetalKindCoupon, CICDetalKindObject, 1)

void CICDetalKindCoupon::Serialize(CArchive& ar)
{
    CICDetalKindObject::Serialize(ar);
    SerializeVersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_strText;
        ar << m_nNumber;
    } else {
        // Both values are read before either field is set, so an exception during reading leaves
        // the old pair intact.
        QString text;
        int32_t number = 0;
        ar >> text;
        ar >> number;
        m_strText = text;
        m_nNumber = number;
    }
}

void CICDetalKindCoupon::CopyFrom(const CICDetalKindObject* other)
{
    if (auto* coupon = dynamic_cast<const CICDetalKindCoupon*>(other)) {
        m_strText = coupon->m_strText;
        m_nNumber = coupon->m_nNumber;
    }
}

int CICDetalKindCoupon::IsSameKind(const CICDetalKindObject* other) const
{
    auto* coupon = dynamic_cast<const CICDetalKindCoupon*>(other);
    // Text is compared exactly, including case.
    return CICDetalKindObject::IsSameKind(other) && coupon && coupon->m_nNumber == m_nNumber
                   && coupon->m_strText == m_strText
               ? 1
               : 0;
}

KV_IMPLEMENT_SERIAL(CICDetalKindInscription, CICDetalKindObject, 1)

void CICDetalKindInscription::Serialize(CArchive& ar)
{
    CICDetalKindObject::Serialize(ar);
    SerializeVersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_bFlag;
        ar << m_strText;
    } else {
        int32_t flag = 0;
        QString text;
        ar >> flag;
        ar >> text;
        m_bFlag = flag;
        m_strText = text;
    }
}

void CICDetalKindInscription::CopyFrom(const CICDetalKindObject* other)
{
    if (auto* inscription = dynamic_cast<const CICDetalKindInscription*>(other)) {
        m_bFlag = inscription->GetFlag();
        SetText(inscription->m_strText);
    }
}

int CICDetalKindInscription::IsSameKind(const CICDetalKindObject* other) const
{
    auto* inscription = dynamic_cast<const CICDetalKindInscription*>(other);
    // Flags are compared as integers, not as truth values, so 1 and 2 differ.
    return CICDetalKindObject::IsSameKind(other) && inscription && inscription->GetFlag() == m_bFlag
                   && inscription->m_strText == m_strText
               ? 1
               : 0;
}
