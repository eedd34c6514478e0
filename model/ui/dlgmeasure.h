#pragma once
// The measurement dialogs: the sheet of one measurement document ("Табель
// мер"), the trios with real values and their grid, the client choice
// ("Индивидуальные обмеры"), the show parameters of a document and the
// size comparison of drafts.

#include "settings/auxtables.h"
#include "settings/ui/dlggrid.h"
#include "settings/usersizesign.h"

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

class CICDatabaseIB;
class CICMeasureReportWithRealValues;
class CICModel;
class CICModelLadderon;
class CICModelTrioDef;
class CICTrio;
class QCheckBox;
class QListWidget;
class QPushButton;

// "Документы": the measurement documents of a model.
class CDlgMeasureReports : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpContext = 98385 };
    explicit CDlgMeasureReports(QWidget* parent = nullptr);

    CICModel* m_pModel = nullptr;
    void* m_pDocument = nullptr;
    // What lies above the model: the name choice (false: Cancel), the sheet
    // of a document, the interpreter's sheet after "Изменить", printing,
    // and marking the algorithm document modified.
    std::function<bool(QString& name)> m_chooseName;
    std::function<void(int document)> m_openSheet;
    std::function<void(int document)> m_editSheet;
    std::function<void(int document)> m_print;
    std::function<void()> m_setModified;

    void OnInitDialog();
    void OnAdd();
    void OnInsert();
    void OnRename();
    void OnDelete();
    void OnChange();
    void OnPrint();
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString DisplayName(int document) const;
    bool ChooseName(QString& name);
    void AddAt(int index, bool insert);
    void Modified();
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};

class CDlgMeasureReport : public CDlgGrid
{
    Q_OBJECT
public:
    enum { kHelpContext = 10005 };
    explicit CDlgMeasureReport(QWidget* parent = nullptr);
    ~CDlgMeasureReport() override;

    CICMeasureReportWithRealValues* m_pTable = nullptr;
    int m_nDocument = 0;
    int m_bOfferAddNew = 0;
    int m_bAddNew = 0;
    const CICModelLadderon* m_pLadderon = nullptr;

    // What lies above the model: the variable list (name, designation,
    // formula, whether Ctrl was held at its OK; false for Cancel),
    // recalculating the formulas, showing the report.
    std::function<bool(QString& name, QString& def, QString& formula, bool& ctrl)> m_chooseVariable;
    std::function<void()> m_recalculate;
    std::function<void()> m_show;

    void OnInitDialog() override;
    void OnAddFromList();
    void OnAddNew();
    void OnRecalculate();
    void OnRealValues();
    void OnParams();
    // The button of an id, null when the sheet has none.
    QPushButton* Button(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LayOutButtons();
    bool m_bShown = false;
    QWidget* m_buttonRow = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_buttons;
};

class CICDlgGridMeasureReportRealValues : public CDlgGrid
{
    Q_OBJECT
public:
    explicit CICDlgGridMeasureReportRealValues(QWidget* parent = nullptr);
    // One row per document row, empty for a row without real values; an
    // array without value k is an invalid argument.
    void LoadColumn(CICMeasureReportWithRealValues& table, int k);
    // A row without real values gets them when a value was typed for it.
    void StoreColumn(CICMeasureReportWithRealValues& table, int k);
    CICDataSetForMeasureRealValues& Values() { return m_values; }

private:
    CICDataSetForMeasureRealValues m_values;
};

class CICDlgMeasureRealValuesDefinitions : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgMeasureRealValuesDefinitions(QWidget* parent = nullptr);

    const CICModelLadderon* m_pLadderon = nullptr;
    CICMeasureReportWithRealValues* m_pTable = nullptr;
    // Marks the algorithm document modified.
    std::function<void()> m_setModified;

    void OnInitDialog();
    void OnAdd();
    void OnChange();
    void OnRemove();
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EditColumn(int k, const QString& title);
    // The row of the selected line, -1 without one.
    int SelectedRow() const;
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};

class CDlgLoadUser : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpContext = 10011 };
    explicit CDlgLoadUser(QWidget* parent = nullptr);

    CICDatabaseIB* m_pDatabase = nullptr;
    CICDataSetUserSizeSign m_SizeSigns;
    QString m_strName;

    void OnInitDialog();
    void accept() override;
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_list = nullptr;
    bool m_bInit = false;
};

class CICDlgParamsShowDocument : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgParamsShowDocument(QWidget* parent = nullptr);
    void accept() override;
    QCheckBox* Box(int i) const { return m_box[i]; }   // approx, calc, real, add type, one-dimensional

private:
    QCheckBox* m_box[5] = {};
};

class CICDlgDraftArray : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgDraftArray(QWidget* parent = nullptr);

    QStringList m_arSizes;
    QStringList m_arHeights;
    int m_nRows = 3;
    int m_nColumns = 4;
    int m_nGap = 2;
    double m_dAspect = 1.0;
    int m_nChosen = -1;
    // The trios the cells are looked for in (enabled ones of the fullness).
    std::vector<const CICTrio*> m_arTrios;
    QString m_strFullness;
    // The model's trios and its base trio's fullness.
    void SetModel(const CICModel& model);
    // Draws the draft of a trio (index in the trio list) into a picture.
    std::function<QPixmap(int trio, QSize size)> m_drawTrio;

    void OnInitDialog();
    void OnCell(int id);
    QPushButton* CellButton(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QPushButton*> m_cells;
    bool m_bInit = false;
};
