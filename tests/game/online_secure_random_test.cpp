// Bytes from the system's secure source into guest memory.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/secure_random.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kBytes = 0x82600000;

class OnlineSecureRandomTest : public OnlineTest {
 protected:
  // True when some byte of the `count` at `address` is not 0 (32 random bytes are all 0 with a
  // chance of 2^-256).
  bool AnyNonZero(uint32_t address, uint32_t count) const {
    for (const uint8_t b : ReadBytes(address, count))
      if (b != 0) return true;
    return false;
  }
};

TEST_F(OnlineSecureRandomTest, FillsExactlyTheRangeAndTwoFillsDiffer) {
  PlantBytes(kBytes, std::vector<uint8_t>(34, 0));
  core::FillSecureRandomGuest(kBytes + 1, 32);
  EXPECT_EQ(ReadU8(kBytes), 0u);
  EXPECT_EQ(ReadU8(kBytes + 33), 0u);
  const std::vector<uint8_t> first = ReadBytes(kBytes + 1, 32);
  core::FillSecureRandomGuest(kBytes + 1, 32);
  EXPECT_NE(ReadBytes(kBytes + 1, 32), first);
  EXPECT_TRUE(AnyNonZero(kBytes + 1, 32));
}

TEST_F(OnlineSecureRandomTest, ARangeAcrossThePhysicalViewsStartFillsBothPieces) {
  Commit(0xDFFFF000, 0x2000);
  PlantBytes(0xDFFFFFE0, std::vector<uint8_t>(64, 0));
  core::FillSecureRandomGuest(0xDFFFFFF0, 64);  // 16 bytes below the start, 48 above
  EXPECT_TRUE(AnyNonZero(0xDFFFFFF0, 16));
  EXPECT_TRUE(AnyNonZero(0xE0000000, 32));
  EXPECT_EQ(ReadBytes(0xDFFFFFE0, 16), std::vector<uint8_t>(16, 0));
}

TEST_F(OnlineSecureRandomTest, ARangeTheGuestDoesNotHoldIsLeftAlone) {
  core::FillSecureRandomGuest(0x30000000, 16);  // no memory there: nothing written, no fault
  PlantBytes(kBytes, std::vector<uint8_t>(4, 0));
  core::FillSecureRandomGuest(kBytes, 0);
  EXPECT_EQ(ReadBytes(kBytes, 4), std::vector<uint8_t>(4, 0));
}

}  // namespace
