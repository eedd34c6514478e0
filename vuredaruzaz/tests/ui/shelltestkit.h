#pragma once
// The program under test: a users file, the folders of a first start,
// a fresh application whose login dialog answers from a script, and the
// key and mouse events a person would give.

#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "interpreter/interptables.h"
#include "operators/bodyprotocol.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"

#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "model/ui/modeluicommon.h"
#include "settings/standardlinestyles.h"
#include "settings/ui/proppage.h"
#include "views/ui/draftview.h"
#include "views/ui/gridview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <deque>
#include <functional>
#include <utility>
#include <vector>


namespace kvtest {


inline void WriteUsersFile(const QString& path, const QList<QPair<QString, QString>>& users)
{
    CICUserData table;
    table.RecreateData(0);
    for (const auto& user : users) {
        table.Append();
        table.GetField(CICUserData::colName)->SetAsString(user.first);
        table.GetField(CICUserData::colPassword)->SetAsString(user.second);
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
            table.GetField(column)->SetAsInteger(2);
        table.Post();
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const char word[2] = {1, 0};
    file.write(word, 2);
    CArchive ar(&file, CArchive::store, path);
    table.m_bStoreUnicode = 1;
    table.Serialize(ar);
    ar.Flush();
}

// A module's parameter table: per row its explanation, name, value list
// (empty: none) and, when given, value; a row with a list is marked.
inline void FillParamTable(CICDSModuleParamTable& table, const QList<QStringList>& rows)
{
    table.CreateFields();
    for (const QStringList& r : rows) {
        table.Append();
        table.GetField(CICDSModuleParamTable::colExplanation)->SetAsString(r[0]);
        table.GetField(CICDSModuleParamTable::colName)->SetAsString(r[1]);
        if (!r[2].isEmpty())
            table.GetField(CICDSModuleParamTable::colDefaultValues)->SetAsString(r[2]);
        if (!r.value(3).isEmpty())
            table.GetField(CICDSModuleParamTable::colValue)->SetAsString(r[3]);
        table.Post();
        if (!r[2].isEmpty())
            table.SelectRecord(table.GetNumRecords() - 1);
    }
    table.First();
}

inline void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

inline void Type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        Key(w, 0, QString(c));
}

// How many pixels of the widget as drawn now have the colour (0x00BBGGRR).
inline int PixelsOfColour(QWidget* w, uint32_t colour)
{
    const QImage image = w->grab().toImage();
    const QRgb want = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF) ? 1 : 0;
    return n;
}

inline void Click(QWidget* w)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A key on the widget that has the focus once the main window is in front,
// through the shortcut map as a person's key goes.
inline void PressInFront(CMainFrame* frame, int key, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    frame->activateWindow();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), keys);
}

// The tool bar button of a command, null when no bar shows it.
inline QWidget* ToolButtonOf(CMainFrame* frame, int id)
{
    QAction* action = frame->Action(id);
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        if (QWidget* button = action != nullptr ? bar->widgetForAction(action) : nullptr)
            return button;
    return nullptr;
}

// The centre of a grid cell, in the grid's viewport.
inline QPoint GridCellCentre(CGridCtrl* grid, int row, int col)
{
    QRect rect;
    EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
    return rect.center();
}

// The record of the formula with that designation; -1 when none has it.
inline int FormulaRowOf(const CICFormulas& formulas, const QString& designation)
{
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == designation)
            return row;
    return -1;
}

// The formula table's rows that hold something, in order: the designation
// (or the name of a marker row), "$" before a comment row, "*" after a
// selected one.
inline QStringList FormulaRows(const CICFormulas& formulas)
{
    QStringList out;
    for (int row = 0; row < formulas.GetNumRecords(); ++row) {
        const QString name = formulas.GetText(row, CICFormulas::fldName);
        const QString def = formulas.GetText(row, CICFormulas::fldDef);
        if (!name.isEmpty() || !def.isEmpty())
            out << (formulas.GetIsComment(row) ? QStringLiteral("$") : QString()) + (def.isEmpty() ? name : def)
                    + (formulas.GetIsSelected(row) ? QStringLiteral("*") : QString());
    }
    return out;
}

