/*
 * Holds one algorithm document in memory and moves it between its file, the interpreter, the draft
 * trios and the autosave copies. Opening goes through OnOpenDocument, ReadStream and Load, then
 * recalculates the formulas and takes a snapshot; saving goes through DoSave, OnSaveDocument,
 * WriteStream and Store, and the target file is touched after the whole stream stands in memory.
 * Snapshots keep the tables as bytes, and comparing them with the present state tells unsaved
 * changes and an outdated model. Storing empties the model, so OnSaveDocument takes its trios out
 * first. Load and Store must agree on the order and the version limits of every block.
 */
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "geometry/exception.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/calculator.h"
#include "interpreter/runcontrol.h"
#include "model/sampleskirt.h"
#include "operators/bodyprotocol.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/filestatus.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/regdefer.h"
#include "platform/regstore.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"
#include "platform/textfiles.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/translatordata.h"
#include "vuredaruzaz/gridrules.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cmath>

namespace {

constexpr int IDS_PROGRAM_TITLE = 2188;
// The stream begins with the signature, the version and the reserved block.
constexpr int kReservedOffset = 7;

// The five bytes carry no terminating zero, so the length is given when the array is made. Case is
// ignored: "KVDEM" matches "kvdem".
bool SignatureIs(const char* bytes, const char* signature)
{
    return QByteArray(bytes, 5).compare(QByteArray(signature), Qt::CaseInsensitive) == 0;
}

// Moves the archive past count 32-bit values without keeping them; a count of 6 passes over 24
// bytes, the size of the reserved block.
void Skip32(CArchive& ar, int count)
{
    int32_t value = 0;
    for (int i = 0; i < count; ++i)
        ar >> value;
}

qint64 StreamPos(CArchive& ar)
{
    // The flush comes first, because bytes still held in the archive's buffer are not yet counted
    // by the file's position and the block offset would come out too small.
    ar.Flush();
    return ar.GetFile()->pos();
}

// Sets both directions together, so that a table which has been read in one text form is not
// written in the other.
void SetUnicode(CICDataSet& set, int on)
{
    set.m_bStoreUnicode = on;
    set.m_bLoadUnicode = on;
}

// The stored form of a table, for comparing one state with another.
QByteArray SnapshotStream(CObject& object)
{
    QByteArray bytes;
    CArchive ar(bytes);
    auto* set = dynamic_cast<CICDataSet*>(&object);
    // The text kind depends on the version last read or written, so it is forced to Unicode for
    // the snapshot and put back after it. Otherwise two equal tables, one marked 0 and the other
    // 1, could give different bytes and count as changed. Objects that are no CICDataSet are
    // serialized as they stand.
    const int store = set ? set->m_bStoreUnicode : 0, load = set ? set->m_bLoadUnicode : 0;
    if (set)
        SetUnicode(*set, 1);
    object.Serialize(ar);
    ar.Flush();
    if (set) {
        set->m_bStoreUnicode = store;
        set->m_bLoadUnicode = load;
    }
    return bytes;
}

QString LocalPath(const QString& path)
{
    return QDir::fromNativeSeparators(path);
}

// The folder of a path with its separator.
QString FolderOf(const QString& path)
{
    // The later of the two separators counts, so mixed paths work: "C:\alg\skirt.x" has it at 6
    // and gives "C:\alg\". Without a separator both searches give -1, and left(0) returns an empty
    // folder.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

// The autosave copies in the folder ("*.asalg", in any case). The folder is
// walked again only when its modification time has moved since the last
// walk, or was too recent then to tell a later change by (coarse file-system
// clocks). Numbers are kept apart by the open-file list as well, which names
// every copy before the copy is written, so a change missed here could only
// move a new document's number, never give it another's copy.
QStringList AutosaveCopiesIn(const QString& folder)
{
    // A cache of one folder, shared by all documents and guarded by the mutex. Asking for another
    // folder replaces what it holds.
    struct Walk
    {
        QString folder;
        int64_t changed = 0;
        bool settled = false;
        QStringList names;
    };
    static QMutex mutex;
    static Walk last;
    constexpr int64_t kSettleNs = 100 * 1000000;
    int64_t changed = 0;
    // The time is read before the walk. A file added while the walk runs moves the folder's time
    // past the remembered one, so the next call walks again and does not rely on an incomplete
    // list.
    const bool known = kv::ModifiedNanoseconds(folder, changed);
    const QMutexLocker lock(&mutex);
    if (last.settled && known && last.folder == folder && last.changed == changed)
        return last.names;
    const int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    QStringList names;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        const QString name = it.nextFileInfo().fileName();
        if (name.endsWith(QStringLiteral(".asalg"), Qt::CaseInsensitive))
            names.append(name);
    }
    last.folder = folder;
    last.changed = changed;
    // The list may be reused if the folder had been quiet for 100 ms before this walk. A change 50
    // ms ago leaves it unsettled and the next call walks again; one 150 ms ago settles it. An
    // unreadable time never settles it.
    last.settled = known && changed <= now - kSettleNs;
    last.names = names;
    return names;
}

} // namespace

CVuredaruzazDoc::CVuredaruzazDoc()
    : CVuredaruzazDoc(true)
{
}

std::unique_ptr<CVuredaruzazDoc> CVuredaruzazDoc::Open(const QString& path)
{
    // Starts without the standard variables, because Load reads the draft's rows from the stream.
    // If the stream is under five bytes, OnNewDocument adds them. On failure the half-filled
    // document is destroyed here and the caller gets null.
    std::unique_ptr<CVuredaruzazDoc> doc(new CVuredaruzazDoc(false));
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return doc;
}

// Ties the members to each other by address: the interpreter, the formula table and the
// environment keep pointers to the document or its parts. The document must therefore stay where
// it was made for as long as it lives.
CVuredaruzazDoc::CVuredaruzazDoc(bool standardVariables)
{
    // The last resort when neither the settings nor the interpreter has a catalogue. It is static,
    // so the pointer handed to the interpreter and the algorithm stays valid after this
    // constructor and after this document.
    static CICOperatorDefinitions empty;
    CICOperatorDefinitions* catalogue = Settings().catalogue;
    if (catalogue == nullptr)
        catalogue = m_interpreter.GetCatalogue() != nullptr ? m_interpreter.GetCatalogue() : &empty;
    m_interpreter.SetCatalogue(catalogue);
    m_algorithm.CreateFields(catalogue);
    m_algorithm.m_pDocument = this;
    m_draft.CreateFields();
    if (standardVariables)
        m_draft.AppendStandardVariables();
    // The base draft makes its fields when the first object goes there.
    m_draft.SetBaseDraft(&m_baseDraft);
    m_environment.SetDocument(this);
    m_model.m_pEnvironment = &m_environment;
    m_modelCopy.m_pEnvironment = &m_environment;
    m_interpreter.SetDocument(this);
    m_interpreter.PushAlgorithm(&m_algorithm);
    m_interpreter.SetDraft(&m_draft);
    m_interpreter.SetFormulas(&m_formulas, m_formulas.GetCalcTrioVariables());
    m_interpreter.SetModel(&m_model);
    m_interpreter.SetSizeSigns(&m_sizeSigns);
    // The formula table evaluates with the interpreter's calculator and
    // reads its size signs from the model's set in use.
    m_formulas.SetCalculator(&m_interpreter.Calculator());
    m_formulas.SetDraft(&m_draft);
    m_formulas.SetModel(&m_model);
    m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());
    m_environment.SetDocument(this);
    m_model.m_pEnvironment = &m_environment;
}

void CVuredaruzazDoc::RunAll()
{
    CICRunControl run(m_interpreter);
    run.RunToLine(-1);
}

void CVuredaruzazDoc::StepForward()
{
    CICRunControl(m_interpreter).StepForward();
}

CVuredaruzazDoc::~CVuredaruzazDoc()
{
    // The interpreter outlives the trios' drafts: give it the main one back.
    DeleteDraftTrios();
    // Cuts the link between the two member drafts before the members themselves are destroyed, so
    // neither is left pointing at one already gone.
    m_draft.SetBaseDraft(nullptr);
}

// ---------------------------------------------------------------- units and translation

void CVuredaruzazDoc::ApplyUnits()
{
    // The unit index counts from 0 and the draft's denomination from 1: index 2 is stored as 3.
    // Load turns it back by rounding and subtracting 1, so both places must change together.
    m_draft.SetDenomination(m_nUnitIndex + 1);
    m_interpreter.UpdateCalculatorUnits();
    if (Settings().sendMainWindowCommand) {
        Settings().sendMainWindowCommand(this, 32793);
        Settings().sendMainWindowCommand(this, 32815);
    }
}

void CVuredaruzazDoc::ChangeUnits(int unitIndex)
{
    // The index, the denomination and the calculator must have the new units before the
    // recalculation, or the size signs would be computed in the old ones. ApplyUnits comes last,
    // so the main window is told when the new values are in place.
    m_nUnitIndex = unitIndex;
    m_draft.SetDenomination(m_nUnitIndex + 1);
    m_interpreter.UpdateCalculatorUnits();
    // The document reopened would show the size signs in the new units;
    // so does the document open.
    RecalculateAtBaseTrio();
    ApplyUnits();
}

void CVuredaruzazDoc::LoadTranslation()
{
    if (!Settings().askTranslationFile)
        return;
    const QString path = Settings().askTranslationFile();
    if (path.isEmpty())
        return;
    CICTranslatorData table;
    bool loaded = false;
    try {
        loaded = table.LoadFromFile(LocalPath(path));
    } catch (const CException&) {
        loaded = false;   // a damaged file reads as a failed one
    }
    if (!loaded) {
        kv::MessageBox(QStringLiteral("Loading translation data failed"), kv::MsgOk | kv::MsgIconWarning);
        return;
    }
    // Changes the name column of the formulas in place. The translation table is local and gone
    // after the call, so another translation asks for its file again.
    table.TranslateColumn(m_formulas, m_formulas.GetField(CICFormulas::fldName));
}

// ---------------------------------------------------------------- draft trios

namespace {

// The numbers a trio's copies are named with.
CICTrioNumbers TrioNumbers(const CICModelTrioDef& def)
{
    // The trio's values are texts. Spaces around them are dropped, so " 96 " gives 96; a text that
    // is not a whole number, or an empty one, gives 0.
    return {def.GetValue(0).trimmed().toInt(), def.GetValue(1).trimmed().toInt(), def.GetValue(2).trimmed().toInt()};
}

} // namespace

