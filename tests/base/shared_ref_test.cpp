/*
 * Checks a counted reference by watching how many `Counted` objects are alive while references are
 * copied, moved, reassigned and reset. The count must drop exactly when the last reference lets
 * go.
 */
#include "base/shared_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

struct Counted {
    // The member is bound to the caller's counter, so that counter has to outlive each object.
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    ~Counted() { --alive; }
    int& alive;
};

TEST(SharedRef, LastCopyFreesTheValueOnce) {
    int alive = 0;
    {
        SharedRef<Counted> a = make_shared_ref<Counted>(alive);
        SharedRef<const Counted> b = a;  // converting copy shares the count
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(a.use_count(), 2u);
        EXPECT_TRUE(b == a);
        // The thousand copies join `a` and `b`, giving 1002. The move below hands over a share, so
        // the count stays the same.
        std::vector<SharedRef<const Counted>> many(1000, b);
        EXPECT_EQ(a.use_count(), 1002u);
        SharedRef<const Counted> moved = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a.use_count(), 1002u);
        a.reset();
        many.clear();
        EXPECT_EQ(alive, 1);
        const SharedRef<const Counted>& same = moved;
        // With a count of one, releasing the old value before taking the new one would free it
        // here.
        moved = same;  // assigning itself keeps the value
        EXPECT_EQ(moved.use_count(), 1u);
    }
    EXPECT_EQ(alive, 0);
}

TEST(SharedRef, AssignmentReleasesTheOldValue) {
    int alive = 0;
    SharedRef<Counted> a = make_shared_ref<Counted>(alive);
    SharedRef<Counted> b = make_shared_ref<Counted>(alive);
    EXPECT_EQ(alive, 2);
    a = b;
    EXPECT_EQ(alive, 1);
    b = nullptr;
    EXPECT_EQ(a.use_count(), 1u);
    a = SharedRef<Counted>();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(a == nullptr);

    SharedRef<const std::string> text = make_shared_ref<const std::string>(3, 'x');
    EXPECT_EQ(*text, "xxx");
    EXPECT_EQ(text->size(), 3u);
}

}  // namespace
}  // namespace vantorel
