#pragma once
// Binary archive with the framework's stored bytes: little-endian numbers,
// strings in 8-bit (Windows-1251) or UTF-16LE form with the 1/3/7-byte
// length forms, WORD/DWORD counts, and objects tagged with their class.
//
// Ownership when loading: the caller owns every object ReadObject returns
// (a back reference returns the same pointer again: the reader decides who
// deletes it). When an exception leaves the Serialize of an object being
// read, ReadObject deletes that object and forgets it and every object
// read after it, so later back references to them fail with badIndex
// instead of reaching freed memory; objects read inside the failed one and
// returned to it belong to that object's destructor. An object read (or
// mapped) that its owner deletes while the archive still loads is forgotten
// the same way: a later back reference to it fails with badIndex. The
// archive never deletes an object it has returned, and holds none once
// destroyed. After a failure the stream stands wherever it stopped: callers
// give the load up.
//
// A loading archive on a random-access device reads through its own buffer
// and knows the device's size: Flush and the destructor put the device back
// at the archive's position. Code that reads the device itself gets it
// through GetFile, after which the archive reads the device directly.

#include "platform/cobject.h"
#include "platform/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QBuffer;
class QIODevice;

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    // The archive reads from or writes to an open device it does not own.
    CArchive(QIODevice* device, Mode mode, const QString& fileName = QString());
    // A storing archive that appends to the byte array without a device call
    // for every value: the bytes reach the array at Flush, GetFile and the
    // archive's end; GetFile gives a device standing at the array's end.
    explicit CArchive(QByteArray& sink, const QString& fileName = QString());
    // A loading archive (mode load; store throws CInvalidArgException) that
    // reads the array's bytes where they stand, with no device and no copy:
    // several threads may load one array at once. The array must outlive
    // the archive unchanged; GetFile gives a device over it standing at the
    // archive's position.
    CArchive(const QByteArray& bytes, Mode mode, const QString& fileName = QString());
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    // While loading, first gives the read-ahead back to the device.
    QIODevice* GetFile() const;
    const QString& GetFileName() const { return m_fileName; }

    // Raw bytes. Read returns how many bytes were read (fewer at the end);
    // ReadExact throws the end-of-file archive exception instead.
    unsigned Read(void* buffer, unsigned count);
    void ReadExact(void* buffer, unsigned count)
    {
        // Inline while the read-ahead holds the bytes: the common case.
        if (count != 0 && qint64(count) <= m_bufEnd - m_bufCur) {
            std::memcpy(buffer, m_ahead + m_bufCur, count);
            m_bufCur += count;
            m_pos += count;
            return;
        }
        readExactSlow(buffer, count);
    }
    void Write(const void* buffer, unsigned count)
    {
        // Inline while a sink archive's gathering buffer has room: the
        // common case of a save snapshot.
        if (count != 0 && qint64(count) <= m_sinkCap - m_sinkUsed) {
            std::memcpy(m_sinkBuf.get() + m_sinkUsed, buffer, count);
            m_sinkUsed += count;
            return;
        }
        writeSlow(buffer, count);
    }
    // Bytes left before the end of a loading archive (for size checks);
    // a sequential device reports the largest qint64 (not known).
    qint64 BytesLeft() const;
    // Throws the end-of-file archive exception when fewer bytes are left.
    void CheckBytesLeft(uint64_t bytes) const;
    void Flush();

    // Fixed sizes as stored: BYTE, WORD, 4-byte int (LONG), 8-byte long long.
    // `long` is 8 bytes here but 4 in the stored forms, so it is refused:
    // cast to int32_t or long long on purpose.
    CArchive& operator<<(signed char v);
    CArchive& operator<<(unsigned char v);
    CArchive& operator<<(char v);
    CArchive& operator<<(short v);
    CArchive& operator<<(unsigned short v);
    CArchive& operator<<(int v);
    CArchive& operator<<(unsigned int v);
    CArchive& operator<<(long long v);
    CArchive& operator<<(unsigned long long v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(bool v);          // one byte
    CArchive& operator<<(char16_t v);      // one UTF-16 unit, two bytes
    CArchive& operator<<(wchar_t v) = delete;   // 4 bytes here, 2 stored
    CArchive& operator<<(long v) = delete;
    CArchive& operator<<(unsigned long v) = delete;
    CArchive& operator<<(const char* v) = delete;
    CArchive& operator<<(const void* v) = delete;

    CArchive& operator>>(signed char& v);
    CArchive& operator>>(unsigned char& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(unsigned short& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(unsigned int& v);
    CArchive& operator>>(long long& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(char16_t& v);
    CArchive& operator>>(wchar_t& v) = delete;
    CArchive& operator>>(long& v) = delete;
    CArchive& operator>>(unsigned long& v) = delete;

    // Strings. operator<< writes the UTF-16 form; WriteStringA the 8-bit
    // Windows-1251 form. Reading accepts either form.
    CArchive& operator<<(const QString& s);
    CArchive& operator>>(QString& s);
    void WriteStringW(const QString& s);
    void WriteStringA(const QString& s);
    QString ReadString();
    // Reads a string as ReadString does and tells whether it is expected,
    // with no text made for it.
    bool ReadStringEquals(QStringView expected);
    // Reads a string as ReadString does onto the end of out; returns its
    // length in units. Many short texts read into one buffer make no text
    // each.
    qsizetype ReadStringAppend(std::u16string& out);

    // Element counts: WORD below 0xFFFF, else 0xFFFF and a DWORD (from
    // 0xFFFFFFFF on: DWORD 0xFFFFFFFF and a QWORD). With elementBytes, a
    // count whose elements cannot fit in the rest of the archive throws
    // endOfFile before the caller allocates anything for them.
    void WriteCount(uint64_t count);
    uint64_t ReadCount(unsigned elementBytes = 0);

    // Objects with their class: new-class tag, class and object back
    // references, null; one index map for classes and objects. Storing an
    // object of a class that is not serialisable throws CInvalidArgException.
    void WriteObject(const CObject* obj);
    // Reads an object of `expected` or a class derived from it (null: any
    // class); an object nested deeper than kMaxObjectDepth throws badIndex
    // before the stack runs out, a class outside that tree badClass, an
    // unknown or not creatable class badClass, a stored schema other than
    // the class's badSchema (unless the class is versionable), a short
    // archive endOfFile. The caller owns the result (see above). A back
    // reference returns the object already read; backReference (when given)
    // tells so, letting a reader that owns what it reads copy a shared
    // object instead of owning it twice.
    CObject* ReadObject(const CRuntimeClass* expected, bool* backReference = nullptr);
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, unsigned* schema = nullptr);

    // Schema of the object being loaded (for a versionable class the stored
    // one); 0xFFFFFFFF once read.
    unsigned GetObjectSchema();
    void SetObjectSchema(unsigned schema) { m_nObjectSchema = schema; }

    // Makes an object known to the map without storing it (for references
    // to objects that the reader recreates itself).
    void MapObject(const CObject* obj);

    // Free for the owner of the archive (the document being read or written).
    void* m_pDocument = nullptr;

    // Called by every CObject's destructor: the loading archives of this
    // thread forget the object, so no back reference hands it out again.
    static void ForgetDeletedObject(const CObject* obj);

    static constexpr int kMaxObjectDepth = 512;

private:
    [[noreturn]] void ThrowArchive(int cause) const;
    template <class T> CArchive& writeValue(T v);
    template <class T> CArchive& readValue(T& v);
    uint64_t readStringLength(bool& unicode);
    // The stored characters of a string whose length was read when the
    // read-ahead holds them whole (the archive moves past them), else null.
    const char* takeStringAhead(uint64_t length, bool unicode);
    // The characters of a string whose length was read, through a block.
    QString readStringBody(uint64_t length, bool unicode);
    void writeStringLength(uint64_t length, bool unicode);
    QByteArray readBlock(uint64_t bytes);
    void writeBlock(const char* data, qint64 bytes);
    void requireLoading() const;
    void requireStoring() const;
    uint32_t readTag(bool& newClass);
    void writeIndexTag(uint32_t index, bool isClass);
    const CRuntimeClass* readClassTag(bool newClass, uint32_t tag, unsigned& schema);
    uint32_t nextIndex();
    unsigned readSlow(char* out, unsigned count);
    void readExactSlow(void* buffer, unsigned count);
    void writeSlow(const void* buffer, unsigned count);
    void readValueSlow(void* buffer, unsigned count);
    qint64 readDevice(char* out, qint64 count);
    void syncDevice() const;

    mutable QIODevice* m_device;
    Mode m_mode;
    // The byte array a sink archive appends to, and the device over it.
    QByteArray* m_sink = nullptr;
    mutable std::unique_ptr<QBuffer> m_sinkDevice;
    // Bytes written to a sink archive and not yet in its array.
    mutable std::unique_ptr<char[]> m_sinkBuf;
    mutable qint64 m_sinkUsed = 0;
    // Size of m_sinkBuf once made (0 before and for other archives).
    qint64 m_sinkCap = 0;
    void appendToSink(const char* data, qint64 bytes);
    void drainSink() const;
    QString m_fileName;
    unsigned m_nObjectSchema = 0xFFFFFFFFu;

    // Storing: pointer (class or object) to index. Loading: index to entry
    // (a class with the schema stored for it, an object, or a forgotten one).
    std::unordered_map<const void*, uint32_t> m_storeMap;
    struct LoadEntry
    {
        const CRuntimeClass* cls = nullptr;
        CObject* obj = nullptr;
        unsigned schema = 0;
    };
    std::vector<LoadEntry> m_loadMap;   // index 0 unused (null tag)
    // Loading: object to its index in m_loadMap, to forget it when deleted.
    // Built only when an object that may be mapped dies: the entries from
    // m_indexedUpTo on are not in it yet. m_mayBeMapped has a bit set for
    // the hash of every object mapped, so that the death of any other
    // object passes by without the index.
    std::unordered_map<const CObject*, uint32_t> m_loadIndex;
    size_t m_indexedUpTo = 1;
    static constexpr unsigned kMappedBits = 4096;
    std::unique_ptr<uint64_t[]> m_mayBeMapped;
    static unsigned mappedBit(const CObject* obj);
    void mapLoadedObject(CObject* obj, const CRuntimeClass* cls, unsigned schema);
    void forgetLoadEntry(size_t index);
    void forgetIfMapped(const CObject* obj);
    uint32_t m_mapCount = 1;            // next index
    int m_nObjectDepth = 0;             // objects being read inside each other

    // Read-ahead of a loading archive on a random-access device: the bytes
    // [m_bufCur, m_bufEnd) of m_ahead come next; m_pos is the archive's
    // position in the device, m_size the device's size. m_ahead is m_buf,
    // or the bytes of an archive over an array (m_source), which has no
    // device until GetFile.
    mutable bool m_buffered = false;
    mutable std::unique_ptr<char[]> m_buf;
    const char* m_ahead = nullptr;
    const QByteArray* m_source = nullptr;
    mutable qint64 m_bufCur = 0;
    mutable qint64 m_bufEnd = 0;
    qint64 m_pos = 0;
    qint64 m_size = 0;
};

template <class T>
inline CArchive& CArchive::writeValue(T v)
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    const T le = qToLittleEndian(v);
    Write(&le, sizeof le);
    return *this;
}

inline CArchive& CArchive::operator<<(signed char v) { return writeValue(uint8_t(v)); }
inline CArchive& CArchive::operator<<(unsigned char v) { return writeValue(uint8_t(v)); }
inline CArchive& CArchive::operator<<(char v) { return writeValue(uint8_t(v)); }
inline CArchive& CArchive::operator<<(short v) { return writeValue(uint16_t(v)); }
inline CArchive& CArchive::operator<<(unsigned short v) { return writeValue(uint16_t(v)); }
inline CArchive& CArchive::operator<<(int v) { return writeValue(uint32_t(v)); }
inline CArchive& CArchive::operator<<(unsigned int v) { return writeValue(uint32_t(v)); }
inline CArchive& CArchive::operator<<(long long v) { return writeValue(uint64_t(v)); }
inline CArchive& CArchive::operator<<(unsigned long long v) { return writeValue(uint64_t(v)); }
inline CArchive& CArchive::operator<<(float v) { return writeValue(std::bit_cast<uint32_t>(v)); }
inline CArchive& CArchive::operator<<(double v) { return writeValue(std::bit_cast<uint64_t>(v)); }
inline CArchive& CArchive::operator<<(bool v) { return writeValue(uint8_t(v ? 1 : 0)); }
inline CArchive& CArchive::operator<<(char16_t v) { return writeValue(uint16_t(v)); }

template <class T>
inline CArchive& CArchive::readValue(T& v)
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    T le;
    // Only a loading archive has a read-ahead.
    if (qint64(sizeof le) <= m_bufEnd - m_bufCur) {
        std::memcpy(&le, m_ahead + m_bufCur, sizeof le);
        m_bufCur += qint64(sizeof le);
        m_pos += qint64(sizeof le);
    } else {
        readValueSlow(&le, sizeof le);
    }
    v = qFromLittleEndian(le);
    return *this;
}

