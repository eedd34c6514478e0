/*
 * Keeps a list of doubles as a data object that can be copied, compared within a tolerance and
 * stored in an archive. Copying and comparing first check by a cast that the other object is such
 * an array too.
 */
#include "settings/doublevaluesarray.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/storedcounts.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICDataObjectDoubleValuesArray, CICDataObject, 1)

namespace {

constexpr double kValueTolerance = 0.0001;
constexpr uint16_t kVersion = 1;

} // namespace

void CICDataObjectDoubleValuesArray::CopyData(CICDataObject* source)
{
    if (auto* other = dynamic_cast<CICDataObjectDoubleValuesArray*>(source))
        m_arValues = other->m_arValues;
}

int CICDataObjectDoubleValuesArray::CompareTo(CICDataObject* other)
{
    const auto* array = dynamic_cast<CICDataObjectDoubleValuesArray*>(other);
    if (array == nullptr || array->m_arValues.size() != m_arValues.size())
        return -1;
    // The negated test makes NaN count as a difference, so an array holding NaN differs even from
    // itself. 1.00000 and 1.00005 agree, 1.0 and 1.001 do not.
    for (size_t i = 0; i < m_arValues.size(); ++i)
        if (!(std::fabs(m_arValues[i] - array->m_arValues[i]) <= kValueTolerance))
            return -1;
    return 0;
}

void CICDataObjectDoubleValuesArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_arValues.size());
        for (double value : m_arValues)
            ar << value;
        return;
    }
    uint16_t version = 0;
    int32_t count = 0;
    ar >> version >> count;   // every version reads alike
    // Must come before the vector is sized: cast to size_t, a count of -1 would become enormous.
    kv::CheckStoredCount(ar, count, int(sizeof(double)));
    std::vector<double> values(size_t(count), 0.0);
    for (double& value : values)
        ar >> value;
    // Swapped in last, so an exception while reading leaves the old values in place.
    m_arValues.swap(values);
}

double CICDataObjectDoubleValuesArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return m_arValues[size_t(index)];
}

void CICDataObjectDoubleValuesArray::SetAt(int index, double value)
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    m_arValues[size_t(index)] = value;
}