// The pointer leads into the selected trio's own draft and holds until DeleteDraftTrios. Don't
// keep it over a model build, which may replace the trios.
CICDraft* CVuredaruzazDoc::GetCurrentDraft()
{
    if (m_nSelectedTrio >= 0 && m_nSelectedTrio < int(m_arDraftTrios.size()))
        return &m_arDraftTrios[size_t(m_nSelectedTrio)].trio->m_draft;
    return &m_draft;
}

CICDataSet* CVuredaruzazDoc::GetClipDataSet()
{
    return CICRowClipboard::Get();
}

CICDataSet* CVuredaruzazDoc::StoreDataSetCopy(CICDataSet* set, int first, int last)
{
    return CICRowClipboard::Store(set, first, last);
}

void CVuredaruzazDoc::SelectTrio(int index)
{
    // An index outside the list means the main draft. With three trios, 2 selects the last one,
    // while 3 and -1 both end as -1.
    m_nSelectedTrio = (index >= 0 && index < int(m_arDraftTrios.size())) ? index : -1;
    // The interpreter gets the draft before SetFormulas is called, because that call builds the
    // name sources from the draft set at that moment.
    m_interpreter.SetDraft(GetCurrentDraft());
    // The calculator's name sources are rebuilt around the chosen draft.
    m_interpreter.SetFormulas(&m_formulas, m_formulas.GetCalcTrioVariables());
}

CICDraftTrio* CVuredaruzazDoc::GetDraftTrio(int index)
{
    // Unlike SelectTrio, which falls back to the main draft, a wrong index is an error of the
    // caller here and throws.
    if (index < 0 || index >= int(m_arDraftTrios.size()))
        throw CInvalidArgException();
    return m_arDraftTrios[size_t(index)].trio.get();
}

const CICModelTrioDef& CVuredaruzazDoc::GetDraftTrioDef(int index) const
{
    if (index < 0 || index >= int(m_arDraftTrios.size()))
        throw CInvalidArgException();
    return m_arDraftTrios[size_t(index)].def;
}

// The returned pointer stays valid when more trios are added, since the entry owns the trio
// through a unique_ptr. A reference from GetDraftTrioDef does not: it points into the vector,
// which may move its entries as it grows.
CICDraftTrio* CVuredaruzazDoc::AddDraftTrio(const CICModelTrioDef& def)
{
    DraftTrioEntry entry;
    entry.def = def;
    entry.trio = std::make_unique<CICDraftTrio>();
    entry.trio->m_numbers = TrioNumbers(def);
    m_arDraftTrios.push_back(std::move(entry));
    return m_arDraftTrios.back().trio.get();
}

void CVuredaruzazDoc::GetDraftTrioNumbers(int index, int* size, int* height, int* fullness) const
{
    const CICTrioNumbers numbers = TrioNumbers(GetDraftTrioDef(index));
    *size = numbers.size;
    *height = numbers.height;
    *fullness = numbers.fullness;
}

void CVuredaruzazDoc::AlignGradationTrios(CICDraftObject* point)
{
    // Goes through all trios, enabled or not, and hands over the three numbers that tell one
    // trio's copies in the comparison draft from another's.
    for (int i = 0; i < GetDraftTrioCount(); ++i) {
        int size = 0, height = 0, fullness = 0;
        GetDraftTrioNumbers(i, &size, &height, &fullness);
        GetGradationDraft()->AlignTrioCopies(*GetDraftTrio(i), point, size, height, fullness);
    }
}

// Makes sure there are draft trios that match the document's present state, building the model
// through the host when there are none or when they are outdated. Returns false for an individual
// model and when the build has left no trios.
bool CVuredaruzazDoc::PrepareDraftTrios(CICTrioComparisonHost& host)
{
    if (m_model.m_bIndividual)
        return false;
    // The trios chosen last keep their marks when the model is built again.
    struct Mark
    {
        CICModelTrioDef def;
        int enabled;
        uint32_t colour;
    };
    // The marks are copied by value together with the definitions, because the build may replace
    // the trio objects they come from.
    std::vector<Mark> marks;
    for (int i = 0; i < GetDraftTrioCount(); ++i)
        marks.push_back({GetDraftTrioDef(i), GetDraftTrio(i)->m_bEnabled, GetDraftTrio(i)->m_nColour});
    bool built = false;
    if (GetDraftTrioCount() == 0) {
        m_bComparison = 1;
        // The interpreter goes back to the main draft before the build, so that it does not run on
        // the draft of a trio the build is about to drop.
        SelectTrio(-1);
        host.BuildModel();
        built = true;
    }
    // Having trios is not enough: after an edit of a formula, for example, the state differs from
    // the model snapshot and the existing trios show the old shape.
    CheckModelUpToDate();
    if (m_model.m_bOutdated) {
        m_bComparison = 1;
        SelectTrio(-1);
        host.BuildModel();
        built = true;
    }
    if (built)
        for (int i = 0; i < GetDraftTrioCount(); ++i)
            for (const Mark& mark : marks)
                if (mark.def.IsEqual(GetDraftTrioDef(i))) {
                    // Old and new trios are matched by definition and not by index, as the new
                    // list may be longer, shorter or in another order. A trio that was not there
                    // before keeps the marks the build gave it.
                    GetDraftTrio(i)->m_bEnabled = mark.enabled;
                    GetDraftTrio(i)->m_nColour = mark.colour;
                }
    return GetDraftTrioCount() > 0;
}

bool CVuredaruzazDoc::ChooseDraftTrios(CICTrioComparisonHost& host, const CICModelTrioDef& given, QString* fullness)
{
    // The dialog marks trios of the model kind; the draft trios take the
    // marks back after OK.
    std::vector<std::unique_ptr<CICTrio>> marks;
    // The list holds plain pointers for the dialog and marks owns the objects. Both are filled in
    // the order of the draft trios, so index i means the same trio in all three when the marks are
    // taken back.
    std::vector<CICTrio*> list;
    for (int i = 0; i < GetDraftTrioCount(); ++i) {
        auto mark = std::make_unique<CICTrio>();
        mark->SetTrioDef(GetDraftTrioDef(i));
        mark->m_bEnabled = GetDraftTrio(i)->m_bEnabled;
        mark->m_nColor = GetDraftTrio(i)->m_nColour;
        list.push_back(mark.get());
        marks.push_back(std::move(mark));
    }
    // The dialog has changed nothing but the copies, so a refused choice returns with the draft
    // trios as they were.
    if (!host.ChooseTrios(list, given, fullness))
        return false;
    for (int i = 0; i < GetDraftTrioCount(); ++i) {
        GetDraftTrio(i)->m_bEnabled = marks[size_t(i)]->m_bEnabled;
        GetDraftTrio(i)->m_nColour = marks[size_t(i)]->m_nColor;
    }
    return true;
}

bool CVuredaruzazDoc::CompareTrios(const CICModelTrioDef* def, const std::vector<int>& objects,
                                   CICTrioComparisonHost& host)
{
    if (!PrepareDraftTrios(host))
        return false;
    CICDraft& comparison = *GetGradationDraft();
    // Emptied before the dialog opens, so after Cancel the comparison draft holds just the
    // standard variables. FillComparisonDraft empties it again because it builds the content from
    // nothing by itself.
    comparison.RecreateData(0);
    comparison.ClearSheetList();
    comparison.AppendStandardVariables();
    // Without a trio of its own the caller gets the model's base trio as the given one, so the
    // dialog has a trio to start from.
    if (!ChooseDraftTrios(host, def != nullptr ? *def : m_model.GetBaseTrio(), nullptr))
        return false;
    FillComparisonDraft(def, objects);
    InvalidateDraftViews();
    host.RefreshViews();
    return true;
}

// Builds the comparison draft anew from the enabled trios, then adds the given trio, then narrows
// the picture to the chosen steps. Calling it twice gives the same content, as it starts by
// emptying the draft.
void CVuredaruzazDoc::FillComparisonDraft(const CICModelTrioDef* def, const std::vector<int>& objects)
{
    CICDraft& comparison = *GetGradationDraft();
    comparison.RecreateData(0);
    comparison.ClearSheetList();
    comparison.AppendStandardVariables();
    const CICModelTrioDef base = m_model.GetBaseTrio();
    // The first pass takes the base trio and the second the others, so the base's records come
    // first. Enabled trios A, base B and C are copied in the order B, A, C; a base that is not
    // enabled is left out.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < GetDraftTrioCount(); ++i)
            if (GetDraftTrio(i)->m_bEnabled && GetDraftTrioDef(i).IsEqual(base) == (pass == 0))
                comparison.CopyTrioObjects(*GetDraftTrio(i));
    // The given trio is copied whether it is enabled or not, and with its numbers passed along,
    // unlike the copies made above.
    if (def != nullptr) {
        const CICTrioNumbers numbers = TrioNumbers(*def);
        for (int i = 0; i < GetDraftTrioCount(); ++i)
            if (GetDraftTrioDef(i).IsEqual(*def))
                comparison.CopyTrioObjects(*GetDraftTrio(i), &numbers);
    }
    // An empty list means that all steps show. Otherwise every record is commented out first and
    // then those of the listed rows are brought back, so a step not in the list stays hidden.
    if (!objects.empty()) {
        comparison.CommentAllRecords();
        for (int row : objects)
            comparison.UncommentRecordsOfStep(row);
    }
}

void CVuredaruzazDoc::MoveBaseMark(const CICModelTrioDef& previous, const CICModelTrioDef& base)
{
    constexpr uint32_t kBaseColour = 0xFF;
    for (int i = 0; i < GetDraftTrioCount(); ++i) {
        CICDraftTrio* trio = GetDraftTrio(i);
        // The new base is tested first, so when both definitions are equal the trio stays enabled.
        // The previous base is switched off if it still has the base colour; with another colour
        // it was chosen for itself and stays.
        if (GetDraftTrioDef(i).IsEqual(base)) {
            trio->m_bEnabled = 1;
            trio->m_nColour = kBaseColour;
        } else if (GetDraftTrioDef(i).IsEqual(previous) && trio->m_nColour == kBaseColour) {
            // Shown as the base, not chosen for itself.
            trio->m_bEnabled = 0;
        }
    }
}

CICDraft* CVuredaruzazDoc::GetGradationDraft()
{
    // The fields are made at the first request, and the flag keeps them from being made again.
    // Callers should come through here rather than use the member, which has no fields before
    // that.
    if (!m_bComparisonDraftMade) {
        m_bComparisonDraftMade = true;
        m_comparisonDraft.CreateFields();
        m_comparisonDraft.AppendStandardVariables();
    }
    return &m_comparisonDraft;
}

