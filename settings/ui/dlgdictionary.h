#pragma once
// The translation settings (source and output languages), the dictionary
// editor (one column per language, one row per phrase) and the grid of
// the pattern pieces' properties with its two reordering buttons.

#include "settings/ui/dlggrid.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class CGridCtrl;
class CICDataSet;
class CICParamsCommon;
class CICParamsVuredaruzaz;
class CICTextTable;
class QComboBox;
class QListWidget;

class CICDlgTranslationParams : public QDialog
{
    Q_OBJECT
public:
    enum { IDD = 3125, IDC_OUT = 4784, IDC_IN = 4785, IDC_DICTIONARY = 4786 };

    // dictionary: the table of the settings' dictionary (rows are the
    // languages); save and load write and read it back from its file.
    CICDlgTranslationParams(CICParamsCommon& params, CICTextTable& dictionary, std::function<void()> save,
                            std::function<void()> load, QWidget* parent = nullptr);

    // The dialog over the settings' own dictionary, which a failed save
    // reports and a reload reads back from its file; true on OK.
    static bool EditSettings(CICParamsVuredaruzaz& params, QWidget* parent);

    QListWidget* OutList() const { return m_out; }
    QComboBox* InList() const { return m_in; }
    void FillLists();
    void OnDictionary();
    void accept() override;

private:
    CICParamsCommon& m_params;
    CICTextTable& m_table;
    std::function<void()> m_save;
    std::function<void()> m_load;
    QListWidget* m_out;
    QComboBox* m_in;
};

class CICDlgDictionary : public QDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 164, IDC_GRID = 1012, IDC_OK = 4025, IDC_PRINT = 1091,
        ID_INSERT_ROW = 40975, ID_INSERT_COLUMN = 40974, ID_DELETE_ROW = 40977, ID_DELETE_COLUMN = 40976,
        ID_APPEND_ROW = 40972, ID_APPEND_COLUMN = 40973, ID_NORMALIZE = 40978, ID_ADD_TO_NAMES = 40979,
    };

    explicit CICDlgDictionary(QWidget* parent = nullptr);
    void SetTable(CICTextTable* table);
    CGridCtrl* Grid() const { return m_grid; }

    // The menu commands; Enabled answers their update.
    void OnCommand(int id);
    bool Enabled(int id) const;
    // The OK button: copies the grid back into the table.
    void OnOK();

    // One cell text as "Нормализовать столбец" leaves it.
    static QString Normalize(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();

    CGridCtrl* m_grid;
    CICTextTable* m_table = nullptr;
    bool m_bFilled = false;
};

class CICDlgGridDetalInfo : public CDlgGrid
{
    Q_OBJECT
public:
    CICDlgGridDetalInfo(QWidget* parent = nullptr);

    QStringList m_arClassOrder;

    // Rows are found by the piece's name unless another field is named.
    void OnInitDialog() override;
    void OnExtraButton(int index) override;
    // Stable reorderings of the records by their "Name" and "Class" texts,
    // each move an undoable step.
    static void SortByName(CICDataSet& table);
    static void GroupByClass(CICDataSet& table, QStringList& classOrder);
};
