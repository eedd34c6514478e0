#pragma once
// Algorithm module files: the header of an algorithm document as the module
// reader takes it, the model section handed to the model library, the
// module password of this session, and the module kind that a document
// stores inside its own file.

#include "geometry/bag.h"
#include "interpreter/algorithm.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class CArchive;

// The header fields of an algorithm document, by version.
struct CICModuleFileHeader
{
    static constexpr int MIN_VERSION = 1;
    static constexpr int MAX_VERSION = 23;
    static constexpr int KVALG_MAX_VERSION = 5;

    QByteArray signature = QByteArrayLiteral("kvdem");
    int version = MAX_VERSION;
    int32_t reserved[6] = {};
    int32_t headerValue1 = 0;
    QString headerText;
    QString password;            // as stored: a salted hash or a legacy text
    int32_t readyFlag = 0;
    int32_t headerValue2 = 0;
    QString designation;
    QString author;
    int32_t lockFlag = 0;
    int32_t keptValue = 0;
    QString reservedText;
    int32_t reserved2[2] = {};
    int32_t historyCount = 0;    // entries read and dropped
    long long time1 = 0;         // version 17 and later
    long long time2 = 0;
    int32_t value17 = 0;

    // Signature and version; a signature other than "cnstr", "kvalg" and
    // "kvdem", or a version outside 1 .. 23, shows "Invalid module file
    // version!" and throws CUserException.
    void ReadSignature(CArchive& ar);
    // Fields 3 to 10. A refused password (checked through `check` right
    // after the password field is read) stops the read there.
    template <class Check>
    void ReadFields(CArchive& ar, Check check)
    {
        ReadFieldsUpToPassword(ar);
        check(password);
        ReadFieldsAfterPassword(ar);
    }
    // "kvdem" and the 16-bit version, then fields 3 to 10; the history is
    // written empty. A plain password is stored as a salted hash.
    void Write(CArchive& ar) const;

    void ReadFieldsUpToPassword(CArchive& ar);
    void ReadFieldsAfterPassword(CArchive& ar);
};

// The model section of a module file (the model, its grading information
// and its additional archive) belongs to the model library, which installs
// its reader at start. Without one no module file can be read.
class CICModuleModelReader
{
public:
    virtual ~CICModuleModelReader() = default;
    // Reads and drops what follows the header up to the two values before
    // the algorithm table.
    virtual void SkipModelSection(CArchive& ar, int version) = 0;
    // Writes an empty model section of the version (for module files the
    // suite writes itself).
    virtual void WriteEmptyModelSection(CArchive& ar, int version) = 0;
};

namespace kv {

// The version digits after a file signature: up to four characters as a
// decimal number, leading blanks and a sign allowed, reading stops at the
// first other character.
int CnstrVersionFromText(const char* text);

CICModuleModelReader* ModuleModelReader();
void SetModuleModelReader(CICModuleModelReader* reader);

// What a module password field of a file we write holds: empty stays
// empty, a hash stays as it is, a plain text becomes a salted hash.
QString StoredModulePassword(const QString& password);

// The session's module passwords: the last password accepted (kept in
// memory only) and the modules already checked since the start.
QString LastAcceptedPassword();
// An empty text leaves it unchanged.
void SetLastAcceptedPassword(const QString& password);
bool IsModuleVerified(const QString& path, const QString& stored);
void NoteModuleVerified(const QString& path, const QString& stored);
void ResetModulePasswordSession();

} // namespace kv

// A module a document keeps inside its own file: the algorithm table and a
// bag of values.
class CICAlgorithmModule : public CICAlgorithm
{
    KV_DECLARE_SERIAL(CICAlgorithmModule)
public:
    CICAlgorithmModule() = default;
    void Serialize(CArchive& ar) override;

    CICBag m_bag;
};
