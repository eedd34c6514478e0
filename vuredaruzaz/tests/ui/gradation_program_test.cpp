// The graded nest in the construction program: "Размножение чертежа" keeps
// every trio's draft, the chosen trios are overlaid in the grading view,
// and its "Неподвижная точка" button starts the master that aligns them at
// a picked point without touching the algorithm.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/master.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/modeluicommon.h"
#include "settings/standardlinestyles.h"
#include "settings/ui/proppage.h"
#include "views/ui/draftgradatebar.h"
#include "views/ui/gridview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QDialog>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

using namespace kvtest;

// Drives one multi-size grading scenario through the real shell. The fixture installs the
// program's dialog hooks around a ShellTest application and takes them down again. The test
// narrows the model to three sizes, answers the modal trio choice from a timer while the menu
// command blocks, and finds each trio's copy of an object in the overlaid draft by a name suffix.
// It then picks one copy for the master and compares the overlaid draft with the main one. The
// order matters: the ranges are set before the command, and the reference point is chosen before
// the alignment moves the copies.
class GradationProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base comes first because Install needs m_app; the pickers are captured before
        // Install so that TearDown puts back those in force earlier.
        ShellTest::SetUp();
        m_pickers = kv::CurrentSettingsPickers();
        DialogHooks::Install(*m_app);
    }
    void TearDown() override
    {
        // These hooks are set through static or free functions and would outlast the fixture, so
        // they are reset before the base tears the application down.
        kv::SetAlgorithmUi(nullptr);
        kv::InstallSettingsPickers(m_pickers);
        CICGridView::SetSearchDialogFactory(nullptr);
        CICStandardLineStyles::SetEditDialog(nullptr);
        kvmodelui::StandardSetChooser() = nullptr;
        ShellTest::TearDown();
    }
    // Gives null both for an unknown name and for an object whose geometry is not a point, so
    // callers can use it as a filter. The draft keeps ownership of the point.
    static const CICGeomPoint* PointOf(CICDraft& draft, const QString& name)
    {
        CICDraftObject* object = draft.FindObject(name);
        return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    }

    kv::SettingsPickers m_pickers;
};

