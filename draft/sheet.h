#pragma once
// A drawing sheet of a draft (one tab): a rectangle in 0.1 mm on which the
// objects made after it lie, or the round sheet of a 3D scene, which draws
// coordinate axes in OpenGL views.

#include "draft/draftobject.h"

#include <cstdint>

// The sheet rectangle: x grows to the right, y downwards (top <= bottom).
// A sheet keeps its sides within kLimit of the origin, so that its width,
// its height and every difference of two sides fit an int.
struct CICSheetRect
{
    static constexpr int32_t kLimit = (int32_t(1) << 30) - 1;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 1;
    int32_t bottom = 1;
    bool operator==(const CICSheetRect&) const = default;
};

class CICSheet : public CICDraftObject
{
    KV_DECLARE_SERIAL(CICSheet)
public:
    CICSheet() = default;

    void CopyData(CICDataObject* source) override;
    void OnUpdateData(CICDataObject* object, int hint) override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void DrawGl(CICDrawVector* dv) override;
    QString GetInfoText() override;

    // Sides beyond CICSheetRect::kLimit (a point far away grew the sheet)
    // stop there.
    void SetRect(const CICSheetRect& rect);
    const CICSheetRect& GetRect() const { return m_rect; }
    void SetComment(const QString& text) { m_strComment = text; }
    const QString& GetComment() const { return m_strComment; }
    void SetRound(int round) { m_bRound = round; }
    int IsRound() const { return m_bRound; }
    void SetDiameter(double diameter) { m_dDiameter = diameter; }
    double GetDiameter() const { return m_dDiameter; }

private:
    CICSheetRect m_rect;
    QString m_strComment;
    int32_t m_bRound = 0;
    double m_dDiameter = 0.0;
};
