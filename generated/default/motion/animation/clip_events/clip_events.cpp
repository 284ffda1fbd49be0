// Clip events: setting up the per-event skip counters of the object's current clip and of its
// started tracks, firing events (sounds, stored words, action marks), passing the events the
// position reaches, what a pass leaves when the position wraps, and the stop and exit events.
// A clip's events come from the bank in place: a run that does not lie in guest memory, an event
// without a description and a channel node beyond the object's are treated as absent.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clip_events/clip_events_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/clip_events/clip_events_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"
#include "sound/api/sound_api.h"

namespace tavo::motion::animation {

namespace {

using engine::objects::TrackEntry;
using engine::objects::TrackItem;
using engine::scene::SceneNode;
using StatePtr = vdk::GuestPtr<AnimationState>;
using ClipPtr = vdk::GuestPtr<AnimationClip>;
using EventPtr = vdk::GuestPtr<ClipEvent>;
using DescPtr = vdk::GuestPtr<EventDesc>;
using EntryPtr = vdk::GuestPtr<TrackEntry>;

inline constexpr uint32_t kGameObjectNode = 2;
// The initial skip count of a stop event, and the counter value that never fires in passing.
inline constexpr uint8_t kStopEvent = kEventFiresAtStop;
inline constexpr uint8_t kCursorConsumed = 255;
inline constexpr int32_t kSelectByParameter = kEventKeyBySelector;
inline constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
inline constexpr uint32_t kAttachmentsFlag = 0x2;
inline constexpr uint8_t kFirstMarkAction = 6;
inline constexpr uint8_t kLastMarkAction = 13;
inline constexpr int8_t kSoundWildcardKey = 50;
// Pass directions handed to the fired events.
inline constexpr uint32_t kPassForward = 0;
inline constexpr uint32_t kPassBackward = 1;
inline constexpr uint32_t kPassStop = 2;

uint32_t GameObjectOf(uint32_t node) {
  if (node == 0) return 0;
  const auto& n = vdk::guest::At<SceneNode>(node);
  return n.owner_kind == kGameObjectNode ? uint32_t{n.owner} : 0;
}

// The object node's animation state (game object word +0), 0 where a link is 0.
StatePtr StateOf(uint32_t node) {
  const uint32_t object = node == 0 ? 0 : uint32_t{vdk::guest::At<SceneNode>(node).owner};
  if (object == 0) return StatePtr(0u);
  return StatePtr(uint32_t{vdk::guest::At<engine::objects::GameObject>(object).animation});
}

ClipPtr ClipOfAction(uint32_t action) {
  return ClipPtr(action == 0 ? 0u : uint32_t{vdk::guest::At<AnimationAction>(action).clip});
}

// A clip's events: the run and its count, empty when the clip has none or the run does not lie
// in guest memory.
struct EventRun {
  EventPtr first;
  uint32_t count = 0;
  bool empty() const { return first.address() == 0; }
  EventPtr operator[](uint32_t i) const { return first + i; }
};
EventRun RunOf(ClipPtr clip) {
  if (clip.address() == 0) return {};
  const uint32_t first = clip->first_event;
  const uint32_t count = clip->event_count;
  if (first == 0 || !vdk::guest::Holds<ClipEvent>(first, count == 0 ? 1 : count)) return {};
  return {EventPtr(first), count};
}

DescPtr DescOf(EventPtr event) {
  const uint32_t desc = event->desc;
  return DescPtr(vdk::guest::Holds<EventDesc>(desc) ? desc : 0u);
}

// The initial skip count of an event; an event without a description never fires.
uint8_t InitialCount(EventPtr event) {
  const DescPtr desc = DescOf(event);
  return desc.address() == 0 ? kStopEvent : uint8_t{desc->initial_skips};
}

// The scene node of channel node index of the state, 0 when the state has no channel nodes, the
// index lies beyond them or the node word is 0.
uint32_t ChannelSceneNode(StatePtr state, uint32_t index) {
  const uint32_t nodes = state->channel_nodes;
  if (nodes == 0 || index >= uint32_t{state->channel_node_count}) return 0;
  const uint32_t at = nodes + index * sizeof(ChannelNode);
  return vdk::guest::Holds<ChannelNode>(at) ? uint32_t{vdk::guest::At<ChannelNode>(at).node} : 0;
}

// The persistent-object allocation bracket: an object in the persistent-object table allocates
// from channel pair 0 while the memory phase is not 0; the pair in force before is put back.
class PersistentChannels {
 public:
  explicit PersistentChannels(uint32_t node) {
    const uint32_t object = GameObjectOf(node);
    if (engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(object)) != 0 &&
        engine::game::kIsMemoryPhase0() == 0) {
      remembered_ = engine::memory::kGetFirstChannel();
      engine::memory::kSelectChannelPair0();
      switched_ = true;
    }
  }
  ~PersistentChannels() {
    if (!switched_) return;
    if (remembered_ == engine::memory::kGetChannelPair1Id()) {
      engine::memory::kSelectChannelPair1();
    } else if (engine::game::kGetAltChannelMode() == 1) {
      engine::memory::kSelectChannelPair3();
    } else {
      engine::memory::kSelectChannelPair2();
    }
  }
  PersistentChannels(const PersistentChannels&) = delete;
  PersistentChannels& operator=(const PersistentChannels&) = delete;

