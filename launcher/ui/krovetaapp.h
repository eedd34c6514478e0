#pragma once
// The launcher program's run: settings, the guard against a second
// launcher, the login and the launcher window.

#include "launcher/moduletable.h"

#include <QString>

#include <memory>

class CICParamsCommon;

class CKrovetaApp
{
public:
    CKrovetaApp();
    virtual ~CKrovetaApp();

    // The whole run; gives the program's exit code (0, also when the user
    // cancels the login or another launcher runs).
    int InitInstance();

    const QString& UserName() const { return m_strUser; }
    const CModuleTable::Rights& GetRights() const { return m_rights; }

    // Logs the user in: the first user on a machine without users, else
    // name and password until both match a user (message 10014 after each
    // refusal); false when the user cancels.
    bool Login(CICParamsCommon& params);

protected:
    // Asks for name and password; false on Cancel.
    virtual bool AskLogin(QString& name, QString& password);
    // Asks for the first user's name and password; false on Cancel.
    virtual bool AskFirstUser(bool firstStart, QString& name, QString& password);
    // Shows the launcher window until it closes.
    virtual void RunLauncher();

private:
    QString m_strUser;
    CModuleTable::Rights m_rights{};
};
