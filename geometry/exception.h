#pragma once
// The exceptions of the system: a message built from a string-table id and
// arguments or from a format. Thrown by value, caught by const reference.

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QString>

class CICException : public CException
{
public:
    CICException() = default;

    // The string-table text of id formatted with the arguments (printf rules).
    template <class... A>
    explicit CICException(unsigned id, const A&... args)
        : m_nResourceId(id), m_strMessage(kv::FormatStr(id, args...))
    {
    }

    // The format formatted with the arguments.
    template <class... A>
    explicit CICException(const QString& format, const A&... args)
        : m_strMessage(kv::Sprintf(format, args...))
    {
    }

    QString GetErrorMessage() const override { return m_strMessage; }
    // Copies the message into buffer, cut to maxChars with the terminating
    // zero included; the help context, when asked for, is 0.
    bool GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned* helpContext = nullptr) const;
    // Shows the message through the message service; returns the answer.
    int ReportError(unsigned style = kv::MsgOk) const;

    QString GetText() const { return m_strMessage; }
    // The string-table id the message came from, 0 for a text.
    unsigned GetResourceId() const { return m_nResourceId; }

protected:
    struct PlainText {};
    // The text becomes the message unchanged.
    CICException(PlainText, const QString& text) : m_strMessage(text) {}

    unsigned m_nResourceId = 0;
    QString m_strMessage;
};

// The error of a geometric construction (lines that do not meet, an
// impossible construction).
class CICGeomException : public CICException
{
public:
    explicit CICGeomException(const QString& text) : CICException(PlainText{}, text) {}
    CICGeomException(const QString& text, unsigned id) : CICException(PlainText{}, text) { m_nResourceId = id; }
};

// Throws a CICGeomException with the string-table text of id, unformatted
// (placeholders such as "%s" stay in the text).
[[noreturn]] void ThrowGeomError(unsigned id);

// Geometry error texts of the string table.
enum : unsigned {
    IDS_GEOM_NO_INTERSECTION = 5200,
    IDS_GEOM_POINT_NOT_ON_LINE = 5201,
    IDS_GEOM_OBJECTS_TOO_CLOSE = 5202,
    IDS_GEOM_IMPOSSIBLE = 5203,
    IDS_GEOM_CANNOT_BEND = 5204,
    IDS_GEOM_POINT_NOT_ON_BORDER = 5205,
};