 private:
  bool switched_ = false;
  uint32_t remembered_ = 0;
};

// A new counter array of the run's events (their initial skip counts); 0 for no events or when
// the allocation fails.
uint32_t MakeCounters(const EventRun& run) {
  if (run.count == 0) return 0;
  const uint32_t counters = engine::memory::kEngineAlloc(run.count, 1);
  if (counters == 0) return 0;
  for (uint32_t j = 0; j < run.count; ++j)
    vdk::guest::At<vdk::be_u8>(counters + j) = InitialCount(run[j]);
  return counters;
}

void FireDescribedEvent(EventPtr event, DescPtr desc, uint32_t node);

// Passing an event of a checked run: counter 0 fires it and reloads the counter, 255 never fires,
// any other value counts one pass down. The description is checked once for the firing and the
// reload.
void PassEvent(uint32_t counters, uint32_t i, EventPtr event, uint32_t direction, uint32_t node) {
  auto& counter = vdk::guest::At<vdk::be_u8>(counters + i);
  const uint8_t c = counter;
  if (c == 0) {
    const DescPtr desc = DescOf(event);
    if (desc.address() == 0) {
      counter = kStopEvent;
      return;
    }
    vdk::guest::Enter(kFireClipEvent);
    (void)direction;  // the callers' pass direction; no kind reads it
    FireDescribedEvent(event, desc, node);
    counter = desc->reload_skips;
  } else if (c != kStopEvent) {
    counter = static_cast<uint8_t>(c - 1);
  }
}

vdk::GuestPtr<vdk::be_u32> SoundParameterWord(uint8_t selector) {
  switch (selector) {
    case 1: return sound::api::kSoundCategoryWords + 4;
    case 2: return sound::api::kSoundCategoryWords + 1;
    case 3: return sound::api::kSoundCategoryWords + 3;
    case 4: return sound::api::kSoundCategoryWords + 2;
    default: return sound::api::kSoundCategoryWords;
  }
}

void FireSoundEvent(EventPtr event, DescPtr desc, StatePtr state, uint32_t node) {
  uint32_t position = kNoPosition;
  if (event->at_channel_node != 0u) {
    const uint32_t scene_node = ChannelSceneNode(state, event->channel_node);
    if (scene_node != 0) position = scene_node;
  }
  const int32_t key = desc->registration_key;
  const uint32_t parameter = key != kSelectByParameter ? uint32_t{sound::api::kSoundCategoryWords[1]}
                                                       : uint32_t{*SoundParameterWord(desc->parameter_selector)};
  if (*kEventTrackQuitOnEnd == 0u)
    sound::api::kPlayRegisteredSoundEvent(static_cast<uint32_t>(key), node, position, parameter,
                                          desc->value, 0, 0);
}

void FireStoreEvent(DescPtr desc, StatePtr state) {
  const uint32_t holder = state->store_target;
  if (holder == 0 || !vdk::guest::Holds<EventStoreHolder>(holder)) return;
  const uint32_t target = vdk::guest::At<EventStoreHolder>(holder).target;
  if (target == 0 || !vdk::guest::Holds<EventStoreTarget>(target)) return;
  vdk::guest::At<EventStoreTarget>(target).word = desc->value.get();
}

void FireMarkEvent(EventPtr event, DescPtr desc, StatePtr state, uint32_t node) {
  const uint8_t action = static_cast<uint8_t>(uint32_t{desc->value} & 0xFF);
  if (action < kFirstMarkAction || action > kLastMarkAction) return;
  const uint32_t scene_node = ChannelSceneNode(state, event->channel_node);
  if (scene_node == 0) return;
  const engine::objects::component::NodeRef object(node);
  const uint32_t flags = engine::objects::kGetNodeBehaviourFlags(object);
  if ((flags & kAttachmentsFlag) == 0) {
    engine::objects::kSetNodeBehaviourFlags(object, flags | kAttachmentsFlag);
    kRefreshObjectAttachments(node);
    engine::objects::kSetNodeBehaviourFlags(object, flags);
  }
  engine::objects::kSetPlacementFlag(
      engine::objects::kinds::AnimationRef(state.address()), action - kFirstMarkAction, 1,
      engine::objects::kinds::TransformRef(uint32_t{vdk::guest::At<SceneNode>(scene_node).global.get().address()}));
}

// One event whose record and description lie in guest memory, by its kind.
void FireDescribedEvent(EventPtr event, DescPtr desc, uint32_t node) {
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  switch (uint8_t{desc->kind}) {
    case kEventSound: FireSoundEvent(event, desc, state, node); break;
    case kEventStoreWord: FireStoreEvent(desc, state); break;
    case kEventActionMark: FireMarkEvent(event, desc, state, node); break;
    default: break;
  }
}

// The counters array of the state and whether index i lies in it (the clip it was made for may
// hold fewer events than the current one).
bool CounterInRange(uint32_t counters, uint32_t i, uint32_t count) {
  return counters != 0 && i < count;
}

}  // namespace

