// Every block these masters write is a plain piece of the algorithm: run
// again from an empty draft it gives the draft the master's own run gave.

#include "blocktestkit.h"

#include "draft/detalcontour.h"
#include "geometry/geomline.h"
#include "masters/mastermousepaint.h"
#include "platform/strings.h"

#include <functional>

namespace {

using kvtest::BlockFixture;

// One line per draft object: its name, kind and where it lies; pieces with
// their border, elements and properties.
QStringList Snapshot(CICDraft& draft)
{
    // Lines follow the record order, so two drafts with the same objects in a different order do
    // not compare equal.
    QStringList lines;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        CICDraftObject* object = draft.GetObjectAt(row);
        if (object == nullptr)
            continue;
        QString line = draft.GetNameAt(row) + QLatin1Char(' ') + draft.GetTypeText(draft.GetRecordPtr(row));
        // A cast of a null geometry gives null, so an object without one falls through to the
        // piece branch. Kinds that match no branch are compared by name and type alone.
        if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
            // Four decimals keep tiny rounding differences between the two runs from counting as a
            // change.
            line += kv::Sprintf(QStringLiteral(" %.4f %.4f"), p->x, p->y);
        } else if (const auto* l = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
            CICGeomPoint a, b;
            l->GetStartPoint(&a);
            l->GetEndPoint(&b);
            line += kv::Sprintf(QStringLiteral(" %.4f %.4f %.4f %.4f"), a.x, a.y, b.x, b.y);
        } else if (auto* piece = dynamic_cast<CICDetalDraft*>(object)) {
            const CICDetal& detal = piece->GetDetal();
            const CICDetalContour* border = detal.GetBorder();
            // A missing border is written as -1, which keeps it apart from a border that has 0
            // lines or notches.
            line += kv::Sprintf(QStringLiteral(" elements %d lines %d notches %d "), detal.GetObjectCount(),
                                border != nullptr ? border->GetLineCount() : -1,
                                border != nullptr ? border->GetNotchPointCount() : -1)
                + piece->GetInfoText();
        }
        lines << line;
    }
    return lines;
}

struct Case
{
    const char* name;
    // Takes the base fixture because RerunTest is not declared yet. The drivers cast it back to
    // RerunTest, which holds only because the test passes itself.
    std::function<void(BlockFixture&)> drive;
};

// The parameter is an index into Cases(), not the case itself.
class RerunTest : public BlockFixture, public ::testing::WithParamInterface<int>
{
public:
    // Gives the test body a definition so that this class is not abstract; the class made by
    // TEST_P overrides it.
    void TestBody() override {}
    // Sends a click as text: the button letter, then the coordinates in brackets. A right click at
    // 150, 150 starts with R.
    void Click(double x, double y, char button = 'L')
    {
        interp.PassTextToMaster(kv::Sprintf(QStringLiteral("%c(%lf;%lf)"), QChar::fromLatin1(button), x, y));
    }
    void Type(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            Enter(QString::fromUtf8(text));
    }
    // The extra rows serve different cases: X, Y and the line c between them are the cut, N1 takes
    // a notch, F1 and F2 give the pins and the grain line. They are added before Load, which gets
    // the whole algorithm at once.
    void LoadPieces()
    {
        kv::test::Rows rows = RectangleRows();
        for (const char* row : {"X - 0 150", "Y - 400 150", "N1 - 200 300", "F1 - 100 100", "F2 - 100 200"})
            rows.push_back({POINT, QString::fromUtf8(row)});
        rows.push_back({SEGMENT, "c X Y"});
        AddTriangle(rows);
        Load(rows);
    }

    static const std::vector<Case>& Cases();
};

