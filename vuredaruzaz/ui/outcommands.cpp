/*
 * Connects the export, text, support package, backup and manual commands to the modal dialogs they
 * need. A document command takes the active document, builds a host on the stack and hands both to
 * the code that does the work, which calls back into the host when it needs an answer from the
 * user. Cancelling comes back from the host as false or an empty string, except for the export
 * kind, whose dialog result is not examined. A document handler returns false only when there is
 * no active document, so a cancelled command still counts as handled. The functions at the end
 * work out from the document or the settings whether a command is enabled.
 */
#include "vuredaruzaz/ui/outcommands.h"

#include "model/model.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgstdformulas.h"
#include "model/ui/dlgtrio.h"
#include "output/ui/dlgprint.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/doctexts.h"
#include "vuredaruzaz/problemfiles.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/problemdialog.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QFileDialog>

namespace {

constexpr unsigned ID_SAVE = 57603;

// The filter text of a file dialog in its stored form.
QString StoredFilter(const QString& text, const QString& pattern)
{
    const QChar zero(0);
    // The zeros are part of the string: one after the label, one after the pattern and a last one
    // to end the list, so it must be passed on with its length and not as a C string. An empty
    // text with "*.abc" gives "(*.abc)", zero, "*.abc", zero, zero.
    return text + u'(' + pattern + u')' + zero + pattern + zero + zero;
}

} // namespace

// ---------------------------------------------------------------- document dialogs

QWidget* CICShellDocOutputHost::Parent() const
{
    return m_app.MainFrame();
}

// Returns m_nChoice however the dialog was closed, so a cancel shows only in the value the dialog
// leaves there.
int CICShellDocOutputHost::ChooseExportKind()
{
    CICDlgExportAlgoritm212 dialog(Parent());
    dialog.exec();
    return dialog.m_nChoice;
}

// The text goes both ways: it presets the dialog and is overwritten only after OK, so a cancel
// keeps the caller's password.
bool CICShellDocOutputHost::AskPassword(QString* text)
{
    CDlgAlgPassword dialog(Parent());
    dialog.SetPassword(*text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.m_strPassword;
    return true;
}

// The dialog works through a pointer on the document's own set, not on a copy, so nothing is
// copied back after OK. Without such a set no dialog appears and the result is the same false as
// for a cancel.
bool CICShellDocOutputHost::ChooseSizeSigns(CVuredaruzazDoc& doc)
{
    CICModelLadderon* set = doc.m_formulas.GetOwnLadderon();
    if (set == nullptr)
        return false;
    set->LoadFromFile(0);
    CDlgStandart dialog(Parent());
    dialog.m_pLadderon = set;
    dialog.m_pModel = &doc.m_model;
    return dialog.exec() == QDialog::Accepted;
}

// The mode is reduced to a flag here: 1 and 2 both arrive as true, only 0 as false.
void CICShellDocOutputHost::BuildModel(CVuredaruzazDoc& doc, int mode)
{
    m_app.BuildModel(doc, mode != 0);
}

void CICShellDocOutputHost::SendCommand(unsigned id)
{
    m_app.OnCommand(int(id));
}

// The views are picked by a name in a string, which the compiler cannot check against the view
// class. A document without a windows object is left as it is.
void CICShellDocOutputHost::CloseModelViews(CVuredaruzazDoc& doc)
{
    if (CICDocumentWindows* windows = doc.GetWindows())
        windows->CloseViewFrames(QStringLiteral("CICModelView"));
}

// The dialog is returned without being run, and the caller owns it. The constructor's first
// argument is the opposite of save, hence the negation.
std::unique_ptr<CICFileDialog> CICShellDocOutputHost::MakeFileDialog(bool save, const QString& extension,
                                                                     const QString& fileName)
{
    auto dialog = std::make_unique<CPreviewFileDlg>(!save, extension, fileName,
                                                    StoredFilter(QString(), QStringLiteral("*.") + extension), Parent());
    // With ReadOnly off, Qt's own file dialog lets the user create folders and rename or delete
    // entries.
    dialog->setOption(QFileDialog::ReadOnly, false);
    return dialog;
}

// OK with an empty name counts as a cancel, so true guarantees a non-empty name. The client
// database is attached only if the application's settings are of the expected type; otherwise the
// dialog still opens, with its m_pDatabase untouched.
bool CICShellDocOutputHost::ChooseClient(QString* name)
{
    CDlgLoadUser dialog(Parent());
    if (auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams()))
        dialog.m_pDatabase = &params->m_dbClients;
    if (dialog.exec() != QDialog::Accepted || dialog.m_strName.isEmpty())
        return false;
    *name = dialog.m_strName;
    return true;
}

