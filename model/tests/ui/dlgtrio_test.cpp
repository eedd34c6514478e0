// The trio dialogs on the screen: combos within the grading range, the
// grid of colour marks with Ctrl, the fixed column width, and the
// alternative-set list that keeps a set added before Cancel.

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgaltladderon.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/dlgdoublevalue.h"
#include "platform/profile.h"
#include "settings/paramaccordance.h"
#include "settings/tests/ui/modalanswer.h"
#include "model/ui/modeluicommon.h"
#include "tabulon/grid/gridctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <numeric>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The test pieces of the model tests, once for this program.
KV_IMPLEMENT_SERIAL(CTestPiece, CObject, 1)

namespace {

class TrioDialogTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        UseSampleSet(m_model);
        for (const char* s : {"88", "92", "96"})
            for (const char* h : {"164", "170"})
                m_trios.push_back(MakeTestTrio(s, h, "1"));
    }
    std::vector<CICTrio*> Pointers() { return TrioPointers(m_trios); }
    CICModel m_model;
    std::vector<std::unique_ptr<CICTrio>> m_trios;
};

TEST_F(TrioDialogTest, ChangeTrioDefOffersTheRangeAndKeepsTypedText)
{
    CICModelLadderon& set = m_model.GetMainLadderon();
    set.SetIndex(CICModelLadderon::minSize, 1);
    set.SetIndex(CICModelLadderon::maxSize, 2);
    CICDlgChangeTrioDef dialog;
    dialog.SetLadderon(&set);
    dialog.SetTrioDef(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("X")));
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Label(0)->text(), QStringLiteral("Размер"));
    ASSERT_EQ(dialog.Combo(0)->count(), 2);
    EXPECT_EQ(dialog.Combo(0)->itemText(0), QStringLiteral("92"));
    EXPECT_EQ(dialog.Combo(0)->currentText(), QStringLiteral("96"));
    EXPECT_EQ(dialog.Combo(2)->currentIndex(), -1);
    dialog.Combo(2)->setEditText(QStringLiteral("3"));
    dialog.accept();
    EXPECT_TRUE(dialog.GetTrioDef().IsEqual(
        CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("3"))));
}

// A set without sizes: empty combos, and Enter stores empty values,
// twice.
TEST_F(TrioDialogTest, ChangeTrioDefOfASetWithoutSizesStoresEmptyValues)
{
    CICModel empty;
    for (int time = 0; time < 2; ++time) {
        CICDlgChangeTrioDef dialog;
        dialog.SetLadderon(&empty.GetMainLadderon());
        dialog.SetTrioDef(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("1")));
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog.Combo(i)->count(), 0) << i;
            EXPECT_EQ(dialog.Combo(i)->currentText(), QString()) << i;
        }
        QTest::keyClick(dialog.Combo(0), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << time;
        EXPECT_TRUE(dialog.GetTrioDef().IsEqual(CICModelTrioDef(QString(), QString(), QString()))) << time;
    }
}

TEST_F(TrioDialogTest, GridShowsMarksAndCtrlClearsThePage)
{
    CICDlgChoiseTrio dialog;
    dialog.m_arTrios = Pointers();
    dialog.m_pLadderon = &m_model.GetMainLadderon().GetLadderon();
    dialog.m_TrioDef = CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("1"));
    dialog.m_nBaseSize = 1;
    dialog.m_nBaseHeight = 1;
    dialog.OnInitDialog();
    CGridCtrl* grid = dialog.Grid();
    ASSERT_EQ(grid->GetRowCount(), 3);
    ASSERT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetItemText(0, 1), QStringLiteral("88"));
    EXPECT_EQ(grid->GetItemText(2, 0), QStringLiteral("170"));
    dialog.OnGridClick(1, 1, false, false);
    dialog.OnGridClick(2, 3, true, false);
    EXPECT_EQ(grid->GetItemBkColour(1, 1), 0x00FF00u);
    EXPECT_EQ(grid->GetItemBkColour(2, 3), 0x0000FFu);
    dialog.OnGridClick(1, 2, false, true);
    EXPECT_EQ(grid->GetItemBkColour(1, 1), 0xFFFFFFu);
    EXPECT_EQ(grid->GetItemBkColour(2, 3), 0xFFFFFFu);
    dialog.OnGridClick(0, 0, false, false);   // the corner: nothing
    dialog.OnGridClick(2, 0, false, false);   // the height header toggles the row
    EXPECT_EQ(grid->GetItemBkColour(2, 1), 0x00FF00u);
    EXPECT_EQ(grid->GetItemBkColour(2, 2), 0x0000FFu);   // base size column
    // Page 2 has no trios: all grey.
    dialog.Pages()->setCurrentRow(1);
    EXPECT_EQ(grid->GetItemBkColour(1, 1), 0xC0C0C0u);
    dialog.accept();
    EXPECT_EQ(m_trios[0]->m_bEnabled, 0);
    EXPECT_EQ(m_trios[1]->m_bEnabled, 1);   // 88/170 green
    EXPECT_EQ(m_trios[1]->m_nColor, 0x00FF00u);
}

