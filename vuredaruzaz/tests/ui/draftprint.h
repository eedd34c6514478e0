#pragma once
// What a draft holds, one line an object, for comparing one draft with the
// same draft after a rerun, a step back or a reopening.

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kvtest {

// Every object's name and description, lines also by nine points along
// them; numbers rounded to hundredths. more adds to an object's line.
inline QStringList DraftPrint(CICDraft& draft, const std::function<QString(CICDraftObject*)>& more = {})
{
    QStringList lines;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        CICDraftObject* object = draft.GetObjectAt(row);
        if (object == nullptr)
            continue;
        QString line = draft.GetNameAt(row) + QStringLiteral(": ") + object->GetInfoText();
        if (const auto* l = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
            const double a = l->GetStartParam(), b = l->GetEndParam();
            for (int i = 0; i <= 8; ++i) {
                double x = 0, y = 0;
                l->GetPointAt(a + (b - a) * i / 8.0, &x, &y);
                line += QStringLiteral(" (%1 %2)").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
            }
        }
        if (more)
            line += more(object);
        lines << line;
    }
    return lines;
}

} // namespace kvtest
