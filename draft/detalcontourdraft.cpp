/*
 * Keeps a contour as references to draft records and answers the base class's accessors by
 * resolving those references to geometry at each call, so the contour follows the draft. Line i
 * runs from point i to point i + 1, on a closed contour from the last point back to point 0, and
 * its used range stands in m_start and m_end. These ranges are derived: after the lists or the
 * geometry change, UpdateLineParamsChecked drops entries whose record is gone and projects the
 * points on their lines again. Drawing, extent, sampling, loop checks and conversion rely on them.
 * FillModelContour turns the chain into lines and points that need no draft, while
 * FindPointsOnLine and CollectCrossings relate another line to the contour.
 */
#include "draft/detalcontourdraft.h"

#include "draft/detalcontourmodel.h"
#include "draft/draft.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/planarmath.h"
#include "platform/castcache.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICDetalContourDraft, CICDetalContour, 1)

namespace {

// Null without a draft or when the reference no longer gives a record; the helpers below pass that
// null on, so a lost record shows up as missing geometry and not as an error.
CICDraftObject* ObjectOf(CICDraft* draft, const CICDraftRecordRef& ref)
{
    BYTE* record = ref.Get();
    return draft && record ? draft->GetObjectOf(record) : nullptr;
}

// Null also when the record's object holds geometry of another class than a point.
CICGeomPoint* PointOf(CICDraft* draft, const CICDraftRecordRef& ref)
{
    CICDraftObject* object = ObjectOf(draft, ref);
    return object ? kv::CachedCast<CICGeomPoint>(object->GetGeom()) : nullptr;
}

CICGeomLine* LineOf(CICDraft* draft, const CICDraftRecordRef& ref)
{
    CICDraftObject* object = ObjectOf(draft, ref);
    return object ? kv::CachedCast<CICGeomLine>(object->GetGeom()) : nullptr;
}

// The parameter on the line nearest to p. Without a line or a point it stays 0.0, which cannot be
// told from a real parameter 0.
double ProjectParam(const CICGeomLine* line, const CICGeomPoint* p)
{
    double t = 0.0;
    if (line && p)
        line->Project(p, nullptr, &t);
    return t;
}

template <class T>
void Append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

CICDetalContourDraft::CICDetalContourDraft() = default;

// Inside a destructor a virtual call reaches no derived override anyway; the qualified name makes
// plain that this class's lists are meant.
CICDetalContourDraft::~CICDetalContourDraft()
{
    CICDetalContourDraft::Clear();
}

void CICDetalContourDraft::SetDraft(CICDraft* draft)
{
    m_pDraft = draft;
}

// For a contour that is to be refilled, perhaps from another draft; Clear alone keeps the draft
// pointer.
void CICDetalContourDraft::ClearAndDetach()
{
    Clear();
    m_pDraft = nullptr;
}

// Touches only the lists of this class. The dash style and kind held by the base stay, which
// CopyFrom relies on.
void CICDetalContourDraft::Clear()
{
    m_start.clear();
    m_end.clear();
    m_notches.clear();
    m_lines.clear();
    m_points.clear();
    m_obliquePoints.clear();
    m_obliqueEnds.clear();
    m_obliqueLengths.clear();
}

// The reference is tied to the draft set at this moment, so SetDraft has to come before records
// are added.
CICDraftRecordRef CICDetalContourDraft::MakeRef(BYTE* record) const
{
    return CICDraftRecordRef(m_pDraft, record);
}

// A negative int turns into a huge size_t in the callers' casts, so this one comparison rejects
// both ends of the range.
void CICDetalContourDraft::CheckPos(size_t i, size_t size) const
{
    if (i >= size)
        throw CInvalidArgException();
}

// Also guards the parameter lists: a line added but not yet updated has no entry in m_start, and
// asking for its parameter throws.
template <class T>
const T& CICDetalContourDraft::At(const std::vector<T>& list, int i) const
{
    CheckPos(size_t(i), list.size());
    return list[size_t(i)];
}

void CICDetalContourDraft::AddPointRecord(BYTE* record) { m_points.push_back(MakeRef(record)); }
void CICDetalContourDraft::AddLineRecord(BYTE* record) { m_lines.push_back(MakeRef(record)); }
void CICDetalContourDraft::AddNotchPointRecord(BYTE* record) { m_notches.push_back(MakeRef(record)); }
void CICDetalContourDraft::AddObliqueNotchRecord(BYTE* record) { m_obliquePoints.push_back(MakeRef(record)); }
void CICDetalContourDraft::AddObliqueNotchLength(double length) { m_obliqueLengths.push_back(length); }
void CICDetalContourDraft::AddObliqueNotchEndRecord(BYTE* record) { m_obliqueEnds.push_back(MakeRef(record)); }

// One past the last index is allowed and appends. Lines and parameters are not moved along, so the
// caller keeps points and lines in step.
void CICDetalContourDraft::InsertPointRecord(BYTE* record, int i)
{
    CheckPos(size_t(i), m_points.size() + 1);
    m_points.insert(m_points.begin() + i, MakeRef(record));
}

void CICDetalContourDraft::RemovePointRecord(int i)
{
    CheckPos(size_t(i), m_points.size());
    m_points.erase(m_points.begin() + i);
}

void CICDetalContourDraft::InsertLineRecord(BYTE* record, int i)
{
    CheckPos(size_t(i), m_lines.size() + 1);
    m_lines.insert(m_lines.begin() + i, MakeRef(record));
    // Keeps the parameter entries behind position i with their lines. The 0.0 pair only holds the
    // place until the parameters are updated. When m_start is shorter than i nothing is inserted,
    // and the next update fills the gap.
    if (size_t(i) <= m_start.size()) {
        m_start.insert(m_start.begin() + i, 0.0);
        m_end.insert(m_end.begin() + i, 0.0);
    }
}

void CICDetalContourDraft::RemoveLineRecord(int i)
{
    CheckPos(size_t(i), m_lines.size());
    m_lines.erase(m_lines.begin() + i);
    if (size_t(i) < m_start.size()) {
        m_start.erase(m_start.begin() + i);
        m_end.erase(m_end.begin() + i);
    }
}

void CICDetalContourDraft::SetPointRecord(int i, BYTE* record)
{
    CheckPos(size_t(i), m_points.size());
    m_points[size_t(i)] = MakeRef(record);
}

// Returns whether something was removed, not how many. Walking from the end keeps the indexes
// still to be visited valid after an erase, and one record used by several notches is removed from
// each of them.
int CICDetalContourDraft::RemoveNotchRecord(const BYTE* record)
{
    int removed = 0;
    for (size_t i = m_notches.size(); i-- > 0;) {
        if (m_notches[i].Refers(record)) {
            m_notches.erase(m_notches.begin() + long(i));
            removed = 1;
        }
    }
    // A slant notch goes with its direction point as well as its own.
    for (size_t i = m_obliquePoints.size(); i-- > 0;) {
        if (m_obliquePoints[i].Refers(record) || (i < m_obliqueEnds.size() && m_obliqueEnds[i].Refers(record))) {
            RemoveObliqueNotchAt(i);
            removed = 1;
        }
    }
    return removed;
}

// Point, direction point and length of an oblique notch share one index over three lists. Ends and
// lengths may be shorter than the points, hence the separate size tests.
void CICDetalContourDraft::RemoveObliqueNotchAt(size_t i)
{
    m_obliquePoints.erase(m_obliquePoints.begin() + long(i));
    if (i < m_obliqueEnds.size())
        m_obliqueEnds.erase(m_obliqueEnds.begin() + long(i));
    if (i < m_obliqueLengths.size())
        m_obliqueLengths.erase(m_obliqueLengths.begin() + long(i));
}

void CICDetalContourDraft::ClearNotches()
{
    m_notches.clear();
    m_obliquePoints.clear();
    m_obliqueEnds.clear();
    m_obliqueLengths.clear();
}

BYTE* CICDetalContourDraft::GetPointRecord(int i) const { return At(m_points, i).Get(); }

BYTE* CICDetalContourDraft::GetLineRecord(int i) const { return At(m_lines, i).Get(); }

BYTE* CICDetalContourDraft::GetNotchPointRecord(int i) const { return At(m_notches, i).Get(); }

BYTE* CICDetalContourDraft::GetObliqueNotchRecord(int i) const { return At(m_obliquePoints, i).Get(); }

BYTE* CICDetalContourDraft::GetObliqueNotchEndRecord(int i) const { return At(m_obliqueEnds, i).Get(); }

// True for a record in one of the five reference lists, whatever its role, so a caller can tell
// whether the contour depends on it.
bool CICDetalContourDraft::UsesRecord(const BYTE* record) const
{
    for (const auto* list : {&m_points, &m_lines, &m_notches, &m_obliquePoints, &m_obliqueEnds}) {
        for (const CICDraftRecordRef& ref : *list) {
            if (ref.Refers(record))
                return true;
        }
    }
    return false;
}

// ---- accessors ----

CICGeomLine* CICDetalContourDraft::GetLine(int index) const
{
    CheckPos(size_t(index), m_lines.size());
    return LineOf(m_pDraft, m_lines[size_t(index)]);
}

CICGeomPoint* CICDetalContourDraft::GetPointGeom(int index) const { return PointOf(m_pDraft, At(m_points, index)); }

// Leaves out untouched when the point's geometry is missing; the caller should set it beforehand.
void CICDetalContourDraft::GetPointAt(CICDPoint& out, int index) const
{
    if (const CICGeomPoint* p = GetPointGeom(index)) {
        out.x = p->x;
        out.y = p->y;
    }
}

double CICDetalContourDraft::GetLineStartParam(int index) const { return At(m_start, index); }

double CICDetalContourDraft::GetLineEndParam(int index) const { return At(m_end, index); }

CICGeomPoint* CICDetalContourDraft::GetNotchPoint(int index) const { return PointOf(m_pDraft, At(m_notches, index)); }

CICGeomPoint* CICDetalContourDraft::GetObliqueNotchPoint(int index) const { return PointOf(m_pDraft, At(m_obliquePoints, index)); }

CICGeomPoint* CICDetalContourDraft::GetObliqueNotchEnd(int index) const { return PointOf(m_pDraft, At(m_obliqueEnds, index)); }

// -1.0 means that no length was recorded. FillModelContour takes a length only when it is above 0
// and otherwise uses the end point as it lies.
double CICDetalContourDraft::GetObliqueNotchLength(int index) const
{
    return index >= 0 && size_t(index) < m_obliqueLengths.size() ? m_obliqueLengths[size_t(index)] : -1.0;
}

// The tolerance by which CheckGeometry, FindPointsOnLine and CollectCrossings decide that a point
// lies on a line or that two points coincide.
double CICDetalContourDraft::GetNearDistance() const
{
    return m_pDraft ? m_pDraft->GetNearDistance() : 12.0;
}

CICGeomPoint* CICDetalContourDraft::GetNextPointGeom(int i) const
{
    const size_t n = m_points.size();
    if (n == 0)
        throw CInvalidArgException();
    return PointOf(m_pDraft, m_points[size_t(i + 1) % n]);
}

QString CICDetalContourDraft::NameOf(const CICDraftRecordRef& ref) const
{
    CICDraftObject* object = ObjectOf(m_pDraft, ref);
    return object ? object->GetName() : QString();
}

// Does not return to its caller. A message with one name goes to the interpreter first, if the
// draft has one; a message with two names, or a call that comes back from the interpreter, ends in
// the exception.
void CICDetalContourDraft::RaiseParse(unsigned id, const QString& a, const QString& b) const
{
    CICDraftInterpreterLink* link = m_pDraft ? m_pDraft->GetInterpreter() : nullptr;
    if (link && b.isNull())
        link->RaiseInterpreterError(id, a);
    if (b.isNull())
        throw CICException(id, a);
    throw CICException(id, a, b);
}

// ---- line parameters and checks ----

int CICDetalContourDraft::RemoveMissingRecords()
{
    int dropped = 0;
    const bool closed = IsClosed();
    for (size_t i = m_points.size(); i-- > 0;) {
        if (m_points[i].Get())
            continue;
        // The point and the line leaving it go; the line before now runs on
        // to the next point.
        m_points.erase(m_points.begin() + long(i));
        size_t line = i < m_lines.size() ? i : m_lines.size();
        if (!closed && line == m_lines.size() && line > 0)
            line -= 1;
        if (line < m_lines.size())
            m_lines.erase(m_lines.begin() + long(line));
        ++dropped;
    }
    for (size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i].Get())
            continue;
        m_lines.erase(m_lines.begin() + long(i));
        if (i < m_points.size() && (closed || i + 1 < m_points.size()))
            m_points.erase(m_points.begin() + long(closed ? (i + 1) % std::max<size_t>(m_points.size(), 1) : i + 1));
        ++dropped;
    }
    for (size_t i = m_notches.size(); i-- > 0;) {
        if (!m_notches[i].Get()) {
            m_notches.erase(m_notches.begin() + long(i));
            ++dropped;
        }
    }
    // An oblique notch needs both its points, so losing the direction point removes the whole
    // notch.
    for (size_t i = m_obliquePoints.size(); i-- > 0;) {
        const bool endGone = i < m_obliqueEnds.size() && !m_obliqueEnds[i].Get();
        if (m_obliquePoints[i].Get() && !endGone)
            continue;
        RemoveObliqueNotchAt(i);
        ++dropped;
    }
    return dropped;
}

