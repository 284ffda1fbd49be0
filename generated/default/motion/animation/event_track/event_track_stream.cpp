// The readers of the event track's record stream: the typed records with their deferred channel
// records, and the flag and placement records of a listed node.
#include <optional>
#include <utility>

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"

namespace tavo::motion::animation {
namespace {

// Reads one record per call at the shared cursor and applies it. For a record that can be read,
// the order is fixed: check that the track plays, prove that the whole record lies in the stream,
// move the cursor, then act. Typed records are sized from their type and payload, then queued for
// the frame player or handed to the installed action. Node records go through TakeNodeRecord and
// act on the node the caller passes: its object's status bits, its animation, the visibility of
// its channel nodes, or a spawn.
constexpr uint32_t kHeaderBytes = 2;
constexpr uint32_t kFirstType = 4;
constexpr uint32_t kLastType = 47;
constexpr uint32_t kRejectedA = 37;
constexpr uint32_t kRejectedB = 42;
constexpr uint32_t kSceneSettingsRecord = 12;
constexpr uint32_t kInlineTextRecord = 27;
constexpr uint32_t kReplacedTextRecord = 28;
// The prefix of a deferred record after its header: node index (u16) and channel byte.
constexpr uint32_t kDeferredPrefix = sizeof(DeferredChannelRecord) - 2;

// Fixed payload sizes of types 4 to 47 (0 for the types whose size depends on the payload and
// for the rejected ones).
constexpr uint8_t kPayloadSizes[kLastType - kFirstType + 1] = {
    10, 4, 3, 3, 15, 3, 18, 14, 0, 7,  // 4 .. 13
    6,  8, 28, 16, 8, 4, 4, 8, 18, 4,  // 14 .. 23
    6,  14, 0, 0, 0, 8, 4, 4, 3, 7,    // 24 .. 33
    3,  8, 4, 0, 14, 3, 4, 3, 0, 4,    // 34 .. 43
    6,  1, 16, 2,                      // 44 .. 47
};
static_assert(kPayloadSizes[10 - kFirstType] == 18 && kPayloadSizes[46 - kFirstType] == 16);

TrackEventAction g_event_action = nullptr;

bool IsPlaying() { return *kEventTrackPlaybackState == kEventTrackPlaying; }

// Ends the stream: a record that cannot be read in step leaves nothing after it readable.
void EndStream() { *kEventTrackCursor = *kEventTrackStreamEnd; }

// The record's payload bytes when they fit below end, given that the fixed part fits.
uint32_t Fits(uint32_t payload, uint32_t end, uint64_t size) {
  // Testing payload > end first keeps end - payload from wrapping. The 64-bit size lets 28 plus a
  // text length of 0xFFFFFFFF stay too large instead of wrapping to 27.
  if (payload > end || size > end - payload) return kRecordDoesNotFit;
  return static_cast<uint32_t>(size);
}

uint32_t SceneSettingsSize(uint8_t sub_kind) {
  switch (sub_kind) {
    case 1:
    case 2:
    case 3:
    case 4: return 12;
    case 5:
    case 6: return 1;
    default: return 0;
  }
}

// The game object of an object node (word +4 when its type word is 2), else 0.
uint32_t GameObjectOf(uint32_t node) {
  if (node == 0) return 0;
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  return n->owner_kind == 2 ? static_cast<uint32_t>(n->owner) : 0;
}

// Byte +41 of the object layer's record at the game object's word +4 (0: none).
uint32_t StatusByteOf(uint32_t object) {
  if (object == 0) return 0;
  const uint32_t record = vdk::guest::At<vdk::be_u32>(object + 4);
  return record == 0 ? 0 : record + 41;
}

// An object of 0, or one without the record, is left alone, so callers may pass the result of
// GameObjectOf unchecked. Bits outside the mask keep their value.
void ChangeStatusBits(uint32_t object, uint8_t bits, bool set) {
  const uint32_t status = StatusByteOf(object);
  if (status == 0) return;
  vdk::be_u8& byte = vdk::guest::At<vdk::be_u8>(status);
  byte = set ? static_cast<uint8_t>(byte | bits) : static_cast<uint8_t>(byte & ~bits);
}

// The scene node of channel node index of the object's animation state, 0 when the object has
// no such channel node.
uint32_t ChannelSceneNode(uint32_t object, uint32_t index) {
  // The object's first word leads to the state, which holds the array at +148 and its count at
  // +152. Elements are 140 bytes with the scene node in their first word, so index 3 is read at
  // array + 420.
  if (object == 0) return 0;
  const uint32_t state = vdk::guest::At<vdk::be_u32>(object);
  if (state == 0) return 0;
  const uint32_t array = vdk::guest::At<vdk::be_u32>(state + 148);
  const uint32_t count = vdk::guest::At<vdk::be_u32>(state + 152);
  if (array == 0 || index >= count) return 0;
  return vdk::guest::At<vdk::be_u32>(array + 140 * index);
}

// The node record at the cursor, when playing and it lies wholly in the stream (its first fixed
// bytes, then size_of(flags) bytes): its address and flags, the cursor moved past it. A record
// that does not fit ends the stream.
struct NodeRecordAt {
  uint32_t address;
  uint16_t flags;
};
template <typename SizeOf>
std::optional<NodeRecordAt> TakeNodeRecord(uint32_t fixed, SizeOf size_of) {
  if (!IsPlaying()) return std::nullopt;
  const uint32_t cursor = *kEventTrackCursor;
  // The fixed part is proven present before the flags are read, since only the flags tell the full
  // length. size_of counts from the record's start, fixed bytes included.
  if (!StreamHolds(cursor, fixed)) {
    EndStream();
    return std::nullopt;
  }
  const uint16_t flags = vdk::guest::At<vdk::be_u16>(cursor);
  const uint32_t size = size_of(flags);
  if (!StreamHolds(cursor, size)) {
    EndStream();
    return std::nullopt;
  }
  *kEventTrackCursor = cursor + size;
  return NodeRecordAt{cursor, flags};
}

constexpr uint32_t kShownBits = 0x83;
constexpr uint8_t kDrivenByTrack = 0x04;
constexpr uint8_t kSpawnedByTrack = 0x02;

}  // namespace

void SetTrackEventAction(TrackEventAction action) { g_event_action = action; }

uint32_t TypedRecordPayloadSize(uint32_t type, uint32_t payload, uint32_t end) {
  // Types 37 and 42 have a table entry of 0, which without this test would pass for a valid empty
  // payload.
  if (type < kFirstType || type > kLastType || type == kRejectedA || type == kRejectedB)
    return kRecordDoesNotFit;
  switch (type) {
    case kSceneSettingsRecord: {
      if (Fits(payload, end, 1) == kRecordDoesNotFit) return kRecordDoesNotFit;
      return Fits(payload, end, 1 + SceneSettingsSize(vdk::guest::At<vdk::be_u8>(payload)));
    }
    case kDeferredCompactTransform: {
      if (Fits(payload, end, kDeferredPrefix) == kRecordDoesNotFit) return kRecordDoesNotFit;
      // The size returned includes the transform's own kind word and is already checked against
      // end, so a kind 5 transform gives 3 + 16 = 19 bytes.
      const uint32_t transform = CompactHalfTransformSize(payload + kDeferredPrefix, end);
      return transform == 0 ? kRecordDoesNotFit : kDeferredPrefix + transform;
    }
    case kInlineTextRecord:
    case kReplacedTextRecord: {
      const uint32_t fixed = type == kInlineTextRecord ? 28 : 32;
      if (Fits(payload, end, fixed) == kRecordDoesNotFit) return kRecordDoesNotFit;
      // The text length is the last word of the fixed part: type 27 reads it at +24, and a length
      // of 5 gives 33 bytes.
      const uint32_t length = vdk::guest::At<vdk::be_u32>(payload + fixed - 4);
      return Fits(payload, end, uint64_t{fixed} + length);
    }
    default:
      return Fits(payload, end, kPayloadSizes[type - kFirstType]);
  }
}

// The table has 20 slots but the count stops at 19. The 19th record goes to slot 18 and raises the
// count to 19; each later one goes to slot 19 and leaves the count there. The clamp on entry keeps
// a larger stored count from indexing past the table.
void QueueDeferredRecord(uint32_t address) {
  uint32_t count = *kDeferredRecordCount;
  if (count > kMaxDeferredRecords) count = kMaxDeferredRecords;
  kDeferredRecords[static_cast<int32_t>(count)] = address;
  if (count + 1 <= kMaxDeferredRecords) count += 1;
  *kDeferredRecordCount = count;
}

void ReadTypedTrackRecord() {
  vdk::guest::Enter(kReadTypedTrackRecord);
  if (!IsPlaying()) return;
  const uint32_t cursor = *kEventTrackCursor;
  if (!StreamHolds(cursor, kHeaderBytes)) {
    EndStream();
    return;
  }
  const uint32_t type = vdk::guest::At<vdk::be_u16>(cursor) & kTypedRecordTypeMask;
  const uint32_t payload = cursor + kHeaderBytes;
  // Tested apart from the size below because the outcome differs: an unknown type costs only its
  // header and reading resumes right after it, while a payload that does not fit ends the stream.
  if (type < kFirstType || type > kLastType || type == kRejectedA || type == kRejectedB) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    *kEventTrackCursor = payload;
    return;
  }
  const uint32_t size = TypedRecordPayloadSize(type, payload, *kEventTrackStreamEnd);
  if (size == kRecordDoesNotFit) {
    if (type == kDeferredCompactTransform) vdk::guest::Trap(vdk::trap::kDebugBreak);
    EndStream();
    return;
  }
  *kEventTrackCursor = payload + size;
  // The header address is queued, not the payload, so the type and node index can still be read
  // when the record is applied.
  if (type == kDeferredTranslation || type == kDeferredUnsupported || type == kDeferredCompactTransform) {
    QueueDeferredRecord(cursor);
    if (type == kDeferredUnsupported) vdk::guest::Trap(vdk::trap::kDebugBreak);
    return;
  }
  // With no action installed the record is consumed without effect. The cursor already stands past
  // the record, so the action must use the payload address it is given.
  if (g_event_action != nullptr) g_event_action(type, payload);
}
VDK_GUEST_FUNCTION(kReadTypedTrackRecord, ReadTypedTrackRecord);

