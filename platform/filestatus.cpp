#include "platform/filestatus.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

int64_t MillisecondsOf(int64_t seconds, int64_t nanoseconds)
{
    return seconds * 1000 + nanoseconds / 1000000;
}

} // namespace

ReadOnlyFile::~ReadOnlyFile()
{
    Close();
}

void ReadOnlyFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ReadOnlyFile::Open(const QString& path)
{
    Close();
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 || !S_ISREG(st.stx_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = int64_t(st.stx_size);
    m_ownerWritable = (st.stx_mode & S_IWUSR) != 0;
    m_modifiedSecs = MillisecondsOf(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec) / 1000;
    m_bornSecs = (st.stx_mask & STATX_BTIME) ? MillisecondsOf(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) / 1000 : 0;
    return true;
}

bool ReadOnlyFile::ReadAll(QByteArray& bytes, int64_t limit)
{
    bytes.clear();
    if (m_fd < 0)
        return false;
    // One byte more than the size: a file that grew is read on to its end.
    qsizetype used = 0;
    bytes.resize(qsizetype(qBound<int64_t>(0, m_size, limit)) + 1);
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) {
                bytes.clear();
                return false;
            }
            bytes.resize(qsizetype(qMin<int64_t>(int64_t(used) * 2, limit + 1)));
        }
        const ssize_t n = ::read(m_fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > limit) {
        bytes.clear();
        return false;
    }
    bytes.resize(used);
    return true;
}

bool ModifiedNanoseconds(const QString& path, int64_t& nanoseconds)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    nanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace kv
