/*
 * Turns one constant table of menu rows into the run-time command list and answers lookups on it.
 * Commands converts the rows to Qt types on its first call, and FindCommand builds a hash of
 * positions into that same list, so both hand out data that lives until the program ends. The tool
 * bar lists hold ids only, which FindCommand resolves to entries. PlainText and ToolTip derive
 * display text from an entry, while HelpTopic works apart from the list, with its own id ranges.
 */
#include "ladderon/ladderoncommands.h"

#include "platform/strings.h"

#include <QHash>

namespace ladderon {

namespace {

// Holds plain literals so that the table can be constexpr; Commands makes the Qt strings from
// them.
struct Row
{
    int id;
    Menu menu;
    // Null for separators, which Commands turns into an empty QString.
    const char16_t* text;
    const char* keys;   // "|" between keys
    const char* icon;
};

// Menu by menu, in menu order; id 0 is a separator.
constexpr Row kRows[] = {
    {ID_FILE_NEW, MenuFile, u"&Новый\tCtrl+N", "Ctrl+N", "document-new"},
    {ID_FILE_OPEN, MenuFile, u"&Открыть...\tCtrl+O", "Ctrl+O", "document-open"},
    {ID_IMPORT_DOS, MenuFile, u"&Импорт DOS-набора...", "", ""},
    {ID_SET_PROPERTIES, MenuFile, u"Свойс&тва типового набора", "", "document-properties"},
    {ID_ALLOWED_COMBINATIONS, MenuFile, u"Допустимые сочетания", "", "kv-combinations"},
    {0, MenuFile, nullptr, "", ""},
    {ID_FILE_SAVE, MenuFile, u"&Сохранить\tCtrl+S", "Ctrl+S", "document-save"},
    {ID_FILE_SAVE_AS, MenuFile, u"Сохранить &как...\tCtrl+Shift+S", "Ctrl+Shift+S", "document-save-as"},
    {0, MenuFile, nullptr, "", ""},
    {ID_FILE_PRINT, MenuFile, u"&Печать...\tCtrl+P", "Ctrl+P", "document-print"},
    {ID_FILE_PRINT_PREVIEW, MenuFile, u"Пред&варительный просмотр", "", "document-print-preview"},
    {ID_FILE_PRINT_SETUP, MenuFile, u"&Настройка печати...", "", "document-page-setup"},
    {0, MenuFile, nullptr, "", ""},
    {ID_APP_EXIT, MenuFile, u"В&ыход", "", "application-exit"},

    {ID_EDIT_UNDO, MenuEdit, u"&Отменить\tCtrl+Z", "Ctrl+Z|Alt+Backspace", "edit-undo"},
    {0, MenuEdit, nullptr, "", ""},
    {ID_EDIT_CUT, MenuEdit, u"&Вырезать\tCtrl+X", "Ctrl+X|Shift+Del", "edit-cut"},
    {ID_EDIT_COPY, MenuEdit, u"&Копировать\tCtrl+C", "Ctrl+C|Ctrl+Ins", "edit-copy"},
    {ID_EDIT_PASTE, MenuEdit, u"Вст&авить\tCtrl+V", "Ctrl+V|Shift+Ins", "edit-paste"},
    {0, MenuEdit, nullptr, "", ""},
    {ID_COPY_ALL, MenuEdit, u"Копировать все в буфер обмена", "", ""},

    {ID_VIEW_TOOLBAR, MenuView, u"&Панель инструментов", "", ""},
    {ID_VIEW_STATUS_BAR, MenuView, u"&Строка состояния", "", ""},

    {ID_TABLE_ALL, MenuTable, u"Все табли&цы", "", "kv-tables"},
    {0, MenuTable, nullptr, "", ""},
    {ID_TABLE_NEXT, MenuTable, u"&Следующая", "", "go-next"},
    {ID_TABLE_PREV, MenuTable, u"&Предыдущая", "", "go-previous"},
    {ID_TABLE_FIRST, MenuTable, u"П&ервая", "", "go-first"},
    {ID_TABLE_LAST, MenuTable, u"П&оследняя", "", "go-last"},
    {0, MenuTable, nullptr, "", ""},
    {ID_TABLE_ADD, MenuTable, u"Добавить", "", "list-add"},
    {ID_TABLE_DELETE, MenuTable, u"&Удалить", "", "list-remove"},
    {ID_TABLE_RELOAD, MenuTable, u"&Загрузить заново", "", "view-refresh"},
    {ID_TABLE_INSERT, MenuTable, u"&Вставить", "", "kv-table-insert"},
    {0, MenuTable, nullptr, "", ""},
    {ID_TABLE_MAKE_FROM, MenuTable, u"Сделать из", "", ""},
    {ID_TABLE_AVERAGE, MenuTable, u"Усреднить ", "", ""},

    {ID_ROW_INSERT, MenuRow, u"&Вставить\tCtrl^I", "Ctrl+I", ""},
    {ID_ROW_APPEND, MenuRow, u"Вставить в конец\tCtrl^A", "Ctrl+A", ""},
    {ID_ROW_DELETE, MenuRow, u"&Удалить\tCtrl^Y", "Ctrl+Y", ""},
    {ID_ROW_DOWN, MenuRow, u"Сдвинуть в&низ\tCtrl^D", "Ctrl+D", "go-down"},
    {ID_ROW_UP, MenuRow, u"Сдвинуть вве&рх\tCtrl^U", "Ctrl+U", "go-up"},
    {0, MenuRow, nullptr, "", ""},
    {ID_ROW_NORMALIZE, MenuRow, u"Нормализовать все", "", ""},

    {ID_TRANSLITERATE, MenuService, u"&Перевести", "", ""},
    {ID_MULTIPLY, MenuService, u"Умножить", "Ctrl+2", ""},
    {ID_SHOW_GRADING, MenuService, u"Показать размножение", "", ""},
    {ID_PICTURE, MenuService, u"Рисунок", "", "insert-image"},

    {ID_HELP_FINDER, MenuHelp, u"&Вызов справки", "", "help-contents"},
    {ID_CONTEXT_HELP, MenuHelp, u"&Что это?\tShift+F1", "Shift+F1", "kv-context-help"},
    {0, MenuHelp, nullptr, "", ""},
    {ID_APP_ABOUT, MenuHelp, u"&О программе Ladderon...", "", "help-about"},

    // Reached by their keys only.
    {ID_HELP, MenuNone, u"Справка\tF1", "F1", ""},
    {ID_NEXT_PANE, MenuNone, u"Следующая область\tF6", "F6", ""},
    {ID_PREV_PANE, MenuNone, u"Предыдущая область\tShift+F6", "Shift+F6", ""},
};

// Indexed by the Menu value, so the order must follow the enum. A title too many does not compile,
// but one too few would leave a null pointer at the end.
constexpr const char16_t* kMenuTitles[MenuCount] = {
    u"&Файл", u"&Правка", u"&Вид", u"&Таблица", u"Ст&рока", u"Сервис", u"&Справка",
};

} // namespace

// MenuNone (-1) and MenuCount fall outside the titles and give an empty string.
QString MenuTitle(Menu menu)
{
    return menu >= 0 && menu < MenuCount ? QString::fromUtf16(kMenuTitles[menu]) : QString();
}

const QList<CommandEntry>& Commands()
{
    // A function-local static is built once, on the first call, and never changed afterwards, so
    // references and entry pointers into the list stay valid.
    static const QList<CommandEntry> commands = [] {
        QList<CommandEntry> list;
        for (const Row& row : kRows) {
            CommandEntry e;
            e.id = row.id;
            e.menu = row.menu;
            e.text = row.text != nullptr ? QString::fromUtf16(row.text) : QString();
            // "Ctrl+Z|Alt+Backspace" becomes two keys, the first being the one shown. Skipping
            // empty parts gives a command without keys an empty list, which ToolTip tests for.
            e.keys = QString::fromLatin1(row.keys).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            e.icon = QString::fromLatin1(row.icon);
            list.append(e);
        }
        return list;
    }();
    return commands;
}

// Looks the id up in a hash of list positions: ID_FILE_SAVE, the seventh row, is stored as 6. An
// id of the enum that has no row, such as ID_FILE_MRU_FILE1, gives null. Separators are left out
// because they share id 0, so FindCommand(0) is null too. Ids must be unique in the table, since a
// later insert replaces an earlier one.
const CommandEntry* FindCommand(int id)
{
    static const QHash<int, qsizetype> index = [] {
        QHash<int, qsizetype> map;
        const QList<CommandEntry>& list = Commands();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id != 0)
                map.insert(list[i].id, i);
        return map;
    }();
    const auto it = index.find(id);
    return it == index.end() ? nullptr : &Commands()[*it];
}

