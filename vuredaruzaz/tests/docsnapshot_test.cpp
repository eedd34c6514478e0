/*
 * Checks how a document tells that it has changed, and which draft its interpreter works on.
 * CheckModelUpToDate compares the document with the state kept by SaveModelSnapshot and sets the
 * model's outdated flag, while IsStateUnchanged compares it with the save snapshot or with one
 * passed in. Both need their snapshot taken before the change under test. The last test follows
 * the selected draft trio through the document, the interpreter and its calculator. The tests
 * share the settings object of CVuredaruzazDoc, which the fixture fills before each test and
 * resets after it.
 */
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "interpreter/calculator.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "settings/operatorcatalogue.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DocStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        // Held by reference, since the documents read this shared object; filling a copy would
        // have no effect on them.
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = m_tmp.filePath(QStringLiteral("tmp"));
        s.algorithmPath = m_tmp.filePath(QStringLiteral("alg"));
        QDir().mkpath(s.tmpPath);
        QDir().mkpath(s.algorithmPath);
        // This key lies outside m_tmp, so entries of an earlier test would not go away with the
        // temporary folder.
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, s.openFileListKey);
        kv::CurrentRecordingService()->Clear();
    }
    // Runs before the fixture's members are destroyed, so the shared settings let go of their
    // pointer to m_catalogue while the catalogue still exists.
    void TearDown() override { CVuredaruzazDoc::Settings() = CICDocSettings(); }

    // Rebuilds the row from nothing on each call, so calling it again with an earlier operand
    // brings back equal content. The tests that undo a change rely on this.
    static void SetOperand(CICAlgorithm& alg, const QString& operand)
    {
        alg.RecreateData(0);
        alg.Append();
        alg.Post();
        alg.GotoRecord(0);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1000);
        alg.SetOperand(operand);
        alg.Post();
    }
    // The name is read as Latin-1, so it has to be plain ASCII; a Cyrillic literal would come out
    // garbled.
    QString Alg(const char* name) const { return m_tmp.filePath(QStringLiteral("alg/") + QLatin1String(name)); }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
};

// Each change and whether the model counts as outdated after it; the model
// snapshot passes over the description and the marker-ready flag.
TEST_F(DocStateTest, ModelSnapshotMarksTheModelOutdated)
{
    struct Case
    {
        const char* what;
        std::function<void(CVuredaruzazDoc&)> change;
        int outdated;
    };
    // The kept value is passed over here as well, although the save snapshot in the next test does
    // count it.
    const std::vector<Case> cases = {
        {"nothing", [](CVuredaruzazDoc&) {}, 0},
        {"description", [](CVuredaruzazDoc& d) { d.m_strDescription = QStringLiteral("юбка"); }, 0},
        {"marker ready", [](CVuredaruzazDoc& d) { d.m_bReady = 1; }, 0},
        {"kept value", [](CVuredaruzazDoc& d) { d.m_nKeptValue = 5; }, 0},
        {"flags", [](CVuredaruzazDoc& d) { d.SetPiecesFaceDown(1); }, 1},
        {"lock", [](CVuredaruzazDoc& d) { d.m_bLocked = 1; }, 1},
        {"header value 1", [](CVuredaruzazDoc& d) { d.m_nHeaderValue1 = 7; }, 1},
        {"password", [](CVuredaruzazDoc& d) { d.m_strPassword = QStringLiteral("x"); }, 1},
        {"algorithm row", [](CVuredaruzazDoc& d) { SetOperand(d.m_algorithm, QStringLiteral("Б")); }, 1},
        {"formula row",
         [](CVuredaruzazDoc& d) {
             // A row posted without filling in a field is already a difference.
             d.m_formulas.Append();
             d.m_formulas.Post();
         },
         1},
    };
    for (const Case& c : cases) {
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        SetOperand(doc.m_algorithm, QStringLiteral("А"));
        // Never built: outdated whatever the state.
        doc.m_model.m_bOutdated = 0;
        doc.CheckModelUpToDate();
        EXPECT_EQ(doc.m_model.m_bOutdated, 1) << c.what;

        // The flag stands at 1 here, so the cases that expect 0 also show that it comes down again
        // once a matching snapshot exists.
        doc.SaveModelSnapshot();
        c.change(doc);
        doc.CheckModelUpToDate();
        EXPECT_EQ(doc.m_model.m_bOutdated, c.outdated) << c.what;
    }
}

