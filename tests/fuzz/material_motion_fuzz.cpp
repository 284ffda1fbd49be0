// A material as level data leaves it: any bytes in its 392-byte record (the designer motion values
// in its stage fields, any chain bits, counts and flags) and a frame list of any durations and
// links (ends, loops, links back into the list), with any animation rate, clock steps and sequence
// settings. The loaded motion is converted, the material animated over several ticks in both time
// lines, and its frames selected, numbered and set. Every call ends; nothing is written past the
// material or a frame (each is a checking-heap block of exactly its bytes); the current frame is
// always 0 or one of the list's frames; every block is freed and the heap checked
// (fuzz_heap_checks.h).
#include <bit>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace geometry = tavo::render::geometry;

constexpr uint32_t kMaterialBytes = 392;
constexpr uint32_t kFrameBytes = 12;
constexpr uint32_t kMaxFrames = 8;
constexpr uint32_t kTextureBytes = 256;  // a zero-filled texture record
// The material's frame list (+72) and current frame (+76).
constexpr uint32_t kFrameList = 72, kCurrentFrame = 76;
// The image's shared constants the animation reads, the rate and the sequence words.
constexpr uint32_t kOne = 0x82005388, kTwo = 0x8200538C, kZero = 0x82005390, kHalf = 0x820056A8;
constexpr uint32_t kSequenced = 0x82AABB15, kHoldLast = 0x82AABB16;
constexpr uint32_t kSequenceTime = 0x82C420D0, kRate = 0x82C21D7C;
// The placed animation words: the sequence time scale, the animated material list and its count.
constexpr uint32_t kTimeScale = 0x82CDF8A0, kAnimatedList = 0x82CDF8A4;
constexpr uint32_t kAnimatedCount = 0x82CDF8A8;
constexpr uint32_t kOut = 0x82CDFA00;

class MaterialMotionWorld {
 public:
  MaterialMotionWorld() {
    uint8_t* const base = guest_.base();
    vdk::mem::StoreFloat(base, kOne, 1.0f);
    vdk::mem::StoreFloat(base, kTwo, 2.0f);
    vdk::mem::StoreFloat(base, kZero, 0.0f);
    vdk::mem::StoreFloat(base, kHalf, 0.5f);
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
      return w;
    };
    auto real = [&]() { return std::bit_cast<float>(word()); };
    uint8_t* const base = guest_.base();
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();

    const uint32_t material = heap.Allocate(kMaterialBytes);
    const uint32_t list = heap.Allocate(4);
    const uint32_t texture = heap.Allocate(kTextureBytes);
    FuzzCheck(material != 0 && list != 0 && texture != 0, "the material, its list, a texture");
    for (uint32_t k = 0; k < kTextureBytes; ++k) vdk::mem::Store8(base, texture + k, 0);
    for (uint32_t k = 0; k < kMaterialBytes; ++k) vdk::mem::Store8(base, material + k, byte());
    vdk::mem::Store32(base, list, material);

    const uint32_t count = byte() % (kMaxFrames + 1);
    uint32_t frames[kMaxFrames] = {};
    for (uint32_t i = 0; i < count; ++i) frames[i] = heap.Allocate(kFrameBytes);
    for (uint32_t i = 0; i < count; ++i) {
      FuzzCheck(frames[i] != 0, "a frame");
      vdk::mem::Store32(base, frames[i], (byte() & 1) != 0 ? texture : 0);
      vdk::mem::Store32(base, frames[i] + 4, word());
      const uint8_t link = byte();
      vdk::mem::Store32(base, frames[i] + 8, link < count ? frames[link] : 0);
    }
    const uint8_t head = byte();
    vdk::mem::Store32(base, material + kFrameList, head < count ? frames[head] : 0);
    const uint8_t current = byte();
    vdk::mem::Store32(base, material + kCurrentFrame, current < count ? frames[current] : 0);
    // The stage textures are records the loader resolved: stage 0 shows the texture or none.
    for (uint32_t s = 0; s < 4; ++s) vdk::mem::Store32(base, material + 104 + 72 * s, 0);
    if ((byte() & 1) != 0) vdk::mem::Store32(base, material + 104, texture);

    vdk::mem::Store32(base, kRate, word());
    vdk::mem::Store32(base, kTimeScale, word());
    vdk::mem::Store32(base, kSequenceTime, word());
    vdk::mem::Store8(base, kHoldLast, byte());
    vdk::mem::Store32(base, kAnimatedList, list);
    vdk::mem::Store32(base, kAnimatedCount, byte() & 1);

    auto current_is_listed = [&]() {
      const uint32_t frame = vdk::mem::Load32(base, material + kCurrentFrame);
      if (frame == 0) return true;
      for (uint32_t i = 0; i < count; ++i) {
        if (frames[i] == frame) return true;
      }
      return false;
    };

    geometry::ResetMaterialClock();
    geometry::ConvertLoadedMaterialMotion(material);
    HeapChecks::AfterStep(heap);
    for (uint32_t tick = 0; tick < 4; ++tick) {
      vdk::mem::Store8(base, kSequenced, byte() & 1);
      geometry::kAdvanceMaterialClock(real());
      geometry::kUpdateMaterialAnimation(material);
      FuzzCheck(current_is_listed(), "the current frame is one of the list's");
    }
    vdk::mem::Store8(base, kSequenced, 0);
    geometry::kSelectMaterialFrame(material, static_cast<int32_t>(word()));
    FuzzCheck(current_is_listed(), "a selected frame is one of the list's");
    geometry::GetMaterialFrameIndex(material);
    geometry::SetMaterialFrameEntry(material, byte(), 0, real());
    const int32_t stage = static_cast<int8_t>(byte());
    geometry::SetMaterialStageMotionSettings(material, stage, byte(), real(), real(), real(),
                                             real(), real(), byte(), byte(), byte());
    const uint32_t o = kOut;
    geometry::GetMaterialStageMotionSettings(material, stage, o, o + 4, o + 8, o + 12, o + 16,
                                             o + 20, o + 24, o + 28);
    geometry::kRestrictMaterialUvMotion(material, byte());
    geometry::AnimateMaterialStages(material);
    HeapChecks::AfterStep(heap);

    for (uint32_t i = 0; i < count; ++i) heap.Free(frames[i]);
    heap.Free(list);
    heap.Free(texture);
    heap.Free(material);
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == live_before_, "every block freed");
  }

 private:
  using HeapChecks = tavo::fuzz::HeapChecks;
  tavo::fuzz::GuestFuzzWorld guest_{16, 1};  // first: set up before and torn down after the rest
  HeapChecks heap_checks_;
  uint32_t live_before_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MaterialMotionWorld world;
  world.Run(data, size);
  return 0;
}
