// What the masters of the point and line operators preview while a person
// enters the operands, in the sample skirt: the stars, arrows, copies and
// shown results each step adds. Where a step shows the row's result, the
// same row run by the algorithm (a twin row of the fixture, on a twin
// object where the row changes a line in place) gives what it must look
// like.

#include "previewkit.h"

#include "geometry/geomarch.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain.h"

namespace {

using namespace kvtest;

constexpr double kDeg = kGeomPi / 180.0;

CICGeomPoint Plus(const CICGeomPoint& p, double dx, double dy) { return CICGeomPoint(p.x + dx, p.y + dy); }

CICGeomPoint Polar(const CICGeomPoint& p, double degrees, double length)
{
    return Plus(p, length * std::cos(degrees * kDeg), length * std::sin(degrees * kDeg));
}

class PreviewsLinesTest : public PreviewProgramTest
{
protected:
    // The sample has straight and smooth lines and points; these add a
    // circle, a segment across it, 3D objects, lines of their own to change,
    // a small second sheet, and the twins: rows whose results the previews
    // must show (in centimetres, as the sample drafts).
    std::vector<std::pair<int, QString>> ExtraRows() const override
    {
        return {
            {1111, "кц - 40 40"},        {1003, "кр кц 5"},           {1111, "кц2 - 46 40"},
            {1111, "Лк1 - 30 40"},       {1111, "Лк2 - 50 40"},       {1002, "хк Лк1 Лк2"},
            {1088, "Сц 200"},            {1089, "т3а 10 10 0"},       {1089, "т3б 50 10 0"},       {1090, "о3 т3а т3б"},
            {1090, "о31 т3а т3б"},       {1122, "о31"},               {1090, "о32 т3а т3б"},
            {1122, "о32 3"},             {1090, "о33 т3а т3б"},       {1123, "о33 т3а 3"},
            {1002, "ол Нс Бсб"},         {1002, "ол1 Нс Бсб"},        {1012, "ол1"},
            {1002, "ол2 Нс Бсб"},        {1012, "ол2 3"},             {1002, "ол3 Нс Бсб"},
            {1050, "ол3 Нс 3"},          {1002, "ол4 Нс Бсб"},        {1066, "ол4 3"},
            {1002, "ол6 Нс Бсб"},        {1071, "ол6 Нс Бсб 3"},      {1002, "ол7 Нс Бсб"},
            {1161, "ол7 + 3"},           {1014, "пар0 срс1 2"},       {1057, "парт0 нс Тс"},
            {1004, "пл0 Тс(30) Бсб"},    {1004, "пл3 срс1"},          {1148, "ог0 Нс Бс"},
            {1148, "ог2 Нс Бс 2 Бсб"},   {1004, "лн Нс Бсб"},         {1004, "лн0 Нс Бсб"},
            {1079, "лн0 Бсб Нсб"},       {1183, "срс1 + 2 пк0"},      {1154, "срс1 + 2 пу0"},
            {1053, "ка0 Лк1 кр +"},      {1047, "под0 срс1 Нс Бсб"},  {1004, "ст Нс Бс Бсб"},
            {1004, "ст0 Нс Бс Бсб"},     {1067, "ст0 3"},             {1004, "ст1 Нс Бс Бсб"},
            {1067, "ст1(Нс;Бс) 2"},      {1000, "Л2 100 100"},        {1111, "лп1 - 10 10"},
            {1111, "лп2 - 20 20"},       {1046, "Юбка"},
        };
    }

