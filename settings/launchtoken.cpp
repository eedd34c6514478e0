/*
 * Writes and checks login tokens kept as small files, where the file name is the token's id and
 * the content ties it to a module and a user. CreateLaunchToken and ConsumeLaunchToken take the
 * folder and the expected text from the same helpers, so both sides must agree on them. A check
 * first clears expired tokens, then tests the file, reads it, removes it and only then compares
 * the text.
 */
#include "settings/launchtoken.h"

#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace kv {

namespace {

QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// Accepts just what CreateLaunchToken produces: 32 characters, with the letters in lower case as
// toHex writes them.
bool IsTokenId(const QString& id)
{
    if (id.size() != 32)
        return false;
    for (QChar c : id)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions OthersAndGroup()
{
    return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

// The folder exists, is ours and nobody else may enter it.
bool IsPrivateFolder(const QString& folder)
{
    // The link test is needed because isDir follows links. The owner of the home folder stands for
    // the current user.
    const QFileInfo info(folder);
    return info.isDir() && !info.isSymLink() && info.ownerId() == QFileInfo(QDir::homePath()).ownerId()
        && (info.permissions() & OthersAndGroup()) == 0;
}

// A token's age is fine within its lifetime (and a few seconds ahead, for
// clocks of other file systems).
bool IsFresh(const QFileInfo& info)
{
    // With a lifetime of 120 seconds, an age of 130 fails, -3 passes and -6 fails.
    const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTime());
    return age >= -5 && age <= kLaunchTokenLifetimeSeconds;
}

// The file's text: the module on the first line, then the user's name.
QByteArray TokenText(const QString& userName, const QString& module)
{
    return module.toUtf8() + '\n' + userName.toUtf8();
}

} // namespace

QString LaunchTokenFolder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return JoinPath(runtime, QStringLiteral("kroveta-login"));
    return JoinPath(UserFolderPath(UserFolder::Config), QStringLiteral("login"));
}

void SetLaunchTokenFolder(const QString& folder)
{
    FolderOverride() = folder;
}

QString CreateLaunchToken(const QString& userName, const QString& module)
{
    const QString folder = LaunchTokenFolder();
    // Only the last folder is made with owner permissions; its parents get the defaults. A folder
    // that already exists is not altered, just tested below.
    if (!QFileInfo::exists(folder)) {
        const QFileInfo parent(QFileInfo(folder).absolutePath());
        if (!QDir().mkpath(parent.absoluteFilePath()) || !QDir().mkdir(folder, kOwnerOnlyFolder))
            return QString();
    }
    if (!IsPrivateFolder(folder))
        return QString();

    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Four words of 4 bytes are 16 bytes, which give the 32 digits that IsTokenId expects.
    const QString id = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());

    QFile file(JoinPath(folder, id));
    // NewOnly refuses a file that is already there, and the permissions apply from its creation
    // on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        return QString();
    const QByteArray name = TokenText(userName, module);
    if (file.write(name) != name.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return id;
}

bool ConsumeLaunchToken(const QString& tokenId, const QString& userName, const QString& module)
{
    RemoveExpiredLaunchTokens();
    // Only a well-formed id may name a file: no path can come in here.
    if (!IsTokenId(tokenId))
        return false;
    const QString folder = LaunchTokenFolder();
    if (!IsPrivateFolder(folder))
        return false;
    const QString path = JoinPath(folder, tokenId);
    const QFileInfo info(path);
    // For a link whose target is gone exists is false, so links are asked about separately and
    // still reach the removal below.
    if (!info.exists() && !info.isSymLink())
        return false;

    QByteArray stored;
    bool sound = info.isFile() && !info.isSymLink() && info.ownerId() == QFileInfo(folder).ownerId()
        && (info.permissions() & OthersAndGroup()) == 0 && IsFresh(info);
    // A failed test does not return here, because the file must be removed in that case too.
    if (sound) {
        QFile file(path);
        sound = file.open(QIODevice::ReadOnly);
        if (sound)
            stored = file.read(4096);
    }
    // Removed before the answer: a token never works twice.
    const bool removed = QFile::remove(path);
    // A file that could not be removed might be presented again, so the answer is then false.
    return sound && removed && !userName.isEmpty() && !module.isEmpty() && stored == TokenText(userName, module);
}

int RemoveExpiredLaunchTokens()
{
    const QString folder = LaunchTokenFolder();
    if (!IsPrivateFolder(folder))
        return 0;
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    // Files whose names are not token ids are left alone.
    for (const QFileInfo& file : files)
        if (IsTokenId(file.fileName()) && !IsFresh(file) && QFile::remove(file.absoluteFilePath()))
            ++removed;
    return removed;
}

} // namespace kv
