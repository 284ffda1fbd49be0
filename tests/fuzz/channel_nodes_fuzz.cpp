// An animated object's frames as a bank may hold them: any channel entries (repeated, unordered,
// beyond the object's channel nodes), any parent pairs (beyond the array, in loops), any
// deformation entries and skeletons. Each array is a checking-heap block of exactly its bytes.
// Every frame updates the channel nodes and builds the skinning matrices of a channel; the active
// list and the channel scene nodes must stay loop-free, and nothing may be written past a block.
// The run takes the channels down and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/scene/scene_blend_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/node_pools/node_pools_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace anim = tavo::motion::animation;

// The records from here up to kRun lie within the 0x600 bytes that Run clears from kObjectNode, so
// a record placed further on would keep values from the input before.
constexpr uint32_t kObjectNode = 0x82A00000;
constexpr uint32_t kObject = 0x82A00100;
constexpr uint32_t kState = 0x82A00200;
constexpr uint32_t kClip = 0x82A00400;
constexpr uint32_t kRun = 0x82A00500;
constexpr uint32_t kPool = 0x82A10000;  // kPoolNodes scene nodes
constexpr uint32_t kPoolNodes = 512;
constexpr uint32_t kGlobal = 0x82A30000;  // the one global transform every pool node uses

uint32_t g_handed = 0;
uint32_t g_pairs = 0, g_pair_count = 0;

