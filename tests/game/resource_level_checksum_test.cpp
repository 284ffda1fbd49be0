// The additive checksum: big-endian words while four bytes remain, then the last bytes, modulo
// 2^32.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "resource/level/level_api.h"
#include "support/guest_test.h"

namespace {

using tavo::resource::level::ComputeAdditiveChecksum;

class ResourceLevelChecksumTest : public GuestTest {};

constexpr uint32_t kBuffer = 0x82A00001;  // unaligned on purpose

TEST_F(ResourceLevelChecksumTest, SumsWordsThenTheRemainingBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t sum;
  };
  // The wrapping case adds 0xFFFFFFFF and 1, which is 2^32 and so comes to 0. In the last case the
  // tail bytes 0x80 and 0xFF must add 128 and 255; sign-extended they would subtract.
  const Case cases[] = {
      {"empty", {}, 0},
      {"three bytes", {1, 2, 3}, 6},
      {"one big-endian word", {0, 0, 1, 0}, 256},
      {"a word and a fifth byte", {0x01, 0x02, 0x03, 0x04, 0xFF}, 0x01020304u + 0xFF},
      {"wrapping words", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}, 0},
      {"bytes are unsigned", {0x80, 0x00, 0x00, 0x00, 0x80, 0xFF}, 0x80000000u + 0x80 + 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one buffer, so the size passed below must bound the sum: the six-byte last
    // case follows an eight-byte one.
    PlantBytes(kBuffer, c.bytes);
    EXPECT_EQ(ComputeAdditiveChecksum(kBuffer, static_cast<uint32_t>(c.bytes.size())), c.sum);
  }
}

}  // namespace