inline CArchive& CArchive::operator>>(unsigned char& v) { return readValue(v); }
inline CArchive& CArchive::operator>>(unsigned short& v) { return readValue(v); }
inline CArchive& CArchive::operator>>(unsigned int& v) { return readValue(v); }
inline CArchive& CArchive::operator>>(unsigned long long& v) { return readValue(v); }
inline CArchive& CArchive::operator>>(signed char& v) { uint8_t s; readValue(s); v = static_cast<signed char>(s); return *this; }
inline CArchive& CArchive::operator>>(char& v) { uint8_t s; readValue(s); v = static_cast<char>(s); return *this; }
inline CArchive& CArchive::operator>>(short& v) { uint16_t s; readValue(s); v = static_cast<short>(s); return *this; }
inline CArchive& CArchive::operator>>(int& v) { uint32_t s; readValue(s); v = static_cast<int>(s); return *this; }
inline CArchive& CArchive::operator>>(long long& v) { uint64_t s; readValue(s); v = static_cast<long long>(s); return *this; }
inline CArchive& CArchive::operator>>(float& v) { uint32_t s; readValue(s); v = std::bit_cast<float>(s); return *this; }
inline CArchive& CArchive::operator>>(double& v) { uint64_t s; readValue(s); v = std::bit_cast<double>(s); return *this; }
inline CArchive& CArchive::operator>>(char16_t& v) { uint16_t s; readValue(s); v = char16_t(s); return *this; }
inline CArchive& CArchive::operator>>(bool& v) { uint8_t b; readValue(b); v = b != 0; return *this; }

// An object pointer is stored with its class (WriteObject).
inline CArchive& operator<<(CArchive& ar, const CObject* obj) { ar.WriteObject(obj); return ar; }
