#include "tests/walk/devirevorav/devwalk.h"

#include "tests/walk/gridcheck.h"

#include "vuredaruzaz/tests/ui/shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "model/ui/dlgstandart.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kvwalk {

// The program as its tests start it: a users file, a first start that
// writes the sample and opens it after the login, the program's own
// dialogs, the sample run, the main window shown and active; message boxes
// are the program's own, answered by the walk.
class DevProgram : public kvtest::SampleProgramTest
{
public:
    void Begin()
    {
        SetUp();
        // No other program of the suite is started: one left waiting for
        // its login would outlive the walk and hold its output open.
        const QString programs = m_tmp.filePath(QStringLiteral("programs"));
        QDir().mkpath(programs);
        m_app->SetProgramFolder(programs);
        // Nor a program of the desktop (a folder an export wrote shown).
        m_opener = kv::InstallDocumentOpener([](const QString&) { return true; });
        // The walk answers the dialogs, not the test's script.
        m_steps.reset();
        m_messages = kv::InstallMessageService(kv::MakeGuiMessageService());
        m_view = FittedDraftView(m_doc);
        walk::Activate(*m_app->MainFrame());
    }
    void End()
    {
        if (m_messages)
            kv::InstallMessageService(std::move(m_messages));
        kv::InstallDocumentOpener(std::move(m_opener));
        // The program ends as a user's closing would not: no save questions.
        if (m_app != nullptr)
            for (CVuredaruzazDoc* doc : m_app->Documents())
                doc->SetModifiedFlag(0);
        TearDown();
    }
    void TestBody() override {}

    CVuredaruzazApp& App() const { return *m_app; }
    QString TempPath(const QString& name) const { return m_tmp.filePath(name); }
    // The draft view of the active document, null when none is shown.
    CICDraftView* View() const
    {
        CVuredaruzazDoc* doc = m_app->GetActiveDoc();
        CICDraftView* view = doc != nullptr ? DraftViewOf(doc) : nullptr;
        return view != nullptr && view->isVisible() ? view : nullptr;
    }

private:
    std::unique_ptr<kv::MessageService> m_messages;
    kv::DocumentOpener m_opener;
    CICDraftView* m_view = nullptr;
};

