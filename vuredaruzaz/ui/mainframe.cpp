#include "vuredaruzaz/ui/mainframe.h"

#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/recentstringlist.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

const QList<int>& CMainFrame::MainBarButtons()
{
    static const QList<int> buttons = {
        57600, 32843, 57603, 57604, 0, 32919, 57609, 57609, 0, 32803, 32786, 32785, 32787, 32788, 32846, 32929, 0,
        57635, 57634, 57637, 57643, 57644, 0, 32897, 32908, 32772, 32771, 32805, 0, 32804, 33053, 0, 32862, 32985, 0,
        32812, 32841, 32791, 32814, 32957, 32917, 0, 57667, 57669, 32972, 32973};
    return buttons;
}

const QList<int>& CMainFrame::MasterBarButtons()
{
    static const QList<int> buttons = {32881, 32879, 32880, 33009, 32882, 0, 33014, 32829, 32830, 32831,
                                       32832, 32833, 0, 32821, 32822, 32840, 32898, 32878, 32899, 32839,
                                       32979, 32945};
    return buttons;
}

const QList<int>& CMainFrame::Master3DBarButtons()
{
    static const QList<int> buttons = {32834, 32835, 32836, 32837};
    return buttons;
}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this)), m_pOutput(new CICOutputBar(this))
{
    setCentralWidget(m_mdi);
    setWindowTitle(kv::LoadStr(128));
    resize(1024, 768);

    QToolBar* main = MakeBar(IDR_MAINFRAME, QStringLiteral("MainToolBar"), MainBarButtons());
    addToolBar(Qt::TopToolBarArea, main);
    QToolBar* masters3d = MakeBar(IDR_MASTERS_3D, QStringLiteral("Masters3DToolBar"), Master3DBarButtons());
    addToolBar(Qt::LeftToolBarArea, masters3d);
    masters3d->setVisible(false);
    QToolBar* masters = MakeBar(IDR_MASTERS, QStringLiteral("MastersToolBar"), MasterBarButtons());
    addToolBar(Qt::LeftToolBarArea, masters);

    addDockWidget(Qt::BottomDockWidgetArea, m_pOutput);

    // Pane 0 stretches; the indicators keep their widths.
    const int ids[PANE_COUNT] = {0, ID_INDICATOR_MASTER, ID_INDICATOR_ROW, ID_INDICATOR_IDENT, ID_INDICATOR_INSERT};
    const int widths[PANE_COUNT] = {0, 100, 100, 30, 30};
    for (int i = 0; i < PANE_COUNT; ++i) {
        auto* pane = new QLabel(ids[i] != 0 ? kv::LoadStr(unsigned(ids[i])) : QString(), this);
        pane->setObjectName(QStringLiteral("Pane%1").arg(i));
        if (i == 0) {
            statusBar()->addWidget(pane, 1);
        } else {
            pane->setMinimumWidth(widths[i]);
            pane->setAlignment(Qt::AlignCenter);
            pane->installEventFilter(this);
            statusBar()->addPermanentWidget(pane);
        }
        m_panes.append(pane);
    }
    SetPaneEnabled(1, false);
    SetPaneEnabled(3, false);
    SetPaneEnabled(4, false);
    MakeMenus();
}

namespace {

const QString kBarSection = QStringLiteral("Tool Bars");
const QString kBarValue = QStringLiteral("State");
constexpr int kBarStateVersion = 1;

} // namespace

