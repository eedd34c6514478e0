#include "vuredaruzaz/pictures/dialogpictures.h"

#include "draft/detalcontourdraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "draft/draftlink.h"
#include "draft/seam.h"
#include "geometry/drawparamparts.h"
#include "geometry/drawparams.h"
#include "geometry/exception.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"

#include <QColor>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <cmath>
#include <utility>
#include <vector>

namespace kv {

namespace {

using Points = std::vector<QPointF>;

constexpr double kPi = 3.14159265358979323846;

// The draft view's colours of the default draw settings (0x00BBGGRR).
QColor KindColour(int kind)
{
    static const CICDrawParams params;
    const uint32_t c = params.GetKindColour(kind);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor NetColour() { return KindColour(DRAWKIND_LINE); }
QColor AllowanceColour() { return KindColour(DRAWKIND_PIECE_BORDER); }
QColor AidColour() { return KindColour(DRAWKIND_BASTING); }
const QColor kPieceFill(236, 236, 236);
const QColor kJoinedFill(222, 232, 248);

// A square picture of a draft region; y of the draft runs up.
class Canvas
{
public:
    Canvas(int size, QPointF centre, double half) : m_image(size, size, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_scale = size / (2 * half);
        m_origin = QPointF(size / 2.0 - centre.x() * m_scale, size / 2.0 + centre.y() * m_scale);
    }
    QPointF Map(QPointF p) const { return {m_origin.x() + p.x() * m_scale, m_origin.y() - p.y() * m_scale}; }
    QPolygonF Map(const Points& points) const
    {
        QPolygonF out;
        for (const QPointF& p : points)
            out << Map(p);
        return out;
    }
    void Fill(const Points& polygon, const QColor& colour)
    {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(colour);
        m_painter.drawPolygon(Map(polygon));
        m_painter.setBrush(Qt::NoBrush);
    }
    void Line(const Points& points, const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
    {
        QPen pen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
        m_painter.setPen(pen);
        m_painter.drawPolyline(Map(points));
    }
    void Dot(QPointF p, const QColor& colour, double radius)
    {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(colour);
        m_painter.drawEllipse(Map(p), radius, radius);
        m_painter.setBrush(Qt::NoBrush);
    }
    QImage Finish()
    {
        m_painter.end();
        return m_image;
    }

private:
    QImage m_image;
    QPainter m_painter;
    QPointF m_origin;
    double m_scale = 1;
};

// ------------------------------------------------------------ seam corners

// The sample corner: the outline comes up to P = (0, 0) and turns right by
// 70 degrees (a 110-degree corner of the piece); the allowance lies on the
// left of the travel, outside.
constexpr double kArm = 250;
constexpr double kAllowance = 40;
const QPointF kIncoming(0, 1);
const QPointF kOutgoing(std::sin(70 * kPi / 180), std::cos(70 * kPi / 180));

// What the seam operator makes of "(c;K)" and the values the master asks
// for: the builder's corner kind and its sample values.
struct CornerSample
{
    int kind = 1;
    double value1 = 0;
    double value2 = 0;
    bool dart = false;        // the corner at the tip of a dart
    bool direction = false;   // cut along a direction point
};

CornerSample SampleFor(int type)
{
    CornerSample s;
    if (type == 20) {
        s.kind = 4;   // the master writes "(п;0)"
    } else if (type == 21) {
        s.kind = 8;   // the two offsets "(a;b)"
        s.value1 = -25;   // both cut points moved off the corner
        s.value2 = -25;
    } else if (type == 25) {
        s.kind = 1;   // the master answers the point alone
    } else {
        s.kind = type + 9;
    }
    switch (type) {
    case 6:
        s.value1 = 20;    // the step of the stepped corner
        break;
    case 7:
        s.value1 = 30;    // the cut across the bisector
        break;
    case 14:
    case 15:
        s.dart = true;
        break;
    case 22:
        s.value1 = 12;    // the widenings of the fold
        s.value2 = 8;
        break;
    case 23:
    case 24:
        s.direction = true;
        break;
    default:
        break;
    }
    return s;
}

Points Sampled(const CICGeomLine& line)
{
    Points out;
    const double a = line.GetStartParam();
    const double b = line.GetEndParam();
    const int steps = line.IsKindOf(KV_RUNTIME_CLASS(CICGeomSegment)) ? 1 : 48;
    for (int i = 0; i <= steps; ++i) {
        CICGeomPoint p;
        line.GetPoint(a + (b - a) * i / steps, &p);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// A draft with the outline as named points and segments, its seam built
// with the corner at point `corner`.
class CornerDraft
{
public:
    CornerDraft()
    {
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        m_draft.SetInterpreter(&m_link);
    }

    BYTE* AddPoint(const QString& name, QPointF at)
    {
        const CICGeomPoint p(at.x(), at.y());
        m_draft.AddGeomObject(&p, name);
        return m_draft.GetRecordPtr(m_draft.GetNumRecords() - 1);
    }

    // A closed outline is a piece border (darts are closed over only in
    // one), an open one a marked line.
    void Build(const Points& outline, bool closed, int corner, const CornerSample& sample, BYTE* directionPoint)
    {
        m_contour.SetDraft(&m_draft);
        if (closed) {
            CICDetalKindBorder border;
            m_contour.SetKind(&border);
        } else {
            CICDetalKindMark open;
            m_contour.SetKind(&open);
        }
        std::vector<BYTE*> points;
        for (size_t i = 0; i < outline.size(); ++i)
            points.push_back(AddPoint(QStringLiteral("P%1").arg(i), outline[i]));
        const size_t lines = closed ? outline.size() : outline.size() - 1;
        for (size_t i = 0; i < lines; ++i) {
            const QPointF& to = outline[(i + 1) % outline.size()];
            const CICGeomSegment s(outline[i].x(), outline[i].y(), to.x(), to.y());
            m_draft.AddGeomObject(&s, QStringLiteral("L%1").arg(i));
            m_contour.AddLineRecord(m_draft.GetRecordPtr(m_draft.GetNumRecords() - 1));
        }
        for (BYTE* r : points)
            m_contour.AddPointRecord(r);
        m_contour.UpdateLineParams(0);

        m_seam.SetDraft(&m_draft);
        m_seam.SetNameTemplate(QStringLiteral("s"));
        m_seam.SetContour(&m_contour);
        m_seam.SetLineCount(int(outline.size()));
        m_seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
        m_seam.SetLineAllowance(corner, kAllowance, kAllowance, sample.value1, sample.value2, sample.kind, 0, nullptr,
                                directionPoint != nullptr ? m_draft.GetObjectOf(directionPoint) : nullptr, nullptr);
        m_seam.SetLineAllowance(closed ? 0 : int(outline.size()) - 1, kAllowance, kAllowance, 0, 0, 1, 0);
        m_seam.Build();
    }

    // The allowance outline: every line the seam added to the draft.
    std::vector<Points> Allowance() const
    {
        std::vector<Points> out;
        for (BYTE* record : m_seam.GetResultLines())
            if (const auto* line = dynamic_cast<const CICGeomLine*>(m_draft.GetObjectOf(record)->GetGeom()))
                out.push_back(Sampled(*line));
        return out;
    }

private:
    CICDraftInterpreterLink m_link;
    CICDraft m_draft;
    CICDetalContourDraft m_contour;
    CICSeam m_seam;
};

void DrawCorner(Canvas& canvas, const Points& outline, const Points& piece, const std::vector<Points>& allowance)
{
    canvas.Fill(piece, kPieceFill);
    canvas.Line(outline, NetColour(), 1.2);
    for (const Points& line : allowance)
        canvas.Line(line, AllowanceColour(), 3.0);
}

QImage BuilderCorner(int type)
{
    const CornerSample sample = SampleFor(type);
    CornerDraft draft;
    if (sample.dart) {
        // A waist with a dart: the allowance lies above, the dart closed
        // over by the corner at its tip.
        // The waist rises to the left of the dart, so that closing it from
        // either side gives its own cap.
        const Points outline = {{-300, -70}, {-60, 0}, {0, -160}, {60, 0}, {300, 0}, {300, -600}, {-300, -600}};
        draft.Build(outline, true, 2, sample, nullptr);
        Canvas canvas(kSeamCornerPictureSize, QPointF(0, -10), 140);
        Points net = outline;
        net.push_back(outline.front());
        DrawCorner(canvas, net, outline, draft.Allowance());
        return canvas.Finish();
    }
    const QPointF p(0, 0);
    const Points outline = {p - kArm * kIncoming, p, p + kArm * kOutgoing};
    const QPointF towards = p + QPointF(-60, 90);   // the direction of the cut
    BYTE* directionPoint = sample.direction ? draft.AddPoint(QStringLiteral("D"), towards) : nullptr;
    draft.Build(outline, false, 1, sample, directionPoint);
    // The view: the corner a little off centre, towards the allowance.
    Canvas canvas(kSeamCornerPictureSize, QPointF(-10, 25), 110);
    DrawCorner(canvas, outline, {outline[0], outline[1], outline[2], outline[0] + kArm * kOutgoing}, draft.Allowance());
    if (sample.direction) {
        canvas.Line({p, towards}, AidColour(), 1.0, Qt::DashLine);
        canvas.Dot(towards, NetColour(), 2.5);
    }
    return canvas.Finish();
}

QPointF Intersect(QPointF a, QPointF da, QPointF b, QPointF db)
{
    const double det = da.x() * db.y() - da.y() * db.x();
    const double t = ((b.x() - a.x()) * db.y() - (b.y() - a.y()) * db.x()) / det;
    return a + t * da;
}

// The corner copied from the piece sewn on needs that piece with its own
// seam line: drawn as a scheme, the piece sewn on (tinted, dashed) along
// the seam whose direction the copy follows (the incoming one for 16 and
// 19, the outgoing one for 17 and 18), the corner cut along that piece's
// edge; 18 and 19, whose copy is mirrored, carry the mirror sign.
QImage SchematicJoinedCorner(int type)
{
    const bool onOutgoing = type == 17 || type == 18;
    const bool mirrored = type == 18 || type == 19;
    const QPointF p(0, 0);
    const QPointF a = p - kArm * kIncoming;
    const QPointF b = p + kArm * kOutgoing;
    // The edge of the piece sewn on leaves P at 40 degrees to the seam it
    // joins, on the allowance side.
    const QPointF seam = onOutgoing ? -kOutgoing : kIncoming;
    const double turn = (onOutgoing ? -40.0 : 40.0) * kPi / 180;
    const QPointF edge(seam.x() * std::cos(turn) - seam.y() * std::sin(turn),
                       seam.x() * std::sin(turn) + seam.y() * std::cos(turn));
    const QPointF n1(-kIncoming.y(), kIncoming.x());
    const QPointF n2(-kOutgoing.y(), kOutgoing.x());
    // L1 and L2, offset to the left of the travel.
    const QPointF l1 = a + kAllowance * n1;
    const QPointF l2 = p + kAllowance * n2;
    const QPointF pt1 = Intersect(l1, kIncoming, p, edge);
    const QPointF pt2 = Intersect(l2, kOutgoing, p, edge);

    Canvas canvas(kSeamCornerPictureSize, QPointF(-10, 25), 110);
    canvas.Fill({a, p, b, a + kArm * kOutgoing}, kPieceFill);
    const QPointF far = onOutgoing ? b : a;
    const QPointF tip = p + kArm * edge;
    canvas.Fill({far, p, tip, far + (tip - p)}, kJoinedFill);
    canvas.Line({far, p, tip}, AidColour(), 1.2, Qt::DashLine);
    canvas.Line({a, p, b}, NetColour(), 1.2);
    canvas.Line({l1, pt1, pt2, l2 + kArm * kOutgoing}, AllowanceColour(), 3.0);
    if (mirrored) {
        // Two triangles facing each other across an axis.
        const QPointF c(70, -75);
        canvas.Fill({c + QPointF(-6, 0), c + QPointF(-28, -14), c + QPointF(-28, 14)}, AidColour());
        canvas.Fill({c + QPointF(6, 0), c + QPointF(28, -14), c + QPointF(28, 14)}, AidColour());
        canvas.Line({c + QPointF(0, -20), c + QPointF(0, 20)}, NetColour(), 1.2);
    }
    return canvas.Finish();
}

// ------------------------------------------------------------ macros

const QColor kMoveColour(0x20, 0x60, 0xD0);

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.setBrush(colour);
    p.drawPolygon(QPolygonF() << to << to - 6 * d + 3.5 * n << to - 6 * d - 3.5 * n);
    p.setBrush(Qt::NoBrush);
}

void Piece(QPainter& p, const QPolygonF& outline, bool faint = false)
{
    p.setPen(QPen(faint ? QColor(150, 150, 150) : NetColour(), faint ? 1.0 : 1.5, faint ? Qt::DashLine : Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(faint ? Qt::NoBrush : QBrush(kPieceFill));
    p.drawPolygon(outline);
    p.setBrush(Qt::NoBrush);
}

QPolygonF Poly(std::initializer_list<QPointF> points)
{
    QPolygonF out;
    for (const QPointF& q : points)
        out << q;
    return out;
}

QPolygonF Moved(const QPolygonF& poly, QPointF by)
{
    return poly.translated(by);
}

QPolygonF Rotated(const QPolygonF& poly, QPointF about, double degrees)
{
    QTransform t;
    t.translate(about.x(), about.y());
    t.rotate(degrees);
    t.translate(-about.x(), -about.y());
    return t.map(poly);
}

// A bodice-like piece in a 56-pixel square.
QPolygonF Bodice(double x, double y, double w, double h)
{
    return Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

void DrawMacro(QPainter& p, int index)
{
    const QColor red = AllowanceColour();
    switch (index) {
    case 0: {   // moving a dart
        const QPolygonF piece = Poly({{6, 12}, {50, 12}, {50, 48}, {6, 48}});
        Piece(p, piece);
        p.setPen(QPen(QColor(150, 150, 150), 1.0, Qt::DashLine));
        p.drawPolyline(Poly({{14, 12}, {20, 30}, {26, 12}}));
        p.setPen(QPen(red, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(Poly({{50, 24}, {30, 32}, {50, 36}}));
        Arrow(p, QPointF(20, 7), QPointF(44, 7), kMoveColour);
        break;
    }
    case 1: {   // laying one piece back against another
        Piece(p, Bodice(4, 10, 22, 38));
        const QPolygonF other = Bodice(30, 10, 22, 38);
        Piece(p, Moved(other, QPointF(0, 0)), true);
        Piece(p, Moved(other, QPointF(-4, 0)));
        Arrow(p, QPointF(46, 29), QPointF(30, 29), kMoveColour);
        break;
    }
    case 2: {   // a facing along a neckline
        const QPolygonF piece = Poly({{6, 8}, {20, 8}, {28, 18}, {36, 8}, {50, 8}, {50, 50}, {6, 50}});
        Piece(p, piece);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 200));
        p.drawPolygon(Poly({{6, 8}, {20, 8}, {28, 18}, {36, 8}, {50, 8}, {50, 20}, {36, 20}, {28, 28}, {20, 20}, {6, 20}}));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(red, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(Poly({{6, 20}, {20, 20}, {28, 28}, {36, 20}, {50, 20}}));
        Piece(p, piece, false);
        p.setPen(QPen(red, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(Poly({{6, 20}, {20, 20}, {28, 28}, {36, 20}, {50, 20}}));
        break;
    }
    case 3: {   // cutting a piece in two
        Piece(p, Poly({{6, 10}, {26, 10}, {30, 48}, {6, 48}}));
        Piece(p, Poly({{30, 10}, {50, 10}, {50, 48}, {34, 48}}));
        p.setPen(QPen(red, 1.8, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(28, 4), QPointF(32, 54));
        break;
    }
    case 4: {   // moving pieces
        const QPolygonF a = Bodice(4, 6, 16, 22);
        const QPolygonF b = Poly({{8, 32}, {20, 32}, {22, 52}, {6, 52}});
        Piece(p, a, true);
        Piece(p, b, true);
        Piece(p, Moved(a, QPointF(30, 0)));
        Piece(p, Moved(b, QPointF(30, 0)));
        Arrow(p, QPointF(18, 29), QPointF(36, 29), kMoveColour);
        break;
    }
    case 5: {   // moving pieces by themselves: laid out in a row
        for (int i = 0; i < 3; ++i)
            Piece(p, Rotated(Bodice(6 + i * 6, 8 + i * 6, 10, 14), QPointF(11 + i * 6, 15 + i * 6), -20 + i * 20), true);
        for (int i = 0; i < 3; ++i)
            Piece(p, Bodice(6 + i * 16, 36, 12, 16));
        Arrow(p, QPointF(34, 16), QPointF(46, 30), kMoveColour);
        p.setPen(QPen(kMoveColour, 1.5));
        p.drawEllipse(QPointF(44, 10), 5, 5);
        p.drawLine(QPointF(44, 10), QPointF(44, 7));
        p.drawLine(QPointF(44, 10), QPointF(46.5, 11));
        break;
    }
    case 6: {   // moving pieces with an allowance
        const QPolygonF a = Bodice(6, 14, 14, 28);
        Piece(p, a, true);
        const QPolygonF moved = Moved(a, QPointF(28, 0));
        p.setPen(QPen(red, 1.8));
        p.drawPolygon(moved.boundingRect().adjusted(-4, -4, 4, 4));
        Piece(p, moved);
        Arrow(p, QPointF(20, 28), QPointF(28, 28), kMoveColour);
        break;
    }
    case 7: {   // turning pieces to the grain line
        const QPolygonF piece = Rotated(Bodice(16, 10, 24, 36), QPointF(28, 28), 25);
        Piece(p, piece, true);
        Piece(p, Bodice(16, 10, 24, 36));
        p.setPen(QPen(KindColour(DRAWKIND_GRAIN_LINE), 1.5));
        p.drawLine(QPointF(28, 14), QPointF(28, 42));
        p.drawLine(QPointF(28, 14), QPointF(25, 19));
        p.drawLine(QPointF(28, 14), QPointF(31, 19));
        p.drawLine(QPointF(28, 42), QPointF(25, 37));
        p.drawLine(QPointF(28, 42), QPointF(31, 37));
        p.setPen(QPen(kMoveColour, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6, 4, 44, 44), 40 * 16, 50 * 16);
        Arrow(p, QPointF(31, 5), QPointF(26, 4.5), kMoveColour);
        break;
    }
    case 8: {   // piece properties
        Piece(p, Bodice(6, 8, 30, 42));
        p.setPen(QPen(KindColour(DRAWKIND_PIECE_ANNOTATION), 1.5));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(11, 16 + i * 7), QPointF(i == 2 ? 22 : 31, 16 + i * 7));
        p.setPen(QPen(kMoveColour, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(30, 30, 20, 20));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            p.drawRect(QRectF(33, 33 + i * 5.5, 3, 3));
            p.drawLine(QPointF(38, 34.5 + i * 5.5), QPointF(47, 34.5 + i * 5.5));
        }
        break;
    }
    case 9:
    case 10: {   // building by pointing: a cursor that draws
        if (index == 10) {
            Piece(p, Poly({{6, 10}, {34, 10}, {40, 44}, {6, 48}}));
        } else {
            p.setPen(QPen(NetColour(), 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawPolyline(Poly({{6, 44}, {18, 12}, {40, 20}}));
            p.setBrush(NetColour());
            for (const QPointF& q : {QPointF(6, 44), QPointF(18, 12), QPointF(40, 20)})
                p.drawEllipse(q, 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(QPen(red, 1.8, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(index == 10 ? 40 : 40, index == 10 ? 44 : 20), QPointF(40, 36));
        // The mouse pointer.
        const QPolygonF cursor = Poly({{40, 36}, {40, 52}, {44, 48}, {47, 54}, {50, 53}, {47, 47}, {52, 47}});
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(Qt::white);
        p.drawPolygon(cursor);
        p.setBrush(Qt::NoBrush);
        break;
    }
    default:
        break;
    }
}

} // namespace

QImage SeamCornerPicture(int type, CornerPictureSource* source)
{
    const bool schematic = type >= 16 && type <= 19;
    if (source != nullptr)
        *source = schematic ? CornerPictureSource::Schematic : CornerPictureSource::Builder;
    return schematic ? SchematicJoinedCorner(type) : BuilderCorner(type);
}

QImage MacroPicture(int index)
{
    QImage image(kMacroPictureSize, kMacroPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawMacro(painter, index);
    painter.end();
    return image;
}

QString SeamCornerPictureName(int type)
{
    return QStringLiteral("angle%1.bmp").arg(type);
}

QString MacroPictureName(int index)
{
    return QStringLiteral("MACRO%1.bmp").arg(index);
}

bool WriteDialogPictures(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = folder;
        return false;
    }
    auto save = [&](const QImage& image, const QString& name) {
        if (!image.isNull() && image.save(QDir(folder).filePath(name), "BMP"))
            return true;
        *error = name;
        return false;
    };
    for (int k = 0; k < kSeamCornerPictureCount; ++k) {
        try {
            if (!save(SeamCornerPicture(k), SeamCornerPictureName(k)))
                return false;
        } catch (const CICException& e) {
            *error = SeamCornerPictureName(k) + QStringLiteral(": ") + e.GetText();
            return false;
        }
    }
    for (int i = 0; i < kMacroPictureCount; ++i)
        if (!save(MacroPicture(i), MacroPictureName(i)))
            return false;
    return true;
}

} // namespace kv
