// Hexadecimal of 16 and 8 bytes: every digit and the terminator must fit.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/fixed_width_hex.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kText = 0x82620000;

class FixedWidthHexTest : public OnlineTest {};

TEST_F(FixedWidthHexTest, FixedWidthHexNeedsRoomForEveryDigitAndTheTerminator) {
  // All sixteen bytes differ, so a swapped, skipped or repeated byte would show in the text.
  PlantBytes(kObject, std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10,
                                           0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE});
  // Two digits per byte plus the terminator: 8 * 2 + 1 = 17 is the smallest size that fits.
  EXPECT_EQ(fw::FormatHex8(kObject, kText, 17), 1u);
  EXPECT_EQ(ReadString(kText), "0123456789ABCDEF");
  EXPECT_EQ(fw::FormatHex16(kObject, kText, 33), 1u);
  EXPECT_EQ(ReadString(kText), "0123456789ABCDEF1032547698BADCFE");
  PlantString(kText, "kept");
  // 32 holds the digits of 16 bytes but not the terminator, so the call returns 0 and leaves the
  // planted text.
  EXPECT_EQ(fw::FormatHex16(kObject, kText, 32), 0u);
  EXPECT_EQ(ReadString(kText), "kept");
}

}  // namespace
