#pragma once
// Display-only column whose text a function of the owning data set computes
// from the record (for instance CICDataSet::GetRowNum).

#include "tabulon/dataset.h"
#include "tabulon/field.h"

#include <functional>

class CICFieldShowStr : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldShowStr)
public:
    using ShowFunction = std::function<QString(CICDataSet*, BYTE*)>;

    CICFieldShowStr();
    explicit CICFieldShowStr(const QString& name);
    CICFieldShowStr(CICDataSet* owner, const QString& name);
    CICFieldShowStr(const CICFieldShowStr& other) = default;

    void CopyData(CICField* source) override;
    QString GetAsString(BYTE* record) const override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    int GetDataSize() const override;

    // A member function of the owning data set's class.
    template <class T>
    void SetShowFunction(QString (T::*function)(BYTE*))
    {
        m_pfnShowString = [function](CICDataSet* dataSet, BYTE* record) {
            return (static_cast<T*>(dataSet)->*function)(record);
        };
    }

    // Called on the owning data set, so a copied field follows its new owner.
    ShowFunction m_pfnShowString;
};
