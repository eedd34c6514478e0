/*
 * Turns drawing calls into HPGL text and turns such text back into geometry for m_pJob. When
 * writing, job coordinates pass through ToDevice, are compared with the current position and go
 * out as PA, PU, PD or BZ commands; moves and pen changes that would alter nothing are dropped.
 * When reading, ReadCommand takes the stream up to a semicolon and ParseCommand interprets that
 * one command. Both directions keep their place in m_dCurrentX, m_dCurrentY and m_bPenUp, so a
 * command's effect depends on those before it. The dialects differ through values set in their
 * constructors.
 */
#include "output/devicehpgl.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "output/flow.h"
#include "platform/archive.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

KV_IMPLEMENT_SERIAL(CICDeviceHPGL, CICDevice, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGL430, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGL500, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLAlgotex, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLEncad, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLCalcomp, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLSummaCut, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLFlyPen, CICDeviceHPGL, 1)
KV_IMPLEMENT_SERIAL(CICDeviceHPGLPen, CICDeviceHPGL, 1)

bool CommandStartsWith(const QByteArray& command, const char* prefix)
{
    // The length is tested first, so a command shorter than the prefix never matches and callers
    // may step past the prefix without a further check.
    const qsizetype n = qsizetype(std::strlen(prefix));
    return command.size() >= n && qstrnicmp(command.constData(), prefix, n) == 0;
}

double CommandNumber(const char* from, const char* to)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // here.
    while (from < to && (*from == ' ' || *from == '\t' || *from == '\r' || *from == '\n'))
        ++from;
    if (from < to && *from == '+')
        ++from;
    double value = 0.0;
    // Parsing stops at the first character that cannot belong to the number, so callers may leave
    // a ";" or a line break in the range: "12;" gives 12.
    const auto result = std::from_chars(from, to, value);
    return result.ec == std::errc() ? value : 0.0;
}

bool CommandInt(const char* from, const char* to, int& value)
{
    const double v = CommandNumber(from, to);
    // The open bounds admit the values whose truncation fits an int: 2147483647.9 becomes
    // 2147483647 and -2147483648.5 becomes -2147483648. Writing the test negated also rejects NaN.
    // Text without digits arrives as 0.0 and succeeds with 0.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    value = int(v);
    return true;
}

namespace {

// A pen width read back (mm) wider than a metre is no pen.
constexpr double kMaxReadWidth = 1000.0;

// Up to 48 characters of one command.
struct Command
{
    // The operators append without checking the room and add no terminating zero, so a whole
    // command has to fit here and is written with size().
    char text[160];
    // Points into this object's own array; a copied Command would go on writing into the
    // original's text.
    char* end = text;

    template <size_t N>
    Command& operator<<(const char (&s)[N])
    {
        // N counts the literal's terminating zero, which stays out of the command.
        std::memcpy(end, s, N - 1);
        end += N - 1;
        return *this;
    }
    // Also serves a choice between two literals of different lengths, as in EndStrip, which
    // reaches the operator as a pointer.
    Command& operator<<(const char* s)
    {
        const size_t n = std::strlen(s);
        std::memcpy(end, s, n);
        end += n;
        return *this;
    }
    Command& operator<<(char c)
    {
        *end++ = c;
        return *this;
    }
    // Callers cast int values to long, since an int would be ambiguous between this overload and
    // the one for char.
    Command& operator<<(long v)
    {
        end = AppendLong(end, v);
        return *this;
    }
    qsizetype size() const { return qsizetype(end - text); }
};

bool Equals(const QByteArray& command, const char* text)
{
    return qstricmp(command.constData(), text) == 0;
}

// The position of a command after its two letters: x up to the first ",",
// y from after it to the ";" (or the end); both must have a character.
bool ReadPosition(const QByteArray& command, double& x, double& y)
{
    // Callers have matched the two letters already, so begin cannot lie past end.
    const char* begin = command.constData() + 2;
    const char* end = command.constData() + command.size();
    const char* comma = static_cast<const char*>(std::memchr(begin, ',', size_t(end - begin)));
    if (comma == nullptr || comma == begin)
        return false;
    const char* stop = static_cast<const char*>(std::memchr(comma + 1, ';', size_t(end - comma - 1)));
    if (stop == nullptr)
        stop = end;
    if (stop == comma + 1)
        return false;
    // "PA100,200;" gives 100 and 200. CommandNumber stops at a further comma, so in a longer list
    // just the first pair is read.
    x = CommandNumber(begin, comma);
    y = CommandNumber(comma + 1, stop);
    return true;
}

} // namespace

