/*
 * Keeps a stroke font as two parallel lists, a record of advance and height and a list of points
 * per glyph, and moves it between files and callers. A point whose x equals the pen-up, octant or
 * bulge value is a marker in the stroke list, not a position. The binary and text readers fill a
 * fresh font and hand it over through TakeContent once it is complete, while the shape import
 * clears this font and builds the glyphs in place by running their drawing commands. Lookups by
 * character go through GlyphIndex; the editing methods take the glyph index itself. Both lists
 * must be resized together, because one index serves both.
 */
#include "geometry/linefont.h"

#include "geometry/dpoint.h"
#include "geometry/planarmath.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/storedcounts.h"
#include "platform/textfiles.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

KV_IMPLEMENT_DYNCREATE(CICLineFont, CObject)

namespace {

enum : unsigned { IDS_BAD_FONT_FILE = 2025 };

const char kSignature[] = "kvfnt";
// Version 1 files store no glyph count, so ReadBinary takes this one for them.
constexpr int kGlyphsOfVersion1 = 257;
// Shape numbers beyond the UTF-16 range could never be looked up.
constexpr long kMaxShapeGlyph = 0xFFFF;

// Sums of values read from files stay in range instead of overflowing.
int Saturate(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

QPoint AddSaturated(QPoint a, long long dx, long long dy)
{
    // The sums are formed in long long because dx and dy are, so two int-sized values cannot
    // overflow before they are clamped.
    return QPoint(Saturate(a.x() + dx), Saturate(a.y() + dy));
}

// A header value of the shape file times 10, in range.
int TimesTen(long v)
{
    // Clamping comes before the multiplication as well, so the product fits long long even where
    // long has 64 bits: 300000000 becomes 3000000000 and is then cut to 2147483647.
    return Saturate(std::clamp<long long>(v, INT_MIN, INT_MAX) * 10);
}

} // namespace

// ---------------------------------------------------------------------------
// Binary form

int CICLineFont::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    CArchive ar(&file, CArchive::load, path);
    if (!ReadBinary(ar))
        return 0;
    // The path changes only after the content has been taken, so a refused file leaves the old
    // path with the old glyphs.
    m_strPath = path;
    return 1;
}

int CICLineFont::Store(const QString& path) const
{
    return kv::WriteFileAtomically(path, [this, &path](QIODevice& device) {
        CArchive ar(&device, CArchive::store, path);
        WriteBinary(ar);
        // Flushed within the callback, so that buffered bytes reach the device before
        // WriteFileAtomically goes on with the file.
        ar.Flush();
    }) ? 1 : 0;
}

void CICLineFont::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteBinary(ar);
    else
        ReadBinary(ar);
}

// The order is the file format and must match ReadBinary: signature, version, metrics, name, glyph
// count, then the records of all glyphs, then the points of all glyphs. The version written is 2
// whatever version this font was read from, which is why the count is always stored.
void CICLineFont::WriteBinary(CArchive& ar) const
{
    ar.Write(kSignature, 5);
    ar << uint16_t(2);
    ar << int32_t(m_nPenUp) << int32_t(m_nUnitsPerHeight) << int32_t(m_nDescent);
    ar << m_strName;
    ar << int32_t(m_glyphs.size());
    for (const GlyphRecord& r : m_records)
        ar << r.advance << r.height;
    for (const auto& points : m_glyphs) {
        ar << int32_t(points.size());
        for (const QPoint& p : points)
            ar << int32_t(p.x()) << int32_t(p.y());
    }
}

