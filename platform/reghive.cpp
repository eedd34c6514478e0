#include "platform/regstoreparts.h"

// The hive files and their locking.
// Where the hives live:
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/kroveta/HKEY_CURRENT_USER.reg
//                       (XDG_CONFIG_HOME defaults to ~/.config)
//   HKEY_LOCAL_MACHINE  $KROVETA_MACHINE_DIR/HKEY_LOCAL_MACHINE.reg, where the
//                       folder defaults to /etc/kroveta when it exists and to
//                       $XDG_DATA_HOME/kroveta/machine otherwise
//                       (XDG_DATA_HOME defaults to ~/.local/share)
// Next to each hive file is its lock file ("HKEY_CURRENT_USER.lock").

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::regstore {

namespace {

constexpr qint64 kMaxHiveFileSize = 64 * 1024 * 1024;
constexpr int kLockTimeoutMs = 10000;


struct Hive
{
    QString overrideFile;
    QString file;             // the file the tree below was read from
    QByteArray nativeFile;    // its name as the system takes it
    bool loaded = false;      // tree and signature belong to file
    bool exists = false;
    // The file last read is held open: while it is, its inode number cannot
    // pass to a new file, so device and inode tell a rewrite reliably.
    int fd = -1;
    struct stat sig {};
    RegKey root;
    RegStatus status = RegStatus::Ok;
    QString message;
    QString logged;           // the last failure logged, so that retries do not flood the log
    bool unsynced = false;    // written without flushing it to the disk
    QByteArray diskText;      // what the file holds, as last read or written
    // Changes made in the tree but not yet written to the file, kept so
    // that they apply again over a file another program rewrote.
    std::vector<std::function<RegStatus(RegKey&, bool&)>> pending;
    bool flushQueued = false;

    ~Hive() { Forget(); }

    void Forget()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        loaded = false;
        exists = false;
        root = RegKey();
        diskText.clear();
        status = RegStatus::Ok;
        message.clear();
    }

    // The changes not yet written, over a tree fresh from the file.
    void Replay()
    {
        for (const auto& change : pending) {
            bool changed = false;
            change(root, changed);
        }
    }
};

QMutex g_mutex;
thread_local int t_deferSync = 0;
thread_local int t_deferWrite = 0;

Hive& HiveOf(RegHive which)
{
    static Hive hives[2];
    return hives[which == RegHive::CurrentUser ? 0 : 1];
}

QString EnvFolder(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(v) ? v : fallback;
}

QString DefaultFile(RegHive which)
{
    const QString home = QDir::homePath();
    if (which == RegHive::CurrentUser)
        return EnvFolder("XDG_CONFIG_HOME", home + QLatin1String("/.config"))
            + QLatin1String("/kroveta/HKEY_CURRENT_USER.reg");
    QString dir = qEnvironmentVariable("KROVETA_MACHINE_DIR");
    if (dir.isEmpty()) {
        if (QFileInfo(QStringLiteral("/etc/kroveta")).isDir())
            dir = QStringLiteral("/etc/kroveta");
        else
            dir = EnvFolder("XDG_DATA_HOME", home + QLatin1String("/.local/share"))
                + QLatin1String("/kroveta/machine");
    }
    return dir + QLatin1String("/HKEY_LOCAL_MACHINE.reg");
}

QString CurrentFile(const Hive& h, RegHive which)
{
    return h.overrideFile.isEmpty() ? DefaultFile(which) : h.overrideFile;
}

QString LockFile(const QString& file)
{
    if (file.endsWith(QLatin1String(".reg")))
        return file.left(file.size() - 4) + QLatin1String(".lock");
    return file + QLatin1String(".lock");
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The hive could not be read: empty, writes refused, read again next time.
void Fail(Hive& h, const QString& message)
{
    h.Forget();
    h.status = RegStatus::IoError;
    h.message = message;
    if (h.logged != message) {
        h.logged = message;
        qWarning("registry: cannot read %s", qPrintable(message));
    }
}

// Brings the tree up to the hive file as it stands now.
void Refresh(Hive& h, RegHive which)
{
    const QString file = CurrentFile(h, which);
    if (file != h.file || h.nativeFile.isEmpty()) {
        h.Forget();
        h.file = file;
        h.nativeFile = QFile::encodeName(file);
    }
    const QByteArray& native = h.nativeFile;
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            if (!(h.loaded && !h.exists)) {
                h.Forget();
                h.loaded = true;
                h.Replay();
            }
            return;
        }
        Fail(h, file + QLatin1String(": ") + ErrnoText(err));
        return;
    }
    if (h.loaded && h.exists && SameFile(st, h.sig))
        return;

    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail(h, file + QLatin1String(": ") + ErrnoText(errno));
        return;
    }
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode) || fst.st_size > kMaxHiveFileSize) {
        ::close(fd);
        Fail(h, file + QLatin1String(": not a hive file"));
        return;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(fst.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            Fail(h, file + QLatin1String(": ") + ErrnoText(err));
            return;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > kMaxHiveFileSize)
            break;
    }

    RegKey fresh;
    QString error;
    const bool ok = bytes.size() <= kMaxHiveFileSize
        && RegImportText(bytes, RegStore::RootName(which), fresh, &error);
    if (error.isEmpty() && !ok)
        error = QStringLiteral("file too large");
    h.Forget();
    h.fd = fd;
    h.sig = fst;
    h.loaded = true;
    h.exists = true;
    h.root = std::move(fresh);
    h.diskText = std::move(bytes);
    h.logged.clear();
    h.Replay();
    if (!ok) {
        // Only positions go to the log: a line may hold a password.
        h.status = RegStatus::Corrupt;
        h.message = file + QLatin1String(": ") + error;
        qWarning("registry: %s; changes to this hive are refused until the file is repaired",
                 qPrintable(h.message));
    }
}

