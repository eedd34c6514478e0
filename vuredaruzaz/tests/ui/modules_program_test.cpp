// Modules as their user makes and calls them: "Создать модуль" on the block
// marked in the operator list.

#include "shelltestkit.h"

#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/findreplacedlg.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace kvtest;

class ModuleProgramTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        m_list = frame->OperatorView();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        m_app->SetFileAsk([this](bool open, const QString& title, const QString&, const QStringList&,
                                 CVuredaruzazApp::FileChoice* choice) {
            m_titles << title;
            choice->path = open ? QString() : m_savePath;
            return !choice->path.isEmpty();
        });
    }
    CICDbGrid* Grid() const { return m_list->GetGrid(); }
    void ClickRow(int record)
    {
        QRect rect;
        ASSERT_TRUE(Grid()->GetCellRect(record + Grid()->GetFixedRowCount(), 1, &rect));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    void Key(int key) { QTest::keyClick(Grid(), Qt::Key(key)); }
    void Menu(int command)
    {
        QAction* action = m_app->MainFrame()->MenuCommand(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    QStringList Rows() const
    {
        QStringList rows;
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int r = 0; r < alg.GetNumRecords(); ++r)
            rows << QString::number(alg.GetOperatorIdAt(r)) + QLatin1Char(':') + alg.GetOperandAt(r);
        return rows;
    }

    // The rows given, rows first to last marked with F6 and F8, and the
    // module to be saved under the name given.
    void MarkBlockOf(const std::vector<std::pair<int, QString>>& rows, const QString& module, int first = 3,
                     int last = 4)
    {
        SetRows(m_doc->m_algorithm, rows);
        m_app->ViewsOf(m_doc)->RefreshAll();
        m_savePath = AlgPath(module);
        QFile::remove(m_savePath);
        ClickRow(first);
        Key(Qt::Key_F6);
        ClickRow(last);
        Key(Qt::Key_F8);
    }

    // "Модуль" found by its name in the operator palette, and the module
    // saved before chosen in the file dialog that follows.
    void ChooseTheModuleInThePalette(ModalSteps& steps)
    {
        steps.Answer<vuredaruzaz::CDlgOperators>([](vuredaruzaz::CDlgOperators* dialog) {
            Type(dialog->LocateEdit(), QStringLiteral("Модуль"));
            dialog->Grid()->setFocus();
            QTest::keyClick(dialog->Grid(), Qt::Key_Return);
        });
        steps.Answer<QFileDialog>([this](QFileDialog* dialog) {
            m_titles << dialog->windowTitle();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(m_savePath);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }

    CVuredaruzazView* m_list = nullptr;
    QString m_savePath;
    QStringList m_titles;
};

// Rows 3 and 4 marked with F6 and F8: "Создать модуль" puts "Параметры" with
// the points they read and "ОписательП" before them and "Возврат" after
// them, and saves the module from the dialog "Создать новый модуль"; the
// block is done. Asked again, the module rows are there: 16779, nothing
// changes.
TEST_F(ModuleProgramTest, CreateModuleWrapsTheMarkedBlock)
{
    MarkBlockOf({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                 {1111, QStringLiteral("B - 1000 0")}, {1002, QStringLiteral("ab A B")},
                 {1111, QStringLiteral("C - 500 500")}, {0, QString()}},
                QStringLiteral("блок.cnstr"));
    kv::CurrentRecordingService()->Clear();
    Menu(32981);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_titles, QStringList{kv::LoadStr(16931)});
    const QStringList made = Rows();
    ASSERT_GE(made.size(), 8) << made.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(made.mid(3, 5), (QStringList{QStringLiteral("1029: A B"), made[4], QStringLiteral("1002:ab A B"),
                                           QStringLiteral("1111:C - 500 500"), QStringLiteral("1030:")}));
    EXPECT_TRUE(made[4].startsWith(QStringLiteral("1104: \""))) << made[4].toStdString();
    EXPECT_TRUE(QFile::exists(m_savePath));
    EXPECT_EQ(m_doc->m_algorithm.GetCopyRowStart(), -1);

    kv::CurrentRecordingService()->Clear();
    Menu(32981);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(16779)});
    EXPECT_EQ(Rows(), made);
    EXPECT_EQ(m_titles.size(), 1);
}

