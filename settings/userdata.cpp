/*
 * Builds the users table in memory, with two text columns followed by eight right columns whose
 * values refer to the levels table m_privUser. Each posted row passes through BeforePost, which
 * the constructor also relies on to fill its empty rows.
 */
#include "settings/userdata.h"

#include "platform/profile.h"
#include "settings/registry.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"

CICUserData::CICUserData()
{
    const char* const names[numColumns] = {
        "Name", "Password", "Admin", "Devirevorav", "Rarore", "Technol", "Pelmaro", "Sales", "Chief", "Users",
    };
    for (int column = 0; column < numColumns; ++column) {
        const QString name = QString::fromLatin1(names[column]);
        // Columns 0 and 1 become text fields and columns 2 to 9 integer fields.
        CICField* field = column < colFirstRight ? static_cast<CICField*>(new CICFieldVarChar(name))
                                                 : static_cast<CICField*>(new CICFieldInt(name));
        AddField(field);
        field->SetDisplayLabel(name);
        field->SetDisplayWidth(150);
        if (column >= colFirstRight)
            field->SetMasterData(&m_privUser, m_privUser.GetField(CICPrivUser::colNPriv),
                                 m_privUser.GetField(CICPrivUser::colPriv));
    }

    CreateData(25);
    for (int row = 0; row < 25; ++row) {
        GotoRecord(row);
        // Posting an unchanged row is enough, because BeforePost replaces its null rights.
        Edit();
        Post();   // the rights become 0
    }
    GotoRecord(0);
    // Inserting at record 0 puts the administrator before the 25 empty rows, giving 26 in all.
    Insert();
    GetField(colName)->SetAsString(QStringLiteral("Admin"));
    GetField(colPassword)->SetAsString(DefaultAdminPassword());
    for (int column = colFirstRight; column <= colLastRight; ++column)
        GetField(column)->SetAsInteger(2);
    Post();
}

// Only null rights are replaced, so a level already set survives later edits.
void CICUserData::BeforePost(eDSState pending)
{
    CICDataSet::BeforePost(pending);
    BYTE* record = GetRecordPtr(GetCurRecord());
    for (int column = colFirstRight; column <= colLastRight; ++column)
        if (GetField(column)->GetIsNull(record))
            GetField(column)->SetAsInteger(0);
}

// Members are destroyed before the base class, so leaving the records to the base destructor would
// free them after m_privUser is gone.
CICUserData::~CICUserData()
{
    // The right columns point into the levels table: free our records
    // while it still stands.
    FreeAllData();
    m_privUser.FreeAllData();
}

// The version text is part of the key, so a setting made for one version is not found by another.
QString CICUserData::DefaultAdminPasswordKey()
{
    return QStringLiteral("Software\\Kroveta\\") + kv::VersionText() + QStringLiteral("\\Admin");
}

QString CICUserData::DefaultAdminPasswordValueName()
{
    return QStringLiteral("DefaultAdminPassword");
}

QString CICUserData::DefaultAdminPassword()
{
    QString password;
    CRegistry registry(kv::RegHive::LocalMachine);
    if (!registry.ReadString(DefaultAdminPasswordKey(), DefaultAdminPasswordValueName(), password)
        || password.isEmpty())
        password = QStringLiteral("plumet");
    return password;
}
