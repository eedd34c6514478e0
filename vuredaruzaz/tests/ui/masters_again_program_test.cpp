// Masters used a second time, stepped back or refused, in the running
// program: keys on the shown main window's input line, clicks on the draft
// view and the tool bar.

#include "shelltestkit.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "masters/masterdirection.h"
#include "model/formulas.h"
#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "settings/optionflags.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <numbers>

namespace {

using namespace kvtest;

class MastersAgainTest : public NewDocumentWindowTest
{
protected:
    // The piece master started, the piece named and the triangle's points
    // and lines picked round it.
    void PieceMasterOnTheTriangle(const QString& name)
    {
        m_app->StartOperatorMaster(1026);
        ASSERT_NE(Master(), nullptr);
        Answer(name);
        for (const char* pick : {"A", "л1", "B", "лбс", "C", "ca"})
            Pick(QString::fromUtf8(pick));
    }
    // The rows run and the draft fitted into its view.
    void Draw(const std::vector<std::pair<int, QString>>& rows)
    {
        SetRows(m_doc->m_algorithm, rows);
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    // The piece Т on A, B, C (its lines л1, лбс, ca), the point M inside
    // it and N on л1, then the further rows.
    void DrawTriangle(const std::vector<std::pair<int, QString>>& further = {})
    {
        std::vector<std::pair<int, QString>> rows = {
            {1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
            {1111, QStringLiteral("B - 1000 0")},  {1111, QStringLiteral("C - 1000 1000")},
            {1111, QStringLiteral("M - 500 200")}, {1111, QStringLiteral("N - 500 0")},
            {1002, QStringLiteral("л1 A B")},      {1002, QStringLiteral("лбс B C")},
            {1002, QStringLiteral("ca C A")},      {1026, QStringLiteral("Т A л1 B лбс C ca")}};
        rows.insert(rows.end(), further.begin(), further.end());
        rows.push_back({0, QString()});
        Draw(rows);
    }
    // The row written at line has run, the cursor on the next one.
    bool RanTo(int line) const
    {
        return QTest::qWaitFor([this, line] { return m_doc->m_algorithm.GetCurrentLine() == line + 1; });
    }
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    // The typed text replaced by the answer, then Enter.
    void Answer(const QString& text)
    {
        for (int guard = 0; guard < 100 && !m_app->GetInputText().isEmpty(); ++guard)
            QTest::keyClick(Input(), Qt::Key_Backspace);
        Type(Input(), text);
        QTest::keyClick(Input(), Qt::Key_Return);
    }
    void StepBack() { QTest::keyClick(Input(), Qt::Key_Backspace, Qt::ControlModifier); }
    // A click in the draft view: the left button on a point, the right one
    // on the middle of a line; with Alt the left button picks a piece at
    // the world position.
    void ClickAt(double x, double y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPoint at = m_view->WorldToClient(x, y).toPoint();
        QTest::mouseClick(m_view, button, keys, at);
    }
    void Pick(const QString& name)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
            ClickAt(p->x, p->y, Qt::LeftButton);
        } else if (const auto* line = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
            double x = 0.0, y = 0.0;
            line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &x, &y);
            ClickAt(x, y, Qt::RightButton);
        } else {
            FAIL() << name.toStdString();
        }
    }
    bool Highlighted(const QString& name) const
    {
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (m_doc->m_draft.GetNameAt(row) == name)
                return m_view->IsRowHighlighted(row);
        ADD_FAILURE() << name.toStdString();
        return false;
    }
    CICMaster* Master() const { return m_doc->m_interpreter.GetActiveMaster(); }
    QString Messages() const { return Shown().join(QLatin1Char('\n')); }
    // An operator from its palette: Alt and the palette's digit, the name
    // typed into its search box, Enter. The palette keys answer only while
    // the master starts by itself.
    void StartFromPalette(ModalSteps& steps, Qt::Key digit, const QString& name)
    {
        m_params->m_bAutoStartMaster = 1;
        steps.Answer<vuredaruzaz::CDlgOperators>([name](vuredaruzaz::CDlgOperators* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            Type(dialog->LocateEdit(), name);
            dialog->Grid()->setFocus();
            QTest::keyClick(dialog->Grid(), Qt::Key_Return);
        });
        // The window in front again after a dialog closed.
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        QTest::keyClick(Input(), digit, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    // The operator of that name from the palette of all operators, the
    // main window in front again.
    void StartOperator(ModalSteps& steps, const char* name, int id)
    {
        StartFromPalette(steps, Qt::Key_0, QString::fromUtf8(name));
        ASSERT_NE(Master(), nullptr);
        ASSERT_EQ(Master()->GetOperatorId(), id);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }

    CICDraftView* m_view = nullptr;
};

// "Плавность" repeats a line and its count of points: stepping back over a
// count asks for that count again with it on the input line, once more
// over the line asks for the line, no longer shown as picked, and the row
// comes out as given.
TEST_F(MastersAgainTest, StepBackInARepeatedGroupAsksForTheOperandTakenBack)
{
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
          {1111, QStringLiteral("B - 600 0")},   {1111, QStringLiteral("C - 600 600")},
          {1002, QStringLiteral("бс1 A B")},     {1002, QStringLiteral("бс2 B C")},
          {0, QString()}});
    const int line = m_doc->m_algorithm.GetCurrentLine();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1067);
        ASSERT_NE(Master(), nullptr);
        const QString linePrompt = m_app->GetInputPrompt();
        Pick(QStringLiteral("бс1"));
        const QString countPrompt = m_app->GetInputPrompt();
        ASSERT_NE(countPrompt, linePrompt);
        Answer(QStringLiteral("6"));
        EXPECT_EQ(m_app->GetInputPrompt(), linePrompt);
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), countPrompt);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("6"));
        EXPECT_TRUE(Highlighted(QStringLiteral("бс1")));
        // The line taken back is no longer shown as picked.
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), linePrompt);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("бс1"));
        EXPECT_FALSE(Highlighted(QStringLiteral("бс1")));
        QTest::keyClick(Input(), Qt::Key_Return);
        Answer(QStringLiteral("6"));
        StepBack();
        Answer(QStringLiteral("2"));
        EXPECT_EQ(m_app->GetInputPrompt(), linePrompt);
        Pick(QStringLiteral("бс2"));
        Answer(QStringLiteral("3"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1067);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("бс1 2 бс2 3"));
        m_doc->m_algorithm.SetCurrentLine(line);
    }
}

// A pick the master refuses leaves nothing highlighted after its message;
// the picks it takes stay highlighted while it runs.
TEST_F(MastersAgainTest, ARefusedPickIsNotLeftHighlighted)
{
    DrawTriangle();
    // "Прогнуть": a line where a point is asked for.
    m_app->StartOperatorMaster(1066);
    ASSERT_NE(Master(), nullptr);
    for (const char* answer : {"л1", "3", "0.5", "0.5"})
        Answer(QString::fromUtf8(answer));
    ASSERT_EQ(Master()->GetPickMode(), 8) << m_app->GetInputPrompt().toStdString();
    Pick(QStringLiteral("лбс"));
    EXPECT_EQ(Messages(), kv::FormatStr(5005, QStringLiteral("лбс")));
    EXPECT_FALSE(Highlighted(QStringLiteral("лбс")));
    Pick(QStringLiteral("A"));
    EXPECT_TRUE(Highlighted(QStringLiteral("A")));
    // Refused twice over the same object, the earlier pick keeps its own.
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("лбс"));
    EXPECT_FALSE(Highlighted(QStringLiteral("лбс")));
    EXPECT_TRUE(Highlighted(QStringLiteral("A")));
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);

    // "Долевая линия": a piece where a point inside it is asked for.
    kv::CurrentRecordingService()->Clear();
    m_app->StartOperatorMaster(1037);
    ASSERT_NE(Master(), nullptr);
    ClickAt(500, 0, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Messages(), kv::FormatStr(5005, QStringLiteral("Т")));
    EXPECT_FALSE(Highlighted(QStringLiteral("Т")));
    Pick(QStringLiteral("M"));
    EXPECT_TRUE(Highlighted(QStringLiteral("M")));
    QTest::keyClick(Input(), Qt::Key_Escape);
}

