// Animation banks as game files or mods may hold them, planted at the thirteen current-bank words:
// each array a checking-heap block of exactly its capacity filled with the input's bytes, two
// clips naming any descriptors, an object with a few channel nodes. The run checks the
// animations, decodes a frame, evaluates the keys at a position and applies the poses, compares
// two poses, queries root rotation and parent pairs, and makes, evaluates and frees a
// transition. Nothing may be read or written outside a block (the heap's red zones and the
// guest memory's guards), every engine block given out is freed, and the heap is checked.
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/objects/objects_pool_records.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/state/state_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace objects = tavo::engine::objects;
namespace animation = tavo::motion::animation;
using vdk::GuestPtr;

constexpr uint32_t kTable = 2;
constexpr uint32_t kNodeCount = 3;
constexpr uint32_t kSlotMask = 0x82885FC0;

uint32_t DescDouble(uint16_t id) {
  return vdk::guest::At<vdk::be_u32>(0x82BCF154) + 60u * id;
}
uint32_t NearDouble(uint32_t /*node*/) {
  return 1;
}
void PhaseDouble(uint32_t /*handle*/) {}
void PopDouble() {}

class AnimationBankWorld {
 public:
  AnimationBankWorld() {
    tavo::fuzz::BindEngineAllocator(guest_.base());
    vdk::runtime::WriteFunctionTable(guest_.base(), 0x8213BC50,
                                     vdk::guest::HostFunction<&DescDouble>());
    vdk::runtime::WriteFunctionTable(guest_.base(), 0x82118BB0,
                                     vdk::guest::HostFunction<&NearDouble>());
    vdk::runtime::WriteFunctionTable(guest_.base(), 0x82103F50,
                                     vdk::guest::HostFunction<&PhaseDouble>());
    vdk::runtime::WriteFunctionTable(guest_.base(), 0x82103440,
                                     vdk::guest::HostFunction<&PopDouble>());
    for (const uint32_t constant : {0x82005390u, 0x82005388u, 0x8200538Cu, 0x82009F18u,
                                    0x82009F08u, 0x82009450u})
      vdk::guest::At<vdk::be_f32>(constant) = constant == 0x82005390u ? 0.0f
                                              : constant == 0x8200538Cu ? 2.0f
                                              : constant == 0x82009F18u ? 1.0f / 16384.0f
                                              : constant == 0x82009450u ? 1.0e-4f
                                                                        : 1.0f;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    data_ = data;
    size_ = size;
    at_ = 0;
    blocks_.clear();
    *objects::kCurrentElementTable = kTable;
    vdk::guest::At<vdk::be_u32>(kSlotMask) = Byte() & 1 ? 0xFFFFFFFEu : 0u;
    const auto records =
        objects::kElementPoolTable + static_cast<int32_t>(kTable * objects::kElementKinds);
    for (uint32_t k = 0; k < objects::kElementKinds; ++k) {
      const uint32_t capacity = Byte() % 40;
      records[static_cast<int32_t>(k)].capacity = capacity;
      const uint32_t array = Block(capacity * objects::kElementSizes[k]);
      vdk::guest::At<vdk::be_u32>(objects::kElementArrayBases + 4 * (12 - k)) = array;
    }
    const uint32_t clip_a = Block(96);
    const uint32_t clip_b = Block(96);
    for (const uint32_t clip : {clip_a, clip_b}) vdk::guest::At<vdk::be_u8>(clip + 95) = 0;
    // The object: node, game object, state (with the frame sample at +160), channel nodes with
    // their scene nodes and local transforms, and an entry array for the first clip's channels.
    const uint32_t node = Block(128);
    const uint32_t object = Block(16);
    const uint32_t state = Block(200);
    const uint32_t nodes = Block(140 * kNodeCount);
    vdk::guest::At<vdk::be_u32>(node + 4) = object;
    vdk::guest::At<vdk::be_u32>(object) = state;
    vdk::guest::At<vdk::be_u32>(state + 148) = nodes;
    vdk::guest::At<vdk::be_u32>(state + 152) = kNodeCount;
    for (uint32_t i = 0; i < kNodeCount; ++i) {
      const uint32_t scene = Block(128);
      const uint32_t local = Block(84);
      vdk::guest::At<vdk::be_u32>(nodes + 140 * i) = scene;
      vdk::guest::At<vdk::be_u32>(scene + 32) = local;
    }
    const uint32_t sample = state + 160;
    const uint32_t entries = Block(6 * vdk::guest::At<vdk::be_u8>(clip_a + 83));
    vdk::guest::At<vdk::be_u32>(sample) = entries;
    for (uint32_t b = 4; b < 36; b += 4) vdk::guest::At<vdk::be_u32>(sample + b) = 0;
    const uint32_t matrix = Block(36);
    const uint32_t cell = Block(4);
    float position = 0.0f;
    uint32_t bits = Word();
    std::memcpy(&position, &bits, sizeof position);

    const auto a = GuestPtr<animation::AnimationClip>(clip_a);
    const auto b = GuestPtr<animation::AnimationClip>(clip_b);
    const auto fs = GuestPtr<animation::FrameSample>(sample);
    animation::IsAnimationSound(a->id);
    if ((Byte() & 1) != 0) animation::BindClipData(a);
    animation::kDecodeFrameSample(node, fs, a, Word() & 0xFFFF);
    animation::kEvaluateClipChannels(node, fs, a, 0, 0, nodes, position);
    animation::kApplyClipChannelNodes(node, a, position);
    animation::kArePosesEqual(a, b, Word(), Word());
    animation::kGetFrameRootRotation(a, Word(), matrix);
    animation::kGetFrameParentPairs(a, Word(), GuestPtr<vdk::be_u32>(cell));
    animation::GetFrameRootMotion(b, static_cast<uint16_t>(Word()));
    const uint32_t length = Byte() % 80;
    const uint32_t transition = animation::kCreateTransitionClip(a, b, Word(), Word(), length, 0.5f);
    if (transition != 0) {
      const auto t = GuestPtr<animation::AnimationClip>(transition);
      animation::kEvaluateClipChannels(node, fs, t, 0, Byte(), nodes, position);
      animation::kApplyClipChannelNodes(node, t, position);
      animation::kGetTransitionRootTranslation(t, Word());
      animation::kFreeTransitionClip(t);
    }
    if (vdk::guest::At<vdk::be_u32>(sample + 4) != 0)
      tavo::fuzz::EngineFree(GuestPtr<vdk::be_u32>(sample + 4), 1);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every engine block is given back");
    for (const uint32_t block : blocks_) FuzzCheck(heap.Free(block), "a planted block is live");
    checks_.AfterRun(heap);
  }

 private:
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
    return w;
  }
  // A checking-heap block of exactly the size, filled from the input.
  uint32_t Block(uint32_t size) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
    FuzzCheck(block != 0, "a planted block");
    for (uint32_t i = 0; i < size; ++i) vdk::guest::At<vdk::be_u8>(block + i) = Byte();
    blocks_.push_back(block);
    return size == 0 ? 0 : block;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
  std::vector<uint32_t> blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnimationBankWorld world;
  world.Run(data, size);
  return 0;
}
