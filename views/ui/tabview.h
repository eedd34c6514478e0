#pragma once
// The sheet tabs of a draft: one tab per sheet and one draft view below
// them that shows the sheet of the selected tab. The tabs follow the
// draft's sheet list through the document's messages; each sheet keeps its
// view state (scale, scroll position, OpenGL camera) while its tab comes
// and goes.

#include "views/ui/draftgradatebar.h"
#include "views/ui/draftview.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QTabBar;

enum : unsigned {
    WM_TAB_SHEET_ADDED = 1035,
    WM_TAB_SHEET_REMOVED = 1036,
    WM_TAB_DRAFT_RESET = 1039,
    WM_TAB_SHEET_CURRENT = 1044,
    WM_TAB_SHOW_AGAIN = 1045,
};

class CICTabView : public QWidget
{
    Q_OBJECT
public:
    // grading: the view shows the document's grading draft.
    CICTabView(CICDraftViewDocument* document, int grading = 0, QWidget* parent = nullptr);
    ~CICTabView() override;

    CICDraftView* GetChild() const { return m_pChild; }
    QTabBar* GetTabBar() const { return m_pTabs; }
    int GetTabCount() const;
    int GetSelectedTab() const;

    int OnMessage(unsigned message, int wParam, int lParam);
    // Vertical sheet labels or not, as the settings say now.
    void ApplyViewSettings();
    bool IsCommandEnabled(unsigned id) const;
    bool OnCommand(unsigned id);

    // Adds a tab for the sheet of that index; deletes one (-1: the last).
    void AddTab(int sheet);
    void DeleteTab(int index);
    void SelectTab(int index);
    // Shift with a tab choice: the operator list goes to the sheet's row.
    void GoToSheetRow(int index);
    // Alt+click on a tab: the sheet's name for the master, or for the
    // operand of the current row in insertion mode.
    void OnTabAltClick(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab moves to the next tab (the last to the first); the page, home,
    // end and arrow keys scroll the sheet.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

protected:
    CICDraftViewDocument* Document() const { return m_pDocument; }
    // 57607 and 57608: the sheet printed with a header for the document's
    // history; errors end the print quietly.
    void PrintWithHeader(bool direct);
    // Prints the child (direct: without the print dialog); true when printed.
    virtual bool PrintChild(bool direct);

private:
    void Layout();

    CICDraftViewDocument* m_pDocument;
    int m_bGrading;
    QTabBar* m_pTabs = nullptr;
    CICDraftView* m_pChild = nullptr;
    std::vector<CSheetViewInfo> m_infos;
    bool m_bSelecting = false;
};

// The tabs over the document's grading draft, into which the drafts of the
// chosen size trios are merged, with the grading commands.
class CICTabViewGradate : public CICTabView
{
    Q_OBJECT
public:
    explicit CICTabViewGradate(CICDraftViewDocument* document, QWidget* parent = nullptr);
    ~CICTabViewGradate() override;
    // The grading bar, without a parent until the frame docks it; its
    // buttons run OnGradateCommand.
    CICDraftGradateBar* GetBar() const { return m_pBar; }

    bool OnGradateCommand(unsigned id);
    // One tab per sheet of the grading draft as it stands now.
    void ShowGradingSheets();
    // Empties the grading draft and merges the trio drafts into it: every
    // sheet and plain object under its name with the trio's suffix.
    static void MergeTrioDrafts(CICDraft& grading, const std::vector<CICDraftViewDocument::TrioDraft>& trios);

private:
    QPointer<CICDraftGradateBar> m_pBar;
};
