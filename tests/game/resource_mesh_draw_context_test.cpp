// The draw-context stack: the value on top, pops in nesting order, and ten entries that a deeper
// nesting never writes past, its pops leaving the values below in place.
#include <cstdint>

#include <gtest/gtest.h>

#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace {

namespace mesh = tavo::resource::mesh;

constexpr uint32_t kStack = 0x82CA8100;  // ten entries, then the top word

class DrawContextTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(DrawContextTest, TheTopValueFollowsPushesAndPops) {
  EXPECT_EQ(mesh::GetDrawContext(), 0u);
  mesh::kPushDrawContext(0xA);
  mesh::kPushDrawContext(0xB);
  EXPECT_EQ(mesh::GetDrawContext(), 0xBu);
  mesh::kPopDrawContext();
  EXPECT_EQ(mesh::GetDrawContext(), 0xAu);
  EXPECT_EQ(ReadU32(kStack + 4), 0u) << "the entry left is cleared";
  mesh::kPopDrawContext();
  EXPECT_EQ(mesh::GetDrawContext(), 0u);
  mesh::kPopDrawContext();  // empty: nothing changes
  mesh::kPushDrawContext(0);
  EXPECT_EQ(mesh::GetDrawContext(), 0u);
}

TEST_F(DrawContextTest, APushOntoAFullStackAndAForgedTopChangeNothingOutside) {
  PlantU32(kStack + 44, 0x5A5A5A5A);  // the word after the stack
  for (uint32_t k = 1; k <= 12; ++k) mesh::kPushDrawContext(k);
  EXPECT_EQ(mesh::GetDrawContext(), 10u);
  EXPECT_EQ(ReadU32(kStack + 44), 0x5A5A5A5Au);
  EXPECT_EQ(ReadU32(kStack + 40), kStack + 48) << "the top word counts the pushes not kept";
  // The pops of the two pushes not kept leave the ten values below in place.
  mesh::kPopDrawContext();
  mesh::kPopDrawContext();
  EXPECT_EQ(mesh::GetDrawContext(), 10u);
  EXPECT_EQ(ReadU32(kStack + 36), 10u);
  mesh::kPopDrawContext();
  EXPECT_EQ(mesh::GetDrawContext(), 9u);
  EXPECT_EQ(ReadU32(kStack + 36), 0u);
  for (uint32_t k = 0; k < 9; ++k) mesh::kPopDrawContext();
  EXPECT_EQ(mesh::GetDrawContext(), 0u);
  EXPECT_EQ(ReadU32(kStack + 40), kStack);
  EXPECT_EQ(ReadU32(kStack + 44), 0x5A5A5A5Au);
  // Forged tops: below the entries, between two entries, past the deepest depth kept: empty.
  for (const uint32_t top : {0x40000000u, kStack + 6, kStack + 4 * 0x10001, 0xFFFFFFFCu}) {
    PlantU32(kStack + 40, top);
    EXPECT_EQ(mesh::GetDrawContext(), 0u) << std::hex << top;
    mesh::kPushDrawContext(7);
    EXPECT_EQ(mesh::GetDrawContext(), 7u);
    EXPECT_EQ(ReadU32(kStack), 7u);
    EXPECT_EQ(ReadU32(kStack + 40), kStack + 4);
    EXPECT_EQ(ReadU32(kStack + 44), 0x5A5A5A5Au);
  }
}

}  // namespace
