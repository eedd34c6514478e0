// A pattern maker's first hour with the sample a first start writes: the
// formula table shows the measurement formulas with the base figure's
// values, a changed measurement redraws the draft after F4, the grading
// dialog offers the shipped size-sign set through its "..." button, and the
// model view shows the graded nest with the base size in red; the graded
// draft overlays the trios and aligns them at a fixed point.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/detal.h"
#include "draft/draft.h"
#include "geometry/drawparams.h"
#include "geometry/geompoint.h"
#include "interpreter/master.h"
#include "interpreter/algorithmhost.h"
#include "interpreter/calculator.h"
#include "model/standardset.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/formulaview.h"
#include "model/ui/modeluicommon.h"
#include "settings/standardlinestyles.h"
#include "settings/ui/proppage.h"
#include "settings/ui/dlggrid.h"
#include "settings/ui/locateedit.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "views/ui/draftgradatebar.h"
#include "views/ui/gridview.h"
#include "views/ui/modelview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/algorithmdescription.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/doccommands.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace kvtest;

// The text of the shown value of the formula row with that designation.
QString ShownValue(CICFormulas& formulas, const QString& designation)
{
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == designation)
            return formulas.GetText(row, CICFormulas::fldShowValue);
    return QStringLiteral("(нет)");
}

int RowOf(CICFormulas& formulas, const QString& designation)
{
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == designation)
            return row;
    return -1;
}

class SampleJourney : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
    }
    void TearDown() override
    {
        m_dialogs.reset();
        ShellTest::TearDown();
    }
    // "Показать модель", taking the grading dialog's choice as it stands.
    bool ShowModel()
    {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<CDlgStandart*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        return m_app->OnCommand(32814);
    }
    CVuredaruzazDoc* OpenSample()
    {
        if (StartWithSample().isEmpty())
            return nullptr;
        CVuredaruzazDoc* doc = m_app->GetActiveDoc();
        if (doc != nullptr)
            m_app->RunActive();
        return doc;
    }
    // The formula view of the open formula window, null when none is open.
    CICFormulaView* FormulaWindow() const
    {
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Formulas)
                return frame->FormulaView();
        return nullptr;
    }
    double Measure(CVuredaruzazDoc& doc, const QString& expression)
    {
        return doc.m_interpreter.Calculator().Calculate(expression);
    }

    std::unique_ptr<InstalledDialogs> m_dialogs;
};

TEST_F(SampleJourney, FormulaTableShowsTheBaseFigureAndF4RedrawsAChangedMeasurement)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    CICFormulas& formulas = doc->m_formulas;
    // The measurements of the base figure 164-88-96 and what the draft
    // makes of them (centimetres).
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("Об")).toDouble(), 96.0);
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("От")).toDouble(), 70.0);
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("Шт")).toDouble(), 36.0);
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("Шю")).toDouble(), 50.0);
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("Св")).toDouble(), 14.0);
    for (int row = 0; row < formulas.GetNumRecords(); ++row) {
        if (!formulas.GetText(row, CICFormulas::fldFormula).isEmpty()) {
            EXPECT_FALSE(formulas.GetText(row, CICFormulas::fldShowValue).startsWith(QStringLiteral("Нажми")))
                << formulas.GetText(row, CICFormulas::fldDef).toStdString();
        }
    }
    // The formula window lists them.
    CICFormulaView view(*doc->GetEnvironment());
    view.SetFormulas(&formulas);
    view.OnInitialUpdate();
    QStringList cells;
    CICDbGrid* grid = view.GetGrid();
    for (int row = 1; row < grid->GetRowCount(); ++row)
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            cells << grid->GetItemText(row, col);
    EXPECT_TRUE(cells.contains(QStringLiteral("Об/2+Пб")));
    EXPECT_TRUE(cells.contains(ShownValue(formulas, QStringLiteral("Шю"))));

    // The waist of the front and the back follow the waist girth: 2 cm more
    // waist gives 1 cm more half waist, 0.45 of it on the front.
    const double front = Measure(*doc, QStringLiteral("|тп1|+|тп2|"));
    const double back = Measure(*doc, QStringLiteral("|тс1|+|тс2|"));
    EXPECT_NEAR(front + back, 36.0, 0.05);
    const int waist = RowOf(formulas, QStringLiteral("От"));
    ASSERT_GE(waist, 0);
    formulas.GotoRecord(waist);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("72"));
    formulas.Post();
    EXPECT_TRUE(m_app->OnCommand(32793));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    EXPECT_EQ(ShownValue(formulas, QStringLiteral("Шт")).toDouble(), 37.0);
    EXPECT_NEAR(Measure(*doc, QStringLiteral("|тп1|+|тп2|")), front + 0.45, 0.05);
    EXPECT_NEAR(Measure(*doc, QStringLiteral("|тс1|+|тс2|")), back + 0.55, 0.05);
}

