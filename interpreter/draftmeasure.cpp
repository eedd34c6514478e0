// Measurements of the attached draft: lengths and distances |...|, angles
// \...\, axis angles [...], the coordinate functions and areas.

#include "interpreter/calculator.h"
#include "interpreter/spatialgeom.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint3d.h"
#include "geometry/geompoint3dsurface.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/units.h"

#include <cmath>
#include <memory>

namespace {

// Degrees in one radian, 180 / pi. Angles stay in radians through sums and differences and are
// multiplied by this once, at the end.
constexpr double kDegreesPerRadian = 57.29577951308232;

using Spatial = CICSpatialGeom;

// Goes through a temporary segment so that the direction from a to b follows the same angle
// convention as a drawn segment; swapping a and b gives the opposite direction.
double SegmentDirection(const CICGeomPoint& a, const CICGeomPoint& b)
{
    return CICGeomSegment(a.x, a.y, b.x, b.y).GetAngle();
}

// The point need not lie on the line: it is projected first, and the tangent is taken at the
// parameter of its projection. Both pointers must be non-null, which callers make sure of by
// testing the casts.
double TangentAt(const CICGeomLine* line, const CICGeomPoint* p)
{
    double t = 0.0;
    line->Project(p, nullptr, &t);
    return line->GetTangentAngle(t);
}

// The vector is not brought to length 1 here; AngleBetween and MeasureAxisAngle divide by its
// length themselves.
void Direction3d(const CICGeomLine3d* line, double t, double d[3])
{
    line->GetTangentVector3d(t, &d[0], &d[1], &d[2]);
}

// Arc cosine of the scalar product over the product of the lengths; 0 when
// that product is below 0.0001.
double AngleBetween(const double a[3], const double b[3])
{
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la * lb < 0.0001)
        return 0.0;
    // For parallel vectors rounding can push the quotient slightly past 1 or -1, where a plain arc
    // cosine has no value.
    return SafeAcos((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb));
}

// Null for a null object, for one without geometry and for geometry of another kind, so the
// callers use the result as their type test. The four functions below work alike.
const CICGeomPoint* PointOf(const CICDraftObject* o)
{
    return o ? dynamic_cast<const CICGeomPoint*>(o->GetGeom()) : nullptr;
}

const CICGeomLine* LineOf(const CICDraftObject* o)
{
    return o ? dynamic_cast<const CICGeomLine*>(o->GetGeom()) : nullptr;
}

const CICGeomSegment* SegmentOf(const CICDraftObject* o)
{
    return o ? dynamic_cast<const CICGeomSegment*>(o->GetGeom()) : nullptr;
}

const CICGeomPoint3d* Point3dOf(const CICDraftObject* o)
{
    return o ? dynamic_cast<const CICGeomPoint3d*>(o->GetGeom()) : nullptr;
}

const CICGeomLine3d* Line3dOf(const CICDraftObject* o)
{
    return o ? dynamic_cast<const CICGeomLine3d*>(o->GetGeom()) : nullptr;
}

// Accepts null, so the result of a failed FindObject can be passed straight in.
bool IsPiece(const CICDraftObject* o)
{
    return o != nullptr && o->IsDetal();
}

// The measurement's names between its opening character and its closing
// one, split at ";" (at most max parts; the last takes the rest).
QStringList SplitParts(const QString& text, int start, int max)
{
    // Both delimiters are cut off: for "\A;B\" with start 1 the body is the three characters
    // "A;B".
    const QString body = text.mid(start, text.size() - 1 - start);
    QStringList parts;
    int from = 0;
    // With max 4, "A;B;C;a;x" gives "A", "B", "C" and "a;x". An empty body still gives one empty
    // part, so parts[0] exists for every caller.
    while (int(parts.size()) + 1 < max) {
        const int sep = int(body.indexOf(u';', from));
        if (sep < 0)
            break;
        parts.append(body.mid(from, sep - from));
        from = sep + 1;
    }
    parts.append(body.mid(from));
    return parts;
}

} // namespace

