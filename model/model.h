#pragma once
// The graded model of one algorithm: one record per trio (size, height,
// fullness) with the pattern pieces built for it, the base trio, the
// size-sign set it is graded by (a reference to a ".grd" file) and its
// alternatives, the measurement documents and the accessories catalogue.

#include "model/ladderon.h"
#include "model/measurereport.h"
#include "model/modeltriodef.h"
#include "platform/cobject.h"
#include "settings/gearkit.h"
#include "settings/paramaccordance.h"

#include <QVariantList>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CICModel;
class QFile;
class CICMeasureReportWithRealValues;
class CICDataSet;
class CICDrawVector;
class CICEnvironment;

// What the model asks of its pattern pieces. The piece library (built
// below the model) installs the implementation; the model holds the pieces
// as archived objects of whatever class that library registers.
class CICModelPieces
{
public:
    virtual ~CICModelPieces() = default;
    virtual QString GetName(const CObject* piece) const = 0;
    virtual QString GetClassName(const CObject* piece) const = 0;
    virtual std::unique_ptr<CObject> Copy(const CObject* piece) const = 0;
    virtual bool IsEqual(const CObject* a, const CObject* b) const = 0;
    virtual void SetOwnerTrio(CObject* piece, class CICModelTrio* trio) const { (void)piece; (void)trio; }
    virtual void RebuildContours(CObject* piece) const { (void)piece; }
    virtual void SetUnicode(CObject* piece, int unicode) const { (void)piece; (void)unicode; }
    // Inscriptions.
    virtual int GetMainCount(const CObject* piece) const { (void)piece; return 0; }
    virtual int GetMirrorCount(const CObject* piece) const { (void)piece; return 0; }
    // Only a piece with an annotation or a base line is inscribed.
    virtual bool IsInscribed(const CObject* piece) const { (void)piece; return true; }
    virtual void SetInscription(CObject* piece, const QString& text) const { (void)piece; (void)text; }
    // The piece's "_SUBSTR(" macro over a text.
    virtual QString ExpandSubstr(const CObject* piece, const QString& text) const { (void)piece; return text; }
};
void SetModelPieces(const CICModelPieces* pieces);
const CICModelPieces* GetModelPieces();

class CICTrio : public CObject
{
public:
    CICTrio() = default;
    void SetTrioDef(const CICModelTrioDef& def) { m_TrioDef = def; }
    bool IsTrio(const CICModelTrioDef& def) const { return m_TrioDef.IsEqual(def); }

    int m_bEnabled = 0;
    uint32_t m_nColor = 0;
    CICModelTrioDef m_TrioDef;
};

class CICModelTrio : public CICTrio
{
    KV_DECLARE_SERIAL(CICModelTrio)
public:
    CICModelTrio() = default;
    ~CICModelTrio() override;
    CICModelTrio(const CICModelTrio&) = delete;
    CICModelTrio& operator=(const CICModelTrio&) = delete;

    void Serialize(CArchive& ar) override;

    int GetDetalCount() const { return int(m_arDetals.size()); }
    void AddDetal(std::unique_ptr<CObject> piece);
    CObject* GetDetal(int i) const;
    CObject* FindDetal(const QString& name) const;

    void AddValuesArray(int n);
    int GetValuesArrayCount() const { return int(m_arValues.size()); }
    void SetValue(int i, int j, double value);
    double GetValue(int i, int j) const;

    void DeletePieces();
    void Clear();
    void SetOwner(CICModel* model);
    CICModel* GetOwner() const { return m_pOwner; }
    void CopyFrom(const CICModelTrio& other);
    bool IsEqual(const CICModelTrio& other) const;
    void CollectPieceClasses(QStringList& list) const;
    // Every model piece takes its base segment from its annotation, else
    // its base line.
    void ResetBaseLines();
    // The outlines of the trio's pieces drawn again.
    void RebuildDetalContours();

    int m_bUnicode = 0;
    uint16_t m_nWriteVersion = 2;
    uint16_t m_nVersion = 2;
    // The model build's helper thread that made the trio (0: another
    // thread): its blocks are freed best on that thread.
    int m_nMadeBy = 0;

private:
    CICModel* m_pOwner = nullptr;
    std::vector<std::unique_ptr<CObject>> m_arDetals;
    std::vector<std::vector<double>> m_arValues;
};

