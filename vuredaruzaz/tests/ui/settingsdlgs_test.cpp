/*
 * Drives the settings dialogs directly, without the program around them, and checks what reaches
 * the caller's data. Most dialogs here are given pointers to the caller's values, fill their
 * fields from them, and write back when accept succeeds; a refused accept or a reject leaves those
 * values alone. Messages are not answered by hand but counted and read in the recording service,
 * which outlives a single dialog, so a test clears it just before the step it measures. Tests that
 * press keys first wait for the window to be active, because the keys go to whichever widget has
 * the focus at that moment.
 */
#include "vuredaruzaz/ui/settingsdlgs.h"

#include "geometry/drawparams.h"
#include "model/ui/dlgdoublevalue.h"
#include "platform/messages.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SettingsDialogsTest, SeamCornersUnitsNumberAndSetChoice)
{
    // Up to 1173 the type in these checks is the button's id less 1148, so 1168 is type 20 and
    // 1173 is type 25. Button 1174 leaves that run: it gives 27, not 26, so the id cannot simply
    // be turned into the type by subtraction.
    CDlgSeamAngles seams;
    seams.SetPictureFolder(QStringLiteral("/no/such/folder/"));   // missing pictures: the type numbers
    EXPECT_TRUE(seams.Button(1148)->icon().isNull());
    EXPECT_EQ(seams.Button(1148)->text(), QStringLiteral("0"));
    EXPECT_EQ(seams.Button(1173)->text(), QStringLiteral("25"));
    QTemporaryDir pictures;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pictures.filePath(QStringLiteral("angle20.bmp")), "BMP"));
    // Setting the folder again redoes the buttons. It holds just angle20.bmp, so type 20 trades
    // its number for an icon while its neighbour, type 19, keeps the number. QTemporaryDir::path()
    // has no trailing slash, hence the one added.
    seams.SetPictureFolder(pictures.path() + QLatin1Char('/'));
    EXPECT_FALSE(seams.Button(1168)->icon().isNull());
    EXPECT_TRUE(seams.Button(1168)->text().isEmpty());
    EXPECT_EQ(seams.Button(1167)->text(), QStringLiteral("19"));
    // A click on a corner both picks the type and closes the dialog as accepted, with no separate
    // OK.
    seams.Button(1174)->click();
    EXPECT_EQ(seams.GetType(), 27);
    EXPECT_EQ(seams.result(), QDialog::Accepted);

    int units = 3;
    CICDlgUnits unitsDialog(&units);
    EXPECT_EQ(unitsDialog.Group()->checkedId(), 3);
    unitsDialog.Group()->button(5)->setChecked(true);
    unitsDialog.accept();
    EXPECT_EQ(units, 5);

    // Emptied here so that the single message counted below can come only from the refused text.
    kv::CurrentRecordingService()->Clear();
    CICDlgDoubleValue number({QStringLiteral("Припуск"), QStringLiteral("Величина")}, 2.5);
    EXPECT_EQ(number.windowTitle(), QStringLiteral("Припуск"));
    EXPECT_EQ(number.Edit()->text(), QStringLiteral("2.5"));
    // Text that is no number leaves the dialog unaccepted with one message, and the same dialog
    // can then be corrected and accepted.
    number.Edit()->setText(QStringLiteral("абв"));
    number.accept();
    EXPECT_NE(number.result(), QDialog::Accepted);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    number.Edit()->setText(QStringLiteral("7.25"));
    number.accept();
    EXPECT_DOUBLE_EQ(number.m_dValue, 7.25);

    QTemporaryDir dir;
    // The two sets differ in the case of their extension and both must be listed, without it; the
    // text file must not.
    for (const char* name : {"Женский.grd", "Мужской.GRD", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CDlgChoiseStandart choice;
    choice.Fill();   // no folder: an empty list
    EXPECT_EQ(choice.List()->count(), 0);
    choice.accept();   // OK without a selection does nothing
    EXPECT_NE(choice.result(), QDialog::Accepted);
    choice.m_strFolder = dir.path();
    choice.Fill();
    QStringList names;
    for (int i = 0; i < choice.List()->count(); ++i)
        names << choice.List()->item(i)->text();
    // The names are sorted before comparing, so the test does not depend on the order in which the
    // folder gives its files.
    names.sort();
    EXPECT_EQ(names, (QStringList {"Женский", "Мужской"}));
    choice.List()->setCurrentRow(names.indexOf(QStringLiteral("Женский")) >= 0 ? 0 : 1);
    choice.accept();
    EXPECT_EQ(choice.result(), QDialog::Accepted);
    // Compared with the selected item rather than a fixed name, since the list itself was not
    // sorted and row 0 may be either set.
    EXPECT_EQ(choice.m_strSetName, choice.List()->currentItem()->text());
}

// Three dialogs in turn on one vector: OK without a pick, a pick then Cancel, a pick then OK.
// Accepting alone does not count as a change; a colour has to differ.
TEST(SettingsDialogsTest, ColoursReportOnlyARealChange)
{
    // Colours hold red in the low byte, so 0x0000FF is red and 0x00FF00 green. Index 31, picked
    // below, is the last of the 32 entries.
    std::vector<uint32_t> colours(32, 0x00FF00);
    {
        CICDlgColors dialog(&colours);
        dialog.accept();
        EXPECT_FALSE(dialog.IsChanged());
    }
    {
        CICDlgColors dialog(&colours);
        const uint32_t red = 0x0000FF;
        dialog.PickColour(31, &red);
        dialog.reject();   // Cancel: nothing stored
        EXPECT_EQ(colours[31], 0x00FF00u);
    }
    CICDlgColors dialog(&colours);
    const uint32_t red = 0x0000FF;
    dialog.PickColour(31, &red);
    dialog.accept();
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(colours[31], 0x0000FFu);
}

// The additional drawing parameters on the given values, as the graphic
// page opens them.
void Initialise(CDlgAddGraphicParams& dialog, CICDrawParams& params, double& maxZoom, double& zoomStep)
{
    // The dialog keeps these addresses and writes through them on accept, so the caller's
    // variables must outlive it. They are set before Initialise, which fills the fields from them.
    dialog.m_pDrawParams = &params;
    dialog.m_pMaxZoom = &maxZoom;
    dialog.m_pZoomStep = &zoomStep;
    dialog.Initialise();
}

TEST(SettingsDialogsTest, DrawingParametersStoreLengthsInTenthsAndFlags)
{
    // Lengths are held at ten times the number shown: 20 appears as "2", and "1.5" typed is stored
    // as 15.
    CICDrawParams params;
    params.m_dCurveStep = 20;
    // Starting from no flags lets the check after OK demand exactly one. Box 4745 sets that flag,
    // while box 4508 goes to m_bBezier and must leave the flags untouched.
    params.m_dwFlags = 0;
    double maxZoom = 10, zoomStep = 1.1;
    CDlgAddGraphicParams dialog;
    Initialise(dialog, params, maxZoom, zoomStep);
    EXPECT_EQ(dialog.Edit(4372)->text(), QStringLiteral("2"));
    dialog.Edit(4372)->setText(QStringLiteral("1.5"));
    dialog.Box(4745)->setChecked(true);
    dialog.Box(4508)->setChecked(true);

    // Out of range: refused, nothing written.
    kv::CurrentRecordingService()->Clear();
    // One above the upper bound of 100. The valid "1.5" typed earlier must not be stored either:
    // the fields are written together or not at all, so the step stays 20.
    dialog.Edit(4381)->setText(QStringLiteral("101"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(params.m_dCurveStep, 20);
    // The bound itself is accepted, as is 2 for the zoom step, whose range ends there.
    dialog.Edit(4381)->setText(QStringLiteral("100"));
    dialog.Edit(2053)->setText(QStringLiteral("2"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(params.m_dCurveStep, 15);
    EXPECT_EQ(params.m_dwFlags, uint32_t(CICDrawParams::FLAG_NOTCH_IN_CONTOUR));
    EXPECT_EQ(params.m_bBezier, 1);
    EXPECT_DOUBLE_EQ(zoomStep, 2);

    // A second dialog on the same parameters shows the stored 15 as "1.5" again. Its zoom pointers
    // are left unset, which Initialise has to bear.
    CDlgAddGraphicParams again;
    again.m_pDrawParams = &params;
    again.Initialise();
    EXPECT_EQ(again.Edit(4372)->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(again.Box(4745)->isChecked());
}

// A number typed beyond its field's range is refused with that range, text
// that is no number with the plain request; the field keeps the focus with
// its text selected, so that the next keys replace it.
TEST(SettingsDialogsTest, DrawingParametersRefuseARangeWithItsBounds)
{
    CICDrawParams params;
    double maxZoom = 10, zoomStep = 1.1;
    CDlgAddGraphicParams dialog;
    Initialise(dialog, params, maxZoom, zoomStep);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    struct Case
    {
        int id;
        const char* typed;
        const char* shown;
    };
    // Each field reports its own bounds. Field 4381 comes twice, once with a number beyond its
    // range and once with text that is no number, to tell the two messages apart.
    const Case cases[] = {{4381, "150", "Введите число от 0 до 100."},
                          {4725, "-1", "Введите число от 0 до 100."},
                          {2052, "0.5", "Введите число от 1 до 10000."},
                          {2053, "2.5", "Введите число от 1 до 2."},
                          {4381, "abc", "Введите число."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The good text is put back at the end of each round, so that the next one has a single
        // bad field and its message cannot be about the previous one.
        const QString kept = dialog.Edit(c.id)->text();
        QLineEdit* edit = dialog.Edit(c.id);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
        kv::CurrentRecordingService()->Clear();
        // Enter in the field acts as OK: one message comes up and the dialog stays open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
        EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QString::fromUtf8(c.shown));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.typed));
        edit->setText(kept);
    }
    // Values refused in the fields, such as the zoom step of 2.5, never reached the caller's
    // variables.
    EXPECT_DOUBLE_EQ(maxZoom, 10);
    EXPECT_DOUBLE_EQ(zoomStep, 1.1);
}

// Ctrl+A pressed in a number being typed appends the next row at once:
// the row still without its pattern is checked by OK only.
TEST(SettingsDialogsTest, LineStylesAppendFromTheCellBeingTyped)
{
    std::vector<CICLineStyleNamed> styles;
    CICDlgLineStyles dialog(&styles);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    kv::CurrentRecordingService()->Clear();
    // The focused widget is looked up for each key, since the focus moves from the grid to the
    // cell's editor once typing starts.
    const auto press = [](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
    };
    press(Qt::Key_A, QString(), Qt::ControlModifier);
    press(Qt::Key_5, QStringLiteral("5"), Qt::NoModifier);
    ASSERT_NE(dialog.Grid()->GetInPlaceControl(), nullptr);
    // This one goes to the open editor, where a plain line edit would take it as "select all". It
    // has to store the 5 in record 0 and append record 1 instead.
    press(Qt::Key_A, QString(), Qt::ControlModifier);
    CICDataSetLineStyleDictionary& table = dialog.Table();
    ASSERT_EQ(table.GetNumRecords(), 2);
    EXPECT_EQ(table.GetField(CICDataSetLineStyleDictionary::colKind)->GetAsString(table.GetRecordPtr(0)),
              QStringLiteral("5"));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty());
    // Closed by reject, because OK would check the row that has no pattern.
    dialog.reject();
}

// Rows typed after Ctrl+A, keys back to back and then with short gaps: the
// second Ctrl+A leaves the new row in the pattern's column, the grid's last
// cell, where Tab carries the edit on with the caret after the text, so the
// keys after Tab follow the "3" typed before it instead of going ahead of it.
TEST(SettingsDialogsTest, LineStylesKeysTypedAfterAppendStayInTheirOrder)
{
    // The gap in milliseconds lets events run between keys; with 0 the next key follows at once,
    // so the order must hold without that help.
    for (const int gap : {0, 5}) {
        SCOPED_TRACE(gap);
        std::vector<CICLineStyleNamed> styles;
        CICDlgLineStyles dialog(&styles);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const auto press = [gap](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
            if (gap > 0)
                QTest::qWait(gap);
        };
        const auto typeRow = [&press](const QString& number, const QString& pattern) {
            press(Qt::Key_A, QString(), Qt::ControlModifier);
            // Characters are sent with an unknown key code, so the editor has only their text to
            // go by.
            for (const QChar c : number)
                press(Qt::Key_unknown, QString(c), Qt::NoModifier);
            press(Qt::Key_Tab, QString(), Qt::NoModifier);
            for (const QChar c : pattern)
                press(Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        typeRow(QStringLiteral("2"), QStringLiteral("20 5"));
        typeRow(QStringLiteral("3"), QStringLiteral("30 5"));
        // Enter ends the last cell's edit, so its text is in the table before it is read.
        press(Qt::Key_Return, QString(), Qt::NoModifier);
        CICDataSetLineStyleDictionary& table = dialog.Table();
        ASSERT_EQ(table.GetNumRecords(), 2);
        const auto cell = [&table](int record, int column) {
            return table.GetField(column)->GetAsString(table.GetRecordPtr(record));
        };
        EXPECT_EQ(cell(0, CICDataSetLineStyleDictionary::colKind), QStringLiteral("2"));
        EXPECT_EQ(cell(0, CICDataSetLineStyleDictionary::colCode), QStringLiteral("20 5"));
        // The second row's "3" lands in the pattern column, Tab keeps that edit open with the
        // caret at the end, and "30 5" follows it: "3" + "30 5" = "330 5".
        EXPECT_EQ(cell(1, CICDataSetLineStyleDictionary::colCode), QStringLiteral("330 5"));
        dialog.reject();
    }
}

TEST(SettingsDialogsTest, LineStylesDropRowsWithoutANumberAndKeepBadPatternsOpen)
{
    std::vector<CICLineStyleNamed> styles(2);
    styles[0].SetId(3);
    styles[0].SetLengths({50, 20});
    styles[1].SetId(7);
    styles[1].SetLengths({100, 20, 10, 20});
    CICDlgLineStyles dialog(&styles);
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Стили наметочных линий"));
    CICDataSetLineStyleDictionary& table = dialog.Table();
    ASSERT_EQ(table.GetNumRecords(), 2);

    // A new row without a pattern is refused with the table's message.
    dialog.AppendRecord();
    ASSERT_EQ(table.GetNumRecords(), 3);
    // A field is changed between Edit and Post on the current record, so the record is chosen
    // first.
    table.GotoRecord(2);
    table.Edit();
    table.GetField(CICDataSetLineStyleDictionary::colKind)->SetAsInteger(9);
    table.Post();
    kv::CurrentRecordingService()->Clear();
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    // The refused OK has not touched the caller's styles, although the table already holds three
    // rows.
    EXPECT_EQ(styles.size(), 2u);

    // Its number emptied, the row goes on OK with the first style's.
    table.GotoRecord(2);
    // The new row is deleted outright, which leaves record 0, its number cleared next, as the one
    // row for OK to drop without a message of refusal.
    table.Delete();
    table.GotoRecord(0);
    table.Edit();
    table.GetField(CICDataSetLineStyleDictionary::colKind)->Clear();
    table.Post();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Of the styles 3 and 7 the first lost its number, so 7 alone is left and moves to index 0.
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].GetId(), 7);
}

// In "Справочник стилей наметочных линий" row 1 marked with F6 and F8 and
// pasted with F12 on row 3: the block becomes the pasted row alone, so a
// second F12 pastes that one row again, not the three rows from 1 to 3.
TEST(SettingsDialogsTest, LineStylesBlockIsThePastedRowsAfterF12)
{
    std::vector<CICLineStyleNamed> styles(3);
    for (int i = 0; i < 3; ++i) {
        styles[size_t(i)].SetId(uint16_t(i + 1));
        styles[size_t(i)].SetLengths({10 * (i + 1), 5});
    }
    CICDlgLineStyles dialog(&styles);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CICDbGrid* grid = dialog.Grid();
    grid->setFocus();
    CICDataSetLineStyleDictionary& table = dialog.Table();
    // An ASSERT in this lambda leaves only the lambda, not the test. The 1 added to the record
    // steps over the header row, and column 1 is the number.
    const auto click = [grid](int record) {
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(record + 1, 1, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    const auto numbers = [&table] {
        QStringList list;
        for (int row = 0; row < table.GetNumRecords(); ++row)
            list << table.GetField(CICDataSetLineStyleDictionary::colKind)->GetAsString(table.GetRecordPtr(row));
        return list;
    };
    // F6 and F8 on the same row make a block of one row, record 0.
    click(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    click(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    // The paste goes in before the current record: the copied 1 lands at index 2 and pushes 3
    // down.
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "1", "3"}));
    // The bounds are record indexes counted from 0, both ends included, so (2, 2) is the pasted
    // row alone.
    EXPECT_EQ(std::make_pair(table.GetCopyRowStart(), table.GetCopyRowEnd()), std::make_pair(2, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "1", "1", "3"}));
    // The numbers alone cannot tell the two pasted rows apart, since both read 1; the bounds show
    // that the block is again the row at index 2.
    EXPECT_EQ(std::make_pair(table.GetCopyRowStart(), table.GetCopyRowEnd()), std::make_pair(2, 2));
    dialog.reject();
}

} // namespace
