// The keyed cipher's state reset to its saved permutation and the byte exchange.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/cipher/keyed_cipher_state.h"

namespace {

namespace fw = tavo::online::foundation;

// A cipher object is planted with a saved permutation at +32, a working one at +288 and two index
// bytes at +544, then reset and compared. The saved bytes descend from 255, while the working area
// and indices start with other values, so anything the reset leaves untouched shows up.
constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600200;

class KeyedCipherStateTest : public OnlineTest {};

TEST_F(KeyedCipherStateTest, CipherResetCopiesTheSavedPermutationAndClearsTheIndices) {
  for (uint32_t i = 0; i < 256; ++i) {
    PlantU8(kObject + 32 + i, static_cast<uint8_t>(255 - i));
    PlantU8(kObject + 288 + i, 0x11);
  }
  PlantU8(kObject + 544, 7);
  PlantU8(kObject + 545, 9);
  fw::KeyedCipherResetState(kObject);
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(ReadU8(kObject + 288 + i), 255 - i);
  EXPECT_EQ(ReadU8(kObject + 544), 0u);
  EXPECT_EQ(ReadU8(kObject + 545), 0u);
  PlantU8(kOther, 1);
  PlantU8(kOther + 1, 2);
  // Two different values are needed for the exchange to be visible.
  fw::SwapTwoBytes(kOther, kOther + 1);
  EXPECT_EQ(ReadU8(kOther), 2u);
  EXPECT_EQ(ReadU8(kOther + 1), 1u);
}

}  // namespace
