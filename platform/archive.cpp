/*
 * Reads and writes a binary stream of numbers, strings, counts and object graphs, over a device or
 * straight over a byte array. Loading is served from a read-ahead block, and storing into an array
 * gathers small writes before appending them. Classes and objects draw their indexes from one
 * counter in the order they first appear, and a repeat is stored as its index alone, so loading
 * must make the same calls in the same order as storing did. Loading archives also register per
 * thread, so that a destroyed object can be dropped from their maps.
 */
#include "platform/archive.h"

#include "platform/codepage.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// Object tags.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Indexes stay well below the class bit of the big form.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;

// String length forms.
constexpr uint8_t kLenByteEscape = 0xFF;
// Follows the 0xFF byte to announce UTF-16 text. It takes a value out of the 16-bit length range,
// which therefore ends at 0xFFFD.
constexpr uint16_t kUnicodeMarker = 0xFFFE;
constexpr uint16_t kLenWordEscape = 0xFFFF;
constexpr uint32_t kLenDwordEscape = 0xFFFFFFFFu;

// Reads and writes move through the device in pieces of at most this size.
constexpr qint64 kChunk = qint64(1) << 20;
// What a byte-array archive gathers before it appends to the array.
constexpr qint64 kSinkBuffer = qint64(1) << 14;
// Read-ahead of a loading archive; longer reads go straight to the caller.
constexpr qint64 kReadAhead = qint64(1) << 16;

// The loading archives alive on this thread, newest last; the counter lets
// the destructor of every CObject pass by cheaply while none loads.
std::atomic<int> g_loadingArchives {0};
// Holds bare pointers that the constructors add and the destructor removes, so a loading archive
// must be destroyed on the thread that made it.
thread_local std::vector<CArchive*> t_loadingArchives;

} // namespace

// The device stays the caller's and must outlive the archive, whose destructor may still seek it.
// A sequential device gets no read-ahead, because bytes read too early could not be given back
// with a seek.
CArchive::CArchive(QIODevice* device, Mode mode, const QString& fileName)
    : m_device(device), m_mode(mode), m_fileName(fileName)
{
    if (!device)
        throw CInvalidArgException();
    if (m_fileName.isEmpty()) {
        if (auto* file = qobject_cast<QFileDevice*>(device))
            m_fileName = file->fileName();
    }
    if (mode == load) {
        // Room for the classes and objects of a usual document at once.
        m_loadMap.reserve(64);
        // Entry 0 is a placeholder, since tag 0 means null. Real entries start at 1, and the
        // position in the map is the index used in tags.
        m_loadMap.resize(1);
        t_loadingArchives.push_back(this);
        g_loadingArchives.fetch_add(1, std::memory_order_relaxed);
        if (!device->isSequential()) {
            m_buffered = true;
            m_pos = device->pos();
            m_size = device->size();
        }
    }
}

CArchive::CArchive(QByteArray& sink, const QString& fileName)
    : m_device(nullptr), m_mode(store), m_sink(&sink), m_fileName(fileName)
{
    // The device over the array is made only for GetFile: most archives
    // of this kind (save snapshots) never ask for it.
}

// The whole array serves as the read-ahead, with no device behind it. Only pointers to it are
// kept, so the array must stay alive and unchanged while the archive reads.
CArchive::CArchive(const QByteArray& bytes, Mode mode, const QString& fileName)
    : m_device(nullptr), m_mode(load), m_fileName(fileName), m_source(&bytes)
{
    if (mode != load)
        throw CInvalidArgException();
    m_loadMap.reserve(64);
    m_loadMap.resize(1);
    t_loadingArchives.push_back(this);
    g_loadingArchives.fetch_add(1, std::memory_order_relaxed);
    m_buffered = true;
    m_ahead = bytes.constData();
    m_bufEnd = m_size = bytes.size();
}

CArchive::~CArchive()
{
    if (m_mode == load) {
        std::erase(t_loadingArchives, this);
        g_loadingArchives.fetch_sub(1, std::memory_order_relaxed);
    }
    // A destructor must not throw, so errors from these last steps are dropped. A caller that
    // needs to hear of them calls Flush first.
    try {
        syncDevice();
        drainSink();
    } catch (...) {
    }
}

