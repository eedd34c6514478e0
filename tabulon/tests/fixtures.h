#pragma once
// Shared test fixtures: a data set with one field of each kind that logs its
// hooks, a bound window that logs every message into the same log, and a
// data object that counts its live instances.

#include "tabulon/dataobject.h"
#include "tabulon/dataset.h"
#include "tabulon/datasetcontrol.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrawdata.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <string>
#include <vector>

using Log = std::vector<std::string>;

class CTestObject : public CICDataObject
{
    KV_DECLARE_SERIAL(CTestObject)
public:
    CTestObject() { ++s_live; }
    explicit CTestObject(int value) : m_value(value) { ++s_live; }
    ~CTestObject() override
    {
        --s_live;
        if (s_deleted != nullptr)
            s_deleted->push_back(this);
    }
    void CopyData(CICDataObject* source) override { m_value = static_cast<CTestObject*>(source)->m_value; }
    int CompareTo(CICDataObject* other) override { return m_value - static_cast<CTestObject*>(other)->m_value; }
    void Serialize(CArchive& ar) override;

    int m_value = 0;
    static int s_live;
    // When set, where each object notes its address as it goes.
    static std::vector<const void*>* s_deleted;
};

// Fields: 0 Id (int), 1 Value (double), 2 Name (text), 3 Code (fixed text
// of 10 bytes), 4 Object, 5 Row (display-only row number).
class CTestDataSet : public CICDataSet
{
    KV_DECLARE_SERIAL(CTestDataSet)
public:
    CTestDataSet();

    void BeforeInsert(int row) override { Note("BeforeInsert", row); }
    void BeforeEdit() override { Note("BeforeEdit"); }
    void BeforePost(eDSState state) override { Note("BeforePost", state); }
    void AfterPost(eDSState state) override { Note("AfterPost", state); }
    void BeforeDelete() override { Note("BeforeDelete"); }
    void AfterDelete() override { Note("AfterDelete"); }
    void OnChangeRecord() override
    {
        Note("OnChangeRecord", GetCurRecord());
        CICDataSet::OnChangeRecord();
    }

    // Appends a posted record with an id, a name and optionally an object.
    void AddRow(int id, const QString& name = QString(), int object = -1);
    QString Name(int row) { return m_pName->GetAsString(GetRecordPtr(row)); }
    int Id(int row) { return m_pId->GetAsInteger(GetRecordPtr(row)); }
    std::vector<int> Ids();

    void Note(const char* what, int arg = INT32_MIN);

    CICFieldInt* m_pId;
    CICFieldDouble* m_pValue;
    CICFieldVarChar* m_pName;
    CICFieldChar* m_pCode;
    CICFieldPClass* m_pObject;
    CICFieldShowStr* m_pRow;
    Log* m_log = nullptr;
};

// The data set's archive, and a data set read from one.
QByteArray Store(CICDataSet& ds);
void Load(CICDataSet& ds, const QByteArray& bytes);

class CRecorder : public CICDataSetControl
{
public:
    explicit CRecorder(Log* log) : m_log(log) {}
    void OnDataSetMessage(unsigned message, unsigned wParam, int lParam) override;
    void SetControlRedraw(bool redraw) override;
    void InvalidateControl() override {}
    void ReleaseDataSet(CICDataSet*) override {}

    Log* m_log;
};
