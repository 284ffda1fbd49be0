// The channel pool arena and the texture memory pools, the drops of a channel's GPU objects and
// the detaching of kept textures.
#include <cstdint>
#include <string>

#include "render/geometry/geometry_api.h"
#include "render_geometry_texture_pack_fixture.h"

namespace tavo::render::geometry::test {
namespace {

using MemoryPoolsTest = TexturePackTest;

// Checks two sets of four bump-allocated pools, one for channels and one for textures, along with
// the calls that empty them. A request returns the pool's cursor and moves it forward; nothing is
// freed singly, and a reset puts the cursor back at the pool's start. Channels share pools in
// pairs, channel / 2 giving the pool number, so dropping one channel's GPU objects resets the
// pools of its pair. The kept-name test works on the same resource list, where an entry joins a
// channel or the free marker to a texture.
constexpr uint32_t kKeptNames = 0x82B84800;
// Names lie 255 bytes apart, so the 12752 bytes before the count leave room for 50 of them (12750
// bytes).
constexpr uint32_t kKeptCount = kKeptNames + 12752;

TEST_F(MemoryPoolsTest, TheFirstChannelRequestMakesTheArenaAndTakesFromItsPool) {
  const uint32_t p = AllocFromChannelPool(100, 2);
  // Read after the request, because the first request is what creates the arena.
  const uint32_t base = ReadU32(kChannelPoolBase);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(p, base + 307200);
  const uint32_t starts[4] = {0, 204800, 307200, 409600};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(GetChannelPoolStart(k), base + starts[k]) << k;
    // Only pool 2's cursor moves, and by exactly the 100 bytes asked for: sizes are not rounded
    // up.
    EXPECT_EQ(ReadU32(kChannelCursors + 4 * k), base + starts[k] + (k == 2 ? 100 : 0)) << k;
  }
}

TEST_F(MemoryPoolsTest, ARequestOfExactlyTheRoomLeftFails) {
  struct Case {
    bool texture;
    uint32_t pool, pool_size;
  };
  for (const Case c : {Case{false, 3, 102400}, Case{true, 1, 0x1400000}}) {
    const auto alloc = [&](uint32_t size) {
      return c.texture ? AllocFromTexturePool(size, c.pool) : AllocFromChannelPool(size, c.pool);
    };
    const uint32_t first = alloc(c.pool_size - 40);
    ASSERT_NE(first, 0u);
    // A request must be strictly smaller than the room left. With 40 bytes left, 40 fails without
    // moving the cursor, 39 succeeds at that same place, and the last byte cannot be handed out.
    EXPECT_EQ(alloc(40), 0u);
    EXPECT_EQ(alloc(39), first + c.pool_size - 40);
    EXPECT_EQ(alloc(1), 0u);
    if (c.texture) {
      ResetTexturePool(c.pool);
    } else {
      ResetChannelPool(c.pool);
    }
    EXPECT_EQ(alloc(1), first) << "the reset frees the whole pool";
  }
}

TEST_F(MemoryPoolsTest, TheTextureBlockLiesInPhysicalMemoryOnAPage) {
  const uint32_t p = AllocFromTexturePool(16, 3);
  const uint32_t base = ReadU32(kTextureBlockBase);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(base % 4096, 0u);
  EXPECT_EQ(p, base + 0x4300000);
  EXPECT_EQ(GetTexturePoolStart(1), base + 0x2D00000);
  EXPECT_EQ(GetTexturePoolStart(2), base + 0x4100000);
  EXPECT_EQ(AllocFromTexturePool(0x2D00000, 0), 0u) << "a request filling pool 0 exactly";
  // Returns the base itself, which shows that the refused request before it took nothing.
  EXPECT_EQ(AllocFromTexturePool(0x2D00000 - 1, 0), base);
}

TEST_F(MemoryPoolsTest, APoolNumberOutsideTheFourTakesAndResetsNothing) {
  // Both allocators are used once first, so the snapshot is taken with the arenas already made and
  // a cursor moved off its start.
  ASSERT_NE(AllocFromChannelPool(8, 0), 0u);
  ASSERT_NE(AllocFromTexturePool(8, 0), 0u);
  const Bytes before = ReadBytes(kChannelPoolBase, 64);
  EXPECT_EQ(AllocFromChannelPool(8, 4), 0u);
  EXPECT_EQ(AllocFromTexturePool(8, 7), 0u);
  EXPECT_EQ(GetChannelPoolStart(4), 0u);
  ResetChannelPool(4);
  ResetTexturePool(5);
  DropChannelResourceGpuObjects(9);  // pair 4: beyond the pools
  EXPECT_EQ(ReadBytes(kChannelPoolBase, 64), before);
}

TEST_F(MemoryPoolsTest, DroppingAChannelForgetsItsGpuObjectsAndResetsItsPairsPools) {
  const uint32_t a = NewTexture("a", 888, 4, 4);
  const uint32_t b = NewTexture("b", 888, 4, 4);
  const uint32_t c = NewTexture("c", 888, 4, 4);
  for (const uint32_t t : {a, b, c}) {
    PlantU8(t + kLoadedAt, 1);
    PlantU32(t + kTextureAt, 0x1234);
  }
  List(0, 5, a);
  List(1, 4, b);
  List(2, 5, c);
  // A list entry with a null texture on the dropped channel: the drop has to pass over it.
  List(3, 5, 0);
  const uint32_t channel_start = AllocFromChannelPool(64, 2);
  const uint32_t texture_start = AllocFromTexturePool(64, 2);

  // Channel 1 belongs to pair 0 and lists nothing here, so the textures and pool 2's cursor stay
  // as they are.
  DropChannelResourceGpuObjects(1);
  for (const uint32_t t : {a, b, c})
    EXPECT_EQ(ReadU32(t + kTextureAt), 0x1234u);
  EXPECT_EQ(ReadU32(kChannelCursors + 8), channel_start + 64);

  // Channel 5 belongs to pair 2 (5 / 2). Its textures a and c lose their GPU objects and both
  // pools numbered 2 restart, while b on channel 4 keeps its own.
  DropChannelResourceGpuObjects(5);
  for (const uint32_t t : {a, c}) {
    EXPECT_EQ(ReadU32(t + kTextureAt), 0u);
    EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  }
  EXPECT_EQ(ReadU32(b + kTextureAt), 0x1234u);
  EXPECT_EQ(ReadU8(b + kLoadedAt), 1u);
  EXPECT_EQ(ReadU32(kChannelCursors + 8), channel_start);
  EXPECT_EQ(ReadU32(kTextureCursors + 8), texture_start);

  // Moves pool 0's cursor off its start, so that the reset by the full drop can be seen.
  AllocFromChannelPool(64, 0);
  DropAllResourceGpuObjects();
  EXPECT_EQ(ReadU32(b + kTextureAt), 0u);
  EXPECT_EQ(ReadU32(kChannelCursors), GetChannelPoolStart(0));
}

TEST_F(MemoryPoolsTest, KeptNamesDetachTheirTexturesOnly) {
  const uint32_t abc = NewTexture("abc", 888, 4, 4);
  const uint32_t abcd = NewTexture("abcd", 888, 4, 4);
  const uint32_t ab = NewTexture("ab", 888, 4, 4);
  List(0, 2, abcd);
  List(1, 2, abc);
  List(2, kFreeMarker, ab);
  List(3, 3, ab);
  // Names must match in full: "abc" detaches neither "abcd" nor, by itself, "ab", which has its
  // own entry.
  PlantString(kKeptNames, "abc");
  PlantString(kKeptNames + 255, "ab");
  PlantU32(kKeptCount, 2);
  DetachKeptTextures();
  EXPECT_EQ(ReadU32(kListResources + 0), abcd);
  EXPECT_EQ(ReadU32(kListResources + 4), 0u);
  EXPECT_EQ(ReadU32(kListResources + 8), ab) << "a free entry is left alone";
  EXPECT_EQ(ReadU32(kListResources + 12), 0u);
  EXPECT_EQ(ReadU32(kKeptCount), 0u);
}

TEST_F(MemoryPoolsTest, ClearWordAtStoresZero) {
  // The fifth byte lies just past the word and must keep its value.
  const uint32_t w = Block({1, 2, 3, 4, 5});
  ClearWordAt(w);
  EXPECT_EQ(ReadBytes(w, 5), (Bytes{0, 0, 0, 0, 5}));
}

}  // namespace
}  // namespace tavo::render::geometry::test
