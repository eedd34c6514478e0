// Every help topic a program of the suite can open has its page among the
// pages shipped beside the programs, and the command tables that the
// pages quote hold each quoted menu text with its key, on the page of the
// command's own topic; no menu command is left off its page.

#include "administrator/ui/proppageusers.h"
#include "interpreter/operatorregistry.h"
#include "ladderon/ladderoncommands.h"
#include "ladderon/ui/dlgaverage.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/dlgchoisegradation.h"
#include "ladderon/ui/dlgdosimport.h"
#include "ladderon/ui/dlgparmval.h"
#include "ladderon/ui/dlgpars.h"
#include "ladderon/ui/ladderonapp.h"
#include "ladderon/ui/ladderonhelp.h"
#include "ladderon/ui/ladderonview.h"
#include "launcher/ui/launcherdlg.h"
#include "platform/help.h"
#include "vuredaruzaz/icapp.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/commandtable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

QString Folder(const char* program)
{
    return kv::HelpFolder(QString::fromLatin1(program));
}

void ExpectPages(const char* program, const std::set<unsigned>& topics)
{
    for (unsigned topic : topics)
        EXPECT_TRUE(QFileInfo(kv::HelpPagePath(Folder(program), topic)).isFile()) << program << " " << topic;
}

QString ReadPage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The command rows of a page: menu text and key as the page quotes them.
QList<std::pair<QString, QString>> QuotedCommands(const QString& page)
{
    static const QRegularExpression row(
        QStringLiteral("<td class=\"cmd\">([^<]*)</td><td class=\"key\">([^<]*)</td>"));
    QList<std::pair<QString, QString>> quoted;
    for (auto it = row.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(1);
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        quoted.append({text, m.captured(2)});
    }
    return quoted;
}

struct MenuCommand
{
    QString text;
    QString key;
    unsigned topic;
};

// Each page quotes only commands of its own topic, with their keys, and
// names every menu command of that topic.
void ExpectPagesQuoteTheTable(const char* program, const QList<MenuCommand>& commands)
{
    std::map<unsigned, QSet<QString>> expected;
    for (const MenuCommand& c : commands)
        expected[c.topic].insert(c.text + QLatin1Char('\t') + c.key);
    std::map<unsigned, QSet<QString>> found;
    const QDir dir(Folder(program));
    for (const QString& name : dir.entryList({QStringLiteral("*.html")})) {
        bool ok = false;
        const unsigned topic = QFileInfo(name).completeBaseName().toUInt(&ok);
        for (const auto& [text, key] : QuotedCommands(ReadPage(dir.filePath(name)))) {
            const QString quoted = text + QLatin1Char('\t') + key;
            EXPECT_TRUE(ok && expected[topic].contains(quoted))
                << program << " " << name.toStdString() << ": \"" << text.toStdString() << "\" " << key.toStdString();
            found[topic].insert(quoted);
        }
    }
    for (const auto& [topic, texts] : expected)
        for (const QString& text : texts)
            EXPECT_TRUE(found[topic].contains(text)) << program << " " << topic << " lacks " << text.toStdString();
}

} // namespace

TEST(HelpPages, ConstructionProgramOpensOnlyTopicsWithPages)
{
    std::set<unsigned> topics;
    QList<MenuCommand> menu;
    for (const Commands::Entry& entry : Commands::Table()) {
        if (entry.id == 0)
            continue;
        const unsigned topic = AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + unsigned(entry.id));
        topics.insert(topic);
        if (entry.menu != nullptr && (entry.where & Commands::Removed) == 0)
            menu.append({Commands::PlainText(entry), Commands::KeyText(entry), topic});
    }
    // The recent files and the mask boxes of the tool bar.
    for (unsigned id : {57617u, 57625u, 32972u, 32973u})
        topics.insert(AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + id));
    for (unsigned context : AppHelp::WindowContexts())
        topics.insert(AppHelp::TopicOf(context));
    // The settings pages.
    for (unsigned context : {10013u, 10014u, 10015u, 10016u, 10017u, 10018u, 10022u, 131251u, 135472u})
        topics.insert(context);
    // F1 on an operator row: the operator's page.
    for (int i = 0; i < kv::kOperatorCount; ++i)
        topics.insert(unsigned(kv::OperatorTable()[i].id + 1));
    ExpectPages("devirevorav", topics);
    ExpectPagesQuoteTheTable("devirevorav", menu);

    // A command the topic table leaves out opens its menu's page; one in no
    // menu the contents.
    EXPECT_EQ(AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + 33000), 20005u);
    EXPECT_EQ(AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + 32854), 20006u);
    EXPECT_EQ(AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + 32944), 20009u);
    EXPECT_EQ(AppHelp::TopicOf(CICApp::HELP_COMMAND_BASE + 57612), AppHelp::kContents);
    EXPECT_EQ(AppHelp::TopicOf(10019), 10019u);
}