// "Параметры размножения": the dialog names the sample's set, its "..."
// opens the list of the size-sign folder's sets with the shipped one, and
// choosing it fills the combos with the set's sizes.
TEST_F(SampleJourney, GradingDialogChoosesTheShippedSet)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    QStringList listed;
    QString named;
    QStringList sizes;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgStandart*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        named = dialog->NameEdit()->text();
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<CDlgChoiseStandart*>(QApplication::activeModalWidget());
            if (chooser == nullptr)
                return;
            for (int i = 0; i < chooser->List()->count(); ++i)
                listed << chooser->List()->item(i)->text();
            const QList<QListWidgetItem*> found = chooser->List()->findItems(kv::StandardSetName(), Qt::MatchExactly);
            if (!found.isEmpty()) {
                chooser->List()->setCurrentItem(found.front());
                found.front()->setSelected(true);
            }
            chooser->accept();
        });
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("...")) {
                button->click();
                break;
            }
        for (int i = 0; i < dialog->Combo(0)->count(); ++i)
            sizes << dialog->Combo(0)->itemText(i);
        dialog->reject();
    });
    EXPECT_TRUE(m_app->OnCommand(DocCommands::ID_GRADING_PARAMETERS));
    EXPECT_EQ(named, kv::StandardSetName());
    EXPECT_EQ(listed, QStringList{kv::StandardSetName()});
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.front(), QStringLiteral("84"));
    EXPECT_EQ(sizes.back(), QStringLiteral("120"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// The model view of a graded sample: at first the base trio alone, then,
// with every trio of a row of sizes chosen in "Сетка", the nest of those
// sizes drawn over each other, the base size in red.
TEST_F(SampleJourney, ModelViewShowsTheNestWithTheBaseSizeInRed)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    // Sizes 84 to 100 of height 164 and fullness 2.
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 0}, {I::maxSize, 4}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    // "Показать модель" without a model: the grading dialog first, its
    // "Перестроить" builds the model and shows it.
    QString asked;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<CDlgStandart*>(QApplication::activeModalWidget())) {
            asked = dialog->NameEdit()->text();
            dialog->accept();
        }
    });
    EXPECT_TRUE(m_app->OnCommand(32814));
    EXPECT_EQ(asked, kv::StandardSetName());
    ASSERT_EQ(doc->m_model.GetTrioCount(), 5) << Shown().join('\n').toStdString();
    CICModelView* view = nullptr;
    for (CChildFrame* frame : m_app->Frames())
        if (frame->GetKind() == CChildFrame::Model) {
            view = frame->ModelView();
            // Large enough to see the pieces in, with the bar at its side.
            const QSize area = m_app->MainFrame()->MdiArea()->viewport()->size();
            EXPECT_GE(frame->width(), area.width() / 2);
            EXPECT_GE(frame->height(), area.height() / 2);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->GetBar()->isVisibleTo(frame));
            EXPECT_TRUE(frame->isAncestorOf(view->GetBar()));
        }
    ASSERT_NE(view, nullptr);
    view->resize(800, 600);
    view->OnCommand(32787);   // fitted to the window's size
    QImage image(view->size(), QImage::Format_RGB32);
    view->render(&image);
    EXPECT_EQ(view->GetDrawnCount(), 1);
    EXPECT_EQ(view->GetCurrentName(), QStringLiteral("Перед"));

    // "Сетка": on the page of fullness 2 the row of height 164, marked by
    // the base trio, is cleared by a click on its header and coloured by a
    // second one.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CICDlgChoiseTrio*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->OnPageChanged(1);
        dialog->OnGridClick(3, 0, false, false);
        dialog->OnGridClick(3, 0, false, false);
        dialog->accept();
    });
    QPushButton* grid = view->GetBar()->GetButton(1149);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isEnabled());
    grid->click();
    int enabled = 0;
    int red = 0;
    for (int trio = 0; trio < doc->m_model.GetTrioCount(); ++trio) {
        const CICModelTrio* t = doc->m_model.GetTrio(trio);
        enabled += t->m_bEnabled;
        if (t->m_bEnabled && t->m_nColor == 0x0000FF) {
            ++red;
            EXPECT_EQ(t->m_TrioDef.GetValue(0), QStringLiteral("88"));
        }
    }
    EXPECT_EQ(enabled, 5);
    EXPECT_EQ(red, 1);
    view->render(&image);
    EXPECT_EQ(view->GetDrawnCount(), 5);
    // Red pixels of the base size and pixels of the other sizes' colours.
    int redPixels = 0, otherPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                ++redPixels;
            else if (qGray(p) < 200 || (qGreen(p) > 200 && qRed(p) < 60))
                ++otherPixels;
        }
    EXPECT_GT(redPixels, 100);
    EXPECT_GT(otherPixels, 100);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// The sample's measurements: "Табель мер" opens the sheet of its first