// ---------------------------------------------------------------- CICDeviceHPGL

CICDeviceHPGL::CICDeviceHPGL()
{
    m_dFactor = 4.0;
    m_dFeedFactor = 4.0;
    m_nKindFlags = 13;
    m_nOutputTarget = TargetFolder;
    m_bMonochrome = 0;
    m_strTypeName = QStringLiteral("Экспорт в HPGL (PLT)");
}

// Overwrites values the base constructor has set, among them the output target. A dialect that
// wants something else, such as folder output or a zero fragment bottom, has to assign it after
// this call.
void CICDeviceHPGL::SetDialect(const char* typeName, int kindFlags, const char* head, const char* tail, double width)
{
    // The names contain Cyrillic letters and need UTF-8; the file names are plain Latin.
    m_strTypeName = QString::fromUtf8(typeName);
    m_nKindFlags = kindFlags;
    m_bHeadTail = 1;
    m_strHeadFile = QString::fromLatin1(head);
    m_strTailFile = QString::fromLatin1(tail);
    m_dWidth = width;
    m_bSplitByWidth = 1;
    m_dFragmentBottom = 100.0;
    m_nOutputTarget = TargetPrinter;
}

void CICDeviceHPGL::Serialize(CArchive& ar)
{
    // The order of these two calls is the stored format. Swapping them would misread settings
    // already saved.
    CICDevice::Serialize(ar);
    SerializeLevelWord(ar);
}

void CICDeviceHPGL::PenUp()
{
    // m_bPenUp mirrors the plotter's pen, so runs of connected lines carry no repeated PU or PD.
    if (!m_bPenUp) {
        Write("PU;", 3);
        m_bPenUp = true;
    }
}

void CICDeviceHPGL::PenDown()
{
    if (m_bPenUp) {
        Write("PD;", 3);
        m_bPenUp = false;
    }
}

void CICDeviceHPGL::MoveCommand(char pen, double x, double y)
{
    // Compares unrounded coordinates by the sum of both distances. A skipped move drops its pen
    // letter as well, and m_bPenUp is not changed here for "U" or "D".
    if (std::fabs(y - m_dCurrentY) + std::fabs(x - m_dCurrentX) < 0.0001)
        return;
    // The hot command: formatted straight into the output.
    char* out = Reserve();
    *out++ = 'P';
    *out++ = pen;
    out = AppendLong(out, DeviceRound(x));
    *out++ = ',';
    out = AppendLong(out, DeviceRound(y));
    *out++ = ';';
    Commit(out);
    // Keeps the exact position, not the rounded one written: after a move to 10.4 the text says
    // 10, but the next segment starting at 10.4 still counts as connected.
    m_dCurrentX = x;
    m_dCurrentY = y;
}

void CICDeviceHPGL::MoveAbs(double x, double y)
{
    MoveCommand('A', x, y);
}

void CICDeviceHPGL::MoveUpTo(double x, double y)
{
    MoveCommand('U', x, y);
}

void CICDeviceHPGL::DrawTo(double x, double y)
{
    MoveCommand('D', x, y);
}

void CICDeviceHPGL::SelectPen(int pen)
{
    // Relies on m_nCurrentPen matching the plotter; EndStrip resets it when it puts the pen away.
    if (pen == m_nCurrentPen)
        return;
    Command c;
    c << "SP" << long(pen) << ";";
    Write(c.text, c.size());
    m_nCurrentPen = pen;
}

void CICDeviceHPGL::SetPenWidth(double millimetres)
{
    if (std::fabs(m_dCurrentWidth - millimetres) < 0.0001)
        return;
    char text[400];
    // The value gets six decimals, so 0.35 becomes "PW0.350000;". The largest double has 309
    // digits before the point, which the buffer holds. The min is there because snprintf returns
    // the length it wanted, not the length it stored.
    const int n = std::snprintf(text, sizeof text, "PW%lf;", millimetres);
    Write(text, qsizetype(std::min<int>(n, int(sizeof text) - 1)));
    m_dCurrentWidth = millimetres;
}

