/*
 * Drives the document's property, question, find and replace dialogs through their own controls
 * and checks what they store in the document, return to the caller or change in a table. Message
 * boxes go to a recording service, and Shown() gives their texts for comparison. Modal dialogs
 * opened from another dialog are answered by a handler set up before the click that opens them.
 * The search tests use a small two-column table that can refuse edits to one row, and they also
 * cover the modeless window that grids get through MakeGridSearchDialog.
 */
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/findreplacedlg.h"

#include "platform/messages.h"
#include "settings/auxtables.h"
#include "settings/operatorcatalogue.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/gridview.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DocDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document is created only after the settings point at a built catalogue. The recorded
        // messages are dropped last, so that Shown() lists only what the test itself causes.
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
        m_doc->SetModifiedFlag(0);
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        // The document is destroyed while the settings still hold the catalogue; the pointer is
        // then cleared because the catalogue is a member of the fixture and is about to go.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }
    // Texts keep the order in which they were recorded, which lets a test check the last one.
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

TEST_F(DocDialogsTest, PropertiesStoreTheLockAndTheAdditionalValues)
{
    // Set before the dialog is constructed, because the constructor already copies the document's
    // values into the dialog's fields.
    m_doc->m_strAuthor = QStringLiteral("Иванова");
    CDlgDocPropertiesCreator dialog(m_doc.get());
    EXPECT_EQ(dialog.m_strAuthor, QStringLiteral("Иванова"));
    EXPECT_EQ(dialog.ReadyBox()->text(), QStringLiteral("Модель готова для производства"));

    // "Дополнительно" opens the additional properties over the dialog.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The button is found by its caption, since the dialog is not asked for it by an accessor
    // here.
    QPushButton* more = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Дополнительно"))
            more = button;
    ASSERT_NE(more, nullptr);
    // Counts the additional dialogs that were really answered; without it a click that opened
    // nothing could pass the Cancel checks.
    int shown = 0;
    // A click on a box or a grain button, then OK ("1") or Отмена ("2").
    const auto answer = [&shown](const QString& boxText, int grain, const char* close) {
        // Must be set up before the click on the button, which returns only after the additional
        // dialog has closed. An empty box text or a grain of -1 leaves that control alone.
        AnswerNextDialog<CICDlgDocPropertiesCreatorAdd>(
            [boxText, grain, close](CICDlgDocPropertiesCreatorAdd& add) {
                EXPECT_TRUE(add.ClearButton()->isVisibleTo(&add));
                // On the mark of the box or button, where a click takes.
                const auto click = [](QAbstractButton* button) {
                    // A default click goes to the widget's centre, which in a box wider than its
                    // caption may lie outside the part that reacts; 6 pixels from the left edge is
                    // on the mark.
                    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
                };
                for (QCheckBox* box : add.findChildren<QCheckBox*>())
                    if (!boxText.isEmpty() && box->text() == boxText)
                        click(box);
                if (grain >= 0)
                    click(add.GrainGroup()->button(grain));
                QTest::mouseClick(add.findChild<QPushButton*>(QString::fromUtf8(close)), Qt::LeftButton);
            },
            &shown);
    };

    // Only the strict inequalities change: the model windows stay.
    int closed = 0;
    // The dialog reports through this callback that open model windows must close; here it only
    // counts the calls.
    dialog.m_closeModelWindows = [&closed] { ++closed; };
    answer(QStringLiteral("Строгие неравенства"), -1, "1");
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 0);
    // Bit 0x8 of the flags holds the strict inequalities. It is already set here, with the outer
    // dialog still open: OK in the additional dialog stores at once.
    EXPECT_EQ(m_doc->m_nFlags & 0x8u, 0x8u);
    EXPECT_TRUE(m_doc->IsModified());

    // A new grain direction closes the model windows; Cancel changes nothing.
    m_doc->SetModifiedFlag(0);
    answer(QString(), 3, "1");
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(closed, 1);
    // The button's number is not the stored value: button 3 gives 1 in the two low bits, not 3.
    EXPECT_EQ(m_doc->m_nFlags & 0x3u, 0x1u);
    m_doc->SetModifiedFlag(0);
    // Another grain button is clicked but the dialog is cancelled, so the bits stay 1, the
    // callback count stays 1 and the document stays unmodified.
    answer(QString(), 0, "2");
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m_doc->m_nFlags & 0x3u, 0x1u);
    EXPECT_FALSE(m_doc->IsModified());

    // The lock is stored and marks the document; the ready flag does not.
    dialog.LockBox()->setChecked(true);
    // The lock reaches the document only when the outer dialog is accepted, unlike the additional
    // values above.
    dialog.accept();
    EXPECT_EQ(m_doc->m_bLocked, 1);
    EXPECT_TRUE(m_doc->IsModified());

    // Size and saving time are those of the document's file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Юбка.cnstr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kvdem");
    file.flush();
    // The time is set after the flush, since a later write would renew it, and before close(),
    // since setFileTime needs an open file.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    file.close();
    m_doc->SetPathName(path);
    // A new dialog, because the values are read at construction. From this file it shows the name
    // without its extension, the five bytes written and the time with the day first: 5 March 2021
    // gives 05/03/2021.
    CDlgDocPropertiesCreator saved(m_doc.get());
    EXPECT_EQ(saved.m_strName, QStringLiteral("Юбка"));
    EXPECT_EQ(saved.m_strSize, QStringLiteral("5 bytes"));
    EXPECT_EQ(saved.m_strSaved, QStringLiteral("05/03/2021   14:07:09"));

    // Without a document the clear-templates button is hidden.
    CICDlgDocPropertiesCreatorAdd defaults(nullptr);
    defaults.Initialise();
    EXPECT_FALSE(defaults.ClearButton()->isVisibleTo(&defaults));
}

