#pragma once
// The MDI child frame of one algorithm document: it owns the document and
// shows its operator table.

#include <QMdiSubWindow>
#include <memory>

class CVuredaruzazDoc;
class CICGridView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CChildFrame(std::unique_ptr<CVuredaruzazDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CVuredaruzazDoc* Document() const { return m_pDocument.get(); }
    // The file name, or "Алгоритм" for a document not saved yet; "*" when
    // modified.
    void UpdateTitle();
    void RefreshView();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CVuredaruzazDoc> m_pDocument;
    CICGridView* m_pView;
};
