// The node record of a tracked object: its placement, its clip and frame, its opacity and, at the
// end of a frame, the frame's duration. The record is measured against the stream's end before
// anything of it is applied.
#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"

namespace tavo::motion::animation {
namespace {

using engine::scene::SceneNode;
using engine::transform::Transform;

// Applies one variable-length stream record to a scene node. A 16-bit word of field bits says
// which parts follow a one- or two-byte index, which is skipped here because the caller passes the
// node. MeasureRecord first walks the same parts in the same order without writing, so a record
// that does not fit changes nothing on the node and sends the cursor to the stream's end. Accepted
// values are also kept in the node's list entry, where later position changes start. The two walks
// must stay in step.
enum TrackedFields : uint16_t {
  kClipSelector = 0x0002,
  kFrame = 0x0004,
  kOpacity = 0x0008,
  kPosition = 0x0010,
  kPositionDelta = 0x0020,
  kPositionAndTransform = 0x0040,
  kMovedTransform = 0x0080,
};
constexpr uint32_t kPositionBytes = 12;
constexpr uint8_t kFullyOpaque = 255;
constexpr uint32_t kFullOpacityBit = 0x08;  // of the node's display flags (+44)

// The record's bytes when it lies wholly in the stream, else 0.
uint32_t MeasureRecord(uint32_t cursor, uint16_t fields) {
  const uint32_t end = *kEventTrackStreamEnd;
  // Bits 0x001C (frame, opacity, position) with a one-byte index measure 2 + 1 + 12 + 2 + 1 = 18
  // bytes. The 64-bit sum lets the parts added below pass the end without wrapping.
  uint64_t at = cursor + 2 + ((fields & kNodeRecordWideIndex) != 0 ? 2 : 1);
  auto take = [&](uint64_t bytes) { at += bytes; };
  auto transform = [&]() {
    // This must precede the cast to 32 bits, since the parts already added may have gone past the
    // end.
    if (at > end) return false;
    const uint32_t size = CompactHalfTransformSize(static_cast<uint32_t>(at), end);
    at += size;
    return size != 0;
  };
  if ((fields & kPosition) != 0) take(kPositionBytes);
  if ((fields & kPositionDelta) != 0) take(3);
  if ((fields & kPositionAndTransform) != 0) {
    take(kPositionBytes);
    if (!transform()) return 0;
  }
  if ((fields & kMovedTransform) != 0 && !transform()) return 0;
  if ((fields & kClipSelector) != 0) take(2);
  if ((fields & kFrame) != 0) take(2);
  if ((fields & kOpacity) != 0) take(1);
  if ((fields & kNodeRecordEndsFrame) != 0) take(2);
  if (at > end) return 0;
  return static_cast<uint32_t>(at - cursor);
}

// PlaceTransform: a kind-1 transform becomes kind 2; the position its translation.
void PlaceTranslation(vdk::GuestPtr<Transform> t, vdk::GuestPtr<vdk::be_f32> position) {
  if (t->kind == engine::transform::kKindIdentity) t->kind = engine::transform::kKindTranslation;
  for (int k = 0; k < 3; ++k) t->matrix.m[12 + k] = position[k];
  t->matrix.m[15] = *image::kOne;
}

void CopyPosition(vdk::GuestPtr<vdk::be_f32> to, uint32_t from) {
  for (int k = 0; k < 3; ++k) to[k] = vdk::guest::At<vdk::be_f32>(from + 4 * static_cast<uint32_t>(k));
}

}  // namespace

void ReadTrackedNodeRecord(uint32_t node) {
  vdk::guest::Enter(kReadTrackedNodeRecord);
  // Nothing is read before playback begins (while the start countdown runs).
  if (*kEventTrackPlaybackState != kEventTrackPlaying || *kEventTrackStartCountdown != 0) return;
  const uint32_t cursor = *kEventTrackCursor;
  // Three bytes are the shortest record: the field bits and a one-byte index.
  if (!StreamHolds(cursor, 3)) {
    *kEventTrackCursor = *kEventTrackStreamEnd;
    return;
  }
  const uint16_t fields = vdk::guest::At<vdk::be_u16>(cursor);
  const uint32_t size = MeasureRecord(cursor, fields);
  if (size == 0) {
    *kEventTrackCursor = *kEventTrackStreamEnd;
    return;
  }
  // The node's last values: its list entry, or a scratch entry for a node not listed.
  vdk::guest::StackLocal<TrackNodeEntry> scratch;
  // Without a list entry the values go to the scratch entry and are lost on return; without a
  // local transform the decoded one goes to a discarded target. The parts are still decoded in
  // order either way.
  const uint32_t listed = node == 0 ? 0 : kFindTrackNodeEntry(node);
  const vdk::GuestPtr<TrackNodeEntry> entry(listed != 0 ? listed : scratch.address());
  const vdk::GuestPtr<TrackedNodeValues> last(entry.address() + kTrackedNodeValuesOffset);
  const vdk::GuestPtr<vdk::be_f32> last_position(last.address() + offsetof(TrackedNodeValues, position));
  const vdk::GuestPtr<SceneNode> scene(node);
  const vdk::GuestPtr<Transform> local = node == 0 ? vdk::GuestPtr<Transform>(0) : static_cast<vdk::GuestPtr<Transform>>(scene->local);
  vdk::guest::StackLocal<HalfTransform> decoded;
  vdk::guest::StackLocal<Transform> discarded;
  const vdk::GuestPtr<Transform> target = local.address() != 0 ? local : discarded.ptr();

  uint32_t at = cursor + 2 + ((fields & kNodeRecordWideIndex) != 0 ? 2 : 1);
  // The compact reader works only through the shared cursor, so the local offset is lent to it and
  // taken back afterwards. The entry keeps the compact form, the target gets the widened one.
  auto read_transform = [&]() {
    *kEventTrackCursor = at;
    ReadCompactHalfTransformAtCursor(decoded.ptr());
    at = *kEventTrackCursor;
    last->transform = *decoded;
    kExpandHalfTransform(target, decoded.ptr());
  };
  if ((fields & kPosition) != 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    CopyPosition(last_position, at);
    at += kPositionBytes;
    PlaceTranslation(target, last_position);
  }
  if ((fields & kPositionDelta) != 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    // Base and result are the same stored position, so successive deltas add up from record to
    // record.
    kDecodeByteDelta(last_position.address(), at, last_position.address());
    at += 3;
    PlaceTranslation(target, last_position);
  }
  // The position precedes the transform in the stream but is placed after it, because expanding
  // the transform writes the target's translation as well.
  if ((fields & kPositionAndTransform) != 0) {
    const uint32_t position = at;
    at += kPositionBytes;
    read_transform();
    CopyPosition(last_position, position);
    PlaceTranslation(target, last_position);
  }
  // Here the decoded transform is moved by the node's last position, and the resulting translation
  // becomes the new last position. It lies 48 bytes into the matrix, at elements 12 to 14.
  if ((fields & kMovedTransform) != 0) {
    read_transform();
    engine::transform::kTranslateTransform(target, engine::transform::Vector3Ptr(last_position.address()));
    CopyPosition(last_position, target.address() + offsetof(Transform, matrix) + 48);
  }
  if ((fields & kClipSelector) != 0) {
    last->clip = vdk::guest::At<vdk::be_u16>(at);
    at += 2;
  }
  if ((fields & kFrame) != 0) {
    last->frame = vdk::guest::At<vdk::be_u16>(at);
    at += 2;
  }
  // The global transform is refreshed for each accepted record, even one that carries no
  // placement.
  if (local.address() != 0) {
    const vdk::GuestPtr<Transform> global = scene->global;
    if (global.address() != 0) *global = *local;
  }
  if ((fields & kOpacity) != 0) {
    const uint8_t opacity = vdk::guest::At<vdk::be_u8>(at);
    at += 1;
    entry->byte_70 = opacity;
    if (node != 0) {
      scene->opacity = static_cast<float>(opacity);
      const uint32_t flags = scene->category_mask;
      // Only 255 sets the bit; flags 0x0C with opacity 254 become 0x04, the other bits being kept.
      scene->category_mask = opacity == kFullyOpaque ? (flags | kFullOpacityBit) : (flags & ~kFullOpacityBit);
    }
  }
  if ((fields & kNodeRecordEndsFrame) != 0) {
    const uint16_t duration = vdk::guest::At<vdk::be_u16>(at);
    at += 2;
    *kEventTrackPosition = *kEventTrackPosition + 1;
    *kEventTrackTime = *kEventTrackTime + duration;
  }
  *kEventTrackCursor = cursor + size;
}
VDK_GUEST_FUNCTION(kReadTrackedNodeRecord, ReadTrackedNodeRecord);

}  // namespace tavo::motion::animation
