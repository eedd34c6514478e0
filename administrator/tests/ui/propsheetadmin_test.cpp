// The administration sheet: remembered page, OK and Cancel, users page.

#include "administrator/adminsheetstate.h"
#include "administrator/adminusers.h"
#include "administrator/ui/dlgadminlogin.h"
#include "administrator/ui/propsheetadmin.h"
#include "settings/ui/proppagefolder.h"
#include "administrator/ui/proppageusers.h"
#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/tests/ui/sheetcontrols.h"
#include "settings/ui/dlgcommongraphic.h"
#include "settings/ui/loginflow.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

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
    kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    struct Strings
    {
        ~Strings() { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }
    } restore;
    CICPropSheetAdmin sheet(nullptr, &m_params);
    EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
    EXPECT_EQ(sheet.Pages()->count(), 3);
    // The pages' captions, as the sheet's tabs show them.
    const QStringList captions = {sheet.Pages()->tabText(0), sheet.Pages()->tabText(1), sheet.Pages()->tabText(2)};
    EXPECT_EQ(captions, (QStringList{"Папки 1", "Папки 2", "Пароли"}));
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

// F1 after a click on a tab opens that page's topic, wherever the focus
// is left.
TEST_F(PropSheetAdminTest, F1OpensThePageShown)
{
    auto* help = new kv::RecordingHelpService;
    auto previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    CICPropSheetAdmin sheet(nullptr, &m_params);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QTabBar* bar = sheet.Pages()->tabBar();
    const int order[] = {CICPropSheetAdmin::PageUsers, CICPropSheetAdmin::PageFolder1, CICPropSheetAdmin::PageFolder2,
                         CICPropSheetAdmin::PageUsers};
    for (const int page : order) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
        ASSERT_EQ(sheet.Pages()->currentIndex(), page);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &sheet, Qt::Key_F1);
    }
    const unsigned users = CICPropPageUsers::HELP_CONTEXT;
    EXPECT_EQ(help->topics, (QList<unsigned>{users, 10015, 10015, users}));
    sheet.reject();
    kv::InstallHelpService(std::move(previous));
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

// "Графические данные" on the second folder page opens the common graphic
// parameters; their OK marks the page, the sheet's OK stores the values.
// Every page of the administration sheet changed in every control (the
// common graphic data too, written at once), then Отмена: the sheet opened
// again shows what it showed before, and the settings and the users file
// hold what they held. Twice over.
TEST_F(PropSheetAdminTest, CancelLeavesEverySettingAsItWas)
{
    const QString usersFile = m_dir.filePath(QStringLiteral("Viradari.cfg"));
    m_params.m_strPasswordPath = m_dir.path();
    CICUserData& users = m_params.m_users;
    users.GotoRecord(0);
    users.Edit();
    users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Главный"));
    users.Post();
    ASSERT_TRUE(kv::SaveUsersFile(m_params));
    // The sheet as the program opens it: the settings read from the registry.
    m_params.SaveToRegistry();
    m_params.ReloadSettings();
    kv::SettingsPickers pickers = kv::CurrentSettingsPickers();
    pickers.commonGraphic = [](CICParams& params) {
        params.m_dScaleCorrection += 0.25;
        params.m_bOpenGL = !params.m_bOpenGL;
        return true;
    };
    pickers.folder = [](const QString&, QString& folder) {
        folder += QStringLiteral("/elsewhere");
        return true;
    };
    pickers.file = [](const QString&, const QString&, QString& file) {
        file += QStringLiteral(".other");
        return true;
    };
    const kv::SettingsPickers old = kv::InstallSettingsPickers(pickers);
    auto readFile = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        // Opened and cancelled unchanged first: the sheet's own state (its
        // page) is written then.
        CICPropSheetAdmin sheet(nullptr, &m_params);
        for (int index = 0; index < sheet.Pages()->count(); ++index)
            sheet.Pages()->setCurrentIndex(index);
        sheet.reject();
    }
    const QByteArray usersBefore = readFile(usersFile);
    const QByteArray hiveBefore = readFile(kv::RegStore::HiveFile(kv::RegHive::LocalMachine));
    const double scale = m_params.m_dScaleCorrection;
    const int openGL = m_params.m_bOpenGL;
    QStringList shown;
    for (int run = 0; run < 2; ++run) {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QList<QWidget*> pages;
        for (int index = 0; index < sheet.Pages()->count(); ++index) {
            sheet.Pages()->setCurrentIndex(index);
            pages << sheet.Pages()->widget(index);
        }
        const QStringList opened = ShownValues(pages);
        if (shown.isEmpty())
            shown = opened;
        EXPECT_EQ(opened, shown) << run;
        for (QWidget* page : pages) {
            sheet.Pages()->setCurrentWidget(page);
            // The shortcuts go to the desktop, the backups elsewhere: no
            // settings of the sheet.
            ChangeEveryControl(page, [](QWidget* w) {
                const int id = w->objectName().toInt();
                return id == CICPropPageFolder1::IDC_SHORTCUTS || id == CICPropPageUsers::IDC_COPY_OTHER
                    || id == CICPropPageUsers::IDC_BACKUP_DATA || id == CICPropPageUsers::IDC_BACKUP_PROGRAM;
            });
        }
        ASSERT_NE(ShownValues(pages), shown) << run;
        EXPECT_NE(m_params.m_dScaleCorrection, scale) << run;
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
        EXPECT_EQ(m_params.m_dScaleCorrection, scale) << run;
        EXPECT_EQ(m_params.m_bOpenGL, openGL) << run;
        EXPECT_EQ(readFile(usersFile), usersBefore) << run;
        EXPECT_EQ(m_params.m_users.GetField(CICUserData::colName)->GetAsString(m_params.m_users.GetRecordPtr(0)),
                  QStringLiteral("Главный"));
    }
    EXPECT_EQ(readFile(kv::RegStore::HiveFile(kv::RegHive::LocalMachine)), hiveBefore);
    kv::InstallSettingsPickers(old);
}

