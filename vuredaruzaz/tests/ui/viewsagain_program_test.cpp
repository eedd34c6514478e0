// The views and their dialogs used a second time: the open dialog's
// preview switched off and on again, the tablet frame of the sheets.

#include "shelltestkit.h"
#include "gradingsizes.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "views/dib.h"
#include "views/ui/dibstatic.h"
#include "views/ui/draftview.h"
#include "views/ui/previewfiledlg.h"
#include "views/ui/tabview.h"
#include "model/model.h"
#include "model/ui/dlgtrio.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace kvtest;

class ViewsAgainTest : public SampleProgramTest
{
};

// Файл → Открыть with a picture beside the sample: the picture shows when
// the file is chosen, goes when the preview is switched off, stays away
// when the file is chosen again then, and comes back when the preview is
// switched on again, twice.
TEST_F(ViewsAgainTest, OpenDialogsPreviewComesBackWhenSwitchedOnAgain)
{
    const QString sample = AlgPath(CVuredaruzazApp::SampleFileName());
    const QString picture = QFileInfo(sample).path() + QLatin1Char('/') + QFileInfo(sample).completeBaseName()
                          + QStringLiteral(".bmp");
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const auto shownColour = [](CPreviewFileDlg* dialog) -> QRgb {
        CDIBStatic* control = dialog->GetPictureControl();
        return control->IsValidDib() ? control->GetDib().CreateBitmap().pixel(0, 0) & 0xFFFFFF : 0x1000000;
    };
    bool met = false;
    m_steps->Answer<CPreviewFileDlg>([&](CPreviewFileDlg* dialog) {
        met = true;
        dialog->setDirectory(QFileInfo(sample).path());
        // A click on the file in the dialog's list.
        auto* model = dialog->findChild<QFileSystemModel*>();
        QAbstractItemView* list = nullptr;
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model() != nullptr && (view->objectName() == QStringLiteral("listView")
                                                                  || view->objectName() == QStringLiteral("treeView")))
                list = view;
        ASSERT_NE(model, nullptr);
        ASSERT_NE(list, nullptr);
        // The file as the list shows it, scrolled into view as a user would
        // (the folder holds more files than the list has room for).
        const auto fileCell = [&] {
            const QModelIndex index = model->index(sample);
            QModelIndex shown = index.isValid() && list->model() == model ? index : QModelIndex();
            if (!shown.isValid() && index.isValid()) {
                // The view shows the model through the dialog's sort proxy.
                for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex item = list->model()->index(row, 0, list->rootIndex());
                    if (item.data().toString() == QFileInfo(sample).fileName())
                        shown = item;
                }
            }
            if (!shown.isValid())
                return QRect();
            list->scrollTo(shown);
            const QRect cell = list->visualRect(shown);
            return list->viewport()->rect().contains(cell.center()) ? cell : QRect();
        };
        // While the folder is still being read the rows move under a click,
        // so the file is clicked again where it stands now, never so soon
        // that two clicks make a double-click.
        QElapsedTimer sinceClick;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (shownColour(dialog) == 0xFF0000)
                    return true;
                if (sinceClick.isValid() && sinceClick.elapsed() < 1500)
                    return false;
                const QRect cell = fileCell();
                if (cell.isValid()) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                    sinceClick.start();
                }
                return false;
            },
            30000));
        QCheckBox* preview = dialog->GetPreviewCheck();
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, QPoint(6, preview->height() / 2));
            EXPECT_FALSE(preview->isChecked());
            EXPECT_FALSE(dialog->GetPictureControl()->IsValidDib()) << round;
            // Chosen again with the preview off, the file shows no picture.
            const QRect cell = fileCell();
            ASSERT_TRUE(cell.isValid());
            const QModelIndex other = list->indexAt(cell.center()).siblingAtRow(
                list->indexAt(cell.center()).row() == 0 ? 1 : 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(other).center());
            QTest::qWait(600);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fileCell().center());
            QTest::qWait(100);
            EXPECT_EQ(dialog->selectedFiles().value(0), sample);
            EXPECT_FALSE(dialog->GetPictureControl()->IsValidDib()) << round;
            QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, QPoint(6, preview->height() / 2));
            EXPECT_TRUE(preview->isChecked());
            EXPECT_EQ(shownColour(dialog), QRgb(0xFF0000)) << round;
        }
        dialog->reject();
    });
    m_app->ExecuteCommand(57601);
    EXPECT_TRUE(met);
}

