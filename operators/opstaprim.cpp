// "Импорт Стаприм": the pattern pieces of another CAD's text export, or
// the points of a plot file, read from the import folder and rebuilt on a
// new sheet as draft points, lines and pattern pieces.

#include "operators/opimports.h"

#include "operators/opgeometry.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/sheet.h"
#include "geometry/planarmath.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv::ops {

namespace {

enum : unsigned { MSG_STAPRIM_SHEET_ADDED = 1035, IDS_CANNOT_OPEN = 10043 };

// A contour point in whole draft units. The type steers CreatePiece: it decides whether the point
// gets a draft point of its own, ends a line or is a notch.
struct StaprimPoint
{
    int x = 0, y = 0, type = 0;
};

// What ReadPiece returns: the contour is not empty and its Orientation is not negative.
struct StaprimPiece
{
    QString name;
    long mainCount = 0, mirroredCount = 0;
    std::vector<StaprimPoint> contour;
};

[[noreturn]] void Corrupted()
{
    throw CICException(QStringLiteral("corrupted file"));
}

// The words of a text export, read one by one.
class Words
{
public:
    explicit Words(const QString& text)
        : m_words(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    {
    }
    bool AtEnd() const { return m_next >= m_words.size(); }
    qsizetype Left() const { return m_words.size() - m_next; }
    QString Word()
    {
        // Reading past the last word counts as damage, so callers need not test for the end before
        // each word.
        if (AtEnd())
            Corrupted();
        return m_words[m_next++];
    }
    long Number()
    {
        bool ok = false;
        // The whole word must be a number that fits a long; "12a" is refused.
        const long value = Word().toLong(&ok);
        if (!ok)
            Corrupted();
        return value;
    }

private:
    QStringList m_words;
    qsizetype m_next = 0;
};

// 1 for a contour running one way, -1 the other, 0 when it has no area.
int Orientation(const std::vector<StaprimPoint>& c)
{
    // Sums the signed area edge by edge; the modulo adds the closing edge from the last point to
    // the first. The corners (0, 0), (10, 0), (10, 10), (0, 10) give 0 - 50 - 50 + 0 = -100, hence
    // -1.
    double s = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const StaprimPoint& a = c[i];
        const StaprimPoint& b = c[(i + 1) % c.size()];
        if (std::hypot(double(b.x - a.x), double(b.y - a.y)) < 0.0001)
            continue;
        s += 0.5 * (double(b.y) * (b.x - a.x) - double(a.x) * (b.y - a.y));
    }
    return s > 0.0001 ? 1 : s < -0.0001 ? -1 : 0;
}

// Compares each axis on its own, so the points match inside a square and not a circle. With t = 0
// only identical points match.
bool Close(const StaprimPoint& a, const StaprimPoint& b, int t)
{
    return std::abs(a.x - b.x) <= t && std::abs(a.y - b.y) <= t;
}

// Of neighbours closer than t, the one of type 1 goes (the second when
// both are).
void RemoveNearDuplicates(std::vector<StaprimPoint>& c, int t)
{
    bool any = false;
    for (size_t i = 0; i + 1 < c.size() && !any; ++i)
        any = Close(c[i], c[i + 1], t);
    if (!any)
        return;
    // After an erasure j stays where it is, so the point that moved up is compared as well. Two
    // near neighbours of which neither has type 1 both stay.
    for (size_t j = 0; j + 1 < c.size();) {
        if (Close(c[j], c[j + 1], t) && (c[j].type == 1 || c[j + 1].type == 1))
            c.erase(c.begin() + long(c[j + 1].type == 1 ? j + 1 : j));
        else
            ++j;
    }
}

// Reads one piece, starting just after the word "Лекало". The word that ends the piece is consumed
// here too, so the next call starts at a name; *last tells whether it was "Конец".
StaprimPiece ReadPiece(Words& words, double denomination, int tolerance, bool* last)
{
    StaprimPiece piece;
    piece.name = words.Word();
    piece.mainCount = words.Number();
    piece.mirroredCount = words.Number();
    bool skipping = false;
    for (;;) {
        const QString word = words.Word();
        if (word == u"Лекало" || word == u"Конец") {
            *last = word == u"Конец";
            break;
        }
        // Once skipping begins it lasts until the end of the piece, so a contour is read only when
        // it comes before "Долевая" or "Линия".
        if (skipping)
            continue;
        if (word == u"Долевая" || word == u"Линия") {
            skipping = true;
        } else if (word == u"Контур") {
            const long n = words.Number();
            // Three numbers a point: a count the file cannot hold is damage.
            if (n < 0 || n > words.Left() / 3)
                Corrupted();
            piece.contour.assign(size_t(n), StaprimPoint{});
            // Coordinates beyond 10 km are damage, not a pattern.
            auto coordinate = [&] {
                const double v = double(words.Number()) * denomination;
                // Written as a negated comparison so that a value that is not a number fails too.
                // The limit also keeps the rounding and the differences taken in Close within int.
                if (!(std::fabs(v) <= 1e8))
                    Corrupted();
                return RoundToInt(v);
            };
            for (StaprimPoint& p : piece.contour) {
                p.x = coordinate();
                p.y = coordinate();
                p.type = int(words.Number());
            }
        } else {
            Corrupted();
        }
    }
    if (piece.contour.empty())
        Corrupted();
    // Brings the contours to one direction. Reversing moves whole points, so each type stays with
    // its coordinates.
    if (Orientation(piece.contour) < 0)
        std::reverse(piece.contour.begin(), piece.contour.end());
    RemoveNearDuplicates(piece.contour, tolerance);
    return piece;
}

// The pieces of a text export; a file that cannot be opened gives none.
std::vector<StaprimPiece> ReadTextExport(QFile& file, const CICDraft& draft)
{
    std::vector<StaprimPiece> pieces;
    Words words(kv::FromCp866(file.readAll()));
    // A file without words is not damage; it simply gives no pieces.
    if (words.AtEnd())
        return pieces;
    // The header, one word and three numbers, has to be present but its values are not used.
    words.Word();
    for (int i = 0; i < 3; ++i)
        words.Number();
    if (words.AtEnd())
        return pieces;
    const QString first = words.Word();
    if (first == u"Конец")
        return pieces;
    if (first != u"Лекало")
        Corrupted();
    const double denomination = draft.GetDenomination();
    // The near distance is scaled by the same denomination as the coordinates, so both are in one
    // unit.
    const int tolerance = RoundToInt(draft.GetNearDistance() * denomination);
    // Only "Конец" ends the loop normally. A file that breaks off earlier runs out of words and is
    // reported as corrupted.
    for (bool last = false; !last;)
        pieces.push_back(ReadPiece(words, denomination, tolerance, &last));
    return pieces;
}

// Plot files (".iso"): pen moves and drawn points in 1/40 mm.
class PlotReader
{
public:
    explicit PlotReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // The drawn points of the whole file.
    std::vector<CICGeomPoint> ReadAll()
    {
        std::vector<CICGeomPoint> points;
        CICGeomPoint position;
        for (;;) {
            CICGeomPoint p;
            // Command takes at least one byte or reports the end, so the loop cannot stand still.
            const int status = Command(&p);
            if (status == kEnd)
                return points;
            if (status == kMove) {
                position = p;
            } else if (status == kDrawn) {
                // A stroke that starts away from the last point gets its start recorded first.
                // With the last point at (10, 0), a move to (50, 0) and a stroke to (60, 0) add
                // both (50, 0) and (60, 0).
                if (!points.empty() && !points.back().IsEqual(&position))
                    points.push_back(position);
                points.push_back(p);
                position = p;
            }
        }
    }

private:
    // How Command reports its result: a point drawn to, a point moved to, a command without a
    // point, or the end.
    enum { kDrawn = 0, kMove = 1, kNothing = 2, kEnd = 3 };

