/*
 * Both defaults throw CICException at once; the first passes the name on, the second drops the
 * operand.
 */
#include "draft/draftlink.h"

#include "geometry/exception.h"

void CICDraftInterpreterLink::RaiseInterpreterError(unsigned id, const QString& name)
{
    throw CICException(id, name);
}

void CICDraftInterpreterLink::ThrowParseErrorId(unsigned id, const QString& operand)
{
    (void)operand;
    throw CICException(id);
}
