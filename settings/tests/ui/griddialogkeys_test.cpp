// The keys of the grid dialogs on the settings' grid dialog base, as a user
// presses them at the grid: rows moved, commented, marked as a block and
// pasted; the catalogue written after a row key; the dispatcher's catalogue
// taking no rows.

#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/gridcommands.h"
#include "settings/tests/ui/gridkeys.h"
#include "settings/ui/dlggear.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kvtest;

using Info = CICDataSetGearInfo;

QStringList Codes(CICDataSet& table, int column)
{
    QStringList codes;
    for (int row = 0; row < table.GetNumRecords(); ++row)
        codes << table.GetField(column)->GetAsString(table.GetRecordPtr(row));
    return codes;
}

// A grid dialog over a table of three rows "1", "2", "3", shown and active.
class GridKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        CICRowClipboard::Release();
        m_table.CreateFields();
        for (const char* code : {"1", "2", "3"}) {
            m_table.Append();
            m_table.GetField(Info::colCode)->SetAsString(QString::fromLatin1(code));
            m_table.Post();
        }
        m_dialog.SetDataSet(&m_table);
        ShowActive(m_dialog, m_dialog.Grid());
    }
    void TearDown() override
    {
        m_dialog.reject();
        CICRowClipboard::Release();
    }
    // The row made current by a click on its code.
    void Current(int record) { ClickCell(m_dialog.Grid(), record, Info::colCode); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Press(m_dialog.Grid(), key, modifiers); }
    std::pair<int, int> Block() const { return {m_table.GetCopyRowStart(), m_table.GetCopyRowEnd()}; }

    Info m_table;
    CDlgGrid m_dialog;
};

// Ctrl+D and Ctrl+U move the current row, Alt+R comments it and takes the
// comment back; each twice over.
TEST_F(GridKeysTest, RowsMoveAndTakeCommentsByTheirKeys)
{
    Current(0);
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Codes(m_table, Info::colCode), (QStringList{"2", "1", "3"}));
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Codes(m_table, Info::colCode), (QStringList{"2", "3", "1"}));
    Key(Qt::Key_U, Qt::ControlModifier);
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Codes(m_table, Info::colCode), (QStringList{"1", "2", "3"}));
    Current(1);
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(m_table.GetIsComment(1));
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_FALSE(m_table.GetIsComment(1));
}

// F6 and F8 on row 1 mark it; F12 on row 3 pastes it there and the block
// becomes the pasted row alone, so a second F12 pastes one row again, not
// the rows between.
TEST_F(GridKeysTest, PastedRowsBecomeTheBlock)
{
    Current(0);
    Key(Qt::Key_F6);
    Key(Qt::Key_F8);
    EXPECT_EQ(Block(), std::make_pair(0, 0));
    Current(2);
    Key(Qt::Key_F12);
    EXPECT_EQ(Codes(m_table, Info::colCode), (QStringList{"1", "2", "1", "3"}));
    EXPECT_EQ(Block(), std::make_pair(2, 2));
    EXPECT_EQ(m_table.GetCurRecord(), 2);
    Key(Qt::Key_F12);
    EXPECT_EQ(Codes(m_table, Info::colCode), (QStringList{"1", "2", "1", "1", "3"}));
    EXPECT_EQ(Block(), std::make_pair(2, 2));
}

class CatalogueKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kv::CurrentRecordingService()->Clear();
        CICGearKit kit;
        for (const char* code : {"A1", "B2", "C3"}) {
            auto gear = std::make_unique<CICGear>();
            gear->m_strCode = QString::fromLatin1(code);
            gear->m_strName = QStringLiteral("n");
            kit.Add(std::move(gear));
        }
        SaveGearCatalogue(kit, m_dir.path());
    }
    QStringList Saved() const
    {
        CICGearKit kit;
        QStringList codes;
        if (LoadObjectFromFile(kit, GetGearCatalogueFilePath(m_dir.path())))
            for (int i = 0; i < kit.GetSize(); ++i)
                codes << kit.GetAt(i)->m_strCode;
        return codes;
    }
    QTemporaryDir m_dir;
};

// A row deleted with Ctrl+Y is written at once: the catalogue left with
// Escape opens without it, a second deletion the same.
TEST_F(CatalogueKeysTest, RowDeletedByItsKeyIsWrittenAtOnce)
{
    for (const QStringList& left : {QStringList{"A1", "C3"}, QStringList{"A1"}}) {
        CICDlgGearDictionary dialog;
        dialog.m_strSizeSignPath = m_dir.path();
        ShowActive(dialog, dialog.Grid());
        ClickCell(dialog.Grid(), 1, CICDataSetGearDictionary::colCode);
        Press(dialog.Grid(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Saved(), left);
        Press(dialog.Grid(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// A catalogue that cannot be edited (the dispatcher's) takes no new row by
// Ctrl+A or Ctrl+I and loses none by Ctrl+Y or F12.
TEST_F(CatalogueKeysTest, CatalogueThatCannotBeEditedTakesNoRows)
{
    CICDlgGearDictionary dialog;
    dialog.m_strSizeSignPath = m_dir.path();
    dialog.m_bEditable = 0;
    ShowActive(dialog, dialog.Grid());
    CICDataSetGearDictionary& table = dialog.Table();
    ClickCell(dialog.Grid(), 1, CICDataSetGearDictionary::colCode);
    Press(dialog.Grid(), Qt::Key_F6);
    Press(dialog.Grid(), Qt::Key_F8);
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_A, Qt::ControlModifier}, std::pair{Qt::Key_I, Qt::ControlModifier},
                                         std::pair{Qt::Key_Y, Qt::ControlModifier}, std::pair{Qt::Key_F12, Qt::NoModifier},
                                         std::pair{Qt::Key_D, Qt::ControlModifier}}) {
        Press(dialog.Grid(), key, modifiers);
        EXPECT_EQ(Codes(table, CICDataSetGearDictionary::colCode), (QStringList{"A1", "B2", "C3"}))
            << QKeySequence(key | modifiers).toString().toStdString();
    }
    dialog.reject();
    EXPECT_EQ(Saved(), (QStringList{"A1", "B2", "C3"}));
}

} // namespace
