// The operator masters of single piece rows: the bend taken from the bend
// line or point, the mark placed by clicks, the model import with its
// correspondence table from the file dialog.

#include "blocktestkit.h"

#include "masters/masterpiecesmall.h"
#include "settings/paramaccordance.h"

#include <QTemporaryDir>

namespace {

using kvtest::BlockFixture;

class PieceSmallTest : public BlockFixture
{
protected:
    enum : int { BEND = 1073, MARK = 1147, IMPORT = 1116 };

    // "Перед" and above it "Верх", sharing the line l1 from p1 to p2.
    void LoadTwoPieces()
    {
        kv::test::Rows rows = RectangleRows();
        rows.insert(rows.end(), {{POINT, "r0 - 400 600"},
                                 {POINT, "r1 - 0 600"},
                                 {SEGMENT, "m0 p2 r0"},
                                 {SEGMENT, "m1 r0 r1"},
                                 {SEGMENT, "m2 r1 p1"},
                                 {PIECE, "Верх p1 l1 p2 m0 r0 m1 r1 m2"},
                                 {POINT, "C - 200 150"}});
        Load(rows);
    }
};

TEST_F(PieceSmallTest, BendTakesThePieceFromItsLineOrPoint)
{
    LoadTwoPieces();
    interp.StartOperatorMaster(BEND);
    auto* master = Active<CICMasterOperatorDetalBendPoint>();
    ASSERT_NE(master, nullptr);
    // The piece is never asked.
    EXPECT_TRUE(master->GetOperandPrompt().startsWith(QStringLiteral("Укажите линию сгиба детали")));
    Enter(QStringLiteral("p0"));
    EXPECT_EQ(master->GetInputs(), (QStringList {QStringLiteral("Перед"), QStringLiteral("p0")}));
    // A second bend point off the border: the trial refuses it without a
    // word and the master waits for it again.
    EXPECT_EQ(Refusal(QStringLiteral("C")), QString());
    EXPECT_EQ(Active(), master);
    EXPECT_EQ(master->GetInputCount(), 2);
    const int line = alg.GetCurrentLine();
    EXPECT_EQ(Refusal(QStringLiteral("p2")), QString());
    EXPECT_EQ(Row(line), QStringLiteral("1073 Перед p0 p2"));

    // A line on two borders: the list chooses.
    interp.StartOperatorMaster(BEND);
    blockHost.listChoice = 1;
    const int next = alg.GetCurrentLine();
    Enter(QStringLiteral("l1"));
    ASSERT_EQ(blockHost.lists.size(), 1);
    EXPECT_EQ(blockHost.lists[0], QStringLiteral("Список деталей|Перед,Верх"));
    // A bend line is the whole row.
    EXPECT_EQ(Row(next), QStringLiteral("1073 Верх l1"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);

    // A point off every border.
    interp.StartOperatorMaster(BEND);
    EXPECT_TRUE(Refusal(QStringLiteral("C")).contains(QStringLiteral("Точка \"C\" не лежит на границе ни одной из деталей")));
    EXPECT_EQ(Active()->GetInputCount(), 0);
}

TEST_F(PieceSmallTest, MarkPositionRelativeToThePieceBox)
{
    LoadTwoPieces();
    interp.StartOperatorMaster(MARK);
    auto* master = Active<CICMasterOperatorGroupAnnotation>();
    ASSERT_NE(master, nullptr);
    for (const char* text : {"А", "0", "Перед", "X(400;300)", "Верх"})
        ASSERT_EQ(Refusal(QString::fromUtf8(text)), QString()) << text << master->GetInputs().join('|').toStdString();
    EXPECT_EQ(master->GetInputs().value(3), QStringLiteral("1.00:1.00"));
    // Typed as a click: read the same way.
    ASSERT_EQ(Refusal(QStringLiteral("P(200;450)")), QString());
    EXPECT_EQ(master->GetInputs().value(5), QStringLiteral("0.00:0.00"));
    const int line = alg.GetCurrentLine();
    // F10 completes.
    Active()->Complete();
    EXPECT_EQ(Row(line), QStringLiteral("1147 А 0 Перед 1.00:1.00 Верх 0.00:0.00"));
}

TEST_F(PieceSmallTest, ImportTableChosenInsideItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CICParamAccordance::SetFolderSource([&folder] { return folder.path(); });
    LoadTwoPieces();
    interp.StartOperatorMaster(IMPORT);
    auto* master = Active<CICMasterOperatorImportAlgModel>();
    ASSERT_NE(master, nullptr);
    for (const char* text : {"модель", "100"})
        ASSERT_EQ(Refusal(QString::fromUtf8(text)), QString()) << text << master->GetInputs().join('|').toStdString();
    ASSERT_EQ(master->GetInputCount(), 5);
    // A table from another folder is refused and asked again.
    blockHost.chosenFile = QStringLiteral("/tmp/elsewhere/Таблица.accord");
    EXPECT_TRUE(Refusal(QStringLiteral("0")).contains(QStringLiteral("должна лежать в папке")));
    EXPECT_EQ(master->GetInputCount(), 6);
    EXPECT_EQ(blockHost.fileDialogs.value(blockHost.fileDialogs.size() - 1), QStringLiteral("Название таблицы|accord"));
    // Cancel asks again too; inside the folder the row is written at once.
    blockHost.chosenFile.clear();
    const int line = alg.GetCurrentLine();
    blockHost.chosenFile = folder.path() + QStringLiteral("/Таблица.accord");
    master->StepBack();
    Enter(QStringLiteral("0"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(Row(line).startsWith(QStringLiteral("1116 модель 100 "))) << Row(line).toStdString();
    EXPECT_TRUE(Row(line).endsWith(QStringLiteral(" 0 Таблица"))) << Row(line).toStdString();
    CICParamAccordance::SetFolderSource(nullptr);
}

} // namespace
