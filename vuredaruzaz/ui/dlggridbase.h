#pragma once
// The grid dialog of the construction program: one data set in a bound
// grid with an incremental search box above it, the row commands of
// accelerator table 3111, the sizing rules and the closing rules. Its
// variants: caption from the string table, entry of one value with a
// remembered history, and the choice of one text.
//
// The settings library has a simpler grid dialog of the same name; this one
// lives in the namespace vuredaruzaz so that both link into the program.

#include "settings/ui/locateedit.h"
#include "vuredaruzaz/gridrules.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <memory>

class CICDataSet;
class CICDbGrid;
class CICField;
class QPushButton;

namespace vuredaruzaz {

class CDlgGrid : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgGrid(QWidget* parent = nullptr);
    ~CDlgGrid() override;

    void SetCaption(const QString& caption) { m_strCaption = caption; }
    void SetLocateField(CICField* field) { m_pLocateField = field; }
    void SetDataSet(CICDataSet* dataSet);
    CICDataSet* GetDataSet() const { return m_pDataSet; }
    CICDbGrid* Grid() const { return m_grid; }
    CICLocateEdit* LocateEdit() const { return m_locateEdit; }
    QPushButton* ExtraButton(int index) const { return index >= 0 && index < 3 ? m_extra[index] : nullptr; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The opening steps; run once, before the dialog is first shown.
    void Initialise();

    // Runs a command of the grid dialog (its keys arrive here through the
    // accelerator table); false when it did nothing. Variants take their
    // own commands (40811) and narrow the base's here.
    virtual bool OnCommand(unsigned id);
    virtual bool IsCommandEnabled(unsigned id) const;
    CICGridCommands& Commands() { return m_commands; }

    virtual bool EndCellEdit();
    virtual void InsertRecord();
    virtual void AppendRecord();
    virtual void OnExtraButton1() {}
    virtual void OnExtraButton2() {}
    virtual void OnExtraButton3() {}
    // Enter and a double click on a data cell: ends the dialog as its OK
    // button does, only when m_bCloseOnEnter is set.
    virtual void OnOK();

    // The OK button: ends with OK after the cell edit, whatever
    // m_bCloseOnEnter holds.
    void accept() override;
    int exec() override;

    // Settings, set between construction and exec.
    int m_nDialogWidth = 0;
    bool m_bPrintEnabled = true;
    QString m_strPrintHeader;
    CICDataSet* m_pDataSet = nullptr;
    CICField* m_pLocateField = nullptr;
    QString m_strCaption;
    bool m_bCloseOnEnter = true;
    bool m_bShowCancel = true;
    bool m_bShowOk = true;
    bool m_bMultiLine = false;
    bool m_bFitScreenHeight = false;
    bool m_bPlaceAtCursor = false;
    bool m_bFitRowsHeight = false;
    // Every row is sized to its text once the dialog is shown.
    bool m_bAutoSizeRowsShown = false;
    int m_nGridWidth = 0;
    bool m_bGridStartSelect = false;
    bool m_bGridEditable = false;
    unsigned m_nHelpContext = 0;
    int m_nExtraButtons = 0;
    QString m_strButton1, m_strButton2, m_strButton3;
    // The record the dialog opens on, in sight; -1 or one the filter hides:
    // the first.
    int m_nOpenRecord = -1;

protected:
    // Extra opening of a variant, after the base steps.
    virtual void OnInitDialog() {}
    // The last step of the opening, after the search box was bound and the
    // data set went to its first record.
    virtual void OnInitDone() {}
    // Grid notifications (code, grid row, grid column).
    virtual void OnGridNotify(int code, int row, int col);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OpenRecordShown() const;
    // The block colour on the data cells of the block's shown rows, and
    // none on the others (unless only the block's rows are asked for).
    void RecolourBlock(bool blockRowsOnly = false);
    // Whether the key of the command being run held Shift (Ctrl+Shift+Enter).
    bool CommandWithShift() const { return m_bCommandShift; }
    // Profile position of a resizable dialog ("XTop", "YTop").
    void RestorePosition(const QString& section);
    void StorePosition(const QString& section);

    CICDbGrid* m_grid = nullptr;
    CICLocateEdit* m_locateEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_extra[3] = {};
    CICGridCommands m_commands;
    bool m_bInitialised = false;

private:
    // A key of the table: its command, the cell edit ended first.
    void RunKeyCommand(unsigned id, bool shift);
    bool m_bCommandShift = false;
};

} // namespace vuredaruzaz

// A grid dialog that Enter does not close, its caption from the string
// table.
class CICDlgGrid : public vuredaruzaz::CDlgGrid
{
    Q_OBJECT
public:
    explicit CICDlgGrid(QWidget* parent = nullptr);
    using vuredaruzaz::CDlgGrid::SetCaption;
    void SetCaption(unsigned stringId);
    bool EndCellEdit() override;
};

// Entry of one text with the history of the earlier entries, kept in the
// registry value of its name.
class CICDlgGridEdit : public CICDlgGrid
{
    Q_OBJECT
public:
    enum : unsigned { IDS_VALUE = 3044, IDS_DELETE = 3599 };
    CICDlgGridEdit(int mode, const QString& valueName, unsigned captionId, QWidget* parent = nullptr);
    ~CICDlgGridEdit() override;

    void accept() override;
    void OnExtraButton1() override;

    CICGridSortFilter* m_pFilter = nullptr;   // owned by the data set
    int m_nMode = 0;
    QString m_strValueName;
    QString m_strResult;

protected:
    void OnInitDialog() override;
    void OnGridNotify(int code, int row, int col) override;

private:
    std::unique_ptr<CICDataSet> m_ownData;
    QStringList History() const;
};

// The choice of one text of a table the caller gives.
class CICDlgGridOneString : public CICDlgGrid
{
    Q_OBJECT
public:
    explicit CICDlgGridOneString(QWidget* parent = nullptr);
    void accept() override;

    QString m_strResult;
    int m_nField = 0;

protected:
    void OnInitDialog() override;
    void OnGridNotify(int code, int row, int col) override;
};