// "Ввод с планшета" over the sheets: the sheet's window fills the work
// area at the same scale and the bars go; Esc brings the bars back while the
// frame stays; a click on a fragment starts the tablet input, whose Esc
// ends it. The same again from a window of its normal size, and twice more
// from the window left maximised: the bars go each time.
TEST_F(ViewsAgainTest, TabletFrameFillsTheWorkAreaEachTime)
{
    CICDraftView* draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    CChildFrame* frame = nullptr;
    for (CChildFrame* f : m_app->ViewsOf(m_doc)->Frames())
        if (f->GetKind() == CChildFrame::Tabs)
            frame = f;
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = m_app->MainFrame();
    QMenuBar* menu = main->menuBar();
    const QList<QWidget*> bars = {main->ToolBar(CMainFrame::IDR_MAINFRAME), main->ToolBar(CMainFrame::IDR_MASTERS),
                                  main->OutputBar(), main->statusBar()};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(frame->isMaximized(), round >= 2);
        const QPoint centre(draft->ClientWidth() / 2, draft->ClientHeight() / 2);
        // Later the menu is opened with the keys where the tablet input
        // left them, on the input line.
        if (round == 0)
            QTest::mouseClick(draft, Qt::LeftButton, Qt::NoModifier, centre);
        ASSERT_EQ(m_app->GetActiveFrame(), frame);
        const double scale = draft->GetScale();
        ChooseInMenu(QStringLiteral("Масштаб"), QStringLiteral("Ввод с планшета"));
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(QApplication::focusWidget(), draft);
        EXPECT_FALSE(menu->isVisible());
        for (QWidget* bar : bars)
            EXPECT_FALSE(bar->isVisible()) << bar->metaObject()->className();
        EXPECT_DOUBLE_EQ(draft->GetScale(), scale);
        ASSERT_NE(draft->GetViewAction(), nullptr);
        // Esc: the bars again, the frame still there.
        QTest::keyClick(draft, Qt::Key_Escape);
        EXPECT_TRUE(menu->isVisible());
        ASSERT_NE(draft->GetViewAction(), nullptr);
        QTest::mouseMove(draft, centre);
        QTest::mouseClick(draft, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(draft->GetViewAction(), nullptr);
        EXPECT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(draft->m_bTabletMode, 1);
        QTest::keyClick(draft, Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(draft->m_bTabletMode, 0);
        EXPECT_TRUE(menu->isVisible());
        for (QWidget* bar : bars)
            EXPECT_TRUE(bar->isVisible()) << bar->metaObject()->className();
        if (round == 0)
            frame->showNormal();
    }
}

// Модель → Размножение чертежа over sizes 84 to 92: "Очистить" hides every
// object of the nest, and a click where a point was identifies nothing;
// "Показать все" shows it again and the same click names it. Twice.
TEST_F(ViewsAgainTest, GradingViewPicksOnlyWhatItShows)
{
    ChooseGradingOf84To92(*m_doc, *m_steps);
    ASSERT_TRUE(m_app->ExecuteCommand(32966));
    CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::Grading);
    ASSERT_NE(frame, nullptr);
    auto* grading = dynamic_cast<CICTabViewGradate*>(frame->TabView());
    ASSERT_NE(grading, nullptr);
    CICDraftView* view = grading->GetChild();
    frame->resize(900, 700);
    view->Fit();
    // A point of the nest, apart from the others.
    CICDraft* nest = m_doc->GetGradationDraft();
    ASSERT_NE(nest, nullptr);
    QString name;
    QPoint at;
    for (int row = nest->GetNumSerializableRecords(); row < nest->GetNumRecords() && name.isEmpty(); ++row) {
        CICDraftObject* object = nest->GetObjectAt(row);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        if (p == nullptr || !object->IsPoint())
            continue;
        const QPoint pixel = view->WorldToClient(p->x, p->y).toPoint();
        if (!QRect(0, 0, view->ClientWidth(), view->ClientHeight()).contains(pixel))
            continue;
        std::vector<CICDraftObject*> near{object};
        nest->CollectObjectsNear(*p, 30.0 / view->GetScale(), 0x41, view->GetShownSheet(), near);
        if (near.size() == 1) {
            name = object->GetName();
            at = pixel;
        }
    }
    ASSERT_FALSE(name.isEmpty());
    m_app->MainFrame()->SetIdentifyMode(true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(grading->GetBar()->GetCommandButton(ID_GRADATE_CLEAR), Qt::LeftButton);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(view->GetIdentifiedName(), QString());
        QTest::mouseClick(grading->GetBar()->GetCommandButton(ID_GRADATE_SHOW_ALL), Qt::LeftButton);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(view->GetIdentifiedName(), name);
        view->OnCommand(32803);   // "Перерисовать" clears the name shown
    }
    m_app->MainFrame()->SetIdentifyMode(false);
}