TEST_F(PropSheetAdminTest, GraphicDataButtonEditsTheCommonGraphicParameters)
{
    m_params.m_bDosMarkerFaceDown = 0;
    m_params.m_dScaleCorrection = 1.0;
    CICPropSheetAdmin sheet(nullptr, &m_params);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QTabBar* bar = sheet.Pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(CICPropSheetAdmin::PageFolder2).center());
    CICPropPageFolder* page = sheet.FolderPage(CICPropSheetAdmin::PageFolder2);
    ASSERT_EQ(sheet.Pages()->currentWidget(), page);
    auto* button = page->ItemAs<QAbstractButton>(CICPropPageFolder2::IDC_COMMON_GRAPHIC);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Графические данные"));
    ASSERT_TRUE(button->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<CICDlgCommonGraphicParams*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Общие графические параметры"));
        auto* faceDown = dialog->findChild<QCheckBox*>(QStringLiteral("4717"));
        QTest::mouseClick(faceDown, Qt::LeftButton, Qt::NoModifier, QPoint(6, faceDown->height() / 2));
        QLineEdit* scale = dialog->CorrectionEdit(0);
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("1.25"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EXPECT_FALSE(page->IsModified());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(page->IsModified());
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    CICParamsCommon stored;
    stored.LoadFromRegistry();
    EXPECT_EQ(stored.m_bDosMarkerFaceDown, 1);
    EXPECT_DOUBLE_EQ(stored.m_dScaleCorrection, 1.25);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

TEST_F(PropSheetAdminTest, PasswordsAreMaskedAndStoredHashedOnlyOnOk)
{
    CICUserData& users = m_params.m_users;
    users.GotoRecord(0);
    users.Edit();
    users.GetField(CICUserData::colPassword)->SetAsString(QStringLiteral("plain"));
    users.Post();
    const int name = 1 + CICUserData::colName, password = 1 + CICUserData::colPassword;
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        CICUsersGrid* grid = sheet.UsersPage()->Grid();
        EXPECT_EQ(grid->GetItemText(1, password), CICPropPageUsers::Mask());
        EXPECT_EQ(grid->GetItemText(1, name), QStringLiteral("Admin"));
        EXPECT_FALSE(grid->IsCellEditable(1, password));
        sheet.UsersPage()->SetPassword(0, QStringLiteral("newpass"));
        EXPECT_EQ(grid->GetItemText(1, password), CICPropPageUsers::Mask());
        sheet.reject();
    }
    EXPECT_EQ(Password(0), QStringLiteral("plain"));
    {
        CICPropSheetAdmin sheet(nullptr, &m_params);
        // Editing a password cell asks for the new one.
        CICUsersGrid* grid = sheet.UsersPage()->Grid();
        int asked = -1;
        grid->m_askPassword = [&asked](int record) {
            asked = record;
            return QStringLiteral("newpass");
        };
        // Typing into a password cell.
        grid->SetFocusCell(1, password);
        grid->OnChar('x');
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(grid->GetItemText(1, password), CICPropPageUsers::Mask());
        // A double click on a password cell asks too; the row is one line
        // high, as its shown text, not the lines of the long stored hash.
        sheet.show();
        sheet.Pages()->setCurrentWidget(sheet.UsersPage());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        grid->setFocus();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(2, password, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(grid->GetItemText(2, password), CICPropPageUsers::Mask());
        EXPECT_LE(grid->GetRowHeight(2), grid->GetTextExtent(CICPropPageUsers::Mask()).height());
        sheet.accept();
    }
    EXPECT_TRUE(kv::IsPasswordHashed(Password(0)));
    EXPECT_TRUE(kv::VerifyPassword(Password(0), QStringLiteral("newpass")));
}

TEST_F(PropSheetAdminTest, InsertAndDeleteRowsKeepTheLastUser)
{
    CICPropPageUsers page(m_params.m_users);
    CICUserData& rows = page.Rows();
    const int count = rows.GetNumRecords();
    rows.GotoRecord(1);
    page.OnInsertRow();
    EXPECT_EQ(rows.GetNumRecords(), count + 1);
    EXPECT_EQ(rows.GetCurRecord(), 1);
    EXPECT_TRUE(rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(1)).isEmpty());
    EXPECT_EQ(page.Grid()->GetRowCount(), count + 2);   // and the caption row

    while (rows.GetNumRecords() > 2) {
        rows.GotoRecord(rows.GetNumRecords() - 1);
        rows.Delete();
    }
    // The only named user stays; the empty row beside him goes.
    rows.GotoRecord(0);
    page.OnDeleteRow();
    EXPECT_EQ(rows.GetNumRecords(), 2);
    rows.GotoRecord(1);
    page.OnDeleteRow();
    EXPECT_EQ(rows.GetNumRecords(), 1);
    page.OnDeleteRow();
    EXPECT_EQ(rows.GetNumRecords(), 1);

    page.Apply();
    EXPECT_EQ(m_params.m_users.GetNumRecords(), 1);
}

// Two users with rights; the page on screen with the focus in its grid.
class UsersClipboardTest : public PropSheetAdminTest
{
protected:
    void SetUp() override
    {
        PropSheetAdminTest::SetUp();
        CICUserData& users = m_params.m_users;
        users.RecreateData(0);
        const struct
        {
            const char16_t* name;
            const char* password;
            int right;
        } rows[] = {{u"Admin", "pbkdf2-sha256$1000$c2FsdA==$aGFzaA==", 2}, {u"Анна", "", 1}};
        for (const auto& row : rows) {
            users.Append();
            users.GetField(CICUserData::colName)->SetAsString(QString::fromUtf16(row.name));
            if (*row.password)
                users.GetField(CICUserData::colPassword)->SetAsString(QString::fromLatin1(row.password));
            for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
                users.GetField(column)->SetAsInteger(column == CICUserData::colAdmin ? row.right : 0);
            users.Post();
        }
        m_page = std::make_unique<CICPropPageUsers>(users);
        m_page->resize(900, 300);
        m_page->show();
        m_page->activateWindow();
        m_page->Grid()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_page.reset();
        PropSheetAdminTest::TearDown();
    }
    std::unique_ptr<CICPropPageUsers> m_page;
};

TEST_F(UsersClipboardTest, CopyTakesWholeRowsWithThePasswordMasked)
{
    CICUsersGrid* grid = m_page->Grid();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    grid->SetSelectedRange(1, 1, 2, CICUserData::numColumns);
    QApplication::clipboard()->clear();
    ASSERT_TRUE(m_page->OnCommand(CICPropPageUsers::ID_EDIT_COPY));   // Ctrl+C and Ctrl+Insert
    const QStringList rights = {QStringLiteral("Запрещено"), QStringLiteral("Просмотр"), QStringLiteral("Редактирование")};
    QStringList admin = {QStringLiteral("Admin"), CICPropPageUsers::Mask(), rights[2]};
    QStringList anna = {QStringLiteral("Анна"), QStringLiteral(" "), rights[1]};
    for (int column = CICUserData::colAdmin + 1; column <= CICUserData::colLastRight; ++column) {
        admin << rights[0];
        anna << rights[0];
    }
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text, admin.join(u'\t') + u'\n' + anna.join(u'\t'));
    EXPECT_FALSE(text.contains(QStringLiteral("pbkdf2")));

    // With the focus elsewhere the page's keys do nothing.
    auto* other = new QLineEdit(m_page.get());
    other->show();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(m_page->OnCommand(CICPropPageUsers::ID_EDIT_COPY));
}

