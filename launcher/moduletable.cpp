/*
 * Builds the launcher's program table, finds the file behind a row and starts it with the
 * arguments that the row asks for. Fill has to run before StartModule, because it sets the paths
 * and the user name that a start reads. Rights are not kept in the table: the caller passes them
 * with each start. The right columns, file names and row settings share one row number, so a row
 * must be added or moved in all three.
 */
#include "launcher/moduletable.h"

#include "launcher/runningprogram.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Shown for a file that cannot be resolved and for a process that fails to start.
constexpr unsigned IDS_MODULE_NOT_INSTALLED = 4784;

// Users-table column of each row's right; -1: always allowed.
constexpr int kRightColumn[CModuleTable::kRows] = {
    -1,
    CICUserData::colDevirevorav,
    CICUserData::colUsers,
    CICUserData::colTechnol,
    CICUserData::colRarore,
    CICUserData::colPelmaro,
    CICUserData::colSales,
    CICUserData::colChief,
    CICUserData::colAdmin,
    -1,
};

bool IsShell(const QString& fileName)
{
    // env and xargs are here because they run whatever command their arguments name.
    static const QStringList shells = {
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"), QStringLiteral("zsh"),
        QStringLiteral("ksh"), QStringLiteral("mksh"), QStringLiteral("csh"), QStringLiteral("tcsh"),
        QStringLiteral("fish"), QStringLiteral("busybox"), QStringLiteral("env"), QStringLiteral("xargs"),
    };
    return shells.contains(fileName);
}

} // namespace

// Row 0 is empty since its program comes from a setting. The name also goes into the launch token,
// so it ties a token to one module. A row outside 0 to 9 makes at() throw.
const QString& CModuleTable::ProgramFile(int row)
{
    static const std::array<QString, kRows> files = {
        QString(),
        QStringLiteral("devirevorav"),
        QStringLiteral("kroveta-clients"),
        QStringLiteral("kroveta-technology"),
        QStringLiteral("kroveta-marker"),
        QStringLiteral("kroveta-planning"),
        QStringLiteral("kroveta-sales"),
        QStringLiteral("kroveta-management"),
        QStringLiteral("rezoridudarar"),
        QStringLiteral("kroveta-collections"),
    };
    return files.at(row);
}

void CModuleTable::Fill(const QString& programPath, const QString& graphEditor, const QString& userName)
{
    struct RowInfo
    {
        const char16_t* name;
        CModuleUserArg userArg;
        bool mayRunAgain;
    };
    static const RowInfo rows[kRows] = {
        {u"Художник", CModuleUserArg::None, true},
        {u"Конструктор", CModuleUserArg::Login, true},
        {u"Клиенты", CModuleUserArg::None, false},
        {u"Технология", CModuleUserArg::Plain, true},
        {u"Раскладка лекал", CModuleUserArg::Login, true},
        {u"Планирование производства", CModuleUserArg::Plain, true},
        {u"Учет готовой продукции", CModuleUserArg::None, true},
        {u"Директор", CModuleUserArg::None, true},
        {u"Настройки", CModuleUserArg::None, true},
        {u"Планирование коллекций", CModuleUserArg::Plain, true},
    };
    m_strUser = userName;
    const QString folder = kv::LocalPath(programPath);
    // Only 10 of the 15 slots are filled; the others keep empty names and paths.
    for (int row = 0; row < kRows; ++row) {
        CModuleRow& r = m_rows[row];
        r.name = QString::fromUtf16(rows[row].name);
        r.userArg = rows[row].userArg;
        r.mayRunAgain = rows[row].mayRunAgain;
        r.executable = row == 0 ? graphEditor : kv::JoinPath(folder, ProgramFile(row));
        // The lookup here only chooses the folder. If neither place has the program, the programs
        // folder's path stays, and StartModule resolves it again, so a program installed there
        // later still starts.
        if (row != 0 && ResolveProgram(r.executable).isEmpty()) {
            const QString beside = kv::JoinPath(OwnFolder(), ProgramFile(row));
            if (!OwnFolder().isEmpty() && !ResolveProgram(beside).isEmpty())
                r.executable = beside;
        }
    }
}

