// The output commands of the running program: the sample skirt graded and
// sent to an HPGL device that writes a file (which hp2xx reads back onto
// the pieces' outlines), the device list and print parameter dialogs from
// the File menu, and the shell's dialogs behind the output dialogs.

#include "vuredaruzaz/tests/ui/shelltestkit.h"
#include "vuredaruzaz/tests/ui/folderdevice.h"

#include "model/tests/skirtscene.h"
#include "output/devicehpgl.h"
#include "output/devicekit.h"
#include "output/flow.h"
#include "geometry/drawparams.h"
#include "draft/detaldraft.h"
#include "output/tests/hp2xxcheck.h"
#include "output/ui/dlgdevice.h"
#include "output/ui/dlgprint.h"
#include "output/ui/outputpickers.h"
#include "settings/ui/proppage.h"
#include "views/ui/modelview.h"
#include "views/ui/viewsettings.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/outputcommands.h"
#include "vuredaruzaz/ui/settingsdlgs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>

#include <optional>

namespace {

using kvtest::Shown;
using kvtest::UseFolderDevice;

// Acts on the modal dialog of that class once it shows.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "the dialog did not show";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        act(*dialog);
    });
}

class OutputCommandsTest : public kvtest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_pickers = kv::CurrentOutputPickers();
        m_settings = kv::CurrentSettingsPickers();
        OutputCommands::Install(*m_app);
        // The print parameters save the settings file and the device
        // commands the device list: the next tests get both back as they
        // were.
        m_config = m_params->GetConfigFilePath();
        m_devices = CICDeviceKit::FilePath(CfgPath());
        m_savedConfig = Keep(m_config);
        m_savedDevices = Keep(m_devices);
    }
    void TearDown() override
    {
        PutBack(m_config, m_savedConfig);
        PutBack(m_devices, m_savedDevices);
        ShellTest::TearDown();
        kv::InstallOutputPickers(m_pickers);
        kv::InstallSettingsPickers(m_settings);
        CICViewSettings::Current().print = {};
    }
    QString CfgPath() const { return m_params->m_strCfgPath; }
    // A file's bytes, none when it is absent; and the file put back so.
    static std::optional<QByteArray> Keep(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    static void PutBack(const QString& path, const std::optional<QByteArray>& bytes)
    {
        QFile::remove(path);
        QFile file(path);
        if (bytes && file.open(QIODevice::WriteOnly))
            file.write(*bytes);
    }

    kv::OutputPickers m_pickers;
    kv::SettingsPickers m_settings;
    QString m_config;
    QString m_devices;
    std::optional<QByteArray> m_savedConfig;
    std::optional<QByteArray> m_savedDevices;
};

