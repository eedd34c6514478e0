/*
 * Stands in for the program around a view, so that view code can run in a test with no main window
 * or master. A test sets public fields, which the document's getters return to the view; calls in
 * the other direction are counted, stored or appended to lists that the test compares afterwards.
 * The helpers at the end capture messages, print to a file and measure what was painted in a
 * grabbed image.
 */
#pragma once
// Test doubles of the view tests: a document that owns a draft built
// through the draft API, records what the views hand to the master, and
// answers the choice among coincident objects from a script.

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/black.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "platform/messages.h"
#include "views/ui/draftview.h"

#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kvtest {

// The fields are public and start in a quiet state: no master, no grading draft, modes off. A test
// changes just those its case needs, and may change them between two calls to the view.
class TestDocument : public CICDraftViewDocument
{
public:
    TestDocument()
    {
        // The draft gets its fields and standard variables before any sheet or object is added; a
        // separate grading draft needs the same two calls from the test.
        draft.CreateFields();
        draft.AppendStandardVariables();
    }

    CICDraft* GetCurrentDraft() override { return &draft; }
    CICDraft* GetGradingDraft() override { return grading; }
    int GetMasterNodesShown() const override { return -1; }
    void StartDraftGradation() override {}
    void CompareSizes(CICDraftView*) override {}
    int IsMultiExecutionMaster() const override { return 0; }
    bool ChooseGradingTrios(std::vector<TrioDraft>& chosen) override
    {
        // The output is overwritten even when there is nothing to choose; an empty script returns
        // false, which the views take as a cancelled dialog.
        chosen = trios;
        return !trios.empty();
    }
    void InvalidateDraftViews() override { ++invalidated; }
    void GoToAlgorithmRow(int row) override { algorithmRows.push_back(row); }
    void PassInputToMaster(const QString& text) override { inputs << text; }
    int IsIdentificationMode() const override { return identification; }
    int CopyIdentificationText() const override { return copyIdentification; }
    int IsInsertionMode() const override { return insertion; }
    bool AppendToCurrentOperand(const QString& name) override
    {
        // Each name gets a space in front, so the first one does too: picking A and then B leaves
        // " A B".
        operand += QStringLiteral(" ") + name;
        return true;
    }
    int IsRunning() const override { return running; }
    int HasMaster() const override { return master; }
    int GetPickMode() const override { return pickMode; }
    std::vector<CICDraftObject*> GetMasterObjects() override { return masterObjects; }
    std::vector<CICDraftObject*> GetPreviewObjects() override { return {}; }
    void SetMasterMousePoint(double x, double y) override
    {
        mouseX = x;
        mouseY = y;
    }
    bool PassPickToMaster(const QString& text) override
    {
        picks << text;
        return true;
    }
    QString ChooseName(const QStringList& names) override
    {
        // Keeps the names of the last question only. The scripted choice is returned without
        // checking that it is among them.
        offered = names;
        return choice;
    }
    void ShowSheetTab(int sheet) override
    {
        tabsShown.push_back(sheet);
        // Calling an empty std::function throws, so the hook is optional. A tab view test sets it
        // to pass the sheet on to its view, which closes the loop that the program would close.
        if (onShowSheetTab)
            onShowSheetTab(sheet);
    }

    int IsBezierCorrection() const override { return bezier; }
    // One flag answers for all handles and the coordinates are ignored; a test with several
    // handles can't tell them apart here.
    int IsBezierHandleFixed(double, double) const override { return handleFixed; }
    void SetBezierHandleFixed(int fixed, double x, double y) override
    {
        // Stored as well as logged, so that the next IsBezierHandleFixed gives the new state.
        handleFixed = fixed;
        bezierCalls << QStringLiteral("fixed %1").arg(fixed);
        bezierX = x;
        bezierY = y;
    }
    void ResetBezierHandle(double, double) override { bezierCalls << QStringLiteral("reset"); }
    int GetBezierIntervalPointCount(double, double) const override { return pointCount; }
    void SetBezierIntervalPointCount(int count, double, double) override { pointCount = count; }
    void BeginBezierDrag(double x, double y) override
    {
        bezierCalls << QStringLiteral("drag");
        bezierX = x;
        bezierY = y;
    }
    // How many picks the master had when the drag ended.
    void EndBezierDrag() override { bezierCalls << QStringLiteral("end %1").arg(picks.size()); }
    bool AskValue(const QString& prompt, QString& text) override
    {
        // Two entries per question, the prompt and then the text offered. They are logged before
        // the answer overwrites the text.
        asked << prompt << text;
        text = valueAnswer;
        // An empty answer counts as a refusal, though the caller's text has been replaced by then.
        return !valueAnswer.isEmpty();
    }

