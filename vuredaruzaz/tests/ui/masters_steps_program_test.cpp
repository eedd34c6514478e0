// Every master stepped back, in the running program on the sample: after
// any input, one, two and three steps back show the prompts, pick modes,
// marks and highlights of those steps, and the inputs entered again give
// the row a straight run gives.

#include "inputkit.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geomobject.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "masters/masterdirection.h"
#include "views/ui/draftview.h"
#include "settings/nametemplet.h"
#include "settings/ui/dlgdictionary.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <iostream>

namespace {

using namespace kvtest;

class MasterStepsTest;

// One input of a master as a person gives it.
struct Act
{
    enum Kind { Text, Pick, Click, Near, Key, Choose };
    enum Flags {
        // Answered in a helper that the master starts for it: a step back
        // over it starts the helper again, one more asks the master itself.
        kHelper = 1,
        // Answers the question its previous input opened: a step back over
        // it asks for that previous input again (see back).
        kAnswer = 2,
        // Its effect stays when it is stepped back over; it is not given
        // again.
        kStays = 4,
        // Given again by Enter on what the step back put on the input line.
        kEnter = 8,
        // Refused with a message: no step of its own (see back).
        kRefused = 16,
        // Writes the row and starts the master again: a step back after it
        // has nothing to take back.
        kWrites = 32,
    };
    Kind kind = Text;
    QString text;
    double x = 0.0, y = 0.0;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers keys;
    int key = 0;
    int flags = 0;
    // How many inputs a step back over an answer goes back: to the one
    // that opened its question.
    int back = 2;
    // The answer to the dialog that the input opens, made ready before it.
    std::function<void(MasterStepsTest&)> dialog;
};

Act T(const char* text, int flags = 0)
{
    Act a;
    a.text = QString::fromUtf8(text);
    a.flags = flags;
    return a;
}

Act P(const char* name, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    Act a = T(name);
    a.kind = Act::Pick;
    a.keys = keys;
    return a;
}

Act C(double x, double y, int flags = 0, Qt::MouseButton button = Qt::LeftButton,
      Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    Act a;
    a.flags = flags;
    a.kind = Act::Click;
    a.x = x;
    a.y = y;
    a.button = button;
    a.keys = keys;
    return a;
}

// A click beside a point: world offsets from it.
Act N(const char* name, double dx, double dy, Qt::MouseButton button = Qt::LeftButton, int flags = 0)
{
    Act a = T(name, flags);
    a.kind = Act::Near;
    a.x = dx;
    a.y = dy;
    a.button = button;
    return a;
}

// Ctrl+W and the entry of the master's own list: no input, so a step back
// after it goes back over the input before it.
Act W(const char* entry)
{
    Act a = T(entry, Act::kAnswer);
    a.kind = Act::Choose;
    return a;
}

// A text the master refuses: a step back after it goes back over the
// input before it.
Act R(const char* text)
{
    Act a = T(text, Act::kRefused | Act::kAnswer);
    return a;
}

// An answer to the question the input that many before it opened.
Act A(Act a, int back = 2)
{
    a.flags |= Act::kAnswer;
    a.back = back;
    return a;
}

// An input that opens a dialog, answered as given.
Act D(Act a, std::function<void(MasterStepsTest&)> dialog)
{
    a.dialog = std::move(dialog);
    return a;
}

Act K(int key, int flags = 0)
{
    Act a;
    a.flags = flags;
    a.kind = Act::Key;
    a.key = key;
    return a;
}

// What a step shows: the master asking, its prompt and pick mode, its marks
// and the picks highlighted.
struct State
{
    QString master;
    QString prompt;
    int pickMode = 0;
    QString marks;
    QString highlights;
    // Shown, not compared: each kind of step back has its own rule for it.
    QString typed;
    bool operator==(const State& o) const
    {
        return master == o.master && prompt == o.prompt && pickMode == o.pickMode && marks == o.marks
            && highlights == o.highlights;
    }
};

std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << s.master.toStdString() << " [" << s.prompt.toStdString() << "] mode " << s.pickMode << " marks {"
               << s.marks.toStdString() << "} picks {" << s.highlights.toStdString() << "} typed ["
               << s.typed.toStdString() << "]";
}

struct MasterCase
{
    const char* name;
    std::function<void(MasterStepsTest&)> start;
    std::vector<Act> inputs;
};

void PrintTo(const MasterCase& c, std::ostream* out)
{
    *out << c.name;
}