void CICDetalContourDraft::UpdateLineParams(int check)
{
    UpdateLineParamsChecked(check);
}

// The clean-up has to come first, since it changes the number of lines for which the parameter
// lists are sized. With check set, a loop is reported by an exception from CheckLoops and not
// through the result.
int CICDetalContourDraft::UpdateLineParamsChecked(int check)
{
    RemoveMissingRecords();
    const size_t n = m_lines.size();
    m_start.assign(n, 0.0);
    m_end.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        UpdateLineParamsAt(int(i));
    return check ? CheckLoops() : 1;
}

// Projects the line's two contour points on it. The start may be greater than the end: points
// projecting to 80 and 30 are stored in that order, and this is how a line used against its own
// direction is recognised. Missing geometry gives 0.0.
void CICDetalContourDraft::UpdateLineParamsAt(int i)
{
    CheckPos(size_t(i), m_lines.size());
    // Lines added since the last update have no parameters yet; the lists grow before the entry is
    // written.
    if (m_start.size() < m_lines.size()) {
        m_start.resize(m_lines.size(), 0.0);
        m_end.resize(m_lines.size(), 0.0);
    }
    const CICGeomLine* line = GetLine(i);
    const CICGeomPoint* p = size_t(i) < m_points.size() ? GetPointGeom(i) : nullptr;
    const CICGeomPoint* q = m_points.empty() ? nullptr : GetNextPointGeom(i);
    m_start[size_t(i)] = ProjectParam(line, p);
    m_end[size_t(i)] = ProjectParam(line, q);
}