// Each key of the page, pressed in its grid, does what its command does:
// Ctrl+C and Ctrl+Insert copy with the password masked, Ctrl+V and
// Shift+Insert paste, Ctrl+I inserts a user, Ctrl+Y deletes one. In a cell
// being edited the keys are the cell's: the rows stay, and no hash is
// copied.
TEST_F(UsersClipboardTest, EveryKeyOfThePageActsInTheGrid)
{
    CICUsersGrid* grid = m_page->Grid();
    CICUserData& rows = m_page->Rows();
    const auto name = [&rows](int record) {
        return rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(record));
    };
    for (const bool editing : {false, true}) {
        const std::string where = editing ? " in a cell" : " in the grid";
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers, int row = 1) {
            m_page->activateWindow();
            grid->setFocus();
            grid->SetSelectedRange(row, 1, row, 1);
            grid->SetFocusCell(row, 1);
            if (editing) {
                QTest::keyClick(grid, Qt::Key_Return);
                ASSERT_NE(grid->GetInPlaceControl(), nullptr);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            if (QWidget* open = grid->GetInPlaceControl())
                QTest::keyClick(open, Qt::Key_Escape);
        };
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_C, Qt::ControlModifier},
                                             std::pair{Qt::Key_Insert, Qt::ControlModifier}}) {
            QApplication::clipboard()->setText(QStringLiteral("-"));
            grid->SetSelectedRange(1, 1, 1, CICUserData::numColumns);
            m_page->activateWindow();
            grid->setFocus();
            if (editing) {
                press(key, modifiers);
                // In a cell the cell's own copy: its text, never a hash.
                EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("pbkdf2"))) << where;
                continue;
            }
            QTest::keyClick(grid, Qt::Key(key), modifiers);
            EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Admin\t") + CICPropPageUsers::Mask()))
                << QApplication::clipboard()->text().toStdString() << where;
        }
        if (!editing) {
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                                 std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
                QApplication::clipboard()->setText(QStringLiteral("Вера%1").arg(int(key)));
                press(key, modifiers, 2);
                EXPECT_EQ(name(1), QStringLiteral("Вера%1").arg(int(key))) << where;
            }
        }
        const int count = rows.GetNumRecords();
        press(Qt::Key_I, Qt::ControlModifier, 2);
        EXPECT_EQ(rows.GetNumRecords(), count + (editing ? 0 : 1)) << where;
        press(Qt::Key_Y, Qt::ControlModifier, 2);
        EXPECT_EQ(rows.GetNumRecords(), count) << where;
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// With the focus on a button of the page, the grid's keys do nothing:
// no user is added, deleted or overwritten, and nothing is said, twice.
TEST_F(UsersClipboardTest, GridKeysDoNothingWithTheFocusOnAButton)
{
    CICUserData& rows = m_page->Rows();
    const auto firstName = [&rows] { return rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(0)); };
    QPushButton* button = m_page->Button(4696);
    ASSERT_NE(button, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("Вера"));
    for (int round = 0; round < 2; ++round) {
        m_page->activateWindow();
        button->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), button);
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_I, Qt::ControlModifier}, std::pair{Qt::Key_Y, Qt::ControlModifier},
              std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
            QTest::keyClick(button, key, modifiers);
            EXPECT_EQ(rows.GetNumRecords(), 2) << key << " round " << round;
            EXPECT_EQ(firstName(), QStringLiteral("Admin")) << key;
        }
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// A user added with Ctrl+I has no access until a right is chosen: every
// right shows "Запрещено", and so does a second one.
TEST_F(UsersClipboardTest, AddedUserShowsNoAccessInEveryRight)
{
    CICUsersGrid* grid = m_page->Grid();
    CICUserData& rows = m_page->Rows();
    for (int added = 1; added <= 2; ++added) {
        grid->SetSelectedRange(2, 1, 2, 1);
        grid->SetFocusCell(2, 1);
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
        ASSERT_EQ(rows.GetNumRecords(), 2 + added);
        BYTE* record = rows.GetRecordPtr(1);
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column) {
            EXPECT_EQ(rows.GetField(column)->GetMasterString(record), QStringLiteral("Запрещено")) << column;
            EXPECT_EQ(grid->GetItemText(2, column + 1), QStringLiteral("Запрещено")) << column;
        }
    }
}

