// The entry arrays of the keyed and the random selector: reading, writing, releasing, and the
// collection of their targets.
#include <atomic>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/objects/selector_entries_internal.h"
#include "sound/objects/selector_methods_internal.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::objects {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

// Loads, saves, releases and scans arrays of 8-byte selector entries, and makes the playback
// instance that a selector's pick ends in. The layout argument tells where an entry keeps its word
// and its id reference, so the same code serves keys and weights without knowing which it holds.
// The count must cover only entries whose references are constructed, because release, write and
// collection walk exactly that many. Instance making does not touch the arrays: it calls the
// target's own create method and limits how deeply selectors may nest through that call.
GuestPtr<fw::SoundIdRef> ReferenceOf(uint32_t entries, uint32_t index,
                                     const SelectorEntryLayout& layout) {
  return GuestPtr<fw::SoundIdRef>(entries + index * kSelectorEntrySize + layout.reference_offset);
}
uint32_t WordOf(uint32_t entries, uint32_t index, const SelectorEntryLayout& layout) {
  return entries + index * kSelectorEntrySize + layout.word_offset;
}

}  // namespace

void ReleaseSelectorEntries(uint32_t entries, uint32_t count, const SelectorEntryLayout& layout) {
  vdk::guest::Enter<"ReleaseSelectorEntries">();
  if (entries == 0) return;
  for (uint32_t i = 0; i < count; ++i)
    fw::kSoundIdRefDestruct(ReferenceOf(entries, i, layout));
  // The references lie inside this block, so it is freed only after the last of them has been
  // destroyed.
  fw::kSoundFree(entries);
}

bool ReadSelectorEntries(uint32_t stream, uint32_t count_cell, uint32_t entries_cell,
                         const SelectorEntryLayout& layout) {
  vdk::guest::Enter<"ReadSelectorEntries">();
  auto& count_word = At<vdk::be_u32>(count_cell);
  auto& entries_word = At<vdk::be_u32>(entries_cell);
  // A second read replaces the entries instead of leaking them and their references.
  ReleaseSelectorEntries(entries_word, count_word, layout);
  // Both cells are cleared before the first read, so a failure below leaves an empty selector and
  // not the address of the freed array.
  entries_word = 0;
  count_word = 0;

  vdk::guest::StackLocal<vdk::be_u32> stored_count;
  streams::kStreamReadU32(stream, stored_count.address());
  if (streams::StreamFailed(stream)) return false;
  const uint32_t count = *stored_count;
  // Bounded before anything is allocated: every entry takes 12 bytes of the stream, so the array
  // size (8 bytes an entry) cannot wrap either.
  if (count > streams::SoundStreamBytesLeft(stream) / kSelectorStoredEntrySize) {
    // With 30 bytes left, 30 / 12 gives 2, so a count of 3 ends here with nothing allocated.
    streams::MarkStreamFailed(stream, "selector entry count beyond the stream's end");
    return false;
  }
  const uint32_t entries = fw::kSoundAlloc(count * kSelectorEntrySize);
  // A null array is a failure only when entries were asked for; a stored count of 0 passes, skips
  // the loop and returns true.
  if (entries == 0 && count != 0) {
    fw::ReportSoundAllocFailure(layout.owner, count * kSelectorEntrySize);
    streams::MarkStreamFailed(stream);
    return false;
  }
  // The selector gets the array while its count is still 0, so a return from inside the loop
  // leaves the array where the next release finds it.
  entries_word = entries;
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<vdk::be_u32> word;
    vdk::guest::StackLocal<fw::SoundId> id;
    streams::kStreamReadU32Alt(stream, word.address());
    streams::kStreamReadU64(id.address(), stream);
    // One test covers both reads and comes before the entry is touched, so no reference is made
    // from an incomplete id.
    if (streams::StreamFailed(stream)) return false;
    At<vdk::be_u32>(WordOf(entries, i, layout)) = *word;
    fw::kSoundIdRefConstruct(ReferenceOf(entries, i, layout), GuestPtr<fw::SoundId>(id.address()));
    // Raised only once the reference exists: when 5 entries are announced and the stream ends
    // inside the fourth, the count stays 3 and a release destroys just those three.
    count_word = i + 1;
  }
  return true;
}