    // The object a twin row made, shown as it is.
    PreviewMark Result(const QString& twin) const
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(twin);
        EXPECT_TRUE(object != nullptr && object->GetGeom() != nullptr) << twin.toStdString();
        if (object == nullptr || object->GetGeom() == nullptr)
            return {twin, {}};
        return Geometry(*object->GetGeom(), QStringLiteral("result like ") + twin);
    }
    PreviewMark PointShown(const CICGeomPoint& p) const { return Geometry(p, QStringLiteral("point shown")); }
    PreviewMark SegmentShown(const CICGeomPoint& a, const CICGeomPoint& b) const
    {
        CICGeomSegment s(a.x, a.y, b.x, b.y);
        s.RecalcLength();
        return Geometry(s, QStringLiteral("segment shown"));
    }
    const CICGeomSplain& Spline(const QString& name) const
    {
        static const CICGeomSplain none;
        const auto* s = dynamic_cast<const CICGeomSplain*>(&LineNamed(name));
        EXPECT_NE(s, nullptr) << name.toStdString();
        return s != nullptr ? *s : none;
    }
    static std::vector<CICGeomPoint> NodesOf(const CICGeomSplain& s)
    {
        std::vector<CICGeomPoint> nodes;
        for (int i = 0; i < s.GetNodeCount(); ++i) {
            CICGeomPoint p;
            s.GetNode(i, &p, nullptr, nullptr);
            nodes.push_back(p);
        }
        return nodes;
    }
    // The nodes of a smooth line cut between two points.
    std::vector<CICGeomPoint> NodesBetween(const QString& line, const QString& a, const QString& b) const
    {
        CICGeomSplain cut;
        cut.CopyFrom(&Spline(line));
        const CICGeomPoint pa = At(a), pb = At(b);
        cut.CutByPoints(&pa, &pb);
        return NodesOf(cut);
    }
    double Tangent(const QString& line, bool atEnd) const
    {
        const CICGeomLine& l = LineNamed(line);
        return l.GetTangentAngle(atEnd ? l.GetEndParam() : l.GetStartParam());
    }
    double Direction(const QString& from, const QString& to) const
    {
        const CICGeomPoint a = At(from), b = At(to);
        return std::atan2(b.y - a.y, b.x - a.x);
    }
    CICGeomPoint Middle(const QString& a, const QString& b) const
    {
        const CICGeomPoint p = At(a), q = At(b);
        return CICGeomPoint((p.x + q.x) / 2, (p.y + q.y) / 2);
    }
};

// The fixture's rows add a second sheet and go back to the sample's with
// "Перейти на лист": the draft window shows the sheet the run went to.
TEST_F(PreviewsLinesTest, TheDraftShowsTheSheetTheRunWentTo)
{
    ASSERT_NE(m_view->GetShownSheetObject(), nullptr);
    EXPECT_EQ(m_view->GetShownSheetObject()->GetName(), QStringLiteral("Юбка"));
}

// Segments, arcs and circles: stars or copies of the points as they come,
// the tangent's arrow once its angle is known.
TEST_F(PreviewsLinesTest, SegmentsArcsAndCircles)
{
    const CICGeomPoint tc = At("Тс");
    RunPreviewRows({
        {1002, {{"о1", {}}, {"@Тс", {Star("Тс")}}}},
        {1003, {{"ок1", {}}, {"Тс", {Star("Тс")}}}},
        {1058, {{"ок2", {}}, {"Тс", {Copy("Тс")}}, {"Бсб", {Copy("Тс"), Copy("Бсб")}}}},
        {1060,
         {{"дг2", {}},
          {"Тс", {Copy("Тс")}},
          {"Бсб", {Copy("Тс"), Copy("Бсб")}},
          {"30", {Copy("Тс"), Copy("Бсб"), Arrow(tc, 30 * kDeg)}}}},
        {1061, {{"дг3", {}}, {"Нс", {Copy("Нс")}}, {"Бсб", {Copy("Нс"), Copy("Бсб")}}}},
        {1059, {{"ок3", {}}, {"Нс", {Copy("Нс")}}, {"Бсб", {Copy("Нс"), Copy("Бсб")}}}},
    });
}

// A refused answer leaves the master on its operand; the next answer is
// previewed as if the refused one had never been given.
TEST_F(PreviewsLinesTest, AnAnswerRefusedLeavesThePreviewWorking)
{
    RunPreviewRows({
        {1058,
         {{"ок4", {}},
          {"Тс", {Copy("Тс")}},
          {"Тс", {Copy("Тс")}, kv::FormatStr(5207, QStringLiteral("Тс"))},
          {"Бсб", {Copy("Тс"), Copy("Бсб")}}}},
    });
}

