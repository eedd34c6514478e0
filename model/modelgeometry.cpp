// Piece geometry of the model: bounds over trios, the piece table of the
// model window, matching the splines of every trio to the base trio, and
// the nest of one piece's sizes laid over each other with its inscription.

#include "model/model.h"
#include "model/modelpieces.h"

#include "draft/detalcontour.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomsplain.h"
#include "settings/paramscommon.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"

#include <algorithm>

namespace {

// Trios hold their pieces as plain CObject pointers. An object of another class gives null here,
// so the callers below test the result before using it.
CICDetalModel* AsPiece(CObject* piece)
{
    return CICDetalModelPieces::Piece(piece);
}

// Null covers two cases: the piece has no fixed point element, or the found element is not a
// CICDetalPoint. LayoutPieceNest then places the piece without an offset.
const CICGeomPoint* FixedPoint(const CICDetalModel& piece)
{
    const auto* point =
        dynamic_cast<const CICDetalPoint*>(piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint), 0));
    return point ? point->GetPoint() : nullptr;
}

// The node layout of the base spline: where both have as many nodes, the
// base's node types.
void MatchSpline(CICGeomSplain& spline, const CICGeomSplain& base)
{
    const int n = spline.GetNodeCount();
    if (n != base.GetNodeCount())
        return;
    // Stays false when the node types already agree, so such a spline is not rebuilt.
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const eICGeomSplainPointType type = base.GetNodeType(i);
        if (spline.GetNodeType(i) == type)
            continue;
        // The node's position has to be read before the node is removed. Putting it back at the
        // same index keeps the node count and the later indices as they were, so the loop over n
        // stays valid. With base types A, B, A and spline types A, A, A, just node 1 is replaced,
        // at its old position.
        CICGeomPoint p;
        spline.GetNode(i, &p, nullptr, nullptr);
        spline.RemoveNodes(i, 1, 0);
        spline.InsertNode(i, p, type);
        changed = true;
    }
    // One rebuild after the loop serves however many nodes were replaced.
    if (changed)
        spline.Rebuild(0);
}

// Elements are paired by their index, not by name or kind, so pieces with different element counts
// are left as they are.
void MatchPieceTo(CICDetalModel& piece, const CICDetalModel& base)
{
    if (piece.GetObjectCount() != base.GetObjectCount())
        return;
    for (int i = 0; i < piece.GetObjectCount(); ++i) {
        auto* contour = dynamic_cast<CICDetalContour*>(piece.GetObjectAt(i));
        const auto* baseContour = dynamic_cast<const CICDetalContour*>(base.GetObjectAt(i));
        // A pair that is not two contours, or whose line counts differ, is skipped alone; the
        // remaining pairs are still matched.
        if (!contour || !baseContour || contour->GetLineCount() != baseContour->GetLineCount())
            continue;
        for (int l = 0; l < contour->GetLineCount(); ++l) {
            auto* spline = dynamic_cast<CICGeomSplain*>(contour->GetLine(l));
            const auto* baseSpline = dynamic_cast<const CICGeomSplain*>(baseContour->GetLine(l));
            if (spline && baseSpline)
                MatchSpline(*spline, *baseSpline);
        }
    }
}

// Calls fn(trio, piece) for every model piece of that name in the enabled
// trios, in order.
template <class Fn>
void ForEachNamedPiece(const std::vector<std::unique_ptr<CICModelTrio>>& trios, const QString& name, Fn fn)
{
    for (const auto& trio : trios) {
        // Disabled trios add nothing to the bounds or to the nest, as both go through this loop.
        if (!trio->m_bEnabled)
            continue;
        for (int i = 0; i < trio->GetDetalCount(); ++i) {
            CICDetalModel* piece = AsPiece(trio->GetDetal(i));
            // The search goes on after a hit, so a trio with two pieces of this name calls fn
            // twice.
            if (piece && piece->GetName() == name)
                fn(*trio, *piece);
        }
    }
}

} // namespace

void CICModelTrio::ResetBaseLines()
{
    for (const auto& piece : m_arDetals)
        if (CICDetalModel* p = AsPiece(piece.get()))
            p->UpdateBaseSegment();
}

// Joins the extents of the named piece over the enabled trios. When no such piece is found the
// result is false and the four outputs keep the caller's values.
bool CICModel::GetPieceBounds(const QString& name, double* left, double* right, double* top, double* bottom) const
{
    bool found = false;
    ForEachNamedPiece(m_arTrios, name, [&](const CICModelTrio&, CICDetalModel& piece) {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        piece.GetExtent(&minX, &maxX, &maxY, &minY, 0);
        // The origin of the placement is added so that the bounds follow the offsets
        // LayoutPieceNest gives the pieces.
        const CICGeomPoint& origin = piece.GetPlacement().m_origin;
        minX += origin.x;
        maxX += origin.x;
        maxY += origin.y;
        minY += origin.y;
        // The first piece sets the outputs instead of being compared with them, as they may be
        // uninitialised. With x extents 5 to 15 and then 0 to 12, left goes from 5 to 0 and right
        // stays 15. Top is the largest y, bottom the smallest.
        if (!found) {
            *left = minX;
            *right = maxX;
            *top = maxY;
            *bottom = minY;
            found = true;
        } else {
            *left = std::min(*left, minX);
            *right = std::max(*right, maxX);
            *top = std::max(*top, maxY);
            *bottom = std::min(*bottom, minY);
        }
    });
    return found;
}

