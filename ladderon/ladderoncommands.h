#pragma once
// The commands of the size-sign set editor, defined once: the menu they
// belong to, the menu text with its mnemonic and key, every key that runs
// them, the icon and the tool bars. Menus, tool bars and keys are built
// from this table; the status-bar prompt of a command is the string of its
// id. The help topics of commands and windows are mapped here too.

#include <QList>
#include <QString>
#include <QStringList>

namespace ladderon {

enum Command : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PAGE_SETUP = 57605,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57666,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,

    ID_SET_PROPERTIES = 32771,
    ID_ALLOWED_COMBINATIONS = 32772,
    ID_TABLE_NEXT = 32773,
    ID_TABLE_PREV = 32774,
    ID_TABLE_FIRST = 32775,
    ID_TABLE_LAST = 32776,
    ID_TABLE_ADD = 32777,
    ID_TABLE_INSERT = 32778,
    ID_TABLE_DELETE = 32779,
    ID_TABLE_ALL = 32780,
    ID_IMPORT_DOS = 32781,
    ID_TABLE_RELOAD = 32792,
    ID_TRANSLITERATE = 32795,
    ID_TABLE_MAKE_FROM = 32798,
    ID_MULTIPLY = 32799,
    ID_TABLE_AVERAGE = 32800,
    ID_SHOW_GRADING = 32802,
    ID_PICTURE = 32813,
    ID_ROW_INSERT = 40794,
    ID_ROW_DELETE = 40795,
    ID_ROW_DOWN = 40841,
    ID_ROW_UP = 40842,
    ID_ROW_NORMALIZE = 40855,
    ID_ROW_APPEND = 40866,
    ID_COPY_ALL = 40925,
};

enum Menu : int { MenuNone = -1, MenuFile, MenuEdit, MenuView, MenuTable, MenuRow, MenuService, MenuHelp, MenuCount };

struct CommandEntry
{
    int id = 0;   // 0: a separator of its menu
    Menu menu = MenuNone;
    // The menu text: "&" before the mnemonic, the key after a tab.
    QString text;
    // Every key of the command, in the form QKeySequence reads; the first
    // is the one menus and tooltips show.
    QStringList keys;
    // A freedesktop theme name, or the name of one of the suite's icons.
    QString icon;
};

// The menu bar's titles, in order.
QString MenuTitle(Menu menu);
// Every command and separator, menu by menu in menu order; commands
// reached only by a key have MenuNone and come last.
const QList<CommandEntry>& Commands();
// The entry of a command, or null.
const CommandEntry* FindCommand(int id);
// The buttons of tool bars 128 and 134, 0 for a separator.
const QList<int>& ToolBarButtons(int bar);
// The menu text without "&" and the key part; the tooltip adds the first
// key in brackets.
QString PlainText(const CommandEntry& entry);
QString ToolTip(const CommandEntry& entry);
// The status-bar prompt: the string of the command's id (may be empty).
QString Prompt(int id);

// Help requests: a command comes as 65536 + its id, a window or control
// with its help id. The topic the help opens, or 0 for no help at all.
constexpr unsigned HELP_COMMAND_BASE = 0x10000;
unsigned HelpTopic(unsigned helpId);

} // namespace ladderon