// Reads into a fresh font and takes its content only when the whole file
// was read, so a refused or damaged file leaves this font as it was.
bool CICLineFont::ReadBinary(CArchive& ar)
{
    char signature[5] = {};
    // The array has no terminating null, so its length is passed explicitly. Upper and lower case
    // are both accepted.
    if (ar.Read(signature, 5) != 5 || QByteArray(signature, 5).compare(kSignature, Qt::CaseInsensitive) != 0) {
        kv::MessageBoxId(IDS_BAD_FONT_FILE);
        return false;
    }
    CICLineFont fresh;
    // These settings are not in the file. The threshold has to be in place before the glyph count
    // is compared with it below; TakeContent does not hand them back, so this font keeps its own.
    fresh.m_nOctant = m_nOctant;
    fresh.m_nBulge = m_nBulge;
    fresh.m_nModes = m_nModes;
    fresh.m_nRemapStart = m_nRemapStart;
    fresh.m_nRemapEnd = m_nRemapEnd;
    fresh.m_nUnicodeThreshold = m_nUnicodeThreshold;

    ar >> fresh.m_wVersion;
    int32_t penUp = 0, units = 0, descent = 0;
    ar >> penUp >> units >> descent;
    fresh.m_nPenUp = penUp;
    fresh.m_nUnitsPerHeight = units;
    fresh.m_nDescent = descent;
    ar >> fresh.m_strName;
    int32_t count = kGlyphsOfVersion1;
    if (fresh.m_wVersion > 1)
        ar >> count;
    // Each glyph needs at least its record and its point count.
    kv::CheckStoredCount(ar, count, 12);
    fresh.m_bByUnicode = count > fresh.m_nUnicodeThreshold ? 1 : 0;
    fresh.m_records.resize(size_t(count));
    fresh.m_glyphs.resize(size_t(count));
    for (GlyphRecord& r : fresh.m_records)
        ar >> r.advance >> r.height;
    for (auto& points : fresh.m_glyphs) {
        int32_t n = 0;
        ar >> n;
        // A point takes 8 bytes, two 32-bit values; the count is checked against that before
        // memory is reserved for it.
        kv::CheckStoredCount(ar, n, 8);
        points.resize(size_t(n));
        for (QPoint& p : points) {
            int32_t x = 0, y = 0;
            ar >> x >> y;
            p = QPoint(x, y);
        }
    }
    fresh.m_nVersionRead = fresh.m_wVersion;
    TakeContent(fresh);
    return true;
}

// Swaps the glyph lists instead of copying them, so other is left with this font's old glyphs and
// should be discarded. The path, the octant and bulge values, the remap range and the Unicode
// threshold stay as they are here.
void CICLineFont::TakeContent(CICLineFont& other)
{
    m_nPenUp = other.m_nPenUp;
    m_wVersion = other.m_wVersion;
    m_nVersionRead = other.m_nVersionRead;
    m_bByUnicode = other.m_bByUnicode;
    m_nUnitsPerHeight = other.m_nUnitsPerHeight;
    m_nDescent = other.m_nDescent;
    m_strName = other.m_strName;
    m_glyphs.swap(other.m_glyphs);
    m_records.swap(other.m_records);
}

// ---------------------------------------------------------------------------
// Lookup and measuring

int CICLineFont::GlyphIndex(int code) const
{
    // Fonts not indexed by Unicode store the characters of the remap range 848 places lower: code
    // 1040, if it lies in the range, is looked up at 192.
    if (!m_bByUnicode && code >= m_nRemapStart && code <= m_nRemapEnd)
        code -= 848;
    // Index 0 is never returned for a character; -1 tells the callers that there is no glyph.
    return code > 0 && code < GetGlyphCount() ? code : -1;
}

int CICLineFont::GetAdvance(int code) const
{
    const int g = GlyphIndex(code);
    return g < 0 ? 0 : m_records[size_t(g)].advance;
}

// Unlike GetTextWidth, this counts both characters of a line-break pair and gives unscaled font
// units.
int CICLineFont::GetTextAdvance(const QString& text) const
{
    long long sum = 0;
    for (QChar c : text)
        sum += GetAdvance(c.unicode());
    return Saturate(sum);
}

// A line break in a text is the two characters backslash and n, not a control character. A
// backslash at the very end is an ordinary character.
static bool IsLineBreakPair(const QString& text, int i)
{
    return text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n';
}