// Lays a flat point or line on the surface its object belongs to; without a surface such an object
// gets no spatial geometry. Other geometry is passed on as it is, not copied, so the result must
// not outlive the object. The object itself must not be null.
CICSpatialGeom ToSpatialGeom(const CICDraftObject* object)
{
    CICSpatialGeom s;
    CICGeomObject* g = object->GetGeom();
    CICGeomSurface* surface = object->GetSurfaceGeom();
    if (auto* p = dynamic_cast<CICGeomPoint*>(g)) {
        if (surface != nullptr) {
            s.point = std::make_unique<CICGeomPoint3dSurface>();
            s.point->SetSource(p, surface);
            // geom is a plain pointer to what the unique_ptr owns on the heap, so it stays right
            // when the structure is moved to the caller.
            s.geom = s.point.get();
        }
    } else if (auto* l = dynamic_cast<CICGeomLine*>(g)) {
        if (surface != nullptr) {
            s.line = std::make_unique<CICGeomLine3dSurface>();
            s.line->SetSource(l, surface);
            s.geom = s.line.get();
        }
    } else {
        s.geom = g;
    }
    return s;
}

double CICCalculator::GetStep() const
{
    return m_pDraft != nullptr ? m_pDraft->GetCalculatorStep() : 1e-9;
}

// Without a draft the factor keeps its last value. The draft counts denominations from 1 and the
// unit table from 0, so denomination 1 asks for unit 0.
void CICCalculator::UpdateUnitFactorFromDraft()
{
    if (m_pDraft == nullptr)
        return;
    double factor = 1.0;
    GetUnitInfo(RoundToInt(m_pDraft->GetDenomination()) - 1, &factor, nullptr, nullptr);
    m_dUnitFactor = factor;
}

// Never returns null: callers use the result untested and rely on the error being thrown here.
CICDraftObject* CICCalculator::LookUp(const QString& name) const
{
    CICDraftObject* object = m_pDraft != nullptr ? m_pDraft->FindObject(name) : nullptr;
    if (object == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_ON_DRAFT, name);
    return object;
}

// Stricter than LookUp, as the object must have geometry too. A name that may stand for a piece
// without geometry has to go through LookUp instead.
CICDraftObject* CICCalculator::LookUpGeom(const QString& name) const
{
    CICDraftObject* object = LookUp(name);
    if (object->GetGeom() == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_ON_DRAFT, name);
    return object;
}