// The measurement sheet of the document from the tool bar: "Добавить
// новую" starts the report-variable master, whose end brings the sheet of
// that report back once, offering "Добавить новую" again; every later press
// offers it too, on its own document's report.
TEST_F(MastersAgainTest, SheetAfterAReportVariableOffersAddingAgain)
{
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    auto* model = &m_doc->m_model;
    model->EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_doc));
    model->AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(QStringLiteral("Спецификация"));
    m_doc->m_nCurrentMeasureReport = 1;
    CMainFrame* frame = m_app->MainFrame();
    QAction* sheet = frame->Action(33029);
    ASSERT_NE(sheet, nullptr);
    QWidget* button = nullptr;
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        if (bar->widgetForAction(sheet) != nullptr)
            button = bar->widgetForAction(sheet);
    ASSERT_NE(button, nullptr);

    struct Seen
    {
        int document = -1;
        bool offered = false;
        int rows = 0;
    };
    QList<Seen> seen;
    ModalSteps steps;
    // The sheet as shown; "Добавить новую" pressed when asked.
    auto answer = [&](bool addNew) {
        steps.Answer<CDlgMeasureReport>([&seen, addNew](CDlgMeasureReport* d) {
            seen.append({d->m_nDocument, d->Button(211) != nullptr, d->m_pTable->GetNumRecords()});
            if (addNew && d->Button(211) != nullptr)
                QTest::mouseClick(d->Button(211), Qt::LeftButton);
        });
    };
    auto press = [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    };

    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        seen.clear();
        answer(true);
        press();
        ASSERT_NE(Master(), nullptr);
        answer(false);
        if (use == 0) {
            // The variable written and run: its row joins report 1.
            for (const QString& text : {QStringLiteral("Ш"), QStringLiteral("12"), QStringLiteral("Ширина")})
                if (Master() != nullptr)
                    Answer(text);
            if (Master() != nullptr)
                QTest::keyClick(Input(), Qt::Key_F10);
        } else {
            // Cancelled, the sheet still comes back.
            QTest::keyClick(Input(), Qt::Key_Escape);
        }
        EXPECT_EQ(Master(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.size() == 2; })) << seen.size();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(seen[0].document, 1);
        EXPECT_TRUE(seen[0].offered);
        EXPECT_EQ(seen[1].document, 1);
        EXPECT_TRUE(seen[1].offered);
        EXPECT_EQ(seen[1].rows, 1);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
    EXPECT_EQ(model->GetDocument(1)->GetText(0, CICMeasureReport::fldDef), QStringLiteral("Ш"));

    // Another document, with one report: its own sheet, offering again.
    CVuredaruzazDoc* other = m_app->NewDocument();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(m_app->GetActiveDoc(), other);
    seen.clear();
    answer(false);
    press();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].document, 0);
    EXPECT_TRUE(seen[0].offered);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

} // namespace

namespace {

// Ctrl+W while a broken line waits for its vector: the mode list, wide
// enough for both entries; the chosen mode stays for the next use.
TEST_F(MastersAgainTest, VectorModeListShowsBothEntriesWhole)
{
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")}, {0, QString()}});
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1182);
        Pick(QStringLiteral("A"));
        ASSERT_NE(Master(), nullptr);
        ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterVector"))) << m_app->GetInputPrompt().toStdString();
        int width = 0;
        QStringList cut;
        ModalSteps steps;
        steps.Answer<CICDlgStrListValue>([&](CICDlgStrListValue* d) {
            width = d->width();
            QListWidget* list = d->List();
            for (int i = 0; i < list->count(); ++i)
                if (list->fontMetrics().horizontalAdvance(list->item(i)->text()) > list->viewport()->width())
                    cut << list->item(i)->text();
            list->setCurrentRow(use == 0 ? 0 : 1);
            d->accept();
        });
        // Enabled on idle, as the menus show it; the window in front again
        // after the last list.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_app->MainFrame()->Action(33009)->isEnabled(); }));
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        QTest::keyClick(Input(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(width, 550);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(use == 0 ? 17548 : 17553));
        QTest::keyClick(Input(), Qt::Key_Escape);
        if (Master() != nullptr)
            QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
}

} // namespace

namespace {

// The notch, grain and pin masters after their first point: the next
// question stands on the input line, below the row so far echoed (the
// notches master says its points, the piece being no input of it);
// stepping back asks for the point again (the notches master says its
// name alone once) and leaves no mark.
TEST_F(MastersAgainTest, PiecePointMastersAskOnAfterTheFirstPoint)
{
    m_params->m_bShowCurrentOperator = 1;
    DrawTriangle();
    struct Case
    {
        int id;
        const char* point;
        QString prompt;
        const char* echo;
    };
    const Case cases[] = {
        {1038, "N", kv::LoadStr(16479) + QLatin1Char(':'), "Надсечки N"},
        {1037, "M", QStringLiteral("Укажите конец долевой линии:"), "Долевая линия Т M"},
        {1065, "M", QString(), "Наколы Т M"},
    };
    for (int use = 0; use < 2; ++use)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.echo);
            m_app->StartOperatorMaster(c.id);
            ASSERT_NE(Master(), nullptr);
            const QString first = m_app->GetInputPrompt();
            Pick(QString::fromUtf8(c.point));
            ASSERT_NE(Master(), nullptr) << Messages().toStdString();
            EXPECT_EQ(m_app->GetInputPrompt(), c.prompt.isEmpty() ? first : c.prompt);
            const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
            EXPECT_EQ(lines.value(lines.size() - 1), QString::fromUtf8(c.echo));
            // Back over the point: asked for again, no mark left of it.
            StepBack();
            if (c.id == 1038) {
                // The window keeps its last lines: the echo of the point
                // right above the step back's own.
                const QStringList back = m_app->MainFrame()->OutputBar()->GetLines();
                EXPECT_EQ(back.mid(back.size() - 2), (QStringList{lines.last(), QStringLiteral("Надсечки")}));
            }
            EXPECT_EQ(m_app->GetInputPrompt(), first);
            EXPECT_EQ(m_app->GetInputText(), QString::fromUtf8(c.point));
            const auto* master = dynamic_cast<const CICMasterBase*>(Master());
            ASSERT_NE(master, nullptr);
            EXPECT_TRUE(master->GetTempObjects().empty());
            QTest::keyClick(Input(), Qt::Key_Escape);
            EXPECT_EQ(Master(), nullptr);
        }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

} // namespace