    void StopMaster() override { ++masterStops; }
    void InsertTextIntoRow(int withoutShift) override { insertTexts << withoutShift; }
    int CanUndoAlgorithm() const override { return canUndo; }
    // Redo is fixed as unavailable, while undo follows a field.
    int CanRedoAlgorithm() const override { return 0; }
    void UndoAlgorithm() override { ++undos; }
    void RedoAlgorithm() override {}
    CICEnvironment* GetEnvironment() override { return nullptr; }
    void HideControlBars() override { ++barsHidden; }
    void RestoreControlBars() override { ++barsRestored; }
    void StartTabletInput() override { ++tabletStarts; }

    // The masters' side of a pick, written to calls.
    int GetMasterOperatorId() const override { return masterOperator; }
    int GetMasterInputCount() const override { return masterInputs; }
    int IsCalculatorMaster() const override { return calculator; }
    void SetMasterCtrlFlag() override { calls << QStringLiteral("ctrl"); }
    CICDraftObject* GetMasterLastPicked() const override { return lastPicked; }
    void SetMasterLastPicked(CICDraftObject* object) override
    {
        lastPicked = object;
        // Reads the object's name, so a null object must not be passed here; the same holds for
        // the other calls below that log a name.
        calls << QStringLiteral("last ") + object->GetName();
    }
    void AcceptMasterInput(const QString& text) override { calls << QStringLiteral("accept ") + text; }
    void StartMasterDistance(CICDraftObject* o) override { calls << QStringLiteral("distance ") + o->GetName(); }
    void StartMasterDistanceCurve(CICDraftObject* o) override { calls << QStringLiteral("curve ") + o->GetName(); }
    void StartMasterAngle3P(CICDraftObject* o) override { calls << QStringLiteral("angle ") + o->GetName(); }
    void StartMasterDirection(CICDraftObject* line, CICDraftObject* near) override
    {
        // The second object may be null and is then left out: "direction L1 P0" with it,
        // "direction L1" without.
        calls << QStringLiteral("direction ") + line->GetName() + (near ? QStringLiteral(" ") + near->GetName() : QString());
    }
    void StartMasterTwoPointsOnLine(CICDraftObject* o) override { calls << QStringLiteral("two points ") + o->GetName(); }
    void StartMasterEditBindVar(const QString& name) override { calls << QStringLiteral("edit ") + name; }
    void RunToAlgorithmRow(int row) override { calls << QStringLiteral("run %1").arg(row); }
    // Switches nothing; it returns the draft the test set, null by default.
    CICDraft* ActivateGradingView() override { return gradingView; }
    void ShowHelp(unsigned context) override { helps << int(context); }
    void PassCharToInputLine(const QString& text) override { typed += text; }
    // The modifiers are dropped, so Ctrl+Backspace and plain Backspace are recorded alike.
    void PassKeyToInputLine(int key, Qt::KeyboardModifiers) override { keys << key; }
    void FillHistoryRecord(CICBlack* entry) override { entry->m_strUser = QStringLiteral("Иванов"); }
    void RecordPrint(const CICBlack& entry) override
    {
        // User, second and third text joined by bars, as in "Иванов|Вывод чертежа на принтер|Лист
        // "Лист2"". The first text is not recorded.
        printed << entry.m_strUser + QLatin1Char('|') + entry.m_strText[1] + QLatin1Char('|') + entry.m_strText[2];
    }