double CICLineFont::GetTextWidth(const QString& text, double height, int first, int end) const
{
    if (end < 0 || end > text.size())
        end = int(text.size());
    // Scales font units to the wanted height: at height 5 with 100 units, an advance of 60 gives a
    // width of 3. Zero units count as 1 to avoid dividing by zero.
    const double k = height / (m_nUnitsPerHeight != 0 ? m_nUnitsPerHeight : 1);
    double width = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        if (IsLineBreakPair(text, i)) {
            // Together with the loop's own step this passes both characters of the pair, which add
            // no width.
            ++i;
            continue;
        }
        width += GetAdvance(text[i].unicode()) * k;
    }
    return width;
}

// Returns the index just after the characters that fit, or just after a line-break pair if one
// comes first, so the result can serve as the next line's start. If even the first character is
// too wide, the result is that character's own index, and a loop over lines has to make its own
// progress.
int CICLineFont::FitChars(const QString& text, double height, double length, int first) const
{
    const double k = height / (m_nUnitsPerHeight != 0 ? m_nUnitsPerHeight : 1);
    double width = 0;
    for (int i = std::max(first, 0); i < text.size(); ++i) {
        if (IsLineBreakPair(text, i))
            return i + 2;
        width += GetAdvance(text[i].unicode()) * k;
        if (width > length)
            return i;
    }
    return int(text.size());
}

// ---------------------------------------------------------------------------
// Glyph points

void CICLineFont::CheckPointIndex(int glyph, int j) const
{
    // The glyph index is not checked here; the caller must have it from GlyphIndex.
    if (j < 0 || size_t(j) >= m_glyphs[size_t(glyph)].size())
        throw CInvalidArgException();
}

int CICLineFont::GetGlyphPointCount(int code) const
{
    const int g = GlyphIndex(code);
    return g < 0 ? 0 : int(m_glyphs[size_t(g)].size());
}

// A character without a glyph gives (0, 0), while a point index outside an existing glyph throws.
QPoint CICLineFont::GetGlyphPoint(int code, int j) const
{
    const int g = GlyphIndex(code);
    if (g < 0)
        return QPoint(0, 0);
    CheckPointIndex(g, j);
    return m_glyphs[size_t(g)][size_t(j)];
}

void CICLineFont::GetGlyphPointAsGeom(int code, int j, CICDPoint& point) const
{
    const QPoint p = GetGlyphPoint(code, j);
    point.x = p.x();
    point.y = p.y();
}

int CICLineFont::Value(int code, int j, bool x) const
{
    const QPoint p = GetGlyphPoint(code, j);
    return x ? p.x() : p.y();
}

// The count is tested first so that a missing or empty glyph answers 0 instead of comparing a
// made-up point or throwing. In a glyph with points, j must still be in range. The two tests below
// work the same way.
int CICLineFont::IsPenUpMarker(int code, int j) const
{
    return GetGlyphPointCount(code) > 0 && Value(code, j, true) == m_nPenUp;
}

int CICLineFont::IsOctantMarker(int code, int j) const
{
    return GetGlyphPointCount(code) > 0 && Value(code, j, true) == m_nOctant;
}

int CICLineFont::IsBulgeMarker(int code, int j) const
{
    return GetGlyphPointCount(code) > 0 && Value(code, j, true) == m_nBulge;
}

// Takes a glyph index, not a character code, so there is no remapping and index 0 is valid. The
// reference is into this font and does not survive a change of the glyph list.
const std::vector<QPoint>& CICLineFont::GetGlyphPoints(int glyph) const
{
    if (glyph < 0 || glyph >= GetGlyphCount())
        throw CInvalidArgException();
    return m_glyphs[size_t(glyph)];
}

CICLineFont::GlyphRecord CICLineFont::GetGlyphRecord(int glyph) const
{
    if (glyph < 0 || glyph >= GetGlyphCount())
        return GlyphRecord();
    return m_records[size_t(glyph)];
}

void CICLineFont::AllocateGlyphs(int n)
{
    FreeGlyphs();
    n = std::max(n, 0);
    m_glyphs.resize(size_t(n));
    m_records.resize(size_t(n));
}