// document with the values of the base figure; "Документы" lists it, and
// its sheet opened with "Изменить" comes back to the list when closed.
TEST_F(SampleJourney, MeasurementDocumentsAreReachableFromTheFormulaMenu)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    // Front waist, back waist, front and back hip, both side seams and the
    // length at the centre front, measured on the base figure's draft.
    QStringList names;
    double length = 0;
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CDlgMeasureReport*>(QApplication::activeModalWidget());
        if (sheet == nullptr)
            return;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Табель мер"));
        CICMeasureReportWithRealValues* table = sheet->m_pTable;
        for (int row = 0; row < table->GetNumRecords(); ++row)
            names << table->GetText(row, CICMeasureReport::fldDef);
        length = table->GetText(table->GetNumRecords() - 1, CICMeasureReport::fldValue).toDouble();
        EXPECT_EQ(sheet->Button(207) != nullptr, true);   // "Добавить из списка"
        sheet->reject();
    });
    EXPECT_TRUE(m_app->OnCommand(32957));
    EXPECT_EQ(names, (QStringList{"М1", "М2", "М3", "М4", "М5", "М6", "М7"}));
    EXPECT_NEAR(length, 58.0, 0.05);

    // "Документы" → "Изменить" → the sheet → closed: the list once more.
    QStringList listed;
    int lists = 0, sheets = 0, tries = 0;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* list = qobject_cast<CDlgMeasureReports*>(modal)) {
            ++lists;
            if (lists == 1) {
                for (int i = 0; i < list->List()->count(); ++i)
                    listed << list->List()->item(i)->text();
                list->List()->setCurrentRow(0);
                QTimer::singleShot(0, answer);
                list->OnChange();
            } else {
                list->accept();
            }
        } else if (auto* sheet = qobject_cast<CDlgMeasureReport*>(modal)) {
            ++sheets;
            QTimer::singleShot(0, answer);
            sheet->reject();
        } else if (++tries < 100) {
            QTimer::singleShot(20, answer);
        }
    };
    QTimer::singleShot(0, answer);
    EXPECT_TRUE(m_app->OnCommand(32851));
    // The list comes back after the sheet, once the command in hand is done.
    QElapsedTimer waited;
    waited.start();
    while (lists < 2 && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // An answer still waiting gives up before the counts go out of scope.
    tries = 100;
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Табель мер")});
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(lists, 2);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// Окно → Окно формул on the main window: the grid fills the window and
// every row is at least one line of text high (rows measured before the
// window was shown were cut to a few pixels).
TEST_F(SampleJourney, FormulaWindowRowsShowTheirText)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    m_app->MainFrame()->resize(1600, 1000);
    m_app->MainFrame()->show();
    EXPECT_TRUE(m_app->OnCommand(32791));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CICFormulaView* view = FormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->geometry(), view->rect());
    ASSERT_GT(grid->GetRowCount(), 10);
    const int line = grid->fontMetrics().height();
    for (int row = 1; row < grid->GetRowCount(); ++row)
        EXPECT_GE(grid->GetRowHeight(row), line) << row;
}

