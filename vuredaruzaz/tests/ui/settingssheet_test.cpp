// The settings sheet of the construction program (Сервис → Настройки) as a
// user drives it: tabs, buttons and fields of the shown sheet, the dialogs
// its buttons open, and what the program's windows show afterwards.

#include "shelltestkit.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "geometry/drawgl.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsurface.h"

#include "model/measurereport.h"
#include "model/tablevar.h"
#include "model/ui/formulaview.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/speech.h"
#include "settings/defaultoperands.h"
#include "settings/optionflags.h"
#include "settings/dictionary.h"
#include "settings/ui/dialogparts.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/ui/dlggrid.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "vuredaruzaz/ui/dlggridbase.h"
#include "settings/ui/dlgoperators.h"
#include "settings/ui/proppagedrawparams.h"
#include "settings/ui/proppageenv.h"
#include "settings/ui/propsheet.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "views/ui/operatorlistview.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "tabulon/tabulondefs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

namespace {

using namespace kvtest;
using Sheet = CICPropSheetVuredaruzaz;

class SettingsSheetTest : public NewDocumentShellTest
{
protected:
    // What OK and Apply write (the hives, the settings archive and the
    // behaviour file) goes back as it was: later tests start the program
    // on the same folders.
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        for (const QString& path : {kv::RegStore::HiveFile(kv::RegHive::CurrentUser),
                                    kv::RegStore::HiveFile(kv::RegHive::LocalMachine), m_params->GetConfigFilePath(),
                                    m_params->GetDefaultBehaviourPath(), m_params->GetDefaultValuesPath()}) {
            QFile file(kv::LocalPath(path));
            m_saved.push_back({file.fileName(), file.open(QIODevice::ReadOnly), {}});
            m_saved.back().bytes = file.readAll();
        }
    }
    void TearDown() override
    {
        NewDocumentShellTest::TearDown();
        for (const Saved& saved : m_saved) {
            QFile file(saved.path);
            if (!saved.existed)
                file.remove();
            else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(saved.bytes);
        }
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }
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
    // "Показывать номера строк" turned off and on again at the sheet's OK:
    // the open grid loses column "N" and then shows it again, its columns
    // filling its width each time, and back as they were with the rows.
    void ExpectColumnNFollowsTheSetting(CICDbGrid* grid)
    {
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(m_params->m_bShowLineNumbers, 1);
        const auto header = [grid] { return grid->GetItemText(0, 1); };
        ASSERT_EQ(header(), QStringLiteral("N"));
        const int columns = grid->GetColumnCount();
        const auto sizes = [grid](bool rows) {
            std::vector<int> sizes;
            for (int i = 0; i < (rows ? grid->GetRowCount() : grid->GetColumnCount()); ++i)
                sizes.push_back(rows ? grid->GetRowHeight(i) : grid->GetColumnWidth(i));
            return sizes;
        };
        QApplication::processEvents();
        const std::vector<int> widths = sizes(false), heights = sizes(true);
        ASSERT_EQ(grid->GetVirtualWidth(), grid->viewport()->width());
        for (const int shown : {0, 1}) {
            RunSheet([&](Sheet* sheet) {
                ClickItem(ShowPage(sheet, Sheet::PageGrid), 1107);
                ClickButton(sheet, QDialogButtonBox::Ok);
            });
            EXPECT_EQ(m_params->m_bShowLineNumbers, shown);
            EXPECT_EQ(grid->GetColumnCount(), columns - 1 + shown) << shown;
            EXPECT_EQ(header() == QStringLiteral("N"), shown == 1) << header().toStdString();
            EXPECT_EQ(grid->GetVirtualWidth(), grid->viewport()->width()) << shown;
        }
        EXPECT_EQ(sizes(false), widths);
        EXPECT_EQ(sizes(true), heights);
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
    struct Saved
    {
        QString path;
        bool existed = false;
        QByteArray bytes;
    };
    std::vector<Saved> m_saved;

    // A table formula in the document and the formula window open on it
    // (Окно → Окно формул); the window's cells.
    QWidget* FormulaWindowWithATableFormula()
    {
        CICFormulas& formulas = m_doc->m_formulas;
        const int row = formulas.AppendFormula(QStringLiteral("Таблица"), QStringLiteral("Тб"), QString());
        auto* table = new CICTableVar;
        table->SetParam1Name(QStringLiteral("Пб"));
        table->SetDimensions(1, 1);
        table->SetRowHeader(0, QStringLiteral("1"));
        table->SetCell(0, 0, QStringLiteral("2"));
        formulas.GotoRecord(row);
        formulas.Edit();
        formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
        formulas.Post();
        EXPECT_EQ(kv::opt::TestBit(m_params->m_dwOptions1, kv::opt::COLOUR_TABLE_FORMULAS), 0);
        m_app->MainFrame()->MenuCommand(32791)->trigger();
        CICFormulaView* view = nullptr;
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->FormulaView() != nullptr)
                view = frame->FormulaView();
        if (view == nullptr) {
            ADD_FAILURE() << "no formula window";
            return nullptr;
        }
        return view->GetGrid()->viewport();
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
// tool bar's template of new points (the old one kept in its list); OK
// keeps it.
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
        ClickButton(sheet, QDialogButtonBox::Ok);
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

// "Спрятать" ticked for "Отрезок" in the list behind "Операторы" and the
// sheet closed with OK: the lines palette (Alt+3) no longer offers it, at
// once; ticked off again, it does. Ticked and given a colour, the sheet
// cancelled: it stays offered, in the colour it had.
TEST_F(SettingsSheetTest, HiddenOperatorsFollowTheSheetsOkAndCancel)
{
    m_params->m_bAutoStartMaster = 1;
    const QString segment = QStringLiteral("Отрезок");
    const auto linesPalette = [this] {
        QStringList names;
        bool met = false;
        AnswerNextDialog<vuredaruzaz::CDlgOperators>(&met, [&names](vuredaruzaz::CDlgOperators* palette) {
            CICDbGrid* grid = palette->Grid();
            for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
                names << grid->GetItemText(row, 1);
            palette->reject();
        });
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(m_app->MainFrame(), Qt::Key_3, Qt::AltModifier);
        EXPECT_TRUE(met);
        return names;
    };
    // With apply, Apply is pressed first: the catalogue takes the tick then.
    const auto setHidden = [&](bool hidden, QDialogButtonBox::StandardButton close, bool apply = false) {
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
            bool met = false;
            AnswerNextDialog<CDlgOperators>(&met, [hidden, close](CDlgOperators* dialog) {
                const int row = dialog->FindTableRow(1002);
                ASSERT_GE(row, 0);
                dialog->Table()->item(row, CDlgOperators::ColHidden)->setCheckState(hidden ? Qt::Checked : Qt::Unchecked);
                if (close == QDialogButtonBox::Cancel)
                    dialog->SetRowColour(row, 0x00FF00);
                dialog->accept();
            });
            ClickItem(page, CICPropPageMode::IDC_OPERATORS);
            EXPECT_TRUE(met);
            if (apply) {
                ClickButton(sheet, QDialogButtonBox::Apply);
                CICOperatorDefinitions* operators = m_doc->m_interpreter.GetCatalogue();
                const uint32_t flags = operators->GetDefinition(operators->FindRow(1002))->GetFlags();
                EXPECT_EQ((flags & CICOperatorDefinition::KIND_HIDDEN) != 0, hidden) << "at Apply";
            }
            ClickButton(sheet, close);
        });
    };
    ASSERT_TRUE(linesPalette().contains(segment));
    CICOperatorDefinitions* catalogue = m_doc->m_interpreter.GetCatalogue();
    const int entry = catalogue->FindRow(1002);
    const uint32_t colour = catalogue->GetColour(entry);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        setHidden(true, QDialogButtonBox::Ok);
        EXPECT_FALSE(linesPalette().contains(segment));
        setHidden(false, QDialogButtonBox::Ok);
        EXPECT_TRUE(linesPalette().contains(segment));
        setHidden(true, QDialogButtonBox::Cancel);
        EXPECT_TRUE(linesPalette().contains(segment));
        EXPECT_EQ(catalogue->GetColour(entry), colour);
        setHidden(true, QDialogButtonBox::Cancel, true);
        EXPECT_TRUE(linesPalette().contains(segment)) << "applied, then cancelled";
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Операторы" of the environment page: an operator held in both cycling
// lists shows "В цикле?" 1 and after OK stays in the first list only, the
// second opening the same; with no operator coloured the operator colours
// stay off.
TEST_F(SettingsSheetTest, OperatorInBothCyclingListsKeepsTheFirstWay)
{
    m_params->m_bAutoStartMaster = 1;
    for (auto* list : {&m_params->m_arOperatorList3, &m_params->m_arOperatorList4})
        if (std::find(list->begin(), list->end(), 1002u) == list->end())
            list->push_back(1002u);
    std::fill(m_params->m_arOperatorColours.begin(), m_params->m_arOperatorColours.end(), ICCOLOR_NONE);
    const auto contains = [](const std::vector<uint32_t>& list) {
        return std::find(list.begin(), list.end(), 1002u) != list.end();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int cycled = -1;
        bool met = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
            AnswerNextDialog<CDlgOperators>(&met, [&](CDlgOperators* dialog) {
                const int row = dialog->FindTableRow(1002);
                ASSERT_GE(row, 0);
                auto* box = qobject_cast<QComboBox*>(dialog->Table()->cellWidget(row, CDlgOperators::ColCycled));
                ASSERT_NE(box, nullptr);
                cycled = box->currentIndex();
                QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            });
            ClickItem(page, CICPropPageMode::IDC_OPERATORS);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        ASSERT_TRUE(met);
        EXPECT_EQ(cycled, 1);
        EXPECT_TRUE(contains(m_params->m_arOperatorList3));
        EXPECT_FALSE(contains(m_params->m_arOperatorList4));
        EXPECT_EQ(m_params->m_bAnyOperatorColour, 0);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Проговаривать сообщения" on the sound page: the program speaks its
// prompts from the sheet's OK or Apply on, goes on speaking after a Cancel
// that put the tick back, and falls silent at the OK that unticks it.
TEST_F(SettingsSheetTest, SpeakingFollowsTheSoundPageWithoutARestart)
{
    class Speech : public kv::SpeechEngine
    {
    public:
        QStringList spoken;
        bool IsAvailable() const override { return true; }
        QString VoiceName(int n) const override { return n == 1 ? QStringLiteral("a") : QString(); }
        void SelectVoice(int) override {}
        int PitchMin() const override { return 0; }
        int PitchMax() const override { return 100; }
        int SpeedMin() const override { return 0; }
        int SpeedMax() const override { return 100; }
        void SetPitch(int) override {}
        void SetSpeed(int) override {}
        bool Speak(const QString& text) override
        {
            spoken << text;
            return true;
        }
    };
    auto owned = std::make_unique<Speech>();
    Speech* speech = owned.get();
    auto previous = kv::InstallSpeechEngine(std::move(owned));
    ASSERT_EQ(m_params->m_bSpeakMessages, 0);
    using B = QDialogButtonBox;
    const struct
    {
        std::vector<B::StandardButton> ends;
        bool speaks;
    } steps[] = {{{B::Ok}, true}, {{B::Apply, B::Cancel}, true}, {{B::Ok}, false}, {{B::Apply, B::Ok}, true}};
    int step = 0;
    for (const auto& s : steps) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageSound), CICPropPageSound::IDC_VOICE_ON);
            for (B::StandardButton end : s.ends)
                ClickButton(sheet, end);
        });
        speech->spoken.clear();
        m_app->ShowPrompt(QStringLiteral("Укажите точку"));
        EXPECT_EQ(!speech->spoken.isEmpty(), s.speaks) << step;
        ++step;
    }
    m_app->StopVoice();
    m_params->m_bSpeakMessages = 0;
    kv::InstallSpeechEngine(std::move(previous));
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
            QStringList groups;
            for (const QGroupBox* box : dialog->findChildren<QGroupBox*>())
                groups << box->title();
            EXPECT_EQ(groups, (QStringList {QStringLiteral("Единицы измерения"), QStringLiteral("Долевая по умолчанию")}));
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

