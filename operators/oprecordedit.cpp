// A change of one draft record that the draft's undo log covers.

#include "operators/oprecordedit.h"

#include "draft/draft.h"
#include "geometry/exception.h"

namespace kv::ops {

// Makes one change to a stored record so that it is either posted or cancelled. The record's row
// is found first, and open must begin the edit before the current object is fetched and changed.
// The shorter overload takes the same path with Edit as its open.
bool EditDraftRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraft&)>& open,
                     const std::function<void(CICDraftObject&)>& change)
{
    int row = -1;
    if (record == nullptr || !draft.HoldsRecord(record, row) || row < 0)
        return false;
    draft.GotoRecord(row);
    // Stands outside the try, so an exception from open passes on without a Cancel.
    open(draft);
    try {
        CICDraftObject* object = draft.GetCurrentObject();
        if (object == nullptr)
            throw CInvalidArgException();
        change(*object);
        draft.Post();
    } catch (...) {
        draft.Cancel();
        throw;
    }
    return true;
}

bool EditDraftRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraftObject&)>& change)
{
    return EditDraftRecord(draft, record, [](CICDraft& d) { d.Edit(); }, change);
}

} // namespace kv::ops