void CVuredaruzazDoc::DeleteDraftTrios()
{
    // The interpreter must leave a trio's draft before the trios are destroyed. Its draft pointer
    // is tested as well as the index, because it may stand on another draft although no trio is
    // selected.
    if (m_nSelectedTrio >= 0 || m_interpreter.GetDraft() != &m_draft)
        SelectTrio(-1);
    m_arDraftTrios.clear();
}

CICDocSettings& CVuredaruzazDoc::Settings()
{
    // One object for the whole program, made at the first call and shared by all documents. A
    // change made through one document's settings is seen by the others.
    static CICDocSettings settings;
    return settings;
}

// ---------------------------------------------------------------- document base

void CICDoc::ReportStepError(long value)
{
    kv::MessageBox(QString::asprintf("Error dStep = %ld", value), kv::MsgOk);
}

void CICDoc::FillHistoryRecord(CICBlack* entry)
{
    entry->m_strUser = m_strAuthor;
    const CICParamsCommon* params = GetAppParams();
    const QString folder = params != nullptr ? params->m_strDocumentPath : QString();
    entry->m_strExtra[0] = folder + QStringLiteral("\\spaceaa.dat");
    entry->m_strExtra[1] = folder + QStringLiteral("\\blackaa.dat");
}

int CICDoc::SendMessageToViews(unsigned message, int lParam, const QString& viewClass, int wParam)
{
    // A document can exist without windows, as the one SampleFileBytes makes; then there is nobody
    // to ask and the answer is 0.
    return m_pWindows != nullptr ? m_pWindows->SendMessageToViews(message, lParam, viewClass, wParam) : 0;
}

int CICDoc::CloseViewFrames(const QString& viewClass)
{
    return m_pWindows != nullptr ? m_pWindows->CloseViewFrames(viewClass) : 0;
}

CICDoc::TrimmedHistory CICDoc::TrimSaveHistory()
{
    // Takes out the oldest "Save" entries until KEPT_SAVE_ENTRIES are left, and leaves entries of
    // other kinds alone. The removed ones are returned with their places, so that a save that
    // fails can put them back.
    TrimmedHistory trimmed;
    int saves = 0;
    for (const auto& entry : m_arHistory)
        saves += entry->m_strText[1] == QLatin1String("Save") ? 1 : 0;
    // Counts places in the list as it was before anything was removed, since it moves on after a
    // removal too. With a limit of 1, the list Save, NewFile, Save, Save gives up the entries at
    // places 0 and 2.
    size_t place = 0;
    for (auto it = m_arHistory.begin(); saves > KEPT_SAVE_ENTRIES && it != m_arHistory.end(); ++place) {
        if ((*it)->m_strText[1] == QLatin1String("Save")) {
            trimmed.emplace_back(place, std::move(*it));
            it = m_arHistory.erase(it);
            --saves;
        } else {
            ++it;
        }
    }
    return trimmed;
}

// ---------------------------------------------------------------- windows

void CVuredaruzazDoc::SendMessageToOperatorViews(unsigned message, int lParam, unsigned wParam)
{
    SendMessageToViews(message, lParam, QStringLiteral("CVuredaruzazView"), int(wParam));
}

void CVuredaruzazDoc::SendMessageToDraftViews(unsigned message, int lParam)
{
    SendMessageToViews(message, lParam, QStringLiteral("CICDraftView"), 0);
}

void CVuredaruzazDoc::SendMessageToTabViews(unsigned message, int lParam)
{
    SendMessageToViews(message, lParam, QStringLiteral("CICTabView"), 0);
}

void CVuredaruzazDoc::ReportToOutput(const QString& text)
{
    kv::ops::AddOutputLine(text);
}