// Ctrl+Y deletes the current user; on the last one nothing happens: the
// user stays and nothing is said.
TEST_F(UsersClipboardTest, CtrlYKeepsTheLastUserSilently)
{
    CICUserData& rows = m_page->Rows();
    m_page->Grid()->SetFocusCell(2, 1);
    QTest::keyClick(m_page->Grid(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(rows.GetNumRecords(), 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClick(m_page->Grid(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(rows.GetNumRecords(), 1) << attempt;
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// Empty rows beside the only named user do not make him deletable: Ctrl+Y
// on him does nothing, on an empty row it deletes that row.
TEST_F(UsersClipboardTest, CtrlYKeepsTheLastNamedUserBesideEmptyRows)
{
    CICUserData& rows = m_page->Rows();
    m_page->Grid()->SetFocusCell(2, 1);   // Анна
    QTest::keyClick(m_page->Grid(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(rows.GetNumRecords(), 1);
    for (int added = 0; added < 3; ++added) {
        m_page->Grid()->SetFocusCell(1, 1);
        QTest::keyClick(m_page->Grid(), Qt::Key_I, Qt::ControlModifier);
    }
    ASSERT_EQ(rows.GetNumRecords(), 4);
    const int admin = rows.GetNumRecords() - 1;
    ASSERT_EQ(rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(admin)), QStringLiteral("Admin"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_page->Grid()->SetFocusCell(admin + 1, 1);
        QTest::keyClick(m_page->Grid(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(rows.GetNumRecords(), 4) << attempt;
        EXPECT_EQ(rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(admin)), QStringLiteral("Admin"));
    }
    m_page->Grid()->SetFocusCell(1, 1);
    QTest::keyClick(m_page->Grid(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows.GetNumRecords(), 3);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// The only named user's name cannot be emptied, neither typed away, pasted
// over nor deleted with the Delete key: OK would write a users file nobody can log in with. Another
// user's name may be cleared.
TEST_F(UsersClipboardTest, TheOnlyNamedUserKeepsHisName)
{
    CICUsersGrid* grid = m_page->Grid();
    CICUserData& rows = m_page->Rows();
    const auto name = [&rows](int record) {
        return rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(record));
    };
    // Анна's name goes: Admin is still named.
    grid->SetFocusCell(2, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(grid->GetInPlaceControl(), nullptr);
    QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_Delete);
    QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_Return);
    ASSERT_TRUE(name(1).trimmed().isEmpty());
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        grid->setFocus();
        grid->SetFocusCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_NE(grid->GetInPlaceControl(), nullptr);
        QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_Delete);
        QTest::keyClick(grid->GetInPlaceControl(), Qt::Key_Return);
        EXPECT_EQ(name(0), QStringLiteral("Admin")) << attempt;
        EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("Admin")) << attempt;
        grid->setFocus();
        grid->SetFocusCell(1, 1);
        QApplication::clipboard()->setText(QStringLiteral(" \tx"));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name(0), QStringLiteral("Admin")) << attempt;
        EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("Admin")) << attempt;
        // The Delete key on the selected name.
        grid->setFocus();
        grid->SetSelectedRange(1, 1, 1, 1);
        grid->SetFocusCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(name(0), QStringLiteral("Admin")) << attempt;
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 3 * attempt + 3);
        EXPECT_EQ(kv::CurrentRecordingService()->shown.back().text, kv::LoadStr(61705));
    }
    m_page->Apply();
    EXPECT_EQ(m_params.m_users.GetField(CICUserData::colName)->GetAsString(m_params.m_users.GetRecordPtr(0)),
              QStringLiteral("Admin"));
}

TEST_F(UsersClipboardTest, PasteGoesThroughTheGridAndNeverIntoAPassword)
{
    CICUsersGrid* grid = m_page->Grid();
    QApplication::clipboard()->setText(QStringLiteral("Борис\tsecret\tПросмотр\nВера"));
    grid->SetFocusCell(2, 1);   // Анна's name
    ASSERT_TRUE(m_page->OnCommand(CICPropPageUsers::ID_EDIT_PASTE));   // Ctrl+V and Shift+Insert
    CICUserData& rows = m_page->Rows();
    EXPECT_EQ(rows.GetField(CICUserData::colName)->GetAsString(rows.GetRecordPtr(1)), QStringLiteral("Борис"));
    // The password column takes no text: it stays empty, shown empty.
    EXPECT_TRUE(rows.GetField(CICUserData::colPassword)->GetAsString(rows.GetRecordPtr(1)).isEmpty());
    EXPECT_TRUE(grid->GetItemText(2, 1 + CICUserData::colPassword).isEmpty());
    EXPECT_EQ(rows.GetField(CICUserData::colAdmin)->GetAsInteger(rows.GetRecordPtr(1)), 1);
    // A line beyond the last row lands nowhere.
    EXPECT_EQ(rows.GetNumRecords(), 2);
    // Pasting onto the Admin row keeps its hash and its mask.
    QApplication::clipboard()->setText(QStringLiteral("Админ\tplain"));
    grid->SetFocusCell(1, 1);
    ASSERT_TRUE(m_page->OnCommand(CICPropPageUsers::ID_EDIT_PASTE));
    EXPECT_EQ(rows.GetField(CICUserData::colPassword)->GetAsString(rows.GetRecordPtr(0)),
              QStringLiteral("pbkdf2-sha256$1000$c2FsdA==$aGFzaA=="));
    EXPECT_EQ(grid->GetItemText(1, 1 + CICUserData::colPassword), CICPropPageUsers::Mask());
    // Only Apply writes the users.
    EXPECT_EQ(m_params.m_users.GetField(CICUserData::colName)->GetAsString(m_params.m_users.GetRecordPtr(1)),
              QStringLiteral("Анна"));
    m_page->Apply();
    EXPECT_EQ(m_params.m_users.GetField(CICUserData::colName)->GetAsString(m_params.m_users.GetRecordPtr(1)),
              QStringLiteral("Борис"));
}

// The buttons' dialogs from a script: a folder, no computer name.
class CancellingHost : public CICProgramBackupHost
{
public:
    explicit CancellingHost(QString folder) : m_folder(std::move(folder)) {}
    QString ChooseFolder(const QString&, const QString&) override { return m_folder; }
    bool AskName(const QString&, QString*) override { return false; }
    bool ChooseFromList(const QString&, const QStringList&, int*) override { return false; }

private:
    QString m_folder;
};

TEST_F(PropSheetAdminTest, BackupButtonsRunTheBackupsAndTellTheirEnd)
{
    kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    m_params.m_strAlgorithmPath = m_dir.filePath(QStringLiteral("alg"));
    QDir().mkpath(m_params.m_strAlgorithmPath);
    QFile algorithm(m_params.m_strAlgorithmPath + QStringLiteral("/a.cnstr"));
    ASSERT_TRUE(algorithm.open(QIODevice::WriteOnly));
    algorithm.close();
    const QString backup = m_dir.filePath(QStringLiteral("backup"));
    QDir().mkpath(backup);
    CICPropSheetAdmin sheet(nullptr, &m_params);
    CancellingHost host(backup);
    sheet.UsersPage()->SetBackupHost(&host);
    for (int id : {CICPropPageUsers::IDC_COPY_OTHER, CICPropPageUsers::IDC_BACKUP_DATA, CICPropPageUsers::IDC_BACKUP_PROGRAM})
        EXPECT_TRUE(sheet.UsersPage()->Button(id)->isEnabled()) << id;
    // The data backup into the chosen folder.
    sheet.UsersPage()->Button(CICPropPageUsers::IDC_BACKUP_DATA)->click();
    const QString copy = backup + QStringLiteral("/Копия данных Кроветы ") + m_params.GetVersionText();
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/alg/a.cnstr")));
    // The program backup stopped at the name: its message, the sheet stays.
    kv::CurrentRecordingService()->Clear();
    sheet.UsersPage()->Button(CICPropPageUsers::IDC_BACKUP_PROGRAM)->click();
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text,
              QStringLiteral("Резервное копирование программы \"Кровета\" отменено пользователем.."));
    EXPECT_EQ(sheet.result(), 0);
    kv::SetStringTableProgram(QStringLiteral("devirevorav"));
}

// Answers the next modal dialog of type T with act; any other modal dialog
// that comes up is named in *wrong and closed, so that nothing waits.
template <class T>
void AnswerModal(std::function<void(T*)> act, QStringList* wrong, int tries = 300)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        if (tries > 0)
            QTimer::singleShot(10, [act, wrong, tries] { AnswerModal<T>(act, wrong, tries - 1); });
        return;
    }
    if (T* dialog = qobject_cast<T*>(modal)) {
        QApplication::setActiveWindow(dialog);
        act(dialog);
        return;
    }
    *wrong << QString::fromLatin1(modal->metaObject()->className());
    if (auto* box = qobject_cast<QDialog*>(modal))
        box->reject();
}

