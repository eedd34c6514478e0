// Standard formula sets and correspondence tables on the screen: a saved
// set opens into the grid, new sets start with 23 empty rows, the choice
// lists the folder's files; "Загрузить" maps a set's values onto
// themselves.

#include "model/formulas.h"
#include "model/model.h"
#include "model/stdformulasfile.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/tests/samplesetfolder.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgstdformulas.h"
#include "model/ui/modeluicommon.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

class StdFormulasDialogTest : public ModelPiecesFixture
{
protected:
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
    // The choice of a file: the new-entry line.
    static bool ChooseNew(QString& path)
    {
        path.clear();
        return true;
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

    CICDlgChoiseStandartFormulas choice;
    choice.OnInitDialog();
    ASSERT_EQ(choice.List()->count(), 2);
    EXPECT_EQ(choice.List()->item(0)->text(), QStringLiteral("Новый набор"));
    choice.List()->setCurrentRow(1);
    choice.accept();
    EXPECT_EQ(choice.m_strPath, StandardFormulasPath(m_dir.Path(), QStringLiteral("Платья")));

    CICDlgStandartFormulas dialog;
    dialog.m_choose = [&choice](QString& path) {
        path = choice.m_strPath;
        return true;
    };
    ASSERT_TRUE(dialog.OnInitDialog());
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

TEST_F(StdFormulasDialogTest, NewSetStartsEmptyAndCancelledOpenCloses)
{
    AnswerName(QStringLiteral("Юбки"));
    CICDlgStandartFormulas dialog;
    dialog.m_choose = ChooseNew;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetSetName(), QStringLiteral("Юбки"));
    EXPECT_EQ(dialog.Formulas().GetNumRecords(), 23);
    dialog.OnSave();
    EXPECT_TRUE(QFile::exists(StandardFormulasPath(m_dir.Path(), QStringLiteral("Юбки"))));

    // A name that leaves the folder is not written.
    AnswerName(QStringLiteral("../вне"));
    dialog.OnRename();
    dialog.OnSave();
    EXPECT_FALSE(QFile::exists(StandardFormulasPath(m_dir.Path(), QStringLiteral("../вне"))));

    CICDlgStandartFormulas cancelled;
    cancelled.m_choose = [](QString&) { return false; };
    EXPECT_FALSE(cancelled.OnInitDialog());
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
    AnswerName(QStringLiteral("Т1"));
    CICDlgAccordance dialog;
    dialog.m_choose = ChooseNew;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Т1"));
    dialog.OnLoadFromSet(QStringLiteral("Женский"), false);
    EXPECT_EQ(Column(*dialog.Accordance().GetSizes(), 0), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*dialog.Accordance().GetSizes(), 1), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*dialog.Accordance().GetFullnesses(), 1), (QStringList {"1", "2"}));
    // A set that does not load leaves the tables.
    dialog.OnLoadFromSet(QStringLiteral("Нет"), false);
    EXPECT_EQ(dialog.Accordance().GetSizes()->GetNumRecords(), 3);
    dialog.OnSave();
    EXPECT_TRUE(QFile::exists(m_dir.FilePath(QStringLiteral("Т1.accord"))));
    CICDlgChoiseAccordance choice;
    choice.OnInitDialog();
    ASSERT_EQ(choice.List()->count(), 2);
    EXPECT_EQ(choice.List()->item(1)->text(), QStringLiteral("Т1"));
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
        [](QWidget* parent) { return CICDlgStandartFormulas(parent).OnInitDialog(); },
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
