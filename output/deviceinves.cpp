/*
 * Writes and reads two kinds of cutter and plotter text: numbered C commands ending in ";" and an
 * ISO style ending in "*". For C commands, geometry becomes device points, then a counted point
 * list, then output through WriteChecked, which closes a block when it grows too long; reading
 * goes back through ReadPointList and AddPointList. The ISO device writes point by point, using
 * the current position and a contour flag to decide where a contour starts, and on reading gathers
 * points in m_collector until FlushCollector passes them to the job. WriteHeader resets the block
 * or piece counter, so it comes before any drawing.
 */
#include "output/deviceinves.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "output/devicehpgl.h"
#include "output/flow.h"
#include "platform/archive.h"
#include "platform/codepage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KV_IMPLEMENT_SERIAL(CICDeviceInves, CICDevice, 1)
KV_IMPLEMENT_SERIAL(CICDeviceInvesCutter, CICDeviceInves, 1)
KV_IMPLEMENT_SERIAL(CICDeviceInvesPlotter, CICDeviceInves, 1)
KV_IMPLEMENT_SERIAL(CICDeviceInvesIso, CICDeviceInves, 1)
KV_IMPLEMENT_SERIAL(CICDeviceInvesIsoPlotter, CICDeviceInvesIso, 1)

namespace {

// Finds c ignoring case in [from, to); null when missing.
const char* FindLetter(const char* from, const char* to, char c)
{
    // c has to be a capital letter, since the small one is found by adding the distance between
    // the cases.
    for (const char* p = from; p < to; ++p)
        if (*p == c || *p == char(c + ('a' - 'A')))
            return p;
    return nullptr;
}

// The mm of a length in device units: w / f / 10, rounded.
long Millimetres(double units, double factor)
{
    // With a factor of 0.3937, a length of 3937 units is 10000 after the first division and 1000
    // mm after the second.
    return DeviceRound(units / factor / 10.0);
}

} // namespace

// ---------------------------------------------------------------- CICDeviceInves

CICDeviceInves::CICDeviceInves()
{
    // Defaults shared by the cutter, plotter and ISO devices; their constructors then set their
    // own kind flags and names.
    m_dFactor = 0.3937;
    m_dFeedFactor = 0.1;
    m_dWidth = 12000;
    m_bSplitByWidth = 1;
    m_bFragmentation = 1;
    m_dFragment = 12000;
    m_bPaperFeed = 1;
    m_bFeedByFL = 1;
    m_nOutputTarget = TargetFolder;
    m_bMonochrome = 0;
    m_nKindFlags = 19;
}

void CICDeviceInves::Serialize(CArchive& ar)
{
    // The base settings come first and the level word second, in saving and loading alike; another
    // order would break stored settings.
    CICDevice::Serialize(ar);
    SerializeLevelWord(ar);
}

// Appends a point such as "X100Y-20" and returns the place after it. No terminator is added, so
// callers put their own ending there and provide the room.
char* CICDeviceInves::AppendPoint(char* out, const CICDPoint& p)
{
    *out++ = 'X';
    out = AppendLong(out, DeviceRound(p.x));
    *out++ = 'Y';
    return AppendLong(out, DeviceRound(p.y));
}

// Builds the code, "P" with the number of points, the points and the ending. Two points (0,0) and
// (100,50) with code C49414 give "C49414P2X0Y0X100Y50;" and a line break.
QByteArray CICDeviceInves::PointListCommand(const char* code, const std::vector<CICDPoint>& points, bool breakLines)
{
    QByteArray text;
    text.reserve(16 + qsizetype(points.size()) * 24);
    char buffer[64];
    text.append(code);
    text.append('P');
    text.append(buffer, AppendLong(buffer, long(points.size())) - buffer);
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        text.append(buffer, AppendPoint(buffer, points[size_t(i)]) - buffer);
        // Breaks the line after the fifth, ninth and so on, but not after the last point, so the
        // semicolon stays on its line. A break follows a y value, where CommandNumber stops, so
        // reading is not disturbed.
        if (breakLines && i > 0 && i % 4 == 0 && i < n - 1)
            text.append('\n');
    }
    text.append(";\n", 2);
    return text;
}

