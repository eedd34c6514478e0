// What the operator masters of the transform, renaming, equalizing, 3D and
// piece operators preview while their operands come in: each operator's
// master started in the program's own document, its operands typed on the
// input line, and the objects that the draft view then draws for the
// master looked at.

#include "previewkit.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geomline.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "interpreter/interpreter.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"

#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>
#include <typeinfo>

// Named, so that a unity batch joining other preview tests keeps these
// helpers apart.
namespace previewspieces {

using namespace kvtest;

// The rows type angles in degrees and the checks hand radians to the interpreter, so a typed 90 is
// looked for as kPi / 2.
constexpr double kPi = 3.14159265358979323846;

// The tolerance is in draft units, not typed ones, and the comparison is strict. M and MN of the
// plane sheet are typed 0.05 apart, which is 0.05 * U() here, so they count as different places
// only where a typed unit is larger than a draft unit.
bool Close(const CICGeomPoint& a, const CICGeomPoint& b, double tolerance = 0.05)
{
    return std::hypot(a.x - b.x, a.y - b.y) < tolerance;
}

// Uses the same fixed 0.05 as the plane comparison, again in the units the geometry is stored in.
bool Close3d(const CICGeomPoint3d& a, const CICGeomPoint3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < 0.05;
}

// Returns the start and writes the end through the pointer, so one call yields both. The order is
// the line's own, which is why the callers compare the pair both ways round.
CICGeomPoint Ends(const CICGeomLine& line, CICGeomPoint* end)
{
    CICGeomPoint start;
    line.GetStartPoint(&start);
    line.GetEndPoint(end);
    return start;
}

// The same kind of geometry in the same place: a point at the point, a
// line between the same ends (either way round) through the same middle.
bool SameGeom(const CICGeomObject* a, const CICGeomObject* b)
{
    // The exact dynamic types must agree before anything is compared: this is what makes the
    // static_casts of b below valid. It also means that a segment does not match a line of another
    // class with the same ends. A null on either side is a mismatch, even when both are null.
    if (a == nullptr || b == nullptr || typeid(*a) != typeid(*b))
        return false;
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(a))
        return Close(*p, *static_cast<const CICGeomPoint*>(b));
    if (const auto* p = dynamic_cast<const CICGeomPoint3d*>(a))
        return Close3d(*p, *static_cast<const CICGeomPoint3d*>(b));
    if (const auto* l = dynamic_cast<const CICGeomLine*>(a)) {
        const auto* m = static_cast<const CICGeomLine*>(b);
        CICGeomPoint e1, e2;
        const CICGeomPoint s1 = Ends(*l, &e1), s2 = Ends(*m, &e2);
        if (!((Close(s1, s2) && Close(e1, e2)) || (Close(s1, e2) && Close(e1, s2))))
            return false;
        // Shared ends do not settle the shape of a curve, so the points at the middle of the two
        // parameter ranges are compared too. They are allowed to differ by up to 1.0, twenty times
        // the tolerance of the ends.
        CICGeomPoint m1, m2;
        l->GetPointAt((l->GetStartParam() + l->GetEndParam()) / 2, &m1.x, &m1.y);
        m->GetPointAt((m->GetStartParam() + m->GetEndParam()) / 2, &m2.x, &m2.y);
        return Close(m1, m2, 1.0);
    }
    // 3D lines are compared by their ends alone, so two curves of one class between the same
    // points count as the same. Telling such curves apart is left to the record that Copies()
    // compares.
    if (const auto* l = dynamic_cast<const CICGeomLine3d*>(a)) {
        const auto* m = static_cast<const CICGeomLine3d*>(b);
        CICGeomPoint3d s1, e1, s2, e2;
        l->GetStartPoint(&s1);
        l->GetEndPoint(&e1);
        m->GetStartPoint(&s2);
        m->GetEndPoint(&e2);
        return (Close3d(s1, s2) && Close3d(e1, e2)) || (Close3d(s1, e2) && Close3d(e1, s2));
    }
    // Geometry that is neither a point nor a line, in 2D or 3D, matches on its type alone. For
    // such objects only the record comparison in Copies() distinguishes one from another.
    return true;
}

// What the draft view draws for the active master, and what to look for
// in it, built from the objects of the document's draft.
class Preview
{
public:
    // The items are raw pointers that this class does not delete, and the document is held by
    // reference. A Preview therefore has to be used while the master or the dialog that drew the
    // objects is still there; the tests run their checks before they cancel or reject it.
    Preview(CVuredaruzazDoc& doc, std::vector<CICDraftObject*> items) : m_doc(doc), m_items(std::move(items)) {}