// The reference of a model to a standard size-sign set.
class CICModelLadderon : public CObject
{
    KV_DECLARE_SERIAL(CICModelLadderon)
public:
    enum : unsigned { IDS_SET_MISSING = 5220, IDS_SET_MISSING_OWN = 7500 };
    enum Index { baseSize, minSize, maxSize, baseHeight, minHeight, maxHeight, baseFullness, minFullness,
                 maxFullness, numIndexes };

    CICModelLadderon() { m_Ladderon.Clear(); }   // no grading information yet
    ~CICModelLadderon() override;
    CICModelLadderon(const CICModelLadderon&) = delete;
    CICModelLadderon& operator=(const CICModelLadderon&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void Assign(const CICModelLadderon& other);
    // Everything of the other reference, its grading information as it
    // stands in memory (Assign reloads it from its file); otherIsCopy as
    // for CICLadderon::CopyFrom.
    void CopyFrom(const CICModelLadderon& other, bool otherIsCopy = false);
    // As Assign, with the grading information taken from memory: the file
    // is only looked for, and reported missing as a reload reports it.
    void AssignLoaded(const CICModelLadderon& other);
    virtual int Compare(const CICModelLadderon& other) const;

    void Clear();
    // The values at the three base indexes; an index outside its list is
    // an invalid argument.
    void GetBaseTrioValues(CICModelTrioDef& def) const;
    // The same for a dialog to show or offer: a set file changed since the
    // indexes were stored may have fewer values, and an index outside its
    // list gives an empty value.
    CICModelTrioDef GetShownBaseTrio() const;
    void SetTriosFromModel(const CICModel& model);
    // A reference to a rule table names it with its extension ".rul"; any
    // other name is a set of the size-sign folder.
    static bool IsRuleTableName(const QString& name);
    int LoadFromRuleTable();
    int LoadFromFile(int explicitLoad);
    // Opens the set's ".grd" file, or says it is missing.
    bool OpenSetFile(QFile& file, QString& path, int explicitLoad);

    // The folder of the ".grd" files (the settings' SizeSignPath unless a
    // source is installed).
    using FolderSource = std::function<QString()>;
    static void SetFolderSource(FolderSource source);
    static QString GetFolder();

    void SetAllowInvalidCombinations(int on) { SetFlag(1u, on); }
    int GetAllowInvalidCombinations() const { return (m_nFlags & 1u) ? 1 : 0; }
    void SetAllowBeyondFigureBounds(int on) { SetFlag(2u, on); }
    int GetAllowBeyondFigureBounds() const { return (m_nFlags & 2u) ? 1 : 0; }
    void SetGradeByGivenSizes(int on) { SetFlag(4u, on); }
    int GetGradeByGivenSizes() const { return (m_nFlags & 4u) ? 1 : 0; }

    int GetIndex(int i) const { return m_arIndex[Checked(i)]; }
    void SetIndex(int i, int value) { m_arIndex[Checked(i)] = value; }
    CICLadderon& GetLadderon() { return m_Ladderon; }
    const CICLadderon& GetLadderon() const { return m_Ladderon; }
    std::vector<std::unique_ptr<CICTrio>>& GetTrios() { return m_arTrios; }
    const std::vector<std::unique_ptr<CICTrio>>& GetTrios() const { return m_arTrios; }

    int m_bUnicode = 0;
    uint32_t m_nFlags = 0;
    int m_bOwnCopy = 0;
    QString m_strName;

protected:
    void SetFlag(uint32_t bit, int on) { m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit); }
    static int Checked(int i);
    void StoreBase(CArchive& ar);
    void LoadBase(CArchive& ar);

    int m_arIndex[numIndexes] = {};
    CICLadderon m_Ladderon;
    std::vector<std::unique_ptr<CICTrio>> m_arTrios;
};

// An additional (alternative) set with its correspondence tables.
class CICModelLadderonAdd : public CICModelLadderon
{
public:
    CICModelLadderonAdd() = default;
    void Serialize(CArchive& ar) override;
    virtual void AssignAdd(const CICModelLadderonAdd& other);
    virtual int CompareAdd(const CICModelLadderonAdd& other) const;
    int LoadCorrespondence();

    QString m_strAccordanceName;
    CICParamAccordance m_Accordance;
};

