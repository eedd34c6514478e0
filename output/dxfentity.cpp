/*
 * Reads points, texts, segments and polylines from the lines of a DXF file and keeps them as
 * entities that can be copied and measured. Each Read hands ReadCodes a handler that picks out the
 * group codes it knows and ignores the rest. A polyline goes on to read its vertices up to SEQEND,
 * then closes and orients itself, so the later marking and joining methods work on finished
 * vertices. Layer and owner sit in the base, and each CopyFrom override calls the base version
 * first to carry them over.
 */
#include "output/dxfentity.h"

#include "output/dxfreader.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <climits>
#include <cmath>

KV_IMPLEMENT_DYNCREATE(CICDxfEntity, CObject)
KV_IMPLEMENT_DYNCREATE(CICDxfEntityPoint, CICDxfEntity)
KV_IMPLEMENT_DYNCREATE(CICDxfEntityText, CICDxfEntity)
KV_IMPLEMENT_DYNCREATE(CICDxfEntitySegment, CICDxfEntity)
KV_IMPLEMENT_DYNCREATE(CICPolylinePoint, CObject)
KV_IMPLEMENT_DYNCREATE(CICDxfEntityPolyline, CICDxfEntity)

const char* const kDxfCorrupted = "dxf corrupted";

void ReportDxfCorrupted()
{
    kv::MessageBox(QString::fromLatin1(kDxfCorrupted), kv::MsgOk);
}

namespace {

// With extend at 0 the point starts a new box, otherwise it widens the one passed in, which must
// then already hold values. Mind the order of the pointers: maxY comes before minY.
void ExtentOfPoint(double x, double y, double* minX, double* maxX, double* maxY, double* minY, int extend)
{
    if (!extend) {
        *minX = *maxX = x;
        *minY = *maxY = y;
        return;
    }
    *minX = std::min(*minX, x);
    *maxX = std::max(*maxX, x);
    *minY = std::min(*minY, y);
    *maxY = std::max(*maxY, y);
}

} // namespace

// ---- line source

int CICDxfLineSource::GroupCode(const QByteArray& line)
{
    return Integer(line);
}

double CICDxfLineSource::Real(const QByteArray& line)
{
    return kv::ParseDouble(QString::fromLatin1(line));
}

int32_t CICDxfLineSource::Integer(const QByteArray& line)
{
    // Clamped before narrowing, so a parsed 3000000000 becomes 2147483647 and does not wrap to a
    // negative number.
    return int32_t(std::clamp<long long>(kv::ParseLong(QString::fromLatin1(line)), INT_MIN, INT_MAX));
}

QString CICDxfLineSource::Text(const QByteArray& line)
{
    // Only one closing newline is cut off; spaces in the text are kept.
    return kv::FromCp1251(line.endsWith('\n') ? line.left(line.size() - 1) : line);
}

// Reads a code line and then its value line: "10" and "5.5" give code 10 with value "5.5". After
// code 0 the value stays empty and the next line is left unread for the caller. False means the
// lines ran out, possibly between a code and its value.
bool CICDxfLineSource::NextPair(int& code, QByteArray& value)
{
    QByteArray line;
    if (!NextLine(line))
        return false;
    code = GroupCode(line);
    value.clear();
    return code == 0 || NextLine(value);
}

// Compares just the first chars bytes of word, so "VERTEX" with 4 matches any line starting
// "VERT". chars must not exceed the length of word.
bool CICDxfLineSource::BeginsWith(const QByteArray& line, const char* word, int chars)
{
    return line.startsWith(QByteArray(word, chars));
}

// ---- base

bool CICDxfEntity::GetExtent(double*, double*, double*, double*, int) const
{
    // The outputs stay untouched, so a caller must test the result before using them.
    return false;
}

void CICDxfEntity::Draw(QPainter*, CICDrawVector*) {}

void CICDxfEntity::Move(double, double) {}

// Both entities end up with the same owner pointer. The overrides cast other without a check, so
// it must be of the same type as the target.
void CICDxfEntity::CopyFrom(const CICDxfEntity* other)
{
    m_nLayer = other->m_nLayer;
    m_pOwner = other->m_pOwner;
}

bool CICDxfEntity::Read(CICDxfLineSource& src)
{
    // An entity without its own Read is passed over, keeping the source in step for the next one.
    return src.SkipEntity();
}

