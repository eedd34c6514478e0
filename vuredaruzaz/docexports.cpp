/*
 * Writes the document's data out for use elsewhere: called algorithms, a copy for old versions,
 * size-sign sets, client measurements, cutting lists, norms and notes. The commands in DocExports
 * check the model and ask the questions through CICDocOutputHost, then hand the work to document
 * members or report writers. Reports need a model that is up to date; EnsureModel builds one and
 * sends the command again, so its caller must stop when it returns false. Exports that save
 * through OnSaveDocument switch document fields for the time of the save, and small guard objects
 * put them back on every way out.
 */
#include "vuredaruzaz/docexports.h"

#include "geometry/pathfunctions.h"
#include "geometry/processfunctions.h"
#include "geometry/units.h"
#include "interpreter/algorithmmodule.h"
#include "output/normsexport.h"
#include "output/cuttinglistreport.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "settings/databaseib.h"
#include "settings/filedialog.h"
#include "settings/paramscommon.h"
#include "settings/registry.h"
#include "tabulon/field.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLastPasswordValue = QStringLiteral("LastExportAlg212Password");
const QString kLastFolderValue = QStringLiteral("LastExportAlg212Folder");
constexpr int kClientNameLength = 70;
constexpr int kClientDesignationLength = 10;

CICParamsCommon& Params()
{
    // Stands in when the application has no parameters set, so callers can use the reference
    // without a test and get default values.
    static CICParamsCommon none;
    CICParamsCommon* params = GetAppParams();
    return params != nullptr ? *params : none;
}

QString AlgorithmName(const CVuredaruzazDoc& doc)
{
    // Only the last extension is cut: "coat.v2.cnstr" gives "coat.v2".
    return QFileInfo(GetPathFileName(doc.GetPathName())).completeBaseName();
}

CICReportAlgorithm ReportAlgorithm(const CVuredaruzazDoc& doc)
{
    CICReportAlgorithm algorithm;
    algorithm.path = doc.GetPathName();
    algorithm.designation = doc.GetDesignation();
    algorithm.author = doc.m_strAuthor;
    // A document never saved has no file to take a time from, so the field keeps its initial
    // value.
    if (!doc.GetPathName().isEmpty())
        algorithm.modified = kv::FileModificationTime(kv::LocalPath(doc.GetPathName()));
    return algorithm;
}

// Runs a file dialog of the host with the settings' remembered folder;
// the chosen path, empty when cancelled.
QString AskFile(CICDocOutputHost& host, bool save, const QString& extension, const QString& fileName,
                const QString& folder, const QString& remembered, unsigned title, unsigned filter,
                bool callerRefusesExisting = false)
{
    std::unique_ptr<CICFileDialog> dialog = host.MakeFileDialog(save, extension, fileName);
    if (dialog && callerRefusesExisting)
        dialog->LeaveExistingFilesToTheCaller();
    // A host that makes no dialog counts as a cancelled one; both give the empty path that callers
    // take as the sign to stop.
    if (!dialog || Params().DoFileDialog(dialog.get(), folder, remembered, title, filter) != kv::AnsOk)
        return QString();
    return dialog->GetPathName();
}

// A command that needs a model up to date: an outdated one is built and the
// command sent again. False when the caller is to stop; a build that left
// the model outdated stops the second round.
bool EnsureModel(CVuredaruzazDoc& doc, CICDocOutputHost& host, unsigned id)
{
    // Shared by all commands that need a model and above zero only while one of them is being sent
    // again. The count works because SendCommand carries the command out before it returns.
    static int resent = 0;
    doc.CheckModelUpToDate();
    // A model without trios (never built, or deleted) is no model to use.
    if (!doc.m_model.m_bOutdated && doc.m_model.GetTrioCount() > 0)
        return true;
    // Second round: the build has run and still left no usable model. Without this stop, build and
    // command would call each other without end.
    if (resent > 0)
        return false;
    ++resent;
    struct Done
    {
        ~Done() { --resent; }
    } done;
    // The build must come first. The command sent next enters EnsureModel again with the model
    // ready and does the whole job, so false is returned here even after success; otherwise the
    // caller would do the job twice.
    host.SendCommand(DocExports::ID_BUILD_MODEL);
    host.SendCommand(id);
    return false;
}

} // namespace

// ---------------------------------------------------------------- document members

