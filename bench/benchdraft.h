#pragma once
// What the view benchmarks share: an offscreen application for the time of
// one benchmark, and a draft of 5,000 objects (2,500 points and 2,500
// segments on a 100 x 25 grid over 20 x 20 m) on one sheet.

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"

#include <QApplication>
#include <memory>

namespace kvbench {

// Unless one exists already (another benchmark keeps its own for the whole
// run).
inline std::unique_ptr<QApplication> OffscreenApp()
{
    if (QApplication::instance() != nullptr)
        return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kv_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

inline void FillBigDraft(CICDraft& draft)
{
    draft.CreateFields();
    draft.AppendStandardVariables();
    CICSheet sheet;
    draft.AddSheet(&sheet, QStringLiteral("Лист1"));
    int n = 0;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 25; ++j) {
            const double x = i * 2000.0, y = j * 8000.0;
            CICGeomPoint p(x, y);
            draft.AddGeomObject(&p, QStringLiteral("P%1").arg(n));
            CICGeomSegment s(x, y, x + 1500.0, y + 3000.0);
            draft.AddGeomObject(&s, QStringLiteral("S%1").arg(n));
            ++n;
        }
    }
}

} // namespace kvbench