void WriteSelectorEntries(uint32_t stream, uint32_t entries, uint32_t count,
                          const SelectorEntryLayout& layout) {
  vdk::guest::Enter<"WriteSelectorEntries">();
  streams::kStreamWriteU32(stream, count);
  if (entries == 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    streams::kStreamWriteU32(stream, At<vdk::be_u32>(WordOf(entries, i, layout)));
    fw::kSoundIdRefWrite(ReferenceOf(entries, i, layout), stream);
  }
}

void CollectSelectorTargets(uint32_t entries, uint32_t count, const SelectorEntryLayout& layout,
                            uint32_t targets, uint32_t target_capacity, uint32_t ids,
                            uint32_t id_capacity, bool report_totals) {
  vdk::guest::Enter<"CollectSelectorTargets">();
  auto& target_cell = At<vdk::be_u32>(target_capacity);
  auto& id_cell = At<vdk::be_u32>(id_capacity);
  // The cells come in as capacities and go out as counts, so the capacities are saved first.
  const uint32_t target_room = target_cell;
  const uint32_t id_room = id_cell;
  uint32_t targets_seen = 0, targets_stored = 0, ids_seen = 0, ids_stored = 0;
  for (uint32_t i = 0; entries != 0 && i < count; ++i) {
    const GuestPtr<fw::SoundIdRef> reference = ReferenceOf(entries, i, layout);
    const uint32_t target = fw::SoundIdRefTarget(reference);
    if (target != 0) {
      // A target beyond the room is still counted as seen: 5 loaded targets with room for 3 put 5
      // in the cell when report_totals is set, else 3. A target named by two entries is listed
      // twice.
      if (targets_stored < target_room) At<vdk::be_u32>(targets + 4 * targets_stored++) = target;
      ++targets_seen;
    } else {
      if (ids_stored < id_room)
        fw::kSoundIdCopy(GuestPtr<fw::SoundId>(ids + 8 * ids_stored++),
                         fw::SoundIdRefIdOf(reference));
      ++ids_seen;
    }
  }
  target_cell = report_totals ? targets_seen : targets_stored;
  id_cell = report_totals ? ids_seen : ids_stored;
}

namespace {

// Kept per thread, so picks running on other threads do not add to this depth.
thread_local uint32_t selector_nesting = 0;

// Counts the picks running inside each other on this thread.
class SelectorNesting {
 public:
  // The depth is raised before the test, so the 32nd nested pick still runs and the 33rd is
  // refused. The destructor lowers it in both cases, which keeps the count balanced.
  SelectorNesting() : too_deep_(++selector_nesting > kMaxSelectorNesting) {}
  ~SelectorNesting() { --selector_nesting; }
  SelectorNesting(const SelectorNesting&) = delete;
  SelectorNesting& operator=(const SelectorNesting&) = delete;
  bool TooDeep() const { return too_deep_; }

 private:
  bool too_deep_;
};

}  // namespace

uint32_t MakeSelectorInstance(uint32_t selector, uint32_t target, uint32_t value_address,
                              const char* owner) {
  vdk::guest::Enter<"MakeSelectorInstance">();
  if (target == 0) return 0;
  // Stays alive until the return, so this pick is counted while the target's create method runs; a
  // target that is itself a selector can come back here through that call.
  const SelectorNesting nesting;
  if (nesting.TooDeep()) {
    static std::atomic<bool> reported{false};
    // The exchange lets one caller log even when several threads arrive together. The flag is
    // shared by all owners, so only the first one is named.
    if (!reported.exchange(true))
      VDK_LOG_WARN(fw::SoundLog(),
                   "{}: selectors nested more than {} deep; no instance "
                   "(logged once)",
                   owner, kMaxSelectorNesting);
    return 0;
  }
  const uint32_t instance = kStoredObjectCreateInstance(target);
  if (instance == 0) return 0;
  fw::kSoundObjectMessageSlot(instance, kSelectorValueMessage, value_address);
  fw::kSoundObjectNotifyCreated(selector, instance);
  return instance;
}

}  // namespace tavo::sound::objects