class MasterStepsTest : public SampleProgramTest, public ::testing::WithParamInterface<MasterCase>
{
public:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        ASSERT_NE(m_doc, nullptr);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        // Names are typed, as every other input.
        m_params->m_bSkipNameInMaster = 0;
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            m_rows.emplace_back(alg.GetOperatorIdAt(row), alg.GetOperandAt(row));
    }

    // The menu command as its menu entry gives it.
    void Command(int id)
    {
        m_app->MainFrame()->UpdateCommandStates();
        QAction* action = m_app->MainFrame()->Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // "Макрооперации" and the button of the macro.
    void Macro(int index)
    {
        m_steps->Answer<CICDlgMacros>([index](CICDlgMacros* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QString::number(1148 + index)), Qt::LeftButton);
        });
        Command(32945);
        WaitNoDialog();
    }
    void Operator(int id) { m_app->StartOperatorMaster(id); }
    // The operator chosen by its name from the palette of that digit
    // (Alt+digit), which answers only while the master starts by itself.
    void FromPalette(Qt::Key digit, const QString& name)
    {
        m_params->m_bAutoStartMaster = 1;
        ChooseInPalette(*m_steps, name);
        QTest::keyClick(Input(), digit, Qt::AltModifier);
        ReleaseCtrl();
        WaitNoDialog();
    }
    // A module of two parameters in the algorithms folder, written once;
    // its path.
    QString Module()
    {
        const QString path = AlgPath(QStringLiteral("Модуль q.cnstr"));
        if (QFileInfo::exists(path))
            return path;
        CVuredaruzazDoc* module = m_app->NewDocument();
        EXPECT_NE(module, nullptr);
        if (module == nullptr)
            return path;
        SetRows(module->m_algorithm, {{1029, QStringLiteral("Ш В")},
                                      {1104, QStringLiteral("\"Ширина\" \"Высота\"")},
                                      {1111, QStringLiteral("Мq - Ш В")},
                                      {1030, QString()},
                                      {0, QString()}});
        EXPECT_TRUE(module->SaveAs(path));
        EXPECT_TRUE(m_app->CloseActiveDocument());
        EXPECT_EQ(m_app->GetActiveDoc(), m_doc);
        QApplication::setActiveWindow(m_app->MainFrame());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        return path;
    }
    // The dialog answered and gone, the main window in front again.
    void WaitNoDialog()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    ModalSteps& Dialogs() { return *m_steps; }
    CICParamsVuredaruzaz& Params() { return *m_params; }
    // The file dialog answered with the file's path.
    void ChooseFile(const QString& path)
    {
        m_steps->Answer<QFileDialog>([path](QFileDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
    void ChooseColour(const QColor& colour)
    {
        m_steps->Answer<QColorDialog>([colour](QColorDialog* d) {
            d->setCurrentColor(colour);
            QTest::keyClick(d, Qt::Key_Return);
        });
    }
    // A small picture of that name in the pictures folder; its path.
    QString Picture(const QString& name)
    {
        const QDir folder(QDir::fromNativeSeparators(m_params->m_strPicturePath));
        folder.mkpath(QStringLiteral("."));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
        return path;
    }
    // Rows run before the master starts, after the sample's own.
    void AddRows(const std::vector<std::pair<int, QString>>& rows)
    {
        std::vector<std::pair<int, QString>> all = m_rows;
        all.insert(all.end() - 1, rows.begin(), rows.end());
        m_doc->m_draft.GetNameTemplet().Reset();
        SetRows(m_doc->m_algorithm, all);
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
    }

    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    CICMaster* Master() const { return m_doc->m_interpreter.GetActiveMaster(); }
    double Factor() const { return m_doc->m_interpreter.Calculator().GetUnitFactor(); }

    void ClickAt(double x, double y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseClick(m_view, button, keys, m_view->WorldToClient(x, y).toPoint());
    }
    // A point by the left button, a line by the right one in its middle.
    void PickObject(const QString& name, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
            ClickAt(p->x, p->y, Qt::LeftButton, keys);
        } else if (const auto* line = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
            double x = 0.0, y = 0.0;
            line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &x, &y);
            ClickAt(x, y, Qt::RightButton, keys);
        } else {
            FAIL() << name.toStdString();
        }
    }
    void Do(const Act& a)
    {
        if (a.dialog)
            a.dialog(*this);
        struct Answered
        {
            MasterStepsTest& t;
            bool dialog;
            ~Answered()
            {
                if (dialog)
                    t.WaitNoDialog();
            }
        } answered{*this, bool(a.dialog)};
        switch (a.kind) {
        case Act::Text:
            for (int guard = 0; guard < 200 && !m_app->GetInputText().isEmpty(); ++guard)
                QTest::keyClick(Input(), Qt::Key_Backspace);
            Type(Input(), a.text);
            QTest::keyClick(Input(), Qt::Key_Return);
            break;
        case Act::Pick:
            PickObject(a.text, a.keys);
            ReleaseCtrl();
            break;
        case Act::Click:
            ClickAt(a.x, a.y, a.button, a.keys);
            break;
        case Act::Near: {
            const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(a.text)->GetGeom());
            ASSERT_NE(p, nullptr) << a.text.toStdString();
            ClickAt(p->x + a.x, p->y + a.y, a.button, a.keys);
            break;
        }
        case Act::Choose: {
            const QString entry = a.text;
            m_steps->Answer<CICDlgStrListValue>([entry](CICDlgStrListValue* d) {
                QListWidget* list = d->List();
                for (int row = 0; row < list->count(); ++row)
                    if (list->item(row)->text() == entry)
                        list->setCurrentRow(row);
                d->accept();
            });
            m_app->MainFrame()->UpdateCommandStates();
            QTest::keyClick(Input(), Qt::Key_W, Qt::ControlModifier);
            ReleaseCtrl();
            WaitNoDialog();
            break;
        }
        case Act::Key:
            // The shortcut's command as the idle time between two keys
            // leaves it enabled.
            m_app->MainFrame()->UpdateCommandStates();
            QTest::keyClick(Input(), Qt::Key(a.key), a.keys);
            break;
        }
    }
    // An input as the table gives it: a refused one shows its message.
    void Give(const Act& a)
    {
        Do(a);
        if (a.flags & Act::kRefused) {
            EXPECT_FALSE(Shown().isEmpty()) << a.text.toStdString() << " was taken";
            kv::CurrentRecordingService()->Clear();
        }
    }
    // The answers typed one by one; the prompt before each.
    QStringList Answer(const QStringList& answers)
    {
        QStringList prompts;
        for (const QString& answer : answers) {
            prompts << m_app->GetInputPrompt();
            Give(T(answer.toUtf8().constData()));
        }
        return prompts;
    }
    void StepBack()
    {
        QTest::keyClick(Input(), Qt::Key_Backspace, Qt::ControlModifier);
        ReleaseCtrl();
    }
    // Steps back over the last `backs` of the answers typed: each step back
    // asks that answer's prompt again with the answer on the line, and no
    // box is shown; then the same answers are given again.
    void StepBackOverAndGiveAgain(const QStringList& answers, const QStringList& prompts, int backs)
    {
        for (int j = 1; j <= backs; ++j) {
            StepBack();
            const int at = int(answers.size()) - j;
            EXPECT_EQ(m_app->GetInputPrompt(), prompts[at]) << j;
            EXPECT_EQ(m_app->GetInputText(), answers[at]) << j;
        }
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        Answer(answers.mid(int(answers.size()) - backs));
    }
    // Ctrl and Shift let go, as a person's hand does after a shortcut.
    void ReleaseCtrl()
    {
        QTest::keyRelease(Input(), Qt::Key_Control);
        QTest::keyRelease(Input(), Qt::Key_Shift);
    }

    State Now() const
    {
        State s;
        const CICMaster* master = Master();
        if (master == nullptr)
            return s;
        s.master = master->GetClassName();
        s.prompt = m_app->GetInputPrompt();
        s.typed = m_app->GetInputText();
        s.pickMode = master->GetPickMode();
        QStringList marks;
        for (const CICMaster* m = master; m != nullptr; m = m->GetParent())
            if (const auto* base = dynamic_cast<const CICMasterBase*>(m))
                for (const auto& object : base->GetTempObjects()) {
                    const CICGeomObject* geom = object->GetGeom();
                    if (geom == nullptr) {
                        marks << QStringLiteral("-");
                        continue;
                    }
                    double x0 = 0, x1 = 0, y1 = 0, y0 = 0;
                    geom->GetExtent(&x0, &x1, &y1, &y0, 0);
                    marks << QStringLiteral("%1(%2 %3 %4 %5)")
                                 .arg(geom->GetRuntimeClass()->ClassName())
                                 .arg(std::round(x0 * 10) / 10)
                                 .arg(std::round(x1 * 10) / 10)
                                 .arg(std::round(y0 * 10) / 10)
                                 .arg(std::round(y1 * 10) / 10);
                }
        s.marks = QString::number(marks.size()) + QStringLiteral(" #")
            + QString::number(qHash(marks.join(QLatin1Char(' '))) % 100000);
        s.highlights = Highlights();
        return s;
    }
    // The objects the draft view shows as picked.
    QString Highlights() const
    {
        QStringList picks;
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (m_view->IsRowHighlighted(row))
                picks << m_doc->m_draft.GetNameAt(row);
        return picks.join(QLatin1Char(' '));
    }
    // The rows written at the end of the algorithm and the last value
    // reported in the output window.
    QString Result() const
    {
        QStringList lines;
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int row = int(m_rows.size()) - 2; row < alg.GetNumRecords(); ++row)
            lines << QString::number(alg.GetOperatorIdAt(row)) + QLatin1Char(' ') + alg.GetOperandAt(row);
        const QStringList output = m_app->MainFrame()->OutputBar()->GetLines();
        for (auto line = output.rbegin(); line != output.rend(); ++line)
            if ((line->startsWith(QLatin1Char('|')) || line->startsWith(QLatin1Char('\\'))) && line->contains(QStringLiteral(" = "))) {
                lines << QStringLiteral("> ") + *line;
                break;
            }
        return lines.join(QLatin1Char('\n'));
    }
    // The sample as it was, run, with nothing marked.
    void Restore()
    {
        while (Master() != nullptr)
            QTest::keyClick(Input(), Qt::Key_Escape);
        CICAlgorithm& alg = m_doc->m_algorithm;
        bool same = alg.GetNumRecords() == int(m_rows.size());
        for (int row = 0; same && row < alg.GetNumRecords(); ++row)
            same = alg.GetOperatorIdAt(row) == m_rows[row].first && alg.GetOperandAt(row) == m_rows[row].second;
        if (!same) {
            // As loaded: the names of the rows gone are free again.
            m_doc->m_draft.GetNameTemplet().Reset();
            SetRows(alg, m_rows);
            alg.SetCurrentLine(0);
            m_app->RunActive();
        }
        QTest::keyClick(m_view, Qt::Key_R, Qt::ControlModifier);
        ReleaseCtrl();
        kv::CurrentRecordingService()->Clear();
    }

    CICDraftView* m_view = nullptr;
    std::vector<std::pair<int, QString>> m_rows;
};

