// The windows of an algorithm in the program: the operator list beside the
// sheet tabs, arranged by the window-size ratio, a run bringing them up to
// date, the frames closing the document with the last one, the saved bar
// layout, the "Отрезок" master driven by clicks on the draft, and the
// sample a first start writes.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "masters/masterfactory.h"
#include "model/standardset.h"
#include "platform/profile.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "platform/paths.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/shellmasterhost.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <cmath>

namespace {

using namespace kvtest;

class WindowsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        PrepareLaterStart();
        m_params->m_dWindowSizeRatio = 1.5;
    }
    CVuredaruzazDoc* SegmentDocument()
    {
        CVuredaruzazDoc* doc = m_app->NewDocument();
        SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                   {1111, QStringLiteral("A - 0 0")},
                                   {1111, QStringLiteral("B - 100 0")},
                                   {0, QString()}});
        doc->m_algorithm.SetCurrentLine(0);
        return doc;
    }
    CChildFrame* FrameOf(CVuredaruzazDoc* doc, CChildFrame::Kind kind)
    {
        for (CChildFrame* frame : m_app->ViewsOf(doc)->Frames())
            if (frame->GetKind() == kind)
                return frame;
        return nullptr;
    }
};

TEST_F(WindowsTest, OperatorListBesideTheDraftAndTheLastFrameClosesTheDocument)
{
    ASSERT_EQ(m_app->InitInstance({}), 0);
    m_app->MainFrame()->resize(1200, 900);
    CVuredaruzazDoc* doc = SegmentDocument();
    CChildFrame* list = FrameOf(doc, CChildFrame::OperatorList);
    CChildFrame* tabs = FrameOf(doc, CChildFrame::Tabs);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(list->OperatorView(), nullptr);
    EXPECT_EQ(list->OperatorView()->GetDataSet(), &doc->m_algorithm);
    // The opened document's operator list is the active window.
    EXPECT_EQ(m_app->GetActiveFrame(), list);
    EXPECT_EQ(m_app->ShowDraftWindow(doc), tabs);
    EXPECT_EQ(m_app->Frames().size(), 2);

    // The draft takes r / (r + 1) of the width at the left.
    m_app->ArrangeWindows();
    const int W = m_app->MainFrame()->MdiArea()->viewport()->width();
    const int split = int(std::lround(W * 1.5 / 2.5));
    EXPECT_EQ(tabs->geometry().x(), 0);
    EXPECT_EQ(tabs->geometry().width(), split);
    EXPECT_EQ(list->geometry().x(), split + 1);
    EXPECT_EQ(list->geometry().width(), W - split - 5);
    EXPECT_EQ(list->geometry().y(), tabs->geometry().y());

    // Running shows the sheet as a tab and moves the list's cursor.
    m_app->RunActive();
    EXPECT_EQ(tabs->TabView()->GetTabCount(), 1);
    EXPECT_EQ(tabs->TabView()->GetTabBar()->tabText(0), QStringLiteral("Л"));
    EXPECT_EQ(list->OperatorView()->GetCursorRow(), doc->m_algorithm.GetCurrentLine());
    EXPECT_GT(doc->m_algorithm.GetCurrentLine(), 2);

    // Closing the draft keeps the document; closing its last frame closes it.
    EXPECT_EQ(doc->CloseViewFrames(QStringLiteral("CICTabView")), 1);
    EXPECT_EQ(m_app->Documents().size(), 1);
    EXPECT_EQ(doc->CloseViewFrames(QStringLiteral("CICModelView")), 0);
    // A changed algorithm is offered for saving; Cancel keeps it open.
    doc->SetModifiedFlag();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_FALSE(list->close());
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(61458, QStringLiteral("Алгоритм"))});
    EXPECT_EQ(m_app->Documents().size(), 1);
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    EXPECT_TRUE(list->close());
    EXPECT_TRUE(m_app->Documents().isEmpty());
    EXPECT_EQ(m_app->GetActiveDoc(), nullptr);
}

TEST_F(WindowsTest, SingleWindowSplitsOneFrame)
{
    // Stored, as the settings sheet stores it: the start reads the file.
    m_params->SetSingleWindow(1);
    ASSERT_TRUE(m_params->SaveConfig());
    ASSERT_EQ(m_app->InitInstance({}), 0);
    CVuredaruzazDoc* doc = SegmentDocument();
    ASSERT_EQ(m_app->Frames().size(), 1);
    CChildFrame* frame = m_app->Frames().front();
    EXPECT_EQ(frame->GetKind(), CChildFrame::Split);
    EXPECT_NE(frame->OperatorView(), nullptr);
    EXPECT_NE(frame->TabView(), nullptr);
    // The draft and operator window commands show the same frame.
    EXPECT_TRUE(m_app->OnCommand(32776));
    EXPECT_TRUE(m_app->OnCommand(32775));
    EXPECT_EQ(m_app->Frames().size(), 1);
    m_app->RunActive();
    EXPECT_EQ(frame->TabView()->GetTabCount(), 1);
    (void)doc;
}

