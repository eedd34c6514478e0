#pragma once
// A draw-parameter set: how a drawing is rendered for one purpose (window,
// printing, plotter, picture export, HPGL export) of the draft or the model
// view. The settings hold ten of them.

#include "platform/cobject.h"
#include "geometry/drawparamparts.h"

#include <QString>
#include <cstdint>
#include <vector>

class CICDrawParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawParams)
public:
    // Flag bits of m_dwFlags.
    enum : uint32_t {
        FLAG_POINT_NUMBER = 1u << 0,
        FLAG_UNIFORM_CURVE_STEP = 1u << 1,
        FLAG_STEP_BY_CURVATURE = 1u << 2,
        FLAG_SLANT_NOTCH_IN_CONTOUR = 1u << 3,
        FLAG_NOTCH_IN_CONTOUR = 1u << 4,
        FLAG_CLOSE_NOTCH_REMOVAL = 1u << 5,
        FLAG_NOTCH_TWICE = 1u << 6,
        FLAG_TRANSLATE_INSCRIPTIONS = 1u << 7,
        FLAG_BMP_EXPORT_SPLIT = 1u << 8,
        FLAG_SKIP_NESTED_PIECES = 1u << 9,
        FLAG_REFUSE_OVERLAPPING_LAYOUT = 1u << 10,
        FLAG_WIDE_SLANT_NOTCH = 1u << 11,
    };

    // The number of draw-parameter sets of the settings and the first id of
    // their names in the string table.
    static constexpr int SET_COUNT = 10;
    static constexpr unsigned SET_NAME_FIRST_ID = 4294;
    static constexpr uint16_t VERSION = 6;

    // The record defaults with 13 + additionalKinds kinds, default colours.
    explicit CICDrawParams(int additionalKinds = 0);
    CICDrawParams(const CICDrawParams&) = default;
    CICDrawParams& operator=(const CICDrawParams&) = default;

    // The defaults that the settings give set `index` (0..9) for its
    // purpose, with its name; the record defaults for other indexes.
    static CICDrawParams MakeDefaultSet(int index, int additionalKinds = 0);
    void ApplyPurposeDefaults(int index);

    void SetDefaultColours();
    // Every member but the two "shown" flags of the background and display
    // colours; the font pointers of the inscription blocks too.
    void CopyFrom(const CICDrawParams& other);
    // Every kind takes the colour, unless the set is monochrome.
    void SetAllKindColours(uint32_t colour);

    // Version 6; reads every older version. A damaged archive throws and
    // leaves the set as it was.
    void Serialize(CArchive& ar) override;

    // Binds the fonts of the three inscription blocks; the number bound.
    int LoadFonts(CICLineFontList* list = nullptr);

    // Kinds; an index outside the array throws CInvalidArgException.
    int GetKindCount() const { return int(m_kinds.size()); }
    CICDrawObjectParam& GetKind(int kind);
    const CICDrawObjectParam& GetKind(int kind) const;
    bool IsKindDrawn(int kind) const { return GetKind(kind).m_bDrawn != 0; }
    double GetKindSize(int kind) const { return GetKind(kind).m_dSize; }
    double GetKindLineWidth(int kind) const { return GetKind(kind).m_dLineWidth; }
    uint32_t GetKindColour(int kind) const { return GetKind(kind).m_crColour; }
    int GetKindPen(int kind) const { return GetKind(kind).m_nPen; }
    void SetKindDrawn(int kind, bool drawn) { GetKind(kind).m_bDrawn = drawn ? 1 : 0; }
    void SetKindSize(int kind, double size) { GetKind(kind).m_dSize = size; }
    void SetKindLineWidth(int kind, double width) { GetKind(kind).m_dLineWidth = width; }
    void SetKindColour(int kind, uint32_t colour) { GetKind(kind).m_crColour = colour; }
    void SetKindPen(int kind, int pen) { GetKind(kind).m_nPen = pen; }

    bool IsPointNumberShown() const { return HasFlag(FLAG_POINT_NUMBER); }
    void SetPointNumberShown(bool on) { SetFlag(FLAG_POINT_NUMBER, on); }
    bool IsUniformCurveStep() const { return HasFlag(FLAG_UNIFORM_CURVE_STEP); }
    void SetUniformCurveStep(bool on) { SetFlag(FLAG_UNIFORM_CURVE_STEP, on); }
    bool IsStepByCurvature() const { return HasFlag(FLAG_STEP_BY_CURVATURE); }
    void SetStepByCurvature(bool on) { SetFlag(FLAG_STEP_BY_CURVATURE, on); }
    bool IsSlantNotchInContour() const { return HasFlag(FLAG_SLANT_NOTCH_IN_CONTOUR); }
    void SetSlantNotchInContour(bool on) { SetFlag(FLAG_SLANT_NOTCH_IN_CONTOUR, on); }
    bool IsNotchInContour() const { return HasFlag(FLAG_NOTCH_IN_CONTOUR); }
    void SetNotchInContour(bool on) { SetFlag(FLAG_NOTCH_IN_CONTOUR, on); }
    bool IsCloseNotchRemoval() const { return HasFlag(FLAG_CLOSE_NOTCH_REMOVAL); }
    void SetCloseNotchRemoval(bool on) { SetFlag(FLAG_CLOSE_NOTCH_REMOVAL, on); }
    bool IsNotchDrawnTwice() const { return HasFlag(FLAG_NOTCH_TWICE); }
    void SetNotchDrawnTwice(bool on) { SetFlag(FLAG_NOTCH_TWICE, on); }
    bool IsInscriptionTranslated() const { return HasFlag(FLAG_TRANSLATE_INSCRIPTIONS); }
    void SetInscriptionTranslated(bool on) { SetFlag(FLAG_TRANSLATE_INSCRIPTIONS, on); }
    bool IsBmpExportSplit() const { return HasFlag(FLAG_BMP_EXPORT_SPLIT); }
    void SetBmpExportSplit(bool on) { SetFlag(FLAG_BMP_EXPORT_SPLIT, on); }
    bool IsNestedPieceSkipped() const { return HasFlag(FLAG_SKIP_NESTED_PIECES); }
    void SetNestedPieceSkipped(bool on) { SetFlag(FLAG_SKIP_NESTED_PIECES, on); }
    bool IsOverlappingLayoutRefused() const { return HasFlag(FLAG_REFUSE_OVERLAPPING_LAYOUT); }
    void SetOverlappingLayoutRefused(bool on) { SetFlag(FLAG_REFUSE_OVERLAPPING_LAYOUT, on); }
    bool IsWideSlantNotch() const { return HasFlag(FLAG_WIDE_SLANT_NOTCH); }
    void SetWideSlantNotch(bool on) { SetFlag(FLAG_WIDE_SLANT_NOTCH, on); }

    uint32_t m_dwFlags = 0;
    int m_bSpare = 1;                 // copied, not stored
    int m_bPieceOptionsShown = 0;
    int m_bColourByProduct = 0;
    int m_bFillPieces = 0;
    int m_bBackgroundShown = 0;       // not copied by CopyFrom
    int m_bDisplayColourShown = 0;    // not copied by CopyFrom
    int m_bDrawGeneratrices = 1;
    double m_dCommonLineWidth = 0.0;  // mm
    int m_nCommonPen = 1;
    uint32_t m_crCommon = 0x000000;
    uint32_t m_crBackground = 0xFFFFFF;
    uint32_t m_crDisplay = 0xFFFFFF;
    int m_bBezier = 0;
    int m_bSizeFollowsScale = 0;
    int m_bLineWidths = 0;
    int m_bPenNumbers = 0;
    int m_bMonochrome = 0;
    double m_dCurveStep = 1.0;        // kernel units (0.1 mm), as the settings store it
    double m_dMaxStep = 1.0;          // 0.1 mm
    double m_dMaxStraightStep = 0.0;  // 0.1 mm; copied, not in the archive
    double m_dCloseNotchDistance = 10.0;
    double m_dSmoothnessAngle = 1.0;  // degrees
    int m_nReserved1 = 0;             // kept in the archive and copied
    int m_nReserved2 = 0;
    CICDrawScaleParams m_scale;
    CICDrawCleaveParams m_cleave;
    CICDrawInscriptionParams m_generalAnnotation;
    CICDrawInscriptionParams m_pieceAnnotation;
    CICDrawInscriptionParams m_inscriptions;
    CICDrawBaseLineParams m_baseLine;
    QString m_strName;
    int m_nNameId = 0;
    std::vector<CICDrawObjectParam> m_kinds;

private:
    bool HasFlag(uint32_t bit) const { return (m_dwFlags & bit) != 0; }
    void SetFlag(uint32_t bit, bool on) { m_dwFlags = on ? (m_dwFlags | bit) : (m_dwFlags & ~bit); }
    void Read(CArchive& ar);
    void Write(CArchive& ar);
    void SerializeParts(CArchive& ar);
};
