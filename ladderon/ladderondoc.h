#pragma once
// The one document of the size-sign set editor: a standard size-sign set
// (".grd"), its file name and title, the save rule that protects a set made
// by another user, and the table and row commands. The size-sign rows are
// the editing copy of the current grading table; the view's edits reach the
// table only through CommitEdits.

#include "model/ladderon.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CICDataSet;
class CICDosSizeSign;
class CICTrio;

// What the document asks of its view.
class CLadderonDocView
{
public:
    virtual ~CLadderonDocView() = default;
    // The view's nine range choices and the table name into the current
    // table, then the rows into its entries.
    virtual void CommitToTable() = 0;
    // Refill every control from the set.
    virtual void OnUpdate() = 0;
};

// What the document asks of the program: the logged-in user and the set
// file dialog.
class CLadderonDocHost
{
public:
    virtual ~CLadderonDocHost() = default;
    virtual QString UserName() const = 0;
    // The save dialog in the size-sign folder, pre-filled with name and
    // titled by the string titleId; false on Cancel, else name holds the
    // chosen path.
    virtual bool PromptSaveFileName(QString& name, unsigned titleId) = 0;
    // A file just opened or saved goes to the top of the recent files.
    virtual void AddToRecentFileList(const QString& path) { (void)path; }
};

// The choices of the averaging dialog.
struct CLadderonAverage
{
    int table1 = -1;
    int table2 = -1;
    int fullness1 = 0;
    int fullness2 = 0;
    double factor = 0.5;
    double divisor = 0.0;
};

class CLadderonDoc
{
public:
    enum : unsigned {
        IDS_DOC_STRING = 128,          // "Типовой набор размерных признаков"
        IDS_SIZE = 104,
        IDS_HEIGHT = 105,
        IDS_FULLNESS = 106,
        IDS_SAVE = 61441,
        IDS_SAVE_AS = 61444,
        IDS_UNTITLED = 61443,
        IDS_FOREIGN_SET = 3057,
        IDS_ONE_TABLE = 3063,
        IDS_AVERAGE_NAME = 3061,
        IDS_FILE_NOT_FOUND = 7529,
        IDS_CANNOT_OPEN_FOR_READING = 2142,
    };
    // The name the averaging command is offered to.
    static QString AveragingUser() { return QStringLiteral("Стандарт"); }

    explicit CLadderonDoc(CLadderonDocHost* host = nullptr);
    ~CLadderonDoc();
    CLadderonDoc(const CLadderonDoc&) = delete;
    CLadderonDoc& operator=(const CLadderonDoc&) = delete;

    void SetHost(CLadderonDocHost* host) { m_pHost = host; }
    CICLadderon& GetSet() { return m_set; }
    const CICLadderon& GetSet() const { return m_set; }

    // ---- file name, title, modified state
    const QString& GetPathName() const { return m_strPathName; }
    // The path and the title (the file name without folder and extension).
    void SetPathName(const QString& path);
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    // Set by the properties dialog; also true when the set differs from
    // what was last opened, made new or saved (view edits committed first).
    bool IsModified();
    void SetModifiedFlag(bool modified = true);

    // ---- views
    void AddView(CLadderonDocView* view);
    void RemoveView(CLadderonDocView* view);
    void UpdateAllViews();
    // The first view's commit; without a view the rows alone go into the
    // current table.
    void CommitEdits();

    // ---- new, open, save
    // A new set: parameters "Размер", "Рост", "Полнота" with the value "0",
    // 20 empty rows, one table. (The program then opens the properties.)
    bool OnNewDocument();
    // Reads a ".grd" file into the set. A file that cannot be opened, a
    // wrong tag or a damaged archive is reported and leaves the set, the
    // file name and the title as they were: false.
    bool OnOpenDocument(const QString& path);
    // The ".grd" container: the tag ("grd0002" written; "grd0001" also
    // read, anything else refused with "Invalid SizeSign file version!" and
    // a silent exception) and the set's archive with UTF-16 texts. Writing
    // commits the view's edits first.
    void Serialize(CArchive& ar);
    // Save (replace) and save a copy (not replace); an empty path asks for
    // one. The author rule: saving over the set's own file is refused
    // (3057) unless the set is the logged-in user's or has no author.
    bool DoSave(const QString& path, bool replace = true);
    // Writes the set with the editor's tag; true when written (errors are
    // reported). A failed save leaves the old file as it was.
    bool OnSaveDocument(const QString& path);

    // ---- table commands (the update rules are the Can... functions)
    bool CanNextTable() const;
    bool CanPrevTable() const;
    bool CanDeleteTable() const { return m_set.GetTableCount() > 1; }
    void NextTable();
    void LastTable();
    void PrevTable();
    void FirstTable();
    // After a choice in the table list: commit and make it current.
    void ChooseTable(int index);
    // 3063 as a CICException when the set has a single table.
    void CheckManyTables() const;
    void AddTable();
    void InsertTable();
    void DeleteTable();
    void ReloadTable();
    // Commits, then the rows with a designation take the source table's
    // entries moved to the current table's base indexes. The views are not
    // updated: the bound grid shows the rows.
    void MakeFromTable(int source);

    // ---- row commands on the current row of the size-sign table
    bool CanMoveRowDown() const;
    bool CanMoveRowUp() const;
    bool CanCopyAll() const;
    void InsertRow();
    void AppendRow();
    void DeleteRow();
    void MoveRowDown();
    void MoveRowUp();
    void CopyAllToClipboard();

    // ---- service commands
    // Cyrillic to Latin in the names, designations, parameter names and
    // table names.
    void Transliterate();
    // Every row's value and increments times 100.
    void ScaleBy100();
    // The averaging after its dialog: a new table before the current one.
    // False (nothing done) when a table is not chosen.
    bool CanAverage() const;
    bool Average(const CLadderonAverage& choice);
    // The read-only preview table: names, designations and one column of
    // calculated values per trio ("48:170:2"). The current table is the
    // one of the last trio that fell into a table.
    std::unique_ptr<CICDataSet> BuildGradingPreview(const std::vector<CICTrio*>& trios, int flags);
    // The picture of the set in PicturePath (".jpg", else ".bmp"); when
    // neither exists an empty ".jpg" is made. Empty after message 7529.
    QString PreparePicture(const QString& pictureFolder) const;
    // The DOS-set import: the set rebuilt from every record of the chosen
    // name, then the save question under that name.
    void ImportDosSet(const std::vector<CICDosSizeSign>& records, const QString& name, double factor);
    // The set rebuilt, without the save question.
    void RebuildFromDosRecords(const std::vector<CICDosSizeSign>& records, const QString& name, double factor);

    // The line of table i in the table lists: "01. T.   Размер 88-100. ...".
    static QString TableListLine(const CICLadderon& set, int i);
    // The proposed name of an untitled set: the title up to the first of
    // " #%;/\" and the extension.
    QString ProposedFileName() const;

    // The bytes of the set as last opened, made new or saved.
    void TakeSnapshot();

    // Runs a change that walks over the rows and keeps the row the user was
    // on current and shown.
    void KeepRowOver(const std::function<void()>& change);

private:
    void ShowFirstRow();
    QString UserName() const;
    void SelectCommitted(int index);
    QByteArray CurrentBytes();

    CLadderonDocHost* m_pHost = nullptr;
    CICLadderon m_set;
    QList<CLadderonDocView*> m_views;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bHasSet = false;
    QByteArray m_snapshot;
};