TEST_F(WindowsTest, WindowCommandsAndBarLayout)
{
    ASSERT_EQ(m_app->InitInstance({}), 0);
    // Without a document the window commands report 61705.
    kv::CurrentRecordingService()->Clear();
    EXPECT_TRUE(m_app->OnCommand(32776));
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(61705)});
    CVuredaruzazDoc* doc = SegmentDocument();
    // A model without trios is built first (32920), one without pieces says so.
    kv::CurrentRecordingService()->Clear();
    int asked = 0;
    m_app->AddCommandHandler([&asked](int id) { return id == 32920 && ++asked > 0; });
    EXPECT_TRUE(m_app->OnCommand(32814));
    EXPECT_EQ(asked, 1);
    // New window: another frame of the active one's kind.
    const int frames = int(m_app->Frames().size());
    EXPECT_TRUE(m_app->OnCommand(57648));
    EXPECT_EQ(m_app->Frames().size(), frames + 1);
    EXPECT_EQ(m_app->GetActiveDoc(), doc);

    CMainFrame* frame = m_app->MainFrame();
    ASSERT_NE(frame->MenuCommand(57652), nullptr);
    ASSERT_NE(frame->MenuCommand(32877), nullptr);
    // The masters bar toggles; while a master runs the output bar stays.
    EXPECT_TRUE(m_app->OnCommand(32877));
    EXPECT_FALSE(frame->ToolBar(CMainFrame::IDR_MASTERS)->isVisible());
    m_app->RunActive();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(m_app->IsCommandEnabled(32820));
    m_app->OnCommand(32820);
    EXPECT_TRUE(frame->OutputBar()->isVisible());
    doc->m_interpreter.CancelMaster();

    // The layout is kept for the next start; a broken one is ignored.
    frame->SaveBarState();
    CMainFrame next;
    next.show();
    next.LoadBarState();
    EXPECT_FALSE(next.ToolBar(CMainFrame::IDR_MASTERS)->isVisible());
    EXPECT_TRUE(next.ToolBar(CMainFrame::IDR_MAINFRAME)->isVisible());
    kv::RegStore::SetValue(kv::RegHive::CurrentUser, kv::ProfileKeyPath() + QStringLiteral("\\Tool Bars"),
                           QStringLiteral("State"), kv::RegValue::FromBinary(QByteArray("broken")));
    CMainFrame third;
    third.show();
    third.LoadBarState();
    EXPECT_TRUE(third.ToolBar(CMainFrame::IDR_MASTERS)->isVisible());
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("WndOutputHeight"), -1),
              frame->OutputBar()->height());
}