// The text page's output-window font and comment colour, chosen in the
// system's dialogs and confirmed: the output window takes the font at
// once, a table opened afterwards the colour.
TEST_F(SettingsSheetTest, TextPageFontAndCommentColourReachTheWindows)
{
    m_params->m_strOutputFontName = QStringLiteral("Arial");
    m_app->MainFrame()->OutputBar()->SetLogFont(m_params->m_strOutputFontName, m_params->m_nOutputFontSize);
    m_params->m_crCommentColour = 0xC0C0C0;
    QString face;
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageGrid);
        bool fontShown = false, colourShown = false;
        AnswerNextDialog<QFontDialog>(&fontShown, [&face](QFontDialog* dialog) {
            for (const QString& family : QFontDatabase::families())
                if (family != QStringLiteral("Arial")) {
                    dialog->setCurrentFont(QFont(family, 12));
                    break;
                }
            face = dialog->currentFont().family();
            dialog->accept();
        });
        ClickItem(page, CICPropPageGrid::IDC_OUT_FONT_BUTTON);
        AnswerNextDialog<QColorDialog>(&colourShown, [](QColorDialog* dialog) {
            dialog->setCurrentColor(QColor(0x56, 0x34, 0x12));
            dialog->accept();
        });
        ClickItem(page, 1120);   // "Комментарий"
        EXPECT_TRUE(fontShown);
        EXPECT_TRUE(colourShown);
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    ASSERT_FALSE(face.isEmpty());
    EXPECT_EQ(m_params->m_strOutputFontName, face);
    EXPECT_EQ(m_app->MainFrame()->OutputBar()->Log()->font().family(), face);
    EXPECT_EQ(m_params->m_crCommentColour, 0x123456u);
    CVuredaruzazDoc* fresh = m_app->NewDocument();
    ASSERT_NE(fresh, nullptr);
    CVuredaruzazView* list = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(fresh)->Frames())
        if (frame->OperatorView() != nullptr)
            list = frame->OperatorView();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetGrid(), nullptr);
    EXPECT_EQ(list->GetGrid()->GetCommentColour(), 0x123456u);
}

// The "Оператор" colour chosen on the text page repaints the marker of the
// open operator list at OK, and a run (F5) leaves it in that colour; Apply
// shows a colour, Cancel after it gives the marker back its old one.
TEST_F(SettingsSheetTest, OperatorColourRepaintsTheMarkerOfTheOpenList)
{
    CVuredaruzazView* list = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
        if (frame->OperatorView() != nullptr)
            list = frame->OperatorView();
    ASSERT_NE(list, nullptr);
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}, {0, QString()}});
    m_app->ViewsOf(m_doc)->RefreshAll();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const int cursor = list->GetCursorRow();
    ASSERT_EQ(cursor, 0);
    ASSERT_EQ(list->GetMarkerColour(cursor), m_params->m_crOperatorColour);
    const QColor chosen[] = {QColor(0x12, 0x34, 0x56), QColor(0x65, 0x43, 0x21)};
    for (int round = 0; round < 2; ++round) {
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGrid);
            bool shown = false;
            AnswerNextDialog<QColorDialog>(&shown, [&](QColorDialog* dialog) {
                dialog->setCurrentColor(chosen[round]);
                dialog->accept();
            });
            ClickItem(page, 1110);   // "Оператор"
            EXPECT_TRUE(shown);
            // The second time: Apply, then Cancel.
            ClickButton(sheet, round == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Apply);
            if (round == 1)
                ClickButton(sheet, QDialogButtonBox::Cancel);
        });
        const QColor c = chosen[0];
        const uint32_t colour = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
        EXPECT_EQ(m_params->m_crOperatorColour, colour) << round;
        EXPECT_EQ(list->GetMarkerColour(cursor), colour) << round;
        // Run and stepped back to the start again.
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        QTest::mouseClick(list->GetGrid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          GridCellCentre(list->GetGrid(), 1, 2));
        QTest::keyClick(list->GetGrid(), Qt::Key_F5);
        ASSERT_EQ(list->GetCursorRow(), 1) << round;
        EXPECT_EQ(list->GetMarkerColour(1), colour) << round;
        QTest::keyClick(list->GetGrid(), Qt::Key_F4, Qt::ControlModifier);
        ASSERT_EQ(list->GetCursorRow(), 0) << round;
        EXPECT_EQ(list->GetMarkerColour(0), colour) << round;
    }
}

// "Показывать номера строк" turned off hides column "N" of the open
// operator list at OK, and turned on shows it again.
TEST_F(SettingsSheetTest, RowNumbersFollowTheSettingInTheOpenOperatorList)
{
    CVuredaruzazView* list = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
        if (frame->OperatorView() != nullptr)
            list = frame->OperatorView();
    ASSERT_NE(list, nullptr);
    ExpectColumnNFollowsTheSetting(list->GetGrid());
}

// A new algorithm's list has 40 empty rows from the current line 0. With
// "Показывать номера строк" off, and on again, the operand cell of the
// current line still opens for typing; with table editing of operands on it
// does not, but the same cell of a row blocked as a comment (Alt+R) does.
TEST_F(SettingsSheetTest, OperandCellsOpenForTypingWithAndWithoutRowNumbers)
{
    CVuredaruzazView* list = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
        if (frame->OperatorView() != nullptr)
            list = frame->OperatorView();
    ASSERT_NE(list, nullptr);
    CICDbGrid* grid = list->GetGrid();
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), 40);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 0);
    ASSERT_EQ(m_params->m_bShowLineNumbers, 1);
    const auto operandColumn = [this] { return m_params->m_bShowLineNumbers ? 3 : 2; };
    const auto click = [grid](int record, int col) {
        QRect cell;
        if (!grid->GetCellRect(grid->GetFixedRowCount() + record, col, &cell))
            return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        return true;
    };
    const auto opens = [&](int record) {
        if (!click(record, operandColumn()))
            return false;
        QTest::keyClick(grid, Qt::Key_X);
        QWidget* editor = grid->GetInPlaceControl();
        if (editor != nullptr)
            QTest::keyClick(editor, Qt::Key_Escape);
        return editor != nullptr;
    };
    for (const int shown : {0, 1}) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageGrid), 1107);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(m_params->m_bShowLineNumbers, shown);
        EXPECT_TRUE(opens(0)) << shown;
        EXPECT_TRUE(grid->IsCellEditable(grid->GetFixedRowCount(), operandColumn() - 1)) << shown;
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(0), QString()) << shown;
    }
    ASSERT_TRUE(click(1, operandColumn()));
    QTest::keyClick(grid, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(m_doc->m_algorithm.GetIsComment(1));
    m_params->m_dwOptions2 |= kv::opt::TABLE_OPERAND_EDITING;
    for (const int shown : {0, 1}) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageGrid), 1107);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(m_params->m_bShowLineNumbers, shown);
        EXPECT_FALSE(grid->IsCellEditable(grid->GetFixedRowCount(), operandColumn())) << shown;
        EXPECT_TRUE(grid->IsCellEditable(grid->GetFixedRowCount(), operandColumn() - 1)) << shown;
        EXPECT_TRUE(opens(1)) << shown;
    }
}

// The same in the list of a module the run stopped in (Shift+F10 into the
// "Модуль" row): column "N" follows the setting there too.
TEST_F(SettingsSheetTest, RowNumbersFollowTheSettingInAModulesList)
{
    {
        CVuredaruzazDoc module;
        SetRows(module.m_algorithm, {{1029, QStringLiteral("Д")}, {1167, QStringLiteral("MV Д*2")}, {1030, QString()},
                                     {0, QString()}});
        ASSERT_TRUE(module.SaveAs(AlgPath(QStringLiteral("номера.cnstr"))));
    }
    ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("с модулем.cnstr"))));
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1028, QStringLiteral("\\номера 5")},
                                 {1167, QStringLiteral("Z MV")}, {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    QApplication::setActiveWindow(m_app->MainFrame());
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F10);
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(frame->OperatorView()->GetDataSet(), m_doc->m_interpreter.GetAlgorithm());
    ExpectColumnNFollowsTheSetting(frame->OperatorView()->GetGrid());
}

// "Показывать вложенность скобок" ticked shows the bracket levels of the
// open operator list at OK, each row inside "(" ... ")" led by the indent
// character; unticked, the operators show without it.
TEST_F(SettingsSheetTest, BracketLevelsFollowTheSettingInTheOpenOperatorList)
{
    m_params->m_dwOptions2 &= ~kv::opt::SHOW_BRACKET_LEVELS;
    m_params->m_chBracketLevelSymbol = QLatin1Char('.');
    SetRows(m_doc->m_algorithm, {{1033, QString()}, {1167, QStringLiteral("A 1")}, {1033, QString()},
                                 {1167, QStringLiteral("B 1")}, {1034, QString()}, {1034, QString()}, {0, QString()}});
    CVuredaruzazView* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList)->OperatorView();
    m_app->ViewsOf(m_doc)->RefreshAll();
    CICDbGrid* grid = list->GetGrid();
    const auto dots = [grid] {
        std::vector<int> levels;
        for (int row = 0; row < 6; ++row) {
            const QString text = grid->GetItemText(row + grid->GetFixedRowCount(), 2);
            levels.push_back(int(text.size() - QString(text).remove(QLatin1Char('.')).size()));
        }
        return levels;
    };
    ASSERT_EQ(dots(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    for (const bool on : {true, false}) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageGrid), 1513);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        ASSERT_EQ((m_params->m_dwOptions2 & kv::opt::SHOW_BRACKET_LEVELS) != 0, on);
        EXPECT_EQ(dots(), on ? (std::vector<int>{0, 1, 1, 2, 1, 0}) : (std::vector<int>{0, 0, 0, 0, 0, 0})) << on;
    }
}

