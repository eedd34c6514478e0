#pragma once
// The administration program's run: on a machine where the suite has never
// run, the suite's folders and its first user, as every program of the
// suite makes them; then the administrator's login; then the settings
// sheet, whose OK stores the settings and the users file.

#include "settings/paramscommon.h"

#include <QObject>
#include <QString>

#include <memory>

class CICPropSheetAdmin;

class CAdministratorApp : public QObject
{
    Q_OBJECT
public:
    // The program's settings object while it lives.
    CAdministratorApp();
    ~CAdministratorApp() override;

    // The start, up to the sheet shown. False when the program ends without
    // it: the first user or the login cancelled.
    bool InitInstance();

    CICParamsCommon& Params() { return m_params; }
    CICPropSheetAdmin* Sheet() const { return m_sheet.get(); }
    // Who made the first user at this start, or logged in (empty when no
    // login was asked for).
    const QString& UserName() const { return m_strUser; }

signals:
    // The sheet has closed and what its OK stores is written.
    void finished();

private:
    // The first user on a first start; false when he was not made.
    bool MakeFirstUser();
    void OnSheetFinished(int result);

    CICParamsCommon m_params;
    CICParamsCommon* m_pPrevious = nullptr;
    std::unique_ptr<CICPropSheetAdmin> m_sheet;
    // The users file's folder at start: OK asks before replacing another.
    QString m_usersFolder;
    QString m_strUser;
};
