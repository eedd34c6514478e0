/*
 * Produces text on demand from a callback and keeps nothing in the record. GetAsString passes the
 * field's data set and the resolved record to the callback, and Compare sorts by the resulting
 * texts.
 */
#include "tabulon/fieldshowstr.h"

#include "tabulon/variant.h"

KV_IMPLEMENT_DYNCREATE(CICFieldShowStr, CICField)

CICFieldShowStr::CICFieldShowStr()
    : CICField(ftShowStr)
{
    m_eFieldKind = fkShow;
}

CICFieldShowStr::CICFieldShowStr(const QString& name)
    : CICField(name, ftShowStr)
{
    m_eFieldKind = fkShow;
}

CICFieldShowStr::CICFieldShowStr(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftShowStr)
{
    m_eFieldKind = fkShow;
}

void CICFieldShowStr::CopyData(CICField* source)
{
    CICField::CopyData(source);
    if (auto* other = dynamic_cast<CICFieldShowStr*>(source))
        m_pfnShowString = other->m_pfnShowString;
}

QString CICFieldShowStr::GetAsString(BYTE* record) const
{
    // Without a callback or a data set there is nothing to call, so the text is empty.
    if (!m_pfnShowString || m_pDataSet == nullptr)
        return QString();
    return m_pfnShowString(m_pDataSet, Rec(record));
}

void CICFieldShowStr::GetAsVariant(CICVariant* value, BYTE*) const
{
    value->m_nType = 0;
}

int CICFieldShowStr::IsEqualTo(const CICVariant*) const
{
    return 1;
}

int CICFieldShowStr::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    // The callback runs for each side of every comparison, so its cost weighs on sorting.
    return tabulon::CompareOrdinal(GetAsString(a), fb->GetAsString(b));
}

int CICFieldShowStr::GetDataSize() const
{
    // Zero bytes: the column takes no space in the record.
    return 0;
}
