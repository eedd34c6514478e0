// The device list and device settings dialogs, the port dialog, and the
// print, group print and digitizer dialogs.

#include "output/ui/dlgdevice.h"
#include "output/ui/dlgprint.h"
#include "output/ui/outputpickers.h"

#include "geometry/exception.h"
#include "model/model.h"
#include "output/devicehpgl.h"
#include "output/devicekit.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Puts canned answers in place of the pickers that would wait for a user, so the dialogs run
// unattended. A test sets m_choice or m_units before the call that asks, and afterwards reads what
// the dialog asked for from m_prompts and m_items.
class DeviceDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        // Installing returns the set that was in place before, which TearDown puts back.
        m_old = kv::InstallOutputPickers({});
        kv::OutputPickers pickers;
        pickers.choose = [this](QWidget*, const QString& prompt, const QString& caption, const QStringList& items) {
            // Every call adds two entries, the prompt and then the caption, so the first question
            // is always at positions 0 and 1.
            m_prompts << prompt << caption;
            m_items = items;
            return m_choice;
        };
        pickers.units = [this](QWidget*, int& units) {
            // The unit picker always confirms; cancelling it is not covered here.
            units = m_units;
            return true;
        };
        pickers.calibrate = [](QWidget*, double& factor) {
            // A factor of 1 becomes 1000 / 995 = 1.005025, the number the calibration checks below
            // look for.
            factor = factor * 1000.0 / 995.0;   // should be 1000, came out 995
            return true;
        };
        pickers.printers = [] { return QStringList{"HP", "Plotter"}; };
        kv::InstallOutputPickers(pickers);
    }
    // The pickers hold a pointer to this fixture, so they have to be gone before it is destroyed.
    void TearDown() override { kv::InstallOutputPickers(m_old); }

    // The next modal dialog, a D: answer fills it, then its OK ("1") or
    // "Отмена" ("2") is clicked.
    template <class D>
    static void AnswerNext(const std::function<void(D&)>& answer, bool ok = true)
    {
        // Must be called before the code that opens the dialog. That call blocks in the dialog's
        // own event loop, which then runs this timer. The answer is captured by value because
        // AnswerNext has returned by that time.
        QTimer::singleShot(0, [answer, ok] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<D*>(modal);
            if (dialog == nullptr) {
                ADD_FAILURE() << "no " << D::staticMetaObject.className();
                // Another dialog is closed after the failure is noted; left open, its event loop
                // would keep the test from ending.
                if (auto* other = qobject_cast<QDialog*>(modal))
                    other->reject();
                return;
            }
            answer(*dialog);
            // The buttons are found by object name, the number as text. The word template is
            // needed because D is a template parameter.
            QTest::mouseClick(dialog->template findChild<QPushButton*>(ok ? QStringLiteral("1") : QStringLiteral("2")), Qt::LeftButton);
        });
    }

    // Texts recorded since the last Clear, in the order shown.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    kv::OutputPickers m_old;
    QStringList m_prompts, m_items;
    // An index into the offered items; -1 stands for a list closed without a choice.
    int m_choice = -1;
    int m_units = 1;
};

TEST_F(DeviceDialogsTest, FirstStartListShowsTheDefaultDevice)
{
    QTemporaryDir dir;
    CICDeviceKit kit;
    // The folder is new and empty, so the kit has no stored devices and falls back to its default
    // one.
    kit.Load(dir.path());
    CICDlgDeviceKit dialog(kit);
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Плоттер HP DesignJet 510"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Устройства вывода"));
    // Nothing is current at first, so the user has to pick an entry before the buttons have
    // something to act on.
    EXPECT_EQ(dialog.List()->currentRow(), -1);
}