// One name gives a length, two names a distance, three names the length along the third object
// between the first two. A prefix closed by a colon, as in "|x:A;B|", asks for the measurement on
// the surface.
double CICCalculator::MeasureDistance(const QString& text)
{
    const int colon = int(text.indexOf(u':', 1));
    const bool surface = colon >= 1;
    const int start = surface ? colon + 1 : 1;
    // A lone "|" would pass as both the opening and the closing character, hence the size test.
    if (text.size() < 2 || !text.endsWith(u'|') || start > text.size() - 1)
        ThrowCalcErrorText(text, kv::FormatStr(IDS_NOT_CALCULATED, text), IDS_NOT_CALCULATED);

    // Names: a second name "?|A;B|" holds a ";" of its own.
    const int end = int(text.size()) - 1;
    QStringList names;
    int sep1 = int(text.indexOf(u';', start));
    if (sep1 < 0 || sep1 >= end) {
        names << text.mid(start, end - start);
    } else {
        names << text.mid(start, sep1 - start);
        int from = sep1 + 1;
        // In "|A;?|C;D|;E|" the first separator is at 2 and "?" at 3, so the ";" at 6 belongs to
        // the second name. The search resumes at 7 and finds the real separator at 9, giving "A",
        // "?|C;D|" and "E".
        if (from < end && text[from] == u'?') {
            const int own = int(text.indexOf(u';', from));
            from = own >= 0 && own < end ? own + 1 : end;
        }
        const int sep2 = int(text.indexOf(u';', from));
        if (sep2 < 0 || sep2 >= end) {
            names << text.mid(sep1 + 1, end - sep1 - 1);
        } else {
            names << text.mid(sep1 + 1, sep2 - sep1 - 1) << text.mid(sep2 + 1, end - sep2 - 1);
        }
    }

    CICDraftObject* a = LookUp(names[0]);
    // A piece may lack geometry, but only in the form with one name, where its border is measured.
    if (a->GetGeom() == nullptr && !(names.size() == 1 && IsPiece(a)))
        ThrowCalcErrorFormat(IDS_NOT_ON_DRAFT, names[0]);

    if (names.size() == 1) {
        double length = 0.0;
        if (const CICGeomLine* line = LineOf(a)) {
            // The mapped line belongs to s, which must live until the length is taken. When the
            // mapping yields no 3D line, the flat length is used.
            Spatial s = surface ? ToSpatialGeom(a) : Spatial{};
            if (const CICGeomLine3d* mapped = s.AsLine())
                length = mapped->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr);
            else
                length = line->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr);
        } else if (const CICGeomLine3d* line3d = Line3dOf(a)) {
            length = line3d->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr);
        } else if (IsPiece(a)) {
            if (const CICCalculatorPieces* pieces = GetCalculatorPieces())
                pieces->GetBorderLength(a, nullptr, nullptr, &length);
        }
        // An object that is neither a line nor a piece, such as a point, gives 0 and no error.
        return length / m_dUnitFactor;
    }

    CICDraftObject* b = LookUpGeom(names[1]);
    if (names.size() == 2) {
        if (dynamic_cast<CICDraftGeomObject*>(a) == nullptr || dynamic_cast<CICDraftGeomObject*>(b) == nullptr)
            return 0.0;
        if (!surface && !a->IsSpatial() && !b->IsSpatial())
            return GeomDistance(a->GetGeom(), b->GetGeom(), 1, nullptr, nullptr) / m_dUnitFactor;
        const Spatial sa = ToSpatialGeom(a);
        const Spatial sb = ToSpatialGeom(b);
        // A flat point or line without a surface cannot be paired with a spatial object; the
        // answer is then 0, not an error.
        if (sa.geom == nullptr || sb.geom == nullptr)
            return 0.0;
        // The kernel measures 3D pairs with the point first.
        const bool swap = sa.AsLine() != nullptr && sb.AsPoint() != nullptr;
        return GeomDistance(swap ? sb.geom : sa.geom, swap ? sa.geom : sb.geom, 1, nullptr, nullptr) /
               m_dUnitFactor;
    }

    // Looked up without asking for geometry, since the third name may be a piece; its border is
    // then measured between the two points.
    CICDraftObject* c = LookUp(names[2]);
    if (!surface && !a->IsSpatial() && !b->IsSpatial() && !c->IsSpatial()) {
        const CICGeomPoint* pa = PointOf(a);
        const CICGeomPoint* pb = PointOf(b);
        if (pa == nullptr)
            ThrowCalcErrorFormat(IDS_NOT_A_POINT, names[0]);
        if (pb == nullptr)
            ThrowCalcErrorFormat(IDS_NOT_A_POINT, names[1]);
        double length = 0.0;
        if (IsPiece(c)) {
            if (const CICCalculatorPieces* pieces = GetCalculatorPieces())
                pieces->GetBorderLength(c, pa, pb, &length);
        } else if (const CICGeomLine* line = LineOf(c)) {
            length = line->GetLengthBetweenPoints(pa, pb, nullptr, nullptr);
        } else {
            ThrowCalcErrorFormat(IDS_NEITHER_LINE_NOR_PIECE, names[2]);
        }
        return length / m_dUnitFactor;
    }

    // These own the mapped points and must stay alive until both projections are done.
    const Spatial sa = ToSpatialGeom(a);
    const Spatial sb = ToSpatialGeom(b);
    if (sa.AsPoint() == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_A_POINT3D, names[0]);
    if (sb.AsPoint() == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_A_POINT3D, names[1]);
    const Spatial sc = c->GetGeom() != nullptr ? ToSpatialGeom(c) : Spatial{};
    const CICGeomLine3d* line = sc.AsLine();
    if (line == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_A_LINE3D, names[2]);
    double t1 = 0.0;
    double t2 = 0.0;
    line->Project(sa.AsPoint(), nullptr, &t1);
    line->Project(sb.AsPoint(), nullptr, &t2);
    // Internal units: this form is not divided by the unit factor.
    return line->GetLength(t1, t2);
}