namespace {

enum Kind { kKey, kRow, kGrid, kCaption, kMaster, kPick, kValue, kStepBack, kDialog, kSave, kOpen, kExport };

// The keys of the menus and of the grids, pressed where the focus is.
const std::vector<walk::KeyStroke>& Keys()
{
    static const std::vector<walk::KeyStroke> keys = {
        {Qt::Key_F5, Qt::NoModifier, "F5"},
        {Qt::Key_F9, Qt::NoModifier, "F9"},
        {Qt::Key_F9, Qt::ShiftModifier, "Shift+F9"},
        {Qt::Key_F10, Qt::NoModifier, "F10"},
        {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"},
        {Qt::Key_F4, Qt::ControlModifier, "Ctrl+F4"},
        {Qt::Key_F9, Qt::ControlModifier, "Ctrl+F9"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, "Alt+Shift+Backspace"},
        {Qt::Key_I, Qt::ControlModifier, "Ctrl+I"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
        {Qt::Key_U, Qt::ControlModifier, "Ctrl+U"},
        {Qt::Key_D, Qt::ControlModifier, "Ctrl+D"},
        {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"},
        {Qt::Key_Home, Qt::ControlModifier, "Ctrl+Home"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
        {Qt::Key_F7, Qt::NoModifier, "F7"},
        {Qt::Key_F4, Qt::NoModifier, "F4"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    };
    return keys;
}
bool IsKey(int index, const char* name)
{
    return index >= 0 && size_t(index) < Keys().size() && qstrcmp(Keys()[size_t(index)].name, name) == 0;
}

// Masters started from a palette (Alt+digit, an operator chosen in it) or
// from the menu of the measuring masters.
struct MasterStart
{
    const char* name;
    int key;       // Alt+key opens a palette; 0: the command below
    int command;
};
const std::vector<MasterStart>& Masters()
{
    static const std::vector<MasterStart> masters = {
        {"palette Основные операторы", Qt::Key_1, 0}, {"palette Действия с точками", Qt::Key_2, 0},
        {"palette Действия с линиями", Qt::Key_3, 0},  {"palette Графические действия", Qt::Key_4, 0},
        {"palette Действия с деталями", Qt::Key_5, 0}, {"palette Все операторы", Qt::Key_0, 0},
        {"menu Расстояние по прямой", 0, 32821},       {"menu Расстояние по кривой", 0, 32822},
        {"menu Угол между двумя линиями", 0, 32840},   {"menu Угол по трем точкам", 0, 32898},
        {"menu Угол направления линии", 0, 32878},     {"menu Повторить оператор", 0, 32969},
    };
    return masters;
}

// Commands that open a dialog or a window, or change what is shown.
const std::vector<std::pair<int, const char*>>& Dialogs()
{
    static const std::vector<std::pair<int, const char*>> dialogs = {
        {32921, "Файл/Свойства"},
        {32845, "Алгоритм/Настройки алгоритма"},
        {32812, "Формулы/Параметры размножения"},
        {32863, "Алгоритм/Описание"},
        {32777, "Сервис/Настройки"},
        {32939, "Алгоритм/Вызываемые модули"},
        {32791, "Окно/Окно формул"},
        {32841, "Окно/Окно размерных признаков"},
        {32842, "Окно/Окно всех формул"},
        {32775, "Окно/Окно операторов"},
        {32776, "Окно/Окно чертежа"},
        {57636, "Правка/Найти"},
        {57641, "Правка/Заменить"},
        {32847, "Сервис/Типовые наборы размерных признаков"},
        {33012, "Сервис/Справочник стилей наметочных линий"},
        {32851, "Формулы/Документы"},
        {32957, "Формулы/Табель мер"},
        {32961, "Сервис/Типовые формулы"},
        {32793, "Формулы/Пересчитать формулы"},
        {33009, "Мастера/Список возможных значений"},
        {32992, "Мастера/Удалить несуществующие операнды"},
        {32801, "Сервис/Идентификация"},
        {32823, "Вид/Показать все"},
        {32787, "Масштаб/По размерам окна"},
        {57650, "Окно/Каскадом"},
        {57600, "Файл/Новый"},
    };
    return dialogs;
}

QString Number(int n)
{
    // Whole and decimal numbers, now and then a negative one.
    const int whole = n % 300 - 40;
    return n % 3 == 0 ? QString::number(whole) + QStringLiteral(".5") : QString::number(whole);
}

void EmptyLine(QLineEdit* input)
{
    // Backspace, as a user clears the line; the text before the cursor only.
    input->setFocus();
    for (int guard = 0; guard < 200 && !input->text().isEmpty() && input->cursorPosition() > 0; ++guard)
        QTest::keyClick(input, Qt::Key_Backspace);
}

} // namespace

DevWalk::DevWalk() = default;
DevWalk::~DevWalk() = default;

CVuredaruzazApp& DevWalk::App() const
{
    return m_program->App();
}

CVuredaruzazDoc* DevWalk::Doc() const
{
    return m_program != nullptr ? m_program->App().GetActiveDoc() : nullptr;
}

namespace {

// The kinds of action: how often each comes, the ranges of its numbers
// (0: always 0) and how it prints.
struct KindSpec
{
    int kind;
    int weight;
    int aEnd;
    int bEnd;
    std::string (*line)(int a, int b);
};
const std::vector<KindSpec>& Kinds()
{
    static const std::vector<KindSpec> kinds = {
        {kKey, 12, int(Keys().size()), 0, [](int a, int) { return std::string("key ") + Keys()[size_t(a)].name; }},
        {kRow, 4, 4, 1000, [](int a, int b) { return "type row " + std::to_string(a) + " " + std::to_string(b); }},
        {kGrid, 4, 60, 8, [](int a, int b) { return "click cell " + std::to_string(a) + " " + std::to_string(b); }},
        {kCaption, 2, 8, 4,
         [](int a, int b) { return "click caption " + std::to_string(a) + " of grid " + std::to_string(b); }},
        {kMaster, 4, int(Masters().size()), 1000, [](int a, int) { return std::string("start ") + Masters()[size_t(a)].name; }},
        {kPick, 8, 1000, 4, [](int a, int b) { return "pick object " + std::to_string(a) + " way " + std::to_string(b); }},
        {kValue, 6, 5, 1000, [](int a, int b) { return "type value " + std::to_string(a) + " " + std::to_string(b); }},
        {kStepBack, 5, 0, 0, [](int, int) { return std::string("Ctrl+Backspace on the input line"); }},
        {kDialog, 2, int(Dialogs().size()), 0, [](int a, int) { return std::string("menu ") + Dialogs()[size_t(a)].second; }},
        {kSave, 1, 3, 0,
         [](int a, int) {
             return std::string(a == 0 ? "key Ctrl+S" : a == 1 ? "menu Файл/Сохранить как" : "key Ctrl+S twice");
         }},
        {kOpen, 1, 16, 0, [](int a, int) { return "open saved file " + std::to_string(a); }},
        {kExport, 1, 4, 0,
         [](int a, int) {
             return std::string("menu Файл/Экспорт/Экспорт для САПР \"Кровета\" версий  212-330 ")
                 + (a == 0 ? "with a password" : "without a password");
         }},
    };
    return kinds;
}

} // namespace

void DevWalk::MakeWalk()
{
    // A failure is shortened within one start: shorter starts shorten
    // faster, longer ones reach further.
    const int perStart = qEnvironmentVariableIntValue("KV_WALK_PER_START");
    m_walk = std::make_unique<walk::Walk>(walk::ReadSettings("devirevorav", perStart > 0 ? perStart : 100));
    m_walk->Answers().SetSpecial([this](QWidget& modal, std::mt19937& random) { return AnswerSpecial(modal, random); });
}

std::string DevWalk::Run()
{
    MakeWalk();
    namespace gen = rc::gen;
    auto kind = [](size_t i) {
        const KindSpec& spec = Kinds().at(i);
        return std::pair<size_t, rc::Gen<walk::Action>>(
            size_t(spec.weight), walk::MakeAction(spec.kind, spec.aEnd > 0 ? gen::inRange(0, spec.aEnd) : gen::just(0),
                                                  spec.bEnd > 0 ? gen::inRange(0, spec.bEnd) : gen::just(0), spec.line));
    };
    Q_ASSERT(Kinds().size() == 12);
    const rc::Gen<walk::Action> action = gen::weightedOneOf<walk::Action>(
        {kind(0), kind(1), kind(2), kind(3), kind(4), kind(5), kind(6), kind(7), kind(8), kind(9), kind(10), kind(11)});
    return m_walk->Run(action, [this](const std::vector<walk::Action>& sequence) { RunSequence(sequence); });
}

std::string DevWalk::Replay(const std::vector<walk::Action>& actions)
{
    MakeWalk();
    return m_walk->Replay(actions, [this](const std::vector<walk::Action>& sequence) { RunSequence(sequence); });
}

walk::Action DevWalk::Act(const std::string& printed, uint32_t answers)
{
    std::string line = printed;
    if (const size_t at = line.find(" [answers "); at != std::string::npos) {
        answers = uint32_t(std::stoul(line.substr(at + 10)));
        line.resize(at);
    }
    // A number the line prints stands for a wide range; a narrow range is
    // tried whole (a key's name, a master's, a dialog's).
    std::vector<int> numbers;
    for (size_t i = 0; i < line.size();) {
        if (std::isdigit(static_cast<unsigned char>(line[i])) != 0) {
            size_t end = i;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) != 0)
                ++end;
            numbers.push_back(std::stoi(line.substr(i, end - i)));
            i = end;
        } else {
            ++i;
        }
    }
    auto tried = [&numbers](int end, size_t slot) {
        std::vector<int> values;
        if (end <= 64)
            for (int v = 0; v < std::max(end, 1); ++v)
                values.push_back(v);
        else
            values.push_back(slot < numbers.size() ? numbers[slot] : 0);
        return values;
    };
    for (const KindSpec& spec : Kinds())
        for (int a : tried(spec.aEnd, 0))
            for (int b : tried(spec.bEnd, 1))
                if (spec.line(a, b) == line) {
                    walk::Action action;
                    action.kind = spec.kind;
                    action.a = a;
                    action.b = b;
                    action.answers = answers;
                    action.line = line;
                    return action;
                }
    throw std::invalid_argument("no action of the walk prints as \"" + line + "\"");
}

void DevWalk::RunSequence(const std::vector<walk::Action>& actions)
{
    m_tracking.clear();
    m_master = MasterRun();
    m_written.clear();
    m_program = std::make_unique<DevProgram>();
    struct Ending
    {
        DevWalk& walk;
        ~Ending()
        {
            walk.m_program->End();
            walk.m_program.reset();
        }
    } ending{*this};
    m_program->Begin();
    m_walk->Require(Doc() == nullptr ? QStringLiteral("no document after the start") : QString(), "start");
    for (const walk::Action& action : actions)
        m_walk->Step(action, [this, &action] { Do(action); }, [this, &action] { return Check(action); });
}

// ---------------------------------------------------------------- actions

void DevWalk::Do(const walk::Action& action)
{
    m_docBefore = Doc();
    if (m_docBefore != nullptr) {
        m_before = ReadDocState(*m_docBefore);
        m_contextBefore = Context(*m_docBefore);
        Tracking& tracking = m_tracking[m_docBefore];
        if (m_docBefore->m_interpreter.GetModuleDepth() == 0 && m_docBefore->m_interpreter.GetActiveMaster() == nullptr)
            tracking.atLine[m_before.line] = m_before;
        if (tracking.rowHistory.empty() || tracking.rowHistory.back() != m_before.rows) {
            tracking.rowHistory.push_back(m_before.rows);
            if (tracking.rowHistory.size() > 300)
                tracking.rowHistory.erase(tracking.rowHistory.begin());
        }
    }
    m_filesBefore.clear();
    for (CVuredaruzazDoc* doc : App().Documents())
        if (const QFileInfo file(doc->GetPathName()); !doc->GetPathName().isEmpty() && file.exists())
            m_filesBefore[file.absoluteFilePath()] = {file.lastModified(), ReadStoredState(*doc)};
    m_masterBefore = ReadMasterState(App());
    m_lineBefore = App().GetInputText();
    m_checkStepBack = false;
    m_opened.clear();
    walk::Activate(*App().MainFrame());
    switch (action.kind) {
    case kKey:
        PressKey(action.a);
        break;
    case kRow:
        TypeRow(action.a, action.b);
        break;
    case kGrid:
        ClickGrid(action.b, action.a, action.b, false);
        break;
    case kCaption:
        ClickGrid(action.b, 0, action.a, true);
        break;
    case kMaster:
        StartMaster(action.a, action.b);
        break;
    case kPick:
        Pick(action.a, action.b);
        break;
    case kValue:
        TypeValue(action.a, action.b);
        break;
    case kStepBack:
        StepBackMaster();
        break;
    case kDialog:
        OpenDialog(action.a);
        break;
    case kSave:
        Save(action.a);
        break;
    case kOpen:
        Open(action.a);
        break;
    case kExport:
        Export(action.a);
        break;
    default:
        break;
    }
}

void DevWalk::PressKey(int index)
{
    walk::PressKey(Keys()[size_t(index)], App().MainFrame());
    walk::Settle();
}

bool DevWalk::ChooseCommand(int id)
{
    App().MainFrame()->UpdateCommandStates();
    QAction* wanted = App().MainFrame()->Action(id);
    if (wanted == nullptr)
        return false;
    const QString path = walk::ChooseMenuEntry(*App().MainFrame(), *wanted, m_walk->Answers());
    return !path.isEmpty();
}

void DevWalk::TypeRow(int kind, int number)
{
    CVuredaruzazDoc* doc = Doc();
    CChildFrame* frame = doc != nullptr ? App().FindFrame(doc, CChildFrame::OperatorList) : nullptr;
    if (frame == nullptr || frame->OperatorView() == nullptr || !frame->OperatorView()->isVisible())
        return;
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    const int records = doc->m_algorithm.GetNumRecords();
    if (records == 0)
        return;
    // The row typed into: the list's empty last row, else the cursor's.
    const int record = doc->m_algorithm.GetOperatorIdAt(records - 1) == 0 ? records - 1
                                                                           : std::clamp(doc->m_algorithm.GetCurrentLine(), 0, records - 1);
    const int row = record + grid->GetFixedRowCount();
    QStringList points;
    CICDraft* draft = doc->GetCurrentDraft();
    for (int r = 0; draft != nullptr && r < draft->GetNumRecords(); ++r)
        if (const CICDraftObject* object = draft->GetObjectAt(r))
            if (dynamic_cast<const CICGeomPoint*>(object->GetGeom()) != nullptr)
                points << draft->GetNameAt(r);
    auto point = [&points](int n) { return points.isEmpty() ? QStringLiteral("A") : points[n % points.size()]; };
    QString op = QStringLiteral("Точка");
    QString operand;
    switch (kind) {
    case 0:
        operand = QStringLiteral("т%1 - %2 %3").arg(number % 50).arg(Number(number)).arg(Number(number / 7));
        break;
    case 1:
        operand = QStringLiteral("т%1 %2 %3 %4").arg(number % 50).arg(point(number)).arg(Number(number / 3)).arg(Number(number / 11));
        break;
    case 2:
        op = QStringLiteral("Отрезок");
        operand = QStringLiteral("о%1 %2 %3").arg(number % 30).arg(point(number), point(number / 5 + 1));
        break;
    default:
        operand = point(number);
        break;
    }
    grid->EnsureVisible(row, 1);
    QRect cell;
    if (!grid->GetCellRect(row, 1, &cell))
        return;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    walk::PressKey({Qt::Key_Return, Qt::NoModifier, "Enter"}, grid);
    if (auto* list = qobject_cast<QComboBox*>(grid->GetInPlaceControl()); list != nullptr && list->lineEdit() != nullptr) {
        QTest::keyClick(list->lineEdit(), Qt::Key_Home);
        QTest::keyClick(list->lineEdit(), Qt::Key_End, Qt::ShiftModifier);
        walk::TypeText(op, grid);
        walk::PressKey({Qt::Key_Return, Qt::NoModifier, "Enter"}, grid);
    }
    walk::Settle();
    if (QApplication::activeModalWidget() != nullptr || !grid->isVisible())
        return;
    if (!grid->GetCellRect(row, 2, &cell))
        return;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    walk::TypeText(operand, grid);
    walk::PressKey({Qt::Key_Return, Qt::NoModifier, "Enter"}, grid);
}

void DevWalk::ClickGrid(int which, int row, int col, bool caption)
{
    const QList<CICDbGrid*> grids = walk::BoundGrids();
    if (grids.isEmpty())
        return;
    CICDbGrid* grid = grids[which % grids.size()];
    if (caption)
        walk::ClickCaption(*grid, col);
    else
        walk::ClickCell(*grid, row, col, false);
}

void DevWalk::StartMaster(int index, int number)
{
    (void)number;
    const MasterStart& start = Masters()[size_t(index)];
    CVuredaruzazDoc* doc = Doc();
    if (doc == nullptr)
        return;
    const int lastOperator = doc->m_nLastOperator;
    doc->m_nLastOperator = -1;
    if (start.key != 0) {
        App().MainFrame()->UpdateCommandStates();
        walk::PressKey({start.key, Qt::AltModifier, "Alt+digit"}, App().MainFrame());
    } else {
        ChooseCommand(start.command);
    }
    walk::Settle();
    if (Doc() != doc)
        return;
    const CICMaster* master = doc->m_interpreter.GetActiveMaster();
    if (master != nullptr && master->GetParent() == nullptr) {
        m_master = MasterRun();
        m_master.className = master->GetClassName();
        m_master.object = master;
        if (doc->m_nLastOperator >= 0 && master->IsOperatorMaster())
            m_master.operatorId = doc->m_nLastOperator;
        else if (start.command != 0 && start.command != 32969)
            m_master.commandId = start.command;
    }
    if (doc->m_nLastOperator < 0)
        doc->m_nLastOperator = lastOperator;
}

void DevWalk::Pick(int object, int how)
{
    CVuredaruzazDoc* doc = Doc();
    CICDraft* draft = doc != nullptr ? doc->GetCurrentDraft() : nullptr;
    if (draft == nullptr)
        return;
    for (int tries = 0; tries < draft->GetNumRecords(); ++tries)
        if (const int row = (object + tries) % draft->GetNumRecords(); ClickObject(row, how)) {
            m_picked = {draft->GetNameAt(row), how};
            return;
        }
}

bool DevWalk::ClickObject(int row, int how)
{
    CVuredaruzazDoc* doc = Doc();
    CICDraftView* view = m_program->View();
    CICDraft* draft = doc != nullptr ? doc->GetCurrentDraft() : nullptr;
    if (view == nullptr || draft == nullptr || row < 0 || row >= draft->GetNumRecords())
        return false;
    // The object's own place: a point where it lies, a line in its middle
    // (the right button picks lines); now and then a place beside it.
    const CICDraftObject* picked = draft->GetObjectAt(row);
    const CICGeomObject* geom = picked != nullptr ? picked->GetGeom() : nullptr;
    double x = 0.0, y = 0.0;
    Qt::MouseButton button = Qt::LeftButton;
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom)) {
        x = p->x;
        y = p->y;
    } else if (const auto* line = dynamic_cast<const CICGeomLine*>(geom)) {
        line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &x, &y);
        button = Qt::RightButton;
    } else {
        return false;
    }
    if (how == 3) {
        x += 3.0;
        y -= 2.0;
    }
    const QPoint at = view->WorldToClient(x, y).toPoint();
    QTest::mouseClick(view, button, how == 2 ? Qt::ShiftModifier : Qt::NoModifier, at);
    if (how == 2)
        QTest::keyRelease(view, Qt::Key_Shift);
    return true;
}