// Stores the parameters as given, without projecting. The next full update overwrites them with
// projected values.
void CICDetalContourDraft::SetLineParams(int i, double start, double end)
{
    CheckPos(size_t(i), m_lines.size());
    if (m_start.size() < m_lines.size()) {
        m_start.resize(m_lines.size(), 0.0);
        m_end.resize(m_lines.size(), 0.0);
    }
    m_start[size_t(i)] = start;
    m_end[size_t(i)] = end;
}

// The same draft line can serve several stretches of the contour, so the search goes on after the
// first hit. Returns 0 when the contour does not use the line; no loop check is made here.
int CICDetalContourDraft::UpdateLineParamsFor(const CICGeomLine* line)
{
    int found = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (line && GetLine(int(i)) == line) {
            UpdateLineParamsAt(int(i));
            found = 1;
        }
    }
    return found;
}

// Finds places where the contour doubles back on itself along one line. It reads the stored
// parameters, so they must be up to date.
int CICDetalContourDraft::CheckLoops()
{
    const int n = GetLineCount();
    const bool closed = IsClosed();
    // On an open contour the last line has no successor to be compared with.
    const int last = closed ? n : n - 1;
    const int points = int(m_points.size());
    for (int i = 0; i < last; ++i) {
        int c = i + 1;
        if (closed && c >= points)
            c = 0;
        if (c >= n || size_t(c) >= m_start.size())
            continue;
        // Only neighbours on the very same line object can double back in this sense; different
        // lines meeting at a point are passed over.
        const CICGeomLine* line = GetLine(i);
        if (!line || GetLine(c) != line)
            continue;
        // The shared point must lie between the start of the first stretch and the end of the
        // second. On a straight line, 0 to 50 followed by 50 to 90 passes, while 0 to 50 followed
        // by 50 to 20 turns round at 50 and raises the error with that point's name.
        if (!line->IsParamInRange(m_end[size_t(i)], m_start[size_t(i)], m_end[size_t(c)]))
            RaiseParse(IDS_LOOP, size_t(c) < m_points.size() ? NameOf(m_points[size_t(c)]) : QString());
    }
    return 1;
}

