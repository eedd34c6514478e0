// The model's measurement documents reached from the program's commands:
// "Табель мер" (32957), "Документы" (32851) and the tool bar's sheet of
// the current document (33029).

#include "shelltestkit.h"

#include "model/measuredialogrules.h"
#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "model/tests/ui/gridcelltyping.h"
#include "model/ui/dlgtrio.h"
#include "platform/profile.h"
#include "settings/registry.h"
#include "settings/tests/ui/modalanswer.h"
#include "settings/ui/locateedit.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/namelists.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using namespace kvtest;

class MeasuresTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"), 1);
        ASSERT_EQ(m_app->InitInstance({}), 0);
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        // Each modal dialog, as it comes, gets the next answer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == m_last)
                return;
            m_last = dialog;
            m_seen << dialog->windowTitle();
            if (m_answers.isEmpty()) {
                dialog->reject();
                return;
            }
            m_answers.takeFirst()(dialog);
        });
        m_timer.start(10);
    }
    // Runs a command and lets posted commands and their dialogs come.
    void Command(int id)
    {
        EXPECT_TRUE(m_app->IsCommandEnabled(id)) << id;
        m_app->OnCommand(id);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    CVuredaruzazDoc* m_doc = nullptr;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    QStringList m_seen;
    QList<std::function<void(QDialog*)>> m_answers;
};

TEST_F(MeasuresTest, SheetOfTheFirstDocumentKeepsItsRowsInTheModel)
{
    m_answers << [](QDialog* d) {
        auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->m_nDocument, 0);
        // "Добавить новую" starts the report-variable master.
        EXPECT_NE(sheet->Button(211), nullptr);
        sheet->m_pTable->AppendRow(QStringLiteral("Длина юбки"), QStringLiteral("Дю"), QStringLiteral("60"));
        d->reject();
    };
    Command(32957);
    EXPECT_EQ(m_seen, QStringList{QStringLiteral("Табель мер")});
    ASSERT_EQ(m_doc->m_model.GetDocumentCount(), 1);
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    EXPECT_EQ(table->GetName(), kv::LoadStr(CICMeasureReport::IDS_DEFAULT_NAME));
    ASSERT_EQ(table->GetNumRecords(), 1);
    EXPECT_EQ(table->GetText(0, CICMeasureReport::fldDef), QStringLiteral("Дю"));
    EXPECT_TRUE(m_doc->HasUnsavedChanges());
}

// "Табель мер" from its command takes the keys of the grid dialogs at its
// grid (Ctrl+D moves a row, Alt+R comments it, F6/F8 mark a block and F12
// pastes it, the block then the pasted row alone, which Ctrl+Y deletes),
// searches "MeasureDef" in
// its search box, stands at 96 % of the screen's height with its buttons in
// one row below the grid and "Параметры" at the top. Twice: the second
// opening is the same.
TEST_F(MeasuresTest, SheetTakesTheGridKeysAndSearchesTheDesignation)
{
    m_doc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_doc));
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    for (const char* def : {"Ди", "Дт", "Об"})
        table->AppendRow(QStringLiteral("x"), QString::fromUtf8(def), QStringLiteral("1"));
    const auto defs = [table] {
        QStringList list;
        for (int row = 0; row < table->GetNumRecords(); ++row)
            list << table->GetText(row, CICMeasureReport::fldDef);
        return list;
    };
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QStringList seenDefs, afterF12;
        std::pair<int, int> block{-9, -9};
        bool commented = false, sized = false, laidOut = false, searched = false;
        m_answers << [&](QDialog* d) {
            auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
            ASSERT_NE(sheet, nullptr);
            CICDbGrid* grid = sheet->Grid();
            QApplication::setActiveWindow(sheet);
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
            const int screen = sheet->screen()->availableGeometry().height();
            sized = sheet->frameGeometry().height() >= screen * 96 / 100 - 2;
            const QPoint gridBottom = grid->mapTo(sheet, QPoint(0, grid->height()));
            const QPoint paramsTop = sheet->Button(216)->mapTo(sheet, QPoint(0, 0));
            laidOut = sheet->Button(206)->mapTo(sheet, QPoint(0, 0)).y() >= gridBottom.y()
                && sheet->Button(207)->mapTo(sheet, QPoint(0, 0)).y() >= gridBottom.y()
                && paramsTop.y() < grid->mapTo(sheet, QPoint(0, 0)).y();
            const auto click = [grid](int record) {
                QRect cell;
                ASSERT_TRUE(grid->GetCellRect(record + 1, 2, &cell));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            };
            const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget(), k, m);
            };
            click(0);
            key(Qt::Key_D, Qt::ControlModifier);
            seenDefs = defs();
            key(Qt::Key_U, Qt::ControlModifier);
            click(1);
            key(Qt::Key_R, Qt::AltModifier);
            commented = table->GetIsComment(1) != 0;
            key(Qt::Key_R, Qt::AltModifier);
            click(0);
            key(Qt::Key_F6);
            key(Qt::Key_F8);
            click(2);
            key(Qt::Key_F12);
            afterF12 = defs();
            block = {table->GetCopyRowStart(), table->GetCopyRowEnd()};
            key(Qt::Key_Y, Qt::ControlModifier);
            // The search box finds the designation typed into it.
            QWidget* search = sheet->findChild<CICLocateEdit*>();
            if (search != nullptr && search->isVisible()) {
                search->setFocus();
                for (const QChar c : QStringLiteral("Об"))
                    QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
                searched = table->GetCurRecord() == 2;
            }
            d->reject();
        };
        Command(32957);
        EXPECT_EQ(seenDefs, (QStringList{"Дт", "Ди", "Об"}));
        EXPECT_TRUE(commented);
        EXPECT_EQ(afterF12, (QStringList{"Ди", "Дт", "Ди", "Об"}));
        EXPECT_EQ(block, std::make_pair(2, 2));
        EXPECT_EQ(defs(), (QStringList{"Ди", "Дт", "Об"}));
        EXPECT_FALSE(table->GetIsComment(1));
        EXPECT_TRUE(searched);
        EXPECT_TRUE(sized);
        EXPECT_TRUE(laidOut);
    }
}

