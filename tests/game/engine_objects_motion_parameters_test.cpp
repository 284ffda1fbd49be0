// The start values of the motion parameter block (128 bytes: live 0x82BD6CE0, backup
// 0x82BD6C60). Each image constant is planted with a value of its own, so that every field shows
// which constant it was given.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects {
namespace {

constexpr uint32_t kLive = 0x82BD6CE0;
constexpr uint32_t kBackup = 0x82BD6C60;

class ObjectMotionParameters : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (const auto& [address, value] : kConstants)
      PlantU32(address, value);
  }
  static constexpr std::pair<uint32_t, uint32_t> kConstants[] = {
      {0x820093B0, 0x7F800001u},  // a signalling NaN: moved as its word
      {0x820056A4, 0x41000002u}, {0x820093A8, 0x41000003u}, {0x820093AC, 0x41000004u},
      {0x820093A0, 0x41000005u}, {0x820092EC, 0x41000006u}, {0x8200939C, 0x41000007u},
      {0x820056A8, 0x41000008u}, {0x82009394, 0x41000009u}, {0x82005DCC, 0x4100000Au},
      {0x82009398, 0x4100000Bu}, {0x820091D4, 0x4100000Cu}, {0x8200539C, 0x4100000Du},
      {0x82009390, 0x4100000Eu}, {0x820093A4, 0x4100000Fu}, {0x82005390, 0x00000000u},
      {0x82005388, 0x3F800000u},
  };
};

TEST_F(ObjectMotionParameters, StartValuesAndTheBackupCopy) {
  PlantU16(kLive + 126, 0xBEEF);    // never written
  PlantU16(kBackup + 126, 0x1234);  // taken from the live block
  kResetMotionParameters();
  const std::vector<std::pair<uint32_t, uint32_t>> words = {
      {0, 0x7F800001u},   {4, 0x7F800001u},   {8, 0x41000002u},   {12, 0x41000002u},
      {16, 0x41000003u},  {20, 0x41000003u},  {24, 0x41000004u},  {28, 0x41000004u},
      {32, 0x41000005u},  {36, 0x41000006u},  {40, 0x41000006u},  {44, 0x41000003u},
      {48, 0x41000007u},  {52, 0x41000008u},  {56, 0x41000009u},  {60, 0x4100000Au},
      {76, 0x4100000Bu},  {80, 0x4100000Cu},  {84, 0x4100000Du},  {88, 0x4100000Bu},
      {92, 0x4100000Bu},  {96, 0x00000000u},  {100, 0x4100000Eu}, {104, 0x4100000Cu},
      {108, 0x3F800000u}, {112, 0x4100000Fu}, {116, 0x3F800000u}, {120, 0x3F800000u},
  };
  for (const auto& [offset, value] : words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(ReadU32(kLive + offset), value);
  }
  const uint16_t counts[] = {3, 1, 4, 20, 60, 60};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU16(kLive + 64 + 2 * i), counts[i]);
  EXPECT_EQ(ReadU16(kLive + 124), 0);
  EXPECT_EQ(ReadU16(kLive + 126), 0xBEEF);
  EXPECT_EQ(ReadBytes(kBackup, 128), ReadBytes(kLive, 128));
}

}  // namespace
}  // namespace tavo::engine::objects