namespace {

// "Модуль" from the palette of the algorithm's structure, twice with the
// same module: each call brings the module's marked formulas between its
// two marker rows, also when the module is already known to the document
// (the first call ran it). The second time they arrive as comments and the
// document's own are marked.
TEST_F(MastersAgainTest, ModuleCallBringsItsFormulasEveryTime)
{
    CVuredaruzazDoc* module = m_app->NewDocument();
    ASSERT_NE(module, nullptr);
    SetRows(module->m_algorithm, {{1030, QString()}, {0, QString()}});
    for (const auto& [def, formula] : {std::pair{"Пт", "1"}, std::pair{"Пб", "2"}, std::pair{"Пх", "3"}})
        module->m_formulas.AppendFormula(QString(), QString::fromUtf8(def), QString::fromUtf8(formula));
    // Two of its three formulas marked to go with it.
    for (int row = 0; row < module->m_formulas.GetNumRecords(); ++row)
        if (module->m_formulas.GetText(row, CICFormulas::fldDef) != QStringLiteral("Пх"))
            module->m_formulas.SelectRecord(row);
    const QString path = AlgPath(QStringLiteral("Mod.cnstr"));
    QFile::remove(path);
    ASSERT_TRUE(module->SaveAs(path));
    ASSERT_TRUE(m_app->CloseActiveDocument());
    ASSERT_EQ(m_app->GetActiveDoc(), m_doc);
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});

    CICFormulas& formulas = m_doc->m_formulas;
    auto rows = [&formulas] { return FormulaRows(formulas); };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ModalSteps steps;
        // The palette's master asks for the module's file at once.
        steps.Answer<QFileDialog>([path](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        StartFromPalette(steps, Qt::Key_6, QStringLiteral("Модуль"));
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("\\Mod"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
    const QString begin = QStringLiteral("\\Mod  ") + kv::LoadStr(3160);
    const QString end = QStringLiteral("\\Mod  ") + kv::LoadStr(3161);
    EXPECT_EQ(rows(), (QStringList{begin, QStringLiteral("Пт*"), QStringLiteral("Пб*"), end, begin,
                                   QStringLiteral("$Пт"), QStringLiteral("$Пб"), end}));
}

// "Наметка стежки" asks for its operands up to the layout type and then
// writes its row, which runs; the operands after it are never asked.
TEST_F(MastersAgainTest, StitchLinesAreWrittenAfterTheLayoutType)
{
    m_params->m_bSkipExtraTemplates = 0;
    Draw({{1000, QStringLiteral("Л 2000 2000")},  {1111, QStringLiteral("A - 0 0")},
          {1111, QStringLiteral("C - 0 300")},    {1111, QStringLiteral("F - 1200 0")},
          {1111, QStringLiteral("G - 1200 300")}, {1002, QStringLiteral("s A C")},
          {1111, QStringLiteral("K1 - -100 50")}, {1111, QStringLiteral("K2 - 1000 50")},
          {1111, QStringLiteral("K3 - 1000 250")}, {1111, QStringLiteral("K4 - -100 250")},
          {1002, QStringLiteral("k12 K1 K2")},    {1002, QStringLiteral("k23 K2 K3")},
          {1002, QStringLiteral("k34 K3 K4")},    {1002, QStringLiteral("k41 K4 K1")},
          {1026, QStringLiteral("Р K1 k12 K2 k23 K3 k34 K4 k41")}, {0, QString()}});
    for (const char* name : {"т", "у"}) {
        SCOPED_TRACE(name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1178);
        ASSERT_NE(Master(), nullptr);
        const QStringList answers = {QString::fromUtf8(name), "s", "A", "-", "F", "-5", "C", "-", "G", "-3",
                                     QStringLiteral("Р"), "10", "0"};
        for (const QString& answer : answers) {
            ASSERT_NE(Master(), nullptr) << answer.toStdString();
            EXPECT_NE(m_app->GetInputPrompt(), QStringLiteral(":"));
            Answer(answer);
        }
        EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1178);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), answers.join(QLatin1Char(' ')));
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

// "Копия детали" of one piece twice: the template offered each time names
// the copy's points and lines with names that are free, though the piece's
// point A and a point Aб lie side by side as in the sample.
TEST_F(MastersAgainTest, CopyOfAPieceIsOfferedATemplateWithFreeNames)
{
    m_params->m_bSkipExtraTemplates = 0;
    DrawTriangle({{1111, QStringLiteral("Aб - 1500 1500")}});
    QStringList offered;
    for (const char* copy : {"Т1", "Т2"}) {
        SCOPED_TRACE(copy);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ModalSteps steps;
        StartFromPalette(steps, Qt::Key_5, QStringLiteral("Копия детали"));
        ASSERT_NE(Master(), nullptr);
        ASSERT_EQ(Master()->GetOperatorId(), 1051);
        Answer(QString::fromUtf8(copy));
        Answer(QStringLiteral("Т"));
        offered << m_app->GetInputText();
        QTest::keyClick(Input(), Qt::Key_Return);
        Answer(QStringLiteral("0"));
        Answer(QStringLiteral("-1500"));
        QTest::keyClick(Input(), Qt::Key_Return);
        EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_NE(m_doc->m_draft.FindObject(QString::fromUtf8(copy)), nullptr);
    }
    ASSERT_EQ(offered.size(), 2);
    EXPECT_NE(offered[0], offered[1]);
    EXPECT_NE(offered[1], QStringLiteral("б"));
}

// The copy masters leave a taken name to the copy itself: "Копия детали"
// named after an object that is there takes the name and the piece, the
// row is written and fails when it runs with "Геометрический объект уже
// существует.", the draft as before it; twice. "Скопировать деталь" with a
// taken name given last fails alike; its empty answer moves the piece.
TEST_F(MastersAgainTest, CopyOfAPieceUnderATakenNameFailsWhenItRuns)
{
    m_params->m_bSkipExtraTemplates = 0;
    DrawTriangle();
    CICAlgorithm& alg = m_doc->m_algorithm;
    const auto copy = [&](int id, const QStringList& inputs) {
        const int line = alg.GetCurrentLine();
        const int rows = alg.GetNumRecords();
        m_app->StartOperatorMaster(id);
        ASSERT_NE(Master(), nullptr);
        for (const QString& input : inputs) {
            ASSERT_NE(Master(), nullptr) << input.toStdString();
            if (input == QStringLiteral("offered"))
                QTest::keyClick(Input(), Qt::Key_Return);   // the template offered
            else
                Answer(input);
            ASSERT_TRUE(Messages().isEmpty() || Master() == nullptr) << Messages().toStdString();
        }
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(alg.GetNumRecords(), rows + 1);
        EXPECT_EQ(alg.GetOperatorIdAt(line), id);
        EXPECT_EQ(alg.GetCurrentLine(), line);
        EXPECT_TRUE(Messages().contains(kv::LoadStr(5008))) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const CICDraftObject* taken = m_doc->m_draft.FindObject(QStringLiteral("A"));
        ASSERT_NE(taken, nullptr);
        copy(1051, {QStringLiteral("A"), QStringLiteral("Т"), QStringLiteral("offered"), QStringLiteral("0"),
                    QStringLiteral("-1500"), QString()});
        EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("A")), taken);
        EXPECT_TRUE(m_doc->m_draft.FindObject(QStringLiteral("Т"))->IsDetal());
    }
    copy(1174, {QStringLiteral("Т"), QStringLiteral("offered"), QStringLiteral("0"), QStringLiteral("1500"),
                QStringLiteral("A")});
    const int line = alg.GetCurrentLine();
    m_app->StartOperatorMaster(1174);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("Т"));
    QTest::keyClick(Input(), Qt::Key_Return);   // the template offered
    Answer(QStringLiteral("0"));
    Answer(QStringLiteral("1500"));
    Answer(QString());
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

// "Ломаная" back at its own vector prompt, out of the vector helper: a
// vector of a number and a point, V(10;B), is refused there as the helper
// refuses it, the point being no variable, and is not taken. Twice.
TEST_F(MastersAgainTest, BrokenLineRefusesAVectorOfANumberAndAPoint)
{
    DrawTriangle();
    m_app->StartOperatorMaster(1182);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("A"));
    ASSERT_NE(Master(), nullptr);
    ASSERT_FALSE(Master()->IsOperatorMaster()) << "the vector helper";
    StepBack();
    ASSERT_NE(Master(), nullptr);
    ASSERT_TRUE(Master()->IsOperatorMaster());
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("V(10;B)"));
        EXPECT_TRUE(Messages().contains(kv::LoadStr(5106))) << Messages().toStdString();
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(dynamic_cast<const CICMasterBase*>(Master())->GetInputCount(), 1);
    }
    QTest::keyClick(Input(), Qt::Key_Escape);
}

// "Шов" refuses a first point that lies on no piece's border with its
// message and keeps asking for the point: without a piece the row could
// not run. A point of the border is taken.
TEST_F(MastersAgainTest, SeamRefusesAFirstPointOffTheBorders)
{
    m_params->m_bSkipExtraTemplates = 0;
    m_params->m_dwOptions2 &= ~uint32_t(kv::opt::SEAM_ALLOWANCES_IN_WINDOW);
    DrawTriangle();
    m_app->StartOperatorMaster(1063);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("ш"));
    Answer(QStringLiteral("1"));
    const QString pointPrompt = m_app->GetInputPrompt();
    Pick(QStringLiteral("M"));
    EXPECT_EQ(Messages(), kv::FormatStr(16968, QStringLiteral("M")));
    EXPECT_EQ(m_app->GetInputPrompt(), pointPrompt);
    ASSERT_NE(Master(), nullptr);
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("A"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    const auto* master = dynamic_cast<const CICMasterBase*>(Master());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetInputs().mid(0, 4),
              (QStringList{QStringLiteral("Т"), QStringLiteral("ш"), QStringLiteral("1"), QStringLiteral("A")}));
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);
}

// "Шов" whose walk ends at a point other than its first: the preview says
// so and F10 writes no row, also when asked again; a walk taken on back to
// its first point is written.
TEST_F(MastersAgainTest, SeamWalkEndingAwayFromItsStartIsNotWritten)
{
    m_params->m_bSkipExtraTemplates = 0;
    m_params->m_dwOptions2 &= ~uint32_t(kv::opt::SEAM_ALLOWANCES_IN_WINDOW);
    DrawTriangle();
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1063);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("ш"));
    Answer(QStringLiteral("0"));
    Pick(QStringLiteral("A"));
    Answer(QStringLiteral("10"));
    Pick(QStringLiteral("B"));
    Answer(QStringLiteral("10"));
    Pick(QStringLiteral("C"));
    const QString open = kv::FormatStr(5214, QStringLiteral("C"), QStringLiteral("A"));
    for (int time = 0; time < 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_TRUE(Messages().contains(open)) << time << " " << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows) << time;
        ASSERT_NE(Master(), nullptr) << time;
    }
    kv::CurrentRecordingService()->Clear();
    Answer(QStringLiteral("10"));
    Pick(QStringLiteral("A"));
    QTest::keyClick(Input(), Qt::Key_F10);
    EXPECT_FALSE(Messages().contains(open)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows + 1);
    EXPECT_EQ(Master(), nullptr);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("Aш")), nullptr);
}

// "Изменить контур" whose chain so far ends at a point of no contour, then
// on the piece's marking line: the preview says so and F10 writes no row;
// taken on to a point of the outline the row is written.
TEST_F(MastersAgainTest, ChangedContourEndingOnAnotherContourIsNotWritten)
{
    DrawTriangle({{1111, QStringLiteral("K - 600 -300")},
                  {1111, QStringLiteral("K2 - 900 -300")},
                  {1002, QStringLiteral("ak A K")},
                  {1002, QStringLiteral("kk K K2")},
                  {1002, QStringLiteral("kb K B")},
                  {1064, QStringLiteral("Т 0 K kk K2")},
                  {1111, QStringLiteral("W - 300 -600")},
                  {1002, QStringLiteral("aw A W")},
                  {1002, QStringLiteral("wk W K")}});
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1080);
    ASSERT_NE(Master(), nullptr);
    Pick(QStringLiteral("A"));
    Pick(QStringLiteral("aw"));
    Pick(QStringLiteral("W"));
    const auto* master = dynamic_cast<const CICMasterBase*>(Master());
    ASSERT_NE(master, nullptr);
    // Ending at a point of no contour.
    const QString nowhere = kv::FormatStr(5212, QStringLiteral("W"), QStringLiteral("Т"));
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(Input(), Qt::Key_F10);
    EXPECT_TRUE(Messages().contains(nowhere)) << Messages().toStdString() << " " << master->GetInputs().join(' ').toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    ASSERT_NE(Master(), nullptr);
    Pick(QStringLiteral("wk"));
    Pick(QStringLiteral("K"));
    const QString elsewhere = kv::FormatStr(5213, QStringLiteral("K"), QStringLiteral("A"));
    for (int time = 0; time < 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_TRUE(Messages().contains(elsewhere))
            << time << " " << Messages().toStdString() << " " << master->GetInputs().join(' ').toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows) << time;
        ASSERT_NE(Master(), nullptr) << time;
    }
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("kb"));
    Pick(QStringLiteral("B"));
    QTest::keyClick(Input(), Qt::Key_F10);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows + 1);
    EXPECT_EQ(Master(), nullptr);
    auto* piece = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("Т")));
    ASSERT_NE(piece, nullptr);
    auto* border = dynamic_cast<CICDetalContourDraft*>(piece->GetDetal().GetBorder());
    ASSERT_NE(border, nullptr);
    EXPECT_GE(border->FindPointRecordIndex(m_doc->m_draft.FindObject(QStringLiteral("K"))->GetRecord()), 0);
}

