// The document's settings in the running program on the sample: the units
// of "$Denomination" and of "Свойства" apply at once and are saved, F1
// opens the parameter sheet's own page, and "Свойства" shows the time the
// algorithm was created, also after it was saved.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "platform/filestatus.h"
#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "settings/ui/proppageinitalg.h"
#include "tabulon/grid/dbgrid.h"
#include "model/formulas.h"
#include "platform/strings.h"
#include "vuredaruzaz/ui/algpropsheet.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/apphelp.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace kvtest;

// Drives the settings dialogs through the main frame's menu commands. Such a command returns after
// its modal dialog has closed, so the answer to the dialog is queued in m_steps first and the
// results are checked right after the trigger.
class AlgSettingsProgramTest : public SampleProgramTest
{
protected:
    CMainFrame* Frame() const { return m_app->MainFrame(); }
    // The sheet's value of a variable typed over, then OK or Отмена.
    void SetVariable(const QString& name, const QString& value, bool ok)
    {
        m_steps->Answer<CICAlgoritthmPropSheet>([=](CICAlgoritthmPropSheet* sheet) {
            CICDbGrid* grid = sheet->Page()->Grid();
            // -1 stands for not found and is caught by the ASSERT_GE checks before the cell is
            // looked up.
            int row = -1, column = -1;
            // The name is looked for in every column of the rows below the header; the value
            // column is found by its caption in row 0.
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                for (int c = 0; c < grid->GetColumnCount(); ++c)
                    if (grid->GetItemText(r, c) == name)
                        row = r;
            for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c)
                if (grid->GetItemText(0, c) == QStringLiteral("Значение"))
                    column = c;
            ASSERT_GE(row, 0);
            ASSERT_GE(column, 0);
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            // One key event carrying the text starts the typing in the selected cell. The in-place
            // editor is fetched after it, and Ctrl+A then lets the full value replace whatever the
            // editor holds.
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, value, Qt::NoModifier);
            QWidget* editor = grid->GetInPlaceControl();
            ASSERT_NE(editor, nullptr);
            // The typing begun, the old text goes.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, value);
            // Ends the cell's edit before a dialog button is clicked, so that OK or Cancel decides
            // about a finished value.
            QTest::keyClick(editor, Qt::Key_Return);
            auto* buttons = sheet->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        Frame()->MenuCommand(32845)->trigger();
    }
    // Without an operator list window the title is empty, so a check for a unit in it fails
    // instead of using a null frame.
    QString ListTitle(CVuredaruzazDoc* doc) const
    {
        CChildFrame* frame = m_app->FindFrame(doc, CChildFrame::OperatorList);
        return frame != nullptr ? frame->windowTitle() : QString();
    }
    // The first point of the draft that lies off the origin: its place.
    QPointF PointPlace(const QString& name) const
    {
        // (-1, -1) means that the name is unknown or is not a point. It cannot be the starting
        // place of a point chosen by FarPoint, whose coordinates are both above 100.
        const CICDraftObject* object = m_doc->m_draft.FindObject(name);
        const auto* point = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return point != nullptr ? QPointF(point->x, point->y) : QPointF(-1, -1);
    }
    // Gives the name of the first point, in record order, with both coordinates above 100, or an
    // empty string. A change of units scales the draft, and a point at the origin would stay where
    // it is and show nothing.
    QString FarPoint() const
    {
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (const auto* point = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.GetObjectAt(row)->GetGeom()))
                if (point->x > 100 && point->y > 100)
                    return m_doc->m_draft.GetNameAt(row);
        return QString();
    }
};