// After OK the index is written even when nothing was chosen: a result of -1 is stored and false
// returned. Callers must therefore go by the return value and not by a changed index.
bool CICShellDocOutputHost::ChooseFromList(const QString& prompt, const QString& caption, const QStringList& items,
                                           int* index)
{
    CICDlgStrListValue dialog(Parent());
    dialog.SetPrompt(prompt);
    dialog.SetCaption(caption);
    dialog.AppendChoices(items);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *index = dialog.m_nResult;
    return *index >= 0;
}

bool CICShellDocOutputHost::EditText(const QString& caption, QString* text)
{
    CICProblemDialog dialog(Parent());
    dialog.m_strCaption = caption;
    dialog.SetText(*text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.GetText();
    return true;
}

namespace {

// The trio dialog over a model's trios, preset with its trio definition.
bool RunTrioDialog(CICModel& model, QWidget* parent, bool multiple, CICModelTrio** chosen)
{
    // The model must have a current set here, since the ladder and the three base indexes are read
    // from it without a test.
    const CICModelLadderon* set = model.GetCurrentLadderon();
    CICDlgChoiseTrio dialog(parent);
    // The trios go in by model order, which is what lets the index chosen in the dialog be used
    // with GetTrio afterwards.
    for (int i = 0; i < model.GetTrioCount(); ++i)
        dialog.m_arTrios.push_back(model.GetTrio(i));
    dialog.m_pLadderon = &set->GetLadderon();
    dialog.m_TrioDef = model.GetBaseTrio();
    dialog.m_nBaseSize = set->GetIndex(CICModelLadderon::baseSize);
    dialog.m_nBaseHeight = set->GetIndex(CICModelLadderon::baseHeight);
    dialog.m_nBaseFullness = set->GetIndex(CICModelLadderon::baseFullness);
    dialog.m_bMultiChoise = multiple ? 1 : 0;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An index outside the model leaves *chosen as the caller set it, yet the result is still
    // true. With three trios, 0 to 2 replace the pointer, while -1 or 3 keep it.
    if (chosen != nullptr) {
        const int index = dialog.GetChosenTrioIndex();
        *chosen = index >= 0 && index < model.GetTrioCount() ? model.GetTrio(index) : *chosen;
    }
    return true;
}

} // namespace

bool CICShellDocOutputHost::ChooseTrio(CICModel& model, CICModelTrio** chosen)
{
    return RunTrioDialog(model, Parent(), false, chosen);
}

// Several trios may be marked, so there is no single one to hand back: null is passed, and the
// return value tells only OK from cancel.
bool CICShellDocOutputHost::MarkTrios(CICModel& model)
{
    return RunTrioDialog(model, Parent(), true, nullptr);
}

// The dialog gets the address of the caller's vector, so whatever it writes there is seen at once
// and is not undone here on a cancel. QStringList::value gives an empty string past the end, so
// fewer than three captions are allowed.
bool CICShellDocOutputHost::ChoosePieces(const CICModel& model, const QStringList& captions, std::vector<int>& selection)
{
    CICGroupPrintDlg dialog(Parent());
    dialog.m_pModel = &model;
    dialog.m_pSelection = &selection;
    dialog.SetText1(captions.value(0));
    dialog.SetText2(captions.value(1));
    dialog.SetText3(captions.value(2));
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// The folder of a file just written, in the desktop's file manager; where
// none opens, the user is still told where the file went.
void ShowWrittenFolder(const QString& folder)
{
    enum : unsigned { IDS_WRITTEN_TO_FOLDER = 64431 };
    if (!kv::OpenWithDesktop(folder))
        kv::MessageBox(kv::FormatStr(IDS_WRITTEN_TO_FOLDER, folder), kv::MsgOk | kv::MsgIconInformation);
}

} // namespace

void CICShellDocOutputHost::ShowFolder(const QString& path)
{
    ShowWrittenFolder(path);
}

bool CICShellDocOutputHost::ChoosePicture(const QString& folder, QString* path)
{
    // Both letter cases are listed because the match can be case-sensitive, depending on the
    // platform. Qt separates the filters by two semicolons.
    const QString filters = QStringLiteral("*.jpg (*.JPG *.jpg);;*.jpeg (*.JPEG *.jpeg);;*.png (*.PNG *.png);;"
                                           "*.bmp (*.BMP *.bmp)");
    const QString chosen = QFileDialog::getOpenFileName(Parent(), QString(), folder, filters);
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

// OK without a path is treated as a cancel, so true means that the path is not empty.
bool CICShellDocOutputHost::ChooseStandardFormulas(QString* path)
{
    CICDlgChoiseStandartFormulas dialog(Parent(), false);
    if (dialog.exec() != QDialog::Accepted || dialog.m_strPath.isEmpty())
        return false;
    *path = dialog.m_strPath;
    return true;
}

// ---------------------------------------------------------------- support package

std::optional<QString> CICShellProblemReportHost::SaveActiveDocument()
{
    // The cast gives null both for no active document and for one of another type; either way
    // nullopt sets this apart from a document with an empty path.
    auto* doc = dynamic_cast<CVuredaruzazDoc*>(m_app.GetActiveDocument());
    if (doc == nullptr)
        return std::nullopt;
    // The ordinary save command must run before the path is read, so that a name given to the
    // document while saving is the one returned.
    m_app.OnCommand(int(ID_SAVE));
    return doc->GetPathName();
}

QStringList CICShellProblemReportHost::ActiveDocumentFiles()
{
    auto* doc = dynamic_cast<CVuredaruzazDoc*>(m_app.GetActiveDocument());
    return doc != nullptr ? kv::CollectProblemFiles(*doc, m_app.Params().m_strSizeSignPath) : QStringList();
}

// The label and the pattern are joined into Qt's filter form: "cnstr files" and "*.cnstr" become
// "cnstr files (*.cnstr)". A cancel gives an empty string.
QString CICShellProblemReportHost::AskProblemFile(const QString& filter, const QString& pattern, const QString& folder)
{
    return QFileDialog::getOpenFileName(m_app.MainFrame(), kv::LoadStr(ProblemReport::IDS_PROBLEM_FILE),
                                        kv::LocalPath(folder), filter + QStringLiteral(" (") + pattern + u')');
}

bool CICShellProblemReportHost::AskDescription(QString* text)
{
    CICProblemDialog dialog(m_app.MainFrame());
    dialog.SetText(*text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.GetText();
    return true;
}

QString CICShellProblemReportHost::AskArchive(const QString& folder, const QString& name)
{
    QFileDialog dialog(m_app.MainFrame(), QString(), kv::LocalPath(folder), QStringLiteral("Problem Files (*.zip)"));
    // A QFileDialog opens existing files unless told otherwise; in save mode a name that does not
    // exist yet is accepted.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds the suffix only when the typed name has none: "report" becomes "report.zip", while
    // "report.zip" stays.
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.selectFile(name + QStringLiteral(".zip"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CICShellProblemReportHost::ShowFolder(const QString& folder)
{
    ShowWrittenFolder(folder);
}

// The title serves as the window's caption and as the text inside it. An empty result means that
// no folder was chosen.
QString CICShellProblemReportHost::ChooseFolder(const QString& title, const QString& start)
{
    CDirDialog dialog;
    dialog.m_strWindowTitle = title;
    dialog.m_strTitle = title;
    dialog.m_strSelDir = kv::LocalPath(start);
    return dialog.DoBrowse(m_app.MainFrame()) ? dialog.m_strPath : QString();
}

// ---------------------------------------------------------------- commands

namespace Commands {

namespace {

// Runs a command on the active document with the shell's dialogs; a
// failure is reported by the caller's command routing.
bool OnDocument(CVuredaruzazApp& app, const std::function<void(CVuredaruzazDoc&, CICShellDocOutputHost&)>& run)
{
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    if (doc == nullptr)
        return false;
    CICShellDocOutputHost host(app);
    run(*doc, host);
    // The work returns nothing, so the views are refreshed even if the user cancelled it; an
    // exception passes this line by on its way to the caller.
    app.UpdateAllDocumentViews();
    return true;
}

} // namespace

bool OnExportForOldVersions(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::ExportForOldVersions(doc, host);
    });
}

bool OnExportSizeSigns(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::ExportSizeSigns(doc, host);
    });
}

// Capturing the application by reference is sound because OnDocument runs the function before it
// returns and does not keep it.
bool OnExportClient(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [&app](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::ExportClientMeasurements(doc, host, app.Params().m_dbClients);
    });
}

bool OnCuttingList(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::CuttingList(doc, host);
    });
}

