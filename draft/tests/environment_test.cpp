/*
 * Checks that the environment takes its settings from whichever draft the document reports as
 * current, asking again at each call. A small document double holds a main draft and a trio and
 * switches between them by a flag.
 */
#include "draft/environment.h"
#include "drafttestsupport.h"

#include "platform/exceptions.h"

#include <gtest/gtest.h>

namespace {

// Only the main draft gets columns and standard variables; the trio's draft stays as constructed.
class CTestDocument : public CICDraftDocument
{
public:
    CICDraft m_main;
    CICDraftTrio m_trio;
    bool m_bTrioSelected = false;
    CTestDocument() { MakeDraft(m_main); }
    CICDraft* GetCurrentDraft() override { return m_bTrioSelected ? &m_trio.m_draft : &m_main; }
    // The program keeps a copy of the rows; the set itself stands for it here.
    CICDataSet* GetClipDataSet() override { return m_pClip; }
    CICDataSet* StoreDataSetCopy(CICDataSet* set, int, int) override { return m_pClip = set; }
    CICDataSet* m_pClip = nullptr;
};

} // namespace

TEST(DraftEnvironment, ReadsTheCurrentDraftAtEveryCall)
{
    CTestDocument document;
    CICEnvironmentVuredaruzaz environment;
    environment.SetDocument(&document);
    EXPECT_DOUBLE_EQ(environment.GetNearDistance(), 12.0);
    EXPECT_DOUBLE_EQ(environment.GetCalculatorStep(), 1e-9);
    EXPECT_DOUBLE_EQ(environment.GetSplainAddStep(), 300.0);
    EXPECT_DOUBLE_EQ(environment.GetSplainAngleDist(), 15.0);
    EXPECT_DOUBLE_EQ(environment.GetDenomination(), 1.0);

    document.m_main.SetNearDistance(30.0);
    document.m_main.SetDenomination(10.0);
    // The same environment object sees the new values without being bound again.
    EXPECT_DOUBLE_EQ(environment.GetNearDistance(), 30.0);
    EXPECT_DOUBLE_EQ(environment.GetDenomination(), 10.0);
    // The kernel's own base keeps its constants.
    EXPECT_DOUBLE_EQ(CICEnvironment().GetNearDistance(), 12.0);

    // Selecting a trio switches the draft read.
    document.m_bTrioSelected = true;
    // The main draft still holds 30, so 12 can only come from the trio's draft.
    EXPECT_DOUBLE_EQ(environment.GetNearDistance(), 12.0);
    EXPECT_EQ(environment.GetClipDataSet(), nullptr);

    CICEnvironmentVuredaruzaz unbound;
    // Without a document there is no draft to ask, so the call throws.
    EXPECT_THROW(unbound.GetNearDistance(), CInvalidArgException);
}
