#pragma once
// A parcel of recorded vector jobs: one job per page of a device file. The
// parcel owns its jobs and keeps their names unique.

#include "output/flow.h"

#include <memory>
#include <vector>

class CICFlowParcel : public CObject
{
    KV_DECLARE_SERIAL(CICFlowParcel)
public:
    CICFlowParcel() = default;
    ~CICFlowParcel() override;
    CICFlowParcel(const CICFlowParcel&) = delete;
    CICFlowParcel& operator=(const CICFlowParcel&) = delete;

    // Version word 1, int job count, the jobs as objects. Loading replaces
    // the jobs only when all were read; a failed load leaves them.
    void Serialize(CArchive& ar) override;

    // Takes ownership. A name already in the parcel becomes "name~01",
    // "name~02" … up to "name~100", which is taken unchecked. A null job or
    // one already in the parcel is ignored.
    void AddFlow(CICFlow* job);
    int GetCount() const { return int(m_jobs.size()); }
    // CInvalidArgException outside 0..count-1.
    CICFlow* GetAt(int index) const;
    // Hands the job to the caller without destroying it.
    CICFlow* RemoveAt(int index);
    // Destroys the last job when it has no items.
    void RemoveLastIfEmpty();
    void DeleteAll();

private:
    std::vector<std::unique_ptr<CICFlow>> m_jobs;
};
