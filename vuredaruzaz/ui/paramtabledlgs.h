#pragma once
// Two grid dialogs over a parameter table: the module parameters (the
// module author's definitions, or the values of one call) and the operands
// of one algorithm row, checked against the current draft while they are
// edited.

#include "interpreter/interptables.h"
#include "vuredaruzaz/ui/dlggridbase.h"

#include <vector>

class CICOperatorDefinition;
class CVuredaruzazDoc;
class QLabel;
class QPlainTextEdit;

class CICDlgGridModuleParamTable : public vuredaruzaz::CDlgGrid
{
    Q_OBJECT
public:
    enum : unsigned { IDS_VALUES_CAPTION = 16851, HELP_CONTEXT = 134261, ID_PICK = 40811 };
    explicit CICDlgGridModuleParamTable(QWidget* parent = nullptr);

    void SetFolder(const QString& folder) { m_strFolder = folder; }
    void SetExplanation(const QString& text) { m_strExplanation = text; }
    QString GetExplanation() const { return m_strExplanation; }
    void SetModuleName(const QString& name) { m_strModuleName = name; }
    CICDSModuleParamTable* Table() const { return static_cast<CICDSModuleParamTable*>(m_pDataSet); }
    // The picture file that was shown; empty when none could be loaded.
    const QString& PicturePath() const { return m_strPicturePath; }
    QPushButton* CopyButton() const { return m_copy; }
    QPlainTextEdit* ExplanationEdit() const { return m_explanationEdit; }

    // In call mode a missing value is refused with 5001 and its explanation.
    void accept() override;
    // "Копировать значения".
    void CopyValues();
    // Ctrl+Enter (shift: the all-variables list).
    void PickValue(bool shift);
    bool IsAppendEnabled() const { return !m_bCallMode; }
    bool IsDeleteEnabled() const;
    // 40811 picks a value; append and delete follow the mode.
    bool OnCommand(unsigned id) override;
    bool IsCommandEnabled(unsigned id) const override;

    QString m_strExplanation;
    QString m_strModuleName;
    bool m_bCallMode = false;
    int m_nPickRow = -1;
    CVuredaruzazDoc* m_pDocument = nullptr;
    QString m_strFolder;
    int m_nFirstDeletableRow = -1;
    // The picture folder of the common settings.
    QString m_strPictureFolder;

protected:
    void OnInitDialog() override;
    void OnGridNotify(int code, int row, int col) override;
    void done(int result) override;

private:
    // The draft object a grid row's value names, drawn in the draft views
    // and, with highlight, highlighted there.
    void ShowRowObject(int gridRow, bool highlight);

    QPlainTextEdit* m_explanationEdit = nullptr;
    QLabel* m_picture = nullptr;
    QPushButton* m_copy = nullptr;
    QString m_strPicturePath;
};

class CICDlgGridEditOperator : public vuredaruzaz::CDlgGrid
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 134261 };
    explicit CICDlgGridEditOperator(QWidget* parent = nullptr);
    ~CICDlgGridEditOperator() override;

    CICDSModuleParamTable* Table() const { return static_cast<CICDSModuleParamTable*>(m_pDataSet); }
    // Checks the operands of rows 0 .. count - 1 on the current draft; the
    // error goes into the wrong row's note. Returns that row, -1 when all
    // are right.
    int CheckOperands(int count, bool onlyChangedNote = false);
    // After a row was posted: every note emptied, then all rows checked.
    void OnRowPosted();
    // "Вернуть исходные значения".
    void RestoreInitialRows();
    // "Сохранить", "Выполнить (F10)", "Отменить (F9)".
    void accept() override;
    // However the table ends, the objects its operands named (now or when
    // it opened) are drawn as they are again.
    void done(int result) override;
    void Run();
    QString Note(int row) const;
    QPushButton* SaveButton() const { return m_ok; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* RestoreButton() const { return m_restore; }
    // 40795 needs only a second row, as the command itself.
    bool IsCommandEnabled(unsigned id) const override;

    const CICOperatorDefinition* m_pDefinition = nullptr;
    bool m_bChecking = false;
    bool m_bRunRequested = false;
    bool m_bEditable = true;
    bool m_bTrackPosition = false;
    CVuredaruzazDoc* m_pDocument = nullptr;

protected:
    void OnInitDialog() override;
    void OnInitDone() override;
    // 40795 deletes without asking the table; 40811 does nothing here.
    bool OnCommand(unsigned id) override;
    // The focus on a row: in editing mode its operands and those above it
    // are checked; the draft objects its operand names are shown on the
    // draft views, highlighted once the focus is there.
    void OnGridNotify(int code, int row, int col) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void SetNote(int row, const QString& text);
    void ShowNamedObjects(const QString& text, bool highlight);
    // The table as it was when the dialog opened: the texts of each row,
    // a null field kept as a null string.
    std::vector<QStringList> m_initialRows;
    QPushButton* m_run = nullptr;
    QPushButton* m_restore = nullptr;
};