// Draws one line in either of two styles. From (0,0) with the pen up, a line from (100,0) to
// (200,0) gives "PA100,0;PD;PA200,0;" in the full style and "PU100,0;PD200,0;" in the simplified
// one. A next line from (200,0) to (300,0) adds just "PA300,0;" or "PD300,0;", because its start
// is already the current position.
void CICDeviceHPGL::SegmentTo(const CICDPoint& start, const CICDPoint& end)
{
    const bool simplified = HasOption(OptSimplifiedHpgl);
    if (std::fabs(start.x - m_dCurrentX) + std::fabs(start.y - m_dCurrentY) > 0.0001) {
        if (simplified) {
            MoveUpTo(start.x, start.y);
        } else {
            PenUp();
            MoveAbs(start.x, start.y);
        }
    }
    if (simplified) {
        DrawTo(end.x, end.y);
    } else {
        PenDown();
        MoveAbs(end.x, end.y);
    }
}

void CICDeviceHPGL::DrawSegment(const CICGeomSegment& segment)
{
    const CICDPoint start = ToDevice(segment.x1, segment.y1);
    const CICDPoint end = ToDevice(segment.x2, segment.y2);
    SegmentTo(start, end);
}

void CICDeviceHPGL::DrawCross(const CICGeomPoint& point, double a, double b)
{
    SegmentTo(ToDevice(point.x - a, point.y), ToDevice(point.x + a, point.y));
    SegmentTo(ToDevice(point.x, point.y - b), ToDevice(point.x, point.y + b));
}

void CICDeviceHPGL::DrawSpline(const CICGeomSplain& spline)
{
    const int n = spline.GetBezierCount();
    // Bezier point 0 is the start of the curve, so with one point or none there is nothing to
    // draw.
    if (n <= 1 || spline.GetNodeCount() < 1)
        return;
    double nx = 0, ny = 0;
    // BZ begins at the current position and does not name it. The move to node 0 therefore stands
    // in for Bezier point 0, and the loop below starts at 1.
    spline.GetNodeXY(0, &nx, &ny);
    const CICDPoint first = ToDevice(nx, ny);
    if (std::fabs(first.x - m_dCurrentX) + std::fabs(first.y - m_dCurrentY) > 0.0001) {
        if (HasOption(OptSimplifiedHpgl)) {
            MoveUpTo(first.x, first.y);
        } else {
            PenUp();
            MoveAbs(first.x, first.y);
        }
    }
    PenDown();
    QByteArray text;
    // An estimate that spares reallocation; the array still grows if the numbers are longer.
    text.reserve(4 + n * 24);
    text.append("BZ", 2);
    char number[32];
    CICDPoint last = first;
    for (int i = 1; i < n; ++i) {
        double bx = 0, by = 0;
        spline.GetBezierPoint(i, &bx, &by);
        last = ToDevice(bx, by);
        if (i > 1)
            text.append(',');
        char* e = AppendLong(number, DeviceRound(last.x));
        *e++ = ',';
        e = AppendLong(e, DeviceRound(last.y));
        text.append(number, e - number);
    }
    text.append(';');
    Write(text);
    // The command was written without MoveCommand, so the position is brought up to date by hand.
    // The last Bezier point is where the curve ends.
    m_dCurrentX = last.x;
    m_dCurrentY = last.y;
}