// Points: the base point's star, the offsets as distance arrows, the angle
// as an arc, the direction to lay off in as an arrow.
TEST_F(PreviewsLinesTest, Points)
{
    const CICGeomPoint tc = At("Тс"), nc = At("Нс"), bsb = At("Бсб"), origin(0, 0);
    RunPreviewRows({
        {1111, {{"тч1", {}}, {"Тс", {Star(tc)}}, {"3", {Star(tc), Distance(tc, Plus(tc, 300, 0))}}}},
        {1111, {{"тч1", {}}, {"-", {Star(origin)}}, {"2", {Star(origin), Distance(origin, CICGeomPoint(200, 0))}}}},
        {1112,
         {{"тч2", {}},
          {"Тс", {Star(tc)}},
          {"30", {Star(tc), AngleArc(tc, 30 * kDeg)}},
          {"5", {Star(tc), AngleArc(tc, 30 * kDeg), Distance(tc, Polar(tc, 30, 500))}}}},
        {1007,
         {{"тч3", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Copy("Нс"), Arrow(nc, 90 * kDeg)}}}},
        {1150,
         {{"Тс", {Star(tc)}},
          {"30", {Star(tc), Arrow(tc, 30 * kDeg, true)}},
          {"5", {Star(tc), Distance(tc, Polar(tc, 30, 500))}}}},
        // Up to a line: the line shown, the arrow to the crossing.
        {1150,
         {{"Бсб", {Star(bsb)}},
          {"180", {Star(bsb), Arrow(bsb, kGeomPi, true)}},
          {"срс1", {Star(bsb), Geometry(LineNamed("срс1")), Distance(bsb, At("Бс"))}}}},
        // Up to a point: its star, the arrow to its foot.
        {1150,
         {{"Нс", {Star(nc)}},
          {"0", {Star(nc), Arrow(nc, 0, true)}},
          {"Бсб", {Star(nc), Star(bsb), Distance(nc, CICGeomPoint(bsb.x, nc.y))}}}},
        {1155,
         {{"Нс", {Star(nc)}},
          {"срс1", {Star(nc), Copy("срс1")}},
          {"[+]", {Star(nc), Copy("срс1"), Arrow(nc, 90 * kDeg, true)}},
          {"10", {Star(nc), Copy("срс1"), Distance(nc, Plus(nc, 0, 1000))}}}},
    });
}

// Division: the line, then its section between the two points; the
// section of the points' own segment when the line is "-".
TEST_F(PreviewsLinesTest, Division)
{
    const CICGeomPoint nc = At("Нс"), bc = At("Бс"), bsb = At("Бсб");
    const PreviewMark section = CopyWithEnds("срс1", "Нс", "Бс");
    RunPreviewRows({
        {1019,
         {{"дл1", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Copy("Нс")}},
          {"Бс", {Copy("Нс"), Copy("Бс"), section}},
          {"1", {Copy("Нс"), Copy("Бс"), section}}}},
        {1019,
         {{"дл2", {}},
          {"-", {}},
          {"Нс", {Copy("Нс")}},
          {"Бсб", {Copy("Нс"), Copy("Бсб"), SegmentShown(nc, bsb)}}}},
        {1062,
         {{"дн", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Star(nc)}},
          {"Бс", {Star(nc), Copy("Бс"), Star(bc), section}}}},
        // The template is taken over as the master suggests it.
        {1181,
         {{"А", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Star(nc)}},
          {"Бс", {Star(nc), Copy("Бс"), Star(bc), section}}}},
        {1124,
         {{"д3", {}},
          {"о3", {Copy("о3")}},
          {"т3а", {Copy("о3"), Copy("т3а")}},
          {"т3б", {Copy("о3"), Copy("т3а"), Copy("т3б"), CopyWithEnds("о3", "т3а", "т3б")}},
          {"1", {Copy("о3"), Copy("т3а"), Copy("т3б"), CopyWithEnds("о3", "т3а", "т3б")}}}},
        {1125,
         {{"т", {}},
          {"о3", {Copy("о3")}},
          {"т3а", {Copy("о3"), Copy("т3а")}},
          {"т3б", {Copy("о3"), Copy("т3а"), Copy("т3б"), CopyWithEnds("о3", "т3а", "т3б")}}}},
    });
}

// Smooth lines: the points as copies, the tangent's arrow beside its point,
// the line itself once it has two nodes, as the row would draw it; a line
// operand is taken into the smooth line, not shown apart.
TEST_F(PreviewsLinesTest, SmoothEnvelopeAndContinuedLines)
{
    const CICGeomPoint tc = At("Тс");
    const double h = m_doc->m_draft.GetSplainAngleDist();
    const CICGeomSplain& smooth = Spline("тс1");
    CICGeomPoint node1;
    smooth.GetNode(1, &node1, nullptr, nullptr);
    RunPreviewRows({
        {1004,
         {{"пл1", {}},
          {"Тс", {Star(tc), Copy("Тс")}},
          {"30", {Star(tc), Arrow(Polar(tc, 30, h), 30 * kDeg), Copy("Тс")}},
          {"Бсб", {Copy("Тс"), Copy("Бсб"), Result("пл0")}},
          {"", {Copy("Тс"), Copy("Бсб"), Result("пл0")}}}},
        {1004, {{"пл2", {}}, {"срс1", {Result("пл3")}}}},
        {1148,
         {{"ог1", {}},
          {"Нс", {Copy("Нс")}},
          {"Бс", {Copy("Нс"), Result("ог0")}},
          {"2", {Copy("Нс"), Result("ог0")}},
          {"Бсб", {Copy("Нс"), Result("ог2")}}}},
        {1146, {{"тп", {}}, {"тс1", {Copy("тс1")}}, {"1", {Copy("тс1"), Star(node1)}}}},
        {1079,
         {{"лн", {Copy("лн")}},
          {"Бсб", {Copy("лн"), Copy("Бсб"), Arrow(At("Бсб"), Tangent("лн", true))}},
          {"Нсб", {Result("лн0")}}}},
    });
}

