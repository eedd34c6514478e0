// The accessory catalogue, its chooser and a model's accessories.

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/ui/dlggear.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void AddRow(CICDataSetGearDictionary& table, const char* kind, const char* code, const char* name)
{
    table.Append();
    table.GetField(CICDataSetGearDictionary::colKind)->SetAsString(QString::fromUtf8(kind));
    table.GetField(CICDataSetGearDictionary::colCode)->SetAsString(QString::fromUtf8(code));
    table.GetField(CICDataSetGearDictionary::colInfo)->SetAsString(QString::fromUtf8(name));
    table.Post();
}

TEST(GearDictionaryTable, CheckRecordsDropsEmptyRowsAndReportsCodes)
{
    const struct { std::vector<std::array<const char*, 2>> rows; QString message; int left; } cases[] = {
        {{{"A1", "Пуговица"}, {"A1", "Молния"}}, kv::FormatStr(2254, 1, QStringLiteral("A1"), 2), 2},
        {{{"", ""}, {"B", "x"}, {"", "Кнопка"}}, kv::FormatStr(2253, 2), 2},
        {{{"", ""}, {"B", "x"}, {"", ""}}, QString(), 1},
        {{{"a", "x"}, {"b", "y"}, {"A", "z"}}, QString(), 3},
    };
    for (const auto& c : cases) {
        CICDataSetGearDictionary table;
        table.CreateFields();
        for (const auto& row : c.rows)
            AddRow(table, "", row[0], row[1]);
        QString message;
        try {
            table.CheckRecords();
        } catch (const CICException& e) {
            message = e.GetErrorMessage();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(table.GetNumRecords(), c.left);
    }
}

// A chooser run that picks the one catalogue row it is given.
// The catalogue chooser that opens next gets one row, which is chosen by a
// double click.
void ChooseRow(const char* code, const char* name)
{
    AnswerNextDialog<CICDlgGearDictionary>([code, name](CICDlgGearDictionary& chooser) {
        AddRow(chooser.Table(), "k", code, name);
        chooser.OnDoubleClick(1);
    });
}

class GearDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kv::CurrentRecordingService()->Clear();
    }
    QString CataloguePath() const { return GetGearCatalogueFilePath(m_dir.path()); }
    // The dialog on the test's folder, shown and active, its grid focused.
    CICDbGrid* ShowWithGridFocused(CICDlgGearDictionary& dialog)
    {
        dialog.m_strSizeSignPath = m_dir.path();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        CICDbGrid* grid = dialog.Grid();
        grid->setFocus();
        QApplication::processEvents();
        return grid;
    }
    void WriteCatalogue()
    {
        CICGearKit kit;
        for (const auto& [code, name] : {std::pair{"A1", "Пуговица"}, std::pair{"Z9", "Молния"}}) {
            auto gear = std::make_unique<CICGear>();
            gear->m_strCode = QString::fromUtf8(code);
            gear->m_strName = QString::fromUtf8(name);
            gear->m_strKind = QStringLiteral("k");
            kit.Add(std::move(gear));
        }
        SaveGearCatalogue(kit, m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(GearDialogTest, EndingAnEditSavesTheCatalogueOnlyWhenTheCodesAreSound)
{
    CICDlgGearDictionary dialog;
    dialog.m_strSizeSignPath = m_dir.path();
    dialog.SetUpGrid();
    AddRow(dialog.Table(), "k", "A1", "one");
    AddRow(dialog.Table(), "k", "A1", "two");
    dialog.accept();
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, kv::FormatStr(2254, 1, QStringLiteral("A1"), 2));
    EXPECT_FALSE(QFile::exists(CataloguePath()));
    EXPECT_EQ(dialog.result(), 0);

    CICDataSetGearDictionary& table = dialog.Table();
    table.GotoRecord(1);
    table.Edit();
    table.GetField(CICDataSetGearDictionary::colCode)->SetAsString(QStringLiteral("A2"));
    table.Post();
    EXPECT_TRUE(dialog.EndCellEdit());
    CICGearKit kit;
    ASSERT_TRUE(LoadObjectFromFile(kit, CataloguePath()));
    ASSERT_EQ(kit.GetSize(), 2);
    EXPECT_EQ(kit.GetAt(1)->m_strCode, QStringLiteral("A2"));
}

// A click on a cell, the text typed as a user types it (to whatever has
// the focus: the grid, then its cell editor) and Enter.
void EditCell(CICDbGrid* grid, int row, int field, const QString& text)
{
    int column = 0;
    while (column < grid->GetColumnCount() && int(grid->GetColumnField(column)) != field)
        ++column;
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto focus = [grid] { return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : grid; };
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(focus(), Qt::Key_Return);
}

// A catalogue without its file opens empty; Ctrl+A gives it its first row,
// typed into the cells, and OK writes the file. Ctrl+I inserts at the
// current row once there is one; Ctrl+Y deletes while other rows are left.
TEST_F(GearDialogTest, AnEmptyCatalogueGetsItsFirstEntryFromTheKeys)
{
    CICDlgGearDictionary dialog;
    CICDbGrid* grid = ShowWithGridFocused(dialog);
    CICDataSetGearDictionary& table = dialog.Table();
    ASSERT_EQ(table.GetNumRecords(), 0);
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(table.GetNumRecords(), 0);
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(table.GetNumRecords(), 1);
    ASSERT_EQ(grid->GetRowCount(), 2);
    EditCell(grid, 1, CICDataSetGearDictionary::colKind, QStringLiteral("Пуговицы"));
    EditCell(grid, 1, CICDataSetGearDictionary::colCode, QStringLiteral("A1"));
    EditCell(grid, 1, CICDataSetGearDictionary::colInfo, QStringLiteral("Пуговица"));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty());
    CICGearKit kit;
    ASSERT_TRUE(LoadObjectFromFile(kit, CataloguePath()));
    ASSERT_EQ(kit.GetSize(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strKind, QStringLiteral("Пуговицы"));
    EXPECT_EQ(kit.GetAt(0)->m_strCode, QStringLiteral("A1"));
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Пуговица"));

    table.GotoRecord(0);
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(table.GetNumRecords(), 2);
    EXPECT_EQ(table.GetCurRecord(), 0);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(table.GetNumRecords(), 1);
    table.GotoRecord(0);
    EXPECT_EQ(table.GetField(CICDataSetGearDictionary::colCode)->GetAsString(table.GetRecordPtr(0)), QStringLiteral("A1"));
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(table.GetNumRecords(), 1);
}

// A catalogue file cut short is told each time the catalogue opens: the
// next edit would write the catalogue over it.
TEST_F(GearDialogTest, ACatalogueFileCutShortIsToldAtEachOpening)
{
    WriteCatalogue();
    QFile file(CataloguePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 3));
    file.close();
    for (int opening = 1; opening <= 2; ++opening) {
        kv::CurrentRecordingService()->Clear();
        CICDlgGearDictionary dialog;
        dialog.m_strSizeSignPath = m_dir.path();
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1) << opening;
    }
}