void CArchive::ForgetDeletedObject(const CObject* obj)
{
    // Relaxed order is enough: a thread always sees its own increments, and only archives of the
    // calling thread are searched below.
    if (g_loadingArchives.load(std::memory_order_relaxed) == 0)
        return;
    for (CArchive* ar : t_loadingArchives)
        ar->forgetIfMapped(obj);
}

// Picks the filter bit of an address: the top 12 bits of the product give 0 to 4095, which is then
// folded to the filter's size. Different objects may share a bit, so a set bit means "perhaps
// mapped" while a clear one means "surely not".
unsigned CArchive::mappedBit(const CObject* obj)
{
    const auto p = uint64_t(reinterpret_cast<uintptr_t>(obj));
    return unsigned(((p >> 4) * 0x9E3779B97F4A7C15ull) >> 52) % kMappedBits;
}

// Runs for objects destroyed during a load, so the cheap filter comes first. The hash index is
// built only once the filter says "perhaps", and then only from the entries added since the last
// time. Filter bits stay set after an entry is forgotten, which may cost a lookup but misses
// nothing.
void CArchive::forgetIfMapped(const CObject* obj)
{
    const unsigned bit = mappedBit(obj);
    if (!m_mayBeMapped || !(m_mayBeMapped[bit / 64] & (uint64_t(1) << (bit % 64))))
        return;
    // Catch the index up with the map: a later entry of the same object
    // takes its place, as a later mapping does.
    for (; m_indexedUpTo < m_loadMap.size(); ++m_indexedUpTo) {
        if (const CObject* mapped = m_loadMap[m_indexedUpTo].obj)
            m_loadIndex[mapped] = uint32_t(m_indexedUpTo);
    }
    const auto it = m_loadIndex.find(obj);
    if (it != m_loadIndex.end())
        forgetLoadEntry(it->second);
}

void CArchive::mapLoadedObject(CObject* obj, const CRuntimeClass* cls, unsigned schema)
{
    // Checks the limit and advances the counter before the entry is added, which keeps the counter
    // and the map in step.
    nextIndex();
    m_loadMap.push_back({cls, obj, schema});
    if (!m_mayBeMapped)
        m_mayBeMapped = std::make_unique<uint64_t[]>(kMappedBits / 64);
    const unsigned bit = mappedBit(obj);
    m_mayBeMapped[bit / 64] |= uint64_t(1) << (bit % 64);
}

void CArchive::forgetLoadEntry(size_t index)
{
    if (index >= m_loadMap.size() || !m_loadMap[index].obj)
        return;
    // The same object can have been mapped again at a later index. The lookup entry is removed
    // only if it still points at this slot.
    if (const auto it = m_loadIndex.find(m_loadMap[index].obj); it != m_loadIndex.end() && it->second == index)
        m_loadIndex.erase(it);
    // The slot is blanked, not erased, because erasing would shift every later index. A tag that
    // refers to a blank slot is refused with badIndex.
    m_loadMap[index] = LoadEntry();
}

QIODevice* CArchive::GetFile() const
{
    // Whoever takes the device may read from it: from here on the archive
    // reads the device directly, as it stands.
    const qint64 at = m_pos;
    syncDevice();
    m_buffered = false;
    // An archive over an array gets its device only here, opened at the position the archive has
    // reached. Later reads go through this device.
    if (m_source != nullptr && m_device == nullptr) {
        auto device = std::make_unique<QBuffer>();
        device->setData(*m_source);
        device->open(QIODevice::ReadOnly);
        device->seek(at);
        m_sinkDevice = std::move(device);
        m_device = m_sinkDevice.get();
    }
    if (m_sink != nullptr) {
        drainSink();
        if (!m_sinkDevice) {
            m_sinkDevice = std::make_unique<QBuffer>(m_sink);
            m_sinkDevice->open(QIODevice::WriteOnly | QIODevice::Append);
            m_device = m_sinkDevice.get();
        }
        // The archive's own writes go on appending to the array directly, so each call moves the
        // device to the current end.
        m_sinkDevice->seek(m_sink->size());
    }
    return m_device;
}