TEST_F(DeviceDialogsTest, AddingTwoOfOneTypeNumbersTheSecond)
{
    CICDeviceKit kit;
    CICDlgDeviceKit dialog(kit);
    // With an empty kit the list and its buttons are hidden, and adding the first device brings
    // them back.
    EXPECT_TRUE(dialog.List()->isHidden());
    EXPECT_TRUE(dialog.ButtonById(4600)->isHidden());
    QStringList otherNames;
    const auto name = [&otherNames](CICDlgDeviceParams& params) { otherNames << params.Edit(4605)->text(); };
    // Position 5 of the offered types is the SummaCut plotter, as checked on the item list below.
    m_choice = 5;
    AnswerNext<CICDlgDeviceParams>(name);
    dialog.OnAdd();
    AnswerNext<CICDlgDeviceParams>(name);
    dialog.OnAdd();
    EXPECT_EQ(m_prompts.mid(0, 2), (QStringList{"Выберите тип добавляемого устройства", "Типы устройств"}));
    ASSERT_EQ(m_items.size(), 13);
    EXPECT_EQ(m_items[5], QStringLiteral("Плоттер SummaCut"));
    ASSERT_EQ(kit.GetCount(), 2);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Плоттер SummaCut"));
    // The first device takes the bare type name; numbering starts with the second one, written
    // with two digits.
    EXPECT_EQ(kit.GetAt(1)->m_strName, QStringLiteral("Плоттер SummaCut(02)"));
    // The class is checked as well as the name, since a renamed device of another type would look
    // the same in the list.
    EXPECT_STREQ(kit.GetAt(1)->GetRuntimeClass()->m_lpszClassName, "CICDeviceHPGLSummaCut");
    EXPECT_FALSE(dialog.List()->isHidden());
    EXPECT_FALSE(dialog.ButtonById(4599)->isHidden());

    // Cancel in the settings of a new device changes nothing; nor does a
    // choice outside the list.
    AnswerNext<CICDlgDeviceParams>([](CICDlgDeviceParams&) {}, false);
    dialog.OnAdd();
    m_choice = -1;
    // No answer is prepared for this call: with no type chosen the settings dialog must not open,
    // or the test would wait in it.
    dialog.OnAdd();
    EXPECT_EQ(kit.GetCount(), 2);

    // Deleting the last device hides the list and its buttons.
    dialog.List()->setCurrentRow(1);
    dialog.OnDelete();
    // After a deletion the remaining entry becomes the current one, so the next OnDelete works
    // without another choice.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    dialog.OnDelete();
    EXPECT_EQ(kit.GetCount(), 0);
    EXPECT_TRUE(dialog.List()->isHidden());
    EXPECT_TRUE(dialog.ListLabel()->isHidden());
    EXPECT_TRUE(dialog.ButtonById(4600)->isHidden());
    EXPECT_TRUE(dialog.ButtonById(4599)->isHidden());
}

