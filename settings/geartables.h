#pragma once
// The tables behind the accessory dialogs: the catalogue (kind, code,
// name) and a model's accessories (with range bounds and quantity).

#include "settings/auxtables.h"

class CICGear;
class CICGearInfo;
class CICGearKit;

class CICDataSetGearDictionary : public CICDataSetCommon
{
public:
    enum Column { colN = 0, colKind, colCode, colInfo };
    enum : unsigned { IDS_NO_CODE = 2253, IDS_SAME_CODE = 2254 };

    void CreateFields();
    // Deletes the rows without code and name, then throws CICException
    // 2253 for the first row without a code and 2254 for the first pair of
    // rows with the same code (1-based row numbers).
    void CheckRecords() override;
    void RecordToGear(CICGear& gear);
    void FillFromKit(const CICGearKit& kit);
    void ExportGearKit(CICGearKit& kit);
    // A catalogue that cannot be edited (the dispatcher's) takes no new
    // rows and loses none.
    void SetRowsFixed(bool fixed) { m_bRowsFixed = fixed; }
    int CanEditRecord(int row) override;
    int CanDeleteRecord(int row) override;
    int CanInsertRecord(int row) override;
    int CanAppendRecord() override;

private:
    bool m_bRowsFixed = false;
};

class CICDataSetGearInfo : public CICDataSetCommon
{
public:
    enum Column { colN = 0, colKind, colCode, colInfo, colMin1, colValue = 10 };

    void CreateFields();
    void GearToRecord(const CICGear& gear);
    void InfoToRecord(const CICGearInfo& info);
    void RecordToInfo(CICGearInfo& info);
    void FillFromKit(const CICGearKit& kit);
    void ExportGearKit(CICGearKit& kit);
};