uint32_t At(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
void Put(uint32_t a, uint32_t v) { vdk::guest::At<vdk::be_u32>(a) = v; }

// Hands out the pool in a ring and writes only the transform link. After 512 calls the first node
// comes round again with whatever links it still has; FreeNode returns nothing to the pool.
uint32_t AllocNode() {
  const uint32_t node = kPool + 128 * (g_handed++ % kPoolNodes);
  Put(node + 36, kGlobal);
  return node;
}
void FreeNode(uint32_t) {}
// Joins the two neighbours and moves the parent's first or last child where the node was at an
// end. For children A, B, C, unlinking C leaves B with no next and B as the last child. The
// cleared links make a second call harmless.
void Unlink(uint32_t node) {
  const uint32_t next = At(node + 20), prev = At(node + 24), parent = At(node + 28);
  if (next != 0) Put(next + 24, prev);
  if (prev != 0) Put(prev + 20, next);
  if (parent != 0) {
    if (At(parent + 8) == node) Put(parent + 8, next);
    if (At(parent + 12) == node) Put(parent + 12, prev);
  }
  Put(node + 20, 0);
  Put(node + 24, 0);
  Put(node + 28, 0);
}
void Append(uint32_t parent, uint32_t child) {
  Unlink(child);
  // Read after Unlink, since the child may have been this parent's last. Appending B again to A, B
  // must find A here, or B would become its own neighbour.
  const uint32_t last = At(parent + 12);
  Put(child + 24, last);
  Put(child + 28, parent);
  // A parent without children has no last node, so the link would be written near guest address 0;
  // the child becomes the first instead.
  if (At(parent + 8) != 0) Put(last + 20, child); else Put(parent + 8, child);
  Put(parent + 12, child);
}
// Fills in just the pair count and address of the sample, so the parent pairs reach the animation
// code as raw input.
void Decode(uint32_t, uint32_t sample, uint32_t, uint32_t) {
  Put(sample + 12, g_pair_count);
  Put(sample + 16, g_pairs);
}
uint8_t NotPersistent(uint32_t) { return 0; }
int32_t StopBlend(uint32_t, uint16_t) { return -1; }
void ReleaseBuffer(uint32_t) {}
uint32_t Alloc(uint32_t size, uint32_t) { return vdk::heap::ProcessHeap()->Allocate(size); }
// Takes the cell that holds the address, not the address itself. Clearing it makes a second free
// through the same cell do nothing.
void Free(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
  if (*cell != 0u) vdk::heap::ProcessHeap()->Free(*cell);
  *cell = 0u;
}

class ChannelNodesWorld {
 public:
  ChannelNodesWorld() {
    uint8_t* const base = guest_.base();
    using namespace anim;
    vdk::runtime::WriteFunctionTable(base, kAllocAnimationSceneNode.kAddress,
                                     vdk::guest::HostFunction<&AllocNode>());
    vdk::runtime::WriteFunctionTable(base, kFreeAnimationSceneNode.kAddress,
                                     vdk::guest::HostFunction<&FreeNode>());
    vdk::runtime::WriteFunctionTable(base, kAppendChildSceneNode.kAddress,
                                     vdk::guest::HostFunction<&Append>());
    vdk::runtime::WriteFunctionTable(base, kDecodeFrameSample.kAddress,
                                     vdk::guest::HostFunction<&Decode>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::objects::kIsPersistentObject.kAddress,
                                     vdk::guest::HostFunction<&NotPersistent>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::scene::kStopModelBlend.kAddress,
                                     vdk::guest::HostFunction<&StopBlend>());
    vdk::runtime::WriteFunctionTable(base, 0x82125858, vdk::guest::HostFunction<&ReleaseBuffer>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&Alloc>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&Free>());
    vdk::guest::At<vdk::be_f32>(0x82005388) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x82005390) = 0.0f;
    // The pool's clear ends at 0x82A20000, below this record, so one write serves all runs.
    Put(kGlobal, 1);  // identity
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    // Past the end of the input this gives 0, so an empty input still runs one frame with one
    // channel node.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    std::memset(vdk::guest::HostOf(kObjectNode), 0, 0x600);
    std::memset(vdk::guest::HostOf(kPool), 0, 128 * kPoolNodes);
    g_handed = 0;
    Put(kObjectNode, 2);
    Put(kObjectNode + 4, kObject);
    Put(kObject, kState);
    const uint32_t channel_count = byte() % 24 + 1;
    // Kept out of the list of blocks because the release of the channels frees it; listed there,
    // it would be freed twice.
    const uint32_t channels = heap.Allocate(channel_count * 140);
    std::memset(vdk::guest::HostOf(channels), 0, channel_count * 140);
    Put(kState + 148, channels);
    Put(kState + 152, channel_count);
    vdk::guest::At<vdk::be_u16>(kClip + 80) = 30;
    std::vector<uint32_t> blocks;
    auto block = [&](uint32_t bytes) {
      // An empty array still gets a one-byte block, so that it has an address of its own and can
      // be freed like the others.
      const uint32_t b = heap.Allocate(bytes == 0 ? 1 : bytes);
      FuzzCheck(b != 0, "a block");
      for (uint32_t i = 0; i < bytes; ++i) vdk::guest::At<vdk::be_u8>(b + i) = byte();
      blocks.push_back(b);
      return b;
    };
    const uint32_t frames = byte() % 6 + 1;
    for (uint32_t f = 0; f < frames; ++f) {
      const uint32_t entries = byte() % 32;
      vdk::guest::At<vdk::be_u8>(kClip + 83) = static_cast<uint8_t>(entries);
      Put(kState + 160, block(entries * 6));
      if ((byte() & 1) != 0) {
        g_pair_count = byte() % 16;
        g_pairs = block(g_pair_count * 4);
      }
      anim::kUpdateChannelNodes(kObjectNode, kClip, f);
      CheckLoopFree(channels, channel_count);
      // The frame's deformation entries and a skeleton, skinned for one channel.
      const uint32_t extra = byte() % 16;
      Put(kState + 180, extra);
      Put(kState + 184, block(extra * 8));
      Put(0x82885F8C, kState);
      Put(0x82885F88, channel_count);
      const uint32_t skeleton = block(8);
      // Byte 4 is the bone count, which the address written next over bytes 0 to 3 leaves alone. A
      // count of 255 gives a block of 14280 bytes.
      const uint32_t bones = vdk::guest::At<vdk::be_u8>(skeleton + 4);
      Put(skeleton, block(bones * 56));
      // Reaches two past the last channel node: with 3 nodes the channel is 0 to 4, and 3 and 4
      // have no node.
      const uint32_t channel = byte() % (channel_count + 2);
      anim::kFindKeyedEntries(channel, kRun);
      if ((byte() & 1) != 0) {  // a run that is not the lookup's
        Put(kRun, byte());
        // The offset is up to 255 bytes and need not be a multiple of 8, while the entries take at
        // most 120, so the run may start inside an entry or past the block.
        Put(kRun + 4, At(kState + 184) + byte());
      }
      anim::kBuildSkinMatrices(0x82A00600, 0, channel, kRun, skeleton, 0);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    anim::kReleaseAnimationChannels(kObjectNode, kObject);  // frees the channel node array
    FuzzCheck(At(kState + 148) == 0, "the channel nodes are released");
    for (const uint32_t b : blocks) FuzzCheck(heap.Free(b), "a block is live");
    // The buffer outlives the frames in this global cell. It is freed here and the cell cleared,
    // so that the next run does not start with a freed address.
    if (At(0x82CDDE00) != 0) {
      FuzzCheck(heap.Free(At(0x82CDDE00)), "the skinning buffer is live");
      Put(0x82CDDE00, 0);
    }
    checks_.AfterRun(heap);
  }

 private:
  void CheckLoopFree(uint32_t channels, uint32_t count) {
    uint32_t n = At(kState + 156);
    for (uint32_t steps = 0; n != 0; ++steps, n = At(n + 8)) {
      FuzzCheck(steps <= count, "the active list ends");
      // Checked before the loop reads the node's next link, so a stray address is reported rather
      // than followed. The lower bound comes first because the subtraction is unsigned.
      FuzzCheck(n >= channels && (n - channels) % 140 == 0 && (n - channels) / 140 < count,
                "the active list holds the object's channel nodes");
    }
    for (uint32_t i = 0; i < kPoolNodes; ++i) {
      uint32_t above = At(kPool + 128 * i + 28);
      // Climbs the parent links. Without a loop, a node of the pool has at most 511 other pool
      // nodes above it, so a climb that reaches 514 levels is going round.
      for (uint32_t level = 0; above != 0; ++level, above = At(above + 28))
        FuzzCheck(level < kPoolNodes + 2, "no scene node lies below itself");
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept, so Run must itself reset what one input leaves behind.
  static ChannelNodesWorld world;
  world.Run(data, size);
  return 0;
}