// "Блокировать стили линий" ticked draws the marking line of the open draft
// solid at OK, and unticked dashed again, without a new run.
TEST_F(SettingsSheetTest, BlockingLineStylesShowsAtOnce)
{
    CICLineStyleNamed dashed;
    dashed.SetId(1);
    dashed.SetLengths({100, 50});
    m_params->m_standardLineStyles.m_styles = {dashed};
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("B - 1000 0")},  {1111, QStringLiteral("C - 1000 1000")},
                                 {1002, QStringLiteral("ab A B")},      {1002, QStringLiteral("bc B C")},
                                 {1002, QStringLiteral("ca C A")},      {1026, QStringLiteral("Т A ab B bc C ca")},
                                 {1111, QStringLiteral("M - 500 100")}, {1111, QStringLiteral("N - 900 500")},
                                 {1002, QStringLiteral("mn M N")},      {1064, QStringLiteral("Т 0 M mn N")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const auto dashes = [this] {
        CICDraftView* view = FittedDraftView(m_doc);
        const auto* piece = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("Т")));
        if (view == nullptr || piece == nullptr)
            return -1;
        view->grab();
        for (int i = 0; i < piece->GetDetal().GetObjectCount(); ++i)
            if (const auto* mark = dynamic_cast<const CICDetalContour*>(piece->GetDetal().GetObjectAt(i));
                mark != nullptr && mark->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)))
                return mark->GetDashPieceCount();
        return -1;
    };
    ASSERT_GT(dashes(), 3);
    ASSERT_EQ(m_params->GetBlockLineStyles(), 0);
    for (const bool blocked : {true, false}) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageMode), 1403);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(m_params->GetBlockLineStyles() != 0, blocked);
        EXPECT_EQ(dashes() == 0, blocked) << blocked;
    }
}

// After "Дополнительно" fixes the length of slanted notches, their size
// can be typed on the graphic page.
TEST_F(SettingsSheetTest, FixedSlantedNotchLengthUnlocksItsSize)
{
    m_params->GetDrawParams(m_params->m_nDrawParamsType)->m_cleave.m_bFixedSlantLength = 0;
    bool shown = false;
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
        const int size = CICPropPageGraphic::IDC_SIZE + 8;
        ASSERT_TRUE(page->Edit(size)->isReadOnly());
        AnswerNextDialog<CDlgAddGraphicParams>(&shown, [](CDlgAddGraphicParams* dialog) {
            dialog->Box(4371)->click();
            dialog->accept();
        });
        ClickItem(page, CICPropPageGraphic::IDC_MORE);
        EXPECT_FALSE(page->Edit(size)->isReadOnly());
    });
    EXPECT_TRUE(shown);
}

// "Шаблоны на панели" shows or hides the name-mask boxes of the tool bar at
// once, without a restart.
TEST_F(SettingsSheetTest, TemplatesOnPanelShowAndHideTheMaskBoxesAtOnce)
{
    ASSERT_NE(m_params->m_bTemplatesOnPanel, 0);
    CMainFrame* frame = m_app->MainFrame();
    // Whether the bar offers the box, on it or in its overflow menu.
    const auto offered = [frame](int kind) {
        QComboBox* box = frame->MaskBox(kind);
        auto* bar = box != nullptr ? qobject_cast<QToolBar*>(box->parentWidget()) : nullptr;
        if (bar == nullptr)
            return false;
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == box)
                return action->isVisible();
        return false;
    };
    ASSERT_TRUE(offered(CMainFrame::PointMask));
    ASSERT_TRUE(offered(CMainFrame::LineMask));
    QComboBox* box = frame->MaskBox(CMainFrame::PointMask);
    const auto toggle = [&] {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PagePattern), 1353);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
    };
    toggle();
    EXPECT_EQ(m_params->m_bTemplatesOnPanel, 0);
    EXPECT_FALSE(offered(CMainFrame::PointMask));
    EXPECT_FALSE(offered(CMainFrame::LineMask));
    toggle();
    EXPECT_NE(m_params->m_bTemplatesOnPanel, 0);
    EXPECT_EQ(frame->MaskBox(CMainFrame::PointMask), box);
    EXPECT_TRUE(offered(CMainFrame::PointMask));
    EXPECT_TRUE(offered(CMainFrame::LineMask));
}

// Templates that differ only in case are different templates: after one
// replaced the other, opening the box's list, Esc and a click elsewhere
// leave the box and the setting as they were.
TEST_F(SettingsSheetTest, TemplateBoxKeepsATemplateDifferingOnlyInCase)
{
    CMainFrame* frame = m_app->MainFrame();
    // The small screen puts the boxes in the bar's overflow: the bar's
    // buttons make room for them.
    auto* bar = qobject_cast<QToolBar*>(frame->MaskBox(CMainFrame::PointMask)->parentWidget());
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions())
        if (qobject_cast<QComboBox*>(bar->widgetForAction(action)) == nullptr)
            action->setVisible(false);
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        int kind;
        int field;
        QString CICParamsVuredaruzaz::*setting;
    };
    for (const Case& c : {Case{CMainFrame::PointMask, 1072, &CICParamsVuredaruzaz::m_strPointPrefix},
                          Case{CMainFrame::LineMask, 1073, &CICParamsVuredaruzaz::m_strLinePrefix}}) {
        SCOPED_TRACE(c.kind);
        QComboBox* box = frame->MaskBox(c.kind);
        ASSERT_NE(box, nullptr);
        for (const QString& mask : {QStringLiteral("T1"), QStringLiteral("t1")})
            RunSheet([&](Sheet* sheet) {
                Retype(ShowPage(sheet, Sheet::PagePattern)->Edit(c.field), mask);
                ClickButton(sheet, QDialogButtonBox::Ok);
            });
        ASSERT_EQ(box->currentText(), QStringLiteral("t1"));
        ASSERT_EQ((*m_params).*c.setting, QStringLiteral("t1"));
        // Twice: the second time the box has had the focus once.
        for (int round = 0; round < 2; ++round) {
            QApplication::setActiveWindow(frame);
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
            ASSERT_TRUE(box->view()->isVisible()) << round;
            QTest::keyClick(box->view(), Qt::Key_Escape);
            EXPECT_FALSE(box->view()->isVisible()) << round;
            // The window takes the activation back from the closed list.
            QApplication::setActiveWindow(frame);
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
            QApplication::processEvents();
            EXPECT_EQ(box->currentText(), QStringLiteral("t1")) << round;
            EXPECT_EQ((*m_params).*c.setting, QStringLiteral("t1")) << round;
        }
        // The replaced one stays in the list.
        EXPECT_GE(box->findText(QStringLiteral("T1"), Qt::MatchFixedString | Qt::MatchCaseSensitive), 0);
    }
}

// "Показывать номера строк" turned off hides column "N" of the open
// formula window at OK, and turned on shows it again.
TEST_F(SettingsSheetTest, RowNumbersFollowTheSettingInTheOpenFormulaWindow)
{
    QAction* open = m_app->MainFrame()->MenuCommand(32791);   // Окно → Окно формул
    ASSERT_NE(open, nullptr);
    open->trigger();
    CICFormulaView* view = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
        if (frame->FormulaView() != nullptr)
            view = frame->FormulaView();
    ASSERT_NE(view, nullptr);
    ExpectColumnNFollowsTheSetting(view->GetGrid());
}

// The names of "Контрольные измерения" edited on the documents page are
// the ones a document read afterwards is held to: its measurement document
// under a name no longer listed takes the new name at its place, with the
// message. Cancel leaves the names as they were.
TEST_F(SettingsSheetTest, MeasurementDocumentNamesReachTheDocumentsRead)
{
    const QString table = kv::LoadStr(CICMeasureReport::IDS_DEFAULT_NAME);
    m_params->m_arTableNames = {table, QStringLiteral("Старое")};
    m_doc->m_model.AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(table);
    m_doc->m_model.AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(QStringLiteral("Старое"));
    const QString path = AlgPath(QStringLiteral("Имена документов.cnstr"));
    ASSERT_TRUE(m_app->SaveActiveAs(path, CVuredaruzazDoc::CURRENT_VERSION));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());

    const auto rename = [](Sheet* sheet) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        auto* grid = ShowPage(sheet, Sheet::PageDocument)->ItemAs<CICDbGrid>(CICPropPageDocument::IDC_GRID_TABLE);
        ASSERT_NE(grid, nullptr);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 1, grid->GetFixedColumnCount(), &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Enter opens the cell's editor on the name; the typed one replaces it.
        QTest::keyClick(grid, Qt::Key_Return);
        auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QStringLiteral("Примерки"))
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    RunSheet([&](Sheet* sheet) {
        rename(sheet);
        ClickButton(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(m_params->m_arTableNames, QStringList({table, QStringLiteral("Старое")}));
    RunSheet([&](Sheet* sheet) {
        rename(sheet);
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    const QStringList names{table, QStringLiteral("Примерки")};
    ASSERT_EQ(m_params->m_arTableNames, names);

    kv::CurrentRecordingService()->Clear();
    CVuredaruzazDoc* reopened = m_app->OpenDocument(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->m_model.GetDocumentCount(), 2);
    EXPECT_EQ(reopened->m_model.GetDocument(0)->GetName(), table);
    EXPECT_EQ(reopened->m_model.GetDocument(1)->GetName(), names[1]);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3129)});
}

} // namespace

