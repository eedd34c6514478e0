// The command table, the help map, the combinations of the grading
// preview and the folder settings read at start.

#include "ladderon/gradationchoice.h"
#include "ladderon/ladderoncommands.h"
#include "ladderon/ladderonsettings.h"
#include "ladderon/tests/ladderontestkit.h"

#include "model/model.h"
#include "platform/regstore.h"
#include "settings/params.h"
#include "settings/registry.h"

#include <QSet>
#include <QTemporaryDir>

namespace {

using namespace ladderon;
using namespace ladderontest;

// Looks commands up by id and compares text and first key exactly, so a changed ampersand, tab or
// trailing space fails the case. An empty key stands for a command without one.
TEST(LadderonCommandsTest, TableHoldsThePartsTextsAndKeys)
{
    struct Case
    {
        int id;
        const char16_t* text;
        const char* key;
    };
    // The text and the key are held apart: the menu text shows "Ctrl^I" after its tab while the
    // key itself is "Ctrl+I", and ID_MULTIPLY has a key its text does not show. Changing a
    // shortcut can therefore mean changing both.
    const Case cases[] = {
        {ID_SET_PROPERTIES, u"Свойс&тва типового набора", ""},
        {ID_IMPORT_DOS, u"&Импорт DOS-набора...", ""},
        {ID_TABLE_ALL, u"Все табли&цы", ""},
        {ID_TABLE_AVERAGE, u"Усреднить ", ""},
        {ID_ROW_INSERT, u"&Вставить\tCtrl^I", "Ctrl+I"},
        {ID_ROW_APPEND, u"Вставить в конец\tCtrl^A", "Ctrl+A"},
        {ID_ROW_DELETE, u"&Удалить\tCtrl^Y", "Ctrl+Y"},
        {ID_ROW_DOWN, u"Сдвинуть в&низ\tCtrl^D", "Ctrl+D"},
        {ID_ROW_UP, u"Сдвинуть вве&рх\tCtrl^U", "Ctrl+U"},
        {ID_COPY_ALL, u"Копировать все в буфер обмена", ""},
        {ID_MULTIPLY, u"Умножить", "Ctrl+2"},
        {ID_FILE_SAVE_AS, u"Сохранить &как...\tCtrl+Shift+S", "Ctrl+Shift+S"},
    };
    for (const Case& c : cases) {
        const CommandEntry* entry = FindCommand(c.id);
        // ASSERT rather than EXPECT, because the next lines dereference the entry.
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->text, QString::fromUtf16(c.text)) << c.id;
        EXPECT_EQ(entry->keys.value(0), QString::fromLatin1(c.key)) << c.id;
    }
    // List comparison takes the order into account: the first key is the one the table test above
    // reads with value(0).
    EXPECT_EQ(FindCommand(ID_EDIT_COPY)->keys, (QStringList{"Ctrl+C", "Ctrl+Ins"}));
    EXPECT_EQ(FindCommand(ID_EDIT_UNDO)->keys, (QStringList{"Ctrl+Z", "Alt+Backspace"}));
    EXPECT_EQ(FindCommand(ID_CONTEXT_HELP)->keys, QStringList{QStringLiteral("Shift+F1")});
    // The tool tip loses the ampersand and the part after the tab, then takes the key in brackets,
    // written with a plus. A tip without a key has no brackets.
    EXPECT_EQ(ToolTip(*FindCommand(ID_ROW_INSERT)), QStringLiteral("Вставить (Ctrl+I)"));
    EXPECT_EQ(ToolTip(*FindCommand(ID_TABLE_NEXT)), QStringLiteral("Следующая"));
    EXPECT_EQ(MenuTitle(MenuRow), QStringLiteral("Ст&рока"));
    EXPECT_EQ(Prompt(ID_TABLE_NEXT), QStringLiteral("Перейти к следующей таблице"));
    EXPECT_EQ(Prompt(ID_ALLOWED_COMBINATIONS), QStringLiteral("Допустимые сочетания параметров размножения"));

    // No id twice, no key twice; every tool bar button is a command with
    // an icon.
    QSet<int> ids;
    // One set for all entries, so a second key such as "Ctrl+Ins" may not repeat another command's
    // first key either.
    QSet<QString> keys;
    for (const CommandEntry& entry : Commands()) {
        // Entries with id 0 are passed over before both checks: they may repeat, and their keys
        // are not compared.
        if (entry.id == 0)
            continue;
        EXPECT_FALSE(ids.contains(entry.id)) << entry.id;
        ids.insert(entry.id);
        for (const QString& key : entry.keys) {
            EXPECT_FALSE(keys.contains(key)) << key.toStdString();
            keys.insert(key);
        }
    }
    for (int bar : {128, 134})
        for (int id : ToolBarButtons(bar))
            if (id != 0) {
                ASSERT_NE(FindCommand(id), nullptr) << id;
                EXPECT_FALSE(FindCommand(id)->icon.isEmpty()) << id;
            }
    // The loop above skips the zeros in the button lists, so their number is pinned here for each
    // bar.
    EXPECT_EQ(ToolBarButtons(134).count(0), 2);
    EXPECT_EQ(ToolBarButtons(128).count(0), 3);
}

