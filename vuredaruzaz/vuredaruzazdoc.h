#pragma once
// The construction program's document: one open algorithm with its model,
// formula table, main draft's standard variables, called algorithms,
// embedded modules, history log and header fields. It is stored as the
// ".cnstr" archive; autosave copies (".asalg") use the same stream.

#include "draft/draft.h"
#include "geometry/bag.h"
#include "geometry/black.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "model/model.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;
class CICOperatorDefinitions;

// The settings the document reads; the program fills them from its
// settings at start, tests set them directly.
struct CICDocSettings
{
    QString algorithmPath;          // AlgorithmPath; empty: every path
    QString tmpPath;                // TmpPath, the autosave folder
    int readWriteAnyPath = 1;       // ReadWriteAlgFromAnotherPath
    QString userName;               // the logged-in user
    CICOperatorDefinitions* catalogue = nullptr;   // the program's operators; null: an empty one
    QString openFileListKey = QStringLiteral("Software\\Kroveta\\325\\Devirevorav\\Open File List");
};

class CVuredaruzazDoc : public CObject, public CICInterpreterDocument
{
public:
    enum : unsigned {
        IDS_CANNOT_OPEN = 2022,
        IDS_READ_ONLY = 2021,
        IDS_FOLDER_LOCKED = 16790,
        IDS_NOT_AUTHOR = 3118,
        IDS_LOCKED = 3119,
        IDS_NOT_CHANGED = 3084,
        IDS_WRONG_PASSWORD = 10014,
    };
    static constexpr int CURRENT_VERSION = 23;
    static constexpr int MIN_WRITE_VERSION = 11;
    static constexpr int KEPT_SAVE_ENTRIES = 10;
    // Larger files are refused unread: no algorithm comes near this size.
    static constexpr qint64 MAX_FILE_BYTES = qint64(256) << 20;

    CVuredaruzazDoc();
    ~CVuredaruzazDoc() override;
    CVuredaruzazDoc(const CVuredaruzazDoc&) = delete;
    CVuredaruzazDoc& operator=(const CVuredaruzazDoc&) = delete;

    static CICDocSettings& Settings();

    // The stream of the file; the caller sets the section offsets after a
    // store (WriteStream does both).
    void Serialize(CArchive& ar) override;
    // The whole stream of the current version in memory, offsets in place.
    QByteArray WriteStream();
    // Reads a whole file image into a fresh document state; false (this
    // document unchanged) with the message shown when it is refused.
    bool ReadStream(const QByteArray& bytes);

    // Framework operations.
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // path empty: the document's own path.
    bool DoSave(const QString& path);
    // The plain Save command: "Save" entry, prune, DoSave, delete the copy.
    bool Save();
    bool SaveAs(const QString& path);
    void OnCloseDocument();

    // Autosave and recovery.
    void RegisterOpenFile(const QString& path);
    void UnregisterOpenFile();
    void AutoSave();
    void DeleteAutosaveFile();
    void RestoreFromAutosave(int number, const QString& path);
    QString AutosavePath() const;
    // Set by the shell while the interpreter runs or a formula row is edited.
    bool m_bBusy = false;

    // History.
    void AppendHistory(const QString& action, const QString& detail, const QString& note);
    void ClearHistory() { m_arHistory.clear(); }
    void TrimSaveHistory();
    void FillHistoryRecord(CICBlack* entry);

    // State snapshot (what a save compares against).
    void TakeSaveSnapshot();
    bool IsStateUnchanged() const;

    // CICAlgorithmDocument.
    int IsQuiet() const override { return m_bCopyWriting; }
    void SetModifiedFlag(int modified = 1) override { m_bModified = modified; }
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return m_strDescription; }
    void SetDesignation(const QString& designation) override { m_strDescription = designation; }

    bool IsModified() const { return m_bModified != 0; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }

    // Header fields (stored).
    std::vector<std::unique_ptr<CICBlack>> m_arHistory;
    int32_t m_nUnitIndex = 0;
    int32_t m_bReadyAtLoad = 0;
    int32_t m_bReady = 0;
    QString m_strAuthor;
    int32_t m_nAutosave = 0;
    int32_t m_bCopyWriting = 0;
    int32_t m_bLocked = 0;
    QString m_strDescription;
    QString m_strPassword;
    QString m_strHeaderText;
    int32_t m_nHeaderValue2 = 0;
    int32_t m_nHeaderValue1 = 0;
    int16_t m_nCurrentVersion = CURRENT_VERSION;
    int16_t m_nVersionRead = 0;
    QString m_strStoredPassword;
    int32_t m_nKeptValue = 0;
    long long m_tCreated = 0;
    long long m_tChanged = 0;
    int32_t m_nKeptValue2 = 0;
    int32_t m_nFlags = 0;
    int32_t m_bSaveCommand = 0;
    int32_t m_bExportMode = 0;
    int32_t m_nBlockPos[4] = {};

    CICModel m_model;
    CICAlgorithm m_algorithm;
    CICFormulas m_formulas;
    CICDraft m_draft;
    std::vector<std::unique_ptr<CICAlgorithm>> m_arCalled;
    std::vector<std::unique_ptr<CICAlgorithmModule>> m_arModules;
    CICBag m_bag;
    // Runs the algorithm over the main draft; bound at construction.
    CICInterpretator m_interpreter;
    // Runs the whole algorithm again from its first row (F5 after a reset).
    void RunAll();

private:
    void Load(CArchive& ar);
    void Store(CArchive& ar);
    void WriteAlgorithm(CArchive& ar, int version);
    bool InAlgorithmFolder(const QString& path) const;
    QString FileTitle() const;

    QString m_strPathName;
    int32_t m_bModified = 0;
    int32_t m_bLockedAtSave = 0;   // the save snapshot's lock flag
    // The save snapshot: the stored stream of the state last read or written,
    // made with the current version.
    QByteArray m_snapshot;
};
