#pragma once
// Exception classes of the platform layer. Exceptions are thrown by value
// and caught by const reference; GetErrorMessage gives the user's text.

#include <QString>
#include <exception>

class CException : public std::exception
{
public:
    ~CException() override = default;
    const char* what() const noexcept override { return "kroveta exception"; }
    // The text shown to the user; empty when the exception is silent.
    virtual QString GetErrorMessage() const { return QString(); }
};

// Silent: the user has already been told (or cancelled); catchers just stop.
class CUserException : public CException
{
};

class CInvalidArgException : public CException
{
public:
    QString GetErrorMessage() const override;
};

class CMemoryException : public CException
{
public:
    QString GetErrorMessage() const override;
};

class CArchiveException : public CException
{
public:
    enum Cause { none = 0, genericException = 1, readOnly = 2, endOfFile = 3,
                 writeOnly = 4, badIndex = 5, badClass = 6, badSchema = 7 };

    explicit CArchiveException(int cause = none, const QString& fileName = QString())
        : m_cause(cause), m_strFileName(fileName) {}
    QString GetErrorMessage() const override;

    int m_cause;
    QString m_strFileName;
};

class CFileException : public CException
{
public:
    // The framework's numbering.
    enum Cause { none = 0, genericException = 1, fileNotFound = 2, badPath = 3,
                 tooManyOpenFiles = 4, accessDenied = 5, invalidFile = 6,
                 removeCurrentDir = 7, directoryFull = 8, badSeek = 9, hardIO = 10,
                 sharingViolation = 11, lockViolation = 12, diskFull = 13, endOfFile = 14 };

    explicit CFileException(int cause = none, const QString& fileName = QString(),
                            const QString& detail = QString())
        : m_cause(cause), m_strFileName(fileName), m_strDetail(detail) {}
    QString GetErrorMessage() const override;

    int m_cause;
    QString m_strFileName;
    QString m_strDetail;
};