TEST_F(TrioDialogTest, EscapeInTheGridClosesTheDialog)
{
    // Clicking the marks leaves the focus in the grid: Escape must still
    // reach the dialog, as on every dialog.
    CICDlgChoiseTrio dialog;
    dialog.m_arTrios = Pointers();
    dialog.m_pLadderon = &m_model.GetMainLadderon().GetLadderon();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CGridCtrl* grid = dialog.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
    ASSERT_TRUE(grid->hasFocus() || grid->viewport()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(TrioDialogTest, FixedWidthShowsItsButtonAndIsKeptInTheProfile)
{
    kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
    CICDlgChoiseTrio dialog;
    dialog.m_arTrios = Pointers();
    dialog.m_pLadderon = &m_model.GetMainLadderon().GetLadderon();
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.WidthButton()->isHidden());
    dialog.OnFixedWidth(true);
    EXPECT_FALSE(dialog.WidthButton()->isHidden());
    // "Ширина" asks in the one-number dialog.
    QString caption;
    QTimer::singleShot(0, [&caption] {
        auto* ask = qobject_cast<CICDlgDoubleValue*>(QApplication::activeModalWidget());
        ASSERT_NE(ask, nullptr);
        caption = ask->windowTitle();
        ask->Edit()->setText(QStringLiteral("72.5"));
        ask->accept();
    });
    dialog.WidthButton()->click();
    EXPECT_EQ(caption, QStringLiteral("Введите фиксированную ширину колонки"));
    EXPECT_EQ(dialog.WidthButton()->text(), QStringLiteral("Ширина = 73"));
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("DlgChoiseTrio"), QStringLiteral("GradColWidth"), 0), 73);
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("DlgChoiseTrio"), QStringLiteral("GradColWidthFixed"), 0), 1);
    // Other programs' tests open the dialog without a fixed width.
    kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
}

// Stretched columns fill the grid to the pixel: at the opening, and again
// after a fixed width wider than they are is taken back, by its box or by
// the width 0.
TEST_F(TrioDialogTest, StretchedColumnsFitTheGridAfterAFixedWidth)
{
    kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
    kv::WriteProfileInt(QStringLiteral("DlgChoiseTrio"), QStringLiteral("GradColWidth"), 400);
    CICDlgChoiseTrio dialog;
    dialog.m_arTrios = Pointers();
    dialog.m_pLadderon = &m_model.GetMainLadderon().GetLadderon();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    CGridCtrl* grid = dialog.Grid();
    const auto widths = [grid] {
        std::vector<int> w;
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            w.push_back(grid->GetColumnWidth(column));
        return w;
    };
    const auto fits = [grid, &widths] {
        const std::vector<int> w = widths();
        return std::accumulate(w.begin(), w.end(), 0) == grid->viewport()->width()
               && grid->horizontalScrollBar()->maximum() == 0;
    };
    const std::vector<int> opened = widths();
    EXPECT_TRUE(fits());
    QCheckBox* fixed = dialog.findChild<QCheckBox*>();
    ASSERT_NE(fixed, nullptr);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QTest::mouseClick(fixed, Qt::LeftButton, Qt::NoModifier, QPoint(6, fixed->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(fixed->isChecked());
        EXPECT_EQ(grid->GetColumnWidth(1), 400);
        QTest::mouseClick(fixed, Qt::LeftButton, Qt::NoModifier, QPoint(6, fixed->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(widths(), opened);
        EXPECT_TRUE(fits());
    }
    // The width 0 typed into "Ширина" stretches them as well (to a grid
    // the shown button leaves narrower).
    QTest::mouseClick(fixed, Qt::LeftButton, Qt::NoModifier, QPoint(6, fixed->height() / 2));
    QApplication::processEvents();
    AnswerNextDialog<CICDlgDoubleValue>([](CICDlgDoubleValue& ask) {
        ask.Edit()->selectAll();
        QTest::keyClicks(ask.Edit(), QStringLiteral("0"));
        QTest::keyClick(ask.Edit(), Qt::Key_Return);
    });
    QTest::mouseClick(dialog.WidthButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_LT(grid->GetColumnWidth(1), 400);
    EXPECT_TRUE(fits());
    kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
}

// A push button of a dialog by its text: the n-th of that text.
QPushButton* TrioTestButton(QWidget* dialog, const QString& text, int n = 0)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text && n-- == 0)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The naming dialog answered through its "..." buttons and OK; the name
// it showed on opening is kept.
// The set named by the set list's choice, its table by the tables' own
// choice, whose entries are noted and whose last entry is taken.
void AnswerAltSetNaming(QString* shownName, QStringList* offered)
{
    AnswerNextDialog<CICDlgAltModelLadderon>([shownName, offered](CICDlgAltModelLadderon& naming) {
        *shownName = naming.findChildren<QLineEdit*>().value(0)->text();
        QTest::mouseClick(TrioTestButton(&naming, QStringLiteral("...")), Qt::LeftButton);
        AnswerNextDialog<CICDlgChoiseAccordance>([offered](CICDlgChoiseAccordance& choice) {
            offered->clear();
            for (int i = 0; i < choice.List()->count(); ++i)
                *offered << choice.List()->item(i)->text();
            choice.List()->setCurrentRow(choice.List()->count() - 1);
            QTest::keyClick(choice.List(), Qt::Key_Return);
        });
        QTest::mouseClick(TrioTestButton(&naming, QStringLiteral("..."), 1), Qt::LeftButton);
        QTest::mouseClick(TrioTestButton(&naming, QStringLiteral("OK")), Qt::LeftButton);
    });
}

// The focus makes the first set current but leaves it unselected: the
// buttons and OK act only on a set the user chose.
TEST_F(TrioDialogTest, AlternativeListActsOnlyOnASelectedSet)
{
    CICAltSetList::List sets;
    for (const char* name : {"Первый", "Второй"}) {
        sets.push_back(std::make_unique<CICModelLadderonAdd>());
        sets.back()->m_strName = QString::fromUtf8(name);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CICDlgAltModelLadderonList dialog;
        dialog.m_pList = &sets;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), dialog.List());
        if (round == 0) {
            for (const char* text : {"Вниз", "Удалить"})
                QTest::mouseClick(TrioTestButton(&dialog, QString::fromUtf8(text)), Qt::LeftButton);
        } else {
            QListWidget* list = dialog.List();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        }
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0]->m_strName, QStringLiteral("Первый"));
        QTest::mouseClick(TrioTestButton(&dialog, QStringLiteral("OK")), Qt::LeftButton);
        EXPECT_EQ(dialog.m_nChosen, round == 0 ? -1 : 1);
    }
}

