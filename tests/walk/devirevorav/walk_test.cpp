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
