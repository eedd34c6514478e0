#pragma once
// The outside check of HPGL files: the file is drawn by hp2xx (an HPGL
// converter of Debian) into its own simple HPGL at true size, and the lines
// it draws are compared with the pieces' outlines. hp2xx puts the lower
// left corner of what it draws at (0, 0); the check takes the same corner
// from the job.

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "geometry/geomline.h"
#include "geometry/transformrotor.h"
#include "platform/process.h"

#include <QFile>
#include <QLineF>
#include <QPointF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace hp2xx {

inline QString Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("hp2xx"));
}

struct Drawing
{
    bool ran = false;
    int exitCode = -1;
    QString log;
    std::vector<QLineF> lines;   // mm, from hp2xx's lower left corner
};

// The file drawn by hp2xx.
inline Drawing Draw(const QString& pltPath)
{
    Drawing d;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.hpgl"));
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    kv::ProcessOptions options;
    options.timeoutMs = 60000;
    const kv::ProcessResult r = kv::RunProgram(
        Program(), {QStringLiteral("-t"), QStringLiteral("-m"), QStringLiteral("hpgl"), QStringLiteral("-f"), out,
                    QStringLiteral("-l"), log, pltPath},
        options);
    d.ran = r.finished;
    d.exitCode = r.exitCode;
    QFile logFile(log);
    if (logFile.open(QIODevice::ReadOnly))
        d.log = QString::fromLocal8Bit(logFile.readAll());
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return d;
    // Its own HPGL: "PU x,y;" moves, "PD x,y;" draws, in 1/40 mm.
    QPointF at;
    for (const QByteArray& command : file.readAll().split(';')) {
        const QByteArray c = command.trimmed();
        if (c.size() < 3 || (!c.startsWith("PU") && !c.startsWith("PD")))
            continue;
        const QList<QByteArray> xy = c.mid(2).split(',');
        if (xy.size() != 2)
            continue;
        const QPointF p(xy[0].toDouble() / 40.0, xy[1].toDouble() / 40.0);
        if (c.startsWith("PD"))
            d.lines.emplace_back(at, p);
        at = p;
    }
    return d;
}

// The points along a piece's outline (dmm), about every step (at most
// maxPerLine + 1 on one line).
inline std::vector<QPointF> OutlinePoints(const CICDetal& piece, const CICTransformRotor* placement, double step = 20.0,
                                          int maxPerLine = 200)
{
    std::vector<QPointF> points;
    const CICDetalContour* border = piece.GetBorder();
    if (border == nullptr)
        return points;
    for (int i = 0; i < border->GetLineCount(); ++i) {
        const CICGeomLine* line = border->GetLine(i);
        if (line == nullptr)
            continue;
        const double from = border->GetLineStartParam(i), to = border->GetLineEndParam(i);
        const int n = std::clamp(int(std::fabs(to - from) / step), 2, maxPerLine);
        for (int k = 0; k <= n; ++k) {
            double x = 0, y = 0;
            line->GetPointAt(from + (to - from) * k / n, &x, &y);
            if (placement != nullptr)
                placement->Transform(x, y);
            points.emplace_back(x, y);
        }
    }
    return points;
}

// The outline of a piece as short chords (dmm), close enough to the curve
// to measure plotted points against to a hundredth of a millimetre.
inline std::vector<QLineF> OutlineChords(const CICDetal& piece, const CICTransformRotor* placement)
{
    std::vector<QLineF> chords;
    const std::vector<QPointF> points = OutlinePoints(piece, placement, 2.0, 100000);
    for (size_t i = 1; i < points.size(); ++i)
        chords.emplace_back(points[i - 1], points[i]);
    return chords;
}

inline double DistanceToLine(const QPointF& p, const QLineF& l)
{
    const QPointF d = l.p2() - l.p1();
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p.x() - l.p1().x()) * d.x() + (p.y() - l.p1().y()) * d.y()) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = l.p1() + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The largest distance (mm) from the points (mm, same frame) to the nearest
// drawn line; the lines are bucketed in cells of 5 mm.
inline double WorstDistance(const std::vector<QLineF>& lines, const std::vector<QPointF>& points)
{
    constexpr double cell = 5.0;
    auto key = [](long long cx, long long cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); };
    std::unordered_map<long long, std::vector<int>> grid;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QLineF& l = lines[size_t(i)];
        const long long x0 = std::llround(std::floor((std::min(l.x1(), l.x2()) - 1) / cell));
        const long long x1 = std::llround(std::floor((std::max(l.x1(), l.x2()) + 1) / cell));
        const long long y0 = std::llround(std::floor((std::min(l.y1(), l.y2()) - 1) / cell));
        const long long y1 = std::llround(std::floor((std::max(l.y1(), l.y2()) + 1) / cell));
        for (long long cx = x0; cx <= x1; ++cx)
            for (long long cy = y0; cy <= y1; ++cy)
                grid[key(cx, cy)].push_back(i);
    }
    double worst = 0.0;
    for (const QPointF& p : points) {
        double best = 1e9;
        const auto it = grid.find(key(std::llround(std::floor(p.x() / cell)), std::llround(std::floor(p.y() / cell))));
        if (it != grid.end())
            for (int i : it->second)
                best = std::min(best, DistanceToLine(p, lines[size_t(i)]));
        worst = std::max(worst, best);
    }
    return worst;
}

} // namespace hp2xx