// For example, after 100 bytes are read from the start of a long file, the device stands at 65536
// while m_pos is 100. The seek puts it back to 100, and the emptied read-ahead makes the next read
// start there.
void CArchive::syncDevice() const
{
    // The device stands past the read-ahead: put it back at our position.
    if (m_bufEnd > m_bufCur && m_device != nullptr)
        m_device->seek(m_pos);
    m_bufCur = m_bufEnd = 0;
}

void CArchive::ThrowArchive(int cause) const
{
    throw CArchiveException(cause, m_fileName);
}

void CArchive::requireLoading() const
{
    if (!IsLoading())
        ThrowArchive(CArchiveException::writeOnly);
}

void CArchive::requireStoring() const
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
}

// ---------------------------------------------------------------- raw bytes

qint64 CArchive::readDevice(char* out, qint64 count)
{
    // The result may be smaller than count: a read of zero bytes, or a negative result at the end
    // of the device, stops the loop without an error. Callers that need the full amount must
    // compare. A negative result elsewhere throws.
    qint64 done = 0;
    while (done < count) {
        const qint64 n = m_device->read(out + done, count - done);
        if (n < 0) {
            if (m_device->atEnd())
                break;
            throw CFileException(CFileException::genericException, m_fileName, m_device->errorString());
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

unsigned CArchive::Read(void* buffer, unsigned count)
{
    requireLoading();
    if (count == 0)
        return 0;
    // m_bufCur is the place within the read-ahead and m_pos the place in the whole stream. Both
    // must advance together, as BytesLeft and syncDevice rely on m_pos.
    if (m_bufEnd - m_bufCur >= qint64(count)) {
        std::memcpy(buffer, m_ahead + m_bufCur, count);
        m_bufCur += count;
        m_pos += count;
        return count;
    }
    return readSlow(static_cast<char*>(buffer), count);
}

// Finishes a read that the read-ahead cannot serve whole. With 10 bytes ahead and 100 wanted, it
// copies the 10, refills up to 65536 bytes, copies 90 more and leaves m_bufCur at 90. If 65536 or
// more are still wanted, they go straight to the caller's memory and the read-ahead stays empty.
unsigned CArchive::readSlow(char* out, unsigned count)
{
    if (!m_buffered)
        return unsigned(readDevice(out, count));
    qint64 done = m_bufEnd - m_bufCur;
    if (done > 0)
        std::memcpy(out, m_ahead + m_bufCur, size_t(done));
    if (m_device == nullptr) {
        // An array's bytes are all ahead: this is its end.
        m_bufCur = m_bufEnd;
        m_pos += done;
        return unsigned(done);
    }
    // Emptied before the device is touched, so that a read that throws cannot leave old bytes to
    // be served a second time.
    m_bufCur = m_bufEnd = 0;
    const qint64 rest = qint64(count) - done;
    if (rest >= kReadAhead) {
        done += readDevice(out + done, rest);
    } else {
        if (!m_buf) {
            m_buf = std::make_unique_for_overwrite<char[]>(size_t(kReadAhead));
            m_ahead = m_buf.get();
        }
        m_bufEnd = readDevice(m_buf.get(), kReadAhead);
        // Once per read-ahead: the size of a file that grew meanwhile.
        m_size = m_device->size();
        const qint64 n = std::min(rest, m_bufEnd);
        std::memcpy(out + done, m_ahead, size_t(n));
        m_bufCur = n;
        done += n;
    }
    m_pos += done;
    return unsigned(done);
}

void CArchive::readExactSlow(void* buffer, unsigned count)
{
    if (Read(buffer, count) != count)
        ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::writeSlow(const void* buffer, unsigned count)
{
    requireStoring();
    writeBlock(static_cast<const char*>(buffer), count);
}

// Small writes gather in a 16384-byte buffer. With 16000 bytes held, a write of 500 exceeds the
// 384 free, so the buffer is drained first, which keeps the bytes in order, and the 500 then start
// a new fill. The call to itself happens at most once, because the buffer is empty by then. A
// write of a full buffer or more skips it.
void CArchive::appendToSink(const char* data, qint64 bytes)
{
    if (bytes <= kSinkBuffer - m_sinkUsed) {
        if (!m_sinkBuf) {
            m_sinkBuf = std::make_unique_for_overwrite<char[]>(size_t(kSinkBuffer));
            m_sinkCap = kSinkBuffer;
        }
        std::memcpy(m_sinkBuf.get() + m_sinkUsed, data, size_t(bytes));
        m_sinkUsed += bytes;
        return;
    }
    drainSink();
    if (bytes >= kSinkBuffer)
        m_sink->append(data, qsizetype(bytes));
    else
        appendToSink(data, bytes);
}

void CArchive::drainSink() const
{
    if (m_sinkUsed == 0)
        return;
    m_sink->append(m_sinkBuf.get(), qsizetype(m_sinkUsed));
    m_sinkUsed = 0;
}

void CArchive::writeBlock(const char* data, qint64 bytes)
{
    requireStoring();
    if (m_sink != nullptr) {
        appendToSink(data, bytes);
        return;
    }
    while (bytes > 0) {
        const qint64 piece = std::min(bytes, kChunk);
        const qint64 n = m_device->write(data, piece);
        // A short write counts as a failure and is not retried. A resource error of a file is
        // reported as a full disk, anything else as a generic error.
        if (n != piece) {
            int cause = CFileException::genericException;
            if (auto* file = qobject_cast<QFileDevice*>(m_device);
                file && file->error() == QFileDevice::ResourceError)
                cause = CFileException::diskFull;
            throw CFileException(cause, m_fileName, m_device->errorString());
        }
        data += piece;
        bytes -= piece;
    }
}

QByteArray CArchive::readBlock(uint64_t bytes)
{
    // Checked before any memory is reserved: a damaged length of 4000000000 in a file of 200 bytes
    // ends in endOfFile, not in a huge allocation.
    CheckBytesLeft(bytes);
    QByteArray out;
    if (m_device == nullptr || !m_device->isSequential())
        out.reserve(qsizetype(bytes));
    // A sequential device cannot say how much is left: the buffer grows
    // only as the data really arrives.
    while (bytes > 0) {
        const qint64 piece = std::min<uint64_t>(bytes, kChunk);
        const qsizetype at = out.size();
        out.resize(at + piece);
        ReadExact(out.data() + at, unsigned(piece));
        bytes -= uint64_t(piece);
    }
    return out;
}

// While storing the answer is 0. A sequential device cannot tell, so it gets the largest value and
// CheckBytesLeft lets every request of up to that size pass; the end then shows only when the data
// runs out.
qint64 CArchive::BytesLeft() const
{
    if (!IsLoading())
        return 0;
    if (m_buffered)
        return std::max<qint64>(0, m_size - m_pos);
    if (m_device->isSequential())
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(0, m_device->size() - m_device->pos());
}

void CArchive::CheckBytesLeft(uint64_t bytes) const
{
    if (bytes > uint64_t(BytesLeft()))
        ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::Flush()
{
    // For a loading archive this means handing the unread bytes back, so the device stands where
    // the archive has read to.
    if (!IsStoring()) {
        syncDevice();
        return;
    }
    drainSink();
    if (auto* file = qobject_cast<QFileDevice*>(m_device); file && !file->flush())
        throw CFileException(CFileException::genericException, m_fileName, file->errorString());
}

// ---------------------------------------------------------------- numbers

void CArchive::readValueSlow(void* buffer, unsigned count)
{
    requireLoading();
    ReadExact(buffer, count);
}

// ---------------------------------------------------------------- strings

void CArchive::writeStringLength(uint64_t length, bool unicode)
{
    // The length takes the shortest form that fits, each escape leading to a wider one. A text of
    // 5 code-page bytes starts with 0x05. One of 300 UTF-16 units starts with 0xFF, 0xFFFE, 0xFF,
    // 0x012C, as 8, 16, 8 and 16 bits.
    if (unicode) {
        *this << kLenByteEscape;
        *this << kUnicodeMarker;
    }
    if (length < kLenByteEscape) {
        *this << uint8_t(length);
        return;
    }
    *this << kLenByteEscape;
    // A length of 0xFFFE would be read back as the UTF-16 marker and 0xFFFF as the next escape, so
    // both take the 32-bit form.
    if (length < kUnicodeMarker) {
        *this << uint16_t(length);
        return;
    }
    *this << kLenWordEscape;
    if (length < kLenDwordEscape) {
        *this << uint32_t(length);
        return;
    }
    *this << kLenDwordEscape;
    *this << static_cast<unsigned long long>(length);
}

uint64_t CArchive::readStringLength(bool& unicode)
{
    // The returned length counts UTF-16 units when unicode comes back true, and bytes otherwise.
    unicode = false;
    uint8_t b;
    // The one-byte form, from the read-ahead: nearly every text has it.
    if (m_bufCur < m_bufEnd && uint8_t(m_ahead[m_bufCur]) < kLenByteEscape) {
        ++m_bufCur;
        ++m_pos;
        return uint8_t(m_ahead[m_bufCur - 1]);
    }
    *this >> b;
    if (b < kLenByteEscape)
        return b;
    uint16_t w;
    *this >> w;
    if (w == kUnicodeMarker) {
        // The UTF-16 marker; the length forms start again after it.
        unicode = true;
        *this >> b;
        if (b < kLenByteEscape)
            return b;
        *this >> w;
    }
    if (w < kLenWordEscape)
        return w;
    uint32_t d;
    *this >> d;
    if (d < kLenDwordEscape)
        return d;
    unsigned long long q;
    *this >> q;
    return q;
}

void CArchive::WriteStringW(const QString& s)
{
    requireStoring();
    writeStringLength(uint64_t(s.size()), true);
    if constexpr (std::endian::native == std::endian::little) {
        // constData: utf16() would copy a text made from a literal.
        writeBlock(reinterpret_cast<const char*>(s.constData()), qint64(s.size()) * 2);
    } else {
        for (QChar c : s)
            *this << char16_t(c.unicode());
    }
}

void CArchive::WriteStringA(const QString& s)
{
    requireStoring();
    const QByteArray bytes = kv::ToCp1251(s);
    // The length is that of the converted bytes, since that is the amount ReadString will take
    // from the stream.
    writeStringLength(uint64_t(bytes.size()), false);
    writeBlock(bytes.constData(), bytes.size());
}

QString CArchive::ReadString()
{
    requireLoading();
    bool unicode = false;
    const uint64_t length = readStringLength(unicode);
    // Texts are read a great many at every open: one that the read-ahead
    // holds whole is made straight from it, with no block in between.
    if (const char* at = takeStringAhead(length, unicode)) {
        const auto bytes = qint64(unicode ? length * 2 : length);
        return unicode ? kv::FromUtf16Le(at, bytes) : kv::FromCp1251(at, bytes);
    }
    return readStringBody(length, unicode);
}

// Consumes the text and returns its place in the read-ahead, or returns null and consumes nothing.
// The pointer holds only until the next read, which may refill the block.
const char* CArchive::takeStringAhead(uint64_t length, bool unicode)
{
    const auto ahead = uint64_t(m_bufEnd - m_bufCur);
    // Halving the bytes ahead avoids doubling a length that could overflow. With 9 bytes ahead, a
    // UTF-16 text of 5 units is refused because 5 exceeds 4.
    if (length > ahead || (unicode && length > ahead / 2))
        return nullptr;
    const char* at = m_ahead + m_bufCur;
    const auto bytes = qint64(unicode ? length * 2 : length);
    m_bufCur += bytes;
    m_pos += bytes;
    return at;
}

QString CArchive::readStringBody(uint64_t length, bool unicode)
{
    if (!unicode)
        return kv::FromCp1251(readBlock(length));
    // Doubling a length of 2^63 would wrap to 0 and pass as an empty text, so such a length is
    // refused first.
    if (length > std::numeric_limits<uint64_t>::max() / 2)
        ThrowArchive(CArchiveException::endOfFile);
    const QByteArray bytes = readBlock(length * 2);
    return kv::FromUtf16Le(bytes.constData(), bytes.size());
}

qsizetype CArchive::ReadStringAppend(std::u16string& out)
{
    requireLoading();
    bool unicode = false;
    const uint64_t length = readStringLength(unicode);
    if (const char* at = takeStringAhead(length, unicode)) {
        const auto bytes = qint64(unicode ? length * 2 : length);
        const size_t start = out.size();
        // One code-page byte becomes one UTF-16 unit, so length is the number of units to add in
        // both cases.
        out.resize(start + size_t(length));
        if (unicode)
            kv::FromUtf16Le(at, bytes, out.data() + start);
        else
            kv::FromCp1251(at, bytes, out.data() + start);
        return qsizetype(length);
    }
    const QString text = readStringBody(length, unicode);
    out.append(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
    return text.size();
}

bool CArchive::ReadStringEquals(QStringView expected)
{
    requireLoading();
    bool unicode = false;
    const uint64_t length = readStringLength(unicode);
    // Even when the lengths differ the text is still read below, so that the stream stands at the
    // next item whatever the answer is.
    const char* at = length == uint64_t(expected.size()) ? takeStringAhead(length, unicode) : nullptr;
    // Read as ReadString reads it, then compared.
    if (at == nullptr)
        return readStringBody(length, unicode) == expected;
    // Compared in the read-ahead, unit by unit as ReadString would decode it.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        char16_t unit;
        if (unicode)
            unit = char16_t(uchar(at[2 * i]) | (uchar(at[2 * i + 1]) << 8));
        else
            kv::FromCp1251(at + i, 1, &unit);
        if (unit != expected[i].unicode())
            return false;
    }
    return true;
}

CArchive& CArchive::operator<<(const QString& s)
{
    WriteStringW(s);
    return *this;
}

CArchive& CArchive::operator>>(QString& s)
{
    s = ReadString();
    return *this;
}

// ---------------------------------------------------------------- counts

void CArchive::WriteCount(uint64_t count)
{
    requireStoring();
    // A count of 70000 is written as 0xFFFF and then 0x00011170. The value 65535 itself also needs
    // the longer form, because 0xFFFF is the escape.
    if (count < 0xFFFF) {
        *this << uint16_t(count);
        return;
    }
    *this << uint16_t(0xFFFF);
    if (count < 0xFFFFFFFFu) {
        *this << uint32_t(count);
        return;
    }
    *this << uint32_t(0xFFFFFFFFu);
    *this << static_cast<unsigned long long>(count);
}

uint64_t CArchive::ReadCount(unsigned elementBytes)
{
    requireLoading();
    uint64_t count;
    uint16_t w;
    *this >> w;
    if (w < 0xFFFF) {
        count = w;
    } else {
        uint32_t d;
        *this >> d;
        if (d < 0xFFFFFFFFu) {
            count = d;
        } else {
            unsigned long long q;
            *this >> q;
            count = q;
        }
    }
    // Dividing avoids an overflow of count times size: with 100 bytes left and 8 per element, at
    // most 12 elements are accepted. elementBytes must not exceed what an element takes in the
    // stream, or good data would be refused; 0 turns the check off.
    if (elementBytes > 0 && count > uint64_t(BytesLeft()) / elementBytes)
        ThrowArchive(CArchiveException::endOfFile);
    return count;
}

// ---------------------------------------------------------------- objects

uint32_t CArchive::nextIndex()
{
    if (m_mapCount >= kMaxMapCount)
        ThrowArchive(CArchiveException::badIndex);
    return m_mapCount++;
}

// Index 5 is written as 0x0005 for an object and 0x8005 for a class. Index 0x7FFF no longer fits,
// so 0x7FFF goes first as an escape, followed by 0x00007FFF or 0x80007FFF in 32 bits.
void CArchive::writeIndexTag(uint32_t index, bool isClass)
{
    if (index < kBigObjectTag) {
        *this << uint16_t(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag;
        *this << uint32_t(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    requireStoring();
    if (!cls || cls->m_wSchema == 0xFFFF)
        throw CInvalidArgException();   // could never be read back
    // Classes and objects share this map, keyed by address. A class met before is written as its
    // tag alone.
    if (const auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
        writeIndexTag(it->second, true);
        return;
    }
    const size_t nameLength = std::strlen(cls->m_lpszClassName);
    if (nameLength > 0xFFFF)
        throw CInvalidArgException();
    *this << kNewClassTag;
    *this << uint16_t(cls->m_wSchema & ~KV_VERSIONABLE_SCHEMA);
    *this << uint16_t(nameLength);
    writeBlock(cls->m_lpszClassName, qint64(nameLength));
    m_storeMap.emplace(cls, nextIndex());
}

void CArchive::WriteObject(const CObject* obj)
{
    requireStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // The address is the object's identity here, so stored objects must stay alive until storing
    // ends. A new object at a freed address would be taken for the old one.
    if (const auto it = m_storeMap.find(obj); it != m_storeMap.end()) {
        writeIndexTag(it->second, false);
        return;
    }
    // The class takes its index before the object.
    WriteClass(obj->GetRuntimeClass());
    // Entered before Serialize, so that an object which leads back to itself is written as a tag
    // and the recursion ends. If a new class takes index 7, its object takes 8, and the next
    // object of that class begins with 0x8007.
    m_storeMap.emplace(obj, nextIndex());
    // Serialize is not const, but storing leaves the object as it is.
    const_cast<CObject*>(obj)->Serialize(*this);
}

uint32_t CArchive::readTag(bool& newClass)
{
    uint16_t w;
    *this >> w;
    newClass = w == kNewClassTag;
    // The 0 returned here is also the null tag, so callers must look at newClass first.
    if (newClass)
        return 0;
    if (w == kBigObjectTag) {
        uint32_t d;
        *this >> d;
        return d;
    }
    // Moves the class bit from bit 15 to bit 31, where the big form has it: 0x8005 becomes
    // 0x80000005. Callers then need to test only one bit.
    return (uint32_t(w & kClassTag) << 16) | uint32_t(w & ~kClassTag);
}

const CRuntimeClass* CArchive::readClassTag(bool newClass, uint32_t tag, unsigned& schema)
{
    if (!newClass) {
        const uint32_t index = tag & ~kBigClassTag;
        // Object entries carry their class too, so an entry with an object is refused: only an
        // entry made for a class itself may be named by a class tag.
        if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index].cls || m_loadMap[index].obj)
            ThrowArchive(CArchiveException::badIndex);
        schema = m_loadMap[index].schema;
        return m_loadMap[index].cls;
    }
    uint16_t storedSchema;
    uint16_t nameLength;
    *this >> storedSchema >> nameLength;
    // Class names are short: read on the stack.
    char local[256];
    QByteArray large;
    const char* name = local;
    if (nameLength <= sizeof local) {
        ReadExact(local, nameLength);
    } else {
        large = readBlock(nameLength);
        name = large.constData();
    }
    const auto named = [&](const CRuntimeClass* known) {
        return std::strlen(known->m_lpszClassName) == nameLength
            && std::memcmp(known->m_lpszClassName, name, nameLength) == 0;
    };
    // The few classes of a file come again at every open: the ones found
    // before are matched by their name's bytes, with no lookup.
    thread_local std::vector<const CRuntimeClass*> t_found;
    const CRuntimeClass* cls = nullptr;
    for (const CRuntimeClass* known : t_found) {
        if (named(known)) {
            cls = known;
            break;
        }
    }
    if (!cls) {
        cls = CRuntimeClass::FromName(QString::fromLatin1(name, nameLength));
        if (!cls)
            ThrowArchive(CArchiveException::badClass);
        // The list is matched against a class's own name, so a class that FromName found under
        // another name is not kept.
        if (t_found.size() < 32 && named(cls))
            t_found.push_back(cls);
    }
    const unsigned classSchema = cls->m_wSchema & ~KV_VERSIONABLE_SCHEMA;
    // A different schema is accepted only for a versionable class. The schema handed on is the one
    // from the file, which lets Serialize tell the older layout.
    if (storedSchema != classSchema && !(cls->m_wSchema & KV_VERSIONABLE_SCHEMA))
        ThrowArchive(CArchiveException::badSchema);
    schema = storedSchema;
    // Takes the index that WriteClass took after writing the same record.
    nextIndex();
    m_loadMap.push_back({cls, nullptr, schema});
    return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, unsigned* schema)
{
    requireLoading();
    bool newClass = false;
    const uint32_t tag = readTag(newClass);
    if (!newClass && !(tag & kBigClassTag))
        ThrowArchive(CArchiveException::badIndex);   // an object where a class belongs
    unsigned stored = 0;
    const CRuntimeClass* cls = readClassTag(newClass, tag, stored);
    if (expected && !cls->IsDerivedFrom(expected))
        ThrowArchive(CArchiveException::badClass);
    // Without a place for the schema, it is left for the next GetObjectSchema call.
    if (schema)
        *schema = stored;
    else
        m_nObjectSchema = stored;
    return cls;
}

// Returns null, an object read earlier, or a new one filled by its Serialize. A new object belongs
// to the caller. The same pointer comes back for each later reference to it, and backReference
// tells the two cases apart, so that it is not deleted twice.
CObject* CArchive::ReadObject(const CRuntimeClass* expected, bool* backReference)
{
    requireLoading();
    if (backReference)
        *backReference = false;
    bool newClass = false;
    const uint32_t tag = readTag(newClass);
    if (!newClass && !(tag & kBigClassTag)) {
        // Null or an object read before.
        if (tag == kNullTag)
            return nullptr;
        if (tag >= m_loadMap.size() || !m_loadMap[tag].obj)
            ThrowArchive(CArchiveException::badIndex);
        CObject* obj = m_loadMap[tag].obj;
        if (expected && !obj->IsKindOf(expected))
            ThrowArchive(CArchiveException::badClass);
        if (backReference)
            *backReference = true;
        return obj;
    }

    unsigned schema = 0;
    const CRuntimeClass* cls = readClassTag(newClass, tag, schema);
    if (expected && !cls->IsDerivedFrom(expected))
        ThrowArchive(CArchiveException::badClass);
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj)
        ThrowArchive(CArchiveException::badClass);

    // Mapped before its data, so that what it contains can refer back to it.
    const size_t index = m_loadMap.size();
    // The map gets a bare pointer, while the unique_ptr keeps ownership until the object has been
    // read completely.
    mapLoadedObject(obj.get(), cls, schema);

    // Objects read inside this one set the schema for themselves, so the outer value is put back
    // on success and on failure.
    const unsigned savedSchema = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        // A file can nest objects as deep as it likes: refuse it before the
        // stack runs out.
        if (m_nObjectDepth >= kMaxObjectDepth)
            ThrowArchive(CArchiveException::badIndex);
        ++m_nObjectDepth;
        // The inner block undoes only the depth count. The depth check above throws before
        // counting, so it must skip this step but still reach the outer clean-up.
        try {
            obj->Serialize(*this);
        } catch (...) {
            --m_nObjectDepth;
            throw;
        }
        --m_nObjectDepth;
    } catch (...) {
        m_nObjectSchema = savedSchema;
        // The object dies here; it and whatever was read inside it must not
        // be reachable through the map any more.
        for (size_t i = index; i < m_loadMap.size(); ++i)
            forgetLoadEntry(i);
        throw;
    }
    m_nObjectSchema = savedSchema;
    return obj.release();
}

// Gives the schema once: a second call for the same object returns 0xFFFFFFFF, so Serialize should
// keep the value it gets.
unsigned CArchive::GetObjectSchema()
{
    const unsigned schema = m_nObjectSchema;
    m_nObjectSchema = 0xFFFFFFFFu;
    return schema;
}

// Gives an index to an object that was not read or written through ReadObject or WriteObject, so
// that others can refer to it. Storing and loading must call it at the same point. Map an object
// only once while loading: each call there takes an index, while a repeat in storing takes none.
void CArchive::MapObject(const CObject* obj)
{
    if (!obj)
        return;
    if (IsStoring()) {
        if (!m_storeMap.contains(obj))
            m_storeMap.emplace(obj, nextIndex());
        return;
    }
    mapLoadedObject(const_cast<CObject*>(obj), obj->GetRuntimeClass(), 0);
}