// Tests that both end points of each line lie on it within the near distance. With strict set the
// first failure raises an error; otherwise each failure shows a message and the result becomes 0.
int CICDetalContourDraft::CheckGeometry(int strict)
{
    int result = 1;
    const double near = GetNearDistance();
    const int n = GetLineCount();
    const int points = int(m_points.size());
    const bool closed = IsClosed();
    auto test = [&](int pointIndex, int lineIndex) {
        const CICGeomPoint* p = GetPointGeom(pointIndex);
        const CICGeomLine* line = GetLine(lineIndex);
        // Missing geometry counts as passed. The value is signed by side, hence the absolute
        // value; a distance of exactly the near distance is still accepted.
        if (!p || !line || std::fabs(line->SideOfPoint(p)) <= near)
            return;
        const QString a = NameOf(m_points[size_t(pointIndex)]);
        const QString b = NameOf(m_lines[size_t(lineIndex)]);
        if (strict)
            RaiseParse(IDS_POINT_OFF_LINE, a, b);
        kv::MessageBox(kv::FormatStr(IDS_POINT_OFF_LINE, a, b));
        result = 0;
    };
    for (int i = 0; i < n; ++i) {
        if (i < points)
            test(i, i);
        if (i + 1 < points)
            test(i + 1, i);
        else if (closed && points > 0)
            test(0, i);
    }
    return result;
}

// ---- geometry of the whole ----

std::unique_ptr<CICGeomSplain> CICDetalContourDraft::UsedPartAsSplain(int i, double* sOut, double* eOut) const
{
    const CICGeomLine* line = GetLine(i);
    if (!line)
        return nullptr;
    const double s = GetLineStartParam(i), e = GetLineEndParam(i);
    auto spline = std::make_unique<CICGeomSplain>();
    if (kv::CachedCast<const CICGeomArch>(line)) {
        // For an arc, comparing s with e does not tell the direction: a part crossing angle 0 has
        // e < s and may still run forward. A backward part is built from e to s and then reversed.
        if (ArcPartRunsBackwards(*line, s, e)) {
            spline->MakeFromLine(line, e, s, 1);
            spline->Reverse(1);
        } else {
            spline->MakeFromLine(line, s, e, 1);
        }
    } else if (kv::CachedCast<const CICGeomSplain>(line)) {
        // The spline is cut in its own rising direction and turned round afterwards if the contour
        // uses it the other way.
        spline->MakeFromLine(line, std::min(s, e), std::max(s, e), 0);
        if (e < s)
            spline->Reverse(1);
    } else {
        // Other lines are treated as straight: two nodes suffice, and taking them at s and e
        // already gives the contour's direction.
        CICGeomPoint a, b;
        line->GetPoint(s, &a);
        line->GetPoint(e, &b);
        spline->AddNode(a, SplainPointNode);
        spline->AddNode(b, SplainPointNode);
        spline->Rebuild(0);
    }
    // These are parameters of the draft's line, not of the new spline.
    if (sOut)
        *sOut = s;
    if (eOut)
        *eOut = e;
    return spline;
}

