// The renderer resources start-up sets up: the allocation list's reset, the render transform
// stack, the index-buffer pools, the scratch buffers, the screen filter with its quad and the
// shadow map's construction and release.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "render/context/context_api.h"
#include "render/resources/device_objects_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// Each test runs one start-up routine in guest memory and reads the outcome back as raw words, so
// the layouts appear as literal addresses and offsets. The fixture gives each test its own process
// heaps and checks the process heap once the test is over. Where an untouched word could pass for
// a written one, a marker is planted before the call. Ownership is tested by taking an extra
// reference, destroying the owner and expecting the last Release to return 0.
constexpr uint32_t kChannels = 0x82C3C400;
constexpr uint32_t kResources = 0x82C3D420;
constexpr uint32_t kCurrentTransform = 0x82C44A70;
constexpr uint32_t kScreenFilterInstance = 0x82B385DC;
constexpr uint32_t kStack = 0x82B82500;    // 100 transforms of 84 bytes, then the depth
constexpr uint32_t kIndexPools = 0x82B82440;
constexpr uint32_t kPoolsEnabled = 0x829A3E90;
constexpr uint32_t kScreenEffect = 0x82B27F90;

class DeviceObjectsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The heaps live in the memory the base class sets up, so its SetUp has to come first. A
    // failed assertion here ends SetUp before the functions are installed.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 16, .checking = true}));
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    // The check needs the heaps alive, so it comes before their shutdown, and the base class takes
    // its memory down last.
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }
};

TEST_F(DeviceObjectsTest, TheAllocationListIsResetToFreeEntries) {
  // Every 97th entry is made stale, 11 in each array (0, 97, up to 970), while the check
  // afterwards covers all 1024.
  for (uint32_t i = 0; i < 1024; i += 97) {
    PlantU32(kChannels + 4 * i, 2);
    PlantU32(kResources + 4 * i, 0x82600000 + i);
  }
  // 1024 words end at 0x82C3D400, 32 bytes short of the second array, so a reset running one entry
  // too far would hit this marker.
  PlantU32(kChannels + 0x1000, 0x12345678);  // the word between the arrays is not the list's
  ResetRenderAllocationList();
  for (uint32_t i = 0; i < 1024; ++i) {
    ASSERT_EQ(ReadU32(kChannels + 4 * i), 0xC0DE0005u) << i;
    ASSERT_EQ(ReadU32(kResources + 4 * i), 0u) << i;
  }
  EXPECT_EQ(ReadU32(kChannels + 0x1000), 0x12345678u);
}

TEST_F(DeviceObjectsTest, TheTransformStackStartsWithOneIdentity) {
  PlantFloat(0x82005388, 1.0f);  // the image's one and zero
  PlantFloat(0x82005390, 0.0f);
  // The fill ends just before the depth word. It makes the zeros off the diagonal count, since
  // memory left alone would read 0x7F7F7F7F.
  for (uint32_t offset = 0; offset < 100 * 84; offset += 4)
    PlantU32(kStack + offset, 0x7F7F7F7F);
  InitRenderTransformStack();
  EXPECT_EQ(ReadU32(kStack + 100 * 84), 1u);
  EXPECT_EQ(ReadU32(kCurrentTransform), kStack);
  // Entries 0, 33, 66 and 99 take in both ends of the stack. All of them must be identities,
  // although the depth counts just one in use. The matrix starts 4 bytes into its entry.
  for (uint32_t entry = 0; entry < 100; entry += 33) {
    const uint32_t t = kStack + 84 * entry;
    for (uint32_t r = 0; r < 4; ++r) {
      for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(ReadFloat(t + 4 + 16 * r + 4 * c), r == c ? 1.0f : 0.0f) << entry;
    }
  }
}

TEST_F(DeviceObjectsTest, IndexPoolsAreSetUpOnceWhenEnabled) {
  // The switch has not been planted yet, so this call has to leave the header base at 0.
  InitIndexBufferPools();
  EXPECT_EQ(ReadU32(kIndexPools), 0u);
  PlantU32(kPoolsEnabled, 1);
  InitIndexBufferPools();
  const uint32_t header = ReadU32(kIndexPools);
  const uint32_t data = ReadU32(kIndexPools + 4);
  ASSERT_NE(header, 0u);
  ASSERT_NE(data, 0u);
  // The size is the sum of the four data regions: 0x100000 + 0x200000 + 0x20000 + 0x20000.
  EXPECT_EQ(vdk::heap::PhysicalHeap()->Size(data), 0x340000u);
  const uint32_t header_starts[4] = {0, 0x1000, 0x6000, 0x7800};
  const uint32_t data_starts[4] = {0, 0x100000, 0x300000, 0x320000};
  for (uint32_t r = 0; r < 4; ++r) {
    // Two base words come first, then four header cursors from +8 and four data cursors from +24.
    // A fresh cursor equals its region's start.
    EXPECT_EQ(ReadU32(kIndexPools + 8 + 4 * r), header + header_starts[r]) << r;
    EXPECT_EQ(ReadU32(kIndexPools + 24 + 4 * r), data + data_starts[r]) << r;
  }
  // Moving region 0's cursor by 64 bytes exposes a second set-up that keeps the memory but rewinds
  // the cursors.
  PlantU32(kIndexPools + 8, header + 64);
  InitIndexBufferPools();
  EXPECT_EQ(ReadU32(kIndexPools), header);
  EXPECT_EQ(ReadU32(kIndexPools + 8), header + 64);  // a pool set up already is kept
}