// The focus makes the first entry current but leaves it unselected: the
// buttons touch only an entry the user chose, also after the list is refilled.
TEST_F(DeviceDialogsTest, ButtonsActOnlyOnAnEntryTheUserSelected)
{
    QTemporaryDir dir;
    CICDeviceKit kit;
    kit.Load(dir.path());
    // Added to the kit before the dialog is built, so that the list is filled with both devices.
    kit.m_devices.push_back(CICDeviceKit::CreateLike(*kit.m_prototypes[1]));
    kit.m_devices.back()->m_strName = QStringLiteral("Второй");
    CICDlgDeviceKit dialog(kit);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Qt gives the focus to a widget of the active window, so the focus check below has a meaning
    // only after the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog.List());
    // The state under test: the list has the focus and a current entry, yet nothing is selected.
    EXPECT_TRUE(dialog.List()->selectedItems().isEmpty());

    bool opened = false;
    QTimer guard;   // ends with the test: a settings dialog opened now is closed
    guard.setSingleShot(true);
    // If the settings dialog does open, its event loop runs this timer, which notes it and closes
    // the dialog, so a failure cannot block the test.
    QObject::connect(&guard, &QTimer::timeout, [&opened] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            modal->reject();
        }
    });
    guard.start(0);
    QTest::mouseClick(dialog.ButtonById(4600), Qt::LeftButton);
    QTest::mouseClick(dialog.ButtonById(4599), Qt::LeftButton);
    EXPECT_FALSE(opened);
    // Still two devices, so the delete button did not act on the merely current entry either.
    ASSERT_EQ(kit.GetCount(), 2);

    // Clicked entries are deleted; the selection moves to the last entry.
    QListWidget* list = dialog.List();
    // Item views take mouse events on their viewport, and the item's rectangle is in viewport
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(dialog.ButtonById(4599), Qt::LeftButton);
    ASSERT_EQ(kit.GetCount(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Плоттер HP DesignJet 510"));
    // The refilled list selects the entry that is left, which is why the next click deletes it
    // without a click in the list.
    ASSERT_EQ(list->selectedItems().size(), 1);
    QTest::mouseClick(dialog.ButtonById(4599), Qt::LeftButton);
    EXPECT_EQ(kit.GetCount(), 0);
}

TEST_F(DeviceDialogsTest, NamesIgnoreCaseForPrefixesButNotForUniqueness)
{
    CICDeviceKit kit;
    kit.m_devices.push_back(std::make_unique<CICDeviceHPGLSummaCut>());
    kit.GetAt(0)->m_strName = QStringLiteral("плоттер summacut");
    CICDlgDeviceKit dialog(kit);
    // The lower-case name in the kit already counts as taken for a new name, so the number 02 is
    // added, while FlyPen has no namesake and stays bare.
    EXPECT_EQ(dialog.NewDeviceName(QStringLiteral("Плоттер SummaCut")), QStringLiteral("Плоттер SummaCut(02)"));
    EXPECT_EQ(dialog.NewDeviceName(QStringLiteral("Плоттер FlyPen")), QStringLiteral("Плоттер FlyPen"));

    CICDeviceHPGLSummaCut device;
    device.m_strName = QStringLiteral("Плоттер SummaCut");
    const QStringList others = kit.GetOtherNames(nullptr);
    CICDlgDeviceParams params(device, &others);
    // When the settings are stored the comparison is exact: a name that differs from the other one
    // only in its letter case is accepted without a message.
    params.accept();
    EXPECT_EQ(params.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().isEmpty());

    // The same name exactly, or none, is refused and the old name returns.
    params.Edit(4605)->setText(QStringLiteral("плоттер summacut"));
    EXPECT_FALSE(params.StoreToDevice());
    params.Edit(4605)->clear();
    EXPECT_FALSE(params.StoreToDevice());
    // After a refusal the field shows the device's own name again, so the dialog does not keep an
    // invalid entry.
    EXPECT_EQ(params.Edit(4605)->text(), QStringLiteral("Плоттер SummaCut"));
    EXPECT_EQ(Messages(), (QStringList{"Устройство с именем плоттер summacut уже существует.",
                                       "Нельзя давать устройству пустое имя."}));
}

TEST_F(DeviceDialogsTest, StripOffsetMustStayBelowTheFragment)
{
    CICDeviceHPGL device;
    device.m_strName = QStringLiteral("HPGL");
    device.m_nUnits = 1;   // мм
    // Without a list of other names the dialog serves the export settings: the name cannot be
    // edited and the title changes.
    CICDlgDeviceParams params(device, nullptr);
    EXPECT_TRUE(params.Edit(4605)->isReadOnly());
    EXPECT_EQ(params.windowTitle(), QStringLiteral("Настройки экспорта"));
    static_cast<QCheckBox*>(params.Control(4573))->setChecked(true);
    params.Edit(4575)->setText(QStringLiteral("400"));
    // The offset equals the fragment length; equal is already too much, as the strip would start
    // where the fragment ends.
    params.Edit(4612)->setText(QStringLiteral("400"));
    EXPECT_FALSE(params.StoreToDevice());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], QStringLiteral("Отступ полосы слева \"400 мм\" больше или равен длине фрагмета промотки "
                                            "\"400 мм\", что недопустимо.\nУменьшите отступ полосы слева."));
    // The check comes before storing, so a refused dialog leaves the device as it was.
    EXPECT_EQ(device.m_dStripLeft, 0.0);
    static_cast<QCheckBox*>(params.Control(4573))->setChecked(false);
    EXPECT_TRUE(params.StoreToDevice());
    // Lengths are kept in tenths of a millimetre, so 400 mm is stored as 4000. With the fragment
    // switch off the same offset is accepted.
    EXPECT_EQ(device.m_dStripLeft, 4000.0);
    EXPECT_EQ(device.m_bFragmentation, 0);
    // Not a number: the message, nothing stored.
    params.Edit(4566)->setText(QStringLiteral("wide"));
    EXPECT_FALSE(params.StoreToDevice());
}