// With folders shown and coloured, a folder row of the formula window shows
// its own colour, as its rows do: the top-level folder row too.
TEST_F(SampleJourney, FormulaWindowColoursATopLevelFolderRowAsItsRows)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    m_params->SetShowFormulaFolders(1);
    m_params->SetColourFolders(1);
    m_params->m_arFolderColours[0] = 0x123456;
    CICFormulas& formulas = doc->m_formulas;
    formulas.SetShowFolders(1);   // the table reads the switch when it is made
    m_app->MainFrame()->show();
    ASSERT_TRUE(m_app->OnCommand(32791));
    CICFormulaView* view = FormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    int nameColumn = -1;
    for (int col = 1; col < grid->GetColumnCount(); ++col)
        if (int(grid->GetColumnField(col)) == CICFormulas::fldName)
            nameColumn = col;
    ASSERT_GT(nameColumn, 0);
    // The first shown row becomes a folder that holds the second.
    ASSERT_GT(formulas.GetNumShowRecords(), 2);
    const int folder = formulas.GetRecordRealNumber(0), member = formulas.GetRecordRealNumber(1);
    formulas.MakeFolderRecord(folder);
    ASSERT_NE(formulas.AddRecToFolder(member, folder), 0);
    formulas.FullUpdateControls();
    QApplication::processEvents();
    for (int record : {folder, member}) {
        const int row = formulas.GetRecordShowNumber(record) + grid->GetFixedRowCount();
        EXPECT_EQ(grid->GetItemBkColour(row, nameColumn), 0x123456u) << formulas.GetText(record, CICFormulas::fldName).toStdString();
    }
}

// The point of that name in a draft, null when there is none.
const CICGeomPoint* GeomPointOf(CICDraft& draft, const QString& name)
{
    CICDraftObject* object = draft.FindObject(name);
    return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
}