TEST_F(DocDialogsTest, SmallQuestionsGiveTheirChoices)
{
    CICDlgCreatorLaunch launch;
    launch.show();
    // Closing without a choice must leave action 0, so the caller can tell it from the numbered
    // buttons. The same dialog is then used again: button 4 stores 4 and accepts.
    launch.close();   // the title bar's close box
    EXPECT_EQ(launch.m_nAction, 0);
    launch.ActionButton(4)->click();
    EXPECT_EQ(launch.m_nAction, 4);
    EXPECT_EQ(launch.result(), QDialog::Accepted);

    CICDlgStopModelCreation stop;
    stop.DontAskBox()->setChecked(true);
    // Relies on the interrupting button being the first push button among the dialog's children.
    stop.findChildren<QPushButton*>().at(0)->click();   // "Прервать"
    EXPECT_EQ(stop.result(), QDialog::Accepted);
    EXPECT_EQ(stop.m_bDontAskAgain, 1);

    CDlgAlgPassword password;
    password.SetPassword(QStringLiteral("old"));
    EXPECT_EQ(password.Edit()->text(), QStringLiteral("old"));
    // The typed text reaches m_strPassword on accept; SetPassword only fills the edit beforehand.
    password.Edit()->setText(QStringLiteral("секрет"));
    password.accept();
    EXPECT_EQ(password.m_strPassword, QStringLiteral("секрет"));

    CICDlgExportAlgoritm212 exportChoice;
    EXPECT_TRUE(exportChoice.ExplanationText().contains(
        QStringLiteral("щелкните на кнопке \"Экспорт алгоритма с защитой паролем\".")));
    EXPECT_TRUE(exportChoice.ExplanationText().endsWith(QStringLiteral("\"Экспорт алгоритма без защиты паролем\".")));
    exportChoice.ChoiceButton(2)->click();
    EXPECT_EQ(exportChoice.m_nChoice, 2);
}

// Two text columns; rows given as "first|second"; one row may be locked.
struct FindRows : CICDataSetStringArray
{
    // For "a|x+ab c" the columns become "a" and "x+ab c"; a row without a bar gets an empty second
    // column. The table ends on its first row, where searches start.
    explicit FindRows(const QStringList& rows)
    {
        CreateFields(2, {});
        for (const QString& row : rows) {
            Append();
            GetField(0)->SetAsString(row.section(QLatin1Char('|'), 0, 0));
            GetField(1)->SetAsString(row.section(QLatin1Char('|'), 1, 1));
            Post();
        }
        First();
    }
    // Refuses edits to the row m_nLocked. Rows count from 0, so the initial -1 locks none.
    int CanEditRecord(int row) override { return row != m_nLocked; }
    QString Text(int row, int column) const { return GetField(column)->GetAsString(GetRecordPtr(row)); }
    int m_nLocked = -1;
};