// With "Задавать имя новой точки или линии отдельным окном" the name of a
// new point is asked in its own window, which offers the name the master
// suggests: OK takes the name typed there, Cancel leaves the suggestion on
// the input line for Enter. Each time the master starts.
TEST_F(MastersAgainTest, NewPointNameIsAskedInItsOwnWindow)
{
    m_params->m_bSkipNameInMaster = 0;
    kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::NEW_OBJECT_NAME_IN_WINDOW, 1);
    DrawTriangle();
    for (const char* name : {"Р1", "", "Р3"}) {
        SCOPED_TRACE(name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        const QString suggested = m_doc->m_draft.NewPointName(1);
        QString offered, caption;
        ModalSteps steps;
        steps.Answer<CICDlgStrValue>([&offered, &caption, name](CICDlgStrValue* d) {
            offered = d->Edit()->text();
            caption = d->windowTitle();
            if (*name == 0) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            d->Edit()->selectAll();
            Type(d->Edit(), QString::fromUtf8(name));
            QTest::keyClick(d->Edit(), Qt::Key_Return);
        });
        StartFromPalette(steps, Qt::Key_2, QStringLiteral("Точка"));
        ASSERT_NE(Master(), nullptr);
        ASSERT_EQ(Master()->GetOperatorId(), 1111);
        EXPECT_EQ(offered, suggested);
        EXPECT_TRUE(caption.startsWith(QStringLiteral("Введите имя новой точки"))) << caption.toStdString();
        if (*name == 0) {
            EXPECT_EQ(m_app->GetInputText(), suggested);
            QTest::keyClick(Input(), Qt::Key_Return);
        }
        for (const char* answer : {"A", "10", "20"})
            Answer(QString::fromUtf8(answer));
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line),
                  (*name == 0 ? suggested : QString::fromUtf8(name)) + QStringLiteral(" A 10 20"));
    }
    kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::NEW_OBJECT_NAME_IN_WINDOW, 0);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

} // namespace

namespace {

// "Деталь" through its master, twice: the chain picked in the view, Enter
// after the last line writes the row, which runs and stores the piece over
// the picked records; "Класс" typed after it gives both pieces the class.
TEST_F(MastersAgainTest, PieceMadeThroughItsMasterTwice)
{
    m_params->m_bSkipNameInMaster = 0;
    DrawTriangle();
    for (const char* name : {"Д2", "Д3"}) {
        SCOPED_TRACE(name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ASSERT_NO_FATAL_FAILURE(PieceMasterOnTheTriangle(QString::fromUtf8(name)));
        ASSERT_NE(Master(), nullptr) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_Return);
        EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line).trimmed(), QString::fromUtf8(name) + QStringLiteral(" A л1 B лбс C ca"));
        auto* piece = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QString::fromUtf8(name)));
        ASSERT_NE(piece, nullptr);
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->GetPointRecordCount(), 3);
        EXPECT_EQ(border->GetLineCount(), 3);
    }
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1043);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("верх"));
    Answer(QStringLiteral("Д2"));
    Answer(QStringLiteral("Д3"));
    QTest::keyClick(Input(), Qt::Key_Return);
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    for (const char* name : {"Д2", "Д3"}) {
        auto* piece = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QString::fromUtf8(name)));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetDetal().GetInfo().m_strClass, QStringLiteral("верх")) << name;
    }
}

// The first point given again after the last line closes the chain: picked,
// it ends the master at once; typed, F10 ends it. Either way the row keeps
// the outline without the repeated point, and gives the piece the same lines
// and outline as the typed row that names the first point again.
TEST_F(MastersAgainTest, PieceMasterEndsOnTheFirstPointAgain)
{
    m_params->m_bSkipNameInMaster = 0;
    DrawTriangle({{1026, QStringLiteral("Т2 A л1 B лбс C ca A")}});
    const auto piece = [this](const char* name) {
        return dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QString::fromUtf8(name)));
    };
    const auto border = [&](const char* name) {
        CICDetalDraft* p = piece(name);
        return p != nullptr ? dynamic_cast<const CICDetalContourDraft*>(p->GetDetal().GetBorder()) : nullptr;
    };
    ASSERT_NE(border("Т2"), nullptr) << Messages().toStdString();
    ASSERT_EQ(border("Т2")->GetPointRecordCount(), 4);
    double typedArea = 0.0;
    ASSERT_TRUE(piece("Т2")->GetBorderArea(&typedArea));
    for (const char* name : {"Д2", "Д3"}) {
        SCOPED_TRACE(name);
        kv::CurrentRecordingService()->Clear();
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ASSERT_NO_FATAL_FAILURE(PieceMasterOnTheTriangle(QString::fromUtf8(name)));
        if (QString::fromUtf8(name) == QStringLiteral("Д2")) {
            Pick(QStringLiteral("A"));
        } else {
            Type(Input(), QStringLiteral("A"));
            QTest::keyClick(Input(), Qt::Key_F10);
        }
        EXPECT_EQ(Master(), nullptr) << Messages().toStdString();
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line).trimmed(),
                  QString::fromUtf8(name) + QStringLiteral(" A л1 B лбс C ca"));
        const CICDetalContourDraft* made = border(name);
        const CICDetalContourDraft* typed = border("Т2");
        ASSERT_NE(made, nullptr);
        ASSERT_NE(typed, nullptr);
        ASSERT_EQ(made->GetLineCount(), typed->GetLineCount());
        for (int i = 0; i < made->GetLineCount(); ++i) {
            EXPECT_EQ(made->GetLineRecord(i), typed->GetLineRecord(i)) << i;
            EXPECT_EQ(made->GetPointRecord(i), typed->GetPointRecord(i)) << i;
            EXPECT_NEAR(made->GetLineStartParam(i), typed->GetLineStartParam(i), 1e-9) << i;
            EXPECT_NEAR(made->GetLineEndParam(i), typed->GetLineEndParam(i), 1e-9) << i;
        }
        double area = 0.0;
        ASSERT_TRUE(piece(name)->GetBorderArea(&area));
        EXPECT_NEAR(area, typedArea, 1e-6);
    }
}

// An outline whose last line misses its first point is refused by the
// "Деталь" master with the message a run would keep; closing it writes the
// row, which runs without that message.
TEST_F(MastersAgainTest, PieceMasterRefusesAnOpenOutline)
{
    m_params->m_bSkipNameInMaster = 0;
    DrawTriangle();
    const QString open = kv::FormatStr(5208, QStringLiteral("лбс"), QStringLiteral("A"));
    for (const char* name : {"Д2", "Д3"}) {
        SCOPED_TRACE(name);
        kv::CurrentRecordingService()->Clear();
        const int rows = m_doc->m_algorithm.GetNumRecords();
        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1026);
        ASSERT_NE(Master(), nullptr);
        Answer(QString::fromUtf8(name));
        for (const char* pick : {"A", "л1", "B", "лбс"})
            Pick(QString::fromUtf8(pick));
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_NE(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        EXPECT_TRUE(Messages().contains(open)) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
        for (const char* pick : {"C", "ca"})
            Pick(QString::fromUtf8(pick));
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Master(), nullptr);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_NE(m_doc->m_draft.FindObject(QString::fromUtf8(name)), nullptr);
    }
}

