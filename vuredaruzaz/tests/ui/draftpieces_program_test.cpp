// The pieces of the sample skirt's draft in the running program: what a
// device gets of them from the draft window, and how the draft keeps its
// pieces and objects through steps, errors and a second run.

#include "shelltestkit.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/drawparams.h"
#include "output/devicehpgl.h"
#include "output/devicekit.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/outputcommands.h"

#include <QRegularExpression>
#include <QTest>
#include <QToolBar>

namespace {

using namespace kvtest;

class DraftPiecesProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        OutputCommands::Install(*m_app);
        m_devices = std::make_unique<KeptConfigFile>(CICDeviceKit::FilePath(m_params->m_strCfgPath));
    }
    void TearDown() override
    {
        m_devices.reset();
        SampleProgramTest::TearDown();
    }
    // The device list of one device: a DesignJet writing into the folder.
    void UseFolderDevice(const QString& folder) const
    {
        CICDeviceKit kit;
        auto device = std::make_unique<CICDeviceHPGL430>();
        device->m_strName = QStringLiteral("В папку");
        device->m_nOutputTarget = CICDevice::TargetFolder;
        device->m_strFolder = folder;
        kit.m_devices.push_back(std::move(device));
        kit.Save(m_params->m_strCfgPath, nullptr);
    }
    QWidget* ToolButton(int id) const { return ToolButtonOf(m_app->MainFrame(), id); }
    void Press(int key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), keys);
    }

    std::unique_ptr<KeptConfigFile> m_devices;
};

// "Вывод на плоттер" from the draft window with wide notches cut into the
// outline: the notch shapes reach the device, and when the device merges
// them with its curve step the report names the piece, the model and the
// size of the draft, at every output and after a step back.
TEST_F(DraftPiecesProgramTest, PlottedDraftCutsWideNotchesAndNamesThePieceInItsReport)
{
    QTemporaryDir out;
    UseFolderDevice(out.path());
    m_app->ShowDraftWindow(m_doc);
    CICDraftView* view = DraftViewOf(m_doc);
    ASSERT_NE(view, nullptr);
    CICDrawParams* plotter = view->GetPlotterDrawParams();
    ASSERT_NE(plotter, nullptr);
    const CICDrawParams saved = *plotter;
    plotter->SetKindDrawn(7, true);
    plotter->SetNotchInContour(true);
    plotter->m_cleave.m_bWideNotch = 1;
    plotter->m_cleave.m_dBaseWidth = 5;
    plotter->m_cleave.m_dEndWidth = 0;
    plotter->SetUniformCurveStep(true);
    plotter->m_dCurveStep = 2000;
    QWidget* button = ToolButton(OutputCommands::ID_PLOTTER_OUTPUT);
    ASSERT_NE(button, nullptr);
    const QRegularExpression line(QStringLiteral("^Модель\"Юбка\", деталь \"(Спинка|Перед)\" 88-164-2 искажена надсечка$"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2)
            Press(Qt::Key_F9);
        kv::CurrentRecordingService()->Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('|')).toStdString();
        const QStringList lines = Shown().front().split(QLatin1Char('\n'));
        QSet<QString> pieces;
        for (const QString& text : lines) {
            const QRegularExpressionMatch match = line.match(text);
            EXPECT_TRUE(match.hasMatch()) << text.toStdString();
            pieces.insert(match.captured(1));
        }
        EXPECT_EQ(pieces, (QSet<QString>{QStringLiteral("Спинка"), QStringLiteral("Перед")}));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("Юбка.plt"))));
    *plotter = saved;
}

} // namespace
