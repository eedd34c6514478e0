// Grain directions of pieces given by angle: one direction, or two
// alternative ones, and the allowed deviation from the warp.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "interpreter/calculator.h"

#include <cmath>

namespace kv::ops {

namespace {

struct GrainAngles {
    double a = 0.0;
    double b = 0.0;
    int count = 1;
};

// "A" or "A:B" in degrees; with markers, "[+]" and "+" give B = A + 90°,
// "[-]" and "-" B = A − 90°.
GrainAngles ReadGrainAngles(CICInterpretator& in, const QString& text, bool markers)
{
    GrainAngles g;
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        g.a = g.b = in.Calculator().Calculate(text) * kDegree;
    } else {
        g.a = in.Calculator().Calculate(text.left(colon)) * kDegree;
        const QString second = text.mid(colon + 1).trimmed();
        const bool plus = markers && (second == u"[+]" || second == u"+");
        const bool minus = markers && (second == u"[-]" || second == u"-");
        if (plus)
            g.b = g.a + 90.0 * kDegree;
        else if (minus)
            g.b = g.a - 90.0 * kDegree;
        else
            g.b = in.Calculator().Calculate(second) * kDegree;
    }
    g.count = std::fabs(g.a - g.b) < 0.0001 ? 1 : 2;
    return g;
}

void StoreAngles(CICDetalDraft& piece, const GrainAngles& g)
{
    if (g.count == 1)
        piece.SetGrainAngles({g.a});
    else
        piece.SetGrainAngles({g.a, g.b});
}

int BuildGrainAngle(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    CopyToPreview(in, 0, preview);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    const CICGeomPoint centre((minX + maxX) / 2.0, (minY + maxY) / 2.0);
    PointMark(in, centre, preview, piece->GetRecord());
    if (Count(in) < 2)
        return 0;
    if (preview != nullptr) {
        if (Count(in) < 3)
            in.AddAuxDirectionArrow(centre.x, centre.y, Num(in, 1) * kDegree, preview, piece->GetRecord(), 1);
        return 1;
    }
    GrainAngles g = ReadGrainAngles(in, Text(in, 1), true);
    const bool free = Count(in) >= 3 && Text(in, 2).trimmed() == u"*";
    const double deviation = Count(in) >= 3 && !free ? Num(in, 2) / 100.0 : 0.0;
    if (free)
        g.count = 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        StoreAngles(stored, g);
        if (free)
            stored.GetDetal().GetInfo().m_dDeviation = -1000.0;
        else if (Count(in) >= 3)
            stored.GetDetal().GetInfo().m_dDeviation = deviation;
    });
    return 1;
}

int BuildGrainAngles(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const GrainAngles g = ReadGrainAngles(in, Text(in, 0), false);
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    for (int k = 1; k < Count(in); ++k) {
        CopyToPreview(in, k, preview);
        if (preview == nullptr)
            EditPiece(in, k, [&](CICDetalDraft& stored) { StoreAngles(stored, g); });
    }
    return 1;
}

} // namespace

void InstallGrainAngleBodies()
{
    InstallOperatorBody(1169, {.build = BuildGrainAngle});
    InstallOperatorBody(1118, {.build = BuildGrainAngles});
}

} // namespace kv::ops
