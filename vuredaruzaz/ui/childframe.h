#pragma once
// An MDI child frame of an algorithm document. Each frame shows one kind
// of view: the operator list, the sheet tabs with the draft, a model view,
// the formula table, or (the single-window option) the tabs and the operator list side by
// side in one frame. A document stays open while any of its frames is.

#include <QMdiSubWindow>

class CVuredaruzazDoc;
class CVuredaruzazView;
class CICDocViews;
class CICFormulaView;
class CICModelView;
class CICTabView;
class QSplitter;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    enum Kind { OperatorList, Tabs, Split, Model, ModelByNorms, Grading, Formulas };

    CChildFrame(CICDocViews* views, Kind kind, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CVuredaruzazDoc* Document() const;
    CICDocViews* Views() const { return m_pViews; }
    Kind GetKind() const { return m_kind; }
    // The frame's views (null when it has none of the kind).
    CVuredaruzazView* OperatorView() const { return m_pOperators; }
    CICTabView* TabView() const { return m_pTabs; }
    CICModelView* ModelView() const { return m_pModel; }
    CICFormulaView* FormulaView() const { return m_pFormulas; }
    // The view that has (or last had) the focus, else the frame's main one.
    QWidget* ActiveView() const;

    // The run title, then by the view: the units for the operator list,
    // the author for the draft ("ЧУЖОЙ АЛГОРИТМ!" when not the user's),
    // "Модель" for the model view; "*" when modified.
    void UpdateTitle();
    // Set once the frame accepted its closing.
    bool IsClosing() const { return m_bClosing; }
    // Column widths of the split frame: the draft gets r / (r + 1).
    void SetColumnWidths(double ratio);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CICDocViews* m_pViews;
    Kind m_kind;
    CVuredaruzazView* m_pOperators = nullptr;
    CICTabView* m_pTabs = nullptr;
    CICModelView* m_pModel = nullptr;
    CICFormulaView* m_pFormulas = nullptr;
    QSplitter* m_pSplitter = nullptr;
    bool m_bClosing = false;
};
