/*
 * Compares and archives the parts of a draw-parameter set and binds inscription blocks to line
 * fonts. Each Serialize puts a two-byte version before its fields, and loading repeats the storing
 * order, with fixed values for fields that an older version lacks. Font pointers are not archived:
 * a loaded block keeps the pointer it had until LoadFont looks up its font name in the list, which
 * owns the fonts that blocks share.
 */
#include "geometry/drawparamparts.h"

#include "platform/archive.h"
#include "geometry/linefont.h"
#include "geometry/linefontlist.h"

#include <memory>

KV_IMPLEMENT_DYNCREATE(CICDrawObjectParam, CObject)
KV_IMPLEMENT_DYNCREATE(CICDrawScaleParams, CObject)
KV_IMPLEMENT_DYNCREATE(CICDrawCleaveParams, CObject)
KV_IMPLEMENT_DYNCREATE(CICDrawBaseLineParams, CObject)
KV_IMPLEMENT_DYNCREATE(CICLineFontParams, CObject)
KV_IMPLEMENT_DYNCREATE(CICDrawInscriptionParams, CObject)

// ---------------------------------------------------------------------------

bool CICDrawObjectParam::operator==(const CICDrawObjectParam& o) const
{
    // Doubles are compared exactly here and in the other parts, so a difference in the last bit
    // already counts as a change.
    return m_dLineWidth == o.m_dLineWidth && m_dSize == o.m_dSize && m_crColour == o.m_crColour
           && m_bDrawn == o.m_bDrawn && m_nPen == o.m_nPen;
}

void CICDrawObjectParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << m_dSize << m_crColour << int32_t(m_bDrawn) << int32_t(m_nPen) << m_dLineWidth;
    } else {
        uint16_t version = 0;
        // The version is read only to step past it; the same five fields follow whatever it holds.
        // Their order is that of the stream, not of the class, with the line width last.
        ar >> version >> m_dSize >> m_crColour >> m_bDrawn >> m_nPen >> m_dLineWidth;
    }
}

// ---------------------------------------------------------------------------

bool CICDrawScaleParams::operator==(const CICDrawScaleParams& o) const
{
    return m_bGroupShown == o.m_bGroupShown && m_nMode == o.m_nMode && m_dFixedScale == o.m_dFixedScale
           && m_dLength == o.m_dLength && m_dWidth == o.m_dWidth;
}

void CICDrawScaleParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_bGroupShown) << int32_t(m_nMode) << m_dFixedScale << m_dLength << m_dWidth;
    } else {
        uint16_t version = 0;
        ar >> version >> m_bGroupShown >> m_nMode >> m_dFixedScale >> m_dLength >> m_dWidth;
    }
}

// ---------------------------------------------------------------------------

bool CICDrawCleaveParams::operator==(const CICDrawCleaveParams& o) const
{
    return m_bFixedSlantLength == o.m_bFixedSlantLength && m_bWideNotch == o.m_bWideNotch
           && m_dBaseWidth == o.m_dBaseWidth && m_dEndWidth == o.m_dEndWidth
           && m_dNotchCrossbar == o.m_dNotchCrossbar && m_dSlantNotchCrossbar == o.m_dSlantNotchCrossbar;
}

void CICDrawCleaveParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_bFixedSlantLength) << int32_t(m_bWideNotch) << m_dBaseWidth << m_dEndWidth
           << m_dNotchCrossbar << m_dSlantNotchCrossbar;
    } else {
        uint16_t version = 0;
        ar >> version >> m_bFixedSlantLength >> m_bWideNotch >> m_dBaseWidth >> m_dEndWidth >> m_dNotchCrossbar
            >> m_dSlantNotchCrossbar;
    }
}

// ---------------------------------------------------------------------------

bool CICDrawBaseLineParams::operator==(const CICDrawBaseLineParams& o) const
{
    return m_dIndent == o.m_dIndent && m_bExtendToBorder == o.m_bExtendToBorder
           && m_bDrawDeviation == o.m_bDrawDeviation && m_dDeviationLength == o.m_dDeviationLength;
}

void CICDrawBaseLineParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(2) << int32_t(m_bExtendToBorder) << m_dIndent << int32_t(m_bDrawDeviation) << m_dDeviationLength;
    } else {
        uint16_t version = 0;
        ar >> version >> m_bExtendToBorder >> m_dIndent;
        // A version 1 record ends after the indent, so the deviation fields are set explicitly
        // instead of keeping what the object held before. Stored values 1 and 5.0 load as extended
        // to the border, indent 5, no deviation, length 100.
        if (version >= 2) {
            ar >> m_bDrawDeviation >> m_dDeviationLength;
        } else {
            m_bDrawDeviation = 0;
            m_dDeviationLength = 100.0;
        }
    }
}

// ---------------------------------------------------------------------------

CICLineFontParams::CICLineFontParams()
    : m_pFont(CICLineFontList::Current().GetAt(0))
{
}