TEST_F(DocStateTest, SaveSnapshotAndModelCopy)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsStateUnchanged());   // a new document counts as changed
    SetOperand(doc.m_algorithm, QStringLiteral("А"));
    ASSERT_TRUE(doc.SaveAs(Alg("a.cnstr")));
    EXPECT_TRUE(doc.IsStateUnchanged());

    // The save snapshot compares the kept value and the names.
    doc.m_nKeptValue = 3;
    EXPECT_FALSE(doc.IsStateUnchanged());
    doc.m_nKeptValue = 0;
    doc.m_strDescription = QStringLiteral("другое");
    EXPECT_FALSE(doc.IsStateUnchanged());
    // With true as the second argument the description is left out of the comparison; against the
    // same snapshot the call above still reports it.
    EXPECT_TRUE(doc.IsStateUnchanged(doc.m_saveSnapshot, true));
    doc.m_strDescription.clear();

    // A model differing from its copy is a change; the built model is kept
    // in the copy after the next open.
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("1")));
    doc.m_model.AddTrio(std::move(trio));
    // Given a snapshot, the comparison looks at that alone and misses the added trio. Without
    // arguments it also compares the model with its copy, so only that form sees the change.
    EXPECT_TRUE(doc.IsStateUnchanged(doc.m_saveSnapshot, false));
    EXPECT_FALSE(doc.IsStateUnchanged());
    doc.m_model.DeleteTrios();
    EXPECT_TRUE(doc.IsStateUnchanged());
    // So is another range of the model's size-sign set.
    CICModelLadderon& set = doc.m_model.GetMainLadderon();
    const int maxSize = set.GetIndex(CICModelLadderon::maxSize);
    set.SetIndex(CICModelLadderon::maxSize, maxSize + 1);
    EXPECT_FALSE(doc.IsStateUnchanged());
    set.SetIndex(CICModelLadderon::maxSize, maxSize);
    EXPECT_TRUE(doc.IsStateUnchanged());

    // Unchanged after an open too; a built model then saved is outdated
    // again, since the save takes its trios away.
    CVuredaruzazDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Alg("a.cnstr")));
    EXPECT_TRUE(opened.IsStateUnchanged());
    // These two lines stand in for a build: the snapshot records the current state and the flag is
    // cleared, so the check below has to leave it at 0.
    opened.SaveModelSnapshot();
    opened.m_model.m_bOutdated = 0;
    opened.CheckModelUpToDate();
    EXPECT_EQ(opened.m_model.m_bOutdated, 0);
    // Queued before the save, so that a question asked during it is answered without a user.
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    opened.m_bSaveCommand = 1;
    ASSERT_TRUE(opened.OnSaveDocument(Alg("a.cnstr")));
    // Nothing was edited since the check that gave 0, so the step to 1 comes from the save alone.
    opened.CheckModelUpToDate();
    EXPECT_EQ(opened.m_model.m_bOutdated, 1);
}

// The opened state is what later states compare with: a row changed and
// changed back, long texts included, leaves the document unchanged.
TEST_F(DocStateTest, OpenedStateComparesRowByRow)
{
    // 300 characters of two UTF-8 bytes each make 600 bytes, so neither count fits a length kept
    // in one byte.
    const QString longOperand = QString(300, QChar(0x0416));
    {
        // The writing document is gone before the file is opened, so the state compared below
        // comes from the file.
        CVuredaruzazDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        SetOperand(doc.m_algorithm, longOperand);
        ASSERT_TRUE(doc.SaveAs(Alg("b.cnstr")));
    }
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Alg("b.cnstr")));
    EXPECT_TRUE(doc.IsStateUnchanged());
    EXPECT_FALSE(doc.HasUnsavedChanges());
    SetOperand(doc.m_algorithm, longOperand + QStringLiteral("1"));
    EXPECT_TRUE(doc.HasUnsavedChanges());
    // The row is built anew with the old text, so the comparison has to go by content and not by
    // whether an edit took place.
    SetOperand(doc.m_algorithm, longOperand);
    EXPECT_FALSE(doc.HasUnsavedChanges());
    doc.m_formulas.Append();
    doc.m_formulas.Post();
    EXPECT_TRUE(doc.HasUnsavedChanges());
}

