#pragma once
// Types and constants shared by the data-set classes: field types and kinds,
// data-set states, undo step types, the messages to bound windows and the
// record bits. Record bytes are read and written through Peek/Poke because
// field data lies at any byte offset inside a record.

#include <QString>
#include <cstdint>
#include <cstring>

using BYTE = uint8_t;

enum eICFieldType {
    ftUnknown = 0,
    ftInt = 1,
    ftDouble = 2,
    ftVarChar = 3,
    ftChar = 4,
    ftPClass = 5,
    ftRawData = 6,
    ftRecordRef = 7,
    ftShowStr = 9,
};

enum eICFieldKind {
    fkData = 0,        // stored in records and archives
    fkCalculated = 1,  // read-only; named in the archive header only
    fkShow = 2,        // display only, absent from archives
};

enum eDSState {
    dsInsert = 0,
    dsEdit = 1,
    dsBrowse = 2,
    dsFlat = 3,
    dsNoData = 4,
};

// One byte: an undo step keeps it beside its row.
enum eRBType : BYTE {
    rbNone = 0,
    rbInsert = 1,
    rbDelete = 2,
    rbEdit = 3,
    rbMoveUp = 4,
    rbMoveDown = 5,
    rbFixPoint = 6,
    rbRecInfo = 7,
    rbFunction = 8,
    rbGroupBegin = 9,
    rbGroupEnd = 10,
};

// Messages to the windows bound to a data set; lParam is the shown position
// of the row concerned.
constexpr unsigned WM_DATASET_DELETEROW = 3024;
constexpr unsigned WM_DATASET_CHANGEROW = 3025;
constexpr unsigned WM_DATASET_INSERTROW = 3026;
constexpr unsigned WM_DATASET_UPDATEROW = 3027;
constexpr unsigned WM_DATASET_CHANGEROWINFO = 3028;
constexpr unsigned WM_DATASET_UPDATEALL = 3029;
constexpr unsigned WM_DATASET_SHOWROW = 3030;
constexpr unsigned WM_DATASET_UPDATEFOLDERS = 3031;

// State byte of a record (after its 32-bit row index).
constexpr BYTE RECORD_COMMENT = 0x04;
constexpr BYTE RECORD_SELECTED = 0x08;
constexpr BYTE RECORD_FOLDER = 0x10;
constexpr BYTE RECORD_FOLDER_CLOSED = 0x20;
constexpr BYTE RECORD_NOT_USED = 0x80;

// Info byte in front of every field value.
constexpr BYTE FIELD_NOT_NULL = 0x01;
constexpr BYTE FIELD_UNICODE = 0x40;

// Colour value meaning "no colour of its own".
constexpr uint32_t ICCOLOR_NONE = 0xFF000000u;

namespace tabulon {

template <class T>
inline T Peek(const BYTE* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
inline void Poke(BYTE* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Number of UTF-16 units before the terminating zero; at most maxChars
// (negative: unlimited).
qsizetype TextLength(const void* p, qsizetype maxChars = -1);

// NUL-terminated UTF-16 text at any address (null: empty).
QString ReadText(const void* p, qsizetype maxChars = -1);

// Writes the text and a terminating zero at any address.
void WriteText(void* p, const QString& text);

// The row index stored at the start of a record.
inline int RecordRow(const BYTE* record) { return Peek<int32_t>(record); }
inline void SetRecordRow(BYTE* record, int row) { Poke<int32_t>(record, row); }
inline BYTE& RecordState(BYTE* record) { return record[4]; }

} // namespace tabulon

namespace tabulon {

// Half away from zero (x + 0.5 above zero, else x - 0.5, then truncated),
// kept inside the 32-bit range.
int RoundHalfAway(double x);

// The leading integer or number of a text (0 when there is none).
int LeadingInt(const QString& text);
double LeadingDouble(const QString& text);

// Ordinal comparison by UTF-16 unit: -1, 0 or 1.
int CompareOrdinal(const QString& a, const QString& b);

} // namespace tabulon