inline QStringList Shown()
{
    QStringList texts;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        texts.append(e.text);
    return texts;
}

// The configuration file as it was, put back when the guard ends: tests
// that save the settings leave the others the file they found.
class KeptConfigFile
{
public:
    explicit KeptConfigFile(const QString& path) : m_path(path)
    {
        QFile file(path);
        m_existed = file.open(QIODevice::ReadOnly);
        if (m_existed)
            m_bytes = file.readAll();
    }
    ~KeptConfigFile()
    {
        QFile::remove(m_path);
        if (m_existed) {
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly))
                file.write(m_bytes);
        }
    }
    KeptConfigFile(const KeptConfigFile&) = delete;
    KeptConfigFile& operator=(const KeptConfigFile&) = delete;

private:
    QString m_path;
    bool m_existed = false;
    QByteArray m_bytes;
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        kv::CurrentRecordingService()->Clear();
        kv::SetLaunchTokenFolder(m_tmp.filePath(QStringLiteral("tokens")));
        m_params = std::make_unique<CICParamsVuredaruzaz>();
        CICParams::EnsureFirstStartFolders();
        m_params->LoadFromRegistry();
        // The next test starts from the settings this one found, also when
        // this one saves them.
        m_keptConfig = std::make_unique<KeptConfigFile>(m_params->GetConfigFilePath());
        WriteUsersFile(kv::UsersFilePath(kv::UsersFileFolder(*m_params)),
                       {{QStringLiteral("Иванова"), QStringLiteral("секрет")}, {QStringLiteral("Петров"), QStringLiteral("п")}});
        QDir(QDir::fromNativeSeparators(m_params->m_strTmpPath)).removeRecursively();
        QDir().mkpath(QDir::fromNativeSeparators(m_params->m_strTmpPath));
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, CVuredaruzazDoc::Settings().openFileListKey);
        m_app = std::make_unique<CVuredaruzazApp>(*m_params);
        m_app->SetLoginAsk([this](QString* name, QString* password) {
            ++m_asked;
            if (m_logins.isEmpty())
                return false;
            *name = m_logins.front().first;
            *password = m_logins.takeFirst().second;
            return true;
        });
    }
    void TearDown() override
    {
        // No key stays held for the next test: the keys a click was given
        // with stay in the application's keyboard state until let go.
        if (m_app != nullptr && m_app->MainFrame() != nullptr)
            for (Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt})
                QTest::keyRelease(m_app->MainFrame(), key);
        m_app.reset();
        m_keptConfig.reset();
        m_params.reset();
        kv::SetLaunchTokenFolder(QString());
    }
    QString AlgPath(const QString& name) const
    {
        return QDir(QDir::fromNativeSeparators(m_params->m_strAlgorithmPath)).filePath(name);
    }
    // A first start that writes the sample algorithm and opens it from the
    // command line after a login; the sample's path, empty when the start
    // failed.
    QString StartWithSample()
    {
        kv::DeleteProfileEntry(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"));
        const QString sample = AlgPath(CVuredaruzazApp::SampleFileName());
        QFile::remove(sample);
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        return m_app->InitInstance({sample}) == 0 ? sample : QString();
    }
    // A later start (the sample of that generation installed) made ready:
    // the first test user logs in, document windows are separate.
    void PrepareLaterStart(int sampleGeneration = CVuredaruzazApp::kSampleGeneration)
    {
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"), sampleGeneration);
        m_params->SetSingleWindow(0);
    }
    // That start made, the main window 1200 x 900; false when it failed.
    bool StartLoggedIn(int sampleGeneration = CVuredaruzazApp::kSampleGeneration)
    {
        PrepareLaterStart(sampleGeneration);
        if (m_app->InitInstance({}) != 0)
            return false;
        m_app->MainFrame()->resize(1200, 900);
        return true;
    }
    // A later start with the program's own dialogs.
    bool StartWithDialogs()
    {
        DialogHooks::Install(*m_app);
        return StartLoggedIn(1);
    }
    // The draft view of the document's sheet tabs, null when it has none.
    CICDraftView* DraftViewOf(CVuredaruzazDoc* doc) const
    {
        if (CICDocViews* views = m_app->ViewsOf(doc))
            for (CChildFrame* frame : views->Frames())
                if (frame->GetKind() == CChildFrame::Tabs)
                    return frame->TabView()->GetChild();
        return nullptr;
    }
    // That view 800 x 800 with the whole drawing fitted into it.
    CICDraftView* FittedDraftView(CVuredaruzazDoc* doc) const
    {
        CICDraftView* view = DraftViewOf(doc);
        if (view != nullptr) {
            view->resize(800, 800);
            view->Fit();
        }
        return view;
    }
    // A sheet and the smooth line sm through A, M1, M2 and B, then the
    // empty row.
    static std::vector<std::pair<int, QString>> SmoothLineRows()
    {
        return {{1000, QStringLiteral("Л 2000 2000")},  {1111, QStringLiteral("A - 100 100")},
                {1111, QStringLiteral("M1 - 500 400")}, {1111, QStringLiteral("M2 - 900 400")},
                {1111, QStringLiteral("B - 1300 100")}, {1004, QStringLiteral("sm A M1 M2 B")},
                {0, QString()}};
    }
    // The algorithm's last row becomes a point whose operand takes several
    // lines in an operator list; its record number.
    static int SetLongOperandRow(CICAlgorithm& alg)
    {
        const int row = alg.GetNumRecords() - 1;
        alg.GotoRecord(row);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1111);
        alg.SetOperand(QStringLiteral("D - ") + QStringLiteral("Пл+Ди-Дтб ").repeated(40) + QStringLiteral("0"));
        alg.Post();
        return row;
    }
    // The algorithm's rows without the empty ones at its end.
    static std::vector<std::pair<int, QString>> GetRows(CICAlgorithm& alg)
    {
        std::vector<std::pair<int, QString>> rows;
        for (int row = 0; row < alg.GetNumRecords(); ++row)
            rows.emplace_back(alg.GetOperatorIdAt(row), alg.GetOperandAt(row));
        while (!rows.empty() && rows.back().first == 0)
            rows.pop_back();
        return rows;
    }
    static void SetRows(CICAlgorithm& alg, const std::vector<std::pair<int, QString>>& rows)
    {
        alg.RecreateData(0);
        for (const auto& [id, text] : rows) {
            alg.Append();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            alg.SetOperand(text);
            alg.Post();
        }
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<KeptConfigFile> m_keptConfig;
    std::unique_ptr<CICParamsVuredaruzaz> m_params;
    std::unique_ptr<CVuredaruzazApp> m_app;
    QList<QPair<QString, QString>> m_logins;
    int m_asked = 0;
};

