/*
 * Writes a job as fixed 16-byte segment records behind a patched copy of the head file, and reads
 * such records back into a job. PrepareFlow must run before the drawing, since DrawSegment takes
 * straight segments and turns one into one record. On reading, BeginRead steps over the head, then
 * ReadCommand puts one record into m_command and ParseCommand turns it into a segment of m_pJob;
 * an empty m_command marks the end.
 */
#include "output/devicestd.h"

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "output/flow.h"
#include "platform/archive.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstring>

KV_IMPLEMENT_SERIAL(CICDeviceSTD, CICDevice, 1)

namespace {

// Device units to a record's integer: 0.5 added, then truncated toward zero.
int32_t RecordInt(double value)
{
    const double v = std::trunc(value + 0.5);
    // NaN would pass through std::clamp unchanged, and converting it to int32_t is undefined.
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

void PutLE(char* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

uint32_t GetLE(const char* in, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(uchar(in[i])) << (8 * i);
    return value;
}

} // namespace

CICDeviceSTD::CICDeviceSTD()
{
    m_strTypeName = QStringLiteral("Плоттер Microdinamics");
    m_nKindFlags = 3;
    m_dFactor = 1.0;
    m_dWidth = 32000;
    m_bSplitByWidth = 0;
    m_dFragmentBottom = 0.0;
    m_nOutputTarget = TargetPrinter;
    m_bMonochrome = 1;
    m_nSortByPen = 1;
    m_nSlowDown = 5000;
    m_bHeadTail = 1;
    m_strHeadFile = QStringLiteral("STD.head");
    m_strTailFile = QStringLiteral("STD.tail");
}

void CICDeviceSTD::Serialize(CArchive& ar)
{
    CICDevice::Serialize(ar);
    SerializeLevelWord(ar);
}

void CICDeviceSTD::PrepareFlow(CICFlow& job)
{
    int i = 0;
    while (i < job.GetCount()) {
        CICFlowObject* item = job.GetAt(i);
        auto* geom = dynamic_cast<CICFlowGeom*>(item);
        if (geom == nullptr) {
            job.DeleteAt(i);
            continue;
        }
        if (auto* cross = dynamic_cast<CICFlowCross*>(geom)) {
            if (const auto* p = dynamic_cast<const CICGeomPoint*>(cross->GetGeometry())) {
                const double a = cross->m_dHalfWidth, b = cross->m_dHalfHeight;
                // The loop reads the count afresh, so the two new segments pass its checks later.
                // AddGeom has to append: DeleteAt(i) must still hit the cross. A cross at (10, 20)
                // with half sizes 3 and 2 gives (7, 20)-(13, 20) and (10, 18)-(10, 22).
                job.AddGeom(CICGeomSegment(p->x - a, p->y, p->x + a, p->y));
                job.AddGeom(CICGeomSegment(p->x, p->y - b, p->x, p->y + b));
            }
            job.DeleteAt(i);
            continue;
        }
        if (dynamic_cast<CICGeomSegment*>(geom->GetGeometry()) == nullptr) {
            job.DeleteAt(i);
            continue;
        }
        ++i;
    }
    // What is left are CICFlowGeom items holding segments, which lets this loop cast without a
    // check. Turning comes before the sort, because it changes the start x the sort goes by.
    for (int k = 0; k < job.GetCount(); ++k) {
        auto* segment = dynamic_cast<CICGeomSegment*>(static_cast<CICFlowGeom*>(job.GetAt(k))->GetGeometry());
        if (segment->x2 < segment->x1)
            segment->Reverse(0);
    }
    job.SortByStartX();
}

void CICDeviceSTD::DrawSegment(const CICGeomSegment& segment)
{
    const CICDPoint s = ToDevice(segment.x1, segment.y1);
    const CICDPoint e = ToDevice(segment.x2, segment.y2);
    char record[kRecordSize];
    PutLE(record, kSegmentRecord, 2);
    record[2] = record[3] = 0;
    PutLE(record + 4, uint32_t(RecordInt(s.x)), 4);
    // y takes the low two bytes; ParseCommand widens them with sign, so the range kept is
    // -32768..32767 device units.
    PutLE(record + 8, uint32_t(RecordInt(s.y)), 2);
    PutLE(record + 10, uint32_t(RecordInt(e.x)), 4);
    PutLE(record + 14, uint32_t(RecordInt(e.y)), 2);
    Write(record, kRecordSize);
}

int16_t CICDeviceSTD::HeadPatch(double right)
{
    const double b = std::trunc(((right / 10.0 + 1.0) / 100.0) * 144.0 / 151.0 + 0.5);
    const int32_t whole = std::isnan(b) ? 0 : int32_t(std::clamp(b, -2147483648.0, 2147483647.0));
    return int16_t(uint16_t(uint32_t(whole) & 0xFFFF));
}

void CICDeviceSTD::CopyHeadFile()
{
    if (!m_bHeadTail)
        return;
    QByteArray head = ReadWholeFile(RequireHeadFile());
    if (head.size() >= 89) {
        CICDRect rect;
        if (m_pJob != nullptr)
            m_pJob->GetTransformedBounds(rect, false);
        const int b = HeadPatch(rect.right);
        // Bytes 87 and 88 together hold b * 16 + 15, low byte first. A right edge of 100000 gives
        // b = 95, hence 1535 = 0x05FF: 0xFF in byte 87, 0x05 in byte 88.
        head[87] = char((b * 16 + 15) & 0xFF);
        head[88] = char((b / 16) & 0xFF);
    }
    Write(head);
}

void CICDeviceSTD::BeginRead()
{
    if (!m_bHeadTail || m_pFile == nullptr)
        return;
    const qint64 length = ReadWholeFile(RequireHeadFile()).size();
    // The patch leaves the head's length alone, so the configured head file tells how far to skip;
    // it must be as long as the one the records were written behind.
    m_pFile->skip(length);
}

void CICDeviceSTD::ReadCommand()
{
    m_command.clear();
    if (m_pFile == nullptr)
        return;
    char record[kRecordSize];
    if (m_pFile->read(record, kRecordSize) != kRecordSize || GetLE(record, 2) != kSegmentRecord)
        return;   // a short record or another kind ends the reading
    m_command = QByteArray(record, kRecordSize);
}

int CICDeviceSTD::ParseCommand(double&)
{
    if (m_command.size() != kRecordSize || m_pJob == nullptr)
        return 0;
    const char* r = m_command.constData();
    CICDPoint s, e;
    if (ReadPoint(double(int32_t(GetLE(r + 4, 4))), double(int16_t(GetLE(r + 8, 2))), s)
        && ReadPoint(double(int32_t(GetLE(r + 10, 4))), double(int16_t(GetLE(r + 14, 2))), e))
        m_pJob->AddGeom(CICGeomSegment(s.x, s.y, e.x, e.y));
    return 0;
}