bool CVuredaruzazDoc::ExportCalledAlgorithm(int index, const QString& folder)
{
    // False comes only for an index outside the list. An entry that is skipped or fails to save
    // returns true, so one bad entry does not end a run over all of them.
    if (index < 0 || index >= int(m_arCalled.size()))
        return false;
    CICAlgorithm& algorithm = *m_arCalled[size_t(index)];
    QString path = algorithm.m_strName;
    if (folder.isEmpty())
        return true;
    // A drive letter is dropped, so "C:\a\b.cnstr" becomes "\a\b.cnstr" and gives the parts "a"
    // and "b.cnstr".
    if (path.size() > 2 && path[1] == u':')
        path = path.mid(2);
    // The stored path goes below the folder; every part of it must be a
    // plain name, so that it cannot climb out.
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (!kv::IsPlainName(part))
            return true;
    if (parts.isEmpty())
        return true;
    QString target = kv::LocalPath(folder);
    // All parts but the last are folders. With the folder "D:\out" and the parts "a" and
    // "b.cnstr", the chain "D:\out\a" is created and the file goes into it.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        target = kv::JoinPath(target, parts[i]);
    CreateDirectoryChain(target);
    QString file;
    if (!kv::IsPlainNameInside(target, parts.last(), &file))
        file = kv::JoinPath(target, parts.last());
    struct CopyMode
    {
        // Holds the modified flag as it was before the copy. The guard must be built before
        // m_bModified is set below, or it would save the changed value and the document would look
        // edited after an export.
        CVuredaruzazDoc& doc;
        int32_t modified;
        ~CopyMode()
        {
            doc.m_bCopyWriting = 0;
            doc.m_pCopiedAlgorithm = nullptr;
            doc.m_bModified = modified;
        }
    } mode{*this, m_bModified};
    // From here until the guard ends, saving concerns the called algorithm and not the document
    // itself, so nothing else may be saved in between.
    m_bCopyWriting = 1;
    m_pCopiedAlgorithm = &algorithm;
    // Every selected entry is written, not only those after the first.
    m_bModified = 1;
    try {
        OnSaveDocument(file);
    } catch (const CException&) {
        // the list goes on with the next entry
    }
    return true;
}

void CVuredaruzazDoc::CreateCuttingList(const QString& folder, const QString& type, CICDocOutputHost& host)
{
    // The base trio is the chooser's starting value and, for an individual model, the final one,
    // because the chooser is then not shown.
    CICModelTrio* reported = m_model.FindTrio(m_model.GetBaseTrio());
    if (!m_model.m_bIndividual && !host.ChooseTrio(m_model, &reported))
        return;
    // The base trio may be absent from the model, and then there is nothing to report on.
    if (reported == nullptr) {
        kv::MessageBox(kv::FormatStr(CICModel::IDS_NOT_READY, AlgorithmName(*this)), kv::MsgOk | kv::MsgIconWarning);
        return;
    }
    WriteCuttingListReport(m_model, *reported, ReportAlgorithm(*this), folder, type,
                             CICCuttingListSettings::FromAppParams());
}

void CVuredaruzazDoc::ExportNorms(CICDocOutputHost& host)
{
    std::vector<int> chosen;
    const CICModelTrioDef& trio = m_model.GetBaseTrio();
    const QStringList captions = {trio.GetValue(0), trio.GetValue(1), trio.GetValue(2)};
    if (!host.ChoosePieces(m_model, captions, chosen))
        return;
    // The host fills the list with a mark for each piece, 1 for a chosen one. With no 1 in it the
    // command ends without a message.
    if (std::find(chosen.begin(), chosen.end(), 1) == chosen.end())
        return;
    QStringList types;
    Params().GetNormNames(types);
    if (types.isEmpty() || !host.MarkTrios(m_model))
        return;
    const CICModelLadderon* sizes = m_formulas.GetLadderon();
    if (sizes == nullptr)
        return;
    // The first of the norm names is used without asking; the list was found not empty above.
    WriteNormsExport(m_model, *sizes, chosen, ReportAlgorithm(*this),
                     Params().m_strDocumentPath + QStringLiteral("\\Norms\\"), types.first(),
                     CICNormsSettings::FromAppParams());
}

// ---------------------------------------------------------------- commands