namespace {

// "Ограничить высоту строки " unticked and applied shows the long row
// whole; "Отмена" cuts it again, and the sheet opened anew has the box
// ticked. Applied and confirmed, the row stays whole.
TEST_F(SettingsSheetTest, CancelAfterApplyCutsTheRowsAgain)
{
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::LIMIT_ROW_HEIGHT, 1);
    m_params->m_nRowHeightLimit = 40;
    ASSERT_TRUE(m_params->SaveConfig());
    m_app->UpdateAllDocumentViews();
    const int row = SetLongOperandRow(m_doc->m_algorithm);
    ASSERT_FALSE(m_app->ViewsOf(m_doc)->OperatorViews().isEmpty());
    CICDbGrid* grid = m_app->ViewsOf(m_doc)->OperatorViews().front()->GetGrid();
    grid->AutoSizeRows();
    const int gridRow = grid->GetFixedRowCount() + row;
    ASSERT_EQ(grid->GetRowHeight(gridRow), 40);
    const auto limitBox = [](Sheet* sheet) {
        return ShowPage(sheet, Sheet::PageGrid)->Check(CICPropPageGrid::IDC_LIMIT_HEIGHT);
    };

    for (int pass = 0; pass < 2; ++pass) {
        RunSheet([&](Sheet* sheet) {
            ASSERT_TRUE(limitBox(sheet)->isChecked()) << pass;
            ClickItem(sheet->GetPage(Sheet::PageGrid), CICPropPageGrid::IDC_LIMIT_HEIGHT);
            ClickButton(sheet, QDialogButtonBox::Apply);
            EXPECT_GT(grid->GetRowHeight(gridRow), 40) << pass;
            ClickButton(sheet, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(grid->GetRowHeight(gridRow), 40) << pass;
        EXPECT_TRUE(kv::opt::TestBit(m_params->m_dwOptions1, kv::opt::LIMIT_ROW_HEIGHT)) << pass;
    }

    RunSheet([&](Sheet* sheet) {
        limitBox(sheet);
        ClickItem(sheet->GetPage(Sheet::PageGrid), CICPropPageGrid::IDC_LIMIT_HEIGHT);
        ClickButton(sheet, QDialogButtonBox::Apply);
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    EXPECT_GT(grid->GetRowHeight(gridRow), 40);
    RunSheet([&](Sheet* sheet) { EXPECT_FALSE(limitBox(sheet)->isChecked()); });
    EXPECT_GT(grid->GetRowHeight(gridRow), 40);
}

// "Максимальный шаг прямой" of "Дополнительно" is kept at OK for the next
// start and taken back with the sheet's Cancel, as the set's other values.
TEST_F(SettingsSheetTest, MaximumStraightStepIsKeptAtOkAndTakenBackAtCancel)
{
    const auto edit = [&](const QString& mm, QDialogButtonBox::StandardButton close) {
        bool shown = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [&mm](CDlgAddGraphicParams* dialog) {
                Retype(dialog->Edit(4812), mm);
                dialog->accept();
            });
            ClickItem(page, CICPropPageGraphic::IDC_MORE);
            ClickButton(sheet, close);
        });
        EXPECT_TRUE(shown);
    };
    const auto step = [](CICParamsCommon& params) { return params.GetDrawParams(params.m_nDrawParamsType)->m_dMaxStraightStep; };
    edit(QStringLiteral("5"), QDialogButtonBox::Ok);
    EXPECT_DOUBLE_EQ(step(*m_params), 50);
    // The next start reads it back.
    CICParamsVuredaruzaz next;
    next.LoadFromRegistry();
    next.LoadConfig();
    EXPECT_DOUBLE_EQ(step(next), 50);
    // Typed and cancelled, the kept value stands.
    edit(QStringLiteral("7"), QDialogButtonBox::Cancel);
    EXPECT_DOUBLE_EQ(step(*m_params), 50);
    bool shown = false;
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
        AnswerNextDialog<CDlgAddGraphicParams>(&shown, [](CDlgAddGraphicParams* dialog) {
            EXPECT_EQ(dialog->Edit(4812)->text(), QStringLiteral("5"));
            dialog->reject();
        });
        ClickItem(page, CICPropPageGraphic::IDC_MORE);
    });
    EXPECT_TRUE(shown);
}

// "Настройки перевода" of "Дополнительно" opens the translation settings;
// their OK saves the settings at once, so the chosen languages stand for the
// next start although "Дополнительно" and the sheet are cancelled.
TEST_F(SettingsSheetTest, TranslationSettingsOfTheDrawingParametersAreSavedAtTheirOk)
{
    m_params->m_strInLang = QStringLiteral("Язык");
    m_params->SaveConfig();
    // The chosen language is kept in the registry, written with the settings.
    const auto stored = [this] {
        QString language;
        kv::RegStore::ReadString(kv::RegHive::LocalMachine, m_params->GetCommonKey(), QStringLiteral("InLang"), language);
        return language;
    };
    ASSERT_EQ(stored(), QStringLiteral("Язык"));
    for (const bool accepted : {false, true}) {
        bool shown = false, asked = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [&](CDlgAddGraphicParams* dialog) {
                auto* button = dialog->findChild<QPushButton*>(QStringLiteral("4787"));
                EXPECT_NE(button, nullptr);
                if (button != nullptr) {
                    EXPECT_EQ(button->text(), QStringLiteral("Настройки перевода"));
                    EXPECT_TRUE(button->isEnabled());
                    AnswerNextDialog<CICDlgTranslationParams>(&asked, [accepted](CICDlgTranslationParams* translation) {
                        // No dictionary: no language to take.
                        EXPECT_EQ(translation->InList()->currentIndex(), -1);
                        if (accepted)
                            translation->accept();
                        else
                            translation->reject();
                    });
                    QTest::mouseClick(button, Qt::LeftButton);
                }
                dialog->reject();
            });
            ClickItem(page, CICPropPageGraphic::IDC_MORE);
            ClickButton(sheet, QDialogButtonBox::Cancel);
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(asked);
        // Cancelled, nothing is written; OK writes the empty choice.
        EXPECT_EQ(stored(), accepted ? QString() : QStringLiteral("Язык")) << accepted;
    }
}

// The Bezier switch and the curve step of "Дополнительно" reach the open
// draft at the sheet's OK: the smooth line is drawn whole as Bezier curves,
// and with the switch off again (and a new step) the draft looks as before,
// the step kept for the next opening.
TEST_F(SettingsSheetTest, CurveDrawingOfTheSetReachesTheOpenDraftAtOk)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    view->Fit();
    const auto picture = [view] {
        QApplication::processEvents();
        return view->grab().toImage();
    };
    const QImage before = picture();
    const auto set = [&](const QString& stepMm, bool bezier) {
        bool shown = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [&](CDlgAddGraphicParams* dialog) {
                Retype(dialog->Edit(4372), stepMm);
                QCheckBox* box = dialog->Box(4508);
                if (box->isChecked() != bezier)
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
                dialog->accept();
            });
            ClickItem(page, CICPropPageGraphic::IDC_MORE);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        EXPECT_TRUE(shown);
    };
    const CICDrawParams& params = *m_params->GetDrawParams(m_params->m_nDrawParamsType);
    const QString oldStep = kv::NumberBoxText(params.m_dCurveStep / 10.0);
    set(oldStep, true);
    EXPECT_EQ(params.m_bBezier, 1);
    EXPECT_NE(picture(), before);
    // At this zoom a span of the line takes one chord at any step.
    set(QStringLiteral("20"), false);
    EXPECT_EQ(params.m_bBezier, 0);
    EXPECT_DOUBLE_EQ(params.m_dCurveStep, 200.0);
    EXPECT_EQ(picture(), before);
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
        bool shown = false;
        AnswerNextDialog<CDlgAddGraphicParams>(&shown, [](CDlgAddGraphicParams* dialog) {
            EXPECT_EQ(dialog->Edit(4372)->text(), QStringLiteral("20"));
            EXPECT_FALSE(dialog->Box(4508)->isChecked());
            dialog->reject();
        });
        ClickItem(page, CICPropPageGraphic::IDC_MORE);
        EXPECT_TRUE(shown);
    });
    set(oldStep, false);
}

// "Рисовать образующие в поверхностях" is kept in the open draft's screen
// set and for the next start at OK, not at Cancel, off and on again twice.
TEST_F(SettingsSheetTest, GeneratrixBoxReachesTheOpenDraftAtOkOnly)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    const CICDrawParams* params = view->GetScreenDrawParams();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->m_bDrawGeneratrices, 1);
    const auto click = [&](bool ok) {
        bool shown = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [&](CDlgAddGraphicParams* dialog) {
                QCheckBox* box = dialog->Box(4738);
                EXPECT_EQ(box->isChecked(), params->m_bDrawGeneratrices != 0);
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
                dialog->accept();
            });
            ClickItem(page, CICPropPageGraphic::IDC_MORE);
            ClickButton(sheet, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_TRUE(shown);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(false);
        EXPECT_EQ(params->m_bDrawGeneratrices, 1);
        click(true);
        EXPECT_EQ(params->m_bDrawGeneratrices, 0);
        EXPECT_EQ(view->GetScreenDrawParams(), params);
        // The next start reads it back.
        CICParamsVuredaruzaz next;
        next.LoadFromRegistry();
        next.LoadConfig();
        EXPECT_EQ(next.GetDrawParams(next.m_nDrawParamsType)->m_bDrawGeneratrices, 0);
        click(false);
        EXPECT_EQ(params->m_bDrawGeneratrices, 0);
        click(true);
        EXPECT_EQ(params->m_bDrawGeneratrices, 1);
    }
}

// A drawing target that records what objects hand the drawing layer: the
// chords and Bezier lines of the plane view and the OpenGL strips of a
// scene, whose window projection is the identity.
class CDrawnRecorder : public CICDrawVector, public CICDrawGl
{
public:
    struct Strip
    {
        Primitive primitive;
        std::vector<CICXyz> points;
    };
    std::vector<Strip> strips;
    int segments = 0;
    std::vector<int> bezierNodes;   // node count of each line handed whole

    int DrawSegment(double, double, double, double, QPainter*) override { return ++segments, 1; }
    void DrawBezier(QPainter*, CICGeomSplain* line) override { bezierNodes.push_back(line->GetNodeCount()); }
    void GlBegin(Primitive primitive) override { strips.push_back({primitive, {}}); }
    void GlVertex(double x, double y, double z) override
    {
        if (!strips.empty())
            strips.back().points.push_back({x, y, z});
    }
    void GlEnd() override {}
    void SetGlPen(int, const uint32_t*) override {}
    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override
    {
        *wx = x, *wy = y, *wz = z;
        return true;
    }
    bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const override
    {
        *x = wx, *y = wy, *z = wz;
        return true;
    }
    // Line loops through these corners (in any order with anyOrder).
    int Loops(const std::vector<CICXyz>& corners, bool anyOrder = false) const
    {
        const auto at = [](const CICXyz& p, const CICXyz& q) {
            return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < 0.01;
        };
        return int(std::count_if(strips.begin(), strips.end(), [&](const Strip& s) {
            if (s.primitive != GlLineLoop || s.points.size() != corners.size())
                return false;
            for (size_t i = 0; i < corners.size(); ++i)
                if (anyOrder ? std::none_of(s.points.begin(), s.points.end(),
                                            [&](const CICXyz& p) { return at(p, corners[i]); })
                             : !at(s.points[i], corners[i]))
                    return false;
            return true;
        }));
    }
    // Strips from a to b with that many points, straight between them.
    int Count(Primitive primitive, const CICXyz& a, const CICXyz& b, size_t points) const
    {
        const auto at = [](const CICXyz& p, const CICXyz& q) {
            return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < 0.01;
        };
        return int(std::count_if(strips.begin(), strips.end(), [&](const Strip& s) {
            if (s.primitive != primitive || s.points.size() != points || !at(s.points.front(), a)
                || !at(s.points.back(), b))
                return false;
            for (size_t i = 0; i < points; ++i) {
                const double f = points > 1 ? double(i) / double(points - 1) : 0.0;
                if (!at(s.points[i], {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f}))
                    return false;
            }
            return true;
        }));
    }
};

