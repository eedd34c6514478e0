/*
 * Looks texts up in a two-column word table and writes the translations into a column of another
 * data set. LoadFromFile fills the word table from an archive, Translate makes the matching row
 * current and reads its second column, and TranslateColumn runs that lookup for each record of the
 * other table. The current record therefore moves in both tables.
 */
#include "settings/translatordata.h"

#include "platform/archive.h"
#include "platform/readaside.h"
#include "settings/paramsconfig.h"
#include "tabulon/field.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <QFile>

KV_IMPLEMENT_SERIAL(CICTranslatorData, CICDataSet, 1)

namespace {

constexpr int kColumnWidth = 350;
constexpr int kNewRows = 10;

void AddColumn(CICDataSet& table, const QString& name, const QString& label)
{
    CICField* field = table.AddField(new CICFieldVarChar(name));
    field->SetDisplayLabel(label);
    field->SetDisplayWidth(kColumnWidth);
}

} // namespace

CICTranslatorData::CICTranslatorData()
{
    // The order of these calls gives the field indexes and must agree with the Column enum, which
    // Translate uses for its search and for its result.
    AddColumn(*this, QStringLiteral("RusString"), QStringLiteral("Russian"));
    AddColumn(*this, QStringLiteral("TransString"), QStringLiteral("Translation"));
    CreateData(kNewRows);
    SetStateBrowse();
    DisableRollback();
}

bool CICTranslatorData::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    kv::ReadOrRestore(*this, [&] {
        CArchive ar(&file, CArchive::load, path);
        Serialize(ar);
    });
    return true;
}

bool CICTranslatorData::Translate(const QString& text, QString& result)
{
    CICVariant key;
    key.SetTextRef(text);
    if (!LocateByFieldValue(colRusString, &key, 0))
        return false;
    const CICField* translation = GetField(colTransString);
    // Taken after the search, which has made the matching row the current one.
    BYTE* record = GetCurRecordPtr();
    if (!translation->GetIsNull(record)) {
        const QString found = translation->GetAsString(record);
        if (!found.isEmpty())
            result = found;
    }
    return true;
}

void CICTranslatorData::TranslateColumn(CICDataSet& table, CICField* field)
{
    const int count = table.GetNumRecords();
    for (int row = 0; row < count; ++row) {
        table.GotoRecord(row);
        BYTE* record = table.GetCurRecordPtr();
        const QString text = field->GetIsNull(record) ? QString() : field->GetAsString(record);
        // Starts from the text itself: a row without a translation keeps it.
        QString result = text;
        if (!Translate(text, result))
            continue;
        // Reached only for a matched row; the others are never put into edit state. Edit and Post
        // act on the record that GotoRecord selected above.
        table.Edit();
        field->SetAsString(result);
        table.Post();
    }
}
