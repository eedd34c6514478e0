/*
 * Drives the two wizards for a new algorithm, one from scratch and one from an old file, through
 * their pages, and checks messages, page order and final answers. Each test starts a wizard, fills
 * the current page and calls Next(), which either refuses with a recorded message or moves on. The
 * lists and file choosers are modal, so a test must arm its answer before the action that opens
 * one. The fixture points the process-wide set folder at a temporary directory and clears the
 * shared message recorder before each test.
 */
#include "vuredaruzaz/ui/wizarddlgs.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include "interpreter/algorithm.h"
#include "model/ladderon.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/tests/ui/modalanswer.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The unit argument given to each wizard here; the sheet sizes below, from 9.9 to 1200, are in
// this unit.
constexpr int kMillimetres = 1;

// The set list of the size-sign page, answered: a click on the named set
// and OK (the file of `removed` goes first, as if someone deleted it), or
// Отмена without a name. shown counts the lists that opened.
void AnswerWizardSetList(const QString& name, int* shown, const QString& removed = QString())
{
    // This only arms the answer: the lambda runs later, when the list is open, so it holds its
    // strings by value, and the counter behind shown must still exist then.
    AnswerNextDialog<CDlgChoiseStandart>(
        [name, removed](CDlgChoiseStandart& chooser) {
            // Buttons are found by object name: "2" is Отмена and "1" is OK.
            if (name.isEmpty()) {
                QTest::mouseClick(chooser.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
                return;
            }
            const QList<QListWidgetItem*> found = chooser.List()->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            // Item rectangles are in viewport coordinates, so the click goes to the viewport and
            // not to the list widget itself.
            QTest::mouseClick(chooser.List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              chooser.List()->visualItemRect(found[0]).center());
            // The file goes after the selection and before OK: the list still offers the set, but
            // loading it must then fail.
            if (!removed.isEmpty())
                QFile::remove(removed);
            QTest::mouseClick(chooser.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        },
        shown);
}

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_signs = m_dir.filePath(QStringLiteral("signs"));
        QDir().mkpath(m_signs);
        // The stored function captures a copy of the path, so it does not reach into the fixture.
        const QString signs = m_signs;
        CICModelLadderon::SetFolderSource([signs] { return signs; });
        kv::CurrentRecordingService()->Clear();
    }
    // The folder source is static and outlives the fixture. Without the reset, later tests would
    // look for sets in a temporary folder that has been removed.
    void TearDown() override { CICModelLadderon::SetFolderSource(nullptr); }

    // Texts recorded since the last Clear(), oldest first. Tests that read value(1) without
    // clearing in between rely on this order; value() gives an empty string when there are too few
    // messages.
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }
    // Titles of the pages the wizard holds at this moment; the trio page comes and goes with the
    // chosen set, so the result depends on when it is asked.
    static QStringList Titles(const CICWizard& wizard)
    {
        QStringList titles;
        for (const CICWizardPage* page : wizard.Pages())
            titles << page->Title();
        return titles;
    }
    // Sizes 88 and 92, height 164, fullness 1; the one table covers only
    // size 88 (tables: 0 none, else one table of these ranges).
    void WriteSet(const QString& name, bool withTable)
    {
        CICLadderon set;
        set.Reset();
        set.SetSizeName(QStringLiteral("Размер"));
        set.SetHeightName(QStringLiteral("Рост"));
        set.SetFullnessName(QStringLiteral("Полнота"));
        set.SetSizeCount(2);
        set.SetHeightCount(1);
        set.SetFullnessCount(1);
        set.SetParam1Value(0, QStringLiteral("88"));
        set.SetParam1Value(1, QStringLiteral("92"));
        set.SetParam2Value(0, QStringLiteral("164"));
        set.SetParam3Value(0, QStringLiteral("1"));
        set.SetAllCombinations(1);
        // For each of the three parameters the table's range shrinks to index 0, that is 88, 164
        // and 1. Size 92 has index 1 and so falls outside it, which the trio page test relies on.
        for (int p = 0; p < 3; ++p)
            set.GetTable(0)->SetRange(p, 0, 0, 0);
        // Leaves a readable set file that has no table, which the wizard refuses with 16755.
        if (!withTable)
            set.Clear();
        // The base name of the file is the name the set list shows, so name must match what
        // AnswerWizardSetList is given.
        set.SaveToFile(m_signs + QLatin1Char('/') + name + QStringLiteral(".grd"));
    }

    QTemporaryDir m_dir;
    QString m_signs;
};

