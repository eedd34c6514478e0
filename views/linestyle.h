#pragma once
// Dash patterns: lengths in internal units (0.1 mm) alternating between
// drawn dashes and gaps, and the named form kept by the settings.

#include "platform/cobject.h"

#include <QString>
#include <cstdint>
#include <vector>

class CICLineStyle : public CObject
{
    KV_DECLARE_SERIAL(CICLineStyle)
public:
    CICLineStyle() = default;

    const std::vector<int32_t>& GetLengths() const { return m_lengths; }
    void SetLengths(std::vector<int32_t> lengths) { m_lengths = std::move(lengths); }
    int GetCount() const { return int(m_lengths.size()); }
    int GetAt(int i) const;
    bool IsEmpty() const { return m_lengths.empty(); }

    // Sum of all lengths: the period of the pattern.
    int GetTotalLength() const;
    void CopyFrom(const CICLineStyle& other) { m_lengths = other.m_lengths; }

    // Each length / divisor as "%.*f " (every value followed by one blank).
    void FormatPattern(double divisor, int precision, QString& out) const;
    // Replaces the lengths with the positive values of the text times factor;
    // an odd last value is dropped so that the pattern ends with a gap.
    void ParsePattern(const QString& text, double factor);

    void Serialize(CArchive& ar) override;

protected:
    std::vector<int32_t> m_lengths;
};

class CICLineStyleNamed : public CICLineStyle
{
    KV_DECLARE_SERIAL(CICLineStyleNamed)
public:
    CICLineStyleNamed() = default;

    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    void CopyFrom(const CICLineStyleNamed& other);

    void Serialize(CArchive& ar) override;

private:
    uint16_t m_id = 0;
};