// A strip width, strip length or fragment shorter than 1 mm is refused
// while its switch is on; the device keeps its values.
TEST_F(DeviceDialogsTest, TooShortStripOrFragmentIsRefusedWhileItsSwitchIsOn)
{
    CICDeviceHPGL device;
    device.m_strName = QStringLiteral("HPGL");
    device.m_nUnits = 1;   // мм
    CICDlgDeviceParams params(device, nullptr);
    const struct
    {
        // The number of the switch and the number of the length field it governs.
        int on, edit;
        const char* text;
        const char* message;
    } cases[] = {
        {4564, 4566, "0.4", "Ширина полосы \"0.4 мм\" меньше 1 мм, что недопустимо.\nУвеличьте ширину полосы."},
        {4568, 4570, "0", "Длина полосы \"0 мм\" меньше 1 мм, что недопустимо.\nУвеличьте длину полосы."},
        {4573, 4575, "-3", "Длина фрагмента \"-3 мм\" меньше 1 мм, что недопустимо.\nУвеличьте длину фрагмента."},
    };
    for (const auto& c : cases) {
        kv::CurrentRecordingService()->Clear();
        static_cast<QCheckBox*>(params.Control(c.on))->setChecked(true);
        params.Edit(c.edit)->setText(QString::fromUtf8(c.text));
        params.Edit(4612)->setText(QStringLiteral("-10"));   // below any fragment
        // Taken anew for every row, because the accepted values of the previous row have changed
        // the device.
        const double before[] = {device.m_dWidth, device.m_dLength, device.m_dFragment, device.m_dStripLeft};
        EXPECT_FALSE(params.StoreToDevice()) << c.edit;
        EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(device.m_dWidth, before[0]);
        EXPECT_EQ(device.m_dLength, before[1]);
        EXPECT_EQ(device.m_dFragment, before[2]);
        EXPECT_EQ(device.m_dStripLeft, before[3]);
        // Off, the length is not checked; 1 mm is taken.
        static_cast<QCheckBox*>(params.Control(c.on))->setChecked(false);
        EXPECT_TRUE(params.StoreToDevice()) << c.edit;
        static_cast<QCheckBox*>(params.Control(c.on))->setChecked(true);
        params.Edit(c.edit)->setText(QStringLiteral("1"));
        EXPECT_TRUE(params.StoreToDevice()) << c.edit;
        // The fields are filled again from the stored values. The switches of earlier rows stay on
        // with a valid 1 mm, so the next refusal comes from its own field.
        params.LoadFromDevice();
    }
    // 1 mm in tenths of a millimetre.
    EXPECT_EQ(device.m_dWidth, 10.0);
    EXPECT_EQ(device.m_dFragment, 10.0);
}

TEST_F(DeviceDialogsTest, UnitsChangeShowsTheLengthsAgainAndCancelRestores)
{
    CICDeviceHPGL430 device;
    device.m_strName = QStringLiteral("DJ");
    // In tenths of a millimetre: 16000 is 160.0 cm, and 1600 mm after the change of unit.
    device.m_dWidth = 16000;
    CICDlgDeviceParams params(device, nullptr);
    EXPECT_EQ(params.Edit(4566)->text(), QStringLiteral("160.0"));
    EXPECT_EQ(params.UnitName(), QStringLiteral("см"));
    m_units = 1;
    params.OnUnits();
    // Whole millimetres are shown without decimals. The stored length does not change, just the
    // way it is written.
    EXPECT_EQ(params.Edit(4566)->text(), QStringLiteral("1600"));
    EXPECT_EQ(params.UnitName(), QStringLiteral("мм"));
    // A length finer than the unit keeps its digits.
    EXPECT_EQ(params.Edit(4637)->text(), QStringLiteral("0.1"));
    params.reject();
    // Unit 2 is centimetres, the one the device had before, so cancelling does not keep the unit
    // picked in the dialog.
    EXPECT_EQ(device.m_nUnits, 2);
}

