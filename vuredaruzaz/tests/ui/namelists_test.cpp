/*
 * Checks the variable list dialog and the draft object list against a small document built in
 * memory. The fixture fills four formulas before each test, and the tests drive a dialog either
 * directly through Initialise and accept or with real key and mouse events after show. What the
 * user would see is read back through Shown, and message boxes are caught by the recording
 * service. The operator catalogue is reached through settings shared by documents, so setup and
 * teardown must keep it and the document in step.
 */
#include "vuredaruzaz/ui/namelists.h"

#include "platform/messages.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NameListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
        CICFormulas& f = m_doc->m_formulas;
        // Arguments run name, designation, value. Ог has no value and carries the "s" mark, which
        // keeps it listed when formulas are unticked. The order is deliberately not alphabetical,
        // so tests can tell stored order from sorted order.
        f.AppendFormula(QStringLiteral("Обхват"), QStringLiteral("Ог"), QString(), QStringLiteral("s"));
        f.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Б"), QStringLiteral("1"));
        f.AppendFormula(QStringLiteral("Ширина 2"), QStringLiteral("Б2"), QStringLiteral("2"));
        f.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("3"));
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        // The document goes first, while the catalogue pointer is still set; the pointer is then
        // cleared because the catalogue dies with the fixture but the settings do not.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }
    static QStringList Shown(CICDataSet& list)
    {
        QStringList texts;
        // A shown position is turned into a real record number before the read, so the result
        // reflects the dialog's filter and sort order.
        for (int i = 0; i < list.GetNumShowRecords(); ++i)
            texts << list.GetField(CICDataSetAllVars::colFormulaDef)->GetAsString(list.GetRecordPtr(list.GetRecordRealNumber(i)));
        return texts;
    }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

TEST_F(NameListsTest, InitialNameFiltersOnThePartAfterTheLastOperator)
{
    CDlgAllVars dialog;
    dialog.SetDocument(m_doc.get());
    // The last operator is the plus, so only Б is searched; as a prefix it matches Б and Б2, and
    // accepting takes the first.
    dialog.SetInitialName(QStringLiteral("2*(А+Б"));
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Список величин"));
    EXPECT_EQ(dialog.LocateEdit()->text(), QStringLiteral("Б"));
    EXPECT_EQ(Shown(dialog.List()), (QStringList {"Б", "Б2"}));
    dialog.accept();
    EXPECT_EQ(dialog.GetSelectedName(), QStringLiteral("Б"));
    EXPECT_EQ(dialog.m_strResultName, QStringLiteral("Ширина"));
}

// Enter and a double click on the shown list's grid take the name as OK
// does.
TEST_F(NameListsTest, EnterAndDoubleClickOnTheGridTakeTheName)
{
    for (const bool doubleClick : {false, true}) {
        CDlgAllVars dialog;
        dialog.SetDocument(m_doc.get());
        dialog.SetInitialName(QStringLiteral("Д"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        CICDbGrid* grid = dialog.Grid();
        grid->setFocus();
        if (doubleClick) {
            QRect cell;
            // Skipping the fixed rows and columns gives the first data cell, which holds Д after
            // the filter.
            ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), grid->GetFixedColumnCount(), &cell));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else {
            QTest::keyClick(grid, Qt::Key_Return);
        }
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << doubleClick;
        EXPECT_EQ(dialog.GetSelectedName(), QStringLiteral("Д")) << doubleClick;
    }
}

// Letters typed into the locate box narrow the list to the definitions that
// begin with them in either case; taken back, the whole list shows again.
TEST_F(NameListsTest, TypedLettersNarrowTheListAndBackspaceWidensIt)
{
    CDlgAllVars dialog;
    dialog.SetDocument(m_doc.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* locate = dialog.LocateEdit();
    locate->setFocus();
    const QStringList all {"Ог", "Б", "Б2", "Д"};
    for (int round = 0; round < 2; ++round) {
        // A Cyrillic letter is sent as text with an unknown key code.
        QTest::sendKeyEvent(QTest::Click, locate, Qt::Key_unknown, QStringLiteral("б"), Qt::NoModifier);
        EXPECT_EQ(Shown(dialog.List()), (QStringList {"Б", "Б2"})) << round;
        QTest::keyClick(locate, Qt::Key_2);
        EXPECT_EQ(Shown(dialog.List()), QStringList {"Б2"}) << round;
        QTest::keyClick(locate, Qt::Key_Backspace);
        QTest::keyClick(locate, Qt::Key_Backspace);
        EXPECT_EQ(Shown(dialog.List()), all) << round;
    }
    dialog.reject();
}

TEST_F(NameListsTest, UntickingFormulasKeepsSizeSignsAndSwitchesSurvive)
{
    {
        CDlgAllVars dialog;
        dialog.SetDocument(m_doc.get());
        dialog.Initialise();
        dialog.ToggleBox(0);
        EXPECT_FALSE(dialog.Box(0)->isChecked());
        EXPECT_EQ(Shown(dialog.List()), QStringList {"Ог"});
        dialog.accept();
    }
    CDlgAllVars again;
    again.SetDocument(m_doc.get());
    again.Initialise();
    EXPECT_FALSE(again.Box(0)->isChecked());
    EXPECT_TRUE(again.Box(1)->isChecked());
    // The switch outlives the dialog, so it is ticked again and accepted.
    again.ToggleBox(0);
    again.accept();
}

TEST_F(NameListsTest, LimitDisablesTheBoxes)
{
    CDlgAllVars dialog;
    dialog.SetDocument(m_doc.get());
    // Four formulas give a limit of 3, one too few.
    dialog.m_nFormulaLimit = m_doc->m_formulas.GetNumRecords() - 1;
    dialog.Initialise();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog.Box(i)->isEnabled());
    // Д is missing because it was appended fourth; the first three, Ог, Б and Б2, are then sorted.
    EXPECT_EQ(Shown(dialog.List()), (QStringList {"Б", "Б2", "Ог"}));   // by designation
}

TEST_F(NameListsTest, EmptyDraftListSaysNothingToShow)
{
    CDlgDraftShow dialog;
    EXPECT_FALSE(dialog.Open(&m_doc->m_draft, 1));
    EXPECT_FALSE(dialog.IsActive());
    // Asserted, since the next line reads element 0.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Нечего показывать."));
}

} // namespace