// "Размножение чертежа" keeps every trio's draft and overlays the chosen
// trios in the grading view; its "Неподвижная точка" button starts the
// master that aligns them at a picked copy's point, the algorithm untouched.
TEST_F(SampleJourney, DraftGradationOverlaysTheTriosAndTheFixedPointButtonAlignsThem)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    // Sizes 84 to 92 of height 164 and fullness 2.
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair {I::minSize, 0}, {I::maxSize, 2}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    EXPECT_TRUE(m_app->IsCommandEnabled(32966));

    // The trio choice: the row of height 164 on the page of fullness 2,
    // marked by the base trio, cleared and coloured again.
    int asked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CICDlgChoiseTrio*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        ++asked;
        dialog->OnPageChanged(1);
        dialog->OnGridClick(3, 0, false, false);
        dialog->OnGridClick(3, 0, false, false);
        dialog->accept();
    });
    // Any other dialog fails the test instead of hanging it.
    UnansweredDialogs watchdog(5000);
    answer.start();
    watchdog.start();
    EXPECT_TRUE(m_app->ExecuteCommand(32966));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(doc->GetDraftTrioCount(), 3) << Shown().join('\n').toStdString();
    CChildFrame* frame = m_app->FindFrame(doc, CChildFrame::Grading);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CICTabViewGradate*>(frame->TabView());
    ASSERT_NE(view, nullptr);
    CICDraft* nest = doc->GetGradationDraft();
    ASSERT_GT(view->GetTabCount(), 0);

    // A point that the sizes put in different places.
    CICDraft& main = doc->m_draft;
    QString point;
    QStringList copies;
    for (int row = main.GetNumSerializableRecords(); row < main.GetNumRecords() && point.isEmpty(); ++row) {
        const QString name = main.GetNameAt(row);
        if (GeomPointOf(main, name) == nullptr)
            continue;
        QStringList names;
        for (int i = 0; i < doc->GetDraftTrioCount(); ++i) {
            int s = 0, h = 0, f = 0;
            doc->GetDraftTrioNumbers(i, &s, &h, &f);
            names << name + QString::asprintf("_%d_%d_%d", s, h, f);
        }
        const CICGeomPoint* first = GeomPointOf(*nest, names[0]);
        const CICGeomPoint* last = GeomPointOf(*nest, names[2]);
        if (first != nullptr && last != nullptr && (std::abs(first->x - last->x) > 1 || std::abs(first->y - last->y) > 1)) {
            point = name;
            copies = names;
        }
    }
    ASSERT_FALSE(point.isEmpty());

    const int rows = doc->m_interpreter.GetAlgorithm()->GetNumRecords();
    QPushButton* fixed = view->GetBar()->GetCommandButton(ID_GRADATE_FIXED_POINT);
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisibleTo(frame));
    fixed->click();
    CICMaster* master = doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetClassName(), QStringLiteral("CICMasterDraftGradation"));

    // The copy of the last size clicked in the shown grading view.
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICDraftView* shown = view->GetChild();
    ASSERT_NE(shown, nullptr);
    shown->resize(800, 800);
    shown->Fit();
    const CICGeomPoint* picked = GeomPointOf(*nest, copies[2]);
    ASSERT_NE(picked, nullptr);
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->WorldToClient(picked->x, picked->y).toPoint());
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    const CICGeomPoint* at = GeomPointOf(main, point);
    ASSERT_NE(at, nullptr);
    const auto alignedAt = [&](const CICGeomPoint& where) {
        for (const QString& copy : copies) {
            const CICGeomPoint* p = GeomPointOf(*nest, copy);
            ASSERT_NE(p, nullptr) << copy.toStdString();
            EXPECT_NEAR(p->x, where.x, 1e-9) << copy.toStdString();
            EXPECT_NEAR(p->y, where.y, 1e-9) << copy.toStdString();
        }
    };
    alignedAt(*at);
    // Again from the button: a name of nothing is refused with 5015 and the
    // point is still asked for; the name of a point of the draft typed
    // aligns every trio at it without a pick, twice.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        fixed->click();
        ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("нет"));
        EXPECT_EQ(Shown().join('\n'), kv::FormatStr(5015, QStringLiteral("нет")));
        kv::CurrentRecordingService()->Clear();
        ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
        AnswerOnInputLine(*m_app, point);
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
        alignedAt(*GeomPointOf(main, point));
    }
    // Each trio keeps its own shape and colour.
    const QString first = copies[0].mid(point.size()), last = copies[2].mid(point.size());
    int differing = 0;
    QSet<uint32_t> firstColours, lastColours;
    for (int row = nest->GetNumSerializableRecords(); row < nest->GetNumRecords(); ++row) {
        const QString name = nest->GetNameAt(row);
        if (!name.endsWith(first))
            continue;
        const QString base = name.left(name.size() - first.size());
        const CICGeomPoint* p0 = GeomPointOf(*nest, name);
        const CICGeomPoint* p2 = GeomPointOf(*nest, base + last);
        if (p0 != nullptr && p2 != nullptr && std::hypot(p0->x - p2->x, p0->y - p2->y) > 1)
            ++differing;
        if (const uint32_t* c = nest->FindObject(name)->GetColour())
            firstColours << *c;
        if (CICDraftObject* o = nest->FindObject(base + last); o != nullptr && o->GetColour() != nullptr)
            lastColours << *o->GetColour();
    }
    EXPECT_GT(differing, 3);
    EXPECT_EQ(firstColours.size(), 1);
    EXPECT_EQ(lastColours.size(), 1);
    EXPECT_NE(firstColours, lastColours);
    EXPECT_EQ(doc->m_interpreter.GetAlgorithm()->GetNumRecords(), rows);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}