// "Изменить" in the list opens the sheet; closing the sheet brings the
// list back, as "Документы" asked. "Табель мер" then goes straight to the
// sheet and stays there.
TEST_F(MeasuresTest, ChangeInTheListOpensTheSheetAndComesBackToTheList)
{
    m_doc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_doc));
    m_doc->m_model.AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(QStringLiteral("Спецификация"));
    QStringList listed;
    m_answers << [&listed](QDialog* d) {
        auto* list = qobject_cast<CDlgMeasureReports*>(d);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->List()->count(); ++i)
            listed << list->List()->item(i)->text();
        list->List()->setCurrentRow(1);
        // Out of the answering timer: the sheet it opens gets its answer.
        QTimer::singleShot(0, list, [list] { list->OnChange(); });
    };
    int sheetDocument = -1;
    m_answers << [&sheetDocument](QDialog* d) {
        auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
        ASSERT_NE(sheet, nullptr);
        sheetDocument = sheet->m_nDocument;
        d->reject();
    };
    Command(32851);
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(sheetDocument, 1);
    // The list, the sheet, the list again (answered by Close).
    ASSERT_EQ(m_seen.size(), 3) << m_seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_seen[1], QStringLiteral("Табель мер"));
    EXPECT_EQ(m_seen[2], m_seen[0]);

    // The tool bar's sheet is that of the document opened last.
    m_seen.clear();
    m_answers << [&sheetDocument](QDialog* d) {
        sheetDocument = qobject_cast<CDlgMeasureReport*>(d)->m_nDocument;
        d->reject();
    };
    Command(32957);
    EXPECT_EQ(sheetDocument, 0);
    EXPECT_EQ(m_seen.size(), 1);
    m_doc->m_nCurrentMeasureReport = 1;
    m_seen.clear();
    Command(33029);
    EXPECT_EQ(m_seen.size(), 1);
    EXPECT_EQ(m_doc->m_nCurrentMeasureReport, 1);
}

// With "Одномерная таблица" on, the list of documents names each with a
// trailing "_" (the name its report's template and folder take); off
// again, the names are as stored.
TEST_F(MeasuresTest, OneDimensionalTableNamesTheDocumentsWithAnUnderscore)
{
    m_doc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_doc));
    m_doc->m_model.AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(QStringLiteral("Спецификация"));
    const QString first = m_doc->m_model.GetDocument(0)->GetName();
    for (const int oneDimensional : {1, 1, 0}) {
        SCOPED_TRACE(oneDimensional);
        m_params->SetOneDimensionalTable(oneDimensional);
        QStringList listed;
        m_answers << [&listed](QDialog* d) {
            auto* list = qobject_cast<CDlgMeasureReports*>(d);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->List()->count(); ++i)
                listed << list->List()->item(i)->text();
            d->reject();
        };
        m_seen.clear();
        Command(32851);
        const QString mark = oneDimensional ? QStringLiteral("_") : QString();
        EXPECT_EQ(listed, (QStringList {first + mark, QStringLiteral("Спецификация") + mark}));
        EXPECT_EQ(m_doc->m_model.GetDocument(1)->GetName(), QStringLiteral("Спецификация"));
    }
    m_params->SetOneDimensionalTable(0);
}

