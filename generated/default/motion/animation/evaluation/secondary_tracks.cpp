// An object's secondary tracks inside its animation update: each frame every track's position
// follows the clock; a pass that reaches the clip's end passes the track's remaining events and
// loops (endless, or while passes are left) or ends the track; a restart by request removes the
// tracks marked for it; after the main clip's events every track passes the events its position
// reached. The object layer makes the tracks; the list is read only where its entries lie whole
// in memory and walked a bounded number of steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/evaluation/secondary_tracks_api.h"

namespace tavo::motion::animation {

namespace {

using engine::objects::EventBitList;
using engine::objects::TrackData;
using engine::objects::TrackEntry;
using engine::objects::TrackItem;
using EntryPtr = vdk::GuestPtr<TrackEntry>;
using namespace channels;

// Entries walked at most in one pass over the list (a list from data can loop).
constexpr uint32_t kMaxTrackWalk = 4096;
// Pass lengths added at most in one wrap (a track far behind the clock catches up over updates).
constexpr uint32_t kMaxPassCatchUp = 0x100000;

inline constexpr auto& kTicksToFrames = image::kImageFloat5DA0;
inline constexpr auto& kFramesToTicks = image::kImageFloat5DA8;

// The track list's header in the object's animation state; 0 for an object without one.
uint32_t ListOf(uint32_t node) {
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return 0;
  const uint32_t list =
      state.address() + offsetof(engine::objects::AnimationComponent, events_first);
  return vdk::guest::Holds<EventBitList>(list) ? list : 0;
}

// The track's clip data, 0 when the entry or its clip reference does not lead to one in memory.
vdk::GuestPtr<TrackData> DataOf(EntryPtr e) {
  const uint32_t item = e->event;
  if (!vdk::guest::Holds<TrackItem>(item)) return vdk::GuestPtr<TrackData>(0u);
  const uint32_t data = vdk::guest::At<TrackItem>(item).data;
  return vdk::GuestPtr<TrackData>(vdk::guest::Holds<TrackData>(data) ? data : 0u);
}

// Every entry in list order, the successor taken before the entry is handled (it may be freed);
// visit answers whether the entry is still in the list. The object layer links each entry to the
// one before it and to its list: an entry that is not so linked (a link back into the list, or to
// an entry taken out) ends the walk, so no entry is handled twice or after it was freed.
template <typename Visit>
void ForEachTrack(uint32_t list, Visit visit) {
  if (list == 0) return;
  uint32_t entry = vdk::guest::At<EventBitList>(list).first;
  uint32_t previous = 0;
  std::vector<uint32_t> visited;
  for (uint32_t steps = 0; entry != 0 && steps < kMaxTrackWalk; ++steps) {
    if (!vdk::guest::Holds<TrackEntry>(entry)) return;
    const EntryPtr e(entry);
    if (e->previous != previous || e->list != list) return;
    if (std::find(visited.begin(), visited.end(), entry) != visited.end()) return;
    visited.push_back(entry);
    const uint32_t next = e->next;
    if (visit(e)) previous = entry;
    entry = next;
  }
}

// Takes the entry out of its list (its neighbours' links and the list's head, tail and count)
// and clears its links.
void Unlink(EntryPtr e) {
  // A neighbour is one only when it links back (a link to the entry itself, or to an entry that
  // was taken out, is none).
  const uint32_t linked_next = e->next;
  const uint32_t linked_previous = e->previous;
  const uint32_t next = linked_next != e.address() && vdk::guest::Holds<TrackEntry>(linked_next) &&
                                EntryPtr(linked_next)->previous == e.address()
                            ? linked_next
                            : 0;
  const uint32_t previous = linked_previous != e.address() &&
                                    vdk::guest::Holds<TrackEntry>(linked_previous) &&
                                    EntryPtr(linked_previous)->next == e.address()
                                ? linked_previous
                                : 0;
  if (next != 0) EntryPtr(next)->previous = previous;
  if (previous != 0) EntryPtr(previous)->next = next;
  const uint32_t owner = e->list;
  if (owner != 0 && vdk::guest::Holds<EventBitList>(owner)) {
    EventBitList& list = vdk::guest::At<EventBitList>(owner);
    list.count = int32_t{list.count} - 1;
    if (list.first == e.address()) list.first = next;
    if (list.last == e.address()) list.last = previous;
  }
  e->next = 0;
  e->previous = 0;
  e->list = 0;
}

// The entry's event counters (made when the track started; nothing else frees them once the
// entry is gone), then the entry.
void FreeEntry(EntryPtr e) {
  if (e->event_skips != 0) engine::memory::kEngineFree(e.Field(&TrackEntry::event_skips), 1);
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = e.address();
  engine::memory::kEngineFree(cell.ptr(), 1);
}

// The free of an ended track, in memory phase 0 for a persistent object's (then back to the phase
// it was in: 2, or else 1).
void FreeEndedEntry(uint32_t node, EntryPtr e) {
  const bool bracket =
      engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(GameObjectOrZero(node))) !=
          0 &&
      engine::game::kIsMemoryPhase0() == 0;
  const bool phase2 = bracket && engine::game::kIsMemoryPhase2() != 0;
  if (bracket) engine::game::kEnterMemoryPhase0();
  FreeEntry(e);
  if (bracket) {
    if (phase2) {
      engine::game::kEnterMemoryPhase2();
    } else {
      engine::game::kEnterMemoryPhase1();
    }
  }
}

// A new pass: the position wrapped into the clip, the start tick moved on by whole passes.
void Wrap(EntryPtr e, uint32_t frames, float steps_per_tick) {
  e->start_position = WrapToPeriod(e->start_position, static_cast<float>(frames)).value;
  const int32_t pass = vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(static_cast<float>(frames) / steps_per_tick) * float{*kFramesToTicks});
  if (pass <= 0) return;  // a pass shorter than a tick: the clock moves the track on
  const uint32_t now = *engine::objects::kEngineClock;
  const uint32_t length = static_cast<uint32_t>(pass);
  for (uint32_t k = 0; k < kMaxPassCatchUp && now >= uint32_t{e->start_frame} + length; ++k)
    e->start_frame = uint32_t{e->start_frame} + length;
}

}  // namespace

