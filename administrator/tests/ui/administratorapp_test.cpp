// The administration program's start on a machine where the suite never
// ran, and its later starts: the real dialogs answered by keys.

#include "administrator/adminusers.h"
#include "administrator/ui/administratorapp.h"
#include "administrator/ui/dlgadminlogin.h"
#include "administrator/ui/propsheetadmin.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/tests/hivefixture.h"
#include "settings/ui/loginflow.h"
#include "settings/ui/proppagefolder.h"
#include "settings/usersfile.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class AdministratorStartTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        ASSERT_TRUE(m_data.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
        qputenv("XDG_DATA_HOME", m_oldData);
        HiveTest::TearDown();
    }

    // Answers the next modal dialog of class T once it is up; the classes
    // of other modal windows met on the way are noted and closed.
    template <class T>
    void Answer(std::function<void(T*)> act, int tries = 300)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (tries > 0)
                QTimer::singleShot(10, [this, act, tries] { Answer<T>(act, tries - 1); });
            return;
        }
        if (T* dialog = qobject_cast<T*>(modal)) {
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
            act(dialog);
            return;
        }
        m_wrong << QString::fromLatin1(modal->metaObject()->className());
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    }

    // Types into the widget that has the focus, key by key.
    static void TypeHere(const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The first-user dialog: what it says, the password typed twice (Tab
    // between) and Enter.
    void AnswerFirstUser(const QString& password)
    {
        QTimer::singleShot(0, [this, password] {
            Answer<CICDlgFirstUser>([this, password](CICDlgFirstUser* dialog) {
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    m_firstUserText += label->text();
                m_firstUserName = dialog->NameEdit()->text();
                EXPECT_EQ(QApplication::focusWidget(), dialog->PasswordEdit());
                TypeHere(password);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), dialog->RepeatEdit());
                TypeHere(password);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        });
    }

    // The administrator's login: the name offered noted, the password
    // typed where the focus is and Enter, or Esc without a password.
    void AnswerLogin(const QString& password)
    {
        QTimer::singleShot(0, [this, password] {
            Answer<CICDlgAdminLogin>([this, password](CICDlgAdminLogin* dialog) {
                m_offered << dialog->NameEdit()->text();
                if (password.isEmpty()) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    return;
                }
                EXPECT_EQ(QApplication::focusWidget(), dialog->PasswordEdit());
                TypeHere(password);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        });
    }

    static void ClickOk(CICPropSheetAdmin& sheet)
    {
        auto* buttons = sheet.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    QString UsersFile() const
    {
        return kv::UsersFilePath(kv::JoinPath(m_data.path(), QStringLiteral("kroveta/config")));
    }

    QTemporaryDir m_data;
    QByteArray m_oldData;
    QStringList m_wrong;
    QString m_firstUserText;
    QString m_firstUserName;
    QStringList m_offered;
};

// Started first on a fresh machine, the program makes the suite's folders
// and its first user and shows them, without a message; OK keeps him. The
// second start asks for his name and password.
TEST_F(AdministratorStartTest, FirstStartMakesTheFoldersAndTheFirstUserTheNextOneAsksTheLogin)
{
    {
        CAdministratorApp admin;
        AnswerFirstUser(QStringLiteral("ножницы"));
        ASSERT_TRUE(admin.InitInstance());
        EXPECT_TRUE(m_wrong.isEmpty()) << m_wrong.join(' ').toStdString();
        EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
        EXPECT_TRUE(m_firstUserText.contains(kv::LoadStr(64417))) << m_firstUserText.toStdString();
        EXPECT_EQ(admin.UserName(), QStringLiteral("Admin"));
        EXPECT_TRUE(QFileInfo::exists(UsersFile()));
        ASSERT_NE(admin.Sheet(), nullptr);
        EXPECT_TRUE(admin.Sheet()->isVisible());
        // The folder pages show the folders the first start made.
        const QLineEdit* sizeSigns = admin.Sheet()->FolderPage(0)->Edit("SizeSignPath");
        ASSERT_NE(sizeSigns, nullptr);
        EXPECT_EQ(kv::LocalPath(sizeSigns->text()), kv::JoinPath(m_data.path(), QStringLiteral("kroveta/sizesigns")));
        QSignalSpy finished(&admin, &CAdministratorApp::finished);
        ClickOk(*admin.Sheet());
        EXPECT_EQ(finished.size(), 1);
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    // The second start: the login, offering the first user.
    CAdministratorApp again;
    AnswerLogin(QStringLiteral("ножницы"));
    ASSERT_TRUE(again.InitInstance());
    EXPECT_TRUE(m_wrong.isEmpty()) << m_wrong.join(' ').toStdString();
    EXPECT_EQ(m_offered, QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(again.UserName(), QStringLiteral("Admin"));
    ASSERT_NE(again.Sheet(), nullptr);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// Cancel at the first user ends the program and leaves no users file: the
// next start offers the first user again; Cancel at a later login ends it
// too, without the sheet.
TEST_F(AdministratorStartTest, CancelAtTheFirstUserOrTheLoginEndsWithoutTheSheet)
{
    {
        CAdministratorApp admin;
        QTimer::singleShot(0, [this] {
            Answer<CICDlgFirstUser>([](CICDlgFirstUser*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        });
        EXPECT_FALSE(admin.InitInstance());
        EXPECT_EQ(admin.Sheet(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(UsersFile()));
    }
    {
        CAdministratorApp admin;
        AnswerFirstUser(QStringLiteral("мел"));
        ASSERT_TRUE(admin.InitInstance());
        EXPECT_TRUE(m_firstUserText.contains(kv::LoadStr(64417)));
    }
    CAdministratorApp admin;
    AnswerLogin(QString());
    EXPECT_FALSE(admin.InitInstance());
    EXPECT_EQ(admin.Sheet(), nullptr);
    EXPECT_EQ(m_offered, QStringList{QStringLiteral("Admin")});
    EXPECT_TRUE(m_wrong.isEmpty()) << m_wrong.join(' ').toStdString();
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

} // namespace