void CICLineFont::FreeGlyphs()
{
    m_glyphs.clear();
    m_records.clear();
}

// Empties the glyphs but keeps their number, so indices stay valid; FreeGlyphs drops the entries
// too.
void CICLineFont::ClearGlyphs()
{
    for (auto& points : m_glyphs)
        points.clear();
    std::fill(m_records.begin(), m_records.end(), GlyphRecord());
}

void CICLineFont::AddGlyphPoint(int glyph, int x, int y)
{
    if (glyph < 0 || glyph >= GetGlyphCount())
        throw CInvalidArgException();
    m_glyphs[size_t(glyph)].push_back(QPoint(x, y));
}

void CICLineFont::AddGlyphPointRounded(int glyph, double x, double y)
{
    AddGlyphPoint(glyph, RoundToInt(x), RoundToInt(y));
}

// The marker is told from a position by its x alone, so no real point may have m_nPenUp as its x.
void CICLineFont::AddPenUp(int glyph)
{
    AddGlyphPoint(glyph, m_nPenUp, 0);
}

void CICLineFont::SetGlyphRecord(int glyph, int advance, int height)
{
    if (glyph < 0 || glyph >= GetGlyphCount())
        throw CInvalidArgException();
    m_records[size_t(glyph)] = GlyphRecord{advance, height};
}

// The start point lies on the circle at the start angle, which gives the centre; the end is then
// the point count octants of 45 degrees further on. From (100,0) with radius 100, start 0 and
// count 2 the centre is (0,0) and the end (0,100). A negative count turns the other way.
QPoint CICLineFont::GetOctantArcEnd(QPoint from, int radius, int startOctant, int count)
{
    const double step = kGeomPi / 4;
    const double a0 = startOctant * step;
    const double a1 = (startOctant + count) * step;
    const double cx = from.x() - radius * std::cos(a0);
    const double cy = from.y() - radius * std::sin(a0);
    return QPoint(RoundToInt(cx + radius * std::cos(a1)), RoundToInt(cy + radius * std::sin(a1)));
}

// ---------------------------------------------------------------------------
// Text form

int CICLineFont::ExportText(const QString& path) const
{
    QByteArray out;
    out += kv::Sprintf(QStringLiteral("%ld;%ld;%ld;%ld;"), m_nUnitsPerHeight, m_nDescent, m_nPenUp,
                       GetGlyphCount()).toLatin1();
    out += "\r\n";
    for (int i = 0; i < GetGlyphCount(); ++i) {
        // The first column only helps a reader of the file; it is not read.
        QByteArray mark;
        // A semicolon in the first column would be taken for the separator, since ImportText looks
        // for the values after the first one; codes below 33 would include line ends that split
        // the line.
        if (i < 33 || i == ';')
            mark = " ";
        else if (i < 256)
            mark = QByteArray(1, char(i));
        else
            mark = kv::ToCp1251(QString(QChar(char16_t(i))));
        const auto& points = m_glyphs[size_t(i)];
        out += mark;
        out += kv::Sprintf(QStringLiteral(";%ld;%ld;%ld;"), m_records[size_t(i)].advance,
                           m_records[size_t(i)].height, int(points.size())).toLatin1();
        for (const QPoint& p : points)
            out += kv::Sprintf(QStringLiteral("%ld;%ld;"), p.x(), p.y()).toLatin1();
        out += "\r\n";
    }
    return kv::WriteFileAtomically(path, [&out](QIODevice& device) { device.write(out); }) ? 1 : 0;
}

namespace {

// The values of a text-form line between ";" separators.
bool ParseValues(const QByteArray& text, std::vector<long long>& values)
{
    values.clear();
    const QList<QByteArray> parts = text.split(';');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray item = parts[i].trimmed();
        // Only the last item may be empty: "10;20;" gives two values, "10;;20" is refused.
        if (item.isEmpty()) {
            if (i == parts.size() - 1)
                break;      // after the last ";"
            return false;
        }
        bool ok = false;
        const long long v = item.toLongLong(&ok);
        // The values are kept to the int range so that the callers can cast them without loss.
        if (!ok || v < INT_MIN || v > INT_MAX)
            return false;
        values.push_back(v);
    }
    return true;
}

} // namespace

