// The piece made from a closed chain P1 L1 P2 L2 ... Pn Ln of draft points
// and lines. The outline refers to the draft's records, so the piece
// follows the draft when the algorithm runs again.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geomobject.h"
#include "geometry/geompoint.h"
#include "interpreter/calculator.h"

#include <memory>

namespace kv::ops {

namespace {

// Turns the operands name, P1, L1, P2, L2 and so on into a stored piece, and gives the other piece
// bodies their shared helpers. BuildDetal walks the chain, gathers the draft records into an
// outline and checks distances; a preview only draws, while a run hands the outline to StorePiece.
// The setting kept between runs is the function held by this static, which SetFirstPointBaseSource
// replaces and BuildDetal asks. InstallPieceBodies registers the bodies and gives the calculator a
// PiecesMeasure to read pieces with.
std::function<bool(CICInterpretator&)>& FirstPointBaseSource()
{
    static std::function<bool(CICInterpretator&)> source;
    return source;
}

const CICGeomObject* GeomOf(CICInterpretator& in, int k)
{
    const CICDraftObject* object = in.GetOperand(k).m_pObject;
    return object != nullptr ? object->GetGeom() : nullptr;
}

// Operand 0 is the name; after it points are expected at odd places and lines at even ones, though
// each is sorted by the type of its geometry. The spacing of points is checked in previews and
// runs alike, whether a point lies on its neighbouring line only in previews.
int BuildDetal(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDraft* draft = in.GetDraft();
    CICDetalContourDraft outline;
    outline.Clear();
    outline.SetDraft(draft);
    if (preview != nullptr)
        outline.SetKind(std::make_unique<CICDetalKindMark>().get());
    else
        outline.SetKind(std::make_unique<CICDetalKindBorder>().get());
    const int count = in.GetOperandCount();
    if (count < 2)
        return 0;
    const double near = draft->GetNearDistance();
    // The geometry of each outline point, in order, for the closeness and
    // line checks.
    std::vector<const CICGeomObject*> points;
    std::vector<QString> pointNames;
    std::vector<const CICGeomObject*> lines;
    bool missesFirst = false;
    QString lastLine;
    for (int i = 1; i < count; ++i) {
        const CICGeomObject* geom = GeomOf(in, i);
        if (geom == nullptr)
            continue;
        if (dynamic_cast<const CICGeomPoint*>(geom) != nullptr) {
            // Each new point is measured against all earlier ones. The exception for P1 goes by
            // object identity, so a different point lying on top of P1 still raises the error.
            for (size_t j = 0; j < points.size(); ++j) {
                // P1 may close the chain as the very same object.
                if (j == 0 && points[j] == geom)
                    continue;
                if (GeomDistance(geom, points[j], 0, nullptr, nullptr) < near)
                    in.RaiseInterpreterError(i, IDS_POINTS_TOO_CLOSE, in.GetOperand(i).m_strText, pointNames[j]);
            }
            if (preview != nullptr) {
                // The lists start at 0 and the chain at operand 1: for P3 at i = 5 this is 2, and
                // lines[1] is L2, the line just before it. P1 has no such line, hence i > 2; the
                // size test covers operands that were skipped.
                const size_t prevLine = size_t((i - 1) / 2);
                if (i > 2 && prevLine >= 1 && prevLine - 1 < lines.size()
                    && GeomDistance(geom, lines[prevLine - 1], 0, nullptr, nullptr) > near)
                    in.RaiseInterpreterError(i, IDS_POINT_OFF_LINE, in.GetOperand(i).m_strText,
                                             in.GetOperand(i - 1).m_strText);
                CopyToPreview(in, i, preview);
                if (i == count - 1) {
                    const auto* p = static_cast<const CICGeomPoint*>(geom);
                    PointMark(in, *p, preview, in.GetOperand(i).m_pObject->GetRecord(), 1.0);
                }
            }
            points.push_back(geom);
            pointNames.push_back(in.GetOperand(i).m_strText);
            outline.AddPointRecord(in.GetOperand(i).m_pObject->GetRecord());
        } else if (dynamic_cast<const CICGeomLine*>(geom) != nullptr) {
            // For L2 at i = 4 this is 2, so points[1] is P2, the point the line starts from.
            const size_t prevPoint = size_t(i / 2);
            if (preview != nullptr) {
                if (prevPoint >= 1 && prevPoint - 1 < points.size()
                    && GeomDistance(points[prevPoint - 1], geom, 0, nullptr, nullptr) > near)
                    in.RaiseInterpreterError(i, IDS_LINE_MISSES_POINT, in.GetOperand(i).m_strText,
                                             in.GetOperand(i - 1).m_strText);
                const CICDraftObject* next = i + 1 < count ? in.GetOperand(i + 1).m_pObject : nullptr;
                const CICDraftObject* prev = in.GetOperand(i - 1).m_pObject;
                // A line is drawn with its neighbours as ends only when the next operand is
                // already a point; the last line of a chain, with nothing after it, is copied as
                // it is.
                if (next != nullptr && prev != nullptr && next->GetGeom() != nullptr
                    && dynamic_cast<const CICGeomPoint*>(next->GetGeom()) != nullptr)
                    in.GetOperand(i).m_pObject->AddLineCopyWithEnds(prev, next, preview);
                else
                    CopyToPreview(in, i, preview);
            }
            lines.push_back(geom);
            outline.AddLineRecord(in.GetOperand(i).m_pObject->GetRecord());
            // Only the last line's verdict stands.
            missesFirst = !points.empty() && GeomDistance(points[0], geom, 0, nullptr, nullptr) > near;
            lastLine = in.GetOperand(i).m_strText;
        }
    }
    // The last line's verdict replaces the kept message or empties it: the
    // run shows it at its end, and the master refuses an open outline.
    auto verdict = [&] {
        if (lastLine.isEmpty())
            return;
        if (missesFirst)
            in.SetOperatorError(IDS_LAST_LINE_MISSES_FIRST, lastLine, pointNames[0]);
        else
            in.ClearOperatorMessage();
    };
    if (preview != nullptr) {
        verdict();
        return 1;
    }
    // The chain may end on a point only when it is P1 again: any other
    // point still lacks the line back to P1.
    const CICGeomObject* last = GeomOf(in, count - 1);
    // Name, P1, L1, P2 ends on P2, which is not P1, and is refused; with L2 added, or L2 and P1
    // again, it passes. The error carries the index count, one past the last operand, where the
    // absent line belongs.
    if (points.size() >= 2 && last == points.back() && last != points.front())
        in.RaiseInterpreterError(count, CICInterpretator::IDS_NO_OPERAND);
    const auto& base = FirstPointBaseSource();
    // With no source set the function is empty and calling it would throw, so base is tested
    // before it is asked.
    const bool fixed = base && base(in) && outline.GetPointRecordCount() > 0;
    StorePiece(in, outline, in.GetOperand(0).m_strText, fixed ? outline.GetPointRecord(0) : nullptr);
    // Only once the piece is stored, so a failed row leaves nothing.
    verdict();
    return 1;
}

// What the calculator reads of a piece: sq(), lengths along the border,
// grain angles, class and counts.
class PiecesMeasure : public CICCalculatorPieces
{
public:
    // A null object and one that is not a piece both fail the cast, and the answer is false with
    // the output untouched. The getters below that return a value give 0 or an empty text instead,
    // which a real piece may also have.
    bool GetBorderArea(const CICDraftObject* piece, double* area) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr && p->GetBorderArea(area);
    }
    bool GetBorderLength(const CICDraftObject* piece, const CICGeomPoint* a, const CICGeomPoint* b,
                         double* length) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr && p->GetBorderLength(a, b, length);
    }
    double GetGrainAngle(const CICDraftObject* piece) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr ? p->GetGrainAngle() : 0.0;
    }
    QString GetClassText(const CICDraftObject* piece) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr ? p->GetDetal().GetInfo().m_strClass : QString();
    }
    int GetMainCount(const CICDraftObject* piece) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr ? p->GetDetal().GetInfo().m_nMainCount : 0;
    }
    int GetMirrorCount(const CICDraftObject* piece) const override
    {
        const auto* p = dynamic_cast<const CICDetalDraft*>(piece);
        return p != nullptr ? p->GetDetal().GetInfo().m_nMirroredCount : 0;
    }
};

} // namespace