void StartClipEvents(uint32_t node, uint32_t start_frame) {
  vdk::guest::Enter(kStartClipEvents);
  const PersistentChannels channels(node);
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  const uint32_t action = state->current_action;
  if (action == 0) return;
  const EventRun run = RunOf(ClipOfAction(action));
  if (run.empty()) return;
  const uint32_t n = run.count;
  if (n != 0) state->event_skips = engine::memory::kEngineAlloc(n, 1);
  uint8_t cursor = 0;
  if (start_frame != 0) {
    uint32_t i = 0;
    while (i < n && uint32_t{run[i]->frame} < start_frame) ++i;
    cursor = static_cast<uint8_t>(i);
  } else if (vdk::guest::At<AnimationAction>(action).frame_rate > 0) {
    cursor = 0;
  } else {
    cursor = static_cast<uint8_t>(n - 1);
  }
  state->event_cursor = cursor;
  const uint32_t counters = state->event_skips;
  if (n != 0 && counters != 0) {
    for (uint32_t j = 0; j < n; ++j)
      vdk::guest::At<vdk::be_u8>(counters + j) = InitialCount(run[j]);
  }
}
VDK_GUEST_FUNCTION(kStartClipEvents, StartClipEvents);

void FireClipEvent(uint32_t event_address, uint32_t direction, uint32_t node) {
  vdk::guest::Enter(kFireClipEvent);
  (void)direction;  // the callers' pass direction; no kind reads it
  if (!vdk::guest::Holds<ClipEvent>(event_address)) return;
  const EventPtr event(event_address);
  const DescPtr desc = DescOf(event);
  if (desc.address() != 0) FireDescribedEvent(event, desc, node);
}
VDK_GUEST_FUNCTION(kFireClipEvent, FireClipEvent);

// A cursor of 128 or more (a clip of more than 127 events) is taken as unsigned forwards; an
// index at or past the run or the counters is never visited.
void FlushClipEvents(uint32_t node) {
  vdk::guest::Enter(kFlushClipEvents);
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  const uint32_t action = state->current_action;
  if (action == 0) return;
  const EventRun run = RunOf(ClipOfAction(action));
  if (run.empty()) return;
  const uint32_t n = run.count;
  const uint32_t counters = state->event_skips;
  const uint8_t cursor = state->event_cursor;
  if (vdk::guest::At<AnimationAction>(action).frame_rate > 0) {
    for (uint32_t i = cursor; CounterInRange(counters, i, n); ++i)
      PassEvent(counters, i, run[i], kPassForward, node);
    state->event_cursor = 0;
  } else {
    if (cursor != kCursorConsumed && static_cast<int8_t>(cursor) >= 0) {
      for (int32_t i = static_cast<int32_t>(cursor < n ? cursor : n - 1); i >= 0; --i) {
        if (CounterInRange(counters, static_cast<uint32_t>(i), n))
          PassEvent(counters, static_cast<uint32_t>(i), run[static_cast<uint32_t>(i)],
                    kPassBackward, node);
      }
    }
    state->event_cursor = static_cast<uint8_t>(n - 1);
  }
}
VDK_GUEST_FUNCTION(kFlushClipEvents, FlushClipEvents);