// The run keeps one non-fatal message: a closed piece after an open one
// empties it, a second open piece replaces it; the same on a second run.
TEST_F(MastersAgainTest, RunKeepsOnlyTheLastPiecesVerdict)
{
    const std::vector<std::pair<int, QString>> open = {{1111, QStringLiteral("X - 500 1500")},
                                                       {1002, QStringLiteral("cx C X")},
                                                       {1026, QStringLiteral("О1 A л1 B лбс C cx")}};
    const QString missed = kv::FormatStr(5208, QStringLiteral("cx"), QStringLiteral("A"));
    const QString missed2 = kv::FormatStr(5208, QStringLiteral("лбс"), QStringLiteral("A"));
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> rows;
        QStringList shown;
    };
    const Case cases[] = {
        {"open then closed", {{1026, QStringLiteral("З A л1 B лбс C ca")}}, {}},
        {"open twice", {{1026, QStringLiteral("О2 A л1 B лбс")}}, {missed2}},
        {"open alone", {}, {missed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, QString>> rows = open;
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        DrawTriangle(rows);
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor([this] { return !m_doc->m_interpreter.IsRunning(); }));
            ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("О1")), nullptr) << Messages().toStdString();
            QStringList verdicts;
            for (const QString& text : Shown())
                if (text.contains(kv::LoadStr(5208).section(QLatin1Char('%'), 0, 0)))
                    verdicts.append(text.section(QLatin1Char('\n'), 1));
            EXPECT_EQ(verdicts, c.shown) << Messages().toStdString();
        }
    }
}

// Operators whose repeated group of objects follows mandatory operands,
// started from the palette of all operators: after one object F10 or an
// empty Enter writes the row as it would be typed, and it runs; before
// the first object F10 refuses, also after stepping back over it.
TEST_F(MastersAgainTest, RepeatedObjectsAfterMandatoryOperandsEndWithF10OrEmptyEnter)
{
    struct Case
    {
        const char* name;
        int id;
        QStringList head;       // typed before the objects
        int group;              // the answer of head that the group starts with
        QStringList objects;    // picked
        bool byF10;             // else an empty Enter
        const char* row;
    };
    const Case cases[] = {
        // The piece is found from the first point of a round.
        {"Совмещения", 1070, {"1"}, 0, {"M", "N"}, true, "Т 1 M N"},
        {"Купон", 1136, {"1", "1"}, 2, {"M"}, false, "1 1 Т M"},
        {"Сдвинуть", 1158, {"100", "0", "0"}, 3, {"M", "N"}, true, "100 0 0 M N"},
        {"Сдвиг", 1022, {"100", "0"}, 2, {"M", "N"}, false, "100 0 M N"},
        {"Вращение", 1024, {"A", "90"}, 2, {"M"}, true, "A 90 M"},
        {"Отразить", 1157, {"лбс", "0"}, 2, {"M"}, false, "лбс 0 M"},
        {"ДолевыеУ", 1118, {"90"}, 1, {"Т"}, true, "90 Т"},
        {"Вращение2", 1044, {"A", "45", "ж"}, 3, {"M"}, false, "A 45 ж M"},
        // Directions from their own masters.
        {"Повернуть", 1156, {"A", "[+]", "90", "0"}, 4, {"M"}, true, "A [+] 90 0 M"},
        {"Сдвинуть по линии", 1160, {"л1", "A", "[+]", "50", "0"}, 5, {"M"}, false, "л1 A [+] 50 0 M"},
    };
    m_params->m_bSkipExtraTemplates = 0;
    DrawTriangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ModalSteps steps;
        ASSERT_NO_FATAL_FAILURE(StartOperator(steps, c.name, c.id));
        QString groupPrompt;
        for (int i = 0; i <= int(c.head.size()); ++i) {
            if (i == c.group)
                groupPrompt = m_app->GetInputPrompt();
            if (i < int(c.head.size()))
                Answer(c.head[i]);
        }
        // No object yet: nothing to write.
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Messages(), kv::LoadStr(5216));
        kv::CurrentRecordingService()->Clear();
        ASSERT_NE(Master(), nullptr);
        for (const QString& object : c.objects) {
            if (m_doc->m_draft.FindObject(object)->IsDetal())
                Answer(object);
            else
                Pick(object);
            ASSERT_NE(Master(), nullptr) << Messages().toStdString();
        }
        EXPECT_EQ(m_app->GetInputPrompt(), groupPrompt);
        if (c.byF10) {
            QTest::keyClick(Input(), Qt::Key_F10);
        } else {
            Answer(QString());
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), c.id);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QString::fromUtf8(c.row));
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
    // The rows do what the same rows typed do.
    const auto at = [this](const char* name) {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QString::fromUtf8(name))->GetGeom());
        return p != nullptr ? QPointF(p->x, p->y) : QPointF(-1e9, -1e9);
    };
    const QPointF m = at("M"), n = at("N");
    EXPECT_NE(m, QPointF(50000, 20000));
    std::vector<std::pair<int, QString>> typed;
    for (const Case& c : cases)
        typed.push_back({c.id, QString::fromUtf8(c.row)});
    DrawTriangle(typed);
    EXPECT_EQ(at("M"), m);
    EXPECT_EQ(at("N"), n);
}

} // namespace

namespace {

// "Сдвинуть" with its repeat flag switched on at the status bar: stepping
// back over the only object leaves nothing to write, over the second
// writes the first; each row starts the master again, and Esc ends it.
TEST_F(MastersAgainTest, RepeatedMoveStepsBackOverItsObjects)
{
    DrawTriangle();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    ModalSteps steps;
    ASSERT_NO_FATAL_FAILURE(StartOperator(steps, "Сдвинуть", 1158));
    QTest::mouseClick(m_app->MainFrame()->Pane(1), Qt::LeftButton);
    ASSERT_EQ(Master()->GetCyclic(), 1);
    const QString firstPrompt = m_app->GetInputPrompt();
    for (const char* answer : {"0", "-100", "0"})
        Answer(QString::fromUtf8(answer));
    const QString objectPrompt = m_app->GetInputPrompt();
    Pick(QStringLiteral("M"));
    StepBack();
    EXPECT_EQ(m_app->GetInputPrompt(), objectPrompt);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("M"));
    QTest::keyClick(Input(), Qt::Key_F10);
    EXPECT_EQ(Messages(), kv::LoadStr(5216));
    kv::CurrentRecordingService()->Clear();
    // The object stepped back over, taken again from the input line.
    QTest::keyClick(Input(), Qt::Key_Return);
    Pick(QStringLiteral("N"));
    StepBack();
    EXPECT_EQ(m_app->GetInputPrompt(), objectPrompt);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("N"));
    QTest::keyClick(Input(), Qt::Key_F10);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("0 -100 0 M"));

    // Started again by the row.
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(Master()->GetOperatorId(), 1158);
    EXPECT_EQ(Master()->GetCyclic(), 1);
    EXPECT_EQ(m_app->GetInputPrompt(), firstPrompt);
    for (const char* answer : {"0", "-100", "0"})
        Answer(QString::fromUtf8(answer));
    Pick(QStringLiteral("N"));
    Answer(QString());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    ASSERT_TRUE(RanTo(line + 1)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + 1), QStringLiteral("0 -100 0 N"));
    ASSERT_NE(Master(), nullptr);
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line + 2), 0);
}

// A group of two operands repeated, "Вращение1" (an object and its new
// name): F10 between the two is refused, after the pair it writes the row.
TEST_F(MastersAgainTest, RepeatedPairEndsOnlyAfterTheWholePair)
{
    DrawTriangle();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        ModalSteps steps;
        ASSERT_NO_FATAL_FAILURE(StartOperator(steps, "Вращение1", 1049));
        Answer(QStringLiteral("A"));
        Answer(QStringLiteral("90"));
        Pick(QStringLiteral("M"));
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Messages(), kv::LoadStr(5216));
        kv::CurrentRecordingService()->Clear();
        const QString name = use == 0 ? QStringLiteral("M2") : QStringLiteral("M3");
        Answer(name);
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        ASSERT_TRUE(RanTo(line + use)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + use), QStringLiteral("A 90 M ") + name);
        EXPECT_NE(m_doc->m_draft.FindObject(name), nullptr);
    }
}

