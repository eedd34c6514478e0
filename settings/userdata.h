#pragma once
// The users table that every program of the suite shares: one row per user
// with the name, the password and one right level (0 to 2) per module. The
// column order is the stored form of the users file and must not change.

#include "settings/privuser.h"
#include "tabulon/dataset.h"

#include <QString>

class CICUserData : public CICDataSet
{
public:
    enum Column {
        colName = 0,
        colPassword = 1,
        colAdmin = 2,
        colDevirevorav = 3,
        colRarore = 4,
        colTechnol = 5,
        colPelmaro = 6,
        colSales = 7,
        colChief = 8,
        colUsers = 9,
        colFirstRight = colAdmin,
        colLastRight = colUsers,
        numColumns = 10,
    };

    // The fresh table: "Admin" with every right 2 and the default
    // administrator password, then 25 empty rows.
    CICUserData();
    ~CICUserData() override;

    CICPrivUser& GetPrivUser() { return m_privUser; }

    // Where the fresh administrator's password is set (HKEY_LOCAL_MACHINE);
    // the value name marks it secret, so it is never exported or logged.
    static QString DefaultAdminPasswordKey();
    static QString DefaultAdminPasswordValueName();
    // That setting, or "plumet" when it is missing or empty.
    static QString DefaultAdminPassword();

protected:
    // A user added without a right has none: 0, "Запрещено", not a blank.
    void BeforePost(eDSState pending) override;

private:
    // Declared first: the right columns look their texts up in it.
    CICPrivUser m_privUser;
};
