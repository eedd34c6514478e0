#pragma once
// The construction program's commands that take an algorithm out of the
// program or beside it: exports and reports, the description and the
// picture, transliteration and standard formulas, the support package,
// the data backup and the manuals. One handler and one update rule per
// command of the command table, and the dialogs behind them.

#include "settings/databackup.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/problemreport.h"
#include "vuredaruzaz/ui/commandtable.h"

#include <QDialog>

class CVuredaruzazApp;
class CICModel;
class QLineEdit;

// The dialogs of the document's exports and texts over the main window.
class CICShellDocOutputHost : public CICDocOutputHost
{
public:
    explicit CICShellDocOutputHost(CVuredaruzazApp& app) : m_app(app) {}
    int ChooseExportKind() override;
    bool AskPassword(QString* text) override;
    bool ChooseSizeSigns(CVuredaruzazDoc& doc) override;
    void BuildModel(CVuredaruzazDoc& doc, int mode) override;
    void SendCommand(unsigned id) override;
    void CloseModelViews(CVuredaruzazDoc& doc) override;
    std::unique_ptr<CICFileDialog> MakeFileDialog(bool save, const QString& extension, const QString& fileName) override;
    bool ChooseClient(QString* name) override;
    bool ChooseFromList(const QString& prompt, const QString& caption, const QStringList& items, int* index) override;
    bool EditText(const QString& caption, QString* text) override;
    bool ChooseTrio(CICModel& model, CICModelTrio** chosen) override;
    bool MarkTrios(CICModel& model) override;
    bool ChoosePieces(const CICModel& model, const QStringList& captions, std::vector<int>& selection) override;
    void ShowFolder(const QString& path) override;
    bool ChoosePicture(const QString& folder, QString* path) override;
    bool ChooseStandardFormulas(QString* path) override;

private:
    QWidget* Parent() const;
    CVuredaruzazApp& m_app;
};

// The support package's dialogs and the active algorithm.
class CICShellProblemReportHost : public CICProblemReportHost, public CICFolderChooser
{
public:
    explicit CICShellProblemReportHost(CVuredaruzazApp& app) : m_app(app) {}
    std::optional<QString> SaveActiveDocument() override;
    QStringList ActiveDocumentFiles() override;
    QString AskProblemFile(const QString& filter, const QString& pattern, const QString& folder) override;
    bool AskDescription(QString* text) override;
    QString AskArchive(const QString& folder, const QString& name) override;
    void ShowFolder(const QString& folder) override;
    QString ChooseFolder(const QString& title, const QString& start) override;

private:
    CVuredaruzazApp& m_app;
};

namespace Commands {
// Handlers.
bool OnExportForOldVersions(CVuredaruzazApp& app, int id);   // 33060
bool OnExportSizeSigns(CVuredaruzazApp& app, int id);        // 32991
bool OnExportClient(CVuredaruzazApp& app, int id);           // 33002
bool OnCuttingList(CVuredaruzazApp& app, int id);          // 32917
bool OnExportNorms(CVuredaruzazApp& app, int id);            // 32967
bool OnTechnicalTask(CVuredaruzazApp& app, int id);          // 32985
bool OnMarkerNotes(CVuredaruzazApp& app, int id);            // 32988
bool OnDescription(CVuredaruzazApp& app, int id);            // 32863
bool OnPicture(CVuredaruzazApp& app, int id);                // 32862
bool OnDeletePicture(CVuredaruzazApp& app, int id);          // 33045
bool OnTranslate(CVuredaruzazApp& app, int id);              // 32853
bool OnStandardFormulas(CVuredaruzazApp& app, int id);       // 32962
bool OnProblem(CVuredaruzazApp& app, int id);                // 32854
bool OnDataBackup(CVuredaruzazApp& app, int id);             // 33028
bool OnManualStart(CVuredaruzazApp& app, int id);            // 33041
bool OnManualTutor(CVuredaruzazApp& app, int id);            // 33043
bool OnManualMasterClass(CVuredaruzazApp& app, int id);      // 33044
// Update rules.
CICCommandState SizeSignsExportState(const CVuredaruzazApp& app, int id);
CICCommandState CuttingListState(const CVuredaruzazApp& app, int id);
CICCommandState StandardFormulasState(const CVuredaruzazApp& app, int id);
CICCommandState DataBackupState(const CVuredaruzazApp& app, int id);
} // namespace Commands