void ReadNodeFlagRecord(uint32_t node) {
  vdk::guest::Enter(kReadNodeFlagRecord);
  const auto record = TakeNodeRecord(4, [](uint16_t flags) {
    return 4u + ((flags & 0x400) != 0 ? 1u : 0u) + ((flags & 0x800) != 0 ? 1u : 0u);
  });
  if (!record) return;
  const uint16_t flags = record->flags;
  uint32_t at = record->address + 4;
  const uint32_t object = GameObjectOf(node);
  // With both 0x100 and 0x200 set, the animation is evaluated first and its channels released
  // after, and the driven bit ends up clear.
  if ((flags & 0x100) != 0 && object != 0) {
    ChangeStatusBits(object, kDrivenByTrack, true);
    kEvaluateObjectAnimation(node, 0, 0);
  }
  if ((flags & 0x200) != 0 && object != 0) {
    ChangeStatusBits(object, kDrivenByTrack, false);
    kReleaseAnimationChannels(node, object);
  }
  // Hide runs before show, matching the order of the channel bytes; a channel named by both ends
  // up shown.
  for (const auto& [bit, show] : {std::pair{uint16_t{0x400}, false}, std::pair{uint16_t{0x800}, true}}) {
    if ((flags & bit) == 0) continue;
    // The byte is consumed even when the channel has no scene node; otherwise the show step would
    // read the hide step's byte.
    const uint32_t channel = ChannelSceneNode(object, vdk::guest::At<vdk::be_u8>(at));
    at += 1;
    if (channel == 0) continue;
    vdk::be_u32& word = vdk::GuestPtr<engine::scene::SceneNode>(channel)->flags;
    word = show ? (word | kShownBits) : (word & ~kShownBits);
  }
}
VDK_GUEST_FUNCTION(kReadNodeFlagRecord, ReadNodeFlagRecord);

