// The search roots and the settings block accessors.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// Drives the search root setters and the settings getters against guest memory, checking both the
// returned values and the bytes stored at the roots' fixed addresses.
class SearchRootsTest : public ParserTest {};

TEST_F(SearchRootsTest, TheRootsHoldTheirTextsAndAnEmptyOneCountsAsNone) {
  SetSearchRoots(Str("game:\\mods"), Str(""));
  // The getters return the address of the storage even for an empty root, as B is here, so only
  // the Has calls tell whether a root is set.
  EXPECT_EQ(GetSearchRootA(), kSearchRootAAddress);
  EXPECT_EQ(GetSearchRootB(), kSearchRootBAddress);
  EXPECT_EQ(ReadString(kSearchRootAAddress, 128), "game:\\mods");
  EXPECT_EQ(ReadString(kSearchRootBAddress, 128), "");
  EXPECT_EQ(HasSearchRootA(), 1u);
  EXPECT_EQ(HasSearchRootB(), 0u);
}

TEST_F(SearchRootsTest, ATextThatDoesNotFitLeavesItsRootEmpty) {
  PlantU8(kSearchRootBAddress + 128, 0x77);  // the byte after root B
  // A root takes 128 bytes with its terminator: 127 characters fit, while 128 would put the
  // terminator on the planted byte.
  const std::string fits(127, 'a');
  SetSearchRoots(Str(fits), Str(std::string(128, 'b')));
  EXPECT_EQ(ReadString(kSearchRootAAddress, 200), fits);
  EXPECT_EQ(HasSearchRootB(), 0u);
  EXPECT_EQ(ReadU8(kSearchRootBAddress + 128), 0x77u);
}

TEST_F(SearchRootsTest, IntegerSettingsByIndex) {
  const uint32_t block = Scratch(40);
  // Distinct negative values expose both a wrong index and a lost sign.
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(block + 4 * i, static_cast<uint32_t>(-10 - static_cast<int32_t>(i)));
  const vdk::GuestPtr<SettingsBlock> b(block);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(GetIntSetting(b, i), -10 - i);
  // Index 4 would read byte 16, where the doubles begin.
  EXPECT_EQ(GetIntSetting(b, 4), 0) << "outside the block";
  EXPECT_EQ(GetIntSetting(b, -1), 0);
}

TEST_F(SearchRootsTest, FloatSettingsTruncateTowardZeroAndKeepTheLow32Bits) {
  const uint32_t block = Scratch(40);
  const vdk::GuestPtr<SettingsBlock> b(block);
  const struct {
    double value;
    int32_t result;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {4294967298.5, 2},  // 2^32 + 2: the low word
      {1e300, -1},        // saturates at 0x7FFFFFFFFFFFFFFF
      {-1e300, 0},        // 0x8000000000000000
      {std::numeric_limits<double>::infinity(), -1},
  };
  for (const auto& c : cases) {
    // The doubles follow four 32-bit integers, so index 1 lies at 16 + 8 = 24.
    PlantDouble(block + 16 + 8, c.value);
    EXPECT_EQ(GetFloatSettingAsInt(b, 1), c.result) << c.value;
  }
  // Index 3 would start at 16 + 24 = 40, just past the block's end.
  EXPECT_EQ(GetFloatSettingAsInt(b, 3), 0) << "outside the block";
}

}  // namespace
}  // namespace tavo::script::parser::test
