#pragma once
// The editor's main window: menus, the two tool bars and the keys built
// from the command table, a status bar with the prompt pane and the lock
// indicators, and the form view in the middle. Every command but copy, cut
// and paste first ends a cell edit in progress, so the edited text is in
// its row before the command acts.

#include <QHash>
#include <QMainWindow>
#include <functional>

class CLadderonView;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace ladderon {

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    enum : int {
        IDR_MAINFRAME = 128,
        IDR_TABLES = 134,
        IDS_IDLE_MESSAGE = 57345,
        kClientWidth = 950,
        kClientHeight = 700,
    };

    // What the frame asks of the program.
    struct Host
    {
        std::function<void(int id)> onCommand;
        std::function<bool(int id)> isEnabled;
        // Closing: false keeps the window (the save question was cancelled).
        std::function<bool()> canClose;
        std::function<QStringList()> recentFiles;
        // A file dropped on the window.
        std::function<void(const QString& path)> openFile;
    };

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetHost(Host host) { m_host = std::move(host); }
    void SetView(CLadderonView* view);
    CLadderonView* View() const { return m_pView; }

    // The first show: the client area, below the menu bar, sized to 950 by
    // 700 (position unchanged).
    void OnInitialUpdate();
    // Runs a command as a menu, a button or a key does.
    void OnCommand(int id);
    // Each command's state from the program's update rules.
    void UpdateCommands();
    // "<set title> - Типовой набор размерных признаков".
    void SetDocumentTitle(const QString& title);

    QAction* Action(int id) const { return m_actions.value(id); }
    QMenu* Menu(int index) const;
    QToolBar* ToolBar(int id) const;
    // Panes: message, caps lock, num lock, scroll lock.
    QLabel* Pane(int index) const;
    QList<QAction*> RecentFileActions() const { return m_recent; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsFrameKey(const QKeyEvent* event) const;
    void BuildCommands();
    QToolBar* MakeBar(int id, const QString& name);
    void FillRecentFiles();

    Host m_host;
    CLadderonView* m_pView = nullptr;
    QHash<int, QAction*> m_actions;
    QList<QMenu*> m_menus;
    QList<QAction*> m_recent;
    QAction* m_recentSeparator = nullptr;
    QToolBar* m_bars[2] = {};
    QList<QLabel*> m_panes;
    QTimer* m_idle = nullptr;
    QList<QKeyCombination> m_frameKeys;
};

} // namespace ladderon