// A scene drawn by the draft view through its OpenGL target: a swept
// surface and blends show every line of both families with "Рисовать образующие в
// поверхностях" on and only the border ones with it off (OK in the graphic
// page, twice); the plane of size 100 through the origin is the square
// from (-50, -50) to (50, 50); a point and segments drawn on the plane lie
// on it, a segment in at least 10 pieces however short, a circle in
// steps of 5 / radius; a blend of two
// lines has straight rulings, a guided blend with one guide sampled ones; surfaces
// are picked from 100 pixels down.
TEST_F(SettingsSheetTest, TheSceneDrawsSurfacesAndWhatLiesOnThem)
{
    // Rows in the kernel's units, as the worked numbers are.
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    SetRows(m_doc->m_algorithm,
            {{1000, QStringLiteral("Л 2000 2000")}, {1088, QStringLiteral("С 1000")},
             {1089, QStringLiteral("o 0 0 0")},     {1089, QStringLiteral("z 0 0 100")},
             {1090, QStringLiteral("ax o z")},      {1089, QStringLiteral("p 100 0 0")},
             {1090, QStringLiteral("s o p")},       {1100, QStringLiteral("sw s ax o 4 4")},
             {1101, QStringLiteral("pl o 100")},    {1111, QStringLiteral("T - 5 5")},
             {1111, QStringLiteral("A - 0 0")},     {1111, QStringLiteral("B - 1000 0")},
             {1002, QStringLiteral("long A B")},    {1111, QStringLiteral("C - 0 10")},
             {1111, QStringLiteral("D - 10 10")},   {1002, QStringLiteral("short C D")},
             {1089, QStringLiteral("b1 0 200 0")},  {1089, QStringLiteral("b2 100 200 0")},
             {1089, QStringLiteral("b3 0 200 100")}, {1089, QStringLiteral("b4 100 200 100")},
             {1090, QStringLiteral("l1 b1 b2")},    {1090, QStringLiteral("l2 b3 b4")},
             {1127, QStringLiteral("bl l1 l2 4 6")}, {1089, QStringLiteral("g1 0 400 0")},
             {1089, QStringLiteral("g2 100 400 0")}, {1089, QStringLiteral("g3 0 400 100")},
             {1089, QStringLiteral("g4 100 400 100")}, {1090, QStringLiteral("l3 g1 g2")},
             {1090, QStringLiteral("l4 g3 g4")},    {1090, QStringLiteral("gd g1 g3")},
             {1128, QStringLiteral("gn l3 l4 4 4 gd")}, {1089, QStringLiteral("k1 0 600 0")},
             {1089, QStringLiteral("k2 2 600 0")},  {1089, QStringLiteral("k3 0 600 2")},
             {1090, QStringLiteral("ks k1 k2")},    {1090, QStringLiteral("kp k1 k3")},
             {1100, QStringLiteral("sk ks kp k1 1 1")}, {1099, QStringLiteral("pl")},
             {1111, QStringLiteral("E1 - 0 -100")}, {1111, QStringLiteral("E2 - 300 -50")},
             {1111, QStringLiteral("E3 - 600 -100")}, {1004, QStringLiteral("curve E1 E2 E3")},
             {1111, QStringLiteral("K - 300 300")}, {1003, QStringLiteral("circle K 50")},
             {0, QString()}});
    m_app->RunActive();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsOpenGlMode());
    CICDrawParams* params = view->GetScreenDrawParams();
    ASSERT_NE(params, nullptr);
    const auto intervals = [params](double length) {
        return std::max(1, int(length * 0.2 / params->m_dCurveStep + 0.5));
    };
    const auto drawn = [&] {
        auto recorder = std::make_unique<CDrawnRecorder>();
        recorder->m_pParams = params;
        recorder->SetScale(1.0);
        view->DrawScene(recorder.get());
        return recorder;
    };
    const auto generatrices = [&] {
        RunSheet([&](Sheet* sheet) {
            bool shown = false;
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [](CDlgAddGraphicParams* dialog) {
                QCheckBox* box = dialog->Box(4738);
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
                dialog->accept();
            });
            ClickItem(ShowPage(sheet, Sheet::PageGraphic), CICPropPageGraphic::IDC_MORE);
            EXPECT_TRUE(shown);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
    };
    using P = CICDrawGl::Primitive;
    const size_t along = size_t(intervals(100)) + 1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(params->m_bDrawGeneratrices, 1);
        auto scene = drawn();
        // Profile lines at z 0, 25, ... 100 and path lines at x 0, 25, ... 100.
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 0, 25.0 * k}, {100, 0, 25.0 * k}, along), 1) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {25.0 * k, 0, 0}, {25.0 * k, 0, 100}, along), 1) << k;
            // The blend's rulings are straight: two points each; a guided
            // blend's follow its one guide, sampled along it.
            EXPECT_EQ(scene->Count(P::GlLineStrip, {25.0 * k, 200, 0}, {25.0 * k, 200, 100}, 2), 1) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {25.0 * k, 400, 0}, {25.0 * k, 400, 100}, along), 1) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 400, 25.0 * k}, {100, 400, 25.0 * k}, along), 1) << k;
        }
        for (int k = 0; k <= 6; ++k)
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 200, 100.0 * k / 6}, {100, 200, 100.0 * k / 6}, along), 1)
                << k;
        // A surface shorter than a drawing step: one interval a line.
        for (int k = 0; k <= 1; ++k) {
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 600, 2.0 * k}, {2, 600, 2.0 * k}, 2), 1) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {2.0 * k, 600, 0}, {2.0 * k, 600, 2}, 2), 1) << k;
        }
        // A smooth line on the plane: its start, then each node interval's
        // start and its subdivisions, on the plane.
        const auto* curve =
            dynamic_cast<const CICGeomSplain*>(m_doc->m_draft.FindObject(QStringLiteral("curve"))->GetGeom());
        ASSERT_NE(curve, nullptr);
        size_t curvePoints = 1;
        for (int i = 0; i + 1 < curve->GetNodeCount(); ++i)
            curvePoints += size_t(std::max(1.0, std::round((curve->GetNodeParam(i + 1) - curve->GetNodeParam(i)) * 0.2
                                                           / params->m_dCurveStep)))
                           + 1;
        const auto onCurve = std::find_if(scene->strips.begin(), scene->strips.end(), [](const auto& s) {
            return s.points.size() > 2 && std::fabs(s.points.front().x) < 0.01
                   && std::fabs(s.points.front().y + 100) < 0.01;
        });
        ASSERT_NE(onCurve, scene->strips.end());
        EXPECT_EQ(onCurve->points.size(), curvePoints);
        EXPECT_NEAR(onCurve->points.back().x, 600, 0.01);
        EXPECT_NEAR(onCurve->points.back().y, -100, 0.01);
        EXPECT_TRUE(std::all_of(onCurve->points.begin(), onCurve->points.end(),
                                [](const CICXyz& q) { return std::fabs(q.z) < 0.01 && q.y > -100.01; }));
        // A circle of radius 50 on the plane: points 5 / 50 radians apart.
        const auto onCircle = std::find_if(scene->strips.begin(), scene->strips.end(), [](const auto& s) {
            return s.points.size() > 4 && std::all_of(s.points.begin(), s.points.end(), [](const CICXyz& q) {
                       return std::fabs(std::hypot(q.x - 300, q.y - 300) - 50) < 0.01 && std::fabs(q.z) < 0.01;
                   });
        });
        ASSERT_NE(onCircle, scene->strips.end());
        EXPECT_EQ(onCircle->points.size(), size_t(std::floor(2 * M_PI / 0.1)) + 1);
        // Picked on screen from 100 pixels down: far off a surface is 100
        // away, beside the blend its distance.
        double distance = 0;
        CICGeomPoint nearest;
        const int sheet = view->GetShownSheet();
        ASSERT_NE(m_doc->m_draft.FindNearestSpatialObject(CICGeomPoint(3000, 3000), 0x100, sheet, &nearest,
                                                          scene.get(), &distance),
                  nullptr);
        EXPECT_DOUBLE_EQ(distance, 100.0);
        CICDraftObject* picked = m_doc->m_draft.FindNearestSpatialObject(CICGeomPoint(50, 203), 0x100, sheet,
                                                                          &nearest, scene.get(), &distance);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->GetName(), QStringLiteral("bl"));
        EXPECT_NEAR(distance, 3.0, 0.01);
        EXPECT_EQ(scene->Loops({{-50, -50, 0}, {-50, 50, 0}, {50, 50, 0}, {50, -50, 0}}), 1);
        EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 0, 0}, {1000, 0, 0}, size_t(std::max(10, intervals(1000))) + 1), 1);
        EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 10, 0}, {10, 10, 0}, 11), 1);
        // The point's marker: a square of 4 pixels around (5, 5) on the plane.
        EXPECT_EQ(scene->Loops({{7, 7, 0}, {7, 3, 0}, {3, 3, 0}, {3, 7, 0}}, true), 1);
        generatrices();
        ASSERT_EQ(params->m_bDrawGeneratrices, 0);
        scene = drawn();
        for (int k = 0; k <= 4; ++k) {
            const int shown = k == 0 || k == 4 ? 1 : 0;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 0, 25.0 * k}, {100, 0, 25.0 * k}, along), shown) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {25.0 * k, 0, 0}, {25.0 * k, 0, 100}, along), shown) << k;
            EXPECT_EQ(scene->Count(P::GlLineStrip, {25.0 * k, 200, 0}, {25.0 * k, 200, 100}, 2), shown) << k;
        }
        // The blend of nu 4, nv 6: 2 + 2 lines.
        for (int k = 0; k <= 6; ++k)
            EXPECT_EQ(scene->Count(P::GlLineStrip, {0, 200, 100.0 * k / 6}, {100, 200, 100.0 * k / 6}, along),
                      k == 0 || k == 6 ? 1 : 0)
                << k;
        EXPECT_EQ(scene->Loops({{-50, -50, 0}, {-50, 50, 0}, {50, 50, 0}, {50, -50, 0}}), 1);
        generatrices();
    }
}

