/*
 * Holds a garment model in memory and moves it to and from archives: trios with their pieces, the
 * grading sets they refer to and the measurement documents. CICModel::Serialize drives the work,
 * writing a version number first and then handing each part its own section, which the load side
 * takes up in the same order. Pieces are reached only through the shared adapter g_pieces, so
 * trios never depend on a concrete piece class. A set reference stores a name and base indexes,
 * and reads its tables from a rule table or a set file found by that name. Text encoding flags are
 * pushed down from the model before storing, because nested objects write their own strings.
 */
#include "model/model.h"

#include "model/measurereport.h"
#include "model/modelpieces.h"
#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

#include <QFile>
#include <algorithm>
#include <typeinfo>

KV_IMPLEMENT_SERIAL(CICModelTrio, CObject, 1)
KV_IMPLEMENT_SERIAL(CICModelLadderon, CObject, 1)
KV_IMPLEMENT_SERIAL(CICModel, CObject, 1)

namespace {

// The object is a function-local static, so it is built on the first call, even when that call
// comes from the initializer of g_pieces during program start.
const CICModelPieces* DefaultPieces()
{
    static const CICDetalModelPieces pieces;
    return &pieces;
}

// Adapter used by every trio in the program. SetModelPieces turns null into the default, so once
// this initializer has run the pointer is not null again.
const CICModelPieces* g_pieces = DefaultPieces();
CICModelLadderon::FolderSource g_folderSource;

// Both forms are read back with the same ReadString call, so the choice made here affects only how
// the text is written.
void WriteText(CArchive& ar, const QString& text, int unicode)
{
    if (unicode)
        ar.WriteStringW(text);
    else
        ar.WriteStringA(text);
}

// A count read from the archive: negative or larger than the bytes left
// (at least minBytes per element) is a damaged archive.
int ReadCount32(CArchive& ar, unsigned minBytes)
{
    int32_t n = 0;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
    // The product is taken in 64 bits: a count of 1,000,000,000 with minBytes 8 needs
    // 8,000,000,000 bytes, which would wrap in 32 bits. Checking here means a caller never sizes a
    // vector by a count the archive cannot fill.
    ar.CheckBytesLeft(uint64_t(n) * minBytes);
    return n;
}

} // namespace

// Null brings back the default adapter. The pointer is only borrowed, so the object must live as
// long as it is installed.
void SetModelPieces(const CICModelPieces* pieces)
{
    g_pieces = pieces ? pieces : DefaultPieces();
}

const CICModelPieces* GetModelPieces()
{
    return g_pieces;
}

// ---------------------------------------------------------------- trio

CICModelTrio::~CICModelTrio() = default;

// Takes ownership of the piece and makes this trio its owner. The owner is set while the pointer
// is still held, before the move empties it.
void CICModelTrio::AddDetal(std::unique_ptr<CObject> piece)
{
    if (g_pieces)
        g_pieces->SetOwnerTrio(piece.get(), this);
    m_arDetals.push_back(std::move(piece));
}

// An index outside the list throws. The returned pointer stays owned by the trio and ends with
// DeletePieces.
CObject* CICModelTrio::GetDetal(int i) const
{
    if (i < 0 || i >= GetDetalCount())
        throw CInvalidArgException();
    return m_arDetals[size_t(i)].get();
}

// Exact, case-sensitive match in list order. With two pieces of the same name only the first is
// found; no match gives null.
CObject* CICModelTrio::FindDetal(const QString& name) const
{
    if (!g_pieces)
        return nullptr;
    for (const auto& piece : m_arDetals)
        if (g_pieces->GetName(piece.get()) == name)
            return piece.get();
    return nullptr;
}

// Appends one array of n zeros. Its position in m_arValues is the j that SetValue and GetValue
// expect, so arrays must be added before they are written to.
void CICModelTrio::AddValuesArray(int n)
{
    if (n < 0)
        throw CInvalidArgException();
    m_arValues.emplace_back(size_t(n), 0.0);
}

// The element comes first and the array second: SetValue(2, 0, v) writes the third element of the
// first array. An index outside either range throws; arrays do not grow here.
void CICModelTrio::SetValue(int i, int j, double value)
{
    if (j < 0 || j >= int(m_arValues.size()) || i < 0 || i >= int(m_arValues[size_t(j)].size()))
        throw CInvalidArgException();
    m_arValues[size_t(j)][size_t(i)] = value;
}

// Reading outside the arrays gives 0.0 where SetValue would throw, so a caller cannot tell a
// missing value from a stored zero.
double CICModelTrio::GetValue(int i, int j) const
{
    if (j < 0 || j >= int(m_arValues.size()) || i < 0 || i >= int(m_arValues[size_t(j)].size()))
        return 0.0;
    return m_arValues[size_t(j)][size_t(i)];
}

