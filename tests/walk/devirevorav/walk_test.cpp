// The construction program walked at random as a user works in it: keys of
// the menus, rows typed into the operator list, clicks on its captions and
// cells, masters started from the menus and the palettes and fed with the
// draft's own objects and typed values, steps back, dialogs answered at
// random, saves and opens. After every action the bound grids are checked;
// a master stepped back is checked against a fresh one fed the inputs that
// are left, an undo, F9 or Ctrl+F9 against the document before the step, an
// open against the save that wrote the file.

#include "tests/walk/devirevorav/devwalk.h"

#include <gtest/gtest.h>

namespace {

TEST(Walk, Devirevorav)
{
    kvwalk::DevWalk walk;
    const std::string failure = walk.Run();
    EXPECT_TRUE(failure.empty()) << failure;
}

} // namespace

namespace {

using kvwalk::DevWalk;

// Sequences a walk shortened, replayed on a fresh start with every check.
TEST(DevirevoravSequence, MeasuringMasterSteppedBackOverItsFirstPointEndsAsAFreshOne)
{
    DevWalk walk;
    EXPECT_EQ(walk.Replay({DevWalk::Act("start menu Расстояние по прямой"), DevWalk::Act("pick object 3 way 0"),
                           DevWalk::Act("Ctrl+Backspace on the input line"), DevWalk::Act("pick object 3 way 0"),
                           DevWalk::Act("pick object 5 way 0")}),
              "");
}

// The size-sign window shows the measures through a filter: Ctrl+End stays
// on a shown row.
TEST(DevirevoravSequence, CtrlEndInTheSizeSignWindowFramesAShownRecord)
{
    DevWalk walk;
    EXPECT_EQ(walk.Replay({DevWalk::Act("menu Окно/Окно размерных признаков"), DevWalk::Act("key Ctrl+End")}), "");
}

// Each step back shows the line as it stood when the input it takes back
// was given, also after the first step back.
TEST(DevirevoravSequence, SecondStepBackShowsTheLineOfItsOwnInput)
{
    DevWalk walk;
    EXPECT_EQ(walk.Replay({DevWalk::Act("start menu Расстояние по кривой"), DevWalk::Act("type value 0 0"),
                           DevWalk::Act("pick object 0 way 0"), DevWalk::Act("pick object 0 way 0"),
                           DevWalk::Act("Ctrl+Backspace on the input line"),
                           DevWalk::Act("Ctrl+Backspace on the input line")}),
              "");
}

TEST(DevirevoravSequence, StepBackOverATypedInputAfterAStepBackOverAPick)
{
    DevWalk walk;
    EXPECT_EQ(walk.Replay({DevWalk::Act("start palette Основные операторы [answers 429194097]"),
                           DevWalk::Act("pick object 0 way 0"), DevWalk::Act("Ctrl+Backspace on the input line"),
                           DevWalk::Act("type row 3 1"), DevWalk::Act("Ctrl+Backspace on the input line")}),
              "");
}

// Not mended yet: with «Показ» open the step back leaves the list's object
// shown as picked where a fresh master shows the pick that is left.
TEST(DevirevoravSequence, StepBackWithTheObjectListOpenLeavesTheMarksOfAFreshMaster)
{
    DevWalk walk;
    EXPECT_EQ(walk.Replay({DevWalk::Act("menu Вид/Показать все"), DevWalk::Act("start menu Расстояние по кривой"),
                           DevWalk::Act("pick object 0 way 0"), DevWalk::Act("pick object 11 way 0"),
                           DevWalk::Act("Ctrl+Backspace on the input line")}),
              "");
}

TEST(DevirevoravSequence, PrintedLinesReadBackAsTheirActions)
{
    const walk::Action value = DevWalk::Act("type value 3 417 [answers 99]: 12 Тс");
    EXPECT_EQ(value.line, "type value 3 417");
    EXPECT_EQ(value.a, 3);
    EXPECT_EQ(value.b, 417);
    EXPECT_EQ(value.answers, 99U);
    EXPECT_EQ(DevWalk::Act("key Ctrl+F9").line, "key Ctrl+F9");
    EXPECT_EQ(DevWalk::Act("pick object 812 way 2").a, 812);
    EXPECT_EQ(DevWalk::Act("click caption 5 of grid 1").b, 1);
    EXPECT_EQ(DevWalk::Act("menu Сервис/Настройки").line, "menu Сервис/Настройки");
    EXPECT_THROW(DevWalk::Act("key Ctrl+Q"), std::invalid_argument);
}

} // namespace
