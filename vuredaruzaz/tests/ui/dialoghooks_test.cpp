/*
 * Checks that the program's dialog hooks and document commands open the expected modal dialog, and
 * that its OK or Cancel has the right effect on the returned values and on the document's modified
 * flag. Each test queues an answer on the event loop first and then makes the blocking call; the
 * dialog's nested loop delivers the answer while the dialog is up. The fixture gives each test its
 * own catalogue and document, but the catalogue is reached through the static settings, so setup
 * and teardown have a fixed order.
 */
#include "vuredaruzaz/ui/dialoghooks.h"

#include "algsheetkeys.h"

#include "interpreter/interptables.h"
#include "interpreter/oprtrtypefilter.h"
#include "settings/gear.h"
#include "settings/operatorcatalogue.h"
#include "settings/ui/dlggear.h"
#include "tabulon/field.h"
#include "vuredaruzaz/ui/algpropsheet.h"
#include "vuredaruzaz/ui/namelists.h"
#include "settings/ui/proppageinitalg.h"
#include "draft/draft.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers the next modal dialog: what it is, then OK or Cancel.
void AnswerHookDialog(QString* className, bool ok)
{
    // A zero timer fires only once an event loop runs, here the one inside the modal dialog, so
    // this must be called before the call that opens the dialog. It answers one dialog, and the
    // string must live until then.
    QTimer::singleShot(0, [className, ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog up, the string keeps what the caller had in it.
        if (dialog == nullptr)
            return;
        *className = QString::fromLatin1(dialog->metaObject()->className());
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

class DialogHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue is built and published in the settings before the document is created, so
        // the document never exists without it.
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the document goes while the catalogue is still published, then the
        // pointer is cleared, because the catalogue dies with the fixture and the static settings
        // outlive it.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

TEST_F(DialogHooksTest, TheAlgorithmTableGetsTheProgramsDialogs)
{
    CVuredaruzazDoc* doc = m_doc.get();
    // The hooks take a function that returns the document rather than the document itself.
    CICShellAlgorithmUi ui([doc] { return doc; }, {});
    CICDSModuleParamTable table;
    table.CreateFields();
    table.Append();
    table.GetField(CICDSModuleParamTable::colName)->SetAsString(QStringLiteral("A"));
    table.Post();

    QString shown;
    // Starts as true so that the false after Cancel shows that the hook wrote it.
    bool execute = true;
    AnswerHookDialog(&shown, false);
    EXPECT_FALSE(ui.EditOperator(table, QStringLiteral("Просмотр"), nullptr, false, &execute));
    EXPECT_EQ(shown, QStringLiteral("CICDlgGridEditOperator"));
    EXPECT_FALSE(execute);

    // The designation goes in and comes out through the same pointer; OK without editing must
    // return it unchanged.
    QString designation = QStringLiteral("Пояснение");
    AnswerHookDialog(&shown, true);
    EXPECT_TRUE(ui.EditModuleParameters(table, QStringLiteral("Параметры"), QString(), &designation,
                                        QStringLiteral("m.cnstr")));
    EXPECT_EQ(shown, QStringLiteral("CICDlgGridModuleParamTable"));
    EXPECT_EQ(designation, QStringLiteral("Пояснение"));

    QString typed;
    AnswerHookDialog(&shown, true);
    EXPECT_TRUE(ui.AskAlgorithmPassword(&typed));
    EXPECT_EQ(shown, QStringLiteral("CDlgAlgPassword"));

    QString name;
    AnswerHookDialog(&shown, false);
    EXPECT_FALSE(ui.ChooseVariable(doc, QStringLiteral("А+"), &name));
    EXPECT_EQ(shown, QStringLiteral("CDlgAllVars"));
}

TEST_F(DialogHooksTest, PaletteAndDocumentDialogsOpenFromTheirCommands)
{
    CICShellDocCommandHost host({});
    auto* filter = new CICOprtrTypeFilter;
    filter->SetMask(1);
    m_catalogue.AddFilter(filter);
    m_catalogue.SetFilter(filter);
    QString shown;
    // Starts as true, so the false below can only come from the call.
    bool empty = true;
    AnswerHookDialog(&shown, true);
    EXPECT_TRUE(host.ShowOperatorPalette(m_catalogue, 1, &empty));
    EXPECT_EQ(shown, QStringLiteral("vuredaruzaz::CDlgOperators"));
    EXPECT_FALSE(empty);
    // The filter was set on the shared catalogue, so it is taken off before the document commands
    // below run.
    m_catalogue.SetFilter(nullptr);

    AnswerHookDialog(&shown, false);
    // The result says that the command was handled, not that something changed: it is true
    // although the dialog is cancelled.
    EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), DialogHooks::ID_PROPERTIES, host, nullptr));
    EXPECT_EQ(shown, QStringLiteral("CDlgDocPropertiesCreator"));
    AnswerHookDialog(&shown, false);
    EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), DialogHooks::ID_CALLED_MODULES, host, nullptr));
    EXPECT_EQ(shown, QStringLiteral("CICDlgStrListValueModules"));
    // Without trios there is no model to delete.
    m_doc->SetModifiedFlag(0);
    EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), 32927, host, nullptr));
    EXPECT_FALSE(m_doc->IsModified());
    // False means that the command was not taken, either because the id is not one of its own or
    // because there is no document, even for an id handled above.
    EXPECT_FALSE(DialogHooks::OnDocumentCommand(m_doc.get(), 57600, host, nullptr));
    EXPECT_FALSE(DialogHooks::OnDocumentCommand(nullptr, DialogHooks::ID_PROPERTIES, host, nullptr));
}