TEST(HelpPages, SizeSignEditorOpensOnlyTopicsWithPages)
{
    std::set<unsigned> topics;
    QList<MenuCommand> menu;
    for (const ladderon::CommandEntry& entry : ladderon::Commands()) {
        if (entry.id == 0)
            continue;
        const unsigned topic = ladderon::PageTopic(ladderon::HELP_COMMAND_BASE + unsigned(entry.id));
        topics.insert(topic);
        if (entry.menu != ladderon::MenuNone) {
            const QString key = entry.text.contains(QLatin1Char('\t')) ? entry.text.section(QLatin1Char('\t'), 1) : QString();
            menu.append({ladderon::PlainText(entry), key, topic});
        }
    }
    topics.insert(ladderon::PageTopic(ladderon::HELP_COMMAND_BASE + 57620));
    for (unsigned context :
         {unsigned(CLadderonApp::kAboutHelp), unsigned(CLadderonApp::kMainFrameHelp), unsigned(CLadderonView::kHelpContext),
          unsigned(CDlgChoiseFile::kHelpContext), unsigned(CDlgChoiseTable::kHelpContext),
          unsigned(CDlgParmVal::kHelpContext), unsigned(CDlgPars::kHelpContext), unsigned(CDlgDosImport::kHelpContext),
          unsigned(CICDlgAverage::kHelpContext), unsigned(CICDlgChoiseGradation::kHelpContext)})
        topics.insert(ladderon::PageTopic(context));
    // The frame areas and bars open nothing.
    EXPECT_EQ(ladderon::PageTopic(0x5E801), 0u);
    topics.erase(0u);
    ExpectPages("ladderon", topics);
    ExpectPagesQuoteTheTable("ladderon", menu);
    // Rows have no topic of their own: the table's page.
    EXPECT_EQ(ladderon::PageTopic(ladderon::HELP_COMMAND_BASE + ladderon::ID_ROW_INSERT), 20003u);
    EXPECT_EQ(ladderon::PageTopic(ladderon::HELP_COMMAND_BASE + ladderon::ID_TABLE_NEXT), 20003u);
}

TEST(HelpPages, LauncherAndAdministrationOpenOnlyPagesThatExist)
{
    // The module pages open from ProgramPath, where a first start copies
    // them from the shipped ones.
    CLauncherDlg launcher;
    for (int id = CLauncherDlg::kFirstHelpButton; id < CLauncherDlg::kFirstHelpButton + 9; ++id) {
        const QString page = launcher.HelpPagePath(id);
        EXPECT_TRUE(QFileInfo(QDir(Folder("kroveta")).filePath(QFileInfo(page).fileName())).isFile())
            << id << " " << page.toStdString();
    }
    ExpectPages("kroveta", {CLauncherDlg::kHelpContext});
    ExpectPages("rezoridudarar", {CICPropPageUsers::HELP_CONTEXT, 10015u});
}

namespace {

// A help context the sources hand to a window or a dialog.
struct SourceContext
{
    QString program;
    unsigned context = 0;
    // Written as a command's context (0x10000 + id): the command's page.
    bool command = false;
    QString where;
};

unsigned SourceNumber(const QString& text)
{
    return text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(nullptr, 16) : text.toUInt();
}

// Help contexts are 10000 and above; the constants named for help below that
// are dialog and button ids.
constexpr unsigned kFirstHelpContext = 10000;

// Reads the sources of the programs (tests left out) for their help
// contexts: constants whose names speak of help ("HELP_CONTEXT",
// "kHelpContext", "m_nHelpContext = ..."), and numbers written straight into
// the calls that give a window its context (SetHelpContext, SetHelpTopic,
// the settings pages and the wizard pages).
QList<SourceContext> HelpContextsInTheSources()
{
    static const QRegularExpression constant(QStringLiteral(
        R"(\b([A-Za-z_]\w*)\s*=\s*(0x[0-9A-Fa-f]+|\d+)(?:\s*\+\s*(0x[0-9A-Fa-f]+|\d+|IDD)\b)?)"));
    static const QRegularExpression idd(QStringLiteral(R"(\bIDD\s*=\s*(\d+))"));
    static const QRegularExpression call(
        QStringLiteral(R"(\b(?:SetHelpContext|SetHelpTopic|CICPropPage\w*|CICWizardPage)\s*\(([^;{}]*))"));
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*")"));
    static const QRegularExpression number(QStringLiteral(R"((?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.]))"));
    const QString program[][2] = {{QStringLiteral("ladderon"), QStringLiteral("ladderon")},
                                  {QStringLiteral("launcher"), QStringLiteral("kroveta")},
                                  {QStringLiteral("administrator"), QStringLiteral("rezoridudarar")}};
    QList<SourceContext> found;
    const QDir root(QStringLiteral(KV_SOURCE_DIR));
    for (const char* folder : {"platform", "settings", "tabulon", "geometry", "draft", "interpreter", "operators",
                               "model", "views", "masters", "output", "vuredaruzaz", "ladderon", "launcher",
                               "administrator"}) {
        QString owner = QStringLiteral("devirevorav");
        for (const auto& [name, helpProgram] : program)
            if (name == QLatin1String(folder))
                owner = helpProgram;
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (relative.contains(QLatin1String("/tests/")))
                continue;
            const QString text = ReadPage(path);
            const auto add = [&](unsigned context, bool command) {
                if (context >= kFirstHelpContext)
                    found.append({owner, context, command, relative});
            };
            for (auto m = constant.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString name = match.captured(1);
                if (!name.contains(QLatin1String("help"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("ID"))
                    || name.endsWith(QLatin1String("_BASE")))
                    continue;
                unsigned value = SourceNumber(match.captured(2));
                const QString plus = match.captured(3);
                const bool command = !plus.isEmpty() && value == 0x10000;
                if (plus == QLatin1String("IDD")) {
                    // The dialog's id given before it in the same file.
                    QRegularExpressionMatch last;
                    for (auto i = idd.globalMatch(text.left(int(match.capturedStart()))); i.hasNext();)
                        last = i.next();
                    value += last.captured(1).toUInt();
                } else if (!plus.isEmpty()) {
                    value += SourceNumber(plus);
                }
                add(value, command);
            }
            for (auto m = call.globalMatch(text); m.hasNext();) {
                QString arguments = m.next().captured(1);
                arguments.remove(quoted);
                for (auto n = number.globalMatch(arguments); n.hasNext();)
                    add(SourceNumber(n.next().captured(1)), false);
            }
        }
    }
    return found;
}

} // namespace