// The value arrays go together with the pieces, while the size, height and fullness in m_TrioDef
// stay. Clear removes those as well.
void CICModelTrio::DeletePieces()
{
    m_arDetals.clear();
    m_arValues.clear();
}

void CICModelTrio::Clear()
{
    DeletePieces();
    m_TrioDef.Clear();
}

// Pieces are given the trio as owner, not the model, so they reach the model through the trio.
void CICModelTrio::SetOwner(CICModel* model)
{
    m_pOwner = model;
    if (g_pieces)
        for (auto& piece : m_arDetals)
            g_pieces->SetOwnerTrio(piece.get(), this);
}

// The source must be another object, since Clear runs before anything is read from it. Pieces are
// cloned through the adapter and AddDetal makes this trio their owner. The model pointer is taken
// from the source, so a copy meant for another model needs SetOwner afterwards, as
// CICModel::AddTrio does.
void CICModelTrio::CopyFrom(const CICModelTrio& other)
{
    Clear();
    m_nWriteVersion = other.m_nWriteVersion;
    m_nVersion = other.m_nVersion;
    m_pOwner = other.m_pOwner;
    m_TrioDef = other.m_TrioDef;
    for (const auto& piece : other.m_arDetals) {
        if (!g_pieces)
            throw CInvalidArgException();
        AddDetal(g_pieces->Copy(piece.get()));
    }
    m_arValues = other.m_arValues;
}

// Pieces are compared by position, so the same pieces in another order count as different. The
// value arrays and the version numbers have no part in the result.
bool CICModelTrio::IsEqual(const CICModelTrio& other) const
{
    if (!m_TrioDef.IsEqual(other.m_TrioDef) || m_arDetals.size() != other.m_arDetals.size())
        return false;
    for (size_t i = 0; i < m_arDetals.size(); ++i)
        if (!g_pieces || !g_pieces->IsEqual(m_arDetals[i].get(), other.m_arDetals[i].get()))
            return false;
    return true;
}

// The list is not cleared, so calls for several trios with one list gather the distinct classes of
// them all.
void CICModelTrio::CollectPieceClasses(QStringList& list) const
{
    if (!g_pieces)
        return;
    for (const auto& piece : m_arDetals) {
        const QString cls = g_pieces->GetClassName(piece.get());
        if (!list.contains(cls))
            list.append(cls);
    }
}

// The stream holds the version, the piece count and pieces, the trio definition and, from version
// 2, the value arrays. Both branches must keep this order.
void CICModelTrio::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nWriteVersion;
        ar << int32_t(m_arDetals.size());
        for (const auto& piece : m_arDetals) {
            // The encoding has to be set before WriteObject, because the piece is written within
            // that call.
            if (g_pieces)
                g_pieces->SetUnicode(piece.get(), m_bUnicode);
            ar.WriteObject(piece.get());
        }
        m_TrioDef.m_bUnicode = m_bUnicode;
        m_TrioDef.Serialize(ar);
        if (m_nWriteVersion >= 2) {
            ar << int32_t(m_arValues.size());
            for (const auto& values : m_arValues) {
                ar << int32_t(values.size());
                for (double v : values)
                    ar << v;
            }
        }
        return;
    }
    uint16_t version = 0;
    ar >> version;
    Clear();
    const int pieces = ReadCount32(ar, 1);
    for (int i = 0; i < pieces; ++i) {
        bool shared = false;
        CObject* piece = ar.ReadObject(nullptr, &shared);
        // The trio is the sole owner of its pieces. A piece the archive reports as shared would
        // end up with two owners and be deleted twice, so it is refused like a null one.
        if (piece == nullptr || shared)
            throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
        AddDetal(std::unique_ptr<CObject>(piece));
    }
    m_TrioDef.Serialize(ar);
    if (version >= 2) {
        // Every array begins with a 4-byte count and every value takes 8 bytes, hence the two
        // minimums. For a version 1 stream this part is skipped and m_arValues stays empty from
        // Clear.
        const int arrays = ReadCount32(ar, 4);
        for (int j = 0; j < arrays; ++j) {
            const int n = ReadCount32(ar, 8);
            std::vector<double> values(size_t(n), 0.0);
            for (double& v : values)
                ar >> v;
            m_arValues.push_back(std::move(values));
        }
    }
    // The version read is kept because CICModel::Serialize uses it as the write version: a trio
    // read as version 1 is stored as version 1 again, without value arrays.
    m_nVersion = version;
}

// ---------------------------------------------------------------- set reference

CICModelLadderon::~CICModelLadderon() = default;

