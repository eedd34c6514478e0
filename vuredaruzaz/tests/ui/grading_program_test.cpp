// The model and its grading as the construction program's user meets them
// a second time: the measurement sheet's report after the algorithm has
// changed, a client's measurements loaded again, an alternative set's
// correspondence table chosen.

#include "shelltestkit.h"
#include "openedfiles.h"
#include "gradingsizes.h"

#include "model/formulas.h"
#include "model/measuredialogrules.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgaltladderon.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgtrio.h"
#include "model/tests/ladderonsample.h"
#include "platform/paths.h"
#include "settings/registry.h"
#include "settings/tests/ui/modalanswer.h"
#include "settings/usersizesign.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <memory>
#include <tuple>

namespace {

using namespace kvtest;


class GradingProgramTest : public SampleProgramTest
{
protected:
    // Sizes 84 up to the given index, height 164 and fullness 2.
    void SetQuickRanges(int maxSize) { kvtest::SetQuickRanges(*m_doc, maxSize); }
    // Модель → Создать модель заново over those ranges, the grading
    // parameters taken as they are.
    void BuildQuickModel(int maxSize)
    {
        SetQuickRanges(maxSize);
        m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
        QAction* build = m_app->MainFrame()->MenuCommand(32920);
        ASSERT_NE(build, nullptr);
        build->trigger();
    }
    // Модель → "Создать модель заново", a question answered "Да", the
    // steps in the grading dialog; what was said before is forgotten.
    void RecreateModel(std::function<void(CDlgStandart*)> steps)
    {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        m_steps->Answer<CDlgStandart>(std::move(steps));
        ChooseInMenu(QStringLiteral("Модель"), QStringLiteral("Создать модель заново"));
    }
};

// The text of a UTF-16 report file with its byte-order mark.
QString ReadReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// The grid column titled so, -1 when there is none.
int SheetColumn(CGridCtrl* grid, const QString& title)
{
    for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c)
        if (grid->GetItemText(0, c) == title)
            return c;
    return -1;
}