// The segment master as a person drives it: the master starts, two clicks
// on the draft pick the two points, the row is written and run.
TEST_F(WindowsTest, SegmentMasterFromClicksOnTheDraft)
{
    ASSERT_EQ(m_app->InitInstance({}), 0);
    m_app->MainFrame()->resize(1200, 900);
    m_params->m_bSkipNameInMaster = 1;
    CVuredaruzazDoc* doc = SegmentDocument();
    m_app->RunActive();
    const int rows = doc->m_algorithm.GetNumRecords();
    const int line = doc->m_algorithm.GetCurrentLine();
    CICDraftView* view = FittedDraftView(doc);
    ASSERT_NE(view, nullptr);

    m_app->StartOperatorMaster(1002);
    ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите начало нового отрезка:"));
    EXPECT_TRUE(m_app->MainFrame()->IsPaneEnabled(1));
    // The points lie where the document's units put them.
    auto click = [view, doc](const char* name) {
        const auto* p = dynamic_cast<const CICGeomPoint*>(doc->m_draft.FindObject(QString::fromLatin1(name))->GetGeom());
        ASSERT_NE(p, nullptr);
        const QPointF at = view->WorldToClient(p->x, p->y);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    };
    click("A");
    ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
    click("B");

    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(m_app->MainFrame()->IsPaneEnabled(1));
    ASSERT_EQ(doc->m_algorithm.GetNumRecords(), rows + 1);
    EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(line), 1002);
    const QStringList operands = doc->m_algorithm.GetOperandAt(line).split(QLatin1Char(' '));
    ASSERT_EQ(operands.size(), 3);
    EXPECT_EQ(operands.mid(1), (QStringList{"A", "B"}));
    CICDraftObject* segment = doc->m_draft.FindObject(operands.front());
    ASSERT_NE(segment, nullptr);
    EXPECT_NE(dynamic_cast<const CICGeomSegment*>(segment->GetGeom()), nullptr);
    EXPECT_TRUE(m_app->MainFrame()->OutputBar()->GetLines().join(QLatin1Char('\n')).contains(operands.front()));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowsTest, FirstStartWritesTheSampleThatRuns)
{
    kv::DeleteProfileEntry(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"));
    const QString sample = AlgPath(CVuredaruzazApp::SampleFileName());
    QFile::remove(sample);
    // Nor the set an earlier run left.
    QFile::remove(QDir(QDir::fromNativeSeparators(m_params->m_strSizeSignPath))
                      .filePath(kv::StandardSetName() + QStringLiteral(".grd")));
    ASSERT_EQ(m_app->InitInstance({}), 0);
    ASSERT_TRUE(QFile::exists(sample));
    // Once only: a sample the user deleted stays deleted.
    QFile::remove(sample);
    EXPECT_FALSE(m_app->InstallSample());
    EXPECT_FALSE(QFile::exists(sample));
    kv::DeleteProfileEntry(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"));
    ASSERT_TRUE(m_app->InstallSample());

    CVuredaruzazDoc* doc = m_app->OpenDocument(sample);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_strAuthor, QStringLiteral("Иванова"));
    m_app->RunActive();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("Перед")), nullptr);
    EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("Спинка")), nullptr);
    // The sample grades by the standard set written beside it, in the
    // size-sign folder, and drafts in centimetres.
    EXPECT_EQ(doc->m_nUnitIndex, 2);
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    EXPECT_EQ(set.m_strName, kv::StandardSetName());
    const QString grd = QDir(QDir::fromNativeSeparators(m_params->m_strSizeSignPath))
                            .filePath(kv::StandardSetName() + QStringLiteral(".grd"));
    ASSERT_TRUE(QFile::exists(grd));
    ASSERT_EQ(set.LoadFromFile(1), 1);
    // Its author is the user who started, its description the tables'.
    EXPECT_EQ(set.GetLadderon().GetAuthor(), QStringLiteral("Иванова"));
    EXPECT_TRUE(set.GetLadderon().GetTable(0)->GetDescription().contains(QStringLiteral("164-88-96")));
    // A set the user already has is left as it is.
    QFile file(grd);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime written = QFileInfo(grd).lastModified();
    EXPECT_FALSE(m_app->InstallStandardSet());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(grd).lastModified(), written);
    file.close();
    // After an older first start, which wrote a sample without a set, the
    // set is added and the user's sample stays as it is.
    kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"), 1);
    ASSERT_TRUE(QFile::remove(grd));
    const QDateTime sampleWritten = QFileInfo(sample).lastModified();
    EXPECT_FALSE(m_app->InstallSample());
    EXPECT_TRUE(QFile::exists(grd));
    EXPECT_EQ(QFileInfo(sample).lastModified(), sampleWritten);
}

// Every start puts the dialogs' pictures that the picture folder lacks into
// it, so that a folder from an older install gets them too; a picture of
// the user's own under a shipped name stays. The dialogs then find them
// through the document's picture folder.
TEST_F(WindowsTest, StartFillsThePictureFolderWithoutOverwriting)
{
    QDir pictures(kv::LocalPath(m_params->m_strPicturePath));
    ASSERT_FALSE(pictures.path().isEmpty());
    ASSERT_TRUE(pictures.removeRecursively());
    ASSERT_TRUE(pictures.mkpath(QStringLiteral(".")));
    const QString own = pictures.filePath(QStringLiteral("angle3.bmp"));
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("own");
    file.close();

    ASSERT_EQ(m_app->InitInstance({}), 0);
    for (int k = 0; k < 26; ++k)
        EXPECT_TRUE(QFile::exists(pictures.filePath(QStringLiteral("angle%1.bmp").arg(k)))) << k;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(QFile::exists(pictures.filePath(QStringLiteral("MACRO%1.bmp").arg(i)))) << i;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("own"));
    file.close();
    ASSERT_TRUE(QFile::remove(pictures.filePath(QStringLiteral("MACRO4.bmp"))));
    EXPECT_TRUE(m_app->InstallPictures());
    EXPECT_TRUE(QFile::exists(pictures.filePath(QStringLiteral("MACRO4.bmp"))));

    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPictureFolder(), pictures.path() + QLatin1Char('/'));
    CDlgSeamAngles seams;
    seams.SetPictureFolder(doc->GetPictureFolder());
    EXPECT_FALSE(seams.Button(1148)->icon().isNull());
    EXPECT_FALSE(seams.Button(1173)->icon().isNull());
    EXPECT_TRUE(seams.Button(1173)->text().isEmpty());
    CICDlgMacros macros;
    macros.SetPictureFolder(doc->GetPictureFolder());
    EXPECT_FALSE(macros.Button(0)->icon().isNull());
    EXPECT_FALSE(macros.Button(10)->icon().isNull());
}