    // -1 at the end of the file (a byte 255 ends it too).
    int Get()
    {
        if (m_next >= m_bytes.size())
            return -1;
        const int c = uchar(m_bytes[m_next++]);
        return c == 255 ? -1 : c;
    }
    int Peek() const { return m_next < m_bytes.size() ? uchar(m_bytes[m_next]) : -1; }
    // A signed decimal number; the byte after it is left unread.
    long Number()
    {
        // Without digits the result is 0. Digits stop being taken once the value reaches
        // 100000000, so it stays below 1000000000 and fits a 32-bit long; further digits are left
        // unread.
        long sign = 1, value = 0;
        if (Peek() == '-' || Peek() == '+')
            sign = Get() == '-' ? -1 : 1;
        while (Peek() >= '0' && Peek() <= '9' && value < 100000000L)
            value = value * 10 + (Get() - '0');
        return sign * value;
    }
    // Turns 1/40 mm into whole tenths of a millimetre: 40 becomes 10, and 10, which is 2.5,
    // becomes 3.
    static double Units(long v) { return double(long(double(v) * 0.25 + 0.5)); }
    void SkipCommand()
    {
        for (int c = Peek(); c >= 0 && c != ';' && c != '*' && c != '\n' && c != '\r'; c = Peek())
            Get();
        // The terminator is consumed with the command, except for a carriage return, which the
        // next Command call takes as an empty command.
        if (Peek() != '\r')
            Get();
    }
    // The pen state at this moment decides between a move and a stroke, so a command must set
    // m_penUp before it calls this.
    int Point(long x, long y, CICGeomPoint* out)
    {
        *out = CICGeomPoint(Units(x), Units(y));
        return m_penUp ? kMove : kDrawn;
    }