// The sheet's parameters button: at its first opening only "Расчетные
// значения" is checked; what OK keeps is what the next opening shows,
// and Cancel keeps nothing.
TEST_F(MeasuresTest, ShowParametersFirstOpeningAndAfterOkAndCancel)
{
    kv::DeleteProfileSection(QStringLiteral("DlgParamsShowDocument"));
    QList<QList<bool>> seen;
    auto open = [&](bool check, bool ok) {
        m_answers << [&, check, ok](QDialog* d) {
            auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
            ASSERT_NE(sheet, nullptr);
            ASSERT_NE(sheet->Button(IDC_SHEET_PARAMS), nullptr);
            QTimer::singleShot(0, sheet, [sheet] { QTest::mouseClick(sheet->Button(IDC_SHEET_PARAMS), Qt::LeftButton); });
        };
        m_answers << [&, check, ok](QDialog* d) {
            auto* params = qobject_cast<CICDlgParamsShowDocument*>(d);
            ASSERT_NE(params, nullptr);
            QList<bool> boxes;
            for (int i = 0; i < 3; ++i)
                boxes << params->Box(i)->isChecked();
            seen << boxes;
            if (check)
                QTest::mouseClick(params->Box(2), Qt::LeftButton);
            if (ok)
                params->accept();
            else
                params->reject();
            QTimer::singleShot(0, [] {
                if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    sheet->reject();
            });
        };
        m_seen.clear();
        Command(32957);
    };
    open(true, false);   // "Реальные значения" checked, then Cancel
    open(true, true);    // checked again, OK
    open(false, false);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], (QList<bool> {false, true, false}));
    EXPECT_EQ(seen[1], (QList<bool> {false, true, false}));
    EXPECT_EQ(seen[2], (QList<bool> {false, true, true}));
    kv::DeleteProfileSection(QStringLiteral("DlgParamsShowDocument"));
}

constexpr int kValueField = CICDataSetForMeasureRealValues::colMeasureValue;

// The sample's measurement sheet as a user works it, with real values on.
class SheetProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        ASSERT_TRUE(CRegistry(kv::RegHive::LocalMachine)
                        .WriteDword(m_params->GetModuleKey(), QStringLiteral("EnableRealValues"), 1));
    }
    void TearDown() override
    {
        CRegistry(kv::RegHive::LocalMachine).Delete(m_params->GetModuleKey(), QStringLiteral("EnableRealValues"));
        SampleProgramTest::TearDown();
    }
    // "Добавить из списка" clicked with the keys given; in the list, the
    // row downs below the first chosen and OK clicked with the keys given.
    // The designation chosen.
    QString AddFromList(CDlgMeasureReport* sheet, Qt::KeyboardModifiers atButton, int downs,
                        Qt::KeyboardModifiers atOk)
    {
        QString chosen;
        m_steps->Answer<CDlgAllVars>([&](CDlgAllVars* list) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(list));
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(list->Grid(), Qt::Key_Down);
            QTest::mouseClick(list->OkButton(), Qt::LeftButton, atOk);
            chosen = list->GetSelectedName();
        });
        QTest::mouseClick(sheet->Button(IDC_SHEET_FROM_LIST), Qt::LeftButton, atButton);
        return chosen;
    }
    // The real-value grid of the trio list's first line by "Изменить"; the
    // texts it shows in the value column, and, when given, a value typed
    // into a row before OK (Cancel without one).
    QStringList ChangeRealValues(CDlgMeasureReport* sheet, int typedRow = -1, const QString& typed = QString())
    {
        QStringList shown;
        m_steps->Answer<CICDlgMeasureRealValuesDefinitions>([&](CICDlgMeasureRealValuesDefinitions* trios) {
            m_steps->Answer<CICDlgGridMeasureReportRealValues>([&](CICDlgGridMeasureReportRealValues* grid) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(grid));
                CICDbGrid* cells = grid->Grid();
                for (int row = cells->GetFixedRowCount(); row < cells->GetRowCount(); ++row)
                    shown << cells->GetItemText(row, GridColumnOfField(cells, kValueField));
                auto* box = grid->findChild<QDialogButtonBox*>();
                if (typedRow >= 0) {
                    TypeIntoGridCell(cells, cells->GetFixedRowCount() + typedRow, kValueField, typed);
                    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                } else {
                    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                }
            });
            trios->List()->setCurrentRow(0);
            ClickDialogButton(*trios, QStringLiteral("Изменить"));
            ClickDialogButton(*trios, QStringLiteral("Закрыть"));
        });
        QTest::mouseClick(sheet->Button(IDC_SHEET_REAL_VALUES), Qt::LeftButton);
        return shown;
    }
};

