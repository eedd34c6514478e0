#pragma once
// A tagged value handed to field setters, locate functions, indexes and bulk
// updates. It never owns what it points to.

#include "tabulon/tabulondefs.h"

#include <QByteArray>
#include <QString>

class CArchive;
class CICDataObject;

class CICVariant
{
public:
    CICVariant() = default;
    CICVariant(const CICVariant&) = default;
    CICVariant& operator=(const CICVariant&) = default;

    // Neither touches the null flag.
    CICVariant& operator=(const int& value);
    CICVariant& operator=(const double& value);
    // Type 3; null when the text is empty. The text must outlive the variant.
    CICVariant& operator=(const char16_t* text);
    // Type 5; null when the object is null.
    CICVariant& operator=(const CICDataObject* object);

    // Type 3 pointing at the characters of a text that outlives the variant.
    void SetTextRef(const QString& text);
    void SetTextRef(QString&&) = delete;
    // Type 7 (record reference) or 6 (raw bytes) with a pointer.
    void SetPointer(int type, const void* pointer);
    void SetNull(int null = 1) { m_bNull = null; }

    // Forgets the pointer of a text type read with a length (nothing freed).
    void Clear();

    // Despite the names, LoadFromAr writes and SaveToAr reads. The form:
    // type 1 an int32, type 2 a double, a text type (3, 4, 8) an int32 byte
    // length and that many bytes (the text's UTF-16 without its terminating
    // zero when the variant has no stored length); other types nothing.
    // LoadFromAr writes to a storing archive and returns 0.
    int LoadFromAr(CArchive& ar) const;
    // Reads the variant's type from a loading archive. A text's bytes are
    // returned (followed by a UTF-16 zero) and the variant points at them,
    // with their count in the length member: they must outlive its use. A
    // length below 1 gives a null pointer and no bytes; a length the archive
    // cannot hold throws before anything changes.
    [[nodiscard]] QByteArray SaveToAr(CArchive& ar);

    int GetType() const { return m_nType; }
    int IsNull() const { return m_bNull; }
    int GetInt() const { return m_value.i; }
    double GetDouble() const { return m_value.d; }
    // The value as a number whatever numeric type it was given as.
    int ToInt() const;
    double ToDouble() const;
    const void* GetPointer() const { return m_value.p; }
    CICDataObject* GetObject() const;
    // The text of a text type (3, 4, 8), never read past the length when
    // one is given; empty for other types or no pointer.
    QString GetText() const;
    // Characters the text may hold: -1 when it ends at its zero.
    qsizetype GetMaxChars() const;
    // The same text without a copy; characters a text read from bytes left
    // unaligned are copied into spare.
    QStringView GetTextView(QString& spare) const;

    int m_nType = 0;       // 0 empty, otherwise an eICFieldType value
    // Byte length a text may take: read from an archive, or the size of the
    // fixed field it lies in (which need not hold a terminating zero); 0
    // when the text ends at its zero.
    int m_nLength = 0;
    int m_bNull = 0;
    union Value {
        int32_t i;
        double d;
        const void* p;
    } m_value = {.p = nullptr};
};
