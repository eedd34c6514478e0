// The users page's password cells as a person types into them: every key,
// the first one too and however fast they come, goes into the new password.

#include "administrator/ui/propsheetadmin.h"
#include "administrator/ui/proppageusers.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// The fixture keeps the settings object outside the sheet, so a test can close or destroy the
// sheet and still read what it stored.
class UsersPasswordKeysTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        kv::CurrentRecordingService()->Clear();
        m_params.m_strCfgPath = m_dir.path();
    }
    // Reads the table handed to the sheet, not the page's working copy, so a password shows here
    // only after accept has copied the rows back.
    QString Password(int row) const
    {
        return m_params.m_users.GetField(CICUserData::colPassword)->GetAsString(m_params.m_users.GetRecordPtr(row));
    }

    CICParamsCommon m_params;
};

TEST_F(UsersPasswordKeysTest, EveryKeyTypedIntoAPasswordCellIsKept)
{
    // gap is the wait in milliseconds after each key; 0 sends the next key at once. doubleClick
    // adds a double click after the single one.
    struct Case { bool doubleClick; QString typed; int gap; };
    const Case cases[] = {
        {false, QStringLiteral("22"), 0},
        {false, QStringLiteral("345"), 0},
        {false, QStringLiteral("Пароль7"), 35},
        {true, QStringLiteral("ab"), 0},
    };
    // The grid puts its marks column before the table's columns, hence the 1.
    const int password = 1 + CICUserData::colPassword;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        {
            // Each case gets a new sheet on the same settings, so from the second case on the
            // typing replaces the hash left by the case before. The inner block destroys the sheet
            // before the stored value is checked.
            CICPropSheetAdmin sheet(nullptr, &m_params);
            sheet.show();
            sheet.Pages()->setCurrentWidget(sheet.UsersPage());
            // QApplication::focusWidget is null while no window of the program is active, and the
            // keys below are sent to it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            CICUsersGrid* grid = sheet.UsersPage()->Grid();
            grid->setFocus();
            QRect cell;
            // Grid row 1 lies under the header and is record 0 of the table, the one Password(0)
            // reads.
            ASSERT_TRUE(grid->GetCellRect(1, password, &cell));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            if (c.doubleClick)
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            for (const QChar ch : c.typed) {
                // The focus widget is asked for again at each key, because the key that opens the
                // editor moves the focus from the grid to the line. The character travels as the
                // event's text, so letters without a key code work too.
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
                if (c.gap > 0)
                    QTest::qWait(c.gap);
            }
            // Nothing typed shows: the line masks it and the cell keeps the mask.
            auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->echoMode(), QLineEdit::Password);
            QTest::keyClick(line, Qt::Key_Return);
            EXPECT_EQ(grid->GetItemText(1, password), CICPropPageUsers::Mask());
            EXPECT_EQ(QApplication::focusWidget(), grid);
            sheet.accept();
        }
        // The field must hold a hash, and that hash must match the whole typed text: for "345", a
        // lost first key would have stored the hash of "45".
        EXPECT_TRUE(kv::IsPasswordHashed(Password(0)));
        EXPECT_TRUE(kv::VerifyPassword(Password(0), c.typed));
    }
}

// Esc, and Enter on an empty line, leave the password as it was.
TEST_F(UsersPasswordKeysTest, EscOrAnEmptyLineKeepsThePassword)
{
    const int password = 1 + CICUserData::colPassword;
    CICPropSheetAdmin sheet(nullptr, &m_params);
    // This sets record 0 in the page's copy, so "old" reaches the settings only with the accept at
    // the end.
    sheet.UsersPage()->SetPassword(0, QStringLiteral("old"));
    sheet.show();
    sheet.Pages()->setCurrentWidget(sheet.UsersPage());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    CICUsersGrid* grid = sheet.UsersPage()->Grid();
    grid->setFocus();
    grid->SetFocusCell(1, password);
    QTest::keyClicks(grid, QStringLiteral("new"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The first Return goes to the grid to open the cell, the second to the widget that then has
    // the focus, with nothing typed in between.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    sheet.accept();
    EXPECT_TRUE(kv::VerifyPassword(Password(0), QStringLiteral("old")));
}

} // namespace