TEST_F(OutputCommandsTest, GradedSkirtGoesToAnHpglFileThatHp2xxDrawsOnTheOutlines)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    kv::test::FillGradedSet(doc->m_model.GetMainLadderon());
    ASSERT_TRUE(m_app->OnCommand(32813));
    ASSERT_EQ(doc->m_model.GetTrioCount(), 24) << Shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(m_app->OnCommand(32814));
    CICDocViews* views = m_app->ViewsOf(doc);
    ASSERT_EQ(views->ModelViews().size(), 1);
    CICModelView* model = views->ModelViews().first();
    // Every trio shown, as the trio choice of the model window gives them.
    for (int trio = 0; trio < doc->m_model.GetTrioCount(); ++trio)
        doc->m_model.GetTrio(trio)->m_bEnabled = 1;

    // One device of the list: the DesignJet writing into a folder, with
    // the head and tail files a first start puts in the program folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(m_params->m_strProgramPath).filePath(QStringLiteral("hp.head"))));
    QTemporaryDir out;
    UseFolderDevice(CfgPath(), out.path());

    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(m_app->OnCommand(OutputCommands::ID_PLOTTER_OUTPUT));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const QString name = model->GetCurrentName();
    const QString path = QDir(out.path()).filePath(name + QStringLiteral(".plt"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 5000);

    if (hp2xx::Program().isEmpty())
        GTEST_SKIP() << "hp2xx is not installed (scripts/setup installs it)";
    const hp2xx::Drawing drawing = hp2xx::Draw(path);
    ASSERT_TRUE(drawing.ran);
    EXPECT_EQ(drawing.exitCode, 0) << drawing.log.toStdString();
    EXPECT_TRUE(drawing.log.contains(QStringLiteral("Unexpected event(s):  0"))) << drawing.log.toStdString();
    // The outlines of the shown piece in every trio, from the lower left
    // corner of what the view records (hp2xx starts there).
    CICFlow probe;
    QString probeName;
    CICDrawParams fallback;
    model->ExportToFlow(&probe, model->GetPlotterDrawParams() ? model->GetPlotterDrawParams() : &fallback, probeName);
    CICDRect bounds;
    probe.GetBounds(bounds);
    std::vector<QPointF> shifted;
    for (int trio = 0; trio < doc->m_model.GetTrioCount(); ++trio)
        for (const CICModelViewSource::Piece& p : views->GetPieces(trio, name)) {
            const auto* draft = dynamic_cast<const CICDetalDraft*>(p.piece);
            const CICDetal* piece = p.detal != nullptr ? p.detal : draft != nullptr ? &draft->GetDetal() : nullptr;
            ASSERT_NE(piece, nullptr);
            for (const QPointF& q : hp2xx::OutlinePoints(*piece, p.placement))
                shifted.push_back((q - QPointF(bounds.left, bounds.bottom)) / 10.0);
        }
    ASSERT_GT(shifted.size(), 200u);
    // The segment-and-arc skirt of the output tests holds a tenth of a
    // millimetre; the sample's curved sides and allowances plot within 0.4.
    EXPECT_LT(hp2xx::WorstDistance(drawing.lines, shifted), 0.4);

    // The model window's group print is in the File menu; its dialog lists
    // the model's pieces, and Cancel prints nothing.
    QAction* group = m_app->MainFrame()->MenuCommand(int(ID_MODEL_PRINT_GROUP));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(), QStringLiteral("Печать гр&уппы лекал"));
    EXPECT_TRUE(m_app->CommandState(int(ID_MODEL_PRINT_GROUP)).enabled);
    QStringList pieces;
    WhenShown<CICGroupPrintDlg>([&](CICGroupPrintDlg& dialog) {
        for (int i = 0; i < dialog.List()->count(); ++i)
            pieces << dialog.List()->item(i)->text();
        dialog.reject();
    });
    group->trigger();
    EXPECT_EQ(pieces, (QStringList{"Перед", "Спинка"}));
}