// Takes one to four parts and answers in degrees. A pair or triple of kinds that no branch handles
// leaves the angle at 0. Flat differences keep their sign and are not brought into a range unless
// a fourth part asks for it.
double CICCalculator::MeasureAngle(const QString& text)
{
    if (text.size() < 2 || !text.endsWith(u'\\'))
        ThrowCalcErrorText(text, kv::FormatStr(IDS_NOT_CALCULATED, text), IDS_NOT_CALCULATED);
    const QStringList parts = SplitParts(text, 1, 4);

    CICDraftObject* a = LookUp(parts[0]);
    if (a->GetGeom() == nullptr && !IsPiece(a))
        ThrowCalcErrorFormat(IDS_NOT_ON_DRAFT, parts[0]);
    CICDraftObject* b = parts.size() > 1 ? LookUpGeom(parts[1]) : nullptr;
    CICDraftObject* c = parts.size() > 2 ? LookUpGeom(parts[2]) : nullptr;

    double angle = 0.0;
    if (parts.size() == 1) {
        if (IsPiece(a)) {
            const CICCalculatorPieces* pieces = GetCalculatorPieces();
            angle = pieces ? pieces->GetGrainAngle(a) : 0.0;
        } else if (const CICGeomSegment* s = SegmentOf(a)) {
            angle = s->GetAngle();
        } else {
            ThrowCalcError(IDS_POINT_ON_LINE);
        }
    } else if (parts.size() == 2) {
        if (LineOf(a) && PointOf(b))
            angle = TangentAt(LineOf(a), PointOf(b));
        else if (PointOf(a) && PointOf(b))
            angle = SegmentDirection(*PointOf(a), *PointOf(b));
        else if (SegmentOf(a) && SegmentOf(b))
            angle = SegmentOf(b)->GetAngle() - SegmentOf(a)->GetAngle();
    } else {
        // Two segments settle the angle alone; the third object must still exist and have
        // geometry, because it was looked up above.
        if (SegmentOf(a) && SegmentOf(b)) {
            angle = SegmentOf(b)->GetAngle() - SegmentOf(a)->GetAngle();
        } else if (LineOf(a) && LineOf(b) && PointOf(c)) {
            angle = TangentAt(LineOf(b), PointOf(c)) - TangentAt(LineOf(a), PointOf(c));
        } else if (PointOf(a) && PointOf(b) && PointOf(c)) {
            // The middle name is the vertex: the result is the direction from B to A less the
            // direction from B to C.
            angle = SegmentDirection(*PointOf(b), *PointOf(a)) - SegmentDirection(*PointOf(b), *PointOf(c));
        } else if (Line3dOf(a) && Line3dOf(b) && Point3dOf(c)) {
            // Spatial angles come from an arc cosine, so they have no sign and lie between 0 and
            // pi, unlike the flat differences.
            double t1 = 0.0;
            double t2 = 0.0;
            Line3dOf(a)->Project(Point3dOf(c), nullptr, &t1);
            Line3dOf(b)->Project(Point3dOf(c), nullptr, &t2);
            double d1[3];
            double d2[3];
            Direction3d(Line3dOf(a), t1, d1);
            Direction3d(Line3dOf(b), t2, d2);
            angle = AngleBetween(d1, d2);
        } else if (Point3dOf(a) && Point3dOf(b) && Point3dOf(c)) {
            const CICGeomPoint3d* pa = Point3dOf(a);
            const CICGeomPoint3d* pb = Point3dOf(b);
            const CICGeomPoint3d* pc = Point3dOf(c);
            const double ba[3] = {pa->x - pb->x, pa->y - pb->y, pa->z - pb->z};
            const double bc[3] = {pc->x - pb->x, pc->y - pb->y, pc->z - pb->z};
            angle = AngleBetween(ba, bc);
        }
    }
    double v = angle * kDegreesPerRadian;

    if (parts.size() < 4)
        return v;
    const QString& mode = parts[3];
    // Acute form: 120 becomes 60, 200 becomes 20 and 300 becomes 60. The first step leaves at most
    // 90, so the second cannot change its result again.
    if (mode == u"a" || mode == u"A" || mode == kv::LoadStr(16996) || mode == kv::LoadStr(16997)) {
        v = std::fabs(v);
        if (v > 90 && v <= 270)
            v = std::fabs(180 - v);
        if (v > 270)
            v = std::fabs(360 - v);
    } else if (mode == u"o" || mode == u"O" || mode == kv::LoadStr(16998) || mode == kv::LoadStr(16999)) {
        // Obtuse form: 60 becomes 120, 200 becomes 160, 300 becomes 120, and 120 stays.
        v = std::fabs(v);
        if (v <= 90 || v > 270)
            v = std::fabs(180 - v);
        if (v > 180 && v <= 270)
            v = std::fabs(360 - v);
    }
    return v;
}

