#pragma once
// Accessories (buttons, zips, fittings): a catalogue entry (kind, code,
// name) and the entry as a model uses it, with its quantity and the six
// bounds of its size ranges.

#include "platform/cobject.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class CICGear : public CObject
{
    KV_DECLARE_SERIAL(CICGear)
public:
    CICGear() = default;
    CICGear(const CICGear&) = default;
    CICGear& operator=(const CICGear&) = default;

    void Serialize(CArchive& ar) override;
    // 1 when the reserved numbers and code, kind and name are equal (exact).
    virtual int IsEqual(const CICGear& other) const;
    // Every member of other that this class has.
    virtual void CopyFrom(const CICGear* other);

    int32_t m_nReserved = 0;
    QString m_strCode;
    QString m_strKind;
    QString m_strName;
    // Set: the texts are stored in the UTF-16 form, else in the 8-bit one.
    int32_t m_bUnicode = 0;
};

class CICGearInfo : public CICGear
{
    KV_DECLARE_SERIAL(CICGearInfo)
public:
    enum Range { rangeMin1 = 0, rangeMax1, rangeMin2, rangeMax2, rangeMin3, rangeMax3, rangeCount };

    CICGearInfo();
    CICGearInfo(const CICGearInfo&) = default;
    CICGearInfo& operator=(const CICGearInfo&) = default;

    void Serialize(CArchive& ar) override;
    // 0 unless other is a CICGearInfo; then the entries, the quantities
    // (within 0.0001) and every range text must agree.
    int IsEqual(const CICGear& other) const override;
    void CopyFrom(const CICGear* other) override;
    // The report line: code, three blanks, name, a blank and the quantity
    // when it is a whole number.
    QString GetText() const;

    QStringList m_arRanges;
    double m_dQuantity = 0.0;
};