// "Вывод на плоттер" of the model window from the tool bar: the close
// notches that the plotter's draw parameters remove are reported to the
// user in one message, at every output; without the removal nothing is.
TEST_F(OutputCommandsTest, PlottedModelReportsTheNotchesItRemoved)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    // One trio, quick to build: size 88, height 164, fullness 2.
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 1}, {I::maxSize, 1}, {I::minHeight, 2},
                                       {I::maxHeight, 2}, {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    ASSERT_TRUE(m_app->OnCommand(32813));
    ASSERT_EQ(doc->m_model.GetTrioCount(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(m_app->OnCommand(32814));
    CICModelView* model = m_app->ViewsOf(doc)->ModelViews().value(0);
    ASSERT_NE(model, nullptr);
    QTemporaryDir out;
    UseFolderDevice(CfgPath(), out.path());

    // Notches cut into the outline, and those nearer than 3 m removed.
    CICDrawParams* plotter = model->GetPlotterDrawParams();
    ASSERT_NE(plotter, nullptr);
    const CICDrawParams saved = *plotter;
    plotter->SetKindDrawn(7, true);
    plotter->SetNotchInContour(true);
    plotter->SetCloseNotchRemoval(true);
    plotter->m_dCloseNotchDistance = 30000;
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    QWidget* button = nullptr;
    for (QToolBar* bar : m_app->MainFrame()->findChildren<QToolBar*>())
        if (QWidget* w = bar->widgetForAction(m_app->MainFrame()->Action(OutputCommands::ID_PLOTTER_OUTPUT)))
            button = w;
    ASSERT_NE(button, nullptr);
    const QRegularExpression removed(QStringLiteral("^В детали номер 1 удалено [1-9][0-9]* близких надсечек$"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(removed.match(Shown().front()).hasMatch()) << Shown().front().toStdString();
        EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(model->GetCurrentName() + QStringLiteral(".plt"))));
    }
    plotter->SetCloseNotchRemoval(false);
    kv::CurrentRecordingService()->Clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    *plotter = saved;
}

TEST_F(OutputCommandsTest, DeviceListAndPrintParametersComeFromTheFileMenu)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CMainFrame* frame = m_app->MainFrame();
    QAction* devices = frame->MenuCommand(OutputCommands::ID_OUTPUT_DEVICES);
    QAction* print = frame->MenuCommand(OutputCommands::ID_PRINT_PARAMS);
    ASSERT_NE(devices, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(devices->text(), QStringLiteral("У&стройства вывода"));
    EXPECT_EQ(print->text(), QStringLiteral("Пара&метры печати"));
    EXPECT_TRUE(m_app->CommandState(OutputCommands::ID_OUTPUT_DEVICES).enabled);
    EXPECT_TRUE(m_app->CommandState(OutputCommands::ID_PRINT_PARAMS).enabled);
    EXPECT_TRUE(m_app->CommandState(OutputCommands::ID_PLOTTER_OUTPUT).enabled);
    // "Вывод на плоттер" is the main tool bar's button.
    EXPECT_NE(frame->Command(OutputCommands::ID_PLOTTER_OUTPUT), nullptr);

    // The list shows the default device; OK writes "flowout.cfg".
    const QString cfg = CICDeviceKit::FilePath(CfgPath());
    QFile::remove(cfg);
    QStringList listed;
    WhenShown<CICDlgDeviceKit>([&](CICDlgDeviceKit& dialog) {
        for (int i = 0; i < dialog.List()->count(); ++i)
            listed << dialog.List()->item(i)->text();
        dialog.accept();
    });
    devices->trigger();
    EXPECT_EQ(listed, QStringList{"Плоттер HP DesignJet 510"});
    EXPECT_TRUE(QFileInfo::exists(cfg));

    // A negative margin keeps the dialog; a good one is saved and printed.
    WhenShown<CICDlgPrtProp>([](CICDlgPrtProp& dialog) {
        dialog.Edit(4004)->setText(QStringLiteral("-1"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Edit(4004)->setText(QStringLiteral("150"));
        dialog.accept();
    });
    print->trigger();
    EXPECT_EQ(Shown(), QStringList{"Поля не могут быть отрицательными!"});
    EXPECT_EQ(m_params->m_nPrintLeftMargin, 150);
    EXPECT_EQ(CICViewSettings::Current().print.left, 150);
    CICParamsVuredaruzaz reread;
    reread.LoadFromRegistry();
    reread.LoadConfig();
    EXPECT_EQ(reread.m_nPrintLeftMargin, 150);
}

// A device list cut short lists the devices read whole, without a word; a
// settings folder that cannot be made is named in the message at OK and
// nothing is written, at the first and a second OK.
TEST_F(OutputCommandsTest, DamagedDeviceListAndAFolderThatCannotBeMade)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    QAction* devices = m_app->MainFrame()->MenuCommand(OutputCommands::ID_OUTPUT_DEVICES);
    ASSERT_NE(devices, nullptr);
    CICDeviceKit kit;
    kit.CreateDefaults();
    ASSERT_EQ(kit.m_devices.size(), 1u);
    const QString first = kit.m_devices[0]->m_strName;
    kit.m_devices.push_back(CICDeviceKit::CreateLike(*kit.m_devices[0]));
    kit.m_devices[1]->m_strName = QStringLiteral("Второй плоттер");
    kit.Save(CfgPath(), nullptr);
    const QString cfg = CICDeviceKit::FilePath(CfgPath());
    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 6));
    file.close();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        QStringList listed;
        WhenShown<CICDlgDeviceKit>([&](CICDlgDeviceKit& dialog) {
            for (int i = 0; i < dialog.List()->count(); ++i)
                listed << dialog.List()->item(i)->text();
            dialog.reject();
        });
        devices->trigger();
        EXPECT_EQ(listed, QStringList{first});
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    }

    const QString kept = m_params->m_strCfgPath;
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("нет/папки"));
    m_params->m_strCfgPath = folder;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        WhenShown<CICDlgDeviceKit>([](CICDlgDeviceKit& dialog) { dialog.accept(); });
        devices->trigger();
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Невозможно создать папку"))) << Shown()[0].toStdString();
        EXPECT_TRUE(Shown()[0].contains(QStringLiteral("папки"))) << Shown()[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    m_params->m_strCfgPath = kept;
}