// Формулы → Табель мер, the last measurement's formula typed anew, then
// "Показать": the report of the first start's measurement sheet is written
// under the algorithm's name and names its description and author, and it
// shows the model as the algorithm now is: a changed measurement builds
// the model again, also the second time.
TEST_F(GradingProgramTest, MeasureSheetShowsTheReportOfTheModelAsItIsNow)
{
    BuildQuickModel(1);
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 2);
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    const int last = table->GetNumRecords() - 1;
    OpenedFiles opened;
    QAction* sheetCommand = m_app->MainFrame()->MenuCommand(32957);
    ASSERT_NE(sheetCommand, nullptr);
    for (const QString& formula : {QStringLiteral("1+1"), QStringLiteral("3*4")}) {
        SCOPED_TRACE(formula.toStdString());
        m_steps->Answer<CDlgMeasureReport>([&](CDlgMeasureReport* sheet) {
            CGridCtrl* grid = sheet->Grid();
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + last, SheetColumn(grid, QStringLiteral("Формула")),
                                          &cell));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::keyClick(grid, Qt::Key_1);
            QWidget* typing = QApplication::focusWidget();
            ASSERT_NE(typing, nullptr);
            QTest::keyClick(typing, Qt::Key_Home);
            QTest::keyClick(typing, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClicks(typing, formula);
            QTest::keyClick(typing, Qt::Key_Return);
            QTest::mouseClick(sheet->Button(208), Qt::LeftButton);   // "Показать"
            sheet->reject();
        });
        opened.paths.clear();
        sheetCommand->trigger();
        ASSERT_EQ(opened.paths.size(), 1) << Shown().join('|').toStdString();
        EXPECT_EQ(QFileInfo(opened.paths[0]).fileName(), QStringLiteral("Юбка.txt"));
        const QString report = ReadReport(opened.paths[0]);
        EXPECT_TRUE(report.startsWith(QStringLiteral("ТАБЕЛЬ МЕР\nМодель: Юбка\nЮбка прямая"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Автор: Иванова,"))) << report.toStdString();
        // Both sizes of the model show the new value, in centimetres.
        const QString value = formula == QStringLiteral("1+1") ? QStringLiteral("2.0") : QStringLiteral("12.0");
        EXPECT_TRUE(report.contains(QStringLiteral("%1 %1|").arg(value, -7))) << report.toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
    }
}

// Формулы → Индивидуальные обмеры, a client chosen (the clients database
// answers with his measurements in centimetres): they take the size-sign
// rows' place at the top, in the document's units, and the formulas are
// computed with them. Ctrl+Z in the formula window then takes none of them
// back; the same the second time.
TEST_F(GradingProgramTest, IndividualMeasurementsReplaceTheSizeSignsForGood)
{
    CICFormulas& formulas = m_doc->m_formulas;
    QAction* command = m_app->MainFrame()->MenuCommand(32864);
    ASSERT_NE(command, nullptr);
    for (const double chest : {92.5, 96.0}) {
        m_steps->Answer<CDlgLoadUser>([chest](CDlgLoadUser* dialog) {
            // What the clients database gives for the chosen client.
            CICDataSetUserSizeSign& signs = dialog->m_SizeSigns;
            for (const auto& [name, def, value] :
                 {std::tuple{"Рост", "Р", 170.0}, {"Обхват груди", "Ог", chest}, {"Обхват талии", "От", 74.0},
                  {"Обхват бедер", "Об", 100.0}, {"Длина талия-бедра", "Дтб", 19.0}, {"Высота талии", "Вт", 104.0},
                  {"Длина юбки", "Дю", 60.0}}) {
                signs.Append();
                signs.GetField(CICDataSetUserSizeSign::colName)->SetAsString(QString::fromUtf8(name));
                signs.GetField(CICDataSetUserSizeSign::colDef)->SetAsString(QString::fromUtf8(def));
                signs.GetField(CICDataSetUserSizeSign::colValue)->SetAsDouble(value);
                signs.Post();
            }
            dialog->QDialog::accept();
        });
        command->trigger();
        const QStringList expected = {QStringLiteral("Р=170.0"), QStringLiteral("Ог=") + QString::number(chest, 'f', 1),
                                      QStringLiteral("От=74.0"),  QStringLiteral("Об=100.0"),
                                      QStringLiteral("Дтб=19.0"), QStringLiteral("Вт=104.0"),
                                      QStringLiteral("Дю=60.0"),  QStringLiteral("Пт=1")};
        auto top = [&formulas] {
            QStringList rows;
            for (int row = 0; row < 8; ++row)
                rows << formulas.GetText(row, CICFormulas::fldDef) + QLatin1Char('=')
                            + formulas.GetText(row, CICFormulas::fldFormula);
            return rows;
        };
        EXPECT_EQ(top(), expected);
        EXPECT_EQ(formulas.GetText(FormulaRowOf(formulas, QStringLiteral("Шю")), CICFormulas::fldValue),
                  QStringLiteral("52."));
        CICFormulaView* view = OpenFormulaWindow();
        ASSERT_NE(view, nullptr);
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(view->GetGrid(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(top(), expected);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

QPushButton* ButtonOf(QWidget* dialog, const QString& text, int nth = 0)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text && nth-- == 0)
            return button;
    return nullptr;
}

// Сервис → Таблицы соответствий: a new table "T1" filled from the shipped
// set and saved.
void SaveCorrespondenceTable(ModalSteps& steps, CMainFrame* frame)
{
    steps.Answer<CICDlgChoiseAccordance>([](CICDlgChoiseAccordance* choice) {
        choice->List()->setCurrentRow(0);   // "Новая таблица"
        QTest::keyClick(choice->List(), Qt::Key_Return);
    });
    steps.Answer<CICDlgStrValue>([](CICDlgStrValue* ask) {
        QTest::keyClicks(ask->Edit(), QStringLiteral("T1"));
        QTest::keyClick(ask->Edit(), Qt::Key_Return);
    });
    steps.Answer<CICDlgAccordance>([&steps](CICDlgAccordance* dialog) {
        steps.Answer<CDlgChoiseStandart>([](CDlgChoiseStandart* set) {
            set->List()->setCurrentRow(0);
            set->accept();
        });
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Загрузить")), Qt::LeftButton);
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Сохранить")), Qt::LeftButton);
        dialog->reject();
    });
    frame->MenuCommand(32960)->trigger();
}

// A sizes folder that does not exist: "Параметры размножения" says the
// document's set is missing; its set choice lists nothing and the set
// stays, twice.
TEST_F(GradingProgramTest, MissingSizesFolderOffersNoSet)
{
    const QString kept = m_params->m_strSizeSignPath;
    m_params->m_strSizeSignPath = AlgPath(QStringLiteral("нет такой папки"));
    const QString set = m_doc->m_model.GetMainLadderon().m_strName;
    QList<int> listed;
    m_steps->Answer<CDlgStandart>([&](CDlgStandart* dialog) {
        for (int time = 0; time < 2; ++time) {
            m_steps->Answer<CDlgChoiseStandart>([&listed](CDlgChoiseStandart* choice) {
                listed << choice->List()->count();
                choice->accept();
            });
            QTest::mouseClick(ButtonOf(dialog, QStringLiteral("..."), 0), Qt::LeftButton);
        }
        dialog->reject();
    });
    m_app->MainFrame()->MenuCommand(32812)->trigger();
    m_params->m_strSizeSignPath = kept;
    EXPECT_EQ(listed, (QList<int> {0, 0}));
    EXPECT_EQ(m_doc->m_model.GetMainLadderon().m_strName, set);
    // Only the sample's own set is said to be missing, once.
    ASSERT_EQ(Shown().size(), 1) << Shown().join('|').toStdString();
    EXPECT_TRUE(Shown().front().contains(QStringLiteral("отсутствует"))) << Shown().front().toStdString();
}

// Формулы → Параметры размножения, "..." of the alternative set: "Добавить"
// names the set and, by the correspondence tables' own choice, its table;
// the choice's "Новая таблица" names none. "Изменить" of the same set
// offers the same choice again and keeps the table when none is named.
TEST_F(GradingProgramTest, AlternativeSetTakesItsTableFromTheTablesChoice)
{
    SaveCorrespondenceTable(*m_steps, m_app->MainFrame());
    QStringList offered;
    auto chooseTable = [&](int row) {
        m_steps->Answer<CICDlgChoiseAccordance>([&offered, row](CICDlgChoiseAccordance* choice) {
            offered.clear();
            for (int i = 0; i < choice->List()->count(); ++i)
                offered << choice->List()->item(i)->text();
            choice->List()->setCurrentRow(row);
            QTest::keyClick(choice->List(), Qt::Key_Return);
        });
    };
    QStringList entries;
    auto listEntries = [&entries](CICDlgAltModelLadderonList* list) {
        entries.clear();
        auto* box = list->findChild<QListWidget*>();
        for (int i = 0; i < box->count(); ++i)
            entries << box->item(i)->text();
    };
    m_steps->Answer<CDlgStandart>([&](CDlgStandart* dialog) {
        m_steps->Answer<CICDlgAltModelLadderonList>([&](CICDlgAltModelLadderonList* list) {
            m_steps->Answer<CICDlgAltModelLadderon>([&](CICDlgAltModelLadderon* alt) {
                m_steps->Answer<CDlgChoiseStandart>([](CDlgChoiseStandart* set) {
                    set->List()->setCurrentRow(0);
                    set->accept();
                });
                QTest::mouseClick(ButtonOf(alt, QStringLiteral("..."), 0), Qt::LeftButton);
                chooseTable(1);   // T1
                QTest::mouseClick(ButtonOf(alt, QStringLiteral("..."), 1), Qt::LeftButton);
                alt->accept();
            });
            QTest::mouseClick(ButtonOf(list, QStringLiteral("Добавить")), Qt::LeftButton);
            EXPECT_EQ(offered, (QStringList{QStringLiteral("Новая таблица"), QStringLiteral("T1")}));
            m_steps->Answer<CICDlgAltModelLadderon>([&](CICDlgAltModelLadderon* alt) {
                chooseTable(0);   // "Новая таблица"
                QTest::mouseClick(ButtonOf(alt, QStringLiteral("..."), 1), Qt::LeftButton);
                alt->accept();
            });
            QTest::mouseClick(ButtonOf(list, QStringLiteral("Изменить")), Qt::LeftButton);
            listEntries(list);
            list->accept();
        });
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("..."), 1), Qt::LeftButton);
        dialog->reject();
    });
    m_app->MainFrame()->MenuCommand(32812)->trigger();
    EXPECT_EQ(entries, QStringList{QStringLiteral("Женские типовые фигуры    T1")});
    const auto& sets = m_doc->m_model.GetAdditionalSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->m_strAccordanceName, QStringLiteral("T1"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// Параметры размножения: the two allow boxes checked and OK; saved, the
// document closed and opened again: the dialog still shows them checked,
// and the grading honours them.
TEST_F(GradingProgramTest, AllowBoxesOutliveSavingAndReopening)
{
    auto setBoxes = [this](bool click) {
        std::pair<bool, bool> shown;
        m_steps->Answer<CDlgStandart>([&shown, click](CDlgStandart* dialog) {
            shown = {dialog->InvalidBox()->isChecked(), dialog->BeyondBox()->isChecked()};
            if (!click) {
                dialog->reject();
                return;
            }
            for (QCheckBox* box : {dialog->InvalidBox(), dialog->BeyondBox()})
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        m_app->MainFrame()->MenuCommand(32812)->trigger();
        return shown;
    };
    EXPECT_EQ(setBoxes(true), std::make_pair(false, false));
    const QString path = m_doc->GetPathName();
    m_app->MainFrame()->MenuCommand(57603)->trigger();   // Файл → Сохранить
    EXPECT_FALSE(m_doc->IsModified());
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());
    m_doc = m_app->OpenDocument(path);
    ASSERT_NE(m_doc, nullptr);
    EXPECT_EQ(setBoxes(false), std::make_pair(true, true));
    const CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    EXPECT_TRUE(set.GetAllowInvalidCombinations() && set.GetAllowBeyondFigureBounds());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// "Табель мер" looked at twice, the second time with "Пересчитать": the
// values it computes are no change, so closing asks nothing.
TEST_F(GradingProgramTest, LookingAtTheMeasureSheetChangesNothing)
{
    ASSERT_FALSE(m_doc->IsModified());
    for (bool recalculate : {false, true}) {
        int rows = 0;
        m_steps->Answer<CDlgMeasureReport>([&rows, recalculate](CDlgMeasureReport* sheet) {
            rows = sheet->m_pTable->GetNumRecords();
            if (recalculate)
                QTest::mouseClick(sheet->Button(206), Qt::LeftButton);
            QTest::keyClick(sheet, Qt::Key_Escape);
        });
        m_app->MainFrame()->MenuCommand(32957)->trigger();
        EXPECT_GT(rows, 0);
        EXPECT_FALSE(m_doc->IsModified()) << recalculate;
    }
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    EXPECT_TRUE(m_app->Documents().isEmpty());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

// Параметры размножения with the alternative set on: the shipped set added
// as the alternative without a correspondence table, its base at 96. The
// size signs then take the alternative's values, the formulas compute, and
// the model builds, the second time too.
TEST_F(GradingProgramTest, AlternativeSetGivesTheSizeSignsTheirValues)
{
    SetQuickRanges(1);
    m_steps->Answer<CDlgStandart>([this](CDlgStandart* dialog) {
        m_steps->Answer<CICDlgAltModelLadderonList>([this](CICDlgAltModelLadderonList* list) {
            m_steps->Answer<CICDlgAltModelLadderon>([this](CICDlgAltModelLadderon* alt) {
                m_steps->Answer<CDlgChoiseStandart>([](CDlgChoiseStandart* set) {
                    set->List()->setCurrentRow(0);
                    set->accept();
                });
                QTest::mouseClick(ButtonOf(alt, QStringLiteral("..."), 0), Qt::LeftButton);
                alt->accept();
            });
            QTest::mouseClick(ButtonOf(list, QStringLiteral("Добавить")), Qt::LeftButton);
            list->accept();
        });
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("..."), 1), Qt::LeftButton);
        QTest::mouseClick(dialog->AltBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, dialog->AltBox()->height() / 2));
        // Its base size 96, its ranges narrow.
        dialog->Combo(9)->setCurrentIndex(dialog->Combo(9)->findText(QStringLiteral("96")));
        dialog->Combo(11)->setCurrentIndex(5);
        for (int combo : {12, 13, 14, 15, 16, 17})
            dialog->Combo(combo)->setCurrentIndex(dialog->Combo(combo)->count() - 1);
        for (const auto& [combo, index] : {std::pair{12, 2}, {13, 0}, {15, 1}, {16, 0}})
            dialog->Combo(combo)->setCurrentIndex(index);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    m_app->MainFrame()->MenuCommand(32812)->trigger();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
    ASSERT_EQ(m_doc->m_model.m_nCurrentLadderon, 0);
    const CICFormulas& formulas = m_doc->m_formulas;
    QString alternative, own;
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == QStringLiteral("Ог"))
            (formulas.GetIsComment(row) ? alternative : own) = formulas.GetText(row, CICFormulas::fldValue);
    EXPECT_EQ(alternative, QStringLiteral("96."));
    EXPECT_EQ(own, alternative);
    for (int build = 0; build < 2; ++build) {
        // The second time the program asks whether to build an unchanged
        // model again: yes.
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
        m_app->MainFrame()->MenuCommand(32920)->trigger();
        EXPECT_GT(m_doc->m_model.GetTrioCount(), 0) << build;
        EXPECT_EQ(Shown().size(), build) << Shown().join('|').toStdString();
    }
}


// A smaller set "Другой набор" beside the shipped one while it lives:
// sizes 88, 92 and 96, heights 164 and 170, fullnesses 1 and 2; its base
// 92-170-2.
class OtherSetFile
{
public:
    OtherSetFile()
    {
        CICLadderon other;
        FillSampleSet(other);
        other.SaveToFile(m_path);
    }
    ~OtherSetFile() { QFile::remove(m_path); }

private:
    const QString m_path =
        QDir(kv::LocalPath(CICModelLadderon::GetFolder())).filePath(QStringLiteral("Другой набор.grd"));
};

// "..." of the main set, the named set chosen in the set list.
void ChooseOtherSet(ModalSteps& steps, CDlgStandart* dialog, const QString& name = QStringLiteral("Другой набор"))
{
    steps.Answer<CDlgChoiseStandart>([name](CDlgChoiseStandart* choice) {
        const auto rows = choice->List()->findItems(name, Qt::MatchStartsWith);
        ASSERT_EQ(rows.size(), 1);
        choice->List()->setCurrentItem(rows.front());
        choice->accept();
    });
    QTest::mouseClick(ButtonOf(dialog, QStringLiteral("..."), 0), Qt::LeftButton);
}

// The texts of the nine main combos and of their labels, and whether the
// unused button shows.
struct GradingView
{
    QString set;
    QStringList combos, labels;
    bool rul = false;
    bool operator==(const GradingView&) const = default;
};

GradingView ViewOf(CDlgStandart* dialog)
{
    GradingView view;
    view.set = dialog->NameEdit()->text();
    for (int slot = 0; slot < 9; ++slot)
        view.combos << dialog->Combo(slot)->currentText();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            view.labels << label->text();
    view.rul = ButtonOf(dialog, QStringLiteral("RUL"))->isVisible();
    return view;
}

// Модель → "Создать модель заново", "..." → a smaller set whose lists miss
// the model's base height: its values show, labelled, its own base over its
// whole range; then Отмена. The model keeps its set: the dialog opens on
// it as before, with nothing said, the second time too. With "Перестроить"
// on a base no table of the smaller set covers, the dialog stays as it was
// and Отмена again leaves the model's set.
TEST_F(GradingProgramTest, AnotherSetChosenThenCancelledLeavesTheModelsSet)
{
    const OtherSetFile other;
    SetQuickRanges(1);
    const CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    const QString name = set.m_strName;
    GradingView first;
    RecreateModel([&](CDlgStandart* dialog) { first = ViewOf(dialog); dialog->reject(); });
    EXPECT_EQ(first.combos, (QStringList{"88", "84", "88", "164", "164", "164", "2", "2", "2"}));
    EXPECT_FALSE(first.rul);
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        GradingView chosen, refused;
        RecreateModel([&](CDlgStandart* dialog) {
            ChooseOtherSet(*m_steps, dialog);
            chosen = ViewOf(dialog);
            if (rebuild) {
                // 96-170-1 is no figure of the smaller set.
                for (const auto& [slot, text] : {std::pair{0, "96"}, {3, "170"}, {6, "1"}})
                    dialog->Combo(slot)->setCurrentIndex(dialog->Combo(slot)->findText(QString::fromUtf8(text)));
                refused = ViewOf(dialog);
                QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Перестроить")), Qt::LeftButton);
                EXPECT_EQ(ViewOf(dialog), refused);
                EXPECT_TRUE(dialog->isVisible());
            }
            QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Отмена")), Qt::LeftButton);
        });
        EXPECT_EQ(chosen.set, QStringLiteral("Другой набор"));
        // The sizes and fullnesses keep their places; the heights, beyond
        // the new list, take the set's base over its whole list.
        EXPECT_EQ(chosen.combos, (QStringList{"92", "88", "92", "170", "164", "170", "2", "2", "2"}));
        EXPECT_EQ(chosen.labels, first.labels);
        if (rebuild) {
            ASSERT_EQ(Shown().size(), 1) << Shown().join('|').toStdString();
            EXPECT_TRUE(Shown().front().startsWith(QStringLiteral("В наборе типовых размерных признаков")))
                << Shown().front().toStdString();
        } else {
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        }
        EXPECT_EQ(set.m_strName, name);
        EXPECT_EQ(set.GetLadderon().GetSizeCount(), 10);
        GradingView again;
        RecreateModel([&](CDlgStandart* dialog) { again = ViewOf(dialog); dialog->reject(); });
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_EQ(again, first);
    }
}

// The shipped set once more under another name while it lives.
class ShippedSetCopy
{
public:
    explicit ShippedSetCopy(const QString& shipped)
    {
        const QDir folder(kv::LocalPath(CICModelLadderon::GetFolder()));
        QFile::copy(folder.filePath(shipped + QStringLiteral(".grd")), m_path);
    }
    ~ShippedSetCopy() { QFile::remove(m_path); }

private:
    const QString m_path =
        QDir(kv::LocalPath(CICModelLadderon::GetFolder())).filePath(QStringLiteral("Копия набора.grd"));
};

// The size-sign rows ("s" rows) of the formula table with their values.
QStringList SizeSignRows(const CICFormulas& formulas)
{
    QStringList rows;
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldType) == QStringLiteral("s"))
            rows << formulas.GetText(row, CICFormulas::fldDef) + QLatin1Char('=')
                        + formulas.GetText(row, CICFormulas::fldValue);
    return rows;
}

// Модель → "Создать модель заново", "..." → the smaller set, a base no
// table of it covers, "Перестроить": refused, the dialog as it was and the
// model's set untouched. "..." → the shipped set under another name,
// "Перестроить": the model is built by it, its measurements in the
// formulas as the model's own set gave them, nothing said. Opened again,
// the dialog shows the set taken, the second time too.
TEST_F(GradingProgramTest, AnotherSetRebuiltGivesTheModelItsMeasurements)
{
    const OtherSetFile other;
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    const ShippedSetCopy copy(set.m_strName);
    BuildQuickModel(1);
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 2);
    const QStringList measurements = SizeSignRows(m_doc->m_formulas);
    ASSERT_GT(measurements.size(), 5);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
    const QString name = set.m_strName;
    GradingView first;
    RecreateModel([&](CDlgStandart* dialog) {
        first = ViewOf(dialog);
        ChooseOtherSet(*m_steps, dialog);
        for (const auto& [slot, text] : {std::pair{0, "96"}, {3, "170"}, {6, "1"}})
            dialog->Combo(slot)->setCurrentIndex(dialog->Combo(slot)->findText(QString::fromUtf8(text)));
        const GradingView refused = ViewOf(dialog);
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Перестроить")), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ViewOf(dialog), refused);
        EXPECT_EQ(set.m_strName, name);
        ChooseOtherSet(*m_steps, dialog, QStringLiteral("Копия набора"));
        QTest::mouseClick(ButtonOf(dialog, QStringLiteral("Перестроить")), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    });
    // The question whether to build an unchanged model again, then the
    // refusal.
    ASSERT_EQ(Shown().size(), 2) << Shown().join('|').toStdString();
    EXPECT_TRUE(Shown().back().startsWith(QStringLiteral("В наборе типовых размерных признаков")))
        << Shown().back().toStdString();
    EXPECT_EQ(set.m_strName, QStringLiteral("Копия набора"));
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 2);
    EXPECT_EQ(SizeSignRows(m_doc->m_formulas), measurements);
    first.set = QStringLiteral("Копия набора");
    for (int time = 0; time < 2; ++time) {
        GradingView again;
        RecreateModel([&](CDlgStandart* dialog) { again = ViewOf(dialog); dialog->reject(); });
        // Only the question whether to build the model again.
        EXPECT_EQ(Shown().size(), 1) << Shown().join('|').toStdString();
        EXPECT_EQ(again, first) << time;
    }
}

