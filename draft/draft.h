#pragma once
// The draft: the result of running an algorithm, a data set with one record
// per named object (points, lines, variables, signs, pictures, sheets,
// pieces). Rows 0 to 8 are the standard variables, the only rows stored.
// Names are found through the data set's string index on "Name".

#include "draft/draftlink.h"
#include "draft/draftobject.h"
#include "draft/recordpointermap.h"
#include "draft/sheet.h"
#include "settings/nametemplet.h"
#include "tabulon/dataset.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CICFieldPClass;
class CICFieldRecordRef;
class CICDetalDraft;
class CICDrawVector;
class CICDetalModel;
class CICDraftTrio;

// Message ids of the name rules.
enum : unsigned {
    IDS_DRAFT_OBJECT_EXISTS = 5008,       // "Геометрический объект уже существует."
    IDS_DRAFT_NAME_BAD_CHAR = 16815,
    IDS_DRAFT_NAME_DIGITS_ONLY = 16988,
    IDS_DRAFT_NAME_NO_LETTER = 17009,
};

// A trio's size, height and fullness as the numbers its copies in a
// comparison draft are named with (NAME_SIZE_HEIGHT_FULLNESS).
struct CICTrioNumbers
{
    int size = 0;
    int height = 0;
    int fullness = 0;
    bool operator==(const CICTrioNumbers&) const = default;
};

// One standard variable as the initial-variable table gives it.
struct CICStandardVariable
{
    QString name;
    QString comment;
    double value = 0.0;
};

class CICDraft : public CICDataSet
{
    KV_DECLARE_SERIAL(CICDraft)
public:
    enum Column {
        COL_N = 0,
        COL_NAME = 1,
        COL_OBJECT = 2,
        COL_COLOR = 3,
        COL_SHEET = 4,
        COL_TYPE = 5,
        COL_INFO = 6,
        COL_PARENT = 7,
        COL_NOP = 8,
        COL_SURFACE = 9,
    };
    enum StandardRow {
        ROW_CALCULATOR_STEP = 0,
        ROW_SPLAIN_PARAM_STEP = 1,
        ROW_ARCH_STEP = 2,
        ROW_SEGMENT_STEP = 3,
        ROW_DISTANCE_STEP = 4,
        ROW_NEAR_DISTANCE = 5,
        ROW_SPLAIN_ADD_STEP = 6,
        ROW_DENOMINATION = 7,
        ROW_SPLAIN_ANGLE_DIST = 8,
        STANDARD_VARIABLE_COUNT = 9,
    };
    static constexpr uint16_t m_nCurDraftVersion = 2;

    CICDraft();
    ~CICDraft() override;

    // Columns, undo on, string index on "Name".
    void CreateFields();
    // The nine standard variables (on an empty draft).
    void AppendStandardVariables();
    // The initial-variable table: the settings' one when the program has
    // it, else the built-in nine.
    static std::vector<CICStandardVariable> GetInitVars();

    // Stores rows 0..8, the version word and the name template. Loading
    // reads into a fresh draft and takes its rows only when the whole
    // archive was read; otherwise the exception passes and this draft is
    // unchanged.
    void Serialize(CArchive& ar) override;

    // The interpreter working on the draft (not owned).
    void SetInterpreter(CICDraftInterpreterLink* link) { m_pInterpreter = link; }
    CICDraftInterpreterLink* GetInterpreter() const { return m_pInterpreter; }
    void* GetOwnerDocument() const;