// Parallels: the side of positive distances, the parallel, its ends; the
// bisector line shows its points only.
TEST_F(PreviewsLinesTest, ParallelsAndBisectorLine)
{
    const CICGeomPoint nc = At("Нс");
    const CICGeomPoint mid = Middle("Нс", "Бс");
    RunPreviewRows({
        {1014,
         {{"пар1", {}},
          {"срс1", {Copy("срс1"), Arrow(mid, kGeomPi)}},
          {"2", {Copy("срс1"), Arrow(mid, kGeomPi), Result("пар0")}},
          {"А1", {Copy("срс1"), Arrow(mid, kGeomPi), Result("пар0"), PointShown(Plus(nc, -200, 0))}}}},
        {1057,
         {{"пт1", {}},
          {"нс", {Copy("нс")}},
          {"Тс", {Copy("нс"), Copy("Тс"), Result("парт0")}}}},
        {1015, {{"би", {}}, {"Бсб", {Copy("Бсб")}}, {"Бс", {Copy("Бсб"), Copy("Бс")}}}},
    });
}

// Line editing: the line, the points that limit or direct it with stars,
// its present direction; a replaced object's star and the arrow to its
// successor; what is deleted, as copies.
TEST_F(PreviewsLinesTest, LineEditingAndDeletion)
{
    const CICGeomPoint mid = Middle("Нс", "Бс");
    const CICGeomPoint kc = At("кц"), kc2 = At("кц2");
    RunPreviewRows({
        {1010, {{"@срс1", {Copy("срс1")}}, {"@Нс", {Copy("срс1"), Star("Нс")}}}},
        {1177, {{"срс1", {Copy("срс1"), Arrow(mid, 90 * kDeg)}}, {"Бс", {Copy("срс1"), Arrow(mid, 90 * kDeg), Star("Бс")}}}},
        {1020, {{"срс1", {Copy("срс1")}}, {"п1", {Copy("срс1")}}, {"п2", {Copy("срс1")}}}},
        {1149,
         {{"кц", {Star(kc), Copy("кц")}},
          {"кц", {Star(kc), Copy("кц")}, kv::FormatStr(17058, QStringLiteral("кц"), QStringLiteral("кц"))},
          {"кц2", {Star(kc), Copy("кц"), Copy("кц2"), Distance(kc, kc2)}},
          {"Лк1", {Copy("кц"), Copy("кц2"), Star("Лк1"), Copy("Лк1")}}}},
        {1021, {{"кц", {Star(kc), Copy("кц")}}, {"кр", {Copy("кц"), Copy("кр")}}}},
        {1166, {{"Л2", {Copy("лп1"), Copy("лп2")}}}},
    });
}

// Intersections: the lines or circles as they come, a star at the crossing
// taken; the line lengthened to its crossing.
TEST_F(PreviewsLinesTest, Intersections)
{
    const CICGeomPoint kc = At("кц"), kc2 = At("кц2"), bc = At("Бс");
    CICGeomArch circle1, circle2;
    for (auto [circle, centre] : {std::pair{&circle1, kc}, std::pair{&circle2, kc2}}) {
        circle->SetCentre(centre.x, centre.y);
        circle->SetRadius(500);
        circle->SetStartParam(0);
        circle->SetEndParam(2 * kGeomPi);
    }
    const CICGeomPoint crossing(At("Тп").x, bc.y);
    RunPreviewRows({
        {1008, {{"пх", {}}, {"хк", {Copy("хк")}}, {"кр", {Copy("хк"), Copy("кр"), Star(Plus(kc, -500, 0))}}}},
        {1009,
         {{"пд", {}},
          {"кц", {Copy("кц")}},
          {"5", {Copy("кц"), Geometry(circle1)}},
          {"кц2", {Copy("кц"), Geometry(circle1), Copy("кц2")}},
          {"5", {Copy("кц"), Geometry(circle1), Copy("кц2"), Geometry(circle2)}}}},
        {1141,
         {{"пх2", {}},
          {"лбс", {Copy("лбс")}},
          {"Бсб", {Copy("лбс"), Copy("Бсб"), Arrow(At("Бсб"), 0)}},
          {"сп", {Copy("лбс"), Copy("Бсб"), Copy("сп"), SegmentShown(bc, crossing), PointShown(crossing)}}}},
    });
}

