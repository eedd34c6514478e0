#pragma once
// The entities of an AAMA DXF file: points, texts, lines and polylines, as
// the reader keeps them. Coordinates are the file's own, unconverted.

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "platform/cobject.h"

#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class CICDrawVector;
class CICDxfBlock;
class CICDxfLineSource;

// Point and vertex kinds.
enum : int32_t {
    DXF_KIND_CURVE = 1,
    DXF_KIND_TURN = 2,
    DXF_KIND_GRADE_NOTCH = 3,   // recognised by the grade marking, never read
    DXF_KIND_NOTCH = 4,
};

class CICDxfEntity : public CObject
{
    KV_DECLARE_DYNCREATE(CICDxfEntity)
public:
    CICDxfEntity() = default;
    CICDxfEntity(const CICDxfEntity&) = delete;
    CICDxfEntity& operator=(const CICDxfEntity&) = delete;

    // Bounding box as minimum x, maximum x, maximum y, minimum y; extend
    // widens the given values. False (nothing written) without geometry.
    virtual bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const;
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    virtual void Move(double dx, double dy);
    // other is of the same class.
    virtual void CopyFrom(const CICDxfEntity* other);
    // Reads the group codes after the entity's name, up to group code 0
    // (the base skips them); false at the end of the file.
    virtual bool Read(CICDxfLineSource& src);

    int32_t m_nLayer = 0;
    CICDxfBlock* m_pOwner = nullptr;
};

class CICDxfEntityPoint : public CICDxfEntity
{
    KV_DECLARE_DYNCREATE(CICDxfEntityPoint)
public:
    bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    // A drill hole is drawn as a cross of the drill-hole kind's size.
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void Move(double dx, double dy) override;
    void CopyFrom(const CICDxfEntity* other) override;
    bool Read(CICDxfLineSource& src) override;

    CICGeomPoint m_point;
    double m_dValue = 0;          // group code 30 or 50
    int32_t m_nKind = 0;
    int32_t m_bMoved = 0;
};

class CICDxfEntityText : public CICDxfEntity
{
    KV_DECLARE_DYNCREATE(CICDxfEntityText)
public:
    bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    void Move(double dx, double dy) override;
    void CopyFrom(const CICDxfEntity* other) override;
    bool Read(CICDxfLineSource& src) override;

    // A grade label: "#" and a rule number.
    bool IsGradeLabel() const { return m_strText.startsWith(u'#'); }

    QString m_strText;
    CICGeomPoint m_point;
    int32_t m_bMoved = 0;
};

class CICDxfEntitySegment : public CICDxfEntity
{
    KV_DECLARE_DYNCREATE(CICDxfEntitySegment)
public:
    bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    void Move(double dx, double dy) override;
    void CopyFrom(const CICDxfEntity* other) override;
    bool Read(CICDxfLineSource& src) override;

    CICGeomSegment m_segment;
    int32_t m_bStartMoved = 0;
    int32_t m_bEndMoved = 0;
};

class CICPolylinePoint : public CObject
{
    KV_DECLARE_DYNCREATE(CICPolylinePoint)
public:
    CICPolylinePoint() = default;
    CICPolylinePoint(const CICPolylinePoint&) = default;
    CICPolylinePoint& operator=(const CICPolylinePoint&) = default;

    int32_t m_nKind = 0;
    double x = 0;
    double y = 0;
    int32_t m_bMoved = 0;
};

class CICDxfEntityPolyline : public CICDxfEntity
{
    KV_DECLARE_DYNCREATE(CICDxfEntityPolyline)
public:
    bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;
    void CopyFrom(const CICDxfEntity* other) override;
    // Own codes, then the vertices up to SEQEND; a closed ring is made to
    // run clockwise with its first vertex repeated at the end.
    bool Read(CICDxfLineSource& src) override;

    // 1 clockwise, -1 counter-clockwise, 0 degenerate.
    int GetOrientation() const;
    void Reverse();
    // Vertices within |dx| + |dy| < 1 take the kind, unless they are notches.
    void MarkVertexKind(double x, double y, int32_t kind);
    // Vertices within |dx| + |dy| < 0.2 of a grade label become corners.
    void MarkGradeVertex(double x, double y);
    void Append(const CICDxfEntityPolyline& other);
    // The kinds of other's vertices, vertex by vertex (as many as both have).
    void CopyVertexKinds(const CICDxfEntityPolyline& other);
    void AppendReversed(const CICDxfEntityPolyline& other);

    int32_t m_bClosed = 0;
    std::vector<CICPolylinePoint> m_arVertices;
};

// Group code and value lines of a DXF file.
class CICDxfLineSource
{
public:
    virtual ~CICDxfLineSource() = default;
    // The next line with its end; false at the end of the file.
    virtual bool NextLine(QByteArray& line) = 0;

    // A group code line and, unless the code is 0, its value line; false at
    // the end of the file.
    bool NextPair(int& code, QByteArray& value);
    // Hands every group code and value to use, up to group code 0; false at
    // the end of the file.
    template <class F>
    bool ReadCodes(F use)
    {
        int code = 0;
        QByteArray value;
        for (;;) {
            if (!NextPair(code, value))
                return false;
            if (code == 0)
                return true;
            use(code, value);
        }
    }
    bool SkipEntity() { return ReadCodes([](int, const QByteArray&) {}); }
    // Whether the line begins with the first chars characters of word.
    static bool BeginsWith(const QByteArray& line, const char* word, int chars);

    static int GroupCode(const QByteArray& line);
    static double Real(const QByteArray& line);
    static int32_t Integer(const QByteArray& line);
    // The value line without its end of line, as text.
    static QString Text(const QByteArray& line);
};

// The reader's one message for a file it cannot make sense of.
extern const char* const kDxfCorrupted;
void ReportDxfCorrupted();