TEST(LadderonCommandsTest, HelpMap)
{
    struct Case
    {
        unsigned helpId;
        unsigned topic;
    };
    // The cases cover three outcomes: a command led to a shared topic (ID_FILE_OPEN and
    // ID_APP_EXIT both give 20000), an id answered with 0, and an id returned unchanged, as for
    // 10007 and ID_TABLE_ALL. 57618 is led to another command's id, still with the base added.
    const Case cases[] = {
        {HELP_COMMAND_BASE + ID_TABLE_NEXT, 20003}, {HELP_COMMAND_BASE + ID_FILE_OPEN, 20000},
        {HELP_COMMAND_BASE + ID_APP_EXIT, 20000},   {HELP_COMMAND_BASE + ID_EDIT_UNDO, 20001},
        {HELP_COMMAND_BASE + ID_COPY_ALL, 20001},   {HELP_COMMAND_BASE + ID_VIEW_STATUS_BAR, 20002},
        {HELP_COMMAND_BASE + ID_TABLE_RELOAD, 20003}, {HELP_COMMAND_BASE + 32793, 20004},
        {HELP_COMMAND_BASE + ID_CONTEXT_HELP, 20010}, {HELP_COMMAND_BASE + 57618, HELP_COMMAND_BASE + 57616},
        {0x5E801, 0},   {0x40014, 0},   {0x40002, 0},   {10007, 10007},
        {HELP_COMMAND_BASE + ID_TABLE_ALL, HELP_COMMAND_BASE + ID_TABLE_ALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpTopic(c.helpId), c.topic) << c.helpId;
}

TEST(GradationChoiceTest, CombinationsInSizeHeightFullnessOrder)
{
    CLadderonDoc doc;
    doc.OnNewDocument();
    CICLadderon& set = doc.GetSet();
    SetLists(set, {"88", "92", "96", "100"}, {"170", "176", "182"}, {"1"});
    // SetRange takes the parameter, its lower and upper positions and the base position. The table
    // covers sizes 0 to 2 and heights 0 to 1, which leaves size "100" at position 3 outside.
    set.GetTable(0)->SetRange(0, 0, 2, 0);
    set.GetTable(0)->SetRange(1, 0, 1, 0);
    CLadderonGradationRange range;
    range.sizeMax = 2;
    range.heightMax = 1;
    std::vector<std::unique_ptr<CICTrio>> trios = BuildGradationTrios(set, range);
    QStringList got;
    for (const auto& trio : trios) {
        // Size and height are enough to show the order, since the set has a single fullness. Three
        // sizes by two heights give six trios, with the height changing fastest.
        got.append(trio->m_TrioDef.GetValue(0) + QLatin1Char(':') + trio->m_TrioDef.GetValue(1));
        EXPECT_EQ(trio->m_bEnabled, 1);
        EXPECT_EQ(trio->m_nColor, 0xFFFFFFu);
    }
    EXPECT_EQ(got, (QStringList{"88:170", "88:176", "92:170", "92:176", "96:170", "96:176"}));
    // Outside every table: only with the nearest-table flag.
    range = {};
    // Position 3 is the size "100", which no table covers. The reset above also put the height
    // back to its default.
    range.sizeMin = range.sizeMax = 3;
    EXPECT_TRUE(BuildGradationTrios(set, range).empty());
    range.flags = 2;
    EXPECT_EQ(BuildGradationTrios(set, range).size(), 1u);
    // A lower position above the upper one, or none at all: nothing.
    range = {};
    range.sizeMin = 2;
    range.sizeMax = 1;
    EXPECT_TRUE(BuildGradationTrios(set, range).empty());
    // The upper position is still 1, so the pair is in order and the empty result comes from the
    // negative position alone.
    range.sizeMin = -1;
    EXPECT_TRUE(BuildGradationTrios(set, range).empty());
}

TEST(LadderonSettingsTest, MissingSizeSignPathEndsTheStart)
{
    // The registry of the test lies in its own folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the folder, so it is destroyed first: the hives let go of their files before
    // the folder is removed, also when an ASSERT leaves the test early.
    struct Hives
    {
        explicit Hives(const QTemporaryDir& dir)
        {
            kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
            kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        }
        ~Hives()
        {
            kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
            kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
        }
    } hives(dir);
    CICParams params;
    const CRegistry machine(kv::RegHive::LocalMachine);
    const QString key = params.GetCommonKey();
    // Deleted first so that the result does not depend on an earlier value.
    machine.Delete(key, QStringLiteral("SizeSignPath"));
    Messages().Clear();
    CLadderonSettings settings;
    EXPECT_FALSE(settings.Read(params));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("SizeSignPath not found in Registry")});

    // Present without a closing separator: one is added.
    ASSERT_TRUE(machine.WriteString(key, QStringLiteral("SizeSignPath"), QStringLiteral("C:\\Kroveta\\Sets")));
    ASSERT_TRUE(machine.WriteString(key, QStringLiteral("GraphEditor"), QStringLiteral("gimp")));
    // A missing PicturePath does not stop the reading, unlike a missing SizeSignPath: Read
    // succeeds and the path stays empty.
    machine.Delete(key, QStringLiteral("PicturePath"));
    Messages().Clear();
    ASSERT_TRUE(settings.Read(params));
    // The added separator follows the style of the path: a backslash here, a slash for "/srv/sets"
    // below.
    EXPECT_EQ(settings.sizeSignPath, QStringLiteral("C:\\Kroveta\\Sets\\"));
    EXPECT_EQ(settings.graphEditor, QStringLiteral("gimp"));
    EXPECT_TRUE(settings.picturePath.isEmpty());
    EXPECT_TRUE(settings.LocalSizeSignFolder().endsWith(QLatin1Char('/')));
    ASSERT_TRUE(machine.WriteString(key, QStringLiteral("SizeSignPath"), QStringLiteral("/srv/sets")));
    ASSERT_TRUE(settings.Read(params));
    EXPECT_EQ(settings.sizeSignPath, QStringLiteral("/srv/sets/"));
    // The messages were last cleared before the first successful read, so this covers both
    // successful reads.
    EXPECT_TRUE(Shown().isEmpty());
    machine.Delete(key, QStringLiteral("SizeSignPath"));
}

} // namespace