// Hands a valid index back unchanged and throws otherwise, so it can stand directly inside a
// subscript.
int CICModelLadderon::Checked(int i)
{
    if (i < 0 || i >= numIndexes)
        throw CInvalidArgException();
    return i;
}

void CICModelLadderon::SetFolderSource(FolderSource source)
{
    g_folderSource = std::move(source);
}

// An installed folder source wins over the settings. With neither a source nor settings the folder
// is an empty string.
QString CICModelLadderon::GetFolder()
{
    if (g_folderSource)
        return g_folderSource();
    CICParamsCommon* params = GetAppParams();
    return params ? kv::LocalPath(params->m_strSizeSignPath) : QString();
}

void CICModelLadderon::Clear()
{
    m_bOwnCopy = 0;
    std::fill(std::begin(m_arIndex), std::end(m_arIndex), 0);
    m_strName.clear();
    m_Ladderon.Clear();
    m_arTrios.clear();
}

// Copies the reference, not the tables: m_Ladderon is emptied and read again by name. It therefore
// stays empty when the name is empty or the file cannot be opened.
void CICModelLadderon::Assign(const CICModelLadderon& other)
{
    m_nFlags = other.m_nFlags;
    m_bOwnCopy = other.m_bOwnCopy;
    m_strName = other.m_strName;
    std::copy(std::begin(other.m_arIndex), std::end(other.m_arIndex), m_arIndex);
    m_Ladderon.Clear();
    LoadFromFile(1);
}

// Takes over the set as the other object holds it in memory, where Assign would load it again. The
// trios are cloned one by one, so the two objects share none.
void CICModelLadderon::CopyFrom(const CICModelLadderon& other, bool otherIsCopy)
{
    m_bUnicode = other.m_bUnicode;
    m_nFlags = other.m_nFlags;
    m_bOwnCopy = other.m_bOwnCopy;
    m_strName = other.m_strName;
    std::copy(std::begin(other.m_arIndex), std::end(other.m_arIndex), m_arIndex);
    m_Ladderon.CopyFrom(other.m_Ladderon, otherIsCopy);
    m_arTrios.clear();
    for (const auto& trio : other.m_arTrios)
        m_arTrios.push_back(std::make_unique<CICTrio>(*trio));
}

// Orders by flags, then by name without regard to case, then by the first base index that differs:
// 1 against 3 gives -2. The contents of the loaded sets are not looked at.
int CICModelLadderon::Compare(const CICModelLadderon& other) const
{
    if (m_nFlags != other.m_nFlags)
        return m_nFlags < other.m_nFlags ? -1 : 1;
    if (const int c = QString::compare(m_strName, other.m_strName, Qt::CaseInsensitive))
        return c;
    for (int i = 0; i < numIndexes; ++i)
        if (m_arIndex[i] != other.m_arIndex[i])
            return m_arIndex[i] - other.m_arIndex[i];
    return 0;
}

void CICModelLadderon::GetBaseTrioValues(CICModelTrioDef& def) const
{
    def.Set(m_Ladderon.GetParam1Value(m_arIndex[baseSize]), m_Ladderon.GetParam2Value(m_arIndex[baseHeight]),
            m_Ladderon.GetParam3Value(m_arIndex[baseFullness]));
}

CICModelTrioDef CICModelLadderon::GetShownBaseTrio() const
{
    return CICModelTrioDef(m_Ladderon.GetSizes().value(m_arIndex[baseSize]),
                           m_Ladderon.GetHeights().value(m_arIndex[baseHeight]),
                           m_Ladderon.GetFullnesses().value(m_arIndex[baseFullness]));
}

// Builds one enabled entry per model trio in the model's order, so index i means the same trio in
// both lists until one of them changes.
void CICModelLadderon::SetTriosFromModel(const CICModel& model)
{
    m_arTrios.clear();
    for (int i = 0; i < model.GetTrioCount(); ++i) {
        auto trio = std::make_unique<CICTrio>();
        trio->SetTrioDef(model.GetTrio(i)->m_TrioDef);
        trio->m_bEnabled = 1;
        trio->m_nColor = 0xFFFFFF;
        m_arTrios.push_back(std::move(trio));
    }
}

bool CICModelLadderon::IsRuleTableName(const QString& name)
{
    return GetPathExtension(name).compare(QLatin1String(".rul"), Qt::CaseInsensitive) == 0;
}

int CICModelLadderon::LoadFromRuleTable()
{
    // Other names are never looked for as files of their own (relative to
    // the working folder, whose listing the case matching read).
    if (!IsRuleTableName(m_strName))
        return 0;
    QString path = m_strName;
    // A leading backslash marks a path below the import folder, so the folder is put straight in
    // front without another separator. Without settings the prefix is empty.
    if (path.startsWith(QLatin1Char('\\'))) {
        CICParamsCommon* params = GetAppParams();
        path = (params ? params->m_strImportPath : QString()) + path;
    }
    return m_Ladderon.ImportRuleTable(kv::LocalPath(path));
}