void StopClipEvents(uint32_t node, uint32_t entry_address) {
  vdk::guest::Enter(kStopClipEvents);
  if (!vdk::guest::Holds<TrackEntry>(entry_address)) return;
  const EntryPtr entry(entry_address);
  if (entry->event_skips == 0u) return;
  const uint32_t item = entry->event;
  if (vdk::guest::Holds<TrackItem>(item)) {
    const EventRun run = RunOf(ClipPtr(uint32_t{vdk::guest::At<TrackItem>(item).data}));
    for (uint32_t j = 0; j < run.count && !run.empty(); ++j) {
      const DescPtr desc = DescOf(run[j]);
      if (desc.address() != 0 && desc->initial_skips == kStopEvent)
        FireClipEvent(run[j].address(), kPassStop, node);
    }
  }
  engine::memory::kEngineFree(entry.Field(&TrackEntry::event_skips), 1);
  entry->event_skips = 0;
  entry->event_cursor = 0;
}
VDK_GUEST_FUNCTION(kStopClipEvents, StopClipEvents);

// The counters of a restarted entry are made again; the old array is the entry's own block of the
// second channel only once an entry has counters, which a new entry's uncleared word does not
// show, so it is not freed here.
void TrackEntryStarted(uint32_t node, uint32_t entry_address) {
  vdk::guest::Enter(kTrackEntryStarted);
  const PersistentChannels channels(node);
  if (!vdk::guest::Holds<TrackEntry>(entry_address)) return;
  const EntryPtr entry(entry_address);
  const uint32_t item = entry->event;
  const EventRun run = vdk::guest::Holds<TrackItem>(item)
                           ? RunOf(ClipPtr(uint32_t{vdk::guest::At<TrackItem>(item).data}))
                           : EventRun{};
  entry->event_skips = run.empty() ? 0u : MakeCounters(run);
  entry->event_cursor = 0;
}
VDK_GUEST_FUNCTION(kTrackEntryStarted, TrackEntryStarted);

uint32_t FindKeyedVector(uint32_t out, int8_t key, uint32_t list_address) {
  vdk::guest::Enter(kFindKeyedVector);
  const auto& list = vdk::guest::At<KeyedVectorList>(list_address);
  const uint32_t entries = list.entries;
  const uint32_t count = list.count;
  if (entries != 0 && count != 0 && vdk::guest::Holds<KeyedVector>(entries, count)) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto& e = vdk::guest::At<KeyedVector>(entries + i * sizeof(KeyedVector));
      if (e.key == key) {
        vdk::guest::At<engine::transform::Vector3>(out) = e.vector;
        return 1;
      }
    }
  }
  auto& v = vdk::guest::At<engine::transform::Vector3>(out);
  v.x = image::kOne->get();
  v.y = image::kOne->get();
  v.z = image::kOne->get();
  if (key != kSoundWildcardKey) return 1;
  sound::api::kSoundWildcardName();
  return 0;
}
VDK_GUEST_FUNCTION(kFindKeyedVector, FindKeyedVector);

// ---- Accessors

namespace {

// The event's description, as the accessors read it; an event not bound to one reads as all zero.
const EventDesc& DescriptionOf(uint32_t event) {
  static const EventDesc kUnbound{};
  const uint32_t desc = vdk::guest::At<ClipEvent>(event).desc;
  return desc == 0 ? kUnbound : vdk::guest::At<EventDesc>(desc);
}

}  // namespace

uint32_t GetClipEventRun(uint32_t clip) {
  vdk::guest::Enter(kGetClipEventRun);
  return vdk::guest::At<AnimationClip>(clip).first_event;
}
VDK_GUEST_FUNCTION(kGetClipEventRun, GetClipEventRun);

