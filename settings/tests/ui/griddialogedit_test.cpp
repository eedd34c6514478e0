// What a grid dialog does when a cell's edit ends (the check, the save, the
// model's kit) reads the text just typed, Enter after Enter; an edit that
// Отмена ends is dropped.

#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/tests/ui/gridkeys.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/ui/dlggear.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kvtest;

class GridDialogEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kv::CurrentRecordingService()->Clear();
    }
    // The catalogue file's entries as "kind/code/name".
    QStringList Saved() const
    {
        CICGearKit kit;
        QStringList entries;
        if (LoadObjectFromFile(kit, GetGearCatalogueFilePath(m_dir.path())))
            for (int i = 0; i < kit.GetSize(); ++i)
                entries << kit.GetAt(i)->m_strKind + "/" + kit.GetAt(i)->m_strCode + "/" + kit.GetAt(i)->m_strName;
        return entries;
    }
    static QStringList Messages()
    {
        QStringList texts;
        for (const auto& shown : kv::CurrentRecordingService()->shown)
            texts << shown.text;
        kv::CurrentRecordingService()->Clear();
        return texts;
    }
    QTemporaryDir m_dir;
};

// The catalogue is checked and saved as each edit ends, with that edit in
// it: a new entry typed with Tab between its cells and Enter at the end, a
// duplicate code caught at its own Enter and cleared at the next; an edit
// that Отмена ends never reaches the file.
TEST_F(GridDialogEditTest, CatalogueChecksAndSavesTheEditJustEnded)
{
    using T = CICDataSetGearDictionary;
    {
        CICDlgGearDictionary dialog;
        dialog.m_strSizeSignPath = m_dir.path();
        CICDbGrid* grid = dialog.Grid();
        ShowActive(dialog, grid);
        Press(grid, Qt::Key_A, Qt::ControlModifier);
        TypeRow(grid, 0, T::colKind, {QStringLiteral("Pug"), QStringLiteral("A1"), QStringLiteral("Button")});
        EXPECT_EQ(Saved(), QStringList{"Pug/A1/Button"});
        EXPECT_EQ(Messages(), QStringList());

        Press(grid, Qt::Key_A, Qt::ControlModifier);
        ClickCell(grid, 1, T::colCode);
        Type(grid, QStringLiteral("A1"));
        Press(grid, Qt::Key_Return);
        EXPECT_EQ(Messages(), QStringList{kv::FormatStr(2254, 1, QStringLiteral("A1"), 2)});
        Retype(grid, 1, T::colCode, QStringLiteral("A2"));
        Press(grid, Qt::Key_Return);
        EXPECT_EQ(Messages(), QStringList());
        EXPECT_EQ(Saved(), (QStringList{"Pug/A1/Button", "/A2/"}));

        ClickCell(grid, 1, T::colInfo);
        Type(grid, QStringLiteral("Zip"));
        ASSERT_NE(grid->GetInPlaceControl(), nullptr);
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Saved(), (QStringList{"Pug/A1/Button", "/A2/"}));
    EXPECT_EQ(Messages(), QStringList());
}