    // Standard variables: value of row 0..8 (0 when the row is missing).
    double GetCalculatorStep() const { return GetStandardValue(ROW_CALCULATOR_STEP); }
    double GetSplainParamStep() const { return GetStandardValue(ROW_SPLAIN_PARAM_STEP); }
    double GetArchStep() const { return GetStandardValue(ROW_ARCH_STEP); }
    double GetSegmentStep() const { return GetStandardValue(ROW_SEGMENT_STEP); }
    double GetDistanceStep() const { return GetStandardValue(ROW_DISTANCE_STEP); }
    double GetNearDistance() const { return GetStandardValue(ROW_NEAR_DISTANCE); }
    double GetSplainAddStep() const { return GetStandardValue(ROW_SPLAIN_ADD_STEP); }
    double GetDenomination() const { return GetStandardValue(ROW_DENOMINATION); }
    double GetSplainAngleDist() const { return GetStandardValue(ROW_SPLAIN_ANGLE_DIST); }
    void SetCalculatorStep(double v) { SetStandardValue(ROW_CALCULATOR_STEP, v); }
    void SetSplainParamStep(double v) { SetStandardValue(ROW_SPLAIN_PARAM_STEP, v); }
    void SetArchStep(double v) { SetStandardValue(ROW_ARCH_STEP, v); }
    void SetSegmentStep(double v) { SetStandardValue(ROW_SEGMENT_STEP, v); }
    void SetDistanceStep(double v) { SetStandardValue(ROW_DISTANCE_STEP, v); }
    void SetNearDistance(double v) { SetStandardValue(ROW_NEAR_DISTANCE, v); }
    void SetSplainAddStep(double v) { SetStandardValue(ROW_SPLAIN_ADD_STEP, v); }
    void SetDenomination(double v) { SetStandardValue(ROW_DENOMINATION, v); }
    void SetSplainAngleDist(double v) { SetStandardValue(ROW_SPLAIN_ANGLE_DIST, v); }
    double GetStandardValue(int row) const;
    // Writes the value directly: no edit state, undo or message.
    void SetStandardValue(int row, double value);
    // The variable of a standard row (null when missing).
    CICDraftVariable* GetStandardVariable(int row) const;
    // Column 2 of rows 0..8 of a variable table.
    void ExportStandardValues(CICDataSet* table);
    void ImportStandardValues(CICDataSet* table);
    QString GetPointNamePrefix() const;
    QString GetLineNamePrefix() const;
    int SetPointNamePrefix(const QString& text);
    int SetLineNamePrefix(const QString& text);
    // Both prefixes emptied as the two setters do, for a draft no view shows
    // yet: each row is stamped and registered as a post would, without the
    // edit copy and the undo steps.
    void ClearNamePrefixes();

    // Rows and records.
    CICDraftObject* GetObjectAt(int row) const;
    CICDraftObject* GetObjectOf(const BYTE* record) const;
    CICDraftObject* GetCurrentObject() const;
    QString GetNameAt(int row) const;
    int GetNopAt(int row) const;
    CICSheet* GetSheetOfRow(int row) const;
    void SetCurrentName(const QString& name);
    void SetRecordSheet(CICSheet* sheet);
    int CountObjectsOfClass(const CRuntimeClass* cls) const;
    int HasObjectOfClass(const CRuntimeClass* cls) const;
    CICDraftObject* GetNthObjectOfClass(int n, const CRuntimeClass* cls) const;
    CICDraftObject* FindSignOrDetalFor(const CICDraftObject* object) const;
    // Rows of all pieces in model order: by order number, equal numbers
    // and unnumbered pieces in row order, unnumbered last.
    void GetDetalRowsInOrder(std::vector<int>& rows) const;
    void CollectDetalsOnSheet(std::vector<CICDraftObject*>& detals, const CICSheet* sheet) const;
    void CommentAllRecords();
    void UncommentAllRecords();
    void UncommentRecordsOfStep(int row);
    void ReleaseNamesOfStep(int row);
    int RenameInAlgorithm(int row, const QString& newName);

    // Whether the record is in the draft now (O(1) for a record whose row
    // is known, or that was posted or found here before; tag: see
    // CICDraftRecordRef).
    bool HoldsRecord(const BYTE* record, int& rowHint) const;
    // The row the record was last seen at, unchecked (-1 when never seen).
    int RowHintOf(const BYTE* record) const;
    uint64_t GetRecordTag(const BYTE* record);
    bool HasRecordTag(const BYTE* record, uint64_t tag) const;