TEST_F(DocStateTest, CalledAlgorithmsCountOnlyWithTheOption)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto called = std::make_unique<CICAlgorithm>();
    // The fields must exist before SetOperand can write to this algorithm.
    called->CreateFields(&m_catalogue);
    doc.m_arCalled.push_back(std::move(called));
    CICDocSnapshot snapshot;
    doc.SaveStateSnapshot(snapshot);
    SetOperand(*doc.m_arCalled[0], QStringLiteral("В"));
    EXPECT_TRUE(doc.IsStateUnchanged(snapshot, false));
    // The snapshot and the document stay as they were and only the option changes, so the setting
    // is consulted when comparing.
    CVuredaruzazDoc::Settings().compareCalledAlgorithms = 1;
    EXPECT_FALSE(doc.IsStateUnchanged(snapshot, false));
    doc.SaveStateSnapshot(snapshot);
    EXPECT_TRUE(doc.IsStateUnchanged(snapshot, false));
    // A called algorithm that has gone counts as a change, just as an edited one does.
    doc.DeleteCalledAlgorithms();
    EXPECT_FALSE(doc.IsStateUnchanged(snapshot, false));
}

TEST_F(DocStateTest, DraftTriosAndTheCurrentDraft)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetCurrentDraft(), &doc.m_draft);
    EXPECT_EQ(doc.m_draft.GetBaseDraft(), &doc.m_baseDraft);
    EXPECT_EQ(doc.GetGradationDraft()->GetNumRecords(), doc.m_draft.GetNumRecords());
    EXPECT_EQ(doc.m_baseDraft.GetNumRecords(), 0);

    const CICModelTrioDef def0(QStringLiteral("44"), QStringLiteral("164"), QStringLiteral("1"));
    const CICModelTrioDef def1(QStringLiteral("46"), QStringLiteral("170"), QStringLiteral("2"));
    CICDraftTrio* t0 = doc.AddDraftTrio(def0);
    CICDraftTrio* t1 = doc.AddDraftTrio(def1);
    ASSERT_EQ(doc.GetDraftTrioCount(), 2);
    EXPECT_EQ(doc.GetDraftTrio(0), t0);
    EXPECT_TRUE(doc.GetDraftTrioDef(1).IsEqual(def1));
    EXPECT_GT(t1->m_draft.GetNumRecords(), 0);   // its own standard variables
    // With two trios the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(doc.GetDraftTrio(2), CInvalidArgException);
    EXPECT_THROW(doc.GetDraftTrio(-1), CInvalidArgException);

    // The interpreter and its calculator follow the selected draft.
    t1->m_draft.AddVariable(QStringLiteral("ТриоДлина"), 42.0, QString());
    doc.SelectTrio(1);
    EXPECT_EQ(doc.GetSelectedTrio(), 1);
    EXPECT_EQ(doc.GetCurrentDraft(), &t1->m_draft);
    EXPECT_EQ(doc.m_interpreter.GetDraft(), &t1->m_draft);
    EXPECT_EQ(doc.m_interpreter.Calculator().GetDraft(), &t1->m_draft);
    // The variable was added to this trio's draft only, so the value 42 shows that names are
    // looked up there and not in the main draft.
    EXPECT_DOUBLE_EQ(doc.m_interpreter.Calculator().Calculate(QStringLiteral("ТриоДлина")), 42.0);

    // Unlike GetDraftTrio, SelectTrio does not throw for such an index but goes back to the main
    // draft, and -5 is stored as -1. Trio 1 is selected again in each pass, as otherwise the later
    // passes would start from -1 and prove nothing.
    for (int outside : {2, -1, -5}) {
        doc.SelectTrio(1);
        doc.SelectTrio(outside);
        EXPECT_EQ(doc.GetSelectedTrio(), -1) << outside;
        EXPECT_EQ(doc.GetCurrentDraft(), &doc.m_draft) << outside;
        EXPECT_EQ(doc.m_interpreter.GetDraft(), &doc.m_draft) << outside;
    }

    // Deleting the trios gives the interpreter the main draft back.
    doc.SelectTrio(0);
    // Trio 0 is selected on purpose: the interpreter points into its draft and would be left with
    // a dangling pointer if the deletion did not switch it back.
    doc.DeleteDraftTrios();
    EXPECT_EQ(doc.GetDraftTrioCount(), 0);
    EXPECT_EQ(doc.GetSelectedTrio(), -1);
    EXPECT_EQ(doc.m_interpreter.GetDraft(), &doc.m_draft);

    // A new document starts without trios.
    doc.AddDraftTrio(def0);
    doc.SelectTrio(0);
    // Called on a document already in use, with a trio selected, so leftovers of the earlier state
    // would show.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetDraftTrioCount(), 0);
    EXPECT_EQ(doc.GetCurrentDraft(), &doc.m_draft);
}

} // namespace
