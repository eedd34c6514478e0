#pragma once
// A change of one draft record that the draft's undo log covers.

#include "tabulon/tabulondefs.h"

#include <functional>

class CICDraft;
class CICDraftObject;

namespace kv::ops {

// Goes to the record, opens it (`open`: edit it, or append a copy of it),
// lets change work on the current object and posts; an exception cancels
// the pending edit and passes on. False (nothing done) when the draft does
// not hold the record.
bool EditDraftRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraft&)>& open,
                     const std::function<void(CICDraftObject&)>& change);
// The same, opening the record for editing.
bool EditDraftRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraftObject&)>& change);

} // namespace kv::ops
