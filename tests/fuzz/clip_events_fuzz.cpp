// Clip events as a bank or a mod may hold them: any event count, frames, description links,
// kinds, skip counts, channel node indices, start frames, cursors and playing directions. The
// clip's event run and the descriptions are one checking-heap block of exactly the input's bytes,
// the counters come from the checking heap through the engine allocator; the object has two
// channel nodes. The clip is started, passed frame by frame, wrapped, left, and a track entry of
// the same clip is started, updated, flushed and stopped. Nothing may be written past a block, no
// block may be freed twice, and every block the code took is given back (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_engine_allocator.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "motion/animation/animation_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace anim = tavo::motion::animation;

// The object's records in the image region, away from the data the code reads.
constexpr uint32_t kNode = 0x82950000;
constexpr uint32_t kObject = 0x82950100;
constexpr uint32_t kState = 0x82950200;
constexpr uint32_t kAction = 0x82950400;
constexpr uint32_t kClip = 0x82950500;
constexpr uint32_t kChannelNodes = 0x82950600;
constexpr uint32_t kSceneNode = 0x82950800;
constexpr uint32_t kEntry = 0x82950900;
constexpr uint32_t kTrackItem = 0x82950A00;

void Put32(uint32_t address, uint32_t value) { vdk::guest::At<vdk::be_u32>(address) = value; }

// The calls the events make, answered without effect.
void PlaySound(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
uint32_t Zero() { return 0; }
uint32_t One() { return 1; }
uint32_t NodeFlags(uint32_t) { return 0; }
void SetNodeFlags(uint32_t, uint32_t) {}
void Refresh(uint32_t) {}
void Mark(uint32_t, uint32_t, uint32_t, uint32_t) {}

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

class ClipEventsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  ClipEventsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    Bind<&PlaySound>(base, 0x82144618);
    Bind<&Zero>(base, 0x8211F378);  // no object is persistent
    Bind<&One>(base, 0x821020C8);   // memory phase 0
    Bind<&Zero>(base, 0x821436F8);
    Bind<&NodeFlags>(base, 0x82125120);
    Bind<&SetNodeFlags>(base, 0x82125130);
    Bind<&Refresh>(base, 0x8211B5E8);
    Bind<&Mark>(base, 0x821257A8);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t count = byte();
    const uint8_t rate = byte();
    const uint8_t start = byte();
    const uint8_t cursor = byte();
    const uint8_t channel_nodes = byte() % 3;
    const uint32_t length = static_cast<uint32_t>(size - at);
    const uint32_t block = heap.Allocate(length == 0 ? 1 : length);
    FuzzCheck(block != 0, "the event block");
    if (length != 0) std::memcpy(vdk::guest::HostOf(block), data + at, length);
    // Description links inside the input name offsets into the block; others stay as they are.
    for (uint32_t e = 0; e + 12 <= length; e += 12) {
      const uint32_t link = vdk::guest::At<vdk::be_u32>(block + e);
      if (link < length) Put32(block + e, block + link);
    }
    Put32(kNode + 0, 2);
    Put32(kNode + 4, kObject);
    Put32(kObject + 0, kState);
    std::memset(vdk::guest::HostOf(kState), 0, 0x200);
    Put32(kState + 4, kAction);
    Put32(kState + 148, kChannelNodes);
    Put32(kState + 152, channel_nodes);
    Put32(kChannelNodes, kSceneNode);
    Put32(kChannelNodes + 140, 0);
    Put32(kSceneNode + 36, kSceneNode + 40);
    Put32(kAction + 84, kClip);
    vdk::guest::At<vdk::be_u8>(kAction + 129) = rate;
    Put32(kClip + 84, block);
    vdk::guest::At<vdk::be_u8>(kClip + 94) = count;

    anim::kStartClipEvents(kNode, start);
    for (uint32_t frame = 0; frame < 40; frame += 3) {
      vdk::guest::At<vdk::be_f32>(kState + 112) = static_cast<float>(frame);
      anim::UpdatePlayerEvents(kNode);
    }
    anim::kFlushClipEvents(kNode);
    vdk::guest::At<vdk::be_u8>(kState + 117) = cursor;
    anim::kFlushClipEvents(kNode);
    vdk::guest::At<vdk::be_u8>(kState + 117) = cursor;
    anim::UpdatePlayerEvents(kNode);
    anim::FireClipExitEvents(kNode, kClip, cursor & 1);

    Put32(kEntry + 12, kTrackItem);
    Put32(kTrackItem + 4, kClip);
    anim::kTrackEntryStarted(kNode, kEntry);
    vdk::guest::At<vdk::be_f32>(kEntry + 32) = static_cast<float>(start);
    anim::UpdateTrackEvents(kNode, kEntry);
    vdk::guest::At<vdk::be_u8>(kEntry + 36) = cursor;
    anim::FlushTrackEvents(kNode, kEntry);
    anim::kStopClipEvents(kNode, kEntry);
    tavo::fuzz::HeapChecks::AfterStep(heap);

    // The player's counters of the last start: given back as the object layer would.
    anim::kStartClipEvents(kNode, start);
    anim::FireClipExitEvents(kNode, 0, 0);
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every counter block was given back");
    FuzzCheck(heap.Free(block), "the event block is live");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ClipEventsWorld>(data, size);
}