TEST_P(MasterStepsTest, StepsBackAndGoesOnAsStraight)
{
    const MasterCase& c = GetParam();
    const int n = int(c.inputs.size());

    // Straight: the state before each input, and what the master leaves.
    std::vector<State> before;
    Restore();
    c.start(*this);
    const bool trace = qEnvironmentVariableIsSet("KV_STEPS_TRACE");
    for (int k = 0; k < n; ++k) {
        before.push_back(Now());
        if (trace)
            std::cout << k << ": " << before.back() << " " << Shown().join('|').toStdString() << std::endl;
        ASSERT_NE(Master(), nullptr) << "ended before input " << k << "; " << Shown().join('|').toStdString();
        Give(c.inputs[k]);
    }
    ASSERT_EQ(Master(), nullptr) << Now() << " " << Shown().join('|').toStdString();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
    const QString straight = Result();
    if (trace)
        std::cout << straight.toStdString() << std::endl;

    for (int k = 0; k + 1 < n; ++k) {
        if (c.inputs[k].flags & Act::kWrites)
            continue;
        SCOPED_TRACE(::testing::Message() << "back after input " << k);
        Restore();
        c.start(*this);
        for (int i = 0; i <= k; ++i)
            Give(c.inputs[i]);
        ASSERT_NE(Master(), nullptr);
        // Up to three steps back, each showing its step. "at" is the input
        // asked for; a helper's input is asked by the helper, then, one
        // step further back, by the master itself.
        int at = k + 1;
        enum { Plain, Helper, Own } where = (c.inputs[at].flags & Act::kHelper) ? Helper : Plain;
        const auto stepOver = [&](int j) {
            const Act& last = c.inputs[at - 1];
            StepBack();
            at -= (last.flags & Act::kAnswer) ? last.back : 1;
            EXPECT_EQ(Now(), before[at]) << "step back " << j;
            where = (c.inputs[at].flags & Act::kHelper) ? Helper : Plain;
            if (j == 1 && where == Plain && last.kind == Act::Text && !(last.flags & Act::kAnswer)) {
                EXPECT_EQ(m_app->GetInputText(), last.text);
            }
        };
        for (int j = 1; j <= 3 && at > 0; ++j) {
            if (where == Helper) {
                // The master asks for the helper's answer itself.
                StepBack();
                ASSERT_NE(Master(), nullptr);
                EXPECT_NE(Now().master, before[at].master) << "step back " << j;
                where = Own;
                continue;
            }
            stepOver(j);
        }
        // Given again from a step the helper asks.
        if (where == Own)
            stepOver(4);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        kv::CurrentRecordingService()->Clear();
        // Given again from there on.
        for (int i = at; i < n; ++i) {
            if ((c.inputs[i].flags & Act::kStays) && i <= k)
                continue;
            ASSERT_NE(Master(), nullptr) << "ended before input " << i;
            if (i == at && (c.inputs[i].flags & Act::kEnter))
                QTest::keyClick(Input(), Qt::Key_Return);
            else
                Give(c.inputs[i]);
        }
        EXPECT_EQ(Master(), nullptr) << Now();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_EQ(Result(), straight);
    }
}

// F10 wherever the master offers it ("Выполнить мастер" enabled): the
// master ends with its rows written and run, or says why it cannot end and
// keeps its step. Never "Отмена", and nothing of it stays: no prompt, no
// picks shown, the input line closed.
TEST_P(MasterStepsTest, F10WhereOfferedEndsWithItsRowsOrSaysWhy)
{
    const MasterCase& c = GetParam();
    const int n = int(c.inputs.size());
    const QString cancelled = kv::LoadStr(3011);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(::testing::Message() << "F10 before input " << k);
        Restore();
        c.start(*this);
        for (int i = 0; i < k && Master() != nullptr; ++i)
            Give(c.inputs[i]);
        if (Master() == nullptr)
            break;
        // The window in front again after a dialog the start answered, as
        // a person's key finds it.
        WaitNoDialog();
        kv::CurrentRecordingService()->Clear();
        m_app->MainFrame()->UpdateCommandStates();
        if (!m_app->MainFrame()->Action(32881)->isEnabled())
            continue;
        const State before = Now();
        CICAlgorithm& alg = m_doc->m_algorithm;
        const int rows = alg.GetNumRecords();
        const int line = alg.GetCurrentLine();
        const int logged = int(m_app->MainFrame()->OutputBar()->GetLines().size());
        Do(K(Qt::Key_F10));
        if (qEnvironmentVariableIsSet("KV_STEPS_TRACE"))
            std::cout << k << ": " << before << " -> " << Now() << " "
                      << m_app->MainFrame()->OutputBar()->GetLines().mid(logged).join('|').toStdString() << std::endl;
        EXPECT_FALSE(m_app->MainFrame()->OutputBar()->GetLines().mid(logged).contains(cancelled));
        if (Master() != nullptr) {
            EXPECT_FALSE(Shown().isEmpty()) << "F10 did nothing: " << Now();
            EXPECT_EQ(Now(), before);
            continue;
        }
        // The rows written run, one by one, to the end of the block.
        const int written = alg.GetNumRecords() - rows;
        EXPECT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == line + written; }))
            << alg.GetCurrentLine() << " " << Shown().join('|').toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_TRUE(Input()->isReadOnly());
        EXPECT_TRUE(m_app->GetInputPrompt().isEmpty()) << m_app->GetInputPrompt().toStdString();
        EXPECT_TRUE(Highlights().isEmpty()) << Highlights().toStdString();
    }
}

const MasterCase kMenuMasters[] = {
    // The list of designations is the master's only step.
    {"Designation",
     [](MasterStepsTest& t) {
         t.Dialogs().Answer<CDlgAllVars>([](CDlgAllVars*) {});
         t.Command(32899);
         t.WaitNoDialog();
     },
     {}},
    // A corner type asking two values.
    {"SeamCornerTypes",
     [](MasterStepsTest& t) {
         t.Dialogs().Answer<CDlgSeamAngles>(
             [](CDlgSeamAngles* d) { QTest::mouseClick(d->Button(1148 + 21), Qt::LeftButton); });
         t.Command(33051);
         t.WaitNoDialog();
     },
     {T("1"), T("2")}},
    // The operator given last once more.
    {"RepeatOperator",
     [](MasterStepsTest& t) {
         t.Operator(1002);
         t.Do(K(Qt::Key_Escape));
         t.Command(32969);
     },
     {T("лw"), P("Тсб"), P("Нс")}},
    {"Distance", [](MasterStepsTest& t) { t.Command(32821); }, {T("Тсш"), R("нет"), T("Бсш")}},
    {"DistancePicked", [](MasterStepsTest& t) { t.Command(32821); }, {P("Тсш"), P("Бсш")}},
    {"DistanceCurve", [](MasterStepsTest& t) { t.Command(32822); }, {T("Тсб"), T("Бсб"), T("бс1")}},
    {"AngleLines", [](MasterStepsTest& t) { t.Command(32840); }, {T("бс1"), T("бс2"), T("Бсб"), T("о")}},
    {"Angle3P", [](MasterStepsTest& t) { t.Command(32898); }, {T("Тсб"), T("Бсб"), T("Нсб"), T("о")}},
    {"Direction", [](MasterStepsTest& t) { t.Command(32878); }, {T("бс1"), T("Бсб"), N("Бсб", 0, 60)}},
    {"CorrectionByPoints", [](MasterStepsTest& t) { t.Command(32978); },
     {T("бс1"), R("Нет"), T("Бсб"), R("бс2"), T("Тсб"), T("+", Act::kStays), T("")}},
    {"CorrectionBezier", [](MasterStepsTest& t) { t.Command(32979); }, {T("бс1"), T("Бсб"), T("Тсб"), T("")}},
    {"CorrectionKeepLength", [](MasterStepsTest& t) { t.Command(32980); },
     {T("бс1"), T("|бс1|"), T("Тсб"), T("Бсб"), T("")}},
    // An end that slides along a guide, given in the guide's own master
    // (Shift on the end).
    {"CorrectionFreeEnd", [](MasterStepsTest& t) { t.Command(32980); },
     {T("бс1"), T("|бс1|"), P("Тсб", Qt::ShiftModifier), T("гтс"), T("Сс1"), A(T("Сс2"), 4), T("Бсб"), T("")}},
};