void CICDetalContourDraft::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    bool first = true;
    for (int i = 0; i < GetLineCount(); ++i) {
        const CICGeomLine* line = GetLine(i);
        if (!line || size_t(i) >= m_start.size())
            continue;
        // The cut is made on a copy, because GetLine hands out the draft's own geometry and
        // cutting that would shorten the line in the draft.
        std::unique_ptr<CICGeomLine> copy = CopyGeomLine(line);
        copy->CutByParams(m_start[size_t(i)], m_end[size_t(i)]);
        // Only the first measured line follows the caller's choice; the later ones must extend the
        // box, or it would hold the last line alone. When no line can be measured the outputs stay
        // unwritten.
        copy->GetExtent(minX, maxX, maxY, minY, first ? extend : 1);
        first = false;
    }
}

// Without computed parameters it gives 0 instead of letting the accessors throw. The samples run
// in the contour's direction, since UsedPartAsSplain has already turned the stretch.
int CICDetalContourDraft::SampleLine(int i, double step, double** xs, double** ys) const
{
    if (size_t(i) >= m_start.size())
        return 0;
    std::unique_ptr<CICGeomSplain> used = UsedPartAsSplain(i);
    return used ? used->GetXYByStep(step, xs, ys) : 0;
}

void CICDetalContourDraft::Draw(QPainter* dc, CICDrawVector* dv)
{
    CICDetalContour::Draw(dc, dv);
    // Point markers are for the window only; other targets get just what the base draws.
    if (!dv || !dv->IsWindow())
        return;
    // The markers use pen kind 3, which needs at least four kinds in the drawing vector.
    if (dv->GetKindCount() < 4)
        throw CInvalidArgException();
    // Own colours draw the points in the element's colour.
    const uint32_t* colour = dv->m_nColourMode == 0 ? GetColour() : nullptr;
    CICSelectedPen pen(dv, 3, colour, dc);
    for (int i = 0; i < int(m_points.size()); ++i) {
        if (CICGeomPoint* p = GetPointGeom(i))
            p->DrawMarker(dc, dv);
    }
}

// Compares the contour's points, not places along its lines. Points without geometry are skipped,
// equal distances keep the lower index, and -1 means that nothing was found.
int CICDetalContourDraft::FindNearestPoint(const CICGeomPoint* point) const
{
    if (!point)
        return -1;
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const CICGeomPoint* p = GetPointGeom(int(i));
        if (!p)
            continue;
        const double d = Distance2dPlain(p->x, p->y, point->x, point->y);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// Appends to what the array already holds and adds no record twice, so one array can gather the
// lines of several contours.
void CICDetalContourDraft::CollectLineRecords(CICDraftRecordArray& records) const
{
    for (const CICDraftRecordRef& ref : m_lines) {
        BYTE* record = ref.Get();
        if (record && std::find(records.begin(), records.end(), record) == records.end())
            records.push_back(record);
    }
}

int CICDetalContourDraft::FindPointRecordIndex(const BYTE* record) const
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i].Refers(record))
            return int(i);
    }
    return -1;
}

void CICDetalContourDraft::CollectRecords(CICDraftRecordArray& records) const
{
    for (const auto* list : {&m_lines, &m_points, &m_notches, &m_obliquePoints, &m_obliqueEnds}) {
        for (const CICDraftRecordRef& ref : *list) {
            BYTE* record = ref.Get();
            if (record && std::find(records.begin(), records.end(), record) == records.end())
                records.push_back(record);
        }
    }
}

// Moves the references to copies of the records: old[i] is expected at row firstNewRow + i, so
// with firstNewRow 40 a reference to old[2] goes to row 42. The copies must therefore lie in the
// order of old. References to records outside old stay.
void CICDetalContourDraft::RemapRecords(const CICDraftRecordArray& old, int firstNewRow)
{
    if (!m_pDraft)
        return;
    for (auto* list : {&m_lines, &m_points, &m_notches, &m_obliquePoints, &m_obliqueEnds}) {
        for (CICDraftRecordRef& ref : *list) {
            for (size_t i = 0; i < old.size(); ++i) {
                if (ref.Refers(old[i])) {
                    ref = MakeRef(m_pDraft->GetRecordPtr(firstNewRow + int(i)));
                    // Stops at the first match, so the reference just moved is not compared with
                    // the remaining old records and moved again.
                    break;
                }
            }
        }
    }
}

void CICDetalContourDraft::CopyFrom(const CICDetalObject* other)
{
    // Copying from itself would empty the source lists before they are read.
    if (!other || other == this)
        return;
    CICDetalContour::CopyFrom(other);
    // From a contour of another form only the base part is taken; the record lists here stay as
    // they were.
    auto* source = dynamic_cast<const CICDetalContourDraft*>(other);
    if (!source)
        return;
    ClearAndDetach();
    Append(m_start, source->m_start);
    Append(m_end, source->m_end);
    Append(m_lines, source->m_lines);
    Append(m_points, source->m_points);
    Append(m_notches, source->m_notches);
    Append(m_obliquePoints, source->m_obliquePoints);
    Append(m_obliqueEnds, source->m_obliqueEnds);
    Append(m_obliqueLengths, source->m_obliqueLengths);
    m_pDraft = source->m_pDraft;
}

