// The ring and shell starts given vector addresses that name nothing (0, or the last words of the
// address space): the vectors read as zeros, nothing is written through them, and a frame runs
// with the effect heap intact.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects_behaviours_rings_fixture.h"

namespace tavo::test {
namespace {

class EffectsBehavioursRingsHostileTest : public EffectsBehavioursRingsFixture {};

TEST_F(EffectsBehavioursRingsHostileTest, UnreadableVectorsReadAsZeros) {
  // Billboard ring, ring column, ripple rings, quad shell.
  const std::vector<uint32_t> ids = {13, 22, 23, 25};
  const std::vector<uint32_t> addresses = {0u, 0xFFFFFFF8u};
  for (const uint32_t id : ids) {
    for (const uint32_t bad : addresses) {
      SCOPED_TRACE(testing::Message() << "id " << id << " address " << bad);
      // Each start in turn with the position, then the second vector, unreadable.
      for (const bool bad_position : {true, false}) {
        const uint32_t position = bad_position ? bad : kPosition;
        const uint32_t second = bad_position ? kDirection : bad;
        PlantVec(kDirection, {0.0f, 0.0f, 1.0f});
        const uint32_t handle = Spawn(id, position, second, kMaterial, 0.0f);
        ASSERT_NE(handle, 0u);
        const uint32_t object = AddressOf(handle);
        ASSERT_NE(object, 0u);
        const Vec at = ReadVec(object + 0x08);
        const Vec expected = bad_position ? Vec{0.0f, 0.0f, 0.0f} : Vec{1.0f, 2.0f, 3.0f};
        EXPECT_EQ(at.x, expected.x);
        EXPECT_EQ(at.y, expected.y);
        EXPECT_EQ(at.z, expected.z);
        RunFrame();
        EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
      }
    }
  }
}

}  // namespace
}  // namespace tavo::test