// Writes one row per piece name, with the data of the first trio that holds it. Disabled trios
// count here too, unlike in GetPieceBounds.
void CICModel::FillPieceTable(CICDataSet& table, int units) const
{
    // Fields 0 to 10 are addressed below, so a table with fewer than 11 is refused before it is
    // touched.
    if (table.GetNumFields() < 11)
        throw CInvalidArgException();
    table.RecreateData(0);
    table.GetField(0)->SetVisible(0);
    table.GetField(1)->SetVisible(1);
    double factor = 1.0;
    QString caption;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(units, &factor, &caption, &decimals);
    // The alignment is divided by the factor; 1 leaves it as stored.
    if (factor == 0.0)
        factor = 1.0;
    QStringList names;
    for (const auto& trio : m_arTrios) {
        for (int i = 0; i < trio->GetDetalCount(); ++i) {
            const CICDetalModel* piece = AsPiece(trio->GetDetal(i));
            // The names list both filters repeated pieces and numbers the rows: a name is added
            // before its row is written, so numbering starts at 1.
            if (!piece || names.contains(piece->GetName()))
                continue;
            names.append(piece->GetName());
            const CICDetalInfo& info = piece->GetInfo();
            table.Append();
            table.GetField(1)->SetAsInteger(int(names.size()));
            table.GetField(2)->SetAsString(piece->GetName());
            table.GetField(3)->SetAsString(info.m_strClass);
            table.GetField(4)->SetAsInteger(info.m_nMainCount);
            table.GetField(5)->SetAsInteger(info.m_nMirroredCount);
            // The four warp and weft values are stored as fractions and shown times 100: 0.03
            // appears as 3.
            table.GetField(6)->SetAsDouble(info.m_dWarp * 100.0);
            table.GetField(7)->SetAsDouble(info.m_dWeft * 100.0);
            table.GetField(8)->SetAsDouble(info.m_dMirroredWarp * 100.0);
            table.GetField(9)->SetAsDouble(info.m_dMirroredWeft * 100.0);
            // A length in the chosen units: an alignment of 25 with a factor of 10 appears as 2.5.
            table.GetField(10)->SetAsDouble(info.m_dAlignment / factor);
            table.Post();
        }
    }
}

// Gives the splines of the other trios, disabled ones included, the node types of the base trio's
// pieces. Without a base trio it throws before changing a piece.
void CICModel::MatchSplinesToBaseTrio()
{
    CICModelTrio* base = FindTrio(m_BaseTrio);
    if (!base)
        throw CICException(IDS_NO_BASE_PIECES, m_strName, m_BaseTrio.GetValue(0), m_BaseTrio.GetValue(1),
                           m_BaseTrio.GetValue(2));
    for (const auto& trio : m_arTrios) {
        if (trio.get() == base)
            continue;
        for (int i = 0; i < trio->GetDetalCount(); ++i) {
            CICDetalModel* piece = AsPiece(trio->GetDetal(i));
            // Pieces are paired by name; one the base trio does not have stays as it is.
            const CICDetalModel* basePiece = piece ? AsPiece(base->FindDetal(piece->GetName())) : nullptr;
            if (basePiece)
                MatchPieceTo(*piece, *basePiece);
        }
    }
}

QString CICModel::GetPieceTemplate(const CICDrawVector* drawLayer)
{
    // An emptied template is the user's choice: the label stays empty.
    if (drawLayer && drawLayer->m_pParams)
        return drawLayer->m_pParams->m_pieceAnnotation.m_strTemplate;
    return DefaultPieceTemplate();
}

// Works in two passes: the first collects the pieces, the reference point and the widest piece,
// the second places them. The widest is known after the first pass alone, so flags and texts can't
// be set there.
void CICModel::LayoutPieceNest(const QString& name, CICDrawVector* drawLayer)
{
    std::vector<const CICTrio*> trios;
    std::vector<CICDetalModel*> pieces;
    const CICGeomPoint* reference = nullptr;
    CICDetalModel* widest = nullptr;
    double widestWidth = 0.0;
    ForEachNamedPiece(m_arTrios, name, [&](const CICModelTrio& trio, CICDetalModel& piece) {
        trios.push_back(&trio);
        // The first piece alone decides the reference. If it has no fixed point, the pieces all go
        // to origin 0, 0, even when later ones have one.
        if (pieces.empty())
            reference = FixedPoint(piece);
        pieces.push_back(&piece);
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        piece.GetExtent(&minX, &maxX, &maxY, &minY, 0);
        piece.RebuildOutline();
        // Of equally wide pieces the first one stays. The null test lets a piece of zero width be
        // chosen too.
        if (!widest || maxX - minX > widestWidth) {
            widest = &piece;
            widestWidth = maxX - minX;
        }
    });
    for (CICDetalModel* piece : pieces) {
        CICTransformRotor& placement = piece->GetPlacement();
        // Starts from a default placement, so nothing of an earlier layout remains beside the new
        // origin.
        placement = CICTransformRotor();
        const CICGeomPoint* own = FixedPoint(*piece);
        // The offset brings the piece's own fixed point onto the reference: with the reference at
        // 10, 5 and its own at 12, 4 the origin becomes -2, 1.
        if (reference && own)
            placement.SetOrigin(reference->x - own->x, reference->y - own->y);
        else
            placement.SetOrigin(0.0, 0.0);
        piece->SetBaseLineFlag(piece == widest ? 1 : 0);
        // One inscription serves the whole nest, so the texts of the other pieces are emptied.
        if (piece != widest)
            piece->m_strText.clear();
    }
    // No enabled trio has a piece of this name; the loop above had nothing to place.
    if (!widest)
        return;
    // The list has one entry per piece, so two pieces of this name in one trio also lead to the
    // group text.
    if (trios.size() > 1)
        ComposeGroupText(widest, trios, GetPieceTemplate(drawLayer));
    else
        widest->BuildLabel(drawLayer);
}
