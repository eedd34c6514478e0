// The block masters that move pieces: transfer by mouse or typed offset,
// transfer with a seam allowance, the automatic transfer onto a packed new
// sheet and the reverse of a "Приложить" row.

#include "blocktestkit.h"

#include "geometry/units.h"
#include "masters/masterexception.h"
#include "masters/mastertransfer.h"
#include "platform/strings.h"

#include <cmath>

namespace {

using kvtest::BlockFixture;

// Drives the transfer masters as a user would. Each test loads a small draft, starts one master
// through the interpreter and feeds it text with Enter, where piece names, typed offsets and
// simulated mouse events all arrive as strings. Between inputs it checks the master's own state
// and the host's records; Refusal gives the message for an input the master must reject. The
// algorithm rows appear only when the master ends, so Write brackets the closing inputs and
// returns the rows they added. The fixture's draft, algorithm, interpreter and host are shared by
// these steps, so the order of inputs within a test matters.
class TransferTest : public BlockFixture
{
protected:
    // Returns the rows by which the algorithm grew while the inputs were entered. The last input
    // has to end the master, otherwise there is no finished block to read; pieces entered before
    // the call still show up in the result.
    QStringList Write(const QStringList& inputs)
    {
        // Position and row count are both taken before the first input, because writing the block
        // changes the count and may move the current line.
        const int line = alg.GetCurrentLine();
        const int rows = alg.GetNumRecords();
        for (const QString& text : inputs)
            Enter(text);
        return Rows(line, alg.GetNumRecords() - rows);
    }
    // Gives the draft the pieces "Перед" (the rectangle) and "Спинка" (the triangle), both on the
    // sheet "Л".
    void LoadTwoPieces()
    {
        kv::test::Rows rows = RectangleRows();
        AddTriangle(rows);
        Load(rows);
    }
    // A value in the draft's unit as the transfer writes it.
    QString Unit(double value)
    {
        double factor = 1.0;
        int decimals = 0;
        // The denomination is a double counted from one and the unit index starts at zero, so it
        // is rounded first and then lowered: 1.0 gives index 0. Dividing by the factor turns
        // internal units into the draft's unit.
        GetUnitInfo(int(std::lround(draft.GetDenomination())) - 1, &factor, nullptr, &decimals);
        return kv::Sprintf(QStringLiteral("%.*f"), decimals, value / factor);
    }
    void ExpectNoErrors() { EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString(); }
};

TEST_F(TransferTest, ClickPutsTheCentreOfThePieceAtTheClick)
{
    LoadTwoPieces();
    interp.StartMasterCopyDetals();
    auto* master = Active<CICMasterOperatorMultipleCopyDetals>();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(blockHost.prompt.startsWith(QStringLiteral("Укажите деталь, которую надо скопировать")), true);
    Enter(QStringLiteral("Перед"));
    EXPECT_EQ(master->GetPickMode(), 16);
    // The outline is dragged from the centre of the view.
    EXPECT_EQ(blockHost.pointerCentred, 1);
    const size_t temps = master->GetTempObjects().size();
    EXPECT_EQ(temps, 8u);   // four border lines twice
    // Mouse moves drag the outline and are no inputs.
    blockHost.draftMessages.clear();
    Enter(QStringLiteral("V(700;400)"));
    EXPECT_EQ(master->GetInputCount(), 1);
    // One message for each of the eight temporary lines; the list was emptied just before, so
    // these come from the mouse move alone.
    EXPECT_EQ(blockHost.draftMessages.size(), 8u);
    EXPECT_EQ(blockHost.draftMessages.front(), (std::vector<int> {1038, 0, -5}));
    // The extent 400 by 300: its centre goes to the click.
    Enter(QStringLiteral("L(1000;500)"));
    // A piece and its offset are two separate inputs, so one finished transfer counts as 2.
    EXPECT_EQ(master->GetInputCount(), 2);
    // The offset is the click less the centre of the extent: 1000 - 200 = 800 across and 500 - 150
    // = 350 up.
    EXPECT_EQ(master->GetOffsetsX(), QStringList {Unit(800)});
    EXPECT_EQ(master->GetOffsetsY(), QStringList {Unit(350)});
    // The same piece again is refused.
    EXPECT_TRUE(Refusal(QStringLiteral("Перед")).contains(QStringLiteral("Деталь \"Перед\" уже перенесена на новое место.")));
    EXPECT_EQ(master->GetInputCount(), 2);
    // A refused piece starts no new drag, so the pointer is not centred again; it is centred a
    // second time only when "Спинка" is accepted below.
    EXPECT_EQ(blockHost.pointerCentred, 1);
    EXPECT_TRUE(Refusal(QStringLiteral("p0")).contains(QStringLiteral("Объект \"p0\" не является деталью.")));
    // A single number is the horizontal offset and the vertical one becomes 0, hence the row
    // ending " 100 0". The empty input ends the master.
    const QStringList rows = Write({QStringLiteral("Спинка"), QStringLiteral("100"), QString()});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("# Перенос деталей Начало"));
    // The suffix for the names of the copied objects is generated, so it is read from the row
    // (fourth field, index 3) instead of being spelled out here.
    const QString a = rows[1].section(QLatin1Char(' '), 3, 3);
    EXPECT_EQ(rows[1], QStringLiteral("1051 Перед Перед ") + a + QLatin1Char(' ') + Unit(800) + QLatin1Char(' ') + Unit(350));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1051 Спинка Спинка ")));
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(" 100 0")));
    // Each of the two pieces gets its own suffix, which keeps the names of their copied objects
    // apart.
    EXPECT_NE(rows[2].section(QLatin1Char(' '), 3, 3), a);
    EXPECT_EQ(rows[3], QStringLiteral("# Перенос деталей Конец"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(blockHost.pointerCentred, 2);
}

TEST_F(TransferTest, SheetPickAndStepBack)
{
    LoadTwoPieces();
    interp.StartMasterCopyDetals();
    auto* master = Active<CICMasterOperatorMultipleCopyDetals>();
    ASSERT_NE(master, nullptr);
    Enter(QStringLiteral("Спинка"));
    Enter(QStringLiteral("V(10;10)"));
    // Mouse moves add nothing: one step back takes the piece back.
    master->StepBack();
    // Had the mouse move been stored as an input, the step back would have removed only that and
    // left the piece in place.
    EXPECT_EQ(master->GetInputCount(), 0);
    EXPECT_TRUE(master->GetPieces().isEmpty());
    EXPECT_TRUE(master->GetTempObjects().empty());
    Enter(QStringLiteral("Спинка"));
    // A typed pair is "x:y", and each half may be negative.
    Enter(QStringLiteral("50:-20"));
    // The sheet gives the piece not yet taken, with the sheet's offsets.
    Enter(QStringLiteral("Л"));
    // "Спинка" already has its offset, so naming the sheet adds only "Перед"; the next offset then
    // applies to what the sheet added.
    EXPECT_EQ(master->GetPieces(), (QStringList {QStringLiteral("Спинка"), QStringLiteral("Перед")}));
    Enter(QStringLiteral("30"));
    EXPECT_EQ(master->GetOffsetsX(), (QStringList {QStringLiteral("50"), QStringLiteral("30")}));
    EXPECT_EQ(master->GetOffsetsY(), (QStringList {QStringLiteral("-20"), QStringLiteral("0")}));
    EXPECT_TRUE(Refusal(QStringLiteral("Л")).contains(QStringLiteral("Все детали листа \"Л\" уже скопированы.")));
    // A whole pair goes back at once.
    master->StepBack();
    // Four inputs were held, as the refused sheet name did not count. The step back drops the
    // offset together with the sheet pick before it, leaving 2.
    EXPECT_EQ(master->GetInputCount(), 2);
    EXPECT_EQ(master->GetPieces(), QStringList {QStringLiteral("Спинка")});
    // A bad typed offset is refused.
    Enter(QStringLiteral("Перед"));
    EXPECT_FALSE(Refusal(QStringLiteral("1+*")).isEmpty());
    // The refused offset leaves "Перед" chosen and still waiting for a valid one: the two inputs
    // of the first pair plus the piece.
    EXPECT_EQ(master->GetInputCount(), 3);
}

// The inputs come in a fixed order: the allowance, the text to look for in a piece name, its
// replacement, then pieces and offsets. Replacing "ед" by "ЕД" turns "Перед" into "ПерЕД".
TEST_F(TransferTest, AllowanceRenamesAndAddsSeam)
{
    LoadTwoPieces();
    interp.StartMasterCDA();
    auto* master = Active<CICMasterOperatorMultipleCDA>();
    ASSERT_NE(master, nullptr);
    Enter(QStringLiteral("10"));
    EXPECT_EQ(blockHost.typed, QStringLiteral("_"));
    Enter(QStringLiteral("ед"));
    Enter(QStringLiteral("ЕД"));
    // The first three answers are plain text with nothing to drag, so the pointer is centred only
    // once a piece is chosen.
    EXPECT_EQ(blockHost.pointerCentred, 0);
    Enter(QStringLiteral("Перед"));
    EXPECT_EQ(blockHost.pointerCentred, 1);
    EXPECT_FALSE(master->IsComplete());
    const QStringList rows = Write({QStringLiteral("100:0"), QString()});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("# Перенос деталей с припуском  Начало"));
    // The copy and seam rows separate their items by two blanks, as the
    // comment rows do.
    const QString a = rows[1].section(QStringLiteral("  "), 2, 2);
    EXPECT_EQ(rows[1], QStringLiteral("1051 ПерЕД  Перед  ") + a + QStringLiteral("  100  0"));
    const QString e = rows[2].section(QStringLiteral("  "), 1, 1);
    // The seam row names the new piece and runs from the copied point p0 back to the same point
    // with the allowance 10. The copied point is called p0 plus the suffix of the copy row, so the
    // seam depends on the row above it.
    EXPECT_EQ(rows[2], QStringLiteral("1063 ПерЕД  ") + e + QStringLiteral("  0  p0") + a + QStringLiteral("  10  p0") + a);
    EXPECT_EQ(rows[3], QStringLiteral("# Перенос деталей с припуском  Конец"));
    ExpectNoErrors();
    // The rows were also run, not just written: the renamed piece exists in the draft.
    EXPECT_NE(draft.FindObject(QStringLiteral("ПерЕД")), nullptr);

    // Allowance "0": renamed, no seam.
    interp.StartMasterCDA();
    const QStringList plain = Write({QStringLiteral("0"), QStringLiteral("Спин"), QStringLiteral("Рук"),
                                     QStringLiteral("Спинка"), QStringLiteral("0:300"), QString()});
    // Two comment rows and the copy row; a seam row would make it four. "Спин" becomes "Рук", so
    // "Спинка" turns into "Рукка".
    ASSERT_EQ(plain.size(), 3);
    EXPECT_TRUE(plain[1].startsWith(QStringLiteral("1051 Рукка  Спинка  ")));
    EXPECT_TRUE(plain[1].endsWith(QStringLiteral("  0  300")));
}