bool OnExportNorms(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::ExportNorms(doc, host);
    });
}

// This work takes no host, so it cannot ask anything through the shell's dialogs; deleting the
// picture is the same.
bool OnTechnicalTask(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost&) { DocExports::TechnicalTask(doc); });
}

bool OnMarkerNotes(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocExports::MarkerRecommendations(doc, host);
    });
}

bool OnDescription(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) { DocTexts::Description(doc, host); });
}

bool OnPicture(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) { DocTexts::Picture(doc, host); });
}

bool OnDeletePicture(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost&) { DocTexts::DeletePicture(doc); });
}

bool OnTranslate(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) { DocTexts::Translate(doc, host); });
}

bool OnStandardFormulas(CVuredaruzazApp& app, int)
{
    return OnDocument(app, [](CVuredaruzazDoc& doc, CICShellDocOutputHost& host) {
        DocTexts::StandardFormulas(doc, host);
    });
}

// Needs no active document, unlike the handlers that go through OnDocument, and returns true
// whatever the user does in the dialogs.
bool OnProblem(CVuredaruzazApp& app, int)
{
    CICShellProblemReportHost host(app);
    const CICParamsVuredaruzaz& params = app.Params();
    // The added backslash turns the algorithm path into a folder prefix. The host's file dialogs
    // put their folders through kv::LocalPath before Qt sees them.
    ProblemReport::PackProblemReport(QStringLiteral("cnstr files"), QStringLiteral("*.cnstr"),
                                     params.m_strAlgorithmPath + u'\\', params, host);
    return true;
}

