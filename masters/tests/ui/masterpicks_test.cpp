// Picks in the draft view reaching the running master through the
// interpreter, and the application's identification and insertion modes
// without a master.

#include "../mastertestkit.h"

#include "geometry/geompoint.h"
#include "views/tests/ui/draftonlydocument.h"
#include "views/ui/draftview.h"

#include <QApplication>
#include <QClipboard>

namespace {

using kvtest::MastersFixture;
using kvtest::ProbeMaster;

// The shell's side of the draft view, over the fixture's interpreter.
class ViewDocument : public CICDraftOnlyDocument
{
public:
    ViewDocument(CICInterpretator& in, CICDraft& d) : interp(in), draft(d) {}
    CICDraft* GetCurrentDraft() override { return &draft; }
    int HasMaster() const override { return interp.GetActiveMaster() != nullptr; }
    int GetPickMode() const override
    {
        return interp.GetActiveMaster() != nullptr ? interp.GetActiveMaster()->GetPickMode() : 0;
    }
    void SetMasterMousePoint(double x, double y) override
    {
        if (auto* m = dynamic_cast<CICMasterBase*>(interp.GetActiveMaster()))
            m->SetMousePoint(x, y);
    }
    bool PassPickToMaster(const QString& text) override
    {
        try {
            interp.PassTextToActiveMaster(text);
        } catch (const CICException&) {
            return false;
        }
        return true;
    }
    QString ChooseName(const QStringList& names) override
    {
        offered = names;
        return choice;
    }
    int IsIdentificationMode() const override { return identification; }
    int CopyIdentificationText() const override { return identification; }
    int IsInsertionMode() const override { return insertion; }
    bool AppendToCurrentOperand(const QString& name) override
    {
        return CICMasterBase::AppendToCurrentOperand(interp.GetAlgorithm(), name);
    }

    CICInterpretator& interp;
    CICDraft& draft;
    QStringList offered;
    QString choice;
    int identification = 0;
    int insertion = 0;
};

class MasterPicksTest : public MastersFixture
{
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        viewDoc = std::make_unique<ViewDocument>(interp, draft);
        view = std::make_unique<CICDraftView>(viewDoc.get());
        view->resize(1000, 1000);
        view->show();
        view->SelectSheet(0);
        // A point away from the segment, so that a click on it is unambiguous.
        CICGeomPoint k(500, 500);
        draft.AddGeomObject(&k, QStringLiteral("K"));
    }
    void TearDown() override
    {
        view.reset();
        MastersFixture::TearDown();
    }
    QPoint At(double x, double y) const { return view->WorldToClient(x, y).toPoint(); }

    std::unique_ptr<ViewDocument> viewDoc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(MasterPicksTest, PicksBecomeMasterInputs)
{
    ProbeMaster* m = StartProbe();
    ASSERT_EQ(m->GetPickMode(), 18);
    EXPECT_EQ(view->OnPick(At(500, 500), 0x41, QStringLiteral("L"), 1), QStringLiteral("K"));
    ASSERT_EQ(m->GetInputs(), QStringList{"K"});

    // Pick mode 19: a line gives its parameter at the click.
    m->SetPickModeForTest(19);
    const QString text = view->OnPick(At(50, 0), 0x90, QStringLiteral("R"), 2);
    ASSERT_TRUE(text.startsWith(QStringLiteral("P(s;"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char(')')));
    EXPECT_EQ(m->GetInputs().back(), text);

    // Points at one place: the chooser (3092) offers them, not the line
    // through them; Cancel hands nothing over.
    CICGeomPoint p(0, 0);
    draft.AddGeomObject(&p, QStringLiteral("A2"));
    m->SetPickModeForTest(18);
    EXPECT_TRUE(view->OnPick(At(0, 0), 0x41, QStringLiteral("L"), 1).isEmpty());
    EXPECT_EQ(viewDoc->offered, (QStringList{"A", "A2"}));
    EXPECT_EQ(m->GetInputCount(), 2);
    viewDoc->choice = QStringLiteral("A2");
    EXPECT_EQ(view->OnPick(At(0, 0), 0x41, QStringLiteral("L"), 1), QStringLiteral("A2"));
    EXPECT_EQ(m->GetInputs().back(), QStringLiteral("A2"));
    // The click's position was stored before the pick and cleared by it.
    EXPECT_FALSE(m->IsMousePointValid());
}

TEST_F(MasterPicksTest, IdentificationAndInsertionWithoutAMaster)
{
    viewDoc->identification = 1;
    EXPECT_EQ(view->OnPick(At(500, 500), 0x41, QStringLiteral("L"), 1), QStringLiteral("K"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("K"));
    EXPECT_EQ(view->GetIdentifiedName(), QStringLiteral("K"));
    viewDoc->identification = 0;
    viewDoc->insertion = 1;
    alg.SetCurrentLine(3);
    viewDoc->choice = QStringLiteral("A");
    view->OnPick(At(0, 0), 0x41, QStringLiteral("L"), 1);
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("s A B A"));
}

} // namespace
