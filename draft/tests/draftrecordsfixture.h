#pragma once
// A draft fixture that adds named points, segments and contour chains, and
// reads the message id of a failing call.

#include "draft/detalcontourdraft.h"
#include "draft/detalkind.h"
#include "drafttestsupport.h"

#include <functional>
#include <utility>
#include <vector>

class CDraftRecordsFixture : public CDraftFixture
{
protected:
    // The draft the helpers work in (loops use a fresh one per case).
    CICDraft* d = &draft;
    void Fresh(CICDraft& local)
    {
        MakeDraft(local);
        local.SetInterpreter(&interpreter);
        d = &local;
    }
    BYTE* Point(const QString& name, double x, double y)
    {
        CICGeomPoint p(x, y);
        d->AddGeomObject(&p, name);
        return d->GetRecordPtr(d->GetNumRecords() - 1);
    }
    BYTE* Segment(const QString& name, double x1, double y1, double x2, double y2)
    {
        CICGeomSegment s(x1, y1, x2, y2);
        d->AddGeomObject(&s, name);
        return d->GetRecordPtr(d->GetNumRecords() - 1);
    }
    // A chain of new points P<i> and segments LP<i>; closed ones are borders.
    void Chain(CICDetalContourDraft& c, const std::vector<std::pair<double, double>>& pts, bool closed)
    {
        c.SetDraft(d);
        if (closed) {
            CICDetalKindBorder k;
            c.SetKind(&k);
        } else {
            CICDetalKindMark k;
            c.SetKind(&k);
        }
        std::vector<BYTE*> points;
        for (size_t i = 0; i < pts.size(); ++i)
            points.push_back(Point(QStringLiteral("P") + QString::number(i), pts[i].first, pts[i].second));
        const size_t lines = closed ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < lines; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            c.AddLineRecord(Segment(QStringLiteral("LP") + QString::number(i), a.first, a.second, b.first, b.second));
        }
        for (BYTE* r : points)
            c.AddPointRecord(r);
        c.UpdateLineParams(0);
    }
    // Clockwise, so a seam allowance lies outside.
    static std::vector<std::pair<double, double>> Square() { return {{0, 0}, {0, 100}, {100, 100}, {100, 0}}; }
    static unsigned IdOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const CICException& e) {
            return e.GetResourceId();
        }
        return 0;
    }
};