    // Reads one command and may change the pen state, which lasts into later calls. *out is filled
    // for points and at the end of the data; with kNothing it is left alone.
    int Command(CICGeomPoint* out)
    {
        const int c = Get();
        if (c < 0) {
            *out = CICGeomPoint(0, 0);
            return kEnd;
        }
        if (c == 'P') {
            const int d = Get();
            // "PU" and "PD" only raise or lower the pen; the byte after them is dropped as the
            // separator.
            if (d == 'U' || d == 'D') {
                m_penUp = d == 'U';
                Get();
                return kNothing;
            }
            if (d == 'A') {
                const long x = Number();
                // Without the comma the command is not a usable pair of coordinates and is dropped
                // as a whole.
                if (Get() != ',')
                    return SkipCommand(), kNothing;
                const long y = Number();
                Get();
                return Point(x, y, out);
            }
            SkipCommand();
            return kNothing;
        }
        if (c == 'X') {
            const long x = Number();
            if (Get() != 'Y')
                return SkipCommand(), kNothing;
            const long y = Number();
            const int end = Get();
            // A pen code after the coordinates takes effect before the point is classified.
            // "X400Y200M15;" is therefore a move to (100, 50), while any other two characters
            // after the M lower the pen.
            if (end == 'M') {
                const int a = Get(), b = Get();
                m_penUp = a == '1' && b == '5';
                Get();
            }
            return Point(x, y, out);
        }
        if (c == 'M') {
            Get();
            const int b = Get();
            // On a command of its own only the second character after the M counts: '4' lowers the
            // pen and anything else raises it.
            m_penUp = b != '4';
            Get();
            return kNothing;
        }
        if (c == 'F') {
            m_penUp = true;
            if (Peek() == 'F')
                Get();
            return kNothing;
        }
        if (c != ';' && c != '*' && c != '\n' && c != '\r')
            SkipCommand();
        return kNothing;
    }

