#pragma once
// The model build over a document's interpreter: the algorithm runs
// through the interpreter's run control into the interpreter's draft, the
// draft's pattern pieces become model pieces, and measurement documents
// are recalculated by the interpreter. What is left to the document
// (windows, draft trios) stays virtual.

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

protected:
    CICInterpretator& m_in;
    bool m_bStop = false;
};
