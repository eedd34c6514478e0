// The construction operators as the program runs them: rows of a new
// algorithm run with F5, what they build read back from the draft, and the
// same draft again after Ctrl+F5, after two steps back and forward, and
// after the algorithm was saved, closed and opened. Refused rows are
// reported with their texts at every run and stop the run on their row.

#include "draftprint.h"
#include "shelltestkit.h"

#include "draft/detal.h"
#include "draft/detalcontourmodel.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsplain3d.h"
#include "interpreter/algorithm.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/interpreter.h"
#include "masters/mastercorrection.h"
#include "model/model.h"
#include "model/standardset.h"
#include "output/tests/storedmodelfile.h"
#include "model/ui/dlgstandart.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "views/dib.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QMdiArea>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

using namespace kvtest;

using Rows = std::vector<std::pair<int, QString>>;

Rows Joined(Rows first, const Rows& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// One worked example: the rows, then what the draft holds after them, one
// check a line:
//   P name x y          a point
//   P3 name x y z       a 3D point
//   L name x1 y1 x2 y2  a line's start and end
//   U name / B name     an unbounded / a bounded straight line
//   R name r            an arc's radius
//   T name a b          an arc's start and end angle (radians)
//   S name              a smooth line
//   K name n            a smooth line of n nodes
//   K3 name n           a 3D smooth line of n nodes
//   G name len [tol]    a line's length
//   I name scale x y    a picture's scale and origin
//   F name dx dy        a label's offsets
//   O name x y [tol]    a line passing through (x, y)
//   V name value        a variable's value
//   C name value        the colour an object is drawn in
//   W text              a message shown holds the text (no blanks)
//   N name / X name     no object / an object of that name
//   E id row            the run stops on the row (from 0) with the message
//   M id                the run ends with the message shown
//   Q                   no message shown
//   Y text              the output window holds the text (_ for a blank)
//   D name text...      a piece whose print (PiecePrint) holds the text
//   DN name text...     a piece whose print does not hold the text
//   PL name x y z ux uy uz  a plane's origin and the end of its unit u axis
//   SF name surface     an object lying on the surface ("-" on none)
//   AS surface          the draft's active surface ("-" none)
struct Example
{
    const char* title;
    Rows rows;
    QStringList checks;
};

QString PiecePrint(CICDraft& draft, CICDetalDraft* piece);

// What the draft holds, pieces with their elements.
QStringList DraftWithPieces(CICDraft& draft)
{
    return kvtest::DraftPrint(draft, [&draft](CICDraftObject* object) {
        auto* piece = dynamic_cast<CICDetalDraft*>(object);
        return piece != nullptr ? QLatin1Char(' ') + PiecePrint(draft, piece) : QString();
    });
}


// A piece as a line: its order number and cutting information, then each
// element as element class/kind class[names of its records], with a
// contour's notches and slant notches (length in brackets) after "|".
QString PiecePrint(CICDraft& draft, CICDetalDraft* piece)
{
    const auto shortName = [](const CObject* o) {
        return o != nullptr ? o->GetRuntimeClass()->ClassName().remove(QStringLiteral("CICDetal")) : QStringLiteral("-");
    };
    const auto nameOf = [&draft](const BYTE* record) {
        CICDraftObject* o = record != nullptr ? draft.GetObjectOf(record) : nullptr;
        return o != nullptr ? o->GetName() : QStringLiteral("?");
    };
    const CICDetalInfo& info = piece->GetDetal().GetInfo();
    QString text = QStringLiteral("order=%1 class=%2 count=%3/%4 dev=%5 rap=%6/%7/%8/%9/%10 grain=%11")
                       .arg(piece->GetDetalOrderNumber())
                       .arg(info.m_strClass)
                       .arg(info.m_nMainCount)
                       .arg(info.m_nMirroredCount)
                       .arg(info.m_dDeviation)
                       .arg(info.m_dWarp)
                       .arg(info.m_dWeft)
                       .arg(info.m_dMirroredWarp)
                       .arg(info.m_dMirroredWeft)
                       .arg(info.m_dAlignment)
                       .arg(piece->GetGrainAngleCount());
    for (int i = 0; i < piece->GetGrainAngleCount(); ++i)
        text += (i == 0 ? QStringLiteral("(") : QStringLiteral(" "))
                + QString::number(std::round(piece->GetGrainAngleAt(i) * 180 / M_PI * 100) / 100)
                + (i + 1 == piece->GetGrainAngleCount() ? QStringLiteral(")") : QString());
    const CICDetal& detal = piece->GetDetal();
    for (int i = 0; i < detal.GetObjectCount(); ++i) {
        CICDetalObject* element = detal.GetObjectAt(i);
        text += QStringLiteral(" ; ") + shortName(element) + QLatin1Char('/') + shortName(element->GetKind());
        const CICDetalKindObject* k = element->GetKind();
        if (const auto* mark = dynamic_cast<const CICDetalKindMark*>(k))
            text += QString::number(mark->GetStyle());
        else if (const auto* inscription = dynamic_cast<const CICDetalKindInscription*>(k))
            text += QStringLiteral("(%1 %2)").arg(inscription->GetText()).arg(inscription->GetFlag());
        else if (const auto* matching = dynamic_cast<const CICDetalKindMatching*>(k))
            text += QStringLiteral("(%1)").arg(matching->m_nNumber);
        else if (const auto* coupon = dynamic_cast<const CICDetalKindCoupon*>(k))
            text += QStringLiteral("(%1 %2)").arg(coupon->GetText()).arg(coupon->m_nNumber);
        if (const auto* own = dynamic_cast<const CICDetalVectorInternalDraft*>(element))
            text += QStringLiteral("(%1 %2 %3 %4)")
                        .arg(own->GetStart()->x, 0, 'f', 2)
                        .arg(own->GetStart()->y, 0, 'f', 2)
                        .arg(own->GetEnd()->x, 0, 'f', 2)
                        .arg(own->GetEnd()->y, 0, 'f', 2);
        QStringList names;
        if (const auto* contour = dynamic_cast<const CICDetalContourDraft*>(element)) {
            for (int k = 0; k < contour->GetPointRecordCount(); ++k) {
                names << nameOf(contour->GetPointRecord(k));
                if (k < contour->GetLineCount())
                    names << nameOf(contour->GetLineRecord(k));
            }
            names << QStringLiteral("|");
            for (int k = 0; k < contour->GetNotchPointCount(); ++k)
                names << nameOf(contour->GetNotchPointRecord(k));
            for (int k = 0; k < contour->GetObliqueNotchCount(); ++k)
                names << nameOf(contour->GetObliqueNotchRecord(k)) + QLatin1Char('>')
                             + nameOf(contour->GetObliqueNotchEndRecord(k))
                             + QStringLiteral("(%1)").arg(contour->GetObliqueNotchLength(k));
        } else {
            CICDraftRecordArray records;
            element->CollectRecords(records);
            for (const BYTE* record : records)
                names << nameOf(record);
        }
        text += QLatin1Char('[') + names.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return text;
}

class OperatorRowsTest : public KernelUnitsShellTest
{
protected:
    static QString Messages() { return Shown().join(QLatin1Char('\n')); }
    CICDraft& Draft() const { return m_doc->m_draft; }

    template <class G>
    const G* Geom(const QString& name) const
    {
        CICDraftObject* object = Draft().FindObject(name);
        return object != nullptr ? dynamic_cast<const G*>(object->GetGeom()) : nullptr;
    }

    // The checks that fail, each with what was found.
    QStringList Failures(const QStringList& checks, int rowCount) const
    {
        QStringList failed;
        const auto near = [](double a, double b) { return std::fabs(a - b) < 0.01; };
        for (const QString& check : checks) {
            const QStringList w = check.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString& kind = w[0];
            const QString name = w.value(1);
            const auto num = [&w](int i) { return w.value(i).toDouble(); };
            QString found;
            bool ok = false;
            if (kind == QLatin1String("P")) {
                const auto* p = Geom<CICGeomPoint>(name);
                ok = p != nullptr && near(p->x, num(2)) && near(p->y, num(3));
                found = p != nullptr ? QStringLiteral("%1 %2").arg(p->x).arg(p->y) : QStringLiteral("none");
            } else if (kind == QLatin1String("P3")) {
                const auto* p = Geom<CICGeomPoint3d>(name);
                ok = p != nullptr && near(p->x, num(2)) && near(p->y, num(3)) && near(p->z, num(4));
                found = p != nullptr ? QStringLiteral("%1 %2 %3").arg(p->x).arg(p->y).arg(p->z)
                                     : QStringLiteral("none");
            } else if (kind == QLatin1String("L")) {
                const auto* l = Geom<CICGeomLine>(name);
                CICGeomPoint a, b;
                if (l != nullptr) {
                    l->GetStartPoint(&a);
                    l->GetEndPoint(&b);
                }
                ok = l != nullptr && near(a.x, num(2)) && near(a.y, num(3)) && near(b.x, num(4)) && near(b.y, num(5));
                found = l != nullptr ? QStringLiteral("%1 %2 %3 %4").arg(a.x).arg(a.y).arg(b.x).arg(b.y)
                                     : QStringLiteral("none");
            } else if (kind == QLatin1String("U") || kind == QLatin1String("B")) {
                const auto* s = Geom<CICGeomSegment>(name);
                ok = s != nullptr && s->IsBounded() == (kind == QLatin1String("B"));
                found = s != nullptr ? QString::number(s->IsBounded()) : QStringLiteral("none");
            } else if (kind == QLatin1String("R")) {
                const auto* a = Geom<CICGeomArch>(name);
                ok = a != nullptr && near(a->GetRadius(), num(2));
                found = a != nullptr ? QString::number(a->GetRadius()) : QStringLiteral("none");
            } else if (kind == QLatin1String("T")) {
                const auto* a = Geom<CICGeomArch>(name);
                ok = a != nullptr && near(a->GetStartParam(), num(2)) && near(a->GetEndParam(), num(3));
                found = a != nullptr ? QStringLiteral("%1 %2").arg(a->GetStartParam()).arg(a->GetEndParam())
                                     : QStringLiteral("none");
            } else if (kind == QLatin1String("K")) {
                const auto* s = Geom<CICGeomSplain>(name);
                ok = s != nullptr && s->GetNodeCount() == w.value(2).toInt();
                found = s != nullptr ? QString::number(s->GetNodeCount()) : QStringLiteral("none");
            } else if (kind == QLatin1String("O")) {
                const auto* l = Geom<CICGeomLine>(name);
                double distance = 1e9;
                if (l != nullptr) {
                    const CICGeomPoint p(num(2), num(3));
                    CICGeomPoint foot;
                    double t = 0;
                    l->Project(&p, &foot, &t);
                    distance = p.DistanceTo(foot);
                }
                ok = distance < (w.size() > 4 ? num(4) : 0.01);
                found = QString::number(distance);
            } else if (kind == QLatin1String("S")) {
                ok = Geom<CICGeomSplain>(name) != nullptr;
            } else if (kind == QLatin1String("K3")) {
                const auto* s = Geom<CICGeomSplain3d>(name);
                ok = s != nullptr && s->GetNodeCount() == w.value(2).toInt();
                found = s != nullptr ? QString::number(s->GetNodeCount()) : QStringLiteral("none");
            } else if (kind == QLatin1String("I")) {
                auto* picture = dynamic_cast<CICDraftObjectBMP*>(Draft().FindObject(name));
                ok = picture != nullptr && near(picture->GetScale(), num(2)) && near(picture->GetOrigin().x, num(3)) &&
                     near(picture->GetOrigin().y, num(4));
                found = picture != nullptr ? QStringLiteral("%1 %2 %3")
                                                 .arg(picture->GetScale())
                                                 .arg(picture->GetOrigin().x)
                                                 .arg(picture->GetOrigin().y)
                                           : QStringLiteral("none");
            } else if (kind == QLatin1String("F")) {
                auto* sign = dynamic_cast<CICDraftObjectSign*>(Draft().FindObject(name));
                ok = sign != nullptr && near(sign->m_dOffsetX, num(2)) && near(sign->m_dOffsetY, num(3));
                found = sign != nullptr ? QStringLiteral("%1 %2").arg(sign->m_dOffsetX).arg(sign->m_dOffsetY)
                                        : QStringLiteral("none");
            } else if (kind == QLatin1String("G")) {
                const auto* l = Geom<CICGeomLine>(name);
                const double length = l != nullptr ? l->GetLength(l->GetStartParam(), l->GetEndParam()) : -1;
                ok = std::fabs(length - num(2)) < (w.size() > 3 ? num(3) : 0.01);
                found = QString::number(length);
            } else if (kind == QLatin1String("V")) {
                auto* v = dynamic_cast<CICDraftVariable*>(Draft().FindObject(name));
                ok = v != nullptr && near(v->GetValue(), num(2));
                found = v != nullptr ? QString::number(v->GetValue()) : QStringLiteral("none");
            } else if (kind == QLatin1String("W")) {
                ok = Messages().contains(name);
                found = Messages();
            } else if (kind == QLatin1String("C")) {
                CICDraftObject* object = Draft().FindObject(name);
                const CICGeomObject* g = object != nullptr ? object->GetGeom() : nullptr;
                ok = g != nullptr && g->m_pColour != nullptr && *g->m_pColour == w.value(2).toUInt();
                found = g != nullptr && g->m_pColour != nullptr ? QString::number(*g->m_pColour) : QStringLiteral("none");
            } else if (kind == QLatin1String("PL")) {
                const auto* pl = Geom<CICGeomSurfacePlane>(name);
                ok = pl != nullptr && near(pl->m_origin.x, num(2)) && near(pl->m_origin.y, num(3))
                     && near(pl->m_origin.z, num(4)) && near(pl->m_uPoint.x, num(5)) && near(pl->m_uPoint.y, num(6))
                     && near(pl->m_uPoint.z, num(7));
                found = pl != nullptr ? QStringLiteral("%1 %2 %3 %4 %5 %6")
                                            .arg(pl->m_origin.x)
                                            .arg(pl->m_origin.y)
                                            .arg(pl->m_origin.z)
                                            .arg(pl->m_uPoint.x)
                                            .arg(pl->m_uPoint.y)
                                            .arg(pl->m_uPoint.z)
                                      : QStringLiteral("none");
            } else if (kind == QLatin1String("SF")) {
                CICDraftObject* object = Draft().FindObject(name);
                CICDraftObject* surface = w.value(2) == QLatin1String("-") ? nullptr : Draft().FindObject(w.value(2));
                const CICGeomSurface* on = object != nullptr ? object->GetSurfaceGeom() : nullptr;
                ok = object != nullptr && on == (surface != nullptr ? surface->GetGeom() : nullptr);
                found = on != nullptr ? QStringLiteral("a surface") : QStringLiteral("none");
            } else if (kind == QLatin1String("AS")) {
                CICDraftObject* surface = name == QLatin1String("-") ? nullptr : Draft().FindObject(name);
                const BYTE* active = Draft().GetSurfaceRecord();
                ok = active == (surface != nullptr ? surface->GetRecord() : nullptr);
                found = active != nullptr && Draft().GetObjectOf(active) != nullptr
                            ? Draft().GetObjectOf(active)->GetName()
                            : QStringLiteral("none");
            } else if (kind == QLatin1String("D") || kind == QLatin1String("DN")) {
                auto* piece = dynamic_cast<CICDetalDraft*>(Draft().FindObject(name));
                found = piece != nullptr ? PiecePrint(Draft(), piece) : QStringLiteral("none");
                ok = piece != nullptr
                     && found.contains(w.mid(2).join(QLatin1Char(' '))) == (kind == QLatin1String("D"));
            } else if (kind == QLatin1String("N") || kind == QLatin1String("X")) {
                ok = (Draft().FindObject(name) == nullptr) == (kind == QLatin1String("N"));
            } else if (kind == QLatin1String("E")) {
                const QString text = kv::LoadStr(name.toUInt()).section(QLatin1Char('%'), 0, 0);
                ok = Messages().contains(text) && m_doc->m_algorithm.GetCurrentLine() == w.value(2).toInt();
                found = QStringLiteral("line %1: ").arg(m_doc->m_algorithm.GetCurrentLine()) + Messages();
            } else if (kind == QLatin1String("Y")) {
                found = m_app->MainFrame()->OutputBar()->Log()->toPlainText();
                ok = found.contains(QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')));
            } else if (kind == QLatin1String("Q")) {
                ok = Messages().isEmpty();
                found = Messages();
            } else if (kind == QLatin1String("M")) {
                const QString text = kv::LoadStr(name.toUInt()).section(QLatin1Char('%'), 0, 0);
                ok = Messages().contains(text) && m_doc->m_algorithm.GetCurrentLine() == rowCount;
                found = QStringLiteral("line %1: ").arg(m_doc->m_algorithm.GetCurrentLine()) + Messages();
            }
            if (!ok)
                failed << check + QStringLiteral(" -- found: ") + found;
        }
        return failed;
    }
    static bool Refused(const QStringList& checks)
    {
        for (const QString& check : checks)
            if (check.startsWith(QLatin1String("E ")))
                return true;
        return false;
    }

    // Each example run from its start (Ctrl+F5) and checked; then the same
    // draft and the same messages after Ctrl+F5 again, after two steps back and two forward,
    // and from the algorithm saved, closed, opened and run; a refused row's
    // draft also against the rows before it run alone.
    void RunExamples(const std::vector<Example>& examples)
    {
        int file = 0;
        for (const Example& example : examples) {
            SCOPED_TRACE(example.title);
            Rows rows = example.rows;
            rows.push_back({0, QString()});
            SetRows(m_doc->m_algorithm, rows);
            const int count = int(example.rows.size());
            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5, Qt::ControlModifier);
            const QStringList failed = Failures(example.checks, count);
            EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString() << "\nshown: "
                                          << Messages().toStdString();
            const QStringList first = DraftWithPieces(Draft());
            const QString said = Messages();
            if (!Refused(example.checks) && said.isEmpty()) {
                EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), count);
            }

            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5, Qt::ControlModifier);
            EXPECT_EQ(DraftWithPieces(Draft()), first) << "run again";
            EXPECT_EQ(Messages(), said) << "run again";

            if (!Refused(example.checks) && count >= 3) {
                Press(Qt::Key_F9);
                Press(Qt::Key_F9);
                EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), count - 2);
                kv::CurrentRecordingService()->Clear();
                Press(Qt::Key_F10);
                Press(Qt::Key_F10);
                EXPECT_EQ(DraftWithPieces(Draft()), first) << "two steps back and forward";
            }

            const QString path = m_tmp.filePath(QStringLiteral("ex%1.cnstr").arg(++file));
            ASSERT_TRUE(m_doc->SaveAs(path));
            m_app->MainFrame()->MdiArea()->closeAllSubWindows();
            ASSERT_TRUE(m_app->Documents().isEmpty());
            m_doc = m_app->OpenDocument(path);
            ASSERT_NE(m_doc, nullptr);
            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5);
            EXPECT_EQ(DraftWithPieces(Draft()), first) << "saved and opened";
            EXPECT_EQ(Messages(), said) << "saved and opened";

            // A refused row leaves the draft as the rows before it made it.
            const int stopped = m_doc->m_algorithm.GetCurrentLine();
            if (Refused(example.checks) && stopped >= 0 && stopped < count) {
                Rows before(rows.begin(), rows.begin() + stopped);
                before.push_back({0, QString()});
                SetRows(m_doc->m_algorithm, before);
                Press(Qt::Key_F5, Qt::ControlModifier);
                EXPECT_EQ(DraftWithPieces(Draft()), first) << "the rows before the refused one";
            }
        }
    }
};

const QString kSheet = QStringLiteral("Л 2000 2000");

// The body protocol: no sheet, a name repeated with another qualifier, a
// row that fails after it made objects.
TEST_F(OperatorRowsTest, BodyProtocol)
{
    RunExamples({
        {"no sheet", {{1111, "A - 0 0"}}, {"E 5003 0", "N A"}},
        {"repeat with qualifier",
         {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 10 0"}, {1021, "A B A(1)"}},
         {"E 5207 3", "X A", "X B"}},
        {"fails after some",
         {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1111, "т2 - 5 5"}, {1062, "т - A B 4"}},
         {"E 5008 4", "N т1", "N т3", "P т2 5 5"}},
    });
}

// Sheets, variables, messages and name templates.
TEST_F(OperatorRowsTest, SheetsAndVariables)
{
    RunExamples({
        {"sheet too small", {{1000, "Л 0.9 100"}}, {"E 5002 0"}},
        {"sheet of one unit", {{1000, "Л 1 100"}, {1111, "A - 0 0"}}, {"P A 0 0"}},
        {"variables",
         {{1000, kSheet}, {1011, "X 2+3 пять"}, {1167, "X X+1"}, {1139, "X X*2 шесть"}, {1167, "Y 7"}},
         {"V X 12", "V Y 7"}},
        {"change a missing variable", {{1000, kSheet}, {1139, "Z 1"}}, {"E 16834 1"}},
        {"variable on a point", {{1000, kSheet}, {1111, "A - 0 0"}, {1167, "A 1"}}, {"E 16834 2"}},
        {"a name taken", {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "A - 5 5"}}, {"E 5008 2", "P A 0 0"}},
    });
}

// Segments, arcs and circles.
TEST_F(OperatorRowsTest, SegmentsArcsAndCircles)
{
    const Rows points = {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "A2 - 0 0"}, {1111, "B - 100 0"},
                         {1111, "C - 12 0"}, {1111, "D - 11.9 0"}, {1111, "M - 50 50"}, {1111, "W - 50 -50"}};
    const auto with = [&points](const Rows& more) { return Joined(points, more); };
    RunExamples({
        {"zero segment", with({{1002, "s A A2"}}), {"L s 0 0 0 0"}},
        {"same point twice", with({{1002, "s A A"}}), {"E 5207 8"}},
        {"radius too small", with({{1003, "c A 0.0001"}}), {"E 5019 8"}},
        {"radius just enough", with({{1003, "c A 0.00011"}}), {"R c 0.00011"}},
        {"points at the near distance", with({{1058, "c A C 90"}}), {"R c 6"}},
        {"points nearer", with({{1058, "c A D 90"}}), {"E 5202 8"}},
        {"tangent along the chord", with({{1060, "d A B 0 +"}}), {"E 5203 8"}},
        {"arcs both ways",
         with({{1060, "d1 A B 90 +"}, {1060, "d2 A B 90 -"}, {1060, "d3 A B 90 +5"}}),
         {"R d1 50", "T d1 3.14159 0", "T d2 0 3.14159", "T d3 0 3.14159"}},
        {"arc through three points",
         with({{1061, "d1 A M B"}, {1061, "d2 A W B"}, {1059, "c A M B"}}),
         {"R d1 50", "T d1 0 3.14159", "T d2 3.14159 0", "R c 50", "T c 0 6.28319"}},
    });
}

// Point operators.
TEST_F(OperatorRowsTest, Points)
{
    RunExamples({
        {"points",
         {{1000, kSheet},
          {1111, "A - 30 -20"},
          {1111, "O - 100 100"},
          {1111, "B O 30 -20"},
          {1112, "C - 90 10 5"},
          {1001, "D 10 20 O"},
          {1001, "E 10 0 O 90"}},
         {"P A 30 -20", "P B 130 80", "P C -5 10", "P D 110 120", "P E 100 110"}},
        {"projections",
         {{1000, kSheet},
          {1111, "S1 - 0 0"},
          {1111, "S2 - 10 0"},
          {1002, "s S1 S2"},
          {1111, "Q - 20 5"},
          {1005, "F Q s"},
          {1111, "R - 5 7"},
          {1005, "- R s"}},
         {"P F 20 0", "P R 5 0"}},
        {"on a line",
         {{1000, kSheet},
          {1111, "S1 - 0 0"},
          {1111, "S2 - 100 0"},
          {1002, "s S1 S2"},
          {1111, "Q - 50 12"},
          {1007, "N1 s Q 20"},
          {1007, "N2 s Q -20"},
          {1111, "Z - 40 13"}},
         {"P N1 70 0", "P N2 30 0"}},
        {"base off the line", {{1000, kSheet}, {1111, "S1 - 0 0"}, {1111, "S2 - 100 0"}, {1002, "s S1 S2"},
                                {1111, "Q - 50 13"}, {1007, "N1 s Q 20"}},
         {"E 5201 5"}},
        {"lay off",
         {{1000, kSheet},
          {1111, "C - 100 0"},
          {1003, "k C 50"},
          {1111, "B - 0 0"},
          {1150, "B 0 k N1"},
          {1111, "B2 - 100 0"},
          {1150, "B2 0 k N2"},
          {1111, "Q - 30 40"},
          {1150, "B 0 Q N3 l3"},
          {1111, "G - 5 5"},
          {1150, "G 90 10 - lg"},
          {1111, "S1 - 0 0"},
          {1111, "S2 - 100 0"},
          {1002, "s S1 S2"},
          {1155, "S1 s [-] 50 N4"},
          {1155, "S1 s [+] -50 N5"}},
         {"P N1 50 0", "P N2 50 0", "P N3 30 0", "L l3 0 0 30 0", "P G 5 15", "L lg 5 5 5 15", "P N4 -50 0",
          "P N5 -50 0"}},
        {"lay off to itself", {{1000, kSheet}, {1111, "B - 0 0"}, {1150, "B 0 B N"}}, {"E 5232 2"}},
    });
}