namespace {
QString& OwnFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString CModuleTable::OwnFolder()
{
    if (!OwnFolderOverride().isEmpty())
        return OwnFolderOverride();
    // applicationDirPath needs an application object; without one the folder is empty and Fill
    // skips the second lookup.
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

void CModuleTable::SetOwnFolder(const QString& folder)
{
    // An empty folder ends the override.
    OwnFolderOverride() = folder;
}

void CModuleTable::SetGraphEditor(const QString& graphEditor)
{
    m_rows[0].executable = graphEditor;
}

QString CModuleTable::ResolveProgram(const QString& executable)
{
    if (executable.trimmed().isEmpty())
        return QString();
    QString path;
    // The whole text is one path or one name, not a command line: nothing splits it at blanks.
    if (executable.contains(QLatin1Char('/')) || executable.contains(QLatin1Char('\\')))
        path = kv::LocalPath(executable);
    else
        path = QStandardPaths::findExecutable(executable);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return QString();
    // Neither the name given nor the file it leads to may be a shell: the
    // table names programs, never a command interpreter.
    if (IsShell(info.fileName()) || IsShell(QFileInfo(info.canonicalFilePath()).fileName()))
        return QString();
    // A link is returned under its own path, not its target's.
    return info.absoluteFilePath();
}

int CModuleTable::StartModule(int row, const Rights& rights) const
{
    // The one refusal without a message.
    if (row < 0 || row >= kRows)
        return -1;
    const CModuleRow& r = m_rows[row];
    // Any value but 0 lets the module start.
    if (rights[row] == 0) {
        kv::MessageBox(kv::ModuleNotAllowedText(r.name), kv::MsgOk);
        return -1;
    }
    // A missing file counts as not running, so it falls through to the not-installed message.
    if (!r.mayRunAgain && kv::IsProgramRunning(r.executable)) {
        kv::MessageBox(QStringLiteral("Подсистема ") + r.name + QStringLiteral("\nУже запущена"), kv::MsgOk);
        return -1;
    }
    const QString program = ResolveProgram(r.executable);
    if (program.isEmpty()) {
        kv::MessageBoxId(IDS_MODULE_NOT_INSTALLED, kv::MsgOk);
        return -1;
    }
    // Each argument stays one argument, a name with blanks included.
    QStringList arguments;
    // Declared out here because the failure path below has to withdraw it.
    QString token;
    // Without a user name both modes pass no arguments.
    if (!m_strUser.isEmpty()) {
        if (r.userArg == CModuleUserArg::Login) {
            arguments << QStringLiteral("/u") << m_strUser;
            // Without a token the module asks for the password itself.
            token = kv::CreateLaunchToken(m_strUser, ProgramFile(row));
            if (!token.isEmpty())
                arguments << kv::LaunchTokenOption() << token;
        } else if (r.userArg == CModuleUserArg::Plain) {
            arguments << m_strUser;
        }
    }
    if (!kv::StartProgramDetached(program, arguments)) {
        if (!token.isEmpty())
            kv::ConsumeLaunchToken(token, m_strUser, ProgramFile(row));
        kv::MessageBoxId(IDS_MODULE_NOT_INSTALLED, kv::MsgOk);
        return -1;
    }
    return 0;
}

CModuleTable::Rights CModuleTable::RightsFromUser(const CICUserData& users, BYTE* record)
{
    Rights rights{};
    for (int row = 0; row < kRows; ++row) {
        if (kRightColumn[row] < 0) {
            rights[row] = 2;
            continue;
        }
        const CICField* field = record ? users.GetField(kRightColumn[row]) : nullptr;
        // No record, no such field or a NULL value gives 0, which refuses the start.
        rights[row] = field && !field->GetIsNull(record) ? field->GetAsInteger(record) : 0;
    }
    return rights;
}
