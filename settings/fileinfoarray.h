#pragma once
// Lists of folder entries matching a mask, kept in a chosen order. Used by
// the dialogs that list size-sign sets, formula sets, correspondence tables
// and users' files, and by the start-up search for autosaved copies.
#include <QFileInfo>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>

class CFileInfo
{
public:
    // Stored attribute bits, as the file dialogs and the lists compare them.
    enum : uint32_t {
        attrReadOnly = 0x01,
        attrHidden = 0x02,
        attrDirectory = 0x10,
        attrArchive = 0x20,
    };

    CFileInfo() = default;

    // Fills the record from a folder entry: path = folder + entry name.
    void Create(const QFileInfo& entry, const QString& folder, uint32_t userValue = 0);

    // The file name without folder and extension.
    QString GetFileTitle() const;

    bool IsDirectory() const { return m_dwAttributes != 0xFFFFFFFFu && (m_dwAttributes & attrDirectory); }

    uint32_t m_dwUserValue = 0;
    QString m_strFilePath;
    uint32_t m_dwAttributes = 0xFFFFFFFFu;
    uint64_t m_nSize = 0;
    // Seconds since 1970; 0 when unknown or before 1900.
    int64_t m_timeCreation = 0;
    int64_t m_timeLastAccess = 0;
    int64_t m_timeLastWrite = 0;
};

class CFileInfoArray : public QList<CFileInfo>
{
public:
    enum Order {
        orderNone = 0,
        orderSizeAsc = 2,
        orderSizeDesc = 3,
        orderPathAsc = 4,
        orderPathDesc = 5,
        orderCreationAsc = 8,
        orderCreationDesc = 9,
    };

    CFileInfoArray() { reserve(50); }
    virtual ~CFileInfoArray() = default;

    // Adds the entries of folder (ending with a separator) whose names match
    // mask ("*" and "?", letter case ignored); returns how many were added.
    // stopFlag, when given, ends the walk after the current entry once set;
    // counter, when given, is incremented for every file added (not folders).
    int AddDir(const QString& folder, const QString& mask, bool recurse, int order,
               bool includeFolders, const std::atomic<bool>* stopFlag = nullptr,
               std::atomic<int32_t>* counter = nullptr);

    // Inserts by the order (any other value appends); returns the index.
    virtual int AddFileInfo(const CFileInfo& info, int order);
};