std::vector<CICDPoint> CICDeviceInves::DevicePoints(const CICGeomSegment& segment) const
{
    return {ToDevice(segment.x1, segment.y1), ToDevice(segment.x2, segment.y2)};
}

std::vector<CICDPoint> CICDeviceInves::DevicePoints(const CICGeomSplain& spline) const
{
    std::vector<CICDPoint> points;
    // Takes the nodes, not the Bezier control points; the curve's shape between them is not sent,
    // and AddPointList rebuilds it when reading.
    for (int i = 0; i < spline.GetNodeCount(); ++i) {
        double x = 0, y = 0;
        spline.GetNodeXY(i, &x, &y);
        points.push_back(ToDevice(x, y));
    }
    return points;
}

// Counts the bytes of the block, including a command about to be written. A negative length adds
// nothing and forces the block to end.
void CICDeviceInves::CheckBlockLength(int length)
{
    if (length >= 0)
        m_nBlockBytes += length;
    if (m_nBlockBytes > kBlockLimit || length < 0) {
        Write(BlockEnd());
        m_nBlockBytes = 0;
    }
}

void CICDeviceInves::WriteChecked(const char* text, qsizetype size)
{
    // The check comes before the write, so a block end falls between commands and never inside
    // one.
    CheckBlockLength(int(size));
    Write(text, size);
}

QByteArray CICDeviceInves::CommandText() const
{
    qsizetype skip = 0;
    // Commands are written with a line break after their ending, which then stands in front of the
    // next one read. The code has to come first for the prefix tests to match.
    while (skip < m_command.size() && (m_command[skip] == '\n' || m_command[skip] == '\r'))
        ++skip;
    return m_command.mid(skip);
}

// Reads what PointListCommand wrote, with text standing just past the code. On false the vector
// may hold the points read so far, so callers use it only on true.
bool CICDeviceInves::ReadPointList(const char* text, const char* end, std::vector<CICDPoint>& points) const
{
    points.clear();
    if (const char* stop = static_cast<const char*>(std::memchr(text, ';', size_t(end - text))))
        end = stop;
    if (text >= end || (*text != 'P' && *text != 'p'))
        return false;
    const char* x = FindLetter(text + 1, end, 'X');
    if (x == nullptr || x == text + 1)
        return false;
    // A whole count of points that the rest of the command can hold (each
    // at least "X0Y0").
    const double count = CommandNumber(text + 1, x);
    // Checked before memory is reserved, so a damaged count cannot ask for a huge vector. In
    // "P2X0Y0X10Y5" nine characters follow from the first X, room for 2.25 points, so 2 passes and
    // 3 would not. The negated test also refuses NaN.
    if (!(count >= 1 && count <= double(end - x) / 4 && count == std::floor(count)))
        return false;
    const int n = int(count);
    points.reserve(size_t(n));
    // Too few points fail the whole list, while text after the counted points is ignored.
    for (int i = 0; i < n; ++i) {
        if (x == nullptr || x >= end)
            return false;
        const char* y = FindLetter(x + 1, end, 'Y');
        if (y == nullptr || y == x + 1)
            return false;
        // The next X ends this y; for the last point the end of the command does.
        const char* next = FindLetter(y + 1, end, 'X');
        const char* yEnd = next != nullptr ? next : end;
        if (yEnd == y + 1)
            return false;
        CICDPoint point;
        // One point out of range rejects the list, so no shape is added with a corner missing.
        if (!ReadPoint(CommandNumber(x + 1, y), CommandNumber(y + 1, yEnd), point))
            return false;
        points.push_back(point);
        x = next;
    }
    return !points.empty();
}