    QByteArray m_bytes;
    qsizetype m_next = 0;
    // The pen starts raised, so coordinates before the first pen command are moves.
    bool m_penUp = true;
};

// A point of one of these types ends the line that runs into it, and the next line starts there.
// Other types, 1 among them, let the line run on through the point.
bool IsLineEnd(int type)
{
    static const int kEnds[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 21, 22, 23, 24};
    return std::find(std::begin(kEnds), std::end(kEnds), type) != std::end(kEnds);
}

// Adds the geometry under a name derived from the pattern and the index. Last makes the new record
// current, so it has to come before the pointer is fetched. CreatePiece holds such pointers while
// it adds more records, so they must stay valid as the draft grows.
BYTE* AddNamed(CICDraft& draft, const CICGeomObject& geom, const QString& pattern, int index)
{
    QString name;
    draft.MakeDerivedName(name, pattern, QString(), index, nullptr);
    draft.AddGeomObject(&geom, name);
    draft.Last();
    return draft.GetCurRecordPtr();
}

void CreatePiece(CICDraft& draft, const StaprimPiece& piece, const QString& points, const QString& lines,
                 int& pointCounter, int& lineCounter)
{
    CICDetalContourDraft outline;
    outline.Clear();
    outline.SetDraft(&draft);
    outline.SetKind(std::make_unique<CICDetalKindBorder>().get());
    const auto& c = piece.contour;
    const int n = int(c.size());
    auto at = [&](int j) { return CICGeomPoint(c[size_t(j)].x, c[size_t(j)].y); };
    // True when the file repeats the first point at the end.
    const bool closes = n > 1 && c.back().x == c.front().x && c.back().y == c.front().y;
    BYTE* firstRecord = nullptr;
    BYTE* current = nullptr;
    BYTE* runStart = nullptr;
    std::vector<BYTE*> notches;
    // Index of the contour point where the current line began; runStart is the draft record of
    // that same point.
    int u = 0;
    for (int j = 0; j < n; ++j) {
        const int t = c[size_t(j)].type;
        const bool lastPoint = j == n - 1;
        // Type 1 points only shape a line and get no draft point, except at the ends of the list.
        // A last point that repeats the first gets none either.
        if (((t != 1 || j == 0) && !lastPoint) || (lastPoint && !closes)) {
            current = AddNamed(draft, at(j), points, pointCounter++);
            if (j == 0)
                firstRecord = runStart = current;
            if (t == 4)
                notches.push_back(current);   // a notch of the outline
        } else if (lastPoint) {
            // The closing point shares the record of the first one, so no second draft point is
            // put on the same place.
            current = firstRecord;
        }
        // By now current is the record of point j, because a line ends only at a point that has
        // one. The test against u keeps the first point from ending a line that has no length.
        if ((IsLineEnd(t) || lastPoint) && j != u) {
            std::unique_ptr<CICGeomLine> line;
            // Two neighbouring points give a straight segment, and more give a spline through all
            // of them. With types 0, 1, 1, 2 the line ends at j = 3 and is a spline with four
            // nodes.
            if (j == u + 1) {
                line = MakeSegment(at(u), at(j));
            } else {
                auto spline = std::make_unique<CICGeomSplain>();
                for (int k = u; k <= j; ++k)
                    spline->AddNode(at(k), SplainPointNode);
                spline->Rebuild(0);
                line = std::move(spline);
            }
            // The outline takes its records in turn, the starting point of a line and then the
            // line, in contour order.
            outline.AddPointRecord(runStart);
            outline.AddLineRecord(AddNamed(draft, *line, lines, lineCounter++));
            u = j;
            runStart = current;
        }
    }
    // Notches were collected on the way round and are attached only after all points and lines of
    // the outline are in.
    for (BYTE* notch : notches)
        outline.AddNotchPointRecord(notch);
    outline.UpdateLineParams(1);
    outline.CheckGeometry(0);
    CICDetalDraft detal;
    detal.GetDetal().AddCopy(&outline);
    // The counts are set on the detail after the outline has been copied into it.
    detal.GetDetal().GetInfo().m_nMainCount = int(piece.mainCount);
    detal.GetDetal().GetInfo().m_nMirroredCount = int(piece.mirroredCount);
    draft.AddDetal(&detal, piece.name);
}

// Operand 0 names the file, 1 is the margin, 2 the new sheet, and 3 and 4 are the name patterns
// for points and lines. Reading, bounds and name checks come first, and only then is the sheet
// added and filled.
int ExecuteImportStaprim(CICInterpretator& in)
{
    CICDraft* draft = in.GetDraft();
    const int gap = RoundToInt(Num(in, 1));
    const CICParamsCommon* settings = GetAppParams();
    const QString folder = settings != nullptr ? kv::LocalPath(settings->m_strImportPath) : QString();
    // Read whole before anything is added: a file that cannot be read or a
    // damaged one leaves the draft as it was, without a new sheet.
    const QString path = ImportFileNamed(folder, Text(in, 0));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        in.RaiseInterpreterError(0, IDS_CANNOT_OPEN, Text(in, 0));
    std::vector<StaprimPiece> pieces;
    std::vector<CICGeomPoint> plotted;
    if (path.endsWith(QStringLiteral(".iso")))
        plotted = PlotReader(file.readAll()).ReadAll();
    else
        pieces = ReadTextExport(file, *draft);

    // The minima start at the largest int so that any point lowers them; they are used only when
    // there are pieces. The maxima start at 0.
    int minX = INT_MAX, minY = INT_MAX, maxX = 0, maxY = 0;
    // Without pieces the bounds are those of the first plotted point.
    if (pieces.empty() && !plotted.empty()) {
        maxX = RoundToInt(plotted.front().x);
        maxY = RoundToInt(plotted.front().y);
    }
    for (const StaprimPiece& piece : pieces)
        for (const StaprimPoint& p : piece.contour) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
    auto clamped = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    for (StaprimPiece& piece : pieces)
        for (StaprimPoint& p : piece.contour) {
            // Shifts all pieces together so that the smallest coordinate lands on the margin. With
            // a minimum of -50 and a margin of 20, -50 becomes 20 and 100 becomes 170. The sum is
            // formed in long long and then clamped, so it cannot overflow.
            p.x = clamped((long long)p.x + gap - minX);
            p.y = clamped((long long)p.y + gap - minY);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }

    // The sheet's name is a plain word of the row and the pieces' names come
    // from the file: neither has met the row's check for names in use.
    draft->CheckNameFree(Text(in, 2));
    // The list starts with the sheet's name, so a piece may match neither the sheet nor an earlier
    // piece. These names are not in the draft yet, so CheckNameFree alone would miss such a clash.
    QStringList names{Text(in, 2)};
    for (const StaprimPiece& piece : pieces) {
        if (names.contains(piece.name))
            in.ThrowParseErrorId(CICInterpretator::IDS_OBJECT_EXISTS, nullptr, piece.name, 0);
        draft->CheckNameFree(piece.name);
        names << piece.name;
    }

    CICSheet sheet;
    // The margin is added again beyond the maxima: 170 with a margin of 20 gives a side of 190.
    sheet.SetRect({0, 0, clamped((long long)maxX + gap), clamped((long long)maxY + gap)});
    // Recorded before the new sheet goes in, and only when there is a current sheet to record.
    if (draft->GetCurrentSheet() != nullptr)
        in.RecordCurrentSheetStep();
    draft->AddSheet(&sheet, Text(in, 2));
    in.RecordAddedSheets(1);
    if (in.GetDocument() != nullptr)
        in.GetDocument()->SendMessageToTabViews(MSG_STAPRIM_SHEET_ADDED, draft->GetSheetCount());

    // Makes sure a name pattern starts with a star: "p" becomes "*p", and "*p" stays as it is.
    auto starred = [](const QString& pattern) {
        return pattern.startsWith(QLatin1Char('*')) ? pattern : QStringLiteral("*") + pattern;
    };
    const QString points = starred(Text(in, 3)), lines = starred(Text(in, 4));
    // The counters run on through all pieces: if the first piece uses point indexes 0 to 4, the
    // second starts at 5.
    int pointCounter = 0, lineCounter = 0;
    // Only one of the two readers has run, so at most one of these loops has anything to add.
    for (const CICGeomPoint& p : plotted)
        AddNamed(*draft, p, points, pointCounter++);
    for (const StaprimPiece& piece : pieces)
        CreatePiece(*draft, piece, points, lines, pointCounter, lineCounter);
    return 1;
}

} // namespace

void InstallStaprimImportBodies()
{
    // Registered as an execute body, which gets no preview list, so the file is not read for a
    // preview through this function.
    InstallOperatorBody(1083, {.execute = ExecuteImportStaprim});
}

} // namespace kv::ops