// A smooth line of two spans of 100 drawn by the draft view into a target
// as the export draws it: 20 chords a span at scale 1 with the curve step
// 0.1 mm, one at scale 0.05; one of a single span is one chord, or several
// with a maximum straight step; with "Кривые Безье" on (OK in the graphic
// page), each is handed over whole once with its nodes, at either scale.
TEST_F(SettingsSheetTest, SmoothLinesDrawnInChordsPerScaleOrWholeAsBezier)
{
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 1000")},
                                 {1111, QStringLiteral("M - 200 1000")}, {1111, QStringLiteral("B - 300 1000")},
                                 {1004, QStringLiteral("sm A M B")}, {1111, QStringLiteral("C - 100 1500")},
                                 {1111, QStringLiteral("D - 200 1500")}, {1004, QStringLiteral("two C D")},
                                 {0, QString()}});
    m_app->RunActive();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    CICDrawParams* params = view->GetScreenDrawParams();
    const auto set = [&](bool bezier, const QString& straightMm = QStringLiteral("0")) {
        bool shown = false;
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageGraphic);
            AnswerNextDialog<CDlgAddGraphicParams>(&shown, [&](CDlgAddGraphicParams* dialog) {
                Retype(dialog->Edit(4372), kv::NumberBoxText(0.1));
                Retype(dialog->Edit(4812), straightMm);
                QCheckBox* box = dialog->Box(4508);
                if (box->isChecked() != bezier)
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
                dialog->accept();
            });
            ClickItem(page, CICPropPageGraphic::IDC_MORE);
            ClickButton(sheet, QDialogButtonBox::Ok);
        });
        EXPECT_TRUE(shown);
    };
    const auto drawn = [&](double scale) {
        auto recorder = std::make_unique<CDrawnRecorder>();
        recorder->m_pParams = params;
        recorder->SetScale(scale);
        view->DrawTo(recorder.get());
        return recorder;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The points' strokes, drawn in either mode, are left out by
        // counting them with the line handed over whole.
        set(true);
        ASSERT_EQ(params->m_bBezier, 1);
        ASSERT_DOUBLE_EQ(params->m_dCurveStep, 1.0);
        std::map<double, int> others;
        for (double scale : {1.0, 0.05}) {
            const auto bezier = drawn(scale);
            EXPECT_EQ(bezier->bezierNodes, (std::vector<int>{3, 2})) << scale;
            others[scale] = bezier->segments;
        }
        set(false);
        ASSERT_EQ(params->m_bBezier, 0);
        const auto chords = drawn(1.0);
        EXPECT_TRUE(chords->bezierNodes.empty());
        // The line of one span is one chord at any scale.
        EXPECT_EQ(chords->segments - others[1.0], 40 + 1);
        EXPECT_EQ(drawn(0.05)->segments - others[0.05], 2 + 1);
        // With a maximum straight step of 2 mm it takes 100 / 20 + 1 chords.
        set(false, QStringLiteral("2"));
        ASSERT_DOUBLE_EQ(params->m_dMaxStraightStep, 20.0);
        EXPECT_EQ(drawn(1.0)->segments - others[1.0], 40 + 6);
        // At 0.05 the chords are 0.83 device units long: one whose ends
        // round to one device point is left out.
        EXPECT_EQ(drawn(0.05)->segments - others[0.05], 2 + 5);
    }
    set(false);
}

// Intermediate points switched on in the graphic page mark a smooth line's
// inner nodes with squares in the open draft at OK; Cancel leaves the
// draft as it is, and switched off again the draft looks as before.
TEST_F(SettingsSheetTest, NodeMarksOfSmoothLinesFollowTheGraphicPage)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 1000")},
                                 {1111, QStringLiteral("M1 - 500 1400")}, {1111, QStringLiteral("M2 - 1000 1000")},
                                 {1111, QStringLiteral("M3 - 1500 600")}, {1111, QStringLiteral("B - 1900 1000")},
                                 {1004, QStringLiteral("sm A M1 M2 M3 B")}, {1111, QStringLiteral("far - 1000 1800")},
                                 {0, QString()}});
    m_app->RunActive();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    CICDraftView* view = DraftView();
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    view->Fit();
    const auto picture = [view] {
        QApplication::processEvents();
        return view->grab().toImage();
    };
    // Pixels that differ from the first picture within 12 of a point.
    const auto changedNear = [this, view](const QImage& a, const QImage& b, const QString& name) {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        if (p == nullptr)
            return -1;
        const QPoint c = view->WorldToClient(p->x, p->y).toPoint();
        int changed = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const QPoint q = c + QPoint(dx, dy);
                if (a.rect().contains(q) && a.pixel(q) != b.pixel(q))
                    ++changed;
            }
        return changed;
    };
    const CICDrawParams& params = *m_params->GetDrawParams(m_params->m_nDrawParamsType);
    ASSERT_FALSE(params.IsKindDrawn(2));
    const QImage before = picture();
    const auto toggle = [&](QDialogButtonBox::StandardButton close) {
        RunSheet([&](Sheet* sheet) {
            ClickItem(ShowPage(sheet, Sheet::PageGraphic), CICPropPageGraphic::IDC_DRAW + 2);
            ClickButton(sheet, close);
        });
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        toggle(QDialogButtonBox::Cancel);
        EXPECT_FALSE(params.IsKindDrawn(2));
        EXPECT_EQ(picture(), before);
        toggle(QDialogButtonBox::Ok);
        ASSERT_TRUE(params.IsKindDrawn(2));
        const QImage marked = picture();
        for (const QString name : {"M1", "M2", "M3"})
            EXPECT_GT(changedNear(before, marked, name), 8) << name.toStdString();
        EXPECT_EQ(changedNear(before, marked, QStringLiteral("far")), 0);
        toggle(QDialogButtonBox::Ok);
        EXPECT_FALSE(params.IsKindDrawn(2));
        EXPECT_EQ(picture(), before);
    }
}

// A possible value added on the masters page is offered at once: after the
// sheet's OK, Ctrl+W at that operand opens its list with the value, and
// the chosen one goes to the input line, Cancel gives up the operator;
// without a value the operand has no list.
TEST_F(SettingsSheetTest, PossibleValuesAddedInTheSheetAreOfferedAtOnce)
{
    QLineEdit* input = m_app->MainFrame()->OutputBar()->Input();
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    // "Отрезок" at its first point.
    const auto atFirstPoint = [&] {
        m_app->StartOperatorMaster(1002);
        CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
        EXPECT_NE(master, nullptr);
        while (!m_app->GetInputText().isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        Type(input, QStringLiteral("лq"));
        QTest::keyClick(input, Qt::Key_Return);
        while (!m_app->GetInputText().isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        m_app->MainFrame()->UpdateCommandStates();
        return m_app->MainFrame()->Action(33009)->isEnabled();
    };
    ASSERT_FALSE(atFirstPoint());
    QTest::keyClick(input, Qt::Key_Escape);

    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PagePattern);
        bool met = false;
        AnswerNextDialog<CDlgGrid>(&met, [](CDlgGrid* grid) {
            auto* values = dynamic_cast<CICDataSetDefaultOperandValues*>(grid->GetDataSet());
            ASSERT_NE(values, nullptr);
            using V = CICDataSetDefaultOperandValues;
            values->Append();
            values->GetField(V::colOperatorId)->SetAsInteger(1002);
            values->GetField(V::colOperandNumber)->SetAsInteger(2);
            values->GetField(V::colValue)->SetAsString(QStringLiteral("Aq начало"));
            values->Post();
            QTest::mouseClick(grid->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(page->Item(CICPropPagePattern::IDC_POSSIBLE_VALUES), Qt::LeftButton);
        EXPECT_TRUE(met);
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));

    ASSERT_TRUE(atFirstPoint());
    QStringList offered;
    bool met = false;
    AnswerNextDialog<CICDlgGridOneString>(&met, [&offered](CICDlgGridOneString* list) {
        CICDataSet* rows = list->GetDataSet();
        for (int row = 0; row < rows->GetNumRecords(); ++row)
            offered << rows->GetField(0)->GetAsString(rows->GetRecordPtr(row));
        list->accept();
    });
    QTest::keyClick(input, Qt::Key_W, Qt::ControlModifier);
    QTest::keyRelease(input, Qt::Key_Control);
    EXPECT_TRUE(met);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Aq начало")});
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("Aq"));
    QTest::keyClick(input, Qt::Key_Escape);

    // The list closed with Cancel gives up the operator being entered and
    // writes nothing; twice.
    const int rows = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        ASSERT_TRUE(atFirstPoint());
        met = false;
        AnswerNextDialog<CICDlgGridOneString>(&met, [](CICDlgGridOneString* list) { list->reject(); });
        QTest::keyClick(input, Qt::Key_W, Qt::ControlModifier);
        QTest::keyRelease(input, Qt::Key_Control);
        EXPECT_TRUE(met);
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_doc->m_interpreter.GetActiveMaster() == nullptr; }));
        EXPECT_TRUE(m_app->GetInputText().isEmpty());
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    }
}