// "Копирование данных и настроек из другой Кроветы" on the shown users
// page: 018 chosen in the list, the message boxes answered in turn. The
// classes of other dialogs that opened.
QStringList CopyFrom018(CICPropSheetAdmin& sheet, const QList<int>& answers)
{
    QStringList wrong;
    std::function<void(CICDlgStrListValue*)> choose = [](CICDlgStrListValue* dialog) {
        auto items = dialog->List()->findItems(QStringLiteral("018"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(dialog->List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          dialog->List()->visualItemRect(items[0]).center());
        QTest::keyClick(dialog->List(), Qt::Key_Return);
    };
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = answers;
    QTimer::singleShot(0, [&] { AnswerModal(choose, &wrong); });
    QTest::mouseClick(sheet.UsersPage()->Button(CICPropPageUsers::IDC_COPY_OTHER), Qt::LeftButton);
    return wrong;
}

// An environment value and the string table of the administration program
// for one test.
struct ProgramScope
{
    // A null value: the variable not set at all.
    ProgramScope(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
        kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    }
    ~ProgramScope()
    {
        qputenv(m_name, m_old);
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    }
    const char* m_name;
    QByteArray m_old;
};

bool Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// "Резервное копирование программы" clicked on the sheet's users page: the
// name typed over the offered one in the one-value dialog, the folder typed
// into the folder browser.
struct ProgramBackupRun
{
    QString nameCaption, namePrompt, offered, folderCaption;
    QStringList wrong;   // dialogs that were not asked for
};
ProgramBackupRun RunProgramBackup(CICPropSheetAdmin& sheet, const QString& folder, const QString& name)
{
    ProgramBackupRun run;
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.Pages()->setCurrentWidget(sheet.UsersPage());
    std::function<void(QFileDialog*)> browse = [&](QFileDialog* dialog) {
        run.folderCaption = dialog->windowTitle();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, folder);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    std::function<void(CICDlgStrValue*)> ask = [&](CICDlgStrValue* dialog) {
        run.nameCaption = dialog->windowTitle();
        run.namePrompt = dialog->findChild<QLabel*>(QStringLiteral("4090"))->text();
        run.offered = dialog->Edit()->text();
        dialog->Edit()->setFocus();
        QTest::keyClick(dialog->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog->Edit(), Qt::Key_Delete);
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, dialog->Edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTimer::singleShot(0, [&] { AnswerModal(browse, &run.wrong); });
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    };
    QTimer::singleShot(0, [&] { AnswerModal(ask, &run.wrong); });
    QTest::mouseClick(sheet.UsersPage()->Button(CICPropPageUsers::IDC_BACKUP_PROGRAM), Qt::LeftButton);
    return run;
}

// "Резервное копирование программы" from the users page: the computer name
// in the suite's one-value dialog, the folder from its folder browser. Where
// the computer's name is not set, the dialog starts empty; left so, the
// copies go straight into the chosen folder.
TEST_F(PropSheetAdminTest, ProgramBackupAsksTheNameAndTheFolderInTheSuitesDialogs)
{
    const struct
    {
        QByteArray computer;   // null: not set
        QString offered, typed;
    } cases[] = {{"PC1", QStringLiteral("PC1"), QStringLiteral("Стол2")}, {QByteArray(), QString(), QString()}};
    m_params.m_strProgramPath = m_dir.filePath(QStringLiteral("prog"));
    m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("Data/Service/Cfg"));
    ASSERT_TRUE(Touch(m_params.m_strProgramPath + QStringLiteral("/p.bin")));
    ASSERT_TRUE(Touch(m_dir.filePath(QStringLiteral("Data/d.txt"))));
    const QString backup = m_dir.filePath(QStringLiteral("backup"));
    QDir().mkpath(backup);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.computer.constData());
        const ProgramScope scope("COMPUTERNAME", c.computer);
        kv::CurrentRecordingService()->Clear();
        CICPropSheetAdmin sheet(nullptr, &m_params);
        const ProgramBackupRun run = RunProgramBackup(sheet, backup, c.typed);

        EXPECT_TRUE(run.wrong.isEmpty()) << run.wrong.join(' ').toStdString();
        EXPECT_EQ(run.nameCaption, QStringLiteral("Имя компьютера"));
        EXPECT_EQ(run.namePrompt, QStringLiteral("Имя компьютера"));
        EXPECT_EQ(run.offered, c.offered);
        EXPECT_EQ(run.folderCaption, kv::LoadStr(4409));
        const QString target = c.typed.isEmpty() ? backup : backup + QLatin1Char('/') + c.typed;
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Program/p.bin")));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Data/d.txt")));
        const auto& shown = kv::CurrentRecordingService()->shown;
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back().text, kv::FormatStr(4411, m_params.GetVersionText(), target));
    }
}