    // Lookup by name: own draft, base draft, then "?|A;B|" segments. Moves
    // the current record of the data set searched.
    CICDraftObject* FindObject(const QString& name);
    CICSheet* FindSheetByName(const QString& name) const;
    CICDraftGeomObject* NewTemporarySegment();
    void ClearTemporaryObjects();
    int GetTemporaryObjectCount() const { return int(m_arTemporary.size()); }

    void SetBaseDraft(CICDraft* base) { m_pBaseDraft = base; }
    CICDraft* GetBaseDraft() const { return m_pBaseDraft; }
    void RecreateBaseDraft();

    // Names.
    void CheckObjectName(const QString& name);
    void CheckNameNotDigitsOnly(const QString& name);
    void MakeNameUnique(QString& name);
    // 5008 when an object of the draft already has the name.
    void CheckNameFree(const QString& name);
    void MakeDerivedName(QString& name, const QString& pattern, const QString& baseName, int index,
                         const CRuntimeClass* cls);
    void MakeNumberedDerivedName(QString& name, const QString& pattern, const QString& baseName, int index,
                                 const CRuntimeClass* cls);
    void MakeDerivedNameFromCurrent(QString& name, const QString& pattern, int index);
    QString NewPointName(int allowDefault);
    QString NewLineName(int allowDefault);
    CICNameTemplet& GetNameTemplet() { return m_nameTemplet; }

    // Adding records. Each posts the new record and leaves it current.
    int AddGeomObject(const CICGeomObject* geom, const QString& name, BYTE* parent = nullptr);
    void AddDraftObject(CICDraftObject* object, const QString& name, int check);
    void InsertDraftObjectAfterStandard(CICDraftObject* object, const QString& name, int check);
    void AddDetal(CICDraftObject* detal, const QString& name);
    void AddSheet(CICSheet* sheet, const QString& name);
    void AddVariable(const QString& name, double value, const QString& comment, const QString* formula = nullptr);
    // 1 (and nothing done) without a base draft, else 0.
    int AppendToBaseDraft(const CICGeomObject* geom, const QString& name);
    // Copy of the current object in the append state; the caller posts.
    void CopyCurrentObject(const QString& pattern, int index);
    BYTE* GetOrMirrorCopyRecord(BYTE* record, const QString& pattern, int& counter, CICDraftRecordArray& copied,
                                const CICGeomSegment* axis, int firstNewRow);

    // Sheets.
    CICSheet* GetSheetAt(int i) const;
    int GetSheetCount() const { return int(m_arSheets.size()); }
    CICSheet* GetCurrentSheet() const;
    int GetCurrentSheetIndex() const { return m_nCurrentSheet; }
    CICSheet* GetSheetObject(BYTE* record) const;
    void SetCurrentSheet(const CICSheet* sheet);
    int ShowSheetTab(const CICSheet* sheet);
    void ClearSheetList();
    void RemoveLastSheet();
    void SetSheetRect(const CICSheetRect& rect, CICSheet* sheet);

    void SetSurfaceRecord(BYTE* record) { m_surfaceRecord = CICDraftRecordRef(this, record); }
    BYTE* GetSurfaceRecord() const { return m_surfaceRecord.Get(); }
    void SetDetalRefresh(int on) { m_bDetalRefresh = on; }

