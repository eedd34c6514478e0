#include "platform/castcache.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A base that sits at a different place in each kind, so that the step
// from the object to its cast differs between kinds.
struct Shape
{
    virtual ~Shape() = default;
    int shape = 1;
};
struct Named
{
    virtual ~Named() = default;
    int name = 2;
};
struct Point : Shape
{
    int x = 3;
};
struct Label : Named, Shape
{
    int text = 4;
};
struct Mark : Shape, Named
{
    int kind = 5;
};

} // namespace

// The cached cast answers as the dynamic cast does: kinds asked again and
// again, bases at different places, constant objects, null, another thread.
TEST(CastCache, AnswersAsTheDynamicCast)
{
    Point point;
    Label label;
    Mark mark;
    Shape plain;
    Shape* shapes[] = {&point, &label, &mark, &plain};
    for (int round = 0; round < 3; ++round) {
        for (Shape* shape : shapes) {
            EXPECT_EQ(kv::CachedCast<Named>(shape), dynamic_cast<Named*>(shape));
            EXPECT_EQ(kv::CachedCast<Point>(shape), dynamic_cast<Point*>(shape));
            const Shape* fixed = shape;
            EXPECT_EQ(kv::CachedCast<const Named>(fixed), dynamic_cast<const Named*>(fixed));
        }
    }
    ASSERT_NE(kv::CachedCast<Named>(static_cast<Shape*>(&label)), nullptr);
    EXPECT_EQ(kv::CachedCast<Named>(static_cast<Shape*>(&label))->name, 2);
    EXPECT_EQ(kv::CachedCast<Named>(static_cast<Shape*>(nullptr)), nullptr);

    std::thread other([&] {
        for (Shape* shape : shapes)
            EXPECT_EQ(kv::CachedCast<Named>(shape), dynamic_cast<Named*>(shape));
    });
    other.join();
}
