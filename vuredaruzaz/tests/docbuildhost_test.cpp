/*
 * Plays the part of a model build and calls the document's build host in the order a build would,
 * checking after each step what changed in the document. Drafts are added and selected, a stop is
 * requested and cleared, and a snapshot then decides whether the model is outdated. The document
 * settings are shared by the whole process, so the fixture resets them before and after.
 */
#include "vuredaruzaz/docbuildhost.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "platform/messages.h"
#include "platform/regstore.h"
#include "settings/operatorcatalogue.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DocBuildHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = m_tmp.filePath(QStringLiteral("tmp"));
        QDir().mkpath(s.tmpPath);
        // The stored list of open files would otherwise carry over from earlier runs. The settings
        // are reset first, because the key is read from them.
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, s.openFileListKey);
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override { CVuredaruzazDoc::Settings() = CICDocSettings(); }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
};

// What the model build asks of the document, in the order of a build that
// keeps the trios' drafts.
TEST_F(DocBuildHostTest, KeptDraftsStopRequestAndSnapshot)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_algorithm.m_strName = QStringLiteral("C:\\Alg\\Юбка прямая.cnstr");
    doc.SetPiecesFaceDown(1);
    CICDocModelBuildHost host(doc);
    host.m_bKeepDrafts = true;
    EXPECT_EQ(host.GetAlgorithmTitle(), QStringLiteral("Юбка прямая"));
    EXPECT_EQ(host.GetFaceDownSetting(), 1);

    host.SetAskToStop(true);
    EXPECT_EQ(doc.m_bModelBuilding, 1);
    const CICModelTrioDef small(QStringLiteral("44"), QStringLiteral("164"), QStringLiteral("1"));
    const CICModelTrioDef base(QStringLiteral("46"), QStringLiteral("170"), QStringLiteral("1"));
    host.AddDraftTrio(small);
    // The host's current draft follows the trio added last, until SelectTrio(-1) returns it to the
    // document's own draft.
    EXPECT_EQ(host.GetDraft(), &doc.GetDraftTrio(0)->m_draft);   // the run builds into it
    host.AddDraftTrio(base);
    EXPECT_EQ(host.GetDraft(), &doc.GetDraftTrio(1)->m_draft);

    // The user's stop answer reaches the build; ending it clears the request.
    EXPECT_FALSE(host.IsStopRequested());
    // Set on the document directly, as no user is there to answer.
    doc.m_bStopRequested = 1;
    EXPECT_TRUE(host.IsStopRequested());

    // The definition picks the trio to enable: 46/170/1 matches the second one, which is also
    // coloured, and the first is disabled.
    host.FinishDraftTrios(base);
    EXPECT_EQ(doc.GetDraftTrio(0)->m_bEnabled, 0);
    EXPECT_EQ(doc.GetDraftTrio(1)->m_bEnabled, 1);
    EXPECT_EQ(doc.GetDraftTrio(1)->m_nColour, 0xFFu);
    host.SelectTrio(-1);
    EXPECT_EQ(host.GetDraft(), &doc.m_draft);
    EXPECT_EQ(doc.GetDraftTrioCount(), 2);

    host.SetAskToStop(false);
    EXPECT_EQ(doc.m_bModelBuilding, 0);
    EXPECT_EQ(doc.m_bStopRequested, 0);
    EXPECT_FALSE(host.IsStopRequested());

    // The built model is up to date until the algorithm changes.
    host.SaveStateSnapshot();
    doc.CheckModelUpToDate();
    EXPECT_EQ(doc.m_model.m_bOutdated, 0);
    doc.SetPiecesFaceDown(0);
    doc.CheckModelUpToDate();
    EXPECT_EQ(doc.m_model.m_bOutdated, 1);

    host.DeleteDraftTrios();
    EXPECT_EQ(doc.GetDraftTrioCount(), 0);
    EXPECT_EQ(host.CloseModelWindows(), 0);   // no windows without the program
}

} // namespace