uint8_t GetEventKind(uint32_t event) {
  vdk::guest::Enter(kGetEventKind);
  return DescriptionOf(event).kind;
}
VDK_GUEST_FUNCTION(kGetEventKind, GetEventKind);

uint32_t GetEventValue(uint32_t event) {
  vdk::guest::Enter(kGetEventValue);
  return DescriptionOf(event).value;
}
VDK_GUEST_FUNCTION(kGetEventValue, GetEventValue);

uint8_t GetEventSkipCount(uint32_t event) {
  vdk::guest::Enter(kGetEventSkipCount);
  return DescriptionOf(event).initial_skips;
}
VDK_GUEST_FUNCTION(kGetEventSkipCount, GetEventSkipCount);

uint8_t GetEventReloadCount(uint32_t event) {
  vdk::guest::Enter(kGetEventReloadCount);
  return DescriptionOf(event).reload_skips;
}
VDK_GUEST_FUNCTION(kGetEventReloadCount, GetEventReloadCount);

uint8_t GetEventCursor(uint32_t state) {
  vdk::guest::Enter(kGetEventCursor);
  return vdk::guest::At<AnimationState>(state).event_cursor;
}
VDK_GUEST_FUNCTION(kGetEventCursor, GetEventCursor);

void SetEventCursor(uint32_t state, uint32_t value) {
  vdk::guest::Enter(kSetEventCursor);
  vdk::guest::At<AnimationState>(state).event_cursor = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetEventCursor, SetEventCursor);

void AddToEventCounter(uint32_t state, uint32_t index, uint32_t delta) {
  vdk::guest::Enter(kAddToEventCounter);
  auto& counter = vdk::guest::At<vdk::be_u8>(vdk::guest::At<AnimationState>(state).event_skips + index);
  counter = static_cast<uint8_t>(uint8_t{counter} + static_cast<uint8_t>(delta));
}
VDK_GUEST_FUNCTION(kAddToEventCounter, AddToEventCounter);

uint16_t GetAnimationStateTag(uint32_t node) {
  vdk::guest::Enter(kGetAnimationStateTag);
  const StatePtr state = StateOf(node);
  return state.address() == 0 ? 0 : uint16_t{state->action_start_word};
}
VDK_GUEST_FUNCTION(kGetAnimationStateTag, GetAnimationStateTag);

uint32_t GetWordAt4(uint32_t record) {
  vdk::guest::Enter(kGetWordAt4);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetWordAt4, GetWordAt4);

uint32_t GetWordAt36(uint32_t record) {
  vdk::guest::Enter(kGetWordAt36);
  return vdk::guest::At<vdk::be_u32>(record + 36);
}
VDK_GUEST_FUNCTION(kGetWordAt36, GetWordAt36);

// ---- Passing events as the position moves, and the exit events

void UpdateTrackEvents(uint32_t node, uint32_t entry_address) {
  vdk::guest::Enter<"UpdateTrackEvents">();
  if (!vdk::guest::Holds<TrackEntry>(entry_address)) return;
  const EntryPtr entry(entry_address);
  const uint32_t item = entry->event;
  if (!vdk::guest::Holds<TrackItem>(item)) return;
  const EventRun run = RunOf(ClipPtr(uint32_t{vdk::guest::At<TrackItem>(item).data}));
  const uint32_t counters = entry->event_skips;
  if (run.empty() || counters == 0) return;
  const float position = entry->start_position;
  for (uint32_t cursor = entry->event_cursor; cursor < run.count; ++cursor) {
    if (position < static_cast<float>(uint32_t{run[cursor]->frame})) break;
    PassEvent(counters, cursor, run[cursor], kPassForward, node);
    entry->event_cursor = static_cast<uint8_t>(cursor + 1);
  }
}

void FlushTrackEvents(uint32_t node, uint32_t entry_address) {
  vdk::guest::Enter<"FlushTrackEvents">();
  if (!vdk::guest::Holds<TrackEntry>(entry_address)) return;
  const EntryPtr entry(entry_address);
  const uint32_t item = entry->event;
  if (!vdk::guest::Holds<TrackItem>(item)) return;
  const EventRun run = RunOf(ClipPtr(uint32_t{vdk::guest::At<TrackItem>(item).data}));
  if (run.empty()) return;
  const uint32_t counters = entry->event_skips;
  for (uint32_t i = entry->event_cursor; CounterInRange(counters, i, run.count); ++i)
    PassEvent(counters, i, run[i], kPassForward, node);
  entry->event_cursor = 0;
}

