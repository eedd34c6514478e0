/*
 * Fills a three-column table with one client's measurements, fetched by a single query with the
 * client's name bound to it. The constructor lays out the columns, and LoadFromDatabase rebuilds
 * the records once rows are known to have been fetched.
 */
#include "settings/usersizesign.h"

#include "settings/auxtables.h"
#include "settings/databaseib.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fielddouble.h"

namespace {

// The order of the selected columns must match colName, colDef and colValue, since values are
// copied by position. Clients with the same FIO all contribute rows.
const QString kMeasurementsQuery = QStringLiteral(
    "select OBMER.OBMERNAME, OBMER.DESIGNATION, OBMER.MEANING from OBMER, CLIENT "
    "where OBMER.CLIENTID=CLIENT.CLIENTID AND CLIENT.FIO=?");

// The size is in bytes, two for each character: 141 gives 282 bytes, room for 140 characters and
// the zero.
CICField* CharColumn(const char* name, int characters)
{
    auto* field = new CICFieldChar(QString::fromLatin1(name));
    field->SetSize(2 * characters);   // the terminating zero included
    return field;
}

// A fetched value into a column; NULL leaves the column empty.
void SetValue(CICField* field, const QVariant& value)
{
    if (value.isNull())
        return;
    if (field->GetFieldType() == ftDouble)
        field->SetAsDouble(value.toDouble());
    else
        field->SetAsString(value.toString());
}

} // namespace

CICDataSetUserSizeSign::CICDataSetUserSizeSign()
{
    kv::AddTableColumn(*this, CharColumn("Name", 141), 0, 230, true);
    kv::AddTableColumn(*this, CharColumn("Def", 21), 0, 1);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("Value")), 0, 11);
    CreateData(0);
    SetStateBrowse();
}

int CICDataSetUserSizeSign::LoadFromDatabase(CICDatabaseIB& connection)
{
    // A marker row that only a query which got to its rows replaces.
    QList<QVariantList> rows {QVariantList {}};
    const int ok = connection.SelectRows(rows, kMeasurementsQuery, {m_strClientName});
    // Rows still holding just the one empty marker mean nothing was fetched. A client without
    // measurements gives zero rows, which counts as fetched and empties the table.
    const bool fetched = !(rows.size() == 1 && rows.front().isEmpty());
    if (!fetched)
        return 0;
    RecreateData(0);
    for (const QVariantList& row : rows) {
        // The loop below reads positions 0 to 2, so a shorter row is skipped before a record is
        // appended for it.
        if (row.size() < 3)
            continue;
        Append();
        for (int column = colName; column <= colValue; ++column)
            SetValue(GetField(column), row[column]);
        Post();
    }
    return ok;
}