// A scene with two lines of points in space.
const std::vector<std::pair<int, QString>> kSceneRows = {
    {1088, QStringLiteral("Сцq 1000")},      {1089, QStringLiteral("Аq 0 0 0")},
    {1089, QStringLiteral("Бq 100 0 0")},    {1089, QStringLiteral("Вq 0 100 0")},
    {1089, QStringLiteral("Гq 100 100 50")}, {1090, QStringLiteral("аq Аq Бq")},
    {1090, QStringLiteral("бq Вq Гq")}};

// The operator master with each kind of operand.
const MasterCase kOperators[] = {
    // A new name, a point or "-", numbers.
    {"Point", [](MasterStepsTest& t) { t.Operator(1111); }, {T("Xq"), T("Тсб"), R("нет"), T("5"), T("-3")}},
    // Points picked, the second one a pick.
    {"Segment", [](MasterStepsTest& t) { t.Operator(1002); }, {T("лq"), T("Тсб"), P("Нс")}},
    // Points with the line's angle asked after each.
    {"Smooth", [](MasterStepsTest& t) { t.Operator(1004); },
     {T("плq"), T("Тс"), A(T("0")), T("Бс"), A(T("")), T("Нс"), A(T("")), K(Qt::Key_F10)}},
    // A direction by its helper; the new point's name as suggested.
    {"Postpone", [](MasterStepsTest& t) { t.Operator(1150); },
     {T("Тсб"), T("90", Act::kHelper), T("5"), K(Qt::Key_Return), K(Qt::Key_F10)}},
    // A repeated group: a line and its count of points.
    {"Smoothness", [](MasterStepsTest& t) { t.Operator(1067); }, {T("бс1"), T("6"), T("тс1"), T("4"), K(Qt::Key_F10)}},
    // A piece, then its notches.
    {"Notches", [](MasterStepsTest& t) { t.Operator(1038); }, {T("Тсбш"), T("Нсбш"), K(Qt::Key_F10)}},
    // A class and its pieces.
    {"Class", [](MasterStepsTest& t) { t.Operator(1043); }, {T("низ"), T("Спинка"), K(Qt::Key_F10)}},
    // A turn by its helper's sense.
    {"Turn", [](MasterStepsTest& t) { t.Operator(1156); },
     {T("Бс"), T("[+]", Act::kHelper), T("10"), T("0"), T("Нс"), K(Qt::Key_Escape)}},
    // A broken line: each vector by its helper, two answers each.
    {"Polyline", [](MasterStepsTest& t) { t.Operator(1182); },
     {T("Тсб"), N("Тсб", 0, 100, Qt::LeftButton, Act::kHelper), A(T("5")), T("ллq"), T("Уq"), K(Qt::Key_F10, Act::kHelper)}},
    // Alignment points, each with its line and a point on it asked by
    // their own master.
    {"Attach", [](MasterStepsTest& t) { t.Operator(1162); },
     {T("Тс"), T("срс2"), A(T("Бс"), 3), T("Тп"), T("сп"), A(T("Нп"), 3), T("С_КОПИЕЙ(к)"), T("ПРЯМО"), T("Гс1"),
      K(Qt::Key_F10)}},
    // A fold: its first point brings its piece with it.
    {"Fold", [](MasterStepsTest& t) { t.Operator(1073); }, {T("Нпш"), T("Тпш")}},
    // Extending a line: the sense along it by its helper.
    {"Extend", [](MasterStepsTest& t) { t.Operator(1159); }, {T("бс2"), T("[+]", Act::kHelper), T("5")}},
    // A text placed on pieces: a position clicked on each.
    {"PieceTexts", [](MasterStepsTest& t) { t.Operator(1147); },
     {T("Тексq"), T("0"), T("Спинка"), N("Гс1", 0, 0), K(Qt::Key_F10)}},
    // A part of a line picked with Ctrl: the line section's own two
    // points, then the line with them goes on.
    {"SmoothPart", [](MasterStepsTest& t) { t.Operator(1004); },
     {T("плw"), T("Нс"), A(T("")), P("срс1", Qt::ControlModifier), T("Нс"), A(T("Бс"), 3), K(Qt::Key_F10)}},
    // A text with a blank, quoted, at the optional last operand.
    {"QuotedText", [](MasterStepsTest& t) { t.Operator(1011); }, {T("Vq"), T("5"), T("два слова")}},
    // A picture's file from its dialog, its name made from the file's.
    {"PictureFile",
     [](MasterStepsTest& t) {
         t.ChooseFile(t.Picture(QStringLiteral("рис q.bmp")));
         t.Operator(1105);
     },
     {T("1"), T("100"), T("50"), T("Тс"), T("")}},
    // A picture fitted to two points, by positions on it typed and clicked;
    // the colour of its corners from the colour dialog.
    {"PictureColour",
     [](MasterStepsTest& t) {
         t.Picture(QStringLiteral("рис.bmp"));
         t.AddRows({{1105, QStringLiteral("рис.bmp рис 1 100 50 Тс")}});
         t.Operator(1145);
     },
     {T("рис"), T("Тс"), T("Бс"), T("0.2:0.3"),
      D(T("0.8:0.7"), [](MasterStepsTest& t) { t.ChooseColour(QColor(10, 20, 30)); })}},
    // A module call from the palette of the algorithm's structure: the
    // module from its dialog, then its parameters one by one.
    {"Module",
     [](MasterStepsTest& t) {
         t.ChooseFile(t.Module());
         t.FromPalette(Qt::Key_6, QStringLiteral("Модуль"));
     },
     {T("10"), T("20")}},
    // The module's dialog cancelled, its name typed as the row writes it.
    {"ModuleTyped",
     [](MasterStepsTest& t) {
         t.Module();
         t.Dialogs().Answer<QFileDialog>([](QFileDialog*) {});
         t.FromPalette(Qt::Key_6, QStringLiteral("Модуль"));
     },
     {T("\"\\Модуль q\""), T("10"), T("20")}},
    // A seam allowance, then the optional end names.
    {"Allowance", [](MasterStepsTest& t) { t.Operator(1014); }, {T("пq"), T("бс2"), T("1.5"), T("Пq1"), T("Пq2")}},
    // The template of copies' names, then a new point and a division.
    {"CopiesTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.Operator(1181);
     },
     {T("Дq"), T("Дq1"), T("бс2"), T("Бсб"), T("Нсб"), T("3")}},
    // The template of new points' names.
    {"PointsTemplate", [](MasterStepsTest& t) { t.Operator(1062); }, {T("Кq"), T("бс2"), T("Бсб"), T("Нсб"), T("4")}},
    // Objects to delete: a piece asks whether its points and lines go too.
    {"Delete", [](MasterStepsTest& t) { t.Operator(1021); }, {T("гтс"), T("Спинка"), A(T("+")), K(Qt::Key_F10)}},
    // A line to bend by a depth and degrees, its optional points left out.
    {"Bend", [](MasterStepsTest& t) { t.Operator(1066); }, {T("бс2"), T("2"), T("0.5"), T("0.5"), T("")}},
    // A seam: its template and type, then the points of a piece and the
    // allowances between them; a corner picked with Ctrl gets its type in
    // the dialog of corner types and a value asked for it.
    {"Seam",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.AddRows({{1026, QStringLiteral("Кусок Бс лбс Бсб бс2 Нсб нс Нс срс1")}});
         t.Operator(1063);
     },
     {T("шq"), T("0"), T("Бс"), T("1"), T("Бсб"), T("2"),
      D(P("Нсб", Qt::ControlModifier),
        [](MasterStepsTest& t) {
            t.Dialogs().Answer<CDlgSeamAngles>(
                [](CDlgSeamAngles* d) { QTest::mouseClick(d->Button(1148 + 6), Qt::LeftButton); });
        }),
      A(T("0.5")), T("1"), T("Нс"), T("1"), T("Бс")}},
    // Slanting notches: the first point brings its piece with it.
    {"SlantNotches",
     [](MasterStepsTest& t) {
         t.AddRows({{1026, QStringLiteral("Кусок Бс лбс Бсб бс2 Нсб нс Нс срс1")}});
         t.Operator(1039);
     },
     {T("Бсб"), T("Нсб"), K(Qt::Key_F10)}},
    // A basting line: its style, then its first point brings the piece.
    {"Basting", [](MasterStepsTest& t) { t.Operator(1064); },
     {T("1"), T("Вс1"), T("всл"), T("Вск"), K(Qt::Key_F10)}},
    // A grain line: its first point brings its piece with it; the row is
    // written at its second point and the master asks for the next line.
    {"Grain", [](MasterStepsTest& t) { t.Operator(1037); }, {T("Вск"), T("Нкс", Act::kWrites), K(Qt::Key_Escape)}},
    // A surface between two lines of a scene.
    {"Surface",
     [](MasterStepsTest& t) {
         t.AddRows(kSceneRows);
         t.Operator(1127);
     },
     {T("Пq"), T("аq"), T("Гq"), T("3"), T("4")}},
};