// Construction by a direction: the angle's arms, the chosen direction as a
// hatched arrow, the arrow to the point reached; the parallel on the chosen
// side; the line and the end it is lengthened at.
TEST_F(PreviewsLinesTest, DirectionBasedConstruction)
{
    const CICGeomPoint nc = At("Нс"), bc = At("Бс"), bsb = At("Бсб");
    const CICGeomPoint mid = Middle("Нс", "Бс");
    const PreviewMark arms[] = {Star(nc), SegmentShown(nc, bc), Star(bc), SegmentShown(bsb, bc), Star(bsb)};
    const CICGeomLine& parallel = LineNamed("пк0");
    CICGeomPoint e1, e2;
    parallel.GetStartPoint(&e1);
    parallel.GetEndPoint(&e2);
    RunPreviewRows({
        {1151,
         {{"Нс", {arms[0]}},
          {"Бс", {arms[0], arms[1], arms[2]}},
          {"Бсб", {arms[0], arms[1], arms[2], arms[3], arms[4]}},
          {"[+]", {arms[0], arms[1], arms[2], arms[3], arms[4], Arrow(bc, -45 * kDeg, true)}},
          {"3", {arms[0], arms[1], arms[2], arms[3], arms[4], Distance(bc, Polar(bc, -45, 300))}}}},
        {1153,
         {{"Бсб", {Star(bsb)}},
          {"срс1", {Star(bsb), Copy("срс1")}},
          {"[+]", {Star(bsb), Copy("срс1"), Arrow(bsb, kGeomPi, true)}},
          {"2", {Star(bsb), Copy("срс1"), Distance(bsb, Plus(bsb, -200, 0))}}}},
        // Up to a line: the line shown.
        {1153,
         {{"Бсб", {Star(bsb)}},
          {"срс1", {Star(bsb), Copy("срс1")}},
          {"[+]", {Star(bsb), Copy("срс1"), Arrow(bsb, kGeomPi, true)}},
          {"срс2", {Star(bsb), Copy("срс1"), Geometry(LineNamed("срс2")), Distance(bsb, bc)}}}},
        {1183,
         {{"срс1", {Copy("срс1")}},
          {"[+]", {Copy("срс1"), Arrow(mid, kGeomPi, true)}},
          {"2", {Copy("срс1"), Arrow(mid, kGeomPi, true)}},
          {"пк1", {Copy("срс1"), Arrow(mid, kGeomPi, true), Result("пк0"), PointShown(e1), PointShown(e2)}}}},
        {1154,
         {{"срс1", {Copy("срс1")}},
          {"[-]", {Copy("срс1"), Arrow(mid, 0, true)}}}},
        {1159,
         {{"ол", {Geometry(LineNamed("ол"))}},
          {"[-]", {Geometry(LineNamed("ол")), Arrow(nc, Direction("Нс", "Бсб") + kGeomPi, true)}}}},
    });
}

// Lengthening: the line, the end it goes on at, the lengthened line.
TEST_F(PreviewsLinesTest, Extensions)
{
    RunPreviewRows({
        {1012,
         {{"ол", {Copy("ол"), Arrow(At("Бсб"), Direction("Нс", "Бсб")), Result("ол1")}},
          {"3", {Copy("ол"), Result("ол2")}}}},
        {1050,
         {{"ол", {Copy("ол")}},
          {"Нс", {Copy("ол"), Copy("Нс"), Arrow(At("Нс"), Direction("Нс", "Бсб") + kGeomPi)}},
          {"3", {Copy("ол"), Copy("Нс"), Result("ол3")}}}},
        {1122, {{"о3", {Copy("о3"), Result("о31")}}, {"3", {Copy("о3"), Result("о32")}}}},
        {1123, {{"о3", {Copy("о3")}}, {"т3а", {Copy("о3"), Copy("т3а")}}, {"3", {Copy("о3"), Copy("т3а"), Result("о33")}}}},
    });
}

