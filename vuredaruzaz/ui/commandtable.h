#pragma once
// The construction program's commands, defined once: id, the menu that
// holds it, the menu text with its mnemonic and key text, icon, handler and
// update rule. The menus without documents (128) and with documents (129),
// the tool bars, the accelerator table 128 and the palettes are built from
// this table and nowhere else.
//
// A command whose function waits for other work has the update rule
// Waits: it is shown and disabled. To build it, give its entry a handler
// and an update rule (often Routed) and write the handler function.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class CVuredaruzazApp;

struct CICCommandState
{
    bool enabled = true;
    bool checked = false;
};

namespace Commands {

// Runs the command; false when nothing handled it.
using Handler = bool (*)(CVuredaruzazApp& app, int id);
// Whether the command can run now (and its check mark).
using Update = CICCommandState (*)(const CVuredaruzazApp& app, int id);

enum Where : unsigned {
    NoDocMenu = 1,    // menu 128, no document open
    DocMenu = 2,      // menu 129, documents open
    BothMenus = NoDocMenu | DocMenu,
    Removed = 4,      // the program removes it from the menus; its handler stays
    Checkable = 8,
};

struct Entry
{
    int id;                 // 0: a separator of its menu
    const char16_t* menu;   // pop-up path, "/" between levels; null: no menu
    const char16_t* text;   // menu text: "&" before the mnemonic, "\t" before the key
    const char* icon;       // freedesktop or the suite's icon name; null: none
    unsigned where;
    Handler handler;
    Update update;
};

// The table in menu order.
const std::vector<Entry>& Table();
const Entry* Find(int id);

// The top-level pop-ups of menu 128 or 129, in order.
QStringList MenuTitles(int menu);

// Accelerator table 128: key sequence (Qt's portable text) and command.
struct Accelerator
{
    const char* keys;
    int id;
};
const std::vector<Accelerator>& Accelerators();

// The menu text without "&" and without the key text; the key text alone.
QString PlainText(const Entry& entry);
QString KeyText(const Entry& entry);
// The tool tip: the plain text, then the key in parentheses.
QString ToolTip(const Entry& entry);
// The status-line text: a command's own text from the string table, else
// the plain text.
QString StatusText(const Entry& entry);

// Tool-bar buttons, 0 for a separator.
const QList<int>& MainBar();
const QList<int>& MasterBar();
const QList<int>& Master3DBar();

// The recent-file entry: the list of recent algorithms stands in its place.
enum : int { ID_FILE_MRU_FIRST = 57616, ID_FILE_MRU_LAST = 57631 };

// Handlers and rules of the table.
bool Route(CVuredaruzazApp& app, int id);       // the program's command routing
bool NotBuilt(CVuredaruzazApp& app, int id);    // nothing yet
CICCommandState Routed(const CVuredaruzazApp& app, int id);
CICCommandState Always(const CVuredaruzazApp& app, int id);
CICCommandState WithDocument(const CVuredaruzazApp& app, int id);
CICCommandState Never(const CVuredaruzazApp& app, int id);   // the Parts keep it disabled
CICCommandState Waits(const CVuredaruzazApp& app, int id);   // its function is other work
// A command that starts a master: disabled until the program can make that
// master (the masters are built one by one), then Routed.
CICCommandState MasterBuilt(const CVuredaruzazApp& app, int id);
// Handlers of single commands.
bool ToggleMode(CVuredaruzazApp& app, int id);              // 32801, 32802
bool DeleteMissingOperands(CVuredaruzazApp& app, int id);   // 32992
bool RunToCursor(CVuredaruzazApp& app, int id);             // 32804, 32815: in the operator list
CICCommandState MissingOperandsState(const CVuredaruzazApp& app, int id);
bool MeasureDocuments(CVuredaruzazApp& app, int id);      // 32851, 32957, 33029

// The master class a command starts; empty for other commands.
QString MasterClassOf(int id);

} // namespace Commands