// ---- point

bool CICDxfEntityPoint::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    ExtentOfPoint(m_point.x, m_point.y, minX, maxX, maxY, minY, extend);
    return true;
}

void CICDxfEntityPoint::Draw(QPainter* dc, CICDrawVector* dv)
{
    constexpr int kDrillHoleKind = 6;
    const CICDxf* reader = m_pOwner ? m_pOwner->m_pOwner : nullptr;
    // Points on other layers are read and kept but not drawn.
    if (!dv || !reader || m_nLayer != reader->m_arLayers[CICDxf::LAYER_DRILL_HOLE])
        return;
    // The count is tested first so that the kind is within range when IsKindDrawn is asked.
    if (kDrillHoleKind >= dv->GetKindCount() || !dv->IsKindDrawn(kDrillHoleKind))
        return;
    // The size is the full width of the cross: size 4 at (10, 10) draws strokes from 8 to 12 both
    // ways.
    const double half = dv->GetObjectSize(kDrillHoleKind) / 2;
    CICSelectedPen pen(dv, kDrillHoleKind, nullptr, dc);
    CICGeomSegment(m_point.x - half, m_point.y, m_point.x + half, m_point.y).DrawRaw(dc, dv);
    CICGeomSegment(m_point.x, m_point.y - half, m_point.x, m_point.y + half).DrawRaw(dc, dv);
}

void CICDxfEntityPoint::Move(double dx, double dy)
{
    m_point.Move(dx, dy);
}

void CICDxfEntityPoint::CopyFrom(const CICDxfEntity* other)
{
    CICDxfEntity::CopyFrom(other);
    const auto* p = static_cast<const CICDxfEntityPoint*>(other);
    m_point = p->m_point;
    m_dValue = p->m_dValue;
    m_nKind = p->m_nKind;
    m_bMoved = p->m_bMoved;
}

bool CICDxfEntityPoint::Read(CICDxfLineSource& src)
{
    return src.ReadCodes([this](int code, const QByteArray& value) {
        switch (code) {
        case 8:
            m_nLayer = CICDxfLineSource::Integer(value);
            // Other layers leave the kind as it was.
            if (m_nLayer == 2)
                m_nKind = DXF_KIND_TURN;
            else if (m_nLayer == 3)
                m_nKind = DXF_KIND_CURVE;
            else if (m_nLayer == 4)
                m_nKind = DXF_KIND_NOTCH;
            break;
        case 10: m_point.x = CICDxfLineSource::Real(value); break;
        case 20: m_point.y = CICDxfLineSource::Real(value); break;
        case 50:
            // The notch angle; code 30 is the z that every point carries.
            m_dValue = CICDxfLineSource::Real(value);
            // Set whatever the layer, but the later code wins: layer 2 followed by code 50 gives a
            // notch, the reverse order a turn.
            m_nKind = DXF_KIND_NOTCH;
            break;
        default: break;
        }
    });
}

// ---- text

bool CICDxfEntityText::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    // Covers the insertion point alone, not the space the letters take up.
    ExtentOfPoint(m_point.x, m_point.y, minX, maxX, maxY, minY, extend);
    return true;
}

void CICDxfEntityText::Move(double dx, double dy)
{
    m_point.Move(dx, dy);
}

void CICDxfEntityText::CopyFrom(const CICDxfEntity* other)
{
    CICDxfEntity::CopyFrom(other);
    const auto* t = static_cast<const CICDxfEntityText*>(other);
    m_strText = t->m_strText;
    m_point = t->m_point;
    m_bMoved = t->m_bMoved;
}

bool CICDxfEntityText::Read(CICDxfLineSource& src)
{
    return src.ReadCodes([this](int code, const QByteArray& value) {
        switch (code) {
        case 1: m_strText = CICDxfLineSource::Text(value); break;
        case 8: m_nLayer = CICDxfLineSource::Integer(value); break;
        case 10: m_point.x = CICDxfLineSource::Real(value); break;
        case 20: m_point.y = CICDxfLineSource::Real(value); break;
        default: break;
        }
    });
}

// ---- segment

bool CICDxfEntitySegment::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    m_segment.GetExtent(minX, maxX, maxY, minY, extend);
    return true;
}