    void AddSheet(const QString& name, int round = 0)
    {
        CICSheet sheet;
        // A nonzero round makes the round kind of sheet, which the tab view shows in OpenGL mode;
        // a plane sheet gets diameter 0.
        sheet.SetRound(round);
        sheet.SetDiameter(round ? 500.0 : 0.0);
        draft.AddSheet(&sheet, name);
    }
    void AddPoint(const QString& name, double x, double y)
    {
        CICGeomPoint p(x, y);
        draft.AddGeomObject(&p, name);
    }
    void AddSegment(const QString& name, double x1, double y1, double x2, double y2)
    {
        CICGeomSegment s(x1, y1, x2, y2);
        draft.AddGeomObject(&s, name);
    }
    int RowOf(const QString& name)
    {
        // A linear search that gives the lowest row if a name occurs twice, and -1 if it is
        // absent; check for that before using the result as an index.
        for (int row = 0; row < draft.GetNumRecords(); ++row)
            if (draft.GetNameAt(row) == name)
                return row;
        return -1;
    }

    CICDraft draft;
    int running = 0;
    int master = 0;
    int pickMode = 2;
    double mouseX = 0, mouseY = 0;
    std::vector<CICDraftObject*> masterObjects;
    QStringList picks;
    QStringList offered;
    QString choice;
    std::vector<int> tabsShown;
    std::function<void(int)> onShowSheetTab;
    // Not owned, like gradingView and the drafts in trios: the test keeps them alive as long as
    // the views may ask for them.
    CICDraft* grading = nullptr;
    std::vector<TrioDraft> trios;
    int invalidated = 0;
    int identification = 0;
    int copyIdentification = 0;
    int insertion = 0;
    QString operand;
    std::vector<int> algorithmRows;
    QStringList inputs;
    int bezier = 0;
    int handleFixed = 0;
    int pointCount = 0;
    double bezierX = 0, bezierY = 0;
    QStringList bezierCalls, asked;
    QString valueAnswer;
    int barsHidden = 0, barsRestored = 0, tabletStarts = 0;
    int masterStops = 0, canUndo = 0, undos = 0;
    int masterOperator = 0, calculator = 0, masterInputs = 0;
    CICDraftObject* lastPicked = nullptr;
    CICDraft* gradingView = nullptr;
    QStringList calls;
    QList<int> insertTexts;
    QList<int> helps;
    QString typed;
    QList<int> keys;   // master keys passed on
    QStringList printed;
};

// Installs a recording message service for the lifetime of the object.
class RecordedMessages
{
public:
    RecordedMessages()
    {
        auto service = std::make_unique<kv::RecordingMessageService>();
        // The raw pointer is taken before the move, which hands the recorder over to the message
        // system and leaves the local empty. It stays usable while the recorder is installed.
        m_service = service.get();
        m_previous = kv::InstallMessageService(std::move(service));
    }
    // Puts the earlier service back. Nested recorders have to end in reverse order, which scopes
    // ensure, or the wrong service would be restored.
    ~RecordedMessages() { kv::InstallMessageService(std::move(m_previous)); }
    kv::RecordingMessageService* operator->() { return m_service; }

private:
    kv::RecordingMessageService* m_service;
    std::unique_ptr<kv::MessageService> m_previous;
};

// A printer that writes a PDF file.
inline std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
{
    auto printer = std::make_unique<QPrinter>();
    // Set explicitly, so that a file name without the .pdf ending still gives a PDF.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// The bounding box of the pixels that differ from the background.
inline QRect DrawnExtent(const QImage& image, QRgb background)
{
    // The edges start inside out, so the first differing pixel sets all four, and r stays -1 if
    // there is none.
    int l = image.width(), t = image.height(), r = -1, b = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // Built from two corner points, both inclusive: pixels at (2,3) and (10,5) give a rectangle 9
    // wide and 3 high whose right() is 10. A blank image gives a null rectangle, which callers
    // test with isNull.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

} // namespace kvtest