// Repeated objects after mandatory operands: F10 or an empty Enter after
// the first round writes the row.
const MasterCase kGroups[] = {
    {"Move", [](MasterStepsTest& t) { t.Operator(1022); }, {T("100"), T("0"), P("Нкс"), T("Гс1"), T("")}},
    {"MoveAtAngle", [](MasterStepsTest& t) { t.Operator(1023); }, {T("45"), T("10"), T("Нкс"), K(Qt::Key_F10)}},
    {"MoveAlong", [](MasterStepsTest& t) { t.Operator(1110); },
     {T("срс1"), T("Нс"), T("5"), P("Нкс"), K(Qt::Key_F10)}},
    {"MoveCopies", [](MasterStepsTest& t) { t.Operator(1158); },
     {T("100"), T("0"), T("0"), T("Нкс"), P("Гс1"), K(Qt::Key_F10)}},
    {"MoveByTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.Operator(1074);
     },
     {T("10"), T("10"), T("кq"), T("Нкс"), K(Qt::Key_F10)}},
    {"MoveAlongLine", [](MasterStepsTest& t) { t.Operator(1160); },
     {T("срс1"), T("Нс"), T("[+]", Act::kHelper), T("50"), T("0"), T("Нкс"), K(Qt::Key_F10)}},
    {"Rotate", [](MasterStepsTest& t) { t.Operator(1024); }, {T("Тс"), T("90"), P("Нкс"), K(Qt::Key_F10)}},
    {"RotateByTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.Operator(1044);
     },
     {T("Тс"), T("45"), T("вq"), T("Нкс"), T("")}},
    {"TurnEnded", [](MasterStepsTest& t) { t.Operator(1156); },
     {T("Бс"), T("[+]", Act::kHelper), T("10"), T("0"), T("Нс"), K(Qt::Key_F10)}},
    {"Mirror", [](MasterStepsTest& t) { t.Operator(1025); }, {T("срс1"), T("Нкс"), T("")}},
    {"MirrorByTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.Operator(1006);
     },
     {T("срс1"), T("оq"), P("Нкс"), K(Qt::Key_F10)}},
    {"MirrorCopies", [](MasterStepsTest& t) { t.Operator(1157); }, {T("срс1"), T("0"), T("Нкс"), T("")}},
    // Each object with its own new name: a step back inside the pair stays
    // in the repeated group.
    {"MirrorNamed", [](MasterStepsTest& t) { t.Operator(1048); },
     {T("срс1"), T("Нкс"), T("Нксq"), P("Гс1"), T("Гс1q"), K(Qt::Key_F10)}},
    {"RotateNamed", [](MasterStepsTest& t) { t.Operator(1049); },
     {T("Тс"), T("30"), P("Нкс"), T("Нксq"), T("Гс1"), T("Гс1q"), T("")}},
    {"RenameByTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.Operator(1055);
     },
     {T("рq"), T("Нкс"), K(Qt::Key_F10)}},
    // The colour from its dialog, then the objects.
    {"Colour",
     [](MasterStepsTest& t) {
         t.ChooseColour(QColor(200, 10, 10));
         t.Operator(1087);
         t.WaitNoDialog();
     },
     {T("Нкс"), P("Гс1"), K(Qt::Key_F10)}},
    // Signs: a name typed with its offset, then one picked.
    {"Signs", [](MasterStepsTest& t) { t.Operator(1114); }, {T("Тс(1.5:2.0)"), P("Бс"), K(Qt::Key_F10)}},
    {"RotateInSpace",
     [](MasterStepsTest& t) {
         t.AddRows(kSceneRows);
         t.Operator(1095);
     },
     {T("аq"), T("30"), T("Гq"), K(Qt::Key_F10)}},
    {"RotateInSpaceByTemplate",
     [](MasterStepsTest& t) {
         t.Params().m_bSkipExtraTemplates = 0;
         t.AddRows(kSceneRows);
         t.Operator(1097);
     },
     {T("аq"), T("30"), T("тq"), T("Гq"), K(Qt::Key_F10)}},
};

INSTANTIATE_TEST_SUITE_P(Groups, MasterStepsTest, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<MasterCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Operators, MasterStepsTest, ::testing::ValuesIn(kOperators),
                         [](const ::testing::TestParamInfo<MasterCase>& info) { return info.param.name; });