// A target that cannot be made (a file holds the computer's name): 4397
// with the target, the folder browser again, and the second choice is the
// target itself, without the name.
TEST_F(PropSheetAdminTest, ProgramBackupAsksAgainForAFolderThatCannotBeMade)
{
    m_params.m_strProgramPath = m_dir.filePath(QStringLiteral("prog"));
    m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("Data/Service/Cfg"));
    ASSERT_TRUE(Touch(m_params.m_strProgramPath + QStringLiteral("/p.bin")));
    const QString backup = m_dir.filePath(QStringLiteral("backup"));
    ASSERT_TRUE(Touch(backup + QStringLiteral("/Стол2")));
    const QString other = m_dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    CICPropSheetAdmin sheet(nullptr, &m_params);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.Pages()->setCurrentWidget(sheet.UsersPage());
    QStringList wrong;
    int browsed = 0;
    std::function<void(QFileDialog*)> browse = [&](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, ++browsed == 1 ? backup : other);
        if (browsed == 1)
            QTimer::singleShot(10, [&] { AnswerModal(browse, &wrong); });
        QTest::keyClick(edit, Qt::Key_Return);
    };
    std::function<void(CICDlgStrValue*)> ask = [&](CICDlgStrValue* dialog) {
        dialog->Edit()->setFocus();
        QTest::keyClick(dialog->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog->Edit(), Qt::Key_Delete);
        for (const QChar c : QStringLiteral("Стол2"))
            QTest::sendKeyEvent(QTest::Click, dialog->Edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTimer::singleShot(0, [&] { AnswerModal(browse, &wrong); });
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    };
    QTimer::singleShot(0, [&] { AnswerModal(ask, &wrong); });
    QTest::mouseClick(sheet.UsersPage()->Button(CICPropPageUsers::IDC_BACKUP_PROGRAM), Qt::LeftButton);

    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
    EXPECT_EQ(browsed, 2);
    QStringList texts;
    for (const auto& shown : kv::CurrentRecordingService()->shown)
        texts << shown.text;
    ASSERT_FALSE(texts.isEmpty());
    // After the device question: 4397 once.
    EXPECT_EQ(texts.count(kv::FormatStr(4397, backup + QStringLiteral("/Стол2"))), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/Program/p.bin")));
    EXPECT_EQ(texts.back(), kv::FormatStr(4411, m_params.GetVersionText(), other));
    EXPECT_TRUE(sheet.isVisible());
}

// The program backup copies the folder above the configuration folder as
// its data only when that is the suite's data folder (a first start's
// layout): a configuration folder right under the home folder does not make
// the home folder the data.
TEST_F(PropSheetAdminTest, ProgramBackupCopiesNoDataFolderThatIsNotTheSuites)
{
    const ProgramScope scope("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home/.local/share")).toUtf8());
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString suite = home + QStringLiteral("/.local/share/kroveta");
    m_params.m_strProgramPath = m_dir.filePath(QStringLiteral("prog"));
    ASSERT_TRUE(Touch(m_params.m_strProgramPath + QStringLiteral("/p.bin")));
    ASSERT_TRUE(Touch(home + QStringLiteral("/private.txt")));
    ASSERT_TRUE(Touch(home + QStringLiteral("/Настройки/kroveta325.reg")));
    ASSERT_TRUE(Touch(suite + QStringLiteral("/config/kroveta325.reg")));
    ASSERT_TRUE(Touch(suite + QStringLiteral("/algorithms/Юбка.cnstr")));
    const struct
    {
        QString cfg;
        QString copied;   // below "Data", empty for no data copy
    } cases[] = {
        {home + QStringLiteral("/Настройки"), QString()},
        {suite + QStringLiteral("/config"), QStringLiteral("algorithms/Юбка.cnstr")},
    };
    int number = 0;
    for (const auto& c : cases) {
        m_params.m_strCfgPath = c.cfg;
        const QString backup = m_dir.filePath(QStringLiteral("backup%1").arg(++number));
        QDir().mkpath(backup);
        CICPropSheetAdmin sheet(nullptr, &m_params);
        const ProgramBackupRun run = RunProgramBackup(sheet, backup, QString());
        EXPECT_TRUE(run.wrong.isEmpty()) << run.wrong.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/Program/p.bin"))) << c.cfg.toStdString();
        EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/Data/private.txt"))) << c.cfg.toStdString();
        EXPECT_EQ(QFileInfo::exists(backup + QStringLiteral("/Data")), !c.copied.isEmpty()) << c.cfg.toStdString();
        if (!c.copied.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/Data/") + c.copied));
        }
    }
}

