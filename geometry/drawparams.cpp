/*
 * Holds the built-in defaults for ten drawing purposes and moves a parameter set to and from an
 * archive. A set starts with values common to all purposes, and one row of a constant table is
 * then laid over them wherever the row has a value to give. Storing writes the newest layout;
 * loading follows the version number at the front and settles what older layouts lack. Write and
 * Read must name the members in the same order, because the stream carries no tags to find them
 * by.
 */
#include "geometry/drawparams.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "platform/storedcounts.h"

#include <algorithm>

KV_IMPLEMENT_DYNCREATE(CICDrawParams, CObject)

namespace {

// Indexed by kind, so a new kind needs its colour at the matching position; an entry left out
// would become 0.
const uint32_t kKindColours[DRAWKIND_COUNT] = {
    0x000000, 0x000000, 0xFF8080, 0x0000FF, 0xFF0000, 0x4080FF, 0x0000FF,
    0x0000FF, 0x0000FF, 0x4080FF, 0x4080FF, 0x4080FF, 0x000000,
};

// Bytes of one stored kind: version, size, colour, drawn, pen, width.
constexpr int kStoredKindBytes = 2 + 8 + 4 + 4 + 4 + 8;

// One row of the table below. A field marked with a "record default" value makes
// ApplyPurposeDefaults skip its assignment, so the member stays as it was.
struct PurposeDefaults
{
    int penNumbers, monochrome, bezier, sizeFollowsScale;
    double curveStep, notchSize, drillSize;
    int backgroundShown;      // -1: record default
    int scaleGroup, scaleMode;  // -1: record default
    double length, width;     // 0: record default
};

// Rows go by set index, the same number that is added to SET_NAME_FIRST_ID; reordering them would
// pair names with other purposes' values.
const PurposeDefaults kPurposes[CICDrawParams::SET_COUNT] = {
    {0, 0, 0, 0, 1.0, 30.0, 50.0, 1, -1, -1, 0, 0},
    {0, 0, 1, 0, 1.0, 30.0, 50.0, 1, -1, -1, 0, 0},
    {0, 0, 0, 1, 1.0, 70.0, 100.0, -1, 1, 0, 2040, 2800},
    {0, 0, 0, 1, 1.0, 70.0, 100.0, -1, 1, 0, 2800, 2040},
    {1, 1, 0, 1, 50.0, 70.0, 100.0, -1, 1, 0, 2040, 2800},
    {1, 1, 0, 1, 50.0, 70.0, 100.0, -1, 1, 0, 2800, 2040},
    {0, 0, 0, 1, 10.0, 70.0, 100.0, 1, 1, 2, 1700, 2560},
    {0, 0, 1, 1, 10.0, 70.0, 100.0, 1, 1, 2, 2560, 1700},
    {1, 1, 0, 1, 50.0, 70.0, 100.0, -1, 1, 0, 2040, 2800},
    {1, 1, 0, 1, 50.0, 70.0, 100.0, -1, 1, 0, 2800, 2040},
};

} // namespace

// A negative additionalKinds counts as 0, so the built-in kinds exist before the body indexes
// them.
CICDrawParams::CICDrawParams(int additionalKinds)
    : m_kinds(size_t(DRAWKIND_COUNT + std::max(additionalKinds, 0)))
{
    m_generalAnnotation.m_strTemplate =
        QStringLiteral("%FILENAME% Ширина:%WIDTH%%UNIT% Длина:%LENGTH%%UNIT%");
    m_pieceAnnotation.m_strTemplate =
        QStringLiteral("%DETAL% %AMOUNT%дет %MODEL% @%PARM1%-%PARM2%@ %CLASS%");
    m_pieceAnnotation.m_fontParams.m_nAlignment = CICLineFontParams::AlignJustify;
    m_kinds[DRAWKIND_INTERMEDIATE_POINT].m_bDrawn = 0;
    SetDefaultColours();
}

CICDrawParams CICDrawParams::MakeDefaultSet(int index, int additionalKinds)
{
    CICDrawParams set(additionalKinds);
    set.ApplyPurposeDefaults(index);
    return set;
}

// Overlays values and does not reset the rest, which is why MakeDefaultSet calls it on a fresh
// set. Index 3, for example, gives name id 4294 + 3 = 4297, length 2800 and width 2040, and leaves
// m_bBackgroundShown alone.
void CICDrawParams::ApplyPurposeDefaults(int index)
{
    if (index < 0 || index >= SET_COUNT)
        return;
    const PurposeDefaults& d = kPurposes[index];
    m_nNameId = int(SET_NAME_FIRST_ID) + index;
    m_strName = kv::LoadStr(SET_NAME_FIRST_ID + unsigned(index));
    m_bPenNumbers = d.penNumbers;
    m_bMonochrome = d.monochrome;
    m_bBezier = d.bezier;
    m_bLineWidths = 1;
    m_bSizeFollowsScale = d.sizeFollowsScale;
    m_dCurveStep = d.curveStep;
    m_kinds[DRAWKIND_NOTCH].m_dSize = d.notchSize;
    m_kinds[DRAWKIND_DRILL].m_dSize = d.drillSize;
    m_kinds[DRAWKIND_GENERAL_ANNOTATION].m_bDrawn = 0;
    if (d.backgroundShown >= 0)
        m_bBackgroundShown = d.backgroundShown;
    if (d.scaleGroup >= 0) {
        m_scale.m_bGroupShown = d.scaleGroup;
        m_scale.m_dFixedScale = 1.0;
    }
    if (d.scaleMode >= 0)
        m_scale.m_nMode = d.scaleMode;
    // The length decides for both dimensions, so a row cannot set a width by itself.
    if (d.length > 0) {
        m_scale.m_dLength = d.length;
        m_scale.m_dWidth = d.width;
    }
}

