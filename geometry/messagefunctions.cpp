#include "geometry/messagefunctions.h"

QString ExceptionReportText(const CException& e, const QString& text)
{
    constexpr qsizetype kMaxMessage = 2047;   // the message buffer holds 2048 with its zero
    return text + QLatin1Char('\n') + e.GetErrorMessage().left(kMaxMessage);
}
