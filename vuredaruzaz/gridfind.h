#pragma once
// Find and replace over the records of a grid's data set: the search of the
// find and replace dialogs, apart from their windows. The match moves the
// data set's current record, which the bound grid shows.

#include <QString>
#include <functional>
#include <vector>

class CICDataSet;

class CICTextGridSearch
{
public:
    enum Direction { Forward = 0, Backward = 1, Everywhere = 2 };
    enum : unsigned { IDS_ROW_LOCKED = 2017, IDS_NOT_FOUND = 2018, IDS_REPLACED_COUNT = 2023 };
    // The word delimiters of the whole-word search.
    static const QString& Delimiters();

    // replaceMode: the replace dialog's rules (stored texts only; the search
    // goes on after the replacement).
    explicit CICTextGridSearch(bool replaceMode = false) : m_bReplaceMode(replaceMode) {}

    // Remembers the data set and empties the field list.
    void SetDataSet(CICDataSet* dataSet);
    // The data set the grid shows now (a module's rows while a call is
    // entered): the fields stay, a match in another set is forgotten.
    void FollowDataSet(CICDataSet* dataSet);
    void AddSearchColumn(int field) { m_fields.push_back(field); }
    // Forgets the last match (the replace dialog on a change of options).
    void Reset();

    // The next match from the last one; false (message 2018 when report)
    // with the data set back on its start record when there is none.
    bool FindNext(bool report = true);
    // Replaces the current match; 2017 when the row may not be edited.
    bool ReplaceCurrent();
    // "Заменить": the current match (or the next one) is replaced, then the
    // next one becomes current.
    void Replace();
    // "Заменить все": every match from the next one around to it again;
    // message 2023 with the count. Returns the count.
    int ReplaceAll();

    QString m_strFind;
    QString m_strReplace;
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    int m_nDirection = Everywhere;
    // Positive: only the current record is searched.
    int m_nRecordCountOverride = 0;

    bool IsFound() const { return m_bFound; }
    int GetLastPosition() const { return m_nLastPos; }
    int GetLastField() const { return m_nLastField; }

    // Called when a match was found (the grid shows its current cell).
    std::function<void()> m_onFound;

private:
    QString FieldText(int fieldIndex, int row) const;
    // The match in the field's text from start on; -1 none.
    int MatchInText(const QString& text, int start) const;
    bool SearchRecord(int row);
    bool StepRecord(int& row) const;

    CICDataSet* m_pDataSet = nullptr;
    std::vector<int> m_fields;
    bool m_bReplaceMode = false;
    bool m_bFound = false;
    bool m_bLastReplaced = false;
    // While "Заменить все" runs: its changes are one undo step, opened
    // before the first of them.
    bool m_bReplacingAll = false;
    bool m_bUndoStepOpen = false;
    int m_nLastPos = -1;
    int m_nLastField = 0;
};
