// Drawing ripple surfaces: one indexed strip from the surface's buffers, placed by the matrix and
// the offset, the cull, depth-write and sampler-0 addressing states with their caches, the part
// entries and the queue.
#include <gtest/gtest.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

class RippleDrawingTest : public RippleFixture {
 protected:
  static constexpr uint32_t kFetchWord0 = 1152, kFetchPending = 24;
};

TEST_F(RippleDrawingTest, OneStripWithWrappedSamplerAndNoCullingOrDepthWrites) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6, 0.5f);
  const uint32_t s = Create(m);
  PlantFloat(s + kOffset, 1.0f);
  PlantFloat(s + kOffset + 4, 2.0f);
  PlantFloat(s + kOffset + 8, 3.0f);
  PlantFloat(kMatrix + 48, 10.0f);
  PlantFloat(kMatrix + 52, 20.0f);
  PlantFloat(kMatrix + 56, 30.0f);
  PlantU32(kCullCache, 2);
  PlantU32(kDepthWriteCache, 1);
  PlantU32(kAddressUCache, 2);
  PlantU32(kAddressVCache, 0);
  PlantU32(device_ + kFetchWord0, 0x0000F402u);  // U 5, V 7, kind 2
  PlantU32(device_ + kFetchPending, 0);
  const size_t before = Draws().size();
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EE990, s, kMatrix);
  ASSERT_EQ(Draws().size(), before + 1);
  const auto& draw = Draws().back();
  EXPECT_EQ(draw.primitive, 6u);
  EXPECT_EQ(draw.base_vertex, 0);
  EXPECT_EQ(draw.start, 0u);
  EXPECT_EQ(draw.count, ReadU32(s + kPrimitives) + 2);
  EXPECT_EQ(draw.count, 2u * 6 * 34 - 2);
  ASSERT_EQ(uploads_.size(), 1u);
  EXPECT_EQ(uploads_[0], s + kWorld);
  EXPECT_EQ(ReadFloat(s + kWorld + 48), 11.0f);
  EXPECT_EQ(ReadFloat(s + kWorld + 52), 22.0f);
  EXPECT_EQ(ReadFloat(s + kWorld + 56), 33.5f);  // working minimum z + offset z + matrix z
  EXPECT_EQ(ReadU32(kCullCache), 0u);
  EXPECT_EQ(ReadU32(kDepthWriteCache), 0u);
  EXPECT_EQ(ReadU32(kAddressUCache), 0u);
  // U cleared through the shadow with its pending bit; V already wrapped, untouched.
  EXPECT_EQ(ReadU32(device_ + kFetchWord0), 0x0000E002u);
  // The pending fetch constant reached the device at the draw.
  const auto* bound = vdk::graphics::DeviceBoundState(device_);
  EXPECT_EQ(bound->fetch[0][0], 0x0000E002u);
  EXPECT_EQ(bound->streams[0].buffer, ReadU32(s + kVertexBuffer));
  EXPECT_EQ(bound->streams[0].stride, 24u);
  EXPECT_EQ(bound->indices, ReadU32(s + kIndexBuffer));
  EXPECT_EQ(bound->render_states[72 / 4], 0u);  // cull mode
  EXPECT_EQ(bound->render_states[4 / 4], 0u);   // depth writes
}

TEST_F(RippleDrawingTest, CachedStatesAreSetOnlyWhenTheyDiffer) {
  const uint32_t s = Create(PlantRectangle(0, 0, 0, 20, 6));
  PlantU32(kCullCache, 0);
  PlantU32(kAddressUCache, 0);
  PlantU32(kAddressVCache, 0);
  PlantU32(device_ + kFetchWord0, 0x0000F402u);
  PlantU32(device_ + kFetchPending, 0);
  vdk::graphics::SetRenderState(device_, 72, 2);  // the device differs, the cache says 0
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EE990, s, kMatrix);
  EXPECT_EQ(vdk::graphics::DeviceBoundState(device_)->render_states[72 / 4], 2u);
  EXPECT_EQ(ReadU32(device_ + kFetchWord0), 0x0000F402u);
  EXPECT_NE(vdk::graphics::DeviceBoundState(device_)->fetch[0][0], 0x0000E002u);
}

TEST_F(RippleDrawingTest, PartEntriesAndTheQueue) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  const size_t before = Draws().size();
  // A part without a surface: nothing.
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821F0AF8, m.part + 4, kMatrix);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EEC48, m.part + 4, kMatrix);
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part + 4);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_EQ(Draws().size(), before);
  // Drawing without a step, then with one.
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EEC48, m.part, kMatrix);
  EXPECT_EQ(ReadU8(s + kToggle), 0u);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821F0AF8, m.part, kMatrix);
  EXPECT_EQ(ReadU8(s + kToggle), 1u);
  EXPECT_EQ(Draws().size(), before + 2);
  // Queued twice: stepped and drawn twice, then the queue is empty.
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  vdk::guest::Call<void(uint32_t)>(0x821F0AA0, kMatrix);
  EXPECT_EQ(Draws().size(), before + 4);
  EXPECT_EQ(ReadU8(s + kToggle), 1u);
  EXPECT_EQ(ReadU32(s + kActive), 1u);
  EXPECT_EQ(ReadU32(kQueue), 0u);
}

TEST_F(RippleDrawingTest, TeardownWithQueuedSurfacesLeavesNoNodes) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  Create(m);
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  CallVoid(0x821F0C40);
  EXPECT_EQ(ReadU32(kSurfaces), 0u);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  vdk::guest::Call<void(uint32_t)>(0x821F0AA0, kMatrix);  // nothing queued is left to step
}

}  // namespace
}  // namespace tavo::test