// Two points become a segment, or a cleave when notch is set; more become a spline, and notch then
// has no effect. Segments and splines are written with the same code, so a spline of two nodes
// comes back as a segment.
void CICDeviceInves::AddPointList(const std::vector<CICDPoint>& points, bool notch)
{
    if (m_pJob == nullptr || points.size() < 2)
        return;
    if (points.size() == 2) {
        const CICGeomSegment segment(points[0].x, points[0].y, points[1].x, points[1].y);
        if (notch)
            m_pJob->AddCleave(segment);
        else
            m_pJob->AddGeom(segment);
        return;
    }
    CICGeomSplain spline;
    for (const CICDPoint& p : points)
        spline.AddNode(CICGeomPoint(p.x, p.y), SplainPointNode);
    // The nodes alone do not describe the curve; it is rebuilt before the job receives it.
    spline.Rebuild(0);
    m_pJob->AddGeom(spline);
}

// ---------------------------------------------------------------- cutter

CICDeviceInvesCutter::CICDeviceInvesCutter()
{
    m_strTypeName = QStringLiteral("Раскройная машина Investronica");
    m_nKindFlags = 49;
}

void CICDeviceInvesCutter::WriteHeader()
{
    const CICDSize extents = GetJobExtents();
    char text[96];
    // The y extent comes first, then x. Extents of 3937 by 1968.5 units at a factor of 0.3937 give
    // "500 1000".
    const int n = std::snprintf(text, sizeof text, "%ld %ld\nC25;\n", Millimetres(extents.cy, m_dFactor),
                                Millimetres(extents.cx, m_dFactor));
    Write(text, n);
    // The header was written without being counted, and the first block starts after it.
    m_nBlockBytes = 0;
}

void CICDeviceInvesCutter::BeginDetal(int)
{
    // The piece number is not sent; ParseCommand reads C8 back as a piece numbered 0.
    WriteChecked("C8;\n", 4);
}

void CICDeviceInvesCutter::DrawSegment(const CICGeomSegment& segment)
{
    WriteChecked(PointListCommand("C49414", DevicePoints(segment), false));
}

void CICDeviceInvesCutter::DrawCleave(const CICGeomObject& line)
{
    // Anything but a segment is skipped without output. The separate code is what lets
    // ParseCommand tell a notch from an ordinary line.
    if (const auto* segment = dynamic_cast<const CICGeomSegment*>(&line))
        WriteChecked(PointListCommand("C41222", DevicePoints(*segment), false));
}

void CICDeviceInvesCutter::DrawCross(const CICGeomPoint& point, double, double)
{
    // Just the position is sent, as in "C2X100Y200;", so the arm lengths are lost and a cross is
    // read back with both at 0.
    char text[64];
    char* e = text;
    std::memcpy(e, "C2", 2);
    e = AppendPoint(e + 2, ToDevice(point.x, point.y));
    std::memcpy(e, ";\n", 2);
    WriteChecked(text, e + 2 - text);
}

void CICDeviceInvesCutter::DrawSpline(const CICGeomSplain& spline)
{
    if (spline.GetNodeCount() <= 1)
        return;
    const std::vector<CICDPoint> points = DevicePoints(spline);
    WriteChecked(PointListCommand("C49414", points, true));
    // At least two nodes were required above, so back() is valid.
    m_dCurrentX = points.back().x;
    m_dCurrentY = points.back().y;
}

void CICDeviceInvesCutter::EndStrip()
{
    // Parking and the closing commands are gathered into one text and checked once, so no block
    // end can come between them.
    QByteArray text;
    if (m_bMovePen) {
        char buffer[64];
        text.append("C0;\nC1", 6);
        text.append(buffer, AppendPoint(buffer, ParkPoint()) - buffer);
        text.append(";\n", 2);
    }
    text.append("C0;\nC-1;\n", 9);
    WriteChecked(text);
}

