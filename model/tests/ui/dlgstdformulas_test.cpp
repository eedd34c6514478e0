// Standard formula sets and correspondence tables on the screen: a saved
// set opens into the grid, new sets start with 23 empty rows, the choice
// lists the folder's files; "Загрузить" maps a set's values onto
// themselves.

#include "geometry/environment.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/stdformulasfile.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/tests/samplesetfolder.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgstdformulas.h"
#include "model/ui/modeluicommon.h"
#include "platform/strings.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class StdFormulasDialogTest : public ModelPiecesFixture
{
protected:
    CICEnvironment m_blockCopy;   // copies no rows

    void TearDown() override
    {
        kvmodelui::TextInput() = nullptr;
        ModelPiecesFixture::TearDown();
    }
    // Every name prompt is answered with the name.
    static void AnswerName(const QString& name)
    {
        kvmodelui::TextInput() = [name](QWidget*, const QString&, const QString&, QString& value) {
            value = name;
            return true;
        };
    }
    // The file choice that opens next: the entry of that text is clicked
    // and the button pressed; lines gets the entries listed.
    static void ChooseFile(const QString& entry, const char* button = "OK", QStringList* lines = nullptr,
                           int* shown = nullptr)
    {
        AnswerNextDialog<CICDlgChoiseFile>(
            [entry, button, lines](CICDlgChoiseFile& choice) {
                QListWidget* list = choice.List();
                if (lines != nullptr) {
                    lines->clear();
                    for (int i = 0; i < list->count(); ++i)
                        lines->append(list->item(i)->text());
                }
                const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << entry.toStdString();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(found.front()).center());
                ASSERT_EQ(list->currentItem(), found.front());
                for (QPushButton* push : choice.findChildren<QPushButton*>())
                    if (push->text() == QString::fromUtf8(button)) {
                        QTest::mouseClick(push, Qt::LeftButton);
                        break;
                    }
            },
            shown);
    }
    // A new correspondence table of that name: the choice's new-table entry,
    // then the name asked.
    static void NewTable(CICDlgAccordance& dialog, const QString& name)
    {
        AnswerName(name);
        ChooseFile(kv::LoadStr(3178));
        ASSERT_TRUE(dialog.OnInitDialog());
    }
    SampleSetFolder m_dir;
};

TEST_F(StdFormulasDialogTest, SavedSetOpensIntoTheGrid)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("10"));
    formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("Ш*2"));
    CICModelLadderon set;
    SaveStandardFormulas(formulas, set, StandardFormulasPath(m_dir.Path(), QStringLiteral("Платья")));

    // The choice lists the new entry, then the folder's sets.
    QStringList lines;
    int shown = 0;
    ChooseFile(QStringLiteral("Платья"), "OK", &lines, &shown);
    CICDlgStandartFormulas dialog(m_blockCopy);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lines, (QStringList {"Новый набор", "Платья"}));
    EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Платья"));
    ASSERT_EQ(dialog.Formulas().GetNumRecords(), 2);
    EXPECT_EQ(dialog.Formulas().GetText(1, CICFormulas::fldFormula), QStringLiteral("Ш*2"));
    EXPECT_EQ(dialog.Grid()->GetRowCount() - dialog.Grid()->GetFixedRowCount(), 2);

    // A size-sign set chosen: labels and trio from its base.
    dialog.OnSetChosen(QStringLiteral("Женский"));
    EXPECT_EQ(dialog.SetNameEdit()->text(), QStringLiteral("Женский"));
    EXPECT_EQ(dialog.ParamLabel(0)->text(), QStringLiteral("Размер"));
    EXPECT_FALSE(dialog.TrioEdit(0)->text().isEmpty());
    // The size-sign rows show only with the check box.
    const int formulasOnly = dialog.Grid()->GetRowCount();
    dialog.ShowSignsBox()->setChecked(true);
    EXPECT_GT(dialog.Grid()->GetRowCount(), formulasOnly);
    EXPECT_GT(dialog.Formulas().GetNumRecords(), 2);
    EXPECT_TRUE(dialog.OnTrioChosen(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("164"), QStringLiteral("1"))));
    EXPECT_EQ(dialog.TrioEdit(0)->text(), QStringLiteral("96"));
    EXPECT_FALSE(dialog.OnTrioChosen(CICModelTrioDef(QStringLiteral("100"), QStringLiteral("164"), QStringLiteral("1"))));
    EXPECT_TRUE(Shown().back().text.startsWith(QStringLiteral("В типовом наборе размерных признаков \"Женский\" отсутствует")));
    dialog.OnUnits(1);
    EXPECT_EQ(dialog.UnitsEdit()->text(), QStringLiteral("мм"));
    dialog.OnSetChosen(QStringLiteral("Нет"));
    EXPECT_TRUE(dialog.SetNameEdit()->text().isEmpty());
    EXPECT_TRUE(Shown().back().text.contains(QStringLiteral("Не удалось загрузить набор")));
}

