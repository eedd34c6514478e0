#pragma once
// The role of a pattern-piece element: a small object owned by the element.
// The piece finds its elements by the runtime class of their kind (the
// border is the first element with a Border kind). Texts of kinds are
// always stored in the wide form.

#include "geometry/geompoint.h"
#include "platform/cobject.h"

#include <QString>
#include <cstdint>

class CICDetalKindObject : public CObject
{
    KV_DECLARE_SERIAL(CICDetalKindObject)
public:
    CICDetalKindObject() = default;

    // The base word: version 1, read and ignored.
    void Serialize(CArchive& ar) override;
    // Whether a vector of this kind draws its line and marks its end.
    virtual int GetFlag() const { return 1; }
    virtual void CopyFrom(const CICDetalKindObject* other);
    // 1 when other is of this kind's class (or derived from it).
    virtual int IsSameKind(const CICDetalKindObject* other) const;

    // Not stored; cleared before every archive.
    int32_t m_nTransient = 0;
};

// Kinds without fields: the base word and their own version word.
#define KV_DETAL_PLAIN_KIND(cls)                                  \
    class cls : public CICDetalKindObject                         \
    {                                                             \
        KV_DECLARE_SERIAL(cls)                                    \
    public:                                                       \
        void Serialize(CArchive& ar) override;                    \
    };

KV_DETAL_PLAIN_KIND(CICDetalKindBorder)
KV_DETAL_PLAIN_KIND(CICDetalKindAnnotation)
KV_DETAL_PLAIN_KIND(CICDetalKindFixedPoint)
KV_DETAL_PLAIN_KIND(CICDetalKindStartCutPoint)
KV_DETAL_PLAIN_KIND(CICDetalKindBendPoint)
KV_DETAL_PLAIN_KIND(CICDetalKindCross)
KV_DETAL_PLAIN_KIND(CICDetalKindMarkCross)

#undef KV_DETAL_PLAIN_KIND

// Marking line. Style numbers below zero are markers: -1 the seam-allowance
// line, -4 a mark drawn as the outline, -5 the stretch line; positive ones
// select a marking-line style of the settings.
class CICDetalKindMark : public CICDetalKindObject
{
    KV_DECLARE_SERIAL(CICDetalKindMark)
public:
    enum : int16_t { STYLE_SEAM = -1, STYLE_OUTLINE = -4, STYLE_STRETCH = -5 };

    // The base word, then the style as a 16-bit word (no version word).
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICDetalKindObject* other) override;

    int16_t GetStyle() const { return m_nStyle; }
    void SetStyle(int16_t style) { m_nStyle = style; }

    int16_t m_nStyle = 1;
};

// Grain line. None of its fields is stored: a loaded or copied one has the
// defaults; the piece gives it its deviation when it updates.
class CICDetalKindBaseLine : public CICDetalKindObject
{
    KV_DECLARE_SERIAL(CICDetalKindBaseLine)
public:
    void Serialize(CArchive& ar) override;

    int32_t m_bShown = 1;
    int32_t m_bSecond = 0;
    CICGeomPoint m_pointA;
    CICGeomPoint m_pointB;
    double m_dDeviation = 0.0;
};

class CICDetalKindMatching : public CICDetalKindObject
{
    KV_DECLARE_SERIAL(CICDetalKindMatching)
public:
    // Base word, version word, the number.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICDetalKindObject* other) override;
    int IsSameKind(const CICDetalKindObject* other) const override;

    int32_t m_nNumber = 0;
};

class CICDetalKindCoupon : public CICDetalKindObject
{
    KV_DECLARE_SERIAL(CICDetalKindCoupon)
public:
    // Base word, version word, the text (wide), the number.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICDetalKindObject* other) override;
    int IsSameKind(const CICDetalKindObject* other) const override;

    void SetText(const QString& text) { m_strText = text; }
    const QString& GetText() const { return m_strText; }

    QString m_strText;
    int32_t m_nNumber = 0;
};

class CICDetalKindInscription : public CICDetalKindObject
{
    KV_DECLARE_SERIAL(CICDetalKindInscription)
public:
    // Base word, version word, the flag, the text (wide).
    void Serialize(CArchive& ar) override;
    int GetFlag() const override { return m_bFlag; }
    void CopyFrom(const CICDetalKindObject* other) override;
    int IsSameKind(const CICDetalKindObject* other) const override;

    void SetText(const QString& text) { m_strText = text; }
    const QString& GetText() const { return m_strText; }

    QString m_strText;
    int32_t m_bFlag = 0;
};