void ReadNodePlacementRecord(uint32_t node) {
  vdk::guest::Enter(kReadNodePlacementRecord);
  // The spawn form holds a u16 at +4, the template word at +6 and three floats from +10, which end
  // at 22.
  const auto record = TakeNodeRecord(6, [](uint16_t flags) { return (flags & 0x100) != 0 ? 22u : 6u; });
  if (!record) return;
  const uint16_t flags = record->flags;
  const uint32_t cursor = record->address;
  const bool spawn = (flags & 0x100) != 0;
  const uint16_t spawn_value = vdk::guest::At<vdk::be_u16>(cursor + 4);
  vdk::guest::StackLocal<engine::transform::Transform> placement;
  engine::transform::kSetTransformIdentity(placement.ptr());
  const uint32_t object = GameObjectOf(node);
  if (spawn) {
    const uint32_t key = vdk::guest::At<vdk::be_u32>(cursor + 6);
    // Row 3 is about to receive a position, so the kind must no longer say identity.
    if (placement->kind == engine::transform::kKindIdentity)
      placement->kind = engine::transform::kKindTranslation;
    for (int k = 0; k < 3; ++k)
      placement->matrix.m[12 + k] = vdk::guest::At<vdk::be_f32>(cursor + 10 + 4 * k);
    placement->matrix.m[15] = *image::kOne;
    const uint32_t main_record = *engine::objects::kDistinguishedRecords;
    const uint32_t owner = main_record == 0 ? 0 : vdk::guest::At<vdk::be_u32>(main_record + 4);
    engine::objects::kSpawnPooledObjectInSlot(key, *engine::objects::kWorldRootNode, owner, 0,
                                              placement.address(), spawn_value);
    // This marks the object of the node passed in, not the one just spawned, and does nothing if
    // the node has none.
    ChangeStatusBits(object, kSpawnedByTrack, true);
  }
  if ((flags & 0x200) != 0 && object != 0)
    engine::objects::kEndObject(engine::objects::kinds::ObjectRef(object));
}
VDK_GUEST_FUNCTION(kReadNodePlacementRecord, ReadNodePlacementRecord);

}  // namespace tavo::motion::animation
