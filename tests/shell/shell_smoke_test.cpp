// The shell library links with the game and the runtime.
#include <gtest/gtest.h>

#include <image_info.h>

namespace {

TEST(ShellLinkTest, TheGameImageDescriptionIsReachable) {
  EXPECT_EQ(tavo::ImageInfo().image_base, 0x82000000u);
}

}  // namespace