const std::vector<Case>& RerunTest::Cases()
{
    // Built once, on the first call. The position in the list is the test parameter, so the length
    // has to agree with the range at the end.
    static const std::vector<Case> cases = {
        {"free-hand drawing", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.Load({{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"}});
             t.interp.StartMousePaint();
             t.Type({"A", "B"});
             // The list answer is set before the default values master starts, while the drawing
             // is under way, so the clicks that follow come after the change.
             t.blockHost.listChoice = 3;
             t.interp.StartMasterDefaultValues(QString(), 0);
             t.Click(0, 100);
             t.Click(100, 100);
             t.Click(150, 150, 'R');
             t.Click(200, 100);
             t.interp.FinishMaster();
         }},
        {"piece drawing", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.Load({{SHEET, "Л 2000 2000"}});
             t.interp.StartMousePaintDetal();
             t.Click(0, 0);
             t.Click(0, 300);
             t.Click(200, 400, 'R');
             t.Click(400, 300);
             // Ctrl is held for this one click only and released before the next, otherwise the
             // remaining corners would be clicked with it too.
             t.doc.ctrl = 1;
             t.Click(400, 150, 'R');
             t.doc.ctrl = 0;
             t.Click(400, 0);
             // One unit away from the first corner at 0, 0 in both directions, not exactly on it.
             t.Click(1, 1);
             t.Active()->SetValue(1);
             t.Click(200, 50);
             t.Click(200, 250);
             t.interp.FinishMaster();
         }},
        {"dart", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             // E1 and E2 lie 20 to either side of x = 200, with C below them on that axis. The
             // lines a and b lead from E2 through P1 to Q.
             t.Load({{SHEET, "Л 2000 2000"}, {POINT, "C - 200 200"}, {POINT, "E1 - 180 400"}, {POINT, "E2 - 220 400"},
                     {POINT, "P1 - 400 400"}, {POINT, "Q - 400 200"}, {SEGMENT, "a E2 P1"}, {SEGMENT, "b P1 Q"}});
             t.interp.StartMasterDart();
             // The tail of the answers walks that path, point and line in turn, and the empty line
             // ends it.
             t.Type({"C", "E1", "E2", "Q", "0", "1", "50", "1", "E2", "a", "P1", "b", ""});
         }},
        {"cutting", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             t.interp.StartMasterCutDetal();
             t.Type({"Перед", "Верх", "Низ", "p1", "p3", "X", "c", "Y", ""});
         }},
        {"facing", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             // Set before the pieces are loaded, so the load, the master's run and the second run
             // share one factor.
             t.interp.Calculator().SetUnitFactor(10);
             t.LoadPieces();
             t.interp.StartMasterObtach();
             t.Type({"Перед", "Обтачка", "p1", "p2", "10"});
         }},
        {"grain rotation", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             t.interp.StartMasterRDD();
             t.Type({"45", "Перед", "Спинка", ""});
         }},
        {"piece properties", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             // Plays the user in the table dialog, so it must be set before the master starts. It
             // changes two fields of one record between Edit and Post, then moves the record, so
             // both values and order differ; true accepts the table.
             t.blockHost.editPieces = [](CICDataSet& table) {
                 table.GotoRecord(1);
                 table.Edit();
                 table.GetField(CICDataSetMasterSetDetalInfo::colClass)->SetAsString(QStringLiteral("подкл"));
                 table.GetField(CICDataSetMasterSetDetalInfo::colCount)->SetAsInteger(2);
                 table.Post();
                 table.MoveRecordUp();
                 return true;
             };
             t.interp.StartMasterSetDetalInfo();
         }},
        {"notches", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             t.interp.StartOperatorMaster(1038);
             t.Type({"N1", "X", ""});
         }},
        {"pins and a grain line", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             t.interp.StartOperatorMaster(1065);
             t.Type({"F1", "F2", ""});
             // Ends the pin master first, so that the same F1 and F2 typed next go to master 1037.
             t.interp.CancelMaster();
             t.interp.StartOperatorMaster(1037);
             t.Type({"F1", "F2"});
             t.interp.CancelMaster();
         }},
        {"seam", [](BlockFixture& f) {
             auto& t = static_cast<RerunTest&>(f);
             t.LoadPieces();
             t.params.m_bSkipExtraTemplates = 0;
             t.interp.StartOperatorMaster(1063);
             t.Type({"ш", "0", "p0", "20", "p0"});
         }},
    };
    return cases;
}

TEST_P(RerunTest, BlockRunAgainGivesTheSameDraft)
{
    const Case& c = Cases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    const int rows = alg.GetNumRecords();
    c.drive(*this);
    // Drops a master that is still waiting for more answers, so the snapshot is not taken in the
    // middle of an input.
    interp.CancelMaster();
    ASSERT_GT(alg.GetNumRecords(), rows) << "nothing written";
    ASSERT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();
    // Has to be taken before the rerun, which replaces the draft that the master's own run built.
    const QStringList built = Snapshot(draft);
    run.RunToLine(-1);
    EXPECT_EQ(Snapshot(draft), built);
}

// The end of the range is not included, so this gives 0 to 9 for the ten cases. A case added to
// the list runs only if the end is raised with it.
INSTANTIATE_TEST_SUITE_P(Masters, RerunTest, ::testing::Range(0, 10));

} // namespace
