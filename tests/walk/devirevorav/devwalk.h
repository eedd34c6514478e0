#pragma once
// The construction program's walk: its start on the sample with the
// program's own dialogs, its actions and the checks of the masters'
// steps back, the steps taken back in the document and the files written
// and read again.

#include "tests/walk/devirevorav/doccheck.h"
#include "tests/walk/devirevorav/mastercheck.h"
#include "tests/walk/harness.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

class CVuredaruzazApp;
class CVuredaruzazDoc;
class QWidget;

namespace kvwalk {

class DevProgram;

class DevWalk
{
public:
    DevWalk();
    ~DevWalk();
    // The walk of KV_WALK_ACTIONS actions from KV_WALK_SEED; the failure
    // with its shortened sequence, empty when every check held.
    std::string Run();
    // One given sequence on a fresh start, with the checks after each
    // action: the test of a shortened sequence. What a check said, empty
    // when every check held.
    std::string Replay(const std::vector<walk::Action>& actions);
    // The action as the walk prints it ("key F9", "type value 0 12", "pick
    // object 3 way 1", "start menu Расстояние по прямой", ...), also as its
    // log line ("key F9 [answers 5]: what it came to"), whose answers then
    // answer its dialogs. Throws std::invalid_argument for a line no
    // action prints.
    static walk::Action Act(const std::string& line, uint32_t answers = 0);

private:
    // What the walk keeps of one document between actions.
    struct Tracking
    {
        // The document as it last stood at each cursor line; only lines
        // whose rows above are unchanged since.
        std::map<int, DocState> atLine;
        // The row lists it has had, for the undo.
        std::vector<QStringList> rowHistory;
        QString context;
    };
    // What the walk keeps of the running master between actions.
    struct MasterRun
    {
        // How it was started: an operator id, else a command id; 0: unknown.
        int operatorId = 0;
        int commandId = 0;
        QString className;
        // The master itself: another one of its class started meanwhile
        // (a key that repeats an operator) is not the walk's.
        const void* object = nullptr;
        // The text on the input line as each input was given (index: the
        // input count after it), where one action gave exactly one input.
        QMap<int, QString> lineAtInput;
        // The object clicked for each input given by a click on the draft
        // and the way it was clicked (index: as above).
        QMap<int, std::pair<QString, int>> pickedAt;
        // A click the master holds for a question of its own (an angle at
        // the point), and the line before it: the input it becomes comes
        // with the next one, whatever gives that.
        std::pair<QString, int> heldPick;
        QString lineAtHeldPick;
        // Stepped back at least once: what it writes at its end is checked
        // against a fresh master fed its inputs.
        bool steppedBack = false;
        // The algorithm ran to another line while it ran (F7): its inputs
        // name objects of another state of the draft, which a fresh master
        // started now does not see.
        bool draftMoved = false;
        // A master the user started under it after a step back (a measure
        // from the menu) wrote lines of its own that a fresh one does not.
        bool helped = false;
    };

    void MakeWalk();
    void RunSequence(const std::vector<walk::Action>& actions);
    void Do(const walk::Action& action);
    QString Check(const walk::Action& action);
    bool AnswerSpecial(QWidget& modal, std::mt19937& random);

    // The actions.
    void PressKey(int index);
    void TypeRow(int kind, int number);
    void ClickGrid(int grid, int row, int col, bool caption);
    void StartMaster(int index, int number);
    void Pick(int object, int how);
    // A click on the draft object of the row the way Pick gives it; false
    // when it is no point or line or no draft view shows it.
    bool ClickObject(int row, int how);
    void TypeValue(int kind, int number);
    void StepBackMaster();
    void OpenDialog(int index);
    void Save(int how);
    void Open(int which);
    // Файл/Экспорт/Экспорт для САПР "Кровета" версий 212-330: the file the
    // older versions read, which the program opens again. how 0: with a
    // password.
    void Export(int how);
    // The menu entry of the command chosen by the mouse; false when no
    // menu shows it.
    bool ChooseCommand(int id);

    // The master of the run started again as it was started: false when
    // one still runs after Escape.
    bool StartFresh(const MasterRun& run);
    // The input of that number (1: the first) given as it was given: a
    // click on the same object the same way, else the text typed.
    void GiveInput(const MasterRun& run, int number, const QString& text);
    // The fresh master fed the inputs typed or clicked; the failure, empty
    // when it took them all.
    QString FeedFresh(const MasterRun& run, const QStringList& inputs);

    // The checks.
    QString CheckStepBack(const MasterState& before, const MasterState& after);
    QString CheckEndRow(const walk::Action& action, const MasterRun& run);
    QString CheckDocumentStep(const walk::Action& action, CVuredaruzazDoc& doc);
    QString CheckOpen();
    // Records what the action wrote into the open documents' files, by
    // whatever route.
    void NoteWrittenFiles();
    QString Context(CVuredaruzazDoc& doc) const;

    CVuredaruzazApp& App() const;
    CVuredaruzazDoc* Doc() const;

    std::unique_ptr<walk::Walk> m_walk;
    std::unique_ptr<DevProgram> m_program;
    std::map<CVuredaruzazDoc*, Tracking> m_tracking;
    MasterRun m_master;
    // Taken before each action.
    CVuredaruzazDoc* m_docBefore = nullptr;
    DocState m_before;
    QString m_contextBefore;
    MasterState m_masterBefore;
    QString m_lineBefore;
    // The text TypeValue left on the input line after its prompt, before its
    // Enter.
    QString m_typed;
    // The object Pick clicked last and how.
    std::pair<QString, int> m_picked;
    bool m_checkStepBack = false;
    // The files the walk saved or exported, with what each wrote.
    std::map<QString, StoredState> m_written;
    // The open documents' files before an action, when each was written,
    // and what each would write: a document closed with a save by the save
    // question writes what it held, an unchanged one too when its closing
    // posted a row being inserted.
    struct FileBefore
    {
        QDateTime written;
        StoredState state;
    };
    std::map<QString, FileBefore> m_filesBefore;
    // An export under way and the choice of its first dialog (1: with the
    // password, 2: without).
    bool m_exporting = false;
    int m_exportKind = 2;
    // The file dialogs' answers: the next save's path, the open's path.
    QString m_savePath;
    QString m_openPath;
    QString m_opened;
    int m_files = 0;
};

} // namespace kvwalk
