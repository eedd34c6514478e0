#pragma once
// The grid bound to one data set: one row per shown record below the
// caption row, one column per visible field right of the marks column. It
// follows the data set through the bound-window messages and writes cell
// edits back through the data set's editing states.

#include "tabulon/datasetcontrol.h"
#include "tabulon/grid/gridctrl.h"

#include <cstdint>
#include <functional>
#include <vector>

class CICDataSet;
class CICField;

class CICDbGrid : public CGridCtrl, public CICDataSetControl
{
    Q_OBJECT
    KV_DECLARE_DYNCREATE(CICDbGrid)

public:
    explicit CICDbGrid(QWidget* parent = nullptr);
    ~CICDbGrid() override;

    void SetDataSet(CICDataSet* dataSet);
    CICDataSet* GetDataSet() const { return m_pDataSet; }
    void DeleteDataSet();
    void UpdateDataSetInfo();
    // Runs a rebuild of the grid (which leaves the last row current and the
    // grid at its top) and then puts back the row that was current and the
    // scroll position, so that the user stays where he was; show scrolls
    // the current row into view as well.
    void KeepPlaceOver(const std::function<void()>& rebuild, bool show);
    void UpdateRecordInfo(int record);
    void UpdateComment(int position);
    void UpdateSelection(int position);
    void UpdateNotUsed(int position);
    void UpdateShowFieldInfo(int record);
    void UpdateShowFields();
    void SetReadOnlyRow(int position, bool readOnly);
    void ExpandFloatColumnsToFit();
    // Widens the field columns to fill the grid, each by its share of the
    // free width in proportion to its own; none is made narrower than its
    // field's width or its heading, so a grid too narrow for them scrolls.
    void ExpandFieldColumnsToFit();

    COLORREF GetCommentColour() const { return m_crComment; }
    void SetCommentColour(COLORREF c) { m_crComment = c; }
    COLORREF GetSelectionColour() const { return m_crSelection; }
    void SetSelectionColour(COLORREF c) { m_crSelection = c; }
    COLORREF GetCuttedRowColor() const { return m_crCuttedRow; }
    void SetCuttedRowColour(COLORREF c) { m_crCuttedRow = c; }
    COLORREF GetNotUsedColour() const { return m_crNotUsed; }
    void SetNotUsedColour(COLORREF c) { m_crNotUsed = c; }

    // The field index shown in a grid column; -1 (all bits) for the marks column.
    uint32_t GetColumnField(int col) const;

    // Bound-window messages of the data set.
    void OnDataSetMessage(unsigned message, unsigned wParam, int lParam) override;
    void InvalidateControl() override;
    void SetControlRedraw(bool redraw) override;
    void ReleaseDataSet(CICDataSet* dataSet) override;

    QStringList& GetItemList(int row, int col) override;
    bool IsCellEditable(int row, int col) const override;
    void OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;

protected:
    void OnStartEdit(int row, int col) override;
    void OnEndEdit(int row, int col) override;
    void BeforeSetFocusCell(int row, int col) override;
    void AfterSetFocusCell() override;
    void OnFixedRowClick(CCellID& cell) override;
    bool CaptionClickMovesFocus() const override { return false; }
    void CallSelectList(const QString& text) override;

    void OnDataSetDeleteRow(int position);
    void OnDataSetChangeRow(int position);
    void OnDataSetInsertRow(int position);
    void OnDataSetUpdateRow(int position);
    void OnDataSetChangeRowInfo(int position);
    void OnDataSetUpdateAll();
    void OnDataSetShowRow(int position);

private:
    // The cell shows again what its record holds.
    void ShowRecordText(int row, int col);
    CICField* FieldOfColumn(int col) const;
    int RecordOfRow(int row) const;
    COLORREF FieldColour(int record, int col);
    void SelectFocusRow();
    void PostPending();

    CICDataSet* m_pDataSet = nullptr;
    std::vector<uint32_t> m_arColToField;
    QString m_strCommentMark = QStringLiteral("$");
    COLORREF m_crComment = 0x0000FF00;
    COLORREF m_crSelection = 0x00FF00FF;
    COLORREF m_crCuttedRow = CLR_NONE_SET;
    COLORREF m_crNotUsed = 0x00FFFF00;
    bool m_bHasShowFields = false;
    bool m_bShowFieldsStale = false;
};