    // Composite edits and searches (draftediting.cpp).
    void CopyDetal(CICDetalDraft* source, const QString& name, const QString& pattern, double dx, double dy,
                   double angle, const CICGeomPoint* centre, BYTE* deleteRecord);
    void UnfoldDetal(CICDetalDraft* source, int foldEnd, const QString& pattern, int foldStart);
    // Cut i runs from starts[i] to ends[i]; its openings, end types and
    // name pattern are open1/open2[i], types1/types2[i] and patterns[i];
    // extendCut lengthens the cuts of contours without both cut ends.
    void SpreadDetal(CICDetalDraft* source, const std::vector<CICDraftObject*>& starts,
                     const std::vector<CICDraftObject*>& ends, const std::vector<double>& open1,
                     const std::vector<double>& open2, const std::vector<int>& types1,
                     const std::vector<int>& types2, const QStringList& patterns, int extendCut);
    void SplitLineAtPoint(CICDraftObject* line, const CICGeomPoint* point, const QString& name1,
                          const QString& name2);
    int ScaleCurrentObject(double kx, double ky);
    void ScaleSheet(CICSheet* sheet, double kx, double ky);
    int ConvertArcToSplain(BYTE* record);
    void ConvertDetalArcsToSplains(CICDetalDraft* piece);
    // The trio's values size, height and fullness name the copies; each
    // copy's step number is the trio's row it was copied from.
    void MergeFrom(CICDraftTrio& trio, int size, int height, int fullness);
    // The trio's objects copied in (MergeFrom), named with the trio's own
    // numbers; with a definition, only when the trio is of it. The records
    // added.
    int CopyTrioObjects(CICDraftTrio& trio, const CICTrioNumbers* definition = nullptr);
    // Every copy of the trio's objects (a trio may be copied more than once)
    // moved so that the trio's point named like the given point meets it.
    void AlignTrioCopies(CICDraftTrio& trio, CICDraftObject* point, int size, int height, int fullness);
    static int HasPrefix(const QString& text, const QString& prefix);
    static QString ReplaceNamePrefix(const QString& oldPrefix, const QString& newPrefix, const QString& name);
    void CollectRowObjects(std::vector<CICDraftObject*>& objects, int row);
    // The nearest object of the kinds of flags (0x1 points, 0x10 lines,
    // 0x20 pieces, 0x200 signs by their anchor, 0x400 pictures by their
    // origin) on the sheet of that index or on none (any object for an
    // index outside the list), then in the base draft. With the option
    // "Левой кнопкой мыши указывать и точки, и линии" the point bit takes
    // points and lines, a line's distance counting double, points only in
    // pick mode 8 and lines only in 9 to 11, and the line bit alone none;
    // the pick mode is the active master's unless the caller gives it.
    CICDraftObject* FindNearestObject(const CICGeomPoint& point, int flags, int sheetIndex, CICGeomPoint* out,
                                      double* distance, int pickMode = -1);
    // Nearest 3D object on the sheet in window distance through the
    // view's projection (flags 0x40 points, 0x80 lines, 0x100 surfaces;
    // plane points and lines count where they lie on a surface).
    CICDraftObject* FindNearestSpatialObject(const CICGeomPoint& windowPoint, int flags, int sheetIndex,
                                             CICGeomPoint* out, CICDrawVector* projection,
                                             double* distance = nullptr);
    CICDraftObject* FindNearestObjectToTwoPoints(const CICGeomPoint& p1, const CICGeomPoint& p2, int flags,
                                                 int sheetIndex, CICGeomPoint* out);
    // objects holds the reference object first.
    void CollectObjectsNear(const CICGeomPoint& point, double radius, int flags, int sheetIndex,
                            std::vector<CICDraftObject*>& objects);
    void SplitLineAtVertex(CICDraftObject* spline, int node, const QString& name1, const QString& name2,
                           int deleteFlag);
    // A model piece as a draft piece over new named objects
    // (draftfrommodel.cpp); the counters number the plain-prefix names.
    void CreateDetalVariant(CICDetalModel& piece, QString pointPrefix, QString linePrefix, int& pointCounter,
                            int& lineCounter, int closing, int naming);

    // Column texts.
    QString GetTypeText(BYTE* record);
    QString GetInfoShowText(BYTE* record);

    // Told each time another record becomes current, by the grid or by a
    // lookup alike; a list that shows the draft through a filter learns so
    // that a record it leaves out became current. One list at a time.
    void SetCurrentRecordWatcher(std::function<void()> watcher) { m_currentRecordWatcher = std::move(watcher); }

