// The constant answers, empty routines and field getters of the helper routines' tables.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::helpers::test {
namespace {

using objects::test::ObjectServicesTest;

// Calls small guest routines by address and checks that some return fixed numbers, that others
// leave a record as it was, and that getters read the right words. Two blocks of eight words with
// different patterns are linked through word 1 of the first, so a getter's answer tells which
// block and which word it came from.
class TableLeafRoutines : public ObjectServicesTest {};

TEST_F(TableLeafRoutines, ConstantsEmptyRoutinesAndGetters) {
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x827CC618), 1u);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x827CC620), 1u);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x827CC628), 0u);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x827CC630), 0u);

  const uint32_t record = Allocate(32);
  const uint32_t linked = Allocate(32);
  for (uint32_t k = 0; k < 8; ++k) {
    // Each word carries its own index: 0x2205 can only be word 5 of the linked block, at byte 4 x
    // 5 = 0x14.
    PlantU32(record + 4 * k, 0x1100 + k);
    PlantU32(linked + 4 * k, 0x2200 + k);
  }
  PlantU32(record + 4, linked);
  // Taken after the link is planted, so that the comparison covers word 1 as well. Of the calls in
  // between, only the one at 0x827CE328 is handed the record's address.
  const std::vector<uint8_t> before = ReadBytes(record, 32);
  for (uint32_t address : {0x827CE2F0u, 0x827CC2BCu, 0x827CC430u, 0x827CC610u, 0x827CE2C8u,
                           0x827CE2D0u, 0x827CE2D8u, 0x827CE2E0u, 0x827CE2E8u, 0x827CE2F8u,
                           0x827CE300u, 0x827CE308u, 0x827CE310u, 0x827CE318u, 0x827CE320u})
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(address, 1, 0, 0);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x827CE328, 2, record, 9);
  EXPECT_EQ(ReadBytes(record, 32), before);

  using Get = uint32_t(uint32_t);
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE850, record), 0x1100u);
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE860, record), 0x1100u);
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE858, record), linked);
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE878, record), linked);
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE868, record), 0x2203u);  // +0x0C of the linked record
  EXPECT_EQ(vdk::guest::Call<Get>(0x827CE880, record), 0x2205u);  // +0x14
}

}  // namespace
}  // namespace tavo::engine::helpers::test
