#pragma once
// The parts of a draw-parameter set: one draw-object kind, the paper scale,
// notches, the grain line, and the inscription blocks with their line-font
// parameters. Lengths are internal units (0.1 mm) unless said otherwise;
// colours are 0x00BBGGRR.

#include "platform/cobject.h"

#include <QString>
#include <cstdint>

class CICLineFont;
class CICLineFontList;

// Draw-object kinds: indexes into the kind array of a set.
enum eICDrawObjectKind : int {
    DRAWKIND_POINT = 0,
    DRAWKIND_LINE = 1,
    DRAWKIND_INTERMEDIATE_POINT = 2,
    DRAWKIND_PIECE_BORDER = 3,
    DRAWKIND_GRAIN_LINE = 4,
    DRAWKIND_BASTING = 5,
    DRAWKIND_DRILL = 6,
    DRAWKIND_NOTCH = 7,
    DRAWKIND_SLANT_NOTCH = 8,
    DRAWKIND_ALIGNMENT = 9,
    DRAWKIND_PIECE_ANNOTATION = 10,
    DRAWKIND_INSCRIPTION = 11,
    DRAWKIND_GENERAL_ANNOTATION = 12,
    DRAWKIND_COUNT = 13
};

class CICDrawObjectParam : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawObjectParam)
public:
    CICDrawObjectParam() = default;
    CICDrawObjectParam(const CICDrawObjectParam&) = default;
    CICDrawObjectParam& operator=(const CICDrawObjectParam&) = default;
    bool operator==(const CICDrawObjectParam& o) const;

    void Serialize(CArchive& ar) override;

    double m_dLineWidth = 0.0;   // mm
    double m_dSize = 10.0;
    uint32_t m_crColour = 0;
    int m_bDrawn = 1;
    int m_nPen = 1;
};

class CICDrawScaleParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawScaleParams)
public:
    enum Mode { ModeFixed = 0, ModeOriginal = 1, ModeBySize = 2 };

    CICDrawScaleParams() = default;
    CICDrawScaleParams(const CICDrawScaleParams&) = default;
    CICDrawScaleParams& operator=(const CICDrawScaleParams&) = default;
    bool operator==(const CICDrawScaleParams& o) const;

    void Serialize(CArchive& ar) override;

    int m_bGroupShown = 0;
    int m_nMode = ModeOriginal;
    double m_dFixedScale = 1.0;  // 0..100
    double m_dLength = 1690.0;   // mm
    double m_dWidth = 2570.0;    // mm
};

class CICDrawCleaveParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawCleaveParams)
public:
    CICDrawCleaveParams() = default;
    CICDrawCleaveParams(const CICDrawCleaveParams&) = default;
    CICDrawCleaveParams& operator=(const CICDrawCleaveParams&) = default;
    bool operator==(const CICDrawCleaveParams& o) const;

    void Serialize(CArchive& ar) override;

    int m_bFixedSlantLength = 0;
    int m_bWideNotch = 0;
    double m_dBaseWidth = 0.0;
    double m_dEndWidth = 0.0;
    double m_dNotchCrossbar = 0.0;
    double m_dSlantNotchCrossbar = 0.0;
};

class CICDrawBaseLineParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawBaseLineParams)
public:
    CICDrawBaseLineParams() = default;
    CICDrawBaseLineParams(const CICDrawBaseLineParams&) = default;
    CICDrawBaseLineParams& operator=(const CICDrawBaseLineParams&) = default;
    bool operator==(const CICDrawBaseLineParams& o) const;

    void Serialize(CArchive& ar) override;

    double m_dIndent = 0.0;             // % of the piece, 0..100
    int m_bExtendToBorder = 0;
    int m_bDrawDeviation = 0;
    double m_dDeviationLength = 100.0;  // % of the grain line, 0..100
};

class CICLineFontParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICLineFontParams)
public:
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2, AlignJustify = 3 };

    // The font is the first of the current font list.
    CICLineFontParams();
    CICLineFontParams(const CICLineFontParams&) = default;
    CICLineFontParams& operator=(const CICLineFontParams&) = default;
    // Compares the stored values (not the font).
    bool operator==(const CICLineFontParams& o) const;

    // The font pointer is not stored.
    void Serialize(CArchive& ar) override;

    int m_nMaxHeight = 50;
    int m_nMinHeight = 20;
    int m_nRise = 10;
    double m_dSlant = 0.0;      // degrees
    int m_nAlignment = AlignLeft;
    CICLineFont* m_pFont = nullptr;   // owned by the font list
};

class CICDrawInscriptionParams : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawInscriptionParams)
public:
    enum StripMode { StripCommon = 0, StripEach = 1, StripNameOnly = 2 };
    enum Placement { PlaceTop = 0, PlaceLeft = 1, PlaceBottom = 2, PlaceRight = 3 };

    CICDrawInscriptionParams() = default;
    CICDrawInscriptionParams(const CICDrawInscriptionParams&) = default;
    CICDrawInscriptionParams& operator=(const CICDrawInscriptionParams&) = default;
    bool operator==(const CICDrawInscriptionParams& o) const;

    void Serialize(CArchive& ar) override;

    // Binds the font of m_strFontName from the fonts folder, sharing the
    // font objects of the list (null: the current list); 1 if bound. A name
    // that is refused or does not load leaves the block on an empty font.
    int LoadFont(CICLineFontList* list = nullptr);
    CICLineFont* GetFont() const { return m_fontParams.m_pFont; }

    int m_nStripMode = StripCommon;
    int m_bIndependentOfRotation = 0;
    int m_bPlacementShown = 0;
    int m_bUpsideDown = 0;
    int m_nPlacement = PlaceTop;
    int m_bFontInPieceScale = 1;
    QString m_strTemplate;
    QString m_strFontName = QStringLiteral("ZEV2AVA");
    CICLineFontParams m_fontParams;
};
