#pragma once
// The two lists that let the designer pick a name: every name an expression
// can use (modal, returns the chosen designation) and the objects of the
// current draft of one kind (modeless, pastes a name into the algorithm row
// being written).

#include "settings/auxfilters.h"
#include "settings/auxtables.h"
#include "vuredaruzaz/allvarslist.h"
#include "vuredaruzaz/ui/dlggridbase.h"

#include <QDialog>
#include <functional>
#include <memory>

class CICDraft;
class CVuredaruzazDoc;
class QCheckBox;

class CDlgAllVars : public vuredaruzaz::CDlgGrid
{
    Q_OBJECT
public:
    enum : unsigned { IDS_CAPTION = 16758, IDS_FORMULAS = 3001, IDS_SIZE_SIGNS = 3089, IDS_VARIABLES = 3094 };
    explicit CDlgAllVars(QWidget* parent = nullptr);
    ~CDlgAllVars() override;

    void SetDocument(CVuredaruzazDoc* document) { m_pDocument = document; }
    void SetInitialName(const QString& name) { m_strInitialName = name; }
    QString GetSelectedName() const { return m_strResultDesignation; }
    // Empties the list and fills it again with the switches as they stand.
    void Rebuild();
    QCheckBox* Box(int index) const { return m_boxes[index]; }
    CICDataSetAllVars& List() { return m_list; }
    const CICAllVarsOptions& Options() const { return m_options; }
    // A click on box 0 (formulas), 1 (size signs) or 2 (variables).
    void ToggleBox(int index);

    void accept() override;

    QString m_strInitialName;
    QString m_strResultFormula;
    QString m_strResultName;
    QString m_strResultDesignation;
    // Ctrl was held as the list was closed with OK.
    bool m_bCtrlAtOk = false;
    bool m_bBoxesActive = true;
    int m_nFormulaLimit = -1;

protected:
    void OnInitDialog() override;

private:
    CVuredaruzazDoc* m_pDocument = nullptr;
    CICDataSetAllVars m_list;
    CICDataSetFieldSortFilterAllVars* m_pFilter = nullptr;   // owned by the list
    CICAllVarsOptions m_options;
    QCheckBox* m_boxes[3] = {};
};

class CICDoc;

// The draft views of a document show the object of a draft row: drawn as
// it is, then, with highlight, highlighted. A row without a sheet or on a
// round sheet is left alone.
void ShowDraftRowInViews(CICDoc& doc, CICDraft& draft, int row, bool highlight);

// The objects of one kind of the current draft.
class CDlgDraftShow : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { IDS_NOTHING_TO_SHOW = 3075 };
    explicit CDlgDraftShow(QWidget* parent = nullptr);
    ~CDlgDraftShow() override;

    // Binds the draft through a filter of the kind (0 all, 1 points, 2
    // lines, 4 pieces, 8 variables, 16 3D points, 32 3D lines, 64
    // surfaces, 128 inscriptions); with nothing to show the message 3075
    // and an inactive empty window. True when active.
    bool Open(CICDraft* draft, int kind);
    // Unbinds the draft at once (its filter dropped, the grid emptied): the
    // draft is about to change under the list, which closes.
    void Release();
    // The document whose draft views show the focused object.
    void SetDocument(CICDoc* doc) { m_pDocument = doc; }
    bool IsActive() const { return m_bActive; }
    int GetKind() const { return m_nKind; }
    CICDbGrid* Grid() const { return m_grid; }
    // Ctrl+Space: " " and the current object's name go to the algorithm's
    // current line.
    void PasteCurrentName();

    std::function<void(const QString&)> m_appendToLine;

protected:
    void done(int result) override;

private:
    CICDbGrid* m_grid = nullptr;
    CICLocateEdit* m_locateEdit = nullptr;
    // The draft row shown at a grid row (-1: none).
    int DraftRowAt(int gridRow) const;
    // The draft's current record is one the list shows (the one it frames).
    bool IsCurrentShown() const;
    // Another record became current: one the list leaves out takes the
    // frame away, as the grid itself hears only of the records it shows.
    void FollowCurrentRecord();

    CICDraft* m_pDraft = nullptr;
    CICDoc* m_pDocument = nullptr;
    CICDataSetFilter* m_pFilter = nullptr;   // owned by the draft
    int m_nKind = 0;
    bool m_bActive = false;
};