QString CVuredaruzazDoc::GetPictureFolder() const
{
    QString folder = kv::LocalPath(Settings().picturePath);
    // An empty setting stays empty, as a slash added to it would name the root folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool CVuredaruzazDoc::InsertStringDialog(int mode, QString* text, bool* separate)
{
    return m_pWindows != nullptr && m_pWindows->AskInsertString(mode, text, separate);
}

void CVuredaruzazDoc::OpenDraftShowDialog(int mode)
{
    if (m_pWindows != nullptr)
        m_pWindows->OpenDraftShow(mode);
}

void CVuredaruzazDoc::CloseDraftShowDialog()
{
    if (m_pWindows != nullptr)
        m_pWindows->CloseDraftShow();
}

bool CVuredaruzazDoc::IsDraftShowDialogOpen() const
{
    return m_pWindows != nullptr && m_pWindows->IsDraftShowOpen();
}

void CVuredaruzazDoc::InvalidateDraftViews()
{
    if (m_pWindows != nullptr)
        m_pWindows->InvalidateDraftViews();
}

bool CVuredaruzazDoc::PixelsToDraft(double px, double py, double* dx, double* dy)
{
    return m_pWindows != nullptr && m_pWindows->PixelsToDraft(px, py, dx, dy);
}

void CVuredaruzazDoc::AppendToInputLine(const QString& text)
{
    if (m_pWindows != nullptr)
        m_pWindows->AppendToInputLine(text);
}

void CVuredaruzazDoc::RefreshMaskCombos()
{
    if (m_pWindows != nullptr)
        m_pWindows->RefreshMaskCombos();
}

void CVuredaruzazDoc::OpenMeasureReports(CICInterpretator& interpreter)
{
    (void)interpreter;
    if (m_pWindows != nullptr)
        m_pWindows->OpenMeasureReports();
}

int CVuredaruzazDoc::EditMeasureReport(int index, int offerAddNew)
{
    return m_pWindows != nullptr ? m_pWindows->EditMeasureReport(index, offerAddNew) : 0;
}

void CVuredaruzazDoc::PostMainCommand(unsigned id)
{
    if (m_pWindows != nullptr)
        m_pWindows->PostMainCommand(id);
}

int CVuredaruzazDoc::GetDefaultGrainDirection() const
{
    // The two low bits hold the direction in another order than callers use: 0, 3, 2 and 1 stand
    // for directions 0, 1, 2 and 3. MakeFlags has the reverse table, and the two must stay in
    // step.
    switch (m_nFlags & 3) {
    case 0: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return 3;
    }
}

void CVuredaruzazDoc::SetDefaultGrainDirection(int direction)
{
    // Replaces the two direction bits and keeps the rest: flags 12 with direction 1 become 12 | 3
    // = 15.
    m_nFlags = (m_nFlags & ~3) | (MakeFlags(direction, 0, 0, 0) & 3);
}

int32_t CVuredaruzazDoc::MakeFlags(int grainDirection, int faceDown, int option3, int option4)
{
    static const int bits[4] = {0, 3, 2, 1};
    // The mask keeps the index inside the table, so direction 5 counts as 1. MakeFlags(1, 1, 0, 1)
    // gives 3 + 4 + 16 = 23.
    return bits[grainDirection & 3] | (faceDown ? 4 : 0) | (option3 ? 8 : 0) | (option4 ? 16 : 0);
}

// ---------------------------------------------------------------- history

void CVuredaruzazDoc::FillHistoryRecord(CICBlack* entry)
{
    CICDoc::FillHistoryRecord(entry);
    entry->m_strProgram = kv::LoadStr(IDS_PROGRAM_TITLE);
    entry->m_strText[0] = kv::FormatStr(IDS_BLACK_DOCUMENT_TITLE, FileTitle());
}

QString CVuredaruzazDoc::FileTitle() const
{
    // Cuts the folder and the last extension alone, so "coat.v2.alg" gives the title "coat.v2".
    return QFileInfo(LocalPath(m_strPathName)).completeBaseName();
}

void CVuredaruzazDoc::AppendHistory(const QString& action, const QString& detail)
{
    auto entry = std::make_unique<CICBlack>(this);
    entry->m_nTime = CICBlack::CurrentTime();
    entry->m_strText[1] = action;
    entry->m_strText[2] = detail;
    m_arHistory.push_back(std::move(entry));
}

void CVuredaruzazDoc::AppendHistory(const QString& action, const QString& detail, const QString& note)
{
    AppendHistory(action, detail);
    // Replaces the text in slot 0, the same slot FillHistoryRecord fills with a path, so the note
    // is set after the entry has been made.
    m_arHistory.back()->m_strExtra[0] = note;
}

// ---------------------------------------------------------------- stream

void CVuredaruzazDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

// Reads the blocks in exactly the order Store writes them, with the version deciding which are
// present. A block skipped or read under the wrong version shifts everything after it, so an old
// block must be read even when its content is dropped.
void CVuredaruzazDoc::Load(CArchive& ar)
{
    m_nVersionRead = 0;
    // A later save writes the current layout, whatever version the file was read from.
    m_nCurrentVersion = CURRENT_VERSION;
    // Too short even for a signature, an empty file for instance: it opens as a new document and
    // not as an error.
    if (ar.BytesLeft() < 5) {
        OnNewDocument();
        return;
    }
    m_model.DeleteAdditionalSets();

    char bytes[5] = {};
    ar.ReadExact(bytes, 5);
    int version = 0;
    // After "cnstr" the version is five characters of text; after the other signatures it is a
    // 16-bit number. An unknown signature leaves the version at 0, which the range check below
    // refuses.
    if (SignatureIs(bytes, "cnstr")) {
        char text[5] = {};
        ar.ReadExact(text, 5);
        version = kv::CnstrVersionFromText(text);
    } else if (SignatureIs(bytes, "kvalg") || SignatureIs(bytes, "kvstu") || SignatureIs(bytes, "kvdem")) {
        int16_t stored = 0;
        ar >> stored;
        version = stored;
        // A "kvalg" file with a stored version of 6 or more has layout 5: a stored 9 is read as 5,
        // a stored 4 stays 4.
        if (SignatureIs(bytes, "kvalg") && version >= 6)
            version = 5;
    }
    if (version < 1 || version > CURRENT_VERSION) {
        kv::MessageBox(QStringLiteral("Invalid constructor file version!"), kv::MsgOk);
        throw CUserException();
    }
    m_nVersionRead = int16_t(version);
    m_nStreamVersion = int16_t(version);
    const int V = version;
    const int unicode = V >= 19 ? 1 : 0;
    m_algorithm.m_bNewLayout = V > 17 ? 1 : 0;

    QString stored;
    if (V >= 11)
        Skip32(ar, 6);
    // Files before version 6 have no such value and count as not ready.
    int32_t ready = 0;
    if (V >= 6) {
        ar >> m_nHeaderValue1;
        m_strHeaderText = ar.ReadString();
        stored = ar.ReadString();
        ar >> ready;
    } else {
        m_nHeaderValue1 = 0;
        m_strHeaderText.clear();
    }
    if (!stored.isEmpty()) {
        // A file we wrote holds a salted hash; an older one the plain text.
        const QString last = kv::LastAcceptedPassword();
        if (last.isEmpty() || !kv::VerifyPassword(stored, last)) {
            QString typed;
            CICAlgorithmUi* ui = kv::AlgorithmUi();
            // With no user interface to ask, or with the question cancelled, the open ends here.
            // CUserException tells ReadStream to show no further message.
            if (ui == nullptr || !ui->AskAlgorithmPassword(&typed))
                throw CUserException();
            if (!kv::VerifyPassword(stored, typed)) {
                kv::MessageBox(kv::LoadStr(IDS_WRONG_PASSWORD), kv::MsgOk);
                throw CUserException();
            }
            kv::SetLastAcceptedPassword(typed);
        }
    }
    m_strStoredPassword = stored;
    m_strPassword = stored;
    m_nHeaderValue2 = 0;
    if (V >= 14)
        ar >> m_nHeaderValue2;
    m_strDescription = ar.ReadString();
    // Kept in a local until the tables are read; m_bLocked takes it further down, for version 5
    // and later.
    int32_t lock = 0;
    m_strAuthor.clear();
    if (V >= 5) {
        m_strAuthor = ar.ReadString();
        ar >> lock >> m_nKeptValue;
        (void)ar.ReadString();
    }
    // A file without an author is given to the present user, which also lets him pass the author
    // check in DoSave.
    if (m_strAuthor.isEmpty())
        m_strAuthor = Settings().userName;
    m_bReady = ready;
    m_bReadyAtLoad = ready;
    if (V >= 11)
        Skip32(ar, 2);

    m_arHistory.clear();
    if (V >= 13) {
        int32_t count = 0;
        ar >> count;
        // The count comes from the file and is checked before the loop relies on it, so a damaged
        // number does not drive the reading.
        kv::CheckStoredCount(ar, count, 2);
        for (int32_t i = 0; i < count; ++i) {
            bool backReference = false;
            CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICBlack), &backReference);
            // A back reference is an object read before, which already has an owner; taking it
            // into the list would give it a second one and delete it twice. A null entry is
            // refused too, since later code uses entries without a test.
            if (backReference || object == nullptr)
                throw CArchiveException(CArchiveException::badIndex);
            m_arHistory.emplace_back(static_cast<CICBlack*>(object));
        }
    } else {
        // Files before version 13 have no history. They start one with the version they came from,
        // so a file of version 9 gets an entry with the detail "9".
        AppendHistory(QStringLiteral("OpenOldVer"), QString::number(V), m_strHeaderText);
    }
    if (V >= 17)
        ar >> m_tCreated >> m_tChanged >> m_nKeptValue2;

    // Model, size-sign set and grading information.
    if (V >= 11)
        m_model.GetMainLadderon().m_bOwnCopy = 1;
    // From version 15 the model is the document's own. Versions 10 to 14 also have one at this
    // place, which is read into a temporary and dropped so that the stream moves on. Versions 5 to
    // 9 keep theirs behind the draft, where it is read further down.
    if (V >= 15) {
        m_model.Clear();
        m_model.m_bUnicode = unicode;
        m_model.Serialize(ar);
        m_model.RebuildDetalContours();
        CopyModelOptionsToMainSet();
    } else if (V >= 10) {
        CICModel temporary;
        temporary.m_pEnvironment = m_model.m_pEnvironment;
        temporary.m_bUnicode = unicode;
        temporary.Serialize(ar);
    }
    if (V < 16)
        m_model.GetMainLadderon().Serialize(ar);
    if (V >= 11) {
        CICLadderon& grading = m_model.GetMainLadderon().GetLadderon();
        // The grading is read as Unicode in every version that has it, unlike the tables, which
        // follow the version from 19 on. Store writes it the same way.
        grading.SetUnicode(1);
        grading.Serialize(ar);
        m_model.GetMainLadderon().m_bOwnCopy = 0;
        Skip32(ar, 2);
    }

    // Algorithm and its conversions.
    SetUnicode(m_algorithm, unicode);
    m_algorithm.Serialize(ar);
    // The conversions run after the whole table has been read and depend on the version alone. A
    // file of version 19 passes through this one and the comma replacement; one of version 21
    // passes just through the one made for it.
    if (V == 18 || V == 19)
        m_algorithm.ConvertOperatorsOfVersion19();
    if (V <= 20)
        m_algorithm.ReplaceOperandCommas();
    if (V == 21)
        m_algorithm.ConvertOperandsOfVersion21();
    m_algorithm.m_strPassword = stored;
    if (V <= 4)
        m_algorithm.ConvertOperatorsOfVersion4();

    SetUnicode(m_formulas, unicode);
    SerializeFormulas(ar, V);
    if (V <= 20)
        m_formulas.ReplaceCommasBySemicolons();

    SetUnicode(m_draft, unicode);
    m_draft.Serialize(ar);

    if (V >= 2 && V < 16) {
        // The documents of older files become the model's documents.
        int32_t count = 0;
        ar >> count;
        kv::CheckStoredCount(ar, count, 2);
        for (int32_t i = 0; i < count; ++i) {
            bool backReference = false;
            CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICMeasureReport), &backReference);
            if (object == nullptr || backReference)
                throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
            // The report has an owner before it is converted, so it is freed even if a conversion
            // throws.
            std::unique_ptr<CICMeasureReport> report(static_cast<CICMeasureReport*>(object));
            report->ConvertFormulaSeparators();
            m_model.AppendOldDocument(*report, i, this);
        }
    }
    if (V >= 5 && V < 10) {
        m_model.m_bUnicode = unicode;
        m_model.Serialize(ar);
    }
    if (V >= 5)
        m_bLocked = lock;

    m_arCalled.clear();
    if (V == 11) {
        // Version 11 has a single value here and no called algorithms. The count appears with
        // version 12.
        Skip32(ar, 1);
    } else if (V >= 12) {
        int32_t count = 0;
        ar >> count;
        kv::CheckStoredCount(ar, count, 8);
        for (int32_t i = 0; i < count; ++i) {
            auto called = std::make_unique<CICAlgorithm>();
            called->CreateFields(m_algorithm.GetCatalogue());
            called->m_pDocument = this;
            // Each called algorithm is set up like the main one before it is read: catalogue,
            // document, layout and text kind. Serialize needs the last two to know the form of the
            // bytes.
            called->m_bNewLayout = V > 17 ? 1 : 0;
            SetUnicode(*called, unicode);
            called->Serialize(ar);
            called->m_strName = ar.ReadString();
            called->m_strFolder = ar.ReadString();
            called->m_strPassword = ar.ReadString();
            ar >> called->m_tModified >> called->m_tCreated;
            if (V <= 20)
                called->ReplaceOperandCommas();
            m_arCalled.push_back(std::move(called));
        }
    }
    // Reset first, because files before version 11 carry no flags and would keep those of the
    // document's earlier state.
    m_nFlags = 0;
    if (V >= 11)
        ar >> m_nFlags;
    if (V < 16) {
        // Stays 0 for files before version 11, so neither a set nor the index below is read from
        // them.
        int32_t count = 0;
        if (V >= 11)
            ar >> count;
        kv::CheckStoredCount(ar, count, 4);
        for (int32_t i = 0; i < count; ++i) {
            auto set = std::make_unique<CICModelLadderonAdd>();
            set->Serialize(ar);
            m_model.GetAdditionalSets().push_back(std::move(set));
        }
        if (count > 0) {
            // The index is in the stream when there is at least one set. A value outside the list
            // means that no additional set is current: with two sets, 0 and 1 are kept and 2
            // becomes -1.
            int32_t current = 0;
            ar >> current;
            m_model.m_nCurrentLadderon = current >= 0 && current < count ? current : -1;
        }
    }
    // The file does not store the unit index itself; it follows from the draft's denomination, so
    // a value of 3 gives index 2. The draft must have been read before this.
    m_nUnitIndex = int32_t(std::round(m_draft.GetDenomination())) - 1;

    // Cleared before the version is tested, so a file before version 23 ends with no modules and
    // an empty bag.
    m_arModules.clear();
    m_bag = CICBag();
    if (V >= 23) {
        m_bag.Serialize(ar);
        int32_t count = 0;
        ar >> count;
        kv::CheckStoredCount(ar, count, 8);
        for (int32_t i = 0; i < count; ++i) {
            auto module = std::make_unique<CICAlgorithmModule>();
            module->CreateFields(m_algorithm.GetCatalogue());
            module->m_pDocument = this;
            // Modules exist from version 23 on, where the new layout and Unicode both hold, so
            // these are constants and not tests of the version.
            module->m_bNewLayout = 1;
            SetUnicode(*module, 1);
            module->Serialize(ar);
            m_arModules.push_back(std::move(module));
        }
    }
}

void CVuredaruzazDoc::WriteAlgorithm(CArchive& ar, int version)
{
    // A called algorithm being exported stands in for the document's own.
    CICAlgorithm& written = m_bCopyWriting && m_pCopiedAlgorithm != nullptr ? *m_pCopiedAlgorithm : m_algorithm;
    if (version > 14) {
        // Readers take the text kind from the layout version.
        const int kind = written.m_bNewLayout;
        written.m_bNewLayout = version > 17 ? 1 : 0;
        try {
            written.Serialize(ar);
        } catch (...) {
            written.m_bNewLayout = kind;
            throw;
        }
        written.m_bNewLayout = kind;
        return;
    }
    // Old readers know the template operator under its former id.
    CICAlgorithm old;
    old.CreateFields(m_algorithm.GetCatalogue());
    old.TakeCopyOf(written);
    old.m_bNewLayout = 0;
    SetUnicode(old, written.m_bStoreUnicode);
    old.ConvertOperatorsForVersion14();
    old.Serialize(ar);
}