std::unique_ptr<CICDetalObject> CICDetalContourDraft::CreateModelObject() const
{
    auto model = std::make_unique<CICDetalContourModel>();
    FillModelContour(*model);
    return model;
}

void CICDetalContourDraft::FillModelContour(CICDetalContourModel& model) const
{
    // Parameters and the loop check on a copy: the conversion leaves this
    // contour as it was.
    CICDetalContourDraft work;
    work.CopyFrom(this);
    work.UpdateLineParamsChecked(1);
    // Emptied only after the loop check, so an error raised there leaves the model contour as it
    // was.
    model.Clear();
    model.SetKind(GetKind());
    // The graded piece dashes its marking lines as the draft does; the
    // dashes are laid on its own lines when it is drawn.
    model.TakeDashStyleOf(*this);
    const int points = int(work.m_points.size());
    // The number of stretches follows from the points: 4 points give 4 stretches when closed and 3
    // when open.
    const int m = work.IsClosed() ? points : points - 1;
    for (int a = 0; a < m; ++a) {
        auto w = std::make_unique<CICGeomSplain>();
        const CICGeomPoint* p = work.GetPointGeom(a);
        std::unique_ptr<CICGeomSplain> temp;
        const CICGeomSplain* t = nullptr;
        double s = 0.0, e = 0.0;
        if (a < work.GetLineCount()) {
            const CICGeomLine* line = work.GetLine(a);
            // Stays null for a straight line, which then has no inner nodes and becomes a spline
            // of its two contour points.
            t = kv::CachedCast<const CICGeomSplain>(line);
            s = a < int(work.m_start.size()) ? work.m_start[size_t(a)] : 0.0;
            e = a < int(work.m_end.size()) ? work.m_end[size_t(a)] : 0.0;
            if (kv::CachedCast<const CICGeomArch>(line)) {
                temp = work.UsedPartAsSplain(a);
                t = temp.get();
                // The temporary spline has its own parameters, so the arc's start and end no
                // longer apply and are read anew from its first and last node.
                if (t && t->GetNodeCount() > 0) {
                    s = t->GetNodeParam(0);
                    e = t->GetNodeParam(t->GetNodeCount() - 1);
                }
            }
        }
        // The line's nodes inside the used part, in its direction; counted
        // first so that the nodes the model keeps are one block each.
        const int count = t ? t->GetNodeCount() : 0;
        // Counts k along the contour and maps it to a node from the far end when the line is used
        // backwards. With node parameters 0, 10, 20, 30, 40, s = 35 and e = 5, k = 1, 2, 3 gives
        // the nodes at 30, 20 and 10. The comparison is strict because the contour points
        // themselves are added at both ends.
        auto innerNode = [&](int k, CICGeomPoint* q) {
            const int node = e < s ? count - 1 - k : k;
            double tp = 0.0;
            t->GetNode(node, q, nullptr, &tp);
            return std::min(s, e) < tp && tp < std::max(s, e);
        };
        int inner = 0;
        for (int k = 1; k <= count - 2; ++k) {
            CICGeomPoint q;
            inner += innerNode(k, &q) ? 1 : 0;
        }
        // Room for the inner nodes plus the two contour points.
        w->ReserveNodes(inner + 2);
        if (p)
            w->AddNode(*p, SplainPointNode);
        for (int k = 1; k <= count - 2; ++k) {
            CICGeomPoint q;
            if (innerNode(k, &q))
                w->AddNode(q, SplainPointNode);
        }
        const CICGeomPoint* next = work.GetPointGeom(a + 1 >= points ? 0 : a + 1);
        if (next)
            w->AddNode(*next, SplainPointNode);
        w->Rebuild(0);
        // A stretch whose end points lack geometry may have fewer than two nodes and is left out,
        // so the model can have fewer lines than the draft.
        if (w->GetNodeCount() > 1)
            model.AddLine(std::move(w));
    }
    for (int i = 0; i < work.GetNotchPointCount(); ++i) {
        if (const CICGeomPoint* p = work.GetNotchPoint(i))
            model.AddNotchPoint(std::make_unique<CICGeomPoint>(p->x, p->y));
    }
    for (int i = 0; i < work.GetObliqueNotchCount(); ++i) {
        if (const CICGeomPoint* p = work.GetObliqueNotchPoint(i))
            model.AddObliqueNotchPoint(std::make_unique<CICGeomPoint>(p->x, p->y));
    }
    for (int i = 0; i < work.GetObliqueNotchEndCount(); ++i) {
        const CICGeomPoint* end = work.GetObliqueNotchEnd(i);
        if (!end)
            continue;
        auto point = std::make_unique<CICGeomPoint>(end->x, end->y);
        const double length = work.GetObliqueNotchLength(i);
        const CICGeomPoint* from = i < work.GetObliqueNotchCount() ? work.GetObliqueNotchPoint(i) : nullptr;
        // A recorded length overrides the distance to the draft's direction point, which then
        // gives only the direction. From (0, 0) towards (30, 40) with length 10 the end becomes
        // (6, 8). If the length cannot be set, the original point is kept.
        if (length > 0 && from) {
            CICGeomSegment s(from->x, from->y, end->x, end->y);
            if (s.SetLength(length))
                point = std::make_unique<CICGeomPoint>(s.x2, s.y2);
        }
        model.AddObliqueNotchEnd(std::move(point));
    }
}