// A block whose second row is refused: "Создать модуль" reports the row
// and writes the parameters read up to it.
TEST_F(ModuleProgramTest, CreateModuleFromABlockWithARefusedRowKeepsWhatItFound)
{
    MarkBlockOf({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                 {1111, QStringLiteral("B - 1000 0")}, {1002, QStringLiteral("ab A B")},
                 {1002, QStringLiteral("cd A Нет")}, {0, QString()}},
                QStringLiteral("блок2.cnstr"));
    kv::CurrentRecordingService()->Clear();
    Menu(32981);
    const QString said = Shown().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral("Нет"))) << said.toStdString();
    const QStringList made = Rows();
    EXPECT_TRUE(made.contains(QStringLiteral("1029: A B"))) << made.join(QLatin1Char('|')).toStdString();
}

// A module made by "Создать модуль" from a block that reads the formula
// Ш, then called twice in a new document by the "Модуль" master from the
// palette of the algorithm's structure: each time the module's formula
// comes between "Начало" and "Конец" of the module; the second time it
// arrives as a comment and the first one, now the document's own, is
// marked.
TEST_F(ModuleProgramTest, ModuleMadeByTheProgramBringsItsFormulasEachTimeItIsCalled)
{
    m_doc->m_formulas.AppendFormula(QString(), QStringLiteral("Ш"), QStringLiteral("300"));
    m_doc->m_formulas.AppendFormula(QString(), QStringLiteral("Нет"), QStringLiteral("7"));
    m_doc->m_formulas.RecalculateAll();
    MarkBlockOf({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - Ш 0")},
                 {1111, QStringLiteral("B - 2*Ш 0")}, {1002, QStringLiteral("ab A B")}, {0, QString()}},
                QStringLiteral("Отрезок Ш.cnstr"), 1, 3);
    Menu(32981);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(m_savePath));
    ASSERT_TRUE(m_app->CloseActiveDocument());

    m_params->m_bAutoStartMaster = 1;
    m_params->m_dwOptions1 &= ~uint32_t(kv::opt::DETAILED_MODULE_QUERIES);
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_NE(doc, nullptr);
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICFormulas& formulas = doc->m_formulas;
    auto rows = [&formulas] { return FormulaRows(formulas); };
    const QString module = QStringLiteral("\"\\Отрезок Ш\"");
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = doc->m_algorithm.GetCurrentLine();
        ModalSteps steps;
        ChooseTheModuleInThePalette(steps);
        PressInFront(m_app->MainFrame(), Qt::Key_6, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return doc->m_algorithm.GetCurrentLine() == line + 1; }))
            << Shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(line), 1028);
        EXPECT_EQ(doc->m_algorithm.GetOperandAt(line), module);
        EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("ab")), nullptr);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        // What the module made goes again, so that its next call can make it.
        CICAlgorithm& alg = doc->m_algorithm;
        alg.GotoRecord(line + 1);
        alg.Insert();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1021);
        alg.SetOperand(QStringLiteral("A B ab"));
        alg.Post();
        m_app->RunActive(false);
        ASSERT_EQ(doc->m_draft.FindObject(QStringLiteral("ab")), nullptr);
    }
    const QString begin = module + QStringLiteral("  ") + kv::LoadStr(3160);
    const QString end = module + QStringLiteral("  ") + kv::LoadStr(3161);
    EXPECT_EQ(rows(), (QStringList{begin, QStringLiteral("Ш*"), end, begin, QStringLiteral("$Ш"), end}));
}

// With the parameters asked in a table, Esc in that table drops the call:
// no "Модуль" row, no master left running, nothing said; the same again.
TEST_F(ModuleProgramTest, ModuleParameterTableCancelledWritesNoRow)
{
    MarkBlockOf({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                 {1111, QStringLiteral("C - 500 500")}, {1002, QStringLiteral("ac A C")}, {0, QString()}},
                QStringLiteral("Отрезок от A.cnstr"), 2, 3);
    Menu(32981);
    ASSERT_TRUE(QFile::exists(m_savePath)) << Shown().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(m_app->CloseActiveDocument());
    kv::CurrentRecordingService()->Clear();

    m_params->m_bAutoStartMaster = 1;
    m_params->m_bTableModuleParams = 1;
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_NE(doc, nullptr);
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = doc->m_algorithm.GetCurrentLine();
        const int count = doc->m_algorithm.GetNumRecords();
        bool asked = false;
        ModalSteps steps;
        ChooseTheModuleInThePalette(steps);
        steps.Answer<CICDlgGridModuleParamTable>([&asked](CICDlgGridModuleParamTable* dialog) {
            asked = true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        });
        PressInFront(m_app->MainFrame(), Qt::Key_6, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QTest::qWait(50);
        EXPECT_TRUE(asked);
        ASSERT_FALSE(m_titles.isEmpty());
        EXPECT_EQ(m_titles.last(), QStringLiteral("Выберите вызываемый модуль"));
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(doc->m_algorithm.GetNumRecords(), count);
        EXPECT_EQ(doc->m_algorithm.GetCurrentLine(), line);
        EXPECT_NE(doc->m_algorithm.GetOperatorIdAt(line), 1028);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    }
}

