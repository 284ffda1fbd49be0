// Sampler-state entries ({state, value, sampler}, 12 bytes) applied to and read from the device
// through its setter table (device +468) and getter table (device +952), the state word the byte
// offset: an empty entry (state 0) and a state that is no table offset (1, 2, 3, 5, 6, past 76)
// call nothing; and the default table of 24 entries built once and applied in order.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "resource/mesh/mesh_api.h"
#include "resource_mesh_device_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace mesh = tavo::resource::mesh;

constexpr uint32_t kSetters = 468;
constexpr uint32_t kGetters = 952;

// Every sampler state of samplers 0..3, codes 0..76.
std::vector<uint32_t> AllSamplerStates(uint32_t device) {
  std::vector<uint32_t> values;
  for (uint32_t sampler = 0; sampler < 4; ++sampler)
    for (uint32_t code = 0; code <= 76; code += 4)
      values.push_back(g::GetSamplerState(device, sampler, code));
  return values;
}

class SamplerTableTest : public MeshDeviceTest {
 protected:
  static constexpr uint32_t kEntry = kCallerData;

  void PlantEntry(uint32_t state, uint32_t value, uint32_t sampler) {
    PlantU32(kEntry, state);
    PlantU32(kEntry + 4, value);
    PlantU32(kEntry + 8, sampler);
  }
  vdk::GuestPtr<mesh::SamplerStateEntry> Entry() const {
    return vdk::GuestPtr<mesh::SamplerStateEntry>(kEntry);
  }
};

TEST_F(SamplerTableTest, AnEntryGoesThroughTheSetterOfItsState) {
  PlantEntry(16, 1, 2);  // minification filter
  mesh::ApplySamplerEntry(Entry());
  EXPECT_EQ(g::GetSamplerState(device_, 2, 16), 1u);
  EXPECT_EQ(g::GetSamplerState(device_, 1, 16), 0u);
  // The setter is the one the device's table holds for the state: a double there takes the call.
  std::vector<std::vector<uint32_t>> calls;
  const uint32_t double_address = 0x82822A00 + 4 * 19;  // the table's last own entry
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(double_address,
                                                     [&](uint32_t d, uint32_t s, uint32_t v) {
                                                       calls.push_back({d, s, v});
                                                     });
  PlantU32(device_ + kSetters + 24, double_address);
  PlantEntry(24, 0x1234, 3);
  mesh::ApplySamplerEntry(Entry());
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{device_, 3, 0x1234}}));
}

TEST_F(SamplerTableTest, ReadingStoresTheGettersValue) {
  g::SetSamplerState(device_, 1, 20, 2);  // mip filter
  PlantEntry(20, 0xEEEE, 1);
  mesh::ReadSamplerEntry(Entry());
  EXPECT_EQ(ReadU32(kEntry + 4), 2u);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82822A80 + 4 * 19,
                                               [&](uint32_t, uint32_t s) { return 100 + s; });
  PlantU32(device_ + kGetters + 8, 0x82822A80 + 4 * 19);
  PlantEntry(8, 0, 3);
  mesh::ReadSamplerEntry(Entry());
  EXPECT_EQ(ReadU32(kEntry + 4), 103u);
}

// Empty entries and states that name no table slot (the default table's 1, 2, 3, 5 and 6, and
// codes past the table) neither set nor read anything.
TEST_F(SamplerTableTest, StatesThatAreNoTableOffsetCallNothing) {
  for (uint32_t a = device_ + kSetters; a < device_ + kGetters + 80; a += 4)
    ASSERT_NE(ReadU32(a), 0u);
  const std::vector<uint32_t> before = AllSamplerStates(device_);
  for (const uint32_t state : {0u, 1u, 2u, 3u, 5u, 6u, 77u, 80u, 0x100u, 0xFFFFFFFCu}) {
    SCOPED_TRACE(state);
    PlantEntry(state, 7, 1);
    mesh::ApplySamplerEntry(Entry());
    EXPECT_EQ(AllSamplerStates(device_), before);
    mesh::ReadSamplerEntry(Entry());
    EXPECT_EQ(ReadU32(kEntry + 4), 7u);
  }
}

// The default table, as {state, value, sampler}; built on the first application (guard bit 0),
// applied in order (so state 4 ends at 0 on samplers 0 and 1), and applied again from the same
// block without a rebuild.
TEST_F(SamplerTableTest, TheDefaultTableIsBuiltOnceAndAppliedInOrder) {
  const uint32_t table[24][3] = {
      {2, 4, 0},  {2, 4, 1},  {3, 2, 0}, {3, 2, 1}, {1, 0, 0},  {1, 0, 1},  {4, 4, 0},  {4, 4, 1},
      {5, 2, 0},  {5, 2, 1},  {6, 0, 0}, {6, 0, 1}, {20, 1, 0}, {20, 1, 1}, {16, 1, 0}, {16, 1, 1},
      {24, 2, 0}, {24, 2, 1}, {0, 0, 0}, {0, 0, 1}, {4, 0, 0},  {4, 0, 1},  {24, 2, 0}, {24, 2, 1}};
  g::SetSamplerState(device_, 0, 4, 3);
  mesh::ApplyDefaultSamplerTable();
  const uint32_t words = mesh::kSamplerTable.address();
  EXPECT_EQ(ReadU32(words) & 1u, 1u);
  const uint32_t block = ReadU32(words + 4);
  ASSERT_NE(block, 0u);
  for (uint32_t i = 0; i < 24; ++i)
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(ReadU32(block + 12 * i + 4 * k), table[i][k]) << i << " " << k;
  for (uint32_t sampler = 0; sampler < 2; ++sampler) {
    SCOPED_TRACE(sampler);
    EXPECT_EQ(g::GetSamplerState(device_, sampler, 4), 0u);
    EXPECT_EQ(g::GetSamplerState(device_, sampler, 16), 1u);
    EXPECT_EQ(g::GetSamplerState(device_, sampler, 20), 1u);
    EXPECT_EQ(g::GetSamplerState(device_, sampler, 24), 2u);
    EXPECT_EQ(g::GetSamplerState(device_, sampler, 0), 0u);
  }
  // A second application reads the built block again: a value changed in it shows.
  PlantU32(block + 12 * 12 + 4, 0);
  mesh::ApplyDefaultSamplerTable();
  EXPECT_EQ(ReadU32(words + 4), block);
  EXPECT_EQ(g::GetSamplerState(device_, 0, 20), 0u);
  EXPECT_EQ(g::GetSamplerState(device_, 1, 20), 1u);
}

}  // namespace