// On success the caller's file is open for reading and path holds its full name. On failure the
// user has already been told, so callers just stop.
bool CICModelLadderon::OpenSetFile(QFile& file, QString& path, int explicitLoad)
{
    // The name comes from a document: only a plain name inside the folder.
    const bool inside = kv::IsPlainNameInside(GetFolder(), m_strName + QStringLiteral(".grd"), &path);
    if (inside)
        file.setFileName(path);
    // The order matters: for a name outside the folder the file has been given no name, and the
    // short circuit keeps it from being opened.
    if (!inside || !file.open(QIODevice::ReadOnly)) {
        // The milder case needs both an implicit load and tables already in memory; an explicit
        // load always reports the set as missing.
        const unsigned id = (!explicitLoad && m_Ladderon.GetTableCount() > 0) ? IDS_SET_MISSING_OWN : IDS_SET_MISSING;
        kv::MessageBox(kv::FormatStr(id, m_strName), kv::MsgOk);
        return false;
    }
    return true;
}

void CICModelLadderon::AssignLoaded(const CICModelLadderon& other)
{
    // A rule table is imported again: the import decides what is said.
    if (IsRuleTableName(other.m_strName)) {
        Assign(other);
        return;
    }
    CopyFrom(other);
    if (m_strName.isEmpty())
        return;
    QString path;
    QFile file;
    // Nothing is read from the file. It is opened only so that a missing set gives the same
    // message as a real load, and it closes when the function returns.
    OpenSetFile(file, path, 1);
}

// Returns 1 when the set was read and 0 otherwise. An empty name means no set is chosen and gives
// 0 without a message.
int CICModelLadderon::LoadFromFile(int explicitLoad)
{
    if (m_strName.isEmpty())
        return 0;
    if (LoadFromRuleTable())
        return 1;
    QString path;
    QFile file;
    if (!OpenSetFile(file, path, explicitLoad))
        return 0;
    CArchive ar(&file, CArchive::load, path);
    // The signature stands in front of the data, so it must be consumed before Serialize reads the
    // set.
    CICLadderon::ReadFileSignature(ar);
    m_Ladderon.SetUnicode(1);
    m_Ladderon.Serialize(ar);
    return 1;
}

void CICModelLadderon::StoreBase(CArchive& ar)
{
    WriteText(ar, m_strName, m_bUnicode);
    for (int v : m_arIndex)
        ar << int32_t(v);
}

// Name and indexes are read into locals first, so an archive error part way leaves the members as
// they were.
void CICModelLadderon::LoadBase(CArchive& ar)
{
    QString name = ar.ReadString();
    int32_t index[numIndexes] = {};
    for (int32_t& v : index)
        ar >> v;
    m_strName = name;
    std::copy(std::begin(index), std::end(index), m_arIndex);
    // Only a set that is not an own copy is fetched by name. The flag is not part of this section,
    // so it must be right before the load starts.
    if (!m_bOwnCopy)
        LoadFromFile(0);
}

void CICModelLadderon::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreBase(ar);
    else
        LoadBase(ar);
}

// Adds its own version number and the correspondence name behind the base section. The tables are
// not stored; after reading they are loaded by that name.
void CICModelLadderonAdd::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreBase(ar);
        ar << uint16_t(1);
        WriteText(ar, m_strAccordanceName, m_bUnicode);
        return;
    }
    LoadBase(ar);
    uint16_t version = 0;
    ar >> version;
    m_strAccordanceName = ar.ReadString();
    LoadCorrespondence();
}

void CICModelLadderonAdd::AssignAdd(const CICModelLadderonAdd& other)
{
    Assign(other);
    m_strAccordanceName = other.m_strAccordanceName;
}

// The correspondence name decides first, then the base comparison. Zero therefore means that both
// the reference and the name agree.
int CICModelLadderonAdd::CompareAdd(const CICModelLadderonAdd& other) const
{
    if (const int c = QString::compare(m_strAccordanceName, other.m_strAccordanceName, Qt::CaseInsensitive))
        return c;
    return Compare(other);
}

// An empty name counts as success: the old tables are dropped and 1 is returned. Otherwise the
// result is that of the load.
int CICModelLadderonAdd::LoadCorrespondence()
{
    if (m_strAccordanceName.isEmpty()) {
        m_Accordance.ClearTables();
        return 1;
    }
    m_Accordance.SetName(m_strAccordanceName);
    return m_Accordance.Load();
}

// ---------------------------------------------------------------- model

