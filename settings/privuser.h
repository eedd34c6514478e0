#pragma once
// The three right levels that the right columns of the users table look up:
// a right column stores the level's number and shows its text.

#include "tabulon/dataset.h"

class CICPrivUser : public CICDataSet
{
public:
    enum Column { colNPriv = 0, colPriv = 1 };

    // Rows 0 "Запрещено", 1 "Просмотр", 2 "Редактирование"; no other row
    // is ever added.
    CICPrivUser();
    ~CICPrivUser() override;
};