void CICDeviceHPGL::WriteHeader()
{
    const CICDSize extents = GetJobExtents();
    const long w = DeviceRound(extents.cx), h = DeviceRound(extents.cy);
    Command c;
    switch (m_header) {
    case Header::Plain:
        // PS is sent when the job is longer in x than in y, unless the global setting forbids it.
        // The pen plotter header makes the same comparison but obeys the device's own
        // OptNoExtents.
        if (h < w && !CICDeviceSettings::Current().noAddGabaritsToHPGLFile)
            c << "\033.(;IN;SC;PS" << w << "," << h << ";VS60;PU;";
        else
            c << "\033.(;IN;SC;VS60;PU;";
        break;
    case Header::FlyPen:
        c << "IN;IP0,0," << w << "," << h << ";DF;PU;VS" << long(m_nPenSpeed) << ";AS" << long(m_nPenAcceleration) << ";";
        break;
    case Header::PenPlotter:
        c << "IN;SC;";
        if (h < w && !HasOption(OptNoExtents))
            c << "PS" << w << "," << h << ";";
        // A negative speed or acceleration means the command is left out and the plotter keeps its
        // own value.
        if (m_nPenSpeed >= 0)
            c << "VS" << long(m_nPenSpeed) << ";";
        if (m_nPenAcceleration >= 0)
            c << "AS" << long(m_nPenAcceleration) << ";";
        // In the simplified style each move carries its own pen letter, so no separate PU is sent.
        if (!HasOption(OptSimplifiedHpgl))
            c << "PU;";
        break;
    }
    Write(c.text, c.size());
}

// Written without MoveCommand, so both moves appear even when the position already matches.
// Nothing is written unless the fragment check is on and there is a job.
void CICDeviceHPGL::WriteExtents()
{
    if (!HasOption(OptFragmentCheck) || m_pJob == nullptr)
        return;
    CICDRect rect;
    m_pJob->GetBounds(rect);
    const CICDPoint p1 = ToDevice(rect.left, rect.bottom);
    const CICDPoint p2 = ToDevice(rect.right, rect.top);
    // A move along the bottom edge: the second point keeps the first's y.
    Command c;
    c << "PU;PA" << DeviceRound(p1.x) << "," << DeviceRound(p1.y) << ";PA" << DeviceRound(p2.x) << ","
      << DeviceRound(p1.y) << ";";
    Write(c.text, c.size());
    m_bPenUp = true;
    // These are the rounded values, unlike in MoveCommand, so a line starting at the exact corner
    // may still be preceded by a move.
    m_dCurrentX = double(DeviceRound(p2.x));
    m_dCurrentY = double(DeviceRound(p1.y));
}

// Ends a strip by raising the pen or, in the simplified style, putting it away with SP0. With
// parking on and a park point of (4000,0) the text is "PU;PA4000,0;" or "SP0;PU4000,0;".
void CICDeviceHPGL::EndStrip()
{
    const bool simplified = HasOption(OptSimplifiedHpgl);
    Command c;
    c << (simplified ? "SP0;" : "PU;");
    // When a pen filter is set, parking waits for the pass whose filter equals the last pen; the
    // other passes end where they are.
    if (m_bMovePen && (m_strPenFilter.isEmpty() || m_strPenFilter == m_strLastPen)) {
        const CICDPoint park = ParkPoint();
        c << (simplified ? "PU" : "PA") << DeviceRound(park.x) << "," << DeviceRound(park.y) << ";";
        if (m_bNewOrigin)
            c << "IP" << DeviceRound(park.x) << "," << DeviceRound(park.y) << ";";
        // Without this the first move of the next strip would be compared with the place before
        // parking and might be dropped.
        m_dCurrentX = park.x;
        m_dCurrentY = park.y;
    }
    Write(c.text, c.size());
    m_bPenUp = true;
    // SP0 left no pen selected, so the next SelectPen has to write its command even for the pen
    // used last.
    if (simplified)
        m_nCurrentPen = 0;
}

void CICDeviceHPGL::EndPage(int flag)
{
    if (!m_bFragmentation)
        return;
    if (!m_bPaperFeed) {
        // A lone semicolon marks the page end without moving paper; ParseCommand reads it as a
        // break with a shift of 0.
        Write(";", 1);
        return;
    }
    if (m_bFeedByFL && flag != 0) {
        CICDRect rect;
        if (m_pJob != nullptr)
            m_pJob->GetBounds(rect);
        // The feed runs along x, so the job's width plus the reserve is fed in a single FL.
        // EndPage falls through to FF when feeding by FL is off or flag is 0.
        const double length = rect.right - rect.left + m_dFeedReserve;
        Command c;
        c << "FL" << DeviceRound(ToDevice(length, 0.0).x) << ";";
        Write(c.text, c.size());
        return;
    }
    Write("FF;", 3);
}

