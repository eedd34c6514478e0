/*
 * Looks up file times and reads whole files through one descriptor. ReadOnlyFile::Open gathers the
 * status once and keeps the descriptor for ReadAll, until Close or the destructor releases it. The
 * creation time is kept as decimal text in an extended attribute: KeepCreatedSecs writes it, and
 * Open and CreatedSecs prefer it to the file system's birth time.
 */
#include "platform/filestatus.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kv {

namespace {

// Callers divide the result by 1000 again, which rounds toward zero: -1 s plus 500000000 ns is
// -500 ms and ends as 0, not -1.
int64_t MillisecondsOf(int64_t seconds, int64_t nanoseconds)
{
    return seconds * 1000 + nanoseconds / 1000000;
}

constexpr const char* kCreatedName = "user.kroveta.created";

// The creation time noted as text of n characters, 0 when none is.
int64_t NotedSecs(const char* text, ssize_t n)
{
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long long secs = std::strtoll(text, &end, 10);
    // The whole value must be a positive number: "12x" stops short of text + n and counts as
    // nothing noted.
    return end == text + n && secs > 0 ? int64_t(secs) : 0;
}

int64_t NotedCreatedSecs(int fd)
{
    // The buffer is zeroed and one byte is held back, so strtoll always finds a terminator; the
    // attribute is stored without one.
    char text[32] = {};
    return NotedSecs(text, ::fgetxattr(fd, kCreatedName, text, sizeof text - 1));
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
    // An empty path with AT_EMPTY_PATH asks about the descriptor itself, so the status belongs to
    // the file opened even if the path is renamed meanwhile.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 || !S_ISREG(st.stx_mode)) {
        ::close(fd);
        return false;
    }
    // Stored only after both checks, so a failed Open leaves m_fd at -1.
    m_fd = fd;
    m_size = int64_t(st.stx_size);
    m_ownerWritable = (st.stx_mode & S_IWUSR) != 0;
    m_modifiedSecs = MillisecondsOf(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec) / 1000;
    m_bornSecs = NotedCreatedSecs(fd);
    if (m_bornSecs == 0 && (st.stx_mask & STATX_BTIME))
        m_bornSecs = MillisecondsOf(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) / 1000;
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
        // A full buffer has to grow before the next read: a read of zero bytes returns 0 and would
        // pass for the end of the file.
        if (used == bytes.size()) {
            if (used > limit) {
                bytes.clear();
                return false;
            }
            // Doubles, but stops at limit + 1, enough to prove the file too long. With limit 100
            // and 61 bytes used the buffer becomes 101, not 122.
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
    // Widened before multiplying, so the product is computed in 64 bits.
    nanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

int64_t CreatedSecs(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QByteArray native = QFile::encodeName(path);
    char text[32] = {};
    if (const int64_t noted = NotedSecs(text, ::getxattr(native.constData(), kCreatedName, text, sizeof text - 1)))
        return noted;
    struct statx st {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        return 0;
    return MillisecondsOf(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) / 1000;
}

bool KeepCreatedSecs(int fd, int64_t secs)
{
    // Zero and negative times are refused because NotedSecs would read them back as nothing noted.
    if (fd < 0 || secs <= 0)
        return false;
    const QByteArray text = QByteArray::number(qlonglong(secs));
    // Flags of 0 create the attribute or replace an existing one.
    return ::fsetxattr(fd, kCreatedName, text.constData(), size_t(text.size()), 0) == 0;
}

} // namespace kv