// Derived lines: the object they come from; a tangent's point and line and
// the tangent; the similar line's new ends and the line fitted to them.
TEST_F(PreviewsLinesTest, DerivedLines)
{
    RunPreviewRows({
        {1016, {{"вр", {}}, {"Тс", {Copy("Тс")}}}},
        {1017, {{"гр", {}}, {"Тс", {Copy("Тс")}}}},
        {1018, {{"нк", {}}, {"Тс", {Copy("Тс")}}}},
        {1013, {{"пу", {}}, {"срс1", {Copy("срс1")}}}},
        {1053,
         {{"ка", {}},
          {"Лк1", {Star("Лк1")}},
          {"кр", {Star("Лк1"), Copy("кр")}},
          {"+", {Star("Лк1"), Copy("кр"), Result("ка0")}}}},
        {1047,
         {{"пд1", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Star("Нс")}},
          {"Бсб", {Copy("срс1"), Star("Нс"), Star("Бсб"), Result("под0")}}}},
        {1076,
         {{"кл", {}},
          {"срс1", {Copy("срс1")}},
          {"Нс", {Copy("срс1"), Copy("Нс")}},
          {"Бсб", {Copy("срс1"), Copy("Нс"), Copy("Бсб")}},
          {"Нс", {Copy("срс1"), Copy("Нс"), Copy("Бсб"), Copy("Нс")}},
          {"Бс", {Copy("срс1"), Copy("Нс"), Copy("Бсб"), Copy("Нс"), Copy("Бс")}}}},
    });
}

// Bending: the side a positive depth bends to, the bent line; the nodes a
// line has, and will have, as small stars.
TEST_F(PreviewsLinesTest, BendingAndSmoothness)
{
    const CICGeomPoint mid = Middle("Нс", "Бсб");
    const double right = Direction("Нс", "Бсб") - kGeomPi / 2;
    RunPreviewRows({
        {1066, {{"ол", {Copy("ол"), Arrow(mid, right)}}, {"3", {Copy("ол"), Result("ол4")}}}},
        {1071,
         {{"ол", {Copy("ол"), Arrow(mid, right)}},
          {"Нс", {Copy("ол"), Arrow(At("Нс"), right)}},
          {"Бсб", {Copy("ол"), Arrow(mid, right)}},
          {"3", {Copy("ол"), Result("ол6")}}}},
        {1161,
         {{"ол", {Copy("ол")}},
          {"[+]", {Copy("ол"), Arrow(mid, right)}},
          {"3", {Copy("ол"), Arrow(mid, right), Result("ол7")}}}},
        {1067,
         {{"ст", {Copy("ст"), NodeStars(NodesOf(Spline("ст")))}},
          {"3", {Copy("ст"), NodeStars(NodesOf(Spline("ст0")))}}}},
        {1067,
         {{"ст(Нс;Бс)", {CopyWithEnds("ст", "Нс", "Бс"), NodeStars(NodesBetween("ст", "Нс", "Бс"))}},
          {"2", {CopyWithEnds("ст", "Нс", "Бс"), NodeStars(NodesBetween("ст1", "Нс", "Бс"))}}}},
    });
}

// The polyline: the start's star, a star where each segment ends, the
// segments named so far.
TEST_F(PreviewsLinesTest, Polyline)
{
    const CICGeomPoint nc = At("Нс");
    const CICGeomPoint b = Plus(nc, 300, 0);
    RunPreviewRows({
        // The vector given to the vector master by its angle and length.
        {1182,
         {{"Нс", {Star(nc)}},
          {"0", {Star(nc)}},
          {"3", {Star(nc), Star(b)}},
          {"лм1", {Star(nc), Star(b), SegmentShown(nc, b)}},
          {"Вм1", {Star(nc), Star(b), SegmentShown(nc, b)}}}},
    });
}

// The operators without a preview: a condition, the sheet, the variables,
// the name templates, the points by coordinates and the projection.
TEST_F(PreviewsLinesTest, OperatorsWithoutPreview)
{
    RunPreviewRows({
        {1035, {{"1", {}}}},
        {1000, {{"Л3", {}}, {"100", {}}, {"100", {}}}},
        {1011, {{"пер", {}}, {"2", {}}}},
        {1167, {{"пер", {}}, {"2", {}}}},
        {1144, {{"т", {}}}},
        {1001, {{"тк", {}}, {"3", {}}, {"4", {}}}},
        {1005, {{"пр", {}}, {"Тс", {}}}},
    });
}

} // namespace
