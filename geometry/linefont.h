#pragma once
// Single-stroke vector fonts: each glyph is a list of integer points in font
// units with markers for pen lifts, octant arcs and bulge arcs, so that text
// draws alike on screen, on paper and into plotter jobs.

#include "platform/cobject.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class CICDPoint;
class QIODevice;

class CICLineFont : public CObject
{
    KV_DECLARE_DYNCREATE(CICLineFont)
public:
    struct GlyphRecord
    {
        int32_t advance = 0;
        int32_t height = 0;     // height extent
        bool operator==(const GlyphRecord&) const = default;
    };

    CICLineFont() = default;

    // 0 when the file cannot be opened or is no font file (message 2025);
    // the font is then unchanged. A damaged file throws the end-of-file
    // archive exception, the font again unchanged.
    int Load(const QString& path);
    // Writes the binary form (version 2) through a temporary file.
    int Store(const QString& path) const;
    void Serialize(CArchive& ar) override;

    // Glyph index of a UTF-16 code, -1 when the font has none.
    int GlyphIndex(int code) const;
    int GetAdvance(int code) const;
    int GetTextAdvance(const QString& text) const;
    // Sum of advance * height / units per height over [first, end), end -1
    // for the whole text; every two-character sequence "\n" is skipped.
    double GetTextWidth(const QString& text, double height, int first = 0, int end = -1) const;
    // Index where a line starting at first ends: after a "\n" pair, at the
    // first character that makes the width exceed length, or the text length.
    int FitChars(const QString& text, double height, double length, int first = 0) const;

    int GetGlyphPointCount(int code) const;
    QPoint GetGlyphPoint(int code, int j) const;
    void GetGlyphPointAsGeom(int code, int j, CICDPoint& point) const;
    int IsPenUpMarker(int code, int j) const;
    int IsOctantMarker(int code, int j) const;
    int IsBulgeMarker(int code, int j) const;

    // Building, by glyph index.
    void AllocateGlyphs(int n);
    void FreeGlyphs();
    void ClearGlyphs();
    void AddGlyphPoint(int glyph, int x, int y);
    void AddGlyphPointRounded(int glyph, double x, double y);
    void AddPenUp(int glyph);
    void SetGlyphRecord(int glyph, int advance, int height);

    int GetGlyphCount() const { return int(m_glyphs.size()); }
    const std::vector<QPoint>& GetGlyphPoints(int glyph) const;
    GlyphRecord GetGlyphRecord(int glyph) const;

    // Text form ".kvfonttxt"; the name is not part of it. 0 when the file
    // cannot be opened, or (message 2025, font unchanged) is damaged.
    int ExportText(const QString& path) const;
    int ImportText(const QString& path);
    // Shape-font text ("shp"); 0 when the file cannot be opened.
    int ImportShapeFont(const QString& path);

    const QString& GetPath() const { return m_strPath; }
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    int GetPenUpMarkerValue() const { return m_nPenUp; }
    int GetOctantMarkerValue() const { return m_nOctant; }
    int GetBulgeMarkerValue() const { return m_nBulge; }
    int GetVersion() const { return m_wVersion; }
    bool IsByUnicode() const { return m_bByUnicode != 0; }
    void SetByUnicode(bool on) { m_bByUnicode = on ? 1 : 0; }
    int GetUnitsPerHeight() const { return m_nUnitsPerHeight; }
    void SetUnitsPerHeight(int units) { m_nUnitsPerHeight = units; }
    int GetDescent() const { return m_nDescent; }
    void SetDescent(int descent) { m_nDescent = descent; }
    int GetModes() const { return m_nModes; }

    // Octant arc from the current point: start octant, signed octant count
    // (0 a full circle); the end point.
    static QPoint GetOctantArcEnd(QPoint from, int radius, int startOctant, int count);

private:
    struct ShapeReader;
    bool ReadBinary(CArchive& ar);
    void WriteBinary(CArchive& ar) const;
    bool ReadShapeHeader(ShapeReader& in, long& number, long& bytes, QString& name);
    void ImportShapeGlyph(ShapeReader& in, int glyph, long bytes, double scale, bool consumeOnly);
    void TakeContent(CICLineFont& other);
    void CheckPointIndex(int glyph, int j) const;
    int Value(int code, int j, bool x) const;

    QString m_strPath;
    int m_nPenUp = -10000;
    int m_nOctant = -11000;
    int m_nBulge = -12000;
    uint16_t m_wVersion = 2;
    int m_bByUnicode = 0;
    int m_nUnitsPerHeight = 1;
    int m_nDescent = 0;
    int m_nModes = 0;
    int m_nRemapStart = 1028;
    int m_nRemapEnd = 1169;
    int m_nUnicodeThreshold = 326;
    int m_nVersionRead = 2;
    QString m_strName;
    std::vector<std::vector<QPoint>> m_glyphs;
    std::vector<GlyphRecord> m_records;
};