// The model's set file changed since it was graded: its heights no longer
// reach the stored base height. The algorithm runs, and the grading dialog
// opens whole, the height combos blank, without RUL or the alternative
// part; the real values of "Табель мер" offer a trio to add; each twice,
// with nothing said but the rebuild question.
TEST_F(GradingProgramTest, BaseBeyondTheSetsListsLeavesItsValueEmpty)
{
    const OtherSetFile other;
    // The real values of a measurement sheet are a module of their own.
    CRegistry registry(kv::RegHive::LocalMachine);
    ASSERT_TRUE(registry.WriteDword(m_params->GetModuleKey(), QStringLiteral("EnableRealValues"), 1));
    const std::unique_ptr<void, std::function<void(void*)>> realValuesOff(
        this, [&](void*) { registry.Delete(m_params->GetModuleKey(), QStringLiteral("EnableRealValues")); });
    BuildQuickModel(1);
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 2);
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    set.m_strName = QStringLiteral("Другой набор");
    ASSERT_TRUE(set.LoadFromFile(1));
    kv::CurrentRecordingService()->Clear();
    for (int time = 0; time < 2; ++time) {
        PressInFront(m_app->MainFrame(), Qt::Key_F5);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        GradingView view;
        RecreateModel([&](CDlgStandart* dialog) {
            view = ViewOf(dialog);
            dialog->reject();
        });
        EXPECT_EQ(view.combos, (QStringList{"92", "88", "92", "", "", "", "2", "2", "2"})) << time;
        EXPECT_FALSE(view.rul);
        EXPECT_EQ(view.labels.size(), 3);
        // Only the question whether to build the model again.
        EXPECT_EQ(Shown().size(), 1) << Shown().join('|').toStdString();
        kv::CurrentRecordingService()->Clear();
        // "Табель мер" → "Реальные значения" → "Добавить" offers the trio
        // to add.
        bool offered = false;
        m_steps->Answer<CDlgMeasureReport>([&](CDlgMeasureReport* sheet) {
            m_steps->Answer<CICDlgMeasureRealValuesDefinitions>([&](CICDlgMeasureRealValuesDefinitions* trios) {
                m_steps->Answer<CICDlgChangeTrioDef>([&offered](CICDlgChangeTrioDef* trio) {
                    offered = true;
                    trio->reject();
                });
                ClickDialogButton(*trios, QStringLiteral("Добавить"));
                ClickDialogButton(*trios, QStringLiteral("Закрыть"));
            });
            ASSERT_NE(sheet->Button(IDC_SHEET_REAL_VALUES), nullptr);
            QTest::mouseClick(sheet->Button(IDC_SHEET_REAL_VALUES), Qt::LeftButton);
            sheet->reject();
        });
        m_app->MainFrame()->MenuCommand(32957)->trigger();
        EXPECT_TRUE(offered) << time;
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
    }
}

} // namespace