TEST_F(DeviceObjectsTest, TheScreenFilterKeepsItsQuadUntilItIsDestroyed) {
  CreateScreenFilter();
  const uint32_t filter = ReadU32(kScreenFilterInstance);
  ASSERT_NE(filter, 0u);
  for (uint32_t offset = 0; offset < 72; offset += 4)
    EXPECT_EQ(ReadU32(filter + offset), 0u) << offset;
  const uint32_t quad = ReadU32(filter + 72);
  ASSERT_NE(quad, 0u);
  const uint32_t vertices = ReadU32(quad + 16);
  // A strip over (low, low) to (high, high): x, y, depth, w, u, v of the four vertices in order.
  const float quad_vertices[4][6] = {{-1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                                     {-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                                     {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                                     {1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f}};
  // Each vertex is six floats, 24 bytes. The last coordinate runs against y: it is 0 at y = 1 and
  // 1 at y = -1.
  for (uint32_t v = 0; v < 4; ++v) {
    for (uint32_t k = 0; k < 6; ++k)
      EXPECT_EQ(ReadFloat(vertices + 24 * v + 4 * k), quad_vertices[v][k]) << v << " " << k;
  }
  // The extra reference keeps the quad alive past its filter, so the count can still be read.
  g::AddRef(quad);
  DestroyScreenFilter();
  EXPECT_EQ(ReadU32(kScreenFilterInstance), 0u);
  EXPECT_EQ(g::Release(quad), 0u);  // the filter held one reference
  DestroyScreenFilter();            // nothing left: nothing done
}

TEST_F(DeviceObjectsTest, TheScreenEffectStartsOffWithItsTwoStrips) {
  PlantU32(kScreenEffect, 0);
  context::CreateScreenEffect();
  const uint32_t effect = ReadU32(kScreenEffect);
  ASSERT_NE(effect, 0u);
  EXPECT_EQ(ReadU32(effect), 0u);             // kind
  EXPECT_EQ(ReadFloat(effect + 4), 0.0f);     // amount
  // Guest words are big-endian, so the shift leaves the byte at +8 itself and ignores the three
  // after it.
  EXPECT_EQ(ReadU32(effect + 8) >> 24, 0u);   // enabled
  EXPECT_EQ(ReadFloat(effect + 12), 1.0f);    // spread
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(ReadFloat(effect + 16 + 4 * k), 1.0f);
  for (uint32_t offset = 28; offset < 48; offset += 4)
    EXPECT_EQ(ReadU32(effect + offset), 0u) << offset;
  const uint32_t quad = ReadU32(effect + 48);
  ASSERT_NE(quad, 0u);
  // 192 bytes are two strips of four 24-byte vertices, the second starting at +96.
  EXPECT_EQ(ReadU32(quad + 20), 192u);
  const uint32_t vertices = ReadU32(quad + 16);
  for (uint32_t k = 0; k < 24; ++k)
    EXPECT_EQ(ReadU32(vertices + 4 * k), ReadU32(vertices + 96 + 4 * k)) << k;  // 4..7 repeat
  EXPECT_EQ(ReadFloat(vertices + 24), -1.0f);  // vertex 1: (K1, K1, ...)
  EXPECT_EQ(ReadFloat(vertices + 28), -1.0f);
  context::DestroyScreenEffect();
  EXPECT_EQ(ReadU32(kScreenEffect), 0u);
}

TEST_F(DeviceObjectsTest, TheShadowMapBuildsItsTargetsOnceAndReleasesThemOnce) {
  // The block holds four cascades of 256 bytes, the sizes from +1024 and the target pointers from
  // +1216 to +1232.
  const uint32_t map = vdk::crt::OperatorNew(1240);
  ASSERT_NE(map, 0u);
  EXPECT_EQ(ConstructCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap>(map), 1024, 512), map);
  EXPECT_EQ(ReadU32(map + 1024), 1024u);
  EXPECT_EQ(ReadU32(map + 1028), 512u);
  EXPECT_EQ(ReadU32(map + 1032), 1024u);
  EXPECT_EQ(ReadU32(map + 1036), 512u);
  for (uint32_t c = 0; c < 4; ++c) {
    const uint32_t cascade = map + 256 * c;
    // Both bounds are 24 bytes of values followed by a flag byte.
    EXPECT_EQ(ReadU32(cascade + 200 + 24) >> 24, 1u) << c;  // slice bounds set
    EXPECT_EQ(ReadU32(cascade + 228 + 24) >> 24, 1u) << c;  // caster bounds set
    EXPECT_EQ(ReadFloat(cascade + 200), ReadFloat(cascade + 228)) << c;
    EXPECT_LT(ReadFloat(cascade), ReadFloat(cascade + 4)) << c;  // near below far
    // Cascades join without a gap: the near value at map + 256 must equal the first cascade's far
    // value at map + 4.
    if (c > 0) { EXPECT_EQ(ReadFloat(cascade), ReadFloat(cascade - 256 + 4)) << c; }
  }
  const uint32_t depth_texture = ReadU32(map + 1220);
  const uint32_t half_surface = ReadU32(map + 1232);
  ASSERT_NE(depth_texture, 0u);
  ASSERT_NE(half_surface, 0u);
  EXPECT_EQ(ReadU32(half_surface + 20), 640u);
  g::AddRef(depth_texture);
  ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap>(map));
  for (uint32_t offset = 1216; offset < 1236; offset += 4)
    EXPECT_EQ(ReadU32(map + offset), 0u) << offset;
  // A result of 0 shows that the map gave back its own reference and that this one was the last.
  EXPECT_EQ(g::Release(depth_texture), 0u);
  ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap>(map));  // nothing left to release
  // Releasing the targets leaves the map's block allocated, so the test frees what it took from
  // OperatorNew.
  vdk::crt::OperatorDelete(map);
}

}  // namespace
}  // namespace tavo::render::resources::test