int CICDeviceInvesCutter::ParseCommand(double&)
{
    const QByteArray command = CommandText();
    const char* begin = command.constData();
    const char* end = begin + command.size();
    std::vector<CICDPoint> points;
    if (CommandStartsWith(command, "C49414")) {
        // The offset of 6 skips the code, which the prefix test has already matched.
        if (ReadPointList(begin + 6, end, points))
            AddPointList(points, false);
    } else if (CommandStartsWith(command, "C41222")) {
        if (ReadPointList(begin + 6, end, points))
            AddPointList(points, points.size() == 2);
    } else if (CommandStartsWith(command, "C2")) {
        const char* x = begin + 2;
        // The header's C25 also begins with C2. Asking for an X right after the code keeps it from
        // being taken for a cross.
        if (x < end && (*x == 'X' || *x == 'x')) {
            const char* y = FindLetter(x + 1, end, 'Y');
            if (y != nullptr && y > x + 1 && m_pJob != nullptr) {
                const char* stop = static_cast<const char*>(std::memchr(y, ';', size_t(end - y)));
                CICDPoint p;
                if (ReadPoint(CommandNumber(x + 1, y), CommandNumber(y + 1, stop ? stop : end), p))
                    m_pJob->AddCross(CICGeomPoint(p.x, p.y), 0.0, 0.0);
            }
        }
    } else if (CommandStartsWith(command, "C8") && m_pJob != nullptr) {
        m_pJob->AddDetal(0);
    }
    return 0;
}

// ---------------------------------------------------------------- plotter

CICDeviceInvesPlotter::CICDeviceInvesPlotter()
{
    m_strTypeName = QStringLiteral("Плоттер Investronica");
    m_nKindFlags = 19;
}

void CICDeviceInvesPlotter::WriteHeader()
{
    // Tool 1 is selected before anything is written.
    SelectTool(1);
    const CICDSize extents = GetJobExtents();
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%ld %ld 1 qq\nC25;\n", Millimetres(extents.cy, m_dFactor),
                                Millimetres(extents.cx, m_dFactor));
    Write(text, n);
    m_nBlockBytes = 0;
}

void CICDeviceInvesPlotter::DrawSegment(const CICGeomSegment& segment)
{
    WriteChecked(PointListCommand(PenCode(), DevicePoints(segment), false));
}

void CICDeviceInvesPlotter::DrawSpline(const CICGeomSplain& spline)
{
    if (spline.GetNodeCount() <= 1)
        return;
    const std::vector<CICDPoint> points = DevicePoints(spline);
    // Unlike on the cutter, the list stays on one line however many points it has.
    WriteChecked(PointListCommand(PenCode(), points, false));
    m_dCurrentX = points.back().x;
    m_dCurrentY = points.back().y;
}

void CICDeviceInvesPlotter::EndStrip()
{
    // Written without the block check, so no block end is put before the closing commands.
    Write("C4;\nC-1;\n", 9);
}

void CICDeviceInvesPlotter::WriteFeed(double length)
{
    // Closes the current block whatever its length, so the feed follows a block end.
    CheckBlockLength(-1);
    char text[400];
    // The blank after C20 matters: ParseCommand looks for it when recognising a feed. The buffer
    // holds even the longest double.
    const int n = std::snprintf(text, sizeof text, "C20 %f;\n", ToDeviceFeed(length, 0.0).x);
    Write(text, qsizetype(std::min<int>(n, int(sizeof text) - 1)));
}

// Feeds by the job's width when feeding by length is on and flag is set, otherwise by one
// fragment.
void CICDeviceInvesPlotter::EndPage(int flag)
{
    if (!m_bFragmentation || !m_bPaperFeed)
        return;
    const bool byLength = m_bFeedByFL && flag != 0;
    double length = m_dFragment;
    if (byLength) {
        CICDRect rect;
        if (m_pJob != nullptr)
            m_pJob->GetBounds(rect);
        length = rect.right - rect.left;
    }
    WriteFeed(length);
    // The reserve goes out as a feed of its own: a width of 5000 and a reserve of 100 give two C20
    // commands. When read back, each counts as a separate page shift. A fixed fragment feed gets
    // no reserve.
    if (byLength && std::fabs(m_dFeedReserve) > 0.0001)
        WriteFeed(m_dFeedReserve);
}