// "Единое окно" and "Показывать папки в окне формул" ticked say that the
// change needs a restart (16929), and until then nothing changes: the
// draft, operator and formula window commands, run to cursor and opening
// the algorithm again keep its separate windows; a new algorithm gets
// them too, arranged beside, and its formulas show no folders.
TEST_F(SettingsSheetTest, RestartOptionsChangeNothingBeforeTheRestart)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    const QString path = AlgPath(QStringLiteral("Окна.cnstr"));
    ASSERT_TRUE(m_doc->SaveAs(path));
    ASSERT_EQ(m_params->GetSingleWindow(), 0);
    ASSERT_EQ(m_params->GetShowFormulaFolders(), 0);
    kv::CurrentRecordingService()->Clear();
    RunSheet([&](Sheet* sheet) {
        CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
        ClickItem(page, CICPropPageMode::IDC_SINGLE_WINDOW);
        ClickItem(page, CICPropPageMode::IDC_FORMULA_FOLDERS);
        ClickButton(sheet, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Shown(), QStringList(2, kv::LoadStr(16929)));
    ASSERT_EQ(m_params->GetSingleWindow(), 1);
    ASSERT_EQ(m_params->GetShowFormulaFolders(), 1);

    const auto kinds = [this](CVuredaruzazDoc* doc) {
        QList<int> kinds;
        for (CChildFrame* frame : m_app->ViewsOf(doc)->Frames())
            if (!frame->IsClosing())
                kinds << frame->GetKind();
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    };
    const QList<int> separate = {CChildFrame::OperatorList, CChildFrame::Tabs};
    ASSERT_EQ(kinds(m_doc), separate);
    // A modal grid in place of the formula window would be the new value.
    QStringList modal;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&modal] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal << dialog->metaObject()->className();
            dialog->reject();
        }
    });
    watch.start(20);
    m_app->SetFileAsk([path](bool, const QString&, const QString&, const QStringList&,
                             CVuredaruzazApp::FileChoice* choice) {
        choice->path = path;
        return true;
    });
    const auto open = m_app->Documents().size();
    for (const int id : {32776, 32775, 32804, 57601}) {   // draft, operators, run to cursor, Открыть
        SCOPED_TRACE(id);
        m_app->MainFrame()->MenuCommand(id)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(m_app->Documents().size(), open);
        EXPECT_EQ(kinds(m_doc), separate);
    }
    m_app->MainFrame()->MenuCommand(32791)->trigger();   // Окно формул
    EXPECT_EQ(modal, QStringList());
    EXPECT_EQ(kinds(m_doc), (QList<int>{CChildFrame::OperatorList, CChildFrame::Tabs, CChildFrame::Formulas}));

    CVuredaruzazDoc* next = m_app->NewDocument();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(kinds(next), separate);
    CChildFrame* list = m_app->FindFrame(next, CChildFrame::OperatorList);
    CChildFrame* tabs = m_app->FindFrame(next, CChildFrame::Tabs);
    ASSERT_NE(list, tabs);
    EXPECT_EQ(list->y(), tabs->y());   // side by side
    EXPECT_EQ(next->m_formulas.GetShowFolders(), 0);
    EXPECT_EQ(modal, QStringList());
}

// "Выделять цветом табличные формулы" paints the table formulas of the open
// formula window in the colour chosen beside it on the environment page: at
// the sheet's OK, a second colour too, without a restart; Cancel takes a
// chosen colour back, and the colour is kept for the next start.
TEST_F(SettingsSheetTest, TableFormulaColourIsChosenBesideItsSwitch)
{
    QWidget* cells = FormulaWindowWithATableFormula();
    ASSERT_NE(cells, nullptr);
    const uint32_t before = m_params->m_crTableFormulaColour;
    struct Step
    {
        QColor chosen;
        QDialogButtonBox::StandardButton end;
        uint32_t shown;
    };
    const Step steps[] = {{QColor(0xFF, 0, 0), QDialogButtonBox::Ok, 0x0000FF},
                          {QColor(0, 0, 0xFF), QDialogButtonBox::Ok, 0xFF0000},
                          {QColor(0, 0xFF, 0), QDialogButtonBox::Cancel, 0xFF0000}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        const bool first = &step == &steps[0];
        RunSheet([&](Sheet* sheet) {
            CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
            if (first) {
                ASSERT_TRUE(page->Item(CICPropPageMode::IDC_TABLE_FORMULA_COLOUR)->isVisible());
                ClickItem(page, CICPropPageMode::IDC_TABLE_FORMULAS);
            }
            bool asked = false;
            AnswerNextDialog<QColorDialog>(&asked, [&step](QColorDialog* dialog) {
                dialog->setCurrentColor(step.chosen);
                dialog->accept();
            });
            ClickItem(page, CICPropPageMode::IDC_TABLE_FORMULA_COLOUR_BUTTON);
            EXPECT_TRUE(asked);
            ClickButton(sheet, step.end);
        });
        EXPECT_EQ(m_params->m_crTableFormulaColour, step.shown);
        QApplication::processEvents();
        EXPECT_GT(PixelsOfColour(cells, step.shown), 0);
        EXPECT_EQ(PixelsOfColour(cells, before), 0);
    }
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("Colors"), QStringLiteral("TableFormulaColour"), 0), 0xFF0000);
}