CICModel::CICModel()
{
    // The static runs the installation once, when the first model is constructed; the comma
    // expression only supplies a value to initialize it with.
    static const bool labels = (InstallModelPieceLabels(), true);
    (void)labels;
}
CICModel::~CICModel() = default;

QStringList CICModel::DocumentNames()
{
    // Read each time: the settings sheet's OK changes the list while models
    // are open.
    QStringList names;
    if (const CICParamsCommon* params = GetAppParams())
        params->GetTableNames(names);
    return names;
}

CICModelTrio* CICModel::GetTrio(int i) const
{
    if (i < 0 || i >= GetTrioCount())
        throw CInvalidArgException();
    return m_arTrios[size_t(i)].get();
}

// Setting the owner here keeps every trio in the list pointing back to this model, also when it
// was copied from another one.
void CICModel::AddTrio(std::unique_ptr<CICModelTrio> trio)
{
    trio->SetOwner(this);
    m_arTrios.push_back(std::move(trio));
}

CICModelTrio* CICModel::FindTrio(const CICModelTrioDef& def) const
{
    for (const auto& trio : m_arTrios)
        if (trio->m_TrioDef.IsEqual(def))
            return trio.get();
    return nullptr;
}

bool CICModel::HasPieces() const
{
    return std::any_of(m_arTrios.begin(), m_arTrios.end(), [](const auto& t) { return t->GetDetalCount() > 0; });
}

// Resets flags and trios and marks the model as outdated. Grading sets and documents are left in
// place; Copy replaces the sets itself.
void CICModel::Clear()
{
    m_nFlags = 0;
    m_bOutdated = 1;
    m_bIndividual = 0;
    DeleteTrios();
}

// A negative index means the model's main set, and 0 upwards counts the additional sets. An index
// past their end throws.
CICModelLadderon* CICModel::GetCurrentLadderon()
{
    if (m_nCurrentLadderon < 0)
        return &m_Ladderon;
    if (m_nCurrentLadderon >= int(m_arLadderonAdd.size()))
        throw CInvalidArgException();
    return m_arLadderonAdd[size_t(m_nCurrentLadderon)].get();
}

const CICModelLadderon* CICModel::GetCurrentLadderon() const
{
    return const_cast<CICModel*>(this)->GetCurrentLadderon();
}

// The current index goes back to the main set together with the list, as it would otherwise point
// past the end.
void CICModel::DeleteAdditionalSets()
{
    m_arLadderonAdd.clear();
    m_nCurrentLadderon = -1;
}

CICMeasureReportWithRealValues* CICModel::GetDocument(int index) const
{
    if (index < 0 || index >= GetDocumentCount())
        throw CInvalidArgException();
    return m_arDocuments[size_t(index)].get();
}

// An index equal to the count is allowed and appends. The void pointer must really be a
// CICAlgorithmDocument, since the cast checks nothing. The raw pointer is taken before the move,
// which empties report; the model keeps ownership.
CICMeasureReportWithRealValues* CICModel::InsertDocument(int index, void* document)
{
    if (index < 0 || index > GetDocumentCount())
        throw CInvalidArgException();
    auto report = std::make_unique<CICMeasureReportWithRealValues>();
    report->m_pDocument = static_cast<CICAlgorithmDocument*>(document);
    report->m_pModel = this;
    CICMeasureReportWithRealValues* raw = report.get();
    m_arDocuments.insert(m_arDocuments.begin() + index, std::move(report));
    return raw;
}

CICMeasureReportWithRealValues* CICModel::AddDocument(void* document)
{
    return InsertDocument(GetDocumentCount(), document);
}

// Writes the documents into memory for LoadDocumentCopies. A document pointer cannot be stored, so
// bound records for each document whether it had one, in the same order.
QByteArray CICModel::StoreDocumentCopies(std::vector<bool>* bound)
{
    QByteArray bytes;
    {
        // The inner block ends the archive's life before bytes is returned, so nothing is left
        // waiting in it.
        CArchive ar(bytes);
        bound->clear();
        for (const auto& doc : m_arDocuments) {
            const int unicode = doc->m_bStoreUnicode;
            // Copies are written as Unicode whatever form the document normally uses, so no
            // characters are lost; the document's own setting is put back afterwards.
            doc->m_bStoreUnicode = 1;
            ar.WriteObject(doc.get());
            doc->m_bStoreUnicode = unicode;
            bound->push_back(doc->m_pDocument != nullptr);
        }
    }
    return bytes;
}

