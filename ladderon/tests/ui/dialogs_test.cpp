// The editor's dialogs: what they show when they open, what OK does with
// the set, and how a failed check keeps them open.

#include "ladderon/tests/ladderontestkit.h"
#include "model/tests/ui/choisetrioclick.h"
#include "ladderon/ui/dlgaverage.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/dlgchoisegradation.h"
#include "ladderon/ui/dlgdosimport.h"
#include "ladderon/ui/dlgparmval.h"
#include "ladderon/ui/dlgpars.h"

#include "geometry/exception.h"
#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "settings/tests/ui/filedialoganswer.h"
#include "settings/tests/ui/modalanswer.h"
#include "model/ui/dlgtrio.h"
#include "tabulon/grid/gridctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace ladderontest;

// A DOS file of one record, set "Б1"; its path.
QString WriteDosSet(const QString& path)
{
    QByteArray bytes("     1");
    QByteArray record(5230, '\0');
    // Two bytes replace two, so the record keeps its 5230 bytes; the zeros after them end the
    // name.
    record.replace(0, 2, QByteArray("\x81\x31", 2));   // "Б1" in code page 866
    bytes += record;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Every test starts from the sample set: sizes 88, 92, 96, heights 164, 170, two fullnesses and
// two tables. Some tests call OnInitDialog or the handlers directly; those that send mouse clicks
// show the dialog first.
class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Messages().Clear();
        m_doc.OnNewDocument();
        CICLadderon& set = m_doc.GetSet();
        FillSampleSet(set);
        set.SetAuthor(QString());
    }
    Host m_host;
    CLadderonDoc m_doc{&m_host};
};

TEST_F(DialogsTest, TableListPreselectsAndReturnsTheChosenLine)
{
    CDlgChoiseTable dialog;
    m_doc.GetSet().AppendTable();
    dialog.m_pLadderon = &m_doc.GetSet();
    // The index is past the end on purpose: with three tables the last row, 2, is expected to be
    // preselected.
    dialog.m_nTable = 7;
    // The set and the index must be in place before this call, which fills the list and picks the
    // row from them.
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.List()->count(), 3);
    EXPECT_EQ(dialog.List()->currentRow(), 2);
    // The line shows the table number from one in two digits, the name, and each range as values,
    // not indexes.
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("01. Т1.   Размер 88-96. Рост 164-170. Полнота 1-1."));
    dialog.List()->setCurrentRow(1);
    dialog.accept();
    EXPECT_EQ(dialog.m_nTable, 1);
    // In Qt this drops the selection but leaves the current row at 1, so the -1 below shows that
    // accept goes by the selection.
    dialog.List()->clearSelection();
    dialog.accept();
    EXPECT_EQ(dialog.m_nTable, -1);
}

