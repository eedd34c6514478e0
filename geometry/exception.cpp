/*
 * Copies an exception's stored message into a caller's buffer, shows it through the message
 * service, and throws geometry errors by string-table id.
 */
#include "geometry/exception.h"

#include <algorithm>

bool CICException::GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return true;
    // One place is kept for the zero: maxChars 4 copies at most 3 characters.
    const unsigned n = std::min<unsigned>(unsigned(m_strMessage.size()), maxChars - 1);
    for (unsigned i = 0; i < n; ++i)
        buffer[i] = m_strMessage.at(i).unicode();
    buffer[n] = 0;
    return true;
}

int CICException::ReportError(unsigned style) const
{
    return kv::MessageBox(m_strMessage, style);
}

void ThrowGeomError(unsigned id)
{
    throw CICGeomException(kv::LoadStr(id), id);
}