bool MakeFolders(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        ::mkdir(QFile::encodeName(path).constData(), 0700);   // existing folders just fail
    }
    return QFileInfo(clean).isDir();
}

// The hive's lock file, held from before the hive is re-read until its
// replacement is in place; closing the descriptor releases it.
class HiveLock
{
public:
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Acquire(const QString& path, QString& why)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            why = path + QLatin1String(": ") + ErrnoText(errno);
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                why = path + QLatin1String(": ") + ErrnoText(errno);
                return false;
            }
            if (waited.elapsed() > kLockTimeoutMs) {
                why = path + QLatin1String(": held by another program");
                return false;
            }
            QThread::usleep(500);
        }
        return true;
    }

private:
    int m_fd = -1;
};

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The folder of a file on the disk: a rename in it is then kept.
void SyncFolderOf(const QString& file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Writes the tree to a new file next to the hive and renames it over the
// hive; on failure the old file stays as it was. A deferred write leaves
// flushing to the system.
bool WriteHive(Hive& h, RegHive which, bool sync, QString& why)
{
    QByteArray text = RegExportText(h.root, RegStore::RootName(which));
    if (h.exists && text == h.diskText) {
        h.pending.clear();   // changes that cancelled out: the file holds it all
        return true;
    }
    const QByteArray target = QFile::encodeName(h.file);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = h.file + QLatin1String(": ") + ErrnoText(errno);
        return false;
    }
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || (sync && ::fsync(fd) != 0)
        || ::rename(temp.constData(), target.constData()) != 0) {
        why = h.file + QLatin1String(": ") + ErrnoText(errno);
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    if (sync)
        SyncFolderOf(h.file);
    h.unsynced = !sync;
    h.diskText = std::move(text);
    h.pending.clear();
    struct stat st {};
    ::fstat(fd, &st);
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = fd;
    h.sig = st;
    h.loaded = true;
    h.exists = true;
    return true;
}

