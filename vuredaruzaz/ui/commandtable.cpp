/*
 * Describes the program's commands as data: one table row joins a command's id with its menu,
 * text, icon, flags, handler and state function. Menus, tool bars, accelerators and help refer to
 * a command by its id and get the rest from the row through Find. Handlers return whether they
 * dealt with the command, and state functions answer whether it can be used now. Most rows pass
 * both questions on to the application; the small functions at the top serve the rows that need
 * something else. The lists are static and built on first use, so references and pointers into
 * them stay good for the whole run.
 */
#include "vuredaruzaz/ui/commandtable.h"
#include "platform/strings.h"

#include "interpreter/master.h"
#include "settings/paramsvuredaruzaz.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outcommands.h"
#include "vuredaruzaz/ui/outputcommands.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

namespace Commands {

// The common handler: the table stores plain function pointers, so this wrapper carries the id
// into the application's member function. Its partner for the state is Routed. A row that uses
// both has its whole logic in the application, and adding such a command here also needs its case
// there.
bool Route(CVuredaruzazApp& app, int id)
{
    return app.RouteCommand(id);
}

// Answers "not handled" and touches nothing. The rows that use it pair it with Never or Waits, so
// their entries are disabled as well; a row with this handler and an enabled state would offer a
// command that does nothing.
bool NotBuilt(CVuredaruzazApp&, int)
{
    return false;
}

// Asks the application with the row's id. The rows marked Checkable use this one, because their
// state changes while the program runs and the fixed answers below can't follow it.
CICCommandState Routed(const CVuredaruzazApp& app, int id)
{
    return app.RoutedState(id);
}

// For commands that work without a document, such as the settings, the exit and the help pages.
// The handler behind such a row must therefore cope with no active document by itself.
CICCommandState Always(const CVuredaruzazApp&, int)
{
    return {true, false};
}

// Tests just that a document is active, not what is in it. Handlers paired with it still meet
// documents in any condition, with or without a model or a finished run.
CICCommandState WithDocument(const CVuredaruzazApp& app, int)
{
    return {app.GetActiveDoc() != nullptr, false};
}

// Keeps a command disabled whatever the program is doing. The two import rows combine it with
// Route, so there the state alone holds the command back while its handler stays connected.
CICCommandState Never(const CVuredaruzazApp&, int)
{
    return {false, false};
}

// The work is done by the application, which returns false just when no document is active. An
// individual model counts as handled with nothing shown.
bool OnDraftGradation(CVuredaruzazApp& app, int)
{
    return app.ShowDraftGradation();
}
// Disabled without a document and for an individual model, the same two cases in which the handler
// does nothing. The two tests should be changed together.
CICCommandState DraftGradationState(const CVuredaruzazApp& app, int)
{
    return app.DraftGradationState();
}
// Gives the same answer as Never. The separate name lets the rows be told apart in the table;
// giving this function another result would enable its rows without changing those of Never.
CICCommandState Waits(const CVuredaruzazApp&, int)
{
    return {false, false};
}

// Serves two rows, 32801 and 32802. The id picks the mode, and each call turns that mode over. The
// state comes from Routed, so the check mark follows the main frame and isn't kept here.
bool ToggleMode(CVuredaruzazApp& app, int id)
{
    CMainFrame* frame = app.MainFrame();
    if (frame == nullptr)
        return false;
    // Anything other than the identify id falls to the insert mode, so a third mode needs its own
    // branch before its row may use this handler.
    if (id == CMainFrame::ID_IDENTIFY_MODE)
        frame->SetIdentifyMode(!frame->IdentifyMode());
    else
        frame->SetInsertMode(!frame->InsertMode());
    return true;
}

// Removes from the operator the objects its list names but the draft lacks. It reports the command
// as handled even when there was nothing to remove.
bool DeleteMissingOperands(CVuredaruzazApp& app, int)
{
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    if (doc == nullptr)
        return false;
    // The document is marked as modified just when the count is above zero, so an idle call
    // doesn't raise the question about saving.
    if (doc->m_interpreter.RemoveMissingOperands() > 0)
        doc->SetModifiedFlag();
    // Runs in both cases, after the removal, so the windows are brought in line with the
    // interpreter's present state.
    app.AfterMasterStep();
    return true;
}

// Serves 32804 and 32815. The difference between going on and starting afresh isn't made here: the
// id is handed on and the operator list decides by it.
bool RunToCursor(CVuredaruzazApp& app, int id)
{
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    if (doc == nullptr)
        return false;
    // The operator list's frame comes up and runs to its cursor.
    CChildFrame* frame = app.ShowFrame(doc, app.Params().GetSingleWindowInEffect() ? CChildFrame::Split : CChildFrame::OperatorList);
    // The frame's kind depends on the single-window setting, since in that mode the operator list
    // lives in the split frame. The view pointer is tested too, because a frame without an
    // operator list has null there.
    if (frame == nullptr || frame->OperatorView() == nullptr)
        return false;
    // In a split frame the focus decides which half ActiveView returns. Without this line the
    // draft would remain the active view and the run would be started from a list that isn't the
    // current one.
    frame->OperatorView()->setFocus();
    // The answer is kept in a variable because AfterMasterStep has to run before the return,
    // whether or not the view took the command.
    const bool handled = frame->OperatorView()->OnCommand(unsigned(id));
    app.AfterMasterStep();
    return handled;
}

// Looks at the interpreter's current row each time it is asked, so the entry goes on and off as
// the row changes.
CICCommandState MissingOperandsState(const CVuredaruzazApp& app, int)
{
    // The current row's list of objects names one the draft lacks.
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    return {doc != nullptr && doc->m_interpreter.CanDeleteMissingOperands() != 0, false};
}

// Maps a command to the class name of the master it starts. An id outside the list gives an empty
// string, which MasterBuilt takes as "no class to ask about" and not as an error: 33009 uses that
// state function without being listed here.
QString MasterClassOf(int id)
{
    // Several commands may share a class: 32979 and 32980 both name CICMasterLineCorrection2, and
    // 32944 and 32945 both name CICMasterOperatorMultipleDart. The class alone therefore doesn't
    // tell which command was given, and the id has to travel with it.
    static const std::pair<int, const char*> masters[] = {
        {32792, "CICMasterCalc"},          {32821, "CICMasterDistance"},
        {32822, "CICMasterDistanceCurve"}, {32840, "CICMasterAngle"},
        {32898, "CICMasterAngle3P"},       {32878, "CICMasterDirection"},
        {32899, "CICMasterAddDesignation"},
        {32978, "CICMasterLineCorrection"}, {32979, "CICMasterLineCorrection2"},
        {32980, "CICMasterLineCorrection2"}, {32839, "CICMasterLineCorrection"},
        {32944, "CICMasterOperatorMultipleDart"}, {32945, "CICMasterOperatorMultipleDart"},
        {32990, "CICMasterAddDetalName"},   {33051, "CICMasterSeamAngle"},
        {33053, "CICMasterGotoObject"},
    };
    for (const auto& [command, cls] : masters)
        if (command == id)
            return QString::fromLatin1(cls);
    return QString();
}

// Decides in three steps, from the cheapest refusal to the full answer: can the master be made at
// all, does the running master leave room for it, and what does the application say. A step can
// just refuse; enabling is left to the last one.
CICCommandState MasterBuilt(const CVuredaruzazApp& app, int id)
{
    const QString cls = MasterClassOf(id);
    // The test for an empty name comes first, so CanMakeMaster is asked about real class names and
    // an unlisted command isn't refused for lacking one.
    if (!cls.isEmpty() && !app.CanMakeMaster(cls))
        return {false, false};
    // The calculator and the macro operations start only when no master
    // runs, the measuring masters beside one that allows another master.
    const CVuredaruzazDoc* doc = app.GetActiveDoc();
    // No document and no running master both end as null, so the two tests below don't stop the
    // command in either case. A missing document is left for RoutedState to judge.
    const CICMaster* master = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
    // 32792 is the calculator and 32945 the macro operations. They are refused beside any running
    // master, even one that would allow another.
    if ((id == 32792 || id == 32945) && master != nullptr)
        return {false, false};
    const bool measuring = id == 32821 || id == 32822 || id == 32840 || id == 32898 || id == 32878;
    // For the five measuring ids the running master is asked. With a master that answers 0, the
    // distance command 32821 is disabled; with one that answers 1, it goes on to RoutedState.
    if (measuring && master != nullptr && master->AllowsOtherMaster() == 0)
        return {false, false};
    // Having passed the tests isn't enough to be enabled: the application can still disable the
    // command for reasons of its own.
    return app.RoutedState(id);
}

// A row holds the id, menu path, text, icon, flags, handler and state function. A slash in the
// path opens a submenu, "&" marks the access letter, and the text after a tab is the key as shown,
// while the working keys are in Accelerators. A row with id 0 is a separator with null text and
// null functions, so a reader must test the id before calling anything. A null path keeps a
// command out of the menus, yet Find still reaches it for the tool bars and keys.
const std::vector<Entry>& Table()
{
    // The order within each menu is the order here; separators that would
    // stand at an end or twice in a row are left out.
    static const std::vector<Entry> table = {
    {57600, u"Файл", u"&Новый\tCtrl+N", "document-new", BothMenus, Route, Routed},
    {57601, u"Файл", u"&Открыть...\tCtrl+O", "document-open", BothMenus, Route, Routed},
    {32843, u"Файл", u"Открыть друго&й...\tCtrl+O", "document-open", BothMenus, Route, Routed},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57603, u"Файл", u"&Сохранить...\tCtrl+S", "document-save", DocMenu, Route, Routed},
    {57604, u"Файл", u"Сохранить &как...\tCtrl+Shift+S", "document-save-as", DocMenu, Route, Routed},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32921, u"Файл", u"С&войства", "document-properties", DocMenu, Route, Routed},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57607, u"Файл", u"&Печать\tCtrl+P", "document-print", DocMenu, Route, Routed},
    {57609, u"Файл", u"Пр&едварительный просмотр", "document-print-preview", DocMenu, Route, Routed},
    {32984, u"Файл", u"Вывод фрагмента на принтер", "kv-print-fragment", DocMenu, Route, Routed},
    {32855, u"Файл", u"Печать гр&уппы лекал", nullptr, DocMenu, Route, Routed},
    {57606, u"Файл", u"Настройка &принтера", "document-page-setup", BothMenus, Route, Routed},
    {32838, u"Файл", u"Пара&метры печати", nullptr, BothMenus, OutputCommands::Run, Always},
    {32918, u"Файл", u"У&стройства вывода", "kv-plotter", BothMenus, OutputCommands::Run, Always},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32991, u"Файл/Экспорт", u"Экспорт типовых размерных признаков", "kv-export-size-signs", DocMenu, OnExportSizeSigns, SizeSignsExportState},
    {33002, u"Файл/Экспорт", u"Экспорт индивидуальных размерных признаков", "kv-export-client", DocMenu, OnExportClient, WithDocument},
    {32915, u"Файл/Экспорт", u"&Экспорт в BMP", nullptr, DocMenu, NotBuilt, Never},
    {33060, u"Файл/Экспорт", u"Экспорт для САПР \"Кровета\" версий  212-330", "kv-export-old", DocMenu, OnExportForOldVersions, WithDocument},
    {32924, u"Файл/Экспорт", u"Экспорт в HPGL (PLT)", nullptr, DocMenu | Removed, NotBuilt, Waits},
    {32919, u"Файл/Экспорт", u"Вывод на плотте&р", "kv-plotter", DocMenu | Removed, OutputCommands::Run, WithDocument},
    {32928, u"Файл/Экспорт", u"Экспорт в AAMA DXF", nullptr, DocMenu | Removed, NotBuilt, Waits},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57616, u"Файл", u"Предыдущий алгоритм", nullptr, BothMenus, Route, Always},
    {0, u"Файл", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57665, u"Файл", u"Вы&ход", "application-exit", BothMenus, Route, Always},
    {57643, u"Правка", u"&Отменить\tCtrl+Z", "edit-undo", DocMenu, Route, Routed},
    {57644, u"Правка", u"&Вернуть\tAlt^Shift^Back", "edit-redo", DocMenu, Route, Routed},
    {0, u"Правка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57635, u"Правка", u"В&ырезать", "edit-cut", DocMenu, Route, Routed},
    {57634, u"Правка", u"&Копировать", "edit-copy", DocMenu, Route, Routed},
    {57637, u"Правка", u"В&ставить", "edit-paste", DocMenu, Route, Routed},
    {0, u"Правка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57642, u"Правка", u"Вы&делить все", "edit-select-all", DocMenu, Route, Routed},
    {40925, u"Правка", u"Копировать все в буфер обмена", nullptr, DocMenu, Route, Routed},
    {0, u"Правка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57636, u"Правка", u"&Найти", "edit-find", DocMenu, Route, Routed},
    {57641, u"Правка", u"&Заменить", "edit-find-replace", DocMenu, Route, Routed},
    {0, u"Правка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32803, u"Правка", u"Пе&рерисовать\tCtrl^R", "view-refresh", DocMenu, Route, Routed},
    {59392, u"Вид", u"&Панель инструментов", nullptr, BothMenus | Checkable, Route, Routed},
    {32877, u"Вид", u"Панель &мастеров", nullptr, BothMenus | Checkable, Route, Routed},
    {33007, u"Вид", u"Панель мастеров &3D", nullptr, BothMenus | Checkable, Route, Routed},
    {59393, u"Вид", u"&Строка состояния", nullptr, BothMenus | Checkable, Route, Routed},
    {32820, u"Вид", u"&Окно вывода", nullptr, BothMenus | Checkable, Route, Routed},
    {0, u"Вид", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32823, u"Вид", u"Показать вс&е", nullptr, DocMenu, Route, Routed},
    {32824, u"Вид", u"Показать &точки", nullptr, DocMenu, Route, Routed},
    {32825, u"Вид", u"Показать &линии", nullptr, DocMenu, Route, Routed},
    {32826, u"Вид", u"Показать &детали", nullptr, DocMenu, Route, Routed},
    {32827, u"Вид", u"Показать пе&ременные", nullptr, DocMenu, Route, Routed},
    {32940, u"Вид", u"Показать то&чки 3D", nullptr, DocMenu, Route, Routed},
    {32941, u"Вид", u"Показать ли&нии 3D", nullptr, DocMenu, Route, Routed},
    {32942, u"Вид", u"Показать повер&хности", nullptr, DocMenu, Route, Routed},
    {32997, u"Вид", u"Показать &надписи", nullptr, DocMenu, Route, Routed},
    {32785, u"Масштаб", u"У&величить", "zoom-in", DocMenu, Route, Routed},
    {32786, u"Масштаб", u"У&меньшить", "zoom-out", DocMenu, Route, Routed},
    {32787, u"Масштаб", u"&По размерам окна", "zoom-fit-best", DocMenu, Route, Routed},
    {32788, u"Масштаб", u"Масштаб &1:1", "zoom-original", DocMenu, Route, Routed},
    {32846, u"Масштаб", u"Масштаб по &двум точкам", "kv-zoom-two-points", DocMenu, Route, Routed},
    {32929, u"Масштаб", u"&Динамический", "kv-zoom-dynamic", DocMenu, Route, Routed},
    {0, u"Масштаб", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {33021, u"Масштаб", u"Ввод с планшета", nullptr, DocMenu, Route, Routed},
    {0, u"Масштаб", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32798, u"Масштаб", u"Слабо нажать?", nullptr, DocMenu, Route, Always},
    {32805, u"Выполнение", u"&Выполнить весь алгоритм\tF5", "kv-run-all", DocMenu, Route, Routed},
    {32816, u"Выполнение", u"В&ыполнить весь алгоритм заново\tCtrl^F5", "kv-run-again", DocMenu, Route, Routed},
    {32819, u"Выполнение", u"Выполнить алгоритм &до паузы\tShift^F5", "kv-run-to-pause", DocMenu, Route, Routed},
    {32804, u"Выполнение", u"Выполнить алгоритм до &курсора\tF7", "kv-run-to-cursor", DocMenu, RunToCursor, WithDocument},
    {32815, u"Выполнение", u"Выполнить алгоритм &заново до курсора", nullptr, DocMenu, RunToCursor, WithDocument},
    {0, u"Выполнение", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32771, u"Выполнение", u"&Шаг алгоритма вперед\tF10", "kv-step-forward", DocMenu, Route, Routed},
    {32772, u"Выполнение", u"Шаг алгоритма &назад\tF9", "kv-step-back", DocMenu, Route, Routed},
    {32897, u"Выполнение", u"Ша&г алгоритма назад и удаление оператора\tCtrl^F9", "kv-step-back-delete", DocMenu, Route, Routed},
    {32817, u"Выполнение", u"За&йти в модуль\tShift^F10", "kv-module-enter", DocMenu, Route, Routed},
    {32818, u"Выполнение", u"Ве&рнуться в модуль\tShift^F9", "kv-module-leave", DocMenu, Route, Routed},
    {0, u"Выполнение", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32908, u"Выполнение", u"В&ернуться к началу алгоритма\tCtrl^F4", "kv-run-start", DocMenu, Route, Routed},
    {32987, u"Выполнение", u"Выполнить алгоритм назад до паузы\tCtrl^Shift^F4", "kv-run-back-to-pause", DocMenu, Route, Routed},
    {33053, u"Выполнение", u"Вернуть построение к моменту создания объекта\tCtrl^Shift^Click", "kv-back-to-object", DocMenu, Route, MasterBuilt},
    {0, u"Выполнение", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {33000, u"Выполнение", u"Сравнить построение в разных размерах", nullptr, DocMenu, Route, Routed},
    {32881, u"Мастера", u"&Выполнить мастер\tF10", "kv-master-finish", DocMenu, Route, Routed},
    {32879, u"Мастера", u"Шаг мастера в&перед\tEnter", "kv-master-forward", DocMenu, Route, Routed},
    {32880, u"Мастера", u"Шаг мастера &назад\tCtrl^BackSpace", "kv-master-back", DocMenu, Route, Routed},
    {32882, u"Мастера", u"От&менить мастер\tEsc", "kv-master-cancel", DocMenu, Route, Routed},
    {0, u"Мастера", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {33014, u"Мастера", u"Основные операторы\tAlt^1", "kv-ops-main", DocMenu, Route, Routed},
    {32829, u"Мастера", u"Действия с &точками\tAlt^2", "kv-ops-points", DocMenu, Route, Routed},
    {32830, u"Мастера", u"Действия с &линиями\tAlt^3", "kv-ops-lines", DocMenu, Route, Routed},
    {32831, u"Мастера", u"Гра&фические действия\tAlt^4", "kv-ops-graphics", DocMenu, Route, Routed},
    {32832, u"Мастера", u"&Действия с деталями\tAlt^5", "kv-ops-pieces", DocMenu, Route, Routed},
    {32833, u"Мастера", u"Структура &алгоритма\tAlt^6", "kv-ops-structure", DocMenu, Route, Routed},
    {32834, u"Мастера", u"Действия с точками3D\tAlt^7", "kv-ops-points3d", DocMenu, Route, Routed},
    {32835, u"Мастера", u"Действия с &линиями3D\tAlt^8", "kv-ops-lines3d", DocMenu, Route, Routed},
    {32836, u"Мастера", u"Графические действия3D\tAlt^9", "kv-ops-graphics3d", DocMenu, Route, Routed},
    {32828, u"Мастера", u"&Все операторы\tAlt^0", "kv-ops-all", DocMenu, Route, Routed},
    {32837, u"Мастера", u"Действия с поверхностями", "kv-ops-surfaces", DocMenu, Route, Routed},
    {0, u"Мастера", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32969, u"Мастера", u"Повторить оператор", "kv-repeat", DocMenu, Route, Routed},
    {33009, u"Мастера", u"Список возможных значений", "kv-value-list", DocMenu, Route, MasterBuilt},
    {0, u"Мастера", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32821, u"Мастера", u"&Расстояние по прямой", "kv-distance", DocMenu, Route, MasterBuilt},
    {32822, u"Мастера", u"Расстояние по &кривой", "kv-distance-curve", DocMenu, Route, MasterBuilt},
    {32840, u"Мастера", u"&Угол между двумя линиями", "kv-angle-lines", DocMenu, Route, MasterBuilt},
    {32898, u"Мастера", u"Уго&л по трем точкам", "kv-angle-3p", DocMenu, Route, MasterBuilt},
    {32878, u"Мастера", u"Угол &направления линии", "kv-direction", DocMenu, Route, MasterBuilt},
    {32899, u"Мастера", u"Д&обавить в текст обозначение\t Ctrl^B", "kv-designation", DocMenu, Route, MasterBuilt},
    {0, u"Мастера", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32978, u"Мастера/Графическая коррекция", u"По точкам", "kv-line-correction", DocMenu, Route, MasterBuilt},
    {32979, u"Мастера/Графическая коррекция", u"По принципу Безье", "kv-bezier", DocMenu, Route, MasterBuilt},
    {32980, u"Мастера/Графическая коррекция", u"C сохранением длины", "kv-bezier-length", DocMenu, Route, MasterBuilt},
    {32945, u"Мастера", u"Макрооперации", "kv-macros", DocMenu, Route, MasterBuilt},
    {0, u"Мастера", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32981, u"Мастера", u"Создать модуль", nullptr, DocMenu, Route, Routed},
    {32992, u"Мастера", u"Удалить несуществующие операнды\tCtrl^M", nullptr, DocMenu, DeleteMissingOperands, MissingOperandsState},
    {33051, u"Мастера", u"Показать типы срезов", nullptr, DocMenu, Route, MasterBuilt},
    {33023, u"Мастера", u"Восстановить стандартный", nullptr, DocMenu, Route, Routed},
    {32839, nullptr, u"Графическая коррекция плавной линии", "kv-line-correction", 0, Route, MasterBuilt},
    {32944, nullptr, u"Перенос вытачки", "kv-dart", 0, Route, MasterBuilt},
    {32990, nullptr, u"Список деталей", "kv-piece-list", 0, Route, MasterBuilt},
    {32793, u"Формулы", u"&Пересчитать формулы\tF4", "kv-recalculate", DocMenu, Route, Routed},
    {32812, u"Формулы", u"П&араметры размножения", "kv-grading-params", DocMenu, Route, Routed},
    {32864, u"Формулы", u"&Индивидуальные обмеры", nullptr, DocMenu, Route, Routed},
    {0, u"Формулы", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32962, u"Формулы", u"Загрузить типовые формулы", "kv-standard-formulas", DocMenu, OnStandardFormulas, StandardFormulasState},
    {33037, u"Формулы", u"Обновить неиспользуемые формулы", nullptr, DocMenu, Route, Routed},
    {33031, u"Формулы", u"Пояснение\tCtrl^Т", nullptr, DocMenu, Route, Routed},
    {0, u"Формулы", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32851, u"Формулы", u"&Документы", nullptr, DocMenu, MeasureDocuments, WithDocument},
    {32957, u"Формулы", u"Табель мер", "kv-measure-table", DocMenu, MeasureDocuments, WithDocument},
    {33029, nullptr, u"Табель мер документа", "kv-measure-table-doc", 0, MeasureDocuments, WithDocument},
    {32845, u"Алгоритм", u"Настройки алгоритма", "kv-algorithm-settings", DocMenu, Route, Routed},
    {32863, u"Алгоритм", u"Описани&е", "kv-description", DocMenu, OnDescription, WithDocument},
    {32862, u"Алгоритм", u"&Рисунок", "kv-picture", DocMenu, OnPicture, WithDocument},
    {33045, u"Алгоритм", u"Удалить Рисунок", "kv-picture-delete", DocMenu, OnDeletePicture, WithDocument},
    {32853, u"Алгоритм", u"&Перевести", "kv-translate", DocMenu, OnTranslate, WithDocument},
    {32905, u"Алгоритм", u"&Установить пароль", nullptr, DocMenu, NotBuilt, Never},
    {0, u"Алгоритм", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32939, u"Алгоритм", u"Вызываемые модули", nullptr, DocMenu, Route, Routed},
    {32920, u"Модель", u"&Создать модель заново", "kv-model-create", DocMenu, Route, Routed},
    {32814, u"Модель", u"&Показать модель", "kv-model", DocMenu, Route, Routed},
    {32865, u"Модель", u"&Индивидуальная модель", nullptr, DocMenu, Route, Routed},
    {32927, u"Модель", u"&Удалить модель", nullptr, DocMenu, Route, Routed},
    {0, u"Модель", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32966, u"Модель", u"Размножение чертежа", nullptr, DocMenu, OnDraftGradation, DraftGradationState},
    {32968, u"Модель", u"Размножение через нормы", nullptr, DocMenu | Removed, Route, Routed},
    {0, u"Модель", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32917, u"Модель", u"С&оздать спецификацию", "kv-cutting-list", DocMenu, OnCuttingList, CuttingListState},
    {32967, u"Модель", u"Экспорт норм", "kv-norms", DocMenu, OnExportNorms, WithDocument},
    {32985, u"Модель", u"Техническое задание", "kv-task", DocMenu, OnTechnicalTask, WithDocument},
    {32988, u"Модель", u"Рекомендации для раскладки", "kv-marker-notes", DocMenu, OnMarkerNotes, WithDocument},
    {32994, u"Модель", u"Фурнитура", nullptr, DocMenu | Removed, Route, Routed},
    {32813, nullptr, u"Построить модель", nullptr, 0, Route, Routed},
    {32777, u"Сервис", u"&Настройки", "preferences-system", BothMenus, Route, Always},
    {32792, u"Сервис", u"&Калькулятор", "accessories-calculator", DocMenu, Route, MasterBuilt},
    {0, u"Сервис", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32847, u"Сервис", u"Тип&овые наборы размерных признаков", nullptr, BothMenus, Route, Always},
    {32960, u"Сервис", u"Табли&цы соответствий", nullptr, BothMenus, Route, Always},
    {32961, u"Сервис", u"Типовые формулы", nullptr, BothMenus, Route, Always},
    {32993, u"Сервис", u"Справочник фурнитуры", nullptr, BothMenus, Route, Always},
    {33012, u"Сервис", u"Справочник стилей наметочных линий", nullptr, BothMenus, Route, Always},
    {33039, u"Сервис", u"Прятать неиспользуемые формулы\tAlt^F", nullptr, BothMenus | Checkable, Route, Routed},
    {0, u"Сервис", nullptr, nullptr, BothMenus, nullptr, nullptr},
    // The two imports leave the menus and stay disabled; their handlers
    // stay. 33048 would need the AAMA import switch, which every load of
    // the settings turns off.
    {32844, u"Сервис", u"&Импорт алгоритма DOS...", "kv-import-dos", BothMenus | Removed, Route, Never},
    {33048, u"Сервис", u"И&мпорт файла ААМА DXF...", "kv-import-dxf", BothMenus | Removed, Route, Never},
    {32854, u"Сервис", u"Про&блема", "kv-problem", BothMenus, OnProblem, Always},
    {33028, u"Сервис", u"Резервное копирование всех данных", "kv-backup", BothMenus, OnDataBackup, DataBackupState},
    {0, u"Сервис", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32801, u"Сервис", u"&Идентификация\tAlt^D", nullptr, BothMenus | Checkable, ToggleMode, Routed},
    {32802, u"Сервис", u"&Вставка\tAlt^B", nullptr, BothMenus | Checkable, ToggleMode, Routed},
    {32948, u"Сервис", u"ПУСК", "kv-start", BothMenus, Route, Always},
    {57612, nullptr, u"Отправить по почте", nullptr, 0, NotBuilt, Waits},
    {57648, u"Окно", u"&Новое окно", "window-new", DocMenu, Route, Routed},
    {57650, u"Окно", u"&Каскадом", nullptr, DocMenu, Route, Routed},
    {57651, u"Окно", u"&Мозаикой", nullptr, DocMenu, Route, Routed},
    {57652, u"Окно", u"&Упорядочить по горизонтали", nullptr, DocMenu, Route, Routed},
    {0, u"Окно", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {32775, u"Окно", u"Окно &операторов", "kv-operators", DocMenu, Route, Routed},
    {32776, u"Окно", u"Окно &чертежа", "kv-draft", DocMenu, Route, Routed},
    {32791, u"Окно", u"Окно &формул", "kv-formulas", DocMenu, Route, Routed},
    {32841, u"Окно", u"Окно &размерных признаков", "kv-size-signs", DocMenu, Route, Routed},
    {32842, u"Окно", u"Окно &всех формул", nullptr, DocMenu, Route, Routed},
    {57667, u"Справка", u"&Содержание справки", "help-contents", BothMenus, Route, Always},
    {57669, u"Справка", u"&Контекстная справка", "help-browser", BothMenus, Route, Always},
    {0, u"Справка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {33041, u"Справка", u"Начало работы", "kv-manual", BothMenus, OnManualStart, Always},
    {33043, u"Справка", u"Учебник", "kv-manual", BothMenus, OnManualTutor, Always},
    {33044, u"Справка", u"Мастер класс", "kv-manual", BothMenus, OnManualMasterClass, Always},
    {33042, u"Справка", u"Видео уроки", nullptr, BothMenus, Route, Always},
    {0, u"Справка", nullptr, nullptr, BothMenus, nullptr, nullptr},
    {57664, u"Справка", u"О &программе", "help-about", BothMenus, Route, Always},
    };
    // Handed out by reference, since Find returns addresses of its rows. A copy of the table made
    // by a caller would have other addresses.
    return table;
}

// Returns the row of a command, or null for an id the table doesn't have. Callers that get their
// id from outside must test the result. The pointer refers into the static table, so it needs no
// freeing.
const Entry* Find(int id)
{
    // Separators have id 0 too. Without this test, asking for 0 would return the first separator,
    // a row whose text and functions are null.
    if (id == 0)
        return nullptr;
    // The first match wins, so an id entered twice would hide its second row, with that row's menu
    // and flags.
    for (const Entry& entry : Table())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Gives the top-level titles from left to right. Without its "&" a title equals the first part of
// the paths in the table, as "Ви&д" does with "Вид"; renaming a menu means changing both places.
QStringList MenuTitles(int menu)
{
    // The short menu, 128, has four titles. They are the menus in which the table has commands
    // marked BothMenus; the BothMenus rows in other menus are separators. Any other number gets
    // the full set of twelve.
    if (menu == 128)
        return {QStringLiteral("&Файл"), QStringLiteral("&Сервис"), QStringLiteral("Ви&д"), QStringLiteral("Справ&ка")};
    return {QStringLiteral("&Файл"),      QStringLiteral("&Правка"),   QStringLiteral("Ви&д"),
            QStringLiteral("Мас&штаб"),   QStringLiteral("В&ыполнение"), QStringLiteral("Мастера"),
            QStringLiteral("Ф&ормулы"),   QStringLiteral("&Алгоритм"), QStringLiteral("&Модель"),
            QStringLiteral("&Сервис"),    QStringLiteral("&Окно"),     QStringLiteral("Справ&ка")};
}

// Pairs a key with a command id, apart from the table because the two don't match one to one.
// 57643 has two keys, Ctrl+Z and Alt+Backspace. Ctrl+O is shown by 57601 and 32843 but goes to
// 32843, and Ctrl+F7 starts 32815, whose menu text names no key. A key should stand here once, or
// it would be ambiguous which command it means.
const std::vector<Accelerator>& Accelerators()
{
    // The keys of accelerator table 128 and those the menu texts name.
    // Enter, Esc and Ctrl+Backspace of the master commands belong to the
    // output window's input line, which sends them on itself.
    static const std::vector<Accelerator> keys = {
        {"Ctrl+N", 57600},       {"Ctrl+O", 32843},         {"Ctrl+S", 57603},       {"Ctrl+Shift+S", 57604},
        {"Ctrl+P", 57607},       {"Alt+B", 32801},          {"Alt+D", 32802},        {"Alt+F", 33039},
        {"F5", 32805},           {"Ctrl+F5", 32816},        {"Shift+F5", 32819},     {"F7", 32804},
        {"Ctrl+F7", 32815},      {"F10", 32771},            {"F9", 32772},           {"Ctrl+F9", 32897},
        {"Shift+F10", 32817},    {"Shift+F9", 32818},       {"Ctrl+F4", 32908},      {"Ctrl+Shift+F4", 32987},
        {"F4", 32793},           {"Alt+1", 33014},          {"Alt+2", 32829},        {"Alt+3", 32830},
        {"Alt+4", 32831},        {"Alt+5", 32832},          {"Alt+6", 32833},        {"Alt+7", 32834},
        {"Alt+8", 32835},        {"Alt+9", 32836},          {"Alt+0", 32828},        {"Ctrl+B", 32899},
        {"Ctrl+M", 32992},       {"Ctrl+W", 33009},         {"Ctrl+R", 32803},       {"Ctrl+Z", 57643},
        {"Alt+Backspace", 57643}, {"Alt+Shift+Backspace", 57644},
    };
    return keys;
}

// Turns a menu text into plain words for tips and the status line: "&Новый", a tab and "Ctrl+N"
// become "Новый". The key is cut off first, then the access marks are taken out.
QString PlainText(const Entry& entry)
{
    // A separator has no text and gives an empty string; the steps below leave that empty.
    QString text = entry.text != nullptr ? QString::fromUtf16(entry.text) : QString();
    text = text.section(QLatin1Char('\t'), 0, 0);
    // "&&" stands for one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // By now a doubled ampersand is hidden behind the character \x01, so this removes just the
    // access marks. "A&&B &C" becomes "A\x01B C" here and "A&B C" on the next line. Without the
    // detour both signs of the pair would be lost.
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.trimmed();
}

// Returns the key as the menu writes it, often with "^" between the parts. It is meant for
// showing; Accelerators spells its keys with "+".
QString KeyText(const Entry& entry)
{
    const QString text = entry.text != nullptr ? QString::fromUtf16(entry.text) : QString();
    // Takes everything after the first tab. The trimming matters for 32899, whose text has a blank
    // after the tab: the result is "Ctrl^B" without it. A text with no tab gives an empty string,
    // which ToolTip relies on.
    return text.contains(QLatin1Char('\t')) ? text.section(QLatin1Char('\t'), 1).trimmed() : QString();
}

// Command 32805 gives "Выполнить весь алгоритм (F5)", and 32785, which has no key, just
// "Увеличить" without empty brackets.
QString ToolTip(const Entry& entry)
{
    const QString key = KeyText(entry);
    return key.isEmpty() ? PlainText(entry) : PlainText(entry) + QStringLiteral(" (") + key + QLatin1Char(')');
}

// Falls back on the menu words for commands outside the short list. A command given its own text
// must be added to that list as well as to the string table.
QString StatusText(const Entry& entry)
{
    // These say more on the status line than in the menu; their texts sit in
    // the string table under the command's id (other ids there mean other
    // things, so the table is not asked for every command).
    static const QList<int> own = {32802, 32844, 32917, 32918};
    return own.contains(entry.id) ? kv::LoadStr(unsigned(entry.id)) : PlainText(entry);
}

// Ids from left to right, with 0 for a gap between groups. The row of an id supplies its icon, tip
// and handler, so a button can be moved or added here without touching those. 33029 is in no menu,
// which makes this bar its visible place.
const QList<int>& MainBar()
{
    // The buttons of tool bar 128; the algorithm settings (32845) and the
    // measurement table of the current document (33029) join their groups.
    static const QList<int> buttons = {
        57600, 32843, 57603, 57604, 0, 32919, 57609, 0, 32803, 32786, 32785, 32787, 32788, 32846, 32929, 0,
        57635, 57634, 57637, 57643, 57644, 0, 32897, 32908, 32772, 32771, 32805, 0, 32804, 33053, 0, 32862, 32985,
        32845, 0, 32812, 32841, 32791, 32814, 32957, 33029, 32917, 0, 57667, 57669, 32972, 32973};
    return buttons;
}

// The first id matters beyond the layout: the help takes the menu of 32881 for bar commands that
// are in no menu, so the first entry must remain a command with a row and a menu path, not a
// separator. 32839, 32944 and 32990 are the buttons that depend on it, as their rows have a null
// path.
const QList<int>& MasterBar()
{
    // Tool bar 165; the dart transfer (32944) and the piece names (32990)
    // join the masters.
    static const QList<int> buttons = {32881, 32879, 32880, 33009, 32882, 0,     33014, 32829, 32830,
                                       32831, 32832, 32833, 0,     32821, 32822, 32840, 32898, 32878,
                                       32899, 32839, 32979, 32945, 32944, 32990};
    return buttons;
}

// The four commands that open the operator groups for 3D points, lines, graphics and surfaces.
// They also stand in the "Мастера" menu, so hiding this bar doesn't take them away.
const QList<int>& Master3DBar()
{
    static const QList<int> buttons = {32834, 32835, 32836, 32837};
    return buttons;
}

} // namespace Commands