TEST_F(DeviceDialogsTest, SwitchesShowTheirControls)
{
    CICDeviceHPGLPen device;
    device.m_strName = QStringLiteral("Pen");
    CICDlgDeviceParams params(device, nullptr);
    // The separate calibration fields stay hidden until their switch 4615 is clicked.
    EXPECT_FALSE(params.IsShown(4209));
    EXPECT_FALSE(params.IsShown(4546));
    EXPECT_FALSE(params.IsShown(4622));
    params.Button(4615)->click();
    for (int id : {4209, 4210, 4211, 4212, 4546, 4549, 4620, 4622, 4623})
        EXPECT_TRUE(params.IsShown(id)) << id;
    // The pen plotter: pen speed, split by width and length, the printer.
    EXPECT_TRUE(params.IsShown(4682));
    EXPECT_TRUE(params.IsShown(4566));
    EXPECT_TRUE(params.IsShown(4570));
    EXPECT_TRUE(params.IsShown(4591));
    EXPECT_FALSE(params.IsShown(4592));
    EXPECT_FALSE(params.IsShown(4656));
    params.Button(4655)->click();
    EXPECT_TRUE(params.IsShown(4656));
    // The output target changes from printer to folder, so the folder field 4592 takes the place
    // of the printer field 4591.
    params.Button(4589)->click();
    EXPECT_TRUE(params.IsShown(4592));
    EXPECT_FALSE(params.IsShown(4591));
    EXPECT_FALSE(params.IsShown(4575));
    params.Button(4573)->click();
    EXPECT_TRUE(params.IsShown(4575));
    EXPECT_FALSE(params.IsShown(4711));
    params.Button(4710)->click();
    EXPECT_TRUE(params.IsShown(4711));
    EXPECT_FALSE(params.IsShown(4712));
    // "FL" goes with the paper feed alone, "Запас" with "FL" alone.
    params.Button(4573)->click();
    EXPECT_FALSE(params.IsShown(4710));
    // 4711 follows the state of the 4710 switch, not its visibility: 4710 is hidden again with the
    // paper feed but is still on.
    EXPECT_TRUE(params.IsShown(4711));
    params.Button(4711)->click();
    EXPECT_TRUE(params.IsShown(4712));
    EXPECT_EQ(static_cast<QLabel*>(params.Control(4604))->text(), QStringLiteral("Тип: Плоттер HPGL перьевой"));

    // A kind without pen speed hides it.
    CICDeviceHPGL430 jet;
    CICDlgDeviceParams other(jet, nullptr);
    // Which controls appear depends on the device's class as well as on the switches.
    EXPECT_FALSE(other.IsShown(4682));
}

TEST_F(DeviceDialogsTest, ButtonsFillTheirFieldsAndOkStoresEverything)
{
    CICDeviceHPGL430 device;
    device.m_strName = QStringLiteral("DJ");
    CICDlgDeviceParams params(device, nullptr);
    // Position 1 in the printer list of the fixture, "Plotter".
    m_choice = 1;
    params.OnPrinter();
    EXPECT_EQ(params.Edit(4591)->text(), QStringLiteral("Plotter"));
    EXPECT_EQ(m_prompts.first(), QStringLiteral("Выберите принтер."));
    params.Button(4615)->click();
    params.OnCalibrate(0);
    // Compared by its first eight characters, since the field shows more digits of 1000 / 995.
    EXPECT_EQ(params.Edit(4209)->text().left(8), QStringLiteral("1.005025"));
    // Prepared before OnPort, which does not return until the port dialog is closed.
    AnswerNext<CICDlgPortParams>([](CICDlgPortParams& port) {
        EXPECT_EQ(port.Combo(1026)->currentText(), QStringLiteral("9600"));
        port.Combo(1026)->setCurrentText(QStringLiteral("19200"));
        port.Combo(1027)->setCurrentIndex(2);
        port.Combo(1028)->setCurrentText(QStringLiteral("7"));
        // Parity and stop bits are stored as the position in their lists, hence 2 for both below,
        // while speed and data bits are stored as the number shown.
        port.Combo(1029)->setCurrentIndex(2);
        port.CommandEdit()->setText(QStringLiteral("go"));
    });
    params.OnPort();
    // Dash lengths are typed in the device's unit, here centimetres, and stored in tenths of a
    // millimetre: 1 and 0.5 become 100 and 50.
    params.Edit(4656)->setText(QStringLiteral("1 0.5"));
    params.Button(4655)->click();
    params.Button(4760)->click();
    params.Button(4589)->click();
    params.accept();
    ASSERT_EQ(params.result(), QDialog::Accepted);
    EXPECT_EQ(device.m_strPrinter, QStringLiteral("Plotter"));
    EXPECT_NEAR(device.m_dX1, 1.005025, 1e-6);
    EXPECT_EQ(device.m_bSeparateCalibration, 1);
    EXPECT_EQ(device.m_nPortSpeed, 19200);
    EXPECT_EQ(device.m_nPortParity, 2);
    EXPECT_EQ(device.m_nPortDataBits, 7);
    EXPECT_EQ(device.m_nPortStopBits, 2);
    EXPECT_EQ(device.m_strPortCommand, QStringLiteral("go"));
    EXPECT_EQ(device.m_dash[0].GetLengths(), (std::vector<int32_t>{100, 50}));   // см
    EXPECT_EQ(device.m_bDash[0], 1);
    EXPECT_TRUE(device.HasOption(CICDevice::OptSmoothLines));
    // The click on 4589 above switched the target from the printer to a folder.
    EXPECT_EQ(device.m_nOutputTarget, CICDevice::TargetFolder);
}

