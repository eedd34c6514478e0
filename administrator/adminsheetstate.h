#pragma once
// What the administration sheet remembers between runs (DWORDs under
// HKEY_LOCAL_MACHINE): the active draw-parameter set under the module key,
// and the page shown first under <module key>\PropSheetAdminParams.

#include <QString>

namespace kv {

inline const char* const kAdminSheetKeyName = "PropSheetAdminParams";

// "DrawParamsType": 0 when missing or not below setCount.
int ReadDrawParamsType(const QString& moduleKey, int setCount);
// "ActivePageIndex": 0 when missing; any stored value is returned as it is
// (the sheet checks it against its pages).
int ReadActivePageIndex(const QString& moduleKey);
// The page index the sheet opens on: index, or 0 outside [0, pageCount).
int ValidPageIndex(int index, int pageCount);
void WriteAdminSheetState(const QString& moduleKey, int drawParamsType, int activePageIndex);

} // namespace kv
