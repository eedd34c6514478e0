// The administration sheet: remembered page, OK and Cancel, users page.

#include "administrator/adminsheetstate.h"
#include "administrator/ui/dlgadminlogin.h"
#include "administrator/ui/propsheetadmin.h"
#include "settings/ui/proppagefolder.h"
#include "administrator/ui/proppageusers.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace {

class PropSheetAdminTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        kv::CurrentRecordingService()->Clear();
        m_params.m_strCfgPath = m_dir.path();
        m_key = m_params.GetAdminKey();
    }
    uint32_t StoredPage() const
    {
        uint32_t number = 99;
        CRegistry(kv::RegHive::LocalMachine)
            .ReadDword(m_key + QStringLiteral("\\PropSheetAdminParams"), QStringLiteral("ActivePageIndex"), number);
        return number;
    }
    QString Password(int row) const
    {
        return m_params.m_users.GetField(CICUserData::colPassword)->GetAsString(m_params.m_users.GetRecordPtr(row));
    }

    CICParamsCommon m_params;
    QString m_key;
};

TEST_F(PropSheetAdminTest, OutOfRangePageOpensTheFirstAndDrawTypeIsWrittenBack)
{
    const CRegistry registry(kv::RegHive::LocalMachine);
    registry.WriteDword(m_key + QStringLiteral("\\PropSheetAdminParams"), QStringLiteral("ActivePageIndex"), 5);
    registry.WriteDword(m_key, QStringLiteral("DrawParamsType"), uint32_t(m_params.GetDrawParamsCount()));
    CICPropSheetAdmin sheet(nullptr, &m_params);
    EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
    EXPECT_EQ(sheet.Pages()->count(), 3);
    sheet.reject();
    uint32_t drawType = 99;
    ASSERT_TRUE(registry.ReadDword(m_key, QStringLiteral("DrawParamsType"), drawType));
    EXPECT_EQ(drawType, 0u);
    EXPECT_EQ(StoredPage(), 0u);
}

TEST_F(PropSheetAdminTest, ClosingOnUsersPageRemembersTheFolderPageBefore)
{
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.Pages()->setCurrentIndex(CICPropSheetAdmin::PageFolder2);
        sheet.Pages()->setCurrentIndex(CICPropSheetAdmin::PageUsers);
        sheet.accept();
    }
    EXPECT_EQ(StoredPage(), 1u);
    CICPropSheetAdmin again(nullptr, &m_params);
    EXPECT_EQ(again.Pages()->currentIndex(), CICPropSheetAdmin::PageFolder2);
}

TEST_F(PropSheetAdminTest, OkCopiesFolderValuesCancelDropsThem)
{
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.FolderPage(0)->Edit("TmpPath")->setText(QStringLiteral("C:\\Prog"));
        sheet.accept();
    }
    EXPECT_EQ(m_params.m_strTmpPath, QStringLiteral("C:\\Prog"));
    // A good save says nothing (the administration settings have no archive).
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        EXPECT_EQ(sheet.FolderPage(0)->Edit("TmpPath")->text(), QStringLiteral("C:\\Prog"));
        sheet.FolderPage(1)->Edit("SeamsPath")->setText(QStringLiteral("D:\\M"));
        sheet.reject();
    }
    EXPECT_NE(m_params.m_strSeamsPath, QStringLiteral("D:\\M"));
    EXPECT_EQ(m_params.m_strTmpPath, QStringLiteral("C:\\Prog"));   // reloaded from the registry
}

TEST_F(PropSheetAdminTest, PasswordsAreMaskedAndStoredHashedOnlyOnOk)
{
    CICUserData& users = m_params.m_users;
    users.GotoRecord(0);
    users.Edit();
    users.GetField(CICUserData::colPassword)->SetAsString(QStringLiteral("plain"));
    users.Post();
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        QTableWidget* grid = sheet.UsersPage()->Grid();
        EXPECT_EQ(grid->item(0, CICUserData::colPassword)->text(), CICPropPageUsers::Mask());
        EXPECT_EQ(grid->item(0, CICUserData::colName)->text(), QStringLiteral("Admin"));
        sheet.UsersPage()->SetPassword(0, QStringLiteral("newpass"));
        EXPECT_EQ(grid->item(0, CICUserData::colPassword)->text(), CICPropPageUsers::Mask());
        sheet.reject();
    }
    EXPECT_EQ(Password(0), QStringLiteral("plain"));
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.UsersPage()->SetPassword(0, QStringLiteral("newpass"));
        sheet.accept();
    }
    EXPECT_TRUE(kv::IsPasswordHashed(Password(0)));
    EXPECT_TRUE(kv::VerifyPassword(Password(0), QStringLiteral("newpass")));
}

TEST_F(PropSheetAdminTest, InsertAndDeleteRowsKeepTheLastUser)
{
    CICPropPageUsers page(m_params.m_users);
    QTableWidget* grid = page.Grid();
    const int rows = grid->rowCount();
    grid->setCurrentCell(1, 0);
    page.OnInsertRow();
    EXPECT_EQ(grid->rowCount(), rows + 1);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(grid->item(1, CICUserData::colName)->text().isEmpty());

    while (grid->rowCount() > 2)
        grid->removeRow(grid->rowCount() - 1);
    grid->setCurrentCell(0, 0);
    page.OnDeleteRow();
    EXPECT_EQ(grid->rowCount(), 1);
    page.OnDeleteRow();
    EXPECT_EQ(grid->rowCount(), 1);

    page.Apply();
    EXPECT_EQ(m_params.m_users.GetNumRecords(), 1);
}

TEST(DlgAdminLogin, PasswordIsTypedMasked)
{
    CICDlgAdminLogin dlg;
    EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
    dlg.NameEdit()->setText(QStringLiteral("Admin"));
    dlg.PasswordEdit()->setText(QStringLiteral("pw"));
    EXPECT_EQ(dlg.Name(), QStringLiteral("Admin"));
    EXPECT_EQ(dlg.Password(), QStringLiteral("pw"));
}

} // namespace