// The list bound must come from the call that made the bytes, because its length decides how many
// objects are read. With {true, false} the first document is tied to the given one and the second
// stays unbound.
void CICModel::LoadDocumentCopies(const QByteArray& bytes, const std::vector<bool>& bound, void* document)
{
    DeleteDocuments();
    CArchive ar(bytes, CArchive::load);
    for (const bool isBound : bound) {
        bool shared = false;
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICMeasureReportWithRealValues), &shared);
        if (object == nullptr || shared)
            throw CArchiveException(CArchiveException::badIndex);
        std::unique_ptr<CICMeasureReportWithRealValues> doc(static_cast<CICMeasureReportWithRealValues*>(object));
        doc->m_pModel = this;
        doc->m_pDocument = isBound ? static_cast<CICAlgorithmDocument*>(document) : nullptr;
        m_arDocuments.push_back(std::move(doc));
    }
}

// Gives the result of storing and loading the copies without the archive. It returns false, with
// this model unchanged, when the counts differ or a document is of a derived class, whose extra
// data would not be copied here.
bool CICModel::CopyDocumentCopies(const CICModel& other, const std::vector<bool>& bound, void* document,
                                  bool otherHoldsCopies)
{
    if (bound.size() != other.m_arDocuments.size())
        return false;
    for (const auto& doc : other.m_arDocuments)
        if (typeid(*doc) != typeid(CICMeasureReportWithRealValues))
            return false;
    std::vector<std::unique_ptr<CICMeasureReportWithRealValues>> copies;
    for (size_t i = 0; i < bound.size(); ++i) {
        const CICMeasureReportWithRealValues& from = *other.m_arDocuments[i];
        auto doc = std::make_unique<CICMeasureReportWithRealValues>();
        doc->CopyRecordsOf(from, otherHoldsCopies);
        // A copy holds a record: the one a load adds to an empty document
        // leaves it modified (told before the document is bound).
        if (otherHoldsCopies && from.GetModified())
            doc->SetModified();
        doc->SetName(from.GetName());
        doc->m_arTrios = from.m_arTrios;
        doc->m_pModel = this;
        doc->m_pDocument = bound[i] ? static_cast<CICAlgorithmDocument*>(document) : nullptr;
        copies.push_back(std::move(doc));
    }
    // The copies are complete before the swap, so an exception while making them leaves the old
    // documents in place. The old ones are destroyed when copies goes out of scope.
    m_arDocuments.swap(copies);
    return true;
}

// An existing first document is only tied to the given document and this model and keeps its name;
// the default name goes to a newly made one.
void CICModel::EnsureDefaultDocument(void* document)
{
    if (!m_arDocuments.empty()) {
        m_arDocuments.front()->m_pDocument = static_cast<CICAlgorithmDocument*>(document);
        m_arDocuments.front()->m_pModel = this;
        return;
    }
    AddDocument(document)->SetName(kv::LoadStr(CICMeasureReport::IDS_DEFAULT_NAME));
}

void CICModel::RemoveDocument(int index)
{
    // Called for its range check alone: a bad index throws here, before erase could get an invalid
    // iterator.
    GetDocument(index);
    m_arDocuments.erase(m_arDocuments.begin() + index);
}

// A filtered document reports 0 rows, however many records it holds.
int CICModel::GetDocumentRowCount(int index) const
{
    CICMeasureReportWithRealValues* doc = GetDocument(index);
    return doc->IsFiltered() ? 0 : doc->GetNumRecords();
}

void CICModel::CopyFrom(const CICModel& other)
{
    Copy(other, true);
}

void CICModel::CopyWithLoadedSets(const CICModel& other)
{
    Copy(other, false);
}

// Shared by both public copies; reloadSets decides whether sets are loaded by name again or taken
// from memory. The source must be another model, as Clear runs first. The main set becomes the
// current one, and the documents are not copied here.
void CICModel::Copy(const CICModel& other, bool reloadSets)
{
    Clear();
    if (reloadSets)
        m_Ladderon.Assign(other.m_Ladderon);
    else
        m_Ladderon.AssignLoaded(other.m_Ladderon);
    DeleteAdditionalSets();
    for (const auto& set : other.m_arLadderonAdd) {
        auto copy = std::make_unique<CICModelLadderonAdd>();
        if (reloadSets) {
            copy->AssignAdd(*set);
        } else {
            copy->AssignLoaded(*set);
            copy->m_strAccordanceName = set->m_strAccordanceName;
        }
        m_arLadderonAdd.push_back(std::move(copy));
    }
    m_pEnvironment = other.m_pEnvironment;
    m_bChanged = other.m_bChanged;
    m_strFileName = other.m_strFileName;
    m_strName = other.m_strName;
    m_strRemark = other.m_strRemark;
    m_bOutdated = other.m_bOutdated;
    m_bIndividual = other.m_bIndividual;
    m_BaseTrio = other.m_BaseTrio;
    for (const auto& trio : other.m_arTrios) {
        auto copy = std::make_unique<CICModelTrio>();
        // Copying comes before AddTrio on purpose: CopyFrom brings along the source's model
        // pointer, which AddTrio then replaces with this model.
        copy->CopyFrom(*trio);
        AddTrio(std::move(copy));
    }
}