void CICDxfEntitySegment::Draw(QPainter* dc, CICDrawVector* dv)
{
    constexpr int kLineKind = 1;
    if (!dv || kLineKind >= dv->GetKindCount() || !dv->IsKindDrawn(kLineKind))
        return;
    CICSelectedPen pen(dv, kLineKind, nullptr, dc);
    m_segment.DrawRaw(dc, dv);
}

void CICDxfEntitySegment::Move(double dx, double dy)
{
    m_segment.Move(dx, dy);
}

void CICDxfEntitySegment::CopyFrom(const CICDxfEntity* other)
{
    CICDxfEntity::CopyFrom(other);
    const auto* s = static_cast<const CICDxfEntitySegment*>(other);
    m_segment.CopyFrom(&s->m_segment);
    m_bStartMoved = s->m_bStartMoved;
    m_bEndMoved = s->m_bEndMoved;
}

bool CICDxfEntitySegment::Read(CICDxfLineSource& src)
{
    // The ends are gathered here first because their coordinates arrive one code at a time.
    CICGeomPoint start, end;
    const bool read = src.ReadCodes([&](int code, const QByteArray& value) {
        switch (code) {
        case 8: m_nLayer = CICDxfLineSource::Integer(value); break;
        case 10: start.x = CICDxfLineSource::Real(value); break;
        case 20: start.y = CICDxfLineSource::Real(value); break;
        case 11: end.x = CICDxfLineSource::Real(value); break;
        case 21: end.y = CICDxfLineSource::Real(value); break;
        default: break;
        }
    });
    m_segment.SetStartPoint(start);
    m_segment.SetEndPoint(end);
    // The length depends on both ends, so it is worked out after they are set. This happens even
    // when reading failed; the caller has to check the result.
    m_segment.RecalcLength();
    return read;
}

// ---- polyline

bool CICDxfEntityPolyline::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    if (m_arVertices.empty())
        return false;
    for (const CICPolylinePoint& v : m_arVertices) {
        ExtentOfPoint(v.x, v.y, minX, maxX, maxY, minY, extend);
        // The first vertex may start the box, but the rest must widen it or only the last would
        // count.
        extend = 1;
    }
    return true;
}

void CICDxfEntityPolyline::CopyFrom(const CICDxfEntity* other)
{
    CICDxfEntity::CopyFrom(other);
    const auto* p = static_cast<const CICDxfEntityPolyline*>(other);
    m_bClosed = p->m_bClosed;
    m_arVertices = p->m_arVertices;
}

namespace {

bool ReadVertex(CICDxfLineSource& src, CICPolylinePoint& vertex)
{
    double bulge = 0;
    const bool read = src.ReadCodes([&](int code, const QByteArray& value) {
        if (code == 10)
            vertex.x = CICDxfLineSource::Real(value);
        else if (code == 20)
            vertex.y = CICDxfLineSource::Real(value);
        else if (code == 42)
            bulge = CICDxfLineSource::Real(value);
    });
    // Only whether the edge bulges is kept, not by how much: a bulge of 0.5 makes a curve vertex,
    // and a missing code 42 a turn.
    vertex.m_nKind = std::fabs(bulge) < 0.000001 ? DXF_KIND_TURN : DXF_KIND_CURVE;
    return read;
}

} // namespace

bool CICDxfEntityPolyline::Read(CICDxfLineSource& src)
{
    const bool header = src.ReadCodes([this](int code, const QByteArray& value) {
        if (code == 8)
            m_nLayer = CICDxfLineSource::Integer(value);
        else if (code == 70)
            m_bClosed = CICDxfLineSource::Integer(value) == 1 ? 1 : 0;
    });
    if (!header)
        return false;
    QByteArray line;
    // Lines that start with neither word are passed over. Running out of lines before SEQEND fails
    // the whole polyline.
    for (;;) {
        if (!src.NextLine(line)) {
            ReportDxfCorrupted();
            return false;
        }
        if (CICDxfLineSource::BeginsWith(line, "VERTEX", 4)) {
            CICPolylinePoint vertex;
            if (!ReadVertex(src, vertex)) {
                ReportDxfCorrupted();
                return false;
            }
            m_arVertices.push_back(vertex);
        } else if (CICDxfLineSource::BeginsWith(line, "SEQEND", 4)) {
            if (!src.SkipEntity())
                return false;
            break;
        }
    }
    if (m_bClosed && !m_arVertices.empty()) {
        // Files that already repeat the first vertex get no zero-length edge.
        const CICPolylinePoint& first = m_arVertices.front();
        const CICPolylinePoint& last = m_arVertices.back();
        // The test is exact, not within a tolerance: (0,0), (4,0), (4,3) gets (0,0) added. A lone
        // vertex equals itself, so the size test is what doubles it.
        if (m_arVertices.size() == 1 || last.x != first.x || last.y != first.y)
            m_arVertices.push_back(first);
        // Turned only after closing, so the first and last vertices stay the same point. A closed
        // line thus never leaves here with orientation -1.
        if (GetOrientation() < 0)
            Reverse();
    }
    return true;
}