void CICDrawParams::SetDefaultColours()
{
    m_nCommonPen = 1;
    m_crCommon = 0x000000;
    m_crBackground = 0xFFFFFF;
    m_crDisplay = 0xFFFFFF;
    m_bDrawGeneratrices = 1;
    // Kinds beyond the table, those from additionalKinds, keep the colour they have.
    for (int i = 0; i < DRAWKIND_COUNT && i < GetKindCount(); ++i)
        m_kinds[size_t(i)].m_crColour = kKindColours[i];
}

void CICDrawParams::CopyFrom(const CICDrawParams& other)
{
    if (&other == this)
        return;
    // The defaulted assignment overwrites these two flags as well, so they are saved before it and
    // put back after it.
    const int backgroundShown = m_bBackgroundShown;
    const int displayShown = m_bDisplayColourShown;
    *this = other;
    m_bBackgroundShown = backgroundShown;
    m_bDisplayColourShown = displayShown;
}

void CICDrawParams::SetAllKindColours(uint32_t colour)
{
    if (m_bMonochrome)
        return;
    for (CICDrawObjectParam& kind : m_kinds)
        kind.m_crColour = colour;
}

CICDrawObjectParam& CICDrawParams::GetKind(int kind)
{
    if (kind < 0 || kind >= GetKindCount())
        throw CInvalidArgException();
    return m_kinds[size_t(kind)];
}

const CICDrawObjectParam& CICDrawParams::GetKind(int kind) const
{
    if (kind < 0 || kind >= GetKindCount())
        throw CInvalidArgException();
    return m_kinds[size_t(kind)];
}

int CICDrawParams::LoadFonts(CICLineFontList* list)
{
    // Adding the counts runs each of the three calls, whatever the others return.
    return m_pieceAnnotation.LoadFont(list) + m_inscriptions.LoadFont(list) + m_generalAnnotation.LoadFont(list);
}

// ---------------------------------------------------------------------------

void CICDrawParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Write(ar);
    } else {
        // Read into a copy so that a damaged archive changes nothing.
        CICDrawParams loaded(*this);
        // The copy starts from the present values, so members that the archive does not hold, such
        // as m_dMaxStraightStep, survive a load.
        loaded.Read(ar);
        *this = loaded;
    }
}

// The parts after the kinds, the same both ways (each has its own version).
void CICDrawParams::SerializeParts(CArchive& ar)
{
    m_scale.Serialize(ar);
    m_cleave.Serialize(ar);
    m_baseLine.Serialize(ar);
    m_pieceAnnotation.Serialize(ar);
    m_inscriptions.Serialize(ar);
    m_generalAnnotation.Serialize(ar);
}

void CICDrawParams::Write(CArchive& ar)
{
    // The name goes out as its id alone, and Read looks the text up again. The casts fix the
    // stored width of each int at four bytes.
    ar << VERSION << int32_t(m_nNameId) << int32_t(m_bPenNumbers) << int32_t(m_bMonochrome) << m_dCurveStep
       << int32_t(m_nReserved1) << int32_t(m_nReserved2) << int32_t(m_bSizeFollowsScale) << int32_t(m_bLineWidths)
       << int32_t(m_bBezier) << m_crBackground << m_crCommon << int32_t(m_nCommonPen) << m_dCommonLineWidth
       << int32_t(m_bColourByProduct) << int32_t(m_bFillPieces) << int32_t(m_kinds.size());
    for (CICDrawObjectParam& kind : m_kinds)
        kind.Serialize(ar);
    SerializeParts(ar);
    ar << m_dwFlags << m_crDisplay << int32_t(m_bDrawGeneratrices) << m_dMaxStep << m_dSmoothnessAngle
       << m_dCloseNotchDistance;
}

void CICDrawParams::Read(CArchive& ar)
{
    uint16_t version = 0;
    ar >> version;
    // Older archives carry the name as text; m_nNameId then keeps its present value.
    if (version >= 2) {
        ar >> m_nNameId;
        m_strName = kv::LoadStr(unsigned(m_nNameId));
    } else {
        ar >> m_strName;
    }
    ar >> m_bPenNumbers >> m_bMonochrome >> m_dCurveStep >> m_nReserved1 >> m_nReserved2 >> m_bSizeFollowsScale
        >> m_bLineWidths >> m_bBezier >> m_crBackground >> m_crCommon >> m_nCommonPen >> m_dCommonLineWidth
        >> m_bColourByProduct >> m_bFillPieces;
    int32_t count = 0;
    ar >> count;
    // The count comes from the archive, so it is checked against the 30 bytes of a stored kind
    // before it sizes the array.
    kv::CheckStoredCount(ar, count, kStoredKindBytes);
    // The array grows but does not shrink: with 13 kinds held and 10 stored, the last three keep
    // their present values.
    if (size_t(count) > m_kinds.size())
        m_kinds.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_kinds[size_t(i)].Serialize(ar);
    SerializeParts(ar);
    if (version >= 3)
        ar >> m_dwFlags;
    else
        m_dwFlags = 0;
    // For versions below 4 both members keep the values that the copy brought along.
    if (version >= 4)
        ar >> m_crDisplay >> m_bDrawGeneratrices;
    if (version >= 5) {
        ar >> m_dMaxStep >> m_dSmoothnessAngle;
    } else {
        // Before version 5 there was one step, so it serves as the largest step too.
        m_dMaxStep = m_dCurveStep;
        m_dSmoothnessAngle = 1.0;
    }
    if (version >= 6)
        ar >> m_dCloseNotchDistance;
    else
        m_dCloseNotchDistance = 10.0;
}