// Does not return without a piece, so callers use the pointer unchecked. An empty operand and an
// object of another type end in the same error.
CICDetalDraft* RequirePiece(CICInterpretator& in, int k)
{
    auto* piece = dynamic_cast<CICDetalDraft*>(in.GetOperand(k).m_pObject);
    if (piece == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, k), k);
    return piece;
}

// The pointer leads into the piece's own elements, so it has to be fetched again once they are
// removed or the piece is replaced.
CICDetalContourDraft* BorderOf(CICDetalDraft& piece)
{
    return dynamic_cast<CICDetalContourDraft*>(
        piece.GetDetal().FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBorder), 0));
}

// Raises nothing: an operand that is missing or no piece draws nothing, so a builder that needs
// the piece calls RequirePiece as well.
void ShowOutline(CICInterpretator& in, int k, CICPreviewList* preview)
{
    if (preview == nullptr || k >= in.GetOperandCount())
        return;
    if (const auto* piece = dynamic_cast<const CICDetalDraft*>(in.GetOperand(k).m_pObject))
        piece->CopyBorderLines(preview);
}

double OperandDistance(CICInterpretator& in, int a, int b)
{
    return GeomDistance(in.GetOperand(a).m_pObject->GetGeom(), in.GetOperand(b).m_pObject->GetGeom(), 0, nullptr,
                        nullptr);
}

// The line parameters and the geometry check are run on the caller's outline before AddCopy, so
// the copy in the piece carries their results. The optional point has to be in place before
// AddDetal too, since piece is a local that ends with this call.
void StorePiece(CICInterpretator& in, CICDetalContourDraft& outline, const QString& name, BYTE* fixedPoint)
{
    CICDraft* draft = in.GetDraft();
    outline.UpdateLineParams(1);
    outline.CheckGeometry(0);
    CICDetalDraft piece;
    piece.GetDetal().AddCopy(&outline);
    if (fixedPoint != nullptr) {
        CICDetalPointDraft fixed;
        fixed.SetDataSet(draft);
        fixed.SetRecord(fixedPoint);
        fixed.SetKind(std::make_unique<CICDetalKindFixedPoint>().get());
        piece.GetDetal().AddCopy(&fixed);
    }
    draft->AddDetal(&piece, name);
}

// Anything the source captures must stay alive until another call replaces or empties it, since
// BuildDetal calls it on each run that stores a piece.
void SetFirstPointBaseSource(std::function<bool(CICInterpretator&)> source)
{
    FirstPointBaseSource() = std::move(source);
}

void InstallPieceBodies()
{
    // Static because the calculator is given its address and may use it long after this function
    // has returned.
    static const PiecesMeasure measure;
    SetCalculatorPieces(&measure);
    InstallOperatorBody(1026, {.build = BuildDetal});
    InstallPieceAttributeBodies();
    InstallSeamBodies();
    InstallRemovalBodies();
    InstallGrainAngleBodies();
    InstallOpeningBodies();
    InstallShapeBodies();
    InstallPieceCopyBodies();
    InstallInscriptionBodies();
    InstallPiecePointBodies();
    InstallContourBodies();
}

} // namespace kv::ops