// A cell being edited when the catalogue is cancelled (Отмена clicked, the
// window closed) keeps its text out of the record and out of the file: the
// file's bytes stay, and the catalogue opened again shows the old text,
// also the second time round. OK ends the same edit into the file.
TEST_F(GridDialogEditTest, CancelDropsTheCellBeingEdited)
{
    using T = CICDataSetGearDictionary;
    CICGearKit kit;
    auto gear = std::make_unique<CICGear>();
    gear->m_strKind = QStringLiteral("Пуговицы");
    gear->m_strCode = QStringLiteral("M-20");
    gear->m_strName = QStringLiteral("Пуговица");
    kit.Add(std::move(gear));
    SaveGearCatalogue(kit, m_dir.path());
    const QString path = GetGearCatalogueFilePath(m_dir.path());
    auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    enum Close { CancelButton, WindowClose, OkThenCancel };
    const struct
    {
        int field;
        Close close;
        const char* saved;
    } cases[] = {
        {T::colCode, CancelButton, "Пуговицы/M-20/Пуговица"},   {T::colInfo, CancelButton, "Пуговицы/M-20/Пуговица"},
        {T::colCode, WindowClose, "Пуговицы/M-20/Пуговица"},    {T::colCode, CancelButton, "Пуговицы/M-20/Пуговица"},
        {T::colCode, OkThenCancel, "Пуговицы/Z-55/Пуговица"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.field) + " " + std::to_string(int(c.close));
        CICDlgGearDictionary dialog;
        dialog.m_strSizeSignPath = m_dir.path();
        CICDbGrid* grid = dialog.Grid();
        ShowActive(dialog, grid);
        EXPECT_EQ(dialog.Table().GetField(c.field)->GetAsString(dialog.Table().GetRecordPtr(0)),
                  c.field == T::colCode ? QStringLiteral("M-20") : QStringLiteral("Пуговица"))
            << what;
        Retype(grid, 0, c.field, QStringLiteral("Z-55"));
        ASSERT_NE(grid->GetInPlaceControl(), nullptr) << what;
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QPushButton* cancel = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        if (c.close == CancelButton) {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (c.close == WindowClose) {
            dialog.close();
        } else {
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        EXPECT_FALSE(dialog.isVisible()) << what;
        QApplication::processEvents();
        EXPECT_EQ(Saved(), QStringList{QString::fromUtf8(c.saved)}) << what;
        if (c.close != OkThenCancel)
            EXPECT_EQ(bytes(), before) << what;
        EXPECT_EQ(Messages(), QStringList()) << what;
    }
}

// Ctrl+A gives a new row whose first editable cell (Тип, not the row
// number) takes what is typed next: kind, Tab, code, Tab, name, Enter land
// in their own cells, on an empty catalogue and on one with rows. The
// catalogue is wide enough for its columns: reaching the name scrolls
// nothing away.
TEST_F(GridDialogEditTest, CtrlATypesANewEntryFromItsKind)
{
    CICDlgGearDictionary dialog;
    dialog.m_strSizeSignPath = m_dir.path();
    CICDbGrid* grid = dialog.Grid();
    ShowActive(dialog, grid);
    QStringList saved;
    for (const char* code : {"M-20", "M-21"}) {
        Press(grid, Qt::Key_A, Qt::ControlModifier);
        Type(grid, QStringLiteral("Pug"));
        Press(grid, Qt::Key_Tab);
        Type(grid, QString::fromLatin1(code));
        Press(grid, Qt::Key_Tab);
        Type(grid, QStringLiteral("Button"));
        EXPECT_EQ(grid->GetScrollPos32(Qt::Horizontal), 0) << code;
        for (int column = 0; column < grid->GetColumnCount(); ++column) {
            QRect cell;
            EXPECT_TRUE(grid->GetCellRect(0, column, &cell) && cell.left() >= 0
                        && cell.right() < grid->viewport()->width())
                << code << " " << column;
        }
        Press(grid, Qt::Key_Return);
        saved << QStringLiteral("Pug/") + QString::fromLatin1(code) + QStringLiteral("/Button");
        EXPECT_EQ(Saved(), saved);
        EXPECT_EQ(Messages(), QStringList());
    }
}

// The model's accessories: each quantity typed reaches the kit at its Enter.
TEST_F(GridDialogEditTest, ModelKitTakesEachQuantityAtItsEnter)
{
    CICGearKit kit;
    auto info = std::make_unique<CICGearInfo>();
    info->m_strCode = QStringLiteral("A1");
    info->m_dQuantity = 1.0;
    kit.Add(std::move(info));
    CICDlgGearInfo dialog(&kit);
    CICDbGrid* grid = dialog.Grid();
    ShowActive(dialog, grid);
    for (const char* typed : {"3", "5"}) {
        Retype(grid, 0, CICDataSetGearInfo::colValue, QString::fromLatin1(typed));
        Press(grid, Qt::Key_Return);
        const auto* entry = dynamic_cast<const CICGearInfo*>(kit.GetAt(0));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_dQuantity, QString::fromLatin1(typed).toDouble());
    }
    EXPECT_EQ(Messages(), QStringList());
}

} // namespace