// Division operators.
TEST_F(OperatorRowsTest, Division)
{
    const Rows base = {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1002, "s B A"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"ratios", with({{1019, "D1 - A B 1 3"}, {1019, "D2 - A B 3 1"}, {1019, "D3 s A B 1 3"}}),
         {"P D1 25 0", "P D2 75 0", "P D3 25 0"}},
        {"external", with({{1019, "D1 - A B 1 -2"}}), {"P D1 -100 0"}},
        {"too small", with({{1019, "D1 - A B 0 1"}}), {"E 5041 4"}},
        {"equal parts", with({{1062, "т - A B 1"}, {1062, "р s A B 4"}}),
         {"N т1", "P р1 25 0", "P р2 50 0", "P р3 75 0", "N р4"}},
        {"into parts", with({{1181, "_ А - A B 3"}}), {"P А 33.3333 0", "P А_2 66.6667 0", "N А_3"}},
        {"coincident", with({{1062, "т s A A 2"}}), {"P т1 0 0"}},
    });
}

// Smooth lines, envelope lines and points of a smooth line.
TEST_F(OperatorRowsTest, SmoothLines)
{
    const Rows base = {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1111, "M - 50 50"},
                       {1002, "s A B"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"copy of a line", with({{1004, "sm s"}}), {"L sm 0 0 100 0", "K sm 4"}},
        {"one point", with({{1004, "sm A"}}), {"E 5078 5"}},
        {"tangents", with({{1004, "s1 A(0) B"}, {1004, "s2 A B(90)"}, {1004, "s3 A M(0) B"}}),
         {"K s1 3", "K s2 3", "K s3 5", "L s1 0 0 100 0"}},
        {"envelope",
         {{1000, kSheet}, {1111, "P1 - 0 0"}, {1111, "P2 - 1000 0"}, {1111, "P3 - 1000 1000"},
          {1148, "ог P1 P2 100 P3"}, {1148, "ог2 P1 P2 12 P3"}},
         {"L ог 0 0 1000 1000", "O ог 900 0", "O ог 1000 100", "X ог2"}},
        {"envelope setback too small",
         {{1000, kSheet}, {1111, "P1 - 0 0"}, {1111, "P2 - 1000 0"}, {1111, "P3 - 1000 1000"},
          {1148, "ог P1 P2 11 P3"}},
         {"E 16916 4"}},
        {"point of a smooth line", with({{1004, "sm A M B"}, {1146, "тп sm 1 a1 a2"}}),
         {"P тп 50 50", "L a1 0 0 50 50", "L a2 50 50 100 0", "X sm"}},
        {"node number outside", with({{1004, "sm A M B"}, {1146, "тп sm 0"}}), {"E 5228 6"}},
        {"last node number", with({{1004, "sm A M B"}, {1146, "тп sm 2"}}), {"E 5228 6"}},
        // A part 2 of 0 after a point: no intermediate nodes over 1000; the
        // default gives 1000 / 300 = 3; nodes 10 apart get none at all.
        {"intermediate node counts",
         {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "F - 1000 0"}, {1111, "N - 10 0"}, {1004, "s0 A(;0) F"},
          {1004, "s1 A F"}, {1004, "s2 A(;2) F"}, {1004, "s3 A(;5) N"}},
         {"K s0 2", "K s1 5", "K s2 4", "K s3 2", "L s0 0 0 1000 0"}},
        {"sliding end named like an object",
         {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "C - 100 0"}, {1111, "D - 100 200"}, {1002, "v C D"},
          {1004, "sm(150) A v(C;D;A)"}},
         {"E 5008 5", "X A", "N sm"}},
        {"piece of a spline between near objects",
         with({{1004, "sm A M B"}, {1111, "Z1 - 50 60"}, {1111, "Z2 - 55 60"}, {1004, "s2 A sm(Z1;Z2)"}}),
         {"E 5202 8"}},
        {"envelope leg shorter than the setback before it",
         {{1000, kSheet}, {1111, "P1 - 0 0"}, {1111, "P2 - 1000 0"}, {1111, "P3 - 1000 105"},
          {1111, "P4 - 0 105"}, {1148, "ог P1 P2 100 P3 50 P4"}},
         {"E 16922 5"}},
    });
}

// Parallels and the bisector.
TEST_F(OperatorRowsTest, ParallelsAndBisector)
{
    const Rows base = {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1002, "s A B"},
                       {1111, "C - 500 0"}, {1003, "k C 50"}, {1111, "Q - 500 80"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"parallels",
         with({{1014, "p1 s 10 e1 e2"}, {1014, "p2 s 10:20"}, {1014, "p3 k 10"}, {1014, "p4 k -10"},
               {1014, "p5 s 10"}}),
         {"U p1", "O p1 0 10", "O p1 100 10", "O p1 -500 10", "P e1 0 10", "P e2 100 10", "O p2 0 10",
          "O p2 100 20", "R p3 60", "R p4 40", "X p5", "N e5"}},
        // A start name alone: the parallel and no point.
        {"start name alone", with({{1014, "p5 s 10 e5"}}), {"U p5", "O p5 0 10", "N e5"}},
        // Arcs about C, one through the angle 0: a varying parallel lies
        // outside as the constant one does.
        {"varying parallels of arcs",
         with({{1111, "R1 - 535.3553 -35.3553"}, {1111, "R2 - 550 0"}, {1111, "R3 - 535.3553 35.3553"},
               {1111, "U2 - 500 50"}, {1111, "U3 - 464.6447 35.3553"}, {1061, "kr R1 R2 R3"}, {1061, "ku R3 U2 U3"},
               {1014, "pr kr 10:10.01"}, {1014, "pu ku 10:10.01"}, {1014, "qr kr -10:-10.01"}}),
         {"T kr 5.4978 0.7854", "L pr 542.4264 -42.4264 542.4335 42.4335", "L pu 542.4264 42.4264 457.5665 42.4335",
          "L qr 528.2843 -28.2843 528.2772 28.2772"}},
        {"parallel through a point to a segment", with({{1057, "p s Q e1 e2"}}),
         {"M 5219", "U p", "O p 0 80", "N e1", "N e2"}},
        {"parallel through a point to an arc", with({{1057, "p k Q e1 e2"}}), {"R p 80", "X e1", "X e2"}},
        {"bisector",
         {{1000, kSheet}, {1111, "A - 100 0"}, {1111, "V - 0 0"}, {1111, "C - 0 100"}, {1015, "b A V C"}},
         {"U b", "O b 50 50", "O b -50 -50"}},
        {"bisector arm too short",
         {{1000, kSheet}, {1111, "A - 11 0"}, {1111, "V - 0 0"}, {1111, "C - 0 100"}, {1015, "b A V C"}},
         {"E 5202 4"}},
    });
}

// Editing and deleting lines.
TEST_F(OperatorRowsTest, LineEditing)
{
    const Rows base = {{1000, kSheet},     {1111, "A - 0 0"},   {1111, "B - 100 0"},  {1111, "P - 30 5"},
                       {1111, "Q - 70 -5"}, {1111, "R - 40 10"}, {1111, "S - 20 0"},   {1111, "T - 80 0"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"limit",
         with({{1002, "s1 A B"}, {1010, "s1 P Q"}, {1002, "s2 A B"}, {1010, "s2 Q P"}}),
         {"L s1 30 0 70 0", "L s2 70 0 30 0"}},
        {"orient",
         with({{1002, "s1 A B"}, {1177, "s1 T S"}, {1002, "s2 A B"}, {1177, "s2 S T"}}),
         {"L s1 100 0 0 0", "L s2 0 0 100 0"}},
        {"orient an arc", with({{1003, "k A 50"}, {1177, "k S T"}}), {"E 5083 9"}},
        {"split", with({{1002, "s A B"}, {1020, "s n1 n2 R"}}), {"L n1 0 0 40 0", "L n2 40 0 100 0", "N s"}},
        {"split a line a sign is attached to",
         with({{1002, "s A B"}, {1138, "n A 10 20 0 текст s"}, {1020, "s n1 n2 R"}}),
         {"L n1 0 0 40 0", "L n2 40 0 100 0", "N s", "X n", "F n 10 20"}},
        {"a segment by a point and a direction", 
         with({{1111, "V1 - 50 -100"}, {1111, "V2 - 50 100"}, {1002, "v V1 V2"}, {1008, "X ?|A;45| v"}}),
         {"P X 50 50"}},
        {"an unclosed segment name", with({{1008, "X ?|A;90 s"}}), {"E 5004 8"}},
        {"replace", with({{1149, "A P"}, {1002, "x A B"}}), {"P A 30 5", "N P", "L x 30 5 100 0"}},
        {"replace by itself", with({{1149, "A A"}}), {"E 17058 8"}},
        {"replace a point by a line", with({{1002, "s A B"}, {1149, "P s"}}), {"E 16927 9"}},
        {"delete a labelled point", with({{1114, "A"}, {1021, "A"}}), {"E 16824 9", "X ___A"}},
        {"delete the label first", with({{1114, "A"}, {1021, "___A"}, {1021, "A"}}), {"N A", "N ___A"}},
        {"delete a standard variable", with({{1021, "$NearDistance"}}), {"X $NearDistance"}},
        {"delete one name twice", with({{1021, "P Q P"}}), {"E 5207 8", "X P", "X Q"}},
        {"replace one old point twice", with({{1149, "A P A Q"}}), {"E 5207 8", "X A", "X P", "X Q"}},
    });
}

// Pieces, sheets and clearing in deletion.
TEST_F(OperatorRowsTest, DeletingPiecesAndClearing)
{
    const Rows base = {{1000, kSheet},     {1111, "A - 0 0"},     {1111, "B - 100 0"},   {1111, "C - 0 100"},
                       {1002, "ab A B"},   {1002, "bc B C"},      {1002, "ca C A"},      {1111, "F - 500 500"},
                       {1111, "G - 20 20"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"delete a piece", with({{1026, "D A ab B bc C ca"}, {1021, "D"}}), {"N D", "X A", "X ab"}},
        {"delete a piece with its objects", with({{1026, "D A ab B bc C ca"}, {1021, "D(1)"}}),
         {"N D", "N A", "N ab", "N ca", "X F"}},
        {"delete what a piece uses", with({{1026, "D A ab B bc C ca"}, {1021, "ab"}}), {"E 5021 10"}},
        {"clear the sheet", with({{1026, "D A ab B bc C ca"}, {1166, "Л"}}), {"X D", "X A", "X ab", "N F", "N G"}},
        {"clear around a piece", with({{1026, "D A ab B bc C ca"}, {1166, "D 10"}}), {"X F", "N G", "X ab"}},
        {"clear a point", with({{1166, "A"}}), {"E 5038 9"}},
        // ab, 0 to 100, used from 20 to 60 and from 40 to 80: cut to 20 to 80.
        {"clear a line two pieces use in part",
         with({{1111, "P20 - 20 0"}, {1111, "P60 - 60 0"}, {1111, "P40 - 40 0"}, {1111, "P80 - 80 0"},
               {1111, "K - 40 -50"}, {1111, "K2 - 60 -50"}, {1002, "k1 P60 K"}, {1002, "k2 K P20"},
               {1002, "m1 P80 K2"}, {1002, "m2 K2 P40"}, {1026, "D1 P20 ab P60 k1 K k2"},
               {1026, "D2 P40 ab P80 m1 K2 m2"}, {1166, "Л"}}),
         {"X D1", "X D2", "L ab 20 0 80 0", "N bc", "N A"}},
    });
}

// Intersection points.
TEST_F(OperatorRowsTest, Intersections)
{
    const Rows base = {{1000, kSheet},      {1111, "A - 0 0"},      {1111, "B - 100 0"},  {1002, "s A B"},
                       {1111, "V1 - 150 -50"}, {1111, "V2 - 150 50"}, {1002, "v V1 V2"},  {1111, "W1 - 60 -50"},
                       {1111, "W2 - 60 50"},   {1002, "w W1 W2"},     {1111, "C - 200 0"}, {1003, "k C 50"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"lines", with({{1008, "X1 s v"}, {1008, "X2 s k 1"}, {1008, "X3 s k 2"}, {1008, "X4 s k 5"},
                        {1008, "X5 s k 0"}}),
         {"P X1 150 0", "P X2 150 0", "P X3 250 0", "P X4 250 0", "P X5 150 0"}},
        {"parallel lines", with({{1002, "t V1 W1"}, {1111, "U1 - 150 -40"}, {1111, "U2 - 60 -40"},
                                 {1002, "u U1 U2"}, {1008, "X t u"}}),
         {"E 5200 16"}},
        {"circles",
         {{1000, kSheet}, {1111, "O1 - 0 0"}, {1111, "O2 - 100 0"}, {1009, "X1 O1 130 O2 130 1"},
          {1009, "X2 O1 130 O2 130 2"}, {1009, "X3 O2 130 O1 130 1"}},
         {"P X1 50 120", "P X2 50 -120", "P X3 50 -120"}},
        {"circles apart", {{1000, kSheet}, {1111, "O1 - 0 0"}, {1111, "O2 - 100 0"}, {1009, "X1 O1 10 O2 10"}},
         {"E 5200 3"}},
        {"lengthened to the crossing", with({{1141, "X s B v 1"}}), {"P X 150 0", "L s 0 0 150 0"}},
        {"crossing without lengthening", with({{1141, "X s B v 0"}, {1141, "Y s B v да"}}),
         {"P X 150 0", "P Y 150 0", "L s 0 0 100 0"}},
        {"cut back to the crossing", with({{1141, "X s B w 1"}}), {"P X 60 0", "L s 0 0 60 0"}},
    });
}

// Construction by a direction.
TEST_F(OperatorRowsTest, Directions)
{
    const Rows base = {{1000, kSheet},        {1111, "A - 0 0"},      {1111, "B - 100 0"},   {1002, "s A B"},
                       {1111, "P - 50 0"},     {1111, "H1 - -500 30"}, {1111, "H2 - 500 30"}, {1002, "h H1 H2"},
                       {1111, "W1 - 20 -500"}, {1111, "W2 - 20 500"},  {1002, "w1 W1 W2"},    {1111, "W3 - 80 -500"},
                       {1111, "W4 - 80 500"},  {1002, "w2 W3 W4"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"perpendiculars",
         with({{1153, "P s [+] 100 Q1"}, {1153, "P s [-] 100 Q2"}, {1153, "P s [+] -100 Q3 l3"},
               {1153, "P s [+] h Q4"}}),
         {"P Q1 50 100", "P Q2 50 -100", "P Q3 50 -100", "L l3 50 0 50 -100", "P Q4 50 30"}},
        // sp crosses x = 50 twice above P, symmetric about y = 100, sr is
        // sp run backwards, sq crosses it below and above P: "[+]" takes the
        // crossing with the smallest parameter along the perpendicular,
        // "[-]" the largest, whichever way the spline runs.
        {"perpendiculars to a spline crossed twice",
         with({{1111, "S1 - 0 50"}, {1111, "S2 - 100 100"}, {1111, "S3 - 0 150"}, {1004, "sp S1 S2 S3"},
               {1004, "sr S3 S2 S1"}, {1153, "P s [+] sp Q1"}, {1153, "P s [-] sp Q2"}, {1153, "P s [+] sr Q3"},
               {1153, "P s [-] sr Q4"}, {1111, "T1 - 0 -50"}, {1111, "T2 - 100 0"}, {1111, "T3 - 0 50"},
               {1004, "sq T1 T2 T3"}, {1153, "P s [+] sq Q5"}, {1153, "P s [-] sq Q6"}}),
         {"P Q1 50 67.365", "P Q2 50 132.635", "P Q3 50 67.365", "P Q4 50 132.635", "P Q5 50 -32.635", "P Q6 50 32.635"}},
        {"perpendicular moving its base", with({{1153, "P s [+] 100 - l"}}), {"P P 50 100", "L l 50 100 50 100"}},
        {"perpendicular to its own base", with({{1153, "P s [+] P Q"}}), {"E 5232 14"}},
        {"bisector",
         {{1000, kSheet}, {1111, "A - 100 0"}, {1111, "V - 0 0"}, {1111, "C - 0 100"}, {1151, "A V C [+] 100 Q l"},
          {1151, "A V C [-] 100 Q2"}},
         {"P Q 70.7107 70.7107", "L l 0 0 70.7107 70.7107", "P Q2 -70.7107 -70.7107"}},
        {"bisector arms at the near distance",
         {{1000, kSheet}, {1111, "A - 12 0"}, {1111, "V - 0 0"}, {1111, "C - 0 100"}, {1151, "A V C [+] 100 Q"},
          {1111, "A2 - 11 0"}, {1151, "A2 V C [+] 100 Q2"}},
         {"X Q", "E 5202 6"}},
        {"parallels to a line",
         with({{1183, "s [-] 10:20 pk"}, {1154, "s [-] 10:20 pu"}, {1183, "s [+] 10 pk2 E1 E2"},
               {1183, "s [+] 10 pk3 E3 E4 w1 w2"}}),
         {"U pk", "O pk 0 -10", "O pk 100 -20", "O pu 0 -10", "O pu 100 20", "U pk2", "P E1 0 10", "P E2 100 10",
          "B pk3", "L pk3 20 10 80 10", "P E3 20 10", "P E4 80 10"}},
        {"lengthen in a direction",
         {{1000, kSheet},          {1111, "A - 0 0"},         {1111, "B - 100 0"},      {1002, "s2 A B"},
          {1002, "s3 A B"},        {1002, "s4 A B"},          {1002, "s5 A B"},         {1111, "I - 60 10"},
          {1159, "s2 [+] 0 Z"},    {1159, "s3 [+] -30"},      {1159, "s4 [-] 20 Z4"},   {1159, "s5 [+] I"}},
         {"P Z 100 0", "L s2 0 0 100 0", "L s3 0 0 70 0", "L s4 -20 0 100 0", "P Z4 -20 0", "L s5 0 0 60 0"}},
        {"repeated operand", with({{1151, "A P P [+] 100 Q"}}), {"E 5207 14"}},
        {"direction neither [+] nor [-]", with({{1153, "P s [x] 100 Q"}}), {"E 5229 14"}},
        {"target of another kind", with({{1153, "P s [+] Л Q"}}), {"E 5018 14"}},
        // The limiting lines lie 200 beyond the ends, further than 4 x 10.
        {"parallel to a spline limited far beyond its ends",
         with({{1111, "S1 - 0 -300"}, {1111, "S2 - 50 -300"}, {1111, "S3 - 100 -300"}, {1004, "sp S1 S2 S3"},
               {1111, "V1 - -200 -1000"}, {1111, "V2 - -200 1000"}, {1002, "v1 V1 V2"}, {1111, "V3 - 300 -1000"},
               {1111, "V4 - 300 1000"}, {1002, "v2 V3 V4"}, {1183, "sp [+] 10 pp E1 E2 v1 v2"}}),
         {"P E1 -200 -290", "P E2 300 -290", "O pp 50 -290"}},
        {"lengthen to an arc that misses",
         {{1000, kSheet}, {1111, "A - 0 -10"}, {1111, "B - 100 -10"}, {1002, "s A B"}, {1111, "D1 - 250 0"},
          {1111, "D2 - 200 50"}, {1111, "D3 - 150 0"}, {1061, "d D1 D2 D3"}, {1159, "s [+] d"}},
         {"E 5200 8", "L s 0 -10 100 -10"}},
    });
}

// Extensions.
TEST_F(OperatorRowsTest, Extensions)
{
    const Rows base = {{1000, kSheet},      {1111, "A - 0 0"},    {1111, "B - 100 0"}, {1111, "M - 50 0"},
                       {1002, "s A B"},     {1111, "C - 300 0"},  {1003, "k C 50"},    {1111, "S1 - 0 300"},
                       {1111, "S2 - 50 350"}, {1111, "S3 - 100 300"}, {1004, "sp S1 S2 S3"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"made unbounded", with({{1012, "s"}}), {"U s", "O s 500 0"}},
        {"unbounded again", with({{1012, "s"}, {1012, "s"}}), {"E 5048 12"}},
        {"at the start", with({{1012, "s -50 E"}}), {"L s -50 0 100 0", "P E -50 0"}},
        {"by nothing", with({{1012, "s 0 E"}}), {"L s 0 0 100 0", "P E 100 0"}},
        {"an arc without distance", with({{1012, "k"}}), {"M 5049", "R k 50", "T k 0 6.28319"}},
        {"a smooth line by a little", with({{1012, "sp 5 E"}}), {"L sp 0 300 100 300", "X E"}},
        {"at the end nearer a point", with({{1050, "s A 30"}}), {"L s -30 0 100 0"}},
        {"shortened at the nearer end", with({{1050, "s A -30 E"}}), {"L s 30 0 100 0", "P E 30 0"}},
        {"midway", with({{1050, "s M 30"}}), {"L s 0 0 130 0"}},
    });
}

// Derived lines.
TEST_F(OperatorRowsTest, DerivedLines)
{
    const Rows base = {{1000, kSheet},      {1111, "A - 0 0"},    {1111, "B - 100 0"},  {1002, "s A B"},
                       {1111, "C - 200 0"},  {1003, "k C 50"},     {1111, "P - 300 0"},  {1111, "N1 - 0 200"},
                       {1111, "N2 - 0 400"}, {1111, "F - 50 5"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"vertical, horizontal and inclined",
         with({{1016, "v s -20"}, {1017, "h A 30"}, {1018, "n1 A 90"}, {1018, "n2 A 0"}}),
         {"U v", "O v -20 0", "O v -20 500", "U h", "O h 500 30", "O n1 0 500", "O n2 500 0"}},
        {"old perpendicular", with({{1013, "p s F"}}), {"U p", "O p 50 300"}},
        {"tangents from outside a circle", with({{1053, "t1 P k + q1"}, {1053, "t2 P k - q2"}}),
         {"P q1 225 -43.3013", "P q2 225 43.3013", "O t1 300 0", "O t2 300 0"}},
        {"tangent near a line", with({{1053, "t F s + q"}}), {"O t 0 0", "O t 100 0"}},
        {"similar line", with({{1047, "pd s N1 N2"}, {1047, "pd3 s N1 N1"}}), {"L pd 0 200 0 400", "L pd3 0 0 100 0"}},
        // The start of the old part wants its end: the resolver refuses.
        {"similar line with half a part", with({{1047, "pd2 s N1 N2 A"}}), {"E 5001 10"}},
        {"copy of a line",
         with({{1076, "kl s N1 N2 A B"}, {1076, "kl2 s N1 N2 A B о"}, {1076, "kk k N1 N2 A B"}}),
         {"L kl 0 200 0 300", "L kl2 0 200 0 400", "R kk 50"}},
    });
}

// Bending and smoothness.
TEST_F(OperatorRowsTest, Bending)
{
    const Rows base = {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 1000 0"}, {1002, "s1 A B"},
                       {1002, "s2 A B"}, {1002, "s3 A B"}, {1002, "s4 A B"}, {1002, "s5 A B"}, {1111, "Q - 250 0"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"bends",
         with({{1066, "s1 100"}, {1161, "s2 [-] 50"}, {1161, "s3 [+] 50"}, {1071, "s4 A B 100"}}),
         {"O s1 500 -100", "L s1 0 0 1000 0", "O s2 500 50", "O s3 500 -50", "O s4 500 -100", "O s4 250 -100 1"}},
        {"bend to a length", with({{1066, "s1(Д) 30"}}), {"G s1 1030 0.5", "L s1 0 0 1000 0"}},
        {"degree just above one", with({{1066, "s1 100 1.00005 0"}}), {"O s1 500 -100"}},
        {"degree above one", with({{1066, "s1 100 1.01 0"}}), {"E 5030 9"}},
        // A section start without its end: the older bend would change
        // nothing, so the row is refused; the bend in a direction bends from
        // there to the line's end.
        {"start without end", with({{1066, "s1 100 0 0 Q"}}), {"E 5001 9"}},
        {"start without end in a direction", with({{1161, "s2 [+] 100 Q"}}), {"O s2 625 -100 0.5", "O s2 100 0 0.5"}},
        {"point off the line", with({{1111, "Z - 500 20"}, {1071, "s1 A Z 10"}}), {"E 5031 10"}},
        {"smoothness", with({{1067, "s1 5 s2 0"}}), {"K s1 7", "K s2 2", "L s1 0 0 1000 0"}},
        {"negative count", with({{1067, "s1 -1"}}), {"E 5046 9"}},
        // Q2 and R lie nearest the first and the fifth of seven nodes.
        {"smoothness between two points",
         with({{1111, "Q2 - 200 0"}, {1111, "R - 800 0"}, {1067, "s1 5"}, {1067, "s1(Q2;R) 1"}}),
         {"K s1 5", "L s1 0 0 1000 0"}},
        {"smoothness between points at one node",
         with({{1111, "Q2 - 200 0"}, {1067, "s1 5"}, {1067, "s1(Q2;Q2) 1"}}), {"E 5020 11"}},
        // Nodes every 100: at k = 0.2 of the way to the middle the shift is
        // (2k - k²) x 100 = 36 with degrees 0 (a kink at the ends), k² x 100 = 4
        // with degrees 1 (tangent ends).
        {"kinked and tangent section ends",
         with({{1067, "s1 9"}, {1066, "s1 100 0 0"}, {1067, "s2 9"}, {1066, "s2 100 1 1"}}),
         {"O s1 100 -36 0.1", "O s1 500 -100 0.1", "O s1 900 -36 0.1", "O s2 100 -4 0.1", "O s2 500 -100 0.1",
          "O s2 900 -4 0.1"}},
        {"bend qualified by another letter", with({{1066, "s1(Ш) 30"}}), {"E 5053 9", "L s1 0 0 1000 0"}},
        {"smoothness of an unbounded line", with({{1014, "p s1 10"}, {1067, "p 5"}}), {"E 5047 10", "U p"}},
        {"smoothness of one line twice", with({{1067, "s1 5 s1 2"}}), {"E 5207 9", "L s1 0 0 1000 0"}},
    });
}