// The program's dialogs and document commands as its main installs them,
// removed again at the end so that no later test meets this application.
class InstalledDialogs
{
public:
    explicit InstalledDialogs(CVuredaruzazApp& app) : m_pickers(kv::CurrentSettingsPickers())
    {
        DialogHooks::Install(app);
    }
    ~InstalledDialogs()
    {
        kv::SetAlgorithmUi(nullptr);
        kv::SetFormulasUi(nullptr);
        kv::InstallSettingsPickers(m_pickers);
        CICGridView::SetSearchDialogFactory(nullptr);
        CICStandardLineStyles::SetEditDialog(nullptr);
        kvmodelui::StandardSetChooser() = nullptr;
        kvmodelui::TextInput() = nullptr;
        kvmodelui::ItemInput() = nullptr;
    }
    InstalledDialogs(const InstalledDialogs&) = delete;
    InstalledDialogs& operator=(const InstalledDialogs&) = delete;

private:
    kv::SettingsPickers m_pickers;
};

// Answers the modal dialogs and popup menus that open while a test runs, one
// step each, the first step that fits what opened; one that no step fits
// fails the test instead of hanging it. A step runs outside the timer, so
// that what it opens gets a step too.
class ModalSteps
{
public:
    ModalSteps()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    ~ModalSteps() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " steps left"; }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // The next modal dialog of the class; it is closed after the answer
    // unless the answer closed it.
    template <class D>
    void Answer(std::function<void(D*)> answer)
    {
        m_steps.push_back({[](QWidget* open) { return qobject_cast<D*>(open) != nullptr; },
                           [answer](QWidget* open) {
                               auto* dialog = qobject_cast<D*>(open);
                               answer(dialog);
                               if (dialog->isVisible())
                                   dialog->reject();
                           }});
    }
    // The next popup menu: a click on its entry (the text without "&", with
    // or without the key it shows); enabled tells whether the entry was
    // enabled.
    void Menu(const QString& entry, bool* enabled = nullptr)
    {
        m_steps.push_back({[](QWidget* open) { return qobject_cast<QMenu*>(open) != nullptr; },
                           [entry, enabled](QWidget* open) {
                               auto* menu = qobject_cast<QMenu*>(open);
                               for (QAction* action : menu->actions())
                                   if (const QString text = action->text().remove(QLatin1Char('&'));
                                       text == entry || text.section(QLatin1Char('\t'), 0, 0) == entry) {
                                       if (enabled != nullptr)
                                           *enabled = action->isEnabled();
                                       QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                                         menu->actionGeometry(action).center());
                                       break;
                                   }
                               if (menu->isVisible()) {
                                   ADD_FAILURE() << "no menu entry " << entry.toStdString();
                                   menu->close();
                               }
                           }});
    }

    // The next popup menu: whether its entry (the text without "&") is
    // enabled; the menu closes unchosen.
    void MenuState(const QString& entry, bool* enabled)
    {
        m_steps.push_back({[](QWidget* open) { return qobject_cast<QMenu*>(open) != nullptr; },
                           [entry, enabled](QWidget* open) {
                               auto* menu = qobject_cast<QMenu*>(open);
                               bool found = false;
                               for (QAction* action : menu->actions())
                                   if (action->text().remove(QLatin1Char('&')) == entry) {
                                       *enabled = action->isEnabled();
                                       found = true;
                                   }
                               EXPECT_TRUE(found) << "no menu entry " << entry.toStdString();
                               menu->close();
                           }});
    }