void CMainFrame::MakeMenus()
{
    QMenu* file = Menu(QStringLiteral("&Файл"));
    const std::pair<int, const char*> fileCommands[] = {
        {57600, "&Новый\tCtrl+N"}, {57601, "&Открыть..."}, {32843, "Открыть друго&й...\tCtrl+O"},
        {32844, "&Импорт алгоритма DOS..."}, {33048, "И&мпорт файла ААМА DXF..."},
        {57603, "&Сохранить\tCtrl+S"}, {57604, "Сохранить &как..."}, {0, nullptr}, {57665, "Вы&ход"},
    };
    for (const auto& [id, text] : fileCommands) {
        if (id == 0) {
            file->addSeparator();
            continue;
        }
        QAction* action = AddMenuCommand(file, id, QString::fromUtf8(text));
        const QString keys = QString::fromUtf8(text).section(QLatin1Char('\t'), 1);
        if (!keys.isEmpty())
            action->setShortcut(QKeySequence(keys));
    }
    // The recent files go between the commands and "Выход".
    connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(file); });
    QMenu* view = Menu(QStringLiteral("&Вид"));
    struct Toggle
    {
        int id;
        const char* text;
        QWidget* bar;
    };
    const Toggle toggles[] = {
        {59392, "&Панель инструментов", ToolBar(IDR_MAINFRAME)},
        {59393, "&Строка состояния", statusBar()},
        {32877, "Панель &мастеров", ToolBar(IDR_MASTERS)},
        {33007, "Панель мастеров &3D", ToolBar(IDR_MASTERS_3D)},
        {32820, "&Окно вывода", m_pOutput},
    };
    for (const Toggle& t : toggles) {
        QAction* action = AddMenuCommand(view, t.id, QString::fromUtf8(t.text));
        action->setCheckable(true);
    }
    connect(view, &QMenu::aboutToShow, this, [this, view] {
        for (QAction* action : view->actions()) {
            const int id = action->data().toInt();
            QWidget* bar = id == 59392   ? static_cast<QWidget*>(ToolBar(IDR_MAINFRAME))
                           : id == 59393 ? static_cast<QWidget*>(statusBar())
                           : id == 32877 ? static_cast<QWidget*>(ToolBar(IDR_MASTERS))
                           : id == 33007 ? static_cast<QWidget*>(ToolBar(IDR_MASTERS_3D))
                           : id == 32820 ? static_cast<QWidget*>(m_pOutput)
                                         : nullptr;
            if (bar != nullptr)
                action->setChecked(bar->isVisible());
            CVuredaruzazApp* app = CVuredaruzazApp::Instance();
            action->setEnabled(app == nullptr || app->IsCommandEnabled(id));
        }
    });
    QMenu* window = Menu(QStringLiteral("&Окно"));
    const std::pair<int, const char*> commands[] = {
        {57648, "&Новое окно"},          {57650, "&Каскадом"},          {57651, "&Мозаикой"},
        {57652, "&Упорядочить по горизонтали"}, {0, nullptr},          {32775, "Окно &операторов"},
        {32776, "Окно &чертежа"},        {32814, "&Показать модель"},
    };
    for (const auto& [id, text] : commands) {
        if (id == 0)
            window->addSeparator();
        else
            AddMenuCommand(window, id, QString::fromUtf8(text));
    }
    connect(window, &QMenu::aboutToShow, this, [window] {
        CVuredaruzazApp* app = CVuredaruzazApp::Instance();
        for (QAction* action : window->actions())
            if (!action->isSeparator())
                action->setEnabled(app == nullptr || app->IsCommandEnabled(action->data().toInt()));
    });
}

void CMainFrame::FillRecentFiles(QMenu* file)
{
    for (QAction* action : file->actions())
        if (action->property("recent").toBool()) {
            m_menuCommands.removeAll(action);
            file->removeAction(action);
            action->deleteLater();
        }
    const QStringList files = recentFiles ? recentFiles() : QStringList();
    QAction* exit = MenuCommand(ID_APP_EXIT);
    for (int i = 0; i < files.size(); ++i) {
        const int id = ID_FILE_MRU_FIRST + i;
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), file);
        action->setData(id);
        action->setProperty("recent", true);
        connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
        file->insertAction(exit, action);
        m_menuCommands.append(action);
    }
}

QMenu* CMainFrame::Menu(const QString& title)
{
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    return menuBar()->addMenu(title);
}

QAction* CMainFrame::AddMenuCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
    m_menuCommands.append(action);
    return action;
}

