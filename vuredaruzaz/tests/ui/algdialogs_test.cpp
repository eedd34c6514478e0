/*
 * Drives three of the program's dialogs without an event loop: the test sets their public members,
 * works their widgets, accepts them and reads the result back from the members. The fixture builds
 * an operator catalogue and lends it to the settings shared through CVuredaruzazDoc::Settings()
 * while a test runs.
 */
#include "vuredaruzaz/ui/algdialogs.h"

#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AlgDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
    }
    void TearDown() override
    {
        // The settings hold a bare pointer to the fixture's member, which must not stay there once
        // the fixture is destroyed.
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }

    CICOperatorDefinitions m_catalogue;
};

TEST_F(AlgDialogsTest, OperatorPropertiesMacrosAndTextInsertion)
{
    CICDlgOperatorProperties properties;
    properties.m_bMain = 1;
    properties.m_nColour = 0x0000FF;
    properties.Initialise();
    EXPECT_FALSE(properties.Sample()->isVisibleTo(&properties));
    properties.HighlightBox()->setChecked(true);   // shows the sample at once
    EXPECT_TRUE(properties.ColourButton()->isVisibleTo(&properties));
    const uint32_t green = 0x00FF00;
    properties.PickColour(&green);
    properties.accept();
    EXPECT_EQ(properties.m_bHighlight, 1);
    EXPECT_EQ(properties.m_nColour, 0x00FF00u);
    EXPECT_EQ(properties.m_bMain, 1);

    CICDlgMacros macros;
    macros.SetPictureFolder(QStringLiteral("/no/such/Pic/"));
    // The folder does not exist, so the button has no picture; a click still accepts the dialog
    // with the button's index as the choice.
    EXPECT_TRUE(macros.Button(0)->icon().isNull());
    EXPECT_EQ(macros.m_nChoice, -1);
    macros.Button(10)->click();
    EXPECT_EQ(macros.m_nChoice, 10);
    EXPECT_EQ(macros.result(), QDialog::Accepted);

    CDlgInsertString insert;
    insert.m_bLeadingBlankInitial = 1;
    insert.Initialise();
    EXPECT_TRUE(insert.BlankBox()->isChecked());
    insert.Edit()->setText(QStringLiteral("Б+2"));
    insert.accept();
    EXPECT_EQ(insert.m_strText, QStringLiteral("Б+2"));
    EXPECT_EQ(insert.m_bLeadingBlank, 1);
}

} // namespace
