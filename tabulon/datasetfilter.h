#pragma once
// Filters: the list of records a data set shows and their order. The base
// keeps the records a test accepts, in row order; the sort filter orders
// them with its own quicksort; the field sort filter orders by one field,
// remembered in the program's profile; the field value filter keeps the
// records that belong to a master data set's current record.

#include "platform/cobject.h"
#include "tabulon/tabulondefs.h"

#include <QCollatorSortKey>

#include <vector>

class CICDataSet;
class CICField;

class CICDataSetFilter : public CObject
{
    KV_DECLARE_DYNAMIC(CICDataSetFilter)
public:
    CICDataSetFilter() = default;
    ~CICDataSetFilter() override = default;

    virtual int FilterFunction(BYTE* record);
    // Rebuilds the list.
    virtual void UpdateData();

    void SetDataSet(CICDataSet* dataSet) { m_pDataSet = dataSet; }
    CICDataSet* GetDataSet() const { return m_pDataSet; }

    int GetNumRecords() const { return int(m_arShowRecords.size()); }
    BYTE* GetRecord(int position) const;
    int GetRecordRow(int position) const;
    int FindRecord(const BYTE* record) const;
    void InsertRecord(BYTE* record, int position);
    void DeleteRecord(BYTE* record);
    BYTE* GetFirstRecord() const;
    BYTE* GetLastRecord() const;
    // The row a data set moves to after deleting the record at a row.
    int GetNearestRecordToRow(int row) const;

protected:
    CICDataSet* m_pDataSet = nullptr;
    std::vector<BYTE*> m_arShowRecords;
};

class CICDataSetSortFilter : public CICDataSetFilter
{
    KV_DECLARE_DYNAMIC(CICDataSetSortFilter)
public:
    // Negative: a before b.
    virtual int SortFunction(BYTE* a, BYTE* b);
    void UpdateData() override;

    void SortData();
    // In place on the list with a fixed stack of pending ranges; not stable.
    void Qsort();

protected:
    int SortF(BYTE** pa, BYTE** pb) { return SortFunction(*pa, *pb); }
    static void Swap(BYTE** a, BYTE** b);
    void ShortSort(BYTE** lo, BYTE** hi);
};

class CICDataSetFieldSortFilter : public CICDataSetSortFilter
{
    KV_DECLARE_DYNAMIC(CICDataSetFieldSortFilter)
public:
    int SortFunction(BYTE* a, BYTE* b) override;
    // Sorting by a text field makes each record's collation key once.
    void UpdateData() override;

    void SetSortField(CICField* field);
    CICField* GetSortField() const { return m_pSortField; }
    void SetIncrease(int increase);
    int GetIncrease() const { return m_bIncrease; }
    // The sort the program's profile remembers for the data set's class
    // ("SortField", "SortType"), the given field by default.
    void RestoreSortFieldFromRegistry(CICField* defaultField);

protected:
    CICField* m_pSortField = nullptr;   // null: row order
    int m_bIncrease = 1;
    // While a derived filter sorts by a text field: each shown record's key
    // by its row (null for a null value).
    std::vector<const QCollatorSortKey*> m_sortKeys;
};

class CICDataSetFieldValueFilter : public CICDataSetFilter
{
    KV_DECLARE_DYNAMIC(CICDataSetFieldValueFilter)
public:
    int FilterFunction(BYTE* record) override;

    void SetMasterDataSet(CICDataSet* master) { m_pMasterDataSet = master; }
    void SetMasterField(CICField* field) { m_pMasterField = field; }
    void SetField(CICField* field) { m_pFilterField = field; }
    CICDataSet* GetMasterDataSet() const { return m_pMasterDataSet; }

protected:
    CICDataSet* m_pMasterDataSet = nullptr;
    CICField* m_pMasterField = nullptr;
    CICField* m_pFilterField = nullptr;
};
