/*
 * Answers the interpreter's calls with fixed values or by doing nothing, so that code under test
 * runs without a window. The little that a test can observe sits in public fields: reported text
 * collects in a list, and opening or closing the draft show dialog only flips a flag that the
 * matching query reads back. The strict-inequality answer is likewise a field, which a test may
 * set.
 */
#pragma once
// An interpreter document for tests: quiet (no dialogs, no module password
// questions) and without views.

#include "interpreter/interpreter.h"

#include <QString>
#include <QStringList>

namespace kv::test {

class QuietDocument : public CICInterpreterDocument
{
public:
    int IsQuiet() const override { return 1; }
    void SetModifiedFlag(int) override {}
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
    bool GetStrictInequalities() const override { return strict; }

    // Read afresh on each GetStrictInequalities call, so a change takes effect at the next query.
    bool strict = false;
    QString ResolveModulePath(const QString& name, int) override { return name; }
    void StepForward() override {}
    bool InsertStringDialog(int, QString*, bool*) override { return false; }
    void ClearDraftObjects() override {}
    void OpenDraftShowDialog(int) override { showOpen = true; }
    void CloseDraftShowDialog() override { showOpen = false; }
    bool IsDraftShowDialogOpen() const override { return showOpen; }

    bool PixelsToDraft(double, double, double*, double*) override { return false; }
    QString GetPictureFolder() const override { return QString(); }
    void SetLastStartedOperator(int) override {}
    void AppendToInputLine(const QString&) override {}
    void RefreshMaskCombos() override {}
    void OpenMeasureReports(CICInterpretator&) override {}
    int GetMeasureReportCount() const override { return 0; }
    int EditMeasureReport(int, int) override { return 0; }
    void PostMainCommand(unsigned) override {}
    int GetPiecesFaceDown() const override { return 0; }
    int GetDefaultGrainDirection() const override { return 0; }
    void SendMessageToDraftViews(unsigned, int) override {}
    void SendMessageToTabViews(unsigned, int) override {}
    void ReportToOutput(const QString& text) override { output << text; }
    int GetDocumentVersion() const override { return 23; }
    CICModuleCache* GetModuleCache() override { return &modules; }

    bool showOpen = false;
    // Grows with each ReportToOutput call and is not emptied here; a test that reuses the document
    // must clear it between runs.
    QStringList output;
    // Lent out by address through GetModuleCache, so that pointer must not outlive the document.
    CICModuleCache modules;
};

} // namespace kv::test
