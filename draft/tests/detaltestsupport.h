#pragma once
// Test doubles of the pattern-piece tests: a contour that owns its chain of
// segments (standing in for the draft and model forms), and a recording
// draw target that also plays a device job.

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "draft/detaldevicejob.h"
#include "draft/detalpoint.h"
#include "geometry/drawparams.h"
#include "geometry/geomcontour.h"
#include "geometry/tests/recordingdrawvector.h"

#include <QBuffer>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// A chain of segments through the points; closed with a Border kind. It
// keeps its chain in the kernel's contour geometry, as the model's contour
// does, so the two bases are seen to meet without conflict.
class CTestContour : public CICDetalContour, public CICContourGeometry
{
public:
    CTestContour() = default;
    CTestContour(const std::vector<std::pair<double, double>>& pts, bool closed) { SetChain(pts, closed); }

    void SetChain(const std::vector<std::pair<double, double>>& pts, bool closed)
    {
        m_lines.clear();
        m_points[0].clear();
        if (closed) {
            CICDetalKindBorder border;
            SetKind(&border);
        } else {
            CICDetalKindMark mark;
            SetKind(&mark);
        }
        for (const auto& p : pts)
            m_points[0].push_back(std::make_unique<CICGeomPoint>(p.first, p.second));
        const size_t n = pts.size();
        const size_t lines = closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < lines && n > 0; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % n];
            m_lines.push_back(std::make_unique<CICGeomSegment>(a.first, a.second, b.first, b.second));
        }
    }
    // Line i runs against its own direction from here on.
    void Reverse(int i) { m_reversed.push_back(i); }

    int GetLineCount() const override { return int(m_lines.size()); }
    CICGeomLine* GetLine(int i) const override
    {
        return i >= 0 && size_t(i) < m_lines.size() ? static_cast<CICGeomLine*>(m_lines[size_t(i)].get()) : nullptr;
    }
    double GetLineStartParam(int i) const override
    {
        const CICGeomLine* l = GetLine(i);
        return l ? (IsReversed(i) ? l->GetEndParam() : l->GetStartParam()) : 0.0;
    }
    double GetLineEndParam(int i) const override
    {
        const CICGeomLine* l = GetLine(i);
        return l ? (IsReversed(i) ? l->GetStartParam() : l->GetEndParam()) : 0.0;
    }
    CICGeomPoint* GetPointGeom(int i) const override
    {
        const auto& points = m_points[0];
        return i >= 0 && size_t(i) < points.size() ? static_cast<CICGeomPoint*>(points[size_t(i)].get()) : nullptr;
    }
    int GetNotchPointCount() const override { return int(m_notches.size()); }
    CICGeomPoint* GetNotchPoint(int i) const override
    {
        return i >= 0 && size_t(i) < m_notches.size() ? m_notches[size_t(i)].get() : nullptr;
    }
    int GetObliqueNotchCount() const override { return int(m_oblique.size()); }
    CICGeomPoint* GetObliqueNotchPoint(int i) const override
    {
        return i >= 0 && size_t(i) < m_oblique.size() ? m_oblique[size_t(i)].first.get() : nullptr;
    }
    CICGeomPoint* GetObliqueNotchEnd(int i) const override
    {
        return i >= 0 && size_t(i) < m_oblique.size() ? m_oblique[size_t(i)].second.get() : nullptr;
    }
    void Clear() override { m_lines.clear(); }
    // One drawing for both bases: the piece's.
    void Draw(QPainter* dc, CICDrawVector* dv) override { CICDetalContour::Draw(dc, dv); }
    using CICDetalContour::CopyFrom;
    void AppendLine(std::unique_ptr<CICGeomLine> line) override { m_lines.push_back(std::move(line)); }

    void AddNotch(double x, double y) { m_notches.push_back(std::make_unique<CICGeomPoint>(x, y)); }
    void AddObliqueNotch(double x, double y, double ex, double ey)
    {
        m_oblique.emplace_back(std::make_unique<CICGeomPoint>(x, y), std::make_unique<CICGeomPoint>(ex, ey));
    }

private:
    bool IsReversed(int i) const
    {
        for (int r : m_reversed)
            if (r == i)
                return true;
        return false;
    }
    std::vector<std::unique_ptr<CICGeomPoint>> m_notches;
    std::vector<std::pair<std::unique_ptr<CICGeomPoint>, std::unique_ptr<CICGeomPoint>>> m_oblique;
    std::vector<int> m_reversed;
};

// Records like the test target and plays a device job: contour markers and
// merges are counted, the piece count is what the test sets.
class CJobRecorder : public CICRecordingDrawVector, public CICDetalDeviceJob
{
public:
    void AddContourBegin() override { ++m_nContourBegins; }
    bool IsNoDash() const override { return m_bNoDash; }
    int CountPieces() const override { return m_nPieces; }
    void AddReport(const QString& text) override { m_report.append(text); }
    void MergeShortPieces(double, std::vector<CICDeviceSegment>& changed) override
    {
        ++m_nMerges;
        for (const auto& s : m_toReport)
            changed.push_back({s.x1, s.y1, s.x2, s.y2});
    }

    int m_nContourBegins = 0;
    int m_nMerges = 0;
    int m_nPieces = 1;
    bool m_bNoDash = false;
    struct Seg
    {
        double x1, y1, x2, y2;
    };
    std::vector<Seg> m_toReport;
    QStringList m_report;
};

// Draw parameters with every kind on, plain sizes.
// A vector element of a model piece with a copy of kind, from (x1, y1) to
// (x2, y2).
template <class K>
std::unique_ptr<CICDetalVectorModel> ModelVector(const K& kind, double x1, double y1, double x2, double y2)
{
    auto v = std::make_unique<CICDetalVectorModel>();
    v->SetKind(&kind);
    v->SetStart(x1, y1);
    v->SetEnd(x2, y2);
    return v;
}

inline CICDrawParams MakeDetalParams()
{
    CICDrawParams params;
    for (int k = 0; k < params.GetKindCount(); ++k)
        params.SetKindDrawn(k, true);
    params.m_bSizeFollowsScale = 1;
    return params;
}

inline std::vector<std::pair<double, double>> Rectangle(double w, double h, bool clockwise)
{
    if (clockwise)
        return {{0, 0}, {0, h}, {w, h}, {w, 0}};
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}