// Without the new-set entry (loading a set into an algorithm), OK with no
// line chosen gives no set: the focus makes the first set current but the
// user chose nothing. A clicked set is taken, the second time too.
TEST_F(StdFormulasDialogTest, ChoiceWithoutANewEntryTakesOnlyAChosenSet)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    CICModelLadderon set;
    SaveStandardFormulas(formulas, set, StandardFormulasPath(m_dir.Path(), QStringLiteral("Блузки")));
    SaveStandardFormulas(formulas, set, StandardFormulasPath(m_dir.Path(), QStringLiteral("Платья")));
    for (int round = 0; round < 2; ++round) {
        CICDlgChoiseStandartFormulas choice(nullptr, false);
        choice.show();
        choice.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&choice));
        QListWidget* list = choice.List();
        ASSERT_EQ(list->count(), 2);
        list->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(choice.result(), QDialog::Accepted) << round;
        EXPECT_TRUE(choice.m_strPath.isEmpty()) << choice.m_strPath.toStdString();

        CICDlgChoiseStandartFormulas again(nullptr, false);
        again.show();
        again.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
        QListWidget* lines = again.List();
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, lines->visualItemRect(lines->item(1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(again.m_strPath.endsWith(QStringLiteral("Платья.stdfrm"))) << again.m_strPath.toStdString();
    }
}

// A set file that breaks off in its size-sign reference opens with the
// rows read before the break, also the second time.
TEST_F(StdFormulasDialogTest, SetCutShortOpensWithTheRowsRead)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("10"));
    formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("Ш*2"));
    CICModelLadderon set;
    set.m_strName = QStringLiteral("Женский");
    const QString path = StandardFormulasPath(m_dir.Path(), QStringLiteral("Обрыв"));
    SaveStandardFormulas(formulas, set, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 3));
    file.close();

    for (int pass = 0; pass < 2; ++pass) {
        ChooseFile(QStringLiteral("Обрыв"));
        CICDlgStandartFormulas dialog(m_blockCopy);
        ASSERT_TRUE(dialog.OnInitDialog()) << pass;
        EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Обрыв")) << pass;
        ASSERT_EQ(dialog.Formulas().GetNumRecords(), 2) << pass;
        EXPECT_EQ(dialog.Formulas().GetText(1, CICFormulas::fldFormula), QStringLiteral("Ш*2")) << pass;
        EXPECT_EQ(dialog.Grid()->GetRowCount() - dialog.Grid()->GetFixedRowCount(), 2) << pass;
    }
}