// Lock, re-read, apply, write, unlock; the hive's unwritten changes go
// to the file with this one.
RegStatus WriteChange(Hive& h, RegHive which, const std::function<RegStatus(RegKey& root, bool& changed)>& fn,
                      bool sync)
{
    const QString file = CurrentFile(h, which);
    QString why;
    HiveLock lock;
    if (!MakeFolders(QFileInfo(file).absolutePath())) {
        qWarning("registry: cannot create the folder of %s", qPrintable(file));
        return RegStatus::IoError;
    }
    if (!lock.Acquire(LockFile(file), why)) {
        qWarning("registry: cannot lock %s", qPrintable(why));
        return RegStatus::IoError;
    }
    Refresh(h, which);
    if (h.status != RegStatus::Ok)
        return h.status;
    bool changed = false;
    const RegStatus status = fn(h.root, changed);
    if (status != RegStatus::Ok || (!changed && h.pending.empty()))
        return status;
    if (!WriteHive(h, which, sync, why)) {
        h.Forget();   // the tree no longer matches the file: read it again (with the changes kept)
        qWarning("registry: cannot write %s", qPrintable(why));
        return RegStatus::IoError;
    }
    return RegStatus::Ok;
}

RegStatus NoChange(RegKey&, bool& changed)
{
    changed = false;
    return RegStatus::Ok;
}

void FlushAtExit()
{
    FlushHive(RegHive::CurrentUser);
    FlushHive(RegHive::LocalMachine);
}

// The unwritten changes go to the file once the event loop is idle, and at
// the latest when the process ends.
void QueueFlush(Hive& h, RegHive which)
{
    static const bool atExit = std::atexit(FlushAtExit) == 0;
    (void)atExit;
    QCoreApplication* app = QCoreApplication::instance();
    if (h.flushQueued || app == nullptr || QThread::currentThread() != app->thread())
        return;
    h.flushQueued = true;
    QMetaObject::invokeMethod(app, [which] { FlushHive(which); }, Qt::QueuedConnection);
}

} // namespace

RegStatus ModifyHive(RegHive which, const std::function<RegStatus(RegKey& root, bool& changed)>& fn)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    if (t_deferWrite == 0)
        return WriteChange(h, which, fn, t_deferSync == 0);
    // Only the tree changes now; the file is read as any reader reads it.
    Refresh(h, which);
    if (h.status != RegStatus::Ok)
        return h.status;
    bool changed = false;
    const RegStatus status = fn(h.root, changed);
    if (status != RegStatus::Ok || !changed)
        return status;
    h.pending.push_back(fn);
    QueueFlush(h, which);
    return RegStatus::Ok;
}

void DeferWriteDepth(int step)
{
    t_deferWrite += step;
}

RegStatus FlushHive(RegHive which)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    h.flushQueued = false;
    if (h.pending.empty())
        return RegStatus::Ok;
    return WriteChange(h, which, NoChange, false);
}

void DeferSyncDepth(int step)
{
    t_deferSync += step;
}

RegStatus SyncHive(RegHive which)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    if (!h.pending.empty()) {
        const RegStatus written = WriteChange(h, which, NoChange, true);
        if (written != RegStatus::Ok || !h.pending.empty())
            return written;
    }
    if (!h.unsynced)
        return RegStatus::Ok;
    // The file as it stands now: a later write of another program may have
    // replaced the one written here, and it holds the change too.
    const int fd = ::open(QFile::encodeName(h.file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return RegStatus::IoError;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    SyncFolderOf(h.file);
    if (!ok)
        return RegStatus::IoError;
    h.unsynced = false;
    return RegStatus::Ok;
}

RegStatus ReadHive(RegHive which, const std::function<RegStatus(const RegKey& root)>& fn)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    Refresh(h, which);
    if (h.status == RegStatus::IoError)
        return h.status;
    return fn(static_cast<const RegKey&>(h.root));
}

QString HiveFileOf(RegHive which)
{
    QMutexLocker guard(&g_mutex);
    return CurrentFile(HiveOf(which), which);
}

void SetHiveFileOf(RegHive which, const QString& file)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    if (!h.pending.empty())
        WriteChange(h, which, NoChange, false);   // the unwritten changes belong to the old file
    h.pending.clear();
    h.Forget();
    h.file.clear();
    h.nativeFile.clear();
    h.overrideFile = file;
}

RegStatus HiveStatusOf(RegHive which, QString* message)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    Refresh(h, which);
    if (message)
        *message = h.message;
    return h.status;
}

} // namespace kv::regstore
