#pragma once
// The login of a program the launcher may start: the command line's "/u"
// user and "/t" token, and the login itself (the token once, else name and
// password against the users file until they match or the user gives up).

#include <QString>
#include <QStringList>
#include <functional>

class CICParams;

// "/u name" (or "-u name") gives the user, "/t id" the launcher's token;
// any other word is a file to open. Flags are lower case only: "/U" is no
// flag of ours and is dropped, the word after it is a file.
struct CICCommandLineInfo
{
    void Parse(const QStringList& args);

    QString userName;
    QString tokenId;
    QStringList files;
};

namespace kv {

// Asks for name and password (the name shown as given); false on Cancel.
using LoginAsk = std::function<bool(QString* name, QString* password)>;

// The logged-in user's name, or empty when the user cancelled or gave an
// empty password. A valid launcher token for the command line's user logs
// that user in without asking; otherwise every refused name and password
// gets message 10014 and the question again.
QString LoginProgramUser(CICParams& params, const CICCommandLineInfo& info, const LoginAsk& ask);

} // namespace kv