// Halves the sum to get a signed area, with the last vertex joined back to the first. The square
// (0,0), (0,2), (2,2), (2,0) sums to 8, so the area is 4 and the result 1; the opposite direction
// gives -1. An empty line or one with almost no area gives 0.
int CICDxfEntityPolyline::GetOrientation() const
{
    const size_t n = m_arVertices.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const CICPolylinePoint& a = m_arVertices[i];
        const CICPolylinePoint& b = m_arVertices[(i + 1) % n];
        // Also covers the edge from a repeated last vertex back to the first.
        if (std::hypot(b.x - a.x, b.y - a.y) < 0.0001)
            continue;
        sum += (b.x - a.x) * a.y - (b.y - a.y) * a.x;
    }
    const double s = sum / 2;
    if (s > 0.0001)
        return 1;
    if (s < -0.0001)
        return -1;
    return 0;
}

// Whole vertices are swapped, so each keeps its own kind.
void CICDxfEntityPolyline::Reverse()
{
    std::reverse(m_arVertices.begin(), m_arVertices.end());
}

// Marks every vertex in reach, not just the nearest, so both ends of a closed line are caught.
// Offsets of 0.5 and 0.4 add up to 0.9 and match; 0.5 and 0.5 do not. A notch is never
// overwritten.
void CICDxfEntityPolyline::MarkVertexKind(double x, double y, int32_t kind)
{
    for (CICPolylinePoint& v : m_arVertices)
        if (std::fabs(v.x - x) + std::fabs(v.y - y) < 1 && v.m_nKind != DXF_KIND_NOTCH)
            v.m_nKind = kind;
}

// Uses a tighter reach than MarkVertexKind. Vertices that are neither curve nor grade notch stay
// as they are.
void CICDxfEntityPolyline::MarkGradeVertex(double x, double y)
{
    for (CICPolylinePoint& v : m_arVertices) {
        if (std::fabs(v.x - x) + std::fabs(v.y - y) >= 0.2)
            continue;
        if (v.m_nKind == DXF_KIND_CURVE)
            v.m_nKind = DXF_KIND_TURN;
        else if (v.m_nKind == DXF_KIND_GRADE_NOTCH)
            v.m_nKind = DXF_KIND_NOTCH;
    }
}

// No vertex is dropped at the joint, so a shared end point appears twice. other must be a
// different object, because a vector cannot insert its own range.
void CICDxfEntityPolyline::Append(const CICDxfEntityPolyline& other)
{
    m_arVertices.insert(m_arVertices.end(), other.m_arVertices.begin(), other.m_arVertices.end());
}

// Pairs vertices by index, not by position, so both lines must run the same way from the same
// start. With 5 vertices here and 3 in other, the last 2 keep their kinds.
void CICDxfEntityPolyline::CopyVertexKinds(const CICDxfEntityPolyline& other)
{
    const size_t n = std::min(m_arVertices.size(), other.m_arVertices.size());
    for (size_t i = 0; i < n; ++i)
        m_arVertices[i].m_nKind = other.m_arVertices[i].m_nKind;
}

// Vertices A, B, C are added as C, B, A while other itself is unchanged. As with Append, it must
// not be this same line.
void CICDxfEntityPolyline::AppendReversed(const CICDxfEntityPolyline& other)
{
    m_arVertices.insert(m_arVertices.end(), other.m_arVertices.rbegin(), other.m_arVertices.rend());
}
