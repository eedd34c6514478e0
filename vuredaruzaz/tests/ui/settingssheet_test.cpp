// The settings sheet of the construction program (Сервис → Настройки) as a
// user drives it: tabs, buttons and fields of the shown sheet, the dialogs
// its buttons open, and what the program's windows show afterwards.

#include "shelltestkit.h"

#include "settings/ui/dlgoperators.h"
#include "settings/ui/proppageenv.h"
#include "settings/ui/propsheet.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using namespace kvtest;
using Sheet = CICPropSheetVuredaruzaz;

class SettingsSheetTest : public NewDocumentShellTest
{
protected:
    // Runs the sheet from its menu command; body drives the shown sheet.
    void RunSheet(const std::function<void(Sheet*)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ran = true;
            body(sheet);
            if (sheet->isVisible())
                sheet->reject();
        });
        m_app->MainFrame()->MenuCommand(32777)->trigger();
        EXPECT_TRUE(ran);
    }
    static CICPropPage* ShowPage(Sheet* sheet, int page)
    {
        QTabBar* bar = sheet->Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
        return sheet->GetPage(page);
    }
    static void ClickItem(CICPropPage* page, int id)
    {
        // Near the left end: a check or radio button takes clicks on its
        // box and text only.
        QWidget* item = page->Item(id);
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(6, item->height() / 2));
    }
    static void ClickButton(Sheet* sheet, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
    }
    static void Retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // A dialog the next click opens, answered by answer.
    template <class Dialog>
    static void AnswerNextDialog(bool* met, const std::function<void(Dialog*)>& answer)
    {
        QTimer::singleShot(0, [met, answer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            *met = dialog != nullptr;
            if (dialog != nullptr)
                answer(dialog);
        });
    }
    CICDraftView* DraftView()
    {
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->GetKind() == CChildFrame::Tabs)
                return frame->TabView()->GetChild();
        return nullptr;
    }
};

// Apply stores the pages and the open windows show it at once, with the
// sheet still open: the draft view's coordinates in the output units, the
// tool bar's template of new points (the old one kept in its list).
TEST_F(SettingsSheetTest, ApplyShowsTheStoredSettingsInTheOpenWindows)
{
    m_params->m_nOutputUnits = 1;
    m_params->m_strPointPrefix = QStringLiteral("т");
    m_app->UpdateAllDocumentViews();
    QComboBox* mask = m_app->MainFrame()->MaskBox(CMainFrame::PointMask);
    ASSERT_NE(mask, nullptr);
    m_app->MainFrame()->UpdateMaskCombos(true);
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    QString metres;
    CICParamsCommon::GetUnitsInfo(3, nullptr, &metres, nullptr);
    const QString inMetres = QStringLiteral(" %1   y").arg(metres);
    ASSERT_FALSE(view->GetStatusText(QPoint(5, 5)).contains(inMetres));

    RunSheet([&](Sheet* sheet) {
        ClickItem(ShowPage(sheet, Sheet::PageMode), CICPropPageMode::UnitsButton(3));
        Retype(ShowPage(sheet, Sheet::PagePattern)->Edit(1072), QStringLiteral("p"));
        ClickButton(sheet, QDialogButtonBox::Apply);
        EXPECT_TRUE(view->GetStatusText(QPoint(5, 5)).contains(inMetres)) << view->GetStatusText(QPoint(5, 5)).toStdString();
        EXPECT_EQ(mask->currentText(), QStringLiteral("p"));
        EXPECT_GE(mask->findText(QStringLiteral("т")), 0);
    });
    EXPECT_EQ(m_params->m_nOutputUnits, 3);
}

// "Операторы" on the environment page opens the operator list while an
// algorithm is open ("Автозапуск мастера" on).
TEST_F(SettingsSheetTest, OperatorsButtonOpensTheOperatorListWithAnAlgorithmOpen)
{
    m_params->m_bAutoStartMaster = 1;
    bool met = false;
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
        AnswerNextDialog<CDlgOperators>(&met, [](CDlgOperators* dialog) { dialog->reject(); });
        ClickItem(page, CICPropPageMode::IDC_OPERATORS);
    });
    EXPECT_TRUE(met);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Изменить", "Графические данные" and "Задать цвета" open the program's
// dialogs; what they return reaches the settings (the new-algorithm units
// and grain direction at the sheet's OK) and a new algorithm.
TEST_F(SettingsSheetTest, EnvironmentPageOpensTheDefaultsGraphicAndFolderColourDialogs)
{
    m_params->m_nInputUnits = 1;
    m_params->m_nNewAlgorithmGrainDirection = 0;
    m_params->m_bNewAlgorithmPiecesFaceDown = 0;
    m_params->m_dScaleCorrection = 1.0;
    m_params->m_arFolderColours[0] = 0x00FF00;
    const uint32_t red = 0x0000FF;
    bool defaults = false, graphic = false, colours = false;
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
        AnswerNextDialog<CICDlgDocPropertiesCreatorAdd>(&defaults, [](CICDlgDocPropertiesCreatorAdd* dialog) {
            dialog->UnitsGroup()->button(3)->click();
            dialog->GrainGroup()->button(3)->click();
            dialog->findChild<QCheckBox*>()->click();   // "Детали создаются лицом вниз"
            dialog->accept();
        });
        ClickItem(page, CICPropPageMode::IDC_NEW_ALGORITHM);
        EXPECT_EQ(page->Edit(CICPropPageMode::IDC_INPUT_UNITS)->text(), QStringLiteral("Метры"));
        EXPECT_EQ(page->Edit(CICPropPageMode::IDC_GRAIN)->text(), QStringLiteral("Влево"));
        EXPECT_EQ(m_params->m_nInputUnits, 1);   // until OK

        AnswerNextDialog<CICDlgCommonGraphicParams>(&graphic, [](CICDlgCommonGraphicParams* dialog) {
            dialog->CorrectionEdit(0)->setText(QStringLiteral("2.5"));
            dialog->accept();
        });
        ClickItem(page, CICPropPageMode::IDC_COMMON_GRAPHIC);

        AnswerNextDialog<CICDlgColors>(&colours, [red](CICDlgColors* dialog) {
            dialog->PickColour(0, &red);
            dialog->accept();
        });
        ClickItem(page, CICPropPageMode::IDC_FOLDER_COLOURS);
        EXPECT_TRUE(page->IsModified());
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(defaults);
    EXPECT_TRUE(graphic);
    EXPECT_TRUE(colours);
    EXPECT_EQ(m_params->m_nInputUnits, 3);
    EXPECT_EQ(m_params->m_nNewAlgorithmGrainDirection, 3);
    EXPECT_EQ(m_params->m_bNewAlgorithmPiecesFaceDown, 1);
    EXPECT_DOUBLE_EQ(m_params->m_dScaleCorrection, 2.5);
    EXPECT_EQ(m_params->m_arFolderColours[0], red);
    CVuredaruzazDoc* fresh = m_app->NewDocument();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_nUnitIndex, 3);
    EXPECT_EQ(fresh->GetDefaultGrainDirection(), 3);
}

} // namespace
