/*
 * Turns command texts into started programs, and writes desktop links and registry export files. A
 * command goes through SplitCommandLine into words, LocalProgramPath makes the program's path
 * local, and Start hands both to kv::RunProgram. SplitCommandWithFiles takes a shorter way when
 * the whole text names an existing file. CreateShortcut picks the folder and file name, then
 * leaves the writing to CreateShellLink. For the registry, ListRegistryExportFiles names the files
 * that ExportRegistryFiles fills by their position in the list.
 */
#include "geometry/processfunctions.h"

#include "geometry/exception.h"
#include "geometry/messagefunctions.h"
#include "geometry/pathfunctions.h"
#include "geometry/textfunctions.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/regexport.h"
#include "platform/strings.h"
#include "platform/textfiles.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

enum : unsigned {
    IDS_COMMAND_TOO_LONG = 2238,
    IDS_FOLDER_MISSING = 2275,
};

constexpr qsizetype kMaxCommandLength = 4095;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A program named by a stored path ("C:\Prog\x.exe", "..\x") is made local;
// a bare name stays as it is, to be looked up in PATH.
QString LocalProgramPath(const QString& text)
{
    const bool stored = text.contains(QLatin1Char('\\'))
        || (text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter());
    return stored ? kv::LocalPath(text) : text;
}

QString LocalFolder(const QString& text)
{
    return text.isEmpty() ? text : LocalProgramPath(text);
}

bool Start(const QString& program, const QStringList& arguments, const QString& folder, bool wait)
{
    if (program.isEmpty())
        return false;
    kv::ProcessOptions options;
    options.workingFolder = folder;
    options.wait = wait;
    // Tells whether the program started, even after waiting; its exit code is not passed on.
    return kv::RunProgram(program, arguments, options).started;
}

// Escapes a value of a desktop entry.
QString DesktopValue(const QString& text)
{
    // Works in one pass, so the backslashes it adds are not escaped again. A raw line feed would
    // end the value and start a new line of the entry.
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString ShellFolderPath(int shellFolder)
{
    switch (shellFolder) {
    case ShellFolderDocuments: return kv::UserFolderPath(kv::UserFolder::Documents);
    case ShellFolderPictures: return kv::UserFolderPath(kv::UserFolder::Pictures);
    case ShellFolderDesktop: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    default: return QString();
    }
}

} // namespace

// Follows the quoting rules of the C run-time: first the program name, then arguments with
// backslash escapes. "C:\My Prog\x.exe" "a b" c gives the three words C:\My Prog\x.exe, a b and c.
// An unclosed quote runs to the end of the text.
QStringList SplitCommandLine(const QString& command)
{
    QStringList out;
    const qsizetype n = command.size();
    qsizetype i = 0;
    while (i < n && IsBlank(command[i]))
        ++i;
    if (i >= n)
        return out;

    // The program name: no escapes, quotes only group.
    QString program;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(command[i]))) {
        if (command[i] == QLatin1Char('"'))
            quoted = !quoted;
        else
            program += command[i];
        ++i;
    }
    out.append(program);

    for (;;) {
        while (i < n && IsBlank(command[i]))
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool inQuotes = false;
        while (i < n) {
            const QChar c = command[i];
            if (IsBlank(c) && !inQuotes)
                break;
            if (c == QLatin1Char('\\')) {
                qsizetype k = 0;
                while (i < n && command[i] == QLatin1Char('\\')) {
                    ++k;
                    ++i;
                }
                // Backslashes escape only in front of a quote: each pair gives one, and an odd one
                // left over makes the quote literal. After an even run i stays on the quote, which
                // the next turn takes as opening or closing. So a\"b gives a"b, while a\\"b c"
                // gives a\b c.
                if (i < n && command[i] == QLatin1Char('"')) {
                    arg += QString(k / 2, QLatin1Char('\\'));
                    if (k % 2 != 0) {
                        arg += QLatin1Char('"');
                        ++i;
                    }
                } else {
                    arg += QString(k, QLatin1Char('\\'));
                }
            } else if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one, and the quoting goes on: "a""b"
                // gives a"b.
                if (inQuotes && i + 1 < n && command[i + 1] == QLatin1Char('"')) {
                    arg += QLatin1Char('"');
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        // Appended even when empty, so that "" passes an empty argument.
        out.append(arg);
    }
    return out;
}

bool RunProcess(const QString& application, const QString& commandLine, const QString& folder,
                unsigned short /*show*/, bool wait)
{
    const QStringList words = SplitCommandLine(commandLine);
    const QString program = application.isEmpty() ? words.value(0) : application;
    // The first word of commandLine is dropped even when application is given, so it must stand
    // for the program: "x.exe -a" passes -a, while "-a" alone passes nothing.
    return Start(LocalProgramPath(program), words.mid(1), LocalFolder(folder), wait);
}

bool RunCommandLine(const QString& command, bool wait)
{
    if (command.size() > kMaxCommandLength)
        throw CICException(IDS_COMMAND_TOO_LONG, command);
    const QStringList words = SplitCommandLine(command);
    if (words.isEmpty())
        return false;
    return Start(LocalProgramPath(words[0]), words.mid(1), QString(), wait);
}

bool SplitCommandWithFiles(const QString& command, const QStringList& files, QString& program,
                           QStringList& arguments)
{
    // This text serves only to measure the length, with quotes and blanks: a command of 4090
    // characters and the file /a/b.txt make 4101 and throw. The files themselves go on as separate
    // arguments and need no quoting.
    QString text = command;
    for (const QString& file : files)
        text += QStringLiteral(" \"") + file + QLatin1Char('"');
    if (text.size() > kMaxCommandLength)
        throw CICException(IDS_COMMAND_TOO_LONG, text);
    // A program path with blanks chosen whole, as the settings' file choice
    // gives it, is the program itself.
    const QString whole = LocalProgramPath(command.trimmed());
    QStringList words;
    // A command followed by arguments normally names no file as a whole, and so is split into
    // words.
    if (!whole.isEmpty() && QFileInfo(whole).isFile())
        words << whole;
    else
        words = SplitCommandLine(command);
    // takeFirst removes the program, so words then holds just the arguments that go before the
    // files.
    program = words.isEmpty() ? QString() : LocalProgramPath(words.takeFirst());
    arguments = words + files;
    return !program.isEmpty();
}

bool RunCommandWithFiles(const QString& command, const QStringList& files)
{
    QString program;
    QStringList arguments;
    return SplitCommandWithFiles(command, files, program, arguments) && Start(program, arguments, QString(), false);
}

bool CreateShellLink(const QString& linkPath, const QString& target)
{
    const QFileInfo info(target);
    QString text = QStringLiteral("[Desktop Entry]\nType=Link\n");
    text += QLatin1String("Name=") + DesktopValue(GetPathFileName(linkPath)) + QLatin1Char('\n');
    // The absolute path keeps the link independent of the current folder. Percent-encoding leaves
    // plain ASCII, so the value needs no DesktopValue.
    text += QLatin1String("URL=")
        + QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()) + QLatin1Char('\n');
    if (info.isDir())
        text += QLatin1String("Icon=folder\n");
    const QByteArray bytes = text.toUtf8();
    return kv::WriteFileAtomically(linkPath, [&](QIODevice& device) { device.write(bytes); });
}

