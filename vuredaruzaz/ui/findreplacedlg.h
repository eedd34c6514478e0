#pragma once
// The modeless find and replace dialogs of the grid views: they search the
// records of the view's data set through the fields the view lists.

#include "vuredaruzaz/gridfind.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class CICDataSet;
class CICDbGrid;
class CICGridSearchDialog;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CICTextGridFindDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CICTextGridFindDlg(QWidget* parent = nullptr);
    void SetGrid(CICDataSet* dataSet) { m_search.SetDataSet(dataSet); }
    void AddSearchColumn(int field) { m_search.AddSearchColumn(field); }
    // Where the rows searched are found at each press: the window outlives
    // the set it was opened on (a module's rows, gone when the call ends).
    void FollowGrid(std::function<CICDataSet*()> dataSetNow) { m_dataSetNow = std::move(dataSetNow); }
    // Button 4025.
    bool FindNext();

    QLineEdit* FindEdit() const { return m_find; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QComboBox* DirectionList() const { return m_direction; }
    CICTextGridSearch& Search() { return m_search; }

private:
    void ReadFields();
    CICTextGridSearch m_search;
    std::function<CICDataSet*()> m_dataSetNow;
    QLineEdit* m_find = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QComboBox* m_direction = nullptr;
};

class CICTextGridReplaceDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CICTextGridReplaceDlg(QWidget* parent = nullptr);
    void SetGrid(CICDataSet* dataSet) { m_search.SetDataSet(dataSet); }
    void AddSearchColumn(int field) { m_search.AddSearchColumn(field); }
    void FollowGrid(std::function<CICDataSet*()> dataSetNow) { m_dataSetNow = std::move(dataSetNow); }
    // Buttons 4115, 4116 and 4114.
    bool FindNext();
    void Replace();
    int ReplaceAll();

    QLineEdit* FindEdit() const { return m_find; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QComboBox* DirectionList() const { return m_direction; }
    CICTextGridSearch& Search() { return m_search; }

private:
    void ReadFields();
    CICTextGridSearch m_search {true};
    std::function<CICDataSet*()> m_dataSetNow;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QComboBox* m_direction = nullptr;
};

// The find (2046) or replace (2045) dialog of a grid view: the dialog keeps
// its last match while the view lives; "Закрыть" only hides its window.
std::unique_ptr<CICGridSearchDialog> MakeGridSearchDialog(unsigned dialogId);