TEST_F(DialogsTest, SetChooserListsTheFolderAfterTheNewSetLine)
{
    QTemporaryDir dir;
    // The .txt file must be left out, and so must the folder made below although its name ends in
    // .grd. The names sort by character code, which puts B2 before a.
    for (const char* name : {"b.grd", "B2.grd", "a.grd", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dir.filePath(QStringLiteral("sub.grd")));
    CDlgChoiseFile dialog;
    // The folder is given with its closing slash, and the chosen path is expected to be the
    // folder, the name and the extension put together.
    dialog.m_strFolder = dir.path() + QLatin1Char('/');
    dialog.OnInitDialog();
    QStringList lines;
    for (int i = 0; i < dialog.List()->count(); ++i)
        lines.append(dialog.List()->item(i)->text());
    EXPECT_EQ(lines, (QStringList{"Новый набор", "B2", "a", "b"}));
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    // A double click on a line is OK.
    emit dialog.List()->itemDoubleClicked(dialog.List()->item(0));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The first line stands for a new set, so it gives an empty path even though the dialog was
    // accepted.
    EXPECT_TRUE(dialog.m_strPath.isEmpty());
    // Files start at row 1, after the new set line, so row 2 is a.grd.
    dialog.List()->setCurrentRow(2);
    dialog.accept();
    EXPECT_EQ(dialog.m_strPath, dir.filePath(QStringLiteral("a.grd")));

    CDlgChoiseFile empty;
    // This folder exists but holds no files, which leaves just the new set line.
    empty.m_strFolder = dir.filePath(QStringLiteral("sub.grd")) + QLatin1Char('/');
    empty.OnInitDialog();
    EXPECT_EQ(empty.List()->count(), 1);
}

TEST_F(DialogsTest, PropertiesStayOpenOnAFailedCheck)
{
    CDlgParmVal dialog(m_doc);
    dialog.OnInitDialog();
    // The text ends with a line break, so the split leaves an empty last piece.
    EXPECT_EQ(dialog.ValuesEdit(0)->toPlainText().split(QLatin1Char('\n')), (QStringList{"88", "92", "96", ""}));
    EXPECT_EQ(dialog.UnitsEdit()->text(), QStringLiteral("см"));
    EXPECT_EQ(dialog.NameEdit(0)->text(), QStringLiteral("Размер"));
    EXPECT_EQ(dialog.DescriptionEdit()->toPlainText(), QStringLiteral("Комментарий"));
    // Qt presses an auto-default button on Enter, so with the property off a stray Enter does not
    // press OK this way.
    EXPECT_FALSE(dialog.OkButton()->autoDefault());
    dialog.ValuesEdit(0)->setPlainText(QStringLiteral("88\n92\n88\n"));
    // The exception of the failed check ends inside the dialog as one message; the dialog stays
    // open and the set keeps its sizes.
    dialog.OkButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Messages().shown.size(), 1);
    EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"88", "92", "96"}));
    // Removing 96, the base of table 2 "Т2", is told each time OK is pressed.
    m_doc.GetSet().GetTable(1)->SetName(QStringLiteral("Т2"));
    m_doc.GetSet().GetTable(1)->SetRange(CICGradTableInfo::paramSize, 0, 2, 2);
    dialog.ValuesEdit(0)->setPlainText(QStringLiteral("88\n92"));
    for (int press = 0; press < 2; ++press) {
        dialog.OkButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // One message is left from the duplicate above and each press adds one, so the count is 2,
        // then 3.
        ASSERT_EQ(Messages().shown.size(), 2 + press);
        EXPECT_EQ(Messages().shown.back().text, kv::FormatStr(3059, QStringLiteral("Размер"), QStringLiteral("96"), 2,
                                                              QStringLiteral("Т2"), QStringLiteral("Размер")));
        // The typed text must survive the refusal, so that the user can correct it instead of
        // starting again.
        EXPECT_EQ(dialog.ValuesEdit(0)->toPlainText(), QStringLiteral("88\n92"));
        EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"88", "92", "96"}));
    }
    // Put right, OK goes through and the set is changed.
    dialog.ValuesEdit(0)->setPlainText(QStringLiteral("84\n88\n92\n96"));
    dialog.NameEdit(0)->setText(QStringLiteral("Обхват"));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"84", "88", "92", "96"}));
    EXPECT_EQ(m_doc.GetSet().GetParam1Name(), QStringLiteral("Обхват"));
    // 84 came in before 88, so the base 92 moved from index 1 to 2.
    EXPECT_EQ(m_doc.GetSet().GetTable(0)->GetBase(0), 2);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(DialogsTest, CombinationsKeepEveryFullnessUntilOk)
{
    CDlgPars dialog(m_doc);
    dialog.OnInitDialog();
    CGridCtrl* grid = dialog.Grid();
    // Row 0 holds the sizes and column 0 the heights, so a cell at row r and column c belongs to
    // height r - 1 and size c - 1.
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetItemText(0, 1), QStringLiteral("88"));
    EXPECT_EQ(grid->GetItemText(2, 0), QStringLiteral("170"));
    // Fullness 1 of the sample: 1 1 / 1 1 / 1 0 by size.
    EXPECT_EQ(grid->GetItemText(2, 3), QStringLiteral("0"));
    dialog.OnAutoX();
    EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("3"));
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("4"));
    // Changing the fullness must keep the codes of the one being left, as going back to it below
    // shows.
    dialog.FullnessList()->setCurrentRow(1);
    EXPECT_EQ(dialog.ShownFullness(), 1);
    // The text is read as a code when the grid is taken over: " 7x" becomes 7, which the set shows
    // after OK.
    grid->SetItemText(1, 1, QStringLiteral(" 7x"));
    dialog.FullnessList()->setCurrentRow(0);
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("4"));
    // Enter and Esc never close the dialog.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // A plain QDialog takes Enter as a press of its default button and Esc as a reject, so these
    // keys go straight to the dialog.
    QCoreApplication::sendEvent(&dialog, &enter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.OnButtonOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CICLadderon& set = m_doc.GetSet();
    // The set is addressed by size, height, fullness, so the grid cell at row 1, column 3 is read
    // as (2, 0, 0).
    EXPECT_EQ(set.GetPresenceCell(2, 0, 0), 3);
    EXPECT_EQ(set.GetPresenceCell(0, 0, 1), 7);
}

