#pragma once
// One combination of the grading parameters as texts: value 0 the size,
// 1 the height, 2 the fullness.

#include "platform/cobject.h"
#include "platform/exceptions.h"

#include <QString>

class CICModelTrioDef : public CObject
{
    KV_DECLARE_SERIAL(CICModelTrioDef)
public:
    enum { valSize = 0, valHeight = 1, valFullness = 2, numValues = 3 };

    CICModelTrioDef() = default;
    CICModelTrioDef(const QString& size, const QString& height, const QString& fullness);
    // Copies the three texts; the Unicode flag belongs to the owner's writing.
    CICModelTrioDef(const CICModelTrioDef& other);
    CICModelTrioDef& operator=(const CICModelTrioDef& other);

    void Set(const QString& size, const QString& height, const QString& fullness);
    void Clear();
    // Exact, case-sensitive: size, then height, then fullness.
    bool IsEqual(const CICModelTrioDef& other) const;

    // An index outside 0..2 is a caller error.
    QString GetValue(int i) const { return m_arValues[Checked(i)]; }
    void SetValue(int i, const QString& text) { m_arValues[Checked(i)] = text; }

    // Version word 1, then size, height and fullness; as wide texts when the
    // Unicode flag is set, else as 8-bit texts. Reading takes either form.
    void Serialize(CArchive& ar) override;

    // Set by the owner just before writing.
    int m_bUnicode = 0;

private:
    static int Checked(int i)
    {
        if (i < 0 || i >= numValues)
            throw CInvalidArgException();
        return i;
    }

    QString m_arValues[numValues];
};