// Sizes are compared before the loops, which index both lists alike. The model name, the changed
// flag and the documents have no part in the result.
bool CICModel::IsEqual(const CICModel& other) const
{
    if (m_Ladderon.Compare(other.m_Ladderon) != 0 || m_arLadderonAdd.size() != other.m_arLadderonAdd.size())
        return false;
    for (size_t i = 0; i < m_arLadderonAdd.size(); ++i)
        if (m_arLadderonAdd[i]->CompareAdd(*other.m_arLadderonAdd[i]) != 0)
            return false;
    if (m_pEnvironment != other.m_pEnvironment || m_strFileName != other.m_strFileName
        || m_strRemark != other.m_strRemark || m_bOutdated != other.m_bOutdated
        || m_bIndividual != other.m_bIndividual || !m_BaseTrio.IsEqual(other.m_BaseTrio)
        || m_arTrios.size() != other.m_arTrios.size())
        return false;
    for (size_t i = 0; i < m_arTrios.size(); ++i)
        if (!m_arTrios[i]->IsEqual(*other.m_arTrios[i]))
            return false;
    return m_GearKit.IsEqual(other.m_GearKit) != 0;
}

void CICModelTrio::RebuildDetalContours()
{
    if (g_pieces)
        for (int i = 0; i < GetDetalCount(); ++i)
            g_pieces->RebuildContours(GetDetal(i));
}

// Returns the number of trios, not the number of pieces rebuilt.
int CICModel::RebuildDetalContours()
{
    for (auto& trio : m_arTrios)
        trio->RebuildDetalContours();
    return GetTrioCount();
}

// Gathers distinct names in the order first met: trios with pieces A, B and B, C give A, B, C.
void CICModel::CollectPieceNames(QStringList& list) const
{
    list.clear();
    if (!g_pieces)
        return;
    for (const auto& trio : m_arTrios)
        for (int i = 0; i < trio->GetDetalCount(); ++i) {
            const QString name = g_pieces->GetName(trio->GetDetal(i));
            if (!list.contains(name))
                list.append(name);
        }
}

// The first trio sets both ends of each range and later ones widen them: size indexes 2, 5, 3 give
// 2 and 5. With no trios the six outputs are not written, so the caller must give them starting
// values.
void CICModel::GetIndexRangesOf(const CICLadderon& set, const std::vector<const CICTrio*>& trios, int* minS,
                                int* maxS, int* minH, int* maxH, int* minF, int* maxF)
{
    bool first = true;
    for (const CICTrio* trio : trios) {
        const int s = set.FindSize(trio->m_TrioDef.GetValue(0));
        const int h = set.FindHeight(trio->m_TrioDef.GetValue(1));
        const int f = set.FindFullness(trio->m_TrioDef.GetValue(2));
        if (first) {
            *minS = *maxS = s;
            *minH = *maxH = h;
            *minF = *maxF = f;
            first = false;
            continue;
        }
        *minS = std::min(*minS, s), *maxS = std::max(*maxS, s);
        *minH = std::min(*minH, h), *maxH = std::max(*maxH, h);
        *minF = std::min(*minF, f), *maxF = std::max(*maxF, f);
    }
}

// Only enabled trios count, measured against the current set. If none is enabled the outputs keep
// the caller's values.
void CICModel::GetIndexRanges(int* minS, int* maxS, int* minH, int* maxH, int* minF, int* maxF) const
{
    std::vector<const CICTrio*> trios;
    for (const auto& trio : m_arTrios)
        if (trio->m_bEnabled)
            trios.push_back(trio.get());
    GetIndexRangesOf(GetCurrentLadderon()->GetLadderon(), trios, minS, maxS, minH, maxH, minF, maxF);
}

// A document whose name is not in the settings takes the name listed at its position, with a
// message for each. With names A, B a document C at position 1 becomes B, while at position 2 it
// stays C.
void CICModel::RenameUnlistedDocument(CICMeasureReport& doc, int position)
{
    const QStringList& names = DocumentNames();
    if (!names.contains(doc.GetName()) && position < names.size()) {
        doc.SetName(names[position]);
        kv::MessageBoxId(IDS_DOCUMENT_NAMES_CHANGED);
    }
}