// Smooth completion, the polyline and the recorded corrections.
TEST_F(OperatorRowsTest, CompletionPolylineAndCorrections)
{
    const Rows base = {{1000, kSheet},    {1111, "A - 0 0"},    {1111, "M - 50 50"}, {1111, "B - 100 0"},
                       {1004, "sm A M B"}, {1111, "P - 300 0"}, {1111, "Q - -200 0"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"continued at the end", with({{1079, "sm B P"}}), {"L sm 0 0 300 0", "O sm 50 50"}},
        {"continued at the start", with({{1079, "sm A Q"}}), {"L sm -200 0 100 0", "O sm 50 50"}},
        {"polyline",
         {{1000, kSheet}, {1111, "A - 10 10"}, {1182, "A V(100;0) l1 P1 V(0;50) l2 P2 - l3 A"},
          {1182, "- V(100;0) - - V(0;50) m2 Q2 P(5;5) m3(-) Q3"}},
         {"P P1 110 10", "P P2 110 60", "L l1 10 10 110 10", "L l3 110 60 10 10", "N m1", "L m2 100 0 100 50",
          "L m3 5 5 100 50"}},
        {"polyline reusing a vertex", {{1000, kSheet}, {1111, "A - 10 10"}, {1182, "A V(100;0) l1 A"}},
         {"E 5008 2"}},
        // A vertex whose rounding lacks its closing bracket is the vertex
        // alone, not rounded.
        {"polyline with an unclosed rounding",
         {{1000, kSheet}, {1111, "A - 10 10"}, {1182, "A V(100;0) l1 P1(20 V(0;50) l2 P2"}},
         {"P P1 110 10", "L l1 10 10 110 10", "L l2 110 10 110 60"}},
        {"correction",
         with({{1045, "sm A B K(0.5;0)"}}),
         {"O sm 50 0", "L sm 0 0 100 0"}},
        {"correction to the left", with({{1045, "sm A B K(0.5;0.1)"}}), {"O sm 50 10"}},
        // M and M2 are both nearest the middle node: nothing changes.
        {"correction with both anchors at one node",
         with({{1111, "M2 - 52 50"}, {1045, "sm M M2 K(0.5;0.1)"}}),
         {"K sm 3", "O sm 50 50", "L sm 0 0 100 0"}},
        // The recorded nodes are required: the resolver refuses a row without.
        {"correction without nodes", with({{1045, "sm A B"}}), {"X sm"}},
        {"correction of a point", with({{1111, "Z - 5 5"}, {1045, "Z A B K(0.5;0)"}}), {"E 5016 8"}},
        {"correction of a variable", with({{1011, "Z 5"}, {1045, "Z A B K(0.5;0)"}}), {"E 5015 8"}},
        // "Коррекция Безье" of sm's two spans (four arms): factors of 0 keep
        // the arms as built and T of 0 asks for no length; the anchors either
        // way round give the same line; a T of 200 is met by the free arms.
        {"Bezier correction with free arms and no length",
         with({{1121, "sm 0 A B 2 0 0 10 0 0 0 0 10 0 0"}}), {"O sm 50 50", "L sm 0 0 100 0", "Q"}},
        {"Bezier correction anchored backwards",
         with({{1121, "sm 0 B A 2 0 0 10 0 0 0 0 10 0 0"}}), {"O sm 50 50", "L sm 0 0 100 0", "Q"}},
        {"Bezier correction to a length", with({{1121, "sm 200 A B 2 0 0 10 0 0 0 0 10 0 0"}}),
         {"G sm 200 1", "L sm 0 0 100 0", "Q"}},
        {"Bezier correction sliding between one point",
         with({{1111, "C - 0 100"}, {1002, "v A C"}, {1121, "sm 0 A(v;C;C) B 2 0 0 10 0 0 0 0 10 0 0"}}),
         {"E 5211 9"}},

    });
}

// The transform operators.
TEST_F(OperatorRowsTest, Transforms)
{
    const Rows base = {{1000, kSheet},         {1111, "O - 0 0"},      {1111, "A - 0 0"},     {1111, "B - 100 0"},
                       {1002, "s A B"},        {1111, "X1 - 50 -100"}, {1111, "X2 - 50 100"}, {1002, "ax X1 X2"},
                       {1111, "R - 100 0"},    {1111, "P - 20 0"},     {1111, "Q - 60 0"},    {1111, "C - 0 100"},
                       {1002, "ca C A"},       {1002, "bc B C"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"copies named from the template",
         with({{1074, "10 0 *к A s"}, {1074, "10 0 ^м A s"}, {1074, "10 0 _2 A s"}, {1074, "10 0 +x A s"}}),
         {"P тк1 10 0", "L лк2 10 0 110 0", "P тм1 10 0", "L лм1 10 0 110 0", "P A_2 10 0", "L s_2 10 0 110 0",
          "P Ax 10 0", "L sx 10 0 110 0", "P A 0 0"}},
        {"mirrored copy", with({{1006, "ax *з A"}}), {"P тз0 100 0", "P A 0 0"}},
        {"turns", with({{1024, "O 90 R"}, {1111, "R2 - 100 0"}, {1156, "O - 90 ПРОСТО R2"}}),
         {"P R 0 100", "P R2 0 -100"}},
        {"turn by an arc length", with({{1024, "O *50 R"}}), {"P R 87.7583 47.9426"}},
        {"turned copies in pairs", with({{1049, "O 90 R R2 B B2"}}), {"P R2 0 100", "P B2 0 100", "P R 100 0"}},
        {"an old name twice", with({{1049, "O 90 R R2 R R3"}}), {"E 5207 14"}},
        {"mirrored in pairs", with({{1048, "ax A A2"}}), {"P A2 100 0"}},
        {"piece moved, copies asked without a template",
         with({{1026, "D A s B bc C ca"}, {1158, "5 0 С_КОПИЕЙ D"}}),
         {"P A 5 0", "P C 5 100", "L s 5 0 105 0"}},
        {"piece copies", with({{1026, "D A s B bc C ca"}, {1158, "5 0 С_КОПИЕЙ(к) D"}}), {"E 16955 15"}},
        {"section moved", with({{1022, "5 0 s(P;Q)"}}), {"L s 25 0 65 0"}},
        {"laid on by points", with({{1164, "A R *к C"}, {1165, "A R *з C"}}), {"P тк1 100 100", "P тз1 100 100"}},
        {"laid on mirrored", with({{1165, "A R *з P"}}), {"P тз1 80 0"}},
        {"moved along a line", with({{1160, "s P - 30 1(к) Q"}}), {"P Qк 30 0", "P Q 60 0"}},
        {"mirrored in place and copied", with({{1157, "ax ПРОСТО P"}, {1157, "ax С_КОПИЕЙ(*м) Q"}}),
         {"P P 80 0", "P Q 60 0", "P тм0 40 0"}},
        {"applied with directions",
         with({{1111, "Z - 300 300"}, {1111, "Z2 - 300 400"}, {1002, "z Z Z2"},
               {1162, "A(s;B) Z(z;Z2) ПЕРЕНОС ПРЯМО P"}}),
         {"P P 300 320"}},
        {"applied downwards both", with({{1162, "A(-;10) R(-;10) ПЕРЕНОС ПРЯМО P"}}), {"P P 120 0"}},
    });
}

// Renaming, colour and designation.
TEST_F(OperatorRowsTest, RenamingAndDesignation)
{
    const Rows base = {{1000, kSheet}, {1111, "A - 0 0"},  {1111, "C - 100 0"}, {1111, "т1 - 10 0"},
                       {1111, "т2 - 20 0"}, {1111, "т12 - 30 0"}, {1002, "L A C"}, {1000, "Л2 500 500"},
                       {1111, "F - 5 5"}, {1046, "Л"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"pairs", with({{1054, "A B C D"}}), {"N A", "P B 0 0", "P D 100 0"}},
        {"new name in use", with({{1054, "A C"}}), {"E 5008 10", "P A 0 0"}},
        {"template", with({{1055, "*к A L"}}), {"P тк1 0 0", "L лк2 0 0 100 0"}},
        {"appended template", with({{1055, "_x A L"}}), {"P A_x 0 0", "L L_x 0 0 100 0"}},
        {"mask", with({{1056, "т Б"}}), {"P Б1 10 0", "P Б2 20 0", "P Б12 30 0", "N т1"}},
        // The new mask is required: the resolver refuses the row.
        {"mask without its new part", with({{1056, "т"}}), {"E 5001 10", "P т1 10 0"}},
        {"labels", with({{1114, "A(5:10) L"}, {1114, "A(7)"}}), {"X ___A", "X ___L", "N ___C"}},
        {"labels of the sheet", with({{1115, "5 5"}, {1115, "1 1"}}), {"X ___A", "X ___т12", "X ___L", "N ___F"}},
    });
}

// Equalizing lengths.
TEST_F(OperatorRowsTest, Equalizing)
{
    const Rows base = {{1000, kSheet},       {1111, "Q - 0 0"},     {1111, "P - 100 0"},   {1002, "s Q P"},
                       {1111, "P2 - 0 50"},  {1111, "Q2 - 100 50"}, {1002, "s2 P2 Q2"},    {1111, "Q3 - 50 100"},
                       {1111, "S3 - 0 100"}, {1111, "P3 - 100 100"}, {1002, "s3 S3 P3"},  {1111, "D2 - 150 50"},
                       {1111, "D3 - 100 100"}, {1061, "d P D2 D3"}, {1111, "Z - 50 20"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"shorter", with({{1168, "P Q s 60"}}), {"P P 60 0", "L s 0 0 60 0"}},
        {"longer", with({{1168, "P Q s 150"}}), {"P P 150 0", "L s 0 0 150 0"}},
        {"at the first end", with({{1168, "P2 Q2 s2 60"}}), {"P P2 40 50", "L s2 40 50 100 50"}},
        {"distance inside", with({{1140, "P3 Q3 s3 30"}}), {"P P3 80 100", "L s3 0 100 100 100"}},
        {"a following arc", with({{1168, "P Q s 50 d"}}), {"P P 50 0", "S d", "L d 50 0 100 100"}},
        {"off the line", with({{1168, "Z Q s 50"}}), {"E 5201 15"}},
        // Fitted to its own ends (its length along it) a smooth line keeps its nodes.
        {"a smooth line at its own length",
         with({{1111, "T1 - 0 300"}, {1111, "T2 - 50 300"}, {1111, "T3 - 100 300"}, {1004, "sm T1 T2 T3"},
               {1168, "T3 T1 sm 100"}, {1168, "T3 T1 sm 100"}}),
         {"P T3 100 300", "K sm 3", "L sm 0 300 100 300", "O sm 50 300", "G sm 100"}},
    });
}

// Fitting a picture onto two points.
TEST_F(OperatorRowsTest, PictureFitting)
{
    const QString picture = m_tmp.filePath(QStringLiteral("pic.bmp"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture, "BMP"));
    RunExamples({
        {"fitted",
         {{1000, kSheet}, {1111, "O - 0 0"}, {1105, picture + " pic 1 0 0 O 200"}, {1111, "P1 - 10 10"},
          {1111, "P2 - 10 110"}, {1145, "pic P1 P2 0:0 1:0 255:255:255"}},
         {"I pic 0.5 -40 10"}},
        {"already there",
         {{1000, kSheet}, {1111, "O - 0 0"}, {1105, picture + " pic 1 0 0 O 200"}, {1111, "P1 - 0 0"},
          {1111, "P2 - 200 0"}, {1145, "pic P1 P2 0:0 1:0 0:0:0"}},
         {"I pic 1 0 0"}},
        {"two equal draft points",
         {{1000, kSheet}, {1111, "O - 0 0"}, {1105, picture + " pic 1 0 0 O 200"}, {1111, "P1 - 10 10"},
          {1145, "pic P1 P1 0:0 1:0 0:0:0"}},
         {"I pic 1 10 10"}},
        // Scale kept, turned by the draft points' direction alone.
        {"two equal places",
         {{1000, kSheet}, {1111, "O - 0 0"}, {1105, picture + " pic 1 0 0 O 200"}, {1111, "P1 - 10 10"},
          {1111, "P2 - 10 110"}, {1145, "pic P1 P2 0:0 0:0 0:0:0"}},
         {"I pic 1 -90 10"}},
        {"not a picture",
         {{1000, kSheet}, {1111, "P1 - 10 10"}, {1111, "P2 - 10 110"}, {1145, "P1 P1 P2 0:0 1:0 0:0:0"}},
         {"E 5080 3"}},
    });
    // Turned by π/4 the picture's box has four corners it does not cover:
    // they take the colour of the row, the middle stays white.
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1111, "O - 0 0"}, {1105, picture + " pic 1 0 0 O 200"},
                                 {1111, "P1 - 0 0"}, {1111, "P2 - 100 100"},
                                 {1145, "pic P1 P2 0:0 1:0 255:0:0"}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        auto* fitted = dynamic_cast<CICDraftObjectBMP*>(Draft().FindObject(QStringLiteral("pic")));
        ASSERT_NE(fitted, nullptr);
        const QImage turned = fitted->GetDib().CreateBitmap();
        ASSERT_GT(turned.width(), 200) << run;
        ASSERT_GT(turned.height(), 100) << run;
        const int w = turned.width() - 1, h = turned.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            EXPECT_EQ(turned.pixel(corner), qRgb(255, 0, 0)) << run << ' ' << corner.x() << ' ' << corner.y();
        EXPECT_EQ(turned.pixel(w / 2, h / 2), qRgb(255, 255, 255)) << run;
    }
}

// "Импорт модели" of a piece with a bend point, a vector, a square border,
// an open mark of three lines and a mark of one: every object is named
// from the row's two prefixes ("*B" as B) and counted on across the
// elements; the open mark ends on a point of its own, or on its first
// point with the sheet name qualified (that point lies off the last line:
// said, and the import goes on).
TEST_F(OperatorRowsTest, ModelImportNamesAndClosing)
{
    const auto contour = [](const std::vector<std::pair<double, double>>& pts, bool border) {
        auto c = std::make_unique<CICDetalContourModel>();
        CICDetalKindBorder borderKind;
        CICDetalKindMark markKind;
        c->SetKind(border ? static_cast<CICDetalKindObject*>(&borderKind) : &markKind);
        const size_t lines = border ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < lines; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            c->AddLine(std::make_unique<CICGeomSegment>(a.first, a.second, b.first, b.second));
        }
        return c;
    };
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(QStringLiteral("M1"));
    auto point = std::make_unique<CICDetalPointModel>();
    const CICGeomPoint p(1, 2);
    point->SetPoint(&p);
    CICDetalKindBendPoint bend;
    point->SetKind(&bend);
    piece->AddObject(std::move(point));
    auto vector = std::make_unique<CICDetalVectorModel>();
    vector->SetStart(10, 10);
    vector->SetEnd(20, 10);
    CICDetalKindBaseLine base;
    vector->SetKind(&base);
    piece->AddObject(std::move(vector));
    piece->AddObject(contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true));
    piece->AddObject(contour({{10, 10}, {10, 50}, {50, 50}, {50, 10}}, false));
    piece->AddObject(contour({{20, 20}, {30, 30}}, false));
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    pieces.push_back(std::move(piece));
    const QString model = m_tmp.filePath(QStringLiteral("модель.cnstr"));
    {
        QFile file(model);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(StoredModelFile("kvdem", 23, std::move(pieces))), 0);
    }
    const QString row = QLatin1Char('"') + model + QStringLiteral("\" 10 %1 A *B 0");
    RunExamples({
        {"own point",
         {{1000, kSheet}, {1116, row.arg(QStringLiteral("Л5"))}},
         {"Q", "D M1 PointDraft/KindStartCutPoint[тA1] ; VectorDraft/KindBaseLine[тA2 тA3]",
          "D M1 ContourDraft/KindBorder[тA4 лB1 тA5 лB2 тA6 лB3 тA7 лB4 |]",
          "D M1 ContourDraft/KindMark1[тA8 лB5 тA9 лB6 тA10 лB7 тA11 |] ; ContourDraft/KindMark1[тA12 лB8 тA13 |]",
          "N тA14", "N лB9", "N *B1"}},
        {"first point",
         {{1000, kSheet}, {1116, row.arg(QStringLiteral("Л5(1)"))}},
         {"W тA8", "W лB7", "D M1 ContourDraft/KindMark1[тA8 лB5 тA9 лB6 тA10 лB7 тA8 |] ; ContourDraft/KindMark1[тA11 лB8 тA11 |]",
          "N тA12"}},
    });
    // The border shows the model import colour of the settings, the other
    // elements none of their own; the same after the run again.
    for (int run = 0; run < 2; ++run) {
        Press(Qt::Key_F5, Qt::ControlModifier);
        auto* imported = dynamic_cast<CICDetalDraft*>(Draft().FindObject(QStringLiteral("M1")));
        ASSERT_NE(imported, nullptr);
        const CICDetal& detal = imported->GetDetal();
        ASSERT_EQ(detal.GetObjectCount(), 5);
        for (int i = 0; i < detal.GetObjectCount(); ++i) {
            const uint32_t* colour = detal.GetObjectAt(i)->GetColour();
            if (i == 2) {
                ASSERT_NE(colour, nullptr) << run;
                EXPECT_EQ(*colour, m_params->m_crModelImportColour) << run;
            } else {
                EXPECT_EQ(colour, nullptr) << run << ' ' << i;
            }
        }
    }

    // A mark of a three-node line and a one-node line keeps the first as a
    // smooth line and leaves the other out; a mark of one-node lines only
    // is not added.
    const auto smooth = [](const std::vector<std::pair<double, double>>& nodes) {
        auto line = std::make_unique<CICGeomSplain>();
        for (const auto& [x, y] : nodes)
            line->AddNode(CICGeomPoint(x, y), SplainPointNode);
        line->Rebuild(0);
        return line;
    };
    auto cut = std::make_unique<CICDetalModel>();
    cut->SetName(QStringLiteral("M2"));
    cut->AddObject(contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true));
    auto mark = std::make_unique<CICDetalContourModel>();
    CICDetalKindMark markKind;
    mark->SetKind(&markKind);
    mark->AddLine(smooth({{10, 10}, {50, 30}, {90, 10}}));
    mark->AddLine(smooth({{90, 10}}));
    cut->AddObject(std::move(mark));
    auto empty = std::make_unique<CICDetalContourModel>();
    empty->SetKind(&markKind);
    empty->AddLine(smooth({{20, 20}}));
    cut->AddObject(std::move(empty));
    pieces.clear();
    pieces.push_back(std::move(cut));
    const QString cutModel = m_tmp.filePath(QStringLiteral("срез.cnstr"));
    {
        QFile file(cutModel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(StoredModelFile("kvdem", 23, std::move(pieces))), 0);
    }
    RunExamples({
        {"lines of fewer than two nodes",
         {{1000, kSheet}, {1116, QLatin1Char('"') + cutModel + QStringLiteral("\" 10 Л5 A B 0")}},
         {"Q", "K лB5 3", "N лB6", "D M2 ContourDraft/KindBorder[тA1 лB1 тA2 лB2 тA3 лB3 тA4 лB4 |] ; ContourDraft/KindMark1[тA5 лB5 тA6 |]"}},
    });
}

// An algorithm of version 21 (the layout of version 22 under the older
// number) opens with the items of operators 1157 and 1162 in today's order,
// each time it is opened; one saved as version 20 opens with the rows it
// was saved with.
TEST_F(OperatorRowsTest, OlderVersionsOpenWithTheirOperandsInTodaysOrder)
{
    const Rows rows = {{1157, "a b c"}, {1162, "a b c d e"}, {1162, "a"}, {1011, "Z ?(1>0;2;3)"}};
    SetRows(m_doc->m_algorithm, Joined(rows, {{0, QString()}}));
    const QString v21 = m_tmp.filePath(QStringLiteral("v21.cnstr"));
    const QString v20 = m_tmp.filePath(QStringLiteral("v20.cnstr"));
    ASSERT_TRUE(m_app->SaveActiveAs(v21, kv::FileVersionOfFilter(2)));
    ASSERT_TRUE(m_app->SaveActiveAs(v20, kv::FileVersionOfFilter(3)));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    {
        QFile file(v21);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.mid(0, 7), QByteArray("kvdem\x16\x00", 7));
        bytes[5] = 21;
        file.seek(0);
        file.write(bytes);
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        m_doc = m_app->OpenDocument(v21);
        ASSERT_NE(m_doc, nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(0), QStringLiteral("b a c"));
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(1), QStringLiteral("c d a b e"));
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(2), QStringLiteral("a"));
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(3), QStringLiteral("Z ?(1>0;2;3)"));
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        m_doc = m_app->OpenDocument(v20);
        ASSERT_NE(m_doc, nullptr);
        for (int r = 0; r < int(rows.size()); ++r)
            EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(r), rows[size_t(r)].second) << r;
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    }
}

// Scenes, 3D points and lines, 3D transforms.
TEST_F(OperatorRowsTest, Scenes)
{
    const Rows base = {{1000, kSheet},          {1088, "С 1000"},          {1089, "o 0 0 0"},
                       {1089, "z 0 0 100"},      {1090, "ax o z"},           {1090, "xa z o"},
                       {1089, "p 100 0 0"},      {1089, "q 0 0 700"},        {1090, "s o p"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"no diameter", {{1000, kSheet}, {1088, "С 0"}}, {"E 5061 1"}},
        {"points", with({{1089, "b 10 20 30 p"}, {1092, "n s o 0"}, {1093, "pr z s"}}),
         {"P3 b 110 20 30", "P3 n 0 0 0", "P3 pr 0 0 0"}},
        {"not on a scene", {{1000, kSheet}, {1089, "b 10 20 30"}}, {"E 5060 1"}},
        {"segment of one point", with({{1090, "w o o"}}), {"E 5207 9"}},
        {"smooth lines", with({{1091, "sm o q"}, {1091, "sm2 o(1:0:0) q"}, {1091, "sm3 o(0:0:0) q"}}),
         {"K3 sm 4", "K3 sm2 5", "K3 sm3 4"}},
        {"turns", with({{1095, "ax 90 p"}, {1089, "p2 100 0 0"}, {1095, "xa 90 p2"}}),
         {"P3 p 0 100 0", "P3 p2 0 -100 0"}},
        {"shift", with({{1111, "Pl - 5 5"}, {1096, "10 0 0 s Pl"}}), {"P3 o 0 0 0", "P Pl 5 5"}},
        {"copies", with({{1126, "0 0 10 *W o p z"}, {1097, "ax 0 +k p"}}),
         {"P3 W1 0 0 10", "P3 W2 100 0 10", "P3 W3 0 0 110", "P3 o 0 0 0", "P3 pk 100 0 0"}},
        {"an object twice", with({{1096, "10 0 0 p p"}}), {"E 5207 9"}},
    });
}

// Conditions, brackets, jumps, blocks and stops.
TEST_F(OperatorRowsTest, ControlFlow)
{
    RunExamples({
        {"conditions and jumps",
         {{1000, kSheet},       {1167, "X 0"},   {1035, "0.4"},        {1167, "X 1"},         {1035, "0.5"},
          {1167, "Y 1"},        {1035, "-2"},    {1033, ""},           {1167, "Z 1"},         {1167, "Z 2"},
          {1034, ""},           {1036, ""},      {1167, "W 5"},        {1035, "1"},           {1167, "U 1"},
          {1036, ""},           {1167, "U 2"},   {1032, "L1"},         {1167, "S 9"},         {1031, "L1"},
          {1031, "L1"},         {1167, "T 1"}},
         {"V X 0", "V Y 1", "N Z", "V W 5", "V U 1", "N S", "V T 1"}},
        {"blocks called twice",
         {{1000, kSheet},          {1167, "SS 0"},                 {1171, "Б 5"},          {1171, "Б 7"},
          {1032, "Конец"},         {1170, "Б P"},                  {1167, "SS SS+PRM[P]"}, {1172, "Б"},
          {1031, "Конец"},         {1172, "Б"},                    {1167, "E 1"}},
         {"V SS 12", "V E 1"}},
        {"label missing", {{1000, kSheet}, {1032, "Нет"}}, {"E 5012 1"}},
        {"bracket missing", {{1000, kSheet}, {1035, "0"}, {1033, ""}, {1167, "Z 1"}}, {"E 5013 1"}},
        {"stop", {{1000, kSheet}, {1167, "X 1"}, {1081, ""}, {1167, "Y 1"}}, {"E 3087 2", "V X 1", "N Y"}},
    });
    // The stop names its row, from 1, and nothing more without a message.
    EXPECT_EQ(Messages().trimmed(), kv::FormatStr(3087, 3));
}

class ModuleRowsTest : public OperatorRowsTest
{
protected:
    // A module of two parameters beside the algorithm, and the algorithm
    // saved there; the path of the algorithm.
    QString PrepareModule(const Rows& calling)
    {
        SetRows(m_doc->m_algorithm, {{1029, "A B"}, {1167, "M A*B"}, {1167, "MX A"}, {1030, ""}, {0, ""}});
        EXPECT_TRUE(m_doc->SaveAs(m_tmp.filePath(QStringLiteral("mod.cnstr"))));
        Rows rows = calling;
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        const QString path = m_tmp.filePath(QStringLiteral("main.cnstr"));
        EXPECT_TRUE(m_doc->SaveAs(path));
        return path;
    }
    int Depth() const { return m_doc->m_interpreter.GetModuleDepth(); }
    int Line() const { return m_doc->m_interpreter.GetAlgorithm()->GetCurrentLine(); }
};