namespace DocExports {

bool ExportForOldVersions(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    const int kind = host.ChooseExportKind();
    if (kind == 0)
        return false;
    const QString own = doc.m_strPassword;
    const CRegistry registry(kv::RegHive::CurrentUser);
    QString last;
    // Without a remembered password the prompt starts with the document's own.
    if (!registry.ReadString(Params().GetModuleKey(), kLastPasswordValue, last))
        last = own;
    QString exported;
    if (kind == 1) {
        if (!host.AskPassword(&last))
            return false;
        exported = last;
        doc.SetModifiedFlag();
    }
    // The document's own password comes back however the command ends.
    struct Password
    {
        CVuredaruzazDoc& doc;
        QString own;
        ~Password() { doc.m_strPassword = own; }
    } restore{doc, own};
    // Set only for the saved copy. For a kind other than 1 the password was not asked for and
    // stays empty. The guard above must already stand, since the returns that follow rely on it.
    doc.m_strPassword = exported;
    if (!host.ChooseSizeSigns(doc))
        return false;
    // The copy is saved after these two steps, so the formula rows and the model in it match the
    // size signs just chosen.
    doc.m_formulas.InsertSizeSigns();
    host.BuildModel(doc, 1);
    const QString path = AskFile(host, true, QStringLiteral("cnstr"),
                                 AlgorithmName(doc) + QStringLiteral("_212.cnstr"), Params().m_strExportPath,
                                 kLastFolderValue, IDS_EXPORT_212_TITLE, IDS_EXPORT_212_FILTER);
    if (path.isEmpty())
        return false;
    bool written = false;
    {
        // Version and export mode are put back as soon as the save is over, also when it throws.
        // The inner block ends before the registry and the folder window are touched, so a later
        // save has the current layout again.
        struct Layout
        {
            CVuredaruzazDoc& doc;
            ~Layout()
            {
                doc.m_bExportMode = 0;
                doc.m_nCurrentVersion = CVuredaruzazDoc::CURRENT_VERSION;
            }
        } layout{doc};
        doc.m_nCurrentVersion = OLD_VERSION_LAYOUT;
        doc.m_bExportMode = 1;
        written = doc.OnSaveDocument(path);
    }
    // Kept in its stored (hashed) form: the registry never holds it in clear.
    if (kind == 1)
        registry.WriteString(Params().GetModuleKey(), kLastPasswordValue, kv::StoredModulePassword(exported));
    // The folder is shown only for a file that was really written.
    if (written)
        host.ShowFolder(GetPathFolder(kv::LocalPath(path)));
    return written;
}

bool CanExportSizeSigns(const CVuredaruzazDoc& doc)
{
    return doc.m_model.GetCurrentLadderon()->GetLadderon().GetTableCount() > 0;
}

bool ExportSizeSigns(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    CICModelLadderon& set = *doc.m_model.GetCurrentLadderon();
    // The command can be reached without its enabling rule, so the empty set is tested again here.
    if (set.GetLadderon().GetTableCount() < 1)
        throw CICException(IDS_SET_EMPTY);
    // A set whose name is that of a rule table is not written to a file; the user is told so by
    // name.
    if (CICModelLadderon::IsRuleTableName(set.m_strName)) {
        kv::MessageBox(kv::FormatStr(IDS_SET_FROM_RULES, set.m_strName), kv::MsgOk | kv::MsgIconWarning);
        return false;
    }
    for (;;) {
        // A set file is never replaced: 5227 says so and the dialog comes
        // again, so the dialog's own "replace?" would only contradict it.
        const QString path = AskFile(host, true, QStringLiteral("grd"), set.m_strName, Params().m_strSizeSignPath,
                                     QString(), IDS_EXPORT_SETS_TITLE, IDS_EXPORT_SETS_FILTER, true);
        if (path.isEmpty())
            return false;
        const QString local = kv::LocalPath(path);
        if (QFileInfo::exists(local)) {
            kv::MessageBox(kv::FormatStr(IDS_SET_FILE_EXISTS, GetPathFileName(local)), kv::MsgOk | kv::MsgIconWarning);
            // Back to the dialog for another name. The loop ends only when a new file is saved or
            // the dialog is cancelled.
            continue;
        }
        set.GetLadderon().SaveToFile(local);
        return true;
    }
}

// Returns the number of measurements written, or -1 when no client has this name. A result of 0 is
// different: the client exists, and the former rows were deleted with none put in their place.
int WriteClientMeasurements(CICDatabaseIB& database, const QString& client, const CICFormulas& formulas,
                            double unitFactor)
{
    QList<int> ids;
    database.SelectIntegers(ids, QStringLiteral("select CLIENTID from client where FIO=?"), {client});
    if (ids.isEmpty())
        return -1;
    const int id = ids.first();
    // Deleting the old rows and inserting the new ones belong to one transaction, so others do not
    // see the client without measurements in between.
    database.StartTransaction();
    database.ExecuteImmediate(QStringLiteral("delete from OBMER where CLIENTID=?"), {id});
    const QString insert = QStringLiteral(
        "insert into OBMER (CLIENTID, OBMERID, DESIGNATION, OBMERNAME, MEANING) VALUES (?, ?, ?, ?, ?)");
    int number = 0;
    for (int row = 0; row < formulas.GetNumRecords(); ++row) {
        if (formulas.GetIsComment(row))
            continue;
        BYTE* record = formulas.GetRecordPtr(row);
        const QString designation = formulas.GetField(CICFormulas::fldDef)->GetAsString(record);
        // Only rows of type "s" with a designation are measurements. Skipped rows do not raise the
        // number, so the written ones are counted 1, 2, 3 without gaps.
        if (designation.isEmpty() || formulas.GetField(CICFormulas::fldType)->GetAsString(record) != QLatin1String("s"))
            continue;
        const QString name = formulas.GetField(CICFormulas::fldName)->GetAsString(record);
        const double value = formulas.GetField(CICFormulas::fldValue)->GetAsDouble(record);
        // The clients database keeps centimetres, as the measurement dialog
        // reads them.
        ++number;
        // Longer texts are cut to the 10 and 70 characters set at the top. With a factor of 1.0 a
        // value of 9200 is stored as 92.
        database.ExecuteImmediate(insert, {id, number, designation.left(kClientDesignationLength),
                                           name.left(kClientNameLength), value * unitFactor / 100.0});
    }
    database.CommitTransaction();
    return number;
}

void ExportClientMeasurements(CVuredaruzazDoc& doc, CICDocOutputHost& host, CICDatabaseIB& database)
{
    QString client;
    if (!host.ChooseClient(&client))
        return;
    double factor = 1.0;
    // The values are in the document's own unit, so the factor is taken from its unit index; 1.0
    // is only the starting value.
    GetUnitInfo(doc.m_nUnitIndex, &factor, nullptr, nullptr);
    WriteClientMeasurements(database, client, doc.m_formulas, factor);
}

void CuttingList(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    // The model is made ready before the list type is asked for. Otherwise the command sent again
    // would ask the same question twice.
    if (!EnsureModel(doc, host, ID_CUTTING_LIST))
        return;
    QStringList types;
    Params().GetSpecNames(types);
    int index = -1;
    // The index starts at -1, so a chooser that returns true without a choice is caught as well,
    // and types[index] below stays in range.
    if (!host.ChooseFromList(kv::LoadStr(IDS_SPEC_PROMPT), kv::LoadStr(IDS_SPEC_CAPTION), types, &index) || index < 0
        || index >= types.size())
        return;
    doc.CreateCuttingList(Params().m_strDocumentPath + QStringLiteral("\\Spec\\"), types[index], host);
}

void ExportNorms(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    // Done before the model is checked, because that check may start a new build while the windows
    // still show the old model.
    host.CloseModelViews(doc);
    if (!EnsureModel(doc, host, ID_NORMS))
        return;
    doc.ExportNorms(host);
}

void TechnicalTask(CVuredaruzazDoc& doc)
{
    const QString path = Params().m_strModelTaskPath + u'\\' + AlgorithmName(doc) + QStringLiteral(".rtf");
    const QString local = kv::LocalPath(path);
    // The creation is tried only when the file is missing, so existing notes are never touched by
    // it. If it fails, the user has seen the message and CUserException ends the command.
    if (!QFileInfo::exists(local) && !TestCreateFile(local)) {
        kv::MessageBox(kv::FormatStr(IDS_FILE_NOT_FOUND, path), kv::MsgOk | kv::MsgIconWarning);
        throw CUserException();
    }
    StartEditor(Params().m_strTextEditor, local);
}

void MarkerRecommendations(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    QString text = doc.m_model.m_strRemark;
    if (!host.EditText(kv::LoadStr(IDS_MARKER_NOTES), &text))
        return;
    doc.m_model.m_strRemark = text;
    // The remark is part of the model, so the model is marked changed as well as the document.
    doc.m_model.m_bChanged = 1;
    doc.SetModifiedFlag();
}

bool StartEditor(const QString& editor, const QString& file)
{
    // The setting may name the program with arguments of its own; the file
    // is one more argument, never part of a command text.
    QStringList words = SplitCommandLine(editor);
    bool started = false;
    if (words.isEmpty()) {
        started = kv::OpenWithDesktop(file);
    } else {
        // The first word is the program and the rest its own arguments. A setting of "edit /n"
        // starts edit with "/n" and then the file. An empty setting leaves the choice of program
        // to the desktop.
        const QString program = words.takeFirst();
        started = kv::StartProgramDetached(program, words << file);
    }
    // The file is there but nothing shows it: the user is told where it is.
    if (!started)
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_SHOW_FILE, file), kv::MsgOk | kv::MsgIconWarning);
    return started;
}

} // namespace DocExports