// Objects in a group after an optional operand: an empty Enter writes the
// row as the Enter of an optional operand does, instead of looking for an
// object without a name; the row runs.
TEST_F(MastersAgainTest, EmptyEnterEndsOptionalObjects)
{
    struct Case
    {
        const char* name;
        int id;
        QStringList answers;   // the last one empty
        const char* row;
        const char* gone;      // deleted by the row, when it deletes
    };
    const Case cases[] = {
        {"Удалить", 1021, {"P", ""}, "P ", "P"},
        // The alignment points each end their own master with an empty
        // answer.
        {"Приложить", 1162, {"M", "", "N", "", "0", "0", "Q", "R", ""}, "M N 0 0 Q R ", nullptr},
    };
    m_params->m_bSkipExtraTemplates = 0;
    DrawTriangle({{1111, QStringLiteral("P - 1500 1500")}, {1111, QStringLiteral("Q - 1500 1200")},
                  {1111, QStringLiteral("R - 1600 1200")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        ModalSteps steps;
        ASSERT_NO_FATAL_FAILURE(StartOperator(steps, c.name, c.id));
        for (const QString& answer : c.answers) {
            ASSERT_NE(Master(), nullptr) << Messages().toStdString();
            Answer(answer);
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), c.id);
        // The empty answer is the row's last operand, which names nothing.
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QString::fromUtf8(c.row));
        if (c.gone != nullptr) {
            EXPECT_EQ(m_doc->m_draft.FindObject(QString::fromUtf8(c.gone)), nullptr);
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

} // namespace

namespace {

using namespace kvtest;

class SampleMastersAgainTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        ASSERT_NE(m_doc, nullptr);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
};

// Ctrl+Space on the input line completes the name typed last: the list
// opens on it, the chosen designation takes its place and what was typed
// before it stays; Отмена takes only that name away.
TEST_F(SampleMastersAgainTest, DesignationReplacesOnlyTheNameTypedLast)
{
    m_params->m_bSkipNameInMaster = 1;
    m_app->StartOperatorMaster(1111);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    const struct
    {
        const char* typed;
        bool choose;
        const char* kept;
    } cases[] = {{"Тсб 1+Д", true, "Тсб 1+"}, {"Тсб 1+Д", false, "Тсб 1+"}, {"Д", true, ""}, {"2*(Д", false, "2*("}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " " << c.choose);
        for (int guard = 0; guard < 100 && !m_app->GetInputText().isEmpty(); ++guard)
            QTest::keyClick(Input(), Qt::Key_Backspace);
        Type(Input(), QString::fromUtf8(c.typed));
        QString searched, chosen;
        m_steps->Answer<CDlgAllVars>([&, c](CDlgAllVars* list) {
            searched = list->LocateEdit()->text();
            if (!c.choose) {
                list->reject();
                return;
            }
            QTest::keyClick(list->Grid(), Qt::Key_Return);
            chosen = list->GetSelectedName();
        });
        QTest::keyPress(Input(), Qt::Key_Space, Qt::ControlModifier);
        QTest::simulateEvent(Input(), false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
        QTest::keyRelease(Input(), Qt::Key_Control);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(searched, QStringLiteral("Д"));
        EXPECT_EQ(chosen.isEmpty(), !c.choose);
        EXPECT_EQ(m_app->GetInputText(), QString::fromUtf8(c.kept) + chosen);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster()->GetClassName(), QStringLiteral("CICMasterOperator"));
    }
    QTest::keyClick(Input(), Qt::Key_Escape);
}

// A piece operator from the palette on a draft without pieces is refused
// with its reason before any master starts, each time; "Деталь" starts.
TEST_F(MastersAgainTest, PieceOperatorsWaitForAPiece)
{
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    const QString noPiece = kv::LoadStr(16981);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        ModalSteps steps;
        StartFromPalette(steps, Qt::Key_0, QStringLiteral("Надсечки"));
        EXPECT_EQ(Master(), nullptr);
        const QStringList said = m_app->MainFrame()->OutputBar()->GetLines() + Shown();
        EXPECT_FALSE(said.filter(noPiece).isEmpty()) << said.join('|').toStdString();
    }
    kv::CurrentRecordingService()->Clear();
    ModalSteps steps;
    StartOperator(steps, "Деталь", 1026);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
}

} // namespace

namespace {

using namespace kvtest;

// An operator master refuses a name of digits, makes "_" of a blank, keeps
// its step at an early F10 and a step back with nothing to take back, and
// Esc leaves "Отмена", a read-only input line and no indicator; F10 before
// any input ends it without a row; twice.
TEST_F(MastersAgainTest, OperatorMasterRefusesAndCancelsAlikeEachTime)
{
    DrawTriangle();
    m_params->m_bSkipNameInMaster = 0;
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1002);
        ASSERT_NE(Master(), nullptr);
        const auto* master = dynamic_cast<const CICMasterBase*>(Master());
        ASSERT_NE(master, nullptr);
        EXPECT_FALSE(Input()->isReadOnly());
        const QString first = m_app->GetInputPrompt();
        StepBack();
        EXPECT_EQ(Master(), master);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        EXPECT_EQ(master->GetInputCount(), 0);
        Answer(QStringLiteral("123"));
        EXPECT_EQ(Messages(), kv::FormatStr(16988, QStringLiteral("123")));
        EXPECT_EQ(master->GetInputCount(), 0);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("a b"));
        ASSERT_EQ(master->GetInputs(), QStringList{QStringLiteral("a_b")});
        const QString second = m_app->GetInputPrompt();
        const int mode = master->GetPickMode();
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Messages(), kv::LoadStr(5216));
        ASSERT_EQ(Master(), master);
        EXPECT_EQ(master->GetInputs(), QStringList{QStringLiteral("a_b")});
        EXPECT_EQ(m_app->GetInputPrompt(), second);
        EXPECT_EQ(master->GetPickMode(), mode);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("A"));
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), second);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("A"));
        EXPECT_EQ(master->GetPickMode(), mode);
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("Отмена"));
        EXPECT_TRUE(Input()->isReadOnly());
        EXPECT_FALSE(m_app->MainFrame()->IsPaneEnabled(1));
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        // F10 before any input ends the master and writes nothing.
        m_app->StartOperatorMaster(1002);
        ASSERT_NE(Master(), nullptr);
        QTest::keyClick(Input(), Qt::Key_F10);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

// "Расстояние по прямой": a name of nothing is refused and asked again; two
// points give the measurement and then the same line with dx and dy; with
// insert mode on the measurement lands in the current row's operand.
TEST_F(MastersAgainTest, DistanceRefusesNothingAndReportsTwoLines)
{
    DrawTriangle();
    const int line = m_doc->m_algorithm.GetCurrentLine() - 1;
    for (int insert = 0; insert < 2; ++insert) {
        SCOPED_TRACE(insert);
        kv::CurrentRecordingService()->Clear();
        m_doc->m_algorithm.SetCurrentLine(line);
        m_app->OnCommand(32821);
        ASSERT_NE(Master(), nullptr);
        const QString first = m_app->GetInputPrompt();
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5015, QStringLiteral("нет")));
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("A"));
        EXPECT_NE(m_app->GetInputPrompt(), first);
        Answer(QStringLiteral("B"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        ASSERT_GE(lines.size(), 2);
        const QString measured = lines.value(lines.size() - 2);
        EXPECT_TRUE(measured.contains(QRegularExpression(QStringLiteral(" = \\d+\\.\\d{6} \\S+$")))) << measured.toStdString();
        EXPECT_TRUE(lines.back().startsWith(measured + QStringLiteral(" dx = "))) << lines.back().toStdString();
        EXPECT_TRUE(lines.back().contains(QStringLiteral(" dy = "))) << lines.back().toStdString();
        if (insert == 1)
            EXPECT_NE(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("Т A л1 B лбс C ca"));
        else
            EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("Т A л1 B лбс C ca"));
        if (insert == 0)
            QTest::keyClick(Input(), Qt::Key_D, Qt::AltModifier);
    }
    QTest::keyClick(Input(), Qt::Key_D, Qt::AltModifier);
}

// "Вернуть построение": a name of nothing gives 5004 and the master waits;
// a point puts the cursor on the row that made it and runs up to it.
TEST_F(MastersAgainTest, ReturnToObjectRefusesNothingAndGoesToTheRow)
{
    DrawTriangle();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(33053);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5004, QStringLiteral("нет")));
        ASSERT_NE(Master(), nullptr);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("B"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2);
        m_app->RunActive();
    }
}

// "Вернуть построение" on a sign gives 5082 and waits; on a standard
// variable of the draft, which no row made, nothing happens and it waits;
// twice.
TEST_F(MastersAgainTest, ReturnToObjectWaitsOnSignsAndStandardVariables)
{
    kv::CurrentRecordingService()->Clear();
    DrawTriangle({{1138, QStringLiteral("н A 10 20 0 текст л1")}});
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("н")), nullptr) << Messages().toStdString();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(33053);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("н"));
        EXPECT_EQ(Messages(), kv::FormatStr(5082, QStringLiteral("н")));
        ASSERT_NE(Master(), nullptr);
        kv::CurrentRecordingService()->Clear();
        const int line = m_doc->m_algorithm.GetCurrentLine();
        Answer(QStringLiteral("$NearDistance"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
}

// The calculator: an expression it cannot work out is told and the
// calculator stays at its prompt; started with Shift held it stays open
// after each answer until Esc. Ctrl+W with no master does nothing.
TEST_F(MastersAgainTest, CalculatorStaysAfterAnErrorAndWithShift)
{
    DrawTriangle();
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();

        m_app->OnCommand(32792);
        ASSERT_NE(Master(), nullptr);
        const QString prompt = m_app->GetInputPrompt();
        Answer(QStringLiteral("2+нет"));
        EXPECT_FALSE(Messages().isEmpty());
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(m_app->GetInputPrompt(), prompt);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("2+3"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1Char('5')));

        QTest::keyPress(Input(), Qt::Key_Shift, Qt::ShiftModifier);
        m_app->OnCommand(32792);
        QTest::keyRelease(Input(), Qt::Key_Shift);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("1+1"));
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(m_app->GetInputPrompt(), prompt);
        Answer(QStringLiteral("2*3"));
        ASSERT_NE(Master(), nullptr);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
}