bool CICLineFontParams::operator==(const CICLineFontParams& o) const
{
    return m_nMaxHeight == o.m_nMaxHeight && m_nMinHeight == o.m_nMinHeight && m_nRise == o.m_nRise
           && m_dSlant == o.m_dSlant && m_nAlignment == o.m_nAlignment;
}

void CICLineFontParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version goes out as two raw bytes, low byte first, which makes it 1.
        const unsigned char version[2] = {1, 0};
        ar.Write(version, 2);
        ar << int32_t(m_nMaxHeight) << int32_t(m_nMinHeight) << int32_t(m_nRise) << m_dSlant << int32_t(m_nAlignment);
    } else {
        unsigned char version[2];
        ar.ReadExact(version, 2);
        ar >> m_nMaxHeight >> m_nMinHeight >> m_nRise >> m_dSlant >> m_nAlignment;
    }
}

// ---------------------------------------------------------------------------

bool CICDrawInscriptionParams::operator==(const CICDrawInscriptionParams& o) const
{
    // The font takes part by name only, since comparing m_fontParams ignores the pointer: blocks
    // with equal settings are equal even when just one of them has its font bound.
    return m_nStripMode == o.m_nStripMode && m_bIndependentOfRotation == o.m_bIndependentOfRotation
           && m_bPlacementShown == o.m_bPlacementShown && m_bUpsideDown == o.m_bUpsideDown
           && m_nPlacement == o.m_nPlacement && m_bFontInPieceScale == o.m_bFontInPieceScale
           && m_strTemplate == o.m_strTemplate && m_strFontName == o.m_strFontName
           && m_fontParams == o.m_fontParams;
}

void CICDrawInscriptionParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(3) << m_strTemplate << m_strFontName << int32_t(m_bFontInPieceScale)
           << int32_t(m_bPlacementShown) << int32_t(m_nPlacement) << int32_t(m_bUpsideDown)
           << int32_t(m_bIndependentOfRotation) << int32_t(m_nStripMode);
    } else {
        uint16_t version = 0;
        ar >> version >> m_strTemplate >> m_strFontName >> m_bFontInPieceScale >> m_bPlacementShown >> m_nPlacement
            >> m_bUpsideDown;
        // Both are reset before the version tests: version 1 leaves both at 0, version 2 reads the
        // rotation flag only, version 3 reads both.
        m_bIndependentOfRotation = 0;
        m_nStripMode = 0;
        if (version >= 2)
            ar >> m_bIndependentOfRotation;
        if (version >= 3)
            ar >> m_nStripMode;
    }
    // The font parameters come last in both directions and carry a version of their own. A new
    // field of the block therefore belongs before this call, behind a test for a higher version.
    m_fontParams.Serialize(ar);
}

namespace {

// A font that cannot be bound leaves the block on an empty font of its own,
// so it draws nothing; the list's first font stays free for the next block
// instead of later taking another block's font under this one.
int BindEmptyFont(CICLineFontList& fonts, CICLineFont*& font)
{
    // A font without path and glyphs that is not the list's first is kept, so repeated failures do
    // not add another font each time. Null, the first font or one with contents is replaced by a
    // new entry.
    const bool ownEmpty = font && font != fonts.GetAt(0) && font->GetPath().isEmpty() && font->GetGlyphCount() == 0;
    if (!ownEmpty)
        font = fonts.Add(std::make_unique<CICLineFont>());
    return 0;
}

} // namespace

// Resolves the name to a path, then takes the first that applies: fill the current font if it has
// no path, keep it if its path matches, share a listed font with that path, or add a new one.
int CICDrawInscriptionParams::LoadFont(CICLineFontList* list)
{
    CICLineFontList& fonts = list ? *list : CICLineFontList::Current();
    // A reference to the pointer, so BindEmptyFont and the assignments below rebind the block
    // itself.
    CICLineFont*& font = m_fontParams.m_pFont;
    QString path;
    if (!fonts.GetFontPath(m_strFontName, path))
        return BindEmptyFont(fonts, font);
    // Loading happens in place, so every block pointing at this font gets it too. Two new blocks
    // with the same name both start on the list's first font; once the first block has loaded it,
    // the second finds the path equal and returns 1 without loading.
    if (font && font->GetPath().isEmpty())
        return fonts.LoadFontFile(*font, path) ? 1 : BindEmptyFont(fonts, font);
    if (font && font->GetPath() == path)
        return 1;
    if (CICLineFont* shared = fonts.FindByPath(path)) {
        font = shared;
        return 1;
    }
    // The current font may serve other blocks, so a different path gets its own object instead of
    // being loaded over it. The list takes ownership before the load, and the block points at the
    // new font whatever the load returns.
    font = fonts.Add(std::make_unique<CICLineFont>());
    return fonts.LoadFontFile(*font, path);
}
