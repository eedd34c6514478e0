/*
 * Builds a fixed lookup table with one row for each of three access levels.
 */
#include "settings/privuser.h"

#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"

CICPrivUser::CICPrivUser()
{
    // Added in the order of the Column enum, whose values GetField takes as positions.
    AddField(new CICFieldInt(QStringLiteral("NPriv")));
    AddField(new CICFieldVarChar(QStringLiteral("Priv")));
    CreateData(0);

    const QString levels[] = {
        QStringLiteral("Запрещено"),
        QStringLiteral("Просмотр"),
        QStringLiteral("Редактирование"),
    };
    for (int level = 0; level < 3; ++level) {
        Append();
        GetField(colPriv)->SetAsString(levels[level]);
        GetField(colNPriv)->SetAsInteger(level);
        Post();
    }
}

CICPrivUser::~CICPrivUser() = default;
