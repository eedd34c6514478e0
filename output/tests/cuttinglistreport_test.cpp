// The cutting list report: placeholders of the algorithm, the set and the
// trio, the groups with their sums, the accessories, written into the
// type's output folder.

#include "output/cuttinglistreport.h"

#include "output/tests/reportmodel.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "settings/gear.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

// Prepares one complete report input: a model with a size set, one trio of three pieces in two
// groups, an algorithm, settings and a folder of template parts. A test changes these members
// first and then calls Write, which runs the report and returns its text.
class CuttingListReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        CICModelLadderon& set = m_model.GetMainLadderon();
        FillSet(set.GetLadderon(), {QStringLiteral("44"), QStringLiteral("46")});
        // Only the largest size is chosen here, index 1 being 46. The base size keeps its initial
        // index, and the report shows 44 for it.
        set.SetIndex(CICModelLadderon::maxSize, 1);
        CICModelTrio* trio = AddTrio(m_model, QStringLiteral("46"));
        // 1000 x 1234.567 dmm: 1234567 dmm² in area.
        trio->AddDetal(RectanglePiece(QStringLiteral("Перед_верх_левый"), QStringLiteral("Верх"), 1, 1, 1000, 1234.567));
        // This piece stands between the two of the other group, so the report has to gather a
        // group from pieces that are not adjacent.
        trio->AddDetal(RectanglePiece(QStringLiteral("Спинка"), QStringLiteral("Низ"), 1, 0, 100, 100));
        trio->AddDetal(RectanglePiece(QStringLiteral("Пояс"), QStringLiteral("Верх"), 1, 0, 10, 10));
        // The report name is the path without folder and extension. Its part before the first
        // underscore is looked up in modelTypes, which gives Юбки for $typename$.
        m_algorithm.path = QStringLiteral("D:\\Модели\\Юбка_прямая_01.cnstr");
        m_algorithm.designation = QStringLiteral("ЮП-1");
        m_algorithm.author = QStringLiteral("Мастер");
        m_algorithm.modified = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
        m_settings.units = 2;   // cm: one decimal
        // Each entry holds a code, a space and the printed type, with its line end still attached.
        // Both line end forms occur, and neither may reach the report.
        m_settings.modelTypes = {QStringLiteral("Брюки Брюки\n"), QStringLiteral("Юбка Юбки\r\n")};
        m_folder.Part(QStringLiteral(".head"),
                      QStringLiteral("$name$|$typename$|$def$|$algdate$|$algtime$|$author$|$parm1$|$basparm1$|"
                                     "$maxparm1$|$basparm4$|$curparm1$|$curparm4$\n"));
        m_folder.Part(QStringLiteral(".headband"), QStringLiteral("[$curclass$]\n"));
        // $curnum$ restarts in each group, while $curdetalnumber$ follows the order in the trio:
        // Пояс is second in its group but third in the trio, hence "2 3".
        m_folder.Part(QStringLiteral(".band"),
                      QStringLiteral("$curnum$ $curdetalnumber$ $curdetalname$ $curdetalnameLeft2_D$ "
                                     "$curdetalnameRight1_D$ $curdetalamount$|$cursquare$|$curdetsquare$|"
                                     "$curperimeter$\n"));
        m_folder.Part(QStringLiteral(".tailband"),
                      QStringLiteral("= $curamount$ $curdetamount$|$allleksquare$|$alldetsquare$|$alldetperimeter$\n"));
        m_folder.Part(QStringLiteral(".tail"), QStringLiteral("TAIL\n"));
        m_folder.Part(QStringLiteral(".tailend"), QStringLiteral("END\n"));
    }
    QString Write()
    {
        // SetUp adds exactly one trio, so index 0 exists.
        const CICModelTrio* trio = m_model.GetTrio(0);
        WriteCuttingListReport(m_model, *trio, m_algorithm, m_folder.Folder(), m_folder.Type(), m_settings, false);
        return m_folder.Output(m_algorithm.Name());
    }

    CICModel m_model;
    CICReportAlgorithm m_algorithm;
    CICCuttingListSettings m_settings;
    TemplateFolder m_folder {QStringLiteral("Спецификация")};
};