// Millimetres for the sample in centimetres, by "$Denomination" 3 → 2 in
// the sheet (Отмена first keeps centimetres) or by "Свойства" →
// "Дополнительно": the title, the calculator, the size signs and the draft
// follow at once; Ctrl+S writes without asking 3084; reopened, the
// algorithm shows and draws what it showed before the save.
TEST_F(AlgSettingsProgramTest, OtherUnitsApplyAtOnceAndAreSaved)
{
    const QString path = m_doc->GetPathName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The sample's bytes serve twice: to prove that the save changed the file, and to restore it
    // before the second way.
    const QByteArray sample = file.readAll();
    file.close();
    // Both ways have to end with m_nUnitIndex at 1, because the loop below checks them alike. The
    // variable counts from one and the index from zero: typing 2 gives index 1.
    const std::function<void()> ways[] = {
        [this] {
            SetVariable(QStringLiteral("$Denomination"), QStringLiteral("2"), false);
            EXPECT_EQ(m_doc->m_nUnitIndex, 2);
            EXPECT_FALSE(m_doc->IsModified());
            SetVariable(QStringLiteral("$Denomination"), QStringLiteral("2"), true);
        },
        [this] {
            // Two dialogs are answered here, one inside the other. The first click opens the
            // further settings while this handler is still running, so the answer for them must
            // also be queued before the command is triggered; the second click accepts the outer
            // dialog after the inner one has closed.
            m_steps->Answer<CDlgDocPropertiesCreator>([](CDlgDocPropertiesCreator* properties) {
                QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("4654")), Qt::LeftButton);
                QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            });
            m_steps->Answer<CICDlgDocPropertiesCreatorAdd>([](CICDlgDocPropertiesCreatorAdd* more) {
                QAbstractButton* millimetres = more->UnitsGroup()->button(1);
                // Clicked near the left edge at half height, not at the centre: Qt's radio buttons
                // and check boxes react over their indicator and label, which may not reach the
                // middle of a wide widget.
                QTest::mouseClick(millimetres, Qt::LeftButton, Qt::NoModifier, QPoint(6, millimetres->height() / 2));
                QTest::mouseClick(more->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            });
            Frame()->MenuCommand(32921)->trigger();
        },
    };
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_TRUE(ListTitle(m_doc).contains(QStringLiteral("(см)"))) << ListTitle(m_doc).toStdString();
        const QString name = FarPoint();
        ASSERT_FALSE(name.isEmpty());
        const QPointF before = PointPlace(name);
        const QString signs = m_doc->m_formulas.GetText(0, CICFormulas::fldFormula);

        // Forgets earlier messages, so that Shown() lists just what the change of units and the
        // save bring up.
        kv::CurrentRecordingService()->Clear();
        ways[way]();
        EXPECT_EQ(m_doc->m_nUnitIndex, 1);
        EXPECT_TRUE(ListTitle(m_doc).contains(QStringLiteral("(мм)"))) << ListTitle(m_doc).toStdString();
        const QPointF after = PointPlace(name);
        EXPECT_NE(after, before);
        const QString signsAfter = m_doc->m_formulas.GetText(0, CICFormulas::fldFormula);
        // The same size in millimetres is ten times its number in centimetres: a text of 2.5 must
        // become 25. The tolerance allows for parsing the numbers from text.
        EXPECT_NEAR(kv::ParseDouble(signsAfter), 10 * kv::ParseDouble(signs), 1e-6) << signsAfter.toStdString();
        EXPECT_TRUE(m_doc->IsModified());
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();

        // Qt does not fire the shortcut of a disabled action or of a window that is not active, so
        // the command states are refreshed and the frame is activated before Ctrl+S.
        Frame()->UpdateCommandStates();
        QApplication::setActiveWindow(Frame());
        QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_FALSE(m_doc->IsModified());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), sample);
        file.close();

        // With no document left open, the next one must come from the file and not from memory.
        // The old m_doc is not to be used until it is assigned again.
        Frame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty()) << Shown().join('|').toStdString();
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        m_app->RunActive();
        m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        EXPECT_EQ(m_doc->m_nUnitIndex, 1);
        EXPECT_TRUE(ListTitle(m_doc).contains(QStringLiteral("(мм)"))) << ListTitle(m_doc).toStdString();
        EXPECT_EQ(m_doc->m_formulas.GetText(0, CICFormulas::fldFormula), signsAfter);
        EXPECT_EQ(PointPlace(name), after);

        // The sample as it was, for the other way.
        Frame()->MdiArea()->closeAllSubWindows();
        // WriteOnly truncates the file, so nothing of the saved version remains behind the
        // sample's bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample);
        file.close();
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        m_app->RunActive();
    }
}