void CICDeviceHPGL::ReadCommand()
{
    ReadTerminated(';');
}

// Applies one command to m_pJob and the reading state. Returns 1 at a page break with pageShift
// set, and 0 otherwise, also for unknown or unreadable commands, which leave pageShift alone.
int CICDeviceHPGL::ParseCommand(double& pageShift)
{
    // Line ends and blanks between commands are not part of them.
    qsizetype skip = 0;
    while (skip < m_command.size() && (m_command[skip] == '\n' || m_command[skip] == '\r' || m_command[skip] == ' '
                                       || m_command[skip] == '\t'))
        ++skip;
    const QByteArray command = m_command.mid(skip);
    CICFlow* job = m_pJob;
    if (job == nullptr)
        return 0;
    double x = 0, y = 0;
    // The bare forms carry no position. The prefix branches below would set the same pen state,
    // after a failed attempt to read one.
    if (Equals(command, "PD;")) {
        m_bPenUp = false;
    } else if (Equals(command, "PU;")) {
        m_bPenUp = true;
    } else if (CommandStartsWith(command, "BZ")) {
        CICGeomSplain spline;
        // BZ does not name its start, so the current position becomes the first node.
        spline.AddNode(CICGeomPoint(m_dCurrentX, m_dCurrentY), SplainPointNode);
        const char* p = command.constData() + 2;
        const char* end = command.constData() + command.size();
        if (const char* stop = static_cast<const char*>(std::memchr(p, ';', size_t(end - p))))
            end = stop;
        int pair = 0;
        CICDPoint last(m_dCurrentX, m_dCurrentY);
        while (p < end) {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
            if (comma == nullptr)
                break;
            // A y ends at the comma before the next x; the last y ends at the semicolon or the end
            // of the text.
            const char* next = static_cast<const char*>(std::memchr(comma + 1, ',', size_t(end - comma - 1)));
            const char* yEnd = next != nullptr ? next : end;
            CICDPoint point;
            if (!ReadPoint(CommandNumber(p, comma), CommandNumber(comma + 1, yEnd), point))
                return 0;   // a pair out of range spoils the whole curve
            // Pairs come in threes: two control points, then a point on the curve. Just the third
            // becomes a node, and Rebuild works out the shape again. "BZ1,2,3,4,5,6;" adds one
            // node at (5,6). Control points are still checked for range, and an unfinished group
            // at the end adds no node.
            if (++pair % 3 == 0) {
                spline.AddNode(CICGeomPoint(point.x, point.y), SplainPointNode);
                last = point;
            }
            p = next != nullptr ? next + 1 : end;
        }
        m_dCurrentX = last.x;
        m_dCurrentY = last.y;
        // Fewer than three pairs leave just the start node, which is no curve.
        if (spline.GetNodeCount() > 1) {
            spline.Rebuild(0);
            job->AddGeom(spline);
        }
    } else if (CommandStartsWith(command, "PA")) {
        CICDPoint point;
        // A position that is missing or out of range adds no geometry and leaves the current
        // position, so the next line starts from the last good point.
        if (ReadPosition(command, x, y) && ReadPoint(x, y, point)) {
            if (!m_bPenUp)
                job->AddGeom(CICGeomSegment(m_dCurrentX, m_dCurrentY, point.x, point.y));
            m_dCurrentX = point.x;
            m_dCurrentY = point.y;
        }
    } else if (CommandStartsWith(command, "PU")) {
        // The pen state changes even when the position cannot be read.
        m_bPenUp = true;
        CICDPoint point;
        if (ReadPosition(command, x, y) && ReadPoint(x, y, point)) {
            m_dCurrentX = point.x;
            m_dCurrentY = point.y;
        }
    } else if (CommandStartsWith(command, "PD")) {
        m_bPenUp = false;
        CICDPoint point;
        if (ReadPosition(command, x, y) && ReadPoint(x, y, point)) {
            job->AddGeom(CICGeomSegment(m_dCurrentX, m_dCurrentY, point.x, point.y));
            m_dCurrentX = point.x;
            m_dCurrentY = point.y;
        }
    } else if (CommandStartsWith(command, "SP")) {
        int pen = 0;
        // A monochrome device ignores pen numbers, so the job keeps the pen it has.
        if (!m_bMonochrome && CommandInt(command.constData() + 2, command.constData() + command.size(), pen))
            job->SetPen(pen);
    } else if (CommandStartsWith(command, "PW")) {
        const double width = CommandNumber(command.constData() + 2, command.constData() + command.size());
        // NaN fails this comparison too, so it is dropped along with widths that are too large.
        if (std::fabs(width) <= kMaxReadWidth)
            job->SetWidth(width);
    } else if (CommandStartsWith(command, "FF")) {
        // FF names no length, so the page is taken to be one fragment long.
        pageShift = m_dFragment;
        return 1;
    } else if (CommandStartsWith(command, "FL")) {
        const double fed = CommandNumber(command.constData() + 2, command.constData() + command.size());
        CICDPoint shift;
        // The counterpart of EndPage: the length went out as an x with y at 0 and is converted
        // back the same way.
        if (!ReadPoint(fed, 0.0, shift))
            return 0;
        pageShift = shift.x;
        return 1;
    } else if (command == ";") {
        pageShift = 0.0;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- dialects

#define KV_HPGL_DIALECT_SERIALIZE(cls)              \
    void cls::Serialize(CArchive& ar)               \
    {                                               \
        CICDeviceHPGL::Serialize(ar);               \
        SerializeLevelWord(ar);                     \
    }

KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGL430)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGL500)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLAlgotex)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLEncad)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLCalcomp)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLSummaCut)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLFlyPen)
KV_HPGL_DIALECT_SERIALIZE(CICDeviceHPGLPen)