TEST_F(OutputCommandsTest, ShellDialogsAnswerTheOutputDialogs)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    const kv::OutputPickers& pickers = kv::CurrentOutputPickers();
    ASSERT_TRUE(pickers.calibrate && pickers.units && pickers.choose);
    WhenShown<CDlgScale1to1Calibration>([](CDlgScale1to1Calibration& dialog) {
        dialog.ShouldEdit()->setText(QStringLiteral("1000"));
        dialog.MeasuredEdit()->setText(QStringLiteral("995"));
        dialog.accept();
    });
    double factor = 1.0;
    ASSERT_TRUE(pickers.calibrate(nullptr, factor));
    EXPECT_NEAR(factor, 1.005025, 1e-6);

    WhenShown<QDialog>([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        list->setCurrentRow(1);
        dialog.accept();
    });
    EXPECT_EQ(pickers.choose(nullptr, QStringLiteral("Выберите"), QString(), {"a", "b", "c"}), 1);

    // The tablet button of the settings opens the digitizer settings.
    const kv::SettingsPickers& settings = kv::CurrentSettingsPickers();
    ASSERT_TRUE(settings.digitizer);
    WhenShown<CICDlgDigitizerParams>([](CICDlgDigitizerParams& dialog) {
        EXPECT_EQ(dialog.Edit(1420)->text(), QStringLiteral("300"));
        dialog.Edit(1421)->setText(QStringLiteral("250"));
        dialog.accept();
    });
    int width = 300, height = 200;
    double scale = 1.0, y = 1.0;
    ASSERT_TRUE(settings.digitizer(width, height, scale, y));
    EXPECT_EQ(height, 250);
}

TEST_F(OutputCommandsTest, AnAbsentPortIsTheDevicesMessage)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    m_app->RunActive();
    CICDeviceKit kit;
    auto device = std::make_unique<CICDeviceHPGL430>();
    device->m_strName = QStringLiteral("Порт");
    device->m_nOutputTarget = CICDevice::TargetPort;
    device->m_strPort = QStringLiteral("/dev/kroveta-no-such-port");
    kit.m_devices.push_back(std::move(device));
    kit.Save(CfgPath(), nullptr);
    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(m_app->OnCommand(OutputCommands::ID_PLOTTER_OUTPUT));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Невозможно открыть порт \"/dev/kroveta-no-such-port\"")))
        << Shown()[0].toStdString();
}

// "Экспорт норм" on a model that is not built (here deleted after a
// build): the model is built first and the command runs again, with the
// pieces chosen in the group print dialog under its own title.
TEST_F(OutputCommandsTest, NormsExportBuildsAMissingModelThenChoosesItsPieces)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(m_app->OnCommand(32813));
    ASSERT_GT(doc->m_model.GetTrioCount(), 0) << Shown().join(QLatin1Char('\n')).toStdString();
    // What "Удалить модель" does to the model.
    doc->m_model.Clear();
    ASSERT_EQ(doc->m_model.GetTrioCount(), 0);

    QString title;
    QStringList pieces, captions;
    QList<bool> splitShown;
    // The model is built first, under its own progress window: the piece
    // choice is awaited.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<CICGroupPrintDlg*>(QApplication::activeModalWidget());
        if (shown == nullptr)
            return;
        poll.stop();
        CICGroupPrintDlg& dialog = *shown;
        title = dialog.windowTitle();
        for (int i = 0; i < dialog.List()->count(); ++i)
            pieces << dialog.List()->item(i)->text();
        for (const char* id : {"4098", "4099", "4100"})
            if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(id)))
                captions << edit->text();
        for (int i = 0; i < 3; ++i)
            splitShown << dialog.SplitBox(i)->isVisibleTo(&dialog);
        dialog.reject();
    });
    poll.start();
    m_app->ExecuteCommand(32967);
    poll.stop();
    EXPECT_GT(doc->m_model.GetTrioCount(), 0);
    EXPECT_EQ(title, QStringLiteral("Выберите лекала для вывода"));
    EXPECT_EQ(pieces, (QStringList{"Перед", "Спинка"}));
    const CICModelTrioDef& base = doc->m_model.GetBaseTrio();
    EXPECT_EQ(captions, (QStringList{base.GetValue(0), base.GetValue(1), base.GetValue(2)}));
    EXPECT_NE(captions.value(0), QStringLiteral("0"));
    EXPECT_EQ(splitShown, (QList<bool>{false, false, false}));
}

} // namespace