// F1 in the sheet, on its grid, opens the sheet's page (the command's),
// not the settings page's own; twice the same.
TEST_F(AlgSettingsProgramTest, F1InTheSheetOpensItsOwnPage)
{
    // The service installed below owns this object. The bare pointer is kept to read the topics
    // and is valid until the previous service is put back at the end of the test.
    auto* help = new kv::RecordingHelpService;
    auto previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    AppHelp::Install(*m_app);
    m_steps->Answer<CICAlgoritthmPropSheet>([](CICAlgoritthmPropSheet* sheet) {
        CICDbGrid* grid = sheet->Page()->Grid();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), grid->GetFixedColumnCount(), &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        for (int i = 0; i < 2; ++i) {
            // The click may leave the focus on the grid or on a child of it, so the key goes to
            // whichever widget has it, as a user's would, and to the sheet if none has.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : sheet, Qt::Key_F1);
        }
        sheet->reject();
    });
    Frame()->MenuCommand(32845)->trigger();
    const unsigned want = AppHelp::TopicOf(CICAlgoritthmPropSheet::HELP_CONTEXT);
    // If the sheet's topic were 10014 too, the list compared next could not tell the two pages
    // apart.
    EXPECT_NE(want, 10014u);
    EXPECT_EQ(help->topics, (QList<unsigned>{want, want}));
    kv::InstallHelpService(std::move(previous));
}

// "Создан" in "Свойства" is the time the algorithm was created, kept by its
// file: after a change, Ctrl+S, a close and a reopen it is as before, and
// "Сохранен" the save's time.
TEST_F(AlgSettingsProgramTest, PropertiesShowTheCreationTimeAfterASave)
{
    const QString path = m_doc->GetPathName();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A fixed moment long past, 10 January 2008 21:20 UTC, so a creation time renewed by a
        // save would differ from it. The block closes the file before the program works with it.
        ASSERT_TRUE(kv::KeepCreatedSecs(file.handle(), 1200000000));
    }
    // Finds both times through their captions: a label's buddy is the field beside it. A caption
    // without such a field adds nothing, hence the check for two entries before they are indexed.
    const auto times = [this] {
        QStringList shown;
        m_steps->Answer<CDlgDocPropertiesCreator>([&shown](CDlgDocPropertiesCreator* properties) {
            for (const char* name : {"Создан", "Сохранен"})
                for (QLabel* label : properties->findChildren<QLabel*>())
                    if (label->text() == QString::fromUtf8(name))
                        if (auto* edit = qobject_cast<QLineEdit*>(label->buddy()))
                            shown << edit->text();
            QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        });
        Frame()->MenuCommand(32921)->trigger();
        return shown;
    };
    const QString created = QDateTime::fromSecsSinceEpoch(1200000000).toString(QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
    // The second pass saves a file that the program has itself written, so the time must survive
    // that rewriting as well.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        // Taken anew in each pass, because the document is closed and m_doc replaced at the end of
        // the previous one.
        CICAlgorithm& alg = m_doc->m_algorithm;
        alg.GotoRecord(1);
        alg.Edit();
        // A trailing space is enough to change the record, so that there is something to save.
        alg.SetOperand(alg.GetOperand() + QStringLiteral(" "));
        alg.Post();
        // Read before the save. Both this and the shown time are whole seconds, so a save within
        // the same second gives equal values and still passes.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        Frame()->UpdateCommandStates();
        QApplication::setActiveWindow(Frame());
        QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(m_doc->IsModified());
        Frame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        const QStringList shown = times();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], created);
        const QDateTime saved = QDateTime::fromString(shown[1], QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
        EXPECT_GE(saved.toSecsSinceEpoch(), before) << shown[1].toStdString();
    }
}

} // namespace