// "Фурнитура" shows the model's accessories; only OK marks the document.
TEST_F(DialogHooksTest, AccessoriesOfTheModelMarkTheDocumentOnlyOnOk)
{
    auto gear = std::make_unique<CICGear>();
    gear->m_strCode = QStringLiteral("Z9");
    gear->m_strName = QStringLiteral("Молния");
    m_doc->m_model.m_GearKit.Add(std::move(gear));
    CICShellDocCommandHost host({});
    // Cancel comes first, then OK, on the same accessory; the flag is cleared in each pass so that
    // the check sees only that pass.
    for (const bool ok : {false, true}) {
        m_doc->SetModifiedFlag(0);
        // No table has -1 rows, so the value survives only if the answer below never read the
        // dialog.
        int rows = -1;
        QTimer::singleShot(0, [&rows, ok] {
            auto* dialog = qobject_cast<CICDlgGearInfo*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            rows = dialog->Table().GetNumRecords();
            // OK only ends the cell editing there: the dialog's own end.
            dialog->done(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), DialogHooks::ID_GEAR_INFO, host, nullptr));
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(m_doc->IsModified() != 0, ok);
    }
    // Neither pass may add or drop an accessory: the one put in before the loop is still the only
    // one.
    EXPECT_EQ(m_doc->m_model.m_GearKit.GetSize(), 1);
}

// "Параметры размножения" opens the grading dialog on the formula table's
// set; Cancel leaves the model and the document as they were.
TEST_F(DialogHooksTest, GradingParametersOpenTheGradingDialog)
{
    m_doc->m_model.AddTrio(std::make_unique<CICModelTrio>());
    // Adding the trio is preparation, so the flag is cleared after it and the later checks see
    // only what the dialogs did.
    m_doc->SetModifiedFlag(0);
    CICShellDocCommandHost host({});
    QString shown;
    AnswerHookDialog(&shown, false);
    EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), DocCommands::ID_GRADING_PARAMETERS, host, nullptr));
    EXPECT_EQ(shown, QStringLiteral("CDlgStandart"));
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1);
    EXPECT_FALSE(m_doc->IsModified());
    // "Индивидуальные обмеры" opens the client measurements; Cancel keeps
    // the formula table.
    const int formulaRows = m_doc->m_formulas.GetNumRecords();
    // Cleared so that the name compared below cannot be left over from the grading dialog.
    shown.clear();
    AnswerHookDialog(&shown, false);
    EXPECT_TRUE(DialogHooks::OnDocumentCommand(m_doc.get(), DocCommands::ID_INDIVIDUAL_MEASUREMENTS, host, nullptr));
    EXPECT_EQ(shown, QStringLiteral("CDlgLoadUser"));
    EXPECT_EQ(m_doc->m_formulas.GetNumRecords(), formulaRows);
    EXPECT_FALSE(m_doc->IsModified());
    // Building the model again goes through the same dialog.
    shown.clear();
    AnswerHookDialog(&shown, false);
    // Unlike OnDocumentCommand, which returns true for a cancelled dialog, this returns false on
    // Cancel, so the caller can tell that no parameters were chosen.
    EXPECT_FALSE(host.ChooseGradingParameters(*m_doc));
    EXPECT_EQ(shown, QStringLiteral("CDlgStandart"));
}

TEST_F(DialogHooksTest, ShowCommandsAndAlgorithmSettings)
{
    // Zero is a valid kind, so a caller must compare with -1, the answer for an id that is not a
    // show command, and not test for zero.
    EXPECT_EQ(DialogHooks::ShowCommandKind(32823), 0);
    EXPECT_EQ(DialogHooks::ShowCommandKind(32827), 8);
    EXPECT_EQ(DialogHooks::ShowCommandKind(32997), 128);
    EXPECT_EQ(DialogHooks::ShowCommandKind(32921), -1);

    m_doc->OnNewDocument();
    // Cancel and an unchanged table leave the document as it was.
    m_doc->SetModifiedFlag(0);
    QString shown;
    AnswerHookDialog(&shown, false);
    DialogHooks::AlgorithmSettings(*m_doc, nullptr);
    EXPECT_EQ(shown, QStringLiteral("CICAlgoritthmPropSheet"));
    // OK with nothing typed: the flag must follow a real change of a value, not the button.
    AnswerHookDialog(&shown, true);
    DialogHooks::AlgorithmSettings(*m_doc, nullptr);
    EXPECT_FALSE(m_doc->IsModified());
    // A step typed into the grid goes into the draft's standard variable.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CICAlgoritthmPropSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        kvtest::TypeSheetValue(sheet, 3, QStringLiteral("7.5"));
        // Clicks the real OK button instead of calling accept(), so the value just typed takes the
        // same way as for a user.
        QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    DialogHooks::AlgorithmSettings(*m_doc, nullptr);
    EXPECT_TRUE(m_doc->IsModified());
    // Reads the value back from the draft into a fresh table, so the check does not depend on what
    // the sheet held. Index 3 is the row typed into above, hence 7.5.
    CICInitVars after;
    after.CreateFields();
    m_doc->m_draft.ExportStandardValues(&after);
    EXPECT_DOUBLE_EQ(after.GetValueAt(3), 7.5);
}

} // namespace