// The block masters of "Макрооперации".
const MasterCase kMacros[] = {
    {"Dart", [](MasterStepsTest& t) { t.Macro(0); },
     {T("Вск"), T("Вс1"), T("Вс2"), T("Тсб"), T("0"), T("1"), T("50"), T("0"), T("тс2"), T("Тсб"), T("")}},
    // The whole dart, whose unit and amount the master answers itself as
    // steps of its own: WholeDartStepsBackOverTheAnswersItGaveItself.
    {"AttachBack",
     [](MasterStepsTest& t) {
         t.AddRows({{1162, QStringLiteral("Тс(-;10) Тп(-;10) С_КОПИЕЙ(к) ПРЯМО Гс1")}, {1111, QStringLiteral("Dq - 10 10")}});
         t.Macro(1);
     },
     {T("Гс1к"), T("Dq"), T("")}},
    {"Facing", [](MasterStepsTest& t) { t.Macro(2); }, {T("Спинка"), T("Обтq"), T("Тсш"), T("Тсбш"), T("3")}},
    {"Cut",
     [](MasterStepsTest& t) {
         t.AddRows({{1002, QStringLiteral("лрq Бсш Бсбш")}});
         t.Macro(3);
     },
     {T("Спинка"), T("СпВq"), T("СпНq"), T("Тсш"), T("Нсш"), T("Бсш"), T("лрq"), T("Бсбш"), T("")}},
    {"Transfer", [](MasterStepsTest& t) { t.Macro(4); }, {T("Спинка"), A(T("10:0"), 2), T("")}},
    {"TransferAllowance", [](MasterStepsTest& t) { t.Macro(6); },
     {T("1"), T("Сп"), T("Рп"), T("Спинка"), A(T("10:0"), 2), T("")}},
    // The piece grid is the master's only step: cancelled, nothing written.
    {"PieceProperties",
     [](MasterStepsTest& t) {
         t.Dialogs().Answer<CICDlgGridDetalInfo>([](CICDlgGridDetalInfo*) {});
         t.Macro(8);
     },
     {}},
    {"AutoTransfer", [](MasterStepsTest& t) { t.Macro(5); }, {T("Лq"), T("Юбка"), T("70"), T("2"), T("0")}},
    {"GrainTurn", [](MasterStepsTest& t) { t.Macro(7); }, {T("90"), T("Спинка"), K(Qt::Key_F10)}},
    {"Drawing", [](MasterStepsTest& t) { t.Macro(9); },
     {T("-"), T("-"), C(1500, 2000, Act::kEnter), C(2000, 2000, Act::kEnter), C(2000, 2500, Act::kEnter),
      K(Qt::Key_F10)}},
    // Segments: each position steps back to the kind it was clicked in.
    {"DrawingSegments", [](MasterStepsTest& t) { t.Macro(9); },
     {T("-"), T("-"), W("Отрезок"), C(1500, 2000), C(2000, 2000), C(2000, 2500), C(1500, 2500), K(Qt::Key_F10)}},
    {"PieceDrawing", [](MasterStepsTest& t) { t.Macro(10); },
     {C(1500, 2000, Act::kEnter), C(2000, 2000, Act::kEnter), C(2000, 2500, Act::kEnter), C(1500, 2000, Act::kEnter),
      K(Qt::Key_F10)}},
};

INSTANTIATE_TEST_SUITE_P(Macros, MasterStepsTest, ::testing::ValuesIn(kMacros),
                         [](const ::testing::TestParamInfo<MasterCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Menu, MasterStepsTest, ::testing::ValuesIn(kMenuMasters),
                         [](const ::testing::TestParamInfo<MasterCase>& info) { return info.param.name; });

// "Ломаная" at the optional vertex, in the vector helper: F10 writes the
// whole row and runs it, as F10 in the master does, and the master is gone
// with nothing of the helper left. Twice.
TEST_F(MasterStepsTest, F10InTheVectorHelperWritesTheWholeBrokenLine)
{
    CICMasterVector::SetMode(CICMasterVector::kPolar);
    const QString cancelled = kv::LoadStr(3011);
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        CICAlgorithm& alg = m_doc->m_algorithm;
        const int line = alg.GetCurrentLine();
        Operator(1182);
        for (const char* answer : {"Тсб", "90", "5"})
            Give(T(answer));
        // The suggested name of the line taken by Enter, the vertex named.
        const QString lineName = m_app->GetInputText();
        Give(K(Qt::Key_Return));
        const QString vertex = QStringLiteral("Уq%1").arg(use);
        Give(T(vertex.toUtf8().constData()));
        ASSERT_NE(Master(), nullptr);
        ASSERT_EQ(Master()->GetClassName(), QStringLiteral("CICMasterVector")) << Now();
        const int logged = int(m_app->MainFrame()->OutputBar()->GetLines().size());
        Give(K(Qt::Key_F10));
        EXPECT_EQ(Master(), nullptr) << Now();
        EXPECT_FALSE(m_app->MainFrame()->OutputBar()->GetLines().mid(logged).contains(cancelled));
        EXPECT_EQ(alg.GetOperatorIdAt(line), 1182);
        EXPECT_EQ(alg.GetOperandAt(line), QStringLiteral("Тсб W(90;5) ") + lineName + QLatin1Char(' ') + vertex);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == line + 1; }));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_NE(m_doc->m_draft.FindObject(vertex), nullptr);
        EXPECT_TRUE(Input()->isReadOnly());
        EXPECT_TRUE(m_app->GetInputPrompt().isEmpty());
        EXPECT_TRUE(Highlights().isEmpty()) << Highlights().toStdString();
    }
}

// "Перенос вытачки", the whole dart: the unit and the amount the master
// answers at once are said as taken, and are steps. One and two steps back
// from the question of the old contour ask the amount and the unit with
// the master's answers on the line, a third the whole dart's question with
// the user's answer; given again, the block is the straight run's. Twice.
TEST_F(MasterStepsTest, WholeDartStepsBackOverTheAnswersItGaveItself)
{
    const QStringList answers = {QStringLiteral("Вск"), QStringLiteral("Вс1"), QStringLiteral("Вс2"),
                                 QStringLiteral("Тсб"), QStringLiteral("1"),   QStringLiteral("0")};
    const auto finish = [this] {
        for (const char* answer : {"тс2", "Тсб", ""})
            Give(T(answer));
    };
    Restore();
    Macro(0);
    QStringList prompts;
    for (const QString& answer : answers) {
        prompts << m_app->GetInputPrompt();
        Give(T(answer.toUtf8().constData()));
    }
    finish();
    ASSERT_EQ(Master(), nullptr);
    const QString straight = Result();
    // Back from the old contour's question: the amount, the unit, then the
    // whole dart's question.
    const QStringList back = {kv::LoadStr(16676) + QLatin1Char(':'), kv::LoadStr(16675) + QLatin1Char(':'), prompts[4]};
    const QStringList lines = {QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("1")};
    for (int use = 0; use < 2; ++use)
        for (int backs = 1; backs <= 3; ++backs) {
            SCOPED_TRACE(::testing::Message() << "use " << use << ", steps back " << backs);
            Restore();
            Macro(0);
            for (const QString& answer : answers.mid(0, 5))
                Give(T(answer.toUtf8().constData()));
            for (int j = 0; j < backs; ++j) {
                StepBack();
                EXPECT_EQ(m_app->GetInputPrompt(), back[j]) << j;
                EXPECT_EQ(m_app->GetInputText(), lines[j]) << j;
            }
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
            // What the step back put on the line, taken again by Enter; the
            // whole dart's answer answers the two again.
            QTest::keyClick(Input(), Qt::Key_Return);
            if (backs == 2)
                Give(T("100"));
            EXPECT_EQ(m_app->GetInputPrompt(), prompts[5]);
            Give(T("0"));
            finish();
            EXPECT_EQ(Master(), nullptr) << Now();
            EXPECT_EQ(Result(), straight);
        }
}