// Every help context that the sources hand to a window or a dialog opens a
// page of its own program: F1 never says that a page is missing. A context
// written as a command's (0x10000 + id) opens that command's page; any other
// opens the page of its own number, also when the number is a command's too.
TEST(HelpPages, EveryHelpContextInTheSourcesOpensItsPage)
{
    const QList<SourceContext> contexts = HelpContextsInTheSources();
    // The reading finds the contexts of every kind of source.
    std::set<std::pair<QString, unsigned>> seen;
    for (const SourceContext& c : contexts)
        seen.insert({c.program, c.context});
    for (const auto& known : std::set<std::pair<QString, unsigned>>{
             {QStringLiteral("devirevorav"), 10000u},  {QStringLiteral("devirevorav"), 10014u},
             {QStringLiteral("devirevorav"), 10023u},  {QStringLiteral("devirevorav"), 10031u},
             {QStringLiteral("devirevorav"), 98389u},  {QStringLiteral("devirevorav"), 134261u},
             {QStringLiteral("devirevorav"), 135472u}, {QStringLiteral("ladderon"), 98307u},
             {QStringLiteral("kroveta"), 131174u},     {QStringLiteral("rezoridudarar"), 131179u}})
        EXPECT_TRUE(seen.count(known) != 0) << known.first.toStdString() << " " << known.second;

    for (const SourceContext& c : contexts) {
        unsigned topic = c.context;
        if (c.program == QLatin1String("devirevorav"))
            topic = AppHelp::WindowTopic(c.context);
        else if (c.program == QLatin1String("ladderon"))
            topic = ladderon::DialogTopic(c.context);
        const std::string where = c.where.toStdString() + ": " + std::to_string(c.context);
        if (!c.command) {
            EXPECT_EQ(topic, c.context) << where;
        }
        EXPECT_TRUE(QFileInfo(kv::HelpPagePath(Folder(c.program.toLatin1().constData()), topic)).isFile())
            << c.program.toStdString() << " " << where << " -> " << topic;
    }
}

// Contents pages reach every page of their program through links, and no
// link of any page leads nowhere.
TEST(HelpPages, LinksLeadToPagesAndContentsReachEveryPage)
{
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    const std::pair<const char*, const char*> programs[] = {
        {"devirevorav", "20010.html"}, {"ladderon", "131200.html"}, {"kroveta", "131174.html"}, {"rezoridudarar", "131179.html"}};
    for (const auto& [program, contents] : programs) {
        const QDir dir(Folder(program));
        std::set<QString> reached{QString::fromLatin1(contents)};
        QList<QString> todo{QString::fromLatin1(contents)};
        while (!todo.isEmpty()) {
            const QString name = todo.takeFirst();
            for (auto it = link.globalMatch(ReadPage(dir.filePath(name))); it.hasNext();) {
                const QString target = it.next().captured(1);
                ASSERT_TRUE(QFileInfo(dir.filePath(target)).isFile()) << program << " " << name.toStdString() << " -> " << target.toStdString();
                if (target.endsWith(QLatin1String(".html")) && reached.insert(target).second)
                    todo.append(target);
            }
        }
        for (const QString& name : dir.entryList({QStringLiteral("*.html")}))
            EXPECT_TRUE(reached.count(name) != 0) << program << " " << name.toStdString() << " is not reached";
    }
}
