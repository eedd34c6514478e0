// Implementation of the shared fixtures (fixtures.h).

#include "tabulon/tests/fixtures.h"

#include "platform/archive.h"

#include <QBuffer>

// Gives the shared fixtures their bodies. The data set creates its fields once, and AddRow fills a
// record through the ordinary Append and Post calls, so hooks and bound controls fire as they
// would for a user's edit. Hooks and CRecorder add lines to a Log the test owns, so giving both
// the same one shows their calls in order. Store and Load run a data set through an archive over
// memory.
KV_IMPLEMENT_SERIAL(CTestObject, CICDataObject, 1)
KV_IMPLEMENT_SERIAL(CTestDataSet, CICDataSet, 1)

int CTestObject::s_live = 0;
std::vector<const void*>* CTestObject::s_deleted = nullptr;

void CTestObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << int32_t(m_value);
    else
        ar >> m_value;
}

CTestDataSet::CTestDataSet()
{
    // The order of the AddField calls sets the field numbers: tests reach Name as GetField(2) and
    // Object as GetField(4).
    m_pId = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Id"))));
    m_pValue = static_cast<CICFieldDouble*>(AddField(new CICFieldDouble(this, QStringLiteral("Value"))));
    m_pName = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Name"))));
    auto* code = new CICFieldChar(this, QStringLiteral("Code"));
    code->SetSize(10);
    m_pCode = static_cast<CICFieldChar*>(AddField(code));
    m_pObject = static_cast<CICFieldPClass*>(AddField(new CICFieldPClass(this, QStringLiteral("Object"))));
    m_pRow = static_cast<CICFieldShowStr*>(AddField(new CICFieldShowStr(this, QStringLiteral("Row"))));
    m_pRow->m_pfnShowString = &CICDataSet::GetRowNum;
}

void CTestDataSet::AddRow(int id, const QString& name, int object)
{
    Append();
    m_pId->SetAsInteger(id);
    if (!name.isEmpty())
        m_pName->SetAsString(name);
    // Zero is a real object value; only a negative one, such as the default -1, leaves the field
    // unset.
    if (object >= 0)
        m_pObject->SetAsPointer(new CTestObject(object));
    Post();
}

std::vector<int> CTestDataSet::Ids()
{
    std::vector<int> ids;
    for (int row = 0; row < GetNumRecords(); ++row)
        ids.push_back(Id(row));
    return ids;
}

void CTestDataSet::Note(const char* what, int arg)
{
    if (m_log == nullptr)
        return;
    std::string line = what;
    // INT32_MIN stands for no argument, so a row of -1 is still logged, as in "OnChangeRecord -1".
    if (arg != INT32_MIN)
        line += " " + std::to_string(arg);
    m_log->push_back(line);
}

QByteArray Store(CICDataSet& ds)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ds.Serialize(ar);
    return buffer.data();
}

void Load(CICDataSet& ds, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    ds.Serialize(ar);
}

void CRecorder::OnDataSetMessage(unsigned message, unsigned wParam, int lParam)
{
    m_log->push_back("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
}

void CRecorder::SetControlRedraw(bool redraw)
{
    m_log->push_back(redraw ? "redraw on" : "redraw off");
}