// Three documents, the first minimised: the two others share the free
// height in two rows, the minimised one comes below them at its own height.
TEST_F(WindowsTest, ArrangingPutsAMinimisedDocumentBelowTheOthers)
{
    ASSERT_EQ(m_app->InitInstance({}), 0);
    m_app->MainFrame()->resize(1200, 900);
    CVuredaruzazDoc* docs[3] = {SegmentDocument(), SegmentDocument(), SegmentDocument()};
    FrameOf(docs[0], CChildFrame::OperatorList)->showMinimized();
    FrameOf(docs[0], CChildFrame::Tabs)->showMinimized();
    const int minimisedHeight = FrameOf(docs[0], CChildFrame::Tabs)->height();
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(FrameOf(docs[2], CChildFrame::OperatorList));
    m_app->ArrangeWindows();
    const int H = m_app->MainFrame()->MdiArea()->viewport()->height();
    const int row = (H - minimisedHeight - 5) / 2;
    EXPECT_EQ(FrameOf(docs[1], CChildFrame::Tabs)->geometry().y(), 0);
    EXPECT_EQ(FrameOf(docs[1], CChildFrame::Tabs)->geometry().height(), row + 1);
    EXPECT_EQ(FrameOf(docs[2], CChildFrame::Tabs)->geometry().y(), row);
    EXPECT_EQ(FrameOf(docs[2], CChildFrame::OperatorList)->geometry().y(), row);
    EXPECT_EQ(FrameOf(docs[0], CChildFrame::Tabs)->geometry().y(), 2 * row);
    EXPECT_EQ(FrameOf(docs[0], CChildFrame::Tabs)->geometry().height(), minimisedHeight + 1);
}

// A frame's size hint is its title bar. Cascaded from the menu, the frames
// go from the back to the front a title lower each, all titles showing, the
// active one in front, and each frame still shows its view.
TEST_F(WindowsTest, CascadeLeavesEachWindowItsViewsAndTheActiveOneInFront)
{
    ASSERT_EQ(m_app->InitInstance({}), 0);
    m_app->MainFrame()->resize(1200, 900);
    m_app->MainFrame()->show();
    CVuredaruzazDoc* docs[2] = {SegmentDocument(), SegmentDocument()};
    QMdiArea* mdi = m_app->MainFrame()->MdiArea();
    const QRect area = mdi->viewport()->rect();
    for (CVuredaruzazDoc* front : {docs[1], docs[0], docs[0]}) {
        SCOPED_TRACE(front == docs[0] ? "the first document in front" : "the second document in front");
        mdi->setActiveSubWindow(FrameOf(front, CChildFrame::Tabs));
        m_app->MainFrame()->UpdateCommandStates();
        m_app->MainFrame()->MenuCommand(57650)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_app->GetActiveDoc(), front);
        const QList<QMdiSubWindow*> stacked = mdi->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(stacked.size(), 4);
        EXPECT_EQ(stacked.back(), FrameOf(front, CChildFrame::Tabs));
        int below = -1;
        for (QMdiSubWindow* window : stacked) {
            auto* frame = qobject_cast<CChildFrame*>(window);
            ASSERT_NE(frame, nullptr);
            EXPECT_GT(frame->y(), below);
            below = frame->y();
            EXPECT_TRUE(area.contains(frame->geometry())) << frame->x() << " " << frame->y();
            EXPECT_GE(frame->height(), area.height() / 2);
            EXPECT_GE(frame->width(), area.width() / 2);
            QWidget* view = frame->GetKind() == CChildFrame::Tabs ? static_cast<QWidget*>(frame->TabView())
                                                                  : static_cast<QWidget*>(frame->OperatorView());
            EXPECT_GE(view->height(), area.height() / 3);
        }
    }
}

} // namespace