// "Применить" paints the open formula window as OK does: the table formulas
// take their colour when "Выделять цветом табличные формулы" is ticked and
// lose it when it is unticked, while the sheet stays open. A box changed in
// the graphic page's "Дополнительно" makes "Применить" available.
TEST_F(SettingsSheetTest, ApplyRepaintsTheFormulaWindowAndFollowsTheAdditionalBoxes)
{
    QWidget* cells = FormulaWindowWithATableFormula();
    ASSERT_NE(cells, nullptr);
    const uint32_t colour = m_params->m_crTableFormulaColour;
    bool additionalMet = false, applyAfterAdditional = false;
    std::vector<int> painted;
    RunSheet([&](Sheet* sheet) {
        QAbstractButton* apply = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
        for (int time = 0; time < 2; ++time) {
            // The colour switch is stored without marking the page; the
            // empty-row switch beside it marks it.
            CICPropPage* page = ShowPage(sheet, Sheet::PageMode);
            ClickItem(page, CICPropPageMode::IDC_TABLE_FORMULAS);
            ClickItem(page, 1399);
            ASSERT_TRUE(apply->isEnabled());
            ClickButton(sheet, QDialogButtonBox::Apply);
            QApplication::processEvents();
            painted.push_back(PixelsOfColour(cells, colour));
        }
        ASSERT_FALSE(apply->isEnabled());
        AnswerNextDialog<CDlgAddGraphicParams>(&additionalMet, [](CDlgAddGraphicParams* dialog) {
            QCheckBox* box = dialog->Box(4508);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        ClickItem(ShowPage(sheet, Sheet::PageGraphic), CICPropPageGraphic::IDC_MORE);
        applyAfterAdditional = apply->isEnabled();
        ClickButton(sheet, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_GT(painted[0], 0);
    EXPECT_EQ(painted[1], 0);
    EXPECT_TRUE(additionalMet);
    EXPECT_TRUE(applyAfterAdditional);
}

// A dictionary file of another kind in the size-sign folder is passed over
// at start, as a missing one is: "Настройки перевода" on the environment
// page offers the default languages, also when opened a second time.
// The graphic page from the menu: "Монохромное изображение" hides the pen
// column and the colour buttons and unticked shows them again; a scale out
// of 0 to 100 at OK gets one message and the sheet stays, twice, until a
// sound scale closes it.
TEST_F(SettingsSheetTest, MonochromeHidesThePenColumnAndABadScaleKeepsTheSheet)
{
    bool closed = false;
    RunSheet([&](Sheet* sheet) {
        auto* page = ShowPage(sheet, Sheet::PageGraphic);
        const auto penShown = [page] {
            return std::vector<bool>{page->Item(CICPropPageGraphic::IDC_PEN_HEADER)->isVisible(),
                                     page->Item(CICPropPageGraphic::IDC_PEN)->isVisible(),
                                     page->Item(CICPropPageGraphic::IDC_COLOUR)->isVisible()};
        };
        ASSERT_EQ(penShown(), (std::vector<bool>{true, true, true}));
        for (int time = 0; time < 2; ++time) {
            ClickItem(page, CICPropPageGraphic::IDC_MONOCHROME);
            EXPECT_EQ(penShown(), (std::vector<bool>{false, false, false})) << time;
            ClickItem(page, CICPropPageGraphic::IDC_MONOCHROME);
            EXPECT_EQ(penShown(), (std::vector<bool>{true, true, true})) << time;
        }
        ClickItem(page, CICPropPageGraphic::IDC_SCALE_FIXED);
        QLineEdit* scale = page->Edit(CICPropPageGraphic::IDC_SCALE);
        ASSERT_FALSE(scale->isReadOnly());
        for (const QString& bad : {QStringLiteral("150"), QStringLiteral("-1"), QStringLiteral("150")}) {
            kv::CurrentRecordingService()->Clear();
            Retype(scale, bad);
            ClickButton(sheet, QDialogButtonBox::Ok);
            EXPECT_TRUE(sheet->isVisible()) << bad.toStdString();
            EXPECT_EQ(Shown().size(), 1) << bad.toStdString();
        }
        kv::CurrentRecordingService()->Clear();
        Retype(scale, QStringLiteral("50"));
        ClickButton(sheet, QDialogButtonBox::Ok);
        closed = !sheet->isVisible();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_TRUE(closed);
}

// The environment page from the menu: a window ratio out of 0.1 to 10 gets
// one message at OK and the sheet stays, each time; "Дециметры" is stored as
// 5 and the next opening shows it chosen.
TEST_F(SettingsSheetTest, WindowRatioOutOfRangeAndDecimetresOnTheEnvironmentPage)
{
    const double ratio = m_params->m_dWindowSizeRatio;
    RunSheet([&](Sheet* sheet) {
        auto* page = ShowPage(sheet, Sheet::PageMode);
        QLineEdit* edit = page->Edit(CICPropPageMode::IDC_RATIO);
        for (const QString& bad : {QStringLiteral("20"), QStringLiteral("0.05"), QStringLiteral("20")}) {
            kv::CurrentRecordingService()->Clear();
            Retype(edit, bad);
            ClickButton(sheet, QDialogButtonBox::Ok);
            EXPECT_TRUE(sheet->isVisible()) << bad.toStdString();
            EXPECT_EQ(Shown().size(), 1) << bad.toStdString();
            EXPECT_EQ(m_params->m_dWindowSizeRatio, ratio);
        }
        kv::CurrentRecordingService()->Clear();
        Retype(edit, QStringLiteral("2"));
        ClickItem(page, CICPropPageMode::UnitsButton(5));
        ClickButton(sheet, QDialogButtonBox::Ok);
        EXPECT_FALSE(sheet->isVisible());
    });
    EXPECT_EQ(m_params->m_dWindowSizeRatio, 2.0);
    EXPECT_EQ(m_params->m_nOutputUnits, 5);
    for (int time = 0; time < 2; ++time) {
        RunSheet([&](Sheet* sheet) {
            auto* page = ShowPage(sheet, Sheet::PageMode);
            EXPECT_TRUE(page->IsChecked(CICPropPageMode::UnitsButton(5))) << time;
            EXPECT_EQ(page->Edit(CICPropPageMode::IDC_RATIO)->text().toDouble(), 2.0) << time;
            ClickButton(sheet, time == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(m_params->m_nOutputUnits, 5) << time;
    }
}

// "Настройки перевода" of the environment page: the output languages held
// select their rows of the dictionary's list, a name no dictionary language
// has is dropped at the dialog's OK, and nothing chosen in the drop-down
// list stores an empty source language. The page stores them at the
// sheet's OK; a Cancel of the sheet leaves them as they were.
TEST_F(SettingsSheetTest, TranslationSettingsSelectTheHeldLanguagesAndDropUnknownOnes)
{
    m_params->m_strOutLang = QStringLiteral("English\nKlingon");
    m_params->m_strInLang = QStringLiteral("Klingon");
    m_params->SaveConfig();
    const QDialogButtonBox::StandardButton closes[] = {QDialogButtonBox::Cancel, QDialogButtonBox::Ok,
                                                       QDialogButtonBox::Ok};
    for (int time = 0; time < 3; ++time) {
        bool asked = false;
        QStringList languages, selected;
        int in = -2;
        RunSheet([&](Sheet* sheet) {
            auto* page = ShowPage(sheet, Sheet::PageMode);
            AnswerNextDialog<CICDlgTranslationParams>(&asked, [&](CICDlgTranslationParams* dialog) {
                for (int i = 0; i < dialog->OutList()->count(); ++i) {
                    languages << dialog->OutList()->item(i)->text();
                    if (dialog->OutList()->item(i)->isSelected())
                        selected << dialog->OutList()->item(i)->text();
                }
                in = dialog->InList()->currentIndex();
                QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            });
            ClickItem(page, CICPropPageMode::IDC_TRANSLATION);
            ClickButton(sheet, closes[time]);
        });
        ASSERT_TRUE(asked) << time;
        EXPECT_EQ(languages, (QStringList{QStringLiteral("Russian"), QStringLiteral("English")})) << time;
        EXPECT_EQ(selected, QStringList{QStringLiteral("English")}) << time;
        EXPECT_EQ(in, -1) << time;
        const bool kept = time == 0;
        EXPECT_EQ(m_params->m_strOutLang, kept ? QStringLiteral("English\nKlingon") : QStringLiteral("English")) << time;
        EXPECT_EQ(m_params->m_strInLang, kept ? QStringLiteral("Klingon") : QString()) << time;
    }
}

// The possible-values table file put in the size-sign folder before the
// start, seen through Сервис → Настройки → "Возможные значения": rows
// without an operator are dropped and the kept row has its state byte; a
// capital signature is read; a wrong one gives no rows; a cut-short file
// is said once and keeps the rows read before the break; a file of ten fresh rows reads as ten empty
// rows again. Opened twice each time.
class DefaultValuesFileTest : public ShellTest
{
protected:
    struct Seen
    {
        int rows = -1;
        QStringList values;
        int firstState = -1;
    };
    static QByteArray Record(int op, int operand, const QString& value, char state = 0)
    {
        QByteArray bytes(1, state);
        const auto put = [&bytes](int v) {
            for (int i = 0; i < 4; ++i)
                bytes += char((v >> (8 * i)) & 0xFF);
        };
        put(op);
        put(operand);
        bytes += QByteArray("\xff\xfe\xff", 3) + char(value.size());
        for (const QChar c : value)
            bytes += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        return bytes;
    }
    static QByteArray File(const char* signature, const QList<QByteArray>& records)
    {
        QByteArray bytes = QByteArray(signature) + QByteArray("\x00\x00", 2);
        const int n = int(records.size());
        bytes += QByteArray(1, char(n)) + QByteArray(3, '\0');
        for (const QByteArray& r : records)
            bytes += r;
        return bytes;
    }
    // Starts the program on the file and reads the grid twice.
    std::vector<Seen> StartOn(const QByteArray& bytes, QStringList* said)
    {
        const QString path = m_params->GetDefaultValuesPath();
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        std::vector<Seen> seen;
        if (!StartWithDialogs()) {
            ADD_FAILURE() << "not started";
            return seen;
        }
        *said = Shown();
        for (int time = 0; time < 2; ++time) {
            Seen one;
            QTimer::singleShot(0, [&] {
                auto* sheet = qobject_cast<CICPropSheetVuredaruzaz*>(QApplication::activeModalWidget());
                ASSERT_NE(sheet, nullptr);
                QTabBar* bar = sheet->Tabs()->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  bar->tabRect(CICPropSheetVuredaruzaz::PagePattern).center());
                QWidget* button = sheet->GetPage(CICPropSheetVuredaruzaz::PagePattern)
                                      ->Item(CICPropPagePattern::IDC_POSSIBLE_VALUES);
                ASSERT_NE(button, nullptr);
                QTimer::singleShot(0, [&] {
                    auto* dialog = qobject_cast<CDlgGrid*>(QApplication::activeModalWidget());
                    ASSERT_NE(dialog, nullptr);
                    CICDataSet* table = dialog->GetDataSet();
                    one.rows = table->GetNumRecords();
                    for (int row = 0; row < one.rows; ++row)
                        one.values << table->GetField(CICDataSetDefaultOperandValues::colValue)
                                          ->GetAsString(table->GetRecordPtr(row));
                    if (one.rows > 0)
                        one.firstState = table->GetRecordInfo(0);
                    dialog->reject();
                });
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
                sheet->reject();
            });
            m_app->MainFrame()->MenuCommand(32777)->trigger();
            seen.push_back(one);
        }
        QFile::remove(path);
        return seen;
    }
};

TEST_F(DefaultValuesFileTest, RowsWithoutAnOperatorAreDroppedAndTheStateByteKept)
{
    const QString piece = QStringLiteral("Спинка");
    QStringList said;
    for (const Seen& seen : StartOn(File("kvdvl", {Record(0, 0, {}), Record(0, 0, {}), Record(1026, 1, piece, 8)}),
                                    &said)) {
        EXPECT_EQ(seen.rows, 1);
        EXPECT_EQ(seen.values, QStringList{piece});
        EXPECT_EQ(seen.firstState, 8);
    }
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
}

TEST_F(DefaultValuesFileTest, CapitalSignatureIsRead)
{
    QStringList said;
    for (const Seen& seen : StartOn(File("KVDVL", {Record(1026, 1, QStringLiteral("Полочка"))}), &said))
        EXPECT_EQ(seen.values, QStringList{QStringLiteral("Полочка")});
}

TEST_F(DefaultValuesFileTest, WrongSignatureGivesNoRows)
{
    QStringList said;
    for (const Seen& seen : StartOn(File("xvdvl", {Record(1026, 1, QStringLiteral("Полочка"))}), &said))
        EXPECT_EQ(seen.rows, 0);
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
}

TEST_F(DefaultValuesFileTest, CutShortFileKeepsTheRowsReadBeforeTheBreak)
{
    QStringList said;
    const QByteArray whole =
        File("kvdvl", {Record(1026, 1, QStringLiteral("Полочка")), Record(1026, 1, QStringLiteral("Спинка"))});
    const std::vector<Seen> seen = StartOn(whole.left(whole.size() - 3), &said);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& one : seen)
        EXPECT_EQ(one.values, QStringList{QStringLiteral("Полочка")});
    // The break is said once at the start, naming the file.
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("DefaultValues.dff"))) << said[0].toStdString();
}

TEST_F(DefaultValuesFileTest, TenFreshRowsReadAsTenEmptyRows)
{
    QList<QByteArray> fresh;
    for (int i = 0; i < 10; ++i)
        fresh << Record(0, 0, {});
    QStringList said;
    for (const Seen& seen : StartOn(File("kvdvl", fresh), &said)) {
        EXPECT_EQ(seen.rows, 10);
        EXPECT_EQ(seen.values, QStringList(10, QString()));
    }
}

TEST_F(ShellTest, DictionaryFileOfAnotherKindLeavesTheDefaultLanguages)
{
    const QString path = kv::LocalPath(CICDictionary::FilePath(m_params->m_strSizeSignPath));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("NOTADICT0123456789");
    }
    ASSERT_TRUE(StartWithDialogs());
    for (int time = 0; time < 2; ++time) {
        QStringList offered;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<CICPropSheetVuredaruzaz*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ran = true;
            QTabBar* bar = sheet->Tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(CICPropSheetVuredaruzaz::PageMode).center());
            auto* button = sheet->GetPage(CICPropSheetVuredaruzaz::PageMode)->ItemAs<QAbstractButton>(
                CICPropPageMode::IDC_TRANSLATION);
            ASSERT_NE(button, nullptr);
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<CICDlgTranslationParams*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                for (int i = 0; i < dialog->InList()->count(); ++i)
                    offered << dialog->InList()->itemText(i);
                dialog->reject();
            });
            button->click();
            sheet->reject();
        });
        m_app->MainFrame()->MenuCommand(32777)->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Russian"), QStringLiteral("English")})) << time;
    }
    // Later tests start on the same folders.
    QFile::remove(path);
}


// The sheet closed with Cancel starts the autosave timer again with the
// values kept, whether it was running, stopped or running with another
// period before.
TEST_F(SettingsSheetTest, CancelStartsTheAutosaveTimerWithTheKeptValues)
{
    m_params->m_bAutosaveEnabled = 1;
    m_params->m_nAutosavePeriod = 90;
    for (const int before : {0, 5, 90}) {
        SCOPED_TRACE(before);
        m_app->StartAutosaveTimer(before);
        RunSheet([&](Sheet* sheet) { ClickButton(sheet, QDialogButtonBox::Cancel); });
        EXPECT_TRUE(m_app->AutosaveTimer().isActive());
        EXPECT_EQ(m_app->AutosaveTimer().interval(), 90000);
    }
    m_params->m_bAutosaveEnabled = 0;
    RunSheet([&](Sheet* sheet) { ClickButton(sheet, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(m_app->AutosaveTimer().isActive());
}

// "Прятать неиспользуемые формулы" (Alt+F) with no document open turns
// the switch over and keeps it for the next start, each time.
TEST_F(SettingsSheetTest, HidingUnusedFormulasWithoutADocumentTogglesAndSavesTheSwitch)
{
    const KeptConfigFile kept(m_params->GetConfigFilePath());
    ASSERT_TRUE(m_app->CloseActiveDocument());
    ASSERT_EQ(m_app->GetActiveDoc(), nullptr);
    m_app->MainFrame()->show();
    const int first = m_params->m_bHideUnusedFormulas ? 1 : 0;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        PressInFront(m_app->MainFrame(), Qt::Key_F, Qt::AltModifier);
        const int now = (first + press) % 2;
        EXPECT_EQ(m_params->m_bHideUnusedFormulas ? 1 : 0, now);
        CICParamsVuredaruzaz next;
        next.LoadFromRegistry();
        next.LoadConfig();
        EXPECT_EQ(next.m_bHideUnusedFormulas ? 1 : 0, now);
        EXPECT_EQ(m_app->GetActiveDoc(), nullptr);
    }
}

} // namespace