// ---- chain copies ----

void CICDetalContourDraft::CopyRotated(const CICDetalContourDraft& other, int first, int last)
{
    ClearAndDetach();
    SetKind(other.GetKind());
    m_pDraft = other.m_pDraft;
    const int n = other.GetLineCount();
    if (n == 0)
        return;
    CheckPos(size_t(first), size_t(n));
    // A negative last means one full turn: with 5 lines and first = 2, last becomes 1 and the
    // order is 2, 3, 4, 0, 1.
    if (last < 0)
        last = first == 0 ? n - 1 : first - 1;
    CheckPos(size_t(last), size_t(n));
    m_start.assign(size_t(n), 0.0);
    m_end.assign(size_t(n), 0.0);
    m_lines.assign(size_t(n), CICDraftRecordRef());
    m_points.assign(other.m_points.size(), CICDraftRecordRef());
    for (int j = 0, i = first; j < n; ++j, i = (i + 1) % n) {
        m_start[size_t(j)] = i < int(other.m_start.size()) ? other.m_start[size_t(i)] : 0.0;
        m_end[size_t(j)] = i < int(other.m_end.size()) ? other.m_end[size_t(i)] : 0.0;
        m_lines[size_t(j)] = other.m_lines[size_t(i)];
        if (size_t(i) < other.m_points.size() && size_t(j) < m_points.size())
            m_points[size_t(j)] = other.m_points[size_t(i)];
        if (i == last)
            break;
    }
}

// Makes entry a the first: points A, B, C, D with a = 2 become C, D, A, B. The parameters are not
// rotated, so with update 0 they keep the old order until the caller updates them.
void CICDetalContourDraft::RotateStart(int a, int update)
{
    if (!m_lines.empty()) {
        CheckPos(size_t(a), m_lines.size());
        std::rotate(m_lines.begin(), m_lines.begin() + a, m_lines.end());
    }
    if (!m_points.empty()) {
        CheckPos(size_t(a), m_points.size());
        std::rotate(m_points.begin(), m_points.begin() + a, m_points.end());
    }
    if (update)
        UpdateLineParamsChecked(1);
}

// Adds copies of the used pieces to objects, each moved or turned as the optional arguments say,
// in the order of the chosen stretch. A null array does nothing.
void CICDetalContourDraft::CopyLinePieces(CICDraftObjectArray* objects, int from, int to, const double* dx,
                                          const double* dy, const double* angle, const CICGeomPoint* centre) const
{
    if (!objects)
        return;
    const int n = int(std::min(m_lines.size(), m_start.size()));
    std::vector<int> positions;
    // The end is exclusive. With 6 lines, from 1 to 4 takes 1, 2, 3, and from 4 to 2 wraps to 4,
    // 5, 0, 1. Equal values give the whole contour beginning at from, and a negative value gives
    // all lines from 0.
    if (from >= 0 && to >= 0 && to > from) {
        for (int i = from; i < to && i < n; ++i)
            positions.push_back(i);
    } else if (from >= 0 && to >= 0) {
        for (int i = from; i < n; ++i)
            positions.push_back(i);
        for (int i = 0; i < to && i < n; ++i)
            positions.push_back(i);
    } else {
        for (int i = 0; i < n; ++i)
            positions.push_back(i);
    }
    for (int i : positions) {
        if (CICDraftObject* object = ObjectOf(m_pDraft, m_lines[size_t(i)]))
            object->AddLinePieceCopy(m_start[size_t(i)], m_end[size_t(i)], objects, dx, dy, angle, centre);
    }
}

// ---- lines against the contour ----

