/*
 * Reads the command line and settles which user is logged in. Parse sorts the words into user
 * name, launch token and files; LoginProgramUser accepts a name with a valid token, or else asks
 * until a password matches. An empty result means no login.
 */
#include "settings/programlogin.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/params.h"

namespace {

constexpr unsigned IDS_WRONG_PASSWORD = 10014;

} // namespace

void CICCommandLineInfo::Parse(const QStringList& args)
{
    // The switch still waiting for its value: "-u anna a.cnstr" gives user "anna" and file
    // "a.cnstr".
    enum { none, user, token } expect = none;
    for (const QString& word : args) {
        // "/u" is a switch, "/home/a.cnstr" a file.
        const bool flag = word.startsWith(QLatin1Char('-'))
                          || (word.startsWith(QLatin1Char('/')) && word.indexOf(QLatin1Char('/'), 1) < 0);
        if (flag && word.mid(1) == QLatin1String("u")) {
            expect = user;
        } else if (flag && word.mid(1) == QLatin1String("t")) {
            expect = token;
        } else if (!flag && expect == user) {
            userName = word;
            expect = none;
        } else if (!flag && expect == token) {
            tokenId = word;
            expect = none;
        } else if (!flag) {
            files.append(word);
        }
    }
}

namespace kv {

QString LoginProgramUser(CICParams& params, const CICCommandLineInfo& info, const LoginAsk& ask)
{
    // The launcher has checked the password; its token works once.
    if (!info.userName.isEmpty() && !info.tokenId.isEmpty() && ConsumeLaunchToken(info.tokenId, info.userName))
        return info.userName;
    // Kept outside the loop, so a name changed by ask is passed in again after a wrong password.
    QString name = info.userName;
    for (;;) {
        QString password;
        // A missing or declined ask, or an empty password, ends the loop.
        if (!ask || !ask(&name, &password) || password.isEmpty())
            return QString();
        const QString user = params.FindUserByNameAndPassword(name, password);
        if (!user.isEmpty())
            return user;
        MessageBox(LoadStr(IDS_WRONG_PASSWORD), MsgOk | MsgIconWarning);
    }
}

} // namespace kv