TEST_F(DocDialogsTest, FindAndReplaceDialogsReadTheirFields)
{
    FindRows rows({"a|x+ab c", "b|abc", "c|ab"});
    CICTextGridFindDlg find;
    EXPECT_EQ(find.DirectionList()->currentText(), QStringLiteral("Везде"));
    find.SetGrid(&rows);
    find.AddSearchColumn(1);
    find.FindEdit()->setText(QStringLiteral("AB"));
    find.WholeWordBox()->setChecked(true);
    // Case is ignored and whole words are asked for: "x+ab c" matches because the plus sign and
    // the space bound the word, "abc" is passed over, and the next match is row 2.
    ASSERT_TRUE(find.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 0);
    ASSERT_TRUE(find.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 2);
    // With case respected, "AB" occurs in no row, so the search fails and reports it in a message.
    find.MatchCaseBox()->setChecked(true);
    EXPECT_FALSE(find.FindNext());
    EXPECT_EQ(Shown(), QStringList {QStringLiteral("Строка не найдена")});

    kv::CurrentRecordingService()->Clear();
    rows.First();
    rows.m_nLocked = 1;
    CICTextGridReplaceDlg replace;
    replace.SetGrid(&rows);
    replace.AddSearchColumn(1);
    replace.FindEdit()->setText(QStringLiteral("ab"));
    replace.ReplaceEdit()->setText(QStringLiteral("Q"));
    // Finds a match first, so that there is one for the option change to forget.
    ASSERT_TRUE(replace.FindNext());
    // A change of the options forgets the match.
    replace.WholeWordBox()->setChecked(true);
    EXPECT_FALSE(replace.Search().IsFound());
    EXPECT_EQ(replace.Search().GetLastPosition(), -1);
    // Whole words are switched off again so that "abc" in row 1 matches too and only its lock
    // keeps it from being replaced.
    replace.WholeWordBox()->setChecked(false);
    // The count covers replaced matches only: rows 0 and 2 give 2, while locked row 1 adds a
    // message instead.
    EXPECT_EQ(replace.ReplaceAll(), 2);
    EXPECT_EQ(rows.Text(0, 1), QStringLiteral("x+Q c"));
    EXPECT_EQ(rows.Text(1, 1), QStringLiteral("abc"));   // locked
    EXPECT_EQ(rows.Text(2, 1), QStringLiteral("Q"));
    EXPECT_TRUE(Shown().contains(QStringLiteral("Редактирование этой строки заблокировано")));
    EXPECT_EQ(Shown().last(), QStringLiteral("Замена сделана 2 раз."));
}

TEST_F(DocDialogsTest, GridViewsGetTheDialogsThatKeepTheirMatch)
{
    FindRows rows({"a|ab", "b|xx", "c|ab"});
    CICDbGrid grid;
    grid.SetDataSet(&rows);
    std::unique_ptr<CICGridSearchDialog> dialog = MakeGridSearchDialog(IDD_GRID_FIND);
    ASSERT_NE(dialog, nullptr);
    // An id that names no search dialog gives null, which a caller must expect.
    EXPECT_EQ(MakeGridSearchDialog(1), nullptr);
    dialog->SetGrid(&grid);
    dialog->AddSearchColumn(1);
    dialog->Create(nullptr);
    ASSERT_TRUE(dialog->IsWindowCreated());
    CICTextGridFindDlg* window = nullptr;
    // The interface gives no access to its window, so the visible find dialog is looked up among
    // the application's top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* find = qobject_cast<CICTextGridFindDlg*>(w); find != nullptr && find->isVisible())
            window = find;
    ASSERT_NE(window, nullptr);
    window->FindEdit()->setText(QStringLiteral("ab"));
    rows.First();
    ASSERT_TRUE(window->FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 0);
    // Rejecting closes the window but does not destroy it: the same pointer is used again after
    // the next Create.
    window->reject();   // "Закрыть"
    EXPECT_FALSE(dialog->IsWindowCreated());

    // Opened again, the search goes on after the last match.
    dialog->SetGrid(&grid);
    dialog->AddSearchColumn(1);
    dialog->Create(nullptr);
    ASSERT_TRUE(window->FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 2);
    window->reject();
    // The grid lets go of the table before both locals are destroyed.
    grid.SetDataSet(nullptr);
}

// Asked for again while it stands behind the program's window, the find
// dialog comes to the front with the focus, so the text typed and Esc reach
// it.
TEST_F(DocDialogsTest, FindDialogAskedForAgainTakesTheKeys)
{
    FindRows rows({"a|ab"});
    CICDbGrid grid;
    grid.SetDataSet(&rows);
    grid.show();
    std::unique_ptr<CICGridSearchDialog> dialog = MakeGridSearchDialog(IDD_GRID_FIND);
    dialog->SetGrid(&grid);
    dialog->Create(&grid);
    // Window activation arrives through events, so they are processed before asking which window
    // is active.
    QApplication::processEvents();
    auto* window = qobject_cast<CICTextGridFindDlg*>(QApplication::activeWindow());
    ASSERT_NE(window, nullptr);
    grid.activateWindow();
    QApplication::processEvents();
    // Makes sure that the dialog really has lost the activation; otherwise the second Create would
    // prove nothing.
    ASSERT_EQ(QApplication::activeWindow(), &grid);
    // Create on a window that is already open must bring that same window forward, not make
    // another.
    dialog->Create(&grid);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window);
    // Keys go to whatever widget has the focus, not to the edit directly, so the text arrives only
    // if Create also moved the focus there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    EXPECT_EQ(window->FindEdit()->text(), QStringLiteral("ab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->IsWindowCreated());
    grid.SetDataSet(nullptr);
}

} // namespace