// "Копирование данных и настроек из другой Кроветы": the installations in
// the suite's list dialog, captioned and prompted 2052.
TEST_F(PropSheetAdminTest, CopyFromOtherInstallationOffersTheInstallationsInTheSuitesList)
{
    kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    struct Strings
    {
        ~Strings() { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }
    } restore;
    const CRegistry registry(kv::RegHive::LocalMachine);
    registry.WriteString(QStringLiteral("Software\\Kroveta\\018\\Global"), QStringLiteral("ProgramPath"), m_dir.path());
    registry.WriteString(QStringLiteral("Software\\Kroveta\\019\\Common"), QStringLiteral("ProgramPath"), m_dir.path());
    CICPropSheetAdmin sheet(nullptr, &m_params);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.Pages()->setCurrentWidget(sheet.UsersPage());
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};

    QStringList wrong, items;
    QString caption, prompt;
    std::function<void(CICDlgStrListValue*)> choose = [&](CICDlgStrListValue* dialog) {
        caption = dialog->windowTitle();
        prompt = dialog->findChild<QLabel*>(QStringLiteral("4090"))->text();
        for (int i = 0; i < dialog->List()->count(); ++i)
            items << dialog->List()->item(i)->text();
        dialog->List()->setFocus();
        QTest::keyClick(dialog->List(), Qt::Key_Down);
        QTest::keyClick(dialog->List(), Qt::Key_Return);
    };
    QTimer::singleShot(0, [&] { AnswerModal(choose, &wrong); });
    QTest::mouseClick(sheet.UsersPage()->Button(CICPropPageUsers::IDC_COPY_OTHER), Qt::LeftButton);

    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
    EXPECT_EQ(caption, kv::LoadStr(2052));
    EXPECT_EQ(prompt, kv::LoadStr(2052));
    EXPECT_TRUE(items.contains(QStringLiteral("018")) && items.contains(QStringLiteral("019")))
        << items.join(' ').toStdString();
    // The second version is the one confirmed, then refused.
    const auto& shown = kv::CurrentRecordingService()->shown;
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, kv::FormatStr(4404, items.value(1), m_params.GetVersionText()));
    EXPECT_EQ(shown[1].text, kv::LoadStr(4405));
}

// The copy from another installation run twice from the users page: the
// second run finds the safety copy made by the first and keeps it (No, the
// question's default) or stops (Cancel); the original data stays in the
// safety copy either way. Only Yes replaces it.
TEST_F(PropSheetAdminTest, SecondCopyFromAnotherInstallationKeepsTheSafetyCopy)
{
    kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    struct Strings
    {
        ~Strings() { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }
    } restore;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QString data = m_dir.filePath(QStringLiteral("data"));
    m_params.m_strAlgorithmPath = data + QStringLiteral("/algorithms");
    m_params.m_strCfgPath = data + QStringLiteral("/config");
    m_params.m_strPasswordPath = m_params.m_strCfgPath;
    const QString ours = m_params.m_strAlgorithmPath + QStringLiteral("/Юбка.cnstr");
    ASSERT_TRUE(write(ours, "the original skirt"));
    const QString old = m_dir.filePath(QStringLiteral("old"));
    ASSERT_TRUE(write(old + QStringLiteral("/algorithms/Юбка.cnstr"), "018's skirt"));
    const CRegistry registry(kv::RegHive::LocalMachine);
    const QString global = QStringLiteral("Software\\Kroveta\\018\\Global");
    registry.WriteString(global, QStringLiteral("ProgramPath"), old);
    registry.WriteString(global, QStringLiteral("AlgorithmPath"), old + QStringLiteral("\\algorithms"));
    const QString safety = data + QStringLiteral("/") + m_params.GetVersionText() + QStringLiteral("/algorithms/Юбка.cnstr");

    CICPropSheetAdmin sheet(nullptr, &m_params);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.Pages()->setCurrentWidget(sheet.UsersPage());
    // Each run: 018 chosen in the list and confirmed, then the answer to the
    // question about the safety copy's files, if one comes.
    auto copy = [&](int answer) {
        const QStringList wrong = CopyFrom018(sheet, {kv::AnsOk, answer});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
        QStringList texts;
        for (const auto& shown : kv::CurrentRecordingService()->shown)
            texts << shown.text;
        return texts;
    };
    const QString done = kv::FormatStr(4407, QStringLiteral("018"), m_params.GetVersionText());
    QStringList shown = copy(kv::AnsOk);
    EXPECT_EQ(shown.size(), 2) << shown.join('\n').toStdString();   // the confirmation and the end
    EXPECT_EQ(shown.value(1), done);
    EXPECT_EQ(read(safety), "the original skirt");
    EXPECT_EQ(read(ours), "018's skirt");

    // Again: the question names the safety copy's folder; No keeps it.
    shown = copy(kv::AnsNo);
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    EXPECT_EQ(shown[1], kv::FormatStr(64420, data + QStringLiteral("/") + m_params.GetVersionText(), 1, safety));
    EXPECT_EQ(shown[2], done);
    EXPECT_EQ(read(safety), "the original skirt");
    // Cancel stops before anything is copied.
    ASSERT_TRUE(write(ours, "edited since"));
    shown = copy(kv::AnsCancel);
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Копирование папки или файла"))) << shown[2].toStdString();
    EXPECT_EQ(read(safety), "the original skirt");
    EXPECT_EQ(read(ours), "edited since");
    // Yes is the user's consent.
    shown = copy(kv::AnsYes);
    EXPECT_EQ(shown.value(2), done);
    EXPECT_EQ(read(safety), "edited since");
    EXPECT_EQ(sheet.result(), 0);
}

namespace {

// The administration program's texts while a test runs.
struct AdminStrings
{
    AdminStrings() { kv::SetStringTableProgram(QStringLiteral("rezoridudarar")); }
    ~AdminStrings() { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }
};

QString FirstUserName(const CICUserData& users)
{
    return users.GetField(CICUserData::colName)->GetAsString(users.GetRecordPtr(0));
}

// A users file in the folder whose first user has the name.
bool WriteUsersFile(const QString& folder, const QString& name)
{
    CICParamsCommon params;
    params.m_strPasswordPath = folder;
    QDir().mkpath(folder);
    params.m_users.GotoRecord(0);
    params.m_users.Edit();
    params.m_users.GetField(CICUserData::colName)->SetAsString(name);
    params.m_users.GetField(CICUserData::colPassword)->SetAsString(QString());
    params.m_users.Post();
    return kv::SaveUsersFile(params);
}

// The first user of the folder's users file; empty when it is not read.
QString FirstUserNameIn(const QString& folder)
{
    CICParamsCommon params;
    params.m_strPasswordPath = folder;
    return params.LoadUsersFile() == CICUsersFileStatus::Loaded ? FirstUserName(params.m_users) : QString();
}

} // namespace

