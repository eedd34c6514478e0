#pragma once
// A client's measurements from the clients database: name, designation and
// value of each measurement.

#include "tabulon/dataset.h"

#include <QString>

class CICDatabaseIB;

class CICDataSetUserSizeSign : public CICDataSet
{
public:
    enum Column { colName = 0, colDef, colValue };

    // An empty client name and the three columns, no records.
    CICDataSetUserSizeSign();

    void SetClientName(const QString& name) { m_strClientName = name; }
    const QString& GetClientName() const { return m_strClientName; }

    // The measurements of the client of that name, which goes to the
    // database as a bound value. 1 on success; 0 when the database cannot
    // be reached or the query fails, with the table as it was unless the
    // rows had begun to come (then it is empty).
    int LoadFromDatabase(CICDatabaseIB& connection);

private:
    QString m_strClientName;
};