int CICLineFont::ImportText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = kv::SplitTextLines(file.readAll());

    CICLineFont fresh;
    std::vector<long long> values;
    bool ok = !lines.isEmpty() && ParseValues(lines[0], values) && values.size() == 4;
    long long count = ok ? values[3] : 0;
    // The header takes one line, so count must be below the number of lines; that makes lines[i +
    // 1] valid in the loop. Further lines are ignored.
    ok = ok && count >= 0 && count < lines.size();
    if (ok) {
        fresh.m_nUnitsPerHeight = int(values[0]);
        fresh.m_nDescent = int(values[1]);
        fresh.m_nPenUp = int(values[2]);
        fresh.m_glyphs.resize(size_t(count));
        fresh.m_records.resize(size_t(count));
    }
    for (long long i = 0; ok && i < count; ++i) {
        const QByteArray& line = lines[i + 1];
        const qsizetype start = line.indexOf(';');
        // The number of values must match the stored point count exactly: "A;60;70;2;0;0;10;20;"
        // has 7 values after the first column, 3 + 2 * 2.
        ok = start >= 0 && ParseValues(line.mid(start + 1), values) && values.size() >= 3
             && values[2] >= 0 && qsizetype(values.size()) == 3 + 2 * values[2];
        if (!ok)
            break;
        fresh.m_records[size_t(i)] = GlyphRecord{int32_t(values[0]), int32_t(values[1])};
        auto& points = fresh.m_glyphs[size_t(i)];
        points.reserve(size_t(values[2]));
        for (size_t k = 3; k + 1 < values.size(); k += 2)
            points.push_back(QPoint(int(values[k]), int(values[k + 1])));
    }
    if (!ok) {
        kv::MessageBoxId(IDS_BAD_FONT_FILE);
        return 0;
    }
    fresh.m_bByUnicode = 0;
    // The text form has no version or name. TakeContent overwrites both, so this font's own values
    // are passed through the fresh one.
    fresh.m_wVersion = m_wVersion;
    fresh.m_nVersionRead = m_nVersionRead;
    fresh.m_strName = m_strName;
    TakeContent(fresh);
    return 1;
}

// ---------------------------------------------------------------------------
// Shape-font import

struct CICLineFont::ShapeReader
{
    // The reading position is a line and a byte within it. A pos of 0 means that nothing of the
    // line has been read, which is how NextToken recognises a header.
    QList<QByteArray> lines;
    qsizetype line = 0;
    qsizetype pos = 0;

    bool AtEnd() const { return line >= lines.size(); }
    // The rest of the current line; the reader moves to the next one.
    QByteArray NextLine()
    {
        if (AtEnd())
            return QByteArray();
        QByteArray s = lines[line].mid(pos);
        ++line;
        pos = 0;
        return s;
    }
    // One byte of a glyph: a decimal number, or a number with a leading 0
    // in hexadecimal; "-" negates; blanks, commas and parentheses separate.
    // Stops at the next shape header.
    bool NextToken(long& value)
    {
        // The sign is kept across separators and line ends until a number follows, so "- 5" reads
        // as -5.
        bool negative = false;
        while (!AtEnd()) {
            const QByteArray& s = lines[line];
            // The header line is left unread for ReadShapeHeader to find.
            if (pos == 0 && s.startsWith('*'))
                return false;
            // A semicolon starts a comment that runs to the end of the line.
            if (pos >= s.size() || s[pos] == ';') {
                ++line;
                pos = 0;
                continue;
            }
            const char c = s[pos];
            if (c == '-') {
                negative = true;
                ++pos;
                continue;
            }
            if (c < '0' || c > '9') {
                ++pos;
                continue;
            }
            const bool hex = c == '0';
            qsizetype end = pos + 1;
            // At most 9 characters are taken, the leading 0 included, so both forms fit 32 bits:
            // 02C is 44 and 0FFFFFFFF still converts.
            while (end < s.size() && end - pos < 9
                   && (hex ? std::isxdigit(static_cast<unsigned char>(s[end])) : std::isdigit(static_cast<unsigned char>(s[end]))))
                ++end;
            const QByteArray digits = s.mid(pos, end - pos);
            pos = end;
            bool ok = false;
            value = long(hex ? digits.toUInt(&ok, 16) : digits.toUInt(&ok, 10));
            if (!ok)
                value = 0;
            if (negative)
                value = -value;
            return true;
        }
        return false;
    }
};

