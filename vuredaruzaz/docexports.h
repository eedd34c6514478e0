#pragma once
// What an algorithm document writes somewhere else than its own file: the
// algorithm for the older program versions, the standard size-sign set,
// a client's measurements into the clients database, the cutting list
// and the norms reports, the technical task and the marker recommendations.
// The dialogs come through a host that the shell installs (tests give
// their own).

#include "settings/filedialog.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICDatabaseIB;
class CICFormulas;
class CICModel;
class CICModelLadderon;
class CICModelTrio;
class CVuredaruzazDoc;

class CICDocOutputHost
{
public:
    virtual ~CICDocOutputHost() = default;
    // The choice between the two exports for older versions: 0 none, 1
    // with the password, 2 without.
    virtual int ChooseExportKind() = 0;
    // The password dialog preset with the text; false unless OK.
    virtual bool AskPassword(QString* text) = 0;
    // The formula table's own set read from its file and the grading
    // parameters dialog over it; true after OK.
    virtual bool ChooseSizeSigns(CVuredaruzazDoc& doc) = 0;
    virtual void BuildModel(CVuredaruzazDoc& doc, int mode) = 0;
    // A command to the main window, run before this returns.
    virtual void SendCommand(unsigned id) = 0;
    virtual void CloseModelViews(CVuredaruzazDoc& doc) = 0;
    // A file dialog: save (with the overwrite question) or open, of the
    // extension (no dot) and the file name shown first; null: none.
    virtual std::unique_ptr<CICFileDialog> MakeFileDialog(bool save, const QString& extension, const QString& fileName) = 0;
    // The client list; false unless a client was chosen.
    virtual bool ChooseClient(QString* name) = 0;
    // A choice from a list; false unless OK with a choice.
    virtual bool ChooseFromList(const QString& prompt, const QString& caption, const QStringList& items, int* index) = 0;
    // The multi-line text dialog; false unless OK.
    virtual bool EditText(const QString& caption, QString* text) = 0;
    // The trio choice preset with the model's trio definition: the chosen
    // trio (single choice), or the trios marked to export (their enabled
    // flags set). False after Cancel.
    virtual bool ChooseTrio(CICModel& model, CICModelTrio** chosen) = 0;
    virtual bool MarkTrios(CICModel& model) = 0;
    // The multiple choice of the model's piece names with the three
    // captions: one flag per name on OK.
    virtual bool ChoosePieces(const CICModel& model, const QStringList& captions, std::vector<int>& selection) = 0;
    // Shows a folder or file to the user (the file viewer of the desktop).
    virtual void ShowFolder(const QString& path) = 0;
    // A picture file chosen from the folder on (JPEG, PNG, BMP); false
    // when cancelled.
    virtual bool ChoosePicture(const QString& folder, QString* path) = 0;
    // A standard formula set of the size-sign folder (no "new set" entry);
    // false when cancelled.
    virtual bool ChooseStandardFormulas(QString* path) = 0;
};

namespace DocExports {
enum : unsigned {
    ID_EXPORT_212 = 33060,
    ID_EXPORT_SIZE_SIGNS = 32991,
    ID_EXPORT_CLIENT = 33002,
    ID_CUTTING_LIST = 32917,
    ID_NORMS = 32967,
    ID_TECHNICAL_TASK = 32985,
    ID_MARKER_NOTES = 32988,
    ID_BUILD_MODEL = 32813,

    IDS_EXPORT_212_TITLE = 19037,
    IDS_EXPORT_212_FILTER = 19038,
    IDS_EXPORT_SETS_TITLE = 16809,
    IDS_EXPORT_SETS_FILTER = 2229,
    IDS_SET_EMPTY = 5226,
    IDS_SET_FROM_RULES = 19032,
    IDS_SET_FILE_EXISTS = 5227,
    IDS_FILE_NOT_FOUND = 7529,
    IDS_MARKER_NOTES = 10038,
    IDS_SPEC_PROMPT = 3098,
    IDS_SPEC_CAPTION = 3080,
    IDS_CANNOT_SHOW_FILE = 64430,
};
// The layout the older versions read.
constexpr int OLD_VERSION_LAYOUT = 22;

// 33060: the algorithm in layout 22, with the password chosen or without
// one, after the grading dialog and a model build; the document keeps its
// own password. True when a file was written.
bool ExportForOldVersions(CVuredaruzazDoc& doc, CICDocOutputHost& host);
// 32991: enabled with a grading table in the model's set; writes the set as
// a new ".grd" file (an existing file is never replaced).
bool CanExportSizeSigns(const CVuredaruzazDoc& doc);
bool ExportSizeSigns(CVuredaruzazDoc& doc, CICDocOutputHost& host);
// 33002: the chosen client's measurements replaced by the size-sign rows
// of the formula table.
void ExportClientMeasurements(CVuredaruzazDoc& doc, CICDocOutputHost& host, CICDatabaseIB& database);
// The rows written: the client's old measurements deleted, then one
// row per size sign with a designation (names cut to 70, designations to
// 10 characters, values in centimetres from the document's unit factor).
// Every value is a bound parameter. The number inserted; -1 when the
// client is not in the database.
int WriteClientMeasurements(CICDatabaseIB& database, const QString& client, const CICFormulas& formulas,
                            double unitFactor);
// 32917 and 32967: an outdated model is built first and the command sent
// again.
void CuttingList(CVuredaruzazDoc& doc, CICDocOutputHost& host);
void ExportNorms(CVuredaruzazDoc& doc, CICDocOutputHost& host);
// 32985: <ModelTaskPath>/<algorithm name>.rtf, made empty when missing,
// opened in the text editor.
void TechnicalTask(CVuredaruzazDoc& doc);
// 32988: the model's remark edited in the text dialog.
void MarkerRecommendations(CVuredaruzazDoc& doc, CICDocOutputHost& host);
// Starts the editor that a setting names (a program and its own arguments)
// on a file; the desktop's program for the file when the setting is empty.
// True when something started; otherwise message 64430 names the file.
bool StartEditor(const QString& editor, const QString& file);
}