TEST_F(TransferTest, AutomaticTransferPacksThePiecesOnANewSheet)
{
    kv::test::Rows rows = RectangleRows();
    AddTriangle(rows);
    // A third piece, 200 wide and 100 high, lies well above the others, so the packing has pieces
    // of different heights to place.
    rows.insert(rows.end(), {{POINT, "q0 - 0 1000"},
                             {POINT, "q1 - 0 1100"},
                             {POINT, "q2 - 200 1000"},
                             {SEGMENT, "u0 q0 q1"},
                             {SEGMENT, "u1 q1 q2"},
                             {SEGMENT, "u2 q2 q0"},
                             {PIECE, "Рукав q0 u0 q1 u1 q2 u2"}});
    Load(rows);
    interp.StartAutoCopyDetal();
    auto* master = Active<CICMasterOperatorMultipleAutoCopyDetal>();
    ASSERT_NE(master, nullptr);
    Enter(QStringLiteral("Л2"));
    EXPECT_EQ(blockHost.typed, QStringLiteral("Л"));
    Enter(QStringLiteral("Л"));
    EXPECT_EQ(master->GetSelection(), (std::vector<int> {1, 1, 1}));
    // The rectangle sets this value: it is 300 high, while "Рукав" reaches only 100.
    EXPECT_DOUBLE_EQ(master->GetTallestHeight(), 300.0);
    // The height of the tallest piece is not enough; a hair above it is.
    double factor = 1.0;
    GetUnitInfo(int(std::lround(draft.GetDenomination())) - 1, &factor, nullptr, nullptr);
    // The height is typed in the draft's unit while the limit is held in internal units, hence the
    // division. Ten significant digits keep 300 and 300.0001 distinct after it.
    const QString refusal = Refusal(kv::Sprintf(QStringLiteral("%.10g"), 300 / factor));
    EXPECT_TRUE(refusal.contains(QStringLiteral("Заданная высота нового листа \"Л2\""))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("чем высота детали \"Перед\"")));
    EXPECT_EQ(master->GetInputCount(), 2);
    Enter(kv::Sprintf(QStringLiteral("%.10g"), 300.0001 / factor));
    Enter(QStringLiteral("0"));
    // These three marks are taken right before the last answer, because that answer both ends the
    // master and writes the block.
    const int line = alg.GetCurrentLine();
    const int before = alg.GetNumRecords();
    const size_t steps = blockHost.commands.size();
    // Moving: the template is answered with "-" at once.
    Enter(QStringLiteral("0"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    const QStringList block = Rows(line, alg.GetNumRecords() - before);
    // Two comment rows, the row of the new sheet and one row for each of the three pieces.
    ASSERT_EQ(block.size(), 6);
    EXPECT_EQ(block[0], QStringLiteral("# Автоматический перенос деталей Начало"));
    EXPECT_TRUE(block[1].startsWith(QStringLiteral("1000 Л2 ")));
    for (int i = 2; i < 5; ++i) {
        const QStringList parts = block[i].split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 6) << block[i].toStdString();
        // Moved pieces keep their names, so the new name equals the source name. The loop checks
        // only what holds for any piece, so it does not depend on the order in which they were
        // packed.
        EXPECT_EQ(parts[1], parts[2]);
        EXPECT_TRUE(parts[4].endsWith(QStringLiteral(":0")) && parts[5].endsWith(QStringLiteral(":0")));
    }
    EXPECT_EQ(block[5], QStringLiteral("# Автоматический перенос деталей Конец"));
    EXPECT_EQ(std::count(blockHost.commands.begin() + long(steps), blockHost.commands.end(), 32771u), 6);
}