// "Модуль" started on a new document and given up, at the file dialog and
// then at the input line, leaves the document unchanged: closing it asks
// nothing.
TEST_F(ModuleProgramTest, ModuleMasterGivenUpLeavesANewDocumentUnchanged)
{
    m_params->m_bAutoStartMaster = 1;
    ASSERT_FALSE(m_doc->IsModified());
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        ModalSteps steps;
        steps.Answer<vuredaruzaz::CDlgOperators>([](vuredaruzaz::CDlgOperators* dialog) {
            Type(dialog->LocateEdit(), QStringLiteral("Модуль"));
            dialog->Grid()->setFocus();
            QTest::keyClick(dialog->Grid(), Qt::Key_Return);
        });
        steps.Answer<QFileDialog>([](QFileDialog*) {});
        PressInFront(m_app->MainFrame(), Qt::Key_6, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QTest::qWait(50);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        PressInFront(m_app->MainFrame(), Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_FALSE(m_doc->IsModified());
    }
    EXPECT_TRUE(m_app->CloseActiveDocument());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
}

// A block that makes a point and uses it, and changes a line made before
// it: only the point it reads from before becomes a parameter; a block
// whose last row fails keeps what was found before it.
TEST_F(ModuleProgramTest, CreateModuleTakesOnlyWhatTheBlockReads)
{
    const std::vector<std::pair<int, QString>> before = {
        {1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")}, {1111, QStringLiteral("B - 1000 0")},
        {1002, QStringLiteral("ab A B")}};
    const struct
    {
        const char* title;
        std::vector<std::pair<int, QString>> block;
        QString parameters;
    } cases[] = {
        {"made, used and changed",
         {{1111, QStringLiteral("C - 500 500")}, {1002, QStringLiteral("ac A C")}, {1087, QStringLiteral("255:0:0 ab")}},
         QStringLiteral("1029: A")},
        {"a row that fails", {{1002, QStringLiteral("bc B A")}, {1002, QStringLiteral("x Q A")}},
         QStringLiteral("1029: A B")},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto rows = before;
        rows.insert(rows.end(), c.block.begin(), c.block.end());
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        m_app->ViewsOf(m_doc)->RefreshAll();
        m_savePath = AlgPath(QStringLiteral("блок%1.cnstr").arg(++file));
        QFile::remove(m_savePath);
        ClickRow(int(before.size()));
        Key(Qt::Key_F6);
        ClickRow(int(before.size() + c.block.size()) - 1);
        Key(Qt::Key_F8);
        kv::CurrentRecordingService()->Clear();
        Menu(32981);
        const QStringList made = Rows();
        EXPECT_EQ(made.value(int(before.size())), c.parameters) << made.join(QLatin1Char('|')).toStdString();
        // The failing row is reported.
        EXPECT_EQ(Shown().isEmpty(), file == 1) << Shown().join(QLatin1Char('|')).toStdString();
    }
}

// With no block marked "Создать модуль" asks 16775: "Нет" changes nothing and
// saves nothing, twice; "Да" makes the whole algorithm the module. A draft
// variable the block reads is explained by its comment.
TEST_F(ModuleProgramTest, CreateModuleOfTheWholeAlgorithmAndVariableComments)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1167, QStringLiteral("V 5 ширина")},
                                 {1111, QStringLiteral("A - V 0")}, {1111, QStringLiteral("B - 1000 0")}});
    // The empty row below, as the grid appends it: no operator at all.
    m_doc->m_algorithm.Append();
    m_doc->m_algorithm.Post();
    m_app->ViewsOf(m_doc)->RefreshAll();
    m_savePath = AlgPath(QStringLiteral("всё.cnstr"));
    QFile::remove(m_savePath);
    const QStringList before = Rows();
    ASSERT_EQ(m_doc->m_algorithm.GetCopyRowStart(), -1);
    for (int round = 0; round < 2; ++round) {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsNo};
        Menu(32981);
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(16775)});
        EXPECT_EQ(Rows(), before);
        EXPECT_TRUE(m_titles.isEmpty());
    }
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    Menu(32981);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(16775)});
    const QStringList whole = Rows();
    ASSERT_GE(whole.size(), 7) << whole.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(whole.mid(0, 1), QStringList{QStringLiteral("1029:")});
    EXPECT_TRUE(whole[1].startsWith(QStringLiteral("1104:"))) << whole[1].toStdString();
    EXPECT_EQ(whole.mid(2, 5), (QStringList{before[0], before[1], before[2], before[3], QStringLiteral("1030:")}));
    EXPECT_TRUE(QFile::exists(m_savePath));

    // A block that reads the variable made before it.
    m_titles.clear();
    MarkBlockOf({{1000, QStringLiteral("Л 2000 2000")}, {1167, QStringLiteral("V 5 ширина")},
                 {1111, QStringLiteral("B - 1000 0")}, {1111, QStringLiteral("A - V 0")},
                 {1002, QStringLiteral("ab A B")}, {0, QString()}},
                QStringLiteral("перем.cnstr"));
    kv::CurrentRecordingService()->Clear();
    Menu(32981);
    const QStringList made = Rows();
    EXPECT_EQ(made.value(3), QStringLiteral("1029: V B")) << made.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(made.value(4).startsWith(QStringLiteral("1104: \"ширина\""))) << made.value(4).toStdString();
}