// A module called with its parameters by position and by name; refused
// with too few and when missing; stepped back into and out of again.
TEST_F(ModuleRowsTest, ModuleCallsStepBackIntoTheModuleAndOut)
{
    PrepareModule({{1000, kSheet}, {1028, "mod 10 20"}, {1111, "P - M 0"}, {1028, "mod 20[B] 3[A]"}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Failures({"V M 60", "V MX 3", "P P 200 0"}, 4), QStringList());
        EXPECT_EQ(Depth(), 0);
        const QStringList first = DraftWithPieces(Draft());

        // F9 steps back over the whole call.
        Press(Qt::Key_F9);
        EXPECT_EQ(Depth(), 0);
        EXPECT_EQ(Line(), 3);
        EXPECT_EQ(Failures({"V M 200", "V MX 10"}, 0), QStringList());
        Press(Qt::Key_F10);
        EXPECT_EQ(Line(), 4);
        EXPECT_EQ(DraftWithPieces(Draft()), first);
        // Shift+F9 steps back into it, onto its "Возврат".
        Press(Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_EQ(Depth(), 1);
        EXPECT_EQ(Line(), 3);
        EXPECT_EQ(Failures({"V M 60", "V MX 3"}, 0), QStringList());
        Press(Qt::Key_F9, Qt::ShiftModifier);
        Press(Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_EQ(Failures({"V M 200", "V MX 10"}, 0), QStringList());
        // Back over "Параметры": out of the module onto the calling row.
        Press(Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_EQ(Depth(), 0);
        EXPECT_EQ(Line(), 3);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(DraftWithPieces(Draft()), first);
    }

    for (const auto& [row, message] : {std::pair{QStringLiteral("mod 10"), 5011u}, {QStringLiteral("nomod 1 2"), 5010u}}) {
        SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1028, row}, {0, QString()}});
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5, Qt::ControlModifier);
            EXPECT_EQ(Failures({QStringLiteral("E %1 1").arg(message)}, 2), QStringList()) << row.toStdString();
            EXPECT_EQ(Depth(), 0);
        }
    }
    // With a replacement text set the missing parameter takes it, at the
    // next run.
    m_params->m_strMissingModuleParamText = QStringLiteral("0");
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1028, "mod 10"}, {0, QString()}});
    kv::CurrentRecordingService()->Clear();
    Press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(Failures({"V M 0", "V MX 10"}, 2), QStringList());
}

// A module file removed after its call ran: a step back into the call
// says that the module is not found, each time, and leaves the draft and
// the line; put back, the step back goes into it again.
TEST_F(ModuleRowsTest, StepBackIntoARemovedModuleSaysSo)
{
    PrepareModule({{1000, kSheet}, {1028, "mod 10 20"}, {1111, "P - M 0"}});
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Press(Qt::Key_F9);
    ASSERT_EQ(Line(), 2);
    const QStringList before = DraftWithPieces(Draft());
    const QString path = m_tmp.filePath(QStringLiteral("mod.cnstr"));
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    for (int run = 0; run < 2; ++run) {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_TRUE(Messages().contains(kv::LoadStr(5010))) << Messages().toStdString();
        EXPECT_EQ(Depth(), 0);
        EXPECT_EQ(Line(), 2);
        EXPECT_EQ(DraftWithPieces(Draft()), before);
    }
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    kv::CurrentRecordingService()->Clear();
    Press(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(Depth(), 1);
}

// A module file damaged after it was written: a newer version and a file
// cut short stop the call with the reader's message, every time, and leave
// nothing of the module behind; put right, the next call reads it again.
// A module saved with a password: the program's password dialog asks at the
// call; a wrong word stops the call with 10014 and loads nothing, the right
// one runs it, and a run after that asks no more. A value named for a
// parameter the module lacks changes nothing.
TEST_F(ModuleRowsTest, ProtectedModuleAsksItsPasswordAndUnknownNamedValuesChangeNothing)
{
    m_doc->m_strPassword = QStringLiteral("секрет");
    SetRows(m_doc->m_algorithm, {{1029, "A B"}, {1167, "M A*B"}, {1167, "MX A"}, {1030, ""}, {0, ""}});
    ASSERT_TRUE(m_doc->SaveAs(m_tmp.filePath(QStringLiteral("mod.cnstr"))));
    m_doc->m_strPassword.clear();
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1028, "mod 20[B] 3[A] 5[x]"}, {1111, "P - M 0"}, {0, ""}});
    ASSERT_TRUE(m_doc->SaveAs(m_tmp.filePath(QStringLiteral("main.cnstr"))));
    kv::ResetModulePasswordSession();

    ModalSteps steps;
    const auto answer = [&steps](const QString& word) {
        steps.Answer<CDlgAlgPassword>([word](CDlgAlgPassword* dialog) {
            dialog->Edit()->setFocus();
            Type(dialog->Edit(), word);
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
        });
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        answer(QStringLiteral("неверно"));
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Failures({"E 10014 1", "N M", "N P"}, 3), QStringList()) << Messages().toStdString();
        EXPECT_EQ(Depth(), 0);
    }
    answer(QStringLiteral("секрет"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Failures({"V M 60", "V MX 3", "P P 60 0"}, 3), QStringList());
    }
}

// A module without "Возврат" cannot be called: 5034 naming it, each run.
TEST_F(ModuleRowsTest, ModuleWithoutItsReturnIsNotCalled)
{
    SetRows(m_doc->m_algorithm, {{1029, "A B"}, {1167, "M A*B"}, {0, ""}});
    ASSERT_TRUE(m_doc->SaveAs(m_tmp.filePath(QStringLiteral("noret.cnstr"))));
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1028, "noret 2 3"}, {1167, "X 1"}, {0, ""}});
    ASSERT_TRUE(m_doc->SaveAs(m_tmp.filePath(QStringLiteral("main.cnstr"))));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Failures({"E 5034 1", "W \"noret\"", "N M", "N X"}, 3), QStringList()) << Messages().toStdString();
        EXPECT_EQ(Depth(), 0);
    }
}

TEST_F(ModuleRowsTest, DamagedModuleFileStopsTheCallEachTime)
{
    PrepareModule({{1000, kSheet}, {1028, "mod 10 20"}, {1111, "P - M 0"}});
    QFile file(m_tmp.filePath(QStringLiteral("mod.cnstr")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    ASSERT_TRUE(good.startsWith("kvdem"));
    QByteArray newer = good;
    newer[5] = char(24);
    newer[6] = 0;
    const auto put = [&file](const QByteArray& bytes, int secondsLater) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime);
        file.close();
    };
    const struct
    {
        const char* title;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"newer version", newer, QStringLiteral("Invalid module file version!")},
        {"cut short", good.left(12), QString()},
    };
    int later = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        put(c.bytes, later += 20);
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5, Qt::ControlModifier);
            EXPECT_FALSE(Messages().isEmpty());
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(Messages().contains(c.message)) << Messages().toStdString();
            }
            EXPECT_EQ(Depth(), 0);
            EXPECT_EQ(Line(), 1);
            EXPECT_EQ(Failures({"N M", "N P"}, 0), QStringList());
        }
        put(good, later += 20);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Failures({"V M 200", "P P 200 0"}, 0), QStringList());
    }
}

// A module file deleted after its first call: the call names the module
// missing at every run, though the document still holds it; the file put
// back, the next run calls it again.
TEST_F(ModuleRowsTest, ModuleDeletedAfterItsFirstCallIsMissing)
{
    PrepareModule({{1000, kSheet}, {1028, "mod 10 20"}, {1111, "P - M 0"}});
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(Failures({"V M 200", "P P 200 0"}, 0), QStringList());
    const QString path = m_tmp.filePath(QStringLiteral("mod.cnstr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(QFile::remove(path));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Failures({"E 5010 1", "N M", "N P"}, 0), QStringList());
        EXPECT_EQ(Depth(), 0);
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    kv::CurrentRecordingService()->Clear();
    Press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(Failures({"V M 200", "P P 200 0"}, 0), QStringList());
}

// The same operators in centimetres, as a new algorithm has them: lengths
// typed, and lengths in qualifiers and vectors, are scaled to the draft's
// units; ratios, counts and angles are not.
class OperatorRowsInCentimetresTest : public OperatorRowsTest
{
protected:
    void SetUp() override
    {
        OperatorRowsTest::SetUp();
        m_doc->m_nUnitIndex = 2;
        m_doc->ApplyUnits();
    }
};

// A unit code no list offers (8), or the kernel's own unit by its second
// code (7), set by a row and kept in the saved algorithm, reads as the
// kernel's own unit: after reopening, lengths are taken unscaled and the
// list names the unit "дмм", at every run.
TEST_F(OperatorRowsInCentimetresTest, AnUnknownUnitCodeReadsAsTheKernelUnit)
{
    for (const char* code : {"8", "7"}) {
        SCOPED_TRACE(code);
        m_doc->m_nUnitIndex = 2;
        m_doc->ApplyUnits();
        SetRows(m_doc->m_algorithm, {{1000, "Л 20 20"}, {1139, QStringLiteral("$Denomination ") + QLatin1String(code)},
                                     {1111, "A - 3 2"}, {0, QString()}});
        Press(Qt::Key_F5);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const QString path = m_tmp.filePath(QStringLiteral("units%1.cnstr").arg(QLatin1String(code)));
        ASSERT_TRUE(m_doc->SaveAs(path));
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            Press(Qt::Key_F5, run == 0 ? Qt::NoModifier : Qt::ControlModifier);
            ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
            const auto* a = Geom<CICGeomPoint>(QStringLiteral("A"));
            ASSERT_NE(a, nullptr);
            EXPECT_NEAR(a->x, 3, 1e-9);
            EXPECT_NEAR(a->y, 2, 1e-9);
            CChildFrame* list = m_app->FindFrame(m_doc, CChildFrame::OperatorList);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->windowTitle().contains(QStringLiteral("(дмм)"))) << list->windowTitle().toStdString();
        }
    }
}

TEST_F(OperatorRowsInCentimetresTest, LengthsAreScaled)
{
    const QString sheet = QStringLiteral("Л 20 20");
    const Rows base = {{1000, sheet}, {1111, "O - 0 0"}, {1111, "A - 3 -2"}, {1111, "R - 1 0"},
                       {1111, "B - 1 0"}, {1002, "s O B"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"points and labels",
         with({{1112, "C - 90 0.1 0.05"}, {1114, "A(0.05:0.1) s(0.2)"}, {1115, "0.01 0.02"}}),
         {"P A 300 -200", "P C -5 10", "F ___A 1 2", "F ___s 1 2", "F ___O 1 2"}},
        {"labels of one row", with({{1114, "A(0.05:0.1) s(0.2)"}}), {"F ___A 5 10", "F ___s 20 20"}},
        {"turn by an arc length", with({{1024, "O *0.5 R"}}), {"P R 87.7583 47.9426"}},
        {"applied downwards", with({{1162, "A(-;0.1) R(-;0.1) ПЕРЕНОС ПРЯМО B"}}), {"P B -100 200"}},
        {"sheet too small", {{1000, "Л 0.009 1"}}, {"E 5002 0"}},
        {"sheet of one unit", {{1000, "Л 0.01 1"}, {1111, "A - 0 0"}}, {"P A 0 0"}},
        {"radius too small", with({{1003, "c O 0.000001"}}), {"E 5019 6"}},
        {"circles", with({{1009, "X1 O 1.3 B 1.3 1"}}), {"P X1 50 120"}},
        {"polyline", with({{1182, "O V(1;0) l1 P1(0.2;N) V(0;1) l2 P2"}}),
         {"P P1 100 0", "P P2 100 100", "P N 100 20", "L l2 100 20 100 100"}},
        {"division ratio", with({{1019, "D - O B 1 3"}, {1062, "т s O B 4"}}), {"P D 25 0", "P т1 25 0"}},
        {"parallel", with({{1014, "p s 0.1:0.2"}}), {"O p 0 10", "O p 100 20"}},
        {"equalized", with({{1168, "B O s 0.6"}}), {"P B 60 0", "L s 0 0 60 0"}},
        {"smooth line of a length", with({{1111, "M - 5 5"}, {1111, "E - 10 0"}, {1004, "sm(15) O M E"}}),
         {"G sm 1500 0.5", "L sm 0 0 1000 0"}},
        {"scene", {{1000, sheet}, {1088, "С 10"}, {1089, "b 0.1 0.2 0.3"}, {1096, "0.1 0 0 b"}},
         {"P3 b 20 20 30"}},
        {"scene too small", {{1000, sheet}, {1088, "С 0.000001"}}, {"E 5061 1"}},
    });
}

// A "Коррекция Безье" row written by its master from the menu opens again
// in the master with Ctrl+Enter on the row in the operator list; finished
// unchanged, it writes the same row and the line comes out the same, the
// second time too and after the algorithm was saved and opened.
TEST_F(OperatorRowsTest, BezierCorrectionRowReopensInItsMaster)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet},       {1111, "A - 100 100"},    {1111, "M1 - 500 400"},
                                 {1111, "M2 - 900 400"}, {1111, "B - 1300 100"},  {1004, "sm A M1 M2 B"},
                                 {1111, "Z - 0 0"},      {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    auto answer = [this](const QString& text) {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    };
    // "По принципу Безье" from the menu, a handle turned, the row written.
    m_app->MainFrame()->MenuCommand(32979)->trigger();
    for (const char* text : {"sm", "A", "B"})
        answer(QString::fromUtf8(text));
    auto* master = dynamic_cast<CICMasterLineCorrection2*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    ASSERT_GT(master->GetModel().GetArmCount(), 2);
    const CICCorrectionArm arm = master->GetModel().Arm(1);
    answer(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), arm.x2 + 200, arm.y2 + 300));
    std::vector<CICCorrectionArm> arms;
    for (int h = 0; h < master->GetModel().GetArmCount(); ++h)
        arms.push_back(master->GetModel().Arm(h));
    answer(QString());
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    int row = -1;
    for (int r = 0; r < m_doc->m_algorithm.GetNumRecords(); ++r)
        if (m_doc->m_algorithm.GetOperatorIdAt(r) == 1121)
            row = r;
    ASSERT_GE(row, 0);
    // A turn of nothing may come out as "-0.000000".
    const auto operand = [this](int r) {
        return m_doc->m_algorithm.GetOperandAt(r).replace(QStringLiteral("-0.000000"), QStringLiteral("0.000000"));
    };
    const QString written = operand(row);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    Press(Qt::Key_F5);
    const QStringList corrected = DraftWithPieces(Draft());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            const QString path = m_tmp.filePath(QStringLiteral("bezier.cnstr"));
            ASSERT_TRUE(m_doc->SaveAs(path));
            m_app->MainFrame()->MdiArea()->closeAllSubWindows();
            m_doc = m_app->OpenDocument(path);
            ASSERT_NE(m_doc, nullptr);
            Press(Qt::Key_F5);
            ASSERT_EQ(DraftWithPieces(Draft()), corrected);
        }
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        CICDbGrid* grid = frame->OperatorView()->GetGrid();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(row + grid->GetFixedRowCount(), 1, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        auto* again = dynamic_cast<CICMasterLineCorrection2*>(m_doc->m_interpreter.GetActiveMaster());
        ASSERT_NE(again, nullptr) << Messages().toStdString();
        ASSERT_EQ(again->GetModel().GetArmCount(), int(arms.size()));
        for (size_t h = 0; h < arms.size(); ++h) {
            EXPECT_NEAR(again->GetModel().Arm(int(h)).x2, arms[h].x2, 1e-3) << h;
            EXPECT_NEAR(again->GetModel().Arm(int(h)).y2, arms[h].y2, 1e-3) << h;
        }
        answer(QString());
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        EXPECT_EQ(operand(row), written);
        Press(Qt::Key_F5);
        EXPECT_EQ(DraftWithPieces(Draft()), corrected);
    }
}

// "Коррекция Безье" over the whole of a smooth line filled with added
// nodes (by its own row, then by the correction before) starts from the
// line's own nodes: the added nodes are dropped and the handles stand on
// the same nodes each time.
TEST_F(OperatorRowsTest, BezierCorrectionOfACorrectedLineDropsItsAddedNodes)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet},       {1111, "A - 100 100"},    {1111, "M1 - 500 400"},
                                 {1111, "M2 - 900 400"}, {1111, "B - 1300 100"},  {1004, "sm A M1 M2 B"},
                                 {1111, "Z - 0 0"},      {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    auto answer = [this](const QString& text) {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    };
    const auto addedIn = [](const CICGeomSplain& s) {
        int added = 0;
        for (int i = 0; i < s.GetNodeCount(); ++i)
            added += s.GetNodeType(i) == SplainPointAdded;
        return added;
    };
    const auto smooth = [this] {
        return dynamic_cast<const CICGeomSplain*>(Draft().FindObject(QStringLiteral("sm"))->GetGeom());
    };
    ASSERT_NE(smooth(), nullptr);
    ASSERT_GT(addedIn(*smooth()), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        m_app->MainFrame()->MenuCommand(32979)->trigger();
        for (const char* text : {"sm", "A", "B"})
            answer(QString::fromUtf8(text));
        auto* master = dynamic_cast<CICMasterLineCorrection2*>(m_doc->m_interpreter.GetActiveMaster());
        ASSERT_NE(master, nullptr) << Messages().toStdString();
        // The handles stand on A, M1, M2 and B only, not on added nodes.
        const CICGeomPoint ends[] = {{100, 100}, {500, 400}, {500, 400}, {900, 400}, {900, 400}, {1300, 100}};
        ASSERT_EQ(master->GetModel().GetArmCount(), 6);
        for (int h = 0; h < 6; ++h) {
            EXPECT_NEAR(master->GetModel().Arm(h).x1, ends[h].x, 1e-6) << h;
            EXPECT_NEAR(master->GetModel().Arm(h).y1, ends[h].y, 1e-6) << h;
        }
        const CICCorrectionArm arm = master->GetModel().Arm(1);
        answer(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), arm.x2 + 50, arm.y2 + 80));
        answer(QString());
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        Press(Qt::Key_F5);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        ASSERT_NE(smooth(), nullptr);
        EXPECT_GT(addedIn(*smooth()), 0);
    }
}

// A drag held below the operator list scrolls it down row by row, a drag
// above it back up; the button let go stops it. Twice.
TEST_F(OperatorRowsTest, ADragHeldOutsideTheOperatorListScrollsIt)
{
    Rows rows = {{1000, kSheet}};
    for (int i = 0; i < 60; ++i)
        rows.push_back({1111, kv::Sprintf(QStringLiteral("P%d - %d 0"), i, i)});
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    QWindow* window = grid->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    (void)QTest::qWaitForWindowExposed(window);
    const int fixed = grid->GetFixedRowCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QRect cell;
        // Not on the focus cell: pressed there the button edits it.
        ASSERT_TRUE(grid->GetCellRect(fixed + 2 + 3 * round, 1, &cell));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grid->viewport()->mapTo(grid->window(), cell.center()));
        const int start = grid->GetFocusCell().row;
        QCursor::setPos(grid->viewport()->mapToGlobal(QPoint(cell.center().x(), grid->viewport()->height() + 40)));
        // The timer's pace depends on the machine's load: wait for its steps.
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GetFocusCell().row > start + 3; }, 5000));
        const int down = grid->GetFocusCell().row;
        QCursor::setPos(grid->viewport()->mapToGlobal(QPoint(cell.center().x(), -20)));
        // Back to the first row, so that the next round's cell is in sight again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GetFocusCell().row == fixed; }, 5000));
        EXPECT_LT(grid->GetFocusCell().row, down);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grid->viewport()->mapTo(grid->window(), QPoint(cell.center().x(), -20)));
        const int left = grid->GetFocusCell().row;
        QTest::qWait(150);
        EXPECT_EQ(grid->GetFocusCell().row, left);
    }
}

// A wheel setting the user's settings file holds, typed by hand, before the
// program starts; the operator list of 60 rows shown.
class WheelSettingTest : public OperatorRowsTest
{
protected:
    static QString Desktop() { return QStringLiteral("Control Panel\\Desktop"); }
    void TearDown() override
    {
        OperatorRowsTest::TearDown();
        kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, Desktop(), QStringLiteral("WheelScrollLines"));
    }
    CICDbGrid* ShowLongList()
    {
        Rows rows = {{1000, kSheet}};
        for (int i = 0; i < 60; ++i)
            rows.push_back({1111, kv::Sprintf(QStringLiteral("P%d - %d 0"), i, i)});
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        if (frame == nullptr)
            return nullptr;
        CICDbGrid* grid = frame->OperatorView()->GetGrid();
        if (grid->window()->windowHandle() == nullptr)
            return nullptr;
        (void)QTest::qWaitForWindowExposed(grid->window()->windowHandle());
        return grid;
    }
    // One notch of the wheel over the list; how long it took.
    static qint64 Notch(CICDbGrid* grid, int delta)
    {
        const QPointF at(20, 20);
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(grid->viewport(), &event);
        QApplication::processEvents();
        return clock.elapsed();
    }
};

// A setting far beyond any list.
class HugeWheelSettingTest : public WheelSettingTest
{
protected:
    void SetUp() override
    {
        kv::RegStore::WriteString(kv::RegHive::CurrentUser, Desktop(), QStringLiteral("WheelScrollLines"),
                                  QStringLiteral("2000000000"));
        OperatorRowsTest::SetUp();
    }
};

// One notch takes the operator list to its end, the next back to the top,
// at once. Twice.
TEST_F(HugeWheelSettingTest, OneNotchTakesTheOperatorListToItsEnds)
{
    CICDbGrid* grid = ShowLongList();
    ASSERT_NE(grid, nullptr);
    const int fixed = grid->GetFixedRowCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_LT(Notch(grid, -120), 2000);
        EXPECT_TRUE(grid->IsCellVisible(grid->GetRowCount() - 1, 1));
        EXPECT_FALSE(grid->IsCellVisible(fixed, 1));
        EXPECT_LT(Notch(grid, 120), 2000);
        EXPECT_TRUE(grid->IsCellVisible(fixed, 1));
    }
}

// The same value typed by hand as a number instead of a text counts as
// missing: one notch scrolls the three lines of the default.
class NumberWheelSettingTest : public WheelSettingTest
{
protected:
    void SetUp() override
    {
        kv::RegStore::WriteDword(kv::RegHive::CurrentUser, Desktop(), QStringLiteral("WheelScrollLines"), 1);
        OperatorRowsTest::SetUp();
    }
};

TEST_F(NumberWheelSettingTest, OneNotchScrollsTheDefaultThreeLines)
{
    CICDbGrid* grid = ShowLongList();
    ASSERT_NE(grid, nullptr);
    const int fixed = grid->GetFixedRowCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Notch(grid, -120);
        EXPECT_FALSE(grid->IsCellVisible(fixed + 2, 1));
        EXPECT_TRUE(grid->IsCellVisible(fixed + 3, 1));
        Notch(grid, 120);
        EXPECT_TRUE(grid->IsCellVisible(fixed, 1));
    }
}

// What a row keeps for the end of the run ("Продлить" of an arc without a
// distance) is shown after F10 over that row too, once; the next run
// shows its own.
TEST_F(OperatorRowsTest, AStepShowsWhatItsRowKept)
{
    SetRows(m_doc->m_algorithm,
            {{1000, kSheet}, {1111, "C - 300 0"}, {1003, "k C 50"}, {1012, "k"}, {1111, "Z - 1 1"}, {0, QString()}});
    const QString kept = kv::FormatStr(5049, QStringLiteral("k"), QStringLiteral("k"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press(Qt::Key_F4, Qt::ControlModifier);   // "Вернуться к началу алгоритма"
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 0);
        kv::CurrentRecordingService()->Clear();
        for (int step = 0; step < 3; ++step)
            Press(Qt::Key_F10);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        Press(Qt::Key_F10);
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 4);
        EXPECT_TRUE(Messages().contains(kept)) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F10);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Messages().count(kept), 1) << Messages().toStdString();
    }
}

// The draft's near distance and node step as a row of the algorithm sets
// them: the rows after it follow the new values.
TEST_F(OperatorRowsTest, StandardVariablesSetByARow)
{
    const struct
    {
        Rows rows;
        QStringList checks;
    } examples[] = {
        {{{1000, kSheet}, {1111, "A - 0 0"}, {1111, "C - 12 0"}, {1058, "c1 A C 90"}, {1139, "$NearDistance 20"},
          {1058, "c A C 90"}},
         {"X c1", "E 5202 5"}},
        {{{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1004, "s1 A B"}, {1139, "$SplainAddStep 25"},
          {1004, "s2 A B"}, {1004, "s3 A(0;1) B"}},
         {"K s1 2", "K s2 6", "K s3 4"}},
    };
    for (const auto& example : examples) {
        // Each in a new algorithm, the draft's values as it starts them.
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        m_doc->m_nUnitIndex = 0;
        m_doc->ApplyUnits();
        Rows rows = example.rows;
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5);
        EXPECT_EQ(Failures(example.checks, int(example.rows.size())), QStringList()) << Messages().toStdString();
    }
}

// The operators on the sample skirt, whose lines follow the measures: the
// same draft after a model of three sizes was built through them, and
// after the algorithm runs again.
class OperatorsOnTheSampleTest : public SampleProgramTest
{
};

TEST_F(OperatorsOnTheSampleTest, TheDraftComesBackAfterAModelOfOtherSizes)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    Rows rows = GetRows(alg);
    const std::vector<std::pair<int, QString>> more = {
        {1151, "Нс Бс Бсб [+] 5 бБ бл"},   {1153, "Бс срс1 [+] 3 пП пл"},      {1183, "лбс [+] 2 плб Пб1 Пб2"},
        {1019, "дН срс1 Нс Бс 1 2"},        {1062, "дн - Нс Нсб 4"},            {1008, "пЛ лбс срс1"},
        {1074, "1 0 *к Нс нс"},             {1156, "Нс - 15 С_КОПИЕЙ(п) Бс"},    {1114, "Бс(1:1)"},
        {1146, "тпл бс1 1"},                {1004, "гл Нс Бс(90) Тс"},          {1148, "ог Нс Бсб 5 Тс"},
        {1047, "под бс1 Нс Нсб"},           {1076, "кл срс1 Нс Бс Нс Бс"},      {1002, "ул Бс Бсб"},
        {1019, "уР ул Бс Бсб 1 1"},         {1168, "уР Бс ул Шс/4"},            {1004, "пр Нс Нсб"},
        {1066, "пр 2"},                     {1012, "ул 3 уК"},                  {1159, "плб [-] срс1"},
        {1160, "срс1 Нс + Дтб/10 1(щ) Нсб"}, {1181, "_ Нч - Нс Нсб 3"},         {1141, "Пк нс Нс срс1 0"},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    rows.emplace_back(0, QString());
    SetRows(alg, rows);
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(alg.GetCurrentLine(), int(rows.size()) - 1);
    const QStringList first = DraftWithPieces(m_doc->m_draft);

    // Sizes 84, 88 and 92, height 164, fullness 2.
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 0}, {I::maxSize, 2}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    m_app->OnCommand(32920);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 3);
    EXPECT_EQ(DraftWithPieces(m_doc->m_draft), first) << "after the model";
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DraftWithPieces(m_doc->m_draft), first) << "run again";
}