    // Hooks of the data set.
    void OnChangeRecord() override;
    void BeforeEdit() override;
    void BeforeDelete() override;
    void BeforePost(eDSState pending) override;
    void AfterPost(eDSState posted) override;
    int CanSortByClickFixRowInDbGrid() override;

private:
    void AddRecordRefField(const QString& name, eICFieldKind kind);
    void AddTextField(const QString& name, unsigned label, int width, QString (CICDraft::*text)(BYTE*));
    CICFieldPClass* ObjectField() const;
    // The source piece's record takes the new piece (the old one goes).
    void ReplacePiece(CICDetalDraft* source, std::unique_ptr<CICDetalDraft> piece);
    CICField* NameField() const;
    CICFieldRecordRef* RefField(int column) const;
    int LocateName(const QString& name);
    CICDraftObject* FindTemporarySegment(const QString& name);
    // Appends a record holding the object under the name (steps 2 to 6 of
    // every Add); row < 0 appends, else inserts there.
    void StoreNewRecord(CICDraftObject* object, const QString& name, BYTE* parent, bool ownSheet, int row);
    void CheckNameIfBlocked(const QString& name, bool detal);
    void DeriveName(QString& name, const QString& pattern, const QString& baseName, int index,
                    const CRuntimeClass* cls, bool numbered);
    void SetPrefixComment(int row, const QString& text, int& result);
    void ApplyRecordColour();
    // Before a line's edit is posted: the line parameters of the pieces that
    // run along it, as an undo step of their own, for the post refreshes
    // them in place; undone, they are put back.
    void KeepPieceLineParams(const CICGeomLine* line);
    void RestorePieceLineParams(int hint, BYTE* data);
    void SendToDraftViews(unsigned message, int lParam);
    void SendToTabViews(unsigned message, int lParam);
    // Drops the tags of records no longer in the draft (called when the
    // undo history is gone, so no record can come back).
    void PruneRecordTags();
    // The post files the new record's row and tag; in a large draft the
    // slot is far from the cache.
    void PrefetchRecordSlot(const BYTE* record) const { m_records.Prefetch(record); }
    // Forgets the tag of a block that now holds a new record.
    void ForgetRecordTag(const BYTE* record)
    {
        if (RecordEntry* entry = m_records.Find(record))
            entry->tag = 0;
        m_pFreshRecord = record;
    }
    void LoadInto(CArchive& ar, int documentVersion);
    void TakeRecordsFrom(CICDraft& loaded);

    int32_t m_nCurrentSheet = -1;
    CICDraft* m_pBaseDraft = nullptr;
    std::vector<CICDraftRecordRef> m_arSheets;
    CICDraftRecordRef m_surfaceRecord;
    CICDraftInterpreterLink* m_pInterpreter = nullptr;
    std::vector<std::unique_ptr<CICDraftGeomObject>> m_arTemporary;
    int m_bDetalRefresh = 1;
    CICNameTemplet m_nameTemplet;
    // One entry per record block the draft has seen: the tag its handles
    // carry (0: none given yet) and the row it was last seen at. A record
    // costs one slot, made when its object gets its handle. Every look
    // checks the row, so an entry out of date (rows moved, a block reused)
    // only costs a walk. A tag goes when its block takes a new record;
    // tags given before the last prune hold only for the records in the
    // draft then (pruned), so a prune touches only those.
    struct RecordEntry
    {
        uint64_t tag = 0;
        int32_t row = -1;
        uint32_t pruned = 0;   // the prune that found the record in the draft
    };
    bool TagHolds(const RecordEntry& entry) const
    {
        return entry.tag != 0 && (entry.tag > m_nTagFloor || entry.pruned == m_nPrunes);
    }
    mutable CICRecordPointerMap<RecordEntry> m_records;
    uint64_t m_nTagFloor = 0;
    uint32_t m_nPrunes = 0;
    uint64_t m_nNextTag = 0;
    // The block whose old tag the draft's own Add operations dropped.
    const BYTE* m_pFreshRecord = nullptr;
    // The record of a posted insert, between BeforePost and AfterPost.
    const BYTE* m_pPostedRecord = nullptr;
    std::function<void()> m_currentRecordWatcher;
    void LearnAllRows() const;
};

// 1 while the Ctrl key is held down (the masters ask).
int IsCtrlKeyDown();

// A trio's own draft: columns and standard variables made at construction.
class CICDraftTrio
{
public:
    CICDraftTrio();
    int m_bEnabled = 0;
    uint32_t m_nColour = 0;
    CICTrioNumbers m_numbers;
    CICDraft m_draft;
};