void CVuredaruzazDoc::SerializeFormulas(CArchive& ar, int version)
{
    // Layouts up to 17 know the table's first seven fields only; the table
    // keeps all of them otherwise (its snapshots compare every field).
    m_formulas.m_bAllFields = version > 17 ? 1 : 0;
    try {
        m_formulas.Serialize(ar);
    } catch (...) {
        // The flag goes back to 1 on an exception as well; left at 0, the next snapshot would miss
        // the later fields and changes in them would go unseen.
        m_formulas.m_bAllFields = 1;
        throw;
    }
    m_formulas.m_bAllFields = 1;
}

// The option flags of the main set are mirrored in model flag bits 1 to 3.
// Grading by given sizes is not stored: the chosen trios it needs are not.
void CVuredaruzazDoc::CopyMainSetOptionsToModel()
{
    // Works in the direction opposite to CopyModelOptionsToMainSet: this one runs before the model
    // is written, the other after it is read. An option that is to survive a save has to be in
    // both.
    const CICModelLadderon& set = m_model.GetMainLadderon();
    m_model.SetAllowInvalidCombinations(set.GetAllowInvalidCombinations());
    m_model.SetAllowBeyondFigureBounds(set.GetAllowBeyondFigureBounds());
}

void CVuredaruzazDoc::CopyModelOptionsToMainSet()
{
    CICModelLadderon& set = m_model.GetMainLadderon();
    set.SetAllowInvalidCombinations(m_model.GetAllowInvalidCombinations());
    set.SetAllowBeyondFigureBounds(m_model.GetAllowBeyondFigureBounds());
    set.SetGradeByGivenSizes(m_model.GetGradeByGivenSizes());
}

// Writes the layout of m_nCurrentVersion and notes the places where blocks begin, which
// WriteStream enters afterwards. It leaves the model empty, so a caller who still needs the model
// must take the trios out before, as OnSaveDocument does.
void CVuredaruzazDoc::Store(CArchive& ar)
{
    const int W = m_nCurrentVersion;
    m_nStreamVersion = int16_t(W);
    const int unicode = W >= 19 ? 1 : 0;
    ar.Write("kvdem", 5);
    ar << int16_t(W);
    m_nBlockPos[0] = int32_t(StreamPos(ar));
    // Six zeros hold the place. WriteStream puts the block offsets over the first three, and Load
    // passes over all six.
    for (int i = 0; i < 6; ++i)
        ar << int32_t(0);
    auto text = [&](const QString& s) {
        if (unicode)
            ar.WriteStringW(s);
        else
            ar.WriteStringA(s);
    };
    m_nBlockPos[1] = int32_t(StreamPos(ar));
    ar << m_nHeaderValue1;
    text(m_strHeaderText);
    text(kv::StoredModulePassword(m_strPassword));
    ar << m_bReady;
    if (W >= 14)
        ar << m_nHeaderValue2;
    text(m_strDescription);
    text(m_strAuthor);
    ar << m_bLocked << m_nKeptValue;
    // The empty string and the two zeros after it fill places that Load reads and drops. Leaving
    // them out would shift all that follows.
    text(QString());
    ar << int32_t(0) << int32_t(0);
    m_nBlockPos[2] = int32_t(StreamPos(ar));
    if (W >= 13) {
        ar << int32_t(m_arHistory.size());
        for (const auto& entry : m_arHistory) {
            entry->m_bUnicode = unicode;
            ar.WriteObject(entry.get());
        }
    }
    if (W >= 17)
        ar << m_tCreated << m_tChanged << m_nKeptValue2;
    // The file carries no trios: running the algorithm rebuilds the model.
    // Its windows close first, having nothing left to show; a copy (the
    // autosave's) leaves them and the model as they are. The allow options
    // are the user's: they go into the stored flags, which reading copies
    // back into the set.
    if (!m_bCopyWriting)
        CloseViewFrames(QStringLiteral("CICModelView"));
    // The model is cleared before the options are copied, because clearing also drops its flags.
    // In the other order the user's choices would be missing from the file.
    m_model.Clear();
    CopyMainSetOptionsToModel();
    // Readers up to version 14 drop the model at this place, so an empty one is enough to keep the
    // blocks in step.
    if (W <= 14) {
        CICModel empty;
        empty.m_pEnvironment = m_model.m_pEnvironment;
        empty.m_bUnicode = unicode;
        empty.Serialize(ar);
    } else {
        // Layout 15 knows the model's archive of version 2, without the sets.
        m_model.m_bUnicode = unicode;
        // The archive version is changed for this one write and put back on both ways out, so a
        // failed save does not leave the model writing the old form.
        const uint16_t version = m_model.m_nWriteVersion;
        m_model.m_nWriteVersion = W == 15 ? 2 : version;
        try {
            m_model.Serialize(ar);
        } catch (...) {
            m_model.m_nWriteVersion = version;
            throw;
        }
        m_model.m_nWriteVersion = version;
    }
    if (W < 16)
        m_model.GetMainLadderon().Serialize(ar);
    CICLadderon& grading = m_model.GetMainLadderon().GetLadderon();
    grading.SetUnicode(1);
    grading.Serialize(ar);
    ar << int32_t(0) << int32_t(0);
    m_nBlockPos[3] = int32_t(StreamPos(ar));
    SetUnicode(m_algorithm, unicode);
    // When a called algorithm is written in place of the main one, WriteAlgorithm takes that
    // table, so it needs the text kind of this file as well.
    if (m_bCopyWriting && m_pCopiedAlgorithm != nullptr)
        SetUnicode(*m_pCopiedAlgorithm, unicode);
    WriteAlgorithm(ar, W);
    SetUnicode(m_formulas, unicode);
    SerializeFormulas(ar, W);
    SetUnicode(m_draft, unicode);
    m_draft.Serialize(ar);
    if (W < 16) {
        // Older readers know the model's documents as plain measurement
        // documents.
        std::vector<std::unique_ptr<CICMeasureReport>> documents;
        // The copies are kept until all are written. An archive that knows an object again by its
        // address could take a new copy for a freed one at the same place and write a back
        // reference, which Load refuses.
        for (int i = 0; i < m_model.GetDocumentCount(); ++i) {
            auto report = std::make_unique<CICMeasureReport>();
            report->CopyFrom(*m_model.GetDocument(i));
            SetUnicode(*report, unicode);
            documents.push_back(std::move(report));
        }
        ar << int32_t(documents.size());
        for (const auto& report : documents)
            ar.WriteObject(report.get());
    }
    if (W == 11) {
        ar << int32_t(0);
    } else {
        ar << int32_t(m_arCalled.size());
        for (const auto& called : m_arCalled) {
            called->m_bNewLayout = W > 17 ? 1 : 0;
            SetUnicode(*called, unicode);
            called->Serialize(ar);
            text(called->m_strName);
            text(called->m_strFolder);
            // Passwords go through this call and not directly into the file, for the called
            // algorithms as for the document itself.
            text(kv::StoredModulePassword(called->m_strPassword));
            ar << called->m_tModified << called->m_tCreated;
        }
    }
    ar << m_nFlags;
    if (W < 16) {
        const auto& sets = m_model.GetAdditionalSets();
        ar << int32_t(sets.size());
        for (const auto& set : sets)
            set->Serialize(ar);
        // The index is written when there are sets, matching Load, which reads it under the same
        // condition.
        if (!sets.empty())
            ar << int32_t(m_model.m_nCurrentLadderon);
    }
    if (W >= 23) {
        m_bag.Serialize(ar);
        ar << int32_t(m_arModules.size());
        for (const auto& module : m_arModules) {
            SetUnicode(*module, 1);
            module->Serialize(ar);
        }
    }
}

QByteArray CVuredaruzazDoc::WriteStream()
{
    QByteArray bytes;
    {
        // The inner block ends the archive before the bytes are changed below, so nothing it still
        // held can be written over them.
        CArchive ar(bytes);
        Serialize(ar);
        ar.Flush();
    }
    // The section offsets go over the first three reserved values.
    for (int i = 0; i < 3; ++i) {
        // Entry 0 is the start of the reserved block and is not stored. Entries 1 to 3 go to
        // offsets 7, 11 and 15, behind the five signature and two version bytes. The low byte
        // comes first: 300 is written as 2C 01 00 00.
        const int32_t value = m_nBlockPos[i + 1];
        for (int b = 0; b < 4; ++b)
            bytes[kReservedOffset + 4 * i + b] = char((uint32_t(value) >> (8 * b)) & 0xFF);
    }
    return bytes;
}

bool CVuredaruzazDoc::ReadStream(const QByteArray& bytes)
{
    // QBuffer wants a byte array it may change, which the const parameter is not.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // CUserException has its own handler before the general one, because whoever throws it has
    // already spoken to the user or was cancelled by him. Other exceptions are shown here, with a
    // general text when they bring none.
    try {
        CArchive ar(&buffer, CArchive::load);
        Serialize(ar);
    } catch (const CUserException&) {
        return false;   // already reported
    } catch (const CException& e) {
        QString message = e.GetErrorMessage();
        if (message.isEmpty())
            message = kv::LoadStr(IDS_CANNOT_OPEN);
        kv::MessageBox(message, kv::MsgOk | kv::MsgIconError);
        return false;
    }
    // Whatever layout the file had, the algorithm in memory works in the new one from here on.
    // Load set the flag from the version just for the reading.
    m_algorithm.m_bNewLayout = 1;
    if (!m_bCopyWriting) {
        RestoreMissingSizeSignSet();
        m_model.GetCurrentLadderon()->SetTriosFromModel(m_model);
    }
    return true;
}

// Builds the sample in a document of its own and returns the file as bytes, with nothing written
// to disk. An empty array means failure, either because the sample has no rows or because a
// calculation or the writing threw.
QByteArray CVuredaruzazDoc::SampleFileBytes(const QString& author)
{
    const kv::SampleAlgorithm sample = kv::ReadSampleSkirt();
    if (sample.rows.isEmpty())
        return QByteArray();
    CVuredaruzazDoc doc;
    doc.m_strAuthor = author;
    // Drafted in centimetres, as the set measures.
    doc.m_nUnitIndex = 2;
    doc.m_draft.SetDenomination(doc.m_nUnitIndex + 1);
    doc.m_interpreter.UpdateCalculatorUnits();
    kv::FillSampleSkirt(sample, doc.m_algorithm, doc.m_formulas, doc.m_model, static_cast<CICAlgorithmDocument*>(&doc));
    doc.SetDescription(sample.description);
    try {
        // The size-sign rows of the base figure above the formulas, all
        // with their values.
        CICModelLadderon& set = doc.m_model.GetMainLadderon();
        // The values are computed before InsertSizeSigns, which puts the rows into the formulas;
        // in the other order the rows would have no values to take.
        set.GetLadderon().CalcValuesForTrio(set.GetIndex(CICModelLadderon::baseSize),
                                            set.GetIndex(CICModelLadderon::baseHeight),
                                            set.GetIndex(CICModelLadderon::baseFullness), 0);
        doc.m_formulas.InsertSizeSigns();
        doc.AppendHistory(QStringLiteral("NewFile"), QString::number(CURRENT_VERSION));
        return doc.WriteStream();
    } catch (const CException&) {
        return QByteArray();
    }
}