TEST_F(GradationProgramTest, MenuOverlaysTheTriosAndTheFixedPointButtonAlignsThem)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    m_app->RunActive();
    // Sizes 84 to 92 of height 164 and fullness 2.
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    // Size indexes 0 to 2 with a single height and a single fullness give 3 * 1 * 1 = 3 trios, the
    // count expected after the command.
    for (const auto& [index, value] : {std::pair {I::minSize, 0}, {I::maxSize, 2}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    EXPECT_TRUE(m_app->IsCommandEnabled(32966));

    // The trio choice: the row of height 164 on the page of fullness 2,
    // marked by the base trio, cleared and coloured again.
    int asked = 0;
    // ExecuteCommand does not return while the choice is open, so the answer has to come from a
    // timer running in the dialog's own event loop.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CICDlgChoiseTrio*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        ++asked;
        dialog->OnPageChanged(1);
        // The same click twice toggles the row off and on, so the accepted choice is again the
        // whole row.
        dialog->OnGridClick(3, 0, false, false);
        dialog->OnGridClick(3, 0, false, false);
        dialog->accept();
    });
    // Any other dialog fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setInterval(5000);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unanswered dialog: " << dialog->metaObject()->className() << " "
                          << dialog->windowTitle().toStdString();
            // Rejecting lets the blocked command return, and the test goes on with the failure
            // already recorded.
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
        }
    });
    answer.start();
    watchdog.start();
    EXPECT_TRUE(m_app->ExecuteCommand(32966));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(doc->GetDraftTrioCount(), 3) << Shown().join('\n').toStdString();
    CChildFrame* frame = m_app->FindFrame(doc, CChildFrame::Grading);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CICTabViewGradate*>(frame->TabView());
    ASSERT_NE(view, nullptr);
    CICDraft* nest = doc->GetGradationDraft();
    ASSERT_GT(view->GetTabCount(), 0);

    // A point that the sizes put in different places.
    CICDraft& main = doc->m_draft;
    QString point;
    QStringList copies;
    // The search stops at the first point whose first and last copies lie more than 1 apart along
    // x or y; a point shared by the sizes would pass the alignment check even if nothing moved.
    for (int row = main.GetNumSerializableRecords(); row < main.GetNumRecords() && point.isEmpty(); ++row) {
        const QString name = main.GetNameAt(row);
        if (PointOf(main, name) == nullptr)
            continue;
        QStringList names;
        for (int i = 0; i < doc->GetDraftTrioCount(); ++i) {
            int s = 0, h = 0, f = 0;
            doc->GetDraftTrioNumbers(i, &s, &h, &f);
            // A copy's name is the object's name plus its trio, so "A" for 84, 164, 2 becomes
            // "A_84_164_2".
            names << name + QString::asprintf("_%d_%d_%d", s, h, f);
        }
        const CICGeomPoint* first = PointOf(*nest, names[0]);
        const CICGeomPoint* last = PointOf(*nest, names[2]);
        if (first != nullptr && last != nullptr && (std::abs(first->x - last->x) > 1 || std::abs(first->y - last->y) > 1)) {
            point = name;
            copies = names;
        }
    }
    ASSERT_FALSE(point.isEmpty());

    // Counted before the master starts, to be compared at the end.
    const int rows = doc->m_interpreter.GetAlgorithm()->GetNumRecords();
    QPushButton* fixed = view->GetBar()->GetCommandButton(ID_GRADATE_FIXED_POINT);
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisibleTo(frame));
    fixed->click();
    CICMaster* master = doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetClassName(), QStringLiteral("CICMasterDraftGradation"));

    // The copy of the last size picked in the grading view.
    m_app->ViewsOf(doc)->PassPickToMaster(copies[2]);
    // A single pick completes the master. The copies are then expected at the main draft's point,
    // whichever size was picked.
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    const CICGeomPoint* at = PointOf(main, point);
    ASSERT_NE(at, nullptr);
    for (const QString& copy : copies) {
        const CICGeomPoint* p = PointOf(*nest, copy);
        ASSERT_NE(p, nullptr) << copy.toStdString();
        EXPECT_NEAR(p->x, at->x, 1e-9) << copy.toStdString();
        EXPECT_NEAR(p->y, at->y, 1e-9) << copy.toStdString();
    }
    // Each trio keeps its own shape and colour.
    const QString first = copies[0].mid(point.size()), last = copies[2].mid(point.size());
    int differing = 0;
    QSet<uint32_t> firstColours, lastColours;
    for (int row = nest->GetNumSerializableRecords(); row < nest->GetNumRecords(); ++row) {
        const QString name = nest->GetNameAt(row);
        if (!name.endsWith(first))
            continue;
        const QString base = name.left(name.size() - first.size());
        const CICGeomPoint* p0 = PointOf(*nest, name);
        const CICGeomPoint* p2 = PointOf(*nest, base + last);
        // Points still more than 1 apart show that the copies were shifted as wholes and not
        // collapsed onto one shape.
        if (p0 != nullptr && p2 != nullptr && std::hypot(p0->x - p2->x, p0->y - p2->y) > 1)
            ++differing;
        if (const uint32_t* c = nest->FindObject(name)->GetColour())
            firstColours << *c;
        if (CICDraftObject* o = nest->FindObject(base + last); o != nullptr && o->GetColour() != nullptr)
            lastColours << *o->GetColour();
    }
    EXPECT_GT(differing, 3);
    // One colour within each trio, and different ones between the two; objects without a colour of
    // their own are not counted.
    EXPECT_EQ(firstColours.size(), 1);
    EXPECT_EQ(lastColours.size(), 1);
    EXPECT_NE(firstColours, lastColours);
    EXPECT_EQ(doc->m_interpreter.GetAlgorithm()->GetNumRecords(), rows);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

} // namespace