// What "Приложить" lays draws in the colour the settings give laid
// objects, and in the colour set later as soon as the view is drawn again.
TEST_F(OperatorRowsTest, LaidObjectsDrawInTheSettingsColour)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet},         {1111, "A - 0 0"},        {1111, "B - 1000 0"},
                                 {1111, "C - 0 1000"},    {1002, "l A C"},          {1111, "D - 1000 1000"},
                                 {1002, "m C D"},         {1162, "A B ПЕРЕНОС ПРЯМО l"}, {0, QString()}});
    CICDraftView* view = FittedDraftView(m_doc);
    ASSERT_NE(view, nullptr);
    const auto count = [view](uint32_t colour) { return PixelsOfColour(view, colour); };
    const uint32_t green = 0x00C000, blue = 0xC00000;
    m_params->m_crColorForAttached = green;
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    view->Fit();
    EXPECT_GT(count(green), 100);
    m_params->m_crColorForAttached = blue;
    m_app->UpdateAllDocumentViews();
    EXPECT_EQ(count(green), 0);
    EXPECT_GT(count(blue), 100);
    // Without a colour the laid line keeps its own pen.
    m_params->m_crColorForAttached = 0;
    Press(Qt::Key_F5, Qt::ControlModifier);
    view->Fit();
    EXPECT_EQ(count(green) + count(blue), 0);
}

// A row's operand changed in the operator list (F7 on it first: rows that
// ran are not edited) and F5: the draft follows the new text. Back on the
// row, Ctrl+Z gives the old text back, Alt+Shift+Backspace ("Вернуть") the
// new again, and F5 after each the draft of that text.
TEST_F(OperatorRowsTest, ARowChangedUndoneAndRedoneInTheList)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 100 0"}, {1111, "A2 - 0 100"},
                                 {1151, "B A A2 [+] 10 Q"}, {1111, "Z - 1 1"}, {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    ASSERT_EQ(Failures({"P Q 7.07107 7.07107"}, 0), QStringList());
    const QStringList before = DraftWithPieces(Draft());

    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    grid->setFocus();
    const int operand = m_params->m_bShowLineNumbers ? 3 : 2;
    const auto onRow = [grid, operand](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(2 + grid->GetFixedRowCount(), operand, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(grid, Qt::Key(key), modifiers);
    };
    onRow(Qt::Key_F7);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2);
    onRow(Qt::Key_Return);
    auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("B - 100 100"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(m_doc->m_algorithm.GetOperandAt(2), QStringLiteral("B - 100 100"));
    Press(Qt::Key_F5);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(Failures({"P B 100 100", "P Q 3.82683 9.2388"}, 0), QStringList()) << "the changed row";
    const QStringList changed = DraftWithPieces(Draft());

    onRow(Qt::Key_F7);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(2), QStringLiteral("B - 100 0"));
    QTest::keyClick(grid, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(2), QStringLiteral("B - 100 100"));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_F5);
    EXPECT_EQ(DraftWithPieces(Draft()), before) << "undone";
    onRow(Qt::Key_F7);
    QTest::keyClick(grid, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(2), QStringLiteral("B - 100 100"));
    Press(Qt::Key_F5);
    EXPECT_EQ(DraftWithPieces(Draft()), changed) << "redone";
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

// "Сообщение" and "Стоп" on the sample show the trio's size signs and
// calculated values in their texts; "Нет" stops the run on the row, "Да"
// goes on.
TEST_F(OperatorsOnTheSampleTest, MessagesShowTheTrioAndValues)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int row = alg.GetNumRecords() - 1;
    alg.GotoRecord(row);
    alg.Insert();
    alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1143);
    alg.SetOperand(QStringLiteral("\"%PARM1%-%PARM2%-%PARM3% %VAR1Пт*2%\""));
    alg.Post();
    const QString text = QStringLiteral("88-164-2 2.0\n") + kv::LoadStr(16855);
    for (const int answer : {kv::AnsNo, kv::AnsYes}) {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {answer};
        QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
        const QStringList shown = Shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), text);
        if (answer == kv::AnsNo) {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(shown[1].startsWith(kv::FormatStr(3087, row + 1))) << shown[1].toStdString();
            EXPECT_EQ(alg.GetCurrentLine(), row);
        } else {
            EXPECT_EQ(shown.size(), 1);
            EXPECT_EQ(alg.GetCurrentLine(), row + 1);
        }
    }
}

} // namespace

namespace {

// A triangle A B C of sides ab, bc, ca, and points around it.
const Rows kTriangle = {{1000, kSheet},          {1111, "A - 0 0"},          {1111, "B - 100 0"},
                        {1111, "C - 0 100"},     {1002, "ab A B"},           {1002, "bc B C"},
                        {1002, "ca C A"},        {1111, "F - 500 500"},      {1111, "G - -100 0"},
                        {1111, "M - 50 0"},      {1111, "N - 50 12"},        {1111, "N2 - 50 12.01"}};

Rows WithTriangle(const Rows& more, bool piece = true)
{
    return Joined(piece ? Joined(kTriangle, {{1026, "D A ab B bc C ca"}}) : kTriangle, more);
}

// Making a piece from a chain of points and lines.
TEST_F(OperatorRowsTest, PieceCreation)
{
    RunExamples({
        {"a triangle", WithTriangle({}),
         {"D D order=2147483647 class= count=1/0", "D D ; ContourDraft/KindBorder[A ab B bc C ca |] ; PointDraft/KindFixedPoint[A]"}},
        {"another point again", WithTriangle({{1026, "E A ab B bc B ca"}}, false), {"E 5211 12", "N E"}},
        {"doubling back", WithTriangle({{1026, "E A ab B ab"}}, false), {"E 5033 12", "N E"}},
        {"the last line misses the first point",
         WithTriangle({{1111, "X - 50 200"}, {1002, "cx C X"}, {1026, "E A ab B bc C cx"}}, false),
         {"M 5208", "M 5031", "D E [A ab B bc C cx |]"}},
        {"at the near distance",
         WithTriangle({{1111, "Q - 12 0"}, {1002, "s1 A Q"}, {1002, "s2 Q C"}, {1026, "E A s1 Q s2 C ca"}}, false),
         {"D E [A s1 Q s2 C ca |]"}},
        {"nearer than the near distance",
         WithTriangle({{1111, "Q - 11.99 0"}, {1002, "s1 A Q"}, {1002, "s2 Q C"}, {1026, "E A s1 Q s2 C ca"}}, false),
         {"E 5211 15", "N E"}},
    });
}

// The settings' first option word as it was, back when the test ends.
class OptionsKept
{
public:
    explicit OptionsKept(CICParamsVuredaruzaz& params) : m_params(params), m_options(params.m_dwOptions1) {}
    ~OptionsKept() { m_params.m_dwOptions1 = m_options; }

private:
    CICParamsVuredaruzaz& m_params;
    uint32_t m_options;
};

// The name rules hold only while their option in the settings is on; the
// object names and the piece names have an option each.
TEST_F(OperatorRowsTest, NameRulesFollowTheirOptions)
{
    const OptionsKept kept(*m_params);
    const Rows piece = {{1026, "D-1 A ab B bc C ca"}};
    m_params->SetBlockInvalidObjectNames(0);
    m_params->SetBlockInvalidDetalNames(0);
    RunExamples({
        {"names not checked", WithTriangle({{1111, "A-1 - 0 0"}, {1111, "12 - 5 5"}}), {"P A-1 0 0", "P 12 5 5"}},
        {"a piece name not checked", WithTriangle(piece, false), {"D D-1 [A ab"}},
    });
    m_params->SetBlockInvalidObjectNames(1);
    RunExamples({
        {"a name with a minus", WithTriangle({{1111, "A-1 - 0 0"}}), {"E 16815 13", "N A-1"}},
        {"a number for a name", WithTriangle({{1111, "12 - 0 0"}}), {"E 17009 13", "N 12"}},
        {"a per cent name", WithTriangle({{1111, "%3 - 0 0"}}), {"E 17009 13"}},
        {"a piece name by its own option", WithTriangle(piece, false), {"D D-1 [A ab"}},
    });
    m_params->SetBlockInvalidObjectNames(0);
    m_params->SetBlockInvalidDetalNames(1);
    RunExamples({
        {"a piece name with a minus", WithTriangle(piece, false), {"E 16815 12", "N D-1"}},
        {"an object name by its own option", WithTriangle({{1111, "A-1 - 0 0"}}), {"P A-1 0 0"}},
    });
}

// Names made from a template that are taken: padded with ones up to nine
// characters while the option is on, refused otherwise. Typed names of new
// objects are refused by the row either way.
TEST_F(OperatorRowsTest, TakenDerivedNamesArePaddedUnderTheOption)
{
    const OptionsKept kept(*m_params);
    const Rows copy = {{1111, "Aк - 0 300"}, {1111, "Aк1 - 0 400"}, {1174, "D +к 100 50 E"}};
    const Rows nine = {{1111, "Aкккккккк - 0 300"}, {1174, "D +кккккккк 100 50 E"}};
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::DOS_STYLE_NEW_NAMES, 1);
    RunExamples({
        {"padded", WithTriangle(copy), {"P Aк11 100 50", "P Aк 0 300", "P Aк1 0 400", "P Bк 200 50"}},
        {"nine characters taken", WithTriangle(nine), {"E 5008 14", "N E"}},
        {"a typed name taken", WithTriangle({{1111, "M - 1 1"}}), {"E 5008 13", "P M 50 0"}},
    });
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::DOS_STYLE_NEW_NAMES, 0);
    RunExamples({
        {"refused without the option", WithTriangle(copy), {"E 5008 15", "N E", "N Aк11"}},
    });
}

// Pieces copied and moved by a shift, a turn or two points.
TEST_F(OperatorRowsTest, PieceCopies)
{
    RunExamples({
        {"moved by a shift", WithTriangle({{1174, "D +к 100 50"}}),
         {"D D [Aк abк Bк bcк Cк caк |]", "P Aк 100 50", "P Cк 100 150", "P A 0 0", "N E"}},
        {"copied by a shift", WithTriangle({{1174, "D +к 100 50 E"}}),
         {"D D [A ab B bc C ca |]", "D E [Aк abк Bк bcк Cк caк |]", "P Bк 200 50"}},
        {"copied under its own name", WithTriangle({{1051, "D D +к 10 0"}}), {"D D [Aк abк", "P Aк 10 0"}},
        {"the box centre placed", WithTriangle({{1051, "E D +к 1000: 500:"}}), {"P Aк 950 450", "P Bк 1050 450"}},
        {"one colon only", WithTriangle({{1051, "E D +к 1000: 500"}}), {"P Aк 1000 500"}},
        {"a quarter turn", WithTriangle({{1051, "E D +к 100 0 90"}}),
         {"P Aк 0 100", "P Bк 0 200", "P Cк -100 100", "D D [A ab"}},
        {"laid by one point", WithTriangle({{1175, "D +к A - F -"}}), {"P Aк 500 500", "P Bк 600 500", "D D [Aк"}},
        {"laid by two points", WithTriangle({{1175, "D +к A B A G E"}}), {"P Aк 0 0", "P Bк -100 0", "P Cк 0 -100"}},
        {"copied by two points", WithTriangle({{1052, "E D +к A B A G"}}), {"P Bк -100 0", "P Cк 0 -100", "X D"}},
        {"a taken name", WithTriangle({{1174, "D +к 100 50 A"}}), {"E 5008 13", "N Aк"}},
        {"numbered names", WithTriangle({{1174, "D *к 100 0 E"}}), {"D E ContourDraft/KindBorder[тк4 лк1 тк5 лк2 тк6 лк3 |]", "P тк5 200 0"}},
    });
}

// Grain lines, notches and the cutting information of a piece.
TEST_F(OperatorRowsTest, PieceAttributes)
{
    RunExamples({
        {"two grain lines", WithTriangle({{1037, "D A B"}, {1037, "D C A"}}),
         {"D D ; VectorDraft/KindBaseLine[A B] ; VectorDraft/KindBaseLine[C A]"}},
        {"a short grain line", WithTriangle({{1111, "Q - 5 5"}, {1037, "D A Q"}}), {"E 5211 14"}},
        {"notches", WithTriangle({{1038, "D M N"}}), {"D D [A ab B bc C ca | M N]"}},
        {"a notch off the outline", WithTriangle({{1038, "D M N2"}}), {"E 5205 13"}},
        {"slant notches", WithTriangle({{1038, "D M(C) B(F;5)"}}), {"D D [A ab B bc C ca | M>C(-1) B>F(5)]"}},
        {"a slant notch to no point", WithTriangle({{1038, "D M(ab)"}}), {"E 5005 13"}},
        {"slant notch pairs", WithTriangle({{1039, "D M C(5) B F"}}), {"D D | M>C(5) B>F(-1)]"}},
        {"deviation", WithTriangle({{1040, "D 5"}}), {"D D dev=0.05"}},
        {"free deviation", WithTriangle({{1040, "D -1000"}}), {"D D dev=-1000"}},
        {"deviation at the bound", WithTriangle({{1040, "D -999"}}), {"D D dev=-9.99"}},
        {"repeat", WithTriangle({{1041, "D 10 20 30 40 15"}}), {"D D rap=0.1/0.2/0.3/0.4/15"}},
        {"counts", WithTriangle({{1042, "D 2 1"}}), {"D D count=2/1"}},
        {"counts by their leading integer", WithTriangle({{1042, "D 1+1 0"}}), {"D D count=1/0"}},
        {"the later class", WithTriangle({{1043, "верх D"}, {1043, "подкл D"}}), {"D D class=подкл "}},
        {"a class alone", WithTriangle({{1043, "верх"}}), {"D D class= "}},
        {"order", WithTriangle({{1174, "D +к 100 0 E"}, {1137, "E D"}}), {"D E order=0", "D D order=1"}},
        {"order again", WithTriangle({{1174, "D +к 100 0 E"}, {1137, "E D"}, {1137, "D E"}}),
         {"D E order=1", "D D order=0"}},
        {"a piece twice in order", WithTriangle({{1137, "D D"}}), {"E 5207 13"}},
    });
}


// Rectangles and ellipses with their outlines and pieces.
TEST_F(OperatorRowsTest, RectangleAndEllipsePieces)
{
    const Rows sheet = {{1000, kSheet}, {1111, "B - 100 0"}};
    const auto with = [&sheet](const Rows& more) { return Joined(sheet, more); };
    RunExamples({
        {"a rectangle", with({{1179, "т P L - 0 0 100 50 R"}}),
         {"P P 0 0", "P Pт3 0 50", "L L 0 0 0 50", "D R ContourDraft/KindBorder[P L Pт3 Lт4 Pт5 Lт6 Pт7 Lт8 |]"}},
        {"rounded corners", with({{1179, "т P L - 0 0 100 50 R 20 20 20 20"}}), {"P P 20 0", "L L 20 0 0 20", "P Pт2 0 20"}},
        {"radii of the near distance", with({{1179, "т P L - 0 0 100 50 R 10 10 10 10"}}), {"P P 0 0", "L L 0 0 0 50"}},
        {"a negative width", with({{1179, "т P L - 0 0 -100 50"}}), {"P P -100 0", "P Pт5 0 50"}},
        {"from a base point", with({{1179, "т P L B 10 10 100 50"}}), {"P P 110 10", "N R"}},
        {"radii that just fit", with({{1179, "т P L - 0 0 100 50 R 30 20"}}), {"P P 30 0", "X R"}},
        {"a radius too large", with({{1179, "т P L - 0 0 100 50 R 30 21"}}), {"E 17036 2", "N P"}},
        {"a sharp small radius", with({{1179, "т P L - 0 0 100 50 R 12"}}), {"P P 0 0"}},
        {"a side too short", with({{1179, "т P L - 0 0 100 11"}}), {"E 17035 2"}},
        {"a circle", with({{1180, "т P L - 0 0 100"}}),
         {"P P 0 0", "P Pт1 50 0", "P Pт2 0 -50", "P Pт4 0 50", "O L 0 50", "O Lт1 0 -50", "N E"}},
        {"a circle by a dash", with({{1180, "т P L - 0 0 100 - E"}}), {"P Pт2 0 -50", "D E [P]"}},
        {"an ellipse piece", with({{1180, "т P L B 0 0 100 60 E"}}),
         {"P Pт2 100 -30", "D E ContourDraft/KindBorder[Pт1 Lт1 Pт2 Lт1 Pт3 L Pт4 L |] ; PointDraft/KindFixedPoint[P]"}},
        // Each half of a circle of radius 500: 15 points δ = π/14 apart between its ends and their guides.
        {"a large circle's halves", with({{1180, "т P L - 0 0 1000"}}),
         {"K L 17", "K Lт1 17", "O L 0 500", "O L 353.553 353.553 0.5", "O Lт1 0 -500", "G L 1570.8 1", "G Lт1 1570.8 1"}},
        {"an ellipse too small", with({{1180, "т P L - 0 0 23"}}), {"E 17048 2"}},
        {"a negative height", with({{1180, "т P L - 0 0 100 -30"}}), {"E 17048 2"}},
    });
}

// A rectangle of two halves, M1 M2 the fold between them.
const Rows kHalves = {{1000, kSheet},       {1111, "A - 0 0"},     {1111, "M1 - 50 0"},  {1111, "B - 100 0"},
                      {1111, "C - 100 100"}, {1111, "M2 - 50 100"}, {1111, "E - 0 100"},  {1002, "a1 A M1"},
                      {1002, "a2 M1 B"},     {1002, "b B C"},       {1002, "c1 C M2"},    {1002, "c2 M2 E"},
                      {1002, "e E A"},       {1111, "M3 - 50.5 0"},
                      {1026, "Q A e E c2 M2 c1 C b B a2 M1 a1"}};

// Pieces opened along folds.
TEST_F(OperatorRowsTest, PieceOpenings)
{
    const auto with = [](const Rows& more) { return Joined(kHalves, more); };
    RunExamples({
        {"parallel", with({{1082, "Q M1 10 0 M2 10 0 о"}}),
         {"P B 105 0", "P A -5 0", "P C 105 100", "D Q [A e E c2 M2 c1 C b B a2 M1 a1 |]"}},
        {"conic", with({{1082, "Q M1 0 0 M2 20 0 о"}}),
         {"P M1 50 0", "D Q [A e E c2 M2о2 c2о4 M2о3 c1 C", "O c2о4 40.02 99.5", "O c2о4 59.98 99.5", "B c2о4"}},
        {"by an angle", with({{1082, "Q M1 *30 0 M2 0 0 о"}}),
         {"P M2 50 100", "D Q B a2 M1о2 a2о4 M1о3 a1 |]", "O a2о4 78.47 4.14", "O a2о4 21.53 4.14"}},
        {"an angle against an amount", with({{1082, "Q M1 *30 0 M2 0.001 0 о"}}), {"E 5050 15"}},
        {"an angle against a hair", with({{1082, "Q M1 *30 0 M2 0.00005 0 о"}}), {"D Q M1о2 a2о4 M1о3"}},
        {"opposite signs", with({{1082, "Q M1 5 0 M2 -5 0 о"}}), {"E 5051 15"}},
        {"negative", with({{1082, "Q M1 0 0 M2 -5 0 о"}}), {"D Q [A e E c2 M2 c1 C b B a2 M1 a1 |]", "P M1 50 0"}},
        {"too short", with({{1082, "Q M1 10 0 M3 10 0 о"}}), {"E 5040 15"}},
        {"a template twice", with({{1082, "Q M1 10 0 M2 10 0 о M1 10 0 M2 10 0 о"}}), {"E 5207 15"}},
        {"the fold line kept", with({{1142, "Q 1 M1 10 0 M2 10 0 о"}}), {"D Q ; ContourDraft/KindMark1[M1 M1о2 M2 |]", "L M1о2 50 0 50 100"}},
        {"all lines kept", with({{1142, "Q 3 M1 10 0 M2 10 0 о"}}),
         {"D Q ; ContourDraft/KindMark1[M1 M1о2 M2 |] ; ContourDraft/KindMark1[M1 M1о3 M2 |] ; ContourDraft/KindMark1[M1 M1о4 M2 |]"}},
        {"smooth ends", with({{1082, "Q M1 100 1 M2 100 1 о"}}),
         {"D Q [A e E c2 M2о5 c2о7 M2о6 c1 C b B a2 M1о2 a2о4 M1о3 a1 |]", "K a2о4 4", "K c2о7 4", "P B 150 0"}},
    });
}


// Marking lines and punctures on a piece.
TEST_F(OperatorRowsTest, MarkingLinesAndPunctures)
{
    const Rows lines = {{1111, "H1 - 0 12"},   {1111, "H2 - 100 12"},   {1002, "h H1 H2"},
                        {1111, "J1 - 0 12.01"}, {1111, "J2 - 100 12.01"}, {1002, "j J1 J2"}};
    const auto with = [&lines](const Rows& more) { return WithTriangle(Joined(lines, more)); };
    RunExamples({
        {"a marking line", with({{1064, "D -1 A ab B bc C"}}), {"D D ; ContourDraft/KindMark-2[A ab B bc C |]"}},
        {"style -4", with({{1064, "D -4 A ab B"}}), {"D D KindMark-5[A ab B |]"}},
        {"style -5", with({{1064, "D -5 A ab B"}}), {"D D KindMark1[A ab B |]"}},
        {"style 0", with({{1064, "D 0 A ab B"}}), {"D D KindMark1[A ab B |]"}},
        {"style 7", with({{1064, "D 7 A ab B"}}), {"D D KindMark7[A ab B |]"}},
        {"a line at the near distance", with({{1064, "D 0 A h H2"}}), {"D D KindMark1[A h H2 |]"}},
        {"a line farther", with({{1064, "D 0 A j J2"}}), {"E 5044 19", "DN D KindMark"}},
        {"a point off its line", with({{1064, "D 0 A ab C"}}), {"E 5031 19"}},
        {"doubling back", with({{1064, "D 0 A ab B ab A"}}), {"E 5033 19"}},
        {"punctures", with({{1065, "D M F"}, {1117, "D B"}}),
         {"D D ; PointDraft/KindCross[M] ; PointDraft/KindCross[F] ; PointDraft/KindMarkCross[B]"}},
        {"a puncture twice", with({{1065, "D M F M"}}), {"E 5207 19", "DN D KindCross"}},
    });
}


// Inscriptions, annotations, matchings, coupons and labels on pieces; signs
// on the draft.
TEST_F(OperatorRowsTest, InscriptionsAndMatchings)
{
    const Rows second = {{1174, "D +к 0 200 D2"}};
    const auto with = [&second](const Rows& more) { return WithTriangle(Joined(second, more)); };
    RunExamples({
        {"inscriptions", with({{1068, "D 0 A B верх 1 C A низ 00 A C x нет B C y"}}),
         {"D D VectorDraft/KindInscription(верх 0)[A B] ; VectorDraft/KindInscription(низ 1)[C A] ; "
          "VectorDraft/KindInscription(x 1)[A C] ; VectorDraft/KindInscription(y 1)[B C]"}},
        {"a short inscription line", with({{1111, "Q - 5 5"}, {1068, "D 0 A Q t"}}), {"E 5211 15"}},
        {"the later annotation", with({{1069, "D A B"}, {1069, "D A C"}}),
         {"D D VectorDraft/KindAnnotation[A C]", "DN D KindAnnotation[A B]"}},
        {"matchings", with({{1070, "D 1 A B 2 A C"}}), {"D D VectorDraft/KindMatching(1)[A B] ; VectorDraft/KindMatching(2)[A C]"}},
        {"a matching number again", with({{1070, "D 1 A B 1.0 A C"}}), {"E 5063 14", "DN D KindMatching"}},
        {"a matching number of an earlier row", with({{1070, "D 1 A B"}, {1070, "D 1 A C"}}), {"E 5063 15", "D D KindMatching(1)[A B]"}},
        {"a matching number twice", with({{1070, "D 1 A B 1 A C"}}), {"E 5063 14"}},
        {"coupons", with({{1136, "5 1 D A D2 Aк"}, {1136, "5 2 D B"}}),
         {"D D VectorDraft/KindCoupon(5 1)[A] ; VectorDraft/KindCoupon(5 2)[B]", "D D2 KindCoupon(5 1)[Aк]"}},
        {"a coupon point again", with({{1136, "5 1 D A"}, {1136, "5 1 D B"}}), {"E 5077 15"}},
        {"a coupon piece twice", with({{1136, "5 1 D A D B"}}), {"E 5207 14"}},
        {"labels", with({{1147, "метка 90 D 0 D2 1:-1"}}),
         {"D D VectorInternalDraft/KindInscription(метка 0)(50.00 50.00 50.00 1050.00)",
          "D D2 VectorInternalDraft/KindInscription(метка 0)(100.00 200.00 100.00 1200.00)"}},
        {"a label piece twice", with({{1147, "м 0 D 0 D 1"}}), {"E 5207 14"}},
        {"a sign", with({{1138, "n A(x;y) 10 20 0 текст B C"}}), {"X n", "F n 10 20"}},
        {"a sign without attached objects", with({{1138, "n A 10 20 0 текст"}}), {"N n"}},
    });
}


