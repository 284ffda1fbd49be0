// The graphics device reached as the game reaches it: through the function table, at the
// routines' guest addresses and at the addresses the device's state tables hold.
#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;
using vdk::guest::Call;

namespace {

using namespace graphics_record;

// Calls the device's routines by guest address, taken from the setter and getter tables inside the
// device or written out as literals. The effects are checked from the other side: through direct
// calls into the graphics library, words of the device's own memory, or its frame log. The
// registered functions go in before the device is made, and each test starts on a fresh device_.
class GraphicsBindingsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
  }

  uint32_t device_ = 0;
};

TEST_F(GraphicsBindingsTest, EveryRenderStateSlotSetsAndGetsItsOwnState) {
  // A code is also the byte offset of its 4-byte table entry, so 0 to 400 covers 101 slots. All
  // are set before one is read back, each with a different value, so a setter that wrote into
  // another slot's state would show up below.
  for (uint32_t code = 0; code <= 400; code += 4) {
    const uint32_t setter = ReadU32(device_ + kRenderSetters + code);
    Call<void(uint32_t, uint32_t)>(setter, device_, 0x80000000 | code);
  }
  struct Case {
    uint32_t code, value;
  };
  // The state keeps its own bits of the value it was given (code | 0x80000000).
  const Case cases[] = {{0, 0},           {4, 0},     {8, 0},  {32, 0x20},
                        {52, 4},          {60, 0x1C}, {64, 0}, {100, 0x80000064},
                        {400, 0x80000190}};
  // Code 60, for example, was given 0x8000003C and reads back 0x1C, its low five bits. The table's
  // getter and the direct call must agree.
  for (const Case& c : cases) {
    const uint32_t getter = ReadU32(device_ + kRenderGetters + c.code);
    EXPECT_EQ(Call<uint32_t(uint32_t)>(getter, device_), c.value) << c.code;
    EXPECT_EQ(g::GetRenderState(device_, c.code), c.value) << c.code;
  }
}

TEST_F(GraphicsBindingsTest, TheImagesOwnSetterEntriesSetTheirStates) {
  struct Case {
    uint32_t entry, value, code, kept;
  };
  // Several values carry bits above the field on purpose: 0xE reads back as 6 in state 72, 0x25 as
  // 5 in state 60, and 2 as 0 in state 4.
  const Case cases[] = {
      {0x82309600, 0xE, 72, 6}, {0x82309710, 1, 56, 1},    {0x82309830, 0x25, 60, 5},
      {0x823098C0, 1, 64, 1}, {0x82309DE0, 2, 4, 0},      {0x82309E48, 1, 12, 1},
      {0x82309EC0, 7, 16, 7}, {0x82309EF0, 9, 20, 1},     {0x82309F28, 3, 24, 3},
      {0x82309F60, 2, 28, 2}, {0x8230A060, 0x101, 32, 1},
  };
  for (const Case& c : cases) {
    Call<void(uint32_t, uint32_t)>(c.entry, device_, c.value);
    EXPECT_EQ(g::GetRenderState(device_, c.code), c.kept) << std::hex << c.entry;
  }
}

TEST_F(GraphicsBindingsTest, SamplerSlotsTakeTheSamplerAndValue) {
  const uint32_t setter = ReadU32(device_ + kSamplerSetters + 16);  // minification filter
  Call<void(uint32_t, uint32_t, uint32_t)>(setter, device_, 2, 1);
  // Sampler records are 24 bytes apart, so this is the word at +12 of sampler 2, with the value 1
  // at bit 21 and no other bit set.
  EXPECT_EQ(ReadU32(device_ + kFetch + 2 * 24 + 12), 1u << 21);
  const uint32_t getter = ReadU32(device_ + kSamplerGetters + 16);
  EXPECT_EQ((Call<uint32_t(uint32_t, uint32_t)>(getter, device_, 2)), 1u);
  // The neighbouring sampler keeps 0: the write reached sampler 2 alone.
  EXPECT_EQ((Call<uint32_t(uint32_t, uint32_t)>(getter, device_, 3)), 0u);
}

