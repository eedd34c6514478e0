/*
 * Keeps two numbers of the administration sheet in the registry. Reads share one helper that turns
 * a failed read into 0. The draw-parameter index is range-checked while it is read; the page index
 * comes back raw, because its limit is the page count, and ValidPageIndex applies that limit
 * separately.
 */
#include "administrator/adminsheetstate.h"

#include "platform/strings.h"
#include "settings/registry.h"

namespace kv {

namespace {

QString SheetKey(const QString& moduleKey)
{
    return Sprintf(QStringLiteral("%s\\%s"), moduleKey, QString::fromLatin1(kAdminSheetKeyName));
}

int ReadInt(const QString& key, const QString& name)
{
    uint32_t number = 0;
    if (!CRegistry(RegHive::LocalMachine).ReadDword(key, name, number))
        return 0;
    // A stored value above 0x7FFFFFFF comes out negative (0xFFFFFFFF gives -1), so a range check
    // needs index >= 0 besides the upper bound.
    return int(number);
}

} // namespace

int ReadDrawParamsType(const QString& moduleKey, int setCount)
{
    const int index = ReadInt(moduleKey, QStringLiteral("DrawParamsType"));
    return index >= 0 && index < setCount ? index : 0;
}

int ReadActivePageIndex(const QString& moduleKey)
{
    return ReadInt(SheetKey(moduleKey), QStringLiteral("ActivePageIndex"));
}

int ValidPageIndex(int index, int pageCount)
{
    return index >= 0 && index < pageCount ? index : 0;
}

void WriteAdminSheetState(const QString& moduleKey, int drawParamsType, int activePageIndex)
{
    const CRegistry registry(RegHive::LocalMachine);
    registry.WriteDword(moduleKey, QStringLiteral("DrawParamsType"), uint32_t(drawParamsType));
    registry.WriteDword(SheetKey(moduleKey), QStringLiteral("ActivePageIndex"), uint32_t(activePageIndex));
}

} // namespace kv