CICDeviceHPGL430::CICDeviceHPGL430()
{
    SetDialect("Плоттер HP DesignJet 510", 3, "hp.head", "hp.tail", 8800);
    // Besides marking the device, this makes ParseCommand skip SP commands when reading.
    m_bMonochrome = 1;
}

CICDeviceHPGL500::CICDeviceHPGL500()
{
    SetDialect("Плоттер HP DesignJet 500", 3, "hp.head", "hp.tail", 10300);
}

CICDeviceHPGLAlgotex::CICDeviceHPGLAlgotex()
{
    SetDialect("Плоттер Algotex", 3, "hp.head", "hp.tail", 16000);
    // Has to follow SetDialect, which selects the printer.
    m_nOutputTarget = TargetFolder;
    m_strFolder = QStringLiteral("c:\\projet\\hpgl");
    m_bMonochrome = 1;
}

CICDeviceHPGLEncad::CICDeviceHPGLEncad()
{
    SetDialect("Плоттер Encad Cadjet2", 3, "encad.head", "encad.tail", 8800);
    m_bMonochrome = 1;
}

CICDeviceHPGLCalcomp::CICDeviceHPGLCalcomp()
{
    SetDialect("Плоттер Calcomp TechJet", 3, "calcomp.head", "calcomp.tail", 8800);
}

CICDeviceHPGLSummaCut::CICDeviceHPGLSummaCut()
{
    SetDialect("Плоттер SummaCut", 3, "SummaCut.head", "SummaCut.tail", 11850);
    m_nSortByPen = 1;
    m_nSlowDown = 5000;
}

CICDeviceHPGLFlyPen::CICDeviceHPGLFlyPen()
{
    SetDialect("Плоттер FlyPen", 19, "hp.head", "hp.tail", 16000);
    m_header = Header::FlyPen;
    // Without fragmentation EndPage returns at once and no page would be fed.
    m_bFragmentation = 1;
    m_dFragment = 4000;
    m_bMonochrome = 1;
}

CICDeviceHPGLPen::CICDeviceHPGLPen()
{
    SetDialect("Плоттер HPGL перьевой", 19, "hpglpen.head", "hpglpen.tail", 8000);
    m_header = Header::PenPlotter;
    m_bSplitByLength = 1;
    m_dLength = 11000;
    // Replaces the 100 that SetDialect has just set.
    m_dFragmentBottom = 0.0;
    m_bMonochrome = 1;
}
