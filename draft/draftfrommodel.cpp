// A model piece (owning its geometry) turned into a piece of the draft:
// every point and line it holds becomes a named draft object, and a new
// draft piece refers to those records.

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "geometry/dpoint.h"
#include "geometry/exception.h"
#include "geometry/geomsplain.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

namespace {

// Ids of the endings that CreateDetalVariant loads and puts after a starred prefix to keep the
// names of element points, vectors and contours apart.
enum : unsigned {
    IDS_SUFFIX_POINT_ELEMENT = 17555,   // "н"
    IDS_SUFFIX_VECTOR = 17556,          // "в"
    IDS_SUFFIX_CONTOUR = 17557,         // "м"
};

// Adds the star only once: "A" becomes "*A", while "*A" comes back unchanged.
QString Starred(const QString& prefix)
{
    return prefix.startsWith(QLatin1Char('*')) ? prefix : QStringLiteral("*") + prefix;
}

// An element without a kind answers false; a kind derived from cls counts as a match.
bool HasKind(const CICDetalObject* element, const CRuntimeClass* cls)
{
    return element->GetKind() != nullptr && element->GetKind()->IsKindOf(cls);
}

} // namespace

// Walks the piece's elements in order, adds their geometry to the draft and collects the new
// records in a local piece that is added last. With naming 0, names come from the caller's
// prefixes and counters, which go on counting across calls. Otherwise element points, vectors and
// inner contours get patterns and counters of their own, while borders and notches still use the
// caller's.
void CICDraft::CreateDetalVariant(CICDetalModel& piece, QString pointPrefix, QString linePrefix, int& pointCounter,
                                  int& lineCounter, int closing, int naming)
{
    // Tested before anything is added, so a name already taken ends the call with the draft
    // unchanged.
    const QString name = piece.GetName();
    if (FindObject(name) != nullptr) {
        if (m_pInterpreter)
            m_pInterpreter->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
        throw CICException(IDS_DRAFT_OBJECT_EXISTS);
    }
    pointPrefix = Starred(pointPrefix);
    linePrefix = Starred(linePrefix);
    const QString pointElementPattern = pointPrefix + kv::LoadStr(IDS_SUFFIX_POINT_ELEMENT);
    const QString vectorPattern = pointPrefix + kv::LoadStr(IDS_SUFFIX_VECTOR);
    const QString contourPointPattern = pointPrefix + kv::LoadStr(IDS_SUFFIX_CONTOUR);
    const QString contourLinePattern = linePrefix + kv::LoadStr(IDS_SUFFIX_CONTOUR);
    // These counters start again in each call: n numbers element points, v numbers vector ends,
    // and contourBase gives each contour that is no border its first number.
    int n = 0;
    int v = 0;
    int contourBase = 0;
    // Only the placement's origin moves the objects: the piece keeps its own
    // orientation, so its grain and notches read as the model drew them.
    const CICGeomPoint origin = piece.GetPlacement().m_origin;

    // Shifts the geometry, names it, adds it and returns its record. The result is read from the
    // last record, so AddGeomObject has to append. geom is freed on return, so the draft must not
    // depend on this pointer.
    auto add = [&](std::unique_ptr<CICGeomObject> geom, const QString& pattern, int& counter,
                   const CRuntimeClass* cls) {
        geom->Move(origin.x, origin.y);
        QString objectName;
        MakeDerivedName(objectName, pattern, QString(), counter, cls);
        ++counter;
        AddGeomObject(geom.get(), objectName);
        return GetRecordPtr(GetNumRecords() - 1);
    };
    auto addPoint = [&](double x, double y, const QString& pattern, int& counter) {
        return add(std::make_unique<CICGeomPoint>(x, y), pattern, counter, KV_RUNTIME_CLASS(CICGeomPoint));
    };

    CICDetalDraft made;
    CICDetal& detal = made.GetDetal();
    const int count = piece.GetObjectCount();
    for (int e = 0; e < count; ++e) {
        CICDetalObject* element = piece.GetObjectAt(e);
        if (auto* point = dynamic_cast<CICDetalPoint*>(element)) {
            // A bend point enters the draft as a start cut point. The kind is changed on the
            // model's own element, so the piece passed in is altered too.
            if (HasKind(element, KV_RUNTIME_CLASS(CICDetalKindBendPoint))) {
                CICDetalKindStartCutPoint start;
                element->SetKind(&start);
            }
            const CICGeomPoint* p = point->GetPoint();
            if (p == nullptr)
                continue;
            BYTE* record = naming ? addPoint(p->x, p->y, pointElementPattern, n)
                                  : addPoint(p->x, p->y, pointPrefix, pointCounter);
            CICDetalPointDraft bound;
            bound.SetDataSet(this);
            bound.SetRecord(record);
            bound.SetKind(element->GetKind());
            detal.AddCopy(&bound);
        } else if (auto* vector = dynamic_cast<CICDetalVector*>(element)) {
            const CICGeomPoint* s = vector->GetStart();
            const CICGeomPoint* t = vector->GetEnd();
            if (s == nullptr || t == nullptr)
                continue;
            // Both ends draw on the same counter, so the start and end of a vector get successive
            // numbers.
            BYTE* a = naming ? addPoint(s->x, s->y, vectorPattern, v) : addPoint(s->x, s->y, pointPrefix, pointCounter);
            BYTE* b = naming ? addPoint(t->x, t->y, vectorPattern, v) : addPoint(t->x, t->y, pointPrefix, pointCounter);
            CICDetalVectorDraft bound;
            bound.SetDraft(this);
            bound.SetRecords(a, b);
            bound.SetKind(element->GetKind());
            detal.AddCopy(&bound);
        } else if (auto* contour = dynamic_cast<CICDetalContour*>(element)) {
            // Point and line numbers both begin at the contour's base; they can run side by side
            // because their patterns have different prefixes and the objects different classes.
            int p = contourBase;
            int l = contourBase;
            const bool border = HasKind(element, KV_RUNTIME_CLASS(CICDetalKindBorder));
            auto newPoint = [&](double x, double y) {
                if (border || !naming)
                    return addPoint(x, y, pointPrefix, pointCounter);
                return addPoint(x, y, contourPointPattern, p);
            };
            CICDetalContourDraft bound;
            bound.ClearAndDetach();
            bound.SetDraft(this);
            bound.SetKind(element->GetKind());
            const int lines = contour->GetLineCount();
            for (int i = 0; i < lines; ++i) {
                const CICGeomLine* line = contour->GetLine(i);
                const auto* spline = dynamic_cast<const CICGeomSplain*>(line);
                // A null line counts 0 nodes and a line that is no spline counts 2. Below 2 there
                // is nothing to draw, and the skip comes before any record is made.
                const int k = spline ? spline->GetNodeCount() : (line ? 2 : 0);
                if (k < 2)
                    continue;
                CICDPoint at;
                contour->GetPointAt(at, i);
                // The point goes in before its line, so point record i is the start of line record
                // i even when model lines were skipped.
                BYTE* pointRecord = newPoint(at.x, at.y);
                std::unique_ptr<CICGeomObject> copy;
                // A spline of just two nodes also lands here and becomes a straight segment
                // between its ends.
                if (k == 2) {
                    CICGeomPoint a, b;
                    line->GetStartPoint(&a);
                    line->GetEndPoint(&b);
                    copy = std::make_unique<CICGeomSegment>(a.x, a.y, b.x, b.y);
                } else {
                    auto s = std::make_unique<CICGeomSplain>();
                    s->CopyFrom(spline);
                    copy = std::move(s);
                }
                BYTE* lineRecord = border || !naming
                                       ? add(std::move(copy), linePrefix, lineCounter, KV_RUNTIME_CLASS(CICGeomLine))
                                       : add(std::move(copy), contourLinePattern, l, KV_RUNTIME_CLASS(CICGeomLine));
                bound.AddPointRecord(pointRecord);
                bound.AddLineRecord(lineRecord);
            }
            // The first inner contour numbers from 0, the second from 1000, the third from 2000.
            // The base moves on even when the contour turns out empty and is dropped below.
            if (!border)
                contourBase += 1000;
            if (bound.GetLineCount() == 0)
                continue;
            // An inner contour gets one point more than it has lines: three lines give four
            // points. A border keeps three.
            if (!border) {
                if (closing) {
                    // Closing repeats the first record itself, so start and end share one draft
                    // object and no new name is used.
                    bound.AddPointRecord(bound.GetPointRecord(0));
                } else {
                    CICDPoint at;
                    contour->GetPointAt(at, lines);
                    bound.AddPointRecord(newPoint(at.x, at.y));
                }
            }
            // Both calls come after the loop because the point and line lists are complete only
            // now.
            bound.UpdateLineParams(1);
            bound.CheckGeometry(0);
            for (int i = 0; i < contour->GetNotchPointCount(); ++i)
                if (const CICGeomPoint* q = contour->GetNotchPoint(i))
                    bound.AddNotchPointRecord(addPoint(q->x, q->y, pointPrefix, pointCounter));
            for (int i = 0; i < contour->GetObliqueNotchCount(); ++i) {
                if (const CICGeomPoint* q = contour->GetObliqueNotchPoint(i)) {
                    bound.AddObliqueNotchRecord(addPoint(q->x, q->y, pointPrefix, pointCounter));
                    // Each oblique notch gets a length entry along with its record, which keeps
                    // the two lists equally long when null points are skipped.
                    bound.AddObliqueNotchLength(-1.0);
                }
            }
            for (int i = 0; i < contour->GetObliqueNotchEndCount(); ++i)
                if (const CICGeomPoint* q = contour->GetObliqueNotchEnd(i))
                    bound.AddObliqueNotchEndRecord(addPoint(q->x, q->y, pointPrefix, pointCounter));
            detal.AddCopy(&bound);
        }
    }
    detal.GetInfo().CopyFrom(piece.GetInfo());
    // The piece knows its draft but has no record yet at this point.
    made.SetRecord(this, nullptr);
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    // When the application's settings are of another class, a null colour is passed.
    detal.SetColour(params ? &params->m_crModelImportColour : nullptr, 1, 0);
    AddDetal(&made, name);
}