private:
    struct Step
    {
        std::function<bool(QWidget*)> fits;
        std::function<void(QWidget*)> run;
    };
    void Tick()
    {
        // Dialogs and menus; a progress window goes on by itself.
        QWidget* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (open == nullptr)
            open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (open == nullptr || m_running.contains(open))
            return;
        for (auto step = m_steps.begin(); step != m_steps.end(); ++step)
            if (step->fits(open)) {
                auto run = step->run;
                m_steps.erase(step);
                m_running.insert(open);
                QTimer::singleShot(0, open, [this, run, open] {
                    run(open);
                    m_running.remove(open);
                });
                return;
            }
        ADD_FAILURE() << "unexpected " << open->metaObject()->className();
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QSet<QWidget*> m_running;
};

// Answers every choice from a list (CICDlgStrListValue) that opens while it
// lives with the entry the chooser returns; an empty answer cancels.
class ListChoices
{
public:
    explicit ListChoices(std::function<QString(const QStringList&)> choose) : m_choose(std::move(choose))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    ListChoices(const ListChoices&) = delete;
    ListChoices& operator=(const ListChoices&) = delete;
    // The captions of the lists answered so far.
    const QStringList& Captions() const { return m_captions; }

private:
    void Tick()
    {
        auto* dialog = qobject_cast<CICDlgStrListValue*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        QStringList entries;
        for (int i = 0; i < dialog->List()->count(); ++i)
            entries << dialog->List()->item(i)->text();
        m_captions << dialog->windowTitle();
        const int row = entries.indexOf(m_choose(entries));
        if (row < 0) {
            dialog->reject();
            return;
        }
        dialog->List()->setCurrentRow(row);
        dialog->accept();
    }