// A new document of two points at the same place and one apart, run, its
// sheets fitted in the main window shown.
class CoincidentPointsTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 200 200")},
                                     {1111, QStringLiteral("P1 - 100 100")},
                                     {1111, QStringLiteral("P2 - 100 100")},
                                     {1111, QStringLiteral("Q - 50 150")},
                                     {0, QString()}});
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        m_app->RunActive();
        m_draft = FittedDraftView(m_doc);
        ASSERT_NE(m_draft, nullptr);
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        NewDocumentShellTest::TearDown();
    }
    // A click on the place of a draft point.
    void ClickOn(const QString& name)
    {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->GetCurrentDraft()->FindObject(name)->GetGeom());
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(m_draft, Qt::LeftButton, Qt::NoModifier, m_draft->WorldToClient(p->x, p->y).toPoint());
    }

    CICDraftView* m_draft = nullptr;
    std::unique_ptr<ModalSteps> m_steps;
};

// Identification over two points at one place asks which of them is meant,
// in "Совпадающие объекты", and names the one chosen; Cancel names none. A
// point alone is named without the question. Each twice.
TEST_F(CoincidentPointsTest, IdentificationAsksWhichOfTheCoincidentObjects)
{
    m_app->MainFrame()->SetIdentifyMode(true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList offered;
        QString caption;
        m_steps->Answer<CICDlgStrListValue>([&](CICDlgStrListValue* dialog) {
            caption = dialog->windowTitle();
            for (int i = 0; i < dialog->List()->count(); ++i)
                offered << dialog->List()->item(i)->text();
            dialog->List()->setCurrentRow(int(offered.indexOf(QStringLiteral("P2"))));
            dialog->accept();
        });
        ClickOn(QStringLiteral("P1"));
        EXPECT_EQ(caption, QStringLiteral("Совпадающие объекты"));
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
        EXPECT_EQ(m_draft->GetIdentifiedName(), QStringLiteral("P2"));

        ClickOn(QStringLiteral("Q"));
        EXPECT_EQ(m_draft->GetIdentifiedName(), QStringLiteral("Q"));

        m_steps->Answer<CICDlgStrListValue>([](CICDlgStrListValue* dialog) { dialog->reject(); });
        ClickOn(QStringLiteral("P2"));
        EXPECT_EQ(m_draft->GetIdentifiedName(), QStringLiteral("Q"));
    }
    m_app->MainFrame()->SetIdentifyMode(false);
}

} // namespace