// Fixed points, symmetric cuts, bend points, unfolding and stretching.
TEST_F(OperatorRowsTest, PiecePointsFoldsAndStretching)
{
    const Rows lines = {{1111, "L1 - -50 0"}, {1111, "L2 - 150 0"}, {1002, "lx L1 L2"},
                        {1111, "Z - 600 500"}, {1002, "lz F Z"}};
    const auto with = [&lines](const Rows& more) { return WithTriangle(Joined(lines, more)); };
    // The left half of a rectangle run clockwise, its fold f the last line.
    const Rows half = {{1000, kSheet},    {1111, "A - 0 0"},    {1111, "M1 - 50 0"}, {1111, "M2 - 50 100"},
                       {1111, "E - 0 100"}, {1002, "a1 A M1"},  {1002, "f M1 M2"},   {1002, "c2 M2 E"},
                       {1002, "e E A"},    {1026, "H M1 a1 A e E c2 M2 f"}};
    const auto unfold = [&half](const Rows& more) { return Joined(half, more); };
    RunExamples({
        {"the later fixed point", with({{1072, "D B"}, {1072, "D C"}}),
         {"D D PointDraft/KindFixedPoint[C]", "DN D KindFixedPoint[A]", "DN D KindFixedPoint[B]"}},
        {"a cut after bends", with({{1073, "D A"}, {1131, "D B C"}}),
         {"D D PointDraft/KindStartCutPoint[B] ; PointDraft/KindStartCutPoint[C]", "DN D KindBendPoint"}},
        {"bends after a cut", with({{1131, "D B C"}, {1073, "D A"}}),
         {"D D PointDraft/KindStartCutPoint[B] ; PointDraft/KindStartCutPoint[C] ; PointDraft/KindBendPoint[A]"}},
        {"bends by a line", with({{1073, "D lx"}}), {"D D PointDraft/KindBendPoint[A] ; PointDraft/KindBendPoint[B]"}},
        {"a line off the outline", with({{1073, "D lz"}}), {"E 16971 18"}},
        {"the same cut point twice", with({{1131, "D B B"}}), {"E 5070 18"}},
        {"a cut point off the outline", with({{1131, "D M"}}), {"E 5206 18"}},
        {"unfolded at a point", unfold({{1085, "H M1 +р"}}),
         {"D H ContourDraft/KindBorder[M1 a1 A e E c2 M2 c2р Eр eр Aр a1р |]", "P Aр 100 0", "P Eр 100 100",
          "D H PointDraft/KindStartCutPoint[M1]"}},
        {"unfolded by a line", unfold({{1085, "H f +р"}}),
         {"P Aр 100 0", "D H ContourDraft/KindBorder[M1 a1 A e E c2 M2 c2р Eр eр Aр a1р |]", "D H KindStartCutPoint[M1]"}},
        {"the sheet stretched", with({{1077, "10 0"}}), {"P B 110 0", "P C 0 100", "P F 550 500"}},
        {"pieces sharing points", with({{1026, "D3 A ab B bc C ca"}, {1077, "10 0 D D3"}}),
         {"P B 110 0", "P F 500 500"}},
        {"collapsed", with({{1077, "-100 0 D"}}), {"P B 0 0", "P C 0 100"}},
        {"a piece twice", with({{1077, "10 0 D D"}}), {"E 5207 18"}},
    });
}


// Contours changed, points put into them, parallels to them and pieces of a
// rectangle.
TEST_F(OperatorRowsTest, ContourEditing)
{
    const Rows more = {{1111, "W - 50 -50"}, {1002, "aw A W"},       {1002, "wb W B"},     {1111, "V - -50 -50"},
                       {1002, "cv C V"},     {1002, "vb V B"},       {1111, "N3 - 0 50"},  {1111, "N4 - 50 6"},
                       {1111, "L1 - -50 0"}, {1111, "L2 - 150 0"},   {1002, "lx L1 L2"}};
    const auto with = [&more](const Rows& rows) { return WithTriangle(Joined(more, rows)); };
    RunExamples({
        {"a stretch replaced", with({{1080, "D A aw W wb B"}}),
         {"D D ContourDraft/KindBorder[A aw W wb B bc C ca |] ; PointDraft/KindFixedPoint[A]"}},
        {"the fixed point moved to the start", with({{1080, "D C cv V vb B"}}),
         {"D D ContourDraft/KindBorder[C cv V vb B bc |] ; PointDraft/KindFixedPoint[C]"}},
        {"a start off the contours", with({{1080, "D M aw W"}}), {"E 5212 24"}},
        {"a line missing its point", with({{1080, "D A wb B"}}), {"E 5044 24"}},
        {"an end off the contours", with({{1080, "D A aw W"}}), {"E 5212 24", "D D [A ab B bc C ca |]"}},
        {"a point put in", with({{1078, "D A M"}}), {"D D ContourDraft/KindBorder[A ab M ab B bc C ca |]"}},
        {"after the last point", with({{1078, "D C N3"}}), {"D D ContourDraft/KindBorder[A ab B bc C ca N3 ca |]"}},
        {"half the near distance off", with({{1078, "D A N4"}}), {"D D [A ab N4 ab B"}},
        {"a point of the contour", with({{1078, "D A B"}}), {"E 5217 24"}},
        {"a point off the line", with({{1078, "D A N2"}}), {"E 5031 24"}},
        {"after the end of a marking line", with({{1064, "D 0 L1 lx L2"}, {1078, "D L2 M"}}), {"E 5218 25"}},
        {"a parallel", with({{1108, "D п 10 A B"}}), {"L abп 0 10 100 10", "P Aп 0 10", "D D [A ab B bc C ca |]"}},
        {"a growing parallel", with({{1108, "D п 10:20 A B"}}), {"O abп 0 10", "O abп 100 20"}},
        {"a parallel all round", with({{1108, "D п 10 A A"}}),
         {"L abп 0 10 75.86 10", "L bcп 75.86 10 10 75.86", "L caп 10 75.86 10 0"}},
        {"a parallel off the outline", with({{1108, "D п 10 M B"}}), {"E 5205 24"}},
        {"a rectangle", with({{1109, "0 0 100 50 P1 P2 P3 P4 R1 R2 R3 R4"}}),
         {"P P1 0 0", "P P2 100 0", "P P3 100 50", "P P4 0 50", "L R1 0 0 100 0", "L R4 0 50 0 0"}},
        {"a rectangle piece", with({{1109, "0 0 100 50 P1 P2 P3 P4 R1 R2 R3 R4 Р"}}),
         {"D Р ContourDraft/KindBorder[P1 R4 P4 R3 P3 R2 P2 R1 |]"}},
    });
}


// Grain directions by angle and height notches.
TEST_F(OperatorRowsTest, GrainDirectionsAndHeightNotches)
{
    const Rows second = {{1174, "D +к 0 200 D2"}};
    const auto with = [&second](const Rows& more) { return WithTriangle(Joined(second, more)); };
    RunExamples({
        {"one angle", with({{1169, "D 90"}}), {"D D grain=1(90) "}},
        {"two angles", with({{1169, "D 90:270"}}), {"D D grain=2(90 270) "}},
        {"a right turn", with({{1169, "D 0:[+]"}}), {"D D grain=2(0 90) "}},
        {"a left turn", with({{1169, "D 0:-"}}), {"D D grain=2(0 -90) "}},
        {"the same angle twice", with({{1169, "D 90:90"}}), {"D D grain=1(90) "}},
        {"a deviation", with({{1169, "D 90 5"}}), {"D D dev=0.05 ", "D D grain=1(90) "}},
        {"a free deviation", with({{1169, "D 90:270 *"}}), {"D D dev=-1000 ", "D D grain=1(90) "}},
        {"the deviation kept", with({{1169, "D 90 5"}, {1169, "D 45"}}), {"D D dev=0.05 ", "D D grain=1(45) "}},
        {"pieces by one angle", with({{1040, "D 5"}, {1118, "30 D D2"}}),
         {"D D dev=0.05 ", "D D grain=1(30) ", "D D2 dev=0 ", "D D2 grain=1(30) "}},
        {"a piece twice", with({{1118, "30 D D"}}), {"E 5207 14"}},
    });
}


// Elements taken off a piece, all of a family or those at the points named.
TEST_F(OperatorRowsTest, RemovingPieceElements)
{
    const Rows elements = {{1065, "D M"},         {1065, "D M G"},     {1117, "D F"},      {1038, "D M N B(F)"},
                           {1064, "D 0 A ab B"},  {1064, "D 0 B bc C"}, {1037, "D A C"},   {1069, "D A B"},
                           {1068, "D 0 A C t"},   {1070, "D 1 C B"},   {1147, "м 0 D 0"}, {1136, "5 1 D A"}};
    const auto with = [&elements](const Rows& more) { return WithTriangle(Joined(elements, more)); };
    const int at = int(kTriangle.size() + 1 + elements.size());
    const auto refused = [at](int id) { return QStringLiteral("E %1 %2").arg(id).arg(at); };
    RunExamples({
        {"all punctures", with({{1086, "D"}}), {"DN D KindCross", "DN D KindMarkCross", "D D | M N B>F(-1)]"}},
        {"punctures at a point", with({{1086, "D M"}}), {"DN D KindCross[M]", "D D KindCross[G]", "D D KindMarkCross[F]"}},
        {"no puncture there", with({{1086, "D A"}}), {refused(5055)}},
        {"a point of two marking lines", with({{1106, "D B"}}), {"DN D KindMark1"}},
        {"a slant notch by its direction", with({{1107, "D F"}}), {"D D | M N]"}},
        {"all notches", with({{1107, "D"}}), {"D D [A ab B bc C ca |]"}},
        {"no notch there", with({{1107, "D C"}}), {refused(5065)}},
        {"a grain line", with({{1130, "D A"}}), {"DN D KindBaseLine"}},
        {"no grain line there", with({{1130, "D B"}}), {refused(5071)}},
        {"service lines at a point", with({{1135, "D A"}}),
         {"DN D KindAnnotation", "DN D KindInscription(t", "D D KindMatching(1)[C B]"}},
        {"no service line there", with({{1135, "D M"}}), {refused(5076)}},
        {"all punctures only", with({{1163, "D НАКОЛЫ"}}), {"DN D KindCross", "D D KindBaseLine", "D D KindMark1"}},
        {"everything", with({{1163, "D ВСЕ"}}),
         {"D D grain=0 ; ContourDraft/KindBorder[A ab B bc C ca |] ; VectorDraft/KindCoupon(5 1)[A]"}},
        {"everything at a puncture", with({{1163, "D ВСЕ G"}}), {refused(5065)}},
        {"an unknown family", with({{1163, "D 9 M"}}), {"D D KindCross[M]", "D D | M N B>F(-1)]"}},
        {"a point twice", with({{1163, "D НАКОЛЫ M M"}}), {refused(5207)}},
        {"a grain line by its end", with({{1130, "D C"}}), {"DN D KindBaseLine"}},
        {"service lines by their ends", with({{1135, "D B"}}),
         {"DN D KindAnnotation", "DN D KindMatching", "D D KindInscription(t 0)[A C]"}},
        {"a marking line by its last point", with({{1106, "D C"}}), {"D D KindMark1[A ab B |]", "DN D [B bc C |]"}},
        {"the fixed point", with({{1163, "D БАЗОВУЮ_ТОЧКУ A"}}), {"DN D KindFixedPoint"}},
        {"no fixed point there", with({{1163, "D БАЗОВУЮ_ТОЧКУ B"}}), {refused(16967)}},
    });
}


// Planes and surfaces in a scene, the active surface, and where lines and
// surfaces meet.
TEST_F(OperatorRowsTest, PlanesAndSurfaces)
{
    const Rows base = {{1000, kSheet},     {1088, "С 1000"},  {1089, "o 0 0 0"},  {1089, "z 0 0 100"},
                       {1090, "ax o z"},    {1089, "p 100 0 0"}, {1090, "s o p"},  {1089, "b 10 20 30"},
                       {1089, "q 0 100 0"}, {1090, "sq o q"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"a plane parallel to XY", with({{1101, "pl b 100"}}), {"PL pl 10 20 30 11 20 30", "AS pl"}},
        {"a plane parallel to YZ", with({{1103, "pl b 100"}}), {"PL pl 10 20 30 10 21 30"}},
        {"a plane parallel to XZ", with({{1102, "pl b 100"}}), {"PL pl 10 20 30 11 20 30"}},
        {"a plane by three points", with({{1098, "pl o z p 100"}}), {"PL pl 0 0 0 0 0 1", "AS pl"}},
        {"points on the active plane", with({{1101, "pl b 100"}, {1103, "pl2 b 100"}, {1111, "T - 5 5"}}),
         {"SF T pl2", "AS pl2"}},
        {"activated", with({{1101, "pl b 100"}, {1103, "pl2 b 100"}, {1099, "pl"}, {1111, "T - 5 5"}}),
         {"SF T pl", "AS pl"}},
        {"not on a scene", with({{1101, "pl b 100"}, {1000, "Л2 2000 2000"}, {1101, "pl2 b 100"}}),
         {"E 5060 12", "N pl2"}},
        {"a line through a plane", with({{1101, "pl b 100"}, {1132, "ip ax pl 0"}}), {"P3 ip 0 0 30"}},
        {"a line along a plane", with({{1101, "pl b 100"}, {1132, "ip s pl"}}), {"E 5200 11"}},
        {"projected", with({{1101, "pl0 o 100"}, {1101, "pl b 100"}, {1133, "pr b pl0"}}),
         {"P pr 10 20", "SF pr pl0", "AS pl"}},
        {"two planes meeting", with({{1101, "pl b 100"}, {1102, "plx b 100"}, {1134, "il pl plx is1 is2"}}),
         {"X il", "X is1", "X is2"}},
        {"a blend", with({{1127, "sf s sq 5 5"}}), {"X sf", "AS sf"}},
        {"a blend cut by a plane point", with({{1111, "T - 5 5"}, {1127, "sf s(o;T) sq 5 5"}}), {"E 5005 11"}},
    });
}

// A step back over a plane's row gives back the surface that was active
// before it.
TEST_F(OperatorRowsTest, SteppingBackOverAPlane)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet},
                                 {1088, "С 1000"},
                                 {1089, "b 10 20 30"},
                                 {1101, "pl b 100"},
                                 {1103, "pl2 b 100"},
                                 {1111, "T - 5 5"},
                                 {0, QString()}});
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 6) << Messages().toStdString();
    const BYTE* second = Draft().FindObject(QStringLiteral("pl2"))->GetRecord();
    const BYTE* first = Draft().FindObject(QStringLiteral("pl"))->GetRecord();
    EXPECT_EQ(Draft().GetSurfaceRecord(), second);
    Press(Qt::Key_F9);
    Press(Qt::Key_F9);
    EXPECT_EQ(Draft().GetSurfaceRecord(), first);
    Press(Qt::Key_F9);
    EXPECT_EQ(Draft().GetSurfaceRecord(), nullptr);
    Press(Qt::Key_F10);
    Press(Qt::Key_F10);
    EXPECT_EQ(Draft().GetSurfaceRecord(), Draft().FindObject(QStringLiteral("pl2"))->GetRecord());
}


// "Делать первую точку контура базовой" of the document's additional
// properties: switched off, the next run makes pieces without the fixed
// point, also after a save and reopening; switched on again, with it.
TEST_F(OperatorRowsTest, FirstPointBaseFollowsTheDocumentOption)
{
    SetRows(m_doc->m_algorithm, WithTriangle({{0, QString()}}));
    auto pieceAfterARun = [this] {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        auto* piece = dynamic_cast<CICDetalDraft*>(Draft().FindObject(QStringLiteral("D")));
        return piece != nullptr ? PiecePrint(Draft(), piece) : QStringLiteral("none");
    };
    auto setOption = [this](bool on) {
        ModalSteps steps;
        steps.Answer<CDlgDocPropertiesCreator>([](CDlgDocPropertiesCreator* properties) {
            QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("4654")), Qt::LeftButton);
            QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        steps.Answer<CICDlgDocPropertiesCreatorAdd>([on](CICDlgDocPropertiesCreatorAdd* more) {
            for (QCheckBox* box : more->findChildren<QCheckBox*>())
                if (box->text() == QStringLiteral("Делать первую точку контура базовой") && box->isChecked() != on)
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            QTest::mouseClick(more->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        m_app->MainFrame()->MenuCommand(32921)->trigger();
    };
    EXPECT_TRUE(pieceAfterARun().contains(QStringLiteral("KindFixedPoint[A]")));
    setOption(false);
    EXPECT_FALSE(pieceAfterARun().contains(QStringLiteral("KindFixedPoint")));
    const QString path = m_tmp.filePath(QStringLiteral("option.cnstr"));
    ASSERT_TRUE(m_doc->SaveAs(path));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    m_doc = m_app->OpenDocument(path);
    ASSERT_NE(m_doc, nullptr);
    EXPECT_FALSE(pieceAfterARun().contains(QStringLiteral("KindFixedPoint")));
    setOption(true);
    EXPECT_TRUE(pieceAfterARun().contains(QStringLiteral("KindFixedPoint[A]")));
}


// "Шаблон имен" shows its prefixes in the main window's name boxes, which
// then cannot be edited; a step back shows the earlier ones again; "-"
// clears both and gives the boxes back. "Перейти на лист"
// makes the other sheet current, and a step back the first again.
TEST_F(OperatorRowsTest, NameTemplatesAndSheetChangesShowAndStepBack)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet},
                                 {1144, "тк лк"},
                                 {1000, "Л2 500 500"},
                                 {1046, "Л"},
                                 {1144, "- -"},
                                 {0, QString()}});
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 5) << Messages().toStdString();
    QComboBox* points = m_app->MainFrame()->MaskBox(CMainFrame::PointMask);
    QComboBox* lines = m_app->MainFrame()->MaskBox(CMainFrame::LineMask);
    ASSERT_TRUE(points != nullptr && lines != nullptr);
    EXPECT_EQ(Draft().GetPointNamePrefix(), QString());
    EXPECT_EQ(Draft().GetLineNamePrefix(), QString());
    // Without a prefix of the draft the boxes offer the masks again.
    EXPECT_TRUE(points->isEnabled());
    EXPECT_TRUE(lines->isEnabled());
    EXPECT_NE(points->currentText(), QStringLiteral("тк"));
    EXPECT_EQ(static_cast<CICDraftObject*>(Draft().GetCurrentSheet()), Draft().FindObject(QStringLiteral("Л")));
    Press(Qt::Key_F9);
    EXPECT_EQ(Draft().GetPointNamePrefix(), QStringLiteral("тк"));
    EXPECT_EQ(points->currentText(), QStringLiteral("тк"));
    EXPECT_EQ(lines->currentText(), QStringLiteral("лк"));
    EXPECT_FALSE(points->isEnabled());
    Press(Qt::Key_F9);
    EXPECT_EQ(static_cast<CICDraftObject*>(Draft().GetCurrentSheet()), Draft().FindObject(QStringLiteral("Л2")));
    Press(Qt::Key_F9);
    Press(Qt::Key_F9);
    EXPECT_EQ(static_cast<CICDraftObject*>(Draft().GetCurrentSheet()), Draft().FindObject(QStringLiteral("Л")));
    EXPECT_EQ(Draft().GetPointNamePrefix(), QString());
    EXPECT_TRUE(points->isEnabled());
    EXPECT_NE(points->currentText(), QStringLiteral("тк"));
}


// Lengths that the piece operators read, in centimetres.
TEST_F(OperatorRowsInCentimetresTest, PieceLengthsAreScaled)
{
    const Rows base = {{1000, "Л 20 20"},  {1111, "A - 0 0"},   {1111, "B - 1 0"},  {1111, "C - 0 1"},
                       {1002, "ab A B"},    {1002, "bc B C"},    {1002, "ca C A"},   {1111, "M - 0.5 0"},
                       {1026, "D A ab B bc C ca"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"a slant notch's length", with({{1038, "D M(C;0.05)"}}), {"D D | M>C(5)]"}},
        {"a slant notch pair's length", with({{1039, "D M C(0.05)"}}), {"D D | M>C(5)]"}},
        {"the repeat's alignment", with({{1041, "D 10 20 30 40 0.15"}}), {"D D rap=0.1/0.2/0.3/0.4/15"}},
        {"a seam allowance", with({{1063, "D ш 0 A 0.1 B 0.1 C 0.1 A"}}), {"P Aш 10 10"}},
        {"a rectangle's radius", with({{1179, "т P L - 0 0 1 0.5 R 0.2"}}), {"P P 20 0", "P Pт5 100 50"}},
        {"a parallel to a piece", with({{1108, "D п 0.1 A B"}}), {"L abп 0 10 100 10"}},
    });
}


// A negative opening closes its ends at the crossing of their lines unless
// the setting "UseBadNegativePleat" lets a kept opening line shape them by
// their types; the setting is read at the next run.
TEST_F(OperatorRowsTest, NegativeOpeningsFollowTheSetting)
{
    Rows rows = kHalves;
    rows.push_back({1142, "Q 1 M1 0 0 M2 -30 0 о"});
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    const int before = m_params->m_bUseBadNegativePleat;
    QStringList prints;
    for (const int bad : {0, 1, 0}) {
        m_params->m_bUseBadNegativePleat = bad;
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        auto* piece = dynamic_cast<CICDetalDraft*>(Draft().FindObject(QStringLiteral("Q")));
        ASSERT_NE(piece, nullptr);
        prints << PiecePrint(Draft(), piece);
    }
    m_params->m_bUseBadNegativePleat = before;
    EXPECT_TRUE(prints[0].contains(QStringLiteral("c2 M2о2 c1"))) << prints[0].toStdString();
    EXPECT_TRUE(prints[1].contains(QStringLiteral("c2 M2о2 c2о4 M2о3 c1"))) << prints[1].toStdString();
    EXPECT_EQ(prints[2], prints[0]);
}

// Seam allowances walked along the outline.
TEST_F(OperatorRowsTest, SeamAllowance)
{
    RunExamples({
        {"the border replaced", WithTriangle({{1063, "D ш 0 A 10 B 10 C 10 A"}}), {"D D ; ContourDraft/KindBorder[Aш abш"}},
        {"the old border kept", WithTriangle({{1063, "D ш 1 A 10 B 10 C 10 A"}}),
         {"D D ; ContourDraft/KindBorder[Aш abш", "D D ContourDraft/KindMark-1[A ab B bc C ca A |]"}},
        {"the allowance as a line", WithTriangle({{1063, "D ш -1 A 10 B 10 C 10 A"}}),
         {"D D ; ContourDraft/KindBorder[A ab B bc C ca |]", "D D ContourDraft/KindMark-1[Aш abш"}},
        {"a point off the outline", WithTriangle({{1063, "D ш 0 F 10 B 10 C 10 A"}}), {"E 5205 13"}},
        {"a covered point", WithTriangle({{1063, "D ш 0 A 10 C 10 B 10 A"}}), {"E 5024 13"}},
        {"a cut without its direction", WithTriangle({{1063, "D ш 0 A 10 B(c;23) 10 C 10 A"}}), {"E 5079 13"}},
        {"a corner that cannot be formed", WithTriangle({{1063, "D ш 0 A 10 B 10 C 10 A(c;12)"}}),
         {"E 5027 13", "N Aш", "D D ; ContourDraft/KindBorder[A ab B bc C ca |]"}},
    });
}

// The plane geometry's edge cases as rows reach them: a segment of no
// length, one too short to lengthen, a straight angle's bisector, circles
// that touch, lie inside or share a centre, a point at a circle's centre,
// a segment that meets a circle beyond its ends, lines to a point far away,
// a circle turned, a quarter arc lengthened at either end.
TEST_F(OperatorRowsTest, PlaneGeometryEdges)
{
    const Rows base = {{1000, kSheet},       {1111, "A - 0 0"},    {1111, "A2 - 0 0"},  {1111, "B - 100 0"},
                       {1111, "Q - 30 40"},  {1002, "z A A2"},     {1002, "s A B"},     {1111, "C - 500 0"},
                       {1003, "k C 10"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"along a segment of no length", with({{1007, "T z A 10"}}), {"P T 0 0"}},
        {"a segment of no length lengthened", with({{1012, "z 10 E"}}), {"L z 0 0 0 0"}},
        {"a segment of no length crossed", with({{1008, "X z s"}}), {"E 5200 9"}},
        {"projected onto a segment of no length", with({{1005, "F Q z"}}), {"P F 0 0"}},
        {"a segment shorter than one unit lengthened",
         with({{1111, "H - 0.5 0"}, {1002, "h A H"}, {1012, "h 10 E"}}), {"L h 0 0 0.5 0"}},
        {"a straight angle's bisector", with({{1111, "W - -100 0"}, {1015, "b B A W"}}), {"U b", "O b 0 100"}},
        {"circles that touch",
         with({{1111, "O1 - 0 0"}, {1111, "O2 - 20 0"}, {1009, "X1 O1 10 O2 10 1"}, {1009, "X2 O1 10 O2 10 2"}}),
         {"P X1 10 0", "P X2 10 0"}},
        {"a circle inside another", with({{1111, "O1 - 0 0"}, {1111, "O2 - 5 0"}, {1009, "X O1 10 O2 2"}}),
         {"E 5200 11"}},
        {"circles about one centre", with({{1009, "X A 10 A2 20"}}), {"E 5200 9"}},
        {"a tangent from the centre", with({{1003, "K C 100"}, {1053, "t C K +"}}), {"E 5203 10", "N t"}},
        {"projected from the centre", with({{1005, "F C k"}}), {"P F 510 0"}},
        {"a segment meets a circle beyond its ends",
         with({{1111, "S1 - -20 0"}, {1111, "S2 - -15 0"}, {1002, "sg S1 S2"}, {1003, "kc A 10"},
               {1008, "X1 sg kc 1"}, {1008, "X2 sg kc 2"}}),
         {"P X1 -10 0", "P X2 10 0"}},
        {"lines to a point far away",
         with({{1111, "F - 10000000000*10000000000 0"}, {1002, "f A F"}, {1007, "T f A 10"},
               {1004, "sf A Q F"}, {1007, "T2 sf F 10"}, {1111, "V1 - 50 -10"}, {1111, "V2 - 50 10"},
               {1002, "v V1 V2"}, {1008, "X f v"}}),
         {"P T 10 0", "X T2", "P X 50 0"}},
        {"a circle turned", with({{1024, "A 60 k"}}), {"R k 10", "G k 62.8319", "O k 260 433.0127"}},
        {"a quarter arc lengthened at its end",
         with({{1111, "R1 - 1000 0"}, {1111, "R2 - 707.10678 707.10678"}, {1111, "R3 - 0 1000"},
               {1061, "d R1 R2 R3"}, {1012, "d 1570.79633 E"}}),
         {"T d 0 3.14159", "P E -1000 0"}},
        {"a quarter arc lengthened at its start",
         with({{1111, "R1 - 1000 0"}, {1111, "R2 - 707.10678 707.10678"}, {1111, "R3 - 0 1000"},
               {1061, "d R1 R2 R3"}, {1012, "d -1570.79633 E"}}),
         {"T d 4.71239 1.5708", "P E 0 -1000"}},
    });
}