// A catalogue file cut short shows the entries read before the cut. Edits
// leave the file alone until OK, which writes those entries with the new
// one; the file then opens whole.
TEST_F(GearDialogTest, ACatalogueCutShortKeepsWhatWasReadThroughAnEdit)
{
    WriteCatalogue();
    QFile file(CataloguePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 3));
    const QByteArray cut = (file.seek(0), file.readAll());
    file.close();
    {
        CICDlgGearDictionary dialog;
        CICDbGrid* grid = ShowWithGridFocused(dialog);
        EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
        CICDataSetGearDictionary& table = dialog.Table();
        ASSERT_EQ(table.GetNumRecords(), 1);
        EXPECT_EQ(table.GetField(CICDataSetGearDictionary::colCode)->GetAsString(table.GetRecordPtr(0)),
                  QStringLiteral("A1"));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(table.GetNumRecords(), 2);
        EditCell(grid, 2, CICDataSetGearDictionary::colKind, QStringLiteral("k"));
        EditCell(grid, 2, CICDataSetGearDictionary::colCode, QStringLiteral("B2"));
        EditCell(grid, 2, CICDataSetGearDictionary::colInfo, QStringLiteral("Кнопка"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), cut);   // no edit wrote over it
        file.close();
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    kv::CurrentRecordingService()->Clear();
    CICGearKit kit;
    ASSERT_EQ(LoadGearCatalogue(kit, m_dir.path(), nullptr), 1);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty());
    ASSERT_EQ(kit.GetSize(), 2);
    EXPECT_EQ(kit.GetAt(0)->m_strCode, QStringLiteral("A1"));
    EXPECT_EQ(kit.GetAt(1)->m_strCode, QStringLiteral("B2"));
}

