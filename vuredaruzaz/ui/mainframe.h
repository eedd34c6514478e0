#pragma once
// Main window of the construction program: the MDI area for the algorithm
// documents' frames, the main tool bar and the two master tool bars, the
// output bar and a status bar with the master, row, identification and
// insert indicators.

#include "vuredaruzaz/ui/commandtable.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class CICRecentStringList;
class QLabel;
class QMenu;
class QMdiArea;
class QTimer;
class QToolBar;
class CICOutputBar;
class CICStatusPanes;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    enum : int {
        IDR_MAINFRAME = 128,
        IDR_MASTERS = 165,
        IDR_MASTERS_3D = 218,
        ID_INDICATOR_MASTER = 32866,
        ID_INDICATOR_MASTER_CYCLE = 32867,
        ID_INDICATOR_ROW = 32850,
        ID_INDICATOR_IDENT = 32848,
        ID_INDICATOR_INSERT = 32849,
        ID_IDENTIFY_MODE = 32801,
        ID_INSERT_MODE = 32802,
        PANE_COUNT = 5,
    };
    // The buttons of the three bars, 0 for a separator.
    static const QList<int>& MainBarButtons();
    static const QList<int>& MasterBarButtons();
    static const QList<int>& Master3DBarButtons();

    explicit CMainFrame(QWidget* parent = nullptr);
    QMdiArea* MdiArea() const { return m_mdi; }
    CICOutputBar* OutputBar() const { return m_pOutput; }
    QToolBar* ToolBar(int id) const;
    // The action of a command id on the tool bars, or null.
    QAction* Command(int id) const;
    // The one action of a command of the table (menus, bars and keys share
    // it), or null.
    QAction* Action(int id) const;

    // Panes in order: message, master, row, identification, insert.
    QLabel* Pane(int index) const { return m_panes.value(index); }
    // The panes as the view actions write to them (their prompts).
    CICStatusPanes* StatusPanes() const { return m_pStatusPanes.get(); }
    void SetRowText(const QString& text);
    void ShowMasterIndicator(bool on, bool cycle = false);
    bool IsPaneEnabled(int index) const;
    void SetIdentifyMode(bool on);
    void SetInsertMode(bool on);
    bool IdentifyMode() const { return m_bIdentify; }
    bool InsertMode() const { return m_bInsert; }
    // Full-screen work: the five bars (main, master, 3D master, output and
    // status) and the menu go, their visibility kept; Restore shows again
    // the ones that were visible.
    void HideControlBars();
    void RestoreControlBars();
    bool AreControlBarsHidden() const { return m_bBarsHidden; }
    // Puts back the standard bars (command 33023).
    void RestoreStandardLayout();

    // The point-name and line-name mask boxes on the main tool bar, when
    // the settings put them there (otherwise their buttons are hidden):
    // each shows the current mask and the masks it replaced (registry
    // "Point Mask" and "Line Mask", "Mask%d", 10 of them); while the active
    // draft has its own name prefix the box shows that prefix, disabled. A
    // mask typed into a box loses its spaces and becomes the current one.
    enum MaskKind : int { PointMask = 0, LineMask = 1, ID_POINT_MASK = 32972, ID_LINE_MASK = 32973 };
    struct MaskSource
    {
        std::function<QString(int kind)> current;
        std::function<void(int kind, const QString& mask)> store;
        std::function<QString(int kind)> draftPrefix;
    };
    void CreateMaskCombos(bool onPanel, MaskSource source);
    // Shows the boxes (made the first time) or hides them, as the option
    // "Шаблоны на панели" now stands.
    void ShowMaskCombos(bool onPanel);
    void UpdateMaskCombos(bool force);
    QComboBox* MaskBox(int kind) const { return kind == PointMask || kind == LineMask ? m_maskBoxes[kind] : nullptr; }
    void OnMaskEdited(int kind);

    // Bar positions and visibility under the profile section "Tool Bars",
    // the output bar's height as "Settings"/"WndOutputHeight" (default 65).
    // A broken stored state is ignored.
    void LoadBarState();
    void SaveBarState() const;

    // The recent files the File menu lists (commands 57616 on).
    std::function<QStringList()> recentFiles;
    // The state of a command by its update rule; the menus ask when they
    // open, the bars and keys on idle.
    std::function<CICCommandState(int id)> commandState;
    void UpdateCommandStates();

    // The menu bar holds menu 128 (no document open) or menu 129.
    void ShowMenu(int menu);
    int ShownMenu() const { return m_nShownMenu; }
    QList<QMenu*> TopMenus(int menu) const { return m_topMenus[menu == 128 ? 0 : 1]; }
    // The shown menu bar's pop-up of that title, or null.
    QMenu* Menu(const QString& title) const;
    enum : int { ID_FILE_MRU_FIRST = 57616, ID_APP_EXIT = 57665 };
    // Puts the recent files into a File menu (when it is about to show).
    void FillRecentFiles(QMenu* file);
    // The first menu action of a command id in the shown menu, or null.
    QAction* MenuCommand(int id) const;
    // Every command action of the shown menu and its pop-ups.
    QList<QAction*> MenuActions() const;

signals:
    // A tool-bar command with its id.
    void commandTriggered(int id);
    // A click on the master indicator.
    void masterPaneClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolBar* MakeBar(int id, const QString& name, const QList<int>& buttons);
    void MakeActions();
    void MakeMenus();
    void FillWindowList(QMenu* window);
    void UpdateMenuStates(QMenu* menu);
    void SetPaneEnabled(int index, bool on);
    // Panes 1, 3 and 4 as the window's activation gives them: the text in
    // the settings' master colour on the system's menu colour while on.
    void ApplyIndicatorColours();

    QMdiArea* m_mdi;
    CICOutputBar* m_pOutput;
    QList<QToolBar*> m_bars;
    QHash<int, QAction*> m_actions;
    // The keys of the commands, and what brings the command states up to
    // date when one is pressed in this window, before it is matched.
    QList<QKeyCombination> m_commandKeys;
    bool IsCommandKey(const QKeyEvent& key) const;
    class CommandKeyWatch : public QObject
    {
    public:
        explicit CommandKeyWatch(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        CMainFrame& m_frame;
    };
    std::unique_ptr<CICStatusPanes> m_pStatusPanes;
    QList<QMenu*> m_topMenus[2];
    int m_nShownMenu = 0;
    QTimer* m_pIdle = nullptr;
    QList<QLabel*> m_panes;
    bool m_bIdentify = false;
    bool m_bInsert = false;
    MaskSource m_maskSource;
    QComboBox* m_maskBoxes[2] = {};
    QAction* m_maskHolders[2] = {};
    std::unique_ptr<CICRecentStringList> m_maskLists[2];
    QString m_shownMask[2];
    bool m_bBarsHidden = false;
    bool m_savedVisible[5] = {};

public:
    ~CMainFrame() override;
};