// The frame is the position truncated toward zero (saturating), its low 16 bits. A cursor at or
// past the run passes nothing.
void UpdatePlayerEvents(uint32_t node) {
  vdk::guest::Enter<"UpdatePlayerEvents">();
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  const uint32_t action = state->current_action;
  if (action == 0) return;
  const EventRun run = RunOf(ClipOfAction(action));
  const uint32_t counters = state->event_skips;
  if (run.empty() || counters == 0) return;
  const uint16_t frame = static_cast<uint16_t>(
      vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(float{state->position})));
  uint8_t cursor = state->event_cursor;
  if (vdk::guest::At<AnimationAction>(action).frame_rate > 0) {
    while (cursor < run.count) {
      if (frame < uint16_t{run[cursor]->frame}) break;
      PassEvent(counters, cursor, run[cursor], kPassForward, node);
      ++cursor;
    }
  } else {
    while (cursor != kCursorConsumed && cursor < run.count) {
      if (uint16_t{run[cursor]->frame} < frame) break;
      PassEvent(counters, cursor, run[cursor], kPassBackward, node);
      cursor = static_cast<uint8_t>(cursor - 1);
    }
  }
  state->event_cursor = cursor;
}

namespace {

// Whether the next clip's leading exit events (those before its first ordinary event) include
// one with the identity.
bool NextClipHasExitEvent(const EventRun& next, uint32_t identity) {
  for (uint32_t j = 0; j < next.count; ++j) {
    const DescPtr desc = DescOf(next[j]);
    if (desc.address() == 0 || desc->initial_skips != kStopEvent) return false;
    if (uint32_t{desc->value} == identity) return true;
  }
  return false;
}

}  // namespace

void FireClipExitEvents(uint32_t node, uint32_t next_clip, uint32_t check_next) {
  vdk::guest::Enter<"FireClipExitEvents">();
  const StatePtr state = StateOf(node);
  if (state.address() == 0) return;
  const uint32_t action = state->current_action;
  const ClipPtr clip = ClipOfAction(action);
  if (clip.address() == 0) return;
  const EventRun run = RunOf(clip);
  if (!run.empty() && run.count != 0) {
    const EventRun next = check_next != 0 ? RunOf(ClipPtr(next_clip)) : EventRun{};
    if (!next.empty() && next.count != 0) {
      for (uint32_t j = 0; j < run.count; ++j) {
        const DescPtr desc = DescOf(run[j]);
        if (desc.address() == 0 || desc->initial_skips != kStopEvent) break;
        if (!NextClipHasExitEvent(next, desc->value)) FireClipEvent(run[j].address(), kPassStop, node);
      }
    } else {
      for (uint32_t j = 0; j < run.count; ++j) {
        const DescPtr desc = DescOf(run[j]);
        if (desc.address() != 0 && desc->initial_skips == kStopEvent)
          FireClipEvent(run[j].address(), kPassStop, node);
      }
    }
  }
  state->event_cursor = 0;
  if (state->event_skips != 0u)
    engine::memory::kEngineFree(state.Field(&AnimationState::event_skips), 1);
}

void AdvancePlayerEventCursor(uint32_t state, uint32_t n) {
  auto& cursor = vdk::guest::At<AnimationState>(state).event_cursor;
  cursor = static_cast<uint8_t>(uint8_t{cursor} + static_cast<uint8_t>(n));
}

uint32_t AllocPlayerEventCountdowns(uint32_t state, uint32_t n) {
  const uint32_t counters = engine::memory::kEngineAlloc(n, 1);
  vdk::guest::At<AnimationState>(state).event_skips = counters;
  return counters;
}

uint8_t GetPlayerEventCountdown(uint32_t state, uint32_t i) {
  return vdk::guest::At<vdk::be_u8>(vdk::guest::At<AnimationState>(state).event_skips + i);
}

uint32_t GetEventDescriptor(uint32_t event) { return vdk::guest::At<ClipEvent>(event).desc; }

uint8_t GetEventCategory(uint32_t event) {
  return DescriptionOf(event).parameter_selector;
}

uint32_t GetEventParameter(uint32_t event) {
  return static_cast<uint32_t>(
      int32_t{DescriptionOf(event).registration_key});
}

}  // namespace tavo::motion::animation