    // A missing name is recorded as a failure but does not stop the check, because the fatal
    // ASSERT macros cannot be used in a function that returns a value. The null goes on to the
    // caller, and Pt(), Copies() and CutCopy() handle it.
    CICDraftObject* Obj(const char* name) const
    {
        CICDraftObject* object = m_doc.m_draft.FindObject(QString::fromUtf8(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    // Returns a plain copy of the coordinates, or (0, 0) when the object is missing or is not a 2D
    // point. U() rests on this: A is typed at x = 100, so its stored x divided by 100 is the
    // scale. The scale holds only for documents made from PlaneRows(), since the 3D scene has no
    // A.
    CICGeomPoint Pt(const char* name) const
    {
        const CICDraftObject* object = Obj(name);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return p != nullptr ? CICGeomPoint(p->x, p->y) : CICGeomPoint(0, 0);
    }
    // Draft units per typed length unit.
    double U() const { return Pt("A").x / 100.0; }
    // Objects drawn for a result that has no row yet are looked for on this record, while copies
    // of existing objects keep the record of their source. Null when there is no current sheet.
    BYTE* SheetRecord() const
    {
        const CICSheet* sheet = m_doc.m_draft.GetCurrentSheet();
        return sheet != nullptr ? sheet->GetRecord() : nullptr;
    }
    const CICSheet* Sheet() const { return m_doc.m_draft.GetCurrentSheet(); }
    size_t Size() const { return m_items.size(); }

    // Construction marks as the interpreter draws them, found among the
    // objects drawn.
    bool Mark(const CICGeomPoint& p, double factor = 1.0) const
    {
        // The expected mark is built by the interpreter itself, so the test does not repeat the
        // shape of a mark and only asks whether it was drawn at this place. The factor goes into
        // the building, so a mark expected at 0.5 is compared with the geometry drawn for that
        // factor.
        CICPreviewList expected;
        m_doc.m_interpreter.AddAuxPointMark(p.x, p.y, &expected, SheetRecord(), factor);
        return Holds(expected);
    }
    bool DirectionArrow(const CICGeomPoint& p, double angle, int hatch) const
    {
        // The angle is in radians, counted from the direction of AB, which runs to the right: 0
        // points from A to B and kPi the other way. The hatch argument is handed on to the
        // interpreter, but Holds() compares geometry only.
        CICPreviewList expected;
        m_doc.m_interpreter.AddAuxDirectionArrow(p.x, p.y, angle, &expected, SheetRecord(), hatch);
        return Holds(expected);
    }
    bool DistanceArrow(const CICGeomPoint& from, const CICGeomPoint& to) const
    {
        // The order of the two points is handed on as it is: from is where the object stands and
        // to is where the typed shift takes it.
        CICPreviewList expected;
        m_doc.m_interpreter.AddAuxDistanceArrow(from.x, from.y, to.x, to.y, &expected, SheetRecord());
        return Holds(expected);
    }
    bool AngleArc(const CICGeomPoint& c, double angle, int hatch) const
    {
        CICPreviewList expected;
        m_doc.m_interpreter.AddAuxAngleArc(c.x, c.y, angle, &expected, SheetRecord(), hatch);
        return Holds(expected);
    }

    // Copies of the object: its record and its geometry (a piece: its
    // record).
    int Copies(const char* name) const
    {
        // An item counts when it has the source's record, the source's class and the source's
        // place. A shifted copy on the same record is therefore not counted, which lets a row
        // expect exactly one copy of M while M moved by 10 is drawn as well. For a piece the
        // geometry is not compared. An unknown name gives 0 besides the failure from Obj().
        const CICDraftObject* source = Obj(name);
        int n = 0;
        for (const CICDraftObject* item : m_items)
            if (source != nullptr && item->GetRecord() == source->GetRecord() && typeid(*item) == typeid(*source)
                && (source->IsDetal() || SameGeom(item->GetGeom(), source->GetGeom())))
                ++n;
        return n;
    }
    // One piece among the items is enough. Outline() uses this to tell a piece drawn as its lines
    // from a piece drawn as an object.
    bool AnyPiece() const
    {
        for (const CICDraftObject* item : m_items)
            if (item->IsDetal())
                return true;
        return false;
    }
    // The lines of the fixture piece's outline, and not the piece itself.
    bool Outline() const
    {
        // The four names are the sides typed in PlaneRows(), so this works for that fixture only.
        // Each side must be there at least once; further copies and other objects, such as marks,
        // do not matter, but a piece object among the items makes the answer false.
        for (const char* line : {"AB", "BC", "CD", "DA"})
            if (Copies(line) == 0)
                return false;
        return !AnyPiece();
    }
    // A copy of the line (its record) cut between the two points.
    bool CutCopy(const char* line, const CICGeomPoint& a, const CICGeomPoint& b) const
    {
        // Only the record and the two ends are compared, in either direction, and not the class or
        // the middle of the line. The record is what separates a cut copy of the named line from a
        // new segment drawn between the same points.
        const CICDraftObject* source = Obj(line);
        for (const CICDraftObject* item : m_items) {
            const auto* l = dynamic_cast<const CICGeomLine*>(item->GetGeom());
            if (source == nullptr || l == nullptr || item->GetRecord() != source->GetRecord())
                continue;
            CICGeomPoint e;
            const CICGeomPoint s = Ends(*l, &e);
            if ((Close(s, a) && Close(e, b)) || (Close(s, b) && Close(e, a)))
                return true;
        }
        return false;
    }
    // Geometry drawn, on the record when one is given.
    bool Geom(const CICGeomObject& geom, BYTE* record = nullptr) const
    {
        // A null record means that any record will do, and that is also what a null from
        // SheetRecord() amounts to. Otherwise the place and the record must both fit in one and
        // the same item.
        for (const CICDraftObject* item : m_items)
            if (SameGeom(item->GetGeom(), &geom) && (record == nullptr || item->GetRecord() == record))
                return true;
        return false;
    }
    bool Segment(const CICGeomPoint& a, const CICGeomPoint& b, BYTE* record = nullptr) const
    {
        // The expected geometry is a CICGeomSegment, and SameGeom() demands the same class, so a
        // curve that happens to join the two points is not accepted.
        return Geom(CICGeomSegment(a.x, a.y, b.x, b.y), record);
    }
    bool Point(const CICGeomPoint& p, BYTE* record = nullptr) const { return Geom(p, record); }
    const std::vector<CICDraftObject*>& Items() const { return m_items; }

private:
    bool Holds(const CICPreviewList& expected) const
    {
        // An empty expectation is answered with false, or a mark the interpreter did not build
        // would count as found. Otherwise each part of the mark needs a match among the items, in
        // any order and among any others. The records of the parts are not compared.
        if (expected.empty())
            return false;
        for (const auto& e : expected)
            if (!Geom(*e->GetGeom()))
                return false;
        return true;
    }

    // Kept as a reference because objects are looked up and marks are built at the moment a check
    // asks, from the draft as it is then.
    CVuredaruzazDoc& m_doc;
    std::vector<CICDraftObject*> m_items;
};

// The offsets are in draft units, so the callers multiply typed lengths by U() first.
CICGeomPoint Plus(const CICGeomPoint& p, double dx, double dy) { return CICGeomPoint(p.x + dx, p.y + dy); }

// One case of the table. The fields are filled by position in Rows(), so a new field has to go to
// the end with a default, as dialogs does, or each row needs changing.
struct PieceRow
{
    // Shown in the trace of a failure, which is how a failing row is found among the others.
    const char* what;
    // The operator's id, given to StartMaster(); the same numbers stand in the first column of the
    // document rows.
    int id;
    bool scene;               // the 3D document
    QStringList inputs;       // typed on the input line, each with Enter
    // Called while the master still waits for its next operand. It may be null when the caller
    // only wants the operands given, as the seam test does.
    std::function<void(const Preview&)> check;
    // Registers answers for modal dialogs that the master opens by itself. Most rows have none, so
    // the null default is tested before the call.
    std::function<void(ModalSteps&)> dialogs = nullptr;
};

// A 2D sheet: the rectangle A B C D with its sides, the piece Д over it,
// a line MK from a point M of AB (MN lies just off AB), the free lines EF and EG, and inside the
// piece a marking line on N1 NN N2, a cross at N3, a grain line N1 N3 and
// an annotation N2 N3.
std::vector<std::pair<int, QString>> PlaneRows(const QString& picture)
{
    // The order matters, since each row uses names made by rows above it: the sheet, points,
    // lines, then the piece and what lies on it. The checks use numbers worked out from these
    // coordinates: the piece spans 100 to 500 by 100 to 400, so its centre is (300, 250), where K
    // lies too, and M is the middle of AB. The empty row at the end is taken off by the tests that
    // append rows of their own.
    return {{1000, QStringLiteral("Л 3000 3000")},
            {1111, QStringLiteral("A - 100 100")},
            {1111, QStringLiteral("B - 500 100")},
            {1111, QStringLiteral("C - 500 400")},
            {1111, QStringLiteral("D - 100 400")},
            {1111, QStringLiteral("M - 300 100")},
            {1111, QStringLiteral("MN - 300 100.05")},
            {1111, QStringLiteral("K - 300 250")},
            {1111, QStringLiteral("P5 - 800 100")},
            {1111, QStringLiteral("P6 - 800 400")},
            {1111, QStringLiteral("P7 - 1000 100")},
            {1111, QStringLiteral("N1 - 200 200")},
            {1111, QStringLiteral("N2 - 400 200")},
            {1111, QStringLiteral("N3 - 200 300")},
            {1111, QStringLiteral("V1 - 300 50")},
            {1111, QStringLiteral("V2 - 300 450")},
            {1002, QStringLiteral("AB A B")},
            {1002, QStringLiteral("BC B C")},
            {1002, QStringLiteral("CD C D")},
            {1002, QStringLiteral("DA D A")},
            {1002, QStringLiteral("MK M K")},
            {1002, QStringLiteral("EF P5 P6")},
            {1002, QStringLiteral("EG P5 P7")},
            {1002, QStringLiteral("NN N1 N2")},
            {1002, QStringLiteral("VV V1 V2")},
            {1026, QStringLiteral("Д A AB B BC C CD D DA")},
            {1064, QStringLiteral("Д 1 N1 NN N2")},
            {1065, QStringLiteral("Д N3")},
            {1037, QStringLiteral("Д N1 N3")},
            {1069, QStringLiteral("Д N2 N3")},
            {1105, picture + QStringLiteral(" Рис 1 600 600")},
            {0, QString()}};
}

// A scene with 3D points, segments from T1 and the plane XY through T1.
std::vector<std::pair<int, QString>> SceneRows()
{
    // T1 is the origin and S12, S13 and S14 run from it along x, y and z, 100 long each. T5 lies
    // halfway along S12, so S12(T1;T5) stands for exactly half of that line. Moving T1 would upset
    // the length check of the turned 3D line.
    return {{1088, QStringLiteral("Сц 3000")},          {1089, QStringLiteral("T1 0 0 0")},
            {1089, QStringLiteral("T2 100 0 0")},       {1089, QStringLiteral("T3 0 100 0")},
            {1089, QStringLiteral("T4 0 0 100")},       {1089, QStringLiteral("T5 50 0 0")},
            {1090, QStringLiteral("S12 T1 T2")},        {1090, QStringLiteral("S13 T1 T3")},
            {1090, QStringLiteral("S14 T1 T4")},        {1101, QStringLiteral("XY T1 200")},
            {0, QString()}};
}

// Open() makes the document and its view, GiveOperands() drives a master through its input line,
// and RunRow() joins the two with the check and the cancelling. They share the current document,
// the view and m_given.
class PreviewsPiecesProgramTest : public OperatorMasterTest
{
protected:
    void SetUp() override
    {
        OperatorMasterTest::SetUp();
        ASSERT_TRUE(StartLoggedIn());
        // The inputs of the rows are written for both settings at 0: a row that makes a named
        // object types the name as an operand, such as Д2 for the new piece. With other values the
        // typed operands could meet different questions.
        m_params->m_bSkipNameInMaster = 0;
        m_params->m_bSkipExtraTemplates = 0;
    }

    // A new document of the rows, run, its draft view fitted.
    void Open(const std::vector<std::pair<int, QString>>& rows)
    {
        // Replaces the current document of the fixture. Pointers and references into the former
        // one should not be used after this, which is why the tests take them after the call.
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        SetRows(m_doc->m_algorithm, rows);
        m_doc->m_algorithm.SetCurrentLine(0);
        // Cleared before the run so that the check after it sees only messages the run itself
        // produced. A fixture row that the interpreter refuses is thus reported here, with the
        // text of the message, and not later as a puzzling preview.
        kv::CurrentRecordingService()->Clear();
        m_app->RunActive();
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    // A picture in the pictures folder, for the rows that fit one.
    QString WritePicture() const
    {
        // The folder may not exist yet, so it is made first; making an existing one does no harm.
        // Only the bare file name is returned, because the picture row names the file and not its
        // path. An image left from an earlier call is overwritten.
        const QString folder = QDir::fromNativeSeparators(m_params->m_strPicturePath);
        QDir().mkpath(folder);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString name = QStringLiteral("rows.bmp");
        EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
        return name;
    }
    // The row's operands given to its operator's master; false when the
    // master refused one or ended.
    void GiveOperands(const PieceRow& row)
    {
        // Has to outlive the loop below, since a dialog can open at the start of the master or
        // after any operand. The answers are registered before StartMaster() because a modal
        // dialog would otherwise wait for a user.
        ModalSteps steps;
        if (row.dialogs)
            row.dialogs(steps);
        StartMaster(row.id);
        ASSERT_TRUE(MasterRuns());
        // After each operand nothing may have been reported and the master must still be running.
        // The inputs of a row therefore have to stop short of the operand that completes it: a
        // completed row ends the master, and its preview with it. An empty string is Enter on an
        // empty line.
        for (const QString& input : row.inputs) {
            Answer(input);
            ASSERT_TRUE(Shown().isEmpty()) << input.toStdString() << ": " << Shown().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(MasterRuns()) << "the master ended at " << input.toStdString();
        }
        // A failed ASSERT returns from this method only and the caller goes on. Reaching this line
        // is what tells RunRow() that the whole list was accepted.
        m_given = true;
    }
    void RunRow(const PieceRow& row)
    {
        kv::CurrentRecordingService()->Clear();
        // Reset for each row, so that a success of the row before cannot let this one's check run
        // after a refusal.
        m_given = false;
        GiveOperands(row);
        // The objects are fetched and checked before the master is cancelled, while it is still
        // previewing.
        if (m_given)
            row.check(Preview(*m_doc, m_app->ViewsOf(m_doc)->GetMasterObjects()));
        // Cancelled whether or not the operands were accepted, so that the next row starts with no
        // master running.
        CancelMaster();
        EXPECT_FALSE(MasterRuns());
    }

    bool m_given = false;
};

// The operands contain Cyrillic names, so the narrow literals are converted explicitly from UTF-8.
QStringList In(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// One row a preview; the rows of the 3D document come last.
const std::vector<PieceRow>& Rows()
{
    static const std::vector<PieceRow> rows = {
        // ---------------------------------------------------------- transforms
        {"Сдвиг: the moved copy, an arrow to it, the source", 1022, false, In({"10", "0", "MK"}),
         [](const Preview& s) {
             // MK stands at x = 300, so the moved copy is looked for at 310, from y = 100 to 250.
             // It is on the sheet's record, while the source keeps its own and is counted once at
             // its old place.
             const double u = s.U();
             EXPECT_TRUE(s.Segment(Plus(s.Pt("M"), 10 * u, 0), Plus(s.Pt("K"), 10 * u, 0), s.SheetRecord()));
             EXPECT_EQ(s.Copies("MK"), 1);
         }},
        {"Сдвиг of a piece: its outline's first point moved, the piece", 1022, false, In({"10", "0", "Д"}),
         [](const Preview& s) {
             // The piece's row starts its outline with A, so A at (100, 100) stands for the piece
             // and its image is expected at (110, 100).
             EXPECT_TRUE(s.Point(Plus(s.Pt("A"), 10 * s.U(), 0), s.SheetRecord()));
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.DistanceArrow(s.Pt("A"), Plus(s.Pt("A"), 10 * s.U(), 0)));
             EXPECT_EQ(s.Copies("Д"), 1);
         }},
        {"Копия: every source and its copy", 1074, false, In({"10", "0", "_к", "M", "K"}),
         [](const Preview& s) {
             // Exactly one each: the copies stand 10 to the right, and Copies() does not count an
             // item at another place.
             EXPECT_EQ(s.Copies("M"), 1);
             EXPECT_EQ(s.Copies("K"), 1);
             EXPECT_TRUE(s.Point(Plus(s.Pt("M"), 10 * s.U(), 0)));
             EXPECT_TRUE(s.Point(Plus(s.Pt("K"), 10 * s.U(), 0)));
         }},
        {"Сдвиг под углом: the offset from the sheet's corner", 1023, false, In({"90", "50"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(CICGeomPoint(0, 0)));
             // An angle of 90 and a length of 50 give a shift of 0 to the right and 50 up, counted
             // from the sheet's corner at the origin.
             EXPECT_TRUE(s.DistanceArrow(CICGeomPoint(0, 0), CICGeomPoint(0, 50 * s.U())));
         }},
        {"Сдвиг по линии: the line as soon as it is named", 1110, false, In({"AB"}),
         [](const Preview& s) { EXPECT_TRUE(s.Segment(s.Pt("A"), s.Pt("B"), s.SheetRecord())); }},
        {"Сдвиг по линии: the point, its mark and the line's direction", 1110, false, In({"AB", "M", "30"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("M"), 1);
             EXPECT_TRUE(s.Mark(s.Pt("M")));
             EXPECT_TRUE(s.DirectionArrow(s.Pt("M"), 0.0, 0));
         }},
        {"КопияТУст: the first matching point and its reference line", 1075, false, In({"A(AB;B)"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.CutCopy("AB", s.Pt("A"), s.Pt("B")));
         }},
        {"КопияТЗУст: a link without a line, a cut line with one", 1084, false, In({"A(-;M)", "K(MK;M)"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(s.Pt("K")));
             // With "-" in place of the reference line there is nothing to cut, so the link is a
             // new segment on the record of A. The second operand names MK, so its link is a piece
             // of MK on the record of MK.
             EXPECT_TRUE(s.Segment(s.Pt("A"), s.Pt("M"), s.Obj("A")->GetRecord()));
             EXPECT_TRUE(s.CutCopy("MK", s.Pt("K"), s.Pt("M")));
         }},
        {"КопияТ: the second point's reference line alone", 1164, false, In({"A", "", "K(MK;M)"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(s.Pt("K")));
             EXPECT_TRUE(s.CutCopy("MK", s.Pt("K"), s.Pt("M")));
         }},
        {"КопияТЗ: both points, reflected copies", 1165, false, In({"A(AB;B)", "D(DA;A)", "_з", "K"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(s.Pt("D")));
             EXPECT_EQ(s.Copies("K"), 1);
         }},
        {"Приложить: the point of a length along the line, half marked", 1162, false, In({"A(AB;20)"}),
         [](const Preview& s) {
             // 20 along AB from A at (100, 100) is (120, 100). That end is marked at half size,
             // which sets it apart from the full mark at A.
             const CICGeomPoint q = Plus(s.Pt("A"), 20 * s.U(), 0);
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(q, 0.5));
             EXPECT_TRUE(s.CutCopy("AB", s.Pt("A"), q));
         }},
        {"Вращение: the centre and the angle", 1024, false, In({"A", "90"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.AngleArc(s.Pt("A"), kPi / 2, 0));
         }},
        {"Вращение2: the turned copy and its source", 1044, false, In({"A", "90", "_к", "M"}),
         [](const Preview& s) {
             const CICGeomPoint a = s.Pt("A"), m = s.Pt("M");
             // A quarter turn takes an offset (dx, dy) to (-dy, dx). M lies (200, 0) from A, so
             // its image is (0, 200) from A, at (100, 300).
             EXPECT_TRUE(s.Point(CICGeomPoint(a.x - (m.y - a.y), a.y + (m.x - a.x))));
             EXPECT_EQ(s.Copies("M"), 1);
         }},
        {"Вращение1: pairs show the last source only", 1049, false, In({"A", "90", "M", "M2", "K", "K2"}),
         [](const Preview& s) {
             // The operands come as pairs of a source and a new name. Once the second pair is
             // complete, K is still shown and M of the first pair is gone.
             EXPECT_EQ(s.Copies("K"), 1);
             EXPECT_EQ(s.Copies("M"), 0);
         }},
        {"Отражение: the axis and the mirrored object", 1025, false, In({"AB", "K"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("AB"), 1);
             // The axis AB is horizontal at y = 100, so K keeps x = 300 and its y becomes 2 * 100
             // - 250 = -50.
             EXPECT_TRUE(s.Point(CICGeomPoint(s.Pt("K").x, 2 * s.Pt("A").y - s.Pt("K").y)));
         }},
        {"Отражение2: the axis, the copy and its source", 1006, false, In({"AB", "_з", "K"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("AB"), 1);
             EXPECT_EQ(s.Copies("K"), 1);
         }},
        {"Отражение1: pairs show the last source only", 1048, false, In({"AB", "K", "K2", "N1", "N12"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("N1"), 1);
             EXPECT_EQ(s.Copies("K"), 0);
         }},
        {"Повернуть: a hatched quarter while the angle is not given", 1156, false, In({"A", "-"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.AngleArc(s.Pt("A"), -kPi / 4, 1));
         }},
        {"Отразить: the axis and the mirrored object", 1157, false, In({"AB", "ПРОСТО", "K"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("AB"), 1); }},
        {"Сдвинуть: the shift to the right before the one up is given", 1158, false, In({"30"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(CICGeomPoint(0, 0)));
             EXPECT_TRUE(s.DistanceArrow(CICGeomPoint(0, 0), CICGeomPoint(30 * s.U(), 0)));
         }},
        {"Сдвинуть по линии: the line as soon as it is named", 1160, false, In({"AB"}),
         [](const Preview& s) { EXPECT_TRUE(s.Segment(s.Pt("A"), s.Pt("B"), s.SheetRecord())); }},
        {"Сдвинуть по линии: the direction while the distance is asked", 1160, false, In({"AB", "M", "[-]"}),
         [](const Preview& s) { EXPECT_TRUE(s.DirectionArrow(s.Pt("M"), kPi, 1)); }},
        {"Сдвинуть по линии: no direction once the distance is given", 1160, false, In({"AB", "M", "[+]", "20"}),
         [](const Preview& s) {
             // Both halves matter: the direction arrow has to disappear, and the distance arrow
             // from M at x = 300 to 320 has to take its place.
             EXPECT_FALSE(s.DirectionArrow(s.Pt("M"), 0.0, 0));
             EXPECT_TRUE(s.DistanceArrow(s.Pt("M"), Plus(s.Pt("M"), 20 * s.U(), 0)));
         }},

        // ------------------------------------------- renaming, colour, labels
        {"Переименовать: the old object before its new name", 1054, false, In({"K"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("K"), 1); }},
        {"Переименовать2: the objects renamed", 1055, false, In({"_x", "K"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("K"), 1); }},
        {"Переименовать3: the objects the mask finds", 1056, false, In({"N"}),
         [](const Preview& s) {
             // The mask N is expected to find these four names, which begin with it. MN, which
             // only ends in N, is not tested either way.
             for (const char* name : {"N1", "N2", "N3", "NN"})
                 EXPECT_EQ(s.Copies(name), 1) << name;
         }},
        {"Цвет: the objects coloured", 1087, false, In({"K"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("K"), 1); },
         [](ModalSteps& steps) {
             steps.Answer<QColorDialog>([](QColorDialog* dialog) {
                 // The colour is chosen before accept(), which closes the dialog. The master can
                 // ask for the objects only after that.
                 dialog->setCurrentColor(Qt::red);
                 dialog->accept();
             });
         }},
        {"Обозначить: the object and its label", 1114, false, In({"K"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("K"), 1);
             // The exact count shows that besides K there is one object, its label, and no
             // leftover marks.
             EXPECT_EQ(s.Size(), 2u);
         }},
        {"Обозначить все: nothing", 1115, false, In({"5"}), [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},

        // ---------------------------------------------------------- equalizing
        {"Уравнять: the operands", 1168, false, In({"M", "A", "AB", "60"}),
         [](const Preview& s) {
             for (const char* name : {"M", "A", "AB"})
                 EXPECT_EQ(s.Copies(name), 1) << name;
         }},
        {"УравнятьУст: the operands", 1113, false, In({"M", "A", "AB", "60"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("AB"), 1); }},
        {"Уравнять длину: the moving point marked", 1140, false, In({"M"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("M"), 1);
             EXPECT_TRUE(s.Mark(s.Pt("M")));
         }},
        {"Уравнять длину: P', L lengthened, the following line adjusted", 1140, false,
         In({"M", "A", "AB", "600", "MK"}),
         [](const Preview& s) {
             // A length of 600 from A at x = 100 ends at 700, past B at 500, so AB has to be
             // lengthened. The new point, the lengthened line and the line joined to K are looked
             // for on the record of M, the point being moved, while the old MK is still shown once
             // on its own record.
             const CICGeomPoint moved = Plus(s.Pt("A"), 600 * s.U(), 0);
             BYTE* onP = s.Obj("M")->GetRecord();
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_EQ(s.Copies("A"), 1);
             EXPECT_TRUE(s.Point(moved, onP));
             EXPECT_TRUE(s.Segment(s.Pt("A"), moved, onP));
             EXPECT_TRUE(s.Segment(moved, s.Pt("K"), onP));
             EXPECT_EQ(s.Copies("MK"), 1);
         }},
        {"Примерка BMP: the two draft points", 1145, false, In({"Рис", "A", "B"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(s.Pt("B")));
         }},

        // -------------------------------------------------------------- pieces
        {"Деталь: the chain and the last point marked", 1026, false, In({"Д2", "A", "AB", "B"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("A"), 1);
             EXPECT_EQ(s.Copies("AB"), 1);
             EXPECT_TRUE(s.Mark(s.Pt("B")));
         }},
        {"Скопировать деталь: the arrow and the moved outline", 1174, false, In({"Д", "_к", "100", "0"}),
         [](const Preview& s) {
             const double u = s.U();
             EXPECT_TRUE(s.Segment(Plus(s.Pt("A"), 100 * u, 0), Plus(s.Pt("B"), 100 * u, 0)));
             // The arrow starts at the centre of the piece, (300, 250), and the typed shift of 100
             // to the right ends it at (400, 250).
             EXPECT_TRUE(s.DistanceArrow(CICGeomPoint(300 * u, 250 * u), CICGeomPoint(400 * u, 250 * u)));
         }},
        {"Приложить деталь: the matching points", 1175, false, In({"Д", "_к", "A", "B", "P5"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_TRUE(s.Mark(s.Pt("B"), 0.5));
             EXPECT_TRUE(s.Mark(s.Pt("P5")));
         }},
        {"КопияДТ: the old outline and the matching points", 1052, false, In({"Д4", "Д", "_к", "A", "B"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("B"), 0.5));
         }},
        // The master finds the piece by the point inside it and shows both.
        {"Долевая линия: the piece's outline and the start", 1037, false, In({"N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Надсечки: the piece's outline and the notch", 1038, false, In({"M"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("M")));
         }},
        {"Косые надсечки: the outline and the notch where it meets the outline", 1039, false, In({"MN"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             // MN was typed 0.05 above AB, just inside the piece. The notch has to be drawn on the
             // outline itself, at M, and not at the point that was named.
             EXPECT_TRUE(s.Mark(s.Pt("M")));
             EXPECT_FALSE(s.Mark(s.Pt("MN")));
         }},
        {"Отклонение,%: the outline of the piece", 1040, false, In({"Д"}),
         [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Раппорт: the outline", 1041, false, In({"Д"}), [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Кратность: the piece before its counts", 1042, false, In({"Д"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("Д"), 1); }},
        {"Класс: the pieces", 1043, false, In({"к1", "Д"}), [](const Preview& s) { EXPECT_EQ(s.Copies("Д"), 1); }},
        {"Порядок: the pieces", 1137, false, In({"Д"}), [](const Preview& s) { EXPECT_EQ(s.Copies("Д"), 1); }},
        {"Шов: the first point of the walk", 1063, false, In({"_ш", "0", "A"}),
         [](const Preview& s) { EXPECT_TRUE(s.Mark(s.Pt("A"))); }},
        {"Прямоугольник: the rounded outline on the current sheet", 1179, false,
         In({"_п", "R1", "RL1", "A", "0", "0", "200", "100", "-", "10", "0", "0"}),
         [](const Preview& s) {
             const double u = s.U(), r = 10 * u;
             const CICGeomPoint a = s.Pt("A");
             BYTE* sheet = s.SheetRecord();
             // The rounded corner is not known by name, so the items are searched for a line on
             // the sheet's record that is not a segment. It must join (100, 110) and (110, 100),
             // as A is at (100, 100) and the radius is 10.
             bool arc = false;
             for (const CICDraftObject* item : s.Items()) {
                 const auto* l = dynamic_cast<const CICGeomLine*>(item->GetGeom());
                 if (l == nullptr || dynamic_cast<const CICGeomSegment*>(l) != nullptr || item->GetRecord() != sheet)
                     continue;
                 CICGeomPoint e, m;
                 const CICGeomPoint b = Ends(*l, &e);
                 l->GetPointAt((l->GetStartParam() + l->GetEndParam()) / 2, &m.x, &m.y);
                 const bool ends = (Close(b, Plus(a, 0, r)) && Close(e, Plus(a, r, 0)))
                                   || (Close(e, Plus(a, 0, r)) && Close(b, Plus(a, r, 0)));
                 // The middle of the arc lies r - r / sqrt(2) from A in x and in y. For r = 10
                 // that is 10 - 7.07 = 2.93, so near (102.93, 102.93). This rules out a curve
                 // between the same ends that bulges the other way.
                 arc = arc || (ends && Close(m, Plus(a, r - r / std::sqrt(2.0), r - r / std::sqrt(2.0)), 1.0));
             }
             EXPECT_TRUE(arc);
             // The bottom side starts where the arc ends, at x = 110, and runs to 300 in full, so
             // the corner there is not rounded.
             EXPECT_TRUE(s.Segment(Plus(a, r, 0), Plus(a, 200 * u, 0), sheet));
             EXPECT_TRUE(s.Point(Plus(a, 200 * u, 100 * u), sheet));
         }},
        {"Прямоугольник: the bottom side while the height is asked", 1179, false,
         In({"_п", "R1", "RL1", "A", "0", "0", "200"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Segment(s.Pt("A"), Plus(s.Pt("A"), 200 * s.U(), 0), s.SheetRecord()));
             EXPECT_TRUE(s.Point(Plus(s.Pt("A"), 200 * s.U(), 0), s.SheetRecord()));
         }},
        {"Круг (эллипс): the circle on the current sheet", 1180, false, In({"_к", "O1", "OL", "A", "0", "0", "200"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Point(Plus(s.Pt("A"), 100 * s.U(), 0), s.SheetRecord()));
             EXPECT_TRUE(s.Point(s.Pt("A"), s.SheetRecord()));
         }},
        {"Раскрытие: the outline and the fold", 1082, false, In({"M", "10", "0", "K"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             // The fold is a new segment, but it is drawn on the record of the piece and not on
             // the sheet's, unlike the sides of a new rectangle.
             EXPECT_TRUE(s.Segment(s.Pt("M"), s.Pt("K"), s.Obj("Д")->GetRecord()));
             EXPECT_TRUE(s.Mark(s.Pt("K")));
         }},
        {"Раскрыть деталь: the outline and the first point", 1142, false, In({"0", "A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("A")));
         }},
        {"Наметочная линия: the outline and the first point", 1064, false, In({"1", "N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_EQ(s.Copies("N1"), 1);
         }},
        {"Наколы: the outline and the points", 1065, false, In({"N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Наметочные наколы: the outline and the points", 1117, false, In({"N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Надписи: the outline and the inscription's line", 1068, false, In({"1", "N1", "N2", "текст"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Segment(s.Pt("N1"), s.Pt("N2"), s.Obj("Д")->GetRecord()));
         }},
        {"Аннотация: the outline and the start", 1069, false, In({"N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Совмещения: the outline and the start", 1070, false, In({"1", "N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_EQ(s.Copies("N1"), 1);
         }},
        {"Купон: the outline of each piece and the point", 1136, false, In({"1", "1", "N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Метка на детали: the piece and the label point", 1147, false, In({"м", "0", "Д", "0"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("Д"), 1);
             // The label point is expected at the centre of the piece, (300, 250), halfway between
             // its sides.
             EXPECT_TRUE(s.Mark(CICGeomPoint(300 * s.U(), 250 * s.U())));
         }},
        {"Надпись чертежа: the anchor and the sign", 1138, false, In({"НЧ", "K", "5", "5", "0", "текст", "N1"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("K"), 1);
             EXPECT_EQ(s.Size(), 2u);
         }},
        {"Симметричный рез: the outline and the point", 1131, false, In({"A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("A")));
         }},
        {"Сгиб детали: the outline and the point", 1073, false, In({"A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("A")));
         }},
        {"Развернуть деталь: the outline and the point", 1085, false, In({"A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("A")));
         }},
        {"Растянуть детали: the outline of each piece", 1077, false, In({"10", "10", "Д"}),
         [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Изменить контур: the start on the outline", 1080, false, In({"A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_FALSE(s.AnyPiece());
         }},
        {"Точку в деталь: the contour and the old point", 1078, false, In({"A"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Mark(s.Pt("A")));
             EXPECT_EQ(s.Copies("AB"), 1);
         }},
        {"Параллель к детали: the outline", 1108, false, In({"Д", "_п", "10"}),
         [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"ПрямоугольникУст: the offset from the right edge", 1109, false, In({"-30"}),
         [](const Preview& s) {
             // A negative offset is counted back from the right edge, so the arrow starts there
             // and points to the left. The rectangle of the sheet is already in draft units; only
             // the typed -30 has to be scaled.
             const CICGeomPoint corner(s.Sheet()->GetRect().right, 0);
             EXPECT_TRUE(s.Mark(corner));
             EXPECT_TRUE(s.DistanceArrow(corner, Plus(corner, -30 * s.U(), 0)));
         }},
        {"Долевая под углом: the piece, its centre and the direction", 1169, false, In({"Д", "90"}),
         [](const Preview& s) {
             const CICGeomPoint centre(300 * s.U(), 250 * s.U());
             EXPECT_EQ(s.Copies("Д"), 1);
             EXPECT_TRUE(s.Mark(centre));
             EXPECT_TRUE(s.DirectionArrow(centre, kPi / 2, 1));
         }},
        {"ДолевыеУ: the pieces", 1118, false, In({"90", "Д"}), [](const Preview& s) { EXPECT_EQ(s.Copies("Д"), 1); }},
        {"Ростовые надсечки: the outline", 1119, false, In({"A"}),
         [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Удалить наколы: the outline and the cross", 1086, false, In({"Д", "N3"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N3")));
         }},
        {"Удалить надсечки: the outline", 1107, false, In({"Д"}), [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Удалить наметочные: the outline while no point is named", 1106, false, In({"Д"}),
         [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {"Удалить наметочные: the marking line at the point", 1106, false, In({"Д", "N1"}),
         [](const Preview& s) {
             // Naming a point narrows the preview: the marking line NN found at N1 is shown and
             // the outline is not, hence no copy of AB.
             EXPECT_EQ(s.Copies("NN"), 1);
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
             EXPECT_EQ(s.Copies("AB"), 0);
         }},
        {"Удалить долевые: the outline and the point", 1130, false, In({"Д", "N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Удалить служебные: the outline and the point", 1135, false, In({"Д", "N2"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N2")));
         }},
        {"Исключить из детали: the outline and the marking line", 1163, false, In({"Д", "НАМЕТОЧНЫЕ", "N1"}),
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_EQ(s.Copies("NN"), 1);
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {"Наметка стежки: the notches shown as points inside the piece", 1178, false,
         In({"_с", "VV", "V1", "-", "100", "-3", "V2", "-", "100", "-3", "Д", "10"}),
         [](const Preview& s) {
             // VV runs from y = 50 to 450 at x = 300 and crosses the outline at 100 and 400. The
             // points are expected at 110 and 390, each 10 inside. The last check makes sure that
             // they are bare points and not construction marks.
             const double u = s.U();
             EXPECT_TRUE(s.Point(CICGeomPoint(300 * u, 110 * u)));
             EXPECT_TRUE(s.Point(CICGeomPoint(300 * u, 390 * u)));
             EXPECT_FALSE(s.Mark(CICGeomPoint(300 * u, 110 * u)));
         }},
        {"Наметка петель: the base line and the side", 1173, false, In({"Д", "_п", "AB", "[+]"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("AB"), 1);
             // M is the middle of AB, where the arrow stands. With "[+]" it points up, from AB
             // towards the inside of the piece.
             EXPECT_TRUE(s.DirectionArrow(s.Pt("M"), kPi / 2, 0));
         }},

        // ------------------------------------------------------------------ 3D
        {"Сцена: nothing", 1088, true, In({"Сц2", "100"}), [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},
        {"Точка 3D: nothing", 1089, true, In({"T8", "1", "2", "3"}), [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},
        {"Отрезок 3D: the start", 1090, true, In({"S8", "T1"}), [](const Preview& s) { EXPECT_EQ(s.Copies("T1"), 1); }},
        {"Плавная линия 3D: the points and the line", 1091, true, In({"SL", "T2", "T3", "T4"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("T2"), 1);
             EXPECT_EQ(s.Copies("T4"), 1);
             // Three points and one line through them. T3 is covered by the count only.
             EXPECT_EQ(s.Size(), 4u);
         }},
        {"Точка на линии 3D: the line and the base", 1092, true, In({"T8", "S12", "T1"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("S12"), 1);
             EXPECT_EQ(s.Copies("T1"), 1);
         }},
        {"Ограничить линию 3D: the line and the point", 1094, true, In({"S12", "T5"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("S12"), 1);
             EXPECT_EQ(s.Copies("T5"), 1);
         }},
        {"Вращение 3D: the objects", 1095, true, In({"S14", "90", "T2"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Сдвиг 3D: the objects", 1096, true, In({"0", "0", "10", "T2"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Вращение2 3D: a line's piece between its qualifier points", 1097, true, In({"S14", "90", "_к", "S12(T1;T5)"}),
         [](const Preview& s) {
             // The whole S12 must not be drawn. Copies() gives 0 for the cut half because its ends
             // differ, even if it keeps the record.
             EXPECT_EQ(s.Copies("S12"), 0);
             ASSERT_EQ(s.Size(), 1u);
             const auto* l = dynamic_cast<const CICGeomLine3d*>(s.Items().front()->GetGeom());
             ASSERT_NE(l, nullptr);
             CICGeomPoint3d a, b;
             l->GetStartPoint(&a);
             l->GetEndPoint(&b);
             const auto* t5 = dynamic_cast<const CICGeomPoint3d*>(s.Obj("T5")->GetGeom());
             ASSERT_NE(t5, nullptr);
             // T1 is the origin, so the length of the half from T1 to T5 equals the x of T5, typed
             // as 50. The absolute value allows for either direction of the line.
             EXPECT_NEAR(std::fabs(b.x - a.x), t5->x, 0.01);
         }},
        {"Копия 3D: the objects", 1126, true, In({"0", "0", "10", "_к", "T2"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Плоскость 3 точки: the points so far", 1098, true, In({"П3", "T1", "T2"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("T1"), 1);
             EXPECT_EQ(s.Copies("T2"), 1);
         }},
        {"Плоскость XY: the point", 1101, true, In({"П4", "T2"}), [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Плоскость YZ: the point", 1103, true, In({"П5", "T2"}), [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Плоскость XZ: the point", 1102, true, In({"П6", "T2"}), [](const Preview& s) { EXPECT_EQ(s.Copies("T2"), 1); }},
        {"Поверхность1: the lines", 1100, true, In({"Пов1", "S12", "S13"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("S13"), 1); }},
        {"Поверхность2: an edge cut between its points", 1127, true, In({"Пов2", "S12(T1;T5)"}),
         [](const Preview& s) {
             // As with the turned line, a cut edge does not count as a copy of S12, so the exact
             // size shows that something was drawn for it.
             EXPECT_EQ(s.Copies("S12"), 0);
             EXPECT_EQ(s.Size(), 1u);
         }},
        {"Поверхность3: the edges", 1128, true, In({"Пов3", "S12", "S13"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("S13"), 1); }},
        {"Поверхность4: the guides", 1129, true, In({"Пов4", "S12", "S13"}),
         [](const Preview& s) { EXPECT_EQ(s.Copies("S12"), 1); }},
        {"ПересечениеЛ Пов: the line and the surface", 1132, true, In({"T9", "S14", "XY"}),
         [](const Preview& s) {
             EXPECT_EQ(s.Copies("S14"), 1);
             EXPECT_EQ(s.Copies("XY"), 1);
         }},
        {"Проекция Пов: nothing", 1133, true, In({"T9", "T4"}), [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},
        {"Пересечение Пов: nothing", 1134, true, In({"Л1", "XY"}), [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},
    };
    return rows;
}

TEST_F(PreviewsPiecesProgramTest, EachOperatorPreviewsWhatItsMasterAsksFor)
{
    Open(PlaneRows(WritePicture()));
    // The switch goes one way: the scene is opened at the first 3D row and the plane sheet is not
    // opened again. A plane row placed after a 3D one would run in the wrong document.
    bool scene = false;
    for (const PieceRow& row : Rows()) {
        SCOPED_TRACE(row.what);
        if (row.scene && !scene) {
            scene = true;
            Open(SceneRows());
        }
        RunRow(row);
    }
}

// "Шов" under way: with "Возврат к моменту изменения детали" on, the
// preview also shows the seam so far, the allowance given last along the
// stretch after the last point; without it only the walk, whatever the
// seam's own setting for intermediate results says. Twice each.
TEST_F(PreviewsPiecesProgramTest, SeamPreviewShowsTheSeamWithTheReturnToThePieceChange)
{
    Open(PlaneRows(WritePicture()));
    // Whether a line of the preview runs along AB, 10 off it.
    const auto allowance = [this](const Preview& s) {
        const double u = s.U(), y = s.Pt("A").y;
        for (const CICDraftObject* item : s.Items()) {
            const auto* l = dynamic_cast<const CICGeomLine*>(item->GetGeom());
            CICGeomPoint e;
            if (l == nullptr)
                continue;
            const CICGeomPoint b = Ends(*l, &e);
            // The first condition, more than one typed unit along x, drops upright and very short
            // lines. The other two want both ends 10 typed units from AB at y = 100, so at 90 or
            // 110. Either side is accepted, because the side of the allowance is not what is
            // tested.
            if (std::fabs(b.x - e.x) > u && std::fabs(std::fabs(b.y - y) - 10 * u) < 0.05
                && std::fabs(std::fabs(e.y - y) - 10 * u) < 0.05)
                return true;
        }
        return false;
    };
    // Going on, off, on and off in one document also shows that a setting takes effect at the next
    // start of the master and that nothing of the seam lingers from the round before.
    for (const bool back : {true, false, true, false}) {
        SCOPED_TRACE(back);
        kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::BACK_TO_DETAL_CHANGE, back);
        // Set opposite to the first option on purpose: when the return is off, the seam's own
        // setting is on, and the preview still has to show the walk alone.
        kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::SEAM_SHOWS_STEPS, !back);
        GiveOperands({"Шов", 1063, false, In({"_ш", "0", "A", "10"}), nullptr});
        ASSERT_TRUE(m_given);
        const Preview s(*m_doc, m_app->ViewsOf(m_doc)->GetMasterObjects());
        EXPECT_TRUE(s.Mark(s.Pt("A")));
        EXPECT_EQ(allowance(s), back);
        CancelMaster();
        EXPECT_FALSE(MasterRuns());
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
    // Both bits end up cleared, whatever they were before the test; their former values are not
    // kept.
    kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::BACK_TO_DETAL_CHANGE, false);
    kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::SEAM_SHOWS_STEPS, false);
}

// "Поверхность4" of one section: after the section, Enter on an empty
// line ends the row without the levels after it, which a last section
// need not have; the row runs and makes the surface. Twice; the typed row
// of the same operands runs too.
TEST_F(PreviewsPiecesProgramTest, BlendOfOneSectionEndsAfterItsSection)
{
    Open(SceneRows());
    CICAlgorithm& alg = m_doc->m_algorithm;
    for (const char* name : {"Пов4", "Пов5"}) {
        SCOPED_TRACE(name);
        // Read anew for each name, since the row written by the round before has moved the cursor
        // on by one.
        const int line = alg.GetCurrentLine();
        StartMaster(1129);
        for (const char* input : {name, "S12", "S13", "4", "S14"}) {
            Answer(QString::fromUtf8(input));
            ASSERT_TRUE(Shown().isEmpty()) << input << ": " << Shown().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(MasterRuns()) << input;
        }
        Answer(QString());
        // The row may be written and run only after events are processed, so the test waits for
        // the cursor to step past it. If that does not happen in time, the messages shown are
        // printed with the failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == line + 1; }))
            << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(MasterRuns());
        EXPECT_EQ(alg.GetOperatorIdAt(line), 1129);
        // The operands typed one by one must come out as one row, joined by single spaces.
        // Trimming allows for a space left at the end.
        EXPECT_EQ(alg.GetOperandAt(line).trimmed(), QString::fromUtf8(name) + QStringLiteral(" S12 S13 4 S14"));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(m_doc->m_draft.FindObject(QString::fromUtf8(name)), nullptr);
    }
    std::vector<std::pair<int, QString>> rows = SceneRows();
    // Put in before the empty last row, so that the row still ends the algorithm. Open() then runs
    // it and demands that no message appears.
    rows.insert(rows.end() - 1, {1129, QStringLiteral("Пов6 S12 S13 4 S14")});
    Open(rows);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("Пов6")), nullptr);
}

// Operators whose masters draw their own marks (the piece found by a point
// inside it) preview their rows in the operand table, the editor of the
// row at the algorithm's cursor: what the row builds is drawn on the draft.
TEST_F(PreviewsPiecesProgramTest, TheOperandTableShowsWhatTheRowBuilds)
{
    // Declared first so that it lives through the whole test, as the operand table opened for each
    // row below is itself a dialog.
    InstalledDialogs dialogs(*m_app);
    struct TableRow
    {
        int id;
        const char* operands;
        std::function<void(const Preview&)> check;
    };
    const std::vector<TableRow> rows = {
        {1038, "Д", [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {1065, "Д N3",
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N3")));
         }},
        {1117, "Д N1",
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Mark(s.Pt("N1")));
         }},
        {1072, "Д N1", [](const Preview& s) { EXPECT_TRUE(s.Outline()); }},
        {1069, "Д N1 N2",
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_EQ(s.Copies("N1"), 1);
         }},
        // The whole row, which its master writes once the angle is given:
        // the copy is shifted, then turned about the outline's first point;
        // the arrow shows the shift of the box's centre.
        {1051, "Д3 Д _к 100 0 90",
         [](const Preview& s) {
             const CICGeomPoint centre(300 * s.U(), 250 * s.U());
             EXPECT_TRUE(s.DistanceArrow(centre, Plus(centre, 100 * s.U(), 0)));
         }},
    };
    std::vector<std::pair<int, QString>> algorithm = PlaneRows(WritePicture());
    // The empty end row is taken off, the rows to be tested are appended, and a new end row closes
    // the list. The index of the first appended row is kept because row i of the table is then
    // line first + i of the algorithm.
    algorithm.pop_back();
    const int first = int(algorithm.size());
    for (const TableRow& row : rows)
        algorithm.emplace_back(row.id, QString::fromUtf8(row.operands));
    algorithm.emplace_back(0, QString());
    m_doc = m_app->NewDocument();
    ASSERT_NE(m_doc, nullptr);
    // Open() is not used here: it would run the whole algorithm, the appended rows included, while
    // each of them is to be previewed with the cursor standing on it.
    SetRows(m_doc->m_algorithm, algorithm);
    m_app->ShowFrame(m_doc, CChildFrame::Tabs)->resize(600, 500);
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    m_app->MainFrame()->show();
    // Clicks the cell of the record and then sends the key to the grid, so the key acts on that
    // record. Grid rows count the fixed header rows first, hence the addition. A failed ASSERT in
    // here leaves only the lambda.
    auto press = [&](int record, int key, Qt::KeyboardModifiers modifiers) {
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(record + grid->GetFixedRowCount(), 1, &cell));
        // Key handling depends on focus, and focus on an active window, which a test run without a
        // real window manager may not have.
        if (QApplication::activeWindow() == nullptr)
            QApplication::setActiveWindow(m_app->MainFrame());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(grid, Qt::Key(key), modifiers);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        const int record = first + int(i);
        // Brings the algorithm to the row under test. The checks look up A, the piece and the
        // other objects in the draft, so the rows above have to have been run by then.
        press(record, Qt::Key_F7, Qt::NoModifier);
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), record);
        // The check runs only inside the dialog's answer. Without this flag a table that did not
        // open would let the row pass with nothing tested.
        bool shown = false;
        {
            ModalSteps steps;
            steps.Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
                shown = true;
                // No master is running here, so the objects come from GetPreviewObjects() and not
                // from the master's list. They are read while the table is open.
                rows[i].check(Preview(*m_doc, m_app->ViewsOf(m_doc)->GetPreviewObjects()));
                // Rejecting closes the table without accepting the row, so the algorithm stays the
                // same for the rows that follow.
                dialog->reject();
            });
            press(record, Qt::Key_Return, Qt::ControlModifier);
        }
        EXPECT_TRUE(shown);
    }
}

// Rows the operand table previews while only partly written: an
// inscription row whose last group has no text yet shows its complete
// groups only, an annotation without its end shows its start, a sheet row
// draws nothing. Each row alone at the cursor, its table opened twice.
TEST_F(PreviewsPiecesProgramTest, PartlyWrittenRowsInTheOperandTable)
{
    InstalledDialogs dialogs(*m_app);
    struct TableRow
    {
        int id;
        const char* operands;
        std::function<void(const Preview&)> check;
    };
    const std::vector<TableRow> rows = {
        {1068, "Д 1 N1 N2 текст 1 N2 N3",
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_TRUE(s.Segment(s.Pt("N1"), s.Pt("N2"), s.Obj("Д")->GetRecord()));
             // Looked for on any record, since none is given. The second group, 1 N2 N3, lacks its
             // text and must leave neither its line nor its end point N3.
             EXPECT_FALSE(s.Segment(s.Pt("N2"), s.Pt("N3")));
             EXPECT_EQ(s.Copies("N3"), 0);
         }},
        {1069, "Д N1",
         [](const Preview& s) {
             EXPECT_TRUE(s.Outline());
             EXPECT_EQ(s.Copies("N1"), 1);
             EXPECT_EQ(s.Copies("N2"), 0);
         }},
        {1000, "Л2 3000 3000", [](const Preview& s) { EXPECT_EQ(s.Size(), 0u); }},
    };
    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.operands);
        // Each row gets a document of its own, so a half-written row is not followed or preceded
        // by another one under test. Its line is the size of the fixture without the empty end
        // row.
        std::vector<std::pair<int, QString>> algorithm = PlaneRows(WritePicture());
        algorithm.pop_back();
        const int record = int(algorithm.size());
        algorithm.emplace_back(row.id, QString::fromUtf8(row.operands));
        algorithm.emplace_back(0, QString());
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        SetRows(m_doc->m_algorithm, algorithm);
        m_app->ShowFrame(m_doc, CChildFrame::Tabs)->resize(600, 500);
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        CICDbGrid* grid = frame->OperatorView()->GetGrid();
        m_app->MainFrame()->show();
        auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(record + grid->GetFixedRowCount(), 1, &cell));
            if (QApplication::activeWindow() == nullptr)
                QApplication::setActiveWindow(m_app->MainFrame());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::keyClick(grid, Qt::Key(key), modifiers);
        };
        kv::CurrentRecordingService()->Clear();
        press(Qt::Key_F7, Qt::NoModifier);
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), record);
        // Counted once the cursor is on the row and before the table is opened. The same number
        // after each closing shows that the preview put nothing into the draft.
        const int objects = m_doc->m_draft.GetNumRecords();
        // The second opening shows that the first left nothing behind that would change what is
        // drawn.
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            bool shown = false;
            {
                ModalSteps steps;
                steps.Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
                    shown = true;
                    row.check(Preview(*m_doc, m_app->ViewsOf(m_doc)->GetPreviewObjects()));
                    dialog->reject();
                });
                press(Qt::Key_Return, Qt::ControlModifier);
            }
            EXPECT_TRUE(shown);
            EXPECT_EQ(m_doc->m_draft.GetNumRecords(), objects);
            // The table was rejected, so the partly written text must be exactly as it was typed,
            // neither completed nor tidied.
            EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(record), QString::fromUtf8(row.operands));
        }
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace previewspieces