int CICDetalContourDraft::FindPointsOnLine(const CICGeomLine* line, int& first, int& second) const
{
    if (!line)
        return 0;
    const double near = GetNearDistance();
    std::vector<int> candidates;
    for (int i = 0; i < GetLineCount() && i < int(m_points.size()); ++i) {
        const CICGeomPoint* p = GetPointGeom(i);
        if (p && std::fabs(line->SideOfPoint(p)) < near)
            candidates.push_back(i);
    }
    if (candidates.size() < 2)
        return 0;
    int a = candidates[0], b = candidates[1];
    // With more than two points on the line the outermost ones are taken, by their parameters
    // along it: a gets the highest and b the lowest.
    if (candidates.size() > 2) {
        double hi = 0, lo = 0;
        for (size_t k = 0; k < candidates.size(); ++k) {
            const double t = ProjectParam(line, GetPointGeom(candidates[k]));
            if (k == 0 || t > hi) {
                hi = t;
                a = candidates[k];
            }
            if (k == 0 || t < lo) {
                lo = t;
                b = candidates[k];
            }
        }
    }
    // The two parts of the contour, each closed by the line.
    CICDraftRecordRef lineRef;
    for (const CICDraftRecordRef& ref : m_lines) {
        if (LineOf(m_pDraft, ref) == line)
            lineRef = ref;
    }
    // Looks for the row whose object holds this very geometry. A line that is not in the draft has
    // no record and cannot close the parts below.
    BYTE* lineRecord = nullptr;
    if (m_pDraft) {
        for (int row = 0; row < m_pDraft->GetNumRecords() && !lineRecord; ++row) {
            CICDraftObject* object = m_pDraft->GetObjectAt(row);
            if (object && object->GetGeom() == line)
                lineRecord = m_pDraft->GetRecordPtr(row);
        }
    }
    const int n = GetLineCount();
    auto part = [&](int from, int to) {
        CICDetalContourDraft c;
        CICDetalKindBorder border;
        c.SetKind(&border);
        c.SetDraft(m_pDraft);
        for (int i = from;; i = (i + 1) % n) {
            c.m_lines.push_back(m_lines[size_t(i)]);
            c.m_points.push_back(m_points[size_t(i)]);
            if (i == to)
                break;
        }
        if (lineRecord)
            c.m_lines.back() = MakeRef(lineRecord);
        // Without the loop check, since this trial contour is only measured and should not raise
        // an error.
        c.UpdateLineParamsChecked(0);
        return c.GetArea();
    };
    // Orders the pair so that the part from first to second has the larger signed area; equal
    // areas keep the order found.
    if (part(a, b) < part(b, a))
        std::swap(a, b);
    first = a;
    second = b;
    return 1;
}

// Lists the line's start, its crossings with the used parts of the contour and its end, in the
// line's own direction, with their parameters on it.
int CICDetalContourDraft::CollectCrossings(const CICGeomLine* line, int max, CICGeomPoint* points,
                                           double* params) const
{
    if (!line || !points || !params || max < 2)
        return 0;
    const double near = GetNearDistance();
    int count = 0;
    line->GetStartPoint(&points[0]);
    params[0] = line->GetStartParam();
    count = 1;
    const double lo = std::min(line->GetStartParam(), line->GetEndParam());
    const double hi = std::max(line->GetStartParam(), line->GetEndParam());
    bool full = false;
    for (int b = 0; b < GetLineCount() && size_t(b) < m_start.size() && !full; ++b) {
        const CICGeomLine* own = GetLine(b);
        if (!own)
            continue;
        // A line that coincides with one of the contour's is not divided: crossings found so far
        // are dropped and only its two ends go on.
        if (line->IsEqual(own)) {
            count = 1;
            break;
        }
        CICGeomPoint found[5];
        double ts[5] = {};
        const int k = own->Intersect(line, 5, found, ts);
        // The parameters from Intersect belong to the contour's line and are held against its used
        // range. The small margin keeps a crossing exactly at a joint from being lost to rounding
        // on both neighbouring lines.
        const double s = std::min(m_start[size_t(b)], m_end[size_t(b)]) - 0.0001;
        const double e = std::max(m_start[size_t(b)], m_end[size_t(b)]) + 0.0001;
        for (int j = 0; j < k && !full; ++j) {
            if (ts[j] < s || ts[j] > e)
                continue;
            // A crossing at a joint is found on both lines meeting there; comparing with the
            // points already stored, the start among them, keeps it once.
            bool close = false;
            for (int c = 0; c < count; ++c)
                close = close || Distance2dPlain(points[c].x, points[c].y, found[j].x, found[j].y) < near;
            if (close)
                continue;
            // From here on the parameter on the tested line is needed, not the one on the
            // contour's line.
            const double u = ProjectParam(line, &found[j]);
            if (u < lo || u > hi)
                continue;
            points[count].x = found[j].x;
            points[count].y = found[j].y;
            params[count] = u;
            ++count;
            full = count >= max - 1;
        }
    }
    line->GetEndPoint(&points[count]);
    params[count] = line->GetEndParam();
    ++count;
    // Two or more crossings arrive in the order of the contour and are sorted along the line. Only
    // the parameters are sorted, and the points are then computed from them: 0, 70, 20, 100
    // becomes 0, 20, 70, 100. A line with falling parameters sorts downwards.
    if (count > 3) {
        const bool ascending = line->GetStartParam() < line->GetEndParam();
        std::sort(params + 1, params + count - 1, [&](double a, double b) { return ascending ? a < b : a > b; });
        for (int i = 1; i < count - 1; ++i)
            line->GetPoint(params[i], &points[i]);
    }
    // Merges neighbours within the near distance by dropping the earlier one, so a crossing just
    // before the end gives way to the end point. The index stays after a removal, because the
    // entry moved into its place must be compared as well.
    for (int i = 0; i < count - 1;) {
        if (Distance2dPlain(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y) <= near) {
            for (int k = i; k < count - 1; ++k) {
                points[k].x = points[k + 1].x;
                points[k].y = points[k + 1].y;
                params[k] = params[k + 1];
            }
            --count;
        } else {
            ++i;
        }
    }
    return count;
}