void AdvanceSecondaryTracks(uint32_t node) {
  vdk::guest::Enter<"AdvanceSecondaryTracks">();
  ForEachTrack(ListOf(node), [&](EntryPtr e) {
    const vdk::GuestPtr<TrackData> data = DataOf(e);
    if (data.address() == 0) return true;
    const uint32_t frames = data->length;
    // A rate of 0 stops the track where it is: its pass would never end.
    const float steps_per_tick =
        static_cast<float>(uint32_t{data->rate}) * float{*engine::objects::kTimeScale};
    if (!(steps_per_tick > 0.0f)) return true;
    const uint32_t elapsed = *engine::objects::kEngineClock - uint32_t{e->start_frame};
    e->start_position =
        steps_per_tick * static_cast<float>(static_cast<float>(elapsed) * float{*kTicksToFrames});
    if (static_cast<float>(frames) > e->start_position) return true;
    if (e->start_word != 0) {
      e->start_word = uint32_t{e->start_word} - 1;
      FlushTrackEvents(node, e.address());
      if (e->start_word == 0) {
        Unlink(e);
        FreeEndedEntry(node, e);
        return false;
      }
    }
    Wrap(e, frames, steps_per_tick);
    return true;
  });
}

void RemoveTracksOnRestart(uint32_t node) {
  vdk::guest::Enter<"RemoveTracksOnRestart">();
  ForEachTrack(ListOf(node), [&](EntryPtr e) {
    if (e->start_byte_a == 0) return true;
    FlushTrackEvents(node, e.address());
    Unlink(e);
    FreeEntry(e);
    return false;
  });
}

void UpdateSecondaryTrackEvents(uint32_t node) {
  vdk::guest::Enter<"UpdateSecondaryTrackEvents">();
  ForEachTrack(ListOf(node), [&](EntryPtr e) {
    UpdateTrackEvents(node, e.address());
    return true;
  });
}

}  // namespace tavo::motion::animation