QAction* CMainFrame::MenuCommand(int id) const
{
    for (QAction* action : m_menuCommands)
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void CMainFrame::LoadBarState()
{
    const int height = kv::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("WndOutputHeight"), 65);
    resizeDocks({m_pOutput}, {std::max(height, 20)}, Qt::Vertical);
    kv::RegValue value;
    const QString key = kv::ProfileKeyPath() + QLatin1Char('\\') + kBarSection;
    if (kv::RegStore::QueryValue(kv::RegHive::CurrentUser, key, kBarValue, value) == kv::RegStatus::Ok
        && value.type == kv::RegBinary)
        restoreState(value.data, kBarStateVersion);   // false on a broken state: the layout stays
}

void CMainFrame::SaveBarState() const
{
    const QString key = kv::ProfileKeyPath() + QLatin1Char('\\') + kBarSection;
    kv::RegStore::SetValue(kv::RegHive::CurrentUser, key, kBarValue,
                           kv::RegValue::FromBinary(saveState(kBarStateVersion)));
    kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("WndOutputHeight"), m_pOutput->height());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && app->MainFrame() == this) {
        if (!app->CanCloseAll()) {
            event->ignore();
            return;
        }
        app->StartAutosaveTimer(0);
        app->SetClosingAll(true);
        m_mdi->closeAllSubWindows();
        app->SetClosingAll(false);
    }
    QMainWindow::closeEvent(event);
}

QToolBar* CMainFrame::MakeBar(int id, const QString& name, const QList<int>& buttons)
{
    auto* bar = new QToolBar(name, this);
    bar->setObjectName(name);
    bar->setProperty("barId", id);
    for (int button : buttons) {
        if (button == 0) {
            bar->addSeparator();
            continue;
        }
        QString text = kv::LoadStr(unsigned(button));
        if (text.isEmpty())
            text = QString::number(button);
        QAction* action = bar->addAction(text.section(QLatin1Char('\n'), -1));
        action->setData(button);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, [this, button] { emit commandTriggered(button); });
    }
    m_bars.append(bar);
    return bar;
}

QToolBar* CMainFrame::ToolBar(int id) const
{
    for (QToolBar* bar : m_bars)
        if (bar->property("barId").toInt() == id)
            return bar;
    return nullptr;
}

QAction* CMainFrame::Command(int id) const
{
    for (QToolBar* bar : m_bars)
        for (QAction* action : bar->actions())
            if (action->data().toInt() == id)
                return action;
    return nullptr;
}

void CMainFrame::SetPaneEnabled(int index, bool on)
{
    if (QLabel* pane = m_panes.value(index))
        pane->setEnabled(on);
}

bool CMainFrame::IsPaneEnabled(int index) const
{
    QLabel* pane = m_panes.value(index);
    return pane != nullptr && pane->isEnabled();
}

void CMainFrame::SetRowText(const QString& text)
{
    m_panes[2]->setText(text.isEmpty() ? kv::LoadStr(ID_INDICATOR_ROW) : text);
}

void CMainFrame::ShowMasterIndicator(bool on, bool cycle)
{
    m_panes[1]->setText(kv::LoadStr(on && cycle ? ID_INDICATOR_MASTER_CYCLE : ID_INDICATOR_MASTER));
    SetPaneEnabled(1, on);
}

void CMainFrame::SetIdentifyMode(bool on)
{
    m_bIdentify = on;
    SetPaneEnabled(3, on);
}

void CMainFrame::SetInsertMode(bool on)
{
    m_bInsert = on;
    SetPaneEnabled(4, on);
}

void CMainFrame::RestoreStandardLayout()
{
    ToolBar(IDR_MAINFRAME)->setVisible(true);
    ToolBar(IDR_MASTERS)->setVisible(true);
    ToolBar(IDR_MASTERS_3D)->setVisible(false);
    m_pOutput->setVisible(true);
    statusBar()->setVisible(true);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_panes.value(1)) {
            emit masterPaneClicked();
        } else if (watched == m_panes.value(3)) {
            SetIdentifyMode(!m_bIdentify);
            emit commandTriggered(ID_IDENTIFY_MODE);
        } else if (watched == m_panes.value(4)) {
            SetInsertMode(!m_bInsert);
            emit commandTriggered(ID_INSERT_MODE);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