// "Список деталей" of the model window lists the pieces' properties; the
// piece of the row chosen there becomes the piece shown.
TEST_F(SampleJourney, PieceListOfTheModelWindowChoosesThePiece)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ShowModel());
    CICModelView* view = nullptr;
    for (CChildFrame* frame : m_app->Frames())
        if (frame->GetKind() == CChildFrame::Model)
            view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentName(), QStringLiteral("Перед"));
    QStringList listed;
    QString caption;
    QStringList headers;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<::CDlgGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        CICDataSet* table = dialog->GetDataSet();
        ASSERT_NE(table, nullptr);
        for (int field = 2; field < table->GetNumFields(); ++field)
            headers << table->GetField(field)->GetDisplayLabel();
        for (int row = 0; row < table->GetNumRecords(); ++row)
            listed << table->GetField(2)->GetAsString(table->GetRecordPtr(row));
        // The piece found by its name in the box above the list, then OK.
        auto* box = dialog->findChild<CICLocateEdit*>();
        ASSERT_NE(box, nullptr);
        Type(box, QStringLiteral("Сп"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QPushButton* list = view->GetBar()->GetButton(1056);
    ASSERT_NE(list, nullptr);
    list->click();
    EXPECT_EQ(caption, QStringLiteral("Свойства деталей"));
    EXPECT_EQ(headers.join('|'), QStringLiteral("Имя|Класс|Кратность основных|Кратность зеркальных|Рап. X|Рап. Y|Рап. зX|Рап. "
                                                "зY|Равн."));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Перед"), QStringLiteral("Спинка")}));
    EXPECT_EQ(view->GetCurrentName(), QStringLiteral("Спинка"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// A save writes the model without its trios and so empties it: the model
// window closes rather than stay on with nothing to show.
TEST_F(SampleJourney, SavingClosesTheModelWindowItEmpties)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ShowModel());
    const auto modelFrames = [this] {
        int count = 0;
        for (CChildFrame* frame : m_app->Frames())
            count += frame->GetKind() == CChildFrame::Model;
        return count;
    };
    ASSERT_EQ(modelFrames(), 1);
    ASSERT_GT(doc->m_model.GetTrioCount(), 0);
    m_app->SetFileAsk([this](bool, const QString&, const QString&, const QStringList&,
                             CVuredaruzazApp::FileChoice* choice) {
        choice->path = AlgPath(QStringLiteral("saved-with-model.cnstr"));
        return true;
    });
    ASSERT_TRUE(m_app->OnCommand(57604));
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(AlgPath(QStringLiteral("saved-with-model.cnstr"))));
    EXPECT_EQ(doc->m_model.GetTrioCount(), 0);
    EXPECT_EQ(modelFrames(), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// Файл → Открыть shows the picture and, with "ModelDescriptionShow", the
// description of the highlighted algorithm file.
TEST_F(SampleJourney, OpenDialogShowsTheDescriptionOfTheHighlightedAlgorithm)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    const QString description = kv::ReadAlgorithmDescription(sample);
    ASSERT_FALSE(description.isEmpty());
    m_params->m_bModelDescriptionShow = 1;
    m_app->UpdateAllDocumentViews();
    QString shown;
    bool preview = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPreviewFileDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        preview = dialog->windowTitle() == QStringLiteral("Открыть");
        emit dialog->currentChanged(sample);
        shown = dialog->GetDescriptionBox()->toPlainText();
        dialog->reject();
    });
    m_app->ExecuteCommand(57601);
    EXPECT_TRUE(preview);
    EXPECT_EQ(shown, description);
}

// The piece inscription of the model window follows the template of the
// draw parameters "Окно модели", also when the settings sheet changes it.
TEST_F(SampleJourney, ModelInscriptionFollowsTheTemplateOfItsDrawParameters)
{
    CVuredaruzazDoc* doc = OpenSample();
    ASSERT_NE(doc, nullptr);
    const auto inscriptions = [doc] {
        QStringList texts;
        for (int trio = 0; trio < doc->m_model.GetTrioCount(); ++trio)
            for (int i = 0; i < doc->m_model.GetTrio(trio)->GetDetalCount(); ++i)
                if (const auto* piece = dynamic_cast<const CICDetal*>(doc->m_model.GetTrio(trio)->GetDetal(i)))
                    if (!piece->m_strText.isEmpty())
                        texts << piece->m_strText;
        return texts;
    };
    m_params->GetDrawParams(1)->m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL% первый");
    ASSERT_TRUE(ShowModel());
    EXPECT_TRUE(inscriptions().contains(QStringLiteral("Перед первый"))) << inscriptions().join('|').toStdString();
    m_params->GetDrawParams(1)->m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL% второй");
    m_app->UpdateAllDocumentViews();
    EXPECT_TRUE(inscriptions().contains(QStringLiteral("Перед второй"))) << inscriptions().join('|').toStdString();
}

} // namespace