// Smooth lines at the kernel's fixed distances: a lengthening or a cut
// merges nodes nearer than 12 units whatever the draft's near distance,
// which the operators' own checks follow; a lengthening by more than the
// merge distance adds a node, one by less does not; a cut at the line's
// own ends changes nothing; a parallel keeps the nodes; a straight line
// cannot be shortened by bending.
TEST_F(OperatorRowsTest, SmoothLineEdges)
{
    const Rows base = {{1000, kSheet},        {1111, "S1 - 0 300"}, {1111, "S2 - 50 350"}, {1111, "S3 - 100 300"},
                       {1004, "sp S1 S2 S3"}, {1111, "A - 0 0"},    {1111, "B - 1000 0"},  {1002, "s A B"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"lengthened past two nodes nearer than the merge distance",
         with({{1111, "N1 - 0 100"}, {1111, "N2 - 10 100"}, {1004, "sm N1 N2"}, {1012, "sm 20 E"}}),
         {"K sm 2", "L sm 0 100 30 100", "P E 30 100"}},
        {"cut in a run of close nodes",
         with({{1111, "N1 - 0 100"}, {1111, "N2 - 10 100"}, {1111, "N3 - 20 100"}, {1111, "N4 - 30 100"},
               {1111, "N5 - 40 100"}, {1004, "sm N1 N2 N3 N4 N5"}, {1010, "sm N1 N4"}}),
         {"K sm 3", "L sm 0 100 30 100"}},
        {"lengthened by more than the merge distance", with({{1012, "sp 20 E"}}), {"K sp 4", "X E"}},
        {"lengthened by less", with({{1012, "sp 10 E"}}), {"K sp 3", "X E", "L sp 0 300 100 300"}},
        {"cut at its own ends", with({{1010, "sp S1 S3"}}), {"K sp 3", "L sp 0 300 100 300"}},
        {"a parallel of a straight smooth line",
         with({{1111, "H1 - 0 500"}, {1111, "H2 - 500 500"}, {1111, "H3 - 1000 500"}, {1004, "hh H1 H2 H3"},
               {1014, "ph hh 10"}}),
         {"K ph 5", "L ph 0 510 1000 510", "O ph 500 510"}},
        {"a straight line shortened by bending", with({{1066, "s(Д) -30"}}), {"E 5204 8", "L s 0 0 1000 0"}},
        // A whole turn puts the nodes back and merges none, also the second time.
        {"a smooth line of close nodes turned by a whole turn twice",
         with({{1111, "N1 - 0 100"}, {1111, "N2 - 10 100"}, {1111, "N3 - 20 110"}, {1004, "sm N1 N2 N3"},
               {1024, "N1 360 sm"}, {1024, "N1 360 sm"}, {1024, "S1 360 sp"}}),
         {"K sm 3", "L sm 0 100 20 110", "O sm 10 100", "K sp 3", "L sp 0 300 100 300", "O sp 50 350"}},
        {"a smooth line turned by a half turn", with({{1024, "S1 180 sp"}}),
         {"K sp 3", "L sp 0 300 -100 300", "O sp -50 250"}},
        // Projections onto smooth lines: next to a node, beside a long
        // straight one, and past its end: at most one step along its
        // continuation.
        {"points projected onto smooth lines",
         with({{1111, "Q1 - 50.007 350.007"}, {1005, "F1 Q1 sp"}, {1111, "N1 - 0 700"}, {1111, "N2 - 1000 700"},
               {1004, "two N1 N2"}, {1111, "Q2 - 437 750"}, {1005, "F2 Q2 two"}, {1111, "Q3 - 1003 710"},
               {1005, "F3 Q3 two"}}),
         {"P F1 50 350", "P F2 437 700", "P F3 1000 700", "G two 1000", "K two 5"}},
        // Last: the value a row gives a standard variable stays for later
        // runs until the algorithm is opened again.
        {"a larger near distance leaves the merge distance",
         with({{1139, "$NearDistance 20"}, {1111, "N1 - 0 100"}, {1111, "N2 - 15 100"}, {1004, "sm N1 N2"},
               {1012, "sm 20 E"}, {1111, "N3 - 30 100"}, {1061, "d N1 N2 N3"}}),
         {"K sm 3", "L sm 0 100 35 100", "E 5202 14", "N d"}},
    });
}

// The kernel's remaining worked edges as rows reach them: a segment
// lengthened at its start, crossed on its first point, met by a segment
// that stops short, a parallel one, a parallel at 5 from it; a smooth line
// crossed at its node by a segment and by a straight line; a smooth line of
// two nodes read before its start and fitted to its own length, one
// through two points at one place; segments given nine inner nodes; a
// polyline vertex whose bracket is left open; points turned about a
// vertical axis through the origin and beside it; a point 7 above a plane
// projected onto it; a plane that the sheet's turn refuses.
TEST_F(OperatorRowsTest, KernelEdgesReachedByRows)
{
    const Rows base = {{1000, kSheet},       {1111, "A - 0 0"},    {1111, "B - 100 0"},  {1002, "s A B"},
                       {1111, "V1 - 0 -5"},  {1111, "V2 - 0 5"},   {1002, "v V1 V2"},    {1111, "W1 - 50 10"},
                       {1111, "W2 - 50 20"}, {1002, "w W1 W2"},    {1111, "H1 - 0 10"},  {1111, "H2 - 100 10"},
                       {1002, "h H1 H2"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    const Rows space = {{1000, kSheet},      {1088, "С 1000"},     {1089, "o 0 0 0"},    {1089, "z 0 0 100"},
                        {1090, "ax o z"},     {1089, "p 100 0 0"},  {1089, "a1 100 0 0"}, {1089, "a2 100 0 100"},
                        {1090, "off a1 a2"},  {1089, "q 200 0 0"}};
    RunExamples({
        {"a segment lengthened at its start", with({{1012, "s -10 E"}}), {"L s -10 0 100 0", "P E -10 0"}},
        {"a segment crossed on its first point", with({{1008, "X s v"}}), {"P X 0 0"}},
        {"a segment that stops short of another", with({{1008, "X s w"}}), {"P X 50 0"}},
        {"parallel segments", with({{1008, "X s h"}}), {"E 5200 13", "N X"}},
        {"a smooth line of two nodes before its start", with({{1004, "sm A B"}, {1007, "T sm A -10"}}),
         {"P T -10 0", "K sm 2"}},
        {"a smooth line fitted to its own length", with({{1004, "sm(100) A B"}}), {"K sm 2", "L sm 0 0 100 0"}},
        {"a polyline vertex with its bracket left open",
         with({{1182, "A V(100;0) l1 P1(20 V(0;50) l2 P2"}}),
         {"P P1 100 0", "P P2 100 50", "L l1 0 0 100 0", "L l2 100 0 100 50"}},
        {"a segment through a smooth line's node",
         with({{1111, "S1 - 0 300"}, {1111, "S2 - 50 350"}, {1111, "S3 - 100 300"}, {1004, "sp S1 S2 S3"},
               {1111, "N1 - 50 0"}, {1111, "N2 - 50 500"}, {1002, "vv N1 N2"}, {1008, "X sp vv"}}),
         {"P X 50 350"}},
        {"a straight line through a smooth line's node",
         with({{1111, "S1 - 0 300"}, {1111, "S2 - 50 350"}, {1111, "S3 - 100 300"}, {1004, "sp S1 S2 S3"},
               {1111, "N1 - 50 0"}, {1018, "vv N1 90"}, {1008, "X sp vv"}}),
         {"P X 50 350"}},
        {"a parallel of a segment", with({{1014, "ps s 5"}}), {"L ps 0 5 100 5"}},
        // The turn in the sheet's plane takes no surface: the plane is left as it was.
        {"a plane turned in the plane of the sheet",
         Joined(space, {{1101, "pxy o 100"}, {1111, "A - 0 0"}, {1024, "A 60 pxy"}}),
         {"E 5042 12", "PL pxy 0 0 0 1 0 0"}},
        {"a smooth line through two points at one place", with({{1111, "A2 - 0 0"}, {1004, "sm A A2 B"}}),
         {"K sm 2", "L sm 0 0 100 0"}},
        // Nodes 10 apart on a straight line are merged away; 100 apart they stay.
        {"segments smoothed with nine inner nodes",
         with({{1111, "L1 - 0 500"}, {1111, "L2 - 1000 500"}, {1002, "ll L1 L2"}, {1067, "s 9 ll 9"}}),
         {"K s 2", "L s 0 0 100 0", "K ll 11", "L ll 0 500 1000 500"}},
        {"a point above a plane projected onto it",
         Joined(space, {{1101, "pxy o 100"}, {1089, "h7 30 20 7"}, {1133, "uv h7 pxy"}}), {"P uv 30 20"}},
        {"points turned about vertical axes", Joined(space, {{1095, "ax 90 p"}, {1095, "off 90 q"}}),
         {"P3 p 0 100 0", "P3 q 100 100 0"}},
        // A turned plane maps (u, v) where the turn takes them: its u axis now along y, so the
        // point above (30, 20) lies at u 20, v -30; turned a whole turn more, nothing moves.
        {"a plane turned about a vertical axis",
         Joined(space, {{1101, "pxy o 100"}, {1095, "ax 90 pxy"}, {1089, "h7 30 20 7"}, {1133, "uv h7 pxy"},
                        {1095, "ax 360 pxy"}, {1133, "uv2 h7 pxy"}}),
         {"PL pxy 0 0 0 0 1 0", "P uv 20 -30", "P uv2 20 -30"}},
    });
}

// Whole numbers typed beyond the integer range (a coupon's, a matching's
// number) stop at the range's ends instead of wrapping.
TEST_F(OperatorRowsTest, NumbersBeyondTheIntegerRangeStopAtItsEnds)
{
    RunExamples({
        {"a coupon numbered beyond the range", WithTriangle({{1136, "5 10000000000*10000000000 D A"}}),
         {"D D VectorDraft/KindCoupon(5 2147483647)[A]"}},
        {"a matching numbered below the range", WithTriangle({{1070, "D -10000000000*10000000000 A B"}}),
         {"D D VectorDraft/KindMatching(-2147483648)[A B]"}},
    });
}

// Space geometry's edge cases as rows reach them: planes through points on
// one line, through two points at one place, through a third point just
// off the line; a line that stops short of a plane; parallel planes; a
// turn about an axis of no length; a 3D smooth line cut against its
// direction and moved; a cone (its apex cells have no plane) and a blend
// of several lines cut by a plane; a blend of a single line.
TEST_F(OperatorRowsTest, SpaceGeometryEdges)
{
    const Rows base = {{1000, kSheet},      {1088, "С 1000"},    {1089, "o 0 0 0"},   {1089, "z 0 0 100"},
                       {1090, "ax o z"},     {1089, "p 100 0 0"}, {1090, "s o p"},     {1089, "q 0 0 700"},
                       {1089, "o2 0 0 0"},   {1089, "t 0 0 200"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"a plane through points on one line", with({{1089, "p2 200 0 0"}, {1098, "pl o p p2 100"}}),
         {"E 10039 11", "N pl"}},
        {"a plane through two points at one place", with({{1098, "pl o o2 z 100"}}), {"X pl"}},
        {"a plane through a point just off the line", with({{1089, "h 200 0.5 0"}, {1098, "pl o p h 100"}}),
         {"X pl"}},
        {"a line that stops short of a plane", with({{1101, "pt t 100"}, {1132, "ip ax pt"}}), {"E 5200 11"}},
        {"parallel planes", with({{1101, "p1 o 100"}, {1101, "p2 t 100"}, {1134, "il p1 p2 is1 is2"}}),
         {"E 16804 12", "N il"}},
        {"a turn about an axis of no length", with({{1090, "ax0 o o2"}, {1095, "ax0 90 p"}}), {"P3 p 0 0 0"}},
        {"a 3D smooth line cut against its direction",
         with({{1091, "sm3 o q"}, {1089, "c1 0 0 200"}, {1089, "c2 0 0 500"}, {1094, "sm3 c2 c1"}}),
         {"K3 sm3 6"}},
        {"a 3D smooth line moved", with({{1091, "sm3 o q"}, {1096, "0 0 100 sm3"}}), {"K3 sm3 4"}},
        {"a cone cut by a plane",
         with({{1127, "cone z s 4 4"}, {1089, "h 0 0 50"}, {1101, "ph h 100"}, {1134, "il cone ph e1 e2"}}),
         {"X il", "P3 e1 0 0 50", "P3 e2 50 0 50"}},
        {"a blend of several lines cut by a plane",
         with({{1089, "a 0 300 0"}, {1089, "m 100 300 0"}, {1090, "g1 o a"}, {1090, "g2 p m"}, {1090, "r1 o p"},
               {1090, "r2 a m"}, {1129, "many g1 g2 3 r1 2 r2 0"}, {1089, "y 0 150 0"}, {1102, "pxz y 100"},
               {1134, "il many pxz e1 e2"}}),
         {"X il", "P3 e1 0 150 0", "P3 e2 100 150 0"}},
        {"a blend of one line", with({{1090, "g1 o z"}, {1090, "g2 p q"}, {1129, "one g1 g2 3 s 2"}}), {"X one"}},
        // A cylinder cut across its axis along one closed curve: its ends meet.
        {"a cylinder cut across its axis",
         with({{1089, "c1 1000 0 0"}, {1089, "c2 0 1000 0"}, {1089, "c3 -1000 0 0"}, {1089, "c4 0 -1000 0"},
               {1089, "top 1000 0 2000"}, {1091, "ring c2 c3 c4 c1 c2"}, {1090, "wall c1 top"},
               {1100, "cyl ring wall c1 24 4"}, {1089, "mid 0 0 1000"}, {1101, "hz mid 5000"},
               {1134, "w2 cyl hz V1 V2 1"}}),
         {"X w2", "P3 V1 0 1000 1000", "P3 V2 0 1000 1000"}},
        // A sweep stands where its anchor meets the path's start: an anchor
        // 50 along the profile moves the whole surface back by 50.
        {"a sweep anchored at its path's start",
         with({{1089, "mid 0 0 50"}, {1101, "hz mid 5000"},
               {1100, "sw s ax o 4 4"}, {1134, "il sw hz e1 e2"}}),
         {"X il", "P3 e1 0 0 50", "P3 e2 100 0 50"}},
        {"a sweep anchored away from its path's start",
         with({{1089, "k 50 0 0"}, {1089, "mid 0 0 50"}, {1101, "hz mid 5000"},
               {1100, "sw s ax k 4 4"}, {1134, "il sw hz e1 e2"}}),
         {"X il", "P3 e1 -50 0 50", "P3 e2 50 0 50"}},
        // Between two points along two guides the blend's edges are the
        // guides: halfway up it runs from one guide's middle to the other's.
        {"a blend of two points along two guides",
         with({{1089, "m1 100 0 100"}, {1089, "m2 -100 0 100"}, {1091, "g1 o m1 t"}, {1091, "g2 o m2 t"},
               {1128, "gb o t 4 4 g1 g2"}, {1089, "mid 0 0 100"}, {1101, "hz mid 5000"},
               {1134, "il gb hz e1 e2"}}),
         {"X il", "P3 e1 100 0 100", "P3 e2 -100 0 100"}},
    });
}


// A copy refused for a taken name leaves the copy that took the name: the
// earlier row's object stays whole, at every run and after two steps back
// and forward again.
TEST_F(OperatorRowsTest, ARefusedCopyLeavesTheEarlierCopy)
{
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1111, "A - 0 0"}, {1111, "B - 5 5"}, {1074, "10 0 +x A"},
                                 {1074, "20 0 +x A"}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Failures({"E 5008 4", "P Ax 10 0", "P A 0 0"}, 5), QStringList());
        Press(Qt::Key_F9);
        Press(Qt::Key_F9);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2);
        EXPECT_EQ(Failures({"N Ax", "P A 0 0"}, 5), QStringList());
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F10);
        Press(Qt::Key_F10);
        EXPECT_EQ(Failures({"P Ax 10 0", "P B 5 5"}, 5), QStringList());
        Press(Qt::Key_F10);
        EXPECT_EQ(Failures({"E 5008 4", "P Ax 10 0"}, 5), QStringList());
    }
}

// Edge lines of the operators that the worked examples above leave out.
TEST_F(OperatorRowsTest, OperatorEdgeLines)
{
    const Rows base = {{1000, kSheet},     {1111, "A - 0 0"},   {1111, "B - 100 0"}, {1002, "s A B"},
                       {1111, "Z - 40 12"}, {1111, "C - 200 50"}, {1002, "t C B"},    {1111, "D - -100 50"},
                       {1002, "u A D"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"assignment shown", {{1000, kSheet}, {1011, "X 2+3"}}, {"V X 5", "Y X_=_5.000000"}},
        {"template cleared", {{1000, kSheet}, {1144, "т л"}, {1144, "- -"}, {1111, "A - 0 0"}}, {"X A", "Q"}},
        {"a bracketed minus names a new point", with({{1153, "A s [+] 100 [-]"}}), {"P [-] 0 100", "P A 0 0"}},
        {"arc sign of a word", with({{1060, "d4 A B 90 да"}}), {"T d4 0 3.14159"}},
        {"on a line at the near distance", with({{1007, "N1 s Z 20"}}), {"P N1 60 0"}},
        {"smooth line bent to a length",
         with({{1111, "M3 - 500 500"}, {1111, "B3 - 1000 0"}, {1004, "sm(1600) A M3 B3"}}),
         {"G sm 1600 1", "L sm 0 0 1000 0"}},
        // Short spans get no nodes inside, and the bend moves only those.
        {"short smooth line bent to a length", with({{1111, "M2 - 50 50"}, {1004, "sm(200) A M2 B"}}),
         {"E 5204 10", "N sm"}},
        {"straight smooth line bent to a length", with({{1004, "sm(150) A B"}}), {"E 5204 9", "N sm"}},
        {"smooth line shorter than its chord", with({{1004, "sm(50) A B"}}), {"E 5204 9", "N sm"}},
        {"sliding end", with({{1111, "V1 - 100 0"}, {1111, "V2 - 100 200"}, {1002, "v V1 V2"},
                             {1004, "sm(150) A v(V1;V2;E)"}}),
         {"G sm 150 1", "X E"}},
        {"sliding end out of reach", with({{1111, "V1 - 100 0"}, {1111, "V2 - 100 200"}, {1002, "v V1 V2"},
                                          {1004, "sm(5000) A v(V1;V2;E)"}}),
         {"E 5204 12", "N E", "N sm"}},
        {"envelope setback too large",
         {{1000, kSheet}, {1111, "P1 - 0 0"}, {1111, "P2 - 1000 0"}, {1111, "P3 - 1000 1000"}, {1148, "ог P1 P2 995 P3"}},
         {"E 16920 4", "N ог"}},
        {"envelope points too near",
         {{1000, kSheet}, {1111, "P1 - 0 0"}, {1111, "P2 - 5 0"}, {1111, "P3 - 1000 1000"}, {1148, "ог P1 P2 100 P3"}},
         {"E 16921 4", "N ог"}},
        {"smooth pieces end to end", with({{1004, "sm s t"}}), {"L sm 0 0 200 50"}},
        {"smooth pieces from the start", with({{1004, "sm s u"}}), {"L sm 100 0 -100 50"}},
        {"split a piece's line", WithTriangle({{1020, "ab n1 n2 M"}}), {"E 5021 13", "X ab", "N n1"}},
        {"replace a line by a point", with({{1149, "s A"}}), {"E 16928 9", "X s"}},
        {"replace a line by itself", with({{1149, "s s"}}), {"E 17059 9"}},
        {"delete a sheet", with({{1021, "Л"}}), {"N A", "N s", "N Л"}},
        {"crossing not found restores", with({{1111, "H1 - 0 50"}, {1111, "H2 - 100 50"}, {1002, "h H1 H2"},
                                             {1141, "X s B h 1"}}),
         {"E 5200 12", "L s 0 0 100 0", "N X"}},
        {"tangent sign by its first character",
         with({{1111, "K0 - 300 0"}, {1003, "k K0 50"}, {1111, "P - 400 0"}, {1053, "t1 P k + q1"},
               {1053, "t3 P k +5 q3"}}),
         {"P q1 325 -43.3013", "P q3 325 -43.3013"}},
        // Two ends and their two guide nodes.
        {"similar segment", with({{1111, "N1 - 0 200"}, {1111, "N2 - 0 400"}, {1047, "pd s N1 N2"}}),
         {"K pd 4", "L pd 0 200 0 400"}},
        {"completion of a segment", with({{1111, "P - 300 0"}, {1079, "s B P"}}), {"E 5016 10"}},
        // Rows shorter than their grammar are refused before the body.
        {"completion without points", with({{1004, "sm A B"}, {1079, "sm B"}}), {"E 5001 10", "L sm 0 0 100 0"}},
        {"polyline to no point", with({{1182, "A V(100;0) l1 P1 - l2 Нет"}}), {"E 5005 9", "N l1"}},
        {"correction of a segment", with({{1045, "s A B K(0.5;0)"}}), {"E 5016 9"}},
        {"mirrored pair to a taken name",
         with({{1111, "X1 - 50 -100"}, {1111, "X2 - 50 100"}, {1002, "ax X1 X2"}, {1048, "ax A B"}}),
         {"E 5008 12", "P B 100 0"}},
        {"moved along a line from a point off it", with({{1160, "s C - 30 1(к) A"}}), {"E 5031 9"}},
        {"copy to a taken name", with({{1074, "10 0 +x A"}, {1074, "20 0 +x A"}}), {"E 5008 10", "P Ax 10 0"}},
        {"rename a name twice", with({{1054, "A E A F"}}), {"E 5207 9", "X A"}},
        {"colour back to the default", with({{1087, "255:0:0 s"}, {1087, "- s"}}), {"X s", "Q"}},
        {"3D smooth line of one point", {{1000, kSheet}, {1088, "С 1000"}, {1089, "o 0 0 0"}, {1091, "sm4 o"}},
         {"N sm4"}},
        {"3D limit by one point twice",
         {{1000, kSheet}, {1088, "С 1000"}, {1089, "o 0 0 0"}, {1089, "p 100 0 0"}, {1090, "l o p"}, {1094, "l o o"}},
         {"E 5207 5"}},
        {"3D turn about a shifted axis",
         {{1000, kSheet}, {1088, "С 1000"}, {1089, "a1 100 0 0"}, {1089, "a2 100 0 100"}, {1090, "ax a1 a2"},
          {1089, "w 200 0 0"}, {1095, "ax 90 w"}},
         {"P3 w 100 100 0"}},
        {"a piece of its name only", WithTriangle({{1026, "E"}}, false), {"E 5001 12", "N E"}},
        {"a piece copy too short", WithTriangle({{1174, "D +к"}}), {"E 5001 13", "N Aк"}},
        {"a repeat too short", WithTriangle({{1041, "D 10 20 30"}}), {"E 5001 13", "D D rap=0/0/0/0/0"}},
        {"a rectangle without a piece", with({{1179, "т P L - 0 0 100 50 -"}}), {"X P", "X L", "N -"}},
        {"a rectangle to a taken name", with({{1179, "т A L - 0 0 100 50"}}), {"E 5008 9", "N L"}},
        {"a notch length that fails", WithTriangle({{1038, "D M(C;1/0)"}}), {"E 5103 13"}},
    });
    const OptionsKept kept(*m_params);
    m_params->SetBlockInvalidDetalNames(1);
    RunExamples({
        {"a piece copy named against the rules", WithTriangle({{1174, "D +к 100 50 E-1"}}), {"E 16815 13", "N E-1"}},
        {"a piece named against the rules", WithTriangle({{1051, "E-1 D +к 10 0"}}), {"E 16815 13", "N E-1"}},
    });
}

} // namespace
namespace {

// Height notches on the sample's pieces, one per smaller height of the
// size-sign range, labelled with the heights; none when the current height
// is the lowest, whose label is still made.
TEST_F(OperatorsOnTheSampleTest, HeightNotchesFollowTheHeightRange)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    Rows rows = GetRows(alg);
    rows.push_back({1119, "Спинка Тс 10 р"});
    rows.push_back({1119, "Перед Тп 10 н + 20"});
    rows.emplace_back(0, QString());
    SetRows(alg, rows);
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    const int lowest = set.GetIndex(CICModelLadderon::minHeight);
    const struct
    {
        int minHeight;
        QString back, front;
    } cases[] = {
        {0, "| Вс1ш Вс2ш Бсбш Бсш Тср1 Тср2]",
         "KindInscription(158 0)[Тпн2 Тпн1] ; VectorDraft/KindInscription(152 0)[Тпн4 Тпн3] ; "
         "VectorDraft/KindInscription(164 0)[Тпн5 Тп]"},
        {2, "| Вс1ш Вс2ш Бсбш Бсш]", "KindFixedPoint[Бп] ; VectorDraft/KindInscription(164 0)[Тпн1 Тп]"},
    };
    for (const auto& c : cases) {
        set.SetIndex(CICModelLadderon::minHeight, c.minHeight);
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(alg.GetCurrentLine(), int(rows.size()) - 1);
            auto* back = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("Спинка")));
            auto* front = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("Перед")));
            ASSERT_TRUE(back != nullptr && front != nullptr);
            const QString b = PiecePrint(m_doc->m_draft, back), f = PiecePrint(m_doc->m_draft, front);
            EXPECT_TRUE(b.contains(c.back)) << c.minHeight << " " << b.toStdString();
            EXPECT_TRUE(f.endsWith(c.front)) << c.minHeight << " " << f.toStdString();
        }
    }
    set.SetIndex(CICModelLadderon::minHeight, lowest);
}