class CICModel : public CObject
{
    KV_DECLARE_SERIAL(CICModel)
public:
    enum : unsigned {
        IDS_DOCUMENT_NAMES_CHANGED = 3129,
        IDS_NOT_READY = 2236,
        IDS_OUTDATED = 2269,
        IDS_NO_BASE_PIECES = 7506,
    };

    CICModel();
    ~CICModel() override;
    CICModel(const CICModel&) = delete;
    CICModel& operator=(const CICModel&) = delete;

    void Serialize(CArchive& ar) override;

    // Trios.
    int GetTrioCount() const { return int(m_arTrios.size()); }
    CICModelTrio* GetTrio(int i) const;
    void AddTrio(std::unique_ptr<CICModelTrio> trio);
    CICModelTrio* FindTrio(const CICModelTrioDef& def) const;
    void DeleteTrios() { m_arTrios.clear(); }
    // The trios, this model left without any.
    std::vector<std::unique_ptr<CICModelTrio>> TakeTrios() { return std::exchange(m_arTrios, {}); }
    bool HasPieces() const;
    void Clear();
    void SetBaseTrio(const CICModelTrioDef& def) { m_BaseTrio = def; }
    const CICModelTrioDef& GetBaseTrio() const { return m_BaseTrio; }

    // Flags.
    void SetFaceDown(int on) { SetFlag(1u, on); }
    int IsFaceDown() const { return (m_nFlags & 1u) ? 1 : 0; }
    void SetAllowInvalidCombinations(int on) { SetFlag(2u, on); }
    int GetAllowInvalidCombinations() const { return (m_nFlags & 2u) ? 1 : 0; }
    void SetAllowBeyondFigureBounds(int on) { SetFlag(4u, on); }
    int GetAllowBeyondFigureBounds() const { return (m_nFlags & 4u) ? 1 : 0; }
    void SetGradeByGivenSizes(int on) { SetFlag(8u, on); }
    int GetGradeByGivenSizes() const { return (m_nFlags & 8u) ? 1 : 0; }
    uint32_t GetFlags() const { return m_nFlags; }

    // Sets.
    CICModelLadderon& GetMainLadderon() { return m_Ladderon; }
    const CICModelLadderon& GetMainLadderon() const { return m_Ladderon; }
    CICModelLadderon* GetCurrentLadderon();
    const CICModelLadderon* GetCurrentLadderon() const;
    std::vector<std::unique_ptr<CICModelLadderonAdd>>& GetAdditionalSets() { return m_arLadderonAdd; }
    void DeleteAdditionalSets();

    // Documents.
    int GetDocumentCount() const { return int(m_arDocuments.size()); }
    CICMeasureReportWithRealValues* GetDocument(int index) const;
    CICMeasureReportWithRealValues* AddDocument(void* document);
    CICMeasureReportWithRealValues* InsertDocument(int index, void* document);
    void EnsureDefaultDocument(void* document);
    void RemoveDocument(int index);
    void DeleteDocuments() { m_arDocuments.clear(); }
    // The measurement documents stored for copies, and which of them are
    // bound to an algorithm document.
    QByteArray StoreDocumentCopies(std::vector<bool>* bound);
    // This model's documents become copies of the ones stored, bound to
    // this model and, those bound before, to the algorithm document given.
    // Only reads the bytes: several models may load one store at once.
    void LoadDocumentCopies(const QByteArray& bytes, const std::vector<bool>& bound, void* document);
    // The same without the archive, from the other model's documents as
    // they stand, or (otherHoldsCopies) from copies made so and unchanged
    // since; false, nothing done, when one of them is of a kind of its own.
    // Only reads other: several models may copy it at once.
    bool CopyDocumentCopies(const CICModel& other, const std::vector<bool>& bound, void* document,
                            bool otherHoldsCopies);
    int GetDocumentRowCount(int index) const;
    // A measurement document of an old algorithm file, at its position
    // there: named as the settings name documents now, copied into a new
    // document with real values of the given algorithm document, appended.
    void AppendOldDocument(CICMeasureReport& report, int position, CICAlgorithmDocument* document);

    void CopyFrom(const CICModel& other);
    // As CopyFrom, the sets' grading information taken from memory.
    void CopyWithLoadedSets(const CICModel& other);
    bool IsEqual(const CICModel& other) const;
    int RebuildDetalContours();
    void CollectPieceNames(QStringList& list) const;
    void GetIndexRanges(int* minS, int* maxS, int* minH, int* maxH, int* minF, int* maxF) const;
    static void GetIndexRangesOf(const CICLadderon& set, const std::vector<const CICTrio*>& trios, int* minS,
                                 int* maxS, int* minH, int* maxH, int* minF, int* maxF);