TEST_F(TransferTest, ReverseAttachChecksWhereTheObjectsCameFrom)
{
    Load({{SHEET, "Л 2000 2000"},
          {POINT, "A - 0 0"},
          {POINT, "B - 100 0"},
          {POINT, "C - 10 10"},
          {SEGMENT, "s A C"},
          {1162, "A(-;10) B(-;10) С_КОПИЕЙ(к) ПРЯМО C s"},
          {POINT, "D - 300 300"}});
    // The master is asked about "Cк" and "sк", which exist only if the "Приложить" row ran without
    // errors.
    ExpectNoErrors();
    interp.StartMasterAttachAgo();
    auto* master = Active<CICMasterOperatorMultipleAttachAgo>();
    ASSERT_NE(master, nullptr);
    // A point made by row 2 (one-based) is no "Приложить" result.
    const QString refused = Refusal(QStringLiteral("A"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Точка или линия \"A\" создана оператором № 2, который не является"))) << refused.toStdString();
    EXPECT_TRUE(Refusal(QStringLiteral("нет")).contains(QStringLiteral("Точка или линия \"нет\" отсутствует.")));
    Enter(QStringLiteral("Cк"));
    // The stored row index starts at zero while the messages count from one, so index 5 here is
    // operator № 6 in the refusals below.
    EXPECT_EQ(master->GetAttachRow(), 5);
    EXPECT_TRUE(Refusal(QStringLiteral("sк")).startsWith(QStringLiteral("Точка или линия \"sк\" создана оператором № 6 \"Приложить\"")));
    // An object to attach back has to be made after the "Приложить" row: C comes from № 4 and is
    // refused, D from № 7 and is accepted.
    EXPECT_TRUE(Refusal(QStringLiteral("C")).startsWith(QStringLiteral("Точка или линия \"C\" создана оператором № 4 ДО оператора № 6")));
    Enter(QStringLiteral("D"));
    EXPECT_TRUE(Refusal(QStringLiteral("D")).contains(QStringLiteral("повторяется")));
    const QStringList rows = Write({QString()});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("# Приложить назад"));
    // The reverse swaps the two reference items, A then B becoming B then A, and attaches the
    // objects entered after the first one, here D.
    EXPECT_EQ(rows[1], QStringLiteral("1162 B(-;10) A(-;10) С_КОПИЕЙ(к) ПРЯМО D"));
    // Both results of the original row are deleted, although only "Cк" was entered; it merely
    // identified the row.
    EXPECT_EQ(rows[2], QStringLiteral("1021 Cк sк "));
    EXPECT_EQ(rows[3], QStringLiteral("1087 - Dк"));
}

// Ended after the first object: the objects of the row are deleted; with
// nothing attached back there is nothing to colour, and a "Цвет" row
// without objects could not run.
TEST_F(TransferTest, ReverseAttachWithOnlyTheFirstObject)
{
    Load({{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"}, {POINT, "C - 10 10"},
          {1162, "A(-;10) B(-;10) С_КОПИЕЙ(к) ПРЯМО C"}});
    interp.StartMasterAttachAgo();
    const QStringList rows = Write({QStringLiteral("Cк"), QString()});
    // Neither a 1162 row nor a 1087 row is written. The blank after the name belongs to the
    // expected text, since the row puts one after each name.
    EXPECT_EQ(rows, (QStringList {QStringLiteral("# Приложить назад"), QStringLiteral("1021 Cк ")}));
}

} // namespace