void DevWalk::TypeValue(int kind, int number)
{
    QLineEdit* input = App().MainFrame()->OutputBar()->Input();
    if (input == nullptr || !input->isVisible() || input->isReadOnly())
        return;
    EmptyLine(input);
    QString text;
    CICDraft* draft = Doc() != nullptr ? Doc()->GetCurrentDraft() : nullptr;
    switch (kind) {
    case 0:
    case 4:
        text = Number(number);
        break;
    case 1:
        if (draft != nullptr && draft->GetNumRecords() > 0)
            text = draft->GetNameAt(number % draft->GetNumRecords());
        break;
    case 2:
        text = QStringLiteral("т%1").arg(number % 40);
        break;
    default:
        text = Number(number) + QLatin1Char(' ') + Number(number / 13);
        break;
    }
    walk::TypeText(text, input);
    m_typed = App().GetInputText();
    // The last kind leaves the text on the line.
    if (kind != 4)
        QTest::keyClick(input, Qt::Key_Return);
}

void DevWalk::StepBackMaster()
{
    QLineEdit* input = App().MainFrame()->OutputBar()->Input();
    if (input == nullptr)
        return;
    input->setFocus();
    App().MainFrame()->UpdateCommandStates();
    QTest::keyClick(input, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyRelease(input, Qt::Key_Control);
    m_checkStepBack = true;
}

void DevWalk::OpenDialog(int index)
{
    ChooseCommand(Dialogs()[size_t(index)].first);
}

void DevWalk::Save(int how)
{
    m_savePath = m_program->TempPath(QStringLiteral("walk%1.cnstr").arg(++m_files));
    // Ctrl+S on an unchanged document writes nothing.
    QMap<QString, QDateTime> before;
    for (CVuredaruzazDoc* open : App().Documents())
        if (!open->GetPathName().isEmpty())
            before[QFileInfo(open->GetPathName()).absoluteFilePath()] = QFileInfo(open->GetPathName()).lastModified();
    if (how == 1) {
        ChooseCommand(57604);
    } else {
        walk::PressKey({Qt::Key_S, Qt::ControlModifier, "Ctrl+S"}, App().MainFrame());
        if (how == 2)
            walk::PressKey({Qt::Key_S, Qt::ControlModifier, "Ctrl+S"}, App().MainFrame());
    }
    walk::Settle();
    // What was written is what the document holds once the save is over.
    CVuredaruzazDoc* doc = Doc();
    if (doc != nullptr && !doc->GetPathName().isEmpty() && !doc->IsModified()) {
        const QFileInfo file(doc->GetPathName());
        const auto was = before.constFind(file.absoluteFilePath());
        if (file.exists() && (was == before.constEnd() || was.value() != file.lastModified()))
            m_written[file.absoluteFilePath()] = ReadStoredState(*doc);
    }
}

void DevWalk::Export(int how)
{
    // A file of its own each time: its being there tells that this export
    // wrote it.
    m_savePath = m_program->TempPath(QStringLiteral("walk%1_212.cnstr").arg(++m_files));
    m_exportKind = how == 0 ? 1 : 2;
    m_exporting = true;
    m_walk->Answers().TakeAnswered();
    ChooseCommand(DocExports::ID_EXPORT_212);
    walk::Settle();
    m_exporting = false;
    if (qEnvironmentVariableIsSet("KV_WALK_DEBUG"))
        qWarning() << "export answered" << m_walk->Answers().TakeAnswered() << "wrote" << QFileInfo::exists(m_savePath);
    CVuredaruzazDoc* doc = Doc();
    if (const QFileInfo file(m_savePath); doc != nullptr && file.exists())
        m_written[file.absoluteFilePath()] = ExportedForOldVersions(ReadStoredState(*doc));
}

void DevWalk::Open(int which)
{
    QStringList closed;
    for (const auto& [path, state] : m_written)
        if (App().FindOpenDocument(path) == nullptr && QFileInfo::exists(path))
            closed << path;
    m_openPath = closed.isEmpty() ? QString() : closed[which % closed.size()];
    if (which % 2 == 0)
        walk::PressKey({Qt::Key_O, Qt::ControlModifier, "Ctrl+O"}, App().MainFrame());
    else
        ChooseCommand(57601);
    walk::Settle();
    if (!m_openPath.isEmpty() && App().FindOpenDocument(m_openPath) != nullptr)
        m_opened = m_openPath;
    m_openPath.clear();
}

bool DevWalk::AnswerSpecial(QWidget& modal, std::mt19937& random)
{
    if (auto* files = qobject_cast<QFileDialog*>(&modal)) {
        const bool save = files->acceptMode() == QFileDialog::AcceptSave;
        const QString path = save ? m_savePath : m_openPath;
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (path.isEmpty() || name == nullptr || random() % 8 == 0)
            return false;   // Cancel, as the walk answers by default
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    }
    if (auto* kind = qobject_cast<CICDlgExportAlgoritm212*>(&modal)) {
        // With the password or without, as the action says; now and then
        // neither.
        if (random() % 8 == 0)
            return false;
        return walk::ClickButton(kind->ChoiceButton(m_exportKind));
    }
    if (m_exporting && qobject_cast<CDlgStandart*>(&modal) != nullptr && random() % 4 != 0)
        return walk::ClickButton(walk::FindButton(modal, {QStringLiteral("Перестроить")}));
    if (auto* palette = qobject_cast<vuredaruzaz::CDlgOperators*>(&modal)) {
        // An operator of the palette chosen, now and then none.
        CICDbGrid* grid = palette->Grid();
        if (grid == nullptr || random() % 6 == 0)
            return false;
        const QString row = walk::ClickCell(*grid, int(random() % 1000), 1, false);
        if (row.isEmpty())
            return false;
        QTest::keyClick(grid, Qt::Key_Return);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- checks

QString DevWalk::Context(CVuredaruzazDoc& doc) const
{
    // What the draft at a line depends on besides the rows above it.
    const StoredState stored = ReadStoredState(doc);
    QStringList values;
    for (int row = 0; row < doc.m_formulas.GetNumRecords(); ++row)
        values << doc.m_formulas.GetText(row, CICFormulas::fldValue);
    return stored.formulas.join(QLatin1Char('\n')) + values.join(QLatin1Char(' '))
        + QStringLiteral("|%1|%2|%3").arg(doc.m_nUnitIndex).arg(doc.GetSelectedTrio()).arg(doc.m_interpreter.GetModuleDepth());
}

QString DevWalk::Check(const walk::Action& action)
{
    QStringList failures;
    const MasterState master = ReadMasterState(App());
    // Another master than the walk's started by the action (a key that
    // repeats an operator): how it was started is not known.
    if (!master.masters.isEmpty() && master.first != m_master.object)
        m_master = MasterRun();
    const bool input = action.kind == kPick || (action.kind == kValue && action.a != 4)
        || (action.kind == kKey && (IsKey(action.a, "Enter") || IsKey(action.a, "F10")));
    if (!input && action.kind != kRow && action.kind != kStepBack && !master.masters.isEmpty()
        && master.masters == m_masterBefore.masters && Doc() != nullptr && Doc() == m_docBefore
        && Doc()->m_algorithm.GetCurrentLine() != m_before.line)
        m_master.draftMoved = true;
    if (action.kind == kMaster && m_master.steppedBack && master.masters.size() > 1
        && master.masters.back() == m_master.className)
        m_master.helped = true;
    if (m_checkStepBack && !m_master.draftMoved)
        failures << CheckStepBack(m_masterBefore, master);
    // A master stepped back over, ended by an input: it ends as a fresh one
    // fed the same inputs.
    if (m_master.steppedBack && !m_master.draftMoved && input && master.masters.isEmpty() && m_masterBefore.masters == QStringList{m_master.className}
        && Doc() != nullptr && Doc() == m_docBefore)
        failures << CheckEndRow(action, m_master);
    // A master of the walk's own that has ended is forgotten.
    if (master.masters.isEmpty() || master.masters.back() != m_master.className)
        m_master = MasterRun();
    else if (master.masters.size() == 1 && m_masterBefore.masters == master.masters) {
        const int before = int(TopInputs(m_masterBefore).size());
        const int after = int(TopInputs(master).size());
        // Inputs an action gave together were typed, not picked; but for
        // the picked object itself, with what the master added to it.
        // The master may take another object by the click, the piece of
        // a point: the one it marks.
        bool credited = false;
        for (int given = before + 1; given <= after; ++given) {
            m_master.pickedAt.remove(given);
            m_master.lineAtInput.remove(given);
            const QString name = TopInputs(master).value(given - 1).section(QLatin1Char('('), 0, 0);
            if (after > before + 1 && action.kind == kPick && !credited
                && (name == m_picked.first || master.picks.contains(name))) {
                m_master.pickedAt[given] = m_picked;
                m_master.lineAtInput[given] = m_lineBefore;
                credited = true;
            }
        }
        // Such a click gives them all again: a fresh master is clicked for
        // the first of them (a point's piece comes before the point).
        if (credited && !m_master.pickedAt.contains(before + 1)) {
            m_master.pickedAt[before + 1] = m_picked;
            m_master.lineAtInput[before + 1] = m_lineBefore;
        }
        const std::pair<QString, int> held = std::exchange(m_master.heldPick, {});
        bool pickTaken = false;
        if (after == before + 1) {
            m_master.lineAtInput[after] = action.kind == kValue ? m_typed : m_lineBefore;
            // A typed point held for a question of its own (an angle) is
            // taken only when the next one comes: the input is then the
            // typed point, not the pick that came. A pick beside an object
            // may take another one near it. A held click is the input when
            // what came next gave none of its own, and the click that came
            // is then held in its place.
            const QString name = TopInputs(master).value(after - 1).section(QLatin1Char('('), 0, 0);
            if (action.kind == kPick && name == m_picked.first) {
                m_master.pickedAt[after] = m_picked;
                pickTaken = true;
            } else if ((action.kind == kPick || action.kind == kRow || (action.kind == kKey && IsKey(action.a, "Enter")))
                       && !held.first.isEmpty() && name == held.first) {
                m_master.pickedAt[after] = held;
                m_master.lineAtInput[after] = m_master.lineAtHeldPick;
            } else if (action.kind == kPick && name != m_typed) {
                m_master.pickedAt[after] = m_picked;
                pickTaken = true;
            } else
                m_master.pickedAt.remove(after);
        }
        if (action.kind == kPick && !pickTaken && master.picks.contains(m_picked.first)) {
            m_master.heldPick = m_picked;
            m_master.lineAtHeldPick = m_lineBefore;
        }
    }
    CVuredaruzazDoc* doc = Doc();
    if (doc != nullptr && doc == m_docBefore)
        failures << CheckDocumentStep(action, *doc);
    NoteWrittenFiles();
    if (!m_opened.isEmpty())
        failures << CheckOpen();
    failures.removeAll(QString());
    return failures.join(QLatin1Char('\n'));
}

QString DevWalk::CheckStepBack(const MasterState& before, const MasterState& after)
{
    // One input taken back from a master that has no helper running: it
    // must read as a fresh start of the master fed the inputs left.
    if (before.masters.size() != 1 || after.masters != before.masters)
        return QString();
    const QStringList inputs = TopInputs(after);
    if (int(TopInputs(before).size()) != inputs.size() + 1 || (m_master.operatorId == 0 && m_master.commandId == 0))
        return QString();
    QStringList failures;
    // The input line shows what it showed when that input was given, or
    // (an operator master) the input taken back.
    const int taken = int(inputs.size()) + 1;
    const QString takenInput = TopInputs(before).value(taken - 1);
    if (m_master.lineAtInput.contains(taken) && m_master.lineAtInput[taken] != after.typed && takenInput != after.typed)
        failures << QStringLiteral("after Ctrl+Backspace the input line holds [%1], neither the input taken back [%2] "
                                   "nor what it held as that input was given [%3]")
                        .arg(after.typed, takenInput, m_master.lineAtInput[taken]);

    // The fresh start: the master ended, started again the way it was, and
    // given the inputs that are left, as they were given.
    const MasterRun run = m_master;
    if (!StartFresh(run))
        return QStringLiteral("Escape leaves the master %1 running").arg(after.masters.join(QLatin1Char(' ')));
    if (const QString refused = FeedFresh(run, inputs); !refused.isEmpty())
        return refused;
    if (TopInputs(ReadMasterState(App())).size() != inputs.size())
        return failures.join(QLatin1Char('\n'));
    // What the step back left on the line, typed after the inputs.
    QLineEdit* input = App().MainFrame()->OutputBar()->Input();
    EmptyLine(input);
    walk::TypeText(after.typed, input);
    const MasterState fresh = ReadMasterState(App());
    const QString diff = DiffMasterStates(fresh, after);
    if (!diff.isEmpty()) {
        failures << QStringLiteral("the master after Ctrl+Backspace is not the fresh master fed [%1] (expected: the "
                                   "fresh one):\n%2")
                        .arg(inputs.join(QStringLiteral("] [")), diff);
        return failures.join(QLatin1Char('\n'));
    }
    // The walk goes on with a master stepped back, as the user's was: the
    // input taken back given again as it was given, then taken back. What
    // it writes at its end is checked when the walk finishes it.
    GiveInput(run, taken, takenInput);
    walk::Settle();
    if (ReadMasterState(App()).masters == after.masters && int(TopInputs(ReadMasterState(App())).size()) == taken) {
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Backspace, Qt::ControlModifier);
        QTest::keyRelease(input, Qt::Key_Control);
        walk::Settle();
        m_master.steppedBack = DiffMasterStates(after, ReadMasterState(App())).isEmpty();
        if (qEnvironmentVariableIsSet("KV_WALK_DEBUG"))
            qWarning() << "stepped back again:" << m_master.steppedBack
                       << DiffMasterStates(after, ReadMasterState(App()));
    }
    return failures.join(QLatin1Char('\n'));
}

bool DevWalk::StartFresh(const MasterRun& run)
{
    CVuredaruzazDoc* doc = Doc();
    QLineEdit* input = App().MainFrame()->OutputBar()->Input();
    for (int guard = 0; guard < 4 && doc->m_interpreter.GetActiveMaster() != nullptr; ++guard) {
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Escape);
    }
    if (doc->m_interpreter.GetActiveMaster() != nullptr)
        return false;
    if (run.operatorId != 0)
        App().StartOperatorMaster(run.operatorId);
    else
        ChooseCommand(run.commandId);
    walk::Settle();
    m_master = run;
    m_master.object = ReadMasterState(App()).first;
    m_master.steppedBack = false;
    return true;
}

void DevWalk::GiveInput(const MasterRun& run, int number, const QString& text)
{
    CVuredaruzazDoc* doc = Doc();
    QLineEdit* input = App().MainFrame()->OutputBar()->Input();
    const auto picked = run.pickedAt.constFind(number);
    CICDraft* draft = doc != nullptr ? doc->GetCurrentDraft() : nullptr;
    int row = -1;
    for (int r = 0; picked != run.pickedAt.constEnd() && draft != nullptr && r < draft->GetNumRecords(); ++r)
        if (draft->GetNameAt(r) == picked->first)
            row = r;
    // The master now running is the one given this input: a later step
    // back over it shows the line as it stood here.
    const QString line = ReadMasterState(App()).typed;
    if (row >= 0 && ClickObject(row, picked->second)) {
        m_master.lineAtInput[number] = line;
        return;
    }
    EmptyLine(input);
    walk::TypeText(text, input);
    m_master.lineAtInput[number] = ReadMasterState(App()).typed;
    m_master.pickedAt.remove(number);
    QTest::keyClick(input, Qt::Key_Return);
}

QString DevWalk::FeedFresh(const MasterRun& run, const QStringList& inputs)
{
    for (int stepsBack = 0;;) {
        const QStringList taken = TopInputs(ReadMasterState(App()));
        // A name the master suggested by itself that the user took back and
        // gave another: taken back from the fresh master as well.
        qsizetype same = 0;
        while (same < taken.size() && same < inputs.size() && taken[same] == inputs[same])
            ++same;
        if (same < taken.size() && same < inputs.size() && stepsBack++ < 4) {
            QLineEdit* line = App().MainFrame()->OutputBar()->Input();
            line->setFocus();
            QTest::keyClick(line, Qt::Key_Backspace, Qt::ControlModifier);
            QTest::keyRelease(line, Qt::Key_Control);
            walk::Settle();
            continue;
        }
        // A master takes some inputs by itself as it starts (a suggested
        // name): a step back over such an input asks for it again, with it
        // on the input line, which no fresh start shows.
        if (taken.size() >= inputs.size())
            return QString();
        if (taken != inputs.mid(0, taken.size()))
            return QStringLiteral("a fresh master takes [%1] by itself where the master stepped back over took [%2]")
                .arg(taken.join(QStringLiteral("] [")), inputs.mid(0, taken.size()).join(QStringLiteral("] [")));
        const QString text = inputs[taken.size()];
        GiveInput(run, int(taken.size()) + 1, text);
        walk::Settle();
        // A helper the master opened by itself (a direction after a point)
        // that refuses the input is closed with Enter on an empty line, as
        // a user does who gives the master its input without it.
        if (TopInputs(ReadMasterState(App())).size() <= taken.size() && ReadMasterState(App()).masters.size() > 1) {
            for (int guard = 0; guard < 4 && ReadMasterState(App()).masters.size() > 1; ++guard) {
                QLineEdit* line = App().MainFrame()->OutputBar()->Input();
                EmptyLine(line);
                QTest::keyClick(line, Qt::Key_Return);
                walk::Settle();
            }
            if (TopInputs(ReadMasterState(App())) != taken)
                return QStringLiteral("a helper of a fresh master, closed with Enter, changed its inputs [%1]")
                    .arg(taken.join(QStringLiteral("] [")));
            GiveInput(run, int(taken.size()) + 1, text);
            walk::Settle();
        }
        // A point the master holds for an optional question of its own (an
        // angle at it) is taken with an empty answer, as a user gives it; a
        // click that went onto the input line is taken with Enter as it is.
        if (TopInputs(ReadMasterState(App())).size() <= taken.size() && ReadMasterState(App()).masters.size() == 1) {
            QLineEdit* line = App().MainFrame()->OutputBar()->Input();
            if (ReadMasterState(App()).typed.trimmed() != text)
                EmptyLine(line);
            QTest::keyClick(line, Qt::Key_Return);
            walk::Settle();
        }
        if (TopInputs(ReadMasterState(App())).size() <= taken.size())
            return QStringLiteral("a fresh master refuses [%1], which the master stepped back over had taken; it took [%2]")
                .arg(text, taken.join(QStringLiteral("] [")));
    }
}

QString DevWalk::CheckEndRow(const walk::Action& action, const MasterRun& run)
{
    // What the master left at its end: the rows (the row it wrote) and the
    // line it wrote last.
    CVuredaruzazDoc* doc = Doc();
    CICOutputBar* output = App().MainFrame()->OutputBar();
    const DocState ended = ReadDocState(*doc);
    const QString endLine = output->GetLastLine();
    // Its row taken back, for the fresh master to write it again.
    if (ended.rows != m_before.rows) {
        App().OnCommand(57643);
        walk::Settle();
        if (ReadDocState(*doc).rows != m_before.rows)
            return QString();
    }
    const QStringList inputs = TopInputs(m_masterBefore);
    if (!StartFresh(run))
        return QString();
    if (const QString refused = FeedFresh(run, inputs); !refused.isEmpty())
        return QStringLiteral("ending a master that was stepped back over: ") + refused;
    // The last input given as the action gave it.
    QLineEdit* input = output->Input();
    switch (action.kind) {
    case kPick:
        ClickObject([&] {
            CICDraft* draft = doc->GetCurrentDraft();
            for (int r = 0; draft != nullptr && r < draft->GetNumRecords(); ++r)
                if (draft->GetNameAt(r) == m_picked.first)
                    return r;
            return -1;
        }(), m_picked.second);
        break;
    case kValue:
        GiveInput(MasterRun(), 0, m_typed);
        break;
    default:
        EmptyLine(input);
        walk::TypeText(m_masterBefore.typed, input);
        walk::PressKey(Keys()[size_t(action.a)], input);
        break;
    }
    walk::Settle();
    const MasterState master = ReadMasterState(App());
    const DocState fresh = ReadDocState(*doc);
    QStringList failures;
    if (!master.masters.isEmpty())
        failures << QStringLiteral("the fresh master runs on as %1").arg(master.masters.join(QStringLiteral(" < ")));
    if (const QString rows = DiffRows(fresh, ended); !rows.isEmpty())
        failures << rows;
    if (!run.helped && output->GetLastLine() != endLine)
        failures << QStringLiteral("last line: expected [%1], got [%2]").arg(output->GetLastLine(), endLine);
    m_master = MasterRun();
    if (qEnvironmentVariableIsSet("KV_WALK_DEBUG"))
        qWarning() << "end of a master stepped back over compared:" << run.className << fresh.rows.value(ended.line - 1)
                   << endLine << failures;
    if (failures.isEmpty())
        return QString();
    return QStringLiteral("%1, stepped back over and ended by \"%2\", does not end as a fresh master fed [%3] "
                          "(expected: the fresh one):\n%4")
        .arg(run.className, QString::fromStdString(action.line), inputs.join(QStringLiteral("] [")),
             failures.join(QLatin1Char('\n')));
}

QString DevWalk::CheckDocumentStep(const walk::Action& action, CVuredaruzazDoc& doc)
{
    Tracking& tracking = m_tracking[&doc];
    const DocState after = ReadDocState(doc);
    const QString context = Context(doc);
    QString failure;
    const bool key = action.kind == kKey;
    const bool plain = m_masterBefore.masters.isEmpty() && context == m_contextBefore
        && doc.m_interpreter.GetModuleDepth() == 0;
    if (plain && key && IsKey(action.a, "F9") && after.line == m_before.line - 1 && after.rows == m_before.rows) {
        if (const auto it = tracking.atLine.find(after.line); it != tracking.atLine.end()) {
            DocState expected = it->second;
            expected.rows = m_before.rows;
            // F9 leaves the row, whose names stay taken for it: only Ctrl+F9
            // gives them back.
            expected.nextNames = after.nextNames;
            const QString diff = DiffDocStates(expected, after);
            if (!diff.isEmpty())
                failure = QStringLiteral("F9 from line %1 does not give back the document at line %2:\n%3")
                              .arg(m_before.line).arg(after.line).arg(diff);
        }
    }
    if (plain && key && IsKey(action.a, "Ctrl+F9") && after.line == m_before.line - 1) {
        if (const auto it = tracking.atLine.find(after.line); it != tracking.atLine.end()) {
            const DocState expected = TakenOut(it->second, m_before, after, after.line);
            const QString diff = DiffDocStates(expected, after);
            if (!diff.isEmpty())
                failure = QStringLiteral("Ctrl+F9 from line %1 does not give back the document before row %2:\n%3")
                              .arg(m_before.line).arg(after.line).arg(diff);
        }
    }
    if (key && (IsKey(action.a, "Ctrl+Z") || IsKey(action.a, "Alt+Shift+Backspace")) && after.rows != m_before.rows) {
        // The rows an undo or a redo leaves are rows the list had.
        if (std::find(tracking.rowHistory.begin(), tracking.rowHistory.end(), after.rows) == tracking.rowHistory.end()) {
            DocState expected = m_before;
            expected.rows = tracking.rowHistory.size() >= 2 ? tracking.rowHistory[tracking.rowHistory.size() - 2] : m_before.rows;
            expected.line = after.line;
            failure = QStringLiteral("%1 leaves rows the list never had:\n%2")
                          .arg(QString::fromLatin1(Keys()[size_t(action.a)].name), DiffRows(expected, after));
        }
    }
    // What the document at a line was stays true only while the rows
    // above that line and what they read are unchanged.
    if (context != m_contextBefore) {
        tracking.atLine.clear();
    } else if (after.rows != m_before.rows) {
        int first = 0;
        while (first < after.rows.size() && first < m_before.rows.size() && after.rows[first] == m_before.rows[first])
            ++first;
        tracking.atLine.erase(tracking.atLine.upper_bound(first), tracking.atLine.end());
    }
    return failure;
}

void DevWalk::NoteWrittenFiles()
{
    for (const auto& [path, before] : m_filesBefore) {
        const QFileInfo file(path);
        if (!file.exists() || file.lastModified() == before.written)
            continue;
        CVuredaruzazDoc* doc = App().FindOpenDocument(path);
        if (doc != nullptr && !doc->IsModified())
            m_written[path] = ReadStoredState(*doc);
        else if (doc == nullptr)
            m_written[path] = before.state;
    }
}

QString DevWalk::CheckOpen()
{
    CVuredaruzazDoc* doc = App().FindOpenDocument(m_opened);
    const auto written = m_written.find(m_opened);
    if (doc == nullptr || written == m_written.end())
        return QString();
    const QString diff = DiffStoredStates(written->second, ReadStoredState(*doc));
    if (qEnvironmentVariableIsSet("KV_WALK_DEBUG"))
        qWarning() << "opened file compared with what was written:" << m_opened << diff;
    if (diff.isEmpty())
        return QString();
    return QStringLiteral("%1 opened is not what its save wrote:\n%2").arg(QFileInfo(m_opened).fileName(), diff);
}

} // namespace kvwalk

