#pragma once
// The values of one measurement for every trio of a model, held in an
// object column of a measurement report.

#include "tabulon/dataobject.h"

#include <vector>

class CICDataObjectDoubleValuesArray : public CICDataObject
{
    KV_DECLARE_SERIAL(CICDataObjectDoubleValuesArray)
public:
    CICDataObjectDoubleValuesArray() = default;
    explicit CICDataObjectDoubleValuesArray(std::vector<double> values) : m_arValues(std::move(values)) {}

    // Same size and values as the other array (any other object: nothing).
    void CopyData(CICDataObject* source) override;
    // 0 when the sizes agree and no pair of values differs by more than
    // 0.0001, else -1 (never 1: the arrays have no order).
    int CompareTo(CICDataObject* other) override;
    // Version word 1, int32 count, the doubles.
    void Serialize(CArchive& ar) override;

    std::vector<double>& Values() { return m_arValues; }
    const std::vector<double>& Values() const { return m_arValues; }
    int GetSize() const { return int(m_arValues.size()); }
    // Element index; an index outside the array is an invalid argument.
    double GetAt(int index) const;
    void SetAt(int index, double value);

private:
    std::vector<double> m_arValues;
};