// Walks all pages with the set list cancelled, then feeds the answers to a document. The recorder
// is not cleared between the first two refusals, so they are read as messages 0 and 1.
TEST_F(WizardTest, WithoutASetTheTrioPageIsSkippedAndTheAnswersAreChecked)
{
    CICWizardAlgNew wizard(kMillimetres);
    wizard.m_strInitialFolder = m_dir.path();
    wizard.Start();
    EXPECT_FALSE(wizard.BackButton()->isEnabled());

    // An empty name, then a name whose file exists, are refused.
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(Shown().value(0), kv::LoadStr(10015));
    QFile existing(m_dir.filePath(QStringLiteral("Юбка.cnstr")));
    // Opening for writing creates an empty file; its existence alone makes the name refused.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("Юбка"));
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(Shown().value(1), kv::FormatStr(10017, QStringLiteral("Юбка"), m_dir.path()));
    EXPECT_EQ(wizard.CurrentPage(), wizard.FilePage());
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("Брюки"));
    int lists = 0;
    AnswerWizardSetList(QString(), &lists);   // the empty folder's list cancelled
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(lists, 1);
    // Leaving the page must not leave a file under the new name, or the same name would be refused
    // as existing on another pass.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Брюки.cnstr"))));   // the test file is gone

    // No set chosen: sheet, first point and final follow without the trio.
    EXPECT_EQ(wizard.CurrentPage(), wizard.SizesignPage());
    ASSERT_TRUE(wizard.Next());
    // Whether the trio page belongs to the wizard is settled by the Next() that leaves the
    // size-sign page.
    EXPECT_FALSE(wizard.HasPage(wizard.TrioPage()));
    EXPECT_EQ(Titles(wizard), (QStringList {"Имя нового файла", "Выбор типового набора размерных признаков",
                                             "Свойства первого листа чертежа", "Первая точка чертежа",
                                             "Завершение мастера"}));

    // The sheet: 1200 mm at start; 9.9 mm is refused, 10 mm accepted.
    EXPECT_EQ(wizard.SheetPage()->WidthEdit()->text(), QStringLiteral("1200"));
    wizard.SheetPage()->WidthEdit()->setText(QStringLiteral("9.9"));
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(wizard.Next());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Вы ввели неправильный размер листа по горизонтали.")));
    wizard.SheetPage()->WidthEdit()->setText(QStringLiteral("10"));
    wizard.SheetPage()->HeightEdit()->setText(QStringLiteral("800"));
    ASSERT_TRUE(wizard.Next());

    // Position 4 is the centre: on the 10 by 800 sheet, half of each side gives 5 and 400, hence
    // the operand "А - 5 400" below.
    wizard.FirstPointPage()->SetPosition(4);
    wizard.FirstPointPage()->NameEdit()->setText(QStringLiteral("А"));
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.CurrentPage(), wizard.FinalPage());
    EXPECT_TRUE(wizard.FinalPage()->Text().contains(QStringLiteral("Типовой набор размерных признаков не указан.")));
    EXPECT_TRUE(wizard.FinalPage()->Text().contains(QStringLiteral("в центре чертежа")));
    // Next() on the last page finishes the wizard, so the dialog's result becomes Accepted.
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);

    // The test never sets a sheet name, so it reads back the one the page proposed.
    const QString sheetName = wizard.SheetPage()->NameEdit()->text();
    EXPECT_EQ(wizard.GetSheetOperand(), sheetName + QStringLiteral(" 10 800"));
    EXPECT_EQ(wizard.GetFirstPointOperand(), QStringLiteral("А - 5 400"));
    EXPECT_EQ(wizard.GetNewFilePath(), m_dir.filePath(QStringLiteral("Брюки.cnstr")));

    // The new document takes the two rows and the path.
    CICOperatorDefinitions catalogue;
    catalogue.Build();
    // The settings are shared and keep a plain pointer to this local catalogue. The document lives
    // in an inner block so that it is gone before the pointer is cleared and the catalogue is
    // destroyed.
    CVuredaruzazDoc::Settings().catalogue = &catalogue;
    {
        CVuredaruzazDoc doc;
        doc.OnNewDocument();
        doc.InitFromWizard(&wizard.GetModelLadderon(), wizard.GetSheetOperand(), wizard.GetFirstPointOperand(),
                           wizard.GetNewFilePath());
        // Row 0 is the sheet (1000) and row 1 the first point (1111); the point needs the sheet's
        // row before it.
        EXPECT_EQ(doc.m_algorithm.GetOperatorIdAt(0), 1000);
        EXPECT_EQ(doc.m_algorithm.GetOperandAt(0), wizard.GetSheetOperand());
        EXPECT_EQ(doc.m_algorithm.GetOperatorIdAt(1), 1111);
        EXPECT_EQ(doc.m_algorithm.GetOperandAt(1), QStringLiteral("А - 5 400"));
        EXPECT_EQ(doc.GetPathName(), wizard.GetNewFilePath());
        EXPECT_TRUE(doc.m_model.GetMainLadderon().m_strName.isEmpty());
    }
    CVuredaruzazDoc::Settings().catalogue = nullptr;
}

