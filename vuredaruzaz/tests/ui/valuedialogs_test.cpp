/*
 * Checks the value dialogs on their own by driving their methods and widgets directly. Inputs go
 * in before Initialise(), which carries them into the widgets; results are then read from the
 * widgets, or from the dialog after accept().
 */
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ValueDialogsTest, DraftSignSpinAppliesAtOnce)
{
    CICDlgStrValueDraftObjSign dialog;
    QStringList applied;
    // Collects what each Spin() hands over; the setText() calls below add nothing, so two spins
    // leave exactly two entries.
    dialog.m_apply = [&applied](const QString& value) { applied << value; };
    dialog.m_nScale = 10;
    dialog.Initialise();
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(dialog.ApplyButton()->isHidden());
    dialog.Edit()->setText(QStringLiteral("12.5"));
    dialog.Spin(1, false);
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("13.5"));
    dialog.Edit()->setText(QStringLiteral("12.5"));
    // With true as the second argument the step is ten times larger: 12.5 becomes 22.5, not 13.5.
    dialog.Spin(1, true);
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("22.5"));
    EXPECT_EQ(applied, (QStringList {"13.5", "22.5"}));
}

TEST(ValueDialogsTest, PromptCaptionAndHiddenControls)
{
    CICDlgStrValue dialog(QString(), QString(), QStringLiteral("т1"));
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Редактирование имени"));
    EXPECT_TRUE(dialog.ApplyButton()->isHidden());
    EXPECT_TRUE(dialog.UpDown()->isHidden());
    dialog.Edit()->setText(QStringLiteral("т2"));
    // After accept() GetValue() gives the edited т2, not the т1 passed to the constructor.
    dialog.accept();
    EXPECT_EQ(dialog.GetValue(), QStringLiteral("т2"));
}

TEST(ValueDialogsTest, ThreeValuesReformatAndIgnoreEnterAndEsc)
{
    CICDlgStr3Value dialog;
    dialog.m_strPrompt[0] = QStringLiteral("Длина");
    dialog.m_strValue[0] = QStringLiteral("2,50");
    dialog.Initialise();
    EXPECT_TRUE(dialog.UpDown(0)->isHidden());   // step 0
    EXPECT_TRUE(dialog.Edit(1)->isHidden());
    // The decimal comma becomes a point and the trailing zero goes: 2,50 reads 2.5.
    dialog.Reformat(0);
    EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("2.5"));

    // The dialog must be visible first, or the check after each key would prove nothing; a plain
    // QDialog closes on Escape.
    dialog.show();
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.hide();

    CICDlgStr3Value stepped;
    stepped.m_strPrompt[0] = QStringLiteral("a");
    // A nonzero step brings the up-down into view.
    stepped.m_dStep = 0.5;
    stepped.Initialise();
    EXPECT_FALSE(stepped.UpDown(0)->isHidden());
}

TEST(ValueDialogsTest, ListChoiceAndMultiSelect)
{
    CICDlgStrListValue empty;
    empty.Initialise();
    // Accepting with no entries must yield index -1 and no text.
    empty.accept();
    EXPECT_EQ(empty.m_nResult, -1);
    EXPECT_TRUE(empty.m_strResult.isEmpty());
    EXPECT_EQ(empty.windowTitle(), QStringLiteral("Выбор из списка"));

    CICDlgStrListValue list;
    list.AppendChoices({QStringLiteral("a"), QStringLiteral("b")});
    list.Initialise();
    list.List()->setCurrentRow(1);
    list.accept();
    EXPECT_EQ(list.m_nResult, 1);
    EXPECT_EQ(list.m_strResult, QStringLiteral("b"));

    CICDlgStrListValueMultiSelect multi;
    multi.AppendChoices({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Flags are indexed by choice, so the choices must be appended first. Initialise() preselects
    // from them and accept() writes the selection back: c preset plus a selected gives 1, 0, 1.
    multi.m_arFlags[2] = 1;
    multi.Initialise();
    EXPECT_TRUE(multi.List()->item(2)->isSelected());
    multi.List()->item(0)->setSelected(true);
    multi.accept();
    EXPECT_EQ(multi.m_arFlags, (std::vector<int> {1, 0, 1}));
}

} // namespace