// The model's accessories: Ctrl+A chooses the new row from the catalogue.
TEST_F(GearDialogTest, ModelAccessoriesAppendTheChosenEntryOnCtrlA)
{
    CICGearKit kit;
    CICDlgGearInfo dialog(&kit);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.Grid()->setFocus();
    ChooseRow("Z9", "Молния");
    QTest::keyClick(dialog.Grid(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(dialog.Table().GetNumRecords(), 1);
    dialog.Table().GotoRecord(0);
    EXPECT_EQ(dialog.Table().GetField(CICDataSetGearInfo::colCode)->GetAsString(dialog.Table().GetRecordPtr(0)), QStringLiteral("Z9"));
}

TEST_F(GearDialogTest, DoubleClickInTheChooserFillsTheTarget)
{
    WriteCatalogue();
    CICGear target;
    CICDlgGearDictionary dialog(&target);
    dialog.m_strSizeSignPath = m_dir.path();
    dialog.m_bEditable = 0;
    dialog.SetUpGrid();
    EXPECT_EQ(dialog.Table().GetNumRecords(), 2);
    EXPECT_TRUE(dialog.Table().GetField(CICDataSetGearDictionary::colCode)->GetReadOnly());
    dialog.OnDoubleClick(0);   // the caption row does nothing
    EXPECT_EQ(dialog.result(), 0);
    dialog.OnDoubleClick(2);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(target.m_strCode, QStringLiteral("Z9"));
    EXPECT_EQ(target.m_strName, QStringLiteral("Молния"));
    EXPECT_EQ(target.m_strKind, QStringLiteral("k"));
}

TEST_F(GearDialogTest, ModelAccessoriesAppendOneChosenRowAndRebuildTheKit)
{
    CICGearKit kit;
    CICDlgGearInfo dialog(&kit);
    dialog.SetUpGrid();
    int runs = 0;
    AnswerNextDialog<CICDlgGearDictionary>([](CICDlgGearDictionary& chooser) { chooser.reject(); }, &runs);
    dialog.AppendRecord();
    EXPECT_EQ(dialog.Table().GetNumRecords(), 0);
    ChooseRow("A1", "Пуговица");
    dialog.AppendRecord();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(dialog.Table().GetNumRecords(), 1);
    CICDataSetGearInfo& table = dialog.Table();
    table.GotoRecord(0);
    table.Edit();
    table.GetField(CICDataSetGearInfo::colValue)->SetAsDouble(3.0);
    table.GetField(CICDataSetGearInfo::colMin1)->SetAsString(QStringLiteral("44"));
    table.Post();
    EXPECT_TRUE(dialog.EndCellEdit());
    ASSERT_EQ(kit.GetSize(), 1);
    const auto* info = dynamic_cast<const CICGearInfo*>(kit.GetAt(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetText(), QStringLiteral("A1   Пуговица 3"));
    EXPECT_EQ(info->m_arRanges.value(0), QStringLiteral("44"));
}

// In a cell being edited the row keys are the dialog's, not the cell
// editor's (select all, redo): each ends the edit first, so that the text
// typed so far ("B7" after the code Z9) stays in its own row, then Ctrl+A
// appends a row, Ctrl+I inserts one and Ctrl+Y deletes the row.
TEST_F(GearDialogTest, RowKeysInACellBeingEditedKeepTheTextInItsRow)
{
    const struct
    {
        Qt::Key key;
        QStringList codes;
    } keys[] = {
        {Qt::Key_A, {"A1", "Z9B7", ""}},
        {Qt::Key_I, {"A1", "", "Z9B7"}},
        {Qt::Key_Y, {"A1"}},
    };
    for (const auto& press : keys) {
        WriteCatalogue();
        CICDlgGearDictionary dialog;
        dialog.m_strSizeSignPath = m_dir.path();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        CICDbGrid* grid = dialog.Grid();
        int column = 0;
        while (column < grid->GetColumnCount() && int(grid->GetColumnField(column)) != CICDataSetGearDictionary::colCode)
            ++column;
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(2, column, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_B, QStringLiteral("B"), Qt::NoModifier);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_7, QStringLiteral("7"), Qt::NoModifier);
        QTest::keyClick(editor, press.key, Qt::ControlModifier);
        const std::string name = QKeySequence(Qt::CTRL | press.key).toString().toStdString();
        EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << name;
        CICDataSetGearDictionary& table = dialog.Table();
        QStringList codes;
        for (int row = 0; row < table.GetNumRecords(); ++row)
            codes << table.GetField(CICDataSetGearDictionary::colCode)->GetAsString(table.GetRecordPtr(row));
        EXPECT_EQ(codes, press.codes) << name;
        dialog.reject();
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty());
}

// Shown, the catalogue stands as high as the screen and its columns keep the
// width of their captions: the grid is narrower than the columns' own widths,
// and that is no reason to squeeze the row numbers away (it scrolls instead).
TEST_F(GearDialogTest, ShownCatalogueTakesTheScreenHeightAndKeepsEveryColumnReadable)
{
    WriteCatalogue();
    CICDlgGearDictionary dialog;
    dialog.m_strSizeSignPath = m_dir.path();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(20);
    // Not a strip: the catalogue and the model's accessories take the
    // screen's height.
    const int screenHeight = dialog.screen()->availableGeometry().height();
    EXPECT_GE(dialog.height(), screenHeight * 96 / 100);
    CICGearKit kit;
    CICDlgGearInfo accessories(&kit);
    accessories.show();
    EXPECT_GE(accessories.height(), screenHeight * 96 / 100);
    CICDbGrid* grid = dialog.Grid();
    ASSERT_EQ(grid->GetColumnCount(), 5);
    for (int column = 1; column < grid->GetColumnCount(); ++column)
        EXPECT_GE(grid->GetColumnWidth(column), grid->GetTextExtent(grid->GetItemText(0, column)).width())
            << grid->GetItemText(0, column).toStdString();
}

} // namespace