TEST_F(GraphicsBindingsTest, DeviceRoutinesAtTheirGuestAddresses) {
  for (uint32_t i = 0; i < 32; ++i)
    PlantU32(kData + 4 * i, i);
  const uint32_t buffer = PlantBuffer(5, kData, 128);
  Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x8230BC28, device_, 0,
                                                                         buffer, 0, 16, 1);
  // Two 16-bit indices, placed past the 128 bytes of vertex data that end at +0x80.
  PlantU16(kData + 0x200, 1);
  PlantU16(kData + 0x202, 2);
  const uint32_t indices = PlantBuffer(6, kData + 0x200, 4);
  Call<void(uint32_t, uint32_t)>(0x8230BDD0, device_, indices);
  Call<void(uint32_t, uint32_t)>(0x8231AD58, device_, 0x11110000);
  Call<void(uint32_t, uint32_t)>(0x8231AB50, device_, 0x22220000);
  Call<void(uint32_t, uint32_t)>(0x8231AF78, device_, 0x33330000);
  Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x8231A608, device_, 4, kData, 1);
  Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x8231A6E0, device_, 0, kData, 2);
  // Primitive 4, base vertex -1, first index 0, two indices. The negative base has to survive the
  // call as a signed value.
  Call<void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(0x823266E0, device_, 4, -1, 0, 2);
  Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x823262C8, device_, 6, 1, 4);
  EXPECT_EQ(
      (Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t)>(
          0x82325150, device_, 0, 0, 0x30, 0, 0.5f, 7, 0)),
      0u);
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.draws.size(), 2u);
  const g::RecordedDraw& indexed = log.draws[0];
  EXPECT_EQ(indexed.kind, g::DrawKind::kIndexedVertices);
  EXPECT_EQ(indexed.base_vertex, -1);
  EXPECT_EQ(indexed.count, 2u);
  // Two indices of 2 bytes each. The 32 vertex bytes below are likewise two vertices at the stride
  // of 16.
  EXPECT_EQ(indexed.index_bytes, 4u);
  EXPECT_EQ(indexed.vertex_bytes, 32u);  // indices 1 and 2 from base -1: vertices 0 and 1
  // Bindings are not read from the draw record itself; the replay gives the state in force at draw
  // 0.
  const g::BoundState state = g::LogReplay(log).At(0).state;
  EXPECT_EQ(state.vertex_shader, 0x11110000u);
  EXPECT_EQ(state.pixel_shader, 0x22220000u);
  EXPECT_EQ(state.declaration, 0x33330000u);
  EXPECT_EQ(state.streams[0], (g::StreamBinding{buffer, 0, 16}));
  EXPECT_EQ(state.indices, indices);
  EXPECT_EQ(log.draws[1].kind, g::DrawKind::kVertices);
  EXPECT_EQ(log.draws[1].start, 1u);
  EXPECT_EQ(log.draws[1].primitive, 6u);
  ASSERT_EQ(log.clears.size(), 1u);
  EXPECT_EQ(log.clears[0].flags, 0x30u);
  EXPECT_EQ(log.clears[0].depth, 0.5f);
  EXPECT_EQ(log.clears[0].stencil, 7u);
}

TEST_F(GraphicsBindingsTest, TheGpuWaitRoutinePollsOnceThroughTheInstalledStep) {
  // Static, so that the lambda below can count without a capture; it is reset by hand because a
  // static keeps its value if the test is repeated in one process.
  static int polls = 0;
  polls = 0;
  // With no step installed the routine must still return.
  CallRaw(0x82316B40);
  EXPECT_EQ(polls, 0);
  g::SetGpuWaitStep([](vdk::PPCContext&) { ++polls; });
  ctx().r3.u64 = 0x1234;
  CallRaw(0x82316B40);
  CallRaw(0x82316B40);
  // The step is taken out again so that it does not stay installed after this test.
  g::SetGpuWaitStep(nullptr);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(ctx().r3.u64, 0x1234u);  // no result
}

}  // namespace
