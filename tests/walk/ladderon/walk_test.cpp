// The size-sign set editor walked at random: started as its main starts
// it, logged in through the launcher's token, a set chosen in the start's
// list; then keys, menu commands, typed values, clicks on cells, captions
// and controls, the dialogs answered at random. After every action every
// bound grid frames its current record; a row key acts on the framed row;
// a set written to a file reads back as it was written.

#include "ladderon/ladderondoc.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/ladderonapp.h"
#include "ladderon/ui/ladderonview.h"
#include "ladderon/ui/mainframe.h"
#include "model/ladderon.h"
#include "model/tests/ladderonsample.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/launchtoken.h"
#include "settings/params.h"
#include "settings/registry.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/ui/clipboard.h"
#include "tests/walk/gridcheck.h"
#include "tests/walk/harness.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

namespace {

using walk::Action;
using walk::KeyStroke;

// Draws random user actions as plain numbers and plays them on a real editor window, checking
// after each one that grids and files still agree. Actions() makes the numbers, Walk() builds one
// LadderonWalk for a sequence, Start() brings the editor up on temporary folders, and Do() turns
// each number back into input. Dialogs opened on the way come back into Answer() from the harness
// while the action is still running. What was last seen on disk is kept between actions, so
// Start() must note it before the first Do(). The fixture at the end plays fixed sequences by the
// same path.
enum Kind { kKey, kMenu, kCell, kCaption, kType, kControl };

// A key action carries its index into this table, so inserting or reordering entries changes which
// key a stored number presses. RowKeyOf() and Key() go by the printed name, which must therefore
// be unique and spelled as the menus spell their shortcuts.
const std::vector<KeyStroke>& Keys()
{
    static const std::vector<KeyStroke> keys = {
        {Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
        {Qt::Key_O, Qt::ControlModifier, "Ctrl+O"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+S"},
        {Qt::Key_I, Qt::ControlModifier, "Ctrl+I"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
        {Qt::Key_U, Qt::ControlModifier, "Ctrl+U"},
        {Qt::Key_D, Qt::ControlModifier, "Ctrl+D"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"},
        {Qt::Key_Home, Qt::ControlModifier, "Ctrl+Home"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
        {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_F2, Qt::NoModifier, "F2"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PageDown"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PageUp"},
    };
    return keys;
}

// Matches by the printed shortcut, so a key from the table and a menu entry's shortcut lead to the
// same check. Text that is not in the map, an empty shortcut included, gives nullopt and no row
// check follows.
std::optional<walk::RowKey> RowKeyOf(const QString& shortcut)
{
    static const std::map<QString, walk::RowKey> keys = {
        {QStringLiteral("Ctrl+I"), walk::RowKey::Insert}, {QStringLiteral("Ctrl+A"), walk::RowKey::Append},
        {QStringLiteral("Ctrl+Y"), walk::RowKey::Delete}, {QStringLiteral("Ctrl+U"), walk::RowKey::Up},
        {QStringLiteral("Ctrl+D"), walk::RowKey::Down}};
    const auto it = keys.find(shortcut);
    return it == keys.end() ? std::nullopt : std::optional<walk::RowKey>(it->second);
}

rc::Gen<Action> Actions()
{
    using rc::gen::inRange;
    // The weights add up to 77, so a key is drawn about 30 times in 77 and a caption click 3
    // times. The wide ranges need not fit the window, because the harness takes the numbers modulo
    // what is there.
    return rc::gen::weightedOneOf<Action>({
        {30, walk::KeyAction(kKey, Keys())},
        {8, walk::MakeAction(kMenu, inRange(0, 1000), inRange(0, 1000),
                             [](int a, int b) { return "menu " + std::to_string(a) + "/" + std::to_string(b); })},
        {16, walk::MakeAction(kCell, inRange(0, 1000), inRange(0, 1000),
                              [](int a, int b) {
                                  // Do() makes the same b % 5 test; change both together or the
                                  // printed line will no longer tell what was done. With b = 10
                                  // the cell is double-clicked, with b = 11 clicked once; b picks
                                  // the column as well.
                                  return std::string(b % 5 == 0 ? "double-click" : "click") + " cell " +
                                         std::to_string(a) + " " + std::to_string(b);
                              })},
        {3, walk::MakeAction(kCaption, inRange(0, 1000), rc::gen::just(0),
                             [](int a, int) { return "click caption " + std::to_string(a); })},
        {14, walk::MakeTextAction(kType, walk::TypedText(6),
                                  [](const QString& text) { return "type " + text.toStdString(); })},
        {6, walk::MakeAction(kControl, inRange(0, 100000), rc::gen::just(0),
                             [](int a, int) { return "click control " + std::to_string(a); })},
    });
}

// A set's bytes as its file body holds them.
QByteArray SetBytes(const CICLadderon& set)
{
    // Works on a copy, so that setting the flag below leaves the editor's own set as it was.
    CICLadderon copy;
    copy.CopyFrom(set);
    // Both sides of the comparison in CheckFiles() pass through here, so a differing flag alone
    // does not make two sets differ.
    copy.SetUnicode(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    copy.Serialize(ar);
    // The archive is still alive when the result is returned, so whatever it holds back has to
    // reach the buffer now.
    ar.Flush();
    return bytes;
}

// The set a ".grd" file holds, read as the editor opens it; null when the
// file does not read.
std::unique_ptr<CICLadderon> ReadSet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto set = std::make_unique<CICLadderon>();
    try {
        CArchive ar(&file, CArchive::load, path);
        // The signature stands before the body; Serialize() has to begin right after it.
        CICLadderon::ReadFileSignature(ar);
        set->SetUnicode(1);
        set->Serialize(ar);
    } catch (...) {
        // Whatever is thrown while reading counts as a file that does not read, which CheckFiles()
        // reports as a failure of the walk.
        return nullptr;
    }
    return set;
}

// One start of the editor, with its registry files, launch tokens and sets in a temporary folder
// of its own. Start() must have succeeded before Do() or Ended() is called, since both use the
// application it creates.
class LadderonWalk
{
public:
    explicit LadderonWalk(walk::Walk& walk) : m_walk(walk) {}
    ~LadderonWalk()
    {
        // The application goes first, while the registry files and the token folder still point
        // into the temporary folder. Those settings belong to the whole process, so they are put
        // back before the folder is removed with m_tmp.
        m_app.reset();
        kv::SetLaunchTokenFolder(QString());
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }

    // The program as its main starts it, with a user the launcher logged in.
    bool Start(uint32_t answers)
    {
        walk::ForgetEarlierStarts();
        // Redirected before anything below reads or writes the registry; otherwise the paths would
        // land in the hives the process used before.
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, m_tmp.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, m_tmp.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        kv::SetLaunchTokenFolder(m_tmp.filePath(QStringLiteral("tokens")));
        const CRegistry machine(kv::RegHive::LocalMachine);
        const QString key = CICParams().GetCommonKey();
        m_sets = m_tmp.filePath(QStringLiteral("sets"));
        QDir().mkpath(m_sets);
        QDir().mkpath(m_tmp.filePath(QStringLiteral("users")));
        machine.WriteString(key, QStringLiteral("SizeSignPath"), m_sets);
        machine.WriteString(key, QStringLiteral("PasswordPath"), m_tmp.filePath(QStringLiteral("users")));
        machine.WriteString(key, QStringLiteral("PicturePath"), m_tmp.filePath(QStringLiteral("pictures")));
        machine.WriteString(key, QStringLiteral("GraphEditor"), QString());
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("StandardSetInstalled"), 1);
        // The names are among those Answer() types into the file dialog, so an open can find them
        // and a save can meet an existing file.
        for (const char* name : {"a.grd", "b.grd"}) {
            CICLadderon set;
            set.Reset();
            FillSampleSet(set);
            set.SaveToFile(QDir(m_sets).filePath(QString::fromLatin1(name)), true);
        }
        // Installed and seeded before InitInstance(), because the start's dialogs open inside that
        // call. The seed comes from the first action, so a replay of the same sequence chooses the
        // same set.
        m_walk.Answers().SetSpecial([this](QWidget& modal, std::mt19937& random) { return Answer(modal, random); });
        m_walk.Answers().Seed(answers);
        // Makes Answer() choose a set from a filled list without the one-in-four chance of leaving
        // the chooser to the default answers.
        m_starting = true;
        m_app = std::make_unique<CLadderonApp>();
        // The token is made for the same user and program that the command line below names, and
        // after the token folder was redirected.
        const QString token = kv::CreateLaunchToken(QStringLiteral("Cutter"), QStringLiteral("ladderon"));
        const int started = m_app->InitInstance({QStringLiteral("/u"), QStringLiteral("Cutter"), QStringLiteral("/t"), token});
        m_starting = false;
        if (started != 0 || m_app->MainFrame() == nullptr)
            return false;
        walk::Activate(*m_app->MainFrame());
        (void)QTest::qWaitForWindowActive(m_app->MainFrame());
        // Key presses go to the widget with the focus, so the first key of a sequence reaches the
        // grid.
        m_app->View()->Grid()->setFocus();
        walk::Settle();
        // Taken after the start has settled; without this baseline the set opened by the start
        // would look newly opened after the first action.
        NoteFiles();
        m_walk.Require(walk::CheckBoundGrids(), "start");
        return true;
    }

    void Do(const Action& action)
    {
        ladderon::CMainFrame& frame = *m_app->MainFrame();
        // Filled while the action runs and read by the checks after it, so both lambdas share them
        // by reference.
        std::optional<walk::RowKey> rowKey;
        std::vector<walk::GridRows> before;
        // A key tells its row key beforehand; a menu choice tells it only once the entry has been
        // chosen, from the shortcut ChooseMenu() hands back.
        if (action.kind == kKey)
            rowKey = RowKeyOf(QString::fromLatin1(Keys()[size_t(action.a)].name));
        m_walk.Step(
            action,
            [&] {
                walk::Activate(frame);
                // Taken after the window is active and right before the input, so that the row
                // check compares against the state the action met.
                before = walk::TakeGridRows();
                switch (action.kind) {
                case kKey: walk::PressKey(Keys()[size_t(action.a)], &frame); break;
                case kMenu: {
                    QString shortcut;
                    m_walk.Note(walk::ChooseMenu(frame, action.a, action.b, m_walk.Answers(), &shortcut));
                    rowKey = RowKeyOf(shortcut);
                    break;
                }
                case kCell:
                    m_walk.Note(walk::ClickCell(*m_app->View()->Grid(), action.a, action.b, action.b % 5 == 0));
                    break;
                case kCaption: m_walk.Note(walk::ClickCaption(*m_app->View()->Grid(), action.a)); break;
                case kType: walk::TypeText(action.text, &frame); break;
                case kControl: m_walk.Note(walk::ClickControl(frame, action.a)); break;
                default: break;
                }
            },
            [&] {
                // A row key's failure is returned at once and ends the checks, as the sequence
                // fails anyway.
                if (rowKey)
                    if (QString failure = walk::CheckRowKey(before, *rowKey); !failure.isEmpty())
                        return failure;
                return CheckFiles();
            });
    }

    // A window the user closed is no failure: Walk() stops there and CheckFiles() compares nothing
    // more.
    bool Ended() const { return m_app->MainFrame() == nullptr || !m_app->MainFrame()->isVisible(); }

private:
    // The start's set list: a set chosen (a new one now and then); the set
    // file dialog: one of the sets, or a new name to save under.
    bool Answer(QWidget& modal, std::mt19937& random)
    {
        if (auto* chooser = qobject_cast<CDlgChoiseFile*>(&modal)) {
            QListWidget* list = chooser->List();
            // Returning false hands the dialog to the harness's default answers, which may cancel
            // it. During the start no number is drawn for this test, because m_starting cuts the
            // condition short.
            if (list->count() == 0 || (!m_starting && random() % 4 == 0))
                return false;
            // The remainder keeps the row inside the list: a draw of 7 with two sets gives row 1,
            // the second one.
            const int row = int(random() % unsigned(list->count()));
            // Item views take mouse events on their viewport, and visualItemRect() is in the
            // viewport's coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(row)).center());
            walk::ClickButton(walk::FindButton(*chooser, {QStringLiteral("OK")}));
            return true;
        }
        if (auto* files = qobject_cast<QFileDialog*>(&modal)) {
            // One draw in five goes to the default answers, so the dialog is also left in other
            // ways than by a name and Enter.
            if (random() % 5 == 0)
                return false;
            // The object name of the name field in Qt's own file dialog; when it is not found the
            // default answers take over.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr)
                return false;
            // The first two exist from the start, w1.grd is new until a save makes it, and w2 has
            // no extension, which leaves the name to the program's own handling.
            static const char* const kNames[] = {"a.grd", "b.grd", "w1.grd", "w2"};
            const QString chosen = QString::fromLatin1(kNames[random() % std::size(kNames)]);
            // The name as a paste puts it in (a typed one makes the
            // dialog's completer search the folder at every letter).
            name->setFocus();
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        }
        return false;
    }

    // The sets folder's files with their times and sizes.
    std::map<QString, QPair<qint64, QDateTime>> Files() const
    {
        // Keyed by absolute path; a change in either size or time marks a file as written. Names
        // without the .grd extension are not listed.
        std::map<QString, QPair<qint64, QDateTime>> files;
        for (const QFileInfo& info : QDir(m_sets).entryInfoList({QStringLiteral("*.grd")}, QDir::Files))
            files[info.absoluteFilePath()] = {info.size(), info.lastModified()};
        return files;
    }
    void NoteFiles()
    {
        m_files = Files();
        m_path = m_app->Document().GetPathName();
    }

    // A set written, or opened, is the set its file holds.
    QString CheckFiles()
    {
        const auto files = Files();
        const QString path = m_app->Document().GetPathName();
        // The count is tested first, so at() finds its key. A file not seen before gets an empty
        // entry from m_files[...], which differs from the real one, so a newly made file counts as
        // written too.
        const bool written = !path.isEmpty() && files.count(QFileInfo(path).absoluteFilePath()) != 0
                             && m_files[QFileInfo(path).absoluteFilePath()] != files.at(QFileInfo(path).absoluteFilePath());
        // Saving a.grd under the new name w1.grd sets both flags; the messages below then say
        // written rather than opened.
        const bool opened = path != m_path;
        // Remembered before any return, so one change is judged once and not again after the next
        // action.
        m_files = files;
        m_path = path;
        if ((!written && !opened) || path.isEmpty() || Ended())
            return QString();
        const std::unique_ptr<CICLadderon> read = ReadSet(path);
        if (read == nullptr)
            return QStringLiteral("the set file %1 the editor %2 does not read back")
                .arg(QFileInfo(path).fileName(), written ? QStringLiteral("wrote") : QStringLiteral("opened"));
        // Compared as serialized bytes, so whatever Serialize() stores takes part in the
        // comparison.
        if (SetBytes(*read) != SetBytes(m_app->Document().GetSet()))
            return QStringLiteral("the set in the editor differs from what its file %1 holds after it was %2")
                .arg(QFileInfo(path).fileName(), written ? QStringLiteral("written") : QStringLiteral("opened"));
        return QString();
    }

    walk::Walk& m_walk;
    // Declared before m_app, so the folder outlives the application that works in it.
    QTemporaryDir m_tmp;
    QString m_sets;
    std::unique_ptr<CLadderonApp> m_app;
    // True only while InitInstance() runs; read by Answer().
    bool m_starting = false;
    // The sets folder as the last check saw it, with m_path the document's path at that moment.
    std::map<QString, QPair<qint64, QDateTime>> m_files;
    QString m_path;
};

void Walk(walk::Walk& walk, const std::vector<Action>& actions)
{
    // Built anew for each sequence and destroyed at its end, also when a check fails midway, so
    // the next start finds the process settings put back.
    LadderonWalk program(walk);
    walk.Require(program.Start(actions.empty() ? 0 : actions.front().answers) ? QString()
                                                                                 : QStringLiteral("no main window"),
                 "start");
    for (const Action& action : actions) {
        // Actions left over after the window was closed are dropped.
        if (program.Ended())
            break;
        program.Do(action);
    }
}

// A key action by its name in the key table.
Action Key(const char* name, uint32_t answers = 1)
{
    Action action;
    action.kind = kKey;
    // Stores the table index: "Ctrl+Y" gives 6. A name the table lacks leaves a at 0, which is
    // Ctrl+N, so the name must match an entry exactly.
    for (size_t i = 0; i < Keys().size(); ++i)
        if (std::string(Keys()[i].name) == name)
            action.a = int(i);
    action.answers = answers;
    action.line = std::string("key ") + name;
    return action;
}

// A menu action: the top menu's and the entry's numbers.
Action Menu(int top, int entry, uint32_t answers = 1)
{
    Action action;
    action.kind = kMenu;
    action.a = top;
    action.b = entry;
    action.answers = answers;
    action.line = "menu " + std::to_string(top) + "/" + std::to_string(entry);
    return action;
}

QStringList g_opened;

// Sets up services for the whole process, not for one start, so it runs once before a test's walks
// rather than in Start().
void InstallAsMain()
{
    // What the editor's main installs.
    kv::InitProgram(QStringLiteral("ladderon"), QStringLiteral("Ladderon"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(CLadderonApp::IDS_APP_TITLE));
    // The desktop's programs stay closed: a picture or a page is noted.
    kv::InstallDocumentOpener([](const QString& path) {
        g_opened.append(path);
        return true;
    });
}

TEST(Walk, Ladderon)
{
    InstallAsMain();

    // With the defaults a walk takes 300 actions, at most 120 in one start, so it needs at least
    // three starts; the environment can set another length.
    walk::Walk walk(walk::ReadSettings("ladderon"));
    const std::string failure = walk.Run(Actions(), [&walk](const std::vector<Action>& actions) { Walk(walk, actions); });
    EXPECT_TRUE(failure.empty()) << failure;
}

// Sequences a walk shortened, replayed on a fresh start.
class LadderonSequence : public ::testing::Test
{
protected:
    // Once for the whole fixture, as the services stay in place between its tests.
    static void SetUpTestSuite() { InstallAsMain(); }
    std::string Replay(const std::vector<Action>& actions)
    {
        // Each replay has a Walk of its own, with a fresh log and fresh dialog answers.
        walk::Walk walk(walk::ReadSettings("ladderon"));
        return walk.Replay(actions, [&walk](const std::vector<Action>& sequence) { Walk(walk, sequence); });
    }
};

// A new set's properties refill the grid: it frames the row a row key
// takes, not the first while the last is current.
TEST_F(LadderonSequence, NewSetFramesTheRowItsRowKeysTake)
{
    // Both actions seed the dialogs with 1, so they are answered alike on each run. Ctrl+Y maps to
    // RowKey::Delete, so its check compares the rows taken just before the key with those after
    // it; the empty text means that all checks held.
    EXPECT_EQ(Replay({Key("Ctrl+N"), Key("Ctrl+Y")}), "");
}

}   // namespace