// Does nothing for an unknown shell folder or one that is not there. A missing target is reported
// and gets no link.
void CreateShortcut(int shellFolder, unsigned nameId, const QString& target)
{
    const QString folder = ShellFolderPath(shellFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString link = kv::JoinPath(
        folder, kv::Sprintf(QStringLiteral("%s %s.desktop"), kv::LoadStr(nameId), GetVersionText()));
    if (!QFileInfo::exists(target)) {
        MessageBoxFromResource(IDS_FOLDER_MISSING, target);
        return;
    }
    CreateShellLink(link, target);
}

void ListRegistryExportFiles(QString folder, QString suffix, QStringList& files)
{
    suffix.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The suffix goes in front of the file names: folder /out and suffix "my pc" give names that
    // begin with /out/my_pc_LM_ or /out/my_pc_CU_. The caller's list is replaced, not extended.
    const QString prefix = suffix.isEmpty() ? folder : folder + suffix + QLatin1Char('_');
    const QString v = GetVersionText();
    files = {
        prefix + kv::Sprintf(QStringLiteral("LM_%s_64_.reg"), v),
        prefix + kv::Sprintf(QStringLiteral("LM_%s_32_.reg"), v),
        prefix + kv::Sprintf(QStringLiteral("CU_%s_.reg"), v),
    };
}

bool ExportRegistryFiles(const QStringList& files)
{
    const QString v = GetVersionText();
    const struct { kv::RegHive hive; QString path; } branches[] = {
        {kv::RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Wow6432Node\\Kroveta\\") + v},
        {kv::RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Kroveta\\") + v},
        {kv::RegHive::CurrentUser, QStringLiteral("Software\\Kroveta\\") + v},
    };
    bool result = false;
    // File i takes branch i of the table, so the order of the list matters. A shorter list exports
    // just the first branches, names past the third are left alone, and an empty list gives false.
    for (qsizetype i = 0; i < files.size() && i < 3; ++i) {
        kv::RegStatus status = kv::ExportRegEdit4(branches[i].hive, branches[i].path, files[i]);
        // A branch this machine lacks (the 64-bit view) gives a file that
        // holds no key: every name asked for is written.
        if (status == kv::RegStatus::NotFound)
            status = kv::RegEdit4Writer().Save(files[i]) ? kv::RegStatus::Ok : kv::RegStatus::IoError;
        result = status == kv::RegStatus::Ok;
    }
    return result;
}
