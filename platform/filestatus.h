#pragma once
// A file opened for reading whose status is taken once, from the open
// descriptor: size, the owner's write bit and the times come from that one
// look, and the bytes are read straight into memory. Opening a document
// asks all of these, and every extra look at the disk is a system call.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kv {

class ReadOnlyFile
{
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False when the path cannot be opened for reading or is no regular
    // file (a folder, a device).
    bool Open(const QString& path);
    void Close();

    int64_t Size() const { return m_size; }
    // The owner's write permission (the read-only attribute when clear).
    bool OwnerWritable() const { return m_ownerWritable; }
    // Seconds since the epoch, as the milliseconds a file time carries
    // divided by 1000. The birth time is the creation time the file keeps
    // (KeepCreatedSecs), else the file system's; 0 where neither is known.
    int64_t ModifiedSecs() const { return m_modifiedSecs; }
    int64_t BornSecs() const { return m_bornSecs; }

    // Every byte up to the end of the file, however far it has grown since
    // Open, but no more than limit; false on a read error or when the file
    // holds more than limit bytes.
    bool ReadAll(QByteArray& bytes, int64_t limit);

private:
    int m_fd = -1;
    int64_t m_size = 0;
    bool m_ownerWritable = false;
    int64_t m_modifiedSecs = 0;
    int64_t m_bornSecs = 0;
};

// The modification time of a file or folder in nanoseconds since the epoch;
// false when it cannot be looked at.
bool ModifiedNanoseconds(const QString& path, int64_t& nanoseconds);

// A save writes a new file and renames it over the old one, so the file
// system's birth time of a file is its last save. The creation time is
// noted with the file instead (an extended attribute) and carried from the
// file replaced to the one that replaces it.
// The creation time of a file: the one noted, else the file system's birth
// time; 0 when neither is known or the file cannot be looked at.
int64_t CreatedSecs(const QString& path);
// Notes the creation time on an open file; false where the file system
// keeps no such notes.
bool KeepCreatedSecs(int fd, int64_t secs);

} // namespace kv
