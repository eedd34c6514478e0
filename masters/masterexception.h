#pragma once
// A refused master input: one message text. The master is left as it was
// before the input, so the user corrects it and tries again.

#include "geometry/exception.h"

class CICMasterException : public CICException
{
public:
    template <class... A>
    explicit CICMasterException(unsigned id, const A&... args) : CICException(id, args...)
    {
    }
    explicit CICMasterException(const QString& text) : CICException(QStringLiteral("%s"), text) {}
};