int CICDeviceInvesPlotter::ParseCommand(double& pageShift)
{
    const QByteArray command = CommandText();
    const char* begin = command.constData();
    const char* end = begin + command.size();
    std::vector<CICDPoint> points;
    const bool pen1 = CommandStartsWith(command, "C518");
    if (pen1 || CommandStartsWith(command, "C262")) {
        // The pen is set even if the point list that follows turns out to be unreadable.
        if (m_pJob != nullptr)
            m_pJob->SetPen(pen1 ? 1 : 2);
        if (ReadPointList(begin + 4, end, points))
            AddPointList(points, false);
    } else if (CommandStartsWith(command, "C20 ")) {
        double fed = 0.0;
        // An unreadable length is no page break, and pageShift stays as it was.
        if (!ReadFeedLength(CommandNumber(begin + 4, end), fed))
            return 0;
        pageShift = fed;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- ISO

CICDeviceInvesIso::CICDeviceInvesIso()
{
    m_strTypeName = QStringLiteral("ISO файл для вывода на АРК");
    m_nKindFlags = 49;
    // A position far from ordinary drawings, so the first spline finds its start different and
    // writes it out.
    m_dCurrentX = m_dCurrentY = -10000.0;
}

void CICDeviceInvesIso::WriteNewLine()
{
    if (GetNewLines())
        Write("\n", 1);
}

void CICDeviceInvesIso::WriteLine(const char* text, qsizetype size)
{
    Write(text, size);
    WriteNewLine();
}

void CICDeviceInvesIso::WriteHeader()
{
    const QString header = m_pJob != nullptr ? m_pJob->GetHeaderText() : QString();
    if (header.isEmpty()) {
        Write("H1*M70*M20*M15*", 15);
    } else {
        // The job's header text goes between M20 and M15 in code page 1251: "ABC" gives
        // "H1*M70*M20*ABC*M15*". Without a text the same codes follow one another directly.
        Write("H1*M70*M20*", 11);
        Write(kv::ToCp1251(header));
        Write("*M15*", 5);
    }
    WriteNewLine();
    // BeginDetal counts from here, so a second program starts again at N1.
    m_nPiece = 1;
    m_bBlockKnifeLift = 1;
}

void CICDeviceInvesIso::BeginDetal(int)
{
    // The first piece needs no M15 of its own, as the header has just ended with one.
    if (m_bBlockKnifeLift && m_nPiece > 1)
        WriteLine("M15*", 4);
    char text[48];
    // The number is counted here; the argument is not used. The first two pieces give "N1*D2*M15*"
    // and "N2*D2*M15*".
    const int n = std::snprintf(text, sizeof text, "N%d*D2*M15*", m_nPiece);
    ++m_nPiece;
    WriteLine(text, n);
    // Forgets where the last piece ended, so a spline beginning at that same point still writes
    // its start.
    m_dCurrentX = m_dCurrentY = -10000.0;
}

// The contour flag, not a comparison of positions, decides whether the start is written. A contour
// from (0,0) to (10,0) gives "X0Y0M15*" and "X10Y0M14*"; a next segment to (20,0) adds "X20Y0*".
// The caller therefore passes segments of one contour in order, each starting where the last
// ended.
void CICDeviceInvesIso::DrawSegment(const CICGeomSegment& segment)
{
    const CICDPoint s = ToDevice(segment.x1, segment.y1);
    const CICDPoint e = ToDevice(segment.x2, segment.y2);
    char text[64];
    if (m_bContourStart) {
        char* end = AppendPoint(text, s);
        std::memcpy(end, "M15*", 4);
        WriteLine(text, end + 4 - text);
    }
    char* end = AppendPoint(text, e);
    if (m_bContourStart) {
        std::memcpy(end, "M14*", 4);
        end += 4;
    } else {
        *end++ = '*';
    }
    WriteLine(text, end - text);
    m_dCurrentX = e.x;
    m_dCurrentY = e.y;
    m_bContourStart = 0;
}

void CICDeviceInvesIso::DrawSpline(const CICGeomSplain& spline)
{
    const int n = spline.GetNodeCount();
    if (n < 2)
        return;
    double x = 0, y = 0;
    spline.GetNodeXY(0, &x, &y);
    const CICDPoint first = ToDevice(x, y);
    char text[64];
    bool written = false;
    // Unlike DrawSegment, this compares positions: a spline continuing from the current point
    // leaves its start out, unless m_bBlockKnifeLift is off, when the start is always written.
    if (std::fabs(first.x - m_dCurrentX) + std::fabs(first.y - m_dCurrentY) > 0.0001 || !m_bBlockKnifeLift) {
        char* end = AppendPoint(text, first);
        std::memcpy(end, "M15*", 4);
        WriteLine(text, end + 4 - text);
        written = true;
    }
    CICDPoint last = first;
    for (int i = 1; i < n; ++i) {
        spline.GetNodeXY(i, &x, &y);
        last = ToDevice(x, y);
        char* end = AppendPoint(text, last);
        // M14 belongs to the first point after a written start. In a continued contour the points
        // go out plain.
        if (i == 1 && (!m_bBlockKnifeLift || written)) {
            std::memcpy(end, "M14*", 4);
            end += 4;
        } else {
            *end++ = '*';
        }
        WriteLine(text, end - text);
    }
    m_dCurrentX = last.x;
    m_dCurrentY = last.y;
    m_bContourStart = 0;
}

void CICDeviceInvesIso::DrawCleave(const CICGeomObject& line)
{
    const auto* segment = dynamic_cast<const CICGeomSegment*>(&line);
    if (segment == nullptr)
        return;
    CICGeomPoint start(segment->x1, segment->y1);
    if (std::fabs(m_dNotchShift) > 0.0001) {
        CICGeomPoint moved;
        // The result goes into a second point because start is also the input of the call.
        segment->PointAtDistanceFrom(&start, -m_dNotchShift, &moved);
        start = moved;
    }
    const CICDPoint s = ToDevice(start.x, start.y);
    const CICDPoint e = ToDevice(segment->x2, segment->y2);
    char text[128];
    char* end = text;
    // More than 2 units away, the notch is approached as a separate line. Nearer, it is cut from
    // the contour and the tool returns: from (100,100), a notch (101,100)-(101,130) gives
    // "M19*X101Y130*M15*X100Y100*M14*". The current position stays valid because the path ends
    // where it began.
    if (std::fabs(s.x - m_dCurrentX) + std::fabs(s.y - m_dCurrentY) > 2.0) {
        end = AppendPoint(end, s);
        std::memcpy(end, "M15*M15*", 8);
        end = AppendPoint(end + 8, e);
        std::memcpy(end, "M14*M19*", 8);
        end += 8;
    } else {
        std::memcpy(end, "M19*", 4);
        end = AppendPoint(end + 4, e);
        std::memcpy(end, "*M15*", 5);
        end = AppendPoint(end + 5, CICDPoint(m_dCurrentX, m_dCurrentY));
        std::memcpy(end, "*M14*", 5);
        end += 5;
    }
    WriteLine(text, end - text);
}

void CICDeviceInvesIso::DrawCross(const CICGeomPoint& point, double, double)
{
    // The tool offset is added in job units before conversion; ParseCommand subtracts it again.
    const CICDPoint p = ToDevice(point.x + m_dToolOffsetX, point.y + m_dToolOffsetY);
    const char* code = m_nTool == 2 ? "M44*" : "M43*";
    char text[96];
    char* end = text;
    // With the setting on, the place is reached first and then named again with the code:
    // "X10Y20M15*X10Y20M43*". With it off, M15 stands alone: "M15*X10Y20M43*".
    if (CICDeviceSettings::Current().isoMoveKnifeToKrest) {
        end = AppendPoint(end, p);
        std::memcpy(end, "M15*", 4);
        end += 4;
    } else {
        std::memcpy(end, "M15*", 4);
        end += 4;
    }
    end = AppendPoint(end, p);
    std::memcpy(end, code, 4);
    WriteLine(text, end + 4 - text);
}

void CICDeviceInvesIso::EndStrip()
{
    if (m_bBlockKnifeLift)
        WriteLine("M15*", 4);
    WriteLine("M0*", 3);
}

void CICDeviceInvesIso::BeginRead()
{
    // Points left from an earlier reading would otherwise be joined to the first contour of this
    // one.
    m_collector.Clear();
}

void CICDeviceInvesIso::FlushCollector()
{
    const int n = m_collector.GetNodeCount();
    // A single point is kept, since it may be the start of a line whose end is still to come.
    if (n < 2 || m_pJob == nullptr)
        return;
    double x = 0, y = 0;
    m_collector.GetNodeXY(n - 1, &x, &y);
    if (n == 2) {
        double x0 = 0, y0 = 0;
        m_collector.GetNodeXY(0, &x0, &y0);
        m_pJob->AddGeom(CICGeomSegment(x0, y0, x, y));
    } else {
        m_collector.Rebuild(0);
        m_pJob->AddGeom(m_collector);
    }
    m_collector.Clear();
    // The last point becomes the first of the next shape, so a contour continues without a gap.
    // Its coordinates were copied before Clear emptied the collector.
    m_collector.AddNode(CICGeomPoint(x, y), SplainPointNode);
}

int CICDeviceInvesIso::ParseCommand(double&)
{
    QByteArray command = CommandText();
    const char* begin = command.constData();
    const char* end = begin + command.size();
    // The ending is cut off, so the number and code ranges below hold just their own text.
    if (end > begin && end[-1] == '*')
        --end;
    if (m_pJob == nullptr || begin == end)
        return 0;
    // Clearing this bit turns a small letter into its capital.
    const char first = char(*begin & ~0x20);
    if (first == 'N') {
        int number = 0;
        if (CommandInt(begin + 1, end, number))
            m_pJob->AddDetal(number);
    } else if (CommandStartsWith(command, "M0")) {
        // the end of the program
    } else if (CommandStartsWith(command, "M1")) {
        // The prefix also covers a bare M14, M15 or M19; each of them passes on what has been
        // gathered.
        FlushCollector();
    } else if (first == 'X') {
        const char* y = FindLetter(begin + 1, end, 'Y');
        if (y == nullptr)
            return 0;
        const char* m = FindLetter(y + 1, end, 'M');
        CICDPoint p;
        int code = -1;
        // An unreadable coordinate or code drops the command before the collector is touched.
        // Without an M the code stays -1 and the point is an ordinary one.
        if (!ReadPoint(CommandNumber(begin + 1, y), CommandNumber(y + 1, m != nullptr ? m : end), p)
            || (m != nullptr && !CommandInt(m + 1, end, code)))
            return 0;
        if (code == 43 || code == 44) {
            const CICGeomPoint cross(p.x - m_dToolOffsetX, p.y - m_dToolOffsetY);
            m_pJob->AddCross(cross, 0.0, 0.0);
            // A cross is not part of a contour, so gathering starts afresh from its place.
            m_collector.Clear();
            m_collector.AddNode(cross, SplainPointNode);
            return 0;
        }
        // M15 on a point starts a contour there, and earlier points must not be joined to it.
        if (code == 15)
            m_collector.Clear();
        m_collector.AddNode(CICGeomPoint(p.x, p.y), SplainPointNode);
        // With m_bBlockKnifeLift on, each further point is passed on at once: "X0Y0M15*",
        // "X10Y0M14*" and "X20Y0*" give segments (0,0)-(10,0) and (10,0)-(20,0). With it off, the
        // points after an M14 gather until a flush and can form a spline.
        if (code == 14 || (m_bBlockKnifeLift && m_collector.GetNodeCount() > 1))
            FlushCollector();
    }
    return 0;
}

CICDeviceInvesIsoPlotter::CICDeviceInvesIsoPlotter()
{
    // Writing and reading are inherited unchanged from the ISO device; the name, kind flags and
    // feed factor are what differ.
    m_strTypeName = QStringLiteral("ISO файл для вывода на плоттер");
    m_nKindFlags = 19;
    m_dFeedFactor = 10.0;
}