// The find window opened on a module's rows, while the list shows the
// call, searches the document's rows once the call has ended and the
// module is gone; left open, it searches the module again on the next call.
TEST_F(ModuleProgramTest, FindWindowFollowsTheListIntoAndOutOfAModuleCall)
{
    {
        CVuredaruzazDoc module;
        SetRows(module.m_algorithm, {{1029, QString()}, {1011, QStringLiteral("Внутри 1")}, {1030, QString()}, {0, QString()}});
        ASSERT_TRUE(module.SaveAs(AlgPath(QStringLiteral("Пояс.cnstr"))));
    }
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}, {1028, QStringLiteral("\\Пояс")},
                                 {1011, QStringLiteral("Снаружи 2")}, {0, QString()}});
    m_app->ViewsOf(m_doc)->RefreshAll();
    const auto inList = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(m_app->MainFrame());
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key(key), modifiers);
    };
    // The text typed into the shown find window, ended by Enter.
    const auto find = [](const QString& text) {
        QApplication::processEvents();
        CICTextGridFindDlg* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CICTextGridFindDlg*>(w); d != nullptr && d->isVisible())
                dialog = d;
        if (dialog == nullptr)
            return false;
        QApplication::setActiveWindow(dialog);
        dialog->FindEdit()->setFocus();
        dialog->FindEdit()->selectAll();
        Type(dialog->FindEdit(), text);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(dialog->FindEdit(), Qt::Key_Return);
        return true;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        inList(Qt::Key_F4, Qt::ControlModifier);
        inList(Qt::Key_F10);
        inList(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 1);
        CICDataSet* moduleRows = m_list->GetDataSet();
        ASSERT_NE(moduleRows, &m_doc->m_algorithm);
        inList(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find(QStringLiteral("Внутри")));
        EXPECT_EQ(moduleRows->GetCurRecord(), 1);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();

        inList(Qt::Key_F5);
        ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 0);
        ASSERT_EQ(m_list->GetDataSet(), &m_doc->m_algorithm);
        ASSERT_TRUE(find(QStringLiteral("Внутри")));
        EXPECT_EQ(Shown(), QStringList {QStringLiteral("Строка не найдена")});
        ASSERT_TRUE(find(QStringLiteral("Снаружи")));
        EXPECT_EQ(m_doc->m_algorithm.GetCurRecord(), 2);
        EXPECT_TRUE(m_app->MainFrame()->isVisible());
    }
}

} // namespace
