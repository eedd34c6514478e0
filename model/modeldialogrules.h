#pragma once
// Rules of the smaller model dialogs that need no window: the list of
// additional size-sign sets, the cells of the size comparison, the clicks
// of the formula view and the filling of correspondence tables from a
// standard size-sign set.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICLadderon;
class CICModel;
class CICModelLadderonAdd;
class CICParamAccordance;
class CICTrio;

// The model's additional sets as the alternative-set list edits them: every
// change acts on the model's list at once (a cancelled dialog keeps it).
class CICAltSetList
{
public:
    using List = std::vector<std::unique_ptr<CICModelLadderonAdd>>;
    explicit CICAltSetList(List& list) : m_list(list) {}

    int GetCount() const { return int(m_list.size()); }
    // The set name, four blanks and the correspondence table name.
    QString GetEntryText(int index) const;
    // Appends a set of that name and table, loads its ".grd" file and its
    // tables (failures are reported by the loading; the set stays); returns
    // its index.
    int Add(const QString& name, const QString& accordance);
    void Change(int index, const QString& name, const QString& accordance);
    bool Remove(int index);
    // The set swaps with its neighbour; false at the ends.
    bool MoveUp(int index);
    bool MoveDown(int index);

private:
    static void Load(CICModelLadderonAdd& set);
    List& m_list;
};

// The size comparison: cell index of a row and column, its button id, and
// whether a button id can be chosen (1148 to 1160).
enum : int { IDC_DRAFT_CELL_FIRST = 1148, IDC_DRAFT_CELL_LAST = 1160 };
inline int DraftArrayCellIndex(int row, int column, int columns) { return row * columns + column; }
inline int DraftArrayButtonId(int cellIndex) { return IDC_DRAFT_CELL_FIRST + cellIndex; }
// The chosen cell of a clicked button id, -1 when the id has no action.
inline int DraftArrayChosenCell(int id)
{
    return id >= IDC_DRAFT_CELL_FIRST && id <= IDC_DRAFT_CELL_LAST ? id - IDC_DRAFT_CELL_FIRST : -1;
}
// The trio of a cell: the first enabled trio of the fullness with that size
// and height (exact texts); -1 when none. A model gives its trios and its
// base trio's fullness.
int FindDraftArrayTrio(const std::vector<const CICTrio*>& trios, const QString& fullness, const QString& size,
                       const QString& height);
int FindDraftArrayTrio(const CICModel& model, const QString& size, const QString& height);
// The columns and rows of a comparison: the set's sizes and heights, in the
// set's order, that an enabled trio of the fullness has.
void DraftArrayValues(const CICLadderon& set, const std::vector<const CICTrio*>& trios, const QString& fullness,
                      QStringList* sizes, QStringList* heights);
// Picture margins of a cell W x H for a draft of aspect height / width:
// horizontal when H < W * aspect, else vertical (rounded half away from 0).
void DraftArrayMargins(int width, int height, double aspect, int* marginX, int* marginY);

// A left click on the formula grid.
enum class eFormulaClick { None, Folder, Recalculate, EditTable };
eFormulaClick FormulaViewClick(int column, bool numberShown, bool folderRow, bool hasTable, bool hasRows);

// "Загрузить" of the correspondence tables: sizes, heights and fullnesses of
// the set each mapped onto themselves; the size-sign table from the set's
// designations, or, when keepOthers, only its second column written over
// the rows it already has.
void FillAccordanceFromSet(CICParamAccordance& accordance, const CICLadderon& set, bool keepOthers);