const QList<int>& ToolBarButtons(int bar)
{
    static const QList<int> main = {ID_FILE_NEW,       ID_FILE_OPEN,          ID_FILE_SAVE, ID_FILE_SAVE_AS, 0,
                                    ID_SET_PROPERTIES, ID_ALLOWED_COMBINATIONS, ID_PICTURE, 0,
                                    ID_FILE_PRINT_PREVIEW, 0, ID_APP_ABOUT, ID_CONTEXT_HELP};
    static const QList<int> tables = {ID_TABLE_ALL,  0,         ID_TABLE_FIRST,   ID_TABLE_PREV,  ID_TABLE_NEXT,
                                      ID_TABLE_LAST, 0,         ID_TABLE_ADD,     ID_TABLE_DELETE, ID_TABLE_RELOAD,
                                      ID_TABLE_INSERT};
    static const QList<int> none;
    // An unknown bar number gives the empty list, so the returned reference is valid for every
    // argument.
    return bar == 128 ? main : bar == 134 ? tables : none;
}

QString PlainText(const CommandEntry& entry)
{
    // Cuts at the tab before removing the mnemonic mark: "&Сохранить\tCtrl+S" gives "Сохранить".
    // Every "&" goes, so a doubled one would not survive as a literal character. The final trim
    // matters for texts such as "Усреднить ", which end in a space.
    QString text = entry.text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QString ToolTip(const CommandEntry& entry)
{
    const QString text = PlainText(entry);
    // The key comes from the key list, not from the menu text: the row command whose menu shows
    // "Ctrl^I" gets the tooltip "Вставить (Ctrl+I)".
    return entry.keys.isEmpty() ? text : text + QStringLiteral(" (") + entry.keys.front() + QLatin1Char(')');
}

QString Prompt(int id)
{
    // Separators and negative ids stop here; cast to unsigned, -1 would become a huge string id.
    return id > 0 ? kv::LoadStr(unsigned(id)) : QString();
}

// Tries the no-help list, then the recent files, then the command ranges; a request that none of
// them matches is its own topic. For example, 65536 + 57603 = 123139 is a command request for id
// 57603, which lies in the first-column range 57603 to 57604 and opens topic 20000.
unsigned HelpTopic(unsigned helpId)
{
    struct Topic
    {
        unsigned first;
        unsigned last;
        unsigned topic;
    };
    // Both ends of a range are included. The ranges do not overlap, so their order has no effect;
    // a new one must keep that or be placed with care, as the first match wins.
    static constexpr Topic kCommandTopics[] = {
        {57600, 57601, 20000}, {57603, 57604, 20000}, {57665, 57665, 20000},
        {32795, 32795, 20001}, {40925, 40925, 20001}, {57634, 57635, 20001}, {57637, 57637, 20001},
        {57643, 57643, 20001}, {59392, 59393, 20002}, {32773, 32779, 20003}, {32792, 32792, 20003},
        {32793, 32794, 20004}, {57664, 57664, 20010}, {57667, 57667, 20010}, {57669, 57669, 20010},
    };
    // Frame areas (caption, minimize, maximize, close) and the status and
    // dock bars: no help.
    static constexpr unsigned kNoHelp[] = {0x40002, 0x40008, 0x40009, 0x40014, 0x5E801, 0x5E81B, 0x5E81C};
    // These values lie above the command range, so without this test the last return would hand
    // them back as topics.
    for (unsigned none : kNoHelp)
        if (helpId == none)
            return 0;
    // Recent files 57617 to 57625 share the topic of the first one, 65536 + 57616 = 123152. Id
    // 57616 itself needs no test: it is in no range below and is returned unchanged with the same
    // result.
    if (helpId >= HELP_COMMAND_BASE + 57617 && helpId <= HELP_COMMAND_BASE + 57625)
        return HELP_COMMAND_BASE + ID_FILE_MRU_FILE1;
    // Only ids 1 to 65535 count as commands; window and control help ids outside this span skip
    // the table.
    if (helpId > HELP_COMMAND_BASE && helpId < 2 * HELP_COMMAND_BASE) {
        const unsigned id = helpId - HELP_COMMAND_BASE;
        for (const Topic& t : kCommandTopics)
            if (id >= t.first && id <= t.last)
                return t.topic;
    }
    return helpId;
}

} // namespace ladderon
