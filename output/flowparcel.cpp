/*
 * Keeps a list of jobs through unique_ptr, loads and stores it, and passes jobs in and out.
 * AddFlow takes a job over and renames it in place on a clash, while Serialize takes names as they
 * were stored. RemoveAt alone gives a job back to the caller. RemoveLastIfEmpty, DeleteAll and a
 * successful load destroy the jobs they drop, so a pointer kept from GetAt is dead after that.
 */
#include "output/flowparcel.h"

#include "platform/exceptions.h"
#include "platform/strings.h"

#include <algorithm>

KV_IMPLEMENT_SERIAL(CICFlowParcel, CObject, 1)

CICFlowParcel::~CICFlowParcel() = default;

void CICFlowParcel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_jobs.size());
        for (const auto& job : m_jobs)
            ar.WriteObject(job.get());
        return;
    }
    uint16_t version = 0;
    ar >> version;
    const int count = ReadFlowObjectCount(ar);
    std::vector<std::unique_ptr<CICFlow>> jobs;
    jobs.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        bool shared = false;
        CObject* read = ar.ReadObject(KV_RUNTIME_CLASS(CICFlow), &shared);
        // A job stored twice would be owned twice.
        if (shared)
            throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
        // A null object is skipped, so the parcel can end up with fewer jobs than the stored
        // count.
        if (read != nullptr)
            jobs.emplace_back(static_cast<CICFlow*>(read));
    }
    m_jobs = std::move(jobs);
}

void CICFlowParcel::AddFlow(CICFlow* job)
{
    if (job == nullptr)
        return;
    if (std::any_of(m_jobs.begin(), m_jobs.end(), [job](const auto& held) { return held.get() == job; }))
        return;
    // Suffixes are built on the name the job came with: "A" meeting "A" and "A~01" becomes "A~02",
    // not "A~01~02".
    const QString base = job->GetName();
    for (int counter = 1; counter <= 100; ++counter) {
        const QString name = job->GetName();
        const bool taken = std::any_of(m_jobs.begin(), m_jobs.end(),
                                       [&name](const auto& held) { return held->GetName() == name; });
        if (!taken)
            break;
        job->SetName(kv::Sprintf(QStringLiteral("%s~%02d"), base, counter));
    }
    m_jobs.emplace_back(job);
}

CICFlow* CICFlowParcel::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        throw CInvalidArgException();
    return m_jobs[size_t(index)].get();
}

CICFlow* CICFlowParcel::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        throw CInvalidArgException();
    // Released before the erase, which would otherwise destroy the job along with its slot.
    CICFlow* job = m_jobs[size_t(index)].release();
    m_jobs.erase(m_jobs.begin() + index);
    return job;
}

void CICFlowParcel::RemoveLastIfEmpty()
{
    if (!m_jobs.empty() && m_jobs.back()->GetCount() == 0)
        m_jobs.pop_back();
}

void CICFlowParcel::DeleteAll()
{
    m_jobs.clear();
}