TEST_F(StdFormulasDialogTest, NewSetStartsEmptyAndCancelledOpenCloses)
{
    AnswerName(QStringLiteral("Юбки"));
    CICDlgStandartFormulas dialog(m_blockCopy);
    ChooseFile(QStringLiteral("Новый набор"));
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Юбки"));
    EXPECT_EQ(dialog.Formulas().GetNumRecords(), 23);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ClickDialogButton(dialog, QStringLiteral("Сохранить"));
    EXPECT_TRUE(QFile::exists(StandardFormulasPath(m_dir.Path(), QStringLiteral("Юбки"))));

    // "Открыть" lists the saved set; the choice cancelled keeps the set,
    // the saved set chosen opens it again.
    AnswerName(QStringLiteral("Другой"));
    QStringList lines;
    int shown = 0;
    ChooseFile(QStringLiteral("Новый набор"), "Отмена", &lines, &shown);
    ClickDialogButton(dialog, QStringLiteral("Открыть"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lines, (QStringList {"Новый набор", "Юбки"}));
    EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Юбки"));
    EXPECT_TRUE(dialog.isVisible());
    ChooseFile(QStringLiteral("Юбки"), "OK", nullptr, &shown);
    ClickDialogButton(dialog, QStringLiteral("Открыть"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Юбки"));
    EXPECT_EQ(dialog.Formulas().GetNumRecords(), 23);

    // A name that leaves the folder is not written.
    AnswerName(QStringLiteral("../вне"));
    ClickDialogButton(dialog, QStringLiteral("Переименовать"));
    ClickDialogButton(dialog, QStringLiteral("Сохранить"));
    EXPECT_FALSE(QFile::exists(StandardFormulasPath(m_dir.Path(), QStringLiteral("../вне"))));
    dialog.reject();

    // Cancel in the first choice: the dialog does not open.
    CICDlgStandartFormulas cancelled(m_blockCopy);
    ChooseFile(QStringLiteral("Юбки"), "Отмена", nullptr, &shown);
    EXPECT_FALSE(cancelled.OnInitDialog());
    EXPECT_EQ(shown, 3);
}

QStringList Column(CICDataSet& table, int column)
{
    QStringList texts;
    for (int r = 0; r < table.GetNumRecords(); ++r)
        texts << table.GetField(column)->GetAsString(table.GetRecordPtr(r));
    return texts;
}

TEST_F(StdFormulasDialogTest, LoadFromASetMapsValuesOntoThemselves)
{
    CICDlgAccordance dialog;
    ASSERT_NO_FATAL_FAILURE(NewTable(dialog, QStringLiteral("Т1")));
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Т1"));
    dialog.OnLoadFromSet(QStringLiteral("Женский"), false);
    EXPECT_EQ(Column(*dialog.Accordance().GetSizes(), 0), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*dialog.Accordance().GetSizes(), 1), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*dialog.Accordance().GetFullnesses(), 1), (QStringList {"1", "2"}));
    // A set that does not load leaves the tables; a damaged one says why.
    dialog.OnLoadFromSet(QStringLiteral("Нет"), false);
    EXPECT_EQ(dialog.Accordance().GetSizes()->GetNumRecords(), 3);
    {
        QFile whole(m_dir.FilePath(QStringLiteral("Женский.grd")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile damaged(m_dir.FilePath(QStringLiteral("Битый.grd")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(whole.readAll().left(int(whole.size() / 2)));
    }
    kv::CurrentRecordingService()->Clear();
    dialog.OnLoadFromSet(QStringLiteral("Битый"), false);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_FALSE(Shown()[0].text.isEmpty());
    EXPECT_EQ(dialog.Accordance().GetSizes()->GetNumRecords(), 3);
    dialog.OnSave();
    EXPECT_TRUE(QFile::exists(m_dir.FilePath(QStringLiteral("Т1.accord"))));
    // The saved table is listed and opens again; "Удалить" empties the
    // tables and asks for the next one.
    QStringList lines;
    ChooseFile(QStringLiteral("Т1"), "OK", &lines);
    CICDlgAccordance again;
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(lines, (QStringList {kv::LoadStr(3178), "Т1"}));
    EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("Т1"));
    EXPECT_EQ(Column(*again.Accordance().GetSizes(), 1), (QStringList {"88", "92", "96"}));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    int shown = 0;
    ChooseFile(kv::LoadStr(3178), "Отмена", &lines, &shown);
    ClickDialogButton(again, QStringLiteral("Удалить"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lines, (QStringList {kv::LoadStr(3178)}));
    EXPECT_FALSE(QFile::exists(m_dir.FilePath(QStringLiteral("Т1.accord"))));
    EXPECT_TRUE(again.NameEdit()->text().isEmpty());
}

// "Переименовать" then "Сохранить" writes a second file beside the first;
// "Удалить" on a table never saved says so and keeps the tables, twice.
TEST_F(StdFormulasDialogTest, RenamedTableSavesASecondFileAndAMissingOneIsNotDeleted)
{
    CICDlgAccordance dialog;
    ASSERT_NO_FATAL_FAILURE(NewTable(dialog, QStringLiteral("Т1")));
    dialog.OnLoadFromSet(QStringLiteral("Женский"), false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ClickDialogButton(dialog, QStringLiteral("Сохранить"));
    AnswerName(QStringLiteral("Т2"));
    ClickDialogButton(dialog, QStringLiteral("Переименовать"));
    ClickDialogButton(dialog, QStringLiteral("Сохранить"));
    EXPECT_TRUE(QFile::exists(m_dir.FilePath(QStringLiteral("Т1.accord"))));
    EXPECT_TRUE(QFile::exists(m_dir.FilePath(QStringLiteral("Т2.accord"))));

    AnswerName(QStringLiteral("Т3"));
    ClickDialogButton(dialog, QStringLiteral("Переименовать"));
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        // No file choice may follow; one that did is closed, not waited on.
        bool chose = false;
        QTimer::singleShot(500, [&chose] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                chose = true;
                modal->close();
            }
        });
        ClickDialogButton(dialog, QStringLiteral("Удалить"));
        QTest::qWait(600);
        EXPECT_FALSE(chose) << pass;
        EXPECT_EQ(Shown().size(), 1) << pass;
        EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Т3")) << pass;
        EXPECT_EQ(Column(*dialog.Accordance().GetSizes(), 1), (QStringList {"88", "92", "96"})) << pass;
    }
    EXPECT_TRUE(QFile::exists(m_dir.FilePath(QStringLiteral("Т2.accord"))));
}

// A table file copied under another name keeps the name stored in it: the
// opened table shows that name, and it is the name saved and deleted.
TEST_F(StdFormulasDialogTest, OpenedTableShowsTheNameStoredInItsFile)
{
    CICDlgAccordance dialog;
    ASSERT_NO_FATAL_FAILURE(NewTable(dialog, QStringLiteral("Т1")));
    dialog.OnLoadFromSet(QStringLiteral("Женский"), false);
    dialog.OnSave();
    dialog.reject();
    ASSERT_TRUE(QFile::copy(m_dir.FilePath(QStringLiteral("Т1.accord")), m_dir.FilePath(QStringLiteral("Т5.accord"))));

    CICDlgAccordance again;
    ASSERT_NO_FATAL_FAILURE(NewTable(again, QStringLiteral("Т9")));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    for (int pass = 0; pass < 2; ++pass) {
        ChooseFile(QStringLiteral("Т5"), "OK");
        ClickDialogButton(again, QStringLiteral("Открыть"));
        EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("Т1")) << pass;
        EXPECT_EQ(again.Accordance().GetName(), QStringLiteral("Т1")) << pass;
        EXPECT_EQ(Column(*again.Accordance().GetSizes(), 1), (QStringList {"88", "92", "96"})) << pass;
    }
}

// Opening the set or table dialog first asks which file: that choice stands
// over the program's window, not in the screen's corner where the dialog
// that asks has not yet been placed.
TEST_F(StdFormulasDialogTest, FileChoiceOpensOverTheProgramWindow)
{
    QWidget main;
    main.setGeometry(500, 300, 800, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const std::function<bool(QWidget*)> opens[] = {
        [this](QWidget* parent) { return CICDlgStandartFormulas(m_blockCopy, parent).OnInitDialog(); },
        [](QWidget* parent) { return CICDlgAccordance(parent).OnInitDialog(); },
    };
    for (const auto& open : opens) {
        QRect shown;
        QTimer::singleShot(0, [&shown] {
            QWidget* choice = QApplication::activeModalWidget();
            if (choice == nullptr)
                return;
            shown = choice->frameGeometry();
            choice->close();
        });
        EXPECT_FALSE(open(&main));
        EXPECT_TRUE(main.frameGeometry().contains(shown.center())) << shown.x() << "," << shown.y();
    }
}

} // namespace