// "Точка" while "Пропускать имя в мастере" is on: the new point's name is
// taken at once and said so; it is a step like the user's answers. Steps
// back from the second offset go to the first offset and the base point,
// each with its answer on the line, and then to the name's question with
// the name on the line; one more step back is not offered. Given again
// (the name by Enter), the row is the straight one. Twice.
TEST_F(MasterStepsTest, StepBackReachesTheNameTheMasterTookItself)
{
    m_params->m_bSkipNameInMaster = 1;
    const QStringList answers = {QStringLiteral("Тсб"), QStringLiteral("5")};
    Restore();
    Operator(1111);
    const QStringList prompts = Answer(answers);
    Give(T("-3"));
    ASSERT_EQ(Master(), nullptr);
    const QString straight = Result();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        Restore();
        Operator(1111);
        ASSERT_NE(Master(), nullptr);
        const QString name = dynamic_cast<CICMasterBase*>(Master())->GetInputs().value(0);
        ASSERT_FALSE(name.isEmpty());
        Answer(answers);
        for (int j = 1; j <= 2; ++j) {
            StepBack();
            const int at = int(answers.size()) - j;
            EXPECT_EQ(m_app->GetInputPrompt(), prompts[at]) << j;
            EXPECT_EQ(m_app->GetInputText(), answers[at]) << j;
        }
        StepBack();
        EXPECT_NE(m_app->GetInputPrompt(), prompts[0]);
        EXPECT_EQ(m_app->GetInputText(), name);
        m_app->MainFrame()->UpdateCommandStates();
        EXPECT_FALSE(m_app->MainFrame()->Action(32880)->isEnabled());
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        QTest::keyClick(Input(), Qt::Key_Return);
        EXPECT_EQ(m_app->GetInputPrompt(), prompts[0]);
        for (const char* answer : {"Тсб", "5", "-3"})
            Give(T(answer));
        EXPECT_EQ(Master(), nullptr) << Now();
        EXPECT_EQ(Result(), straight);
    }
}

// "Визуальное построение" on two anchors, drawing segments: stepped back
// over the two positions and the second anchor, the anchor given again
// returns to the step after it with its kind and prompt, and the positions
// clicked again make the segment of the straight run. One, two and three
// steps back; twice.
TEST_F(MasterStepsTest, DrawingSteppedBackOverItsAnchorKeepsTheKind)
{
    const std::vector<Act> steps = {P("Бс"), P("Бсб"), C(1500, 2000), C(2000, 2000)};
    Restore();
    Macro(9);
    Give(steps[0]);
    Give(steps[1]);
    Give(W("Отрезок"));
    const QString segmentStart = m_app->GetInputPrompt();
    EXPECT_EQ(segmentStart, kv::LoadStr(16391) + QLatin1Char(':'));
    Give(steps[2]);
    Give(steps[3]);
    Give(K(Qt::Key_F10));
    ASSERT_EQ(Master(), nullptr);
    const QString straight = Result();
    EXPECT_TRUE(straight.contains(QStringLiteral("\n1002 "))) << straight.toStdString();
    for (int use = 0; use < 2; ++use)
        for (int backs = 1; backs <= 3; ++backs) {
            SCOPED_TRACE(::testing::Message() << "use " << use << ", steps back " << backs);
            Restore();
            Macro(9);
            Give(steps[0]);
            Give(steps[1]);
            Give(W("Отрезок"));
            Give(steps[2]);
            Give(steps[3]);
            for (int j = 0; j < backs; ++j)
                StepBack();
            for (int i = int(steps.size()) - backs; i < int(steps.size()); ++i) {
                Give(steps[i]);
                if (i == 1) {
                    EXPECT_EQ(m_app->GetInputPrompt(), segmentStart);
                }
            }
            Give(K(Qt::Key_F10));
            EXPECT_EQ(Master(), nullptr) << Now();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
            EXPECT_EQ(Result(), straight);
        }
}

// "Поворот деталей по долевой": a piece picked, then a click on an empty
// place of the draft. The master's keys, pressed where that click left the
// keyboard, reach the master as on the input line. Each key twice.
TEST_F(MasterStepsTest, MasterKeysReachTheMasterAfterAClickThatPicksNothing)
{
    // The middle of the front's centre line: the piece is picked on its
    // border.
    const auto* centre = dynamic_cast<const CICGeomLine*>(m_doc->m_draft.FindObject(QStringLiteral("сп"))->GetGeom());
    ASSERT_NE(centre, nullptr);
    double x = 0.0, y = 0.0;
    centre->GetPointAt((centre->GetStartParam() + centre->GetEndParam()) / 2.0, &x, &y);
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"step back", Qt::Key_Backspace, Qt::ControlModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"F10", Qt::Key_F10, Qt::NoModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"typed", Qt::Key_unknown, Qt::NoModifier},
    };
    for (int use = 0; use < 2; ++use)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", use " << use);
            Restore();
            Macro(7);
            Give(T("90"));
            ASSERT_NE(Master(), nullptr);
            const QString piecePrompt = m_app->GetInputPrompt();
            ClickAt(x, y, Qt::LeftButton);
            ASSERT_EQ(dynamic_cast<CICMasterBase*>(Master())->GetInputCount(), 2) << Shown().join('|').toStdString();
            // The corner of the view: nothing there.
            QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            ASSERT_NE(Master(), nullptr);
            ASSERT_EQ(dynamic_cast<CICMasterBase*>(Master())->GetInputCount(), 2);
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            m_app->MainFrame()->UpdateCommandStates();
            CICAlgorithm& alg = m_doc->m_algorithm;
            const int rows = alg.GetNumRecords();
            if (c.key == Qt::Key_unknown) {
                Type(focus, QStringLiteral("Спинка"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_NE(Master(), nullptr);
                EXPECT_EQ(dynamic_cast<CICMasterBase*>(Master())->GetInputCount(), 3) << Now();
                QTest::keyClick(Input(), Qt::Key_Escape);
                continue;
            }
            QTest::keyClick(focus, Qt::Key(c.key), c.modifiers);
            ReleaseCtrl();
            if (c.key == Qt::Key_Backspace) {
                ASSERT_NE(Master(), nullptr);
                EXPECT_EQ(m_app->GetInputPrompt(), piecePrompt);
                EXPECT_EQ(m_app->GetInputText(), QStringLiteral("Перед"));
                EXPECT_TRUE(Highlights().isEmpty()) << Highlights().toStdString();
                QTest::keyClick(Input(), Qt::Key_Escape);
            } else if (c.key == Qt::Key_Escape) {
                EXPECT_EQ(Master(), nullptr);
                EXPECT_EQ(alg.GetNumRecords(), rows);
            } else {
                // The rotation block is written and runs.
                EXPECT_EQ(Master(), nullptr) << Now();
                EXPECT_GT(alg.GetNumRecords(), rows);
                EXPECT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == alg.GetNumRecords() - 1; }));
            }
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        }
}