// Expects a 3D line, an axis written as capital X, Y or Z, and optionally a point. Without the
// point the direction is taken at parameter 0; without a valid axis an error is raised.
double CICCalculator::MeasureAxisAngle(const QString& text)
{
    if (text.size() < 2 || !text.endsWith(u']'))
        ThrowCalcErrorText(text, kv::FormatStr(IDS_NOT_CALCULATED, text), IDS_NOT_CALCULATED);
    const QStringList parts = SplitParts(text, 1, 3);
    CICDraftObject* object = LookUpGeom(parts[0]);
    const CICGeomLine3d* line = Line3dOf(object);
    if (line == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_A_LINE3D, parts[0]);
    int axis = -1;
    if (parts.size() > 1) {
        if (parts[1] == u"X")
            axis = 0;
        else if (parts[1] == u"Y")
            axis = 1;
        else if (parts[1] == u"Z")
            axis = 2;
    }
    if (axis < 0)
        ThrowCalcError(IDS_NO_AXIS);
    double t = 0.0;
    if (parts.size() > 2) {
        const CICDraftObject* point = LookUpGeom(parts[2]);
        const CICGeomPoint3d* p = Point3dOf(point);
        if (p == nullptr)
            ThrowCalcErrorFormat(IDS_NOT_A_POINT3D, parts[2]);
        line->Project(p, nullptr, &t);
    }
    double d[3];
    Direction3d(line, t, d);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Without a usable direction the division below would fail, so the angle counts as 0.
    if (length < 0.0001)
        return 0.0;
    // A direction of (0, 0, 2) gives 2 / 2 = 1 and 0 degrees for Z, but 0 / 2 = 0 and 90 degrees
    // for X.
    return SafeAcos(d[axis] / length) * kDegreesPerRadian;
}

// Spatial points are tried first. A flat point answers for x and y only, so asking it for z ends
// in the same error as an object that is no point.
double CICCalculator::Coordinate(const QString& name, int axis)
{
    const CICDraftObject* object = LookUp(name);
    if (const CICGeomPoint3d* p = Point3dOf(object))
        return (axis == 0 ? p->x : axis == 1 ? p->y : p->z) / m_dUnitFactor;
    if (const CICGeomPoint* p = PointOf(object); p != nullptr && axis < 2)
        return (axis == 0 ? p->x : p->y) / m_dUnitFactor;
    ThrowCalcErrorFormat(IDS_NOT_A_POINT, name);
}

double CICCalculator::CoordinateX(const QString& name)
{
    return Coordinate(name, 0);
}

double CICCalculator::CoordinateY(const QString& name)
{
    return Coordinate(name, 1);
}

double CICCalculator::CoordinateZ(const QString& name)
{
    return Coordinate(name, 2);
}

// A piece's own name wins over a class with the same text. A named piece gives its area once,
// while a class counts its copies too.
double CICCalculator::AreaOf(const QString& text)
{
    const CICCalculatorPieces* pieces = GetCalculatorPieces();
    if (m_pDraft == nullptr)
        ThrowCalcErrorFormat(IDS_NOT_PIECE_NOR_CLASS, text);
    if (const CICDraftObject* named = m_pDraft->FindObject(text); IsPiece(named)) {
        double area = 0.0;
        if (pieces != nullptr)
            pieces->GetBorderArea(named, &area);
        return area;
    }
    // "()*()" takes every piece, "()-()" those whose class text is blank; other text must equal
    // the class exactly.
    const bool all = text == u"()*()";
    const bool unclassed = text == u"()-()";
    bool taken = false;
    double sum = 0.0;
    const int count = m_pDraft->GetNumRecords();
    for (int row = 0; row < count; ++row) {
        const CICDraftObject* piece = m_pDraft->GetObjectAt(row);
        if (!IsPiece(piece))
            continue;
        const QString cls = pieces ? pieces->GetClassText(piece) : QString();
        if (!(all || (unclassed && cls.trimmed().isEmpty()) || text == cls))
            continue;
        // Set before the area is known: a class whose pieces yield no area sums to 0, and only one
        // without pieces is an error.
        taken = true;
        double area = 0.0;
        // An area of 200 with two main and two mirrored copies adds 200 * (2 + 2) = 800.
        if (pieces != nullptr && pieces->GetBorderArea(piece, &area))
            sum += area * (pieces->GetMainCount(piece) + pieces->GetMirrorCount(piece));
    }
    if (!taken)
        ThrowCalcErrorFormat(IDS_NOT_PIECE_NOR_CLASS, text);
    return sum;
}