// Appends to m_arDocuments, so the caller must empty the list first. The position in the stream
// also serves as the position in the name list.
void CICModel::ReadDocuments(CArchive& ar)
{
    const int count = ReadCount32(ar, 1);
    for (int i = 0; i < count; ++i) {
        bool shared = false;
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICMeasureReportWithRealValues), &shared);
        if (object == nullptr || shared)
            throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
        std::unique_ptr<CICMeasureReportWithRealValues> doc(static_cast<CICMeasureReportWithRealValues*>(object));
        doc->m_pModel = this;
        RenameUnlistedDocument(*doc, i);
        m_arDocuments.push_back(std::move(doc));
    }
}

// The report stays with the caller; a new document with room for real values is added at the end
// of the list and filled from it.
void CICModel::AppendOldDocument(CICMeasureReport& report, int position, CICAlgorithmDocument* document)
{
    report.m_pModel = this;
    RenameUnlistedDocument(report, position);
    CICMeasureReportWithRealValues* doc = AddDocument(document);
    doc->CopyFrom(report);
}

// Version 2 adds the file name and flags, version 3 the sets, remark and documents, version 4 the
// gear kit. Any change to the order must be made in both branches.
void CICModel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint16_t version = m_nWriteVersion;
        for (auto& trio : m_arTrios) {
            trio->m_bUnicode = m_bUnicode;
            // Before version 3 trios are written as version 1, without value arrays; later each
            // keeps its own version.
            trio->m_nWriteVersion = version < 3 ? 1 : trio->m_nVersion;
        }
        m_Ladderon.m_bUnicode = m_bUnicode;
        for (auto& set : m_arLadderonAdd)
            set->m_bUnicode = m_bUnicode;
        for (auto& doc : m_arDocuments) {
            doc->m_bStoreUnicode = m_bUnicode;
        }
        ar << version;
        if (version >= 2) {
            WriteText(ar, m_strFileName, m_bUnicode);
            ar << m_nFlags;
        }
        ar << int32_t(m_bOutdated) << int32_t(m_bIndividual);
        ar << int32_t(m_arTrios.size());
        for (const auto& trio : m_arTrios)
            ar.WriteObject(trio.get());
        m_BaseTrio.m_bUnicode = m_bUnicode;
        m_BaseTrio.Serialize(ar);
        if (version >= 3) {
            m_Ladderon.Serialize(ar);
            WriteText(ar, m_strRemark, m_bUnicode);
            ar << int32_t(m_arLadderonAdd.size());
            for (const auto& set : m_arLadderonAdd)
                set->Serialize(ar);
            // The current index is written only when additional sets exist. The reader applies the
            // same condition; otherwise it would take the document count for the index.
            if (!m_arLadderonAdd.empty())
                ar << int32_t(m_nCurrentLadderon);
            ar << int32_t(m_arDocuments.size());
            for (const auto& doc : m_arDocuments)
                ar.WriteObject(doc.get());
        }
        if (version >= 4)
            m_GearKit.Serialize(ar);
        m_bChanged = 0;
        return;
    }
    // Read into the members as the framework does; a failure passes to the
    // document's reader, which reads into a fresh model and swaps.
    uint16_t version = 0;
    ar >> version;
    m_strFileName.clear();
    m_nFlags = 0;
    if (version >= 2) {
        m_strFileName = ar.ReadString();
        ar >> m_nFlags;
    }
    int32_t outdated = 0, individual = 0;
    ar >> outdated >> individual;
    m_bOutdated = outdated;
    m_bIndividual = individual;
    // AddTrio appends, so the old trios must be gone before the new ones are read.
    DeleteTrios();
    const int trios = ReadCount32(ar, 1);
    for (int i = 0; i < trios; ++i) {
        bool shared = false;
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICModelTrio), &shared);
        if (object == nullptr || shared)
            throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
        AddTrio(std::unique_ptr<CICModelTrio>(static_cast<CICModelTrio*>(object)));
    }
    m_BaseTrio.Serialize(ar);
    if (version >= 3) {
        m_Ladderon.Serialize(ar);
        m_strRemark = ar.ReadString();
        DeleteAdditionalSets();
        const int sets = ReadCount32(ar, 1);
        for (int i = 0; i < sets; ++i) {
            auto set = std::make_unique<CICModelLadderonAdd>();
            set->Serialize(ar);
            m_arLadderonAdd.push_back(std::move(set));
        }
        if (sets > 0) {
            int32_t current = -1;
            ar >> current;
            // With 2 sets an index of 1 is kept and 2 falls back to the main set, so
            // GetCurrentLadderon does not throw on a loaded model.
            m_nCurrentLadderon = current < sets ? current : -1;
        }
        DeleteDocuments();
        ReadDocuments(ar);
    }
    if (version >= 4)
        m_GearKit.Serialize(ar);
    m_nVersion = version;
    m_bChanged = 0;
}