TEST_F(DialogsTest, AveragingChoosesTablesAndChecksItsNumbers)
{
    CICDlgAverage dialog(m_doc.GetSet());
    EXPECT_EQ(dialog.FactorEdit()->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog.DivisorEdit()->text(), QStringLiteral("0"));
    // The sides are numbered 1 and 2; the numbers next to them on either end, 0 and 3, must throw.
    EXPECT_THROW(dialog.OnBnClickedBtnTable(3), CICException);
    try {
        dialog.OnBnClickedBtnTable(0);
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("In OnBnClickedBtnTable sIndex = 0"));
    }
    // "..." opens the table list on the current table; the row clicked
    // with OK is the side's table, Отмена keeps it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The picks build on each other: the second is cancelled and must leave the text of the first.
    // The text is the table name and its base combination; the second table has no name, so its
    // text starts with a blank.
    const struct
    {
        int side;
        int row;
        const char* button;
        const char* text;
    } picks[] = {
        {2, 1, "OK", " [92-170-2]"},
        {2, 0, "Отмена", " [92-170-2]"},
        {1, 0, "OK", "Т1 [92-170-1]"},
    };
    for (const auto& pick : picks) {
        int shown = 0;
        // A list reports -1 when it has no current row, so -2 tells that the answer below did not
        // run.
        int preselected = -2;
        // The answer has to be set up before the click, because the click does not return until
        // the modal list is closed.
        AnswerNextDialog<CDlgChoiseTable>(
            [&pick, &preselected](CDlgChoiseTable& tables) {
                QListWidget* list = tables.List();
                preselected = list->currentRow();
                ASSERT_LT(pick.row, list->count());
                // Item rectangles are in viewport coordinates, so the click goes to the viewport
                // and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(pick.row)).center());
                ClickDialogButton(tables, QString::fromUtf8(pick.button));
            },
            &shown);
        // The buttons carry their control number as object name, and side 2 has the number after
        // side 1.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(CICDlgAverage::IDC_CHOOSE1 + pick.side - 1)),
                          Qt::LeftButton);
        EXPECT_EQ(shown, 1) << pick.side << pick.button;
        // The list opens on row 0 for either side, even after side 2 has been given table 1.
        EXPECT_EQ(preselected, 0);
        EXPECT_EQ(dialog.TableText(pick.side)->text(), QString::fromUtf8(pick.text)) << pick.button;
    }
    // Picking a table also sets the side's fullness to that of the table's base, here the second
    // one.
    EXPECT_EQ(dialog.FullnessList(2)->currentIndex(), 1);
    EXPECT_EQ(dialog.Result().table2, 1);
    EXPECT_EQ(dialog.Result().fullness2, 1);
    EXPECT_EQ(dialog.Result().table1, 0);
    dialog.FullnessList(1)->setCurrentIndex(1);
    EXPECT_EQ(dialog.Result().fullness1, 1);

    // Text that is no number is told on OK and the dialog stays; the values chosen so far remain
    // for the next try.
    dialog.DivisorEdit()->setText(QStringLiteral("четыре"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Введите число.")});
    dialog.DivisorEdit()->setText(QStringLiteral("4"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Result().divisor, 4.0);
}

TEST_F(DialogsTest, GradationChoiceStartsOnTheBaseCombination)
{
    CICLadderon& set = m_doc.GetSet();
    // With all combinations allowed none is dropped, so the number of trios follows from the
    // ranges alone.
    set.SetAllCombinations(1);
    CICDlgChoiseGradation dialog(set);
    dialog.FillRangeLists();
    EXPECT_EQ(dialog.MinList(0)->currentText(), QStringLiteral("92"));
    EXPECT_EQ(dialog.MaxList(1)->currentText(), QStringLiteral("170"));
    dialog.accept();
    // Lowest and highest both start on the base, so the range is a single combination.
    ASSERT_EQ(dialog.Trios().size(), 1u);
    EXPECT_EQ(dialog.Trios()[0]->m_TrioDef.GetValue(0), QStringLiteral("92"));
    EXPECT_EQ(dialog.Flags(), 0);

    // The highest size stays at 92, so the sizes are 88 and 92 with one height and one fullness:
    // the two trios expected below.
    dialog.MinList(0)->setCurrentIndex(0);
    dialog.Check(CICDlgChoiseGradation::IDC_ALLOW_OUTSIDE)->setChecked(true);
    // click() also emits clicked(), which setChecked() does not. After it the range lists are
    // locked and the button that picks from the built trios is open.
    dialog.Check(CICDlgChoiseGradation::IDC_BY_GIVEN_SIZES)->click();
    EXPECT_TRUE(dialog.ChooseSizesButton()->isEnabled());
    EXPECT_FALSE(dialog.MinList(0)->isEnabled());
    EXPECT_FALSE(dialog.Check(CICDlgChoiseGradation::IDC_ALLOW_INVALID)->isEnabled());
    EXPECT_EQ(dialog.Trios().size(), 2u);
    // The flag for sizes outside the range is 2; the one for combinations not allowed is 1, tested
    // in the next test.
    EXPECT_EQ(dialog.Flags(), 2);
    // The trio choice over the built trios: a mark clicked and cancelled
    // gives the colours back, the same click with OK keeps it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Cancel comes first, so the OK round starts from trios without a mark and must end with
    // exactly one.
    for (const char* close : {"Отмена", "OK"}) {
        int shown = 0;
        AnswerNextDialog<CICDlgChoiseTrio>(
            [close](CICDlgChoiseTrio& choice) {
                kvtest::ClickFirstWhiteTrio(choice);
                ClickDialogButton(choice, QString::fromUtf8(close));
            },
            &shown);
        QTest::mouseClick(dialog.ChooseSizesButton(), Qt::LeftButton);
        EXPECT_EQ(shown, 1) << close;
        int marked = 0;
        // Green is the colour of a marked trio; the choice dialog marks the trios of this dialog
        // themselves, so the result is read from them.
        for (CICTrio* trio : dialog.Trios())
            marked += trio->m_nColor == 0x00FF00u ? 1 : 0;
        EXPECT_EQ(marked, QString::fromUtf8(close) == QStringLiteral("OK") ? 1 : 0) << close;
    }
    dialog.Check(CICDlgChoiseGradation::IDC_BY_GIVEN_SIZES)->click();
    EXPECT_FALSE(dialog.ChooseSizesButton()->isEnabled());
    EXPECT_TRUE(dialog.MinList(0)->isEnabled());
}

// Over the whole range a combination the set does not allow is left out
// until "Разрешить недопустимые сочетания" is clicked on; clicked off
// again it is left out again.
TEST_F(DialogsTest, GradationChoiceDropsCombinationsNotAllowed)
{
    CICLadderon& set = m_doc.GetSet();
    int absent = 0;
    for (int s = 0; s < set.GetSizeCount(); ++s)
        for (int h = 0; h < set.GetHeightCount(); ++h)
            for (int f = 0; f < set.GetFullnessCount(); ++f)
                absent += set.GetPresenceCell(s, h, f) == 0 ? 1 : 0;
    // Without a missing combination the three counts would be equal whatever the check box did,
    // and the test would show nothing.
    ASSERT_GT(absent, 0);
    CICDlgChoiseGradation dialog(set);
    dialog.FillRangeLists();
    // The widest ranges take in every combination of the set, so each missing one makes a
    // difference to the count.
    for (int p = 0; p < 3; ++p) {
        dialog.MinList(p)->setCurrentIndex(0);
        dialog.MaxList(p)->setCurrentIndex(dialog.MaxList(p)->count() - 1);
    }
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QCheckBox* invalid = dialog.Check(CICDlgChoiseGradation::IDC_ALLOW_INVALID);
    size_t counts[3] = {};
    for (int round = 0; round < 3; ++round) {
        // The first round takes the box as it opens, off; the clicks then turn it on and off. The
        // click lands near the left edge because a check box does not react over its whole width.
        if (round > 0)
            QTest::mouseClick(invalid, Qt::LeftButton, Qt::NoModifier, QPoint(5, invalid->height() / 2));
        ASSERT_EQ(invalid->isChecked(), round == 1);
        // Built again in each round, so that the count belongs to the present state of the box.
        dialog.BuildTrios();
        counts[round] = dialog.Trios().size();
        EXPECT_EQ(dialog.Flags() & 1, round == 1 ? 1 : 0);
    }
    EXPECT_EQ(counts[1], counts[0] + size_t(absent));
    EXPECT_EQ(counts[2], counts[0]);
}

TEST_F(DialogsTest, DosImportNeedsAChosenName)
{
    QTemporaryDir dir;
    const QString path = WriteDosSet(dir.filePath(QStringLiteral("sets.dat")));

    CDlgDosImport dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.FactorEdit()->text(), QStringLiteral("0.01"));
    dialog.OnButtonOk();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Ничего не выбрано!")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The file dialog cancelled lists nothing; the file chosen lists its set.
    QPushButton* browse = dialog.findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_BROWSE));
    // Noted before the cancelled file dialog, because the dialog may open with a remembered path
    // and list.
    const int before = dialog.List()->count();
    const QString shownPath = dialog.PathEdit()->text();
    int cancelled = 0;
    // Set up before the click, which returns only when the file dialog has closed.
    AnswerNextDialog<QFileDialog>([](QFileDialog& files) { files.reject(); }, &cancelled);
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(dialog.List()->count(), before);
    EXPECT_EQ(dialog.PathEdit()->text(), shownPath);
    QStringList listed;
    AnswerNextFileDialog(dir.path(), path, &listed);
    QTest::mouseClick(browse, Qt::LeftButton);
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Б1"));
    // A line must be chosen first, or OK would stop at the nothing chosen message before it came
    // to the factor.
    dialog.List()->setCurrentRow(0);
    // A factor that is no number is told each time; the dialog stays.
    dialog.FactorEdit()->setText(QStringLiteral("сто"));
    for (int press = 0; press < 2; ++press) {
        // Cleared before each press, so that the second press must bring its own message.
        Messages().Clear();
        dialog.OnButtonOk();
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Введите число.")}) << press;
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.FactorEdit()->setText(QStringLiteral("0.1"));
    dialog.OnButtonOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("Б1"));
    EXPECT_DOUBLE_EQ(dialog.m_dFactor, 0.1);

    // The next opening starts on the remembered file and lists it again.
    CDlgDosImport again;
    // The path outlives the first dialog, but the factor does not: 0.1 was accepted there and this
    // one opens with 0.01 again.
    again.OnInitDialog();
    EXPECT_EQ(again.PathEdit()->text(), path);
    EXPECT_EQ(again.List()->count(), 1);
    EXPECT_EQ(again.FactorEdit()->text(), QStringLiteral("0.01"));
}

// "..." opens the system's file dialog over every file, as "*.*" means to
// the old system: a DOS file without an extension is listed and loads.
TEST_F(DialogsTest, DosFileWithoutExtensionIsOfferedAndLoads)
{
    QTemporaryDir dir;
    const QString path = WriteDosSet(dir.filePath(QStringLiteral("TIPFIG")));

    CDlgDosImport dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList listed;
    AnswerNextFileDialog(dir.path(), path, &listed);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_BROWSE)), Qt::LeftButton);
    // The folder holds just this file, so a filter by extension would leave the list empty.
    EXPECT_EQ(listed, QStringList{QStringLiteral("TIPFIG")});
    EXPECT_EQ(dialog.PathEdit()->text(), path);
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Б1"));
}

} // namespace