// Values of expressions at their edges, temporary segments inside a
// measurement and names the rules refuse under their option.
TEST_F(OperatorRowsTest, ExpressionEdgesTemporarySegmentsAndNumericNames)
{
    const OptionsKept kept(*m_params);
    const Rows base = {{1000, kSheet}, {1111, "A - 0 100"}, {1111, "C - 0 0"}, {1002, "s C A"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        // A sign after a sign belongs to the operand that follows, and a
        // chosen term keeps its own precedence.
        {"signs side by side", with({{1167, "X 2*-3"}, {1167, "Y 3--2"}, {1167, "Z 2*(-3)"}}),
         {"V X -6", "V Y 5", "V Z -6"}},
        {"conditionals as terms", with({{1167, "X 2*?(1;1+1;3)"}, {1167, "Y 2*?(1;-1;1)"}}),
         {"V X 4", "V Y -2"}},
        {"empty and signed", with({{1167, "X +5"}, {1167, "Y -5"}, {1167, "Z 2^3^2"}}), {"V X 5", "V Y -5", "V Z 64"}},
        {"rounding and functions", with({{1167, "X int(2.5)"}, {1167, "Y sin(30)"}, {1167, "Z 0^0"}}),
         {"V X 3", "V Y 0.5", "V Z 0"}},
        {"a temporary segment measured", with({{1167, "X 2+|A;?|C;30||"}}), {"V X 88.6025"}},
        {"only the first question mark", with({{1167, "X |A;?|C;30||+?(1;2;3)"}}), {"E 5104 4"}},
        {"a temporary segment to a line", with({{1167, "X |A;?|C;s||"}}), {"E 5015 4"}},
        {"a temporary segment without its start", with({{1167, "X |A;?|;A||"}}), {"E 5015 4"}},
        {"an integer macro left open", with({{1167, "X %VAR2+3"}}), {"E 5104 4"}},
        {"a deletion of nothing", with({{1021, ""}}), {"E 5001 4"}},
        {"a piece ending on a point", WithTriangle({{1026, "E A ab B bc C"}}, false), {"E 5001 12", "N E"}},
    });
    m_params->SetBlockInvalidObjectNames(1);
    RunExamples({
        {"a digit, a comma and a digit", with({{1111, "1,5 - 0 0"}}), {"E 17009 4", "N 1,5"}},
        {"a per cent name", with({{1111, "%3 - 0 0"}}), {"E 17009 4"}},
    });
}

// Operand texts the calculator, the measurements and the vector forms
// refuse: each stops the run on its own row with its message, the same at
// every run; the texts they accept give the values they stand for.
TEST_F(OperatorRowsTest, OperandTextsRefusedOrReadOnTheirRow)
{
    const Rows base = {{1000, kSheet},      {1111, "A - 0 0"},    {1111, "B - 30 40"},  {1111, "C - 0 10"},
                       {1111, "E - 70 -50"}, {1111, "F - 70 50"},  {1002, "s A B"},      {1002, "v E F"},
                       {1167, "Z 7"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        // Calculator.
        {"bracket left open", with({{1167, "X (1+2"}}), {"E 5100 9"}},
        {"division by zero", with({{1167, "X 1/0.0000000001"}}), {"E 5103 9"}},
        {"tiny divisor", with({{1167, "X 1/0.00000001"}}), {"V X 100000000"}},
        {"exponent is a name", with({{1167, "X 1e3"}}), {"E 5104 9"}},
        {"keyword in lower case", with({{1167, "X up"}}), {"E 5104 9"}},
        {"conditional of two parts", with({{1167, "X ?(1;2)"}}), {"E 5104 9"}},
        {"a point in an expression", with({{1167, "X A+1"}}), {"E 5106 9"}},
        // Measurements.
        {"distance without its bar", with({{1167, "X |A;B"}}), {"E 5105 9"}},
        {"z of a plane point", with({{1167, "X z(A)"}}), {"E 5005 9"}},
        {"length of a missing object", with({{1167, "X |W|"}}), {"E 5015 9"}},
        {"distance along a variable", with({{1167, "X |A;B;Z|"}}), {"E 5032 9"}},
        {"angle of a point", with({{1167, "X \\A\\"}}), {"E 5037 9"}},
        {"axis angle of a plane line", with({{1002, "ss A B"}, {1167, "X [ss]"}}), {"E 5067 10"}},
        {"area of a class no piece has", with({{1167, "X (sq(K))"}}), {"E 5085 9"}},
        {"signed angle", with({{1111, "G - 10 0"}, {1167, "X \\G;A;C\\"}}), {"V X -90"}},
        // Vector and point forms in a polyline.
        {"vector without its bracket", with({{1182, "A V10;20 l1 P1"}}), {"E 5105 9"}},
        {"vector of one part", with({{1182, "A V(5) l1 P1"}}), {"E 5100 9"}},
        {"vector left open", with({{1182, "A V(10;20 l1 P1"}}), {"P P1 10 2"}},
        {"direction to a line", with({{1182, "C W(0;C;v) l1 P1"}}), {"P P1 70 10"}},
        {"direction to a line behind", with({{1111, "H - 140 10"}, {1182, "H W(0;H;v) l1 P1"}}), {"P P1 70 10"}},
        {"direction parallel to the line", with({{1182, "C W(90;C;v) l1 P1"}}), {"E 5200 9"}},
        {"direction to a point's distance", with({{1111, "G - 10 0"}, {1182, "A W(45;A;G) l1 P1"}}),
         {"P P1 5 5"}},
        {"absolute point", with({{1182, "B P(10;20) l1 P1"}}), {"P P1 10 20"}},
        {"foot on a line", with({{1182, "C V(5;0) l1 P1 P(-;v) l2 P2"}}), {"P P2 70 10"}},
        // Row grammar.
        {"extra operand", with({{1002, "t A B C"}}), {"E 5000 9"}},
        {"missing name", with({{1002, "t A W"}}), {"E 5004 9"}},
        {"colour of two parts", with({{1087, "12:34 s"}}), {"E 5056 9"}},
        {"direction as a number", with({{1159, "s 1 10 N"}}), {"E 5229 9"}},
        {"line with a letter other than Д", with({{1066, "s(X) 10 0 0 A B"}}), {"E 5053 9"}},
        {"line with two letters", with({{1066, "s(Д;L) 10 0 0 A B"}}), {"E 5053 9"}},
        // Macros, brackets, modules and operators.
        {"condition that fails", with({{1167, "X ?(1/0;1;2)"}}), {"E 5103 9"}},
        {"integer macro that fails", with({{1167, "X %VAR1/0%"}}), {"M 5103", "V X 0"}},
        {"cycle that fails", with({{1167, "X %CYCLE #+;#;1/0;3;1%5"}}), {"M 5103", "V X 5"}},
        {"conditional of two parts left as written", with({{1167, "X 1?(1;A)"}}), {"E 5104 9"}},
        {"bracket never closed", with({{1035, "0"}, {1033, ""}, {1167, "X 1"}}), {"E 5013 9"}},
        {"unknown operator", with({{1152, "x"}, {1167, "X 1"}}), {"E 19036 9", "N X"}},
        {"macros in a message", with({{1143, "<%VAR2+3%;%VAR5-%;%VAR2>"}}), {"W <5;;%VAR2>"}},
        // A run keeps the step variables it set: each case puts the start value back.
        {"smooth line with nodes added",
         with({{1167, "$SplainAngleDist 10"}, {1004, "sm A(;3) B"}, {1004, "sn A B"}, {1167, "$SplainAngleDist 15"}}),
         {"K sm 5", "K sn 2"}},
        {"smooth line interval too short for nodes",
         with({{1167, "$SplainAngleDist 100"}, {1004, "sm A(;3) B"}, {1167, "$SplainAngleDist 15"}}), {"K sm 2"}},
        {"colour levels keep their low byte", with({{1087, "255:128:0 v"}, {1087, "256:0:2 s"}}),
         {"C v 33023", "C s 131072"}},
    });
}

// Measurements of lines in space, of angles with their modes, and the vector
// and conditional forms whose parts name no point.
TEST_F(OperatorRowsTest, SpaceMeasurementsAngleModesAndOddParts)
{
    const Rows base = {{1000, kSheet},          {1088, "С 1000"},          {1089, "o 0 0 0"},
                       {1089, "p 100 0 0"},       {1090, "lx o p"},           {1089, "k 10 20 30"},
                       {1111, "O - 0 0"},         {1111, "P1 - 98.4808 17.3648"}, {1111, "P2 - -98.4808 17.3648"},
                       {1002, "s1 O P1"},         {1002, "s2 O P2"},          {1111, "M - -10 0"},
                       {1111, "N - 0 10"},        {1002, "sv O N"},           {1167, "Z 7"}};
    const auto with = [&base](const Rows& more) { return Joined(base, more); };
    RunExamples({
        {"a 3D line along the x axis", with({{1167, "X [lx;X]"}, {1167, "Y [lx;Z]"}, {1167, "W [lx;Y;k]"}}),
         {"V X 0", "V Y 90", "V W 90"}},
        {"an axis in lower case", with({{1167, "X [lx;x]"}}), {"E 5068 15"}},
        {"no axis", with({{1167, "X [lx]"}}), {"E 5068 15"}},
        {"an axis point that is missing", with({{1167, "X [lx;Y;Q]"}}), {"E 5015 15"}},
        {"an axis point in the plane", with({{1167, "X [lx;Y;O]"}}), {"E 5069 15"}},
        {"an axis angle of a plane line", with({{1167, "X [s1;X]"}}), {"E 5067 15"}},
        {"an axis angle without its bracket", with({{1167, "X [lx;X"}}), {"E 5105 15"}},
        {"coordinates of a 3D point", with({{1167, "X x(k)"}, {1167, "Y z(k)"}}), {"V X 10", "V Y 30"}},
        {"a segment's direction and two points' direction", with({{1167, "X \\sv\\"}, {1167, "Y \\O;M\\"}}),
         {"V X 90", "V Y 180"}},
        {"two segments, signed, acute and obtuse",
         with({{1167, "X \\s1;s2;O;x\\"}, {1167, "A \\s1;s2;O;a\\"}, {1167, "B \\s1;s2;O;o\\"},
               {1167, "C \\s1;s2;O;т\\"}}),
         {"V X 160", "V A 20", "V B 160", "V C 160"}},
        {"a direction to a variable is no step", with({{1182, "O W(0;O;Z) l1 P3"}}), {"P P3 0 0"}},
        {"an absolute point of three parts", with({{1182, "P1 P(10;20;30) l1 P3"}}), {"P P3 0 0"}},
        {"a conditional of four parts", with({{1143, "<?(1;2;3;4)>"}}), {"W <2;3>"}},
        {"a conditional of four parts, false", with({{1143, "<?(0;2;3;4)>"}}), {"W <4>"}},
        {"a return in the algorithm's own rows", with({{1030, ""}, {1167, "X 1"}}), {"V X 1"}},
        {"parameters of no names", with({{1029, ""}, {1167, "X 1"}}), {"V X 1", "Q"}},
        {"a missing module named without its extension", with({{1028, "nomod 1"}}), {"E 5010 15", "W \"nomod\""}},
    });

    // A message in double quotes keeps the blanks inside and loses its quotes.
    SetRows(m_doc->m_algorithm, {{1000, kSheet}, {1143, "\"два  слова\""}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(Messages().contains(QStringLiteral("два  слова"))) << Messages().toStdString();
        EXPECT_FALSE(Messages().contains(QLatin1Char('"'))) << Messages().toStdString();
    }
}

} // namespace

namespace {

// Seam walks as rows give them: a growing allowance, a stretch over a
// skipped point, bend points gone after any walk, keep modes beyond -1 and
// 1, and a corner copied from another piece, which needs the piece and both
// its corner points.
TEST_F(OperatorRowsTest, SeamGrowthsBendsAndCornerCopies)
{
    // The triangle run clockwise, so that the allowance lies outside.
    const Rows clockwise = {{1026, "D A ca C bc B ab"}, {1174, "D +к 0 200 D2"}};
    const auto with = [&clockwise](const Rows& more) { return WithTriangle(Joined(clockwise, more), false); };
    const auto walk = [&with](const char* corner) {
        return with({{1063, QStringLiteral("D ш 0 A 10 C%1 10 B 10 A").arg(QString::fromUtf8(corner))}});
    };
    RunExamples({
        {"a growing allowance", with({{1063, "D ш 0 A 10:20 C 10 B 10 A"}}), {"O caш -15 50 0.05", "O abш 50 -10 0.05", "Q"}},
        {"over a skipped point", with({{1063, "D ш 0 A 10 B 20 A"}}), {"O caш -10 50 0.05", "O abш 50 -20 0.05"}},
        {"bend points go", with({{1073, "D A"}, {1063, "D ш 0 A 10 C 10 B 10 A"}}),
         {"DN D KindBendPoint", "D D ; ContourDraft/KindBorder[Aш"}},
        {"keep 2 as 0", with({{1063, "D ш 2 A 10 C 10 B 10 A"}}), {"D D ; ContourDraft/KindBorder[Aш", "DN D KindMark"}},
        {"keep -2 takes only the bends", with({{1073, "D A"}, {1063, "D ш -2 A 10 C 10 B 10 A"}}),
         {"D D ; ContourDraft/KindBorder[A ca C bc B ab |]", "DN D KindMark", "DN D KindBendPoint"}},
        {"a corner copy without its piece", walk("(c;16)"), {"E 5057 14", "N Aш"}},
        {"a corner copy from nothing", walk("(c;17;zz)"), {"E 5014 14"}},
        {"a corner copy from a line", walk("(c;18;ab)"), {"E 5014 14"}},
        {"a corner copy without points", walk("(c;19;D2)"), {"E 5058 14"}},
        {"a corner copy with one point", walk("(c;16;D2;Cк)"), {"E 5058 14"}},
        {"a corner copy at nothing", walk("(c;16;D2;zz;Aк)"), {"E 5005 14"}},
        {"a corner copy at a line", walk("(c;16;D2;Cк;ab)"), {"E 5005 14"}},
        // The corner is copied from the other piece's kept seam line.
        {"a corner copied from a piece without its seam line", walk("(c;16;D2;Cк;Aк)"),
         {"E 5212 14", "D D ; ContourDraft/KindBorder[A ca C bc B ab |]"}},
        {"a corner copied from a piece's seam line",
         with({{1063, "D2 ш 1 Aк 10 Cк 10 Bк 10 Aк"}, {1063, "D ш 0 A 10 C(c;16;D2;Cк;Cкш) 10 B 10 A"}}),
         {"Q", "D D ; ContourDraft/KindBorder[Aш", "D D2 KindMark-1[Aк caк Cк"}},
    });
}

// Openings pivoting on their second end, and a dart end that cannot be
// shaped because the side before it runs along the fold.
TEST_F(OperatorRowsTest, OpeningsPivotsAndDartEnds)
{
    const auto with = [](const Rows& more) { return Joined(kHalves, more); };
    // An L: the side G P2 before the fold's second end lies on the fold line.
    const Rows ell = {{1000, kSheet},      {1111, "A - 0 0"},   {1111, "H - 0 150"},  {1111, "G - 50 150"},
                      {1111, "P2 - 50 100"}, {1111, "C - 100 100"}, {1111, "B - 100 0"}, {1111, "M1 - 50 0"},
                      {1002, "ah A H"},     {1002, "hg H G"},    {1002, "gp G P2"},     {1002, "pc P2 C"},
                      {1002, "cb C B"},     {1002, "bm B M1"},   {1002, "ma M1 A"},
                      {1026, "Q A ah H hg G gp P2 pc C cb B bm M1 ma"}};
    RunExamples({
        {"pivot at the second end", with({{1082, "Q M1 20 0 M2 0 0 о"}}),
         {"P M2 50 100", "D Q B a2 M1о2 a2о4 M1о3 a1 |]"}},
        {"a dart end", with({{1082, "Q M1 0 0 M2 100 2 о"}}), {"Q", "P M1 50 0", "D Q [A e E c2 M2о2 c2о5 M2о3 c2о6 M2о4 c1 C"}},
        // A marking line crossing the fold line past its end gets the
        // crossing as its point; with the fold line lengthened it holds both
        // cut positions at that point, so the whole line takes one side.
        {"a marking line past the fold's end", with({{1111, "K1 - 20 130"}, {1111, "K2 - 80 130"}, {1002, "kx K1 K2"},
                                                     {1064, "Q 0 K1 kx K2"}, {1142, "Q 0 M1 10 0 M2 10 0 о"}}),
         {"D Q KindMark1[K1 kx M2о2 kx K2 |]", "P M2о2 50 130", "P K1 15 130", "P K2 75 130", "P B 105 0"}},
        {"a marking line past the fold's end, outline only", with({{1111, "K1 - 20 130"}, {1111, "K2 - 80 130"}, {1002, "kx K1 K2"},
                                                     {1064, "Q 0 K1 kx K2"}, {1082, "Q M1 10 0 M2 10 0 о"}}),
         {"D Q KindMark1[K1 kx M2о2 kx K2 |]", "P K1 20 130", "P K2 80 130", "P B 105 0"}},
        {"a dart end along the fold", Joined(ell, {{1082, "Q M1 100 0 P2 100 2 о"}}),
         {"E 5203 16", "D Q [A ah H hg G gp P2 pc C cb B bm M1 ma |]", "P B 100 0"}},
    });
}

// Changed contours refused: two points of the chain within the near
// distance, a stretch out and back along one line, an end on another
// contour, a parallel whose ends lie on two contours; an angle row whose
// angle cannot be worked out.
TEST_F(OperatorRowsTest, ChangedContourWithPointsTooClose)
{
    const Rows marking = {{1111, "L1 - -50 0"}, {1111, "L2 - 150 0"}, {1002, "lx L1 L2"}, {1064, "D 0 L1 lx L2"}};
    RunExamples({
        {"two points too close",
         WithTriangle({{1111, "W - 50 -50"}, {1111, "W2 - 55 -50"}, {1002, "aw A W"}, {1002, "ww W W2"},
                       {1002, "wb W2 B"}, {1080, "D A aw W ww W2 wb B"}}),
         {"E 5211 18", "D D [A ab B bc C ca |]"}},
        {"a stretch out and back along one line", WithTriangle({{1080, "D A ab B ab A"}}),
         {"E 5033 13", "D D [A ab B bc C ca |]"}},
        {"an end on the marking line", WithTriangle(Joined(marking, {{1080, "D A lx L2"}})),
         {"E 5213 17", "D D [A ab B bc C ca |]", "D D KindMark1[L1 lx L2 |]"}},
        {"a parallel over two contours", WithTriangle(Joined(marking, {{1108, "D п 10 A L2"}})), {"E 5222 17", "N Aп"}},
        {"an angle that cannot be worked out", WithTriangle({{1169, "D 1/0"}}), {"E 5103 13", "D D grain=0"}},
    });
}

// A picture row whose file cannot be read, or an import whose name is
// taken, adds nothing; a plain point template numbers the imported points.
TEST_F(OperatorRowsTest, ImportRowsRefusedOrNamedByTemplate)
{
    const QString staprim = QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/staprim.txt");
    ASSERT_TRUE(QFile::exists(staprim)) << staprim.toStdString();
    const QString damaged = m_tmp.filePath(QStringLiteral("damaged.bmp"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM not a picture");
    file.close();
    const QString picture = m_tmp.filePath(QStringLiteral("pic.bmp"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture, "BMP"));
    RunExamples({
        {"a damaged picture", {{1000, kSheet}, {1111, "O - 0 0"}, {1105, damaged + " pic 1 0 0"}},
         {"E 5064 2", "N pic"}},
        {"a name taken", {{1000, kSheet}, {1111, "pic - 0 0"}, {1105, picture + " pic 1 0 0"}},
         {"E 5008 2", "P pic 0 0"}},
        {"pieces named by a plain template", {{1000, kSheet}, {1083, staprim + " 20 Л2 А л"}},
         {"P А1 20 50", "X л1", "N А", "Q"}},
        {"pieces to a taken name", {{1000, kSheet}, {1111, "А1 - 0 0"}, {1083, staprim + " 20 Л2 А л"}},
         {"E 5008 2", "N Л2", "N л1"}},
    });
}

// A line meeting a curved surface twice, and two meeting lines of a surface
// and a plane: the number picks one, too large a number the last, none or a
// number below 1 the first.
TEST_F(OperatorRowsTest, CrossingsPickedByNumber)
{
    const Rows tunnel = {{1000, kSheet},         {1088, "С 1000"},          {1089, "a 0 0 0"},
                         {1089, "m 50 0 100"},   {1089, "c 100 0 0"},       {1091, "u a m c"},
                         {1089, "y 0 200 0"},    {1090, "t a y"},           {1100, "пов u t a 8 8"},
                         {1089, "l1 -50 100 50"}, {1089, "l2 150 100 50"}, {1090, "ln l1 l2"}};
    Rows rows = tunnel;
    for (const char* number : {"ip0 ln пов 0", "ip1 ln пов 1", "ip2 ln пов 2", "ip3 ln пов 3", "ipm ln пов -1",
                               "ipn ln пов"})
        rows.push_back({1132, QString::fromUtf8(number)});
    rows.push_back({1089, "h 50 100 50"});
    rows.push_back({1101, "pl h 1000"});
    for (const char* number : {"il1 пов pl s1 e1 1", "il2 пов pl s2 e2 2", "il5 пов pl s5 e5 5"})
        rows.push_back({1134, QString::fromUtf8(number)});
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    for (int time = 0; time < 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), int(rows.size()) - 1) << Messages().toStdString();
        const auto x = [this](const char* name) {
            const auto* p = Geom<CICGeomPoint3d>(QString::fromUtf8(name));
            return p != nullptr ? p->x : 1e9;
        };
        EXPECT_LT(x("ip1"), 50);
        EXPECT_GT(x("ip2"), 50);
        EXPECT_LT(x("ip2"), 150);
        for (const char* second : {"ip3"})
            EXPECT_DOUBLE_EQ(x(second), x("ip2")) << second;
        for (const char* first : {"ip0", "ipm", "ipn"})
            EXPECT_DOUBLE_EQ(x(first), x("ip1")) << first;
        EXPECT_NE(x("s1"), x("s2"));
        EXPECT_DOUBLE_EQ(x("s5"), x("s2"));
        EXPECT_DOUBLE_EQ(x("e5"), x("e2"));
        Press(Qt::Key_F9);
    }
}

// Buttonholes beside an arc: the side follows the arc's direction as it
// follows a segment's, so the same half circle run the other way takes the
// other side, and side -1 the other side again. Beside a segment, shifts
// carry the limits beyond its ends.
TEST_F(OperatorRowsTest, ButtonholesBesideAnArcFollowItsDirection)
{
    const Rows rows = WithTriangle({{1060, "d1 A B 90 +"},
                                    {1060, "d2 A B 90 -"},
                                    {1173, "D п d1 [+] 10 A [+] 0 B [+] 0 1"},
                                    {1173, "D к d2 [+] 10 A [+] 0 B [+] 0 1"},
                                    {1173, "D м d1 [-] 10 A [+] 0 B [+] 0 1"},
                                    {1173, "D с ab [+] 10 A [+] 0 B [+] 0 1"},
                                    {1173, "D т ab [-] 10 A [+] 0 B [+] 0 1"},
                                    {1173, "D у ab [+] 10 A [-] 30 B [+] 30 2"},
                                    {0, QString()}});
    SetRows(m_doc->m_algorithm, rows);
    for (int time = 0; time < 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), int(rows.size()) - 1) << Messages().toStdString();
        const auto radius = [this](const char* name) {
            const auto* p = Geom<CICGeomPoint>(QString::fromUtf8(name));
            return p != nullptr ? std::hypot(p->x - 50, p->y) : -1.0;
        };
        const auto y = [this](const char* name) {
            const auto* p = Geom<CICGeomPoint>(QString::fromUtf8(name));
            return p != nullptr ? p->y : 1e9;
        };
        // The centre line beside an arc is a smooth line near its offset.
        EXPECT_NEAR(radius("Aп1"), 40, 0.1);
        EXPECT_NEAR(radius("Aк1"), 60, 0.1);
        EXPECT_NEAR(radius("Aм1"), 60, 0.1);
        EXPECT_NEAR(y("Aс1"), -y("Aт1"), 0.01);
        EXPECT_NEAR(std::fabs(y("Aс1")), 10, 0.01);
        // Beside a segment the centre line runs on beyond its ends.
        const auto* before = Geom<CICGeomPoint>(QStringLiteral("Aу1"));
        const auto* after = Geom<CICGeomPoint>(QStringLiteral("Aу11"));
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_NEAR(before->x, -30, 0.01);
        EXPECT_NEAR(after->x, 130, 0.01);
        EXPECT_NEAR(after->y, y("Aс1"), 0.01);
        Press(Qt::Key_F9);
    }
}

} // namespace
