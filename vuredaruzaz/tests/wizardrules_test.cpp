/*
 * Pins down the checks, message texts and default geometry that WizardRules supplies for creating
 * a new algorithm. Each test calls the free functions directly, with no widgets, and compares
 * whole Russian strings or fixed parts of them, so a wording or line-break change can fail here.
 * The check functions return an empty string on success and otherwise a message, and also report
 * through a Field pointer which input is at fault.
 */
#include "vuredaruzaz/wizardrules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace WizardRules;

// Shared unit settings for the sheet and summary tests; one decimal is why the expected texts read
// 10.0 and 1200.0мм.
CICWizardUnits Millimetres()
{
    CICWizardUnits u;
    u.factor = 10.0;
    u.caption = QStringLiteral("мм");
    u.decimals = 1;
    return u;
}

TEST(WizardRulesTest, NewFileIsCheckedAndNoTestFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Field focus = FieldNone;
    EXPECT_EQ(CheckNewFile(dir.path(), QString(), &focus), QStringLiteral("Введите непустое имя нового алгоритма"));
    EXPECT_EQ(focus, FieldName);

    EXPECT_TRUE(CheckNewFile(dir.path(), QStringLiteral("Платье"), &focus).isEmpty());
    // focus still held FieldName from the failed call above, so this proves that success resets
    // it.
    EXPECT_EQ(focus, FieldNone);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Taking the path from NewFilePath keeps the test independent of how a name becomes a file
    // name; opening for writing creates the empty file that must collide.
    QFile existing(NewFilePath(dir.path(), QStringLiteral("Платье")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString exists = CheckNewFile(dir.path(), QStringLiteral("Платье"), &focus);
    EXPECT_TRUE(exists.startsWith(QStringLiteral("Алгоритм с именем \"Платье\"\nуже существует в папке"))) << qPrintable(exists);
    EXPECT_EQ(focus, FieldName);

    // The parent folder does not exist, so this reaches the cannot-create message rather than the
    // duplicate one.
    const QString missing = CheckNewFile(dir.filePath(QStringLiteral("нет/нет")), QStringLiteral("a"), &focus);
    EXPECT_TRUE(missing.startsWith(QStringLiteral("Невозможно создать алгоритм с именем"))) << qPrintable(missing);
}

TEST(WizardRulesTest, SheetOfTenMillimetresIsAcceptedBelowIsRefused)
{
    const CICWizardUnits mm = Millimetres();
    Field focus = FieldNone;
    EXPECT_DOUBLE_EQ(InitialSheetSize(mm), 1200.0);
    EXPECT_TRUE(CheckSheet(QStringLiteral("Лист1"), 10.0, 10.0, mm, &focus).isEmpty());
    const QString width = CheckSheet(QStringLiteral("Лист1"), 9.9, 10.0, mm, &focus);
    EXPECT_EQ(focus, FieldWidth);
    EXPECT_EQ(width, QStringLiteral("Вы ввели неправильный размер листа по горизонтали.\n 9.9 мм меньше 10.0 мм.\n\n"
                                    "Введите размер, больший, чем 10.0 мм."));
    // Only the height is too small here, so focus must move on from the FieldWidth left by the
    // previous call.
    CheckSheet(QStringLiteral("Лист1"), 10.0, 9.9, mm, &focus);
    EXPECT_EQ(focus, FieldHeight);
    EXPECT_EQ(CheckSheet(QString(), 100, 100, mm, &focus), QStringLiteral("Введите непустое имя первого листа"));
    EXPECT_EQ(CheckPointName(QString(), &focus), QStringLiteral("Введите непустое имя первой точки"));
}

TEST(WizardRulesTest, FirstPointAndOperands)
{
    struct Case { int index; double x, y; };
    // Indexes run row by row through a 3 by 3 grid from the top left, with y growing upwards and
    // points at 10, 50 and 90 percent of the sheet. Index 3 is column 0, row 1, giving 100 and
    // 500.
    const Case cases[] = {{0, 100, 900}, {4, 500, 500}, {8, 900, 100}, {3, 100, 500}};
    for (const Case& c : cases) {
        double x = 0, y = 0;
        FirstPointPosition(c.index, 1000, 1000, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.index;
        EXPECT_DOUBLE_EQ(y, c.y) << c.index;
    }
    EXPECT_EQ(PositionText(4), QStringLiteral("в центре чертежа"));
    EXPECT_EQ(SheetOperand(QStringLiteral("Лист1"), 1200, 800, 1), QStringLiteral("Лист1 1200.0 800.0"));
    EXPECT_EQ(FirstPointOperand(QStringLiteral("т1"), 120, 1080, 0), QStringLiteral("т1 - 120 1080"));
}

TEST(WizardRulesTest, SummariesWithAndWithoutASet)
{
    NewSummary s;
    s.name = QStringLiteral("Юбка");
    s.folder = QStringLiteral("/alg");
    s.sheetName = QStringLiteral("Лист1");
    s.width = 1200;
    s.height = 1200;
    s.pointName = QStringLiteral("т1");
    const QString without = SummaryNew(s, Millimetres());
    EXPECT_TRUE(without.contains(QStringLiteral("Типовой набор размерных признаков не указан.")));
    EXPECT_TRUE(without.contains(QStringLiteral("по горизонтали 1200.0мм.")));
    EXPECT_TRUE(without.endsWith(QStringLiteral("находится в верхнем левом углу чертежа.")));
    // The same summary is reused: an empty setName produced the "не указан" sentence, and filling
    // it switches to the quoted set name followed by the parameter line.
    s.setName = QStringLiteral("Женский");
    s.paramNames[0] = QStringLiteral("Размер");
    s.paramValues[0] = QStringLiteral("96");
    EXPECT_TRUE(SummaryNew(s, Millimetres()).contains(QStringLiteral("\"Женский\".\nРазмер:96.")));
    EXPECT_TRUE(SummaryFrom(QStringLiteral("a"), QStringLiteral("/f"), QStringLiteral("/o.cnstr")).endsWith(QStringLiteral("\"/o.cnstr\".")));
}

} // namespace