TEST_F(TrioDialogTest, CancelledAlternativeListKeepsTheAddedSet)
{
    QTemporaryDir dir;
    QFile table(dir.filePath(QStringLiteral("Т2.accord")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.close();
    CICModelLadderon::SetFolderSource([&dir] { return dir.path(); });
    CICParamAccordance::SetFolderSource([&dir] { return dir.path(); });
    // The program's set list and list choice, which it installs at start.
    QStringList names = {QStringLiteral("Мужской"), QStringLiteral("Женский")};
    QStringList offered;
    kvmodelui::StandardSetChooser() = [&names](QWidget*, const QString&, QString& name) {
        name = names.takeFirst();
        return true;
    };
    CICDlgAltModelLadderonList dialog;
    dialog.m_pList = &m_model.GetAdditionalSets();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QString shownName = QStringLiteral("-");
    AnswerAltSetNaming(&shownName, &offered);
    QTest::mouseClick(TrioTestButton(&dialog, QStringLiteral("Добавить")), Qt::LeftButton);
    EXPECT_EQ(shownName, QString());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Новая таблица"), QStringLiteral("Т2")}));
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Мужской    Т2"));
    // Changed, the set's naming opens with its name.
    AnswerAltSetNaming(&shownName, &offered);
    QTest::mouseClick(TrioTestButton(&dialog, QStringLiteral("Изменить")), Qt::LeftButton);
    EXPECT_EQ(shownName, QStringLiteral("Мужской"));
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Женский    Т2"));
    QTest::mouseClick(TrioTestButton(&dialog, QStringLiteral("Отмена")), Qt::LeftButton);
    EXPECT_EQ(dialog.m_nChosen, -1);
    ASSERT_EQ(m_model.GetAdditionalSets().size(), 1u);
    EXPECT_EQ(m_model.GetAdditionalSets()[0]->m_strName, QStringLiteral("Женский"));
    EXPECT_EQ(m_model.GetAdditionalSets()[0]->m_strAccordanceName, QStringLiteral("Т2"));
    kvmodelui::StandardSetChooser() = nullptr;
    kvmodelui::ItemInput() = nullptr;
    CICParamAccordance::SetFolderSource(nullptr);
    CICModelLadderon::SetFolderSource(nullptr);
}

} // namespace