// Chooses a good set, then replaces it in turn by one without a table, one whose file vanishes and
// a damaged one; after each failure no set may remain chosen.
TEST_F(WizardTest, ASetBringsTheTrioPageAndAFailedSetRemovesIt)
{
    WriteSet(QStringLiteral("Женский"), true);
    WriteSet(QStringLiteral("Пустой"), false);
    CICWizardAlgNew wizard(kMillimetres);
    wizard.m_strInitialFolder = m_dir.path();
    wizard.Start();
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("Платье"));
    int lists = 0;
    AnswerWizardSetList(QStringLiteral("Женский"), &lists);
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(wizard.SizesignPage()->SetName(), QStringLiteral("Женский"));
    ASSERT_TRUE(wizard.Next());
    ASSERT_EQ(wizard.CurrentPage(), wizard.TrioPage());
    EXPECT_EQ(wizard.TrioPage()->Label(0)->text(), QStringLiteral("Размер"));
    EXPECT_EQ(wizard.TrioPage()->List(0)->count(), 2);
    EXPECT_EQ(wizard.TrioPage()->List(0)->currentRow(), 0);

    // 92 has no table: refused with 16754.
    kv::CurrentRecordingService()->Clear();
    wizard.TrioPage()->List(0)->setCurrentRow(1);
    EXPECT_FALSE(wizard.Next());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("Размер 92, Рост 164, Полнота 1")));
    wizard.TrioPage()->List(0)->setCurrentRow(0);
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.CurrentPage(), wizard.SheetPage());

    // Back to the set: a set without a table leaves none chosen, and Next
    // skips the trio page again.
    wizard.Back();
    wizard.Back();
    ASSERT_EQ(wizard.CurrentPage(), wizard.SizesignPage());
    // The page's link opens the list again.
    QPushButton* other = wizard.SizesignPage()->findChild<QPushButton*>(QStringLiteral("1263"));
    ASSERT_NE(other, nullptr);
    kv::CurrentRecordingService()->Clear();
    AnswerWizardSetList(QStringLiteral("Пустой"), &lists);
    // The click returns only after the modal list has closed, so the result can be checked at
    // once.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(lists, 2);
    // The earlier choice "Женский" is dropped as well, not kept as a fallback.
    EXPECT_TRUE(wizard.SizesignPage()->SetName().isEmpty());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0], kv::FormatStr(16755, QStringLiteral("Пустой")));
    // A set whose file went after the list was made.
    WriteSet(QStringLiteral("Нет"), true);
    AnswerWizardSetList(QStringLiteral("Нет"), &lists, m_signs + QStringLiteral("/Нет.grd"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(lists, 3);
    EXPECT_TRUE(wizard.SizesignPage()->SetName().isEmpty());
    // A damaged set file (not a set's signature): the reader's word, then
    // the wizard's own 3173 naming the set; no set is chosen. Twice.
    {
        // The block ends before the wizard reads the file, so the destructor has flushed and
        // closed it by then.
        QFile broken(m_signs + QStringLiteral("/Сломанный.grd"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray("NOTASET!") + QByteArray(64, '\0'));
    }
    // The second round shows that a failed load leaves nothing behind that would change or swallow
    // the messages of the next one.
    for (int round = 0; round < 2; ++round) {
        kv::CurrentRecordingService()->Clear();
        AnswerWizardSetList(QStringLiteral("Сломанный"), &lists);
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_TRUE(wizard.SizesignPage()->SetName().isEmpty());
        EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Invalid SizeSign file version!"),
                                        kv::FormatStr(3173, QStringLiteral("Сломанный")) + QLatin1Char('\n')}));
    }
    // With no set chosen, Next() does not ask for one again; it removes the trio page and goes
    // straight to the sheet.
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.CurrentPage(), wizard.SheetPage());
    EXPECT_FALSE(wizard.HasPage(wizard.TrioPage()));
}