void CVuredaruzazDoc::RestoreMissingSizeSignSet()
{
    const QString name = m_model.GetMainLadderon().m_strName;
    if (name.isEmpty() || CICModelLadderon::IsRuleTableName(name))
        return;
    // The set's grading tables came with the document, so they can stand in for the missing set
    // file. Without a table there is nothing to write.
    CICLadderon& grading = m_model.GetMainLadderon().GetLadderon();
    if (grading.GetTableCount() < 1)
        return;
    // The name comes from the file: it may only name a set inside the folder.
    const QString folder = QDir::fromNativeSeparators(CICModelLadderon::GetFolder());
    QString path;
    if (folder.isEmpty() || !kv::IsPlainNameInside(folder, name + QStringLiteral(".grd"), &path) || QFileInfo::exists(path))
        return;
    if (kv::MessageBox(kv::FormatStr(IDS_RESTORE_SET, name), kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes)
        return;
    try {
        grading.SaveToFile(path);
    } catch (const CException&) {
        // the set is offered again at the next open
    }
    kv::MessageBox(kv::FormatStr(IDS_SET_RESTORED, name), kv::MsgOk);
}

CVuredaruzazDoc::PendingRecord CVuredaruzazDoc::PrepareProductionRecord(const QString& path)
{
    // A record that is not wanted is the answer for copies, exports, files outside the algorithm
    // folder and a program without the dispatcher. WriteProductionRecord passes over it.
    PendingRecord record;
    const CICDocSettings& s = Settings();
    if (m_bCopyWriting || m_bExportMode || !s.saveInfoToDispatcher || !s.executeDispatcherSql)
        return record;
    // Only algorithms inside the algorithm folder have a record, named by
    // their path below it without the extension.
    QString name = QDir::cleanPath(LocalPath(path));
    // Takes off the extension and its dot: "/alg/dress/skirt.x" loses two characters. Without an
    // extension nothing is cut.
    name = name.left(name.size() - QFileInfo(name).suffix().size() - (QFileInfo(name).suffix().isEmpty() ? 0 : 1));
    const QString folder = QDir::cleanPath(LocalPath(s.algorithmPath));
    if (folder.isEmpty() || !name.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive))
        return record;
    record.wanted = true;
    // The cut is made before the separator, so the name begins with one: folder "/alg" and name
    // "/alg/dress/skirt" give "\dress\skirt". Backslashes are used on every platform, so the same
    // algorithm has the same record.
    record.name = QDir::toNativeSeparators(name.mid(folder.size())).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Set before the stream is written, so the file and the record carry the same time of change.
    m_tChanged = QDateTime::currentSecsSinceEpoch();
    m_model.m_strAuthor = m_strAuthor;
    m_model.m_nReadyForProduction = int16_t(m_bReady);
    try {
        m_model.MakeProductionRecord(record.name, &record.sql, &record.values);
    } catch (const CException& e) {
        // The error is kept and not shown yet: a record that cannot be made does not stop the
        // save. WriteProductionRecord reports it once the file is written.
        record.error = e.GetErrorMessage();
    }
    return record;
}

void CVuredaruzazDoc::WriteProductionRecord(const PendingRecord& record)
{
    if (!record.wanted)
        return;
    QString error = record.error;
    // An error from making the record and one from sending it end in the same message. A record
    // that already failed is not sent.
    if (error.isEmpty()) {
        try {
            Settings().executeDispatcherSql(record.sql, record.values);
            return;
        } catch (const CException& e) {
            error = e.GetErrorMessage();
        }
    }
    if (Settings().reportInfoToDispatcher)
        kv::MessageBox(kv::FormatStr(IDS_RECORD_NOT_SAVED, record.name) + QLatin1Char('\n') + error,
                       kv::MsgOk | kv::MsgIconWarning);
}

void CVuredaruzazDoc::SetDescription(const QString& text)
{
    if (text != m_strDescription) {
        m_strDescription = text;
        SetModifiedFlag();
    }
    // The model gets the text even if the document's own is unchanged, because the two may differ,
    // as after a read that filled the document's alone.
    m_model.m_strDescription = text;
}

int CVuredaruzazDoc::HasBarReference(const QString& text)
{
    // "12.5" and an empty text give 0, "a|b" gives 1, and "ab" gives 0 for lack of a bar.
    bool onlyNumber = true;
    for (QChar c : text)
        if (!QStringLiteral("-.1234567890").contains(c)) {
            onlyNumber = false;
            break;
        }
    return onlyNumber || !text.contains(QLatin1Char('|')) ? 0 : 1;
}

bool CVuredaruzazDoc::DeleteCalledAlgorithm(int index)
{
    if (index < 0 || index >= int(m_arCalled.size()))
        return false;
    m_arCalled.erase(m_arCalled.begin() + index);
    return true;
}

// Fills a new document from the wizard's answers: the size-sign set, the two first operators and a
// run of them. The path is taken as the document's name at the end; the file itself is not written
// here.
void CVuredaruzazDoc::InitFromWizard(const CICModelLadderon* set, const QString& sheetOperand,
                                     const QString& pointOperand, const QString& path)
{
    if (set != nullptr && !set->m_strName.isEmpty())
        UseSizeSignSet(*set);
    // The two rows go in front of the new algorithm's empty rows, which stay
    // to type the next operators into; a run stops before them.
    const int ids[2] = {1000, 1111};   // "Лист", the first point
    const QString operands[2] = {sheetOperand, pointOperand};
    for (int i = 0; i < 2; ++i) {
        // Inserting at row i pushes the empty rows down. From two empty rows comes first 1000 and
        // two empty ones, then 1000, 1111 and two empty ones. Append serves a table with no row at
        // that place.
        if (i < m_algorithm.GetNumRecords()) {
            m_algorithm.GotoRecord(i);
            m_algorithm.Insert();
        } else {
            m_algorithm.Append();
        }
        m_algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(ids[i]);
        m_algorithm.SetOperand(operands[i]);
        m_algorithm.Post();
    }
    m_algorithm.SetCurrentLine(0);
    RunAll();
    SetPathAndList(path);
}

void CVuredaruzazDoc::UseSizeSignSet(const CICModelLadderon& set)
{
    CICModelLadderon& main = m_model.GetMainLadderon();
    main.Assign(set);
    main.m_bOwnCopy = 0;
    // Loads the set from its file after the copy, so the values come from the file and not from
    // what the wizard happened to hold. If loading fails, the calculation is not tried, and both
    // failures end in the same exception with the set's name.
    const int loaded = main.LoadFromFile(1);
    if (!loaded
        || !main.GetLadderon().CalcValuesForTrio(main.GetIndex(CICModelLadderon::baseSize),
                                                 main.GetIndex(CICModelLadderon::baseHeight),
                                                 main.GetIndex(CICModelLadderon::baseFullness), 0))
        throw CICException(IDS_SET_RECALC_FAILED, main.m_strName);
    m_formulas.InsertSizeSigns();
}

void CVuredaruzazDoc::RecalculateAtBaseTrio()
{
    CICModelLadderon& set = m_model.GetMainLadderon();
    const int size = set.GetIndex(CICModelLadderon::baseSize);
    const int height = set.GetIndex(CICModelLadderon::baseHeight);
    const int fullness = set.GetIndex(CICModelLadderon::baseFullness);
    // Errors are shown and the open goes on: the values stay null.
    try {
        // When the set itself can be computed, the size-sign rows are replaced. Otherwise the
        // formulas get the three base indexes and are recalculated with the rows they already
        // have.
        if (set.GetLadderon().CalcValuesForTrio(size, height, fullness, 0)) {
            // The size-sign rows are written afresh from the graded set: a
            // document saved without them still computes its formulas.
            m_formulas.InsertSizeSigns();
        } else {
            m_formulas.SetTrioParams(size, height, fullness);
            m_formulas.RecalculateAll();
        }
    } catch (const CICCalcException& e) {
        kv::MessageBox(e.GetErrorMessage().left(1024), kv::MsgOk | kv::MsgIconWarning);
    } catch (const CException&) {
        kv::MessageBox(QStringLiteral("External error in RecalculateFormulas"), kv::MsgOk | kv::MsgIconWarning);
    }
}

// ---------------------------------------------------------------- snapshot

void CVuredaruzazDoc::SaveStateSnapshot(CICDocSnapshot& snapshot)
{
    // Cleared first because the lists below are appended to; a snapshot taken twice into the same
    // object would hold each row twice.
    snapshot.Clear();
    snapshot.taken = true;
    snapshot.keptValue = m_nKeptValue;
    snapshot.flags = m_nFlags;
    snapshot.locked = m_bLocked;
    snapshot.ready = m_bReady;
    snapshot.headerValue1 = m_nHeaderValue1;
    snapshot.password = m_strPassword;
    snapshot.description = m_strDescription;
    snapshot.algorithm = SnapshotStream(m_algorithm);
    snapshot.formulas = SnapshotStream(m_formulas);
    // Of the draft, the values of the standard variables alone count as state. The drawn objects
    // come from running the algorithm and are left out; the second bound covers a draft with fewer
    // rows.
    for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT && row < m_draft.GetNumRecords(); ++row)
        snapshot.standardValues.push_back(m_draft.GetStandardValue(row));
    for (int i = 0; i < m_model.GetDocumentCount(); ++i)
        snapshot.documents.push_back(SnapshotStream(*m_model.GetDocument(i)));
    for (const auto& called : m_arCalled)
        snapshot.called.push_back(SnapshotStream(*called));
}