TEST_F(DeviceDialogsTest, PrintParametersRefuseNegativeMarginsAndCalibrate)
{
    CICParamsCommon settings;
    settings.m_nPrintLeftMargin = 50;
    CICDlgPrtProp dialog;
    // The settings have to be attached before OnInitDialog, which fills the fields from them.
    dialog.m_pParams = &settings;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit(4004)->text(), QStringLiteral("50"));
    for (int id : {4209, 4616, 4620, 4622, 4546, 4597})
        EXPECT_TRUE(dialog.Control(id)->isHidden()) << id;
    static_cast<QCheckBox*>(dialog.Control(4615))->click();
    for (int id : {4209, 4616, 4620, 4622, 4546, 4597})
        EXPECT_FALSE(dialog.Control(id)->isHidden()) << id;

    dialog.Edit(4007)->setText(QStringLiteral("-1"));
    dialog.accept();
    EXPECT_EQ(Messages(), QStringList{"Поля не могут быть отрицательными!"});
    // The refused dialog has written nothing back, and its result is still QDialog's initial
    // Rejected, as accept did not close it.
    EXPECT_EQ(settings.m_nPrintBottomMargin, 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.Edit(4007)->setText(QStringLiteral("0"));
    // The argument picks the factor: 1 changes the second one, m_dX2, where 0 changed the first in
    // the device dialog.
    dialog.OnCalibrate(1);
    EXPECT_NEAR(dialog.m_dX2, 1.005025, 1e-6);
    static_cast<QCheckBox*>(dialog.Control(4001))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The new factor reaches the settings through accept; until then it is held in the dialog's
    // own field.
    EXPECT_NEAR(settings.m_dPrinterCalibrateX2, 1.005025, 1e-6);
    EXPECT_EQ(settings.m_nPrinterCalibrate, 1);
    EXPECT_EQ(settings.m_bPrintFrame, 1);
    EXPECT_EQ(settings.m_nPrintLeftMargin, 50);
}

TEST_F(DeviceDialogsTest, GroupPrintAndDigitizer)
{
    CICModel empty;
    // Starts with an entry the empty model cannot have, so the final check shows that accept
    // replaces the old selection instead of adding to it.
    std::vector<int> selection{7};
    CICGroupPrintDlg group;
    group.m_pModel = &empty;
    group.m_pSelection = &selection;
    group.SetText1(QStringLiteral("46"));
    group.OnInitDialog();
    EXPECT_EQ(group.List()->count(), 0);
    EXPECT_TRUE(group.SplitBox(0)->isHidden());
    group.SelectAll(true);
    group.accept();
    EXPECT_TRUE(selection.empty());
    // The text set before OnInitDialog reaches its field, which is found by its number as object
    // name.
    EXPECT_EQ(group.findChild<QLineEdit*>(QStringLiteral("4098"))->text(), QStringLiteral("46"));

    CICDlgDigitizerParams tablet;
    // Here the dialog's public fields carry the values both ways: they are set before Initialise
    // and read after accept.
    tablet.m_nWidth = 300;
    tablet.m_nHeight = 200;
    tablet.m_dInputScale = 1.0;
    tablet.m_dYCorrection = 1.0;
    tablet.Initialise();
    // 1 selects the vertical correction, which goes from 1.0 to 1.005025; the input scale must
    // still be 1.0 at the end.
    tablet.OnCalculate(1);
    EXPECT_NEAR(tablet.m_dYCorrection, 1.005025, 1e-6);
    tablet.Edit(1420)->setText(QStringLiteral("310"));
    tablet.accept();
    EXPECT_EQ(tablet.result(), QDialog::Accepted);
    EXPECT_EQ(tablet.m_nWidth, 310);
    EXPECT_EQ(tablet.m_dInputScale, 1.0);
}

} // namespace