TEST_F(CuttingListReportTest, GroupsPiecesWithRoundedSumsAndListsTheAccessories)
{
    auto gear = std::make_unique<CICGearInfo>();
    gear->m_strCode = QStringLiteral("A-1");
    gear->m_strName = QStringLiteral("Пуговица");
    gear->m_dQuantity = 6;
    m_model.m_GearKit.Add(std::move(gear));
    auto thread = std::make_unique<CICGearInfo>();
    thread->m_strCode = QStringLiteral("B");
    thread->m_strName = QStringLiteral("Нитки");
    // A fractional quantity: the expected row ends after the name and its space, whereas the
    // quantity 6 is printed.
    thread->m_dQuantity = 2.5;
    m_model.m_GearKit.Add(std::move(thread));

    // Areas are rounded before they are multiplied: 2 x 123.5 gives 247.0, while 2 x 123.4567
    // would show 246.9. The group line counts 2 different pieces and 3 in all, and its perimeter
    // is 2 x 44.7 + 0.4 = 89.8. Спинка has no underscore, so its two name placeholders are empty
    // and leave three spaces in a row.
    const QString expected = QStringLiteral(
        "Юбка_прямая_01|Юбки|ЮП-1|05/03/2024|07:08:09|Мастер|Размер|44|46|48|46|50\n"
        "\n"
        "[Верх]\n"
        "\n"
        // 1234567 dmm² = 123.4567 cm², shown 123.5, twice for two pieces;
        // 4469.134 dmm round = 44.69 cm, shown 44.7.
        "1 1 Перед_верх_левый левый Перед_верх 2|     123.5|     247.0|      44.7\n"
        "\n"
        "2 3 Пояс   1|       0.0|       0.0|       0.4\n"
        "\n"
        "= 2 3|     123.5|     247.0|      89.8\n"
        "[Низ]\n"
        "\n"
        "1 2 Спинка   1|       1.0|       1.0|       4.0\n"
        "\n"
        "= 1 1|       1.0|       1.0|       4.0\n"
        "TAIL\n"
        "\n"
        "\n"
        "ФУРНИТУРА\n"
        "\n"
        "A-1   Пуговица 6\n"
        "B   Нитки \n"
        "END\n"
        "\n");
    EXPECT_EQ(Write(), expected);
}

TEST_F(CuttingListReportTest, IndividualModelLeavesTheSetValuesEmptyAndHasNoFourthValue)
{
    m_model.m_bIndividual = 1;
    m_algorithm.path = QStringLiteral("/models/_Юбка.cnstr");   // no type code
    // An invalid QDateTime has day, month and year 0 and hour, minute and second -1, which is
    // where 00/00/0 and -1:-1:-1 come from.
    m_algorithm.modified = QDateTime();
    const QString text = Write();
    // No accessories: no block for them.
    EXPECT_FALSE(text.contains(QStringLiteral("ФУРНИТУРА")));
    // The base and largest sizes are empty, but the trio's own size 46 stays; only its fourth
    // value is missing. The type is empty because nothing precedes the first underscore.
    EXPECT_TRUE(text.startsWith(QStringLiteral("_Юбка||ЮП-1|00/00/0|-1:-1:-1|Мастер|Размер||||46|\n"))) << text.toStdString();
}

TEST(CuttingListHelpers, NamePartsNumbersAndTypes)
{
    // Entries 0 to 4 cut from the left: the first word and the rest, the first two words and the
    // rest, then all three. Entries 5 to 9 do the same from the right. So entry 3, левый, is what
    // the template prints for Left2_D, and entry 6, Перед_верх, for Right1_D.
    const QStringList parts = kv::SpecNameParts(QStringLiteral("Перед_верх_левый"));
    const QStringList expected = {QStringLiteral("Перед"), QStringLiteral("верх_левый"), QStringLiteral("Перед_верх"),
                                  QStringLiteral("левый"), QStringLiteral("Перед_верх_левый"), QStringLiteral("левый"),
                                  QStringLiteral("Перед_верх"), QStringLiteral("верх_левый"), QStringLiteral("Перед"),
                                  QStringLiteral("Перед_верх_левый")};
    EXPECT_EQ(parts, expected);
    const QStringList single = kv::SpecNameParts(QStringLiteral("Спинка"));
    // With one word, only the first left part and the first right part are filled, both with the
    // whole name.
    EXPECT_EQ(single[0], QStringLiteral("Спинка"));
    EXPECT_EQ(single[5], QStringLiteral("Спинка"));
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_TRUE(single[i].isEmpty()) << i;

    // Padded with spaces on the left to ten characters.
    EXPECT_EQ(kv::SpecNumber(123.5, 1), QStringLiteral("     123.5"));
    EXPECT_EQ(kv::SpecNumber(12345678.125, 3), QStringLiteral("12345678.125"));   // longer: not cut

    QString type;
    const QStringList types = {QStringLiteral("Юбка Юбки\r\n")};
    EXPECT_TRUE(kv::SpecModelType(QStringLiteral("Юбка_прямая_01"), types, &type));
    EXPECT_EQ(type, QStringLiteral("Юбки"));
    // The code must be followed by an underscore; the bare word does not match although it equals
    // the code.
    EXPECT_FALSE(kv::SpecModelType(QStringLiteral("Юбка"), types, &type));
    EXPECT_FALSE(kv::SpecModelType(QStringLiteral("_Юбка"), types, &type));
    EXPECT_FALSE(kv::SpecModelType(QStringLiteral("юбка_1"), types, &type));   // case-sensitive
}

TEST_F(CuttingListReportTest, MissingOutputFolderIsReportedAndWritesNothing)
{
    // The second argument leaves out the output folder, so opening the report file is what fails.
    TemplateFolder bare(QStringLiteral("Нет"), false);
    bare.Part(QStringLiteral(".head"), QStringLiteral("x\n"));
    EXPECT_THROW(WriteCuttingListReport(m_model, *m_model.GetTrio(0), m_algorithm, bare.Folder(), bare.Type(),
                                          m_settings, false),
                 CUserException);
    // The user sees one message although the exception leaves the function as well.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1u);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown[0].text.startsWith(QStringLiteral("File could not be opened")));
}

} // namespace
