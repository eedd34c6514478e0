// The accessory catalogue, its chooser and a model's accessories.

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/ui/dlggear.h"
#include "tabulon/field.h"

#include <QFile>
#include <QTemporaryDir>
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

class GearDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kv::CurrentRecordingService()->Clear();
    }
    QString CataloguePath() const { return GetGearCatalogueFilePath(m_dir.path()); }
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
    auto old = CICDlgGearInfo::ChooserRunner();
    int runs = 0;
    CICDlgGearInfo::ChooserRunner() = [&runs](CICDlgGearDictionary&) {
        ++runs;
        return int(QDialog::Rejected);
    };
    dialog.AppendRecord();
    EXPECT_EQ(dialog.Table().GetNumRecords(), 0);
    CICDlgGearInfo::ChooserRunner() = [](CICDlgGearDictionary& chooser) {
        chooser.m_strSizeSignPath.clear();
        chooser.SetUpGrid();
        AddRow(chooser.Table(), "k", "A1", "Пуговица");
        chooser.OnDoubleClick(1);
        return chooser.result();
    };
    dialog.AppendRecord();
    CICDlgGearInfo::ChooserRunner() = old;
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

} // namespace