// "Показать типы срезов" with no master running: only the dialog and the
// chosen qualifier on the output window; button 21 is "(п;0)", the last
// two and Cancel give no qualifier; each twice.
TEST_F(MastersAgainTest, SeamCornerTypesWithoutAMasterOnlyShowTheChoice)
{
    DrawTriangle();
    const int count = m_doc->m_algorithm.GetNumRecords();
    const struct
    {
        int button;   // 0: Cancel
        const char* shown;
    } cases[] = {{1168, "(п;0)"}, {1148, "(c;0)"}, {1173, ""}, {1174, ""}, {0, ""}};
    for (int use = 0; use < 2; ++use)
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << use << " " << c.button);
            kv::CurrentRecordingService()->Clear();
            const QStringList before = m_app->MainFrame()->OutputBar()->GetLines();
            ModalSteps steps;
            steps.Answer<CDlgSeamAngles>([c](CDlgSeamAngles* d) {
                if (c.button == 0)
                    d->reject();
                else
                    QTest::mouseClick(d->Button(c.button), Qt::LeftButton);
            });
            m_app->OnCommand(33051);
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_EQ(Master(), nullptr);
            const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines().mid(before.size());
            const QString shown = lines.join(QLatin1Char('|'));
            if (*c.shown != 0) {
                EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << shown.toStdString();
            } else {
                EXPECT_FALSE(shown.contains(QStringLiteral("(c;"))) << shown.toStdString();
            }
            EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
            EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        }
}

// "Угол между двумя линиями": a name of nothing and a point where a line
// is asked, a line where the point is asked, are refused at their step;
// Enter on an empty line at the sense measures without it; twice.
TEST_F(MastersAgainTest, AngleBetweenLinesRefusesAndMeasuresWithoutASense)
{
    DrawTriangle();
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(32840);
        ASSERT_NE(Master(), nullptr);
        const auto* master = dynamic_cast<const CICMasterBase*>(Master());
        for (const char* bad : {"нет", "A"}) {
            Answer(QString::fromUtf8(bad));
            EXPECT_EQ(Messages(), kv::FormatStr(5007, QString::fromUtf8(bad)));
            EXPECT_EQ(master->GetInputCount(), 0);
            kv::CurrentRecordingService()->Clear();
        }
        Answer(QStringLiteral("л1"));
        Answer(QStringLiteral("лбс"));
        Answer(QStringLiteral("ca"));
        EXPECT_EQ(Messages(), kv::FormatStr(5005, QStringLiteral("ca")));
        EXPECT_EQ(master->GetInputCount(), 2);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("B"));
        ASSERT_EQ(Master(), master);
        QTest::keyClick(Input(), Qt::Key_Return);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_TRUE(lines.back().contains(QStringLiteral("90"))) << lines.back().toStdString();
    }
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
}

// "Прогнуть линию" asks the direction through a child master: stepping
// back in the child before any input gives the operator master back with
// its prompt and typed text; once more takes the line back; twice.
TEST_F(MastersAgainTest, DirectionChildSteppedBackGivesTheOperatorItsStepBack)
{
    DrawTriangle();
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1161);
        const CICMaster* op = Master();
        ASSERT_NE(op, nullptr);
        const QString linePrompt = m_app->GetInputPrompt();
        Answer(QStringLiteral("л1"));
        ASSERT_NE(Master(), nullptr);
        ASSERT_NE(Master(), op) << "no direction child";
        ASSERT_EQ(Master()->GetParent(), op);
        StepBack();
        ASSERT_EQ(Master(), op);
        EXPECT_NE(m_app->GetInputPrompt(), linePrompt);
        EXPECT_FALSE(m_app->GetInputPrompt().isEmpty());
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), linePrompt);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("л1"));
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    }
}

// A text answer with an unclosed parenthesis gets its closing one: the
// message master writes "Сообщение скобка(1)" and runs it; twice.
TEST_F(MastersAgainTest, TextWithAnOpenParenthesisIsClosed)
{
    DrawTriangle();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1143);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("скобка(1"));
        EXPECT_EQ(Master(), nullptr);
        const CICAlgorithm& alg = m_doc->m_algorithm;
        int row = -1;
        for (int r = 0; r < alg.GetNumRecords(); ++r)
            if (alg.GetOperatorIdAt(r) == 1143)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("скобка(1)"));
        EXPECT_TRUE(Messages().contains(QStringLiteral("скобка(1)"))) << Messages().toStdString();
    }
}

// The section child takes a first point 12.0 (the near distance) from the
// line and refuses one 12.01 from it with 5031; twice.
TEST_F(MastersAgainTest, LineSectionChildTakesAPointAtTheNearDistance)
{
    // In the kernel's own unit, where the near distance is 12.
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    DrawTriangle({{1111, QStringLiteral("P12 - 300 12")}, {1111, QStringLiteral("P13 - 300 12.01")}});
    m_params->m_dwOptions1 |= kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL;
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1004);
        const CICMaster* op = Master();
        ASSERT_NE(op, nullptr);
        Answer(QStringLiteral("л1"));
        const CICMaster* child = Master();
        ASSERT_NE(child, op) << Messages().toStdString();
        const int inputs = dynamic_cast<const CICMasterBase*>(child)->GetInputCount();
        Answer(QStringLiteral("P13"));
        EXPECT_EQ(Messages(), kv::FormatStr(5031, QStringLiteral("P13"), QStringLiteral("л1")));
        EXPECT_EQ(dynamic_cast<const CICMasterBase*>(child)->GetInputCount(), inputs);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("P12"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        ASSERT_EQ(Master(), child);
        EXPECT_EQ(dynamic_cast<const CICMasterBase*>(child)->GetInputCount(), inputs + 1);
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
}

// A line of a smooth line with its part asked: the two-points master
// refuses a name of nothing (5215) and a point off the line (5031) at its
// step; Enter on its empty line answers the whole line; stepped back
// before any input it gives the operator master back, which takes the
// line again; twice.
TEST_F(MastersAgainTest, LineSectionChildRefusesAndAnswersTheWholeLine)
{
    DrawTriangle();
    m_params->m_dwOptions1 |= kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL;
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1004);
        const CICMaster* op = Master();
        ASSERT_NE(op, nullptr);
        const auto* base = dynamic_cast<const CICMasterBase*>(op);
        const int before = base->GetInputCount();
        Answer(QStringLiteral("л1"));
        ASSERT_NE(Master(), op) << Messages().toStdString();
        ASSERT_EQ(Master()->GetParent(), op);
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5215, QStringLiteral("нет")));
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("C"));
        EXPECT_EQ(Messages(), kv::FormatStr(5031, QStringLiteral("C"), QStringLiteral("л1")));
        kv::CurrentRecordingService()->Clear();
        ASSERT_NE(Master(), op);
        if (use == 0) {
            Answer(QString());
            ASSERT_EQ(Master(), op);
            EXPECT_EQ(base->GetInputs().value(before), QStringLiteral("л1")) << base->GetInputs().join(QLatin1Char('|')).toStdString();
        } else {
            Answer(QString());
            ASSERT_EQ(Master(), op);
            StepBack();
            Answer(QStringLiteral("л1"));
            ASSERT_NE(Master(), op);
            StepBack();
            ASSERT_EQ(Master(), op);
            EXPECT_EQ(base->GetInputCount(), before);
            Answer(QStringLiteral("лбс"));
            ASSERT_NE(Master(), op);
            Answer(QString());
            ASSERT_EQ(Master(), op);
            EXPECT_EQ(base->GetInputs().value(before), QStringLiteral("лбс")) << base->GetInputs().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    }
}