bool OnDataBackup(CVuredaruzazApp& app, int)
{
    CICShellProblemReportHost host(app);
    kv::BackupAllData(app.Params(), host);
    return true;
}

bool OnManualStart(CVuredaruzazApp& app, int)
{
    // A zero stands in place of the folder string that the other two manuals pass.
    ProblemReport::OpenManualDocument(ProblemReport::IDS_MANUAL_START, 0, app.Params());
    return true;
}

bool OnManualTutor(CVuredaruzazApp& app, int)
{
    ProblemReport::OpenManualDocument(ProblemReport::IDS_MANUAL_TUTOR, ProblemReport::IDS_MANUAL_FOLDER, app.Params());
    return true;
}

bool OnManualMasterClass(CVuredaruzazApp& app, int)
{
    ProblemReport::OpenManualDocument(ProblemReport::IDS_MANUAL_MASTER_CLASS, ProblemReport::IDS_MANUAL_FOLDER,
                                      app.Params());
    return true;
}

CICCommandState SizeSignsExportState(const CVuredaruzazApp& app, int)
{
    const CVuredaruzazDoc* doc = app.GetActiveDoc();
    // The null test has to come first, since the right side dereferences the document. The same
    // order is kept in the rules below.
    return {doc != nullptr && DocExports::CanExportSizeSigns(*doc), false};
}

// One trio in the model is enough to enable the command; a model with none leaves it disabled.
CICCommandState CuttingListState(const CVuredaruzazApp& app, int)
{
    const CVuredaruzazDoc* doc = app.GetActiveDoc();
    return {doc != nullptr && doc->m_model.GetTrioCount() > 0, false};
}

// Three things must hold together: an active document, an open formulas frame for it, and formulas
// that are being shown at the moment.
CICCommandState StandardFormulasState(const CVuredaruzazApp& app, int)
{
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    return {doc != nullptr && app.FindFrame(doc, CChildFrame::Formulas) != nullptr && doc->m_formulas.ShowsFormulas(),
            false};
}

// Only the value 1 enables the backup; another non-zero value does not. No document is involved.
CICCommandState DataBackupState(const CVuredaruzazApp& app, int)
{
    return {app.Params().m_bDataBackupEnable == 1, false};
}

} // namespace Commands