// Ctrl counts where the list is closed: held at the list's OK it writes
// the choice over the current row, held only at the sheet's button it
// does not. A row added after the trio column shows no real value, takes
// one typed for it, and shows it the next time.
TEST_F(SheetProgramTest, CtrlAtTheListsOkAndRealValuesOfAnAddedRow)
{
    CICMeasureReportWithRealValues* table = nullptr;
    QStringList first, second, third;
    QString appended, overwritten;
    int afterPlain = -1, afterCtrlButton = -1, afterCtrlOk = -1, columns = -1;
    m_steps->Answer<CDlgMeasureReport>([&](CDlgMeasureReport* sheet) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        ASSERT_NE(sheet->Button(IDC_SHEET_REAL_VALUES), nullptr);
        table = sheet->m_pTable;
        // A trio column, its values cancelled.
        m_steps->Answer<CICDlgMeasureRealValuesDefinitions>([&](CICDlgMeasureRealValuesDefinitions* trios) {
            m_steps->Answer<CICDlgChangeTrioDef>(
                [](CICDlgChangeTrioDef* trio) { ClickDialogButton(*trio, QStringLiteral("OK")); });
            m_steps->Answer<CICDlgGridMeasureReportRealValues>([](CICDlgGridMeasureReportRealValues* grid) {
                QTest::mouseClick(grid->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            });
            ClickDialogButton(*trios, QStringLiteral("Добавить"));
            columns = trios->List()->count();
            ClickDialogButton(*trios, QStringLiteral("Закрыть"));
        });
        QTest::mouseClick(sheet->Button(IDC_SHEET_REAL_VALUES), Qt::LeftButton);

        const int rows = table->GetNumRecords();
        AddFromList(sheet, Qt::NoModifier, 1, Qt::NoModifier);
        afterPlain = table->GetNumRecords() - rows;
        appended = AddFromList(sheet, Qt::ControlModifier, 2, Qt::NoModifier);
        afterCtrlButton = table->GetNumRecords() - rows;
        const int current = table->GetCurRecord();
        overwritten = AddFromList(sheet, Qt::NoModifier, 3, Qt::ControlModifier);
        afterCtrlOk = table->GetNumRecords() - rows;
        EXPECT_EQ(table->GetCurRecord(), current);
        EXPECT_EQ(table->GetText(current, CICMeasureReport::fldDef), overwritten);

        first = ChangeRealValues(sheet, table->GetNumRecords() - 1, QStringLiteral("42.5"));
        second = ChangeRealValues(sheet);
        third = ChangeRealValues(sheet);
    });
    m_app->OnCommand(32957);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(afterPlain, 1);
    EXPECT_EQ(afterCtrlButton, 2);
    EXPECT_EQ(afterCtrlOk, 2);
    EXPECT_FALSE(appended.isEmpty());
    EXPECT_NE(appended, overwritten);
    // The rows added after the column: no value shown, none kept unless
    // typed.
    const int last = table->GetNumRecords() - 1;
    ASSERT_EQ(first.size(), table->GetNumRecords());
    EXPECT_EQ(first.mid(last - 1), (QStringList {QString(), QString()}));
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(second[last].toDouble(), 42.5);
    EXPECT_EQ(second[last - 1], QString());
    EXPECT_EQ(third, second);
    double value = 0.0;
    ASSERT_EQ(table->GetRealValue(table->m_arTrios[0], &value, last), 1);
    EXPECT_DOUBLE_EQ(value, 42.5);
    EXPECT_FALSE(table->HasRealValues(last - 1));
    EXPECT_EQ(Shown(), QStringList {});
}

} // namespace