TEST_F(WizardTest, EnterGoesOnPageByPageAndFinishesOnTheLastPage)
{
    CICWizardAlgNew wizard(kMillimetres);
    wizard.m_strInitialFolder = m_dir.path();
    wizard.Start();
    wizard.show();
    wizard.activateWindow();
    QApplication::processEvents();
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("Жакет"));
    // Enter on whatever has the focus, as a person presses it.
    const auto enter = [&wizard] {
        // The focus is looked up at each press because changing the page moves it; the wizard
        // itself takes the key when no widget has the focus.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &wizard;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    };
    // Далее by its button with the focus on it, then Enter from page to page.
    wizard.NextButton()->setFocus();
    int lists = 0;
    AnswerWizardSetList(QString(), &lists);   // no set
    // Five pages without the trio need four moves. The limit of 8 makes a page that refuses to go
    // on fail the assertion below instead of looping forever.
    for (int i = 0; i < 8 && wizard.CurrentPage() != wizard.FinalPage(); ++i)
        enter();
    ASSERT_EQ(wizard.CurrentPage(), wizard.FinalPage());
    EXPECT_EQ(lists, 1);
    // On the last page the default passes to the finish button and Далее is hidden, so the same
    // Enter key now finishes.
    EXPECT_TRUE(wizard.FinishButton()->isDefault());
    EXPECT_FALSE(wizard.NextButton()->isVisible());
    enter();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isVisible());

    // Back from the last page: Далее is the default again.
    CICWizardAlgNew again(kMillimetres);
    again.m_strInitialFolder = m_dir.path();
    again.Start();
    again.FilePage()->NameEdit()->setText(QStringLiteral("Пальто"));
    AnswerWizardSetList(QString(), &lists);
    // No limit is needed here: a refused Next() fails the assertion and ends the test.
    while (again.CurrentPage() != again.FinalPage())
        ASSERT_TRUE(again.Next());
    EXPECT_EQ(lists, 2);
    again.Back();
    EXPECT_TRUE(again.NextButton()->isDefault());
    EXPECT_FALSE(again.FinishButton()->isDefault());
}

// The size-sign page opens the list of the folder's sets with none chosen:
// Enter does nothing until the user chooses one, then takes it.
TEST_F(WizardTest, TheSetListTakesOnlyAChosenSet)
{
    WriteSet(QStringLiteral("Женский"), true);
    CICWizardAlgNew wizard(kMillimetres);
    wizard.m_strInitialFolder = m_dir.path();
    wizard.Start();
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("Жакет"));
    QString offered;
    bool stayed = false;
    // The timer fires inside the list's own event loop, while the keyClick further down is still
    // waiting. That wait also keeps the captured locals alive.
    QTimer::singleShot(0, [&offered, &stayed] {
        auto* chooser = qobject_cast<CDlgChoiseStandart*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QApplication::setActiveWindow(chooser);
        chooser->List()->setFocus();
        // The name is noted only if the list holds exactly one set, so an extra entry fails the
        // check on offered too.
        offered = chooser->List()->count() == 1 ? chooser->List()->item(0)->text() : QString();
        QTest::keyClick(chooser->List(), Qt::Key_Return);
        stayed = chooser->isVisible();
        // Space selects the current row; the Enter after it has a choice to take, unlike the first
        // one.
        QTest::keyClick(chooser->List(), Qt::Key_Space);
        QTest::keyClick(chooser->List(), Qt::Key_Return);
        // If the list stayed open, its modal loop would never end and the test would hang.
        if (chooser->isVisible())
            chooser->reject();   // the chosen set was not taken
    });
    QTest::keyClick(wizard.FilePage()->NameEdit(), Qt::Key_Return);
    EXPECT_EQ(offered, QStringLiteral("Женский"));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(wizard.CurrentPage(), wizard.SizesignPage());
    EXPECT_EQ(wizard.SizesignPage()->SetName(), QStringLiteral("Женский"));
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &wizard, Qt::Key_Return);
    EXPECT_EQ(wizard.CurrentPage(), wizard.TrioPage());
}

