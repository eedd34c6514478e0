#pragma once
// Message boxes with an OK button from the string table or a format, through
// the suite's message service.

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QString>

// The string-table text of id formatted with the arguments (empty for a
// missing id).
template <class... A>
void MessageBoxFromResource(unsigned id, const A&... args)
{
    kv::MessageBox(kv::FormatStr(id, args...), kv::MsgOk);
}

template <class... A>
void MessageBoxFormat(const QString& format, const A&... args)
{
    kv::MessageBox(kv::Sprintf(format, args...), kv::MsgOk);
}

// The text of id with the arguments, a line feed and the exception's own
// message (at most 2047 characters of it).
QString ExceptionReportText(const CException& e, const QString& text);

template <class... A>
void ReportException(const CException& e, unsigned id, const A&... args)
{
    kv::MessageBox(ExceptionReportText(e, kv::FormatStr(id, args...)), kv::MsgOk);
}