// "Раскрыть деталь" from the palette of piece operators: the template of
// a fold is asked, or taken at once as suggested while "Пропускать
// добавочные шаблоны" is on; the next question is the next fold's first
// point, where a name of no object is refused and stays to be corrected.
// An empty line writes the row, which runs, and the master started again
// finds its input line empty. Each way twice.
TEST_F(MasterStepsTest, OpenedPieceTakesItsTemplateAndLeavesTheLineEmpty)
{
    for (int use = 0; use < 4; ++use) {
        const bool skip = use % 2 == 1;
        SCOPED_TRACE(::testing::Message() << "use " << use << (skip ? ", template taken" : ", template asked"));
        m_params->m_bSkipExtraTemplates = skip ? 1 : 0;
        CICAlgorithm& alg = m_doc->m_algorithm;
        const int line = alg.GetCurrentLine();
        FromPalette(Qt::Key_5, QStringLiteral("Раскрыть деталь"));
        ASSERT_NE(Master(), nullptr);
        const QString first = m_app->GetInputPrompt();
        for (const char* answer : {"0", "Бсш", "2", "0", "Бсбш", "2", "0"})
            Give(T(answer));
        QString templ = QStringLiteral("t%1").arg(use);
        if (skip) {
            // Taken as suggested, and said so in the output window.
            const QString said = m_app->MainFrame()->OutputBar()->GetLines().value(
                m_app->MainFrame()->OutputBar()->GetLines().size() - 2);
            ASSERT_TRUE(said.startsWith(QStringLiteral("Введите шаблон для новых объектов: "))) << said.toStdString();
            templ = said.section(QStringLiteral(": "), 1);
        } else {
            EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Введите шаблон для новых объектов:"));
            Give(T(templ.toUtf8().constData()));
        }
        EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите первую точку складки:"));
        EXPECT_TRUE(m_app->GetInputText().isEmpty());
        Do(T("нет"));
        EXPECT_EQ(Shown(), QStringList{kv::FormatStr(5004, QStringLiteral("нет"))});
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("нет"));
        Give(T(""));
        EXPECT_EQ(Master(), nullptr) << Now();
        EXPECT_EQ(alg.GetOperandAt(line), QStringLiteral("Спинка 0 Бсш 2 0 Бсбш 2 0 ") + templ);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == line + 1; })) << Shown().join('|').toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_TRUE(m_app->GetInputText().isEmpty()) << m_app->GetInputText().toStdString();
        FromPalette(Qt::Key_5, QStringLiteral("Раскрыть деталь"));
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        EXPECT_TRUE(m_app->GetInputText().isEmpty()) << m_app->GetInputText().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(Master(), nullptr);
    }
}

// "Раскрыть деталь" while "Пропускать добавочные шаблоны" is on: the
// template taken at once is said as taken, and is a step. The first step
// back from the next fold's first point asks the template with it on the
// line (Enter takes it again); further ones go to the user's answers, each
// with its answer on the line. Given again, the row is the straight one.
TEST_F(MasterStepsTest, OpenedPieceStepsBackIntoTheTemplateItTookItself)
{
    m_params->m_bSkipExtraTemplates = 1;
    const QStringList answers = {QStringLiteral("0"), QStringLiteral("Бсш"),  QStringLiteral("2"), QStringLiteral("0"),
                                 QStringLiteral("Бсбш"), QStringLiteral("2"), QStringLiteral("0")};
    const QString foldPoint = QStringLiteral("Укажите первую точку складки:");
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int line = alg.GetCurrentLine();
    for (int backs = 1; backs <= 3; ++backs) {
        SCOPED_TRACE(::testing::Message() << "steps back " << backs);
        Restore();
        FromPalette(Qt::Key_5, QStringLiteral("Раскрыть деталь"));
        ASSERT_NE(Master(), nullptr);
        const QStringList prompts = Answer(answers);
        ASSERT_EQ(m_app->GetInputPrompt(), foldPoint);
        const QString templ = dynamic_cast<CICMasterBase*>(Master())->GetInputs().value(int(answers.size()) + 1);
        ASSERT_FALSE(templ.isEmpty());
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Введите шаблон для новых объектов:"));
        EXPECT_EQ(m_app->GetInputText(), templ);
        if (backs == 1)
            QTest::keyClick(Input(), Qt::Key_Return);
        else
            StepBackOverAndGiveAgain(answers, prompts, backs - 1);
        EXPECT_EQ(m_app->GetInputPrompt(), foldPoint);
        Give(T(""));
        EXPECT_EQ(Master(), nullptr) << Now();
        EXPECT_EQ(alg.GetOperandAt(line), QStringLiteral("Спинка 0 Бсш 2 0 Бсбш 2 0 ") + templ);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alg.GetCurrentLine() == line + 1; })) << Shown().join('|').toStdString();
    }
}

// "Пропускать имя в мастере" on: "Точка", "Отрезок" and "Пересечение
// линий" take the suggested name at once and say so; that is a step.
// "Шаг мастера назад" is offered, and Ctrl+Backspace asks the name again
// with it on the line, after a point given too; Enter takes it again.
// Twice each.
TEST_F(MasterStepsTest, ANameTakenAtOnceIsAStepBack)
{
    m_params->m_bSkipNameInMaster = 1;
    for (int use = 0; use < 2; ++use)
        for (const auto& [id, given] : {std::pair {1111, "Тсб"}, std::pair {1002, "Тсб"}, std::pair {1008, "бс1"}}) {
            SCOPED_TRACE(::testing::Message() << id << ", use " << use);
            Restore();
            Operator(id);
            auto* m = dynamic_cast<CICMasterBase*>(Master());
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(m->GetInputCount(), 1);
            const QString name = m->GetInputs().front();
            const QString next = m_app->GetInputPrompt();
            m_app->MainFrame()->UpdateCommandStates();
            EXPECT_TRUE(m_app->MainFrame()->Action(32880)->isEnabled());
            // An object given after the name is taken back first.
            Give(T(given));
            ASSERT_EQ(Master(), m);
            ASSERT_EQ(m->GetInputCount(), 2);
            StepBack();
            EXPECT_EQ(m->GetInputCount(), 1);
            EXPECT_EQ(m_app->GetInputPrompt(), next);
            EXPECT_EQ(m_app->GetInputText(), QString::fromUtf8(given));
            StepBack();
            EXPECT_EQ(m->GetInputCount(), 0);
            EXPECT_EQ(m_app->GetInputText(), name);
            EXPECT_NE(m_app->GetInputPrompt(), next);
            EXPECT_FALSE(m_app->GetInputPrompt().isEmpty());
            m_app->MainFrame()->UpdateCommandStates();
            EXPECT_FALSE(m_app->MainFrame()->Action(32880)->isEnabled());
            QTest::keyClick(Input(), Qt::Key_Return);
            EXPECT_EQ(m->GetInputCount(), 1);
            EXPECT_EQ(m->GetInputs().front(), name);
            EXPECT_EQ(m_app->GetInputPrompt(), next);
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
            QTest::keyClick(Input(), Qt::Key_Escape);
            EXPECT_EQ(Master(), nullptr);
        }
}

// A cut corner turned along a point or line (types 23 and 24) takes the
// direction as typed, also a name the seam's row will not find; twice.
TEST_F(MasterStepsTest, SeamCornerTakesTheCutDirectionAsTyped)
{
    for (int use = 0; use < 2; ++use)
        for (const int type : {23, 24}) {
            SCOPED_TRACE(::testing::Message() << use << " " << type);
            Dialogs().Answer<CDlgSeamAngles>(
                [type](CDlgSeamAngles* d) { QTest::mouseClick(d->Button(1148 + type), Qt::LeftButton); });
            Command(33051);
            WaitNoDialog();
            ASSERT_NE(Master(), nullptr);
            EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16856));
            const int before = int(m_app->MainFrame()->OutputBar()->GetLines().size());
            Do(T("нет"));
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
            kv::CurrentRecordingService()->Clear();
            EXPECT_EQ(Master(), nullptr);
            const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines().mid(before);
            EXPECT_TRUE(lines.contains(kv::LoadStr(16856) + QStringLiteral("нет"))) << lines.join('|').toStdString();
        }
}

} // namespace

