#pragma once
// Standard formula sets: the choice of a set ("Типовые формулы", list of
// the ".stdfrm" files of the size-sign folder) and the dialog that creates,
// opens, edits, renames, saves and deletes a set with its own size-sign
// set, trio and units.

#include "draft/draft.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/ui/modeluicommon.h"
#include "settings/operatorcatalogue.h"

#include <QDialog>

class CICDbGrid;
class CICEnvironment;
class CICFormulaView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CICDlgChoiseStandartFormulas : public CICDlgChoiseFile
{
    Q_OBJECT
public:
    // newEntry: the "Новый набор" entry comes first (off for inserting a
    // set into a document).
    explicit CICDlgChoiseStandartFormulas(QWidget* parent = nullptr, bool newEntry = true);

protected:
    QString Folder() const override { return CICModelLadderon::GetFolder(); }
};

class CICDlgStandartFormulas : public QDialog
{
    Q_OBJECT
public:
    // blockCopy: the application-wide copy of blocks of rows.
    explicit CICDlgStandartFormulas(CICEnvironment& blockCopy, QWidget* parent = nullptr);
    ~CICDlgStandartFormulas() override;

    // Opening runs Open; false when it was cancelled (the dialog closes).
    bool OnInitDialog();
    bool OnOpen();
    void OnNew();
    void OnRename();
    void OnSave();
    void OnDelete();
    // The size-sign set of that name (the "..." button after its chooser).
    void OnSetChosen(const QString& name);
    void OnUnits(int units);
    // The trio chosen for the own set: its base when a table covers it,
    // else message 16754 and false.
    bool OnTrioChosen(const CICModelTrioDef& trio);

    const QString& GetSetName() const { return m_strName; }
    CICFormulas& Formulas() { return m_formulas; }
    CICModelLadderon& OwnSet() { return m_set; }
    QLabel* ParamLabel(int i) const { return m_param[i]; }
    QLineEdit* TrioEdit(int i) const { return m_trio[i]; }
    QLineEdit* UnitsEdit() const { return m_units; }
    QLineEdit* SetNameEdit() const { return m_setName; }
    CICDbGrid* Grid() const;
    CICFormulaView* View() const { return m_view; }
    // "Пересчитать формулы" (F4 and a click on a value): the table's
    // formulas, an error shown.
    void OnRecalculate();
    QCheckBox* ShowSignsBox() const { return m_showSigns; }
    // Checked: every row; else formulas only.
    void ApplyShowSigns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The columns share the grid's width and the rows take their text's
    // height, once the grid is shown.
    void FitGrid();
    void EmptyTable();
    void RefreshLabels();
    // The base trio of the own set by its indexes: values, labels and size signs.
    void UseBaseTrio(int s, int h, int f);
    void LoadOwnSet();
    void ShowUnits();
    QString Folder() const;
    bool SetFilePath(QString& path) const;

    CICFormulas m_formulas;
    CICModelLadderon m_set;
    // The set's own draft with the standard variables ("$Denomination"
    // holds the units) and the interpreter that evaluates with it.
    CICDraft m_draft;
    CICOperatorDefinitions m_noOperators;   // the set runs no algorithm
    CICInterpretator m_interpreter;
    QString m_strName;
    // The grid with the formula window's row commands and table formulas.
    CICFormulaView* m_view = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_setName = nullptr;
    QLineEdit* m_units = nullptr;
    QLabel* m_param[3] = {};
    QLineEdit* m_trio[3] = {};
    QCheckBox* m_showSigns = nullptr;
};