TEST_F(WizardTest, FromAnOldAlgorithmCopiesWithoutOverwriting)
{
    const QString old = m_dir.filePath(QStringLiteral("old.cnstr"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kvdem");
    file.close();

    CICParamsVuredaruzaz params;
    // The chooser remembers its folder, a temporary one here: the wizards of
    // later tests must start where they would have started without this one.
    struct KeepLastFolder
    {
        CRegistry registry {kv::RegHive::CurrentUser};
        QString key;
        QString value;
        bool had = false;
        // Runs on an early return from a failed assertion too. The flag tells a missing value from
        // an empty one: a value that was there is written back, one that was not is deleted.
        ~KeepLastFolder()
        {
            if (had)
                registry.WriteString(key, QStringLiteral("LastAlgoritmFolder"), value);
            else
                registry.Delete(key, QStringLiteral("LastAlgoritmFolder"));
        }
    } keep;
    keep.key = params.GetModuleKey();
    keep.had = keep.registry.ReadString(keep.key, QStringLiteral("LastAlgoritmFolder"), keep.value);
    // The application now points at the local params, so the previous pointer must be put back
    // before this test returns. Until then the test body uses only EXPECT checks, which do not
    // return early.
    CICParamsCommon* previous = SetAppParams(&params);
    CICWizardAlgFrom wizard(kMillimetres);
    wizard.m_strInitialFolder = m_dir.path();
    // The algorithm open dialog with its picture, titled "Выберите старый
    // алгоритм": cancelled, then the old file chosen.
    QStringList titles;
    const auto answer = [&titles](const QString& path) {
        // One call answers one dialog. The path is copied because the timer fires after this
        // lambda has returned.
        QTimer::singleShot(0, [&titles, path] {
            auto* dialog = qobject_cast<CPreviewFileDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            titles << dialog->windowTitle();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            // QFileDialog declares accept() protected; through the QDialog base it is public, and
            // the call still reaches the derived dialog.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    answer(QString());
    wizard.Start();   // an empty path runs the chooser, Cancel leaves it empty
    EXPECT_TRUE(wizard.GetOldFilePath().isEmpty());
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(Shown().value(0), kv::LoadStr(16732));
    answer(old);
    QTest::mouseClick(wizard.OldPage()->findChild<QPushButton*>(QStringLiteral("1292")), Qt::LeftButton);
    // Two equal titles: the chooser opened exactly twice, once from Start() and once from the
    // button.
    EXPECT_EQ(titles, QStringList(2, kv::LoadStr(16734)));
    SetAppParams(previous);
    ASSERT_EQ(wizard.GetOldFilePath(), old);
    ASSERT_TRUE(wizard.Next());
    // The folder button: the folder browser, titled "Выберите папку, куда
    // будут копироваться файлы"; its folder replaces the page's.
    const QString other = m_dir.filePath(QStringLiteral("другая"));
    ASSERT_TRUE(QDir().mkpath(other));
    QString browserTitle;
    QTimer::singleShot(0, [&browserTitle, other] {
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        browserTitle = browser->windowTitle();
        browser->setDirectory(other);
        static_cast<QDialog*>(browser)->accept();
    });
    QTest::mouseClick(wizard.FilePage()->findChild<QPushButton*>(QStringLiteral("4731")), Qt::LeftButton);
    EXPECT_EQ(browserTitle, kv::LoadStr(2147));
    EXPECT_EQ(wizard.FilePage()->Folder(), other);
    // Puts the page back to the temporary folder, so the new path and the summary below refer to
    // it and not to the browsed one.
    wizard.FilePage()->FolderEdit()->setText(m_dir.path());
    wizard.FilePage()->NameEdit()->setText(QStringLiteral("new"));
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.GetSummary(), kv::FormatStr(16733, QStringLiteral("new"), m_dir.path(), old));

    // The first call succeeds, so walking the pages had copied nothing yet. The second finds the
    // file just made and refuses to overwrite it.
    EXPECT_TRUE(WizardRules::CopyOldAlgorithm(old, wizard.GetNewFilePath()));
    EXPECT_FALSE(WizardRules::CopyOldAlgorithm(old, wizard.GetNewFilePath()));
}

} // namespace