bool CVuredaruzazDoc::IsStateUnchanged(const CICDocSnapshot& snapshot, bool ignoreNames) const
{
    // A snapshot never taken, or cleared, equals no state. OnNewDocument and OnSaveDocument use
    // this to make the model count as outdated.
    if (!snapshot.taken)
        return false;
    CICDocSnapshot now;
    // Taking a snapshot switches the text flags of the tables for a moment and puts them back, so
    // the document is unchanged afterwards although the call is not const.
    const_cast<CVuredaruzazDoc*>(this)->SaveStateSnapshot(now);
    // The save snapshot is known by its address, not by its content. A copy of it passed here
    // would be compared without the kept value.
    if (&snapshot == &m_saveSnapshot && now.keptValue != snapshot.keptValue)
        return false;
    if (now.flags != snapshot.flags || now.locked != snapshot.locked)
        return false;
    // For the model these texts and marks don't matter: with ignoreNames a new description or
    // ready mark leaves the built model up to date, while the save comparison still sees them.
    if (!ignoreNames && now.ready != snapshot.ready)
        return false;
    if (now.headerValue1 != snapshot.headerValue1 || now.password != snapshot.password)
        return false;
    if (!ignoreNames && now.description != snapshot.description)
        return false;
    if (now.algorithm != snapshot.algorithm || now.formulas != snapshot.formulas
        || now.standardValues != snapshot.standardValues || now.documents != snapshot.documents)
        return false;
    if (!Settings().compareCalledAlgorithms)
        return true;
    return now.called == snapshot.called;
}

bool CVuredaruzazDoc::IsStateUnchanged() const
{
    return IsStateUnchanged(m_saveSnapshot, false) && m_model.IsEqual(m_modelCopy);
}

void CVuredaruzazDoc::SetModifiedFlag(int modified)
{
    const int32_t before = m_bModified;
    m_bModified = modified != 0 ? 1 : 0;
    // The windows hear about real changes of the flag, so calling this repeatedly with the same
    // value costs nothing.
    if (m_bModified != before && m_pWindows != nullptr)
        m_pWindows->ModifiedChanged();
}

bool CVuredaruzazDoc::UpdateModifiedFlag()
{
    // Sets the flag but does not clear it. The cheap tests stand first, as HasUnsavedChanges may
    // write all tables into memory to compare them, and a running algorithm or a row being edited
    // would give a state halfway between two.
    if (!m_bModified && !m_bBusy && !m_interpreter.IsRunning() && !m_bModelBuilding
        && m_formulas.GetState() == dsBrowse && m_algorithm.GetState() == dsBrowse && HasUnsavedChanges())
        SetModifiedFlag();
    return m_bModified != 0;
}

bool CVuredaruzazDoc::HasUnsavedChanges() const
{
    // With a snapshot, the comparison alone decides, so an edit that was undone by hand counts as
    // no change. The flags serve documents that have not been saved or opened yet.
    if (m_saveSnapshot.taken)
        return !IsStateUnchanged();
    return m_bModified != 0 || m_algorithm.GetModified() != 0 || m_formulas.GetModified() != 0;
}

void CVuredaruzazDoc::CheckModelUpToDate()
{
    // The model snapshot and not the save snapshot is compared, so a document can have unsaved
    // changes and still an up-to-date model.
    m_model.m_bOutdated = IsStateUnchanged(m_modelSnapshot, true) ? 0 : 1;
}

void CVuredaruzazDoc::TakeSaveSnapshot()
{
    SaveStateSnapshot(m_saveSnapshot);
    // The sets as loaded: only whether their files are still there counts.
    m_modelCopy.CopyWithLoadedSets(m_model);
    // Both describe the same moment: the rows' stored forms are shared.
    if (!m_model.m_bOutdated)
        m_modelSnapshot = m_saveSnapshot;
}

// ---------------------------------------------------------------- open and save

bool CVuredaruzazDoc::InAlgorithmFolder(const QString& path) const
{
    const QString folder = Settings().algorithmPath;
    if (folder.isEmpty())
        return true;
    QString prefix = QDir::cleanPath(LocalPath(folder));
    // The closing slash keeps "/alg2/skirt" from passing as inside "/alg". Both paths are cleaned
    // first, so "/alg/../other/skirt" is compared as "/other/skirt" and is outside.
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QString full = QDir::cleanPath(LocalPath(path));
    return full.startsWith(prefix, Qt::CaseInsensitive);
}

bool CVuredaruzazDoc::OnNewDocument()
{
    m_strAuthor = Settings().userName;
    // A document made for an open that found too few bytes to read: the
    // rows as the constructor adds them, unlinked, so they carry no line.
    if (m_draft.GetNumRecords() == 0) {
        m_draft.SetInterpreter(nullptr);
        m_draft.AppendStandardVariables();
        m_draft.SetInterpreter(&m_interpreter);
    }
    // A new document counts as changed and its model as never built.
    m_saveSnapshot.Clear();
    m_modelSnapshot.Clear();
    RegisterOpenFile(QStringLiteral("New"));
    ClearHistory();
    AppendHistory(QStringLiteral("NewFile"), QString::number(m_nCurrentVersion));
    m_model.DeleteAdditionalSets();
    DeleteDraftTrios();
    m_bComparison = 0;
    m_bModelBuilding = 0;
    m_bAskToStop = 0;
    m_bStopRequested = 0;
    m_bIndividualModel = 0;
    // A negative setting means no preference and leaves the unit index as it is. ApplyUnits below
    // then carries the index into the draft and the calculator.
    if (Settings().newUnitIndex >= 0)
        m_nUnitIndex = Settings().newUnitIndex;
    m_nFlags = Settings().newFlags;
    m_nLastOperator = -1;
    ApplyUnits();
    m_draft.SetLineNamePrefix(QString());
    m_draft.SetPointNamePrefix(QString());
    // The list binds to a table with no current row by walking every row;
    // a new algorithm starts on its first row, where its cursor stands.
    if (m_algorithm.GetCurRecord() < 0 && m_algorithm.GetNumRecords() > 0)
        m_algorithm.GotoRecord(0);
    RefreshMaskCombos();
    return true;
}

