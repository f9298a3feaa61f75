#include "app/RootView.h"

#include <gtest/gtest.h>

TEST(RootView, HasThreeTabsInOrderAndTheMinimumSize) {
    RootView root;
    ASSERT_EQ(root.count(), 3);
    EXPECT_EQ(root.tabText(0), QStringLiteral("Chat"));
    EXPECT_EQ(root.currentIndex(), 0);
    EXPECT_EQ(root.minimumSize(), QSize(520, 560));
}