// The sense of "Прогнуть линию" is one of two: a compass word is refused
// with 5229 and the chooser stays; "[-]" is taken and handed to the
// operator master; twice.
TEST_F(MastersAgainTest, TwoDirectionChooserRefusesACompassWord)
{
    DrawTriangle();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->StartOperatorMaster(1161);
        const CICMaster* op = Master();
        ASSERT_NE(op, nullptr);
        Answer(QStringLiteral("л1"));
        const CICMaster* chooser = Master();
        ASSERT_NE(chooser, op);
        Answer(QStringLiteral("ВВЕРХ"));
        EXPECT_EQ(Messages(), kv::LoadStr(5229));
        EXPECT_EQ(Master(), chooser);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("[-]"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        ASSERT_EQ(Master(), op);
        const auto* base = dynamic_cast<const CICMasterBase*>(op);
        EXPECT_TRUE(base->GetInputs().contains(QStringLiteral("[-]")) || m_app->GetInputText().contains(QStringLiteral("[-]")))
            << base->GetInputs().join(QLatin1Char('|')).toStdString() << " / " << m_app->GetInputText().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
}

// "Прогнуть линию" on л1: its two-direction chooser reads a click 70°
// past its base as "[+]" and one 110° past as "[-]"; a click nearer its
// centre than the arrows is refused with 16716 and the chooser stays.
// With "Пропускать углы касательных" off a click only puts the sense on
// the input line and Enter takes it.
TEST_F(MastersAgainTest, TwoDirectionChooserReadsClicksAroundItsCentre)
{
    DrawTriangle();
    const double near = m_doc->m_draft.GetSplainAngleDist();
    for (const int skip : {1, 0})
        for (const auto& [turn, sense] : {std::pair{70.0, "[+]"}, std::pair{110.0, "[-]"}}) {
            SCOPED_TRACE(::testing::Message() << skip << " " << turn);
            m_params->m_bSkipTangentAngles = skip;
            kv::CurrentRecordingService()->Clear();
            m_app->StartOperatorMaster(1161);
            const CICMaster* op = Master();
            ASSERT_NE(op, nullptr);
            Answer(QStringLiteral("л1"));
            auto* chooser = dynamic_cast<CICMasterStraightDirection*>(Master());
            ASSERT_NE(chooser, nullptr);
            ASSERT_EQ(chooser->GetDirectionCount(), 2);
            const double cx = chooser->GetCentreX(), cy = chooser->GetCentreY();
            ClickAt(cx + near / 2, cy, Qt::LeftButton);
            EXPECT_EQ(Messages(), kv::LoadStr(16716));
            EXPECT_EQ(Master(), chooser);
            EXPECT_EQ(chooser->GetInputCount(), 0);
            kv::CurrentRecordingService()->Clear();
            // 150 pixels out, well beyond the arrows.
            const double far = std::max(4 * near, 150 / std::abs(m_view->WorldToClient(1, 0).x() - m_view->WorldToClient(0, 0).x()));
            const double a = (chooser->GetBaseAngle() + turn) * std::numbers::pi / 180.0;
            ClickAt(cx + far * std::cos(a), cy + far * std::sin(a), Qt::LeftButton);
            if (skip == 0) {
                EXPECT_EQ(Master(), chooser);
                EXPECT_EQ(m_app->GetInputText().trimmed(), QString::fromLatin1(sense));
                QTest::keyClick(Input(), Qt::Key_Return);
            }
            EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
            ASSERT_EQ(Master(), op);
            const auto* base = dynamic_cast<const CICMasterBase*>(op);
            EXPECT_TRUE(base->GetInputs().contains(QString::fromLatin1(sense))
                        || m_app->GetInputText().contains(QString::fromLatin1(sense)))
                << base->GetInputs().join(QLatin1Char('|')).toStdString() << " / " << m_app->GetInputText().toStdString();
            QTest::keyClick(Input(), Qt::Key_Escape);
            EXPECT_EQ(Master(), nullptr);
        }
}

// With "Задавать тип угла таблично" on, the list opens after the third
// point: Cancel leaves the master waiting for a typed sense or an empty
// answer, "Т - тупой" measures with "т"; the direction master's sectors
// add +90, -90 or nothing, and a piece as its first input reports at once.
TEST_F(MastersAgainTest, AngleSenseFromTheListAndDirectionBySector)
{
    DrawTriangle();
    const int count = m_doc->m_algorithm.GetNumRecords();
    m_params->m_dwOptions1 |= kv::opt::TABLE_ANGLE_TYPE;
    const struct
    {
        int entry;        // -1: Cancel
        const char* typed;
        const char* measured;
    } senses[] = {{-1, "о", "\\A;B;C;о\\ = "}, {-1, "", "\\A;B;C\\ = "}, {1, nullptr, "\\A;B;C;т\\ = "},
                  {0, nullptr, "\\A;B;C;о\\ = "}};
    for (const auto& c : senses) {
        SCOPED_TRACE(c.measured);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(32898);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("A"));
        Answer(QStringLiteral("B"));
        QStringList entries;
        QString title;
        QTimer::singleShot(0, [&entries, &title, entry = c.entry] {
            auto* dialog = qobject_cast<CICDlgStrListValue*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            for (int i = 0; i < dialog->List()->count(); ++i)
                entries << dialog->List()->item(i)->text();
            if (entry >= 0)
                dialog->List()->setCurrentRow(entry);
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == (entry >= 0 ? QStringLiteral("OK") : QStringLiteral("Отмена")))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        Answer(QStringLiteral("C"));
        EXPECT_EQ(entries, (QStringList{kv::LoadStr(33027), kv::LoadStr(33028)}));
        EXPECT_TRUE(title.startsWith(kv::LoadStr(3020).trimmed().chopped(1))) << title.toStdString();
        if (c.typed != nullptr) {
            ASSERT_NE(Master(), nullptr);
            EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16591));
            Answer(QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_TRUE(lines.back().startsWith(QString::fromUtf8(c.measured))) << lines.back().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
    m_params->m_dwOptions1 &= ~uint32_t(kv::opt::TABLE_ANGLE_TYPE);

    // л1 runs along x through N: a quarter turn to the left is +90. With
    // "Пропускать углы касательных" off the result waits on the input line.
    const int skipWas = m_params->m_bSkipTangentAngles;
    // The draft's points stand in the document's unit: the clicks go
    // around N at a third of the line's length.
    const auto* n = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("N"))->GetGeom());
    const auto* b = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("B"))->GetGeom());
    ASSERT_TRUE(n != nullptr && b != nullptr);
    const double k = b->x / 1000.0;
    const struct
    {
        double dx, dy;
        const char* result;
        int skip;
    } sectors[] = {{0, 300, "\\л1;N\\+90", 0},
                   {0, -300, "\\л1;N\\-90", 0},
                   {300, 10, "\\л1;N\\", 0},
                   {0, 300, "\\л1;N\\+90", 1},
                   {0, -300, "\\л1;N\\-90", 1}};
    for (const auto& c : sectors) {
        SCOPED_TRACE(c.result);
        m_params->m_bSkipTangentAngles = c.skip;
        m_app->OnCommand(32878);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("л1"));
        Answer(QStringLiteral("N"));
        ClickAt(n->x + c.dx * k, n->y + c.dy * k, Qt::LeftButton);
        if (c.skip == 0) {
            EXPECT_EQ(m_app->GetInputText(), QString::fromUtf8(c.result));
            QTest::keyClick(Input(), Qt::Key_Return);
        }
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_TRUE(lines.back().startsWith(QString::fromUtf8(c.result) + QStringLiteral(" = "))) << lines.back().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
    // Seven directions: sector k turns by k·360/7 degrees, shown in whole
    // degrees; past half a turn as the rest of the turn, negative.
    const int directionsWere = m_params->m_nLineAngleDirections;
    m_params->m_nLineAngleDirections = 7;
    const struct
    {
        int sector;
        const char* result;
    } seventh[] = {{2, "\\л1;N\\+102"}, {3, "\\л1;N\\+154"}, {4, "\\л1;N\\-154"}, {6, "\\л1;N\\-51"}};
    for (int use = 0; use < 2; ++use)
        for (const auto& c : seventh) {
            SCOPED_TRACE(c.result);
            m_app->OnCommand(32878);
            ASSERT_NE(Master(), nullptr);
            Answer(QStringLiteral("л1"));
            Answer(QStringLiteral("N"));
            const double a = c.sector * 2.0 * kGeomPi / 7.0;
            ClickAt(n->x + 300 * k * std::cos(a), n->y + 300 * k * std::sin(a), Qt::LeftButton);
            EXPECT_EQ(Master(), nullptr);
            const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
            EXPECT_TRUE(lines.back().startsWith(QString::fromUtf8(c.result) + QStringLiteral(" = ")))
                << lines.back().toStdString();
            EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        }
    m_params->m_nLineAngleDirections = directionsWere;
    m_params->m_bSkipTangentAngles = skipWas;
    for (int use = 0; use < 2; ++use) {
        m_app->OnCommand(32878);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("Т"));
        EXPECT_EQ(Master(), nullptr);
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("\\Т\\ = "))) << lines.back().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
}

// A master ends with its document: with both windows of the document closed
// while "Вращение" waits, "МАСТЕР" is off, the input line is read-only
// without the prompt and the master's colour, and Enter there answers no
// master. The same with a second document.
TEST_F(MastersAgainTest, AMasterEndsWhenItsDocumentCloses)
{
    m_params->m_crMasterColour = 0x00FF00;
    const QColor green(0, 255, 0);
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        if (use > 0) {
            m_doc = m_app->NewDocument();
            ASSERT_NE(m_doc, nullptr);
        }
        DrawTriangle();
        m_app->StartOperatorMaster(1024);
        ASSERT_NE(Master(), nullptr);
        ASSERT_TRUE(m_app->MainFrame()->IsPaneEnabled(1));
        ASSERT_EQ(Input()->palette().color(QPalette::Base), green);
        ASSERT_FALSE(m_app->GetInputPrompt().isEmpty());
        ASSERT_FALSE(Input()->isReadOnly());
        QList<CChildFrame*> frames;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->Document() == m_doc)
                frames.append(frame);
        ASSERT_EQ(frames.size(), 2);
        // Not saved.
        kv::CurrentRecordingService()->answers = {kv::AnsNo};
        for (CChildFrame* frame : frames)
            frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_doc = nullptr;
        m_view = nullptr;
        ASSERT_TRUE(m_app->Documents().isEmpty());
        EXPECT_FALSE(m_app->MainFrame()->IsPaneEnabled(1));
        EXPECT_NE(Input()->palette().color(QPalette::Base), green);
        EXPECT_TRUE(m_app->GetInputPrompt().isEmpty());
        EXPECT_TRUE(Input()->isReadOnly());
        kv::CurrentRecordingService()->Clear();
    }
}

} // namespace