bool CVuredaruzazDoc::OnOpenDocument(const QString& path)
{
    const QString local = LocalPath(path);
    // Size, permissions and times from the one look at the open file.
    kv::ReadOnlyFile file;
    if (!file.Open(local)) {
        kv::MessageBox(kv::LoadStr(IDS_CANNOT_OPEN), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    // Autosave copies are let through, since they lie in the temporary folder and recovery has to
    // open them from there.
    if (!Settings().readWriteAnyPath && !InAlgorithmFolder(path) && !path.endsWith(QLatin1String(".asalg"))) {
        kv::MessageBox(kv::LoadStr(IDS_FOLDER_LOCKED), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    if (!file.OwnerWritable()) {   // the read-only attribute
        kv::MessageBox(kv::LoadStr(IDS_READ_ONLY), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    QByteArray bytes;
    // The size is tested before anything is read, and the same limit is given to the read, which
    // covers a file that grows in between.
    if (file.Size() > MAX_FILE_BYTES || !file.ReadAll(bytes, MAX_FILE_BYTES)) {
        kv::MessageBox(kv::LoadStr(IDS_CANNOT_OPEN), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    file.Close();
    m_model.m_nModifyTime = file.ModifiedSecs();
    m_model.m_nCreateTime = file.BornSecs();
    const QFileInfo info(local);
    m_strPathName = path;
    if (!ReadStream(bytes))
        return false;
    // The model names the algorithm in its reports and inscriptions.
    m_model.m_strDescription = m_strDescription;
    m_model.m_strAuthor = m_strAuthor;
    m_algorithm.m_strName = path;
    m_algorithm.m_strFolder = FolderOf(path);
    // Reading leaves the record cursor on the last row read; a list opens
    // on the row the algorithm stands on, not on an empty row far below it.
    if (const int line = m_algorithm.GetCurrentLine(); line >= 0 && line < m_algorithm.GetNumRecords())
        m_algorithm.GotoRecord(line);
    m_model.SetName(info.completeBaseName());
    RecalculateAtBaseTrio();
    m_interpreter.UpdateCalculatorUnits();
    m_draft.ClearNamePrefixes();
    RefreshMaskCombos();
    // Taken after the recalculation, which rewrites the size-sign rows. Taken before it, a
    // document just opened would already count as changed.
    TakeSaveSnapshot();
    SetModifiedFlag(0);
    RegisterOpenFile(path);
    return true;
}

bool CVuredaruzazDoc::OnSaveDocument(const QString& path)
{
    // Done first, since the result is remembered below and handed back with the model if nothing
    // is saved.
    CheckModelUpToDate();
    if (!m_bCopyWriting) {
        // Asks just for the plain save command when nothing has changed, with No as the default
        // button. The "Save" history entry added before does not disturb this, because snapshots
        // leave the history out.
        if (m_bSaveCommand && !m_bExportMode && IsStateUnchanged()
            && kv::MessageBox(kv::LoadStr(IDS_NOT_CHANGED), kv::MsgYesNo | kv::MsgDefButton2) != kv::AnsYes)
            return false;
    } else if (!m_bModified && !HasUnsavedChanges()) {
        // A copy is written for every change, also one that marked
        // nothing (a cell typed into the operator list).
        return false;
    }
    // The record describes the model as built, before the save clears it.
    const PendingRecord record = PrepareProductionRecord(path);
    // The stored form leaves the model without trios and flags; a save that
    // writes nothing leaves it as it was built.
    const uint32_t flags = m_model.GetFlags();
    const int outdated = m_model.m_bOutdated;
    const int individual = m_model.m_bIndividual;
    // Moved out before WriteStream, because Store clears the model and the trios would be
    // destroyed with it. From here on, each way out that keeps the model must call keepModel.
    std::vector<std::unique_ptr<CICModelTrio>> trios = m_model.TakeTrios();
    // Runs at most once, as it moves the trios back. The flags are set one by one from the
    // remembered bits: a value of 10 is 2 + 8 and brings back invalid combinations and grading by
    // given sizes.
    const auto keepModel = [&] {
        for (auto& trio : trios)
            m_model.AddTrio(std::move(trio));
        m_model.SetFaceDown(flags & 1u);
        m_model.SetAllowInvalidCombinations(flags & 2u);
        m_model.SetAllowBeyondFigureBounds(flags & 4u);
        m_model.SetGradeByGivenSizes(flags & 8u);
        m_model.m_bOutdated = outdated;
        m_model.m_bIndividual = individual;
    };
    // The whole file is built in memory first, so an error while storing is met before the file on
    // the disk is opened for writing.
    QByteArray bytes;
    try {
        bytes = WriteStream();
    } catch (const CException& e) {
        keepModel();
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    // A save that breaks off keeps the old file and says so.
    if (!kv::WriteFileAtomically(LocalPath(path), [&](QIODevice& out) { out.write(bytes); })) {
        keepModel();
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_WRITE_FILE, path), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    // A copy of the document changes nothing of it: a timer's autosave
    // leaves the model built and shown, whatever the user is doing.
    if (m_bCopyWriting) {
        keepModel();
        return true;
    }
    // The views show nothing of the model after a save: it is rebuilt.
    m_model.m_bOutdated = 1;
    // A model without trios is up to date with no state of the document.
    m_modelSnapshot.Clear();
    if (!m_bExportMode) {
        m_algorithm.m_strName = path;
        m_algorithm.m_strFolder = FolderOf(path);
        // The model is already marked outdated at this point, so TakeSaveSnapshot renews the save
        // snapshot and leaves the model snapshot cleared.
        TakeSaveSnapshot();
        SetModifiedFlag(0);
        WriteProductionRecord(record);
    }
    return true;
}

// Checks whether the document may be written under the name and then writes it; an empty path
// means the present name. It returns false with the author and the path as they were.
bool CVuredaruzazDoc::DoSave(const QString& path)
{
    const QString name = path.isEmpty() ? m_strPathName : path;
    if (name.isEmpty())
        return false;
    // Another user may not write over the author's file but can save under a different name, where
    // he becomes the author.
    if (name == m_strPathName && Settings().userName != m_strAuthor) {
        kv::MessageBox(kv::FormatStr(IDS_NOT_AUTHOR, m_strAuthor), kv::MsgOk | kv::MsgIconWarning);
        return false;
    }
    // The lock holds if it was already there at the last open or save. The save that first stores
    // a newly set lock therefore still goes through.
    if (m_bLocked && m_saveSnapshot.locked && !m_bCopyWriting) {
        kv::MessageBox(kv::LoadStr(IDS_LOCKED), kv::MsgOk | kv::MsgIconWarning);
        return false;
    }
    if (!Settings().readWriteAnyPath && !m_bCopyWriting && !InAlgorithmFolder(name)) {
        kv::MessageBox(kv::LoadStr(IDS_FOLDER_LOCKED), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    // Under another name the author becomes the one saving, and stays who
    // he was when nothing is written.
    const QString author = m_strAuthor;
    if (name != m_strPathName && !m_bCopyWriting)
        m_strAuthor = Settings().userName;
    bool saved = false;
    try {
        saved = OnSaveDocument(name);
    } catch (...) {
        m_strAuthor = author;
        throw;
    }
    if (!saved) {
        m_strAuthor = author;
        return false;
    }
    SetPathAndList(name);
    return true;
}

void CVuredaruzazDoc::SetPathAndList(const QString& path)
{
    m_strPathName = path;
    if (!path.isEmpty() && Settings().addToRecentFiles)
        Settings().addToRecentFiles(path);
}

bool CVuredaruzazDoc::Save()
{
    m_bSaveCommand = 1;
    // Added before writing, so that the file contains the entry of its own save.
    AppendHistory(QStringLiteral("Save"), QString(), m_algorithm.m_strName);
    TrimmedHistory trimmed = TrimSaveHistory();
    // Nothing written: the history is as it was, the trimmed entries too.
    const auto restore = [this, &trimmed] {
        m_bSaveCommand = 0;
        m_arHistory.pop_back();
        for (auto& [place, entry] : trimmed)
            m_arHistory.insert(m_arHistory.begin() + std::ptrdiff_t(place), std::move(entry));
    };
    bool saved = false;
    try {
        saved = DoSave(QString());
    } catch (...) {
        restore();
        throw;
    }
    if (!saved) {
        restore();
        return false;
    }
    m_bSaveCommand = 0;
    DeleteAutosaveFile();
    return true;
}

bool CVuredaruzazDoc::SaveAs(const QString& path)
{
    m_bSaveCommand = 0;
    AppendHistory(QStringLiteral("SaveAs"), QFileInfo(LocalPath(path)).fileName(), m_strHeaderText);
    const QString oldPath = m_strPathName;
    if (!DoSave(path)) {
        m_strPathName = oldPath;
        m_arHistory.pop_back();
        return false;
    }
    // The old entry and its copy go while m_nAutosave still has the old number; registering then
    // picks a number for the new path.
    UnregisterOpenFile();
    RegisterOpenFile(path);
    return true;
}

void CVuredaruzazDoc::OnCloseDocument()
{
    m_draft.SetLineNamePrefix(QString());
    m_draft.SetPointNamePrefix(QString());
    // A normal close takes away both the list entry and the copy, so what remains in the list
    // belongs to documents that were not closed this way.
    UnregisterOpenFile();
    RefreshMaskCombos();
}

// ---------------------------------------------------------------- autosave

QString CVuredaruzazDoc::AutosavePath() const
{
    return QDir(LocalPath(Settings().tmpPath)).filePath(QString::number(m_nAutosave) + QStringLiteral(".asalg"));
}

void CVuredaruzazDoc::RegisterOpenFile(const QString& path)
{
    const QString tmp = QDir::cleanPath(LocalPath(Settings().tmpPath));
    if (!tmp.isEmpty() && QDir::cleanPath(LocalPath(FolderOf(path))) == tmp)
        return;   // opened from an autosave copy: recovery gives it its number
    const QStringList copies = AutosaveCopiesIn(tmp);
    // One more than the copies present, skipping numbers that a copy or
    // another open document already uses: two documents must never share
    // one copy file. The number is picked and entered in one step.
    const auto choose = [copies](const QStringList& taken) {
        // With copies 1 and 3 present the count suggests 3, which is in use, so 4 is taken, or 5
        // if another open document is listed under 4.
        int number = int(copies.size()) + 1;
        while (taken.contains(QString::number(number))
               || copies.contains(QString::number(number) + QStringLiteral(".asalg")))
            ++number;
        return QString::number(number);
    };
    // The entry matters for recovery only once a copy exists, and the
    // autosave puts it on the disk first: opening writes no file, and an
    // open closed again before the hive is written leaves it untouched.
    const kv::RegDeferWrite deferred;
    QString name;
    kv::RegStore::WriteStringUnderChosenName(kv::RegHive::CurrentUser, Settings().openFileListKey, choose, path, name);
    m_nAutosave = int32_t(name.toInt());
}

void CVuredaruzazDoc::UnregisterOpenFile()
{
    // Number 0 means that the document was never registered, so there is no entry and no copy to
    // remove.
    if (m_nAutosave == 0)
        return;
    const kv::RegDeferWrite deferred;
    kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, Settings().openFileListKey, QString::number(m_nAutosave));
    QFile::remove(AutosavePath());
}

void CVuredaruzazDoc::DeleteAutosaveFile()
{
    if (m_nAutosave != 0)
        QFile::remove(AutosavePath());
}

void CVuredaruzazDoc::AutoSave()
{
    // Nothing while the algorithm runs, a model is built (a save empties
    // the model) or a row of the algorithm or of the formulas is being
    // edited: a half-typed cell is not the user's text yet.
    if (m_nAutosave == 0 || m_bBusy || m_interpreter.IsRunning() || m_bModelBuilding
        || m_formulas.GetState() != dsBrowse || m_algorithm.GetState() != dsBrowse)
        return;
    // A document not saved yet has no path to be recovered under, so no copy is made for it.
    const QString path = m_strPathName.trimmed();
    if (path.isEmpty())
        return;
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, Settings().openFileListKey, QString::number(m_nAutosave),
                              path);
    // The list names the copy on the disk before the copy is written.
    kv::RegStore::Sync(kv::RegHive::CurrentUser);
    m_bCopyWriting = 1;
    // Resets the flag on every way out, an exception included. Left set, the next real save would
    // be treated as a copy and would skip the checks in DoSave.
    struct Off
    {
        int32_t& flag;
        ~Off() { flag = 0; }
    } off{m_bCopyWriting};
    // The result is not needed: an unchanged document gives false without writing, and a failed
    // write has shown its message.
    OnSaveDocument(AutosavePath());
}

void CVuredaruzazDoc::RestoreFromAutosave(int number, const QString& path)
{
    // RegisterOpenFile gives no number to a file opened from the temporary folder, so the copy's
    // own number is taken over. Later autosaves then write to the same copy, and a successful save
    // deletes it.
    m_nAutosave = number;
    SetPathAndList(path);
    m_algorithm.m_strName = path;
    m_algorithm.m_strFolder = FolderOf(path);
    SetModifiedFlag();
    // Only the rows count as changed: the lock read from the copy holds.
    m_saveSnapshot.algorithm.clear();
}

// ---------------------------------------------------------------- module files

namespace {

// Passes over or writes the model part of an algorithm file for code that needs the rest of it.
// Both methods must follow the version limits that Load and Store use for this part.
class DocModuleModelReader : public CICModuleModelReader
{
public:
    void SkipModelSection(CArchive& ar, int version) override
    {
        CICModel model;
        const int unicode = version >= 19 ? 1 : 0;
        if (version >= 11)
            model.GetMainLadderon().m_bOwnCopy = 1;   // no .grd file is loaded
        // Version 9 has the size-sign set alone here, version 12 the model, the set and the
        // grading, version 20 the model and the grading. All are read into a local model and
        // dropped. The two 32-bit values behind the grading are not read here.
        if (version >= 10) {
            model.m_bUnicode = unicode;
            model.Serialize(ar);
        }
        if (version < 16)
            model.GetMainLadderon().Serialize(ar);
        if (version >= 11) {
            CICLadderon& grading = model.GetMainLadderon().GetLadderon();
            grading.SetUnicode(1);
            grading.Serialize(ar);
        }
    }
    void WriteEmptyModelSection(CArchive& ar, int version) override
    {
        // A fresh model writes empty blocks in the same order and under the same limits as
        // SkipModelSection reads them, so what one writes the other can pass over.
        CICModel model;
        model.m_bUnicode = version >= 19 ? 1 : 0;
        if (version >= 10)
            model.Serialize(ar);
        if (version < 16)
            model.GetMainLadderon().Serialize(ar);
        if (version >= 11) {
            CICLadderon& grading = model.GetMainLadderon().GetLadderon();
            grading.SetUnicode(1);
            grading.Serialize(ar);
        }
    }
};

} // namespace

CICModuleModelReader* DocumentModuleModelReader()
{
    // One reader without state serves all callers. It belongs to this function, so callers must
    // not delete it.
    static DocModuleModelReader reader;
    return &reader;
}