    std::function<QString(const QStringList&)> m_choose;
    QTimer m_timer;
    QStringList m_captions;
};

// Fails the test on a modal dialog that stays open, unanswered, from one
// tick to the next, and closes it so that the test goes on instead of
// hanging. A dialog just opened is left to the answers the test set up: on
// a loaded machine one can open right before a tick.
class UnansweredDialogs
{
public:
    explicit UnansweredDialogs(int interval)
    {
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    UnansweredDialogs(const UnansweredDialogs&) = delete;
    UnansweredDialogs& operator=(const UnansweredDialogs&) = delete;
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

private:
    void Tick()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog != m_seen) {
            m_seen = dialog;
            return;
        }
        m_seen = nullptr;
        ADD_FAILURE() << "unanswered dialog: " << dialog->metaObject()->className() << " "
                      << dialog->windowTitle().toStdString();
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->reject();
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
};

// The program started on its sample with its dialogs, the sample run, the
// main window shown; modal dialogs and menus answered by m_steps.
class SampleProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
        m_doc = StartWithSample().isEmpty() ? nullptr : m_app->GetActiveDoc();
        ASSERT_NE(m_doc, nullptr) << Shown().join(QLatin1Char('|')).toStdString();
        m_app->RunActive();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        m_dialogs.reset();
        ShellTest::TearDown();
    }
    // A menu of the menu bar opened with the mouse, for the step the test
    // gave it; returns once it has closed and what it opened was answered.
    void OpenMenu(const QString& menu)
    {
        QMenuBar* bar = m_app->MainFrame()->menuBar();
        QAction* top = nullptr;
        for (QAction* action : bar->actions())
            if (action->text().remove(QLatin1Char('&')) == menu)
                top = action;
        ASSERT_NE(top, nullptr) << menu.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        QApplication::processEvents();
    }
    // The entry of a menu of the menu bar chosen with the mouse.
    void ChooseInMenu(const QString& menu, const QString& entry)
    {
        m_steps->Menu(entry);
        OpenMenu(menu);
    }
    // Окно → Окно формул: the formula window, null when none opened.
    CICFormulaView* OpenFormulaWindow()
    {
        if (!m_app->OnCommand(32791))
            return nullptr;
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Formulas)
                return frame->FormulaView();
        return nullptr;
    }

    CVuredaruzazDoc* m_doc = nullptr;
    std::unique_ptr<InstalledDialogs> m_dialogs;
    std::unique_ptr<ModalSteps> m_steps;
};

// A logged-in user's new document in the shown, active main window with
// the program's dialogs; masters take names of new objects themselves.
class NewDocumentWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartLoggedIn());
        m_params->m_bSkipNameInMaster = 1;
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    void TearDown() override
    {
        m_dialogs.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<InstalledDialogs> m_dialogs;
    CVuredaruzazDoc* m_doc = nullptr;
};

// The program started with its dialogs and one new document, without the
// master that starts itself.
class NewDocumentShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartWithDialogs());
        m_params->m_bAutoStartMaster = 0;
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
    }

    CVuredaruzazDoc* m_doc = nullptr;
};

// A new document in the shown, active main window; keys go where a user's
// go, to the widget that has the focus.
class RunKeysShellTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(m_app->MainFrame());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : m_app->MainFrame(), Qt::Key(key), modifiers);
    }
    // A draft variable's value; -1000 when there is none.
    double Value(const QString& name) const
    {
        const auto* variable = dynamic_cast<const CICDraftVariable*>(m_doc->m_draft.FindObject(name));
        return variable != nullptr ? variable->GetValue() : -1000.0;
    }
    int Line() const { return m_doc->m_algorithm.GetCurrentLine(); }
};

// The same in the kernel's own length unit.
class KernelUnitsShellTest : public RunKeysShellTest
{
protected:
    void SetUp() override
    {
        RunKeysShellTest::SetUp();
        m_doc->m_nUnitIndex = 0;
        m_doc->ApplyUnits();
    }
};

} // namespace kvtest
