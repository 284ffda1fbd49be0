// The event track's frame player. One call is one game frame: the start countdown, or the end of
// the track, or one frame batch of records read in step with the engine clock (waiting when
// ahead, playing through frames when behind), followed by the batch's deferred channel records.
//
// The stream is game data: every read of the player lies inside the loaded stream, a node index
// names a listed node or the record is not played, and a record that no reader consumes (the
// cursor does not move on) ends the track instead of being read again for ever.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_player_api.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"
#include "motion/animation/state/state_records.h"
#include "sound/api/sound_api.h"

namespace tavo::motion::animation {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace scene = engine::scene;
namespace objects = engine::objects;
namespace transform = engine::transform;

// Of a node record with handling bits, bit 12 chooses the placement reader (else the flag
// reader).
inline constexpr uint16_t kPlacementReader = kNodeRecordMarkBit;
inline constexpr uint32_t kDeferredPayloadOffset = sizeof(DeferredChannelRecord);
inline constexpr uint32_t kTranslationBytes = sizeof(transform::Vector3);

// A skippable track ends once its position counter is above this.
inline constexpr uint32_t kSkippableFrames = 60;
// The object layer's record bit the player sets on an object it drives.
inline constexpr auto& kDrivenByTrack = objects::kStatePlaced;
// The children of one object node the deferred pass walks at most (the scene tree is the game's
// own; the bound only keeps a damaged sibling chain from looping).
inline constexpr uint32_t kMaxChildren = 0x10000;

// The scene node of entry index of the track node list, 0 when the list has no such entry (a
// self-linked entry ends the list, as for the list's searches).
scene::NodePtr TrackNodeAt(uint32_t index) {
  const uint32_t head = *kTrackNodeListHead;
  if (head == 0) return {};
  uint32_t entry = At<TrackNodeList>(head).first;
  for (uint32_t i = 0; entry != 0; ++i) {
    const TrackNodeEntry& e = At<TrackNodeEntry>(entry);
    const uint32_t next = e.next;
    if (next == entry) return {};
    if (i == index) return scene::NodePtr(e.node);
    entry = next;
  }
  return {};
}

// The game object of an object node, 0 for another node.
uint32_t GameObjectOf(scene::NodePtr node) {
  return node->owner_kind == scene::kOwnerGameObject ? uint32_t{node->owner} : 0;
}

bool TrackEnded() {
  const uint32_t position = *kEventTrackPosition;
  return position >= *kEventTrackEndPosition ||
         (*kEventTrackSkippable != 0 && position > kSkippableFrames);
}

// Stops the track and goes to the pending level, when one is named. 0, the frame's result.
uint32_t EndTrack() {
  *kDeferredRecordCount = 0;
  kStopEventTrack();
  vdk::be_u8& pending = At<vdk::be_u8>(kPendingLevelName);
  if (pending != 0) {
    engine::game::kGoToNextLevel(kPendingLevelName, 0);
    pending = 0;
  }
  return 0;
}

// Plays the node record at the cursor: marks the node when asked, then hands the record to the
// object's update (which consumes it) or to the flag or placement reader. False when the record
// names no listed node: its length is known only to its reader, so it cannot be stepped over.
bool PlayNodeRecord(uint32_t at, uint16_t header) {
  const bool wide = (header & kNodeRecordWideIndex) != 0;
  if (!StreamHolds(at, wide ? 4 : 3)) return false;
  uint32_t index = wide ? uint32_t{At<vdk::be_u16>(at + 2)} : uint32_t{At<vdk::be_u8>(at + 2)};
  const bool marked = index >= kNodeIndexMarked;
  if (marked) index -= kNodeIndexMarked;
  const scene::NodePtr node = TrackNodeAt(index);
  if (!node) return false;
  if (marked) scene::kMarkNodeForList(node);
  if ((header & kNodeRecordHandlingMask) != 0) {
    if ((header & kPlacementReader) != 0) {
      kReadNodePlacementRecord(node.address());
    } else {
      kReadNodeFlagRecord(node.address());
    }
    return true;
  }
  const uint32_t object = GameObjectOf(node);
  if (object == 0) return true;  // not consumed: the loop ends the track
  const uint32_t info = At<objects::GameObject>(object).descriptor;
  if (info != 0) {
    objects::ObjectInfo& record = At<objects::ObjectInfo>(info);
    kDrivenByTrack.Set(record.flags, true);
    record.frame_word = *engine::game::kEngineFrameCounter - 1;
  }
  engine::game::kUpdateObject(node.address());
  return true;
}

enum class Batch { kPlayed, kMalformed };

// Reads records until the end of a frame batch that is not behind the clock (or the track's end
// position). A frame played while behind runs the effects and sound steps and drops its deferred
// records.
Batch PlayFrameBatch(uint32_t elapsed) {
  vdk::be_u32& cursor = *kEventTrackCursor;
  for (;;) {
    const uint32_t at = cursor;
    if (!StreamHolds(at, 2)) return Batch::kMalformed;
    const uint16_t header = At<vdk::be_u16>(at);
    const bool node_record = (header & kTypedRecordFlag) == 0;
    if (!node_record) {
      kReadTypedTrackRecord();
    } else if (!PlayNodeRecord(at, header)) {
      return Batch::kMalformed;
    }
    if (cursor <= at) return Batch::kMalformed;
    if (*kEventTrackPosition >= *kEventTrackEndPosition) return Batch::kPlayed;
    if (!node_record || (header & kNodeRecordEndsFrame) == 0) continue;
    const bool behind = *kEventTrackFreeRun == 0 && *kEventTrackTime < elapsed;
    if (!behind) return Batch::kPlayed;
    effects::particles::kAdvanceEffectsFrame();
    sound::api::kUpdateSoundEngine();
    *kDeferredRecordCount = 0;
  }
}

// The channel's scene node of the object of track node k, 0 when the object has no such channel.
scene::NodePtr ChannelSceneNode(scene::NodePtr node, uint32_t channel) {
  if (!node || node->owner == 0) return {};
  const uint32_t state = At<objects::GameObject>(node->owner).animation;
  if (state == 0) return {};
  const AnimationState& s = At<AnimationState>(state);
  if (s.channel_nodes == 0 || channel >= s.channel_node_count) return {};
  return scene::NodePtr(GuestPtr<ChannelNode>(s.channel_nodes)[static_cast<int32_t>(channel)].node);
}

// The node's transforms brought up to date after a channel of it moved.
void RefreshObjectNode(scene::NodePtr node, scene::NodePtr channel_node) {
  scene::kInvalidateNodeStamp(channel_node);
  scene::NodePtr child = node->first_child;
  for (uint32_t n = 0; child && n < kMaxChildren; ++n) {
    scene::kInvalidateSubtreeStamps(child);
    child = child->next_sibling;
  }
  scene::kUpdateSubtreeTransforms(node);
}

// Applies the frame's deferred channel records to the channel nodes they address; the cursor is
// kept and the queue emptied.
void ApplyDeferredRecords() {
  vdk::be_u32& cursor = *kEventTrackCursor;
  const uint32_t saved_cursor = cursor;
  vdk::guest::StackLocal<HalfTransform> half;
  uint32_t translation[3] = {0, 0, 0};
  const uint32_t count = std::min<uint32_t>(*kDeferredRecordCount, kDeferredRecordSlots);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = kDeferredRecords[static_cast<int32_t>(i)];
    if (!StreamHolds(record, kDeferredPayloadOffset)) continue;
    const DeferredChannelRecord& head = At<DeferredChannelRecord>(record);
    const uint16_t type = head.type & kTypedRecordTypeMask;
    const scene::NodePtr node = TrackNodeAt(head.node_index);
    const uint32_t channel = head.channel;
    const uint32_t payload = record + kDeferredPayloadOffset;
    cursor = payload;
    if (type == kDeferredTranslation) {
      if (!StreamHolds(payload, kTranslationBytes)) continue;
      for (uint32_t k = 0; k < 3; ++k) translation[k] = At<vdk::be_u32>(payload + 4 * k);
      cursor = payload + kTranslationBytes;
    } else if (type == kDeferredCompactTransform) {
      kReadCompactHalfTransform(half.ptr());
    } else {
      vdk::guest::Trap(vdk::trap::kDebugBreak);
    }
    const scene::NodePtr channel_node = ChannelSceneNode(node, channel);
    if (!channel_node) continue;
    const uint32_t local = channel_node->local.get().address();
    if (type == kDeferredCompactTransform) {
      if (local != 0) kExpandHalfTransform(GuestPtr<transform::Transform>(local), half.ptr());
    } else if (type == kDeferredTranslation) {
      if (local != 0) {
        transform::Transform& t = At<transform::Transform>(local);
        if (t.kind == transform::kKindIdentity) t.kind = transform::kKindTranslation;
        const uint32_t row = local + offsetof(transform::Transform, matrix) +
                             4 * transform::MatrixIndex(3, 0);
        for (uint32_t k = 0; k < 3; ++k) At<vdk::be_u32>(row + 4 * k) = translation[k];
        t.matrix.m[transform::MatrixIndex(3, 3)] = *image::kOne;
      }
    } else {
      vdk::guest::Trap(vdk::trap::kDebugBreak);
    }
    RefreshObjectNode(node, channel_node);
  }
  cursor = saved_cursor;
  *kDeferredRecordCount = 0;
}

}  // namespace

uint32_t RunEventTrackFrame() {
  vdk::guest::Enter(kRunEventTrackFrame);
  vdk::be_u32& countdown = *kEventTrackStartCountdown;
  if (countdown != 0) {
    countdown -= 1;
    if (countdown == 0) kBeginEventTrackPlayback();
    return 1;
  }
  if (TrackEnded()) return EndTrack();
  const uint32_t elapsed = *objects::kEngineClock - *kEventTrackStartClock;
  const uint32_t track_time = *kEventTrackTime;
  if (*kEventTrackFreeRun == 0 && track_time > elapsed) {
    engine::game::kWaitMilliseconds(track_time - elapsed);
  }
  if (PlayFrameBatch(elapsed) == Batch::kMalformed) return EndTrack();
  ApplyDeferredRecords();
  return 1;
}
VDK_GUEST_FUNCTION(kRunEventTrackFrame, RunEventTrackFrame);

}  // namespace tavo::motion::animation