// The users that a copy from another installation brings are the ones
// the users page shows and OK keeps: OK writes the page's users over the
// users file, so the page takes the copied file's users first. Cancel
// leaves the copied file as it is.
TEST_F(PropSheetAdminTest, UsersCopiedFromAnotherInstallationAreTheOnesOkKeeps)
{
    AdminStrings strings;
    const QString data = m_dir.filePath(QStringLiteral("data"));
    m_params.m_strAlgorithmPath = data + QStringLiteral("/algorithms");
    m_params.m_strCfgPath = data + QStringLiteral("/config");
    m_params.m_strPasswordPath = m_params.m_strCfgPath;
    ASSERT_TRUE(WriteUsersFile(m_params.m_strPasswordPath, QStringLiteral("Главный")));
    ASSERT_EQ(m_params.LoadUsersFile(), CICUsersFileStatus::Loaded);
    const QString old = m_dir.filePath(QStringLiteral("old"));
    ASSERT_TRUE(WriteUsersFile(old + QStringLiteral("/config"), QStringLiteral("Другой")));
    const CRegistry registry(kv::RegHive::LocalMachine);
    const QString global = QStringLiteral("Software\\Kroveta\\018\\Global");
    registry.WriteString(global, QStringLiteral("ProgramPath"), old);
    registry.WriteString(global, QStringLiteral("PasswordPath"), old + QStringLiteral("\\config"));

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ASSERT_TRUE(WriteUsersFile(m_params.m_strPasswordPath, QStringLiteral("Главный")));
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        sheet.Pages()->setCurrentWidget(sheet.UsersPage());
        CICUsersGrid* grid = sheet.UsersPage()->Grid();
        ASSERT_EQ(grid->GetItemText(1, 1), QStringLiteral("Главный"));
        // The confirmation, and Yes to replace the safety copy of a run before.
        const QStringList wrong = CopyFrom018(sheet, {kv::AnsOk, kv::AnsYes});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
        EXPECT_EQ(kv::CurrentRecordingService()->shown.last().text,
                  kv::FormatStr(4407, QStringLiteral("018"), m_params.GetVersionText()));
        // The page shows the copied users.
        EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("Другой"));
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        // What the program then writes on OK, and what the next start reads.
        if (ok) {
            ASSERT_TRUE(kv::SaveUsersFile(m_params));
        }
        EXPECT_EQ(FirstUserNameIn(m_params.m_strPasswordPath), QStringLiteral("Другой"));
        EXPECT_EQ(FirstUserName(m_params.m_users), ok ? QStringLiteral("Другой") : QStringLiteral("Главный"));
    }
}

// OK writes the users page into the users file of the folder the sheet
// names. A users file that a folder chosen on "Папки 1" already holds (the
// one the suite's programs may share) is replaced only on Yes; No keeps it.
// The folder the program started with is written without a question.
TEST_F(PropSheetAdminTest, OkAsksBeforeReplacingTheUsersFileOfAnotherFolder)
{
    AdminStrings strings;
    const QString own = m_dir.filePath(QStringLiteral("config"));
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    m_params.m_strPasswordPath = own;
    ASSERT_TRUE(WriteUsersFile(own, QStringLiteral("Главный")));
    ASSERT_EQ(m_params.LoadUsersFile(), CICUsersFileStatus::Loaded);
    const QString start = kv::UsersFileFolder(m_params);

    const struct
    {
        const char* name;
        QString folder;
        int answer;
        bool asked;
        const char* kept;
    } cases[] = {
        {"other folder, No", shared, kv::AnsNo, true, "Другой"},
        {"other folder, Yes", shared, kv::AnsYes, true, "Главный"},
        {"own folder", own, kv::AnsNo, false, "Главный"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_params.m_strPasswordPath = own;
        ASSERT_TRUE(WriteUsersFile(shared, QStringLiteral("Другой")));
        ASSERT_TRUE(WriteUsersFile(own, QStringLiteral("Свой")));
        CICPropSheetAdmin sheet(nullptr, &m_params);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QLineEdit* edit = sheet.FolderPage(0)->Edit("PasswordPath");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.folder);
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_FALSE(sheet.isVisible());
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {c.answer};
        kv::SaveUsersOnOk(m_params, start);
        const auto& shown = kv::CurrentRecordingService()->shown;
        ASSERT_EQ(shown.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(shown[0].text, kv::FormatStr(62904, shared));
        }
        EXPECT_EQ(FirstUserNameIn(c.folder), QString::fromUtf8(c.kept));
    }
}

void SendKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The administration program's login behaves as every login of the suite:
// it offers the last user of any program, typing starts in the hidden
// field, and the administrator who logs in is offered next time elsewhere.
TEST_F(PropSheetAdminTest, AdminLoginOffersTheSuitesLastUserInThePasswordField)
{
    CICUserData& users = m_params.m_users;
    users.GotoRecord(0);
    users.Edit();
    users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Главный"));
    users.GetField(CICUserData::colPassword)->SetAsString(kv::HashPassword(QStringLiteral("ключ"), 1000));
    users.Post();
    m_params.m_bUsersFileLoaded = true;
    kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
    struct Strings
    {
        ~Strings() { kv::SetStringTableProgram(QStringLiteral("devirevorav")); }
    } restore;
    // Someone else logged in last, to another program.
    kv::RememberLastLogin(QStringLiteral("Ира"));
    QStringList offered;
    QList<bool> inPassword;
    QList<QPair<QString, QString>> typed = {{QString(), QStringLiteral("ключ")},
                                            {QStringLiteral("Главный"), QStringLiteral("ключ")}};
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<CICDlgAdminLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
        offered << dialog->NameEdit()->text();
        QWidget* focus = QApplication::focusWidget();
        inPassword << (focus == dialog->PasswordEdit());
        const auto [name, password] = typed.takeFirst();
        if (!name.isEmpty())
            dialog->NameEdit()->setText(name);
        for (const QChar c : password)
            SendKey(focus, 0, QString(c));
        if (!typed.isEmpty())
            QTimer::singleShot(0, answer);   // the dialog again after the refusal
        SendKey(focus, Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    EXPECT_TRUE(kv::AdminLogIn(m_params));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Ира"), QStringLiteral("Ира")}));
    EXPECT_EQ(inPassword, (QList<bool>{true, true}));
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Неверное имя или пароль администратора."));
    EXPECT_EQ(kv::LastLoginName(m_params), QStringLiteral("Главный"));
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
