#pragma once
// The model build over a document's interpreter: the algorithm runs
// through the interpreter's run control into the interpreter's draft, the
// draft's pattern pieces become model pieces, and measurement documents
// are recalculated by the interpreter. What is left to the document
// (windows, draft trios) stays virtual.
//
// Runners for helper threads copy what a trio's run reads and writes: the
// algorithm, the draft's standard variables and name prefixes, the formula
// table, the set in use and the measurement documents, from one copy of
// each taken on the window thread; the operator catalogue and the settings
// are shared, read only. The document's options are answered by a stand-in
// with the options read on the window thread.

#include "model/modelbuilder.h"

class CICInterpretator;

class CICInterpreterBuildHost : public CICModelBuildHost
{
public:
    explicit CICInterpreterBuildHost(CICInterpretator& interpreter) : m_in(interpreter) {}

    void RunToLine(int line) override;
    CICDraft* GetDraft() override;
    // The model piece of the draft piece at row (moved to the origin), null
    // when the row holds no pattern piece.
    std::unique_ptr<CObject> CreatePieceModel(int row) override;
    // The line count of the piece model's outline (0 without one).
    int GetBorderLineCount(const CObject* pieceModel) const override;
    QString GetPieceName(int row) const override;
    // The outline check of the piece model, its message shown (a runner's
    // messages are shown once its trio is taken over).
    void CheckContour(CObject* pieceModel, const QString& name) override;
    // A build without a document has nothing to mark.
    void SetIndividualMarker(int) override {}
    void RecalculateDocument(CICMeasureReport& document) override;
    // With "Автосохранение модели" on and a file name for the model: the
    // model in the DOS marker format, under DosModelPath unless its file
    // name has a folder of its own.
    void AutosaveModel(CICModel& model) override;
    bool IsStopRequested() const override { return m_bStop; }
    void SetAskToStop(bool on) override
    {
        if (!on)
            m_bStop = false;
    }
    // The stop request of the document ("Прервать" in the stop question).
    void RequestStop() { m_bStop = true; }
    // A runner's host: its run also stops once the build is cancelled.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }

    // Null when the interpreter's tables are not the model's and formula
    // table given, or a module is open.
    std::unique_ptr<CICModelTrioRunnerSource> CreateTrioRunnerSource(CICModel& model, CICFormulas& formulas,
                                                                     const std::atomic<bool>& stop) override;
    // The host a runner builds with, over the runner's interpreter; null:
    // no runners. A host of a derived kind may collect pieces its own way,
    // so it gets none unless it gives its runners a host of its kind.
    virtual std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const;

protected:
    CICInterpretator& m_in;
    bool m_bStop = false;
    const std::atomic<bool>* m_pCancel = nullptr;
};