bool CICLineFont::ReadShapeHeader(ShapeReader& in, long& number, long& bytes, QString& name)
{
    while (!in.AtEnd()) {
        const QByteArray s = in.NextLine();
        // Lines that are not headers are passed over, including data left behind by a glyph with
        // more values than its header announced.
        if (s.size() < 2 || s[0] != '*' || !std::isdigit(static_cast<unsigned char>(s[1])))
            continue;
        const QList<QByteArray> parts = s.mid(1).split(',');
        if (parts.size() < 2)
            continue;
        const QByteArray numberText = parts[0].trimmed();
        bool ok = false;
        // A leading 0 marks a hexadecimal number, as the shape format has it;
        // 32 bits as stored, so that 0FFFFFFFF is -1.
        number = numberText.startsWith('0') ? long(int32_t(numberText.toUInt(&ok, 16)))
                                            : long(numberText.toInt(&ok, 10));
        if (!ok)
            continue;
        bytes = parts[1].trimmed().toLong(&ok);
        if (!ok)
            continue;
        name = parts.size() > 2 ? kv::FromCp1251(parts[2].trimmed()) : QString();
        return true;
    }
    return false;
}

namespace {

long FirstNumber(const QByteArray& line)
{
    return line.split(',').value(0).trimmed().toLong();
}

// Unit steps of the 16 standard vector directions, in halves.
const int kVectorDir[16][2] = {
    {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {-2, 2}, {-2, 1},
    {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1},
};

} // namespace

int CICLineFont::ImportShapeFont(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    ShapeReader in;
    in.lines = kv::SplitTextLines(file.readAll());

    FreeGlyphs();
    long offset = 0;
    bool keepExisting = false;
    // Until the file gives a height, glyphs are taken to be drawn in this font's current units,
    // which makes the scale 1.
    double referenceHeight = m_nUnitsPerHeight > 0 ? m_nUnitsPerHeight : 1;
    long number = 0, bytes = 0;
    QString name;
    while (ReadShapeHeader(in, number, bytes, name)) {
        // Shape 0 carries the font's metrics, stored times 10: a height of 21 becomes 210 units.
        // Negative numbers are settings for the shapes that follow them: -1 a reference height, -2
        // an offset added to their numbers, -3 whether glyphs that already have points are kept.
        if (number == 0) {
            const QList<QByteArray> v = in.NextLine().split(',');
            const long above = v.value(0).trimmed().toLong();
            m_nUnitsPerHeight = above > 0 ? TimesTen(above) : 1;
            m_nDescent = TimesTen(v.value(1).trimmed().toLong());
            m_nModes = TimesTen(v.value(2).trimmed().toLong());
            // The same value as the units, so a saturated height keeps scale 1.
            referenceHeight = above > 0 ? double(m_nUnitsPerHeight) : above * 10.0;
        } else if (number == -1) {
            const long h = FirstNumber(in.NextLine());
            // With 210 units, a height of 42 here gives a reference of 420 and so a scale of 0.5
            // for the following glyphs.
            referenceHeight = h > 0 ? h * 10.0 : 1.0;
        } else if (number == -2) {
            long v = 0;
            if (in.NextToken(v))
                offset = v;
        } else if (number == -3) {
            long v = 0;
            if (in.NextToken(v))
                keepExisting = v == 1;
        } else {
            const long long glyph = (long long)number + offset;
            const bool usable = glyph >= 0 && glyph <= kMaxShapeGlyph;
            if (usable && glyph >= GetGlyphCount()) {
                m_glyphs.resize(size_t(glyph + 1));
                m_records.resize(size_t(glyph + 1));
            }
            // The glyph list was extended above for a usable number, so the index is valid here. A
            // shape that is not wanted is still passed on, so that its data is read past.
            const bool consumeOnly = !usable || (keepExisting && !m_glyphs[size_t(glyph)].empty());
            const double scale = referenceHeight > 0 ? m_nUnitsPerHeight / referenceHeight : 1.0;
            ImportShapeGlyph(in, usable ? int(glyph) : -1, bytes, scale, consumeOnly);
        }
    }
    m_bByUnicode = GetGlyphCount() > m_nUnicodeThreshold ? 1 : 0;
    return 1;
}

// Reads the shape's values first, then runs them as drawing commands with a current position, a
// pen state, a scale and a stack of positions. The results go to the glyph's points and record,
// and at the end the outline is shifted so that its smallest reached x is 0.
void CICLineFont::ImportShapeGlyph(ShapeReader& in, int glyph, long bytes, double scale, bool consumeOnly)
{
    std::vector<long> code;
    long v = 0;
    // Reading also stops at the next header, so a byte count that is too large does not swallow
    // the next shape.
    for (long i = 0; i < bytes && in.NextToken(v); ++i)
        code.push_back(v);
    if (consumeOnly || glyph < 0)
        return;

    std::vector<QPoint>& points = m_glyphs[size_t(glyph)];
    GlyphRecord& record = m_records[size_t(glyph)];
    points.clear();
    record = GlyphRecord();

    size_t at = 0;
    bool end = false;
    // Reading past the last value sets end and gives 0, so a command cut short needs no checks of
    // its own for each operand.
    auto next = [&]() -> long {
        if (at < code.size())
            return code[at++];
        end = true;
        return 0;
    };

    QPoint cur(0, 0);
    // Coordinates are held times 10, like the metrics in ImportShapeFont. Commands 3 and 4 change
    // this factor for the rest of the glyph.
    double work = scale * 10;
    bool penDown = true;
    bool moved = false;
    int minX = INT_MAX;
    std::vector<QPoint> stack;

    // Called for moves with the pen up too, so a last move without drawing, to where the next
    // character starts, counts towards the advance.
    auto reach = [&]() {
        record.advance = std::max(record.advance, int32_t(cur.x()));
        record.height = std::max(record.height, int32_t(cur.y()));
        minX = std::min(minX, cur.x());
    };
    // The first displacement or arc command puts the origin into the list once, so that the stroke
    // has a starting point.
    auto firstMove = [&]() {
        if (!moved)
            points.push_back(QPoint(0, 0));
        moved = true;
    };
    auto displace = [&](double dx, double dy) {
        // The position moves whether or not the pen is down; the pen only decides if a point is
        // stored.
        cur = AddSaturated(cur, RoundToInt(dx * work), RoundToInt(dy * work));
        if (penDown)
            points.push_back(cur);
        reach();
    };
    auto bulgeArc = [&](long dx, long dy, long bulge) {
        cur = AddSaturated(cur, RoundToInt(dx * work), RoundToInt(dy * work));
        if (penDown) {
            // The marker comes before the arc's end point and carries the bulge in its y; the arc
            // starts at the point before it.
            points.push_back(QPoint(m_nBulge, int(bulge)));
            points.push_back(cur);
        }
        reach();
    };

    // One command; skipped commands read their operands and do nothing.
    auto command = [&](bool apply) {
        const long c = next();
        if (end)
            return;
        // A value of 16 or more is a vector: the low four bits are the direction, the rest the
        // length. 44 is 2 * 16 + 12, direction 12 is (0, -2) in halves, so the move is 2 units
        // down.
        if (c >= 16 || c <= -16) {
            const long b = c < 0 ? -c : c;
            const long len = b >> 4;
            const int* d = kVectorDir[b & 15];
            const auto part = [len](int halves) { return halves == 2 ? len : halves == -2 ? -len : halves == 1 ? len / 2 : halves == -1 ? -(len / 2) : 0; };
            if (apply)
                displace(double(part(d[0])), double(part(d[1])));
            return;
        }
        switch (c) {
        case 1:
            if (apply) {
                // The marker separates this stroke from the one before; an empty list has nothing
                // to separate.
                if (!points.empty())
                    points.push_back(QPoint(m_nPenUp, 0));
                points.push_back(cur);
                penDown = true;
                reach();
            }
            break;
        case 2:
            if (apply)
                penDown = false;
            break;
        case 3: {
            // The operand is read even when the command is skipped, as in the commands below, or
            // it would be run as the next command. A divisor of 0 leaves the scale as it is.
            const long k = next();
            if (apply && k != 0)
                work /= k;
            break;
        }
        case 4: {
            const long k = next();
            if (apply)
                work *= k;
            break;
        }
        case 5:
            if (apply)
                stack.push_back(cur);
            break;
        case 6:
            if (apply && !stack.empty()) {
                cur = stack.back();
                stack.pop_back();
            }
            break;
        case 8: {
            // Separate declarators are evaluated in order, so dx is surely read before dy; as two
            // arguments of one call their order would not be fixed.
            const long dx = next(), dy = next();
            if (apply) {
                firstMove();
                displace(dx, dy);
            }
            break;
        }
        case 9:
        case 13:
            // Displacements (with their bulges) until (0, 0).
            if (apply)
                firstMove();
            for (;;) {
                const long dx = next(), dy = next();
                // The test comes before the bulge is read because the closing (0, 0) has none. A
                // pair cut off by the end of the data is dropped.
                if (end || (dx == 0 && dy == 0))
                    break;
                if (c == 9) {
                    if (apply)
                        displace(dx, dy);
                    continue;
                }
                const long bulge = next();
                if (apply)
                    bulgeArc(dx, dy, bulge);
            }
            break;
        case 10: {
            const long radius = next();
            const long so = next();
            if (!apply)
                break;
            firstMove();
            // The sign gives the direction of turn, bits 4 to 6 the start octant and the low four
            // bits the number of octants: 36 is start 2, count 4, and -36 is start 2, count -4.
            const long b = so < 0 ? -so : so;
            const int start = int((b >> 4) & 7);
            const int count = int(b & 15) * (so < 0 ? -1 : 1);
            const int r = RoundToInt(radius * work);
            // An arc takes two entries, the marker with the radius and then start and count;
            // neither is a position, which the shift at the end has to respect.
            points.push_back(QPoint(m_nOctant, r));
            points.push_back(QPoint(start, count));
            cur = GetOctantArcEnd(cur, r, start, count);
            reach();
            break;
        }
        case 12: {
            const long dx = next(), dy = next(), bulge = next();
            if (apply) {
                firstMove();
                bulgeArc(dx, dy, bulge);
            }
            break;
        }
        default:    // 0 end of shape, 7 subshape, 11 fractional arc: ignored
            break;
        }
    };

    while (!end && at < code.size()) {
        // Value 14 skips the command after it together with its operands: in 14, 8, 5, 5 the move
        // by (5, 5) is read but not made.
        if (code[at] == 14) {
            ++at;
            command(false);
        } else {
            command(true);
        }
    }

    // An untouched minX means that nothing was reached and there is nothing to shift. For x from
    // -20 to 80 the advance becomes 80 + 20 = 100 and the points move right by 20.
    if (minX != INT_MAX && minX != 0) {
        record.advance = Saturate((long long)record.advance - minX);
        for (size_t i = 0; i < points.size(); ++i) {
            const int x = points[i].x();
            // Marker values must stay exact or they would no longer be recognised. The point after
            // a bulge marker is a real position and is shifted on the next pass.
            if (x == m_nPenUp || x == m_nBulge)
                continue;
            if (x == m_nOctant) {
                ++i;    // the (start, count) point that follows
                continue;
            }
            points[i].rx() = Saturate((long long)x - minX);
        }
    }
}