    // The model as a marker file of the DOS version ("MODVERSION20010401"):
    // the grid of the set's sizes and heights, then every piece of the first
    // trio that has copies, in every trio of the grid. Refusals and success
    // are told in message boxes (false: refused, no file written); after
    // success the title goes into "model.hst" in the history folder. user:
    // the name in the file's header. No trios: CInvalidArgException.
    bool ExportDosModel(const QString& path, const QString& title, const QString& historyFolder,
                        const CICModelLadderon& set, const QString& user) const;

    // The production record: one call of the dispatcher's stored procedure,
    // its values bound. name: the algorithm's path below the algorithm
    // folder, no extension. The document's save runs it on the dispatcher
    // database.
    void MakeProductionRecord(const QString& name, QString* sql, QVariantList* params) const;

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }

    // Inscriptions of pieces: the template's placeholders for one piece
    // (and one trio when given); the values of one parameter over trios
    // that share the other two, in set order; the inscription of a piece
    // shared by several trios (templ: the draw parameters' template).
    QString ExpandPieceText(const CObject* piece, const CICModelTrioDef* trio, const QString& text) const;
    void CollectParamValues(const std::vector<const CICTrio*>& trios, int kind, QStringList& out, const QString& size,
                            const QString& height, const QString& fullness) const;
    void ComposeGroupText(CObject* piece, const std::vector<const CICTrio*>& trios, const QString& templ) const;

    // Piece geometry over the model pieces of the enabled trios.
    // The extent of every piece of that name moved by its placement origin
    // (y up: top above bottom); false, nothing written, when there is none.
    bool GetPieceBounds(const QString& name, double* left, double* right, double* top, double* bottom) const;
    // The model window's piece table, recreated: one row per piece name
    // (number, name, class, main and mirrored counts, warp, weft, mirrored
    // warp and weft in hundredths, alignment in the display units).
    void FillPieceTable(CICDataSet& table, int units) const;
    // The spline lines of every other trio's pieces take the node layout of
    // the same-named base-trio piece where contours and lines correspond;
    // CICException 7506 without a base trio.
    void MatchSplinesToBaseTrio();
    // Lays the pieces of one name over each other at their fixed point and
    // inscribes the widest from the template of the layer's drawing
    // parameters.
    void LayoutPieceNest(const QString& name, CICDrawVector* drawLayer);
    // The inscription template of a drawing layer (the default without one).
    static QString GetPieceTemplate(const CICDrawVector* drawLayer);

    CICGearKit m_GearKit;
    int16_t m_nReadyForProduction = 0;
    long long m_nModifyTime = 0;   // seconds since 1970 (local time of the file)
    long long m_nCreateTime = 0;
    int m_bUnicode = 0;
    QString m_strDescription;
    QString m_strAuthor;
    int m_nCurrentLadderon = -1;
    // The construction environment of the owning document (not owned);
    // every piece of the model's trios is handed it.
    CICEnvironment* m_pEnvironment = nullptr;
    uint16_t m_nWriteVersion = 4;
    uint16_t m_nVersion = 4;
    int m_bChanged = 0;
    QString m_strFileName;
    QString m_strRemark;
    int m_bOutdated = 1;
    int m_bIndividual = 0;
    // The settings' names of measurement documents ("Контрольные
    // измерения"): a document read under another name takes the one at its
    // position; a new document chooses among them.
    static QStringList DocumentNames();

private:
    void SetFlag(uint32_t bit, int on) { m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit); }
    void Copy(const CICModel& other, bool reloadSets);
    void ReadDocuments(CArchive& ar);
    // A document whose name the settings no longer list takes the name
    // at its position, with message 3129.
    static void RenameUnlistedDocument(CICMeasureReport& doc, int position);

    uint32_t m_nFlags = 0;
    QString m_strName;
    CICModelLadderon m_Ladderon;
    std::vector<std::unique_ptr<CICModelLadderonAdd>> m_arLadderonAdd;
    std::vector<std::unique_ptr<CICMeasureReportWithRealValues>> m_arDocuments;
    CICModelTrioDef m_BaseTrio;
    std::vector<std::unique_ptr<CICModelTrio>> m_arTrios;
};
